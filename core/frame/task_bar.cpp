// The task bar "TaskWnd" and the tasks: the ten tabs, TaskNumber, the task switch and the
// ten activations (which panels fill the right-hand column and the strips above and below
// the page), the commit and cancel of the panel object, the page-mode commands and the
// check of the play range against the prepared dump.
#include <cstdio>
#include <cstring>

#include "core/frame/bars.h"
#include "core/settings/config.h"
#include "core/document/doc_file_format.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "output/output.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"
#include "render/dirty_list.h"
#include "render/surfaces.h"

// Runs a strip of tabs and turns each tab click into a change of the panels around the page. Mouse
// messages enter TaskWndProc, a hit test gives a tab number (0 for none), the press only swaps
// pictures, and the release on the same tab calls SelectTask. SelectTask ends text editing and
// commits the object and the page before it calls one activation. An activation exchanges the main
// panel, the strips and the canvas cover as its task needs, while SetCurrentTask moves TaskNumber
// and the selected picture. Tab numbers start at 1, but TaskTabTable and kTaskTabs are indexed
// from 0, hence the n - 1 throughout.
int TaskNumber = 1;
// Set by the text, shape, image and video activations (6, 7, 8, 10); the background task leaves it
// alone.
int LastObjectTab = 6;
int PageModeCommandsEnabled = 1;
HWND CanvasCoverWindow = 0;
// Indexed by tab number, so slot 0 is only filler. EnablePageModeCommands rewrites slots 1 to 10.
int TaskTabEnabled[11] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

namespace {

int TaskPressed = 0;
int TaskReleased = 0;
int TaskHover = 0;
// 1 while the held tab has been dragged off and shows its plain look; it makes each crossing of
// the tab's edge repaint once instead of on every move.
int TaskLeftPressed = 0;
POINT TaskDragAnchor = {0, 0};
// (-1, -1) means no last position: coordinates taken with LOWORD and HIWORD are never negative, so
// the next move always counts as a new one.
POINT TaskLastMouse = {-1, -1};
HWND TaskTooltip = 0;

HWND Panel(PanelIndex index) {
    return PanelWindows[index];
}

HWND TaskBar() {
    return PanelWindows[kPanelTaskWnd];
}

// Tab n (1..10) with picture N (0), F (1) or S (2).
void DrawTab(int n, int look) {
    // Callers may pass 0 for "no tab" or draw before the bar exists; both end here without
    // drawing.
    HWND bar = TaskBar();
    if (!bar || n < 1 || n > kTaskTabCount)
        return;
    DrawPanelButton(&TaskTabTable[n - 1], kTaskTabs[n - 1].pictures[look], bar);
}

// Builds the tooltip window anew rather than editing it, because which tabs have a tool depends on
// TaskTabEnabled. With a null bar it only removes the old one.
void BuildTaskTooltips(HWND bar) {
    if (TaskTooltip) {
        SendMessageA(TaskTooltip, TTM_ACTIVATE, FALSE, 0);
        DestroyWindow(TaskTooltip);
        TaskTooltip = 0;
    }
    if (!bar)
        return;
    TaskTooltip = CreateBarTooltip(bar);
    if (!TaskTooltip)
        return;
    // Tab i reads slot i - 1; a disabled tab has no tool but keeps its slot.
    for (int i = 1; i <= kTaskTabCount; i++)
        if (TaskTabEnabled[i])
            AddBarTool(TaskTooltip, bar, TaskTabTable[i - 1], static_cast<UINT>(i),
                       TooltipSlotText(kTaskTooltipSection, i - 1));
}

// Returns a tab number usable with TaskTabEnabled directly; the callers take 0 as "no tab here".
int HitTab(int x, int y) {
    return HitTestEnabledButtons(TaskTabTable, TaskTabEnabled, x, y, kTaskTabCount);
}

// The hover-end message brings no button state, so the key is asked directly; the high bit means
// it is down now.
bool LeftButtonHeld() {
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

// The hovered tab back to its plain look; the current task's tab keeps its selected one.
void UnlightHoveredTab() {
    // Tab 0 is no tab, and a disabled tab must stay bare background, so neither is drawn.
    if (TaskHover && TaskHover != TaskNumber && TaskTabEnabled[TaskHover])
        DrawTab(TaskHover, 0);
}

// Shows the held tab as selected and the current one as plain before anything is switched.
// TaskNumber keeps its value until the release, which lets OnMouseMove and OnHoverEnd put both
// pictures back.
void PressDrawing() {
    if (TaskPressed == TaskNumber)
        return;
    DrawTab(TaskPressed, 2);
    DrawTab(TaskNumber, 0);
}

// A release on the pressed tab switches the task. A release on another tab only lights it: press
// 6, release on 7, and 7 becomes the hovered tab while TaskNumber stays. A release on the current
// tab or on no tab does nothing.
void ReleaseHandling(HWND bar) {
    if (TaskReleased == TaskNumber)
        return;
    if (TaskReleased && TaskReleased == TaskPressed) {
        TaskLeftPressed = 0;
        SelectTask(bar, TaskReleased);
    } else if (TaskReleased >= 1 && TaskReleased <= kTaskTabCount) {
        TaskLeftPressed = 0;
        // The tab under the pointer is the hovered one again.
        if (TaskHover != TaskReleased)
            UnlightHoveredTab();
        TaskHover = TaskReleased;
        TakePanelHover(bar);
        DrawTab(TaskReleased, 1);
    }
}

// Repaints from TaskNumber and TaskTabEnabled alone. The hover look is not restored here; a
// disabled tab gets plain background over its rectangle.
void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kBarWidth, kBarHeight);
    for (int i = 1; i <= kTaskTabCount; i++) {
        const ButtonEntry &row = TaskTabTable[i - 1];
        if (TaskTabEnabled[i])
            DrawButtonOnDc(&row, kTaskTabs[i - 1].pictures[i == TaskNumber ? 2 : 0], dc);
        else
            BlitMenuBackgroundPart(dc, row.x, row.y, row.width, row.height, 0, 0);
    }
    EndPaint(window, &ps);
}

void OnLButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    BringWindowToTop(window);
    const int hit = HitTab(x, y);
    // A press beside the tabs starts moving the bar itself; TaskPressed is not touched by it.
    if (!hit) {
        BeginPanelDrag(window, &TaskDragAnchor, x, y);
        return;
    }
    TaskPressed = hit;
    TaskLeftPressed = 0;
    PressDrawing();
}

void OnMouseMove(HWND window, WPARAM keys, LPARAM lParam, int x, int y) {
    if (keys == MK_LBUTTON) {
        // During a pending mode the drag belongs to that mode, so the tabs give no feedback and
        // only the cursor is set.
        if (IsPendingModeActive()) {
            if (CopyCursor)
                SetCursor(CopyCursor);
            return;
        }
        if (!TaskPressed || TaskPressed == TaskNumber)
            return;
        const int hit = HitTab(x, y);
        // With task 1 current and tab 6 held: leaving 6 draws 1 selected and 6 plain and sets the
        // flag; coming back draws 1 plain and 6 selected and clears it. In between, neither branch
        // is taken.
        if (hit != TaskPressed && !TaskLeftPressed) {
            DrawTab(TaskNumber, 2);
            DrawTab(TaskPressed, 0);
            TaskLeftPressed = 1;
        } else if (hit == TaskPressed && TaskLeftPressed) {
            DrawTab(TaskNumber, 0);
            DrawTab(TaskPressed, 2);
            TaskLeftPressed = 0;
            // Back on the held tab: leaving the bar again puts it back.
            TaskHover = TaskPressed;
            TakePanelHover(window);
        }
        return;
    }
    // Over the bar no canvas object is under the pointer any more, so its hot state ends, except
    // while an object is being placed.
    if (!ShapePlacementMode && !ImagePlacementMode && !VideoPlacementMode && HotObject)
        ClearHotObject();
    // With the focus here, key messages reach TaskWndProc, which passes them to HandleBarKey.
    SetFocus(window);
    RelayToTooltip(window, WM_MOUSEMOVE, keys, lParam, TaskTooltip);
    // Windows can send WM_MOUSEMOVE without any movement. The tooltip relay stands above this
    // test, so it still gets those messages.
    if (x == TaskLastMouse.x && y == TaskLastMouse.y)
        return;
    TaskLastMouse = POINT{x, y};
    const int hit = HitTab(x, y);
    if (DragPanel(window, &TaskDragAnchor, x, y))
        return;
    if (hit == TaskHover)
        return;
    // The old tab must be unlit while TaskHover still names it, so this comes before the
    // assignment.
    UnlightHoveredTab();
    TaskHover = hit;
    if (!hit) {
        ReleasePanelHover(window);
        return;
    }
    // A button lit in another bar or panel goes out before this tab lights.
    TakePanelHover(window);
    // The current tab keeps its selected picture under the pointer; it still counts as the hovered
    // one.
    if (hit != TaskNumber)
        DrawTab(hit, 1);
}

