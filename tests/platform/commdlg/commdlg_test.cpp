// The Open/Save dialogs and the folder browser, on a fixture folder with mixed-case names.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/user/dialog_test_util.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/file.h"
#include "platform/user/rect.h"

using namespace dlgtest;
namespace fs = std::filesystem;

namespace {

// A folder holding Alpha.TXT, beta.txt, Gamma.Bmp, a hidden file and the folder SubDir
// (with inner.txt), removed after the test.
class CommDlg : public DialogTest {
  protected:
    // The base set-up runs first, then the folder is built. Later steps rely on earlier ones:
    // root_ must exist before the files are written and before its full path is asked for.
    void SetUp() override {
        DialogTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "cdlgXXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer with its own
        // terminating zero.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        root_ = buf.data();
        for (const char *f : {"Alpha.TXT", "beta.txt", "Gamma.Bmp", ".hidden.txt", "SubDir/inner.txt"}) {
            // Creating the parent first is what makes SubDir: for "SubDir/inner.txt" the parent is
            // root_/SubDir, for the other names it is root_ itself, which already exists.
            fs::create_directories((fs::path(root_) / f).parent_path());
            std::ofstream(fs::path(root_) / f) << "x";
        }
        // root_ serves the std::filesystem calls. dir_ is the same folder as GetFullPathNameA
        // spells it, and the expected results are built from that spelling.
        char full[MAX_PATH];
        ASSERT_GT(GetFullPathNameA(root_.c_str(), MAX_PATH, full, nullptr), 0u);
        dir_ = full;
        // A successful dialog can move the process to another folder, so the current directory is
        // kept here for TearDown and for the OFN_NOCHANGEDIR test.
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        cwd_ = cwd;
    }
    // The old current directory comes back before the folder is deleted, because a dialog may have
    // left the process standing inside it. The error_code overload keeps a failed removal from
    // throwing.
    void TearDown() override {
        SetCurrentDirectoryA(cwd_.c_str());
        std::error_code ec;
        fs::remove_all(root_, ec);
        DialogTest::TearDown();
    }

