// The page commands on documents of pages named by their background picture: each command
// gives its pages and one Undo gives back the saved document byte for byte; the page limit of
// animation documents; Copy from the strip's selection and from ranges; the commit rules; and
// the page an animation file moved or lost.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/page_range_dialog.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/window_classes.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"
#include "tests/case_names.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"

namespace {

// The next page-range dialog is answered with text (OK), or cancelled when text is null.
void AnswerRange(const char *text) {
    // A null text queues a dialog that cancels itself and leaves the range field alone. Either
    // answer has to be queued before the command runs, because the dialog opens inside the
    // command.
    if (!text) {
        TestQueueDialogAnswer("DLG_PAGERANGE", IDCANCEL,
                              [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
        return;
    }
    // Copied into a string and captured by value, since the callback runs later, when the command
    // opens the dialog.
    const std::string range = text;
    TestQueueDialogAnswer("DLG_PAGERANGE", IDOK, [range](HWND dialog) {
        // The field is filled before OK is sent; the other way round the dialog would be accepted
        // with whatever the field held before.
        SetDlgItemTextA(dialog, kPageRangeEditId, range.c_str());
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
}

// The names of the pages of a list as stored, "-" for a page without one.
std::string Names(PageList *list) {
    std::string names;
    PageRecord page;
    for (int n = 1; n <= static_cast<int>(list->count); n++) {
        // The raw read is for looking only: its result is not freed, whereas a local copy taken
        // with PageListGetPage is followed by FreePageContents.
        PageListGetPageRaw(list, &page, n);
        names +=
            std::string(names.empty() ? "" : " ") + (page.background.path[0] ? page.background.path : "-");
    }
    return names;
}

// "p1 p2 ... pn".
std::string FirstNames(int n) {
    std::string names;
    // The blank goes before each name but the first, so n = 3 gives "p1 p2 p3", spaced like the
    // result of Names and directly comparable with it.
    for (int i = 1; i <= n; i++)
        names += (i > 1 ? " p" : "p") + std::to_string(i);
    return names;
}

// Runs each test in a started program with an empty undo history, and holds it to leaving no
// memory block behind. The commands work on globals, so SetUp and TearDown put those back by hand;
// a test that changes another global has to restore it itself.
class PageCommands : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        ClearUndoHistory();
        // Each message gets its own number as text, so a box can be recognised by it: "message 227
        // / message 226" is text 227 under caption 226.
        for (int n : {108, 110, 111, 195, 226, 227})
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "message %d", n);
        std::snprintf(DocumentSettings.editFolder, sizeof DocumentSettings.editFolder, "%s", folder_.c_str());
        AnimationMode = 0;
        UndoEnabled = 1;
        // Taken last, so that blocks the program start allocated are not counted against the test.
        baseline_ = PlatLiveMemoryBlocks();
    }
    void TearDown() override {
        ResetPageStrip(); // frees what the strip selected
        ClearUndoHistory();
        // Whatever can own memory is released before the block count is compared: the strip's
        // selection, the undo steps, the working page, the single copied page and the page lists.
        FreePageContents(&CurrentPage);
        FreePageContents(&ScratchPage);
        // Zeroed after the free because a thumbnail in ScratchPage is the sign that one page was
        // copied; a stale handle would make the next test paste a freed page.
        std::memset(&ScratchPage, 0, sizeof ScratchPage);
        FreeDocumentPageLists();
        EXPECT_EQ(PlatLiveMemoryBlocks(), baseline_) << "memory blocks left behind";
        AnimationMode = 0;
        DeletePagesGivenRange = 0;
        CopiedRangeFirst = CopiedRangeLast = 0;
        PageModified = DocumentModified = 0;
        std::memset(&DocumentSettings, 0, sizeof DocumentSettings);
        std::memset(MessageTable, 0, sizeof MessageTable);
        ProgramRunTest::TearDown();
    }
    // Pages p1..pcount, the working page a copy of page current.
    static void MakeDocument(int count, int current) {
        MakeNamedPages(count);
        // The number is set together with the working page, since the commands take CurrentPage to
        // be the page CurrentPageNumber names.
        CurrentPageNumber = current;
        PageListGetPage(&PageStore, &CurrentPage, current);
        // Cleared last, so that a mark seen later comes from the command under test.
        PageModified = 0;
        DocumentModified = 0;
    }
    // The document as Save writes it, seen from page 1.
    std::vector<char> SavedBytes() {
        // Both saves of a test are made from page 1. Otherwise the current page written with the
        // settings could differ between them, and the byte comparison would fail for a reason that
        // has nothing to do with Undo.
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
        PageModified = 0;
        DocumentSettings.currentPage = 1;
        const std::string path = folder_ + "/saved.edt";
        // Truncating matters because the same path is written twice in a test: a shorter second
        // save would keep the tail of the first. Binary mode keeps line-end translation out of the
        // bytes.
        const int fd = _open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(WriteDocumentFile(fd), 1);
        _close(fd);
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A box answered OK around f; its text and caption.
    template <class F> static std::string BoxFrom(F f) {
        // The count is taken before f runs and compared afterwards, because the last box on its
        // own could be left over from an earlier command. The answer is queued first so that the
        // box closes by itself.
        const int before = TestMessageBoxCount();
        TestQueueMessageBoxAnswer(IDOK);
        f();
        // Exactly one new box is accepted; two boxes also come back as "no box".
        if (TestMessageBoxCount() != before + 1)
            return "no box";
        return TestLastMessageBox().text + " / " + TestLastMessageBox().caption;
    }
    size_t baseline_ = 0;
};

// ---- Each command, then one Undo ------------------------------------------------------------
struct CommandCase {
    const char *name;
    // How many pages the document has, and which one is the working page when the command runs,
    // counted from 1.
    int pages, current;
    std::function<void()> command;
    const char *after; // the stored pages, "-" a blank one
    int shown;         // the working page's number after the command
};

// Inserts and pastes put the new pages before the given or current page. With p1 and p2 copied,
// PastePages(4) on four pages makes them pages 4 and 5 and moves p4 to 6, while the shown number
// stays 4. Append and copy to next move on to the new page instead.
const CommandCase kCommandCases[] = {
    {"insert default in the middle", 5, 3, InsertDefaultPage, "p1 p2 - p3 p4 p5", 3},
    {"insert default at the head", 2, 1, InsertDefaultPage, "- p1 p2", 1},
    {"append default", 3, 2, AppendDefaultPage, "p1 p2 p3 -", 4},
    {"copy to next", 3, 2, CopyPageToNext, "p1 p2 p2 p3", 3},
    {"copy the last page to next", 3, 3, CopyPageToNext, "p1 p2 p3 p3", 4},
    {"paste a range at the head", 3, 1,
     [] {
         AnswerRange("2-3");
         CopyPagesCommand();
         PastePages(1);
     },
     "p2 p3 p1 p2 p3", 1},
    {"paste a range before the last page", 4, 4,
     [] {
         AnswerRange("1-2");
         CopyPagesCommand();
         PastePages(4);
     },
     "p1 p2 p3 p1 p2 p4", 4},
    {"paste one page", 3, 2,
     [] {
         // A single number fills ScratchPage and not PageClipboard, so this row takes the other
         // source a paste can have.
         AnswerRange("3");
         CopyPagesCommand();
         PastePages(2);
     },
     "p1 p3 p2 p3", 2},
    {"cut a range", 5, 1,
     [] {
         // Cut asks for its range like Copy and then deletes those pages; page 1 lies outside the
         // range, so it stays the working page.
         AnswerRange("2-3");
         CutPagesCommand();
     },
     "p1 p4 p5", 1},
};

// Found by googletest through the argument's namespace; it makes a failing case print its name in
// place of a dump of the struct's bytes.
void PrintTo(const CommandCase &c, std::ostream *os) {
    *os << c.name;
}

class PageCommandUndo : public PageCommands, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PageCommandUndo, CommandGivesItsPagesAndOneUndoGivesBackTheSavedDocument) {
    const CommandCase &c = GetParam();
    MakeDocument(c.pages, 1);
    // Saved before moving to the case's page, because SavedBytes itself goes to page 1 and reloads
    // the working page.
    const std::vector<char> before = SavedBytes();
    CurrentPageNumber = c.current;
    PageListGetPage(&PageStore, &CurrentPage, c.current);
    c.command();
    EXPECT_EQ(Names(&PageStore), c.after);
    EXPECT_EQ(CurrentPageNumber, c.shown);
    EXPECT_EQ(DocumentModified, 1);
    // The working page is a copy of the page that has its number.
    PageRecord stored;
    // Fatal on failure, since the comparison below would otherwise read a record that was not
    // filled.
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, CurrentPageNumber));
    EXPECT_STREQ(CurrentPage.background.path, stored.background.path);

