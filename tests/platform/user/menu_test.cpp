// Menus: building and item state, the menu bar in the frame, tracking by mouse and keys,
// and popup menus at a point.
#include <functional>
#include <string>
#include <vector>

#include "platform/user/menu_state.h"
#include "platform/user/menu.h"
#include "platform/user/rect.h"
#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

// ---- menus as data ---------------------------------------------------------------------

// File: 101 New, 102 Open (shortcut), 103 Save (grayed), separator, Recent [118, 119],
// 122 Exit. Edit: 200 Undo, 201 Cut. A bar command 700 Done.
HMENU BuildTestMenu() {
    // Popups are built innermost first, because MF_POPUP needs the handle of a menu that already
    // exists. Once appended, a submenu belongs to its parent, so destroying the returned bar frees
    // all four menus.
    HMENU recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 118, "&1 a.doc");
    AppendMenuA(recent, MF_STRING, 119, "&2 b.doc");
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&New");
    AppendMenuA(file, MF_STRING, 102, "&Open...\tCtrl+O");
    AppendMenuA(file, MF_STRING | MF_GRAYED, 103, "&Save");
    // The separator has no command id but still takes a position, which puts Recent Files at
    // position 4 and Exit at 5. The tests by position depend on this.
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_POPUP, UINT_PTR(recent), "&Recent Files");
    AppendMenuA(file, MF_STRING, 122, "E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, 200, "&Undo\tCtrl+Z");
    AppendMenuA(edit, MF_STRING, 201, "Cu&t\tCtrl+X");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, UINT_PTR(file), "&File");
    AppendMenuA(bar, MF_POPUP, UINT_PTR(edit), "&Edit");
    AppendMenuA(bar, MF_STRING, 700, "&Done");
    return bar;
}

// SetUp registers BuildTestMenu under this name, and window classes that carry the name get their
// menu from it.
const char kMenuName[] = "MenuTestMain";

// Items of a menu as "101 102* 103~ - [118 119]": checked *, grayed ~, submenus nested.
std::string Describe(HMENU m) {
    // Walks the menu by position and calls itself for each submenu, so one string comparison
    // covers structure, ids and state at every level.
    std::string r;
    int n = GetMenuItemCount(m);
    for (int i = 0; i < n; i++) {
        if (!r.empty())
            r += ' ';
        // For an item with a submenu, the high byte of the state is the submenu's item count.
        // GetSubMenu must therefore be asked before MF_SEPARATOR is tested: a submenu of 8 items
        // gives 8 << 8 = 0x800, the same bit as MF_SEPARATOR.
        UINT st = GetMenuState(m, UINT(i), MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(m, i)) {
            r += "[" + Describe(sub) + "]";
        } else if (st & MF_SEPARATOR) {
            r += "-";
            // Skips the marks, so a separator is a bare "-" whatever other state bits it has.
            continue;
        } else {
            r += std::to_string(GetMenuItemID(m, i));
        }
        // The check mark is written before the gray mark, so an item with both reads "131*~". A
        // submenu's own marks come after its closing bracket, as in "[200 201]~".
        if (st & MF_CHECKED)
            r += "*";
        if (st & MF_GRAYED)
            r += "~";
    }
    return r;
}

// Black text (and its darkest smoothing), not the blue highlight or grayed text.
bool Dark(uint32_t px) {
    // All three channels must be below 0x50. The highlight colour 0x0A246A has two dark channels
    // and is rejected only by its last one, 0x6A.
    return ((px >> 16) & 0xff) < 0x50 && ((px >> 8) & 0xff) < 0x50 && (px & 0xff) < 0x50;
}

// ---- operations ------------------------------------------------------------------------

// Code page 949 and the layer's tables, as the program runs them.
class MenuRecords : public HeadlessTest {};

// One operation and its expected outcome. The op gets both menus, so a case can search by command
// from the bar or address a position inside the File popup.
struct MenuOpCase {
    const char *what;
    std::function<DWORD(HMENU bar, HMENU file)> op;
    // The functions under test return DWORD, BOOL or int. Casting them to DWORD lets one field
    // hold previous states, TRUE and FALSE, and the -1 of a missing item.
    DWORD result;
    const char *bar; // Describe(bar) afterwards
};

