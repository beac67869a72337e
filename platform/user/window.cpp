// Window records: creation and destruction, state, relations, z-order and geometry.
#include "platform/user/window.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window_internal.h"
#include "platform/user/window_registry.h"

namespace plat {
namespace {

// Window state the shared record has no field for.
struct WndAux {
    // Whether the frame has a menu row. CreateWindowExA sets it from the menu argument or the
    // class menu, and SetMenu updates it later.
    bool menuBar = false;
};

std::unordered_map<HWND, WndAux> &Aux() {
    static std::unordered_map<HWND, WndAux> m;
    return m;
}

// Swallows WM_CLOSE, which DefWindowProcA would turn into a DestroyWindow call.
LRESULT DesktopProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE)
        return 0;
    return DefWindowProcA(h, msg, wp, lp);
}

// Picks the list that holds w: its parent's children, or the top-level order. Both run from bottom
// to top, so the last entry is the frontmost window. Null means the parent's record is gone.
std::vector<HWND> *SiblingList(WindowObj *w) {
    if (!w->parent)
        return &TopLevelOrder();
    WindowObj *p = Wnd(w->parent);
    return p ? &p->children : nullptr;
}

void RemoveFrom(std::vector<HWND> &v, HWND h) {
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}

int IndexOf(const std::vector<HWND> &v, HWND h) {
    auto it = std::find(v.begin(), v.end(), h);
    return it == v.end() ? -1 : int(it - v.begin());
}

bool IsTopmost(HWND h) {
    WindowObj *w = Wnd(h);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// Follows owner links, not parent links, so indirect ownership counts too. The limit of 64 steps
// ends the walk should the links ever form a loop.
bool OwnedBy(HWND h, HWND owner) {
    for (int guard = 0; guard < 64; guard++) {
        WindowObj *w = Wnd(h);
        if (!w || !w->owner)
            return false;
        if (w->owner == owner)
            return true;
        h = w->owner;
    }
    return false;
}

// Places within a window's own band, topmost or not; Below means directly under a reference
// window.
enum class ZWhere { Top, Bottom, Below };

// Top-level z-order: non-topmost windows below topmost ones, and a window moves together
// with the windows it owns, which stay above it.
void MoveTopLevelGroup(HWND h, ZWhere where, HWND ref) {
    std::vector<HWND> &v = TopLevelOrder();
    bool top = IsTopmost(h);
    std::vector<HWND> group;
    // Collecting in list order keeps the group's inner stacking. Owned windows of the other band
    // are left out, since moving them along would break the split between the bands.
    for (HWND x : v)
        if (x == h || (OwnedBy(x, h) && IsTopmost(x) == top))
            group.push_back(x);
    if (group.empty())
        group.push_back(h);
    for (HWND x : group)
        RemoveFrom(v, x);
    // Must follow the removal, as the indexes refer to the shortened list. With two normal windows
    // and one topmost window left, firstTop is 2, so a normal window may go to 0..2 and a topmost
    // one to 2..3.
    int firstTop = int(v.size());
    for (size_t i = 0; i < v.size(); i++) {
        if (IsTopmost(v[i])) {
            firstTop = int(i);
            break;
        }
    }
    int lo = top ? firstTop : 0;
    int hi = top ? int(v.size()) : firstTop;
    int idx = hi;
    if (where == ZWhere::Bottom)
        idx = lo;
    else if (where == ZWhere::Below) {
        // Inserting at the reference's index pushes the reference up by one, which leaves h right
        // beneath it. A reference that is not in the list, or was part of the group, sends h to
        // the top of its band.
        int r = IndexOf(v, ref);
        idx = r < 0 ? hi : std::clamp(r, lo, hi);
    }
    WindowObj *w = Wnd(h);
    if (w && w->owner) {
        // A window may not sink under its owner: with the owner at index 3, the group goes in at 4
        // or higher. Owners in the other band are ignored, since the band split already settles
        // that order.
        int o = IndexOf(v, w->owner);
        if (o >= 0 && IsTopmost(w->owner) == top)
            idx = std::max(idx, o + 1);
    }
    v.insert(v.begin() + idx, group.begin(), group.end());
}

// Switching the flag on spreads to owned windows, while switching it off touches h alone. It just
// changes bits; MoveTopLevelGroup must run afterwards, because it reads them to choose the band.
void SetTopmostWithOwned(HWND h, bool topmost) {
    for (HWND x : TopLevelOrder()) {
        if (x == h || (topmost && OwnedBy(x, h))) {
            WindowObj *w = Wnd(x);
            if (w)
                w->exStyle = topmost ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~DWORD(WS_EX_TOPMOST));
        }
    }
}

void PlaceInZOrder(WindowObj *w, HWND after) {
    HWND h = w->self;
    if (w->parent) {
        std::vector<HWND> *sib = SiblingList(w);
        if (!sib)
            return;
        // Remembered so that an unknown reference window, or h given as its own reference, puts
        // the child back where it was. The clamp below covers a child that was not in the list,
        // where old is -1.
        int old = IndexOf(*sib, h);
        RemoveFrom(*sib, h);
        if (after == HWND_BOTTOM)
            sib->insert(sib->begin(), h);
        else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
            sib->push_back(h);
        else {
            int r = IndexOf(*sib, after);
            if (r >= 0)
                sib->insert(sib->begin() + r, h);
            else
                sib->insert(sib->begin() + std::clamp(old, 0, int(sib->size())), h);
        }
        return;
    }
    // For top-level windows the topmost bit has to change before the move. A reference that is h
    // itself, dead or not top-level leaves the order as it is.
    if (after == HWND_TOPMOST) {
        SetTopmostWithOwned(h, true);
        MoveTopLevelGroup(h, ZWhere::Top, 0);
    } else if (after == HWND_NOTOPMOST) {
        SetTopmostWithOwned(h, false);
        MoveTopLevelGroup(h, ZWhere::Top, 0);
    } else if (after == HWND_TOP) {
        MoveTopLevelGroup(h, ZWhere::Top, 0);
    } else if (after == HWND_BOTTOM) {
        SetTopmostWithOwned(h, false);
        MoveTopLevelGroup(h, ZWhere::Bottom, 0);
    } else if (after != h && Wnd(after) && IndexOf(TopLevelOrder(), after) >= 0) {
        MoveTopLevelGroup(h, ZWhere::Below, after);
    }
}