// The pointer has left the bar, or another window's button took the hover.
void OnHoverEnd() {
    if (LeftButtonHeld() && TaskPressed && TaskPressed != TaskNumber && !TaskLeftPressed) {
        // A tab held down while the pointer goes away looks as when dragged off it.
        DrawTab(TaskNumber, 2);
        DrawTab(TaskPressed, 0);
        TaskLeftPressed = 1;
        // The held tab was just drawn plain, so dropping the hover spares UnlightHoveredTab a
        // second drawing of it.
        if (TaskHover == TaskPressed)
            TaskHover = 0;
    }
    UnlightHoveredTab();
    TaskHover = 0;
    // Forgets the position, so coming back at the very same point lights the tab again.
    TaskLastMouse = POINT{-1, -1};
    EndTooltipHover(TaskTooltip);
}

void OnLButtonUp(HWND window, int x, int y) {
    EndPlacementModes();
    // A release that ends a move of the bar is not also taken as a click on a tab.
    if (!EndPanelDrag()) {
        TaskReleased = HitTab(x, y);
        ReleaseHandling(window);
    }
    ClearPendingModes();
}

LRESULT CALLBACK TaskWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The layout must come first: BuildTaskTooltips reads the tab rectangles from TaskTabTable
        // and the flags from TaskTabEnabled.
        LayoutBarButtons(TaskTabTable, kTaskTabs, kTaskTabCount);
        for (int i = 1; i <= kTaskTabCount; i++)
            TaskTabEnabled[i] = 1;
        TaskNumber = 1;
        TaskPressed = TaskReleased = TaskHover = TaskLeftPressed = 0;
        TaskLastMouse = POINT{-1, -1};
        PageModeCommandsEnabled = 1;
        CanvasCoverWindow = 0;
        BuildTaskTooltips(window);
        return 0;
    case WM_DESTROY:
        // Gives up the hover while the window still exists, then removes the tooltip.
        ReleasePanelHover(window);
        if (TaskTooltip)
            DestroyWindow(TaskTooltip);
        TaskTooltip = 0;
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    // Reports the background as erased, since OnPaint covers the whole bar itself; erasing first
    // would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: {
        // The canvas gets the first say over mouse messages; when it takes one, the tabs see
        // nothing of it.
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        const int x = LOWORD(lParam);
        const int y = HIWORD(lParam);
        if (message == WM_MOUSEMOVE)
            OnMouseMove(window, wParam, lParam, x, y);
        else if (message == WM_LBUTTONDOWN)
            OnLButtonDown(window, x, y);
        else if (message == WM_LBUTTONUP)
            OnLButtonUp(window, x, y);
        else
            EndPlacementModes();
        return 0;
    }
    case kPanelHoverEnd:
        OnHoverEnd();
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleBarKey(message, wParam, lParam, 112);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void HideTrimWnd() {
    if (HWND trim = Panel(kPanelTrimWnd))
        ShowWindow(trim, SW_HIDE);
}

// First and last page flags of the object panels: (1, 1) outside animation editing.
void PagePositionFlags(int *first, int *last) {
    *first = *last = 1;
    // Outside animation editing the (1, 1) set above stands, whatever the page number.
    if (!AnimationMode)
        return;
    // With 5 pages, page 1 gives (1, 0), page 3 gives (0, 0) and page 5 gives (0, 1). A single
    // page gives (1, 0), because page 1 never counts as last.
    const int count = PageListCount(&PageStore);
    *first = CurrentPageNumber == 1 ? 1 : 0;
    *last = CurrentPageNumber == count && CurrentPageNumber != 1 ? 1 : 0;
}

void EnterAnimationPage() {
    EnableAnimWndControls(1);
    EnablePageModeCommands(0);
    EnterAnimationEditing();
}

