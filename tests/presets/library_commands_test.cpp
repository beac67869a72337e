// The New, Open and Save-copy commands of the preset libraries, with scripted file dialogs and
// message boxes: the proposals, the extension rule of each kind, the overwrite question, cancel,
// refusal of foreign files, the copy that leaves the current library current, and a video
// library's poster files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/files/file_dialogs.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "platform/commdlg/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the library commands through their public functions, with the answers to the file dialog
// and the message boxes queued beforehand because the commands are modal. Afterwards a test
// compares the files in a temporary program folder, the kind's current path and the boxes shown.
// The parameterised tests cover what the seven kinds share; the clip art tests look closer at
// overwriting, cancelling and failing, and the video tests at the separate poster files that a
// library names by path. New and Open change the current path, which a later command then starts
// from, so the order of calls within a test matters.
struct KindCommands {
    const char *name;
    ShaderKind kind;
    int (*create)(HWND);
    int (*open)(HWND);
    int (*saveCopy)(HWND);
};

// Tests pick entries by position, kKinds[0] for clip art and kKinds[6] for video, so a new kind
// must not be inserted before them without changing those uses.
const KindCommands kKinds[] = {
    {"clip art", kShaderClipArt, NewClipArtShaderFile, OpenClipArtShaderFile, SaveClipArtShaderFileCopy},
    {"color", kShaderColor, NewColorShaderFile, OpenColorShaderFile, SaveColorShaderFileCopy},
    {"font", kShaderFont, NewFontShaderFile, OpenFontShaderFile, SaveFontShaderFileCopy},
    {"shape", kShaderShape, NewShapeShaderFile, OpenShapeShaderFile, SaveShapeShaderFileCopy},
    {"texture", kShaderTexture, NewTextureShaderFile, OpenTextureShaderFile, SaveTextureShaderFileCopy},
    {"background", kShaderBackground, NewBackgroundShaderFile, OpenBackgroundShaderFile,
     SaveBackgroundShaderFileCopy},
    {"video", kShaderVideo, NewVideoShaderFile, OpenVideoShaderFile, SaveVideoShaderFileCopy},
};

// Test names may not contain spaces, and a kind such as "clip art" has one, so the name goes
// through CaseName.
std::string KindCaseName(const ::testing::TestParamInfo<KindCommands> &info) {
    return CaseName(info.param.name);
}

// A file that cannot be opened gives an empty vector and no error, so a test that depends on the
// file being there has to compare its contents or check for it separately.
std::vector<uint8_t> ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Kept in a function and not in the fixture because the window procedure that fills it has no
// access to the test object. It outlives a single test, so SetUp clears it.
std::set<UINT_PTR> &CanvasTimers() {
    static std::set<UINT_PTR> seen;
    return seen;
}

