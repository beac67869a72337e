// The page thumbnail: a page of text, a picture and a shape drawn whole and resampled to
// 98 x 74 (golden hash, the same bytes at 24 and 32 bits), the black block of an empty page,
// the block reused, a page that cannot be drawn keeping its thumbnail; and the bitmap copy.
//
// Golden hash: run with TAVIREX_REBLESS=1 to print the current hash instead of comparing, then
// paste it into kGoldenThumbnail after checking the picture is right.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "render/engine.h"
#include "render/surfaces.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Taken from the block drawn on the 32-bit display. The test first checks that the 24-bit display
// gives the same bytes, so one constant serves both depths.
constexpr uint64_t kGoldenThumbnail = 0x5c1d47c1da45925eull;

// Mixes each byte in before multiplying, so both the values and their order change the result. The
// product wraps modulo 2^64, and empty input returns the starting value.
uint64_t Fnv1a(const uint8_t *bytes, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; i++) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Only the exact value "1" turns printing on. Unset, empty or "yes" all keep the comparison.
bool Reblessing() {
    const char *v = std::getenv("TAVIREX_REBLESS");
    return v && std::strcmp(v, "1") == 0;
}

// Returns a copy, so a test can still compare the old picture after the block has been redrawn. A
// null handle or a failed lock gives an empty vector, which is why the golden test asserts the
// size before it indexes.
std::vector<uint8_t> BlockBytes(HGLOBAL block) {
    std::vector<uint8_t> bytes;
    if (!block)
        return bytes;
    const auto *p = static_cast<const uint8_t *>(GlobalLock(block));
    if (p)
        bytes.assign(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// The layer, the render engine and its page surfaces at one display depth, in a folder of
// the test's own (the engine clears the error log of the current folder).
class PageThumbnail : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavirex_thumb_XXXXXX";
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array, and
        // folder_ takes the name only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        // Saved before any test calls OpenAt, which overwrites the global depth.
        savedDepth_ = DisplayDepth;
        PageSize = SIZE{640, 480};
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
    }
    void TearDown() override {
        // Close comes first, while the folder still exists. The process then steps out of the
        // folder before it is deleted, so the next test does not start in a directory that is
        // gone.
        Close();
        DisplayDepth = savedDepth_;
        PageSize = SIZE{640, 480};
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Called by each test rather than by SetUp, because the depth is the test's choice. PageSize
    // must be set before the call, since the offscreen surfaces take their size from it.
    void OpenAt(int bits) {
        Close();
        TestOptions options;
        options.mode = {1024, 768, bits};
        TestStartHeadless(options);
        // Set before the steps that can fail: an ASSERT here leaves only OpenAt, and Close must
        // still stop the platform afterwards.
        started_ = true;
        // Bits and bytes per pixel: {24, 3} or {32, 4}.
        DisplayDepth = {bits, bits / 8};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        screen_ = GetDC(0);
        CreateOffscreenDCs(screen_, PageSize.cx, PageSize.cy);
        DirtyRects.count = 0;
    }
    // Undoes OpenAt in reverse order, with the platform stopped last because the calls above it
    // still use it. The flag makes a second call do nothing, so a test may close for itself and
    // TearDown can close again.
    void Close() {
        if (!started_)
            return;
        FreeOffscreenDCs();
        ReleaseDC(0, screen_);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        TestStop();
        started_ = false;
    }

    // A page of a text line, a picture and a shape over a picture background.
    PageRecord MakePage() {
        // The caller owns the page returned and releases it with FreePageContents. Both picture
        // files are written anew on each call, so two pages made in one test read identical
        // pictures from the same paths.
        const std::string background = folder_ + "/BACK.BMP", picture = folder_ + "/PIC.BMP";
        WriteTestBmp(background, 64, 48, 0x204060);
        WriteTestBmp(picture, 30, 20, 0xE0A020);
        PageRecord page;
        InitPageRecord(&page);
        std::snprintf(page.background.path, sizeof page.background.path, "%s", background.c_str());

        std::vector<HGLOBAL> objects;
        // A text line "Hi" in Liberation Sans.
        HGLOBAL text = AllocRecordBlock<ObjectRecord>();
        HGLOBAL first = 0, previous = 0;
        int advance = 0, tallest = 0;
        // Builds the chain H -> i. The first record becomes the head and each later one is hung on
        // the record before it, while the widths add up and the greatest height is kept for the
        // object's box.
        for (char code : {'H', 'i'}) {
            HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
            {
                LockedBlock<CharAttrRecord> c(h);
                InitCharAttrRecord(c.get());
                InitCharFormatDefaults(&c->format);
                // A negative height asks GDI for a character height of 60 rather than a cell
                // height, and a width of 0 leaves the font its natural proportions.
                c->format.font.lfHeight = -60;
                c->format.font.lfWidth = 0;
                c->format.font.lfWeight = 700;
                std::strcpy(c->format.font.lfFaceName, "Liberation Sans");
                c->format.face.fill.color.stops[0].color = RGB(250, 250, 40);
                c->charCode = static_cast<uint16_t>(code);
                // Must follow the font and the character code, which it measures. The cell metrics
                // and cell height read below are its results.
                EXPECT_EQ(MeasureCharRecord(c.get()), 1);
                advance += c->cellMetrics[4];
                tallest = std::max(tallest, static_cast<int>(c->cellHeight));
            }
            if (previous) {
                LockedBlock<CharAttrRecord> p(previous);
                p->next = h;
            } else {
                first = h;
            }
            previous = h;
        }
        {
            LockedBlock<ObjectRecord> o(text);
            o->kind = ObjectText;
            o->groupMask = 1;
            o->x = 60;
            o->y = 200;
            o->width = static_cast<int16_t>(advance);
            o->height = static_cast<int16_t>(tallest);
            // From here the characters are reached only through the text object, so they live and
            // die with the page's object chain.
            o->firstChar = first;
        }
        objects.push_back(text);
        // The picture, 300 x 200 with its bottom row at 450.
        HGLOBAL image = AllocRecordBlock<ObjectRecord>();
        {
            LockedBlock<ObjectRecord> o(image);
            o->kind = ObjectImage;
            o->groupMask = 1;
            InitImageObjectParams(&o->data.image);
            std::snprintf(o->data.image.fill.path, sizeof o->data.image.fill.path, "%s", picture.c_str());
            o->data.image.fill.cropRight = 29; // the whole picture, as the picture panel places it
            o->data.image.fill.cropBottom = 19;
            // The picture begins at x 300 and the shape below ends at 40 + 200 = 240, so neither
            // hides the other and both colours can be looked for in the thumbnail.
            o->x = 300;
            o->y = 450;
            o->width = 300;
            o->height = 200;
        }
        objects.push_back(image);
        // A shape: one rectangle part painted with its colour.
        HGLOBAL shape = AllocRecordBlock<ObjectRecord>();
        {
            LockedBlock<ObjectRecord> o(shape);
            o->kind = ObjectShapeA;
            o->groupMask = 1;
            o->x = 40;
            o->y = 260;
            o->width = 200;
            o->height = 150;
            ShapeObjectData &data = o->data.shape;
            data.instance.opr[0] = 1;
            data.instance.opr[1] = -1000;
            ShapePart &part = data.instance.parts[0];
            part.type = 1;
            part.combine = 2;
            // Leaves a margin of 10 on all four sides of the 200 x 150 object: 200 - 190 at the
            // right and 150 - 140 at the bottom.
            part.left = 10, part.top = 10, part.right = 190, part.bottom = 140;
            data.fill2.kind = 0;
            data.fill2.stopCount = 1;
            data.fill2.stops[0] = ColorStop{0, 0, RGB(30, 200, 90)};
        }
        objects.push_back(shape);
        // Links text -> picture -> shape. The last object keeps the next it was given, and the
        // text stays the head, which the redraw test below relies on when it hides the first
        // object.
        for (size_t i = 0; i + 1 < objects.size(); i++) {
            LockedBlock<ObjectRecord> o(objects[i]);
            o->next = objects[i + 1];
        }
        page.objectHead = objects.front();
        return page;
    }

    std::string folder_;
    char oldFolder_[4096] = {};
    DisplayDepthWords savedDepth_{};
    HDC screen_ = 0;
    bool started_ = false;
};

TEST_F(PageThumbnail, APageOfTextPictureAndShapeGivesItsGoldenThumbnailAtBothDepths) {
    std::vector<uint8_t> at[2];
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        OpenAt(bits);
        PageRecord page = MakePage();
        EXPECT_EQ(RenderPageThumbnail(&page), 1);
        ASSERT_NE(page.thumbnail, 0u);
        // Index 0 holds the 32-bit bytes and index 1 the 24-bit ones.
        at[bits == 24] = BlockBytes(page.thumbnail);
        FreePageContents(&page);
        Close();
    }
    ASSERT_EQ(at[0].size(), kThumbnailBytes);
    EXPECT_TRUE(at[0] == at[1]) << "the 24-bit display gives other bytes than the 32-bit one";
    // 0x00RRGGBB: the top byte is always 0, and the page is not all black.
    size_t lit = 0;
    for (size_t i = 0; i < at[0].size(); i += 4) {
        EXPECT_EQ(at[0][i + 3], 0) << "pixel " << i / 4;
        // The logical or yields 0 or 1, so a pixel counts once however many of its channels are
        // set.
        lit += at[0][i] || at[0][i + 1] || at[0][i + 2];
    }
    EXPECT_EQ(lit, kThumbnailBytes / 4) << "the background picture covers the page";
    // The shape's green, the picture's orange and the background's blue all show.
    auto seen = [&](uint32_t rgb) {
        // Rebuilds 0xRRGGBB from bytes stored blue first and wants an exact match, so at least one
        // pixel of each colour must come through the resampling unblended.
        for (size_t i = 0; i < at[0].size(); i += 4)
            if ((uint32_t(at[0][i + 2]) << 16 | uint32_t(at[0][i + 1]) << 8 | at[0][i]) == rgb)
                return true;
        return false;
    };
    // The shape's RGB(30, 200, 90) in hexadecimal: 1E, C8, 5A.
    EXPECT_TRUE(seen(0x1EC85A)) << "shape";
    EXPECT_TRUE(seen(0xE0A020)) << "picture";
    EXPECT_TRUE(seen(0x204060)) << "background";
    const uint64_t hash = Fnv1a(at[0].data(), at[0].size());
    if (Reblessing())
        std::printf("constexpr uint64_t kGoldenThumbnail = 0x%016llxull;\n",
                    static_cast<unsigned long long>(hash));
    else
        EXPECT_EQ(hash, kGoldenThumbnail) << "re-bless with TAVIREX_REBLESS=1 if the change is right";
}

