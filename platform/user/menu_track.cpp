// Menu tracking: a nested message loop on the user-interface thread that runs a menu bar
// or a popup menu until an item is chosen or the menu is dismissed. Input is read by the
// menu (by screen point for the mouse, so input queued before a popup opened still finds
// it); everything else is dispatched as usual.
#include <algorithm>
#include <atomic>
#include <cctype>

#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/menu_state.h"
#include "platform/user/window_internal.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Runs one menu session at a time, held in g_s. MenuDefWindowProc (through RunBar) and
// TrackPopupMenu start it, and both follow the same order: Begin, WM_INITMENU, RunLoop unless the
// menu is already settled, then Finish. RunLoop hands input to HandleKey and HandleMouse, which
// move the bar selection, push and pop entries of g_s.levels, or call Choose; Finish closes what
// is open and posts the command. Messages sent on the way run the program's own code, so windows
// and menus are checked again afterwards. Cancel reaches the loop through the atomics g_owner and
// g_cancel.
struct Level {
    HMENU menu = 0;
    HWND wnd = 0;
    int sel = -1;
};

// The one tracking session; user-interface thread only.
struct Session {
    bool active = false;
    HWND owner = 0;
    HMENU bar = 0; // 0 for TrackPopupMenu
    // May rest on a grayed item, which is highlighted but neither opens nor chooses.
    int barSel = -1;
    bool dropped = false;  // bar items open their popups when selected
    bool keyboard = false; // mnemonics shown on the bar
    bool notify = true;
    UINT tpm = 0;
    HWND activeAtStart = 0;
    // Open popups from the outermost to the innermost; each later one is a submenu of the one
    // before.
    std::vector<Level> levels;
    bool end = false;
    // Kept apart from id so that an item whose id is 0 still counts as chosen.
    bool chosen = false;
    UINT id = 0;
};

Session g_s;
std::atomic<bool> g_cancel{false};
std::atomic<HWND> g_owner{0}; // the tracked window, for EndMenu from any thread
UINT g_lastKeyDown = 0;       // key of the last key-down taken; 0 after a click

// Highlight selects a bar item without opening it, Click opens its popup with nothing selected,
// and Mnemonic opens it with the first selectable item selected or chooses the command.
enum class Start { Highlight, Click, Mnemonic };

// A copy of the item, usable after the lock is released even if the menu changes meanwhile.
struct ItemInfo {
    bool valid = false;
    UINT flags = 0;
    UINT id = 0;
    HMENU sub = 0;
};

// Takes any index, including the -1 of an empty selection, and returns valid = false when there is
// no such item.
ItemInfo GetItem(HMENU menu, int index) {
    PlatLock lock(PlatMutex());
    MenuObj *m = Menus().Get(menu);
    ItemInfo r;
    if (!m || index < 0 || size_t(index) >= m->items.size())
        return r;
    const MenuItemObj &it = m->items[size_t(index)];
    r.valid = true;
    r.flags = it.flags;
    r.id = it.id;
    r.sub = it.sub;
    return r;
}