// The Animation task's look at the current page.
void CheckAnimationPage() {
    // A page of kind 0 has no animation: the panel's controls go off and the page-mode commands
    // come back.
    if (CurrentPage.pageKind == 0) {
        EnableAnimWndControls(0);
        EnablePageModeCommands(1);
        return;
    }
    // Editing is already under way, so only the frame range is brought up to date; entering again
    // would repeat the whole start.
    if (AnimationMode) {
        SyncAnimFrameRange();
        return;
    }
    // Stays empty when the page has no path, which skips the first file test below.
    char path[kStringFieldBytes] = "";
    if (CurrentPage.animationPath) {
        HGLOBAL handle = CurrentPage.animationPath;
        CopyStringHandleOut(path, &handle);
    }
    CopyEffectSet(&AnimWndKeptEffects, &CurrentPage.effects);
    if (path[0] && FileReadable(path)) {
        EnterAnimationPage();
        return;
    }
    char inEditFolder[kPathBufferSize] = "";
    // Second chance: the path that PathInDocumentEditFolder forms from the stored one. If it is
    // readable it replaces the stored path and the page is committed, so the next visit succeeds
    // at the first test.
    if (PathInDocumentEditFolder(path, inEditFolder) && FileReadable(inEditFolder)) {
        SetStringHandle(&CurrentPage.animationPath, inEditFolder);
        PageModified = 1;
        CommitEditedPage(CurrentPageNumber);
        EnterAnimationPage();
        return;
    }
    // Neither place has a readable file. After the message the page becomes kind 0 and loses its
    // path, so later visits take the short branch at the top and do not ask again.
    MessageBoxA(EditCanvasWindow, PathForDisplay(inEditFolder).c_str(), MessageEntry(113), MB_OK);
    CurrentPage.pageKind = 0;
    if (CurrentPage.animationPath)
        GlobalFree(CurrentPage.animationPath);
    // The handle has just been freed; clearing the field keeps the committed page from pointing at
    // it.
    CurrentPage.animationPath = 0;
    PageModified = 1;
    CommitEditedPage(CurrentPageNumber);
    EnableAnimWndControls(0);
}

void RedrawApplyButton(HWND panel) {
    if (panel == Panel(kPanelFontWnd))
        FontPanelDrawAddButton(panel, kCaptionNormal);
    else if (panel == Panel(kPanelShapeWnd))
        ShapePanelDrawAddButton(panel, kCaptionNormal);
    else if (panel == Panel(kPanelImgeWnd))
        ImgePanelDrawAddButton(panel, kCaptionNormal);
    else if (panel == Panel(kPanelVideoWnd))
        VideoWndDrawBottomStrip(panel, kCaptionNormal);
}

// The null test matters: a panel that was not created is also 0 in PanelWindows, and two zeros
// would compare as equal.
bool IsObjectPanel(HWND panel) {
    return panel && (panel == Panel(kPanelFontWnd) || panel == Panel(kPanelShapeWnd) ||
                     panel == Panel(kPanelImgeWnd) || panel == Panel(kPanelVideoWnd));
}

} // namespace

// ---- The window ----------------------------------------------------------------------------
void RegisterTaskWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = TaskWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "TaskWnd";
    RegisterClassA(&wc);
}

HWND CreateTaskWnd(HINSTANCE instance, HWND mainWindow) {
    // Created without WS_VISIBLE, so the bar stays hidden until it is shown explicitly.
    return CreateWindowExA(0, "TaskWnd", "TaskWnd", WS_CHILD | WS_CLIPSIBLINGS, 0, 36, kBarWidth, kBarHeight,
                           mainWindow, 0, instance, nullptr);
}

// ---- Tasks ---------------------------------------------------------------------------------
void SetCurrentTask(int n) {
    StopAllVideoObjects(CurrentPage.objectHead);
    // These two panels are enabled only for the text task; each other task disables them, even
    // when it shows the Cshd panel as its second bar.
    EnableCshdWnd(Panel(kPanelCshdWnd), n == 6 ? 1 : 0);
    EnableTshdWnd(Panel(kPanelTshdWnd), n == 6 ? 1 : 0);
    // The old tab is unlit before TaskNumber changes. Coming from SelectTask, TaskNumber is
    // already n, and the former tab was drawn plain by PressDrawing; the tab is then drawn plain
    // and selected again.
    DrawTab(TaskNumber, 0);
    TaskNumber = n;
    DrawTab(n, 2);
}

// Plays a press and a release on the same tab, so the switch takes the same path as a mouse click.
// For the current tab both steps return at once and nothing happens.
void ClickTaskButton(int button) {
    TaskPressed = button;
    PressDrawing();
    TaskReleased = button;
    ReleaseHandling(TaskBar());
}

