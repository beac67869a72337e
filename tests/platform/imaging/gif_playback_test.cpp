// The animation playback: an animated GIF's frames composed step by step into a bitmap with
// their disposals and transparency, the states each step reports, the changed part, the
// frame delays, passes after the end, and the files it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/imaging/imaging.h"
#include "tests/platform/imaging/gif_builder.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

// Turns 0x00RRGGBB into the channel order of Bgra; the casts keep the low byte of each shift.
// kGifRed, 0xFF0000, gives b 0, g 0, r 255.
Bgra Colour(uint32_t rgb, uint8_t alpha = 255) {
    return Bgra{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), alpha};
}

// What the three-frame animation shows after each frame; 0xFFFFFFFF where the background
// shows (grey at 24 bits, clear at 32).
constexpr uint32_t kBack = 0xFFFFFFFF;
// Works out the picture from the shared animation's rectangles, independently of the playback.
// Frame 1 leaves column x = 2 red, because the green frame is clear there. In frame 2 the green
// frame's whole rectangle has gone back to the background, that clear column included, so (2, 3)
// is red after frame 1 and background after frame 2.
uint32_t Expected(int frame, int x, int y) {
    const bool greenArea = x >= 2 && x < 8 && y >= 2 && y < 6;
    const bool blueArea = x >= 8 && y >= 4;
    if (frame == 0)
        return kGifRed;
    if (frame == 1)
        return greenArea && x > 2 ? kGifGreen : kGifRed;
    if (blueArea)
        return kGifBlue;
    return greenArea ? kBack : kGifRed;
}

class GifPlaybackTest : public ImagingTest {
  protected:
    // BuildGif returns empty bytes when giflib refuses the specification, so the check reports a
    // faulty test picture here rather than as a puzzling load error later.
    std::string WriteGif(const std::string &name, const GifSpec &spec) {
        GifBytes gif = BuildGif(spec);
        EXPECT_FALSE(gif.bytes.empty());
        return Write(name, gif.bytes);
    }
    // Expects a bitmap of at least 12 x 8. PixelAt evens out row direction and colour order, so
    // one expectation serves every layout. A failed ASSERT leaves this helper but not the test
    // that called it.
    void ExpectFrame(const KitBitmap &b, int frame) {
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 12; x++) {
                const uint32_t want = Expected(frame, x, y);
                // Background pixels depend on the depth: all four channels 0 at 32 bits, opaque
                // grey at 24, where there is no alpha to carry the clearness.
                Bgra c = want != kBack          ? Colour(want)
                         : b.bitsPerPixel == 32 ? Bgra{0, 0, 0, 0}
                                                : Colour(kGifGrey);
                ASSERT_EQ(PixelAt(b, x, y), c) << "frame " << frame << " at " << x << ", " << y;
            }
    }
};

// The kind of target bitmap the playback draws into: its depth, row direction and channel order.
struct Layout {
    int bits;
    bool bottomUp;
    int order;
};

class GifPlaybackLayoutTest : public GifPlaybackTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(GifPlaybackLayoutTest, FramesAreComposedWithTheirDisposalsAndTransparency) {
    const Layout layout = GetParam();
    const std::string path = WriteGif("three.gif", ThreeFrameGif());
    HBITMAPLIST list = 0;
    ASSERT_EQ(L_LoadBitmapList(path.c_str(), &list, 0, 0), KIT_SUCCESS);
    EXPECT_EQ(L_GetBitmapListCount(list), 3);
    // The starting colour appears in no frame and is not the background, so a pixel the first step
    // fails to paint shows up as a difference.
    KitBitmap bitmap = MakeBitmap(
        12, 8, layout.bits,
        [](int, int) {
            return Bgra{1, 2, 3, 4};
        },
        layout.bottomUp);
    // MakeBitmap writes its fill as BGR, and this changes the label without moving bytes. That is
    // harmless here, as the first step paints over the whole bitmap.
    bitmap.colorOrder = layout.order;
    HPLAYBACK playback = 0;
    ASSERT_EQ(L_CreatePlayback(&playback, &bitmap, list), KIT_SUCCESS);
    // Two passes: each starts again from the background with the first frame.
    for (int pass = 0; pass < 2; pass++) {
        // Three frames take four steps: the end is reported by a step of its own after the last
        // frame, and the step after that is the first frame again. The frames have no delay, so no
        // waiting state comes between them.
        const int wantStates[4] = {KIT_PLAYSTATE_FIRST_FRAME, KIT_PLAYSTATE_NEW_FRAME,
                                   KIT_PLAYSTATE_NEW_FRAME, KIT_PLAYSTATE_END};
        for (int step = 0; step < 4; step++) {
            int state = -1;
            ASSERT_EQ(L_ProcessPlayback(playback, &state), KIT_SUCCESS);
            ASSERT_EQ(state, wantStates[step]) << "pass " << pass << " step " << step;
            // The end step brings no new frame, so there is no fourth picture to compare.
            if (step < 3)
                ExpectFrame(bitmap, step);
        }
    }
    EXPECT_EQ(L_DestroyPlayback(playback, 0), KIT_SUCCESS);
    EXPECT_EQ(L_DestroyBitmapList(list), KIT_SUCCESS);
    L_FreeBitmap(&bitmap);
}

