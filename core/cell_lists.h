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