TEST_F(PageThumbnail, AnEmptyPageGetsAFreshBlackBlockAndZero) {
    OpenAt(32);
    PageRecord page = MakePage();
    // Gives the page a block first, so the empty render has an old one to replace.
    ASSERT_EQ(RenderPageThumbnail(&page), 1);
    // Without objects and background picture the page is empty, whatever its colour.
    FreeObjectChain(page.objectHead);
    // The chain has just been freed, so the head is cleared before anything walks it again.
    page.objectHead = 0;
    page.background.path[0] = 0;
    // A bright colour that would show up in the bytes if an empty page were painted with it.
    page.background.trimCode = 0xFF00FF;
    // Counted after the objects are gone, so only the thumbnail can move the number: one block
    // freed and one allocated leave it unchanged.
    const size_t blocks = PlatLiveMemoryBlocks();
    EXPECT_EQ(RenderPageThumbnail(&page), 0);
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks) << "the old block is freed";
    EXPECT_TRUE(BlockBytes(page.thumbnail) == std::vector<uint8_t>(kThumbnailBytes, 0));
    FreePageContents(&page);
}

TEST_F(PageThumbnail, AThumbnailIsRedrawnInTheBlockThePageHas) {
    OpenAt(32);
    PageRecord page = MakePage();
    ASSERT_EQ(RenderPageThumbnail(&page), 1);
    const HGLOBAL block = page.thumbnail;
    const std::vector<uint8_t> first = BlockBytes(block);
    const size_t blocks = PlatLiveMemoryBlocks();
    {
        // The head is the text line, the first object MakePage chains.
        LockedBlock<ObjectRecord> o(page.objectHead);
        o->flags |= ObjectHidden; // the text is no longer drawn
    }
    ASSERT_EQ(RenderPageThumbnail(&page), 1);
    EXPECT_EQ(page.thumbnail, block);
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks) << "no movable block left behind";
    // The same handle with different bytes shows that the picture was really drawn again and not
    // just kept.
    EXPECT_FALSE(BlockBytes(block) == first);
    FreePageContents(&page);
}