// A child's rect is already in its parent's client coordinates, so adding the insets is enough; a
// top-level window uses screen coordinates instead.
POINT ClientOriginInParent(const WindowObj *w) {
    if (w->parent)
        return POINT{w->rect.left + w->clientInset.left, w->rect.top + w->clientInset.top};
    return ClientOriginOnScreen(w);
}

// Each coordinate is cut to 16 bits. Negative values survive if the receiver reads them as signed:
// -5 travels as 0xFFFB.
LPARAM PackPoint(LONG x, LONG y) {
    return MAKELPARAM(WORD(x), WORD(y));
}

// Takes the numbers under the lock and sends after giving it up, so the lock taken here is not
// held while the window procedure runs. If both flags are set, WM_MOVE goes first.
void SendSizeAndMove(HWND h, bool sendMove, bool sendSize) {
    POINT o{};
    SIZE cs{};
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w)
            return;
        o = ClientOriginInParent(w);
        cs = ClientSizeOf(w);
    }
    if (sendMove)
        CallWindowProcSpied(h, WM_MOVE, 0, PackPoint(o.x, o.y), MsgPath::Sent);
    if (sendSize)
        CallWindowProcSpied(h, WM_SIZE, SIZE_RESTORED, PackPoint(cs.cx, cs.cy), MsgPath::Sent);
}

// Sends WM_NCDESTROY to the descendants (children first) and then to h, freeing each
// record right after its last message.
void FreeWindowObject(HWND h);

void NcDestroyTree(HWND h) {
    // Handlers may create or destroy children while the tree is torn down, so the child list is
    // read afresh until it is empty. The bound stops a handler that keeps creating new ones.
    for (int guard = 0; guard < 10000; guard++) {
        std::vector<HWND> kids;
        {
            PlatLock lock(PlatMutex());
            WindowObj *w = Wnd(h);
            if (!w)
                return;
            kids = w->children;
        }
        if (kids.empty())
            break;
        // Works on a copy, because freeing a child removes it from the live list.
        for (HWND c : kids)
            NcDestroyTree(c);
    }
    CallWindowProcSpied(h, WM_NCDESTROY, 0, 0, MsgPath::Sent);
    FreeWindowObject(h);
}

// Goes from parent to children, the reverse of NcDestroyTree, so a parent's handler still finds
// its children in place. The record is looked up again after the message because the handler may
// have freed the window.
void SendDestroyTree(HWND h) {
    CallWindowProcSpied(h, WM_DESTROY, 0, 0, MsgPath::Sent);
    std::vector<HWND> kids;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w)
            return;
        kids = w->children;
    }
    for (HWND c : kids)
        SendDestroyTree(c);
}

// Flags the whole tree before any message goes out. From then on DestroyWindow refuses a second
// pass, CanActivate turns these windows down, and CreateWindowExA will not put new windows under
// them.
void MarkDestroying(WindowObj *w) {
    w->destroying = true;
    for (HWND c : w->children)
        if (WindowObj *cw = Wnd(c))
            MarkDestroying(cw);
}

void FreeWindowObject(HWND h) {
    // These three run before the record is removed, so the handle is still valid while timers,
    // menus and input drop it.
    MenuOnWindowDestroyed(h);
    TimersOnWindowDestroyed(h);
    InputOnWindowDestroyed(h);
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(h);
    if (!w)
        return;
    if (std::vector<HWND> *sib = SiblingList(w))
        RemoveFrom(*sib, h);
    for (HWND c : w->children)
        if (WindowObj *cw = Wnd(c))
            cw->parent = 0; // created while dying; left as orphans rather than dangling
    // Surviving windows that were owned by h become unowned, so no owner link refers to a dead
    // handle.
    for (HWND x : TopLevelOrder())
        if (WindowObj *xw = Wnd(x); xw && xw->owner == h)
            xw->owner = 0;
    // The class and the top-level test are taken from the record now, because w must not be read
    // after the delete below.
    const ClassObj *cls = w->cls;
    bool topLevel = !w->parent && !(w->style & WS_CHILD);
    Aux().erase(h);
    delete Windows().Remove(h);
    ClassUseRelease(cls);
    MarkScreenDirty();
    if (topLevel)
        PublishTopLevelWindows();
}

// Shows or hides without WM_SHOWWINDOW. Hiding hands activation (and, unless the window
// is being destroyed, the focus) on after the window has gone from the screen.
void SetVisibility(HWND h, bool show, bool destroying = false) {
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        // Does nothing if the window's own bit already matches, so repeated calls neither repaint
        // nor move activation.
        if (!w || bool(w->style & WS_VISIBLE) == show)
            return;
        if (show) {
            // Set before the test, since IsWindowReallyVisible looks at this very bit. A child
            // under a hidden parent gets the bit but no repaint.
            w->style |= WS_VISIBLE;
            if (IsWindowReallyVisible(w))
                InvalidateTree(h, true);
        } else {
            // Read while the bit is still set; once it is cleared, the window would no longer
            // count as visible and the windows beneath would not be repainted.
            bool really = IsWindowReallyVisible(w);
            RECT sr = WindowScreenRect(w);
            if (really) {
                RegionData r;
                RgnSetRect(r, sr);
                InvalidateExposedBelow(h, r);
            }
            w->style &= ~DWORD(WS_VISIBLE);
        }
        MarkScreenDirty();
    }
    if (!show)
        InputOnWindowHiding(h, !destroying);
}

// Commands outside this list, SW_SHOW among them, also activate the window.
bool ActivatesOnShow(int cmd) {
    return cmd != SW_HIDE && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE &&
           cmd != SW_MINIMIZE && cmd != SW_SHOWMINIMIZED;
}

