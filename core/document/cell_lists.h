// Lists of selected cells that panels keep (the page strip's multi-selection among them).
#pragma once

#include <cstdint>

struct SelectedCellNode {
    uint32_t buttonId; // the cell's id in its panel's button table
    uint32_t scroll;   // the panel's scroll position when the cell was selected
    SelectedCellNode *next;
};

// The page a page-strip node denotes: its cells 11..24 scroll by two pages per step.
inline int StripCellPage(const SelectedCellNode *node) {
    return static_cast<int>(node->buttonId) + 2 * static_cast<int>(node->scroll) - 10;
}

struct ButtonEntry;

// A new node with next = none (from the program heap).
SelectedCellNode *NewSelectedCellNode(uint32_t id, uint32_t scroll);
// Links a new node behind the last one of a non-empty list.
void AppendSelectedCell(SelectedCellNode *head, uint32_t id, uint32_t scroll);
// Unlinks and frees the first node with exactly this id and scroll position.
void RemoveSelectedCell(SelectedCellNode **head, uint32_t id, uint32_t scroll);
// The same for the first node that denotes the same page of the page strip.
void RemoveSelectedPageCell(SelectedCellNode **head, uint32_t id, uint32_t scroll);
// Frees every node, sets the state of row (id - firstId) of table to 0 for each (when a
// table is given) and empties the list.
void FreeSelectedCells(SelectedCellNode *head, SelectedCellNode **headAddress, ButtonEntry *table,
                       uint32_t firstId);
int HasSelectedCell(const SelectedCellNode *head, uint32_t id, uint32_t scroll);
int HasSelectedPageCell(const SelectedCellNode *head, uint32_t id, uint32_t scroll);
SelectedCellNode *LastSelectedCell(SelectedCellNode *head);
// Sorts the list into ascending page order (page strip numbering) in place.
void SortSelectedPageCells(SelectedCellNode **head);
