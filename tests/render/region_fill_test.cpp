// The region fill engine: the blend of each gradient kind at chosen pixels (values worked out
// by hand from the geometry, in double precision with truncation), the clip region that limits
// what changes, the Linear angle written back, the rectangular rings' repeated blends, and the
// two display depths.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "platform/gdi/gdi.h"
#include "render/region_fill.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"
#include "tests/render/dc_target.h"

namespace {

// Blue 10, green 200, red 50; fourth byte 40.
constexpr uint32_t kBackground = 0x2832C80A;

// Packs the colour with red in the low byte, the COLORREF order, whereas kBackground is written
// with blue in the low byte. Positions run from 0 to 3600; transparency runs from 0 (opaque) to
// 255 (the old pixel stays).
ColorStop Stop(int16_t position, int16_t transparency, int r, int g, int b) {
    return ColorStop{position, transparency, uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16)};
}

// Three stops: opaque at 0, partly clear at the middle, mostly clear at the end.
ColorFillRecord ThreeStops(uint16_t kind) {
    // Zeroing the record leaves stops 3 to 6, the rotation and the centre at 0; callers set what
    // their kind needs.
    ColorFillRecord fill{};
    fill.kind = kind;
    fill.stopCount = 3;
    fill.stops[0] = Stop(0, 0, 250, 20, 128);
    fill.stops[1] = Stop(1800, 60, 0, 100, 255);
    fill.stops[2] = Stop(3600, 200, 90, 240, 10);
    return fill;
}

// One stop and kind 0. Some tests change the kind afterwards to get rings or a disc of a single
// colour.
ColorFillRecord SolidFill(int16_t transparency, int r, int g, int b) {
    ColorFillRecord fill{};
    fill.kind = 0;
    fill.stopCount = 1;
    fill.stops[0] = Stop(0, transparency, r, g, b);
    return fill;
}

// The depth and the engine state are globals that outlive a test, so they are saved before being
// changed and put back in TearDown. FillRegionLayer paints here only because SetUp sets the state
// to 2; at state 1 it leaves the target alone.
class RegionFillTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        savedDepth_ = DisplayDepth;
        savedState_ = RenderEngineState;
        RenderEngineState = 2;
    }
    void TearDown() override {
        DisplayDepth = savedDepth_;
        RenderEngineState = savedState_;
        HeadlessTest::TearDown();
    }
    // The depth set here must match the bit count of the DcTarget, as the fill takes its pixel
    // layout from DisplayDepth.
    static void UseDepth(int bits) { DisplayDepth = {bits, bits / 8}; }

    DisplayDepthWords savedDepth_{};
    int32_t savedState_ = 0;
};

// The coordinates count from the fill rectangle's corner, not the target's. The bytes are in
// memory order: blue, green, red, fourth.
struct PixelWant {
    int x, y;
    std::array<int, 4> bgra;
};

struct GradientCase {
    const char *name;
    uint16_t kind;
    int w, h;
    int16_t angle;
    int32_t centerX, centerY;
    std::vector<PixelWant> pixels;
};

