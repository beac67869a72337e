// Page sequencing and effect editing: what the rest of the program may call. Every part of it is
// built: the page commands and clipboard, the strips and bars, the effect editor with its
// popups, and the click-action and animation panels.
#pragma once

#include "core/document/cell_lists.h"
#include "core/document/records.h"
#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
void RegisterPageWnd(HINSTANCE instance);
HWND CreatePageWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPgifWnd(HINSTANCE instance);
HWND CreatePgifWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPageAttrWnd(HINSTANCE instance);
HWND CreatePageAttrWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPgctWnd(HINSTANCE instance);
HWND CreatePgctWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPgefWnd(HINSTANCE instance);
HWND CreatePgefWnd(HINSTANCE instance, HWND mainWindow);
void RegisterEdtmWnd(HINSTANCE instance);
HWND CreateEdtmWnd(HINSTANCE instance, HWND mainWindow);
void RegisterEspdWnd(HINSTANCE instance);
HWND CreateEspdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterEfftWnd(HINSTANCE instance);
HWND CreateEfftWnd(HINSTANCE instance, HWND mainWindow);
void RegisterDeftWnd(HINSTANCE instance);
HWND CreateDeftWnd(HINSTANCE instance, HWND mainWindow);
void RegisterAnimWnd(HINSTANCE instance);
HWND CreateAnimWnd(HINSTANCE instance, HWND mainWindow);
void RegisterObjAnimWnd(HINSTANCE instance);
HWND CreateObjAnimWnd(HINSTANCE instance, HWND mainWindow);
void RegisterLinkWnd(HINSTANCE instance);
HWND CreateLinkWnd(HINSTANCE instance, HWND mainWindow);
void RegisterObjListWnd(HINSTANCE instance);
HWND CreateObjListWnd(HINSTANCE instance, HWND mainWindow);

// ---- Storing pages and the strip -----------------------------------------------------------
// Ends object editing and, when the working page was modified, stores it as that page with a
// fresh thumbnail (count + 1 appends). 1 when stored; 0 for a fresh blank page after the last
// one, and while PageModified is clear.
int CommitEditedPage(int pageNumber);
// The same without ending object editing (the main window, after each paint).
int StoreEditedPage(int pageNumber);
// Renders the working page into its own thumbnail.
void MakeCurrentPageThumbnail();
// Before the working page is left: strips shrunk, animated pictures and videos stopped, the
// page committed, its out sound (playOutSound) and, with the canvas's animation switch on,
// its objects' out-effects on the canvas (drawOutEffects).
void PreparePageChange(int playOutSound, int drawOutEffects);
// Loads page CurrentPageNumber into the working page and makes it the canvas's page, with its
// background sound and, when playInSound, its in sound.
void EnterCurrentPage(int playInSound);
// Undo steps are recorded (on at start).
extern int UndoEnabled;
// Makes page n (1..count + 1) current through the strip: scrolls it into view and presses and
// clicks its cell (count + 1 is a new blank page). The page count when n is out of range.
int SelectPageInStrip(int pageNumber);
// The page before or after the current one in the strip (nothing at either end).
void PageStripSelectPrevious();
void PageStripSelectNext();
// Redraws the strip's cell of that page when it is in view.
void RedrawPageStripCell(int pageNumber);
// Press and click of the strip's item: buttons 1 First, 2 Goto, 3 Last, 4 Default, cells 11..24.
void PageWndOnLButtonDown(HWND pagePanel, int button);
void PageWndOnLButtonUp(HWND pagePanel, int button);
// The page strip's multi-selection (cells 11..24, two pages per scroll step) and its
// Ctrl-held state.
extern SelectedCellNode *StripSelection;
void ClearStripCtrlHeld();

// ---- Page commands -------------------------------------------------------------------------
void OpenDefaultPageProperties();
// 1 to go on with the page command; 0 when the user stays in the effect editor.
int ConfirmLeaveEffectMode();
// Page > Paste: the page clipboard (or the single copied page) inserted before that page.
void PastePages(int pageNumber);
// Inserts every page of PageClipboard before that page with one undo step; 1, or 0 when the
// page limit of animation documents refuses it.
int InsertClipboardPagesAt(int pageNumber);
// The copying half of Page > Copy and Page > Cut: the strip's selection of two or more pages,
// else the range asked for. 1 when something was copied.
int CopyPagesToPageClipboard();
void InsertDefaultPage();
void CopyPageToNext();
void AppendDefaultPage();
// Applies the document's default page template to the working page; 1 when applied.
int ApplyDefaultPageShader();