bool Selectable(const ItemInfo &it) {
    return it.valid && !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// The next selectable item after cur in direction dir, wrapping; -1 when there is none.
int NextSelectable(HMENU menu, int cur, int dir) {
    PlatLock lock(PlatMutex());
    MenuObj *m = Menus().Get(menu);
    if (!m)
        return -1;
    int n = int(m->items.size());
    for (int k = 1; k <= n; k++) {
        // With 4 items and nothing selected, going forward starts at 0 and going back starts at 3;
        // from 0 going back, (-1 % 4 + 4) % 4 is 3. The last step, k = n, returns to cur itself,
        // so a sole selectable item is found again.
        int i = cur < 0 ? (dir > 0 ? k - 1 : n - k) : ((cur + dir * k) % n + n) % n;
        if (ItemSelectable(m->items[size_t(i)]))
            return i;
    }
    return -1;
}

// Items of menu whose mnemonic is c, in order.
std::vector<int> MnemonicMatches(HMENU menu, char c) {
    std::vector<int> r;
    PlatLock lock(PlatMutex());
    MenuObj *m = Menus().Get(menu);
    if (!m)
        return r;
    // Grayed items match too; they can be highlighted, and Activate or OpenBarOrChoose then
    // refuses them.
    for (size_t i = 0; i < m->items.size(); i++)
        if (!(m->items[i].flags & MF_SEPARATOR) && MenuMnemonic(m->items[i].text) == c)
            r.push_back(int(i));
    return r;
}

// Screen rectangles of a window's bar items and of its strip.
bool BarRects(HWND top, HMENU bar, std::vector<RECT> &items, RECT &strip) {
    PlatLock lock(PlatMutex());
    items.clear();
    WindowObj *w = Wnd(top);
    // Fails when the window has been given another menu since the session began.
    if (!w || w->menu != bar || !MenuBarStripRect(w, strip))
        return false;
    LayoutBar(bar, strip, items);
    RECT wr = WindowScreenRect(w);
    for (RECT &r : items) {
        // With the strip ending at 200, an item at 190..240 is cut to 190..200, and one at
        // 240..280 becomes empty. Empty ones can't be hit, yet they keep their slot, so positions
        // still match the menu.
        r.right = std::min(r.right, strip.right);
        if (r.left >= r.right)
            r = RECT{0, 0, 0, 0};
        else
            OffsetRect(&r, wr.left, wr.top);
    }
    // Moved to the screen last, because the loop above compares against the strip in window
    // coordinates.
    OffsetRect(&strip, wr.left, wr.top);
    return true;
}

int BarItemAt(HWND top, HMENU bar, POINT p, bool *inStrip = nullptr) {
    std::vector<RECT> items;
    RECT strip;
    if (inStrip)
        *inStrip = false;
    if (!BarRects(top, bar, items, strip))
        return -1;
    if (inStrip)
        *inStrip = PtInRect(&strip, p);
    for (size_t i = 0; i < items.size(); i++) {
        ItemInfo it = GetItem(bar, int(i));
        if (PtInRect(&items[i], p) && it.valid && !(it.flags & MF_SEPARATOR))
            return int(i);
    }
    return -1;
}

// Screen rectangle of item i of level l and of the level's window.
bool LevelItemRect(size_t l, int i, RECT &item, RECT &win) {
    // win is already filled when only the item index turns out to be bad.
    if (l >= g_s.levels.size() || !GetWindowRect(g_s.levels[l].wnd, &win))
        return false;
    PlatLock lock(PlatMutex());
    PopupLayout lay;
    LayoutPopup(g_s.levels[l].menu, lay);
    if (i < 0 || size_t(i) >= lay.items.size())
        return false;
    item = lay.items[size_t(i)];
    OffsetRect(&item, win.left, win.top);
    return true;
}

// The innermost popup under p, and its item there (-1 for none or a separator).
bool PopupAt(POINT p, int &level, int &item) {
    // Searched from the innermost out, because a submenu overlaps its parent and lies over it.
    for (int l = int(g_s.levels.size()) - 1; l >= 0; l--) {
        RECT win;
        if (!GetWindowRect(g_s.levels[size_t(l)].wnd, &win) || !PtInRect(&win, p))
            continue;
        level = l;
        item = -1;
        PlatLock lock(PlatMutex());
        PopupLayout lay;
        LayoutPopup(g_s.levels[size_t(l)].menu, lay);
        for (size_t i = 0; i < lay.items.size(); i++) {
            RECT r = lay.items[i];
            OffsetRect(&r, win.left, win.top);
            // GetItem locks PlatMutex while this function already holds it, so the mutex has to
            // allow the same thread to lock it twice.
            if (PtInRect(&r, p) && !(GetItem(g_s.levels[size_t(l)].menu, int(i)).flags & MF_SEPARATOR))
                item = int(i);
        }
        return true;
    }
    return false;
}

bool Alive() {
    return !g_s.end && IsWindow(g_s.owner);
}

// Sends a notification to the window; false when the session cannot go on after it.
bool Notify(UINT msg, WPARAM wp, LPARAM lp) {
    // With TPM_NONOTIFY nothing is sent, but the caller still learns whether the session is alive.
    // An EndMenu called by the handler shows up later, when RunLoop reads g_cancel.
    if (g_s.notify)
        SendMessageA(g_s.owner, msg, wp, lp);
    return Alive();
}

void ShowBar() {
    if (g_s.bar)
        SetBarDisplay(g_s.owner, g_s.barSel, g_s.keyboard);
}

void SetLevelSel(size_t l, int sel) {
    if (l >= g_s.levels.size() || g_s.levels[l].sel == sel)
        return;
    g_s.levels[l].sel = sel;
    SetPopupSelection(g_s.levels[l].wnd, sel);
}

// Closes the innermost first. The entry is popped before DestroyWindow, since destroying a window
// sends messages, and code they run must not find a dying popup in g_s.levels.
void CloseLevelsFrom(size_t l) {
    while (g_s.levels.size() > l) {
        HWND w = g_s.levels.back().wnd;
        g_s.levels.pop_back();
        if (w)
            DestroyWindow(w);
    }
}

// Only records the choice; Finish posts WM_COMMAND once the popups are gone.
void Choose(UINT id) {
    g_s.chosen = true;
    g_s.id = id;
    g_s.end = true;
}

struct Placement {
    enum Kind { Below, Beside, AtPoint } kind = Below;
    RECT anchor{}; // Below: the bar item; Beside: the parent item
    RECT parent{}; // Beside: the parent popup
    POINT pt{};    // AtPoint
    UINT tpm = 0;
};

POINT Place(const Placement &pl, SIZE sz, SIZE scr) {
    POINT at{};
    switch (pl.kind) {
    case Placement::Below:
        at = POINT{pl.anchor.left, pl.anchor.bottom};
        // For a bar item at rows 560..580 on a screen 600 high, a popup 100 high would end at 680,
        // so it goes above the item, at 460.
        if (at.y + sz.cy > scr.cy)
            at.y = pl.anchor.top - sz.cy;
        break;
    case Placement::Beside:
        // Overlaps the parent by its border. Starting kPopupBorder above the parent item puts the
        // submenu's first item level with it.
        at = POINT{pl.parent.right - kPopupBorder, pl.anchor.top - kPopupBorder};
        if (at.x + sz.cx > scr.cx)
            at.x = pl.parent.left - sz.cx + kPopupBorder;
        break;
    case Placement::AtPoint:
        at = pl.pt;
        if (pl.tpm & TPM_CENTERALIGN)
            at.x -= sz.cx / 2;
        else if (pl.tpm & TPM_RIGHTALIGN)
            at.x -= sz.cx;
        if (pl.tpm & TPM_VCENTERALIGN)
            at.y -= sz.cy / 2;
        else if (pl.tpm & TPM_BOTTOMALIGN)
            at.y -= sz.cy;
        break;
    }
    // The lower bound is applied last, so a popup larger than the screen starts at 0 and keeps its
    // first items visible: 900 wide on 800 gives min -100, then 0.
    at.x = std::max<LONG>(0, std::min<LONG>(at.x, scr.cx - sz.cx));
    at.y = std::max<LONG>(0, std::min<LONG>(at.y, scr.cy - sz.cy));
    return at;
}

bool OpenPopup(HMENU sub, int index, const Placement &pl, bool selectFirst) {
    // Sent before the layout is measured, because the handler may add, remove or change items. It
    // may also destroy the menu, hence the second IsMenu test.
    if (!Notify(WM_INITMENUPOPUP, WPARAM(sub), MAKELPARAM(index, FALSE)) || !IsMenu(sub))
        return false;
    PopupLayout lay;
    SIZE scr;
    {
        PlatLock lock(PlatMutex());
        LayoutPopup(sub, lay);
        Surface &s = ScreenSurface();
        scr = SIZE{s.w, s.h};
    }
    if (lay.items.empty())
        return false;
    HWND w = CreateMenuPopupWindow(g_s.owner, sub, Place(pl, lay.size, scr), lay.size);
    if (!w)
        return false;
    g_s.levels.push_back(Level{sub, w, -1});
    // When nothing is selectable this passes -1, which equals the new level's selection and
    // changes nothing.
    if (selectFirst)
        SetLevelSel(g_s.levels.size() - 1, NextSelectable(sub, -1, 1));
    return true;
}

void OpenSubmenu(size_t l, int i, bool selectFirst) {
    ItemInfo it = GetItem(g_s.levels[l].menu, i);
    RECT item, win;
    if (!Selectable(it) || !(it.flags & MF_POPUP) || !LevelItemRect(l, i, item, win))
        return;
    // The item's rectangle was read first; closing the deeper levels then leaves level l as the
    // parent, so each level has at most one open submenu.
    CloseLevelsFrom(l + 1);
    Placement pl;
    pl.kind = Placement::Beside;
    pl.anchor = item;
    pl.parent = win;
    OpenPopup(it.sub, i, pl, selectFirst);
}

void OpenBarPopup(bool selectFirst) {
    // A barSel of -1 gives an invalid item and returns here, before the cast to size_t below.
    ItemInfo it = GetItem(g_s.bar, g_s.barSel);
    if (!Selectable(it) || !(it.flags & MF_POPUP))
        return;
    std::vector<RECT> items;
    RECT strip;
    if (!BarRects(g_s.owner, g_s.bar, items, strip) || size_t(g_s.barSel) >= items.size())
        return;
    Placement pl;
    pl.kind = Placement::Below;
    pl.anchor = items[size_t(g_s.barSel)];
    OpenPopup(it.sub, g_s.barSel, pl, selectFirst);
}

// Enter, Down or a mnemonic on a bar item: its popup opens, or a command is chosen.
void OpenBarOrChoose() {
    ItemInfo it = GetItem(g_s.bar, g_s.barSel);
    if (!Selectable(it))
        return;
    if (it.flags & MF_POPUP)
        OpenBarPopup(true);
    else
        Choose(it.id);
}

void SelectBar(int i, bool open, bool selectFirst) {
    CloseLevelsFrom(0);
    // Destroying the popups can run code that destroys the owner, so the session is checked before
    // it is drawn again.
    if (!Alive())
        return;
    g_s.barSel = i;
    ShowBar();
    if (open)
        OpenBarPopup(selectFirst);
}

void MoveBar(int dir) {
    if (!g_s.bar)
        return;
    // A count of 0 or -1 skips the loop, so the modulo never divides by it. With 3 items, going
    // left from 0 gives 2.
    int n = GetMenuItemCount(g_s.bar);
    for (int k = 1; k <= n; k++) {
        int i = ((g_s.barSel + dir * k) % n + n) % n;
        ItemInfo it = GetItem(g_s.bar, i);
        if (it.valid && !(it.flags & MF_SEPARATOR)) {
            // Read before SelectBar, which closes the popups: an open menu stays open while moving
            // along the bar.
            bool wasOpen = !g_s.levels.empty();
            SelectBar(i, false, false);
            if (wasOpen)
                OpenBarPopup(true);
            return;
        }
    }
}

// Choosing item i of level l: a command ends the menu, a submenu opens.
void Activate(size_t l, int i, bool byKey) {
    ItemInfo it = GetItem(g_s.levels[l].menu, i);
    if (!Selectable(it))
        return;
    if (!(it.flags & MF_POPUP)) {
        Choose(it.id);
        return;
    }
    // The pointer may already have opened this submenu. It is kept, without a second
    // WM_INITMENUPOPUP; a key only moves the selection into it.
    if (l + 1 < g_s.levels.size() && g_s.levels[l + 1].menu == it.sub) {
        if (byKey && g_s.levels[l + 1].sel < 0)
            SetLevelSel(l + 1, NextSelectable(it.sub, -1, 1));
        return;
    }
    OpenSubmenu(l, i, byKey);
}

// The pointer over item i of level l (-1: over no item).
void Hover(size_t l, int i) {
    if (i < 0) {
        // Only the innermost level loses its highlight; a parent keeps showing which item its open
        // submenu belongs to.
        if (l + 1 == g_s.levels.size())
            SetLevelSel(l, -1);
        return;
    }
    // Staying on the same item must not close and reopen its submenu.
    if (g_s.levels[l].sel == i)
        return;
    CloseLevelsFrom(l + 1);
    SetLevelSel(l, i);
    ItemInfo it = GetItem(g_s.levels[l].menu, i);
    if (Selectable(it) && (it.flags & MF_POPUP))
        OpenSubmenu(l, i, false);
}

void HandleMouse(const MSG &m) {
    // The screen point stored with the message is used rather than lParam, whose coordinates
    // depend on the window and message.
    POINT p = m.pt;
    int l = -1, i = -1;
    bool inPopup = PopupAt(p, l, i);
    // A popup may cover part of the bar, so the bar is tested only when no popup is under the
    // pointer.
    int b = (!inPopup && g_s.bar) ? BarItemAt(g_s.owner, g_s.bar, p) : -1;
    switch (m.message) {
    case WM_MOUSEMOVE:
        if (inPopup)
            Hover(size_t(l), i);
        else if (b >= 0 && b != g_s.barSel)
            SelectBar(b, g_s.dropped, false);
        else if (b < 0 && !g_s.levels.empty())
            SetLevelSel(g_s.levels.size() - 1, -1);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        if (inPopup) {
            // A press only highlights, opening a submenu if there is one; a command is chosen on
            // the release, so press, drag and release works.
            Hover(size_t(l), i);
        } else if (b >= 0) {
            if (b == g_s.barSel && g_s.dropped) {
                g_s.end = true; // a second click on the open item closes the menu
            } else {
                g_s.dropped = true;
                SelectBar(b, true, false);
            }
        } else {
            g_s.end = true; // a click anywhere else dismisses the menu
        }
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // A right-button release chooses only if the caller passed TPM_RIGHTBUTTON; bar sessions
        // have tpm 0 and ignore it.
        if (m.message == WM_RBUTTONUP && !(g_s.tpm & TPM_RIGHTBUTTON))
            break;
        if (inPopup && i >= 0) {
            Activate(size_t(l), i, false);
        } else if (b >= 0 && b == g_s.barSel) {
            ItemInfo it = GetItem(g_s.bar, b);
            // Bar popups were opened by the press, so the release matters only for commands placed
            // directly on the bar.
            if (Selectable(it) && !(it.flags & MF_POPUP))
                Choose(it.id);
        }
        break;
    default:
        break;
    }
}

char KeyMnemonic(UINT vk) {
    // Virtual-key codes of letters and digits equal their upper-case ASCII codes, the form
    // MenuMnemonic returns.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return char(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return char('0' + (vk - VK_NUMPAD0));
    return 0;
}

void HandleKey(const MSG &m) {
    // Key releases and character messages end here: the loop neither dispatches nor translates
    // them, so the window does not see them.
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
        return;
    UINT vk = UINT(m.wParam);
    if (!g_s.keyboard) {
        g_s.keyboard = true;
        ShowBar();
    }
    size_t n = g_s.levels.size();
    switch (vk) {
    case VK_MENU:
    case VK_F10:
        g_s.end = true;
        return;
    case VK_ESCAPE:
        if (n == 0) {
            g_s.end = true;
            return;
        }
        // Esc closes one level at a time. When the last popup of a bar closes, its item stays
        // highlighted and dropped is cleared, so moving the pointer along the bar no longer opens
        // popups.
        CloseLevelsFrom(n - 1);
        if (g_s.levels.empty()) {
            if (!g_s.bar)
                g_s.end = true;
            g_s.dropped = false;
        }
        return;
    case VK_UP:
    case VK_DOWN:
        if (n == 0) {
            if (g_s.bar) {
                g_s.dropped = true;
                OpenBarOrChoose();
            }
            return;
        }
        if (int next = NextSelectable(g_s.levels[n - 1].menu, g_s.levels[n - 1].sel, vk == VK_DOWN ? 1 : -1);
            next >= 0)
            SetLevelSel(n - 1, next);
        return;
    case VK_LEFT:
        // In a submenu Left goes back to the parent; from the first popup or the bare bar it moves
        // to the neighbouring item, which does nothing without a bar.
        if (n >= 2)
            CloseLevelsFrom(n - 1);
        else
            MoveBar(-1);
        return;
    case VK_RIGHT:
        if (n > 0) {
            // d refers into g_s.levels, and opening a submenu can move the vector's elements, so d
            // must not be used after OpenSubmenu.
            const Level &d = g_s.levels[n - 1];
            ItemInfo it = GetItem(d.menu, d.sel);
            if (Selectable(it) && (it.flags & MF_POPUP)) {
                OpenSubmenu(n - 1, d.sel, true);
                return;
            }
        }
        MoveBar(1);
        return;
    case VK_RETURN:
        if (n == 0) {
            if (g_s.bar) {
                g_s.dropped = true;
                OpenBarOrChoose();
            }
        } else if (g_s.levels[n - 1].sel >= 0) {
            Activate(n - 1, g_s.levels[n - 1].sel, true);
        }
        return;
    default:
        break;
    }
    char c = KeyMnemonic(vk);
    if (!c)
        return;
    if (n == 0) {
        std::vector<int> hits = g_s.bar ? MnemonicMatches(g_s.bar, c) : std::vector<int>{};
        if (!hits.empty()) {
            g_s.dropped = true;
            // Selected without opening, so that OpenBarOrChoose can handle a popup and a plain
            // command alike.
            SelectBar(hits[0], false, false);
            OpenBarOrChoose();
        }
        return;
    }
    const Level &d = g_s.levels[n - 1];
    std::vector<int> hits = MnemonicMatches(d.menu, c);
    if (hits.empty())
        return;
    if (hits.size() == 1) {
        SetLevelSel(n - 1, hits[0]);
        Activate(n - 1, hits[0], true);
        return;
    }
    // Several items share the letter: each press selects the next of them.
    int pick = hits[0];
    // With matches 1, 4 and 6, a selection of 4 moves to 6; from 6 no match is larger, so pick
    // stays at hits[0], 1.
    for (int h : hits)
        if (h > d.sel) {
            pick = h;
            break;
        }
    SetLevelSel(n - 1, pick);
}

// Levels whose window or menu went away take the levels below them along.
void DropDeadLevels() {
    for (size_t l = 0; l < g_s.levels.size(); l++) {
        if (!IsWindow(g_s.levels[l].wnd) || !IsMenu(g_s.levels[l].menu)) {
            // This closes the deeper levels as well, so there is nothing left to check.
            CloseLevelsFrom(l);
            return;
        }
    }
}

void RunLoop() {
    bool idleSent = false;
    while (!g_s.end) {
        // exchange reads and clears the flag in one step, so a cancel set by another thread is not
        // lost in between.
        if (g_cancel.exchange(false))
            break;
        if (!IsWindow(g_s.owner) || GetCapture() != g_s.owner || GetActiveWindow() != g_s.activeAtStart)
            break;
        if (g_s.bar && !IsMenu(g_s.bar))
            break;
        DropDeadLevels();
        // A popup menu is over once its last level closes, while a bar can go on with only a
        // highlighted item.
        if (g_s.levels.empty() && !g_s.bar)
            break;
        MSG m;
        if (!PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
            // WM_ENTERIDLE is sent once per idle stretch. Its handler may cancel, post or destroy
            // something, so the loop starts over and repeats its checks before it blocks in
            // WaitMessage.
            if (!idleSent) {
                idleSent = true;
                HWND top = g_s.levels.empty() ? 0 : g_s.levels.back().wnd;
                SendMessageA(g_s.owner, WM_ENTERIDLE, MSGF_MENU, LPARAM(top));
                continue;
            }
            WaitMessage();
            continue;
        }
        idleSent = false;
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam)); // the outer loop must see it
            break;
        }
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
            HandleKey(m);
        else if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) || m.message == WM_NCLBUTTONDOWN)
            HandleMouse(m);
        else
            DispatchMessageA(&m);
    }
}