    // A block as the program fills it: one file buffer, the fixture folder.
    OPENFILENAMEA Block(DWORD flags, const char *filter = "Text files\0*.TXT\0All files\0*.*\0\0") {
        // The block points into the fixture (file_, title_, dir_) and owns nothing. A second call
        // empties file_ again, so the result of an earlier dialog must be checked before the next
        // Block. The filter is a run of zero-terminated pairs, label then pattern, closed by an
        // empty string, and nFilterIndex counts those pairs from 1.
        OPENFILENAMEA o{};
        o.lStructSize = sizeof o;
        o.lpstrFilter = filter;
        o.nFilterIndex = 1;
        // lpstrFile is read as well as written: text left here would be taken as a proposed path
        // and name.
        file_[0] = 0;
        o.lpstrFile = file_;
        o.nMaxFile = sizeof file_;
        o.lpstrFileTitle = title_;
        o.nMaxFileTitle = sizeof title_;
        o.lpstrInitialDir = dir_.c_str();
        o.Flags = flags;
        return o;
    }
    // Reads the rows in display order, so tests can compare both content and sorting. The folder
    // browser tests pass their own list id.
    static std::vector<std::string> ListItems(HWND dlg, int id = lst1) {
        std::vector<std::string> out;
        int n = int(SendDlgItemMessageA(dlg, id, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; i++) {
            char buf[MAX_PATH];
            SendDlgItemMessageA(dlg, id, LB_GETTEXT, i, LPARAM(buf));
            out.push_back(buf);
        }
        return out;
    }
    // SendMessageA returns only after the command has been handled, so the caller can look at the
    // dialog's state straight away.
    static void PressOk(HWND dlg) { SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    // Types into the name edit and presses Enter, as a user would.
    static void TypeName(HWND dlg, const char *name) {
        // The keys go to whichever control has the focus, so the edit is focused first. Selecting
        // 0 to -1 covers the whole text, and the typed name replaces the old one instead of being
        // added to it.
        SetFocus(GetDlgItem(dlg, edt1));
        SendDlgItemMessageA(dlg, edt1, EM_SETSEL, 0, -1);
        TestDialogTypeText(name);
        TestDialogKey(VK_RETURN);
    }
    // LB_GETITEMRECT answers in the list's client coordinates, while TestClick is given screen
    // coordinates, hence the conversion. The centre of the row keeps the click clear of its
    // borders.
    static POINT ItemPoint(HWND dlg, int listId, int index) {
        RECT r{};
        SendDlgItemMessageA(dlg, listId, LB_GETITEMRECT, index, LPARAM(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(GetDlgItem(dlg, listId), &p);
        return p;
    }
    // Joins with a forward slash, which is the separator expected in results even where a test
    // types a backslash.
    std::string Path(const char *rel) const { return dir_ + "/" + rel; }

    std::string root_, dir_, cwd_;
    char file_[MAX_PATH];
    char title_[64];
};

TEST_F(CommDlg, ListShowsFoldersFirstThenTheFilesOfTheFilter) {
    // The rows fix the matching rules: patterns ignore case ("*.txt" finds Alpha.TXT), a space
    // after the semicolon is skipped, folders stay listed whatever the pattern, .hidden.txt is
    // never listed, and a null filter shows the same items as "*.*".
    struct Case {
        const char *filter;
        DWORD index;
        std::vector<std::string> items;
    } cases[] = {
        {"Text files\0*.txt\0\0", 1, {"[SubDir]", "Alpha.TXT", "beta.txt"}},
        {"Text\0*.TXT\0Bitmaps\0*.bmp\0\0", 2, {"[SubDir]", "Gamma.Bmp"}},
        {"Pictures and text\0*.bmp; *.TXT\0\0", 1, {"[SubDir]", "Alpha.TXT", "beta.txt", "Gamma.Bmp"}},
        {"All\0*.*\0\0", 1, {"[SubDir]", "Alpha.TXT", "beta.txt", "Gamma.Bmp"}},
        {"Nothing\0*.edt\0\0", 1, {"[SubDir]"}},
        {nullptr, 0, {"[SubDir]", "Alpha.TXT", "beta.txt", "Gamma.Bmp"}},
    };
    for (const Case &c : cases) {
        OPENFILENAMEA o = Block(0x1804, c.filter);
        o.nFilterIndex = c.index;
        std::vector<std::string> seen;
        // The answer has to be queued before the call, because GetOpenFileNameA does not return
        // until the dialog closes. The lambda runs while the dialog is open, and IDCANCEL ends it
        // if the lambda has not.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) { seen = ListItems(dlg); });
        EXPECT_FALSE(GetOpenFileNameA(&o));
        // Cancelling also returns FALSE. An extended error of 0 is what tells it apart from a
        // failure.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(seen, c.items) << (c.filter ? c.filter : "(none)") << " " << c.index;
    }
}

TEST_F(CommDlg, TypedPatternsAndTheTypeComboRefilterTheList) {
    OPENFILENAMEA o = Block(0x1804, "Text\0*.txt\0Bitmaps\0*.bmp\0\0");
    std::vector<std::string> byPattern, byCombo;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        // A name with a wildcard is used as a filter: "g*" leaves Gamma.Bmp although the type
        // selected at that moment is *.txt.
        TypeName(dlg, "g*");
        byPattern = ListItems(dlg);
        EXPECT_TRUE(IsWindowVisible(dlg)); // a pattern does not close the dialog
        SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, 1, 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand.
        // Without it the list would keep its old contents.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, cmb1)));
        byCombo = ListItems(dlg);
        TypeName(dlg, "gamma.bmp");
    });
    EXPECT_TRUE(GetOpenFileNameA(&o));
    EXPECT_EQ(byPattern, (std::vector<std::string>{"[SubDir]", "Gamma.Bmp"}));
    EXPECT_EQ(byCombo, (std::vector<std::string>{"[SubDir]", "Gamma.Bmp"}));
    // The combo counts from 0 and nFilterIndex from 1, so row 1 chosen in the combo is written
    // back as 2.
    EXPECT_EQ(o.nFilterIndex, 2u);
}

TEST_F(CommDlg, NameTypedInAnotherCaseGivesTheRealPath) {
    OPENFILENAMEA o = Block(0x1804);
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [](HWND dlg) { TypeName(dlg, "ALPHA.txt"); });
    ASSERT_TRUE(GetOpenFileNameA(&o));
    std::string want = Path("Alpha.TXT");
    EXPECT_STREQ(o.lpstrFile, want.c_str());
    // Both offsets count from the start of the full path. With a folder "/tmp/d" the result is
    // "/tmp/d/Alpha.TXT", nFileOffset is 7 and nFileExtension is 13, just past the dot.
    EXPECT_STREQ(o.lpstrFile + o.nFileOffset, "Alpha.TXT");
    EXPECT_STREQ(o.lpstrFile + o.nFileExtension, "TXT");
    EXPECT_STREQ(title_, "Alpha.TXT");
    EXPECT_EQ(o.nFilterIndex, 1u);
    // Without OFN_NOCHANGEDIR the current directory is now the file's folder.
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    EXPECT_EQ(std::string(cwd), dir_);
}

TEST_F(CommDlg, NoChangeDirKeepsTheCurrentDirectory) {
    OPENFILENAMEA o = Block(0x1804 | OFN_NOCHANGEDIR);
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [](HWND dlg) { TypeName(dlg, "beta.txt"); });
    ASSERT_TRUE(GetOpenFileNameA(&o));
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    // cwd_ was taken in SetUp before any dialog ran, and it differs from the folder the file was
    // chosen in.
    EXPECT_EQ(std::string(cwd), cwd_);
}

TEST_F(CommDlg, DefaultExtensionIsAppended) {
    // A leading dot in the default extension is not doubled, and a typed extension wins over the
    // default. When opening, "BETA" is tried with "txt" added and comes back in its disk spelling.
    // If neither form exists and the flags allow it, the typed name is returned without the
    // extension.
    struct Case {
        bool save;
        DWORD flags;
        const char *defExt;
        const char *typed;
        const char *result;
    } cases[] = {
        {true, 0x804, "edt", "report", "report.edt"},
        {true, 0x804, ".edt", "report", "report.edt"},
        {true, 0x804, "edt", "report.txt", "report.txt"},
        {false, 0x1804, "txt", "BETA", "beta.txt"},  // the plain name does not exist
        {false, 0x804, "txt", "newname", "newname"}, // nor with the extension: as typed
        {false, 0x1804, "txt", "SubDir\\inner", "SubDir/inner.txt"},
    };
    for (const Case &c : cases) {
        OPENFILENAMEA o = Block(c.flags);
        o.lpstrDefExt = c.defExt;
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) { TypeName(dlg, c.typed); });
        BOOL ok = c.save ? GetSaveFileNameA(&o) : GetOpenFileNameA(&o);
        ASSERT_TRUE(ok) << c.typed;
        EXPECT_EQ(std::string(o.lpstrFile), Path(c.result)) << c.typed;
    }
}

