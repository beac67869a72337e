// The edit canvas and object editing: what the rest of the program may call. Answered by
// edit/pending.cpp until the canvas is built.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
// The panels of this module (the canvas "MainEdit": its own section below).
void RegisterLayerWnd(HINSTANCE instance);
HWND CreateLayerWnd(HINSTANCE instance, HWND mainWindow);
void RegisterGridWnd(HINSTANCE instance);
HWND CreateGridWnd(HINSTANCE instance, HWND mainWindow);
void RegisterGrupNavWnd(HINSTANCE instance);
HWND CreateGrupNavWnd(HINSTANCE instance, HWND mainWindow);
void RegisterGrupSubWnd(HINSTANCE instance);
HWND CreateGrupSubWnd(HINSTANCE instance, HWND mainWindow);
void RegisterRBEditWnd(HINSTANCE instance);
HWND CreateRBEditWnd(HINSTANCE instance, HWND mainWindow);

// ---- Canvas life ---------------------------------------------------------------------------
// Edit environment of start-up (pattern brushes, cursors, filters, an empty document) and
// its release when the main window goes.
void InitEditEnvironment();
void FreeEditEnvironment();
// A device bitmap of the menu background picture, or 0; the caller owns it.
HBITMAP LoadMenuBackgroundBitmap(HWND window, const char *path);
// 1 while playing; otherwise stops the page's media and returns 0.
int StopPageMedia();
void CancelResizeMode();

// ---- Selection and menu commands -----------------------------------------------------------
void SelectAllCommand();
void DeselectAllCommand();
void ToggleSelectionCommand();
int DeselectAllObjects();
int DeselectObjectsNotOfKinds(int kindA, int kindB);
int UpdateSelectionBounds();
void EnterResizeMode();
void HideObjectsCommand();
void ShowAllObjectsCommand();
void LockObjectsCommand();
void UnlockAllObjectsCommand();
// Control code 1..26 for Ctrl+A..Ctrl+Z.
void HandleEditCtrlKey(int controlCode);
void ShowLayerWnd();
void ShowGridWnd();
void OpenGroupCommandPanel();
// The group picker's command (GroupCommandNumber) on the objects whose group mask equals mask,
// or on the selection for 0. The steps from the call with the first-group flag to the call
// with the last-group flag are one undo group.
extern int GroupCommandFirstGroup;
extern int GroupCommandLastGroup;
void ApplyGroupCommand(uint16_t mask);
void RedrawGridWndButtons(HWND gridPanel);
void DrawEditOverlays(HDC dc, int show);
void DrawGuideLines(HDC dc, int show);

// ---- Object edit commands ------------------------------------------------------------------
struct UndoAction;
struct UndoRecord;
// Deep copies of objects linked through their next handle, in reverse chain order of the
// objects copied; 0 when empty. Copy and Cut release it before they fill it again, and so
// does discarding the document.
extern HGLOBAL ObjectClipboard;
// A new list of deep copies of the visible selected objects (reverse chain order). With
// moveSelection the sources lose the selected bit and the copies get it; otherwise the copies
// carry their sources' flags. Nothing selected: a selected copy of the hot object, if any.
// 0 when nothing was copied.
HGLOBAL CopySelectedObjects(int moveSelection);
// Pushes a copy of each list object, moved by (dx, dy), at the chain head, in list order,
// each with its undo step (one group); redraw dirties the copies' areas. dc is not used. 0.
int PasteObjectList(HGLOBAL list, HDC dc, int dx, int dy, int redraw);
// Releases every object of the list with what it owns; the head becomes 0.
void FreeObjectListData(HGLOBAL *list);
// Selected deep copies of every object of the page's chain (hidden and locked ones too), in
// reverse chain order.
HGLOBAL CopyPageObjectsSelected(const PageRecord *page);
// Edit > Delete's preparation: the deletion records its own steps, so this only turns a
// pending keyboard move into its steps first.
void RecordSelectedObjectsDeletion();
// Deletes the visible selected objects (a per-character line loses its selected characters)
// with their undo steps; the object open in a property panel stays and records nothing.
// Returns the new selection count.
int DeleteSelectedObjects(HWND canvas);
// The undo replay of a removal: every selected object leaves the chain. When exactly one
// leaves and the record has a re-insert half, that half keeps the object; every other one is
// released. Returns the new selection count.
int UnlinkSelectedObjects(UndoRecord *record = nullptr);
// Takes the handle out of the list without freeing it; the new head.
HGLOBAL UnlinkObjectFromList(HGLOBAL head, HGLOBAL object);
// The undo replay of a re-insert: a selected copy of the half's object, moved by (dx, dy),
// goes in at the half's position less its group index (past the end: after the tail). 0.
int InsertObjectCopyAt(const UndoAction *half, HDC dc, int dx, int dy, int redraw);
// The first object of the page becomes the hot object (frame not drawn yet) and the canvas
// is repainted; an empty page says so in a box.
void FocusFirstPageObject(const PageRecord *page);

