// The option panel of the top-right slot ("GridWnd"): the guide-line mode, the selection's
// object-type filter, the grid view mode and the animation switch as picture buttons, each
// changed through a drop-down list of pictures ("GridDropBtnWnd"), and a tab leading to the
// arrangement panel. A choice goes through the View menu's own handlers, which redraw this
// panel's buttons, so the menu and the panel never disagree.
#include <cstdio>

#include "core/document/page_store.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

namespace {

// The panel keeps a margin of 3 pixels on each side around the area DrawTab composes: 286 - 6 =
// 280 and 72 - 6 = 66. A new panel size needs those numbers changed too.
constexpr int kPanelWidth = 286;
constexpr int kPanelHeight = 72;
constexpr int kButtonCount = 5;
// Button ids run from 1 and table indexes from 0, so the tab is id 5 and row 4. It is the one
// button without a setting or a list.
constexpr int kTabButton = 5;
constexpr int kItemWidth = 60;
constexpr int kItemHeight = 40;
// Room for the longest list, the six guide-line values. DropList::items has this fixed size, so a
// setting with more values needs it raised first.
constexpr int kMaxItems = 6;

// The pictures of each setting's values, by button 1..4.
const char *const kAlignStems[] = {"NONE", "LIN1", "LIN2", "LIN3", "LIN4", "LIN5"};
const char *const kFilterStems[] = {"ALLO", "TEXT", "SHAP", "IMAG", "VIDEO"};
// The index is the ViewGridMode value, whose bits the overlays test one by one: 1 shows the
// title-safe frame, 2 the dots, 3 both.
const char *const kGridStems[] = {"NONE", "SAF1", "SAF2", "SAF3"};
const char *const kAnimateStems[] = {"DISABLE", "ENABLE"};

// One setting as the list sees it. The index of a stem is the setting's value, the item's id and
// its row in the list, so reordering stems changes what a choice stores.
struct SettingKind {
    const char *const *stems;
    int count;
    int tooltipSection;
};
// Indexed by button id less one. Each count must equal the length of its stem array, since
// ValuePicture uses it as the bound.
const SettingKind kKinds[4] = {
    {kAlignStems, 6, kTooltipPopupGuide},
    {kFilterStems, 5, kTooltipPopupSelect},
    {kGridStems, 4, kTooltipPopupSafety},
    {kAnimateStems, 2, kTooltipPopupAnimate},
};

HINSTANCE GridInstance = 0;
HWND GridPanel = 0;
ButtonEntry GridButtons[kButtonCount];
// The press, hover and drag state that EditPanelMessage keeps for this panel; WM_CREATE fills it
// and WM_DESTROY clears it.
EditPanelRules GridRules;

// Setting buttons are 60 wide at a pitch of 63: x is 4, 67, 130 and 193, the last ending at 253,
// just before the tab at 256. The table is a parameter because GridWndButtonTableInfo fills its
// own copy without a window.
void LayoutGridButtons(ButtonEntry *table) {
    for (int id = 1; id <= 4; id++)
        table[id - 1] = ButtonEntry{0, 0, 4 + 63 * (id - 1), 24, 60, 40, 0};
    table[kTabButton - 1] = ButtonEntry{0, 0, 256, 2, 28, 34, 0};
}

// The current value of button b's setting (1..4).
int SettingValue(int b) {
    switch (b) {
    case 1:
        return AlignmentLineMode;
    case 2:
        return SelectObjectTypeMode;
    case 3:
        return ViewGridMode;
    default:
        return EditAnimationSwitch ? 1 : 0;
    }
}

// Stores the value only; menus and canvas follow when ApplyGridDropChoice runs.
void SetSettingValue(int b, int value) {
    switch (b) {
    case 1:
        AlignmentLineMode = value;
        break;
    case 2:
        SelectObjectTypeMode = value;
        break;
    case 3:
        ViewGridMode = value;
        break;
    default:
        EditAnimationSwitch = value ? 1 : 0;
        break;
    }
}

char LookLetter(int look) {
    return look == kEditPanelLookFocus ? 'F' : look == kEditPanelLookSelected ? 'S' : 'N';
}

// "GRID\<stem><N|F|S>.BMP" of button b's value v; false when v has no picture.
bool ValuePicture(int b, int value, int look, char *out, size_t size) {
    // For example, button 1 with value 2 in the focus look gives "GRID\LIN2F.BMP". A value outside
    // the table yields no name, and the callers then draw nothing.
    const SettingKind &k = kKinds[b - 1];
    if (value < 0 || value >= k.count)
        return false;
    std::snprintf(out, size, "GRID\\%s%c.BMP", k.stems[value], LookLetter(look));
    return true;
}

// The tab: the shade of the grid panel's tab and the two labels, the upper one reacting
// since it leads to the arrangement panel.
void DrawTab(HDC dc, int focus) {
    // The tab is composed in memory and copied back in one step, so the shade and labels don't
    // flicker on the screen. The bitmap's origin is panel point (3, 3), so x 258 here is x 261 on
    // the panel.
    HDC work = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 280, 66);
    if (work && bitmap) {
        HGDIOBJ old = SelectObject(work, bitmap);
        // The shade goes over what is already there, so the present pixels are fetched first. This
        // also preserves the setting buttons, which lie within the copied area.
        BitBlt(work, 0, 0, 280, 66, dc, 3, 3, SRCCOPY);
        DrawMenuResShadeOverlay(work, "GRID\\TABGRID.BMP", 255, 0, 30, 66, 258, 3);
        DrawPanelBitmap(work, focus ? "GRID\\GRUPFOCUS.BMP" : "GRID\\GRUPNORMAL.BMP", 258, 3);
        DrawPanelBitmap(work, "GRID\\GRIDNORMAL.BMP", 258, 38);
        BitBlt(dc, 3, 3, 280, 66, work, 0, 0, SRCCOPY);
        // A bitmap can't be deleted while it is selected into a DC, so the old one goes back
        // before the clean-up.
        SelectObject(work, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (work)
        DeleteDC(work);
}

// Shared by painting, which has a DC from BeginPaint, and by DrawGridWndButton, which gets its
// own. The index counts from 0, and an unknown look or index draws nothing.
void DrawGridButtonOnDc(HDC dc, int look, int index) {
    if (look != kEditPanelLookNormal && look != kEditPanelLookFocus && look != kEditPanelLookSelected)
        return;
    if (index == kTabButton - 1) {
        // The tab has no selected picture: a press on it switches panels at once.
        if (look != kEditPanelLookSelected)
            DrawTab(dc, look == kEditPanelLookFocus);
        return;
    }
    if (index < 0 || index > 3)
        return;
    char picture[64];
    if (ValuePicture(index + 1, SettingValue(index + 1), look, picture, sizeof picture))
        DrawButtonOnDc(&GridButtons[index], picture, dc);
}

// Adapter for EditPanelRules::drawButton: the rules count buttons from 1, DrawGridWndButton from
// 0.
void DrawRuleButton(HWND panel, int id, int look) {
    DrawGridWndButton(panel, look, id - 1);
}

void PaintGridPanel(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // The background covers everything, so it comes first. The tab is the last button drawn
    // because it copies the finished pixels beneath it.
    PaintPanelTextureBackground(window, dc, kPanelWidth, kPanelHeight);
    DrawPanelBitmap(dc, "GRID\\GUSE.BMP", 10, 4);
    DrawPanelBitmap(dc, "GRID\\ANIM.BMP", 184, 4);
    for (int i = 0; i < kButtonCount; i++)
        DrawGridButtonOnDc(dc, kEditPanelLookNormal, i);
    EndPaint(window, &ps);
}

// ---- The drop-down list ---------------------------------------------------------------------
struct DropList {
    HWND window = 0;
    int button = 0; // 1..4
    int count = 0;
    // The value when the list opened. A release compares against this, since the setting itself
    // has already been overwritten by then.
    int openingValue = 0;
    int pressed = 0; // item ids are the values; -1 none
    int hover = -1;
    // 1 while the pointer is off the pressed item with the button held, so the looks are swapped
    // only on crossing its edge.
    int leftPressed = 0;
    ButtonEntry items[kMaxItems] = {};
    HWND tooltips[4] = {};
};
DropList List;

int HitItem(int x, int y) {
    for (int i = 0; i < List.count; i++)
        if (PointInButtonRect(x, y, &List.items[i]))
            return i;
    // The miss value is -1 because 0 is a real item, the setting's first value.
    return -1;
}

void DrawItem(int item, int look) {
    if (!List.window || item < 0 || item >= List.count)
        return;
    char picture[64];
    if (ValuePicture(List.button, item, look, picture, sizeof picture))
        DrawPanelButton(&List.items[item], picture, List.window);
}

int CurrentItem() {
    return SettingValue(List.button);
}

// Does nothing when no list is open, so callers need not check. DestroyWindow runs WM_DESTROY
// before it returns, so List.button is 0 afterwards and anything that needs it must come first.
void CloseDropList() {
    if (!List.window)
        return;
    HWND window = List.window;
    ConfineCursorToWindow(0);
    DestroyWindow(window);
}

void CreateListTooltips(HWND window) {
    // One tooltip control is made for each setting, but OnListMouseMove relays only to the one of
    // the open button. The others stay silent.
    for (int kind = 0; kind < 4; kind++) {
        HWND tip =
            CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, window, 0, GridInstance, nullptr);
        List.tooltips[kind] = tip;
        if (!tip)
            continue;
        for (int i = 0; i < kKinds[kind].count; i++) {
            TOOLINFOA ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = window;
            ti.uId = static_cast<UINT>(i + 1);
            // Tool i covers the row of item i: item 2 spans y 80 to 121, the extra pixel
            // overlapping the next row.
            ti.rect = RECT{0, kItemHeight * i, kItemWidth + 1, kItemHeight * (i + 1) + 1};
            ti.hinst = GridInstance;
            ti.lpszText = const_cast<char *>(TooltipSlotText(kKinds[kind].tooltipSection, i));
            SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
}

void PaintDropList(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    for (int i = 0; i < List.count; i++) {
        char picture[64];
        const int look = i == CurrentItem() ? kEditPanelLookSelected : kEditPanelLookNormal;
        if (ValuePicture(List.button, i, look, picture, sizeof picture))
            DrawButtonOnDc(&List.items[i], picture, dc);
    }
    EndPaint(window, &ps);
}

void OnListMouseMove(HWND window, WPARAM keys, LPARAM lParam) {
    // The cast to short keeps the sign: a word of 65535 becomes -1, a point left of or above the
    // list.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    // The index is valid because List.button stays 1 to 4 for as long as the list window takes
    // mouse input.
    if (HWND tip = List.tooltips[List.button - 1])
        RelayToTooltip(window, WM_MOUSEMOVE, keys, lParam, tip);
    const int hit = HitItem(x, y);
    const int current = CurrentItem();
    if (keys & MK_LBUTTON) {
        // A press that began on no item, or on the current one, has no looks to swap: the current
        // item already looks selected.
        if (List.pressed < 0 || List.pressed == current)
            return;
        // Exactly one item looks selected during a press. With value 0 current and item 2 held,
        // leaving item 2 makes it normal and 0 selected again; coming back reverses both.
        if (hit != List.pressed && !List.leftPressed) {
            DrawItem(List.pressed, kEditPanelLookNormal);
            DrawItem(current, kEditPanelLookSelected);
            List.leftPressed = 1;
        } else if (hit == List.pressed && List.leftPressed) {
            DrawItem(List.pressed, kEditPanelLookSelected);
            DrawItem(current, kEditPanelLookNormal);
            List.leftPressed = 0;
        }
        return;
    }
    if (hit == List.hover)
        return;
    // The current item takes no hover look, so it stays marked as the present choice.
    if (List.hover >= 0 && List.hover != current)
        DrawItem(List.hover, kEditPanelLookNormal);
    List.hover = hit;
    if (hit >= 0 && hit != current)
        DrawItem(hit, kEditPanelLookFocus);
}

void OnListButtonDown(LPARAM lParam) {
    const int hit = HitItem(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    List.pressed = hit;
    List.leftPressed = 0;
    const int current = CurrentItem();
    // A preview only: the setting changes on release, so a press dragged away can still be
    // dropped.
    if (hit >= 0 && hit != current) {
        DrawItem(hit, kEditPanelLookSelected);
        DrawItem(current, kEditPanelLookNormal);
    }
}

void OnListButtonUp(LPARAM lParam) {
    const int hit = HitItem(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    const int pressed = List.pressed;
    List.pressed = -1;
    List.leftPressed = 0;
    // A release off the items chooses nothing and leaves the list open.
    if (hit < 0)
        return;
    // A choice needs press and release on the same item. Pressed on 1 and released on 3, item 3
    // merely lights up.
    if (hit != pressed) {
        DrawItem(hit, kEditPanelLookFocus);
        List.hover = hit;
        return;
    }
    SetSettingValue(List.button, hit);
    // Choosing the value already in force closes the list without marking the page modified or
    // running a menu handler.
    if (hit != List.openingValue) {
        PageModified = 1;
        // Must run before CloseDropList, which resets the List.button it reads.
        ApplyGridDropChoice();
    }
    CloseDropList();
}

LRESULT CALLBACK GridDropBtnWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        List.window = window;
        // The pointer stays in the list until a choice, Esc or the right button.
        ConfineCursorToWindow(window);
        // This message arrives inside CreateWindowExA, so List.count must already be set by
        // OpenGridDropList.
        for (int i = 0; i < List.count; i++)
            List.items[i] = ButtonEntry{0, 0, 0, kItemHeight * i, kItemWidth, kItemHeight, 0};
        CreateListTooltips(window);
        return 0;
    case WM_PAINT:
        PaintDropList(window);
        return 0;
    case WM_ERASEBKGND:
        // The items fill the whole client area, so erasing it would only cause flicker.
        return 1;
    case WM_MOUSEMOVE:
        OnListMouseMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnListButtonDown(lParam);
        return 0;
    case WM_LBUTTONUP:
        OnListButtonUp(lParam);
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        CloseDropList();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            CloseDropList();
        return 0;
    case WM_CANCELMODE:
        CloseDropList();
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return 1;
    case WM_DESTROY:
        // However the list goes, the pointer is free again.
        if (ConfinedCursorWindow() == window)
            ConfineCursorToWindow(0);
        for (HWND &tip : List.tooltips) {
            if (tip && IsWindow(tip))
                DestroyWindow(tip);
            tip = 0;
        }
        List.window = 0;
        List.button = 0;
        List.count = 0;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Registered when first needed (again after the layer restarts: a second registration of the
// same class is refused and changes nothing).
void RegisterDropListClass() {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = GridDropBtnWndProc;
    wc.hInstance = GridInstance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "GridDropBtnWnd";
    RegisterClassA(&wc);
}

// ---- The panel ------------------------------------------------------------------------------
LRESULT CALLBACK GridWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Runs before the shared rules see the press, so it also covers a press that starts a panel
    // drag.
    if (message == WM_LBUTTONDOWN)
        CancelResizeMode();
    EditPanelEvent event;
    int id;
    if (EditPanelMessage(&GridRules, window, message, wParam, lParam, &event, &id)) {
        switch (event) {
        case kEditPanelPress:
            if (id == kTabButton)
                ShowLayerWnd(); // the slot changes on the press
            else
                DrawGridWndButton(window, kEditPanelLookSelected, id - 1);
            break;
        case kEditPanelClick:
            if (id != kTabButton)
                OpenGridDropList(window, id);
            // The rules leave this last step to the panel, so that the pending modes end after its
            // own handling.
            EditPanelEndRelease();
            break;
        case kEditPanelReleaseAway:
            EditPanelEndRelease();
            break;
        default:
            break;
        }
        return message == WM_SETCURSOR ? 1 : 0;
    }
    switch (message) {
    case WM_CREATE:
        LayoutGridButtons(GridButtons);
        // Filled before the tooltip is created, because CreateEditPanelTooltip reads the button
        // table and count from it. The zeros after the drawing function are the tooltip and the
        // tracking state.
        GridRules =
            EditPanelRules{GridButtons, kButtonCount, 117, 1, DrawRuleButton, 0, 0, 0, 0, 0, POINT{0, 0}};
        CreateEditPanelTooltip(&GridRules, window, kTooltipGrid);
        return 0;
    case WM_PAINT:
        PaintGridPanel(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SHOWWINDOW:
        // A list does not outlive its panel's place on the screen.
        if (!wParam)
            CloseDropList();
        return 0;
    case WM_DESTROY:
        CloseDropList();
        EditPanelForget(&GridRules, window);
        // The handle is cleared only if it still names this window, so a newer panel's handle
        // survives.
        if (GridPanel == window)
            GridPanel = 0;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Prefers the handle this module created and falls back to the shared panel table when there is
// none.
HWND SlotPanel(HWND own, PanelIndex index) {
    return own ? own : PanelWindows[index];
}

void BringSlotPanelUp(HWND panel) {
    if (!panel)
        return;
    ShowWindow(panel, SW_SHOW);
    // Changes only the stacking order. The panels share one slot, so the one on top is the one
    // seen, and the others are not hidden here.
    SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BringWindowToTop(panel);
}

} // namespace

void RegisterGridWnd(HINSTANCE instance) {
    GridInstance = instance;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = GridWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "GridWnd";
    RegisterClassA(&wc);
}

HWND CreateGridWnd(HINSTANCE instance, HWND mainWindow) {
    GridInstance = instance;
    GridPanel = CreateWindowExA(0, "GridWnd", "GridWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 0, kPanelWidth,
                                kPanelHeight, mainWindow, 0, instance, nullptr);
    return GridPanel;
}

void ShowGridWnd() {
    BringSlotPanelUp(SlotPanel(GridPanel, kPanelGridWnd));
    // The choice is recorded even when no panel exists yet, and before the menu check is updated:
    // 1 for this panel, 0 for the arrangement panel.
    TopRightPanelChoice = 1;
    UpdateGroupOptionMenuCheck(MainWindow);
}

void ShowLayerWnd() {
    BringSlotPanelUp(PanelWindows[kPanelLayerWnd]);
    TopRightPanelChoice = 0;
    UpdateGroupOptionMenuCheck(MainWindow);
}

void RedrawGridWndButtons(HWND gridPanel) {
    if (!gridPanel)
        return;
    for (int i = 0; i < kButtonCount; i++)
        DrawGridWndButton(gridPanel, kEditPanelLookNormal, i);
}

void DrawGridWndButton(HWND panel, int look, int index) {
    if (!panel || index < 0 || index >= kButtonCount)
        return;
    HDC dc = GetDC(panel);
    if (!dc)
        return;
    DrawGridButtonOnDc(dc, look, index);
    ReleaseDC(panel, dc);
}

void OpenGridDropList(HWND panel, int button) {
    if (button < 1 || button > 4 || !panel)
        return;
    // An open list must go before List is filled: its WM_DESTROY would otherwise wipe the new
    // button and count.
    CloseDropList();
    if (button == 4)
        EditAnimationSwitch = EditAnimationSwitch ? 1 : 0;
    RegisterDropListClass();
    const ButtonEntry &row = GridButtons[button - 1];
    // The list hangs from the button's lower edge: for button 3, (130, 24 + 40) = (130, 64) in the
    // panel. A popup is placed in screen coordinates, hence the conversion.
    POINT corner{row.x, row.y + 40};
    ClientToScreen(panel, &corner);
    List.button = button;
    List.count = kKinds[button - 1].count;
    List.openingValue = SettingValue(button);
    List.pressed = -1;
    List.hover = -1;
    List.leftPressed = 0;
    HWND window = CreateWindowExA(0, "GridDropBtnWnd", "", WS_POPUP, corner.x, corner.y, kItemWidth,
                                  kItemHeight * List.count, panel, 0, GridInstance, nullptr);
    if (!window) {
        // No list: the setting stays as it is.
        List.button = List.count = 0;
        return;
    }
    BringWindowToTop(window);
    ShowWindow(window, SW_SHOW);
    // With the focus here, Esc reaches the list. A panel that loses the focus this way draws its
    // buttons normal and drops its hover.
    SetFocus(window);
}

// Works on the open list's button, so it has no effect once the list has closed and the button is
// 0. The animation switch has no menu handler here and is only stored as 0 or 1.
void ApplyGridDropChoice() {
    const int value = SettingValue(List.button);
    switch (List.button) {
    case 1:
        SetAlignmentLineMenu(MainWindow, value);
        break;
    case 2:
        SetSelectObjectTypeMenu(MainWindow, value);
        break;
    case 3:
        SetViewGridMenu(MainWindow, value);
        break;
    case 4:
        EditAnimationSwitch = value ? 1 : 0;
        break;
    default:
        break;
    }
}

HWND GridDropListWindow() {
    return List.window;
}

PanelButtonTableInfo GridWndButtonTableInfo() {
    // Static because the returned description points into these arrays. They are separate from
    // GridButtons, so the call works before a panel exists.
    static ButtonEntry rows[kButtonCount];
    static const char *const stems[kButtonCount] = {"GRID\\LIN1", "GRID\\ALLO", "GRID\\SAF1", "GRID\\ENABLE",
                                                    "GRID\\TABGRID"};
    LayoutGridButtons(rows);
    return PanelButtonTableInfo{"GridWnd", kPanelWidth, kPanelHeight, rows, kButtonCount, 1, stems};
}
