// Comparing two object records: copies compare equal whatever handles they hold, while a
// change of place, size, effects, links, characters or video data makes them differ.
#include "tests/core/doc_test_util.h"

#include <functional>
#include <string>

#include "tests/case_names.h"
#include "tools/sample_objects.h"

namespace {

// The sample object owns data through several levels of handles: a string, a poster image with its
// pixels, and a link block whose sound has a name of its own. A comparison of raw bytes would
// therefore call a copy different.
class ObjectCompare : public DocModelTest {
  protected:
    // A video with a poster, an in-effect sound and a click-action sound block.
    HGLOBAL NewVideo() {
        HGLOBAL v = NewSampleVideoWithPoster(8, 16, 320, 240);
        LockedBlock<ObjectRecord> o(v);
        InitEffectSetDefaults(&o->effects);
        InitObjectLinkRecord(&o->link);
        SetSoundSlotFileName(&o->effects.in.sound, "IN.WAV");
        o->data.video.block.posterTime = 50;
        std::snprintf(o->data.video.path, sizeof o->data.video.path, "%s", "C:\\VIDEO\\REEL.AVI");
        // SetLinkSoundBlock stores its own copy of the name, so the local sound stays the property
        // of this method and is freed before returning.
        SoundRecord sound;
        InitSoundRecord(&sound);
        SetSoundSlotFileName(&sound, "CLICK.WAV");
        SetLinkSoundBlock(&o->link, &sound);
        o->link.up.uType = LinkSound;
        FreeSound(&sound);
        return v;
    }
    // DeleteObjectRecord gets the address of the parameter, not of the caller's variable. The
    // caller still holds the old handle value afterwards and must not use it.
    static void Free(HGLOBAL h) { DeleteObjectRecord(&h); }
};

TEST_F(ObjectCompare, ACopyIsEqualThoughItHoldsItsOwnHandles) {
    HGLOBAL a = NewVideo();
    HGLOBAL b = DuplicateObjectRecord(a);
    {
        LockedBlock<ObjectRecord> oa(a), ob(b);
        // If the copy shared these handles, the equal result below would prove nothing about
        // following them.
        ASSERT_NE(oa->effects.in.sound.fileName, ob->effects.in.sound.fileName);
        ASSERT_NE(oa->data.video.block.poster, ob->data.video.block.poster);
    }
    EXPECT_EQ(ObjectRecordsDiffer(a, b), 0);
    EXPECT_EQ(ObjectRecordsDiffer(a, a), 0);
    // A missing record counts as different.
    EXPECT_EQ(ObjectRecordsDiffer(a, 0), 1);
    Free(a);
    Free(b);
}

struct Change {
    const char *name;
    std::function<void(ObjectRecord &)> apply;
    int differs;
};

class ObjectCompareChange : public ObjectCompare, public ::testing::WithParamInterface<Change> {};

TEST_P(ObjectCompareChange, OnlyWhatTheObjectSaysCounts) {
    HGLOBAL a = NewVideo();
    HGLOBAL b = DuplicateObjectRecord(a);
    {
        // The change is made to the copy alone, and the lock ends with this scope, before the two
        // records are compared.
        LockedBlock<ObjectRecord> o(b);
        GetParam().apply(*o);
    }
    // Both argument orders are tried, so a check that looks at just one side's data is caught.
    EXPECT_EQ(ObjectRecordsDiffer(a, b), GetParam().differs);
    EXPECT_EQ(ObjectRecordsDiffer(b, a), GetParam().differs);
    Free(a);
    Free(b);
}

// The first two rows expect 0, since selection flags and the state of a running clip are not part
// of what the object says. The other rows each change one stored property and expect 1.
INSTANTIATE_TEST_SUITE_P(
    Changes, ObjectCompareChange,
    ::testing::Values(
        Change{"selected and followed flags",
               [](ObjectRecord &o) { o.flags = ObjectSelected | ObjectFollowed; }, 0},
        Change{"a clip opened and running",
               [](ObjectRecord &o) {
                   o.data.video.block.state = 5;
                   o.data.video.block.ownerWindow = 77;
                   o.data.video.previewMarker = 101;
               },
               0},
        Change{"the width", [](ObjectRecord &o) { o.width = 324; }, 1},
        Change{"the poster time", [](ObjectRecord &o) { o.data.video.block.posterTime = 51; }, 1},
        Change{"the path", [](ObjectRecord &o) { o.data.video.path[3] = 'X'; }, 1},
        Change{"the in-effect code", [](ObjectRecord &o) { o.effects.in.code = 4; }, 1},
        Change{"the in-effect sound's name",
               [](ObjectRecord &o) { SetSoundSlotFileName(&o.effects.in.sound, "OTHER.WAV"); }, 1},
        Change{"the click sound's name",
               [](ObjectRecord &o) {
                   // The record's own bytes stay the same here apart from nothing: the name lies
                   // two handles away, through the link block and then its sound.
                   LockedBlock<LinkBlock> block(o.link.up.hObj);
                   SetSoundSlotFileName(&block->sound, "OTHER.WAV");
               },
               1},
        Change{"a poster pixel",
               [](ObjectRecord &o) {
                   LockedBlock<ImageRecord> poster(o.data.video.block.poster);
                   // The pixels are a memory block of their own behind the image record. Flipping
                   // bits with XOR changes the pixel whatever colour it had, where storing a fixed
                   // colour might not.
                   auto *px = static_cast<uint32_t *>(GlobalLock(poster->bitmap.pixels));
                   px[5] ^= 0xFF;
                   GlobalUnlock(poster->bitmap.pixels);
               },
               1}),
    [](const ::testing::TestParamInfo<Change> &info) { return CaseName(info.param.name); });

} // namespace
