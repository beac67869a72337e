// Animation data files: the bytes of small frames read back by a parser that walks the
// layout (head, background, first image, frame records, end words), the markers of first,
// middle and last frames, the union rule, clipping at each edge, objects wholly outside the
// frame, the rectangles' pixels against a whole-page drawing, and whole animation documents
// read from their files (a damaged frame, a damaged head, Esc).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/anim_data.h"
#include "playout/play_dump.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "render/engine.h"
#include "render/surfaces.h"
#include "tests/core/doc_test_util.h"

namespace {

// At 80 x 60 one image takes 80 * 60 * 4 = 19200 bytes, and ordinary shapes can be made to cross
// an edge with small coordinates.
constexpr int kW = 80, kH = 60;
// Masks with a bit above bit 0 make an object a moving one, which gets rectangles; mask 1, the
// default in ShapeSpec, is the ungrouped object that stays in the first image.
constexpr uint16_t kGroup1 = 2, kGroup3 = 8;

// ---- The file read back ---------------------------------------------------------------------------
struct DmaRect {
    // Counts from 1 within its frame; an index of 0 closes the list and is not stored here.
    uint32_t index;
    // Both ends are inclusive: a shape at 5 that is 10 wide runs from 5 to 14. bottom may be above
    // top, which means a rectangle without rows.
    int32_t left, top, right, bottom;
    // Rows from top to bottom, right - left + 1 pixels to a row, with no padding between rows.
    std::vector<uint32_t> pixels;
};
struct DmaFrame {
    uint32_t number;
    int32_t delay;
    // 0 is followed by rectangles, 1 by an object block, 2 by the object block and then
    // rectangles.
    uint32_t marker;
    int blockObjects = -1; // objects of the object block, -1 without one
    std::vector<DmaRect> rects;
};
struct Dma {
    std::string line;
    uint32_t w = 0, h = 0, bytesPerPixel = 0;
    int32_t speed = 0;
    std::vector<uint32_t> background, first;
    std::vector<DmaFrame> frames;
    bool ended = false; // u32 0, u32 1 and nothing after
    std::string error;
};

// Reading in items of one byte makes the result a byte count, so a file that ends part way through
// a value gives false.
bool Get(FILE *f, void *p, size_t n) {
    return std::fread(p, 1, n, f) == n;
}
// Takes the value in the machine's own byte order and size, so the type of the variable decides
// how many bytes are consumed.
template <class T> bool GetValue(FILE *f, T *v) {
    return Get(f, v, sizeof *v);
}

// Walks the file from its start; stops at the first thing out of place (Dma::error).
Dma ParseDma(FILE *f) {
    Dma d;
    // The writer leaves the stream at its end; the walk starts from the first byte.
    std::rewind(f);
    char line[256];
    // The head is 256 + 4 * 4 = 272 bytes. The reads depend on the left-to-right order of ||,
    // which stops at the first short one.
    if (!Get(f, line, sizeof line) || !GetValue(f, &d.w) || !GetValue(f, &d.h) ||
        !GetValue(f, &d.bytesPerPixel) || !GetValue(f, &d.speed)) {
        d.error = "short head";
        return d;
    }
    // The text may fill the whole field without a terminating zero, so its length is bounded by
    // the field.
    d.line.assign(line, strnlen(line, sizeof line));
    // After the first zero the rest of the 256 bytes must be zero too; leftovers of a buffer would
    // make equal animations differ in their files.
    for (size_t i = d.line.size(); i < sizeof line; i++)
        if (line[i]) {
            d.error = "text line not zero-padded";
            return d;
        }
    // The size is checked before it is used: a damaged head could otherwise ask for gigabytes. The
    // limit of 2048 x 2048 keeps one image at 16 MB.
    if (d.w == 0 || d.h == 0 || d.w > 2048 || d.h > 2048) {
        d.error = "size";
        return d;
    }
    const size_t n = size_t(d.w) * d.h;
    d.background.resize(n);
    d.first.resize(n);
    if (!Get(f, d.background.data(), n * 4) || !Get(f, d.first.data(), n * 4)) {
        d.error = "short images";
        return d;
    }
    // The loop is left through its returns. A pass reads at least a frame number, so a file
    // without end words runs into the end of the file and is reported.
    for (uint32_t expected = 1;; expected++) {
        uint32_t number;
        if (!GetValue(f, &number)) {
            d.error = "no end words";
            return d;
        }
        // Frames count from 1, which leaves 0 free as the first of the two end words.
        if (number == 0) {
            uint32_t one;
            // Trying one byte more shows that nothing follows the end words.
            d.ended = GetValue(f, &one) && one == 1 && std::fgetc(f) == EOF;
            if (!d.ended)
                d.error = "bad end";
            return d;
        }
        DmaFrame fr;
        fr.number = number;
        // Numbers must run 1, 2, 3 without gaps. delay and marker are read inside the condition,
        // in file order, so these operands must not be reordered.
        if (number != expected || !GetValue(f, &fr.delay) || !GetValue(f, &fr.marker) || fr.marker > 2) {
            d.error = "frame head " + std::to_string(expected);
            return d;
        }
        // The object block stands before the rectangles. It is read from the same stream, which
        // must end up exactly at the first rectangle index or at the next frame.
        if (fr.marker != 0) {
            HGLOBAL head = 0;
            if (ReadPageObjectBlock(f, &head) != 1) {
                d.error = "object block of frame " + std::to_string(number);
                return d;
            }
            // The chain is counted before it is released; the count is what the tests compare, so
            // no object outlives the parser.
            fr.blockObjects = CountObjectChain(head);
            FreeGroupLists();
            FreeObjectChain(head);
        }
        // A marker 1 frame has no rectangle list at all, not even the closing zero; looking for
        // one would swallow the next frame's number.
        if (fr.marker != 1) {
            for (;;) {
                DmaRect r;
                if (!GetValue(f, &r.index)) {
                    d.error = "short rectangles";
                    return d;
                }
                // The closing zero is four bytes alone, without edges after it.
                if (r.index == 0)
                    break;
                // right < left is refused, since objects wholly beside the page are left out by
                // the writer. bottom < top is let through, because objects wholly above or below
                // are written with edges and no rows.
                if (!GetValue(f, &r.left) || !GetValue(f, &r.top) || !GetValue(f, &r.right) ||
                    !GetValue(f, &r.bottom) || r.right < r.left) {
                    d.error = "rectangle head";
                    return d;
                }
                // Widened before subtracting, so wild edges in a damaged file cannot overflow. For
                // top 0 and bottom -21 rows is -21 - 0 + 1 = -20, and no pixels are read.
                const int64_t rows = int64_t(r.bottom) - r.top + 1, span = int64_t(r.right) - r.left + 1;
                if (rows > 0) {
                    r.pixels.resize(size_t(rows * span));
                    if (!Get(f, r.pixels.data(), r.pixels.size() * 4)) {
                        d.error = "short rows";
                        return d;
                    }
                }
                fr.rects.push_back(std::move(r));
            }
        }
        d.frames.push_back(std::move(fr));
    }
}

// ---- Pages --------------------------------------------------------------------------------------------
struct ShapeSpec {
    // Position and size on the page; x and y may be negative or beyond the page to test clipping.
    int x, y, w, h;
    uint16_t group = 1;
    // Written as 0xRRGGBB, the way pixels read back from the file compare.
    uint32_t rgb = 0x30C060;
    // Effect codes for appearing and disappearing; any value other than 0, negative ones included,
    // counts as an effect in the marker cases.
    int16_t in = 0, out = 0;
};

// A shape of one rectangle part covering it, painted with one colour.
HGLOBAL NewShape(const ShapeSpec &s) {
    HGLOBAL h = NewObject(ObjectShapeA);
    // Keeps the block locked while the record is filled in and unlocks it when the function
    // returns; the handle passes to the caller.
    LockedBlock<ObjectRecord> o(h);
    o->groupMask = s.group;
    o->x = static_cast<int16_t>(s.x);
    o->y = static_cast<int16_t>(s.y);
    o->width = static_cast<int16_t>(s.w);
    o->height = static_cast<int16_t>(s.h);
    ShapeObjectData &data = o->data.shape;
    std::memset(&data, 0, sizeof data);
    data.instance.opr[0] = 1;
    data.instance.opr[1] = -1000;
    ShapePart &part = data.instance.parts[0];
    part.type = 1;
    part.combine = 2;
    // The part is given in the object's own coordinates, from 0 to its width and height, so it
    // covers the object wherever that stands.
    part.left = 0, part.top = 0, part.right = s.w, part.bottom = s.h;
    data.fill2.kind = 0;
    data.fill2.stopCount = 1;
    // The RGB macro puts red in the low byte, so the colour is taken apart and put together again:
    // 0x30C060 becomes the COLORREF 0x60C030.
    data.fill2.stops[0] = ColorStop{0, 0, RGB(s.rgb >> 16 & 255, s.rgb >> 8 & 255, s.rgb & 255)};
    o->effects.in.code = s.in;
    o->effects.out.code = s.out;
    return h;
}

// The page returned owns its objects. It must go to FreePage once, either directly or through
// WriteFrames or WriteAnimationDocument, which free the pages they are given.
PageRecord PageOf(const std::vector<ShapeSpec> &shapes, int16_t delay = 0) {
    PageRecord page;
    InitPageRecord(&page);
    std::vector<HGLOBAL> objects;
    for (const ShapeSpec &s : shapes)
        objects.push_back(NewShape(s));
    // A page without shapes has a head of 0; LinkChain is called only with at least one object.
    page.objectHead = objects.empty() ? 0 : LinkChain(objects);
    // The delay of a page sits with its in-effects, and it is this word that comes back as
    // DmaFrame::delay.
    page.effects.in.delay = delay;
    return page;
}

// The background sound is released by a call of its own, after the page's contents.
void FreePage(PageRecord *page) {
    FreePageContents(page);
    FreeSound(&page->backgroundSound);
}

// The layer, the render engine and its surfaces at 32 bits, the page size kW x kH, in a
// folder of the test's own; every block made is released.
class AnimData : public DocModelTest {
  protected:
    void SetUp() override {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tavirex_dma_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Remembered before the change of folder, so that TearDown can go back.
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        TestOptions options;
        options.mode = {1024, 768, 32};
        TestStartHeadless(options);
        savedDepth_ = DisplayDepth;
        // Set to 32 bits and 4 bytes before the engine starts; the parser reads four bytes for a
        // pixel and the tests expect 4 in the head.
        DisplayDepth = {32, 4};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        screen_ = GetDC(0);
        DocModelTest::SetUp();
        // The frames take their size from this global. AnimDocument replaces it again after this
        // SetUp has run.
        PageSize = SIZE{kW, kH};
        DirtyRects.count = 0;
        // An unnamed temporary file, which disappears when it is closed.
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
    }
    void TearDown() override {
        // SetUp may have stopped at an assertion before the file was made.
        if (file_)
            std::fclose(file_);
        // The background is kept from one WriteAnimationFrame call to the next, so it has to be
        // dropped while the engine and the screen DC still exist.
        DiscardAnimationBackground();
        DocModelTest::TearDown();
        ReleaseDC(0, screen_);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        DisplayDepth = savedDepth_;
        TestStop();
        PageSize = SIZE{640, 480};
        // The process leaves the folder before it is deleted.
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Writes the pages as the frames of one file and reads the file back.
    Dma WriteFrames(std::vector<PageRecord> pages, int32_t speed = 0) {
        // Pictures left by an earlier set of frames must not be taken for this one's background.
        DiscardAnimationBackground();
        for (size_t i = 0; i < pages.size(); i++) {
            // Numbers count from 1 and the flag marks the last page. A single page is therefore
            // number 1 with the flag set, the case that OneFrameOutOnly and OneFrameIn look at.
            EXPECT_EQ(
                WriteAnimationFrame(screen_, &pages[i], uint32_t(i + 1), file_, i + 1 == pages.size(), speed),
                1);
            // Copied before the page goes, since writing a frame may change this word and
            // AnimMarkers checks what it was left at.
            kindWords_.push_back(pages[i].animationWord);
            FreePage(&pages[i]);
        }
        // WriteAnimationFrame writes frames and not the end of the file, so the two closing words
        // are added here.
        const uint32_t end[2] = {0, 1};
        std::fwrite(end, 1, sizeof end, file_);
        // A stream that was written to must be flushed or repositioned before it is read.
        std::fflush(file_);
        DiscardAnimationBackground();
        return ParseDma(file_);
    }

    // Leaves the position at the end of the file; rewind before reading or writing from the start
    // again.
    long FileSize() {
        std::fflush(file_);
        std::fseek(file_, 0, SEEK_END);
        return std::ftell(file_);
    }

    std::string folder_;
    char oldFolder_[4096] = {};
    DisplayDepthWords savedDepth_{};
    HDC screen_ = 0;
    FILE *file_ = nullptr;
    // Grows with each WriteFrames call and is not cleared, so entry f belongs to frame f + 1 only
    // after a single call.
    std::vector<uint16_t> kindWords_;
};

// ---- Layout and markers -----------------------------------------------------------------------------
TEST_F(AnimData, ThreeFramesGiveTheHeadBothImagesThreeRecordsAndTheEndWords) {
    std::vector<PageRecord> pages;
    // The shape moves by its own width, to x = 5, 15 and 25, and the middle frame gets a negative
    // delay.
    for (int f = 0; f < 3; f++)
        pages.push_back(PageOf({{5 + 10 * f, 5, 10, 10, kGroup1}}, static_cast<int16_t>(f == 1 ? -7 : 3)));
    const Dma d = WriteFrames(std::move(pages), -12);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.line, "Orvane Tavirex DMA V1.0");
    EXPECT_EQ(d.w, uint32_t(kW));
    EXPECT_EQ(d.h, uint32_t(kH));
    EXPECT_EQ(d.bytesPerPixel, 4u);
    EXPECT_EQ(d.speed, -12) << "sign-extended";
    ASSERT_EQ(d.frames.size(), 3u);
    EXPECT_TRUE(d.ended);
    const int32_t delays[3] = {3, -7, 3};
    for (int f = 0; f < 3; f++) {
        SCOPED_TRACE(f + 1);
        EXPECT_EQ(d.frames[f].number, uint32_t(f + 1));
        EXPECT_EQ(d.frames[f].delay, delays[f]) << "delays are copied, negative ones too";
        EXPECT_EQ(d.frames[f].marker, 0u);
        ASSERT_EQ(d.frames[f].rects.size(), 1u);
        const DmaRect &r = d.frames[f].rects[0];
        EXPECT_EQ(r.index, 1u);
        EXPECT_EQ(r.left, 5 + 10 * f);
        EXPECT_EQ(r.top, 5);
        // Right is the last column covered: 5 + 10 - 1 = 14 for the first frame.
        EXPECT_EQ(r.right, 14 + 10 * f);
        EXPECT_EQ(r.bottom, 14);
    }
    // 272-byte head, two images, per frame 12 bytes, one rectangle of 10 x 10 and the closing
    // zero, then the end words.
    const long expected = 272 + 2L * kW * kH * 4 + 3 * (12 + 20 + 10 * 10 * 4 + 4) + 8;
    // In numbers: 272 + 38400 + 3 * 436 + 8 = 39988 bytes. An exact size catches padding that the
    // parser might read as something else.
    EXPECT_EQ(FileSize(), expected);
}

struct MarkerCase {
    const char *name;
    // With 1 the frame is first and last at once; with 2 there is no middle frame.
    int frames;
    int16_t in, out;              // effects of the one grouped object on every frame
    uint16_t storedKindWord;      // the kind word the frames were read with
    std::vector<uint32_t> marker; // per frame
    std::vector<uint16_t> kind;   // the kind word each frame leaves on its page
};

class AnimMarkers : public AnimData, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(AnimMarkers, MarkersFollowTheEffectsOfFirstMiddleAndLastFrames) {
    const MarkerCase &c = GetParam();
    std::vector<PageRecord> pages;
    for (int f = 0; f < c.frames; f++) {
        // The grouped object carries the effects and the ungrouped one has none. Both go into the
        // object block, while the grouped one alone gives a rectangle.
        pages.push_back(
            PageOf({{10, 10, 8, 8, kGroup1, 0x30C060, c.in, c.out}, {40, 30, 6, 6, 1, 0x2040E0}}));
        // Set on every page, so that the middle frame shows the word being reset to 0 where first
        // and last frames keep it.
        pages.back().animationWord = c.storedKindWord;
    }
    const Dma d = WriteFrames(std::move(pages));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.frames.size(), size_t(c.frames));
    for (int f = 0; f < c.frames; f++) {
        SCOPED_TRACE(f + 1);
        EXPECT_EQ(d.frames[f].marker, c.marker[f]);
        // The word is 3 where an object block was written and 0 elsewhere, so it must agree with
        // the marker.
        EXPECT_EQ(kindWords_[f], c.kind[f]);
        // Markers 1 and 2 carry the page's two objects; 1 has no rectangles, 0 and 2 have one.
        EXPECT_EQ(d.frames[f].blockObjects, c.marker[f] == 0 ? -1 : 2);
        EXPECT_EQ(d.frames[f].rects.size(), c.marker[f] == 1 ? 0u : 1u);
    }
}

