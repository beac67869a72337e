// Record layouts and the defaults every initialiser gives.
#include <cstddef>

#include "render/font_list.h"
#include "tests/core/doc_test_util.h"

namespace {

// Both layout tests share this row: actual holds a sizeof in the first and an offsetof in the
// second, and expected is the figure the file layout fixes.
struct SizeCase {
    const char *name;
    size_t actual;
    size_t expected;
};

// The sizes tie together. EffectSet is 212 because two 72-byte entries and one 68-byte entry add
// up to it, and PageListNode is 4024 because an 8-byte lead stands before a 4016-byte PageRecord.
// Changing a member therefore tends to move several rows at once, not just the row of its own
// type.
TEST(DocumentRecords, SizesMatchTheFileLayouts) {
    const SizeCase cases[] = {
        {"ObjectRecord", sizeof(ObjectRecord), 1000},
        {"CharAttrRecord", sizeof(CharAttrRecord), 1260},
        {"PageRecord", sizeof(PageRecord), 4016},
        {"EffectSet", sizeof(EffectSet), 212},
        {"EffectDescriptor", sizeof(EffectDescriptor), 72},
        {"ActEffectDescriptor", sizeof(ActEffectDescriptor), 68},
        {"EffectTrigger", sizeof(EffectTrigger), 12},
        {"SoundRecord", sizeof(SoundRecord), 44},
        {"ObjectLinkRecord", sizeof(ObjectLinkRecord), 212},
        {"LinkBlock", sizeof(LinkBlock), 1000},
        {"DocPlaySettings", sizeof(DocPlaySettings), 3156},
        {"EffectTimingRecord", sizeof(EffectTimingRecord), 1040},
        {"ColorFillRecord", sizeof(ColorFillRecord), 72},
        {"ColorStop", sizeof(ColorStop), 8},
        {"FillSlot", sizeof(FillSlot), 312},
        {"ImageFillRecord", sizeof(ImageFillRecord), 308},
        {"BevelRecord", sizeof(BevelRecord), 40},
        {"ImageObjectParams", sizeof(ImageObjectParams), 380},
        {"ShapeInstance", sizeof(ShapeInstance), 468},
        {"PageList", sizeof(PageList), 20},
        {"PageListNode", sizeof(PageListNode), 4024},
        {"SolListNode", sizeof(SolListNode), 12},
    };
    // EXPECT does not stop the loop, so a single run names all the rows that no longer match.
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// A size can stay right while two members trade places, so the offsets are checked as well. They
// also fix the width of handles: an object's next starts at 996 in a 1000-byte record and leaves
// four bytes. In a page, effects at 684 plus 212 bytes reaches the timing entries at 896, and two
// entries of 1040 bytes further on is 2976.
TEST(DocumentRecords, KeyFieldOffsetsMatchTheFileLayouts) {
    const SizeCase cases[] = {
        {"object effects", offsetof(ObjectRecord, effects), 12},
        {"object link", offsetof(ObjectRecord, link), 224},
        {"object followed object", offsetof(ObjectRecord, link.down.block), 412},
        {"object link action", offsetof(ObjectRecord, link.up.uType), 416},
        {"object action block", offsetof(ObjectRecord, link.up.hObj), 432},
        {"object x", offsetof(ObjectRecord, x), 436},
        {"object anchor", offsetof(ObjectRecord, anchorX), 448},
        {"object picture path", offsetof(ObjectRecord, data.image.fill.path), 504},
        {"object bevel", offsetof(ObjectRecord, data.image.bevel), 760},
        {"object frame count", offsetof(ObjectRecord, data.image.frameCount), 802},
        {"shape fill 1", offsetof(ObjectRecord, data.shape.instance.tail.kindB.fill1), 848},
        {"shape fill 2", offsetof(ObjectRecord, data.shape.fill2), 920},
        {"video state", offsetof(ObjectRecord, data.video.block.state), 764},
        {"video poster width", offsetof(ObjectRecord, data.video.block.posterWidth), 776},
        {"video poster", offsetof(ObjectRecord, data.video.block.poster), 780},
        {"video control", offsetof(ObjectRecord, data.video.block.mediaControl), 792},
        {"video window", offsetof(ObjectRecord, data.video.block.videoWindow), 804},
        {"object characters", offsetof(ObjectRecord, firstChar), 992},
        {"object next", offsetof(ObjectRecord, next), 996},
        {"set active sound", offsetof(EffectSet, active.sound), 84},
        {"set out name", offsetof(EffectSet, out.sound.fileName), 188},
        {"char font", offsetof(CharAttrRecord, format.font), 228},
        {"char face colour", offsetof(CharAttrRecord, format.face.fill.color.stops[0].color), 336},
        {"char shadow fill", offsetof(CharAttrRecord, format.shadow.fill), 940},
        {"char code", offsetof(CharAttrRecord, charCode), 1254},
        {"char next", offsetof(CharAttrRecord, next), 1256},
        {"page background path", offsetof(PageRecord, background.path), 116},
        {"page sound name handle", offsetof(PageRecord, backgroundSound.fileName), 404},
        {"page sound name", offsetof(PageRecord, backgroundSoundName), 416},
        {"page objects", offsetof(PageRecord, objectHead), 672},
        {"page thumbnail", offsetof(PageRecord, thumbnail), 680},
        {"page effects", offsetof(PageRecord, effects), 684},
        {"page out timing", offsetof(PageRecord, timing[2]), 2976},
        {"play repeat count", offsetof(DocPlaySettings, repeatCount), 3144},
        {"link block sound name", offsetof(LinkBlock, sound.fileName), 60},
        {"node page", offsetof(PageListNode, page), 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

struct FieldDefault {
    size_t offset;
    int width; // 2 signed 16-bit, 4 unsigned 32-bit, 1 byte
    // Wide enough to hold both readings without a change of value: -100 from a signed word, and
    // 4294967236, the unsigned form of -60.
    long long value;
};

// Widths other than 1 and 2 fall through to the four-byte read, so a new width needs a case of its
// own here.
long long FieldAt(const void *record, const FieldDefault &f) {
    switch (f.width) {
    case 1:
        return U8At(record, f.offset);
    case 2:
        return I16At(record, f.offset);
    default:
        return U32At(record, f.offset);
    }
}

// Reads raw bytes instead of named members, so a default written to the wrong place shows up by
// its offset. The offsets count from the pointer passed in, which need not be the start of the
// part being initialised.
void ExpectFields(const void *record, const std::vector<FieldDefault> &fields, const char *what) {
    for (const auto &f : fields)
        EXPECT_EQ(FieldAt(record, f), f.value) << what << " +" << f.offset;
}

class RecordDefaults : public DocModelTest {};

// Two page sizes tell the derived fields from the constants. The word at 20 is half the width, 320
// and then 400, and the word at 22 is the width less 50, 590 and then 750, while the words holding
// 50 stay the same in both passes.
TEST_F(RecordDefaults, NewPageHasThePageDefaults) {
    for (SIZE size : {SIZE{640, 480}, SIZE{800, 600}}) {
        // InitPageRecord takes its dimensions from this global, so it has to be set before the
        // call.
        PageSize = size;
        PageRecord page;
        // A word the initialiser skips would read as 0xABAB and fail its row; a zeroed record
        // would hide the omission.
        std::memset(&page, 0xAB, sizeof(page));
        InitPageRecord(&page);
        const int w = size.cx, h = size.cy;
        // The word at 32 goes through int16_t because FieldAt reads it signed: 32769 compares as
        // -32767. The last three rows, 896, 1936 and 2976, are the first words of the three timing
        // entries, 1040 bytes apart.
        ExpectFields(&page, {{0, 2, 0},      {2, 2, 0},
                             {4, 2, 3},      {6, 2, 1},
                             {8, 2, 1},      {10, 2, 1},
                             {16, 2, 0},     {18, 2, 50},
                             {20, 2, w / 2}, {22, 2, w - 50},
                             {26, 2, 0},     {28, 2, 50},
                             {30, 2, 50},    {32, 2, static_cast<int16_t>(32769)},
                             {34, 2, 0},     {36, 2, 1},
                             {38, 2, 2},     {56, 2, 0},
                             {58, 2, 0},     {60, 2, w},
                             {62, 2, h},     {116, 1, 0},
                             {372, 2, 0},    {672, 4, 0},
                             {676, 4, 0},    {680, 4, 0},
                             {896, 2, 0},    {1936, 2, 0},
                             {2976, 2, 0}},
                     "page");
        // Must run inside the loop, since the record goes out of scope here and the next pass
        // starts with a new one.
        FreePageContents(&page);
    }
}

// Three different codes show whether an entry was taken from the wrong column, and the sound name
// shows whether strings are duplicated or merely have their handles copied.
TEST_F(RecordDefaults, NewPageTakesAllThreeEffectsFromTheDocumentDefaults) {
    static EffectSet defaults;
    InitEffectSetDefaults(&defaults);
    defaults.in.code = -7;
    defaults.active.code = 12;
    defaults.out.code = 33;
    SetSoundSlotFileName(&defaults.out.sound, "OUT.WAV");
    // A plain byte copy, so DocumentSettings and defaults now name the same string block. It is
    // freed once, through defaults, at the end of the test.
    std::memcpy(&DocumentSettings.defaultPage.effects, &defaults, sizeof(defaults));

    PageRecord page;
    InitPageRecord(&page);
    EXPECT_EQ(page.effects.in.code, -7);
    EXPECT_EQ(page.effects.active.code, 12);
    EXPECT_EQ(page.effects.out.code, 33);
    // Page and defaults are both freed below, so a shared handle would be released twice. The text
    // must match while the block differs.
    EXPECT_NE(page.effects.out.sound.fileName, defaults.out.sound.fileName);
    EXPECT_EQ(StringOf(page.effects.out.sound.fileName), "OUT.WAV");

    // Objects and characters take only the active entry; in and out start fresh.
    CharAttrRecord ch;
    // The defaults hold -7 and 33 for in and out, so the zeros expected below cannot have come
    // from them.
    InitCharAttrRecord(&ch);
    EXPECT_EQ(ch.effects.active.code, 12);
    EXPECT_EQ(ch.effects.in.code, 0);
    EXPECT_EQ(ch.effects.out.code, 0);
    EXPECT_EQ(ch.effects.out.step, 16);
    EXPECT_EQ(ch.effects.out.sound.fileName, 0u);

    FreeCharAttrSounds(&ch);
    FreePageContents(&page);
    FreeEffectSetSounds(&defaults);
}

TEST_F(RecordDefaults, AnimationModeMarksNewPagesAndClearingReleasesThePath) {
    // InitPageRecord reads the mode when it runs, so setting it afterwards would leave pageKind
    // unmarked.
    AnimationMode = 1;
    PageRecord page;
    InitPageRecord(&page);
    EXPECT_EQ(page.pageKind, 1);
    EXPECT_EQ(page.animationWord, 0);
    // The initialiser left this word at 0, so it gets another value here to make the clearing
    // visible.
    page.animationWord = 9;
    page.animationPath = MakeString("C:\\ANIM\\A.EDA");
    // Counted after the string is made, so that a difference of exactly one block stands for the
    // released path.
    size_t withPath = PlatLiveMemoryBlocks();
    ClearPageAnimationState(&page);
    EXPECT_EQ(page.pageKind, 0);
    EXPECT_EQ(page.animationWord, 0);
    EXPECT_EQ(page.animationPath, 0u);
    EXPECT_EQ(PlatLiveMemoryBlocks(), withPath - 1);
    FreePageContents(&page);
}

struct EntryCase {
    const char *name;
    void (*reset)(EffectDescriptor *);
    // True for a reset that must leave the sound slot and reserved14 as it found them; false for
    // one that zeroes both.
    bool keepsSoundAndWord14;
    int16_t words[7]; // +0 .. +12
};

// The fill of 0x5A makes a skipped word read as 0x5A5A. The three functions differ in the second
// word, 0 or 5, and in the last two, 28 and 1 or 0 and 0, so a mix-up between them fails at those
// offsets.
TEST_F(RecordDefaults, EffectEntryInitialisersGiveTheirColumns) {
    const EntryCase cases[] = {
        {"InitEffectEntry", InitEffectEntry, false, {0, 0, 16, 50, 1, 28, 1}},
        {"ResetEffectEntryForObjectEffect", ResetEffectEntryForObjectEffect, true, {0, 5, 16, 50, 1, 0, 0}},
        {"ResetEffectEntryForTransition", ResetEffectEntryForTransition, true, {0, 5, 16, 50, 1, 28, 1}},
    };
    for (const auto &c : cases) {
        EffectDescriptor e;
        std::memset(&e, 0x5A, sizeof(e));
        // The fill must not stand in a handle field, where it would look like a string block that
        // does not exist.
        e.sound.fileName = 0;
        e.sound.startDelay = 7;
        e.reserved14 = 99;
        c.reset(&e);
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(I16At(&e, 2 * i), c.words[i]) << c.name << " +" << 2 * i;
        EXPECT_EQ(e.reserved14, c.keepsSoundAndWord14 ? 99 : 0) << c.name;
        EXPECT_EQ(e.sound.startDelay, c.keepsSoundAndWord14 ? 7 : 0) << c.name;
        // The trigger is cleared in all three cases, including the two that keep the sound slot.
        const EffectTrigger cleared = {};
        EXPECT_EQ(std::memcmp(&e.trigger, &cleared, sizeof(cleared)), 0) << c.name;
    }
}

TEST_F(RecordDefaults, NewLinkRecordHasItsInitialValues) {
    ObjectLinkRecord link;
    std::memset(&link, 0xCC, sizeof(link));
    InitObjectLinkRecord(&link);
    // The whole 212-byte image is built, so bytes without a name here are also required to be
    // zero.
    uint8_t expected[212] = {};
    // The parts lie 64 bytes apart, which puts the ones at offsets 2, 66 and 130.
    for (int part = 0; part < 3; part++)
        expected[64 * part + 2] = 1; // dDraw
    expected[128 + 6] = 1;           // grpHop
    expected[196] = 2;               // cmd
    expected[198] = 3;               // Dir
    expected[199] = 1;               // Dir.Val
    // Comparing byte by byte instead of with memcmp lets a failure name its offset.
    for (int i = 0; i < 212; i++)
        EXPECT_EQ(U8At(&link, i), expected[i]) << "+" << i;
}

TEST_F(RecordDefaults, CharacterFormatDefaults) {
    CharAttrRecord ch;
    std::memset(&ch, 0x11, sizeof(ch));
    // Neither the fill value 0x1111 nor 0, so a later 1 proves that the initialiser left the kind
    // alone.
    ch.format.face.fillKind = 1;
    InitCharFormatDefaults(&ch.format);
    // The offsets count from the whole character record although the initialiser was given just
    // its format; the font inside it starts at 228. The height of -60 is compared in its unsigned
    // form.
    ExpectFields(&ch,
                 {{228, 4, static_cast<uint32_t>(-60)},
                  {232, 4, 30},
                  {288, 2, 0},
                  {296, 2, 0},
                  {298, 2, 2},
                  {308, 2, 0},
                  {316, 2, 0},
                  {322, 2, 1},
                  {336, 4, 0xFFFFFF},
                  {628, 2, 0},
                  {634, 2, 1},
                  {648, 4, 0},
                  {940, 2, 0},
                  {946, 2, 1},
                  {960, 4, 0}},
                 "character format");
    EXPECT_EQ(ch.format.face.fillKind, 1) << "fill kinds are not touched";
    EXPECT_EQ(ch.format.font.lfWeight, 0x11111111) << "the rest of the font is kept";
}

// The template keeps its face when that is Arial in any mix of case, shown by aRiAl, whose
// spelling survives. With an empty face or Courier it takes the first entry of the font list, and
// DefaultFont is changed along with it.
TEST_F(RecordDefaults, CharacterTemplateStartsInTheFontListsFirstFaceUnlessItHasArial) {
    // The font globals outlive this test, so they are saved here and put back at the end. Using
    // EXPECT throughout makes sure the restoring lines are reached.
    const LOGFONTA savedDefault = DefaultFont;
    const HGLOBAL savedList = FontList;
    const int32_t savedCount = FontListCount;
    // The first entry alone has a weight, so 700 shows that the whole entry was taken and not just
    // its name.
    LOGFONTA entries[2] = {};
    std::strcpy(entries[0].lfFaceName, "Alpha Sans");
    entries[0].lfWeight = 700;
    entries[0].lfCharSet = 129;
    std::strcpy(entries[1].lfFaceName, "Beta Serif");
    // GHND gives a movable, zeroed block, so the entries must be copied through a locked pointer.
    FontList = GlobalAlloc(GHND, sizeof entries);
    std::memcpy(GlobalLock(FontList), entries, sizeof entries);
    GlobalUnlock(FontList);
    FontListCount = 2;

    const struct {
        const char *face;
        const char *expected;
        bool takesTheList;
    } cases[] = {{"", "Alpha Sans", true}, {"Courier", "Alpha Sans", true}, {"aRiAl", "aRiAl", false}};
    for (const auto &c : cases) {
        // Without this the third case would still see the weight 700 left by the second. It is
        // safe for the sound names because the end of the pass has already freed them.
        std::memset(&CharFormatTemplate, 0, sizeof CharFormatTemplate);
        std::strcpy(CharFormatTemplate.format.font.lfFaceName, c.face);
        // A marker that survives if the list is not consulted, which is what the Arial case
        // expects.
        std::strcpy(DefaultFont.lfFaceName, "Untouched");
        InitCharFormatTemplate();
        const LOGFONTA &font = CharFormatTemplate.format.font;
        EXPECT_STREQ(font.lfFaceName, c.expected) << c.face;
        EXPECT_STREQ(DefaultFont.lfFaceName, c.takesTheList ? "Alpha Sans" : "Untouched") << c.face;
        EXPECT_EQ(font.lfWeight, c.takesTheList ? 700 : 0) << c.face;
        // The list entry has height and width 0, so -60 and 30 can come only from defaults applied
        // after the entry was copied.
        EXPECT_EQ(font.lfHeight, -60) << c.face << ": the format defaults come after the face";
        EXPECT_EQ(font.lfWidth, 30) << c.face;
        FreeCharAttrSounds(&CharFormatTemplate);
    }
    // Frees the list made by this test, so it must come before the saved handle is put back; the
    // other order would free the saved list.
    FreeFontList();
    FontList = savedList;
    FontListCount = savedCount;
    DefaultFont = savedDefault;
}

TEST_F(RecordDefaults, BevelImageAndColourDefaults) {
    ImageObjectParams params;
    std::memset(&params, 0x22, sizeof(params));
    InitImageObjectParams(&params);
    // The rows expecting 0x2222, at 332 and 350, are words the initialiser must leave alone: they
    // are the 0x22 fill read as a word.
    ExpectFields(&params, {{0, 2, 0},    {2, 2, 0},       {4, 2, 0},      {6, 2, 0},        {20, 4, 0},
                           {32, 4, 0},   {36, 4, 0},      {40, 2, 0},     {48, 2, 0},       {52, 1, 0},
                           {308, 2, 2},  {310, 2, 0},     {312, 2, -100}, {314, 2, 100},    {324, 2, 10},
                           {326, 2, 20}, {328, 2, -10},   {330, 2, -20},  {332, 2, 0x2222}, {334, 2, 0},
                           {346, 2, 0},  {350, 2, 0x2222}},
                 "picture parameters");

    ImageFillRecord texture;
    std::memset(&texture, 0x33, sizeof(texture));
    InitTextureFillRecord(&texture);
    EXPECT_EQ(texture.maskPicture, 0x3333) << "the mask picture is kept";
    EXPECT_EQ(texture.path[0], 0);

    ColorFillRecord colour;
    std::memset(&colour, 0x44, sizeof(colour));
    InitColorDescriptor(&colour);
    // One colour stop and zeros elsewhere. The whole record is compared, so a leftover 0x44 in any
    // byte fails.
    ColorFillRecord expected = {};
    expected.stopCount = 1;
    EXPECT_EQ(std::memcmp(&colour, &expected, sizeof(colour)), 0);
}

TEST_F(RecordDefaults, PlaySettingsComeFromTheConfigurationAndKeepUnsetBytes) {
    uint8_t *config = reinterpret_cast<uint8_t *>(&ProgramConfig.document);
    // The pattern repeats only after 256 bytes, so a copy from a nearby wrong offset is caught.
    // Bytes 28 and 29 hold 196 and 203, for example, while 30 and 31 hold 210 and 217.
    for (size_t i = 0; i < sizeof(DocSettingsRecord); i++)
        config[i] = static_cast<uint8_t>(i * 7);

    DocPlaySettings s;
    std::memset(&s, 0x5C, sizeof(s));
    InitDocPlaySettings(&s);
    EXPECT_EQ(s.firstPage, 1u);
    EXPECT_EQ(s.lastPage, 1u);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(std::memcmp(&s.defaultTiming[i], &ProgramConfig.document.defaultPage.timing[i], 1040), 0) << i;
    EXPECT_EQ(s.playWords[0], U16At(config, 28));
    // The middle two words change places: the second comes from offset 32 and the third from 30.
    EXPECT_EQ(s.playWords[1], U16At(config, 32));
    EXPECT_EQ(s.playWords[2], U16At(config, 30));
    EXPECT_EQ(s.playWords[3], U16At(config, 34));
    EXPECT_EQ(s.repeatCount, 1);
    EXPECT_EQ(s.repeatParam, 0);
    // These are the two ends of the gap before repeatCount at 3144 and the two ends of the tail
    // after repeatParam, up to the last byte of the 3156-byte record. The initialiser must leave
    // them at the fill value.
    for (size_t off : {3136, 3143, 3148, 3155})
        EXPECT_EQ(U8At(&s, off), 0x5C) << "+" << off;
}

// Creation itself links the object into the current page, so two calls leave the newer one in
// front and pointing at the older.
TEST_F(RecordDefaults, NewObjectIsPushedAtTheHeadWithItsDefaults) {
    HGLOBAL first = CreateObjectRecord(ObjectImage);
    HGLOBAL second = CreateObjectRecord(ObjectShapeA);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(CurrentPage.objectHead, second);
    WithObject(second, [&](ObjectRecord &o) {
        EXPECT_EQ(o.next, first);
        EXPECT_EQ(o.flags, 0);
        EXPECT_EQ(o.groupMask, 1);
        EXPECT_EQ(o.kind, ObjectShapeA);
        EXPECT_EQ(o.effects.in.step, 16);
        EXPECT_EQ(o.link.up.Dir, 3);
        EXPECT_EQ(o.link.down.grpHop, 1);
    });
    EXPECT_EQ(CountObjectChain(CurrentPage.objectHead), 2);
}

TEST_F(RecordDefaults, NewTextObjectTakesThePlacementAndTheTextPanelSettings) {
    // The panel global will point at this record, so it has to stay alive while objects are
    // created from it.
    static ObjectLinkRecord panelLink;
    InitObjectLinkRecord(&panelLink);
    panelLink.up.uType = LinkGotoPage;
    panelLink.up.pageNum = 4;
    SetSoundSlotFileName(&panelLink.focus.sound, "OVER.WAV");
    CanvasPlacementPoint = POINT{120, 300};
    TextPanelDrawMode = 1;
    TextPanelAnchorX = 77;
    TextPanelLinkRecord = &panelLink;

    // Alignment 0 makes the anchor follow x, giving 120; alignment 2 takes the panel's own anchor,
    // 77.
    for (int16_t a : {int16_t(0), int16_t(2)}) {
        TextPanelAlignment = a;
        HGLOBAL h = CreateObjectRecord(ObjectText);
        WithObject(h, [&](ObjectRecord &o) {
            EXPECT_EQ(o.x, 120);
            EXPECT_EQ(o.y, 300);
            EXPECT_EQ(o.drawMode, 1);
            EXPECT_EQ(o.alignment, a);
            EXPECT_EQ(o.anchorX, a ? 77 : 120) << "the anchor is x unless the line is aligned";
            EXPECT_EQ(o.link.up.pageNum, 4);
            // The object needs a string block of its own, because the panel's record is freed
            // separately at the end.
            EXPECT_NE(o.link.focus.sound.fileName, panelLink.focus.sound.fileName);
            EXPECT_EQ(StringOf(o.link.focus.sound.fileName), "OVER.WAV");
        });
    }
    FreeLinkRecordSounds(&panelLink);
}

} // namespace
