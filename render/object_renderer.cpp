/*
 * Draws page objects by filtering them, dispatching on their kind and composing each one off
 * screen before it reaches the target. RenderObjectIfVisible is the gate, and RenderObjectByKind
 * picks the renderer from a replaceable table of callouts. The renderers draw into a
 * WorkingBitmap, add the editing frames and then either play the in-effect or copy the block. Text
 * goes through WalkTextLine, which hands the characters one by one to RenderTextChar. PlayingFlag,
 * CanvasPaintingFlag and InEffectsShownFlag are shared state that decides whether breaks are
 * polled, effects run and editing frames appear.
 */
#include "render/object_renderer.h"

#include <unordered_set>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/files/image_file.h"
#include "core/document/locked_block.h"
#include "core/shell/main_window.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "effects/effects.h"
#include "media/media.h"
#include "platform/gdi/gdi.h"
#include "playout/playout.h"
#include "render/char_raster.h"
#include "render/composite_shapes.h"
#include "render/memory_dc.h"
#include "render/picture_renderer.h"
#include "render/surfaces.h"

namespace {

ObjectRenderHooks DefaultHooks() {
    ObjectRenderHooks h{};
    h.renderText = RenderTextObject;
    h.renderImage = RenderImageObject;
    h.renderVideo = RenderVideoObject;
    h.renderShape = RenderShapeObject;
    h.drawCharGlyph = DrawCharGlyph;
    h.playShowEffect = PlayObjectShowEffect;
    h.playHideEffect = PlayObjectHideEffect;
    h.pollUserBreak = PollUserBreak;
    return h;
}

// The table is filled on the first call, so it does not depend on the order in which globals are
// initialised.
ObjectRenderHooks &Hooks() {
    static ObjectRenderHooks hooks = DefaultHooks();
    return hooks;
}

// A memory bitmap of the given size (rows as the display's depth lays them out) selected into
// its own device context; released on scope exit so every return path frees it.
struct WorkingBitmap : MemoryDc {
    // A size of zero or less leaves the handles 0 and ok() false; RenderImageObject uses a width
    // of 0 to get no bitmap on purpose.
    WorkingBitmap(HDC compatible, int w, int h) {
        if (w > 0 && h > 0)
            Attach(compatible, CreateCompatibleBitmap(compatible, WorkingBitmapWidth(w), h));
    }
    bool ok() const { return Ready(); }
};

// Shows the composed block at (x, y) with the in-effect, or copies it there.
void ShowOrCopy(HDC dc, WorkingBitmap &work, EffectDescriptor *effect, int effects, int x, int y, int w,
                int h) {
    if (InEffectApplies(effects, effect->code))
        Hooks().playShowEffect(dc, work.dc, work.bitmap, effect, x, y, w, h, WorkingBitmapBytes(w, h));
    else
        BitBlt(dc, x, y, w, h, work.dc, 0, 0, SRCCOPY);
}

// Selection and link-target frames on the working bitmap of a block object.
void DrawBlockFrames(WorkingBitmap &work, const ObjectRecord *object, int w, int h) {
    // The frame corners are inclusive, hence w - 1 and h - 1. Callers draw the frames before the
    // block is shown, so an in-effect carries them along with the content.
    RECT r{0, 0, w - 1, h - 1};
    if (object->flags & ObjectSelected)
        DrawSelectionFrame(work.dc, &r);
    if (!PlayingFlag && (object->flags & ObjectFollowed))
        DrawLinkTargetFrame(work.dc, &r);
}

// Text lines longer than this are taken as a damaged chain.
constexpr size_t kMaxCharsPerLine = 65536;

} // namespace

// The caller's table is completed in a local copy and installed as a whole. Since an empty entry
// is never installed, the renderers call through Hooks() without testing for null.
void SetObjectRenderHooks(const ObjectRenderHooks *hooks) {
    ObjectRenderHooks d = DefaultHooks();
    if (hooks) {
        ObjectRenderHooks h = *hooks;
        if (!h.renderText)
            h.renderText = d.renderText;
        if (!h.renderImage)
            h.renderImage = d.renderImage;
        if (!h.renderVideo)
            h.renderVideo = d.renderVideo;
        if (!h.renderShape)
            h.renderShape = d.renderShape;
        if (!h.drawCharGlyph)
            h.drawCharGlyph = d.drawCharGlyph;
        if (!h.playShowEffect)
            h.playShowEffect = d.playShowEffect;
        if (!h.playHideEffect)
            h.playHideEffect = d.playHideEffect;
        if (!h.pollUserBreak)
            h.pollUserBreak = d.pollUserBreak;
        d = h;
    }
    Hooks() = d;
}

