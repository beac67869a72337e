// A document of plain pages told apart by their background picture names ("p1", "p2" ...),
// for tests of commands that delete, move or restore pages.
#pragma once

#include <cstdio>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"

// Empties the working page and the page store, then appends pages p1..pcount.
inline void MakeNamedPages(int count) {
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    for (int n = 1; n <= count; n++) {
        PageRecord page;
        InitPageRecord(&page);
        std::snprintf(page.background.path, sizeof page.background.path, "p%d", n);
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
    }
}

// The names of the stored pages in order, separated by blanks.
inline std::string NamedPages() {
    std::string names;
    PageRecord page;
    for (int n = 1; n <= GetPageCount(); n++) {
        PageListGetPageRaw(&PageStore, &page, n);
        names += std::string(names.empty() ? "" : " ") + page.background.path;
    }
    return names;
}
