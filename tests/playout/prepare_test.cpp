// Preparing play files: scaling to the play size as a table, the open document's range, play
// lists counted and written, Esc on the driven clock, the pop-up's minimum time, and bad
// input (damaged lines, absurd numbers, missing, foreign and cut documents) leaving nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/sol_list.h"
#include "core/settings/data_files.h"
#include "core/shell/folders.h"
#include "core/shell/progress.h"
#include "edit/edit.h"
#include "platform/kernel/file.h"
#include "playout/playout.h"
#include "playout/prepare.h"
#include "tests/case_names.h"
#include "tests/core/doc_test_util.h"
#include "tests/core/document_file_fixture.h"

namespace {

// ---- Scaling --------------------------------------------------------------------------------
struct ScaleCase {
    const char *name;
    int width, height;
    // page in speed 2 and 9; out speed 5 with a mask code; object in step 10 / delay 20, out
    // step 100 / delay 7, a step of 3; the rectangle (100, 50, 199, 149)
    int16_t inSpeed2, inSpeed9, maskOutSpeed5;
    // Steps and delays are divided by the f given in the table and truncated, and steps are then
    // kept in 4 to 64. At f = 0.925 a step of 10 gives 10.8, so 10, a delay of 20 gives 21.6, so
    // 21, and a step of 100 gives 108, so 64.
    int16_t inStep, inDelay, outStep, outDelay, smallStep;
    RECT rect;
};

// k is the play area over 640 x 480, for example 800 x 600 / (640 x 480) = 1.5625. The f values
// fit 1 + (k - 1) / 10 below 1 and 1 + (k - 1) / 2 above it: 0.925 for 0.25 and 1.28125 for
// 1.5625. Rectangles use the plain side ratio and are truncated, so at 800 wide a right edge of
// 199 gives 248.75, stored as 248.
const ScaleCase kScaleCases[] = {
    // k = 0.25: speeds - 2 (at least 1), f = 0.925
    {"320 x 240", 320, 240, 1, 7, 3, 10, 21, 64, 7, 4, {50, 25, 99, 74}},
    // k = 1: nothing scaled; steps still kept in 4..64
    {"640 x 480", 640, 480, 2, 9, 5, 10, 20, 64, 7, 4, {100, 50, 199, 149}},
    // k = 1.5625: speeds + 1, f = 1.28125
    {"800 x 600", 800, 600, 3, 10, 6, 7, 15, 64, 5, 4, {125, 62, 248, 186}},
    // k = 2.56: speeds + 1 (at most 10), f = 1.78
    {"1024 x 768", 1024, 768, 3, 10, 6, 5, 11, 56, 3, 4, {160, 80, 318, 238}},
};

// The play size is a global that the scaling reads, so each case saves it before changing it and
// puts it back afterwards. Without that, a later test would run at the last size of the table.
class Scaling : public DocModelTest, public ::testing::WithParamInterface<ScaleCase> {
  protected:
    void SetUp() override {
        DocModelTest::SetUp();
        saved_ = PlayResolutionSettings;
    }
    void TearDown() override {
        PlayResolutionSettings = saved_;
        DocModelTest::TearDown();
    }
    DocFileHeader saved_{};
};

// Makes a shape with the given bounds and timings and returns its handle. The caller links the
// handles into a page's chain, and they are released with that page.
HGLOBAL ShapeAt(const RECT &r, int16_t inCode, int16_t inStep, int16_t inDelay, int16_t outCode,
                int16_t outStep, int16_t outDelay) {
    HGLOBAL h = NewObject(ObjectShapeA);
    WithObject(h, [&](ObjectRecord &o) {
        SetObjectBounds(&o, &r);
        o.effects.in.code = inCode;
        o.effects.in.step = inStep;
        o.effects.in.delay = inDelay;
        o.effects.out.code = outCode;
        o.effects.out.step = outStep;
        o.effects.out.delay = outDelay;
    });
    return h;
}

TEST_P(Scaling, GivesTheStoredSpeedsStepsDelaysAndRectangles) {
    const ScaleCase &c = GetParam();
    PlayResolutionSettings.width = static_cast<uint16_t>(c.width);
    PlayResolutionSettings.height = static_cast<uint16_t>(c.height);
    const RECT r{100, 50, 199, 149};
    // The three shapes share one rectangle but differ in effects: both in and out, in alone, and
    // none. This shows that bounds scale regardless of effects, while timing scales for an effect
    // whose code is not 0.
    const std::vector<HGLOBAL> objects = {
        ShapeAt(r, 5, 10, 20, 7, 100, 7),
        ShapeAt(r, 5, 3, 0, 0, 3, 9), // no out-effect: its step and delay stay
        ShapeAt(r, 0, 30, 40, 0, 50, 60),
    };
    struct PageCase {
        int16_t inCode, inSpeed, outCode, outSpeed;
        int16_t wantIn, wantOut;
    };
    // The same code -3 is treated differently on the two sides: the in speed of 9 is scaled, the
    // out speed of 5 is not. A speed of -1 has to pass through untouched, because scaling it would
    // turn the default into a real speed.
    const PageCase pages[] = {
        {5, 2, 7, 5, c.inSpeed2, c.maskOutSpeed5},
        {-3, 9, -3, 5, c.inSpeed9, 5}, // a built-in out transition keeps its speed
        {0, 5, 0, 5, 5, 5},            // no effects: nothing changes
        {5, -1, 7, -1, -1, -1},        // the default entry's speed stays the default
    };
    for (const PageCase &pc : pages) {
        SCOPED_TRACE(pc.inSpeed);
        PageRecord page;
        InitPageRecord(&page);
        page.effects.in.code = pc.inCode;
        page.effects.in.speed = pc.inSpeed;
        page.effects.out.code = pc.outCode;
        page.effects.out.speed = pc.outSpeed;
        // The active effect has a speed as well, and page scaling must leave it alone.
        page.effects.active.speed = 4;
        ScalePageToPlaySize(&page);
        EXPECT_EQ(page.effects.in.speed, pc.wantIn);
        EXPECT_EQ(page.effects.out.speed, pc.wantOut);
        EXPECT_EQ(page.effects.active.speed, 4);
        FreePageContents(&page);
        // The background sound is released separately from the page's contents, here and again
        // after the object checks.
        FreeSound(&page.backgroundSound);
    }

    PageRecord page;
    InitPageRecord(&page);
    page.objectHead = LinkChain(objects);
    ScalePageToPlaySize(&page);
    // The records are copied out while each block is locked, so the checks below can read them
    // without holding a lock.
    std::vector<ObjectRecord> o;
    for (HGLOBAL h : objects) {
        LockedBlock<ObjectRecord> rec(h);
        o.push_back(*rec);
    }
    for (const ObjectRecord &rec : o) {
        RECT got;
        GetObjectRect(&rec, &got);
        EXPECT_EQ(got.left, c.rect.left);
        EXPECT_EQ(got.top, c.rect.top);
        EXPECT_EQ(got.right, c.rect.right);
        EXPECT_EQ(got.bottom, c.rect.bottom);
    }
    EXPECT_EQ(o[0].effects.in.step, c.inStep);
    EXPECT_EQ(o[0].effects.in.delay, c.inDelay);
    EXPECT_EQ(o[0].effects.out.step, c.outStep);
    EXPECT_EQ(o[0].effects.out.delay, c.outDelay);
    // A step of 3 ends as 4 at all four sizes: even where division gives 3.24 or 1.69, the lower
    // limit decides.
    EXPECT_EQ(o[1].effects.in.step, c.smallStep);
    // A step of 3 lies below the limit of 4 and still stays, so without an effect the clamping is
    // skipped along with the division.
    EXPECT_EQ(o[1].effects.out.step, 3);
    EXPECT_EQ(o[1].effects.out.delay, 9);
    // The third shape has no effects, so its timings keep their values although its rectangle was
    // scaled above.
    EXPECT_EQ(o[2].effects.in.step, 30);
    EXPECT_EQ(o[2].effects.in.delay, 40);
    FreePageContents(&page);
    FreeSound(&page.backgroundSound);
}

INSTANTIATE_TEST_SUITE_P(PlaySizes, Scaling, ::testing::ValuesIn(kScaleCases),
                         [](const auto &info) { return CaseName(info.param.name); });

// Works out the timing directly from a factor. 100 / 0.925 is 108.1, which gives a step of 64 and
// a delay of 108. -10 / 1.78 is -5.6 and becomes -5, so truncation goes towards zero. 32767 /
// 0.925 would not fit in 16 bits, and the delay is held at 32767 instead of wrapping to a negative
// number.
TEST(ObjectEffectTiming, StepsAreKeptInFourToSixtyFourAndDelaysTruncated) {
    struct Case {
        double f;
        int16_t step, delay, wantStep, wantDelay;
    } cases[] = {
        {0.925, 100, 100, 64, 108},
        {1.78, 3, -10, 4, -5},
        {1.0, 64, 1, 64, 1},
        {0.925, 32767, 32767, 64, 32767},
    };
    for (const Case &c : cases) {
        ObjectRecord o{};
        o.effects.in.code = 3;
        o.effects.in.step = c.step;
        o.effects.in.delay = c.delay;
        o.effects.active.step = 99; // act effects are not timed here
        ScaleObjectEffectTiming(&o, c.f);
        EXPECT_EQ(o.effects.in.step, c.wantStep) << c.f;
        EXPECT_EQ(o.effects.in.delay, c.wantDelay) << c.f;
        EXPECT_EQ(o.effects.active.step, 99);
    }
}

TEST(PlayPageSize, FollowsThePlayWindowAndComesBack) {
    const DocFileHeader saved = PlayResolutionSettings;
    PlayResolutionSettings.width = 800;
    PlayResolutionSettings.height = 600;
    EXPECT_EQ(SetPageSizeToPlaySize(), 1);
    EXPECT_EQ(PageSize.cx, 800);
    EXPECT_EQ(PageSize.cy, 600);
    EXPECT_EQ(ResetPageSize(), 1);
    // Resetting goes back to 640 x 480 even though the play settings still say 800 x 600.
    EXPECT_EQ(PageSize.cx, 640);
    EXPECT_EQ(PageSize.cy, 480);
    PlayResolutionSettings = saved;
}

// ---- Preparing --------------------------------------------------------------------------------
// Index bytes: the head's count and first page, and each entry's page repeat word (the page
// marks the fixtures put there).
struct IndexView {
    uint32_t count = 0, first = 0;
    std::vector<int> marks;
};

// Reads an index file back for comparison. A file shorter than the header gives a count of 0 and
// no marks, so a test fails on its comparison instead of reading past the end.
IndexView ReadIndex(const std::string &path) {
    const std::vector<char> b = FileBytes(path);
    IndexView v;
    if (b.size() < kPlayIndexHeaderBytes)
        return v;
    // The head holds two 32-bit numbers, the page count at byte 256 and the first page at byte
    // 260.
    std::memcpy(&v.count, b.data() + 256, 4);
    std::memcpy(&v.first, b.data() + 260, 4);
    // Each entry has 4 bytes ahead of its page record, hence the + 4 before the field's offset.
    // The loop takes whole entries and ignores a shorter rest at the end.
    for (size_t at = kPlayIndexHeaderBytes; at + kPlayIndexEntryBytes <= b.size(); at += kPlayIndexEntryBytes)
        v.marks.push_back(U16At(b.data() + at + 4, offsetof(PageRecord, flowRepeat)));
    return v;
}

// The dump starts with a document header, and the count is taken from there. A file too short to
// hold one gives 0.
uint32_t DumpPageCount(const std::string &path) {
    const std::vector<char> b = FileBytes(path);
    DocFileHeader h{};
    if (b.size() < sizeof h)
        return 0;
    std::memcpy(&h, b.data(), sizeof h);
    return h.pageCount;
}

class Prepare : public DocumentFileTest {
  protected:
    void SetUp() override {
        DocumentFileTest::SetUp();
        // The tests compare the texts of message boxes, so the entries they rely on are set here
        // to known words. Entry 46 is a format: with page 2 it becomes the caption "Page 2".
        const std::pair<int, const char *> entries[] = {
            {4, "Cancelled"}, {5, "Preparation cancelled"}, {6, "Page unreadable"}, {7, "Play files"},
            {46, "Page %d"},
        };
        for (const auto &[n, text] : entries)
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "%s", text);
        savedResolution_ = PlayResolutionSettings;
        PlayResolutionSettings.width = 640;
        PlayResolutionSettings.height = 480;
        savedFrom_ = PlayRangeFrom;
        savedTo_ = PlayRangeTo;
        Set(PlayDumpPath, At("Doc.DMP"));
        Set(PlayIndexPath, At("Doc.DMI"));
        Set(PlayListPath, At("List.EDL"));
        Set(PlayListDumpPath, At("List.DMP"));
        Set(PlayListIndexPath, At("List.DMI"));
        // This names a file that SetUp does not create, so a test can tell from its presence
        // whether the open document was saved.
        std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Open.EDT").c_str());
    }
    void TearDown() override {
        PlayResolutionSettings = savedResolution_;
        PlayRangeFrom = savedFrom_;
        PlayRangeTo = savedTo_;
        // The paths are globals, so they are cleared here; otherwise the next test would start
        // with names from this one's folder.
        for (char *p : {PlayDumpPath, PlayIndexPath, PlayListPath, PlayListDumpPath, PlayListIndexPath})
            p[0] = 0;
        ResetPageSize();
        DocumentFileTest::TearDown();
    }
    // The target must have room for 256 bytes, and a longer path is cut to fit.
    static void Set(char *target, const std::string &path) { std::snprintf(target, 256, "%s", path.c_str()); }

