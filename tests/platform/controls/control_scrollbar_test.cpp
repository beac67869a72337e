// SCROLLBAR controls and the scroll-bar calls: codes for clicks, drags and keys, the
// parent moving the thumb, ranges, pages and clamping.
#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

// Checks what SCROLLBAR controls send to their parent and how stored ranges and positions behave,
// with a few calls on the parent's own bars. A bar only reports what the user did; its position
// changes when someone sets it, so most drag and click tests expect it unchanged. Bar creates a
// control with known values and an empty log, Geom finds the thumb from the values held at that
// moment, and Scrolls takes the logged codes with their positions. Scrolls also discards notes of
// other kinds.
class ScrollBar : public ControlTest {
  protected:
    HWND Bar(DWORD style, int min, int max, int pos, int id = 60) {
        // SBS_HORZ is zero, so only the SBS_VERT bit can tell the two directions apart.
        bool vert = style & SBS_VERT;
        HWND b = Make(WC_SCROLLBARA, "", style, 20, 20, vert ? 16 : 200, vert ? 200 : 16, id);
        SetScrollRange(b, SB_CTL, min, max, FALSE);
        // The range must be set first, because a position is clamped to the range in force.
        SetScrollPos(b, SB_CTL, pos, TRUE);
        TestPumpUntilIdle();
        Take();
        return b;
    }
    std::vector<std::pair<int, int>> Scrolls(UINT msg) {
        std::vector<std::pair<int, int>> out;
        for (const Note &n : TakeOf(msg))
            out.push_back({n.code, n.value});
        return out;
    }
    plat::ScrollGeom Geom(HWND b) {
        // The first field must hold the structure's size before GetScrollInfo is called.
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(b, SB_CTL, &si);
        plat::ScrollValues v;
        v.min = si.nMin;
        v.max = si.nMax;
        v.page = si.nPage;
        v.pos = si.nPos;
        RECT rc;
        GetClientRect(b, &rc);
        return plat::ComputeScrollGeom(rc, GetWindowLongA(b, GWL_STYLE) & SBS_VERT, v);
    }
};

using Seq = std::vector<std::pair<int, int>>;

