// The background block that background presets and the background panel's undo steps carry.
#include "core/document/records.h"
#include "presets/presets.h"

void CopyPageBackground(PageRecord *destination, const PageRecord *source) {
    if (!destination || !source || destination == source)
        return;
    destination->backgroundX = source->backgroundX;
    destination->backgroundY = source->backgroundY;
    destination->backgroundWidth = source->backgroundWidth;
    destination->backgroundHeight = source->backgroundHeight;
    destination->background = source->background;
}