void ActivateIfPossible(HWND h) {
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w || !CanActivate(w))
            return;
    }
    SetActiveInternal(h, WA_ACTIVE, true);
}

// Lists each child right before its own descendants, frontmost sibling first. It takes no lock, so
// the caller must hold PlatMutex for the whole walk.
void CollectDescendants(HWND h, std::vector<HWND> &out) {
    WindowObj *w = Wnd(h);
    if (!w)
        return;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        out.push_back(*it);
        CollectDescendants(*it, out);
    }
}

// Inside the window's rectangle and, when it has one, its shape.
bool HitsWindow(const WindowObj *w, POINT pt) {
    // The shape is stored relative to the window's top left corner, hence the shift of the point.
    RECT r = WindowScreenRect(w);
    if (!PtInRect(&r, pt))
        return false;
    return !w->hasShape || RgnContains(w->shape, pt.x - r.left, pt.y - r.top);
}

HWND DeepestAt(WindowObj *w, POINT pt) {
    RECT wr = WindowScreenRect(w);
    POINT o = ClientOriginOnScreen(w);
    SIZE cs = ClientSizeOf(w);
    RECT cr{o.x, o.y, o.x + cs.cx, o.y + cs.cy};
    // Children are reachable only where the parent's client area and window rectangle overlap; a
    // point on the frame belongs to w itself.
    if (PtInRect(&cr, pt) && PtInRect(&wr, pt)) {
        // Walks from front to back and descends into the first visible child that is hit. Disabled
        // children are not skipped here; WindowFromPoint deals with them.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            WindowObj *c = Wnd(*it);
            if (!c || !(c->style & WS_VISIBLE))
                continue;
            if (HitsWindow(c, pt))
                return DeepestAt(c, pt);
        }
    }
    return w->self;
}

} // namespace

// ---- shared tables and helpers ---------------------------------------------------------

bool HasMenuBar(const WindowObj *w) {
    if (w->parent)
        return false;
    // Uses find rather than the index operator, so that asking about a window adds no entry for
    // it.
    auto it = Aux().find(w->self);
    return it != Aux().end() && it->second.menuBar;
}

HandleTable<WindowObj, HKind::Window> &Windows() {
    static HandleTable<WindowObj, HKind::Window> t;
    return t;
}

WindowObj *Wnd(HWND h) {
    return Windows().Get(h);
}

// Runs from the bottom window to the front one, with topmost windows grouped at the end. Children
// are kept in their parent's record, and the desktop is not listed here.
std::vector<HWND> &TopLevelOrder() {
    static std::vector<HWND> v;
    return v;
}

HWND DesktopWindowHandle() {
    PlatLock lock(PlatMutex());
    static HWND desk = 0;
    static WindowObj *keep = nullptr; // lives for the whole process
    Surface &scr = ScreenSurface();
    WindowObj *w = Wnd(desk);
    // The desktop record is made on first use. It has no class entry and is not put in
    // TopLevelOrder, so callers that are handed the desktop as a parent translate it to 0.
    if (!w) {
        w = keep = new WindowObj;
        w->className = "#32769";
        w->proc = DesktopProc;
        w->style = WS_VISIBLE;
        w->created = true;
        desk = Windows().Add(w);
        if (!desk)
            return 0;
        w->self = desk;
    }
    // Refreshed on each call, so the rectangle follows the current screen surface size.
    w->rect = RECT{0, 0, scr.w, scr.h};
    return desk;
}

bool CanActivate(const WindowObj *w) {
    return w && !w->parent && !(w->style & WS_CHILD) && w->self != DesktopWindowHandle() && !w->destroying;
}

SIZE ClientSizeOf(const WindowObj *w) {
    LONG cx = (w->rect.right - w->rect.left) - w->clientInset.left - w->clientInset.right;
    LONG cy = (w->rect.bottom - w->rect.top) - w->clientInset.top - w->clientInset.bottom;
    // Insets may exceed a tiny window: 10 wide with 8 on each side would give -6, which becomes 0.
    return SIZE{std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

RECT ClientRectInWindow(const WindowObj *w) {
    SIZE cs = ClientSizeOf(w);
    return RECT{w->clientInset.left, w->clientInset.top, w->clientInset.left + cs.cx,
                w->clientInset.top + cs.cy};
}

// Calls ClientOriginOnScreen for the parent, which calls back here, and so climbs to the top-level
// window. With a parent at (100, 50) and insets 4 and 20, a child at (10, 5) lands at (114, 75).
RECT WindowScreenRect(const WindowObj *w) {
    RECT r = w->rect;
    if (w->parent) {
        if (const WindowObj *p = Wnd(w->parent)) {
            POINT o = ClientOriginOnScreen(p);
            OffsetRect(&r, o.x, o.y);
        }
    }
    return r;
}

POINT ClientOriginOnScreen(const WindowObj *w) {
    RECT r = WindowScreenRect(w);
    return POINT{r.left + w->clientInset.left, r.top + w->clientInset.top};
}

// The window and each of its ancestors must carry WS_VISIBLE. A missing parent record or a chain
// of more than 256 links counts as hidden.
bool IsWindowReallyVisible(const WindowObj *w) {
    for (int guard = 0; w && guard < 256; guard++) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!w->parent)
            return true;
        w = Wnd(w->parent);
    }
    return false;
}

// Follows parent links only, so an owned window is not a descendant of its owner.
bool IsSelfOrDescendant(HWND h, HWND anc) {
    for (int guard = 0; h && guard < 256; guard++) {
        if (h == anc)
            return true;
        WindowObj *w = Wnd(h);
        if (!w)
            return false;
        h = w->parent;
    }
    return false;
}

HWND TopLevelOf(HWND h) {
    for (int guard = 0; guard < 256; guard++) {
        WindowObj *w = Wnd(h);
        if (!w)
            return 0;
        if (!w->parent)
            return h;
        h = w->parent;
    }
    return 0;
}

HWND WindowFromScreenPointInternal(POINT pt) {
    PlatLock lock(PlatMutex());
    std::vector<HWND> &v = TopLevelOrder();
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        WindowObj *w = Wnd(*it);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        if (HitsWindow(w, pt))
            return DeepestAt(w, pt);
    }
    return 0;
}