// Both depths, each top-down in BGR and bottom-up in RGB, so that a mix-up of rows or of channels
// cannot pass.
INSTANTIATE_TEST_SUITE_P(Layouts, GifPlaybackLayoutTest,
                         ::testing::Values(Layout{24, false, KIT_ORDER_BGR}, Layout{32, false, KIT_ORDER_BGR},
                                           Layout{24, true, KIT_ORDER_RGB}, Layout{32, true, KIT_ORDER_RGB}));

// Keeps two paths in step: the still loader and the playback must agree on the first frame, on the
// background around it and on the alpha.
TEST_F(GifPlaybackTest, TheFirstStepGivesWhatTheStillPictureLoaderGives) {
    GifSpec spec = ThreeFrameGif();
    spec.frames[0] = SolidFrame(1, 1, 5, 3, 1); // leaves the background around it
    const std::string path = WriteGif("still.gif", spec);
    // The two depths show the uncovered background differently, grey at 24 bits and clear at 32,
    // so both are compared.
    for (int bits : {24, 32}) {
        KitBitmap still{};
        ASSERT_EQ(L_LoadFile(path.c_str(), &still, bits, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
        KitBitmap played{};
        // The copy gives the playback a target with the size, depth and channel order of the still
        // picture, which the pixel comparison needs.
        ASSERT_EQ(L_CopyBitmap(&played, &still), KIT_SUCCESS);
        HBITMAPLIST list = 0;
        HPLAYBACK playback = 0;
        ASSERT_EQ(L_LoadBitmapList(path.c_str(), &list, 0, 0), KIT_SUCCESS);
        ASSERT_EQ(L_CreatePlayback(&playback, &played, list), KIT_SUCCESS);
        int state = 0;
        ASSERT_EQ(L_ProcessPlayback(playback, &state), KIT_SUCCESS);
        EXPECT_EQ(state, KIT_PLAYSTATE_FIRST_FRAME);
        EXPECT_EQ(LargestDifference(still, played, true), 0) << bits << " bits";
        L_DestroyPlayback(playback, 0);
        L_DestroyBitmapList(list);
        L_FreeBitmap(&played);
        L_FreeBitmap(&still);
    }
}

// The last argument of L_GetPlaybackUpdateRect decides whether the gathered rectangle is cleared
// after reading: 1 clears it, 0 leaves it to grow with the next step.
TEST_F(GifPlaybackTest, TheChangedPartGrowsUntilReadAndCleared) {
    const std::string path = WriteGif("three.gif", ThreeFrameGif());
    HBITMAPLIST list = 0;
    ASSERT_EQ(L_LoadBitmapList(path.c_str(), &list, 0, 0), KIT_SUCCESS);
    // The list may go before the playback.
    KitBitmap bitmap = MakeBitmap(12, 8, 24, [](int, int) { return Bgra{}; });
    HPLAYBACK playback = 0;
    ASSERT_EQ(L_CreatePlayback(&playback, &bitmap, list), KIT_SUCCESS);
    ASSERT_EQ(L_DestroyBitmapList(list), KIT_SUCCESS);
    int state = 0;
    RECT r{};
    ASSERT_EQ(L_ProcessPlayback(playback, &state), KIT_SUCCESS);
    ASSERT_EQ(L_GetPlaybackUpdateRect(playback, &r, 1), KIT_SUCCESS);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, 12, 8}));
    ASSERT_EQ(L_ProcessPlayback(playback, &state), KIT_SUCCESS); // the green frame
    ASSERT_EQ(L_GetPlaybackUpdateRect(playback, &r, 0), KIT_SUCCESS);
    // Right and bottom are exclusive: the 6 x 4 frame at (2, 2) ends at 8 and 6. The earlier read
    // cleared the full-screen rectangle, so nothing of it remains here.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{2, 2, 8, 6}));
    ASSERT_EQ(L_ProcessPlayback(playback, &state), KIT_SUCCESS); // green disposed, blue drawn
    ASSERT_EQ(L_GetPlaybackUpdateRect(playback, &r, 1), KIT_SUCCESS);
    // The read before this one did not clear, so the green area (2, 2, 8, 6) joins the blue one
    // (8, 4, 12, 8), giving (2, 2, 12, 8). Disposing of the green frame touches that same green
    // area.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{2, 2, 12, 8}));
    ASSERT_EQ(L_GetPlaybackUpdateRect(playback, &r, 1), KIT_SUCCESS);
    // With nothing changed since the clearing read, the rectangle comes back empty, which shows as
    // a right edge not beyond the left.
    EXPECT_TRUE(r.right <= r.left) << "cleared";
    L_DestroyPlayback(playback, 0);
    L_FreeBitmap(&bitmap);
}

