// Edit documents on disk: the header, whole documents saved and read back byte for byte,
// version 1.0 widening, inserting pages, the record streams, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/files/image_file.h"
#include "platform/kernel/file.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/core/doc_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as empty, so a test that needs contents has to check the
// size.
Bytes ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters where a shorter file replaces a longer one under the same name, as when
// chars.bin is written again cut short.
void WriteBytes(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Byte i is i * 7 + seed, cut to eight bits, so the pictures of pages with different labels
// differ. With seed 2, byte 100 is 702 - 512 = 190, the value the reload test looks up.
HGLOBAL MakeThumbnail(uint8_t seed) {
    HGLOBAL h = GlobalAlloc(GHND, kThumbnailBytes);
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    for (size_t i = 0; i < kThumbnailBytes; i++)
        p[i] = static_cast<uint8_t>(i * 7 + seed);
    GlobalUnlock(h);
    return h;
}

// A 32-bit top-first poster picture of w x h pixels.
HGLOBAL MakePoster(int w, int h) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(ImageRecord));
    auto *picture = static_cast<ImageRecord *>(GlobalLock(block));
    KitBitmap &b = picture->bitmap;
    b.structSize = sizeof(KitBitmap);
    b.width = w;
    b.height = h;
    b.bitsPerPixel = 32;
    b.bytesPerLine = w * 4;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE, size_t(w) * h * 4);
    // Pixel i is 0x00102030 + i * 0x010101, so a shifted or missing pixel shows. A 5 x 3 poster
    // has 15 pixels and its last one, i = 14, is 0x001E2E3E.
    auto *px = static_cast<uint32_t *>(GlobalLock(b.pixels));
    for (int i = 0; i < w * h; i++)
        px[i] = 0x00102030u + static_cast<uint32_t>(i) * 0x010101u;
    GlobalUnlock(b.pixels);
    GlobalUnlock(block);
    return block;
}

// GHND zero-fills the block, so its sound has no file name handle and no name follows the block in
// a file. The path with its zero must fit the field.
HGLOBAL MakeLinkBlock(uint16_t kind, const char *path) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(LinkBlock));
    auto *b = static_cast<LinkBlock *>(GlobalLock(h));
    b->kind = kind;
    std::strcpy(b->path, path);
    GlobalUnlock(h);
    return h;
}

// Makes one record per character, linked in text order; an empty text gives 0. With sounds, even
// positions get an entry sound and position 1 an exit sound: "Hello" has entry sounds at 0, 2 and
// 4, the three that the reload test counts.
HGLOBAL MakeChars(const char *text, bool sounds) {
    HGLOBAL first = 0, last = 0;
    for (int i = 0; text[i]; i++) {
        HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
        {
            LockedBlock<CharAttrRecord> c(h);
            InitCharAttrRecord(c.get());
            c->charCode = static_cast<uint8_t>(text[i]);
            c->format.formatWords[0] = static_cast<uint16_t>(i);
            if (sounds && i % 2 == 0)
                SetSoundSlotFileName(&c->effects.in.sound, "CHAR.WAV");
            if (sounds && i == 1)
                SetSoundSlotFileName(&c->effects.out.sound, "CHAROUT.WAV");
        }
        if (last) {
            LockedBlock<CharAttrRecord> p(last);
            p->next = h;
        } else {
            first = h;
        }
        last = h;
    }
    return first;
}

// A page with one object of every kind, click actions, a followed object, groups, strings
// and a thumbnail. label tells pages apart.
PageRecord RichPage(int16_t label, bool thumbnail = true) {
    // The page owns what is built here, and the caller releases it with FreePageContents, also
    // after PageListAppend, which stores a copy. The lengths of the names are counted by hand into
    // file offsets further down (FirstObjectAt and the corrupt cases), so changing a string here
    // moves those offsets.
    PageRecord page;
    InitPageRecord(&page);
    page.gridX = label;
    std::strcpy(page.background.path, "C:\\BACK\\SKY.JPG");
    std::strcpy(page.backgroundSoundName, "C:\\SOUND\\BACK.WAV");
    SetSoundSlotFileName(&page.effects.in.sound, "PAGEIN.WAV");
    SetSoundSlotFileName(&page.effects.out.sound, "PAGEOUT.WAV");
    page.animationPath = MakeString("C:\\ANI\\PATH.EDA");
    page.thumbnail = thumbnail ? MakeThumbnail(static_cast<uint8_t>(label)) : 0;

    HGLOBAL text = NewObject(ObjectText);
    HGLOBAL image = NewObject(ObjectImage);
    HGLOBAL shapeA = NewObject(ObjectShapeA);
    HGLOBAL shapeB = NewObject(ObjectShapeB);
    HGLOBAL video = NewObject(ObjectVideo);
    WithObject(text, [&](ObjectRecord &o) {
        o.x = static_cast<int16_t>(10 + label);
        o.firstChar = MakeChars("Hello", true);
        SetSoundSlotFileName(&o.effects.in.sound, "TEXTIN.WAV");
        o.link.up.uType = LinkSound;
        o.link.up.hObj = MakeLinkBlock(LinkBlockSound, "C:\\SOUND\\CLICK.WAV");
        // The damaged-file cases find the text object in a saved file by this path together with
        // its zero. FOCUS.WAV does not match that search, because a dot follows the word there.
        o.link.focus.block = MakeLinkBlock(0, "FOCUS");
        SetSoundSlotFileName(&o.link.focus.sound, "FOCUS.WAV");
        SetSoundSlotFileName(&o.link.down.sound, "DOWN.WAV");
        o.groupMask = 1 << 3;
    });
    WithObject(image, [&](ObjectRecord &o) {
        std::strcpy(o.data.image.fill.path, "C:\\CLIPART\\DOG.BMP");
        o.link.up.uType = LinkExternalProgram;
        o.link.up.hObj = MakeLinkBlock(LinkBlockProgram, "C:\\APP\\RUN.EXE");
        o.link.reserved.block = MakeLinkBlock(0, "SECOND");
        o.groupMask = 1 << 5;
    });
    WithObject(shapeA, [&](ObjectRecord &o) {
        o.data.shape.instance.ID = 7;
        o.link.up.uType = LinkGotoPage;
        o.link.up.pageNum = 2;
    });
    WithObject(shapeB, [&](ObjectRecord &o) {
        o.data.shape.instance.ID = 9;
        o.link.up.uType = LinkPlayObject;
    });
    WithObject(video, [&](ObjectRecord &o) {
        std::strcpy(o.data.video.path, "C:\\VIDEO\\CLIP.AVI");
        o.data.video.block.posterWidth = 5;
        o.data.video.block.posterHeight = 3;
        o.data.video.block.poster = MakePoster(5, 3);
        o.data.video.block.state = 4; // run-time words
        o.data.video.block.graph = 0x4242;
    });
    // Tests address the objects by their place in this list: 0 the text, 1 the image, 2 and 3 the
    // shapes, 4 the video. A saved file holds them the other way round, from the video at the tail
    // to the text at the head.
    page.objectHead = LinkChain({text, image, shapeA, shapeB, video});
    // The text follows the video; the first shape follows the text.
    WithObject(text, [&](ObjectRecord &o) { o.link.down.block = video; });
    // In a file these links are places in the chain counted from 1, with 0 for none: the text's
    // link to the video becomes 5 and this one becomes 1.
    WithObject(shapeA, [&](ObjectRecord &o) { o.link.down.block = text; });
    return page;
}

// Gives a test a temporary folder and puts the document globals, which outlive a test, back to
// known values. BuildDocument fills the store, Save writes it, and Load throws the present
// document away before it reads another. The base fixture counts memory blocks, so whatever a test
// allocates outside the document it must free itself.
class DocFileTest : public DocModelTest {
  protected:
    void SetUp() override {
        DocModelTest::SetUp();
        // The message box count starts afresh here; the test of the animation limit relies on that
        // when it expects exactly one box.
        TestResetDialogHooks();
        std::memset(&OpenDocumentHeader, 0, sizeof OpenDocumentHeader);
        InitDocPlaySettings(&DocumentPlaySettings);
        DocumentOldLayout = 0;
        BulkTransferFlag = 0;
        PackageMode = 0;
        RegisterPackageResource = nullptr;
        ContentLimitDialogShown = 1; // the dialog has its own test
        CurrentPageNumber = 1;
        PageModified = 0;
        char pattern[] = "/tmp/tavirex_docfile_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // This has to come before the base TearDown, which zeroes DocumentSettings: the sound
        // handles would be lost and their blocks would remain in the memory count.
        FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
        ContentLimitDialogShown = 0;
        DocumentOldLayout = 0;
        TestResetDialogHooks();
        // The name made by mkdtemp from this pattern has no spaces or shell characters, so it can
        // stand in the command without quotes.
        std::system(("rm -rf " + dir_).c_str());
        DocModelTest::TearDown();
    }
    std::string Path(const char *name) const { return dir_ + "/" + name; }