LRESULT CALLBACK CanvasStandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        CanvasTimers().insert(wParam);
        // A window timer repeats until it is killed. Ending it at its first tick leaves one note
        // for one request, and no later tick can be taken for a new one.
        KillTimer(window, wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// What the scripted file dialog was shown with.
struct DialogSeen {
    std::string title, folder, name, filter;
    DWORD flags = 0;
    bool defaultExtension = false;
};

// A program folder of its own (SYS and SYS\VIDEOSTAMP), the seven current library paths
// empty, a stand-in canvas that notes its timers, and the panel pictures of the built program.
class LibraryCommandsTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        std::string pattern = "/tmp/libcmd_XXXXXX";
        // mkdtemp replaces the X characters inside the string's own buffer, so pattern holds the
        // real folder name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::create_directories(folder_ + "/SYS/VIDEOSTAMP");
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        savedCwd_ = here;
        // The working directory has to change before the program folders are worked out again, so
        // that GetSysFolder leads into the temporary folder. The old directory is read first, for
        // the way back in TearDown.
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        SetMenuResourceFolder(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/");
        for (int k = 0; k < kShaderKindCount; ++k) {
            // currentPath points at the program's own buffer, so writing a zero here empties the
            // path that the commands read. The old texts are stored in kind order, and TearDown
            // relies on the same index to restore them.
            char *current = ShaderKindOf(static_cast<ShaderKind>(k)).currentPath;
            savedPaths_.emplace_back(current);
            current[0] = 0;
        }
        WNDCLASSA wc{};
        wc.lpfnWndProc = CanvasStandIn;
        wc.lpszClassName = "LibraryCommandsCanvas";
        RegisterClassA(&wc);
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow =
            CreateWindowExA(0, "LibraryCommandsCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, 0, 0, 0, 0);
        CanvasTimers().clear();
    }
    void TearDown() override {
        DestroyWindow(EditCanvasWindow);
        EditCanvasWindow = savedCanvas_;
        for (int k = 0; k < kShaderKindCount; ++k)
            std::snprintf(ShaderKindOf(static_cast<ShaderKind>(k)).currentPath, 256, "%s",
                          savedPaths_[k].c_str());
        SetMenuResourceFolder("");
        TestResetDialogHooks();
        // The process leaves the temporary folder before it is deleted; otherwise later tests
        // would run in a directory that no longer exists. The remembered program folders are
        // dropped too, as they point into it.
        if (chdir(savedCwd_.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << savedCwd_;
        ForgetProgramFoldersForTests();
        std::error_code ec;
        fs::remove_all(folder_, ec);
        HeadlessTest::TearDown();
    }

    // The host's form with forward slashes, for the test's own file access; SysPath gives the same
    // file in the form the program stores and compares.
    std::string Sys(const std::string &name) const { return folder_ + "/SYS/" + name; }
    // The program's own form of a file in the SYS folder.
    static std::string SysPath(const std::string &name) { return std::string(GetSysFolder()) + "\\" + name; }
    static std::string Current(ShaderKind kind) { return ShaderKindOf(kind).currentPath; }
    static void SetCurrent(ShaderKind kind, const std::string &path) {
        std::snprintf(ShaderKindOf(kind).currentPath, 256, "%s", path.c_str());
    }
    // Whether two of the program's paths name the same file.
    static bool SameFile(const std::string &a, const std::string &b) {
        std::error_code ec;
        // Compares the files themselves and not the spelling of the paths. A missing file makes
        // the result false, so a true result also proves that the file exists.
        return fs::equivalent(PathForDisplay(a.c_str()), PathForDisplay(b.c_str()), ec);
    }

    // The next file dialog: typed is entered as the name (empty: the proposal is taken as it
    // is); cancel closes it instead. What it showed goes to seen.
    static void QueueDialog(const std::string &typed, bool cancel = false, DialogSeen *seen = nullptr) {
        // The callback runs later, inside the command, so typed and cancel are captured by value.
        // The object behind seen has to live until the command has returned.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed, cancel, seen](HWND dialog) {
            if (seen) {
                seen->title = FileDialogBlock.lpstrTitle ? FileDialogBlock.lpstrTitle : "";
                seen->folder = FileDialogBlock.lpstrInitialDir ? FileDialogBlock.lpstrInitialDir : "";
                char name[256] = "";
                // Read before anything is typed, so this is the name proposed by the command.
                GetDlgItemTextA(dialog, edt1, name, sizeof name);
                seen->name = name;
                // The filter is a list of strings separated by zero characters; the conversion
                // stops at the first one, so the label is kept without its pattern.
                seen->filter = FileDialogBlock.lpstrFilter ? FileDialogBlock.lpstrFilter : "";
                seen->flags = FileDialogBlock.Flags;
                seen->defaultExtension = FileDialogBlock.lpstrDefExt != nullptr;
            }
            if (cancel)
                return;
            SetFocus(GetDlgItem(dialog, edt1));
            if (!typed.empty()) {
                // Selects the whole proposal, so that the typed text replaces it instead of being
                // added to it.
                SendDlgItemMessageA(dialog, edt1, EM_SETSEL, 0, -1);
                TestDialogTypeText(typed.c_str());
            }
            TestDialogKey(VK_RETURN);
        });
    }
    // Moves the test clock 20 ms on so that a pending refocus timer can fire, then reports whether
    // it did. The notes are cleared afterwards, so a second call answers for the command run since
    // the first.
    bool CanvasRefocused() {
        TestAdvanceClock(20);
        TestPumpUntilIdle();
        const bool seen = CanvasTimers().count(kCanvasRefocusTimer) != 0;
        CanvasTimers().clear();
        return seen;
    }
    // A whole library of the kind under name in the SYS folder, made by the New command.
    void MakeLibrary(const KindCommands &kind, const std::string &name) {
        QueueDialog(name);
        ASSERT_EQ(kind.create(0), 1) << name;
        ASSERT_TRUE(fs::exists(Sys(name)));
    }

    std::string folder_;

  private:
    std::string savedCwd_;
    std::vector<std::string> savedPaths_;
    HWND savedCanvas_ = 0;
};

class EachKind : public LibraryCommandsTest, public ::testing::WithParamInterface<KindCommands> {};

TEST_P(EachKind, NewProposesUntitled1ThenUntitled2AndMakesTheLibraryCurrent) {
    const KindCommands &k = GetParam();
    const ShaderKindInfo &info = ShaderKindOf(k.kind);
    const std::string ext = info.extension;
    DialogSeen seen;
    QueueDialog("", false, &seen);
    ASSERT_EQ(k.create(0), 1);
    EXPECT_EQ(seen.title, MessageEntry(232));
    EXPECT_EQ(seen.folder, GetSysFolder());
    EXPECT_EQ(seen.name, "Untitled1." + ext);
    // The mask covers hide read-only (0x4), path must exist (0x800) and file must exist (0x1000).
    // The last must be clear, because New is meant to accept a name that does not exist yet.
    EXPECT_EQ(seen.flags & 0x1804u, 0x804u) << "hide read-only, path must exist";
    EXPECT_FALSE(seen.defaultExtension);
    EXPECT_EQ(seen.filter, ext + " Files (*." + ext + ")");
    EXPECT_TRUE(SameFile(Current(k.kind), SysPath("Untitled1." + ext)));
    EXPECT_EQ(fs::file_size(Sys("Untitled1." + ext)), ShaderFileBytes(k.kind));
    EXPECT_EQ(IsShaderLibraryFile(k.kind, info.currentPath), 1);
    // Kinds with a sound extension keep their sounds in a second file of the same base name, which
    // has to be made along with the library.
    if (info.soundExtension) {
        EXPECT_EQ(fs::file_size(Sys(std::string("Untitled1.") + info.soundExtension)), kShaderSoundFileBytes);
    }

    // The first library now takes up Untitled1, so the next proposal moves on to 2. The current
    // path has to follow to the new file.
    QueueDialog("", false, &seen);
    ASSERT_EQ(k.create(0), 1);
    EXPECT_EQ(seen.name, "Untitled2." + ext);
    EXPECT_TRUE(SameFile(Current(k.kind), SysPath("Untitled2." + ext)));
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_P(EachKind, NewPutsTheKindsExtensionOnOnlyForClipArtAndColor) {
    const KindCommands &k = GetParam();
    const ShaderKindInfo &info = ShaderKindOf(k.kind);
    const bool replaces = k.kind == kShaderClipArt || k.kind == kShaderColor;
    EXPECT_EQ(info.newReplacesExtension, replaces);
    QueueDialog("Mine");
    ASSERT_EQ(k.create(0), 1);
    // "Mine" becomes "Mine.SHI" for clip art but stays "Mine" for a kind such as font. The sound
    // file gets its own extension in either case.
    const std::string expected = replaces ? std::string("Mine.") + info.extension : "Mine";
    EXPECT_TRUE(fs::exists(Sys(expected))) << expected;
    EXPECT_TRUE(SameFile(Current(k.kind), SysPath(expected)));
    if (info.soundExtension) {
        EXPECT_TRUE(fs::exists(Sys(std::string("Mine.") + info.soundExtension)));
    }

    // An extension typed by the user is replaced, not added to: clip art turns "Other.txt" into
    // "Other.SHI", while the kinds that keep the name make "Other.txt".
    QueueDialog("Other.txt");
    ASSERT_EQ(k.create(0), 1);
    EXPECT_TRUE(fs::exists(Sys(replaces ? std::string("Other.") + info.extension : "Other.txt")));
}

TEST_P(EachKind, OpenTakesALibraryOfItsKindAndRefusesAForeignOrCutFile) {
    const KindCommands &k = GetParam();
    const ShaderKindInfo &info = ShaderKindOf(k.kind);
    const std::string ext = info.extension;
    MakeLibrary(k, "Good." + ext);
    // Names a file that was never made. A refused Open has to leave exactly this text, and a
    // successful one has to move away from it.
    SetCurrent(k.kind, SysPath("Current." + ext));
    // A file of the right size with another kind's header, and a library cut by one byte.
    const ShaderKind other = k.kind == kShaderColor ? kShaderTexture : kShaderColor;
    std::vector<uint8_t> foreign = ReadAll(Sys("Good." + ext));
    const std::string otherHeader =
        std::string("KELMORA Orvane Tavirex ") + ShaderKindOf(other).word + " Shader File";
    // The first 256 bytes are cleared before the other header is copied in, so nothing of the old
    // text remains behind a shorter one and the zeros end the string. The size is unchanged, so
    // the refusal has to come from the header.
    std::fill(foreign.begin(), foreign.begin() + 256, 0);
    std::memcpy(foreign.data(), otherHeader.c_str(), otherHeader.size());
    WriteAll(Sys("Foreign." + ext), foreign);
    std::vector<uint8_t> cut = ReadAll(Sys("Good." + ext));
    cut.pop_back();
    WriteAll(Sys("Cut." + ext), cut);

    for (const std::string &name : {"Foreign." + ext, "Cut." + ext}) {
        // Resets the box count as well as the queues, so that each bad file is checked for exactly
        // one message of its own.
        TestResetDialogHooks();
        TestQueueMessageBoxAnswer(IDOK);
        QueueDialog(name);
        EXPECT_EQ(k.open(0), 0) << name;
        EXPECT_EQ(Current(k.kind), SysPath("Current." + ext)) << "the current library stays";
        ASSERT_EQ(TestMessageBoxCount(), 1);
        EXPECT_TRUE(SameFile(TestLastMessageBox().text, SysPath(name)));
        EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(3));
    }

    TestResetDialogHooks();
    DialogSeen seen;
    QueueDialog("Good." + ext, false, &seen);
    EXPECT_EQ(k.open(0), 1);
    EXPECT_EQ(seen.title, MessageEntry(20));
    EXPECT_EQ(seen.name, "Current." + ext) << "the dialog starts from the current library";
    // Unlike New and Save-copy, Open also sets the file-must-exist flag, hence 0x1804 and not
    // 0x804.
    EXPECT_EQ(seen.flags & 0x1804u, 0x1804u);
    EXPECT_TRUE(SameFile(Current(k.kind), SysPath("Good." + ext)));
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_P(EachKind, SaveCopyWritesTheCopyWithItsSoundsAndLeavesTheCurrentLibrary) {
    const KindCommands &k = GetParam();
    const ShaderKindInfo &info = ShaderKindOf(k.kind);
    const std::string ext = info.extension;
    MakeLibrary(k, "Source." + ext);
    const std::string current = Current(k.kind);
    // Something of the source's own, so that the copy is told from a fresh library.
    {
        std::vector<uint8_t> bytes = ReadAll(Sys("Source." + ext));
        // Changes one byte inside slot 7, found as header size + 7 * slotBytes + 40. The header
        // and the file size stay valid, so the library is still accepted, yet it no longer equals
        // an empty one.
        bytes[ShaderHeaderBytes(k.kind) + 7 * info.slotBytes + 40] = 0x5A;
        WriteAll(Sys("Source." + ext), bytes);
    }
    DialogSeen seen;
    // The name is typed without an extension and the copy is expected as "Copy." plus the kind's
    // extension for all seven kinds, whereas New adds it for two of them.
    QueueDialog("Copy", false, &seen);
    EXPECT_EQ(k.saveCopy(0), 1);
    EXPECT_EQ(seen.title, MessageEntry(23));
    EXPECT_EQ(seen.name, "Source." + ext);
    EXPECT_EQ(seen.flags & 0x1804u, 0x804u);
    // Saving a copy uses the dialog like the other commands, but the path chosen there must not
    // become the current one.
    EXPECT_EQ(Current(k.kind), current);
    EXPECT_EQ(ReadAll(Sys("Copy." + ext)), ReadAll(Sys("Source." + ext)));
    if (info.soundExtension) {
        const std::string sounds = std::string(".") + info.soundExtension;
        EXPECT_EQ(ReadAll(Sys("Copy" + sounds)), ReadAll(Sys("Source" + sounds)));
    }
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachKind, ::testing::ValuesIn(kKinds), KindCaseName);

using ClipArtCommands = LibraryCommandsTest;

TEST_F(ClipArtCommands, NewOverAnExistingFileAsksAndCancelChangesNothing) {
    // Three bytes are no valid library, so the question has to depend on the file being there and
    // not on what it holds. The same bytes show afterwards whether Cancel came before any writing.
    WriteAll(Sys("Old.SHI"), {1, 2, 3});
    SetCurrent(kShaderClipArt, SysPath("KELMORA.SHI"));
    TestQueueMessageBoxAnswer(IDCANCEL);
    QueueDialog("Old.SHI");
    EXPECT_EQ(NewClipArtShaderFile(0), 0);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(24));
    EXPECT_TRUE(SameFile(TestLastMessageBox().caption, SysPath("Old.SHI")));
    EXPECT_EQ(TestLastMessageBox().flags & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(ReadAll(Sys("Old.SHI")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Current(kShaderClipArt), SysPath("KELMORA.SHI"));
    // The canvas gets the focus back after a refusal as well as after a success; the second half
    // of the test checks the latter.
    EXPECT_TRUE(CanvasRefocused());

    TestQueueMessageBoxAnswer(IDOK);
    QueueDialog("Old.SHI");
    EXPECT_EQ(NewClipArtShaderFile(0), 1);
    EXPECT_EQ(fs::file_size(Sys("Old.SHI")), ShaderFileBytes(kShaderClipArt));
    EXPECT_TRUE(SameFile(Current(kShaderClipArt), SysPath("Old.SHI")));
    EXPECT_TRUE(CanvasRefocused());
}

TEST_F(ClipArtCommands, CancelPutsTheRememberedPathBackInEachCommand) {
    // Both an empty and a filled path are tried, since the dialog proposes a name in either case
    // and that proposal must not remain as the current path after a cancel.
    for (const std::string &before : {std::string(), SysPath("Mine.SHI")}) {
        SetCurrent(kShaderClipArt, before);
        for (int (*command)(HWND) :
             {NewClipArtShaderFile, OpenClipArtShaderFile, SaveClipArtShaderFileCopy}) {
            QueueDialog("", true);
            EXPECT_EQ(command(0), 0);
            EXPECT_EQ(Current(kShaderClipArt), before);
            EXPECT_TRUE(CanvasRefocused());
        }
    }
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // The proposed name is only a name: a cancelled New must not have created the file for it.
    EXPECT_FALSE(fs::exists(Sys("Untitled1.SHI")));
}

TEST_F(ClipArtCommands, SaveCopyOverAnExistingFileAsksFirst) {
    MakeLibrary(kKinds[0], "Source.SHI");
    WriteAll(Sys("Taken.SHI"), {9});
    TestQueueMessageBoxAnswer(IDCANCEL);
    QueueDialog("Taken.SHI");
    EXPECT_EQ(SaveClipArtShaderFileCopy(0), 0);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(24));
    // The single byte 9 must still be there, which shows that the target is not opened for writing
    // before the question is answered.
    EXPECT_EQ(ReadAll(Sys("Taken.SHI")), (std::vector<uint8_t>{9}));

    TestQueueMessageBoxAnswer(IDOK);
    QueueDialog("Taken.SHI");
    EXPECT_EQ(SaveClipArtShaderFileCopy(0), 1);
    EXPECT_EQ(ReadAll(Sys("Taken.SHI")), ReadAll(Sys("Source.SHI")));
    EXPECT_TRUE(SameFile(Current(kShaderClipArt), SysPath("Source.SHI")));
}

TEST_F(ClipArtCommands, SaveCopyOntoTheCurrentLibraryItselfKeepsItWhole) {
    MakeLibrary(kKinds[0], "Source.SHI");
    const std::vector<uint8_t> before = ReadAll(Sys("Source.SHI"));
    TestQueueMessageBoxAnswer(IDOK);
    // The same file in another case. It has to be recognised as the source, because opening it as
    // a target would empty it before it was read; the sound file is checked for its full size for
    // the same reason.
    QueueDialog("source.shi");
    EXPECT_EQ(SaveClipArtShaderFileCopy(0), 1);
    EXPECT_EQ(ReadAll(Sys("Source.SHI")), before);
    EXPECT_EQ(fs::file_size(Sys("Source.SNI")), kShaderSoundFileBytes);
}

TEST_F(ClipArtCommands, AFailedCopyIsReportedAndGivesZero) {
    // The current library was never created: there is nothing to copy.
    SetCurrent(kShaderClipArt, SysPath("Gone.SHI"));
    TestQueueMessageBoxAnswer(IDOK);
    QueueDialog("Copy");
    EXPECT_EQ(SaveClipArtShaderFileCopy(0), 0);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    const std::string text = TestLastMessageBox().text;
    // The message holds a path whose folder part changes with each run, so the text after the last
    // slash is compared. It names the target of the copy and not the missing source.
    EXPECT_EQ(text.substr(text.rfind('/') + 1), "Copy.SHI") << text;
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(26));
    // A failed copy must not leave an empty file behind under the new name.
    EXPECT_FALSE(fs::exists(Sys("Copy.SHI")));
    EXPECT_EQ(Current(kShaderClipArt), SysPath("Gone.SHI"));
    EXPECT_TRUE(CanvasRefocused());
}

TEST_F(ClipArtCommands, AMissingSoundFileMakesTheCopyFail) {
    MakeLibrary(kKinds[0], "Source.SHI");
    // The library file itself is intact here, so the failure comes from the sound file alone: the
    // result is 0 for the whole command, and the message names Copy.SNI.
    fs::remove(Sys("Source.SNI"));
    TestQueueMessageBoxAnswer(IDOK);
    QueueDialog("Copy");
    EXPECT_EQ(SaveClipArtShaderFileCopy(0), 0);
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(26));
    const std::string text = TestLastMessageBox().text;
    EXPECT_EQ(text.substr(text.rfind('/') + 1), "Copy.SNI") << text;
}

