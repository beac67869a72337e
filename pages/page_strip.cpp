// The page strip ("PageWnd"): the document's pages as thumbnails, two a row and seven rows at a
// time, with the First, Goto, Last and Default buttons. Every change of the current page ends
// here (SelectPageInStrip); Ctrl+click gathers a multi-selection for Cut, Copy and Delete, and
// a right click opens the edit popup for the page under the pointer.
#include <cstdint>
#include <cstdio>

#include "core/document/cell_lists.h"
#include "core/document/page_store.h"
#include "core/document/undo.h"
#include "core/files/dialog_template.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

// Shows a sliding window of fourteen cells over the page list and turns mouse, key and scroll
// input into page changes. Cell ids are places on screen; StripFirstRow ties them to pages, so it
// has to be set before a cell is pressed or drawn. Real clicks and calls from other code share one
// path: PageWndOnLButtonDown records PressedId, PageWndOnLButtonUp accepts only that same id, and
// ClickCell then enters the page or edits the selection. RedrawPageStrip afterwards brings the
// scroll range, the scroll position and the cells back in step with the page count.
SelectedCellNode *StripSelection = nullptr;
// The page last entered by a click, the current page again after a cancelled Goto dialog, and 0
// after a reset.
int StripClickedPage = 0;
// Zero-based row at the top of the strip. With 3 here, cell 11 shows page 7 and cell 24 shows page
// 20.
int StripFirstRow = 0;
// The click code reads this flag, not the live key state, so a stale 1 would turn a plain click
// into a change of the selection.
int StripCtrlHeld = 0;
// 0 stands for an empty or unreadable number, which SelectPageInStrip refuses.
int GotoPageChosenNumber = 0;

