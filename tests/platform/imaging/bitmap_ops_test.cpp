// Painting kit bitmaps into DCs, device bitmaps both ways, capture, and the in-place
// mirror, flip, invert and resample calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

// Every pixel of the test picture differs from its neighbours.
Bgra Pattern(int x, int y) {
    // Blue falls and green rises with the row, red rises with the column, so a pixel from the
    // wrong place has the wrong colour. The values fit in a byte for x up to 6 and y up to 4,
    // which covers the largest picture here, 7 x 5.
    return Bgra{uint8_t(200 - 30 * y), uint8_t(20 + 50 * y), uint8_t(10 + 40 * x), 255};
}

// Alpha is dropped because GetPixel's COLORREF has none.
COLORREF Ref(const Bgra &c) {
    return RGB(c.r, c.g, c.b);
}

// A memory DC on a black device bitmap of the given depth.
struct Canvas {
    HDC dc = 0;
    HBITMAP bmp = 0;
    // What the DC held before, kept so the destructor can put it back.
    HGDIOBJ old = 0;
    Canvas(int w, int h, int bits) {
        dc = CreateCompatibleDC(0);
        // No pixel data is given. The tests compare unpainted pixels with black, so they depend on
        // a new bitmap starting black.
        bmp = CreateBitmap(w, h, 1, UINT(bits), nullptr);
        old = SelectObject(dc, bmp);
    }
    ~Canvas() {
        // The bitmap must be out of the DC before it is deleted, since GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // A copy would release the same DC and bitmap a second time.
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;
};

struct PaintCase {
    std::string name;
    int dcBits;
    bool bottomUp;
    int scale; // destination pixels per source pixel
};

// Both depths meet both row orders, once at one to one and once stretched by a whole factor, so
// each expected pixel has exactly one source pixel.
const PaintCase kPaints[] = {
    {"24-bit DC, rows top first, one to one", 24, false, 1},
    {"24-bit DC, rows bottom first, one to one", 24, true, 1},
    {"32-bit DC, rows top first, one to one", 32, false, 1},
    {"32-bit DC, rows bottom first, one to one", 32, true, 1},
    {"24-bit DC, rows top first, stretched three times", 24, false, 3},
    {"24-bit DC, rows bottom first, stretched three times", 24, true, 3},
    {"32-bit DC, rows top first, stretched twice", 32, false, 2},
    {"32-bit DC, rows bottom first, stretched twice", 32, true, 2},
};

class PaintTest : public ImagingTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(PaintTest, SourceRectangleLandsStretchedInTheDestination) {
    const PaintCase &c = GetParam();
    // The picture has 24 bits in every case, so the 32-bit DCs also test a change of depth.
    KitBitmap b = MakeBitmap(5, 4, 24, Pattern, c.bottomUp);
    Canvas canvas(20, 20, c.dcBits);
    const RECT src{1, 1, 4, 4}; // right and bottom exclusive: 3 x 3 pixels
    // At scale 3 this is {2, 3, 11, 12}, which leaves unpainted canvas on all four sides.
    const RECT dst{2, 3, 2 + 3 * c.scale, 3 + 3 * c.scale};
    ASSERT_EQ(L_PaintDC(canvas.dc, &b, &src, nullptr, &dst, nullptr, SRCCOPY), KIT_SUCCESS);
    // The whole canvas is checked, not just the rectangle, so painting outside it fails too.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            const bool inside = x >= dst.left && x < dst.right && y >= dst.top && y < dst.bottom;
            // Steps back from the destination to the source, whose rectangle starts at (1, 1). At
            // scale 3, (7, 3) gives 1 + 5 / 3 = 2 and 1 + 0 / 3 = 1, so Pattern(2, 1) is expected
            // there.
            const COLORREF want =
                inside ? Ref(Pattern(1 + (x - dst.left) / c.scale, 1 + (y - dst.top) / c.scale))
                       : RGB(0, 0, 0);
            ASSERT_EQ(GetPixel(canvas.dc, x, y), want) << "at " << x << "," << y;
        }
    L_FreeBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(Paint, PaintTest, ::testing::ValuesIn(kPaints),
                         [](const auto &info) { return CaseName(info.param.name); });

// With sourceClip set, clip is in picture coordinates and is passed beside the source rectangle;
// otherwise it is in DC coordinates and is passed beside the destination.
struct ClipCase {
    std::string name;
    bool sourceClip;
    RECT clip;
    RECT painted; // destination pixels expected to change
};

// The painting doubles {0, 0, 4, 3} into {8, 10, 16, 16}. A source clip {2, 1, 4, 3} therefore
// lands at 8 + 2 * 2 = 12, 10 + 1 * 2 = 12, 8 + 4 * 2 = 16 and 10 + 3 * 2 = 16. The second clip is
// first cut to {3, 2, 4, 3}; the third loses its part below the destination's bottom at 16.
const ClipCase kClips[] = {
    {"source clip paints only that part of the picture", true, {2, 1, 4, 3}, {12, 12, 16, 16}},
    {"source clip beyond the source rectangle is cut to it", true, {3, 2, 9, 9}, {14, 14, 16, 16}},
    {"destination clip limits the painting", false, {11, 12, 13, 20}, {11, 12, 13, 16}},
};

class PaintClipTest : public ImagingTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(PaintClipTest, OnlyTheClippedPartIsPainted) {
    const ClipCase &c = GetParam();
    KitBitmap b = MakeBitmap(5, 4, 32, Pattern);
    Canvas canvas(20, 20, 32);
    const RECT src{0, 0, 4, 3};
    const RECT dst{8, 10, 16, 16}; // twice the size
    ASSERT_EQ(L_PaintDC(canvas.dc, &b, &src, c.sourceClip ? &c.clip : nullptr, &dst,
                        c.sourceClip ? nullptr : &c.clip, SRCCOPY),
              KIT_SUCCESS);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            const bool painted =
                x >= c.painted.left && x < c.painted.right && y >= c.painted.top && y < c.painted.bottom;
            // Clipping must not move or rescale the picture, so the source pixel is worked out
            // from dst and not from the clip. The destination clip starts at x 11, halfway through
            // source pixel (11 - 8) / 2 = 1.
            const COLORREF want =
                painted ? Ref(Pattern((x - dst.left) / 2, (y - dst.top) / 2)) : RGB(0, 0, 0);
            ASSERT_EQ(GetPixel(canvas.dc, x, y), want) << "at " << x << "," << y;
        }
    // The DC's own clipping is as it was.
    RECT box;
    // A clip left behind in the DC would make this box narrower than the canvas; the third case
    // would leave it 2 wide.
    GetClipBox(canvas.dc, &box);
    EXPECT_EQ(box.right - box.left, 20);
    L_FreeBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(Clip, PaintClipTest, ::testing::ValuesIn(kClips),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ImagingTest, PaintingARedFirstBitmapShowsItsRealColours) {
    KitBitmap b = MakeBitmap(2, 2, 24, Pattern);
    // Only the label changes, so the byte Pattern stored as blue now counts as red. The expected
    // colour is therefore read back with PixelAt instead of taken from Pattern.
    b.colorOrder = KIT_ORDER_RGB; // the same bytes now read red first
    Canvas canvas(4, 4, 32);
    // Without rectangles the picture goes one to one to the top left corner. Stretched over the 4
    // x 4 canvas, (1, 1) would show source pixel (0, 0) instead.
    ASSERT_EQ(L_PaintDC(canvas.dc, &b, nullptr, nullptr, nullptr, nullptr, SRCCOPY), KIT_SUCCESS);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), Ref(PixelAt(b, 1, 1)));
    L_FreeBitmap(&b);
}

