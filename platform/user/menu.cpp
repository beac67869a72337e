// Menu records: building and changing menus, item state, named menus, and the menus of
// windows (class menus at creation, destruction with the window).
#include "platform/user/menu.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/kernel/codepage.h"
#include "platform/user/menu_state.h"
#include "platform/user/window_internal.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Submenus nest; a menu appended below itself must not send a search round forever.
constexpr int kMaxDepth = 16;

// Flags an item keeps from the caller. MF_BYPOSITION and the like only steer the call they are
// passed to, so MakeItem masks them off before storing.
constexpr UINT kKeptFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK;

// A registered builder function; the name is the ResourceKey form, so string and integer names
// share one list.
struct NamedMenu {
    std::string name;
    MenuBuilder build;
};

// Built on first use, so a registration made during static initialization finds a ready list.
// Register and load both hold PlatMutex while they use it.
std::vector<NamedMenu> &NamedMenus() {
    static std::vector<NamedMenu> v;
    return v;
}

// Turns a name into its list key: the integer resource 7 becomes "#7", which the string "#7" also
// matches. Null counts as an integer here, so callers reject it first.
std::string ResourceKey(LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return '#' + std::to_string(uintptr_t(name));
    return name;
}

HMENU NewMenu(bool bar) {
    auto *m = new MenuObj;
    m->bar = bar;
    return Menus().Add(m);
}

// Depth-first search in item order: a submenu is searched where its popup item stands, so with
// duplicate ids the first one met wins. On success out names the menu that really holds the item,
// which may be a submenu. It carries a raw pointer and an index, so the caller must hold PlatMutex
// for as long as it uses them.
bool FindByCommand(HMENU menu, UINT id, MenuItemRef &out, int depth) {
    if (depth > kMaxDepth)
        return false;
    MenuObj *m = Menus().Get(menu);
    if (!m)
        return false;
    for (size_t i = 0; i < m->items.size(); i++) {
        const MenuItemObj &it = m->items[i];
        // A popup item is never matched by its own id; only what lies below it is searched.
        if (it.flags & MF_POPUP) {
            if (FindByCommand(it.sub, id, out, depth + 1))
                return true;
        } else if (it.id == id && !(it.flags & MF_SEPARATOR)) {
            out = MenuItemRef{menu, m, int(i)};
            return true;
        }
    }
    return false;
}

// Destroys a menu and the submenus its items name. Each record leaves the table before its
// submenus are visited, so a menu reached twice is simply not found the second time.
void DestroyMenuTree(HMENU menu, int depth) {
    if (depth > kMaxDepth)
        return;
    // The handles are copied because the record is deleted before the recursion, which runs with
    // this level's lock released.
    std::vector<HMENU> subs;
    {
        PlatLock lock(PlatMutex());
        MenuObj *m = Menus().Remove(menu);
        if (!m)
            return;
        for (const MenuItemObj &it : m->items)
            if (it.flags & MF_POPUP)
                subs.push_back(it.sub);
        delete m;
    }
    for (HMENU s : subs)
        DestroyMenuTree(s, depth + 1);
}

// Fills an item from AppendMenu-style arguments. False for kinds the layer does not draw.
bool MakeItem(HMENU owner, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text, MenuItemObj &it) {
    if (flags & (MF_BITMAP | MF_OWNERDRAW))
        return false;
    it = MenuItemObj{};
    it.flags = flags & kKeptFlags;
    // A separator keeps nothing else: id, text and the other flags passed with it are dropped.
    if (flags & MF_SEPARATOR) {
        it.flags = MF_SEPARATOR;
        return true;
    }
    if (flags & MF_POPUP) {
        HMENU sub = HMENU(idOrSubmenu);
        // Refuses a dead submenu handle and a menu placed directly in itself. Longer loops are not
        // detected here; the depth limit ends searches through them.
        if (sub == owner || !Menus().Get(sub))
            return false;
        it.sub = sub;
    } else {
        it.id = UINT(idOrSubmenu);
    }
    if (text && !IS_INTRESOURCE(text))
        it.text = text;
    return true;
}

} // namespace

