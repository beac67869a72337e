// Number fields of the property panels: an "EDIT" window per value, subclassed so that typing
// applies after a 10 ms pause, Tab steps through the fields, Enter and leaving apply at once,
// a drag with the left button changes the value by x minus y, key presses also reach the
// canvas (unless the panel keeps them), the help key opens the panel's topic (when it has
// one), and the attached spin buttons apply once per click.
#pragma once

#include "pages/pages.h"
#include "platform/types.h"

constexpr int kEditFieldMax = 16;

struct EditFieldSet {
    HWND fields[kEditFieldMax] = {};
    HWND spins[kEditFieldMax] = {};
    int count = 0;
    WNDPROC editProc = nullptr; // the fields' own procedure
    int active = 0;             // the field typed, spun or dragged last
    int focused = -1;           // the field holding the focus, -1 none
    FieldDrag drag = {-1, {0, 0}};
    int spinPair = 0; // counts spin notifications: every click sends two
    // Clamps, stores and shows one value; the value kept.
    int (*setValue)(int field, int value) = nullptr;
    DWORD helpContext = 0;
    // Key presses go on to the canvas; a panel that keeps its keys clears this.
    bool keysToCanvas = true;
    // Which key messages go on, when only some do (all when not set).
    bool (*forwardsKey)(UINT message, WPARAM key) = nullptr;
    // Esc in a field, when the panel reverts on it.
    void (*escape)() = nullptr;
    // Fields from this one on take a minus sign; those before it only digits.
    int firstSignedField = 0;
    // A right click in a field ends the canvas's placement modes; otherwise it is swallowed.
    bool rightClickEndsPlacement = true;
    // The fields' extended style and the styles they add to a right-aligned child (a panel that
    // shows its fields later leaves out WS_VISIBLE), and the styles the spin buttons add.
    DWORD fieldExStyle = WS_EX_CLIENTEDGE;
    DWORD fieldStyle = WS_VISIBLE;
    DWORD spinStyle = 0;
};

// Creates field i at the rectangle, subclassed with proc (which calls EditFieldProc); with
// spinId > 0 an up-down control with that id paired to it (range lo..hi, position 0).
HWND CreateEditField(EditFieldSet *set, int i, HWND parent, HINSTANCE instance, int x, int y, int w, int h,
                     WNDPROC proc, int spinId, int lo, int hi);
// The index of a field window, -1 when it is none of the set's.
int EditFieldIndex(const EditFieldSet *set, HWND window);
// The field's text as a decimal integer (0 for no text, the int range's end for a number
// beyond it); the value shown.
int ReadEditField(const EditFieldSet *set, int field);
void WriteEditField(const EditFieldSet *set, int field, int value);
// The field's text to the setter.
void ApplyEditField(EditFieldSet *set, int field);
// A scroll notification of a spin button: the first of each click's pair applies its
// field's text; the pair's closing end-of-scroll only ends it.
// true when it came from one of the set's spins.
bool HandleEditFieldSpin(EditFieldSet *set, HWND from, UINT code);
// The subclassed field's messages; what is not swallowed goes to the field's own procedure.
LRESULT EditFieldProc(EditFieldSet *set, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Forgets the windows (the panel's end).
void ForgetEditFields(EditFieldSet *set);
// A panel's own key message: the help key opens the panel's help topic, any other key goes
// to the edit canvas. Always handled (0).
LRESULT PanelKeyToCanvasOrHelp(UINT message, WPARAM wParam, LPARAM lParam, int helpContext);
