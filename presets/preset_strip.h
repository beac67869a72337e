// The preset strips: one pattern for every strip that shows a preset library as cells, ten to
// a row, in a one-row normal view and a four-row extended view that grows over the canvas.
// A member strip is a table row (PresetStripMember) and one PresetStripState; its window
// procedure hands every message to PresetStripProc. Internal to presets/ (the rest of the
// program calls presets/presets.h).
// User-interface thread only.
#pragma once

#include <cstdint>

#include "core/frame/panel_frame.h"
#include "platform/types.h"

// ---- Rows and cells ------------------------------------------------------------------------
constexpr int kStripSlots = 500;
constexpr int kStripRowCount = 49;                        // the highest first row, normal view
constexpr int kStripLastExtendedRow = kStripRowCount - 3; // 46: rows 46..49 visible
constexpr int kStripNormalCells = 10;
constexpr int kStripExtendedCells = 40;
constexpr int kStripMaxButtons = 6;

// The looks of the pin button (DrawClipWndPin): at rest unpinned, hover unpinned, pressed
// (and at rest while pinned).
constexpr int kPinLookOn = 201;
constexpr int kPinLookHover = 202;
constexpr int kPinLookPressed = 203;

// What a button does when it is clicked.
enum class StripButtonRole : int {
    kExtend, // normal view: the extended view
    kShrink, // extended view: back to the normal view
    kNew,    // the library commands
    kLoad,
    kSave,
    kPin,
    kToggle,  // the colour and texture strips switch between themselves
    kRebuild, // the effect strips rebuild the user catalogues (rebuildLibrary)
};

struct StripButtonSpec {
    int x, y, width, height;
    StripButtonRole role;
    const char *pictures[3]; // N (rest), F (hover), S (pressed); the pin draws its own looks
    int enabled;             // 0: neither drawn nor hit until the strip enables it
    int tooltip;             // 1: the button has a tool
};

// One view's cells: count cells of width x height, cellsPerRow (ten) to a row, cell k at
// (x0 + stepX (k mod cellsPerRow), y0 + stepY (k div cellsPerRow)).
struct StripCellGrid {
    int x0, y0, stepX, stepY, width, height;
};

struct StripPlace {
    int x, y, width, height;
};

// How the canvas clip region of the extended view is made.
enum class StripClipShape : int {
    kAbove,        // the canvas above the extended strip's top
    kLeftAndBelow, // the canvas left of the strip and below its bottom (strips above the page)
    kNone,         // no clip region: the strip holds the pointer, so the canvas gets no input
};

struct PresetStripState;

