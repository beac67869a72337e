// Shape set files: the slot layout the builder writes from the definition texts, the slot
// type ids and the set a shape number selects, the default colours, and damaged sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/folders.h"
#include "core/shell/message_table.h"
#include "panels/panels.h"
#include "platform/commdlg/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/presets/shape_set_fixture.h"
#include "tests/render/dc_target.h"

namespace {

// Builds shape set files from small groups of definition texts and checks the raw bytes, then uses
// such files through the slot reader, the page drawing, the file dialog and the previews. Most
// tests write a few numbered texts, call BuildShapeSetFile and look at fixed offsets, where a text
// numbered n belongs to slot n - 1. The functions under test share globals for the current set
// path, definition, working record and type id, so the order of calls within a test matters. Other
// tests cover the default colours and the limits between classes of type id.
bool AllZero(const std::vector<uint8_t> &bytes, size_t from, size_t count) {
    // The range must lie within the vector, which is why the tests assert the size of the set
    // first.
    return std::all_of(bytes.begin() + long(from), bytes.begin() + long(from + count),
                       [](uint8_t b) { return b == 0; });
}

using ShapeSetBuild = ShapeSetFolderTest;

TEST_F(ShapeSetBuild, OnlyTheFirstTextGivesOneSlotAndEightyNineMissing) {
    WriteRow(1, 0);
    BuildShapeSetFile(0);
    const std::vector<uint8_t> set = ReadAll(SetFile());
    // The size is fixed whatever number of texts exists: 4 + 90 x 13356 = 1202044.
    ASSERT_EQ(set.size(), 1202044u);
    EXPECT_EQ(I32At(set, 0), 0);
    EXPECT_EQ(I32At(set, SlotAt(0)), 1);
    // The 16-bit value at byte 270 of a stored definition is the slot number, not a value from the
    // text. Slot 0 gives 0, and later tests check it with 6, 7, 1 and 2.
    EXPECT_EQ(I16At(set, SlotAt(0) + 4 + 270), 0);
    EXPECT_EQ(I16At(set, SlotAt(0) + 4), 100); // orgW as parsed
    // A slot without a text is zero throughout, its type id included.
    for (int slot = 1; slot < 90; slot++)
        EXPECT_TRUE(AllZero(set, SlotAt(slot), kShapeSetSlotBytes)) << "slot " << slot;
}

TEST_F(ShapeSetBuild, KindBSlotHoldsItsDefinitionThumbnailAndBothColours) {
    const int rowB = 70; // the table's kind-B rows follow its kind-A rows
    // Guards the fixed index: if the table were reordered, the kind-B offsets below would be
    // checked against a kind-A slot.
    ASSERT_EQ(shape_table::Rows()[rowB].shape.kind(), shape_table::kKindB);
    // Texts 7 and 8 are written without 1 to 6, so the result also shows that gaps do not move
    // later slots.
    WriteRow(7, rowB);
    WriteRow(8, 1);
    BuildShapeSetFile(0);
    const std::vector<uint8_t> set = ReadAll(SetFile());
    ASSERT_EQ(set.size(), kShapeSetBytes);
    // A kind-B id is 10001 plus the row index, here 10071, while the slot comes from the file
    // number: 7.TXT goes to slot 6.
    EXPECT_EQ(I32At(set, SlotAt(6)), 10001 + rowB);
    EXPECT_EQ(I16At(set, SlotAt(6) + 4 + 270), 6);
    // The slot holds a 4-byte id, the kind-B definition, the thumbnail and then two colour records
    // of 72 bytes, so each offset builds on the one before.
    const size_t thumb = SlotAt(6) + 4 + kShapeDefinitionBytesB;
    EXPECT_FALSE(AllZero(set, thumb, kShapeSetThumbBytes));
    const size_t colours = thumb + kShapeSetThumbBytes;
    EXPECT_EQ(std::memcmp(set.data() + colours, &kShapeSetDefaultColor1, 72), 0);
    EXPECT_EQ(std::memcmp(set.data() + colours + 72, &kShapeSetDefaultColor2, 72), 0);
    EXPECT_EQ(I32At(set, SlotAt(7)), 2); // slot 7 still starts at 4 + 7 x 13356
    EXPECT_EQ(I16At(set, SlotAt(7) + 4 + 270), 7);
}

TEST_F(ShapeSetBuild, NoShapeTypeIdKeepsEveryLaterSlotInPlace) {
    WriteRow(1, 0, 25000);
    WriteRow(2, 3);
    BuildShapeSetFile(0);
    const std::vector<uint8_t> set = ReadAll(SetFile());
    ASSERT_EQ(set.size(), kShapeSetBytes);
    EXPECT_EQ(I32At(set, SlotAt(0)), 25000);
    // Only the id is stored for a type that is no shape. The remaining bytes are written as zeros,
    // which keeps slot 1 at 13360.
    EXPECT_TRUE(AllZero(set, SlotAt(0) + 4, kShapeSetSlotBytes - 4));
    EXPECT_EQ(I32At(set, SlotAt(1)), 4);
    EXPECT_EQ(I16At(set, SlotAt(1) + 4 + 270), 1);
}

TEST_F(ShapeSetBuild, AfterABuildTheCurrentShapeIsTheLastParsedWithDefaultColours) {
    WriteRow(1, 0);
    WriteRow(2, 7);
    BuildShapeSetFile(0);
    // The builder parses each text into the panel's current definition, so the last one stays
    // there: 2.TXT, with row 7's width and slot number 1.
    EXPECT_EQ(ShapePanelDefinition.orgW, shape_table::Rows()[7].shape.definition().orgW);
    EXPECT_EQ(ShapePanelDefinition.body.ID, 1);
    EXPECT_EQ(std::memcmp(&ShapePanelRecords[0].data.shape.fill2, &kShapeSetDefaultColor1, 72), 0);
}

// Texts the reader refuses leave their slot empty; the slots around them stay in place.
TEST_F(ShapeSetBuild, RefusedTextsGiveEmptySlots) {
    // Makes a complete definition text in which only the type, width, handle count, polygon count
    // and point counts vary, so a refusal can be put down to the varied value.
    const auto text = [](const std::string &typeLine, int orgW, int totAdjust, int totShape,
                         const std::string &counts) {
        std::string t = "Orvane Tavirex Shape Definition File V1.0\n" + typeLine + "\n" +
                        std::to_string(orgW) + "\n100\n100\n100\n" + std::to_string(totAdjust) + "\n0\n";
        // These 44 lines are the handle block, which is present in full even when the handle count
        // is 0.
        for (int i = 0; i < 44; i++)
            t += "0\n";
        t += "0\n1\n-1001\n";
        for (int i = 0; i < 10; i++)
            t += "0\n";
        // Eight parts of five lines each, the last line being the part's rectangle.
        for (int i = 0; i < 8; i++)
            t += "1\n2\n0\n0\n0,0,100,100\n";
        t += "9\n2\n" + std::to_string(totShape) + "\n0\n" + counts + "\n";
        // Forty point lines are more than either kind can hold, so a refusal comes from the counts
        // and not from a text that ends early.
        for (int i = 0; i < 40; i++)
            t += "1,1\n";
        return t;
    };
    // Each case steps just past a limit: 28 points for kind A, 19 for kind B, four handles and
    // four polygons. The counts -3 and 5 add up to a harmless 2, so a check of the sum alone would
    // let them through.
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"29 points in kind A", text("1", 100, 0, 1, "29,0,0,0")},
        {"20 points in kind B", text("10001", 100, 0, 1, "20,0,0,0")},
        {"negative count", text("1", 100, 0, 1, "-3,5,0,0")},
        {"five handles", text("1", 100, 5, 0, "0,0,0,0")},
        {"five polygons", text("1", 100, 0, 5, "1,1,1,1")},
    };
    for (const auto &c : cases) {
        WriteRow(1, 0);
        {
            // The inner block closes the stream, which flushes the text to disk before the builder
            // opens it.
            std::ofstream out(ShapeText(2));
            out << c.text;
        }
        WriteRow(3, 1);
        BuildShapeSetFile(0);
        const std::vector<uint8_t> set = ReadAll(SetFile());
        ASSERT_EQ(set.size(), kShapeSetBytes) << c.name;
        EXPECT_EQ(I32At(set, SlotAt(0)), 1) << c.name;
        // A refused text leaves even the type id at 0, unlike a text with a no-shape id, whose id
        // is kept.
        EXPECT_TRUE(AllZero(set, SlotAt(1), kShapeSetSlotBytes)) << c.name;
        EXPECT_EQ(I32At(set, SlotAt(2)), 2) << c.name;
        EXPECT_EQ(I16At(set, SlotAt(2) + 4 + 270), 2) << c.name;
    }
}

