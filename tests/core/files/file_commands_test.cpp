// The File commands: Save As with its backup, untitled names, the save question, failed and
// interrupted saves, and the play-file names.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "playout/playout.h"
#include "tests/case_names.h"
#include "tests/core/document_file_fixture.h"

namespace {

// Chooses name in the next Open or Save dialog.
void ChooseInFileDialog(const std::string &name) {
    // Only queues the answer: the lambda runs later, when a command opens the dialog, so it holds
    // its own copy of name. The OK it sends ends the dialog with the name chosen, and the queued
    // IDCANCEL then has no effect. It must therefore be called before the command under test.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [name](HWND dlg) {
        SetDlgItemTextA(dlg, edt1, name.c_str());
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
}

class FileCommands : public DocumentFileTest {};

// The name is typed in lower case while the disk holds Show.EDT, so the save has to find the
// existing file without regard to case. The old Show.EDT becomes Show.BAK, and the earlier backup
// is lost. The new document is first written as Show.EDT.NEW, which must be gone after success.
TEST_F(FileCommands, SaveAsOntoAnExistingFileKeepsItAsBak) {
    WriteBytes(At("Show.EDT"), "previous contents");
    WriteBytes(At("Show.BAK"), "older backup");
    MakeDocument(2);
    // The document starts under another name, so the later check on DocumentPath proves that Save
    // As changed it.
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Other.EDT").c_str());
    DocumentModified = 1;
    ChooseInFileDialog("show.edt");
    // Dialogs and boxes are modal inside SaveDocumentAs, so each answer has to be queued before
    // the call.
    TestQueueMessageBoxAnswer(IDOK); // replace it
    ASSERT_EQ(SaveDocumentAs(0), 1);
    const auto box = TestLastMessageBox();
    EXPECT_EQ(box.text, "Replace it?");
    const std::vector<char> bak = FileBytes(At("Show.BAK"));
    EXPECT_EQ(std::string(bak.begin(), bak.end()), "previous contents");
    EXPECT_EQ(IsDocumentFile(At("Show.EDT").c_str()), 1);
    // Compared with SameDocumentPath and not as text, because the path may carry the typed
    // spelling show.edt.
    EXPECT_TRUE(SameDocumentPath(DocumentPath, At("Show.EDT").c_str()));
    EXPECT_EQ(DocumentModified, 0);
    EXPECT_FALSE(docfs::exists(At("Show.EDT.NEW")));
}

TEST_F(FileCommands, SaveAsCancelledAtTheReplaceQuestionTouchesNothing) {
    WriteBytes(At("Show.EDT"), "previous contents");
    WriteBytes(At("Show.BAK"), "older backup");
    MakeDocument(2);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Other.EDT").c_str());
    DocumentModified = 1;
    ChooseInFileDialog("Show.EDT");
    TestQueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(SaveDocumentAs(0), 0);
    const std::vector<char> edt = FileBytes(At("Show.EDT")), bak = FileBytes(At("Show.BAK"));
    EXPECT_EQ(std::string(edt.begin(), edt.end()), "previous contents");
    EXPECT_EQ(std::string(bak.begin(), bak.end()), "older backup");
    EXPECT_EQ(std::string(DocumentPath), At("Other.EDT")) << "the name is kept until the document is there";
    EXPECT_EQ(DocumentModified, 1);
}

// Report.txt is saved as Report.EDT: the typed extension is replaced, not added to. Neither file
// exists beforehand, so no replace question is queued.
TEST_F(FileCommands, SaveAsForcesTheDocumentExtension) {
    MakeDocument(1);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Other.EDT").c_str());
    ChooseInFileDialog("Report.txt");
    ASSERT_EQ(SaveDocumentAs(0), 1);
    EXPECT_EQ(IsDocumentFile(At("Report.EDT").c_str()), 1);
    EXPECT_FALSE(docfs::exists(At("Report.txt")));
}

// Names are tried from 1 upwards against the files on disk. With Untitled1 and Untitled2 taken,
// the document gets Untitled3, and its play files get the same base name with DMP and DMI.
TEST_F(FileCommands, NewPicksTheFirstUntitledNameThatIsFree) {
    WriteBytes(At("Untitled1.EDT"), "x");
    WriteBytes(At("Untitled2.EDT"), "x");
    // The header is given a password first, so that the zeros checked below can only come from
    // NewDocument clearing it.
    OpenDocumentHeader.flags = kDocFlagPassword;
    OpenDocumentHeader.password[0] = 'A';
    NewDocument();
    EXPECT_EQ(std::string(DocumentPath), root_.string() + "\\Untitled3.EDT");
    EXPECT_EQ(IsUntitledDocument(), 1);
    EXPECT_EQ(OpenDocumentHeader.flags, 0) << "a new document has no password";
    EXPECT_EQ(OpenDocumentHeader.password[0], 0);
    EXPECT_EQ(std::string(PlayDumpPath), root_.string() + "\\Untitled3.DMP");
    EXPECT_EQ(std::string(PlayIndexPath), root_.string() + "\\Untitled3.DMI");
}

// One path for IsUntitledDocument and the answer expected for it, 1 or 0.
struct UntitledCase {
    const char *name;
    const char *fileName;
    int untitled;
};
class UntitledName : public FileCommands, public ::testing::WithParamInterface<UntitledCase> {};
// The test looks at the part after the last separator, which may be a backslash or a slash, and it
// minds case: untitled4.EDT is not untitled, and neither is Show.EDT in a folder called Untitled.
// An empty path gives 0.
TEST_P(UntitledName, IsUntitledLooksAtTheFileNameOnly) {
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", GetParam().fileName);
    EXPECT_EQ(IsUntitledDocument(), GetParam().untitled);
}
const UntitledCase kUntitledCases[] = {
    {"Untitled", "C:\\EDIT\\Untitled4.EDT", 1},
    {"LowerCase", "C:\\EDIT\\untitled4.EDT", 0},
    {"FolderOnly", "C:\\Untitled\\Show.EDT", 0},
    {"NativePath", "/tmp/Untitled1.EDT", 1},
    {"Empty", "", 0},
};
INSTANTIATE_TEST_SUITE_P(Names, UntitledName, ::testing::ValuesIn(kUntitledCases), [](const ::testing::TestParamInfo<UntitledCase> &info) { return CaseName(info.param.name); });

// ---- The save question --------------------------------------------------------------------------
struct QueryCase {
    const char *name;
    // The button pressed in the box; the result beside it is that button's own Windows value:
    // IDYES is 6, IDNO is 7 and IDCANCEL is 2.
    int answer;
    int result;
    bool written;
};
class SaveQuestion : public FileCommands, public ::testing::WithParamInterface<QueryCase> {};
// Yes saves at once under the document's name and clears DocumentModified. No and Cancel both
// leave the file unwritten and the flag set, so a caller can tell them apart only by the result.
TEST_P(SaveQuestion, AnswersGiveTheirResults) {
    MakeDocument(2);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Show.EDT").c_str());
    DocumentModified = 1;
    TestQueueMessageBoxAnswer(GetParam().answer);
    EXPECT_EQ(QuerySaveChanges(), GetParam().result);
    EXPECT_EQ(TestLastMessageBox().text, "Save changes?");
    EXPECT_EQ(TestLastMessageBox().caption, "Save As");
    EXPECT_EQ(docfs::exists(At("Show.EDT")), GetParam().written);
    EXPECT_EQ(DocumentModified, GetParam().written ? 0 : 1);
}
const QueryCase kQueryCases[] = {
    {"Yes", IDYES, 6, true},
    {"No", IDNO, 7, false},
    {"Cancel", IDCANCEL, 2, false},
};
INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion, ::testing::ValuesIn(kQueryCases), [](const ::testing::TestParamInfo<QueryCase> &info) { return CaseName(info.param.name); });

