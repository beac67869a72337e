// Menu layout and pixels: the items of a menu bar in a window's frame, and the popup
// windows that show drop-down menus and submenus.
#include <algorithm>
#include <unordered_map>

#include "platform/kernel/codepage.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"
#include "platform/user/menu_state.h"
#include "platform/user/window_internal.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Measures and paints menus: the item row in a window's frame, and the popup windows. LayoutPopup
// and LayoutBar give one rectangle per item, and the painting here and the hit testing in
// menu_track.cpp both use them, so a click lands on the item drawn there. The highlight is kept in
// two shared records under PlatMutex, the Popups() map and g_bar; SetPopupSelection and
// SetBarDisplay change the record first and then repaint from it. A popup's record is stored just
// after its window is created and erased on WM_NCDESTROY.
const COLORREF kFace = RGB(192, 192, 192);
const COLORREF kHilite = RGB(0x0A, 0x24, 0x6A);
const COLORREF kText = RGB(0, 0, 0);
const COLORREF kHiliteText = RGB(255, 255, 255);
const COLORREF kGrayText = RGB(128, 128, 128);
const COLORREF kShadow = RGB(128, 128, 128);
const COLORREF kDark = RGB(64, 64, 64);
const COLORREF kLight = RGB(255, 255, 255);

constexpr int kBarPad = 6;       // each side of a bar item's text
constexpr int kCheckColumn = 17; // left of a popup item's text: check marks
constexpr int kArrowColumn = 15; // right of the shortcut: submenu arrows
constexpr int kShortcutGap = 16; // between the label and the shortcut columns
constexpr int kSeparatorHeight = 8;
constexpr int kMinItemHeight = 17;
constexpr int kMinPopupText = 40;

const char kPopupClass[] = "#32768";

struct PopupInfo {
    HMENU menu = 0;
    int sel = -1;
};

std::unordered_map<HWND, PopupInfo> &Popups() {
    static std::unordered_map<HWND, PopupInfo> m;
    return m;
}

// One record is enough because at most one bar is tracked at a time. Owner 0 matches no window,
// since DrawMenuBarItems leaves early when w->self is 0.
struct BarDisplay {
    HWND owner = 0;
    int hot = -1;
    bool underline = false;
};
BarDisplay g_bar; // under PlatMutex

void FillSolid(HDC dc, const RECT &r, COLORREF c) {
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

int TextWidth(HDC dc, const std::string &s) {
    if (s.empty())
        return 0;
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, s.data(), int(s.size()), &sz);
    return sz.cx;
}

// A font 13 high gives 17 and one 16 high gives 20; a font 10 high would give 14 and is raised to
// 17.
int ItemHeight(const TEXTMETRICA &tm) {
    return std::max<int>(tm.tmHeight + 4, kMinItemHeight);
}

// The label at (x, y) with its mnemonic underlined when asked.
void DrawLabel(HDC dc, int x, int y, const MenuLabel &l, COLORREF color, bool underline,
               const TEXTMETRICA &tm) {
    SetTextColor(dc, color);
    TextOutA(dc, x, y, l.label.data(), int(l.label.size()));
    if (!underline || l.mnemonic < 0)
        return;
    size_t at = size_t(l.mnemonic);
    // A double-byte character is underlined whole; the size check covers a lead byte that ends the
    // label.
    size_t len = (IsDBCSLeadByte(BYTE(l.label[at])) && at + 1 < l.label.size()) ? 2 : 1;
    // The underline runs between the widths of two prefixes: the text before the mnemonic, and the
    // text up to and including it.
    int x0 = x + TextWidth(dc, l.label.substr(0, at));
    int x1 = x + TextWidth(dc, l.label.substr(0, at + len));
    int uy = y + tm.tmAscent + 1;
    FillSolid(dc, RECT{x0, uy, x1, uy + 1}, color);
}

void DrawCheck(HDC dc, int x, int midY, bool radio, COLORREF c) {
    if (radio) {
        static const char *kDot[] = {".xxx.", "xxxxx", "xxxxx", "xxxxx", ".xxx."};
        for (int r = 0; r < 5; r++)
            for (int k = 0; k < 5; k++)
                if (kDot[r][k] == 'x')
                    SetPixelV(dc, x + 1 + k, midY - 2 + r, c);
        return;
    }
    // A tick seven pixels wide, three thick.
    static const int kRise[7] = {2, 3, 4, 3, 2, 1, 0};
    // Column k starts at midY - 3 + kRise[k]: column 0 at midY - 1, the low point in column 2 at
    // midY + 1, the tip in column 6 at midY - 3.
    for (int k = 0; k < 7; k++)
        for (int t = 0; t < 3; t++)
            SetPixelV(dc, x + k, midY - 3 + kRise[k] + t, c);
}

void DrawArrow(HDC dc, int x, int midY, COLORREF c) {
    for (int k = 0; k < 4; k++)
        for (int t = -3 + k; t <= 3 - k; t++)
            SetPixelV(dc, x + k, midY + t, c);
}