TEST_F(PageThumbnail, APageThatCannotBeDrawnKeepsTheThumbnailItHad) {
    OpenAt(32);
    PageRecord page = MakePage();
    ASSERT_EQ(RenderPageThumbnail(&page), 1);
    const std::vector<uint8_t> before = BlockBytes(page.thumbnail);
    const HGLOBAL block = page.thumbnail;
    PageSize = SIZE{0, 0}; // no page-size bitmap can be made
    // An EXPECT, so that the page size is put back below even when this check fails.
    EXPECT_EQ(RenderPageThumbnail(&page), 0);
    PageSize = SIZE{640, 480};
    EXPECT_EQ(page.thumbnail, block);
    EXPECT_TRUE(BlockBytes(block) == before);
    FreePageContents(&page);
}

TEST_F(PageThumbnail, TheWorkingPagesThumbnailIsItsOwn) {
    OpenAt(24);
    // The handles move into the global page by plain assignment, so CurrentPage is now their
    // owner.
    CurrentPage = MakePage();
    MakeCurrentPageThumbnail();
    ASSERT_NE(CurrentPage.thumbnail, 0u);
    // A second page of the same content but with blocks of its own, drawn through the general call
    // to give the bytes to compare with.
    PageRecord copy = MakePage();
    RenderPageThumbnail(&copy);
    EXPECT_TRUE(BlockBytes(CurrentPage.thumbnail) == BlockBytes(copy.thumbnail));
    FreePageContents(&copy);
    FreePageContents(&CurrentPage);
    // Clears the handles freed on the line above, which the global would otherwise carry into the
    // next test.
    std::memset(&CurrentPage, 0, sizeof CurrentPage);
}