    // The open document: pages pages marked base + i.
    void MakeMarkedDocument(int pages, int base) {
        MakeDocument(pages);
        // Pages are numbered from 1. With a base of 10, pages 1 to 3 are marked 11 to 13, so a
        // mark found in an index tells both the document and the page.
        for (int i = 1; i <= pages; i++) {
            PageRecord p;
            PageListGetPageRaw(&PageStore, &p, i);
            p.flowRepeat = static_cast<uint16_t>(base + i);
            PageListPutPageRaw(&PageStore, &p, i);
        }
        // CurrentPage is loaded again because the marks were written to the page store behind its
        // back. The flags are then cleared so that the document counts as unmodified.
        PageListGetPage(&PageStore, &CurrentPage, 1);
        PageModified = DocumentModified = 0;
    }
    // Builds the document in the open one, saves it and leaves the open one empty. A test that
    // needs both has to call this first and make its open document afterwards.
    void WriteMarkedDocument(const std::string &path, int pages, int base) {
        MakeMarkedDocument(pages, base);
        ASSERT_EQ(SaveDocument(0, path.c_str()), 1);
        MakeDocument(0);
    }
    void WriteList(const std::string &text) { WriteBytes(PlayListPath, text); }
    bool Exists(const std::string &path) { return docfs::exists(path); }
    // The files a preparation makes, none of them there.
    void ExpectNothingLeft() {
        // The play list itself is not among these, as it is input and stays where it was.
        for (const char *p : {PlayDumpPath, PlayIndexPath, PlayListDumpPath, PlayListIndexPath})
            EXPECT_FALSE(Exists(p)) << p;
    }

