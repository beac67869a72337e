// A default catalogue or library found at start-up: whether it is the zero-bodied file
// an earlier version wrote, whatever its length and contents. The first byte chooses the
// file's extension (the kind it is checked as); the rest is the file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_input.h"
#include "presets/presets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const char *const kExtensions[] = {"SHI", "SHC", "SHF", "SHS", "SHT", "SHB", "SHV",
                                              "EFG", "EFP", "EFI", "EFO", "EFT", "SHP", "SET"};
    constexpr size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];
    if (size == 0)
        return 0;
    FuzzStartLayerOnce();
    static FuzzTempFile base;
    const std::string path = base.path + "." + kExtensions[data[0] % kExtensionCount];
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size > 1)
        std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    IsUnfilledDefaultDataFile(path.c_str());
    std::remove(path.c_str());
    return 0;
}
