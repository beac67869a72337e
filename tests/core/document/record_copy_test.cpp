// Deep copies and frees: a copy owns everything it holds, and freeing leaves nothing behind.
#include "tests/core/doc_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/shell/error_log.h"
#include "core/shell/startup.h"
#include "media/sound_engine.h"
#include "platform/sound/dsound.h"

namespace {

// Adds nothing to DocModelTest and only gives these tests their own suite name. Most of them
// follow one pattern: fill a source, copy it, free the source, then read the copy, which works
// only if the copy owns its blocks.
class RecordCopies : public DocModelTest {};

TEST_F(RecordCopies, StringHandlesFollowTheirRules) {
    HGLOBAL h = 0;
    // The result tells whether the handle ends up with a block: 1 even for an empty text, 0 for a
    // null text as at the end of this test.
    EXPECT_EQ(SetStringHandle(&h, ""), 1);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 1u) << "an empty text keeps a one-byte block";
    EXPECT_EQ(SetStringHandle(&h, "SONG.WAV"), 1) << "the old block is released";
    EXPECT_EQ(StringOf(h), "SONG.WAV");

    HGLOBAL copy = 0, none = 0;
    EXPECT_EQ(DuplicateStringHandle(&copy, &h), 1);
    EXPECT_NE(copy, h);
    EXPECT_EQ(StringOf(copy), "SONG.WAV");
    GlobalFree(copy);
    // The junk value shows that duplicating a handle of 0 writes 0 to the target instead of
    // leaving what stood there.
    copy = 12345;
    EXPECT_EQ(DuplicateStringHandle(&copy, &none), 0);
    EXPECT_EQ(copy, 0u);

    char buffer[kStringFieldBytes];
    EXPECT_EQ(CopyStringHandleOut(buffer, &h), 1);
    EXPECT_STREQ(buffer, "SONG.WAV");
    // The variable still holds the number of a block that is gone. CopyStringHandleOut takes the
    // handle by address so that it can reset such a number to 0, and it leaves an empty text in
    // the buffer rather than the old "SONG.WAV".
    HGLOBAL stale = h;
    GlobalFree(h);
    EXPECT_EQ(CopyStringHandleOut(buffer, &stale), 0);
    EXPECT_EQ(stale, 0u);
    EXPECT_STREQ(buffer, "");

    HGLOBAL keep = MakeString("X");
    HGLOBAL target = keep;
    EXPECT_EQ(SetStringHandle(&target, nullptr), 0) << "no text leaves the handle 0";
    EXPECT_EQ(target, 0u);
    GlobalFree(keep);
}

TEST_F(RecordCopies, StringCopiesNeverReadPastTheirBlock) {
    // A text without its zero, as a damaged file could leave it.
    HGLOBAL raw = GlobalAlloc(GHND, 5);
    // The five letters fill the block completely, so the copy has to take its limit from the block
    // size; a search for the ending zero would run past the block.
    std::memcpy(GlobalLock(raw), "ABCDE", 5);
    GlobalUnlock(raw);
    HGLOBAL copy = 0;
    EXPECT_EQ(DuplicateStringHandle(&copy, &raw), 1);
    EXPECT_EQ(StringOf(copy), "ABCDE");
    GlobalFree(copy);
    GlobalFree(raw);

    std::string longText(400, 'q');
    HGLOBAL big = MakeString(longText.c_str());
    char buffer[kStringFieldBytes];
    // With the buffer full of 'z', a missing terminator would show up as extra letters after the
    // 'q's. Of the 400 characters 255 arrive, followed by a zero, and the result is still 1: a
    // shortened text does not count as a failure.
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(CopyStringHandleOut(buffer, &big), 1);
    EXPECT_EQ(std::string(buffer), std::string(255, 'q'));
    GlobalFree(big);
}