    // The label in gridX runs from 1 to pages. It also sets these pages apart from a fresh blank
    // page, whose gridX is 50, so the last one is not taken for a blank tail.
    void BuildDocument(int pages) {
        PageListClear(&PageStore);
        for (int i = 1; i <= pages; i++) {
            PageRecord page = RichPage(static_cast<int16_t>(i));
            PageListAppend(&PageStore, &page);
            FreePageContents(&page);
        }
    }
    int Save(const std::string &path) {
        int fd = _open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
        // EXPECT and not ASSERT, because ASSERT may be used only in functions that return void.
        EXPECT_GE(fd, 0);
        int ok = WriteDocumentFile(fd);
        _close(fd);
        return ok;
    }
    void ResetDocument() {
        // The working page holds copies of its own, so it is freed apart from the pages in the
        // store.
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
    }
    // -1: not a document; else ReadDocumentFile's result.
    int Load(const std::string &path) {
        ResetDocument();
        int fd = _open(path.c_str(), O_RDONLY | O_BINARY);
        EXPECT_GE(fd, 0);
        // The header decides whether the rest is read at all. When it is refused, the document
        // stays at the single fresh page that ResetDocument made, which GetPageCount reports as 0.
        int result = ReadDocumentHeader(fd) ? ReadDocumentFile(0, fd) : -1;
        _close(fd);
        // As the open commands leave it: the working page is its stored copy.
        PageModified = 0;
        return result;
    }
    // The bytes WritePageToFile gives for page n of the store.
    Bytes PageBlock(int n) {
        // The raw page shares its handles with the store, so it must not be freed here. When the
        // store has no page n the result is an empty block.
        PageRecord page;
        if (!PageListGetPageRaw(&PageStore, &page, n))
            return {};
        std::string path = Path("page.bin");
        int fd = _open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
        WritePageToFile(page, fd);
        _close(fd);
        return ReadBytes(path);
    }
    std::string dir_;
};

// Compares the files of two saves with a load between them, so anything lost or altered in either
// direction shows as a differing byte, whether or not a test knows the field.
TEST_F(DocFileTest, SavedReloadedAndSavedAgainGivesTheSameBytes) {
    BuildDocument(3);
    // Timings the reader would fill in (mode 0 becomes a defined time) are set already.
    for (EffectTimingRecord &t : DocumentSettings.defaultPage.timing)
        t.mode = TimingKeyIn;
    SetSoundSlotFileName(&DocumentSettings.defaultPage.effects.out.sound, "DOCOUT.WAV");
    ASSERT_EQ(Save(Path("a.edt")), 1);
    ASSERT_EQ(Load(Path("a.edt")), 1);
    EXPECT_EQ(GetPageCount(), 3);
    ASSERT_EQ(Save(Path("b.edt")), 1);
    Bytes a = ReadBytes(Path("a.edt")), b = ReadBytes(Path("b.edt"));
    // Without a lower bound on the size, two files that both lack their pages would also compare
    // equal.
    ASSERT_GT(a.size(), 3 * (sizeof(PageRecord) + kThumbnailBytes));
    size_t differ = 0;
    // Finds the first differing offset for the message below; it is the quickest way to tell which
    // record has gone wrong.
    while (differ < a.size() && differ < b.size() && a[differ] == b[differ])
        differ++;
    EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size() << ", first difference at " << differ;
    // Saving twice without an edit gives the same file too.
    ASSERT_EQ(Save(Path("c.edt")), 1);
    EXPECT_TRUE(ReadBytes(Path("c.edt")) == b);
}

// A picture record is written and read whole wherever it is held (page background, image
// object, a character's face fill), the bytes no one reads included.
TEST_F(DocFileTest, PictureRecordsKeepEveryByteWhereverTheyAreHeld) {
    // Byte i is seed + i * 7 over the whole record, then a readable path is laid over it at
    // pathAt. The bytes behind the path's zero keep the pattern, so a copy that stops at the end
    // of the string is caught. The three seeds differ, so one record cannot pass for another.
    auto pattern = [](void *record, size_t size, size_t pathAt, uint8_t seed) {
        auto *bytes = static_cast<uint8_t *>(record);
        for (size_t i = 0; i < size; i++)
            bytes[i] = static_cast<uint8_t>(seed + i * 7);
        std::strcpy(reinterpret_cast<char *>(bytes + pathAt), "C:\\PIC\\A.JPG");
    };
    PageListClear(&PageStore);
    PageRecord page = RichPage(1);
    pattern(&page.background, sizeof page.background, 52, 3);
    // The expected records are copied out by value now, since the page they come from is freed
    // before the comparison.
    const ImageFillRecord background = page.background;
    std::vector<HGLOBAL> chain = ChainOf(page.objectHead);
    ImageObjectParams image{};
    FillSlot face{};
    WithObject(chain[1], [&](ObjectRecord &o) {
        pattern(&o.data.image, sizeof o.data.image, 52, 5);
        image = o.data.image;
    });
    WithObject(chain[0], [&](ObjectRecord &o) {
        LockedBlock<CharAttrRecord> ch(o.firstChar);
        // With kind 1 the face is filled from the picture member, so the pattern goes into the
        // member that is in use.
        ch->format.face.fillKind = 1;
        pattern(&ch->format.face.fill.image, sizeof ch->format.face.fill.image, 52, 9);
        face = ch->format.face;
    });
    PageListAppend(&PageStore, &page);
    FreePageContents(&page);
    ASSERT_EQ(Save(Path("a.edt")), 1);
    ASSERT_EQ(Load(Path("a.edt")), 1);

    PageRecord read;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &read, 1));
    EXPECT_EQ(std::memcmp(&read.background, &background, sizeof background), 0);
    chain = ChainOf(read.objectHead);
    ASSERT_EQ(chain.size(), 5u);
    WithObject(chain[1],
               [&](ObjectRecord &o) { EXPECT_EQ(std::memcmp(&o.data.image, &image, sizeof image), 0); });
    WithObject(chain[0], [&](ObjectRecord &o) {
        LockedBlock<CharAttrRecord> ch(o.firstChar);
        EXPECT_EQ(std::memcmp(&ch->format.face, &face, sizeof face), 0);
    });
}

