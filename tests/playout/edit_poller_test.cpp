// The edit poller: the first queued key-down decides, it stays queued, a break is sticky,
// Space pauses until Enter or a break key, and a break during a canvas paint marks it broken.
#include <gtest/gtest.h>

#include <vector>

#include "edit/edit.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

namespace {

// Runs the poller on a headless platform with one plain window to receive keys. PollEditBreak
// takes no arguments and reports through globals, so a test queues keys, polls, then reads
// BreakPending, BreakKey and what is left in the queue.
class EditPoller : public ::testing::Test {
  protected:
    void SetUp() override {
        TestStartHeadless();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PollerTarget";
        RegisterClassA(&wc);
        window_ =
            CreateWindowExA(0, "PollerTarget", "", WS_POPUP, 0, 0, 10, 10, 0, 0, PlatInstance(), nullptr);
        Clear();
    }
    void TearDown() override {
        Clear();
        TestStop();
    }
    // The poller's state is in globals that outlive a test, so they are reset before and after it
    // and between the cases of a loop. BreakKey rests at 27, the code of Esc, which is why cases
    // without a break expect 27.
    static void Clear() {
        BreakPending = 0;
        BreakKey = 27;
        EscConsumed = 0;
        SpaceTyped = 0;
        CanvasPaintingFlag = 0;
        CanvasPaintBroken = 0;
    }
    // Posts and does not send, since the poller has to find the keys waiting in the queue, in this
    // order.
    void Queue(std::vector<WPARAM> keys) {
        for (WPARAM k : keys)
            PostMessageA(window_, WM_KEYDOWN, k, 1);
    }
    // The key-downs still queued, taken out.
    std::vector<WPARAM> Drain() {
        std::vector<WPARAM> left;
        MSG msg{};
        while (PeekMessageA(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
            left.push_back(msg.wParam);
        return left;
    }
    HWND window_ = 0;
};

TEST_F(EditPoller, TheFirstQueuedKeyDecidesAndStaysQueued) {
    struct Case {
        const char *name;
        std::vector<WPARAM> keys;
        int escConsumed;
        int result, key;
    };
    const Case cases[] = {
        {"nothing queued", {}, 0, 0, 27},
        {"Page Down", {VK_NEXT}, 0, 1, 34},
        {"Page Up", {VK_PRIOR}, 0, 1, 33},
        {"Esc", {VK_ESCAPE}, 0, 1, 27},
        {"Esc just consumed", {VK_ESCAPE}, 1, 0, 27},
        {"another key ahead of a break key", {'A', VK_NEXT}, 0, 0, 27},
    };
    // With 'A' ahead of Page Down the poller looks at 'A', reports 0 and leaves both keys queued,
    // so a break key further back does not count.
    for (const Case &c : cases) {
        Clear();
        EscConsumed = c.escConsumed;
        Queue(c.keys);
        EXPECT_EQ(PollEditBreak(), c.result) << c.name;
        EXPECT_EQ(BreakPending, c.result) << c.name;
        EXPECT_EQ(BreakKey, c.key) << c.name;
        EXPECT_EQ(Drain(), c.keys) << c.name;
    }
}

TEST_F(EditPoller, ABreakIsStickyUntilItsOwnerClearsIt) {
    Queue({VK_NEXT});
    ASSERT_EQ(PollEditBreak(), 1);
    Drain();
    // The queue is empty now, so this 1 comes from BreakPending, which PollUserBreak reports as
    // well.
    EXPECT_EQ(PollEditBreak(), 1);
    EXPECT_EQ(PollUserBreak(), 1);
    BreakPending = 0;
    EXPECT_EQ(PollEditBreak(), 0);
}

TEST_F(EditPoller, ABreakDuringACanvasPaintMarksThePaintBroken) {
    for (int painting : {0, 1}) {
        Clear();
        CanvasPaintingFlag = painting;
        Queue({VK_PRIOR});
        EXPECT_EQ(PollEditBreak(), 1);
        EXPECT_EQ(CanvasPaintBroken, painting);
        Drain();
    }
}

TEST_F(EditPoller, SpacePausesUntilEnterOrABreakKeyDroppingWhatItReads) {
    struct Case {
        const char *name;
        std::vector<WPARAM> keys;
        int result, key;
        std::vector<WPARAM> left;
    };
    const Case cases[] = {
        {"Enter goes on", {VK_SPACE, 'A', VK_RETURN, 'B'}, 0, 27, {'B'}},
        {"Page Down breaks", {VK_SPACE, 'A', VK_NEXT, 'B'}, 1, 34, {'B'}},
    };
    for (const Case &c : cases) {
        Clear();
        // The key that ends the pause is queued before the poll, as the test cannot post it while
        // the poll waits. Space, 'A' and the ending key are read and dropped, and 'B' stays.
        Queue(c.keys);
        EXPECT_EQ(PollEditBreak(), c.result) << c.name;
        EXPECT_EQ(BreakKey, c.key) << c.name;
        EXPECT_EQ(Drain(), c.left) << c.name;
    }
}

} // namespace