TEST_F(ClipArtCommands, UntitledNamesSkipEveryExistingNameOfTheExtension) {
    char path[256];
    MakeUntitledLibraryName(path, "SHP");
    EXPECT_EQ(std::string(path), SysPath("Untitled1.SHP"));
    WriteAll(Sys("Untitled1.SHP"), {0});
    fs::create_directory(Sys("Untitled2.SHP")); // a folder takes the name as well
    WriteAll(Sys("Untitled3.SHI"), {0});        // another extension does not
    // Number 1 is taken by a file and 2 by a folder, while 3 exists with another extension only,
    // so the first free name is Untitled3.SHP.
    MakeUntitledLibraryName(path, "SHP");
    EXPECT_EQ(std::string(path), SysPath("Untitled3.SHP"));
}

// ---- Video: poster files --------------------------------------------------------------------

class VideoCommands : public LibraryCommandsTest {
  protected:
    // A poster file in the VIDEOSTAMP folder named by slot of the library (its record marked as
    // holding a poster).
    std::string AddPoster(const std::string &library, int slot, const std::string &stamp, uint8_t fill) {
        const std::string posterPath = std::string(GetSysFolder()) + "\\VIDEOSTAMP\\" + stamp;
        WriteAll(Sys("VIDEOSTAMP/" + stamp), std::vector<uint8_t>(64, fill));
        std::vector<uint8_t> bytes = ReadAll(Sys(library));
        const size_t at =
            ShaderHeaderBytes(kShaderVideo) + size_t(slot) * ShaderKindOf(kShaderVideo).slotBytes;
        // Within a slot, byte 780 marks that there is a poster and the 256 bytes from 1000 on hold
        // its path. The field is cleared first because the path is copied without its ending zero;
        // the path therefore has to be shorter than the field.
        bytes[at + 780] = 1;
        std::memset(bytes.data() + at + 1000, 0, 256);
        std::memcpy(bytes.data() + at + 1000, posterPath.c_str(), posterPath.size());
        WriteAll(Sys(library), bytes);
        return posterPath;
    }
    std::string PosterPathOf(const std::string &library, int slot) {
        const std::vector<uint8_t> bytes = ReadAll(Sys(library));
        const size_t at =
            ShaderHeaderBytes(kShaderVideo) + size_t(slot) * ShaderKindOf(kShaderVideo).slotBytes;
        // Reads up to the first zero byte, so a slot without a poster path gives an empty string.
        return std::string(reinterpret_cast<const char *>(bytes.data() + at + 1000));
    }
    // Returns the bare names of everything in the folder, so comparing the whole set also reveals
    // files that should not be there.
    std::set<std::string> Stamps() const {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder_ + "/SYS/VIDEOSTAMP"))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(VideoCommands, ACopyGetsPosterFilesOfItsOwnAndDeletingThemLeavesTheSources) {
    MakeLibrary(kKinds[6], "Source.SHV");
    // The two posters are filled with different bytes, so the checks below notice if the copies
    // were swapped between slots 3 and 499.
    AddPoster("Source.SHV", 3, "Vid1A.vid", 0x11);
    AddPoster("Source.SHV", 499, "Vid1B.vid", 0x22);
    QueueDialog("Copy");
    ASSERT_EQ(SaveVideoShaderFileCopy(0), 1);
    EXPECT_TRUE(SameFile(Current(kShaderVideo), SysPath("Source.SHV")));
    const std::string copy3 = PosterPathOf("Copy.SHV", 3), copy499 = PosterPathOf("Copy.SHV", 499);
    EXPECT_EQ(PosterPathOf("Source.SHV", 3), std::string(GetSysFolder()) + "\\VIDEOSTAMP\\Vid1A.vid");
    ASSERT_FALSE(copy3.empty());
    ASSERT_FALSE(copy499.empty());
    EXPECT_FALSE(SameFile(copy3, PosterPathOf("Source.SHV", 3))) << "no poster is named by both";
    EXPECT_EQ(ReadAll(PathForDisplay(copy3.c_str())), std::vector<uint8_t>(64, 0x11));
    EXPECT_EQ(ReadAll(PathForDisplay(copy499.c_str())), std::vector<uint8_t>(64, 0x22));
    // Two source posters and two copies. If both libraries named the same files, deleting one
    // library's posters would take them from the other.
    EXPECT_EQ(Stamps().size(), 4u);

    // The deletion goes by the paths stored in the given library, so the source's two files are
    // what must be left.
    DeleteVideoStampFiles(SysPath("Copy.SHV").c_str());
    EXPECT_EQ(Stamps(), (std::set<std::string>{"Vid1A.vid", "Vid1B.vid"}));
}