TEST_F(GifPlaybackTest, ADisposalToThePreviousPictureRestoresWhatLayUnderTheFrame) {
    GifSpec spec = ThreeFrameGif();
    // Disposal 3 puts back what was there before the frame was drawn, where the shared animation's
    // 2 would leave background.
    spec.frames[1].disposal = 3;
    const std::string path = WriteGif("previous.gif", spec);
    HBITMAPLIST list = 0;
    ASSERT_EQ(L_LoadBitmapList(path.c_str(), &list, 0, 0), KIT_SUCCESS);
    KitBitmap bitmap = MakeBitmap(12, 8, 32, [](int, int) { return Bgra{}; });
    HPLAYBACK playback = 0;
    ASSERT_EQ(L_CreatePlayback(&playback, &bitmap, list), KIT_SUCCESS);
    int state = 0;
    // The disposal of the green frame takes effect in the third step, just before the blue frame
    // is drawn, so all three steps are needed before looking.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(L_ProcessPlayback(playback, &state), KIT_SUCCESS);
    // (4, 3) lies inside the green frame and away from its clear left column, so it really was
    // painted over and had to be restored. Had it gone to the background, it would be clear at 32
    // bits.
    EXPECT_EQ(PixelAt(bitmap, 4, 3), Colour(kGifRed)) << "the red frame is back under the green one";
    EXPECT_EQ(PixelAt(bitmap, 9, 5), Colour(kGifBlue));
    L_DestroyPlayback(playback, 0);
    L_DestroyBitmapList(list);
    L_FreeBitmap(&bitmap);
}

// A step taken during a delay returns at once with the waiting state instead of sleeping, so the
// caller polls. Cancelling draws nothing itself; it lets the next step go on to the next frame.
TEST_F(GifPlaybackTest, AFrameDelayWaitsUntilCancelled) {
    // Ten seconds a frame: the wait is only ever ended by the cancel.
    const std::string path = WriteGif("slow.gif", ThreeFrameGif(1000));
    HBITMAPLIST list = 0;
    ASSERT_EQ(L_LoadBitmapList(path.c_str(), &list, 0, 0), KIT_SUCCESS);
    KitBitmap bitmap = MakeBitmap(12, 8, 24, [](int, int) { return Bgra{}; });
    HPLAYBACK playback = 0;
    ASSERT_EQ(L_CreatePlayback(&playback, &bitmap, list), KIT_SUCCESS);
    std::vector<int> states;
    for (int i = 0; i < 9; i++) {
        int state = 0;
        ASSERT_EQ(L_ProcessPlayback(playback, &state), KIT_SUCCESS);
        states.push_back(state);
        // Waits are cancelled on the third and sixth steps, after two waiting reports each, which
        // shows that polling alone does not move the animation on.
        if (state == KIT_PLAYSTATE_WAITING && (i == 2 || i == 5)) {
            ASSERT_EQ(L_CancelPlaybackWait(playback), KIT_SUCCESS);
        }
    }
    // First frame (1), two waits (5), then a new frame (4) straight after the first cancel; two
    // waits and another new frame after the second; the last two steps wait again with no cancel
    // to end them.
    EXPECT_EQ(states, (std::vector<int>{1, 5, 5, 4, 5, 5, 4, 5, 5}));
    L_DestroyPlayback(playback, 0);
    L_DestroyBitmapList(list);
    L_FreeBitmap(&bitmap);
}

