// The group picker "GrupSubWnd" (a palette of the ten groups and the no-group cell) and the
// group commands it applies to the objects of the current page, each Apply one undo group.
#include <cstdio>
#include <vector>

#include "core/document/cell_lists.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "edit/selection_chain.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/surfaces.h"

int GroupCommandFirstGroup = 0;
int GroupCommandLastGroup = 0;

namespace {

constexpr int kPickerX = 738;
constexpr int kPickerY = 79;
constexpr int kPickerWidth = 272;
constexpr int kPickerHeight = 285;
constexpr int kButtonCount = 16;
constexpr int kSelectAllButton = 11;
constexpr int kClearButton = 12;
constexpr int kApplyButton = 13;
constexpr int kCancelButton = 14;
constexpr int kSelectionButton = 15;
constexpr int kNoGroupCell = 16;
// Where the pointer is put when the picker opens for a group command (screen).
constexpr POINT kOpeningPointer = {742, 121};

constexpr ButtonEntry Row(int x, int y, int w, int h) {
    return ButtonEntry{0, 0, x, y, w, h, 0};
}

// Cells 1..10 in two rows of five, then the command buttons and the no-group cell.
ButtonEntry g_table[kButtonCount] = {
    Row(36, 120, 35, 35),  Row(77, 120, 35, 35),   Row(118, 120, 35, 35), Row(159, 120, 35, 35),
    Row(200, 120, 35, 35), Row(36, 161, 35, 35),   Row(77, 161, 35, 35),  Row(118, 161, 35, 35),
    Row(159, 161, 35, 35), Row(200, 161, 35, 35),  Row(32, 201, 100, 30), Row(140, 201, 100, 30),
    Row(12, 246, 120, 30), Row(140, 246, 120, 30), Row(32, 40, 208, 30),  Row(32, 85, 208, 30),
};

const char *const kStems[kButtonCount] = {
    "GRDI\\BT01",    "GRDI\\BT02",    "GRDI\\BT03", "GRDI\\BT04", "GRDI\\BT05", "GRDI\\BT06",
    "GRDI\\BT07",    "GRDI\\BT08",    "GRDI\\BT09", "GRDI\\BT10", "GRDI\\SELE", "GRDI\\CLEA",
    "COMMON\\APLY1", "COMMON\\CACL1", "GRDI\\SEOB", "GRDI\\BACK",
};

struct PickerState {
    HWND window = 0;
    int open = 0;
    SelectedCellNode *chosen = nullptr; // in the order the cells were chosen
    int chosenCount = 0;
    int single = 0; // the one cell of move and panel mode, 0 none
    int moveMode = 0;
    int panelMode = 0;
    HWND requester = 0;
    int used[kGroupSlotCount] = {};
    int command = 0;       // the group command taken when the picker opened
    int pressIgnored = 0;  // the held press is one the mode ignores
    int pressReplaces = 0; // the held press is about to replace the choice
    int confined = 0;      // the pointer is held inside the picker
};
PickerState g;

EditPanelRules g_rules = {};
// What the shared rules hit-test: in single-choice modes buttons 11, 12 and 15 are out of
// reach, so they are neither hovered nor pressed.
ButtonEntry g_hitRows[kButtonCount];

// The running undo group of one Apply: the steps' index and their records.
int g_stepIndex = 0;
std::vector<HGLOBAL> g_groupSteps;

bool IsCell(int id) {
    return (id >= 1 && id <= 10) || id == kNoGroupCell;
}

bool SingleChoice() {
    return g.panelMode || g.moveMode;
}

bool IsIgnored(int id) {
    return SingleChoice() && (id == kSelectAllButton || id == kClearButton || id == kSelectionButton);
}

bool IsChosen(int id) {
    return IsCell(id) && g_table[id - 1].state != 0;
}

// In panel mode only cells of groups used on the page can be chosen.
bool CellUsable(int id) {
    if (!g.panelMode)
        return true;
    return g.used[id == kNoGroupCell ? 0 : id] != 0;
}

void DrawLook(int id, int look) {
    if (!g.window || id < 1 || id > kButtonCount)
        return;
    const char *suffix = look == kEditPanelLookSelected ? "S.BMP"
                         : look == kEditPanelLookFocus  ? "F.BMP"
                                                        : "N.BMP";
    char name[32];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], suffix);
    DrawPanelButton(&g_table[id - 1], name, g.window);
}

