// Counting the page strip's multi-selection for the page commands.
#include "core/cell_lists.h"
#include "core/page_store.h"
#include "pages/pages.h"

// Walks the page strip's linked selection to count its cells and to check that none lies beyond
// the last page; an empty selection counts 0 and is valid.
int CountStripSelection() {
    int n = 0;
    for (const SelectedCellNode *node = StripSelection; node; node = node->next)
        n++;
    return n;
}

int AllStripSelectionsValid() {
    int count = GetPageCount();
    for (const SelectedCellNode *node = StripSelection; node; node = node->next) {
        if (StripCellPage(node) > count)
            return 0;
    }
    return 1;
}