// ---- What the task bar calls ---------------------------------------------------------------
// Copies every page of the document into the effect-mode page table.
void LoadEffectModePages();
// Sets the effect editor's toggle state back to off.
void ResetEffectEditorToggle();
// The effect editor's tables that the background sound popup reads: the effect mode's page
// copies (EffectModePageCount records, null when there is none), the 0-based page of the first
// column shown, the clicked cell (1-based; 23 cells a column, one column a page) and the cell
// table (row id - 1).
struct ButtonEntry;
constexpr int kEfftCellsPerColumn = 23;
constexpr int kEfftColumnCount = 4;
extern PageRecord *EffectModePages;
extern int EffectModePageCount;
extern int EfftFirstPage;
extern int EfftClickedCell;
extern const ButtonEntry *EfftCellTable;
// The flow control panel over the effect editor: edits page copy pageNumber (1-based) until
// Apply, Cancel or Esc; placed with its top left corner at (x, y) in the main window.
void OpenPgctWnd(PageRecord *page, int pageNumber, int x, int y);
// The flow panel's Apply: the effect editor redraws its flow images and flow-value statics.
void EfftRedrawFlowCells();
// Animation editing of the current page's animation file.
void EnterAnimationEditing();
void EnableAnimWndControls(int enable);
void SyncAnimFrameRange();
// The effect set the animation panel keeps for the animated page.
extern EffectSet AnimWndKeptEffects;
// Shows the current page after a document was loaded or made.
void GotoCurrentPageAfterLoad();

// ---- What the file commands call -----------------------------------------------------------
// Clears the page strip's pressed and hover items, scroll position, selection and counters.
void ResetPageStrip();
// Shows an effect set in the page effect strip.
void PgefShowPageEffects(HWND strip, const EffectSet *set);
// The File commands of animation mode, on .EDA files (declared with the animation documents
// below).

// ---- In-between frames -----------------------------------------------------------------------
// What the animation panel's generate controls hold: the frame count field (frames from the
// begin frame to the end frame inclusive), the frame delay (0..1000), the easing type (1 slow
// start, 2 even pace, 3 slow end), the reverse toggle and the begin and end frames of its two
// frame scroll bars.
struct AnimGenerateControls {
    int frameCount;
    int frameDelay;
    int type;
    int reverse;
    int beginFrame;
    int endFrame;
};
extern AnimGenerateControls AnimGenerate;
// The animation panel's field setter (0 begin frame, 1 end frame, 2 speed, 3 frame count,
// 4 frame delay) and its frame scroll bars' range.
int SetAnimFieldValue(int field, int value);
void SetAnimFrameRange(int beginFrame, int endFrame);
// Replaces the frames between the begin and end frames by generated frames in which the
// grouped objects move from their begin place to their end place. 1 when frames were made.
int GenerateInbetweenFrames();
// The share of the way frame i of n stands at for an easing type (1, 2 or 3).
double InbetweenFraction(int type, int i, int n);
// Objects of the page whose group mask is not 1 (no group).
int CountGroupedObjects(const PageRecord *page);
// In and out effect codes of every object and the page's mode word := 0.
void ClearObjectEffects(PageRecord *page);
// In effect codes of every object := 0; how many were non-zero.
int ClearObjectInEffects(PageRecord *page);

// ---- Page attributes bar -------------------------------------------------------------------
// Field 0..5 (guide lines 1..3, grid x and y, the defined line spacing): clamps value, stores
// it in CurrentPage (PageModified when it changed) and, unless it was typed, shows it. Returns
// the clamped value.
int SetPageAttrValue(int field, int value);
// Writes the six values of CurrentPage into the bar's fields.
void RefreshPageAttrFields();
// The release on a line-spacing button (7 single, 8 double, 9 defined).
void SelectLineSpacingButton(HWND bar);
// The selected line-spacing button, and the bar's fields and up-downs (tests, layout).
int PageAttrSelectedButton();
HWND PageAttrField(int field);
HWND PageAttrUpDown(int field);

// ---- Sound end notifications -----------------------------------------------------------------
// Routes a sound's end notification (SoundNotifyCode, parameter) to the panel that started
// it. User-interface thread only.
void DispatchSoundEndNotify(int code, int parameter);
// The end of a sound started by the effect editor (501), the default page properties panel
// (701) or the click-action panel (801): its Play button parameter shows Play again.
void EfftPanelSoundEnded(int button);
void DeftPanelSoundEnded(int button);
void LinkPanelSoundEnded(int button);