// The rules' drawing: chosen cells keep their selected look, ignored buttons stay undrawn.
void DrawForRules(HWND, int id, int look) {
    if (IsIgnored(id))
        return;
    if (g.pressIgnored && id == g_rules.pressed && look == kEditPanelLookSelected)
        look = kEditPanelLookNormal;
    if (IsChosen(id))
        look = kEditPanelLookSelected;
    DrawLook(id, look);
}

void SyncHitRows() {
    for (int i = 0; i < kButtonCount; i++) {
        g_hitRows[i] = g_table[i];
        if (IsIgnored(i + 1))
            g_hitRows[i] = Row(-30000, -30000, 0, 0);
    }
    g_rules.buttons = g_hitRows;
}

bool CtrlHeld() {
    // The live state: a Ctrl released while another window had the keyboard counts as up.
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
}

// Empties the choice (states cleared), drawing the cells that were chosen normal.
void DropChoice(bool draw) {
    for (SelectedCellNode *n = g.chosen; n; n = n->next)
        if (draw && IsCell(static_cast<int>(n->buttonId)))
            DrawLook(static_cast<int>(n->buttonId), kEditPanelLookNormal);
    FreeSelectedCells(g.chosen, &g.chosen, g_table, 1);
    g.chosenCount = 0;
    for (ButtonEntry &row : g_table)
        row.state = 0;
    g.single = 0;
}

void ChooseCell(int id) {
    if (g.chosen)
        AppendSelectedCell(g.chosen, static_cast<uint32_t>(id), 0);
    else
        g.chosen = NewSelectedCellNode(static_cast<uint32_t>(id), 0);
    g_table[id - 1].state = 1;
    g.chosenCount++;
}

void UnchooseCell(int id) {
    RemoveSelectedCell(&g.chosen, static_cast<uint32_t>(id), 0);
    g_table[id - 1].state = 0;
    if (g.chosenCount > 0)
        g.chosenCount--;
    if (g.single == id)
        g.single = 0;
}

// ---- Press, leave and release ------------------------------------------------------------
void PressButton(int id, bool ctrl) {
    g.pressIgnored = 0;
    g.pressReplaces = 0;
    if (id < 1 || id > kButtonCount || IsIgnored(id)) {
        g.pressIgnored = 1;
        return;
    }
    if (!IsCell(id)) {
        DrawLook(id, kEditPanelLookSelected);
        return;
    }
    if (!SingleChoice()) {
        if (!ctrl) {
            // The choice is about to be replaced.
            g.pressReplaces = 1;
            for (SelectedCellNode *n = g.chosen; n; n = n->next)
                DrawLook(static_cast<int>(n->buttonId), kEditPanelLookNormal);
        }
        DrawLook(id, kEditPanelLookSelected);
        return;
    }
    if (!CellUsable(id)) {
        g.pressIgnored = 1;
        return;
    }
    DrawLook(id, kEditPanelLookSelected);
    if (g.single && g.single != id) {
        g.pressReplaces = 1;
        DrawLook(g.single, kEditPanelLookNormal);
    }
}

// The pointer left the pressed cell (left) or came back to it while the button is held.
void PressedCellLeft(int left) {
    const int p = g_rules.pressed;
    if (!IsCell(p) || g.pressIgnored || !g.pressReplaces || IsChosen(p))
        return;
    const int look = left ? kEditPanelLookSelected : kEditPanelLookNormal;
    if (SingleChoice()) {
        if (g.single && g.single != p)
            DrawLook(g.single, look);
        return;
    }
    for (SelectedCellNode *n = g.chosen; n; n = n->next)
        if (static_cast<int>(n->buttonId) != p)
            DrawLook(static_cast<int>(n->buttonId), look);
}

void ApplyChosenCells();
void ApplyWithCommand(int command, uint16_t mask);

