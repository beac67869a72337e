// The rules the four panels of the top-right slot share (see edit/edit_panels.h): each panel
// passes its mouse, key, focus and cursor messages here first and acts only on the events
// that come back.
#include "edit/edit_panels.h"

#include "core/frame/bars.h"
#include "core/settings/config.h"
#include "edit/edit.h"
#include "platform/controls/control.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// A 16-bit mouse word; above 30000 it stands for a negative coordinate.
int PanelMouseWord(unsigned value) {
    return value > 30000 ? static_cast<int>(value) - 65536 : static_cast<int>(value);
}

void Draw(EditPanelRules *rules, HWND panel, int id, int look) {
    if (rules->drawButton && id >= 1 && id <= rules->count)
        rules->drawButton(panel, id, look);
}

int HitButton(const EditPanelRules *rules, int x, int y) {
    if (!rules->buttons || rules->count <= 0)
        return 0;
    return HitTestButtons(rules->buttons, x, y, rules->count, 1);
}

// The lit button goes out (the pointer left the panel's buttons or another window lit one).
void UnlightHot(EditPanelRules *rules, HWND panel) {
    if (rules->hot)
        Draw(rules, panel, rules->hot, kEditPanelLookNormal);
    rules->hot = 0;
}

void OnMouseMove(EditPanelRules *rules, HWND panel, WPARAM keys, LPARAM lParam) {
    const int x = PanelMouseWord(LOWORD(lParam));
    const int y = PanelMouseWord(HIWORD(lParam));
    if (!ShapePlacementMode && !ImagePlacementMode && !VideoPlacementMode && HotObject)
        ClearHotObject();
    if (GetFocus() != panel)
        SetFocus(panel);
    RelayToTooltip(panel, WM_MOUSEMOVE, keys, lParam, rules->tooltip);
    const int hit = HitButton(rules, x, y);
    if (rules->dragging) {
        DragPanel(panel, &rules->dragAnchor, x, y);
        return;
    }
    if (keys & MK_LBUTTON) {
        if (IsPendingModeActive()) {
            if (CopyCursor)
                SetCursor(CopyCursor);
            return;
        }
        if (!rules->pressed)
            return;
        if (hit != rules->pressed && !rules->leftPressed) {
            Draw(rules, panel, rules->pressed, kEditPanelLookNormal);
            rules->leftPressed = 1;
        } else if (hit == rules->pressed && rules->leftPressed) {
            Draw(rules, panel, rules->pressed, kEditPanelLookSelected);
            rules->leftPressed = 0;
        }
        return;
    }
    if (hit == rules->hot)
        return;
    UnlightHot(rules, panel);
    if (!hit) {
        ReleasePanelHover(panel);
        return;
    }
    // A button lit in another panel or bar goes out before this one lights.
    TakePanelHover(panel);
    rules->hot = hit;
    Draw(rules, panel, hit, kEditPanelLookFocus);
}

void OnLeftDown(EditPanelRules *rules, HWND panel, LPARAM lParam, EditPanelEvent *event, int *id) {
    const int x = PanelMouseWord(LOWORD(lParam));
    const int y = PanelMouseWord(HIWORD(lParam));
    const int hit = HitButton(rules, x, y);
    rules->leftPressed = 0;
    if (!hit) {
        rules->pressed = 0;
        rules->dragging = 1;
        BeginPanelDrag(panel, &rules->dragAnchor, x, y);
        return;
    }
    rules->pressed = hit;
    *event = kEditPanelPress;
    *id = hit;
}