    UndoStep();
    // The names are compared before the bytes: if Undo loses or misplaces a page, this line says
    // which one, while the byte check can only say that something differs.
    EXPECT_EQ(Names(&PageStore), FirstNames(c.pages));
    EXPECT_TRUE(SavedBytes() == before) << "the document after one Undo differs from the one before";
}

INSTANTIATE_TEST_SUITE_P(Commands, PageCommandUndo, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // readable case name with its blanks has to be converted.
                             return CaseName(info.param.name);
                         });

// ---- The page limit of animation documents --------------------------------------------------
TEST_F(PageCommands, AnimationDocumentsRefuseEveryInsertPastOneHundredPages) {
    AnimationMode = 1;
    MakeDocument(100, 50);
    AnswerRange("7");
    CopyPagesCommand(); // one page copied, for the single paste
    // Without a copied page the last command of the table would do nothing at all and show no box,
    // so the limit would not be tested.
    ASSERT_NE(ScratchPage.thumbnail, 0u);
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"insert default", InsertDefaultPage},
        {"append default", AppendDefaultPage},
        {"copy to next", CopyPageToNext},
        {"paste one page", [] { PastePages(50); }},
    };
    for (const auto &[name, command] : commands) {
        SCOPED_TRACE(name);
        EXPECT_EQ(BoxFrom(command), "message 227 / message 226");
        EXPECT_EQ(GetPageCount(), 100);
        EXPECT_EQ(TestLastMessageBox().flags & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(UndoHead, 0u) << "a refused command records no step";

    // Two clipboard pages do not fit into 99; one page does.
    MakeDocument(99, 1);
    AnswerRange("1-2");
    CopyPagesCommand();
    ASSERT_EQ(PageClipboard.count, 2u);
    // The paste is refused as a whole: 99 + 2 = 101 is over the limit, and the first page is not
    // inserted although it alone would fit.
    EXPECT_EQ(BoxFrom([] { PastePages(1); }), "message 227 / message 226");
    EXPECT_EQ(GetPageCount(), 99);
    AnswerRange("5");
    CopyPagesCommand();
    // Copying page 5 replaced the two clipboard pages, so now 99 + 1 = 100, and reaching the limit
    // exactly is allowed.
    EXPECT_EQ(BoxFrom([] { PastePages(1); }), "no box");
    EXPECT_EQ(GetPageCount(), 100);
}

// ---- Copy ------------------------------------------------------------------------------------
// The strip's cells 11..24 show two pages per scroll step: cell 12 at scroll 0 is page 2.
TEST_F(PageCommands, CopyOfAStripSelectionFillsTheClipboardInPageOrder) {
    MakeDocument(9, 1);
    AnswerRange("4"); // a single page copied before is dropped
    CopyPagesCommand();
    // A node holds a cell, a scroll position and the next node; the page is cell - 10 + 2 *
    // scroll, so cell 13 at scroll 3 is 3 + 6 = page 9. The list is linked as 5, 2, 9, out of
    // order on purpose.
    SelectedCellNode page9 = {13, 3, nullptr};
    SelectedCellNode page2 = {12, 0, &page9};
    SelectedCellNode page5 = {15, 0, &page2};
    ResetPageStrip(); // what the strip selected itself is freed first
    StripSelection = &page5;
    CopyPagesCommand(); // no range is asked for
    EXPECT_EQ(Names(&PageClipboard), "p2 p5 p9");
    // The same nodes are relinked and the global head moves to page 2; code that kept the old head
    // would now start at page 5 and miss a page.
    EXPECT_EQ(StripSelection, &page2) << "the selection list is left sorted";
    EXPECT_EQ(page2.next, &page5);
    EXPECT_EQ(page5.next, &page9);
    EXPECT_EQ(ScratchPage.thumbnail, 0u);
    EXPECT_EQ(CopiedRangeFirst, 0);
    EXPECT_EQ(CopiedRangeLast, 0);
    // These nodes live on the stack, and TearDown calls ResetPageStrip, which frees the selection;
    // the pointer must be dropped before that.
    StripSelection = nullptr;
}

TEST_F(PageCommands, CopyOfARangeOrOnePageFillsOneOfTheTwoClipboards) {
    MakeDocument(5, 2);
    AnswerRange("2-4");
    CopyPagesCommand();
    EXPECT_EQ(Names(&PageClipboard), "p2 p3 p4");
    EXPECT_EQ(ScratchPage.thumbnail, 0u);
    EXPECT_EQ(CopiedRangeFirst, 2);
    EXPECT_EQ(CopiedRangeLast, 4);
    // An open end runs to the last page, so "3-" on five pages means 3 to 5.
    AnswerRange("3-");
    CopyPagesCommand();
    EXPECT_EQ(Names(&PageClipboard), "p3 p4 p5");
    AnswerRange("3");
    CopyPagesCommand();
    // The two clipboards exclude each other: a single page empties the list, and a range leaves
    // ScratchPage without a thumbnail.
    EXPECT_EQ(PageClipboard.count, 0u);
    EXPECT_STREQ(ScratchPage.background.path, "p3");
    EXPECT_NE(ScratchPage.thumbnail, 0u) << "a copied page is known by its thumbnail";
    EXPECT_EQ(CopiedRangeFirst, 3);
    EXPECT_EQ(CopiedRangeLast, 3);
    // The one page goes before the current page.
    PastePages(CurrentPageNumber);
    EXPECT_EQ(Names(&PageStore), "p1 p3 p2 p3 p4 p5");
}

TEST_F(PageCommands, ARefusedOrCancelledRangeKeepsWhatWasCopiedBefore) {
    MakeDocument(5, 1);
    AnswerRange("2-3");
    CopyPagesCommand();
    // Page 9 does not exist in a document of five, so the range is refused with a box; a cancelled
    // dialog below ends without changing anything either.
    AnswerRange("9");
    EXPECT_EQ(BoxFrom(CopyPagesCommand), "message 111 / message 108");
    EXPECT_EQ(Names(&PageClipboard), "p2 p3");
    AnswerRange(nullptr);
    CopyPagesCommand();
    EXPECT_EQ(Names(&PageClipboard), "p2 p3");
    // Cut with a refused range deletes nothing either.
    AnswerRange("7-8");
    EXPECT_EQ(BoxFrom(CutPagesCommand), "message 111 / message 108");
    EXPECT_EQ(Names(&PageStore), "p1 p2 p3 p4 p5");
}

TEST_F(PageCommands, CutOfAStripSelectionDeletesExactlyTheCopiedPages) {
    MakeDocument(5, 1);
    // On the heap: the strip frees its selection when it shows the page left over.
    StripSelection = NewSelectedCellNode(12, 0);
    // Cells 12 and 14 at scroll 0 are pages 2 and 4. No range answer is queued, because a
    // selection takes the place of the dialog.
    AppendSelectedCell(StripSelection, 14, 0);
    CutPagesCommand();
    ResetPageStrip();
    EXPECT_EQ(Names(&PageClipboard), "p2 p4");
    EXPECT_EQ(Names(&PageStore), "p1 p3 p5");
}

TEST_F(PageCommands, PasteWithNothingCopiedDoesNothing) {
    MakeDocument(3, 2);
    PastePages(2);
    EXPECT_EQ(Names(&PageStore), "p1 p2 p3");
    EXPECT_EQ(DocumentModified, 0);
    EXPECT_EQ(UndoHead, 0u);
}

// ---- Storing the working page ----------------------------------------------------------------
TEST_F(PageCommands, ABlankPageAfterTheLastIsStoredOnceItHoldsSomething) {
    MakeDocument(2, 1);
    CurrentPageNumber = 3;
    PageListGetPage(&PageStore, &CurrentPage, 3); // a blank page after the last
    // Counted after page 3 was read. The commit below leaves this number alone while GetPageCount
    // goes from 2 to 3, so the two counts must not be used for one another.
    const int stored = static_cast<int>(PageStore.count);
    PageModified = 1;
    // The modified mark alone is not enough: a page after the last that is still blank is not
    // stored, and its mark stays set so that a later commit tries again.
    EXPECT_EQ(CommitEditedPage(3), 0);
    EXPECT_EQ(GetPageCount(), 2);
    EXPECT_EQ(PageModified, 1);
    // A colour is as much a change as an object: the page counts, so it is stored.
    CurrentPage.background.trimCode = 0x123456;
    EXPECT_EQ(CommitEditedPage(3), 1);
    EXPECT_EQ(GetPageCount(), 3);
    EXPECT_EQ(static_cast<int>(PageStore.count), stored);
    EXPECT_EQ(PageModified, 0);
    EXPECT_EQ(DocumentModified, 1);
    PageRecord page;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &page, 3));
    EXPECT_EQ(page.background.trimCode, 0x123456u);
    EXPECT_NE(page.thumbnail, 0u) << "stored with a fresh thumbnail";
}

