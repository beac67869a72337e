// Stand-ins for what the object renderer and the chain walkers call in modules that are not
// built yet. Each keeps its final name and arguments and does the least that lets a page draw;
// the owning module replaces its entries here.
#include <cstring>

#include "platform/gdi/gdi.h"
#include "render/char_layers.h"
#include "render/object_renderer.h"

// ---- Edit canvas (replaced by the edit canvas module) ----------------------------------------
int CanvasPaintingFlag = 0;
int InEffectsShownFlag = 0;
int PendingEffectFlag = 0;
uint16_t GroupViewMask = 2047;
HGLOBAL GroupNavHighlightObject = 0;
int GroupNavHighlightMode = 0;
int GroupNavGroupCount = 0;
// Edit canvas: no character selection is tracked yet.
int GetSelectedCharsRect(const ObjectRecord *, RECT *) {
    return 0;
}
// Edit canvas: the XOR selection frame.
void DrawSelectionFrame(HDC, const RECT *) {}
// Edit canvas: the frame of the object followed by the panel object.
void DrawLinkTargetFrame(HDC, const RECT *) {}
// Edit canvas: erases the hover frame.
void DrawHotObjectFrameOnDc(HDC, int) {}

// ---- Playout (replaced by the play loop module) ------------------------------------------------
int DisplayVideoClipCount = 0;
// Playout: the break keys; nothing breaks yet.
int PollUserBreak() {
    return 0;
}
// Playout: starts a video object's player; no players exist yet.
int RunVideoObject(ObjectRecord *) {
    return 0;
}

// ---- Transition effects (replaced by the object effect module) --------------------------------
// Object effects: until they exist the block just appears.
int PlayObjectShowEffect(HDC dc, HDC sourceDc, HBITMAP, EffectDescriptor *, int x, int y, int w, int h,
                         long) {
    return BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY) ? 1 : 0;
}
// Object effects: until they exist the block just disappears.
int PlayObjectHideEffect(HDC dc, HDC sourceDc, HBITMAP, EffectDescriptor *, int x, int y, int w, int h,
                         long) {
    return BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY) ? 1 : 0;
}

// ---- Picture files (replaced by the image file module) ----------------------------------------
// Image files: empties the holder.
void ResetImageRecord(ImageRecord *record) {
    if (record)
        std::memset(record, 0, sizeof(*record));
}
// Image files: releases the holder.
void FreeImageRecord(ImageRecord *record) {
    ResetImageRecord(record);
}
// Image files: no picture loader yet.
int LoadImageFile(HWND, char *, ImageRecord *, int) {
    return 0;
}
// Image files: size and frame count of a loaded picture.
int ImageRecordWidth(const ImageRecord *) {
    return 0;
}
int ImageRecordHeight(const ImageRecord *) {
    return 0;
}
int ImageRecordFrameCount(const ImageRecord *) {
    return 0;
}
// Imaging kit: paints a picture; nothing to paint yet.
int L_PaintDC(HDC, ImageRecord *, const RECT *, const RECT *, const RECT *, const RECT *, uint32_t) {
    return 0;
}

// ---- Media (replaced by the animated-picture and video modules) -------------------------------
// Animated pictures: no player threads yet.
int StartAnimatedGifPlayer(HWND, HDC, ObjectRecord *, ImageRecord *) {
    return 0;
}
// Video clips: no poster grabbing yet.
int GrabVideoPosterFrame(HWND, ObjectRecord *) {
    return 0;
}
// Video clips: no playback graph yet.
int OpenVideoClip(HWND, ObjectRecord *) {
    return 0;
}

// ---- Drawing of the kinds (replaced by the picture renderer and the composite-shape painter) ----
// Picture renderer: draws nothing yet.
int DrawImageObject(HDC, const RECT *, ImageObjectParams *, BevelRecord *, int, ImageRecord *, int) {
    return 0;
}
// Composite shapes: draw nothing yet.
void DrawCompositeShape(HDC, int, int, ShapeInstance *) {}
void DrawCompositeShapeTwoFill(HDC, int, int, ShapeInstance *) {}
// Picture fill of a character layer (picture fill module): paints nothing yet, so the
// layer shows the background.
void FillCoverageWithPicture(int32_t, int32_t, uint8_t *, int32_t, int32_t, const int32_t *, int32_t, int32_t,
                             int32_t, int32_t, ImageFillRecord *, int32_t, const int32_t *) {}