TEST_F(CommDlg, MissingFileOrFolderIsReportedAndTheDialogStays) {
    // Each message starts with the name exactly as typed, separator included. In the second row
    // both the folder and the file are missing, and the folder is the one reported. The last row
    // shows that 0x804 still refuses a missing folder, though it would accept a new file name.
    struct Case {
        DWORD flags;
        const char *typed;
        std::string message;
    } cases[] = {
        {0x1804, "missing.txt",
         "missing.txt\nFile not found.\nPlease verify the correct file name was given."},
        {0x1800, "NoDir\\x.txt",
         "NoDir\\x.txt\nPath does not exist.\nPlease verify the correct path was given."},
        {0x804, "NoDir/x.txt",
         "NoDir/x.txt\nPath does not exist.\nPlease verify the correct path was given."},
    };
    for (const Case &c : cases) {
        OPENFILENAMEA o = Block(c.flags);
        bool stayed = false;
        // The message box opens inside the first TypeName, so its answer must already be waiting.
        // By the time TypeName returns, the box has been answered and only the file dialog is
        // left.
        TestQueueMessageBoxAnswer(IDOK);
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
            TypeName(dlg, c.typed);
            stayed = IsWindowVisible(dlg) != 0;
            // The dialog is still usable after the error: a valid name now closes it, which is why
            // the call returns TRUE and not the queued cancel.
            TypeName(dlg, "beta.txt");
        });
        EXPECT_TRUE(GetOpenFileNameA(&o)) << c.typed;
        EXPECT_TRUE(stayed) << c.typed;
        EXPECT_EQ(TestLastMessageBox().text, c.message);
        EXPECT_EQ(std::string(o.lpstrFile), Path("beta.txt"));
    }
    // Without the rules a missing name is simply returned.
    OPENFILENAMEA o = Block(0);
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [](HWND dlg) { TypeName(dlg, "fresh.txt"); });
    EXPECT_TRUE(GetOpenFileNameA(&o));
    EXPECT_EQ(std::string(o.lpstrFile), Path("fresh.txt"));
}

