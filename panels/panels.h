// Object property panels: what the rest of the program may call.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/document/records.h"
#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
void RegisterFontWnd(HINSTANCE instance);
HWND CreateFontWnd(HINSTANCE instance, HWND mainWindow);
void RegisterShapeWnd(HINSTANCE instance);
HWND CreateShapeWnd(HINSTANCE instance, HWND mainWindow);
void RegisterColorWnd(HINSTANCE instance);
HWND CreateColorWnd(HINSTANCE instance, HWND mainWindow);
void RegisterTxtureWnd(HINSTANCE instance);
HWND CreateTxtureWnd(HINSTANCE instance, HWND mainWindow);
void RegisterImgeWnd(HINSTANCE instance);
HWND CreateImgeWnd(HINSTANCE instance, HWND mainWindow);
void RegisterTrimWnd(HINSTANCE instance);
HWND CreateTrimWnd(HINSTANCE instance, HWND mainWindow);
void RegisterBevelWnd(HINSTANCE instance);
HWND CreateBevelWnd(HINSTANCE instance, HWND mainWindow);
void RegisterImgAdjWnd(HINSTANCE instance);
HWND CreateImgAdjWnd(HINSTANCE instance, HWND mainWindow);
void RegisterBkgrWnd(HINSTANCE instance);
HWND CreateBkgrWnd(HINSTANCE instance, HWND mainWindow);
void RegisterFmapWnd(HINSTANCE instance);
HWND CreateFmapWnd(HINSTANCE instance, HWND mainWindow);

// ---- Sound end notifications -----------------------------------------------------------------
// The end of a sound the text, shape or picture panel started: its Play button shows Play again.
void FontPanelResetPlayButton(int button);
void ShapePanelResetPlayButton(int button);
void ImgePanelResetPlayButton(int button);

// ---- Pictures ------------------------------------------------------------------------------
// A copy of the bitmap with every channel raised by 40; the caller owns it.
HBITMAP MakeLightenedBitmapCopy(HBITMAP bitmap);
// Makes the page's 98 x 74 thumbnail (0x00RRGGBB, top row first) from the page drawn whole;
// an existing block is reused. 1 when drawn; 0 for an empty page (no objects, no background
// picture), which gets a fresh black block, and when the page could not be drawn, which keeps
// the thumbnail it had.
int RenderPageThumbnail(PageRecord *page);
// A new bitmap of the source's size and format with its pixels; the caller owns it. 0 for 0.
HBITMAP DuplicateBitmap(HBITMAP source);
// Lets the user pick the menu-background picture (Preferences); 1 when one was chosen and
// became the menu background, else 0.
int ChooseMenuBackgroundImage(HWND owner);

// ---- Text panel state ----------------------------------------------------------------------
// The font panel's snapshot of the character format, taken when it opens.
extern CharAttrRecord FontPanelFormatSnapshot;
// What a new text object takes over: the whole-line drawing setting, the line alignment
// (0 none, 1 left, 2 centre, 3 right), its anchor x and the panel's link record (null: the
// initial link record).
extern uint16_t TextPanelDrawMode;
extern int16_t TextPanelAlignment;
extern int16_t TextPanelAnchorX;
extern const ObjectLinkRecord *TextPanelLinkRecord;