TEST_F(ShapeSetBuild, ATextWithoutATypeIdIsNoShape) {
    {
        // The second line has no number to parse. The slot must still get an id of the no-shape
        // class, 20000 or more, with nothing after it.
        std::ofstream out(ShapeText(1));
        out << "Orvane Tavirex Shape Definition File V1.0\nnone\n";
    }
    BuildShapeSetFile(0);
    const std::vector<uint8_t> set = ReadAll(SetFile());
    ASSERT_EQ(set.size(), kShapeSetBytes);
    EXPECT_GE(I32At(set, SlotAt(0)), 20000);
    EXPECT_EQ(ClassifyShapeTypeId(I32At(set, SlotAt(0))), 3);
    EXPECT_TRUE(AllZero(set, SlotAt(0) + 4, kShapeSetSlotBytes - 4));
}

TEST_F(ShapeSetBuild, ASetThatCannotBeCreatedIsNotBuilt) {
    // The path names a folder that does not exist, so creating the file fails. The build must give
    // up without making the folder.
    std::snprintf(ShapeSetPath, sizeof ShapeSetPath, "%s\\NOFOLDER\\SYSTEM0.SET", GetSysFolder());
    WriteRow(1, 0);
    BuildShapeSetFile(0);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/SYS/NOFOLDER"));
}