TEST_F(MenuRecords, OperationsByCommandAndByPositionOnANestedMenu) {
    // Doubles as the expected result of operations that fail, which shows that a failed call
    // leaves the menu untouched.
    const char *fresh = "[101 102 103~ - [118 119] 122] [200 201] 700";
    // A command id is looked up through the submenus as well, so 119 is found from the bar two
    // levels down. A position counts only the items of the menu passed in, separators and submenus
    // included: position 5 of File is 122, and deleting position 3 removes the separator.
    const MenuOpCase cases[] = {
        {"check by command in a popup", [](HMENU b, HMENU) { return CheckMenuItem(b, 102, MF_CHECKED); }, 0,
         "[101 102* 103~ - [118 119] 122] [200 201] 700"},
        {"check by command two levels down",
         [](HMENU b, HMENU) { return CheckMenuItem(b, 119, MF_BYCOMMAND | MF_CHECKED); }, 0,
         "[101 102 103~ - [118 119*] 122] [200 201] 700"},
        {"unchecking a missing id changes nothing",
         [](HMENU b, HMENU) { return CheckMenuItem(b, 316, MF_BYCOMMAND | MF_UNCHECKED); }, DWORD(-1), fresh},
        {"check by position", [](HMENU, HMENU f) { return CheckMenuItem(f, 5, MF_BYPOSITION | MF_CHECKED); },
         0, "[101 102 103~ - [118 119] 122*] [200 201] 700"},
        {"gray by command", [](HMENU b, HMENU) { return DWORD(EnableMenuItem(b, 122, MF_GRAYED)); }, 0,
         "[101 102 103~ - [118 119] 122~] [200 201] 700"},
        {"enable a grayed item reports it was grayed",
         [](HMENU b, HMENU) { return DWORD(EnableMenuItem(b, 103, MF_ENABLED)); }, MF_GRAYED,
         "[101 102 103 - [118 119] 122] [200 201] 700"},
        {"gray a bar popup by position",
         [](HMENU b, HMENU) { return DWORD(EnableMenuItem(b, 1, MF_BYPOSITION | MF_GRAYED)); }, 0,
         "[101 102 103~ - [118 119] 122] [200 201]~ 700"},
        {"enable a missing position",
         [](HMENU, HMENU f) { return DWORD(EnableMenuItem(f, 9, MF_BYPOSITION)); }, DWORD(-1), fresh},
        {"insert at position 0",
         [](HMENU, HMENU f) { return DWORD(InsertMenuA(f, 0, MF_BYPOSITION, 121, "x")); }, TRUE,
         "[121 101 102 103~ - [118 119] 122] [200 201] 700"},
        {"insert before a command in a submenu",
         [](HMENU b, HMENU) { return DWORD(InsertMenuA(b, 119, MF_BYCOMMAND, 120, "y")); }, TRUE,
         "[101 102 103~ - [118 120 119] 122] [200 201] 700"},
        {"insert past the end appends",
         [](HMENU, HMENU f) { return DWORD(InsertMenuA(f, UINT(-1), MF_BYPOSITION | MF_GRAYED, 130, "z")); },
         TRUE, "[101 102 103~ - [118 119] 122 130~] [200 201] 700"},
        {"insert before a missing command fails",
         [](HMENU b, HMENU) { return DWORD(InsertMenuA(b, 999, MF_BYCOMMAND, 130, "z")); }, FALSE, fresh},
        {"append grayed and checked",
         [](HMENU, HMENU f) { return DWORD(AppendMenuA(f, MF_GRAYED | MF_CHECKED, 131, "w")); }, TRUE,
         "[101 102 103~ - [118 119] 122 131*~] [200 201] 700"},
        {"delete by command in a submenu", [](HMENU b, HMENU) { return DWORD(DeleteMenu(b, 118, 0)); }, TRUE,
         "[101 102 103~ - [119] 122] [200 201] 700"},
        {"delete by position", [](HMENU, HMENU f) { return DWORD(DeleteMenu(f, 3, MF_BYPOSITION)); }, TRUE,
         "[101 102 103~ [118 119] 122] [200 201] 700"},
        {"delete a missing command", [](HMENU b, HMENU) { return DWORD(DeleteMenu(b, 555, MF_BYCOMMAND)); },
         FALSE, fresh},
        {"modify text and state",
         [](HMENU b, HMENU) { return DWORD(ModifyMenuA(b, 101, MF_CHECKED, 105, "n")); }, TRUE,
         "[105* 102 103~ - [118 119] 122] [200 201] 700"},
        {"radio group by command",
         [](HMENU b, HMENU) { return DWORD(CheckMenuRadioItem(b, 118, 119, 119, MF_BYCOMMAND)); }, TRUE,
         "[101 102 103~ - [118 119*] 122] [200 201] 700"},
    };
    // Each case works on a newly built menu, so no edit carries over into the next one and the
    // cases can be reordered freely.
    for (const MenuOpCase &c : cases) {
        SCOPED_TRACE(c.what);
        HMENU bar = BuildTestMenu();
        HMENU file = GetSubMenu(bar, 0);
        // Stops the test if the starting menu is wrong, since every expected string below is
        // derived from it.
        ASSERT_EQ(Describe(bar), fresh);
        // The operation has to run before the next Describe, which reads the menu it changed.
        EXPECT_EQ(c.op(bar, file), c.result);
        EXPECT_EQ(Describe(bar), c.bar);
        EXPECT_TRUE(DestroyMenu(bar));
    }
}

