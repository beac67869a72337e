// Non-client metrics and the frame, caption and menu strip drawn into each window's own
// surface, which is made here on first use and kept across size changes.
#include <algorithm>
#include <cstring>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"
#include "platform/user/window_internal.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Non-client metrics. A fixed or sizing frame is 4 px, so the main window's 1024 x 768
// with caption and menu leaves a 1016 x 722 client area.
constexpr int kFrame = 4;
constexpr int kCaption = 19;
constexpr int kMenuBar = 19;
constexpr int kClientEdge = 2;
constexpr int kScrollBar = 16;

constexpr uint32_t kFaceColour = 0xC0C0C0;
constexpr uint32_t kFrameLine = 0x404040;
constexpr uint32_t kCaptionColour = 0x000080;
constexpr uint32_t kShadowColour = 0x808080;
constexpr uint32_t kLightColour = 0xFFFFFF;

// WS_CAPTION includes the WS_DLGFRAME bit, so a captioned window passes this test too. A plain
// WS_BORDER does not, and gets the 1 px line from FrameInsetsForStyle instead.
bool HasWindowFrame(DWORD style, DWORD exStyle) {
    return (style & (WS_THICKFRAME | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME);
}

// Clips r to the surface first, so callers may pass rectangles that stick out: in a window 3 px
// wide, the right frame bar starts at 3 - 4 = -1 and is cut to 0. Right and bottom are exclusive.
void FillSurfRect(Surface &s, RECT r, uint32_t px) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, s.w);
    r.bottom = std::min<LONG>(r.bottom, s.h);
    if (r.left >= r.right || r.top >= r.bottom || s.bpp != 32)
        return;
    for (int y = r.top; y < r.bottom; y++) {
        auto *row = reinterpret_cast<uint32_t *>(s.Row(y));
        std::fill(row + r.left, row + r.right, px);
    }
}

// The caption text goes through the font module, on a whole-window DC.
void DrawCaptionText(WindowObj *w, const RECT &caption) {
    if (w->text.empty() || !w->self)
        return;
    HDC dc = NewDc(DcKind::Window, w->self);
    if (!dc)
        return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, caption.left + 4, caption.top + 2, w->text.c_str(), int(w->text.size()));
    FreeDc(dc);
}

// Paints from the outside in: frame, caption, menu strip, client edge. The widths come from the
// stored clientInset, so RecomputeInsets has to run before this when the style or menu has
// changed.
void DrawFrame(WindowObj *w) {
    Surface &s = w->surf;
    if (s.Empty())
        return;
    const RECT &in = w->clientInset;
    if (!in.left && !in.top && !in.right && !in.bottom)
        return;
    int W = s.w, H = s.h;
    int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? kClientEdge : 0;
    // The left inset holds frame plus client edge: a sizing frame with WS_EX_CLIENTEDGE gives 6,
    // and 6 - 2 leaves the 4 px frame.
    int frame = in.left - edge;
    if (frame > 0) {
        uint32_t c = frame == 1 ? 0x000000 : kFaceColour;
        FillSurfRect(s, {0, 0, W, frame}, c);
        FillSurfRect(s, {0, H - frame, W, H}, c);
        FillSurfRect(s, {0, 0, frame, H}, c);
        FillSurfRect(s, {W - frame, 0, W, H}, c);
        // The dark outer line goes over the grey bars just filled, so it has to come after them.
        if (frame > 1) {
            FillSurfRect(s, {0, 0, W, 1}, kFrameLine);
            FillSurfRect(s, {0, H - 1, W, H}, kFrameLine);
            FillSurfRect(s, {0, 0, 1, H}, kFrameLine);
            FillSurfRect(s, {W - 1, 0, W, H}, kFrameLine);
        }
    }
    int y = std::max(frame, 0);
    // WS_CAPTION is two bits, one of them WS_BORDER. Testing for nonzero would give a merely
    // bordered window a caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        RECT cap{frame, y, W - frame, y + kCaption};
        FillSurfRect(s, cap, kCaptionColour);
        DrawCaptionText(w, cap);
        y += kCaption;
    }
    if (HasMenuBar(w)) {
        RECT strip{frame, y, W - frame, y + kMenuBar};
        FillSurfRect(s, strip, kFaceColour);
        DrawMenuBarItems(w, strip);
        y += kMenuBar;
    }
    if (edge) {
        RECT c = ClientRectInWindow(w);
        RECT e{c.left - edge, c.top - edge, c.right + edge, c.bottom + edge};
        // Shadow on top and left, light on bottom and right. The light bars are filled last and so
        // own the top right and bottom left corners.
        FillSurfRect(s, {e.left, e.top, e.right, c.top}, kShadowColour);
        FillSurfRect(s, {e.left, e.top, c.left, e.bottom}, kShadowColour);
        FillSurfRect(s, {e.left, c.bottom, e.right, e.bottom}, kLightColour);
        FillSurfRect(s, {c.right, e.top, e.right, e.bottom}, kLightColour);
    }
}

} // namespace