// In-effects matter on the first frame and out-effects on the last, although the object carries
// them on all frames. InEffects thus gives 1, 0, 0 and OutEffects 0, 0, 2. Marker 1 goes with the
// first frame, 2 with the last, and middle frames stay 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimMarkers,
    ::testing::Values(MarkerCase{"Plain", 3, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
                      MarkerCase{"InEffects", 3, -5, 0, 0, {1, 0, 0}, {3, 0, 0}},
                      MarkerCase{"OutEffects", 3, 0, -5, 0, {0, 0, 2}, {0, 0, 3}},
                      MarkerCase{"InAndOut", 3, -5, 4, 0, {1, 0, 2}, {3, 0, 3}},
                      MarkerCase{"TwoFramesInAndOut", 2, -5, 4, 0, {1, 2}, {3, 3}},
                      // One frame is the first and never the last: only in-effects count.
                      MarkerCase{"OneFrameOutOnly", 1, 0, -5, 0, {0}, {0}},
                      MarkerCase{"OneFrameIn", 1, -5, 0, 0, {1}, {3}},
                      // Without effects first and last frames keep the word they were read with.
                      MarkerCase{"StoredWordKept", 3, 0, 0, 3, {1, 0, 2}, {3, 0, 3}}),
    [](const ::testing::TestParamInfo<MarkerCase> &i) { return std::string(i.param.name); });

