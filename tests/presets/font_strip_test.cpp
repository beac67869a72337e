// The text-style preset strip's operations: the groups an apply writes by modifier keys and
// panel, the stores from the text panel's store button and from a canvas text object with their
// thumbnails, and copies between slots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "panels/texture_panel.h"
#include "platform/kernel/memory.h"
#include "presets/font_strip.h"
#include "tests/case_names.h"
#include "tests/presets/color_font_fixture.h"
#include "tools/sample_objects.h"

namespace {

// Bits for CanvasModifierWord; Ctrl with Alt, for example, is 12.
constexpr int kShift = 3, kCtrl = 4, kAlt = 8;

// Returns a copy of the name, made while the memory is locked, so the result stays valid after the
// unlock. A slot without a sound, or a handle that cannot be locked, gives an empty string.
std::string SoundName(const SoundRecord &sound) {
    if (!sound.fileName)
        return "";
    const char *text = static_cast<const char *>(GlobalLock(sound.fileName));
    std::string name = text ? text : "";
    GlobalUnlock(sound.fileName);
    return name;
}

// A stored style unlike the current format in every group.
CharAttrRecord StoredStyle() {
    // Defaults come first and the differences after them, so fields not named here hold ordinary
    // values. The record owns the sound name set below; each test releases it with
    // FreeCharAttrSounds.
    CharAttrRecord r{};
    InitCharAttrRecord(&r);
    InitCharFormatDefaults(&r.format);
    LOGFONTA &f = r.format.font;
    f.lfHeight = -30;
    f.lfWidth = 15;
    f.lfWeight = 700;
    f.lfItalic = 1;
    std::strcpy(f.lfFaceName, "Liberation Serif");
    // Words 3 to 10 become 103 to 110, so each word has its own value and one copied to the wrong
    // index is noticed.
    for (int i = 3; i <= 10; ++i)
        r.format.formatWords[i] = uint16_t(100 + i);
    r.format.face.fill.color = MakeFill(0, {0x0000AA});
    // The edge alone has kind 1 and two stops, so a fill taken from the wrong group differs in
    // more than its colour.
    r.format.edge.fill.color = MakeFill(1, {0x00AA00, 0x00BB00});
    r.format.shadow.fill.color = MakeFill(0, {0xAA0000});
    r.effects.in.code = 5;
    SetSoundSlotFileName(&r.effects.in.sound, "STYLE.WAV");
    // An unwritten slot reads back 0 here, which the canvas object test uses to see that nothing
    // was stored.
    r.cellMetrics[4] = 20;
    r.charCode = 'Q';
    return r;
}

// The caller keeps (and releases) the record's sounds.
void WriteStyle(int slot, const CharAttrRecord &record) {
    std::vector<uint32_t> thumbnail(kFontThumbPixels, 0x123456);
    WriteFontShader(slot, &record, thumbnail.data());
}

// The returned record has its own sounds, which the caller has to release. The thumbnail is read
// each time but handed on only when asked for.
CharAttrRecord ReadStyle(int slot, std::vector<uint32_t> *thumbnail = nullptr) {
    CharAttrRecord record{};
    std::vector<uint32_t> pixels(kFontThumbPixels, 0);
    ReadFontShaderWithThumbnail(slot, &record, pixels.data());
    if (thumbnail)
        *thumbnail = pixels;
    return record;
}

// Bits, so that groups can be joined. kWhole stands for the whole record and implies the three
// groups, plus the effects and the character code.
enum Group : int { kNoGroup = 0, kWhole = 1, kFaceGroup = 2, kEdgeGroup = 4, kShadowGroup = 8 };

struct ApplyCase {
    const char *name;
    int panel;
    int modifiers;
    // The groups expected to change; kNoGroup also means that the apply must return 0.
    int groups;
};

// Without a key the whole record is taken, while any key narrows the apply to the groups it names.
// The last case holds Ctrl with no panel shown, so a key alone is not enough.
const ApplyCase kApplyCases[] = {
    {"no modifier whole record", kPanelFontWnd, 0, kWhole},
    {"character map whole record", kPanelFmapWnd, 0, kWhole},
    {"ctrl face", kPanelFontWnd, kCtrl, kFaceGroup},
    {"shift edge", kPanelFontWnd, kShift, kEdgeGroup},
    {"alt shadow", kPanelFontWnd, kAlt, kShadowGroup},
    {"ctrl alt face and shadow", kPanelFontWnd, kCtrl | kAlt, kFaceGroup | kShadowGroup},
    {"all three", kPanelFontWnd, kCtrl | kShift | kAlt, kFaceGroup | kEdgeGroup | kShadowGroup},
    {"shape panel nothing", kPanelShapeWnd, 0, kNoGroup},
    {"no panel nothing", -1, kCtrl, kNoGroup},
};

class FontApplyTest : public ColorFontStripTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(FontApplyTest, GroupsFollowTheKeysAndHeightAndWidthStay) {
    const ApplyCase &c = GetParam();
    const CharAttrRecord stored = StoredStyle();
    WriteStyle(4, stored);
    CharAttrRecord &cur = CurrentCharFormat;
    // Height and width differ from the stored -30 and 15, so the checks below can tell that they
    // were kept. The colours and the character code differ from the stored ones likewise.
    cur.format.font.lfHeight = -60;
    cur.format.font.lfWidth = 30;
    cur.format.face.fill.color = MakeFill(0, {0x010101});
    cur.format.edge.fill.color = MakeFill(0, {0x020202});
    cur.format.shadow.fill.color = MakeFill(0, {0x030303});
    cur.charCode = 'x';
    // A plain copy that shares its sound handles with the current format, so it is only compared
    // and never released.
    const CharAttrRecord before = cur;
    Show(c.panel);
    CanvasModifierWord = c.modifiers;

