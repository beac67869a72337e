/*
 * Builds the main menu bar out of nested popup menus. Each builder creates and fills its inner
 * menus, attaches them to its own popup and returns that popup, which BuildMainMenu hangs on the
 * bar. Commands are identified by their ids, but popups have none and can be reached only by
 * position, so the order of the calls matters as much as the ids. RegisterMainMenu ties the
 * finished builder to the menu's resource name.
 */
#include "core/shell/main_menu.h"

#include "platform/user/menu.h"

namespace {

// In the texts, what follows the tab is merely shown in the shortcut column; it does not make the
// key work. A single & underlines the next letter as its mnemonic, and && shows one ampersand.
void Item(HMENU menu, UINT id, const char *text) {
    AppendMenuA(menu, MF_STRING, id, text);
}
// A separator takes up a position of its own, so adding or removing one shifts all entries after
// it.
void Separator(HMENU menu) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}
// With MF_POPUP the id argument carries the submenu's handle instead. The parent then owns the
// submenu, and destroying the parent destroys it too.
void Submenu(HMENU menu, HMENU submenu, const char *text) {
    AppendMenuA(menu, MF_POPUP, static_cast<UINT_PTR>(submenu), text);
}

HMENU FileMenu() {
    HMENU scanner = CreatePopupMenu();
    Item(scanner, IDM_SCANNER_SELECT, "Select Scanner");
    Item(scanner, IDM_SCANNER_ACQUIRE, "Acquire / Scan\tShift + Ctrl + S");
    HMENU import = CreatePopupMenu();
    Item(import, IDM_IMPORT_TEXT, "Text File\tShift + Ctrl + X");
    Item(import, IDM_IMPORT_TEXT_TEMPLATE, "Text File with Templete\tShift + Ctrl + Y");
    Submenu(import, scanner, "Scanner Image");
    // The name differs in style from its neighbours because export is a reserved word in C++.
    HMENU exportMenu = CreatePopupMenu();
    Item(exportMenu, IDM_EXPORT_TEXT, "As Text File\tShift + Ctrl + Z");
    Item(exportMenu, IDM_EXPORT_IMAGE, "As Image File\tAlt + B");
    // The recent files replace the grayed "None" item once there are any.
    HMENU recent = CreatePopupMenu();
    // Grayed, so it can be seen but not chosen.
    AppendMenuA(recent, MF_STRING | MF_GRAYED, IDM_RECENT_NONE, "None");

    // Positions count from 0 and include separators. The six commands from New to Print take 0 to
    // 5, a separator 6, the next two commands 7 and 8, another separator 9 and Import 10, which
    // puts Export at 11. A separator at 12, four commands and a separator at 17 follow, which puts
    // Recent Files at 18. An entry inserted above either one moves it, and the noted positions
    // must then change as well.
    HMENU file = CreatePopupMenu();
    Item(file, IDM_FILE_NEW, "New\tCtrl + N");
    Item(file, IDM_FILE_OPEN, "Open...\tCtrl + O");
    Item(file, IDM_FILE_INSERT_BEFORE, "Insert Before");
    Item(file, IDM_FILE_SAVE, "Save");
    Item(file, IDM_FILE_SAVE_AS, "SaveAs...\tCtrl + S");
    Item(file, IDM_FILE_PRINT, "Print...\tCtrl + P");
    Separator(file);
    Item(file, IDM_FILE_PREFERENCES, "Preference...");
    Item(file, IDM_FILE_SET_PASSWORD, "Set Password...");
    Separator(file);
    Submenu(file, import, "Import");
    Submenu(file, exportMenu, "Export"); // position 11
    Separator(file);
    Item(file, IDM_CREATE_AUTO_RUN, "Create Auto Run...");
    Item(file, IDM_CREATE_HTML, "Create HTML pages...");
    Item(file, IDM_CREATE_SCREEN_SAVER, "Create Screen Saver...");
    Item(file, IDM_COLLECT_RESOURCES, "Collect Edit Resource...");
    Separator(file);
    Submenu(file, recent, "Recent Files"); // position 18
    Separator(file);
    // The mnemonic stands in parentheses, so the entry reads "Exit(E)" with the last E underlined.
    Item(file, IDM_FILE_EXIT, "Exit(&E)\tAlt + X");
    return file;
}

