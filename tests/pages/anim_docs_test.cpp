// Animation documents: entering on a page with objects, opening a new name, Back, Disable,
// Save As and New, each checked against the files on disk and the edit document's page; the
// page's own effects coming back; damaged files that leave the open document alone; and the
// panel's frame fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/shell/tasks.h"
#include "pages/pages.h"
#include "tests/core/document_file_fixture.h"

namespace {

// The answer is queued before the code under test opens the dialog, since that call does not
// return until the dialog is closed. The callback then puts the name in the edit field and presses
// OK itself; queuing IDCANCEL without a callback is how the tests below cancel a dialog.
void ChooseInFileDialog(const std::string &name) {
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [name](HWND dlg) {
        SetDlgItemTextA(dlg, edt1, name.c_str());
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
}

// The background path serves as the page's name tag: it is plain text that is saved with the page,
// so it shows which page ended up where, in memory and after a reload.
std::string Marker(const PageRecord &page) {
    return page.background.path;
}

// Works on a local copy of the handle, because the copy routine takes the handle's address. A zero
// handle gives an empty string, so a page without an animation compares equal to "".
std::string PathOf(HGLOBAL handle) {
    char text[256] = "";
    HGLOBAL h = handle;
    if (h)
        CopyStringHandleOut(text, &h);
    return text;
}

// The edit document "Show.EDT" of three pages p1..p3; p2 has two objects with in and out
// effects and its own page in effect 7.
class AnimationDocuments : public DocumentFileTest {
  protected:
    // Builds the starting state in memory, writes it to Show.EDT and clears the modified flags
    // last, so a test that finds a flag set knows that its own steps set it.
    void SetUp() override {
        DocumentFileTest::SetUp();
        for (const auto &[n, text] : std::vector<std::pair<int, const char *>>{
                 {91, "No objects"}, {92, "Animation"}, {219, "Open Animation"}})
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "%s", text);
        UndoEnabled = 0;
        // TearDown puts the same values back, so generate settings changed by one test do not
        // reach the next.
        AnimGenerate = {20, 0, 1, 0, 1, 1};
        AnimationFilePath[0] = ParentDocumentPath[0] = 0;
        // Another animation page entered before leaves its effects behind.
        InitEffectSetDefaults(&AnimWndKeptEffects);
        // 99 is used by no page or object here. If it turns up on page 2, where 7 is expected, the
        // effects were taken from this leftover set.
        AnimWndKeptEffects.in.code = 99;
        PageListClear(&PageStore);
        // CurrentPage is the build buffer for the three pages. Its old contents are freed before
        // the record is initialised again, because the initialisation would otherwise drop handles
        // that are still in use.
        for (int i = 1; i <= 3; i++) {
            FreePageContents(&CurrentPage);
            InitPageRecord(&CurrentPage);
            std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "p%d", i);
            // The effect codes 7 for the page and 5 and 6 for its objects differ from each other
            // and from 0, so a check can tell a kept effect from a cleared or swapped one.
            if (i == 2) {
                CurrentPage.effects.in.code = 7;
                for (int k = 0; k < 2; k++) {
                    HGLOBAL h = CreateObjectRecord(ObjectShapeA);
                    LockedBlock<ObjectRecord> o(h);
                    // With k 0 and 1 the objects stand at x 10 and 110; being 20 wide, they do not
                    // overlap.
                    o->x = static_cast<int16_t>(10 + 100 * k);
                    o->width = o->height = 20;
                    o->effects.in.code = 5;
                    o->effects.out.code = 6;
                }
            }
            PageListAppend(&PageStore, &CurrentPage);
        }
        // The number and the loaded record are set together: the animation commands work on the
        // current page, and here that is p2, the page with objects.
        CurrentPageNumber = 2;
        PageListGetPage(&PageStore, &CurrentPage, 2);
        std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Show.EDT").c_str());
        ASSERT_EQ(SaveDocument(0, DocumentPath), 1);
        PageModified = DocumentModified = 0;
    }
    // The globals go back to their defaults before the base fixture is taken down. The kept
    // effects may hold sounds by now, so these are freed as well, and the scratch page loses the
    // marker that the Back test gives it.
    void TearDown() override {
        AnimationMode = 0;
        ScratchPage.background.path[0] = 0;
        FreeEffectSetSounds(&AnimWndKeptEffects);
        UndoEnabled = 1;
        AnimGenerate = {20, 0, 1, 0, 1, 1};
        AnimationFilePath[0] = ParentDocumentPath[0] = 0;
        DocumentFileTest::TearDown();
    }

