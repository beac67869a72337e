// Update regions, WM_PAINT generation, BeginPaint/EndPaint and window DCs.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/controls/control_internal.h"
#include "platform/gdi/gdi_state.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Tracks which parts of windows need repainting and turns that into WM_PAINT and WM_ERASEBKGND.
// Invalidation merges areas, in client coordinates, into a window's update region, and validation
// subtracts them. The NextWindowNeedingPaint functions find a window with something pending, and
// BeginPaint moves its region into the clip of a new DC that EndPaint frees. The region and its
// erasePending and internalPaint flags live in the window object and are shared under PlatMutex,
// whose local scope ends before a window procedure is called from here.
RECT ClientRectOf(const WindowObj *w) {
    SIZE cs = ClientSizeOf(w);
    return RECT{0, 0, cs.cx, cs.cy};
}

// Clips a copy of the area to the client area first: with a 100 by 80 client, 90,70 to 120,100
// adds only 90,70 to 100,80. An area wholly outside changes nothing, not even the erase flag. An
// erase already pending survives a later call without erase.
void AddToUpdate(WindowObj *w, const RegionData &rgn, bool erase) {
    RegionData r = rgn;
    RgnIntersectRect(r, ClientRectOf(w));
    if (r.Empty())
        return;
    RgnCombine(w->update, w->update, r, RGN_OR);
    if (erase)
        w->erasePending = true;
}

// The pending erase is dropped only when no update area remains. An internal paint request is not
// touched, so WM_PAINT may still follow.
void RemoveFromUpdate(WindowObj *w, const RegionData &rgn) {
    RgnCombine(w->update, w->update, rgn, RGN_DIFF);
    if (w->update.Empty())
        w->erasePending = false;
}

// Searches depth first, the window before its children and the children from the end of the list.
// A hidden window ends the search of its whole subtree. Ancestors are not checked, so a caller
// starting below the top level must do that.
HWND SearchPaint(HWND h) {
    WindowObj *w = Wnd(h);
    if (!w || !(w->style & WS_VISIBLE))
        return 0;
    if (!w->update.Empty() || w->internalPaint)
        return h;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND r = SearchPaint(*it))
            return r;
    return 0;
}

// The area a region argument names, in client coordinates: the region, the rectangle,
// or the whole client area.
bool AreaArgument(WindowObj *w, const RECT *rc, HRGN rgn, RegionData &out) {
    // A region wins over a rectangle. An unknown region handle fails rather than falling back to
    // the whole client area.
    if (rgn) {
        RegionObj *r = Regions().Get(rgn);
        if (!r)
            return false;
        out = r->rgn;
    } else if (rc) {
        RgnSetRect(out, *rc);
    } else {
        RgnSetRect(out, ClientRectOf(w));
    }
    return true;
}

// The flags are applied in order, so when both are given, validation acts after invalidation and
// wins for the same area. The area is in the client coordinates of w.
void RedrawApply(WindowObj *w, const RegionData &area, UINT flags) {
    if (flags & RDW_INVALIDATE)
        AddToUpdate(w, area, (flags & RDW_ERASE) && !(flags & RDW_NOERASE));
    if (flags & RDW_INTERNALPAINT)
        w->internalPaint = true;
    if (flags & RDW_VALIDATE) {
        RemoveFromUpdate(w, area);
        if (flags & RDW_NOERASE)
            w->erasePending = false;
    }
    if (flags & RDW_NOINTERNALPAINT)
        w->internalPaint = false;
    if (flags & RDW_FRAME)
        RedrawFrameIfAllocated(w);
    // RDW_NOCHILDREN overrides RDW_ALLCHILDREN.
    if (!(flags & RDW_ALLCHILDREN) || (flags & RDW_NOCHILDREN))
        return;
    for (HWND c : w->children) {
        WindowObj *cw = Wnd(c);
        if (!cw)
            continue;
        // Each child gets its own copy, cut to its rectangle and shifted into its client
        // coordinates. With the child's left at 20 and an inset of 2, an area from 30 to 50
        // becomes 8 to 28.
        RegionData sub = area;
        RgnIntersectRect(sub, cw->rect);
        RgnOffset(sub, -(cw->rect.left + cw->clientInset.left), -(cw->rect.top + cw->clientInset.top));
        RedrawApply(cw, sub, flags);
    }
}

