// Hover of the panel framework and the two bars: one button of the program lit at a time,
// and the pointer leaving a button's window (for another bar, the canvas or the window
// frame) puts the button back and hides its tooltip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

// ---- The framework: which window holds the hover ------------------------------------------
std::vector<HWND> &HoverEnds() {
    static std::vector<HWND> ends;
    return ends;
}

LRESULT CALLBACK HoverPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPanelHoverEnd) {
        HoverEnds().push_back(window);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Two panels side by side in a frame window at (100, 100): A at x 0..99, B at x 150..249.
class PanelHover : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        HoverEnds().clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = HoverPanelProc;
        wc.lpszClassName = "HoverPanel";
        RegisterClassA(&wc);
        frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, 0, 0, 0, nullptr);
        a = CreateWindowExA(0, "HoverPanel", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, 0, 0, nullptr);
        b = CreateWindowExA(0, "HoverPanel", "", WS_CHILD | WS_VISIBLE, 150, 0, 100, 100, frame, 0, 0,
                            nullptr);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        EndPanelHover();
        DestroyWindow(frame);
        HeadlessTest::TearDown();
    }
    HWND frame = 0, a = 0, b = 0;
};

TEST_F(PanelHover, TakingTheHoverEndsItInTheWindowThatHadItAtOnce) {
    TestMouseMove(120, 120);
    TakePanelHover(a);
    EXPECT_EQ(PanelHoverWindow(), a);
    TakePanelHover(a);
    EXPECT_TRUE(HoverEnds().empty());
    TestMouseMove(270, 120);
    TakePanelHover(b);
    ASSERT_EQ(HoverEnds().size(), 1u);
    EXPECT_EQ(HoverEnds()[0], a);
    EXPECT_EQ(PanelHoverWindow(), b);
    // Staying over B keeps it.
    TestAdvanceClock(10 * kPanelHoverCheckMs);
    EXPECT_EQ(HoverEnds().size(), 1u);
    EXPECT_EQ(PanelHoverWindow(), b);
}

// Where the pointer goes after resting on B, and whether B ends its hover.
struct LeaveCase {
    const char *name;
    int x, y;
    bool hideB;
    bool ends;
};
const LeaveCase kLeaveCases[] = {
    {"to another panel", 120, 120, false, true},
    {"to the frame between the panels", 220 + 5, 150, false, true},
    {"to the frame below the panels", 300, 250, false, true},
    {"outside every window", 700, 600, false, true},
    {"nowhere while B is hidden", 270, 120, true, true},
    {"within B", 290, 180, false, false},
};

