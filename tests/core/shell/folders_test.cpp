// Program folders, path helpers, the operating-system family, the screen's size and the
// error log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "platform/user/message.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder made the current directory while it lives.
class CurrentFolder {
  public:
    // mkdtemp writes the generated name over the X's, so the pattern has to be a writable string.
    // The old directory is read before the change, as the destructor must go back to it.
    CurrentFolder() {
        std::string pattern = (fs::temp_directory_path() / "folders-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    // The order matters: the process leaves the folder before it is removed. The error_code form
    // of remove_all keeps a failed removal from throwing out of a destructor. Forgetting the
    // folders last means a path found here does not carry over into the next test.
    ~CurrentFolder() {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(path_, ec);
        ForgetProgramFoldersForTests();
    }
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
    fs::path previous_;
};

// Binary mode keeps "\r\n" as two bytes, which the log checks compare exactly. A file that cannot
// be opened gives an empty string.
std::string ReadBytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// The result is 1 if a character was cut and 0 if not. Only one separator goes, so "C:\DOC\\"
// keeps its first closing backslash, and a path that is nothing but a separator stays, as cutting
// it would turn the root into an empty path.
TEST(StripTrailingBackslash, RemovesOneSeparatorFromPathsOfTwoOrMoreCharacters) {
    struct Case {
        const char *in;
        int result;
        const char *out;
    } cases[] = {
        {"C:\\", 1, "C:"},
        {"C:\\DOC\\", 1, "C:\\DOC"},
        {"C:\\DOC\\\\", 1, "C:\\DOC\\"},
        {"/tmp/", 1, "/tmp"},
        {"C:\\DOC", 0, "C:\\DOC"},
        {"\\", 0, "\\"},
        {"/", 0, "/"},
        {"", 0, ""},
        {"a\\", 1, "a"},
    };
    for (const Case &c : cases) {
        // The function cuts in place, so each literal is copied into a writable buffer first.
        char buf[kPathBufferSize];
        strcpy(buf, c.in);
        EXPECT_EQ(StripTrailingBackslash(buf), c.result) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    EXPECT_EQ(StripTrailingBackslash(nullptr), 0);
}

// A dot counts only behind the last separator of either kind: in "C:\A.B\FILE" the dot belongs to
// the folder and the extension is empty. A leading dot counts like any other, so ".EDT" gives
// "EDT".
TEST(GetFileExtension, TakesTheTextAfterTheLastDotOfTheFileName) {
    const char *cases[][2] = {
        {"C:\\A.B\\FILE", ""},
        {"C:\\DOC\\X.EDT", "EDT"},
        {".EDT", "EDT"},
        {"X.TAR.GZ", "GZ"},
        {"X.", ""},
        {"", ""},
        {"/a.b/file", ""},
        {"C:\\A\\.hidden", "hidden"},
        {"NAME", ""},
    };
    for (const auto &c : cases) {
        char ext[kPathBufferSize];
        // Old text in the target shows that a name without an extension still writes an empty
        // string instead of leaving the buffer alone.
        strcpy(ext, "junk");
        GetFileExtension(c[0], ext);
        EXPECT_STREQ(ext, c[1]) << c[0];
    }
}

// The size includes the closing zero, so four bytes take "ABC" and drop the rest of "ABCDEFG".
TEST(GetFileExtension, LongExtensionIsCutToTheTarget) {
    char ext[4] = {'x', 'x', 'x', 'x'};
    GetFileExtension("FILE.ABCDEFG", ext, sizeof ext);
    EXPECT_STREQ(ext, "ABC");
    // Without a size argument the limit is kPathBufferSize: of 400 letters 255 remain, plus the
    // zero.
    std::string longName = "F." + std::string(400, 'E');
    char full[kPathBufferSize];
    GetFileExtension(longName.c_str(), full);
    EXPECT_EQ(strlen(full), kPathBufferSize - 1);
}

// With a dot in the file name the text after it is replaced; without one, a dot and the extension
// are appended. An empty extension still keeps the dot, so "X.LONGEXT" becomes "X.".
TEST(ReplaceFileExtension, ReplacesOrAppendsTheExtensionInPlace) {
    const char *cases[][3] = {
        {"C:\\A.B\\FILE", "DMP", "C:\\A.B\\FILE.DMP"},
        {"X.EDT", "DMI", "X.DMI"},
        {"C:\\DOC\\X.TAR.GZ", "EDT", "C:\\DOC\\X.TAR.EDT"},
        {"", "DMP", ".DMP"},
        {".EDT", "EDA", ".EDA"},
        {"X.", "EDT", "X.EDT"},
        {"X.LONGEXT", "", "X."},
    };
    for (const auto &c : cases) {
        char path[kPathBufferSize];
        strcpy(path, c[0]);
        EXPECT_EQ(ReplaceFileExtension(path, c[1]), 1) << c[0];
        EXPECT_STREQ(path, c[2]) << c[0];
    }
}

// Unlike GetFileExtension, which cuts, this call either fits the whole result or changes nothing
// and returns 0. The steps share one buffer, so each starts from the result of the one before.
TEST(ReplaceFileExtension, ResultThatDoesNotFitLeavesThePathUnchanged) {
    char path[8] = "AB.C";
    EXPECT_EQ(ReplaceFileExtension(path, "DEF", sizeof path), 1); // "AB.DEF" + zero = 7
    EXPECT_STREQ(path, "AB.DEF");
    EXPECT_EQ(ReplaceFileExtension(path, "GHIJ", sizeof path), 1); // exactly 8
    EXPECT_STREQ(path, "AB.GHIJ");
    // "AB.KLMNO" has eight characters and needs nine bytes with its zero, one more than the buffer
    // holds.
    EXPECT_EQ(ReplaceFileExtension(path, "KLMNO", sizeof path), 0);
    EXPECT_STREQ(path, "AB.GHIJ");

    // A full-length name without a dot in a 256-byte buffer cannot take an extension.
    char full[kPathBufferSize];
    // 255 letters and the zero fill the buffer, so there is no room even for the dot.
    memset(full, 'N', sizeof full - 1);
    full[sizeof full - 1] = 0;
    EXPECT_EQ(ReplaceFileExtension(full, "EDT"), 0);
    EXPECT_EQ(strlen(full), kPathBufferSize - 1);
    EXPECT_EQ(ReplaceFileExtension(nullptr, "EDT"), 0);
}

// Only the last part counts, so "a/../../x" gives "x". A last part of "." or ".." names a folder
// and gives an empty name, as does a path that ends in a separator.
TEST(GetFileNamePart, TakesTheTextAfterTheLastSeparator) {
    const char *cases[][2] = {
        {"C:\\DOC\\X.EDT", "X.EDT"}, {"X.EDT", "X.EDT"},  {"C:\\DOC\\", ""}, {"pics/a.jpg", "a.jpg"},
        {"a/../../x", "x"},          {"C:\\PIC\\..", ""}, {"..", ""},        {"C:\\.", ""},
    };
    for (const auto &c : cases) {
        char name[kPathBufferSize];
        strcpy(name, "junk");
        GetFileNamePart(name, c[0]);
        EXPECT_STREQ(name, c[1]) << c[0];
    }
    // An empty or null path leaves the target untouched, whereas "C:\DOC\" above clears it. A
    // caller has to fill the buffer beforehand if it may pass no path.
    char name[kPathBufferSize] = "kept";
    GetFileNamePart(name, "");
    EXPECT_STREQ(name, "kept");
    GetFileNamePart(name, nullptr);
    EXPECT_STREQ(name, "kept");
    // Six bytes hold five letters and the zero, so the name is cut to "LONGN" without an error.
    char small[6];
    GetFileNamePart(small, "C:\\DOC\\LONGNAME.EDT", sizeof small);
    EXPECT_STREQ(small, "LONGN");
}

TEST(ProgramFolders, AreTheCurrentDirectoryAndItsSysFolder) {
    CurrentFolder dir;
    InitProgramFolders();
    // The expected text is read back from the system rather than taken from dir.path(), because
    // the temporary folder may be reached through a link and then be spelled differently.
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(std::string(GetProgramFolder()), cwd);
    // "SYS" is joined with a backslash even though the folder itself has the native slashes.
    EXPECT_EQ(std::string(GetSysFolder()), cwd + "\\SYS");
    // The folder stays what start-up found, wherever the current directory goes later.
    fs::create_directory(dir.path() / "sub");
    // Only the current directory moves; InitProgramFolders is not called again, so the stored
    // folder must still be the first one.
    fs::current_path(dir.path() / "sub");
    EXPECT_EQ(std::string(GetProgramFolder()), cwd);
}

TEST(ProgramFolders, BeforeStartUpSysIsRelativeToTheCurrentDirectory) {
    // The folders are kept program-wide, so an earlier test's start-up has to be forgotten before
    // the state ahead of it can be seen.
    ForgetProgramFoldersForTests();
    EXPECT_STREQ(GetProgramFolder(), ".");
    EXPECT_STREQ(GetSysFolder(), ".\\SYS");
}

// A path that does not fit is refused, not cut, since a cut path would name some other folder. The
// getters then answer as they do before start-up.
TEST(ProgramFolders, DirectoryTooLongForTheBuffersLeavesThemEmpty) {
    CurrentFolder dir;
    // Deep enough that the path no longer fits 256 bytes.
    fs::path deep = dir.path();
    // Each turn adds 41 characters, a separator and 40 letters, until the path has at least 266.
    // Short parts keep each folder name within what file systems accept.
    while (deep.string().size() < kPathBufferSize + 10)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    fs::current_path(deep);
    InitProgramFolders();
    EXPECT_STREQ(GetProgramFolder(), ".");
    EXPECT_STREQ(GetSysFolder(), ".\\SYS");

    // A folder that fits but leaves no room for "\SYS" is refused too.
    fs::path edge = dir.path();
    size_t want = kPathBufferSize - 3; // + "\SYS" and the zero would need 258
    // The last 1 is the separator that /= inserts. With a temporary folder of 19 characters the
    // name gets 233 letters: 19 + 1 + 233 = 253. That path alone would fit in 256 bytes, yet both
    // folders are refused together.
    edge /= std::string(want - edge.string().size() - 1, 'e');
    // At another length the checks below would no longer test the edge, so the test stops here.
    ASSERT_EQ(edge.string().size(), want);
    fs::create_directories(edge);
    fs::current_path(edge);
    InitProgramFolders();
    EXPECT_STREQ(GetProgramFolder(), ".");
    EXPECT_STREQ(GetSysFolder(), ".\\SYS");
}

// "$D" in a case stands for a fresh folder holding the folder "Edit"; drive C names
// "$D/drivec" while the case runs.
struct DisplayCase {
    const char *name;
    const char *path;
    const char *shown;
};
const DisplayCase kDisplayCases[] = {
    {"empty", "", ""},
    {"relative path only turns its separators", "EDIT\\SUB/A.EDT", "EDIT/SUB/A.EDT"},
    {"plain name stays", "Default.EDT", "Default.EDT"},
    {"native folder extended with backslashes", "$D\\EDIT\\Default.EDT", "$D/Edit/Default.EDT"},
    {"missing parts keep their spelling", "$D\\Edit\\NEW\\x.EDT", "$D/Edit/NEW/x.EDT"},
    {"drive letter names the drive's folder", "C:\\Tavirex\\EDIT", "$D/drivec/Tavirex/EDIT"},
    {"forward slashes after a drive letter", "c:/Tavirex/SYS", "$D/drivec/Tavirex/SYS"},
};

// The search starts again from the front after each replacement, so the folder's own path must not
// contain "$D" or the loop would never end.
std::string WithFolder(std::string text, const std::string &folder) {
    for (size_t at; (at = text.find("$D")) != std::string::npos;)
        text.replace(at, 2, folder);
    return text;
}

class PathForDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

// Parts that exist take the spelling found on disk, so "EDIT" is shown as "Edit"; parts that do
// not exist keep the caller's. That is why "Edit" is created before the call.
TEST_P(PathForDisplayTest, ShowsTheNativeFormWithSlashesOnly) {
    CurrentFolder dir;
    const std::string folder = dir.path().string();
    fs::create_directories(dir.path() / "Edit");
    fs::create_directories(dir.path() / "drivec");
    const char *oldDrive = std::getenv("TAVIREX_DRIVE_C");
    // setenv may invalidate the pointer from getenv, so the value is copied. Afterwards the
    // pointer only tells whether the variable was set at all, which decides between restoring and
    // removing it.
    const std::string kept = oldDrive ? oldDrive : "";
    setenv("TAVIREX_DRIVE_C", (folder + "/drivec").c_str(), 1);
    // The result is taken while the drive variable is set; the checks wait until the environment
    // is restored.
    const std::string shown = PathForDisplay(WithFolder(GetParam().path, folder).c_str());
    if (oldDrive)
        setenv("TAVIREX_DRIVE_C", kept.c_str(), 1);
    else
        unsetenv("TAVIREX_DRIVE_C");
    EXPECT_EQ(shown, WithFolder(GetParam().shown, folder));
    EXPECT_EQ(shown.find('\\'), std::string::npos);
}

// gtest accepts only letters, digits and underscores in a test name, and the labels contain spaces
// and an apostrophe, so they pass through CaseName.
INSTANTIATE_TEST_SUITE_P(Paths, PathForDisplayTest, ::testing::ValuesIn(kDisplayCases),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST(PathForDisplay, NullPathShowsNothing) {
    EXPECT_EQ(PathForDisplay(nullptr), "");
}

TEST(WindowsFamily, TheLayerReportsTheNtFamily) {
    EXPECT_EQ(DetectWindowsNT(), 1);
    EXPECT_EQ(IsWindowsNT(), 1);
}

class ScreenMetrics : public HeadlessTest {
  protected:
    TestOptions Options() override {
        TestOptions opt;
        opt.mode = {800, 600, 32};
        return opt;
    }
};

TEST_F(ScreenMetrics, ComeFromTheScreen) {
    EXPECT_EQ(GetScreenWidth(), 800);
    EXPECT_EQ(GetScreenHeight(), 600);
    // Starting from 5 shows that all four fields are written, the zeros included.
    RECT rc = {5, 5, 5, 5};
    EXPECT_EQ(GetScreenRect(&rc), 1);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    // Right and bottom are the last pixels inside the screen, 800 - 1 and 600 - 1, not one past
    // them as in most uses of RECT.
    EXPECT_EQ(rc.right, 799);
    EXPECT_EQ(rc.bottom, 599);
    EXPECT_EQ(GetScreenRect(nullptr), 0);
}

// The error log is written in the current directory; the driven clock shows the waits.
class ErrorLog : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The log accepts lines only while this is not zero.
        RenderEngineState = 1;
    }
    void TearDown() override {
        RenderEngineState = 0;
        HeadlessTest::TearDown();
    }
    fs::path LogPath() const { return dir_.path() / "KELMORA.ERR"; }
    // As a member it is created before SetUp and removed after TearDown, so each test starts in an
    // empty folder without a log.
    CurrentFolder dir_;
};

TEST_F(ErrorLog, LinesAreNumberedInTheRunAndSurviveADeletion) {
    // The counter is shared by the whole run, so the first number depends on the tests before this
    // one and is read, not assumed.
    int n = ErrorLogNextLineNumber();
    DWORD t0 = GetTickCount();
    AppendErrorLog("VrnMemGlobal was NULL.");
    // Each append costs 20 ms on the driven clock.
    EXPECT_EQ(GetTickCount() - t0, 20u);
    AppendErrorLog("second");
    EXPECT_EQ(ReadBytes(LogPath()),
              std::to_string(n) + ": VrnMemGlobal was NULL.\r\n" + std::to_string(n + 1) + ": second\r\n");

    t0 = GetTickCount();
    DeleteErrorLog();
    EXPECT_EQ(GetTickCount() - t0, 400u);
    EXPECT_FALSE(fs::exists(LogPath()));

    AppendErrorLog("after restart");
    // The new file starts empty but the numbering goes on: n and n + 1 went to the deleted log.
    EXPECT_EQ(ReadBytes(LogPath()), std::to_string(n + 2) + ": after restart\r\n");
}

TEST_F(ErrorLog, NothingIsWrittenBeforeTheRenderEngineStarts) {
    RenderEngineState = 0;
    int n = ErrorLogNextLineNumber();
    AppendErrorLog("too early");
    EXPECT_FALSE(fs::exists(LogPath()));
    // A refused line uses up no number, so the written log has no gaps.
    EXPECT_EQ(ErrorLogNextLineNumber(), n);
}

TEST_F(ErrorLog, UnopenableLogKeepsTheCounter) {
    fs::create_directory(LogPath()); // a folder of that name cannot be appended to
    int n = ErrorLogNextLineNumber();
    AppendErrorLog("lost");
    EXPECT_EQ(ErrorLogNextLineNumber(), n);
}

TEST_F(ErrorLog, DeletingAMissingLogDoesNotWait) {
    DWORD t0 = GetTickCount();
    DeleteErrorLog();
    // The 400 ms are spent only when there is a file to delete.
    EXPECT_EQ(GetTickCount() - t0, 0u);
}
