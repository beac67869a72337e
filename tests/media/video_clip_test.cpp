// Video objects' clips: opening (with the video-folder fallback), closing, native size,
// the window's place, the end notification with the object's handle, and posters grabbed
// from the screen against FFmpeg's own decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/records.h"
#include "core/files/image_file.h"
#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "edit/edit.h"
#include "media/media.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/media/media_graph.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/media/clip_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace cliptest;

// The folder is set by SetUpTestSuite, which runs once for VideoClip and once more for the
// parameterized VideoClipOpen. Both use the same name, built from the process id, and each deletes
// it at the end, so the clips are written anew for each suite.
fs::path &Dir() {
    static fs::path d;
    return d;
}
std::string At(const char *name) {
    return (Dir() / name).string();
}

// What the owner window saw of message 2025: the handles, and the events it drained.
struct Seen {
    std::vector<LPARAM> handles;
    // Filled by the owner's own loop; it stays empty while g_canvasDrain is set, because the
    // events are then taken elsewhere.
    std::vector<long> codes;
};
// Global because OwnerProc is a plain window procedure with no access to the fixture. SetUp
// empties it, so counts begin at zero in each test.
Seen g_seen;
bool g_canvasDrain = false; // the owner drains as the edit canvas does

// Plays two parts: it records clip notifications and takes their events, and it paints a known
// flat colour that the poster tests can tell from a video picture.
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kVideoGraphNotifyMessage) {
        g_seen.handles.push_back(lp);
        HGLOBAL object = static_cast<HGLOBAL>(lp);
        // Returning here skips the loop below, so the test sees what DrainVideoClipEvents does to
        // the clip without the owner taking events first.
        if (g_canvasDrain)
            return DrainVideoClipEvents(object);
        LockedBlock<ObjectRecord> record(object);
        long code, p1, p2;
        // The lock is tested before the record is used, so a handle that cannot be locked ends the
        // loop at once. The timeout of 0 makes the loop take what is queued and stop instead of
        // waiting for more.
        while (record && GetVideoClipEvent(record.get(), &code, &p1, &p2, 0)) {
            g_seen.codes.push_back(code);
            // Each event read is given back with the same code and parameters before the next read
            // overwrites them.
            FreeVideoClipEventParams(record.get(), code, p1, p2);
        }
        return 0;
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        // Read back as 0x00RRGGBB this is 0x0AC81E: 10 is 0x0A, 200 is 0xC8 and 30 is 0x1E. The
        // poster tests compare with that number, so both must change together.
        HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
}