TEST_F(ScrollBar, ClicksSendLineAndPageCodesThenEndScrollWithoutMoving) {
    // The bar is 200 long with 16-pixel arrows. Offsets 8 and 192 hit the middle of the arrows; 24
    // and 176 lie just inside them, on the track to either side of a thumb at mid-range.
    struct Case {
        DWORD style;
        int x, y; // client point
        Seq codes;
    } cases[] = {
        {SBS_HORZ, 8, 8, {{SB_LINELEFT, 0}, {SB_ENDSCROLL, 0}}},
        {SBS_HORZ, 192, 8, {{SB_LINERIGHT, 0}, {SB_ENDSCROLL, 0}}},
        {SBS_HORZ, 24, 8, {{SB_PAGELEFT, 0}, {SB_ENDSCROLL, 0}}},
        {SBS_HORZ, 176, 8, {{SB_PAGERIGHT, 0}, {SB_ENDSCROLL, 0}}},
        {SBS_VERT, 8, 8, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {SBS_VERT, 8, 192, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {SBS_VERT, 8, 24, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {SBS_VERT, 8, 176, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
    };
    for (const Case &c : cases) {
        HWND b = Bar(c.style, 0, 100, 50);
        ClickAt(b, c.x, c.y);
        UINT msg = (c.style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        std::vector<Note> notes = TakeOf(msg);
        Seq got;
        for (const Note &n : notes) {
            // Only the order of the codes is compared here, so the position is replaced by 0.
            got.push_back({n.code, 0});
            EXPECT_EQ(n.from, b);
        }
        EXPECT_EQ(got, c.codes) << "style " << c.style << " at " << c.x << "," << c.y;
        EXPECT_EQ(GetScrollPos(b, SB_CTL), 50); // only the parent moves it
        EXPECT_EQ(GetCapture(), 0u);
        // Every case puts its bar in the same place, so the old one has to go first.
        DestroyWindow(b);
    }
}

TEST_F(ScrollBar, ThumbDragTracksThenReportsThePositionOnRelease) {
    HWND b = Bar(SBS_HORZ, 0, 100, 50);
    plat::ScrollGeom g = Geom(b);
    ASSERT_TRUE(g.hasThumb);
    POINT grab = Screen(b, (g.thumb.left + g.thumb.right) / 2, 8);
    TestMouseDown(grab.x, grab.y);
    EXPECT_TRUE(TakeOf(WM_HSCROLL).empty()); // nothing until it moves
    TestMouseMove(grab.x + 30, grab.y);
    // Read in mid-drag: the track position follows the mouse while the real position stays at 50.
    SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(b, SB_CTL, &si);
    EXPECT_EQ(si.nPos, 50);
    EXPECT_GT(si.nTrackPos, 50);
    TestMouseMove(grab.x + 1000, grab.y + 5); // past the end: the last position
    TestMouseUp(grab.x + 1000, grab.y + 5);
    Seq got = Scrolls(WM_HSCROLL);
    // Two moves give two track messages, and the release adds the final position and the end code.
    // The checks below index these four, so a wrong count must stop the test.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].first, SB_THUMBTRACK);
    EXPECT_EQ(got[0].second, si.nTrackPos);
    EXPECT_EQ(got[1], std::make_pair(int(SB_THUMBTRACK), 100));
    EXPECT_EQ(got[2], std::make_pair(int(SB_THUMBPOSITION), 100));
    EXPECT_EQ(got[3].first, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(b, SB_CTL), 50);
}

TEST_F(ScrollBar, NegativePositionsTravelAsSixteenBitWords) {
    HWND b = Bar(SBS_VERT, -1000, 1000, 0);
    std::vector<WPARAM> raw;
    // Returning false lets the parent's default handling continue. The hook refers to locals of
    // this test; TearDown clears it before the layer shuts down.
    Log().hook = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT &) {
        if (m == WM_VSCROLL && HWND(lp) == b) {
            raw.push_back(wp);
            // Only the thumb codes carry a position. HIWORD is unsigned, so -1000 arrives as
            // 64536; without the cast it would clamp to the maximum, 1000.
            if (LOWORD(wp) == SB_THUMBTRACK || LOWORD(wp) == SB_THUMBPOSITION)
                SetScrollPos(HWND(lp), SB_CTL, int16_t(HIWORD(wp)), TRUE); // as a panel does
        }
        return false;
    };
    plat::ScrollGeom g = Geom(b);
    POINT grab = Screen(b, 8, (g.thumb.top + g.thumb.bottom) / 2);
    TestMouseDown(grab.x, grab.y);
    TestMouseMove(grab.x, grab.y - 1000);
    TestMouseUp(grab.x, grab.y - 1000);
    ASSERT_GE(raw.size(), 2u);
    // The last message is the end code, so the final position is the one before it. The size check
    // above keeps this index from going below zero.
    WPARAM pos = raw[raw.size() - 2];
    EXPECT_EQ(LOWORD(pos), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(pos), 65536 - 1000); // above 30000: a negative value
    EXPECT_EQ(GetScrollPos(b, SB_CTL), -1000);
}

TEST_F(ScrollBar, RangesPagesAndPositionsClamp) {
    HWND b = Bar(SBS_HORZ, 0, 10, 0);
    // The highest position is max - page + 1 when there is a page: 99 - 10 + 1 = 90, so 95 becomes
    // 90. With page 0 it is max itself. A reversed range such as 5 to 0 is stored as 0 to 5.
    struct Case {
        int min, max;
        UINT page;
        int pos, expect;
    } cases[] = {
        {0, 255, 0, 300, 255}, {0, 255, 0, -5, 0}, {-100, 0, 0, -50, -50}, {0, 10000, 0, 9999, 9999},
        {0, 99, 10, 95, 90},   {1, 1, 0, 7, 1},    {5, 0, 0, 3, 3},
    };
    for (const Case &c : cases) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, c.min, c.max, c.page, c.pos, 0};
        // SetScrollInfo answers with the position after clamping, whereas SetScrollPos below
        // answers with the previous one.
        EXPECT_EQ(SetScrollInfo(b, SB_CTL, &si, TRUE), c.expect);
        EXPECT_EQ(GetScrollPos(b, SB_CTL), c.expect);
        int mn = 0, mx = 0;
        EXPECT_TRUE(GetScrollRange(b, SB_CTL, &mn, &mx));
        EXPECT_EQ(mn, std::min(c.min, c.max));
        EXPECT_EQ(mx, std::max(c.min, c.max));
    }
    SetScrollRange(b, SB_CTL, 0, 1000, FALSE);
    // The 3 was left by the last case; it also fits the new range and so survived the change.
    EXPECT_EQ(SetScrollPos(b, SB_CTL, 400, TRUE), 3); // the old position
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(b, SB_CTL, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 1000);
    EXPECT_EQ(si.nPage, 0u);
    EXPECT_EQ(si.nPos, 400);
    // Seven four-byte fields; callers pass this size in the structure itself.
    EXPECT_EQ(sizeof(SCROLLINFO), 28u);
    // A window's own bars keep their values.
    EXPECT_TRUE(SetScrollRange(parent, SB_VERT, -5, 5, TRUE));
    // The old position 0 is returned, and 9 is clamped to 5.
    EXPECT_EQ(SetScrollPos(parent, SB_VERT, 9, TRUE), 0);
    EXPECT_EQ(GetScrollPos(parent, SB_VERT), 5);
    EXPECT_EQ(GetScrollPos(parent, SB_HORZ), 0);
    // Stale and bad handles.
    DestroyWindow(b);
    EXPECT_EQ(SetScrollPos(b, SB_CTL, 1, TRUE), 0);
    EXPECT_FALSE(GetScrollInfo(b, SB_CTL, &si));
    EXPECT_FALSE(SetScrollRange(b, SB_CTL, 0, 1, TRUE));
    // The window is valid, so the refusal comes from the bar number.
    EXPECT_FALSE(GetScrollRange(parent, SB_CTL + 5, nullptr, nullptr));
}

TEST_F(ScrollBar, KeysOfAFocusedBarSendTheirCodes) {
    HWND b = Bar(SBS_VERT | WS_TABSTOP, 0, 100, 10);
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    // This click is only there to give the bar the focus; the codes it sends are dropped by Take.
    ClickAt(b, 8, 100);
    EXPECT_EQ(GetFocus(), b);
    Take();
    struct Case {
        UINT key;
        int code;
    } cases[] = {{VK_DOWN, SB_LINEDOWN}, {VK_UP, SB_LINEUP}, {VK_NEXT, SB_PAGEDOWN},
                 {VK_PRIOR, SB_PAGEUP},  {VK_HOME, SB_TOP},  {VK_END, SB_BOTTOM}};
    for (const Case &c : cases) {
        TestKey(c.key);
        Seq got = Scrolls(WM_VSCROLL);
        EXPECT_EQ(got, Seq({{c.code, 0}, {SB_ENDSCROLL, 0}})) << "key " << c.key;
    }
}

TEST_F(ScrollBar, HoldingAnArrowRepeatsAfterAPause) {
    HWND b = Bar(SBS_HORZ, 0, 100, 50);
    POINT p = Screen(b, 192, 8);
    TestMouseDown(p.x, p.y);
    // Pressing sends one code at once, and nothing more comes before 400 ms.
    TestAdvanceClock(399);
    EXPECT_EQ(TakeOf(WM_HSCROLL).size(), 1u);
    // This brings the total to 550 ms, with repeats at 400, 450, 500 and 550: four in all.
    TestAdvanceClock(1 + 50 * 3);
    EXPECT_EQ(TakeOf(WM_HSCROLL).size(), 4u);
    TestMouseUp(p.x, p.y);
    EXPECT_EQ(Scrolls(WM_HSCROLL), Seq({{SB_ENDSCROLL, 0}}));
    // Time for several more repeats; none may come once the button is up.
    TestAdvanceClock(500);
    EXPECT_TRUE(TakeOf(WM_HSCROLL).empty());
}

} // namespace