TEST_F(PageCommands, ACommitWithoutTheModifiedMarkStoresNothing) {
    MakeDocument(2, 1);
    // Written straight into the working page, which leaves PageModified at 0; both store functions
    // go by that mark and do not compare contents.
    std::strcpy(CurrentPage.background.path, "changed");
    EXPECT_EQ(CommitEditedPage(1), 0);
    EXPECT_EQ(StoreEditedPage(1), 0);
    EXPECT_EQ(Names(&PageStore), "p1 p2");
    EXPECT_EQ(DocumentModified, 0);
    PageModified = 1;
    EXPECT_EQ(StoreEditedPage(1), 1);
    EXPECT_EQ(Names(&PageStore), "changed p2");
}

TEST_F(PageCommands, CopyToNextOfAFreshBlankPageIsRefused) {
    MakeDocument(2, 1);
    CurrentPageNumber = 3;
    PageListGetPage(&PageStore, &CurrentPage, 3);
    // Page 3 lies past the two stored ones and is blank, so there is nothing to copy; number and
    // page count stay as they were.
    EXPECT_EQ(BoxFrom(CopyPageToNext), "message 110 / message 108");
    EXPECT_EQ(CurrentPageNumber, 3);
    EXPECT_EQ(GetPageCount(), 2);
}

