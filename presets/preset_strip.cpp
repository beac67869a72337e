// The preset strip pattern: two views of a preset library's cells, scroll rows, the looks of
// hover and press, the pin, picks and drops, the right-click list, and the extended view over
// the canvas with its clip region. The members (presets/preset_strip_members.cpp and the
// colour and text-style strips) are table rows with their own operations.
#include "presets/preset_strip.h"

#include <cstring>

#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

// Drives every gallery strip through one shared window procedure, fed by two records: a constant
// member row with places, buttons, cell grids and callbacks, and a state record with the shown
// view, scroll row, hover and press. CreatePresetStrip ties the two together, WM_CREATE lays the
// state out, and from then on mouse messages are turned into an item id that the drawing, click
// and drop code share. Ids are read against the view being shown, so the same id can mean another
// item after extending or shrinking. Drags, pending modes, the pointer hold and the clip region
// are globals shared with the canvas and other panels.
int GalleryContextSlot = -1;

namespace {

// What the pointer does to an item, whatever its kind; DrawPresetStripItem turns it into a button
// picture, a pin look or a cell frame.
enum Look { kRest, kHover, kPressed };

constexpr int kMaxStrips = 16;
// Borrowed pointers to the states whose window exists: entered at WM_CREATE, set back to null at
// WM_DESTROY. Holes can lie between used entries, so each search has to go through the whole table
// and skip nulls.
PresetStripState *Registry[kMaxStrips] = {};

// The first pass looks for the strip itself, so a state whose window is made again keeps its one
// entry. Only then is the first hole taken; with all 16 entries in use the strip is left out and
// the lookups do not find it.
void RegisterState(PresetStripState &strip) {
    for (PresetStripState *&entry : Registry)
        if (entry == &strip)
            return;
    for (PresetStripState *&entry : Registry)
        if (!entry) {
            entry = &strip;
            return;
        }
}

void UnregisterState(PresetStripState &strip) {
    for (PresetStripState *&entry : Registry)
        if (entry == &strip)
            entry = nullptr;
}

const StripPlace &Place(const PresetStripState &s) {
    return s.extended ? s.member->extendedPlace : s.member->normalPlace;
}

// The fallback of 10 keeps the divisions and the slot arithmetic away from a zero or negative row
// length.
int PerRow(const PresetStripState &s) {
    return s.member && s.member->cellsPerRow > 0 ? s.member->cellsPerRow : 10;
}

int ClampCount(int count, int most) {
    return count < 0 ? 0 : count > most ? most : count;
}

// The table's count is limited to kStripNormalCells here, and layout, hit test and drawing all
// take the count from this helper, so they agree on which cells exist.
int NormalCellCount(const PresetStripMember &m) {
    return ClampCount(m.normalCellCount, kStripNormalCells);
}

int ExtendedCellCount(const PresetStripMember &m) {
    return ClampCount(m.extendedCellCount, kStripExtendedCells);
}

// The highest first row of the extended view: the rows it shows beyond the first fewer.
int LastExtendedRow(const PresetStripState &s) {
    // rowCount holds the last row number, not a number of rows. With 40 cells at 10 per row the
    // view shows 4 rows; with rowCount 9 the result is 9 - 3 = 6, so the view ends exactly on row
    // 9. A library shorter than the view gives 0.
    const int rows = s.member ? ExtendedCellCount(*s.member) / PerRow(s) : 4;
    const int last = s.rowCount - (rows > 1 ? rows - 1 : 0);
    return last < 0 ? 0 : last;
}

// The normal view may scroll until the last row is its first one; the extended view stops earlier
// because it shows several rows at once.
int LastRow(const PresetStripState &s) {
    return s.extended ? LastExtendedRow(s) : s.rowCount;
}

HWND CurrentBar(const PresetStripState &s) {
    return s.extended ? s.extendedBar : s.normalBar;
}

HWND CurrentTooltip(const PresetStripState &s) {
    return s.extended ? s.extendedTooltip : s.normalTooltip;
}

const int *Enabled(const PresetStripState &s) {
    return s.extended ? s.extendedEnabled : s.normalEnabled;
}

// Button ids start at 1, which leaves 0 free to mean no item in the hit test, the hover and the
// press.
bool IsButton(const PresetStripState &s, int id) {
    return id >= 1 && id <= PresetStripButtonCount(s);
}

bool IsCell(const PresetStripState &s, int id) {
    const int first = s.member->firstCellId;
    return id >= first && id < first + PresetStripCellCount(s);
}

// Null means that the id names nothing in the view now shown. Callers use this to check a
// remembered hover or press id, which may date from the other view.
const ButtonEntry *RowOf(PresetStripState &s, int id) {
    if (IsButton(s, id))
        return &PresetStripButtons(s)[id - 1];
    if (IsCell(s, id))
        return &PresetStripCells(s)[id - s.member->firstCellId];
    return nullptr;
}

// Only the position is written, so the range set in CreateBars stays. Setting it from code sends
// no WM_VSCROLL back, so this cannot start another scroll.
void SetBarPosition(HWND bar, int position) {
    if (!bar)
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    si.nPos = position;
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
}

void ShowBars(PresetStripState &s) {
    if (s.normalBar)
        ShowWindow(s.normalBar, s.extended ? SW_HIDE : SW_SHOW);
    if (s.extendedBar)
        ShowWindow(s.extendedBar, s.extended ? SW_SHOW : SW_HIDE);
}

// Both tooltips belong to the same window and cover overlapping places, so just the one for the
// shown view is active; otherwise the texts of hidden buttons could pop up.
void ActivateTooltips(PresetStripState &s) {
    if (s.normalTooltip)
        SendMessageA(s.normalTooltip, TTM_ACTIVATE, s.extended ? FALSE : TRUE, 0);
    if (s.extendedTooltip)
        SendMessageA(s.extendedTooltip, TTM_ACTIVATE, s.extended ? TRUE : FALSE, 0);
}

// The pin's look at rest and pressed follows its flag: pinned it rests pressed.
int PinRestLook(const PresetStripState &s) {
    return s.pinned ? kPinLookPressed : kPinLookOn;
}

void DrawPin(PresetStripState &s, int id, int look) {
    const StripButtonSpec &spec = PresetStripButtonSpec(s, id);
    // The pictures are ordered rest, hover, pressed; kPinLookOn and anything else unknown fall
    // back to the rest picture.
    const int index = look == kPinLookHover ? 1 : look == kPinLookPressed ? 2 : 0;
    if (s.window && spec.pictures[index])
        DrawPanelButton(&PresetStripButtons(s)[id - 1], spec.pictures[index], s.window);
}

void CreateBars(PresetStripState &s, HWND window) {
    const PresetStripMember &m = *s.member;
    // Index 0 is the normal view and index 1 the extended one in all three arrays. Both bars are
    // made at once and the extended one starts hidden, so changing the view later just swaps their
    // visibility.
    const StripPlace places[2] = {m.normalBar, m.extendedBar};
    HWND *bars[2] = {&s.normalBar, &s.extendedBar};
    const int last[2] = {s.rowCount, LastExtendedRow(s)};
    for (int v = 0; v < 2; ++v) {
        *bars[v] = CreateWindowExA(
            0, "SCROLLBAR", "", WS_CHILD | (v == 0 ? DWORD(WS_VISIBLE) : DWORD(0)) | SBS_VERT, places[v].x,
            places[v].y, places[v].width, places[v].height, window, 0, ProgramInstance, nullptr);
        // A bar that could not be made leaves a null handle, which the code that shows and moves
        // the bars checks for.
        if (!*bars[v])
            continue;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_POS;
        si.nMin = 0;
        si.nMax = last[v];
        si.nPos = 0;
        SetScrollInfo(*bars[v], SB_CTL, &si, TRUE);
    }
}

void ResetState(PresetStripState &s, const PresetStripMember &m) {
    const PresetStripMember *member = &m;
    // Everything goes, including window handles, the pin, the scroll row and the last pick. The
    // member pointer is kept aside and put back, because nothing else in the state can restore it.
    std::memset(&s, 0, sizeof s);
    s.member = member;
    s.rowCount = m.lastRow;
    // Slot 0 is a real slot, so no source has to be written as -1 after the clearing.
    s.sourceSlot = -1;
    for (int i = 0; i < m.normalButtonCount && i < kStripMaxButtons; ++i) {
        const StripButtonSpec &b = m.normalButtons[i];
        s.normalButtons[i] = ButtonEntry{0, 0, b.x, b.y, b.width, b.height, 0};
        // The button arrays count from 0 while the enabled and tooltip flags are indexed by button
        // id, hence i + 1: button 1 lies in normalButtons[0] and normalEnabled[1].
        s.normalEnabled[i + 1] = b.enabled;
        s.normalTooltipFlags[i + 1] = b.tooltip;
    }
    for (int i = 0; i < m.extendedButtonCount && i < kStripMaxButtons; ++i) {
        const StripButtonSpec &b = m.extendedButtons[i];
        s.extendedButtons[i] = ButtonEntry{0, 0, b.x, b.y, b.width, b.height, 0};
        s.extendedEnabled[i + 1] = b.enabled;
        s.extendedTooltipFlags[i + 1] = b.tooltip;
    }
    // The member gives the distance from one cell to the next, and the layout call is passed that
    // step less the cell's size. A step of 70 with a width of 64 therefore passes 6.
    const StripCellGrid &e = m.extendedCells;
    const int perRow = PerRow(s);
    LayoutButtonGrid(s.extendedCells, ExtendedCellCount(m), perRow, m.firstCellId, m.firstCellId, e.x0, e.y0,
                     e.stepX - e.width, e.stepY - e.height, e.width, e.height);
    const StripCellGrid &n = m.normalCells;
    LayoutButtonGrid(s.normalCells, NormalCellCount(m), perRow, m.firstCellId, m.firstCellId, n.x0, n.y0,
                     n.stepX - n.width, 0, n.width, n.height);
}

void OnCreate(PresetStripState &s, HWND window) {
    // The state is laid out again for this window; the member stays.
    const PresetStripMember *member = s.member;
    if (!member)
        return;
    // This has to come before the tooltips and bars are made, since it clears the fields that
    // receive their handles.
    ResetState(s, *member);
    s.window = window;
    if (member->createTooltips)
        member->createTooltips(window, &s.extendedTooltip, &s.normalTooltip);
    CreateBars(s, window);
    ActivateTooltips(s);
    if (member->setDefaultPath)
        member->setDefaultPath();
    RegisterState(s);
}

void OnDestroy(PresetStripState &s, HWND window) {
    // The state may already belong to another window; the end of an older one must not tear that
    // down.
    if (s.window != window)
        return;
    // The hover and the pointer hold are shared by all panels, so they are given back while the
    // handle can still be compared; left in place they would refer to a window that is gone.
    if (PanelHoverWindow() == window)
        ReleasePanelHover(window);
    if (ConfinedCursorWindow() == window)
        ConfineCursorToWindow(0);
    CloseTooltip(s.normalTooltip);
    CloseTooltip(s.extendedTooltip);
    s.normalTooltip = s.extendedTooltip = 0;
    // The bars are child windows, which Windows destroys with their parent, so dropping the
    // handles is enough. The tooltips are closed explicitly above.
    s.normalBar = s.extendedBar = 0;
    if (s.extended && s.member->extendedFlag)
        *s.member->extendedFlag = 0;
    s.extended = 0;
    s.window = 0;
    UnregisterState(s);
}

void Paint(PresetStripState &s, HWND window) {
    const StripPlace &place = Place(s);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc) {
        HDC tileDc = MenuBackgroundLightBitmap ? CreateCompatibleDC(dc) : 0;
        if (tileDc) {
            HGDIOBJ old = SelectObject(tileDc, MenuBackgroundLightBitmap);
            PaintPanelBackground(window, dc, tileDc, place.width, place.height, s.member->textureOffsetX,
                                 s.member->textureOffsetY);
            // The texture bitmap is shared, and a bitmap can be selected into just one memory DC
            // at a time, so it has to come out before the DC is deleted.
            SelectObject(tileDc, old);
            DeleteDC(tileDc);
        } else {
            // Without the texture the class's gray and the border.
            RECT all{0, 0, place.width, place.height};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            DrawRaisedFrameOnDc(dc, 2, 2, place.width - 4, place.height - 4, 2);
        }
        const StripPlace &bar = s.extended ? s.member->extendedBar : s.member->normalBar;
        DrawRaisedFrameOnDc(dc, bar.x, bar.y, bar.width, bar.height, 3);
        if (s.member->paintExtras)
            s.member->paintExtras(s, dc);
        const int *enabled = Enabled(s);
        for (int id = 1; id <= PresetStripButtonCount(s); ++id) {
            if (!enabled[id])
                continue;
            const StripButtonSpec &spec = PresetStripButtonSpec(s, id);
            const char *picture = spec.pictures[0];
            // A pinned pin rests on its pressed picture, the same rule that PinRestLook gives the
            // single redraws.
            if (spec.role == StripButtonRole::kPin && s.pinned)
                picture = spec.pictures[2];
            if (picture)
                DrawButtonOnDc(&PresetStripButtons(s)[id - 1], picture, dc);
        }
    }
    EndPaint(window, &ps);
    // The cells are drawn through the window and not through the paint DC, so they follow
    // EndPaint.
    ShowBars(s);
    RedrawPresetStripCells(s);
    // The look of the item under the pointer is drawn again over the fresh cells.
    if (s.hoverId) {
        const int hover = s.hoverId;
        // The remembered id is checked against the shown view before it is drawn and kept. Hover
        // id 5 from an extended view is dropped, for instance, when the normal view has neither a
        // button nor a cell 5.
        s.hoverId = 0;
        if (RowOf(s, hover))
            DrawPresetStripItem(s, hover, kHover);
        s.hoverId = RowOf(s, hover) ? hover : 0;
    }
}