// ---- Hover, placement and text typing ------------------------------------------------------
void ClearHotObject();
void DrawHotObjectFrameOnDc(HDC dc, int mode);
void EndPlacementModes();
void EndTextEdit();
void ShowTextCaret();
void DeleteCharAfterCaret(HWND canvas);

// ---- Objects -------------------------------------------------------------------------------
// Measures the character in its own font: overhang (+216) the negated A width, cell width
// (+218) W + 2e + 1, ascent and descent as measured, advance (+224) A + B + C. A space takes
// the cell width of "x", half its B + C as advance and no overhang, ascent or descent.
// 1 when measured; 0 (metrics zero) when its font cannot be measured.
int MeasureCharRecord(CharAttrRecord *character);
// Inclusive bounding rectangle of a text line measured from its characters.
void GetTextLineRect(const ObjectRecord *line, RECT *out);
// The run of selected characters of a text line; 0 when none is selected.
int GetSelectedCharsRect(const ObjectRecord *object, RECT *out);
// XOR frames drawn on the renderers' working bitmaps.
void DrawSelectionFrame(HDC dc, const RECT *rect);
void DrawLinkTargetFrame(HDC dc, const RECT *rect);

// ---- Canvas words --------------------------------------------------------------------------
extern int CanvasModifierWord;  // Shift 3, Ctrl 4, Alt 8
extern int CanvasButtonDown;    // a left press that began on the canvas is held
extern int ShapePlacementMode;  // a new shape waits for its place
extern int ImagePlacementMode;  // likewise a picture
extern int VideoPlacementMode;  // likewise a video
extern HGLOBAL HotObject;       // the object under the hover frame
extern int CanvasSnapshotValid; // 0 makes the next canvas paint redraw the page
extern int SelectionCount;      // visible selected objects
extern RECT SelectionRect;      // their union
extern int GroupCommandNumber;  // 1 to 12, the pending group command
extern int TextTypingActive;    // text is being typed into an object
// Set before a file dialog, a dialog or a picture save so that the click that closes it
// never reaches the page; the canvas's refocus timer (3025) clears it.
extern int CanvasInputHold;
extern int TopRightPanelChoice; // 0 the group (layer) panel, 1 the option (grid) panel
// The object a property panel has open (0 when none); DeleteObjectRecord leaves it alone.
extern HGLOBAL PanelObject;
// Where a new text object starts.
extern POINT CanvasPlacementPoint;
// The format typing gives new characters.
extern CharAttrRecord CurrentCharFormat;

// Canvas state the renderers read.
extern int CanvasPaintingFlag;          // the canvas is painting: breaks are polled
extern int InEffectsShownFlag;          // set after a page's first paint in editing
extern int PendingEffectFlag;           // a static walker passed an object with an in-effect
extern uint16_t GroupViewMask;          // 2047: all eleven group bits
extern HGLOBAL GroupNavHighlightObject; // drawn last by the canvas, forced
extern int GroupNavHighlightMode;
extern int GroupNavGroupCount;
extern uint32_t GroupNavGroupMask; // the navigated group's mask, 0 when none

// ---- What the toolbar and the task bar call ------------------------------------------------
// The panel of PanelObject (FontWnd, ShapeWnd, ImgeWnd or VideoWnd), 0 when none.
extern HWND PanelObjectPanel;
// Set while the canvas switches the open panel to another object.
extern int PanelObjectSwitching;
// The clip region that restricts canvas painting while a cover is shown, 0 when none.
extern HRGN CanvasClipRegion;
// Turns a pending keyboard move of the selection into undo steps; nothing when none is
// pending or one is being flushed.
void FlushPendingMoveUndo();
// Clears the selected bit of one object and refreshes the selection bounds.
void DeselectObjectHandle(HGLOBAL object);
// The cursor of a pending pick dragged over the bars (0 until the canvas loads it).
extern HCURSOR CopyCursor;

// ---- What the file commands call -----------------------------------------------------------
// Before a document is opened or created: releases the working page and the page store,
// starts a document of one blank page from the configuration's document part, resets the
// play settings, names it DEFAULT.EDT in the edit folder when it has no name, sets the title.
void ResetDocument();
// Forgets the group navigator's object and group positions.
void ResetGroupNavigation();

// ---- What the page commands call -----------------------------------------------------------
// Ends the canvas's drags, rubber band and pending placements.
void ResetCanvasModes();
// The guide lines of a newly entered page have not been drawn yet.
void ForgetGuideLinePositions();
// Set while a document is read; the canvas ignores input meanwhile.
extern int DocumentLoading;

// ---- Painting ------------------------------------------------------------------------------
// The canvas's paint handler: the page from the snapshot or composed anew, the in-effect
// layer on top, the overlays taken off and put back, a pending page commit served.
void PaintEditCanvas(HWND window);
// Background and the objects without an in-effect into the back buffer (rect inclusive).
void ComposeCanvasBase(HDC backDc, const RECT *rect);
// Keeps the painted rectangle of the back buffer in the snapshot while it is not valid.
void SaveCanvasSnapshot(HDC backDc, const RECT *rect);
// Drops the snapshot's valid mark and repaints the whole canvas at once.
void RedrawCanvas();
// Leaves the current page and enters it again, with its sounds and a full repaint.
void RedrawCurrentPage();
// A new memory DC like reference (the screen's when 0) holding a page-size bitmap with the
// page's background and its visible objects, in-effects not played; *previous is the bitmap
// the DC held before. The caller selects it back and deletes the page bitmap and the DC. 0
// when the bitmap cannot be made.
HDC RenderPageToMemoryDC(HDC reference, int *width, int *height, HBITMAP *previous, PageRecord *page);
// The same with the page's background only.
HDC RenderPageBackgroundToMemoryDC(HDC reference, int *width, int *height, HBITMAP *previous,
                                   PageRecord *page);