// Paints the parent before its children. The child list is copied under the lock because a paint
// handler may create or destroy windows while the loop runs.
void UpdateTree(HWND h, bool children) {
    UpdateWindow(h);
    if (!children)
        return;
    std::vector<HWND> kids;
    {
        PlatLock lock(PlatMutex());
        // Looked up again after UpdateWindow, since the window's own procedure may have destroyed
        // it.
        WindowObj *w = Wnd(h);
        if (!w)
            return;
        kids = w->children;
    }
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        UpdateTree(*it, true);
}

// Sends WM_ERASEBKGND now for a pending erase, with a DC clipped to the update region.
void EraseNow(HWND h) {
    HDC dc = 0;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w || !w->erasePending)
            return;
        // Cleared before the message is sent, so a nested call does not erase twice. The update
        // region stays, so WM_PAINT still follows.
        w->erasePending = false;
        dc = NewDc(DcKind::Client, h);
        if (DCObj *d = DCs().Get(dc)) {
            d->paint = true;
            d->paintClip = w->update;
        }
    }
    if (!dc)
        return;
    CallWindowProcSpied(h, WM_ERASEBKGND, WPARAM(dc), 0, MsgPath::Sent);
    // The DC is valid only during the message; the handler must not keep it.
    FreeDc(dc);
}

} // namespace

// A null rectangle means the whole client area. Takes no lock itself; InvalidateRect calls it with
// PlatMutex held.
void InvalidateWindowArea(WindowObj *w, const RECT *rc, bool erase) {
    RegionData r;
    RgnSetRect(r, rc ? *rc : ClientRectOf(w));
    AddToUpdate(w, r, erase);
}

// Stops at a hidden window, so its children are not marked either.
void InvalidateTree(HWND h, bool erase) {
    WindowObj *w = Wnd(h);
    if (!w || !(w->style & WS_VISIBLE))
        return;
    InvalidateWindowArea(w, nullptr, erase);
    for (HWND c : w->children)
        InvalidateTree(c, erase);
}

// Takes an area in screen coordinates and marks the part that falls on each collected window's
// visible client area, with erase.
void InvalidateExposedBelow(HWND h, const RegionData &screenRgn) {
    if (screenRgn.Empty())
        return;
    std::vector<DrawItem> items;
    CollectDrawOrder(items, h, nullptr);
    for (const DrawItem &it : items) {
        POINT o = ClientOriginOnScreen(it.w);
        SIZE cs = ClientSizeOf(it.w);
        RECT client{o.x, o.y, o.x + cs.cx, o.y + cs.cy};
        RECT vis{};
        if (!IntersectRect(&vis, &client, &it.clip))
            continue;
        RegionData r = screenRgn;
        RgnIntersectRect(r, vis);
        if (r.Empty())
            continue;
        // Moves the area from screen to client coordinates: with the client origin at x 100, an
        // area from 110 to 130 becomes 10 to 30.
        RgnOffset(r, -o.x, -o.y);
        AddToUpdate(it.w, r, true);
    }
}

// Only looks and clears nothing, so the same window is found again until it is validated. The
// filter -1 admits thread messages alone and so yields no paint.
HWND NextWindowNeedingPaintIn(HWND filter) {
    if (filter == HWND(-1))
        return 0;
    if (filter) {
        WindowObj *w = Wnd(filter);
        // SearchPaint looks only downwards, so hidden ancestors of the filter window have to be
        // ruled out here.
        if (!w || !IsWindowReallyVisible(w))
            return 0;
        return SearchPaint(filter);
    }
    std::vector<HWND> &v = TopLevelOrder();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (HWND r = SearchPaint(*it))
            return r;
    return 0;
}

