// Preset library files: fresh libraries per kind, slots written and read back, re-homing,
// pages of thumbnails, the sized writers, clearing, and damaged or foreign files refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/error_log.h"
#include "core/shell/message_table.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/lifecycle.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/presets/shader_library_fixture.h"
#include "tests/render/dc_target.h"

namespace {

// Expected sizes and slot places, written out rather than computed.
struct KindFacts {
    ShaderKind kind;
    uint64_t libraryBytes;
    const char *header;
    // True when a four-byte slot count follows the 256-byte header text, which moves slot 0 from
    // 256 to 260.
    bool count;
    size_t slot0, slot499;
};

// The numbers tie together: clip art has 260 + 500 * 14216 = 7108260 bytes, and shape, which has
// no count, 256 + 500 * 14216 = 7108256.
const KindFacts kFacts[] = {
    {kShaderClipArt, 7108260, "KELMORA Orvane Tavirex Clip Art Shader File", true, 260, 260 + 499 * 14216},
    {kShaderColor, 3908260, "KELMORA Orvane Tavirex Color Shader File", true, 260, 260 + 499 * 7816},
    {kShaderFont, 7238260, "KELMORA Orvane Tavirex Font Shader File", true, 260, 260 + 499 * 14476},
    {kShaderShape, 7108256, "KELMORA Orvane Tavirex Shape Shader File", false, 256, 7094040},
    {kShaderTexture, 4026260, "KELMORA Orvane Tavirex Texture Shader File", true, 260, 260 + 499 * 8052},
    {kShaderBackground, 5472260, "KELMORA Orvane Tavirex Background Shader File", true, 260,
     260 + 499 * 10944},
    {kShaderVideo, 7236260, "KELMORA Orvane Tavirex Video Shader File", true, 260, 260 + 499 * 14472},
};

// The first offset where two records differ, for the failure message.
size_t FirstDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    // When one vector is the beginning of the other, the result is the length of the shorter one;
    // for equal vectors it is their common length.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        i++;
    return i;
}

std::string HandleText(HGLOBAL h) {
    if (!h)
        return "<none>";
    const char *text = static_cast<const char *>(GlobalLock(h));
    // The length is bounded by the size of the memory block, so a text without a terminator cannot
    // run past it. The bracketed words keep a null or unlockable handle from looking like an empty
    // text.
    std::string s = text ? std::string(text, strnlen(text, GlobalSize(h))) : "<unlockable>";
    GlobalUnlock(h);
    return s;
}

// ---- Fresh libraries ------------------------------------------------------------------------
struct FreshCase {
    KindFacts facts;
    int depth;
};

class FreshLibrary : public ShaderLibraryFolderTest, public ::testing::WithParamInterface<FreshCase> {};

TEST_P(FreshLibrary, HasItsSizeHeaderSlotPlacesAndTheBlankPictureInEverySlot) {
    const KindFacts &f = GetParam().facts;
    // The pair is bits and bytes per pixel, {32, 4} or {24, 3}. The expectations below do not
    // depend on it: the stored thumbnails take four bytes a pixel at both depths.
    DisplayDepth = {GetParam().depth, GetParam().depth / 8};
    const ShaderKindInfo &k = ShaderKindOf(f.kind);
    CreateLibrary(f.kind);
    const std::vector<uint8_t> bytes = ReadAll(LibraryFile(f.kind));
    // This has to stop the test on a wrong size, because everything below indexes the bytes by the
    // expected layout.
    ASSERT_EQ(bytes.size(), f.libraryBytes);
    EXPECT_EQ(ShaderFileBytes(f.kind), f.libraryBytes);
    EXPECT_STREQ(reinterpret_cast<const char *>(bytes.data()), f.header);
    for (size_t i = std::strlen(f.header); i < 256; i++)
        ASSERT_EQ(bytes[i], 0) << "the header text is zero-padded";
    if (f.count) {
        // The count is put together low byte first: 500 is 0x1F4, stored as F4 01 00 00.
        EXPECT_EQ(bytes[256] | bytes[257] << 8 | bytes[258] << 16 | bytes[259] << 24, 500);
    }
    EXPECT_EQ(SlotAt(f.kind, 0), f.slot0);
    EXPECT_EQ(SlotAt(f.kind, 499), f.slot499);
    // The last slot has to end exactly at the end of the file, with no trailer behind it.
    EXPECT_EQ(f.slot499 + k.slotBytes, f.libraryBytes);
    const std::vector<uint32_t> blank = BlankThumbnail(k);
    const size_t thumbBytes = blank.size() * 4;
    for (int slot = 0; slot < 500; slot++) {
        const uint8_t *s = bytes.data() + SlotAt(f.kind, slot);
        ASSERT_EQ(std::memcmp(s + ShaderThumbnailOffset(f.kind), blank.data(), thumbBytes), 0)
            << "slot " << slot;
        // Everything in the slot outside the thumbnail must be zero, that is the record before it
        // and whatever follows it. For a 44x44 kind the thumbnail itself takes 44 * 44 * 4 = 7744
        // bytes.
        for (size_t i = 0; i < k.slotBytes; i++)
            if (i < ShaderThumbnailOffset(f.kind) || i >= ShaderThumbnailOffset(f.kind) + thumbBytes) {
                ASSERT_EQ(s[i], 0) << "slot " << slot << " byte " << i;
            }
    }
    if (k.soundExtension) {
        const std::vector<uint8_t> sounds = ReadAll(SoundFile(f.kind));
        // 384256 is a 256-byte header plus 500 slots of 768 bytes, each with three names of 256
        // bytes.
        ASSERT_EQ(sounds.size(), 384256u);
        const std::string expected = std::string("KELMORA Orvane Tavirex ") +
                                     (f.kind == kShaderClipArt ? "Clip Art" : k.word) + " Sound File";
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(sounds.data())), expected);
        for (size_t i = expected.size(); i < sounds.size(); i++)
            ASSERT_EQ(sounds[i], 0);
    } else {
        // A kind without sounds must not leave a sound file behind. The name looked for takes its
        // last letter from the third character of the kind's library extension.
        EXPECT_FALSE(std::filesystem::exists(Sys(std::string("KELMORA.SN") + k.extension[2])));
    }
    EXPECT_EQ(IsShaderLibraryFile(f.kind, LibraryFile(f.kind).c_str()), 1);
}

std::vector<FreshCase> FreshCases() {
    std::vector<FreshCase> cases;
    for (const KindFacts &f : kFacts)
        for (int depth : {32, 24})
            cases.push_back({f, depth});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, FreshLibrary, ::testing::ValuesIn(FreshCases()),
                         [](const ::testing::TestParamInfo<FreshCase> &info) {
                             // The depth is part of the name because each kind occurs twice and
                             // gtest needs different names within a suite.
                             return CaseName(ShaderKindOf(info.param.facts.kind).word) + "_" +
                                    std::to_string(info.param.depth);
                         });

