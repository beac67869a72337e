// Stand-ins for page sequencing and effect editing until they are built.
#include "core/document/page_store.h"
#include "core/document/undo.h"
#include "core/frame/pending_panel.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/pending_command.h"
#include "pages/pages.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include <string>

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(PgefWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(PageWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(AnimWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(DeftWnd, LTGRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(ObjListWnd, LTGRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 162, 286, 560)
TAVIREX_PENDING_PANEL(LinkWnd, LTGRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 200, 286, 522)
TAVIREX_PENDING_PANEL(EfftWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 146, 730, 502)
TAVIREX_PENDING_PANEL(PgctWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 0, 260, 340)
TAVIREX_PENDING_PANEL(EdtmWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Popup, 100, 100, 286, 260)
TAVIREX_PENDING_PANEL(EspdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Popup, 10, 10, 286, 310)
TAVIREX_PENDING_PANEL(ObjAnimWnd, LTGRAY_BRUSH, CS_BYTEALIGNWINDOW, Popup, 733, 375, 286, 476)

// ---- Storing pages and the strip -----------------------------------------------------------
SelectedCellNode *StripSelection = nullptr;
int StripClickedPage = 0;

// Until the page strip lands: the page is left, page n (1..count + 1) made current and
// entered, so documents show and pages change.
void SelectPageInStrip(int pageNumber) {
    const int count = GetPageCount();
    if (pageNumber < 1 || pageNumber > count + 1)
        return;
    PreparePageChange(1, 1);
    // The page after the last one is a new blank page.
    if (!PageListSelect(&PageStore, pageNumber))
        InsertBlankPage(&PageStore, pageNumber - 1);
    CurrentPageNumber = pageNumber;
    StripClickedPage = pageNumber;
    EnterCurrentPage(1);
    PgifRefreshPageNumber();
}
// Until the page strip lands: the neighbouring page through SelectPageInStrip.
void PageStripSelectPrevious() {
    if (CurrentPageNumber > 1)
        SelectPageInStrip(CurrentPageNumber - 1);
}
void PageStripSelectNext() {
    if (CurrentPageNumber < GetPageCount())
        SelectPageInStrip(CurrentPageNumber + 1);
}
void RedrawPageStripCell(int) {}
void PageWndOnLButtonDown(HWND, int) {}
// Reached from Page > Goto Page: button 1 the first page, 2 a page by number, 3 the last.
void PageWndOnLButtonUp(HWND, int button) {
    ShowCommandNotAvailable(0, button == 1   ? "Goto First Page"
                               : button == 3 ? "Goto Last Page"
                                             : "Goto Page");
}
void ClearStripCtrlHeld() {}

// ---- Page commands -------------------------------------------------------------------------
void OpenDefaultPageProperties() {
    ShowCommandNotAvailable(0, "Default Page Properties");
}
int ConfirmLeaveEffectMode() {
    return 1;
}

// ---- What the task bar calls ---------------------------------------------------------------
// There is no effect editor or animation editing yet.
void LoadEffectModePages() {}
void ResetEffectEditorToggle() {}
void EnterAnimationEditing() {}
void EnableAnimWndControls(int) {}
void SyncAnimFrameRange() {}
EffectSet AnimWndKeptEffects = {};
// Until the animation panel lands: its generate controls at their start values, and its
// setters keeping the values they are given.
AnimGenerateControls AnimGenerate = {20, 0, 1, 0, 1, 1};
int SetAnimFieldValue(int field, int value) {
    switch (field) {
    case 0:
        AnimGenerate.beginFrame = value;
        break;
    case 1:
        AnimGenerate.endFrame = value;
        break;
    case 3:
        AnimGenerate.frameCount = value;
        break;
    case 4:
        AnimGenerate.frameDelay = value;
        break;
    default:
        break;
    }
    return value;
}
void SetAnimFrameRange(int beginFrame, int endFrame) {
    AnimGenerate.beginFrame = beginFrame;
    AnimGenerate.endFrame = endFrame;
}
// Until the page strip lands: the current page shown, and the page marker that undo
// returns to.
void GotoCurrentPageAfterLoad() {
    SetOnAirPageRange(GetPageCount());
    SelectPageInStrip(CurrentPageNumber);
    if (UndoEnabled) {
        const int c = CurrentPageNumber;
        RecordUndoStep(1, c, 0, 0, 1, 1, 0, 0);
    }
}

// ---- What the file commands call -----------------------------------------------------------
// The strip and animation editing are not built.
void ResetPageStrip() {
    StripClickedPage = 0;
}
void PgefShowPageEffects(HWND, const EffectSet *) {}
// The File commands while an animation is edited.
void AnimationFileNew(HWND owner) {
    ShowCommandNotAvailable(owner, "New Animation");
}
void AnimationFileOpen(HWND owner) {
    ShowCommandNotAvailable(owner, "Open Animation");
}
void AnimationFileSave(HWND owner) {
    ShowCommandNotAvailable(owner, "Save Animation");
}
void AnimationFileSaveAs(HWND owner) {
    ShowCommandNotAvailable(owner, "Save Animation As");
}

// ---- Sound end notifications -----------------------------------------------------------------
// No panel plays sounds yet.
void DispatchSoundEndNotify(int, int) {}
