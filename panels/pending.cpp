// Stand-ins for the object property panels until they are built.
#include <cstdio>
#include <cstring>

#include "core/frame/panel_frame.h"
#include "core/frame/pending_panel.h"
#include "core/shell/main_window.h"
#include "core/shell/pending_command.h"
#include "edit/edit.h"
#include "media/media.h"
#include "panels/panels.h"

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(ShapeWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(TxtureWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(ImgeWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)

// ---- Sound end notifications -----------------------------------------------------------------
// Neither panel plays sounds yet.
void ShapePanelResetPlayButton(int) {}
void ImgePanelResetPlayButton(int) {}

// ---- Pictures ------------------------------------------------------------------------------
// The Preferences' button; 0: no picture was chosen.
int ChooseMenuBackgroundImage(HWND owner) {
    ShowCommandNotAvailable(owner, "Change Menu Background Image");
    return 0;
}

// ---- Apply, cancel and task switching ------------------------------------------------------
// Nothing is edited in the panels yet.
void ShapePanelApply() {}
void ImgePanelApply() {}
void ShapePanelCancel(HWND) {}
void ImgePanelCancel(HWND) {}
void ShapePanelDrawAddButton(HWND, int) {}
void ImgePanelDrawAddButton(HWND, int) {}
void ShapePanelSetPageFlags(int, int) {}

// ---- Picture sub-panels ----------------------------------------------------------------------
// The mask-picture strip is not built: choosing a background's mask says so.
void OpenMaskPictureStrip(int) {
    ShowCommandNotAvailable(EditCanvasWindow, "Mask Picture");
}
// The picture panel is not built: a scanned page only becomes its working picture's path.
void ImgePanelUseScannedImage() {
    char *path = ImgePanelWorkParams.fill.path;
    const size_t n = strnlen(ScanFileName, sizeof ImgePanelWorkParams.fill.path - 1);
    std::memcpy(path, ScanFileName, n);
    path[n] = 0;
}
// The picture and texture panels are not built: their previews are not drawn.
ImageFillRecord TxturePanelWorkFill;
int ImgePanelUpdatePreview(HWND) {
    return 1;
}
int TxturePanelUpdatePreview(HWND) {
    return 1;
}
// The shape panel's preview is not drawn yet.
void ShapePanelUpdatePreview() {}
void TxturePanelClose() {}
void TxturePanelApplyAndReturn() {}

// ---- The object animation popup's owners --------------------------------------------------
// The shape and picture panels' working records are plain copies whose effect sounds belong
// to the object on the page: nothing is handed over until those panels keep sets of their own.
EffectSet *ShapePanelAnimEffectSet() {
    return nullptr;
}
EffectSet *ImgePanelAnimEffectSet() {
    return nullptr;
}
void ShapePanelEraseSoundButtons(int) {}
void ImgePanelEraseSoundButtons(int) {}

// ---- Shape services ------------------------------------------------------------------------
// No shape set is read yet: nothing is loaded, so a resized shape keeps its instance.
int LoadShapeSetSlotA(int, ShapeInstance *, int) {
    return 0;
}
int LoadShapeSetSlotB(int, ShapeInstance *, int) {
    return 0;
}
void RecoverShapeDefinitionAdjustsA(ShapeInstance *, const ShapeInstance *, int, int) {}
void RecoverShapeDefinitionAdjustsB(ShapeInstance *, const ShapeInstance *, int, int) {}
void CopyShapeOperandCodes(ShapeInstance *, const ShapeInstance *) {}
void BuildShapeInstanceA(const ShapeInstance *, ShapeInstance *, int, int) {}
void BuildShapeInstanceB(const ShapeInstance *, ShapeInstance *, int, int) {}

// ---- Opening a panel on an object (the canvas's right click) -------------------------------
// The records are filled by the canvas; the panels that show them are not built, so each
// opening says which one is missing.
ObjectRecord ShapePanelRecords[3];
int ShapePanelForm = 0;
ShapeInstance ShapePanelDefinition;
ObjectRecord ImgePanelRecords[3];
void DrawShapeWnd(HWND) {}
void DrawImgeWnd(HWND) {}
void ShapePanelShowValues(HWND) {
    ShowCommandNotAvailable(EditCanvasWindow, "Shape Properties");
}
void TrimPanelLoadParams(const ImageObjectParams *) {
    ShowCommandNotAvailable(EditCanvasWindow, "Image Properties");
}
