// The default data files of the SYS folder and the playback base folder with packages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings/data_files.h"
#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/files/file_commands.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "presets/presets.h"
#include "platform/user/msgbox.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"

namespace {

// Pairs of table index and percent, in the order the writer reports them. Tests clear it just
// before the call they want to look at, so a comparison covers that one call and not the set-up
// calls before it.
std::vector<std::pair<int, int>> g_written;

// A free function with a global behind it, because the hook takes a plain function, which cannot
// carry a pointer to the fixture.
void Spy(int index, int percent) {
    g_written.emplace_back(index, percent);
}

// The current catalogue and library paths, as at start-up: empty, so the default files of this
// test's SYS folder are the ones tried.
void ForgetCurrentPaths() {
    // A zero first character is what marks a path as unset; the rest of each buffer keeps its old
    // bytes. The list has fourteen names, as many as the default table has entries, so a new table
    // entry needs its path added here or a path from one test leaks into the next.
    for (char *path : {GraphicEffectCatalogPath, ProgEffectCatalogPath, ObjectInCatalogPath, ObjectOutCatalogPath,
                       PageTypeCatalogPath, ShapeSetPath, ClipArtLibraryPath, ColorLibraryPath, FontLibraryPath,
                       ShapeLibraryPath, TextureLibraryPath, BackgroundLibraryPath, PageTemplateLibraryPath,
                       VideoLibraryPath})
        path[0] = 0;
}

// Each test works in the program folder of its own that ProgramFolderTest provides, calls
// CreateMissingDataFiles, and then checks two things: the reports collected by the spy and the
// files found on disk.
class DefaultDataFiles : public ProgramFolderTest {
  protected:
    // The base set-up must come first, since folder_ is used further down to build the picture
    // folder.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_written.clear();
        SetDataFileSpyForTests(Spy);
        ForgetCurrentPaths(); // a test that made the strips left them in its own folder
        // The writers draw empty library slots and missing catalogue pictures from the program's
        // own pictures, as in an installed program folder.
        SetMenuResourceFolder(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/");
        // These calls throw on failure, so a missing source picture fails the set-up itself and
        // the test body is not run, instead of showing up later as a puzzling difference in a
        // written file.
        std::filesystem::create_directories(folder_ + "/SYS/MENURES");
        std::filesystem::copy_file(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/NONE.JPG",
                                   folder_ + "/SYS/MENURES/NONE.JPG");
    }
    // The spy, the paths and the picture folder are globals that outlive the fixture. They are
    // reset before the base tear-down so that no later test reports to this spy or follows a path
    // into this test's folder.
    void TearDown() override {
        SetDataFileSpyForTests(nullptr);
        ForgetCurrentPaths();
        SetMenuResourceFolder("");
        ProgramFolderTest::TearDown();
    }
    // The error-code form does not throw: a missing file gives 0, the same as an empty one.
    // Callers compare with a size above zero, so both cases fail the comparison.
    uintmax_t SizeOf(const char *name) const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(Sys(name), ec);
        return ec ? 0 : size;
    }
};