    DocFileHeader savedResolution_{};
    int savedFrom_ = 1, savedTo_ = 1;
};

struct RangeCase {
    const char *name;
    int from, to;
    // The number of the first written page, counted from 1 within the document.
    uint32_t wantFirst;
    std::vector<int> wantMarks;
};

// The document has five pages marked 11 to 15. From 2 to 9 settles at 2 to 5. From 7 to 9 has no
// page in common with the document, so it becomes 1 to 5 and the first page is 1 again.
const RangeCase kRangeCases[] = {
    {"the middle pages", 2, 4, 2, {12, 13, 14}},
    {"one page", 3, 3, 3, {13}},
    {"to beyond the count is clamped", 2, 9, 2, {12, 13, 14, 15}},
    {"a range wholly past the pages becomes all of them", 7, 9, 1, {11, 12, 13, 14, 15}},
};

class PrepareRange : public Prepare, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PrepareRange, WritesTheSettledRangeOfTheOpenDocument) {
    const RangeCase &c = GetParam();
    MakeMarkedDocument(5, 10);
    PlayRangeFrom = c.from;
    PlayRangeTo = c.to;
    ASSERT_EQ(PreparePlayFiles(), 1);
    const IndexView index = ReadIndex(PlayIndexPath);
    EXPECT_EQ(index.count, c.wantMarks.size());
    EXPECT_EQ(index.first, c.wantFirst);
    EXPECT_EQ(index.marks, c.wantMarks);
    // For the open document the header of the dump counts the pages of the range, not those of the
    // document.
    EXPECT_EQ(DumpPageCount(PlayDumpPath), c.wantMarks.size());
    EXPECT_EQ(PageSize.cx, 640);
    EXPECT_EQ(PreparingPlayFiles, 0);
    EXPECT_EQ(DocumentModified, 0) << "nothing to save";
}