namespace {

constexpr int kStripWidth = 286;
constexpr int kStripHeight = 649;
constexpr int kButtonCount = 4;
// Cell ids start above the button ids 1 to 4, so one id can name either kind of item. The page
// formulas use the literal 10, which is kFirstCell - 1 and has to change with it.
constexpr int kFirstCell = 11;
constexpr int kLastCell = 24;
// Equals kLastCell - kFirstCell + 1 and two columns of kVisibleRows: 24 - 11 + 1 = 14 = 2 * 7.
// Change them together.
constexpr int kCellCount = 14;
constexpr int kVisibleRows = 7;
constexpr int kFrameStyle = 3;
constexpr DWORD kStripHelpContext = 106;
constexpr int kScrollBarId = 30;
constexpr int kGotoEditId = 11;
constexpr int kGotoUpDownId = 100;
constexpr int kGotoTrackbarId = 101;
constexpr int kGotoUpDownLimit = 30; // the up-down's range, whatever the page count

ButtonEntry StripButtons[kButtonCount] = {{0, 0, 13, 13, 38, 30, 0},
                                          {0, 0, 56, 13, 38, 30, 0},
                                          {0, 0, 99, 13, 38, 30, 0},
                                          {0, 0, 150, 13, 120, 30, 0}};
const char *const kButtonStems[kButtonCount] = {"Page\\Fist", "Page\\Cirl", "Page\\Last", "Page\\DEFAULT"};
// The second index is the look given to DrawButtonLook: 0 at rest, 1 under the pointer, 2 pressed.
// The rows follow the button ids, so button 1 uses row 0.
const char *const kButtonPictures[kButtonCount][3] = {
    {"Page\\FistN.Bmp", "Page\\FistF.Bmp", "Page\\FistS.Bmp"},
    {"Page\\CirlN.Bmp", "Page\\CirlF.Bmp", "Page\\CirlS.Bmp"},
    {"Page\\LastN.Bmp", "Page\\LastF.Bmp", "Page\\LastS.Bmp"},
    {"Page\\DEFAULTN.Bmp", "Page\\DEFAULTF.Bmp", "Page\\DEFAULTS.Bmp"}};

ButtonEntry StripCells[kCellCount] = {};

HWND StripWindow = 0;
HWND StripScrollBar = 0;
HWND StripTooltip = 0;
int StripScrollMax = 0;
// The page count from which StripScrollMax was last computed. ScrollPageStrip uses the two
// together, so SetPageStripScrollRange sets both.
int StripSeenCount = 0;
int StripSelectionCount = 0;
// A cell id, not a page number; scrolling does not adjust it.
int SelectedCell = 0;
// The item that took the press, or 0. A release counts as a click only on this same id.
int PressedId = 0;
int ReleasedId = 0;
int HoverId = 0;
// 1 while the held button has slid off the pressed item, so that mouse moves redraw it only when
// the pointer crosses its edge.
int DragOff = 0;
// Raised when a Ctrl+click drops a page, and kept up during the follow-up click so that this one
// does not drop a page too.
int MoveToLastSelected = 0;
int PanelDragging = 0;
POINT DragAnchor = {0, 0};
int GotoDialogStarting = 0;

// The cells' places: two columns, seven rows, each of thumbnail size.
void LayOutCells() {
    // Even indexes go left and odd ones right, and the integer division gives the row: index 3
    // lands at x 138, y 57 + 84 * 1 = 141.
    for (int i = 0; i < kCellCount; ++i) {
        ButtonEntry &cell = StripCells[i];
        cell.x = i % 2 ? 138 : 20;
        cell.y = 57 + 84 * (i / 2);
        cell.width = kThumbnailWidth;
        cell.height = kThumbnailHeight;
    }
}

bool IsCell(int id) {
    return id >= kFirstCell && id <= kLastCell;
}

bool IsButton(int id) {
    return id >= 1 && id <= kButtonCount;
}

ButtonEntry &CellOf(int id) {
    return StripCells[id - kFirstCell];
}

int PageOfCell(int id) {
    // Cell 11 at first row 0 is page 1; cell 24 at first row 3 is 24 - 10 + 6 = page 20. The
    // result can lie past the last page, so callers compare it with the page count.
    return id - 10 + 2 * StripFirstRow;
}

// While the effect editor covers the page, the strip takes no mouse input.
bool EffectEditorCovers() {
    return CanvasCoverWindow != 0;
}

bool CellIsSelected(int id) {
    // The id alone names only a place on screen, so the current first row goes with it to tell
    // which page is meant.
    return HasSelectedPageCell(StripSelection, uint32_t(id), uint32_t(StripFirstRow)) != 0;
}

void DrawCellFrameOnDc(HDC dc, int id, int look) {
    const ButtonEntry &c = CellOf(id);
    if (look == 2)
        DrawHighlightFrameOnDc(dc, c.x, c.y, c.width, c.height, kFrameStyle);
    else if (look == 1)
        DrawSunkenFrameOnDc(dc, c.x, c.y, c.width, c.height, kFrameStyle);
    else
        DrawRaisedFrameOnDc(dc, c.x, c.y, c.width, c.height, kFrameStyle);
}

// A cell's frame: 0 raised, 1 sunken, 2 highlighted.
void DrawCellFrame(int id, int look) {
    if (!StripWindow || !IsCell(id))
        return;
    if (HDC dc = GetDC(StripWindow)) {
        DrawCellFrameOnDc(dc, id, look);
        ReleaseDC(StripWindow, dc);
    }
}

// The resting frame of a cell: sunken when selected.
void DrawCellResting(int id) {
    // In an empty document the first cell is drawn sunken even though no page is selected.
    DrawCellFrame(id, CellIsSelected(id) || (GetPageCount() == 0 && id == kFirstCell) ? 1 : 0);
}

void DrawButtonLook(int id, int look) {
    if (StripWindow && IsButton(id))
        DrawPanelButton(&StripButtons[id - 1], kButtonPictures[id - 1][look], StripWindow);
}

// The item's resting look (button: normal picture; cell: its frame).
void DrawItemResting(int id) {
    if (IsButton(id))
        DrawButtonLook(id, 0);
    else if (IsCell(id))
        DrawCellResting(id);
}

void DrawItemHover(int id) {
    // A selected cell gets no highlight, so its sunken frame keeps marking the selection under the
    // pointer.
    if (IsButton(id))
        DrawButtonLook(id, 1);
    else if (IsCell(id) && !CellIsSelected(id))
        DrawCellFrame(id, 2);
}

void DrawItemPressed(int id) {
    if (IsButton(id))
        DrawButtonLook(id, 2);
    else if (IsCell(id))
        DrawCellFrame(id, 1);
}

int HitItem(int x, int y) {
    // The start ids 1 and kFirstCell passed here are what IsButton, IsCell and CellOf rely on to
    // map an id back to its table.
    return HitTestTwoButtonTables(x, y, StripButtons, kButtonCount, 1, StripCells, kCellCount, kFirstCell);
}

// One cell's content: the page's thumbnail and number, or the empty page stamps.
void DrawCellContent(HDC dc, int id, int pageCount) {
    const ButtonEntry &c = CellOf(id);
    const int page = PageOfCell(id);
    // Only the cell right after the last page differs from the other empty ones: with 5 pages and
    // first row 0, cell 16 gets STAMPB.BMP and cells 17 to 24 get STAMPW.BMP.
    if (page > pageCount) {
        DrawButtonOnDc(&c, page == pageCount + 1 ? "STAMPB.BMP" : "STAMPW.BMP", dc);
        return;
    }
    PageRecord stored;
    if (!PageListGetPageRaw(&PageStore, &stored, page))
        return;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kThumbnailWidth;
    // A negative height tells GDI that the rows run from top to bottom; a positive one would show
    // the page upside down.
    bmi.bmiHeader.biHeight = -kThumbnailHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // StretchDIBits reads a whole thumbnail from the block, so a smaller block is refused. A page
    // with neither objects nor a background path is drawn black even if it holds a thumbnail.
    const bool hasPicture = stored.thumbnail && GlobalSize(stored.thumbnail) >= kThumbnailBytes &&
                            (stored.objectHead || stored.background.path[0]);
    const void *pixels = hasPicture ? GlobalLock(stored.thumbnail) : nullptr;
    if (pixels) {
        StretchDIBits(dc, c.x, c.y, c.width, c.height, 0, 0, kThumbnailWidth, kThumbnailHeight, pixels, &bmi,
                      DIB_RGB_COLORS, SRCCOPY);
        GlobalUnlock(stored.thumbnail);
    } else {
        static const uint32_t kBlack[kThumbnailWidth * kThumbnailHeight] = {};
        StretchDIBits(dc, c.x, c.y, c.width, c.height, 0, 0, kThumbnailWidth, kThumbnailHeight, kBlack, &bmi,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    char number[16];
    const int length = std::snprintf(number, sizeof number, "%d", page);
    SetBkMode(dc, TRANSPARENT);
    // The texts are drawn twice: first dark and two pixels lower, then light on top, which leaves
    // a shadow that keeps them readable on any picture.
    SetTextColor(dc, RGB(0x00, 0x00, 0x3C));
    TextOutA(dc, c.x + 6, c.y + 2, number, length);
    const bool animated = !AnimationMode && stored.pageKind == 1;
    if (animated)
        TextOutA(dc, c.x + 74, c.y + 2, "(A)", 3);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0x80));
    TextOutA(dc, c.x + 4, c.y, number, length);
    if (animated)
        TextOutA(dc, c.x + 76, c.y, "(A)", 3);
}

// The cell of page n, scrolling the strip when the page is out of view so that it shows in the
// last row (or from the top for the first fourteen pages).
int CellOfPageScrolledIntoView(int n) {
    // For page 20 with first row 0, the row becomes (20 - 14 + 1) / 2 = 3 and the cell 20 - 6 + 10
    // = 24. Page 21 gives row 4 and cell 23, the left cell of the last row. A page already in view
    // leaves the row alone.
    if (n < 2 * StripFirstRow + 1 || n > 2 * StripFirstRow + kCellCount)
        StripFirstRow = n <= kCellCount ? 0 : (n - kCellCount + 1) / 2;
    return n - 2 * StripFirstRow + 10;
}

void PressAndClick(int id) {
    // Goes through the same two handlers as the mouse. If the press is refused, PressedId stays 0
    // and the release does nothing, so no page change follows.
    PageWndOnLButtonDown(StripWindow, id);
    PageWndOnLButtonUp(StripWindow, id);
}

// The page of a plain click: loaded (the empty cell after the last page is a new blank page,
// with the default template when the document asks for it) and entered.
void EnterClickedPage(int page) {
    const int count = GetPageCount();
    CurrentPageNumber = page;
    if (page == count + 1) {
        // An insertion is needed only when the list cannot select the page; the new page goes in
        // after page - 1.
        if (!PageListSelect(&PageStore, page))
            InsertBlankPage(&PageStore, page - 1);
        if (DocumentSettings.defaultPage.attr52) {
            // The load after this block overwrites CurrentPage, so a default template that was
            // applied has to be stored first or it would be lost.
            PageListGetPage(&PageStore, &CurrentPage, page);
            PageModified = 0;
            if (ApplyDefaultPageShader())
                StoreEditedPage(page);
        }
    }
    PageListGetPage(&PageStore, &CurrentPage, page);
    PgefShowPageEffects(PanelWindows[kPanelPgefWnd], &CurrentPage.effects);
    EnterCurrentPage(1);
    if (CurrentMainPanel && CurrentMainPanel == PanelWindows[kPanelBkgrWnd]) {
        // The panel edits the page now shown, not the one it was loaded from.
        BkgrPanelFollowPage();
        InvalidateRect(CurrentMainPanel, nullptr, TRUE);
        UpdateWindow(CurrentMainPanel);
    }
}

void ClearSelection() {
    FreeSelectedCells(StripSelection, &StripSelection, StripCells, kFirstCell);
    // The count is kept apart from the list, so code that changes one has to change the other.
    StripSelectionCount = 0;
}

void SelectOnly(int id) {
    ClearSelection();
    StripSelection = NewSelectedCellNode(uint32_t(id), uint32_t(StripFirstRow));
    // A null node leaves the selection empty, and the count has to say so too.
    StripSelectionCount = StripSelection ? 1 : 0;
}

// The click on the pressed cell (numbered steps of the strip's click rule).
void ClickCell(int id) {
    const int page = PageOfCell(id);
    CellOf(id).state = 1;
    SelectedCell = id;
    // A canvas paint in progress is told to break off, with Page Down as the key, before the page
    // under it changes.
    if (CanvasPaintingFlag) {
        BreakPending = 1;
        BreakKey = VK_NEXT;
    }
    // PreparePageChange is not called for a plain click here. ReleaseOn and the page-stepping
    // functions call it beforehand, while CurrentPageNumber still names the page being left.
    if (!StripCtrlHeld) {
        EnterClickedPage(page);
        SelectOnly(id);
        StripClickedPage = page;
    } else {
        StopAllSounds(1);
        // A Ctrl+click on the current page neither adds nor drops it; only the redraw below
        // follows.
        if (page != CurrentPageNumber) {
            if (CellIsSelected(id)) {
                // A selected page is dropped, unless this is the move to the last selected page
                // that follows such a drop.
                if (!MoveToLastSelected && StripSelectionCount > 1) {
                    RemoveSelectedPageCell(&StripSelection, uint32_t(id), uint32_t(StripFirstRow));
                    StripSelectionCount--;
                    CellOf(id).state = 0;
                    DrawCellFrame(id, 0);
                    if (SelectedCellNode *last = LastSelectedCell(StripSelection))
                        SelectedCell = int(last->buttonId);
                    MoveToLastSelected = 1;
                }
            } else if (!StripSelection) {
                // This is the one Ctrl case that leaves the current page, so it does the
                // preparation that ReleaseOn skips while Ctrl is held.
                PreparePageChange(1, 1);
                EnterClickedPage(page);
                SelectOnly(id);
                StripClickedPage = page;
            } else {
                // The page joins the selection without being loaded, and CurrentPageNumber stays
                // as it was.
                AppendSelectedCell(StripSelection, uint32_t(id), uint32_t(StripFirstRow));
                StripSelectionCount++;
            }
        }
    }
    // The click may have added a page at the end, so the scroll range is computed again along with
    // the cells.
    RedrawPageStrip();
    PgifRefreshPageNumber();
}

// After a Ctrl+click dropped a page: the last selected page is brought into view and clicked.
void MoveToLastSelectedPage() {
    if (!MoveToLastSelected)
        return;
    if (const SelectedCellNode *last = LastSelectedCell(StripSelection))
        SelectPageInStrip(StripCellPage(last));
    // Lowered only after the call. That click lands on a selected page with Ctrl still held, and
    // ClickCell could drop it as well if the flag were already down.
    MoveToLastSelected = 0;
}

// The release of the left button over item id (0 = none).
void ReleaseOn(int id) {
    const int pressed = PressedId;
    ReleasedId = id;
    DragOff = 0;
    if (!pressed)
        return;
    // Letting go over another item, or over none, cancels the click: the pressed item returns to
    // rest and the one under the pointer gets its hover look.
    if (id != pressed) {
        PressedId = 0;
        DrawItemResting(pressed);
        DrawItemHover(id);
        return;
    }
    if (IsCell(id)) {
        if (PageOfCell(id) > GetPageCount() + 1) {
            PressedId = 0;
            return;
        }
        if (!StripCtrlHeld)
            PreparePageChange(1, 1);
    }
    PageWndOnLButtonUp(StripWindow, id);
    MoveToLastSelectedPage();
}

void SetHover(int id) {
    if (id == HoverId)
        return;
    const int old = HoverId;
    HoverId = id;
    if (old)
        DrawItemResting(old);
    if (id) {
        TakePanelHover(StripWindow);
        DrawItemHover(id);
    } else {
        ReleasePanelHover(StripWindow);
    }
}

// ---- The scroll bar ------------------------------------------------------------------------
void ScrollPageStrip(int code, int thumb) {
    // This counts the rows that hold pages; the extra row for the empty cell is only in
    // StripScrollMax. With 16 pages there are 8 rows and the maximum is 2: a line down from row 0
    // gives 1, and from row 1 the test 9 <= 8 fails and the strip goes to 2.
    const int rows = (StripSeenCount + 1) / 2;
    int row = StripFirstRow;
    switch (code) {
    case SB_LINEUP:
        row = row > 0 ? row - 1 : 0;
        break;
    case SB_PAGEUP:
        row = row >= 3 ? row - 3 : 0;
        break;
    case SB_LINEDOWN:
        row = row + 1 + kVisibleRows <= rows ? row + 1 : StripScrollMax;
        break;
    case SB_PAGEDOWN:
        row = row + 3 + kVisibleRows < rows ? row + 3 : StripScrollMax;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        row = thumb;
        break;
    default:
        return;
    }
    // The thumb position comes straight from the message, so it is held within the range here
    // along with the computed rows.
    if (row < 0)
        row = 0;
    if (row > StripScrollMax)
        row = StripScrollMax;
    if (row == StripFirstRow)
        return;
    StripFirstRow = row;
    RedrawPageStrip();
}

// ---- The Goto Page dialog ------------------------------------------------------------------
const DialogItemTemplate kGotoPageItems[] = {
    {"STATIC", "Goto page number", SS_LEFT, 0, 6, 4, 90, 8, 10},
    {"EDIT", "", kDialogEditStyle | ES_NUMBER, 0, 6, 14, 20, 12, kGotoEditId},
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 6, 44, 40, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 56, 44, 40, 14, IDCANCEL},
};
// The up-down and the trackbar are not in this template; GotoPageDialogProc creates them in
// WM_INITDIALOG.
const DialogTemplateDef kGotoPageTemplate =
    ProgramDialogTemplate("PAGEDB", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 107, 64,
                          "Goto Page", kGotoPageItems);