// Owns the objects a test creates: NewVideo adds each handle to the list, and TearDown closes its
// clip and frees its poster and memory. Tests may therefore leave a clip open when they end or
// stop at a failed ASSERT.
class VideoClip : public HeadlessTest {
  protected:
    static void SetUpTestSuite() {
        Dir() = fs::temp_directory_path() / ("video_clip_test_" + std::to_string(::getpid()));
        fs::create_directories(Dir() / "videos");
        ASSERT_TRUE(WriteClip(At("tone.avi"), ToneClip()));
        ASSERT_TRUE(WriteClip(At("portrait.avi"), PortraitClip()));
        ClipSpec one = SilentClip();
        one.seconds = 0.04; // one picture: it never moves
        ASSERT_TRUE(WriteClip(At("still.avi"), one));
        // Written to the subfolder alone, so a path that names moved.avi anywhere else can succeed
        // just through the video-folder fallback.
        ASSERT_TRUE(WriteClip((Dir() / "videos" / "moved.avi").string(), SilentClip()));
        // The file exists and starts like an AVI but holds no streams, which separates "found but
        // not playable" from "not found".
        ASSERT_TRUE(WriteBytes(At("words.avi"), "RIFF but only words, no clip here at all"));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(Dir(), ec);
    }
    void SetUp() override {
        HeadlessTest::SetUp();
        // With 0 here OpenVideoClip and GetVideoNativeSize refuse to work, so the value must be
        // set before a test opens anything.
        RenderEngineState = 2;
        DocumentModified = 0;
        std::snprintf(DocumentSettings.videoFolder, sizeof DocumentSettings.videoFolder, "%s",
                      (Dir() / "videos").c_str());
        g_seen = Seen{};
        g_canvasDrain = false;
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "VideoClipOwner";
        RegisterClassA(&wc);
        // A popup without a border has its client area at the window's own corner, so client point
        // (0, 0) is screen point (30, 20).
        owner = CreateWindowExA(0, "VideoClipOwner", "", WS_POPUP | WS_VISIBLE, 30, 20, 800, 600, 0, 0, 0,
                                nullptr);
        // Lets the owner paint before the test goes on; posters are grabbed from the screen and
        // would otherwise miss its colour.
        TestPumpUntilIdle();
    }
    // Works from the inside out: the clip is closed first, then the poster's contents and its
    // handle are freed, and the object's memory goes last because it holds the handles to all of
    // them.
    void TearDown() override {
        for (HGLOBAL h : objects) {
            if (LockedBlock<ObjectRecord> o{h}) {
                CloseVideoClip(o.get());
                if (o->data.video.block.poster) {
                    // FreeImageRecord gets the locked record, and the lock object's scope ends
                    // with this statement, before the handle itself is freed.
                    if (LockedBlock<ImageRecord> p{o->data.video.block.poster})
                        FreeImageRecord(p.get());
                    GlobalFree(o->data.video.block.poster);
                }
            }
            GlobalFree(h);
        }
        RenderEngineState = 0;
        DocumentModified = 0;
        DocumentSettings.videoFolder[0] = 0;
        HeadlessTest::TearDown();
        // Checked after all objects are closed, so a graph still alive here was leaked by the
        // test's calls.
        EXPECT_EQ(MediaTestLiveGraphs(), 0);
    }
    // The returned pointer stays valid until TearDown frees the block. The handle is the last
    // entry of objects, which is where a test finds it when it needs the handle and not the
    // pointer.
    ObjectRecord *NewVideo(const std::string &path, int x = 40, int y = 60, int w = 320, int h = 240) {
        // GHND zero-fills the block, so a new object has state 0, no interfaces, no poster and a
        // poster time of 0.
        HGLOBAL handle = GlobalAlloc(GHND, sizeof(ObjectRecord));
        objects.push_back(handle);
        auto *o = static_cast<ObjectRecord *>(GlobalLock(handle)); // stays locked, as a page's objects
        o->kind = ObjectVideo;
        o->x = int16_t(x);
        o->y = int16_t(y);
        o->width = int16_t(w);
        o->height = int16_t(h);
        std::snprintf(o->data.video.path, sizeof o->data.video.path, "%s", path.c_str());
        return o;
    }
    // The poster's pixels, 0x00RRGGBB, rows top first.
    static std::vector<uint32_t> PosterPixels(const ObjectRecord *o, int &w, int &h) {
        // The result is empty when there is no poster or its pixels cannot be locked, and w and h
        // then may not have been set; callers start them at 0 and check the size before indexing.
        std::vector<uint32_t> px;
        LockedBlock<ImageRecord> p(o->data.video.block.poster);
        if (!p)
            return px;
        const KitBitmap &b = p->bitmap;
        w = int(b.width);
        h = int(b.height);
        const auto *bytes = static_cast<const uint8_t *>(GlobalLock(b.pixels));
        if (!bytes)
            return px;
        // 24 bits per pixel give a step of 3 and 32 give 4. The reads of q[0] to q[2] need at
        // least three bytes per pixel.
        const int step = b.bitsPerPixel / 8;
        for (int y = 0; y < h; ++y) {
            // A picture stored bottom row first is turned over: with h = 239, output row 0 comes
            // from stored row 238. Rows are found by bytesPerLine, which may exceed width times
            // step because of padding.
            const uint8_t *row =
                bytes + size_t(b.viewPerspective == KIT_TOP_LEFT ? y : h - 1 - y) * b.bytesPerLine;
            for (int x = 0; x < w; ++x) {
                const uint8_t *q = row + x * step;
                uint32_t r = b.colorOrder == KIT_ORDER_BGR ? q[2] : q[0];
                uint32_t bl = b.colorOrder == KIT_ORDER_BGR ? q[0] : q[2];
                px.push_back(r << 16 | uint32_t(q[1]) << 8 | bl);
            }
        }
        GlobalUnlock(b.pixels);
        return px;
    }
    // Rows from..to-1 of a picture w wide.
    static std::vector<uint32_t> Rows(const std::vector<uint32_t> &px, int w, int from, int to) {
        // The end row is excluded, and both rows must lie within the picture. Rows(poster, 320, 2,
        // 239) starts at index 640 and copies 237 rows, 75840 pixels.
        return std::vector<uint32_t>(px.begin() + std::ptrdiff_t(from) * w,
                                     px.begin() + std::ptrdiff_t(to) * w);
    }
    HWND owner = 0;
    std::vector<HGLOBAL> objects;
};

