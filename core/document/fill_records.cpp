// Colour, picture and bevel records.
#include <cstring>

#include "core/document/record_ops.h"

void InitColorDescriptor(ColorFillRecord *fill) {
    if (!fill)
        return;
    std::memset(fill, 0, sizeof(*fill));
    // A solid fill still counts one colour stop, which the memset has left zeroed.
    fill->kind = static_cast<uint16_t>(GradientKind::Solid);
    fill->stopCount = 1;
}

// Sets field by field instead of clearing the record, so anything not assigned here survives.
void InitBevelRecord(BevelRecord *bevel) {
    if (!bevel)
        return;
    // The two reserved words are left as they are.
    bevel->profile = 2;
    bevel->width = 0;
    bevel->shadeStart = -100;
    bevel->shadeEnd = 100;
    bevel->innerShade = 0;
    bevel->transparencyStart = 0;
    bevel->transparencyEnd = 0;
    bevel->innerTransparency = 0;
    // Opposite sides mirror each other: left 10 against right -10, top 20 against bottom -20.
    bevel->leftShade = 10;
    bevel->topShade = 20;
    bevel->rightShade = -10;
    bevel->bottomShade = -20;
    bevel->innerRed = 0;
    bevel->innerGreen = 0;
    bevel->innerBlue = 0;
    bevel->edgeRed = 0;
    bevel->edgeGreen = 0;
    bevel->edgeBlue = 0;
}

void InitTextureFillRecord(ImageFillRecord *fill) {
    if (!fill)
        return;
    // The mask picture number is kept.
    fill->placement = 0;
    fill->flags = 0;
    fill->trimMode = 0;
    fill->cropLeft = fill->cropTop = fill->cropRight = fill->cropBottom = 0;
    fill->trimCode = 0;
    fill->intensity = fill->contrast = fill->hue = fill->saturation = 0;
    fill->transparency = 0;
    // Only the first byte is cleared, which is enough for an empty string; older characters stay
    // behind it.
    fill->path[0] = 0;
}

void InitImageObjectParams(ImageObjectParams *params) {
    if (!params)
        return;
    InitTextureFillRecord(&params->fill);
    // InitTextureFillRecord keeps this number, so a new parameter record has to clear it itself.
    params->fill.maskPicture = 0;
    InitBevelRecord(&params->bevel);
}

int ImageFillRecordsEqual(const ImageFillRecord *a, const ImageFillRecord *b) {
    // Two null records are equal; a null and a real one are not.
    if (!a || !b)
        return a == b;
    // Compares as text, so leftover bytes after the terminator make no difference, and the size
    // bound covers a path that fills its field. A memcmp of the records would report such
    // leftovers as a change.
    if (std::strncmp(a->path, b->path, sizeof(a->path)) != 0)
        return 0;
    if (a->placement != b->placement || a->trimMode != b->trimMode || a->maskPicture != b->maskPicture)
        return 0;
    if (a->cropLeft != b->cropLeft || a->cropTop != b->cropTop || a->cropRight != b->cropRight ||
        a->cropBottom != b->cropBottom || a->trimCode != b->trimCode)
        return 0;
    if (a->intensity != b->intensity || a->contrast != b->contrast || a->hue != b->hue ||
        a->saturation != b->saturation || a->transparency != b->transparency)
        return 0;
    // The flags word takes no part: records that differ only there count as equal.
    return 1;
}
