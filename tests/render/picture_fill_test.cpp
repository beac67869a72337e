// The picture fill of a character layer (the blend of the picture through the coverage, the
// three size modes against the picture renderer's own drawing, a missing picture) and the two
// tiling routines (partial last tiles, the column past the tile, rows never painted, tiles cut
// on their left and top).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/files/image_file.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "render/char_layers.h"
#include "render/char_raster.h"
#include "render/engine.h"
#include "render/picture_fill.h"
#include "render/picture_renderer.h"
#include "tests/render/dc_target.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

// Saves a w x h picture whose pixel (x, y) is colour(x, y) (0x00RRGGBB) as a 24-bit BMP.
template <class ColourAt> void SavePicture(const char *path, int w, int h, ColourAt colour) {
    DcTarget source(32, w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            SetPixel(source.dc(), x, y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
    ImageRecord record{};
    RECT r{0, 0, w, h};
    ASSERT_EQ(L_ScreenCaptureBitmap(source.dc(), &record.bitmap, &r), KIT_SUCCESS);
    ASSERT_EQ(L_SaveBitmap(path, &record.bitmap, FILE_BMP, 24, 0), KIT_SUCCESS);
    FreeImageRecord(&record);
}

// A cell buffer of either family filled with one background pixel (blue 10, green 200, red 50,
// fourth byte 40), as the character layers hand it over.
struct Cell {
    bool wide;
    int w, h, stride;
    std::vector<uint8_t> bytes;
    Cell(int bits, int width, int height) : wide(bits == 32), w(width), h(height) {
        stride = wide ? w * 4 : RoundUpToEven(w) * 3;
        bytes.resize(size_t(stride) * h);
        const uint8_t bg[4] = {10, 200, 50, 40};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < stride; ++x)
                bytes[size_t(y) * stride + x] = wide ? bg[x % 4] : bg[x % 3];
    }
    std::array<int, 4> At(int x, int y) const {
        const uint8_t *p = bytes.data() + size_t(y) * stride + size_t(x) * (wide ? 4 : 3);
        return {p[0], p[1], p[2], wide ? p[3] : -1};
    }
};

ImageFillRecord PictureFill(const char *path, int16_t mode, int w, int h) {
    ImageFillRecord fill{};
    fill.placement = mode;
    fill.cropLeft = 0;
    fill.cropTop = 0;
    fill.cropRight = w - 1;
    fill.cropBottom = h - 1;
    std::strncpy(fill.path, path, sizeof(fill.path) - 1);
    return fill;
}

class PictureFillTest : public EngineFolderTest {
  protected:
    PictureFillTest() : EngineFolderTest("picfill") {}

    // What the picture renderer draws of fill into rect of a black surface of the display
    // depth: the reference the fill's work bitmap must hold.
    std::vector<uint8_t> Reference(DcTarget &surface, const ImageFillRecord &fill, RECT rect) {
        ImageFillRecord copy = fill;
        DrawImageObject(surface.dc(), &rect, &copy, nullptr, 0, nullptr, 0);
        return surface.Snapshot();
    }
};

// Solid picture red 200, green 100, blue 40 over the background above.
struct BlendCase {
    int32_t c;
    int16_t level;
    int32_t bevelStyle;
    int32_t shade;
    std::array<int, 4> bgra;
};

const BlendCase kBlendCases[] = {
    {255, 0, -1, 0, {40, 100, 200, 0}},    // exactly the picture; fourth byte 0
    {128, 0, -1, 0, {17, 174, 87, 127}},   // weight 128 x 128 / 65025, about a quarter
    {1, 0, -1, 0, {10, 199, 50, 1}},       //
    {0, 0, -1, 0, {10, 200, 50, 40}},      // no coverage: untouched
    {255, 255, -1, 0, {10, 200, 50, 255}}, // invisible: colours stay, fourth byte the coverage
    {128, 255, -1, 0, {10, 200, 50, 128}}, //
    {200, 0, 0, 220, {6, 94, 140, 43}},    // bevel style 0 darkens by 255 - m
    {200, 0, 1, 220, {8, 162, 81, 190}},   // style 1 darkens as well
    {200, 0, 2, 220, {18, 172, 91, 190}},  // other styles only weigh
};

TEST_F(PictureFillTest, BlendsThePictureThroughTheCoverageAtBothDepths) {
    SavePicture("solid.bmp", 6, 6, [](int, int) { return 0xC86428u; });
    for (int bits : {32, 24}) {
        StartAt(bits);
        for (const BlendCase &k : kBlendCases) {
            SCOPED_TRACE(testing::Message()
                         << bits << " bits, c " << k.c << " level " << k.level << " style " << k.bevelStyle);
            Cell cell(bits, 5, 4);
            ImageFillRecord fill = PictureFill("solid.bmp", 0, 6, 6);
            fill.transparency = k.level;
            const int32_t coverage[2] = {k.c, k.c};
            const int32_t shade[2] = {k.shade, k.shade};
            FillCoverageWithPicture(5, 4, cell.bytes.data(), 2, 1, coverage, 2, 1, 10, 0, &fill, k.bevelStyle,
                                    k.bevelStyle == -1 ? nullptr : shade);
            std::array<int, 4> want = k.bgra;
            if (bits == 24)
                want[3] = -1;
            EXPECT_EQ(cell.At(2, 1), want);
            EXPECT_EQ(cell.At(3, 1), want);
            // Outside the coverage rectangle nothing changes.
            EXPECT_EQ(cell.At(1, 1), (std::array<int, 4>{10, 200, 50, bits == 32 ? 40 : -1}));
            EXPECT_EQ(cell.At(4, 1), (std::array<int, 4>{10, 200, 50, bits == 32 ? 40 : -1}));
            EXPECT_EQ(cell.At(2, 0), (std::array<int, 4>{10, 200, 50, bits == 32 ? 40 : -1}));
            EXPECT_EQ(cell.At(2, 2), (std::array<int, 4>{10, 200, 50, bits == 32 ? 40 : -1}));
        }
    }
}

// A partial level weighs the renderer's pixel (itself drawn with that level over black) once more.
TEST_F(PictureFillTest, PartialLevelWeighsTheDrawnPixelByTheLevel) {
    SavePicture("solid.bmp", 6, 6, [](int, int) { return 0xC86428u; });
    ImageFillRecord fill = PictureFill("solid.bmp", 0, 6, 6);
    fill.transparency = 100;
    DcTarget surface(32, 1, 1, 0);
    const std::vector<uint8_t> p = Reference(surface, fill, RECT{0, 0, 0, 0});
    Cell cell(32, 1, 1);
    const int32_t coverage[1] = {255};
    FillCoverageWithPicture(1, 1, cell.bytes.data(), 1, 1, coverage, 0, 0, 10, 0, &fill, -1, nullptr);
    const double a = 155 / 255.0;
    const uint8_t bg[4] = {10, 200, 50, 40};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cell.At(0, 0)[i], static_cast<int>(p[i] * a + bg[i] * (1.0 - a))) << i;
    EXPECT_EQ(cell.At(0, 0)[3], static_cast<int>(255 * (1.0 - a)));
}