// The table behind the menu handles. A handle whose menu is gone yields null from Get, which the
// functions here test before using the record.
HandleTable<MenuObj, HKind::Menu> &Menus() {
    static HandleTable<MenuObj, HKind::Menu> t;
    return t;
}

// By position only the given menu is looked at; by command its submenus are searched too. The
// result is valid only while the caller holds PlatMutex and the item list is unchanged.
bool FindMenuItem(HMENU menu, UINT item, UINT flags, MenuItemRef &out) {
    if (flags & MF_BYPOSITION) {
        MenuObj *m = Menus().Get(menu);
        if (!m || item >= m->items.size())
            return false;
        out = MenuItemRef{menu, m, int(item)};
        return true;
    }
    return FindByCommand(menu, item, out, 0);
}

// Splits raw item text into label, shortcut and mnemonic, the last being a byte offset into the
// label or negative when there is none. "&Open\tCtrl+O" gives "Open", "Ctrl+O" and 0; "Save &&
// E&xit" gives "Save & Exit" and 8.
MenuLabel ParseMenuText(const std::string &raw) {
    MenuLabel r;
    size_t n = raw.size();
    bool shortcut = false;
    for (size_t i = 0; i < n; i++) {
        char c = raw[i];
        // After the first tab everything is copied as it stands, further tabs and ampersands
        // included.
        if (shortcut) {
            r.shortcut += c;
            continue;
        }
        if (c == '\t') {
            shortcut = true;
            continue;
        }
        // Both bytes of a double-byte character are copied together, so the trail byte is never
        // tested as a marker.
        if (IsDBCSLeadByte(BYTE(c)) && i + 1 < n) {
            r.label += c;
            r.label += raw[++i];
            continue;
        }
        // A doubled ampersand is a literal one. A single one marks the next character if no
        // mnemonic is set yet; otherwise it is dropped. Before a tab or at the end it marks
        // nothing, since no label character would stand at that offset.
        if (c == '&') {
            if (i + 1 < n && raw[i + 1] == '&') {
                r.label += '&';
                i++;
            } else if (i + 1 < n && raw[i + 1] != '\t' && r.mnemonic < 0) {
                r.mnemonic = int(r.label.size());
            }
            continue;
        }
        r.label += c;
    }
    return r;
}

// The mnemonic as an upper-case ASCII letter or digit, or 0 when there is none or it is another
// character, such as a double-byte one. "&Open" gives 'O'.
char MenuMnemonic(const std::string &raw) {
    MenuLabel l = ParseMenuText(raw);
    if (l.mnemonic < 0)
        return 0;
    unsigned char c = static_cast<unsigned char>(l.label[size_t(l.mnemonic)]);
    if (c >= 0x80 || !std::isalnum(c))
        return 0;
    return char(std::toupper(c));
}

// Gives a top-level window its class menu if it has none yet. The name and instance are copied out
// under the lock because LoadMenuA runs the program's builder, which must not be called with the
// lock held.
void AttachClassMenu(HWND h) {
    std::string name;
    HINSTANCE instance = 0;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w || w->parent || w->menu || !w->cls || w->cls->menuName.empty())
            return;
        name = w->cls->menuName;
        instance = w->instance;
    }
    HMENU m = LoadMenuA(instance, name.c_str());
    if (!m)
        return;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        // The builder ran unlocked, so the window may have gone or been given a menu meanwhile.
        // The new menu then has no owner and is destroyed below.
        if (w && !w->menu) {
            w->menu = m;
            RedrawMenuBarStrip(w);
            return;
        }
    }
    DestroyMenu(m);
}

// Menu tracking is told first, while the window's menu still exists. The handle is then cleared
// from the window under the lock, so the window no longer names the menu when it is destroyed.
void MenuOnWindowDestroyed(HWND h) {
    MenuTrackWindowGone(h);
    HMENU m = 0;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w)
            return;
        m = w->menu;
        w->menu = 0;
    }
    if (m)
        DestroyMenu(m);
}

} // namespace plat

using namespace plat;

// ---- building --------------------------------------------------------------------------

HMENU CreateMenu() {
    return NewMenu(true);
}