using ShaderLibrary = ShaderLibraryFolderTest;

TEST_F(ShaderLibrary, AFreshClipArtSlotReadsAsAZeroRecordWithoutSounds) {
    CreateLibrary(kShaderClipArt);
    ObjectRecord o{};
    // A value that is not zero shows that the read really overwrites the record, and does not just
    // leave a zero record alone.
    o.x = 5;
    ASSERT_EQ(ReadClipArtShader(0, &o), 1);
    const ObjectRecord zero{};
    EXPECT_EQ(std::memcmp(&o, &zero, sizeof o), 0);
    // The last slot is read with the box count taken before it, so success has to be silent as
    // well.
    const int boxes = TestMessageBoxCount();
    EXPECT_EQ(ReadClipArtShader(499, &o), 1);
    EXPECT_EQ(TestMessageBoxCount(), boxes);
}

TEST_F(ShaderLibrary, DefaultPathsNameTheKindsFilesInTheSysFolder) {
    // The setters stand in the order of the ShaderKind values, since the loop uses one index for
    // both. A new kind needs its setter at the same place.
    void (*setters[])() = {SetDefaultClipArtShaderPath, SetDefaultColorShaderPath,
                           SetDefaultFontShaderPath,    SetDefaultShapeShaderPath,
                           SetDefaultTextureShaderPath, SetDefaultBackgroundShaderPath,
                           SetDefaultVideoShaderPath};
    for (int k = 0; k < kShaderKindCount; k++) {
        setters[k]();
        EXPECT_EQ(std::string(ShaderKindOf(ShaderKind(k)).currentPath),
                  std::string(GetSysFolder()) + "\\" + ShaderKindOf(ShaderKind(k)).defaultName);
    }
    // "KELMORA.SHI" has 11 characters, so the pointer lands on the file name at the end of the
    // path.
    EXPECT_STREQ(ClipArtLibraryPath + std::strlen(ClipArtLibraryPath) - 11, "KELMORA.SHI");
    EXPECT_STREQ(VideoLibraryPath + std::strlen(VideoLibraryPath) - 11, "KELMORA.SHV");
}

// ---- Write and read back --------------------------------------------------------------------
// One kind as the test drives it: a record of the kind's size filled with a pattern that any
// reader would tell apart, written and read back through the kind's own names.
struct SlotKind {
    ShaderKind kind;
    // Arguments are slot, record, thumbnail and the four placement words. Only the background kind
    // uses the placement; the others ignore it.
    std::function<void(int, const void *, const uint32_t *, const int16_t *)> write;
    // Gives 1 when the slot was read and 0 when it was refused, and fills in the thumbnail too.
    std::function<int(int, void *, uint32_t *, int16_t *)> read;
    // The same slot read without its thumbnail or placement.
    std::function<int(int, void *)> readPlain;
    std::function<void(int)> clear;
};

std::vector<SlotKind> SlotKinds() {
    // The entries follow the ShaderKind values, because other tests pick one with
    // SlotKinds()[kind]. Each lambda casts the untyped record to the type its kind stores, so the
    // buffer passed in must hold recordBytes of that kind.
    return {
        {kShaderClipArt,
         [](int s, const void *r, const uint32_t *t, const int16_t *) {
             WriteClipArtShader(s, static_cast<const ObjectRecord *>(r), t);
         },
         [](int s, void *r, uint32_t *t, int16_t *) {
             return ReadClipArtShaderWithThumbnail(s, static_cast<ObjectRecord *>(r), t);
         },
         [](int s, void *r) { return ReadClipArtShader(s, static_cast<ObjectRecord *>(r)); },
         ClearClipArtShader},
        {kShaderColor,
         [](int s, const void *r, const uint32_t *t, const int16_t *) {
             WriteColorShader(s, static_cast<const ColorFillRecord *>(r), t);
         },
         [](int s, void *r, uint32_t *t, int16_t *) {
             return ReadColorShaderWithThumbnail(s, static_cast<ColorFillRecord *>(r), t);
         },
         [](int s, void *r) { return ReadColorShader(s, static_cast<ColorFillRecord *>(r)); },
         ClearColorShader},
        {kShaderFont,
         [](int s, const void *r, const uint32_t *t, const int16_t *) {
             WriteFontShader(s, static_cast<const CharAttrRecord *>(r), t);
         },
         [](int s, void *r, uint32_t *t, int16_t *) {
             return ReadFontShaderWithThumbnail(s, static_cast<CharAttrRecord *>(r), t);
         },
         [](int s, void *r) { return ReadFontShader(s, static_cast<CharAttrRecord *>(r)); }, ClearFontShader},
        {kShaderShape,
         [](int s, const void *r, const uint32_t *t, const int16_t *) {
             WriteShapeShader(s, static_cast<const ObjectRecord *>(r), t);
         },
         [](int s, void *r, uint32_t *t, int16_t *) {
             return ReadShapeShaderWithThumbnail(s, static_cast<ObjectRecord *>(r), t);
         },
         [](int s, void *r) { return ReadShapeShader(s, static_cast<ObjectRecord *>(r)); }, ClearShapeShader},
        {kShaderTexture,
         [](int s, const void *r, const uint32_t *t, const int16_t *) {
             WriteTextureShader(s, static_cast<const ImageFillRecord *>(r), t);
         },
         [](int s, void *r, uint32_t *t, int16_t *) {
             return ReadTextureShaderWithThumbnail(s, static_cast<ImageFillRecord *>(r), t);
         },
         [](int s, void *r) { return ReadTextureShader(s, static_cast<ImageFillRecord *>(r)); },
         ClearTextureShader},
        {kShaderBackground,
         [](int s, const void *r, const uint32_t *t, const int16_t *p) {
             // Background is the one kind that passes the placement on, here and in its read.
             WriteBackgroundShader(s, static_cast<const ImageFillRecord *>(r), t, p);
         },
         [](int s, void *r, uint32_t *t, int16_t *p) {
             return ReadBackgroundShaderWithThumbnail(s, static_cast<ImageFillRecord *>(r), t, p);
         },
         [](int s, void *r) { return ReadBackgroundShader(s, static_cast<ImageFillRecord *>(r)); },
         ClearBackgroundShader},
        {kShaderVideo,
         [](int s, const void *r, const uint32_t *t, const int16_t *) {
             WriteVideoShader(s, static_cast<const ObjectRecord *>(r), t);
         },
         [](int s, void *r, uint32_t *t, int16_t *) {
             return ReadVideoShaderWithThumbnail(s, static_cast<ObjectRecord *>(r), t);
         },
         [](int s, void *r) { return ReadVideoShader(s, static_cast<ObjectRecord *>(r)); }, ClearVideoShader},
    };
}