// ---- Picture panel parameters --------------------------------------------------------------
// The picture panel's working picture parameters (what its Apply copies to the selected
// pictures; the GIF settings panel edits their frame count, loop count and frame delay) and
// the picture-fill part it keeps when a sub-panel opens, which that sub-panel's Cancel puts
// back.
extern ImageObjectParams ImgePanelWorkParams;
extern ImageFillRecord ImgePanelFillSnapshot;
// The width and height of the picture panel's loaded picture (0 while none): the crop limits
// of the adjustment panel aimed at the picture panel.
extern int ImgePanelPictureWidth;
extern int ImgePanelPictureHeight;
// A scanned page: the last scan's file (ScanFileName) becomes the panel's picture, marked
// changed, its button and preview redrawn. Called once per page.
void ImgePanelUseScannedImage();
// The picture panel's effect cells redrawn from its working record: the in- and out-effect
// thumbnails, the value buttons and the mask picture's thumbnail.
void ImgePanelDrawEffectThumbs(HWND imagePanel);
void ImgePanelDrawEffectValueButtons(HWND imagePanel);
void ImgePanelDrawMaskThumb(HWND imagePanel);
// Stops every sound and empties the working in- (in = 1) or out-effect (in = 0) sound; the
// buttons follow.
void ImgePanelClearEffectSound(HWND imagePanel, int in);
// The effect thumbnail buttons (in, out) enabled or disabled: (1, 1) in an edit document; in
// an animation document in only on the first page and out only on the last.
void SetImgeEffectThumbsEnabled(int in, int out);
// Who asked the graphic-effect picture strip for a picture: 1 the picture panel, 2 the
// background panel, 3 the texture panel. Set before ShowGraphicEffectPicker.
extern int GraphicEffectPickerOwner;
// Shows the graphic-effect picture strip on top with the pointer held in it.
void ShowGraphicEffectPicker();
// A picture picked for the picture panel: it becomes the working mask picture, the mask
// thumbnail and the preview are redrawn.
void ImgePanelSetMaskPicture(int picture);

// ---- Text panel's companions: character map and font dialog ---------------------------------
// Rebuilds the character map's glyph cache when the current format's face, size or width
// changed since the last build.
void FmapRefreshGlyphCache();
// The label of a font: its face name, " (B)" or " (n)" for the weight, " (I)" when italic;
// buffer holds kFontLabelSize bytes.
constexpr int kFontLabelSize = 64;
void FormatFontLabel(char *buffer, const LOGFONTA *font);
// The font the font dialog puts back on Cancel (the text panel saves it before opening).
extern LOGFONTA FontDialogSavedFont;
// Runs the "FONTLIST" dialog modally, owned by the text panel; its end code.
INT_PTR RunFontListDialog(HWND fontPanel);

// ---- Picture sub-panels: background, adjustment, trim, bevel -------------------------------
// The background panel's working picture fill (what the adjustment and trim panels write when
// aimed at the background) and its placement X, Y, W, H.
extern ImageFillRecord BkgrPanelFill;
extern int32_t BkgrPanelPlacement[4];
// Loads the working record and placement from the current page.
void BkgrPanelLoadFromPage();
// The same when the page under a shown panel changed (page switch, undo, redo): the trim
// panel aimed at the background follows too.
void BkgrPanelFollowPage();
// Redraws the panel but its background and labels.
void BkgrPanelRedraw(HWND backgroundPanel);
// Redraws the preview from the working record; 1 always.
int BkgrPanelUpdatePreview(HWND backgroundPanel);
// Writes the working record and placement into the current page when they differ from it.
void BkgrPanelApplyToPage();
// The same also for an empty working record (a background preset without a picture): the
// page's picture is then removed, with the same undo step.
void BkgrPanelWriteToPage();
// Removes the page's background picture (Delete, and the redo of a Delete).
void BkgrPanelClearBackground(HWND backgroundPanel);
// The mask thumbnail (id 9) redrawn.
void BkgrPanelDrawMaskThumb(HWND backgroundPanel);
// Clamps and stores one of the panel's values; the value stored.
int BkgrPanelSetValue(int field, int value);
// The width and height of the background panel's cached picture (0, 0 while it holds none):
// the crop limits of the adjustment panel aimed at the background.
void BkgrPanelPictureSize(int *width, int *height);
// The texture panel's working picture fill (the trim panel's third target).
extern ImageFillRecord TxturePanelWorkFill;
// Owners' previews redrawn after a sub-panel changed their record; 1 always.
int ImgePanelUpdatePreview(HWND imagePanel);
int TxturePanelUpdatePreview(HWND texturePanel);
// Adjustment panel: opened on target 1 (the picture panel's fill) or 2 (the background's):
// snapshot taken, cursor confined, shown on top.
void ImgAdjPanelOpen(int target);
int ImgAdjSetValue(int field, int value);
void ImgAdjCancel();
// Trim panel: its target (1 picture panel, 2 background, 3 texture); aiming it takes the mode
// and colour code of the target record, shows it on top and repaints it.
extern int TrimTarget;
void AimTrimPanel(int target, int16_t trimMode, uint32_t trimCode);
// Aims the trim panel at the record's mode (+4) and colour code (+36); the target is the
// picture panel's, the background's or the texture's working record that this is, else the
// panel's current one. A null record is ignored.
void LoadTrimWndFromImageParams(ImageFillRecord *record);
// Writes the panel's mode and colour code into the target and refreshes its preview.
void TrimWriteModeAndColor();
// Bevel panel: opened by the picture panel on its working bevel (snapshot, confinement, shown
// on top); shows a record, stores one clamped value, puts the snapshot back (Cancel, Esc).
void BevelPanelOpen();
void BevelPanelLoad(const BevelRecord *bevel);
int BevelPanelSetValue(int field, int value);
void BevelPanelRestore();

