// Page blocks of the playback dump: their bytes for a table of small pages, pages read back
// whole, the play list's order and numbers, and damaged blocks that are refused cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/files/image_file.h"
#include "core/shell/message_table.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "playout/playout.h"
#include "tests/case_names.h"
#include "tests/core/doc_test_util.h"
#include "tests/playout/stream_bytes.h"

namespace {

using Bytes = std::string;

// ---- Building pages ---------------------------------------------------------------------------
HGLOBAL NewChar(uint16_t code) {
    // The returned handle belongs to the caller. NewText hangs it on an object, and it is freed
    // later with the page that holds the object.
    HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
    LockedBlock<CharAttrRecord> c(h);
    InitCharAttrRecord(c.get());
    c->charCode = code;
    return h;
}

// A text object holding the characters, linked in order.
HGLOBAL NewText(const char *text) {
    HGLOBAL object = NewObject(ObjectText);
    HGLOBAL first = 0, last = 0;
    // The cast through uint8_t keeps characters above 127 from sign-extending into a 16-bit code
    // such as 0xFFE9. An empty text skips the loop and leaves firstChar at 0.
    for (const char *p = text; *p; p++) {
        HGLOBAL c = NewChar(static_cast<uint8_t>(*p));
        // Only the first character has no predecessor and becomes the head. Each later one is
        // linked from the block before it, so the chain keeps the order of the string.
        if (last) {
            LockedBlock<CharAttrRecord> prev(last);
            prev->next = c;
        } else {
            first = c;
        }
        last = c;
    }
    WithObject(object, [&](ObjectRecord &o) { o.firstChar = first; });
    return object;
}

// A 32-bit top-first poster of w x h pixels.
HGLOBAL NewPoster(int w, int h) {
    // The poster owns two blocks, the ImageRecord and the pixel memory its bitmap points to. Both
    // have to go when the object that holds the poster is freed.
    HGLOBAL block = AllocRecordBlock<ImageRecord>();
    LockedBlock<ImageRecord> picture(block);
    KitBitmap &b = picture->bitmap;
    b.structSize = sizeof(KitBitmap);
    b.width = w;
    b.height = h;
    b.bitsPerPixel = 32;
    // Rows are packed without padding, so w * h * 4 covers the whole picture. The 160 x 120 case
    // relies on this when it expects exactly 76800 bytes in the dump.
    b.bytesPerLine = w * 4;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE, size_t(w) * h * 4);
    // Each pixel gets a value derived from its index, so a shifted or reordered picture shows up.
    // Pixel 0 is 0x00102030, pixel 1 is 0x00112131, and the round trip checks pixel 5.
    auto *px = static_cast<uint32_t *>(GlobalLock(b.pixels));
    for (int i = 0; i < w * h; i++)
        px[i] = 0x00102030u + static_cast<uint32_t>(i) * 0x010101u;
    GlobalUnlock(b.pixels);
    return block;
}

// A width of 0 makes a video without a poster: the size words and the poster handle stay as
// NewObject left them, and posterH is ignored.
HGLOBAL NewVideo(int posterW, int posterH) {
    HGLOBAL object = NewObject(ObjectVideo);
    WithObject(object, [&](ObjectRecord &o) {
        std::strcpy(o.data.video.path, "C:\\VIDEO\\CLIP.AVI");
        if (posterW) {
            o.data.video.block.posterWidth = static_cast<uint16_t>(posterW);
            o.data.video.block.posterHeight = static_cast<uint16_t>(posterH);
            o.data.video.block.poster = NewPoster(posterW, posterH);
        }
        o.data.video.block.state = 3; // run-time words never reach a file
        o.data.video.block.graph = 77;
    });
    return object;
}

// The action sits in a separate block behind the link's up part, so the dump has to write a second
// 1000-byte record after the object's own.
HGLOBAL NewProgramAction() {
    HGLOBAL object = NewObject(ObjectImage);
    WithObject(object, [](ObjectRecord &o) {
        o.link.up.uType = LinkExternalProgram;
        SetLinkProgramBlock(&o.link, "C:\\RUN\\SHOW.EXE");
    });
    return object;
}

