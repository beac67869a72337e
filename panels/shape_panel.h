// The shape panel ("ShapeWnd"): what its two source files share and what the tests, the
// benchmark and the fuzzer reach beyond panels/panels.h. User-interface thread only.
#pragma once

#include "core/frame/panel_frame.h"
#include "panels/edit_fields.h"
#include "panels/panels.h"
#include "platform/types.h"

enum ShapePanelButton : int {
    kShapeDefault = 1,
    kShapeInPlay = 2,
    kShapeInDelete = 3,
    kShapeOutPlay = 4,
    kShapeOutDelete = 5,
    kShapeLink = 6,
    kShapeFollow = 7,
    kShapeApply = 8,
    kShapeCancel = 9,
    kShapeAdd = 10,
    kShapeSwatch1 = 11,
    kShapeSwatch2 = 12,
    kShapeSwatch3 = 13,
    kShapeInThumb = 14,
    kShapeOutThumb = 15,
    kShapeInValue = 16,
    kShapeOutValue = 17,
    kShapeActionText = 28,
    kShapePreview = 29,
};
constexpr int kShapeButtonCount = 29;
// Fields 0..3: adjust values A..D; 4 width; 5 height.
constexpr int kShapeFieldCount = 6;
constexpr int kShapeAdjustCount = 4;
constexpr int kShapePreviewSize = 100;
constexpr int kShapePreviewX = 22;
constexpr int kShapePreviewY = 14;
constexpr int kShapeSizeMin = 2;
constexpr int kShapeSizeMax = 999;

struct ShapePanelState {
    HWND window = 0;
    HWND tooltip = 0;
    HWND bars[kShapeAdjustCount] = {};
    HWND actionText = 0;
    EditFieldSet fields;
    ButtonEntry buttons[kShapeButtonCount] = {};
    int enabled[kShapeButtonCount + 2] = {}; // indexed by id
    int tips[kShapeButtonCount] = {};        // indexed by table row
    int pressed = 0;
    int released = 0;
    int hover = 0;
    int leftPressed = 0;
    POINT last = {-1, -1};
    POINT dragAnchor = {0, 0};
    // Adjust table: {minimum, maximum, current} per handle in use.
    int adjust[kShapeAdjustCount][3] = {};
    int adjustCount = 0;
    int definitionLoaded = 0; // ShapePanelDefinition belongs to the working shape
    int colorEdit = 0;        // the swatch (11, 12) whose fill the colour panel edits
    int stopLook[6] = {};     // play buttons 2 and 4 showing Stop
    int pageIn = 1, pageOut = 1;
    HGLOBAL loadedObject = 0;       // the panel object the records were taken from
    int writtenW = 0, writtenH = 0; // the bound object's size as the panel last left it
};
extern ShapePanelState ShapePanel;

// The working record, the Cancel snapshot and the Default snapshot.
inline ObjectRecord &ShapeWork() {
    return ShapePanelRecords[0];
}
inline ObjectRecord &ShapeCancelSnapshot() {
    return ShapePanelRecords[1];
}
inline ObjectRecord &ShapeDefaultSnapshot() {
    return ShapePanelRecords[2];
}
// 0 no shape, 1 kind A (3000), 2 kind B (3001): from the working record's kind.
int ShapePanelKindMarker();
// Whether a shape object is bound to this panel.
bool ShapePanelIsBound();

// Values, adjust table, preview.
int ShapePanelSetValue(int field, int value);
void ShapePanelShowAdjustValuesA(const ShapeDefinition *definition);
void ShapePanelShowAdjustValuesB(const ShapeDefinition *definition);
// Those of the current kind (or all disabled without a loaded definition).
void ShapePanelShowAdjustValues();
void ShapePanelDisableAdjustValues();
// The preview of the working shape drawn into (0, 0, 100, 100) of dc; 0 when there is none.
int ShapePanelDrawPreview(HDC dc);
// The working record into a page object: direction 1 the bound object, 0 a new one.
void ShapePanelTransferObject(HGLOBAL object, int direction);
// The bound object's records taken over (once per binding; force: again).
void ShapePanelTakeBinding(bool force);
void ShapePanelDefault();
void ShapePanelOpenColor(int swatch);
// A colour preset dropped on swatch id; true when a colour preset drag was in progress.
bool ShapePanelDropColorPreset(int id);
void ShapePanelClearEffectSound(HWND window, int in);
void ShapePanelStopEffectSounds();

// Drawing.
void ShapePanelRedraw(HWND window);
void ShapePanelSetButtonStates(int bound);
void ShapePanelSyncButtons();
void ShapePanelDrawTopButtons(HWND window);
void ShapePanelDrawEffectThumbs(HWND window);
void ShapePanelDrawEffectValueButtons(HWND window);
void ShapePanelRedrawBottomButtons(HWND window);
void ShapePanelSetHoverButton(HWND window, int id);
void ShapePanelDrawColorSwatch(HWND window, int index);
void ShapePanelInvalidateSecondSwatch(HWND window);
void ShapePanelDrawSwatches(HWND window);
// The swatch's fill prepared as the paint code shows it (kind, transparency); false when the
// swatch has no fill for this kind.
bool ShapePanelSwatchFill(int id, ColorFillRecord *fill);

// The click of the released button (it was the pressed one).
void ShapePanelClickButton(HWND window);

// Hooks.
HWND ShapePanelWindow();
HWND ShapePanelField(int field);
HWND ShapePanelSpin(int field);
HWND ShapePanelScrollBar(int index);
int ShapePanelButtonEnabled(int id);
// A press and release of button id, as a click on it.
void ShapePanelClick(int id);
