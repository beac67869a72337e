// The group panel of the top-right slot ("LayerWnd"): the twelve group commands as picture
// buttons and a tab leading back to the option panel. Whatever starts a group command (these
// buttons, the Group menu, Ctrl + F1..F12), OpenGroupCommandPanel decides what opens: the
// group picker, or the group navigator for command 12.
#include <cstdio>

#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

// DrawTab relies on this size: a border of 3 pixels on each side of 286 x 72 leaves the 280 x 66
// area it copies out and back.
constexpr int kPanelWidth = 286;
constexpr int kPanelHeight = 72;
// Button ids start at 1 and row id - 1 of the table belongs to id, so the tab's id equals the
// count and its row is the last.
constexpr int kButtonCount = 13;
constexpr int kTabButton = 13;
constexpr int kMoveToCommand = 11;
constexpr int kNavigateCommand = 12;

// Indexed by id - 1, so the order must match the command numbers; a letter for the look is
// appended to each stem.
const char *const kCommandStems[12] = {"SELT", "DSEL", "HIDE", "SHOW", "FREE", "MELT",
                                       "UPOO", "DOWN", "FRNT", "BACK", "MOVE", "INIT"};

HWND LayerPanel = 0;
ButtonEntry LayerButtons[kButtonCount];
EditPanelRules LayerRules;

// Ids run down the columns: odd ones in the upper row, even ones below. Id 5 gives column 2, so x
// = 7 + 82 = 89 and y = 8; id 12 gives x = 212 and y = 40, which ends at 247, left of the tab at
// 256.
void LayoutLayerButtons(ButtonEntry *table) {
    for (int id = 1; id <= 12; id++) {
        const int column = (id - 1) / 2;
        table[id - 1] = ButtonEntry{0, 0, 7 + 41 * column, id % 2 ? 8 : 40, 35, 28, 0};
    }
    table[kTabButton - 1] = ButtonEntry{0, 0, 256, 34, 28, 34, 0};
}