void SelectTask(HWND, int n) {
    StopAllSounds(1);
    // Set before the activation, because some activations return early when their panel is already
    // up and never reach SetCurrentTask.
    TaskNumber = n;
    CanvasInputHold = 0;
    // The order matters: the text edit ends first, the object panel's values then go into the
    // object, and only then is the page stored, so that it holds both.
    EndTextEdit();
    CommitSelectedObject();
    CommitEditedPage(CurrentPageNumber);
    HWND preview = Panel(kPanelPrtPrevWnd);
    if (preview && IsWindowVisible(preview)) {
        // The print preview stands in place of the canvas, so leaving it for a task must bring the
        // canvas back.
        ShowWindow(preview, SW_HIDE);
        if (EditCanvasWindow)
            ShowWindow(EditCanvasWindow, SW_SHOW);
        PrintPreviewHidden = 1;
    }
    switch (n) {
    case 1:
        ActivatePageTask(0);
        break;
    case 2:
        ActivateTemplateTask();
        break;
    case 3:
        ActivateAnimationTask();
        break;
    case 4:
        ActivateEffectTask();
        break;
    case 5:
        // With several files the page range on the on-air panel is left as it is; otherwise it is
        // set again from the page count.
        ActivateOnAirTask(MultiFileMode ? 0 : 1);
        break;
    case 6:
        ActivateTextTask();
        break;
    case 7:
        ActivateShapeTask();
        break;
    case 8:
        ActivateImageTask();
        break;
    case 9:
        ActivateBackgroundTask();
        break;
    case 10:
        ActivateVideoTask();
        break;
    default:
        break;
    }
}

// Replaces the window recorded in *shown. A missing next window or the one already shown changes
// nothing, so a strip is never hidden without a successor.
void SwapStripWindow(HWND *shown, HWND next) {
    if (!next || next == *shown)
        return;
    if (*shown)
        ShowWindow(*shown, SW_HIDE);
    ShowWindow(next, SW_SHOW);
    BringWindowToTop(next);
    *shown = next;
}

// Passing 0 removes the cover; passing the present cover again has no effect.
void SetCanvasCover(HWND cover) {
    if (cover != CanvasCoverWindow) {
        // The canvas is invalidated because the area under the old cover needs painting, and the
        // clip region is dropped so that drawing is no longer limited by it.
        if (CanvasCoverWindow) {
            if (EditCanvasWindow)
                InvalidateRect(EditCanvasWindow, nullptr, FALSE);
            if (CanvasClipRegion) {
                DeleteObject(CanvasClipRegion);
                CanvasClipRegion = 0;
            }
            ShowWindow(CanvasCoverWindow, SW_HIDE);
        } else if (cover) {
            ShowWindow(cover, SW_SHOW);
            BringWindowToTop(cover);
        }
    }
    CanvasCoverWindow = cover;
}

// Shrinks the first extended panel in table order and stops there: 1 when one was shrunk, 0 when
// none was extended.
int ShrinkExtendedPanel() {
    struct Strip {
        int *extended;
        void (*shrink)(HWND);
        PanelIndex panel;
    };
    // The table holds the addresses of the flags, so the loop sees their present values, and each
    // shrink function gets its own panel's window.
    const Strip strips[] = {
        {&ClipWndExtended, ShrinkClipWnd, kPanelClipWnd},
        {&FshdWndExtended, ShrinkFshdWnd, kPanelFshdWnd},
        {&CshdWndExtended, ShrinkCshdWnd, kPanelCshdWnd},
        {&ImshWndExtended, ShrinkImshWnd, kPanelImshWnd},
        {&EshdWndExtended, ShrinkEshdWnd, kPanelEshdWnd},
        {&SshdWndExtended, ShrinkSshdWnd, kPanelSshdWnd},
        {&TshdWndExtended, ShrinkTshdWnd, kPanelTshdWnd},
        {&BshdWndExtended, ShrinkBshdWnd, kPanelBshdWnd},
        {&OutAniWndExtended, ShrinkOutAniWnd, kPanelOutAniWnd},
        {&FontSubWndExtended, ShrinkFontSubWnd, kPanelFontSubWnd},
        {&PgtpWndExtended, ShrinkPgtpWnd, kPanelPgtpWnd},
        {&VshdWndExtended, ShrinkVshdWnd, kPanelVshdWnd},
    };
    for (const Strip &strip : strips)
        if (*strip.extended) {
            strip.shrink(Panel(strip.panel));
            return 1;
        }
    return 0;
}

// Typical course of an activation: the trim window goes, the task is marked, an extended panel
// shrinks, the cover is removed, then the main panel and both strips are exchanged.
void ActivatePageTask(int redraw) {
    HideTrimWnd();
    SetCurrentTask(1);
    if (redraw) {
        DrawTab(TaskNumber, 0);
        TaskNumber = 1;
        DrawTab(1, 2);
    }
    ShrinkExtendedPanel();
    SetCanvasCover(0);
    ShowMainPanel(Panel(kPanelPageWnd));
    SwapStripWindow(&CurrentSecondBar, Panel(kPanelPageAttrWnd));
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelPgefWnd));
    RefreshTextToggleButton();
}