TEST_F(CommDlg, OverwritePromptAsksAndNoKeepsTheDialog) {
    OPENFILENAMEA o = Block(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    int asked = 0;
    // The answers are used in the order they are queued: No for the first attempt, Yes for the
    // second.
    TestQueueMessageBoxAnswer(IDNO);
    TestQueueMessageBoxAnswer(IDYES);
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        TypeName(dlg, "Beta.TXT");
        // Read between the two attempts, so it proves that the first one already asked. The total
        // of 2 is checked after the dialog has closed.
        asked = TestMessageBoxCount();
        EXPECT_TRUE(IsWindowVisible(dlg));
        TypeName(dlg, "Beta.TXT");
    });
    EXPECT_TRUE(GetSaveFileNameA(&o));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TestMessageBoxCount(), 2);
    MessageBoxRecord r = TestLastMessageBox();
    // The question names the file as it is spelt on disk, not as "Beta.TXT" was typed.
    EXPECT_EQ(r.text, "beta.txt already exists.\nDo you want to replace it?");
    // The mask keeps only the button set, so an icon or default-button bit in the flags does not
    // affect the check.
    EXPECT_EQ(r.flags & MB_TYPEMASK, UINT(MB_YESNO));
    EXPECT_EQ(std::string(o.lpstrFile), Path("beta.txt"));
    // A new name is not asked about.
    o = Block(OFN_OVERWRITEPROMPT);
    // No message box answer is queued here, and the count staying at 2 shows that none was needed.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [](HWND dlg) { TypeName(dlg, "new.txt"); });
    EXPECT_TRUE(GetSaveFileNameA(&o));
    EXPECT_EQ(TestMessageBoxCount(), 2);
}

TEST_F(CommDlg, TooSmallBufferFailsWithTheSizeNeeded) {
    OPENFILENAMEA o = Block(0x1804);
    // Eight bytes cannot hold the full path of beta.txt, so choosing an existing file still ends
    // in failure.
    char small[8] = "";
    o.lpstrFile = small;
    o.nMaxFile = sizeof small;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [](HWND dlg) { TypeName(dlg, "beta.txt"); });
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    WORD need;
    // On this error the first two bytes of the buffer hold the needed length, terminating zero
    // included: a path of 25 characters gives 26. memcpy is used because a char array need not be
    // aligned for a WORD.
    std::memcpy(&need, small, 2);
    EXPECT_EQ(need, WORD(Path("beta.txt").size() + 1));
}

TEST_F(CommDlg, MouseAndKeysNavigateFolders) {
    OPENFILENAMEA o = Block(0x1804, "All\0*.*\0\0");
    std::vector<std::string> inSub, backUp;
    std::string folderShown;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        // The point is worked out once and used for both clicks, since a double click needs the
        // two at the same place.
        POINT p = ItemPoint(dlg, lst1, 0); // [SubDir]
        TestClick(p.x, p.y);
        TestClick(p.x, p.y); // a double click enters it
        inSub = ListItems(dlg);
        folderShown = ItemText(dlg, stc1);
        TestDialogKey(VK_BACK); // the list has the focus: up again
        backUp = ListItems(dlg);
        TypeName(dlg, "subdir");     // a folder name typed enters it too
        // The list was refilled by the change of folder, so row 0 is now a different item and its
        // point is asked for again.
        p = ItemPoint(dlg, lst1, 0); // inner.txt
        TestClick(p.x, p.y);
        EXPECT_EQ(ItemText(dlg, edt1), "inner.txt"); // selecting copies the name
        TestClick(p.x, p.y);                         // double click on a file chooses it
    });
    ASSERT_TRUE(GetOpenFileNameA(&o));
    // The subfolder lists only its file. There is no row for the parent folder, and going up is
    // done with the Backspace key.
    EXPECT_EQ(inSub, (std::vector<std::string>{"inner.txt"}));
    EXPECT_EQ(folderShown, Path("SubDir"));
    EXPECT_EQ(backUp.front(), "[SubDir]");
    EXPECT_EQ(std::string(o.lpstrFile), Path("SubDir/inner.txt"));
}

TEST_F(CommDlg, MissingInitialFolderFallsBackToTheCurrentDirectory) {
    OPENFILENAMEA o = Block(0x1804);
    o.lpstrInitialDir = "/no/such/folder/anywhere";
    // The process moves to the fixture folder first, so that the fallback has a known result to
    // compare with.
    SetCurrentDirectoryA(dir_.c_str());
    std::string shown;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) { shown = ItemText(dlg, stc1); });
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(shown, dir_);
    // A proposed path in lpstrFile names the folder and the name.
    o = Block(0x1804);
    o.lpstrInitialDir = nullptr;
    // This must follow Block, which empties file_. The proposed path uses backslashes and the
    // wrong case on purpose: the folder is shown in its disk spelling, while the name stays as
    // given in the edit.
    std::snprintf(file_, sizeof file_, "%s\\subdir\\INNER.TXT", dir_.c_str());
    std::string name;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        shown = ItemText(dlg, stc1);
        name = ItemText(dlg, edt1);
    });
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(shown, Path("SubDir"));
    EXPECT_EQ(name, "INNER.TXT");
}