TEST_F(PictureFillTest, MissingPictureOrEngineNotReadyLeavesTheLayer) {
    Cell cell(32, 4, 4);
    const std::vector<uint8_t> before = cell.bytes;
    const int32_t coverage[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                  255, 255, 255, 255, 255, 255, 255, 255};
    ImageFillRecord fill = PictureFill("nowhere.bmp", 0, 4, 4);
    FillCoverageWithPicture(4, 4, cell.bytes.data(), 4, 4, coverage, 0, 0, 10, 0, &fill, -1, nullptr);
    EXPECT_EQ(cell.bytes, before);
    SavePicture("solid.bmp", 6, 6, [](int, int) { return 0xC86428u; });
    fill = PictureFill("solid.bmp", 0, 4, 4);
    RenderEngineState = 1;
    FillCoverageWithPicture(4, 4, cell.bytes.data(), 4, 4, coverage, 0, 0, 10, 0, &fill, -1, nullptr);
    RenderEngineState = 2;
    EXPECT_EQ(cell.bytes, before);
}

uint32_t Pattern(int x, int y) {
    return 0x100000u * uint32_t(x + 1) + 0x000600u * uint32_t(y + 1) + 0x21u;
}

// Full coverage at level 0 puts the work bitmap itself into the cell: compare it with the
// renderer's drawing for each size mode.
TEST_F(PictureFillTest, StretchModeDrawsThePictureOverTheLayer) {
    SavePicture("pattern.bmp", 8, 8, Pattern);
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        StartAt(bits);
        const int cw = 7, ch = 6, pw = bits == 32 ? cw : RoundUpToEven(cw);
        ImageFillRecord fill = PictureFill("pattern.bmp", 0, 8, 8);
        DcTarget surface(bits, pw, ch, 0);
        const std::vector<uint8_t> ref = Reference(surface, fill, RECT{0, 0, pw - 1, ch - 1});
        Cell cell(bits, cw, ch);
        std::vector<int32_t> coverage(size_t(cw) * ch, 255);
        FillCoverageWithPicture(cw, ch, cell.bytes.data(), cw, ch, coverage.data(), 0, 0, 10, 0, &fill, -1,
                                nullptr);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                std::array<int, 4> want = surface.At(ref, x, y);
                want[3] = bits == 32 ? 0 : -1;
                ASSERT_EQ(cell.At(x, y), want) << x << "," << y;
            }
    }
}