TEST_F(AnimData, AFrameWithoutObjectsIsMarkerZeroAndTheClosingZero) {
    std::vector<PageRecord> pages;
    // The first frame has a rectangle, so the two bare frames after it can be told from it by
    // size.
    pages.push_back(PageOf({{10, 10, 8, 8, kGroup1}}));
    pages.push_back(PageOf({}));
    pages.push_back(PageOf({{10, 10, 8, 8, 1}})); // ungrouped only: no rectangle either
    const Dma d = WriteFrames(std::move(pages));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.frames.size(), 3u);
    EXPECT_EQ(d.frames[1].marker, 0u);
    EXPECT_TRUE(d.frames[1].rects.empty());
    EXPECT_EQ(d.frames[2].marker, 0u);
    EXPECT_TRUE(d.frames[2].rects.empty());
    // 272 + 38400 + 292 + 2 * 16 + 8 = 39004. A bare frame is 16 bytes: number, delay, marker and
    // the closing zero.
    const long expected = 272 + 2L * kW * kH * 4 + (12 + 20 + 8 * 8 * 4 + 4) + 2 * (12 + 4) + 8;
    EXPECT_EQ(FileSize(), expected);
}

// ---- Changed rectangles ----------------------------------------------------------------------------
struct RectCase {
    const char *name;
    std::vector<ShapeSpec> shapes;
    std::vector<RECT> expected; // in writing order, indexes 1, 2, ...
};