// ---- explorer hook ---------------------------------------------------------------------

const DialogItemTemplate kHookItems[] = {
    {"STATIC", "Password :", WS_VISIBLE, 0, 7, 6, 50, 8, -1},
    {"STATIC", "none", WS_VISIBLE, 0, 60, 6, 60, 8, 3023},
    {"BUTTON", "&Password", WS_VISIBLE | WS_TABSTOP, 0, 130, 4, 60, 14, 3022},
};
// A child template placed inside the file dialog. Its height of 24 dialog units is used again in
// the height check of the hook test, and the closing 3 matches the number of entries in
// kHookItems, so these must change together.
const DialogTemplateDef kHookChild = {"TestHookChild",
                                      WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK,
                                      0,
                                      0,
                                      0,
                                      200,
                                      24,
                                      nullptr,
                                      nullptr,
                                      0,
                                      kHookItems,
                                      3};

// What HookProc saw during one dialog. The hook is a plain function pointer and cannot capture
// test variables, so the log is global and must be reset before each use.
struct HookLog {
    std::vector<UINT> codes;
    LPARAM initParam = 0;
    std::vector<std::string> selPaths;
    std::vector<std::string> specs;
    std::string folder;
    int fileOks = 0;
    std::string fileOkBlock;
    HWND hook = 0;
};
HookLog g_hook;

// h is the child made from the template, and the file dialog is its parent. That is why the CDM_
// messages go to GetParent(h), while the result of a notification is stored on h.
UINT_PTR CALLBACK HookProc(HWND h, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        // For an explorer hook the init parameter is the address of the caller's block, which the
        // test compares with &o.
        g_hook.initParam = lp;
        g_hook.hook = h;
        return TRUE;
    }
    if (msg != WM_NOTIFY)
        return FALSE;
    auto *n = reinterpret_cast<OFNOTIFYA *>(lp);
    // Logged before the switch, so that codes the switch does not handle are recorded too.
    g_hook.codes.push_back(n->hdr.code);
    HWND dlg = GetParent(h);
    switch (n->hdr.code) {
    case CDN_INITDONE: {
        SendMessageA(dlg, CDM_SETCONTROLTEXT, IDOK, LPARAM("Select"));
        SendMessageA(dlg, CDM_HIDECONTROL, stc2, 0);
        char buf[MAX_PATH];
        SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof buf, LPARAM(buf));
        g_hook.folder = buf;
        return TRUE;
    }
    case CDN_SELCHANGE: {
        char buf[MAX_PATH];
        // A result of zero or less means no path was copied, and buf would then be uninitialised,
        // so it is used only after a positive answer.
        if (SendMessageA(dlg, CDM_GETFILEPATH, sizeof buf, LPARAM(buf)) > 0)
            g_hook.selPaths.push_back(buf);
        // "beta.txt" needs 9 bytes with its terminating zero and only 4 are offered. The call
        // returns the 9 and leaves "xyz" alone, which is logged as "9:xyz".
        char small[4] = "xyz";
        LRESULT need = SendMessageA(dlg, CDM_GETSPEC, sizeof small, LPARAM(small));
        g_hook.specs.push_back(std::to_string(need) + ":" + small); // too small: not copied
        if (SendMessageA(dlg, CDM_GETSPEC, sizeof buf, LPARAM(buf)) > 0)
            g_hook.specs.push_back(buf);
        return TRUE;
    }
    case CDN_FILEOK:
        g_hook.fileOks++;
        g_hook.fileOkBlock = n->lpOFN->lpstrFile;
        // The first OK is refused.
        SetWindowLongA(h, DWL_MSGRESULT, g_hook.fileOks == 1 ? 1 : 0);
        return TRUE;
    default:
        return FALSE;
    }
}