// ThreeStops() over kBackground: name, kind, width, height, angle, centre x and y in percent, then
// pixels (x, y) relative to the rectangle with their blue, green, red and fourth byte.
// clang-format off
const GradientCase kGradientCases[] = {
    {"linear angle 0", 1, 12, 10, 0, 0, 0, {
        {0, 0, {128, 20, 250, 0}},
        {11, 0, {128, 20, 250, 0}},
        {6, 5, {197, 123, 11, 60}},
        {0, 9, {25, 203, 57, 172}},
        {11, 9, {25, 203, 57, 172}},
        {3, 2, {162, 65, 140, 24}},
        {10, 3, {176, 86, 92, 36}},
    }},
    {"linear angle 90", 1, 12, 10, 90, 0, 0, {
        {0, 0, {22, 204, 57, 176}},
        {11, 0, {128, 20, 250, 0}},
        {6, 5, {189, 108, 42, 50}},
        {0, 9, {22, 204, 57, 176}},
        {11, 9, {128, 20, 250, 0}},
        {3, 2, {105, 168, 38, 106}},
        {10, 3, {143, 39, 201, 10}},
    }},
    {"linear angle 180", 1, 12, 10, 180, 0, 0, {
        {0, 0, {25, 203, 57, 172}},
        {11, 0, {25, 203, 57, 172}},
        {6, 5, {187, 105, 49, 48}},
        {0, 9, {128, 20, 250, 0}},
        {11, 9, {128, 20, 250, 0}},
        {3, 2, {90, 176, 42, 116}},
        {10, 3, {138, 152, 29, 88}},
    }},
    {"linear angle 270", 1, 12, 10, 270, 0, 0, {
        {0, 0, {128, 20, 250, 0}},
        {11, 0, {22, 204, 57, 176}},
        {6, 5, {197, 123, 11, 60}},
        {0, 9, {128, 20, 250, 0}},
        {11, 9, {22, 204, 57, 176}},
        {3, 2, {169, 76, 116, 30}},
        {10, 3, {42, 197, 54, 153}},
    }},
    {"linear angle 30", 1, 12, 10, 30, 0, 0, {
        {0, 0, {188, 107, 45, 49}},
        {11, 0, {134, 27, 229, 4}},
        {6, 5, {197, 123, 11, 60}},
        {0, 9, {17, 206, 58, 183}},
        {11, 9, {157, 143, 22, 78}},
        {3, 2, {190, 110, 39, 51}},
        {10, 3, {169, 75, 118, 29}},
    }},
    {"linear angle 135", 1, 12, 10, 135, 0, 0, {
        {0, 0, {15, 207, 58, 187}},
        {11, 0, {193, 114, 27, 54}},
        {6, 5, {193, 114, 27, 54}},
        {0, 9, {169, 136, 19, 72}},
        {11, 9, {136, 30, 223, 5}},
        {3, 2, {78, 180, 44, 123}},
        {10, 3, {184, 98, 64, 43}},
    }},
    {"linear angle 200", 1, 12, 10, 200, 0, 0, {
        {0, 0, {112, 165, 36, 102}},
        {11, 0, {20, 205, 57, 180}},
        {6, 5, {193, 114, 27, 54}},
        {0, 9, {132, 26, 234, 3}},
        {11, 9, {177, 86, 91, 36}},
        {3, 2, {144, 149, 26, 84}},
        {10, 3, {91, 174, 41, 114}},
    }},
    {"linear angle 300", 1, 12, 10, 300, 0, 0, {
        {0, 0, {138, 33, 216, 6}},
        {11, 0, {101, 170, 39, 109}},
        {6, 5, {163, 140, 21, 75}},
        {0, 9, {182, 95, 70, 41}},
        {11, 9, {13, 207, 58, 190}},
        {3, 2, {175, 83, 96, 34}},
        {10, 3, {83, 178, 43, 120}},
    }},
    {"circular centre 25 70", 2, 12, 10, 0, 25, 70, {
        {0, 0, {104, 169, 38, 107}},
        {11, 0, {19, 206, 57, 181}},
        {6, 5, {179, 88, 85, 37}},
        {0, 9, {179, 88, 85, 37}},
        {11, 9, {80, 180, 44, 122}},
        {3, 2, {192, 112, 34, 52}},
        {10, 3, {87, 176, 42, 117}},
    }},
    {"rounded wide", 4, 12, 8, 0, 0, 0, {
        {0, 0, {10, 200, 50, 255}},
        {11, 0, {10, 200, 50, 255}},
        {6, 4, {128, 20, 250, 0}},
        {0, 7, {10, 200, 50, 255}},
        {11, 7, {10, 200, 50, 255}},
        {3, 2, {161, 141, 21, 76}},
        {10, 2, {87, 176, 42, 117}},
    }},
    {"rounded tall", 4, 7, 12, 0, 0, 0, {
        {0, 0, {10, 200, 50, 255}},
        {6, 0, {10, 200, 50, 255}},
        {3, 6, {153, 52, 169, 17}},
        {0, 11, {10, 200, 50, 255}},
        {6, 11, {10, 200, 50, 255}},
        {3, 2, {192, 114, 29, 54}},
        {5, 4, {190, 110, 38, 51}},
    }},
    {"ellipse", 5, 12, 10, 0, 0, 0, {
        {0, 0, {10, 208, 58, 200}},
        {11, 0, {10, 208, 58, 200}},
        {6, 5, {128, 20, 250, 0}},
        {0, 9, {10, 208, 58, 200}},
        {11, 9, {10, 208, 58, 200}},
        {3, 2, {133, 154, 29, 90}},
        {10, 3, {135, 153, 29, 89}},
    }},
};
// clang-format on