struct DdbCase {
    std::string name;
    int bits;
    bool bottomUp;
};

const DdbCase kDdbs[] = {
    {"24 bits, rows top first", 24, false},
    {"24 bits, rows bottom first", 24, true},
    {"32 bits, rows top first", 32, false},
    {"32 bits, rows bottom first", 32, true},
};

// Seven pixels at 24 bits take 21 bytes, padded to 24, so code that takes rows to be packed shifts
// each row after the first.
class DdbTest : public ImagingTest, public ::testing::WithParamInterface<DdbCase> {
  protected:
    // An odd width so 24-bit rows carry padding.
    KitBitmap Picture() const { return MakeBitmap(7, 5, GetParam().bits, Pattern, GetParam().bottomUp); }
};

TEST_P(DdbTest, ConvertToAndFromADeviceBitmapKeepsEveryPixel) {
    // Only the DC is needed here; the device bitmap's size comes from the picture, as the 7 x 5
    // check below shows.
    Canvas canvas(1, 1, 32);
    KitBitmap b = Picture();
    HBITMAP device = L_ConvertToDDB(canvas.dc, &b);
    ASSERT_NE(device, 0u);
    EXPECT_TRUE(b.flags & KIT_BITMAP_ALLOCATED) << "the kit bitmap stays";
    BITMAP bm{};
    // GetObject returns the number of bytes it filled in, so a full structure also proves the
    // handle is a bitmap.
    ASSERT_EQ(GetObject(device, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 5);
    KitBitmap back{};
    ASSERT_EQ(L_ConvertFromDDB(canvas.dc, &back, device, 0), KIT_SUCCESS);
    EXPECT_EQ(GetObjectType(device), DWORD(OBJ_BITMAP)) << "a copy leaves the device bitmap";
    ASSERT_EQ(back.width, 7);
    ASSERT_EQ(back.height, 5);
    // The trip there and back has to be exact in both depths and row orders, with no tolerance.
    EXPECT_EQ(LargestDifference(b, back, false), 0);
    // Both Convert calls copy, so the test owns three things at the end and frees each of them.
    DeleteObject(device);
    L_FreeBitmap(&back);
    L_FreeBitmap(&b);
}

TEST_P(DdbTest, ChangeHandsThePixelsOverBothWays) {
    KitBitmap b = Picture();
    KitBitmap original{};
    // L_ChangeToDDB takes the pixels out of b, so the copy to compare with has to be made first.
    ASSERT_EQ(L_CopyBitmap(&original, &b), KIT_SUCCESS);
    HBITMAP device = L_ChangeToDDB(0, &b);
    ASSERT_NE(device, 0u);
    // After the change b holds no pixels, which is why it is not freed at the end.
    EXPECT_FALSE(b.flags & KIT_BITMAP_ALLOCATED);
    EXPECT_EQ(b.pixels, 0u);
    KitBitmap back{};
    ASSERT_EQ(L_ChangeFromDDB(0, &back, device, 0), KIT_SUCCESS);
    // GetObjectType gives 0 for a handle that no longer exists. The test must not delete the
    // device bitmap itself after this call.
    EXPECT_EQ(GetObjectType(device), 0u) << "the device bitmap passed to the kit";
    EXPECT_EQ(LargestDifference(original, back, false), 0);
    L_FreeBitmap(&back);
    L_FreeBitmap(&original);
}

INSTANTIATE_TEST_SUITE_P(Ddb, DdbTest, ::testing::ValuesIn(kDdbs),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ImagingTest, ConvertFromDdbRefusesAMissingDeviceBitmap) {
    KitBitmap back{};
    EXPECT_EQ(L_ConvertFromDDB(0, &back, 0, 0), KIT_ERR_BAD_ARGUMENT);
    // Here back still has no pixels. This call returns a handle, so it reports failure as 0 and
    // not as an error code.
    EXPECT_EQ(L_ConvertToDDB(0, &back), 0u);
}

TEST_F(ImagingTest, CaptureTakesARectangleOfAMemoryDc) {
    KitBitmap b = MakeBitmap(6, 5, 24, Pattern);
    Canvas canvas(10, 10, 32);
    // Six by five, the size of the picture, so it is painted without stretching.
    const RECT at{3, 2, 9, 7};
    ASSERT_EQ(L_PaintDC(canvas.dc, &b, nullptr, nullptr, &at, nullptr, SRCCOPY), KIT_SUCCESS);
    KitBitmap shot{};
    // The rectangle starts one pixel right of and below the painted picture's corner, so shot
    // pixel (0, 0) is Pattern(1, 1). Its right and bottom are exclusive: 8 - 4 = 4 wide, 6 - 3 = 3
    // high.
    const RECT part{4, 3, 8, 6};
    ASSERT_EQ(L_ScreenCaptureBitmap(canvas.dc, &shot, &part), KIT_SUCCESS);
    ASSERT_EQ(shot.width, 4);
    ASSERT_EQ(shot.height, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(PixelAt(shot, x, y), Pattern(x + 1, y + 1)) << "at " << x << "," << y;
    L_FreeBitmap(&shot);
    L_FreeBitmap(&b);
}

TEST_F(ImagingTest, CaptureOfTheScreenDcMatchesItsPixels) {
    HDC screen = GetDC(0);
    ASSERT_NE(screen, 0u);
    KitBitmap shot{};
    const RECT part{10, 20, 18, 25};
    ASSERT_EQ(L_ScreenCaptureBitmap(screen, &shot, &part), KIT_SUCCESS);
    ASSERT_EQ(shot.width, 8);
    ASSERT_EQ(shot.height, 5);
    // The expected colours are read from the same DC, so the test holds whatever the screen shows,
    // as long as nothing draws between the capture and this loop.
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(Ref(PixelAt(shot, x, y)), GetPixel(screen, 10 + x, 20 + y));
    ReleaseDC(0, screen);
    L_FreeBitmap(&shot);
}

TEST_F(ImagingTest, CaptureRefusesAnEmptyRectangle) {
    Canvas canvas(4, 4, 32);
    KitBitmap shot{};
    // No width but a height of 2: one empty side is enough for the refusal.
    const RECT empty{2, 2, 2, 4};
    EXPECT_EQ(L_ScreenCaptureBitmap(canvas.dc, &shot, &empty), KIT_ERR_BAD_ARGUMENT);
}

struct InPlaceCase {
    std::string name;
    int (*call)(KitBitmap *);
    int bits;
    bool bottomUp;
    // The picture's pixel that lands at (x, y) of a w x h picture, and whether it is inverted.
    int (*fromX)(int x, int w);
    // Both functions go from the result back to the source, so the test can walk the result and
    // look up what belongs at each place.
    int (*fromY)(int y, int h);
    bool inverted;
};

int Same(int v, int) {
    return v;
}
// With n = 5, 0 gives 4, 2 stays in the middle and 4 gives 0.
int Mirrored(int v, int n) {
    return n - 1 - v;
}

const InPlaceCase kInPlace[] = {
    {"reverse mirrors left and right, 24 bits", L_ReverseBitmap, 24, false, Mirrored, Same, false},
    {"reverse mirrors left and right, rows bottom first", L_ReverseBitmap, 32, true, Mirrored, Same, false},
    {"flip turns top and bottom, 24 bits", L_FlipBitmap, 24, false, Same, Mirrored, false},
    {"flip turns top and bottom, rows bottom first", L_FlipBitmap, 32, true, Same, Mirrored, false},
    {"invert turns each colour to its opposite, 24 bits", L_InvertBitmap, 24, false, Same, Same, true},
    {"invert turns each colour to its opposite, 32 bits", L_InvertBitmap, 32, true, Same, Same, true},
};

class InPlaceTest : public ImagingTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(InPlaceTest, EveryPixelMovesOrChangesAsTheCallSays) {
    const InPlaceCase &c = GetParam();
    // The alpha of 99 is neither clear nor opaque, so a 32-bit call that resets or inverts it is
    // caught.
    auto colour = [](int x, int y) { return Bgra{uint8_t(x * 30), uint8_t(y * 40), uint8_t(x * 7 + y), 99}; };
    // Five pixels at 24 bits are 15 bytes and one of padding, so a mirror that counted the padding
    // as picture would show wrong colours.
    KitBitmap b = MakeBitmap(5, 3, c.bits, colour, c.bottomUp);
    ASSERT_EQ(c.call(&b), KIT_SUCCESS);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
            Bgra want = colour(c.fromX(x, 5), c.fromY(y, 3));
            // Only the colours are inverted; alpha stays as it was.
            if (c.inverted)
                want = Bgra{uint8_t(255 - want.b), uint8_t(255 - want.g), uint8_t(255 - want.r), want.a};
            // There is no alpha at 24 bits, and PixelAt then reports 255.
            if (c.bits == 24)
                want.a = 255;
            EXPECT_EQ(PixelAt(b, x, y), want) << "at " << x << "," << y;
        }
    L_FreeBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(InPlace, InPlaceTest, ::testing::ValuesIn(kInPlace),
                         [](const auto &info) { return CaseName(info.param.name); });

struct ResampleCase {
    std::string name;
    int fromW, fromH, toW, toH;
    int bits;
    bool bottomUp;
};

// Most ratios are not whole, such as 1024 / 98, so source pixels are shared between result pixels.
// The last case shrinks one side and enlarges the other in a single call.
const ResampleCase kResamples[] = {
    {"page thumbnail from 1024 x 768", 1024, 768, 98, 74, 24, false},
    {"catalogue thumbnail 59 x 45", 640, 480, 59, 45, 24, true},
    {"catalogue thumbnail 60 x 45", 800, 600, 60, 45, 32, false},
    {"enlarged", 10, 8, 37, 29, 24, false},
    {"narrower but taller", 50, 10, 7, 33, 32, true},
};

class ResampleTest : public ImagingTest, public ::testing::WithParamInterface<ResampleCase> {};

TEST_P(ResampleTest, OneColourStaysThatColourAtTheNewSize) {
    const ResampleCase &c = GetParam();
    // Four different values, so swapped channels show. If the weights of a result pixel did not
    // add up to the whole, the flat colour would drift, say from 17 to 16.
    const Bgra colour{17, 140, 233, 77};
    KitBitmap b = MakeBitmap(
        c.fromW, c.fromH, c.bits, [&](int, int) { return colour; }, c.bottomUp);
    ASSERT_EQ(L_ResampleBitmap(&b, c.toW, c.toH), KIT_SUCCESS);
    ASSERT_EQ(b.width, c.toW);
    ASSERT_EQ(b.height, c.toH);
    EXPECT_EQ(b.bitsPerPixel, c.bits);
    // Resampling keeps the row order the picture came with.
    EXPECT_EQ(b.viewPerspective, c.bottomUp ? KIT_BOTTOM_LEFT : KIT_TOP_LEFT);
    const Bgra want{colour.b, colour.g, colour.r, uint8_t(c.bits == 32 ? colour.a : 255)};
    for (int y = 0; y < c.toH; y++)
        for (int x = 0; x < c.toW; x++)
            ASSERT_EQ(PixelAt(b, x, y), want) << "at " << x << "," << y;
    L_FreeBitmap(&b);
}

TEST_P(ResampleTest, TopAndBottomStayWhereTheyWere) {
    const ResampleCase &c = GetParam();
    // Upper half white, lower half black: the thumbnail's first row is still white.
    KitBitmap b = MakeBitmap(
        c.fromW, c.fromH, c.bits,
        [&](int, int y) {
            // The three colours are equal in each half, so checking green alone is enough below.
            return y < c.fromH / 2 ? Bgra{255, 255, 255, 255} : Bgra{0, 0, 0, 255};
        },
        c.bottomUp);
    ASSERT_EQ(L_ResampleBitmap(&b, c.toW, c.toH), KIT_SUCCESS);
    // The opposite corners are checked, so a result turned upside down fails in either row order.
    EXPECT_EQ(PixelAt(b, 0, 0).g, 255);
    EXPECT_EQ(PixelAt(b, c.toW - 1, c.toH - 1).g, 0);
    L_FreeBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(Resample, ResampleTest, ::testing::ValuesIn(kResamples),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ImagingTest, HalvingAveragesEachTwoByTwoBlock) {
    KitBitmap b = MakeBitmap(4, 2, 24, [](int x, int y) {
        // The averages come out whole, so no rounding rule is involved. Merely picking one pixel
        // of the first block would give 0, 60, 10 or 70, never 35.
        return Bgra{uint8_t(x * 60 + y * 10), 0, 0, 255};
    });
    ASSERT_EQ(L_ResampleBitmap(&b, 2, 1), KIT_SUCCESS);
    EXPECT_EQ(PixelAt(b, 0, 0).b, 35);  // (0 + 60 + 10 + 70) / 4
    EXPECT_EQ(PixelAt(b, 1, 0).b, 155); // (120 + 180 + 130 + 190) / 4
    L_FreeBitmap(&b);
}

TEST_F(ImagingTest, ResampleRefusesANonPositiveSizeAndKeepsThePicture) {
    KitBitmap b = MakeBitmap(4, 4, 24, Pattern);
    // One bad side is enough, even though the height of 3 is valid.
    EXPECT_EQ(L_ResampleBitmap(&b, 0, 3), KIT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(b.width, 4);
    EXPECT_TRUE(b.flags & KIT_BITMAP_ALLOCATED);
    L_FreeBitmap(&b);
}

struct AdjustCase {
    std::string name;
    int (*call)(KitBitmap *, int);
    int amount;
    Bgra before, after; // alpha kept
};

// Colours are listed blue, green, red, alpha, and amounts other than hue count in thousandths.
// Intensity 200 adds 0.2 * 255 = 51, so 10 becomes 61 and 250 stops at 255. Contrast 500
// multiplies the distance from 128 by 1.5: 100 becomes 128 - 42 = 86 and 200 becomes 128 + 108 =
// 236. Saturation moves each colour towards the largest one, not the average: at -500, {0, 100,
// 200} goes halfway to 200, giving {100, 150, 200}.
const AdjustCase kAdjustments[] = {
    {"intensity up adds its share of 255",
     L_ChangeBitmapIntensity,
     200,
     {10, 100, 250, 7},
     {61, 151, 255, 7}},
    {"intensity down darkens to black at most",
     L_ChangeBitmapIntensity,
     -1000,
     {10, 100, 250, 7},
     {0, 0, 0, 7}},
    {"contrast up spreads away from 128", L_ChangeBitmapContrast, 500, {128, 100, 200, 7}, {128, 86, 236, 7}},
    {"contrast down to nothing leaves grey",
     L_ChangeBitmapContrast,
     -1000,
     {0, 90, 255, 7},
     {128, 128, 128, 7}},
    {"hue turned 120 degrees makes red green", L_ChangeBitmapHue, 120, {0, 0, 255, 7}, {0, 255, 0, 7}},
    {"hue turned back 120 degrees makes red blue", L_ChangeBitmapHue, -120, {0, 0, 255, 7}, {255, 0, 0, 7}},
    {"saturation to nothing leaves the brightness as grey",
     L_ChangeBitmapSaturation,
     -1000,
     {50, 100, 200, 7},
     {200, 200, 200, 7}},
    {"saturation halved moves halfway to grey",
     L_ChangeBitmapSaturation,
     -500,
     {0, 100, 200, 7},
     {100, 150, 200, 7}},
    {"amount 0 changes nothing", L_ChangeBitmapContrast, 0, {1, 2, 3, 7}, {1, 2, 3, 7}},
};

class AdjustTest : public ImagingTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustTest, EachPixelTakesTheCurve) {
    const AdjustCase &c = GetParam();
    // At 32 bits the alpha of 7 is stored, so the comparison also proves that the calls leave it
    // alone.
    KitBitmap b = MakeBitmap(3, 2, 32, [&](int, int) { return c.before; });
    ASSERT_EQ(c.call(&b, c.amount), KIT_SUCCESS);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(PixelAt(b, x, y), c.after);
    L_FreeBitmap(&b);
}

INSTANTIATE_TEST_SUITE_P(Adjust, AdjustTest, ::testing::ValuesIn(kAdjustments),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ImagingTest, AdjustmentsRefuseAmountsOutOfRange) {
    KitBitmap b = MakeBitmap(2, 2, 24, Pattern);
    // One step past 1000; the table above uses -1000 as a valid amount. Hue is in degrees, so its
    // refused value is one past a full turn.
    EXPECT_EQ(L_ChangeBitmapIntensity(&b, 1001), KIT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(L_ChangeBitmapHue(&b, -361), KIT_ERR_BAD_ARGUMENT);
    L_FreeBitmap(&b);
}

} // namespace