// A record of the kind whose every byte says the slot, with the fields a reader changes or
// follows set to what the read must give back.
std::vector<uint8_t> PatternRecord(ShaderKind kind, int slot, const std::string &picture) {
    const ShaderKindInfo &k = ShaderKindOf(kind);
    // The vector has exactly the kind's record size, so it can be handed to the typed functions
    // and compared as a whole.
    std::vector<uint8_t> bytes(k.recordBytes);
    // Byte i is i * 7 + slot * 13 + 1 modulo 256. Slots 0, 7 and 499 therefore start with 1, 92
    // and 88, and a record read from the wrong one of them shows at its first byte.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8_t(i * 7 + size_t(slot) * 13 + 1);
    // Pattern bytes in a handle field would look like a real handle to the code that copies or
    // frees sounds, so these fields are zeroed after the fill.
    auto noSoundHandles = [](EffectSet &e) {
        for (SoundRecord *s : {&e.in.sound, &e.active.sound, &e.out.sound}) {
            s->fileName = 0;
            s->reader = s->buffer = 0;
            s->loaded = 0;
        }
    };
    // The value of frees tells how the record is released: 1 is a whole ObjectRecord, 2 a
    // CharAttrRecord with its effects. Other kinds hold no handles here and keep the plain
    // pattern.
    if (k.frees == 1) {
        auto *o = reinterpret_cast<ObjectRecord *>(bytes.data());
        // The kind word must name a real object type, since the union behind it is read by that
        // type.
        o->kind = kind == kShaderClipArt ? ObjectImage : kind == kShaderShape ? ObjectShapeA : ObjectVideo;
        noSoundHandles(o->effects);
        // The link parts carry sounds and memory blocks of their own, which need the same zeroing
        // as the effects.
        for (LinkStatePart *p : {&o->link.focus, &o->link.reserved, &o->link.down}) {
            p->sound.fileName = 0;
            p->sound.reader = p->sound.buffer = 0;
            p->block = 0;
        }
        o->link.up.hObj = 0;
        o->firstChar = o->next = 0;
        // A video block also holds a poster, a state, an owner window and interface fields. They
        // are zeroed because patterned values would stand for things that do not exist.
        if (kind == kShaderVideo) {
            o->data.video.block.poster = 0;
            o->data.video.block.state = 0;
            o->data.video.block.ownerWindow = 0;
            VideoBlock &v = o->data.video.block;
            v.spareInterface = v.graph = v.mediaControl = v.mediaEvent = v.mediaPosition = v.videoWindow = 0;
        }
        // Object records have in and out loaded and active not, while a character record has only
        // active loaded. Between them each entry is seen both with and without a name.
        o->effects.in.sound.loaded = 1;
        o->effects.out.sound.loaded = 1;
    } else if (k.frees == 2) {
        auto *c = reinterpret_cast<CharAttrRecord *>(bytes.data());
        noSoundHandles(c->effects);
        c->next = 0;
        c->effects.active.sound.loaded = 1;
    }
    // A path field ends inside its 256 bytes (a read terminates one that does not).
    if (k.rehomeOffset >= 0) {
        // Only the text and its terminator are written, so the pattern stays behind them and must
        // survive the round trip. The last byte is zeroed in advance because the reader terminates
        // there, which would otherwise show as a difference.
        std::snprintf(reinterpret_cast<char *>(bytes.data() + k.rehomeOffset), 256, "%s", picture.c_str());
        bytes[size_t(k.rehomeOffset) + 255] = 0;
    }
    return bytes;
}

EffectSet *EffectsOf(ShaderKind kind, std::vector<uint8_t> &record) {
    const int at = ShaderKindOf(kind).effectsOffset;
    // Gives null for a kind without effects. The pointer leads into the vector's own storage, so
    // it is good only until that vector is resized or destroyed.
    return at < 0 ? nullptr : reinterpret_cast<EffectSet *>(record.data() + at);
}

void ReleaseTestRecord(ShaderKind kind, std::vector<uint8_t> &record) {
    // Frees what the record's handles own, not the vector. Call it once for each record that owns
    // its handles; a byte copy of a record shares them and must not be released as well.
    if (ShaderKindOf(kind).frees == 1)
        FreeObjectRecordData(reinterpret_cast<ObjectRecord *>(record.data()));
    else if (EffectSet *e = EffectsOf(kind, record))
        FreeEffectSetSounds(e);
}