// Looks at page 2, which can be right only if reading page 1 took exactly its own bytes: its
// names, thumbnail, chain, link blocks, characters and poster all lie before it.
TEST_F(DocFileTest, ReloadedPagesKeepTheirObjectsStringsAndPictures) {
    BuildDocument(2);
    ASSERT_EQ(Save(Path("a.edt")), 1);
    ASSERT_EQ(Load(Path("a.edt")), 1);
    ASSERT_EQ(GetPageCount(), 2);
    PageRecord page;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &page, 2));
    EXPECT_EQ(page.gridX, 2);
    EXPECT_EQ(StringOf(page.animationPath), "C:\\ANI\\PATH.EDA");
    EXPECT_EQ(StringOf(page.effects.in.sound.fileName), "PAGEIN.WAV");
    // RichPage gives the entry and exit effects a sound but not the active one, so a name read
    // into the wrong slot shows here.
    EXPECT_EQ(page.effects.active.sound.fileName, 0u);
    EXPECT_EQ(StringOf(page.effects.out.sound.fileName), "PAGEOUT.WAV");
    EXPECT_EQ(page.backgroundSound.fileName, 0u);
    EXPECT_STREQ(page.backgroundSoundName, "C:\\SOUND\\BACK.WAV");
    ASSERT_NE(page.thumbnail, 0u);
    EXPECT_EQ(static_cast<uint8_t *>(GlobalLock(page.thumbnail))[100], static_cast<uint8_t>(100 * 7 + 2));
    GlobalUnlock(page.thumbnail);

    std::vector<HGLOBAL> chain = ChainOf(page.objectHead);
    ASSERT_EQ(chain.size(), 5u);
    std::vector<int> kinds;
    for (HGLOBAL h : chain)
        WithObject(h, [&](ObjectRecord &o) { kinds.push_back(o.kind); });
    EXPECT_EQ(kinds, (std::vector<int>{ObjectText, ObjectImage, ObjectShapeA, ObjectShapeB, ObjectVideo}));
    WithObject(chain[0], [&](ObjectRecord &o) {
        // The text's x is 10 + label, and this page's label is 2.
        EXPECT_EQ(o.x, 12);
        EXPECT_EQ(o.groupMask, 1 << 3);
        EXPECT_EQ(o.link.down.block, chain[4]); // the followed object is a handle again
        EXPECT_EQ(StringOf(o.effects.in.sound.fileName), "TEXTIN.WAV");
        EXPECT_EQ(StringOf(o.link.focus.sound.fileName), "FOCUS.WAV");
        EXPECT_EQ(StringOf(o.link.down.sound.fileName), "DOWN.WAV");
        ASSERT_NE(o.link.up.hObj, 0u);
        LockedBlock<LinkBlock> action(o.link.up.hObj);
        EXPECT_STREQ(action->path, "C:\\SOUND\\CLICK.WAV");
        EXPECT_EQ(action->sound.fileName, 0u);
        LockedBlock<LinkBlock> focus(o.link.focus.block);
        ASSERT_TRUE(focus);
        EXPECT_STREQ(focus->path, "FOCUS");
        std::string text;
        int sounds = 0;
        for (HGLOBAL c = o.firstChar; c;) {
            LockedBlock<CharAttrRecord> ch(c);
            text += static_cast<char>(ch->charCode);
            sounds += ch->effects.in.sound.fileName != 0;
            if (ch->effects.out.sound.fileName) {
                EXPECT_EQ(StringOf(ch->effects.out.sound.fileName), "CHAROUT.WAV");
            }
            // The next handle is taken while the record is still locked; the lock ends with this
            // turn of the loop.
            c = ch->next;
        }
        EXPECT_EQ(text, "Hello");
        EXPECT_EQ(sounds, 3);
    });
    WithObject(chain[1], [&](ObjectRecord &o) {
        LockedBlock<LinkBlock> action(o.link.up.hObj);
        ASSERT_TRUE(action);
        EXPECT_STREQ(action->path, "C:\\APP\\RUN.EXE");
        LockedBlock<LinkBlock> second(o.link.reserved.block);
        ASSERT_TRUE(second);
        EXPECT_STREQ(second->path, "SECOND");
    });
    WithObject(chain[2], [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, chain[0]); });
    WithObject(chain[4], [&](ObjectRecord &o) {
        const VideoBlock &v = o.data.video.block;
        // RichPage put 4 and 0x4242 into these words. They belong to an open clip, so a clip that
        // has just been loaded must have them at 0.
        EXPECT_EQ(v.state, 0u);
        EXPECT_EQ(v.graph, 0u);
        EXPECT_STREQ(o.data.video.path, "C:\\VIDEO\\CLIP.AVI");
        LockedBlock<ImageRecord> poster(v.poster);
        ASSERT_TRUE(poster);
        EXPECT_EQ(poster->bitmap.width, 5);
        EXPECT_EQ(poster->bitmap.height, 3);
        auto *px = static_cast<uint32_t *>(GlobalLock(poster->bitmap.pixels));
        EXPECT_EQ(px[0], 0x00102030u);
        EXPECT_EQ(px[14], 0x00102030u + 14 * 0x010101u);
        GlobalUnlock(poster->bitmap.pixels);
    });
}

// ---- Blank pages at the end ----------------------------------------------------------------------
struct BlankTailCase {
    const char *name;
    const char *pages; // P a page with something on it, B a fresh blank page
    int shown;         // the page count the user sees
};
class BlankTail : public DocFileTest, public ::testing::WithParamInterface<BlankTailCase> {};

TEST_P(BlankTail, SaveAndReloadRoundsKeepThePageCountTheUserSaw) {
    // The later rounds start from a document that was itself loaded, so a count that drifts with
    // repeated saving is caught even if the first round hides it.
    const BlankTailCase &c = GetParam();
    PageListClear(&PageStore);
    for (const char *p = c.pages; *p; p++) {
        PageRecord page;
        InitPageRecord(&page);
        // A page with something on it is marked 100 + its index, so the last page of PBP has 102.
        // A blank page keeps the 50 of a fresh record, and the check after loading tells the two
        // apart by that.
        if (*p == 'P')
            page.gridX = static_cast<int16_t>(100 + (p - c.pages));
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
    }
    ASSERT_EQ(GetPageCount(), c.shown);
    for (int round = 1; round <= 3; round++) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Save(Path("a.edt")), 1);
        ASSERT_EQ(Load(Path("a.edt")), 1);
        EXPECT_EQ(GetPageCount(), c.shown);
        for (int i = 1; i <= c.shown; i++) {
            PageRecord page;
            ASSERT_TRUE(PageListGetPageRaw(&PageStore, &page, i));
            EXPECT_EQ(page.gridX, c.pages[i - 1] == 'P' ? 100 + i - 1 : 50) << "page " << i;
        }
    }
}
// A single blank page at the very end is not counted: PB shows 1, PBB 2 and BBB 2. A blank page
// with another page behind it does count, so PBP shows 3.
const BlankTailCase kBlankTailCases[] = {
    {"TwoBlanksAfterAPage", "PBB", 2}, {"OneBlankAfterAPage", "PB", 1}, {"ThreeBlanksAfterAPage", "PBBB", 3},
    {"BlankBetweenPages", "PBP", 3},   {"OnlyBlanks", "BBB", 2},        {"NoBlank", "PP", 2},
};
INSTANTIATE_TEST_SUITE_P(Documents, BlankTail, ::testing::ValuesIn(kBlankTailCases),
                         [](const ::testing::TestParamInfo<BlankTailCase> &info) {
                             return CaseName(info.param.name);
                         });

// ---- Many followed objects ---------------------------------------------------------------------------
// Object i of the chain follows object Followed(i) (0-based; -1 none): spread over the chain,
// some following themselves.
int Followed(int i, int n) {
    // With 257 objects, object 0 follows 3, object 1 follows 10, and object 37 wraps round to 262
    // - 257 = 5. Object 128 follows itself, since 128 * 7 + 3 = 899 = 3 * 257 + 128. Objects 4, 9,
    // 14 and so on follow none.
    return i % 5 == 4 ? -1 : (i * 7 + 3) % n;
}

// Each object of the chain follows the object the pattern names, by handle within the chain.
void ExpectFollowPattern(HGLOBAL head, int n) {
    // Links are compared with the handles of this very chain, so a link that still points into the
    // chain it was copied from fails.
    const std::vector<HGLOBAL> chain = ChainOf(head);
    ASSERT_EQ(static_cast<int>(chain.size()), n);
    for (int i = 0; i < n; i++)
        WithObject(chain[i], [&](ObjectRecord &o) {
            const int f = Followed(i, n);
            EXPECT_EQ(o.link.down.block, f < 0 ? 0u : chain[f]) << "object " << i;
        });
}

TEST_F(DocFileTest, ManyFollowedObjectsKeepWhomTheyFollowThroughCopySaveAndLoad) {
    // More than 255 objects, so that a place in the chain no longer fits in one byte.
    const int n = 257;
    std::vector<HGLOBAL> objects;
    for (int i = 0; i < n; i++) {
        objects.push_back(NewObject(ObjectImage));
        WithObject(objects.back(), [&](ObjectRecord &o) { o.x = static_cast<int16_t>(i); });
    }
    // A loop of its own, because an object may follow a later one: object 0 follows object 3,
    // whose handle has to exist by then.
    for (int i = 0; i < n; i++)
        WithObject(objects[i], [&](ObjectRecord &o) {
            o.link.down.block = Followed(i, n) < 0 ? 0 : objects[Followed(i, n)];
        });
    PageRecord page;
    InitPageRecord(&page);
    page.objectHead = LinkChain(objects);
    PageListClear(&PageStore);
    PageListAppend(&PageStore, &page); // the store keeps a copy, remapped to its own objects
    FreePageContents(&page);
    PageRecord stored;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 1));
    ExpectFollowPattern(stored.objectHead, n);

    ASSERT_EQ(Save(Path("a.edt")), 1);
    ASSERT_EQ(Load(Path("a.edt")), 1);
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 1));
    ExpectFollowPattern(stored.objectHead, n);
    ExpectFollowPattern(CurrentPage.objectHead, n); // the working copy, copied from the store

    // The positions written are the followed objects' places, counted from the head.
    ConvertFollowedObjectRefs(stored.objectHead, 1);
    const std::vector<HGLOBAL> chain = ChainOf(stored.objectHead);
    for (int i = 0; i < n; i++)
        WithObject(chain[i], [&](ObjectRecord &o) {
            // Places count from 1 so that 0 can mean none: object 0 follows object 3 and holds 4,
            // while object 4 follows none and holds 0.
            EXPECT_EQ(o.link.down.block, static_cast<uint32_t>(Followed(i, n) + 1)) << "object " << i;
        });
    // The conversion worked on the store's own chain, as the raw page shares its handles. It has
    // to be turned back, or the store would keep small numbers where handles belong.
    ConvertFollowedObjectRefs(stored.objectHead, 0);
    ExpectFollowPattern(stored.objectHead, n);
}

