// Page transitions that move whole pictures: pushes and squeezes, slides, doors, corners,
// bands and zooms. Every frame is drawn straight onto the window, each pixel once: a frame
// composed off screen would cost a second full copy per step. The parts of a frame land one
// after the other (a present falling between them shows a part-drawn frame for one refresh
// at most); the old page is kept in a work surface only where a frame moves it.
#include "effects/page_transitions.h"

#include "core/shell/startup.h"
#include "platform/gdi/gdi.h"
#include "render/memory_dc.h"

namespace {

// A 32-bit picture of w x h in a memory DC, released with the routine on every path.
struct WorkSurface : MemoryDc {
    WorkSurface(HDC like, int w, int h) { Attach(like, CreateBitmap(w, h, 1, 32, nullptr)); }
};

// A picture inside a DC: the rectangle starting at (x, y). Also where a frame goes.
struct Picture {
    HDC dc;
    int x;
    int y;
};

// Copies a band of a picture onto a band of the w x h frame at dst. Across: bands are
// columns (offsets and extents along x, full height h); otherwise rows (along y, full
// width w). Unequal extents stretch.
void CopyBand(const Picture &dst, bool across, int dstOffset, int dstExtent, const Picture &pic,
              int srcOffset, int srcExtent, int w, int h) {
    if (dstExtent <= 0 || srcExtent <= 0)
        return;
    if (across) {
        if (dstExtent == srcExtent)
            BitBlt(dst.dc, dst.x + dstOffset, dst.y, dstExtent, h, pic.dc, pic.x + srcOffset, pic.y, SRCCOPY);
        else
            StretchBlt(dst.dc, dst.x + dstOffset, dst.y, dstExtent, h, pic.dc, pic.x + srcOffset, pic.y,
                       srcExtent, h, SRCCOPY);
    } else {
        if (dstExtent == srcExtent)
            BitBlt(dst.dc, dst.x, dst.y + dstOffset, w, dstExtent, pic.dc, pic.x, pic.y + srcOffset, SRCCOPY);
        else
            StretchBlt(dst.dc, dst.x, dst.y + dstOffset, w, dstExtent, pic.dc, pic.x, pic.y + srcOffset, w,
                       srcExtent, SRCCOPY);
    }
}

// One push/squeeze frame of w x h divided at k: the leading part (0..k) shows lead, the
// trailing part (k..end) shows trail. Mode bit 2 squeezes the leading part, bit 1 the
// trailing part; an unsqueezed part shows the edge of its picture facing the divide. The
// two parts cover the frame, so it needs nothing from the frame before.
void ComposeMovingFrame(const Picture &frame, int w, int h, bool across, int k, const Picture &lead,
                        const Picture &trail, int mode) {
    const int length = across ? w : h;
    if (mode & 2)
        CopyBand(frame, across, 0, k, lead, 0, length, w, h);
    else
        CopyBand(frame, across, 0, k, lead, length - k, k, w, h);
    if (mode & 1)
        CopyBand(frame, across, k, length - k, trail, 0, length, w, h);
    else
        CopyBand(frame, across, k, length - k, trail, 0, length - k, w, h);
}

// Whether the whole w x h rectangle at (x, y) of dc is drawable: one clip rectangle over it.
bool WhollyDrawable(HDC dc, int x, int y, int w, int h) {
    RECT box{};
    return GetClipBox(dc, &box) == SIMPLEREGION && box.left <= x && box.top <= y && box.right >= x + w &&
           box.bottom >= y + h;
}

// The pushed frames (mode 0) on the window: the pictures lead and trail side by side, seen
// through the frame with the divide at k. From one frame to the next both move together,
// so the window's own pixels are moved by the change of k and only the strip that comes in
// is drawn from a picture: moving within one surface reads and writes the same memory,
// about half the cost of drawing the frame from the two pictures. Moving needs the whole
// frame drawable, or pixels hidden by the clip would be moved into view.
struct PushedFrames {
    Picture frame;
    int w, h;
    bool across;
    Picture lead, trail;
    int shown;    // the divide of the frame on the window
    bool movable; // else every frame is drawn from the pictures

