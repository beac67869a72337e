// What the controls share: class registration, the plain grey look, colour requests and
// notifications to the parent, double clicks and the scroll-bar geometry.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/controls/control_internal.h"
#include "platform/gdi/gdi_state.h"
#include "platform/kernel/handles.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {

namespace {

// Draws the controls' edges, arrows and text, passes colour questions and notifications on to the
// parent window, and turns scroll values into rectangles and back. Drawing rests on FillSolid and
// CtlBrush, which keeps one brush per colour. For scroll bars, the ScrollGeom from
// ComputeScrollGeom feeds hit testing, thumb dragging and drawing, so the three agree on where the
// thumb lies. Messages to a parent are sent synchronously, so a control may be gone when such a
// call returns.
unsigned g_beeps = 0;

// The controls' own font and brushes live as long as the process; like the stock
// objects, they are held from a plain static array (never freed at exit), so leak
// checkers see them owned.
const void *g_kept[128];
// Slots of g_kept in use. It grows but never shrinks, and both callers of Keep hold PlatMutex
// while it changes.
size_t g_keptCount = 0;

// Null takes no slot. Once the array is full further objects go unrecorded, which does not affect
// the handles themselves.
void Keep(const void *obj) {
    if (obj && g_keptCount < sizeof g_kept / sizeof g_kept[0])
        g_kept[g_keptCount++] = obj;
}

} // namespace

// ---- look ---------------------------------------------------------------------------

HFONT ControlDefaultFont() {
    // One handle shared by the callers, who borrow it and must not delete it.
    static HFONT font = 0;
    // Fonts live in the GDI table for the whole process; make a new one only if it went.
    if (!font || GetObjectType(font) != OBJ_FONT) {
        // A negative height asks for 12 pixels of character height rather than cell height.
        font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
        PlatLock lock(PlatMutex());
        Keep(Fonts().Get(font));
    }
    return font;
}

// Returns a borrowed brush. The top byte of the colour is masked off, so 0x01FFFFFF and 0x00FFFFFF
// share one entry.
HBRUSH CtlBrush(COLORREF c) {
    static std::map<COLORREF, HBRUSH> brushes;
    // A new colour gets a zero handle here, which the test below turns into a real brush. As b is
    // a reference, assigning it updates the map.
    HBRUSH &b = brushes[c & 0xFFFFFF];
    // The type check catches a cached handle whose object has since been deleted, and a new brush
    // takes over the same entry.
    if (!b || GetObjectType(b) != OBJ_BRUSH) {
        b = CreateSolidBrush(c & 0xFFFFFF);
        PlatLock lock(PlatMutex());
        Keep(Brushes().Get(b));
    }
    return b;
}

// Right and bottom are exclusive. Empty or inverted rectangles draw nothing, so callers can pass
// computed strips without testing them first.
void FillSolid(HDC dc, const RECT &r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    FillRect(dc, &r, CtlBrush(c));
}

// Draws a frame one pixel thick just inside r, tl on the top and left, br on the bottom and right.
void Frame3d(HDC dc, const RECT &r, COLORREF tl, COLORREF br) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
    // These two sides come last, so br owns the shared corners: for {0,0,10,10} the pixels (9,0)
    // and (0,9) end up in br.
    FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

// Two nested frames with the darker colours at the top left. The edge takes two pixels on each
// side, and a rectangle two pixels wide or less gets no inner frame because its inset is empty.
void DrawSunkenEdge(HDC dc, const RECT &r) {
    Frame3d(dc, r, kCtlShadow, kCtlLight);
    Frame3d(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kCtlDark, kCtlFace);
}

// The reverse of the sunken edge: light falls on the top left and the dark colours close the
// bottom right.
void DrawRaisedEdge(HDC dc, const RECT &r) {
    Frame3d(dc, r, kCtlLight, kCtlDark);
    Frame3d(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kCtlFace, kCtlShadow);
}

// The outer frame is dark all round, and the inner one is shaded at the top left.
void DrawPushedEdge(HDC dc, const RECT &r) {
    Frame3d(dc, r, kCtlDark, kCtlDark);
    Frame3d(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kCtlShadow, kCtlFace);
}

// Sets every second pixel along the four sides. Each side counts from r.left or r.top, so the dots
// need not alternate across a corner.
void DrawFocusDots(HDC dc, const RECT &r) {
    for (int x = r.left; x < r.right; x += 2) {
        SetPixelV(dc, x, r.top, kCtlText);
        SetPixelV(dc, x, r.bottom - 1, kCtlText);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixelV(dc, r.left, y, kCtlText);
        SetPixelV(dc, r.right - 1, y, kCtlText);
    }
}