void OnLeftUp(EditPanelRules *rules, HWND panel, LPARAM lParam, EditPanelEvent *event, int *id) {
    EndPlacementModes();
    const int pressed = rules->pressed;
    rules->pressed = 0;
    rules->leftPressed = 0;
    if (rules->dragging) {
        // The release of a panel drag runs no button.
        rules->dragging = 0;
        EndPanelDrag();
        ClearPendingModes();
        return;
    }
    if (!pressed) {
        ClearPendingModes();
        return;
    }
    const int x = PanelMouseWord(LOWORD(lParam));
    const int y = PanelMouseWord(HIWORD(lParam));
    const int hit = HitButton(rules, x, y);
    if (hit == pressed) {
        *event = kEditPanelClick;
        *id = pressed;
    } else {
        Draw(rules, panel, pressed, kEditPanelLookNormal);
        *event = kEditPanelReleaseAway;
        *id = pressed;
    }
    // The button under the pointer is the lit one again.
    if (!hit) {
        rules->hot = 0;
        ReleasePanelHover(panel);
    } else {
        if (rules->hot && rules->hot != hit)
            Draw(rules, panel, rules->hot, kEditPanelLookNormal);
        TakePanelHover(panel);
        rules->hot = hit;
        Draw(rules, panel, hit, kEditPanelLookFocus);
    }
}

} // namespace

int EditPanelMessage(EditPanelRules *rules, HWND panel, UINT message, WPARAM wParam, LPARAM lParam,
                     EditPanelEvent *event, int *id) {
    EditPanelEvent unusedEvent;
    int unusedId;
    if (!event)
        event = &unusedEvent;
    if (!id)
        id = &unusedId;
    *event = kEditPanelNothing;
    *id = 0;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        // A drag begun on the canvas goes on there, whatever window the pointer crosses.
        if (rules->forwardCanvasDrag && ForwardBarMouseToCanvas(panel, message, wParam, lParam))
            return 1;
        if (message == WM_MOUSEMOVE)
            OnMouseMove(rules, panel, wParam, lParam);
        else if (message == WM_LBUTTONDOWN)
            OnLeftDown(rules, panel, lParam, event, id);
        else if (message == WM_LBUTTONUP)
            OnLeftUp(rules, panel, lParam, event, id);
        else
            EndPlacementModes();
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        HandleBarKey(message, wParam, lParam, static_cast<DWORD>(rules->helpTopic));
        return 1;
    case WM_KILLFOCUS:
        EditPanelDrawAllNormal(rules, panel);
        return 1;
    case kPanelHoverEnd:
        // The pointer has left the panel, or a button of another window lit. A button held
        // down looks as when the pointer leaves it, and takes its selected look on return.
        if (rules->pressed && !rules->leftPressed) {
            Draw(rules, panel, rules->pressed, kEditPanelLookNormal);
            rules->leftPressed = 1;
            if (rules->hot == rules->pressed)
                rules->hot = 0;
        }
        UnlightHot(rules, panel);
        EndTooltipHover(rules->tooltip);
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return 1;
    default:
        return 0;
    }
}

void EditPanelEndRelease() {
    EndPlacementModes();
    ClearPendingModes();
}

HWND CreateEditPanelTooltip(EditPanelRules *rules, HWND panel, int tooltipSection) {
    if (rules->tooltip)
        DestroyWindow(rules->tooltip);
    rules->tooltip = CreateBarTooltip(panel);
    if (!rules->tooltip)
        return 0;
    for (int i = 1; i <= rules->count; i++)
        AddBarTool(rules->tooltip, panel, rules->buttons[i - 1], static_cast<UINT>(i),
                   TooltipSlotText(tooltipSection, i - 1));
    return rules->tooltip;
}

void EditPanelDrawAllNormal(EditPanelRules *rules, HWND panel) {
    for (int i = 1; i <= rules->count; i++)
        Draw(rules, panel, i, kEditPanelLookNormal);
    rules->hot = 0;
    ReleasePanelHover(panel);
}

void EditPanelForget(EditPanelRules *rules, HWND panel) {
    ReleasePanelHover(panel);
    if (rules->tooltip)
        DestroyWindow(rules->tooltip);
    rules->tooltip = 0;
    rules->pressed = rules->hot = rules->leftPressed = rules->dragging = 0;
}

int GetEditPanelButtonTables(const PanelButtonTableInfo **tables) {
    static PanelButtonTableInfo infos[5];
    infos[0] = GridWndButtonTableInfo();
    infos[1] = LayerWndButtonTableInfo();
    infos[2] = GrupNavWndButtonTableInfo();
    infos[3] = GrupSubWndButtonTableInfo();
    infos[4] = RBEditWndButtonTableInfo();
    *tables = infos;
    return 5;
}