void RaiseTopLevel(HWND h) {
    MoveTopLevelGroup(h, ZWhere::Top, 0);
}

} // namespace plat

using namespace plat;

// ---- creation and destruction --------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    NoteUiThread();
    HWND h = 0;
    CREATESTRUCTA cs{};
    // Kept aside because the record starts out hidden; the window is shown at the very end, once
    // its procedure has accepted it.
    bool visible = style & WS_VISIBLE;
    {
        PlatLock lock(PlatMutex());
        const ClassObj *cls = FindWindowClass(className);
        if (!cls)
            return 0;
        // With both bits set, WS_POPUP wins and the parent argument is taken as an owner.
        bool child = (style & WS_CHILD) && !(style & WS_POPUP);
        if (parent && parent == DesktopWindowHandle())
            parent = 0;
        WindowObj *pw = parent ? Wnd(parent) : nullptr;
        if ((child && !pw) || (parent && !pw) || (pw && pw->destroying))
            return 0;
        Surface &scr = ScreenSurface();
        // A default x also throws away the given y, and a default width throws away the given
        // height. On an 800 by 600 screen a top-level window then gets 600 by 450.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (width == CW_USEDEFAULT) {
            width = child ? 0 : scr.w * 3 / 4;
            height = child ? 0 : scr.h * 3 / 4;
        }
        width = std::max(width, 0);
        height = std::max(height, 0);

        auto *w = new WindowObj;
        w->cls = cls;
        w->className = cls->name;
        w->proc = cls->wc.lpfnWndProc;
        // WS_VISIBLE is held back, but the CREATESTRUCT below still carries the caller's original
        // style.
        w->style = style & ~DWORD(WS_VISIBLE);
        w->exStyle = exStyle;
        if (child) {
            w->parent = parent;
            // For a child the menu argument is its control id, not a menu handle.
            w->id = UINT_PTR(menu);
        } else {
            // Owners are raised to their top-level window, so passing a child as parent makes its
            // outermost ancestor the owner. A topmost owner makes the new window topmost too;
            // otherwise it would be stacked beneath its owner.
            w->owner = pw ? TopLevelOf(parent) : 0;
            w->menu = menu;
            if (w->owner && IsTopmost(w->owner))
                w->exStyle |= WS_EX_TOPMOST;
        }
        w->rect = RECT{x, y, x + width, y + height};
        if (windowName && !IS_INTRESOURCE(windowName))
            w->text = windowName;
        w->instance = instance;
        w->extra.assign(size_t(cls->wc.cbWndExtra), 0);
        // A class menu counts as well, although it is attached later, so that the client area
        // already has its final size during WM_NCCREATE and WM_CREATE.
        bool menuBar = !child && (menu != 0 || !cls->menuName.empty());
        w->clientInset = FrameInsetsForStyle(w->style, w->exStyle, menuBar);
        h = Windows().Add(w);
        if (!h)
            return 0;
        w->self = h;
        Aux()[h].menuBar = menuBar;
        ClassUseAdd(w->cls);
        if (child)
            pw->children.push_back(h);
        else {
            // Added anywhere first, then raised, which moves it to the front of its band.
            TopLevelOrder().push_back(h);
            RaiseTopLevel(h);
            PublishTopLevelWindows();
        }
        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hMenu = menu;
        cs.hwndParent = parent;
        cs.cx = width;
        cs.cy = height;
        cs.x = x;
        cs.y = y;
        cs.style = LONG(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
    }
    if (!menu)
        AttachClassMenu(h);
    // A refusal here tears the window down with WM_NCDESTROY but no WM_DESTROY, whereas a -1 from
    // WM_CREATE goes through DestroyWindow and sends both.
    if (!CallWindowProcSpied(h, WM_NCCREATE, 0, LPARAM(&cs), MsgPath::Sent)) {
        if (IsWindow(h))
            NcDestroyTree(h);
        return 0;
    }
    // The handler may have destroyed its own window, so the handle is checked again after each
    // round of messages.
    if (!IsWindow(h))
        return 0;
    if (CallWindowProcSpied(h, WM_CREATE, 0, LPARAM(&cs), MsgPath::Sent) == -1) {
        DestroyWindow(h);
        return 0;
    }
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w)
            return 0;
        w->created = true;
    }
    // Two calls rather than one, because a single call would send WM_MOVE before WM_SIZE.
    SendSizeAndMove(h, false, true);
    SendSizeAndMove(h, true, false);
    if (visible && IsWindow(h))
        ShowWindow(h, SW_SHOW);
    return IsWindow(h) ? h : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> owned;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w || w->destroying || hwnd == DesktopWindowHandle())
            return FALSE;
        // Marked before anything else runs, so a handler that calls DestroyWindow on the same
        // window gets FALSE instead of starting over.
        MarkDestroying(w);
        std::vector<HWND> &v = TopLevelOrder();
        // Owned windows are gathered front to back into a copy, since destroying them edits the
        // order being walked.
        for (auto it = v.rbegin(); it != v.rend(); ++it)
            if (WindowObj *o = Wnd(*it); o && o->owner == hwnd)
                owned.push_back(*it);
    }
    // Owned windows are gone before this window gets its own WM_DESTROY.
    for (HWND o : owned)
        DestroyWindow(o);
    bool visible = false;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        // Handlers of the owned windows may already have finished this one off, which counts as
        // success.
        if (!w)
            return TRUE;
        visible = w->style & WS_VISIBLE;
    }
    if (visible)
        SetVisibility(hwnd, false, true);
    SendDestroyTree(hwnd);
    // WM_NCDESTROY comes in a second pass, after the whole tree has had WM_DESTROY; the record is
    // freed there.
    if (IsWindow(hwnd))
        NcDestroyTree(hwnd);
    return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        // Creation stops on zero, so a window procedure that passes this message on must get TRUE
        // back.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Beginning and ending the paint clears the pending update area; otherwise WM_PAINT would
        // keep coming for a window that does not draw itself.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH br = HBRUSH(GetClassLongA(hwnd, GCL_HBRBACKGROUND));
        // Zero tells the sender that the background was not erased.
        if (!br || !wParam)
            return 0;
        return EraseWithBrush(hwnd, HDC(wParam), br);
    }
    case WM_SETTEXT: {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w)
            return FALSE;
        const char *t = reinterpret_cast<const char *>(lParam);
        w->text = t ? t : "";
        // WS_CAPTION consists of two bits, one of them shared with WS_BORDER, so both must be
        // present before there is a title to redraw.
        if ((w->style & WS_CAPTION) == WS_CAPTION)
            RedrawFrameIfAllocated(w);
        if (!w->parent)
            PublishTopLevelWindows();
        return TRUE;
    }
    case WM_GETTEXT: {
        char *buf = reinterpret_cast<char *>(lParam);
        if (!buf || wParam == 0)
            return 0;
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w) {
            buf[0] = 0;
            return 0;
        }
        // wParam counts the terminator: with 5, the text "window" yields "wind" plus the zero, and
        // 4 is returned.
        size_t n = std::min(w->text.size(), size_t(wParam) - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        return w ? LRESULT(w->text.size()) : 0;
    }
    case WM_SETCURSOR: {
        HWND parent = 0;
        {
            PlatLock lock(PlatMutex());
            WindowObj *w = Wnd(hwnd);
            if (w)
                parent = w->parent;
        }
        // Parents get the first say, up the chain; a nonzero answer from one of them stops the
        // default cursor from being set.
        if (parent) {
            if (LRESULT r = SendMessageA(parent, WM_SETCURSOR, wParam, lParam))
                return r;
        }
        // The hit-test code is read as signed, since some codes are negative.
        SetDefaultCursorFor(hwnd, int(short(LOWORD(lParam))));
        return FALSE;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) {
            DragByCaption(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        // Presses elsewhere on the frame go to the menu code, as the menu keys do.
        [[fallthrough]];
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_CANCELMODE: {
        LRESULT r = 0;
        MenuDefWindowProc(hwnd, msg, wParam, lParam, r);
        return r;
    }
    case WM_MOUSEACTIVATE:
        return 1; // activate
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// ---- state ---------------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) {
    // A window being destroyed still counts until FreeWindowObject removes its record.
    return Wnd(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    return w && IsWindowReallyVisible(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    // Looks at the window's own bit; a disabled parent makes no difference here.
    return w && !(w->style & WS_DISABLED);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    PlatLock lock(PlatMutex());
    if (!Wnd(parent) || !Wnd(hwnd) || parent == hwnd)
        return FALSE;
    // Any depth counts, not just direct children; the window itself was ruled out above.
    return IsSelfOrDescendant(hwnd, parent);
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    bool was;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w)
            return FALSE;
        if (hwnd == DesktopWindowHandle())
            return TRUE;
        // The window's own bit, not its real visibility, so a child of a hidden parent can still
        // report TRUE.
        was = w->style & WS_VISIBLE;
    }
    bool show = cmd != SW_HIDE;
    // WM_SHOWWINDOW goes out just for a real change, and before the change is made. Activation
    // below is tried even if the window was already shown.
    if (show != was) {
        CallWindowProcSpied(hwnd, WM_SHOWWINDOW, show, 0, MsgPath::Sent);
        SetVisibility(hwnd, show);
    }
    if (ActivatesOnShow(cmd))
        ActivateIfPossible(hwnd);
    return was;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    bool dropFocus = false, dropCapture = false;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = w->style & WS_DISABLED;
        // No change means no WM_ENABLE; the result is the old state, TRUE for disabled.
        if (bool(enable) == !wasDisabled)
            return wasDisabled;
        if (enable)
            w->style &= ~DWORD(WS_DISABLED);
        else {
            w->style |= WS_DISABLED;
            // Focus or capture may sit in a descendant, so the whole subtree is checked. The
            // decision is made under the lock and carried out after it is released.
            dropFocus = FocusWindowInternal() && IsSelfOrDescendant(FocusWindowInternal(), hwnd);
            dropCapture = CaptureWindowInternal() && IsSelfOrDescendant(CaptureWindowInternal(), hwnd);
        }
    }
    if (dropFocus)
        SetFocusInternal(0);
    if (dropCapture)
        ReleaseCapture();
    CallWindowProcSpied(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0, MsgPath::Sent);
    return wasDisabled;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd))
        return FALSE;
    // On the user-interface thread the text goes through the window procedure, which may handle it
    // in its own way. Other threads write the record directly, so no window procedure runs on
    // them.
    if (OnUiThread())
        return SendMessageA(hwnd, WM_SETTEXT, 0, LPARAM(text)) ? TRUE : FALSE;
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return FALSE;
    w->text = text ? text : "";
    RedrawFrameIfAllocated(w);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR buf, int max) {
    if (!buf || max <= 0)
        return 0;
    // Cleared up front, so a failure further down leaves an empty string instead of old buffer
    // contents.
    buf[0] = 0;
    if (!IsWindow(hwnd))
        return 0;
    if (OnUiThread())
        return int(SendMessageA(hwnd, WM_GETTEXT, WPARAM(max), LPARAM(buf)));
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return 0;
    size_t n = std::min(w->text.size(), size_t(max) - 1);
    std::memcpy(buf, w->text.data(), n);
    buf[n] = 0;
    return int(n);
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!IsWindow(hwnd))
        return 0;
    if (OnUiThread())
        return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    return w ? int(w->text.size()) : 0;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
        return w->instance;
    case GWL_HWNDPARENT:
        // A child reports its parent, any other window its owner.
        return w->parent ? w->parent : w->owner;
    case GWL_ID:
        return LONG_PTR(w->id);
    case GWL_STYLE:
        return LONG_PTR(w->style);
    case GWL_EXSTYLE:
        return LONG_PTR(w->exStyle);
    case GWL_USERDATA:
        return w->userData;
    default:
        break;
    }
    // The whole value must lie inside the extra bytes: with 12 bytes and an 8-byte LONG_PTR, index
    // 4 is the last that fits. The copy uses memcpy because the index need not be aligned.
    if (index < 0 || size_t(index) + sizeof(LONG_PTR) > w->extra.size())
        return 0;
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWL_WNDPROC:
        // A null procedure is refused, and the current one stays in place.
        if (!value)
            return 0;
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_HINSTANCE:
        old = w->instance;
        w->instance = HINSTANCE(value);
        return old;
    case GWL_HWNDPARENT:
        if (w->parent)
            return w->parent; // children change parents through SetParent
        old = w->owner;
        if (value && (!Wnd(HWND(value)) || HWND(value) == hwnd))
            return 0;
        // Stored as a top-level window, the same rule CreateWindowExA follows for owners.
        w->owner = value ? TopLevelOf(HWND(value)) : 0;
        return old;
    case GWL_ID:
        old = LONG_PTR(w->id);
        w->id = UINT_PTR(value);
        return old;
    case GWL_STYLE:
        old = LONG_PTR(w->style);
        // Replaces the bits and nothing more: no message, no stacking change and no new insets. To
        // fit the client area to a new frame, call SetWindowPos with SWP_FRAMECHANGED afterwards.
        w->style = DWORD(value);
        MarkScreenDirty();
        return old;
    case GWL_EXSTYLE:
        old = LONG_PTR(w->exStyle);
        w->exStyle = DWORD(value);
        MarkScreenDirty();
        return old;
    case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default:
        break;
    }
    if (index < 0 || size_t(index) + sizeof(LONG_PTR) > w->extra.size())
        return 0;
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    // Negative indexes name record fields and share the pointer-sized path, with the result cut to
    // LONG. Offsets into the extra bytes are handled here, because they cover 4 bytes rather than
    // a whole LONG_PTR.
    if (index < 0)
        return LONG(GetWindowLongPtrA(hwnd, index));
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w || size_t(index) + 4 > w->extra.size())
        return 0;
    LONG v;
    std::memcpy(&v, w->extra.data() + index, 4);
    return v;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    if (index < 0)
        return LONG(SetWindowLongPtrA(hwnd, index, value));
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w || size_t(index) + 4 > w->extra.size())
        return 0;
    LONG old;
    std::memcpy(&old, w->extra.data() + index, 4);
    std::memcpy(w->extra.data() + index, &value, 4);
    return old;
}