void ReleaseButton(int id, bool ctrl) {
    if (id < 1 || id > kButtonCount || IsIgnored(id))
        return;
    switch (id) {
    case kSelectAllButton:
        ClearGroupCells();
        SelectAllGroupCells();
        return;
    case kClearButton:
        ClearGroupCells();
        return;
    case kApplyButton:
        ApplyChosenCells();
        return;
    case kCancelButton:
        CancelGroupPicker();
        return;
    case kSelectionButton:
        GroupCommandFirstGroup = 1;
        GroupCommandLastGroup = 1;
        ApplyWithCommand(g.command, 0);
        CloseGroupPicker();
        return;
    default:
        break;
    }
    if (!SingleChoice()) {
        if (!ctrl) {
            DropChoice(false);
            ChooseCell(id);
            DrawLook(id, kEditPanelLookSelected);
        } else if (IsChosen(id)) {
            UnchooseCell(id);
            DrawLook(id, kEditPanelLookNormal);
        } else {
            ChooseCell(id);
            DrawLook(id, kEditPanelLookSelected);
        }
        return;
    }
    if (!CellUsable(id) || g.single == id)
        return;
    if (g.single)
        DrawLook(g.single, kEditPanelLookNormal);
    DropChoice(false);
    ChooseCell(id);
    g.single = id;
    DrawLook(id, kEditPanelLookSelected);
}

// ---- Opening and closing -----------------------------------------------------------------
void HoldPointer() {
    if (!g.window)
        return;
    ConfineCursorToWindow(g.window);
    g.confined = 1;
}

void FreePointer() {
    ConfineCursorToWindow(0);
    g.confined = 0;
}

// Shown on top; the pointer is put at `pointer` (screen) when given, then held inside.
void ShowPicker(const POINT *pointer) {
    if (!g.window)
        return;
    g.open = 1;
    SyncHitRows();
    ShowWindow(g.window, SW_SHOW);
    BringWindowToTop(g.window);
    InvalidateRect(g.window, nullptr, FALSE);
    // The keyboard too, so that Esc closes it before the pointer has moved.
    SetFocus(g.window);
    if (pointer)
        SetCursorPos(pointer->x, pointer->y);
    HoldPointer();
}

// Hides the picker and forgets its state; requeue gives the object list panel its pointer hold
// back (not when something else hid the picker).
void ClosePicker(bool rehold) {
    const int wasPanel = g.panelMode;
    const HWND requester = g.requester;
    g.open = 0;
    if (g.window)
        ShowWindow(g.window, SW_HIDE);
    g_rules.pressed = g_rules.hot = g_rules.leftPressed = 0;
    if (g_rules.dragging) {
        g_rules.dragging = 0;
        EndPanelDrag();
    }
    if (g.window)
        ReleasePanelHover(g.window);
    DropChoice(false);
    g.pressIgnored = g.pressReplaces = 0;
    FreePointer();
    if (rehold && wasPanel && requester && requester == PanelWindows[kPanelObjListWnd])
        ConfineCursorToWindow(requester);
    g.panelMode = 0;
    g.requester = 0;
    SyncHitRows();
}

// ---- The group commands ------------------------------------------------------------------
void DirtySelection() {
    if (EditCanvasWindow)
        AddDirtyRect(EditCanvasWindow, &SelectionRect, 0);
}

void DirtyFlaggedBounds(uint16_t bits) {
    RECT r;
    if (GetFlaggedObjectsBounds(bits, &r) > 0 && EditCanvasWindow)
        AddDirtyRect(EditCanvasWindow, &r, 0);
}

void RedrawAfterCommand() {
    UpdateSelectionBounds();
    DirtySelection();
    CanvasSnapshotValid = 0;
    if (EditCanvasWindow)
        UpdateWindow(EditCanvasWindow);
}

bool InViewAndSelected(const ObjectRecord &o) {
    return IsVisible(o) && (o.flags & ObjectSelected);
}

// The mask of one group (1 << 1..10) or of no group (1).
bool IsSingleGroupMask(uint16_t mask) {
    if (mask == 1)
        return true;
    for (int k = 1; k <= 10; k++)
        if (mask == (1u << k))
            return true;
    return false;
}

// One step of the running group: index counted from the first-group call; the redo halves'
// remaining counts are set when the group ends.
UndoRecord *RecordGroupStep(int undoKind, int undoPosition, int redoKind, int redoPosition) {
    UndoRecord *r = RecordUndoStep(undoKind, CurrentPageNumber, undoPosition, g_stepIndex, redoKind,
                                   CurrentPageNumber, redoPosition, 0);
    if (!r)
        return nullptr;
    g_stepIndex++;
    g_groupSteps.push_back(UndoCurrent);
    return r;
}

