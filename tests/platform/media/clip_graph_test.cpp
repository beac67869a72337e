// The media graph: rendering clips and refusing bad ones, the window's place and pictures
// under the driven clock (against FFmpeg's own decode), run states, position, completion
// events, sound through the pull mixer, and release.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "platform/media/media_graph.h"
#include "platform/sound/dsound.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/media/clip_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace cliptest;

// Lies above WM_USER (1024), in the range left for private messages, so no system message can be
// mistaken for it in NotifyCount.
constexpr UINT kNotify = 2025;

// One path shared by the suite set-up, the tests and the functions that make bad clips. It is
// empty until SetUpTestSuite assigns it, so nothing may build a fixture path before then.
fs::path &FixtureDir() {
    static fs::path dir;
    return dir;
}
std::string Fixture(const char *name) {
    return (FixtureDir() / name).string();
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(h, m, wp, lp);
}

// Every graph interface of one clip, released in the order the program releases them.
struct Graph {
    // Zero means no handle is held; Release relies on that to skip an entry.
    uint32_t graph = 0, window = 0, control = 0, event = 0, position = 0;
    Graph() {
        // The graph handle and the four queried ones each count as a separate hold on the same
        // graph, five in all. That is why releasing one of them later reports 4 left.
        graph = MediaCreateGraph();
        window = MediaQueryInterface(graph, MediaInterface::VideoWindow);
        control = MediaQueryInterface(graph, MediaInterface::MediaControl);
        event = MediaQueryInterface(graph, MediaInterface::MediaEvent);
        position = MediaQueryInterface(graph, MediaInterface::MediaPosition);
    }
    ~Graph() { Release(); }
    void Release() {
        // Each handle is zeroed once released, so a test may call Release itself, or release one
        // handle and zero its field, and the destructor will not release it a second time.
        for (uint32_t *h : {&window, &control, &event, &position, &graph}) {
            if (*h)
                MediaRelease(*h);
            *h = 0;
        }
    }
};

class ClipGraph : public HeadlessTest {
  protected:
    // Runs once for each suite, and the suites derived from this fixture inherit it, so each of
    // them writes the clips anew. The process id in the folder name keeps test processes running
    // side by side out of each other's files.
    static void SetUpTestSuite() {
        FixtureDir() = fs::temp_directory_path() / ("clip_graph_test_" + std::to_string(::getpid()));
        fs::create_directories(FixtureDir());
        ASSERT_TRUE(WriteClip(Fixture("tone.avi"), ToneClip()));
        ASSERT_TRUE(WriteClip(Fixture("portrait.avi"), PortraitClip()));
        // One second is enough for the test on the real clock, which has to wait for the clip to
        // play through.
        ClipSpec one = SilentClip();
        one.seconds = 1.0;
        ASSERT_TRUE(WriteClip(Fixture("short.avi"), one));
    }
    static void TearDownTestSuite() {
        // The overload taking an error code does not throw, so a folder that cannot be removed
        // does not fail the suite.
        std::error_code ec;
        fs::remove_all(FixtureDir(), ec);
    }
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "ClipOwner";
        RegisterClassA(&wc);
        // A bare WS_POPUP window has no border or caption, so its client area starts at screen
        // (100, 50) and a clip placed at (10, 20) begins at (110, 70). The size leaves room for
        // the default 320 by 240 picture.
        owner =
            CreateWindowExA(0, "ClipOwner", "", WS_POPUP | WS_VISIBLE, 100, 50, 700, 500, 0, 0, 0, nullptr);
        ASSERT_NE(owner, HWND(0));
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // The sound tests switch the backend, and the choice would otherwise carry over into the
        // next test.
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        HeadlessTest::TearDown();
        // A test's local Graph is destroyed when its body returns, before TearDown, so a count
        // above zero here means a handle was leaked.
        EXPECT_EQ(MediaTestLiveGraphs(), 0);
    }
    // Renders and places the clip over (x, y, w, h) of the owner's client area.
    void Open(Graph &g, const std::string &path, long x = 10, long y = 20, long w = 320, long h = 240) {
        // Rendering comes first because the video window exists only for a rendered graph. A
        // failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_EQ(GraphRenderFile(g.graph, path.c_str()), S_OK);
        ASSERT_EQ(VideoWindowPutOwner(g.window, owner), S_OK);
        // WS_POPUP is the top bit of an unsigned value, hence the cast to a signed LONG. Without
        // caption or border the whole window rectangle is picture, which the pixel comparisons
        // depend on.
        ASSERT_EQ(VideoWindowPutWindowStyle(g.window, LONG(WS_POPUP)), S_OK);
        ASSERT_EQ(VideoWindowSetWindowPosition(g.window, x, y, w, h), S_OK);
        // The last argument comes back as the message's lParam, where NotifyCount checks it.
        ASSERT_EQ(MediaEventSetNotifyWindow(g.event, owner, kNotify, 0x5A5A), S_OK);
    }
    // The screen's pixels over the owner's client rectangle (x, y, w, h).
    std::vector<uint32_t> Screen(int x, int y, int w, int h) {
        // Pixels are gathered row by row from the top, w * h of them, in the order the decoded
        // reference frames are compared in.
        POINT o{x, y};
        ClientToScreen(owner, &o);
        std::vector<uint32_t> px;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                px.push_back(TestScreenPixel(o.x + i, o.y + j));
        return px;
    }
    // Counts the notify messages since the previous call, because taking the recorded messages
    // also empties the list. Recording must have been switched on with TestRecordMessages(true)
    // first.
    int NotifyCount() {
        int n = 0;
        for (const RecordedMsg &m : TestTakeRecordedMessages(owner))
            if (m.msg == kNotify) {
                EXPECT_EQ(m.lp, 0x5A5A);
                ++n;
            }
        return n;
    }
    HWND owner = 0;
};