class RegionFillGradient : public RegionFillTest, public testing::WithParamInterface<GradientCase> {};

// The rectangle is placed at (3, 2) of a larger target so that its own coordinates are tested.
TEST_P(RegionFillGradient, PaintsEachKindAtBothDepths) {
    const GradientCase &k = GetParam();
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        UseDepth(bits);
        // Leaves three columns on each side of the rectangle and two rows above and below, so the
        // border checks further down have pixels to read.
        DcTarget target(bits, k.w + 6, k.h + 4, kBackground);
        ColorFillRecord fill = ThreeStops(k.kind);
        fill.rotation = k.angle;
        fill.centerX = k.centerX;
        fill.centerY = k.centerY;
        const RECT rect{3, 2, 3 + k.w, 2 + k.h};
        FillRegionLayer(target.dc(), &rect, &fill);
        const std::vector<uint8_t> after = target.Snapshot();
        for (const PixelWant &p : k.pixels) {
            SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
            std::array<int, 4> want = p.bgra;
            // A 24-bit pixel has no fourth byte, and At reports -1 in its place.
            if (bits == 24)
                want[3] = -1;
            EXPECT_EQ(target.At(after, 3 + p.x, 2 + p.y), want);
        }
        // Around the rectangle nothing changes.
        for (int x = 0; x < target.w(); ++x) {
            // Rows 1 and 2 + h are the nearest ones outside, since the rectangle's bottom edge is
            // excluded. Green 200 is the background's value.
            EXPECT_EQ(target.At(after, x, 1)[1], 200);
            EXPECT_EQ(target.At(after, x, 2 + k.h)[1], 200);
        }
        for (int y = 0; y < target.h(); ++y) {
            EXPECT_EQ(target.At(after, 2, y)[1], 200);
            EXPECT_EQ(target.At(after, 3 + k.w, y)[1], 200);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegionFillGradient, testing::ValuesIn(kGradientCases),
                         [](const testing::TestParamInfo<GradientCase> &info) {
                             return CaseName(info.param.name);
                         });

// For transparency 128 the blue byte is (128 x 127 + 10 x 128) / 255 = 68 after truncation. At 255
// the old colour comes back unchanged, at 0 the fill colour replaces it.
struct SolidCase {
    int16_t transparency;
    std::array<int, 3> bgr; // fill red 250, green 20, blue 128 over kBackground
};

TEST_F(RegionFillTest, SolidBlendsOldByTransparencyAndStoresIt) {
    const SolidCase cases[] = {{0, {128, 20, 250}}, {255, {10, 200, 50}}, {128, {68, 110, 149}}};
    for (int bits : {32, 24}) {
        UseDepth(bits);
        for (const SolidCase &c : cases) {
            SCOPED_TRACE(testing::Message() << bits << " bits, transparency " << c.transparency);
            DcTarget target(bits, 4, 3, kBackground);
            ColorFillRecord fill = SolidFill(c.transparency, 250, 20, 128);
            const RECT rect{0, 0, 4, 3};
            FillRegionLayer(target.dc(), &rect, &fill);
            // Besides weighting the blend, the transparency itself is left in the fourth byte of a
            // 32-bit pixel.
            const std::array<int, 4> want{c.bgr[0], c.bgr[1], c.bgr[2], bits == 32 ? c.transparency : -1};
            EXPECT_EQ(target.At(2, 1), want);
            EXPECT_EQ(target.At(3, 2), want);
        }
    }
}

// Every kind, painted through an elliptic clip region: pixels outside it keep every byte.
class RegionFillClip : public RegionFillTest, public testing::WithParamInterface<int> {};

TEST_P(RegionFillClip, NeverTouchesPixelsOutsideTheClipRegion) {
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        UseDepth(bits);
        DcTarget target(bits, 31, 21, kBackground);
        const std::vector<uint8_t> before = target.Snapshot();
        // The ellipse lies wholly inside the fill rectangle, so it is the clip region and not the
        // rectangle that decides which pixels may change.
        HRGN clip = CreateEllipticRgn(4, 3, 27, 18);
        ASSERT_NE(clip, HRGN(0));
        // SelectClipRgn works on a copy of the region, so the handle stays usable for PtInRegion
        // below and still has to be deleted by the test.
        SelectClipRgn(target.dc(), clip);
        ColorFillRecord fill = ThreeStops(static_cast<uint16_t>(GetParam()));
        fill.rotation = 30;
        fill.centerX = 40;
        fill.centerY = 60;
        const RECT rect{1, 1, 30, 20};
        FillRegionLayer(target.dc(), &rect, &fill);
        SelectClipRgn(target.dc(), 0);
        const std::vector<uint8_t> after = target.Snapshot();
        int changed = 0;
        for (int y = 0; y < target.h(); ++y)
            for (int x = 0; x < target.w(); ++x) {
                if (PtInRegion(clip, x, y)) {
                    changed += target.At(after, x, y) != target.At(before, x, y);
                    continue;
                }
                ASSERT_EQ(target.At(after, x, y), target.At(before, x, y)) << x << "," << y;
            }
        // Guards against passing for the wrong reason: a fill that painted nothing would also
        // leave the outside untouched. The ellipse covers roughly 270 pixels, so 100 leaves room
        // for pixels whose blend happens to equal the background.
        EXPECT_GT(changed, 100);
        DeleteObject(clip);
    }
}