// The hover look moves to item h (0: only the old look is put back).
void SetHover(PresetStripState &s, int h) {
    // An unchanged id draws nothing. Callers that need the hover look drawn afresh, such as after
    // a pressed look, set hoverId to 0 first.
    if (h == s.hoverId)
        return;
    if (s.hoverId && RowOf(s, s.hoverId))
        DrawPresetStripItem(s, s.hoverId, kRest);
    if (h)
        DrawPresetStripItem(s, h, kHover);
    s.hoverId = h;
    if (!s.window)
        return;
    // The shared panel hover follows the item: it is taken while something is lit and released
    // only if this strip still holds it, so another panel's hover is left alone.
    if (h)
        TakePanelHover(s.window);
    else if (PanelHoverWindow() == s.window)
        ReleasePanelHover(s.window);
}

// While the button is held the pressed item shows whether a release would click it.
void TrackPress(PresetStripState &s, int hit) {
    const int p = s.pressedId;
    if (!p || !RowOf(s, p))
        return;
    // Despite its name, leftPressed is 1 while the pointer is off the pressed item. It makes each
    // crossing draw once: rest look on leaving, pressed look on coming back, and nothing for moves
    // in between.
    if (hit != p && !s.leftPressed) {
        DrawPresetStripItem(s, p, kRest);
        s.leftPressed = 1;
    } else if (hit == p && s.leftPressed) {
        DrawPresetStripItem(s, p, kPressed);
        s.leftPressed = 0;
    }
}

