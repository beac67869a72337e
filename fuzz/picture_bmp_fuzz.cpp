// Windows bitmap files: every header form, depth and RLE coding.
#include <cstddef>
#include <cstdint>

#include "fuzz/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzPictureFile(data, size, FILE_BMP, 24);
    return 0;
}