// CheckMenuItem and EnableMenuItem return the state from before the call, so each expected value
// here is what the line above it left behind. The order of the calls matters.
TEST_F(MenuRecords, StatesReportPreviousValuesAndSubmenuCounts) {
    HMENU bar = BuildTestMenu();
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(CheckMenuItem(bar, 101, MF_CHECKED), 0u);
    EXPECT_EQ(CheckMenuItem(bar, 101, MF_CHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 101, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_ENABLED), BOOL(MF_GRAYED));
    EXPECT_EQ(GetMenuState(bar, 103, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    // -1 has all bits set, so a caller that tests flags without checking for it first would take a
    // missing item for one that is grayed and checked.
    EXPECT_EQ(GetMenuState(bar, 316, MF_BYCOMMAND), UINT(-1));
    // A submenu item: the submenu's item count in the high byte.
    EXPECT_EQ(GetMenuState(file, 4, MF_BYPOSITION) >> 8, 2u);
    // An item that opens a submenu has no command id and answers -1, the same value as a position
    // past the end.
    EXPECT_EQ(GetMenuItemID(file, 4), UINT(-1));
    EXPECT_EQ(GetMenuItemID(file, 1), 102u);
    EXPECT_EQ(GetMenuItemID(file, 40), UINT(-1));
    EXPECT_EQ(GetMenuItemCount(file), 6);
    // Position 0 is the plain command 101, so there is no submenu handle to return.
    EXPECT_EQ(GetSubMenu(file, 0), 0u);
    HMENU recent = GetSubMenu(file, 4);
    ASSERT_NE(recent, 0u);
    // Radio group by position: the others lose their checks.
    EXPECT_TRUE(CheckMenuRadioItem(recent, 0, 1, 0, MF_BYPOSITION));
    // Moves the mark from position 0 to position 1. The string below shows that the first item
    // lost its check without a separate call.
    EXPECT_TRUE(CheckMenuRadioItem(recent, 0, 1, 1, MF_BYPOSITION));
    EXPECT_EQ(Describe(recent), "118 119*");
    MENUITEMINFOA mi{};
    // cbSize must be set before the call, and fMask names the fields to be filled in: type, state
    // and id.
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
    // TRUE makes the second argument a position, so this reads the item with id 119.
    ASSERT_TRUE(GetMenuItemInfoA(recent, 1, TRUE, &mi));
    EXPECT_EQ(mi.wID, 119u);
    EXPECT_TRUE(mi.fType & MFT_RADIOCHECK);
    EXPECT_TRUE(mi.fState & MFS_CHECKED);
    // DeleteMenu destroys the submenu it removes; RemoveMenu leaves it to the caller.
    EXPECT_TRUE(DeleteMenu(file, 4, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(recent));
    // The handle is taken before the removal, because afterwards the bar no longer leads to this
    // popup.
    HMENU edit = GetSubMenu(bar, 1);
    EXPECT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(edit));
    // The removed popup is no longer part of the bar, so destroying the bar would not free it. It
    // needs its own DestroyMenu.
    EXPECT_TRUE(DestroyMenu(edit));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file)); // submenus go with their menu
}