bool CanvasTakesMouse(const PresetStripState &s) {
    // The canvas gets the mouse while its own button press is still running. Once an object is
    // being dragged the strip normally keeps the messages, so that a release over a cell can store
    // the object; passMouseAlways overrides this and keepsMouse rules it out.
    return !s.member->keepsMouse && CanvasButtonDown && (s.member->passMouseAlways || !ObjectDragActive);
}

bool HoldsPointer(PresetStripState &s) {
    return s.window && s.member->holdsPointer && s.member->holdsPointer(s);
}

// A library command whose dialog needs the whole screen: a strip that holds the pointer frees
// it while the command runs and holds it again afterwards.
void RunCommandWithPointerFree(PresetStripState &s, void (*command)(PresetStripState &)) {
    // Whether the strip holds the pointer is asked before the command runs. Afterwards the window
    // is tested again, because a strip that was closed or hidden meanwhile must not confine the
    // pointer to itself.
    const bool held = HoldsPointer(s);
    if (held)
        ConfineCursorToWindow(0);
    command(s);
    if (held && s.window && IsWindowVisible(s.window))
        ConfineCursorToWindow(s.window);
}

// A drag that began on the canvas goes on there: the point in canvas coordinates, packed in
// 16-bit words (left of or above the canvas they read as negative there).
void PassMouseToCanvas(HWND window, UINT message, WPARAM wParam, int x, int y) {
    if (!EditCanvasWindow)
        return;
    POINT p{x, y};
    MapWindowPoints(window, EditCanvasWindow, &p, 1);
    // The casts keep the low 16 bits, so an x of -5 travels as 65531 and reads as -5 again once
    // taken as a signed word.
    SendMessageA(EditCanvasWindow, message, wParam,
                 static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
}

bool PlacementPending() {
    return ShapePlacementMode || ImagePlacementMode || VideoPlacementMode;
}

// 1 when the message was passed to the canvas (no default processing then).
int OnMouseMove(PresetStripState &s, HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = CanvasPointWord(LOWORD(lParam));
    const int y = CanvasPointWord(HIWORD(lParam));
    // The canvas comes first: a move that belongs to its drag must not change focus, tooltips or
    // hover here.
    if (CanvasTakesMouse(s)) {
        PassMouseToCanvas(window, WM_MOUSEMOVE, wParam, x, y);
        return 1;
    }
    if (!PlacementPending() && !ObjectDragActive && HotObject)
        ClearHotObject();
    // Keys go to the window with the focus, so the strip takes it as soon as the pointer arrives.
    // Losing it later brings WM_KILLFOCUS, which puts the hover look back.
    if (GetFocus() != window && PanelMayTakeFocus(window))
        SetFocus(window);
    if (HWND tooltip = CurrentTooltip(s))
        RelayToTooltip(window, WM_MOUSEMOVE, wParam, lParam, tooltip);
    const int hit = PresetStripHitTest(s, x, y);
    // While the whole panel is being dragged the move is used up, and no item changes its look.
    if (DragPanel(window, &s.panelDragAnchor, x, y))
        return 0;
    if (wParam == MK_LBUTTON) {
        // A press on a full cell has raised a pending mode, so the following moves count as a
        // drag: the hover frame marks the cell that would receive it. Presses on buttons and empty
        // cells go to TrackPress instead.
        if (ObjectDragActive || IsPendingModeActive()) {
            if (CopyCursor)
                SetCursor(CopyCursor);
            SetHover(s, hit);
        } else {
            TrackPress(s, hit);
        }
    } else {
        SetHover(s, hit);
    }
    return 0;
}

void OnButtonDown(PresetStripState &s, HWND window, int x, int y) {
    CancelResizeMode();
    if (s.member->bringToTopOnPress)
        BringWindowToTop(window);
    const int hit = PresetStripHitTest(s, x, y);
    s.leftPressed = 0;
    if (!hit) {
        // A press outside the items forgets the last one, so no later release clicks it.
        s.pressedId = 0;
        BeginPanelDrag(window, &s.panelDragAnchor, x, y);
        return;
    }
    // The pressed look is about to replace the hover look, so the hover is forgotten; otherwise
    // SetHover would take the item as lit already and skip the redraw.
    if (s.hoverId == hit)
        s.hoverId = 0;
    s.pressedId = hit;
    if (IsButton(s, hit)) {
        DrawPresetStripItem(s, hit, kPressed);
        return;
    }
    DrawPresetStripItem(s, hit, kPressed);
    const int slot = PresetStripSlotOfCell(s, hit);
    // Both a valid slot and the member's own test are needed. A cell past the end of the library,
    // or a member without that test, counts as empty.
    const int full = slot >= 0 && s.member->isSlotFull && s.member->isSlotFull(slot) ? 1 : 0;
    if (full) {
        // From here until the release the cell is a drag source: the pending mode tells other
        // panels what is carried, and the slot is noted for the strip and, where the member has
        // the fields, for the canvas.
        PendingModes[s.member->pendingMode] = 1;
        s.sourceSlot = slot;
        if (s.member->draggedSlot)
            *s.member->draggedSlot = slot;
        if (s.member->canvasDrop && s.member->canvasDropSlot) {
            *s.member->canvasDrop = 1;
            *s.member->canvasDropSlot = slot;
        }
    } else {
        // An empty cell has nothing to carry, and clearing the slot keeps an earlier source from
        // being used by this press.
        s.sourceSlot = -1;
    }
    if (s.member->cellPressed)
        s.member->cellPressed(s, hit, slot, full);
}

// The command's result is not looked at: the cells are drawn again after a cancel or failure too,
// and also when the member has no such command.
void RunLibraryCommand(PresetStripState &s, int (*command)(HWND)) {
    if (command)
        command(s.window);
    RedrawPresetStripCells(s);
}

// Gives the command the signature that RunCommandWithPointerFree expects.
void OpenLibrary(PresetStripState &s) {
    RunLibraryCommand(s, s.member->openLibrary);
}

void RebuildLibrary(PresetStripState &s) {
    if (s.member->rebuildLibrary)
        s.member->rebuildLibrary(s.window);
    RedrawPresetStripCells(s);
}

void ApplyCell(PresetStripState &s, int cell) {
    const int slot = PresetStripSlotOfCell(s, cell);
    // The sum keeps the cell's id, first cell id included, and PresetStripRowOfPick takes it out
    // again. It is stored before apply runs, because apply may shrink the strip and shrinking
    // reads it.
    s.lastPick = s.scrollRow * PerRow(s) + cell;
    if (s.member->apply && slot >= 0)
        s.member->apply(s, cell, slot);
}

// p is the item pressed and q the item released on, 0 for none. Page media stop and a pending
// placement ends even when the release turns out not to be a click.
void Click(PresetStripState &s, int p, int q) {
    StopPageMedia();
    if (s.member->endPendingPlacement)
        s.member->endPendingPlacement();
    // Not a click: the button went up over another item or over none. Only the hover moves on.
    if (p != q || !q) {
        if (q)
            SetHover(s, q);
        s.leftPressed = 0;
        return;
    }
    if (IsCell(s, q)) {
        // An unpinned extended view is a one-time picker and closes after the pick. Apply has to
        // come first, since the slot is worked out from the scroll row and the view, and shrinking
        // changes both.
        if (s.extended && !s.pinned) {
            ApplyCell(s, q);
            // The apply may have shrunk the strip already (a task switch, another extension).
            if (s.extended)
                ShrinkPresetStrip(s);
        } else {
            s.hoverId = 0;
            SetHover(s, q);
            ApplyCell(s, q);
        }
        s.leftPressed = 0;
        return;
    }
    // The item still shows its pressed look, so the hover is cleared to make the SetHover calls
    // below really draw.
    s.hoverId = 0;
    const StripButtonRole role = PresetStripButtonSpec(s, q).role;
    switch (role) {
    case StripButtonRole::kExtend:
        ExtendPresetStrip(s);
        break;
    case StripButtonRole::kShrink:
        ShrinkPresetStrip(s);
        // Shrinking freed the pointer; a strip that is meant to hold it confines it again, now to
        // the smaller rectangle.
        if (HoldsPointer(s))
            ConfineCursorToWindow(s.window);
        break;
    case StripButtonRole::kNew:
        SetHover(s, q);
        RunLibraryCommand(s, s.member->newLibrary);
        break;
    case StripButtonRole::kLoad:
        SetHover(s, q);
        RunCommandWithPointerFree(s, OpenLibrary);
        break;
    case StripButtonRole::kRebuild:
        SetHover(s, q);
        RunCommandWithPointerFree(s, RebuildLibrary);
        break;
    case StripButtonRole::kSave:
        SetHover(s, q);
        RunLibraryCommand(s, s.member->saveLibraryCopy);
        break;
    case StripButtonRole::kPin:
        s.pinned = !s.pinned;
        // The picture is drawn directly and hoverId set by hand, because the common hover drawing
        // leaves a pinned pin untouched and would not show the change.
        DrawPin(s, q, s.pinned ? kPinLookPressed : kPinLookHover);
        s.hoverId = q;
        break;
    case StripButtonRole::kToggle:
        SetHover(s, q);
        if (s.member->toggle)
            s.member->toggle(s);
        break;
    }
    s.leftPressed = 0;
}

// A release over a cell of another item than the pressed one: a store or a copy into it.
void Drop(PresetStripState &s, int p, int q) {
    // The target must be a cell other than the pressed item; p may be 0 when the drag began in
    // another window. The member's drop finds its source itself and returns nonzero when the cells
    // need drawing again.
    if (!IsCell(s, q) || p == q || !s.member->drop)
        return;
    const int target = PresetStripSlotOfCell(s, q);
    if (target >= 0 && s.member->drop(s, target))
        RedrawPresetStripCells(s);
}

// 1 when the message was passed to the canvas.
int OnButtonUp(PresetStripState &s, HWND window, WPARAM wParam, int x, int y) {
    if (s.member->endsPlacementModes)
        EndPlacementModes();
    // A release that ends a canvas drag is handed on before any click or drop is considered.
    if (CanvasTakesMouse(s)) {
        PassMouseToCanvas(window, WM_LBUTTONUP, wParam, x, y);
        return 1;
    }
    // A release that ends a panel drag is neither a click nor a drop.
    if (!EndPanelDrag()) {
        const int q = PresetStripHitTest(s, x, y);
        const int p = s.pressedId;
        s.releasedId = q;
        // Each release ends the press: a later drag from elsewhere onto this item only drops.
        s.pressedId = 0;
        // The order matters for side effects only: with p equal to q Drop does nothing, and with
        // different items Click merely moves the hover, stops media and ends a placement. Members
        // that need the source slot before those effects ask for the drop first.
        if (s.member->dropBeforeClick) {
            Drop(s, p, q);
            s.sourceSlot = -1;
            Click(s, p, q);
        } else {
            Click(s, p, q);
            Drop(s, p, q);
        }
        if (s.member->endButtonUp)
            s.member->endButtonUp();
    }
    // Cleared after Click and Drop, so that the member's callbacks can still see which mode the
    // drag was in.
    ClearPendingModes();
    if (s.member->canvasDrop)
        *s.member->canvasDrop = 0;
    return 0;
}

} // namespace

