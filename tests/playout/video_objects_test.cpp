// Running, pausing and stopping video objects, alone and for a whole object chain.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/document/locked_block.h"
#include "core/document/records.h"
#include "core/shell/error_log.h"
#include "media/media.h"
#include "platform/kernel/memory.h"
#include "platform/media/media_graph.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "tests/media/clip_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

// The directory path lives in a function-local static, so it is built on first use, and it is
// returned by reference so that the suite setup can assign it. Add() and the suite teardown read
// the same object.
fs::path &Dir() {
    static fs::path d;
    return d;
}

// A test builds a chain of global-memory object records with Add(), whose first handle is head,
// and passes head or a locked record to the playout calls. The chain belongs to the fixture:
// TearDown stops the videos, frees the records and then checks that no media graph is left alive.
// The clip file is written once for the suite and shared by the tests.
class VideoObjects : public HeadlessTest {
  protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        Dir() = fs::temp_directory_path() / ("video_objects_test_" + std::to_string(::getpid()));
        fs::create_directories(Dir());
        ASSERT_TRUE(cliptest::WriteClip((Dir() / "clip.avi").string(), cliptest::SilentClip()));
    }
    static void TearDownTestSuite() {
        // With an error code passed in, a failed removal is dropped instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(Dir(), ec);
    }
    void SetUp() override {
        HeadlessTest::SetUp();
        RenderEngineState = 2;
        RunningVideoCount = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "VideoObjectsOwner";
        RegisterClassA(&wc);
        owner = CreateWindowExA(0, "VideoObjectsOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0,
                                nullptr);
    }
    void TearDown() override {
        // Stopping comes before freeing, because the records hold the handles of their media
        // graphs; once the memory is gone nothing could release them.
        StopAllVideoObjects(head);
        // The walk ends at a zero link, so a test that ties the chain into a loop must cut it
        // before it returns.
        for (HGLOBAL h = head; h;) {
            // The link is copied out while the record is locked. The lock ends with the if
            // statement, before the block is freed, and a handle that cannot be locked leaves next
            // at 0 and ends the walk.
            HGLOBAL next = 0;
            if (LockedBlock<ObjectRecord> o{h})
                next = o->next;
            GlobalFree(h);
            h = next;
        }
        RenderEngineState = 0;
        RunningVideoCount = 0;
        HeadlessTest::TearDown();
        EXPECT_EQ(MediaTestLiveGraphs(), 0);
    }
    // Appends an object to the chain.
    HGLOBAL Add(int16_t kind, int16_t inCode = 0, int16_t outCode = 0) {
        // GHND gives zeroed memory, so a new record starts with no next link and a video block in
        // state 0.
        HGLOBAL h = GlobalAlloc(GHND, sizeof(ObjectRecord));
        {
            // The inner scope unlocks the new record before it is linked into the chain.
            LockedBlock<ObjectRecord> o(h);
            o->kind = kind;
            o->x = 8;
            o->y = 8;
            o->width = 160;
            o->height = 120;
            o->effects.in.code = inCode;
            o->effects.out.code = outCode;
            if (kind == ObjectVideo)
                std::snprintf(o->data.video.path, sizeof o->data.video.path, "%s",
                              (Dir() / "clip.avi").c_str());
        }
        if (!head) {
            head = h;
        } else {
            // Walks to the record without a successor and hangs the new one there, so the chain
            // keeps the order of the Add() calls. One record is locked at a time.
            HGLOBAL t = head;
            for (;;) {
                LockedBlock<ObjectRecord> o(t);
                if (!o->next) {
                    o->next = h;
                    break;
                }
                t = o->next;
            }
        }
        return h;
    }
    // Reads the video part of the record's data, so it is meant for video objects. The temporary
    // lock lasts until the value has been read.
    static uint32_t State(HGLOBAL h) { return LockedBlock<ObjectRecord>(h)->data.video.block.state; }
    HWND owner = 0;
    HGLOBAL head = 0;
};

// The clip is never opened here, so the three calls must return 0 and leave state 0; a null record
// is refused in the same way.
TEST_F(VideoObjects, WithoutAPlayerNothingChanges) {
    HGLOBAL h = Add(ObjectVideo);
    LockedBlock<ObjectRecord> o(h);
    EXPECT_EQ(RunVideoObject(o.get()), 0);
    EXPECT_EQ(PauseVideoObject(o.get()), 0);
    EXPECT_EQ(StopVideoObject(o.get()), 0);
    EXPECT_EQ(o->data.video.block.state, 0u);
    EXPECT_EQ(RunVideoObject(nullptr), 0);
}

TEST_F(VideoObjects, RunPauseAndStopSwitchTheStateAndThePicture) {
    HGLOBAL h = Add(ObjectVideo);
    LockedBlock<ObjectRecord> o(h);
    ASSERT_EQ(OpenVideoClip(owner, o.get()), 2);
    // Focus is taken away first, so that finding it on the owner after the run proves that the run
    // moved it.
    SetFocus(0);
    EXPECT_EQ(RunVideoObject(o.get()), 1);
    EXPECT_EQ(o->data.video.block.state, 5u);
    EXPECT_EQ(GetFocus(), owner) << "the running video's window takes the keys";
    // The clock counts milliseconds and the position seconds: 400 while running gives 0.4, 400
    // while paused adds nothing, 200 after the second run gives 0.6, and 200 after the stop adds
    // nothing. The states along the way are 5 running, 4 paused and 3 stopped.
    TestAdvanceClock(400);
    double pos = 0;
    MediaPositionGetCurrentPosition(o->data.video.block.mediaPosition, &pos);
    EXPECT_NEAR(pos, 0.4, 1e-6);
    EXPECT_EQ(PauseVideoObject(o.get()), 1);
    EXPECT_EQ(o->data.video.block.state, 4u);
    TestAdvanceClock(400);
    MediaPositionGetCurrentPosition(o->data.video.block.mediaPosition, &pos);
    EXPECT_NEAR(pos, 0.4, 1e-6);
    EXPECT_EQ(RunVideoObject(o.get()), 1);
    TestAdvanceClock(200);
    EXPECT_EQ(StopVideoObject(o.get()), 1);
    EXPECT_EQ(o->data.video.block.state, 3u);
    TestAdvanceClock(200);
    MediaPositionGetCurrentPosition(o->data.video.block.mediaPosition, &pos);
    EXPECT_NEAR(pos, 0.6, 1e-6);
}