TEST_F(ShaderLibrary, EachKindWritesAndReadsSlots0_7And499) {
    CreateAllLibraries();
    // The picture exists, so the stored path is kept as written, even for kinds whose own folder
    // is not CLIP.
    const std::string picture = folder_ + "/CLIP/pic.bmp";
    ASSERT_TRUE(WriteSolidBmp(picture, 2, 2, 0x123456));
    for (const SlotKind &c : SlotKinds()) {
        const ShaderKindInfo &k = ShaderKindOf(c.kind);
        SCOPED_TRACE(k.word);
        const size_t pixels = size_t(k.thumbWidth) * k.thumbHeight;
        // The first slot, one in between and the last one show mistakes in both the header size
        // and the slot size.
        for (int slot : {0, 7, 499}) {
            std::vector<uint8_t> record = PatternRecord(c.kind, slot, picture);
            if (EffectSet *e = EffectsOf(c.kind, record)) {
                // Names only for the entries marked loaded; a name on an unloaded entry is not kept.
                SetSoundSlotFileName(&e->in.sound, ("in" + std::to_string(slot) + ".wav").c_str());
                SetSoundSlotFileName(&e->active.sound, "active.wav");
                // The 300 characters do not fit a 256-byte name field, so this name has to come
                // back cut to 255.
                SetSoundSlotFileName(&e->out.sound, std::string(300, 'o').c_str());
                if (c.kind == kShaderFont)
                    e->in.sound.loaded = e->out.sound.loaded = 0;
                else
                    e->active.sound.loaded = 0;
            }
            std::vector<uint32_t> thumb(pixels);
            // Each pixel has a value of its own: slot 499 starts at 499000 and counts up. The mask
            // keeps the top byte zero.
            for (size_t i = 0; i < pixels; i++)
                thumb[i] = uint32_t(slot * 1000 + i) & 0x00FFFFFFu;
            // Includes a negative word and the lowest 16-bit value, so a lost sign or a wrong
            // width shows.
            const int16_t placement[4] = {int16_t(slot), -2, 300, -32768};
            // Remembered because the file is to hold a group word of 1 while the caller's record
            // keeps its own value; both halves are checked below.
            const uint16_t group =
                k.groupWord ? reinterpret_cast<ObjectRecord *>(record.data())->groupMask : 0;
            c.write(slot, record.data(), thumb.data(), placement);
            if (k.groupWord) {
                EXPECT_EQ(reinterpret_cast<ObjectRecord *>(record.data())->groupMask, group)
                    << "the caller keeps its group word";
            }

            std::vector<uint8_t> read(k.recordBytes, 0);
            std::vector<uint32_t> readThumb(pixels, 0);
            int16_t readPlacement[4] = {};
            ASSERT_EQ(c.read(slot, read.data(), readThumb.data(), readPlacement), 1) << slot;
            EXPECT_EQ(readThumb, thumb) << slot;
            if (k.placement) {
                EXPECT_EQ(std::vector<int16_t>(readPlacement, readPlacement + 4),
                          std::vector<int16_t>(placement, placement + 4));
            }
            // A byte copy that shares its sound handles with record. Only record is released at
            // the end, since freeing both would free the same handles twice.
            std::vector<uint8_t> expected = record;
            if (k.groupWord)
                reinterpret_cast<ObjectRecord *>(expected.data())->groupMask = 1;
            if (EffectSet *e = EffectsOf(c.kind, read)) {
                EffectSet *want = EffectsOf(c.kind, expected);
                SoundRecord *got[3] = {&e->in.sound, &e->active.sound, &e->out.sound};
                SoundRecord *had[3] = {&want->in.sound, &want->active.sound, &want->out.sound};
                for (int i = 0; i < 3; i++) {
                    if (had[i]->loaded) {
                        const std::string name = HandleText(had[i]->fileName);
                        // For "oooo..." of 300 letters the expected text is the first 255; shorter
                        // names are not changed by the cut.
                        EXPECT_EQ(HandleText(got[i]->fileName), name.substr(0, 255))
                            << slot << " entry " << i;
                        // The read must make its own handle, because read and record are both
                        // released below.
                        EXPECT_NE(got[i]->fileName, had[i]->fileName) << "a fresh copy";
                    } else {
                        // An unloaded entry comes back with no handle, although the written record
                        // had a name there.
                        EXPECT_EQ(got[i]->fileName, HGLOBAL(0)) << slot << " entry " << i;
                    }
                }
                // Handles compared by their texts above; the rest byte for byte.
                std::vector<uint8_t> a = read, b = expected;
                for (std::vector<uint8_t> *v : {&a, &b}) {
                    EffectSet *s = EffectsOf(c.kind, *v);
                    // The handles are zeroed in the two copies only; read and record keep theirs
                    // so that they can still be released.
                    s->in.sound.fileName = s->active.sound.fileName = s->out.sound.fileName = 0;
                }
                EXPECT_TRUE(a == b) << slot << " differs at " << FirstDifference(a, b);
            } else {
                EXPECT_TRUE(read == expected) << slot << " differs at " << FirstDifference(read, expected);
            }
            ReleaseTestRecord(c.kind, read);
            ReleaseTestRecord(c.kind, record);
        }
        // Slots outside 0..499: nothing read or written, no message.
        const std::vector<uint8_t> before = ReadAll(LibraryFile(c.kind));
        const int boxes = TestMessageBoxCount();
        // -1 and 500 are the nearest slots outside the range on either side.
        for (int slot : {-1, 500}) {
            std::vector<uint8_t> record = PatternRecord(c.kind, 3, picture);
            std::vector<uint32_t> thumb(pixels, 0x00ABCDEFu);
            const int16_t placement[4] = {1, 2, 3, 4};
            c.write(slot, record.data(), thumb.data(), placement);
            std::vector<uint8_t> read(k.recordBytes, 0);
            // A marker in an otherwise zero record: a refused read may neither fill nor clear the
            // buffer.
            read[10] = 0x5A;
            EXPECT_EQ(c.read(slot, read.data(), thumb.data(), nullptr), 0);
            EXPECT_EQ(c.readPlain(slot, read.data()), 0);
            EXPECT_EQ(read[10], 0x5A) << "the record is untouched";
            c.clear(slot);
        }
        EXPECT_EQ(TestMessageBoxCount(), boxes);
        EXPECT_TRUE(ReadAll(LibraryFile(c.kind)) == before);
    }
}

TEST_F(ShaderLibrary, ClearEmptiesASlotBackToTheBlankPicture) {
    CreateAllLibraries();
    for (const SlotKind &c : SlotKinds()) {
        const ShaderKindInfo &k = ShaderKindOf(c.kind);
        SCOPED_TRACE(k.word);
        // Taken before any write; clearing must bring back exactly these bytes for the whole file,
        // not just for the slot.
        const std::vector<uint8_t> fresh = ReadAll(LibraryFile(c.kind));
        std::vector<uint8_t> freshSounds;
        if (k.soundExtension)
            freshSounds = ReadAll(SoundFile(c.kind));
        std::vector<uint8_t> record = PatternRecord(c.kind, 9, "");
        if (EffectSet *e = EffectsOf(c.kind, record))
            SetSoundSlotFileName(&e->out.sound, "x.wav");
        std::vector<uint32_t> thumb(size_t(k.thumbWidth) * k.thumbHeight, 0x777777u);
        const int16_t placement[4] = {4, 3, 2, 1};
        c.write(9, record.data(), thumb.data(), placement);
        ReleaseTestRecord(c.kind, record);
        // Proves that the write changed the library. Without it a write that did nothing would let
        // the comparison after the clear pass.
        EXPECT_FALSE(ReadAll(LibraryFile(c.kind)) == fresh);
        c.clear(9);
        EXPECT_TRUE(ReadAll(LibraryFile(c.kind)) == fresh) << "the slot is as an empty library has it";
        if (k.soundExtension) {
            // Clearing has to empty the slot's names in the sound file too; names left there would
            // belong to the next preset saved in the slot.
            EXPECT_TRUE(ReadAll(SoundFile(c.kind)) == freshSounds);
        }
    }
}

TEST_F(ShaderLibrary, AWriteWithoutAThumbnailStoresTheBlankPicture) {
    CreateLibrary(kShaderColor);
    ColorFillRecord colour{};
    // Two stops mark the record as the one written, so the test can tell a stored slot from an
    // empty one.
    colour.stopCount = 2;
    WriteColorShader(3, &colour, nullptr);
    // Zero pixels to begin with, none of which could pass for the blank picture, whose red never
    // falls below 128.
    std::vector<uint32_t> thumb(44 * 44, 0);
    ColorFillRecord read{};
    ASSERT_EQ(ReadColorShaderWithThumbnail(3, &read, thumb.data()), 1);
    EXPECT_EQ(read.stopCount, 2);
    EXPECT_EQ(thumb, BlankThumbnail(ShaderKindOf(kShaderColor)));
}

