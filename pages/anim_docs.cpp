// Animation documents: an animation page keeps its frames in a document of its own (.EDA).
// Editing it closes the edit document (saved, since it is reopened from its file on leaving)
// and opens the animation document in its place; Back saves the frames and puts frame 1 on
// the page, Disable takes the animation off the page. Nothing the author made is dropped on
// the way: a file that cannot be read leaves the open document as it is, and a document about
// to be closed or cut down is written to its own file first.
#include <cstdio>
#include <cstring>

#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/file_commands.h"
#include "core/files/file_dialogs.h"
#include "core/files/whole_file.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

char AnimationFilePath[256] = "";
char ParentDocumentPath[256] = "";
// The animated page's own effects, given back to it by Back.
EffectSet AnimWndKeptEffects = {};

namespace {

constexpr char kNewNameTitle[] = "Select animation file name of this page to create or save as";
constexpr char kSaveAsTitle[] = "Select animation file name of this page to save";
constexpr int kOpenTitleEntry = 219;
constexpr int kNoObjectsText = 91;
constexpr int kNoObjectsCaption = 92;
// The reader's own boxes: a file that is not a document, a file that cannot be opened.
constexpr int kNotDocumentText = 22;
constexpr int kCannotOpenCaption = 3;
constexpr uint32_t kAnimationFileOpenFlags = 0x804; // path must exist, the file need not
constexpr uint32_t kAnimationFileSaveFlags = 0x804;

// The page an animation is started from, or rebuilt into by Back. Kept apart from the page
// commands' copied page so leaving an animation never replaces what the author copied.
PageRecord SourcePage = {};
// The edit document's page that owns the animation being edited.
int ParentPageNumber = 0;

void CopyPath(char *target, const char *source) {
    std::snprintf(target, 256, "%s", source ? source : "");
}

HWND Owner(HWND owner) {
    return owner ? owner : EditCanvasWindow;
}

void PageAnimationPath(const PageRecord *page, char *out) {
    out[0] = 0;
    if (page->animationPath) {
        HGLOBAL handle = page->animationPath;
        CopyStringHandleOut(out, &handle);
    }
}

// The reader's answer to a file it cannot take: the path for a file that cannot be opened,
// else the not-a-document box.
void ShowUnreadableFile(HWND owner, const char *path) {
    if (!PathExists(path))
        MessageBoxA(owner, PathForDisplay(path).c_str(), MessageEntry(kCannotOpenCaption), MB_OK);
    else
        ShowMessageEntry(owner, kNotDocumentText, kCannotOpenCaption, MB_OK);
}

// An animation document the commands may open: whole, and within the page limit.
bool AnimationFileReadable(const char *path) {
    return CheckDocumentFile(path, kAnimationPageLimit + 1) != 0;
}

// Asks a name into AnimationFilePath (proposed from it, or AniPage1.EDA in the edit folder).
// false when cancelled; the caller puts the previous name back.
bool AskAnimationFileName(HWND owner, bool save, const char *saveTitle) {
    if (!AnimationFilePath[0])
        std::snprintf(AnimationFilePath, sizeof AnimationFilePath, "%s\\AniPage1.%s", GetDocumentEditFolder(),
                      "EDA");
    char name[256];
    CopyPath(name, AnimationFilePath);
    char filter[64];
    std::snprintf(filter, sizeof filter, "%s Files (*.%s)|*.%s|", "EDA", "EDA", "EDA");
    if (save)
        SaveFileDialog(owner, name, saveTitle, filter, kAnimationFileSaveFlags, 0);
    else
        OpenFileDialog(owner, name, MessageEntry(kOpenTitleEntry), filter, kAnimationFileOpenFlags, 0);
    if (!name[0] || !ReplaceFileExtension(name, "EDA", sizeof name))
        return false;
    CopyPath(AnimationFilePath, name);
    return true;
}

// The panel's frame controls after an animation document was read: the last frame current,
// the range over all frames, the frame count field at the frame count (20 below 3).
void ShowReadAnimation() {
    SelectPageInStrip(GetPageCount());
    SetAnimFrameRange(1, CurrentPageNumber);
    SetAnimFieldValue(3, CurrentPageNumber >= 3 ? CurrentPageNumber : 20);
    RefreshAnimWnd();
}

// Reads the animation document at path in place of the open one (written or given up
// already). 1 when read.
int ReadAnimationDocument(HWND owner, const char *path) {
    ResetDocument();
    AnimationMode = 1;
    CopyPath(DocumentPath, path);
    return OpenDocumentFile(owner, DocumentPath, 1);
}

// Reopens the edit document with its animated page current. 1 when it was read.
int ReopenParentDocument(HWND owner) {
    AnimationMode = 0;
    CopyPath(DocumentPath, ParentDocumentPath);
    if (!OpenDocumentFile(owner, DocumentPath, 1))
        return 0;
    const int count = GetPageCount();
    if (ParentPageNumber >= 1 && ParentPageNumber <= count) {
        CurrentPageNumber = ParentPageNumber;
        PageListGetPage(&PageStore, &CurrentPage, CurrentPageNumber);
    }
    PageModified = 0;
    return 1;
}

// Before the animation document is closed: it is written to the page's own file when that
// file does not hold it yet. false when it could not be written (the document stays open).
bool KeepAnimationDocument(HWND owner) {
    if (!AnimationFilePath[0])
        return true;
    CommitEditedPage(CurrentPageNumber);
    if (!IsDocumentModified() && SameDocumentPath(DocumentPath, AnimationFilePath))
        return true;
    CopyPath(DocumentPath, AnimationFilePath);
    return SaveDocument(owner, DocumentPath) != 0;
}

void InvalidatePanelTop() {
    if (HWND panel = AnimWndWindow()) {
        RECT top = {10, 42, 10 + 266, 42 + 77};
        InvalidateRect(panel, &top, FALSE);
    }
}

int EnterAnimation(HWND owner, bool fresh) {
    char own[256];
    PageAnimationPath(&CurrentPage, own);
    if (own[0])
        CopyPath(AnimationFilePath, own);
    const bool exists = !fresh && PathExists(AnimationFilePath);
    // A file that is there but cannot be read is neither opened nor written over.
    if (exists && !AnimationFileReadable(AnimationFilePath)) {
        ShowUnreadableFile(owner, AnimationFilePath);
        return 0;
    }
    PageModified = 1;
    CommitEditedPage(CurrentPageNumber);
    ParentPageNumber = CurrentPageNumber;
    // The edit document is closed while its animation is edited and read again from its file
    // on leaving: unwritten, its changes would be lost. An untitled one is given its name
    // first; refusing a name stays on the page.
    if (!(DocumentPath[0] ? SaveDocument(owner, DocumentPath) : SaveDocumentAs(owner)))
        return 0;
    CopyPath(ParentDocumentPath, DocumentPath);
    if (exists) {
        if (!ReadAnimationDocument(owner, AnimationFilePath)) {
            ReopenParentDocument(owner);
            GotoCurrentPageAfterLoad();
            return 0;
        }
        ShowReadAnimation();
    } else {
        CopyPageRecord(&SourcePage, &CurrentPage);
        MarkAnimationPage(&SourcePage);
        StartAnimationFromParentPage();
    }
    ClearUndoHistory();
    return 1;
}

} // namespace

