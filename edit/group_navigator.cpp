// The group navigator ("GrupNavWnd"): steps through the objects of one group of the current
// page, first, previous, next, last, with wrap at both ends. The object it stands on is drawn
// over everything else (the canvas paint draws it last, the hit test tries it first); a
// button raises it to the front of its group, another asks the group picker for a group.
// Membership is exact equality of group masks, so a mask of several bits is a group of its
// own and never indexes past the eleven group slots.
#include <bit>
#include <cstdio>
#include <string>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/object_renderer.h"

namespace {

constexpr int kNavWidth = 286;
constexpr int kNavHeight = 72;
constexpr int kNavButtonCount = 7; // buttons with pictures; rows 8 and 9 are the two fields
constexpr int kNavRowCount = 9;
constexpr int kPositionFieldId = 8;
constexpr int kGroupFieldId = 9;

ButtonEntry NavRows[kNavRowCount] = {
    {0, 0, 6, 40, 35, 28, 0},   {0, 0, 43, 40, 35, 28, 0},  {0, 0, 80, 40, 35, 28, 0},
    {0, 0, 117, 40, 35, 28, 0}, {0, 0, 154, 40, 35, 28, 0}, {0, 0, 160, 4, 120, 30, 0},
    {0, 0, 200, 38, 80, 30, 0}, {0, 0, 40, 8, 30, 22, 0},   {0, 0, 85, 8, 30, 22, 0},
};
const char *const kNavStems[kNavButtonCount] = {
    "OBJLIST\\FIRST", "OBJLIST\\PREV", "OBJLIST\\NEXT",  "OBJLIST\\LAST",
    "OBJLIST\\UPOO",  "OBJLIST\\GRUP", "OBJLIST\\CLOSE",
};

// The two parts of the navigation state the canvas does not read.
int NavPosition = 0;
int NavPage = 0;

HWND NavWindow = 0;
HWND PositionField = 0;
HWND GroupField = 0;

void DrawNavButton(HWND panel, int id, int look) {
    if (id < 1 || id > kNavButtonCount)
        return;
    const char suffix = look == kEditPanelLookFocus ? 'F' : look == kEditPanelLookSelected ? 'S' : 'N';
    char name[64];
    std::snprintf(name, sizeof name, "%s%c.BMP", kNavStems[id - 1], suffix);
    DrawPanelButton(&NavRows[id - 1], name, panel);
}

EditPanelRules NavRules = {NavRows, kNavRowCount, 0, 1, DrawNavButton, 0, 0, 0, 0, 0, {0, 0}};

int LowestBitNumber(uint32_t mask) {
    return mask ? std::countr_zero(mask) : 0;
}

uint16_t ObjectMask(HGLOBAL object) {
    LockedBlock<ObjectRecord> o(object);
    return o ? o->groupMask : 0;
}

// The group mask compared with an object's 16-bit mask: a navigated mask above 16 bits
// matches no object.
bool MaskMatches(HGLOBAL object, uint32_t mask) {
    LockedBlock<ObjectRecord> o(object);
    return o && o->groupMask == mask;
}

void SetObjectNext(HGLOBAL object, HGLOBAL next) {
    LockedBlock<ObjectRecord> o(object);
    if (o)
        o->next = next;
}

HGLOBAL ObjectNext(HGLOBAL object) {
    LockedBlock<ObjectRecord> o(object);
    return o ? o->next : 0;
}

void PaintNavigator(HWND window, HDC dc) {
    PaintPanelTextureBackground(window, dc, kNavWidth, kNavHeight);
    DrawPanelBitmap(dc, "OBJLIST\\OBJ.BMP", 2, 7);
    DrawPanelBitmap(dc, "OBJLIST\\PER.BMP", 73, 7);
    DrawPanelBitmap(dc, "OBJLIST\\GRUP.BMP", 118, 7);
    for (int id = 1; id <= kNavButtonCount; id++)
        DrawButtonOnDc(&NavRows[id - 1], (std::string(kNavStems[id - 1]) + "N.BMP").c_str(), dc);
}

// The whole panel at once (after every release over it).
void RepaintNavigator(HWND window) {
    HDC dc = GetDC(window);
    if (dc) {
        PaintNavigator(window, dc);
        ReleaseDC(window, dc);
    }
    NavRules.hot = 0;
    ShowGroupNavigationFields();
}

void OnNavButton(HWND window, int id) {
    switch (id) {
    case 1:
    case 2:
    case 3:
    case 4:
        StepGroupNavigation(id);
        break;
    case 5:
        if (MoveNavigatedObjectToGroupFront(GroupNavHighlightObject)) {
            StartGroupNavigation(GroupNavGroupMask);
            PageModified = 1;
        }
        break;
    case 6:
        OpenGroupPickerForPanel(window);
        break;
    case 7:
        if (GroupNavGroupMask) {
            ResetGroupNavigation();
            ShowWindow(window, SW_HIDE);
            RedrawCanvas();
        } else {
            ShowWindow(window, SW_HIDE);
        }
        break;
    default:
        break;
    }
}

HWND MakeField(HWND parent, HINSTANCE instance, int row) {
    const ButtonEntry &r = NavRows[row - 1];
    return CreateWindowExA(WS_EX_CLIENTEDGE, "STATIC", "0", WS_CHILD | WS_VISIBLE | SS_CENTER, r.x, r.y,
                           r.width, r.height, parent, static_cast<HMENU>(row), instance, nullptr);
}

LRESULT CALLBACK GrupNavWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        NavWindow = window;
        HINSTANCE instance = reinterpret_cast<const CREATESTRUCTA *>(lParam)->hInstance;
        PositionField = MakeField(window, instance, kPositionFieldId);
        GroupField = MakeField(window, instance, kGroupFieldId);
        NavRules.pressed = NavRules.hot = NavRules.leftPressed = NavRules.dragging = 0;
        NavRules.tooltip = 0;
        CreateEditPanelTooltip(&NavRules, window, kTooltipGrupNav);
        return 0;
    }
    case WM_DESTROY:
        if (NavRules.tooltip)
            DestroyWindow(NavRules.tooltip);
        NavRules.tooltip = 0;
        ReleasePanelHover(window);
        if (window == NavWindow)
            NavWindow = PositionField = GroupField = 0;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc)
            PaintNavigator(window, dc);
        EndPaint(window, &ps);
        ShowGroupNavigationFields();
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // No help from here: every key goes on, to the live control panel while playing.
        if (PlayingFlag) {
            if (HWND control = PanelWindows[kPanelOAControlWnd])
                return SendMessageA(control, message, wParam, lParam);
            return 0;
        }
        return EditCanvasWindow ? SendMessageA(EditCanvasWindow, message, wParam, lParam) : 0;
    case WM_LBUTTONDOWN: {
        // The navigator is not dragged: a press beside its buttons does nothing.
        const int x = static_cast<int16_t>(LOWORD(lParam));
        const int y = static_cast<int16_t>(HIWORD(lParam));
        if (!HitTestButtons(NavRows, x, y, kNavButtonCount, 1))
            return 0;
        break;
    }
    default:
        break;
    }
    EditPanelEvent event = kEditPanelNothing;
    int id = 0;
    if (EditPanelMessage(&NavRules, window, message, wParam, lParam, &event, &id)) {
        if (event == kEditPanelPress)
            DrawNavButton(window, id, kEditPanelLookSelected);
        if (message == WM_LBUTTONUP) {
            if (event == kEditPanelClick)
                OnNavButton(window, id);
            if (event == kEditPanelClick || event == kEditPanelReleaseAway)
                EditPanelEndRelease();
            RepaintNavigator(window);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- Window --------------------------------------------------------------------------------
void RegisterGrupNavWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = GrupNavWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "GrupNavWnd";
    RegisterClassA(&wc);
}

HWND CreateGrupNavWnd(HINSTANCE instance, HWND mainWindow) {
    return CreateWindowExA(0, "GrupNavWnd", "GrupNavWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 0, kNavWidth,
                           kNavHeight, mainWindow, 0, instance, nullptr);
}

PanelButtonTableInfo GrupNavWndButtonTableInfo() {
    return {"GrupNavWnd", kNavWidth, kNavHeight, NavRows, kNavButtonCount, 1, kNavStems};
}

void ShowGroupNavigator() {
    HWND window = PanelWindows[kPanelGrupNavWnd];
    if (!window)
        return;
    ShowWindow(window, SW_SHOW);
    BringWindowToTop(window);
}

// ---- Navigation ----------------------------------------------------------------------------
void GetGroupNavigationState(GroupNavigationState *out) {
    if (!out)
        return;
    *out =
        GroupNavigationState{GroupNavGroupMask,       NavPosition, GroupNavGroupCount, GroupNavHighlightMode,
                             GroupNavHighlightObject, NavPage};
}

int StartGroupNavigation(uint32_t mask) {
    GroupNavGroupMask = mask;
    GroupNavHighlightMode = 1;
    NavPosition = 1;
    GroupNavGroupCount = CountObjectsInGroupMask(mask);
    NavPage = CurrentPageNumber;
    return GroupNavGroupCount;
}

void BeginGroupNavigation(uint32_t mask) {
    StartGroupNavigation(mask);
    if (NavWindow)
        for (int id = 1; id <= kNavButtonCount; id++)
            DrawNavButton(NavWindow, id, kEditPanelLookNormal);
    ShowGroupNavigationFields();
    StepGroupNavigation(1);
}

void StepGroupNavigation(int direction) {
    if (GroupNavGroupCount == 0 || !GroupNavHighlightMode)
        return;
    if (direction == 3)
        NavPosition++;
    else if (direction == 2)
        NavPosition--;
    else if (direction == 4)
        NavPosition = GroupNavGroupCount;
    else
        NavPosition = 1;
    if (NavPosition > GroupNavGroupCount)
        NavPosition = 1;
    if (NavPosition < 1)
        NavPosition = GroupNavGroupCount;
    HighlightNavigatedObject();
}

void HighlightNavigatedObject() {
    // Past the group's end (members left the group by other means) nothing is found and the
    // highlight stays as it was.
    HGLOBAL found = GetNthObjectOfGroupMask(GroupNavGroupMask, NavPosition);
    if (!found)
        return;
    GroupNavHighlightObject = found;
    GroupNavHighlightMode = 1;
    if (EditCanvasWindow) {
        if (HDC dc = GetDC(EditCanvasWindow)) {
            RenderObjectIfVisible(dc, nullptr, CurrentPage.objectHead, found, 0, 1);
            ReleaseDC(EditCanvasWindow, dc);
        }
    }
    // The next paint recomposes, so the previous highlight goes back to its place.
    CanvasSnapshotValid = 0;
}

int MoveNavigatedObjectToGroupFront(HGLOBAL object) {
    HGLOBAL head = CurrentPage.objectHead;
    if (GroupNavGroupCount < 2 || !object || NavPosition == 1 || object == head)
        return 0;
    HGLOBAL p = FindPrevObject(object);
    HGLOBAL f = GetNthObjectOfGroupMask(GroupNavGroupMask, 1);
    // Not in the chain, or no member left: nothing to relink.
    if (!p || !f || f == object)
        return 0;
    HGLOBAL q = FindPrevObject(f);
    HGLOBAL after = ObjectNext(object);
    if (q)
        SetObjectNext(q, object);
    else
        CurrentPage.objectHead = object;
    // When the object directly follows f, f's link is the one just taken: p is f.
    SetObjectNext(p, after);
    SetObjectNext(object, f);
    return 1;
}

void ResetGroupNavigation() {
    GroupNavGroupMask = 0;
    NavPosition = 0;
    GroupNavHighlightMode = 0;
    GroupNavHighlightObject = 0;
    ShowGroupNavigationFields();
}

void ShowGroupNavigationFields() {
    char text[16];
    if (PositionField) {
        std::snprintf(text, sizeof text, "%d", NavPosition);
        SetWindowTextA(PositionField, text);
    }
    if (GroupField) {
        std::snprintf(text, sizeof text, "%d", LowestBitNumber(GroupNavGroupMask));
        SetWindowTextA(GroupField, text);
    }
}

int CountObjectsInGroupMask(uint32_t mask) {
    int count = 0;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead))
        if (MaskMatches(h, mask))
            count++;
    return count;
}

HGLOBAL GetNthObjectOfGroupMask(uint32_t mask, int n) {
    if (n < 1)
        return 0;
    int count = 0;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead))
        if (MaskMatches(h, mask) && ++count == n)
            return h;
    return 0;
}

void MarkGroupsUsedOnPage(int used[kGroupSlotCount]) {
    for (int i = 0; i < kGroupSlotCount; i++)
        used[i] = 0;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        const int group = GroupNumberOfMask(ObjectMask(h));
        if (group >= 0 && group < kGroupSlotCount)
            used[group] = 1;
    }
}