// A destroyed menu is passed to one function after another. Each has its own failure value: -1 for
// counts and states, 0 for a text length, FALSE for the rest.
TEST_F(MenuRecords, StaleAndBadHandlesGiveTheFailureValue) {
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 1, "a");
    ASSERT_TRUE(DestroyMenu(m));
    // Starts non-empty, so the empty string found later proves that the failing GetMenuStringA
    // call wrote the terminator itself.
    char buf[8] = "x";
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_EQ(CheckMenuItem(m, 1, MF_CHECKED), DWORD(-1));
    EXPECT_EQ(EnableMenuItem(m, 1, MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(m, 1, 0), UINT(-1));
    EXPECT_EQ(GetMenuStringA(m, 1, buf, sizeof buf, 0), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(AppendMenuA(m, MF_STRING, 2, "b"));
    EXPECT_FALSE(DestroyMenu(m));
    EXPECT_FALSE(DestroyMenu(0));
    HMENU ok = CreatePopupMenu();
    // Neither a destroyed menu nor the menu itself can be attached as a submenu. The count of 0
    // below confirms that the refused calls left no half-made item.
    EXPECT_FALSE(AppendMenuA(ok, MF_POPUP, UINT_PTR(m), "stale submenu"));
    EXPECT_FALSE(AppendMenuA(ok, MF_POPUP, UINT_PTR(ok), "itself"));
    EXPECT_EQ(GetMenuItemCount(ok), 0);
    EXPECT_GT(ok, 1024u);
    DestroyMenu(ok);
}

// The size passed in includes the terminator while the result does not count it. With size 5, four
// characters fit and the result is 4. The full text has 15 characters, counting the ampersand and
// the tab, so 16 is the smallest size that holds it.
TEST_F(MenuRecords, MenuStringIsTruncatedAndAlwaysTerminated) {
    HMENU bar = BuildTestMenu();
    struct Case {
        int max;
        int result;
        const char *text;
    };
    const Case cases[] = {
        {5, 4, "&Ope"},
        {16, 15, "&Open...\tCtrl+O"},
        {100, 15, "&Open...\tCtrl+O"},
        {1, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.max);
        char buf[128];
        // The filler makes a write past the limit visible. The largest size in the table is 100,
        // so buf[c.max] stays inside the 128 bytes.
        std::memset(buf, 'z', sizeof buf);
        EXPECT_EQ(GetMenuStringA(bar, 102, buf, c.max, MF_BYCOMMAND), c.result);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(buf[c.max], 'z'); // nothing written past the buffer
    }
    // With no buffer the call reports the full length without the terminator, so a caller needs
    // one more byte than this.
    EXPECT_EQ(GetMenuStringA(bar, 102, nullptr, 0, MF_BYCOMMAND), 15);
    EXPECT_EQ(GetMenuStringA(bar, 0, nullptr, 0, MF_BYPOSITION), 5); // "&File"
    DestroyMenu(bar);
}

// A single ampersand is dropped and marks the next character, a double one becomes a literal
// ampersand, and the text after the tab is the shortcut.
TEST_F(MenuRecords, TextsSplitIntoLabelMnemonicAndShortcut) {
    struct Case {
        const char *raw;
        const char *label;
        // Index into the label after the ampersands are resolved, or -1 for none. "A&&B &c"
        // becomes "A&B c", where the c is at 4. It counts bytes, not characters: two double-byte
        // characters and a parenthesis put the F at 5.
        int mnemonic;
        const char *shortcut;
        // The mnemonic in upper case whatever the text has, or 0 when there is none, so "E&xit"
        // gives 'X'.
        char key;
    };
    const Case cases[] = {
        {"&Open...\tCtrl+O", "Open...", 0, "Ctrl+O", 'O'},
        {"E&xit", "Exit", 1, "", 'X'},
        {"Save && Close", "Save & Close", -1, "", 0},
        {"A&&B &c", "A&B c", 4, "", 'C'},
        {"\xC6\xC4\xC0\xCF(&F)", "\xC6\xC4\xC0\xCF(F)", 5, "", 'F'}, // CP949 text, ASCII mnemonic
        {"trailing&", "trailing", -1, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        plat::MenuLabel l = plat::ParseMenuText(c.raw);
        EXPECT_EQ(l.label, c.label);
        EXPECT_EQ(l.mnemonic, c.mnemonic);
        EXPECT_EQ(l.shortcut, c.shortcut);
        // MenuMnemonic takes the raw text, not the parsed label, so it is checked against the same
        // input separately.
        EXPECT_EQ(plat::MenuMnemonic(c.raw), c.key);
    }
}

// ---- menus of windows ------------------------------------------------------------------

// Steps run one per WM_ENTERIDLE of the menu loop (the queue is empty then, so what the
// previous step injected has been handled). When none is left the menu is ended.
class MenuWindows : public WindowTest {
  protected:
    // Registers the menu and installs the recording handler before a test creates its window, so
    // that messages from the first one on are seen.
    void SetUp() override {
        WindowTest::SetUp();
        RegisterMenuResource(kMenuName, BuildTestMenu);
        TheHandler() = [this](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT &) {
            if (m == WM_INITMENU || m == WM_INITMENUPOPUP)
                inits.push_back({m, wp, lp});
            if (m == WM_COMMAND)
                commands.push_back(wp);
            if (m == WM_LBUTTONDOWN)
                clientClicks++;
            if (m == WM_ENTERIDLE && wp == MSGF_MENU) {
                // Counted before the step runs. A menu that closes before its queue runs dry
                // leaves this at 0, and the keyboard test relies on that.
                idles++;
                // WM_ENTERIDLE carries the window of the open menu in lParam. After a submenu
                // opens, this is the submenu's window and no longer its parent's.
                popup = HWND(lp);
                // next moves on before the step's body runs. Ending the menu once the steps are
                // used up keeps a test from hanging when its input did not close the menu.
                if (next < steps.size())
                    steps[next++]();
                else
                    EndMenu();
            }
            (void)h;
            // Returned for recorded messages too, so recording one does not claim it as handled.
            return false;
        };
    }

    // Creates the captioned 400 by 300 window at the screen origin and drains the messages of its
    // creation, so a test starts with an empty queue.
    HWND MakeMain() {
        std::string cls = Class(HBRUSH(GetStockObject(WHITE_BRUSH)), kMenuName);
        HWND h = Top(cls, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 400, 300);
        Pump();
        return h;
    }

    static POINT Centre(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Queued input, as the user would give it; the menu loop takes it.
    static void Click(POINT p) {
        // The move comes first, so the pointer is already over the target when the button goes
        // down.
        plat::InputMouseMove(p.x, p.y);
        plat::InputMouseButton(0, true, p.x, p.y);
        plat::InputMouseButton(0, false, p.x, p.y);
    }
    static void Press(UINT vk) {
        plat::InputKey(vk, true);
        plat::InputKey(vk, false);
    }
    static void AltPress(UINT vk) {
        // Alt stays down around the whole inner key press, which is what separates Alt+F from Alt
        // followed by F.
        plat::InputKey(VK_MENU, true);
        Press(vk);
        plat::InputKey(VK_MENU, false);
    }
    RECT ItemRect(HWND h, HMENU m, UINT pos) {
        RECT r{};
        // EXPECT is used because the ASSERT macros only work in functions returning void. On
        // failure the test goes on with whatever is in r, which starts zeroed.
        EXPECT_TRUE(GetMenuItemRect(h, m, pos, &r));
        return r;
    }

    struct Init {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Init> inits;
    std::vector<WPARAM> commands;
    std::vector<std::function<void()>> steps;
    // Index of the step to run at the next idle. A test that assigns new steps for a second menu
    // must set it back to 0, or the menu ends at once.
    size_t next = 0;
    int idles = 0;
    // Counts button presses that got through to a window. It must stay 0 for clicks meant for a
    // menu.
    int clientClicks = 0;
    HWND popup = 0;
};

// The heights give the size of the bar: the client area is 722 with the menu and 741 without, so
// the strip takes 19 pixels, the same as the 23 to 42 measured on a bar item in the next test.
TEST_F(MenuWindows, ClassMenuGivesTheMainWindowGeometryAndDiesWithTheWindow) {
    std::string cls = Class(HBRUSH(GetStockObject(BLACK_BRUSH)), kMenuName);
    HWND h =
        Top(cls, WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
            0, 1024, 768, 0, "Orvane Tavirex");
    ASSERT_NE(h, 0u);
    HMENU m = GetMenu(h);
    ASSERT_TRUE(IsMenu(m));
    EXPECT_EQ(Describe(m), "[101 102 103~ - [118 119] 122] [200 201] 700");
    RECT rc;
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 1016);
    EXPECT_EQ(rc.bottom, 722);
    // Each window gets its own copy.
    HWND h2 = Top(cls, WS_CAPTION, 0, 0, 200, 200);
    EXPECT_NE(GetMenu(h2), m);
    EXPECT_TRUE(IsMenu(GetMenu(h2)));
    // Taking the menu away gives the strip to the client area; a new one takes it back.
    EXPECT_TRUE(SetMenu(h, 0));
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.bottom, 741);
    // The detached menu survived SetMenu(h, 0) and is attached again here. The window owns it once
    // more, which is why DestroyWindow below also destroys it.
    EXPECT_TRUE(SetMenu(h, m));
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.bottom, 722);
    DestroyWindow(h);
    EXPECT_FALSE(IsMenu(m));
    // A class naming no registered menu keeps the strip but has no menu.
    std::string other = Class(0, "MenuTestUnregistered");
    HWND h3 = Top(other, WS_CAPTION, 0, 0, 200, 200);
    EXPECT_EQ(GetMenu(h3), 0u);
    EXPECT_EQ(LoadMenuA(0, "MenuTestUnregistered"), 0u);
}

// Item state and screen pixels are separate. EnableMenuItem changes only the state, so the old
// black text is still counted until DrawMenuBar repaints the strip.
TEST_F(MenuWindows, BarShowsItemTextsAndDrawMenuBarShowsChanges) {
    HWND h = MakeMain();
    HMENU bar = GetMenu(h);
    RECT file = ItemRect(h, bar, 0), edit = ItemRect(h, bar, 1);
    EXPECT_EQ(file.top, 23); // under the caption
    EXPECT_EQ(file.bottom, 42);
    EXPECT_EQ(file.left, 4);
    EXPECT_EQ(edit.left, file.right);
    // Counts black text pixels in a rectangle. The threshold of 10 used with it only shows that
    // some text is there, not which text.
    auto darkIn = [](const RECT &r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                n += Dark(TestScreenPixel(x, y));
        return n;
    };
    EXPECT_GT(darkIn(file), 10);
    EXPECT_GT(darkIn(edit), 10);
    // Grayed: no black text any more, once the bar is drawn again.
    EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED);
    EXPECT_GT(darkIn(edit), 10);
    DrawMenuBar(h);
    EXPECT_EQ(darkIn(edit), 0);
    EXPECT_GT(darkIn(file), 10);
}

