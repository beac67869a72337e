// STATIC: labels, frames and filled rectangles, etched lines, bitmaps and icons.
//
// Like the platform's, a static without SS_NOTIFY is transparent to the mouse: its mouse
// messages go on to the window below it.
#include <algorithm>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/controls/control_internal.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Paints static controls according to their style and keeps the font and image handles each one
// was given. Messages to StaticWndProc change StaticState or the window text and invalidate the
// window; Paint later reads state, text and style afresh, so a setter has to invalidate for its
// change to show. Setting a bitmap can also resize the window through FitToBitmap. The handles are
// borrowed: nothing here deletes them, and the messages that set an image return the previous one
// so the program can dispose of it.
struct StaticState {
    HFONT font = 0;
    HBITMAP bitmap = 0;
    HICON icon = 0;
    ClickTracker clicks;
};

CtlTable<StaticState> &Statics() {
    static CtlTable<StaticState> t;
    return t;
}

void DrawBitmapAt(HDC dc, HBITMAP bmp, int x, int y) {
    BITMAP bm{};
    if (!bmp || GetObjectA(bmp, sizeof bm, &bm) == 0)
        return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem)
        return;
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap is taken out of the memory DC before that is deleted, so the program is free to
    // select or delete it afterwards.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void Paint(HWND h, StaticState &st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
    DWORD ex = DWORD(GetWindowLongPtrA(h, GWL_EXSTYLE));
    bool enabled = !(style & WS_DISABLED);
    RECT rc;
    GetClientRect(h, &rc);
    // Selected before the colour request, so the parent's handler gets a DC that already holds the
    // control's font.
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : ControlDefaultFont());
    // Sent on every draw: the program uses it as a hook as well as for colours.
    HBRUSH br = RequestCtlColor(h, dc, WM_CTLCOLORSTATIC, kCtlFace);
    // Covers the whole client area, since WM_ERASEBKGND reports the background as done without
    // drawing.
    FillRect(dc, &rc, br);
    if ((style & SS_SUNKEN) || (ex & WS_EX_STATICEDGE)) {
        Frame3d(dc, rc, kCtlShadow, kCtlLight);
        // What follows is laid out inside the edge: a client area of 100 by 20 leaves 98 by 18.
        InflateRect(&rc, -1, -1);
    }
    // The types are numbers, not flags, so they are masked out and compared whole; SS_NOPREFIX,
    // SS_CENTERIMAGE and SS_SUNKEN lie outside the mask and are tested as bits.
    UINT type = style & SS_TYPEMASK;
    switch (type) {
    case SS_BLACKRECT:
        FillSolid(dc, rc, kCtlText);
        break;
    case SS_GRAYRECT:
        FillSolid(dc, rc, kCtlShadow);
        break;
    case SS_WHITERECT:
        FillSolid(dc, rc, kCtlLight);
        break;
    case SS_BLACKFRAME:
        Frame3d(dc, rc, kCtlText, kCtlText);
        break;
    case SS_GRAYFRAME:
        Frame3d(dc, rc, kCtlShadow, kCtlShadow);
        break;
    case SS_WHITEFRAME:
        Frame3d(dc, rc, kCtlLight, kCtlLight);
        break;
    case SS_ETCHEDHORZ:
        FillSolid(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, kCtlShadow);
        FillSolid(dc, RECT{rc.left, rc.top + 1, rc.right, rc.top + 2}, kCtlLight);
        break;
    case SS_ETCHEDVERT:
        FillSolid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, kCtlShadow);
        FillSolid(dc, RECT{rc.left + 1, rc.top, rc.left + 2, rc.bottom}, kCtlLight);
        break;
    case SS_ETCHEDFRAME:
        // Two frames one pixel apart: for 0,0 to 100,50 the dark one ends at 99,49 and the light
        // one starts at 1,1.
        Frame3d(dc, RECT{rc.left, rc.top, rc.right - 1, rc.bottom - 1}, kCtlShadow, kCtlShadow);
        Frame3d(dc, RECT{rc.left + 1, rc.top + 1, rc.right, rc.bottom}, kCtlLight, kCtlLight);
        break;
    case SS_BITMAP:
        DrawBitmapAt(dc, st.bitmap, rc.left, rc.top);
        break;
    case SS_ICON:
    case SS_OWNERDRAW:
        break; // icons have no pictures in this layer
    default: {
        int len = GetWindowTextLengthA(h);
        if (len <= 0)
            break;
        std::vector<char> text(size_t(len) + 1, 0);
        GetWindowTextA(h, text.data(), len + 1);
        UINT fmt = DT_EXPANDTABS;
        if (style & SS_NOPREFIX)
            fmt |= DT_NOPREFIX;
        if (type == SS_CENTER)
            fmt |= DT_CENTER;
        else if (type == SS_RIGHT)
            fmt |= DT_RIGHT;
        // DT_VCENTER works only together with DT_SINGLELINE, so SS_CENTERIMAGE text is not
        // wrapped.
        if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || (style & SS_CENTERIMAGE))
            fmt |= DT_SINGLELINE;
        else
            fmt |= DT_WORDBREAK;
        if (style & SS_CENTERIMAGE)
            fmt |= DT_VCENTER;
        DrawCtlText(dc, text.data(), rc, fmt, enabled);
        break;
    }
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