void FinishGroupSteps() {
    const size_t n = g_groupSteps.size();
    // The records must still be the last ones of the history, in order.
    HGLOBAL h = UndoCurrent;
    for (size_t k = n; k-- > 0;) {
        UndoRecord *r = UndoRecordOf(h);
        if (!r || h != g_groupSteps[k]) {
            g_groupSteps.clear();
            return;
        }
        h = r->previous;
    }
    for (size_t k = 0; k < n; k++)
        UndoRecordOf(g_groupSteps[k])->redo.stepsLeft = static_cast<int32_t>(n - 1 - k);
    g_groupSteps.clear();
}

struct Target {
    HGLOBAL handle;
    int position;
};

// The objects a command acts on, with their chain positions: those of the group, or the
// selected ones for mask 0 (and always for MoveTo).
std::vector<Target> FindTargets(int command, uint16_t mask) {
    std::vector<Target> out;
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    const bool selection = mask == 0 || command == 11;
    for (size_t i = 0; i < chain.size(); i++) {
        LockedBlock<ObjectRecord> o(chain[i]);
        if (!o)
            continue;
        if (selection ? InViewAndSelected(*o) : o->groupMask == mask)
            out.push_back(Target{chain[i], static_cast<int>(i)});
    }
    return out;
}

int PositionInChain(HGLOBAL h) {
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    for (size_t i = 0; i < chain.size(); i++)
        if (chain[i] == h)
            return static_cast<int>(i);
    return -1;
}

// Sets and clears flag bits of each target; a step is recorded only for a target whose
// `watch` bit is as `recordWhenSet` says, so that Undo never takes away a state the object had
// before (hiding the hidden, locking the locked, showing the shown, unlocking the unlocked).
void FlagTargets(const std::vector<Target> &targets, uint16_t set, uint16_t clear, int undoKind, int redoKind,
                 uint16_t watch, bool recordWhenSet) {
    for (const Target &t : targets) {
        LockedBlock<ObjectRecord> o(t.handle);
        if (!o)
            continue;
        if (!watch || ((o->flags & watch) != 0) == recordWhenSet)
            RecordGroupStep(undoKind, t.position, redoKind, t.position);
        ClearObjectFlags(o.get(), clear);
        SetObjectFlags(o.get(), set);
    }
}

// Top, Bottom, Up and Down on groups first make the groups' objects the selection.
void SelectTargetsForOrdering(const std::vector<Target> &targets, uint16_t mask, bool first) {
    if (mask == 0)
        return;
    if (first) {
        UpdateSelectionBounds();
        if (SelectionCount > 0) {
            DirtySelection();
            DeselectAllObjects();
        }
    }
    for (const Target &t : targets) {
        LockedBlock<ObjectRecord> o(t.handle);
        if (o)
            o->flags = static_cast<uint16_t>(o->flags | ObjectSelected); // the object only
    }
}

void ToTopOrBottom(bool top) {
    UpdateSelectionBounds();
    if (SelectionCount == 1) {
        DrawHotObjectFrame(1);
        HGLOBAL only = FindFirstSelectedObject();
        if (top)
            BringObjectToFront(EditCanvasWindow, only);
        else
            SendObjectToBack(EditCanvasWindow, only);
    } else if (SelectionCount > 1) {
        DrawHotObjectFrame(1);
        DirtySelection();
        if (top)
            BringSelectedObjectsToFront(EditCanvasWindow);
        else
            SendSelectedObjectsToBack();
    }
    RedrawAfterCommand();
}

// Each selected object one level up, walking from the head over the order before the walk.
void SelectedOneLevelUp() {
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !InViewAndSelected(*o))
            continue;
        const int p = PositionInChain(h);
        if (MoveObjectForward(h))
            RecordGroupStep(11, p - 1, 12, p);
    }
    RedrawAfterCommand();
}

// From the last selected object towards the head, each one level down. Each is visited once,
// in the order before the walk: a member that cannot go lower (the tail) is stepped over by
// the ones before it and never swapped back, so one Undo gives the order back.
void SelectedOneLevelDown() {
    std::vector<HGLOBAL> selected;
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (o && InViewAndSelected(*o))
            selected.push_back(h);
    }
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int p = PositionInChain(*it);
        if (p >= 0 && MoveObjectBackward(*it))
            RecordGroupStep(12, p + 1, 11, p);
    }
    RedrawAfterCommand();
}