class AnimRects : public AnimData, public ::testing::WithParamInterface<RectCase> {};

TEST_P(AnimRects, TheFrameWritesItsRectanglesClippedWithTheirRows) {
    const RectCase &c = GetParam();
    std::vector<PageRecord> pages;
    // An empty first frame puts the shapes under test in frame 2, away from the first frame's own
    // part in making the images.
    pages.push_back(PageOf({}));
    pages.push_back(PageOf(c.shapes));
    const Dma d = WriteFrames(std::move(pages));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.frames.size(), 2u);
    const DmaFrame &fr = d.frames[1];
    EXPECT_EQ(fr.marker, 0u);
    ASSERT_EQ(fr.rects.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); i++) {
        SCOPED_TRACE(i);
        const DmaRect &r = fr.rects[i];
        EXPECT_EQ(r.index, uint32_t(i + 1));
        EXPECT_EQ(r.left, c.expected[i].left);
        EXPECT_EQ(r.top, c.expected[i].top);
        EXPECT_EQ(r.right, c.expected[i].right);
        EXPECT_EQ(r.bottom, c.expected[i].bottom);
        // For WhollyAbove the bottom of -21 lies above the top of 0: the rectangle is listed and
        // its pixel count must be 0.
        const int64_t rows = r.bottom >= r.top ? r.bottom - r.top + 1 : 0;
        EXPECT_EQ(int64_t(r.pixels.size()), rows * (r.right - r.left + 1));
    }
    // The same list from the rule alone.
    PageRecord page = PageOf(c.shapes);
    // Works on the object chain and the page size without drawing or a file, so a wrong count here
    // points at the rule and not at the writer.
    const std::vector<RECT> rule = AnimationChangedRectangles(page.objectHead, kW, kH);
    FreePage(&page);
    ASSERT_EQ(rule.size(), c.expected.size());
}