HMENU CreatePopupMenu() {
    return NewMenu(false);
}

// Takes the submenus along. A parent item that named this menu keeps the dead handle; GetSubMenu
// then returns 0 for it and searches pass over it.
BOOL DestroyMenu(HMENU menu) {
    if (!IsMenu(menu))
        return FALSE;
    DestroyMenuTree(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return Menus().Get(menu) != nullptr;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    PlatLock lock(PlatMutex());
    MenuObj *m = Menus().Get(menu);
    MenuItemObj it;
    if (!m || !MakeItem(menu, flags, idOrSubmenu, text, it))
        return FALSE;
    m->items.push_back(std::move(it));
    return TRUE;
}

// Inserts in front of the item found. By command, pos is an id and the new item lands in whichever
// submenu holds that id.
BOOL InsertMenuA(HMENU menu, UINT pos, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    PlatLock lock(PlatMutex());
    MenuObj *m = Menus().Get(menu);
    if (!m)
        return FALSE;
    MenuItemRef at;
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: 0xFFFFFFFF in a menu of three items becomes index 3.
        at = MenuItemRef{menu, m, int(std::min<size_t>(pos, m->items.size()))};
    } else if (!FindByCommand(menu, pos, at, 0)) {
        return FALSE;
    }
    MenuItemObj it;
    // The owner passed is the menu that receives the item, not the one the search began at, so the
    // self-nesting test looks at the right menu.
    if (!MakeItem(at.menu, flags, idOrSubmenu, text, it))
        return FALSE;
    at.obj->items.insert(at.obj->items.begin() + at.index, std::move(it));
    return TRUE;
}

// Replaces the whole item; a radio mark or check not given again is lost, and only the item data
// carries over. Nothing changes if the new item is refused.
BOOL ModifyMenuA(HMENU menu, UINT pos, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    HMENU oldSub = 0;
    {
        PlatLock lock(PlatMutex());
        MenuItemRef ref;
        MenuItemObj it;
        if (!FindMenuItem(menu, pos, flags, ref) || !MakeItem(ref.menu, flags, idOrSubmenu, text, it))
            return FALSE;
        MenuItemObj &old = ref.Item();
        // A submenu the new item reuses must survive. Any other is destroyed, but only after the
        // lock is released and the item no longer names it.
        if ((old.flags & MF_POPUP) && old.sub != it.sub)
            oldSub = old.sub;
        it.data = old.data;
        old = std::move(it);
    }
    if (oldSub)
        DestroyMenu(oldSub);
    return TRUE;
}

// Removes the item and destroys its submenu, unlike RemoveMenu.
BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags) {
    HMENU sub = 0;
    {
        PlatLock lock(PlatMutex());
        MenuItemRef ref;
        if (!FindMenuItem(menu, pos, flags, ref))
            return FALSE;
        // Read before the erase, after which the reference no longer denotes this item.
        if (ref.Item().flags & MF_POPUP)
            sub = ref.Item().sub;
        ref.obj->items.erase(ref.obj->items.begin() + ref.index);
    }
    if (sub)
        DestroyMenu(sub);
    return TRUE;
}

// Takes the item out but leaves its submenu alive, so the caller can attach it elsewhere or must
// destroy it.
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags) {
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    if (!FindMenuItem(menu, pos, flags, ref))
        return FALSE;
    ref.obj->items.erase(ref.obj->items.begin() + ref.index);
    return TRUE;
}