// Horizontal alignment sets the height (top, middle, bottom) and vertical alignment the side
// (left, centre, right). Both submenus show a "Center" entry, so only the ids IDM_ALIGN_MIDDLE and
// IDM_ALIGN_CENTRE tell the two apart.
HMENU EditMenu() {
    HMENU horizontal = CreatePopupMenu();
    Item(horizontal, IDM_ALIGN_TOP, "Top\tAlt + [ , ]");
    Item(horizontal, IDM_ALIGN_MIDDLE, "Center\tAlt + [ . ]");
    Item(horizontal, IDM_ALIGN_BOTTOM, "Bottom\tAlt + [ / ]");
    HMENU vertical = CreatePopupMenu();
    Item(vertical, IDM_ALIGN_LEFT, "Left\tCtrl + [ , ]");
    Item(vertical, IDM_ALIGN_CENTRE, "Center\tCtrl + [ . ]");
    Item(vertical, IDM_ALIGN_RIGHT, "Right\tCtrl + [ / ]");

    HMENU edit = CreatePopupMenu();
    Item(edit, IDM_UNDO, "Undo\tCtrl + Z");
    Item(edit, IDM_REDO, "Redo\tCtrl + Y");
    Item(edit, IDM_UNDO_ALL, "Undo All");
    Item(edit, IDM_REDO_ALL, "Redo All");
    Separator(edit);
    Submenu(edit, horizontal, "Horizontal Alignment");
    Submenu(edit, vertical, "Vertical Alignment");
    Separator(edit);
    // Cut takes U as its mnemonic because C belongs to Copy.
    Item(edit, IDM_CUT, "C&ut\tCtrl + X");
    Item(edit, IDM_COPY, "&Copy\tCtrl + C");
    Item(edit, IDM_PASTE, "&Paste\tCtrl + V");
    Item(edit, IDM_DELETE, "&Delete\tDel");
    // These two have ids of their own, apart from IDM_COPY and IDM_PASTE, so the two pairs can be
    // handled differently.
    Item(edit, IDM_COPY_TO_CLIPBOARD, "Copy to Clipboard\tShift + Ctrl + C");
    Item(edit, IDM_PASTE_FROM_CLIPBOARD, "Paste from Clipboard\tShift + Ctrl + V");
    Separator(edit);
    Item(edit, IDM_SELECT_ALL, "Select All\tCtrl + A");
    Item(edit, IDM_DESELECT_ALL, "Deselect All\tCtrl + D");
    Item(edit, IDM_TOGGLE_SELECTION, "Toggle Select / Deselect\tCtrl + I");
    Separator(edit);
    Item(edit, IDM_RESIZE, "Resize\tCtrl + R");
    Item(edit, IDM_TOGGLE_TEXT_MODE, "Toggle Text Mode\tCtrl + T");
    return edit;
}