// The parameter indexes the table directly, so the order must follow the kind numbers and the
// table must be as long as the range below.
std::string KindName(const testing::TestParamInfo<int> &info) {
    static const char *const names[] = {"Solid", "Linear", "Circular", "Rect", "Rounded", "Ellipse"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegionFillClip, testing::Range(0, 6), KindName);

// The position is y / height, not y / (height - 1), so the last row stops at 99 / 100 of the way
// and gets green 198 instead of 200.
TEST_F(RegionFillTest, LinearAtAngleZeroNeverReachesTheLastColour) {
    UseDepth(32);
    DcTarget target(32, 2, 100, kBackground);
    ColorFillRecord fill{};
    fill.kind = 1;
    fill.stopCount = 2;
    fill.stops[0] = Stop(0, 0, 0, 0, 0);
    fill.stops[1] = Stop(3600, 0, 0, 200, 0);
    const RECT rect{0, 0, 2, 100};
    FillRegionLayer(target.dc(), &rect, &fill);
    const std::vector<uint8_t> after = target.Snapshot();
    // Row y is y / 100 of the way (truncated in double precision: rows 29, 57 and 58 land one below 2y).
    for (int y = 0; y < 100; ++y)
        ASSERT_EQ(target.At(after, 1, y)[1], static_cast<int>(200 * (y / 100.0))) << y;
    EXPECT_EQ(target.At(after, 1, 29)[1], 57);
    EXPECT_EQ(target.At(after, 1, 99)[1], 198);
}

TEST_F(RegionFillTest, LinearAngleIsReducedAndWrittenBack) {
    struct Case {
        // The stored angle and the equal one in 0..359: -400 + 720 = 320, and 725 - 720 = 5.
        int16_t stored, same;
    };
    UseDepth(32);
    for (const Case c : {Case{360, 0}, Case{450, 90}, Case{-90, 270}, Case{-400, 320}, Case{725, 5}}) {
        SCOPED_TRACE(c.stored);
        DcTarget reduced(32, 9, 7, kBackground), plain(32, 9, 7, kBackground);
        // The caller's record is changed by the fill, so each target gets its own. The reference
        // already holds the reduced angle, and both must paint the same bytes.
        ColorFillRecord fill = ThreeStops(1), reference = ThreeStops(1);
        fill.rotation = c.stored;
        reference.rotation = c.same;
        const RECT rect{0, 0, 9, 7};
        FillRegionLayer(reduced.dc(), &rect, &fill);
        FillRegionLayer(plain.dc(), &rect, &reference);
        EXPECT_EQ(fill.rotation, c.same);
        EXPECT_EQ(reduced.Snapshot(), plain.Snapshot());
    }
}

// A single stop at 128: a pixel blended n times keeps 255 x (128/255)^n of white, truncated each time.
TEST_F(RegionFillTest, RectRingsBlendOverlappingLinesOncePerLine) {
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        UseDepth(bits);
        DcTarget target(bits, 5, 3, 0x00FFFFFF);
        ColorFillRecord fill = SolidFill(128, 0, 0, 0);
        // A solid record turned into rectangular rings: one stop gives each ring the same colour
        // and level, so brightness depends only on how often a pixel was blended.
        fill.kind = 3;
        const RECT rect{0, 0, 5, 3};
        FillRegionLayer(target.dc(), &rect, &fill);
        const std::vector<uint8_t> after = target.Snapshot();
        // Each ring is drawn as four lines. The corners of the outer ring lie on two of them. The
        // inner ring is one row high, so its top and bottom lines fall on the same pixels (2), and
        // its end pixels also lie on a side line (3).
        const int times[3][5] = {{2, 1, 1, 1, 2}, {1, 3, 2, 3, 1}, {2, 1, 1, 1, 2}};
        // Indexed by the number of blends: 255 x 128 / 255 = 128, 128 x 128 / 255 = 64, 64 x 128 /
        // 255 = 32.
        const int level[4] = {255, 128, 64, 32};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(target.At(after, x, y)[0], level[times[y][x]]) << x << "," << y;
    }
}