HGLOBAL NewSoundAction() {
    HGLOBAL object = NewObject(ObjectShapeA);
    WithObject(object, [](ObjectRecord &o) {
        o.link.up.uType = LinkSound;
        // The sound record is only a carrier for the file name. It is freed here once the link
        // block has been set, and the round trip still finds the path in the block, so the block
        // does not depend on this record.
        SoundRecord sound{};
        SetSoundSlotFileName(&sound, "C:\\SOUND\\BELL.WAV");
        SetLinkSoundBlock(&o.link, &sound);
        FreeSound(&sound);
    });
    return object;
}

// Zero means no in-effect. A code of 5 is what moves an object to the front of the play list in
// the order test.
void SetInEffect(HGLOBAL object, int16_t code) {
    WithObject(object, [&](ObjectRecord &o) { o.effects.in.code = code; });
}

// Links the objects in the order given, head first. The page then owns them: FreePageContents
// releases the whole chain, so the handles passed in must not be used after that.
PageRecord PageOf(const std::vector<HGLOBAL> &objects) {
    PageRecord page;
    InitPageRecord(&page);
    page.objectHead = LinkChain(objects);
    return page;
}

// ---- Files ------------------------------------------------------------------------------------
FILE *NewStream() {
    // The temporary file vanishes when it is closed. The check is EXPECT and not ASSERT because a
    // fatal assertion can only be used in a function that returns void.
    FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    return f;
}

FILE *StreamOf(const Bytes &bytes) {
    FILE *f = NewStream();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Without the rewind the reader would start behind the last byte written and see an empty
    // file.
    std::rewind(f);
    return f;
}

// ---- Expected layouts ---------------------------------------------------------------------------
// A run of the file: a text, or a record of size bytes whose u32 (or u16) words at the given
// offsets hold the given values.
struct Check {
    // Counted from the start of the segment the check belongs to, not from the start of the file.
    size_t offset;
    uint32_t value;
    int width = 4;
};
struct Segment {
    std::string text;
    // Zero marks a text segment, whose length is then that of the text. Any other value makes it a
    // record.
    size_t size = 0;
    std::vector<Check> checks;
};
Segment Text(const char *t) {
    return Segment{t, 0, {}};
}
// Bytes that no check names are skipped, not compared, so a case lists just the words it cares
// about.
Segment Record(size_t size, std::vector<Check> checks = {}) {
    return Segment{"", size, std::move(checks)};
}
Segment U32(uint32_t v) {
    return Record(4, {{0, v}});
}

// Walks the segments with a running offset, so each must start exactly where the one before it
// ended. A fatal failure leaves only this function, and the calling test goes on.
void ExpectLayout(const Bytes &file, size_t start, const std::vector<Segment> &layout) {
    size_t at = start;
    for (size_t i = 0; i < layout.size(); i++) {
        const Segment &s = layout[i];
        SCOPED_TRACE("segment " + std::to_string(i) + " at " + std::to_string(at));
        // Texts are compared byte for byte. The bound is checked first because substr would
        // quietly return a shorter string near the end of the file.
        if (s.size == 0) {
            ASSERT_LE(at + s.text.size(), file.size());
            EXPECT_EQ(file.substr(at, s.text.size()), s.text);
            at += s.text.size();
            continue;
        }
        ASSERT_LE(at + s.size, file.size());
        for (const Check &c : s.checks) {
            const uint32_t v =
                c.width == 2 ? U16At(file.data() + at, c.offset) : U32At(file.data() + at, c.offset);
            EXPECT_EQ(v, c.value) << "+" << c.offset;
        }
        at += s.size;
    }
    // Catches surplus output: a writer that appends anything after the expected block fails here
    // even if all segments matched.
    EXPECT_EQ(at, file.size()) << "bytes after the last segment";
}

// The dialog hooks are reset on both sides of a test, so an answer queued by one test and never
// used cannot reach the next.
class PlayDump : public DocModelTest {
  protected:
    void SetUp() override {
        DocModelTest::SetUp();
        TestResetDialogHooks();
    }
    void TearDown() override {
        TestResetDialogHooks();
        DocModelTest::TearDown();
    }
};

// ---- Byte layouts -------------------------------------------------------------------------------
struct LayoutCase {
    // The page is a function and not a ready record because its handles must be allocated when the
    // case runs, just before the block is written, and freed at the end of that case.
    const char *name;
    std::function<PageRecord()> page;
    uint16_t indexKindWord;     // the page's own kind word, kept by the index
    std::vector<Segment> block; // the page block after the page record and its names
    uint16_t dumpKindWord;
};

