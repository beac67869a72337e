// The working page and the page store: storing the edited page back with a fresh thumbnail,
// leaving a page and entering another, and the Page menu's Insert Default, Append Default and
// Copy to Next.
#include <cstdio>
#include <cstring>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"
#include "render/chain_walkers.h"
#include "render/surfaces.h"

int UndoEnabled = 1;

namespace {

// Page sounds start only while fewer channels than this are busy.
constexpr int kPageSoundChannelLimit = 20;
constexpr int kMessageCopyEmptyPage = 110;
constexpr int kCaptionPageCommand = 108;
constexpr int kCaptionAnimationFileMissing = 195;

// A page sound by its start delay: 1 or more queued, negative played now and waited for
// (tenths of a second), 0 played now. Only with a sound and a free channel to spare.
void PlayPageSound(SoundRecord *sound) {
    if (!sound->loaded || !sound->fileName || CountBusyChannels(1) >= kPageSoundChannelLimit)
        return;
    const int delay = sound->startDelay;
    if (delay >= 1) {
        PlaySoundDelayed(sound, 0, 0, 0);
        return;
    }
    PlaySoundOnce(sound, 0, 0);
    if (delay < 0)
        Sleep(static_cast<DWORD>(-delay) * 100);
}

// Steps 3 to 7 of a commit: the thumbnail, the store, the strip, the flags.
int StoreModifiedPage(int n) {
    if (!PageModified)
        return 0;
    CanvasSnapshotValid = 0;
    MakeCurrentPageThumbnail();
    if (!PageListPutPage(&PageStore, &CurrentPage, n))
        return 0; // no such place: the page stays modified
    RedrawPageStripCell(n);
    DocumentModified = 1;
    PageModified = 0;
    return 1;
}

// A page after the last that is still a fresh blank page is not stored. The rule is the page
// count's, so a page that counts is never dropped.
bool IsBlankTail(int n) {
    return n > GetPageCount() && IsFreshBlankPage(&CurrentPage);
}

// The background sound of an entered page: started looping (mode 1) or stopped. The engine
// plays its own copy of the record, so the name handle made from the stored text lives only
// for the call.
void StartPageBackgroundSound() {
    SoundRecord &stored = CurrentPage.backgroundSound;
    if (stored.loaded != BackgroundSoundStart) {
        StopBackgroundSound();
        return;
    }
    SoundRecord sound = stored;
    HGLOBAL made = 0;
    if (!sound.fileName && CurrentPage.backgroundSoundName[0]) {
        char name[kStringFieldBytes + 1] = {};
        std::memcpy(name, CurrentPage.backgroundSoundName, kStringFieldBytes);
        SetStringHandle(&made, name);
        sound.fileName = made;
    }
    PlaySoundLoop(&sound, 0, 0);
    if (made)
        GlobalFree(made);
}

// An animation page entered outside animation mode: a missing file is looked for under its
// name in the document's EDIT folder; a page without one loses its animation mark.
void CheckAnimationPageFile() {
    if (AnimationMode || CurrentPage.pageKind != 1)
        return;
    char path[kPathBufferSize] = "";
    if (CurrentPage.animationPath) {
        HGLOBAL handle = CurrentPage.animationPath;
        CopyStringHandleOut(path, &handle);
    }
    if (!path[0]) {
        ClearPageAnimationState(&CurrentPage);
    } else if (!FileReadable(path)) {
        char inEditFolder[kPathBufferSize] = "";
        if (PathInDocumentEditFolder(path, inEditFolder) && FileReadable(inEditFolder)) {
            SetStringHandle(&CurrentPage.animationPath, inEditFolder);
        } else {
            MessageBoxA(EditCanvasWindow, PathForDisplay(inEditFolder).c_str(),
                        MessageEntry(kCaptionAnimationFileMissing), MB_OK);
            ClearPageAnimationState(&CurrentPage);
        }
    } else {
        return;
    }
    PageModified = 1;
    CommitEditedPage(CurrentPageNumber);
}

void RepaintWindow(HWND window) {
    if (!window)
        return;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

bool AtAnimationPageLimit() {
    if (!AnimationMode || GetPageCount() < kAnimationPageLimit)
        return false;
    ShowPageLimitWarning();
    return true;
}

// The default page template on a page just loaded, when the document asks for it.
void ApplyDefaultTemplateIfOn() {
    if (DocumentSettings.defaultPage.attr52)
        ApplyDefaultPageShader();
}

} // namespace

// ---- The working page and the store --------------------------------------------------------
int CommitEditedPage(int n) {
    if (IsBlankTail(n))
        return 0;
    CommitSelectedObject();
    return StoreModifiedPage(n);
}

int StoreEditedPage(int n) {
    if (IsBlankTail(n))
        return 0;
    return StoreModifiedPage(n);
}

void MakeCurrentPageThumbnail() {
    RenderPageThumbnail(&CurrentPage);
}

void PreparePageChange(int playOutSound, int drawOutEffects) {
    if (ShrinkExtendedPanel())
        Sleep(30);
    StopAnimatedGifPlayers();
    StopAllVideoObjects(CurrentPage.objectHead);
    CommitEditedPage(CurrentPageNumber);
    if (playOutSound)
        PlayPageSound(&CurrentPage.effects.out.sound);
    if (drawOutEffects && EditAnimationSwitch && EditCanvasWindow) {
        PlayPageObjectOutEffects(EditCanvasWindow, &CurrentPage);
        HDC dc = GetDC(EditCanvasWindow);
        if (dc) {
            if (ViewGridMode != 0)
                DrawEditOverlays(dc, 0);
            if (AlignmentLineMode != 0)
                DrawGuideLines(dc, 0);
            ReleaseDC(EditCanvasWindow, dc);
        }
    }
}

void EnterCurrentPage(int playInSound) {
    StopAllSounds(1);
    const bool wasTyping = TextTypingActive != 0;
    EndTextEdit();
    CanvasPlacementPoint = POINT{DocumentSettings.textStartX, DocumentSettings.textStartY};
    if (wasTyping && !DocumentLoading)
        ShowTextCaret();
    ResetCanvasModes();
    ClearHotObject();
    ResetGroupNavigation();
    SetCursor(LoadCursorA(0, IDC_ARROW));
    FreeCanvasSnapshot();
    InEffectsShownFlag = 0; // the page's in-effects play on its first paint
    ClearGifPlayerStopFlag();

    PageListGetPage(&PageStore, &CurrentPage, CurrentPageNumber);
    PageModified = 0; // the working page is its stored copy again
    CheckAnimationPageFile();

    DocumentSettings.currentPage = static_cast<uint16_t>(CurrentPageNumber);
    UpdateSelectionBounds();
    ForgetGuideLinePositions();
    RepaintWindow(PanelWindows[kPanelPageAttrWnd]);
    RepaintWindow(PanelWindows[kPanelGridWnd]);

    StartPageBackgroundSound();
    if (playInSound)
        PlayPageSound(&CurrentPage.effects.in.sound);
    if (EditCanvasWindow) {
        InvalidateRect(EditCanvasWindow, nullptr, TRUE);
        UpdateWindow(EditCanvasWindow);
    }
}

// ---- Page menu -----------------------------------------------------------------------------
void InsertDefaultPage() {
    if (AtAnimationPageLimit())
        return;
    PreparePageChange(1, 1);
    const int c = CurrentPageNumber;
    if (!InsertBlankPage(&PageStore, c - 1))
        return;
    if (UndoEnabled)
        RecordUndoStep(2, c, c, 0, 6, c, 0, 0);
    DocumentModified = 1;
    PageListGetPage(&PageStore, &CurrentPage, c);
    PageModified = 0;
    ApplyDefaultTemplateIfOn();
    // Entering loads the page from the store: the template goes there first.
    StoreEditedPage(c);
    EnterCurrentPage(1);
}

void AppendDefaultPage() {
    CanvasModifierWord &= ~4;
    if (AtAnimationPageLimit())
        return;
    PreparePageChange(1, 1);
    const int count = GetPageCount();
    CurrentPageNumber = count;
    if (!InsertBlankPage(&PageStore, count))
        return;
    DocumentModified = 1;
    const int c = ++CurrentPageNumber;
    PageListGetPage(&PageStore, &CurrentPage, c);
    PageModified = 0;
    ApplyDefaultTemplateIfOn();
    if (UndoEnabled)
        RecordUndoStep(2, c, c, 0, 6, c, 0, 0);
}

void CopyPageToNext() {
    if (AtAnimationPageLimit())
        return;
    if (IsFreshBlankPage(&CurrentPage)) {
        ShowMessageEntry(EditCanvasWindow, kMessageCopyEmptyPage, kCaptionPageCommand, MB_OK);
        return;
    }
    PreparePageChange(1, 1);
    const int c = CurrentPageNumber;
    // Marked before the copy goes in, so the stored copy and the working page agree.
    if (CurrentPage.pageKind == 1)
        MarkAnimationPage(&CurrentPage);
    if (!PageListInsertAfter(&PageStore, &CurrentPage, c))
        return;
    if (UndoEnabled)
        RecordUndoStep(2, c + 1, c + 1, 0, 7, c, 0, 0);
    DocumentModified = 1;
    CurrentPageNumber = c + 1;
}

int ApplyDefaultPageShader() {
    const int slot = DocumentSettings.defaultPage.attr54;
    if (slot < 1)
        return 0;
    char path[kPathBufferSize] = "";
    ReadPageShaderPath(slot - 1, path);
    if (!path[0] || !FileReadable(path))
        return 0;
    ApplyPageShader(slot - 1, 1);
    PageModified = 1;
    return 1;
}
