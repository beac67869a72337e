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
TAVIREX_PENDING_PANEL(PgifWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 73, 145, 72)
TAVIREX_PENDING_PANEL(PageAttrWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 146, 73, 583, 72)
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
    EnterCurrentPage(1);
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

bool IsHelpKeyPress(UINT message, WPARAM key) {
    return message == WM_KEYDOWN && key == VK_F1 && GetKeyState(VK_MENU) >= 0 &&
           GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0;
}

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
// The title follows the document; the strip, the bar and animation editing are not built.
void SetMainWindowTitle(const char *path) {
    if (!MainWindow)
        return;
    const std::string title = MainWindowTitle(path);
    SetWindowTextA(MainWindow, title.c_str());
}
void ResetPageStrip() {}
void PgifRefreshPageNumber() {}
// Until the page information bar lands: the position is kept, not shown.
POINT PgifCursorPos = {0, 0};
void PgifDrawCursorPos() {}
SIZE PgifObjectSize = {0, 0};
void PgifDrawObjectSize() {}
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