class PanelHoverLeave : public PanelHover, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PanelHoverLeave, TheWatchEndsTheHoverOnceThePointerIsOverAnotherWindow) {
    const LeaveCase &c = GetParam();
    TestMouseMove(270, 120);
    TakePanelHover(b);
    TestMouseMove(c.x, c.y);
    if (c.hideB)
        ShowWindow(b, SW_HIDE);
    EXPECT_TRUE(HoverEnds().empty()) << "nothing before the watch looks";
    TestAdvanceClock(kPanelHoverCheckMs);
    if (c.ends) {
        ASSERT_EQ(HoverEnds().size(), 1u);
        EXPECT_EQ(HoverEnds()[0], b);
        EXPECT_EQ(PanelHoverWindow(), HWND(0));
    } else {
        EXPECT_TRUE(HoverEnds().empty());
        EXPECT_EQ(PanelHoverWindow(), b);
    }
    // One end only: the watch stops with it.
    TestAdvanceClock(5 * kPanelHoverCheckMs);
    EXPECT_EQ(HoverEnds().size(), c.ends ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelHoverLeave, ::testing::ValuesIn(kLeaveCases),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(PanelHover, AReleasedOrDestroyedHolderGetsNoEnd) {
    TestMouseMove(120, 120);
    TakePanelHover(a);
    ReleasePanelHover(b); // not the holder: nothing changes
    EXPECT_EQ(PanelHoverWindow(), a);
    ReleasePanelHover(a);
    EXPECT_EQ(PanelHoverWindow(), HWND(0));
    TestMouseMove(300, 250);
    TestAdvanceClock(3 * kPanelHoverCheckMs);
    EXPECT_TRUE(HoverEnds().empty());
    TakePanelHover(a);
    DestroyWindow(a);
    EXPECT_EQ(PanelHoverWindow(), HWND(0));
    TakePanelHover(b);
    EXPECT_TRUE(HoverEnds().empty());
}

// ---- The bars in the program ---------------------------------------------------------------
constexpr uint32_t kPlain = 0x203040;
constexpr uint32_t kLit = 0x40E0F0;
constexpr uint32_t kPressed = 0x902020;

static void Quit() {
    PostQuitMessage(0);
}

struct BarRef {
    PanelIndex panel;
    const BarButton *button;
};

class BarHoverRun : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        // Every bar button gets one colour per look, so the screen tells its look.
        const std::string menuRes = folder_ + "/SYS/MENURES/";
        std::filesystem::create_directories(menuRes + "PROG");
        std::filesystem::create_directories(menuRes + "TASK");
        std::filesystem::create_directories(menuRes + "OBJTAB");
        auto write = [&](const BarButton &b) {
            std::string stem = b.stem;
            for (char &c : stem)
                if (c == '\\')
                    c = '/';
            WriteTestBmp(menuRes + stem + "N.BMP", b.width, b.height, kPlain);
            WriteTestBmp(menuRes + stem + "F.BMP", b.width, b.height, kLit);
            WriteTestBmp(menuRes + stem + "S.BMP", b.width, b.height, kPressed);
        };
        for (const BarButton &b : kProgButtons)
            write(b);
        for (const BarButton &b : kTaskTabs)
            write(b);
    }
    static std::vector<BarRef> AllButtons() {
        std::vector<BarRef> all;
        for (const BarButton &b : kProgButtons)
            all.push_back({kPanelProgWnd, &b});
        for (const BarButton &b : kTaskTabs)
            all.push_back({kPanelTaskWnd, &b});
        return all;
    }
    static POINT Centre(PanelIndex panel, const BarButton &b) {
        POINT p{b.x + b.width / 2, b.y + b.height / 2};
        ClientToScreen(PanelWindows[panel], &p);
        return p;
    }
    static POINT Prog(int n) { return Centre(kPanelProgWnd, kProgButtons[n - 1]); }
    static POINT Tab(int n) { return Centre(kPanelTaskWnd, kTaskTabs[n - 1]); }
    static uint32_t LookAt(POINT p) { return TestScreenPixel(p.x, p.y); }
    // The centres showing the hover picture.
    static std::vector<POINT> LitButtons() {
        std::vector<POINT> lit;
        for (const BarRef &r : AllButtons()) {
            POINT p = Centre(r.panel, *r.button);
            if (LookAt(p) == kLit)
                lit.push_back(p);
        }
        return lit;
    }
    static void MoveTo(POINT p) { TestMouseMove(p.x, p.y); }
    // The tooltip shown just below the pointer at p: a visible pop-up of the program
    // (the bars' tips are owned by the main window); 0 when none.
    static HWND TipBelow(POINT p) {
        HWND tip = WindowFromPoint(POINT{p.x + 3, p.y + 23});
        const bool popup = (static_cast<DWORD>(GetWindowLongA(tip, GWL_STYLE)) & WS_POPUP) != 0;
        return tip && popup && GetParent(tip) == MainWindow && IsWindowVisible(tip) ? tip : HWND(0);
    }
    static void ExpectOnlyLit(POINT p) {
        std::vector<POINT> lit = LitButtons();
        ASSERT_EQ(lit.size(), 1u);
        EXPECT_EQ(lit[0].x, p.x);
        EXPECT_EQ(lit[0].y, p.y);
    }
};