// ---- Opening and closing -----------------------------------------------------------------

struct OpenCase {
    const char *name;
    // A function and not a string, because the parameters are built before SetUpTestSuite has set
    // Dir(); the test calls it when the folder is known.
    std::string (*path)();
    int state;       // what OpenVideoClip answers
    bool rewritten;  // the path now names the video folder's file
    bool hasHandles; // interfaces kept
};

class VideoClipOpen : public VideoClip, public ::testing::WithParamInterface<OpenCase> {};

// The table sets apart three results: 0 when no file is found, 1 when a file is found but is not a
// clip, though its interfaces are kept, and 2 for an open clip. In each case the return value and
// the block's state must agree.
TEST_P(VideoClipOpen, AnswersItsStateAndClosesClean) {
    const OpenCase &c = GetParam();
    const std::string given = c.path();
    ObjectRecord *o = NewVideo(given);
    EXPECT_EQ(OpenVideoClip(owner, o), c.state);
    VideoBlock &v = o->data.video.block;
    EXPECT_EQ(int(v.state), c.state);
    EXPECT_EQ(v.graph != 0, c.hasHandles);
    EXPECT_EQ(v.mediaControl != 0 && v.mediaEvent != 0 && v.mediaPosition != 0 && v.videoWindow != 0,
              c.hasHandles);
    if (c.rewritten) {
        // The file name is joined to the folder with a backslash, whatever separator the folder
        // itself uses.
        EXPECT_EQ(std::string(o->data.video.path), (Dir() / "videos").string() + "\\moved.avi");
        EXPECT_EQ(DocumentModified, 1) << "the rewritten path is a change of the document";
    } else {
        EXPECT_EQ(std::string(o->data.video.path), given);
        EXPECT_EQ(DocumentModified, 0);
    }
    // State 1 also counts as something to close, since that failed open still holds a graph; just
    // state 0 makes the close answer 0.
    EXPECT_EQ(CloseVideoClip(o), c.state != 0 ? 1 : 0);
    EXPECT_EQ(v.state, 0u);
    // The handles are ORed together, so one left non-zero is enough to fail the check.
    EXPECT_EQ(v.graph | v.mediaControl | v.mediaEvent | v.mediaPosition | v.videoWindow | v.spareInterface,
              0u);
    EXPECT_EQ(CloseVideoClip(o), 0) << "closing twice is harmless";
}

INSTANTIATE_TEST_SUITE_P(
    Files, VideoClipOpen,
    ::testing::Values(OpenCase{"no file", [] { return At("nothing here.avi"); }, 0, false, false},
                      OpenCase{"only in the video folder",
                               [] { return std::string("C:\\Old Place\\moved.avi"); }, 2, true, true},
                      OpenCase{"not a clip", [] { return At("words.avi"); }, 1, false, true},
                      OpenCase{"a good clip", [] { return At("tone.avi"); }, 2, false, true}),
    [](const auto &info) { return CaseName(info.param.name); });