// The bitmap covers just the top left 5 x 3 pixels of the 12 x 8 screen. The green frame hangs
// over its edges and the blue one, at (8, 4), lies wholly outside, so drawing has to be clipped to
// the bitmap.
TEST_F(GifPlaybackTest, ABitmapSmallerThanTheScreenKeepsToItsOwnPixels) {
    const std::string path = WriteGif("three.gif", ThreeFrameGif());
    HBITMAPLIST list = 0;
    ASSERT_EQ(L_LoadBitmapList(path.c_str(), &list, 0, 0), KIT_SUCCESS);
    KitBitmap bitmap = MakeBitmap(5, 3, 24, [](int, int) { return Bgra{}; });
    HPLAYBACK playback = 0;
    ASSERT_EQ(L_CreatePlayback(&playback, &bitmap, list), KIT_SUCCESS);
    int state = 0;
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(L_ProcessPlayback(playback, &state), KIT_SUCCESS);
    // The bitmap's last pixel lies in the green frame's area. That frame is disposed to the
    // background in the third step, and the fourth, the end, leaves the pixel grey.
    EXPECT_EQ(PixelAt(bitmap, 4, 2), Colour(kGifGrey));
    L_DestroyPlayback(playback, 0);
    L_DestroyBitmapList(list);
    L_FreeBitmap(&bitmap);
}

// List and playback handles are interchangeable to the compiler, so a mix-up has to be caught at
// run time. A refused call must also leave the object alone: both handles still work when they are
// properly destroyed further down.
TEST_F(GifPlaybackTest, HandlesOfTheWrongKindOrStaleAreRefused) {
    const std::string path = WriteGif("three.gif", ThreeFrameGif());
    HBITMAPLIST list = 0;
    ASSERT_EQ(L_LoadBitmapList(path.c_str(), &list, 0, 0), KIT_SUCCESS);
    KitBitmap bitmap = MakeBitmap(12, 8, 24, [](int, int) { return Bgra{}; });
    HPLAYBACK playback = 0;
    int state = 0;
    RECT r{};
    EXPECT_LT(L_CreatePlayback(&playback, nullptr, list), 0);
    EXPECT_LT(L_CreatePlayback(&playback, &bitmap, 0), 0);
    // Neither failed creation may leave a handle behind in the output.
    EXPECT_EQ(playback, 0u);
    ASSERT_EQ(L_CreatePlayback(&playback, &bitmap, list), KIT_SUCCESS);
    EXPECT_LT(L_ProcessPlayback(list, &state), 0);
    EXPECT_LT(L_GetPlaybackUpdateRect(list, &r, 1), 0);
    EXPECT_LT(L_CancelPlaybackWait(list), 0);
    EXPECT_LT(L_DestroyPlayback(list, 0), 0);
    EXPECT_LT(L_DestroyBitmapList(playback), 0);
    HPLAYBACK other = 0;
    EXPECT_LT(L_CreatePlayback(&other, &bitmap, playback), 0);
    EXPECT_EQ(L_DestroyPlayback(playback, 0), KIT_SUCCESS);
    // From here on the handle is stale: a second destroy and a further step must both fail rather
    // than reach the playback that is gone.
    EXPECT_LT(L_DestroyPlayback(playback, 0), 0);
    EXPECT_LT(L_ProcessPlayback(playback, &state), 0);
    EXPECT_EQ(L_DestroyBitmapList(list), KIT_SUCCESS);
    EXPECT_LT(L_DestroyBitmapList(list), 0);
    EXPECT_LT(L_GetBitmapListCount(list), 0);
    L_FreeBitmap(&bitmap);
}

// Damaged and oversized files: no list at all.
struct BadGif {
    // Becomes the test's name as it stands, so it must be unique and made of letters and digits.
    const char *name;
    // Builds the file when the case runs, not when the cases are registered.
    std::vector<uint8_t> (*make)();
};