// ---- state -----------------------------------------------------------------------------

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    // All bits set means not found, which keeps it apart from 0, the answer for an item that was
    // unchecked.
    if (!FindMenuItem(menu, item, flags, ref))
        return DWORD(-1);
    MenuItemObj &it = ref.Item();
    DWORD prev = it.flags & MF_CHECKED;
    if (flags & MF_CHECKED)
        it.flags |= MF_CHECKED;
    else
        it.flags &= ~UINT(MF_CHECKED);
    return prev;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    if (!FindMenuItem(menu, item, flags, ref))
        return -1;
    MenuItemObj &it = ref.Item();
    BOOL prev = BOOL(it.flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so flags with neither of them enable the item.
    it.flags = (it.flags & ~UINT(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return prev;
}

// Checks one item of a group and clears the rest. The range applies to the menu that holds the
// checked item, even if that is a submenu. With ids 10 to 12 and check 11, 10 and 12 are cleared
// and 11 gets the radio mark.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    if (first > last || !FindMenuItem(menu, check, flags, ref))
        return FALSE;
    bool byPos = flags & MF_BYPOSITION;
    for (size_t i = 0; i < ref.obj->items.size(); i++) {
        MenuItemObj &it = ref.obj->items[i];
        UINT key = byPos ? UINT(i) : it.id;
        if (it.flags & (MF_SEPARATOR | MF_POPUP) || key < first || key > last)
            continue;
        // Compares positions rather than ids, so of several items sharing the id only the one
        // found is marked.
        if (int(i) == ref.index) {
            it.flags |= MF_CHECKED;
            it.radio = true;
        } else {
            it.flags &= ~UINT(MF_CHECKED);
            it.radio = false;
        }
    }
    return TRUE;
}

// For a popup the item count sits above the low flag byte: three items and MF_POPUP (0x10) give
// 0x310. The count is capped at 255 to fit eight bits, and is 0 if the submenu is gone.
UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    if (!FindMenuItem(menu, item, flags, ref))
        return UINT(-1);
    const MenuItemObj &it = ref.Item();
    if (it.flags & MF_POPUP) {
        MenuObj *sub = Menus().Get(it.sub);
        UINT count = sub ? UINT(std::min<size_t>(sub->items.size(), 255)) : 0;
        return (count << 8) | (it.flags & 0xFF);
    }
    return it.flags;
}

int GetMenuItemCount(HMENU menu) {
    PlatLock lock(PlatMutex());
    MenuObj *m = Menus().Get(menu);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    // Negative positions are refused before the cast to unsigned.
    if (pos < 0 || !FindMenuItem(menu, UINT(pos), MF_BYPOSITION, ref))
        return UINT(-1);
    const MenuItemObj &it = ref.Item();
    return (it.flags & MF_POPUP) ? UINT(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    if (pos < 0 || !FindMenuItem(menu, UINT(pos), MF_BYPOSITION, ref))
        return 0;
    const MenuItemObj &it = ref.Item();
    return (it.flags & MF_POPUP) && Menus().Get(it.sub) ? it.sub : 0;
}

// Copies the raw text, ampersands and shortcut included, as far as it fits with its terminator,
// and returns the bytes copied: "Save" with max 3 gives "Sa" and 2. Without a buffer, or with max
// 0, it returns the full length.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buf, int max, UINT flags) {
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    if (!FindMenuItem(menu, item, flags, ref)) {
        if (buf && max > 0)
            buf[0] = 0;
        return 0;
    }
    const std::string &t = ref.Item().text;
    if (!buf || max == 0)
        return int(t.size());
    if (max < 0)
        return 0;
    size_t n = std::min(t.size(), size_t(max) - 1);
    std::memcpy(buf, t.data(), n);
    buf[n] = 0;
    return int(n);
}

