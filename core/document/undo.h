// The undo history: steps of two halves (undo, redo) recorded by the editing code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/document/records.h"

// One half of a step; zero-filled when created.
struct UndoAction {
    uint32_t kind; // replay kind 1..25
    uint32_t page; // 1-based page the step belongs to
    uint32_t a;    // by kind: a chain position, the last page of a range, a packed pair
    int32_t stepsLeft;
    int32_t dx, dy; // applied as 16-bit values
    RECT target;
    uint32_t packedGroupState; // group mask in the upper 16 bits, flag word in the low 16
    // By kind: an ObjectRecord copy (kinds 4, 5, 10) or a block holding a PageList of held
    // pages (kind 3; see HoldPageList); 0 when none.
    HGLOBAL heldHandle;
    // A held page (kind 3) or only its background block (kinds 4, 5, 24, 25).
    PageRecord heldPage;
};
static_assert(sizeof(UndoAction) == 4064);
static_assert(offsetof(UndoAction, page) == 4 && offsetof(UndoAction, a) == 8 &&
              offsetof(UndoAction, stepsLeft) == 12 && offsetof(UndoAction, dx) == 16 &&
              offsetof(UndoAction, dy) == 20 && offsetof(UndoAction, target) == 24 &&
              offsetof(UndoAction, packedGroupState) == 40 && offsetof(UndoAction, heldHandle) == 44 &&
              offsetof(UndoAction, heldPage) == 48);

// A step; allocated zero-filled as a movable block and linked through the blocks' handles.
struct UndoRecord {
    UndoAction undo;
    UndoAction redo;
    HGLOBAL previous;
    HGLOBAL next;
};
static_assert(sizeof(UndoRecord) == 8136);
static_assert(offsetof(UndoRecord, redo) == 4064 && offsetof(UndoRecord, previous) == 8128 &&
              offsetof(UndoRecord, next) == 8132);

// ---- History state -----------------------------------------------------------------------------
extern HGLOBAL UndoHead;     // first record
extern HGLOBAL UndoCurrent;  // the last step applied
extern int UndoGroupReplay;  // a group of steps is being replayed
extern int UndoProgressIdle; // the page kinds' progress bar is not shown (1 at start)

// ---- Pending keyboard move of the selection (filled by the canvas) ------------------------------
struct PendingMoveNode {
    uint32_t position; // chain position of a moved object
    PendingMoveNode *next;
    int dx, dy; // its own total movement: a video moves in steps of 4, the others by the key's
};
struct PendingKeyboardMove {
    PendingMoveNode *nodes;
    int count;
    int page;
    int startX, startY;     // where the first moved object started
    int presentX, presentY; // and where it is now
    HGLOBAL object;         // that object
    int flushing;
};
extern PendingKeyboardMove PendingMove;
// Adds a moved object's chain position to the pending move (in list order); 0 when memory is
// short.
int AddPendingMoveNode(uint32_t position);
// Turns the pending move into one group of kind-8 steps and empties it; nothing when none is
// pending or it is being flushed.
void FlushPendingKeyboardMove();

// ---- Object-panel snapshot list ----------------------------------------------------------------
struct ObjectSnapshotNode {
    HGLOBAL copy;      // deep copy of the object as it was when the panel opened
    uint32_t position; // its chain position
    ObjectSnapshotNode *next;
};
extern ObjectSnapshotNode *ObjectSnapshotList;
// Appends a deep copy of the object; 0 when no copy could be made.
int AddObjectSnapshot(HGLOBAL object, uint32_t position);

// The handle of the object at that 0-based chain position of the current page, 0 past the end.
HGLOBAL CurrentPageObjectAt(int position);
// A new empty page list held by the half (kind 3), locked for the caller; null when memory is
// short. The half owns it from then on.
PageList *HoldPageList(UndoAction *half);
// A record's contents by its handle (null for 0).
UndoRecord *UndoRecordOf(HGLOBAL record);

// Appends a step and makes it current; the caller fills the further fields of its halves.
// Null when no record could be had (the step is then not recorded).
UndoRecord *RecordUndoStep(int undoKind, int undoPage, int undoA, int undoStepsLeft, int redoKind,
                           int redoPage, int redoA, int redoStepsLeft);
void UndoStep();
void RedoStep();
void UndoAllSteps();
void RedoAllSteps();
// Frees the object-panel snapshot list.
void FreeObjectSnapshotList();
// Frees every step and empties the history (the command toolbar's destruction, new and
// opened documents).
void ClearUndoHistory();
