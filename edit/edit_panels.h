// What the four panels of the top-right slot ("GridWnd", "LayerWnd", "GrupNavWnd",
// "GrupSubWnd") share: the canvas-drag forwarding, the hover and press tracking of their
// buttons, the panel drag, the key routing, help, focus loss, the arrow cursor and one
// tooltip control per panel. Each panel keeps one EditPanelRules and hands it every mouse,
// key, focus and cursor message first; what is left for the panel itself comes back as an
// event. User-interface thread only.
#pragma once

#include "core/frame/panel_frame.h"
#include "platform/types.h"

// Looks a panel draws its buttons in.
constexpr int kEditPanelLookNormal = 201;
constexpr int kEditPanelLookFocus = 202;
constexpr int kEditPanelLookSelected = 203;

struct EditPanelRules {
    // Fixed by the panel at creation.
    const ButtonEntry *buttons; // the button table, ids 1..count
    int count;
    int helpTopic;         // F1 without modifiers
    int forwardCanvasDrag; // 1: moves and the release of a press begun on the canvas go there
    // Draws button id (1..count) in one of the three looks.
    void (*drawButton)(HWND panel, int id, int look);
    HWND tooltip; // set by CreateEditPanelTooltip

    // Kept by the rules (all 0 at creation).
    int pressed;     // id of the button the left button went down on, 0 none
    int hot;         // id of the button under the pointer, 0 none
    int leftPressed; // the pointer has left the pressed button while held
    int dragging;    // a panel drag is in progress
    POINT dragAnchor;
};

enum EditPanelEvent {
    kEditPanelNothing = 0, // the message is fully handled (or not one of the shared ones)
    kEditPanelPress,       // left button down on button id; the panel draws and acts on it
    kEditPanelClick,       // left button up over the button it went down on (id)
    kEditPanelReleaseAway, // left button up elsewhere after a press on button id
};

// Applies the shared rules to one message. Returns 1 when the message is one of the shared
// messages (mouse, keys, focus, cursor), 0 otherwise (the panel handles it alone). *event and
// *id tell what is left for the panel; the release cases end placement and pending modes
// after the panel's own handling is to run, so the panel calls EditPanelEndRelease when it
// is done with a kEditPanelClick or kEditPanelReleaseAway.
int EditPanelMessage(EditPanelRules *rules, HWND panel, UINT message, WPARAM wParam, LPARAM lParam,
                     EditPanelEvent *event, int *id);
// Ends the canvas's placement modes and clears the main window's pending modes (the last step
// of every left button release on a panel).
void EditPanelEndRelease();
// The panel's tooltip control with one tool per button, the n-th tool showing the n-th text
// of the tooltip section; kept in rules->tooltip.
HWND CreateEditPanelTooltip(EditPanelRules *rules, HWND panel, int tooltipSection);
// Draws every button normal and forgets the hover (focus loss; painting).
void EditPanelDrawAllNormal(EditPanelRules *rules, HWND panel);

// ---- Button tables of the panels of this module ---------------------------------------------
// The same description core gives of its bars, for the tables test. Each panel's file
// defines its own; GetEditPanelButtonTables gathers them.
PanelButtonTableInfo GridWndButtonTableInfo();
PanelButtonTableInfo LayerWndButtonTableInfo();
PanelButtonTableInfo GrupNavWndButtonTableInfo();
PanelButtonTableInfo GrupSubWndButtonTableInfo();
PanelButtonTableInfo RBEditWndButtonTableInfo();
int GetEditPanelButtonTables(const PanelButtonTableInfo **tables);

// ---- Added with the rules' implementation -----------------------------------------------------
// On the release events the rules have already drawn the look the shared rules ask for: the
// button released on in its focus look, and for kEditPanelReleaseAway the pressed button in
// its normal look; a panel that draws them again gets the same result.
// The panel's window is going: it gives up the hover, its tooltip control is destroyed and
// the press, hover and drag state is forgotten (WM_DESTROY).
void EditPanelForget(EditPanelRules *rules, HWND panel);
