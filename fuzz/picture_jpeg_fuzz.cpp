// JPEG files, through libjpeg-turbo.
#include <cstddef>
#include <cstdint>

#include "fuzz/picture_file.h"

// Loads the input at both depths; FILE_JPEG and 24 apply only when small pictures are re-saved.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzPictureFile(data, size, FILE_JPEG, 24);
    return 0;
}