TEST_F(RecordCopies, SoundSlotCopyOwnsItsNameAndDropsRunTimeWords) {
    SoundRecord source = {};
    // This call also sets the loaded flag. The test never sets it on the source, yet the copy,
    // which takes the flag as it stands, ends up with 1.
    SetSoundSlotFileName(&source, "BELL.WAV");
    source.repeat = 3;
    // Made-up run-time values. If they were copied, two slots would claim the same reader and
    // buffer, and freeing one would affect the other.
    source.reader = 0x1111;
    source.buffer = 0x2222;
    SoundRecord target = {};
    EXPECT_EQ(CopySoundSlot(&target, &source), 1);
    EXPECT_EQ(target.loaded, 1);
    EXPECT_EQ(target.repeat, 3);
    EXPECT_EQ(target.reader, 0u);
    EXPECT_EQ(target.buffer, 0u);
    EXPECT_NE(target.fileName, source.fileName);
    // The source goes first on purpose: a target that shared the name block would have lost its
    // text by the next line.
    FreeSound(&source);
    EXPECT_EQ(StringOf(target.fileName), "BELL.WAV");
    FreeSound(&target);
    EXPECT_EQ(target.loaded, 0);
    EXPECT_EQ(target.fileName, 0u);

    SoundRecord nameless = {};
    nameless.loaded = 1;
    SoundRecord t2 = {};
    // A result of 0 only says that there was no name to copy. The other fields have still been
    // transferred, so a caller must not take it to mean that the target is unchanged.
    EXPECT_EQ(CopySoundSlot(&t2, &nameless), 0);
    EXPECT_EQ(t2.fileName, 0u);
    EXPECT_EQ(t2.loaded, 1) << "the loaded flag is copied as it stands";
}

TEST_F(RecordCopies, FreeingASoundReleasesItsNameAndClearsItsLoadedFlag) {
    SoundRecord s = {};
    SetSoundSlotFileName(&s, "A.WAV");
    ASSERT_NE(s.fileName, 0u);
    FreeSound(&s);
    EXPECT_EQ(s.fileName, 0u);
    EXPECT_EQ(s.loaded, 0);
    FreeSound(&s); // a slot without a name is accepted
    EXPECT_EQ(s.fileName, 0u);
}

// A sound that plays is stopped (its starter told) before its name goes.
TEST_F(RecordCopies, FreeingAPlayingSoundStopsItFirst) {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/tavirex_freeXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/A.WAV";
    {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // A minimal PCM file, numbers stored low byte first: one channel, 0x1F40 = 8000 samples a
        // second, 8 bits each. The RIFF size is 4 + 24 + 12 = 40, for the WAVE tag, the fmt chunk
        // and the data chunk. The four samples are 0x80, the silent level of unsigned 8-bit sound.
        const unsigned char wave[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                      16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0,
                                      'd', 'a', 't', 'a', 4, 0, 0, 0, 0x80, 0x80, 0x80, 0x80};
        std::fwrite(wave, 1, sizeof wave, f);
        std::fclose(f);
    }
    TestResetSoundEngine(); // an earlier program run may have left its engine set up
    SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
    // The render state is a global that outlives this test, so its value is kept here and put back
    // at the end.
    const int32_t renderState = RenderEngineState;
    RenderEngineState = 2;
    SoundAvailable = 1;
    ASSERT_EQ(InitSoundEngine(0), 0);
    SoundRecord s = {};
    SetSoundSlotFileName(&s, path.c_str());
    ASSERT_EQ(PlaySoundOnce(&s, SoundNotifySoundWnd, 1), 0);
    EXPECT_EQ(BusyChannelCount, 1);
    // Freeing has to give the channel back, taking the busy count from 1 to 0, and tell the
    // starter exactly once: the delivered list must equal a single pair, whose second value
    // matches the last argument of PlaySoundOnce.
    FreeSound(&s);
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(TestTakeDeliveredSoundNotifies(), (std::vector<std::pair<int, int>>{{401, 1}}));
    EXPECT_EQ(s.fileName, 0u);
    EXPECT_EQ(s.buffer, 0u);
    TestResetSoundEngine();
    SoundTestSelectBackend(SoundTestBackend::Sdl);
    RenderEngineState = renderState;
    SoundAvailable = 0;
    std::remove(path.c_str());
    rmdir(folder);
}

