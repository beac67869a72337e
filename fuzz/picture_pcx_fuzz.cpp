// PCX files: every plane and depth form, run-length coded or plain.
#include <cstddef>
#include <cstdint>

#include "fuzz/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzPictureFile(data, size, FILE_PCX, 24);
    return 0;
}