    // Reads the stored record and not CurrentPage, so edits that were not committed do not show.
    // Callers just look at the handles in the result and do not free them.
    static PageRecord Stored(int n) {
        PageRecord page{};
        PageListGetPageRaw(&PageStore, &page, n);
        return page;
    }
    // The open document's page markers.
    static std::vector<std::string> Markers() {
        // Page numbers count from 1, so the marker of page n is at index n - 1.
        std::vector<std::string> markers;
        for (int n = 1; n <= GetPageCount(); n++)
            markers.push_back(Marker(Stored(n)));
        return markers;
    }
    // Opens a file as the document (animation mode as the file needs) and gives its markers;
    // the open document is replaced.
    static std::vector<std::string> FileMarkers(const std::string &path, int animation) {
        // The mode is set before the file is opened and stays set afterwards. A test must
        // therefore check the open document first and call this last; a Stored call after it reads
        // the file just opened.
        AnimationMode = animation;
        EXPECT_EQ(OpenDocumentFile(0, path.c_str(), 1), 1) << path;
        return Markers();
    }
    // Frame n of the open animation marked by a change an author would make.
    static void EditFrame(int n, const char *marker) {
        // The frame must be selected before the marker is written, because selecting loads
        // CurrentPage. A number one past the last frame adds a frame: with two frames,
        // EditFrame(3, "walk-3") leaves p2, p2, walk-3.
        SelectPageInStrip(n);
        std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "%s", marker);
        // Writing the field directly does not raise the flag, so it is raised by hand before the
        // commit.
        PageModified = 1;
        CommitEditedPage(n);
    }
    // The animation task's Open on the current page with a name.
    void OpenNamed(const std::string &name) {
        // The assertions leave just this helper when they fail; the calling test goes on and
        // reports its own failures too.
        ChooseInFileDialog(At(name));
        ASSERT_EQ(CreateOrOpenPageAnimation(0, 0), 1);
        ASSERT_EQ(AnimationMode, 1);
    }
};

using Strings = std::vector<std::string>;

// A name without a file makes a new animation: the page is taken twice, as begin and end frame,
// and the objects' codes 5 and 6 become 0 in both copies.
TEST_F(AnimationDocuments, OpenWithANewNameMakesTwoFramesOfThePageWithoutObjectEffects) {
    OpenNamed("Walk.EDA");
    EXPECT_EQ(std::string(DocumentPath), At("Walk.EDA"));
    EXPECT_EQ(std::string(ParentDocumentPath), At("Show.EDT"));
    EXPECT_EQ(Markers(), (Strings{"p2", "p2"}));
    EXPECT_EQ(CurrentPageNumber, 2);
    // The frame count keeps its setting of 20 for a new animation, while the range follows the two
    // frames that exist.
    EXPECT_EQ(AnimGenerate.frameCount, 20);
    EXPECT_EQ(AnimGenerate.beginFrame, 1);
    EXPECT_EQ(AnimGenerate.endFrame, 2);
    for (int n = 1; n <= 2; n++) {
        const PageRecord frame = Stored(n);
        EXPECT_EQ(frame.animationPath, 0u) << "frames carry no animation file";
        // Both objects must still be there; without this size check an empty chain would pass the
        // loop below.
        const std::vector<HGLOBAL> chain = ChainHandles(frame.objectHead);
        ASSERT_EQ(chain.size(), 2u);
        for (HGLOBAL h : chain) {
            LockedBlock<ObjectRecord> o(h);
            EXPECT_EQ(o->effects.in.code, 0);
            EXPECT_EQ(o->effects.out.code, 0);
        }
    }
    // The edit document was written before it was closed: its page names the animation.
    EXPECT_EQ(FileMarkers(At("Show.EDT"), 0), (Strings{"p1", "p2", "p3"}));
    // FileMarkers has just opened Show.EDT, so this reads the animation's name from the edit
    // document on disk and not from memory.
    EXPECT_EQ(PathOf(Stored(2).animationPath), At("Walk.EDA"));
}