TEST_F(ClipGraph, AClipRendersAtItsNativeSize) {
    for (auto [name, w, h] : {std::tuple{"tone.avi", 320L, 240L}, std::tuple{"portrait.avi", 240L, 320L}}) {
        SCOPED_TRACE(name);
        Graph g;
        ASSERT_EQ(GraphRenderFile(g.graph, Fixture(name).c_str()), S_OK);
        // Starting at -1 shows that the zeros checked below were really written by the call.
        long l = -1, t = -1, ww = 0, hh = 0;
        ASSERT_EQ(VideoWindowGetWindowPosition(g.window, &l, &t, &ww, &hh), S_OK);
        EXPECT_EQ(l, 0);
        EXPECT_EQ(t, 0);
        EXPECT_EQ(ww, w);
        EXPECT_EQ(hh, h);
        double d = 0;
        ASSERT_EQ(MediaPositionGetDuration(g.position, &d), S_OK);
        // The tolerance is a little more than one 40 ms frame, so a duration one frame off still
        // passes.
        EXPECT_NEAR(d, 5.0, 0.05);
        EXPECT_EQ(GraphRenderFile(g.graph, Fixture(name).c_str()), E_FAIL) << "a graph renders once";
    }
}

TEST_F(ClipGraph, TheWindowLiesOverTheOwnersClientRectangleAndShowsOnRun) {
    Graph g;
    Open(g, Fixture("tone.avi"), 40, 62, 160, 120);
    HWND w = VideoWindowHandle(g.window);
    ASSERT_NE(w, HWND(0));
    EXPECT_FALSE(IsWindowVisible(w)) << "hidden until it runs";
    // For a popup window GetParent returns the owner, so this holds although the clip's window is
    // not a child. Its position is still given in the owner's client coordinates, which the check
    // below converts to the screen.
    EXPECT_EQ(GetParent(w), owner);
    RECT r{};
    GetWindowRect(w, &r);
    POINT o{40, 62};
    ClientToScreen(owner, &o);
    EXPECT_EQ(r.left, o.x);
    EXPECT_EQ(r.top, o.y);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 120);
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    EXPECT_TRUE(IsWindowVisible(w));
    ASSERT_EQ(VideoWindowPutVisible(g.window, FALSE), S_OK);
    EXPECT_FALSE(IsWindowVisible(w));
}