// Two stops: the ring colour runs from stop 1 at the edge (depth 0) to stop 0 from depth e_0 in.
TEST_F(RegionFillTest, RectBandsInterpolateFromTheEdgeInward) {
    UseDepth(32);
    DcTarget target(32, 12, 12, kBackground);
    ColorFillRecord fill{};
    fill.kind = 3;
    fill.stopCount = 2;
    fill.stops[0] = Stop(1200, 0, 0, 0, 0);   // depth 6 x 2400 / 3600 = 4
    fill.stops[1] = Stop(3600, 0, 0, 240, 0); // depth 0
    const RECT rect{0, 0, 12, 12};
    FillRegionLayer(target.dc(), &rect, &fill);
    const std::vector<uint8_t> after = target.Snapshot();
    // Depth e in [0, 4): t = e / 4 of the way to stop 0; from depth 4 on, stop 0.
    const int green[6] = {240, 180, 120, 60, 0, 0};
    for (int e = 0; e < 6; ++e) {
        // Row 6 is five rows from the bottom edge, so for columns 0 to 5 the side edge is never
        // farther away and the ring depth equals e. The mirrored column and the top edge must give
        // the same colours.
        EXPECT_EQ(target.At(after, e, 6)[1], green[e]) << e;
        EXPECT_EQ(target.At(after, 11 - e, 6)[1], green[e]) << e;
        EXPECT_EQ(target.At(after, 6, e)[1], green[e]) << e;
    }
}

// The corners outside the disc keep their colour but are not left alone entirely: at 32 bits their
// fourth byte becomes 255, fully clear. The ellipse kind differs, as its corners in the table
// above take the last stop.
TEST_F(RegionFillTest, RoundedSquareLeavesCornersAndMarksThemClear) {
    for (int bits : {32, 24}) {
        UseDepth(bits);
        DcTarget target(bits, 10, 10, kBackground);
        ColorFillRecord fill = SolidFill(0, 250, 20, 128);
        fill.kind = 4;
        const RECT rect{0, 0, 10, 10};
        FillRegionLayer(target.dc(), &rect, &fill);
        const std::vector<uint8_t> after = target.Snapshot();
        EXPECT_EQ(target.At(after, 0, 0), (std::array<int, 4>{10, 200, 50, bits == 32 ? 255 : -1}));
        EXPECT_EQ(target.At(after, 9, 9), (std::array<int, 4>{10, 200, 50, bits == 32 ? 255 : -1}));
        // A single stop at 0: the whole disc lies beyond it and fades toward the rim.
        EXPECT_EQ(target.At(after, 5, 5), (std::array<int, 4>{128, 20, 250, bits == 32 ? 0 : -1}));
        // The fade has reached full transparency at the top of the disc, so the pixel is processed
        // yet still shows the background green.
        const std::array<int, 4> rim = target.At(after, 5, 0);
        EXPECT_EQ(rim[3], bits == 32 ? 255 : -1);
        EXPECT_EQ(rim[1], 200);
    }
}

