// The page effect and page-type picture strips that are not built yet: a click or key on the
// empty strip says so in a box; opened as a picker it frees the pointer and closes.
#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/platform/headless_fixture.h"

namespace {

class PendingPictureStrips : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        main_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        SetActiveWindow(main_);
        RegisterEshdWnd(0);
        RegisterPgtpWnd(0);
    }
    void TearDown() override {
        ConfineCursorToWindow(0);
        DestroyWindow(main_);
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    HWND main_ = 0;
};

TEST_F(PendingPictureStrips, AClickOrKeySaysSoAndAPickerClosesAndFreesThePointer) {
    const struct {
        HWND (*create)(HINSTANCE, HWND);
        UINT message;
    } cases[] = {
        {CreateEshdWnd, WM_LBUTTONDOWN},
        {CreateEshdWnd, WM_KEYDOWN},
        {CreatePgtpWnd, WM_RBUTTONDOWN},
    };
    for (const auto &c : cases) {
        HWND strip = c.create(0, main_);
        ASSERT_TRUE(strip);
        ShowWindow(strip, SW_SHOW);
        ConfineCursorToWindow(strip);
        ASSERT_EQ(ConfinedCursorWindow(), strip);
        const int boxes = TestMessageBoxCount();
        TestQueueMessageBoxAnswer(IDOK);
        SendMessageA(strip, c.message, c.message == WM_KEYDOWN ? WPARAM(VK_ESCAPE) : 0, MAKELPARAM(10, 10));
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
        EXPECT_FALSE(IsWindowVisible(strip)) << "the picker closes";
        // As a task's own strip (nothing held) it stays.
        ShowWindow(strip, SW_SHOW);
        TestQueueMessageBoxAnswer(IDOK);
        SendMessageA(strip, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
        EXPECT_EQ(TestMessageBoxCount(), boxes + 2);
        EXPECT_TRUE(IsWindowVisible(strip));
        DestroyWindow(strip);
    }
}

} // namespace
