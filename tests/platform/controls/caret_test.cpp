// The caret: inverted pixels that blink on the driven clock, counted hiding, taken off
// while the window paints, and gone with its window.
#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

class Caret : public ControlTest {
  protected:
    uint32_t At(int x, int y) { return TestScreenPixel(x, y); }
};

TEST_F(Caret, BlinkInvertsAndRestoresThePixels) {
    ASSERT_EQ(GetCaretBlinkTime(), 530u);
    ASSERT_TRUE(CreateCaret(parent, 0, 2, 10));
    ASSERT_TRUE(SetCaretPos(5, 5));
    EXPECT_EQ(At(5, 5), 0xFFFFFFu); // a new caret is hidden
    ShowCaret(parent);
    EXPECT_EQ(At(5, 5), 0x000000u);
    EXPECT_EQ(At(6, 14), 0x000000u);
    EXPECT_EQ(At(7, 5), 0xFFFFFFu);  // 2 wide
    EXPECT_EQ(At(5, 15), 0xFFFFFFu); // 10 high
    TestAdvanceClock(529);
    EXPECT_EQ(At(5, 5), 0x000000u);
    TestAdvanceClock(1);
    EXPECT_EQ(At(5, 5), 0xFFFFFFu);
    TestAdvanceClock(530);
    EXPECT_EQ(At(5, 5), 0x000000u);
    // Hiding is counted.
    HideCaret(parent);
    HideCaret(parent);
    EXPECT_EQ(At(5, 5), 0xFFFFFFu);
    ShowCaret(parent);
    TestAdvanceClock(1100);
    EXPECT_EQ(At(5, 5), 0xFFFFFFu);
    ShowCaret(parent);
    EXPECT_EQ(At(5, 5), 0x000000u);
    // Moving takes it off the old place.
    SetCaretPos(50, 50);
    EXPECT_EQ(At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(At(50, 50), 0x000000u);
    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 50);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(At(50, 50), 0xFFFFFFu);
    EXPECT_FALSE(GetCaretPos(&p));
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(ShowCaret(parent));
}

TEST_F(Caret, PaintingDrawsUnderTheCaret) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    Log().hook = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT &r) {
        if (m != WM_PAINT || h != parent)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        FillRect(dc, &ps.rcPaint, red);
        EndPaint(h, &ps);
        r = 0;
        return true;
    };
    CreateCaret(parent, 0, 1, 8);
    SetCaretPos(20, 20);
    ShowCaret(parent);
    EXPECT_EQ(At(20, 20), 0x000000u);
    InvalidateRect(parent, nullptr, FALSE);
    TestPumpUntilIdle();
    EXPECT_EQ(At(21, 20), 0xFF0000u);
    EXPECT_EQ(At(20, 20), 0x00FFFFu); // the caret over the new red
    TestAdvanceClock(530);
    EXPECT_EQ(At(20, 20), 0xFF0000u); // and off again: the paint did not swallow it
    DestroyCaret();
    DeleteObject(red);
}

TEST_F(Caret, ItGoesWithItsWindowAndANewCaretReplacesTheOld) {
    HWND child = Make(WC_STATICA, "", SS_WHITERECT, 100, 100, 50, 50, 1);
    ASSERT_TRUE(CreateCaret(child, 0, 2, 10));
    ShowCaret(child);
    EXPECT_EQ(At(100, 100), 0x000000u);
    ASSERT_TRUE(CreateCaret(parent, 0, 2, 10)); // one caret: the child's goes
    EXPECT_EQ(At(100, 100), 0xFFFFFFu);
    EXPECT_FALSE(ShowCaret(child));
    ShowCaret(parent);
    DestroyWindow(parent);
    POINT p;
    EXPECT_FALSE(GetCaretPos(&p));
    TestAdvanceClock(1100); // nothing left to blink
    EXPECT_FALSE(CreateCaret(parent, 0, 1, 1));
    EXPECT_TRUE(SetCaretBlinkTime(200));
    EXPECT_EQ(GetCaretBlinkTime(), 200u);
    SetCaretBlinkTime(530);
}

} // namespace