void ShowChosenNumber(HWND dialog) {
    // Writing the field makes it send WM_COMMAND, whose handler reads the same number back into
    // GotoPageChosenNumber.
    SetDlgItemInt(dialog, kGotoEditId, UINT(GotoPageChosenNumber), FALSE);
    SendDlgItemMessageA(dialog, kGotoTrackbarId, TBM_SETPOS, TRUE, LPARAM(GotoPageChosenNumber));
}

void CentreOverStrip(HWND dialog) {
    RECT over{}, own{};
    if (!StripWindow || !GetWindowRect(StripWindow, &over) || !GetWindowRect(dialog, &own))
        return;
    const int w = own.right - own.left, h = own.bottom - own.top;
    MoveWindow(dialog, (over.left + over.right - w) / 2, (over.top + over.bottom - h) / 2, w, h, TRUE);
}

void OpenGotoPageDialog() {
    // The static initialiser registers the template on the first opening only, and before
    // DialogBoxParamA looks it up by name.
    static const bool registered = [] {
        RegisterDialogTemplate(&kGotoPageTemplate);
        return true;
    }();
    (void)registered;
    DialogBoxParamA(ProgramInstance, "PAGEDB", StripWindow ? StripWindow : EditCanvasWindow,
                    GotoPageDialogProc, 0);
}

