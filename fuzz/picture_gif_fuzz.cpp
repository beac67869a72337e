// GIF files, through giflib: frames walked for the information, the first decoded.
#include <cstddef>
#include <cstdint>

#include "fuzz/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzPictureFile(data, size, FILE_GIF, 8);
    return 0;
}
