/*
 * Runs the program's main window, from building its child windows to tearing them down, and
 * deletes pages for the Page menu. Creation makes the drawing surfaces, pictures, fonts, panels
 * and canvas in that order, and only then sets the menu's radio groups, whose setters redraw those
 * windows. Mouse and key messages go on to the canvas, or to the play windows while PlayingFlag is
 * set. Setters that change the page raise PageModified, and the next paint of this window stores
 * the page. Page deletion commits the open page, records undo steps, removes the pages and then
 * loads the page to show.
 */
#include "core/shell/main_window.h"

#include <cstring>
#include <string>

#include "core/document/cell_lists.h"
#include "core/settings/config.h"
#include "core/document/doc_file.h"
#include "core/shell/folders.h"
#include "core/shell/main_menu.h"
#include "core/shell/menu_commands.h"
#include "core/shell/message_table.h"
#include "core/files/page_range_dialog.h"
#include "core/document/page_store.h"
#include "core/shell/progress.h"
#include "core/document/record_ops.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "core/document/undo.h"
#include "core/shell/window_classes.h"
#include "media/sound_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/delay.h"
#include "render/engine.h"
#include "render/font_list.h"
#include "render/surfaces.h"

HWND MainWindow = 0;
HWND EditCanvasWindow = 0;
HWND ToolbarWindow = 0;
// Slots hold 0 before OnCreate fills them and again after WM_NCDESTROY, so code that may run
// outside that span has to test a handle before using it.
HWND PanelWindows[kPanelCount] = {};
HWND CurrentMainPanel = 0;
HWND CurrentSecondBar = 0;
HWND CurrentBottomStrip = 0;
HBITMAP MenuBackgroundBitmap = 0;
HBITMAP MenuBackgroundLightBitmap = 0;
const char *DefaultButtonBitmapNames[kDefaultButtonBitmapCount] = {};
int FirstPaintPending = 1;
int MainLeftButtonDown = 0;
POINT LastButtonDownPoint = {0, 0};
int ViewGridMode = 0;
int AlignmentLineMode = 0;
int SelectObjectTypeMode = 0;
int CloseWhenPlayEnds = 0;
int DeletePagesGivenRange = 0;

