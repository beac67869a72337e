// Break polling: the play poller on the keys' down state (breaks, latches, F9 and Tab, Space
// pause dispatching), the edit poller on the queue (held break keys behind another key, Space
// pause dropping), and a quit taken in either pause still reaching the main loop.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "edit/edit.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

namespace {

std::vector<std::pair<UINT, WPARAM>> g_seen; // what the target's procedure was handed

// Notes key-downs, characters and clicks, so a test can tell dispatched messages from dropped
// ones. WM_CLOSE is answered here and not passed on, because the default procedure would destroy
// the window that later cases post to.
LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_LBUTTONDOWN)
        g_seen.emplace_back(message, wParam);
    if (message == WM_CLOSE) { // as the main window does while playing
        BreakPending = 1;
        BreakKey = 27;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The keys that Clear releases. A test that holds another one, such as 'C', has to release it
// itself.
const UINT kKeys[] = {VK_ESCAPE, VK_F9, VK_TAB, VK_PRIOR, VK_NEXT, VK_SPACE};

class BreakPolling : public ::testing::Test {
  protected:
    void SetUp() override {
        TestStartHeadless();
        WNDCLASSA wc{};
        wc.lpfnWndProc = TargetProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "BreakTarget";
        RegisterClassA(&wc);
        window_ =
            CreateWindowExA(0, "BreakTarget", "", WS_POPUP, 0, 0, 10, 10, 0, 0, PlatInstance(), nullptr);
        Clear();
    }
    void TearDown() override {
        Clear();
        TestStop();
    }
    // The pollers keep their state in globals, so tests that loop over cases call this before each
    // one. BreakKey rests at 27, the code of Esc: an expected key of 27 with no break means that
    // it was left alone.
    void Clear() {
        for (UINT k : kKeys)
            TestKeyUp(k);
        Drain();
        g_seen.clear();
        BreakPending = 0;
        BreakKey = 27;
        EscConsumed = 0;
        SpaceTyped = 0;
        TabLatch = PageUpLatch = PageDownLatch = 0;
        PlayActive = 0;
        NavigatorRequested = 0;
        ManualAdvance = 0;
        CanvasPaintingFlag = 0;
        CanvasPaintBroken = 0;
    }
    // Fills the queue without making the keys count as held. TestKeyDown does the reverse: it sets
    // the down state and queues no key-down. The tests rely on the two being separate.
    void Queue(std::vector<WPARAM> keys) {
        for (WPARAM k : keys)
            PostMessageA(window_, WM_KEYDOWN, k, 1);
    }
    // The key-downs still queued, taken out.
    static std::vector<WPARAM> Drain() {
        std::vector<WPARAM> left;
        MSG msg{};
        // The filter takes key-downs alone and leaves other messages queued; nothing is
        // dispatched, so g_seen does not change.
        while (PeekMessageA(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
            left.push_back(msg.wParam);
        return left;
    }
    HWND window_ = 0;
};

// One poll of a script: keys pressed (+) or released (-) before it, and what it leaves.
struct Step {
    std::vector<int> keys; // +vk down, -vk up
    // The poll's return value, then BreakPending and BreakKey as they stand after it.
    int result, pending, key;
    // The latches: 1 from the poll that sees the key down until a poll that sees it up.
    int tab, pgUp, pgDn;
    int manual, navigator;
};

struct Script {
    const char *name;
    // The globals set before the first step; the steps of a script then build on one another's
    // state.
    int playActive, escConsumed, spaceTyped, navigator;
    std::vector<Step> steps;
};

TEST_F(BreakPolling, ThePlayPollerFollowsTheKeysDownState) {
    const int Esc = VK_ESCAPE, F9 = VK_F9, Tab = VK_TAB, PgUp = VK_PRIOR, PgDn = VK_NEXT;
    // The numbers after the keys follow Step: result, pending, key, Tab, Page Up and Page Down
    // latches, manual, navigator. Esc returns 1 in the poll that sees it. A page key sets
    // BreakPending in that poll but returns 0, and the next poll returns 1 because the break is
    // pending. Tab flips ManualAdvance at each new press, 1 and then back to 0, while
    // NavigatorRequested stays 1. Page Down held with F9 is not latched until F9 is up.
    const Script scripts[] = {
        {"nothing down", 1, 0, 0, 0, {{{}, 0, 0, 27, 0, 0, 0, 0, 0}}},
        {"Esc held breaks at once", 1, 0, 0, 0, {{{+Esc}, 1, 1, 27, 0, 0, 0, 0, 0}}},
        {"Esc held after a popup took it", 1, 1, 0, 0, {{{+Esc}, 0, 0, 27, 0, 0, 0, 0, 0}}},
        {"Esc breaks outside play too", 0, 0, 0, 0, {{{+Esc}, 1, 1, 27, 0, 0, 0, 0, 0}}},
        {"Page Down breaks from the next poll, once per press",
         1,
         0,
         0,
         0,
         {{{+PgDn}, 0, 1, 34, 0, 0, 1, 0, 0}, {{}, 1, 1, 34, 0, 0, 1, 0, 0}}},
        {"Page Up breaks from the next poll",
         1,
         0,
         0,
         0,
         {{{+PgUp}, 0, 1, 33, 0, 1, 0, 0, 0}, {{}, 1, 1, 33, 0, 1, 0, 0, 0}}},
        {"Tab toggles to manual and asks for the navigator, once per press",
         1,
         0,
         0,
         0,
         {{{+Tab}, 0, 0, 27, 1, 0, 0, 1, 1},
          {{}, 0, 0, 27, 1, 0, 0, 1, 1},
          {{-Tab}, 0, 0, 27, 0, 0, 0, 1, 1},
          {{+Tab}, 0, 0, 27, 1, 0, 0, 0, 1}}},
        {"F9 asks for the navigator once and masks the other keys",
         1,
         0,
         0,
         0,
         {{{+F9, +PgDn}, 0, 0, 27, 0, 0, 0, 1, 1},
          {{}, 0, 0, 27, 0, 0, 0, 1, 1},
          {{-F9}, 0, 1, 34, 0, 0, 1, 1, 1}}},
        {"F9 with the navigator already asked for changes nothing",
         1,
         0,
         0,
         1,
         {{{+F9}, 0, 0, 27, 0, 0, 0, 0, 1}}},
        {"Esc goes before F9", 1, 0, 0, 0, {{{+F9, +Esc}, 1, 1, 27, 0, 0, 0, 0, 0}}},
        {"outside play Tab and the page keys are not looked at",
         0,
         0,
         0,
         0,
         {{{+Tab, +PgDn, +PgUp}, 0, 0, 27, 0, 0, 0, 0, 0}}},
        {"a space typed into text does not pause", 1, 0, 1, 0, {{{+VK_SPACE}, 0, 0, 27, 0, 0, 0, 0, 0}}},
    };
    for (const Script &s : scripts) {
        Clear();
        // Set after Clear, which puts these globals back to 0.
        PlayActive = s.playActive;
        EscConsumed = s.escConsumed;
        SpaceTyped = s.spaceTyped;
        NavigatorRequested = s.navigator;
        int n = 0;
        for (const Step &st : s.steps) {
            // Both signs act before the poll, so one step can press two keys that the poller then
            // sees together.
            for (int k : st.keys) {
                if (k > 0)
                    TestKeyDown(UINT(k));
                else
                    TestKeyUp(UINT(-k));
            }
            SCOPED_TRACE(testing::Message() << s.name << ", poll " << ++n);
            EXPECT_EQ(PollPlayBreak(), st.result);
            EXPECT_EQ(BreakPending, st.pending);
            EXPECT_EQ(BreakKey, st.key);
            EXPECT_EQ(TabLatch, st.tab);
            EXPECT_EQ(PageUpLatch, st.pgUp);
            EXPECT_EQ(PageDownLatch, st.pgDn);
            EXPECT_EQ(ManualAdvance, st.manual);
            EXPECT_EQ(NavigatorRequested, st.navigator);
        }
    }
}

TEST_F(BreakPolling, AHeldPageKeyCountsAgainOnlyAfterItsRelease) {
    PlayActive = 1;
    TestKeyDown(VK_NEXT);
    // The first poll raises the break and still returns 0; the second reports it.
    EXPECT_EQ(PollPlayBreak(), 0);
    EXPECT_EQ(PollPlayBreak(), 1);
    BreakPending = 0; // the page's owner takes the break
    // The key is still down and its latch still set, so clearing the break does not raise it
    // again.
    EXPECT_EQ(PollPlayBreak(), 0);
    EXPECT_EQ(BreakPending, 0);
    TestKeyUp(VK_NEXT);
    // The latch falls in a poll that sees the key up. A release and new press between two polls
    // would not be noticed as a second press.
    EXPECT_EQ(PollPlayBreak(), 0);
    EXPECT_EQ(PageDownLatch, 0);
    TestKeyDown(VK_NEXT);
    EXPECT_EQ(PollPlayBreak(), 0);
    EXPECT_EQ(BreakPending, 1);
    EXPECT_EQ(BreakKey, 34);
}

TEST_F(BreakPolling, SpaceTypedClearsOnceSpaceIsSeenUp) {
    for (int playActive : {0, 1}) {
        Clear();
        PlayActive = playActive;
        SpaceTyped = 1;
        // Clear has released Space, so this poll sees it up and resets the flag, in play and
        // outside it.
        EXPECT_EQ(PollPlayBreak(), 0);
        EXPECT_EQ(SpaceTyped, 0) << playActive;
    }
}

TEST_F(BreakPolling, PollUserBreakIsThePlayPollerWhilePlayIsActive) {
    // A queued Esc is the editor's break; in play only a held one counts.
    for (int playActive : {0, 1}) {
        Clear();
        PlayActive = playActive;
        Queue({VK_ESCAPE});
        // With play active the result is 0 although Esc is queued, because the play poller looks
        // at held keys.
        EXPECT_EQ(PollUserBreak(), playActive ? 0 : 1) << playActive;
    }
    Clear();
    PlayActive = 1;
    TestKeyDown(VK_ESCAPE);
    EXPECT_EQ(PollUserBreak(), 1);
}

TEST_F(BreakPolling, ASpacePauseInPlayDispatchesUntilEnterOrEsc) {
    struct Case {
        const char *name;
        std::vector<WPARAM> keys; // after a click
        int result, pending;
        std::vector<WPARAM> left;
    };
    const Case cases[] = {
        {"Enter goes on", {'A', VK_RETURN, 'B'}, 0, 0, {'B'}},
        {"Esc breaks", {'A', VK_ESCAPE, 'B'}, 1, 1, {'B'}},
        {"Page Down is an ordinary key there", {VK_NEXT, VK_RETURN}, 0, 0, {}},
    };
    for (const Case &c : cases) {
        Clear();
        PlayActive = 1;
        // A held Space starts the pause in play. The pause waits within PollPlayBreak, so whatever
        // is to end it must be queued before the call.
        TestKeyDown(VK_SPACE);
        PostMessageA(window_, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 3));
        Queue(c.keys);
        EXPECT_EQ(PollPlayBreak(), c.result) << c.name;
        EXPECT_EQ(BreakPending, c.pending) << c.name;
        // 27 is right for every case: Page Down does not end this pause and must not become the
        // break key.
        EXPECT_EQ(BreakKey, 27) << c.name;
        // Asserted before the two entries are read, as a shorter list would be indexed past its
        // end.
        ASSERT_GE(g_seen.size(), 2u) << c.name;
        EXPECT_EQ(g_seen[0], std::make_pair(UINT(WM_LBUTTONDOWN), WPARAM(0))) << c.name;
        // The first key reached the window, even when it is Page Down, so the pause hands it on
        // like other input.
        EXPECT_EQ(g_seen[1], std::make_pair(UINT(WM_KEYDOWN), c.keys[0])) << c.name;
        // The pause stops at the key that ends it: 'B' behind Enter or Esc is still queued.
        EXPECT_EQ(Drain(), c.left) << c.name;
    }
}

TEST_F(BreakPolling, ABreakRaisedByAHandlerEndsASpacePauseInPlay) {
    PlayActive = 1;
    TestKeyDown(VK_SPACE);
    // Its handler sets BreakPending while the pause is dispatching, and the pause has to notice
    // that without Enter or Esc. The 'A' behind it stays queued.
    PostMessageA(window_, WM_CLOSE, 0, 0);
    Queue({'A'});
    EXPECT_EQ(PollPlayBreak(), 1);
    EXPECT_EQ(BreakKey, 27);
    EXPECT_EQ(Drain(), std::vector<WPARAM>{'A'});
}

TEST_F(BreakPolling, SpaceHeldInPlayPausesAgainAtEveryPoll) {
    PlayActive = 1;
    TestKeyDown(VK_SPACE);
    // Two Enters for two possible pauses: the first poll uses one and leaves the other, which
    // Drain then takes out.
    Queue({VK_RETURN, VK_RETURN});
    EXPECT_EQ(PollPlayBreak(), 0);
    EXPECT_EQ(Drain(), std::vector<WPARAM>{VK_RETURN});
    // Space is still held, so the next poll pauses again and needs an Enter of its own to return.
    Queue({VK_RETURN});
    EXPECT_EQ(PollPlayBreak(), 0);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(BreakPolling, ASpacePauseInTheEditorDropsWhatItReads) {
    struct Case {
        const char *name;
        std::vector<WPARAM> keys; // after Space and a click
        int result, key;
        std::vector<WPARAM> left;
    };
    const Case cases[] = {
        {"Enter goes on", {'A', VK_RETURN, 'B'}, 0, 27, {'B'}},
        {"Page Up breaks", {'A', VK_PRIOR, 'B'}, 1, 33, {'B'}},
        {"Esc breaks", {VK_ESCAPE}, 1, 27, {}},
    };
    for (const Case &c : cases) {
        Clear();
        // In the editor the pause is started by a queued Space, not a held one.
        Queue({VK_SPACE});
        PostMessageA(window_, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 3));
        Queue(c.keys);
        EXPECT_EQ(PollEditBreak(), c.result) << c.name;
        // Here a break is the sole reason for returning 1, so BreakPending must equal the result.
        EXPECT_EQ(BreakPending, c.result) << c.name;
        EXPECT_EQ(BreakKey, c.key) << c.name;
        // Neither the click nor the 'A' reached the window, unlike the pause in play, which
        // dispatches them.
        EXPECT_TRUE(g_seen.empty()) << c.name;
        EXPECT_EQ(Drain(), c.left) << c.name;
    }
}

TEST_F(BreakPolling, AQuitTakenInAPauseStillReachesTheMainLoop) {
    for (int play : {0, 1}) {
        SCOPED_TRACE(play ? "play" : "editor");
        Clear();
        PlayActive = play;
        // Each poller is brought into its pause by its own means: a held key in play, a queued one
        // in the editor.
        if (play)
            TestKeyDown(VK_SPACE);
        else
            Queue({VK_SPACE});
        PostQuitMessage(7);
        // The quit ends the pause without counting as a break, so the caller sees 0.
        EXPECT_EQ(PollUserBreak(), 0);
        EXPECT_EQ(BreakPending, 0);
        MSG msg{};
        // The pause took the message from the queue, so it must have been posted again, with its
        // exit code 7, for the main loop to find.
        ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, UINT(WM_QUIT));
        EXPECT_EQ(msg.wParam, WPARAM(7));
    }
}

TEST_F(BreakPolling, ABreakKeyHeldBehindAnotherQueuedKeyIsSeenByTheEditPoller) {
    struct Case {
        const char *name;
        UINT held;
        int escConsumed;
        int result, key;
    };
    const Case cases[] = {
        {"Esc", VK_ESCAPE, 0, 1, 27},      {"Esc just consumed", VK_ESCAPE, 1, 0, 27},
        {"Page Up", VK_PRIOR, 0, 1, 33},   {"Page Down", VK_NEXT, 0, 1, 34},
        {"another letter", 'C', 0, 0, 27},
    };
    for (const Case &c : cases) {
        Clear();
        EscConsumed = c.escConsumed;
        TestKeyDown(c.held);
        // 'A' comes first, so the first queued key alone would give no break; the result depends
        // on the second key being held as well. A held 'C' shows that not just any key will do.
        Queue({'A', c.held});
        EXPECT_EQ(PollEditBreak(), c.result) << c.name;
        EXPECT_EQ(BreakPending, c.result) << c.name;
        EXPECT_EQ(BreakKey, c.key) << c.name;
        // Both keys stay queued for their window.
        EXPECT_EQ(Drain(), (std::vector<WPARAM>{'A', c.held})) << c.name;
        // Needed for 'C', which Clear does not release.
        TestKeyUp(c.held);
    }
}

// ---- The edit poller -----------------------------------------------------------------------
// The first queued key-down decides, it stays queued, a break is sticky, Space pauses until
// Enter or a break key, and a break during a canvas paint marks it broken.
class EditPoller : public BreakPolling {};

TEST_F(EditPoller, TheFirstQueuedKeyDecidesAndStaysQueued) {
    struct Case {
        const char *name;
        std::vector<WPARAM> keys;
        int escConsumed;
        int result, key;
    };
    // The last case differs from the held-key test in that Page Down is queued but not down, so
    // the 'A' in front of it decides and the result is 0.
    const Case cases[] = {
        {"nothing queued", {}, 0, 0, 27},
        {"Page Down", {VK_NEXT}, 0, 1, 34},
        {"Page Up", {VK_PRIOR}, 0, 1, 33},
        {"Esc", {VK_ESCAPE}, 0, 1, 27},
        {"Esc just consumed", {VK_ESCAPE}, 1, 0, 27},
        {"another key ahead of a break key", {'A', VK_NEXT}, 0, 0, 27},
    };
    for (const Case &c : cases) {
        Clear();
        EscConsumed = c.escConsumed;
        Queue(c.keys);
        EXPECT_EQ(PollEditBreak(), c.result) << c.name;
        EXPECT_EQ(BreakPending, c.result) << c.name;
        EXPECT_EQ(BreakKey, c.key) << c.name;
        // The same keys in the same order come out, so the poller looks at the queue without
        // taking from it.
        EXPECT_EQ(Drain(), c.keys) << c.name;
    }
}

TEST_F(EditPoller, ABreakIsStickyUntilItsOwnerClearsIt) {
    Queue({VK_NEXT});
    ASSERT_EQ(PollEditBreak(), 1);
    // With the queue empty the next polls can get their 1 only from BreakPending.
    Drain();
    EXPECT_EQ(PollEditBreak(), 1);
    // With play inactive PollUserBreak gives the edit poller's answer, the sticky break included.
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
        // Both are 0 or 1: the break is reported either way, but the paint is marked only if one
        // was going on.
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
        Queue(c.keys);
        EXPECT_EQ(PollEditBreak(), c.result) << c.name;
        EXPECT_EQ(BreakKey, c.key) << c.name;
        // Space itself, the 'A' and the key that ended the pause are gone; reading stopped there,
        // which leaves 'B'.
        EXPECT_EQ(Drain(), c.left) << c.name;
    }
}

} // namespace