int EnterAnimationDocument() {
    return EnterAnimation(EditCanvasWindow, false);
}

void EnterAnimationEditing() {
    if (!EnterAnimationDocument()) {
        // The page stays an ordinary page of the open edit document.
        EnableAnimWndControls(0);
        EnablePageModeCommands(1);
    }
}

void StartAnimationFromParentPage() {
    // In animation mode the fresh page is blank as a frame is, so it is not counted.
    AnimationMode = 1;
    ResetDocument();
    DocumentSettings.animationPanelValue = 0;
    CopyPath(DocumentPath, AnimationFilePath);
    SetMainWindowTitle(DocumentPath);
    CopyPageRecord(&CurrentPage, &SourcePage);
    FreePageContents(&SourcePage);
    // Frames carry no animation file and no object effects of their own.
    if (CurrentPage.animationPath)
        GlobalFree(CurrentPage.animationPath);
    CurrentPage.animationPath = 0;
    ClearObjectEffects(&CurrentPage);
    PageListInsertAtHead(&PageStore, &CurrentPage);
    PageListInsertBefore(&PageStore, &CurrentPage, 2);
    CurrentPageNumber = 2;
    PageModified = 0;
    DocumentModified = 1;
    SelectPageInStrip(2);
    SetAnimFrameRange(1, 2);
    SetAnimFieldValue(3, 20);
    RefreshAnimWnd();
}