void RecomputeInsets(WindowObj *w) {
    w->clientInset = FrameInsetsForStyle(w->style, w->exStyle, HasMenuBar(w));
}

// Works from styles alone, without a window. Example: WS_THICKFRAME with caption, menu and client
// edge gives left, right and bottom 4 + 2 = 6 and top 4 + 19 + 19 + 2 = 44.
RECT FrameInsetsForStyle(DWORD style, DWORD exStyle, bool hasMenu) {
    int frame = 0;
    if (HasWindowFrame(style, exStyle))
        frame = kFrame;
    else if (style & WS_BORDER)
        frame = 1;
    int top = frame;
    if ((style & WS_CAPTION) == WS_CAPTION)
        top += kCaption;
    // A WS_CHILD window gets no room for a menu bar unless WS_POPUP is set as well.
    if (hasMenu && !((style & WS_CHILD) && !(style & WS_POPUP)))
        top += kMenuBar;
    int edge = (exStyle & WS_EX_CLIENTEDGE) ? kClientEdge : 0;
    return RECT{frame + edge, top + edge, frame + edge, frame + edge};
}

bool EnsureSurface(WindowObj *w) {
    int W = std::max<LONG>(w->rect.right - w->rect.left, 0);
    int H = std::max<LONG>(w->rect.bottom - w->rect.top, 0);
    if (W == 0 || H == 0)
        return false;
    // Same size: the pixels stay as they are and the frame is not redrawn, so a caller that
    // changed the style or text must call DrawFrame itself.
    if (w->surf.w == W && w->surf.h == H && !w->surf.px.empty())
        return true;
    // Built apart from the old surface, so a failed Init leaves the window's present pixels
    // untouched.
    Surface ns;
    if (!ns.Init(W, H, 32))
        return false;
    Surface &old = w->surf;
    if (!old.Empty() && old.bpp == 32) {
        // Copies row by row because the two widths may differ; a 32-bit pixel takes 4 bytes. This
        // must come before the move below, since old refers to w->surf.
        int cw = std::min(W, old.w), ch = std::min(H, old.h);
        for (int y = 0; y < ch; y++)
            std::memcpy(ns.Row(y), old.Row(y), size_t(cw) * 4);
    }
    w->surf = std::move(ns);
    DrawFrame(w);
    return true;
}

// Repeats the arithmetic of DrawFrame, and the two must agree or the strip is repainted in the
// wrong place. A captioned window 1024 px wide with a 4 px frame gives left 4, top 23, right 1020,
// bottom 42.
bool MenuBarStripRect(const WindowObj *w, RECT &strip) {
    if (!HasMenuBar(w))
        return false;
    int W = std::max<LONG>(w->rect.right - w->rect.left, 0);
    int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? kClientEdge : 0;
    int frame = std::max<int>(w->clientInset.left - edge, 0);
    int y = frame + ((w->style & WS_CAPTION) == WS_CAPTION ? kCaption : 0);
    strip = RECT{frame, y, W - frame, y + kMenuBar};
    return true;
}

bool CaptionStripRect(const WindowObj *w, RECT &strip) {
    if ((w->style & WS_CAPTION) != WS_CAPTION)
        return false;
    int W = std::max<LONG>(w->rect.right - w->rect.left, 0);
    int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? kClientEdge : 0;
    int frame = std::max<int>(w->clientInset.left - edge, 0);
    strip = RECT{frame, frame, W - frame, frame + kCaption};
    return true;
}

void RedrawMenuBarStrip(WindowObj *w) {
    RECT strip;
    // The Empty test comes first so that a window not yet drawn gets no surface here;
    // EnsureSurface then only adapts an existing one to the current size.
    if (w->surf.Empty() || !MenuBarStripRect(w, strip) || !EnsureSurface(w))
        return;
    FillSurfRect(w->surf, strip, kFaceColour);
    DrawMenuBarItems(w, strip);
    MarkScreenDirty();
}

void RedrawFrameIfAllocated(WindowObj *w) {
    if (w->surf.Empty())
        return;
    if (!EnsureSurface(w))
        return;
    // Needed even after EnsureSurface, which returns without drawing when the size has not
    // changed.
    DrawFrame(w);
    MarkScreenDirty();
}

} // namespace plat

using namespace plat;

int GetSystemMetrics(int index) {
    int w, h;
    {
        PlatLock lock(PlatMutex());
        Surface &s = ScreenSurface();
        w = s.w;
        h = s.h;
    }
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return w;
    case SM_CYSCREEN:
        return h;
    // The screen height less one caption: 768 gives 749.
    case SM_CYFULLSCREEN:
        return h - kCaption;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CYMENU:
        return kMenuBar;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kFrame;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return kScrollBar;
    default:
        return 0;
    }
}
