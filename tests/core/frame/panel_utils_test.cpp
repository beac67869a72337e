// Shared panel services: selected-cell lists, shortened captions, the first word of a file,
// the colour conversions and the window list check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/document/cell_lists.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"
#include "tests/platform/headless_fixture.h"

namespace {

// ---- Shortened captions -------------------------------------------------------------------
struct ShortenCase {
    // CaseName turns the label into the generated test's name, so labels within one suite have to
    // stay distinct.
    const char *label;
    const char *text;
    int max;
    const char *expected;
};

class ShortenPath : public ::testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenPath, KeepsTheStartTwoDotsAndTheEnd) {
    // ShortenPathForDisplay edits its argument in place, so the constant case text is first copied
    // into a writable buffer.
    char text[300] = {};
    std::snprintf(text, sizeof text, "%s", GetParam().text);
    ShortenPathForDisplay(text, GetParam().max);
    EXPECT_STREQ(text, GetParam().expected);
}

// The result is the first three characters, two dots and the last max - 5 characters. For the
// 30-character path and max 20, that is "C:\", ".." and the 15 letters from l to z. Max 5
// therefore leaves no tail, and max 4 cannot hold the fixed part, so the text stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortenPath,
    ::testing::Values(
        ShortenCase{"thirty characters to twenty", "C:\\0abcdefghijklmnopqrstuvwxyz", 20, "C:\\..lmnopqrstuvwxyz"},
        ShortenCase{"exactly max is unchanged", "C:\\abcdefghijklmnopq", 20, "C:\\abcdefghijklmnopq"},
        ShortenCase{"shorter is unchanged", "short", 20, "short"},
        ShortenCase{"smallest max keeps no tail", "abcdefgh", 5, "abc.."},
        ShortenCase{"one over max", "abcdefghijk", 10, "abc..ghijk"},
        ShortenCase{"max below five is refused", "abcdefgh", 4, "abcdefgh"}),
    [](const ::testing::TestParamInfo<ShortenCase> &info) { return CaseName(info.param.label); });

TEST(ShortenPathLength, TheResultHasExactlyMaxCharacters) {
    // Forty digits shortened to 33 keep 3 + 2 + 28 characters.
    char text[64] = "0123456789012345678901234567890123456789";
    ShortenPathForDisplay(text, 33);
    EXPECT_EQ(std::strlen(text), 33u);
}

// ---- Colours --------------------------------------------------------------------------------
struct HsvCase {
    const char *label;
    int hue, saturation, value;
    int red, green, blue;
};

class HsvPercent : public ::testing::TestWithParam<HsvCase> {};

TEST_P(HsvPercent, ToRgbRoundsEachChannel) {
    const HsvCase &c = GetParam();
    // No channel can be -1, so an output the conversion fails to write shows up as a mismatch.
    int r = -1, g = -1, b = -1;
    HsvPercentToRgb(c.hue, c.saturation, c.value, &r, &g, &b);
    EXPECT_EQ(r, c.red);
    EXPECT_EQ(g, c.green);
    EXPECT_EQ(b, c.blue);
}

// Half grey is the case that exposes truncation: 50 percent of 255 is 127.5, and 128 is expected.
INSTANTIATE_TEST_SUITE_P(Cases, HsvPercent,
                         ::testing::Values(HsvCase{"white", 0, 0, 100, 255, 255, 255},
                                           HsvCase{"black", 0, 0, 0, 0, 0, 0},
                                           HsvCase{"pure red", 0, 100, 100, 255, 0, 0},
                                           HsvCase{"pure green", 120, 100, 100, 0, 255, 0},
                                           HsvCase{"pure blue", 240, 100, 100, 0, 0, 255},
                                           HsvCase{"half grey", 0, 0, 50, 128, 128, 128}),
                         [](const ::testing::TestParamInfo<HsvCase> &info) { return CaseName(info.param.label); });

struct RgbCase {
    const char *label;
    int red, green, blue;
    int hue, saturation, value;
};

class RgbPercent : public ::testing::TestWithParam<RgbCase> {};

