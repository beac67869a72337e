// The tooltip table: the file grammar read word by word, the slot limits, the error boxes,
// and the shipped TOOLTIP.TXT.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/config.h"
#include "core/shell/message_table.h"
#include "core/frame/tooltips.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"

namespace {

// The tooltip texts and MessageTable are shared by the whole program, so this fixture clears the
// former and saves and restores the latter around each test. Tests write a TOOLTIP.TXT, load it,
// then read slots and recorded message boxes.
class TooltipFileTest : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ClearTooltipTexts();
        std::memcpy(savedTable_, MessageTable, sizeof MessageTable);
        // Known texts in these three entries let the tests tell which message a box used,
        // independent of any loaded message file.
        std::strcpy(MessageTable[3], "Cannot open");
        std::strcpy(MessageTable[93], "Unknown tooltip section");
        std::strcpy(MessageTable[94], "Tooltip text before a section");
    }
    void TearDown() override {
        ClearTooltipTexts();
        std::memcpy(MessageTable, savedTable_, sizeof MessageTable);
        ProgramFolderTest::TearDown();
    }
    // Characters go to the file as raw bytes, so each test decides exactly where CR, LF or a
    // missing final line end occurs.
    void Write(const std::string &text) {
        WriteBytes(Sys("TOOLTIP.TXT"), std::vector<uint8_t>(text.begin(), text.end()));
    }
    void Load(const std::string &text) {
        Write(text);
        LoadFile();
    }
    // Loads with an answer queued for a box, so a box never waits.
    void LoadFile() {
        TestQueueMessageBoxAnswer(IDOK);
        LoadTooltipTextsFor(0);
    }

  private:
    // The dimensions must match MessageTable, because both copies use sizeof MessageTable.
    char savedTable_[kMessageTableEntries][kTextLineSlotSize];
};

// Wrapping the slot text in a std::string makes comparisons go by content instead of by pointer.
std::string Str(int section, int slot) {
    return TooltipSlotText(section, slot);
}

TEST(TooltipSections, MatchTheFileNamesAndHoldWhatThePanelsTake) {
    EXPECT_STREQ(TooltipSections[kTooltipTask].name, "Task");
    EXPECT_EQ(TooltipSections[kTooltipTask].slots, 10);
    EXPECT_STREQ(TooltipSections[kTooltipOAControl].name, "OAControl");
    EXPECT_STREQ(TooltipSections[kTooltipGrupNav].name, "GrupNav");
    // The effect editor and the group navigator take more texts than their first counts.
    EXPECT_EQ(TooltipSections[kTooltipEfft].slots, 21);
    EXPECT_EQ(TooltipSections[kTooltipGrupNav].slots, 9);
    // Sections are numbered from 1, so the last section's number equals the count, and loops over
    // sections must include the count itself.
    EXPECT_EQ(kTooltipGrupNav, kTooltipSectionCount);
}

TEST_F(TooltipFileTest, AHeaderSplitOverTwoLinesIsAccepted) {
    // A header is read as four words, and a line end between them separates words just as a blank
    // does. On text lines the first word is a label that is dropped, so the stored text begins
    // with the blank after it.
    Load("[[ Task\nMenu ]]\nPage Page editing\nTemp Templates\n");
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_EQ(Str(kTooltipTask, 0), " Page editing");
    EXPECT_EQ(Str(kTooltipTask, 1), " Templates");
    EXPECT_EQ(Str(kTooltipTask, 2), "");
}

TEST_F(TooltipFileTest, BlanksAfterTheLabelStayInTheText) {
    // Blanks before a label are skipped, as with the tab before Open, but those after it are kept:
    // all three spaces after New are stored.
    Load("[[ Prog Menu ]]\nNew   Start a new document\n\tOpen\tOpen one\n");
    EXPECT_EQ(Str(kTooltipProg, 0), "   Start a new document");
    EXPECT_EQ(Str(kTooltipProg, 1), "\tOpen one");
}

TEST_F(TooltipFileTest, CrLfCountsAsOneLineEnd) {
    Load("[[ Prog Menu ]]\r\nNew New\r\nOpen Open\r\n");
    EXPECT_EQ(Str(kTooltipProg, 0), " New");
    EXPECT_EQ(Str(kTooltipProg, 1), " Open");
}