TEST_F(RecordCopies, CopyingAnEffectSetTwiceSharesNoSound) {
    EffectSet a, b, target;
    InitEffectSetDefaults(&a);
    InitEffectSetDefaults(&b);
    // The target needs its defaults as much as the sources do. CopyEffectSet releases the names
    // already held by its target, and uninitialised stack memory would give it random handles to
    // release.
    InitEffectSetDefaults(&target);
    SetSoundSlotFileName(&a.in.sound, "A_IN.WAV");
    SetSoundSlotFileName(&a.out.sound, "A_OUT.WAV");
    SetSoundSlotFileName(&b.active.sound, "B_ACT.WAV");
    CopyEffectSet(&target, &a);
    CopyEffectSet(&target, &b); // releases what the first copy gave
    // Zero is allowed because b has only an active sound: the second copy leaves the in and out
    // names of the target at 0, even though the first copy had filled them. Any name that is set
    // must differ from every source handle.
    for (HGLOBAL n : {target.in.sound.fileName, target.active.sound.fileName, target.out.sound.fileName}) {
        for (HGLOBAL s : {a.in.sound.fileName, a.out.sound.fileName, b.active.sound.fileName})
            EXPECT_TRUE(n == 0 || n != s);
    }
    FreeEffectSetSounds(&a);
    FreeEffectSetSounds(&b);
    EXPECT_EQ(StringOf(target.active.sound.fileName), "B_ACT.WAV");
    EXPECT_EQ(target.in.sound.fileName, 0u);
    FreeEffectSetSounds(&target);
}

TEST_F(RecordCopies, ClearingNamesOfARawCopyLeavesTheSourceIntact) {
    EffectSet source;
    InitEffectSetDefaults(&source);
    SetSoundSlotFileName(&source.in.sound, "IN.WAV");
    // Plain assignment copies the handle numbers, so both sets now name the same block.
    // ClearEffectSetSoundNames has to forget the numbers without freeing them; only then does the
    // free that follows leave the source's name alone.
    EffectSet raw = source;
    ClearEffectSetSoundNames(&raw);
    FreeEffectSetSounds(&raw);
    EXPECT_EQ(StringOf(source.in.sound.fileName), "IN.WAV");
    FreeEffectSetSounds(&source);
}

// A text object with three characters, each with a sound, a sound action with its block, and
// effect and link sounds.
HGLOBAL MakeRichTextObject() {
    // The caller owns the result and releases it with DeleteObjectRecord. Once the handles are
    // stored in the object, the characters and the link block belong to it and must not be freed
    // separately.
    HGLOBAL object = NewObject(ObjectText);
    HGLOBAL chars[3];
    for (int i = 0; i < 3; i++) {
        chars[i] = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> c(chars[i]);
        InitCharAttrRecord(c.get());
        c->charCode = static_cast<uint16_t>('A' + i);
        SetSoundSlotFileName(&c->effects.in.sound, (std::string("C") + char('A' + i) + ".WAV").c_str());
    }
    // Linking takes a second pass because each record needs the handle of the one after it. The
    // loop stops at the second character, so the last one keeps the `next` that InitCharAttrRecord
    // gave it, which ends the chain.
    for (int i = 0; i < 2; i++) {
        LockedBlock<CharAttrRecord> c(chars[i]);
        c->next = chars[i + 1];
    }
    HGLOBAL block = AllocRecordBlock<LinkBlock>();
    {
        LockedBlock<LinkBlock> b(block);
        b->kind = LinkBlockSound;
        SetSoundSlotFileName(&b->sound, "CLICK.WAV");
    }
    WithObject(object, [&](ObjectRecord &o) {
        o.firstChar = chars[0];
        o.link.up.uType = LinkSound;
        o.link.up.hObj = block;
        SetSoundSlotFileName(&o.effects.out.sound, "LEAVE.WAV");
        SetSoundSlotFileName(&o.link.down.sound, "DOWN.WAV");
    });
    return object;
}

// Writes each character as its code, its entry sound name and a space, so 'A' with CA.WAV becomes
// "ACA.WAV ". Order, links and names can then be checked with one string comparison.
std::string CharCodes(HGLOBAL first) {
    std::string s;
    for (HGLOBAL h = first; h;) {
        LockedBlock<CharAttrRecord> c(h);
        // A link to a block that cannot be locked ends the text with a marker, so a damaged chain
        // fails the comparison instead of dereferencing null.
        if (!c)
            return s + "<broken>";
        s += static_cast<char>(c->charCode);
        s += StringOf(c->effects.in.sound.fileName);
        s += ' ';
        h = c->next;
    }
    return s;
}