// Exchanges only the main panel; the second bar and the bottom strip stay as the previous task
// left them.
void ActivateTemplateTask() {
    HideTrimWnd();
    SetCurrentTask(2);
    RefreshTextToggleButton();
    ShrinkExtendedPanel();
    SetCanvasCover(0);
    ShowMainPanel(Panel(kPanelPgObjWnd));
}

void ActivateAnimationTask() {
    HideTrimWnd();
    SetCurrentTask(3);
    ShrinkExtendedPanel();
    RefreshTextToggleButton();
    // Runs before the panel is shown, so its controls already fit the page when it appears. It may
    // also disable tabs 4 and 5.
    CheckAnimationPage();
    SetCanvasCover(0);
    ShowMainPanel(Panel(kPanelAnimWnd));
    SwapStripWindow(&CurrentSecondBar, Panel(kPanelPageAttrWnd));
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelPgefWnd));
}

void ActivateEffectTask() {
    // No panel changes during animation editing; only the editor's toggle is reset.
    if (AnimationMode) {
        ResetEffectEditorToggle();
        return;
    }
    HideTrimWnd();
    RefreshTextToggleButton();
    StopAllSounds(1);
    SetCurrentTask(4);
    LoadEffectModePages();
    // The effect window goes over the canvas, while the right-hand column keeps the page panel.
    SetCanvasCover(Panel(kPanelEfftWnd));
    ShowMainPanel(Panel(kPanelPageWnd));
    SwapStripWindow(&CurrentSecondBar, Panel(kPanelPgtpWnd));
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelEshdWnd));
}

void ActivateOnAirTask(int rangeFlag) {
    if (AnimationMode)
        return;
    HideTrimWnd();
    RefreshTextToggleButton();
    SetCurrentTask(5);
    // A nonzero flag sets the range from the number of pages in the document; 0 keeps the range
    // already there.
    if (rangeFlag)
        SetOnAirPageRange(PageListCount(&PageStore));
    // Lifts any confinement of the pointer to a rectangle.
    ClipCursor(nullptr);
    ShrinkExtendedPanel();
    SetCanvasCover(0);
    ShowMainPanel(Panel(kPanelOnAirWnd));
    SwapStripWindow(&CurrentSecondBar, Panel(kPanelPgtpWnd));
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelEshdWnd));
}

void ActivateTextTask() {
    // With the text panel already up, the strips, the cover and the page flags are left alone.
    if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelFontWnd))
        return;
    HideTrimWnd();
    LastObjectTab = 6;
    ShrinkExtendedPanel();
    SetCanvasCover(0);
    ShowMainPanel(Panel(kPanelFontWnd));
    SwapStripWindow(&CurrentSecondBar, Panel(kPanelCshdWnd));
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelFshdWnd));
    int first, last;
    PagePositionFlags(&first, &last);
    FontPanelSetPageFlags(first, last);
    RefreshTextToggleButton();
    SetCurrentTask(6);
}

void ActivateShapeTask() {
    HideTrimWnd();
    LastObjectTab = 7;
    RefreshTextToggleButton();
    ShrinkExtendedPanel();
    SetCanvasCover(0);
    ShowMainPanel(Panel(kPanelShapeWnd));
    SwapStripWindow(&CurrentSecondBar, Panel(kPanelCshdWnd));
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelSshdWnd));
    // This task has one more window besides the panel and the strips, shown and raised here.
    if (HWND shapeType = Panel(kPanelShapeTypeWnd)) {
        ShowWindow(shapeType, SW_SHOW);
        BringWindowToTop(shapeType);
    }
    int first, last;
    PagePositionFlags(&first, &last);
    ShapePanelSetPageFlags(first, last);
    SetCurrentTask(7);
}

void ActivateImageTask() {
    // Recorded ahead of the early return, so it holds even when the image panel is already up.
    LastObjectTab = 8;
    if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelImgeWnd))
        return;
    RefreshTextToggleButton();
    SetCanvasCover(0);
    // Kept before ShowImageTaskPanels, which may change CurrentMainPanel; afterwards the old panel
    // could no longer be found to hide it.
    HWND previous = CurrentMainPanel;
    ShowImageTaskPanels();
    if (previous && previous != CurrentMainPanel)
        ShowWindow(previous, SW_HIDE);
    int first, last;
    PagePositionFlags(&first, &last);
    SetImgeEffectThumbsEnabled(first, last);
    SwapStripWindow(&CurrentSecondBar, Panel(kPanelCshdWnd));
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelClipWnd));
    SetCurrentTask(8);
}

