// The start-up display check, the play switches and the restore at exit, against the
// layer's display-mode table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "platform/user/display.h"
#include "platform/testing/testing.h"

namespace {

struct Mode {
    int width;
    int height;
    int bits;
};

// Starts the layer in one display mode with one mode table (empty: the standard table)
// and the display-mode state as a fresh program has it.
class DisplayModeTest : public ::testing::Test {
  protected:
    // Called by the tests and not from SetUp, since each needs its own start mode and table, and
    // some start the layer several times in one test.
    void Start(Mode start, std::vector<plat::DisplayModeSetting> modes = {}) {
        TestOptions opt;
        opt.mode = {start.width, start.height, start.bits};
        opt.modes = std::move(modes);
        TestStartHeadless(opt);
        started_ = true;
        // The records are globals that survive a stopped layer. With a width of 0 they read as not
        // chosen yet, which the tests for refused and first-time switches depend on.
        std::memset(&StartDisplayMode, 0, sizeof StartDisplayMode);
        std::memset(&EditDisplayMode, 0, sizeof EditDisplayMode);
        std::memset(&PlayDisplayMode, 0, sizeof PlayDisplayMode);
        std::memset(&WidestDisplayMode, 0, sizeof WidestDisplayMode);
        DisplayModeChosen = 0;
        // A known starting value: a test can then tell depth words that were set from ones that
        // were left alone.
        DisplayDepth = {32, 4};
        DetectWindowsNT();
    }
    void TearDown() override {
        // Tests that stop the layer themselves clear started_, which keeps this from stopping it a
        // second time.
        if (started_)
            TestStop();
    }
    // Asks the layer and not the program's records, so a record that was updated without a real
    // switch, or the reverse, is caught.
    static Mode Current() {
        DEVMODEA dm;
        std::memset(&dm, 0, sizeof dm);
        EXPECT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm));
        return {static_cast<int>(dm.dmPelsWidth), static_cast<int>(dm.dmPelsHeight),
                static_cast<int>(dm.dmBitsPerPel)};
    }
    bool started_ = false;
};

// Uses EXPECT for the three values, so one failure shows the whole difference.
void ExpectMode(Mode got, Mode want) {
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.bits, want.bits);
}

// Brings a stored record into the same form as Current(), so both can be compared with one
// expected mode.
Mode Of(const DEVMODEA &dm) {
    return {static_cast<int>(dm.dmPelsWidth), static_cast<int>(dm.dmPelsHeight),
            static_cast<int>(dm.dmBitsPerPel)};
}

} // namespace