// Two rectangles merge when their areas together exceed the area of the union, each area being
// (right - left) * (bottom - top) on inclusive edges; a shape 10 wide counts as 9. Clipping cuts
// left and top up to 0, and right and bottom down to the last column and row. A shape at x -4, 10
// wide, ends at 5 and becomes 0 to 5. One at y -30 ends at -21; its top moves to 0 and its bottom
// stays, which leaves no rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimRects,
    ::testing::Values(
        // Apart: one rectangle per grouped object in chain order; the ungrouped one gives none.
        RectCase{"ApartOnePerObject",
                 {{50, 5, 10, 10, kGroup1}, {30, 30, 20, 20, 1}, {5, 40, 10, 10, kGroup3}},
                 {{50, 5, 59, 14}, {5, 40, 14, 49}}},
        // The same area twice: 2 x 9 x 9 exceeds the union's 9 x 9.
        RectCase{
            "SameAreaOneUnion", {{20, 20, 10, 10, kGroup1}, {20, 20, 10, 10, kGroup3}}, {{20, 20, 29, 29}}},
        // Overlapping enough: 2 x 19 x 19 = 722 > 24 x 24 = 576.
        RectCase{
            "OverlapOneUnion", {{10, 10, 20, 20, kGroup1}, {15, 15, 20, 20, kGroup1}}, {{10, 10, 34, 34}}},
        // Barely touching: 2 x 9 x 9 = 162 < 19 x 19: two rectangles.
        RectCase{"DiagonalTwo",
                 {{10, 10, 10, 10, kGroup1}, {20, 20, 10, 10, kGroup1}},
                 {{10, 10, 19, 19}, {20, 20, 29, 29}}},
        RectCase{"ClippedLeft", {{-4, 10, 10, 10, kGroup1}}, {{0, 10, 5, 19}}},
        RectCase{"ClippedTop", {{10, -6, 10, 10, kGroup1}}, {{10, 0, 19, 3}}},
        RectCase{"ClippedRight", {{75, 10, 10, 10, kGroup1}}, {{75, 10, kW - 1, 19}}},
        RectCase{"ClippedBottom", {{10, 55, 10, 10, kGroup1}}, {{10, 55, 19, kH - 1}}},
        RectCase{"ClippedAllRound", {{-5, -5, kW + 10, kH + 10, kGroup1}}, {{0, 0, kW - 1, kH - 1}}},
        // Wholly above or below: the rectangle stays, bottom above top, no rows.
        RectCase{"WhollyAbove", {{10, -30, 10, 10, kGroup1}}, {{10, 0, 19, -21}}},
        RectCase{"WhollyBelow", {{10, 70, 10, 10, kGroup1}}, {{10, 70, 19, kH - 1}}},
        // Wholly left or right: no rectangle and no index; the others keep 1, 2, ...
        RectCase{"WhollyLeft", {{-30, 10, 10, 10, kGroup1}}, {}},
        RectCase{"WhollyRight", {{90, 10, 10, 10, kGroup1}}, {}},
        RectCase{"OutsideBetweenOthers",
                 {{5, 5, 10, 10, kGroup1}, {-30, 10, 10, 10, kGroup1}, {50, 40, 10, 10, kGroup1}},
                 {{5, 5, 14, 14}, {50, 40, 59, 49}}}),
    [](const ::testing::TestParamInfo<RectCase> &i) { return std::string(i.param.name); });

// ---- Pixels -----------------------------------------------------------------------------------------
// The page drawn whole the ordinary way: black, then every object.
std::vector<uint32_t> WholePage(HDC screen, PageRecord *page) {
    int w = 0, h = 0;
    // The bitmap the memory DC held before; the page's own bitmap is got back by selecting this
    // one.
    HBITMAP previous = 0;
    HDC dc = RenderPageToMemoryDC(screen, &w, &h, &previous, page);
    // Starts as zeros, which is what the caller gets if the page could not be rendered.
    std::vector<uint32_t> px(size_t(kW) * kH);
    if (!dc)
        return px;
    // SelectObject returns the page's bitmap and frees it from the DC at the same time. It has to
    // be out of the DC before it is read and deleted.
    HGDIOBJ bitmap = SelectObject(dc, previous);
    GetBitmapBits(static_cast<HBITMAP>(bitmap), LONG(px.size() * 4), px.data());
    DeleteObject(bitmap);
    DeleteDC(dc);
    // GDI does not define the top byte of a 32-bit pixel, so it is cleared and the comparison is
    // of colour alone.
    for (uint32_t &p : px)
        p &= 0x00FFFFFFu;
    return px;
}

