// File > Create Auto Run... and Create Screen Saver...: the folder browser starts in the AutoRun
// folder; a cancelled browser changes nothing, a chosen folder becomes a package of the
// command's kind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/files/file_commands.h"
#include "core/settings/data_files.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "platform/commdlg/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"

namespace {

namespace fs = std::filesystem;

// The text is cut at 511 characters, and the zeroed buffer yields an empty string if the item
// gives nothing.
std::string ItemText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// One menu command and the PackageKind it must leave behind once a folder is chosen.
struct CommandCase {
    const char *name;
    void (*command)();
    int kind;
};

class PackageCommands : public ProgramFolderTest, public ::testing::WithParamInterface<CommandCase> {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The whole 256-byte members are filled, so both globals must be at least that long. The
        // same sizes are used to put them back.
        std::memcpy(savedAutoRun_, AutoRunBaseFolder, sizeof savedAutoRun_);
        std::memcpy(savedDump_, PlayDumpPath, sizeof savedDump_);
        // The folder is written with a backslash, while the tests look for it on disk as folder_ +
        // "/AutoRun".
        std::snprintf(AutoRunBaseFolder, sizeof AutoRunBaseFolder, "%s%s", GetProgramFolder(), "\\AutoRun");
        saved_ = {PanelWindows[kPanelOnAirWnd], CurrentMainPanel};
        // The on-air panel is showing: the preparation runs at once (and finds no page).
        PanelWindows[kPanelOnAirWnd] = static_cast<HWND>(0x1234);
        CurrentMainPanel = PanelWindows[kPanelOnAirWnd];
        // Zero is neither of the expected kinds, so the cancel test can tell an untouched value
        // from one the command has set.
        PackageKind = 0;
    }
    void TearDown() override {
        // The window globals go back before the base fixture takes the program folder down.
        // PackageKind ends as kPackageAutoRun, not as a saved value.
        PanelWindows[kPanelOnAirWnd] = saved_.first;
        CurrentMainPanel = saved_.second;
        PackageMode = 0;
        PackagePathMode = 0;
        PackageKind = kPackageAutoRun;
        std::memcpy(AutoRunBaseFolder, savedAutoRun_, sizeof savedAutoRun_);
        std::memcpy(PlayDumpPath, savedDump_, sizeof savedDump_);
        ProgramFolderTest::TearDown();
    }
    std::pair<HWND, HWND> saved_;
    char savedAutoRun_[256] = {};
    char savedDump_[256] = {};
};

TEST_P(PackageCommands, StartInTheAutoRunFolderAndCancelChangesNothing) {
    std::string shown;
    // The answer is queued first because the command does not return until its dialog has ended.
    // The callback plays the user and reads the start folder before cancelling.
    TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL, [&](HWND dialog) {
        shown = ItemText(dialog, kBrowseFolderId);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    GetParam().command();
    EXPECT_EQ(shown, folder_ + "/AutoRun");
    EXPECT_TRUE(fs::is_directory(folder_ + "/AutoRun"));
    EXPECT_EQ(PackageKind, 0);
    EXPECT_EQ(PackageMode, 0);
    // A Sys folder here would mean that the package had been started in the base folder itself
    // despite the cancel.
    EXPECT_FALSE(fs::exists(folder_ + "/AutoRun/Sys"));
}

TEST_P(PackageCommands, BuildAPackageOfTheirKindInTheChosenFolder) {
    // A known path lets the last check show that the command leaves PlayDumpPath with the value it
    // had.
    std::strcpy(PlayDumpPath, "C:\\Edit\\Doc.DMP");
    TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL, [](HWND dialog) {
        // Only a bare name is typed. It is taken relative to the folder the browser starts in, so
        // the package lands in AutoRun/Show.
        SetDlgItemTextA(dialog, kBrowseEditId, "Show");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    GetParam().command();
    EXPECT_EQ(PackageKind, GetParam().kind);
    // The package layout must exist even though there is no page to prepare.
    for (const char *sub : {"Sys", "GraphEft", "ResFiles"})
        EXPECT_TRUE(fs::is_directory(folder_ + "/AutoRun/Show/" + sub)) << sub;
    // With no page nothing is prepared, and package mode has ended again.
    EXPECT_EQ(PackageMode, 0);
    EXPECT_STREQ(PlayDumpPath, "C:\\Edit\\Doc.DMP");
}

// Both commands run through both tests, which makes four in all. The names contain blanks, which a
// test name may not, so they go through CaseName.
const CommandCase kCommandCases[] = {
    {"auto run", CreateAutoRunPackageCommand, kPackageAutoRun},
    {"screen saver", CreateScreenSaverPackageCommand, kPackageScreenSaver},
};
INSTANTIATE_TEST_SUITE_P(Commands, PackageCommands, ::testing::ValuesIn(kCommandCases),
                         [](const auto &info) { return CaseName(info.param.name); });

} // namespace