TEST_F(RegionFillTest, OddWidthAt24BitsPaintsTheLastColumnAndNotThePadding) {
    UseDepth(24);
    // The target is wider than the fill, so column 5 exists and can be checked. Five pixels round
    // up to an even row of six, and the sixth must not reach the target.
    DcTarget target(24, 8, 3, kBackground);
    ColorFillRecord fill = SolidFill(0, 250, 20, 128);
    const RECT rect{0, 0, 5, 3};
    FillRegionLayer(target.dc(), &rect, &fill);
    const std::vector<uint8_t> after = target.Snapshot();
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(target.At(after, 4, y), (std::array<int, 4>{128, 20, 250, -1}));
        EXPECT_EQ(target.At(after, 5, y), (std::array<int, 4>{10, 200, 50, -1}));
    }
}

TEST_F(RegionFillTest, NothingHappensWhenNotReadyForAnUnknownKindOrAnEmptyRectangle) {
    UseDepth(32);
    DcTarget target(32, 6, 6, kBackground);
    const std::vector<uint8_t> before = target.Snapshot();
    ColorFillRecord fill = ThreeStops(1);
    // An angle outside 0..359 acts as a probe: a linear fill that ran would write back 40, so the
    // 400 still there shows the call stopped before touching the record.
    fill.rotation = 400;
    const RECT rect{0, 0, 6, 6};
    RenderEngineState = 1;
    FillRegionLayer(target.dc(), &rect, &fill);
    EXPECT_EQ(fill.rotation, 400);
    RenderEngineState = 2;
    // The known kinds are 0 to 5, so 6 is the first unknown one.
    fill.kind = 6;
    FillRegionLayer(target.dc(), &rect, &fill);
    // Back to a valid kind, so that only the rectangle can stop the two calls that follow.
    fill.kind = 0;
    // The first has its right and bottom before its left and top; the second is four rows high but
    // has no width.
    const RECT inverted{5, 5, 2, 2}, empty{2, 2, 2, 6};
    FillRegionLayer(target.dc(), &inverted, &fill);
    FillRegionLayer(target.dc(), &empty, &fill);
    EXPECT_EQ(target.Snapshot(), before);
}

// The stop count is held to 1..7: a damaged count reads no stop past the record.
TEST_F(RegionFillTest, DamagedStopCountUsesTheStopsTheRecordHolds) {
    UseDepth(32);
    DcTarget damaged(32, 9, 9, kBackground), held(32, 9, 9, kBackground);
    ColorFillRecord fill = ThreeStops(5), seven = ThreeStops(5);
    // The remaining four of the seven slots are filled alike in both records, so the two pictures
    // can differ only through the count.
    for (int i = 3; i < 7; ++i)
        fill.stops[i] = seven.stops[i] = Stop(3600, 200, 90, 240, 10);
    // Held to the upper limit, 300 must act as 7 and paint what the second record paints.
    fill.stopCount = 300;
    seven.stopCount = 7;
    const RECT rect{0, 0, 9, 9};
    FillRegionLayer(damaged.dc(), &rect, &fill);
    FillRegionLayer(held.dc(), &rect, &seven);
    EXPECT_EQ(damaged.Snapshot(), held.Snapshot());
}

// Every kind over several stop sets (counts 1 to 7, opaque, mixed and clear levels, stops out
// of order and at one position), geometries and both depths, on a background whose every byte
// differs, with and without an elliptic clip: the bytes are kept as hashes in
// tests/fixtures/region_fill_hashes.txt, so a faster fill must give the same pixels.
// Re-bless with TAVIREX_REBLESS=1 only when a change of look is meant.
const char *const kHashFile = TAVIREX_FIXTURES "/region_fill_hashes.txt";

// One list of stops for the hash cases. Only the first count entries are given; the rest of the
// array is zero and is not copied into the fill.
struct StopSet {
    // Becomes part of the key in the hash file, so renaming a set orphans its recorded hashes.
    const char *name;
    int count;
    ColorStop stops[7];
};