TEST(ShapeSetColours, DefaultRecordsAreTheTwoGradients) {
    struct Case {
        const ColorFillRecord *record;
        int rotation;
        uint32_t stops[3];
    } cases[] = {{&kShapeSetDefaultColor1, 90, {0x00FFFF00u, 0x00FF00FFu, 0x0000FFFFu}},
                 {&kShapeSetDefaultColor2, 0, {0x00FF00FFu, 0x00FFFF00u, 0x0000FFFFu}}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.record->kind, 1);
        EXPECT_EQ(c.record->rotation, c.rotation);
        EXPECT_EQ(c.record->stopCount, 3);
        EXPECT_EQ(c.record->centerX, 50);
        EXPECT_EQ(c.record->centerY, 50);
        for (int i = 0; i < 3; i++) {
            // Positions run from 0 to 3600, which puts the three stops at 0, 1800 and 3600.
            EXPECT_EQ(c.record->stops[i].position, 1800 * i);
            EXPECT_EQ(c.record->stops[i].transparency, 0);
            EXPECT_EQ(c.record->stops[i].color, c.stops[i]);
        }
        // Stops beyond stopCount stay zero, which keeps the stored 72 bytes predictable.
        for (int i = 3; i < 7; i++)
            EXPECT_EQ(c.record->stops[i].color, 0u);
    }
}

TEST(ShapeSetClassify, TypeIdsByKind) {
    // The classes change at 10000 and at 20000, with both sides of each limit tested. Negative ids
    // and the 0 of an empty slot fall into class 1, so class 1 alone does not prove that a slot is
    // filled.
    const std::pair<int, int> cases[] = {{-5, 1},    {0, 1},     {1, 1},     {9999, 1},
                                         {10000, 2}, {19999, 2}, {20000, 3}, {25000, 3}};
    for (const auto &[id, kind] : cases)
        EXPECT_EQ(ClassifyShapeTypeId(id), kind) << id;
}

using ShapeSetPreview = ShapeSetFolderTest;