INSTANTIATE_TEST_SUITE_P(Ranges, PrepareRange, ::testing::ValuesIn(kRangeCases),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(Prepare, AModifiedDocumentIsPreparedFromMemoryAndNotSavedUnasked) {
    MakeMarkedDocument(2, 10);
    // With both flags set, preparing could be expected to ask about saving. The checks below want
    // no box, no file at DocumentPath and a flag that is still set, while the marks 11 and 12
    // prove that the pages came from memory.
    PageModified = DocumentModified = 1;
    PlayRangeFrom = 1;
    PlayRangeTo = 2;
    const int boxes = TestMessageBoxCount();
    ASSERT_EQ(PreparePlayFiles(), 1);
    EXPECT_EQ(TestMessageBoxCount(), boxes);
    EXPECT_FALSE(Exists(DocumentPath));
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(ReadIndex(PlayIndexPath).marks, (std::vector<int>{11, 12}));
    // A preparation leaves this hold at 1 and a timer clears it later. The test does not wait for
    // that timer, so it clears the hold by hand to keep it from reaching the next test.
    CanvasInputHold = 0;
}

TEST_F(Prepare, ADocumentWithoutPagesWritesNothing) {
    MakeDocument(0);
    EXPECT_EQ(PreparePlayFiles(), 0);
    ExpectNothingLeft();
}

TEST_F(Prepare, ADumpThatCannotBeMadeSaysSoAndLeavesNoIndex) {
    MakeMarkedDocument(2, 10);
    PlayRangeFrom = 1;
    PlayRangeTo = 2;
    // The folder does not exist, so opening the dump fails. The answer queued below closes the box
    // that reports it.
    Set(PlayDumpPath, At("no such folder/Doc.DMP"));
    const int boxes = TestMessageBoxCount();
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(PreparePlayFiles(), 0);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(TestLastMessageBox().text, "Cannot open");
    EXPECT_EQ(TestLastMessageBox().caption, "Play files");
    ExpectNothingLeft();
}

TEST_F(Prepare, ThePopUpStaysSevenHundredMillisecondsOnTheDrivenClock) {
    MakeMarkedDocument(1, 10);
    // With a single page the work itself is short, so the time measured comes from the waits.
    PlayRangeFrom = PlayRangeTo = 1;
    const DWORD before = GetTickCount();
    ASSERT_EQ(PreparePlayFiles(), 1);
    // The minimum, the 30 ms after the pop-up and the 100 ms before returning.
    EXPECT_GE(GetTickCount() - before, kPrepareMinimumShowMs + 130);
    EXPECT_FALSE(PageProgressBar.window);
    EXPECT_EQ(CanvasInputHold, 1) << "the refocus timer clears it";
    CanvasInputHold = 0;
}

TEST_F(Prepare, EscDuringALongPreparationCancelsItAndLeavesNoFiles) {
    // The document is long enough that Esc arrives with most of its pages still to do.
    MakeMarkedDocument(100, 0);
    PlayRangeFrom = 1;
    PlayRangeTo = 100;
    // Two other messages are taken first, one a page: Esc ends the third page.
    PostMessageA(0, WM_NULL, 0, 0);
    PostMessageA(0, WM_NULL, 0, 0);
    // The keys have to be posted before the call, because PreparePlayFiles takes messages itself
    // and returns when it is finished or cancelled.
    PostMessageA(0, WM_KEYDOWN, VK_ESCAPE, 0);
    const int boxes = TestMessageBoxCount();
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(PreparePlayFiles(), 0);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(TestLastMessageBox().text, "Preparation cancelled");
    EXPECT_EQ(TestLastMessageBox().caption, "Cancelled");
    ExpectNothingLeft();
    // A cancelled run must also reset the busy flag and the page size; otherwise later code would
    // still see a preparation under way.
    EXPECT_EQ(PreparingPlayFiles, 0);
    EXPECT_EQ(PageSize.cx, 640);
    CanvasInputHold = 0;
}

TEST_F(Prepare, ThumbnailBlocksAreWholeAndZeroWithoutAThumbnail) {
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(WritePlayThumbnailBlock(f, 0), 1);
    EXPECT_EQ(std::ftell(f), static_cast<long>(kThumbnailBytes));
    std::rewind(f);
    // The buffer is filled with ones first, so the zeros compared below can have come from the
    // file alone.
    std::vector<char> bytes(kThumbnailBytes, 1);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    EXPECT_EQ(std::vector<char>(kThumbnailBytes, 0), bytes);
    std::fclose(f);
}

// ---- Play lists -----------------------------------------------------------------------------
struct ListCase {
    const char *name;
    const char *lines; // A and B stand for the two documents' paths
    int count;         // what counting gives
    // From and To count positions in the joined list, not pages of one document.
    int from, to;
    std::vector<int> wantMarks; // A's pages are marked 11.., B's 21..
};

// In the first case A gives its pages 2 and 3 as positions 1 and 2, and B gives five pages as
// positions 3 to 7. The count is 7, and positions 3 to 4 are B's first two pages, 21 and 22. In
// the absurd case both numbers fall outside A's four pages and settle at 1 to 4, so positions 2 to
// 3 give 12 and 13.
const ListCase kListCases[] = {
    {"a range in A, then all of B, From and To across them", "A 2 3\r\nB\r\n", 7, 3, 4, {21, 22}},
    {"the whole list", "A 2 3\r\nB\r\n", 7, 1, 7, {12, 13, 21, 22, 23, 24, 25}},
    {"a first page past the count becomes 1", "A 9 2\n", 2, 1, 2, {11, 12}},
    {"a last page past the count becomes the count", "B 4 80\n", 2, 1, 2, {24, 25}},
    {"an empty line ends the list", "A\n\nB\n", 4, 1, 4, {11, 12, 13, 14}},
    {"absurd numbers settle", "A 99999999999 -5\n", 4, 2, 3, {12, 13}},
    {"To past the list is clamped", "B 2 3\n", 2, 1, 40, {22, 23}},
};

class PlayLists : public Prepare, public ::testing::WithParamInterface<ListCase> {
  protected:
    void SetUp() override {
        Prepare::SetUp();
        // The name contains a space, so reading a line must not take the first space as the end of
        // the path.
        a_ = At("Doc A.EDT");
        b_ = At("DocB.EDT");
        WriteMarkedDocument(a_, 4, 10);
        WriteMarkedDocument(b_, 5, 20);
        // The open document has a mark of its own, 91. If a list were prepared from the open
        // document by mistake, that mark would appear in the index.
        MakeMarkedDocument(1, 90);
    }
    // Replaces each capital A and B by a path, so the lines of a case can use these letters for
    // nothing else.
    std::string Lines(const char *text) {
        std::string out;
        for (const char *p = text; *p; p++)
            out += *p == 'A' ? a_ : *p == 'B' ? b_ : std::string(1, *p);
        return out;
    }
    // Opens the list for counting and closes it again. A negative result means that a line could
    // not be used.
    int Count() {
        FILE *list = FileOpen(PlayListPath, "rb");
        EXPECT_NE(list, nullptr);
        const int n = CountPlayListPages(list);
        std::fclose(list);
        return n;
    }
    std::string a_, b_;
};

TEST_P(PlayLists, AreCountedAndWrittenAsTheirLinesSay) {
    const ListCase &c = GetParam();
    WriteList(Lines(c.lines));
    EXPECT_EQ(Count(), c.count);
    PlayRangeFrom = c.from;
    PlayRangeTo = c.to;
    const int boxes = TestMessageBoxCount();
    ASSERT_EQ(PreparePlayFilesFromList(), 1);
    EXPECT_EQ(TestMessageBoxCount(), boxes);
    const IndexView index = ReadIndex(PlayListIndexPath);
    EXPECT_EQ(index.count, c.wantMarks.size());
    // The first page in the index is the position in the list. In the first case it is 3, although
    // the page written there is page 1 of B.
    EXPECT_EQ(index.first, static_cast<uint32_t>(c.from));
    EXPECT_EQ(index.marks, c.wantMarks);
    // Unlike with the open document, the dump's header counts the whole list: 7 in the first case,
    // whose index holds just 2 pages.
    EXPECT_EQ(DumpPageCount(PlayListDumpPath), static_cast<uint32_t>(c.count));
    // Preparing a list also points the player at the list's dump.
    EXPECT_EQ(std::string(PlayerDumpPath), std::string(PlayListDumpPath));
    EXPECT_EQ(PreparingPlayFiles, 0);
    CanvasInputHold = 0;
}

INSTANTIATE_TEST_SUITE_P(Lines, PlayLists, ::testing::ValuesIn(kListCases),
                         [](const auto &info) { return CaseName(info.param.name); });

struct BadListCase {
    const char *name;
    // The paths are known only while the test runs, so each case builds its text through a
    // function. The lambdas capture nothing, which lets them convert to plain function pointers.
    std::string (*lines)(const std::string &a, const std::string &root);
    bool countFails;     // counting gives -1 (else the writing fails)
    const char *caption; // of the one box; "" for the list's path, "*" for the named file
    const char *text;
};

// The first three lists fail while being counted, before any page is written. The cut document
// passes the counting and fails when its second page is read, so the box names that page.
const BadListCase kBadLists[] = {
    {"a document that is not there",
     [](const std::string &a, const std::string &root) { return a + "\r\n" + root + "/Missing.EDT\r\n"; },
     true, "*", "Cannot open"},
    {"a file that is not a document",
     [](const std::string &a, const std::string &root) { return a + "\r\n" + root + "/Foreign.EDT\r\n"; },
     true, "*", "Cannot open"},
    {"an over-long line",
     [](const std::string &a, const std::string &) { return a + "\r\n" + std::string(5000, 'x') + "\r\n"; },
     true, "", "Cannot open"},
    {"a document cut short after its head",
     [](const std::string &, const std::string &root) { return root + "/Cut.EDT\r\n"; }, false, "Page 2",
     "Page unreadable"},
};

} // namespace

