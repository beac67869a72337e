// Draws one page object into a device context by its kind, and the gate that all page
// drawing goes through (break poll, hidden and group filters, clip and dirty culling).
#pragma once

#include <cstdint>

#include "core/records.h"
#include "platform/types.h"

// ---- The renderers --------------------------------------------------------------------------
// clip is inclusive or null; list is only passed through; effects allows in-effects; force
// draws hidden and filtered objects (and in play makes a forced object visible).
void RenderObjectIfVisible(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL object, int effects, int force);
// The rectangle is the object's inclusive bounding rectangle.
void RenderObjectByKind(HDC dc, HGLOBAL list, ObjectRecord *object, int left, int top, int right, int bottom,
                        int effects);
// (x, y) is the top-left of the object's area.
void RenderTextObject(HDC dc, HGLOBAL list, ObjectRecord *object, int x, int y, int w, int h, int effects);
void RenderImageObject(HDC dc, HGLOBAL list, ObjectRecord *object, int x, int y, int w, int h, int effects);
void RenderVideoObject(HDC dc, HGLOBAL list, ObjectRecord *object, int x, int y, int w, int h, int effects);
void RenderShapeObject(HDC dc, HGLOBAL list, ObjectRecord *object, int x, int y, int w, int h, int effects);
// One character with its pen position x and baseline y.
void RenderTextChar(HDC dc, CharAttrRecord *character, int x, int y, int effects);

// ---- Shared by the renderers and the out-effect runners ---------------------------------------
// Non-zero when the running drawing must stop: polled while playing, and outside play only
// while the canvas paints.
int PollRenderBreak();
// 1 when a block with this in-effect code is shown with its effect rather than copied.
int InEffectApplies(int effects, int16_t code);
// The width a working bitmap of w pixels is made with, and the byte count handed to effects.
int WorkingBitmapWidth(int w);
long WorkingBitmapBytes(int w, int h);

// Pen position of one character of a text line in reading order.
struct TextLineStep {
    HGLOBAL character;
    int penX;
    int baseline;
};
// Calls visit for every non-space character of the line in drawing order (last to first when
// the first character's horizontal shadow offset is negative), each with its reading-order
// pen position; a break poll comes before each character. Stops when the poll or visit
// returns non-zero; returns 1 when stopped that way.
int WalkTextLine(const ObjectRecord *object, int (*visit)(const TextLineStep &step, void *context),
                 void *context);

// ---- Replaceable callouts ----------------------------------------------------------------------
// What the renderers call in other modules, gathered so that a test can watch the calls.
// The defaults are the real functions.
struct ObjectRenderHooks {
    void (*renderText)(HDC, HGLOBAL, ObjectRecord *, int, int, int, int, int);
    void (*renderImage)(HDC, HGLOBAL, ObjectRecord *, int, int, int, int, int);
    void (*renderVideo)(HDC, HGLOBAL, ObjectRecord *, int, int, int, int, int);
    void (*renderShape)(HDC, HGLOBAL, ObjectRecord *, int, int, int, int, int);
    int (*drawCharGlyph)(HDC dc, CharAttrRecord *character, int x, int y);
    int (*playShowEffect)(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                          int h, long bytes);
    int (*playHideEffect)(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                          int h, long bytes);
    int (*pollUserBreak)();
};
// Installs the callouts (copied); null restores the defaults. Empty entries take the default.
void SetObjectRenderHooks(const ObjectRenderHooks *hooks);
const ObjectRenderHooks &GetObjectRenderHooks();

// ---- Services of modules not built yet (stand-ins in render/kind_renderers_pending.cpp) --------
// Edit canvas state the renderers read.
extern int CanvasPaintingFlag;          // the canvas is painting: breaks are polled
extern int InEffectsShownFlag;          // set after a page's first paint in editing
extern int PendingEffectFlag;           // a static walker passed an object with an in-effect
extern uint16_t GroupViewMask;          // 2047: all eleven group bits
extern HGLOBAL GroupNavHighlightObject; // drawn last by the canvas, forced
extern int GroupNavHighlightMode;
extern int GroupNavGroupCount;
int GetSelectedCharsRect(const ObjectRecord *object, RECT *out);
void DrawSelectionFrame(HDC dc, const RECT *rect);
void DrawLinkTargetFrame(HDC dc, const RECT *rect);
void DrawHotObjectFrameOnDc(HDC dc, int mode);

// Playout.
extern int DisplayVideoClipCount; // clips started on the play display
int PollUserBreak();
int RunVideoObject(ObjectRecord *object);

// Transition effects.
int PlayObjectShowEffect(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                         int h, long bytes);
int PlayObjectHideEffect(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                         int h, long bytes);

// Picture files: a picture held for the imaging kit (its own layout comes with that module).
struct ImageRecord {
    uint8_t bytes[1264];
};
void ResetImageRecord(ImageRecord *record);
void FreeImageRecord(ImageRecord *record);
int LoadImageFile(HWND window, char *path, ImageRecord *record, int lookupOrder);
// Size of a loaded picture.
int ImageRecordWidth(const ImageRecord *record);
int ImageRecordHeight(const ImageRecord *record);
int ImageRecordFrameCount(const ImageRecord *record);
int L_PaintDC(HDC dc, ImageRecord *picture, const RECT *source, const RECT *sourceClip, const RECT *dest,
              const RECT *destClip, uint32_t rop);

// Media.
int StartAnimatedGifPlayer(HWND window, HDC backgroundDc, ObjectRecord *object, ImageRecord *picture);
int GrabVideoPosterFrame(HWND window, ObjectRecord *object);
int OpenVideoClip(HWND window, ObjectRecord *object);

// Picture renderer and composite shapes; DrawCharGlyph itself lives in render/char_raster.h.
int DrawCharGlyph(HDC dc, CharAttrRecord *character, int x, int y);
int DrawImageObject(HDC dc, const RECT *rect, ImageObjectParams *params, BevelRecord *bevel, int drawMode,
                    ImageRecord *picture, int selected);
void DrawCompositeShape(HDC dc, int w, int h, ShapeInstance *shape);
void DrawCompositeShapeTwoFill(HDC dc, int w, int h, ShapeInstance *shape);