int GetDlgCtrlID(HWND hwnd) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    return w && w->parent ? int(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id) {
    PlatLock lock(PlatMutex());
    WindowObj *p = Wnd(parent);
    if (!p)
        return 0;
    // Looks at direct children from the front, so with duplicate ids the frontmost one is found.
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (WindowObj *c = Wnd(*it); c && int(c->id) == id)
            return *it;
    return 0;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    bool sizeChanged = false;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w || w->parent || hwnd == DesktopWindowHandle())
            return FALSE;
        // Measured before and after, since gaining or losing the menu row changes the client
        // height; WM_SIZE is sent if the size really differs.
        SIZE before = ClientSizeOf(w);
        w->menu = menu;
        Aux()[hwnd].menuBar = menu != 0;
        RecomputeInsets(w);
        SIZE after = ClientSizeOf(w);
        sizeChanged = before.cx != after.cx || before.cy != after.cy;
        RedrawFrameIfAllocated(w);
        if (sizeChanged && IsWindowReallyVisible(w))
            InvalidateWindowArea(w, nullptr, true);
        MarkScreenDirty();
    }
    if (sizeChanged)
        SendSizeAndMove(hwnd, false, true);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    return w && !w->parent ? w->menu : 0;
}

// ---- relations -----------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return 0;
    if (w->parent)
        return w->parent;
    // An owner is reported for WS_POPUP windows alone; other top-level windows answer 0 even if
    // they have one.
    return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w || hwnd == DesktopWindowHandle())
        return 0;
    if (newParent == DesktopWindowHandle())
        newParent = 0;
    WindowObj *np = newParent ? Wnd(newParent) : nullptr;
    // Moving a window under itself or one of its descendants would close a loop in the parent
    // links.
    if (newParent && (!np || IsSelfOrDescendant(newParent, hwnd)))
        return 0;
    HWND old = w->parent;
    // Visibility and position are taken before relinking, because both depend on the old parent
    // chain.
    bool wasVisible = IsWindowReallyVisible(w);
    RECT oldScreen = WindowScreenRect(w);
    // Must come before w->parent changes, as SiblingList uses it to find the list to leave.
    if (std::vector<HWND> *sib = SiblingList(w))
        RemoveFrom(*sib, hwnd);
    if (np) {
        w->parent = newParent;
        w->owner = 0;
        np->children.push_back(hwnd);
    } else {
        w->parent = 0;
        TopLevelOrder().push_back(hwnd);
        RaiseTopLevel(hwnd);
    }
    if (wasVisible) {
        RegionData r;
        RgnSetRect(r, oldScreen);
        InvalidateExposedBelow(hwnd, r);
    }
    if (IsWindowReallyVisible(w))
        InvalidateTree(hwnd, true);
    MarkScreenDirty();
    PublishTopLevelWindows();
    // A former top-level window reports the desktop as its old parent, which sets success apart
    // from the 0 of the failures above.
    return old ? old : DesktopWindowHandle();
}