    void Show(int k) {
        const int length = across ? w : h;
        const int d = k - shown;
        if (!movable || d >= length || -d >= length) {
            ComposeMovingFrame(frame, w, h, across, k, lead, trail, 0);
        } else if (d > 0) { // the lead comes in at 0
            CopyBand(frame, across, d, length - d, frame, 0, length - d, w, h);
            CopyBand(frame, across, 0, d, lead, length - k, d, w, h);
        } else if (d < 0) { // the trail comes in at the far end
            CopyBand(frame, across, 0, length + d, frame, -d, length + d, w, h);
            CopyBand(frame, across, length + d, -d, trail, length - shown, -d, w, h);
        }
        shown = k;
    }
};

// The four engines in one: forward engines (from the left, from the top) move the divide
// away from 0 with the new picture leading; the others move it back towards 0 with the
// old picture leading. The frame with the divide at the far end is the new picture whatever
// the mode.
void RunPushSqueezeEngine(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode,
                          bool across, bool forward) {
    const int x0 = rect->left, y0 = rect->top;
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0)
        return;
    bool complete = false;
    if (step >= 1) {
        // A push only ever brings in the new picture, taking the old one along on the window.
        const bool moving = mode == 0 && WhollyDrawable(destination, x0, y0, w, h);
        MemoryDc old;
        if (!moving) {
            old.Attach(destination, CreateBitmap(w, h, 1, 32, nullptr));
            if (old.Ready())
                BitBlt(old.dc, 0, 0, w, h, destination, x0, y0, SRCCOPY);
        }
        if (moving || old.Ready()) {
            const Picture newPicture{source, x0, y0}, oldPicture{old.dc, 0, 0};
            const Picture &lead = forward ? newPicture : oldPicture;
            const Picture &trail = forward ? oldPicture : newPicture;
            const Picture frame{destination, x0, y0};
            const int length = across ? w : h;
            const int end = forward ? length : 0;
            // The window shows the old page: the divide at 0 going forward, at the end back.
            PushedFrames pushed{frame, w, h, across, lead, trail, forward ? 0 : length, moving};
            for (int k = forward ? step : length; forward ? k <= length : k >= 0;
                 k += forward ? step : -step) {
                if (TransitionPoll())
                    break;
                if (moving)
                    pushed.Show(k);
                else
                    ComposeMovingFrame(frame, w, h, across, k, lead, trail, mode);
                complete = k == end;
                TransitionDelay(delay);
            }
        }
    }
    // The rectangle ends complete, after a break too.
    if (!complete)
        BitBlt(destination, x0, y0, w, h, source, x0, y0, SRCCOPY);
}

RECT PageRect() {
    return RECT{0, 0, PageGeometry.width, PageGeometry.height};
}

} // namespace

void PushSqueezeRectFromLeft(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode) {
    RunPushSqueezeEngine(destination, source, rect, step, delay, mode, true, true);
}
void PushSqueezeRectFromRight(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode) {
    RunPushSqueezeEngine(destination, source, rect, step, delay, mode, true, false);
}
void PushSqueezeRectFromTop(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode) {
    RunPushSqueezeEngine(destination, source, rect, step, delay, mode, false, true);
}
void PushSqueezeRectFromBottom(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode) {
    RunPushSqueezeEngine(destination, source, rect, step, delay, mode, false, false);
}

void TransitionPushSqueeze(HDC destination, HDC source, EffectDescriptor *entry, int mode) {
    const RECT page = PageRect();
    const int direction = (entry->code - 102) / 4; // left, right, top, bottom
    RunPushSqueezeEngine(destination, source, &page, entry->step, entry->delay, mode, direction < 2,
                         direction == 0 || direction == 2);
}