void PresetStripRightClick(PresetStripState &s, HWND window, int x, int y) {
    if (s.member->endsPlacementModes)
        EndPlacementModes();
    const int first = s.member->firstCellId;
    // Only cells are tested; a right click on a button or on the frame opens nothing.
    const int cell = HitTestButtons(PresetStripCells(s), x, y, PresetStripCellCount(s), first);
    if (!cell)
        return;
    ShowDropListAt(window, x, y);
    s.hoverId = 0;
    SetHover(s, cell);
    s.rightClickedCell = cell;
    // Slot and owner code together tell the list's commands what they act on. The slot is -1 for a
    // cell beyond the library's slots.
    GalleryContextSlot = PresetStripSlotOfCell(s, cell);
    RBEditTarget = s.member->ownerCode;
}

namespace {

void OnKeyDown(PresetStripState &s, UINT message, WPARAM wParam, LPARAM lParam) {
    // The member sees the key first and may use it up. What remains is tried as Escape, then as
    // the help key, and finally goes to the canvas, so its shortcuts work while the strip has the
    // focus.
    if (s.member->key && s.member->key(s, message, wParam, lParam))
        return;
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE && s.extended) {
        ShrinkPresetStrip(s);
        if (EditCanvasWindow)
            SetTimer(EditCanvasWindow, kCanvasRepaintTimer, 1, nullptr);
        return;
    }
    if (IsHelpKeyPress(message, wParam)) {
        ShowHelp(HH_HELP_CONTEXT, s.member->helpContext);
        return;
    }
    if (EditCanvasWindow)
        SendMessageA(EditCanvasWindow, message, wParam, lParam);
}