TEST_F(DefaultDataFiles, AnEmptySysFolderGetsAllFourteenInTableOrderWithTheFadingPercents) {
    // The edit folder has to be set before the call, because the call is also expected to create
    // that folder when it is missing.
    std::snprintf(DocumentSettings.editFolder, sizeof DocumentSettings.editFolder, "%s", ProgramPath("EDIT").c_str());
    CreateMissingDataFiles(0, 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/EDIT"));
    // The first number is the place in the table, the second the percent reported with it: 100 for
    // entries 0 to 6, then falling step by step to 20 for entry 13. Both the order and the values
    // are compared, so moving a table entry breaks this test.
    const std::vector<std::pair<int, int>> expected = {{0, 100}, {1, 100}, {2, 100}, {3, 100}, {4, 100},
                                                       {5, 100}, {6, 100}, {7, 90},  {8, 80},  {9, 65},
                                                       {10, 50}, {11, 40}, {12, 30}, {13, 20}};
    EXPECT_EQ(g_written, expected);
    for (const DefaultDataFile &file : kDefaultDataFiles)
        EXPECT_TRUE(std::filesystem::exists(Sys(file.name))) << file.name;
    EXPECT_EQ(DataCreationNoticeShown, 0);
}

// A file name and its exact length in bytes. The rewriting test further down uses it too, to build
// and check its files.
struct SizeCase {
    const char *name;
    uintmax_t size;
};

// Joins the fixture with a parameter, so the full set-up runs again for each file and one wrong
// size is reported under its own test name.
class DefaultDataFileSizes : public DefaultDataFiles, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DefaultDataFileSizes, EachFileHasTheSizeItsReadersSeekIn) {
    CreateMissingDataFiles(0, 0);
    EXPECT_EQ(SizeOf(GetParam().name), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DefaultDataFileSizes,
    ::testing::Values(SizeCase{"SYSTEM0.EFG", kEffectCatalogBytes}, SizeCase{"SYSTEM0.EFP", 1062404},
                      SizeCase{"SYSTEM0.EFI", 1062404}, SizeCase{"SYSTEM0.EFO", 1062404},
                      SizeCase{"SYSTEM0.EFT", 1062404}, SizeCase{"SYSTEM0.SET", 1202044},
                      SizeCase{"KELMORA.SHI", 7108260}, SizeCase{"KELMORA.SHC", 3908260},
                      SizeCase{"KELMORA.SHF", 7238260}, SizeCase{"KELMORA.SHS", 7108256},
                      SizeCase{"KELMORA.SHT", 4026260}, SizeCase{"KELMORA.SHB", 5472260},
                      SizeCase{"KELMORA.SHP", 2926660}, SizeCase{"KELMORA.SHV", 7236260},
                      SizeCase{"KELMORA.SNI", 384256}, SizeCase{"KELMORA.SNF", 384256},
                      SizeCase{"KELMORA.SNS", 384256}, SizeCase{"KELMORA.SNV", 384256}),
    [](const ::testing::TestParamInfo<SizeCase> &info) { return CaseName(info.param.name); });

TEST_F(DefaultDataFiles, LibraryHeadersNameTheirKindAndCount) {
    CreateMissingDataFiles(0, 0);
    const auto shi = ReadBytes(Sys("KELMORA.SHI"));
    // Stops the test before bytes 256 and 257 are read from a file that is too short.
    ASSERT_GE(shi.size(), 260u);
    EXPECT_STREQ(reinterpret_cast<const char *>(shi.data()), "KELMORA Orvane Tavirex Clip Art Shader File");
    // The count is stored low byte first, and the shift binds tighter than the or: 0xF4 | 0x01 <<
    // 8 is 244 + 256 = 500.
    EXPECT_EQ(shi[256] | shi[257] << 8, 500);
    const auto sns = ReadBytes(Sys("KELMORA.SNS"));
    ASSERT_GE(sns.size(), 256u);
    EXPECT_STREQ(reinterpret_cast<const char *>(sns.data()), "KELMORA Orvane Tavirex Shape Sound File");
    const auto shp = ReadBytes(Sys("KELMORA.SHP"));
    ASSERT_GE(shp.size(), 260u);
    EXPECT_STREQ(reinterpret_cast<const char *>(shp.data()), "KELMORA Orvane Tavirex Page Shader File");
    // A count of 100 fits in the low byte, so one byte is enough for the comparison.
    EXPECT_EQ(shp[256], 100);
    // The shape library has no count: its first slot follows the text.
    const auto shs = ReadBytes(Sys("KELMORA.SHS"));
    // 256 + 500 * 14216 = 7108256, which leaves no room for a count between the text and slot 0.
    EXPECT_EQ(shs.size(), 256u + 500u * 14216u);
}

TEST_F(DefaultDataFiles, OnlyTheMissingFileIsWrittenAndExistingOnesStayAsTheyAre) {
    CreateMissingDataFiles(0, 0);
    // The last table entry is taken away, so the second call has exactly one report to make.
    std::filesystem::remove(Sys("KELMORA.SHV"));
    WriteBytes(Sys("SYSTEM0.EFG"), {1, 2, 3}); // old or damaged: left alone
    // Drops the fourteen reports of the first call; without this the comparison below would see
    // them as well.
    g_written.clear();
    CreateMissingDataFiles(0, 0);
    EXPECT_EQ(g_written, (std::vector<std::pair<int, int>>{{13, 20}}));
    EXPECT_EQ(SizeOf("KELMORA.SHV"), 7236260u);
    // Three bytes are far from the proper length, yet the file exists and is not the unfilled
    // form, so its content must come back unchanged.
    EXPECT_EQ(ReadBytes(Sys("SYSTEM0.EFG")), (std::vector<uint8_t>{1, 2, 3}));
}

// The form an earlier version's empty writer gave of a default file: the header (libraries) and zeros.
std::vector<uint8_t> UnfilledOf(const char *name, uintmax_t size) {
    // Starts as zeros throughout. A name that is not in the table below, such as an effect
    // catalogue, is returned in just that state.
    std::vector<uint8_t> bytes(size, 0);
    // KELMORA.SHP is not listed, so asking for it would give plain zeros without a header.
    static const std::pair<const char *, const char *> kLibraryWords[] = {
        {"KELMORA.SHI", "Clip Art"}, {"KELMORA.SHC", "Color"},   {"KELMORA.SHF", "Font"},
        {"KELMORA.SHS", "Shape"},    {"KELMORA.SHT", "Texture"}, {"KELMORA.SHB", "Background"},
        {"KELMORA.SHV", "Video"},
    };
    for (const auto &[library, word] : kLibraryWords) {
        if (std::strcmp(name, library) != 0)
            continue;
        // Writes into the first 256 bytes of the buffer, so size must be at least 256, and at
        // least 258 where the count follows. The rest of the text field stays zero.
        std::snprintf(reinterpret_cast<char *>(bytes.data()), 256, "KELMORA Orvane Tavirex %s Shader File",
                      word);
        if (std::strcmp(name, "KELMORA.SHS") != 0) { // the shape library has no count
            // 500 is 0x1F4: 0xF4 goes to byte 256 and 0x01 to byte 257. The other two count bytes
            // stay zero.
            bytes[256] = 500 & 0xFF;
            bytes[257] = 500 >> 8;
        }
    }
    return bytes;
}

TEST_F(DefaultDataFiles, UnfilledDefaultFilesAreWrittenAgainAndAFilledLibraryIsKept) {
    CreateMissingDataFiles(0, 0);
    // Kept for a byte comparison at the end, since the shape set must survive the second call
    // untouched.
    const std::vector<uint8_t> shapeSet = ReadBytes(Sys("SYSTEM0.SET"));
    // Every catalogue and library as the earlier version left them, but for a colour library
    // with one stored slot.
    const SizeCase unfilledFiles[] = {
        {"SYSTEM0.EFG", 1062404}, {"SYSTEM0.EFP", 1062404}, {"SYSTEM0.EFI", 1062404},
        {"SYSTEM0.EFO", 1062404}, {"SYSTEM0.EFT", 1062404}, {"KELMORA.SHI", 7108260},
        {"KELMORA.SHF", 7238260}, {"KELMORA.SHS", 7108256}, {"KELMORA.SHT", 4026260},
        {"KELMORA.SHB", 5472260}, {"KELMORA.SHV", 7236260},
    };
    // Replaces the eleven good files with same-sized unfilled ones, so length alone cannot tell
    // them apart and the writer has to look at the content.
    for (const SizeCase &file : unfilledFiles)
        WriteBytes(Sys(file.name), UnfilledOf(file.name, file.size));
    // The sound files are deleted, not emptied. They must come back together with the libraries
    // that are written again, although the reports never mention them.
    for (const char *sounds : {"KELMORA.SNI", "KELMORA.SNF", "KELMORA.SNS", "KELMORA.SNV"})
        std::filesystem::remove(Sys(sounds));
    std::vector<uint8_t> filled = UnfilledOf("KELMORA.SHC", 3908260);
    // The header takes 260 bytes and a slot 7816, so this is byte 260 + 54712 + 6 = 54978. A
    // single byte other than zero after the header is enough to make the library count as filled,
    // even with slots 0 to 6 empty.
    filled[260 + 7 * 7816 + 6] = 0x33; // slot 7 holds a colour
    WriteBytes(Sys("KELMORA.SHC"), filled);
    const std::vector<uint8_t> templates = ReadBytes(Sys("KELMORA.SHP"));

    g_written.clear();
    CreateMissingDataFiles(0, 0);
    // Every entry but the shape set (5), the filled colour library (7) and the page templates (12).
    const std::vector<std::pair<int, int>> rebuilt = {{0, 100}, {1, 100}, {2, 100}, {3, 100},
                                                      {4, 100}, {6, 100}, {8, 80},  {9, 65},
                                                      {10, 50}, {11, 40}, {13, 20}};
    // Eleven reports for the eleven unfilled files, still in table order and with the percents of
    // a full run; skipped entries leave gaps and do not shift the numbers.
    EXPECT_EQ(g_written, rebuilt);
    for (const SizeCase &file : unfilledFiles) {
        EXPECT_EQ(SizeOf(file.name), file.size) << file.name;
        // A rewritten file must no longer look unfilled. If it did, it would be written again at
        // each start, and the last check of this test would fail.
        EXPECT_EQ(IsUnfilledDefaultDataFile(Sys(file.name).c_str()), 0) << file.name;
    }
    for (const char *sounds : {"KELMORA.SNI", "KELMORA.SNF", "KELMORA.SNS", "KELMORA.SNV"})
        EXPECT_EQ(SizeOf(sounds), 384256u) << sounds;
    // Compares bytes and not just sizes, because a rewritten library would have the same length.
    EXPECT_EQ(ReadBytes(Sys("KELMORA.SHC")), filled);
    EXPECT_EQ(ReadBytes(Sys("KELMORA.SHP")), templates);
    EXPECT_EQ(ReadBytes(Sys("SYSTEM0.SET")), shapeSet);

    // Written once: the next start finds real files and writes nothing.
    g_written.clear();
    CreateMissingDataFiles(0, 0);
    EXPECT_TRUE(g_written.empty());
}

TEST_F(DefaultDataFiles, ACurrentPathSetByItsModuleIsTheOneTried) {
    // The path is set after SetUp has emptied it and before the call. It lies outside SYS, so the
    // two existence checks can tell which place was tried.
    std::snprintf(ColorLibraryPath, sizeof ColorLibraryPath, "%s", ProgramPath("MINE.SHC").c_str());
    CreateMissingDataFiles(0, 0);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/MINE.SHC"));
    EXPECT_FALSE(std::filesystem::exists(Sys("KELMORA.SHC")));
    ColorLibraryPath[0] = 0;
    PageTemplateLibraryPath[0] = 0;
}

TEST_F(DefaultDataFiles, ANoticeWithoutItsPictureIsSkipped) {
    DataCreationNoticeShown = 0;
    // Called directly, not through CreateMissingDataFiles. The flag staying 0 is the sign that no
    // notice was put up.
    DrawDataCreationNotice(0, 50);
    EXPECT_EQ(DataCreationNoticeShown, 0);
}

// Covers the base folder, the package and the default play files. These live in globals, so the
// fixture saves and resets those that would change how a later test runs.
class PlaybackFolders : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::snprintf(AutoRunBaseFolder, sizeof AutoRunBaseFolder, "%s%s", GetProgramFolder(), "\\AutoRun");
        // Must be read before the two assignments below, or TearDown would put the made-up handle
        // back.
        saved_ = {PanelWindows[kPanelOnAirWnd], CurrentMainPanel};
        // The on-air panel is showing: the preparation runs at once.
        PanelWindows[kPanelOnAirWnd] = static_cast<HWND>(0x1234);
        CurrentMainPanel = PanelWindows[kPanelOnAirWnd];
    }
    // Starts a package in target. The document is empty, so its preparation writes nothing,
    // says nothing and ends the package at once.
    static int Prepare(const std::string &target) {
        // The count is compared before and after, so boxes raised by earlier tests do not matter.
        // The result is handed back for the caller to judge.
        const int before = TestMessageBoxCount();
        const int result = PreparePackage(target.c_str());
        EXPECT_EQ(TestMessageBoxCount(), before);
        return result;
    }
    // The modes are cleared here as well, in case a test stops while a package is still running.
    void TearDown() override {
        PanelWindows[kPanelOnAirWnd] = saved_.first;
        CurrentMainPanel = saved_.second;
        PackageMode = 0;
        PackagePathMode = 0;
        ProgramFolderTest::TearDown();
    }
    // First the on-air panel's handle, then the current main panel, as found in SetUp.
    std::pair<HWND, HWND> saved_;
};

