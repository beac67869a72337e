// The menu dispatch: each identifier reaches its handler, the radio groups, the Edit
// commands' modifier bits, the play commands' delayed start on the main window's timers,
// File > Exit from the keyboard, the About box and Page > Delete.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/document/doc_file.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/page_range_dialog.h"
#include "core/settings/config.h"
#include "core/shell/about_dialog.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_commands.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "core/shell/window_classes.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/display.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "platform/user/window_state.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"
#include "tests/sane_test_config.h"

namespace {

// The scanner commands run for real: SANE sees only its test backend, set before its first call.
const std::string &kSaneFolder = UseSaneTestBackend();

struct IdName {
    UINT id;
    const char *name;
};

// Every identifier of the command table with the call it reaches.
const IdName kCommands[] = {
    {101, "FileNewCommand"},
    {102, "FileOpenCommand"},
    {103, "FileInsertCommand"},
    {104, "FileSaveCommand"},
    {105, "FileSaveAsCommand"},
    {108, "ShowPrintPanel"},
    {109, "PreferencesCommand"},
    {116, "SetPasswordCommand"},
    {111, "ShowAsciiImportFreeDialog"},
    {112, "ShowAsciiImportDialog"},
    {113, "L_TwainSelect"},
    {114, "ScanImagesToFiles"},
    {115, "ShowAsciiExportDialog"},
    {117, "ShowImageSaveOptionDialog"},
    {110, "PreparePackage"},
    {270, "ShowHtmlExportDialog"},
    {170, "PreparePackage"},
    {180, "ShowCollectResourcesDialog"},
    {118, "OpenRecentFileCommand"},
    {121, "OpenRecentFileCommand"},
    {122, "CloseMainWindow"},
    {200, "UndoStep"},
    {201, "RedoStep"},
    {73, "UndoAllSteps"},
    {74, "RedoAllSteps"},
    {82, "AlignSelectedTops"},
    {83, "AlignSelectedMiddles"},
    {84, "AlignSelectedBottoms"},
    {85, "AlignSelectedLefts"},
    {86, "AlignSelectedCentres"},
    {87, "AlignSelectedRights"},
    {202, "HandleEditCtrlKey"},
    {203, "HandleEditCtrlKey"},
    {204, "HandleEditCtrlKey"},
    {205, "DeleteSelectedObjects"},
    {181, "HandleEditCtrlKey"},
    {182, "HandleEditCtrlKey"},
    {70, "SelectAllCommand"},
    {71, "DeselectAllCommand"},
    {72, "ToggleSelectionCommand"},
    {106, "EnterResizeMode"},
    {107, "ToggleTextMode"},
    {300, "SetViewGridMenu"},
    {303, "SetViewGridMenu"},
    {304, "SetAlignmentLineMenu"},
    {309, "SetAlignmentLineMenu"},
    {311, "SetSelectObjectTypeMenu"},
    {315, "SetSelectObjectTypeMenu"},
    {88, "ActivatePageTask"},
    {89, "ActivateTemplateTask"},
    {90, "ActivateAnimationTask"},
    {91, "ActivateEffectTask"},
    {92, "ActivateOnAirTask"},
    {206, "ActivateTextTask"},
    {208, "ActivateShapeTask"},
    {210, "ActivateImageTask"},
    {260, "ActivateVideoTask"},
    {213, "ActivateBackgroundTask"},
    {94, "ShowLayerWnd"},
    {95, "ShowGridWnd"},
    {97, "HideObjectsCommand"},
    {98, "ShowAllObjectsCommand"},
    {99, "LockObjectsCommand"},
    {100, "UnlockAllObjectsCommand"},
    {382, "OpenGroupCommandPanel"},
    {393, "OpenGroupCommandPanel"},
    {600, "OpenDefaultPageProperties"},
    {507, "CutPagesCommand"},
    {508, "CopyPagesCommand"},
    {509, "PastePages"},
    {510, "DeletePages"},
    {511, "InsertDefaultPage"},
    {512, "CopyPageToNext"},
    {513, "AppendDefaultPage"},
    {502, "GotoPageByMenu"},
    {505, "GotoPageByMenu"},
    {506, "GotoPageByMenu"},
    {602, "PlayMenuCommand"},
    {607, "PlayMenuCommand"},
    {608, "SetPlayAdvanceMenu"},
    {609, "SetPlayAdvanceMenu"},
    {700, "ShowHelp"},
    {702, "ShowHelp"},
    {703, "AboutDialogProc"},
    {137, "ShowHelp"},
    {184, "ShowHelp"},
    {711, "ShowHelp"},
};

// The menu items whose part is not built yet, with the name their box gives.
const IdName kNotBuilt[] = {
    {108, "Print"},
    {111, "Import Text File"},
    {112, "Import Text File with Template"},
    {115, "Export As Text File"},
    {117, "Export As Image File"},
    {181, "Copy to Clipboard"},
};

const IdName *NotBuilt(UINT id) {
    for (const IdName &c : kNotBuilt)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The message-table entries of the not-available box, as the shipped table words them.
void UseNotAvailableWording() {
    std::snprintf(MessageTable[8], sizeof MessageTable[8], "Orvane Tavirex");
    std::snprintf(MessageTable[248], sizeof MessageTable[248], "%%s is not available yet.");
}

// Runs f and expects exactly one box from it: "<name> is not available yet.", answered OK.
template <class F> void ExpectNotAvailableBox(const char *name, F f) {
    SCOPED_TRACE(name);
    const int before = TestMessageBoxCount();
    TestQueueMessageBoxAnswer(IDOK);
    f();
    EXPECT_EQ(TestMessageBoxCount(), before + 1);
    EXPECT_EQ(TestLastMessageBox().text, std::string(name) + " is not available yet.");
    EXPECT_EQ(TestLastMessageBox().caption, "Orvane Tavirex");
}

TEST(MenuCommandTable, EveryIdentifierNamesItsHandler) {
    for (const IdName &c : kCommands) {
        SCOPED_TRACE(c.id);
        const MenuCommandEntry *entry = FindMenuCommand(c.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, c.name);
    }
    for (UINT none : {0u, 133u, 119u + 100u, 310u, 316u, 501u, 601u, 701u, 9999u}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(FindMenuCommand(none), nullptr);
    }
}

TEST(MenuCommandTable, EveryItemOfTheMenuHasAHandler) {
    // Walk the built menu: each enabled command item dispatches somewhere.
    HMENU bar = BuildMainMenu();
    std::vector<HMENU> pending{bar};
    int items = 0;
    while (!pending.empty()) {
        HMENU m = pending.back();
        pending.pop_back();
        for (int i = 0; i < GetMenuItemCount(m); i++) {
            if (HMENU sub = GetSubMenu(m, i)) {
                pending.push_back(sub);
                continue;
            }
            UINT id = GetMenuItemID(m, i);
            if (id == 0 || (GetMenuState(m, i, MF_BYPOSITION) & MF_GRAYED))
                continue; // separators, the grayed "None"
            SCOPED_TRACE(id);
            EXPECT_NE(FindMenuCommand(id), nullptr);
            items++;
        }
    }
    EXPECT_EQ(items, 105);
    DestroyMenu(bar);
}

class MenuDispatch : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Calls().clear();
        SetMenuCommandSpyForTests(Record);
    }
    void TearDown() override {
        SetMenuCommandSpyForTests(nullptr);
        CanvasModifierWord = 0;
        CurrentMainPanel = 0;
        ProgramRunTest::TearDown();
    }
    static std::vector<std::pair<UINT, std::string>> &Calls() {
        static std::vector<std::pair<UINT, std::string>> calls;
        return calls;
    }
    static void Record(UINT id, const char *name) { Calls().emplace_back(id, name); }
    static bool Checked(UINT id) {
        return (GetMenuState(GetMenu(MainWindow), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
};

TEST_F(MenuDispatch, CommandsReachTheirHandlersThroughTheMainWindow) {
    Start();
    At(2000, [] {
        std::vector<std::pair<UINT, std::string>> expected;
        for (const IdName &c : kCommands) {
            // Exit, the About box, help and the play commands are looked at on their own.
            if (c.id == 122 || c.id == 703 || std::strcmp(c.name, "ShowHelp") == 0 ||
                std::strcmp(c.name, "PlayMenuCommand") == 0 || std::strcmp(c.name, "DeletePages") == 0)
                continue;
            if (NotBuilt(c.id))
                TestQueueMessageBoxAnswer(IDOK);
            // Cut and Copy ask for a range (cancelled here); the blank page is not copied to
            // the next one (a box says so).
            if (c.id == 507 || c.id == 508)
                TestQueueDialogAnswer("DLG_PAGERANGE", IDCANCEL,
                                      [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
            if (c.id == 512)
                TestQueueMessageBoxAnswer(IDOK);
            // The package commands ask for the package's folder (cancelled here).
            if (c.id == 110 || c.id == 170)
                TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL,
                                      [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
            // The scanner commands open the source list and the scan's Save dialog (cancelled).
            if (c.id == 113)
                TestQueueDialogAnswer(kKitScannerSelectTemplate, IDCANCEL);
            if (c.id == 114)
                TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
            // Goto Page asks for the number (cancelled here).
            if (c.id == 506)
                TestQueueDialogAnswer("PAGEDB", IDCANCEL,
                                      [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
            SendMessageA(MainWindow, WM_COMMAND, c.id, 0);
            expected.emplace_back(c.id, c.name);
        }
        SendMessageA(MainWindow, WM_COMMAND, 133, 0); // the grayed "None" item does nothing
        EXPECT_EQ(Calls(), expected);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MenuDispatch, CommandsOfPartsNotBuiltSaySoInOneBoxEach) {
    Start();
    At(2000, [] {
        UseNotAvailableWording();
        for (const IdName &c : kNotBuilt) {
            // The play commands run at once on the play task.
            CurrentMainPanel = c.id >= 602 ? PanelWindows[kPanelOnAirWnd] : 0;
            ExpectNotAvailableBox(c.name, [&] { SendMessageA(MainWindow, WM_COMMAND, c.id, 0); });
        }
        CurrentMainPanel = 0;
        EXPECT_EQ(TextTypingActive, 0) << "text mode cannot be on without typing";
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MenuDispatch, ToolbarButtonsOfPartsNotBuiltSaySoInOneBoxEach) {
    Start();
    At(2000, [] {
        UseNotAvailableWording();
        const std::pair<int, const char *> buttons[] = {
            {4, "Print"}, {5, "Export As Image File"},
        };
        for (const auto &[n, name] : buttons)
            ExpectNotAvailableBox(name, [n = n] { ProgToolbarCommand(PanelWindows[kPanelProgWnd], n); });
        // Text mode turns on with its caret and off again; Delete with neither a selection nor
        // a typed line does nothing, and Cut with nothing selected deletes nothing. No box.
        const int quiet = TestMessageBoxCount();
        ProgToolbarCommand(PanelWindows[kPanelProgWnd], 6);
        ProgToolbarCommand(PanelWindows[kPanelProgWnd], 12);
        EXPECT_EQ(TextTypingActive, 1);
        EXPECT_EQ(TextCaretState, 2);
        ProgToolbarCommand(PanelWindows[kPanelProgWnd], 9);
        ProgToolbarCommand(PanelWindows[kPanelProgWnd], 12);
        EXPECT_EQ(TextTypingActive, 0);
        EXPECT_EQ(TextCaretState, 0);
        EXPECT_EQ(TestMessageBoxCount(), quiet);
        // Redraw is built: it enters the page again without a box.
        const int boxes = TestMessageBoxCount();
        ProgToolbarCommand(PanelWindows[kPanelProgWnd], 13);
        EXPECT_EQ(TestMessageBoxCount(), boxes);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

// Keys typed on the page: the canvas decodes the shortcuts; those that reach a part not built
// yet say so in that part's box.
TEST_F(MenuDispatch, ShortcutKeysOfPartsNotBuiltSaySoInOneBoxEach) {
    struct KeyCase {
        std::vector<UINT> held;
        UINT key;
        const char *name; // nullptr: no box
    };
    static const KeyCase cases[] = {
        {{VK_SHIFT, VK_CONTROL}, 'S', nullptr}, // the scan's Save dialog, cancelled
        {{VK_CONTROL}, 'E', nullptr},           // no command of the canvas
        {{}, 'A', nullptr},                     // typing
        {{}, VK_F2, nullptr},
        {{VK_CONTROL}, VK_F3, nullptr},      // the group picker opens
        {{VK_SHIFT, VK_MENU}, 'G', nullptr}, // the arrangement panel shows
        {{VK_MENU}, 'G', nullptr},
        {{VK_CONTROL}, 'B', nullptr},        // the menu-background picture dialog, cancelled
        {{VK_SHIFT, VK_CONTROL}, 'C', "Copy to Clipboard"},
        {{VK_SHIFT, VK_CONTROL}, 'X', "Import Text File"},
        {{VK_MENU}, 'B', "Export As Image File"},
        {{}, VK_NEXT, nullptr}, // the blank page after the only one
        {{}, VK_LEFT, nullptr}, // moves a selection there is none of
        {{VK_CONTROL}, VK_LEFT, nullptr},
    };
    static size_t step = 0;
    static int before = 0;
    step = 0;
    Start();
    // One key a turn of the loop: the modifiers pressed, then the key while they are still
    // down (the canvas reads their live state), then everything released and looked at once
    // the program has taken it.
    for (size_t i = 0; i < std::size(cases); i++) {
        At(2000 + 100 * DWORD(i), [] {
            const KeyCase &c = cases[step];
            UseNotAvailableWording();
            before = TestMessageBoxCount();
            if (c.name)
                TestQueueMessageBoxAnswer(IDOK);
            if (c.key == 'S' || (c.key == 'B' && !c.name))
                TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
            SetFocus(EditCanvasWindow);
            for (UINT vk : c.held)
                plat::InputKey(vk, true);
        });
        At(2020 + 100 * DWORD(i), [] { plat::InputKey(cases[step].key, true); });
        At(2040 + 100 * DWORD(i), [] {
            const KeyCase &c = cases[step];
            plat::InputKey(c.key, false);
            for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
                plat::InputKey(*it, false);
        });
        At(2060 + 100 * DWORD(i), [] {
            const KeyCase &c = cases[step++];
            SCOPED_TRACE(c.name ? c.name : "no box");
            EXPECT_EQ(TestMessageBoxCount(), before + (c.name ? 1 : 0));
            if (c.name) {
                EXPECT_EQ(TestLastMessageBox().text, std::string(c.name) + " is not available yet.");
            }
        });
    }
    At(2000 + 100 * DWORD(std::size(cases)), [] { PostClose(); });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(step, std::size(cases));
}

TEST_F(MenuDispatch, RadioGroupsStartAtHideHideNormalAutoAndCheckOneItem) {
    Start();
    At(2000, [] {
        for (UINT on : {300u, 304u, 311u, 609u, 94u})
            EXPECT_TRUE(Checked(on)) << on;
        for (UINT off : {301u, 302u, 303u, 305u, 309u, 312u, 315u, 608u, 95u})
            EXPECT_FALSE(Checked(off)) << off;
        EXPECT_EQ(ManualAdvance, 0);

        struct Case {
            UINT id;
            UINT first, last;
            int *mode;
            int value;
        };
        const Case cases[] = {
            {302, 300, 303, &ViewGridMode, 2},         {303, 300, 303, &ViewGridMode, 3},
            {308, 304, 309, &AlignmentLineMode, 4},    {313, 311, 315, &SelectObjectTypeMode, 2},
            {315, 311, 315, &SelectObjectTypeMode, 4}, {608, 608, 609, &ManualAdvance, 1},
            {609, 608, 609, &ManualAdvance, 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.id);
            SendMessageA(MainWindow, WM_COMMAND, c.id, 0);
            for (UINT id = c.first; id <= c.last; id++)
                EXPECT_EQ(Checked(id), id == c.id) << id;
            EXPECT_EQ(*c.mode, c.value);
        }
        EXPECT_EQ(CurrentPage.viewGridMode, 3);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MenuDispatch, EditCommandsLeaveTheCtrlAndShiftBitsClearAndGroupCommandsSetTheNumber) {
    Start();
    At(2000, [] {
        for (UINT id : {202u, 203u, 204u, 181u, 182u}) {
            SCOPED_TRACE(id);
            CanvasModifierWord = 8; // Alt held
            SendMessageA(MainWindow, WM_COMMAND, id, 0);
            EXPECT_EQ(CanvasModifierWord, 8);
        }
        CanvasModifierWord = 0;
        for (UINT id = 382; id <= 393; id++) {
            SendMessageA(MainWindow, WM_COMMAND, id, 0);
            EXPECT_EQ(GroupCommandNumber, static_cast<int>(id) - 381);
        }
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MenuDispatch, PlayCommandsRunAtOnceOnThePlayTaskElse500MsLaterOnTheirTimer) {
    Start();
    At(2000, [] {
        Calls().clear();
        CurrentMainPanel = PanelWindows[kPanelPageWnd];
        SendMessageA(MainWindow, WM_COMMAND, 604, 0);
        // The first command switched to the play task; go back so the second waits too.
        CurrentMainPanel = PanelWindows[kPanelPageWnd];
        SendMessageA(MainWindow, WM_COMMAND, 602, 0);
        std::vector<std::pair<UINT, std::string>> expected = {{604, "PlayMenuCommand"},
                                                              {602, "PlayMenuCommand"}};
        EXPECT_EQ(Calls(), expected);
    });
    At(2499, [] { EXPECT_EQ(Calls().size(), 2u); });
    At(2700, [] {
        // Each timer ran its command once and was killed.
        std::vector<std::pair<UINT, std::string>> expected = {{604, "PlayMenuCommand"},
                                                              {602, "PlayMenuCommand"},
                                                              {604, "RunPlayCommandNow"},
                                                              {602, "RunPlayCommandNow"}};
        EXPECT_EQ(Calls(), expected);
        Calls().clear();
        CurrentMainPanel = PanelWindows[kPanelOnAirWnd];
        SendMessageA(MainWindow, WM_COMMAND, 606, 0);
        expected = {{606, "PlayMenuCommand"}, {606, "RunPlayCommandNow"}};
        EXPECT_EQ(Calls(), expected);
        CurrentMainPanel = 0;
    });
    At(4000, [] {
        EXPECT_EQ(Calls().size(), 2u);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(MenuDispatch, MainWindowTimerKillsAnyTimerItReceives) {
    Start();
    int ticks = 0;
    At(2000, [&] {
        TestRecordMessages(true);
        SetTimer(MainWindow, 4321, 10, nullptr);
    });
    At(2200, [&] {
        for (const RecordedMsg &m : TestTakeRecordedMessages(MainWindow))
            ticks += m.msg == WM_TIMER && m.wp == 4321;
        TestRecordMessages(false);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(ticks, 1);
}

TEST_F(MenuDispatch, FileExitFromTheKeyboardLeavesWithZeroAndRestoresTheDisplay) {
    options.mode = {800, 600, 32};
    Start();
    At(2000, [] {
        AnswerCloseQuestions();
        // Alt, then File's mnemonic, then Exit's: the menu loop takes the queued keys.
        for (UINT vk : {UINT(VK_MENU), UINT('F'), UINT('E')}) {
            plat::InputKey(vk, true);
            plat::InputKey(vk, false);
        }
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::pair<UINT, std::string>>{{122, "CloseMainWindow"}}));
    EXPECT_EQ(Main(), 0u);
    EXPECT_EQ(DisplayCurrentWidth(), 800);
}

TEST_F(MenuDispatch, AboutBoxShowsTheLogoCentredOnTheScreenAndOkEndsIt) {
    Start();
    bool filled = false;
    At(2000, [&] {
        TestResetDialogHooks();
        TestQueueDialogAnswer("DLG_ABOUT", 5, [&](HWND dialog) {
            filled = true;
            char caption[64] = {};
            GetWindowTextA(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, "About Orvane Tavirex 2001");
            RECT r;
            GetWindowRect(dialog, &r);
            EXPECT_EQ(r.left, 1024 / 2 - (r.right - r.left) / 2);
            EXPECT_EQ(r.top, 768 / 2 - (r.bottom - r.top) / 2);
            EXPECT_NE(SendDlgItemMessageA(dialog, kAboutLogoId, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
            EXPECT_EQ(GetParent(dialog), MainWindow);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessageA(MainWindow, WM_COMMAND, 703, 0);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(filled);
}

// Page > Delete on a document of five pages named by their background picture.
class PageDelete : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        MakeDocument();
    }
    static void MakeDocument() {
        MakeNamedPages(5);
        ASSERT_EQ(GetPageCount(), 5);
        DocumentModified = 0;
    }
    void TearDown() override {
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        ResetPageStrip(); // the page selection of the strip's clicks
        DeletePagesGivenRange = 0;
        ClearUndoHistory(); // the deletions' undo steps hold pages
        TestResetDialogHooks();
        ProgramRunTest::TearDown();
    }
    static std::string Pages() { return NamedPages(); }
};

TEST_F(PageDelete, DeletesTheRangeAndShowsThePageThatFollows) {
    struct Case {
        const char *range;
        int current;
        const char *left;
        int shown;
    };
    const Case cases[] = {
        {"2-3", 3, "p1 p4 p5", 1}, // the current page went: the one before the range
        {"1-2", 1, "p3 p4 p5", 1}, // ... but at least page 1
        {"2-3", 5, "p1 p4 p5", 3}, // after the range: moved down
        {"4", 2, "p1 p2 p3 p5", 2}, {"3-", 1, "p1 p2", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        MakeDocument();
        CurrentPageNumber = c.current;
        TestQueueDialogAnswer("DLG_PAGERANGE", IDOK, [&](HWND dialog) {
            char proposed[16] = {};
            GetDlgItemTextA(dialog, kPageRangeEditId, proposed, sizeof proposed);
            EXPECT_EQ(std::string(proposed), std::to_string(c.current));
            SetDlgItemTextA(dialog, kPageRangeEditId, c.range);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        DeletePages();
        EXPECT_EQ(Pages(), c.left);
        EXPECT_EQ(CurrentPageNumber, c.shown);
        // The working page is a copy of the page shown.
        std::string left = std::string(" ") + c.left + " ";
        std::string shownName = "p" + std::to_string(0);
        size_t at = 0;
        for (int n = 0; n < c.shown; n++)
            at = left.find(" p", at) + 1;
        shownName = left.substr(at, left.find(' ', at) - at);
        EXPECT_EQ(std::string(CurrentPage.background.path), shownName);
        EXPECT_EQ(DocumentModified, 1);
    }
}

TEST_F(PageDelete, CancelledOrRefusedRangeDeletesNothing) {
    CurrentPageNumber = 2;
    TestQueueDialogAnswer("DLG_PAGERANGE", IDCANCEL,
                          [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    DeletePages();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueDialogAnswer("DLG_PAGERANGE", IDOK, [](HWND dialog) {
        SetDlgItemTextA(dialog, kPageRangeEditId, "4-2");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    DeletePages();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
}

TEST_F(PageDelete, PageCutDeletesTheRangeOfTheLastCopyWithoutAsking) {
    CurrentPageNumber = 1;
    CopiedRangeFirst = 2;
    CopiedRangeLast = 4;
    DeletePagesGivenRange = 1;
    DeletePages();
    EXPECT_EQ(Pages(), "p1 p5");
    EXPECT_EQ(CurrentPageNumber, 1);
}

// The strip's cells 11..24 show two pages per scroll step: cell 12 at scroll 0 is page 2.
TEST_F(PageDelete, StripMultiSelectionDeletesEachSelectedPageAndShowsTheLowest) {
    // On the heap: the strip frees its selection when it shows the page left over.
    StripSelection = NewSelectedCellNode(14, 0); // selected out of page order
    AppendSelectedCell(StripSelection, 12, 0);
    AppendSelectedCell(StripSelection, 13, 1);
    CurrentPageNumber = 5;
    DeletePages(); // no range is asked for
    ResetPageStrip();
    EXPECT_EQ(Pages(), "p1 p3");
    EXPECT_EQ(CurrentPageNumber, 2);
    EXPECT_STREQ(CurrentPage.background.path, "p3");
    EXPECT_EQ(DocumentModified, 1);
}

TEST_F(PageDelete, StripMultiSelectionBeyondTheDocumentDeletesNothing) {
    StripSelection = NewSelectedCellNode(11, 0);
    AppendSelectedCell(StripSelection, 16, 0);
    CurrentPageNumber = 3;
    TestQueueMessageBoxAnswer(IDOK);
    DeletePages();
    ResetPageStrip();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    EXPECT_EQ(CurrentPageNumber, 3);
}

} // namespace
