// Counting the page strip's multi-selection for the page commands.
#include "core/document/cell_lists.h"

#include <cstdlib>

#include "core/document/page_store.h"
#include "core/frame/panel_frame.h"
#include "pages/pages.h"

// Keeps singly linked lists of selected cells: counting, adding, removing, searching, freeing and
// sorting them. Cells are matched either by exact id and scroll position or by the page they
// denote, for which StripCellPage is the single rule. Functions that may change the first node
// take the address of the head; appending takes the head itself and so needs a list that already
// has a node.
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

// ---- Selected-cell lists ------------------------------------------------------------------

namespace {
int NodePage(uint32_t id, uint32_t scroll) {
    const SelectedCellNode probe{id, scroll, nullptr};
    return StripCellPage(&probe);
}
} // namespace

SelectedCellNode *NewSelectedCellNode(uint32_t id, uint32_t scroll) {
    auto *node = static_cast<SelectedCellNode *>(std::calloc(1, sizeof(SelectedCellNode)));
    if (!node)
        return nullptr;
    node->buttonId = id;
    node->scroll = scroll;
    node->next = nullptr;
    return node;
}

void AppendSelectedCell(SelectedCellNode *head, uint32_t id, uint32_t scroll) {
    // With an empty list nothing is allocated, so the caller has to make the first node. If memory
    // is short, the last node's link is simply set to null again.
    SelectedCellNode *last = LastSelectedCell(head);
    if (last)
        last->next = NewSelectedCellNode(id, scroll);
}

namespace {
template <typename Match> void RemoveFirst(SelectedCellNode **head, Match match) {
    if (!head)
        return;
    // Walking the links instead of the nodes lets the first node be removed like any other, with
    // no special case for the head.
    for (SelectedCellNode **link = head; *link; link = &(*link)->next) {
        if (match(*link)) {
            SelectedCellNode *gone = *link;
            *link = gone->next;
            std::free(gone);
            return;
        }
    }
}
} // namespace

void RemoveSelectedCell(SelectedCellNode **head, uint32_t id, uint32_t scroll) {
    RemoveFirst(head, [&](const SelectedCellNode *n) { return n->buttonId == id && n->scroll == scroll; });
}

void RemoveSelectedPageCell(SelectedCellNode **head, uint32_t id, uint32_t scroll) {
    // Different cells can denote one page: id 13 at scroll 0 and id 11 at scroll 1 both give page
    // 3.
    const int page = NodePage(id, scroll);
    RemoveFirst(head, [&](const SelectedCellNode *n) { return StripCellPage(n) == page; });
}

void FreeSelectedCells(SelectedCellNode *head, SelectedCellNode **headAddress, ButtonEntry *table, uint32_t firstId) {
    while (head) {
        SelectedCellNode *next = head->next;
        // The subtraction is unsigned, so an id below firstId would wrap to a huge row; such nodes
        // are freed without touching the table.
        if (table && head->buttonId >= firstId)
            table[head->buttonId - firstId].state = 0;
        std::free(head);
        head = next;
    }
    if (headAddress)
        *headAddress = nullptr;
}

int HasSelectedCell(const SelectedCellNode *head, uint32_t id, uint32_t scroll) {
    for (; head; head = head->next)
        if (head->buttonId == id && head->scroll == scroll)
            return 1;
    return 0;
}

int HasSelectedPageCell(const SelectedCellNode *head, uint32_t id, uint32_t scroll) {
    const int page = NodePage(id, scroll);
    for (; head; head = head->next)
        if (StripCellPage(head) == page)
            return 1;
    return 0;
}

SelectedCellNode *LastSelectedCell(SelectedCellNode *head) {
    if (!head)
        return nullptr;
    while (head->next)
        head = head->next;
    return head;
}

void SortSelectedPageCells(SelectedCellNode **head) {
    if (!head)
        return;
    // Insertion sort keeps equal pages in their order.
    SelectedCellNode *sorted = nullptr;
    SelectedCellNode *node = *head;
    while (node) {
        SelectedCellNode *next = node->next;
        SelectedCellNode **link = &sorted;
        // Stepping past equal pages as well puts the node behind them.
        while (*link && StripCellPage(*link) <= StripCellPage(node))
            link = &(*link)->next;
        node->next = *link;
        *link = node;
        node = next;
    }
    *head = sorted;
}