// ---- The window ----------------------------------------------------------------------------
void PaintStrip(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kStripWidth, kStripHeight);
    DrawRaisedFrameOnDc(dc, 255, 57, 16, 578, 2);
    for (int i = 0; i < kButtonCount; ++i)
        DrawButtonOnDc(&StripButtons[i], kButtonPictures[i][0], dc);
    // The cells are drawn through a window DC of their own, so they come after the painting has
    // ended; drawn earlier, the background would cover them.
    EndPaint(window, &ps);
    RedrawPageStrip();
}

void OnCreate(HWND window, HINSTANCE instance) {
    StripWindow = window;
    LayOutCells();
    StripScrollBar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_VERT, 255, 57, 16, 578,
                                     window, HMENU(INT_PTR(kScrollBarId)), instance, nullptr);
    StripTooltip = CreateBarTooltip(window);
    // The tool ids are the button ids 1 to 4, while the tooltip texts count from 0.
    for (int i = 0; i < kButtonCount; ++i)
        AddBarTool(StripTooltip, window, StripButtons[i], UINT(i + 1), TooltipSlotText(kTooltipPage, i));
}

void OnRightButtonDown(HWND window, int x, int y) {
    const int id = HitItem(x, y);
    // The empty cell right after the last page takes the menu too: with 5 pages, page 6 is
    // accepted and page 7 ignored.
    if (!IsCell(id) || PageOfCell(id) > GetPageCount() + 1)
        return;
    StopPageMedia();
    EndPlacementModes();
    ContextMenuPage = PageOfCell(id);
    ShowDropListAt(window, x, y);
    DrawCellFrame(id, 2);
    RBEditTarget = kRBEditPages;
}