// The edit document is closed while its animation is edited and read again from its file at
// Back: a modified, named document is written first, without a question, so nothing is lost.
TEST_F(AnimationDocuments, EnteringWritesAModifiedEditDocumentFirstAndBackKeepsTheChange) {
    // The edit is committed to the page list but not saved, so at this point Show.EDT on disk
    // still says p2.
    std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "p2-edited");
    PageModified = 1;
    CommitEditedPage(2);
    DocumentModified = 1;
    // The count is taken before entering and compared afterwards, so boxes shown earlier do not
    // matter.
    const int boxes = TestMessageBoxCount();
    OpenNamed("Walk.EDA");
    EXPECT_EQ(TestMessageBoxCount(), boxes) << "nothing was asked";
    AnimationBack();
    // The first check looks at the document as Back left it, the second opens the file again.
    // Together they show that the change reached the disk and was not just kept in memory.
    EXPECT_EQ(Markers(), (Strings{"p1", "p2-edited", "p3"}));
    EXPECT_EQ(FileMarkers(At("Show.EDT"), 0), (Strings{"p1", "p2-edited", "p3"}));
}

// An untitled edit document is named before it is closed; without a name nothing is entered.
TEST_F(AnimationDocuments, AnUntitledEditDocumentIsNamedFirstOrTheAnimationIsNotEntered) {
    // An empty path is what makes the document untitled; the three pages stay as they are.
    DocumentPath[0] = 0;
    DocumentModified = 1;
    // Two dialogs follow one another, and the answers are used in the order they are queued: first
    // the animation's name, then the name for the edit document, which is cancelled here.
    ChooseInFileDialog(At("Walk.EDA"));
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    EXPECT_EQ(CreateOrOpenPageAnimation(0, 0), 0);
    EXPECT_EQ(AnimationMode, 0);
    EXPECT_EQ(std::string(DocumentPath), "");
    EXPECT_FALSE(std::filesystem::exists(At("Walk.EDA")));

    // The same two dialogs, now both answered. The second name becomes the edit document's path,
    // which is where Back has to return.
    ChooseInFileDialog(At("Walk.EDA"));
    ChooseInFileDialog(At("Named.EDT"));
    ASSERT_EQ(CreateOrOpenPageAnimation(0, 0), 1);
    EXPECT_EQ(AnimationMode, 1);
    EXPECT_EQ(std::string(ParentDocumentPath), At("Named.EDT"));
    AnimationBack();
    EXPECT_EQ(std::string(DocumentPath), At("Named.EDT"));
    EXPECT_EQ(FileMarkers(At("Named.EDT"), 0), (Strings{"p1", "p2", "p3"}));
}

