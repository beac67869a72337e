// Page sequencing and effect editing: what the rest of the program may call. The page commands
// and the page clipboard are built (page_commands.cpp, page_clipboard.cpp); pages/pending.cpp
// answers for the page strip, the panels, the effect editor and animation editing.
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
void SelectPageInStrip(int pageNumber);
// The page before or after the current one in the strip (nothing at either end).
void PageStripSelectPrevious();
void PageStripSelectNext();
// Redraws the strip's cell of that page when it is in view.
void RedrawPageStripCell(int pageNumber);
// Press and click of the page panel's buttons 1 First, 2 Goto, 3 Last.
void PageWndOnLButtonDown(HWND pagePanel, int button);
void PageWndOnLButtonUp(HWND pagePanel, int button);
// The page strip's multi-selection (cells 11..24, two pages per scroll step) and its
// Ctrl-held state.
extern SelectedCellNode *StripSelection;
void ClearStripCtrlHeld();
// True for WM_KEYDOWN of F1 with no Alt, Ctrl or Shift held.
bool IsHelpKeyPress(UINT message, WPARAM key);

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
// Animation editing of the current page's animation file.
void EnterAnimationEditing();
void EnableAnimWndControls(int enable);
void SyncAnimFrameRange();
// The effect set the animation panel keeps for the animated page.
extern EffectSet AnimWndKeptEffects;
// Shows the current page after a document was loaded or made.
void GotoCurrentPageAfterLoad();

// ---- What the file commands call -----------------------------------------------------------
// Remembers the document name and sets the main window's title from it.
void SetMainWindowTitle(const char *path);
// Clears the page strip's pressed and hover items, scroll position, selection and counters.
void ResetPageStrip();
// Redraws the page number of the page information bar.
void PgifRefreshPageNumber();
// The pointer position the canvas last handed to the page information bar, and its display
// there ("%d , %3d").
extern POINT PgifCursorPos;
void PgifDrawCursorPos();
// The size the canvas last handed to the page information bar, and its display ("%d X %d").
extern SIZE PgifObjectSize;
void PgifDrawObjectSize();
// Shows an effect set in the page effect strip.
void PgefShowPageEffects(HWND strip, const EffectSet *set);
// The File commands of animation mode, on .EDA files.
void AnimationFileNew(HWND owner);
void AnimationFileOpen(HWND owner);
void AnimationFileSave(HWND owner);
void AnimationFileSaveAs(HWND owner);

// ---- Sound end notifications -----------------------------------------------------------------
// Routes a sound's end notification (SoundNotifyCode, parameter) to the panel that started
// it. User-interface thread only.
void DispatchSoundEndNotify(int code, int parameter);
