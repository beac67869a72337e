// The mask wipe and the cross-fade, frame by frame: which alpha each waited-for frame shows
// for a mask value, channel, invert and softness, at both display depths; the final picture;
// breaks, out-of-range steps and delays; and where the mask picture is looked up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/case_names.h"
#include "tests/effects/object_effect_fixture.h"

namespace fxtest {
namespace {

// The rectangle of the effect inside a 40 x 6 page; 31 is odd, so 24-bit rows are padded.
constexpr int kRx = 2, kRy = 1, kRw = 31, kRh = 4;

uint32_t Fresh(int x, int y) {
    return static_cast<uint32_t>((200 - x) << 16 | (100 + y * 10) << 8 | (50 + x));
}

uint32_t MaskColour = 0;
uint32_t Uniform(int, int) {
    return MaskColour;
}

class MaskWipeTest : public ObjectEffectTest {
  protected:
    void Start(int depth) { OpenAt(40, 6, depth); }
    // The page with the rectangle blended at alpha a (-1: the old page, 256: the new picture).
    std::vector<uint32_t> Expected(int a) {
        std::vector<uint32_t> page = Picture(OldPixel);
        if (a < 0)
            return page;
        for (int y = 0; y < kRh; ++y)
            for (int x = 0; x < kRw; ++x) {
                uint32_t &p = page[size_t(y + kRy) * w + x + kRx];
                p = a > 255 ? Fresh(x, y) : Blend(Fresh(x, y), p, a);
            }
        return page;
    }
    void Run(EffectDescriptor &e, int depth) {
        std::vector<uint8_t> fresh = Layout(kRw, kRh, Fresh);
        if (depth == 32)
            DoMaskEffectCore(windowDc, &e, fresh.data(), kRx, kRy, kRw, kRh);
        else
            DoMaskEffectCore24(windowDc, &e, fresh.data(), kRx, kRy, kRw, kRh);
    }
    void WriteMask(int number, uint32_t colour, int format = FILE_BMP, const char *ext = "JPG") {
        MaskColour = colour;
        ASSERT_TRUE(WritePicture(MaskPath(number, ext), 8, 8, Uniform, format));
    }
};

struct WipeCase {
    const char *name;
    uint32_t maskColour; // 0x00RRGGBB
    int channel, invert, softness, step;
    int delays;                              // frames waited for
    std::vector<std::pair<int, int>> alphas; // (frame, alpha shown; -1 the old page)
};

// Mask colour (200, 100, 50): blue 50, green 100, red 200, luminance trunc(124.5) = 124.
const WipeCase kWipeCases[] = {
    {"all white in blue, hard edge", 0x0000FF, 1, 0, 1, 67, 4, {{0, 0}, {1, 64}, {2, 128}, {3, 192}}},
    {"red channel inverted",
     0xC86432,
     3,
     1,
     1,
     67,
     104,
     {{99, -1}, {100, 0}, {101, 64}, {102, 128}, {103, 192}}},
    {"softness 28 at step 36", 0xC86432, 1, 0, 28, 36, 5, {{0, -1}, {3, -1}, {4, 255}}},
    {"luminance", 0xC86432, 0, 0, 1, 67, 70, {{65, -1}, {66, 32}, {67, 96}, {68, 160}, {69, 224}}},
    {"softness 40 is limited to 1",
     0x000000,
     0,
     0,
     40,
     67,
     256,
     {{127, -1}, {128, 1}, {200, 145}, {255, 255}}},
    {"softness -10 is limited to 32", 0x00FF00, 2, 0, -10, 67, 4, {{0, 0}, {3, 192}}},
    {"green channel inverted at step 52", 0x32C8FF, 2, 1, 25, 52, 8, {{6, -1}, {7, 192}}},
};

class MaskWipeFrames : public MaskWipeTest,
                       public ::testing::WithParamInterface<std::tuple<WipeCase, int>> {};

TEST_P(MaskWipeFrames, EachFrameShowsTheBlendOfItsThreshold) {
    const WipeCase &c = std::get<0>(GetParam());
    const int depth = std::get<1>(GetParam());
    Start(depth);
    WriteMask(10, c.maskColour);
    log.keepFrames = true;
    EffectDescriptor e{};
    e.code = 10;
    e.step = static_cast<int16_t>(c.step);
    e.param = static_cast<int16_t>(c.channel);
    e.startValue = static_cast<int16_t>(c.softness);
    e.endValue = static_cast<int16_t>(c.invert);
    Run(e, depth);
    ASSERT_EQ(log.delays, c.delays);
    for (const auto &[frame, alpha] : c.alphas)
        EXPECT_TRUE(log.frames.at(frame) == Expected(alpha)) << "frame " << frame << " alpha " << alpha;
    EXPECT_TRUE(WindowPixels() == Expected(256)) << "the wipe ends on the new picture";
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskWipeFrames,
                         ::testing::Combine(::testing::ValuesIn(kWipeCases), ::testing::Values(32, 24)),
                         [](const auto &info) {
                             return CaseName(std::get<0>(info.param).name) + "At" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Masks whose value changes from pixel to pixel (blue 128..255), written at the size of
// the rectangle: each frame shows every pixel at its own alpha. The jagged one changes
// within every block of pixels the wipe compares at a time; along the smooth one whole
// blocks stay at alpha 0 or 255 from one frame to the next and are left as they are.
// Widths 29 and 31 give 24-bit rows of 90 and 96 bytes; 100 spans several blocks.
uint32_t JaggedMask(int x, int y) {
    return static_cast<uint32_t>(128 + (x * 37 + y * 11) % 128);
}
uint32_t SmoothMask(int x, int y) {
    return static_cast<uint32_t>(128 + x + y);
}

struct RampCase {
    const char *name;
    uint32_t (*mask)(int, int);
    int width;
    bool clipped; // the DC's clip keeps only the rectangle's left half
};

const RampCase kRampCases[] = {
    {"jagged 29", JaggedMask, 29, false}, {"jagged 31", JaggedMask, 31, false},
    {"smooth 100", SmoothMask, 100, false}, {"smooth 100 clipped", SmoothMask, 100, true},
    {"jagged 31 clipped", JaggedMask, 31, true},
};

class MaskWipeRamp : public MaskWipeTest, public ::testing::WithParamInterface<std::tuple<RampCase, int>> {
  protected:
    // Plays mask 11 over the rectangle; the page with the rectangle at threshold t (-1: the
    // new picture) is what frame t shows.
    void Play(const RampCase &c, int depth) {
        EffectDescriptor e{};
        e.code = 11;
        e.step = 67;      // the threshold rises by 1 a frame
        e.param = 1;      // blue
        e.startValue = 1; // alpha steepness 32
        std::vector<uint8_t> fresh = Layout(c.width, kRh, Fresh);
        log = FrameLog{};
        log.keepFrames = true;
        ShowOldPage();
        if (depth == 32)
            DoMaskEffectCore(windowDc, &e, fresh.data(), kRx, kRy, c.width, kRh);
        else
            DoMaskEffectCore24(windowDc, &e, fresh.data(), kRx, kRy, c.width, kRh);
    }
    std::vector<uint32_t> At(const RampCase &c, uint32_t (*mask)(int, int), int t) {
        std::vector<uint32_t> page = Picture(OldPixel);
        int highest = 0;
        for (int y = 0; y < kRh; ++y)
            for (int x = 0; x < c.width; ++x)
                highest = std::max(highest, static_cast<int>(mask(x, y)));
        // A frame in which no pixel shows anything of the new picture is not drawn.
        if (t >= 0 && (highest - 255 + 2 * t) * 32 < 0)
            return page;
        const int kept = c.clipped ? c.width / 2 : c.width;
        for (int y = 0; y < kRh; ++y)
            for (int x = 0; x < kept; ++x) {
                const int a = std::clamp((static_cast<int>(mask(x, y)) - 255 + 2 * t) * 32, 0, 255);
                uint32_t &p = page[size_t(y + kRy) * w + x + kRx];
                p = t < 0 ? Fresh(x, y) : Blend(Fresh(x, y), p, a);
            }
        return page;
    }
    void ExpectFrames(const RampCase &c, uint32_t (*mask)(int, int)) {
        // The lowest value, 128, passes 255 at threshold 68: that frame ends the wipe unwaited.
        ASSERT_EQ(log.delays, 68);
        for (int t = 0; t < 68; ++t)
            ASSERT_TRUE(log.frames.at(t) == At(c, mask, t)) << "frame " << t;
        EXPECT_TRUE(WindowPixels() == At(c, mask, -1)) << "the wipe ends on the new picture";
    }
};

TEST_P(MaskWipeRamp, EachPixelFollowsItsOwnMaskValue) {
    const RampCase &c = std::get<0>(GetParam());
    const int depth = std::get<1>(GetParam());
    OpenAt(c.width + 2 * kRx, 6, depth);
    ASSERT_TRUE(WritePicture(MaskPath(11, "JPG"), c.width, kRh, c.mask, FILE_BMP));
    if (c.clipped)
        IntersectClipRect(windowDc, 0, 0, kRx + c.width / 2, h);
    Play(c, depth);
    ExpectFrames(c, c.mask);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskWipeRamp,
                         ::testing::Combine(::testing::ValuesIn(kRampCases), ::testing::Values(32, 24)),
                         [](const auto &info) {
                             return CaseName(std::get<0>(info.param).name) + "At" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The mask made for one run serves the next from the same file; a file rewritten with
// other values of the same length is read again.
class MaskWipeKept : public MaskWipeRamp {};

TEST_P(MaskWipeKept, AChangedMaskFileIsReadAgain) {
    const RampCase c = std::get<0>(GetParam());
    const int depth = std::get<1>(GetParam());
    OpenAt(c.width + 2 * kRx, 6, depth);
    ASSERT_TRUE(WritePicture(MaskPath(11, "JPG"), c.width, kRh, c.mask, FILE_BMP));
    Play(c, depth);
    Play(c, depth);
    ExpectFrames(c, c.mask);
    uint32_t (*other)(int, int) = c.mask == SmoothMask ? JaggedMask : SmoothMask;
    ASSERT_TRUE(WritePicture(MaskPath(11, "JPG"), c.width, kRh, other, FILE_BMP));
    Play(c, depth);
    ExpectFrames(c, other);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskWipeKept,
                         ::testing::Combine(::testing::Values(RampCase{"smooth 100", SmoothMask, 100, false},
                                                              RampCase{"jagged 31", JaggedMask, 31, false}),
                                            ::testing::Values(32, 24)),
                         [](const auto &info) {
                             return CaseName(std::get<0>(info.param).name) + "At" +
                                    std::to_string(std::get<1>(info.param));
                         });

class MaskWipeDepth : public MaskWipeTest, public ::testing::WithParamInterface<int> {};

TEST_P(MaskWipeDepth, CrossFadeFramesThenTheExactPicture) {
    Start(GetParam());
    log.keepFrames = true;
    EffectDescriptor e{};
    e.code = 2; // no mask picture is looked for: the folder has none
    e.step = 36;
    Run(e, GetParam());
    const int alphas[] = {31, 63, 95, 127, 159, 191, 223, 255, 255};
    ASSERT_EQ(log.delays, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(log.frames[i] == Expected(alphas[i])) << "frame " << i;
    EXPECT_TRUE(WindowPixels() == Expected(256)) << "the cross-fade ends on the new picture itself";
}

TEST_P(MaskWipeDepth, BreakShowsTheNewPictureAtOnce) {
    Start(GetParam());
    WriteMask(10, 0x000000);
    EffectDescriptor e{};
    e.code = 10;
    e.step = 67;
    e.param = 1;
    log.breakAtPoll = 4 * 12 + 1; // the first row of frame 12
    Run(e, GetParam());
    EXPECT_EQ(log.delays, 12);
    EXPECT_TRUE(WindowPixels() == Expected(256));

    log = FrameLog();
    ShowOldPage();
    e.code = 2;
    log.breakAtPoll = 4 * 3 + 2;
    Run(e, GetParam());
    EXPECT_EQ(log.delays, 3);
    EXPECT_TRUE(WindowPixels() == Expected(256));
}

TEST_P(MaskWipeDepth, StepsOf68AndMorePlayAsACopy) {
    Start(GetParam());
    WriteMask(10, 0x808080);
    for (int16_t code : {int16_t(10), int16_t(2)})
        for (int16_t step : {int16_t(68), int16_t(200)}) {
            ShowOldPage();
            log = FrameLog();
            EffectDescriptor e{};
            e.code = code;
            e.step = step;
            Run(e, GetParam());
            EXPECT_EQ(log.delays, 0);
            EXPECT_EQ(log.polls, 0);
            EXPECT_TRUE(WindowPixels() == Expected(256)) << code << " " << step;
        }
}

TEST_P(MaskWipeDepth, NegativeDelaysWaitNothing) {
    Start(GetParam());
    EffectDescriptor e{};
    e.code = 2;
    e.step = 60;
    e.delay = -30000;
    Run(e, GetParam());
    EXPECT_EQ(log.delays, 2 + 255 / 8);
    EXPECT_TRUE(WindowPixels() == Expected(256));
}

TEST_P(MaskWipeDepth, MissingMaskDrawsNothing) {
    Start(GetParam());
    EffectDescriptor e{};
    e.code = 11;
    e.step = 60;
    Run(e, GetParam());
    EXPECT_EQ(log.delays, 0);
    EXPECT_TRUE(WindowPixels() == Expected(-1));
}

TEST_P(MaskWipeDepth, EngineNotReadyDrawsNothing) {
    Start(GetParam());
    RenderEngineState = 1;
    EffectDescriptor e{};
    e.code = 2;
    e.step = 60;
    Run(e, GetParam());
    EXPECT_EQ(log.delays, 0);
    EXPECT_TRUE(WindowPixels() == Expected(-1));
}

INSTANTIATE_TEST_SUITE_P(Depths, MaskWipeDepth, ::testing::Values(32, 24),
                         [](const auto &info) { return "Depth" + std::to_string(info.param); });

// The mask file comes first, then the picture; a mask file that does not unpack to a
// picture is not replaced by the picture of the same number. A white mask finishes in a
// handful of frames, a black one after more than a hundred.
TEST_F(MaskWipeTest, MaskFileBeforePicture) {
    Start(32);
    WriteMask(12, 0xFFFFFF, FILE_JPEG);
    const std::string black = folder + "/black.jpg";
    MaskColour = 0;
    ASSERT_TRUE(WritePicture(black, 8, 8, Uniform, FILE_JPEG));
    ASSERT_EQ(PackEffectMaskFile(black.c_str(), MaskPath(12, "EFT").c_str()), 1);
    const auto jpegBytes = std::filesystem::file_size(MaskPath(12, "JPG"));

    EffectDescriptor e{};
    e.code = 12;
    e.step = 67;
    e.param = 1;
    auto play = [&] {
        ShowOldPage();
        log = FrameLog();
        Run(e, 32);
        return log.delays;
    };
    EXPECT_GT(play(), 120) << "the packed black mask is used";
    EXPECT_EQ(std::filesystem::file_size(MaskPath(12, "JPG")), jpegBytes);
    std::filesystem::remove(MaskPath(12, "EFT"));
    EXPECT_LE(play(), 6) << "the white picture is used";

    // Packed from bytes that are no picture: nothing is drawn.
    const std::string junk = folder + "/junk.bin";
    FILE *f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture at all", f);
    std::fclose(f);
    ASSERT_EQ(PackEffectMaskFile(junk.c_str(), MaskPath(12, "EFT").c_str()), 1);
    EXPECT_EQ(play(), 0);
    EXPECT_TRUE(WindowPixels() == Expected(-1));
}

} // namespace
} // namespace fxtest