TEST_F(PlaybackFolders, NoFolderGivesTheAutoRunFolderAndItsThreeSubfolders) {
    // A null folder selects AutoRunBaseFolder, which SetUp pointed into this test's program
    // folder.
    SetPlaybackBaseFolder(nullptr);
    const std::string base = ProgramPath("AutoRun");
    EXPECT_EQ(std::string(PlaybackBaseFolder), base);
    // Only the strings are compared here; the test for packages looks at the folders on disk.
    EXPECT_EQ(std::string(PlaybackSysFolder), base + "\\Sys");
    EXPECT_EQ(std::string(PackageGraphEftFolder), base + "\\GraphEft");
    EXPECT_EQ(std::string(PlaybackResFilesFolder), base + "\\ResFiles");
}

TEST_F(PlaybackFolders, APackageMakesItsFoldersAndItsEndPutsThePlayFilesBack) {
    // Recognisable values outside the package folder: if a package path were left behind, the
    // comparisons below would show it.
    std::strcpy(PlayDumpPath, "C:\\Edit\\Doc.DMP");
    std::strcpy(PlayIndexPath, "C:\\Edit\\Doc.DMI");
    // The test makes the target folder itself; its three subfolders are left for the preparation
    // to make.
    std::filesystem::create_directories(folder_ + "/Pack");
    const std::string target = ProgramPath("Pack");
    EXPECT_EQ(Prepare(target), 1);
    for (const char *sub : {"Sys", "GraphEft", "ResFiles"})
        EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/Pack/" + sub)) << sub;
    // The package ended with its preparation: the play files are the document's again.
    EXPECT_EQ(PackageMode, 0);
    EXPECT_EQ(PackagePathMode, 0);
    EXPECT_STREQ(PlayDumpPath, "C:\\Edit\\Doc.DMP");
    EXPECT_STREQ(PlayIndexPath, "C:\\Edit\\Doc.DMI");
    // An existing subfolder is no error.
    EXPECT_EQ(Prepare(target), 1);
    EXPECT_STREQ(PlayDumpPath, "C:\\Edit\\Doc.DMP");
    // Ending again changes nothing.
    EndPackageMode();
    EXPECT_STREQ(PlayDumpPath, "C:\\Edit\\Doc.DMP");
}

TEST_F(PlaybackFolders, ResetPutsTheDefaultPlayFilesInTheEditFolderOutsideAPackage) {
    // Set first, because the reset builds both default names from the document's edit folder.
    std::snprintf(DocumentSettings.editFolder, sizeof DocumentSettings.editFolder, "%s", ProgramPath("EDIT").c_str());
    ResetPlaybackPaths();
    const std::string edit = GetDocumentEditFolder();
    EXPECT_EQ(std::string(PlayDumpPath), edit + "\\DEFAULT.DMP");
    // This is PlayerIndexPath, a different variable from the PlayIndexPath used in the package
    // test.
    EXPECT_EQ(std::string(PlayerIndexPath), edit + "\\DEFAULT.DMI");
    EXPECT_EQ(std::string(PlaybackBaseFolder), ProgramPath("AutoRun"));
}

} // namespace