TEST_F(CommDlg, ExplorerHookGetsItsNotificationsAndCanRefuseOk) {
    g_hook = HookLog{};
    RegisterDialogTemplate(&kHookChild);
    OPENFILENAMEA o = Block(0x1804 | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    o.lpfnHook = HookProc;
    // Spelt in lower case although the template is registered as "TestHookChild", so the test also
    // covers a lookup that ignores case.
    o.lpTemplateName = "testhookchild";
    int heightPlain = 0, heightHooked = 0;
    bool childBelowList = false, stayedAfterVeto = false, typeLabelShown = true;
    std::string okText;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        RECT r;
        GetClientRect(dlg, &r);
        // A client rectangle starts at 0, so its bottom is the height.
        heightHooked = r.bottom;
        HWND pw = GetDlgItem(g_hook.hook, 3022);
        // A failed ASSERT leaves only this lambda. The queued cancel then closes the dialog, and
        // the ASSERT_TRUE on the result stops the test.
        ASSERT_NE(pw, HWND(0));
        RECT list, btn;
        GetWindowRect(GetDlgItem(dlg, lst1), &list);
        GetWindowRect(pw, &btn);
        childBelowList = btn.top >= list.bottom && IsWindowVisible(pw);
        okText = ItemText(dlg, IDOK);
        typeLabelShown = IsWindowVisible(GetDlgItem(dlg, stc2)) != 0;
        // Row 2 follows [SubDir] and Alpha.TXT.
        POINT p = ItemPoint(dlg, lst1, 2); // beta.txt
        TestClick(p.x, p.y);
        // The hook refuses this OK and accepts the next. The selection is untouched in between, so
        // both offer the same path.
        PressOk(dlg);
        stayedAfterVeto = IsWindowVisible(dlg) != 0;
        PressOk(dlg);
    });
    ASSERT_TRUE(GetOpenFileNameA(&o));
    EXPECT_EQ(std::string(o.lpstrFile), Path("beta.txt"));
    // The same dialog without hook or template gives the height to compare with. Block empties
    // file_, so the path in o had to be checked before this line, and g_hook keeps the log of the
    // first dialog because no hook is set here.
    OPENFILENAMEA plain = Block(0x1804);
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        RECT r;
        GetClientRect(dlg, &r);
        heightPlain = r.bottom;
    });
    GetOpenFileNameA(&plain);

    EXPECT_EQ(g_hook.initParam, LPARAM(&o));
    ASSERT_FALSE(g_hook.codes.empty());
    EXPECT_EQ(g_hook.codes.front(), UINT(CDN_INITDONE));
    EXPECT_EQ(std::count(g_hook.codes.begin(), g_hook.codes.end(), UINT(CDN_INITDONE)), 1);
    EXPECT_EQ(g_hook.folder, dir_);
    EXPECT_EQ(okText, "Select");
    EXPECT_FALSE(typeLabelShown);
    EXPECT_EQ(g_hook.specs, (std::vector<std::string>{"9:xyz", "beta.txt"}));
    ASSERT_FALSE(g_hook.selPaths.empty());
    EXPECT_EQ(g_hook.selPaths.back(), Path("beta.txt"));
    EXPECT_EQ(g_hook.fileOks, 2);
    EXPECT_EQ(g_hook.fileOkBlock, Path("beta.txt")); // the block holds the path before CDN_FILEOK
    EXPECT_TRUE(stayedAfterVeto);
    EXPECT_TRUE(childBelowList);
    // A dialog unit is an eighth of the font height vertically, so 24 units at 13 pixels give 24 *
    // 13 / 8 = 39 pixels.
    EXPECT_EQ(heightHooked - heightPlain, MulDiv(24, 13, 8)); // the child template's height
    UnregisterDialogTemplate("TestHookChild");
}

TEST_F(CommDlg, BadBlocksAreRefused) {
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    OPENFILENAMEA o = Block(0x1804);
    // A wrong size is refused before any dialog opens, so no answer is queued in this test.
    o.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
    // The hook flag is set while lpfnHook is still null from Block.
    o = Block(0x1804 | OFN_EXPLORER | OFN_ENABLEHOOK);
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_NOHOOK));
    o = Block(0x1804 | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    o.lpfnHook = HookProc;
    o.lpTemplateName = "NoSuchTemplate";
    EXPECT_FALSE(GetSaveFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_FINDRESFAILURE));
    o = Block(0x1804);
    o.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));

    char filter[] = "Edit Files (*.EDT)|*.EDT|All Files(*.*)|*.*|";
    // Each pipe becomes a zero in place, so no length changes. The first label has 18 characters
    // and its pattern starts at 19; the later strings start at 25 and 40. The last pipe, at 43,
    // and the literal's own zero at 44 form the double zero that ends a filter.
    FilterFromPipes(filter);
    EXPECT_STREQ(filter, "Edit Files (*.EDT)");
    EXPECT_STREQ(filter + 19, "*.EDT");
    EXPECT_STREQ(filter + 25, "All Files(*.*)");
    EXPECT_STREQ(filter + 40, "*.*");
    EXPECT_EQ(filter[44], 0);
    // A null filter must be accepted without a crash.
    FilterFromPipes(nullptr);
}