// The player's: every visible object of the chain with an in-effect, tail first, its effect
// played, no clip; and the out-effects of the chain's visible objects.
void PlayChainInEffects(HDC dc, HGLOBAL chain);
void PlayChainOutEffects(HDC dc, HGLOBAL chain);
// (0, 0, page width - 1, page height - 1); the page is not read.
void GetPageRect(const PageRecord *page, RECT *out);
// The object's kind word, 0 for a null handle.
int GetObjectKindOfHandle(HGLOBAL object);
// GetObjectRect of the object behind the handle; (0, 0, 0, 0) for a null handle.
void GetObjectRectOfHandle(HGLOBAL object, RECT *out);
// 1 when some object of the chain has a non-zero in-effect (out-effect) code or a click action.
int ChainHasInEffect(HGLOBAL chain);
int ChainHasOutEffect(HGLOBAL chain);
int ChainHasLinkAction(HGLOBAL chain);
// The grid panel's animation option (on at start): a page's in-effects play on its first
// paint and page changes play the objects' out-effects on the canvas.
extern int EditAnimationSwitch;
// Raised by the background panels and undo replay: the next paint stores the page.
extern int PageCommitRequest;
// Set when a break key stopped the running paint; its remaining steps were skipped.
extern int CanvasPaintBroken;

// ---- Canvas window and timers --------------------------------------------------------------
// The canvas "MainEdit" (class and window procedure) and the first-level dispatch of its
// messages: paints, buttons, moves, keys and characters to the handlers below, the rest to
// the default handling.
LRESULT CALLBACK EditCanvasWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DispatchCanvasInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// One 16-bit word of a packed point: above 30000 it stands for a negative coordinate
// (relayed and captured points may lie left of or above the canvas).
int CanvasPointWord(unsigned word);
// The modifier word from the live key state: Shift 3, Ctrl 4, Alt 8.
void ReadModifierKeys();

// The canvas's one-shot timers besides the start-up ones of core/shell/startup.h.
constexpr UINT_PTR kCanvasRepaintTimer = 3029;       // full repaint now, then 3030
constexpr UINT_PTR kCanvasPlayersResumeTimer = 3030; // animated pictures may start again
constexpr UINT_PTR kCanvasClockTimer = 3034;         // the clock or counter display on the canvas
constexpr UINT_PTR kCanvasPageUpTimer = 3039;        // a paint broken by Page Up: Page Up again
constexpr UINT_PTR kCanvasPageDownTimer = 3040;      // likewise Page Down
constexpr UINT_PTR kCanvasOpenRepaintTimer = 3121;   // the paint deferred while a document is read
// Runs the handler of a canvas timer; a timer that is not the canvas's is killed.
void RunCanvasTimer(HWND canvas, UINT_PTR id);
// The render engine's start result at the canvas's creation (0 started).
int CanvasEngineStartCause();
// After a paint: arms the Page Up or Page Down repeat when a break key stopped it.
void ArmBrokenPaintRepeat(HWND canvas);
// The clip notification (message 2025) of the video object behind the handle: its events
// read and handed back, a finished clip stopped and closed. 0 when the handle no longer
// locks, is no video object or has no event interface (nothing is read), else 1.
int DrainVideoClipEvents(HGLOBAL object);

// Canvas state of this window.
extern int EditReady;          // the edit environment is set up; paints wait for it
extern int OpenRepaintArmed;   // timer 3121 runs for a paint that came during a read
extern POINT CanvasPointerPos; // the last pointer position, canvas coordinates
extern int AxisLockRequested;  // F2 held
extern int AxisLockHorizontal; // moves keep the pointer's y
extern int AxisLockVertical;   // moves keep its x
extern int NumberKeyMode[13];  // 1..12: Shift+Fn armed group command n's number key
extern int TextCaretState;     // 0 when no text caret is placed
extern HCURSOR CrossCursor;    // Resize mode and the placements
extern HCURSOR CanvasCursor;   // what Resize mode and the placements restore
extern int CanvasCursorShape;  // the last cursor shape set, so it is set only on change

// Edit environment of a document.
// Releases the working page, the page list, the snapshot and the object clipboard.
void DiscardDocumentData();
// One blank page made current and entered, the document's settings and default effects
// from the configuration, play settings and on-air options reset, the title set.
void StartNewDocument();
// Arrow cursor, clean marks, no snapshot; the current page entered with its sounds.
void ResetEditState();
void LoadEditCursors();
void DestroyEditCursors();
// Deletes the snapshot bitmap and clears its valid mark.
void DropCanvasSnapshot();