// clang-format off
const StopSet kStopSets[] = {
    {"one opaque", 1, {Stop(0, 0, 250, 20, 128)}},
    {"one half", 1, {Stop(900, 128, 30, 160, 220)}},
    {"two opaque", 2, {Stop(0, 0, 255, 0, 40), Stop(3600, 0, 0, 255, 200)}},
    {"three mixed", 3, {Stop(0, 0, 250, 20, 128), Stop(1800, 60, 0, 100, 255), Stop(3600, 200, 90, 240, 10)}},
    {"five levels", 5, {Stop(300, 0, 10, 20, 30), Stop(1000, 40, 200, 10, 90), Stop(1700, 128, 255, 255, 0),
                        Stop(2500, 200, 0, 70, 250), Stop(3300, 255, 140, 60, 20)}},
    {"five opaque", 5, {Stop(0, 0, 10, 20, 30), Stop(700, 0, 200, 10, 90), Stop(1900, 0, 255, 255, 0),
                        Stop(2600, 0, 0, 70, 250), Stop(3600, 0, 140, 60, 20)}},
    {"seven unordered", 7, {Stop(0, 30, 1, 2, 3), Stop(1200, 0, 250, 240, 230), Stop(900, 90, 40, 80, 120),
                            Stop(1800, 10, 200, 100, 0), Stop(1800, 255, 0, 0, 255), Stop(3000, 170, 60, 220, 90),
                            Stop(2800, 5, 255, 128, 64)}},
};
// clang-format on

struct Geometry {
    uint16_t kind;
    // Varied only for the linear kind; the other geometries keep it at 0.
    int16_t angle;
    // Percent of the rectangle, and allowed to lie outside it: the circular cases include 150,
    // -20.
    int32_t centerX, centerY;
    int w, h;
};

// Each of the two sizes gives 1 solid, 10 linear, 5 circular and 3 other geometries. With the four
// large ones that makes 42, and with seven stop sets 294 hashes.
std::vector<Geometry> HashGeometries() {
    std::vector<Geometry> all;
    for (int size = 0; size < 2; ++size) {
        // One wide size and one tall, with odd sides, so that row padding at 24 bits and a centre
        // on a pixel are both exercised.
        const int w = size ? 19 : 37, h = size ? 29 : 23;
        all.push_back({0, 0, 0, 0, w, h});
        for (int16_t angle : {0, 90, 180, 270, 30, 135, 200, 300, 1, 359})
            all.push_back({1, angle, 0, 0, w, h});
        for (auto [cx, cy] : {std::pair{50, 50}, {25, 70}, {0, 0}, {100, 100}, {150, -20}})
            all.push_back({2, 0, cx, cy, w, h});
        for (uint16_t kind : {3, 4, 5})
            all.push_back({kind, 0, 0, 0, w, h});
    }
    // A few larger fills, where rows and columns mirrored about a centre are many.
    for (const Geometry &g : {Geometry{1, 30, 0, 0, 301, 203}, Geometry{2, 0, 50, 50, 301, 203},
                              Geometry{2, 0, 25, 70, 301, 203}, Geometry{5, 0, 0, 0, 301, 203}})
        all.push_back(g);
    return all;
}