// ---- Default page properties panel ----------------------------------------------------------
// The panel asked the graphic-effect or the page-type strip for a pick; the strip clears it
// when it stores one.
extern int DeftPickingEffect;
// A number picked in the graphic-effect strip (1 is never passed) becomes the default in code
// (cell 10 pressed last) or out code (cell 12), encoded by the strip's mode.
void DeftSetEffectFromGallery(int n);
// The panel's three effect cells drawn again (the page-type strip after it stored the default
// act code).
void DeftRedrawEffectCells();
// The speed popup on the default set's entry of the pressed speed caption (13 in, 15 act,
// 17 out); the panel has set PopupOwnerPanel and EditingDocumentDefaults.
void DeftOpenSpeedPopup();
// The timing popup's Cancel for this panel: TimingPopupSnapshot back into the default timing
// record of the pressed timing caption's phase (14, 16 or 18).
void DeftRestoreTiming();

// ---- Page effects strip --------------------------------------------------------------------
// The strip shows stored page n (n at most the page count), else the document defaults.
void PgefShowPage(HWND strip, int pageNumber);
// Button n's hit and tooltip flags; Play, Delete and Preview buttons are drawn or erased.
void PgefSetSlotEnabled(int button, int flag);
// The in, act and out cells of an effect set into rows inIndex, actIndex, outIndex (0-based)
// of a panel's table.
struct ButtonEntry;
void DrawEffectSetSlots(HWND window, const EffectSet *set, const ButtonEntry *table, int inIndex, int actIndex,
                        int outIndex);
// An in or out effect code's thumbnail in the cell: below 0 from the transition catalogue, else
// the picture effect.
void DrawEffectCodeThumb(HWND window, int code, const ButtonEntry *cell);
// The slot picked in the graphic-effect strip becomes the pressed cell's (10 in, 12 out) code.
void PgefSetEffectFromGallery(int slot);

// ---- Panel helpers and effect thumbnails ---------------------------------------------------
// True for WM_KEYDOWN of F1 with no Alt, Ctrl or Shift held (the modifier word is read
// afresh first).
bool IsHelpKeyPress(UINT message, WPARAM key);
// A number field's drag with the left button: the value changes by the horizontal minus the
// vertical pointer movement (right and up increase). field is -1 while no drag runs.
struct FieldDrag {
    int field;
    POINT last;
};
// Feeds one mouse message of the field's window: a press starts the drag, a release ends it,
// a move with the button held answers the change to apply (0: nothing to apply).
int TrackFieldDrag(FieldDrag *drag, int field, UINT message, WPARAM wParam, LPARAM lParam);
// A number field's typing: a digit or Backspace goes into the field through its edit
// procedure and, with startTimer, starts the field's 10 ms typing timer, whose end applies the
// typed number. true (the edit procedure's answer in *result) when the character was one.
bool TypeFieldDigit(HWND field, WNDPROC editProc, WPARAM ch, LPARAM lParam, bool startTimer, LRESULT *result);
// true when timer is the field's typing timer come due; it is stopped.
bool TakeFieldTypingTimer(HWND field, WPARAM timer);
// The last name given to SetMainWindowTitle.
extern char MainWindowDocumentName[256];
// Remembers the document name and sets the main window's title from it.
void SetMainWindowTitle(const char *path);
// A 59 x 45 effect thumbnail stretched into (x, y, w, h) of the window: of graphic-effect
// picture n, or of entry -code of the catalogue (the strip's own when window is a gallery).
void DrawMaskEffectThumb(HWND window, int picture, int x, int y, int w, int h);
void DrawCatalogEffectThumb(HWND window, const char *catalogue, int code, int x, int y, int w, int h);
// Opens the in- or out-effect gallery strip for the owner panel, which gets the picked effect.
void ShowInEffectGallery(HWND owner);
void ShowOutEffectGallery(HWND owner);
extern HWND EffectGalleryOwner;
// Deactivates and closes a panel's tooltip control.
void CloseTooltip(HWND tooltip);

// ---- Click actions and object animations of the object panels ------------------------------
// The click action's word: "None", "Next", the number at pageNum (go to page, play object),
// "Exit", "EXE", "GRP", "Sound"; an unknown action gives "None". text holds at
// least kLinkActionTextSize bytes.
constexpr int kLinkActionTextSize = 16;
void FormatLinkActionText(const ObjectLinkRecord *link, char *text);
// The click-action panel's picture of an action in state 201 (normal), 202 (hover) or 203
// (pressed); null for another action or state.
const char *LinkActionPicture(int action, int state);
// Opens the click-action panel on the link record and effect set it then edits. 1.
int OpenLinkPanel(ObjectLinkRecord *link, EffectSet *effects);
// Opens the object-animation popup on the open panel's in (1) or out (0) animation.
void OpenObjAnimPanel(int in);
// Closes the object-animation popup (with the attribute popup it shows).
void CloseObjAnimPanel();