// The handlers the dispatcher hands input to.
void OnCanvasButtonDown(HWND canvas, int x, int y);
void OnCanvasButtonUp(HWND canvas, int x, int y);
void OnCanvasMouseMove(HWND canvas, int x, int y);
void OnCanvasRightButton(HWND canvas);
void OnCanvasKeyDown(HWND canvas, int key);
void OnCanvasKeyUp(int key);
void HandleEditAltKey(int key);
// A number key typed after Shift+Fn: the group command's digit.
void ApplyGroupCommandKey(int mode, int character);
void HandleTypedChar(int character);

// ---- Selection and frames ------------------------------------------------------------------
// Visible: the group mask meets GroupViewMask. Selectable: visible, neither hidden nor locked.
// Resize mode of the canvas: frames lose their grip and the band is the resize band.
extern int ResizeMode;
extern int BandShown;        // the rubber or resize band is on screen
extern int GhostFramesShown; // the outlines of a dragged selection are on screen

// The flag word of an object (and of its characters when it is a text line without its
// whole-line mark).
void SetObjectFlags(ObjectRecord *object, uint16_t mask);
void ClearObjectFlags(ObjectRecord *object, uint16_t mask);
// Sets the selected bit of one object and refreshes the selection bounds.
void SelectObjectHandle(HGLOBAL object);

// Union rectangle and count of the visible objects with any of the bits; (0, 0, 0, 0) and 0
// when none.
int GetFlaggedObjectsBounds(uint16_t bits, RECT *out);
// Union of the chain's objects whose group mask equals mask; starts as (page width, page
// height, 0, 0) and stays so when nothing matches.
int GetGroupMaskBounds(HGLOBAL chain, uint16_t mask, RECT *out);

// Band selection on release of a rubber-band drag: objects wholly inside the band (edges
// included), text lines in character mode by their characters.
int SelectObjectsInBand(const RECT *band);
int AddObjectsInBandToSelection(const RECT *band);
int DeselectObjectsInBand(const RECT *band);

// Flag commands over the current chain.
void SelectAllSelectableObjects();
int KeepSelectionOfObjectKind(HGLOBAL object);
void ToggleAllSelections();
void HideSelectedObjects();
void LockSelectedObjects();
int ShowAllObjects(int select);
int UnlockAllObjects(int select);
// Erases the hover frame and forgets the hot object.
void ForgetHotObject();
// The hover frame: mode 1 erases it when drawn.
void DrawHotObjectFrame(int mode);

// Chain queries. Stepping never lands on a hidden or locked object.
HGLOBAL FindFirstSelectedObject();
HGLOBAL FindNextSelectableObject(HGLOBAL object);
HGLOBAL FindPrevSelectableObject(HGLOBAL object);
HGLOBAL FindLastObject();
// Ctrl + Left, Right, Up and Down on the canvas.
void SelectNextObjectCommand();
void SelectPreviousObjectCommand();
void SelectFrontObjectCommand();
void SelectBackObjectCommand();

// XOR figures; each drawing restores the context's mix, pen, brush and pen position.
// The resize grip of a selection frame: two fifths of each side, 2..20 pixels.
void SelectionGripSize(const RECT *rect, int *width, int *height);
void DrawGhostOutline(HDC dc, const RECT *rect, int dx, int dy);
void DrawMoveGhostFrames(HDC dc, int dx, int dy);
void ShowMoveGhostFrames(HDC dc, int dx, int dy);
void HideMoveGhostFrames(HDC dc, int dx, int dy);
void DrawBand(HDC dc, const RECT *rect, int dx, int dy);
void ShowBandOnWindow(HWND window, const RECT *rect, int dx, int dy);
void HideBandOnWindow(HWND window, const RECT *rect, int dx, int dy);
void HideRubberBandOnDc(HDC dc, const RECT *rect, int dx, int dy);

// Text-line geometry: width, ascent and descent from the characters (returns the sum before
// the last spacing is taken off); the character band tests of band selection.
int RecalcTextLineMetrics(ObjectRecord *line);
int SelectCharsInBand(ObjectRecord *line, const RECT *band);
int DeselectCharsInBand(ObjectRecord *line, const RECT *band);

// ---- Moving, resizing, aligning and ordering -----------------------------------------------
// Rectangles are inclusive on all four sides. A shape's or video's box: (x, y, x + w - 1, y + h - 1).
void GetBoxObjectRect(const ObjectRecord *object, RECT *out);
void InvalidateBoxObject(HWND window, const ObjectRecord *object);
// The bound setters by kind and their dispatch (1000 text, 2000 picture, 5000 video, else shape).
void SetTextLineBounds(ObjectRecord *line, const RECT *rect);
void SetImageBounds(ObjectRecord *image, const RECT *rect);
void SetVideoBounds(ObjectRecord *video, const RECT *rect);
void SetShapeBounds(ObjectRecord *shape, const RECT *rect);
void SetObjectBounds(ObjectRecord *object, const RECT *rect);
// SetObjectBounds on the handle's record; with exactly one object selected (editing, not
// playing) the selection bounds are refreshed and copied back into rect.
void SetObjectBoundsOfHandle(HGLOBAL object, RECT *rect);