// ---- Apply, cancel and task switching ------------------------------------------------------
void FontPanelApply();
void ShapePanelApply();
void ImgePanelApply();
void FontPanelCancel(HWND fontPanel);
void ShapePanelCancel(HWND shapePanel);
void ImgePanelCancel(HWND imagePanel);
// The panel's wide Apply button in state 201 (normal), 202 (hover) or 203 (pressed).
void FontPanelDrawAddButton(HWND fontPanel, int state);
void ShapePanelDrawAddButton(HWND shapePanel, int state);
void ImgePanelDrawAddButton(HWND imagePanel, int state);
// The strip at a panel's foot that holds its wide button, in the panel's client area.
constexpr int kAddButtonStripX = 2;
constexpr int kAddButtonStripY = 588;
constexpr int kAddButtonStripWidth = 282;
constexpr int kAddButtonStripHeight = 59;
struct ButtonEntry;
// Repaints that strip from the menu background and draws the picture (a menu-resource name)
// into the entry's rectangle on it.
void DrawPanelAddButton(HWND window, const ButtonEntry *entry, const char *picture);
// Page-position flags (first, last) of the character and shape panels.
void FontPanelSetPageFlags(int first, int last);
void ShapePanelSetPageFlags(int first, int last);
// The right-hand column of the image task (clip-art strip, ImgeWnd, TrimWnd) and of the
// background task (BkgrWnd, TrimWnd).
void ShowImageTaskPanels();
void ShowBackgroundTaskPanels();
// The colour and texture sub-panels.
// Colour panel: Apply keeps the fill already pushed into the caller's record; Revert (Cancel,
// Esc) puts the caller's snapshot back. LoadFill shows a fill (and pushes it), Redraw repaints
// all but the background; the texture tab; the shape panel's operand codes retagged with a
// gradient kind (all codes of the first filled colour, or those of colour set 0 or 1).
void ColorPanelClose();
void ColorPanelRevert();
void ColorPanelLoadFill(const ColorFillRecord *fill);
void ColorPanelRedraw(HWND colorPanel);
void SwitchColorToTexturePanel();
void ShapeSetGradientCodes(int kind);
void ShapeSetGradientCodesOfColor(int set, int kind);
// The text panel's sample redrawn (it applies the format to the selected text objects), and
// the shape panel's preview redrawn with its values copied into the open object.
void FontPanelDrawSample();
void ShapePanelUpdatePreview();
// A shape type picked in the shape type gallery: slot shapeIndex (set base + slot) of the
// current set loaded as the panel's current shape of kind 1 (A) or 2 (B), with the slot's
// default colours and the object's size when one is bound, its buttons and preview redrawn;
// 0 when it could not be loaded.
int ShapePanelTakePickedShape(int shapeIndex, int kind);
// Texture panel: Apply keeps the texture the preview wrote into the text format (reverting
// when no picture is loaded); Revert (Cancel, Esc) puts back the slot of the opening; the
// colour tab turns the slot back into a colour fill.
void TxturePanelApply();
void TxturePanelRevert();
void SwitchTextureToColorPanel();
// The current character format (CurrentCharFormat) applied to one text object (the text,
// colour and texture panels with fewer than two objects selected), or to every selected text
// object (two or more; the number changed).
void ApplyCharFormatToTextObject(HGLOBAL object, bool invalidate, bool remember);
int ApplyCharFormatToSelection(bool addDirty);

