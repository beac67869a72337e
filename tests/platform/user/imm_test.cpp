// Input-method contexts: one per window, detached or closed per window, and OS text input
// following the focus window's context.
#include <gtest/gtest.h>

#include "platform/user/imm.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"

namespace {

class ImmTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        a_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
        // The windows lie side by side without overlapping, and each test sets the focus itself
        // where it matters.
        b_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, 0, 0, 0, nullptr);
    }
    HWND a_ = 0, b_ = 0;
};

TEST_F(ImmTest, EveryWindowHasItsOwnOpenContext) {
    const HIMC a = ImmGetContext(a_);
    const HIMC b = ImmGetContext(b_);
    EXPECT_NE(a, HIMC(0));
    EXPECT_NE(b, HIMC(0));
    EXPECT_NE(a, b);
    EXPECT_EQ(ImmGetContext(a_), a) << "the same context every time";
    EXPECT_TRUE(ImmGetOpenStatus(a));
    // Releasing does not end the context: the same handle is still used to close it on the next
    // line.
    EXPECT_TRUE(ImmReleaseContext(a_, a));
    EXPECT_TRUE(ImmSetOpenStatus(a, FALSE));
    EXPECT_FALSE(ImmGetOpenStatus(a));
    // The open state belongs to the context, so closing one window's leaves the other's open.
    EXPECT_TRUE(ImmGetOpenStatus(b));
    EXPECT_FALSE(ImmSetOpenStatus(HIMC(0), FALSE));
    EXPECT_EQ(ImmGetContext(0), HIMC(0));
}

TEST_F(ImmTest, DetachingGivesBackTheContextAndAttachingRestoresIt) {
    const HIMC a = ImmGetContext(a_);
    // The call returns the context that was attached before: a on detaching, then null on
    // attaching, because nothing was attached in between.
    EXPECT_EQ(ImmAssociateContext(a_, 0), a);
    EXPECT_EQ(ImmGetContext(a_), HIMC(0));
    EXPECT_EQ(ImmAssociateContext(a_, a), HIMC(0));
    EXPECT_EQ(ImmGetContext(a_), a);
    EXPECT_EQ(ImmAssociateContext(0, a), HIMC(0));
}

TEST_F(ImmTest, OsTextInputFollowsTheFocusWindowsContext) {
    SetFocus(a_);
    EXPECT_TRUE(TestOsWindow().textInput);
    // The returned handle has to be kept. Once detached, ImmGetContext gives null for this window,
    // so the handle is what allows attaching it again.
    const HIMC a = ImmAssociateContext(a_, 0);
    EXPECT_FALSE(TestOsWindow().textInput) << "detached";
    SetFocus(b_);
    EXPECT_TRUE(TestOsWindow().textInput);
    ImmAssociateContext(a_, a);
    // b_ has the focus here, so closing this context shows in the OS window only once a_ gets the
    // focus.
    ImmSetOpenStatus(a, FALSE);
    SetFocus(a_);
    EXPECT_FALSE(TestOsWindow().textInput) << "closed";
    // For the window that already has the focus, opening the context takes effect at once, with no
    // focus change.
    ImmSetOpenStatus(a, TRUE);
    EXPECT_TRUE(TestOsWindow().textInput);
}

} // namespace
