// Full screen and the display log: the state kept headless, what the backend was told, and
// the log of mode changes and full-screen switches.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/user/display.h"
#include "tests/platform/headless_fixture.h"

namespace {

class DisplayFullScreenTest : public HeadlessTest {};

// dmFields names only size and depth, so a request built here says nothing about frequency; the
// memset leaves every member not set below at zero.
DEVMODEA ModeOf(int width, int height, int bits) {
    DEVMODEA dm;
    std::memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    dm.dmPelsWidth = static_cast<DWORD>(width);
    dm.dmPelsHeight = static_cast<DWORD>(height);
    dm.dmBitsPerPel = static_cast<DWORD>(bits);
    return dm;
}

TEST_F(DisplayFullScreenTest, FullScreenIsKeptAndShownAndStartsOff) {
    EXPECT_FALSE(DisplayFullScreen());
    EXPECT_FALSE(TestOsWindow().fullScreen);
    DisplaySetFullScreen(TRUE);
    EXPECT_TRUE(DisplayFullScreen());
    EXPECT_TRUE(TestOsWindow().fullScreen);
    DisplaySetFullScreen(FALSE);
    EXPECT_FALSE(DisplayFullScreen());
    EXPECT_FALSE(TestOsWindow().fullScreen);
    // Full screen is switched on again so that the reset has something to undo; from the off state
    // the last check would pass even if the reset did nothing.
    DisplaySetFullScreen(TRUE);
    DisplayResetForTests();
    EXPECT_FALSE(DisplayFullScreen()) << "a reset starts windowed";
}

TEST_F(DisplayFullScreenTest, TheLogHoldsModeChangesAndSwitchesWhileRecording) {
    DEVMODEA play = ModeOf(800, 600, 32);
    DEVMODEA edit = ModeOf(1024, 768, 32);
    ASSERT_EQ(ChangeDisplaySettingsA(&play, 0), DISP_CHANGE_SUCCESSFUL); // not recorded
    TestRecordDisplay(true);
    EXPECT_TRUE(TestTakeDisplayLog().empty()) << "a fresh log";
    ASSERT_EQ(ChangeDisplaySettingsA(&edit, CDS_TEST), DISP_CHANGE_SUCCESSFUL); // a check only
    // The unrecorded call already set 800x600 and the CDS_TEST call left it alone, so this asks
    // for the mode in force. It is still logged, as log[0], whereas a repeated full-screen switch
    // is not.
    ASSERT_EQ(ChangeDisplaySettingsA(&play, 0), DISP_CHANGE_SUCCESSFUL);
    DisplaySetFullScreen(TRUE);
    DisplaySetFullScreen(TRUE); // no change: no entry
    DisplaySetFullScreen(FALSE);
    DEVMODEA bad = ModeOf(1000, 600, 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&bad, 0), DISP_CHANGE_BADMODE);
    ASSERT_EQ(ChangeDisplaySettingsA(&edit, 0), DISP_CHANGE_SUCCESSFUL);
    std::vector<DisplayLogEntry> log = TestTakeDisplayLog();
    // The four entries are the 800x600 change, the switch on, the switch off and the 1024x768
    // change. The CDS_TEST check, the repeated TRUE and the refused 1000x600 leave none.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FALSE(log[0].fullScreenSwitch);
    EXPECT_EQ(log[0].width, 800);
    EXPECT_EQ(log[0].height, 600);
    EXPECT_EQ(log[0].bpp, 32);
    EXPECT_TRUE(log[1].fullScreenSwitch);
    EXPECT_TRUE(log[1].fullScreen);
    // A switch entry also carries the size of the mode in force when it happened.
    EXPECT_EQ(log[1].width, 800);
    EXPECT_TRUE(log[2].fullScreenSwitch);
    EXPECT_FALSE(log[2].fullScreen);
    EXPECT_FALSE(log[3].fullScreenSwitch);
    EXPECT_EQ(log[3].width, 1024);
    EXPECT_TRUE(TestTakeDisplayLog().empty()) << "taking empties it";
    TestRecordDisplay(false);
    // This goes from 1024x768 to 800x600, a real change, so the log stays empty because recording
    // is off.
    ASSERT_EQ(ChangeDisplaySettingsA(&play, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(TestTakeDisplayLog().empty());
}

} // namespace