bool Begin(HWND owner, HMENU bar, UINT tpm) {
    if (g_s.active || !OnUiThread())
        return false;
    g_s = Session{};
    g_s.active = true;
    g_s.owner = owner;
    g_s.bar = bar;
    g_s.tpm = tpm;
    g_s.notify = !(tpm & TPM_NONOTIFY);
    g_s.activeAtStart = GetActiveWindow();
    // Cleared before g_owner is set: Cancel ignores calls while g_owner is 0, and one that comes
    // after this point must be kept.
    g_cancel = false;
    g_owner = owner;
    SetCapture(owner);
    SetCursor(LoadCursorA(0, IDC_ARROW)); // the menu takes the pointer from the window
    return true;
}

// Closes what is open and returns the chosen id (0 for none), posting WM_COMMAND unless
// the caller takes the id.
UINT Finish() {
    CloseLevelsFrom(0);
    if (g_s.bar)
        SetBarDisplay(0, -1, false);
    HWND owner = g_s.owner;
    // If another window has taken the capture, it is left alone.
    if (IsWindow(owner) && GetCapture() == owner)
        ReleaseCapture();
    // post and id are worked out before g_s is reset. The reset comes before the command is
    // posted, so its handler can start a new menu.
    bool post = g_s.chosen && g_s.notify && !(g_s.tpm & TPM_RETURNCMD) && IsWindow(owner);
    UINT id = g_s.chosen ? g_s.id : 0;
    g_s = Session{};
    g_owner = 0;
    g_cancel = false;
    g_lastKeyDown = 0; // the release of an Alt that closed the menu must not open it again
    if (post)
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return id;
}

