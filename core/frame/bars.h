// The command toolbar and the task bar: their button places and pictures, and the input
// handling both bars share (a drag begun on the canvas, keys going to the canvas or to the
// live control panel).
#pragma once

#include "core/frame/panel_frame.h"
#include "platform/types.h"

constexpr int kBarWidth = 729;
constexpr int kBarHeight = 36;

// One button of a bar: its place and its N, F and S pictures.
struct BarButton {
    int x, y, width, height;
    const char *stem;
    const char *pictures[3]; // N, F, S
};

constexpr int kProgButtonCount = 13;
constexpr int kTextModeButton = 12;
extern const BarButton kProgButtons[kProgButtonCount];
extern ButtonEntry ProgButtonTable[kProgButtonCount];

constexpr int kTaskTabCount = 10;
extern const BarButton kTaskTabs[kTaskTabCount];
extern ButtonEntry TaskTabTable[kTaskTabCount];

// Lays a bar's table out from its places.
void LayoutBarButtons(ButtonEntry *table, const BarButton *buttons, int count);

// Mouse messages of a drag that began on the canvas go on to the canvas, in its
// coordinates: true when the message was taken.
bool ForwardBarMouseToCanvas(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);
// Keys: to the live control panel while playing, F1 to help at the context, the rest to the
// canvas.
LRESULT HandleBarKey(UINT message, WPARAM wParam, LPARAM lParam, DWORD helpContext);

// A tooltip control owned by the bar (null when it cannot be created), and one tool on it for
// a button row, showing the text of a slot.
HWND CreateBarTooltip(HWND bar);
void AddBarTool(HWND tooltip, HWND bar, const ButtonEntry &row, UINT id, const char *text);

// The tooltip text slots of the two bars' sections.
constexpr int kTaskTooltipSection = 1;
constexpr int kProgTooltipSection = 2;