// The current shape fitted with its proportions kept and centred on the other axis.
TEST_F(ShapeSetPreview, FitsAndCentresTheCurrentShape) {
    SetMenuResourceFolder(""); // no backdrop: the target's own white shows around the shape
    // The smaller of the two scales is used. A 200 x 100 shape in 56 x 56 becomes 56 x 28 and
    // starts at (56 - 28) / 2 = 14, hence rows 14 to 41. A 100 x 100 shape in 40 x 20 becomes 20 x
    // 20 and starts at column 10.
    const struct {
        int W, H, w, h;
        int left, top, right, bottom; // the painted rectangle expected
        bool kindB;
    } cases[] = {
        {200, 100, 56, 56, 0, 14, 56, 42, false},
        {100, 200, 56, 56, 14, 0, 42, 56, false},
        {100, 100, 40, 20, 10, 0, 30, 20, true},
    };
    for (const auto &c : cases) {
        ObjectRecord &working = ShapePanelRecords[0];
        working = ObjectRecord{};
        working.width = int16_t(c.W), working.height = int16_t(c.H);
        ShapeInstance &in = working.data.shape.instance;
        in.opr[0] = 1, in.opr[1] = -1000;
        // The one part covers the whole shape, so the painted area is exactly the fitted
        // rectangle.
        in.parts[0] = ShapePart{1, 2, 0, 0, 0, 0, c.W, c.H};
        ColorFillRecord solid{};
        solid.stopCount = 1;
        // The low byte of the colour is red, here 200. The snapshot holds red in byte 2 of a
        // pixel, where the white background has 255.
        solid.stops[0] = ColorStop{0, 0, 0x000000C8};
        // The same solid fill goes into both colour places, so either kind of preview paints in
        // one known colour.
        working.data.shape.fill2 = solid;
        in.tail.kindB.fill1 = solid;
        DcTarget target(32, c.w, c.h, 0x00FFFFFF);
        if (c.kindB)
            DrawShapeKindBPreview(target.dc(), c.w, c.h);
        else
            DrawShapeKindAPreview(target.dc(), c.w, c.h);
        const std::vector<uint8_t> bytes = target.Snapshot();
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                // Right and bottom are exclusive, so the width of the painted area is right -
                // left.
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                EXPECT_EQ(target.At(bytes, x, y)[2], inside ? 200 : 255)
                    << x << "," << y << " of " << c.W << "x" << c.H;
            }
    }
    // The working record is a global that outlives the fixture, so it is cleared for the tests
    // that follow.
    ShapePanelRecords[0] = ObjectRecord{};
}

using ShapeSetSelect = ShapeSetFolderTest;

TEST_F(ShapeSetSelect, ShapeNumberNamesTheSetOfItsHundred) {
    // The set number is the shape number divided by 100 without the remainder: 10050 gives 100,
    // 105 gives 1 and 42 gives 0.
    const std::pair<int, const char *> cases[] = {
        {10050, "SYSTEM100.SET"}, {42, "SYSTEM0.SET"}, {105, "SYSTEM1.SET"}};
    for (const auto &[number, name] : cases) {
        SelectShapeSetForId(number);
        EXPECT_EQ(std::string(ShapeSetPath), std::string(GetSysFolder()) + "\\" + name) << number;
    }
    SetDefaultShapeSetPath();
    EXPECT_EQ(std::string(ShapeSetPath), std::string(GetSysFolder()) + "\\SYSTEM0.SET");
}

using ShapeSetSlots = ShapeSetFolderTest;

TEST_F(ShapeSetSlots, TypeIdsOfSlotsAndOfSlotsThatAreNotThere) {
    WriteRow(1, 0);
    WriteRow(3, 75);
    BuildShapeSetFile(0);
    const struct {
        int slot;
        int id;
    } cases[] = {{0, 1}, {1, 0}, {2, 10001 + 75}, {89, 0}, {90, 0}, {-1, 0}, {1000, 0}};
    // Slots that were never filled and numbers outside 0 to 89 both read as 0. The global is
    // checked after each call, since a failed read must also replace the id left by the call
    // before.
    for (const auto &c : cases) {
        EXPECT_EQ(ReadShapeSetSlotTypeId(c.slot), c.id) << c.slot;
        EXPECT_EQ(ShapeTypeCurrentTypeId, c.id);
    }
}

