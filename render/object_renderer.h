// Draws one page object into a device context by its kind, and the gate that all page
// drawing goes through (break poll, hidden and group filters, clip and dirty culling).
#pragma once

#include <cstdint>

#include "core/document/records.h"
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
// What the renderers call in other modules, gathered so that a test can watch the calls and
// their order, which the modules' own stand-ins cannot show. The defaults are the real
// functions.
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