// The clip region of the extended view: the canvas without the part under the strip.
void SetCanvasClipForExtension(PresetStripState &s) {
    // The region is a GDI object owned through this global, so the old one is deleted before a new
    // one is stored. The handle is zeroed as well, since the function can leave without making
    // another.
    if (CanvasClipRegion) {
        DeleteObject(CanvasClipRegion);
        CanvasClipRegion = 0;
    }
    HWND canvas = EditCanvasWindow;
    if (!canvas)
        return;
    HWND parent = s.window ? GetParent(s.window) : 0;
    // The strip's place is in the parent's coordinates but the region must be in the canvas's.
    // This point becomes the canvas's top left corner in the parent: with the canvas at y 100 and
    // the strip at y 650, the region above the strip is 550 high.
    POINT origin{0, 0};
    if (parent)
        MapWindowPoints(canvas, parent, &origin, 1);
    RECT client{0, 0, 0, 0};
    GetClientRect(canvas, &client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    const StripPlace &e = s.member->extendedPlace;
    if (s.member->clipShape == StripClipShape::kAbove) {
        CanvasClipRegion = CreateRectRgn(0, 0, cw, e.y - origin.y);
        return;
    }
    // The visible rest is an L shape: the full-height part left of the strip joined with the
    // full-width part below it.
    HRGN left = CreateRectRgn(0, 0, e.x - origin.x, ch);
    HRGN below = CreateRectRgn(0, e.y + e.height - origin.y, cw, ch);
    if (left && below && CombineRgn(left, left, below, RGN_OR) != RGN_ERROR) {
        // The combined region now belongs to the global, and clearing left keeps the cleanup below
        // from deleting it. If a step failed, both parts are deleted and the canvas stays without
        // a clip region.
        CanvasClipRegion = left;
        left = 0;
    }
    if (left)
        DeleteObject(left);
    if (below)
        DeleteObject(below);
}

} // namespace