HWND NextWindowNeedingPaint() {
    PlatLock lock(PlatMutex());
    return NextWindowNeedingPaintIn(0);
}

// The result suits a WM_ERASEBKGND handler: nonzero means the background is dealt with, 0 that the
// window or brush was not found or the fill failed.
LRESULT EraseWithBrush(HWND h, HDC dc, HBRUSH brush) {
    RECT rc;
    if (!GetClientRect(h, &rc))
        return 0;
    {
        PlatLock lock(PlatMutex());
        BrushObj *b = Brushes().Get(brush);
        if (!b)
            return 0;
        if (b->style == BS_NULL)
            return 1; // a hollow background leaves the pixels as they are
    }
    return FillRect(dc, &rc, brush) ? 1 : 0;
}

// Gives the window's surface, the DC origin on it and the clip in surface coordinates. A client DC
// starts at the client corner, a window DC at 0,0 with the full surface. The outputs are left
// alone on failure, and surf points into the window object, so it must not outlive the window.
bool WindowDcSurface(HWND h, bool client, Surface *&surf, int &ox, int &oy, RegionData &clip) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(h);
    if (!w || !EnsureSurface(w))
        return false;
    surf = &w->surf;
    if (client) {
        RECT c = ClientRectInWindow(w);
        ox = c.left;
        oy = c.top;
        RgnSetRect(clip, c);
    } else {
        ox = oy = 0;
        RgnSetRect(clip, RECT{0, 0, w->surf.w, w->surf.h});
    }
    return true;
}

} // namespace plat

using namespace plat;

BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
    PlatLock lock(PlatMutex());
    // Without a window, the rectangle is ignored and the visible top-level windows are marked
    // whole, with their visible descendants.
    if (!hwnd) {
        for (HWND h : TopLevelOrder())
            InvalidateTree(h, erase);
        return TRUE;
    }
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return FALSE;
    InvalidateWindowArea(w, rect, erase);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    RegionData area;
    if (!w || !AreaArgument(w, nullptr, rgn, area))
        return FALSE;
    AddToUpdate(w, area, erase);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT *rect) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return FALSE;
    // Validating everything also cancels an internal paint request, which a partial validation
    // leaves pending.
    if (!rect) {
        RgnSetEmpty(w->update);
        w->erasePending = false;
        w->internalPaint = false;
        return TRUE;
    }
    RegionData r;
    RgnSetRect(r, *rect);
    RemoveFromUpdate(w, r);
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
    if (!rgn)
        return ValidateRect(hwnd, nullptr);
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    RegionData area;
    if (!w || !AreaArgument(w, nullptr, rgn, area))
        return FALSE;
    RemoveFromUpdate(w, area);
    return TRUE;
}

// Works in two passes: the first changes the state of the targets under the lock, the second sends
// messages without it. Without a window the targets are the top-level windows, and rect and rgn
// are ignored.
BOOL RedrawWindow(HWND hwnd, const RECT *rect, HRGN rgn, UINT flags) {
    std::vector<HWND> targets;
    {
        PlatLock lock(PlatMutex());
        if (!hwnd)
            targets = TopLevelOrder();
        else if (Wnd(hwnd))
            targets.push_back(hwnd);
        else
            return FALSE;
        for (HWND h : targets) {
            WindowObj *w = Wnd(h);
            RegionData area;
            if (!w || !AreaArgument(w, hwnd ? rect : nullptr, hwnd ? rgn : 0, area))
                return FALSE;
            RedrawApply(w, area, flags);
        }
        MarkScreenDirty();
    }
    bool children = (flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN);
    for (HWND h : targets) {
        // Painting now takes precedence, since a handler that calls BeginPaint performs the
        // pending erase as well.
        if (flags & RDW_UPDATENOW)
            UpdateTree(h, children);
        else if (flags & RDW_ERASENOW)
            EraseNow(h);
    }
    return TRUE;
}