TEST_F(MenuWindows, MouseOpensPopupsSwitchesAlongTheBarAndChooses) {
    HWND h = MakeMain();
    HMENU bar = GetMenu(h);
    HMENU fileMenu = GetSubMenu(bar, 0), editMenu = GetSubMenu(bar, 1);
    RECT file = ItemRect(h, bar, 0), edit = ItemRect(h, bar, 1);
    // Lives outside the steps, because the place of the File popup is sampled again after
    // everything has closed.
    RECT firstPopup{};
    // The steps are only stored here. They run inside the Pump call below, so the locals they
    // capture by reference are still alive.
    steps = {
        [&] {
            // The File popup is open under its bar item, which is highlighted.
            ASSERT_TRUE(IsWindowVisible(popup));
            GetWindowRect(popup, &firstPopup);
            EXPECT_EQ(firstPopup.left, file.left);
            EXPECT_EQ(firstPopup.top, file.bottom);
            // Sampled one pixel in from the corner, where the item's background shows and not its
            // text.
            EXPECT_EQ(TestScreenPixel(file.left + 1, file.top + 1), 0x0A246Au);
            EXPECT_EQ(TestScreenPixel(firstPopup.left + 10, firstPopup.bottom - 5), 0xC0C0C0u);
            // A click on the grayed item does nothing.
            Click(Centre(ItemRect(h, fileMenu, 2)));
        },
        [&] {
            EXPECT_TRUE(commands.empty());
            EXPECT_TRUE(IsWindowVisible(popup));
            // Moving along the bar while a popup is open switches popups.
            POINT p = Centre(edit);
            plat::InputMouseMove(p.x, p.y);
        },
        [&] {
            RECT r;
            GetWindowRect(popup, &r);
            EXPECT_EQ(r.left, edit.left);
            EXPECT_EQ(TestScreenPixel(file.left + 1, file.top + 1), 0xC0C0C0u);
            EXPECT_EQ(TestScreenPixel(edit.left + 1, edit.top + 1), 0x0A246Au);
            // Position 1 of Edit is the command 201, which is the one expected in WM_COMMAND.
            Click(Centre(ItemRect(h, editMenu, 1)));
        },
    };
    Click(Centre(file));
    Pump();
    EXPECT_EQ(next, steps.size());
    ASSERT_EQ(commands.size(), 1u);
    // For a menu choice the high word of wParam is 0, so the whole value equals the id.
    EXPECT_EQ(commands[0], MAKEWPARAM(201, 0));
    // WM_INITMENU comes once for the whole session and WM_INITMENUPOPUP once for each popup
    // opened, so switching from File to Edit adds just one message.
    ASSERT_EQ(inits.size(), 3u);
    EXPECT_EQ(inits[0].msg, UINT(WM_INITMENU));
    EXPECT_EQ(inits[0].wp, WPARAM(bar));
    EXPECT_EQ(inits[1].msg, UINT(WM_INITMENUPOPUP));
    EXPECT_EQ(inits[1].wp, WPARAM(fileMenu));
    // The low word is the popup's position in its parent, 0 for File and 1 for Edit. The high word
    // would be TRUE for the window menu.
    EXPECT_EQ(inits[1].lp, MAKELPARAM(0, FALSE));
    EXPECT_EQ(inits[2].wp, WPARAM(editMenu));
    EXPECT_EQ(inits[2].lp, MAKELPARAM(1, FALSE));
    // Everything is closed again: the bar is plain and the window's pixels are back.
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(TestScreenPixel(edit.left + 1, edit.top + 1), 0xC0C0C0u);
    // White is the class brush of this window, so the area the popup covered has been painted
    // again.
    EXPECT_EQ(TestScreenPixel(firstPopup.left + 10, firstPopup.bottom - 5), 0xFFFFFFu);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(clientClicks, 0);
}