// ---- Arithmetic and tables -------------------------------------------------------------------
int PresetStripScrollTarget(int row, int code, int thumb, int lastRow, int pageRows) {
    int target;
    switch (code) {
    case SB_LINEUP:
        target = row - 1;
        break;
    case SB_LINEDOWN:
        target = row + 1;
        break;
    case SB_PAGEUP:
        target = row - pageRows;
        break;
    case SB_PAGEDOWN:
        target = row + pageRows;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = thumb;
        break;
    default:
        // Codes that ask for no move, such as SB_ENDSCROLL, give -1. Valid targets are brought
        // into range instead: row 5 with pages of 4 and last row 7 aims for 9 and ends at 7.
        return -1;
    }
    if (target < 0)
        target = 0;
    if (target > lastRow)
        target = lastRow;
    return target;
}

int PresetStripRowOfPick(int lastPick, int firstCellId, int cellsPerRow, int lastRow) {
    if (lastPick <= 0 || cellsPerRow <= 0)
        return 0;
    // The reverse of ApplyCell's sum. With first cell id 10 and 10 cells per row, cell 14 on
    // scroll row 3 was stored as 44, and (44 - 10) / 10 gives row 3 again. A last pick of 0 means
    // nothing was picked and gives the top row.
    const int row = (lastPick - firstCellId) / cellsPerRow;
    return row < 0 ? 0 : row > lastRow ? lastRow : row;
}

int PresetStripSlotOfCell(const PresetStripState &strip, int cell) {
    if (!strip.member || !IsCell(strip, cell))
        return -1;
    // On scroll row 3 with 10 cells per row, the fifth cell is slot 3 x 10 + 4 = 34. Slots from
    // kStripSlots upward give -1, which callers treat as no slot.
    const int slot = strip.scrollRow * PerRow(strip) + (cell - strip.member->firstCellId);
    return slot >= 0 && slot < kStripSlots ? slot : -1;
}

int PresetStripButtonCount(const PresetStripState &strip) {
    if (!strip.member)
        return 0;
    return strip.extended ? strip.member->extendedButtonCount : strip.member->normalButtonCount;
}

int PresetStripCellCount(const PresetStripState &strip) {
    if (!strip.member)
        return 0;
    return strip.extended ? ExtendedCellCount(*strip.member) : NormalCellCount(*strip.member);
}

ButtonEntry *PresetStripButtons(PresetStripState &strip) {
    return strip.extended ? strip.extendedButtons : strip.normalButtons;
}

ButtonEntry *PresetStripCells(PresetStripState &strip) {
    return strip.extended ? strip.extendedCells : strip.normalCells;
}

// An id outside the shown view yields the table's first row, as a reference has to name something.
// The member's table must therefore have at least one entry.
const StripButtonSpec &PresetStripButtonSpec(const PresetStripState &strip, int id) {
    const StripButtonSpec *table =
        strip.extended ? strip.member->extendedButtons : strip.member->normalButtons;
    const int count = PresetStripButtonCount(strip);
    return table[id >= 1 && id <= count ? id - 1 : 0];
}

int PresetStripHitTest(const PresetStripState &strip, int x, int y) {
    if (!strip.member)
        return 0;
    const PresetStripState &s = strip;
    const ButtonEntry *buttons = s.extended ? s.extendedButtons : s.normalButtons;
    const ButtonEntry *cells = s.extended ? s.extendedCells : s.normalCells;
    // Disabled buttons are left out by way of the enabled flags, and the result is an id in the
    // shown view or 0.
    return HitTestEnabledThenButtons(x, y, buttons, PresetStripButtonCount(s), 1, Enabled(s), cells,
                                     PresetStripCellCount(s), s.member->firstCellId);
}

int PresetStripPicked(const PresetStripState &strip) {
    // The mode is raised by a press on a full cell and stays up until the button release clears
    // it.
    return strip.member && PendingModes[strip.member->pendingMode] ? 1 : 0;
}

// ---- Windows -----------------------------------------------------------------------------------
void RegisterPresetStripClass(HINSTANCE instance, const PresetStripMember &member, WNDPROC procedure) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    // PresetStripProc needs the state as an extra argument, so each member supplies a small window
    // procedure of its own that passes it on.
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = member.className;
    RegisterClassA(&wc);
}

HWND CreatePresetStrip(HINSTANCE instance, HWND parent, PresetStripState &state,
                       const PresetStripMember &member) {
    // WM_CREATE arrives inside CreateWindowExA, and the strip's procedure needs the member by
    // then. The window is made without WS_VISIBLE, so showing it is up to the caller.
    state.member = &member;
    const StripPlace &p = member.normalPlace;
    return CreateWindowExA(0, member.className, member.className, WS_CHILD | WS_CLIPSIBLINGS, p.x, p.y,
                           p.width, p.height, parent, 0, instance, nullptr);
}