// A file holds places instead of handles and zeros instead of a clip's run-time words. This test
// makes sure that producing them leaves no trace in the stored page.
TEST_F(DocFileTest, SavingLeavesTheStoredChainsAndHandlesAlone) {
    BuildDocument(1);
    PageRecord before;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &before, 1));
    std::vector<HGLOBAL> chain = ChainOf(before.objectHead);
    WithObject(chain[4], [&](ObjectRecord &o) { o.data.video.block.state = 4; }); // a clip is open
    ASSERT_EQ(Save(Path("a.edt")), 1);
    PageRecord after;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &after, 1));
    // The page record is compared with its handles included, so a store that rebuilt the page with
    // new blocks would fail too.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(ChainOf(after.objectHead), chain);
    WithObject(chain[0], [&](ObjectRecord &o) {
        EXPECT_EQ(o.link.down.block, chain[4]);
        EXPECT_EQ(o.next, chain[1]);
    });
    WithObject(chain[4], [&](ObjectRecord &o) { EXPECT_EQ(o.data.video.block.state, 4u); });
}

// The fields are checked at numeric offsets and not through the header's type, so a change of the
// struct's layout cannot slip by unnoticed. The flags are at 16, the version at 18 and 20, the
// page count at 24, the page size at 36 and 38 and the password at 52.
TEST_F(DocFileTest, HeaderCarriesTheDocumentsFields) {
    BuildDocument(2);
    OpenDocumentHeader.flags = kDocFlagPassword;
    std::memcpy(OpenDocumentHeader.password, "\x11\x22\x33\0\0\0\0\0", 8);
    OpenDocumentHeader.unused[10] = 0x5A;
    ASSERT_EQ(Save(Path("a.edt")), 1);
    Bytes f = ReadBytes(Path("a.edt"));
    // Header 316, settings 6120, play settings 3156 and page count 4 make 9596 bytes, which is
    // where the first page starts.
    ASSERT_GE(f.size(), 316u + 6120u + 3156u + 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.data()), 16),
              std::string("Orvane Tavirex\0\0", 16));
    EXPECT_EQ(U16At(f.data(), 16), 256);
    EXPECT_EQ(U16At(f.data(), 18), 1);
    EXPECT_EQ(U16At(f.data(), 20), 1);
    EXPECT_EQ(U16At(f.data(), 22), 0);
    EXPECT_EQ(U32At(f.data(), 24), 2u);
    EXPECT_EQ(U16At(f.data(), 28), 32);
    for (int i = 30; i < 36; i++)
        EXPECT_EQ(f[size_t(i)], 0) << i;
    EXPECT_EQ(U16At(f.data(), 36), 640);
    EXPECT_EQ(U16At(f.data(), 38), 480);
    for (int i = 40; i < 52; i++)
        EXPECT_EQ(f[size_t(i)], 0) << i;
    EXPECT_EQ(std::memcmp(f.data() + 52, "\x11\x22\x33\0\0\0\0\0", 8), 0);
    // The eight password bytes end at 59 and the unused room starts at 60, so its index 10 is byte
    // 70 of the file.
    EXPECT_EQ(f[70], 0x5A); // the password's room after the field
    // The page count again after the settings record and the play settings.
    EXPECT_EQ(U32At(f.data(), 316 + 6120 + 3156), 2u);
    EXPECT_EQ(IsDocumentFile(Path("a.edt").c_str()), 1);

    // Reading the header takes the password state.
    std::memset(&OpenDocumentHeader, 0, sizeof OpenDocumentHeader);
    int fd = _open(Path("a.edt").c_str(), O_RDONLY | O_BINARY);
    ASSERT_EQ(ReadDocumentHeader(fd), 1);
    _close(fd);
    EXPECT_EQ(OpenDocumentHeader.flags, 256);
    EXPECT_EQ(std::memcmp(OpenDocumentHeader.password, "\x11\x22\x33", 3), 0);
    EXPECT_EQ(OpenDocumentHeader.unused[10], 0x5A);
    EXPECT_EQ(DocumentOldLayout, 0);
}

// A password and its flag are set in memory, and RichPage gives the page an animation path.
// AnimationMode is on during the save alone, so it is the mode that makes the writer leave them
// out.
TEST_F(DocFileTest, AnimationDocumentsCarryNoPasswordAndNoAnimationPath) {
    BuildDocument(1);
    OpenDocumentHeader.flags = kDocFlagPassword;
    OpenDocumentHeader.password[0] = 9;
    AnimationMode = 1;
    ASSERT_EQ(Save(Path("a.eda")), 1);
    AnimationMode = 0;
    Bytes f = ReadBytes(Path("a.eda"));
    EXPECT_EQ(U16At(f.data(), 16), 0);
    EXPECT_EQ(f[52], 0);
    // The page record follows the settings, names, play settings and the count.
    size_t at = 316 + 6120 + 3156 + 4;
    // 676 is the page's animation path and 672 the head of its chain. The head must stay non-zero,
    // since the reader takes it as the sign that objects follow.
    EXPECT_EQ(U32At(f.data(), at + 676), 0u);
    EXPECT_EQ(U32At(f.data(), at + 404), 0u);
    EXPECT_NE(U32At(f.data(), at + 672), 0u);
}

TEST_F(DocFileTest, NotADocumentIsRefusedByItsHeader) {
    // 400 bytes are enough for a header, so this file is refused for its text. The three-byte file
    // below is too short to hold a header, and the missing one cannot be opened.
    Bytes junk(400, 'x');
    WriteBytes(Path("junk.edt"), junk);
    EXPECT_EQ(IsDocumentFile(Path("junk.edt").c_str()), 0);
    EXPECT_EQ(Load(Path("junk.edt")), -1);
    Bytes shortFile = {'O', 'r', 'v'};
    WriteBytes(Path("short.edt"), shortFile);
    EXPECT_EQ(IsDocumentFile(Path("short.edt").c_str()), 0);
    EXPECT_EQ(IsDocumentFile(Path("missing.edt").c_str()), 0);
    // The last of the product text's characters is not compared.
    Bytes header(316, 0);
    // This text goes wrong at the twelfth character, inside the 13 that are compared; the next
    // header differs in the fourteenth alone and is accepted.
    std::memcpy(header.data(), "Orvane TaviXXX", 14);
    WriteBytes(Path("near.edt"), header);
    EXPECT_EQ(IsDocumentFile(Path("near.edt").c_str()), 0);
    std::memcpy(header.data(), "Orvane Tavire?", 14);
    WriteBytes(Path("same13.edt"), header);
    EXPECT_EQ(IsDocumentFile(Path("same13.edt").c_str()), 1);
}

TEST_F(DocFileTest, APageWithoutThumbnailIsWrittenBlackAndReadBackWithOne) {
    PageListClear(&PageStore);
    PageRecord page = RichPage(1, false);
    PageListAppend(&PageStore, &page);
    FreePageContents(&page);
    ASSERT_EQ(Save(Path("a.edt")), 1);
    Bytes f = ReadBytes(Path("a.edt"));
    // The thumbnail's bytes are in the file whether or not the page has one, so what comes after
    // it stands at the same distance from the names in both cases.
    size_t at = 316 + 6120 + 3156 + 4 + sizeof(PageRecord) + 12 + 13; // the page's two names
    for (size_t i = 0; i < kThumbnailBytes; i += 997)
        ASSERT_EQ(f[at + i], 0) << i;
    ASSERT_EQ(Load(Path("a.edt")), 1);
    PageRecord read;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &read, 1));
    ASSERT_NE(read.thumbnail, 0u);
    EXPECT_EQ(static_cast<uint8_t *>(GlobalLock(read.thumbnail))[5000], 0);
    GlobalUnlock(read.thumbnail);
}