TEST_F(TooltipFileTest, ARepeatedHeaderRestartsItsSection) {
    // The second Page header sets the slot position back to 0 without clearing the section: "
    // four" replaces " one", while " two" survives in slot 1.
    Load("[[ Page Menu ]]\na one\nb two\n[[ Pgal Menu ]]\nc three\n[[ Page Menu ]]\nd four\n");
    EXPECT_EQ(Str(kTooltipPage, 0), " four");
    EXPECT_EQ(Str(kTooltipPage, 1), " two");
    EXPECT_EQ(Str(kTooltipPgal, 0), " three");
}

TEST_F(TooltipFileTest, LinesBeyondASectionsSlotsAreIgnored) {
    // The lines for b and c are read and dropped, which keeps the reader in step for the Fmap
    // header. Reading past a section's slots gives an empty text anyway, so an overrun would only
    // show in the neighbours checked below.
    Load("[[ ShapeTypeShrk Menu ]]\na first\nb second\nc third\n[[ Fmap Menu ]]\nd map\n");
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_EQ(Str(kTooltipShapeTypeShrk, 0), " first");
    EXPECT_EQ(Str(kTooltipShapeTypeShrk, 1), "");
    EXPECT_EQ(Str(kTooltipFmap, 0), " map");
    // The neighbouring sections' slots are untouched.
    EXPECT_EQ(Str(kTooltipShapeTypeExtd, 0), "");
    EXPECT_EQ(Str(kTooltipPgef, 0), "");
}

TEST_F(TooltipFileTest, A126CharacterTextIsStoredWhole) {
    // One blank and 125 letters make 126 characters, the longest text a slot keeps whole.
    const std::string text = " " + std::string(125, 'x');
    Load("[[ Prog Menu ]]\nL" + text + "\nM next\n");
    EXPECT_EQ(Str(kTooltipProg, 0), text);
    EXPECT_EQ(Str(kTooltipProg, 1), " next");
}

TEST_F(TooltipFileTest, A127CharacterTextLosesItsLastCharacter) {
    // The length tests fit one rule: up to 127 characters are read after the label and the last is
    // dropped, normally the line end. Here the 127th is the y, so it is lost, and the remaining
    // line end is skipped as a blank before label M.
    const std::string text = " " + std::string(125, 'x') + "y";
    Load("[[ Prog Menu ]]\nL" + text + "\nM next\n");
    EXPECT_EQ(Str(kTooltipProg, 0), text.substr(0, 126));
    EXPECT_EQ(Str(kTooltipProg, 1), " next");
}

TEST_F(TooltipFileTest, ALongerLineGoesOnAsTheNextLabelAndText) {
    const std::string head = " " + std::string(126, 'a');
    Load("[[ Prog Menu ]]\nL" + head + "bcd tail\n");
    EXPECT_EQ(Str(kTooltipProg, 0), head.substr(0, 126));
    // The 127th character was read and dropped; "bcd" is the next label.
    EXPECT_EQ(Str(kTooltipProg, 1), " tail");
}

TEST_F(TooltipFileTest, TheLastLineWithoutALineEndLosesItsLastCharacter) {
    // With no line end to drop, the final e of Create is taken in its place.
    Load("[[ Prog Menu ]]\nNew Create");
    EXPECT_EQ(Str(kTooltipProg, 0), " Creat");
}

TEST_F(TooltipFileTest, AnEmptyFileLoadsNothingAndShowsNothing) {
    Load("");
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_EQ(Str(kTooltipTask, 0), "");
}

TEST_F(TooltipFileTest, AMissingFileShowsItsPathAndLoadsNothing) {
    // Nothing was written to the folder, so the open fails. Unlike an empty file, this is
    // reported, with the path as text and message 3 as caption.
    LoadFile();
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, std::string(GetProgramFolder()) + "/SYS/TOOLTIP.TXT");
    EXPECT_EQ(TestLastMessageBox().caption, "Cannot open");
}

TEST_F(TooltipFileTest, TextBeforeTheFirstHeaderStopsLoading) {
    // Stray is taken as a label, so the caption holds only what follows it, including both blanks.
    // Loading stops there, and the valid Task section further on is never filled.
    Load("Stray  a stray text\n[[ Task Menu ]]\nPage Page\n");
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, "Tooltip text before a section");
    EXPECT_EQ(TestLastMessageBox().caption, "  a stray text");
    EXPECT_EQ(Str(kTooltipTask, 0), "");
}