LRESULT CALLBACK PageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The casts to short keep the sign, because under capture the pointer can be left of or above
    // the window, where coordinates are negative.
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    switch (message) {
    case WM_CREATE:
        OnCreate(window, reinterpret_cast<const CREATESTRUCTA *>(lParam)->hInstance);
        return 0;
    case WM_DESTROY:
        // With the handles at 0, the drawing and scroll bar functions skip their window work while
        // the page state stays usable.
        if (window == StripWindow) {
            ReleasePanelHover(window);
            StripWindow = StripScrollBar = StripTooltip = 0;
        }
        return 0;
    case WM_PAINT:
        PaintStrip(window);
        return 0;
    case WM_ERASEBKGND:
        // PaintStrip covers the background itself, so erasing it first would only flicker.
        return 1;
    case WM_VSCROLL:
        ScrollPageStrip(LOWORD(wParam), short(HIWORD(wParam)));
        return 0;
    case WM_LBUTTONDOWN: {
        if (EffectEditorCovers())
            return 0;
        if (StripTooltip)
            RelayToTooltip(window, message, wParam, lParam, StripTooltip);
        const int id = HitItem(x, y);
        if (IsButton(id) || (IsCell(id) && PageOfCell(id) <= GetPageCount() + 1)) {
            // Capture brings the release here even when the pointer has left the window. A press
            // on the background or on a cell past the first empty one drags the panel instead.
            SetCapture(window);
            PageWndOnLButtonDown(window, id);
        } else {
            BeginPanelDrag(window, &DragAnchor, x, y);
            PanelDragging = 1;
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam) || EffectEditorCovers())
            return 0;
        if (StripTooltip)
            RelayToTooltip(window, message, wParam, lParam, StripTooltip);
        if (PanelDragging) {
            DragPanel(window, &DragAnchor, x, y);
            return 0;
        }
        const int id = HitItem(x, y);
        // While an item is held down, only its own look changes; the hover stays put until the
        // release.
        if (PressedId && (wParam & MK_LBUTTON)) {
            if (id != PressedId && !DragOff) {
                DragOff = 1;
                DrawItemResting(PressedId);
            } else if (id == PressedId && DragOff) {
                DragOff = 0;
                DrawItemPressed(PressedId);
            }
            return 0;
        }
        SetHover(id);
        // Key messages go to the window with the focus, so the strip takes it under the pointer;
        // otherwise Ctrl would go unseen before a Ctrl+click.
        if (GetFocus() != window)
            SetFocus(window);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam) || EffectEditorCovers())
            return 0;
        if (StripTooltip)
            RelayToTooltip(window, message, wParam, lParam, StripTooltip);
        if (PanelDragging) {
            PanelDragging = 0;
            EndPanelDrag();
            return 0;
        }
        if (GetCapture() == window)
            ReleaseCapture();
        ReleaseOn(HitItem(x, y));
        return 0;
    }
    case WM_RBUTTONDOWN:
        if (!EffectEditorCovers())
            OnRightButtonDown(window, x, y);
        return 0;
    case kPanelHoverEnd:
        if (HoverId) {
            const int old = HoverId;
            HoverId = 0;
            DrawItemResting(old);
        }
        if (StripTooltip)
            EndTooltipHover(StripTooltip);
        return 0;
    case WM_KILLFOCUS:
        // Ctrl released elsewhere never reaches the strip.
        StripCtrlHeld = 0;
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (wParam == VK_CONTROL) {
            StripCtrlHeld = message == WM_KEYDOWN;
            return 0;
        }
        return HandleBarKey(message, wParam, lParam, kStripHelpContext);
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleBarKey(message, wParam, lParam, kStripHelpContext);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