// Values are saved, wiped from memory and loaded, so what comes back came from the file.
// textStartX goes out as 33 and stays 0, which shows that the reader passes it over.
TEST_F(DocFileTest, ReadingTakesOnlyTheNamedSettingsAndFillsTimingDefaults) {
    BuildDocument(2);
    DocumentSettings.currentPage = 2;
    DocumentSettings.defaultPage.attr52 = 7;
    DocumentSettings.defaultPage.attr54 = 8;
    DocumentSettings.textStartX = 33;
    SetSoundSlotFileName(&DocumentSettings.defaultPage.effects.active.sound, "DEFAULT.WAV");
    DocumentPlaySettings.repeatCount = 4;
    CurrentPageNumber = 2;
    ASSERT_EQ(Save(Path("a.edt")), 1);
    // Freed before the memset, which would otherwise wipe the only copy of the sound's handle.
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
    std::memset(&DocumentSettings, 0, sizeof DocumentSettings);
    InitDocPlaySettings(&DocumentPlaySettings);
    // Set after the wipe, this mode is not 0 when the file is read, so it must survive. The
    // timings still at mode 0 become TimingDefine with the value 20.
    DocumentSettings.defaultPage.timing[1].mode = TimingTimer;
    ASSERT_EQ(Load(Path("a.edt")), 1);
    EXPECT_EQ(DocumentSettings.currentPage, 2);
    EXPECT_EQ(CurrentPageNumber, 2);
    EXPECT_EQ(CurrentPage.gridX, 2);
    EXPECT_EQ(DocumentSettings.defaultPage.attr52, 7);
    EXPECT_EQ(DocumentSettings.defaultPage.attr54, 8);
    EXPECT_EQ(DocumentSettings.textStartX, 0);
    EXPECT_EQ(StringOf(DocumentSettings.defaultPage.effects.active.sound.fileName), "DEFAULT.WAV");
    EXPECT_EQ(DocumentSettings.defaultPage.timing[0].mode, TimingDefine);
    EXPECT_EQ(DocumentSettings.defaultPage.timing[0].value, 20);
    EXPECT_EQ(DocumentSettings.defaultPage.timing[1].mode, TimingTimer);
    EXPECT_EQ(DocumentSettings.defaultPage.timing[2].value, 20);
    EXPECT_EQ(DocumentPlaySettings.repeatCount, 4);
}

TEST_F(DocFileTest, CharactersAreFollowedOnlyByTheNamesTheyHave) {
    HGLOBAL chars = MakeChars("abc", true); // a: in sound; b: out sound; c: in sound
    std::string path = Path("chars.bin");
    int fd = _open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_EQ(WriteCharChain(chars, fd), 1);
    _close(fd);
    Bytes f = ReadBytes(path);
    ASSERT_EQ(f.size(), 3 * 1260u + 10 + 13 + 10);
    EXPECT_EQ(f[1260], 9); // "CHAR.WAV" and its zero
    EXPECT_EQ(U32At(f.data(), 1256), 1u);
    EXPECT_EQ(f[1260 + 10 + 1260], 12); // "CHAROUT.WAV"
    EXPECT_EQ(U32At(f.data(), 2 * 1260 + 10 + 13 + 1256), 0u);

    HGLOBAL read = 1; // the object's marker
    fd = _open(path.c_str(), O_RDONLY | O_BINARY);
    ASSERT_EQ(ReadCharChain(&read, fd), 1);
    _close(fd);
    std::string text;
    for (HGLOBAL c = read; c;) {
        LockedBlock<CharAttrRecord> ch(c);
        text += static_cast<char>(ch->charCode);
        c = ch->next;
    }
    EXPECT_EQ(text, "abc");
    FreeCharChain(read);

    // Cut inside the second character: -1, and nothing is left behind.
    WriteBytes(path, Bytes(f.begin(), f.begin() + 1260 + 10 + 600));
    read = 1;
    fd = _open(path.c_str(), O_RDONLY | O_BINARY);
    EXPECT_EQ(ReadCharChain(&read, fd), -1);
    _close(fd);
    // Releases whatever the failed read handed over; a half-read record that was kept elsewhere
    // would then show in the fixture's block count.
    FreeCharChain(read);
    FreeCharChain(chars);
}

// ---- Version 1.0 ----------------------------------------------------------------------------
struct WidenCase {
    const char *name;
    size_t newOffset;
    size_t oldOffset; // SIZE_MAX: zero
    size_t bytes;
};

// The record grew by 88 bytes, from 912 to 1000, and the shift builds up along it. The first
// part's sound stays at 232, the third part's moves by 76 from 284 to 360, and from the link
// action on everything listed moves by 88. Bytes between the rows, such as 228 to 231, are not
// checked.
const WidenCase kWidenCases[] = {
    {"record start", 0, 0, 224},
    {"first part type word", 224, SIZE_MAX, 2},
    {"first part draw word", 226, 224, 2},
    {"first part sound", 232, 232, 44},
    {"first part block", 284, SIZE_MAX, 4},
    {"second part words", 288, SIZE_MAX, 4},
    {"second part block", 348, SIZE_MAX, 4},
    {"third part type word", 352, SIZE_MAX, 2},
    {"third part draw word", 354, 276, 2},
    {"third part sound", 360, 284, 44},
    {"followed object", 412, SIZE_MAX, 4},
    {"link action", 416, 328, 2},
    {"link group", 418, 330, 2},
    {"action value", 424, 336, 4},
    {"group object count", 428, 340, 4},
    {"action block", 432, 344, 4},
    {"coordinates to the end", 436, 348, 564},
};

class WidenOldObject : public ::testing::TestWithParam<WidenCase> {};

TEST_P(WidenOldObject, LandsAtTheNewOffset) {
    const WidenCase &c = GetParam();
    uint8_t old[912];
    // The old bytes are made odd, while the target is filled with the even 0xEE. A copied byte, a
    // cleared byte and one that was left untouched can therefore not be mistaken for one another.
    for (size_t i = 0; i < sizeof old; i++)
        old[i] = static_cast<uint8_t>(i * 31 + 7) | 1; // never zero
    ObjectRecord widened;
    std::memset(&widened, 0xEE, sizeof widened);
    WidenOldObjectRecord(old, &widened);
    const auto *w = reinterpret_cast<const uint8_t *>(&widened);
    for (size_t i = 0; i < c.bytes; i++) {
        uint8_t expected = c.oldOffset == SIZE_MAX ? 0 : old[c.oldOffset + i];
        ASSERT_EQ(w[c.newOffset + i], expected) << "byte " << i;
    }
}

// gtest accepts only letters, digits and underscores in a case name, so CaseName turns "first part
// draw word" into FirstPartDrawWord.
INSTANTIATE_TEST_SUITE_P(DocFile, WidenOldObject, ::testing::ValuesIn(kWidenCases),
                         [](const auto &info) { return CaseName(info.param.name); });

// A 1.0 file built from its layout: one page with one 912-byte picture object that has a
// program action.
Bytes OldVersionDocument() {
    // The file is put together by hand because the program itself writes version 1.1. Non-zero
    // handles serve as markers for what follows: objectHead announces the chain, and the object's
    // word at 344 the action block. The object's last word is 0, so the chain ends with it.
    Bytes f;
    auto put = [&](const void *p, size_t n) {
        const auto *b = static_cast<const uint8_t *>(p);
        f.insert(f.end(), b, b + n);
    };
    DocFileHeader header{};
    std::memcpy(header.product, "Orvane Tavirex", 14);
    header.versionMajor = 1;
    header.versionMinor = 0;
    header.pageCount = 1;
    put(&header, sizeof header);
    DocSettingsRecord settings{};
    settings.currentPage = 1;
    put(&settings, sizeof settings);
    // The old play settings have 72 bytes: two page numbers, three timings of 12 bytes at 8, 20
    // and 32, and 28 bytes from 44 on. In the 3156-byte record those 28 bytes stand at the end,
    // from 3156 - 28 = 3128.
    uint8_t play[72] = {};
    uint32_t first = 3, last = 9;
    std::memcpy(play + 0, &first, 4);
    std::memcpy(play + 4, &last, 4);
    play[8] = 1, play[10] = 15; // in timing: mode 1, 15 tenths
    play[20] = 2;               // active timing: key in
    play[32] = 3;               // out timing: timer
    play[44] = 0x44, play[71] = 0x71;
    put(play, sizeof play);
    uint32_t n = 1;
    put(&n, 4);
    PageRecord page{};
    page.gridX = 77;
    page.objectHead = 0x1234; // a chain follows
    put(&page, sizeof page);
    // The page record above has 0 as its thumbnail, yet the picture's bytes follow it regardless.
    Bytes thumbnail(kThumbnailBytes, 0x33);
    put(thumbnail.data(), thumbnail.size());
    uint8_t object[912] = {};
    int16_t kind = ObjectImage;
    std::memcpy(object + 6, &kind, 2);
    // These are old offsets, and the test reads the values back where widening puts them: 224 goes
    // to 226, 284 to 360, 328 to 416, 336 to 424, and x and y from 348 and 350 to 436 and 438.
    object[226 - 2] = 0x26; // first part's draw word
    object[284] = 0x84;     // third part's sound (first byte)
    int16_t action = LinkExternalProgram;
    std::memcpy(object + 328, &action, 2);
    uint32_t value = 12, marker = 0x777;
    std::memcpy(object + 336, &value, 4);
    std::memcpy(object + 344, &marker, 4); // the action block follows
    int16_t x = 123, y = 45;
    std::memcpy(object + 348, &x, 2);
    std::memcpy(object + 350, &y, 2);
    put(object, sizeof object);
    LinkBlock block{};
    std::strcpy(block.path, "C:\\OLD.EXE");
    block.sound.fileName = 0x999; // no name follows it
    put(&block, sizeof block);
    return f;
}

