// Stand-ins for page sequencing and effect editing until they are built.
#include "core/document/page_store.h"
#include "core/document/undo.h"
#include "core/frame/pending_panel.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/pending_command.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/effect_popups.h"
#include "pages/pages.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include <string>

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(DeftWnd, LTGRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(ObjListWnd, LTGRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 162, 286, 560)
TAVIREX_PENDING_PANEL(LinkWnd, LTGRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 200, 286, 522)
TAVIREX_PENDING_PANEL(EfftWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 146, 730, 502)
TAVIREX_PENDING_PANEL(PgctWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 0, 260, 340)
TAVIREX_PENDING_PANEL(ObjAnimWnd, LTGRAY_BRUSH, CS_BYTEALIGNWINDOW, Popup, 733, 375, 286, 476)

// ---- Page commands -------------------------------------------------------------------------
void OpenDefaultPageProperties() {
    ShowCommandNotAvailable(0, "Default Page Properties");
}
int ConfirmLeaveEffectMode() {
    return 1;
}

// ---- What the task bar calls ---------------------------------------------------------------
// There is no effect editor yet.
void LoadEffectModePages() {}
void ResetEffectEditorToggle() {}
// No page copies and no cells until the editor is built.
PageRecord *EffectModePages = nullptr;
int EffectModePageCount = 0;
int EfftFirstPage = 0;
int EfftClickedCell = 0;
const ButtonEntry *EfftCellTable = nullptr;
void EfftRedrawFlowCells() {}
// ---- Flow control panel --------------------------------------------------------------------
void OpenPgctWnd(PageRecord *, int, int, int) {
    ShowCommandNotAvailable(0, "Page Flow Control");
}
// ---- Sound end notifications -----------------------------------------------------------------
// The effect editor, the default page properties panel and the click-action panel are not built.
void EfftPanelSoundEnded(int) {}
void DeftPanelSoundEnded(int) {}
void LinkPanelSoundEnded(int) {}

// ---- Click actions and object animations of the object panels ------------------------------
// Neither popup is built: the buttons that open them say so.
int OpenLinkPanel(ObjectLinkRecord *, EffectSet *) {
    ShowCommandNotAvailable(0, "Click Action");
    return 1;
}
void OpenObjAnimPanel(int) {
    ShowCommandNotAvailable(0, "Object Animation");
}
void CloseObjAnimPanel() {}

// ---- What the group picker calls -----------------------------------------------------------
// The object list panel cannot ask the picker for a group yet.
void SetLinkTargetGroup(uint16_t) {}