// ---- Window --------------------------------------------------------------------------------
void RegisterPageWnd(HINSTANCE instance) {
    // CreatePageWnd finds this class by its name, so the registration has to come first.
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = PageWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "PageWnd";
    RegisterClassA(&wc);
}

HWND CreatePageWnd(HINSTANCE instance, HWND mainWindow) {
    // Created without WS_VISIBLE, so the strip stays hidden until it is shown explicitly.
    return CreateWindowExA(0, "PageWnd", "PageWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kStripWidth,
                           kStripHeight, mainWindow, 0, instance, nullptr);
}

// ---- Geometry ------------------------------------------------------------------------------
int PageStripScrollMaximum(int pageCount) {
    // 13 pages give 0, since the empty cell still fits as the fourteenth. 14 pages give 0 + 1 = 1,
    // 15 give 1, and 16 give 1 + 1 = 2.
    const int rows = (pageCount + 1) / 2;
    int maximum = rows - kVisibleRows;
    if (maximum < 0)
        maximum = 0;
    // The empty cell after an even last page opens a row of its own.
    if (pageCount >= kCellCount && pageCount % 2 == 0)
        maximum++;
    return maximum;
}

void SetPageStripScrollRange() {
    StripSeenCount = GetPageCount();
    StripScrollMax = PageStripScrollMaximum(StripSeenCount);
    if (StripScrollBar)
        SetScrollRange(StripScrollBar, SB_CTL, 0, StripScrollMax, TRUE);
}

int PageStripSelectedCell() {
    return SelectedCell;
}

int PageStripSelectionCount() {
    return StripSelectionCount;
}

HWND PageStripScrollBar() {
    return StripScrollBar;
}

void PageStripCellRect(int id, RECT *rect) {
    if (!IsCell(id)) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // The cells may be asked for before the window exists; a zero width shows that they have not
    // been laid out yet.
    if (!StripCells[0].width)
        LayOutCells();
    const ButtonEntry &c = CellOf(id);
    *rect = RECT{c.x, c.y, c.x + c.width, c.y + c.height};
}

// ---- Drawing -------------------------------------------------------------------------------
void DrawPageStrip(int first, int count) {
    if (!StripCells[0].width)
        LayOutCells();
    // The states of all cells are refreshed before the window check and whatever range is asked
    // for, so they follow the selection even when nothing is drawn.
    for (int i = 0; i < kCellCount; ++i)
        StripCells[i].state = CellIsSelected(kFirstCell + i) ? 1 : 0;
    if (!StripWindow)
        return;
    HDC dc = GetDC(StripWindow);
    if (!dc)
        return;
    const int pageCount = GetPageCount();
    for (int index = first; index < first + count; ++index) {
        // The index is a page number less one: page 20 is index 19, and with first row 3 it falls
        // in cell 19 - 6 + 11 = 24. Pages scrolled out of view fail the next test.
        const int id = index - 2 * StripFirstRow + kFirstCell;
        if (!IsCell(id))
            continue;
        DrawCellContent(dc, id, pageCount);
        const bool sunken = StripCells[id - kFirstCell].state || (pageCount == 0 && id == kFirstCell);
        DrawCellFrameOnDc(dc, id, sunken ? 1 : 0);
    }
    ReleaseDC(StripWindow, dc);
}

void RedrawPageStrip() {
    // The range is set before the position, because a scroll bar holds its position within the
    // range it has at that moment.
    SetPageStripScrollRange();
    if (StripScrollBar)
        SetScrollPos(StripScrollBar, SB_CTL, StripFirstRow, TRUE);
    DrawPageStrip(2 * StripFirstRow, kCellCount);
}