// Moves every visible selected object (x, y and a text line's anchor).
void MoveSelectionBy(int dx, int dy);
// One kind-8 undo step per visible selected object, in chain order, as one group.
void RecordSelectionMoveUndo(int undoDx, int undoDy, int redoDx, int redoDy);
// The per-object step of the arrow keys: a video's offsets go away from zero to multiples of 4.
void ShiftObjectBy(HWND window, int dx, int dy, HGLOBAL object);
// The arrow-key move: collected into the pending keyboard move, one undo group when flushed.
void NudgeSelection(HWND window, int dx, int dy);

// Maps the visible selected objects from one rectangle into another (bottom-left corners
// fixed); ResizeSelection records one kind-9 step per object, ScaleSelectedObjects nothing.
void ResizeSelection(const RECT *oldRect, const RECT *newRect);
void ScaleSelectedObjects(const RECT *from, const RECT *to);

// One drawing level back (towards the tail) or forward (towards the head); 1 when it moved.
int MoveObjectBackward(HGLOBAL object);
int MoveObjectForward(HGLOBAL object);
// The walks over the selection; record 0 is the undo history's replay.
void MoveSelectedObjectsBackward(int record);
void MoveSelectedObjectsForward(int record);
void BringSelectedObjectsToFront(HWND window, int record = 1);
void SendSelectedObjectsToBack(int record = 1);
// Alt + Left, Right, Up and Down.
void MoveSelectionBackwardCommand();
void MoveSelectionForwardCommand();
void BringSelectionToFrontCommand();
void SendSelectionToBackCommand();
// Edit menu 82 to 87: tops, middles and bottoms on the leftmost object; lefts, centres and
// rights on the topmost. Each is one undo group of moves.
void AlignSelectedTops();
void AlignSelectedMiddles();
void AlignSelectedBottoms();
void AlignSelectedLefts();
void AlignSelectedCentres();
void AlignSelectedRights();
// Puts every object lying wholly outside the area (the page when null) back to its edge; no
// undo step. The number moved.
int GatherObjectsIntoArea(const RECT *area);

// ---- Mouse editing -------------------------------------------------------------------------
// The hit test of the pointer (sets the pointer shape on a change); 0 when nothing is hit.
HGLOBAL FindObjectAtPoint(int x, int y);
// The placement of a new shape, picture or video ends where it is, with its undo step.
void EndShapePlacement();
void EndImagePlacement();
void EndVideoPlacement();
// Shift+Alt+M: the right button's panel opening for the first selected object.
void OpenPanelOfFirstSelected();
// A new text line starts at the point with the first typed character.
void StartTextLineAt(HWND canvas, int x, int y);
// Moves one object and the drag frame (the object drag's release).
void MoveObjectBy(HGLOBAL object, int dx, int dy);
// Mouse state of the canvas (user-interface thread only).
extern int CanvasClickedSelected; // at the press the hot object was selected, no panel open
extern int SelectionDragActive;   // the selected objects follow the pointer as outlines
extern POINT SelectionDragOrigin;
extern int ObjectDragActive; // one unselected object follows the pointer as a band
extern HGLOBAL ObjectDragObject;
extern RECT ObjectDragFrame; // its rectangle where the drag began (moved by MoveObjectBy)
extern POINT ObjectDragOrigin;
extern int RubberBandActive;
extern POINT RubberBandAnchor;
extern RECT RubberBandRect;
extern int RubberBandDrawn; // the rubber band (or the kept marked area) is on the screen
// A Ctrl band left on the canvas for printing and image export; cleared by the next button-up.
extern int MarkedAreaSet;
extern RECT MarkedArea;
extern int DragModifiers; // the modifier word of the last move with the button down
// Resize mode: the band, its working copy while a handle (1..9, 5 the centre) is dragged, the
// object resized alone when exactly one was selected on entry, the band's height by width.
extern RECT ResizeBand;
extern RECT ResizeWorkBand;
extern int ResizeHandle;
extern HGLOBAL ResizeSingleObject;
extern float ResizeAspect;
// Pending drops of the clip-art, video and shape preset strips: the next move over the canvas
// with the left button held turns a set drop into a placement of its slot (negative: no slot
// chosen, no placement); a move without the button drops them (the press was released
// elsewhere).
extern int PendingClipArtDrop;
extern int PendingClipArtSlot;
extern int PendingVideoDrop;
extern int PendingVideoSlot;
extern int PendingShapeDrop;
extern int PendingShapeSlot;
// A page template dragged from the page-template panel, and the panel's pressed cell (its item
// number, 11..24), which the release over the canvas hands back to the panel.
extern int PageTemplateDrag;
extern int PageTemplateDragSlot;
// Resize mode's handle under a point of the band (0 outside it), and the band a handle gives
// for the pointer's x and y (corner handles keep the aspect ratio and ignore y).
int ResizeHandleAt(const RECT *band, int x, int y);
void DragResizeHandle(RECT *band, int handle, int x, int y, float aspect);
// The grip of a selected object's frame (its bottom-right corner).
int InSelectionGrip(const RECT *rect, int x, int y);