namespace {

// The background music's notification (Win32 value).
constexpr UINT kMciNotifyMessage = 0x03B9;

using PanelCreate = HWND (*)(HINSTANCE, HWND);
// Each row names its slot explicitly, so the row order decides only when a panel is made, not
// where its handle is stored.
struct PanelCreation {
    PanelIndex index;
    PanelCreate create;
};

// Every panel but OAControlWnd (made first, before the tooltip table), in creation order.
const PanelCreation kPanelCreations[] = {
    {kPanelProgWnd, CreateProgWnd},           {kPanelFshdWnd, CreateFshdWnd},
    {kPanelTaskWnd, CreateTaskWnd},           {kPanelPgifWnd, CreatePgifWnd},
    {kPanelPageAttrWnd, CreatePageAttrWnd},   {kPanelClipWnd, CreateClipWnd},
    {kPanelPgefWnd, CreatePgefWnd},           {kPanelPgtpWnd, CreatePgtpWnd},
    {kPanelShapeWnd, CreateShapeWnd},         {kPanelSshdWnd, CreateSshdWnd},
    {kPanelCshdWnd, CreateCshdWnd},           {kPanelLayerWnd, CreateLayerWnd},
    {kPanelGrupSubWnd, CreateGrupSubWnd},     {kPanelGridWnd, CreateGridWnd},
    {kPanelRBEditWnd, CreateRBEditWnd},       {kPanelEshdWnd, CreateEshdWnd},
    {kPanelImshWnd, CreateImshWnd},           {kPanelPageWnd, CreatePageWnd},
    {kPanelPgObjWnd, CreatePgObjWnd},         {kPanelColorWnd, CreateColorWnd},
    {kPanelTxtureWnd, CreateTxtureWnd},       {kPanelImgeWnd, CreateImgeWnd},
    {kPanelTrimWnd, CreateTrimWnd},           {kPanelEdtmWnd, CreateEdtmWnd},
    {kPanelEspdWnd, CreateEspdWnd},           {kPanelFontWnd, CreateFontWnd},
    {kPanelEfftWnd, CreateEfftWnd},           {kPanelBevelWnd, CreateBevelWnd},
    {kPanelOnAirWnd, CreateOnAirWnd},         {kPanelImgAdjWnd, CreateImgAdjWnd},
    {kPanelFontSubWnd, CreateFontSubWnd},     {kPanelOutAniWnd, CreateOutAniWnd},
    {kPanelShapeTypeWnd, CreateShapeTypeWnd}, {kPanelAnimWnd, CreateAnimWnd},
    {kPanelTshdWnd, CreateTshdWnd},           {kPanelBkgrWnd, CreateBkgrWnd},
    {kPanelBshdWnd, CreateBshdWnd},           {kPanelFmapWnd, CreateFmapWnd},
    {kPanelObjAnimWnd, CreateObjAnimWnd},     {kPanelPgctWnd, CreatePgctWnd},
    {kPanelVideoWnd, CreateVideoWnd},         {kPanelVshdWnd, CreateVshdWnd},
    {kPanelDeftWnd, CreateDeftWnd},           {kPanelBsndWnd, CreateBsndWnd},
    {kPanelLinkWnd, CreateLinkWnd},           {kPanelPrintWnd, CreatePrintWnd},
    {kPanelGifAdjWnd, CreateGifAdjWnd},       {kPanelPrtPrevWnd, CreatePrtPrevWnd},
    {kPanelGrupNavWnd, CreateGrupNavWnd},     {kPanelObjListWnd, CreateObjListWnd},
};
// One less than kPanelCount because OAControlWnd has no row. A panel added to the enum without a
// row here stops the build, but a row entered twice in place of another would still pass.
static_assert(sizeof(kPanelCreations) / sizeof(kPanelCreations[0]) == kPanelCount - 1);

const char *const kDefaultButtonNames[kDefaultButtonBitmapCount] = {
    "COMMON\\D_BACK1N.BMP", "COMMON\\D_BACK1F.BMP", "COMMON\\D_BACK1S.BMP", "COMMON\\D_BACK2N.BMP",
    "COMMON\\D_BACK2F.BMP", "COMMON\\D_BACK2S.BMP", "COMMON\\D_BACK3N.BMP", "COMMON\\D_BACK3F.BMP",
    "COMMON\\D_BACK3S.BMP", "COMMON\\D_BACK4N.BMP",
};

// A folder with this name counts as missing, and so does a path whose attributes cannot be read.
bool FileExists(const char *path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Unchecks first..last of the window's menu and checks first + index.
void CheckRadioGroup(HWND window, UINT first, UINT last, int index) {
    // The ids of a group must be consecutive and index must lie in 0..last - first, since index is
    // added to first without a check. With three ids and index 1, all three are unchecked and then
    // the middle one is checked.
    HMENU menu = GetMenu(window);
    for (UINT id = first; id <= last; id++)
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, first + static_cast<UINT>(index), MF_BYCOMMAND | MF_CHECKED);
}

void OnCreate(HWND window) {
    // WM_CREATE arrives while CreateWindowExA is still running, so CreateMainWindow has no handle
    // yet. Storing it here lets the code called below use MainWindow.
    MainWindow = window;
    HINSTANCE instance = ProgramInstance;
    // Null lifts any confinement of the cursor to a rectangle.
    ClipCursor(nullptr);

    HDC dc = GetDC(window);
    CreateOffscreenDCs(dc, PageSize.cx, PageSize.cy);
    ReleaseDC(window, dc);

    // The fallback is written into MenuBackgroundPath itself, so later readers of the path see the
    // picture that was really used.
    if (!FileExists(MenuBackgroundPath))
        std::snprintf(MenuBackgroundPath, sizeof MenuBackgroundPath, "%s\\MENURES\\MenuBkgr.BMP",
                      GetSysFolder());
    MenuBackgroundBitmap = LoadMenuBackgroundBitmap(window, MenuBackgroundPath);
    // Made from the bitmap loaded just above, so the two lines cannot be swapped. OnDestroy
    // deletes both.
    MenuBackgroundLightBitmap = MakeLightenedBitmapCopy(MenuBackgroundBitmap);

    BuildFontList(window);

    PanelWindows[kPanelOAControlWnd] = CreateOAControlWnd(instance, window);
    LoadTooltipTexts();
    // A handle is stored when its creator returns, so the panels of earlier rows are already in
    // PanelWindows while a later one is being made.
    for (const PanelCreation &panel : kPanelCreations)
        PanelWindows[panel.index] = panel.create(instance, window);
    ToolbarWindow = PanelWindows[kPanelProgWnd];

    // Without WS_VISIBLE the canvas starts hidden and has to be shown by other code. Its size is
    // PageSize, the same as that of the offscreen DCs above.
    EditCanvasWindow = CreateWindowExA(0, "MainEdit", "Edit Window", WS_CHILD, kCanvasX, kCanvasY,
                                       PageSize.cx, PageSize.cy, window, 0, instance, nullptr);

    for (int i = 0; i < kDefaultButtonBitmapCount; i++)
        DefaultButtonBitmapNames[i] = kDefaultButtonNames[i];

    // The setters mark the page as a user's choice would; their start values are no edit, and
    // a marked page would be stored by the next paint.
    const int pageModified = PageModified;
    // These calls redraw the grid panel, the on-air panel and the canvas, so they come after all
    // of them have been created.
    SetViewGridMenu(window, 0);
    SetAlignmentLineMenu(window, 0);
    SetSelectObjectTypeMenu(window, 0);
    SetPlayAdvanceMenu(window, 1);
    PageModified = pageModified;

    LoadRecentFilesMenu(window);
    UpdateGroupOptionMenuCheck(window);

    BringWindowToTop(window);
    SetFocus(window);
}

void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (FirstPaintPending) {
        // Cleared first: the splash lets paints through while it waits.
        FirstPaintPending = 0;
        // This branch hands over both dc and ps and returns without calling EndPaint or setting
        // MainWindowPainted itself.
        ShowStartupSplash(window, dc, &ps);
        return;
    }
    DrawEditBarFrame(dc);
    EndPaint(window, &ps);
    // Painting is also the moment when a pending edit is stored: whoever sets PageModified gets
    // the page written at the next paint of this window. The canvas snapshot is dropped first
    // because it may predate the edit.
    if (PageModified) {
        CanvasSnapshotValid = 0;
        StoreEditedPage(CurrentPageNumber);
    }
    MainWindowPainted = 1;
}