// Ten bytes, 7 for "Object\n" and 3 for "No\n". The size sums further down count on this length.
const Segment kEndMark = Text("Object\nNo\n");
// The play list of a page with one object takes 12 bytes: the count 1, a link word of 0 because no
// entry follows, and the play number 1.
const Segment kOneEntryList[] = {U32(1), U32(0), U32(1)};

// Puts the play list before and the end mark after the segments of a single object, so a case
// spells out only what lies between them.
std::vector<Segment> OneObject(std::vector<Segment> object) {
    std::vector<Segment> s(std::begin(kOneEntryList), std::end(kOneEntryList));
    s.insert(s.end(), object.begin(), object.end());
    s.push_back(kEndMark);
    return s;
}

// Handles go to the file as flags, 1 for a block that follows and 0 for none. In "Yes" the word at
// +1256 is 1, 1, 0 and the CHAR lines say Yes, Yes, No, so both announce whether another character
// comes. The path words are the first four characters read as a little-endian number.
std::vector<LayoutCase> LayoutCases() {
    return {
        {"empty page", [] { return PageOf({}); }, 0, {}, 0},
        {"three character text", [] { return PageOf({NewText("Yes")}); }, 0,
         OneObject({Text("Object\nTEXT\n"), Record(1000, {{6, ObjectText, 2}, {992, 1}, {996, 0}}),
                    Text("CHAR\nYes\n"), Record(1260, {{1254, 'Y', 2}, {1256, 1}}), Text("CHAR\nYes\n"),
                    Record(1260, {{1254, 'e', 2}, {1256, 1}}), Text("CHAR\nNo\n"),
                    Record(1260, {{1254, 's', 2}, {1256, 0}})}),
         3},
        {"video without poster", [] { return PageOf({NewVideo(0, 0)}); }, 0,
         OneObject({Text("Object\nVIDEO\n"), Record(1000, {{780, 0}, {764, 0}, {788, 0}})}), 3},
        {"video with a 160 x 120 poster", [] { return PageOf({NewVideo(160, 120)}); }, 0,
         OneObject({Text("Object\nVIDEO\n"),
                    Record(1000, {{776, 160, 2}, {778, 120, 2}, {780, 1}, {764, 0}, {788, 0}}),
                    Record(160 * 120 * 4, {{0, 0x00102030u}, {4, 0x00112131u}})}),
         3},
        {"program action", [] { return PageOf({NewProgramAction()}); }, 0,
         OneObject({Text("Object\nIMAGE\n"), Record(1000, {{416, LinkExternalProgram, 2}, {432, 1}}),
                    Record(1000, {{6, LinkBlockProgram, 2}, {504, 0x525C3A43u /* "C:\R" */}})}),
         3},
        {"sound action", [] { return PageOf({NewSoundAction()}); }, 0,
         OneObject({Text("Object\nSHAPE\n"), Record(1000, {{416, LinkSound, 2}, {432, 1}}),
                    Record(1000, {{6, LinkBlockSound, 2}, {60, 0}, {504, 0x535C3A43u /* "C:\S" */}})}),
         3},
        {"animation page keeps no object block",
         [] {
             // The page still has an object, yet the dump holds a 256-byte record with the
             // animation path in place of the object block. The index keeps the page's own word 5
             // while the dump's record gets 3.
             PageRecord page = PageOf({NewText("A")});
             page.pageKind = 1;
             page.animationWord = 5;
             return page;
         },
         5,
         {Record(256, {{0, 0x535C3A43u /* "C:\S" */}, {252, 0}})},
         3},
    };
}

