// The heads of the playback dump and its index: which pairs are taken for their page range,
// and the task bar's check of the play range against the dump play would use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/shell/tasks.h"
#include "playout/playout.h"
#include "tests/case_names.h"
#include "tests/core/document_file_fixture.h"

namespace {

// Builds playback dump heads, index images and play list lines, feeds them to the readers and
// checks what is taken and what is refused. PlayableHeader and IndexBytes give valid bytes, With
// and the table rows change one part or another, and StreamOf turns the bytes into a stream. A
// refusal is proved by marker values put into the outputs beforehand, which must still be there
// afterwards. The range check and the index tests work through global settings, paths and streams,
// which their fixtures reset after a test.
DocFileHeader PlayableHeader() {
    DocFileHeader h{};
    std::memcpy(h.product, kDocProductText, sizeof h.product);
    h.flags = 1;
    h.versionMajor = 1;
    h.pageCount = 3;
    h.width = 800;
    h.height = 600;
    return h;
}

// An index of count pages from first, holding entries whole entries.
std::string IndexBytes(uint32_t count, uint32_t first, uint32_t entries) {
    // The head takes 3420 bytes and an entry 33028, so IndexBytes(3, 3, 3) is 3420 + 99084 =
    // 102504 bytes. The count in the head and the entries really present are separate arguments,
    // which lets a case promise more entries than the file holds.
    std::string index(3420 + size_t(entries) * 33028, '\0');
    std::snprintf(&index[0], 256, "%s Playback Information File", "Orvane Tavirex");
    std::memcpy(&index[256], &count, 4);
    std::memcpy(&index[260], &first, 4);
    return index;
}

std::string HeaderBytes(const DocFileHeader &h) {
    return std::string(reinterpret_cast<const char *>(&h), sizeof h);
}

FILE *StreamOf(const std::string &bytes) {
    FILE *f = std::tmpfile();
    if (f && !bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Switching from writing to reading on one stream needs a reposition in between, and the
    // readers expect to start at byte 0.
    if (f)
        std::rewind(f);
    return f;
}

struct PairCase {
    const char *name;
    std::string dump;
    std::string index;
    int count; // 0: refused
    int first;
};

DocFileHeader With(void (*change)(DocFileHeader &)) {
    DocFileHeader h = PlayableHeader();
    change(h);
    return h;
}

// The first three pairs are taken: the page count comes from the index, so 2 pages pass although
// the dump's pageCount is 3, and surplus entries do no harm. The rest are refused. "entries
// missing" promises 3 entries but has 3420 + 2 * 33028 = 69476 bytes; the index cut at 258 ends in
// the middle of the count stored at 256 to 259.
const PairCase kPairCases[] = {
    {"three pages from page three", HeaderBytes(PlayableHeader()), IndexBytes(3, 3, 3), 3, 3},
    {"animation flag", HeaderBytes(With([](DocFileHeader &h) { h.flags = 17; })), IndexBytes(1, 1, 1), 1, 1},
    {"a longer index", HeaderBytes(PlayableHeader()), IndexBytes(2, 1, 4), 2, 1},
    {"not a dump", HeaderBytes(With([](DocFileHeader &h) { h.product[3] = 'x'; })), IndexBytes(3, 3, 3), 0,
     0},
    {"flags 2", HeaderBytes(With([](DocFileHeader &h) { h.flags = 2; })), IndexBytes(3, 3, 3), 0, 0},
    {"version 1.1", HeaderBytes(With([](DocFileHeader &h) { h.versionMinor = 1; })), IndexBytes(3, 3, 3), 0,
     0},
    {"no pages prepared", HeaderBytes(With([](DocFileHeader &h) { h.pageCount = 0; })), IndexBytes(3, 3, 3),
     0, 0},
    {"short dump header", HeaderBytes(PlayableHeader()).substr(0, 300), IndexBytes(3, 3, 3), 0, 0},
    {"no index entries", HeaderBytes(PlayableHeader()), IndexBytes(0, 1, 0), 0, 0},
    {"first page 0", HeaderBytes(PlayableHeader()), IndexBytes(3, 0, 3), 0, 0},
    {"entries missing", HeaderBytes(PlayableHeader()), IndexBytes(3, 3, 2), 0, 0},
    {"count beyond any document", HeaderBytes(PlayableHeader()), IndexBytes(100001, 1, 0), 0, 0},
    {"index cut in its head", HeaderBytes(PlayableHeader()), IndexBytes(3, 3, 3).substr(0, 258), 0, 0},
};

class DumpIndexPair : public HeadlessTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(DumpIndexPair, IsTakenOnlyWhenPlayableAndWhole) {
    FILE *dump = StreamOf(GetParam().dump);
    FILE *index = StreamOf(GetParam().index);
    ASSERT_TRUE(dump && index);
    DocFileHeader header{};
    // 1234, and the -1 below, differ from whatever a good pair would give, so an output written
    // before a refusal shows.
    header.width = 1234;
    int count = -1, first = -1;
    const int taken = ReadPlayDumpPageRangeFrom(dump, index, &header, &count, &first);
    std::fclose(dump);
    std::fclose(index);
    if (GetParam().count == 0) {
        EXPECT_EQ(taken, 0);
        EXPECT_EQ(header.width, 1234) << "a refused pair changes nothing";
        EXPECT_EQ(count, -1);
        return;
    }
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(count, GetParam().count);
    EXPECT_EQ(first, GetParam().first);
    EXPECT_EQ(header.width, 800);
}

INSTANTIATE_TEST_SUITE_P(Pairs, DumpIndexPair, ::testing::ValuesIn(kPairCases),
                         [](const ::testing::TestParamInfo<PairCase> &info) {
                             // gtest takes only letters, digits and underscores in these names and
                             // the labels contain blanks, hence CaseName. Labels must stay
                             // distinct after it.
                             return CaseName(info.param.name);
                         });

// ---- The task bar's range check ---------------------------------------------------------------------
class PlayRangeCheck : public DocumentFileTest {
  protected:
    // Both settings are saved because the range check writes to them. Multi-file mode starts off,
    // so that PlayDumpPath names the dump unless a test asks otherwise.
    void SetUp() override {
        DocumentFileTest::SetUp();
        savedPlay_ = DocumentPlaySettings;
        savedResolution_ = PlayResolutionSettings;
        MultiFileMode = 0;
    }
    void TearDown() override {
        DocumentPlaySettings = savedPlay_;
        PlayResolutionSettings = savedResolution_;
        MultiFileMode = 0;
        PlayListPath[0] = PlayDumpPath[0] = 0;
        DocumentFileTest::TearDown();
    }
    // The index holds exactly the entries it promises, which makes the pair whole. The dump's
    // pageCount stays 3 whatever count is, since the index alone gives the range.
    void WritePair(const std::string &baseName, uint32_t count, uint32_t first) {
        WriteBytes(At(baseName + ".DMP"), HeaderBytes(PlayableHeader()));
        WriteBytes(At(baseName + ".DMI"), IndexBytes(count, first, count));
    }
    static void SetRange(uint32_t from, uint32_t to) {
        DocumentPlaySettings.firstPage = from;
        DocumentPlaySettings.lastPage = to;
    }
    static std::pair<uint32_t, uint32_t> Range() {
        return {DocumentPlaySettings.firstPage, DocumentPlaySettings.lastPage};
    }

  private:
    DocPlaySettings savedPlay_{};
    DocFileHeader savedResolution_{};
};

TEST_F(PlayRangeCheck, ClampsTheRangeIntoTheDumpsPagesThenAcceptsIt) {
    WritePair("Show", 3, 3);
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", At("Show.DMP").c_str());
    struct Case {
        uint32_t from, to;
        int result;
        std::pair<uint32_t, uint32_t> range;
    };
    // The dump has pages 3 to 3 + 3 - 1 = 5. Each end is moved into that span by itself: 1..9
    // becomes 3..5, 6..7 lies after it and becomes 5..5, 1..2 lies before it and becomes 3..3. A
    // moved end gives -1, an untouched range 0; the last case shows that the clamped 3..5 then
    // passes.
    const Case cases[] = {
        {1, 9, -1, {3, 5}}, {4, 5, 0, {4, 5}}, {6, 7, -1, {5, 5}}, {1, 2, -1, {3, 3}}, {3, 5, 0, {3, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        SetRange(c.from, c.to);
        // Set to 0 for each case so that the 800 below must come from this very call, also when
        // its result is -1.
        PlayResolutionSettings.width = 0;
        EXPECT_EQ(CheckPlayRangeAgainstDump(), c.result);
        EXPECT_EQ(Range(), c.range);
        EXPECT_EQ(PlayResolutionSettings.width, 800) << "the dump's play settings are taken";
    }
}

TEST_F(PlayRangeCheck, AMissingOrDamagedDumpLeavesTheRangeAlone) {
    // 1..9 would be clamped if either dump were taken, so finding it unchanged at the end covers
    // both calls.
    SetRange(1, 9);
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", At("Missing.DMP").c_str());
    EXPECT_EQ(CheckPlayRangeAgainstDump(), -1);
    WriteBytes(At("Cut.DMP"), HeaderBytes(PlayableHeader()));
    WriteBytes(At("Cut.DMI"), IndexBytes(3, 3, 1));
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", At("Cut.DMP").c_str());
    EXPECT_EQ(CheckPlayRangeAgainstDump(), -1);
    EXPECT_EQ(Range(), (std::pair<uint32_t, uint32_t>{1, 9}));
}

// In multi-file mode the play list's dump, in the edit folder, is the one play would use.
TEST_F(PlayRangeCheck, MultiFileModeChecksThePlayListsDump) {
    // The two dumps cover different pages, Show 3..5 and Evening 1..2, so the clamped range tells
    // which of them was read.
    WritePair("Show", 3, 3);
    WritePair("Evening", 2, 1);
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", At("Show.DMP").c_str());
    // The list's folder isn't where the pair was written: the list gives its base name, and the
    // dump of that name is looked for in the fixture's folder.
    std::snprintf(PlayListPath, sizeof PlayListPath, "C:\\LISTS\\Evening.EDL");
    MultiFileMode = 1;
    SetRange(1, 9);
    EXPECT_EQ(CheckPlayRangeAgainstDump(), -1);
    EXPECT_EQ(Range(), (std::pair<uint32_t, uint32_t>{1, 2}));
}

} // namespace

// ---- The dump header ------------------------------------------------------------------------------
namespace {

struct HeaderCase {
    const char *name;
    std::string bytes;
    int result;
};

std::string HeaderWith(void (*change)(DocFileHeader &)) {
    return HeaderBytes(With(change));
}

TEST(PlayDumpHeader, IsTakenByItsWholeProductTextWhateverItsWidth) {
    // The text has 14 characters, so product[13] is its last and product[14] the first byte after
    // it; both count in the comparison. The header is 316 bytes long and the cut one lacks a
    // single byte. A width of 0 is no reason to refuse.
    const HeaderCase cases[] = {
        {"ours", HeaderBytes(PlayableHeader()), 1},
        {"play window width 0", HeaderWith([](DocFileHeader &h) { h.width = 0; }), 1},
        {"last product character differs", HeaderWith([](DocFileHeader &h) { h.product[13] = 'y'; }), 0},
        {"product text runs on", HeaderWith([](DocFileHeader &h) { h.product[14] = 'X'; }), 0},
        {"cut short", HeaderBytes(PlayableHeader()).substr(0, 315), 0},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        FILE *dump = StreamOf(c.bytes);
        DocFileHeader header{};
        header.width = 1234;
        EXPECT_EQ(ReadPlayDumpHeader(dump, &header), c.result);
        if (c.result) {
            EXPECT_EQ(std::memcmp(&header, c.bytes.data(), sizeof header), 0);
        } else {
            EXPECT_EQ(header.width, 1234);
            EXPECT_EQ(std::ftell(dump), 0) << "a refused header puts the stream back";
        }
        std::fclose(dump);
    }
}

TEST(PlayDumpHeader, IsWrittenFromThePlaySettingsAndThePackageMode) {
    const DocFileHeader saved = PlayResolutionSettings;
    // The expected bytes are zero outside the named fields, so this filling shows up if the writer
    // copies the settings struct instead of picking fields.
    std::memset(&PlayResolutionSettings, 0x5A, sizeof PlayResolutionSettings);
    PlayResolutionSettings.playScreenWidth = 800;
    PlayResolutionSettings.playWindowX = -1;
    PlayResolutionSettings.playWindowY = 20;
    PlayResolutionSettings.width = 640;
    PlayResolutionSettings.height = 480;
    PlayResolutionSettings.playBackgroundWindow = 1;
    for (int packaged : {0, 1}) {
        PackageMode = packaged;
        FILE *dump = std::tmpfile();
        ASSERT_EQ(WritePlayDumpHeader(dump, 1, 1, 0, 7), 1);
        std::rewind(dump);
        std::string bytes(316, '\0');
        ASSERT_EQ(std::fread(&bytes[0], 1, bytes.size(), dump), bytes.size());
        std::fclose(dump);
        std::string expected(316, '\0');
        const uint16_t words[] = {1, 1, 0, uint16_t(packaged)};
        std::memcpy(&expected[0], "Orvane Tavirex", 14);
        std::memcpy(&expected[16], words, sizeof words);
        const uint32_t count = 7;
        std::memcpy(&expected[24], &count, 4);
        // Seven words fill bytes 28 to 41. The window position -1 is stored as the word 0xFFFF,
        // and everything from byte 42 to the end must be zero.
        const uint16_t play[] = {32, 800, 0xFFFF, 20, 640, 480, 1};
        std::memcpy(&expected[28], play, sizeof play);
        EXPECT_EQ(bytes, expected) << "packaged " << packaged;
    }
    PackageMode = 0;
    PlayResolutionSettings = saved;
}

// ---- Index entries ----------------------------------------------------------------------------------
// An index of three pages from page 3 whose entries point at 1000, 2000, 3000; entry 1's page
// jumps and its thumbnail starts with 0xAB.
std::string ThreeEntryIndex() {
    std::string index = IndexBytes(3, 3, 3);
    DocPlaySettings settings{};
    settings.repeatCount = 4;
    // The play settings start at 264, behind the 256-byte banner and the two 4-byte numbers.
    // repeatCount 4 marks them so that a reader test can recognise them.
    std::memcpy(&index[264], &settings, sizeof settings);
    for (uint32_t k = 0; k < 3; k++) {
        const size_t at = 3420 + size_t(k) * 33028;
        const uint32_t offset = 1000 * (k + 1);
        std::memcpy(&index[at], &offset, 4);
        PageRecord page{};
        page.flowMode = static_cast<uint16_t>(k + 1);
        page.objectHead = 1; // markers, never handles of this run
        page.effects.in.sound.fileName = 1;
        // Within an entry the offset takes bytes 0 to 3, the page record starts at 4 and the
        // thumbnail at 4020, which leaves 29008 bytes for it.
        std::memcpy(&index[at + 4], &page, sizeof page);
        index[at + 4020] = static_cast<char>(0xAB);
    }
    return index;
}

class PlayIndexEntries : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        saved_ = PlayIndexStream;
    }
    void TearDown() override {
        if (PlayIndexStream)
            std::fclose(PlayIndexStream);
        PlayIndexStream = saved_;
        // Reset here because the test that sets it may stop early at an ASSERT.
        DocumentOldLayout = 0;
        HeadlessTest::TearDown();
    }
    void Open(const std::string &bytes) {
        if (PlayIndexStream)
            std::fclose(PlayIndexStream);
        PlayIndexStream = StreamOf(bytes);
    }

  private:
    FILE *saved_ = nullptr;
};

TEST_F(PlayIndexEntries, OffsetsAreFoundOnlyForPagesTheIndexHolds) {
    Open(ThreeEntryIndex());
    // The page asked for counts from 0, while the head's first page counts from 1. The index holds
    // pages 3 to 5, so 2 is entry 2 - (3 - 1) = 0 with offset 1000. 1 and 5 lie just outside; an
    // offset of 0 in this table means not found.
    const std::pair<int, uint32_t> cases[] = {{1, 0}, {2, 1000}, {3, 2000}, {4, 3000}, {5, 0}, {-9, 0}};
    for (const auto &c : cases) {
        uint32_t offset = 77;
        EXPECT_EQ(ReadPlayIndexOffset(c.first, &offset), c.second ? 1 : 0) << c.first;
        EXPECT_EQ(offset, c.second ? c.second : 77u) << c.first;
    }
}

TEST_F(PlayIndexEntries, AnEntryGivesItsPageAsPlainDataAndItsThumbnail) {
    Open(ThreeEntryIndex());
    uint32_t offset = 0;
    PageRecord page;
    std::memset(&page, 0xEE, sizeof page);
    std::vector<uint8_t> thumbnail(kThumbnailBytes, 0);
    ASSERT_EQ(ReadPlayIndexEntry(3, &offset, &page, thumbnail.data()), 1);
    EXPECT_EQ(offset, 2000u);
    EXPECT_EQ(page.flowMode, 2);
    // The 1 stored in the handle fields comes back as 0: a handle from the run that wrote the file
    // means nothing in this one.
    EXPECT_EQ(page.objectHead, 0u);
    EXPECT_EQ(page.effects.in.sound.fileName, 0u);
    EXPECT_EQ(thumbnail[0], 0xAB);
    EXPECT_EQ(ReadPlayIndexEntry(4, &offset, nullptr, nullptr), 1);
    EXPECT_EQ(offset, 3000u);
}

TEST_F(PlayIndexEntries, ShortEntriesAndDamagedHeadsAreRefused) {
    const std::string whole = ThreeEntryIndex();
    uint32_t offset = 0;
    PageRecord page{};
    // One byte is missing from the last entry. It is refused though no thumbnail is asked for,
    // while the offset lookup needs just the entry's first four bytes.
    Open(whole.substr(0, whole.size() - 1));
    EXPECT_EQ(ReadPlayIndexEntry(4, &offset, &page, nullptr), 0) << "its thumbnail is cut";
    EXPECT_EQ(ReadPlayIndexOffset(4, &offset), 1) << "its offset is there";
    Open(whole.substr(0, 3420 + 33028 + 2));
    EXPECT_EQ(ReadPlayIndexOffset(3, &offset), 0);
    std::string damaged = whole;
    const uint32_t first = 0;
    std::memcpy(&damaged[260], &first, 4);
    Open(damaged);
    int count = -1, firstPage = -1;
    DocPlaySettings settings{};
    EXPECT_EQ(ReadPlayIndexHeader(&count, &firstPage, &settings), 0);
    EXPECT_EQ(count, -1);
    // With a good head page 2 would give 1000, so the lookup checks the head as well.
    EXPECT_EQ(ReadPlayIndexOffset(2, &offset), 0);
    // Both numbers fit an int, but first + count - 1 would be 4294967293, so a range check that
    // adds them as ints would overflow.
    const uint32_t huge = 0x7fffffff;
    std::memcpy(&damaged[256], &huge, 4);
    std::memcpy(&damaged[260], &huge, 4);
    Open(damaged);
    EXPECT_EQ(ReadPlayIndexHeader(&count, &firstPage, &settings), 0);
}

TEST_F(PlayIndexEntries, TheHeadsPlaySettingsAreReadWholeAfterAnOldDocument) {
    Open(ThreeEntryIndex());
    DocumentOldLayout = 1; // the last document read was a 1.0 one
    int count = 0, first = 0;
    DocPlaySettings settings{};
    // The old layout switch must not shorten this read: repeatCount and the final position, 3420,
    // show that the whole head was consumed and the first entry comes next.
    ASSERT_EQ(ReadPlayIndexHeader(&count, &first, &settings), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(settings.repeatCount, 4);
    EXPECT_EQ(std::ftell(PlayIndexStream), 3420);
}

TEST_F(PlayIndexEntries, AnIndexFileIsReadByItsPath) {
    const std::string path = (std::filesystem::temp_directory_path() / "play_index_test.DMI").string();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    const std::string index = ThreeEntryIndex();
    std::fwrite(index.data(), 1, index.size(), f);
    std::fclose(f);
    int count = 0, first = 0;
    EXPECT_EQ(ReadPlayIndexFile(path.c_str(), &count, &first), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first, 3);
    std::remove(path.c_str());
    EXPECT_EQ(ReadPlayIndexFile(path.c_str(), &count, &first), 0);
    EXPECT_EQ(ReadPlayIndexFile("", &count, &first), 0);
}

// ---- Play list lines --------------------------------------------------------------------------------
struct ListLineCase {
    const char *name;
    std::string text;
    // 1 for a line that is taken, 0 for one without a path, -1 for a path that doesn't fit.
    int result;
    std::string path;
    int first, last;
};

class PlayListLines : public HeadlessTest {};

TEST_F(PlayListLines, NameTheirDocumentAndPages) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "play_list_lines";
    std::filesystem::create_directories(folder);
    // A document whose name itself ends in numbers.
    const std::string numbered = (folder / "Show 2 3").string();
    // The file has to exist before the line is parsed: that is what makes the whole text the path.
    // Without it the 2 and 3 would be taken as pages.
    std::fclose(std::fopen(numbered.c_str(), "wb"));
    const std::string longPath(300, 'a');
    // Up to two numbers are taken from the end, and the rest is the path: "A 1 2 3" leaves "A 1"
    // with pages 2 and 3. A single number is the first page, a number with nothing in front of it
    // remains a path, and 99999999999 is held at 2147483647.
    const ListLineCase cases[] = {
        {"path alone", "C:\\EDIT\\A.EDT", 1, "C:\\EDIT\\A.EDT", 0, 0},
        {"path and both pages", "C:\\EDIT\\A.EDT 2 5", 1, "C:\\EDIT\\A.EDT", 2, 5},
        {"path and first page", "C:\\EDIT\\A.EDT 7", 1, "C:\\EDIT\\A.EDT", 7, 0},
        {"blanks in the path", "C:\\My Docs\\A B.EDT 2 3", 1, "C:\\My Docs\\A B.EDT", 2, 3},
        {"blanks and tabs around", "  C:\\EDIT\\A.EDT\t3  ", 1, "C:\\EDIT\\A.EDT", 3, 0},
        {"three numbers", "C:\\EDIT\\A 1 2 3", 1, "C:\\EDIT\\A 1", 2, 3},
        {"a word before the number", "C:\\EDIT\\A.EDT x 4", 1, "C:\\EDIT\\A.EDT x", 4, 0},
        {"a number alone is a path", "12", 1, "12", 0, 0},
        {"signed pages", "A.EDT -2 +3", 1, "A.EDT", -2, 3},
        {"pages beyond an int", "A.EDT 99999999999", 1, "A.EDT", 2147483647, 0},
        {"an existing file ending in numbers", numbered, 1, numbered, 0, 0},
        {"empty", "", 0, "", 0, 0},
        {"blanks only", " \t ", 0, "", 0, 0},
        {"a path too long", longPath + " 1 2", -1, "", 0, 0},
    };
    for (const ListLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        PlayListLine line{};
        // -5 occurs in no case, so it shows that a line that isn't taken left the record alone.
        line.firstPage = -5;
        EXPECT_EQ(ParsePlayListLine(c.text.c_str(), &line), c.result);
        if (c.result != 1) {
            EXPECT_EQ(line.firstPage, -5) << "nothing is taken";
            continue;
        }
        EXPECT_EQ(std::string(line.path), c.path);
        EXPECT_EQ(line.firstPage, c.first);
        EXPECT_EQ(line.lastPage, c.last);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(PlayListLines, AreReadUpToTheFirstLineWithoutAPath) {
    struct FileCase {
        const char *name;
        std::string bytes;
        std::vector<std::string> paths;
        int last; // the result that ended the reading
    };
    // An empty line ends the list with 0, so D.EDT after it isn't read; an overlong line or one
    // with a zero byte ends it with -1. The explicit length 10 keeps the bytes after the zero,
    // where the literal alone would stop.
    const FileCase cases[] = {
        {"lines with CR LF up to an empty one",
         "A.EDT 1 2\r\nB C.EDT\r\n\r\nD.EDT\r\n",
         {"A.EDT", "B C.EDT"},
         0},
        {"a last line without its end", "A.EDT\nB.EDT", {"A.EDT", "B.EDT"}, 0},
        {"an overlong line", "A.EDT\n" + std::string(2000, 'x') + "\nB.EDT\n", {"A.EDT"}, -1},
        {"a zero byte", std::string("A.EDT\nB\0C\n", 10), {"A.EDT"}, -1},
        {"an empty file", "", {}, 0},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        FILE *f = StreamOf(c.bytes);
        std::vector<std::string> paths;
        PlayListLine line{};
        int r;
        // r is kept after the loop because it tells a proper end, 0, from a bad line, -1.
        while ((r = ReadPlayListLine(f, &line)) == 1)
            paths.push_back(line.path);
        std::fclose(f);
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(r, c.last);
    }
}

} // namespace