void TransitionSlideRebound(HDC destination, HDC source, EffectDescriptor *entry, int mode) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int step = entry->step;
    if (step < 1 || w <= 0 || h <= 0) {
        CutToNewPage(destination, source);
        return;
    }
    const int direction = (entry->code - 118) / 4;
    const bool across = direction < 2;
    const bool forward = direction == 0 || direction == 2;
    const int length = across ? w : h;
    const int far = 4 * length / 5, near = length / 5;
    struct Run {
        int from, to, sign;
    };
    const Run forwardRuns[3] = {{step, far, 1}, {far, near, -1}, {near, length, 1}};
    const Run backwardRuns[3] = {{length, near, -1}, {near, far, 1}, {far, 0, -1}};
    const Run *runs = forward ? forwardRuns : backwardRuns;

    WorkSurface old(destination, w, h);
    if (!old.Ready()) {
        CutToNewPage(destination, source);
        return;
    }
    BitBlt(old.dc, 0, 0, w, h, destination, 0, 0, SRCCOPY);
    const Picture newPicture{source, 0, 0}, oldPicture{old.dc, 0, 0};
    const Picture &lead = forward ? newPicture : oldPicture;
    const Picture &trail = forward ? oldPicture : newPicture;
    const Picture frame{destination, 0, 0};
    const int end = forward ? length : 0;
    // Rebounding brings the old picture back in: it stays kept for that.
    const bool moving = mode == 0 && WhollyDrawable(destination, 0, 0, w, h);
    PushedFrames pushed{frame, w, h, across, lead, trail, forward ? 0 : length, moving};
    bool complete = false; // the last frame showed the new page
    for (int r = 0; r < 3; ++r) {
        const Run &run = runs[r];
        for (int k = run.from; run.sign > 0 ? k <= run.to : k >= run.to; k += run.sign * step) {
            if (TransitionPoll())
                return;
            if (moving)
                pushed.Show(k);
            else
                ComposeMovingFrame(frame, w, h, across, k, lead, trail, mode);
            complete = k == end;
            TransitionDelay(entry->delay);
        }
    }
    if (!complete)
        CutToNewPage(destination, source);
}

namespace {

// 134-137: the divide k runs across (134, 135) or down (136, 137) the page. The new
// picture slides in from the far edge over the old one, which stays put; sliding out, the
// old one leaves towards the far edge and uncovers the new one where it stands. Parts that
// stay put are on the window already and are not drawn again.
void RunSlide(HDC destination, HDC source, EffectDescriptor *entry, bool slideIn) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int step = entry->step;
    if (step < 1) {
        CutToNewPage(destination, source);
        return;
    }
    // Only the leaving old picture needs a copy of its own.
    MemoryDc old;
    if (!slideIn) {
        old.Attach(destination, CreateBitmap(w, h, 1, 32, nullptr));
        if (!old.Ready()) {
            CutToNewPage(destination, source);
            return;
        }
        BitBlt(old.dc, 0, 0, w, h, destination, 0, 0, SRCCOPY);
    }
    const bool across = entry->code == 134 || entry->code == 135;
    const int length = across ? w : h;
    const Picture newPicture{source, 0, 0}, oldPicture{old.dc, 0, 0}, frame{destination, 0, 0};
    int uncovered = 0;     // sliding out: the new picture shown so far, 0..uncovered
    bool complete = false; // the last frame showed the new page
    for (int k = slideIn ? length : step; slideIn ? k >= 0 : k <= length; k += slideIn ? -step : step) {
        if (TransitionPoll())
            return;
        if (slideIn) {
            CopyBand(frame, across, k, length - k, newPicture, 0, length - k, w, h);
        } else {
            CopyBand(frame, across, uncovered, k - uncovered, newPicture, uncovered, k - uncovered, w, h);
            uncovered = k;
            CopyBand(frame, across, k, length - k, oldPicture, 0, length - k, w, h);
        }
        complete = k == (slideIn ? 0 : length);
        TransitionDelay(entry->delay);
    }
    if (!complete)
        CutToNewPage(destination, source);
}

} // namespace