// Sends WM_PAINT straight to the procedure instead of waiting for the queue. Returns TRUE also
// when the window is hidden or has nothing to paint; FALSE means it does not exist.
BOOL UpdateWindow(HWND hwnd) {
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w)
            return FALSE;
        if (!IsWindowReallyVisible(w) || (w->update.Empty() && !w->internalPaint))
            return TRUE;
    }
    CallWindowProcSpied(hwnd, WM_PAINT, 0, 0, MsgPath::Sent);
    return TRUE;
}

// The rectangle is read before any erase is sent, and the area is not validated, so WM_PAINT still
// comes.
BOOL GetUpdateRect(HWND hwnd, RECT *rect, BOOL erase) {
    bool any;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w) {
            if (rect)
                *rect = RECT{};
            return FALSE;
        }
        any = !w->update.Empty();
        if (rect)
            *rect = RgnBox(w->update);
    }
    if (any && erase)
        EraseNow(hwnd);
    return any;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    int result;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        RegionObj *r = Regions().Get(rgn);
        if (!w || !r)
            return RGN_ERROR;
        // The caller's region receives a copy; its previous content is lost.
        r->rgn = w->update;
        result = RgnComplexity(r->rgn);
    }
    if (erase && result != NULLREGION)
        EraseNow(hwnd);
    return result;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps) {
    if (!ps)
        return 0;
    std::memset(ps, 0, sizeof *ps);
    HDC dc = 0;
    bool erase = false;
    CaretOnBeginPaint(hwnd); // the caret's inverted pixels must not be painted over
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w)
            return 0;
        // The region and flags are taken before any procedure runs, so an invalidation made while
        // erasing or painting is kept for the next WM_PAINT.
        RegionData upd = std::move(w->update);
        RgnSetEmpty(w->update);
        erase = w->erasePending;
        w->erasePending = false;
        w->internalPaint = false;
        dc = NewDc(DcKind::Client, hwnd);
        if (DCObj *d = DCs().Get(dc)) {
            d->paint = true;
            d->paintClip = upd;
        }
        ps->hdc = dc;
        ps->rcPaint = RgnBox(upd);
        ps->fErase = erase;
    }
    if (erase && dc) {
        LRESULT r = CallWindowProcSpied(hwnd, WM_ERASEBKGND, WPARAM(dc), 0, MsgPath::Sent);
        // A handler that returns 0 did not erase, and fErase then tells the painter to do it.
        ps->fErase = r == 0;
    }
    return dc;
}

// The window argument is ignored; the DC itself names its window. A DC without the paint mark is
// refused, so one from GetDC cannot be ended here.
BOOL EndPaint(HWND, const PAINTSTRUCT *ps) {
    if (!ps || !ps->hdc)
        return FALSE;
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(ps->hdc);
    if (!d || !d->paint)
        return FALSE;
    CaretOnEndPaint(d->hwnd);
    return FreeDc(ps->hdc) ? TRUE : FALSE;
}

// No window, or the desktop, gives a DC for the screen. Unlike in BeginPaint, the DC is not
// limited to the update region and nothing is validated.
HDC GetDC(HWND hwnd) {
    if (!hwnd || hwnd == DesktopWindowHandle())
        return NewDc(DcKind::Screen, 0);
    PlatLock lock(PlatMutex());
    if (!Wnd(hwnd))
        return 0;
    return NewDc(DcKind::Client, hwnd);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd || hwnd == DesktopWindowHandle())
        return NewDc(DcKind::Screen, 0);
    PlatLock lock(PlatMutex());
    if (!Wnd(hwnd))
        return 0;
    return NewDc(DcKind::Window, hwnd);
}

// The window argument is ignored, and the result is 1 only when the DC was freed.
int ReleaseDC(HWND, HDC dc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    // Memory DCs and DCs from CreateDC are deleted with DeleteDC, paint DCs with EndPaint.
    if (!d || d->kind == DcKind::Memory || d->kind == DcKind::Info || d->paint)
        return 0;
    return FreeDc(dc) ? 1 : 0;
}