// Resizes a bitmap static to its picture, as the platform does.
void FitToBitmap(HWND h, HBITMAP bmp) {
    BITMAP bm{};
    if (!bmp || GetObjectA(bmp, sizeof bm, &bm) == 0)
        return;
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    // Width taken by the window's borders, added to the picture's own. With a window 104 wide, a
    // client area 100 wide and a sunken edge, a bitmap 32 wide gives 32 + 4 + 2 = 38.
    int extraW = (wr.right - wr.left) - cr.right;
    int extraH = (wr.bottom - wr.top) - cr.bottom;
    DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
    DWORD ex = DWORD(GetWindowLongPtrA(h, GWL_EXSTYLE));
    if ((style & SS_SUNKEN) || (ex & WS_EX_STATICEDGE)) {
        extraW += 2;
        extraH += 2;
    }
    SetWindowPos(h, 0, 0, 0, bm.bmWidth + extraW, bm.bmHeight + extraH,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

LRESULT CALLBACK StaticWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Handled before GetOrMake is reached, which would make a new entry for the dying window.
    if (msg == WM_NCDESTROY) {
        Statics().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    std::shared_ptr<StaticState> st = Statics().GetOrMake(h);
    DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(h, *st);
        return 0;
    case WM_SETFONT:
        st->font = HFONT(wp);
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return st->font;
    case WM_SETTEXT: {
        // The new text is stored first, because Paint reads it back from the window.
        LRESULT r = DefWindowProcA(h, msg, wp, lp);
        InvalidateRect(h, nullptr, FALSE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        if (style & SS_NOTIFY)
            NotifyCommand(h, wp ? STN_ENABLE : STN_DISABLE);
        return 0;
    case STM_SETIMAGE:
        if (wp == IMAGE_BITMAP) {
            HBITMAP old = st->bitmap;
            st->bitmap = HBITMAP(lp);
            // Only a bitmap static is resized, and not with SS_CENTERIMAGE. In other types the
            // handle is just stored.
            if ((style & SS_TYPEMASK) == SS_BITMAP && !(style & SS_CENTERIMAGE))
                FitToBitmap(h, st->bitmap);
            InvalidateRect(h, nullptr, FALSE);
            return old;
        }
        if (wp == IMAGE_ICON) {
            HICON old = st->icon;
            st->icon = HICON(lp);
            InvalidateRect(h, nullptr, FALSE);
            return old;
        }
        return 0;
    case STM_GETIMAGE:
        return wp == IMAGE_BITMAP ? LRESULT(st->bitmap) : wp == IMAGE_ICON ? LRESULT(st->icon) : 0;
    case STM_SETICON: {
        HICON old = st->icon;
        // The icon comes in wParam here, but in lParam with STM_SETIMAGE.
        st->icon = HICON(wp);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case STM_GETICON:
        return st->icon;
    case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY) {
            POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // A press counted as a double click sends STN_DBLCLK in place of STN_CLICKED, not
            // after it.
            bool dbl = st->clicks.Press(DWORD(GetMessageTime()), pt);
            NotifyCommand(h, dbl ? STN_DBLCLK : STN_CLICKED);
            return 0;
        }
        return ForwardMouseBelow(h, msg, wp, lp);
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        if (style & SS_NOTIFY)
            return 0;
        return ForwardMouseBelow(h, msg, wp, lp);
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace plat