TEST_F(BarHoverRun, OneButtonIsLitAtATimeAsThePointerCrossesBothBars) {
    Start();
    At(2000, [] {
        SelectTask(PanelWindows[kPanelTaskWnd], 1);
        // Toolbar, toolbar, task bar, object tab, back to the toolbar, each move straight
        // from one button to the next.
        const POINT walk[] = {Prog(1), Prog(2), Tab(2), Tab(8), Prog(11), Tab(3), Prog(1)};
        for (const POINT &p : walk) {
            MoveTo(p);
            ExpectOnlyLit(p);
        }
        // The current task's tab keeps its selected look under the pointer and lights nothing.
        MoveTo(Tab(1));
        EXPECT_TRUE(LitButtons().empty());
        EXPECT_EQ(LookAt(Tab(1)), kPressed);
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

// Where the pointer goes from a lit button.
struct BarLeaveCase {
    const char *name;
    bool fromTaskBar;
    int target; // 0 canvas, 1 frame of the main window, 2 empty part of the same bar
};
const BarLeaveCase kBarLeaves[] = {
    {"toolbar to the canvas", false, 0},       {"toolbar to the window frame", false, 1},
    {"toolbar to its empty part", false, 2},   {"task bar to the canvas", true, 0},
    {"task bar to the window frame", true, 1}, {"task bar to its empty part", true, 2},
};

class BarLeaveRun : public BarHoverRun, public ::testing::WithParamInterface<BarLeaveCase> {
  protected:
    static PanelIndex BarOf(const BarLeaveCase &c) { return c.fromTaskBar ? kPanelTaskWnd : kPanelProgWnd; }
    static POINT FromOf(const BarLeaveCase &c) { return c.fromTaskBar ? Tab(3) : Prog(2); }
    static POINT TargetOf(const BarLeaveCase &c) {
        if (c.target == 0) {
            POINT p{300, 300};
            ClientToScreen(MainWindow, &p);
            return p;
        }
        if (c.target == 1) {
            RECT r;
            GetWindowRect(MainWindow, &r);
            return POINT{r.left, FromOf(c).y};
        }
        // Just above the button, on the bar's border.
        POINT p = FromOf(c);
        ScreenToClient(PanelWindows[BarOf(c)], &p);
        p.y = 2;
        ClientToScreen(PanelWindows[BarOf(c)], &p);
        return p;
    }
};

TEST_P(BarLeaveRun, LeavingTheBarPutsTheButtonBackAndHidesItsTooltip) {
    const BarLeaveCase c = GetParam();
    Start();
    At(2000, [c] {
        SelectTask(PanelWindows[kPanelTaskWnd], 1);
        MoveTo(FromOf(c));
        ExpectOnlyLit(FromOf(c));
    });
    // Resting past the tooltip's delay shows the tip.
    At(2700, [c] {
        HWND tip = TipBelow(FromOf(c));
        ASSERT_NE(tip, HWND(0));
        const POINT to = TargetOf(c);
        const HWND under = WindowFromPoint(to);
        if (c.target == 2) {
            EXPECT_EQ(under, PanelWindows[BarOf(c)]);
        } else {
            EXPECT_NE(under, PanelWindows[kPanelProgWnd]);
            EXPECT_NE(under, PanelWindows[kPanelTaskWnd]);
        }
        MoveTo(to);
        TestAdvanceClock(kPanelHoverCheckMs);
        EXPECT_TRUE(LitButtons().empty());
        EXPECT_FALSE(IsWindowVisible(tip));
        EXPECT_EQ(PanelHoverWindow(), HWND(0));
    });
    // Nothing comes back on its own, and the button lights again when the pointer returns.
    At(3500, [c] {
        EXPECT_TRUE(LitButtons().empty());
        EXPECT_EQ(TipBelow(FromOf(c)), HWND(0));
        MoveTo(FromOf(c));
        ExpectOnlyLit(FromOf(c));
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarLeaveRun, ::testing::ValuesIn(kBarLeaves),
                         [](const auto &info) { return CaseName(info.param.name); });

// The right and bottom edges of a button light it (the hit tests take both edges); its
// tooltip comes there too.
TEST_F(BarHoverRun, TheTooltipComesOnEveryPixelThatLightsTheButton) {
    Start();
    static POINT edges[2];
    At(2000, [] {
        const BarButton &redraw = kProgButtons[12];
        edges[0] = POINT{redraw.x + redraw.width, redraw.y + redraw.height / 2};
        edges[1] = POINT{redraw.x + redraw.width / 2, redraw.y + redraw.height};
        for (POINT &p : edges)
            ClientToScreen(PanelWindows[kPanelProgWnd], &p);
        MoveTo(edges[0]);
        ExpectOnlyLit(Prog(13));
    });
    At(2700, [] {
        EXPECT_NE(TipBelow(edges[0]), HWND(0));
        // Off the buttons first, so the tip comes anew at the bottom edge.
        POINT empty{600, 18};
        ClientToScreen(PanelWindows[kPanelProgWnd], &empty);
        MoveTo(empty);
        EXPECT_TRUE(LitButtons().empty());
        MoveTo(edges[1]);
        ExpectOnlyLit(Prog(13));
    });
    At(3400, [] {
        EXPECT_NE(TipBelow(edges[1]), HWND(0));
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(BarHoverRun, AButtonReleasedAfterADragOffIsTheHoveredOneAndGoesOutWhenLeft) {
    Start();
    At(2000, [] {
        SelectTask(PanelWindows[kPanelTaskWnd], 1);
        // Pressed on Animation, released over Effect: Effect lit, nothing selected.
        TestMouseDown(Tab(3).x, Tab(3).y);
        MoveTo(Tab(4));
        TestMouseUp(Tab(4).x, Tab(4).y);
        EXPECT_EQ(TaskNumber, 1);
        ExpectOnlyLit(Tab(4));
        // Moving to a toolbar button puts Effect out first.
        MoveTo(Prog(3));
        ExpectOnlyLit(Prog(3));
        Quit();
    });
    EXPECT_EQ(RunProgram(), 0);
}

} // namespace