LRESULT PresetStripProc(PresetStripState &s, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a member there is no table to work from, so the window behaves like a plain one.
    if (!s.member)
        return DefWindowProcA(window, message, wParam, lParam);
    const int x = CanvasPointWord(LOWORD(lParam));
    const int y = CanvasPointWord(HIWORD(lParam));
    switch (message) {
    case WM_CREATE:
        OnCreate(s, window);
        return 0;
    case WM_DESTROY:
        OnDestroy(s, window);
        break;
    case WM_PAINT:
        Paint(s, window);
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole background itself; erasing it first would only make the strip
        // flicker.
        return 1;
    case WM_SHOWWINDOW:
        // A strip hidden by a task switch or its panel lets go of the pointer at once.
        if (!wParam && ConfinedCursorWindow() == window)
            ConfineCursorToWindow(0);
        break;
    case WM_VSCROLL:
        // Only the shown view's bar scrolls; its one notification per action moves the row once.
        if (HWND(lParam) == CurrentBar(s) || lParam == 0)
            ScrollPresetStrip(s, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_MOUSEMOVE:
        if (OnMouseMove(s, window, wParam, lParam))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        OnButtonDown(s, window, x, y);
        break;
    case WM_LBUTTONUP:
        // A drag that began elsewhere (a panel's store drag, an object from the canvas) stores
        // only, even onto the item last pressed here and released over another window.
        if ((ObjectDragActive || IsPendingModeActive()) && !PendingModes[s.member->pendingMode])
            s.pressedId = 0;
        if (OnButtonUp(s, window, wParam, x, y))
            return 0;
        break;
    case WM_RBUTTONDOWN:
        if (s.member->rightClick)
            s.member->rightClick(s, x, y);
        else
            PresetStripRightClick(s, window, x, y);
        break;
    case WM_KILLFOCUS:
        // Without the focus the strip no longer follows the pointer, so the lit item goes back to
        // rest.
        SetHover(s, 0);
        if (s.member->killFocusClearsPressed)
            s.pressedId = 0;
        break;
    case kPanelHoverEnd:
        // The hover is being taken away from outside, so the item is put back by hand and not
        // through SetHover, which would also try to release the panel hover.
        if (s.hoverId && RowOf(s, s.hoverId))
            DrawPresetStripItem(s, s.hoverId, kRest);
        s.hoverId = 0;
        EndTooltipHover(CurrentTooltip(s));
        return 0;
    case WM_SETCURSOR:
        // The class is registered without a cursor, so the default processing that follows leaves
        // this arrow in place. A drag's copy cursor is set later, on the mouse move.
        SetCursor(LoadCursorA(0, IDC_ARROW));
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        OnKeyDown(s, message, wParam, lParam);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Views ---------------------------------------------------------------------------------------
void ExtendPresetStrip(PresetStripState &s) {
    if (!s.member)
        return;
    // Whatever else is extended goes first, taking its clip region with it.
    if (s.member->extendShrinksOthers)
        ShrinkExtendedPanel();
    if (s.member->clipShape != StripClipShape::kNone)
        SetCanvasClipForExtension(s);
    const StripPlace &e = s.member->extendedPlace;
    // The flag is switched before the window moves, because MoveWindow may paint at once and
    // painting picks places, buttons and cells by it.
    s.extended = 1;
    if (s.member->extendedFlag)
        *s.member->extendedFlag = 1;
    // The normal view can stand on a later row than the extended view allows, so the row is pulled
    // back before the bar is set to it.
    if (s.scrollRow > LastExtendedRow(s))
        s.scrollRow = LastExtendedRow(s);
    // The old hover id belongs to the other view's items, and the coming repaint removes its look
    // anyway.
    s.hoverId = 0;
    ActivateTooltips(s);
    if (s.window) {
        MoveWindow(s.window, e.x, e.y, e.width, e.height, TRUE);
        ShowBars(s);
        InvalidateRect(s.window, nullptr, FALSE);
    }
    SetBarPosition(s.extendedBar, s.scrollRow);
    if (HoldsPointer(s))
        ConfineCursorToWindow(s.window);
}

void ShrinkPresetStrip(PresetStripState &s) {
    // Only an extended strip owns the clip region; a normal one has nothing to give back but
    // its flag, which must not say otherwise.
    if (!s.member)
        return;
    if (!s.extended) {
        if (s.member->extendedFlag)
            *s.member->extendedFlag = 0;
        return;
    }
    CanvasInputHold = 1;
    if (s.member->clipShape != StripClipShape::kNone && CanvasClipRegion) {
        DeleteObject(CanvasClipRegion);
        CanvasClipRegion = 0;
    }
    const StripPlace &n = s.member->normalPlace;
    s.extended = 0;
    // The pin lasts for one extension only; the next time the view is opened it closes after a
    // pick again.
    s.pinned = 0;
    if (s.member->extendedFlag)
        *s.member->extendedFlag = 0;
    ActivateTooltips(s);
    if (s.window) {
        MoveWindow(s.window, n.x, n.y, n.width, n.height, TRUE);
        ShowBars(s);
        InvalidateRect(s.window, nullptr, FALSE);
    }
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
    // Normally the small view jumps to the row of the last pick, so the chosen cell is in sight
    // even if the larger view was scrolled away from it. Members with shrinkKeepsRow stay where
    // they are.
    if (!s.member->shrinkKeepsRow)
        s.scrollRow = PresetStripRowOfPick(s.lastPick, s.member->firstCellId, PerRow(s), s.rowCount);
    else if (s.scrollRow < 0)
        s.scrollRow = 0;
    SetBarPosition(s.normalBar, s.scrollRow);
    s.hoverId = 0;
    if (s.window && PanelHoverWindow() == s.window)
        ReleasePanelHover(s.window);
    // A hold on the larger rectangle would let the pointer leave the strip: whoever shrinks the
    // strip frees it, and a strip that goes on holding the pointer takes it again.
    if (s.window && ConfinedCursorWindow() == s.window)
        ConfineCursorToWindow(0);
}

void ScrollPresetStrip(PresetStripState &s, int code, int thumb) {
    if (!s.member)
        return;
    // The limit and the bar are those of the shown view, and -1 means that the code moves nothing.
    const int target = PresetStripScrollTarget(s.scrollRow, code, thumb, LastRow(s), s.member->pageRows);
    if (target < 0)
        return;
    s.scrollRow = target;
    SetBarPosition(CurrentBar(s), target);
    RedrawPresetStripCells(s);
}

void SetPresetStripRow(PresetStripState &s, int row) {
    if (!s.member)
        return;
    const int last = LastRow(s);
    s.scrollRow = row < 0 ? 0 : row > last ? last : row;
    // Both bars are set, so the hidden one is right when the view changes. The cells are not drawn
    // here; callers that need them fresh call RedrawPresetStripCells.
    SetBarPosition(s.normalBar, s.scrollRow);
    SetBarPosition(s.extendedBar, s.scrollRow);
}

void RedrawPresetStripCells(PresetStripState &s) {
    if (!s.member || !s.window || !s.member->drawPage)
        return;
    // The first slot is the scroll row times the row length, so row 3 at 10 per row starts the
    // page at slot 30.
    s.member->drawPage(s.window, s.scrollRow * PerRow(s), PresetStripCellCount(s), PresetStripCells(s));
}

void DrawPresetStripItem(PresetStripState &s, int id, int look) {
    if (!s.window || !s.member)
        return;
    if (IsButton(s, id)) {
        // A disabled button is not drawn in any look, which keeps it invisible just as in Paint.
        if (!Enabled(s)[id])
            return;
        const StripButtonSpec &spec = PresetStripButtonSpec(s, id);
        if (spec.role == StripButtonRole::kPin) {
            if (look == kRest)
                DrawPin(s, id, PinRestLook(s));
            else if (look == kHover) {
                if (!s.pinned)
                    DrawPin(s, id, kPinLookHover);
            } else {
                // A held pin previews what the release will do: an unpinned one looks pressed, a
                // pinned one looks released.
                DrawPin(s, id, s.pinned ? kPinLookOn : kPinLookPressed);
            }
            return;
        }
        const char *picture = spec.pictures[look == kHover ? 1 : look == kPressed ? 2 : 0];
        if (picture)
            DrawPanelButton(&PresetStripButtons(s)[id - 1], picture, s.window);
        return;
    }
    if (!IsCell(s, id))
        return;
    // The pressed and hover frames are drawn for any cell, but the raised rest frame only when its
    // state is 0; a cell in another state keeps what is on the screen.
    const ButtonEntry &r = PresetStripCells(s)[id - s.member->firstCellId];
    if (look == kPressed)
        DrawSunkenFrame(s.window, r.x, r.y, r.width, r.height, 3);
    else if (look == kHover)
        DrawHighlightFrame(s.window, r.x, r.y, r.width, r.height, 3);
    else if (r.state == 0)
        DrawRaisedFrame(s.window, r.x, r.y, r.width, r.height, 3);
}

void EnablePresetStripButtons(PresetStripState &s, StripButtonRole role, int enable) {
    if (!s.member)
        return;
    // The role is looked up in both views because the same button may have a different id in each.
    // Only the flags change, so the caller has to repaint to show it.
    for (int i = 0; i < s.member->normalButtonCount; ++i)
        if (s.member->normalButtons[i].role == role)
            s.normalEnabled[i + 1] = enable ? 1 : 0;
    for (int i = 0; i < s.member->extendedButtonCount; ++i)
        if (s.member->extendedButtons[i].role == role)
            s.extendedEnabled[i + 1] = enable ? 1 : 0;
}

PresetStripState *FindPresetStrip(int ownerCode) {
    // Only strips with a living window are in the table, so null also means that the strip has not
    // been made yet or is already gone.
    for (PresetStripState *s : Registry)
        if (s && s->member && s->member->ownerCode == ownerCode)
            return s;
    return nullptr;
}

PresetStripState *PresetStripOfWindow(HWND window) {
    if (!window)
        return nullptr;
    for (PresetStripState *s : Registry)
        if (s && s->window == window)
            return s;
    return nullptr;
}

void RefreshPresetStripCells(int ownerCode) {
    // Callers need not know whether the strip exists; without one nothing happens.
    if (PresetStripState *s = FindPresetStrip(ownerCode))
        RedrawPresetStripCells(*s);
}

// ---- The canvas's drag after a release on a strip ----------------------------------------------
namespace {
void EraseCanvasMoveBand() {
    if (!ObjectDragActive || !EditCanvasWindow)
        return;
    if (HDC dc = GetDC(EditCanvasWindow)) {
        // The band is taken off at the offset where it was last drawn, the pointer's distance from
        // the drag's origin, so both points must still hold their drag values.
        HideRubberBandOnDc(dc, &ObjectDragFrame, CanvasPointerPos.x - ObjectDragOrigin.x,
                           CanvasPointerPos.y - ObjectDragOrigin.y);
        ReleaseDC(EditCanvasWindow, dc);
    }
}
} // namespace

void EndStripCanvasDrag() {
    // The band has to be erased first: once ObjectDragActive is 0, EraseCanvasMoveBand returns
    // without touching the screen.
    EraseCanvasMoveBand();
    ObjectDragActive = 0;
    ObjectDragObject = 0;
    CanvasButtonDown = 0;
    CanvasClickedSelected = 0;
}

void EndBshdWndCanvasDrag() {
    // Unlike EndStripCanvasDrag, this leaves ObjectDragActive and the dragged object set; it ends
    // only the button press and the band.
    EraseCanvasMoveBand();
    CanvasButtonDown = 0;
    CanvasClickedSelected = 0;
}

// ---- Tooltips of the 729-pixel strips ----------------------------------------------------------
void CreateFshdTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip) {
    // The common layout: NEW, LOAD, SAVE, PIN, SHRK; and EXTD.
    static const ButtonEntry kExtended[5] = {
        {0, 0, 691, 68, 35, 35, 0}, {0, 0, 691, 113, 35, 35, 0}, {0, 0, 691, 158, 35, 35, 0},
        {0, 0, 696, 8, 30, 30, 0},  {0, 0, 691, 214, 32, 29, 0},
    };
    // These rectangles are written out here and not read from a member's button table, so moving a
    // button means changing both.
    static const ButtonEntry kNormal = {0, 0, 691, 6, 32, 29, 0};
    HWND extended = CreateBarTooltip(window);
    HWND normal = CreateBarTooltip(window);
    if (extended)
        for (int i = 0; i < 5; ++i)
            AddBarTool(extended, window, kExtended[i], UINT(i + 1), TooltipSlotText(kTooltipCshdExtd, i));
    if (normal)
        AddBarTool(normal, window, kNormal, 1, TooltipSlotText(kTooltipCshdShrk, 0));
    // Either result pointer may be null. A tooltip that could not be made is passed on as 0, which
    // the code that activates them skips.
    if (extendedTooltip)
        *extendedTooltip = extended;
    if (normalTooltip)
        *normalTooltip = normal;
}
