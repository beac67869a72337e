// The 25 built-in show and hide animations of objects, characters and text lines. Most
// compose their frames on a stage, a strip of the page from the object to a page edge;
// the hide plays the show's frames backwards over the background. Frames are plain copies
// and stretches, each followed by a fixed busy wait; nothing here polls for a break.
#include <cmath>
#include <cstdint>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/startup.h"
#include "effects/object_effects.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "render/delay.h"
#include "render/memory_dc.h"

namespace {

enum class StageKind { Below, Above, Right, Left, Object };
enum class Phase { SlideStretched, Grow, Unroll, Contract, Fly };

struct Rect {
    int left, top, width, height;
};

// The wait after a frame: the frame hook sees it, then the busy loop runs. A negative
// delay waits nothing.
void FrameWait(int16_t delay) {
    TransitionDelay(0);
    ScaledBusyDelay(delay < 0 ? 0 : static_cast<uint16_t>(delay));
}

// k x (a / n), the quotient first, truncated toward zero.
int Part(int k, int a, int n) {
    return static_cast<int>(std::trunc(k * (static_cast<double>(a) / n)));
}
int Rest(int length, int k, int a, int n) {
    return static_cast<int>(std::trunc(length - k * (static_cast<double>(a) / n)));
}

// A memory surface in the display's format over zero-filled memory.
struct StageSurface : MemoryDc {
    HGLOBAL memory = 0;
    StageSurface(HDC like, int w, int h) {
        const int bits = DisplayDepth.bitsPerPixel == 32 ? 32 : 24;
        const int row = bits == 32 ? w : RoundUpToEven(w);
        if (w <= 0 || h <= 0)
            return;
        memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(row) * h * (bits / 8));
        if (!memory)
            return;
        void *bytes = GlobalLock(memory);
        HBITMAP picture = CreateBitmap(row, h, 1, static_cast<UINT>(bits), bytes);
        GlobalUnlock(memory);
        Attach(like, picture);
    }
    ~StageSurface() {
        Release(); // the bitmap goes before the memory it was made from
        if (memory)
            GlobalFree(memory);
    }
};

// A stage: where it lies on the target, its length along the motion and the object's
// place in it.
struct Stage {
    StageKind kind;
    Rect area;
    int length;
    int ox, oy;
};

Stage MakeStage(StageKind kind, int x, int y, int w, int h) {
    const int W = PageGeometry.width, H = PageGeometry.height;
    switch (kind) {
    case StageKind::Below:
        return {kind, {x, y, w, H - y}, H - y, 0, 0};
    case StageKind::Above:
        return {kind, {x, 0, w, y + h}, y + h, 0, y};
    case StageKind::Right:
        return {kind, {x, y, W - x, h}, W - x, 0, 0};
    case StageKind::Left:
        return {kind, {0, y, x + w, h}, x + w, x, 0};
    case StageKind::Object:
        break;
    }
    return {kind, {x, y, w, h}, 0, 0, 0};
}

// The rectangle in the stage (dest) and the part of the object drawn into it (src) of a
// phase at frame k of n.
void PhaseFrame(Phase phase, const Stage &stage, int k, int n, int w, int h, Rect *dest, Rect *src) {
    const int L = stage.length;
    *src = {0, 0, w, h};
    const bool vertical = stage.kind == StageKind::Below || stage.kind == StageKind::Above;
    const bool far =
        stage.kind == StageKind::Below || stage.kind == StageKind::Right; // edge beyond the object
    const int place = vertical ? stage.oy : stage.ox;
    const int size = vertical ? h : w;
    int pos = 0, extent = 0;
    switch (phase) {
    case Phase::SlideStretched:
        pos = Rest(L, k, L, n);
        extent = L;
        break;
    case Phase::Grow:
        if (far) {
            pos = Rest(L, k, L, n);
            extent = L - pos;
        } else {
            pos = 0;
            extent = Part(k, L, n);
        }
        break;
    case Phase::Unroll: {
        const int shown = Part(k, size, n);
        pos = 0;
        extent = Part(k, L, n);
        if (vertical)
            *src = {0, h - shown, w, shown};
        else
            *src = {w - shown, 0, shown, h};
        break;
    }
    case Phase::Contract:
        if (far) {
            pos = 0;
            extent = Rest(L, k, L - size, n);
        } else {
            pos = Part(k, place, n);
            extent = L - pos;
        }
        break;
    case Phase::Fly:
        pos = far ? Rest(L, k, L, n) : Part(k, place, n);
        extent = Part(k, size, n);
        break;
    }
    if (vertical)
        *dest = {0, pos, w, extent};
    else
        *dest = {pos, 0, extent, h};
}