TEST_F(MenuWindows, ClickOutsideCancelsWithoutReachingTheWindow) {
    HWND h = MakeMain();
    HMENU bar = GetMenu(h);
    steps = {[&] { Click(POINT{300, 250}); }};
    Click(Centre(ItemRect(h, bar, 0)));
    Pump();
    EXPECT_EQ(next, 1u);
    // One idle means the outside click closed the menu by itself. Had it stayed open, a second
    // idle would have ended it and the count would be 2.
    EXPECT_EQ(idles, 1);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(clientClicks, 0);
    // The menu is gone: a new click reaches the window.
    Click(POINT{300, 250});
    Pump();
    EXPECT_EQ(clientClicks, 1);
}

// No button is pressed on Recent Files: moving the mouse over it must be enough to open the
// submenu before the next idle.
TEST_F(MenuWindows, SubmenuOpensOnHoverAndItsItemIsChosen) {
    HWND h = MakeMain();
    HMENU bar = GetMenu(h);
    HMENU fileMenu = GetSubMenu(bar, 0);
    HMENU recent = GetSubMenu(fileMenu, 4);
    steps = {
        [&] {
            POINT p = Centre(ItemRect(h, fileMenu, 4));
            plat::InputMouseMove(p.x, p.y);
        },
        [&] {
            RECT sub;
            // popup now refers to the submenu's window, because the latest WM_ENTERIDLE came while
            // that one was open.
            ASSERT_TRUE(GetWindowRect(popup, &sub));
            RECT item = ItemRect(h, fileMenu, 4);
            EXPECT_GT(sub.left, item.left + 20); // beside its parent item
            Click(Centre(ItemRect(h, recent, 1)));
        },
    };
    Click(Centre(ItemRect(h, bar, 0)));
    Pump();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 119u);
    ASSERT_EQ(inits.size(), 3u);
    EXPECT_EQ(inits[2].wp, WPARAM(recent));
    // 4 is the position of Recent Files inside File, not on the bar.
    EXPECT_EQ(inits[2].lp, MAKELPARAM(4, FALSE));
}

TEST_F(MenuWindows, CommandOnTheBarIsChosenByClick) {
    HWND h = MakeMain();
    RECT done = ItemRect(h, GetMenu(h), 2);
    // The button is still down when the loop goes idle, and this step lets it go over the same
    // item. It covers a slow click, where press and release reach the menu loop apart.
    steps = {[&] {
        POINT p = Centre(done);
        plat::InputMouseButton(0, false, p.x, p.y);
    }};
    POINT p = Centre(done);
    plat::InputMouseMove(p.x, p.y);
    plat::InputMouseButton(0, true, p.x, p.y);
    Pump();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 700u);
}

// The counterpart of the test above: the release is already queued when the press starts the menu
// loop, and must not be lost. No steps are set, so a missed release would end the menu at the
// first idle with no command.
TEST_F(MenuWindows, AQuickClickOnACommandOfTheBarIsChosenToo) {
    HWND h = MakeMain();
    RECT done = ItemRect(h, GetMenu(h), 2);
    // Press and release both queued before the window has seen the press.
    Click(Centre(done));
    Pump();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 700u);
}

// A key sequence, the commands it must produce and whether the menu survives it. An empty command
// list means that nothing may be chosen.
struct KeyCase {
    const char *what;
    std::function<void()> keys;
    std::vector<WPARAM> commands;
    bool openAtEnd; // the menu was still open when the keys ran out
};