// dir is 0 for up, 1 for down, 2 for left and anything else for right. The triangle is built from
// one-pixel strips around the centre of r.
void DrawArrowGlyph(HDC dc, const RECT &r, int dir, bool enabled) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // A 16 by 16 button gives 16 / 4 + 1 = 5 rows, with widths 1, 3, 5, 7 and 9. Tiny rectangles
    // still get two rows.
    int k = std::max(2, std::min(w, h) / 4 + 1); // rows of the triangle
    int cx = r.left + w / 2, cy = r.top + h / 2;
    auto draw = [&](int dx, int dy, COLORREF c) {
        for (int i = 0; i < k; i++) {
            // Row i runs from the tip (width 1) to the base (width 2k-1).
            int half = i;
            switch (dir) {
            case 0: { // up: tip at the top
                int y = cy - k / 2 + i + dy;
                FillSolid(dc, RECT{cx - half + dx, y, cx + half + 1 + dx, y + 1}, c);
                break;
            }
            case 1: { // down
                // Row 0 is the tip and lies lowest, so rows are counted upwards: with cy = 8 and k
                // = 5 they run from y = 10 to y = 6.
                int y = cy + (k - 1) / 2 - i + dy;
                FillSolid(dc, RECT{cx - half + dx, y, cx + half + 1 + dx, y + 1}, c);
                break;
            }
            case 2: { // left
                int x = cx - k / 2 + i + dx;
                FillSolid(dc, RECT{x, cy - half + dy, x + 1, cy + half + 1 + dy}, c);
                break;
            }
            default: { // right
                int x = cx + (k - 1) / 2 - i + dx;
                FillSolid(dc, RECT{x, cy - half + dy, x + 1, cy + half + 1 + dy}, c);
                break;
            }
            }
        }
    };
    if (enabled) {
        draw(0, 0, kCtlText);
    } else {
        // The light copy, one pixel down and right, must come first so that the grey one covers it
        // and leaves an etched rim.
        draw(1, 1, kCtlLight);
        draw(0, 0, kCtlShadow);
    }
}

// Enabled text uses the colour already in dc, such as one the parent chose in RequestCtlColor. The
// text colour and background mode are put back before returning.
void DrawCtlText(HDC dc, const char *text, RECT r, UINT format, bool enabled) {
    if (!text || !*text)
        return;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    if (enabled) {
        DrawTextA(dc, text, -1, &r, format);
    } else {
        COLORREF old = SetTextColor(dc, kCtlLight);
        // The highlight needs its own rectangle, so that r still holds the unshifted place for the
        // grey text.
        RECT s = r;
        OffsetRect(&s, 1, 1);
        DrawTextA(dc, text, -1, &s, format);
        SetTextColor(dc, kCtlGrayText);
        DrawTextA(dc, text, -1, &r, format);
        SetTextColor(dc, old);
    }
    SetBkMode(dc, oldMode);
}

// Falls back to 14 when there is no DC or no metrics, and never returns less than 1, so callers
// can divide by the result.
int FontLineHeight(HWND h, HFONT font) {
    HDC dc = GetDC(h);
    if (!dc)
        return 14;
    HGDIOBJ old = SelectObject(dc, font ? font : ControlDefaultFont());
    TEXTMETRICA tm{};
    int height = GetTextMetricsA(dc, &tm) ? int(tm.tmHeight) : 14;
    // The font must be deselected before the DC goes back.
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return std::max(height, 1);
}

// count is in bytes, so a double-byte character counts as two. Null text or a count of zero or
// less measures 0.
int TextWidth(HDC dc, const char *text, int count) {
    if (!text || count <= 0)
        return 0;
    SIZE sz{};
    GetTextExtentPoint32A(dc, text, count, &sz);
    return int(sz.cx);
}

// ---- parent ---------------------------------------------------------------------------

UINT_PTR CtlId(HWND ctl) {
    return UINT_PTR(GetWindowLongPtrA(ctl, GWLP_ID));
}