TEST_F(ShaderLibrary, SizedWritersPlaceTheSlotByTheKindsOwnSize) {
    CreateAllLibraries();
    struct Case {
        ShaderKind kind;
        std::function<void(int, const void *, const uint32_t *, size_t)> write;
    };
    // The background lambda captures this by reference, so it has to live as long as the cases
    // that use it.
    const int16_t placement[4] = {9, 8, 7, 6};
    const Case cases[] = {
        {kShaderClipArt,
         [](int s, const void *r, const uint32_t *t, size_t n) {
             WriteClipArtShaderSized(0, s, static_cast<const ObjectRecord *>(r), t, n);
         }},
        {kShaderFont,
         [](int s, const void *r, const uint32_t *t, size_t n) {
             WriteFontShaderSized(0, s, static_cast<const CharAttrRecord *>(r), t, n);
         }},
        {kShaderShape,
         [](int s, const void *r, const uint32_t *t, size_t n) {
             WriteShapeShaderSized(0, s, static_cast<const ObjectRecord *>(r), t, n);
         }},
        {kShaderTexture,
         [](int s, const void *r, const uint32_t *t, size_t n) {
             WriteTextureShaderSized(0, s, static_cast<const ImageFillRecord *>(r), t, n);
         }},
        {kShaderBackground,
         [&](int s, const void *r, const uint32_t *t, size_t n) {
             WriteBackgroundShaderSized(0, s, static_cast<const ImageFillRecord *>(r), t, n, placement);
         }},
        {kShaderVideo,
         [](int s, const void *r, const uint32_t *t, size_t n) {
             WriteVideoShaderSized(0, s, static_cast<const ObjectRecord *>(r), t, n);
         }},
    };
    for (const Case &c : cases) {
        const ShaderKindInfo &k = ShaderKindOf(c.kind);
        SCOPED_TRACE(k.word);
        const std::vector<uint8_t> before = ReadAll(LibraryFile(c.kind));
        std::vector<uint8_t> record = PatternRecord(c.kind, 7, "");
        std::vector<uint32_t> thumb(size_t(k.thumbWidth) * k.thumbHeight, 0x00112233u);
        // A wrong byte count (the original placed the slot by it) changes nothing about where.
        c.write(7, record.data(), thumb.data(), 12345);
        const std::vector<uint8_t> after = ReadAll(LibraryFile(c.kind));
        // The comparisons below walk both files by the length of the first, so equal sizes have to
        // be settled before them.
        ASSERT_EQ(after.size(), before.size());
        // For clip art slot 7 covers bytes 99772 to 113987. Everything before and behind it must
        // be as it was, and the new thumbnail must stand at its place inside.
        const size_t slot7 = SlotAt(c.kind, 7);
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + long(slot7), before.begin()));
        EXPECT_TRUE(std::equal(after.begin() + long(slot7 + k.slotBytes), after.end(),
                               before.begin() + long(slot7 + k.slotBytes)));
        EXPECT_EQ(
            std::memcmp(after.data() + slot7 + ShaderThumbnailOffset(c.kind), thumb.data(), thumb.size() * 4),
            0);
        ReleaseTestRecord(c.kind, record);
    }
}

TEST_F(ShaderLibrary, BackgroundPlacementIsReadAloneAndClampedToItsWords) {
    CreateLibrary(kShaderBackground);
    ImageFillRecord fill{};
    const int16_t placement[4] = {-5, 6, 700, 800};
    WriteBackgroundShader(12, &fill, nullptr, placement);
    int16_t read[4] = {};
    ASSERT_EQ(ReadBackgroundShaderPlacement(12, read), 1);
    EXPECT_EQ(std::vector<int16_t>(read, read + 4), std::vector<int16_t>(placement, placement + 4));
    // The file holds each placement word in 32 bits, but the reader gives 16. 100000 must become
    // 32767 and -100000 become -32768, while the two limits pass unchanged.
    const int32_t wide[4] = {100000, -100000, 32767, -32768};
    // The placement follows the 308-byte record and the thumbnail of 59 * 45 * 4 = 10620 bytes. It
    // starts at 10928 in the slot, and its 16 bytes end at 10944, the slot size.
    Patch(LibraryFile(kShaderBackground), SlotAt(kShaderBackground, 12) + 308 + 59 * 45 * 4, wide,
          sizeof wide);
    ASSERT_EQ(ReadBackgroundShaderPlacement(12, read), 1);
    EXPECT_EQ(std::vector<int16_t>(read, read + 4), (std::vector<int16_t>{32767, -32768, 32767, -32768}));
    // Slots just outside 0..499 are refused here in the same way as by the full read.
    EXPECT_EQ(ReadBackgroundShaderPlacement(500, read), 0);
    EXPECT_EQ(ReadBackgroundShaderPlacement(-1, read), 0);
}

// ---- Re-homing ---------------------------------------------------------------------------------
TEST_F(ShaderLibrary, AMovedPictureIsFoundInTheKindsFolderAndAMissingOneIsCleared) {
    CreateAllLibraries();
    struct Case {
        ShaderKind kind;
        const char *folder;
    };
    for (const Case &c : {Case{kShaderClipArt, "CLIP"}, Case{kShaderTexture, "TEXTURE"},
                          Case{kShaderBackground, "BACKGRND"}, Case{kShaderVideo, "VIDEO"}}) {
        // Works because the table is in ShaderKind order.
        const SlotKind kind = SlotKinds()[c.kind];
        const ShaderKindInfo &k = ShaderKindOf(c.kind);
        SCOPED_TRACE(k.word);
        // The picture is put only in the kind's own folder, so finding it proves that the right
        // folder was searched.
        ASSERT_TRUE(WriteSolidBmp(folder_ + "/" + c.folder + "/moved.bmp", 2, 2, 0x00FF00));
        struct Step {
            const char *stored;
            std::string expected;
        };
        // The first path is gone, but its file name is found in the kind's folder, and the path is
        // rewritten to that place. The second name is found nowhere, and ".." names a folder
        // rather than a picture, so both end as an empty path.
        const Step steps[] = {
            {"C:\\gone\\away\\moved.bmp", std::string(GetProgramFolder()) + "\\" + c.folder + "\\moved.bmp"},
            {"C:\\gone\\away\\nowhere.bmp", ""},
            {"..", ""},
        };
        for (const Step &s : steps) {
            std::vector<uint8_t> record = PatternRecord(c.kind, 1, s.stored);
            // The path is written as it stands; the change is expected from the read that follows.
            kind.write(4, record.data(), nullptr, nullptr);
            ReleaseTestRecord(c.kind, record);
            std::vector<uint8_t> read(k.recordBytes, 0);
            ASSERT_EQ(kind.readPlain(4, read.data()), 1);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(read.data() + k.rehomeOffset)), s.expected)
                << s.stored;
            ReleaseTestRecord(c.kind, read);
        }
    }
}

TEST_F(ShaderLibrary, AStoredPathThatNamesAnExistingFileIsKept) {
    CreateLibrary(kShaderClipArt);
    // Lies outside CLIP, so a reader that always moved paths to the kind's folder would lose it.
    const std::string picture = folder_ + "/elsewhere.bmp";
    ASSERT_TRUE(WriteSolidBmp(picture, 2, 2, 0));
    std::vector<uint8_t> record = PatternRecord(kShaderClipArt, 2, picture);
    WriteClipArtShader(0, reinterpret_cast<ObjectRecord *>(record.data()), nullptr);
    ObjectRecord read{};
    ASSERT_EQ(ReadClipArtShader(0, &read), 1);
    // The path must come back letter for letter, forward slashes included, since the file is
    // there.
    EXPECT_EQ(std::string(read.data.image.fill.path), picture);
    FreeObjectRecordData(&read);
    ReleaseTestRecord(kShaderClipArt, record);
}