const ObjectRenderHooks &GetObjectRenderHooks() {
    return Hooks();
}

int PollRenderBreak() {
    if (PlayingFlag || CanvasPaintingFlag)
        return Hooks().pollUserBreak() != 0;
    return 0;
}

int InEffectApplies(int effects, int16_t code) {
    // Once the canvas has shown a page's effects, repaints in editing copy objects plainly.
    return effects && code != 0 && (PlayingFlag || !InEffectsShownFlag);
}

int WorkingBitmapWidth(int w) {
    return DisplayDepth.bitsPerPixel == 32 ? w : RoundUpToEven(w);
}

long WorkingBitmapBytes(int w, int h) {
    // Uses the width the bitmap was made with, not the object's. At 32 bits and 4 bytes per pixel,
    // a 101 x 50 block gives 101 * 50 * 4 = 20200.
    return static_cast<long>(WorkingBitmapWidth(w)) * h * DisplayDepth.bytesPerPixel;
}

// Works in two passes: the first follows the chain and fixes the pen positions, the second visits.
// That way the drawing order can be reversed without moving a character. With x = 100 and steps of
// 12 and 10, the pens are 100 and 112 either way; reversed, the one at 112 is visited first.
int WalkTextLine(const ObjectRecord *object, int (*visit)(const TextLineStep &step, void *context),
                 void *context) {
    if (!object || !object->firstChar)
        return 0;
    std::vector<TextLineStep> steps;
    int penX = object->x;
    const int baseline = object->y;
    bool reverse = false;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = object->firstChar; h && steps.size() < kMaxCharsPerLine;) {
        LockedBlock<CharAttrRecord> ch(h);
        if (!ch || !seen.insert(h).second) // a damaged chain may loop
            break;
        // The first character decides the drawing direction for the whole line; the formats of
        // later ones are not consulted.
        if (steps.empty())
            reverse = static_cast<int16_t>(ch->format.formatWords[3]) < 0; // shadow x offset +294
        steps.push_back(TextLineStep{h, penX, baseline});
        penX += ch->cellMetrics[4] + ch->cellMetrics[5]; // advance +224, spacing +226
        h = ch->next;
    }
    const size_t n = steps.size();
    for (size_t i = 0; i < n; ++i) {
        const TextLineStep &step = steps[reverse ? n - 1 - i : i];
        if (PollRenderBreak())
            return 1;
        {
            // The inner scope ends this lock before visit runs, and DrawOneChar locks the record
            // again for itself. A space is skipped here but has already moved the pen in the first
            // pass.
            LockedBlock<CharAttrRecord> ch(step.character);
            if (!ch || ch->charCode == 32)
                continue;
        }
        if (visit(step, context))
            return 1;
    }
    return 0;
}

void RenderObjectIfVisible(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL object, int effects, int force) {
    if (PollRenderBreak())
        return;
    if (!object)
        return;
    // The highlighted group object is left out of ordinary drawing while a highlight mode or a
    // group count is set; a forced call still draws it.
    if (!force && object == GroupNavHighlightObject && (GroupNavHighlightMode || GroupNavGroupCount))
        return;
    LockedBlock<ObjectRecord> obj(object);
    if (!obj)
        return;
    // The group mask and the hidden flag are tested in editing alone; play does not filter on them
    // here.
    if (!force && !PlayingFlag) {
        if (!(obj->groupMask & GroupViewMask) || (obj->flags & ObjectHidden))
            return;
    }
    // force does not lift the clip and dirty tests. A forced object that fails one of them returns
    // before its hidden flag is cleared below.
    RECT r;
    GetObjectRect(obj.get(), &r);
    if (clip &&
        (r.left > clip->right || r.right <= clip->left || r.top > clip->bottom || r.bottom <= clip->top))
        return;
    if (!IsInDirtyArea(&r))
        return;
    RenderObjectByKind(dc, list, obj.get(), r.left, r.top, r.right, r.bottom, effects);
    // The play loop marks objects hidden until their turn comes.
    if (PlayingFlag && force)
        obj->flags &= static_cast<uint16_t>(~ObjectHidden);
}