// The first three submenus use plain numbers as ids: 300 to 303 for the grid, 304 to 309 for the
// alignment lines and 311 to 315 for the object types. No entry here uses 310, so the last run
// does not follow on directly. Code that handles these commands has to use the same numbers.
HMENU ViewMenu() {
    HMENU grid = CreatePopupMenu();
    Item(grid, 300, "&Hide");
    Item(grid, 301, "&Box");
    Item(grid, 302, "&Grid");
    // Shown as "Box & Grid" with the O underlined, since B is already the mnemonic of "Box".
    Item(grid, 303, "B&ox && Grid");
    HMENU lines = CreatePopupMenu();
    Item(lines, 304, "&Hide");
    Item(lines, 305, "&Left");
    Item(lines, 306, "&Center");
    Item(lines, 307, "&Right");
    Item(lines, 308, "L&eft && Right");
    Item(lines, 309, "&All");
    HMENU types = CreatePopupMenu();
    Item(types, 311, "&Normal");
    Item(types, 312, "&Text");
    Item(types, 313, "&Shape");
    Item(types, 314, "&Image");
    Item(types, 315, "Video");
    HMENU groupOption = CreatePopupMenu();
    Item(groupOption, IDM_GROUP_MENU, "Group Menu\tShift + Alt + G");
    Item(groupOption, IDM_OPTION_MENU, "Option Menu\tShift + Alt + O");

    HMENU view = CreatePopupMenu();
    Submenu(view, grid, "&View Grid");
    Submenu(view, lines, "Show &Alignment Line");
    Submenu(view, types, "Select &Object Type");
    Separator(view);
    Item(view, IDM_PAGE_MODE, "Page Mode\tShift + Alt + P");
    Item(view, IDM_TEMPLATE_MODE, "Template Mode\tShift + Alt + T");
    Item(view, IDM_ANIMATION_MODE, "Animation Mode\tShift + Alt + A");
    Item(view, IDM_EFFECT_MODE, "Effect Mode\tShift + Alt + E");
    Item(view, IDM_PLAY_MODE, "Play Mode\tShift + Alt + L");
    Separator(view);
    Item(view, IDM_TEXT_MODE, "Text Mode\tShift + Alt + F");
    Item(view, IDM_SHAPE_MODE, "Shape Mode\tShift + Alt + S");
    Item(view, IDM_CLIPART_MODE, "Clipart Mode\tShift + Alt + I");
    Item(view, IDM_VIDEO_MODE, "Video Mode\tShift + Alt + V");
    Item(view, IDM_BACKGROUND_MODE, "Background Mode\tShift + Alt + B");
    Separator(view);
    Submenu(view, groupOption, "Toggle Group / Option Menu");
    Separator(view);
    Item(view, IDM_HIDE_OBJECTS, "Hide Objects\tF3");
    Item(view, IDM_SHOW_ALL_OBJECTS, "Show All Objects\tF4");
    Item(view, IDM_LOCK_OBJECTS, "Lock Objects\tF5");
    Item(view, IDM_UNLOCK_ALL_OBJECTS, "Unlock All Objects\tF6");
    return view;
}

// The ids come from the loop index, so the order of kTexts must match the order of the ids from
// IDM_GROUP_FIRST on. The shortcut shown is Ctrl with F key i + 1: index 4, "Lock", shows Ctrl +
// F5.
HMENU GroupMenu() {
    static const char *const kTexts[] = {
        "S&elect...\tCtrl + F1", "&Deselect...\tCtrl + F2", "&Hide...\tCtrl + F3",
        "&Show...\tCtrl + F4",   "&Lock...\tCtrl + F5",     "&Unlock...\tCtrl + F6",
        "&Top...\tCtrl + F7",    "&Bottom...\tCtrl + F8",   "&Up...\tCtrl + F9",
        "&Down...\tCtrl + F10",  "&MoveTo...\tCtrl + F11",  "&Group Object Navigation\tCtrl + F12",
    };
    HMENU group = CreatePopupMenu();
    // The bound must equal the number of texts; a larger one would read past the end of kTexts.
    for (UINT i = 0; i < 12; i++) {
        // Pairs of commands, a separator between pairs.
        if (i > 0 && i % 2 == 0)
            Separator(group);
        // Command i ends up at position i + i / 2 because of the separators: "Unlock", index 5, is
        // at 7. The whole menu has 12 commands and 5 separators.
        Item(group, IDM_GROUP_FIRST + i, kTexts[i]);
    }
    return group;
}

