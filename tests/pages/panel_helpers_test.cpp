// The helpers the panels share: the help key with each modifier held, the enabled-button hit
// test on rectangle edges and over disabled rows, and the main window's title.
#include <gtest/gtest.h>

#include <string>

#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Calls three free helpers with literal cases and compares what they return or leave behind in
// globals. The fixture brings up a program run before the help key and title tests, while the hit
// test is a plain TEST because it works on its arguments alone. CanvasModifierWord, MessageTable
// and MainWindow are shared with the rest of the program, so whatever a test puts there is set
// back or cleared, and a simulated modifier key is released before the next case.
class PanelHelpers : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
    }
    void TearDown() override {
        CanvasModifierWord = 0;
        ProgramRunTest::TearDown();
    }
};

TEST_F(PanelHelpers, HelpKeyIsF1DownWithNoModifierHeld) {
    struct Case {
        const char *name;
        UINT message;
        WPARAM key;
        UINT held; // 0 none
        bool help;
    };
    const Case cases[] = {
        {"F1 alone", WM_KEYDOWN, VK_F1, 0, true},
        {"F1 with Shift", WM_KEYDOWN, VK_F1, VK_SHIFT, false},
        {"F1 with Ctrl", WM_KEYDOWN, VK_F1, VK_CONTROL, false},
        {"F1 with Alt", WM_KEYDOWN, VK_F1, VK_MENU, false},
        {"F1 released", WM_KEYUP, VK_F1, 0, false},
        {"another key", WM_KEYDOWN, VK_F2, 0, false},
    };
    for (const Case &c : cases) {
        // Zero means no modifier, so no key is pressed. Press and release are paired inside the
        // loop, otherwise Shift from one row would still be down in the next.
        if (c.held)
            TestKeyDown(c.held);
        EXPECT_EQ(IsHelpKeyPress(c.message, c.key), c.help) << c.name;
        if (c.held)
            TestKeyUp(c.held);
    }
}

TEST_F(PanelHelpers, HelpKeyReadsTheModifiersAfreshNotAStaleWord) {
    CanvasModifierWord = 4; // Ctrl was held when the canvas last looked
    EXPECT_TRUE(IsHelpKeyPress(WM_KEYDOWN, VK_F1));
    // The stale 4 would have made the press look like Ctrl+F1. The call replaces it with the
    // present key state, here 0.
    EXPECT_EQ(CanvasModifierWord, 0);
    TestKeyDown(VK_CONTROL);
    CanvasModifierWord = 0;
    EXPECT_FALSE(IsHelpKeyPress(WM_KEYDOWN, VK_F1));
    EXPECT_EQ(CanvasModifierWord, 4);
    TestKeyUp(VK_CONTROL);
}

TEST(EnabledButtonHitTest, EdgesCountAndDisabledRowsAreSkipped) {
    ButtonEntry table[2] = {};
    table[0].x = 10, table[0].y = 10, table[0].width = 20, table[0].height = 10; // 10..30 x 10..20
    table[1].x = 25, table[1].y = 15, table[1].width = 20, table[1].height = 20; // 25..45 x 15..35
    struct Case {
        const char *name;
        int enabled1, enabled2, x, y, expected;
    };
    const Case cases[] = {
        {"left top corner", 1, 1, 10, 10, 1},
        {"right edge", 1, 1, 30, 12, 1},
        {"bottom edge", 1, 1, 12, 20, 1},
        {"just past the right edge", 1, 1, 31, 12, 0},
        {"just below", 1, 1, 12, 21, 0},
        {"overlap: the first row wins", 1, 1, 27, 17, 1},
        {"overlap, first row disabled: the later row", 0, 1, 27, 17, 2},
        {"inside a disabled row only", 0, 1, 12, 12, 0},
        {"both disabled", 0, 0, 27, 17, 0},
        {"second row's bottom right corner", 1, 1, 45, 35, 2},
    };
    for (const Case &c : cases) {
        // The table counts rows from 0 but flags and results count from 1, so slot 0 is filler and
        // a result of 0 means no hit. With flags {0, 0, 1} the point (27, 17) skips the first row
        // and gives 2.
        const int flags[3] = {0, c.enabled1, c.enabled2};
        EXPECT_EQ(HitTestEnabledButtons(table, flags, c.x, c.y, 2), c.expected) << c.name;
    }
    const int flags[3] = {0, 1, 1};
    // The point (27, 17) lies in both enabled rows, so the 0 comes from the row count.
    EXPECT_EQ(HitTestEnabledButtons(table, flags, 27, 17, 0), 0) << "no rows walked";
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(PanelHelpers, TitleWithAnEmptyNameIsTheProductAndTheSeparator) {
    std::snprintf(MessageTable[230], sizeof MessageTable[230], " - ");
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "TitleTestMain";
    RegisterClassA(&wc);
    HWND saved = MainWindow;
    MainWindow = CreateWindowExA(0, "TitleTestMain", "x", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0,
                                 PlatInstance(), nullptr);
    ASSERT_TRUE(MainWindow);
    char title[512] = {};
    // A real name goes in first, so the empty one has to replace both the caption and the kept
    // copy.
    SetMainWindowTitle("doc.EDT");
    SetMainWindowTitle("");
    GetWindowTextA(MainWindow, title, sizeof title);
    EXPECT_EQ(std::string(title), "Orvane Tavirex - ");
    EXPECT_STREQ(MainWindowDocumentName, "");

    // A name longer than the kept copy is cut, never overrun.
    const std::string longName(400, 'a');
    SetMainWindowTitle(longName.c_str());
    EXPECT_EQ(std::string(MainWindowDocumentName), std::string(255, 'a'));
    DestroyWindow(MainWindow);
    MainWindow = saved;
    MessageTable[230][0] = 0;
}

} // namespace