// Fills only the fields that fMask asks for.
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA *info) {
    if (!info)
        return FALSE;
    PlatLock lock(PlatMutex());
    MenuItemRef ref;
    if (!FindMenuItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, ref))
        return FALSE;
    const MenuItemObj &it = ref.Item();
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = (it.flags & MF_SEPARATOR ? UINT(MFT_SEPARATOR) : UINT(MFT_STRING)) |
                      (it.radio ? UINT(MFT_RADIOCHECK) : 0u) | (it.flags & (MF_MENUBARBREAK | MF_MENUBREAK));
    if (info->fMask & MIIM_STATE)
        info->fState = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE);
    if (info->fMask & MIIM_ID)
        info->wID = it.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = (it.flags & MF_POPUP) ? it.sub : 0;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it.data;
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        // On entry cch is the buffer size including the terminator; on return it is the full text
        // length, even if the copy was cut short. It must therefore be set again before the
        // structure is reused.
        if (info->dwTypeData && info->cch > 0) {
            size_t n = std::min(it.text.size(), size_t(info->cch) - 1);
            std::memcpy(info->dwTypeData, it.text.data(), n);
            info->dwTypeData[n] = 0;
        }
        info->cch = UINT(it.text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA *info) {
    if (!info)
        return FALSE;
    HMENU oldSub = 0;
    {
        PlatLock lock(PlatMutex());
        MenuItemRef ref;
        if (!FindMenuItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, ref))
            return FALSE;
        // Checked before any field is written, so a refused submenu leaves the item as it was. A
        // zero handle passes and detaches the present submenu.
        if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu &&
            (info->hSubMenu == ref.menu || !Menus().Get(info->hSubMenu)))
            return FALSE;
        MenuItemObj &it = ref.Item();
        if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) {
            it.radio = info->fType & MFT_RADIOCHECK;
            it.flags = (it.flags & ~UINT(MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK)) |
                       (info->fType & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK));
        }
        // The state bits are replaced as a set: an fState of 0 enables, unchecks and unhighlights
        // the item.
        if (info->fMask & MIIM_STATE)
            it.flags = (it.flags & ~UINT(MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE)) |
                       (info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE));
        if (info->fMask & MIIM_ID)
            it.id = info->wID;
        if (info->fMask & MIIM_SUBMENU) {
            // The old submenu is destroyed after the lock is released, unless the same handle is
            // being set again.
            if ((it.flags & MF_POPUP) && it.sub != info->hSubMenu)
                oldSub = it.sub;
            it.sub = info->hSubMenu;
            it.flags = info->hSubMenu ? (it.flags | MF_POPUP) : (it.flags & ~UINT(MF_POPUP));
        }
        if (info->fMask & MIIM_DATA)
            it.data = info->dwItemData;
        // Follows the type change above, so an item just turned into a separator keeps its old
        // text and one just turned back can take new text. A null text pointer empties the text.
        if ((info->fMask & (MIIM_TYPE | MIIM_STRING)) && !(it.flags & MF_SEPARATOR))
            it.text = info->dwTypeData && !IS_INTRESOURCE(info->dwTypeData) ? info->dwTypeData : "";
    }
    if (oldSub)
        DestroyMenu(oldSub);
    return TRUE;
}

// ---- named menus -------------------------------------------------------------------------

void RegisterMenuResource(LPCSTR name, MenuBuilder build) {
    if (!name || (!IS_INTRESOURCE(name) && !name[0]))
        return;
    std::string key = ResourceKey(name);
    PlatLock lock(PlatMutex());
    auto &v = NamedMenus();
    for (auto it = v.begin(); it != v.end(); ++it) {
        // Names match without regard to case. A match is replaced in place, keeping one entry per
        // name; a null builder removes it. The return below matters, as the erase invalidates the
        // iterator.
        if (strcasecmp(it->name.c_str(), key.c_str()) == 0) {
            if (build)
                it->build = build;
            else
                v.erase(it);
            return;
        }
    }
    if (build)
        v.push_back(NamedMenu{key, build});
}

// Runs the builder registered under the name; the instance is ignored, so all modules share one
// set of names. Unknown names give 0.
HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
    if (!name)
        return 0;
    std::string key = ResourceKey(name);
    MenuBuilder build = nullptr;
    {
        PlatLock lock(PlatMutex());
        for (const NamedMenu &m : NamedMenus())
            if (strcasecmp(m.name.c_str(), key.c_str()) == 0)
                build = m.build;
    }
    if (!build)
        return 0;
    HMENU m = build(); // the program's code: no lock held
    // The builder's result is checked, so a dead handle is returned as 0.
    return IsMenu(m) ? m : 0;
}

// ---- windows -----------------------------------------------------------------------------

BOOL DrawMenuBar(HWND hwnd) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(hwnd);
    if (!w)
        return FALSE;
    // A window without a menu bar has nothing to redraw, yet the call succeeds; only a stale
    // window gives FALSE.
    if (HasMenuBar(w))
        RedrawMenuBarStrip(w);
    return TRUE;
}

// Windows have no system menu in this layer, so the answer is 0 whatever is passed.
HMENU GetSystemMenu(HWND, BOOL) {
    return 0;
}