void TransitionSlideOut(HDC destination, HDC source, EffectDescriptor *entry) {
    RunSlide(destination, source, entry, false);
}
void TransitionSlideIn(HDC destination, HDC source, EffectDescriptor *entry) {
    RunSlide(destination, source, entry, true);
}

void TransitionSplitDoors(HDC destination, HDC source, EffectDescriptor *entry) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int step = entry->step;
    const bool across = entry->code == 138 || entry->code == 139;
    const bool opening = entry->code == 139 || entry->code == 141; // the old halves leave
    // Closing doors bring the new halves over the old middle, which stays where it is on the
    // window; opening doors take the old halves off the new middle, so the old page is kept.
    MemoryDc old;
    if (opening && step >= 1) {
        old.Attach(destination, CreateBitmap(w, h, 1, 32, nullptr));
        if (old.Ready())
            BitBlt(old.dc, 0, 0, w, h, destination, 0, 0, SRCCOPY);
    }
    if (step < 1 || (opening && !old.Ready())) {
        CutToNewPage(destination, source);
        return;
    }
    const int length = across ? w : h;
    const int c = length / 2;
    const Picture newPicture{source, 0, 0}, oldPicture{old.dc, 0, 0}, frame{destination, 0, 0};
    const Picture &doors = opening ? oldPicture : newPicture;
    int shownFrom = c, shownTo = c; // opening: the new middle on the window so far
    for (int k = opening ? c : step; opening ? k >= 0 : k <= c; k += opening ? -step : step) {
        if (TransitionPoll())
            return;
        if (opening) {
            // The middle widens to k..length - k: only its new edges are drawn.
            CopyBand(frame, across, k, shownFrom - k, newPicture, k, shownFrom - k, w, h);
            CopyBand(frame, across, shownTo, length - k - shownTo, newPicture, shownTo, length - k - shownTo,
                     w, h);
            shownFrom = k;
            shownTo = length - k;
        }
        CopyBand(frame, across, 0, k, doors, c - k, k, w, h);
        CopyBand(frame, across, length - k, k, doors, c, k, w, h);
        TransitionDelay(entry->delay);
    }
    CutToNewPage(destination, source);
}

namespace {

// The four a x b quarters around the centre (cx, cy) of from, copied to the page corners
// of to.
void CopyQuartersToCorners(HDC to, HDC from, int a, int b) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int cx = w / 2, cy = h / 2;
    if (a <= 0 || b <= 0)
        return;
    BitBlt(to, 0, 0, a, b, from, cx - a, cy - b, SRCCOPY);
    BitBlt(to, w - a, 0, a, b, from, cx, cy - b, SRCCOPY);
    BitBlt(to, 0, h - b, a, b, from, cx - a, cy, SRCCOPY);
    BitBlt(to, w - a, h - b, a, b, from, cx, cy, SRCCOPY);
}

// Everything of the page but its four a x b corners (a <= w / 2, b <= h / 2), copied in
// place.
void CopyAllButCorners(HDC to, HDC from, int a, int b) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    if (a <= 0 || b <= 0) {
        BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
        return;
    }
    if (w - 2 * a > 0)
        BitBlt(to, a, 0, w - 2 * a, h, from, a, 0, SRCCOPY);
    if (h - 2 * b > 0) {
        BitBlt(to, 0, b, a, h - 2 * b, from, 0, b, SRCCOPY);
        BitBlt(to, w - a, b, a, h - 2 * b, from, w - a, b, SRCCOPY);
    }
}

} // namespace