void ActivateBackgroundTask() {
    if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelBkgrWnd))
        return;
    RefreshTextToggleButton();
    SetCanvasCover(0);
    // As in the image task: the old panel is remembered first and hidden only if another has taken
    // its place.
    HWND previous = CurrentMainPanel;
    ShowBackgroundTaskPanels();
    if (previous && previous != CurrentMainPanel)
        ShowWindow(previous, SW_HIDE);
    SetCurrentTask(9);
    SwapStripWindow(&CurrentSecondBar, Panel(kPanelCshdWnd));
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelBshdWnd));
}

void ActivateVideoTask() {
    HideTrimWnd();
    LastObjectTab = 10;
    RefreshTextToggleButton();
    ShrinkExtendedPanel();
    SetCanvasCover(0);
    ShowMainPanel(Panel(kPanelVideoWnd));
    // Only the bottom strip is exchanged; the second bar of the previous task stays.
    SwapStripWindow(&CurrentBottomStrip, Panel(kPanelVshdWnd));
    int first, last;
    PagePositionFlags(&first, &last);
    VideoWndSetAnimSlotsAllowed(first, last);
    SetCurrentTask(10);
}

// Not one of the ten tasks: TaskNumber, the selected tab and both strips keep their state.
void ShowPrintPanel() {
    ShrinkExtendedPanel();
    SetCanvasCover(0);
    ShowMainPanel(Panel(kPanelPrintWnd));
    HideTrimWnd();
}

// ---- The panel object ----------------------------------------------------------------------
int CommitSelectedObject() {
    // Without an object the texture panel's values are still applied, but the colour panel's are
    // taken back. The 0 tells the caller that nothing was committed.
    if (!PanelObject) {
        if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelTxtureWnd))
            TxturePanelApply();
        else if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelColorWnd))
            ColorPanelRevert();
        return 0;
    }
    // The colour or texture panel is settled first, so that its result is in place when the
    // object's own panel applies.
    if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelColorWnd))
        ColorPanelClose();
    else if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelTxtureWnd))
        TxturePanelApply();
    // The panel that owns the object, which need not be the one on screen: the colour panel may be
    // in front of it.
    HWND panel = PanelObjectPanel;
    if (IsObjectPanel(panel)) {
        if (panel == Panel(kPanelFontWnd))
            FontPanelApply();
        else if (panel == Panel(kPanelShapeWnd))
            ShapePanelApply();
        else if (panel == Panel(kPanelImgeWnd))
            ImgePanelApply();
        else
            VideoWndApply();
        // No redraw of the button while PanelObjectSwitching is set.
        if (!PanelObjectSwitching)
            RedrawApplyButton(panel);
    } else {
        // An unknown owner only brings up a message; the selection is ended all the same, so no
        // object stays half selected.
        ShowMessageEntry(EditCanvasWindow, 197, 198, MB_OK);
    }
    EndObjectSelection();
    return 1;
}

int CancelSelectedObject() {
    // Unlike the commit, this takes back both the colour and the texture panel, and does so even
    // without an object.
    if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelColorWnd))
        ColorPanelRevert();
    else if (CurrentMainPanel && CurrentMainPanel == Panel(kPanelTxtureWnd))
        TxturePanelRevert();
    if (!PanelObject)
        return 0;
    HWND panel = PanelObjectPanel;
    if (IsObjectPanel(panel)) {
        if (panel == Panel(kPanelFontWnd))
            FontPanelCancel(panel);
        else if (panel == Panel(kPanelShapeWnd))
            ShapePanelCancel(panel);
        else if (panel == Panel(kPanelImgeWnd))
            ImgePanelCancel(panel);
        else
            VideoWndCancel(panel);
        RedrawApplyButton(panel);
    } else {
        ShowMessageEntry(EditCanvasWindow, 197, 198, MB_OK);
    }
    EndObjectSelection();
    return 1;
}