// The page commands act through ids separate from those of the Edit menu, although both menus show
// Cut, Copy, Paste and Delete.
HMENU PageMenu() {
    HMENU gotoMenu = CreatePopupMenu();
    Item(gotoMenu, IDM_GOTO_FIRST, "&First\tCtrl + Page Up");
    Item(gotoMenu, IDM_GOTO_LAST, "&Last\tCtrl + Page Up");
    Item(gotoMenu, IDM_GOTO_PAGE, "&Goto...\tCtrl + J");

    HMENU page = CreatePopupMenu();
    Item(page, IDM_PAGE_DEFAULTS, "Default Properties...");
    Separator(page);
    Item(page, IDM_PAGE_CUT, "C&ut...\tShift + Ctrl + Del");
    Item(page, IDM_PAGE_COPY, "&Copy...\tAlt + C");
    Item(page, IDM_PAGE_PASTE, "&Paste\tCtrl + Ins");
    Item(page, IDM_PAGE_DELETE, "&Delete...\tCtrl + Del");
    Separator(page);
    Item(page, IDM_PAGE_INSERT_DEFAULT, "&Insert Default\tShift + Ctrl + I");
    Item(page, IDM_PAGE_COPY_TO_NEXT, "Copy to &Next\tAlt + N");
    Item(page, IDM_PAGE_APPEND_DEFAULT, "&Append Default\tShift + Ctrl + A");
    Separator(page);
    Submenu(page, gotoMenu, "&Goto Page");
    return page;
}

HMENU PlayMenu() {
    HMENU mode = CreatePopupMenu();
    Item(mode, IDM_MANUAL_MODE, "Manual Mode\tAlt + M");
    Item(mode, IDM_AUTO_MODE, "Auto Mode\tAlt + A");

    // The mnemonics R, P, M, U and F are all different, so each one picks its command at once;
    // "Play" has none.
    HMENU play = CreatePopupMenu();
    Item(play, IDM_PREPARE_AND_PLAY, "P&repare And Play");
    Item(play, IDM_PREPARE, "&Prepare\tF9");
    Item(play, IDM_PLAY, "Play\tF10");
    Separator(play);
    Item(play, IDM_MULTI_PREPARE, "&MulitiFile Prepare");
    Item(play, IDM_MULTI_PLAY, "M&ultiFile Play");
    Item(play, IDM_MULTI_PREPARE_AND_PLAY, "Multi&File Prepare && Play");
    Separator(play);
    Submenu(play, mode, "Play Mode");
    return play;
}

HMENU HelpMenu() {
    HMENU help = CreatePopupMenu();
    Item(help, IDM_HELP_CONTENTS, "Help &Contents...\tF1");
    Item(help, IDM_HELP_SHORTCUTS, "Shortcut &Keys...");
    Separator(help);
    Item(help, IDM_ABOUT, "&About...");
    return help;
}

} // namespace

// The bar needs CreateMenu, while the menus that drop down from it need CreatePopupMenu. The bar
// has no separators, so positions simply follow the calls, from File at 0 to Help at 6. Play uses
// L as its mnemonic because P belongs to Page. The popups belong to the bar once attached, so
// destroying the bar frees the whole tree.
HMENU BuildMainMenu() {
    HMENU bar = CreateMenu();
    Submenu(bar, FileMenu(), "&File");
    Submenu(bar, EditMenu(), "&Edit");
    Submenu(bar, ViewMenu(), "&View");
    Submenu(bar, GroupMenu(), "&Group");
    Submenu(bar, PageMenu(), "&Page");
    Submenu(bar, PlayMenu(), "P&lay"); // position 5
    Submenu(bar, HelpMenu(), "&Help");
    return bar;
}

// Passes the builder itself, not a built menu, so no menu is created by this line. It has to run
// before the menu is requested by kMainMenuName.
void RegisterMainMenu() {
    RegisterMenuResource(kMainMenuName, BuildMainMenu);
}