// ---- Character formats on text lines and the panels' undo rule ----------------------------
// Where the text panel's format goes: the selected characters, or the whole line (which then
// carries the effects with their sounds). TextPanelDrawMode holds the current one.
enum CharApplyMode : uint16_t {
    CharApplyPerCharacter = 0,
    CharApplyWholeLine = 1,
};
// The mode at the last application: per-character application right after a change of mode
// formats and selects every character of the line.
extern uint16_t TextPanelLastApplyMode;
// Set while the font dialog is open (its live previews do not count as applications).
extern int FontDialogOpen;
// CurrentCharFormat as it stood just before the last text object was loaded into the panel
// (a raw copy: its handles are compared, never used).
extern CharAttrRecord FontPanelPrecedingFormat;
// The current format's groups that differ copied into the character (sounds as its own
// copies, the names it held released); the code, chain link, flags and metrics stay. 1 when
// anything but the face name and style was copied.
int CopyCurrentFormatToChar(CharAttrRecord *character);
// The format onto the line's characters (re-measured) and its effect and link sets; the
// line's width, ascent and descent follow. 1 only in per-character mode when the mode is the
// one of the last application. A line without characters stays as it is.
int ApplyCharFormatToLine(ObjectRecord *line, const CharAttrRecord *format, CharApplyMode mode);
// The undo steps of a panel's Apply (text, picture, shape): while undo is on and the first
// pre-edit copy differs from the panel object, one kind-10 step per pre-edit copy. The number
// recorded.
int RecordPanelApplyUndoSteps(HGLOBAL panelObject);
// Whether editing changed an object, as the panels' Apply sees it: flags, group, mode and kind,
// the effect set, the current format against the preceding one (two text objects), the click
// action's words and sounds, place and size, the kind's own bytes. 0 also when a or b does not
// lock; 1 when b is null.
int PanelObjectRecordsDiffer(HGLOBAL a, HGLOBAL b);
// 1 when the two sets or sounds differ in what they play (fades, buffer sizes and run-time
// words do not count; names by text, case-sensitive; a name against none differs).
int EffectSetsDiffer(EffectSet a, EffectSet b);
int SoundRecordsDiffer(SoundRecord a, SoundRecord b);

// ---- The object animation popup's owners --------------------------------------------------
// The effect set the text, shape or picture panel hands to the object animation popup (that of
// its working format or object); the popup edits it in place and frees or replaces its sound
// names, so the set must own them. Null while the panel has none to hand over.
EffectSet *FontPanelAnimEffectSet();
EffectSet *ShapePanelAnimEffectSet();
EffectSet *ImgePanelAnimEffectSet();
// The in (1) or out (0) animation's sound buttons refreshed (after the popup's Cancel).
void FontPanelEraseSoundButtons(int in);
void ShapePanelEraseSoundButtons(int in);
void ImgePanelEraseSoundButtons(int in);