TEST_F(DocFileTest, VersionOneZeroDocumentIsWidenedOnLoad) {
    Bytes f = OldVersionDocument();
    WriteBytes(Path("old.edt"), f);

    ASSERT_EQ(Load(Path("old.edt")), 1);
    EXPECT_EQ(DocumentOldLayout, 1);
    EXPECT_EQ(DocumentPlaySettings.firstPage, 3u);
    EXPECT_EQ(DocumentPlaySettings.lastPage, 9u);
    EXPECT_EQ(DocumentPlaySettings.defaultTiming[0].mode, 1);
    EXPECT_EQ(DocumentPlaySettings.defaultTiming[0].value, 15);
    EXPECT_EQ(DocumentPlaySettings.defaultTiming[1].mode, 2);
    EXPECT_EQ(DocumentPlaySettings.defaultTiming[2].mode, 3);
    // The first and the last of the 28 bytes that move to the end of the record: old 44 lands at
    // 3128 and old 71 at 3155.
    EXPECT_EQ(U8At(&DocumentPlaySettings, 3128), 0x44);
    EXPECT_EQ(U8At(&DocumentPlaySettings, 3155), 0x71);
    ASSERT_EQ(GetPageCount(), 1);
    PageRecord read;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &read, 1));
    EXPECT_EQ(read.gridX, 77);
    std::vector<HGLOBAL> chain = ChainOf(read.objectHead);
    ASSERT_EQ(chain.size(), 1u);
    WithObject(chain[0], [&](ObjectRecord &o) {
        EXPECT_EQ(o.kind, ObjectImage);
        EXPECT_EQ(U8At(&o, 226), 0x26);
        EXPECT_EQ(U8At(&o, 360), 0x84);
        EXPECT_EQ(o.link.up.uType, LinkExternalProgram);
        EXPECT_EQ(o.link.up.pageNum, 12);
        EXPECT_EQ(o.x, 123);
        EXPECT_EQ(o.y, 45);
        EXPECT_EQ(o.link.focus.block, 0u);
        EXPECT_EQ(o.link.reserved.block, 0u);
        LockedBlock<LinkBlock> action(o.link.up.hObj);
        ASSERT_TRUE(action);
        EXPECT_STREQ(action->path, "C:\\OLD.EXE");
        // The file carries 0x999 here with no name behind it. If it were kept, later code would
        // take the number for a live handle.
        EXPECT_EQ(action->sound.fileName, 0u);
    });
    // Saved again, it is a 1.1 document.
    DocumentOldLayout = 0;
    ASSERT_EQ(Save(Path("new.edt")), 1);
    Bytes saved = ReadBytes(Path("new.edt"));
    EXPECT_EQ(U16At(saved.data(), 20), 1);
}

// ---- Inserting ------------------------------------------------------------------------------
TEST_F(DocFileTest, InsertBeforePutsTheOtherDocumentsPagesBeforeTheCurrentPage) {
    BuildDocument(2);
    ASSERT_EQ(Save(Path("other.edt")), 1);
    PageListClear(&PageStore);
    for (int16_t label : {10, 20, 30}) {
        PageRecord page;
        InitPageRecord(&page);
        page.gridX = label;
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
    }
    // The page labelled 20 is the current one. Two pages go in before it, so it stays current
    // while its number moves from 2 to 4.
    CurrentPageNumber = 2;
    int fd = _open(Path("other.edt").c_str(), O_RDONLY | O_BINARY);
    ASSERT_EQ(ReadDocumentHeader(fd), 1);
    EXPECT_EQ(InsertDocumentPages(0, fd), 1);
    _close(fd);
    std::vector<int> labels;
    for (int i = 1; i <= GetPageCount(); i++) {
        PageRecord p;
        PageListGetPageRaw(&PageStore, &p, i);
        labels.push_back(p.gridX);
    }
    EXPECT_EQ(labels, (std::vector<int>{10, 1, 2, 20, 30}));
    EXPECT_EQ(CurrentPageNumber, 4);
}

// 60 pages added to 50 would make 110. The insertion is refused as a whole and not filled up to
// the limit, so the store must still have its 50 pages.
TEST_F(DocFileTest, AnimationInsertBeyondTheLimitInsertsNothing) {
    AnimationMode = 1;
    PageListClear(&PageStore);
    for (int i = 0; i < 60; i++) {
        PageRecord page;
        InitPageRecord(&page);
        page.gridX = static_cast<int16_t>(i + 1);
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
    }
    ASSERT_EQ(Save(Path("sixty.eda")), 1);
    PageListClear(&PageStore);
    for (int i = 0; i < 50; i++) {
        PageRecord page;
        InitPageRecord(&page);
        page.gridX = static_cast<int16_t>(i + 100);
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
    }
    // The answer is queued before the call, because nobody is there to press the button of the
    // message box that reports the limit.
    TestQueueMessageBoxAnswer(IDOK);
    int fd = _open(Path("sixty.eda").c_str(), O_RDONLY | O_BINARY);
    ASSERT_EQ(ReadDocumentHeader(fd), 1);
    EXPECT_EQ(InsertDocumentPages(0, fd), 0);
    _close(fd);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(GetPageCount(), 50);
    AnimationMode = 0;
}

// ---- Damaged files --------------------------------------------------------------------------
// Each kept page must be whole: written again it gives the original's page block.
TEST_F(DocFileTest, TruncatedDocumentsKeepOnlyTheWholePagesBeforeTheCut) {
    BuildDocument(3);
    // The blocks are taken from the undamaged store, as the measure for pages read from a cut
    // file. Their lengths also tell where each page ends in the whole file.
    std::vector<Bytes> original;
    for (int i = 1; i <= 3; i++)
        original.push_back(PageBlock(i));
    ASSERT_EQ(Save(Path("a.edt")), 1);
    const Bytes whole = ReadBytes(Path("a.edt"));
    size_t firstPage = 316 + 6120 + 3156 + 4;
    // The cuts fall inside the header and the settings, at the edges of the page area, then at
    // steps of 1499 bytes, which meet the records at differing places, and finally one byte short
    // of the whole file.
    std::vector<size_t> cuts = {0, 10, 316, 400, firstPage - 1, firstPage, firstPage + 100};
    for (size_t cut = firstPage + 4000; cut < whole.size(); cut += 1499)
        cuts.push_back(cut);
    cuts.push_back(whole.size() - 1);
    for (size_t cut : cuts) {
        WriteBytes(Path("cut.edt"), Bytes(whole.begin(), whole.begin() + long(cut)));
        int result = Load(Path("cut.edt"));
        EXPECT_NE(result, 1) << cut;
        int count = GetPageCount();
        // Walks along the page ends: a page is whole when its end does not lie past the cut. A cut
        // at firstPage leaves 0 whole pages and a file one byte short leaves 2.
        size_t end = firstPage;
        int whole_pages = 0;
        for (const Bytes &b : original)
            if ((end += b.size()) <= cut)
                whole_pages++;
        EXPECT_EQ(count, whole_pages) << cut;
        for (int i = 1; i <= count; i++)
            EXPECT_TRUE(PageBlock(i) == original[size_t(i - 1)]) << "cut " << cut << " page " << i;
    }
}

// damage works on the bytes of a saved two-page document, not on records in memory, so a case may
// produce contents that the writer itself would not.
struct CorruptCase {
    const char *name;
    std::function<void(Bytes &)> damage;
};

size_t FirstPageAt() {
    // This sum holds while the default page has no sound names; they would stand between the
    // settings and the play settings and push the pages back.
    return 316 + 6120 + 3156 + 4;
}

// The first object written for page 1 (the video, the chain's tail): after the page record,
// its two names (12 and 13 bytes), the thumbnail and the animation path (17 bytes).
size_t FirstObjectAt() {
    return FirstPageAt() + sizeof(PageRecord) + 25 + kThumbnailBytes + 17;
}

// Gives the first match, which lies in page 1 because that page is written first. Without a match
// it gives f.size(), so the text looked for has to be in the file: the callers go on to write near
// the place found.
size_t Find(const Bytes &f, const std::string &needle) {
    auto it = std::search(f.begin(), f.end(), needle.begin(), needle.end());
    return size_t(it - f.begin());
}