TEST_F(MenuWindows, KeyboardDrivesTheBarAndItsPopups) {
    // Opening a popup by key selects its first item. In the long case Alt+F selects 101, Down goes
    // to 102, Down passes 103 and the separator to Recent, Right enters at 118, Down goes to 119,
    // Left returns to Recent, Down reaches 122 and Enter chooses it.
    const KeyCase cases[] = {
        {"Alt then Down Down Enter chooses the second item",
         [] { Press(VK_MENU), Press(VK_DOWN), Press(VK_DOWN), Press(VK_RETURN); },
         {102},
         false},
        {"F10 then Enter Enter chooses the first item",
         [] { Press(VK_F10), Press(VK_RETURN), Press(VK_RETURN); },
         {101},
         false},
        {"Alt+F then a mnemonic chooses", [] { AltPress('F'), Press('O'); }, {102}, false},
        {"a mnemonic opens a submenu and one there chooses",
         [] { AltPress('F'), Press('R'), Press('2'); },
         {119},
         false},
        {"Down skips grayed items and separators, Right and Left open and close submenus",
         [] {
             AltPress('F');
             for (UINT k : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_LEFT, VK_DOWN, VK_RETURN})
                 Press(k);
         },
         {122},
         false},
        {"Up wraps round to the last item",
         [] { AltPress('F'), Press(VK_UP), Press(VK_RETURN); },
         {122},
         false},
        {"Right on the bar moves to the next item",
         [] { Press(VK_MENU), Press(VK_RIGHT), Press(VK_RETURN), Press(VK_RETURN); },
         {200},
         false},
        {"Right in a popup moves to the next popup",
         [] { AltPress('F'), Press(VK_RIGHT), Press(VK_DOWN), Press(VK_RETURN); },
         {201},
         false},
        {"Left from the first popup wraps to the last bar item",
         [] { AltPress('E'), Press(VK_LEFT), Press(VK_LEFT), Press(VK_RETURN); },
         {700},
         false},
        {"Alt+D chooses a command on the bar", [] { AltPress('D'); }, {700}, false},
        {"Esc twice closes everything", [] { AltPress('F'), Press(VK_ESCAPE), Press(VK_ESCAPE); }, {}, false},
        {"Alt again leaves the bar", [] { Press(VK_MENU), Press(VK_MENU); }, {}, false},
        {"a grayed item's mnemonic does nothing", [] { AltPress('F'), Press('S'); }, {}, true},
        {"Alt with another key between does not open the bar", [] { AltPress('Q'); }, {}, false},
    };
    // One window serves all the cases, so a menu mode, capture or focus left behind by one of them
    // would show up in the checks or in the next case.
    HWND h = MakeMain();
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        commands.clear();
        idles = 0;
        // With no steps left, the first idle ends the menu. That makes idles 1 if the keys ran out
        // with the menu open and 0 if they closed it.
        next = steps.size();
        // All keys are queued before Pump, so the loop takes them without going idle in between.
        c.keys();
        Pump();
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(idles, c.openAtEnd ? 1 : 0);
        EXPECT_EQ(GetCapture(), 0u);
        EXPECT_EQ(GetFocus(), h);
    }
}

TEST_F(MenuWindows, ShortcutLabelsAreDrawnRightAligned) {
    HWND h = MakeMain();
    HMENU fileMenu = GetSubMenu(GetMenu(h), 0);
    // The -1 start values fail every check below, so the test cannot pass if the step never ran.
    int nearRightWithShortcut = -1, nearRightWithout = -1, labelPixels = -1;
    steps = {[&] {
        RECT pr;
        ASSERT_TRUE(GetWindowRect(popup, &pr));
        auto darkIn = [](const RECT &item, int x0, int x1) {
            int n = 0;
            for (int y = item.top; y < item.bottom; y++)
                for (int x = x0; x < x1; x++)
                    n += Dark(TestScreenPixel(x, y));
            return n;
        };
        // Compares an item with a shortcut, Open, to one without, New, over the same columns near
        // the popup's right edge. Dark pixels there can only come from right-aligned text.
        RECT open = ItemRect(h, fileMenu, 1), nw = ItemRect(h, fileMenu, 0);
        // First item is selected (white on blue); the second is black on grey.
        nearRightWithShortcut = darkIn(open, pr.right - 30, pr.right - 3);
        nearRightWithout = darkIn(nw, pr.right - 30, pr.right - 3);
        labelPixels = darkIn(open, open.left + 17, open.left + 40);
        // The first Esc closes the popup and the second leaves the bar.
        Press(VK_ESCAPE);
        Press(VK_ESCAPE);
    }};
    AltPress('F');
    Pump();
    EXPECT_GT(nearRightWithShortcut, 10);
    EXPECT_EQ(nearRightWithout, 0);
    EXPECT_GT(labelPixels, 10);
}

// ---- popup menus at a point --------------------------------------------------------------

class PopupMenus : public MenuWindows {
  protected:
    // This menu is never attached to a window, so each test has to destroy it itself.
    HMENU Popup() {
        HMENU m = CreatePopupMenu();
        AppendMenuA(m, MF_STRING, 81, "&Copy\tCtrl+C");
        AppendMenuA(m, MF_STRING, 82, "Cu&t");
        AppendMenuA(m, MF_STRING | MF_GRAYED, 83, "&Paste");
        return m;
    }
    // A window without a menu that fills the 1024 by 768 screen. A click that gets past a popup
    // lands on it and is counted in clientClicks.
    HWND Owner() {
        std::string cls = Class(HBRUSH(GetStockObject(WHITE_BRUSH)));
        HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768);
        Pump();
        return h;
    }
};