TEST_F(PlayDump, PageBlocksHaveTheirLayout) {
    for (const LayoutCase &c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        PageRecord page = c.page();
        FILE *dump = NewStream();
        FILE *index = NewStream();
        // A lead that is not zero proves that the index stores the real position in the dump,
        // since an offset left at 0 would fail.
        const uint32_t lead = 316; // where the header would be
        std::fwrite(std::string(lead, '\0').data(), 1, lead, dump);
        // The path is passed for each case, but the layouts show it only in the dump of the
        // animation page.
        ASSERT_EQ(WritePlayPageBlock(dump, index, &page, "C:\\SHOW\\ANIM0001.DMA"), 1);
        const Bytes d = StreamBytes(dump), x = StreamBytes(index);
        std::fclose(dump);
        std::fclose(index);

        // The index entry: the offset, the page as it was, a zero thumbnail.
        ASSERT_EQ(x.size(), 33028u);
        // The entry adds up as 4 bytes of offset, 4016 of page record and 29008 of thumbnail,
        // which makes 33028. The page record therefore starts at +4 and the thumbnail at +4020.
        EXPECT_EQ(U32At(x.data(), 0), lead);
        EXPECT_EQ(U16At(x.data() + 4, 0), c.indexKindWord);
        EXPECT_EQ(x.substr(4020), Bytes(29008, '\0'));

        // The page record in the dump: its kind word, no run-time name handle, and the object
        // head set exactly when the kind word is 3.
        ASSERT_GE(d.size(), lead + 4016u);
        const char *record = d.data() + lead;
        EXPECT_EQ(U16At(record, 0), c.dumpKindWord);
        EXPECT_EQ(U32At(record, 404), 0u);
        EXPECT_EQ(U32At(record, 672) != 0, c.dumpKindWord == 3);
        // The dump may carry a different kind word, for instance 3 for a page whose own word is 0.
        // That change must be made to a copy, or writing a page would alter the open document.
        EXPECT_EQ(page.animationWord, c.indexKindWord) << "the page itself is not changed";
        // None of these pages has an effect sound, so no names come between the page record and
        // the block, which starts right at 4016.
        ExpectLayout(d, lead + 4016, c.block);
        FreePageContents(&page);
    }
}

TEST_F(PlayDump, PageEffectSoundNamesFollowTheRecord) {
    PageRecord page = PageOf({});
    SetSoundSlotFileName(&page.effects.out.sound, "C:\\OUT.WAV");
    FILE *dump = NewStream(), *index = NewStream();
    ASSERT_EQ(WritePlayPageBlock(dump, index, &page, nullptr), 1);
    const Bytes d = StreamBytes(dump);
    std::fclose(dump);
    std::fclose(index);
    // The name is stored as a length byte and then the text with its closing zero. "C:\OUT.WAV"
    // has 10 characters, so the byte is 11. The page has no objects, so nothing follows.
    ASSERT_EQ(d.size(), 4016u + 1 + 11);
    // The sound's name handle is written as 1, which says that a name follows the record.
    EXPECT_EQ(U32At(d.data(), 684 + 188), 1u);
    EXPECT_EQ(d[4016], 11);
    EXPECT_EQ(d.substr(4017), Bytes("C:\\OUT.WAV", 11));
    FreePageContents(&page);
}

// Takes over the text: it is freed with the page, and only the bytes come back.
Bytes ObjectBlockOfText(HGLOBAL text) {
    PageRecord page = PageOf({text});
    FILE *dump = NewStream();
    EXPECT_EQ(WritePageObjectBlock(dump, &page), 1);
    Bytes d = StreamBytes(dump);
    std::fclose(dump);
    FreePageContents(&page);
    return d;
}

TEST_F(PlayDump, PackageModeWritesTheObjectsPackagedSoundNames) {
    HGLOBAL text = NewText("a");
    WithObject(text,
               [](ObjectRecord &o) { SetSoundSlotFileName(&o.effects.out.sound, "C:\\SOUND\\DOOR.WAV"); });
    PackageMode = 1;
    // Stands in for the packager: it gives any resource the same short name and returns 1 to
    // report success.
    RegisterPackageResource = [](const char *, char *packaged, size_t size) {
        std::snprintf(packaged, size, "RES001.WAV");
        return 1;
    };
    const Bytes d = ObjectBlockOfText(text);
    // Both globals are put back before the checks, so later tests run without package mode
    // whatever the checks find.
    PackageMode = 0;
    RegisterPackageResource = nullptr;
    // The length byte 0x0B is 11, ten characters and the closing zero. With the length byte itself
    // that makes the 12 bytes searched for, and the explicit size keeps the zero in the pattern.
    EXPECT_NE(d.find(Bytes("\x0BRES001.WAV", 12)), Bytes::npos);
    EXPECT_EQ(d.find("DOOR"), Bytes::npos);
}

// ---- Play list order ------------------------------------------------------------------------------
struct OrderCase {
    const char *pattern;        // one letter per object of the chain, head first: x = in-effect
    std::vector<int> listOrder; // chain positions (0-based) in list order
};