// Takes the running hash, so several snapshots can be chained into one value. The order of the
// bytes, and of the snapshots, therefore matters.
uint64_t Fnv1a(uint64_t h, const std::vector<uint8_t> &bytes) {
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// Builds the key of a case, for example kind1_301x203_a30_c0,0_ followed by the stop set's name.
// The key must hold no white space, because the hash file is read back word by word, and it must
// be unique, because a later entry would replace an earlier one in the map.
std::string HashCaseName(const Geometry &g, const StopSet &s) {
    std::ostringstream name;
    name << "kind" << g.kind << "_" << g.w << "x" << g.h << "_a" << g.angle << "_c" << g.centerX << ","
         << g.centerY << "_" << CaseName(s.name);
    return name.str();
}

class RegionFillHashes : public RegionFillTest {
  protected:
    // A background whose bytes all differ from their neighbours, the fill at (5, 4).
    uint64_t PaintAndHash(const Geometry &g, const StopSet &s) {
        // Four paints go into this one value: both depths, each without and with the clip. A
        // mismatch thus names the geometry and the stop set, but not which of the four paints
        // differs.
        uint64_t hash = 14695981039346656037ull;
        for (int bits : {32, 24}) {
            UseDepth(bits);
            for (bool clipped : {false, true}) {
                // Leaves five columns to the left, four to the right, four rows above and three
                // below. The whole target is hashed, so a byte written outside the rectangle
                // changes the result too.
                DcTarget target(bits, g.w + 9, g.h + 7, kBackground);
                std::vector<uint8_t> bytes = target.Snapshot();
                // The values wrap at 256. A step of 37 alone would repeat every 256 bytes; the
                // second term shifts the pattern by 11 after each 32 bytes, for example 123 at
                // index 31 and 171 at index 32.
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = static_cast<uint8_t>(i * 37 + (i >> 5) * 11);
                HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(target.dc(), OBJ_BITMAP));
                SetBitmapBits(bitmap, static_cast<DWORD>(bytes.size()), bytes.data());
                HRGN clip = 0;
                if (clipped) {
                    // The ellipse starts left of and above the fill and ends one column short of
                    // its right edge but one row below its bottom, so the clip box and the
                    // rectangle each cut the other.
                    clip = CreateEllipticRgn(3, 2, g.w + 4, g.h + 5);
                    SelectClipRgn(target.dc(), clip);
                }
                // Built afresh for each paint, because FillRegionLayer may rewrite the rotation in
                // the record it is given.
                ColorFillRecord fill{};
                fill.kind = g.kind;
                fill.stopCount = static_cast<uint16_t>(s.count);
                for (int i = 0; i < s.count; ++i)
                    fill.stops[i] = s.stops[i];
                fill.rotation = g.angle;
                fill.centerX = g.centerX;
                fill.centerY = g.centerY;
                const RECT rect{5, 4, 5 + g.w, 4 + g.h};
                FillRegionLayer(target.dc(), &rect, &fill);
                // The handle is 0 in the unclipped pass, so it doubles as the flag for taking the
                // clip off and deleting the region.
                if (clip) {
                    SelectClipRgn(target.dc(), 0);
                    DeleteObject(clip);
                }
                hash = Fnv1a(hash, target.Snapshot());
            }
        }
        return hash;
    }
};

TEST_F(RegionFillHashes, EveryKindStopSetAndDepthPaintsTheRecordedBytes) {
    std::map<std::string, uint64_t> recorded;
    {
        // The block closes the input file before the same path may be opened for writing at the
        // end.
        std::ifstream in(kHashFile);
        std::string name;
        uint64_t hash = 0;
        // Each line holds a key and a hexadecimal hash. If the file cannot be opened the map stays
        // empty, and an ordinary run stops at the first case.
        while (in >> name >> std::hex >> hash)
            recorded[name] = hash;
    }
    const char *rebless = std::getenv("TAVIREX_REBLESS");
    // Only the exact value 1 counts; an empty or different value runs the normal comparison.
    const bool reblessing = rebless && std::strcmp(rebless, "1") == 0;
    std::ostringstream now;
    for (const Geometry &g : HashGeometries())
        for (const StopSet &s : kStopSets) {
            const std::string name = HashCaseName(g, s);
            const uint64_t hash = PaintAndHash(g, s);
            // The hexadecimal mode stays set on this stream, which does no harm to the sizes and
            // angles, as the name was formatted on a stream of its own.
            now << name << " " << std::hex << hash << "\n";
            // While re-blessing nothing is compared, so the run passes whatever was painted; the
            // check is the difference seen in the hash file.
            if (reblessing)
                continue;
            auto it = recorded.find(name);
            ASSERT_NE(it, recorded.end()) << name << " has no recorded hash: re-bless with TAVIREX_REBLESS=1";
            // A differing hash does not end the loop, so one run lists each case that changed,
            // whereas a missing entry stops the test at once.
            EXPECT_EQ(hash, it->second) << name << " paints other bytes";
        }
    if (reblessing) {
        // Opening for output empties the file first, so keys of cases that no longer exist
        // disappear along with the old hashes.
        std::ofstream out(kHashFile);
        out << now.str();
    }
}

} // namespace
