// The tooltip table read from a file: headers, labels and texts word by word. Every slot
// must stay a terminated text of at most 126 characters, whatever the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/frame/tooltips.h"
#include "fuzz/fuzz_input.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    const char *path = FuzzInputFile(data, size);
    ClearTooltipTexts();
    // A bad header or a stray text shows one box; it is answered at once.
    TestQueueMessageBoxAnswer(IDOK);
    LoadTooltipTextsFrom(0, path);
    TestResetDialogHooks();
    for (int section = 1; section <= kTooltipSectionCount; section++) {
        char (*slots)[kTooltipTextSize] = TooltipSectionSlots(section);
        for (int slot = 0; slot < TooltipSections[section].slots; slot++)
            if (!std::memchr(slots[slot], 0, kTooltipTextSize - 1))
                std::abort();
    }
    return 0;
}