TEST_F(AnimData, ImagesAndRectanglesHoldThePixelsOfTheWholePage) {
    // Covers columns 30 to 59 and rows 20 to 49. The moving shapes pass over it in some frames and
    // stay clear of it in others.
    const ShapeSpec still{30, 20, 30, 30, 1, 0x2040E0};
    const uint32_t orange = 0xE0A020, red = 0xD02020;
    std::vector<std::vector<ShapeSpec>> frames = {
        {{5, 5, 12, 12, kGroup1, orange}, still},
        {{20, 15, 12, 12, kGroup1, orange}, still}, // over the still one
        // Two overlapping enough for one union rectangle, whose corners neither covers: what
        // the frame before left there must not show.
        {{20, 15, 12, 12, kGroup1, orange}, {23, 18, 12, 12, kGroup3, red}, still},
        {{21, 16, 12, 12, kGroup1, orange}, {24, 19, 12, 12, kGroup3, red}, still},
        {{-6, 50, 12, 12, kGroup1, orange}, still}, // cut by the corner
        // The same away from the still shape (nothing else is drawn there).
        {{62, 2, 12, 12, kGroup1, orange}, {65, 5, 12, 12, kGroup3, red}, still},
        {{63, 3, 12, 12, kGroup1, orange}, {66, 6, 12, 12, kGroup3, red}, still},
    };
    std::vector<std::vector<uint32_t>> expected;
    std::vector<PageRecord> pages;
    for (const auto &f : frames) {
        PageRecord page = PageOf(f);
        // Rendered now, because WriteFrames frees the pages it is given.
        expected.push_back(WholePage(screen_, &page));
        // Copies the record with its handles. The copy in pages is the one that gets freed; the
        // local must not be.
        pages.push_back(page);
    }
    const Dma d = WriteFrames(std::move(pages));
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.frames.size(), frames.size());
    for (uint32_t p : d.background)
        ASSERT_EQ(p, 0u) << "no background picture: black";
    // The first image holds the still (ungrouped) shape and not the moving one.
    EXPECT_EQ(d.first[size_t(35) * kW + 40], 0x2040E0u);
    // Pixel (10, 10) lies inside the first frame's orange shape, which covers 5 to 16 both ways,
    // so black here means the moving shape was left out.
    EXPECT_EQ(d.first[size_t(10) * kW + 10], 0u);
    for (size_t f = 0; f < frames.size(); f++) {
        SCOPED_TRACE(f + 1);
        // The overlapping pairs are 12 x 12 and 3 apart: 2 * 11 * 11 = 242 exceeds 14 * 14 = 196,
        // so they too share one rectangle.
        ASSERT_EQ(d.frames[f].rects.size(), 1u);
        const DmaRect &r = d.frames[f].rects[0];
        // i runs through the rectangle's packed pixels while y * kW + x addresses the full page,
        // so a wrong row length shows up from the second row on.
        size_t i = 0, moving = 0;
        for (int y = r.top; y <= r.bottom; y++)
            for (int x = r.left; x <= r.right; x++, i++) {
                ASSERT_EQ(r.pixels[i], expected[f][size_t(y) * kW + x]) << x << "," << y;
                moving += r.pixels[i] == orange;
            }
        EXPECT_GT(moving, 0u) << "the moving shape is drawn";
    }
    // The union's corner that the red shape covered one frame before is black again.
    const DmaRect &u = d.frames[3].rects[0];
    // The union of frame 4 covers columns 21 to 35 and rows 16 to 30.
    EXPECT_EQ(u.left, 21);
    EXPECT_EQ(u.top, 16);
    // Pixel (34, 18) was red in frame 3. In frame 4 orange ends at column 32 and red begins at row
    // 19, and the still shape begins at row 20, so the background must show. Its index is 2 * 15 +
    // 13 = 43.
    EXPECT_EQ(u.pixels[size_t(18 - u.top) * (u.right - u.left + 1) + (34 - u.left)], 0u);
    const DmaRect &v = d.frames[6].rects[0];
    EXPECT_EQ(v.left, 63);
    EXPECT_EQ(v.top, 3);
    // The same with pixel (75, 5): red in frame 6, while in frame 7 orange ends at column 74 and
    // red begins at row 6.
    EXPECT_EQ(v.pixels[size_t(5 - v.top) * (v.right - v.left + 1) + (75 - v.left)], 0u);
}