int CreateOrOpenPageAnimation(HWND owner, int replace) {
    owner = Owner(owner);
    if (PageStore.count == 0) {
        InsertBlankPage(&PageStore, 0);
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
    }
    int entered = 0;
    if (CurrentPage.pageKind != 1) {
        char kept[256];
        CopyPath(kept, AnimationFilePath);
        AnimationFilePath[0] = 0;
        if (!AskAnimationFileName(owner, false, nullptr)) {
            CopyPath(AnimationFilePath, kept);
            InvalidatePanelTop();
            return 0;
        }
        const bool exists = PathExists(AnimationFilePath);
        if (!replace && !exists && CountObjectChain(CurrentPage.objectHead) == 0) {
            ShowMessageEntry(owner, kNoObjectsText, kNoObjectsCaption, MB_OK);
            CopyPath(AnimationFilePath, kept);
            InvalidatePanelTop();
            return 0;
        }
        if (!replace && exists && !AnimationFileReadable(AnimationFilePath)) {
            ShowUnreadableFile(owner, AnimationFilePath);
            CopyPath(AnimationFilePath, kept);
            InvalidatePanelTop();
            return 0;
        }
        // The page's own effects come back to it at Back, whichever way it got its animation.
        CopyEffectSet(&AnimWndKeptEffects, &CurrentPage.effects);
        SetStringHandle(&CurrentPage.animationPath, AnimationFilePath);
        EnableAnimWndControls(1);
        EnablePageModeCommands(0);
        // With replace an existing file is not deleted: the new animation replaces it only
        // when it is saved there, whole.
        entered = EnterAnimation(owner, replace != 0);
        if (!entered) {
            ClearPageAnimationState(&CurrentPage);
            PageModified = 1;
            CommitEditedPage(CurrentPageNumber);
            EnableAnimWndControls(0);
            EnablePageModeCommands(1);
        }
        ClearUndoHistory();
    }
    InvalidatePanelTop();
    return entered;
}

void AnimationFileNew(HWND owner) {
    owner = Owner(owner);
    if (AnimationMode) {
        char kept[256];
        CopyPath(kept, AnimationFilePath);
        if (!AskAnimationFileName(owner, true, kNewNameTitle)) {
            CopyPath(AnimationFilePath, kept);
            return;
        }
        // The animation being left keeps its frames in its own file before they are cut.
        char chosen[256];
        CopyPath(chosen, AnimationFilePath);
        CopyPath(AnimationFilePath, kept);
        if (!KeepAnimationDocument(owner))
            return;
        CopyPath(AnimationFilePath, chosen);
        SelectPageInStrip(1);
        while (PageStore.count > 1)
            PageListDelete(&PageStore, 2);
        PageListGetPage(&PageStore, &CurrentPage, 1);
        PageListInsertAtHead(&PageStore, &CurrentPage);
        CurrentPageNumber = 2;
        DocumentModified = 1;
        PageModified = 0;
        if (SaveDocument(owner, AnimationFilePath))
            CopyPath(DocumentPath, AnimationFilePath);
        SelectPageInStrip(2);
        SetAnimFrameRange(1, 2);
        SetAnimFieldValue(3, 20);
        ClearStripCtrlHeld();
        ClearUndoHistory();
        RefreshAnimWnd();
        return;
    }
    if (CountObjectChain(CurrentPage.objectHead) > 0) {
        char kept[256];
        CopyPath(kept, AnimationFilePath);
        if (!CreateOrOpenPageAnimation(owner, 1) && !AnimationMode)
            CopyPath(AnimationFilePath, kept);
        return;
    }
    ShowMessageEntry(owner, kNoObjectsText, kNoObjectsCaption, MB_OK);
}