HWND GetWindow(HWND hwnd, UINT rel) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return 0;
    // The desktop's children are the top-level windows, which are kept outside its record.
    if (hwnd == DesktopWindowHandle()) {
        if (rel != GW_CHILD || TopLevelOrder().empty())
            return 0;
        return TopLevelOrder().back();
    }
    switch (rel) {
    case GW_OWNER:
        return w->owner;
    case GW_CHILD:
        return w->children.empty() ? 0 : w->children.back();
    default:
        break;
    }
    std::vector<HWND> *sib = SiblingList(w);
    if (!sib || sib->empty())
        return 0;
    int i = IndexOf(*sib, hwnd);
    switch (rel) {
    case GW_HWNDFIRST:
        return sib->back();
    case GW_HWNDLAST:
        return sib->front();
    case GW_HWNDNEXT:
        // Next means further back, hence the lower index: in a list A, B, C with C in front, next
        // after C is B and previous before A is B.
        return i > 0 ? (*sib)[i - 1] : 0;
    case GW_HWNDPREV:
        return i >= 0 && i + 1 < int(sib->size()) ? (*sib)[i + 1] : 0;
    default:
        return 0;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd || hwnd == DesktopWindowHandle()) {
        PlatLock lock(PlatMutex());
        return TopLevelOrder().empty() ? 0 : TopLevelOrder().back();
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() {
    return DesktopWindowHandle();
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    std::string foreignClass;
    {
        PlatLock lock(PlatMutex());
        ATOM atom = 0;
        if (className && IS_INTRESOURCE(className)) {
            // A class given as a small integer is an atom; atom 0 is the same as a null name and
            // matches any class.
            atom = ATOM(uintptr_t(className));
            if (!atom)
                className = nullptr;
        }
        const ClassObj *atomClass = atom ? FindWindowClass(className) : nullptr;
        if (atom && !atomClass)
            return 0;
        std::vector<HWND> &v = TopLevelOrder();
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            WindowObj *w = Wnd(*it);
            // Windows on their way out are not offered, even though their handles still work.
            if (!w || w->destroying)
                continue;
            if (atom) {
                if (atomClass != w->cls)
                    continue;
            } else if (className && strcasecmp(w->className.c_str(), className) != 0)
                continue;
            if (windowName && strcasecmp(w->text.c_str(), windowName) != 0)
                continue;
            return *it;
        }
        if (atom)
            foreignClass = atomClass->name;
        else if (className)
            foreignClass = className;
    }
    // The desktop also holds the windows of the user's other running copies.
    return FindForeignTopLevelWindow(className ? foreignClass.c_str() : nullptr, windowName);
}