// ---- Entering a page with an animation file ------------------------------------------------------
TEST_F(PageCommands, AnAnimationPageFollowsItsFileIntoTheEditFolderOrLosesItsMark) {
    WriteTextFile(folder_ + "/MOVED.EDA", "frames");
    struct Case {
        const char *path;
        // When this holds no text, the loop builds the expected box itself, because the message
        // contains the test's folder, known only at run time.
        const char *box;
        int kind;
        std::string after;
    };
    // MOVED.EDA is missing at its stored path but present in the edit folder, so the page keeps
    // its kind and gets the new path. GONE.EDA is in neither place: one box, then kind and path
    // are cleared.
    const Case cases[] = {
        {"/nowhere/MOVED.EDA", "no box", 1, folder_ + "\\MOVED.EDA"},
        {"/nowhere/GONE.EDA", "", 0, "<none>"},
        {"", "no box", 0, "<none>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        MakeDocument(2, 1);
        {
            PageRecord page;
            PageListGetPage(&PageStore, &page, 2);
            page.pageKind = 1;
            if (c.path[0])
                SetStringHandle(&page.animationPath, c.path);
            PageListPutPage(&PageStore, &page, 2);
            // The local copy is freed once the list has been given the changed page; blocks left
            // here would fail the check in TearDown.
            FreePageContents(&page);
        }
        CurrentPageNumber = 2;
        const std::string box = BoxFrom([] { EnterCurrentPage(0); });
        if (c.box[0])
            EXPECT_EQ(box, c.box);
        else
            EXPECT_EQ(box, PathForDisplay((folder_ + "\\GONE.EDA").c_str()) + " / message 195");
        // Both the stored record and the working page are checked, since a change made in only one
        // of them would come back or get lost at the next page change.
        PageRecord stored;
        ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 2));
        EXPECT_EQ(stored.pageKind, c.kind);
        EXPECT_EQ(CurrentPage.pageKind, c.kind);
        char path[256] = "";
        HGLOBAL handle = stored.animationPath;
        CopyStringHandleOut(path, &handle);
        EXPECT_EQ(stored.animationPath ? std::string(path) : std::string("<none>"), c.after);
        EXPECT_EQ(PageModified, 0) << "the change is stored";
        EXPECT_EQ(DocumentSettings.currentPage, 2);
    }
}