TEST_F(VideoCommands, APosterWrittenBeforeTheCopyReadsBackFromBothAndOutlivesTheCopy) {
    MakeLibrary(kKinds[6], "Source.SHV");
    // A video object with a 4 x 2 poster, stored in slot 3 of the current library.
    ObjectRecord video{};
    video.kind = ObjectVideo;
    video.width = 100;
    video.height = 80;
    video.data.video.block.posterWidth = 4;
    video.data.video.block.posterHeight = 2;
    // Eight 4-byte pixels are exactly the 4 x 2 poster announced in the block. The stream is
    // rewound because ReadPosterStream reads from the current position.
    const std::vector<uint32_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(pixels.data(), 4, pixels.size(), f);
    std::rewind(f);
    video.data.video.block.poster = ReadPosterStream(f, 4, 2);
    std::fclose(f);
    ASSERT_NE(video.data.video.block.poster, HGLOBAL(0));
    const std::vector<uint32_t> thumbnail(size_t{kPresetThumbWidth} * kPresetThumbHeight, 0x00102030u);
    // Goes into Source.SHV, which MakeLibrary left current. This uses the program's own writer,
    // unlike AddPoster, so the poster file is in the real format and can be read back below.
    WriteVideoShader(3, &video, thumbnail.data());
    // The object is freed before the copy is made, so what is read later has to come from the
    // files and not from memory still held here.
    FreeObjectRecordData(&video);
    ASSERT_EQ(Stamps().size(), 1u);

    QueueDialog("Copy");
    ASSERT_EQ(SaveVideoShaderFileCopy(0), 1);
    EXPECT_EQ(Stamps().size(), 2u);
    // Both libraries read slot 3 with a poster; then New over the copy takes only its poster.
    for (const char *library : {"Copy.SHV", "Source.SHV"}) {
        SetCurrent(kShaderVideo, SysPath(library));
        ObjectRecord read{};
        ASSERT_EQ(ReadVideoShader(3, &read), 1) << library;
        EXPECT_NE(read.data.video.block.poster, HGLOBAL(0)) << library;
        FreeObjectRecordData(&read);
    }
    const std::set<std::string> before = Stamps();
    TestQueueMessageBoxAnswer(IDOK);
    QueueDialog("Copy.SHV");
    ASSERT_EQ(NewVideoShaderFile(0), 1);
    const std::set<std::string> after = Stamps();
    ASSERT_EQ(after.size(), 1u);
    const std::string kept = PosterPathOf("Source.SHV", 3);
    // One file left is not enough: it has to be the one that the source still names, not the
    // copy's.
    EXPECT_EQ(after.count(fs::path(PathForDisplay(kept.c_str())).filename().string()), 1u) << kept;
    EXPECT_EQ(before.size(), 2u);
}

