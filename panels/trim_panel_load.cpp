// Loading the trim panel from a picture record.
#include "panels/panels.h"

void LoadTrimWndFromImageParams(ImageFillRecord *record) {
    if (!record)
        return;
    int target = TrimTarget;
    if (record == &ImgePanelWorkParams.fill)
        target = 1;
    else if (record == &BkgrPanelFill)
        target = 2;
    else if (record == &TxturePanelWorkFill)
        target = 3;
    AimTrimPanel(target, record->trimMode, record->trimCode);
}