// Under the driven clock the screen shows exactly the frame due, stretched into the window.
TEST_F(ClipGraph, TheScreenShowsTheFrameDueStretched) {
    Graph g;
    Open(g, Fixture("tone.avi"), 10, 20, 160, 120);
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    DWORD at = 0;
    // Frames last 40 ms. The list has the first frame, exact frame starts such as 40 and 2480,
    // times inside a frame such as 1020, and 4960, the start of the last of 125 frames.
    for (DWORD t : {0u, 40u, 500u, 1020u, 2480u, 4960u}) {
        SCOPED_TRACE(t);
        // The clock is moved by a difference, not set to a time, so the previous moment is kept in
        // "at".
        TestAdvanceClock(t - at);
        at = t;
        std::vector<uint32_t> expected;
        ASSERT_TRUE(DecodeFrameAt(Fixture("tone.avi"), t / 1000.0, 160, 120, expected));
        // A mean difference is allowed because the player and the reference decode may scale with
        // slightly different rounding.
        EXPECT_LT(MeanChannelDiff(Screen(10, 20, 160, 120), expected), 4.0);
        double pos = -1;
        ASSERT_EQ(MediaPositionGetCurrentPosition(g.position, &pos), S_OK);
        // The position is the start of the frame on show, not the clock: at 1020 ms, floor(25.5) *
        // 0.04 gives 1.00.
        EXPECT_NEAR(pos, std::floor(t / 40.0) * 0.04, 1e-6);
    }
}

TEST_F(ClipGraph, PauseHoldsThePictureAndSeekingShowsTheNewOne) {
    Graph g;
    Open(g, Fixture("tone.avi"));
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    TestAdvanceClock(300);
    ASSERT_EQ(MediaControlPause(g.control), S_OK);
    std::vector<uint32_t> held = Screen(10, 20, 320, 240);
    TestAdvanceClock(500);
    // Exact equality is right here, as both readings come from the same held picture with no
    // second decode involved.
    EXPECT_EQ(Screen(10, 20, 320, 240), held);
    double pos = 0;
    MediaPositionGetCurrentPosition(g.position, &pos);
    // 300 ms falls in frame 7, which starts at 7 * 40 = 280 ms. The 500 ms that passed during the
    // pause add nothing.
    EXPECT_NEAR(pos, 0.28, 1e-6);

    // The seek happens while paused, and the new picture must appear without another Run.
    ASSERT_EQ(MediaPositionPutCurrentPosition(g.position, 3.0), S_OK);
    std::vector<uint32_t> expected;
    ASSERT_TRUE(DecodeFrameAt(Fixture("tone.avi"), 3.0, 320, 240, expected));
    EXPECT_LT(MeanChannelDiff(Screen(10, 20, 320, 240), expected), 4.0);
    // Running again counts from the sought place, so 1000 ms later the clip is at 3.0 + 1.0 = 4.0.
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    TestAdvanceClock(1000);
    ASSERT_TRUE(DecodeFrameAt(Fixture("tone.avi"), 4.0, 320, 240, expected));
    EXPECT_LT(MeanChannelDiff(Screen(10, 20, 320, 240), expected), 4.0);
    MediaPositionGetCurrentPosition(g.position, &pos);
    EXPECT_NEAR(pos, 4.0, 1e-6);
    ASSERT_EQ(MediaControlStop(g.control), S_OK);
    TestAdvanceClock(200);
    MediaPositionGetCurrentPosition(g.position, &pos);
    EXPECT_NEAR(pos, 4.0, 1e-6) << "a stopped clip keeps its place";
}