// Only videos without an in-effect and with an out-effect start; each one is counted.
TEST_F(VideoObjects, AListStartsItsVideosWithAnOutEffectOnly) {
    HGLOBAL started = Add(ObjectVideo, 0, 3);
    HGLOBAL withIn = Add(ObjectVideo, 5, 3);
    Add(ObjectText);
    HGLOBAL noEffects = Add(ObjectVideo, 0, 0);
    // A negative out code counts as an out-effect too; what keeps a video from starting is a code
    // of 0.
    HGLOBAL second = Add(ObjectVideo, 0, -2);
    // Starting from 1 shows that the call adds to the count instead of setting it: 1 + 2 started =
    // 3.
    RunningVideoCount = 1;
    EXPECT_EQ(RunVideoObjectsOfList(owner, head), 2);
    EXPECT_EQ(RunningVideoCount, 3);
    EXPECT_EQ(State(started), 5u);
    EXPECT_EQ(State(second), 5u);
    EXPECT_EQ(State(withIn), 0u);
    EXPECT_EQ(State(noEffects), 0u);
    EXPECT_EQ(MediaTestLiveGraphs(), 2);
}

// The display window counts a video down when its clip ends and leaves it open on its last
// picture; a second notice, or one for a block that is gone, changes nothing.
TEST_F(VideoObjects, TheDisplayWindowCountsEndedVideosDown) {
    HGLOBAL h = Add(ObjectVideo, 0, 3);
    EXPECT_EQ(RunVideoObjectsOfList(owner, head), 1);
    EXPECT_EQ(RunningVideoCount, 1);
    // The clock moves past the end of the clip before the notice is sent, because the handler is
    // expected to find the video finished.
    TestAdvanceClock(5200);
    DisplayWindowProc(owner, kVideoGraphNotifyMessage, 0, static_cast<LPARAM>(h));
    EXPECT_EQ(RunningVideoCount, 0);
    EXPECT_EQ(State(h), 3u);
    EXPECT_NE(LockedBlock<ObjectRecord>(h)->data.video.block.graph, 0u) << "kept open on its last picture";
    // The count is raised again so that a wrong countdown would show as 0. The video is already in
    // state 3, so its repeated notice must not count.
    RunningVideoCount = 1;
    DisplayWindowProc(owner, kVideoGraphNotifyMessage, 0, static_cast<LPARAM>(h));
    // Allocating and freeing a block yields a handle value that no longer names a record, as when
    // a notice arrives after its object was deleted.
    HGLOBAL gone = GlobalAlloc(GHND, 16);
    GlobalFree(gone);
    DisplayWindowProc(owner, kVideoGraphNotifyMessage, 0, static_cast<LPARAM>(gone));
    DisplayWindowProc(owner, kVideoGraphNotifyMessage, 0, 0);
    EXPECT_EQ(RunningVideoCount, 1);
}

TEST_F(VideoObjects, StopAllStopsAndReleasesEveryVideo) {
    HGLOBAL a = Add(ObjectVideo, 0, 3);
    Add(ObjectText);
    HGLOBAL b = Add(ObjectVideo);
    HGLOBAL c = Add(ObjectVideo);
    {
        LockedBlock<ObjectRecord> ob(b);
        ASSERT_EQ(OpenVideoClip(owner, ob.get()), 2);
    }
    // This starts a alone, since b and c have no out-effect. The two live graphs are the running
    // one of a and the one opened by hand for b.
    RunVideoObjectsOfList(owner, head);
    EXPECT_EQ(MediaTestLiveGraphs(), 2);
    // The result counts videos whatever their state: a is running, b is open but never ran, c was
    // never opened. The text object is left out.
    EXPECT_EQ(StopAllVideoObjects(head), 3);
    for (HGLOBAL h : {a, b, c}) {
        LockedBlock<ObjectRecord> o(h);
        const VideoBlock &v = o->data.video.block;
        // The fields are ORed together, so the result is 0 only if every one of them was cleared.
        EXPECT_EQ(v.state | v.graph | v.mediaControl | v.mediaEvent | v.mediaPosition | v.videoWindow, 0u);
    }
    EXPECT_EQ(MediaTestLiveGraphs(), 0);
    EXPECT_EQ(StopAllVideoObjects(0), 0);
}

// A chain that loops back on itself (a damaged document) still ends.
TEST_F(VideoObjects, ALoopingChainEnds) {
    HGLOBAL a = Add(ObjectVideo);
    Add(ObjectVideo);
    HGLOBAL last = Add(ObjectText);
    // The last record now points back to the first, so a walk that waits for a zero link would
    // never finish.
    LockedBlock<ObjectRecord>(last)->next = a;
    EXPECT_EQ(RunVideoObjectsOfList(owner, head), 0);
    // Just a positive count is asked for, which leaves open how often a looping walk may meet the
    // same video.
    EXPECT_GT(StopAllVideoObjects(head), 0);
    // The loop is cut so that the fixture's free loop finds an end and does not come back to
    // records it has already freed.
    LockedBlock<ObjectRecord>(last)->next = 0;
}

} // namespace
