// The animated-picture players, started the way the renderer starts them: frames in order at
// the object's delay, composed over what lay under the object with its picture settings;
// passes; stops (also of players a stop could not wait for); a window destroyed under a
// player; damaged pictures that stay still.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "media/gif_player.h"
#include "media/media.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/object_renderer.h"
#include "tests/platform/imaging/gif_builder.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

using namespace std::chrono_literals;

// Plays a small three-frame GIF on a real popup window and checks the pixels, the number of frames
// and the number of living players. The players report through a hook into g_watch; the test
// thread waits on those counters and moves a test clock by hand, so a frame comes exactly when a
// test lets it. Each test writes a GIF, builds an object for it and shows it through
// RenderImageObject, which starts the player. The fixture clears the counters and the stop flag
// before each test and ends the players before the window goes.
constexpr int kX = 10, kY = 6, kW = 24, kH = 16; // the object's place: twice the picture's size
constexpr uint32_t kGround = 0x203040;           // what lay under the object

// What the players report, read by the test thread.
struct Watch {
    std::atomic<int> waits{0};
    std::atomic<int> drawn{0};
    // At 0 no player is held.
    std::atomic<int> holdAtFrame{0}; // the player's hook blocks after drawing this frame
    std::atomic<bool> released{false};
} g_watch;

void Hook(int event, HWND, const RECT *, int frame) {
    if (event == kGifPlayerWaiting) {
        g_watch.waits++;
        return;
    }
    // Counted before the hold below, so the test thread sees the frame as drawn while its player
    // still hangs in the hook.
    g_watch.drawn++;
    if (frame == g_watch.holdAtFrame.load())
        while (!g_watch.released.load())
            std::this_thread::sleep_for(1ms);
}