TEST_F(ClipGraph, TheEndQueuesOneCompletionAndPostsTheNotifyMessage) {
    Graph g;
    Open(g, Fixture("tone.avi"));
    TestRecordMessages(true);
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    // One millisecond short of the end. The last frame has been on show since 4960, so this proves
    // completion waits for that frame's full time.
    TestAdvanceClock(4999);
    EXPECT_EQ(NotifyCount(), 0);
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // A timeout of 0 asks without waiting; E_ABORT is the answer when no event is queued.
    EXPECT_EQ(MediaEventGetEvent(g.event, &code, &p1, &p2, 0), E_ABORT);
    TestAdvanceClock(1);
    EXPECT_EQ(NotifyCount(), 1);
    // The posted message only announces the event. The event itself stays queued until it is
    // fetched here, and its parameters are then handed back.
    ASSERT_EQ(MediaEventGetEvent(g.event, &code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(MediaEventFreeEventParams(g.event, code, p1, p2), S_OK);
    EXPECT_EQ(MediaEventGetEvent(g.event, &code, &p1, &p2, 0), E_ABORT);
    TestAdvanceClock(1000);
    EXPECT_EQ(NotifyCount(), 0) << "one completion only";
    // The last picture stays.
    std::vector<uint32_t> expected;
    ASSERT_TRUE(DecodeFrameAt(Fixture("tone.avi"), 4.96, 320, 240, expected));
    EXPECT_LT(MeanChannelDiff(Screen(10, 20, 320, 240), expected), 4.0);
    TestRecordMessages(false);
}

TEST_F(ClipGraph, ReleasingTheLastHandleEndsTheClipAndItsWindow) {
    Graph g;
    Open(g, Fixture("tone.avi"));
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    TestAdvanceClock(100);
    HWND w = VideoWindowHandle(g.window);
    // Copied because Release zeroes the field, and the stale value is needed for the checks
    // afterwards.
    uint32_t control = g.control;
    EXPECT_EQ(MediaRelease(g.window), 4u);
    g.window = 0;
    EXPECT_TRUE(IsWindow(w)) << "the graph lives while a handle does";
    g.Release();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(MediaTestLiveGraphs(), 0);
    EXPECT_EQ(MediaControlRun(control), E_HANDLE) << "a released handle is stale";
    EXPECT_EQ(MediaRelease(control), 0u);
    // Time moves on after the release, so a clip still tied to the clock would be reached here.
    TestAdvanceClock(100);
}

TEST_F(ClipGraph, ShutdownEndsPlaybackAndLeavesHandlesToRelease) {
    Graph g;
    Open(g, Fixture("tone.avi"));
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    TestAdvanceClock(100);
    HWND w = VideoWindowHandle(g.window);
    // Unlike a release, shutdown destroys the window while the handles stay valid: Stop still
    // succeeds, and the live count reaches zero only after g.Release().
    MediaShutdown();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(MediaControlStop(g.control), S_OK);
    TestAdvanceClock(100);
    g.Release();
    EXPECT_EQ(MediaTestLiveGraphs(), 0);
}

TEST_F(ClipGraph, HandlesAnswerOnlyForTheirOwnInterface) {
    Graph g;
    EXPECT_EQ(MediaControlRun(g.position), E_HANDLE);
    EXPECT_EQ(VideoWindowPutVisible(g.control, TRUE), E_HANDLE);
    EXPECT_EQ(GraphRenderFile(g.window, Fixture("tone.avi").c_str()), E_HANDLE);
    EXPECT_EQ(MediaQueryInterface(0, MediaInterface::MediaControl), 0u);
    EXPECT_EQ(MediaControlRun(0x12345678u), E_HANDLE);
    // An unrendered graph runs and stops without showing anything.
    EXPECT_EQ(MediaControlRun(g.control), S_FALSE);
    // S_FALSE from Run above marks a graph with nothing to play, as opposed to E_HANDLE for a
    // wrong or unknown handle.
    EXPECT_EQ(MediaControlStop(g.control), S_OK);
    EXPECT_EQ(VideoWindowHandle(g.window), HWND(0));
}

// The clip's sound goes into the mixer while it plays, and stops with its end.
TEST_F(ClipGraph, TheSoundPlaysThroughTheMixerUntilTheEnd) {
    // The backend has to be chosen before DirectSoundCreate, which opens the device on it.
    SoundTestSelectBackend(SoundTestBackend::Pull, 44100);
    IDirectSound *ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    {
        // The inner scope ends the graph before the sound object is released below.
        Graph g;
        Open(g, Fixture("tone.avi"));
        ASSERT_EQ(MediaControlRun(g.control), S_OK);
        std::vector<int16_t> mix;
        // Clock and mixer advance together in 50 ms steps, 20 * 50 = 1000 ms in all, so the sound
        // pulled matches the time the clip has played.
        for (int i = 0; i < 20; ++i) {
            TestAdvanceClock(50);
            std::vector<int16_t> part = SoundTestRender(50);
            mix.insert(mix.end(), part.begin(), part.end());
        }
        // Left channel crossings upward over the second half (the first may fill up).
        int crossings = 0, peak = 0;
        // Samples are interleaved left and right, so a frame is two entries and 2 * i is the left
        // one.
        size_t frames = mix.size() / 2;
        // Starts one past the middle because each step also looks at the frame before it.
        for (size_t i = frames / 2 + 1; i < frames; ++i) {
            if (mix[2 * (i - 1)] < 0 && mix[2 * i] >= 0)
                ++crossings;
            peak = std::max(peak, std::abs(int(mix[2 * i])));
        }
        double seconds = double(frames - frames / 2) / 44100.0;
        // A tone crosses zero upward once per cycle, so crossings per second are its frequency.
        // Half a second of a 1000 Hz tone gives about 500, and the tolerance of 20 Hz allows about
        // 10 crossings either way.
        EXPECT_NEAR(crossings / seconds, 1000.0, 20.0);
        EXPECT_GT(peak, 4000);
        // Brings the total to 1000 + 4000 = 5000 ms, exactly the clip's end.
        TestAdvanceClock(4000);
        std::vector<int16_t> after = SoundTestRender(200);
        int loud = 0;
        for (int16_t s : after)
            loud = std::max(loud, std::abs(int(s)));
        EXPECT_EQ(loud, 0) << "nothing after the end";
    }
    ds->Release();
}

TEST_F(ClipGraph, WithoutASoundDeviceTheClipPlaysSilentAndEnds) {
    SoundTestSelectBackend(SoundTestBackend::NoDevice);
    IDirectSound *ds = nullptr;
    EXPECT_NE(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    Graph g;
    Open(g, Fixture("tone.avi"));
    TestRecordMessages(true);
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    // With no device to play to, the clip must still reach its end by the clock and report it
    // once.
    TestAdvanceClock(5000);
    EXPECT_EQ(NotifyCount(), 1);
    TestRecordMessages(false);
}

// Bad files are refused quickly and leave the graph usable for nothing but release.
struct BadClip {
    const char *name;
    // Prepares the input inside dir and returns the path to render. It may use the suite's clips
    // already written there.
    std::string (*make)(const std::string &dir);
};

std::string Truncated(const std::string &dir) {
    std::string bytes = ReadBytes(dir + "/tone.avi");
    // Keeps the real opening bytes of the tone clip, so the file looks like a clip at first and
    // then runs out.
    WriteBytes(dir + "/truncated.avi", bytes.substr(0, 3000));
    return dir + "/truncated.avi";
}
std::string Empty(const std::string &dir) {
    WriteBytes(dir + "/empty.avi", "");
    return dir + "/empty.avi";
}
std::string Text(const std::string &dir) {
    // Begins with the RIFF tag of a real AVI file, so a look at the first four bytes alone would
    // accept it.
    WriteBytes(dir + "/text.avi", "RIFF this is not a clip at all, only words.\n");
    return dir + "/text.avi";
}
std::string SoundOnly(const std::string &dir) {
    ClipSpec s;
    s.video = false;
    s.seconds = 1;
    WriteClip(dir + "/soundonly.avi", s);
    return dir + "/soundonly.avi";
}
std::string HugeSize(const std::string &dir) {
    ClipSpec s;
    s.codec = VideoCodec::Mjpeg;
    // Only the width is extreme: 4112 * 16 is 65792 pixels, fewer than the 76800 of a 320 by 240
    // picture, so a limit on area alone would let it through.
    s.width = 4112;
    s.height = 16;
    s.seconds = 0.2;
    s.sound = Sound::None;
    WriteClip(dir + "/huge.avi", s);
    return dir + "/huge.avi";
}
// The tone clip with its video stream's rate set to 100 million frames a second.
std::string AbsurdRate(const std::string &dir) {
    std::string bytes = ReadBytes(dir + "/short.avi");
    size_t at = bytes.find("strh");
    // In an AVI stream header the type follows the 4-byte tag and 4-byte size, at offset 8; scale
    // is at 28 and rate at 32, ending at 36. Frames per second are rate divided by scale. If the
    // header is not found the file stays playable, and the refusal check in the test fails.
    if (at != std::string::npos && at + 36 <= bytes.size() && bytes.compare(at + 8, 4, "vids") == 0) {
        const uint32_t scale = 1, rate = 100000000;
        std::memcpy(&bytes[at + 28], &scale, 4);
        std::memcpy(&bytes[at + 32], &rate, 4);
    }
    WriteBytes(dir + "/rate.avi", bytes);
    return dir + "/rate.avi";
}
std::string Missing(const std::string &dir) {
    return dir + "/no such clip.avi";
}
std::string Folder(const std::string &dir) {
    // The path exists but is a directory, unlike the missing file, where there is nothing to open.
    return dir;
}

class ClipGraphBadInput : public ClipGraph, public ::testing::WithParamInterface<BadClip> {};

TEST_P(ClipGraphBadInput, IsRefusedQuickly) {
    // The file is made before the timer starts, so only the refusal itself is timed.
    std::string path = GetParam().make(FixtureDir().string());
    Graph g;
    auto t0 = std::chrono::steady_clock::now();
    // Any negative HRESULT is a failure, so the exact code is left open.
    EXPECT_LT(GraphRenderFile(g.graph, path.c_str()), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(3500));
    EXPECT_EQ(VideoWindowHandle(g.window), HWND(0));
    // After a refusal the graph behaves like one never rendered: no window, and Run answers
    // S_FALSE.
    EXPECT_EQ(MediaControlRun(g.control), S_FALSE);
    TestAdvanceClock(100);
}

INSTANTIATE_TEST_SUITE_P(Files, ClipGraphBadInput,
                         ::testing::Values(BadClip{"truncated", Truncated}, BadClip{"empty", Empty},
                                           BadClip{"text", Text}, BadClip{"sound only", SoundOnly},
                                           BadClip{"huge picture", HugeSize},
                                           BadClip{"absurd rate", AbsurdRate}, BadClip{"missing", Missing},
                                           BadClip{"a folder", Folder}),
                         [](const auto &info) { return CaseName(info.param.name); });

// Damaged packets in the middle: the clip plays on (or is refused) and always ends.
TEST_F(ClipGraph, BrokenPacketsNeitherHangNorCrash) {
    std::string bytes = ReadBytes(Fixture("tone.avi"));
    // Damage starts at byte 20000, leaving the start of the file whole, and hits 48 bytes every
    // 7919: 20000 to 20047, then 27919 to 27966. The margin of 64 keeps i + k inside the data.
    for (size_t i = 20000; i + 64 < bytes.size(); i += 7919)
        for (size_t k = 0; k < 48; ++k)
            bytes[i + k] = char(bytes[i + k] ^ 0x5B);
    ASSERT_TRUE(WriteBytes(Fixture("broken.avi"), bytes));
    Graph g;
    if (GraphRenderFile(g.graph, Fixture("broken.avi").c_str()) != S_OK)
        return;
    // Open is not used because it asserts that rendering succeeds, while here a refusal is also
    // accepted.
    MediaEventSetNotifyWindow(g.event, owner, kNotify, 0x5A5A);
    TestRecordMessages(true);
    MediaControlRun(g.control);
    // One second more than the clip's length, so the end must come even if damaged frames were
    // dropped.
    TestAdvanceClock(6000);
    EXPECT_EQ(NotifyCount(), 1);
    TestRecordMessages(false);
}

class ClipGraphRealClock : public ClipGraph {
  protected:
    TestOptions Options() override {
        TestOptions o;
        o.drivenClock = false;
        return o;
    }
};

// With the real clock the decoder thread presents on its own and the end is notified.
TEST_F(ClipGraphRealClock, PlaysAndEndsOnItsOwn) {
    Graph g;
    Open(g, Fixture("short.avi"));
    TestRecordMessages(true);
    ASSERT_EQ(MediaControlRun(g.control), S_OK);
    int notes = 0;
    // The limit turns a completion that does not arrive into a failed count of 0 instead of an
    // endless wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    double pos = 0;
    while (notes == 0 && std::chrono::steady_clock::now() < end) {
        Sleep(10);
        TestPumpUntilIdle();
        // Added up because each call counts only the messages since the last one.
        notes += NotifyCount();
    }
    EXPECT_EQ(notes, 1);
    MediaPositionGetCurrentPosition(g.position, &pos);
    // The last of 25 frames starts at 24 * 0.04 = 0.96, and the position stays there after the
    // end.
    EXPECT_NEAR(pos, 0.96, 1e-6);
    std::vector<uint32_t> expected;
    ASSERT_TRUE(DecodeFrameAt(Fixture("short.avi"), 0.96, 320, 240, expected));
    EXPECT_LT(MeanChannelDiff(Screen(10, 20, 320, 240), expected), 4.0);
    TestRecordMessages(false);
}

} // namespace
