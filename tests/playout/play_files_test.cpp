// The heads of the playback dump and its index: which pairs are taken for their page range,
// and the task bar's check of the play range against the dump play would use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/shell/tasks.h"
#include "playout/playout.h"
#include "tests/case_names.h"
#include "tests/core/document_file_fixture.h"

namespace {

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
                             return CaseName(info.param.name);
                         });

// ---- The task bar's range check ---------------------------------------------------------------------
class PlayRangeCheck : public DocumentFileTest {
  protected:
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
    const Case cases[] = {
        {1, 9, -1, {3, 5}}, {4, 5, 0, {4, 5}}, {6, 7, -1, {5, 5}}, {1, 2, -1, {3, 3}}, {3, 5, 0, {3, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        SetRange(c.from, c.to);
        PlayResolutionSettings.width = 0;
        EXPECT_EQ(CheckPlayRangeAgainstDump(), c.result);
        EXPECT_EQ(Range(), c.range);
        EXPECT_EQ(PlayResolutionSettings.width, 800) << "the dump's play settings are taken";
    }
}

TEST_F(PlayRangeCheck, AMissingOrDamagedDumpLeavesTheRangeAlone) {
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
    WritePair("Show", 3, 3);
    WritePair("Evening", 2, 1);
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", At("Show.DMP").c_str());
    std::snprintf(PlayListPath, sizeof PlayListPath, "C:\\LISTS\\Evening.EDL");
    MultiFileMode = 1;
    SetRange(1, 9);
    EXPECT_EQ(CheckPlayRangeAgainstDump(), -1);
    EXPECT_EQ(Range(), (std::pair<uint32_t, uint32_t>{1, 2}));
}

} // namespace