// One stage frame: backdrop, the object stretched into dest, the whole stage to the target.
void StageFrame(HDC target, const Stage &stage, StageSurface &backdrop, StageSurface &frame, HDC picture,
                int px, int py, const Rect &dest, const Rect &src, int16_t delay) {
    const Rect &a = stage.area;
    BitBlt(frame.dc, 0, 0, a.width, a.height, backdrop.dc, 0, 0, SRCCOPY);
    if (dest.width > 0 && dest.height > 0 && src.width > 0 && src.height > 0)
        StretchBlt(frame.dc, dest.left, dest.top, dest.width, dest.height, picture, px + src.left,
                   py + src.top, src.width, src.height, SRCCOPY);
    BitBlt(target, a.left, a.top, a.width, a.height, frame.dc, 0, 0, SRCCOPY);
    FrameWait(delay);
}

struct Animation {
    StageKind stage;
    Phase phases[2];
    int phaseCount;
};

// Codes -26..-10, by -code - 10.
constexpr Animation kStageAnimations[17] = {
    {StageKind::Above, {Phase::Fly}, 1},                             // -10
    {StageKind::Below, {Phase::Fly}, 1},                             // -11
    {StageKind::Left, {Phase::Fly}, 1},                              // -12
    {StageKind::Right, {Phase::Fly}, 1},                             // -13
    {StageKind::Above, {Phase::Contract}, 1},                        // -14
    {StageKind::Below, {Phase::Contract}, 1},                        // -15
    {StageKind::Left, {Phase::Contract}, 1},                         // -16
    {StageKind::Right, {Phase::Contract}, 1},                        // -17
    {StageKind::Object, {Phase::Contract}, 0},                       // -18 zoom
    {StageKind::Left, {Phase::Grow, Phase::Contract}, 2},            // -19
    {StageKind::Left, {Phase::Unroll, Phase::Contract}, 2},          // -20
    {StageKind::Right, {Phase::Grow, Phase::Contract}, 2},           // -21
    {StageKind::Right, {Phase::SlideStretched, Phase::Contract}, 2}, // -22
    {StageKind::Above, {Phase::Grow, Phase::Contract}, 2},           // -23
    {StageKind::Above, {Phase::Unroll, Phase::Contract}, 2},         // -24
    {StageKind::Below, {Phase::Grow, Phase::Contract}, 2},           // -25
    {StageKind::Below, {Phase::SlideStretched, Phase::Contract}, 2}, // -26
};

// Show (hide) on a stage: the phases forward (backward), then the end frame.
void RunStageAnimation(const Animation &anim, bool show, HDC target, int x, int y, HDC picture, int px,
                       int py, HDC background, int w, int h, const EffectDescriptor *effect) {
    const Stage stage = MakeStage(anim.stage, x, y, w, h);
    const Rect &a = stage.area;
    StageSurface backdrop(target, a.width, a.height), frame(target, a.width, a.height);
    if (!backdrop.Ready() || !frame.Ready()) {
        // No stage: the end picture at once.
        BitBlt(target, x, y, w, h, show ? picture : background, show ? px : 0, show ? py : 0, SRCCOPY);
        return;
    }
    BitBlt(backdrop.dc, 0, 0, a.width, a.height, target, a.left, a.top, SRCCOPY);
    if (!show)
        BitBlt(backdrop.dc, stage.ox, stage.oy, w, h, background, 0, 0, SRCCOPY);
    const int n = effect->step;
    Rect dest, src;
    if (show) {
        for (int p = 0; p < anim.phaseCount; ++p)
            for (int k = 0; k < n; ++k) {
                PhaseFrame(anim.phases[p], stage, k, n, w, h, &dest, &src);
                StageFrame(target, stage, backdrop, frame, picture, px, py, dest, src, effect->delay);
            }
        BitBlt(frame.dc, 0, 0, a.width, a.height, backdrop.dc, 0, 0, SRCCOPY);
        BitBlt(frame.dc, stage.ox, stage.oy, w, h, picture, px, py, SRCCOPY);
        BitBlt(target, a.left, a.top, a.width, a.height, frame.dc, 0, 0, SRCCOPY);
    } else {
        for (int p = anim.phaseCount - 1; p >= 0; --p)
            for (int k = n; k >= 1; --k) {
                PhaseFrame(anim.phases[p], stage, k, n, w, h, &dest, &src);
                StageFrame(target, stage, backdrop, frame, picture, px, py, dest, src, effect->delay);
            }
        BitBlt(target, a.left, a.top, a.width, a.height, backdrop.dc, 0, 0, SRCCOPY);
    }
    FrameWait(effect->delay);
}

// Zoom (-18) and the hide of edge grow (-9..-6): frames on the Object stage over a
// backdrop (show: the target at the start; hide: the background).
Rect ZoomRect(int k, int n, int w, int h) {
    const int sw = Part(k, w, n), sh = Part(k, h, n);
    return {(w - sw) / 2, (h - sh) / 2, sw, sh};
}
Rect EdgeRect(int code, int k, int n, int w, int h) {
    const int hh = Part(k, h, n), ww = Part(k, w, n);
    switch (code) {
    case -9:
        return {0, h - hh, w, hh};
    case -8:
        return {0, 0, w, hh};
    case -7:
        return {w - ww, 0, ww, h};
    default:
        return {0, 0, ww, h};
    }
}