// What a member strip differs in.
struct PresetStripMember {
    const char *className;                 // also the window title
    StripPlace normalPlace, extendedPlace; // in the main window's client area
    StripCellGrid normalCells, extendedCells;
    int firstCellId; // 11, or 21 for the strips with two buttons in the normal view
    int normalButtonCount, extendedButtonCount;
    StripButtonSpec normalButtons[kStripMaxButtons];
    StripButtonSpec extendedButtons[kStripMaxButtons];
    StripPlace normalBar, extendedBar; // the two scroll bars
    int ownerCode;                     // the right-click list's code (edit/edit.h kRBEdit...)
    int pendingMode;                   // the pending-mode flag a press on a full cell sets (picked)
    int *extendedFlag;                 // the strip's ...Extended flag of presets/presets.h
    int *draggedSlot;                  // set to the source slot on a pick (a panel's drop reads it), or null
    int *canvasDrop, *canvasDropSlot;  // the canvas's pending drop of a picked cell (placement), or null
    int passMouseAlways;    // while the canvas's button is down: 1 always, 0 only without an object drag
    int endsPlacementModes; // button-up and right-click end the canvas's placement modes
    void (*endPendingPlacement)(); // a click ends this pending placement again (null: none)
    int bringToTopOnPress;
    int killFocusClearsPressed; // losing the focus also forgets the pressed item
    int dropBeforeClick;        // the drop comes before the click and always forgets the source slot
    StripClipShape clipShape;
    int textureOffsetX, textureOffsetY; // the panel texture's offset behind the strip
    DWORD helpContext;                  // F1
    // The library of the strip's kind.
    void (*setDefaultPath)();
    void (*drawPage)(HWND window, int first, int count, ButtonEntry *cells);
    // 1 when the slot holds a preset (a press on it picks it); reads into a zeroed scratch record.
    int (*isSlotFull)(int slot);
    int (*newLibrary)(HWND window);
    int (*openLibrary)(HWND window);
    int (*saveLibraryCopy)(HWND window);
    // The member's operations: apply a clicked cell's slot; the drop onto target slot t of a
    // release over a cell (1 when it stored or copied, so the cells are redrawn); the end of
    // every button-up (null: none); the toggle button (null: none).
    void (*apply)(PresetStripState &strip, int cell, int slot);
    int (*drop)(PresetStripState &strip, int targetSlot);
    void (*endButtonUp)();
    void (*toggle)(PresetStripState &strip);
    // The two tooltip controls with their tools (extended out, normal out).
    void (*createTooltips)(HWND window, HWND *extendedTooltip, HWND *normalTooltip);
    // Optional: a press on a cell, after the pick (full: the slot holds a preset).
    void (*cellPressed)(PresetStripState &strip, int cell, int slot, int full);
    // Optional: drawn after the background and before the buttons and cells.
    void (*paintExtras)(PresetStripState &strip, HDC dc);
    // ---- Where the effect strips differ; the defaults are those of the preset strips. ----
    int lastRow = kStripRowCount; // the highest first row of the normal view (extended: 3 less)
    int pageRows = 4;             // rows a page up or page down moves
    int extendShrinksOthers = 1;  // extending first shrinks whatever else is extended
    int shrinkKeepsRow = 0;       // shrinking keeps the row (else: the row of the last pick)
    int keepsMouse = 0;           // nothing is ever passed to the canvas, not even a canvas drag
    // 1 while the strip holds the pointer inside itself: it is held again after each change of
    // view and freed while a library dialog runs. Null: never.
    int (*holdsPointer)(PresetStripState &strip) = nullptr;
    // The kRebuild button's command (the cells are redrawn after it).
    void (*rebuildLibrary)(HWND window) = nullptr;
    // Replaces the right-click list when set.
    void (*rightClick)(PresetStripState &strip, int x, int y) = nullptr;
    // Takes the key messages first when set: 1 when handled (nothing goes to the canvas).
    int (*key)(PresetStripState &strip, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
    // The cell grid: cells a row and the cells of each view (at most kStripNormalCells and
    // kStripExtendedCells); the extended view shows extendedCellCount / cellsPerRow rows.
    int cellsPerRow = 10;
    int normalCellCount = kStripNormalCells;
    int extendedCellCount = kStripExtendedCells;
};

// One set per strip window, owned by the strip.
struct PresetStripState {
    const PresetStripMember *member;
    HWND window;
    int extended;
    int pinned;
    int scrollRow;
    int rowCount; // kStripRowCount
    int pressedId;
    int releasedId;
    int hoverId;
    int leftPressed;
    int lastPick; // r x 10 + c of the cell applied last, 0 none
    int sourceSlot;
    int rightClickedCell;
    POINT panelDragAnchor;
    ButtonEntry normalButtons[kStripMaxButtons];
    ButtonEntry extendedButtons[kStripMaxButtons];
    ButtonEntry normalCells[kStripNormalCells];
    ButtonEntry extendedCells[kStripExtendedCells];
    // Enabled and tooltip flags, indexed from 1 (the framework's HitTestEnabledButtons rule).
    int normalEnabled[kStripMaxButtons + 1];
    int extendedEnabled[kStripMaxButtons + 1];
    int normalTooltipFlags[kStripMaxButtons + 1];
    int extendedTooltipFlags[kStripMaxButtons + 1];
    HWND normalBar, extendedBar;
    HWND normalTooltip, extendedTooltip;
};

// ---- The pattern ---------------------------------------------------------------------------
// Row arithmetic: the row a WM_VSCROLL code asks for from row (thumb for the thumb codes,
// clamped), lastRow 49 or 46; -1 for a code that moves nothing.
int PresetStripScrollTarget(int row, int code, int thumb, int lastRow, int pageRows = 4);
// The normal view's row that shows the cell applied last (0 when none), for lastPick
// r x cellsPerRow + c, clamped to lastRow.
int PresetStripRowOfPick(int lastPick, int firstCellId, int cellsPerRow = 10, int lastRow = kStripRowCount);
// The slot a cell id shows at a row; -1 for an id that is no cell of the view.
int PresetStripSlotOfCell(const PresetStripState &strip, int cell);
// The current view's tables.
int PresetStripButtonCount(const PresetStripState &strip);
int PresetStripCellCount(const PresetStripState &strip);
ButtonEntry *PresetStripButtons(PresetStripState &strip);
ButtonEntry *PresetStripCells(PresetStripState &strip);
const StripButtonSpec &PresetStripButtonSpec(const PresetStripState &strip, int id);
// The item under a client point of the current view (enabled buttons first, then cells, edges
// included); 0 for none.
int PresetStripHitTest(const PresetStripState &strip, int x, int y);
// 1 while the strip's pick (its pending-mode flag) is set.
int PresetStripPicked(const PresetStripState &strip);

// Register and create a member's window (hidden, at its normal place); the state is reset and
// registered under the member's owner code.
void RegisterPresetStripClass(HINSTANCE instance, const PresetStripMember &member, WNDPROC procedure);
// The strip's window at its normal place, its state bound to the member first.
HWND CreatePresetStrip(HINSTANCE instance, HWND parent, PresetStripState &state,
                       const PresetStripMember &member);
// The window procedure of every member.
LRESULT PresetStripProc(PresetStripState &strip, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The views: Extend shrinks any other extended panel first, then sets the one canvas clip
// region; Shrink deletes it, holds the canvas's input until its refocus timer has run and
// scrolls the normal view to the row of the last pick.
void ExtendPresetStrip(PresetStripState &strip);
void ShrinkPresetStrip(PresetStripState &strip);
// A scroll code on the current view (as WM_VSCROLL).
void ScrollPresetStrip(PresetStripState &strip, int code, int thumb);
// The current view's cells redrawn from slot r x cellsPerRow (only the cells).
void RedrawPresetStripCells(PresetStripState &strip);
// The row set (clamped to the current view) and shown on both bars; the cells are not redrawn.
void SetPresetStripRow(PresetStripState &strip, int row);
// The looks of one item: 0 rest, 1 hover, 2 pressed (the pin takes its own looks by its flag).
void DrawPresetStripItem(PresetStripState &strip, int id, int look);
// The right button on a client point: over a cell the shared drop-down list opens for its
// slot with the member's owner code.
void PresetStripRightClick(PresetStripState &strip, HWND window, int x, int y);
// Enables or disables a button of both views by role (not redrawn).
void EnablePresetStripButtons(PresetStripState &strip, StripButtonRole role, int enable);

// The strip registered under a right-click owner code (edit/edit.h kRBEdit...), or null.
PresetStripState *FindPresetStrip(int ownerCode);
PresetStripState *PresetStripOfWindow(HWND window);

// The end of a button-up of the clip-art, shape, video and text-style strips: the canvas's
// move band is erased where it was last drawn and the object drag, button-down and press flags
// are cleared. The background strip's keeps the object drag's flag.
void EndStripCanvasDrag();
void EndBshdWndCanvasDrag();

// The tooltip builder of the 729-pixel strips: the five extended buttons (sections "CshdExtd")
// and the normal view's EXTD ("CshdShrk"), at the common layout's rectangles.
void CreateFshdTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip);
// The colour strip's builder, shared with the texture strip (same geometry): one tool per
// button whose tooltip flag is set; and the toggle tooltips switched on or off (both controls
// closed and built again).
void CreateCshdTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip);
void SetCshdToggleTooltips(HWND window, int enable, HWND *extendedTooltip, HWND *normalTooltip);

// ---- The members ---------------------------------------------------------------------------
extern const PresetStripMember kClipStripMember;
extern const PresetStripMember kBshdStripMember;
extern const PresetStripMember kSshdStripMember;
extern const PresetStripMember kTshdStripMember;
extern const PresetStripMember kVshdStripMember;
extern PresetStripState ClipStrip;
extern PresetStripState BshdStrip;
extern PresetStripState SshdStrip;
extern PresetStripState TshdStrip;
extern PresetStripState VshdStrip;
// The shape type gallery: three cells a row over the 90 shapes of the current shape set.
extern const PresetStripMember kShapeTypeGalleryMember;
extern PresetStripState ShapeTypeGallery;
LRESULT CALLBACK ShapeTypeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK ClipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK BshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK VshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// ExtendClipWnd .. ExtendVshdWnd and the Shrink counterparts: presets/presets.h.
// The clip-art strip's pin in one of its three looks.
void DrawClipWndPin(HWND window, int look);
// The texture strip's toggle to the colour strip, and its right-click list.
void ToggleTshdToColorStrip(HWND window);
void ShowTshdWndDropList(HWND window, int x, int y);