HWND WindowFromPoint(POINT screenPt) {
    HWND h = WindowFromScreenPointInternal(screenPt);
    PlatLock lock(PlatMutex());
    // A disabled child does not take the point; its parent answers for it.
    for (WindowObj *w = Wnd(h); w && (w->style & WS_DISABLED) && w->parent; w = Wnd(w->parent))
        h = w->parent;
    // A point that hits no window belongs to the desktop.
    return h ? h : DesktopWindowHandle();
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    PlatLock lock(PlatMutex());
    WindowObj *p = Wnd(parent);
    if (!p)
        return 0;
    // The full window rectangle in client coordinates, frame included: 100 wide with a left inset
    // of 4 runs from -4 to 96.
    RECT whole{-p->clientInset.left, -p->clientInset.top, p->rect.right - p->rect.left - p->clientInset.left,
               p->rect.bottom - p->rect.top - p->clientInset.top};
    if (parent != DesktopWindowHandle() && !PtInRect(&whole, pt))
        return 0;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
        WindowObj *c = Wnd(*it);
        // Only direct children are tried, and hidden, disabled or shaped ones count by their plain
        // rectangle.
        if (c && PtInRect(&c->rect, pt))
            return *it;
    }
    return parent;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc)
        return FALSE;
    // A snapshot, so the callback runs without this function's lock and may create or destroy
    // windows. Handles that die meanwhile are skipped, and new windows do not appear.
    std::vector<HWND> list;
    {
        PlatLock lock(PlatMutex());
        if (!parent || parent == DesktopWindowHandle()) {
            // Without a parent, just the top-level windows are listed, not their children.
            list.assign(TopLevelOrder().rbegin(), TopLevelOrder().rend());
        } else {
            if (!Wnd(parent))
                return FALSE;
            CollectDescendants(parent, list);
        }
    }
    for (HWND h : list) {
        if (!IsWindow(h))
            continue;
        if (!proc(h, lParam))
            break;
    }
    return TRUE;
}

// ---- activation ----------------------------------------------------------------------

HWND GetForegroundWindow() {
    return ActiveWindowInternal();
}
HWND GetActiveWindow() {
    return ActiveWindowInternal();
}

BOOL SetForegroundWindow(HWND hwnd) {
    {
        PlatLock lock(PlatMutex());
        if (!CanActivate(Wnd(hwnd)))
            return FALSE;
    }
    SetActiveInternal(hwnd, WA_ACTIVE, true);
    // Compared afterwards, because the activation may not stick, for instance when a handler
    // activates another window.
    return ActiveWindowInternal() == hwnd;
}

HWND SetActiveWindow(HWND hwnd) {
    {
        PlatLock lock(PlatMutex());
        if (!CanActivate(Wnd(hwnd)))
            return 0;
    }
    return SetActiveInternal(hwnd, WA_ACTIVE, true);
}

