// Timing records and object link records: their layouts, the labels panels show for a timing
// record, a new link record's bytes, and the blocks of the program and sound actions.
#include <cstddef>
#include <cstdio>

#include "tests/core/doc_test_util.h"

namespace {

// Offsets and sizes share this table, since both are size_t: a sizeof row pins the end of a record
// just as an offsetof row pins a member.
struct OffsetCase {
    const char *name;
    size_t actual;
    size_t expected;
};

TEST(LinkAndTimingRecords, FieldOffsetsMatchTheFileLayouts) {
    // The numbers check each other. The timing record is 20 bytes of words plus a 1020-byte
    // display format, 1040 in all. In a link record the focus, reserved and down parts take 64
    // bytes each, so the block member at 60 comes back at 124 and 188. The tail starts at 192, and
    // its last handle at 208 ends the record at 212, which holds only while a handle is 4 bytes
    // wide.
    const OffsetCase cases[] = {
        {"timing mode", offsetof(EffectTimingRecord, mode), 0},
        {"timing value", offsetof(EffectTimingRecord, value), 2},
        {"timing start", offsetof(EffectTimingRecord, startTime), 4},
        {"timing end", offsetof(EffectTimingRecord, endTime), 8},
        {"timing show", offsetof(EffectTimingRecord, show), 12},
        {"timing kind", offsetof(EffectTimingRecord, kind), 14},
        {"timing x", offsetof(EffectTimingRecord, x), 16},
        {"timing y", offsetof(EffectTimingRecord, y), 18},
        {"timing display format", offsetof(EffectTimingRecord, displayFormat), 20},
        {"timing record", sizeof(EffectTimingRecord), 1040},
        {"display format (char +228..+1247)", sizeof(CharFormat), 1248 - 228},
        {"trigger tenths (timing value)", offsetof(EffectTrigger, tenths), 2},
        {"trigger end (timing end)", offsetof(EffectTrigger, endTime), 8},
        {"state dType", offsetof(LinkStatePart, dType), 0},
        {"state dDraw", offsetof(LinkStatePart, dDraw), 2},
        {"state grpStart", offsetof(LinkStatePart, grpStart), 4},
        {"state grpEnd", offsetof(LinkStatePart, grpEnd), 5},
        {"state grpHop", offsetof(LinkStatePart, grpHop), 6},
        {"state spare", offsetof(LinkStatePart, spare), 7},
        {"state sound", offsetof(LinkStatePart, sound), 8},
        {"state moveX", offsetof(LinkStatePart, moveX), 52},
        {"state moveY", offsetof(LinkStatePart, moveY), 56},
        {"state block", offsetof(LinkStatePart, block), 60},
        {"focus block", offsetof(ObjectLinkRecord, focus.block), 60},
        {"reserved part", offsetof(ObjectLinkRecord, reserved), 64},
        {"reserved block", offsetof(ObjectLinkRecord, reserved.block), 124},
        {"down part", offsetof(ObjectLinkRecord, down), 128},
        {"followed object", offsetof(ObjectLinkRecord, down.block), 188},
        {"uType", offsetof(ObjectLinkRecord, up.uType), 192},
        {"grp", offsetof(ObjectLinkRecord, up.grp), 194},
        {"cmd", offsetof(ObjectLinkRecord, up.cmd), 196},
        {"visib", offsetof(ObjectLinkRecord, up.visib), 197},
        {"Dir", offsetof(ObjectLinkRecord, up.Dir), 198},
        {"Dir.Val", offsetof(ObjectLinkRecord, up.DirVal), 199},
        {"pageNum", offsetof(ObjectLinkRecord, up.pageNum), 200},
        {"Total", offsetof(ObjectLinkRecord, up.Total), 204},
        {"hObj", offsetof(ObjectLinkRecord, up.hObj), 208},
        {"link record", sizeof(ObjectLinkRecord), 212},
        {"block kind", offsetof(LinkBlock, kind), 6},
        {"block sound", offsetof(LinkBlock, sound), 28},
        {"block path", offsetof(LinkBlock, path), 504},
        {"block", sizeof(LinkBlock), 1000},
    };
    // A wrong row does not stop the loop. One member of the wrong width shifts those after it, and
    // the first name reported then points at the place to look.
    for (const OffsetCase &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The mode is a plain signed number, so modes without a name, below and above the named ones, can
// be tried too.
struct LabelCase {
    int16_t mode;
    int16_t value;
    const char *label;
};

TEST(LinkAndTimingRecords, TimingLabelsFollowTheMode) {
    // The value matters only for TimingDefine, where it is printed as a decimal number: 25 gives
    // "25" there but "Default" or "KeyIn" elsewhere. A mode outside the named ones gives an empty
    // label.
    const LabelCase cases[] = {
        {TimingDefault, 0, "Default"},
        {TimingDefault, 25, "Default"},
        {TimingDefine, 25, "25"},
        {TimingDefine, 0, "0"},
        {TimingDefine, 9999, "9999"},
        {TimingKeyIn, 25, "KeyIn"},
        {TimingTimer, TimerCountDownHms, "Timer"},
        {4, 25, ""},
        {-1, 25, ""},
    };
    for (const LabelCase &c : cases) {
        EffectTimingRecord record{};
        record.mode = c.mode;
        record.value = c.value;
        char text[16];
        // The buffer starts without a terminator, so the formatter has to write its own. For modes
        // 4 and -1 the test passes only if a zero is stored in the first byte.
        std::memset(text, 'x', sizeof text);
        FormatTimingMode(&record, text, sizeof text);
        EXPECT_STREQ(text, c.label) << "mode " << c.mode << " value " << c.value;
    }
    // A new page's records are all zero: Default.
    PageRecord page{};
    char text[16];
    for (const EffectTimingRecord &t : page.timing) {
        FormatTimingMode(&t, text, sizeof text);
        EXPECT_STREQ(text, "Default");
    }
    // The label is cut to the buffer.
    EffectTimingRecord record{};
    record.mode = TimingDefine;
    record.value = 1234;
    // Three bytes hold two characters and the terminator, so 1234 comes out as "12".
    char small[3];
    FormatTimingMode(&record, small, sizeof small);
    EXPECT_STREQ(small, "12");
}

TEST(LinkAndTimingRecords, TimerKindCodesAreTheDialogsNumbers) {
    // The codes run from 940 to 951 without a gap: four clock kinds, then pairs in which the even
    // code counts up and the next odd one counts down. Inserting a kind in the middle would
    // renumber those after it.
    const std::pair<TimerKindCode, int> cases[] = {
        {TimerClockHms, 940},   {TimerClockHmsAmPm, 941}, {TimerClockHm, 942},   {TimerClockHmAmPm, 943},
        {TimerCountUpHms, 944}, {TimerCountDownHms, 945}, {TimerCountUpHm, 946}, {TimerCountDownHm, 947},
        {TimerCountUpMs, 948},  {TimerCountDownMs, 949},  {TimerCountUpS, 950},  {TimerCountDownS, 951},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(c.first), c.second);
}

// The width picks the reader and the wide value type holds whatever it returns, whether a signed
// 16-bit or an unsigned 32-bit number.
struct ByteCase {
    const char *field;
    size_t offset;
    int width;
    long long value;
};

TEST(LinkAndTimingRecords, NewLinkRecordFieldsHaveTheirInitialValues) {
    ObjectLinkRecord link;
    // Filling the record with a non-zero byte exposes a field the initialiser skips: a missed
    // 16-bit word would read 0x7E7E, or 32382, instead of a believable 0.
    std::memset(&link, 0x7E, sizeof link);
    InitObjectLinkRecord(&link);
    // Fields are read by byte offset and not by member name, so this checks the bytes as they lie
    // in the record. A new link is not all zero: dDraw is 1 in all three parts, grpHop is 1, cmd
    // is 2, Dir is 3 and Dir.Val is 1.
    const ByteCase cases[] = {
        {"focus dType", 0, 2, 0},  {"focus dDraw", 2, 2, 1},     {"focus sound", 8, 4, 0},
        {"focus block", 60, 4, 0}, {"reserved dDraw", 66, 2, 1}, {"reserved block", 124, 4, 0},
        {"down dType", 128, 2, 0}, {"down dDraw", 130, 2, 1},    {"grpStart", 132, 1, 0},
        {"grpEnd", 133, 1, 0},     {"grpHop", 134, 1, 1},        {"moveX", 180, 4, 0},
        {"moveY", 184, 4, 0},      {"followed", 188, 4, 0},      {"uType", 192, 2, 0},
        {"grp", 194, 2, 0},        {"cmd", 196, 1, 2},           {"visib", 197, 1, 0},
        {"Dir", 198, 1, 3},        {"Dir.Val", 199, 1, 1},       {"pageNum", 200, 4, 0},
        {"Total", 204, 4, 0},      {"hObj", 208, 4, 0},
    };
    for (const ByteCase &c : cases) {
        // Any width other than 1 or 2 is read as four bytes. The cast gives the branches a common
        // type that holds the full unsigned range.
        const long long v = c.width == 1   ? U8At(&link, c.offset)
                            : c.width == 2 ? I16At(&link, c.offset)
                                           : static_cast<long long>(U32At(&link, c.offset));
        EXPECT_EQ(v, c.value) << c.field;
    }
}

class LinkActionBlocks : public DocModelTest {};

std::string BlockPath(HGLOBAL block) {
    LockedBlock<LinkBlock> b(block);
    return b ? std::string(b->path) : "<none>";
}

TEST_F(LinkActionBlocks, ChoosingAProgramTwiceLeavesOneBlockWithTheSecondPath) {
    ObjectLinkRecord link;
    InitObjectLinkRecord(&link);
    // Live blocks are counted before the link owns one. Two choices that end at one block more
    // show that the second call freed the first block.
    const size_t before = PlatLiveMemoryBlocks();
    EXPECT_EQ(SetLinkProgramBlock(&link, "C:\\ONE.EXE"), 1);
    EXPECT_EQ(SetLinkProgramBlock(&link, "C:\\TWO.EXE"), 1);
    EXPECT_EQ(PlatLiveMemoryBlocks(), before + 1);
    {
        LockedBlock<LinkBlock> b(link.up.hObj);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->kind, LinkBlockProgram);
        EXPECT_STREQ(b->path, "C:\\TWO.EXE");
        // A program block has no sound name handle, so the block itself is the one allocation to
        // account for.
        EXPECT_EQ(b->sound.fileName, 0u);
    }
    // A path that lies in the block being replaced is read before that block goes.
    std::string kept = BlockPath(link.up.hObj);
    {
        LockedBlock<LinkBlock> b(link.up.hObj);
        EXPECT_EQ(SetLinkProgramBlock(&link, b->path), 1);
    }
    EXPECT_EQ(BlockPath(link.up.hObj), kept);
    FreeLinkTailBlock(&link.up);
    EXPECT_EQ(PlatLiveMemoryBlocks(), before);
}

TEST_F(LinkActionBlocks, AProgramPathTooLongForTheBlockIsRefusedAndTheOldOneKept) {
    ObjectLinkRecord link;
    InitObjectLinkRecord(&link);
    ASSERT_EQ(SetLinkProgramBlock(&link, "C:\\ONE.EXE"), 1);
    // This count includes the first block, so an unchanged count after the refusal means that
    // nothing was leaked and nothing was freed.
    const size_t before = PlatLiveMemoryBlocks();
    // The two lengths lie on either side of the limit: 255 characters are accepted and 256 are
    // refused. The refused path is tried first, while the short old path is still there to be
    // found intact.
    const std::string longest(255, 'p'), tooLong(256, 'p');
    EXPECT_EQ(SetLinkProgramBlock(&link, tooLong.c_str()), 0);
    EXPECT_EQ(BlockPath(link.up.hObj), "C:\\ONE.EXE");
    EXPECT_EQ(PlatLiveMemoryBlocks(), before);
    EXPECT_EQ(SetLinkProgramBlock(&link, longest.c_str()), 1);
    EXPECT_EQ(BlockPath(link.up.hObj), longest);
    FreeLinkTailBlock(&link.up);
}

TEST_F(LinkActionBlocks, ChoosingASoundAfterAProgramReplacesItsBlock) {
    ObjectLinkRecord link;
    InitObjectLinkRecord(&link);
    const size_t before = PlatLiveMemoryBlocks();
    ASSERT_EQ(SetLinkProgramBlock(&link, "C:\\ONE.EXE"), 1);
    SoundRecord sound{};
    SetSoundSlotFileName(&sound, "C:\\SOUND\\BELL.WAV");
    // These two fields are treated differently by the copy: the volume must arrive as -300, while
    // the reader must be 0 in the block whatever the source held.
    sound.volume = -300;
    sound.reader = 99;
    EXPECT_EQ(SetLinkSoundBlock(&link, &sound), 1);
    {
        LockedBlock<LinkBlock> b(link.up.hObj);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->kind, LinkBlockSound);
        // A sound block carries its file name twice, as text in the path and as a string handle
        // inside the sound.
        EXPECT_STREQ(b->path, "C:\\SOUND\\BELL.WAV");
        EXPECT_EQ(b->sound.volume, -300);
        EXPECT_EQ(b->sound.reader, 0u);
        EXPECT_NE(b->sound.fileName, sound.fileName) << "the block's sound has its own name";
        EXPECT_EQ(StringOf(b->sound.fileName), "C:\\SOUND\\BELL.WAV");
    }
    // The block and its sound's name; the program block is gone.
    EXPECT_EQ(PlatLiveMemoryBlocks(), before + 3);
    // The third allocation counted above is the local sound's own name, which is released here.
    // FreeLinkTailBlock then has to release both the block and the name held by the sound inside
    // it, or the count would not return to its start.
    FreeSound(&sound);
    FreeLinkTailBlock(&link.up);
    EXPECT_EQ(PlatLiveMemoryBlocks(), before);
}

} // namespace