struct BadHeaderCase {
    const char *name;
    const char *header;
    const char *caption; // the word at fault
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class TooltipBadHeaderTest : public TooltipFileTest, public ::testing::WithParamInterface<BadHeaderCase> {};

TEST_P(TooltipBadHeaderTest, ShowsTheWordAtFaultAndStopsWithEarlierSectionsKept) {
    // The bad header sits between two valid sections: Prog shows that earlier texts are kept, and
    // Pgal that reading does not resume at the next good header.
    Load(std::string("[[ Prog Menu ]]\nNew New\n") + GetParam().header + "\nPage Page\n[[ Pgal Menu ]]\na b\n");
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, "Unknown tooltip section");
    EXPECT_EQ(TestLastMessageBox().caption, GetParam().caption);
    EXPECT_EQ(Str(kTooltipProg, 0), " New");
    EXPECT_EQ(Str(kTooltipTask, 0), "");
    EXPECT_EQ(Str(kTooltipPgal, 0), "");
}

// Words are compared whole and case-sensitively, and only blanks separate them. "Menu]]" is thus a
// single third word, and the caption shows it in full.
const BadHeaderCase kBadHeaders[] = {
    {"a section name in the wrong case", "[[ task Menu ]]", "task"},
    {"an unknown section name", "[[ Tasks Menu ]]", "Tasks"},
    {"a third word other than Menu", "[[ Task menu ]]", "menu"},
    {"a fourth word other than the closing brackets", "[[ Task Menu ]", "]"},
    {"the closing brackets joined to Menu", "[[ Task Menu]]", "Menu]]"},
};

INSTANTIATE_TEST_SUITE_P(Headers, TooltipBadHeaderTest, ::testing::ValuesIn(kBadHeaders),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(TooltipFileTest, AHeaderCutShortByTheEndOfTheFileIsReportedWithAnEmptyWord) {
    // The file ends after three words, so the fourth, where the closing brackets belong, is read
    // as empty and becomes the caption.
    Load("[[ Task Menu");
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, "Unknown tooltip section");
    EXPECT_EQ(TestLastMessageBox().caption, "");
}

TEST_F(TooltipFileTest, SlotsOutsideTheTableReadAsEmptyTexts) {
    Load("[[ Task Menu ]]\na x\n");
    EXPECT_EQ(Str(0, 0), "");
    EXPECT_EQ(Str(kTooltipSectionCount + 1, 0), "");
    EXPECT_EQ(Str(kTooltipTask, -1), "");
    // Task has ten slots, 0 to 9, so slot 10 is the first one past its end.
    EXPECT_EQ(Str(kTooltipTask, 10), "");
    EXPECT_EQ(TooltipSectionSlots(0), nullptr);
    // This compares pointers: both functions must hand out the same storage, not equal copies.
    EXPECT_EQ(TooltipSectionSlots(kTooltipTask)[0], TooltipSlotText(kTooltipTask, 0));
}

// The file the program ships: read without a box, every slot of every section filled, and
// every text within what a slot holds.
TEST_F(TooltipFileTest, TheShippedFileFillsEverySlotOfEverySection) {
    const std::vector<uint8_t> shipped = ReadBytes(std::string(TAVIREX_PROGRAM_FOLDER) + "/SYS/TOOLTIP.TXT");
    // An empty file loads without a box, so a failed read is stopped here before it shows up as a
    // long list of empty slots.
    ASSERT_FALSE(shipped.empty());
    WriteBytes(Sys("TOOLTIP.TXT"), shipped);
    LoadFile();
    EXPECT_EQ(TestMessageBoxCount(), 0);
    for (int section = 1; section <= kTooltipSectionCount; section++)
        for (int slot = 0; slot < TooltipSections[section].slots; slot++) {
            const std::string text = Str(section, slot);
            // A stored text starts with the blank after its label, so a length of 1 would mean a
            // label with nothing readable behind it.
            EXPECT_GT(text.size(), 1u) << TooltipSections[section].name << " slot " << slot;
            EXPECT_NE(text.back(), '\r') << TooltipSections[section].name << " slot " << slot;
        }
}

} // namespace
