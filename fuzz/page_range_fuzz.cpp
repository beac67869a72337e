// Page-range texts as the page commands' dialog hands them over.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/document/page_store.h"
#include "fuzz/fuzz_input.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    static bool documentMade = [] {
        ResetDocumentToOnePage();
        while (GetPageCount() < 10)
            InsertBlankPage(&PageStore, GetPageCount() + 1);
        // Freed at exit, so leak checks see only what a parse leaves behind.
        std::atexit([] {
            ClearWorkingPageAndList();
            FreeDocumentPageLists();
        });
        return true;
    }();
    (void)documentMade;

    // A refused range shows a message box; one answer stays queued so it never waits.
    static int boxesSeen = -1;
    if (boxesSeen != TestMessageBoxCount()) {
        TestQueueMessageBoxAnswer(IDOK);
        boxesSeen = TestMessageBoxCount();
    }

    std::string text = FuzzInputText(data, size);
    int first = -1, last = -1;
    PageRangeMessage message;
    if (ParsePageRange(text.c_str(), &first, &last, &message) &&
        (first < 1 || last < first || last > GetPageCount()))
        __builtin_trap(); // a range the document cannot give was accepted
    return 0;
}