// Crop of 10 x 10 and line top -4: the tile grid starts 4 rows above the layer, so its top row
// shows row 4 of the tile; the tile period is the crop size, though each tile is drawn 11 wide.
TEST_F(PictureFillTest, TileModeStartsTheGridAtTheLineTop) {
    SavePicture("pattern.bmp", 10, 10, Pattern);
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        StartAt(bits);
        const int cw = 13, ch = 25;
        ImageFillRecord fill = PictureFill("pattern.bmp", 1, 10, 10);
        DcTarget surface(bits, 12, 12, 0);
        const std::vector<uint8_t> ref = Reference(surface, fill, RECT{0, 0, 10, 10});
        Cell cell(bits, cw, ch);
        std::vector<int32_t> coverage(size_t(cw) * ch, 255);
        FillCoverageWithPicture(cw, ch, cell.bytes.data(), cw, ch, coverage.data(), 0, 0, 10, -4, &fill, -1,
                                nullptr);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                std::array<int, 4> want = surface.At(ref, x % 10, (y + 4) % 10);
                want[3] = bits == 32 ? 0 : -1;
                ASSERT_EQ(cell.At(x, y), want) << x << "," << y;
            }
    }
}

// Line height 40, line top -10, coverage height 20: the crop's rows from a quarter to three
// quarters are drawn over 28 rows, of which the top 20 remain; the record is restored.
TEST_F(PictureFillTest, LineModeDrawsTheLayersShareOfTheCrop) {
    SavePicture("tall.bmp", 8, 40, Pattern);
    const int cw = 8, ch = 20;
    ImageFillRecord fill = PictureFill("tall.bmp", 2, 8, 40);
    ImageFillRecord narrowed = fill;
    narrowed.cropTop = 10;
    narrowed.cropBottom = 30;
    DcTarget surface(32, cw, 28, 0);
    const std::vector<uint8_t> ref = Reference(surface, narrowed, RECT{0, 0, cw - 1, ch + 7});
    Cell cell(32, cw, ch);
    std::vector<int32_t> coverage(size_t(cw) * ch, 255);
    const ImageFillRecord before = fill;
    FillCoverageWithPicture(cw, ch, cell.bytes.data(), cw, ch, coverage.data(), 0, 0, 40, -10, &fill, -1,
                            nullptr);
    EXPECT_EQ(std::memcmp(&fill, &before, sizeof(fill)), 0);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            std::array<int, 4> want = surface.At(ref, x, y);
            want[3] = 0;
            ASSERT_EQ(cell.At(x, y), want) << x << "," << y;
        }
}

// A character face whose fill slot holds a picture is painted with it through the layer painter.
TEST_F(PictureFillTest, PictureFilledFaceLayerShowsThePicture) {
    SavePicture("solid.bmp", 6, 6, [](int, int) { return 0xC86428u; });
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        StartAt(bits);
        const CharCellLayout savedLayout = EngineCharLayout;
        const FillSlot savedFace = EngineCharRecord.format.face;
        EngineCharLayout.CW = 7;
        EngineCharLayout.CH = 5;
        EngineCharLayout.L = 5;
        EngineCharLayout.Base = 4;
        EngineCharLayout.A4 = 4;
        FillSlot &face = EngineCharRecord.format.face;
        face = FillSlot{};
        face.fillKind = 1;
        face.fill.image = PictureFill("solid.bmp", 0, 6, 6);
        const int stride = bits == 32 ? 7 * 4 : RoundUpToEven(7) * 3;
        std::memset(VrnMemResult, 0x11, size_t(stride) * 5);
        const int32_t coverage[6] = {255, 255, 255, 255, 0, 255};
        PaintFaceLayer(coverage, 3, 2, 2, 1);
        auto at = [&](int x, int y) {
            const uint8_t *p = VrnMemResult + size_t(y) * stride + size_t(x) * (bits / 8);
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        EXPECT_EQ(at(2, 1), (std::array<int, 3>{40, 100, 200}));
        EXPECT_EQ(at(4, 2), (std::array<int, 3>{40, 100, 200}));
        EXPECT_EQ(at(3, 2), (std::array<int, 3>{0x11, 0x11, 0x11})); // no coverage
        EXPECT_EQ(at(1, 1), (std::array<int, 3>{0x11, 0x11, 0x11})); // outside the layer
        EngineCharRecord.format.face = savedFace;
        EngineCharLayout = savedLayout;
    }
}