void RunObjectStage(int code, bool show, HDC target, int x, int y, HDC picture, int px, int py,
                    HDC background, int w, int h, const EffectDescriptor *effect) {
    const Stage stage = MakeStage(StageKind::Object, x, y, w, h);
    StageSurface backdrop(target, w, h), frame(target, w, h);
    const bool zoom = code == -18;
    if (backdrop.Ready() && frame.Ready()) {
        if (show)
            BitBlt(backdrop.dc, 0, 0, w, h, target, x, y, SRCCOPY);
        else
            BitBlt(backdrop.dc, 0, 0, w, h, background, 0, 0, SRCCOPY);
        const int n = effect->step;
        const Rect whole{0, 0, w, h};
        for (int i = 0; i < n; ++i) {
            const int k = show ? i : n - i;
            const Rect dest = zoom ? ZoomRect(k, n, w, h) : EdgeRect(code, k, n, w, h);
            StageFrame(target, stage, backdrop, frame, picture, px, py, dest, whole, effect->delay);
        }
    }
    if (show)
        BitBlt(target, x, y, w, h, picture, px, py, SRCCOPY);
    else
        BitBlt(target, x, y, w, h, background, 0, 0, SRCCOPY);
    if (!zoom)
        FrameWait(effect->delay);
}

// The show of edge grow: straight onto the target, each frame covering the one before.
void RunEdgeGrowShow(int code, HDC target, int x, int y, HDC picture, int px, int py, int w, int h,
                     const EffectDescriptor *effect) {
    const int n = effect->step;
    for (int k = 0; k < n; ++k) {
        const Rect r = EdgeRect(code, k, n, w, h);
        if (r.width > 0 && r.height > 0)
            StretchBlt(target, x + r.left, y + r.top, r.width, r.height, picture, px, py, w, h, SRCCOPY);
        FrameWait(effect->delay);
    }
    BitBlt(target, x, y, w, h, picture, px, py, SRCCOPY);
    FrameWait(effect->delay);
}

// Bands (-5..-2): plain copies of bands of picture (px, py) in the order given.
void RunBands(int code, bool show, HDC target, int x, int y, HDC picture, int px, int py, int w, int h,
              const EffectDescriptor *effect) {
    const bool rows = code == -5 || code == -4;
    const bool mirrored = code == -5 || code == -3;
    const int A = rows ? h : w;
    const int n = effect->step;
    if (n > 0) {
        const double q = static_cast<double>(A) / n;
        const int b = static_cast<int>(q) + (q != std::trunc(q) ? 1 : 0);
        for (int i = 0; i < n; ++i) {
            const int j = show ? i : n - 1 - i;
            const int s = static_cast<int>(std::trunc(j * q));
            int first = mirrored ? A - s - b : s;
            int last = first + b;
            if (first < 0)
                first = 0;
            if (last > A)
                last = A;
            if (last > first) {
                if (rows)
                    BitBlt(target, x, y + first, w, last - first, picture, px, py + first, SRCCOPY);
                else
                    BitBlt(target, x + first, y, last - first, h, picture, px + first, py, SRCCOPY);
            }
            FrameWait(effect->delay);
        }
    }
    BitBlt(target, x, y, w, h, picture, px, py, SRCCOPY);
    FrameWait(effect->delay);
}

} // namespace

void RunObjectShowAnimation(HDC target, int x, int y, HDC source, int sx, int sy, int w, int h,
                            const EffectDescriptor *effect) {
    const int code = effect->code;
    if ((code >= -26 && code <= -19) || (code >= -17 && code <= -10))
        RunStageAnimation(kStageAnimations[-code - 10], true, target, x, y, source, sx, sy, 0, w, h, effect);
    else if (code == -18)
        RunObjectStage(code, true, target, x, y, source, sx, sy, 0, w, h, effect);
    else if (code >= -9 && code <= -6)
        RunEdgeGrowShow(code, target, x, y, source, sx, sy, w, h, effect);
    else if (code >= -5 && code <= -2)
        RunBands(code, true, target, x, y, source, sx, sy, w, h, effect);
    else
        BitBlt(target, x, y, w, h, source, sx, sy, SRCCOPY);
}

void RunObjectHideAnimation(HDC target, int x, int y, HDC background, HDC old, int sx, int sy, int w, int h,
                            const EffectDescriptor *effect) {
    const int code = effect->code;
    if ((code >= -26 && code <= -19) || (code >= -17 && code <= -10))
        RunStageAnimation(kStageAnimations[-code - 10], false, target, x, y, old, sx, sy, background, w, h,
                          effect);
    else if (code >= -18 && code <= -6)
        RunObjectStage(code, false, target, x, y, old, sx, sy, background, w, h, effect);
    else if (code >= -5 && code <= -2)
        RunBands(code, false, target, x, y, background, 0, 0, w, h, effect);
    else
        BitBlt(target, x, y, w, h, background, 0, 0, SRCCOPY);
}
