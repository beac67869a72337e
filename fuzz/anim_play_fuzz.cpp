// Animation data files as play reads them: whatever the bytes hold, the player shows what it
// could read on a 640 x 480 window and returns, writing nothing outside its buffers.
#include <cstdint>
#include <cstdio>

#include "fuzz/canvas_fuzz.h"
#include "playout/play_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartCanvasOnce();
    FILE *file = std::tmpfile();
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::rewind(file);
    HDC dc = GetDC(EditCanvasWindow);
    const int played = PlayAnimationFile(dc, file);
    ReleaseDC(EditCanvasWindow, dc);
    std::fclose(file);
    if (played != 0 && played != 1)
        __builtin_trap();
    return 0;
}