TEST_F(PlayLists, BadListsSayWhatAndLeaveNothing) {
    WriteBytes(At("Foreign.EDT"), std::string(400, 'z'));
    {
        // Cut: a whole head and page 1, then half of page 2.
        std::vector<char> b = FileBytes(b_);
        // Keeping two fifths of B's bytes leaves enough for counting to succeed and too little for
        // page 2 to be read.
        WriteBytes(At("Cut.EDT"), std::string(b.begin(), b.begin() + static_cast<long>(b.size() * 2 / 5)));
    }
    for (const BadListCase &c : kBadLists) {
        SCOPED_TRACE(c.name);
        WriteList(c.lines(a_, root_.string()));
        PlayRangeFrom = 1;
        PlayRangeTo = 3;
        int boxes = TestMessageBoxCount();
        // An answer is queued just for the cases where counting shows a box. In the other case it
        // would be left over and could answer a later box.
        if (c.countFails)
            TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(Count() < 0, c.countFails);
        if (c.countFails) {
            EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        }
        // The number of boxes is taken again because counting may have added one. Preparing does
        // its own counting, so a list that fails there reports a second time.
        boxes = TestMessageBoxCount();
        TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(PreparePlayFilesFromList(), 0);
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        const MessageBoxRecord box = TestLastMessageBox();
        EXPECT_EQ(box.text, c.text);
        if (std::string(c.caption).empty()) {
            EXPECT_EQ(box.caption, PathForDisplay(PlayListPath));
        } else if (std::string(c.caption) != "*") {
            EXPECT_EQ(box.caption, c.caption);
        }
        ExpectNothingLeft();
        EXPECT_EQ(PreparingPlayFiles, 0);
        CanvasInputHold = 0;
    }
}