// Back saves the frames to Walk.EDA, opens Show.EDT again and puts frame 1 on page 2. The marker
// p2 thus becomes walk-1 on the page, while the page's effect code stays 7.
TEST_F(AnimationDocuments, BackPutsTheEditedFrameOneOnThePageWithThePagesOwnEffects) {
    // The scratch page gets its own marker, so a Back that used this page as a work buffer would
    // be noticed.
    std::snprintf(ScratchPage.background.path, sizeof ScratchPage.background.path, "copied");
    OpenNamed("Walk.EDA");
    EditFrame(1, "walk-1");
    AnimationBack();
    EXPECT_EQ(Marker(ScratchPage), "copied") << "the page the page commands copied is kept";
    EXPECT_EQ(AnimationMode, 0);
    EXPECT_EQ(std::string(DocumentPath), At("Show.EDT"));
    EXPECT_EQ(CurrentPageNumber, 2);
    EXPECT_EQ(Markers(), (Strings{"p1", "walk-1", "p3"}));
    const PageRecord page = Stored(2);
    EXPECT_EQ(page.pageKind, 1);
    EXPECT_EQ(PathOf(page.animationPath), At("Walk.EDA"));
    EXPECT_EQ(page.effects.in.code, 7) << "not the effects of another animation page";
    EXPECT_EQ(CurrentPage.effects.in.code, 7);
    EXPECT_EQ(std::string(CurrentPage.background.path), "walk-1");
    // Page 2 has just received frame 1 and the animation's name, and the edit document has not
    // been saved since, so it must count as modified.
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(FileMarkers(At("Walk.EDA"), 1), (Strings{"walk-1", "p2"}));
}

TEST_F(AnimationDocuments, EnteringAgainReadsTheFramesWithTheLastOneCurrent) {
    OpenNamed("Walk.EDA");
    // The animation starts with two frames, so selecting 3 adds the third.
    EditFrame(3, "walk-3");
    AnimationBack();
    // Back left the edit document modified, so it is written here before the page's animation is
    // entered a second time.
    ASSERT_EQ(SaveDocument(0, DocumentPath), 1);
    EnterAnimationEditing();
    ASSERT_EQ(AnimationMode, 1);
    EXPECT_EQ(Markers(), (Strings{"p2", "p2", "walk-3"}));
    EXPECT_EQ(CurrentPageNumber, 3);
    // With an existing file the count comes from its three frames, not from the setting of 20 that
    // a new animation keeps.
    EXPECT_EQ(AnimGenerate.frameCount, 3);
    EXPECT_EQ(AnimGenerate.beginFrame, 1);
    EXPECT_EQ(AnimGenerate.endFrame, 3);
}

TEST_F(AnimationDocuments, DisableKeepsTheEditedFramesInTheirFileAndMakesAnOrdinaryPage) {
    OpenNamed("Walk.EDA");
    // The edit is on frame 2, which Back and Disable do not put on the page. It can be looked for
    // in Walk.EDA alone, and the page goes on reading p2.
    EditFrame(2, "walk-2");
    AnimationDisable();
    EXPECT_EQ(AnimationMode, 0);
    EXPECT_EQ(std::string(DocumentPath), At("Show.EDT"));
    EXPECT_EQ(AnimationFilePath[0], 0);
    EXPECT_EQ(CurrentPageNumber, 2);
    EXPECT_EQ(Markers(), (Strings{"p1", "p2", "p3"}));
    EXPECT_EQ(Stored(2).pageKind, 0);
    EXPECT_EQ(Stored(2).animationPath, 0u);
    // This opens Walk.EDA in place of Show.EDT, so it has to come after the checks of the edit
    // document.
    EXPECT_EQ(FileMarkers(At("Walk.EDA"), 1), (Strings{"p2", "walk-2"}));
}

TEST_F(AnimationDocuments, SaveAsWritesACopyAndBackStillSavesThePagesOwnFile) {
    OpenNamed("Walk.EDA");
    EditFrame(1, "walk-1");
    // The name is typed without an extension; the file is then expected as Copy.EDA.
    ChooseInFileDialog(At("Copy"));
    ASSERT_EQ(AnimationFileSaveAs(0), 1);
    EXPECT_EQ(std::string(AnimationFilePath), At("Walk.EDA"));
    EXPECT_EQ(IsDocumentFile(At("Copy.EDA").c_str()), 1);
    EXPECT_FALSE(docfs::exists(At("Walk.EDA"))) << "nothing is written to the page's file yet";
    // This edit comes after the copy was written, so it separates the two files: Walk.EDA ends
    // with walk-2 in frame 2, and Copy.EDA still has p2 there.
    EditFrame(2, "walk-2");
    AnimationBack();
    EXPECT_EQ(PathOf(Stored(2).animationPath), At("Walk.EDA"));
    EXPECT_EQ(FileMarkers(At("Walk.EDA"), 1), (Strings{"walk-1", "walk-2"}));
    EXPECT_EQ(FileMarkers(At("Copy.EDA"), 1), (Strings{"walk-1", "p2"}));
}