// The defaults go into dc before the parent is asked, so a parent that changes just one of them
// leaves the rest valid. Callers should read the text colour back from dc afterwards.
HBRUSH RequestCtlColor(HWND ctl, HDC dc, UINT msg, COLORREF defBack) {
    SetTextColor(dc, kCtlText);
    SetBkColor(dc, defBack);
    SetBkMode(dc, TRANSPARENT);
    HWND parent = GetParent(ctl);
    HBRUSH br = 0;
    if (parent)
        br = HBRUSH(SendMessageA(parent, msg, WPARAM(dc), LPARAM(ctl)));
    // A parent may answer 0 or a value that is no brush at all, so the type is tested before the
    // handle is used.
    if (br && GetObjectType(br) == OBJ_BRUSH)
        return br;
    return CtlBrush(defBack);
}

// The low word carries the control's id, cut to 16 bits, and the high word the code. The parent's
// handler may destroy ctl, so callers that go on must check IsWindow.
void NotifyCommand(HWND ctl, WORD code) {
    HWND parent = GetParent(ctl);
    if (!parent)
        return;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(WORD(CtlId(ctl)), code), LPARAM(ctl));
}

// Returns the parent's answer, or 0 without a parent. The header lives on this stack frame, so the
// parent may read it only while handling the message.
LRESULT NotifyHeader(HWND ctl, UINT code) {
    HWND parent = GetParent(ctl);
    if (!parent)
        return 0;
    NMHDR nm{};
    nm.hwndFrom = ctl;
    nm.idFrom = CtlId(ctl);
    nm.code = code;
    return SendMessageA(parent, WM_NOTIFY, WPARAM(nm.idFrom), LPARAM(&nm));
}

// Hands a mouse message to the nearest visible, enabled sibling below ctl under the pointer, or
// else to the parent. The point goes through screen coordinates to reach the target's client
// coordinates.
LRESULT ForwardMouseBelow(HWND ctl, UINT msg, WPARAM wp, LPARAM lp) {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ClientToScreen(ctl, &pt);
    HWND target = 0;
    {
        // The lock covers just the walk through the window tree. It is released before
        // SendMessageA, because the receiving window procedure can run arbitrary code.
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(ctl);
        WindowObj *p = w ? Wnd(w->parent) : nullptr;
        if (!p)
            return 0;
        const std::vector<HWND> &kids = p->children; // bottom first
        auto self = std::find(kids.begin(), kids.end(), ctl);
        // Walking from ctl back to the front of the list visits the siblings beneath it from the
        // nearest downwards, so the first hit is the topmost.
        for (auto it = self; it != kids.begin();) {
            --it;
            WindowObj *s = Wnd(*it);
            if (!s || !(s->style & WS_VISIBLE) || (s->style & WS_DISABLED))
                continue;
            RECT r = WindowScreenRect(s);
            if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) {
                target = *it;
                break;
            }
        }
        if (!target)
            target = w->parent;
    }
    ScreenToClient(target, &pt);
    // Cutting to 16 bits keeps negative coordinates intact: -3 becomes 0xFFFD, which GET_X_LPARAM
    // widens back to -3.
    return SendMessageA(target, msg, wp, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
}

// Returns true when this press completes a double click. The unsigned subtraction survives a wrap
// of the tick counter: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool ClickTracker::Press(DWORD time, POINT pt) {
    bool dbl = armed && DWORD(time - lastTime) <= kDoubleClickMs && std::abs(pt.x - lastPt.x) <= 4 &&
               std::abs(pt.y - lastPt.y) <= 4;
    if (dbl) {
        // Disarming makes a third quick press start a new pair instead of counting as another
        // double click.
        armed = false;
        return true;
    }
    // A press that came too late or too far away becomes the first of the next pair.
    armed = true;
    lastTime = time;
    lastPt = pt;
    return false;
}

// Counts the beep as well as sounding it, so ControlBeepCount can report how many were asked for.
void ControlBeep() {
    g_beeps++;
    MessageBeep(MB_OK);
}

unsigned ControlBeepCount() {
    return g_beeps;
}

// ---- scroll-bar geometry ---------------------------------------------------------------

namespace {

// The last position that still fills a page: for 0 to 99 with page 10 it is 90. Page 0 acts like
// page 1, and a page larger than the range yields min. The 64-bit sums avoid overflow at the ends
// of int.
int MaxScrollPos(const ScrollValues &v) {
    int64_t m = int64_t(v.max) - std::max<int64_t>(int64_t(v.page) - 1, 0);
    return int(std::max<int64_t>(m, v.min));
}

} // namespace