void RenderObjectByKind(HDC dc, HGLOBAL list, ObjectRecord *object, int left, int top, int right, int bottom,
                        int effects) {
    if (!object)
        return;
    // The bounds are inclusive: left 10 and right 19 make a width of 10.
    const int w = right - left + 1, h = bottom - top + 1;
    switch (object->kind) {
    case ObjectText:
        Hooks().renderText(dc, list, object, left, top, w, h, effects);
        break;
    case ObjectImage:
        Hooks().renderImage(dc, list, object, left, top, w, h, effects);
        break;
    case ObjectVideo:
        Hooks().renderVideo(dc, list, object, left, top, w, h, effects);
        break;
    // Kinds other than text, image and video land here. RenderShapeObject paints a shape for two
    // of them and for the rest shows the background with any frames.
    default:
        Hooks().renderShape(dc, list, object, left, top, w, h, effects);
        break;
    }
}

namespace {

struct CharDrawContext {
    HDC dc;
    int effects;
};

// Returns 0 in every case, so a walk with this visitor can be stopped by the break poll alone.
int DrawOneChar(const TextLineStep &step, void *context) {
    auto *c = static_cast<CharDrawContext *>(context);
    LockedBlock<CharAttrRecord> ch(step.character);
    if (ch)
        RenderTextChar(c->dc, ch.get(), step.penX, step.baseline, c->effects);
    return 0;
}

} // namespace

void RenderTextObject(HDC dc, HGLOBAL, ObjectRecord *object, int x, int y, int w, int h, int effects) {
    if (!object || !object->firstChar)
        return;
    if (object->drawMode & 1) {
        // The whole line is composed first and shown as one block.
        HDC comp = CompositionSurface.dc;
        if (!comp || w <= 0 || h <= 0)
            return;
        // The line is composed at its page coordinates, so the pen positions from WalkTextLine
        // hold on this surface too. The background goes in first because each character is drawn
        // over what it finds there.
        BitBlt(comp, x, y, w, h, dc, x, y, SRCCOPY);
        CharDrawContext c{comp, 0};
        // Effects are 0 in this context, so the characters are copied plainly and the effect plays
        // once for the whole block. The result is ignored: after a break, the characters composed
        // so far are still shown.
        WalkTextLine(object, DrawOneChar, &c);
        WorkingBitmap work(dc, w, h);
        if (!work.ok())
            return;
        // Moves the block to (0, 0) of a bitmap of its own, the form ShowOrCopy takes.
        BitBlt(work.dc, 0, 0, w, h, comp, x, y, SRCCOPY);
        DrawBlockFrames(work, object, w, h);
        ShowOrCopy(dc, work, &object->effects.in, effects, x, y, w, h);
        return;
    }
    // Each character plays its own in-effect.
    CharDrawContext c{dc, effects};
    WalkTextLine(object, DrawOneChar, &c);
    // In this mode the frames go straight onto the target after the characters, and the selection
    // frame encloses the rectangle from GetSelectedCharsRect rather than the whole object.
    if (object->flags & ObjectSelected) {
        RECT r;
        if (GetSelectedCharsRect(object, &r))
            DrawSelectionFrame(dc, &r);
    }
    if (!PlayingFlag && (object->flags & ObjectFollowed)) {
        RECT r{x, y, x + w - 1, y + h - 1};
        DrawLinkTargetFrame(dc, &r);
    }
}

void RenderTextChar(HDC dc, CharAttrRecord *character, int x, int y, int effects) {
    if (!character)
        return;
    const int w = character->cellWidth, h = character->cellHeight;
    // Goes from pen and baseline to the top-left of the cell. With pen 112, baseline 80,
    // cellMetrics[0] = 3 and cellMetrics[2] = 20, the cell starts at (109, 60).
    const int cx = x - character->cellMetrics[0], cy = y - character->cellMetrics[2];
    WorkingBitmap work(dc, w, h);
    if (!work.ok())
        return;
    // Takes in what earlier characters left in this area, so a cell that overlaps its neighbour
    // does not wipe it out when it is copied back.
    BitBlt(work.dc, 0, 0, w, h, dc, cx, cy, SRCCOPY);
    Hooks().drawCharGlyph(work.dc, character, 0, 0);
    ShowOrCopy(dc, work, &character->effects.in, effects, cx, cy, w, h);
}

