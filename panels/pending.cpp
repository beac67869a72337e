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

// ---- Sound end notifications -----------------------------------------------------------------
// Neither panel plays sounds yet.
void ShapePanelResetPlayButton(int) {}
void ImgePanelResetPlayButton(int) {}

// ---- Apply, cancel and task switching ------------------------------------------------------
// Nothing is edited in the panels yet.
void ShapePanelApply() {}
void ShapePanelCancel(HWND) {}
void ShapePanelDrawAddButton(HWND, int) {}
void ShapePanelSetPageFlags(int, int) {}

// ---- Picture sub-panels ----------------------------------------------------------------------
// The mask-picture strip is not built: choosing a background's mask says so.
void OpenMaskPictureStrip(int) {
    ShowCommandNotAvailable(EditCanvasWindow, "Mask Picture");
}
// The shape panel's preview is not drawn yet.
void ShapePanelUpdatePreview() {}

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
// No definition text or shape set is read yet: nothing is loaded, so a resized shape keeps
// its instance.
int ReadShapeDefinitionTypeId(FILE *) {
    return 20000;
}
int ReadShapeDefinitionTextA(FILE *, ShapeDefinition *) {
    return 0;
}
int ReadShapeDefinitionTextB(FILE *, ShapeDefinition *) {
    return 0;
}
void WriteShapeDefinitionHead(FILE *, const ShapeDefinition *) {}
void WriteShapeDefinitionBody(FILE *, const ShapeInstance *) {}
int DumpShapeDefinitionA(const ShapeDefinition *) {
    return 0;
}
int DumpShapeDefinitionB(const ShapeDefinition *) {
    return 0;
}
int DumpShapeInstanceA(const ShapeInstance *) {
    return 0;
}
int DumpShapeInstanceB(const ShapeInstance *) {
    return 0;
}
int LoadShapeSetSlotA(int, ShapeDefinition *, int) {
    return 0;
}
int LoadShapeSetSlotB(int, ShapeDefinition *, int) {
    return 0;
}
void BuildShapeInstanceA(const ShapeDefinition *, ShapeInstance *, int, int) {}
void BuildShapeInstanceB(const ShapeDefinition *, ShapeInstance *, int, int) {}
void ScaleShapeInstanceA(const ShapeInstance *, int, int, ShapeInstance *, int, int) {}
void ScaleShapeInstanceB(const ShapeInstance *, int, int, ShapeInstance *, int, int) {}
void CopyShapeOperandCodes(ShapeInstance *, const ShapeInstance *) {}
void GetAdjustHandleRangeA(int, int, const ShapeDefinition *, int, int *, int *, int *) {}
void GetAdjustHandleRangeB(int, int, const ShapeDefinition *, int, int *, int *, int *) {}
int GetAdjustHandleValueA(const ShapeDefinition *, const ShapeInstance *, int) {
    return 0;
}
int GetAdjustHandleValueB(const ShapeDefinition *, const ShapeInstance *, int) {
    return 0;
}
void SetAdjustHandleValueA(const ShapeDefinition *, ShapeInstance *, int, int, int) {}
void SetAdjustHandleValueB(const ShapeDefinition *, ShapeInstance *, int, int, int) {}
void RecoverShapeDefinitionAdjustsA(ShapeDefinition *, const ShapeInstance *, int, int) {}
void RecoverShapeDefinitionAdjustsB(ShapeDefinition *, const ShapeInstance *, int, int) {}

// ---- Opening a panel on an object (the canvas's right click) -------------------------------
// The records are filled by the canvas; the panels that show them are not built, so each
// opening says which one is missing.
ObjectRecord ShapePanelRecords[3];
int ShapePanelForm = 0;
ShapeDefinition ShapePanelDefinition;
void DrawShapeWnd(HWND) {}
void ShapePanelShowValues(HWND) {
    ShowCommandNotAvailable(EditCanvasWindow, "Shape Properties");
}