void EndObjectSelection() {
    if (!PanelObject)
        return;
    // The bounds are taken while the objects are still selected; after deselecting there would be
    // no selection to measure.
    UpdateSelectionBounds();
    // Through the window's dirty list, so the frames come off the screen at the next update.
    AddDirtyRect(EditCanvasWindow, &SelectionRect, 0);
    if (SelectionCount < 2)
        DeselectObjectHandle(PanelObject);
    else
        DeselectAllObjects();
    CanvasSnapshotValid = 0;
    PageModified = 1;
    if (auto *object = static_cast<ObjectRecord *>(GlobalLock(PanelObject))) {
        // The handle is copied out and the object unlocked before the other block is locked.
        HGLOBAL followed = object->link.down.block;
        GlobalUnlock(PanelObject);
        if (auto *target = followed ? static_cast<ObjectRecord *>(GlobalLock(followed)) : nullptr) {
            // Clears this one bit and keeps the other flags; the object's rectangle is then
            // queued, since its look may depend on the bit.
            target->flags = static_cast<uint16_t>(target->flags & ~ObjectFollowed);
            RECT r;
            GetObjectRect(target, &r);
            GlobalUnlock(followed);
            AddDirtyRect(EditCanvasWindow, &r, 0);
        }
    }
    // Cleared only after the last use above and before UpdateWindow, which paints at once, so that
    // painting no longer finds a panel object.
    PanelObject = 0;
    PanelObjectPanel = 0;
    if (EditCanvasWindow)
        UpdateWindow(EditCanvasWindow);
}

// ---- Page-mode commands and the play range -------------------------------------------------
void EnablePageModeCommands(int enable) {
    const UINT state = enable ? MF_ENABLED : (MF_GRAYED | MF_DISABLED);
    if (HMENU bar = MainWindow ? GetMenu(MainWindow) : 0) {
        // Positions count from 0: this is the sixth entry of the menu bar, and below it the
        // twelfth entry of the first submenu.
        EnableMenuItem(bar, 5, MF_BYPOSITION | state);
        if (HMENU file = GetSubMenu(bar, 0))
            EnableMenuItem(file, 11, MF_BYPOSITION | state);
        for (UINT id : {111u, 112u, 115u, 91u, 92u})
            EnableMenuItem(bar, id, MF_BYCOMMAND | state);
    }
    // Only tabs 4 and 5 follow enable. With 0, tab 4 becomes 0 and tab 6 stays 1; with 1, all ten
    // are on.
    for (int i = 1; i <= kTaskTabCount; i++)
        TaskTabEnabled[i] = enable || (i != 4 && i != 5) ? 1 : 0;
    // Compared before the new value is stored. It is a plain comparison of numbers, so enable
    // should be 0 or 1.
    const int changed = PageModeCommandsEnabled != enable;
    PageModeCommandsEnabled = enable;
    // A change to a top-level entry does not show until the menu bar is drawn again.
    if (MainWindow)
        DrawMenuBar(MainWindow);
    // The set of enabled tabs may have changed, and only enabled ones get a tooltip.
    BuildTaskTooltips(TaskBar());
    if (changed && TaskBar())
        InvalidateRect(TaskBar(), nullptr, FALSE);
}

// Returns 0 only when the stored range already lies inside the dump. It returns -1 in animation
// editing, without a readable dump, or when a limit had to be moved.
int CheckPlayRangeAgainstDump() {
    if (AnimationMode)
        return -1;
    int count = 0, first = 0;
    if (!ReadPlayDumpPageRange(&count, &first))
        return -1;
    // Both ends count: first 3 and count 4 give last 6. A range of 1 to 9 then becomes 3 to 6 and
    // yields -1; a second call finds 3 to 6 in order and yields 0.
    const int last = first + count - 1;
    int from = static_cast<int>(DocumentPlaySettings.firstPage);
    int to = static_cast<int>(DocumentPlaySettings.lastPage);
    bool changed = false;
    // Changes the value in three places together: the local copy used by the later tests, the
    // on-air panel and the document's settings.
    auto setFrom = [&](int value) {
        from = value;
        SetOnAirFromPage(value);
        DocumentPlaySettings.firstPage = static_cast<uint32_t>(value);
        changed = true;
    };
    auto setTo = [&](int value) {
        to = value;
        SetOnAirToPage(value);
        DocumentPlaySettings.lastPage = static_cast<uint32_t>(value);
        changed = true;
    };
    if (from < first)
        setFrom(first);
    if (from > last)
        setFrom(last);
    if (to > last)
        setTo(last);
    if (to < first)
        setTo(first);
    // A corrected range is not accepted in the same call; the panel now shows the new numbers and
    // the caller gets -1.
    if (changed)
        return -1;
    // The range fits: the page scroll is set to it, and an extended panel and the canvas cover are
    // put away.
    SetOnAirPageScroll(from, to);
    ShrinkExtendedPanel();
    SetCanvasCover(0);
    return 0;
}
