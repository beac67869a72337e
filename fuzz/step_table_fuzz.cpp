// The page-transition timing table (STEPDLAY.TXT) read from a file.
#include <cstdint>

#include "core/shell/startup.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    LoadStepDelayTableFile(FuzzInputFile(data, size));
    // Whatever the file held, no delay may stall a transition.
    for (const auto &entry : StepDelayTable.pairs)
        for (const StepDelayPair &pair : entry)
            if (pair.delay > static_cast<uint32_t>(kMaxStepDelay))
                __builtin_trap();
    return 0;
}
