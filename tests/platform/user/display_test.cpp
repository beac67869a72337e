/*
 * Checks the emulated display settings: which modes are listed, which requests are accepted or
 * refused, and what the current mode, depth and size report afterwards. Each test first builds a
 * DisplayFixture, which writes a start mode into the global platform settings and resets the
 * display so that it takes effect. The tests then send DEVMODEA requests through
 * ChangeDisplaySettingsA and read the result back through EnumDisplaySettingsA and the platform's
 * own getters. Settings and display are state shared by the whole process, so the fixture's
 * destructor restores both.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/user/display.h"
#include "platform/user/window_state.h"
#include "platform/settings.h"

namespace {

// Sets the start mode and mode table for one test and puts the display back after.
struct DisplayFixture {
    // The copy is made by the member initializer, which runs before the constructor body
    // overwrites the settings.
    plat::PlatSettings saved = plat::Settings();
    DisplayFixture(int w, int h, int bpp) {
        plat::Settings().startMode = plat::DisplayModeSetting{w, h, bpp};
        // An empty list selects the built-in table. A test that wants its own modes has to set
        // them after building the fixture, or they are cleared here.
        plat::Settings().modes.clear();
        // The reset takes its start mode from the settings, so it has to come after they are
        // written.
        DisplayResetForTests();
    }
    ~DisplayFixture() {
        // The settings go back first, because the reset below reads the start mode from them.
        plat::Settings() = saved;
        DisplayResetForTests(); // the virtual screen back to the usual start size too
    }
};

DEVMODEA Current() {
    DEVMODEA dm;
    // The junk fill shows up any member the call leaves unwritten; a zeroed structure would hide
    // it. The dmDriverExtra check in the switch test relies on this.
    std::memset(&dm, 0xAB, sizeof(dm));
    EXPECT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm));
    return dm;
}

// Names the frequency as well as size and depth, at 60 Hz, the rate the table lists. Tests that
// need another rate overwrite dmDisplayFrequency afterwards.
DEVMODEA Request(DWORD w, DWORD h, DWORD bpp) {
    DEVMODEA dm;
    std::memset(&dm, 0, sizeof(dm));
    dm.dmSize = sizeof(dm);
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    dm.dmPelsWidth = w;
    dm.dmPelsHeight = h;
    dm.dmBitsPerPel = bpp;
    dm.dmDisplayFrequency = 60;
    return dm;
}

} // namespace

TEST(Display, StandardTableAt24And32BitsAnd60Hz) {
    DisplayFixture fx(1024, 768, 32);
    DEVMODEA dm;
    int count = 0;
    // The count doubles as the mode index, so the loop ends at the first index past the table: 0
    // to 15 succeed, 16 fails and the count is 16.
    while (EnumDisplaySettingsA(nullptr, count, &dm)) {
        EXPECT_EQ(dm.dmSize, 148);
        EXPECT_EQ(dm.dmFields, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY);
        EXPECT_EQ(dm.dmDisplayFrequency, 60u);
        EXPECT_EQ(dm.dmDisplayFlags, 0u);
        EXPECT_TRUE(dm.dmBitsPerPel == 24 || dm.dmBitsPerPel == 32);
        count++;
        // Stops the test if the listing never reports its end.
        ASSERT_LT(count, 256);
    }
    EXPECT_EQ(count, 16);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &dm));
    EXPECT_EQ(dm.dmPelsWidth, 640u);
    EXPECT_EQ(dm.dmPelsHeight, 480u);
    EXPECT_EQ(dm.dmBitsPerPel, 24u);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 15, &dm));
    EXPECT_EQ(dm.dmPelsWidth, 1600u);
    EXPECT_EQ(dm.dmPelsHeight, 1200u);
    EXPECT_EQ(dm.dmBitsPerPel, 32u);
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 16, &dm));
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 0, nullptr));
}

TEST(Display, ModesFromSettingsReplaceTheTable) {
    DisplayFixture fx(800, 600, 32);
    // No reset follows, so the calls below show that the list is read from the settings when it is
    // needed.
    plat::Settings().modes = {{800, 600, 32}, {1024, 768, 24}};
    DEVMODEA dm;
    EXPECT_TRUE(EnumDisplaySettingsA(nullptr, 1, &dm));
    EXPECT_EQ(dm.dmPelsWidth, 1024u);
    EXPECT_EQ(dm.dmBitsPerPel, 24u);
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 2, &dm));
    // The list has 1024x768 at 24 bits only. Size and depth must match the same entry, so 32 bits
    // is refused although 800x600 offers it.
    DEVMODEA want = Request(1024, 768, 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&want, 0), DISP_CHANGE_BADMODE);
}

TEST(Display, SwitchChangesCurrentModeDepthAndScreen) {
    DisplayFixture fx(800, 600, 32);
    DEVMODEA cur = Current();
    EXPECT_EQ(cur.dmPelsWidth, 800u);
    EXPECT_EQ(cur.dmPelsHeight, 600u);
    EXPECT_EQ(cur.dmDisplayFrequency, 60u);
    EXPECT_EQ(cur.dmDriverExtra, 0); // the rest is zeroed

    DEVMODEA want = Request(1024, 768, 24);
    EXPECT_EQ(ChangeDisplaySettingsA(&want, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current().dmPelsWidth, 800u); // a test changes nothing
    EXPECT_EQ(plat::DisplayBpp(), 32);

    EXPECT_EQ(ChangeDisplaySettingsA(&want, 0), DISP_CHANGE_SUCCESSFUL);
    cur = Current();
    EXPECT_EQ(cur.dmPelsWidth, 1024u);
    EXPECT_EQ(cur.dmPelsHeight, 768u);
    EXPECT_EQ(cur.dmBitsPerPel, 24u);
    EXPECT_EQ(plat::DisplayBpp(), 24);
    EXPECT_EQ(DisplayCurrentWidth(), 1024);
    EXPECT_EQ(DisplayCurrentHeight(), 768);
    // The registry mode follows the switch too, although the flags were 0 and not
    // CDS_UPDATEREGISTRY.
    DEVMODEA reg;
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &reg));
    EXPECT_EQ(reg.dmPelsWidth, 1024u);

    // Only the depth named: width and height stay.
    DEVMODEA depth;
    // Width and height stay 0 here and their bits are missing from dmFields. Were they read
    // anyway, the request would be for 0x0, which is refused as a bad mode.
    std::memset(&depth, 0, sizeof(depth));
    depth.dmSize = sizeof(depth);
    depth.dmFields = DM_BITSPERPEL;
    depth.dmBitsPerPel = 32;
    EXPECT_EQ(ChangeDisplaySettingsA(&depth, CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current().dmPelsWidth, 1024u);
    EXPECT_EQ(plat::DisplayBpp(), 32);

    // NULL goes back to the start mode.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current().dmPelsWidth, 800u);
    EXPECT_EQ(Current().dmPelsHeight, 600u);
}

TEST(Display, BadModesAreRefusedAndChangeNothing) {
    DisplayFixture fx(1024, 768, 32);
    struct Case {
        // Each case breaks one thing: a depth outside the table, a size outside it, a rate other
        // than 60 Hz, and a size of zero that dmFields does name.
        DWORD w, h, bpp, hz;
    } cases[] = {{1024, 768, 16, 60}, {1000, 700, 32, 60}, {1024, 768, 32, 75}, {0, 0, 32, 60}};
    for (auto &c : cases) {
        DEVMODEA dm = Request(c.w, c.h, c.bpp);
        dm.dmDisplayFrequency = c.hz;
        EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_TEST), DISP_CHANGE_BADMODE) << c.w << "x" << c.h;
        EXPECT_EQ(ChangeDisplaySettingsA(&dm, 0), DISP_CHANGE_BADMODE) << c.w << "x" << c.h;
    }
    EXPECT_EQ(Current().dmPelsWidth, 1024u);
    EXPECT_EQ(plat::DisplayBpp(), 32);
    DEVMODEA dflt = Request(640, 480, 24);
    // The frequency bit is still set in dmFields, so it is the value 0 that is accepted as no
    // preference, where 75 was refused.
    dflt.dmDisplayFrequency = 0; // "default frequency" as older callers pass it
    EXPECT_EQ(ChangeDisplaySettingsA(&dflt, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
}

TEST(Display, StartModeOutsideTheTableIsReportedAsItIs) {
    // The table holds 24 and 32 bits only, so this start mode is one that an explicit request
    // could not select.
    DisplayFixture fx(1024, 768, 16);
    DEVMODEA cur = Current();
    EXPECT_EQ(cur.dmBitsPerPel, 16u);
    EXPECT_EQ(plat::DisplayBpp(), 16);
    DEVMODEA dm;
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &dm); i++)
        EXPECT_NE(dm.dmBitsPerPel, 16u);
    DEVMODEA want = Request(1024, 768, 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&want, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(plat::DisplayBpp(), 32);
    // Going back with NULL succeeds and restores 16 bits, so the start mode does not have to be in
    // the table.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(plat::DisplayBpp(), 16);
}