    EXPECT_EQ(ApplyFontPreset(4), c.groups != kNoGroup ? 1 : 0);

    const bool whole = (c.groups & kWhole) != 0;
    // A group counts as applied when its own key was held or the whole record was taken.
    const bool face = whole || (c.groups & kFaceGroup);
    const bool edge = whole || (c.groups & kEdgeGroup);
    const bool shadow = whole || (c.groups & kShadowGroup);
    const CharFormat &f = cur.format;
    EXPECT_EQ(f.font.lfHeight, -60);
    EXPECT_EQ(f.font.lfWidth, 30);
    EXPECT_EQ(std::string(f.font.lfFaceName), face ? "Liberation Serif" : "Liberation Sans");
    EXPECT_EQ(f.font.lfWeight, face ? 700 : before.format.font.lfWeight);
    // Comparing the equality with the flag checks both directions: words 6 and 8 must arrive with
    // the face and must not arrive without it. Words 5 and 9 belong to the edge in the same way, 3
    // and 10 to the shadow.
    EXPECT_EQ(f.formatWords[6] == stored.format.formatWords[6], face);
    EXPECT_EQ(f.formatWords[8] == stored.format.formatWords[8], face);
    EXPECT_EQ(SameFill(f.face.fill.color, stored.format.face.fill.color), face);
    EXPECT_EQ(f.formatWords[5] == stored.format.formatWords[5], edge);
    EXPECT_EQ(f.formatWords[9] == stored.format.formatWords[9], edge);
    EXPECT_EQ(SameFill(f.edge.fill.color, stored.format.edge.fill.color), edge);
    EXPECT_EQ(f.formatWords[3] == stored.format.formatWords[3], shadow);
    EXPECT_EQ(f.formatWords[10] == stored.format.formatWords[10], shadow);
    EXPECT_EQ(SameFill(f.shadow.fill.color, stored.format.shadow.fill.color), shadow);
    // Only the whole record brings the effects, their sounds and the character code.
    EXPECT_EQ(cur.effects.in.code, whole ? 5 : before.effects.in.code);
    EXPECT_EQ(SoundName(cur.effects.in.sound), whole ? "STYLE.WAV" : "");
    EXPECT_EQ(cur.charCode, whole ? 'Q' : 'x');
    // The groups' fills are also loaded into the colour panel's working record: the last one.
    if (!whole && c.groups != kNoGroup) {
        // The groups load in the order face, edge, shadow, so with Ctrl and Alt the colour panel
        // ends up holding the shadow's colour.
        const ColorFillRecord &last = shadow ? stored.format.shadow.fill.color
                                      : edge ? stored.format.edge.fill.color
                                             : stored.format.face.fill.color;
        EXPECT_TRUE(SameFill(ColorPanel.work, last));
    }
    // The release needs a record it may change, and stored is const. The copy shares the same
    // handles, so they are released once through it.
    CharAttrRecord copy = stored;
    FreeCharAttrSounds(&copy);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontApplyTest, ::testing::ValuesIn(kApplyCases),
                         [](const ::testing::TestParamInfo<ApplyCase> &info) {
                             return CaseName(info.param.name);
                         });

TEST_F(ColorFontStripTest, WithTheColourPanelShownOnlyTheSelectedGroupsWordsAndItsColourAreTaken) {
    const CharAttrRecord stored = StoredStyle();
    WriteStyle(6, stored);
    const CharAttrRecord before = CurrentCharFormat;
    // With the colour panel shown, this selector decides the group and not the modifier keys.
    FontPanel.fillSelector = kFontEdgeSwatch;
    ColorPanel.fontCaller = 0;
    Show(kPanelColorWnd);
    EXPECT_EQ(ApplyFontPreset(6), 1);
    const CharFormat &f = CurrentCharFormat.format;
    // Words 5 and 9 are the edge's and must arrive; word 6 of the face and word 3 of the shadow
    // must not.
    EXPECT_EQ(f.formatWords[5], stored.format.formatWords[5]);
    EXPECT_EQ(f.formatWords[9], stored.format.formatWords[9]);
    EXPECT_EQ(f.formatWords[6], before.format.formatWords[6]);
    EXPECT_EQ(f.formatWords[3], before.format.formatWords[3]);
    EXPECT_EQ(std::string(f.font.lfFaceName), "Liberation Sans");
    // The strip leaves the format's edge fill to the colour panel.
    EXPECT_EQ(std::memcmp(&f.edge, &before.format.edge, sizeof f.edge), 0);
    // The edge colour has to turn up in the panel's working record instead.
    EXPECT_EQ(ColorPanel.work.stops[0].color, stored.format.edge.fill.color.stops[0].color);
    EXPECT_EQ(ColorPanel.work.kind, stored.format.edge.fill.color.kind);
    CharAttrRecord copy = stored;
    FreeCharAttrSounds(&copy);
}

TEST_F(ColorFontStripTest, AStoredPictureEdgeSwitchesTheColourPanelToTheTexturePanel) {
    CharAttrRecord stored = StoredStyle();
    stored.format.edge.fillKind = 1;
    // The colour written by StoredStyle is wiped before the path goes in, so none of its bytes
    // remain in the picture fill.
    std::memset(&stored.format.edge.fill, 0, sizeof stored.format.edge.fill);
    std::strcpy(stored.format.edge.fill.image.path, "C:\\TEXTURE\\WOOD.BMP");
    WriteStyle(6, stored);
    FontPanel.fillSelector = kFontEdgeSwatch;
    // The colour panel is opened for the edge swatch, so that it is working for the text panel
    // when the preset arrives.
    ColorPanelOpenForFont(kFontEdgeSwatch);
    Show(kPanelColorWnd);
    EXPECT_EQ(ApplyFontPreset(6), 1);
    EXPECT_EQ(std::string(TxturePanelWorkFill.path), "C:\\TEXTURE\\WOOD.BMP");
    // The working fill alone would not prove the switch; the texture panel must also be the
    // current main panel.
    EXPECT_EQ(CurrentMainPanel, PanelWindows[kPanelTxtureWnd]);
    ColorPanel.fontCaller = 0;
    FreeCharAttrSounds(&stored);
}

TEST_F(ColorFontStripTest, WithTheTexturePanelShownAStoredColourGoesBackToTheColourPanel) {
    const CharAttrRecord stored = StoredStyle();
    WriteStyle(6, stored);
    // This time the face is selected, whose stored fill is a plain colour and so does not suit the
    // texture panel shown.
    FontPanel.fillSelector = kFontFaceSwatch;
    Show(kPanelTxtureWnd);
    EXPECT_EQ(ApplyFontPreset(6), 1);
    EXPECT_EQ(ColorPanel.work.stops[0].color, stored.format.face.fill.color.stops[0].color);
    EXPECT_EQ(CurrentMainPanel, PanelWindows[kPanelColorWnd]);
    CharAttrRecord copy = stored;
    FreeCharAttrSounds(&copy);
}

TEST_F(ColorFontStripTest, AWidthZeroRecordAppliesNothingButIsFull) {
    CharAttrRecord stored = StoredStyle();
    // Everything else in the record is valid, so the zero width alone makes the apply return 0.
    stored.format.font.lfWidth = 0;
    WriteStyle(8, stored);
    const CharAttrRecord before = CurrentCharFormat;
    EXPECT_EQ(ApplyFontPreset(8), 0);
    // The refusal must come before anything is written: not one byte of the format may differ.
    EXPECT_EQ(std::memcmp(&CurrentCharFormat.format, &before.format, sizeof before.format), 0);
    const CharAttrRecord read = ReadStyle(8);
    EXPECT_EQ(IsFontPresetFull(read), 1);
    // A pick of it copies.
    EXPECT_EQ(FontStripDrop(0, 9, 1, 8), kFontDropCopied);
    CharAttrRecord copied = ReadStyle(9);
    EXPECT_EQ(copied.format.font.lfWeight, 700);
    FreeCharAttrSounds(&copied);
    CharAttrRecord copy = read;
    FreeCharAttrSounds(&copy);
    FreeCharAttrSounds(&stored);
}

TEST_F(ColorFontStripTest, ADamagedStyleReachesTheFormatWithItsNamesEndedAndNoChainLink) {
    CharAttrRecord stored = StoredStyle();
    // The name fills its field with no terminator, so a plain copy would let string functions run
    // past its end. The apply must leave 31 letters and a zero in the 32-byte field.
    std::memset(stored.format.font.lfFaceName, 'A', sizeof stored.format.font.lfFaceName);
    stored.format.edge.fillKind = 1;
    std::memset(stored.format.edge.fill.image.path, 'B', sizeof stored.format.edge.fill.image.path);
    // A made-up link, as a file might hold it. It means nothing in this process, so it must arrive
    // as 0 and not be followed.
    stored.next = HGLOBAL(0x7777);
    WriteStyle(11, stored);
    EXPECT_EQ(ApplyFontPreset(11), 1);
    const CharFormat &f = CurrentCharFormat.format;
    EXPECT_EQ(std::string(f.font.lfFaceName), std::string(sizeof f.font.lfFaceName - 1, 'A'));
    EXPECT_EQ(std::strlen(f.edge.fill.image.path), sizeof f.edge.fill.image.path - 1);
    EXPECT_EQ(CurrentCharFormat.next, HGLOBAL(0));
    FreeCharAttrSounds(&stored);
}

// ---- Stores ----------------------------------------------------------------------------------
bool Reblessing() {
    // With the variable set to 1 the golden test prints the new hash and does not compare it; any
    // other value, or none, keeps the comparison.
    const char *v = std::getenv("TAVIREX_REBLESS");
    return v && std::strcmp(v, "1") == 0;
}

TEST_F(ColorFontStripTest, TheTextPanelStoreButtonStoresTheFormatWithTheLetterF) {
    CurrentCharFormat.charCode = 'x';
    // Height and width decide the thumbnail's scale, so changing them also changes the golden hash
    // below.
    CurrentCharFormat.format.font.lfHeight = -120;
    CurrentCharFormat.format.font.lfWidth = 40;
    CurrentCharFormat.format.face.fill.color = MakeFill(0, {0x00FFFF});
    SetSoundSlotFileName(&CurrentCharFormat.effects.out.sound, "OUT.WAV");
    const CharAttrRecord before = CurrentCharFormat;
    // This pending mode is what a press on the store button leaves behind, and it makes the next
    // drop a store. No cell is picked, hence the 0 and -1 in the drop.
    PendingModes[kPendingFontPick] = 1;
    EXPECT_TRUE(FontStoreDragActive());
    // The record is stored with its own character 'x' and full height of -120; the letter F and
    // the reduced size are for the thumbnail alone.
    EXPECT_EQ(FontStripDrop(0, 10, 0, -1), kFontDropStoredFormat);
    // The format itself is unchanged and keeps its sound.
    EXPECT_EQ(std::memcmp(&CurrentCharFormat, &before, sizeof before), 0);
    EXPECT_EQ(SoundName(CurrentCharFormat.effects.out.sound), "OUT.WAV");
    std::vector<uint32_t> thumbnail;
    CharAttrRecord stored = ReadStyle(10, &thumbnail);
    EXPECT_EQ(stored.charCode, 'x');
    EXPECT_EQ(stored.format.font.lfHeight, -120);
    EXPECT_EQ(SoundName(stored.effects.out.sound), "OUT.WAV");
    // The golden thumbnail: "F" at a 50-pixel height (width 40 x 50 / 120 = 16) over the
    // backdrop.
    const uint64_t hash = HashPixels(thumbnail.data(), thumbnail.size());
    constexpr uint64_t kGolden = 0xbedf58ef640f23ffull;
    if (Reblessing())
        std::printf("golden F thumbnail: 0x%016llxull\n", static_cast<unsigned long long>(hash));
    else
        EXPECT_EQ(hash, kGolden) << std::hex << hash;
    FreeCharAttrSounds(&stored);
}

TEST_F(ColorFontStripTest, ACanvasTextObjectStoresItsFirstCharacterAndAPictureNothing) {
    HGLOBAL line = NewSampleTextLine("Hi", 10, 10, 40, RGB(0, 0, 255), 3);
    ASSERT_NE(line, HGLOBAL(0));
    // These two globals describe a canvas object being dragged; set by hand, they replace the
    // mouse work on the canvas.
    ObjectDragActive = 1;
    ObjectDragObject = line;
    EXPECT_TRUE(FontStoreDragActive());
    EXPECT_EQ(FontStripDrop(0, 20, 0, -1), kFontDropStoredObject);
    std::vector<uint32_t> thumbnail;
    CharAttrRecord stored = ReadStyle(20, &thumbnail);
    // Only the first character of "Hi" is stored, together with its format and effect.
    EXPECT_EQ(stored.charCode, 'H');
    EXPECT_EQ(stored.format.font.lfHeight, -50);
    EXPECT_EQ(stored.format.font.lfWeight, 700);
    EXPECT_EQ(stored.format.face.fill.color.stops[0].color, RGB(0, 0, 255));
    EXPECT_EQ(stored.effects.in.code, 3);
    EXPECT_GE(stored.cellMetrics[4], 1);
    // A text object's characters are linked records, and the link to the next one must not reach
    // the library.
    EXPECT_EQ(stored.next, HGLOBAL(0));
    // Any pixel other than 0 is enough here; the exact look is covered by the golden hash of the
    // test above.
    EXPECT_NE(thumbnail, std::vector<uint32_t>(kFontThumbPixels, 0u));
    FreeCharAttrSounds(&stored);

    HGLOBAL picture = NewSampleObject(ObjectImage, 0, 0, 50, 50);
    // The drag stays active and only the object changes, so the refusal is due to its type.
    ObjectDragObject = picture;
    EXPECT_EQ(FontStripDrop(0, 21, 0, -1), kFontDropNone);
    EXPECT_EQ(ReadStyle(21).cellMetrics[4], 0);
    // The drag state is cleared before the objects are freed, so the global does not keep a handle
    // to released memory.
    ObjectDragActive = 0;
    ObjectDragObject = 0;
    FreeObjectChain(line);
    FreeObjectChain(picture);
}

TEST_F(ColorFontStripTest, CopiesFullToEmptyAndNothingFromAnEmptyPress) {
    CharAttrRecord style = StoredStyle();
    WriteStyle(30, style);
    // The record can be released at once because the slot keeps the sound by name; the copy below
    // still finds "STYLE.WAV".
    FreeCharAttrSounds(&style);
    std::vector<uint32_t> source, target;
    CharAttrRecord a = ReadStyle(30, &source);
    EXPECT_EQ(FontStripDrop(0, 31, 1, 30), kFontDropCopied);
    CharAttrRecord b = ReadStyle(31, &target);
    // Formats are compared byte for byte, but the sound by its name, as each record read has a
    // handle of its own.
    EXPECT_EQ(std::memcmp(&a.format, &b.format, sizeof a.format), 0);
    EXPECT_EQ(SoundName(b.effects.in.sound), "STYLE.WAV");
    EXPECT_EQ(source, target);
    // A press on an empty cell picked nothing: its release onto a full cell copies nothing.
    EXPECT_EQ(FontStripDrop(0, 30, 0, -1), kFontDropNone);
    CharAttrRecord again = ReadStyle(30);
    // Slot 30 must still hold its style after the empty press was released on it.
    EXPECT_EQ(std::memcmp(&again.format, &a.format, sizeof a.format), 0);
    // Each read produced separate sounds, so all three records are released.
    FreeCharAttrSounds(&a);
    FreeCharAttrSounds(&b);
    FreeCharAttrSounds(&again);
}

} // namespace