TEST_F(RecordCopies, ObjectCopySurvivesFreeingItsSource) {
    HGLOBAL source = MakeRichTextObject();
    HGLOBAL copy = DuplicateObjectRecord(source);
    ASSERT_NE(copy, 0u);
    // These keep only the handle numbers, for comparison after the source is deleted; the blocks
    // behind them are gone by then.
    HGLOBAL sourceChars, sourceBlock;
    WithObject(source, [&](ObjectRecord &o) {
        sourceChars = o.firstChar;
        sourceBlock = o.link.up.hObj;
    });
    DeleteObjectRecord(&source);
    EXPECT_EQ(source, 0u);
    WithObject(copy, [&](ObjectRecord &o) {
        EXPECT_NE(o.firstChar, sourceChars);
        EXPECT_EQ(CharCodes(o.firstChar), "ACA.WAV BCB.WAV CCC.WAV ");
        EXPECT_NE(o.link.up.hObj, sourceBlock);
        LockedBlock<LinkBlock> b(o.link.up.hObj);
        ASSERT_TRUE(b);
        EXPECT_EQ(StringOf(b->sound.fileName), "CLICK.WAV");
        EXPECT_EQ(StringOf(o.effects.out.sound.fileName), "LEAVE.WAV");
        EXPECT_EQ(StringOf(o.link.down.sound.fileName), "DOWN.WAV");
    });
    DeleteObjectRecord(&copy);
}

TEST_F(RecordCopies, VideoCopyHasItsOwnPosterAndNoOpenClip) {
    HGLOBAL video = NewObject(ObjectVideo);
    HGLOBAL poster = GlobalAlloc(GHND, 1264);
    // GHND memory starts zeroed, so this one marked byte proves later that the poster's contents
    // were copied and not just a block of the same size allocated.
    static_cast<uint8_t *>(GlobalLock(poster))[100] = 42;
    GlobalUnlock(poster);
    WithObject(video, [&](ObjectRecord &o) {
        VideoBlock &v = o.data.video.block;
        v.poster = poster;
        v.posterWidth = 160;
        v.posterHeight = 120;
        // The state, window and interface values are invented and stand for an open clip. The copy
        // has to start with all of them at 0, because an open clip belongs to one object only.
        v.state = 5;
        v.ownerWindow = 0x1234;
        v.graph = 0x99;
        v.mediaControl = 0x98;
        v.videoWindow = 0x97;
    });
    HGLOBAL copy = DuplicateObjectRecord(video);
    DeleteObjectRecord(&video);
    WithObject(copy, [&](ObjectRecord &o) {
        const VideoBlock &v = o.data.video.block;
        EXPECT_NE(v.poster, poster);
        EXPECT_EQ(v.posterWidth, 160);
        EXPECT_EQ(v.posterHeight, 120);
        EXPECT_EQ(v.state, 0u);
        EXPECT_EQ(v.ownerWindow, 0u);
        EXPECT_EQ(v.graph + v.mediaControl + v.videoWindow, 0u);
        ASSERT_NE(v.poster, 0u);
        EXPECT_EQ(static_cast<uint8_t *>(GlobalLock(v.poster))[100], 42);
        GlobalUnlock(v.poster);
    });
    DeleteObjectRecord(&copy);
}

TEST_F(RecordCopies, ClearingVideoStateKeepsOnlyThePosterSize) {
    VideoBlock v;
    // The fill gives every field a nonzero value. Afterwards 0x7777 in the two size fields shows
    // that they were not touched, while a 0 elsewhere must have been written by the call.
    std::memset(&v, 0x77, sizeof(v));
    ClearObjectVideoState(&v);
    EXPECT_EQ(v.posterWidth, 0x7777);
    EXPECT_EQ(v.posterHeight, 0x7777);
    EXPECT_EQ(v.poster, 0u);
    EXPECT_EQ(v.state + v.ownerWindow + v.graph + v.videoWindow + v.spareInterface, 0u);
}