// ---- Whole animation documents ------------------------------------------------------------------
// An animation document of the pages, its speed word speed; with names, its default effect
// set names sounds (their strings follow the settings record).
std::string WriteAnimationDocument(const std::string &path, std::vector<PageRecord> pages, uint16_t speed,
                                   bool names = false) {
    const int fd = _open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY);
    EXPECT_GE(fd, 0);
    DocFileHeader header{};
    // The product text fills its field exactly, without room being reserved for a terminator.
    std::memcpy(header.product, kDocProductText, sizeof header.product);
    header.flags = kDocFlagAnimation;
    header.versionMajor = 2;
    header.pageCount = uint32_t(pages.size());
    DocSettingsRecord settings{};
    // The speed word of the document; it is what reaches Dma::speed.
    settings.animationPanelValue = speed;
    if (names) {
        settings.defaultPage.effects.in.sound.fileName = MakeString("C:\\SOUND\\IN.WAV");
        settings.defaultPage.effects.out.sound.fileName = MakeString("C:\\SOUND\\OUT.WAV");
    }
    DocPlaySettings play{};
    // The count stands a second time, directly in front of the pages. In a document without pages
    // it is therefore the last thing in the file, which the damaged-head test makes use of.
    const uint32_t n = uint32_t(pages.size());
    // The && chain writes the parts in file order and stops at the first failure: header,
    // settings, sound names, play settings, page count.
    bool ok = _write(fd, &header, sizeof header) == int(sizeof header) &&
              _write(fd, &settings, sizeof settings) == int(sizeof settings) &&
              WriteEffectSetNames(&settings.defaultPage.effects, fd) > 0 &&
              WriteDocPlaySettings(fd, &play) > 0 && _write(fd, &n, sizeof n) == int(sizeof n);
    // The names made above belong to the settings and are released once they are in the file.
    FreeEffectSetSounds(&settings.defaultPage.effects);
    for (PageRecord &p : pages) {
        // After a failure nothing more is written, but the loop goes on so that the remaining
        // pages are still freed.
        ok = ok && WritePageToFile(p, fd) > 0;
        FreePage(&p);
    }
    _close(fd);
    EXPECT_TRUE(ok);
    return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string &path) {
    std::string bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

class AnimDocument : public AnimData {
  protected:
    void SetUp() override {
        AnimData::SetUp();
        // The play size is the canvas's: the frames keep their sizes.
        savedPlay_ = PlayResolutionSettings;
        PlayResolutionSettings.width = 640;
        PlayResolutionSettings.height = 480;
        // Overrides the 80 x 60 set by AnimData::SetUp, so it must come after that call.
        PageSize = SIZE{640, 480};
        for (int f = 0; f < 3; f++)
            frames_.push_back(PageOf({{10 + 20 * f, 10, 16, 16, kGroup1}}, int16_t(f + 1)));
    }
    void TearDown() override {
        // Frees the pages that no test took; after TakeFrames the list is empty. This must happen
        // before the base class shuts the layer down.
        for (PageRecord &p : frames_)
            FreePage(&p);
        PlayResolutionSettings = savedPlay_;
        AnimData::TearDown();
    }
    // Writes at the current position of file_ and leaves it open; the document's descriptor is
    // closed here whatever the result.
    int WriteFrom(const std::string &path) {
        const int fd = _open(path.c_str(), O_RDONLY | O_BINARY);
        EXPECT_GE(fd, 0);
        const int r = WriteAnimationDataFile(file_, fd);
        _close(fd);
        return r;
    }
    std::vector<PageRecord> TakeFrames() {
        // Copies the handles and then clears the list, which hands the pages over. Without the
        // clear TearDown would free them a second time.
        std::vector<PageRecord> pages = frames_;
        frames_.clear();
        return pages;
    }
    DocFileHeader savedPlay_{};
    std::vector<PageRecord> frames_;
};

TEST_F(AnimDocument, AWholeDocumentGivesEveryFrameAndLeavesTheEditDocumentAlone) {
    // 100 - 37 = 63 is stored as the speed word and must come out of the head unchanged.
    const std::string path = WriteAnimationDocument(folder_ + "/ANIM.EDA", TakeFrames(), 100 - 37, true);
    // The document on disk has major version 2, so a 7 still here afterwards shows that reading it
    // did not leave its version behind.
    DocumentVersionMajor = 7;
    DocumentOldLayout = 0;
    PageModified = 0;
    // The file's own header has zeros in this field; the p's would be gone if that header had been
    // read into the open document's.
    std::memset(OpenDocumentHeader.password, 'p', sizeof OpenDocumentHeader.password);
    EXPECT_EQ(WriteFrom(path), kAnimationDataWritten);
    const Dma d = ParseDma(file_);
    ASSERT_EQ(d.error, "");
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.w, 640u);
    EXPECT_EQ(d.speed, 63);
    ASSERT_EQ(d.frames.size(), 3u);
    for (int f = 0; f < 3; f++) {
        EXPECT_EQ(d.frames[f].delay, f + 1);
        ASSERT_EQ(d.frames[f].rects.size(), 1u);
        EXPECT_EQ(d.frames[f].rects[0].left, 10 + 20 * f);
    }
    EXPECT_EQ(DocumentVersionMajor, 7) << "the edit document's version words are its own";
    EXPECT_EQ(PageModified, 0) << "reading frames does not mark the document modified";
    EXPECT_EQ(OpenDocumentHeader.password[0], 'p');
}

TEST_F(AnimDocument, AFrameCutShortStopsWithResultOneAndTheEndWords) {
    const std::string path = WriteAnimationDocument(folder_ + "/ANIM.EDA", TakeFrames(), 50);
    const std::string bytes = ReadWholeFile(path);
    // Cut in the middle of the last frame.
    ASSERT_EQ(truncate(path.c_str(), off_t(bytes.size() - 200)), 0);
    // The head and two frames are sound, so the damage is met only after output has begun: the
    // result tells of it, and what was written stays a complete file.
    EXPECT_EQ(WriteFrom(path), kAnimationDataUnreadable);
    const Dma d = ParseDma(file_);
    ASSERT_EQ(d.error, "");
    EXPECT_TRUE(d.ended) << "the end words follow the frames written";
    EXPECT_EQ(d.frames.size(), 2u);
}

