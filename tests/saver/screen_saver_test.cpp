// TavirexS: the player started from the profile's folder, the set-up recorded, the
// settings, the preview and the folder values it refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/window_state.h"
#include "saver/screen_saver.h"
#include "tests/saver/saver_fixture.h"
#include "tests/saver/stand_in_player.h"

namespace {

constexpr const char *kNoFolderText = "Please make screen saver with Orvane Tavirex and run Quilsaver.EXE.";
constexpr const char *kNoFolderCaption = "Quilsaver directory not assigned!";

int RunSaver(const char *commandLine) {
    std::string line = commandLine;
    return ScreenSaverWinMain(PlatInstance(), 0, line.data(), SW_SHOWNORMAL);
}

// Long enough for a player that was started to have written its record.
void GiveAPlayerTime() {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

} // namespace

// Where the player is looked for: the folder as the user wrote it, through the drive
// mapping and without regard to case; the default folder when the key is missing.
struct FolderCase {
    const char *name;
    const char *profileLine;  // "%s" stands for the test folder; null: no key
    const char *driveC;       // TAVIREX_DRIVE_C: "%s" for the test folder; null: unset
    const char *playerFolder; // where the player lies, under the test folder
};

class SaverRunTest : public SaverTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SaverRunTest, StartsThePlayerInItsFolderAndRecordsSetupWhenAKeyEndsIt) {
    const FolderCase &c = GetParam();
    auto fill = [&](const char *t) {
        std::string s = t;
        size_t at = s.find("%s");
        if (at != std::string::npos)
            s.replace(at, 2, dir_.path);
        return s;
    };
    systest::ScopedEnv drive("TAVIREX_DRIVE_C", c.driveC ? fill(c.driveC).c_str() : nullptr);
    std::string folder = MakeFolder(c.playerFolder);
    ASSERT_TRUE(InstallStandInPlayer(folder));
    WriteProfile(c.profileLine ? "[OrvaneTavirex]\n" + fill(c.profileLine) + "\n" : "[Other]\nx=1\n");

    // Checked only while the saver is there: an ended saver ends its loop.
    bool aliveAfterKey = false;
    RunSteps({[] { plat::InputKey(VK_SPACE, true); },
              [&] {
                  aliveAfterKey = IsWindow(hMainWindow) != FALSE;
                  if (aliveAfterKey)
                      DestroyWindow(hMainWindow);
              }});
    EXPECT_EQ(RunSaver("/s"), 0);
    EXPECT_FALSE(aliveAfterKey) << "a key ends the saver";

