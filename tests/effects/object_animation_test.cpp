// The built-in object animations: frames per code and the picture they end on (show and
// hide, both depths), the stage geometry of a stretched slide, and the bands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_names.h"
#include "tests/effects/object_effect_fixture.h"

namespace fxtest {
namespace {

// Plays the show and hide animations on a test page and checks how many frames were waited for,
// what chosen frames show and what the window holds at the end. The parameterised tests run each
// listed code at both depths and check only the count and the final page. The remaining tests set
// keepFrames before the run and measure single frames, using a one-coloured object so that its
// extent can be read from the pixels. A log gathers over a run, so a test that plays several
// animations replaces it between them.
constexpr int kX = 40, kY = 30, kW = 50, kH = 40;

// The factors keep each colour byte within range for a 50 x 40 object: 49 * 3 = 147 and 39 * 5 =
// 195. A shifted or scaled object therefore does not match. Red is 0xA0 here and 0x20 in
// BackgroundPixel, so the two pictures differ at every pixel.
uint32_t ObjectPixel(int x, int y) {
    return 0xA00000u | static_cast<uint32_t>(x * 3) << 8 | static_cast<uint32_t>(y * 5);
}
uint32_t BackgroundPixel(int x, int y) {
    return 0x20C000u | static_cast<uint32_t>(y * 2) << 8 | static_cast<uint32_t>(x);
}
constexpr uint32_t kSolid = 0x123456;
uint32_t SolidPixel(int, int) {
    return kSolid;
}

// Frames waited for, by code, for n frames a phase.
int ShowDelays(int code, int n) {
    // Two phases of n frames and the end frame: 9 waits for n = 4.
    if (code <= -19 && code >= -26)
        return 2 * n + 1;
    // This code has no wait on the end frame; the full-size object is drawn after the last wait.
    if (code == -18)
        return n;
    if (code <= -2 && code >= -17)
        return n + 1;
    // Codes 0, -1 and -30 reach this line: the picture appears without a wait.
    return 0;
}

class AnimationTest : public ObjectEffectTest {
  protected:
    // The page with rgb shown over (x, y, bw, bh), the old page elsewhere.
    std::vector<uint32_t> With(int x, int y, int bw, int bh, uint32_t (*rgb)(int, int), int ox = 0) {
        // Starts from the whole old page, so a comparison also catches drawing outside the
        // rectangle. The rectangle must lie inside the page, as nothing is clipped here.
        std::vector<uint32_t> page = Picture(OldPixel);
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
                page[size_t(y + j) * w + x + i] = rgb(i + ox, j);
        return page;
    }
};

struct AnimCase {
    int code;
    int depth;
};

class EveryAnimation : public AnimationTest, public ::testing::WithParamInterface<AnimCase> {};

TEST_P(EveryAnimation, ShowEndsOnTheObject) {
    OpenAt(160, 120, GetParam().depth);
    Block object = MakeBlock(kW, kH, ObjectPixel);
    EffectDescriptor e{};
    e.code = static_cast<int16_t>(GetParam().code);
    e.step = 3;
    RunObjectShowAnimation(windowDc, kX, kY, object.dc, 0, 0, kW, kH, &e);
    EXPECT_EQ(log.delays, ShowDelays(e.code, 3));
    EXPECT_TRUE(WindowPixels() == With(kX, kY, kW, kH, ObjectPixel));
}

TEST_P(EveryAnimation, HideEndsOnTheBackground) {
    OpenAt(160, 120, GetParam().depth);
    Block object = MakeBlock(kW, kH, ObjectPixel);
    Block background = MakeBlock(kW, kH, BackgroundPixel);
    // A hide starts from a page that already shows the object, so it is put there first.
    BitBlt(windowDc, kX, kY, kW, kH, object.dc, 0, 0, SRCCOPY);
    EffectDescriptor e{};
    e.code = static_cast<int16_t>(GetParam().code);
    e.step = 3;
    RunObjectHideAnimation(windowDc, kX, kY, background.dc, object.dc, 0, 0, kW, kH, &e);
    // A hide waits for as many frames as the show of the same code.
    EXPECT_EQ(log.delays, ShowDelays(e.code, 3));
    EXPECT_TRUE(WindowPixels() == With(kX, kY, kW, kH, BackgroundPixel));
}

TEST_P(EveryAnimation, NoFramesAtStepZero) {
    OpenAt(160, 120, GetParam().depth);
    Block object = MakeBlock(kW, kH, ObjectPixel);
    EffectDescriptor e{};
    e.code = static_cast<int16_t>(GetParam().code);
    // A negative step counts as no frames a phase. Codes that have an end frame still wait once
    // for it, so ShowDelays gives 1 for -2 and 0 for -18.
    e.step = -4;
    e.delay = -1; // a negative delay waits nothing
    RunObjectShowAnimation(windowDc, kX, kY, object.dc, 0, 0, kW, kH, &e);
    EXPECT_EQ(log.delays, ShowDelays(e.code, 0));
    EXPECT_TRUE(WindowPixels() == With(kX, kY, kW, kH, ObjectPixel));
}

std::vector<AnimCase> AllCodes() {
    std::vector<AnimCase> cases;
    // Codes 0 down to -26 and -30, at two depths, make 56 cases; -27 to -29 are left out.
    for (int depth : {32, 24})
        for (int code = -30; code <= 0; ++code)
            if (code >= -26 || code == -30)
                cases.push_back({code, depth});
    return cases;
}

// Test names may not hold a minus sign, so code -4 at depth 32 becomes CodeMinus4At32.
INSTANTIATE_TEST_SUITE_P(Codes, EveryAnimation, ::testing::ValuesIn(AllCodes()), [](const auto &info) {
    return "Code" + std::string(info.param.code < 0 ? "Minus" : "") +
           std::to_string(info.param.code < 0 ? -info.param.code : info.param.code) + "At" +
           std::to_string(info.param.depth);
});

// Columns of row y showing the solid object: first and one past the last, per frame.
std::pair<int, int> SolidSpan(const std::vector<uint32_t> &frame, int w, int y) {
    // Both stay -1 when the row has no solid pixel. A gap inside the span does not show in the
    // result.
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x)
        if (frame[size_t(y) * w + x] == kSolid) {
            if (first < 0)
                first = x;
            last = x + 1;
        }
    return {first, last};
}

TEST_F(AnimationTest, StretchedSlideFromTheRightThenContract) {
    OpenAt(640, 480, 32);
    Block object = MakeBlock(140, 20, SolidPixel);
    log.keepFrames = true;
    EffectDescriptor e{};
    e.code = -22;
    e.step = 4;
    RunObjectShowAnimation(windowDc, 40, 100, object.dc, 0, 0, 140, 20, &e);
    // Nine waits are 2 * 4 + 1, and the assertion also guards the indexing of the nine frames
    // below. The stretch runs from x = 40 to the page edge at 640. The slide moves 600 / 4 = 150
    // pixels a frame, and the contraction takes off (600 - 140) / 4 = 115.
    ASSERT_EQ(log.delays, 9);
    // Slide: the 600-pixel stretch at stage left 600, 450, 300, 150 (cut by the page edge);
    // contract: widths 600, 485, 370, 255; the end frame: 140 at its place.
    const std::pair<int, int> spans[9] = {{-1, -1},  {490, 640}, {340, 640}, {190, 640}, {40, 640},
                                          {40, 525}, {40, 410},  {40, 295},  {40, 180}};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(SolidSpan(log.frames[i], 640, 110), spans[i]) << "frame " << i;
}

TEST_F(AnimationTest, ZoomGrowsFromTheCentre) {
    OpenAt(200, 100, 32);
    Block object = MakeBlock(40, 20, SolidPixel);
    log.keepFrames = true;
    EffectDescriptor e{};
    e.code = -18;
    e.step = 4;
    RunObjectShowAnimation(windowDc, 100, 50, object.dc, 0, 0, 40, 20, &e);
    ASSERT_EQ(log.delays, 4);
    // Row 60 runs through the middle of the object, whose centre is at x = 120. Frame i is 40 * i
    // / 4 pixels wide: nothing at 0, 10 pixels (115 to 125) at 1 and 30 pixels (105 to 135) at 3.
    EXPECT_EQ(SolidSpan(log.frames[0], 200, 60), std::make_pair(-1, -1));
    EXPECT_EQ(SolidSpan(log.frames[1], 200, 60), std::make_pair(115, 125));
    EXPECT_EQ(SolidSpan(log.frames[3], 200, 60), std::make_pair(105, 135));
}

// Rows of the object's rectangle that show the solid colour (show) or the old page (hide).
std::vector<int> RowsShowing(const std::vector<uint32_t> &frame, int w, int x, int y, int h,
                             uint32_t colour) {
    // Only the rectangle's first column is tested, and rows count from the rectangle's top.
    std::vector<int> rows;
    for (int j = 0; j < h; ++j)
        if (frame[size_t(y + j) * w + x] == colour)
            rows.push_back(j);
    return rows;
}
// Both ends are included, so Range(0, 2) holds three rows.
std::vector<int> Range(int a, int b) {
    std::vector<int> r;
    for (int i = a; i <= b; ++i)
        r.push_back(i);
    return r;
}

TEST_F(AnimationTest, BandsOfRowsTileTheObject) {
    OpenAt(100, 60, 32);
    Block object = MakeBlock(20, 10, SolidPixel);
    log.keepFrames = true;
    EffectDescriptor e{};
    e.code = -4;
    e.step = 4;
    RunObjectShowAnimation(windowDc, 10, 20, object.dc, 0, 0, 20, 10, &e);
    ASSERT_EQ(log.delays, 5);
    // Ten rows in four bands do not divide evenly. The rows shown after each frame are 3, 5, 8 and
    // 10, which is 10 * i / 4 with halves rounded up, so the bands neither overlap nor leave a
    // gap.
    EXPECT_EQ(RowsShowing(log.frames[0], 100, 10, 20, 10, kSolid), Range(0, 2));
    EXPECT_EQ(RowsShowing(log.frames[1], 100, 10, 20, 10, kSolid), Range(0, 4));
    EXPECT_EQ(RowsShowing(log.frames[2], 100, 10, 20, 10, kSolid), Range(0, 7));
    EXPECT_EQ(RowsShowing(log.frames[3], 100, 10, 20, 10, kSolid), Range(0, 9));

    // The old page must return first, or rows left from the run before would count as shown. The
    // new log replaces the old one, so keepFrames is set again.
    ShowOldPage();
    log = FrameLog();
    log.keepFrames = true;
    e.code = -5;
    RunObjectShowAnimation(windowDc, 10, 20, object.dc, 0, 0, 20, 10, &e);
    // The same band heights of 3, 2 and 3 rows, now counted from the bottom.
    EXPECT_EQ(RowsShowing(log.frames[0], 100, 10, 20, 10, kSolid), Range(7, 9));
    EXPECT_EQ(RowsShowing(log.frames[1], 100, 10, 20, 10, kSolid), Range(5, 9));
    EXPECT_EQ(RowsShowing(log.frames[2], 100, 10, 20, 10, kSolid), Range(2, 9));

    // The hide of -4 brings the background back from the bottom band up.
    Block background = MakeBlock(20, 10, SolidPixel);
    // The background is the solid one here, so the rows found are those already restored.
    Block shown = MakeBlock(20, 10, ObjectPixel);
    BitBlt(windowDc, 10, 20, 20, 10, shown.dc, 0, 0, SRCCOPY);
    log = FrameLog();
    log.keepFrames = true;
    e.code = -4;
    RunObjectHideAnimation(windowDc, 10, 20, background.dc, shown.dc, 0, 0, 20, 10, &e);
    EXPECT_EQ(RowsShowing(log.frames[0], 100, 10, 20, 10, kSolid), Range(7, 9));
    EXPECT_EQ(RowsShowing(log.frames[1], 100, 10, 20, 10, kSolid), Range(5, 9));
    EXPECT_EQ(RowsShowing(log.frames[2], 100, 10, 20, 10, kSolid), Range(2, 9));
}

TEST_F(AnimationTest, EdgeGrowFromTheBottom) {
    OpenAt(100, 60, 24);
    Block object = MakeBlock(20, 10, SolidPixel);
    log.keepFrames = true;
    EffectDescriptor e{};
    e.code = -9;
    e.step = 5;
    RunObjectShowAnimation(windowDc, 10, 20, object.dc, 0, 0, 20, 10, &e);
    ASSERT_EQ(log.delays, 6);
    // Frame i shows 10 * i / 5 rows from the bottom: none at 0, two at 1 and eight at 4. The full
    // object comes only with the sixth, the end frame.
    EXPECT_TRUE(RowsShowing(log.frames[0], 100, 10, 20, 10, kSolid).empty());
    EXPECT_EQ(RowsShowing(log.frames[1], 100, 10, 20, 10, kSolid), Range(8, 9));
    EXPECT_EQ(RowsShowing(log.frames[4], 100, 10, 20, 10, kSolid), Range(2, 9));
}

} // namespace
} // namespace fxtest