// ---- Pages of thumbnails ---------------------------------------------------------------------
class ShaderPage : public ShaderLibraryFolderTest {
  protected:
    void SetUp() override {
        ShaderLibraryFolderTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "ShaderPageTest";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "ShaderPageTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 300, 0, 0,
                                  PlatInstance(), nullptr);
        // Every test here draws into this window or reads from it, so the setup stops when there
        // is none.
        ASSERT_NE(window_, HWND(0));
        // Forty cells in four rows of ten, 62 pixels apart across and 60 down; cell 13 sits at
        // 191, 65. The largest thumbnail, 59x56, fits without touching the next cell.
        for (int i = 0; i < 40; i++)
            cells_[i] = ButtonEntry{0, 0, 5 + (i % 10) * 62, 5 + (i / 10) * 60, 60, 58, 0};
    }
    void TearDown() override {
        // The window goes before the base class takes down the environment it was made in.
        DestroyWindow(window_);
        ShaderLibraryFolderTest::TearDown();
    }
    uint32_t PixelAt(int x, int y) {
        HDC dc = GetDC(window_);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window_, dc);
        // A COLORREF has red in its low byte, thumbnails have blue there. The bytes are turned
        // round so both compare directly: 0x00332211 becomes 0x00112233.
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
    HWND window_ = 0;
    ButtonEntry cells_[40]{};
};

TEST_F(ShaderPage, TheLastTenSlotsAndAFortySlotPageAreDrawnFromTheirThumbnails) {
    struct Case {
        ShaderKind kind;
        void (*draw)(HWND, int, int, ButtonEntry *);
    };
    const Case cases[] = {
        {kShaderClipArt, DrawClipArtShaderPage}, {kShaderColor, DrawColorShaderPage},
        {kShaderFont, DrawFontShaderPage},       {kShaderShape, DrawShapeShaderPage},
        {kShaderTexture, DrawTextureShaderPage}, {kShaderBackground, DrawBackgroundShaderPage},
        {kShaderVideo, DrawVideoShaderPage}};
    for (int depth : {32, 24}) {
        DisplayDepth = {depth, depth / 8};
        for (const Case &c : cases) {
            const ShaderKindInfo &k = ShaderKindOf(c.kind);
            SCOPED_TRACE(std::string(k.word) + " at " + std::to_string(depth));
            // The library from the pass at the other depth is removed, so both depths start from a
            // missing file.
            std::filesystem::remove(LibraryFile(c.kind));
            // The library is missing: the page makes an empty one and draws it.
            c.draw(window_, 0, 10, cells_);
            ASSERT_EQ(std::filesystem::file_size(LibraryFile(c.kind)), ShaderFileBytes(c.kind));
            // Pixel 10, 11 of the cell must be pixel 10, 11 of the blank picture, so the thumbnail
            // is drawn unscaled from the cell's corner and the right way up.
            EXPECT_EQ(PixelAt(cells_[3].x + 10, cells_[3].y + 11),
                      BlankPixel(k.thumbWidth, k.thumbHeight, 10, 11));
            const SlotKind kind = SlotKinds()[c.kind];
            for (int slot = 460; slot < 500; slot++) {
                std::vector<uint8_t> record = PatternRecord(c.kind, slot, "");
                // Each slot gets one solid colour. Slot 490 gives 0x00EDD9BE, and the blue byte
                // moves by 3 from slot to slot, so no two of these forty slots look alike.
                std::vector<uint32_t> thumb(size_t(k.thumbWidth) * k.thumbHeight,
                                            (uint32_t(slot) * 0x010203u) & 0x00FFFFFFu);
                kind.write(slot, record.data(), thumb.data(), nullptr);
                ReleaseTestRecord(c.kind, record);
            }
            // Arguments are the first slot and the number of slots: cells 0 to 9 show slots 490 to
            // 499.
            c.draw(window_, 490, 10, cells_);
            for (int i = 0; i < 10; i++)
                EXPECT_EQ(PixelAt(cells_[i].x + 20, cells_[i].y + 20),
                          (uint32_t(490 + i) * 0x010203u) & 0x00FFFFFFu)
                    << i;
            // The same slots now reach cells 30 to 39, so a page that mixed up cell and slot
            // numbers would fail here.
            c.draw(window_, 460, 40, cells_);
            for (int i = 0; i < 40; i++)
                EXPECT_EQ(PixelAt(cells_[i].x + 20, cells_[i].y + 20),
                          (uint32_t(460 + i) * 0x010203u) & 0x00FFFFFFu)
                    << i;
            // Past the last slot nothing is drawn for the missing slots.
            c.draw(window_, 495, 10, cells_);
            // Cell 4 shows 495 + 4 = 499, the last slot there is; the five cells after it have no
            // slot.
            EXPECT_EQ(PixelAt(cells_[4].x + 20, cells_[4].y + 20), (uint32_t(499) * 0x010203u) & 0x00FFFFFFu);
        }
    }
}

TEST_F(ShaderPage, AForeignFileIsNotDrawnAndAnUncreatableOneSaysNothing) {
    // The size is exactly right and only the content is wrong, so the refusal has to come from
    // looking into the file.
    WriteAll(LibraryFile(kShaderColor), std::vector<uint8_t>(ShaderFileBytes(kShaderColor), 0xEE));
    HDC dc = GetDC(window_);
    RECT all{0, 0, 1000, 300};
    // The area is painted black first; a pixel that still reads 0 was not drawn on.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window_, dc);
    const int boxes = TestMessageBoxCount();
    DrawColorShaderPage(window_, 0, 10, cells_);
    EXPECT_EQ(PixelAt(cells_[0].x + 20, cells_[0].y + 20), 0u);
    // The folder does not exist, so the library can be neither opened nor created there. The path
    // is process-wide and is emptied again by ClearPaths in TearDown.
    std::snprintf(ColorLibraryPath, sizeof ColorLibraryPath, "%s",
                  (folder_ + "/no/such/folder/X.SHC").c_str());
    DrawColorShaderPage(window_, 0, 10, cells_);
    // The count was taken before both draws, so the foreign file and the one that cannot be
    // created must both pass without a box.
    EXPECT_EQ(TestMessageBoxCount(), boxes);
}

// ---- Cursor confinement ------------------------------------------------------------------------
TEST_F(ShaderPage, ClearingAColourOrTextureSlotKeepsThePointerHeld) {
    CreateLibrary(kShaderColor);
    CreateLibrary(kShaderTexture);
    // The pointer is held by the window before the clears, and the same window must still hold it
    // after each of them.
    ConfineCursorToWindow(window_);
    ASSERT_EQ(ConfinedCursorWindow(), window_);
    ClearColorShader(2);
    EXPECT_EQ(ConfinedCursorWindow(), window_);
    ClearTextureShader(2);
    EXPECT_EQ(ConfinedCursorWindow(), window_);
    // The opposite case: with no window holding the pointer, a clear must not start to hold it.
    ConfineCursorToWindow(0);
    ClearColorShader(2);
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0)) << "a free pointer stays free";
}

