// Animation data files: the input is an animation document. Its frames are written into a
// data file at the canvas size; whatever it holds the writer answers one of its results, and
// a file it calls written walks whole: head, both images, frames numbered 1, 2, ..., object
// blocks that read back, rectangles inside the frame with all their rows, the end words and
// nothing after them.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/document/sol_list.h"
#include "fuzz/canvas_fuzz.h"
#include "playout/anim_data.h"
#include "playout/play_dump.h"
#include "playout/playout.h"

namespace {

template <class T> bool Get(FILE *f, T *v) {
    return std::fread(v, 1, sizeof *v, f) == sizeof *v;
}

bool Skip(FILE *f, uint64_t bytes) {
    std::vector<uint8_t> buffer(65536);
    while (bytes > 0) {
        const size_t n = bytes < buffer.size() ? size_t(bytes) : buffer.size();
        if (std::fread(buffer.data(), 1, n, f) != n)
            return false;
        bytes -= n;
    }
    return true;
}

// The written file, walked from its start.
bool WholeFile(FILE *f) {
    std::rewind(f);
    uint32_t head[4];
    int32_t speed;
    if (!Skip(f, kAnimationDataLineBytes) || !Get(f, &head[0]) || !Get(f, &head[1]) || !Get(f, &head[2]) ||
        !Get(f, &speed))
        return false;
    const int32_t w = int32_t(head[0]), h = int32_t(head[1]);
    if (w != PageSize.cx || h != PageSize.cy || head[2] != 4 || !Skip(f, uint64_t(w) * uint64_t(h) * 8))
        return false;
    for (uint32_t expected = 1;; expected++) {
        uint32_t number, delay, marker;
        if (!Get(f, &number))
            return false;
        if (number == 0) {
            uint32_t one;
            return Get(f, &one) && one == 1 && std::fgetc(f) == EOF;
        }
        if (number != expected || !Get(f, &delay) || !Get(f, &marker) || marker > 2)
            return false;
        if (marker != 0) {
            HGLOBAL chain = 0;
            const int read = ReadPageObjectBlock(f, &chain);
            FreeGroupLists();
            FreeObjectChain(chain);
            if (read != 1)
                return false;
        }
        if (marker == 1)
            continue;
        for (uint32_t index = 1;; index++) {
            uint32_t at;
            int32_t r[4];
            if (!Get(f, &at))
                return false;
            if (at == 0)
                break;
            if (at != index || !Get(f, &r[0]) || !Get(f, &r[1]) || !Get(f, &r[2]) || !Get(f, &r[3]))
                return false;
            if (r[0] < 0 || r[1] < 0 || r[2] >= w || r[3] >= h || r[2] < r[0])
                return false;
            const int64_t rows = r[3] >= r[1] ? int64_t(r[3]) - r[1] + 1 : 0;
            if (!Skip(f, uint64_t(rows) * uint64_t(r[2] - r[0] + 1) * 4))
                return false;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartCanvasOnce();
    // The play size is the canvas's, so the frames keep their sizes.
    PlayResolutionSettings.width = 640;
    PlayResolutionSettings.height = 480;
    PageSize = SIZE{640, 480};
    const char *path = FuzzInputFile(data, size);
    const int fd = _open(path, O_RDONLY | O_BINARY);
    if (fd < 0)
        return 0;
    FILE *file = std::tmpfile();
    if (!file)
        std::abort();
    const int result = WriteAnimationDataFile(file, fd);
    _close(fd);
    if (result != kAnimationDataWritten && result != kAnimationDataUnreadable &&
        result != kAnimationDataCancelled && result != kAnimationDataNotWritten)
        __builtin_trap();
    if (result == kAnimationDataWritten && !WholeFile(file))
        __builtin_trap();
    std::fclose(file);
    return 0;
}