// MoveTo: each selected object into the group, its step giving back its mask and flags.
void MoveTargetsToGroup(const std::vector<Target> &targets, uint16_t mask) {
    for (const Target &t : targets) {
        LockedBlock<ObjectRecord> o(t.handle);
        if (!o)
            continue;
        const uint32_t before = (static_cast<uint32_t>(o->groupMask) << 16) | o->flags;
        DirtySelection();
        o->groupMask = mask;
        if (UndoRecord *r = RecordGroupStep(22, t.position, 22, t.position)) {
            r->undo.packedGroupState = before;
            r->redo.packedGroupState = (static_cast<uint32_t>(mask) << 16) | o->flags;
        }
    }
}

void RunGroupCommand(int command, uint16_t mask) {
    // 12 opens the navigator; it never acts on objects here.
    if (command < 1 || command > 11)
        return;
    if (command == 11 && !IsSingleGroupMask(mask))
        return;
    const bool first = GroupCommandFirstGroup != 0;
    const bool last = GroupCommandLastGroup != 0;
    if (first) {
        FlushPendingMoveUndo();
        g_stepIndex = 0;
        g_groupSteps.clear();
    }
    PageModified = 1;
    const std::vector<Target> targets = FindTargets(command, mask);
    switch (command) {
    case 1: // Select
        if (first) {
            DirtySelection();
            DeselectAllObjects();
            DrawHotObjectFrame(1);
        }
        FlagTargets(targets, ObjectSelected, 0, 17, 16, 0, true);
        if (last)
            RedrawAfterCommand();
        break;
    case 2: // Deselect
        if (first) {
            DrawHotObjectFrame(1);
            DirtySelection();
        }
        FlagTargets(targets, 0, ObjectSelected, 16, 17, 0, true);
        if (last)
            RedrawAfterCommand();
        break;
    case 3: // Hide
        FlagTargets(targets, ObjectSelected | ObjectHidden, 0, 18, 19, ObjectHidden, false);
        if (last)
            RedrawAfterCommand();
        break;
    case 4: // Show
        if (first) {
            DrawHotObjectFrame(1);
            DirtyFlaggedBounds(ObjectHidden);
        }
        FlagTargets(targets, 0, ObjectHidden | ObjectSelected, 19, 18, ObjectHidden, true);
        if (last)
            RedrawAfterCommand();
        break;
    case 5: // Lock
        if (first) {
            DrawHotObjectFrame(1);
            DirtySelection();
        }
        FlagTargets(targets, ObjectLocked, ObjectSelected, 21, 20, ObjectLocked, false);
        if (last)
            RedrawAfterCommand();
        break;
    case 6: // Unlock
        if (first) {
            DrawHotObjectFrame(1);
            DirtyFlaggedBounds(ObjectHidden);
        }
        FlagTargets(targets, 0, ObjectLocked, 20, 21, ObjectLocked, true);
        if (last)
            RedrawAfterCommand();
        break;
    case 7: // Top
    case 8: // Bottom
        SelectTargetsForOrdering(targets, mask, first);
        if (last)
            ToTopOrBottom(command == 7);
        break;
    case 9:  // Up
    case 10: // Down
        SelectTargetsForOrdering(targets, mask, first);
        if (last) {
            if (command == 9)
                SelectedOneLevelUp();
            else
                SelectedOneLevelDown();
        }
        break;
    case 11: // MoveTo
        MoveTargetsToGroup(targets, mask);
        if (last)
            RedrawAfterCommand();
        break;
    default:
        break;
    }
    if (last)
        FinishGroupSteps();
}

// Panel mode: the chosen group goes to the panel that asked for it.
void HandToRequester(uint16_t mask) {
    if (g.requester && g.requester == PanelWindows[kPanelObjListWnd])
        SetLinkTargetGroup(mask);
    else
        BeginGroupNavigation(mask);
}

void ApplyWithCommand(int command, uint16_t mask) {
    if (g.panelMode) {
        HandToRequester(mask);
        return;
    }
    RunGroupCommand(command, mask);
}

void ApplyChosenCells() {
    std::vector<int> cells;
    for (SelectedCellNode *n = g.chosen; n; n = n->next)
        if (IsCell(static_cast<int>(n->buttonId)))
            cells.push_back(static_cast<int>(n->buttonId));
    const int command = g.command;
    for (size_t i = 0; i < cells.size(); i++) {
        GroupCommandFirstGroup = i == 0;
        GroupCommandLastGroup = i + 1 == cells.size();
        ApplyWithCommand(command, GroupMaskOfCell(cells[i]));
    }
    CloseGroupPicker();
}