// ---- Page information bar ------------------------------------------------------------------
// Shows CurrentPageNumber in the bar's field and, as total, the larger of the page count and
// the strip's last clicked page.
void PgifRefreshPageNumber();
// The pointer position the canvas last handed to the page information bar, and its display
// there ("%d , %3d").
extern POINT PgifCursorPos;
void PgifDrawCursorPos();
// The size the canvas last handed to the page information bar, and its display ("%d X %d").
extern SIZE PgifObjectSize;
void PgifDrawObjectSize();
// The page number last clicked in the strip (or chosen by number); the bar falls back to it.
extern int StripClickedPage;

// ---- What the right-button edit popup calls ------------------------------------------------
// The strip's selected pages (two or more) into the page clipboard, else the current page
// into the single-page store; the working page is committed first.
void CopySelectedPagesToClipboard();

// ---- What the link panel shares with the group action panel --------------------------------
// The link record being edited (null while the link panel is closed) and the snapshot taken
// when it opened; the group action panel edits the same record and its Cancel restores the
// whole record from that snapshot (CopyLinkSet).
extern ObjectLinkRecord *LinkPanelRecord;
extern ObjectLinkRecord LinkPanelSnapshot;

// ---- What the group picker calls -----------------------------------------------------------
// The object list panel's answer to the group picker: the picked group becomes the target of
// the click action being edited.
void SetLinkTargetGroup(uint16_t mask);

// ---- Animation documents -------------------------------------------------------------------
// The animation file of the animation page being entered or edited, and the edit document
// reopened when the animation is left (256 characters each).
extern char AnimationFilePath[256];
extern char ParentDocumentPath[256];
// Closes the edit document (saved first: it is reopened from its file on leaving) and opens
// the current page's animation document, or starts one of two frames from the page. 1 when
// an animation document is open; 0 when the edit document stayed open and unchanged.
int EnterAnimationDocument();
// A new animation document of two equal frames made from the page the commands keep (the
// current page, or frame 1 of the animation being left); the document is named
// AnimationFilePath.
void StartAnimationFromParentPage();
// File > Open or New outside animation editing: asks the animation file of the current page
// (replace: a new animation even when the chosen file exists) and enters it. 1 when entered.
int CreateOrOpenPageAnimation(HWND owner, int replace);
// File > New, Open, Save and Save As of animation mode (Open also outside it). Save and Save
// As return 1 when the document was written.
void AnimationFileNew(HWND owner);
void AnimationFileOpen(HWND owner);
int AnimationFileSave(HWND owner);
int AnimationFileSaveAs(HWND owner);
// The animation panel's Back (the animation saved, the edit document reopened with the page
// showing frame 1) and Disable (the page loses its animation); both end in the Page task.
void AnimationBack();
void AnimationDisable();
// The animation panel: its window, the file-name field and the two frame thumbnails redrawn.
HWND AnimWndWindow();
void RefreshAnimWnd();
// The panel's five fields and its two up-downs (tests, layout): 0 begin frame, 1 end frame,
// 2 speed, 3 frame count, 4 frame delay.
HWND AnimWndField(int field);

// ---- Page strip ----------------------------------------------------------------------------
// The first visible row (two pages a row, seven rows shown) and the Ctrl-held flag (Ctrl went
// down while the strip had the keyboard focus).
extern int StripFirstRow;
extern int StripCtrlHeld;
// The Goto Page dialog's chosen number, kept between openings.
extern int GotoPageChosenNumber;
// The scroll maximum for a page count: rows - 7, at least 0, one more when an even count of
// 14 or more leaves the empty cell after the last page in a row of its own.
int PageStripScrollMaximum(int pageCount);
void SetPageStripScrollRange();
// Draws count cells from page index first (0-based) that are in view, with the frames.
void DrawPageStrip(int first, int count);
void RedrawPageStrip();
void GotoFirstPage();
void GotoLastPage();
void PageWndButtonAction(HWND pagePanel, int id);
INT_PTR GotoPageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The selected (current) cell, the selection's count, the scroll bar and a cell's rectangle in
// the strip (tests, layout).
int PageStripSelectedCell();
int PageStripSelectionCount();
HWND PageStripScrollBar();
void PageStripCellRect(int id, RECT *rect);