TEST_F(ShapeSetSlots, ATruncatedSetReadsNothingPastItsEnd) {
    WriteRow(1, 0);
    WriteRow(2, 1);
    BuildShapeSetFile(0);
    // The cut falls at 26716 - 100 = 26616, inside slot 1. The id of slot 1 at 13360 survives,
    // slot 2 would start past the end and slot 50 lies far beyond it.
    std::filesystem::resize_file(SetFile(), SlotAt(2) - 100);
    EXPECT_EQ(ReadShapeSetSlotTypeId(1), 2);
    EXPECT_EQ(ReadShapeSetSlotTypeId(2), 0);
    EXPECT_EQ(ReadShapeSetSlotTypeId(50), 0);
    // A page over the cut draws what the file holds and stops.
    std::vector<ButtonEntry> cells(18);
    // Three columns and six rows of 56-pixel cells, 60 pixels apart.
    for (int i = 0; i < 18; i++)
        cells[size_t(i)] = ButtonEntry{0, 0, (i % 3) * 60, (i / 3) * 60, 56, 56, 0};
    DrawShapeSetPage(0, 0, 18, cells.data());
    DrawShapeSetPage(0, 85, 18, cells.data()); // slots past 89 are never read
    // The unchanged size shows that drawing neither rebuilt nor extended a set that exists but is
    // cut short.
    EXPECT_EQ(std::filesystem::file_size(SetFile()), SlotAt(2) - 100);
}

TEST_F(ShapeSetSlots, AMissingSetIsNamedInABoxAndReadsNothing) {
    TestResetDialogHooks();
    // The answer is queued before the call, so the message box is answered by the test and does
    // not wait for a user.
    TestQueueMessageBoxAnswer(IDOK);
    // Reading one slot reports a missing set and returns 0; it does not build the file, as drawing
    // a page does.
    EXPECT_EQ(ReadShapeSetSlotTypeId(3), 0);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text,
              PathForDisplay((std::string(GetSysFolder()) + "\\SYSTEM0.SET").c_str()));
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(3));
    TestResetDialogHooks();
}

using ShapeSetOpen = ShapeSetFolderTest;

TEST_F(ShapeSetOpen, CancelKeepsTheCurrentSet) {
    // Selects SYSTEM2.SET, which differs from the default, so a cancel that fell back to the
    // default would be noticed.
    SelectShapeSetForId(250);
    const std::string before = ShapeSetPath;
    TestResetDialogHooks();
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    EXPECT_EQ(OpenShapeSetFile(0), 0);
    EXPECT_EQ(std::string(ShapeSetPath), before);
    TestResetDialogHooks();
}

TEST_F(ShapeSetOpen, AChosenSetBecomesCurrent) {
    WriteRow(1, 0);
    // The builder writes to the current path when one is set, which is how the set gets a name
    // other than SYSTEM0.SET. The path is emptied after the build, so finding OTHER.SET in it
    // later must come from the dialog.
    std::snprintf(ShapeSetPath, sizeof ShapeSetPath, "%s\\OTHER.SET", GetSysFolder());
    BuildShapeSetFile(0);
    ShapeSetPath[0] = 0;
    TestResetDialogHooks();
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [](HWND dialog) {
        SetFocus(GetDlgItem(dialog, edt1));
        // Selects the text already in the name field, so that the typed name replaces it instead
        // of being added to it.
        SendDlgItemMessageA(dialog, edt1, EM_SETSEL, 0, -1);
        TestDialogTypeText("OTHER.SET");
        TestDialogKey(VK_RETURN);
    });
    EXPECT_EQ(OpenShapeSetFile(0), 1);
    EXPECT_NE(std::string(ShapeSetPath).find("OTHER.SET"), std::string::npos);
    // Reads a slot through the newly chosen path, which proves that the path can be opened and not
    // merely that it has the right name.
    EXPECT_EQ(ReadShapeSetSlotTypeId(0), 1);
    TestResetDialogHooks();
}

TEST_F(ShapeSetSlots, APageOfAMissingSetBuildsItFirst) {
    WriteRow(1, 0);
    // Makes sure the file found later was created by the page drawing and not left from elsewhere.
    ASSERT_FALSE(std::filesystem::exists(SetFile()));
    std::vector<ButtonEntry> cells(3, ButtonEntry{0, 0, 0, 0, 56, 56, 0});
    DrawShapeSetPage(0, 0, 3, cells.data());
    // The full size shows that all 90 slots were built, although the page asked for only three.
    EXPECT_EQ(std::filesystem::file_size(SetFile()), kShapeSetBytes);
}

} // namespace