// The caller holds PlatMutex, which protects m while it is drawn. The layout is computed afresh;
// for a menu that is gone it is 0 by 0, and FillSolid then skips the fills.
void DrawPopupInto(HDC dc, HMENU menu, int sel) {
    MenuObj *m = Menus().Get(menu);
    PopupLayout lay;
    LayoutPopup(menu, lay);
    RECT whole{0, 0, lay.size.cx, lay.size.cy};
    FillSolid(dc, whole, kFace);
    int W = lay.size.cx, H = lay.size.cy;
    // Raised frame: face then white at the top-left, dark then grey at the bottom-right.
    FillSolid(dc, RECT{0, H - 1, W, H}, kDark);
    FillSolid(dc, RECT{W - 1, 0, W, H}, kDark);
    FillSolid(dc, RECT{1, 1, W - 1, 2}, kLight);
    FillSolid(dc, RECT{1, 1, 2, H - 1}, kLight);
    // Painted after the white lines so that grey wins the corners they share, (1, H - 2) and (W -
    // 2, 1).
    FillSolid(dc, RECT{1, H - 2, W - 1, H - 1}, kShadow);
    FillSolid(dc, RECT{W - 2, 1, W - 1, H - 1}, kShadow);
    if (!m)
        return;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < m->items.size() && i < lay.items.size(); i++) {
        const MenuItemObj &it = m->items[i];
        const RECT &r = lay.items[i];
        int mid = (r.top + r.bottom) / 2;
        if (it.flags & MF_SEPARATOR) {
            FillSolid(dc, RECT{r.left + 1, mid - 1, r.right - 1, mid}, kShadow);
            FillSolid(dc, RECT{r.left + 1, mid, r.right - 1, mid + 1}, kLight);
            continue;
        }
        bool hot = int(i) == sel;
        bool grayed = it.flags & (MF_GRAYED | MF_DISABLED);
        if (hot)
            FillSolid(dc, r, kHilite);
        // Grayed is tested first, so a grayed item keeps its grey text even on the highlight.
        COLORREF c = grayed ? kGrayText : hot ? kHiliteText : kText;
        MenuLabel l = ParseMenuText(it.text);
        int ty = r.top + (r.bottom - r.top - tm.tmHeight) / 2;
        DrawLabel(dc, r.left + kCheckColumn, ty, l, c, true, tm);
        if (!l.shortcut.empty()) {
            int sw = TextWidth(dc, l.shortcut);
            // Right-aligned against the arrow column, in the text colour that DrawLabel left set
            // in the DC.
            TextOutA(dc, r.right - kArrowColumn - sw, ty, l.shortcut.data(), int(l.shortcut.size()));
        }
        if (it.flags & MF_CHECKED)
            DrawCheck(dc, r.left + 5, mid, it.radio, c);
        if (it.flags & MF_POPUP)
            DrawArrow(dc, r.right - 10, mid, c);
    }
}

LRESULT CALLBACK MenuPopupProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        {
            PlatLock lock(PlatMutex());
            auto it = Popups().find(h);
            if (dc && it != Popups().end())
                DrawPopupInto(dc, it->second.menu, it->second.sel);
        }
        EndPaint(h, &ps);
        return 0;
    }
    // A click must not activate the popup: the tracking loop ends as soon as the active window
    // changes.
    case WM_MOUSEACTIVATE:
        return 3; // MA_NOACTIVATE
    case WM_NCDESTROY:
        ForgetPopupWindow(h);
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

bool EnsurePopupClass() {
    WNDCLASSA wc{};
    if (GetClassInfoA(0, kPopupClass, &wc))
        return true;
    wc.lpfnWndProc = MenuPopupProc;
    wc.lpszClassName = kPopupClass;
    return RegisterClassA(&wc) != 0;
}

// Paints at once through a window DC instead of waiting for WM_PAINT, so the highlight keeps up
// with the input.
void RedrawPopup(HWND popup) {
    HDC dc = GetDC(popup);
    if (!dc)
        return;
    {
        PlatLock lock(PlatMutex());
        auto it = Popups().find(popup);
        if (it != Popups().end())
            DrawPopupInto(dc, it->second.menu, it->second.sel);
    }
    ReleaseDC(popup, dc);
}

} // namespace