// ---- Shape services ------------------------------------------------------------------------
// Shape definition texts (SYS\SHAPE\<n>.TXT): the type id of line 2 (20000 or above when
// there is none: no shape), then the rest of a kind-A or kind-B text into a definition, which
// also builds its instance at the default size into the shape panel's working record; 1 when
// read, 0 when the text breaks the record's limits (nothing written past the record). The
// writers put the lines orgW .. the last link, and ID .. fillMode of a definition's body or
// an instance. The dump routines write fixed file names in the current folder (0 when the
// file cannot be made).
int ReadShapeDefinitionTypeId(FILE *stream);
int ReadShapeDefinitionTextA(FILE *stream, ShapeDefinition *definition);
int ReadShapeDefinitionTextB(FILE *stream, ShapeDefinition *definition);
void WriteShapeDefinitionHead(FILE *stream, const ShapeDefinition *definition);
void WriteShapeDefinitionBody(FILE *stream, const ShapeInstance *body);
int DumpShapeDefinitionA(const ShapeDefinition *definition);
int DumpShapeDefinitionB(const ShapeDefinition *definition);
int DumpShapeInstanceA(const ShapeInstance *instance);
int DumpShapeInstanceB(const ShapeInstance *instance);
// A definition of the shape set by shape index (index / 100 names the set, index mod 100 the
// slot; kind A for objects 3000, B for 3001); with the build flag it becomes the shape
// panel's current shape. 1 when read.
int LoadShapeSetSlotA(int shapeIndex, ShapeDefinition *definition, int flags);
int LoadShapeSetSlotB(int shapeIndex, ShapeDefinition *definition, int flags);
// Outlines: an instance built from a definition for w x h (0 x 0: the default size, ID and
// operand codes copied); an instance scaled into another; the twelve operand codes copied.
void BuildShapeInstanceA(const ShapeDefinition *definition, ShapeInstance *instance, int w, int h);
void BuildShapeInstanceB(const ShapeDefinition *definition, ShapeInstance *instance, int w, int h);
void ScaleShapeInstanceA(const ShapeInstance *source, int sourceW, int sourceH, ShapeInstance *target, int targetW,
                         int targetH);
void ScaleShapeInstanceB(const ShapeInstance *source, int sourceW, int sourceH, ShapeInstance *target, int targetW,
                         int targetH);
void CopyShapeOperandCodes(ShapeInstance *target, const ShapeInstance *source);
// Adjust handles: the range and the definition's value of handle `handle` at w x h (outputs
// untouched when the handle selects nothing); the instance's current value; a move from
// oldValue to newValue with its links; the adjustments of an instance at w x h written back
// into its definition.
void GetAdjustHandleRangeA(int w, int h, const ShapeDefinition *definition, int handle, int *minimum, int *maximum,
                           int *value);
void GetAdjustHandleRangeB(int w, int h, const ShapeDefinition *definition, int handle, int *minimum, int *maximum,
                           int *value);
int GetAdjustHandleValueA(const ShapeDefinition *definition, const ShapeInstance *instance, int handle);
int GetAdjustHandleValueB(const ShapeDefinition *definition, const ShapeInstance *instance, int handle);
void SetAdjustHandleValueA(const ShapeDefinition *definition, ShapeInstance *instance, int handle, int oldValue,
                           int newValue);
void SetAdjustHandleValueB(const ShapeDefinition *definition, ShapeInstance *instance, int handle, int oldValue,
                           int newValue);
void RecoverShapeDefinitionAdjustsA(ShapeDefinition *definition, const ShapeInstance *instance, int w, int h);
void RecoverShapeDefinitionAdjustsB(ShapeDefinition *definition, const ShapeInstance *instance, int w, int h);

// ---- Opening a panel on an object (the canvas's right click) -------------------------------
// The text panel's link set, which TextPanelLinkRecord points to once an object was opened;
// it owns its blocks and sounds.
extern ObjectLinkRecord FontPanelLinkSet;
// The shape panel's working records (its own copies of the object) and its definition form
// (0 the first, for kind 3000; 1 the second, for 3001) with the shape set slot loaded for it.
extern ObjectRecord ShapePanelRecords[3];
extern int ShapePanelForm;
extern ShapeDefinition ShapePanelDefinition;
// The picture panel's working records: a copy owning its link sounds, a deep copy that keeps
// its chain link and characters, and a plain snapshot.
extern ObjectRecord ImgePanelRecords[3];
// Full redraws of a panel that already is the right-hand panel.
void DrawFontWnd(HWND fontPanel);
void DrawShapeWnd(HWND shapePanel);
void DrawImgeWnd(HWND imagePanel);
// The panel shows the values just loaded into it: the text panel its current format, the
// shape panel its colour swatches and adjust values; the trim panel takes the picture's
// parameters.
void FontPanelShowValues(HWND fontPanel);
void ShapePanelShowValues(HWND shapePanel);
void TrimPanelLoadParams(const ImageObjectParams *params);