TEST_F(RecordCopies, CopyKeepingLinksKeepsTheTargetsChainLinkAndLeaksNothing) {
    HGLOBAL source = MakeRichTextObject();
    HGLOBAL target = NewObject(ObjectImage);
    HGLOBAL other = NewObject(ObjectImage);
    // Gives the target a link of its own, so that the copy has something to preserve. The source's
    // characters are not taken over either: firstChar must be 0 although the kind becomes
    // ObjectText.
    WithObject(target, [&](ObjectRecord &o) { o.next = other; });
    {
        LockedBlock<ObjectRecord> t(target), s(source);
        CopyObjectKeepLinks(t.get(), s.get());
        EXPECT_EQ(t->next, other);
        EXPECT_EQ(t->firstChar, 0u);
        EXPECT_EQ(t->kind, ObjectText);
        t->kind = ObjectImage; // it keeps no characters of its own
        // Unlinks the two images, since each is deleted by its own call below. The braces end both
        // locks before those deletions.
        t->next = 0;
    }
    DeleteObjectRecord(&source);
    DeleteObjectRecord(&target);
    DeleteObjectRecord(&other);
}

TEST_F(RecordCopies, DeletingThePanelObjectChangesNothing) {
    static HGLOBAL panel;
    panel = NewObject(ObjectShapeB);
    // While PanelObject holds this handle, DeleteObjectRecord must leave both the block and the
    // caller's variable as they are. Once it is set to 0, the same call deletes the object and
    // clears the variable.
    PanelObject = panel;
    HGLOBAL h = panel;
    DeleteObjectRecord(&h);
    EXPECT_EQ(h, panel);
    WithObject(panel, [](ObjectRecord &o) { EXPECT_EQ(o.kind, ObjectShapeB); });
    PanelObject = 0;
    DeleteObjectRecord(&h);
    EXPECT_EQ(h, 0u);
}

TEST_F(RecordCopies, CharacterCopiesKeepOrOverwriteCodeAndLink) {
    CharAttrRecord a, b;
    InitCharAttrRecord(&a);
    InitCharAttrRecord(&b);
    a.charCode = 'A';
    // The link values are invented and only compared, never followed.
    a.next = 0x5555;
    a.format.font.lfHeight = -30;
    SetSoundSlotFileName(&a.effects.active.sound, "ACT.WAV");
    b.charCode = 0xB0A1;
    b.next = 0x6666;
    // Copies look and sounds only: b keeps its own code and link, while the sound name is
    // duplicated into a new block.
    CopyCharFormat(&b, &a);
    EXPECT_EQ(b.charCode, 0xB0A1);
    EXPECT_EQ(b.next, 0x6666u);
    EXPECT_EQ(b.format.font.lfHeight, -30);
    EXPECT_NE(b.effects.active.sound.fileName, a.effects.active.sound.fileName);
    // Now the code and the link are overwritten too. Both records then point to the same next
    // character, so a caller that inserts the copy into a chain has to set its link afterwards.
    CopyCharRecord(&b, &a);
    EXPECT_EQ(b.charCode, 'A');
    EXPECT_EQ(b.next, 0x5555u);
    FreeCharAttrSounds(&a);
    EXPECT_EQ(StringOf(b.effects.active.sound.fileName), "ACT.WAV");
    FreeCharAttrSounds(&b);
    EXPECT_EQ(FreeCharAttrSounds(nullptr), 0);
}