// ---- The window --------------------------------------------------------------------------
void OnCreate(HWND window) {
    g.window = window;
    g_rules = EditPanelRules{};
    g_rules.count = kButtonCount;
    g_rules.helpTopic = 0;         // keys never reach the rules: the picker keeps them and opens no help
    g_rules.forwardCanvasDrag = 0; // the picker takes no part in canvas drags
    g_rules.drawButton = DrawForRules;
    SyncHitRows();
    // Tips for buttons 11 to 16 only, the six texts of the section in that order.
    EditPanelRules tips = {};
    tips.buttons = &g_table[kSelectAllButton - 1];
    tips.count = kButtonCount - kSelectAllButton + 1;
    g_rules.tooltip = CreateEditPanelTooltip(&tips, window, kTooltipGrupSub);
}

void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kPickerWidth, kPickerHeight);
    DrawPanelBitmap(dc, "GRDI\\SELT.BMP", 64, 4);
    char name[32];
    for (int id = 1; id <= kButtonCount; id++) {
        if (IsIgnored(id))
            continue;
        std::snprintf(name, sizeof name, "%sN.BMP", kStems[id - 1]);
        DrawButtonOnDc(&g_table[id - 1], name, dc);
    }
    for (int id = 1; id <= 10; id++)
        g_table[id - 1].state = 0;
    for (SelectedCellNode *n = g.chosen; n; n = n->next) {
        const int id = static_cast<int>(n->buttonId);
        if (!IsCell(id))
            continue;
        g_table[id - 1].state = 1;
        std::snprintf(name, sizeof name, "%sS.BMP", kStems[id - 1]);
        DrawButtonOnDc(&g_table[id - 1], name, dc);
    }
    EndPaint(window, &ps);
}

LRESULT OnMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = CanvasPointWord(LOWORD(lParam));
    const int y = CanvasPointWord(HIWORD(lParam));
    const int hit = HitTestButtons(g_table, x, y, kButtonCount, 1);
    SyncHitRows();
    EditPanelEvent event = kEditPanelNothing;
    int id = 0;
    switch (message) {
    case WM_LBUTTONDOWN:
        CancelResizeMode();
        BringWindowToTop(window);
        if (IsIgnored(hit))
            return 0; // inert: neither a press nor a panel drag
        EditPanelMessage(&g_rules, window, message, wParam, lParam, &event, &id);
        if (event == kEditPanelPress)
            PressButton(id, CtrlHeld());
        return 0;
    case WM_MOUSEMOVE: {
        const int before = g_rules.leftPressed;
        const HWND tooltip = g_rules.tooltip;
        if (IsIgnored(hit))
            g_rules.tooltip = 0; // no tip for a button that is not there
        EditPanelMessage(&g_rules, window, message, wParam, lParam, &event, &id);
        g_rules.tooltip = tooltip;
        if (g_rules.pressed && before != g_rules.leftPressed)
            PressedCellLeft(g_rules.leftPressed);
        return 0;
    }
    case WM_LBUTTONUP:
        EditPanelMessage(&g_rules, window, message, wParam, lParam, &event, &id);
        if (event == kEditPanelClick)
            ReleaseButton(id, CtrlHeld());
        if (event == kEditPanelClick || event == kEditPanelReleaseAway)
            EditPanelEndRelease();
        g.pressIgnored = g.pressReplaces = 0;
        return 0;
    default: // the right button only ends the placement modes
        EditPanelMessage(&g_rules, window, message, wParam, lParam, &event, &id);
        return 0;
    }
}

LRESULT CALLBACK GrupSubWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_DESTROY:
        if (window == g.window) {
            if (g.confined)
                FreePointer();
            EditPanelForget(&g_rules, window);
            DropChoice(false);
            g = PickerState{};
        }
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SHOWWINDOW:
        // Hidden by anything but its own closing (a task switch): the pointer goes free.
        if (!wParam && g.open)
            ClosePicker(false);
        return 0;
    case WM_MOVE:
        if (g.confined)
            HoldPointer();
        return 0;
    case WM_SETFOCUS:
        if (g.open && !g.confined)
            HoldPointer();
        return 0;
    case WM_KILLFOCUS:
        // Another window took the keyboard (a box, another program): the pointer goes free
        // until the picker has the keyboard again.
        EditPanelMessage(&g_rules, window, message, wParam, lParam, nullptr, nullptr);
        if (g.confined)
            FreePointer();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        return OnMouse(window, message, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            CancelGroupPicker();
        return 0; // no key goes on, no help opens
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return 0;
    case kPanelHoverEnd:
    case WM_SETCURSOR:
        EditPanelMessage(&g_rules, window, message, wParam, lParam, nullptr, nullptr);
        return message == WM_SETCURSOR ? TRUE : 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

// ---- Window --------------------------------------------------------------------------------
void RegisterGrupSubWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = GrupSubWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "GrupSubWnd";
    RegisterClassA(&wc);
}

