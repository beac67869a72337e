// The show and hide launchers: the effect sound by its start delay and the channel gate,
// then the trigger, then the first frame; clipping to the page; the random pick; the
// mask path and what it shows when no mask picture exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/case_names.h"
#include "tests/effects/object_effect_fixture.h"

namespace fxtest {
namespace {

// The recorders below are plain functions without a context, so what they log and what they answer
// lives in these globals. Start resets all three, otherwise one case would see the events of the
// case before.
std::vector<std::string> Events;
int BusyAnswer = 0;
int RandomAnswer = 0;

int RecordBusy(int all) {
    Events.push_back(all ? "busy all" : "busy");
    return BusyAnswer;
}
int RecordOnce(SoundRecord *, int code, int parameter) {
    Events.push_back("once " + std::to_string(code) + " " + std::to_string(parameter));
    return 1;
}
int RecordDelayed(SoundRecord *, int loop, int code, int parameter) {
    Events.push_back("delayed " + std::to_string(loop) + " " + std::to_string(code) + " " +
                     std::to_string(parameter));
    return 1;
}
// Only notes the length, so a pause of half a second costs the test no time.
void RecordSleep(DWORD ms) {
    Events.push_back("sleep " + std::to_string(ms));
}
int RecordTrigger(EffectTrigger *trigger) {
    Events.push_back("trigger " + std::to_string(trigger->kind));
    return 1;
}
int RecordRandom() {
    return RandomAnswer;
}
// Logs just the Delay event, which stands for one frame shown; the other events of a frame would
// clutter the expected lists.
int RecordFrame(TransitionFrameEvent event, void *) {
    if (event == TransitionFrameEvent::Delay)
        Events.push_back("frame");
    return 0;
}

// Red is fixed at A0, green grows with x and blue with y, so a shifted or swapped picture does not
// match. The channels stay apart while x is below 128 and y below 52, which the pictures here keep
// to.
uint32_t ObjectPixel(int x, int y) {
    return 0xA00000u | static_cast<uint32_t>(x * 2) << 8 | static_cast<uint32_t>(y * 5);
}
// Red is 20 here against A0 in ObjectPixel, so no background pixel can pass for one of the object.
uint32_t BackgroundPixel(int x, int y) {
    return 0x20C000u | static_cast<uint32_t>(y * 2) << 8 | static_cast<uint32_t>(x);
}

class LauncherTest : public ObjectEffectTest {
  protected:
    // Opens a window of 200 x 100 and puts the recorders in place of the sound, sleep, trigger and
    // random services. Frames are logged to Events only after RecordFrames; the other tests count
    // them through log.delays.
    void Start(int depth = 32) {
        OpenAt(200, 100, depth);
        Events.clear();
        BusyAnswer = 0;
        RandomAnswer = 0;
        const ObjectEffectServices services{RecordBusy,  RecordOnce,    RecordDelayed,
                                            RecordSleep, RecordTrigger, RecordRandom};
        SetObjectEffectServices(&services);
    }
    void RecordFrames() { SetTransitionFrameHook(RecordFrame, nullptr); }
    // The expected window: the old page with a bw x bh rectangle of rgb at (x, y), its picture
    // read from (ox, oy) on. Nothing is clipped here, so callers pass the part that lies inside
    // the window.
    std::vector<uint32_t> With(int x, int y, int bw, int bh, uint32_t (*rgb)(int, int), int ox = 0,
                               int oy = 0) {
        std::vector<uint32_t> page = Picture(OldPixel);
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
                page[size_t(y + j) * w + x + i] = rgb(i + ox, j + oy);
        return page;
    }
};

struct SoundCase {
    const char *name;
    int loaded, startDelay, busy;
    std::vector<std::string> events;
};

// The sign of startDelay chooses the side that waits. At 5 the sound is handed over as a delayed
// one and the effect goes on at once; at -5 the sound starts and the launcher sleeps 5 x 100 = 500
// ms. With 19 busy channels the sound still plays, with 20 it is dropped, but trigger and picture
// follow all the same. Without a loaded sound the channels are not even asked about.
const SoundCase kSoundCases[] = {
    {"sound at once", 1, 0, 0, {"busy all", "once 0 0", "trigger 2", "frame"}},
    {"sound half a second after the effect starts",
     1,
     5,
     0,
     {"busy all", "delayed 0 0 0", "trigger 2", "frame"}},
    {"pause half a second after the sound",
     1,
     -5,
     0,
     {"busy all", "once 0 0", "sleep 500", "trigger 2", "frame"}},
    {"nineteen channels busy", 1, 0, 19, {"busy all", "once 0 0", "trigger 2", "frame"}},
    {"twenty channels busy", 1, 0, 20, {"busy all", "trigger 2", "frame"}},
    {"no sound", 0, 0, 0, {"trigger 2", "frame"}},
};

class LauncherSound : public LauncherTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(LauncherSound, SoundThenTriggerThenPicture) {
    const SoundCase &c = GetParam();
    // Show and hide must give the same order of events. Each round opens a window of its own and
    // ends with TearDown, so that the second starts from fresh state.
    for (int hide = 0; hide < 2; ++hide) {
        Start();
        RecordFrames();
        BusyAnswer = c.busy;
        Block object = MakeBlock(30, 20, ObjectPixel);
        EffectDescriptor e{};
        e.code = -4;
        e.step = 1;
        e.sound.loaded = static_cast<uint16_t>(c.loaded);
        e.sound.startDelay = static_cast<int16_t>(c.startDelay);
        e.trigger.kind = 2;
        const EffectDescriptor before = e;
        if (hide)
            PlayObjectHideEffect(windowDc, object.dc, object.bitmap, &e, 10, 10, 30, 20, object.bytes);
        else
            PlayObjectShowEffect(windowDc, object.dc, object.bitmap, &e, 10, 10, 30, 20, object.bytes);
        // The effect goes on to log later frames, so the list is cut to the expected length and
        // the comparison ends at the first frame. A list that is too short is left short and still
        // fails.
        Events.resize(std::min<size_t>(Events.size(), c.events.size()));
        EXPECT_EQ(Events, c.events) << (hide ? "hide" : "show");
        EXPECT_EQ(std::memcmp(&before, &e, sizeof e), 0) << "the entry is left as it was";
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, LauncherSound, ::testing::ValuesIn(kSoundCases),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(LauncherTest, ShowClipsToThePage) {
    Start(24);
    Block object = MakeBlock(100, 20, ObjectPixel);
    EffectDescriptor e{};
    e.code = -8;
    e.step = 2;
    // Columns -30 to 69 are asked for, so 30 columns fall off on the left. The remaining 70 must
    // start with object column 30, hence the offset of 30 in the expected picture.
    PlayObjectShowEffect(windowDc, object.dc, object.bitmap, &e, -30, 10, 100, 20, object.bytes);
    EXPECT_EQ(log.delays, 3);
    EXPECT_TRUE(WindowPixels() == With(0, 10, 70, 20, ObjectPixel, 30)) << "the right 70 columns at 0";

    // Wholly off the page: nothing.
    ShowOldPage();
    // The window and the frame counts still hold the first run, so both are reset before checking
    // that nothing is drawn.
    log = FrameLog();
    PlayObjectShowEffect(windowDc, object.dc, object.bitmap, &e, 10, 150, 100, 20, object.bytes);
    EXPECT_EQ(log.delays, 0);
    EXPECT_TRUE(WindowPixels() == Picture(OldPixel));
}

TEST_F(LauncherTest, HideClipsToThePage) {
    Start(24);
    Block object = MakeBlock(100, 20, ObjectPixel);
    Block background = MakeBlock(100, 20, BackgroundPixel);
    // A hide starts with the object on the page, so its visible part is put there first. From
    // (150, 90) the 200 x 100 window has room for 50 of the 100 columns and 10 of the 20 rows.
    BitBlt(windowDc, 150, 90, 50, 10, object.dc, 0, 0, SRCCOPY);
    EffectDescriptor e{};
    e.code = -26;
    e.step = 2;
    PlayObjectHideEffect(windowDc, background.dc, background.bitmap, &e, 150, 90, 100, 20, background.bytes);
    EXPECT_EQ(log.delays, 5);
    EXPECT_TRUE(WindowPixels() == With(150, 90, 50, 10, BackgroundPixel));
}

TEST_F(LauncherTest, RandomCodesPickAnAnimation) {
    // For -99 the pick is -(2 + random % 25), which covers -2 to -26: 0 gives -2, 24 gives -26,
    // and 32767 leaves 17 and gives -19. For -199 a 3 gives -105, the same rule moved on by 100.
    // Other codes, 0 and positive ones included, come back unchanged.
    EXPECT_EQ(PickObjectAnimationCode(-99, 0), -2);
    EXPECT_EQ(PickObjectAnimationCode(-99, 24), -26);
    EXPECT_EQ(PickObjectAnimationCode(-99, 32767), -(2 + 32767 % 25));
    EXPECT_EQ(PickObjectAnimationCode(-199, 3), -105);
    EXPECT_EQ(PickObjectAnimationCode(-98, 3), -98);
    EXPECT_EQ(PickObjectAnimationCode(99, 3), 99);
    EXPECT_EQ(PickObjectAnimationCode(0, 3), 0);

    Start();
    RandomAnswer = 16; // -99 becomes the zoom, whose end frame is not waited for
    Block object = MakeBlock(30, 20, ObjectPixel);
    EffectDescriptor e{};
    e.code = -99;
    e.step = 3;
    PlayObjectShowEffect(windowDc, object.dc, object.bitmap, &e, 10, 10, 30, 20, object.bytes);
    EXPECT_EQ(log.delays, 3);
    // The pick is used for this run alone; the entry keeps its random code and can give another
    // animation next time.
    EXPECT_EQ(e.code, -99);
    EXPECT_TRUE(WindowPixels() == With(10, 10, 30, 20, ObjectPixel));
}

class LauncherMask : public LauncherTest, public ::testing::WithParamInterface<int> {};

TEST_P(LauncherMask, CrossFadeOfTheObject) {
    Start(GetParam());
    // The odd width makes the 24-bit rows carry a spare pixel, which must not show up in the
    // picture. At x = 170 the 31 columns reach to 200, one past the last column of the window, so
    // 30 are expected.
    Block object = MakeBlock(31, 20, ObjectPixel);
    EffectDescriptor e{};
    e.code = 2;
    e.step = 36;
    PlayObjectShowEffect(windowDc, object.dc, object.bitmap, &e, 170, 10, 31, 20, object.bytes);
    EXPECT_EQ(log.delays, 9);
    // The mask path passes the rectangle unclipped; the window keeps what lies on it.
    EXPECT_TRUE(WindowPixels() == With(170, 10, 30, 20, ObjectPixel));
}

TEST_P(LauncherMask, MissingMaskStillShowsAndHides) {
    Start(GetParam());
    Block object = MakeBlock(30, 20, ObjectPixel);
    Block background = MakeBlock(30, 20, BackgroundPixel);
    EffectDescriptor e{};
    // The program folder is new and this test writes no mask into it, so number 5000 has no
    // picture. The object must then appear, or give way to the background, in one go without a
    // frame.
    e.code = 5000;
    e.step = 60;
    PlayObjectShowEffect(windowDc, object.dc, object.bitmap, &e, 10, 10, 30, 20, object.bytes);
    EXPECT_TRUE(WindowPixels() == With(10, 10, 30, 20, ObjectPixel)) << "shown without its effect";
    PlayObjectHideEffect(windowDc, background.dc, background.bitmap, &e, 10, 10, 30, 20, background.bytes);
    EXPECT_TRUE(WindowPixels() == With(10, 10, 30, 20, BackgroundPixel)) << "hidden without its effect";
    EXPECT_EQ(log.delays, 0);
}

TEST_P(LauncherMask, CorruptMaskFileStillShows) {
    Start(GetParam());
    std::FILE *f = std::fopen(MaskPath(7, "EFT").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // A text line and three bytes are all the file has, so it can be found but gives no usable
    // mask.
    std::fputs("KELMORA Effect Mask V1.0\r\n\x01\x02\x03", f);
    std::fclose(f);
    Block object = MakeBlock(30, 20, ObjectPixel);
    EffectDescriptor e{};
    e.code = 7;
    e.step = 60;
    PlayObjectShowEffect(windowDc, object.dc, object.bitmap, &e, 10, 10, 30, 20, object.bytes);
    EXPECT_TRUE(WindowPixels() == With(10, 10, 30, 20, ObjectPixel));
}

TEST_P(LauncherMask, TruncatedMaskPictureStillHides) {
    Start(GetParam());
    // The complete picture gets another name, and just its first third is stored as mask 8. The
    // file thus begins like a proper JPEG and breaks off in the middle, which a decoder notices
    // later than a wrong header.
    const std::string whole = folder + "/whole.jpg";
    ASSERT_TRUE(WritePicture(whole, 64, 48, ObjectPixel, FILE_JPEG));
    std::vector<char> bytes(std::filesystem::file_size(whole));
    std::FILE *f = std::fopen(whole.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    f = std::fopen(MaskPath(8, "JPG").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() / 3, f);
    std::fclose(f);
    Block object = MakeBlock(30, 20, ObjectPixel);
    Block background = MakeBlock(30, 20, BackgroundPixel);
    BitBlt(windowDc, 10, 10, 30, 20, object.dc, 0, 0, SRCCOPY);
    EffectDescriptor e{};
    e.code = 8;
    e.step = 60;
    PlayObjectHideEffect(windowDc, background.dc, background.bitmap, &e, 10, 10, 30, 20, background.bytes);
    EXPECT_TRUE(WindowPixels() == With(10, 10, 30, 20, BackgroundPixel));
}

INSTANTIATE_TEST_SUITE_P(Depths, LauncherMask, ::testing::Values(32, 24),
                         [](const auto &info) { return "Depth" + std::to_string(info.param); });

} // namespace
} // namespace fxtest