// std::clamp needs its lower bound no greater than the upper, which MaxScrollPos guarantees.
int ClampScrollPos(const ScrollValues &v, int pos) {
    return std::clamp(pos, v.min, MaxScrollPos(v));
}

// Splits r into two arrow buttons and a track, then places a thumb if there is something to
// scroll. hasThumb is set only at the end, after every early return.
ScrollGeom ComputeScrollGeom(const RECT &r, bool vert, const ScrollValues &v) {
    ScrollGeom g;
    g.vert = vert;
    int len = vert ? r.bottom - r.top : r.right - r.left;
    int thick = vert ? r.right - r.left : r.bottom - r.top;
    // Arrow buttons are square unless the bar is too short. At length 20 and thickness 16 each
    // gets 10 pixels and the track is empty.
    int arrow = std::max(0, std::min(thick, len / 2));
    if (vert) {
        g.up = RECT{r.left, r.top, r.right, r.top + arrow};
        g.down = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
        g.track = RECT{r.left, r.top + arrow, r.right, r.bottom - arrow};
    } else {
        g.up = RECT{r.left, r.top, r.left + arrow, r.bottom};
        g.down = RECT{r.right - arrow, r.top, r.right, r.bottom};
        g.track = RECT{r.left + arrow, r.top, r.right - arrow, r.bottom};
    }
    int trackLen = len - 2 * arrow;
    int maxPos = MaxScrollPos(v);
    int64_t span = int64_t(v.max) - v.min + 1;
    // A thumb needs more than one position and a track of at least 8 pixels, its own least length.
    // This also keeps both divisions below away from zero.
    if (maxPos <= v.min || trackLen < 8 || span <= 0)
        return g;
    // The thumb takes the page's share of the track: with 168 pixels, page 10 and span 100 it is
    // 16 long. Without a page it is as long as the bar is thick, but at least 8.
    int thumbLen = v.page ? int(std::max<int64_t>(8, int64_t(trackLen) * v.page / span)) : std::max(8, thick);
    thumbLen = std::min(thumbLen, trackLen);
    if (thumbLen >= trackLen)
        return g;
    int pos = ClampScrollPos(v, v.pos);
    // Maps the position onto the free room: with 152 pixels left over, position 45 of 0 to 90
    // starts the thumb 76 pixels in.
    int start = int(int64_t(trackLen - thumbLen) * (int64_t(pos) - v.min) / (int64_t(maxPos) - v.min));
    g.hasThumb = true;
    if (vert)
        g.thumb = RECT{r.left, g.track.top + start, r.right, g.track.top + start + thumbLen};
    else
        g.thumb = RECT{g.track.left + start, r.top, g.track.left + start + thumbLen, r.bottom};
    return g;
}

// A track without a thumb yields None, because there is no page direction to choose.
ScrollPart ScrollHitTest(const ScrollGeom &g, POINT pt) {
    auto in = [&](const RECT &r) {
        return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
    };
    if (in(g.up))
        return ScrollPart::LineUp;
    if (in(g.down))
        return ScrollPart::LineDown;
    if (!in(g.track))
        return ScrollPart::None;
    if (!g.hasThumb)
        return ScrollPart::None;
    if (in(g.thumb))
        return ScrollPart::Thumb;
    // Only the coordinate along the bar decides between the two page areas.
    int at = g.vert ? pt.y : pt.x;
    int thumbStart = g.vert ? g.thumb.top : g.thumb.left;
    return at < thumbStart ? ScrollPart::PageUp : ScrollPart::PageDown;
}

// The inverse of the thumb placement in ComputeScrollGeom. thumbStart is in the same coordinates
// as g, not relative to the track.
int ScrollPosFromThumbOffset(const ScrollGeom &g, const ScrollValues &v, int thumbStart) {
    if (!g.hasThumb)
        return ClampScrollPos(v, v.pos);
    int trackLen = g.vert ? g.track.bottom - g.track.top : g.track.right - g.track.left;
    int thumbLen = g.vert ? g.thumb.bottom - g.thumb.top : g.thumb.right - g.thumb.left;
    int room = trackLen - thumbLen;
    if (room <= 0)
        return ClampScrollPos(v, v.pos);
    // Dragging beyond either end stops at the first or last position. With room 152 and range 90,
    // an offset of 76 gives (6840 + 76) / 152 = 45.
    int off = std::clamp(thumbStart - (g.vert ? g.track.top : g.track.left), 0, room);
    int64_t range = int64_t(MaxScrollPos(v)) - v.min;
    // Rounded to the nearest position, so the thumb lands where it was dropped.
    int64_t pos = v.min + (int64_t(off) * range + room / 2) / room;
    return ClampScrollPos(v, int(pos));
}