// For ".x.x" the objects at 1 and 3 come first, then 0 and 2, each group keeping its chain order.
// Numbers count from the tail, n minus position, so the list carries 3, 1, 4, 2.
TEST_F(PlayDump, PlayListTakesInEffectObjectsFirstAndNumbersFromTheTail) {
    const OrderCase cases[] = {
        {"...", {0, 1, 2}},     {"xxx", {0, 1, 2}}, {".x.x", {1, 3, 0, 2}},
        {"x..x", {0, 3, 1, 2}}, {"..x", {2, 0, 1}}, {"x", {0}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<HGLOBAL> objects;
        for (const char *p = c.pattern; *p; p++) {
            objects.push_back(NewObject(ObjectImage));
            SetInEffect(objects.back(), *p == 'x' ? 5 : 0);
        }
        PageRecord page = PageOf(objects);
        FILE *dump = NewStream();
        ASSERT_EQ(WritePageObjectBlock(dump, &page), 1);
        const Bytes d = StreamBytes(dump);
        std::fclose(dump);
        const uint32_t n = static_cast<uint32_t>(objects.size());
        ASSERT_EQ(U32At(d.data(), 0), n);
        for (uint32_t i = 0; i < n; i++) {
            // Entries are 8 bytes after the 4-byte count, with the link word first and the play
            // number second. The link word is a flag that is zero only in the last entry.
            EXPECT_EQ(U32At(d.data(), 4 + 8 * i) != 0, i + 1 < n) << "link word " << i;
            EXPECT_EQ(U32At(d.data(), 8 + 8 * i), n - uint32_t(c.listOrder[i])) << "play number " << i;
        }
        // The objects follow in list order.
        size_t at = 4 + 8 * n;
        for (uint32_t i = 0; i < n; i++) {
            ASSERT_EQ(d.substr(at, 13), "Object\nIMAGE\n");
            // Skips the 13 bytes of the two kind lines to reach the record. Its word at +12 is the
            // in-effect code, which identifies the object's group.
            at += 13;
            EXPECT_EQ(I16At(d.data() + at, 12) != 0, c.pattern[c.listOrder[i]] == 'x');
            at += 1000;
        }
        EXPECT_EQ(d.substr(at), "Object\nNo\n");
        FreePageContents(&page);
    }
}

// ---- Round trip ---------------------------------------------------------------------------------
// The record with every handle field cleared.
ObjectRecord WithoutHandles(ObjectRecord o) {
    // Works on a copy, so the live object keeps its handles. Handles differ between the written
    // and the read object by nature, and they have to be cleared before the two records can be
    // compared byte by byte.
    for (SoundRecord *s : {&o.effects.in.sound, &o.effects.active.sound, &o.effects.out.sound,
                           &o.link.focus.sound, &o.link.reserved.sound, &o.link.down.sound})
        s->fileName = s->reader = s->buffer = 0;
    o.link.focus.block = o.link.reserved.block = o.link.down.block = o.link.up.hObj = 0;
    o.firstChar = o.next = 0;
    if (o.kind == ObjectVideo) {
        VideoBlock &v = o.data.video.block;
        // The run-time words go as well: NewVideo sets state and graph on the source, and neither
        // is kept in the file.
        v.poster = v.state = v.ownerWindow = v.spareInterface = v.graph = v.mediaControl = v.mediaEvent =
            v.mediaPosition = v.videoWindow = 0;
    }
    return o;
}

std::vector<uint16_t> Codes(HGLOBAL first) {
    std::vector<uint16_t> codes;
    // The next handle is read while the block is still locked, since the lock ends with the loop
    // body.
    for (HGLOBAL h = first; h;) {
        LockedBlock<CharAttrRecord> c(h);
        codes.push_back(c->charCode);
        h = c->next;
    }
    return codes;
}

TEST_F(PlayDump, PagesReadBackAsWrittenInChainOrder) {
    HGLOBAL text = NewText("Hi!");
    HGLOBAL video = NewVideo(4, 3);
    HGLOBAL program = NewProgramAction();
    HGLOBAL sound = NewSoundAction();
    HGLOBAL shape = NewObject(ObjectShapeB);
    // This in-effect puts the video ahead of the text in the file, so the reader must rebuild the
    // chain from the play numbers and not from the order in which the objects arrive.
    SetInEffect(video, 7);
    SetInEffect(shape, -3);
    WithObject(text, [&](ObjectRecord &o) {
        o.groupMask = 1 << 3;
        // A link to another object is a handle too, and it must be turned into the matching object
        // on reading. The shape stands at the far end of the chain from the text, while the sound
        // below points back to the text.
        o.link.down.block = shape; // follows the shape
        SetSoundSlotFileName(&o.effects.in.sound, "C:\\IN.WAV");
        SetSoundSlotFileName(&o.link.focus.sound, "C:\\OVER.WAV");
    });
    WithObject(program, [&](ObjectRecord &o) { o.groupMask = 1 << 3; });
    WithObject(sound, [&](ObjectRecord &o) {
        o.groupMask = 1 << 10;
        o.link.down.block = text;
    });
    const std::vector<HGLOBAL> chain = {text, video, program, sound, shape};
    PageRecord page = PageOf(chain);

    FILE *dump = NewStream(), *index = NewStream();
    ASSERT_EQ(WritePlayPageBlock(dump, index, &page, nullptr), 1);
    // A stream that was just written must be repositioned before it is read, and the page record
    // starts at offset 0.
    std::rewind(dump);
    PageRecord read{};
    // The two reads follow the order of the file: the page record first, then the object block.
    // The word 3 checked in between is the one that announces such a block.
    ASSERT_EQ(ReadPageRecordStream(dump, &read), 1);
    EXPECT_EQ(read.animationWord, 3);
    HGLOBAL head = 0;
    ASSERT_EQ(ReadPageObjectBlock(dump, &head), 1);
    EXPECT_EQ(std::fgetc(dump), EOF) << "the block was read to its end";
    std::fclose(dump);
    std::fclose(index);

    const std::vector<HGLOBAL> got = ChainOf(head);
    ASSERT_EQ(got.size(), chain.size());
    for (size_t i = 0; i < chain.size(); i++) {
        SCOPED_TRACE("object " + std::to_string(i));
        LockedBlock<ObjectRecord> a(chain[i]), b(got[i]);
        const ObjectRecord x = WithoutHandles(*a), y = WithoutHandles(*b);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
    }
    // What the handles held came back as blocks of their own.
    WithObject(got[0], [&](ObjectRecord &o) {
        EXPECT_EQ(Codes(o.firstChar), (std::vector<uint16_t>{'H', 'i', '!'}));
        EXPECT_EQ(StringOf(o.effects.in.sound.fileName), "C:\\IN.WAV");
        EXPECT_EQ(StringOf(o.link.focus.sound.fileName), "C:\\OVER.WAV");
        EXPECT_EQ(o.link.down.block, got[4]) << "the followed object is the read shape";
    });
    WithObject(got[3], [&](ObjectRecord &o) {
        EXPECT_EQ(o.link.down.block, got[0]);
        LockedBlock<LinkBlock> b(o.link.up.hObj);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->kind, LinkBlockSound);
        EXPECT_STREQ(b->path, "C:\\SOUND\\BELL.WAV");
    });
    WithObject(got[1], [&](ObjectRecord &o) {
        LockedBlock<ImageRecord> poster(o.data.video.block.poster);
        ASSERT_TRUE(poster);
        EXPECT_EQ(poster->bitmap.width, 4);
        EXPECT_EQ(poster->bitmap.height, 3);
        const auto *px = static_cast<const uint32_t *>(GlobalLock(poster->bitmap.pixels));
        // The poster is 4 pixels wide, so index 5 is the second pixel of the second row. A wrong
        // row length would put another value there.
        EXPECT_EQ(px[5], 0x00102030u + 5 * 0x010101u);
        GlobalUnlock(poster->bitmap.pixels);
    });
    // The group lists of the page, members in chain order.
    EXPECT_EQ(GroupLists[3].count, 2u);
    EXPECT_EQ(GroupListObjectAt(1 << 3, 1), got[0]);
    EXPECT_EQ(GroupListObjectAt(1 << 3, 2), got[2]);
    EXPECT_EQ(GroupLists[10].count, 1u);
    EXPECT_EQ(GroupListObjectAt(1 << 10, 1), got[3]);
    for (int g : {1, 2, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(GroupLists[g].count, 0u) << g;

    // The objects that were read belong to this test and are freed through head, separately from
    // the page that was written.
    FreeObjectChain(head);
    FreeGroupLists();
    // These words came out of the file and are not handles that this record owns. They are cleared
    // so that FreePageContents does not try to free them.
    read.objectHead = read.animationPath = read.thumbnail = 0;
    FreePageContents(&read);
    FreePageContents(&page);
}

// ---- Damaged blocks -------------------------------------------------------------------------------
// The object block of a page of the given objects.
Bytes ObjectBlockOf(const std::vector<HGLOBAL> &objects) {
    // The objects are freed with the page, so a caller gets plain bytes to damage and must not
    // touch the handles again.
    PageRecord page = PageOf(objects);
    FILE *dump = NewStream();
    EXPECT_EQ(WritePageObjectBlock(dump, &page), 1);
    Bytes d = StreamBytes(dump);
    std::fclose(dump);
    FreePageContents(&page);
    return d;
}

int ReadBlock(const Bytes &bytes, HGLOBAL *head) {
    FILE *f = StreamOf(bytes);
    const int r = ReadPageObjectBlock(f, head);
    std::fclose(f);
    return r;
}

TEST_F(PlayDump, AnUnknownKindLineIsReportedAndNothingIsKept) {
    Bytes d = ObjectBlockOf({NewObject(ObjectImage), NewObject(ObjectImage)});
    const size_t second = d.find("Object\nIMAGE\n", 20);
    ASSERT_NE(second, Bytes::npos);
    d.replace(second, 13, "Object\nPAGE\n");
    // The caption of the box comes from this table entry. It is emptied again at the end because
    // the table is global and outlives the test.
    std::snprintf(MessageTable[103], sizeof MessageTable[103], "Unknown Object in Play File");
    TestQueueMessageBoxAnswer(IDOK);
    // The number of boxes is compared with the count before the read, so earlier boxes do not
    // matter.
    const int boxes = TestMessageBoxCount();
    // A value other than 0 shows that the reader itself clears the head on failure and does not
    // merely leave it alone.
    HGLOBAL head = 77;
    EXPECT_EQ(ReadBlock(d, &head), 0);
    EXPECT_EQ(head, 0u);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(TestLastMessageBox().text, "PAGE");
    EXPECT_EQ(TestLastMessageBox().caption, "Unknown Object in Play File");
    MessageTable[103][0] = 0;
}

struct DamageCase {
    const char *name;
    std::function<void(Bytes &)> damage;
};

TEST_F(PlayDump, DamagedBlocksAreRefusedWithoutLeavingBlocks) {
    // With two objects the count and the entries fill bytes 0 to 19, and the play numbers lie at 8
    // and 16. Copying the second over the first turns 2, 1 into 1, 1. "Object\nTEXT\n" takes 12
    // bytes from 20, so the text's record starts at 32 and its kind word at 38.
    const DamageCase cases[] = {
        {"end mark before the second object",
         [](Bytes &d) {
             // The search begins at 20, where the text object starts, and so finds the image
             // behind it. The count still says 2 while only one object is left.
             const size_t second = d.find("Object\nIMAGE\n", 20);
             d = d.substr(0, second) + "Object\nNo\n";
         }},
        {"a third object beyond the count",
         [](Bytes &d) {
             const size_t end = d.rfind("Object\nNo\n");
             const size_t first = d.find("Object\nIMAGE\n");
             // Adds a full copy of the image, 13 bytes of lines and a 1000-byte record. It is well
             // formed in itself, so only the count can give it away.
             d = d.substr(0, end) + d.substr(first, 13 + 1000) + "Object\nNo\n";
         }},
        {"play numbers not one to N", [](Bytes &d) { std::memcpy(&d[8], &d[16], 4); }},
        {"list count beyond its entries", [](Bytes &d) { d[0] = 9; }},
        {"record kind unlike its kind line", [](Bytes &d) { d[20 + 12 + 6] = 0x10; }},
        {"a first line other than Object", [](Bytes &d) { d[20] = 'o'; }},
        {"no end mark", [](Bytes &d) { d.resize(d.size() - 10); }},
        {"a text whose characters never end",
         [](Bytes &d) {
             // The last character says another follows, but the block ends.
             const size_t last = d.rfind("CHAR\nNo\n");
             d.replace(last, 8, "CHAR\nYes\n");
         }},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Neither has an in-effect: the list is in chain order, the text's record at 20 + 12.
        Bytes d = ObjectBlockOf({NewText("ab"), NewObject(ObjectImage)});
        c.damage(d);
        // An answer is ready in case the damage makes the reader show a box. The reset at the end
        // of the round drops it if it was not used.
        TestQueueMessageBoxAnswer(IDOK);
        HGLOBAL head = 5;
        EXPECT_EQ(ReadBlock(d, &head), 0);
        EXPECT_EQ(head, 0u);
        TestResetDialogHooks();
    }
}

TEST_F(PlayDump, ABlockCutAnywhereIsRefused) {
    HGLOBAL sound = NewSoundAction();
    SetInEffect(sound, 4);
    const Bytes d = ObjectBlockOf({NewText("ab"), NewVideo(3, 2), sound});
    // Steps by one byte through the first 64 and near the end, and by 37 in between to keep the
    // test short. A step of 37 is taken only with 64 or more bytes left, so it cannot jump over
    // the end, and the last 27 cuts are all tried.
    for (size_t cut = 0; cut < d.size(); cut += (cut < 64 || d.size() - cut < 64) ? 1 : 37) {
        HGLOBAL head = 5;
        EXPECT_EQ(ReadBlock(d.substr(0, cut), &head), 0) << cut;
        EXPECT_EQ(head, 0u);
    }
    HGLOBAL head = 0;
    // The uncut block must read well, which proves that the refusals above come from the cuts and
    // not from the block.
    ASSERT_EQ(ReadBlock(d, &head), 1);
    EXPECT_EQ(ChainOf(head).size(), 3u);
    FreeObjectChain(head);
}

TEST_F(PlayDump, PosterSizesOutsideTheLimitAreRefused) {
    // The words at +776 and +778 are i16: 0xFFFF is -1, not 65535.
    for (uint16_t side : {uint16_t(0), uint16_t(0xFFFF), uint16_t(4097)}) {
        SCOPED_TRACE(side);
        Bytes d = ObjectBlockOf({NewVideo(2, 2)});
        // One entry makes the list 12 bytes, and "Object\nVIDEO\n" adds 13, so the record starts
        // at 25. Only the width at +776 is changed; the height stays 2.
        const size_t record = 12 + 13;
        std::memcpy(&d[record + 776], &side, 2);
        HGLOBAL head = 5;
        EXPECT_EQ(ReadBlock(d, &head), 0);
        EXPECT_EQ(head, 0u);
    }
}

TEST_F(PlayDump, PostersBeyondTheLimitAreNotAnnouncedByTheWriter) {
    const Bytes d = ObjectBlockOf({NewVideo(4097, 1)});
    // The poster flag at +780 is 0 although the object holds a poster. The size agrees: 12 for the
    // list, 13 for the lines, 1000 for the record and 10 for the end mark, with no pixels.
    EXPECT_EQ(U32At(d.data() + 12 + 13, 780), 0u);
    EXPECT_EQ(d.size(), 12u + 13 + 1000 + 10);
}

TEST_F(PlayDump, ObjectsOfNoKnownKindAreNotWritten) {
    // The odd object comes after a good one, so an empty stream shows that not even the list or
    // the first object is written once the page is refused.
    HGLOBAL odd = NewObject(4000);
    PageRecord page = PageOf({NewObject(ObjectImage), odd});
    FILE *dump = NewStream();
    EXPECT_EQ(WritePageObjectBlock(dump, &page), 0);
    EXPECT_EQ(StreamBytes(dump).size(), 0u);
    std::fclose(dump);
    FreePageContents(&page);
}

TEST_F(PlayDump, ReadingAPageReplacesTheGroupListsItFinds) {
    HGLOBAL a = NewObject(ObjectImage);
    WithObject(a, [](ObjectRecord &o) { o.groupMask = 1 << 2; });
    const Bytes d = ObjectBlockOf({a});
    HGLOBAL first = 0, second = 0;
    ASSERT_EQ(ReadBlock(d, &first), 1);
    // The group lists are left as the first read filled them. If the second read added to them,
    // the count would be 2 and member 1 could still be the object of the first page.
    ASSERT_EQ(ReadBlock(d, &second), 1);
    EXPECT_EQ(GroupLists[2].count, 1u);
    EXPECT_EQ(GroupListObjectAt(1 << 2, 1), second);
    FreeObjectChain(first);
    FreeObjectChain(second);
    // The fixture's check finds no group-list node of the first read left behind.
}

} // namespace