// The tab: the shade of the group panel's tab and the two labels, the lower one reacting
// since it leads to the option panel.
void DrawTab(HDC dc, int focus) {
    HDC work = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 280, 66);
    if (work && bitmap) {
        HGDIOBJ old = SelectObject(work, bitmap);
        // The work bitmap starts from the pixels already on the panel, so the texture and any
        // buttons inside the area survive the copy back. Positions in it are 3 less than on the
        // panel: (258, 38) lands at (261, 41).
        BitBlt(work, 0, 0, 280, 66, dc, 3, 3, SRCCOPY);
        DrawMenuResShadeOverlay(work, "GRID\\TABGRUP.BMP", 255, 3, 30, 66, 258, 6);
        DrawPanelBitmap(work, "GRID\\GRUPNORMAL.BMP", 258, 6);
        DrawPanelBitmap(work, focus ? "GRID\\GRIDFOCUS.BMP" : "GRID\\GRIDNORMAL.BMP", 258, 38);
        BitBlt(dc, 3, 3, 280, 66, work, 0, 0, SRCCOPY);
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(work, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (work)
        DeleteDC(work);
}

void DrawLayerButtonOnDc(HDC dc, int id, int look) {
    if (id == kTabButton) {
        // The tab has no pressed picture; a request for that look leaves it as it is.
        if (look != kEditPanelLookSelected)
            DrawTab(dc, look == kEditPanelLookFocus);
        return;
    }
    // Keeps id - 1 inside the twelve stems and the button table.
    if (id < 1 || id > 12)
        return;
    // Id 3 with the focus look, for example, loads GRUP\HIDEF.BMP.
    const char letter = look == kEditPanelLookFocus ? 'F' : look == kEditPanelLookSelected ? 'S' : 'N';
    char picture[32];
    std::snprintf(picture, sizeof picture, "GRUP\\%s%c.BMP", kCommandStems[id - 1], letter);
    DrawButtonOnDc(&LayerButtons[id - 1], picture, dc);
}

void DrawLayerButton(HWND panel, int id, int look) {
    HDC dc = GetDC(panel);
    if (!dc)
        return;
    DrawLayerButtonOnDc(dc, id, look);
    ReleaseDC(panel, dc);
}

void PaintLayerPanel(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // The texture must come before the tab, since DrawTab reads the panel's pixels back as its
    // base.
    PaintPanelTextureBackground(window, dc, kPanelWidth, kPanelHeight);
    DrawLayerButtonOnDc(dc, kTabButton, kEditPanelLookNormal);
    for (int id = 1; id <= 12; id++)
        DrawLayerButtonOnDc(dc, id, kEditPanelLookNormal);
    EndPaint(window, &ps);
}

LRESULT CALLBACK LayerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // There is no return here: the same press still goes on to EditPanelMessage below.
    if (message == WM_LBUTTONDOWN) {
        CancelResizeMode();
        BringWindowToTop(window);
    }
    EditPanelEvent event;
    int id;
    // The shared panel handling sees each message first, and only what it declines reaches the
    // second switch. On the first creation, messages sent ahead of WM_CREATE arrive while
    // LayerRules is not yet filled in.
    if (EditPanelMessage(&LayerRules, window, message, wParam, lParam, &event, &id)) {
        switch (event) {
        case kEditPanelPress:
            if (id == kTabButton)
                ShowGridWnd(); // the slot changes on the press
            else
                DrawLayerButton(window, id, kEditPanelLookSelected);
            break;
        case kEditPanelClick:
            // The tab has already acted on its press, so its click only ends the release.
            if (id != kTabButton) {
                // OpenGroupCommandPanel takes the command from this global, so it is set before
                // the call.
                GroupCommandNumber = id;
                OpenGroupCommandPanel();
            }
            EditPanelEndRelease();
            break;
        case kEditPanelReleaseAway:
            EditPanelEndRelease();
            break;
        default:
            break;
        }
        // A nonzero answer to WM_SETCURSOR tells Windows that the cursor is already set.
        return message == WM_SETCURSOR ? 1 : 0;
    }
    switch (message) {
    case WM_CREATE:
        // The rows are filled before the rules that point at them are handed to the tooltip.
        LayoutLayerButtons(LayerButtons);
        LayerRules =
            EditPanelRules{LayerButtons, kButtonCount, 116, 1, DrawLayerButton, 0, 0, 0, 0, 0, POINT{0, 0}};
        CreateEditPanelTooltip(&LayerRules, window, kTooltipGrup);
        return 0;
    case WM_PAINT:
        PaintLayerPanel(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, so the class's gray brush does not flash before
        // WM_PAINT draws the texture.
        return 1;
    case WM_DESTROY:
        EditPanelForget(&LayerRules, window);
        // The handle is cleared only if it is still this window's, so a panel created since then
        // keeps its own.
        if (LayerPanel == window)
            LayerPanel = 0;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

// Has to run before CreateLayerWnd, which names this class. Without CS_DBLCLKS a quick second
// click arrives as another WM_LBUTTONDOWN.
void RegisterLayerWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = LayerWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "LayerWnd";
    RegisterClassA(&wc);
}

// The child is created hidden, as WS_VISIBLE is not among its styles. WM_CREATE runs inside the
// call, before LayerPanel is assigned; on failure both LayerPanel and the result are 0.
HWND CreateLayerWnd(HINSTANCE instance, HWND mainWindow) {
    LayerPanel = CreateWindowExA(0, "LayerWnd", "LayerWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 0, kPanelWidth,
                                 kPanelHeight, mainWindow, 0, instance, nullptr);
    return LayerPanel;
}

void OpenGroupCommandPanel() {
    const int command = GroupCommandNumber;
    if (command == kNavigateCommand) {
        ShowGroupNavigator();
        return;
    }
    if (command == kMoveToCommand) {
        // With nothing selected the command ends at the message, and the picker keeps its mode.
        if (SelectionCount == 0) {
            ShowMessageEntry(EditCanvasWindow, 224, 225, MB_OK);
            return;
        }
        SetGroupPickerMoveMode(1);
        // The selection's own group is chosen already (the no-group cell for mask 1).
        if (const uint16_t mask = GetSelectedObjectsCommonGroupMask())
            PreselectGroupPickerCell(mask);
    } else {
        // Set explicitly, or the move mode of an earlier command 11 would still apply to a command
        // such as 3.
        SetGroupPickerMoveMode(0);
    }
    ShowGroupPicker();
}

PanelButtonTableInfo LayerWndButtonTableInfo() {
    // Static storage keeps the rows valid after the return. They are separate from LayerButtons,
    // so the table can be had without a panel window.
    static ButtonEntry rows[kButtonCount];
    static const char *const stems[kButtonCount] = {
        "GRUP\\SELT", "GRUP\\DSEL", "GRUP\\HIDE", "GRUP\\SHOW", "GRUP\\FREE", "GRUP\\MELT",   "GRUP\\UPOO",
        "GRUP\\DOWN", "GRUP\\FRNT", "GRUP\\BACK", "GRUP\\MOVE", "GRUP\\INIT", "GRID\\TABGRUP"};
    LayoutLayerButtons(rows);
    return PanelButtonTableInfo{"LayerWnd", kPanelWidth, kPanelHeight, rows, kButtonCount, 1, stems};
}