// 142: the new page's middle grows out of the corners, each quarter covering the one before;
// 143: the old page's middle shrinks into them over the new page.
void TransitionCorners(HDC destination, HDC source, EffectDescriptor *entry) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int step = entry->step;
    if (step < 1) {
        CutToNewPage(destination, source);
        return;
    }
    const double fx = static_cast<double>(w / 2) / step, fy = static_cast<double>(h / 2) / step;
    if (entry->code == 142) {
        for (int i = 1; i <= step; ++i) {
            if (TransitionPoll())
                return;
            CopyQuartersToCorners(destination, source, static_cast<int>(i * fx), static_cast<int>(i * fy));
            TransitionDelay(entry->delay);
        }
    } else {
        WorkSurface old(destination, w, h);
        if (!old.Ready()) {
            CutToNewPage(destination, source);
            return;
        }
        BitBlt(old.dc, 0, 0, w, h, destination, 0, 0, SRCCOPY);
        for (int i = step - 1; i >= 0; --i) {
            if (TransitionPoll())
                return;
            const int a = static_cast<int>(i * fx), b = static_cast<int>(i * fy);
            CopyAllButCorners(destination, source, a, b);
            CopyQuartersToCorners(destination, old.dc, a, b);
            TransitionDelay(entry->delay);
        }
    }
    CutToNewPage(destination, source);
}

void TransitionSplitBands(HDC destination, HDC source, EffectDescriptor *entry, int bands, int mode) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int family = (entry->code - 144) / 8; // rows from the left / right, columns from the top / bottom
    const bool across = family < 2;             // horizontal bands, engines moving across
    const bool firstForward = family == 0 || family == 2;
    const int size = across ? h : w;
    for (int i = 0; i < bands; ++i) {
        const int from = i * size / bands, to = (i + 1) * size / bands;
        const RECT band = across ? RECT{0, from, w, to} : RECT{from, 0, to, h};
        const bool forward = (i % 2 == 0) == firstForward;
        // After a break every engine finishes its band at once.
        RunPushSqueezeEngine(destination, source, &band, entry->step, entry->delay, mode, across, forward);
    }
}

namespace {

void AnchorPosition(int anchor, int a, int b, int *px, int *py) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    static const int kColumn[9] = {1, 2, 2, 2, 1, 0, 0, 0, 1}; // 0 left, 1 middle, 2 right
    static const int kRow[9] = {1, 0, 1, 2, 2, 2, 1, 0, 0};    // 0 top, 1 middle, 2 bottom
    const int c = anchor >= 0 && anchor < 9 ? kColumn[anchor] : 1;
    const int r = anchor >= 0 && anchor < 9 ? kRow[anchor] : 1;
    *px = c == 0 ? 0 : c == 1 ? (w - a) / 2 : w - a;
    *py = r == 0 ? 0 : r == 1 ? (h - b) / 2 : h - b;
}

void RunZoom(HDC destination, HDC source, EffectDescriptor *entry, int anchor, bool zoomIn) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int step = entry->step;
    if (step >= 1) {
        const double fx = static_cast<double>(w) / step, fy = static_cast<double>(h) / step;
        for (int i = 1; i <= step; ++i) {
            if (TransitionPoll())
                return;
            const int a = static_cast<int>(i * fx), b = static_cast<int>(i * fy);
            int px, py;
            AnchorPosition(anchor, a, b, &px, &py);
            if (a > 0 && b > 0) {
                if (zoomIn)
                    StretchBlt(destination, px, py, a, b, source, 0, 0, w, h, SRCCOPY);
                else
                    StretchBlt(destination, 0, 0, w, h, source, px, py, a, b, SRCCOPY);
            }
            TransitionDelay(entry->delay);
        }
    }
    CutToNewPage(destination, source);
}

} // namespace

void TransitionZoomIn(HDC destination, HDC source, EffectDescriptor *entry, int anchor) {
    RunZoom(destination, source, entry, anchor, true);
}
void TransitionZoomOut(HDC destination, HDC source, EffectDescriptor *entry, int anchor) {
    RunZoom(destination, source, entry, anchor, false);
}