// Returns false when the close was cancelled (the window stays).
bool OnClose(HWND window) {
    // Media stop before the question is asked, so they are stopped even when the user then
    // cancels.
    StopPageMedia();
    // While a document plays, closing takes two passes. The first asks, sets the stop flags and
    // CloseWhenPlayEnds, and returns false. The second, posted by the play loop, finds
    // CloseWhenPlayEnds set, skips ConfirmExit and, with PlayingFlag now 0, reaches DestroyWindow.
    if (!CloseWhenPlayEnds && !ConfirmExit())
        return false;
    if (PlayingFlag) {
        // The play loop runs nested below us: ask it to stop and let it unwind before the
        // windows go; it posts WM_CLOSE again on its way out.
        BreakPending = 1;
        BreakKey = 27;
        AdvanceKey = 27;
        PlayStopRequested = 1;
        CloseWhenPlayEnds = 1;
        return false;
    }
    CloseWhenPlayEnds = 0;
    SaveRecentFilesList();
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so OnDestroy has run and
    // the window handles are 0 afterwards. Whatever needs them, or the data OnDestroy frees,
    // belongs above this line.
    DestroyWindow(window);
    return true;
}

// WM_DESTROY reaches a parent before its children, so the panels and the canvas still exist here.
// The bitmap handles are therefore zeroed after deletion, so that no child finds a deleted bitmap
// in them.
void OnDestroy() {
    FreeOffscreenDCs();
    FreeCharAttrSounds(&CharFormatTemplate);
    FreeCharAttrSounds(&CurrentCharFormat);
    FreeCharAttrSounds(&FontPanelFormatSnapshot);
    FreeCharAttrSounds(&WorkingCharRecord);
    if (MenuBackgroundLightBitmap)
        DeleteObject(MenuBackgroundLightBitmap);
    if (MenuBackgroundBitmap)
        DeleteObject(MenuBackgroundBitmap);
    MenuBackgroundLightBitmap = MenuBackgroundBitmap = 0;
    FreeObjectSnapshotList();
    FreeEditEnvironment();
    FreeConfigurationSounds();
    PostQuitMessage(0);
}