TEST(DisplayResolutions, HeightsFollowTheTableAndOtherWidthsHaveNone) {
    // A result of 0 means the width is not in the table. The start-up check and the play switches
    // below refuse such widths.
    const int cases[][2] = {{640, 480},   {720, 480},   {800, 600},   {1024, 768}, {1152, 864},
                            {1280, 1024}, {1400, 1050}, {1600, 1200}, {1366, 0},   {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DisplayHeightForWidth(c[0]), c[1]) << c[0];
}

TEST_F(DisplayModeTest, WideTrueColourStartNeedsNoSwitch) {
    Start({1024, 768, 32});
    // The result is the width of the mode that will be used for editing; 0 is kept for a display
    // that cannot be used.
    EXPECT_EQ(CheckStartDisplayMode(), 1024);
    ExpectMode(Current(), {1024, 768, 32});
    ExpectMode(Of(EditDisplayMode), {1024, 768, 32});
    // Without a switch the edit mode is a byte-for-byte copy of the start mode, including fields
    // the other checks do not look at.
    EXPECT_EQ(memcmp(&EditDisplayMode, &StartDisplayMode, sizeof(DEVMODEA)), 0);
    EXPECT_EQ(DisplayModeChosen, 1);
    EXPECT_EQ(DisplayDepth.bitsPerPixel, 32);
    EXPECT_EQ(DisplayDepth.bytesPerPixel, 4);
    RestoreStartDisplayMode();
    ExpectMode(Current(), {1024, 768, 32});
}

TEST_F(DisplayModeTest, TwentyFourBitStartSetsTheDepthWords) {
    Start({1280, 1024, 24});
    EXPECT_EQ(CheckStartDisplayMode(), 1280);
    // Start() sets 32 and 4, so 24 and 3 can only come from the check itself.
    EXPECT_EQ(DisplayDepth.bitsPerPixel, 24);
    EXPECT_EQ(DisplayDepth.bytesPerPixel, 3);
}

TEST_F(DisplayModeTest, NarrowStartSwitchesTo1024AndExitRestoresIt) {
    Start({800, 600, 32});
    EXPECT_EQ(CheckStartDisplayMode(), 1024);
    ExpectMode(Current(), {1024, 768, 32}); // the start depth is preferred
    EXPECT_EQ(EditDisplayMode.dmDisplayFrequency, 60u);
    // The screen size functions must follow the switch, and go back with it after the restore.
    EXPECT_EQ(GetScreenWidth(), 1024);
    EXPECT_EQ(GetScreenHeight(), 768);
    EXPECT_EQ(DisplayModeChosen, 1);
    EXPECT_EQ(DisplayDepth.bitsPerPixel, 32);
    RestoreStartDisplayMode();
    ExpectMode(Current(), {800, 600, 32});
    EXPECT_EQ(GetScreenWidth(), 800);
}

// Which mode start-up switches to: the start depth first when it is 32, else 24 first.
TEST_F(DisplayModeTest, SwitchAtStartPicksTheDepthInOrder) {
    // An empty table stands for the layer's standard one. The last member is the expected bytes
    // per pixel, 3 or 4.
    struct Case {
        Mode start;
        std::vector<plat::DisplayModeSetting> modes;
        Mode expected;
        int bytes;
    };
    // A start at 16 bits is wide enough but lacks depth, so its own width is kept: 1280 stays 1280
    // and does not fall to 1024. A narrow start goes to 1024. In the fifth row the preferred 32
    // bits do not exist at 1024, so 24 is taken.
    const std::vector<Case> cases = {
        {{1024, 768, 16}, {}, {1024, 768, 24}, 3},
        {{1024, 768, 16}, {{1024, 768, 32}}, {1024, 768, 32}, 4},
        {{1280, 1024, 16}, {}, {1280, 1024, 24}, 3},
        {{800, 600, 24}, {}, {1024, 768, 24}, 3},
        {{800, 600, 32}, {{1024, 768, 24}, {800, 600, 32}}, {1024, 768, 24}, 3},
        {{640, 480, 32}, {{640, 480, 32}, {1024, 768, 32}}, {1024, 768, 32}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.width << "x" << c.start.bits);
        Start(c.start, c.modes);
        EXPECT_EQ(CheckStartDisplayMode(), c.expected.width);
        ExpectMode(Current(), c.expected);
        ExpectMode(Of(EditDisplayMode), c.expected);
        EXPECT_EQ(DisplayDepth.bitsPerPixel, c.expected.bits);
        EXPECT_EQ(DisplayDepth.bytesPerPixel, c.bytes);
        RestoreStartDisplayMode();
        ExpectMode(Current(), c.start);
        // Each round starts the layer afresh, so it has to be stopped here; clearing started_
        // tells TearDown that this is done.
        TestStop();
        started_ = false;
    }
}

// Unusable displays: too narrow, a width outside the table, or no true-colour mode of
// the width needed. Nothing is switched and the depth words keep their start values.
TEST_F(DisplayModeTest, UnusableDisplaysGiveZeroAndChangeNothing) {
    struct Case {
        Mode start;
        std::vector<plat::DisplayModeSetting> modes;
    };
    // The second row needs a switch for its depth, but 1366 has no height in the table. In the
    // third row 1280 is offered and still not used, because a narrow start looks for 1024 and
    // nothing wider. In the last row 1024 exists at 16 bits only.
    const std::vector<Case> cases = {
        {{600, 480, 32}, {}},
        {{1366, 768, 16}, {}},
        {{800, 600, 32}, {{640, 480, 32}, {800, 600, 32}, {1280, 1024, 32}}},
        {{800, 600, 32}, {{800, 600, 32}, {1024, 768, 16}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.width << "x" << c.start.height << "x" << c.start.bits);
        Start(c.start, c.modes);
        EXPECT_EQ(CheckStartDisplayMode(), 0);
        ExpectMode(Current(), c.start);
        EXPECT_EQ(DisplayModeChosen, 0);
        EXPECT_EQ(DisplayDepth.bitsPerPixel, 32);
        // A width of 0 shows that no edit mode was stored, not even for a moment's attempt.
        EXPECT_EQ(EditDisplayMode.dmPelsWidth, 0u);
        RestoreStartDisplayMode(); // the early exit's restore changes nothing
        ExpectMode(Current(), c.start);
        TestStop();
        started_ = false;
    }
}

TEST_F(DisplayModeTest, PlayAtAnotherWidthAndBack) {
    Start({1024, 768, 32});
    ASSERT_EQ(CheckStartDisplayMode(), 1024);
    // The switching functions answer 2 when the display was set, 1 when it already has the wanted
    // mode, and 0 when the request is refused.
    EXPECT_EQ(SwitchDisplayMode(800), 2);
    ExpectMode(Current(), {800, 600, 32});
    ExpectMode(Of(PlayDisplayMode), {800, 600, 32});
    EXPECT_EQ(ReturnToEditDisplayMode(), 2);
    ExpectMode(Current(), {1024, 768, 32});
    // The stored play mode is set again without a search.
    EXPECT_EQ(SwitchDisplayMode(800), 2);
    ExpectMode(Current(), {800, 600, 32});
    EXPECT_EQ(RestoreDisplayMode(), 2);
    ExpectMode(Current(), {1024, 768, 32});
}

TEST_F(DisplayModeTest, PlayAtTheEditWidthSwitchesOnceThenReportsNothingToDo) {
    Start({1024, 768, 32});
    ASSERT_EQ(CheckStartDisplayMode(), 1024);
    // No play mode yet: it is searched and set.
    EXPECT_EQ(SwitchDisplayMode(1024), 2);
    ExpectMode(Of(PlayDisplayMode), {1024, 768, 32});
    // Now the play mode equals the edit mode.
    EXPECT_EQ(SwitchDisplayModeToWidth(1024), 1);
    EXPECT_EQ(ReturnToEditDisplayMode(), 1);
    ExpectMode(Current(), {1024, 768, 32});
}

TEST_F(DisplayModeTest, PlayModeAtTheOtherDepthMovesTheDepthWords) {
    // At 800 the table has 24 bits only, which forces a play mode of another depth than the edit
    // mode.
    Start({1024, 768, 32}, {{1024, 768, 32}, {800, 600, 24}});
    ASSERT_EQ(CheckStartDisplayMode(), 1024);
    EXPECT_EQ(SwitchDisplayMode(800), 2);
    // The depth words have to follow the mode that is really showing, and go back to 32 and 4 on
    // the return to editing.
    EXPECT_EQ(DisplayDepth.bitsPerPixel, 24);
    EXPECT_EQ(DisplayDepth.bytesPerPixel, 3);
    EXPECT_EQ(ReturnToEditDisplayMode(), 2);
    EXPECT_EQ(DisplayDepth.bitsPerPixel, 32);
    EXPECT_EQ(DisplayDepth.bytesPerPixel, 4);
}

TEST_F(DisplayModeTest, RefusedPlayWidthsKeepTheDisplay) {
    Start({1024, 768, 32}, {{1024, 768, 32}, {800, 600, 32}});
    EXPECT_EQ(ReturnToEditDisplayMode(), 0); // no edit mode yet
    ASSERT_EQ(CheckStartDisplayMode(), 1024);
    // The first four widths have no height in the table. 1280 has one, but this display offers no
    // such mode, so it is refused at the search instead.
    for (int width : {0, 600, 639, 1366, 1280}) {
        EXPECT_EQ(SwitchDisplayMode(width), 0) << width;
        ExpectMode(Current(), {1024, 768, 32});
    }
}

TEST_F(DisplayModeTest, ExitAfterPlayRestoresTheStartMode) {
    Start({800, 600, 32});
    ASSERT_EQ(CheckStartDisplayMode(), 1024);
    // Three different modes are now in play: 800 at the start, 1024 for editing and 640 for
    // playing. The exit must go back to the first of them, not to the edit mode.
    EXPECT_EQ(SwitchDisplayMode(640), 2);
    EXPECT_EQ(ReturnToEditDisplayMode(), 2);
    RestoreStartDisplayMode();
    ExpectMode(Current(), {800, 600, 32});
}

TEST_F(DisplayModeTest, WidestModes) {
    Start({1024, 768, 32}, {{1024, 768, 32}, {1280, 1024, 32}, {1600, 1200, 24}, {800, 600, 32}});
    ASSERT_EQ(CheckStartDisplayMode(), 1024);
    // 1600 exists only at another depth than the start's.
    EXPECT_EQ(FindWidestDisplayMode(), 1280);
    EXPECT_EQ(GetWidestDisplayModeWidth(), 0); // nothing searched or set yet
    EXPECT_EQ(SwitchDisplayMode(800), 2);
    // The value grows from the play switches: it is 800 here although editing runs at 1024 and the
    // search above found 1280.
    EXPECT_EQ(GetWidestDisplayModeWidth(), 800);
    EXPECT_EQ(SwitchDisplayMode(1280), 2);
    EXPECT_EQ(GetWidestDisplayModeWidth(), 1280);
    EXPECT_EQ(SwitchDisplayMode(800), 2);
    // It keeps the largest width so far, so going back to 800 does not lower it.
    EXPECT_EQ(GetWidestDisplayModeWidth(), 1280);
}

TEST_F(DisplayModeTest, FindDisplayModeFailureClearsTheRecordWidth) {
    Start({1024, 768, 32}, {{1024, 768, 32}});
    DEVMODEA dm;
    std::memset(&dm, 0, sizeof dm);
    // A width that no mode has, so the 0 afterwards must come from the failed search. It is set
    // again before the second search, because the first one cleared it.
    dm.dmPelsWidth = 777;
    EXPECT_EQ(FindDisplayMode(800, &dm, 32), 0);
    EXPECT_EQ(dm.dmPelsWidth, 0u);
    dm.dmPelsWidth = 777;
    EXPECT_EQ(FindDisplayMode(1366, &dm, 32), 0);
    EXPECT_EQ(dm.dmPelsWidth, 0u);
    EXPECT_EQ(FindDisplayMode(1024, &dm, 24), 1); // 24 first, then 32
    ExpectMode(Of(dm), {1024, 768, 32});
    // Without a record to fill, the search gives 0, even though this width and depth exist.
    EXPECT_EQ(FindDisplayMode(1024, nullptr, 32), 0);
}