// Works in two passes, because the rectangles span the full width, which is known only after the
// widest label and shortcut are measured. No font is selected here or in the drawing code, so both
// use the DC's default one. On failure out stays empty with size 0.
void LayoutPopup(HMENU menu, PopupLayout &out) {
    out = PopupLayout{};
    MenuObj *m = Menus().Get(menu);
    HDC dc = CreateCompatibleDC(0);
    if (!m || !dc) {
        if (dc)
            DeleteDC(dc);
        return;
    }
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int itemH = ItemHeight(tm);
    int maxLabel = kMinPopupText, maxShortcut = 0;
    bool anyShortcut = false;
    for (const MenuItemObj &it : m->items) {
        if (it.flags & MF_SEPARATOR)
            continue;
        MenuLabel l = ParseMenuText(it.text);
        maxLabel = std::max(maxLabel, TextWidth(dc, l.label));
        if (!l.shortcut.empty()) {
            anyShortcut = true;
            maxShortcut = std::max(maxShortcut, TextWidth(dc, l.shortcut));
        }
    }
    DeleteDC(dc);
    // With short labels and no shortcut this is 6 + 17 + 40 + 15 = 78; a label of 60 and a
    // shortcut of 35 give 6 + 17 + 60 + 16 + 35 + 15 = 149.
    int width = 2 * kPopupBorder + kCheckColumn + maxLabel + (anyShortcut ? kShortcutGap + maxShortcut : 0) +
                kArrowColumn;
    int y = kPopupBorder;
    for (const MenuItemObj &it : m->items) {
        int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : itemH;
        // Separators get a rectangle too, which keeps out.items[i] matched to item i. With items
        // 17 high, an item, a separator and an item lie at 3..20, 20..28 and 28..45, and the
        // window is 48 high.
        out.items.push_back(RECT{kPopupBorder, y, width - kPopupBorder, y + h});
        y += h;
    }
    out.size = SIZE{width, y + kPopupBorder};
}

void LayoutBar(HMENU menu, const RECT &strip, std::vector<RECT> &out) {
    out.clear();
    MenuObj *m = Menus().Get(menu);
    HDC dc = CreateCompatibleDC(0);
    if (!m || !dc) {
        if (dc)
            DeleteDC(dc);
        return;
    }
    int x = strip.left;
    for (const MenuItemObj &it : m->items) {
        // A separator has no width but keeps its slot in out. Starting at 0, labels 20 and 30 wide
        // give 0..32 and 32..74. Rectangles may run past the strip; callers cut them off.
        int w = (it.flags & MF_SEPARATOR) ? 0 : TextWidth(dc, ParseMenuText(it.text).label) + 2 * kBarPad;
        out.push_back(RECT{x, strip.top, x + w, strip.bottom});
        x += w;
    }
    DeleteDC(dc);
}

void DrawMenuBarItems(WindowObj *w, const RECT &strip) {
    MenuObj *m = Menus().Get(w->menu);
    if (!m || !w->self)
        return;
    std::vector<RECT> rects;
    LayoutBar(w->menu, strip, rects);
    HDC dc = NewDc(DcKind::Window, w->self);
    if (!dc)
        return;
    bool tracked = g_bar.owner == w->self;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SetBkMode(dc, TRANSPARENT);
    // This DC covers the whole window, so items too wide for the strip must be clipped to it.
    IntersectClipRect(dc, strip.left, strip.top, strip.right, strip.bottom);
    for (size_t i = 0; i < m->items.size() && i < rects.size(); i++) {
        const MenuItemObj &it = m->items[i];
        const RECT &r = rects[i];
        if (r.left >= strip.right)
            break;
        if (it.flags & MF_SEPARATOR)
            continue;
        bool hot = tracked && g_bar.hot == int(i);
        if (hot)
            FillSolid(dc, r, kHilite);
        bool grayed = it.flags & (MF_GRAYED | MF_DISABLED);
        COLORREF c = grayed ? kGrayText : hot ? kHiliteText : kText;
        int ty = r.top + (r.bottom - r.top - tm.tmHeight) / 2;
        DrawLabel(dc, r.left + kBarPad, ty, ParseMenuText(it.text), c, tracked && g_bar.underline, tm);
    }
    FreeDc(dc);
}

// g_bar is replaced before either strip is redrawn, so the previous owner no longer matches it and
// loses its highlight. Owner 0 just clears the display.
void SetBarDisplay(HWND owner, int hot, bool underline) {
    PlatLock lock(PlatMutex());
    HWND old = g_bar.owner;
    g_bar = BarDisplay{owner, hot, underline};
    if (old && old != owner)
        if (WindowObj *w = Wnd(old))
            RedrawMenuBarStrip(w);
    if (owner)
        if (WindowObj *w = Wnd(owner))
            RedrawMenuBarStrip(w);
}

HWND CreateMenuPopupWindow(HWND owner, HMENU menu, POINT at, SIZE size) {
    if (!EnsurePopupClass())
        return 0;
    HWND h = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, at.x, at.y, size.cx,
                             size.cy, owner, 0, 0, nullptr);
    if (!h)
        return 0;
    {
        PlatLock lock(PlatMutex());
        // Stored only once the handle exists; a paint during creation finds no record and draws
        // nothing. The pixels are then drawn before the window is shown.
        Popups()[h] = PopupInfo{menu, -1};
    }
    RedrawPopup(h);
    ShowWindow(h, SW_SHOWNA);
    return h;
}

void SetPopupSelection(HWND popup, int sel) {
    {
        PlatLock lock(PlatMutex());
        auto it = Popups().find(popup);
        if (it == Popups().end())
            return;
        it->second.sel = sel;
    }
    // Called after the lock above is released; RedrawPopup takes it again for itself.
    RedrawPopup(popup);
}

void ForgetPopupWindow(HWND popup) {
    PlatLock lock(PlatMutex());
    Popups().erase(popup);
}

} // namespace plat