// Paints from back to front: track, pressed page area, arrow buttons, then the thumb. A null
// trackBrush selects the standard track colour.
void DrawScrollBarParts(HDC dc, const ScrollGeom &g, bool enabled, ScrollPart pressed, HBRUSH trackBrush) {
    constexpr COLORREF kTrack = RGB(0xEC, 0xEA, 0xE6);
    if (trackBrush && g.track.right > g.track.left && g.track.bottom > g.track.top)
        FillRect(dc, &g.track, trackBrush);
    else
        FillSolid(dc, g.track, kTrack);
    if (pressed == ScrollPart::PageUp || pressed == ScrollPart::PageDown) {
        // Narrow the dark area to the stretch between the thumb and the end being paged towards.
        RECT p = g.track;
        if (g.hasThumb) {
            if (g.vert) {
                if (pressed == ScrollPart::PageUp)
                    p.bottom = g.thumb.top;
                else
                    p.top = g.thumb.bottom;
            } else {
                if (pressed == ScrollPart::PageUp)
                    p.right = g.thumb.left;
                else
                    p.left = g.thumb.right;
            }
        }
        FillSolid(dc, p, kCtlDark);
    }
    auto button = [&](const RECT &r, bool down) {
        FillSolid(dc, r, kCtlFace);
        if (down)
            Frame3d(dc, r, kCtlShadow, kCtlShadow);
        else
            DrawRaisedEdge(dc, r);
    };
    button(g.up, pressed == ScrollPart::LineUp);
    button(g.down, pressed == ScrollPart::LineDown);
    // Without a thumb there is nothing to scroll, so the arrows turn grey even on an enabled bar.
    bool arrowsOn = enabled && g.hasThumb;
    // Copies are shifted, so a pressed button moves its arrow by a pixel while the button face
    // stays put.
    RECT up = g.up, dn = g.down;
    if (pressed == ScrollPart::LineUp)
        OffsetRect(&up, 1, 1);
    if (pressed == ScrollPart::LineDown)
        OffsetRect(&dn, 1, 1);
    DrawArrowGlyph(dc, up, g.vert ? 0 : 2, arrowsOn);
    DrawArrowGlyph(dc, dn, g.vert ? 1 : 3, arrowsOn);
    if (g.hasThumb && enabled)
        button(g.thumb, false);
}

// ---- classes ---------------------------------------------------------------------------

void RegisterSystemControlClasses() {
    PlatLock lock(PlatMutex());
    // Turns away a nested call while the loop below is still running. It is cleared at the end, so
    // a later call can add classes that are absent by then.
    static bool inside = false;
    if (inside)
        return;
    inside = true;
    static const struct {
        const char *name;
        WNDPROC proc;
        UINT style;
    } kClasses[] = {
        {WC_EDITA, EditWndProc, 0},
        {WC_BUTTONA, ButtonWndProc, 0},
        {WC_STATICA, StaticWndProc, 0},
        {WC_LISTBOXA, ListBoxWndProc, 0},
        {WC_COMBOBOXA, ComboBoxWndProc, 0},
        {COMBOLBOX_CLASSA, ComboListWndProc, CS_SAVEBITS},
        {WC_SCROLLBARA, ScrollBarWndProc, 0},
        {UPDOWN_CLASSA, UpDownWndProc, 0},
        {TRACKBAR_CLASSA, TrackbarWndProc, 0},
        {TOOLTIPS_CLASSA, TooltipWndProc, CS_SAVEBITS},
    };
    for (const auto &c : kClasses) {
        WNDCLASSA wc{};
        // Names already registered are left alone, which makes repeated calls harmless.
        if (GetClassInfoA(0, c.name, &wc))
            continue;
        // CS_GLOBALCLASS lets windows of any module in the process use the class.
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.lpszClassName = c.name;
        RegisterClassA(&wc);
    }
    inside = false;
}

} // namespace plat

void InitCommonControls() {
    plat::RegisterSystemControlClasses();
}

// Only the structure's size is checked. The requested class flags are not consulted: the whole
// table is registered each time.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *icc) {
    if (!icc || icc->dwSize < sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    plat::RegisterSystemControlClasses();
    return TRUE;
}