TEST_F(AnimationDocuments, NewInsideAnAnimationKeepsTheOldFilesEditsAndStartsFromFrameOne) {
    OpenNamed("Walk.EDA");
    EditFrame(1, "walk-1");
    // The third frame shows that the old file is saved whole: Walk.EDA must come back with three
    // frames although the new animation has two.
    EditFrame(3, "walk-3");
    ChooseInFileDialog(At("Run.EDA"));
    AnimationFileNew(0);
    EXPECT_EQ(std::string(AnimationFilePath), At("Run.EDA"));
    EXPECT_EQ(std::string(DocumentPath), At("Run.EDA"));
    // The new animation starts from frame 1 of the one being left, taken twice. Had it started
    // from the page, both markers would be p2.
    EXPECT_EQ(Markers(), (Strings{"walk-1", "walk-1"}));
    EXPECT_EQ(CurrentPageNumber, 2);
    AnimationBack();
    EXPECT_EQ(PathOf(Stored(2).animationPath), At("Run.EDA"));
    EXPECT_EQ(FileMarkers(At("Walk.EDA"), 1), (Strings{"walk-1", "p2", "walk-3"}))
        << "the file left keeps what was made in it";
    EXPECT_EQ(FileMarkers(At("Run.EDA"), 1), (Strings{"walk-1", "walk-1"}));
}

TEST_F(AnimationDocuments, NewOnAPageKeepsAnExistingFileUntilTheNewAnimationIsSaved) {
    // The bytes are no document, so the two p2 frames expected below cannot come from this file;
    // they are made from the page. The old bytes must survive until Back saves the animation over
    // them.
    WriteBytes(At("Old.EDA"), "older file");
    ChooseInFileDialog(At("Old.EDA"));
    AnimationFileNew(0);
    ASSERT_EQ(AnimationMode, 1);
    EXPECT_EQ(Markers(), (Strings{"p2", "p2"}));
    const std::vector<char> before = FileBytes(At("Old.EDA"));
    EXPECT_EQ(std::string(before.begin(), before.end()), "older file");
    AnimationBack();
    EXPECT_EQ(FileMarkers(At("Old.EDA"), 1), (Strings{"p2", "p2"}));
}

TEST_F(AnimationDocuments, CancelledDialogsChangeNothing) {
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    EXPECT_EQ(CreateOrOpenPageAnimation(0, 0), 0);
    EXPECT_EQ(AnimationMode, 0);
    EXPECT_EQ(Stored(2).animationPath, 0u);
    // The second cancel happens inside an open animation: Save As returns 0 and the animation
    // keeps its own path.
    OpenNamed("Walk.EDA");
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    EXPECT_EQ(AnimationFileSaveAs(0), 0);
    EXPECT_EQ(std::string(AnimationFilePath), At("Walk.EDA"));
}

TEST_F(AnimationDocuments, ANewNameForAPageWithoutObjectsIsRefused) {
    // Page 1 has no objects. Number and record are changed together, as in SetUp, so that the
    // command sees one consistent current page.
    CurrentPageNumber = 1;
    PageListGetPage(&PageStore, &CurrentPage, 1);
    ChooseInFileDialog(At("Empty.EDA"));
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(CreateOrOpenPageAnimation(0, 0), 0);
    // This is the text SetUp put in entry 91 of the message table.
    EXPECT_EQ(TestLastMessageBox().text, "No objects");
    EXPECT_EQ(AnimationMode, 0);
    EXPECT_EQ(CurrentPage.animationPath, 0u);
    EXPECT_FALSE(docfs::exists(At("Empty.EDA")));
}

