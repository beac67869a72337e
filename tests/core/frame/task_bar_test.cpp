// The task bar and the tasks, run inside the program: which panels each task shows in the
// right-hand column and the strips above and below the page, which it leaves alone, and
// the cases where a task refuses to switch.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/frame/bars.h"
#include "core/shell/main_window.h"
#include "core/document/page_store.h"
#include "core/frame/panel_frame.h"
#include "core/document/records.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/core/program_run_fixture.h"

namespace {

class TaskBarRun : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        // The tab texts: slot i - 1 for tab i.
        std::string texts = "[[ Task Menu ]]\r\n";
        for (int i = 1; i <= 10; i++)
            texts += "tab" + std::to_string(i) + " Task " + std::to_string(i) + "\r\n";
        WriteTextFile(folder_ + "/SYS/TOOLTIP.TXT", texts);
    }
    void TearDown() override {
        AnimationMode = 0;
        ProgramRunTest::TearDown();
    }
    // The window on top at a point of the right-hand column, above the trim popup's place.
    static HWND TopOfRightColumn() {
        POINT p{730 + 143, 73 + 150};
        ClientToScreen(MainWindow, &p);
        return WindowFromPoint(p);
    }
    // Ends the program's loop; closing would ask about saving and exiting.
    static void Quit() { PostQuitMessage(0); }
    static bool Visible(PanelIndex i) { return IsWindowVisible(PanelWindows[i]) != FALSE; }
    static POINT TabCentre(int n) {
        const BarButton &b = kTaskTabs[n - 1];
        POINT p{b.x + b.width / 2, b.y + b.height / 2};
        ClientToScreen(PanelWindows[kPanelTaskWnd], &p);
        return p;
    }
};

struct TaskStep {
    int task;
    PanelIndex main;
    PanelIndex upper; // kPanelCount: whatever the previous step left
    PanelIndex lower;
    bool covered;
};

// In this order, so that "unchanged" strips are the previous step's.
const TaskStep kSteps[] = {
    {1, kPanelPageWnd, kPanelPageAttrWnd, kPanelPgefWnd, false},
    {2, kPanelPgObjWnd, kPanelPageAttrWnd, kPanelPgefWnd, false},
    {3, kPanelAnimWnd, kPanelPageAttrWnd, kPanelPgefWnd, false},
    {4, kPanelPageWnd, kPanelPgtpWnd, kPanelEshdWnd, true},
    {5, kPanelOnAirWnd, kPanelPgtpWnd, kPanelEshdWnd, false},
    {6, kPanelFontWnd, kPanelCshdWnd, kPanelFshdWnd, false},
    {7, kPanelShapeWnd, kPanelCshdWnd, kPanelSshdWnd, false},
    {8, kPanelImgeWnd, kPanelCshdWnd, kPanelClipWnd, false},
    {9, kPanelBkgrWnd, kPanelCshdWnd, kPanelBshdWnd, false},
    {10, kPanelVideoWnd, kPanelCshdWnd, kPanelVshdWnd, false},
};