void RunBar(HWND top, int item, Start how) {
    HMENU bar;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(top);
        if (!w || !HasMenuBar(w) || !Menus().Get(w->menu))
            return;
        bar = w->menu;
    }
    // Alt or F10 starts at position 0, provided the bar has at least one selectable item.
    if (item < 0)
        item = NextSelectable(bar, -1, 1) >= 0 ? 0 : -1;
    if (item < 0 || !Begin(top, bar, 0))
        return;
    g_s.keyboard = how != Start::Click;
    // The WM_INITMENU handler may have removed items or destroyed the menu (count -1), so the
    // position is checked again.
    if (Notify(WM_INITMENU, WPARAM(bar), 0) && item < GetMenuItemCount(bar)) {
        g_s.dropped = how != Start::Highlight;
        SelectBar(item, how == Start::Click, false);
        if (how == Start::Mnemonic)
            OpenBarOrChoose();
        // A quick click on a command of the bar may be over before the menu took the mouse:
        // its release was not seen by the loop, so the command is chosen now.
        ItemInfo it = GetItem(bar, item);
        if (how == Start::Click && Selectable(it) && !(it.flags & MF_POPUP) &&
            !(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
            Choose(it.id);
        else
            RunLoop();
    }
    // Must run on each path after Begin succeeds; otherwise g_s.active stays set and no later menu
    // can start.
    Finish();
}

// h may be a child window; its top-level window is looked at. bar is written in either case, with
// 0 when there is no usable menu.
HWND TopLevelWithBar(HWND h, HMENU &bar) {
    PlatLock lock(PlatMutex());
    HWND top = TopLevelOf(h);
    WindowObj *w = Wnd(top);
    bar = w && HasMenuBar(w) && Menus().Get(w->menu) ? w->menu : 0;
    return bar ? top : 0;
}

void Cancel() {
    HWND owner = g_owner.load();
    if (!owner)
        return;
    // Set before the message is posted, so that the loop finds the flag when it wakes.
    g_cancel = true;
    // A loop waiting for messages wakes for a posted one; on its own thread it looks
    // at the flag before it waits.
    if (!OnUiThread() || InSendMessage())
        PostMessageA(owner, WM_NULL, 0, 0);
}

} // namespace