void RedrawPageStripCell(int pageNumber) {
    // Page numbers start at 1 and DrawPageStrip's indexes at 0, hence the - 1.
    if (pageNumber >= 2 * StripFirstRow + 1 && pageNumber <= 2 * StripFirstRow + kCellCount)
        DrawPageStrip(pageNumber - 1, 1);
}

// ---- Press and click -----------------------------------------------------------------------
void PageWndOnLButtonDown(HWND, int id) {
    StopPageMedia();
    // Cleared first, so each refusal below leaves 0 behind and the matching release is ignored.
    PressedId = 0;
    DragOff = 0;
    if (IsButton(id)) {
        PressedId = id;
        DrawButtonLook(id, 2);
        return;
    }
    if (!IsCell(id) || PageOfCell(id) > GetPageCount() + 1)
        return;
    if (AnimationMode && PageOfCell(id) > kAnimationPageLimit) {
        ShowPageLimitWarning();
        return;
    }
    if (!StripCtrlHeld) {
        // The old selection is raised on screen at once, but its list is freed only by the click.
        // DrawCellResting would therefore still draw these cells sunken.
        for (int cell = kFirstCell; cell <= kLastCell; ++cell)
            if (CellIsSelected(cell))
                DrawCellFrame(cell, 0);
        StripSelectionCount = 0;
    }
    PressedId = id;
    DrawCellFrame(id, 1);
}

void PageWndOnLButtonUp(HWND window, int id) {
    if (!id || id != PressedId)
        return;
    // Cleared before the action, which may press a cell through these same handlers or run the
    // modal Goto dialog.
    PressedId = 0;
    ReleasedId = id;
    if (IsButton(id)) {
        DrawButtonLook(id, 1);
        PageWndButtonAction(window, id);
        RedrawPageStrip();
        return;
    }
    if (IsCell(id))
        ClickCell(id);
}

void PageWndButtonAction(HWND, int id) {
    // Each button may leave the page or open a dialog, so the edits of the current page are
    // committed first.
    CommitEditedPage(CurrentPageNumber);
    switch (id) {
    case 1:
        GotoFirstPage();
        break;
    case 2:
        OpenGotoPageDialog();
        // The focus goes back to the canvas after the dialog, unless the strip itself has it.
        if (EditCanvasWindow && (!StripWindow || GetFocus() != StripWindow))
            SetFocus(EditCanvasWindow);
        break;
    case 3:
        GotoLastPage();
        break;
    case 4:
        OpenDefaultPageProperties();
        break;
    default:
        break;
    }
}

// ---- Choosing pages ------------------------------------------------------------------------
int SelectPageInStrip(int pageNumber) {
    CommitEditedPage(CurrentPageNumber);
    if (AnimationMode)
        SyncAnimFrameRange();
    const int count = GetPageCount();
    // With 8 pages, 9 opens the empty cell, while 0 or 10 changes nothing and returns 8. Otherwise
    // the result is the page current afterwards, which may not be the one asked for if the press
    // is refused or Ctrl is held.
    if (pageNumber < 1 || pageNumber > count + 1)
        return count;
    const int id = CellOfPageScrolledIntoView(pageNumber);
    SelectedCell = 0;
    PressAndClick(id);
    return CurrentPageNumber;
}

void ResetPageStrip() {
    // Only the state is reset: nothing is redrawn, and the Ctrl flag is left to
    // ClearStripCtrlHeld.
    PressedId = ReleasedId = HoverId = 0;
    DragOff = 0;
    MoveToLastSelected = 0;
    SelectedCell = 0;
    StripFirstRow = 0;
    ClearSelection();
    StripClickedPage = 0;
}

void ClearStripCtrlHeld() {
    StripCtrlHeld = 0;
}

void GotoCurrentPageAfterLoad() {
    SetOnAirPageRange(GetPageCount());
    SelectPageInStrip(CurrentPageNumber);
    if (UndoEnabled) {
        // Read after the selection, so that the undo step names the page that is current by then.
        const int c = CurrentPageNumber;
        RecordUndoStep(1, c, 0, 0, 1, 1, 0, 0);
    }
}

void GotoFirstPage() {
    // The first cell means page 1 only when the first row is 0, so the row is set before the
    // press.
    StripFirstRow = 0;
    PreparePageChange(1, 1);
    PressAndClick(kFirstCell);
}

void GotoLastPage() {
    const int count = GetPageCount();
    // With 16 pages the first row is 2 and the cell is 16 + 10 - 4 = 22, which leaves cell 23 in
    // view for the empty page.
    StripFirstRow = PageStripScrollMaximum(count);
    PreparePageChange(1, 1);
    // An empty document's last page is the blank one in the first cell.
    PressAndClick(count > 0 ? count + 10 - 2 * StripFirstRow : kFirstCell);
}