// No list is written in this test, so PlayListPath names a file that does not exist.
TEST_F(PlayLists, AMissingListSaysSoWithItsPath) {
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(PreparePlayFilesFromList(), 0);
    EXPECT_EQ(TestLastMessageBox().caption, PathForDisplay(PlayListPath));
    ExpectNothingLeft();
}

TEST_F(PlayLists, AProtectedDocumentAsksForItsPasswordOnce) {
    // The digest is put into the header of B's file. A stays open to all, so the request for a
    // password can come from B alone.
    DocFileHeader h = HeaderOf(b_);
    ASSERT_EQ(StorePasswordDigest(&h, "Key42"), 1);
    PutHeader(b_, h);
    WriteList(a_ + "\r\n" + b_ + "\r\n");
    PlayRangeFrom = 1;
    PlayRangeTo = 9;
    // Cancelled: nothing is written.
    TestQueueDialogAnswer(kConfirmPasswordTemplate, 0, [](HWND) {});
    // The dialog was closed without a password, and this stops the whole list, A's pages included.
    EXPECT_EQ(PreparePlayFilesFromList(), 0);
    ExpectNothingLeft();
    // Given: counting asks, writing does not ask again.
    TestQueueDialogAnswer(kConfirmPasswordTemplate, 0, [](HWND dlg) {
        // The password is entered and OK is sent as the command a button would give.
        SetDlgItemTextA(dlg, IDC_PASSWORD_CONFIRM_ENTRY, "Key42");
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    // One answer is queued for the entire call, so it has to serve both the counting and the
    // writing of B.
    EXPECT_EQ(PreparePlayFilesFromList(), 1);
    // The range of 1 to 9 covers the whole list: A's four pages followed by B's five.
    EXPECT_EQ(ReadIndex(PlayListIndexPath).marks, (std::vector<int>{11, 12, 13, 14, 21, 22, 23, 24, 25}));
    CanvasInputHold = 0;
}

TEST_F(PlayLists, EscCancelsTheListAndLeavesNoFiles) {
    WriteList(a_ + "\r\n" + b_ + "\r\n");
    PlayRangeFrom = 1;
    PlayRangeTo = 9;
    PostMessageA(0, WM_NULL, 0, 0);
    // Esc stands second in the queue, so another message is handled before it.
    PostMessageA(0, WM_KEYDOWN, VK_ESCAPE, 0);
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(PreparePlayFilesFromList(), 0);
    EXPECT_EQ(TestLastMessageBox().text, "Preparation cancelled");
    ExpectNothingLeft();
    CanvasInputHold = 0;
}

// ---- Animation pages --------------------------------------------------------------------------
class PrepareAnimation : public Prepare {
  protected:
    // The open document: three pages, page n an animation page naming document.
    void MakeDocumentWithAnimationPage(const std::string &document, int n = 2) {
        MakeMarkedDocument(3, 10);
        PageRecord p;
        PageListGetPageRaw(&PageStore, &p, n);
        p.pageKind = 1;
        // The page holds its animation path as a string handle, and it is put back in the store
        // with the rest of the record.
        p.animationPath = MakeString(document.c_str());
        PageListPutPageRaw(&PageStore, &p, n);
        // The changed page may be page 1, which is also the current one, so CurrentPage has to be
        // loaded again.
        PageListGetPage(&PageStore, &CurrentPage, 1);
        PlayRangeFrom = 1;
        PlayRangeTo = 3;
    }
    // Replaces the last three characters, so Anim.EDA gives Anim.DMA in the same folder. The name
    // must therefore end in a three-letter extension.
    std::string DataPath(const std::string &document) {
        return document.substr(0, document.size() - 3) + "DMA";
    }
};

TEST_F(PrepareAnimation, AnAnimationPageWritesItsDataFileAndNamesItInTheDump) {
    const std::string anim = At("Anim.EDA");
    // The animation document comes first, because writing it uses the open document, which the
    // next line builds anew.
    WriteMarkedDocument(anim, 2, 50);
    MakeDocumentWithAnimationPage(anim);
    ASSERT_EQ(PreparePlayFiles(), 1);
    const std::vector<char> data = FileBytes(DataPath(anim));
    // The size is asserted before the text at the start is read, so a short or missing file ends
    // the test here.
    ASSERT_GE(data.size(), 256u);
    EXPECT_STREQ(data.data(), "Orvane Tavirex DMA V1.0");
    const std::vector<char> dump = FileBytes(PlayDumpPath);
    const std::string name = DataPath(anim);
    // The dump is binary, so the name is looked for as a run of bytes anywhere in it.
    EXPECT_NE(std::search(dump.begin(), dump.end(), name.begin(), name.end()), dump.end());
    // The animation page keeps its place and its mark, 12. The marks 51 and 52 of the animation's
    // own pages do not appear in the index.
    EXPECT_EQ(ReadIndex(PlayIndexPath).marks, (std::vector<int>{11, 12, 13}));
    CanvasInputHold = 0;
}

TEST_F(PrepareAnimation, AMissingAnimationDocumentCancelsWithNothingLeft) {
    MakeDocumentWithAnimationPage(At("Gone.EDA"));
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(PreparePlayFiles(), 0);
    // The user sees the same box as after Esc, although here the cause is an animation document
    // that is not there.
    EXPECT_EQ(TestLastMessageBox().text, "Preparation cancelled");
    EXPECT_EQ(TestLastMessageBox().caption, "Cancelled");
    ExpectNothingLeft();
    CanvasInputHold = 0;
}

TEST_F(PrepareAnimation, ACancelledPreparationRemovesTheDataFilesItWrote) {
    const std::string anim = At("Anim.EDA");
    WriteMarkedDocument(anim, 2, 50);
    // The animation page first: its first frame takes the Esc, the data file already made.
    MakeDocumentWithAnimationPage(anim, 1);
    for (int i = 0; i < 5; i++)
        PostMessageA(0, WM_KEYDOWN, VK_ESCAPE, 0);
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(PreparePlayFiles(), 0);
    EXPECT_EQ(TestLastMessageBox().text, "Preparation cancelled");
    // The data file lies beside the animation document and is not one of the four that
    // ExpectNothingLeft looks for, so it needs this check of its own.
    EXPECT_FALSE(Exists(DataPath(anim)));
    ExpectNothingLeft();
    CanvasInputHold = 0;
}