TEST_F(RecordCopies, FontComparisonIgnoresEscapementAndQuality) {
    LOGFONTA base = {};
    base.lfHeight = -60;
    base.lfWidth = 30;
    base.lfWeight = 400;
    std::strcpy(base.lfFaceName, "Arial");
    struct Case {
        const char *what;
        void (*change)(LOGFONTA &);
        int differ;
    };
    const Case cases[] = {
        {"same", [](LOGFONTA &) {}, 0},
        {"escapement", [](LOGFONTA &f) { f.lfEscapement = 900; }, 0},
        {"orientation", [](LOGFONTA &f) { f.lfOrientation = 900; }, 0},
        {"quality", [](LOGFONTA &f) { f.lfQuality = 4; }, 0},
        {"pitch", [](LOGFONTA &f) { f.lfPitchAndFamily = 2; }, 0},
        {"height", [](LOGFONTA &f) { f.lfHeight = -61; }, 1},
        {"weight", [](LOGFONTA &f) { f.lfWeight = 700; }, 1},
        {"italic", [](LOGFONTA &f) { f.lfItalic = 1; }, 1},
        {"charset", [](LOGFONTA &f) { f.lfCharSet = 129; }, 1},
        {"face case", [](LOGFONTA &f) { std::strcpy(f.lfFaceName, "arial"); }, 1},
    };
    for (const auto &c : cases) {
        // Each case starts again from the base, so a change never carries over into the next one.
        // The result is 1 for different fonts, the reverse of ImageFillRecordsEqual, where 1 means
        // equal. The face name counts with its case: "arial" is not "Arial".
        LOGFONTA other = base;
        c.change(other);
        EXPECT_EQ(LogFontsDiffer(&base, &other), c.differ) << c.what;
    }
}

TEST_F(RecordCopies, PictureRecordsCompareByTheFieldsThatDrawThem) {
    ImageFillRecord base = {};
    std::strcpy(base.path, "C:\\BACK\\SKY.JPG");
    base.cropRight = 639;
    struct Case {
        const char *what;
        void (*change)(ImageFillRecord &);
        int equal;
    };
    const Case cases[] = {
        {"same", [](ImageFillRecord &) {}, 1},
        {"flags are not compared", [](ImageFillRecord &r) { r.flags = 1; }, 1},
        {"reserved bytes", [](ImageFillRecord &r) { r.reserved8[3] = 9; }, 1},
        {"path", [](ImageFillRecord &r) { r.path[9] = 'X'; }, 0},
        {"placement", [](ImageFillRecord &r) { r.placement = 1; }, 0},
        {"mask", [](ImageFillRecord &r) { r.maskPicture = 20001; }, 0},
        {"crop", [](ImageFillRecord &r) { r.cropBottom = 5; }, 0},
        {"trim code", [](ImageFillRecord &r) { r.trimCode = 0x80000000; }, 0},
        {"hue", [](ImageFillRecord &r) { r.hue = -5; }, 0},
        {"transparency", [](ImageFillRecord &r) { r.transparency = 128; }, 0},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so exactly one field differs from the base. In the path case
        // index 9 is the K of SKY, which turns the name into SXY.JPG.
        ImageFillRecord other = base;
        c.change(other);
        EXPECT_EQ(ImageFillRecordsEqual(&base, &other), c.equal) << c.what;
    }
}

TEST_F(RecordCopies, ObjectRectanglesFollowTheKind) {
    struct Case {
        int16_t kind;
        RECT expected;
    };
    // Edges are inclusive: x 10 and width 100 give a right edge of 10 + 100 - 1 = 109. An image
    // stands on its y and reaches upwards, from 60 - 50 + 1 = 11 to 60; the shapes and the video
    // hang from it, from 60 to 60 + 50 - 1 = 109.
    const Case cases[] = {
        {ObjectImage, {10, 11, 109, 60}},   {ObjectShapeA, {10, 60, 109, 109}},
        {ObjectShapeB, {10, 60, 109, 109}}, {ObjectVideo, {10, 60, 109, 109}},
        {ObjectText, {0, 0, 0, 0}}, // a text line is measured by its characters: none here
    };
    for (const auto &c : cases) {
        ObjectRecord o = {};
        o.kind = c.kind;
        o.x = 10;
        o.y = 60;
        o.width = 100;
        o.height = 50;
        // A nonzero descent shows that it does not enter any of the expected rectangles.
        o.descent = 12;
        RECT r;
        GetObjectRect(&o, &r);
        EXPECT_EQ(r.left, c.expected.left) << c.kind;
        EXPECT_EQ(r.top, c.expected.top) << c.kind;
        EXPECT_EQ(r.right, c.expected.right) << c.kind;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.kind;
    }
    // The rectangle starts with nonzero values, so the zero sum proves that a null object still
    // gets its output written as an empty rectangle.
    RECT r = {1, 2, 3, 4};
    GetObjectRect(nullptr, &r);
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
}

} // namespace
