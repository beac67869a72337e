// Trackbar: 32-bit ranges, positions, keyboard and mouse codes, and the repaint report.
#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

// Drives a live trackbar through messages, keys and mouse, then checks the position it stores, the
// WM_HSCROLL codes its parent logs and the custom-draw notice of each repaint. Track builds the
// control and empties the shared note log, so a test starts with no notes of its own. Codes takes
// the scroll notes out of that log as code and value pairs, so each comparison covers just what
// happened since the previous one.
class Trackbar : public ControlTest {
  protected:
    HWND Track(int min, int max, int pos, DWORD style = TBS_BOTH | TBS_NOTICKS | WS_TABSTOP) {
        HWND t = Make(TRACKBAR_CLASSA, "", style, 85, 43, 120, 18, 1202);
        SendMessageA(t, TBM_SETRANGEMIN, FALSE, min);
        SendMessageA(t, TBM_SETRANGEMAX, FALSE, max);
        SendMessageA(t, TBM_SETPOS, TRUE, pos);
        TestPumpUntilIdle();
        // Creation and the first paint, which the pump delivers, log notes too. They are dropped
        // here, or the custom-draw count would start too high.
        Take();
        return t;
    }
    std::vector<std::pair<int, int>> Codes() {
        std::vector<std::pair<int, int>> out;
        for (const Note &n : TakeOf(WM_HSCROLL))
            out.push_back({n.code, n.value});
        return out;
    }
};

using Seq = std::vector<std::pair<int, int>>;

TEST_F(Trackbar, RangesAndPositionsAre32Bit) {
    HWND t = Track(100, 100000, 50000);
    EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMIN, 0, 0), 100);
    EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMAX, 0, 0), 100000);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 50000);
    // 99999 does not fit in 16 bits (it would wrap to 34463), so reading it back whole proves the
    // 32-bit path. The others are clamped to the nearer end of 100..100000.
    struct Case {
        int set, expect;
    } cases[] = {{99999, 99999}, {100001, 100000}, {5, 100}, {-3, 100}};
    for (const Case &c : cases) {
        SendMessageA(t, TBM_SETPOS, TRUE, c.set);
        EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), c.expect) << c.set;
    }
    SendMessageA(t, TBM_SETRANGE, TRUE, MAKELPARAM(WORD(-20), 20)); // 16-bit packed, signed
    EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMIN, 0, 0), -20);
    EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMAX, 0, 0), 20);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 20); // clamped into the new range
    SendMessageA(t, TBM_SETRANGEMIN, TRUE, -100);
    SendMessageA(t, TBM_SETRANGEMAX, TRUE, 0);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 0);
    EXPECT_TRUE(TakeOf(WM_HSCROLL).empty()); // the program's changes are silent
}

TEST_F(Trackbar, KeysMoveByLineAndPageAndEndTheTrack) {
    HWND t = Track(1, 30, 10);
    SendMessageA(t, TBM_SETPAGESIZE, 0, 5);
    SetFocus(t);
    // The rows are one sequence, each starting where the last ended: 10, 11, 10, 15, 10, 30, 1.
    // The final VK_UP cannot go below 1, yet its two notes are still expected.
    struct Case {
        UINT key;
        int code;
        int pos;
    } cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 11}, {VK_LEFT, TB_LINEUP, 10}, {VK_NEXT, TB_PAGEDOWN, 15},
        {VK_PRIOR, TB_PAGEUP, 10},   {VK_END, TB_BOTTOM, 30},  {VK_HOME, TB_TOP, 1},
        {VK_UP, TB_LINEUP, 1},
    };
    for (const Case &c : cases) {
        TestKey(c.key);
        EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), c.pos) << "key " << c.key;
        EXPECT_EQ(Codes(), Seq({{c.code, 0}, {TB_ENDTRACK, 0}})) << "key " << c.key;
    }
}

TEST_F(Trackbar, ChannelClicksPageAndTheThumbDrags) {
    HWND t = Track(0, 100, 50);
    SendMessageA(t, TBM_SETPAGESIZE, 0, 10);
    RECT thumb;
    SendMessageA(t, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
    int cy = (thumb.top + thumb.bottom) / 2;
    ClickAt(t, thumb.right + 10, cy);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 60);
    EXPECT_EQ(Codes(), Seq({{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}));
    ClickAt(t, 2, cy);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(Codes(), Seq({{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}));
    SendMessageA(t, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
    POINT grab = Screen(t, (thumb.left + thumb.right) / 2, cy);
    TestMouseDown(grab.x, grab.y);
    // 500 pixels is far outside the 120 pixel control, so the drag goes on only through mouse
    // capture, and the position stops at the minimum, 0.
    TestMouseMove(grab.x - 500, grab.y);
    TestMouseUp(grab.x - 500, grab.y);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(Codes(), Seq({{TB_THUMBTRACK, 0}, {TB_THUMBPOSITION, 0}, {TB_ENDTRACK, 0}}));
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(Trackbar, EveryRepaintIsReportedAsCustomDraw) {
    HWND t = Track(0, 10, 0);
    auto customDraws = [&] {
        int n = 0;
        // Counts only notes from this control with the id that Track gives it, 1202.
        for (const Note &x : TakeOf(WM_NOTIFY))
            n += x.code == int(NM_CUSTOMDRAW) && x.from == t && x.value == 1202;
        return n;
    };
    SendMessageA(t, TBM_SETPOS, TRUE, 5);
    TestPumpUntilIdle();
    EXPECT_EQ(customDraws(), 1);
    InvalidateRect(t, nullptr, TRUE);
    TestPumpUntilIdle();
    EXPECT_EQ(customDraws(), 1);
    EXPECT_EQ(SendMessageA(t, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

} // namespace
