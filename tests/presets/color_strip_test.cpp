// The colour preset strip's operations: apply by task, right-column panel and modifier keys;
// the store drags of the colour, text and shape panels with their rendered thumbnail; copies
// between slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "panels/texture_panel.h"
#include "presets/color_strip.h"
#include "tests/case_names.h"
#include "tests/presets/color_font_fixture.h"

namespace {

// The masks share no bits, so they can be ORed: Ctrl with Shift is 4 | 3 = 7. Shift covers two
// bits.
constexpr int kShift = 3, kCtrl = 4, kAlt = 8;
// The preset has three stops while the old fills have one, so a target that took it cannot be
// mistaken for one that kept its value. The two old fills differ from each other for the same
// reason.
const ColorFillRecord kPreset = MakeFill(1, {0x0000FF, 0x00FF00, 0xFF0000});
const ColorFillRecord kOld = MakeFill(0, {0x123456});
const ColorFillRecord kOld2 = MakeFill(0, {0x654321});

// Bit flags for the places a preset can land in; a case ORs together those it expects, so face and
// edge is 1 | 2 = 3.
enum Target : int {
    kNone = 0,
    kFace = 1,
    kEdge = 2,
    kShadow = 4,
    kColorPanel = 8,
    kFirst = 16,
    kSecond = 32,
    kReached = 64 // the shape panel was refreshed though no colour changed
};

// One situation and its outcome: the task, current panel, shape kind and held keys go in, and the
// expected flags say which fills must change.
struct ApplyCase {
    const char *name;
    int task;
    int panel; // PanelIndex, -1 none
    int16_t shapeKind;
    int modifiers;
    int slot; // 7 full, 8 empty
    int expected;
};

// In task 6 the keys pick the text parts, with the face as the choice when none is held. In task 7
// a kind-B shape has two fills to pick from, while a kind-A shape has one, which Shift or Alt
// alone does not reach. When the colour panel is current in either task, it takes the preset
// itself; the row with Ctrl and Shift held expects no other target. Tasks 8 to 10 expect no change
// and a result of 0.
const ApplyCase kApplyCases[] = {
    {"text no modifier face only", 6, kPanelFontWnd, 0, 0, 7, kFace},
    {"text ctrl face", 6, kPanelFontWnd, 0, kCtrl, 7, kFace},
    {"text shift edge", 6, kPanelFontWnd, 0, kShift, 7, kEdge},
    {"text alt shadow", 6, kPanelFontWnd, 0, kAlt, 7, kShadow},
    {"text ctrl shift face and edge", 6, kPanelFontWnd, 0, kCtrl | kShift, 7, kFace | kEdge},
    {"text shift alt edge and shadow", 6, kPanelFontWnd, 0, kShift | kAlt, 7, kEdge | kShadow},
    {"text all three", 6, kPanelFontWnd, 0, kCtrl | kShift | kAlt, 7, kFace | kEdge | kShadow},
    {"character map face", 6, kPanelFmapWnd, 0, 0, 7, kFace},
    {"text colour panel", 6, kPanelColorWnd, 0, kCtrl | kShift, 7, kColorPanel},
    {"text empty slot", 6, kPanelFontWnd, 0, 0, 8, kNone},
    {"text other panel", 6, kPanelTxtureWnd, 0, 0, 7, kNone},
    {"shape A no modifier", 7, kPanelShapeWnd, ObjectShapeA, 0, 7, kFirst},
    {"shape A ctrl", 7, kPanelShapeWnd, ObjectShapeA, kCtrl, 7, kFirst},
    {"shape A shift no colour", 7, kPanelShapeWnd, ObjectShapeA, kShift, 7, kReached},
    {"shape A alt no colour", 7, kPanelShapeWnd, ObjectShapeA, kAlt, 7, kReached},
    {"shape B no modifier", 7, kPanelShapeWnd, ObjectShapeB, 0, 7, kFirst},
    {"shape B shift second", 7, kPanelShapeWnd, ObjectShapeB, kShift, 7, kSecond},
    {"shape B alt second", 7, kPanelShapeWnd, ObjectShapeB, kAlt, 7, kSecond},
    {"shape B ctrl shift both", 7, kPanelShapeWnd, ObjectShapeB, kCtrl | kShift, 7, kFirst | kSecond},
    {"shape colour panel", 7, kPanelColorWnd, ObjectShapeA, 0, 7, kColorPanel},
    {"image task marks only", 8, kPanelFontWnd, ObjectShapeA, 0, 7, kNone},
    {"background task marks only", 9, kPanelColorWnd, ObjectShapeA, 0, 7, kNone},
    {"video task", 10, kPanelColorWnd, ObjectShapeA, 0, 7, kNone},
};

class ColorApplyTest : public ColorFontStripTest, public ::testing::WithParamInterface<ApplyCase> {};

// Every possible target starts with an old fill, one preset is applied, and each target is then
// checked in both directions: it changed if its flag is set, and it stayed if not.
TEST_P(ColorApplyTest, TargetsFollowTaskPanelAndKeys) {
    const ApplyCase &c = GetParam();
    // Slot 7 gets the preset and slot 8 stays empty, which is what the slot column of the cases
    // refers to.
    WriteColorShader(7, &kPreset, nullptr);
    CharFormat &f = CurrentCharFormat.format;
    f.face.fillKind = 1; // a picture fill becomes a colour fill when the face takes the preset
    f.face.fill.color = kOld;
    f.edge.fill.color = kOld;
    f.shadow.fill.color = kOld;
    ObjectRecord &work = ShapeWork();
    work.kind = c.shapeKind;
    // The two shape fills start with different colours, so one copied over the other would not
    // pass unnoticed as an old value.
    work.data.shape.fill2 = kOld;
    work.data.shape.instance.tail.kindB.fill1 = kOld2;
    ColorPanel.work = kOld;
    TaskNumber = c.task;
    Show(c.panel);
    CanvasModifierWord = c.modifiers;

    // The result is 1 for any non-zero expectation. That includes kReached, where no colour
    // changes, so the checks below must all find the old fills.
    EXPECT_EQ(ApplyColorPreset(c.slot), c.expected != kNone ? 1 : 0);

    EXPECT_EQ(SameFill(f.face.fill.color, kPreset), (c.expected & kFace) != 0);
    EXPECT_EQ(f.face.fillKind, (c.expected & kFace) ? 0 : 1);
    EXPECT_EQ(SameFill(f.edge.fill.color, kPreset), (c.expected & kEdge) != 0);
    EXPECT_EQ(SameFill(f.shadow.fill.color, kPreset), (c.expected & kShadow) != 0);
    // Compares the first stop's colour instead of the whole record: 0x0000FF if the preset
    // arrived, 0x123456 if not.
    EXPECT_EQ(ColorPanel.work.stops[0].color == kPreset.stops[0].color, (c.expected & kColorPanel) != 0);
    // Which field is the first fill depends on the kind: fill1 for kind B, fill2 for kind A.
    const ColorFillRecord &first =
        c.shapeKind == ObjectShapeB ? work.data.shape.instance.tail.kindB.fill1 : work.data.shape.fill2;
    EXPECT_EQ(SameFill(first, kPreset), (c.expected & kFirst) != 0);
    // For kind A, fill2 was already checked as the first fill. For kind B it is the second: with
    // Shift, fill1 keeps 0x654321 and fill2 takes the preset.
    if (c.shapeKind == ObjectShapeB) {
        EXPECT_EQ(SameFill(work.data.shape.fill2, kPreset), (c.expected & kSecond) != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorApplyTest, ::testing::ValuesIn(kApplyCases),
                         [](const ::testing::TestParamInfo<ApplyCase> &info) {
                             // The readable text of the case goes through CaseName to become the
                             // test's name, so a failure tells which row it came from.
                             return CaseName(info.param.name);
                         });

// A Shift+click on a kind-A shape leaves its colours but still refreshes the preview: the
// panel's values reach the shape object bound to it.
TEST_F(ColorFontStripTest, ShiftOnAKindAShapeRefreshesThePanelObject) {
    WriteColorShader(7, &kPreset, nullptr);
    HGLOBAL object = CreateObjectRecord(ObjectShapeA);
    ASSERT_NE(object, HGLOBAL(0));
    {
        LockedBlock<ObjectRecord> o(object);
        o->width = 80;
        o->height = 60;
        o->data.shape.fill2 = kOld;
        // The panel's work record is emptied before the copy overwrites it, so that data it still
        // owns is not lost.
        FreeObjectRecordData(&ShapeWork());
        CopyObjectRecord(&ShapeWork(), o.get());
    }
    ShapeWork().data.shape.fill2 = kOld2; // edited in the panel, not yet in the object
    // These two values bind the object to the shape panel. Without them there would be no object
    // for the refresh to write to.
    PanelObject = object;
    PanelObjectPanel = PanelWindows[kPanelShapeWnd];
    TaskNumber = 7;
    Show(kPanelShapeWnd);
    CanvasModifierWord = kShift;
    EXPECT_EQ(ApplyColorPreset(7), 1);
    // Still the edited fill, so the preset in slot 7 did not reach the panel.
    EXPECT_TRUE(SameFill(ShapeWork().data.shape.fill2, kOld2));
    {
        LockedBlock<ObjectRecord> o(object);
        // The object began with kOld, so finding kOld2 in it proves that the panel's values were
        // carried over during the call.
        EXPECT_TRUE(SameFill(o->data.shape.fill2, kOld2));
    }
    // The binding is undone before the object is freed, so the panel never refers to a freed
    // record.
    PanelObject = 0;
    PanelObjectPanel = 0;
    FreeObjectRecordData(&ShapeWork());
    // Clearing the record after its data was freed leaves no handles behind in it for later code
    // to use or free again.
    std::memset(&ShapeWork(), 0, sizeof(ObjectRecord));
    FreeObjectChain(object);
}

// ---- Stores ----------------------------------------------------------------------------------
ColorFillRecord ReadSlot(int slot, std::vector<uint32_t> *thumbnail = nullptr) {
    // The record starts zeroed, and the tests recognise an empty slot by a stopCount of 0.
    ColorFillRecord record{};
    std::vector<uint32_t> pixels(kColorThumbPixels, 0);
    ReadColorShaderWithThumbnail(slot, &record, pixels.data());
    if (thumbnail)
        *thumbnail = pixels;
    return record;
}

TEST_F(ColorFontStripTest, TheColourPanelStoreButtonStoresItsFillWithARenderedThumbnail) {
    ColorPanel.work = MakeFill(0, {0x0000FF});
    // The pending mode is what marks the drag as coming from the colour panel; the drop must
    // consume it, which the check after the drop confirms.
    PendingModes[kPendingColorPick] = 1;
    // Slot 12 is the target, and -1 says that no preset cell was the source.
    EXPECT_EQ(ColorStripDrop(0, 12, -1), kColorDropStored);
    EXPECT_EQ(PendingModes[kPendingColorPick], 0);
    std::vector<uint32_t> thumbnail;
    EXPECT_TRUE(SameFill(ReadSlot(12, &thumbnail), ColorPanel.work));
    // An opaque red fill covers the whole cell: every pixel is red (0x00RRGGBB).
    for (uint32_t p : thumbnail)
        ASSERT_EQ(p, 0xFF0000u);
}

TEST_F(ColorFontStripTest, ATransparentFillShowsTheCellBackgroundInItsThumbnail) {
    // Whatever its colour, a clear fill leaves the cell background: two clear fills give the
    // same thumbnail, which is neither black nor the colour.
    std::vector<uint32_t> green(kColorThumbPixels), blue(kColorThumbPixels);
    ColorFillRecord clear = MakeFill(0, {0x00FF00});
    // A transparency of 255 makes the stop fully clear, so its colour should have no influence on
    // the pixels.
    clear.stops[0].transparency = 255;
    RenderColorThumbnail(&clear, green.data());
    clear.stops[0].color = 0xFF0000;
    RenderColorThumbnail(&clear, blue.data());
    EXPECT_EQ(green, blue);
    EXPECT_NE(green, std::vector<uint32_t>(kColorThumbPixels, 0u));
    // Green reads the same in both byte orders, 0x00BBGGRR and 0x00RRGGBB, so the fill's value can
    // be compared with pixels as it stands.
    EXPECT_NE(green, std::vector<uint32_t>(kColorThumbPixels, 0x00FF00u));
}

// A pressed button of the text panel, the kind of fill behind it, and whether a drop on the strip
// should store that fill.
struct FontStoreCase {
    const char *name;
    int button;
    uint16_t fillKind;
    bool stored;
};
const FontStoreCase kFontStoreCases[] = {
    {"face colour", kFontFaceSwatch, 0, true},
    {"edge colour", kFontEdgeSwatch, 0, true},
    {"shadow colour", kFontShadowSwatch, 0, true},
    {"face picture stores nothing", kFontFaceSwatch, 1, false},
    {"shadow picture stores nothing", kFontShadowSwatch, 1, false},
};

class ColorFontStoreTest : public ColorFontStripTest, public ::testing::WithParamInterface<FontStoreCase> {};

TEST_P(ColorFontStoreTest, TheTextPanelFillButtonsStoreColourFillsOnly) {
    const FontStoreCase &c = GetParam();
    FillSlot *slots[] = {&CurrentCharFormat.format.face, &CurrentCharFormat.format.edge,
                         &CurrentCharFormat.format.shadow};
    // Gives the three parts different colours, 0x10, 0x1000 and 0x100000, so storing the wrong
    // part's fill would be noticed.
    for (int i = 0; i < 3; ++i)
        slots[i]->fill.color = MakeFill(0, {uint32_t(0x10 << (8 * i))});
    // The button's distance from the face button is the index into slots, so the three button
    // numbers must be consecutive and in the order face, edge, shadow.
    FillSlot &pressed = *slots[c.button - kFontFaceSwatch];
    pressed.fillKind = c.fillKind;
    FontPanel.pressed = c.button;
    PendingModes[kPendingFontStylePick] = 1;
    EXPECT_EQ(ColorStripDrop(0, 40, -1), c.stored ? kColorDropStored : kColorDropRefused);
    const ColorFillRecord stored = ReadSlot(40);
    if (c.stored) {
        EXPECT_TRUE(SameFill(stored, pressed.fill.color));
    } else {
        // A refused drop must leave slot 40 as empty as it was, not merely return the refusal.
        EXPECT_EQ(stored.stopCount, 0);
    }
    // Reset by hand, because the fixture restores the panel's fillSelector but not its pressed
    // button.
    FontPanel.pressed = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorFontStoreTest, ::testing::ValuesIn(kFontStoreCases),
                         [](const ::testing::TestParamInfo<FontStoreCase> &info) {
                             return CaseName(info.param.name);
                         });

TEST_F(ColorFontStripTest, TheShapePanelColourButtonsStoreByTheShapeKind) {
    const ColorFillRecord a = MakeFill(0, {0x111111}), b = MakeFill(0, {0x222222});
    ObjectRecord &work = ShapeWork();
    work.data.shape.instance.tail.kindB.fill1 = a;
    work.data.shape.fill2 = b;
    // The first button means fill2 for kind A and fill1 for kind B, while the second means fill2
    // for both. Kind 0 and the third button have no fill to store and expect a refusal.
    struct {
        int16_t kind;
        int button;
        const ColorFillRecord *expected;
    } cases[] = {{ObjectShapeA, kShapeSwatch1, &b}, {ObjectShapeB, kShapeSwatch1, &a},
                 {ObjectShapeB, kShapeSwatch2, &b}, {ObjectShapeA, kShapeSwatch2, &b},
                 {0, kShapeSwatch1, nullptr},       {ObjectShapeB, kShapeSwatch3, nullptr}};
    // Each case drops on a slot of its own, 100 to 105, so an earlier store cannot hide the fact
    // that a refused one wrote something.
    int slot = 100;
    for (const auto &c : cases) {
        work.kind = c.kind;
        ShapePanel.pressed = c.button;
        PendingModes[kPendingShapeStylePick] = 1;
        EXPECT_EQ(ColorStripDrop(0, slot, -1), c.expected ? kColorDropStored : kColorDropRefused);
        const ColorFillRecord stored = ReadSlot(slot);
        if (c.expected) {
            EXPECT_TRUE(SameFill(stored, *c.expected)) << slot;
        } else {
            EXPECT_EQ(stored.stopCount, 0) << slot;
        }
        ++slot;
    }
    // The fixture does not put this panel's pressed button back, so the test does.
    ShapePanel.pressed = 0;
}

// ---- Copies ----------------------------------------------------------------------------------
TEST_F(ColorFontStripTest, CopiesFullToEmptyEmptyToFullAndOntoItself) {
    // A two-stop fill gives the copies more to carry over than a single colour would: its stops
    // lie at 0 and 3600.
    ColorPanel.work = MakeFill(2, {0x0000FF, 0xFFFFFF});
    PendingModes[kPendingColorPick] = 1;
    ASSERT_EQ(ColorStripDrop(0, 5, -1), kColorDropStored);
    std::vector<uint32_t> original;
    // Record and thumbnail of slot 5 are kept as the reference for the copies below.
    const ColorFillRecord stored = ReadSlot(5, &original);

    // Full onto empty: record and thumbnail.
    PendingModes[kPendingColorPreset] = 1;
    // The target comes first and the source last: slot 5 is copied onto slot 9.
    EXPECT_EQ(ColorStripDrop(0, 9, 5), kColorDropCopied);
    std::vector<uint32_t> copied;
    EXPECT_TRUE(SameFill(ReadSlot(9, &copied), stored));
    EXPECT_EQ(copied, original);

    // A press on an empty cell picks nothing: its release copies nothing.
    PendingModes[kPendingColorPreset] = 0;
    // With no mode pending and no source cell, the drop reports that nothing was done, and slot 9
    // keeps the earlier copy.
    EXPECT_EQ(ColorStripDrop(0, 9, -1), kColorDropNone);
    EXPECT_TRUE(SameFill(ReadSlot(9), stored));

    // Onto itself: the slot stays as it was (the click that follows applies it).
    PendingModes[kPendingColorPreset] = 1;
    // The same slot as source and target still reports a copy, so the result alone does not tell a
    // caller whether anything changed.
    EXPECT_EQ(ColorStripDrop(0, 5, 5), kColorDropCopied);
    std::vector<uint32_t> again;
    EXPECT_TRUE(SameFill(ReadSlot(5, &again), stored));
    EXPECT_EQ(again, original);
}

TEST_F(ColorFontStripTest, AStoreDragTakesPrecedenceOverACopy) {
    ColorPanel.work = MakeFill(0, {0xABCDEF});
    // Both modes are pending at once, and the drop also names slot 0 as a source, so either action
    // could be chosen.
    PendingModes[kPendingColorPick] = 1;
    PendingModes[kPendingColorPreset] = 1;
    EXPECT_TRUE(ColorStoreDragActive());
    EXPECT_EQ(ColorStripDrop(0, 2, 0), kColorDropStored);
    // Slot 2 holds the panel's fill. Slot 0 was never written in this test, so a copy from it
    // could not have produced this record.
    EXPECT_TRUE(SameFill(ReadSlot(2), ColorPanel.work));
}

} // namespace
