// The virtual screen, composed from the windows' own surfaces: desktop first, then the
// visible top-level windows bottom to top, each followed by its visible children, each
// clipped to its parent's client area.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/user/window_internal.h"
#include "platform/user/rect.h"
#include "platform/settings.h"

namespace plat {
namespace {

// Repaints the whole screen surface from the window surfaces when the dirty flag is set. Marking
// the screen needs no lock; ComposeScreenIfDirty takes PlatMutex and has CollectDrawOrder flatten
// the window tree into a back-to-front list with clips. It then prepares the surfaces, fills the
// desktop where no window lies, and copies the items in list order, so later ones cover earlier
// ones.
constexpr uint32_t kDesktopColour = 0x3A6EA5;

std::atomic<bool> g_dirty{true};
std::atomic<uint64_t> g_composeCount{0};
// Turns away a nested compose on the thread already composing, for example one reached while
// EnsureSurface has frames drawn.
bool g_composing = false; // under PlatMutex

Surface &Screen() {
    static Surface s;
    return s;
}

void FillRow32(uint8_t *row, int x0, int x1, uint32_t px) {
    auto *p = reinterpret_cast<uint32_t *>(row);
    std::fill(p + x0, p + x1, px);
}

void FillRect32(Surface &s, const RECT &r, uint32_t px) {
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    FillRow32(s.Row(r.top), r.left, r.right, px);
    size_t bytes = size_t(r.right - r.left) * 4;
    // The first row is filled pixel by pixel and then copied to the rest.
    for (int y = r.top + 1; y < r.bottom; y++)
        std::memcpy(s.Row(y) + r.left * 4, s.Row(r.top) + r.left * 4, bytes);
}

void Blit(Surface &scr, const DrawItem &it) {
    const Surface &src = it.w->surf;
    if (src.Empty() || src.bpp != 32)
        return;
    RECT c = it.clip;
    c.left = std::max<LONG>(c.left, 0);
    c.top = std::max<LONG>(c.top, 0);
    // Limited by the surface's size as well as the screen's, so neither buffer is overrun when a
    // surface is smaller than its window.
    c.right = std::min<LONG>({c.right, scr.w, it.winScreen.left + src.w});
    c.bottom = std::min<LONG>({c.bottom, scr.h, it.winScreen.top + src.h});
    if (c.left >= c.right || c.top >= c.bottom)
        return;
    auto copy = [&](const RECT &r) {
        // A window at x = -10 has its clip start at 0, so copying starts at source column 10.
        int sx = r.left - it.winScreen.left;
        size_t bytes = size_t(r.right - r.left) * 4;
        for (int y = r.top; y < r.bottom; y++)
            std::memcpy(scr.Row(y) + r.left * 4, src.Row(y - it.winScreen.top) + sx * 4, bytes);
    };
    if (!it.w->hasShape) {
        copy(c);
        return;
    }
    for (RECT r : it.w->shape.rects) {
        // Shape rectangles are relative to the window; r is a copy, so the stored shape stays put.
        OffsetRect(&r, it.winScreen.left, it.winScreen.top);
        if (IntersectRect(&r, &r, &c))
            copy(r);
    }
}

void VisitDraw(HWND h, const RECT &clip, std::vector<DrawItem> &out, HWND stopAt,
               const std::vector<HWND> &stopChain, bool &stopped) {
    if (stopped)
        return;
    // The stop window itself is not added, so the list holds just what is drawn before it.
    if (stopAt && h == stopAt) {
        stopped = true;
        return;
    }
    WindowObj *w = Wnd(h);
    if (!w)
        return;
    if (!(w->style & WS_VISIBLE)) {
        // A hidden ancestor of the stop window would keep the walk from ever reaching it, so the
        // walk ends here, at the place it would have had.
        if (std::find(stopChain.begin(), stopChain.end(), h) != stopChain.end())
            stopped = true;
        return;
    }
    RECT wr = WindowScreenRect(w);
    RECT c{};
    IntersectRect(&c, &clip, &wr);
    // Added before its children, which puts them on top. The raw window pointer relies on the
    // window staying alive while the list is used.
    out.push_back(DrawItem{w, wr, c});
    POINT o = ClientOriginOnScreen(w);
    SIZE cs = ClientSizeOf(w);
    RECT cr{o.x, o.y, o.x + cs.cx, o.y + cs.cy};
    RECT cc{};
    IntersectRect(&cc, &c, &cr);
    for (size_t i = 0; i < w->children.size() && !stopped; i++)
        VisitDraw(w->children[i], cc, out, stopAt, stopChain, stopped);
}

} // namespace

void CollectDrawOrder(std::vector<DrawItem> &out, HWND stopAt, bool *stopped) {
    Surface &scr = ScreenSurface();
    RECT screen{0, 0, scr.w, scr.h};
    std::vector<HWND> chain;
    // Collects the stop window and its ancestors; the cap of 256 ends the loop even if the parent
    // links form a circle.
    for (HWND a = stopAt; a && chain.size() < 256;) {
        chain.push_back(a);
        WindowObj *w = Wnd(a);
        a = w ? w->parent : 0;
    }
    bool stop = false;
    std::vector<HWND> order = TopLevelOrder();
    for (HWND h : order) {
        VisitDraw(h, screen, out, stopAt, chain, stop);
        if (stop)
            break;
    }
    if (stopped)
        *stopped = stop;
}

Surface &ScreenSurface() {
    PlatLock lock(PlatMutex());
    Surface &s = Screen();
    if (s.Empty()) {
        const DisplayModeSetting &m = Settings().startMode;
        if (!s.Init(m.width, m.height, 32))
            s.Init(1024, 768, 32);
        g_dirty = true;
    }
    return s;
}

void MarkScreenDirty() {
    g_dirty.store(true, std::memory_order_release);
}

bool ScreenIsDirty() {
    return g_dirty.load(std::memory_order_acquire);
}

void ScreenSetSize(int w, int h) {
    PlatLock lock(PlatMutex());
    Surface &s = Screen();
    // An unchanged size keeps the existing pixels and marks nothing dirty.
    if (s.w == w && s.h == h && !s.Empty())
        return;
    if (!s.Init(w, h, 32))
        s.Init(1024, 768, 32);
    DesktopWindowHandle(); // keeps the desktop window's rectangle in step
    MarkScreenDirty();
}

void ComposeScreenIfDirty() {
    if (!ScreenIsDirty())
        return;
    PlatLock lock(PlatMutex());
    // Tested again under the lock, since another thread may have composed in between.
    if (g_composing || !ScreenIsDirty())
        return;
    g_composing = true;
    Surface &scr = ScreenSurface();
    std::vector<DrawItem> items;
    CollectDrawOrder(items);
    // Surfaces made now get their frames drawn, which may mark the screen again.
    for (const DrawItem &it : items)
        EnsureSurface(it.w);
    // Cleared after the surfaces are ready but before pixels are copied: marks made by frame
    // drawing are covered by this pass, while one arriving during the copy stays set for the next.
    g_dirty.store(false, std::memory_order_release);

    RegionData desktop, covered, r;
    RgnSetRect(desktop, RECT{0, 0, scr.w, scr.h});
    for (const DrawItem &it : items) {
        // Child clips lie within their parent's, so top-level windows alone give the covered area.
        if (it.w->parent)
            continue;
        RgnSetRect(r, it.clip);
        RgnCombine(covered, covered, r, RGN_OR);
    }
    RgnCombine(desktop, desktop, covered, RGN_DIFF);
    for (const RECT &d : desktop.rects)
        FillRect32(scr, d, kDesktopColour);
    for (const DrawItem &it : items)
        Blit(scr, it);
    // Raised only after the pixels are in place, so a changed count means a finished compose.
    g_composeCount.fetch_add(1, std::memory_order_release);
    g_composing = false;
}

uint64_t ScreenComposeCount() { return g_composeCount.load(std::memory_order_acquire); }

} // namespace plat