// ---- geometry ------------------------------------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool sendMove = false, sendSize = false, activate = false;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w || hwnd == DesktopWindowHandle())
            return FALSE;
        RECT r = w->rect;
        // Starts as the old rectangle. Moving keeps the size and sizing works from the new corner,
        // so either flag can be given alone.
        RECT nr = r;
        if (!(flags & SWP_NOMOVE))
            nr = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        if (!(flags & SWP_NOSIZE)) {
            nr.right = nr.left + std::max(cx, 0);
            nr.bottom = nr.top + std::max(cy, 0);
        }
        // Old geometry and visibility are captured before the record changes; the repainting and
        // the choice of messages below depend on the comparison.
        RECT oldScreen = WindowScreenRect(w);
        bool wasVisible = IsWindowReallyVisible(w);
        SIZE oldClient = ClientSizeOf(w);
        POINT oldOrigin = ClientOriginInParent(w);
        w->rect = nr;
        // New insets must be in place before the client size and origin are measured again.
        if (flags & SWP_FRAMECHANGED)
            RecomputeInsets(w);
        if (!(flags & SWP_NOZORDER))
            PlaceInZOrder(w, insertAfter);
        SIZE newClient = ClientSizeOf(w);
        POINT newOrigin = ClientOriginInParent(w);
        bool sized = (nr.right - nr.left) != (r.right - r.left) || (nr.bottom - nr.top) != (r.bottom - r.top);
        bool moved = nr.left != r.left || nr.top != r.top;
        if (sized || (flags & SWP_FRAMECHANGED))
            RedrawFrameIfAllocated(w);
        if (!(flags & SWP_NOREDRAW) && wasVisible && (moved || sized)) {
            RegionData exposed, now;
            RgnSetRect(exposed, oldScreen);
            RgnSetRect(now, WindowScreenRect(w));
            // Old area minus new area: a 100 wide window moved right by 30 uncovers a strip 30
            // wide for the windows behind it.
            RgnCombine(exposed, exposed, now, RGN_DIFF);
            InvalidateExposedBelow(hwnd, exposed);
            if (newClient.cx != oldClient.cx || newClient.cy != oldClient.cy) {
                // Either redraw style repaints the whole client area. Without them just the gained
                // part is repainted: growing from 100 to 120 wide at height 80 yields the
                // rectangle 100, 0, 120, 80, and shrinking yields none.
                if (w->cls && (w->cls->wc.style & (CS_HREDRAW | CS_VREDRAW))) {
                    InvalidateWindowArea(w, nullptr, true);
                } else {
                    RegionData grown, before;
                    RgnSetRect(grown, RECT{0, 0, newClient.cx, newClient.cy});
                    RgnSetRect(before, RECT{0, 0, oldClient.cx, oldClient.cy});
                    RgnCombine(grown, grown, before, RGN_DIFF);
                    for (const RECT &g : grown.rects)
                        InvalidateWindowArea(w, &g, true);
                }
            }
        }
        // Both tests look at the client area, so an inset change alone can trigger the messages,
        // while a plain z-order change sends neither.
        sendMove = newOrigin.x != oldOrigin.x || newOrigin.y != oldOrigin.y;
        sendSize = newClient.cx != oldClient.cx || newClient.cy != oldClient.cy;
        activate = !(flags & SWP_NOACTIVATE) && CanActivate(w);
        MarkScreenDirty();
    }
    // Uses SetVisibility rather than ShowWindow, so no WM_SHOWWINDOW is sent from here.
    if (flags & SWP_SHOWWINDOW)
        SetVisibility(hwnd, true);
    if (flags & SWP_HIDEWINDOW)
        SetVisibility(hwnd, false);
    SendSizeAndMove(hwnd, sendMove, false);
    SendSizeAndMove(hwnd, false, sendSize);
    if (activate && IsWindowVisible(hwnd))
        ActivateIfPossible(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    if (!SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW))))
        return FALSE;
    if (repaint)
        InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is not passed, so a visible top-level window is activated as well as raised.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, RECT *rect) {
    if (!rect)
        return FALSE;
    if (hwnd == DesktopWindowHandle() && hwnd) {
        PlatLock lock(PlatMutex());
        Surface &s = ScreenSurface();
        *rect = RECT{0, 0, s.w, s.h};
        return TRUE;
    }
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return FALSE;
    *rect = WindowScreenRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT *rect) {
    if (!rect)
        return FALSE;
    if (hwnd && hwnd == DesktopWindowHandle())
        return GetWindowRect(hwnd, rect);
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return FALSE;
    SIZE cs = ClientSizeOf(w);
    *rect = RECT{0, 0, cs.cx, cs.cy};
    return TRUE;
}

namespace {

// Screen position of the client area's corner. Handle 0 and the desktop stand for the screen
// itself, at (0, 0); a dead handle gives false. The caller holds PlatMutex.
bool OriginOf(HWND h, POINT &o) {
    o = POINT{0, 0};
    if (!h || h == DesktopWindowHandle())
        return true;
    WindowObj *w = Wnd(h);
    if (!w)
        return false;
    o = ClientOriginOnScreen(w);
    return true;
}

} // namespace

BOOL ClientToScreen(HWND hwnd, POINT *pt) {
    if (!pt)
        return FALSE;
    PlatLock lock(PlatMutex());
    POINT o;
    // The extra Wnd test rejects handle 0, which OriginOf alone would accept as the screen.
    if (!Wnd(hwnd) || !OriginOf(hwnd, o))
        return FALSE;
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT *pt) {
    if (!pt)
        return FALSE;
    PlatLock lock(PlatMutex());
    POINT o;
    if (!Wnd(hwnd) || !OriginOf(hwnd, o))
        return FALSE;
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT *pts, UINT count) {
    PlatLock lock(PlatMutex());
    POINT a, b;
    if (!OriginOf(from, a) || !OriginOf(to, b))
        return 0;
    // One shift serves all points: from an origin at (100, 50) to one at (30, 20) it is (70, 30).
    // The packed shift is also the result, so 0 can mean either failure or equal origins.
    LONG dx = a.x - b.x, dy = a.y - b.y;
    if (pts) {
        for (UINT i = 0; i < count; i++) {
            pts[i].x += dx;
            pts[i].y += dy;
        }
    }
    return MAKELONG(WORD(dx), WORD(dy));
}

// ---- window shapes -------------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(hwnd);
        if (!w)
            return 0;
        RegionObj *r = rgn ? Regions().Get(rgn) : nullptr;
        if (rgn && !r)
            return 0;
        // A null region removes the shape and makes the window a plain rectangle again.
        w->hasShape = r != nullptr;
        if (r)
            w->shape = r->rgn;
        else
            RgnSetEmpty(w->shape);
    }
    // The window owns the region from now on.
    if (rgn)
        DeleteObject(rgn);
    // The record keeps its own copy of the shape, and the caller's handle has been deleted by now,
    // so the caller must not use it again.
    MarkScreenDirty();
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    RegionObj *r = Regions().Get(rgn);
    if (!w || !r || !w->hasShape)
        return ERROR_REGION;
    // Copied into the caller's region, so later changes to that region do not alter the window.
    // Without a shape the region is left untouched and ERROR_REGION comes back.
    r->rgn = w->shape;
    return RgnComplexity(r->rgn);
}