// T sets how many bytes are written, hence the explicit types at the calls: a plain 0 would write
// four bytes and spill from a 16-bit field into its neighbour. The whole value must lie inside f.
template <class T> void Poke(Bytes &f, size_t at, T value) {
    std::memcpy(f.data() + at, &value, sizeof value);
}

// The offsets used in an object record are 6 for the kind, 412 for the followed object, 504 for
// the path of a picture or clip, 776 and 778 for the poster's sides and 996 for the next word. A
// link block also has its path at 504.
const CorruptCase kCorruptCases[] = {
    {"page count far beyond the file", [](Bytes &f) { Poke<uint32_t>(f, FirstPageAt() - 4, 0xFFFFFFFFu); }},
    {"page count one too many", [](Bytes &f) { Poke<uint32_t>(f, FirstPageAt() - 4, 4u); }},
    {"string length of zero",
     [](Bytes &f) { f[FirstPageAt() + sizeof(PageRecord)] = 0; }}, // the page's first name
    {"string longer than the rest",
     [](Bytes &f) {
         Poke<uint32_t>(f, FirstPageAt() + 672, 0);        // no chain
         Poke<uint32_t>(f, FirstPageAt() + 676, 0);        // no path
         Poke<uint32_t>(f, FirstPageAt() - 4, 1u);         // one page
         // Three bytes remain of the first name: its length, 11 for PAGEIN.WAV with its zero, and
         // two of the characters.
         f.resize(FirstPageAt() + sizeof(PageRecord) + 3); // a name that breaks off
     }},
    {"object of an unknown kind", [](Bytes &f) { Poke<int16_t>(f, FirstObjectAt() + 6, 4242); }},
    {"chain that never ends",
     [](Bytes &f) {
         // The head of page 1 (the text object) says another object follows, so page 2 is
         // read as objects. The head's record ends 33 bytes of names before its first block.
         size_t focusBlock = Find(f, std::string("FOCUS\0", 6)) - 504;
         // The 33 bytes are TEXTIN.WAV, FOCUS.WAV and DOWN.WAV, each with a length byte and a
         // zero: 12 + 11 + 10. The 1000-byte object record stands before them, with its next word
         // at 996.
         Poke<uint32_t>(f, focusBlock - 33 - 1000 + 996, 1u);
     }},
    {"chain that ends early",
     [](Bytes &f) { Poke<uint32_t>(f, Find(f, "C:\\CLIPART\\DOG.BMP") - 504 + 996, 0u); }},
    {"poster far larger than the file",
     [](Bytes &f) {
         size_t object = Find(f, "C:\\VIDEO\\CLIP.AVI") - 504;
         // 4000 x 4000 pixels of four bytes would be 64,000,000 bytes, where the page was saved
         // with a poster of 5 x 3.
         Poke<uint16_t>(f, object + 776, 4000);
         Poke<uint16_t>(f, object + 778, 4000);
     }},
    {"poster with a zero side",
     [](Bytes &f) { Poke<uint16_t>(f, Find(f, "C:\\VIDEO\\CLIP.AVI") - 504 + 776, 0); }},
    {"followed object beyond the chain",
     [](Bytes &f) { Poke<uint32_t>(f, FirstObjectAt() + 412, 0x7FFFFFFFu); }},
    {"character chain that never ends",
     [](Bytes &f) {
         // Every character of page 1's text says another follows.
         size_t focusBlock = Find(f, std::string("FOCUS\0", 6)) - 504;
         // The focus block and the action block come first, 1000 bytes each, and the characters
         // follow them.
         size_t chars = focusBlock + 2000;
         for (int i = 0; i < 5 && chars + 1260 <= f.size(); i++) {
             Poke<uint32_t>(f, chars + 1256, 1u);
             // A non-zero word at 52 means that the entry sound's name follows the record, one at
             // 192 the exit sound's. CHAR.WAV takes 10 bytes and CHAROUT.WAV 13; they have to be
             // stepped over so that the next write meets the next record's own next word.
             uint32_t in = U32At(f.data(), chars + 52), out = U32At(f.data(), chars + 192);
             chars += 1260 + (in ? 10 : 0) + (out ? 13 : 0);
         }
     }},
};

class CorruptDocument : public DocFileTest, public ::testing::WithParamInterface<CorruptCase> {};

// The result of the damaged load is left open, because some damage costs a page and some does not.
// What must hold is that the pages kept form a proper document: it can be saved, loads with result
// 1 and has the same page count.
TEST_P(CorruptDocument, IsReadWithoutHarmOrHalfPages) {
    BuildDocument(2);
    std::vector<Bytes> original = {PageBlock(1), PageBlock(2)};
    ASSERT_EQ(Save(Path("a.edt")), 1);
    Bytes f = ReadBytes(Path("a.edt"));
    GetParam().damage(f);
    WriteBytes(Path("bad.edt"), f);
    Load(Path("bad.edt"));
    int count = GetPageCount();
    EXPECT_LE(count, 2);
    // Whatever was kept can be written and read again.
    ASSERT_EQ(Save(Path("again.edt")), 1);
    EXPECT_EQ(Load(Path("again.edt")), 1);
    EXPECT_EQ(GetPageCount(), count);
}

INSTANTIATE_TEST_SUITE_P(DocFile, CorruptDocument, ::testing::ValuesIn(kCorruptCases),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(DocFileTest, AFailedReadShowsTheContentLimitBoxOncePerRun) {
    BuildDocument(1);
    ASSERT_EQ(Save(Path("a.edt")), 1);
    Bytes f = ReadBytes(Path("a.edt"));
    // The cut takes the end of the only page and leaves the header whole, so the load fails with 0
    // and not with the -1 of a file that is no document.
    f.resize(f.size() - 10);
    WriteBytes(Path("cut.edt"), f);
    ContentLimitDialogShown = 0;
    std::string caption;
    // The function given here runs on the box when it opens: it notes the caption and then sends
    // the cancel button's command, which lets the load go on.
    TestQueueDialogAnswer("DLG_GLOBAL_EXIT", -5, [&](HWND dialog) {
        char text[128] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        SendMessageA(dialog, WM_COMMAND, kGlobalExitCancelId, 0);
    });
    EXPECT_EQ(Load(Path("cut.edt")), 0);
    EXPECT_EQ(caption, "WARNING!  FILE CONTENT LIMIT EXCEEDED!");
    EXPECT_EQ(ContentLimitDialogShown, 1);
    // A second failure shows nothing: no answer is queued, so a box would wait forever.
    EXPECT_EQ(Load(Path("cut.edt")), 0);
}

TEST_F(DocFileTest, AFailedWriteIsReportedAndTheDocumentStaysModified) {
    BuildDocument(1);
    DocumentModified = 1;
    // An edit held in the working page is stored even though the write fails.
    PageListGetPage(&PageStore, &CurrentPage, 1);
    // The working page is a copy, so this value is not yet in the store. The save has to put it
    // there, and PageModified tells it that there is something to put.
    CurrentPage.flowRepeat = 55;
    PageModified = 1;
    // Opened for reading only, so that writing to the descriptor fails although the file exists.
    int fd = _open(Path("a.edt").c_str(), O_RDONLY | O_CREAT | O_BINARY, _S_IREAD | _S_IWRITE);
    EXPECT_EQ(WriteDocumentFile(fd), 0);
    _close(fd);
    EXPECT_EQ(DocumentModified, 1);
    PageRecord stored;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 1));
    EXPECT_EQ(stored.flowRepeat, 55);
}