// 0 is a fourth result beside 6, 7 and 2: there was nothing to ask about, and no box appeared.
TEST_F(FileCommands, NothingModifiedAsksNothing) {
    MakeDocument(1);
    EXPECT_EQ(QuerySaveChanges(), 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// The document has no usable name, so Yes leads to Save As, and cancelling that turns the answer
// from 6 into 2. A caller that stops on 2 thus also stops when the user said Yes but nothing was
// saved.
TEST_F(FileCommands, YesWithoutANameAndACancelledSaveAsKeepsTheProgram) {
    MakeDocument(1);
    DocumentModified = 1;
    TestQueueMessageBoxAnswer(IDYES);
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    EXPECT_EQ(QuerySaveChanges(), 2) << "the changes were not saved, so nothing may go on";
}

struct ExitCase {
    const char *name;
    // Answers in the order the boxes come: first the save question, then the quit question if it
    // is reached.
    std::vector<int> answers;
    int result;
};
class ExitQuestion : public FileCommands, public ::testing::WithParamInterface<ExitCase> {};
// ConfirmExit gives 1 only when the save question was not cancelled and the quit question was
// answered with Yes. Declining to save does not quit by itself, as NoThenStay shows.
TEST_P(ExitQuestion, SaveQuestionThenQuitQuestion) {
    MakeDocument(1);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Show.EDT").c_str());
    DocumentModified = 1;
    for (int a : GetParam().answers)
        TestQueueMessageBoxAnswer(a);
    EXPECT_EQ(ConfirmExit(), GetParam().result);
    // The box count must equal the number of queued answers. For CancelStays that is 1, which
    // proves that the quit question is not asked after a cancel.
    EXPECT_EQ(TestMessageBoxCount(), static_cast<int>(GetParam().answers.size()));
}
const ExitCase kExitCases[] = {
    {"CancelStays", {IDCANCEL}, 0},
    {"NoThenQuit", {IDNO, IDYES}, 1},
    {"NoThenStay", {IDNO, IDNO}, 0},
    {"SaveThenQuit", {IDYES, IDYES}, 1},
};
INSTANTIATE_TEST_SUITE_P(Answers, ExitQuestion, ::testing::ValuesIn(kExitCases), [](const ::testing::TestParamInfo<ExitCase> &info) { return CaseName(info.param.name); });

// DocumentModified is not set here, so the save question is skipped and "Clear all?" is the one
// box to answer. No keeps the document's name. Yes gives Untitled1, since the test folder holds no
// untitled file.
TEST_F(FileCommands, NewAsksAfterTheSaveQuestion) {
    MakeDocument(2);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Show.EDT").c_str());
    TestQueueMessageBoxAnswer(IDNO); // do not clear
    FileNewCommand();
    EXPECT_EQ(TestLastMessageBox().text, "Clear all?");
    EXPECT_EQ(std::string(DocumentPath), At("Show.EDT"));
    TestQueueMessageBoxAnswer(IDYES);
    FileNewCommand();
    EXPECT_EQ(std::string(DocumentPath), root_.string() + "\\Untitled1.EDT");
}

// ---- Documents without pages ------------------------------------------------------------------
struct NoPagesCase {
    const char *name;
    const char *documentName; // the document's name, a file of it there when existing
    // When true, a one-page file is written under documentName first, and it must come through the
    // command unchanged.
    bool existing;
    int command; // 0 File > Save, 1 SaveDocument, 2 Save As
};
class SaveWithoutPages : public FileCommands, public ::testing::WithParamInterface<NoPagesCase> {};

// Nothing is written, nothing removed, the name stays (so the title names a file that is there
// or none that was made), and the box says why.
TEST_P(SaveWithoutPages, SaysSoAndLeavesFileAndNameAlone) {
    const NoPagesCase &c = GetParam();
    const std::string path = At(c.documentName);
    if (c.existing)
        WriteDocument(path, 1);
    // Read before the command runs, so that the comparison below shows any change to the file.
    const std::vector<char> before = FileBytes(path);
    MakeDocument(0);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", path.c_str());
    DocumentModified = 1;
    ChooseInFileDialog("Chosen.EDT"); // would be the Save As name
    TestQueueMessageBoxAnswer(IDOK);
    // FileSaveCommand gives no result to check, so its cases keep -1. The check further down
    // therefore asks for "not 1" and not for an exact value.
    int result = -1;
    if (c.command == 0)
        FileSaveCommand();
    else if (c.command == 1)
        result = SaveDocument(0, path.c_str());
    else
        result = SaveDocumentAs(0);
    // 1 is what a successful save returns, so no command may claim it for a document without
    // pages.
    EXPECT_NE(result, 1);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, "No pages");
    EXPECT_EQ(TestLastMessageBox().caption, "Tavirex");
    EXPECT_EQ(docfs::exists(path), c.existing);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_FALSE(docfs::exists(At("Chosen.EDT"))) << "no name is asked for";
    EXPECT_EQ(std::string(DocumentPath), path);
    EXPECT_EQ(DocumentModified, 1);
}
const NoPagesCase kNoPagesCases[] = {
    {"SaveOfAnUntitledDocument", "Untitled1.EDT", false, 0},
    {"SaveOfANamedDocument", "Show.EDT", true, 0},
    {"SaveDocument", "Show.EDT", true, 1},
    {"SaveAs", "Show.EDT", true, 2},
};
INSTANTIATE_TEST_SUITE_P(Commands, SaveWithoutPages, ::testing::ValuesIn(kNoPagesCases),
                         [](const ::testing::TestParamInfo<NoPagesCase> &info) {
                             return CaseName(info.param.name);
                         });

// ---- Opening what is not a document -------------------------------------------------------------
struct NotDocumentCase {
    const char *name;
    const char *fileName;
    // A std::string and not a char pointer, because the AnimationDocument bytes contain zeros that
    // would end a C string early.
    std::string bytes;
    bool box; // named in the not-a-document box
};
class OpenNotADocument : public FileCommands, public ::testing::WithParamInterface<NotDocumentCase> {};

// Open and Insert Before must refuse in the same way: result 0, the document's name kept and its
// two pages still in place. A file that is no document is named in a box, while a document of the
// other kind is turned down without one.
TEST_P(OpenNotADocument, NamesTheFileAndKeepsTheDocument) {
    const NotDocumentCase &c = GetParam();
    MakeDocument(2);
    const std::string other = At(c.fileName);
    WriteBytes(other, c.bytes);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Show.EDT").c_str());
    for (int insert = 0; insert < 2; insert++) {
        SCOPED_TRACE(insert ? "Insert Before" : "Open");
        // Starts the second pass with a clean queue and a box count of zero, so the same expected
        // count holds for both passes.
        TestResetDialogHooks();
        ChooseInFileDialog(c.fileName);
        if (c.box)
            TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(insert ? InsertDocumentDialog(0, 1) : OpenDocumentDialog(0, 1), 0);
        EXPECT_EQ(TestMessageBoxCount(), c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(TestLastMessageBox().text, other + " is not a document.");
            EXPECT_EQ(TestLastMessageBox().caption, "Not a Document");
        }
        EXPECT_EQ(std::string(DocumentPath), At("Show.EDT"));
        // MakeDocument(2) gives the pages marks 1 and 2. A page inserted from the refused file, or
        // a cleared document, would change this list.
        EXPECT_EQ(PageMarks(), (std::vector<int>{1, 2}));
    }
}
// The text is long enough to be read as a header, so it has to be refused for its contents. The
// empty file covers the case where no header can be read at all.
const NotDocumentCase kNotDocumentCases[] = {
    {"TextFile", "notes.EDT", "just some words, long enough to fill a header if it had to be one", true},
    {"EmptyFile", "empty.EDT", "", true},
    // A document of the other kind is a document: it is only not taken here.
    {"AnimationDocument", "frames.EDA",
     std::string(kDocProductText, sizeof kDocProductText) + std::string(400, '\0'), false},
};
INSTANTIATE_TEST_SUITE_P(Files, OpenNotADocument, ::testing::ValuesIn(kNotDocumentCases),
                         [](const ::testing::TestParamInfo<NotDocumentCase> &info) {
                             return CaseName(info.param.name);
                         });

// ---- Failed and interrupted saves ---------------------------------------------------------------
// Runs f with the process's file size limit at limit bytes; a write beyond it fails.
template <class F> void WithFileSizeLimit(rlim_t limit, F f) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error instead, and that is the path the callers want to see.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cut = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one again afterwards.
    cut.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &cut);
    f();
    // The limit is lifted before the signal's old handling returns, so no write in between can end
    // the process. It also has to be lifted before the checks, which may write output of their
    // own.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