// ---- Text typing ---------------------------------------------------------------------------
// The line being typed (0 when none) and the caret's place and height (-1: made anew).
extern HGLOBAL TypedLine;
extern int CaretX;
extern int CaretBaseline;
extern int CaretHeight;
// Puts a line back on its anchor by its alignment; 1 when it moved.
int RealignTextLine(HWND canvas, HGLOBAL line);
// Puts the caret into the line at the character nearest x.
void PlaceCaretInLine(HWND canvas, HGLOBAL line, int x);
// The character left of the caret (0 at the line's start); a lead byte << 8 waiting for its
// trail byte (0 when none); set by the character map before it sends a whole 16-bit code.
extern HGLOBAL CharBeforeCaret;
extern uint16_t PendingLeadByte;
extern int WholeCharacterFlag;
// The caret: made 3 pixels wide and 0.9 x the ascent of "A" high (at least 9), then shown.
void CreateTextCaret();
void HideTextCaret();
// CaretX from the typed line's x and the characters up to CharBeforeCaret.
void RecalcCaretX();
// The typing steps of a character, Enter, Backspace; the baseline step of Enter from the
// current format's "A" and the page's line spacing.
void InsertCharAtCaret(HWND canvas, int code);
void BreakLineAtCaret(HWND canvas);
void DeleteCharBeforeCaret(HWND canvas);
int EnterLineStep();
// Dirties the line from x on (the character given is the first one that changes).
void InvalidateTextFromChar(HWND window, const ObjectRecord *line, HGLOBAL character, int x);
int GetFirstCharOverhang(const ObjectRecord *line);
// Character chains: a copy (sounds duplicated); the selected characters freed (the remaining
// first returned); the character before one of a line (0 for the first).
HGLOBAL CopyCharChain(HGLOBAL first);
HGLOBAL DeleteSelectedChars(HGLOBAL first);
HGLOBAL FindPrevChar(HGLOBAL line, HGLOBAL character);
// A new character takes the format and the line its effect and link sets; the current format
// and link set taken from a character of a line.
void ApplyCharFormatToNewChar(ObjectRecord *line, CharAttrRecord *character, const CharAttrRecord *format);
void TakeFormatFromChar(HGLOBAL line, HGLOBAL character, CharAttrRecord *format);

// ---- Object operations, the hover frame and linking ----------------------------------------
// The hot object's rectangle as of the moment its frame was drawn; whether the frame is on.
extern RECT HotRect;
extern int HotFrameDrawn;
// A click on the canvas assigns the panel object's followed object (the panels' link buttons).
extern int PanelFollowMode;
// 1 when the selected bit is set; 0 for a null handle.
int IsObjectSelected(HGLOBAL object);
// The hover frame on a given window: mode 1 erases it, mode 2 draws it.
void DrawHotObjectFrameOfWindow(HWND window, int mode);
// The frame figure: green, 2 x 2 inside the rectangle, XOR'ed under the caller's mix.
void DrawGreenFrame(HDC dc, const RECT *rect);
// 1 when the candidate is the panel object or its followed-object chain reaches it.
int FollowChainReaches(HGLOBAL panelObject, HGLOBAL candidate);
// The follow-mode click: the hot object becomes the panel object's followed object.
void AssignFollowedObject(HWND canvas);
// Opens the property panel of the hot object (right button).
void OpenObjectPropertyPanel(HWND canvas);
// The task of the object open in a property panel as the object animation popup reads it
// (10 once a video is opened), and the value it had before.
extern int OpenObjectTask;
extern int OpenObjectTaskBefore;

// Flag operations on one object (its characters too when it is a text line without its
// whole-line mark). 1 when any bit of the mask is set; 0 for a null handle.
int ObjectHasFlags(HGLOBAL object, uint16_t mask);
// Set or clear the mask through a handle, then refresh the selection bounds.
void SetObjectFlagsOfHandle(HGLOBAL object, uint16_t mask);
void ClearObjectFlagsOfHandle(HGLOBAL object, uint16_t mask);
// The mask ORed into or cleared from every character of a chain.
void SetCharChainFlags(HGLOBAL firstChar, uint16_t mask);
void ClearCharChainFlags(HGLOBAL firstChar, uint16_t mask);

// Object records. The deep copy gives the target its own link block, characters, poster and
// sounds (the target's previous contents are overwritten, not released); the replacements
// release the target's data first. ReplaceObjectKeepLinks keeps the target's chain link and
// character chain.
void DeepCopyObjectRecord(ObjectRecord *target, const ObjectRecord *source);
void ReplaceObjectRecord(ObjectRecord *target, const ObjectRecord *source);
void ReplaceObjectKeepLinks(ObjectRecord *target, const ObjectRecord *source);
// A copy without characters (a text line's width, ascent and descent 0) pushed at the chain
// head; 0 for handle 0 or when memory is short.
HGLOBAL CloneObjectAtHead(HGLOBAL object);
// Dirties, frees and unlinks the object; the panel object is left alone.
void RemoveObjectFromChain(HGLOBAL object);
// Removes the selected characters of the text line at that chain position with its undo step
// (steps left a in the undo half, b in the redo half): kind 10 when characters remain, else
// the line goes (undo 5, redo 4). The remaining first character, 0 when the line went.
HGLOBAL DeleteSelectedCharsOfLine(HGLOBAL line, int position, int a, int b);
// One object to the chain tail (drawn first) or head (drawn last) with its undo step.
void SendObjectToBack(HWND window, HGLOBAL object);
void BringObjectToFront(HWND window, HGLOBAL object);
// The object before it in the chain; 0 for the head and for an object not in the chain.
HGLOBAL FindPrevObject(HGLOBAL object);
// Adds the object's area to the dirty list and clears the snapshot's valid mark.
void InvalidateObjectArea(HWND window, const ObjectRecord *object);
void InvalidateObjectHandle(HWND window, HGLOBAL object);

