// Page transitions that move whole pictures: pushes and squeezes, slides, doors, corners,
// bands and zooms. Frames are composed off screen and copied to the window in one piece;
// the zooms draw straight onto the window since every frame covers the one before.
#include "effects/page_transitions.h"

#include "core/shell/startup.h"
#include "platform/gdi/gdi.h"
#include "render/memory_dc.h"

namespace {

// A 32-bit picture of w x h in a memory DC, released with the routine on every path.
struct WorkSurface : MemoryDc {
    WorkSurface(HDC like, int w, int h) { Attach(like, CreateBitmap(w, h, 1, 32, nullptr)); }
};

// A picture inside a DC: the rectangle starting at (x, y).
struct Picture {
    HDC dc;
    int x;
    int y;
};

// Copies a band of a picture onto a band of dst. Across: bands are columns (offsets and
// extents along x, full height h); otherwise rows (along y, full width w). Unequal extents
// stretch.
void CopyBand(HDC dst, bool across, int dstOffset, int dstExtent, const Picture &pic, int srcOffset,
              int srcExtent, int w, int h) {
    if (dstExtent <= 0 || srcExtent <= 0)
        return;
    if (across) {
        if (dstExtent == srcExtent)
            BitBlt(dst, dstOffset, 0, dstExtent, h, pic.dc, pic.x + srcOffset, pic.y, SRCCOPY);
        else
            StretchBlt(dst, dstOffset, 0, dstExtent, h, pic.dc, pic.x + srcOffset, pic.y, srcExtent, h,
                       SRCCOPY);
    } else {
        if (dstExtent == srcExtent)
            BitBlt(dst, 0, dstOffset, w, dstExtent, pic.dc, pic.x, pic.y + srcOffset, SRCCOPY);
        else
            StretchBlt(dst, 0, dstOffset, w, dstExtent, pic.dc, pic.x, pic.y + srcOffset, w, srcExtent,
                       SRCCOPY);
    }
}

// One push/squeeze frame of w x h divided at k: the leading part (0..k) shows lead, the
// trailing part (k..end) shows trail. Mode bit 2 squeezes the leading part, bit 1 the
// trailing part; an unsqueezed part shows the edge of its picture facing the divide.
void ComposeMovingFrame(HDC frame, int w, int h, bool across, int k, const Picture &lead,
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

// The four engines in one: forward engines (from the left, from the top) move the divide
// away from 0 with the new picture leading; the others move it back towards 0 with the
// old picture leading.
void RunPushSqueezeEngine(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode,
                          bool across, bool forward) {
    const int x0 = rect->left, y0 = rect->top;
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0)
        return;
    if (step >= 1) {
        WorkSurface old(destination, w, h), frame(destination, w, h);
        if (old.Ready() && frame.Ready()) {
            BitBlt(old.dc, 0, 0, w, h, destination, x0, y0, SRCCOPY);
            const Picture newPicture{source, x0, y0}, oldPicture{old.dc, 0, 0};
            const Picture &lead = forward ? newPicture : oldPicture;
            const Picture &trail = forward ? oldPicture : newPicture;
            const int length = across ? w : h;
            for (int k = forward ? step : length; forward ? k <= length : k >= 0;
                 k += forward ? step : -step) {
                if (TransitionPoll())
                    break;
                ComposeMovingFrame(frame.dc, w, h, across, k, lead, trail, mode);
                BitBlt(destination, x0, y0, w, h, frame.dc, 0, 0, SRCCOPY);
                TransitionDelay(delay);
            }
        }
    }
    // The rectangle ends complete, after a break too.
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

    WorkSurface old(destination, w, h), frame(destination, w, h);
    if (!old.Ready() || !frame.Ready()) {
        CutToNewPage(destination, source);
        return;
    }
    BitBlt(old.dc, 0, 0, w, h, destination, 0, 0, SRCCOPY);
    const Picture newPicture{source, 0, 0}, oldPicture{old.dc, 0, 0};
    const Picture &lead = forward ? newPicture : oldPicture;
    const Picture &trail = forward ? oldPicture : newPicture;
    for (int r = 0; r < 3; ++r) {
        const Run &run = runs[r];
        for (int k = run.from; run.sign > 0 ? k <= run.to : k >= run.to; k += run.sign * step) {
            if (TransitionPoll())
                return;
            ComposeMovingFrame(frame.dc, w, h, across, k, lead, trail, mode);
            BitBlt(destination, 0, 0, w, h, frame.dc, 0, 0, SRCCOPY);
            TransitionDelay(entry->delay);
        }
    }
    CutToNewPage(destination, source);
}

namespace {

// 134-137: the divide k runs across (134, 135) or down (136, 137) the page.
void RunSlide(HDC destination, HDC source, EffectDescriptor *entry, bool slideIn) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int step = entry->step;
    WorkSurface old(destination, w, h), frame(destination, w, h);
    if (step < 1 || !old.Ready() || !frame.Ready()) {
        CutToNewPage(destination, source);
        return;
    }
    BitBlt(old.dc, 0, 0, w, h, destination, 0, 0, SRCCOPY);
    const bool across = entry->code == 134 || entry->code == 135;
    const int length = across ? w : h;
    const Picture newPicture{source, 0, 0}, oldPicture{old.dc, 0, 0};
    for (int k = slideIn ? length : step; slideIn ? k >= 0 : k <= length; k += slideIn ? -step : step) {
        if (TransitionPoll())
            return;
        if (slideIn) {
            CopyBand(frame.dc, across, 0, k, oldPicture, 0, k, w, h);
            CopyBand(frame.dc, across, k, length - k, newPicture, 0, length - k, w, h);
        } else {
            CopyBand(frame.dc, across, 0, k, newPicture, 0, k, w, h);
            CopyBand(frame.dc, across, k, length - k, oldPicture, 0, length - k, w, h);
        }
        BitBlt(destination, 0, 0, w, h, frame.dc, 0, 0, SRCCOPY);
        TransitionDelay(entry->delay);
    }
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
    WorkSurface old(destination, w, h), frame(destination, w, h);
    if (step < 1 || !old.Ready() || !frame.Ready()) {
        CutToNewPage(destination, source);
        return;
    }
    BitBlt(old.dc, 0, 0, w, h, destination, 0, 0, SRCCOPY);
    const bool across = entry->code == 138 || entry->code == 139;
    const bool opening = entry->code == 139 || entry->code == 141; // the old halves leave
    const int length = across ? w : h;
    const int c = length / 2;
    const Picture newPicture{source, 0, 0}, oldPicture{old.dc, 0, 0};
    // Closing doors bring the new halves over the old middle; opening doors take the old
    // halves off the new middle.
    const Picture &middle = opening ? newPicture : oldPicture;
    const Picture &doors = opening ? oldPicture : newPicture;
    for (int k = opening ? c : step; opening ? k >= 0 : k <= c; k += opening ? -step : step) {
        if (TransitionPoll())
            return;
        if (opening) {
            CopyBand(frame.dc, across, 0, length, middle, 0, length, w, h);
        } else {
            int extent = 2 * (c - k) + 2;
            if (extent > length - k)
                extent = length - k;
            CopyBand(frame.dc, across, k, extent, middle, k, extent, w, h);
        }
        CopyBand(frame.dc, across, 0, k, doors, c - k, k, w, h);
        CopyBand(frame.dc, across, length - k, k, doors, c, k, w, h);
        BitBlt(destination, 0, 0, w, h, frame.dc, 0, 0, SRCCOPY);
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

} // namespace

void TransitionCorners(HDC destination, HDC source, EffectDescriptor *entry) {
    const int w = PageGeometry.width, h = PageGeometry.height;
    const int step = entry->step;
    WorkSurface old(destination, w, h);
    if (step < 1 || !old.Ready()) {
        CutToNewPage(destination, source);
        return;
    }
    BitBlt(old.dc, 0, 0, w, h, destination, 0, 0, SRCCOPY);
    const double fx = static_cast<double>(w / 2) / step, fy = static_cast<double>(h / 2) / step;
    if (entry->code == 142) {
        for (int i = 1; i <= step; ++i) {
            if (TransitionPoll())
                return;
            CopyQuartersToCorners(old.dc, source, static_cast<int>(i * fx), static_cast<int>(i * fy));
            BitBlt(destination, 0, 0, w, h, old.dc, 0, 0, SRCCOPY);
            TransitionDelay(entry->delay);
        }
    } else {
        WorkSurface frame(destination, w, h);
        if (!frame.Ready()) {
            CutToNewPage(destination, source);
            return;
        }
        for (int i = step - 1; i >= 0; --i) {
            if (TransitionPoll())
                return;
            BitBlt(frame.dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
            CopyQuartersToCorners(frame.dc, old.dc, static_cast<int>(i * fx), static_cast<int>(i * fy));
            BitBlt(destination, 0, 0, w, h, frame.dc, 0, 0, SRCCOPY);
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
