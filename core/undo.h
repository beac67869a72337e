// The undo history: steps of two halves (undo, redo) recorded by the editing code.
#pragma once

#include <cstdint>

#include "core/records.h"

// One half of a step; zero-filled when created.
struct UndoAction {
    uint32_t kind; // replay kind 1..25
    uint32_t page; // 1-based page the step belongs to
    uint32_t a;    // by kind: a chain position, the last page of a range, a packed pair
    int32_t stepsLeft;
    int32_t dx, dy;
    RECT target;
    uint32_t packedGroupState;
    // By kind: an ObjectRecord copy (kinds 4, 5, 10) or a PageList of held pages (kind 3).
    HGLOBAL heldHandle;
    PageList *heldPages;
    PageRecord heldPage;
};

struct UndoRecord {
    UndoAction undo;
    UndoAction redo;
    UndoRecord *previous;
    UndoRecord *next;
};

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