// ---- Canvas keyboard -----------------------------------------------------------------------
// Key-down, key-up, Alt + key and Ctrl + letter are above with the dispatcher's handlers.
// F1..F12 by the modifier word: Ctrl opens group command n, Shift arms its number key.
void HandleFunctionKey(int key);
// The caret and nudge keys (Alt and Shift read from the modifier word).
// An arrow key (VK_LEFT .. VK_DOWN) handled as one of the four below; false for other keys.
bool HandleArrowKey(HWND canvas, int key);
void HandleLeftKey(HWND canvas);
void HandleRightKey(HWND canvas);
void HandleUpKey(HWND canvas);
void HandleDownKey(HWND canvas);
void HandleHomeKey(HWND canvas);
void HandleEndKey(HWND canvas);
// Where Tab put the caret last: it steps through the page's three alignment lines.
extern int TabPosition;
// The last visible selected object before the given one in chain order; for 0 or a handle
// not in the chain the last visible selected object; 0 when none.
HGLOBAL FindPrevSelectedObject(HGLOBAL object);
// Ctrl+W: the first selected object made exactly page-sized.
void FitFirstSelectedToPage();
// Alt+I: effect codes and effect sounds of the visible selected objects (and of the
// characters of per-character lines) cleared.
void ClearEffectsOfSelected();
// A picture object of the file's size centred on the page at the chain head; 0 when the
// picture cannot be loaded.
HGLOBAL CreateImageObjectFromFile(HWND canvas, const char *path);
// A new empty "Img????.jpg" made in the program folder's TempClip folder and its name in out
// (kPathBufferSize); 1, or 0 when none could be made.
int MakeTempClipFileName(char *out);
// Ctrl+V: the object clipboard pasted at the chain head; Shift+Ctrl+V: the clipboard's
// picture as a centred picture object, then its text typed at the caret.
void PasteObjectClipboard(HWND canvas);
void PasteFromClipboard(HWND canvas);
// Test hook: told each outside command a key reaches (with its number argument, 0 when it
// has none) before it runs; false keeps the command from running.
using CanvasKeyCommandSpy = bool (*)(const char *name, int argument);
void SetCanvasKeyCommandSpyForTests(CanvasKeyCommandSpy spy);

// ---- Group navigator ("GrupNavWnd") --------------------------------------------------------
// Steps one at a time through the objects of the current page whose group mask equals the
// navigated mask; the object it stands on is drawn over everything else. The mask, count,
// active flag and highlighted object are the canvas words GroupNavGroupMask,
// GroupNavGroupCount, GroupNavHighlightMode and GroupNavHighlightObject.
struct GroupNavigationState {
    uint32_t groupMask;  // 0 when no group is navigated
    int position;        // 1-based among the group's objects in chain order; 0 none
    int count;           // members when navigation started (deletions lower it)
    int active;          // navigation is running
    HGLOBAL highlighted; // drawn on top; 0 none
    int page;            // the page navigation started on
};
void GetGroupNavigationState(GroupNavigationState *out);
// Starts navigation of the group at position 1 on the current page; returns the count.
int StartGroupNavigation(uint32_t mask);
// The picker's hand-over of a chosen group: starts, repaints the buttons and fields, shows
// the first member.
void BeginGroupNavigation(uint32_t mask);
// 1 first, 2 previous, 3 next, 4 last; wraps at both ends. Nothing without a running
// navigation or with an empty group.
void StepGroupNavigation(int direction);
// The member at the current position becomes the highlighted object and is drawn at once.
void HighlightNavigatedObject();
// Raise within the group: the object goes directly before the group's first member. 1 when
// it moved.
int MoveNavigatedObjectToGroupFront(HGLOBAL object);
// The position and group fields of the navigator.
void ShowGroupNavigationFields();
// Objects of the current chain whose mask equals mask exactly; the n-th of them (1-based),
// 0 when there are fewer.
int CountObjectsInGroupMask(uint32_t mask);
HGLOBAL GetNthObjectOfGroupMask(uint32_t mask, int n);
// used[0..10]: 1 for each group number some object of the current chain is in (0: none).
constexpr int kGroupSlotCount = 11;
void MarkGroupsUsedOnPage(int used[kGroupSlotCount]);
// Group command 12: the navigator shown in the top-right slot and brought to the top.
void ShowGroupNavigator();