TEST_F(VideoClip, NothingOpensWhileTheRenderEngineIsNotReady) {
    ObjectRecord *o = NewVideo(At("tone.avi"));
    RenderEngineState = 0;
    EXPECT_EQ(OpenVideoClip(owner, o), 0);
    EXPECT_EQ(GetVideoNativeSize(o), 0);
    EXPECT_EQ(o->data.video.block.graph, 0u);
}

// The block has room for one graph. If the second open overwrote it without closing, the first
// graph could no longer be reached and the live count would be 2.
TEST_F(VideoClip, OpeningAgainClosesTheOldClipFirst) {
    ObjectRecord *o = NewVideo(At("tone.avi"));
    ASSERT_EQ(OpenVideoClip(owner, o), 2);
    ASSERT_EQ(OpenVideoClip(owner, o), 2);
    EXPECT_EQ(MediaTestLiveGraphs(), 1);
}

TEST_F(VideoClip, TheWindowLiesTwoPixelsBelowTheObjectsTop) {
    ObjectRecord *o = NewVideo(At("tone.avi"), 40, 60, 160, 120);
    ASSERT_EQ(OpenVideoClip(owner, o), 2);
    HWND w = VideoWindowHandle(o->data.video.block.videoWindow);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(w, &r));
    // 60 + 2 = 62 in the owner's client area; with the owner at (30, 20) the expected screen
    // corner is (70, 82). The size is not reduced for the shift, so the window also ends two
    // pixels below the object's bottom.
    POINT p{40, 62};
    ClientToScreen(owner, &p);
    EXPECT_EQ(r.left, p.x);
    EXPECT_EQ(r.top, p.y);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 120);
    EXPECT_EQ(o->data.video.block.ownerWindow, static_cast<uint32_t>(owner));
}

// ---- Native size -------------------------------------------------------------------------

TEST_F(VideoClip, NativeSizeIsThePicturesAndLeavesTheObjectClosed) {
    // The upright clip is there to catch width and height being exchanged.
    for (auto [name, w, h] : {std::tuple{"tone.avi", 320, 240}, std::tuple{"portrait.avi", 240, 320}}) {
        SCOPED_TRACE(name);
        ObjectRecord *o = NewVideo(At(name), 100, 100, 10, 10);
        // Arbitrary marks: the call rewrites the object's rectangle, and these show that the
        // poster's size in the same block is left alone.
        o->data.video.block.posterWidth = 77;
        o->data.video.block.posterHeight = 55;
        ASSERT_EQ(GetVideoNativeSize(o), 1);
        EXPECT_EQ(o->x, 0);
        EXPECT_EQ(o->y, 0);
        EXPECT_EQ(o->width, w);
        EXPECT_EQ(o->height, h);
        const VideoBlock &v = o->data.video.block;
        EXPECT_EQ(v.state | v.graph | v.videoWindow | v.mediaControl, 0u);
        EXPECT_EQ(v.posterWidth, 77);
        EXPECT_EQ(v.posterHeight, 55);
    }
    EXPECT_EQ(MediaTestLiveGraphs(), 0);
}

TEST_F(VideoClip, NativeSizeFailsWithoutTheVideoFolderFallback) {
    // OpenVideoClip would find this file in the video folder. GetVideoNativeSize does not look
    // there, and a failed call must leave the rectangle as it was.
    ObjectRecord *o = NewVideo("C:\\Old Place\\moved.avi", 8, 12, 16, 20);
    EXPECT_EQ(GetVideoNativeSize(o), 0);
    EXPECT_EQ(o->x, 8);
    EXPECT_EQ(o->width, 16);
    ObjectRecord *words = NewVideo(At("words.avi"), 8, 12, 16, 20);
    EXPECT_EQ(GetVideoNativeSize(words), 0);
    EXPECT_EQ(words->height, 20);
    EXPECT_EQ(MediaTestLiveGraphs(), 0);
}

// ---- Running to the end ------------------------------------------------------------------