// Positions arrive as two 16-bit words; a value above 30000 stands for a negative one.
int MouseWord(int value) {
    // LOWORD and HIWORD give 0..65535 and lose the sign. 65526 becomes -10, while 30000 stays
    // 30000; the cut lies a little below the usual 32767, so 30001 already counts as negative.
    return value > 30000 ? value - 65536 : value;
}

// Reverses MouseWord: the casts keep the low 16 bits, so -10 travels as 65526 and the receiver can
// restore the sign.
LPARAM PackPoint(POINT p) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// The tests run in order of priority: a running play takes the message, then a drag begun on the
// canvas, and only what is left counts as a click on the frame's free area. Points are converted
// to the receiver's client coordinates before they are sent.
void OnMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT p{MouseWord(LOWORD(lParam)), MouseWord(HIWORD(lParam))};
    if (PlayingFlag) {
        // Without a display window the message is dropped, since the editor must not react during
        // play.
        if (DisplayWindowHandle) {
            MapWindowPoints(window, DisplayWindowHandle, &p, 1);
            SendMessageA(DisplayWindowHandle, message, wParam, PackPoint(p));
        }
        return;
    }
    // A drag that leaves the canvas still belongs to it. Without this branch, releasing the button
    // outside would run the WM_LBUTTONUP case below, which ends the placement modes and clears the
    // selection.
    if (CanvasButtonDown) {
        MapWindowPoints(window, EditCanvasWindow, &p, 1);
        SendMessageA(EditCanvasWindow, message, wParam, PackPoint(p));
        return;
    }
    if (!ShapePlacementMode && !ImagePlacementMode && !VideoPlacementMode && HotObject)
        ClearHotObject();
    switch (message) {
    case WM_LBUTTONDOWN:
        MainLeftButtonDown = 1;
        // With the canvas at (45, 157), a press at (35, 157) becomes (-10, 0), so the canvas has
        // to accept points outside its own area.
        MapWindowPoints(window, EditCanvasWindow, &p, 1);
        LastButtonDownPoint = p;
        SendMessageA(EditCanvasWindow, message, wParam, PackPoint(p));
        break;
    case WM_LBUTTONUP: {
        HWND colour = PanelWindows[kPanelColorWnd];
        HWND texture = PanelWindows[kPanelTxtureWnd];
        // While the colour or texture panel is up, a release here leaves the placement modes and
        // the selection alone. The first test stops an empty CurrentMainPanel from matching a
        // panel slot that is 0 too.
        if (CurrentMainPanel && (CurrentMainPanel == colour || CurrentMainPanel == texture))
            break;
        EndPlacementModes();
        MainLeftButtonDown = 0;
        // A click on the free area deselects.
        if (SelectionCount > 0) {
            // The old rectangle is marked before the objects are deselected, while SelectionRect
            // still describes the area to repaint.
            AddDirtyRect(EditCanvasWindow, &SelectionRect, 0);
            DeselectAllObjects();
            CanvasSnapshotValid = 0;
            UpdateWindow(EditCanvasWindow);
        }
        break;
    }
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        MapWindowPoints(window, EditCanvasWindow, &p, 1);
        LastButtonDownPoint = p;
        SendMessageA(EditCanvasWindow, message, wParam, PackPoint(p));
        break;
    // WM_MOUSEMOVE and WM_RBUTTONUP end here; for them only the forwarding and the hot-object step
    // above have an effect.
    default:
        break;
    }
}