// True means the message is dealt with, with the result in r. For a menu that starts, this returns
// only after the session has ended.
bool MenuDefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT &r) {
    r = 0;
    switch (msg) {
    case WM_NCLBUTTONDOWN: {
        HMENU bar;
        HWND top = TopLevelWithBar(h, bar);
        if (wp != HTMENU || !top)
            return false;
        int item = BarItemAt(top, bar, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (item >= 0)
            RunBar(top, item, Start::Click);
        // A click on the strip beside the items is consumed without starting a session.
        return true;
    }
    case WM_SYSKEYUP: {
        // Alt or F10 pressed and released with no other key between opens the bar.
        if ((wp != VK_MENU && wp != VK_F10) || g_lastKeyDown != wp)
            return false;
        g_lastKeyDown = 0;
        HMENU bar;
        HWND top = TopLevelWithBar(h, bar);
        if (!top)
            return false;
        RunBar(top, -1, Start::Highlight);
        return true;
    }
    case WM_SYSCHAR: {
        unsigned char c = static_cast<unsigned char>(wp & 0xff);
        HMENU bar;
        HWND top = TopLevelWithBar(h, bar);
        // The limit of 0x80 keeps code-page bytes out; only ASCII letters and digits can match,
        // after conversion to upper case ('f' finds 'F').
        if (!top || c >= 0x80 || !std::isalnum(c))
            return false;
        std::vector<int> hits = MnemonicMatches(bar, char(std::toupper(c)));
        if (hits.empty())
            return false;
        RunBar(top, hits[0], Start::Mnemonic);
        return true;
    }
    case WM_CANCELMODE:
        if (g_owner.load() == h)
            Cancel();
        // Returns false even after cancelling, so the caller goes on with its own handling of the
        // message.
        return false;
    default:
        return false;
    }
}

void MenuNoteInputTaken(const MSG &m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        g_lastKeyDown = UINT(m.wParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
        // A click between pressing and releasing Alt keeps that release from opening the bar.
        g_lastKeyDown = 0;
        break;
    default:
        break;
    }
}

void MenuTrackWindowGone(HWND h) {
    if (g_owner.load() == h)
        Cancel();
}

void MenuResetForTests() {
    g_lastKeyDown = 0;
    g_cancel = false;
    SetBarDisplay(0, -1, false);
}

} // namespace plat