HWND CreateGrupSubWnd(HINSTANCE instance, HWND mainWindow) {
    return CreateWindowExA(0, "GrupSubWnd", "GrupSubWnd", WS_CHILD | WS_CLIPSIBLINGS, kPickerX, kPickerY,
                           kPickerWidth, kPickerHeight, mainWindow, 0, instance, nullptr);
}

PanelButtonTableInfo GrupSubWndButtonTableInfo() {
    return PanelButtonTableInfo{"GrupSubWnd", kPickerWidth, kPickerHeight, g_table, kButtonCount, 1, kStems};
}

// ---- Modes, opening and closing ------------------------------------------------------------
void SetGroupPickerMoveMode(int on) {
    on = on ? 1 : 0;
    if (on != g.moveMode && g.chosen)
        DropChoice(true); // a choice of the other mode means nothing in this one
    g.moveMode = on;
    SyncHitRows();
    if (g.open && g.window)
        InvalidateRect(g.window, nullptr, FALSE);
}

int GroupPickerMoveMode() {
    return g.moveMode;
}

uint16_t GetSelectedObjectsCommonGroupMask() {
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    int count = 0;
    for (HGLOBAL h : chain) {
        LockedBlock<ObjectRecord> o(h);
        if (o && InViewAndSelected(*o))
            count++;
    }
    if (count == 0)
        return 0;
    bool have = false;
    uint16_t common = 0;
    for (HGLOBAL h : chain) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !InViewAndSelected(*o))
            continue;
        if (!have) {
            common = o->groupMask;
            have = true;
            if (count == 1)
                return common;
        } else if (o->groupMask != common) {
            return 0;
        }
    }
    return common;
}

void PreselectGroupPickerCell(uint16_t mask) {
    int cell = 0;
    if (mask & 1) {
        cell = kNoGroupCell;
    } else {
        for (int k = 1; k <= 10 && !cell; k++)
            if (mask & (1u << k))
                cell = k;
    }
    // Bits above the tenth group name no cell.
    if (!cell)
        return;
    SyncHitRows();
    PressButton(cell, false);
    ReleaseButton(cell, false);
    g.pressIgnored = g.pressReplaces = 0;
}

void ShowGroupPicker() {
    if (!g.window)
        return;
    g.command = GroupCommandNumber;
    ShowPicker(&kOpeningPointer);
}

int OpenGroupPickerForPanel(HWND requester) {
    DropChoice(true);
    g.requester = requester;
    g.panelMode = 1;
    SyncHitRows();
    MarkGroupsUsedOnPage(g.used);
    if (requester && requester == PanelWindows[kPanelObjListWnd])
        g.used[0] = 0; // a click action cannot target the objects of no group
    PressButton(kNoGroupCell, false);
    ReleaseButton(kNoGroupCell, false);
    g.pressIgnored = g.pressReplaces = 0;
    ShowPicker(nullptr);
    return 1;
}

void CloseGroupPicker() {
    ClosePicker(true);
}

void CancelGroupPicker() {
    if (g.panelMode)
        ResetGroupNavigation();
    CloseGroupPicker();
}

void SelectAllGroupCells() {
    for (int id = 1; id <= kButtonCount; id++) {
        if (!IsCell(id) || IsChosen(id))
            continue;
        ChooseCell(id);
        DrawLook(id, kEditPanelLookSelected);
    }
    g.chosenCount = 11;
}

void ClearGroupCells() {
    DropChoice(true);
}

HWND GroupPickerWindow() {
    return g.window;
}

int GroupPickerOpen() {
    return g.open;
}

uint16_t GroupMaskOfCell(int cell) {
    if (cell == kNoGroupCell)
        return 1;
    return cell >= 1 && cell <= 10 ? static_cast<uint16_t>(1u << cell) : 0;
}

// ---- The group commands ----------------------------------------------------------------------
void ApplyGroupCommand(uint16_t mask) {
    ApplyWithCommand(GroupCommandNumber, mask);
}