// During play the keys go to the OAControlWnd panel, before the help test, so the help key opens
// no help then. Otherwise a help key is used up here and does not reach the canvas.
void OnKey(UINT message, WPARAM wParam, LPARAM lParam) {
    if (PlayingFlag) {
        SendMessageA(PanelWindows[kPanelOAControlWnd], message, wParam, lParam);
        return;
    }
    if (IsHelpKeyPress(message, wParam)) {
        ShowHelp(HH_HELP_CONTEXT, 1);
        return;
    }
    SendMessageA(EditCanvasWindow, message, wParam, lParam);
}

void OnTimer(HWND window, UINT_PTR id) {
    // Windows timers repeat, so this one is stopped before its command runs. A play loop nested in
    // the command would otherwise receive it again. Timer 1002 stands for command 602 + 2 = 604.
    KillTimer(window, id);
    if (id >= kFirstPlayTimer && id <= kLastPlayTimer)
        RunPlayCommandNow(window, static_cast<UINT>(IDM_PREPARE_AND_PLAY + (id - kFirstPlayTimer)));
}

} // namespace

std::string MainWindowTitle(const char *documentPath) {
    return std::string("Orvane Tavirex") + MessageEntry(230) + PathForDisplay(documentPath);
}

HWND CreateMainWindow(HINSTANCE instance) {
    // With neither WS_THICKFRAME nor WS_MAXIMIZEBOX the user cannot resize the window, which suits
    // the fixed positions of the canvas and its frame. WS_CLIPCHILDREN keeps the frame's own
    // painting off the panels.
    HWND window = CreateWindowExA(0, "Tavirex", "Orvane Tavirex",
                                  WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                                      WS_MINIMIZEBOX,
                                  MainWindowOrigin.x, MainWindowOrigin.y, MainWindowSize.cx,
                                  MainWindowSize.cy, 0, 0, instance, nullptr);
    // OnCreate has already stored the same handle; assigning it again leaves 0 when creation
    // failed.
    MainWindow = window;
    return window;
}