TEST_F(PopupMenus, QueuedClickIsTakenByTheLoopAndTheIdReturned) {
    HWND h = Owner();
    HMENU m = Popup();
    // The click waits in the queue before the popup exists; the first item starts
    // three pixels below the popup's top.
    Click(POINT{130, 108});
    // Returns only when the menu has closed. TPM_RETURNCMD makes the result the chosen id instead
    // of a success flag.
    BOOL id = TrackPopupMenu(m, TPM_RETURNCMD | TPM_LEFTALIGN, 100, 100, 0, h, nullptr);
    EXPECT_EQ(id, 81);
    // Delivers anything still queued, so the empty command list shows that no WM_COMMAND was
    // posted.
    Pump();
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(clientClicks, 0);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[1].msg, UINT(WM_INITMENUPOPUP));
    EXPECT_EQ(inits[1].wp, WPARAM(m));
    EXPECT_EQ(inits[1].lp, 0);
    // Without TPM_RETURNCMD the choice is posted.
    Click(POINT{130, 108});
    EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 100, 100, 0, h, nullptr));
    // The command is posted, not sent, so the handler sees it only after this Pump.
    Pump();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], 81u);
    DestroyMenu(m);
}

TEST_F(PopupMenus, StepsDriveTheLoopAndThePopupStaysOnTheScreen) {
    HWND h = Owner();
    HMENU m = Popup();
    RECT pr{};
    steps = {[&] {
                 // The rectangle has to be read inside a step, because the popup's window exists
                 // only while TrackPopupMenu is running.
                 GetWindowRect(popup, &pr);
                 Click(Centre(ItemRect(h, m, 2))); // grayed: nothing
             },
             [&] { Click(Centre(ItemRect(h, m, 1))); }};
    // The popup is more than 40 pixels wide and only 4 are left to the right of x 1020, so it has
    // to be moved back until it ends exactly at the screen's edges.
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 1020, 760, 0, h, nullptr), 82);
    EXPECT_EQ(pr.right, 1024);
    EXPECT_EQ(pr.bottom, 768);
    EXPECT_GT(pr.right - pr.left, 40);
    // Right-aligned at a point: the popup's right edge is there.
    steps = {[&] {
        GetWindowRect(popup, &pr);
        Press(VK_ESCAPE);
    }};
    // The two steps above left next at 2. Without the reset the new step would be skipped and pr
    // would keep its old values.
    next = 0;
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 500, 400, 0, h, nullptr),
              0);
    EXPECT_EQ(pr.right, 500);
    EXPECT_EQ(pr.bottom, 400);
    DestroyMenu(m);
}

TEST_F(PopupMenus, RightButtonChoosesOnlyWithTpmRightButton) {
    HWND h = Owner();
    HMENU m = Popup();
    auto rightClick = [](POINT p) {
        plat::InputMouseMove(p.x, p.y);
        plat::InputMouseButton(1, true, p.x, p.y);
        plat::InputMouseButton(1, false, p.x, p.y);
    };
    rightClick(POINT{130, 108});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, h, nullptr), 0); // stays open; idle ends it
    EXPECT_EQ(idles, 1);
    // The same click again, so the flag is the only difference between the two calls.
    rightClick(POINT{130, 108});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, h, nullptr), 81);
    DestroyMenu(m);
}

TEST_F(PopupMenus, TimersRunWhileTheMenuWaits) {
    HWND h = Owner();
    HMENU m = Popup();
    int timers = 0;
    // Keeps a copy of the fixture's handler, since the wrapper replaces it and still needs it for
    // the idle steps.
    auto inner = TheHandler();
    TheHandler() = [&](HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT &r) {
        if (msg == WM_TIMER) {
            timers++;
            // Stops the timer at its first tick, so the count stays at 1 however long the menu is
            // open.
            KillTimer(w, wp);
        }
        return inner(w, msg, wp, lp, r);
    };
    SetTimer(h, 7, 50, nullptr);
    DWORD t0 = GetTickCount();
    // The first step queues nothing, so the loop has to wait. The second idle must not come until
    // the timer message has been handled, and the step checks this.
    steps = {[] {},
             [&] {
                 EXPECT_EQ(timers, 1);
                 EXPECT_GE(GetTickCount() - t0, 50u);
                 Press(VK_ESCAPE);
             }};
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, h, nullptr), 0);
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(timers, 1);
    DestroyMenu(m);
}

// Four ways for the loop to stop without a choice: a quit message, the owner's destruction,
// WM_CANCELMODE and arguments refused at the start. All return 0.
TEST_F(PopupMenus, QuitAndDestroyedOwnerEndTheLoop) {
    HWND h = Owner();
    HMENU m = Popup();
    steps = {[] { PostQuitMessage(3); }};
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, h, nullptr), 0);
    Pump();
    int code = 0;
    EXPECT_TRUE(TestQuitPosted(&code)); // posted again for the outer loop
    EXPECT_EQ(code, 3);
    // The owner disappears while the loop is running on its behalf. The menu does not belong to
    // it, so m is still valid and is used again with h2.
    steps = {[&] { DestroyWindow(h); }};
    next = 0;
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, h, nullptr), 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetCapture(), 0u);
    // Cancel from the window: WM_CANCELMODE.
    HWND h2 = Owner();
    steps = {[&] { SendMessageA(h2, WM_CANCELMODE, 0, 0); }};
    next = 0;
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, h2, nullptr), 0);
    EXPECT_EQ(next, 1u);
    // Bad arguments.
    EXPECT_FALSE(TrackPopupMenu(0, TPM_RETURNCMD, 0, 0, 0, h2, nullptr));
    // h was destroyed by the step above, so a stale owner is refused even though the menu is good.
    EXPECT_FALSE(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, h, nullptr));
    DestroyMenu(m);
}

} // namespace
