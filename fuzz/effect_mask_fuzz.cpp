// Effect mask files (.EFT): the unpacked picture is the input less its 26-byte text line, and
// packing it again gives back every byte after the line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "fuzz/fuzz_input.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string &path) {
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        __builtin_trap();
    uint8_t block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(f);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Both files are reused by later inputs, so bytes left over from a longer earlier result would
    // fail the size checks below.
    static FuzzTempFile picture, repacked;
    const char *mask = FuzzInputFile(data, size);
    if (UnpackEffectMaskFile(mask, picture.path.c_str()) != 1)
        __builtin_trap();
    const std::vector<uint8_t> unpacked = ReadAll(picture.path);
    const size_t header = static_cast<size_t>(kEffectMaskHeaderSize);
    // Input no longer than the header must still unpack successfully, to an empty picture: 30
    // bytes give 4, 10 bytes give 0.
    if (unpacked.size() != (size > header ? size - header : 0))
        __builtin_trap();
    if (PackEffectMaskFile(picture.path.c_str(), repacked.path.c_str()) != 1)
        __builtin_trap();
    const std::vector<uint8_t> again = ReadAll(repacked.path);
    if (again.size() != header + unpacked.size())
        __builtin_trap();
    // Compared with the fixed header, not with the input, whose own first bytes are arbitrary and
    // lost in unpacking.
    for (size_t i = 0; i < header; ++i)
        if (again[i] != static_cast<uint8_t>(kEffectMaskHeader[i]))
            __builtin_trap();
    // Offsets match in both buffers; for short input again.size() equals header, so data is not
    // read past its end.
    for (size_t i = header; i < again.size(); ++i)
        if (again[i] != data[i])
            __builtin_trap();
    return 0;
}