// The save fails while writing the new file beside the old one. Show.EDT must keep its bytes, the
// unfinished Show.EDT.NEW must be removed, and the document must stay modified so that the user
// can try again.
TEST_F(FileCommands, AFailedWriteKeepsTheOldFileAndTheDocumentModified) {
    WriteDocument(At("Show.EDT"), 1);
    const std::vector<char> before = FileBytes(At("Show.EDT"));
    MakeDocument(12); // far more than the limit below
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Show.EDT").c_str());
    DocumentModified = 1;
    // Answers the "Cannot write" box, whose text is the path of the file.
    TestQueueMessageBoxAnswer(IDOK);
    int result = -1;
    // The limit is the old one-page file plus 4096 bytes: a good part of the new file can be
    // written before the twelve pages run into it.
    WithFileSizeLimit(before.size() + 4096, [&] { result = SaveDocument(0, At("Show.EDT").c_str()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FileBytes(At("Show.EDT")), before);
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(TestLastMessageBox().text, At("Show.EDT"));
    EXPECT_EQ(TestLastMessageBox().caption, "Cannot write");
    EXPECT_FALSE(docfs::exists(At("Show.EDT.NEW")));
}

// Here the failure comes after the user agreed to replace the file. The document keeps the name
// Other.EDT, because the new name is taken over only once the file is written.
TEST_F(FileCommands, AFailedSaveAsKeepsTheNameAndBothFiles) {
    WriteDocument(At("Show.EDT"), 1);
    const std::vector<char> before = FileBytes(At("Show.EDT"));
    MakeDocument(12);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Other.EDT").c_str());
    DocumentModified = 1;
    ChooseInFileDialog("Show.EDT");
    // The two boxes take their answers in this order: the replace question first, then the report
    // of the failed write.
    TestQueueMessageBoxAnswer(IDOK); // replace
    TestQueueMessageBoxAnswer(IDOK); // the failure
    int result = -1;
    WithFileSizeLimit(before.size() + 4096, [&] { result = SaveDocumentAs(0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FileBytes(At("Show.EDT")), before);
    // The backup is made before the new file is written, so it exists although the save failed.
    // Show.EDT and Show.BAK then hold the same old bytes.
    EXPECT_EQ(FileBytes(At("Show.BAK")), before);
    EXPECT_EQ(std::string(DocumentPath), At("Other.EDT"));
    EXPECT_EQ(DocumentModified, 1);
}

// SIGKILL cannot be caught, so no cleanup runs: buffers are not flushed and the unfinished file is
// not removed, much as in a sudden stop of the machine's process. Both kill and getpid may be
// called from a signal handler.
void KillSelf(int) {
    kill(getpid(), SIGKILL);
}
// A save hook that lets the earlier stages pass. At stage 2 the new file is complete but has not
// yet taken the old one's place.
void KillAtStage2(int stage, const char *) {
    if (stage == 2)
        kill(getpid(), SIGKILL);
}

struct KillCase {
    const char *name;
    bool midWrite; // killed by the file size limit's signal while writing, else once written
};
class KilledSave : public FileCommands, public ::testing::WithParamInterface<KillCase> {};

// A save killed with SIGKILL in a child process leaves the previous file whole.
TEST_P(KilledSave, LeavesThePreviousFileWhole) {
    WriteDocument(At("Show.EDT"), 2);
    const std::vector<char> before = FileBytes(At("Show.EDT"));
    MakeDocument(12);
    const std::string path = At("Show.EDT");
    const rlim_t limit = before.size() + 4096;
    const bool midWrite = GetParam().midWrite;
    // The child inherits the twelve-page document in memory and dies in the middle of its save,
    // while the test process lives on to look at the files.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (midWrite) {
            // Must be in place before the limit is lowered. The write that crosses the limit
            // raises SIGXFSZ, and the handler turns it into a SIGKILL.
            std::signal(SIGXFSZ, KillSelf);
            rlimit cut{};
            getrlimit(RLIMIT_FSIZE, &cut);
            cut.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &cut);
        } else {
            SetDocumentSaveHookForTests(KillAtStage2);
        }
        SaveDocument(0, path.c_str());
        // Reached only if the save returned without being killed. _exit keeps the child from
        // running the rest of the tests or the exit handlers, and a normal exit fails the
        // WIFSIGNALED check in the parent.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Tells the intended kill from a crash of the save, which would end the child with another
    // signal.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(FileBytes(path), before);
    // The new file was being written beside the old one when the process died.
    ASSERT_TRUE(docfs::exists(path + ".NEW"));
    // The sizes prove where the save died. Killed while writing, the new file cannot be longer
    // than the limit. Killed before the rename, it is complete, and its twelve pages are longer
    // than the old file's two.
    if (midWrite)
        EXPECT_LE(docfs::file_size(path + ".NEW"), limit);
    else
        EXPECT_GT(docfs::file_size(path + ".NEW"), before.size());
}
const KillCase kKillCases[] = {{"MidWrite", true}, {"BeforeTheRename", false}};
INSTANTIATE_TEST_SUITE_P(Kills, KilledSave, ::testing::ValuesIn(kKillCases), [](const ::testing::TestParamInfo<KillCase> &info) { return CaseName(info.param.name); });

// ---- Play-file names ------------------------------------------------------------------------------
struct BaseNameCase {
    const char *name;
    const char *path;
    const char *base;
};
// Needs no test folder or document: PlayFileBaseName works on the text of the path alone.
class PlayFileBase : public ::testing::TestWithParam<BaseNameCase> {};
// The folder is cut off first and the first dot is looked for after that. So a dot in a folder
// name does no harm, and a.b.EDT gives a, not a.b. A name without a dot is taken whole.
TEST_P(PlayFileBase, IsTheFileNameUpToItsFirstDot) {
    char out[256];
    PlayFileBaseName(GetParam().path, out, sizeof out);
    EXPECT_STREQ(out, GetParam().base);
}
const BaseNameCase kBaseNameCases[] = {
    {"Plain", "C:\\EDIT\\Show.EDT", "Show"},
    {"NoDot", "C:\\EDIT\\Show", "Show"},
    {"DottedFolder", "/home/john.doe/EDIT/Show.EDT", "Show"},
    {"TwoDots", "C:\\EDIT\\a.b.EDT", "a"},
    {"NoFolder", "List.LST", "List"},
};
INSTANTIATE_TEST_SUITE_P(Paths, PlayFileBase, ::testing::ValuesIn(kBaseNameCases), [](const ::testing::TestParamInfo<BaseNameCase> &info) { return CaseName(info.param.name); });

// The list lies in C:\LISTS and the document in a deep folder, yet the dump goes to the test
// folder itself. Only the base name, Evening, comes from the list's path.
TEST_F(FileCommands, MultiFileDumpNamesComeFromThePlayListName) {
    std::snprintf(PlayListPath, sizeof PlayListPath, "C:\\LISTS\\Evening.LST");
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s\\deep\\er\\Show.EDT", root_.c_str());
    SetMultiPlayDumpNames();
    EXPECT_EQ(std::string(PlayListDumpPath), root_.string() + "\\Evening.DMP");
    EXPECT_EQ(std::string(PlayListIndexPath), root_.string() + "\\Evening.DMI");
    // PlayListPath is a global that outlives the test; left set, it would give later tests a play
    // list.
    PlayListPath[0] = 0;
}

// With an empty list path the command ends after its one box, so no dump files have to be
// prepared.
TEST_F(FileCommands, PlayListEntryWithoutAListSaysSo) {
    PlayListPath[0] = 0;
    TestQueueMessageBoxAnswer(IDOK);
    PlayListEntryDump();
    EXPECT_EQ(TestMessageBoxCount(), 1);
}

// A playable dump of pageCount pages and its index of count entries from page first. Its play
// window is wider than any display mode: a range it holds reaches the play display, which
// refuses it with its box before any window is made.
void WritePlayFiles(const std::string &dumpPath, uint32_t pageCount, uint32_t count, uint32_t first) {
    // Zeroed first, which also leaves versionMinor at 0. A dump with minor version 1 is refused,
    // as the last test here shows.
    DocFileHeader h{};
    std::memcpy(h.product, kDocProductText, sizeof h.product);
    h.flags = 1;
    h.versionMajor = 1;
    h.pageCount = pageCount;
    h.width = 2000;
    h.height = 480;
    WriteBytes(dumpPath, std::string(reinterpret_cast<const char *>(&h), sizeof h));
    // A head of 3420 bytes and 33028 for each entry: three entries make 3420 + 99084 = 102504
    // bytes. The entries stay zero; only the count at offset 256 and the first page at 260 are
    // filled in.
    std::string index(3420 + size_t(count) * 33028, '\0');
    std::memcpy(&index[256], &count, 4);
    std::memcpy(&index[260], &first, 4);
    std::string indexPath = dumpPath;
    // Swaps the last three letters, so Show.DMP gets Show.DMI. The dump path has to end in a
    // three-letter extension.
    indexPath.replace(indexPath.size() - 3, 3, "DMI");
    WriteBytes(indexPath, index);
}

struct PlayRangeCase {
    const char *name;
    // The play range asked for, both ends included, in page numbers of the document and not in
    // positions within the dump.
    uint32_t from, to;
    const char *box; // what the one box says
};
class PlayFromDump : public FileCommands, public ::testing::WithParamInterface<PlayRangeCase> {
  protected:
    // The range and the paths are globals, so they are put back here even when a check has failed.
    void TearDown() override {
        OpenPlayDumpFiles("", &PlayResolutionSettings); // closes the streams
        PlayRangeFrom = PlayRangeTo = 1;
        PlayListPath[0] = PlayDumpPath[0] = 0;
        FileCommands::TearDown();
    }
};

// Both play commands read the index head once and check the play range against it.
TEST_P(PlayFromDump, ReadsTheIndexHeadOnceAndPlaysOnlyARangeItHolds) {
    // Three entries from page 3 cover pages 3 to 5, since 3 + 3 - 1 = 5. Each command gets a dump
    // of its own, Show for the document and Evening for the list.
    WritePlayFiles(At("Show.DMP"), 3, 3, 3);
    WritePlayFiles(At("Evening.DMP"), 3, 3, 3);
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", At("Show.DMP").c_str());
    std::snprintf(PlayListPath, sizeof PlayListPath, "C:\\LISTS\\Evening.LST");
    PlayRangeFrom = static_cast<int>(GetParam().from);
    PlayRangeTo = static_cast<int>(GetParam().to);
    for (int list = 0; list < 2; list++) {
        SCOPED_TRACE(list ? "the play list's dump" : "the document's dump");
        // Both counters run on through the two passes, so each pass compares with the values at
        // its start.
        const int reads = PlayIndexHeaderReadsForTests();
        const int boxes = TestMessageBoxCount();
        TestQueueMessageBoxAnswer(IDOK);
        if (list)
            PlayListEntryDump();
        else
            PlayDocumentDump();
        EXPECT_EQ(PlayIndexHeaderReadsForTests(), reads + 1);
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        EXPECT_EQ(TestLastMessageBox().text, GetParam().box);
        // PlayFromListFlag must follow the command just used: 0 after the document's dump, 1 after
        // the play list's.
        EXPECT_EQ(PlayFromListFlag, list);
    }
}
// A range the dump holds gets as far as the play display, whose own box proves that the range
// check let it through. The others miss by one page at either end, and the box names the pages
// that are there.
const PlayRangeCase kPlayRangeCases[] = {
    {"Inside", 3, 5, "CheckAndSetSuitablePlayResolution() failed!"},
    {"BeforeTheFirstPage", 2, 4, "Pages 3 to 5"},
    {"PastTheLastPage", 4, 6, "Pages 3 to 5"},
};
INSTANTIATE_TEST_SUITE_P(Ranges, PlayFromDump, ::testing::ValuesIn(kPlayRangeCases),
                         [](const ::testing::TestParamInfo<PlayRangeCase> &info) {
                             return CaseName(info.param.name);
                         });

// The header differs from an accepted one only in its minor version. After that single field is
// set to 0 and the dump rewritten, the same call succeeds, so the version alone caused the
// refusal.
TEST_F(FileCommands, ADumpOfAnotherVersionIsRefused) {
    DocFileHeader h{};
    std::memcpy(h.product, kDocProductText, sizeof h.product);
    h.flags = 1;
    h.versionMajor = 1;
    h.versionMinor = 1;
    h.pageCount = 3;
    h.width = 640;
    WriteBytes(At("Show.DMP"), std::string(reinterpret_cast<const char *>(&h), sizeof h));
    // Long enough to cover the index values at offsets 256 and 260. Their zeros do not keep the
    // dump from being opened.
    WriteBytes(At("Show.DMI"), std::string(300, '\0'));
    DocFileHeader target{};
    // A marker value: it would be overwritten if the header were copied out before the version was
    // checked.
    target.width = 1234;
    EXPECT_EQ(OpenPlayDumpFiles(At("Show.DMP").c_str(), &target), 0);
    EXPECT_EQ(target.width, 1234) << "a refused dump leaves the settings alone";
    h.versionMinor = 0;
    WriteBytes(At("Show.DMP"), std::string(reinterpret_cast<const char *>(&h), sizeof h));
    EXPECT_EQ(OpenPlayDumpFiles(At("Show.DMP").c_str(), &target), 1);
    EXPECT_EQ(target.pageCount, 3u);
    EXPECT_EQ(OpenPlayDumpFiles("", &target), 0); // closes the streams again
}

} // namespace