// ---- folder browser --------------------------------------------------------------------

struct BrowseLog {
    // Partly a log and partly instructions: the callback fills msgs, selections and validated,
    // while a test sets start and validateAnswer to steer what the callback does.
    std::vector<UINT> msgs;
    std::vector<std::string> selections;
    std::string validated;
    int validateAnswer = 0;
    std::string start;
};
BrowseLog g_browse;

int CALLBACK BrowseCallback(HWND h, UINT msg, LPARAM lp, LPARAM data) {
    g_browse.msgs.push_back(msg);
    // The last argument is the lParam of the BROWSEINFOA, handed back with every message.
    EXPECT_EQ(data, LPARAM(&g_browse));
    if (msg == BFFM_INITIALIZED && !g_browse.start.empty())
        SendMessageA(h, BFFM_SETSELECTIONA, TRUE, LPARAM(g_browse.start.c_str()));
    if (msg == BFFM_SELCHANGED) {
        char path[MAX_PATH];
        // Here lp is an item id list. Only one that converts to a path is logged and echoed in the
        // status text, which is how the tests can read the selection from the dialog.
        if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), path)) {
            g_browse.selections.push_back(path);
            SendMessageA(h, BFFM_SETSTATUSTEXTA, 0, LPARAM(path));
        }
    }
    if (msg == BFFM_VALIDATEFAILEDA) {
        g_browse.validated = reinterpret_cast<const char *>(lp);
        // Read afresh at each call, so a test can change the answer while the dialog is open.
        return g_browse.validateAnswer;
    }
    return 0;
}

class Browse : public CommDlg {
  protected:
    BROWSEINFOA Info(UINT flags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_EDITBOX | BIF_VALIDATE) {
        // Clears the log and both instructions, so a test must set start or validateAnswer after
        // calling Info, never before.
        g_browse = BrowseLog{};
        g_browse.start = dir_;
        BROWSEINFOA bi{};
        bi.pszDisplayName = display_;
        bi.lpszTitle = "Select the destination folder";
        bi.ulFlags = flags;
        bi.lpfn = BrowseCallback;
        bi.lParam = LPARAM(&g_browse);
        return bi;
    }
    char display_[MAX_PATH] = "";
};

TEST_F(Browse, NavigateMakeNewFolderAndOk) {
    BROWSEINFOA bi = Info();
    std::string statusAtStart, statusInSub;
    std::vector<std::string> listInSub;
    TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL, [&](HWND dlg) {
        // Already filled when the lambda runs: the callback set the start folder on
        // BFFM_INITIALIZED and then copied the new selection into the status text.
        statusAtStart = ItemText(dlg, kBrowseStatusId);
        POINT p = ItemPoint(dlg, kBrowseListId, 0); // SubDir
        TestClick(p.x, p.y);
        TestClick(p.x, p.y);
        statusInSub = ItemText(dlg, kBrowseStatusId);
        // The first click makes "New Folder". The second finds that name taken and makes "New
        // Folder (2)" beside it, so a new folder is selected but not entered.
        ClickItem(dlg, kBrowseNewFolderId);
        ClickItem(dlg, kBrowseNewFolderId);
        listInSub = ListItems(dlg, kBrowseListId);
        ClickItem(dlg, IDOK);
    });
    LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
    ASSERT_NE(pidl, nullptr);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
    // The caller owns the returned id list and frees it once the path has been copied out.
    CoTaskMemFree(pidl);
    EXPECT_EQ(std::string(path), Path("SubDir/New Folder (2)"));
    // The display name is only the last part of the path, without its folders.
    EXPECT_STREQ(display_, "New Folder (2)");
    EXPECT_TRUE(fs::is_directory(fs::path(root_) / "SubDir" / "New Folder"));
    EXPECT_TRUE(fs::is_directory(fs::path(root_) / "SubDir" / "New Folder (2)"));
    EXPECT_EQ(listInSub, (std::vector<std::string>{"New Folder", "New Folder (2)"}));
    ASSERT_GE(g_browse.msgs.size(), 2u);
    EXPECT_EQ(g_browse.msgs[0], UINT(BFFM_INITIALIZED));
    EXPECT_EQ(g_browse.msgs[1], UINT(BFFM_SELCHANGED));
    EXPECT_EQ(statusAtStart, dir_);
    EXPECT_EQ(statusInSub, Path("SubDir"));
    EXPECT_EQ(g_browse.selections.back(), Path("SubDir/New Folder (2)"));
}