// Cases that return keep the message from DefWindowProcA, while those that break still pass it on
// after their own work.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    // Default handling would set the class cursor again as the mouse moves. Returning 0 also lets
    // a child that asks its parent first go on to choose its own cursor.
    case WM_SETCURSOR:
        return 0;
    // Must return and not break: DefWindowProcA answers WM_CLOSE by destroying the window, which
    // would override a cancelled close.
    case WM_CLOSE:
        // Either cancelled, or the window is already gone.
        OnClose(window);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_NCDESTROY:
        // Every child is gone by now; nothing may reach them through stale handles.
        MainWindow = EditCanvasWindow = ToolbarWindow = 0;
        for (HWND &panel : PanelWindows)
            panel = 0;
        CurrentMainPanel = CurrentSecondBar = CurrentBottomStrip = 0;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // The break matters for WM_SYSKEYDOWN and WM_SYSKEYUP, because DefWindowProcA turns Alt
        // and F10 into menu access.
        OnKey(message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        OnMouse(window, message, wParam, lParam);
        break;
    case WM_COMMAND:
        // For a chosen menu item the high word of wParam is 0, so the whole value is the command
        // id.
        RunMenuCommand(window, static_cast<UINT>(wParam));
        break;
    case WM_TIMER:
        OnTimer(window, wParam);
        break;
    default:
        if (message == kMciNotifyMessage)
            HandleMciNotify(wParam);
        else if (message == kSoundEndNotifyMessage)
            DeliverQueuedSoundNotifies();
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void InvalidateMainWindows() {
    const HWND windows[] = {MainWindow,
                            PanelWindows[kPanelProgWnd],
                            PanelWindows[kPanelTaskWnd],
                            PanelWindows[kPanelPgifWnd],
                            CurrentMainPanel,
                            CurrentSecondBar,
                            CurrentBottomStrip,
                            EditCanvasWindow};
    // Empty handles must be skipped, because InvalidateRect with a null window redraws all windows
    // on the desktop.
    for (HWND w : windows)
        if (w)
            InvalidateRect(w, nullptr, FALSE);
}

void ShowAndRaiseWindow(HWND window) {
    ShowWindow(window, SW_SHOW);
    BringWindowToTop(window);
}

// The top strip lies 12 pixels above the canvas, at 157 - 12 = 145, level with the tops of both
// side pictures. Changing kCanvasY therefore means changing the two fixed 145s as well.
void DrawEditBarFrame(HDC dc) {
    // The pictures come from the menu-resource folder once its drawer exists.
    DrawPanelBitmap(dc, "EditBarL.BMP", 0, 145);
    DrawPanelBitmap(dc, "EditBarR.BMP", kCanvasX + PageSize.cx, 145);
    DrawPanelBitmap(dc, "EditBarT.BMP", kCanvasX, kCanvasY - 12);
    DrawPanelBitmap(dc, "EditBarB.BMP", kCanvasX, kCanvasY + PageSize.cy);
}

void UpdateGroupOptionMenuCheck(HWND window) {
    CheckRadioGroup(window, IDM_GROUP_MENU, IDM_OPTION_MENU, TopRightPanelChoice);
}

void SetViewGridMenu(HWND window, int index) {
    CheckRadioGroup(window, IDM_VIEW_GRID_FIRST, IDM_VIEW_GRID_LAST, index);
    SetViewGridMode(index);
    // Comes after SetViewGridMode so that the buttons are redrawn with the new mode already in
    // place; the next two setters keep the same order.
    RedrawGridWndButtons(PanelWindows[kPanelGridWnd]);
}

void SetAlignmentLineMenu(HWND window, int index) {
    CheckRadioGroup(window, IDM_ALIGN_LINE_FIRST, IDM_ALIGN_LINE_LAST, index);
    SetAlignmentLineMode(index);
    RedrawGridWndButtons(PanelWindows[kPanelGridWnd]);
}

void SetSelectObjectTypeMenu(HWND window, int index) {
    CheckRadioGroup(window, IDM_OBJECT_TYPE_FIRST, IDM_OBJECT_TYPE_LAST, index);
    SetSelectObjectType(index);
    RedrawGridWndButtons(PanelWindows[kPanelGridWnd]);
}

void SetPlayAdvanceMenu(HWND window, int index) {
    CheckRadioGroup(window, IDM_MANUAL_MODE, IDM_AUTO_MODE, index);
    // The flag runs opposite to the index: 0 gives ManualAdvance 1, and other values give 0.
    // Unlike the three setters above, this one does not mark the page as modified.
    ManualAdvance = index == 0 ? 1 : 0;
    SyncOnAirButtons(PanelWindows[kPanelOnAirWnd]);
}

// Kept twice: in CurrentPage, so that it is stored with the page, and in ViewGridMode for the
// running editor.
void SetViewGridMode(int mode) {
    CurrentPage.viewGridMode = static_cast<uint16_t>(mode);
    ViewGridMode = mode;
    PageModified = 1;
    // GetDC with a null window returns the DC of the whole screen, so without this test the
    // overlays would be drawn on the desktop.
    if (EditCanvasWindow) {
        HDC dc = GetDC(EditCanvasWindow);
        DrawEditOverlays(dc, 1);
        ReleaseDC(EditCanvasWindow, dc);
    }
}

void SetAlignmentLineMode(int mode) {
    // Only the global changes; unlike the grid mode, no field of CurrentPage is written here.
    AlignmentLineMode = mode;
    PageModified = 1;
    if (EditCanvasWindow) {
        HDC dc = GetDC(EditCanvasWindow);
        DrawGuideLines(dc, 1);
        ReleaseDC(EditCanvasWindow, dc);
    }
}

void SetSelectObjectType(int mode) {
    // Marks the area of the old selection before any object leaves it; UpdateSelectionBounds below
    // then works out the smaller one.
    AddDirtyRect(EditCanvasWindow, &SelectionRect, 0);
    SelectObjectTypeMode = mode;
    // Objects of other kinds leave the selection.
    switch (mode) {
    // Mode 2 keeps the two kinds 3000 and 3001, while modes 1, 3 and 4 keep one kind, passed
    // twice. Mode 0 takes the default and drops nothing.
    case 1:
        DeselectObjectsNotOfKinds(1000, 1000);
        break;
    case 2:
        DeselectObjectsNotOfKinds(3000, 3001);
        break;
    case 3:
        DeselectObjectsNotOfKinds(2000, 2000);
        break;
    case 4:
        DeselectObjectsNotOfKinds(5000, 5000);
        break;
    default:
        break;
    }
    UpdateSelectionBounds();
    CanvasSnapshotValid = 0;
    PageModified = 1;
    if (EditCanvasWindow)
        UpdateWindow(EditCanvasWindow);
}

void GotoPageByMenu(UINT menuId) {
    // The numbers are those of the page panel's buttons and do not follow the menu order: first is
    // 1, go to is 2, last is 3. Other ids give 0 and are ignored.
    int button = menuId == IDM_GOTO_FIRST ? 1 : menuId == IDM_GOTO_LAST ? 3 : menuId == IDM_GOTO_PAGE ? 2 : 0;
    if (!button)
        return;
    HWND pagePanel = PanelWindows[kPanelPageWnd];
    ShowAndRaiseWindow(pagePanel);
    // Plays a press and a release on the panel, so the menu takes the same path as a mouse click.
    PageWndOnLButtonDown(pagePanel, button);
    PageWndOnLButtonUp(pagePanel, button);
}

void ToggleTextMode() {
    if (TextTypingActive)
        EndTextEdit();
    else
        ShowTextCaret();
    RefreshTextToggleButton();
}

namespace {

// Sorts the page strip's multi-selection in place by the pages its entries denote.
void SortStripSelection() {
    // An insertion sort that relinks the nodes without allocating. Pages 5, 2, 9 grow the sorted
    // list as 5, then 2 5, then 2 5 9. The <= keeps entries for the same page in their old order,
    // and the pointer to a link makes inserting at the head no special case.
    SelectedCellNode *sorted = nullptr;
    while (StripSelection) {
        SelectedCellNode *node = StripSelection;
        StripSelection = node->next;
        SelectedCellNode **at = &sorted;
        while (*at && StripCellPage(*at) <= StripCellPage(node))
            at = &(*at)->next;
        node->next = *at;
        *at = node;
    }
    StripSelection = sorted;
}

// A contiguous range: one undo step holding its pages, then the pages go. Returns the page
// to show.
int DeletePageRange(int current, int first, int last) {
    // Pages 3 to 5 give 3. A reversed range gives less than 1 and is treated as the single page
    // first, matching the first >= last branch below.
    int count = last - first + 1;
    if (count < 1)
        count = 1;
    ShowPageProgressBar(EditCanvasWindow, 1, count, -1, -1);
    // The step can be null. The copying is then skipped, but the pages are still deleted, without
    // undo.
    UndoRecord *step = RecordUndoStep(3, first, 0, 0, 2, first, last, 0);
    // A single page fits in the step's heldPage; several go into a page list behind heldHandle.
    // Both are filled before the deletion, while the pages still exist.
    if (first >= last) {
        UpdatePageProgressBar(1);
        if (step)
            PageListGetPage(&PageStore, &step->undo.heldPage, first);
    } else if (step) {
        if (PageList *held = HoldPageList(&step->undo)) {
            for (int p = first; p <= last; p++) {
                AppendPageCopy(p, held);
                UpdatePageProgressBar(p - first + 1);
            }
            // Unlocking does not free the block, which stays with the undo step.
            GlobalUnlock(step->undo.heldHandle);
        }
    }
    // The same number is deleted each time because the following pages move up: for 3 to 5, page 3
    // is deleted three times.
    for (int i = 0; i < count; i++)
        PageListDelete(&PageStore, first);
    ClosePageProgressBar();

    // With pages 3 to 5 deleted, current 4 leads to page 2, current 8 to 8 - 3 = 5, and current 2
    // stays. If the range starts at 1, a current page inside it gives 1.
    if (current >= first && current <= last)
        return first - 1 < 1 ? 1 : first - 1;
    if (current > last)
        return current - count;
    return current;
}

// The strip's multi-selection: one undo step per page, grouped. Returns the page to show, or
// 0 when a listed page is beyond the document and nothing was deleted.
int DeleteStripSelection() {
    // Ascending order is required below: the page correction assumes that the pages already
    // deleted came before the present one.
    SortStripSelection();
    if (!AllStripSelectionsValid()) {
        ShowMessageEntry(EditCanvasWindow, 111, 108, MB_OK);
        return 0;
    }
    const int n = CountStripSelection();
    // After sorting this is the lowest selected page. It is read before the deletions, and its
    // number then belongs to the next page that was kept.
    const int show = StripCellPage(StripSelection);
    ShowPageProgressBar(EditCanvasWindow, 1, n, -1, -1);
    int k = 1;
    for (const SelectedCellNode *node = StripSelection; node; node = node->next, k++) {
        // Each deletion moves the later pages up by one.
        const int p = StripCellPage(node) - (k - 1);
        // The arguments k - 1 and n - k count the group's steps before and after this one. For
        // pages 3, 5 and 8 the deletions hit 3, 4 and 6, with the pairs 0 and 2, 1 and 1, 2 and 0.
        if (UndoRecord *step = RecordUndoStep(3, p, 0, k - 1, 2, p, p, n - k))
            PageListGetPage(&PageStore, &step->undo.heldPage, p);
        PageListDelete(&PageStore, p);
        UpdatePageProgressBar(k);
    }
    ClosePageProgressBar();
    return show;
}

} // namespace

void DeletePages() {
    int current = CurrentPageNumber;
    // Edits still held only in CurrentPage must reach the store first, or the undo copies would
    // lack them.
    CommitEditedPage(current);

    int show = 0;
    // One selected strip entry is not enough to use the strip; the range path is taken instead.
    if (CountStripSelection() >= 2) {
        show = DeleteStripSelection();
    } else {
        int first = 0, last = 0;
        if (DeletePagesGivenRange) {
            first = CopiedRangeFirst;
            last = CopiedRangeLast;
        } else {
            ShowPageRangeDialog();
            // A text that is no valid range ends the command before any page is deleted.
            if (!ParsePageRange(PageRangeText, &first, &last, nullptr))
                return;
        }
        show = DeletePageRange(current, first, last);
    }
    // A refused strip deletion returned 0, so the page that was current is shown again.
    if (show < 1)
        show = current;

    DocumentModified = 1;
    // Cleared before the new page is loaded: the edit was committed above, and a flag left set
    // would make the next paint store a page nobody changed.
    PageModified = 0;
    CurrentPageNumber = show;
    PageListGetPage(&PageStore, &CurrentPage, show);
    ClearStripCtrlHeld();
    SelectPageInStrip(show);
}
