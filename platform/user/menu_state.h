// Menus as the layer keeps them, shared by menu.cpp (records and calls), menu_draw.cpp
// (layout, drawing, popup windows) and menu_track.cpp (tracking loop).
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/user/menu.h"
#include "platform/types.h"

namespace plat {

struct MenuItemObj {
    UINT flags = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MF_*BREAK, MF_HILITE
    UINT id = 0;
    HMENU sub = 0; // MF_POPUP items
    bool radio = false;
    uintptr_t data = 0;
    std::string text;
};

struct MenuObj {
    bool bar = false;
    std::vector<MenuItemObj> items;
};

HandleTable<MenuObj, HKind::Menu> &Menus();

// An item found by position or by command (under PlatMutex).
struct MenuItemRef {
    HMENU menu = 0; // the menu that holds the item
    MenuObj *obj = nullptr;
    int index = -1;
    MenuItemObj &Item() const { return obj->items[size_t(index)]; }
};
// MF_BYPOSITION: item is a position in menu. Otherwise a command id searched in menu and
// its submenus, depth first in item order.
bool FindMenuItem(HMENU menu, UINT item, UINT flags, MenuItemRef &out);

inline bool ItemSelectable(const MenuItemObj &it) {
    return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// An item text split for drawing: the label with '&' markers removed, the byte index of
// the mnemonic character in it (-1 for none), and the shortcut label after a tab.
struct MenuLabel {
    std::string label;
    int mnemonic = -1;
    std::string shortcut;
};
MenuLabel ParseMenuText(const std::string &raw);
// The mnemonic as an upper-case ASCII letter or digit, 0 when there is none.
char MenuMnemonic(const std::string &raw);

// ---- menu_draw.cpp (layout and pixels) -------------------------------------------------
constexpr int kPopupBorder = 3;

// Item rectangles of a popup in its window's coordinates, and the window size
// (under PlatMutex).
struct PopupLayout {
    SIZE size{0, 0};
    std::vector<RECT> items;
};
void LayoutPopup(HMENU menu, PopupLayout &out);
// Item rectangles of a menu bar inside the strip (same coordinates as the strip).
void LayoutBar(HMENU menu, const RECT &strip, std::vector<RECT> &out);

// What the menu bar of a window shows while it is tracked (under PlatMutex).
void SetBarDisplay(HWND owner, int hot, bool underline);

// Popup windows: one per open level. Created hidden and shown without activation.
HWND CreateMenuPopupWindow(HWND owner, HMENU menu, POINT at, SIZE size);
void SetPopupSelection(HWND popup, int sel); // redraws at once
void ForgetPopupWindow(HWND popup);

} // namespace plat