TEST_F(Browse, UpOkSwitchAndCancelGivesNothing) {
    BROWSEINFOA bi = Info();
    std::string above;
    bool okEnabled = true;
    TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL, [&](HWND dlg) {
        ClickItem(dlg, kBrowseUpId);
        above = ItemText(dlg, kBrowseFolderId);
        // The new state is carried in the last argument, so FALSE greys the OK button. The test
        // then leaves through Cancel.
        SendMessageA(dlg, BFFM_ENABLEOK, 0, FALSE);
        okEnabled = IsWindowEnabled(GetDlgItem(dlg, IDOK)) != 0;
        ClickItem(dlg, IDCANCEL);
    });
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
    // The parent is everything before the last slash: "/tmp/d" gives "/tmp".
    EXPECT_EQ(above, dir_.substr(0, dir_.find_last_of('/')));
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(SHBrowseForFolderA(nullptr), nullptr);
    // Starts non-empty so that the check below can see the failed call clear it.
    char path[MAX_PATH] = "x";
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
    EXPECT_EQ(path[0], 0);
}

TEST_F(Browse, TypedFoldersAreCheckedByTheCallbackOrAMessage) {
    // Validation: the callback keeps the dialog (non-zero) or closes it giving nothing (0).
    BROWSEINFOA bi = Info();
    g_browse.validateAnswer = 1;
    bool stayed = false;
    TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL, [&](HWND dlg) {
        SetDlgItemTextA(dlg, kBrowseEditId, "NotThere");
        ClickItem(dlg, IDOK);
        stayed = IsWindowVisible(dlg) != 0;
        // The first OK met an answer of 1 and the dialog stayed. With 0 the same text closes it,
        // and the call returns null even though OK was pressed.
        g_browse.validateAnswer = 0;
        ClickItem(dlg, IDOK);
    });
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(g_browse.validated, "NotThere");

    // An existing folder typed in another case is taken as it is spelt on disk.
    bi = Info();
    TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL, [](HWND dlg) {
        SetDlgItemTextA(dlg, kBrowseEditId, "SUBDIR");
        ClickItem(dlg, IDOK);
    });
    LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
    ASSERT_NE(pidl, nullptr);
    char path[MAX_PATH];
    SHGetPathFromIDListA(pidl, path);
    ILFree(pidl);
    EXPECT_EQ(std::string(path), Path("SubDir"));

    // Without BIF_VALIDATE a missing folder gets a message and the dialog stays.
    bi = Info(BIF_RETURNONLYFSDIRS | BIF_EDITBOX);
    // No callback decides here, so the dialog shows its own message, which needs a waiting answer.
    // The queued cancel then ends the dialog.
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL, [&](HWND dlg) {
        SetDlgItemTextA(dlg, kBrowseEditId, "Nowhere");
        ClickItem(dlg, IDOK);
        stayed = IsWindowVisible(dlg) != 0;
    });
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
    EXPECT_TRUE(stayed);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the typed name.
    EXPECT_EQ(TestLastMessageBox().text.rfind("Nowhere\n", 0), 0u);
}

TEST_F(Browse, MissingStartFolderLeavesTheCurrentDirectory) {
    BROWSEINFOA bi = Info();
    g_browse.start = "/no/such/folder";
    // The browser starts in the current directory, and a start folder that does not exist must
    // leave it there. SubDir is used so the result cannot be confused with dir_.
    SetCurrentDirectoryA(Path("SubDir").c_str());
    std::string shown;
    TestQueueDialogAnswer("BrowseForFolderDialog", IDCANCEL, [&](HWND dlg) {
        shown = ItemText(dlg, kBrowseFolderId);
        // Nothing was selected in the list, so OK returns the folder being shown.
        ClickItem(dlg, IDOK);
    });
    LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
    ASSERT_NE(pidl, nullptr);
    char path[MAX_PATH];
    SHGetPathFromIDListA(pidl, path);
    CoTaskMemFree(pidl);
    EXPECT_EQ(shown, Path("SubDir"));
    EXPECT_EQ(std::string(path), Path("SubDir"));
}

} // namespace
