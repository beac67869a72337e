// Targa files: mapped, true-colour and grey pictures, plain or run-length coded.
#include <cstddef>
#include <cstdint>

#include "fuzz/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzPictureFile(data, size, FILE_TGA, 24);
    return 0;
}