// ---- Shape previews ----------------------------------------------------------------------------
// A shape object fitted into the area with its proportions kept, centred on the other axis, over
// what the area held; other objects draw nothing.
TEST_F(ShaderLibrary, AShapeObjectPreviewIsFittedAndCentredOverTheArea) {
    // The state is global to the renderer, so it is saved here and put back after the last case.
    const int32_t savedState = RenderEngineState;
    RenderEngineState = 2;
    // W and H are the shape's size, w and h the area's; left to bottom give the expected box, with
    // right and bottom just outside it. A 200x100 shape in 56x56 becomes 56x28, and (56 - 28) / 2
    // = 14 puts it in rows 14 to 41.
    const struct {
        int W, H, w, h;
        int left, top, right, bottom;
        int16_t kind;
    } cases[] = {
        {200, 100, 56, 56, 0, 14, 56, 42, ObjectShapeA}, {100, 200, 56, 56, 14, 0, 42, 56, ObjectShapeA},
        {100, 100, 40, 20, 10, 0, 30, 20, ObjectShapeB}, {100, 100, 40, 20, 0, 0, 0, 0, ObjectImage},
        {0, 100, 40, 20, 0, 0, 0, 0, ObjectShapeA},
    };
    for (const auto &c : cases) {
        ObjectRecord shape{};
        shape.kind = c.kind;
        shape.width = int16_t(c.W), shape.height = int16_t(c.H);
        ShapeInstance &in = shape.data.shape.instance;
        in.opr[0] = 1, in.opr[1] = -1000;
        in.parts[0] = ShapePart{1, 2, 0, 0, 0, 0, c.W, c.H};
        ColorFillRecord solid{};
        solid.stopCount = 1;
        solid.stops[0] = ColorStop{0, 0, 0x000000C8};
        // The same fill goes into both places, so the expected colour is the same for ObjectShapeA
        // and ObjectShapeB whichever of the two is used.
        shape.data.shape.fill2 = solid;
        in.tail.kindB.fill1 = solid;
        // The target starts white, so anything the preview leaves alone can be told from the
        // shape.
        DcTarget target(32, c.w, c.h, 0x00FFFFFF);
        DrawShapeObjectPreview(target.dc(), c.w, c.h, &shape);
        const std::vector<uint8_t> bytes = target.Snapshot();
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                // Byte 2 of a pixel is red: 200 (0xC8) from the fill inside the box, 255 from the
                // white ground outside. An image object and a shape of zero width have an empty
                // box, so every pixel must stay white.
                ASSERT_EQ(target.At(bytes, x, y)[2], inside ? 200 : 255)
                    << x << "," << y << " of " << c.W << "x" << c.H << " kind " << c.kind;
            }
    }
    RenderEngineState = savedState;
}

// ---- Sound names -------------------------------------------------------------------------------
TEST_F(ShaderLibrary, SoundNamesAreBoundedAndTerminatedWhateverTheFileHolds) {
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // 768 bytes are one sound slot, three fields of 256. All 'A' means that the first and third
    // have no terminator.
    std::vector<uint8_t> slot(768, 'A');
    // Ten bytes include the terminator of "short.wav"; the 'A's after it must not show up in the
    // name.
    std::memcpy(slot.data() + 256, "short.wav", 10);
    std::fwrite(slot.data(), 1, slot.size(), f);
    std::rewind(f);
    EffectSet effects{};
    effects.in.sound.loaded = 1;
    effects.active.sound.loaded = 1;
    effects.out.sound.loaded = 0;
    effects.out.sound.fileName = HGLOBAL(0x5555); // stale: neither followed nor freed
    ReadShaderSoundNames(f, &effects);
    // The field is full to its last byte, so 255 letters remain and the terminator takes the place
    // of the last one.
    EXPECT_EQ(HandleText(effects.in.sound.fileName), std::string(255, 'A'));
    EXPECT_EQ(HandleText(effects.active.sound.fileName), "short.wav");
    // The stale value is replaced by null, which also lets FreeEffectSetSounds run on this record
    // later.
    EXPECT_EQ(effects.out.sound.fileName, HGLOBAL(0));
    // A short file gives empty names for what is missing.
    std::rewind(f);
    FILE *shortFile = std::tmpfile();
    std::fwrite("abc", 1, 4, shortFile);
    std::rewind(shortFile);
    EffectSet more{};
    // Only the third name is asked for. It would start at byte 512, far behind the four bytes this
    // file has.
    more.out.sound.loaded = 1;
    ReadShaderSoundNames(shortFile, &more);
    EXPECT_EQ(HandleText(more.out.sound.fileName), "");
    // Written back: three 256-byte fields, the unloaded one zero.
    std::rewind(f);
    WriteShaderSoundNames(f, &effects);
    // A stream open for update has to be repositioned between writing and reading.
    std::rewind(f);
    std::vector<uint8_t> back(768);
    ASSERT_EQ(std::fread(back.data(), 1, 768, f), 768u);
    // Building the string from the pointer relies on a terminator within the field, so this also
    // checks that byte 255 was written as zero.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(back.data())), std::string(255, 'A'));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(back.data() + 256)), "short.wav");
    // The field held 'A's before the write, so the zeros were really written and not skipped.
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 512, back.end()), std::vector<uint8_t>(256, 0));
    FreeEffectSetSounds(&effects);
    FreeEffectSetSounds(&more);
    std::fclose(f);
    std::fclose(shortFile);
}