void PageStripSelectPrevious() {
    const int count = GetPageCount();
    const int current = CurrentPageNumber;
    const int cell = CellOfPageScrolledIntoView(current);
    int target;
    if (current == count + 1) {
        // An odd page sits in the left column, so the page before it is the right cell one row up.
        // After the scroll that row has moved down into this one, hence cell + 1: page 15 in cell
        // 23 at first row 1 leads to page 14 in cell 24 at first row 0.
        if (current % 2 == 1 && StripFirstRow > 0) {
            StripFirstRow--;
            target = cell + 1;
        } else {
            target = cell - 1;
        }
    } else if (cell == kFirstCell) {
        if (StripFirstRow == 0) {
            GotoFirstPage();
            return;
        }
        // From page 7 in cell 11 at first row 3, one row up puts page 6 in cell 12.
        StripFirstRow--;
        target = kFirstCell + 1;
    } else {
        target = cell - 1;
    }
    // On the blank first page of an empty document the target is 10, which is no cell, so nothing
    // happens.
    if (!IsCell(target))
        return;
    PreparePageChange(1, 1);
    PressAndClick(target);
}

void PageStripSelectNext() {
    const int count = GetPageCount();
    if (CurrentPageNumber >= count + 1)
        return;
    int target = CellOfPageScrolledIntoView(CurrentPageNumber) + 1;
    // From page 14 in cell 24, the strip moves down a row and page 15 appears in cell 23, the left
    // cell of the last row.
    if (target > kLastCell) {
        StripFirstRow++;
        target = kLastCell - 1;
    }
    PreparePageChange(1, 1);
    PressAndClick(target);
}

// ---- Goto Page dialog ----------------------------------------------------------------------
INT_PTR GotoPageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // Setting the up-down and clearing the text make the edit field send WM_COMMAND; the flag
        // keeps these from being read as the user's choice.
        GotoDialogStarting = 1;
        CentreOverStrip(dialog);
        HWND edit = GetDlgItem(dialog, kGotoEditId);
        HWND upDown =
            CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, 42, 22, 38, 10,
                            dialog, HMENU(INT_PTR(kGotoUpDownId)), ProgramInstance, nullptr);
        if (upDown) {
            SendMessageA(upDown, UDM_SETBUDDY, WPARAM(edit), 0);
            SendMessageA(upDown, UDM_SETRANGE32, 1, kGotoUpDownLimit);
            SendMessageA(upDown, UDM_SETPOS32, 0, 1);
        }
        const int count = GetPageCount();
        HWND trackbar = CreateWindowExA(
            0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_BOTH | TBS_NOTICKS, 85, 43, 120,
            18, dialog, HMENU(INT_PTR(kGotoTrackbarId)), ProgramInstance, nullptr);
        if (trackbar) {
            SendMessageA(trackbar, TBM_SETRANGEMIN, FALSE, 1);
            // The maximum is at least 1, so an empty document still gives a valid range.
            SendMessageA(trackbar, TBM_SETRANGEMAX, TRUE, LPARAM(count > 1 ? count : 1));
        }
        SetWindowTextA(edit, "");
        GotoDialogStarting = 0;
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        // FALSE tells the dialog manager that the focus has been set here, so it does not move it
        // to the default control.
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kGotoEditId:
            if (!GotoDialogStarting) {
                BOOL read = FALSE;
                const UINT number = GetDlgItemInt(dialog, kGotoEditId, &read, FALSE);
                GotoPageChosenNumber = read ? int(number) : 0;
            }
            return TRUE;
        case IDOK:
            // Done first, while the old page is still current. A typed number one past the last
            // page is accepted and opens the empty page, although the trackbar stops at the last
            // one.
            PreparePageChange(1, 1);
            SelectPageInStrip(GotoPageChosenNumber);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            StripClickedPage = CurrentPageNumber;
            return TRUE;
        default:
            break;
        }
        break;
    case WM_HSCROLL: {
        HWND trackbar = GetDlgItem(dialog, kGotoTrackbarId);
        if (!trackbar || HWND(lParam) != trackbar)
            break;
        const int count = GetPageCount();
        switch (LOWORD(wParam)) {
        case TB_PAGEUP:
            // A page step moves by two pages, one row of the strip, and stops at the ends: 2 goes
            // up to 1, and 5 of 6 goes down to 6.
            GotoPageChosenNumber = GotoPageChosenNumber - 2 < 1 ? 1 : GotoPageChosenNumber - 2;
            break;
        case TB_PAGEDOWN:
            GotoPageChosenNumber = GotoPageChosenNumber + 2 > count ? count : GotoPageChosenNumber + 2;
            break;
        case TB_THUMBPOSITION:
        case TB_THUMBTRACK:
            GotoPageChosenNumber = int(SendMessageA(trackbar, TBM_GETPOS, 0, 0));
            break;
        default:
            break;
        }
        // For other scroll codes the number is unchanged, and this puts the thumb back on it.
        ShowChosenNumber(dialog);
        return TRUE;
    }
    case WM_VSCROLL:
        // The up-down has by now written its new value into the edit field, and so into
        // GotoPageChosenNumber; only the trackbar still has to follow.
        SendDlgItemMessageA(dialog, kGotoTrackbarId, TBM_SETPOS, TRUE, LPARAM(GotoPageChosenNumber));
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        break;
    }
    return FALSE;
}