// Full brightness is 255 / 256, about 99.6 percent, which reads as 100 only because it is rounded;
// truncation would give 99. Black has no largest channel to divide by, and hue and saturation are
// expected as 0.
TEST_P(RgbPercent, DividesBy256AndRoundsSaturationAndValue) {
    const RgbCase &c = GetParam();
    int h = -1, s = -1, v = -1;
    RgbToHsvPercent(c.red, c.green, c.blue, &h, &s, &v);
    EXPECT_EQ(h, c.hue);
    EXPECT_EQ(s, c.saturation);
    EXPECT_EQ(v, c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, RgbPercent,
                         ::testing::Values(RgbCase{"white reads one hundred", 255, 255, 255, 0, 0, 100},
                                           RgbCase{"black", 0, 0, 0, 0, 0, 0},
                                           RgbCase{"red", 255, 0, 0, 0, 100, 100},
                                           RgbCase{"blue", 0, 0, 255, 240, 100, 100}),
                         [](const ::testing::TestParamInfo<RgbCase> &info) { return CaseName(info.param.label); });

// ---- Selected-cell lists --------------------------------------------------------------------
std::vector<std::pair<uint32_t, uint32_t>> Cells(const SelectedCellNode *head) {
    // Flattening the list into (buttonId, scroll) pairs lets one comparison check both contents
    // and order. A null head gives an empty vector.
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (; head; head = head->next)
        out.emplace_back(head->buttonId, head->scroll);
    return out;
}

class CellList : public ::testing::Test {
  protected:
    // Nodes hang from head_, so they are released here even when an expectation fails. The null
    // table means there are no button rows to reset.
    void TearDown() override { FreeSelectedCells(head_, &head_, nullptr, 0); }
    SelectedCellNode *head_ = nullptr;
};

// The pages used in these tests fit buttonId - 10 + 2 * scroll: (13, 0) gives 3 + 0 and (11, 1)
// gives 1 + 2, both page 3. The page lookup therefore finds (11, 1) through the node (13, 0),
// while the exact lookup compares id and scroll and does not.
TEST_F(CellList, TwoNodesWithDifferentIdsAndScrollsDenoteTheSamePage) {
    head_ = NewSelectedCellNode(13, 0);
    // This node lives on the stack and must not be linked into head_, because TearDown frees that
    // list.
    SelectedCellNode other{11, 1, nullptr};
    EXPECT_EQ(StripCellPage(head_), 3);
    EXPECT_EQ(StripCellPage(&other), 3);
    EXPECT_EQ(HasSelectedPageCell(head_, 11, 1), 1);
    EXPECT_EQ(HasSelectedCell(head_, 11, 1), 0);
    EXPECT_EQ(HasSelectedCell(head_, 13, 0), 1);
    EXPECT_EQ(HasSelectedCell(nullptr, 13, 0), 0);
}

TEST_F(CellList, AppendRemoveAndLast) {
    head_ = NewSelectedCellNode(11, 0);
    AppendSelectedCell(head_, 12, 0);
    AppendSelectedCell(head_, 15, 2);
    EXPECT_EQ(LastSelectedCell(head_)->buttonId, 15u);
    // Removing the first node changes where the list starts, which is why the removal functions
    // take the address of the head.
    RemoveSelectedCell(&head_, 11, 0); // the head
    EXPECT_EQ(Cells(head_), (std::vector<std::pair<uint32_t, uint32_t>>{{12, 0}, {15, 2}}));
    // Id 15 is listed, but with scroll 2; both values must match for an exact removal.
    RemoveSelectedCell(&head_, 15, 1); // absent
    EXPECT_EQ(Cells(head_).size(), 2u);
    // The pair (13, 3) is not in the list itself: 3 + 2 * 3 is page 9, the same as 5 + 2 * 2 for
    // (15, 2), so that node goes.
    RemoveSelectedPageCell(&head_, 13, 3); // page 9 = (15, 2)
    EXPECT_EQ(Cells(head_), (std::vector<std::pair<uint32_t, uint32_t>>{{12, 0}}));
}

TEST_F(CellList, FreeClearsTheRowsOfTheTableAndTheHead) {
    ButtonEntry table[14] = {};
    head_ = NewSelectedCellNode(11, 0);
    AppendSelectedCell(head_, 14, 0);
    AppendSelectedCell(head_, 24, 0);
    // A row's index is its id minus 11, the first id, which is also the last argument of
    // FreeSelectedCells. Id 24 lands in row 13, the last of the 14.
    for (uint32_t id : {11u, 14u, 24u})
        table[id - 11].state = 1;
    table[5].state = 1; // not listed: stays
    FreeSelectedCells(head_, &head_, table, 11);
    // The head must become null, since TearDown passes it to FreeSelectedCells again.
    EXPECT_EQ(head_, nullptr);
    EXPECT_EQ(table[0].state, 0u);
    EXPECT_EQ(table[3].state, 0u);
    EXPECT_EQ(table[13].state, 0u);
    EXPECT_EQ(table[5].state, 1u);
}

TEST_F(CellList, SortOrdersByPage) {
    head_ = NewSelectedCellNode(20, 0); // page 10
    AppendSelectedCell(head_, 11, 1);   // page 3
    AppendSelectedCell(head_, 12, 0);   // page 2
    // Sorting by id would put 11 first; by page the order is 2, 3, 10, so (12, 0) leads and the
    // head pointer has to be updated.
    SortSelectedPageCells(&head_);
    EXPECT_EQ(Cells(head_), (std::vector<std::pair<uint32_t, uint32_t>>{{12, 0}, {11, 1}, {20, 0}}));
}

TEST(WindowList, FindsWhetherTheWindowIsOutsideTheList) {
    const HWND windows[] = {static_cast<HWND>(1), static_cast<HWND>(2)};
    EXPECT_EQ(IsWindowNotInList(static_cast<HWND>(2), windows, 2), 0);
    EXPECT_EQ(IsWindowNotInList(static_cast<HWND>(3), windows, 2), 1);
    // The count bounds the search: window 2 sits at index 1, so a count of 1 does not reach it.
    EXPECT_EQ(IsWindowNotInList(static_cast<HWND>(2), windows, 1), 1);
}

// ---- First word of a file -------------------------------------------------------------------
class FirstDword : public ProgramFolderTest {};

TEST_F(FirstDword, ReadsTheFirstFourBytesLittleEndian) {
    // The low byte comes first: 0x20 + 0x4E * 256 is 32 + 19968 = 20000. The two nines lie past
    // the fourth byte and must not affect the value.
    WriteBytes(Sys("CAT.EFG"), {0x20, 0x4E, 0, 0, 9, 9});
    uint32_t value = 0;
    EXPECT_EQ(ReadFileFirstDword(&value, (std::string(GetSysFolder()) + "\\CAT.EFG").c_str()), 1);
    EXPECT_EQ(value, 20000u);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(FirstDword, AMissingFileShowsItsPathAndLeavesTheValue) {
    // A nonzero start value shows that a failed read neither stores nor clears anything.
    uint32_t value = 77;
    const std::string path = std::string(GetSysFolder()) + "\\NONE.EFG";
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(ReadFileFirstDword(&value, path.c_str()), 0);
    EXPECT_EQ(value, 77u);
    // Shown in the native form, with slashes only.
    EXPECT_EQ(TestLastMessageBox().text, std::string(GetProgramFolder()) + "/SYS/NONE.EFG");
}

TEST_F(FirstDword, AFileShorterThanFourBytesIsRefused) {
    // Two bytes copied straight into the value would turn 5 into 1 + 2 * 256 = 513, so the check
    // below also catches a partial store.
    WriteBytes(Sys("SHORT.EFG"), {1, 2});
    uint32_t value = 5;
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(ReadFileFirstDword(&value, (std::string(GetSysFolder()) + "\\SHORT.EFG").c_str()), 0);
    EXPECT_EQ(value, 5u);
}

} // namespace
