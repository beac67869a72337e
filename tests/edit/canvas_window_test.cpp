// The canvas window: the input dispatcher's table, point decoding and the axis lock, the
// deferred and repeated paints of its timers, the clip notification and a refused engine start.
#include <gtest/gtest.h>

#include <vector>

#include "core/document/page_store.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/user/input.h"
#include "playout/playout.h"
#include "render/engine.h"
#include "render/font_list.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Only the low 16 bits count. Words up to 30000 stay as they are, and from 30001 on 65536 is taken
// off, so 30001 gives 30001 - 65536 = -35535 and 65535 gives -1. 0x1FFFF has the low word 65535
// and therefore also gives -1.
TEST(CanvasPoint, WordsAbove30000StandForNegativeCoordinates) {
    struct Case {
        unsigned word;
        int value;
    };
    const Case cases[] = {{0, 0}, {639, 639}, {30000, 30000}, {30001, -35535}, {65535, -1}, {0x1FFFF, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(CanvasPointWord(c.word), c.value) << c.word;
}

// Messages a stand-in of the on-air control panel was sent.
std::vector<UINT> g_controlMessages;
// Records key messages only and hands every message on to the default handling, so the creation
// and activation traffic of the window doesn't disturb the counts.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CHAR)
        g_controlMessages.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window whose every message goes through the dispatcher, as the canvas's do.
LRESULT CALLBACK DispatchedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchCanvasInput(window, message, wParam, lParam);
}

// Drives the dispatcher through real windows without running the program. The dispatcher takes its
// state from globals, so the fixture puts its own windows into PanelWindows, brings the flags to a
// known state and restores the panel entries afterwards.
class CanvasDispatch : public ::testing::Test {
  protected:
    void SetUp() override {
        TestStartHeadless();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DispatchedProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "DispatchedCanvas";
        RegisterClassA(&wc);
        // The same WNDCLASSA is reused. Only the procedure and the class name change between
        // registrations, and the instance carries over.
        wc.lpfnWndProc = ControlProc;
        wc.lpszClassName = "ControlStandIn";
        RegisterClassA(&wc);
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "CoverStandIn";
        RegisterClassA(&wc);
        canvas_ = CreateWindowExA(0, "DispatchedCanvas", "", WS_POPUP | WS_VISIBLE, 45, 157, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
        control_ =
            CreateWindowExA(0, "ControlStandIn", "", WS_POPUP, 0, 0, 10, 10, 0, 0, PlatInstance(), nullptr);
        effectEditor_ =
            CreateWindowExA(0, "CoverStandIn", "", WS_POPUP, 0, 0, 10, 10, 0, 0, PlatInstance(), nullptr);
        otherCover_ =
            CreateWindowExA(0, "CoverStandIn", "", WS_POPUP, 0, 0, 10, 10, 0, 0, PlatInstance(), nullptr);
        // The old entries have to be read before the next lines overwrite them, as TearDown puts
        // them back for tests that run later in the same process.
        savedControl_ = PanelWindows[kPanelOAControlWnd];
        savedEffectEditor_ = PanelWindows[kPanelEfftWnd];
        PanelWindows[kPanelOAControlWnd] = control_;
        PanelWindows[kPanelEfftWnd] = effectEditor_;
        // Comes after the windows are created, because their creation messages already pass
        // through the dispatcher with whatever flags were left standing.
        Editing();
        g_controlMessages.clear();
    }
    // Editing() also drops CanvasCoverWindow, which may still name a window of this test.
    // EditReady then goes to 0, the state in which the dispatcher leaves paints to the default
    // handling.
    void TearDown() override {
        Editing();
        EditReady = 0;
        PanelWindows[kPanelOAControlWnd] = savedControl_;
        PanelWindows[kPanelEfftWnd] = savedEffectEditor_;
        TestStop();
    }
    // The plain editing state: ready, nothing blocks or covers, nothing plays or loads.
    static void Editing() {
        // The loops call this at the start of each case, so a case sets only what differs from
        // plain editing. A new global that the dispatcher reads for its decisions belongs here
        // too, or one case would leak into the next.
        EditReady = 1;
        PlayingFlag = 0;
        CanvasInputHold = 0;
        CanvasCoverWindow = 0;
        DocumentLoading = 0;
        OpenRepaintArmed = 0;
        MainLeftButtonDown = 0;
        AxisLockHorizontal = AxisLockVertical = 0;
        CanvasPointerPos = POINT{0, 0};
    }
    // MAKELONG keeps the low 16 bits of each coordinate, so 65535 arrives as the word the decoder
    // turns into -1. The message is sent, not posted, so the globals can be checked as soon as the
    // call returns.
    void Move(int x, int y) { SendMessageA(canvas_, WM_MOUSEMOVE, 0, MAKELONG(x, y)); }

    HWND canvas_ = 0, control_ = 0, effectEditor_ = 0, otherCover_ = 0;
    HWND savedControl_ = 0, savedEffectEditor_ = 0;
};

TEST_F(CanvasDispatch, PaintsAreLeftToTheDefaultWhenNotReadyPlayingOrUnderTheEffectEditor) {
    // A paint that reaches the page while a document is read arms the deferred repaint, so
    // the mark tells a paint the dispatcher took from one it left to the default handling.
    struct Case {
        const char *name;
        int ready, playing;
        int cover; // 0 none, 1 the effect editor, 2 another panel
        int taken;
    };
    const Case cases[] = {
        {"editing", 1, 0, 0, 1},
        {"not edit ready", 0, 0, 0, 0},
        {"playing", 1, 1, 0, 0},
        {"effect editor covers", 1, 0, 1, 0},
        {"another panel covers", 1, 0, 2, 1},
    };
    for (const Case &c : cases) {
        Editing();
        EditReady = c.ready;
        PlayingFlag = c.playing;
        CanvasCoverWindow = c.cover == 1 ? effectEditor_ : c.cover == 2 ? otherCover_ : 0;
        // Has to follow Editing(), which clears it. Without a read in progress a paint that was
        // taken would not set OpenRepaintArmed, and the cases could not be told apart.
        DocumentLoading = 1;
        SendMessageA(canvas_, WM_PAINT, 0, 0);
        EXPECT_EQ(OpenRepaintArmed, c.taken) << c.name;
        // Editing() clears only the mark, not the timer behind it. A paint that was taken has
        // started that timer, so it is stopped here before the next case.
        KillTimer(canvas_, kCanvasOpenRepaintTimer);
    }
}

TEST_F(CanvasDispatch, InputIsLeftToTheDefaultWhileBlockedOrCovered) {
    struct Case {
        const char *name;
        int blocked, covered;
        bool taken;
    };
    const Case cases[] = {
        {"editing", 0, 0, true}, {"input blocked", 1, 0, false}, {"cover panel", 0, 1, false}};
    for (const Case &c : cases) {
        Editing();
        CanvasInputHold = c.blocked;
        // The panel used here is the one that still lets paints through in the paint test. For
        // input, a cover that isn't the effect editor is enough to leave the message to the
        // default handling.
        CanvasCoverWindow = c.covered ? otherCover_ : 0;
        Move(12, 34);
        EXPECT_EQ(CanvasPointerPos.x, c.taken ? 12 : 0) << c.name;
        EXPECT_EQ(CanvasPointerPos.y, c.taken ? 34 : 0) << c.name;
        // Playing: keys go to the on-air control panel unless the input is left alone.
        g_controlMessages.clear();
        // Set only after the move has been checked, so one case covers both the editing and the
        // playing path. The forwarded keys are counted right after the sends with no message loop
        // running, so they have to reach the panel synchronously.
        PlayingFlag = 1;
        SendMessageA(canvas_, WM_KEYDOWN, 'Q', 1);
        SendMessageA(canvas_, WM_CHAR, 'q', 1);
        EXPECT_EQ(g_controlMessages.size(), c.taken ? 2u : 0u) << c.name;
    }
}

TEST_F(CanvasDispatch, KeysAndCharactersGoToTheOnAirPanelOnlyWhilePlaying) {
    PlayingFlag = 0;
    SendMessageA(canvas_, WM_KEYDOWN, 'Q', 1);
    SendMessageA(canvas_, WM_CHAR, 'q', 1);
    EXPECT_TRUE(g_controlMessages.empty());
    PlayingFlag = 1;
    // Page Down is forwarded like a letter while playing. Comparing the whole list also proves
    // that it arrives once and brings no WM_CHAR with it.
    SendMessageA(canvas_, WM_KEYDOWN, VK_NEXT, 1);
    EXPECT_EQ(g_controlMessages, std::vector<UINT>({WM_KEYDOWN}));
}

TEST_F(CanvasDispatch, PointsAbove30000AreNegativeAndTheMoveIsRemembered) {
    // Puts both sides of the limit into one move: x = 30000 is the last value kept as it is, y =
    // 30001 is the first to turn negative.
    Move(30000, 30001);
    EXPECT_EQ(CanvasPointerPos.x, 30000);
    EXPECT_EQ(CanvasPointerPos.y, -35535);
    Move(65535, 5);
    EXPECT_EQ(CanvasPointerPos.x, -1);
    EXPECT_EQ(PgifCursorPos.x, -1);
    EXPECT_EQ(PgifCursorPos.y, 5);
}

// A locked axis keeps the last canvas coordinate, and the pointer goes back by the distance the
// move tried to cover. With the horizontal lock y stays 20 and the pointer's y becomes 300 - (27 -
// 20) = 293. With the vertical lock x stays 10 and the pointer's x becomes 300 - (15 - 10) = 295.
TEST_F(CanvasDispatch, AxisLockHoldsTheLockedCoordinateAndPutsThePointerBack) {
    struct Case {
        const char *name;
        int horizontal, vertical;
        POINT expect;       // canvas point the move leaves
        POINT expectScreen; // the pointer after the move
    };
    // The pointer is at (300, 300) on the screen, the last point at (10, 20); the move
    // reports (15, 27).
    const Case cases[] = {
        {"free", 0, 0, {15, 27}, {300, 300}},
        {"horizontal only", 1, 0, {15, 20}, {300, 293}},
        {"vertical only", 0, 1, {10, 27}, {295, 300}},
    };
    for (const Case &c : cases) {
        Editing();
        AxisLockHorizontal = c.horizontal;
        AxisLockVertical = c.vertical;
        // Set after Editing(), which would reset it to (0, 0). The locks measure the move from
        // this point.
        CanvasPointerPos = POINT{10, 20};
        SetCursorPos(300, 300);
        Move(15, 27);
        EXPECT_EQ(CanvasPointerPos.x, c.expect.x) << c.name;
        EXPECT_EQ(CanvasPointerPos.y, c.expect.y) << c.name;
        POINT screen{};
        GetCursorPos(&screen);
        EXPECT_EQ(screen.x, c.expectScreen.x) << c.name;
        EXPECT_EQ(screen.y, c.expectScreen.y) << c.name;
    }
}

TEST_F(CanvasDispatch, ARelayedMoveIsNotShownInThePageBarAndClearsTheMark) {
    PgifCursorPos = POINT{0, 0};
    // MainLeftButtonDown marks the next move as relayed. That move still updates CanvasPointerPos
    // but leaves PgifCursorPos alone, and it uses up the mark, so the move to (9, 10) is shown
    // again. A button release clears the mark as well.
    MainLeftButtonDown = 1;
    Move(7, 8);
    EXPECT_EQ(PgifCursorPos.x, 0);
    EXPECT_EQ(CanvasPointerPos.x, 7);
    EXPECT_EQ(MainLeftButtonDown, 0);
    Move(9, 10);
    EXPECT_EQ(PgifCursorPos.x, 9);
    MainLeftButtonDown = 1;
    SendMessageA(canvas_, WM_LBUTTONUP, 0, MAKELONG(9, 10));
    EXPECT_EQ(MainLeftButtonDown, 0);
}

// ---- The clip notification -------------------------------------------------------------------

HGLOBAL NewObject(int kind, uint32_t mediaEvent) {
    // The block is zeroed, so only the kind and the event field are set. The event field is filled
    // for a picture too, which leaves the kind as the only reason to refuse it. The handle is
    // returned unlocked and the caller frees it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ObjectRecord));
    auto *o = static_cast<ObjectRecord *>(GlobalLock(h));
    o->kind = static_cast<int16_t>(kind);
    o->data.video.block.mediaEvent = mediaEvent;
    GlobalUnlock(h);
    return h;
}

TEST(ClipNotification, OnlyALiveVideoObjectWithEventsIsRead) {
    HGLOBAL video = NewObject(ObjectVideo, 1);
    HGLOBAL picture = NewObject(ObjectImage, 1);
    HGLOBAL silent = NewObject(ObjectVideo, 0);
    EXPECT_EQ(DrainVideoClipEvents(video), 1);
    EXPECT_EQ(DrainVideoClipEvents(picture), 0);
    EXPECT_EQ(DrainVideoClipEvents(silent), 0);
    EXPECT_EQ(DrainVideoClipEvents(0), 0);
    // The page that held it was freed before the notification arrived.
    GlobalFree(video);
    // The variable still holds the old handle value, so the function has to notice by itself that
    // the block is gone.
    EXPECT_EQ(DrainVideoClipEvents(video), 0);
    GlobalFree(picture);
    GlobalFree(silent);
}

// ---- The program's canvas --------------------------------------------------------------------

class CanvasRun : public ProgramRunTest {
  protected:
    // Recording and the memory limit outlast a single test, so both are reset before the base
    // class takes the program down.
    void TearDown() override {
        TestRecordMessages(false);
        SetRenderEngineMemoryLimit(0);
        // An engine that never started leaves the splash's font list to its caller.
        FreeFontList();
        ProgramRunTest::TearDown();
    }
    // wParam tells apart messages of one kind: it is the timer's id for WM_TIMER and the key for
    // WM_KEYDOWN. The paints counted here carry 0.
    static int CountOf(const std::vector<RecordedMsg> &messages, UINT message, WPARAM wParam) {
        int n = 0;
        for (const RecordedMsg &m : messages)
            if (m.msg == message && m.wp == wParam)
                n++;
        return n;
    }
};

TEST_F(CanvasRun, PaintsDuringAReadArmOneRepaintThatComesOnceTheReadEnds) {
    Start();
    std::vector<RecordedMsg> whileReading, afterReading;
    int armedWhileReading = 0;
    // The steps given to At run later, inside RunProgram. They store their findings in locals of
    // the test, which are mostly checked after the run has returned.
    At(2500, [&] {
        DocumentLoading = 1;
        TestRecordMessages(true);
        for (int i = 0; i < 3; i++) {
            InvalidateRect(EditCanvasWindow, nullptr, FALSE);
            // UpdateWindow delivers the paint at once. Without it the three invalidations would
            // merge into a single WM_PAINT.
            UpdateWindow(EditCanvasWindow);
        }
    });
    At(2550, [&] {
        armedWhileReading = OpenRepaintArmed;
        whileReading = TestTakeRecordedMessages(EditCanvasWindow);
        // The second recording begins before the read is marked as ended, so the closing tick and
        // its repaint can't slip in between.
        TestRecordMessages(true);
        DocumentLoading = 0;
    });
    At(2650, [&] {
        afterReading = TestTakeRecordedMessages(EditCanvasWindow);
        TestRecordMessages(false);
        EXPECT_EQ(OpenRepaintArmed, 0);
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(armedWhileReading, 1);
    EXPECT_GE(CountOf(whileReading, WM_PAINT, 0), 3);
    // The one timer keeps running while the read goes on...
    EXPECT_GE(CountOf(whileReading, WM_TIMER, kCanvasOpenRepaintTimer), 3);
    // ...and after it ends, it fires once more, repaints and stops.
    EXPECT_EQ(CountOf(afterReading, WM_TIMER, kCanvasOpenRepaintTimer), 1);
    EXPECT_GE(CountOf(afterReading, WM_PAINT, 0), 1);
}

// Each case arms the repeat and looks twice: after 90 ms no key may have come, after 150 ms the
// 100 ms timer has fired. On page 1 the Page Up timer still ticks once but sends no key, so the
// tick alone doesn't mean a repeat. Esc starts no repeat.
TEST_F(CanvasRun, ABrokenPageDownRepeatsAfter100MsAndPageUpOnlyAfterTheFirstPage) {
    struct Case {
        const char *name;
        int key;
        int page;
        UINT timer;
        int repeats;
    };
    const Case cases[] = {
        {"Page Down", VK_NEXT, 1, kCanvasPageDownTimer, 1},
        {"Page Up on page 1", VK_PRIOR, 1, kCanvasPageUpTimer, 0},
        {"Page Up on page 2", VK_PRIOR, 2, kCanvasPageUpTimer, 1},
        {"Esc", VK_ESCAPE, 2, 0, 0},
    };
    Start();
    std::vector<std::vector<RecordedMsg>> early(4), late(4);
    int savedPage = 1;
    for (int i = 0; i < 4; i++) {
        const Case c = cases[i];
        // Cases start 300 ms apart, at 2500, 2800, 3100 and 3400, and each is finished after 150
        // ms. They can therefore share savedPage and the program's globals, and the last one ends
        // at 3550, before the close at 3800.
        const DWORD t = 2500 + 300 * static_cast<DWORD>(i);
        // The case is captured by value because the loop variable is gone by the time the step
        // runs. The later steps copy i for the same reason.
        At(t, [&, c] {
            // The repeated key names itself in a box until page changing by key is built.
            TestQueueMessageBoxAnswer(IDOK);
            savedPage = CurrentPageNumber;
            CurrentPageNumber = c.page;
            TestRecordMessages(true);
            CanvasPaintBroken = 1;
            BreakKey = c.key;
            ArmBrokenPaintRepeat(EditCanvasWindow);
            // Cleared straight after the call, so a key that follows comes from what the call
            // armed and not from a mark still standing.
            CanvasPaintBroken = 0;
        });
        At(t + 90, [&, i] { early[i] = TestTakeRecordedMessages(EditCanvasWindow); });
        At(t + 150, [&, i] {
            late[i] = TestTakeRecordedMessages(EditCanvasWindow);
            TestRecordMessages(false);
            CurrentPageNumber = savedPage;
            // A case that repeats no key leaves its queued answer unused, so the hooks are reset
            // before the next case queues its own.
            TestResetDialogHooks();
        });
    }
    At(3800, [] { PostClose(); });
    EXPECT_EQ(RunProgram(), 0);
    for (int i = 0; i < 4; i++) {
        const Case &c = cases[i];
        EXPECT_EQ(CountOf(early[i], WM_KEYDOWN, static_cast<WPARAM>(c.key)), 0) << c.name;
        EXPECT_EQ(CountOf(late[i], WM_KEYDOWN, static_cast<WPARAM>(c.key)), c.repeats) << c.name;
        if (c.timer) {
            EXPECT_EQ(CountOf(late[i], WM_TIMER, c.timer), 1) << c.name;
        }
    }
}

TEST_F(CanvasRun, TheRefocusAndRepaintTimersDoTheirWorkOnce) {
    Start();
    std::vector<RecordedMsg> refocus, repaint;
    // Starting at -1 keeps a step that never ran from passing as the expected 0.
    int holdAfter = -1, escAfter = -1, brokenAfter = -1;
    HWND focusAfter = 0, canvas = 0;
    At(2500, [&] {
        canvas = EditCanvasWindow;
        // The hold is set and the focus moved away first, so that both effects of the refocus
        // timer can be seen.
        CanvasInputHold = 1;
        SetFocus(Main());
        TestRecordMessages(true);
        // A 10 ms timer left running would tick several times before the look 100 ms later. The
        // single tick expected below shows that its handler stops it.
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
    });
    At(2600, [&] {
        refocus = TestTakeRecordedMessages(EditCanvasWindow);
        holdAfter = CanvasInputHold;
        focusAfter = GetFocus();
        EscConsumed = 1;
        CanvasPaintBroken = 1;
        TestRecordMessages(true);
        SetTimer(EditCanvasWindow, kCanvasRepaintTimer, 1, nullptr);
    });
    At(2700, [&] {
        repaint = TestTakeRecordedMessages(EditCanvasWindow);
        TestRecordMessages(false);
        escAfter = EscConsumed;
        brokenAfter = CanvasPaintBroken;
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(CountOf(refocus, WM_TIMER, kCanvasRefocusTimer), 1);
    EXPECT_EQ(holdAfter, 0);
    EXPECT_EQ(focusAfter, canvas);
    EXPECT_EQ(CountOf(repaint, WM_TIMER, kCanvasRepaintTimer), 1);
    EXPECT_GE(CountOf(repaint, WM_PAINT, 0), 1);
    // The repaint also leads to one tick of the players' resume timer within the same 100 ms.
    EXPECT_EQ(CountOf(repaint, WM_TIMER, kCanvasPlayersResumeTimer), 1);
    EXPECT_EQ(escAfter, 0);
    EXPECT_EQ(brokenAfter, 0);
}

TEST_F(CanvasRun, ARefusedEngineStartShowsItsMessageAndClosesTheProgram) {
    // Only one of the seven work buffers can be had.
    SetRenderEngineMemoryLimit(kWorkBufferBytes);
    Start();
    MessageBoxRecord box;
    int buffers = -1;
    At(2500, [&] {
        // The report waits for its OK.
        box = TestLastMessageBox();
        buffers = RenderEngineBuffersHeld();
        // The answer has to be queued before the OK goes out, since closing the report brings up
        // the exit question. The OK is posted so that this step can return before the box handles
        // it.
        TestQueueMessageBoxAnswer(IDYES); // the exit question that follows
        PostMessageA(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunProgram(20000), 0);
    EXPECT_EQ(box.text, "message 86");
    EXPECT_EQ(box.caption, "message 85");
    EXPECT_TRUE(box.flags & MB_ICONSTOP);
    EXPECT_EQ(buffers, 0);
    EXPECT_EQ(Main(), 0u);
}

TEST_F(CanvasRun, ANotificationForAnObjectFreedMeanwhileIsIgnored) {
    Start();
    LRESULT result = -1;
    At(2500, [&] {
        HGLOBAL video = NewObject(ObjectVideo, 1);
        GlobalFree(video);
        // The object's handle travels in lParam. Unlike the direct calls above, this goes through
        // the running program's own canvas window, and the starting value -1 shows that the 0
        // really came from it.
        result = SendMessageA(EditCanvasWindow, kVideoGraphNotifyMessage, 0, static_cast<LPARAM>(video));
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(result, 0);
}

} // namespace