// Polls each millisecond and gives up after the limit, so a player that never gets there fails one
// test instead of blocking the run. The predicate is tried before the time is looked at, so a
// condition already met succeeds at once.
template <class Pred> bool WaitFor(Pred pred, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Stands in for the in-effect: it copies the finished picture in one step, so the area holds the
// final pixels as soon as the object has been shown.
int CopyEffect(HDC dc, HDC source, HBITMAP, EffectDescriptor *, int x, int y, int w, int h, long) {
    BitBlt(dc, x, y, w, h, source, 0, 0, SRCCOPY);
    return 1;
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Claiming the background as erased keeps the default procedure from painting over the ground
    // the tests lay and compare with.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

class GifPlayerTest : public EngineFolderTest {
  protected:
    GifPlayerTest() : EngineFolderTest("gifplayer") {}
    void SetUp() override {
        EngineFolderTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = TargetProc;
        wc.lpszClassName = "GifPlayerTarget";
        RegisterClassA(&wc);
        window_ =
            CreateWindowExA(0, "GifPlayerTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 40, 0, 0, 0, nullptr);
        ASSERT_NE(window_, 0u);
        TestPumpUntilIdle();
        // The ground is laid after the pump, when the window's first messages are through, and
        // before any object is shown, since a player saves what lies under its object.
        Fill(kGround);
        EditCanvasWindow = window_;
        PlayingFlag = 0;
        InEffectsShownFlag = 0;
        ObjectRenderHooks hooks{};
        hooks.playShowEffect = CopyEffect;
        SetObjectRenderHooks(&hooks);
        g_watch.waits = 0;
        g_watch.drawn = 0;
        g_watch.holdAtFrame = 0;
        g_watch.released = false;
        SetGifPlayerHook(Hook);
        ClearGifPlayerStopFlag();
    }
    void TearDown() override {
        // A player held in the hook would never end, so it is released before the players are
        // waited for. Hook and window go only after that, as a running player uses both.
        g_watch.released = true;
        EndAnimatedGifPlayers();
        EXPECT_EQ(GifPlayerCount.load(), 0);
        SetGifPlayerHook(nullptr);
        SetObjectRenderHooks(nullptr);
        EditCanvasWindow = 0;
        // One test destroys the window itself.
        if (IsWindow(window_))
            DestroyWindow(window_);
        EngineFolderTest::TearDown();
    }

    void Fill(uint32_t rgb) {
        HDC dc = GetDC(window_);
        // kGround 0x203040 splits into red 0x20, green 0x30 and blue 0x40.
        HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
        RECT all{0, 0, 64, 40};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window_, dc);
    }
    uint32_t At(int x, int y) {
        HDC dc = GetDC(window_);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window_, dc);
        // A COLORREF has red in its low byte; this turns it round to 0xRRGGBB, so results compare
        // directly with kGround and constants such as 0xFF0000.
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    // FNV-1a over the object's area.
    uint64_t AreaHash() {
        uint64_t h = 1469598103934665603ull;
        for (int y = kY; y < kY + kH; y++)
            for (int x = kX; x < kX + kW; x++) {
                const uint32_t c = At(x, y);
                // The bytes go in as blue, green, red, row by row from the top. The golden hashes
                // hold only for this order.
                for (int i = 0; i < 3; i++) {
                    h ^= (c >> (8 * i)) & 0xFF;
                    h *= 1099511628211ull;
                }
            }
        return h;
    }

    std::string WriteFile(const std::string &name, const std::vector<uint8_t> &bytes) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // A picture object of the file with an in-effect, its colour key on blue.
    ObjectRecord PictureObject(const std::string &path, int loops, int delay) {
        ObjectRecord o{};
        o.kind = ObjectImage;
        o.x = kX;
        // With the values above this is 6 + 16 - 1 = 21, while Show passes the top row, kY, to the
        // renderer.
        o.y = kY + kH - 1; // a picture's y is its bottom row
        o.width = kW;
        o.height = kH;
        o.effects.in.code = 1;
        std::snprintf(o.data.image.fill.path, sizeof o.data.image.fill.path, "%s", path.c_str());
        o.data.image.fill.trimMode = 2;
        o.data.image.fill.trimCode = kGifBlue;
        // The crop takes in the whole 12 by 8 picture, so each of its pixels covers 2 by 2 pixels
        // of the object.
        o.data.image.fill.cropRight = 12;
        o.data.image.fill.cropBottom = 8;
        o.data.image.loopCount = int16_t(loops);
        o.data.image.frameDelay = int16_t(delay);
        return o;
    }
    // Shows the object as the canvas paint does; the player starts from there.
    void Show(ObjectRecord *o) {
        HDC dc = GetDC(window_);
        RenderImageObject(dc, 0, o, kX, kY, kW, kH, 1);
        ReleaseDC(window_, dc);
    }
    // Lets frame n come: waits until its delay began, moves the clock by the delay, and waits
    // until it is drawn.
    void NextFrame(int n, int delay) {
        // The clock may move only once the player's delay has begun; time moved earlier would not
        // count towards this frame. Since n is compared with running totals, frames must be asked
        // for in order from 1, with the counters at zero at the start.
        ASSERT_TRUE(WaitFor([&] { return g_watch.waits.load() >= n; }))
            << "frame " << n << " never waited for";
        // For a delay of 50 the clock first moves 49, and after 20 ms of real time the frame must
        // still be missing; the last 1 below brings it. With a delay of 1 there is nothing to test
        // before it.
        if (delay > 1) {
            TestAdvanceClock(DWORD(delay - 1));
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(g_watch.drawn.load(), n - 1) << "frame " << n << " came before its delay";
        }
        TestAdvanceClock(1);
        ASSERT_TRUE(WaitFor([&] { return g_watch.drawn.load() >= n; })) << "frame " << n << " never drawn";
    }

    HWND window_ = 0;
};

// Golden hashes of the object's area after each frame of the three-frame animation.
const uint64_t kFrameHashes[3] = {0x47b05e864286da03ull, 0x10de036fb8896c61ull, 0x1126aad4ad155ef8ull};

TEST_F(GifPlayerTest, FramesComeInOrderAtTheObjectsDelayOverTheSavedBackground) {
    const std::string path = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord o = PictureObject(path, 1, 50);
    Show(&o);
    EXPECT_EQ(o.data.image.frameCount, 3);
    ASSERT_EQ(GifPlayerCount.load(), 1);
    // Taken before the clock moves, so it holds what the renderer drew and not a player's frame.
    const uint64_t still = AreaHash();
    uint64_t hashes[3];
    for (int n = 1; n <= 3; n++) {
        NextFrame(n, 50);
        hashes[n - 1] = AreaHash();
        if (n == 2) {
            // At twice the size, the offset (8, 6) is picture pixel (4, 3), and (4, 6) is pixel
            // (2, 3).
            EXPECT_EQ(At(kX + 8, kY + 6), 0x00FF00u) << "the green frame";
            EXPECT_EQ(At(kX + 4, kY + 6), 0xFF0000u) << "its clear column shows the red frame";
        }
        if (n == 3) {
            EXPECT_EQ(At(kX + 20, kY + 12), kGround) << "the blue frame is keyed out: the saved background";
            EXPECT_EQ(At(kX + 8, kY + 6), 0x808080u) << "the green frame was disposed to the background";
        }
    }
    EXPECT_EQ(hashes[0], still) << "the first frame is the still picture";
    for (int n = 0; n < 3; n++) {
        // A golden of zero stands for one not yet recorded: the test then fails and prints the
        // computed hash in the form the table takes.
        if (kFrameHashes[n])
            EXPECT_EQ(hashes[n], kFrameHashes[n]) << "frame " << n + 1;
        else
            ADD_FAILURE() << "golden for frame " << n + 1 << ": 0x" << std::hex << hashes[n] << "ull";
    }
    // One pass: the player ends on the last frame, which stays.
    ASSERT_TRUE(WaitFor([] { return GifPlayerCount.load() == 0; }));
    EXPECT_EQ(g_watch.drawn.load(), 3);
    EXPECT_EQ(AreaHash(), hashes[2]);
}

TEST_F(GifPlayerTest, LoopZeroPlaysUntilStoppedAndAPageChangeStopsAll) {
    const std::string path = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord a = PictureObject(path, 0, 40);
    Show(&a);
    ASSERT_EQ(GifPlayerCount.load(), 1);
    // Frames 4 and 5 are the first two of the second pass.
    uint64_t hashes[6] = {};
    // The hashes are indexed by frame number from 1, so entry 0 stays unused and frame 4 is
    // compared with frame 1.
    for (int n = 1; n <= 5; n++) {
        NextFrame(n, 40);
        hashes[n] = AreaHash();
    }
    EXPECT_EQ(hashes[4], hashes[1]);
    EXPECT_EQ(hashes[5], hashes[2]);
    EXPECT_NE(hashes[2], hashes[1]);
    EXPECT_EQ(GifPlayerCount.load(), 1);
    EXPECT_EQ(StopAnimatedGifPlayers(), 1);
    EXPECT_EQ(GifPlayerCount.load(), 0);
    EXPECT_EQ(GifPlayerStopFlag.load(), 0) << "clear again once all ended";
    const int drawn = g_watch.drawn.load();
    // Five delays of 40 pass; a player that had outlived the stop would draw now.
    TestAdvanceClock(200);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(g_watch.drawn.load(), drawn);
}

TEST_F(GifPlayerTest, APageChangeStopsEveryPlayer) {
    const std::string path = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord a = PictureObject(path, 0, 40);
    ObjectRecord b = PictureObject(path, 0, 0); // drawing as fast as it can
    Show(&a);
    Show(&b);
    ASSERT_EQ(GifPlayerCount.load(), 2);
    // The clock stands still, so the player with a delay of 40 draws nothing and these five frames
    // come from the one without a delay. The page change thus meets one player waiting and one
    // drawing.
    ASSERT_TRUE(WaitFor([] { return g_watch.drawn.load() >= 5; }));
    PreparePageChange(0, 0);
    EXPECT_EQ(GifPlayerCount.load(), 0);
    EXPECT_EQ(GifPlayerStopFlag.load(), 0);
}

TEST_F(GifPlayerTest, AStopWakesPlayersInLongDelays) {
    const std::string path = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord a = PictureObject(path, 0, 1000);
    ObjectRecord b = PictureObject(path, 0, 1000);
    // Delays of a damaged document beyond the panel's range.
    a.data.image.frameDelay = 30000;
    Show(&a);
    Show(&b);
    ASSERT_EQ(GifPlayerCount.load(), 2);
    // Both players must be inside their delays before the stop, or the test would not show that a
    // stop wakes them. The clock is never moved, so the delays cannot run out by themselves.
    ASSERT_TRUE(WaitFor([] { return g_watch.waits.load() >= 2; }));
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(StopAnimatedGifPlayers(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 2s);
    EXPECT_EQ(GifPlayerCount.load(), 0);
    EXPECT_EQ(g_watch.drawn.load(), 0);
}

TEST_F(GifPlayerTest, APlayerAStopCouldNotWaitForEndsWithoutDrawingAgain) {
    // The hook keeps the player from ending until released is set, so the stop has to give up and
    // return 0. The flag is then cleared while that player still hangs, which shows that its end
    // does not depend on the flag staying set.
    const std::string path = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord o = PictureObject(path, 0, 10);
    g_watch.holdAtFrame = 1; // the player hangs after its first frame
    Show(&o);
    NextFrame(1, 10);
    EXPECT_EQ(StopAnimatedGifPlayers(), 0) << "the wait ran out";
    EXPECT_EQ(GifPlayerStopFlag.load(), 1) << "kept while a player runs";
    ClearGifPlayerStopFlag(); // a page is entered meanwhile
    g_watch.released = true;
    ASSERT_TRUE(WaitFor([] { return GifPlayerCount.load() == 0; }));
    // Still the one frame from before the hold, although the stop flag was clear when the player
    // went on.
    EXPECT_EQ(g_watch.drawn.load(), 1);
    // A player started after that plays.
    g_watch.holdAtFrame = 0;
    ObjectRecord next = PictureObject(path, 1, 0);
    // Back to zero, so that the 3 below counts the new player's single pass alone.
    g_watch.waits = 0;
    g_watch.drawn = 0;
    Show(&next);
    ASSERT_TRUE(WaitFor([] { return GifPlayerCount.load() == 0; }));
    EXPECT_EQ(g_watch.drawn.load(), 3);
}

TEST_F(GifPlayerTest, ANegativeDelayIsTakenAsNone) {
    const std::string path = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord o = PictureObject(path, 2, -5000);
    Show(&o);
    // Two passes without the clock moving.
    ASSERT_TRUE(WaitFor([] { return GifPlayerCount.load() == 0; }));
    // Two passes of three frames each.
    EXPECT_EQ(g_watch.drawn.load(), 6);
}

TEST_F(GifPlayerTest, DestroyingTheWindowUnderAPlayerEndsIt) {
    const std::string path = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord o = PictureObject(path, 0, 20);
    Show(&o);
    NextFrame(1, 20);
    DestroyWindow(window_);
    EditCanvasWindow = 0;
    // Lets the delay of the second frame run out, so the player comes to draw and finds its window
    // gone.
    TestAdvanceClock(20);
    ASSERT_TRUE(WaitFor([] { return GifPlayerCount.load() == 0; }));
    EXPECT_EQ(g_watch.drawn.load(), 1);
}

TEST_F(GifPlayerTest, APlayerWhoseFrameCannotBeDrawnEnds) {
    const std::string path = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord o = PictureObject(path, 0, 20);
    Show(&o);
    NextFrame(1, 20);
    RenderEngineState = 0; // the engine went away
    TestAdvanceClock(20);
    // The result is kept instead of asserted here, because a failed assertion would leave the test
    // with the engine state still at 0 for the teardown.
    const bool ended = WaitFor([] { return GifPlayerCount.load() == 0; });
    RenderEngineState = 2;
    EXPECT_TRUE(ended);
    EXPECT_EQ(g_watch.drawn.load(), 1);
}

TEST_F(GifPlayerTest, PicturesWithoutTwoFramesOrAnInEffectGetNoPlayer) {
    GifSpec one = ThreeFrameGif();
    one.frames.resize(1);
    const std::string single = WriteFile("one.gif", BuildGif(one).bytes);
    const std::string three = WriteFile("three.gif", BuildGif(ThreeFrameGif()).bytes);
    ObjectRecord a = PictureObject(single, 0, 0);
    Show(&a);
    ObjectRecord b = PictureObject(three, 0, 0);
    // The file has three frames, so the missing in-effect alone must keep the player away.
    b.effects.in.code = 0;
    Show(&b);
    EXPECT_EQ(GifPlayerCount.load(), 0);
    EXPECT_EQ(At(kX + 1, kY + 1), 0xFF0000u) << "the still picture is drawn";
}

// Damaged animations: the still picture is drawn and no player starts.
std::vector<uint8_t> Damaged(int which) {
    GifBytes g = BuildGif(ThreeFrameGif());
    switch (which) {
    case 0: // cut inside the last frame
        // The header and the first two frames stay whole, so the damage shows only to a reader
        // that goes through to the last frame.
        g.bytes.resize(g.descriptors[2] + 14);
        break;
    case 1: // an empty second frame
        // Byte 5 of an image descriptor, counted from its separator, is the low byte of the width.
        g.bytes[g.descriptors[1] + 5] = 0;
        break;
    case 2: // the last frame reaches past the screen
        // The low byte of the frame's left edge: at 11 the frame begins in the last column of a
        // screen 12 wide.
        g.bytes[g.descriptors[2] + 1] = 11;
        break;
    case 3: // an undefined disposal
        // The packed byte of a graphic control block holds the disposal in bits 2 to 4; 6 is one
        // of the values GIF leaves undefined.
        g.bytes[g.controls[1] + 3] = uint8_t(6 << 2);
        break;
    default: { // thousands of frames
        GifSpec s = ThreeFrameGif();
        // Together with the three there are 1503 frames. The positions wrap at 12 by 8, so each
        // single-pixel frame lies on the screen and their number alone is out of the ordinary.
        for (int i = 0; i < 1500; i++)
            s.frames.push_back(SolidFrame(i % 12, i % 8, 1, 1, 2));
        return BuildGif(s).bytes;
    }
    }
    return g.bytes;
}

class DamagedGifPlayerTest : public GifPlayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(DamagedGifPlayerTest, StaysStill) {
    const std::string path = WriteFile("bad.gif", Damaged(GetParam()));
    ObjectRecord o = PictureObject(path, 0, 0);
    // The object already claims three frames, as a saved document might; the count must not be
    // enough to start a player.
    o.data.image.frameCount = 3;
    Show(&o);
    EXPECT_EQ(GifPlayerCount.load(), 0);
    EXPECT_EQ(At(kX + 1, kY + 1), 0xFF0000u) << "the still picture is drawn";
}

// The range leaves out its end: 0 to 4, where 4 reaches the default case.
INSTANTIATE_TEST_SUITE_P(Files, DamagedGifPlayerTest, ::testing::Range(0, 5));

} // namespace