using namespace plat;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *) {
    // Begin comes last because it takes the capture and marks the session active, which bad
    // arguments must not cause.
    if (!IsMenu(menu) || !IsWindow(owner) || !Begin(owner, 0, flags))
        return FALSE;
    Placement pl;
    pl.kind = Placement::AtPoint;
    pl.pt = POINT{x, y};
    pl.tpm = flags;
    // Finish runs even if the popup could not open. Without TPM_RETURNCMD the result is then still
    // TRUE, as it is when the menu is dismissed.
    if (Notify(WM_INITMENU, WPARAM(menu), 0) && OpenPopup(menu, 0, pl, false))
        RunLoop();
    UINT id = Finish();
    return (flags & TPM_RETURNCMD) ? BOOL(id) : TRUE;
}

BOOL EndMenu() {
    Cancel();
    return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT pos, RECT *rect) {
    if (!rect || !IsMenu(menu))
        return FALSE;
    std::vector<RECT> items;
    RECT strip;
    HMENU bar;
    HWND top = TopLevelWithBar(hwnd, bar);
    if (top && bar == menu && BarRects(top, bar, items, strip)) {
        if (pos >= items.size())
            return FALSE;
        *rect = items[pos];
        return TRUE;
    }
    for (size_t l = 0; l < g_s.levels.size(); l++) {
        RECT win;
        // A position too large for int turns negative in the cast, and LevelItemRect rejects it.
        if (g_s.levels[l].menu == menu && LevelItemRect(l, int(pos), *rect, win))
            return TRUE;
    }
    return FALSE;
}