TEST_F(VideoClip, TheEndPostsTheObjectsHandleOnce) {
    ObjectRecord *o = NewVideo(At("tone.avi"));
    ASSERT_EQ(OpenVideoClip(owner, o), 2);
    ASSERT_EQ(MediaControlRun(o->data.video.block.mediaControl), S_OK);
    // The clip lasts 5000 ms: nothing may arrive at 4990, and the next 10 ms must bring the
    // notification. The later 500 ms show that it is not repeated.
    TestAdvanceClock(4990);
    EXPECT_TRUE(g_seen.handles.empty());
    TestAdvanceClock(10);
    ASSERT_EQ(g_seen.handles.size(), 1u);
    // OpenVideoClip is given the locked pointer, yet the message must carry the global handle,
    // because the receiver locks it to reach the record.
    EXPECT_EQ(static_cast<HGLOBAL>(g_seen.handles[0]), objects.back());
    EXPECT_EQ(g_seen.codes, std::vector<long>{kVideoEventComplete});
    TestAdvanceClock(500);
    EXPECT_EQ(g_seen.handles.size(), 1u);
}

TEST_F(VideoClip, TheCanvasTakesTheEndAndClosesTheClip) {
    g_canvasDrain = true;
    ObjectRecord *o = NewVideo(At("tone.avi"));
    ASSERT_EQ(OpenVideoClip(owner, o), 2);
    // Taken while the clip is open: closing sets videoWindow to 0, and the window could then no
    // longer be looked up to check that it is gone.
    HWND w = VideoWindowHandle(o->data.video.block.videoWindow);
    ASSERT_EQ(MediaControlRun(o->data.video.block.mediaControl), S_OK);
    TestAdvanceClock(5000);
    EXPECT_EQ(g_seen.handles.size(), 1u);
    const VideoBlock &v = o->data.video.block;
    EXPECT_EQ(v.state, 0u);
    EXPECT_EQ(v.graph | v.mediaControl | v.mediaEvent | v.mediaPosition | v.videoWindow, 0u);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(MediaTestLiveGraphs(), 0);
}

TEST_F(VideoClip, EventsAreReadOnlyFromAClipWithAnEventInterface) {
    ObjectRecord *o = NewVideo(At("tone.avi"));
    long code = 0, p1 = 0, p2 = 0;
    EXPECT_EQ(GetVideoClipEvent(o, &code, &p1, &p2, 0), 0);
    ASSERT_EQ(OpenVideoClip(owner, o), 2);
    EXPECT_EQ(GetVideoClipEvent(o, &code, &p1, &p2, 0), 0) << "none yet";
    FreeVideoClipEventParams(o, 0, 0, 0);
}

// ---- Posters -----------------------------------------------------------------------------

// The poster rectangle starts at the object's top while the picture lies 2 pixels lower: poster
// row r shows picture row r - 2.
TEST_F(VideoClip, PosterTime50GrabsTheFrameDueAtHalfASecond) {
    ObjectRecord *o = NewVideo(At("tone.avi"), 40, 60, 320, 240);
    // Hundredths of a second: 50 is 500 ms, which is also the time the capture must take by the
    // tick count.
    o->data.video.block.posterTime = 50;
    const DWORD before = GetTickCount();
    ASSERT_EQ(CaptureVideoPoster(owner, o), 1);
    EXPECT_EQ(GetTickCount() - before, 500u);
    int w = 0, h = 0;
    std::vector<uint32_t> poster = PosterPixels(o, w, h);
    ASSERT_EQ(w, 320);
    // The poster has one row less than the object, 239 for 240. With the picture two rows lower,
    // poster rows 2 to 238 match decoded rows 0 to 236.
    ASSERT_EQ(h, 239);
    EXPECT_EQ(o->data.video.block.posterWidth, 320);
    EXPECT_EQ(o->data.video.block.posterHeight, 239);
    std::vector<uint32_t> due;
    ASSERT_TRUE(DecodeFrameAt(At("tone.avi"), 0.5, 320, 240, due));
    EXPECT_LT(MeanChannelDiff(Rows(poster, w, 2, 239), Rows(due, 320, 0, 237)), 4.0);
    EXPECT_EQ(poster[5], 0x0AC81Eu) << "the owner shows above the picture";
    EXPECT_EQ(o->data.video.block.state, 0u) << "the capture closes its clip";
    EXPECT_EQ(MediaTestLiveGraphs(), 0);
    EXPECT_EQ(CaptureVideoPoster(owner, o), 0) << "a poster is made once";
}