TEST_F(TaskBarRun, EachTaskShowsItsPanelsAndHidesTheStripsItReplaces) {
    Start();
    At(2000, [] {
        HWND bar = PanelWindows[kPanelTaskWnd];
        ASSERT_NE(bar, 0u);
        EXPECT_TRUE(IsWindowVisible(bar));
        HWND previousUpper = 0, previousLower = 0, previousMain = 0;
        for (const TaskStep &step : kSteps) {
            SCOPED_TRACE(step.task);
            SelectTask(bar, step.task);
            EXPECT_EQ(TaskNumber, step.task);
            EXPECT_EQ(CurrentMainPanel, PanelWindows[step.main]);
            EXPECT_TRUE(Visible(step.main));
            // The shape task puts its type gallery over the shape panel.
            EXPECT_EQ(TopOfRightColumn(), PanelWindows[step.task == 7 ? kPanelShapeTypeWnd : step.main]);
            EXPECT_EQ(CurrentSecondBar, PanelWindows[step.upper]);
            EXPECT_EQ(CurrentBottomStrip, PanelWindows[step.lower]);
            EXPECT_TRUE(Visible(step.upper));
            EXPECT_TRUE(Visible(step.lower));
            if (previousUpper && previousUpper != CurrentSecondBar) {
                EXPECT_FALSE(IsWindowVisible(previousUpper));
            }
            if (previousLower && previousLower != CurrentBottomStrip) {
                EXPECT_FALSE(IsWindowVisible(previousLower));
            }
            EXPECT_EQ(Visible(kPanelEfftWnd), step.covered);
            EXPECT_EQ(CanvasCoverWindow, step.covered ? PanelWindows[kPanelEfftWnd] : HWND(0));
            // The image and background tasks hide the panel they replace and show the trim
            // popup; the others leave the trim popup hidden.
            if (step.task == 8 || step.task == 9) {
                EXPECT_TRUE(Visible(kPanelTrimWnd));
                EXPECT_FALSE(IsWindowVisible(previousMain));
            } else {
                EXPECT_FALSE(Visible(kPanelTrimWnd));
            }
            if (step.task == 7) {
                EXPECT_TRUE(Visible(kPanelShapeTypeWnd));
            }
            if (step.task >= 6 && step.task != 9) {
                EXPECT_EQ(LastObjectTab, step.task);
            }
            previousUpper = CurrentSecondBar;
            previousLower = CurrentBottomStrip;
            previousMain = CurrentMainPanel;
        }
        // The print panel takes the right column without a task change.
        ShowPrintPanel();
        EXPECT_EQ(TaskNumber, 10);
        EXPECT_EQ(CurrentMainPanel, PanelWindows[kPanelPrintWnd]);
        EXPECT_EQ(TopOfRightColumn(), PanelWindows[kPanelPrintWnd]);
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TaskBarRun, TasksThatRefuseLeaveEverythingAsItWas) {
    Start();
    At(2000, [] {
        HWND bar = PanelWindows[kPanelTaskWnd];
        SelectTask(bar, 1);
        // In animation editing the Effect and OnAir activations do nothing.
        AnimationMode = 1;
        ActivateEffectTask();
        ActivateOnAirTask(1);
        EXPECT_EQ(TaskNumber, 1);
        EXPECT_EQ(CurrentMainPanel, PanelWindows[kPanelPageWnd]);
        EXPECT_FALSE(IsWindowVisible(PanelWindows[kPanelEfftWnd]));
        AnimationMode = 0;
        // The Text, Image and Background activations with their panel already current do
        // nothing, not even to the task number.
        SelectTask(bar, 6);
        TaskNumber = 3;
        ActivateTextTask();
        EXPECT_EQ(TaskNumber, 3);
        SelectTask(bar, 8);
        TaskNumber = 3;
        ActivateImageTask();
        EXPECT_EQ(TaskNumber, 3);
        SelectTask(bar, 9);
        TaskNumber = 3;
        ActivateBackgroundTask();
        EXPECT_EQ(TaskNumber, 3);
        SelectTask(bar, 1);
        // Clicking the current task's tab changes nothing.
        HWND upper = CurrentSecondBar;
        ClickTaskButton(1);
        EXPECT_EQ(TaskNumber, 1);
        EXPECT_EQ(CurrentSecondBar, upper);
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TaskBarRun, PageModeOffDisablesTabsFourAndFiveAndTheirMenus) {
    Start();
    At(2000, [] {
        EnablePageModeCommands(0);
        for (int i = 1; i <= 10; i++)
            EXPECT_EQ(TaskTabEnabled[i], i == 4 || i == 5 ? 0 : 1) << i;
        const ButtonEntry &effect = TaskTabTable[3];
        EXPECT_EQ(HitTestEnabledButtons(TaskTabTable, TaskTabEnabled, effect.x + 5, effect.y + 5, 10), 0);
        HMENU menu = GetMenu(MainWindow);
        EXPECT_TRUE(GetMenuState(menu, 92, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_TRUE(GetMenuState(menu, 91, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_EQ(PageModeCommandsEnabled, 0);
        EnablePageModeCommands(1);
        for (int i = 1; i <= 10; i++)
            EXPECT_EQ(TaskTabEnabled[i], 1) << i;
        EXPECT_FALSE(GetMenuState(menu, 92, MF_BYCOMMAND) & MF_GRAYED);
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TaskBarRun, AClickOnATabSelectsItsTaskAndAReleaseElsewhereSelectsNothing) {
    Start();
    At(2000, [] {
        SelectTask(PanelWindows[kPanelTaskWnd], 1);
        POINT two = TabCentre(2);
        TestMouseMove(two.x, two.y);
        TestClick(two.x, two.y);
    });
    At(2200, [] {
        EXPECT_EQ(TaskNumber, 2);
        EXPECT_EQ(CurrentMainPanel, PanelWindows[kPanelPgObjWnd]);
        POINT three = TabCentre(3);
        POINT four = TabCentre(4);
        TestMouseDown(three.x, three.y);
        TestMouseMove(four.x, four.y);
        TestMouseUp(four.x, four.y);
    });
    At(2400, [] {
        EXPECT_EQ(TaskNumber, 2);
        EXPECT_EQ(CurrentMainPanel, PanelWindows[kPanelPgObjWnd]);
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

} // namespace

namespace {

// An object open in the character panel.
HGLOBAL OpenPanelObject(HWND panel) {
    HGLOBAL object = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ObjectRecord));
    PanelObject = object;
    PanelObjectPanel = panel;
    return object;
}

TEST_F(TaskBarRun, UndoOnTheToolbarWithAPanelObjectCancelsThePanelInsteadUnlessBusy) {
    Start();
    At(2000, [] {
        HWND toolbar = PanelWindows[kPanelProgWnd];
        HGLOBAL object = OpenPanelObject(PanelWindows[kPanelFontWnd]);
        ToolbarUndoBusy = 1;
        ProgToolbarCommand(toolbar, 10);
        EXPECT_EQ(PanelObject, object);
        ToolbarUndoBusy = 0;
        PageModified = 0;
        ProgToolbarCommand(toolbar, 10);
        EXPECT_EQ(PanelObject, 0u);
        EXPECT_EQ(PanelObjectPanel, HWND(0));
        EXPECT_EQ(PageModified, 1);
        GlobalFree(object);
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TaskBarRun, CommittingAnObjectOfAnUnknownPanelTellsSoAndEndsTheSelection) {
    Start();
    At(2000, [] {
        HGLOBAL object = OpenPanelObject(PanelWindows[kPanelPageWnd]);
        TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(CommitSelectedObject(), 1);
        EXPECT_EQ(PanelObject, 0u);
        EXPECT_EQ(CommitSelectedObject(), 0);
        EXPECT_EQ(CancelSelectedObject(), 0);
        GlobalFree(object);
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

} // namespace

namespace {

TEST_F(TaskBarRun, TheBarsShowTheirPicturesFromTheProgramFolder) {
    std::filesystem::copy(std::string(TAVIREX_PROGRAM_FOLDER) + "/SYS/MENURES", folder_ + "/SYS/MENURES",
                          std::filesystem::copy_options::recursive);
    // Button 1 drawn with a picture of one colour, the others as generated.
    WriteTestBmp(folder_ + "/SYS/MENURES/PROG/NEWON.BMP", 28, 28, 0x123456);
    WriteTestBmp(folder_ + "/SYS/MENURES/TASK/TEMPN.BMP", 85, 26, 0x654321);
    WriteTestBmp(folder_ + "/SYS/MENURES/TASK/EFFEF.BMP", 85, 26, 0x0000F0);
    WriteTestBmp(folder_ + "/SYS/MENURES/TASK/ANIMS.BMP", 85, 26, 0xF00000);
    Start();
    At(2000, [] {
        auto screen = [](HWND w, int x, int y) {
            POINT p{x, y};
            ClientToScreen(w, &p);
            return TestScreenPixel(p.x, p.y);
        };
        HWND prog = PanelWindows[kPanelProgWnd];
        HWND task = PanelWindows[kPanelTaskWnd];
        EXPECT_EQ(screen(prog, 12 + 14, 4 + 14), 0x123456u);
        EXPECT_EQ(screen(prog, 12, 4), 0x123456u);
        EXPECT_EQ(screen(prog, 12 + 27, 4 + 27), 0x123456u);
        EXPECT_EQ(screen(task, 103 + 40, 5 + 13), 0x654321u);
        // The border: light on the outer ring's top, dark on the right.
        EXPECT_EQ(screen(prog, 5, 0), kFrameLight);
        EXPECT_EQ(screen(prog, 728, 5), kFrameDark);
        if (const char *out = std::getenv("TAVIREX_PANELS_SHOT"))
            TestSaveScreenPng(out);
        // Press on Animation: its S picture at once.
        POINT three = TabCentre(3);
        TestMouseDown(three.x, three.y);
    });
    At(2100, [] {
        EXPECT_EQ(TestScreenPixel(TabCentre(3).x, TabCentre(3).y), 0xF00000u);
        // Released over Effect: nothing is selected and Effect shows its hover picture.
        POINT four = TabCentre(4);
        TestMouseMove(four.x, four.y);
        TestMouseUp(four.x, four.y);
    });
    At(2200, [] {
        EXPECT_EQ(TaskNumber, 9);
        EXPECT_EQ(TestScreenPixel(TabCentre(4).x, TabCentre(4).y), 0x0000F0u);
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

} // namespace