TEST_F(VideoCommands, NewOverAVideoLibraryDeletesOnlyThePostersItNamed) {
    MakeLibrary(kKinds[6], "Old.SHV");
    MakeLibrary(kKinds[6], "Kept.SHV");
    AddPoster("Old.SHV", 0, "Vid2.vid", 1);
    AddPoster("Kept.SHV", 0, "Vid3.vid", 2);
    // A file in the poster folder that no library names. It must survive, which rules out clearing
    // the folder as a whole.
    WriteAll(Sys("VIDEOSTAMP/Other.bin"), {3});
    TestQueueMessageBoxAnswer(IDOK);
    QueueDialog("Old.SHV");
    ASSERT_EQ(NewVideoShaderFile(0), 1);
    EXPECT_EQ(Stamps(), (std::set<std::string>{"Vid3.vid", "Other.bin"}));
    // The new library starts with empty slots, so the path of the deleted poster must be gone from
    // slot 0.
    EXPECT_EQ(PosterPathOf("Old.SHV", 0), "");
}

TEST_F(VideoCommands, SaveCopyOverAnotherVideoLibraryDeletesItsPostersFirst) {
    MakeLibrary(kKinds[6], "Source.SHV");
    MakeLibrary(kKinds[6], "Target.SHV");
    AddPoster("Source.SHV", 1, "Vid4.vid", 4);
    AddPoster("Target.SHV", 2, "Vid5.vid", 5);
    TestQueueMessageBoxAnswer(IDOK);
    QueueDialog("Target.SHV");
    // Target.SHV was made last and is therefore current; without this line the command would save
    // the target onto itself.
    SetCurrent(kShaderVideo, SysPath("Source.SHV"));
    ASSERT_EQ(SaveVideoShaderFileCopy(0), 1);
    const std::set<std::string> stamps = Stamps();
    EXPECT_EQ(stamps.count("Vid5.vid"), 0u) << "the replaced library's poster went with it";
    EXPECT_EQ(stamps.count("Vid4.vid"), 1u);
    // Vid4 and its copy for the new target. A count of 1 would mean that the two libraries share a
    // poster.
    EXPECT_EQ(stamps.size(), 2u);
}

// Source and target are the same library here, so deleting the target's posters first, as is right
// for another library, would destroy the only posters the source has. The bytes are compared too,
// since rewritten poster paths would change the file.
TEST_F(VideoCommands, SavingTheCurrentLibraryOverItselfTouchesNoPoster) {
    MakeLibrary(kKinds[6], "Source.SHV");
    AddPoster("Source.SHV", 5, "Vid6.vid", 6);
    const std::vector<uint8_t> before = ReadAll(Sys("Source.SHV"));
    TestQueueMessageBoxAnswer(IDOK);
    QueueDialog("Source.SHV");
    EXPECT_EQ(SaveVideoShaderFileCopy(0), 1);
    EXPECT_EQ(Stamps(), (std::set<std::string>{"Vid6.vid"}));
    EXPECT_EQ(ReadAll(Sys("Source.SHV")), before);
}

} // namespace