// ---- Sounds at a page change ------------------------------------------------------------------
TEST_F(PageCommands, AnOutSoundWithANegativeDelayHoldsThePageChange) {
    MakeDocument(2, 1);
    SetSoundSlotFileName(&CurrentPage.effects.out.sound, "LEAVE.WAV");
    CurrentPage.effects.out.sound.startDelay = -5;
    const DWORD start = GetTickCount();
    // The first argument asks for the out sound and the second for the objects' out-effects. A
    // delay of -5 holds the call for at least 500 ms, 100 ms for each step.
    PreparePageChange(1, 0);
    EXPECT_GE(GetTickCount() - start, 500u);
    CurrentPage.effects.out.sound.startDelay = 3; // queued: no wait
    const DWORD queued = GetTickCount();
    PreparePageChange(1, 0);
    // A wait of three steps would take 300 ms, so a limit of 100 tells a queued sound from a
    // waited one.
    EXPECT_LT(GetTickCount() - queued, 100u);
    const DWORD silent = GetTickCount();
    CurrentPage.effects.out.sound.startDelay = -5;
    PreparePageChange(0, 0);
    EXPECT_LT(GetTickCount() - silent, 100u) << "no out sound asked for";
}

// ---- Out-effects at a page change -------------------------------------------------------------
int g_hideEffects = 0;
// Counts the calls and draws nothing, so the test sees whether an effect would be played without
// depending on pixels or time.
int CountHideEffect(HDC, HDC, HBITMAP, EffectDescriptor *, int, int, int, int, long) {
    g_hideEffects++;
    return 1;
}
// Zero reports no break, so pending input cannot cut the out-effects short.
int NoBreak() {
    return 0;
}
LRESULT CALLBACK PlainCanvasProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(PageCommands, LeavingAPagePlaysItsObjectsOutEffectsOnlyWithTheAnimationSwitchOn) {
    MakeDocument(2, 1);
    HGLOBAL object = AllocRecordBlock<ObjectRecord>();
    {
        // Locked in a scope of its own, so the block is unlocked again before the page refers to
        // it.
        LockedBlock<ObjectRecord> o(object);
        o->kind = ObjectShapeA;
        o->groupMask = 1;
        o->x = 20, o->y = 20, o->width = 40, o->height = 30;
        o->effects.out.code = 5;
    }
    // From here the object belongs to the working page; the test frees nothing itself and relies
    // on TearDown freeing the contents of CurrentPage.
    CurrentPage.objectHead = object;
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 640, 480);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainCanvasProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "PageCommandsCanvas";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "PageCommandsCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
    // The canvas and the dirty rectangle count are program globals outside the fixture's care, so
    // they are saved here and put back at the end.
    const HWND savedCanvas = EditCanvasWindow;
    EditCanvasWindow = canvas;
    const int savedDirty = DirtyRects.count;
    DirtyRects.count = 0;
    ObjectRenderHooks hooks{};
    hooks.playHideEffect = CountHideEffect;
    hooks.pollUserBreak = NoBreak;
    SetObjectRenderHooks(&hooks);
    g_hideEffects = 0;

    // The effect is asked for here and only the switch is off; the next call has the switch on and
    // does not ask. Each condition is thus shown to block the effect alone before both are met.
    EditAnimationSwitch = 0;
    PreparePageChange(0, 1);
    EXPECT_EQ(g_hideEffects, 0);
    EditAnimationSwitch = 1;
    PreparePageChange(0, 0);
    EXPECT_EQ(g_hideEffects, 0) << "not asked for";
    PreparePageChange(0, 1);
    EXPECT_EQ(g_hideEffects, 1);

    SetObjectRenderHooks(nullptr);
    EditAnimationSwitch = 1; // its start value
    DirtyRects.count = savedDirty;
    // Restored before the window is destroyed, so the global does not name a dead window.
    EditCanvasWindow = savedCanvas;
    DestroyWindow(canvas);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
}

} // namespace