// ---- Tiling ---------------------------------------------------------------------------------

// Source pixel (x, y) of a 4 x 4 source; column 3 lies right of a 3 x 3 tile.
uint32_t SourcePixel(int x, int y) {
    return 0x00100000u * uint32_t(x + 1) + 0x00001000u * uint32_t(y + 1) + 0x07u;
}

using TilingTest = PictureFillTest;

TEST_F(TilingTest, TileBlitLaysPartialTilesAndLeavesTheBottomRow) {
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        StartAt(bits);
        DcTarget source(bits, 4, 4, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t c = SourcePixel(x, y);
                SetPixel(source.dc(), x, y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
            }
        DcTarget dest(bits, 12, 12, 0x00EEEEEE);
        const RECT destRect{0, 0, 9, 9}, sourceRect{0, 0, 2, 2};
        TileBlit(dest.dc(), &destRect, source.dc(), &sourceRect);
        const std::vector<uint8_t> got = dest.Snapshot();
        const std::vector<uint8_t> src = source.Snapshot();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                std::array<int, 4> want;
                if (y >= 9 || x >= 10)
                    want = {0xEE, 0xEE, 0xEE, bits == 32 ? 0 : -1};
                else
                    want = source.At(src, x == 9 ? 3 : x % 3, y % 3); // column 9 from past the tile
                ASSERT_EQ(dest.At(got, x, y), want) << x << "," << y;
            }
    }
}

TEST_F(TilingTest, BlitTileClippedCutsWithoutMovingTheSource) {
    DcTarget source(32, 4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t c = SourcePixel(x, y);
            SetPixel(source.dc(), x, y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
    const std::vector<uint8_t> src = source.Snapshot();
    struct Case {
        int x, y;
        std::vector<std::array<int, 3>> copied; // dest x, dest y, source index x + 4y
    };
    const RECT clip{2, 2, 6, 6};
    const Case cases[] = {
        // Cut on the left and top: columns 2..3 and rows 2..3 from source (0, 0) on.
        {0, 1, {{2, 2, 0}, {3, 2, 1}, {2, 3, 4}, {3, 3, 5}}},
        // Not cut: four columns (0..3 of the source), three rows.
        {3, 3, {{3, 3, 0}, {6, 3, 3}, {3, 5, 8}, {6, 5, 11}}},
        // Skipped: left of the clip, above it, right of it, below it.
        {-2, 3, {}},
        {3, -2, {}},
        {7, 3, {}},
        {3, 7, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        DcTarget dest(32, 10, 10, 0x00EEEEEE);
        const std::vector<uint8_t> before = dest.Snapshot();
        BlitTileClipped(dest.dc(), c.x, c.y, &clip, source.dc(), 0, 0, 3, 3);
        const std::vector<uint8_t> got = dest.Snapshot();
        for (const auto &p : c.copied)
            EXPECT_EQ(dest.At(got, p[0], p[1]), source.At(src, p[2] % 4, p[2] / 4));
        int changed = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inClip = x >= 2 && x <= 6 && y >= 2 && y < 6;
                if (dest.At(got, x, y) != dest.At(before, x, y)) {
                    ++changed;
                    EXPECT_TRUE(inClip) << x << "," << y;
                }
            }
        EXPECT_EQ(changed == 0, c.copied.empty());
    }
}

TEST_F(TilingTest, NothingIsTiledWhenNotReadyOrTheTileIsEmpty) {
    DcTarget source(32, 4, 4, 0x00123456);
    DcTarget dest(32, 8, 8, 0x00EEEEEE);
    const std::vector<uint8_t> before = dest.Snapshot();
    const RECT destRect{0, 0, 7, 7}, tile{0, 0, 2, 2}, empty{2, 0, 1, 2};
    RenderEngineState = 1;
    TileBlit(dest.dc(), &destRect, source.dc(), &tile);
    RenderEngineState = 2;
    TileBlit(dest.dc(), &destRect, source.dc(), &empty);
    EXPECT_EQ(dest.Snapshot(), before);
}

} // namespace