// A damaged animation file, opened through the page or the dialog, gives the reader's box
// and leaves the edit document open, unchanged and unwritten.
TEST_F(AnimationDocuments, ADamagedAnimationFileLeavesTheEditDocumentAlone) {
    // First a good animation is made and saved along with the edit document that names it, so that
    // the cut made below is the one thing wrong.
    OpenNamed("Walk.EDA");
    EditFrame(1, "walk-1");
    AnimationBack();
    ASSERT_EQ(SaveDocument(0, DocumentPath), 1);
    const std::vector<char> whole = FileBytes(At("Walk.EDA"));
    // Half of more than 400 bytes leaves over 200, so the reader meets a file that breaks off and
    // not an empty one.
    ASSERT_GT(whole.size(), 400u);
    WriteBytes(At("Walk.EDA"),
               std::string(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    const std::vector<char> edit = FileBytes(At("Show.EDT"));
    for (int way = 0; way < 2; way++) {
        SCOPED_TRACE(way == 0 ? "through the page" : "through the dialog");
        // The flag is raised so that a save made on the way in would be seen: it would clear the
        // flag, and DocumentModified is expected to be 1 still.
        DocumentModified = 1;
        TestQueueMessageBoxAnswer(IDOK);
        if (way == 0) {
            EnterAnimationEditing();
        } else {
            // The page's animation is removed and the page committed, so on this round the file
            // name can come from the dialog alone. It also makes the document in memory differ
            // from Show.EDT, so writing it would change the bytes compared below.
            ClearPageAnimationState(&CurrentPage);
            PageModified = 1;
            CommitEditedPage(2);
            PageModified = 0;
            ChooseInFileDialog(At("Walk.EDA"));
            EXPECT_EQ(CreateOrOpenPageAnimation(0, 0), 0);
        }
        EXPECT_EQ(TestLastMessageBox().text, "Not a document");
        EXPECT_EQ(TestLastMessageBox().caption, "Cannot open");
        EXPECT_EQ(AnimationMode, 0);
        EXPECT_EQ(std::string(DocumentPath), At("Show.EDT"));
        EXPECT_EQ(Markers(), (Strings{"p1", "walk-1", "p3"}));
        EXPECT_EQ(CurrentPageNumber, 2);
        EXPECT_EQ(DocumentModified, 1);
        EXPECT_EQ(FileBytes(At("Show.EDT")), edit) << "the edit document is not written";
        EXPECT_EQ(FileBytes(At("Walk.EDA")).size(), whole.size() / 2)
            << "the damaged file is not written over";
    }
    EXPECT_EQ(Stored(2).animationPath, 0u) << "the dialog's refused name is not given to the page";
}

// ---- The panel's fields ----------------------------------------------------------------------

class AnimPanelFields : public AnimationDocuments {
  protected:
    // The frame window stands at the screen's origin, so positions in it are screen positions. The
    // class is registered before the panel is created, and the controls are enabled and the
    // messages handled before a test types or clicks.
    void SetUp() override {
        AnimationDocuments::SetUp();
        frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterAnimWnd(0);
        panel = CreateAnimWnd(0, frame);
        ASSERT_NE(panel, HWND(0));
        ShowWindow(panel, SW_SHOW);
        EnableAnimWndControls(1);
        TestPumpUntilIdle();
        AnimationMode = 1;
    }
    void TearDown() override {
        // Destroying the frame also destroys the panel that was created under it, so the panel
        // needs no call of its own.
        DestroyWindow(frame);
        AnimationDocuments::TearDown();
    }
    // The open document becomes n frames.
    static void Frames(int n) {
        // Replaces the page list with n pages without objects and makes page 1 current. The
        // generate settings are left alone, so a range set earlier may now reach past the last
        // frame; the sync test relies on this.
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        for (int i = 1; i <= n; i++) {
            InitPageRecord(&CurrentPage);
            CurrentPage.animationWord = 1; // not a fresh blank page
            PageListAppend(&PageStore, &CurrentPage);
            FreePageContents(&CurrentPage);
        }
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
    }
    // The tests below use these field numbers: 0 begin frame, 1 end frame, 2 the panel value, 3
    // frame count, 4 frame delay.
    static std::string Text(int field) {
        char text[32] = {};
        GetWindowTextA(AnimWndField(field), text, sizeof text);
        return text;
    }
    HWND frame = 0;
    HWND panel = 0;
};

// In these cases the count lies between 3 and 100 minus the frames, and the upper bound wins. With
// 10 frames 95 becomes 90 and 1 becomes 3; with 98 frames 50 becomes 2, although that is below 3.
TEST_F(AnimPanelFields, FrameCountIsClampedToWhatTheFrameLimitLeaves) {
    struct Case {
        int frames, typed, shown;
    } cases[] = {{10, 20, 20}, {10, 1, 3}, {10, 95, 90}, {97, 50, 3}, {98, 50, 2}, {99, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frames);
        Frames(c.frames);
        EXPECT_EQ(SetAnimFieldValue(3, c.typed), c.shown);
        EXPECT_EQ(AnimGenerate.frameCount, c.shown);
        EXPECT_EQ(Text(3), std::to_string(c.shown));
    }
}

TEST_F(AnimPanelFields, BeginAndEndFramesKeepEachOtherApartWithinTheFrames) {
    Frames(6);
    SetAnimFrameRange(1, 6);
    // The begin frame has to leave room for an end frame after it, so with 6 frames a typed 9
    // becomes 5.
    EXPECT_EQ(SetAnimFieldValue(0, 9), 5);
    EXPECT_EQ(AnimGenerate.endFrame, 6);
    EXPECT_EQ(SetAnimFieldValue(1, 3), 3);
    EXPECT_EQ(AnimGenerate.beginFrame, 2) << "the begin frame moves before the end frame";
    EXPECT_EQ(Text(0), "2");
    // The same rule the other way: the end frame is 3, so a begin frame of 3 pushes it on to 4.
    EXPECT_EQ(SetAnimFieldValue(0, 3), 3);
    EXPECT_EQ(AnimGenerate.endFrame, 4);
    EXPECT_EQ(Text(1), "4");
    EXPECT_EQ(SetAnimFieldValue(4, 5000), 1000);
    EXPECT_EQ(AnimGenerate.frameDelay, 1000);
    // Cleared first, so that the 1 expected below must come from setting this field.
    DocumentModified = 0;
    EXPECT_EQ(SetAnimFieldValue(2, 40), 40);
    // The setting is stored as 100 minus the number in the field, so 40 is kept as 60.
    EXPECT_EQ(DocumentSettings.animationPanelValue, 60);
    EXPECT_EQ(DocumentModified, 1);
    // A document shorter than two frames pins both to 1.
    Frames(1);
    SetAnimFrameRange(1, 2);
    EXPECT_EQ(AnimGenerate.beginFrame, 1);
    EXPECT_EQ(AnimGenerate.endFrame, 1);
}

TEST_F(AnimPanelFields, TypedEndFrameWaitsForEnter) {
    Frames(8);
    SetAnimFrameRange(1, 8);
    HWND end = AnimWndField(1);
    SetFocus(end);
    // Selecting the old text makes the typed digit replace it, so the field reads 5 and not a
    // longer number.
    SendMessageA(end, EM_SETSEL, 0, -1);
    SendMessageA(end, WM_CHAR, '5', 1);
    // Time passes and the messages are handled, so an update waiting on a timer would have run by
    // now; the end frame must still be 8.
    TestAdvanceClock(20);
    TestPumpUntilIdle();
    EXPECT_EQ(AnimGenerate.endFrame, 8);
    SendMessageA(end, WM_CHAR, VK_RETURN, 1);
    TestPumpUntilIdle();
    EXPECT_EQ(AnimGenerate.endFrame, 5);
    // The frame delay applies as it is typed.
    HWND delay = AnimWndField(4);
    SetFocus(delay);
    SendMessageA(delay, EM_SETSEL, 0, -1);
    SendMessageA(delay, WM_CHAR, '7', 1);
    TestAdvanceClock(20);
    TestPumpUntilIdle();
    EXPECT_EQ(AnimGenerate.frameDelay, 7);
}

// Clicks on the panel (at 730, 73 of the screen): the type buttons form a radio group,
// Reverse toggles, Generate makes the in-between frames of the begin and end frames.
TEST_F(AnimPanelFields, TypeReverseAndGenerateButtons) {
    // Turns panel coordinates into screen coordinates. The calls write each coordinate as a
    // button's corner plus an offset that lands inside the button.
    auto click = [](int x, int y) {
        TestClick(730 + x, 73 + y);
        TestPumpUntilIdle();
    };
    click(104 + 18, 474 + 15);
    EXPECT_EQ(AnimGenerate.type, 3);
    click(20 + 18, 474 + 15);
    EXPECT_EQ(AnimGenerate.type, 1);
    click(148 + 60, 474 + 15);
    EXPECT_EQ(AnimGenerate.reverse, 1);
    click(148 + 60, 474 + 15);
    EXPECT_EQ(AnimGenerate.reverse, 0);
    Frames(2);
    for (int n = 1; n <= 2; n++) {
        // The page is loaded into CurrentPage, given an object there and put back. The two objects
        // differ just in x, 0 and 100, which gives Generate a movement to fill in.
        PageListGetPage(&PageStore, &CurrentPage, n);
        HGLOBAL h = CreateObjectRecord(ObjectShapeA);
        {
            // The inner block ends the lock before the page is put back in the list.
            LockedBlock<ObjectRecord> o(h);
            o->x = static_cast<int16_t>(n == 1 ? 0 : 100);
            o->width = o->height = 10;
            o->groupMask = 2;
        }
        PageListPutPage(&PageStore, &CurrentPage, n);
    }
    // CurrentPage still holds page 2 from the loop, so page 1 is loaded again before the range is
    // set.
    CurrentPageNumber = 1;
    PageListGetPage(&PageStore, &CurrentPage, 1);
    SetAnimFrameRange(1, 2);
    SetAnimFieldValue(3, 5);
    click(80 + 60, 603 + 15);
    // The count of 5 includes the begin and end frames: three frames are put between the two, and
    // the end frame moves from 2 to 5.
    EXPECT_EQ(GetPageCount(), 5);
    EXPECT_EQ(AnimGenerate.beginFrame, 1);
    EXPECT_EQ(AnimGenerate.endFrame, 5);
}

TEST_F(AnimPanelFields, SyncKeepsTheRangeInsideAShorterDocument) {
    Frames(10);
    SetAnimFrameRange(7, 10);
    // Both ends of 7 to 10 now lie past frame 5. The end frame is pulled back to 5, and the begin
    // frame returns to 1.
    Frames(5);
    SyncAnimFrameRange();
    EXPECT_EQ(AnimGenerate.beginFrame, 1) << "a begin frame beyond the frames starts again";
    EXPECT_EQ(AnimGenerate.endFrame, 5);
    SetAnimFrameRange(4, 5);
    // Here the begin frame 4 still exists, but the end frame drops from 5 to 4 as well, so the
    // begin frame steps back to 3 to stay before it.
    Frames(4);
    SyncAnimFrameRange();
    EXPECT_EQ(AnimGenerate.beginFrame, 3);
    EXPECT_EQ(AnimGenerate.endFrame, 4);
    Frames(3);
    // The fields are written directly, and 1 to 2 already fits in three frames. Sync must leave it
    // so and not stretch the end frame to 3.
    AnimGenerate.beginFrame = 1;
    AnimGenerate.endFrame = 2;
    SyncAnimFrameRange();
    EXPECT_EQ(AnimGenerate.beginFrame, 1);
    EXPECT_EQ(AnimGenerate.endFrame, 2);
}

} // namespace