TEST_F(AnimDocument, AHeadThatCannotBeReadWritesNothing) {
    struct Damage {
        const char *name;
        std::string bytes;
    };
    const std::string whole = ReadWholeFile(WriteAnimationDocument(folder_ + "/ANIM.EDA", TakeFrames(), 50));
    const std::string noFrames = ReadWholeFile(WriteAnimationDocument(folder_ + "/NONE.EDA", {}, 50));
    std::string hugeCount = noFrames;
    // The last byte is the high byte of the little-endian page count, which turns 0 into
    // 0x7F000000, over two thousand million frames with none in the file.
    hugeCount[hugeCount.size() - 1] = '\x7f';
    const Damage cases[] = {{"empty", ""},
                            {"not a document", std::string(400, 'x')},
                            {"cut in the settings", whole.substr(0, 1000)},
                            {"no frames", noFrames},
                            {"absurd frame count", hugeCount}};
    for (const Damage &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + "/BAD.EDA";
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        // FileSize left the stream at its end in the case before.
        std::rewind(file_);
        EXPECT_EQ(WriteFrom(path), kAnimationDataUnreadable);
        // Not even the 272-byte head may appear: the document is judged before the first write.
        EXPECT_EQ(FileSize(), 0);
    }
}

TEST_F(AnimDocument, EscAfterAFrameCancelsWithTheEndWords) {
    const std::string path = WriteAnimationDocument(folder_ + "/ANIM.EDA", TakeFrames(), 50);
    PostMessageA(0, WM_MOUSEMOVE, 0, 0); // taken after frame 1 and dropped
    PostMessageA(0, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(0, WM_KEYDOWN, 'A', 0); // never reached
    EXPECT_EQ(WriteFrom(path), kAnimationDataCancelled);
    const Dma d = ParseDma(file_);
    ASSERT_EQ(d.error, "");
    EXPECT_TRUE(d.ended);
    // One message is taken after a frame: the mouse move after frame 1, Esc after frame 2, so
    // frame 3 is not written.
    EXPECT_EQ(d.frames.size(), 2u);
    MSG msg;
    // The first message left is the 'A', so the two before it were removed and nothing was read
    // past Esc.
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM('A'));
}

// ---- Played back -------------------------------------------------------------------------------------
LRESULT CALLBACK Untouched(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Validates without drawing, so a paint message cannot cover what the player drew, and the
    // message does not keep coming back.
    if (m == WM_PAINT) {
        ValidateRect(w, nullptr);
        return 0;
    }
    // Returning 1 claims the background is erased already and keeps the default procedure from
    // filling it.
    return m == WM_ERASEBKGND ? 1 : DefWindowProcA(w, m, wp, lp);
}

// The player shows each frame as its page renders at the play size: files of one, two and
// three frames of a shape moving over a still one end on their last page's picture.
TEST_F(AnimData, FramesPlayBackAsTheirPagesRender) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Untouched;
    wc.lpszClassName = "AnimDataPlayback";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, "AnimDataPlayback", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0, 0, nullptr);
    // Lets the messages of creating and showing the window run out before pixels matter.
    TestPumpUntilIdle();
    // Makes a new page at every call, since WriteFrames frees the ones it gets and the last one is
    // needed again for comparison.
    auto page = [](int f) {
        return PageOf({{30, 30, 20, 20, 1, 0x2040A0}, {5 + 12 * f, 5 + 6 * f, 16, 12, kGroup1, 0xE0C020}});
    };
    for (int frames = 1; frames <= 3; frames++) {
        SCOPED_TRACE(frames);
        std::rewind(file_);
        // Emptied as well as rewound: the parser insists that nothing follows the end words, so
        // bytes of the run before must not remain.
        ASSERT_EQ(ftruncate(fileno(file_), 0), 0);
        std::vector<PageRecord> pages;
        for (int f = 0; f < frames; f++)
            pages.push_back(page(f));
        ASSERT_EQ(WriteFrames(std::move(pages)).error, "");
        // Parsing left the stream at its end, and the player reads from the current position.
        std::rewind(file_);
        HDC dc = GetDC(window);
        // Clears the picture of the previous run, so a player that drew nothing could not pass on
        // old pixels.
        PatBlt(dc, 0, 0, kW, kH, BLACKNESS);
        EXPECT_EQ(PlayAnimationFile(dc, file_), 1);
        PageRecord last = page(frames - 1);
        int w = 0, h = 0;
        HBITMAP kept = 0;
        HDC rendered = RenderPageToMemoryDC(dc, &w, &h, &kept, &last);
        ASSERT_NE(rendered, HDC(0));
        // Counted over the page, so a wrong picture gives one failure and not up to 4800.
        int differing = 0;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                differing += GetPixel(dc, x, y) != GetPixel(rendered, x, y);
        EXPECT_EQ(differing, 0);
        // The old bitmap goes back first, which releases the rendered one for deletion; the DC
        // goes last.
        DeleteObject(SelectObject(rendered, kept));
        DeleteDC(rendered);
        ReleaseDC(window, dc);
        FreePage(&last);
    }
    DestroyWindow(window);
}

} // namespace
