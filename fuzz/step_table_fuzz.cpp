// The page-transition timing table (STEPDLAY.TXT) read from a file.
#include <cstdint>

#include "core/shell/startup.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    LoadStepDelayTableFile(FuzzInputFile(data, size));
    return 0;
}