// ---- Bad input ---------------------------------------------------------------------------------
TEST_F(ShaderLibrary, DamagedOrForeignFilesAreRefusedWithThePathAndTheRecordStaysAsItWas) {
    // resize_file works both ways: it cuts a file and also lengthens it with zeros, which the case
    // with one byte too many uses.
    auto truncate = [](const std::string &path, uint64_t size) { std::filesystem::resize_file(path, size); };
    // Each kind with each damage.
    for (const SlotKind &c : SlotKinds()) {
        const ShaderKindInfo &k = ShaderKindOf(c.kind);
        const std::string library = LibraryFile(c.kind);
        struct Case {
            const char *name;
            std::function<void()> damage;
            // The file the message has to name: the library itself, or the sound file when that is
            // the damaged one.
            std::string boxPath;
        };
        std::vector<Case> cases = {
            {"cut inside slot 499", [&] { truncate(library, ShaderFileBytes(c.kind) - 100); }, library},
            {"cut inside the header", [&] { truncate(library, 100); }, library},
            {"longer than a library", [&] { truncate(library, ShaderFileBytes(c.kind) + 1); }, library},
            {"another kind's header",
             [&] {
                 char text[256] = {};
                 // The header is a valid one, but of another kind. Colour gets the texture header
                 // and every other kind gets colour's, so no kind is given its own.
                 const ShaderKind other = c.kind == kShaderColor ? kShaderTexture : kShaderColor;
                 std::snprintf(text, sizeof text, ShaderKindOf(other).headerFormat, "Orvane Tavirex");
                 Patch(library, 0, text, sizeof text);
             },
             library},
            {"missing library", [&] { std::filesystem::remove(library); }, library},
        };
        if (k.countField)
            cases.push_back({"wrong count",
                             [&] {
                                 // One less than the 500 slots a library must state; the file size
                                 // stays right, so only the count can give it away.
                                 const uint32_t count = 499;
                                 Patch(library, 256, &count, 4);
                             },
                             library});
        if (k.soundExtension) {
            // The name lives only in this block while the cases run after it, so the lambdas below
            // take a copy instead of a reference.
            const std::string sounds = SoundFile(c.kind);
            cases.push_back({"cut sound file", [sounds, truncate] { truncate(sounds, 384256 - 1); }, sounds});
            cases.push_back({"missing sound file", [sounds] { std::filesystem::remove(sounds); }, sounds});
            cases.push_back({"foreign sound header",
                             [sounds] {
                                 const char text[8] = "MZ";
                                 Patch(sounds, 0, text, sizeof text);
                             },
                             sounds});
        }
        for (const Case &d : cases) {
            SCOPED_TRACE(std::string(k.word) + ": " + d.name);
            // Each damage starts from fresh files, because the one before may have cut or removed
            // them.
            CreateLibrary(c.kind);
            d.damage();
            std::vector<uint8_t> record(k.recordBytes, 0);
            // The last byte is marked, so a read that cleared or filled even the end of the record
            // would be noticed.
            record[k.recordBytes - 1] = 0x3C;
            std::vector<uint32_t> thumb(size_t(k.thumbWidth) * k.thumbHeight, 0x00999999u);
            const std::vector<uint32_t> thumbBefore = thumb;
            int16_t placement[4] = {1, 2, 3, 4};
            const std::vector<uint8_t> recordBefore = record;
            // Each expected box gets its answer queued beforehand: one here for the read and two
            // below for the write and the clear.
            TestQueueMessageBoxAnswer(IDOK);
            const int boxes = TestMessageBoxCount();
            EXPECT_EQ(c.read(5, record.data(), thumb.data(), placement), 0);
            // Exactly one box per refused call, even though the kind may have two files.
            ASSERT_EQ(TestMessageBoxCount(), boxes + 1);
            EXPECT_EQ(TestLastMessageBox().text, PathForDisplay(d.boxPath.c_str()));
            EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(3));
            EXPECT_EQ(record, recordBefore);
            EXPECT_EQ(thumb, thumbBefore);
            EXPECT_EQ(std::vector<int16_t>(placement, placement + 4), (std::vector<int16_t>{1, 2, 3, 4}));
            // Writing and clearing change nothing in a refused file.
            const bool exists = std::filesystem::exists(library);
            // Taken after the damage: the write and the clear must leave the file as damaged as
            // they found it, neither repaired nor changed.
            const std::vector<uint8_t> bytes = exists ? ReadAll(library) : std::vector<uint8_t>{};
            TestQueueMessageBoxAnswer(IDOK);
            TestQueueMessageBoxAnswer(IDOK);
            c.write(5, record.data(), thumb.data(), placement);
            c.clear(5);
            // One box from the read, one from the write and one from the clear.
            EXPECT_EQ(TestMessageBoxCount(), boxes + 3);
            // A removed library must not be created again by a write or a clear.
            EXPECT_EQ(std::filesystem::exists(library), exists);
            if (exists) {
                EXPECT_TRUE(ReadAll(library) == bytes);
            }
            // The condition before the question mark is the whole "or". A damaged or missing
            // library gives 0, while damage to the sound file alone leaves the library recognised,
            // so 1 is expected.
            EXPECT_EQ(IsShaderLibraryFile(c.kind, library.c_str()), d.boxPath == library || !exists ? 0 : 1);
            // Drops what this case left in the dialog hooks, so an unused answer cannot serve the
            // next case.
            TestResetDialogHooks();
        }
    }
}

TEST_F(ShaderLibrary, AMissingLibraryIsReportedWithTheRewriteCaptionOnAWrite) {
    ColorFillRecord colour{};
    TestQueueMessageBoxAnswer(IDOK);
    WriteColorShader(1, &colour, nullptr);
    // A write to a missing library uses message 246 as its caption, where a failed read uses
    // message 3.
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(246));
    EXPECT_EQ(TestLastMessageBox().text, PathForDisplay(LibraryFile(kShaderColor).c_str()));
    // The write reports the missing file and does not make one, unlike drawing a page, which
    // creates an empty library.
    EXPECT_FALSE(std::filesystem::exists(LibraryFile(kShaderColor)));
}

TEST_F(ShaderLibrary, UnterminatedPathsAndNamesInASlotReadAsTerminatedTexts) {
    CreateLibrary(kShaderClipArt);
    // A slot whose every byte is 'B' but the kind word and the loaded words.
    std::vector<uint8_t> record(1000, 'B');
    auto *o = reinterpret_cast<ObjectRecord *>(record.data());
    o->kind = ObjectImage;
    // The link is set to none, so its 'B' bytes are not taken for a link target.
    o->link.up.uType = LinkNone;
    // Patched straight into the file, because the writer would put the record in order before
    // storing it.
    Patch(LibraryFile(kShaderClipArt), SlotAt(kShaderClipArt, 6), record.data(), record.size());
    std::vector<uint8_t> sounds(768, 'C');
    // The names of slot 6 begin at 256 + 6 * 768 = 4864 in the sound file. None of the three has a
    // terminator.
    Patch(SoundFile(kShaderClipArt), 256 + 6 * 768, sounds.data(), sounds.size());
    ObjectRecord read{};
    ASSERT_EQ(ReadClipArtShader(6, &read), 1);
    EXPECT_EQ(read.data.image.fill.path[0], 0) << "a path naming nothing is cleared";
    // Handles mean nothing once they have been in a file, so each of these fields must read as
    // null whatever the slot held. A 'B' pattern left in one would later be freed as if it were
    // real memory.
    EXPECT_EQ(read.next, HGLOBAL(0));
    EXPECT_EQ(read.firstChar, HGLOBAL(0));
    EXPECT_EQ(read.link.focus.block, HGLOBAL(0));
    EXPECT_EQ(read.link.up.hObj, HGLOBAL(0));
    EXPECT_EQ(read.link.down.sound.fileName, HGLOBAL(0));
    // The loaded words are still 'B' bytes and so not zero, which is why the names are read; each
    // is cut to 255 letters and terminated.
    EXPECT_EQ(HandleText(read.effects.in.sound.fileName), std::string(255, 'C'));
    EXPECT_EQ(HandleText(read.effects.out.sound.fileName), std::string(255, 'C'));
    // This works only because the read has replaced the patterned handles with null or with fresh
    // ones.
    FreeObjectRecordData(&read);
}

} // namespace