    std::vector<StandInRecord> r = WaitForStandInRecords(folder, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(RealPath(r[0].folder), RealPath(folder)) << "the player runs in its folder";
    ASSERT_EQ(r[0].args.size(), 1u) << "the player gets its path alone";
    EXPECT_EQ(RealPath(r[0].args[0]), RealPath(folder + "/Quilsaver.EXE"));
    EXPECT_EQ(ProfileValue("SaverSetup"), "Done");
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SaverRunTest,
    ::testing::Values(FolderCase{"NativeFolder", "ScreenSaverDir=%s/pkg", nullptr, "pkg"},
                      FolderCase{"DriveLetterAnyCase", "ScreenSaverDir=C:\\PACKAGES\\Show", "%s",
                                 "packages/show"},
                      FolderCase{"MissingKeyUsesDefault", nullptr, "%s", "Tavirex"},
                      FolderCase{"DefaultFolderAnyCase", nullptr, "%s", "tavirex"}),
    [](const ::testing::TestParamInfo<FolderCase> &i) { return std::string(i.param.name); });

// An empty value and one too long for the player's path give the box, start nothing,
// and end the saver, which records its set-up as every ending does.
struct RefusedCase {
    const char *name;
    size_t folderLength; // 0: the key is present and empty
};

class SaverRefusedTest : public SaverTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SaverRefusedTest, ShowsTheBoxStartsNothingAndEnds) {
    const RefusedCase &c = GetParam();
    std::string folder = MakeFolder("pkg");
    ASSERT_TRUE(InstallStandInPlayer(folder));
    std::string value;
    if (c.folderLength) {
        // The real folder, padded with "/." to the length: it names the folder still.
        value = folder;
        while (value.size() + 2 <= c.folderLength)
            value += "/.";
        while (value.size() < c.folderLength)
            value += "/";
    }
    WriteProfile("[OrvaneTavirex]\nScreenSaverDir=" + value + "\n");
    TestQueueMessageBoxAnswer(IDOK);
    bool stillThere = false;
    RunSteps({[&] {
        stillThere = IsWindow(hMainWindow) != FALSE;
        if (stillThere)
            DestroyWindow(hMainWindow);
    }});
    EXPECT_EQ(RunSaver("/s"), 0);
    EXPECT_FALSE(stillThere);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, kNoFolderText);
    EXPECT_EQ(box.caption, kNoFolderCaption);
    EXPECT_EQ(box.flags, UINT(MB_OK));
    EXPECT_NE(box.owner, HWND(0)) << "owned by the saver window";
    EXPECT_EQ(ProfileValue("SaverSetup"), "Done");
    GiveAPlayerTime();
    EXPECT_TRUE(ReadStandInRecords(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(Values, SaverRefusedTest,
                         ::testing::Values(RefusedCase{"Empty", 0}, RefusedCase{"OneTooLong", 242},
                                           RefusedCase{"LongerThanTheProfileRead", 400}),
                         [](const ::testing::TestParamInfo<RefusedCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(SaverTest, FolderOfTheLongestLengthThatFitsStillStartsThePlayer) {
    std::string folder = MakeFolder("pkg");
    ASSERT_TRUE(InstallStandInPlayer(folder));
    std::string value = folder;
    while (value.size() + 2 <= 241)
        value += "/.";
    while (value.size() < 241)
        value += "/";
    ASSERT_EQ(value.size(), 241u);
    WriteProfile("[OrvaneTavirex]\nScreenSaverDir=" + value + "\n");
    RunSteps({[] { plat::InputKey(VK_ESCAPE, true); },
              [] {
                  if (IsWindow(hMainWindow))
                      DestroyWindow(hMainWindow);
              }});
    EXPECT_EQ(RunSaver("/s"), 0);
    EXPECT_EQ(WaitForStandInRecords(folder, 1).size(), 1u);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST(SaverPlayerPath, IsBuiltOnlyWhenFolderNameAndZeroFit) {
    struct Case {
        size_t length;
        bool built;
    };
    // 256 characters: folder + '\' + "Quilsaver.EXE" (13) + zero.
    const Case cases[] = {{0, false}, {1, true}, {241, true}, {242, false}, {254, false}, {300, false}};
    for (const Case &c : cases) {
        std::string folder(c.length, 'a');
        char path[kSaverPathSize];
        std::memset(path, 'x', sizeof(path));
        BOOL ok = BuildPlayerPath(folder.c_str(), path);
        EXPECT_EQ(ok != FALSE, c.built) << c.length;
        if (c.built)
            EXPECT_EQ(std::string(path), folder + "\\Quilsaver.EXE") << c.length;
        else
            EXPECT_EQ(path[0], 0) << c.length;
    }
}

// The settings, whichever way they are asked for, record the set-up, show nothing and
// start nothing.
TEST_F(SaverTest, SettingsRecordSetupShowNothingAndStartNothing) {
    std::string folder = MakeFolder("pkg");
    ASSERT_TRUE(InstallStandInPlayer(folder));
    for (const char *line : {"/c", "-C", "/c:1234", "", "/x"}) {
        WriteProfile("[OrvaneTavirex]\nScreenSaverDir=" + folder + "\n");
        bool dialogShown = false;
        RunSteps({[&] { dialogShown = FindWindowA("#32770", nullptr) != 0; }});
        EXPECT_EQ(RunSaver(line), 0) << line;
        EXPECT_EQ(ProfileValue("SaverSetup"), "Done") << line;
        EXPECT_FALSE(dialogShown) << line;
        EXPECT_EQ(FindWindowA("#32770", nullptr), HWND(0)) << line;
        EXPECT_EQ(FindWindowA("WindowsScreenSaverClass", nullptr), HWND(0)) << line;
        KillTimer(0, timer_);
        timer_ = 0;
    }
    EXPECT_EQ(TestMessageBoxCount(), 0);
    GiveAPlayerTime();
    EXPECT_TRUE(ReadStandInRecords(folder).empty());
}

// The settings dialog's resource: the picture, the text and the OK button.
TEST_F(SaverTest, SettingsDialogTemplateHoldsLogoTextAndButton) {
    const DialogTemplateDef *t = FindDialogTemplate(MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->itemCount, 3);
    EXPECT_STREQ(t->items[0].text, "TAVIREXLOGO");
    EXPECT_EQ(t->items[0].style & SS_TYPEMASK, DWORD(SS_BITMAP));
    EXPECT_STREQ(t->items[1].text, "Orvane Tavirex Version 1.0");
    EXPECT_STREQ(t->items[2].text, "OK(&O)");
    EXPECT_EQ(t->items[2].id, IDOK);
    EXPECT_NE(std::strstr(t->caption, "Orvane Tavirex"), nullptr);
    EXPECT_NE(std::strstr(t->caption, "Screen Saver"), nullptr);
}

// The dialog procedure ends the dialog with 1 on its opening, its closing and its OK.
TEST_F(SaverTest, SettingsDialogEndsOnOpeningClosingAndOk) {
    for (UINT message : {UINT(WM_CLOSE), UINT(WM_COMMAND)}) {
        WriteProfile("");
        INT_PTR result = -2;
        // A stand-in dialog whose opening is left alone, so the later message is the one.
        auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
            if (m == WM_INITDIALOG)
                return TRUE;
            return ScreenSaverConfigureDialog(d, m, w, l);
        };
        TestQueueDialogAnswer(MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE), 7, [&](HWND d) {
            EXPECT_EQ(ProfileValue("SaverSetup"), "<missing>");
            SendMessageA(d, message, message == WM_COMMAND ? MAKEWPARAM(IDOK, BN_CLICKED) : 0, 0);
        });
        result = DialogBoxParamA(PlatInstance(), MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE), 0, proc, 0);
        EXPECT_EQ(result, 1) << message;
        EXPECT_EQ(ProfileValue("SaverSetup"), "Done") << message;
    }
    // Every message is answered TRUE.
    EXPECT_EQ(ScreenSaverConfigureDialog(0, WM_PAINT, 0, 0), TRUE);
    EXPECT_EQ(RegisterDialogClasses(PlatInstance()), TRUE);
}

// A preview in a window of ours: the saver window fills it, does not start the player,
// and records the set-up when the window it sits in goes.
TEST_F(SaverTest, PreviewDoesNotStartThePlayer) {
    std::string folder = MakeFolder("pkg");
    ASSERT_TRUE(InstallStandInPlayer(folder));
    WriteProfile("[OrvaneTavirex]\nScreenSaverDir=" + folder + "\n");
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 10, 10, 152, 112, 0, 0,
                                PlatInstance(), nullptr);
    ASSERT_NE(host, HWND(0));
    BOOL preview = FALSE;
    HWND saver = 0;
    RunSteps({[&] {
        preview = fChildPreview;
        saver = hMainWindow;
        DestroyWindow(host);
    }});
    EXPECT_EQ(RunSaver(("/p " + std::to_string(host)).c_str()), 0);
    EXPECT_TRUE(preview);
    EXPECT_NE(saver, HWND(0));
    EXPECT_EQ(ProfileValue("SaverSetup"), "Done");
    EXPECT_EQ(TestMessageBoxCount(), 0);
    GiveAPlayerTime();
    EXPECT_TRUE(ReadStandInRecords(folder).empty());
}

// Without a window of this process to go in, a preview shows nothing and records nothing.
TEST_F(SaverTest, PreviewWithoutItsWindowAndPasswordDoNothing) {
    WriteProfile("[OrvaneTavirex]\nScreenSaverDir=" + MakeFolder("pkg") + "\n");
    EXPECT_EQ(RunSaver("/p 123456"), 1);
    EXPECT_EQ(RunSaver("/p"), 1);
    EXPECT_EQ(RunSaver("/a"), 0);
    EXPECT_EQ(RunSaver("/a 123456"), 0);
    EXPECT_EQ(ProfileValue("SaverSetup"), "<missing>");
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// A player that is not there leaves a blank saver that ends on input; nothing is said.
TEST_F(SaverTest, MissingPlayerLeavesABlankSaverThatEndsOnInput) {
    WriteProfile("[OrvaneTavirex]\nScreenSaverDir=" + MakeFolder("empty") + "\n");
    bool aliveBeforeClick = false, aliveAfterClick = false;
    RunSteps({[&] {
                  aliveBeforeClick = IsWindow(hMainWindow) != FALSE;
                  plat::InputMouseButton(0, true, 500, 400);
              },
              [&] {
                  aliveAfterClick = IsWindow(hMainWindow) != FALSE;
                  if (aliveAfterClick)
                      DestroyWindow(hMainWindow);
              }});
    EXPECT_EQ(RunSaver("/s"), 0);
    EXPECT_TRUE(aliveBeforeClick);
    EXPECT_FALSE(aliveAfterClick);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_EQ(ProfileValue("SaverSetup"), "Done");
}
