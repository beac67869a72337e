// The play navigator: the strip of nine buttons floating over the play display
// ("DisplayNavigatorWindow", its procedure DisplayNavigatorWindowProc in playout/playout.h)
// and its go-to popup ("PlayNavPopupWnd"). They steer play only through the play words of
// playout/play_loop.h and by sending Enter and Esc key-downs to the display window.
// User-interface thread only.
#pragma once

#include "platform/types.h"

// The looks of a navigator button: normal, hover, pressed.
constexpr int kNavigatorNormal = 201;
constexpr int kNavigatorHover = 202;
constexpr int kNavigatorPressed = 203;
constexpr int kNavigatorButtonCount = 9;

// 1 while the go-to popup is open; its window then (else 0).
extern int GotoPopupOpen;
extern HWND GotoPopupWindow;

// The 1-based page number drawn in the navigator's page-number tile.
void ShowNavigatorPageNumber(int pageNumber);
// Button index 0..8 of the navigator window in a look (201, 202, 203); index 8 is the
// advance-mode button, drawn from the set of the current mode.
void DrawNavigatorButton(HWND window, int index, int look);
// The advance-mode button from the AUTO or MANUAL set, as ManualAdvance says.
void DrawNavigatorModeButton(int look);
// All nine buttons normal (the mode toggle while the navigator loop runs).
void DrawNavigatorButtons();

// The left button released over a button of the navigator: what it does, by the button
// pressed and the button released.
void NavigatorButtonAction(HWND navigator);

// The go-to popup beside the Go to button of the navigator; it holds the pointer while open.
void OpenGotoPopup(HWND navigator);
LRESULT CALLBACK PlayNavPopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The page chosen in the popup (1-based, kept inside the play range): RequestedPageIndex,
// the scroll bar, the number and the thumbnail follow it.
void GotoPopupSetPage(int pageNumber);
// Closes the popup: Accept keeps the chosen page (a jump when it changed), Cancel puts the
// page requested at opening back. The keyboard goes back to the display window.
void GotoPopupAccept(HWND popup);
void GotoPopupCancel(HWND popup);