TEST_F(VideoClip, PosterTime0GrabsTheFirstMovedFrame) {
    // The poster time is left at 0, which asks for the first picture that differs from the opening
    // one; in this clip that is the one at 0.04 s.
    ObjectRecord *o = NewVideo(At("tone.avi"), 40, 60, 320, 240);
    ASSERT_EQ(CaptureVideoPoster(owner, o), 1);
    int w = 0, h = 0;
    std::vector<uint32_t> poster = PosterPixels(o, w, h);
    ASSERT_EQ(h, 239);
    std::vector<uint32_t> first, moved;
    ASSERT_TRUE(DecodeFrameAt(At("tone.avi"), 0.0, 320, 240, first));
    ASSERT_TRUE(DecodeFrameAt(At("tone.avi"), 0.04, 320, 240, moved));
    double toMoved = MeanChannelDiff(Rows(poster, w, 2, 239), Rows(moved, 320, 0, 237));
    double toFirst = MeanChannelDiff(Rows(poster, w, 2, 239), Rows(first, 320, 0, 237));
    EXPECT_LT(toMoved, 4.0);
    // Closeness to the second picture proves little if the first looks nearly the same, so the
    // first must be worse by a clear margin of 10.
    EXPECT_GT(toFirst, toMoved + 10.0);
}

TEST_F(VideoClip, APictureThatNeverMovesEndsTheWaitAtTheBound) {
    ObjectRecord *o = NewVideo(At("still.avi"), 40, 60, 320, 240);
    const DWORD before = GetTickCount();
    ASSERT_EQ(CaptureVideoPoster(owner, o), 1);
    // The clip has a single picture, so no change ever comes. The wait must give up after about
    // 3000 ms, and the poster is still made from the picture shown.
    const DWORD waited = GetTickCount() - before;
    EXPECT_GE(waited, 3000u);
    EXPECT_LE(waited, 3010u);
    int w = 0, h = 0;
    std::vector<uint32_t> poster = PosterPixels(o, w, h);
    std::vector<uint32_t> only;
    ASSERT_TRUE(DecodeFrameAt(At("still.avi"), 0.0, 320, 240, only));
    EXPECT_LT(MeanChannelDiff(Rows(poster, w, 2, 239), Rows(only, 320, 0, 237)), 4.0);
}

TEST_F(VideoClip, AClipThatCannotOpenLeavesThePosterOfTheOwnersPicture) {
    ObjectRecord *o = NewVideo(At("nothing here.avi"), 40, 60, 64, 48);
    // The capture reports success although no clip opened: it grabs the screen where the object
    // lies, and there is just the owner's colour.
    ASSERT_EQ(CaptureVideoPoster(owner, o), 1);
    int w = 0, h = 0;
    std::vector<uint32_t> poster = PosterPixels(o, w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 47);
    for (uint32_t p : poster)
        ASSERT_EQ(p, 0x0AC81Eu);
}

TEST_F(VideoClip, PosterTimesOutsideTheRangeAreBounded) {
    ObjectRecord *o = NewVideo(At("tone.avi"), 40, 60, 32, 24);
    // The upper bound is 1000, so 5000 becomes 1000 hundredths, or 10000 ms. The wait runs that
    // long although the clip itself ends after 5000 ms.
    o->data.video.block.posterTime = 5000;
    ASSERT_EQ(OpenVideoClip(owner, o), 2);
    DWORD before = GetTickCount();
    EXPECT_EQ(RunVideoClipForPoster(o), 1);
    EXPECT_EQ(GetTickCount() - before, 10000u);
    EXPECT_EQ(o->data.video.block.state, 3u);
    // Closing clears mediaControl, so the next RunVideoClipForPoster has nothing to run and
    // answers 0.
    EXPECT_EQ(CloseVideoClip(o), 1);
    EXPECT_EQ(RunVideoClipForPoster(o), 0) << "no media control";
}

} // namespace