void AnimationFileOpen(HWND owner) {
    owner = Owner(owner);
    if (!AnimationMode) {
        CreateOrOpenPageAnimation(owner, 0);
        return;
    }
    CommitEditedPage(CurrentPageNumber);
    if (IsDocumentModified() && !SaveDocument(owner, DocumentPath))
        return;
    char kept[256];
    CopyPath(kept, AnimationFilePath);
    if (!AskAnimationFileName(owner, false, nullptr)) {
        CopyPath(AnimationFilePath, kept);
        return;
    }
    if (!PathExists(AnimationFilePath)) {
        // A new name: a new two-frame animation from frame 1 of this one.
        PageListGetPage(&PageStore, &SourcePage, 1);
        StartAnimationFromParentPage();
        ClearUndoHistory();
        return;
    }
    if (!AnimationFileReadable(AnimationFilePath)) {
        ShowUnreadableFile(owner, AnimationFilePath);
        CopyPath(AnimationFilePath, kept);
        return;
    }
    char open[256];
    CopyPath(open, DocumentPath);
    if (!ReadAnimationDocument(owner, AnimationFilePath)) {
        // The document left was written above: it comes back as it was.
        CopyPath(AnimationFilePath, kept);
        ReadAnimationDocument(owner, open);
        GotoCurrentPageAfterLoad();
        return;
    }
    ShowReadAnimation();
    ClearUndoHistory();
}

int AnimationFileSave(HWND owner) {
    if (!AnimationMode || !AnimationFilePath[0])
        return 0;
    CopyPath(DocumentPath, AnimationFilePath);
    return SaveDocument(Owner(owner), DocumentPath);
}

int AnimationFileSaveAs(HWND owner) {
    owner = Owner(owner);
    if (!AnimationMode)
        return 0;
    char kept[256];
    CopyPath(kept, AnimationFilePath);
    if (!AskAnimationFileName(owner, true, kSaveAsTitle)) {
        CopyPath(AnimationFilePath, kept);
        return 0;
    }
    CopyPath(DocumentPath, AnimationFilePath);
    const int written = SaveDocument(owner, DocumentPath);
    // The page stays linked to its own file; the chosen file holds a copy.
    CopyPath(AnimationFilePath, kept);
    return written;
}

void AnimationBack() {
    HWND owner = EditCanvasWindow;
    if (AnimationMode) {
        CommitEditedPage(CurrentPageNumber);
        PageListGetPage(&PageStore, &SourcePage, 1);
        SetStringHandle(&SourcePage.animationPath, AnimationFilePath);
        CopyEffectSet(&SourcePage.effects, &AnimWndKeptEffects);
        CopyPath(DocumentPath, AnimationFilePath);
        // Unwritten frames would be lost with the document: it stays open instead.
        if (!SaveDocument(owner, DocumentPath) || !AnimationFileReadable(ParentDocumentPath)) {
            if (!AnimationFileReadable(ParentDocumentPath))
                ShowUnreadableFile(owner, ParentDocumentPath);
            FreePageContents(&SourcePage);
            return;
        }
        MarkAnimationPage(&SourcePage);
        ReopenParentDocument(owner);
        const int n = CurrentPageNumber;
        PageListPutPage(&PageStore, &SourcePage, n);
        CopyPageRecord(&CurrentPage, &SourcePage);
        FreePageContents(&SourcePage);
        PageModified = 0;
        DocumentModified = 1;
        ClearUndoHistory();
        GotoCurrentPageAfterLoad();
    }
    ActivatePageTask(1);
    EnablePageModeCommands(1);
}

void AnimationDisable() {
    HWND owner = EditCanvasWindow;
    if (AnimationMode) {
        // The frames stay in their file, which is kept on disk.
        if (!KeepAnimationDocument(owner))
            return;
        if (!AnimationFileReadable(ParentDocumentPath)) {
            ShowUnreadableFile(owner, ParentDocumentPath);
            return;
        }
        AnimationFilePath[0] = 0;
        ReopenParentDocument(owner);
        ClearPageAnimationState(&CurrentPage);
        PageModified = 1;
        CommitEditedPage(CurrentPageNumber);
        EnterCurrentPage(1);
        ClearUndoHistory();
        GotoCurrentPageAfterLoad();
    }
    ActivatePageTask(1);
    EnablePageModeCommands(1);
}