// Takes away the trailer and the end of the last frame's data. The still loader accepts a file cut
// after its first frame, but a list needs all of its frames.
std::vector<uint8_t> Truncated() {
    std::vector<uint8_t> b = BuildGif(ThreeFrameGif()).bytes;
    b.resize(b.size() - 8);
    return b;
}
// The width follows the descriptor's ',' and the two-byte left and top, so it is at offsets 5 and
// 6 from the descriptor's start.
std::vector<uint8_t> EmptyFrame() {
    GifBytes g = BuildGif(ThreeFrameGif());
    const size_t d = g.descriptors[1];
    g.bytes[d + 5] = 0; // width 0
    g.bytes[d + 6] = 0;
    return g.bytes;
}
std::vector<uint8_t> FramePastTheScreen() {
    GifBytes g = BuildGif(ThreeFrameGif());
    // Byte 6 is the low byte of the screen width; the high byte is already 0 for a width of 12.
    g.bytes[6] = 10; // the screen narrowed under the blue frame at x 8..11
    return g.bytes;
}
// The frames stay valid and inside the screen, so the claimed size is the sole reason to refuse:
// more than four thousand million pixels.
std::vector<uint8_t> HugeScreen() {
    GifBytes g = BuildGif(ThreeFrameGif());
    g.bytes[6] = 0xFF; // 65535 x 65535
    g.bytes[7] = 0xFF;
    g.bytes[8] = 0xFF;
    g.bytes[9] = 0xFF;
    return g.bytes;
}
// Each frame is a valid single pixel: i % 12 and i % 8 stay on the screen and 1 + i % 3 stays in
// the colour table. Frame 1999 is at (7, 7) with index 2. Only their number can cause the refusal.
std::vector<uint8_t> ThousandsOfFrames() {
    GifSpec s = ThreeFrameGif();
    s.frames.clear();
    for (int i = 0; i < 2000; i++)
        s.frames.push_back(SolidFrame(i % 12, i % 8, 1, 1, 1 + i % 3));
    return BuildGif(s).bytes;
}
std::vector<uint8_t> UndefinedDisposal() {
    GifBytes g = BuildGif(ThreeFrameGif());
    // The flags byte comes after the '!', the label and the block size, hence + 3. Disposal sits
    // in bits 2 to 4, and GIF89a defines just the values 0 to 3. Writing the whole byte also drops
    // the frame's transparency flag.
    g.bytes[g.controls[1] + 3] = uint8_t(5 << 2); // disposal 5
    return g.bytes;
}
// A well-formed file with a screen, colours and a loop extension, but nothing to show.
std::vector<uint8_t> NoFrame() {
    GifSpec s = ThreeFrameGif();
    s.frames.clear();
    return BuildGif(s).bytes;
}
std::vector<uint8_t> NotAGif() {
    return std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0};
}

class BadGifTest : public GifPlaybackTest, public ::testing::WithParamInterface<BadGif> {};

TEST_P(BadGifTest, GivesNoList) {
    const std::vector<uint8_t> bytes = GetParam().make();
    // Guards the test itself: if the builder failed, an empty file would be refused too, and the
    // intended damage would go untested.
    ASSERT_FALSE(bytes.empty());
    const std::string path = Write("bad.gif", bytes);
    // Starts as a non-zero value so that the check for 0 proves the failed call reset it.
    HBITMAPLIST list = 123;
    EXPECT_LT(L_LoadBitmapList(path.c_str(), &list, 0, 0), 0);
    EXPECT_EQ(list, 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, BadGifTest,
                         ::testing::Values(BadGif{"Truncated", Truncated}, BadGif{"EmptyFrame", EmptyFrame},
                                           BadGif{"FramePastTheScreen", FramePastTheScreen},
                                           BadGif{"HugeScreen", HugeScreen},
                                           BadGif{"ThousandsOfFrames", ThousandsOfFrames},
                                           BadGif{"UndefinedDisposal", UndefinedDisposal},
                                           BadGif{"NoFrame", NoFrame}, BadGif{"NotAGif", NotAGif}),
                         [](const ::testing::TestParamInfo<BadGif> &info) { return info.param.name; });

TEST_F(GifPlaybackTest, AMissingFileGivesNoList) {
    HBITMAPLIST list = 0;
    EXPECT_EQ(L_LoadBitmapList(PathOf("none.gif").c_str(), &list, 0, 0), KIT_ERR_FILE_OPEN);
    EXPECT_EQ(list, 0u);
    // The file is missing here as well, so this also fixes the order of the checks: a null output
    // is reported before the file is opened.
    EXPECT_EQ(L_LoadBitmapList(PathOf("none.gif").c_str(), nullptr, 0, 0), KIT_ERR_BAD_ARGUMENT);
}

} // namespace
