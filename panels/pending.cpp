// Stand-ins for the object property panels until they are built.
#include "core/frame/panel_frame.h"
#include "core/frame/pending_panel.h"
#include "core/shell/main_window.h"
#include "core/shell/pending_command.h"
#include "edit/edit.h"
#include "panels/panels.h"

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(ShapeWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(TxtureWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(ImgeWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(FontWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(BkgrWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(FmapWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(BevelWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 271, 286, 450)
TAVIREX_PENDING_PANEL(ImgAdjWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 320, 286, 189)
TAVIREX_PENDING_PANEL(TrimWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, ChildNoClip, 736, 498, 276, 50)

// ---- Sound end notifications -----------------------------------------------------------------
// None of the three panels plays sounds yet.
void FontPanelResetPlayButton(int) {}
void ShapePanelResetPlayButton(int) {}
void ImgePanelResetPlayButton(int) {}

// ---- Pictures ------------------------------------------------------------------------------
// The Preferences' button; 0: no picture was chosen.
int ChooseMenuBackgroundImage(HWND owner) {
    ShowCommandNotAvailable(owner, "Change Menu Background Image");
    return 0;
}

// ---- Text panel state ----------------------------------------------------------------------
CharAttrRecord FontPanelFormatSnapshot;
uint16_t TextPanelDrawMode = 0;
int16_t TextPanelAlignment = 0;
int16_t TextPanelAnchorX = 0;
const ObjectLinkRecord *TextPanelLinkRecord = nullptr;

// ---- Apply, cancel and task switching ------------------------------------------------------
// Nothing is edited in the panels yet; the task panels are shown as the task bar expects.
void FontPanelApply() {}
void ShapePanelApply() {}
void ImgePanelApply() {}
void FontPanelCancel(HWND) {}
void ShapePanelCancel(HWND) {}
void ImgePanelCancel(HWND) {}
void FontPanelDrawAddButton(HWND, int) {}
void ShapePanelDrawAddButton(HWND, int) {}
void ImgePanelDrawAddButton(HWND, int) {}
void FontPanelSetPageFlags(int, int) {}
void ShapePanelSetPageFlags(int, int) {}
void ShowImageTaskPanels() {
    ShowMainPanel(PanelWindows[kPanelImgeWnd]);
    ShowAndRaiseWindow(PanelWindows[kPanelTrimWnd]);
}
void ShowBackgroundTaskPanels() {
    ShowMainPanel(PanelWindows[kPanelBkgrWnd]);
    ShowAndRaiseWindow(PanelWindows[kPanelTrimWnd]);
}

// ---- Picture sub-panels ----------------------------------------------------------------------
// The background panel shows only its texture; the sub-panels are not opened yet.
ImageFillRecord BkgrPanelFill;
int32_t BkgrPanelPlacement[4];
void BkgrPanelLoadFromPage() {}
void BkgrPanelRedraw(HWND) {}
int BkgrPanelUpdatePreview(HWND) {
    return 1;
}
void BkgrPanelApplyToPage() {}
void BkgrPanelClearBackground(HWND) {}
void BkgrPanelDrawMaskThumb(HWND) {}
int BkgrPanelSetValue(int, int value) {
    return value;
}
void ImgAdjPanelOpen(int) {
    ShowCommandNotAvailable(EditCanvasWindow, "Adjust Picture");
}
int ImgAdjSetValue(int, int value) {
    return value;
}
void ImgAdjCancel() {}
int TrimTarget = 0;
void AimTrimPanel(int target, int16_t, uint32_t) {
    TrimTarget = target;
    ShowAndRaiseWindow(PanelWindows[kPanelTrimWnd]);
}
void TrimWriteModeAndColor() {}
void BevelPanelOpen() {
    ShowCommandNotAvailable(EditCanvasWindow, "Bevel");
}
void BevelPanelLoad(const BevelRecord *) {}
int BevelPanelSetValue(int, int value) {
    return value;
}
void BevelPanelRestore() {}
// The picture and texture panels are not built: their previews are not drawn.
ImageFillRecord TxturePanelWorkFill;
int ImgePanelUpdatePreview(HWND) {
    return 1;
}
int TxturePanelUpdatePreview(HWND) {
    return 1;
}
// The text panel's sample and the shape panel's preview are not drawn yet.
void FontPanelDrawSample() {}
void ShapePanelUpdatePreview() {}
void TxturePanelClose() {}
void TxturePanelApplyAndReturn() {}

// ---- The object animation popup's owners --------------------------------------------------
// The text panel edits the current character format, which owns its sounds. The shape and
// picture panels' working records are plain copies whose effect sounds belong to the object
// on the page: nothing is handed over until those panels keep sets of their own.
EffectSet *FontPanelAnimEffectSet() {
    return &CurrentCharFormat.effects;
}
EffectSet *ShapePanelAnimEffectSet() {
    return nullptr;
}
EffectSet *ImgePanelAnimEffectSet() {
    return nullptr;
}
void FontPanelEraseSoundButtons(int) {}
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
ObjectLinkRecord FontPanelLinkSet;
ObjectRecord ShapePanelRecords[3];
int ShapePanelForm = 0;
ShapeInstance ShapePanelDefinition;
ObjectRecord ImgePanelRecords[3];
void DrawFontWnd(HWND) {}
void DrawShapeWnd(HWND) {}
void DrawImgeWnd(HWND) {}
void FontPanelShowValues(HWND) {
    ShowCommandNotAvailable(EditCanvasWindow, "Text Properties");
}
void ShapePanelShowValues(HWND) {
    ShowCommandNotAvailable(EditCanvasWindow, "Shape Properties");
}
void TrimPanelLoadParams(const ImageObjectParams *) {
    ShowCommandNotAvailable(EditCanvasWindow, "Image Properties");
}