// ---- Group picker ("GrupSubWnd") -----------------------------------------------------------
// The palette of the ten groups and the no-group cell (16). Normal mode chooses any number of
// cells for group commands 1 to 10; move mode (command 11) and panel mode choose one cell.
// Move mode is set or cleared by the arrangement panel before it shows the picker.
void SetGroupPickerMoveMode(int on);
int GroupPickerMoveMode();
// The group mask of the selected objects: 0 when nothing is selected or their masks differ.
uint16_t GetSelectedObjectsCommonGroupMask();
// The picker's own press and release of the cell of the mask's lowest set bit (mask 1: the
// no-group cell), so that it is chosen and drawn selected; a mask of 0 chooses nothing.
void PreselectGroupPickerCell(uint16_t mask);
// Shows the picker over the right-hand column with the pointer at screen point (742, 121)
// and held inside it until it closes. The pending group command is taken now: Apply runs
// the command the picker was opened for, whatever the menu chose meanwhile.
void ShowGroupPicker();
// Panel mode for the group navigator or the object list panel: one group used on the page is
// chosen and handed back to the requester. Returns 1.
int OpenGroupPickerForPanel(HWND requester);
// Hides the picker, forgets its choice and frees the pointer (to the object list panel again
// when that panel asked). CancelGroupPicker also ends a group navigation in panel mode.
void CloseGroupPicker();
void CancelGroupPicker();
// Every cell chosen (eleven) / none.
void SelectAllGroupCells();
void ClearGroupCells();
// The picker's window (0 before it is created) and whether it is shown.
HWND GroupPickerWindow();
int GroupPickerOpen();
// The group mask of a picker cell: 1 << k for cells 1..10, 1 for cell 16, 0 otherwise.
uint16_t GroupMaskOfCell(int cell);

// ---- Right-button edit popup ("RBEditWnd") -------------------------------------------------
// Which list the popup acts on, set by the window that opens it just after showing it:
// 4 pages (the strip's ContextMenuPage), 5 page templates, 6 clip art, 7 colours, 8 fonts,
// 9 shapes, 10 textures, 11 backgrounds, 12 video (the gallery's GalleryContextSlot).
constexpr int kRBEditPages = 4;
constexpr int kRBEditPageTemplates = 5;
constexpr int kRBEditClipArt = 6;
constexpr int kRBEditColors = 7;
constexpr int kRBEditFonts = 8;
constexpr int kRBEditShapes = 9;
constexpr int kRBEditTextures = 10;
constexpr int kRBEditBackgrounds = 11;
constexpr int kRBEditVideos = 12;
extern int RBEditTarget;
// The command of the released button (1 Copy, 2 Cut, 3 Paste, 4 Delete) on the target.
void RunRBEditCommand();
// The popup's clipboards of the preset galleries. Copy takes the slot's record and thumbnail
// (a background's placement too) and returns 1; an unreadable or empty slot returns 0 and
// leaves the clipboard as it was. Paste writes the clipboard into the slot unless it is empty.
int CopyClipArtSlot(int slot);
int CopyColorSlot(int slot);
int CopyFontSlot(int slot);
int CopyShapeSlot(int slot);
int CopyTextureSlot(int slot);
int CopyBackgroundSlot(int slot);
int CopyVideoSlot(int slot);
void PasteClipArtSlot(int slot);
void PasteColorSlot(int slot);
void PasteFontSlot(int slot);
void PasteShapeSlot(int slot);
void PasteTextureSlot(int slot);
void PasteBackgroundSlot(int slot);
void PasteVideoSlot(int slot);

// ---- Edit overlays, the grid panel and the arrangement panel -------------------------------
// What of the overlays is on the screen (-1: nothing): the spacing the dots were drawn with,
// the frame (1), and the x of each guide line.
struct EditOverlayRecord {
    int dotsX, dotsY;
    int frame;
    int lineX[3];
};
EditOverlayRecord GetEditOverlayRecord();
// Entering a page: nothing is on the screen any more (ForgetGuideLinePositions does this).
void ForgetEditOverlays();
// One pass of the dots: rows and columns at multiples of the spacings inside the page, red and
// green inverted, two pixels wide along an axis spaced 30 or more. A spacing below 1: none.
void XorGridDots(HDC dc, int stepX, int stepY);
// One pass of the dotted cyan title-safe frame, 70 and 40 pixels inside the page.
void XorTitleSafeFrame(HDC dc);
// One solid 1-pixel line in the colour, with a pen of its own.
void DrawPenLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// The grid panel's button index 0..3 (setting buttons 1..4, the picture of the setting's
// current value) or 4 (the tab) in look 201 normal, 202 focus or 203 selected (the tab has
// no selected look); anything else draws nothing.
void DrawGridWndButton(HWND panel, int look, int index);
// The picture list under setting button 1..4 (another number does nothing); the pointer is
// held in it until a choice, Esc or the right button.
void OpenGridDropList(HWND panel, int button);
// The value just chosen in the open list, through the View menu's handler of its setting.
void ApplyGridDropChoice();
// The open list's window, 0 when none is open.
HWND GridDropListWindow();