void RenderImageObject(HDC dc, HGLOBAL, ObjectRecord *object, int x, int y, int w, int h, int effects) {
    if (!object)
        return;
    ImageRecord picture{};
    ResetImageRecord(&picture);
    if (!LoadImageFile(EditCanvasWindow, object->data.image.fill.path, &picture, 0)) {
        FreeImageRecord(&picture);
        return;
    }
    object->data.image.frameCount = static_cast<int16_t>(ImageRecordFrameCount(&picture));
    // A zero dimension is filled from the picture and stored in the object, so later draws find it
    // set. The rectangle passed in was worked out from the old size and has to be taken again.
    if (object->width == 0 || object->height == 0) {
        // The object takes the picture's size; its area moves with it (y is the bottom row).
        if (object->width == 0)
            object->width = static_cast<int16_t>(ImageRecordWidth(&picture));
        if (object->height == 0)
            object->height = static_cast<int16_t>(ImageRecordHeight(&picture));
        RECT r;
        GetObjectRect(object, &r);
        x = r.left;
        y = r.top;
        w = r.right - r.left + 1;
        h = r.bottom - r.top + 1;
    }
    {
        WorkingBitmap work(dc, w, h);
        if (work.ok()) {
            BitBlt(work.dc, 0, 0, w, h, dc, x, y, SRCCOPY);
            RECT r{0, 0, w, h};
            DrawImageObject(work.dc, &r, &object->data.image.fill, &object->data.image.bevel, object->drawMode,
                            &picture, object->flags & ObjectSelected);
            DrawBlockFrames(work, object, w, h);
            const int frames = object->data.image.frameCount;
            if (InEffectApplies(effects, object->effects.in.code)) {
                // The player needs the background as it was before the picture arrived.
                WorkingBitmap background(dc, frames > 1 ? w : 0, h);
                // A single-frame picture gets width 0 above and therefore no background bitmap.
                // The copy has to come before playShowEffect, which paints the picture over this
                // area of dc.
                if (background.ok())
                    BitBlt(background.dc, 0, 0, w, h, dc, x, y, SRCCOPY);
                Hooks().playShowEffect(dc, work.dc, work.bitmap, &object->effects.in, x, y, w, h,
                                       WorkingBitmapBytes(w, h));
                // The player starts in the effect branch alone; a plain repaint copies the block
                // and starts nothing.
                if (frames >= 2)
                    StartAnimatedGifPlayer(PlayingFlag ? DisplayWindowHandle : EditCanvasWindow,
                                           background.dc, object, &picture);
            } else {
                BitBlt(dc, x, y, w, h, work.dc, 0, 0, SRCCOPY);
            }
        }
    }
    FreeImageRecord(&picture);
}

void RenderVideoObject(HDC dc, HGLOBAL, ObjectRecord *object, int x, int y, int w, int h, int effects) {
    if (!object)
        return;
    VideoBlock &video = object->data.video.block;
    // The poster is captured on the first draw that finds none; while the object holds one, later
    // draws reuse it.
    if (!video.poster)
        CaptureVideoPoster(EditCanvasWindow, object);
    WorkingBitmap work(dc, w, h);
    if (!work.ok())
        return;
    if (video.poster) {
        LockedBlock<ImageRecord> poster(video.poster);
        if (poster) {
            // Maps the poster's stored size onto the object's whole area, so the two sizes may
            // differ.
            RECT src{0, 0, video.posterWidth, video.posterHeight};
            RECT dst{0, 0, w, h};
            L_PaintDC(work.dc, poster.get(), &src, nullptr, &dst, nullptr, SRCCOPY);
        }
    }
    DrawBlockFrames(work, object, w, h);
    if (InEffectApplies(effects, object->effects.in.code)) {
        Hooks().playShowEffect(dc, work.dc, work.bitmap, &object->effects.in, x, y, w, h,
                               WorkingBitmapBytes(w, h));
        HWND window = EditCanvasWindow;
        // In play the clip belongs to the display window and is counted as running; in editing it
        // opens on the canvas window and the count stays as it is.
        if (PlayingFlag) {
            window = DisplayWindowHandle;
            ++RunningVideoCount;
        }
        OpenVideoClip(window, object);
        RunVideoObject(object);
    } else {
        BitBlt(dc, x, y, w, h, work.dc, 0, 0, SRCCOPY);
    }
}

void RenderShapeObject(HDC dc, HGLOBAL, ObjectRecord *object, int x, int y, int w, int h, int effects) {
    if (!object)
        return;
    WorkingBitmap work(dc, w, h);
    if (!work.ok())
        return;
    // The shape painters draw over a copy of the page, so pixels they leave alone show the
    // background when the block is copied back.
    BitBlt(work.dc, 0, 0, w, h, dc, x, y, SRCCOPY);
    if (object->kind == ObjectShapeA)
        DrawCompositeShape(work.dc, w, h, &object->data.shape);
    else if (object->kind == ObjectShapeB)
        DrawCompositeShapeTwoFill(work.dc, w, h, &object->data.shape);
    DrawBlockFrames(work, object, w, h);
    ShowOrCopy(dc, work, &object->effects.in, effects, x, y, w, h);
}