// ---- The bitmap copy ---------------------------------------------------------------------------
TEST_F(PageThumbnail, ABitmapCopyHasTheSourcesSizeFormatAndPixelsAndIsItsOwn) {
    // The display has 24 bits while the loop also copies a 32-bit bitmap, so a copy made in the
    // display's format instead of the source's would be caught.
    OpenAt(24);
    EXPECT_EQ(DuplicateBitmap(0), static_cast<HBITMAP>(0));
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        HBITMAP source = CreateBitmap(7, 5, 1, bits, nullptr);
        // 28 x 5 = 140 bytes at 32 bits. At 24 bits the rows are padded, so 24 x 5 = 120.
        const LONG bytes = bits == 32 ? 7 * 5 * 4 : 8 * 5 * 3;
        std::vector<uint8_t> pixels(static_cast<size_t>(bytes));
        // As 37 is odd and there are at most 140 bytes, no value occurs twice, and a shifted row
        // or swapped channel cannot pass unnoticed.
        for (size_t i = 0; i < pixels.size(); i++)
            pixels[i] = static_cast<uint8_t>(i * 37 + 11);
        ASSERT_EQ(SetBitmapBits(source, static_cast<DWORD>(bytes), pixels.data()), bytes);
        HBITMAP copy = DuplicateBitmap(source);
        ASSERT_NE(copy, static_cast<HBITMAP>(0));
        BITMAP a{}, b{};
        GetObjectA(source, sizeof a, &a);
        GetObjectA(copy, sizeof b, &b);
        EXPECT_EQ(b.bmWidth, 7);
        EXPECT_EQ(b.bmHeight, 5);
        EXPECT_EQ(b.bmBitsPixel, a.bmBitsPixel);
        // The seven pixels of each row (a 24-bit row is padded to eight).
        const size_t row = bits == 32 ? 7 * 4 : 8 * 3, used = 7 * static_cast<size_t>(bits / 8);
        // Leaves the padding out of the comparison: at 24 bits each row gives 21 of its 24 bytes,
        // at 32 bits all 28.
        auto visible = [&](const std::vector<uint8_t> &all) {
            std::vector<uint8_t> out;
            for (size_t y = 0; y < 5; y++)
                out.insert(out.end(), all.begin() + long(y * row), all.begin() + long(y * row + used));
            return out;
        };
        std::vector<uint8_t> copied(pixels.size());
        ASSERT_EQ(GetBitmapBits(copy, bytes, copied.data()), bytes);
        EXPECT_TRUE(visible(copied) == visible(pixels));
        // Changing the source leaves the copy as it was.
        std::vector<uint8_t> zeros(pixels.size(), 0);
        // If the two handles shared their pixels, the copy would now read back as zeros.
        SetBitmapBits(source, static_cast<DWORD>(bytes), zeros.data());
        GetBitmapBits(copy, bytes, copied.data());
        EXPECT_TRUE(visible(copied) == visible(pixels));
        DeleteObject(copy);
        DeleteObject(source);
    }
}

} // namespace