// ---- Record streams -------------------------------------------------------------------------
TEST_F(DocFileTest, StreamAndDescriptorPageRecordsAreTheSameBytes) {
    // The same page goes out through a stream and through a descriptor. The bytes must agree,
    // since each reader is then given the file that the other writer made.
    PageRecord page = RichPage(4);
    std::string viaStream = Path("stream.bin"), viaFd = Path("fd.bin");
    FILE *s = FileOpen(viaStream.c_str(), "wb");
    ASSERT_EQ(WritePageRecordStream(s, &page), 1);
    std::fclose(s);
    int fd = _open(viaFd.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_EQ(WritePageRecord(fd, &page), 1);
    _close(fd);
    EXPECT_TRUE(ReadBytes(viaStream) == ReadBytes(viaFd));
    EXPECT_EQ(U32At(ReadBytes(viaFd).data(), 404), 0u);

    // The stream's page read by the descriptor reader, and the converse.
    PageRecord a{}, b{};
    fd = _open(viaStream.c_str(), O_RDONLY | O_BINARY);
    ASSERT_EQ(ReadPageRecord(fd, &a), 1);
    _close(fd);
    s = FileOpen(viaFd.c_str(), "rb");
    ASSERT_EQ(ReadPageRecordStream(s, &b), 1);
    std::fclose(s);
    EXPECT_EQ(StringOf(a.effects.in.sound.fileName), "PAGEIN.WAV");
    EXPECT_EQ(StringOf(b.effects.out.sound.fileName), "PAGEOUT.WAV");
    EXPECT_EQ(a.gridX, 4);
    for (PageRecord *p : {&a, &b}) {
        // The markers the reader leaves are the caller's to replace.
        p->objectHead = p->animationPath = p->thumbnail = 0;
        // Once the three words are cleared this frees the sound names, which the readers did turn
        // into blocks. Left in place, the words would be numbers from the file passed off as
        // handles.
        FreePageContents(p);
    }
    FreePageContents(&page);
}

TEST_F(DocFileTest, PackageModeWritesThePackagedName) {
    HGLOBAL name = MakeString("C:\\SOUND\\LONG NAME.WAV");
    PackageMode = 1;
    RegisterPackageResource = [](const char *fileName, char *packaged, size_t size) {
        // The path has 22 characters, so the packaged name is SND022.WAV. Its 10 characters and
        // the zero make the length byte 11, and with that byte the file has 12.
        std::snprintf(packaged, size, "SND%03d.WAV", static_cast<int>(std::strlen(fileName)));
        return 1;
    };
    std::string path = Path("pkg.bin");
    FILE *s = FileOpen(path.c_str(), "wb");
    ASSERT_EQ(WriteStringHandleToStream(name, s), 1);
    std::fclose(s);
    Bytes f = ReadBytes(path);
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[0], 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.data() + 1)), "SND022.WAV");
    PackageMode = 0;
    RegisterPackageResource = nullptr;
    GlobalFree(name);
}

TEST_F(DocFileTest, SoundActionBlockIsWrittenWithoutItsHandleButKeepsItInMemory) {
    ObjectLinkRecord link;
    InitObjectLinkRecord(&link);
    link.up.uType = LinkSound;
    link.up.hObj = MakeLinkBlock(LinkBlockSound, "C:\\S.WAV");
    {
        LockedBlock<LinkBlock> b(link.up.hObj);
        b->sound.fileName = MakeString("C:\\S.WAV");
    }
    std::string path = Path("link.bin");
    FILE *s = FileOpen(path.c_str(), "wb");
    ASSERT_EQ(WriteLinkRecordStream(&link, s), 1);
    std::fclose(s);
    Bytes f = ReadBytes(path);
    // The block stands alone, with no name behind it. Its word at 60 is the handle of the sound's
    // file name, which is written as 0 while the block in memory keeps it.
    ASSERT_EQ(f.size(), 1000u);
    EXPECT_EQ(U32At(f.data(), 60), 0u);
    {
        LockedBlock<LinkBlock> b(link.up.hObj);
        EXPECT_EQ(StringOf(b->sound.fileName), "C:\\S.WAV");
    }
    // Read back: a new block of its own.
    ObjectLinkRecord read;
    InitObjectLinkRecord(&read);
    read.up.uType = LinkSound;
    // A non-zero value makes the reader expect a block in the stream; the number itself is
    // replaced by the handle of the block it makes.
    read.up.hObj = 0x5555; // the marker the record carried
    s = FileOpen(path.c_str(), "rb");
    ASSERT_EQ(ReadLinkRecordStream(&read, s), 1);
    std::fclose(s);
    ASSERT_NE(read.up.hObj, 0u);
    EXPECT_NE(read.up.hObj, link.up.hObj);
    FreeLinkTailBlock(&read.up);
    FreeLinkTailBlock(&link.up);
}

TEST_F(DocFileTest, OutsideBulkTransfersTheFollowedObjectTravelsAsABlock) {
    HGLOBAL followed = NewObject(ObjectImage);
    WithObject(followed, [](ObjectRecord &o) { std::strcpy(o.data.image.fill.path, "C:\\F.BMP"); });
    ObjectLinkRecord link;
    InitObjectLinkRecord(&link);
    link.down.block = followed;
    std::string path = Path("followed.bin");
    for (int bulk : {0, 1}) {
        BulkTransferFlag = bulk;
        FILE *s = FileOpen(path.c_str(), "wb");
        ASSERT_EQ(WriteLinkRecordStream(&link, s), 1);
        std::fclose(s);
        // Outside a bulk transfer the followed object's 1000-byte record is written; with
        // BulkTransferFlag set the link adds nothing to the file.
        EXPECT_EQ(ReadBytes(path).size(), bulk ? 0u : 1000u);
    }
    BulkTransferFlag = 0;
    ObjectLinkRecord read;
    InitObjectLinkRecord(&read);
    read.down.block = 0x4444;
    FILE *s = FileOpen(path.c_str(), "rb");
    // The file holds nothing now (bulk); write it again outside bulk first.
    std::fclose(s);
    s = FileOpen(path.c_str(), "wb");
    WriteLinkRecordStream(&link, s);
    std::fclose(s);
    s = FileOpen(path.c_str(), "rb");
    ASSERT_EQ(ReadLinkRecordStream(&read, s), 1);
    std::fclose(s);
    {
        LockedBlock<ObjectRecord> copy(read.down.block);
        ASSERT_TRUE(copy);
        EXPECT_STREQ(copy->data.image.fill.path, "C:\\F.BMP");
        EXPECT_EQ(copy->next, 0u);
    }
    // The copy belongs to whoever read it and is freed on its own; the object that was written is
    // still there and is deleted after it.
    GlobalFree(read.down.block);
    DeleteObjectRecord(&followed);
}

TEST_F(DocFileTest, OldPlaySettingsAreWidenedFromStreamsOutsidePlay) {
    uint8_t old[72] = {};
    old[0] = 5;
    old[44] = 0x66;
    std::string path = Path("play.bin");
    FILE *s = FileOpen(path.c_str(), "wb");
    std::fwrite(old, 1, sizeof old, s);
    std::fclose(s);
    // Tells the stream reader that the file has the 72-byte layout; TearDown clears the flag
    // again.
    DocumentOldLayout = 1;
    DocPlaySettings settings;
    // The fill shows which bytes the reader leaves alone. Old byte 0 arrives in firstPage and old
    // byte 44 at 3128, while byte 100, which the old layout does not supply, stays 0xCD.
    std::memset(&settings, 0xCD, sizeof settings);
    s = FileOpen(path.c_str(), "rb");
    ASSERT_EQ(ReadDocPlaySettingsStream(s, &settings), 1);
    std::fclose(s);
    EXPECT_EQ(settings.firstPage, 5u);
    EXPECT_EQ(U8At(&settings, 3128), 0x66);
    EXPECT_EQ(U8At(&settings, 100), 0xCD); // the rest keeps its contents
}

// Seeds for the fuzz entry: TAVIREX_WRITE_DOC_SEEDS=<folder> writes a few small documents.
TEST_F(DocFileTest, WritesFuzzSeedsWhenAsked) {
    // In an ordinary run the variable is not set and the test is skipped. The folder it names lies
    // outside the temporary one, so the files written there stay after TearDown.
    const char *folder = std::getenv("TAVIREX_WRITE_DOC_SEEDS");
    if (!folder)
        GTEST_SKIP() << "TAVIREX_WRITE_DOC_SEEDS not set";
    BuildDocument(1);
    ASSERT_EQ(Save(std::string(folder) + "/one_page_every_kind.edt"), 1);
    // A text face textured with a missing picture, an unknown placement and a crop outside.
    PageListClear(&PageStore);
    {
        PageRecord textured = RichPage(1);
        WithObject(ChainOf(textured.objectHead)[0], [](ObjectRecord &o) {
            LockedBlock<CharAttrRecord> ch(o.firstChar);
            ch->format.face.fillKind = 1;
            InitTextureFillRecord(&ch->format.face.fill.image);
            ch->format.face.fill.image.placement = 7;
            ch->format.face.fill.image.cropRight = 5000;
            std::strcpy(ch->format.face.fill.image.path, "MISSING.BMP");
        });
        PageListAppend(&PageStore, &textured);
        FreePageContents(&textured);
    }
    ASSERT_EQ(Save(std::string(folder) + "/textured_face.edt"), 1);
    PageListClear(&PageStore);
    PageRecord page;
    InitPageRecord(&page);
    PageListAppend(&PageStore, &page);
    // A fresh page at the end would not be counted, as the blank tail cases show. Changing gridX
    // from 50 keeps the second page in the document.
    page.gridX = 2;
    PageListAppend(&PageStore, &page);
    FreePageContents(&page);
    ASSERT_EQ(Save(std::string(folder) + "/two_empty_pages.edt"), 1);
    WriteBytes(std::string(folder) + "/version_1_0.edt", OldVersionDocument());
}

} // namespace
