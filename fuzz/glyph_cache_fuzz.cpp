// Bytes as the character map's glyph cache file, drawn from every top row the map scrolls to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/frame/panel_frame.h"
#include "fuzz/fuzz_input.h"
#include "panels/char_map.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

struct MapWindow {
    HWND window = 0;
    ButtonEntry cells[kFmapCellCount] = {};
};

MapWindow &Map() {
    static MapWindow map = [] {
        FuzzStartLayerOnce();
        MapWindow m;
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "GlyphCacheFuzz";
        RegisterClassA(&wc);
        m.window =
            CreateWindowExA(0, "GlyphCacheFuzz", "", WS_POPUP | WS_VISIBLE, 0, 0, 286, 649, 0, 0, 0, 0);
        // Handed back before the layer's tables go away, so leak checks stay quiet.
        std::atexit([] { DestroyWindow(Map().window); });
        LayoutButtonGrid(m.cells, kFmapCellCount, 4, kFmapFirstCell, kFmapFirstCell, 15, 85, 6, 6, kGlyphSide,
                         kGlyphSide);
        return m;
    }();
    return map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MapWindow &map = Map();
    if (!map.window)
        __builtin_trap();
    const char *path = FuzzInputFile(data, size);
    GlyphCacheInfo info{};
    const int state = ReadGlyphCacheInfo(path, &info);
    for (int row = 0; row <= kFmapLastTopRow; ++row) {
        const int drawn = DrawGlyphCells(map.window, path, 4 * row, kFmapCellCount, map.cells);
        // Only pictures wholly inside a file with a sound header are ever drawn.
        const int whole = state == 1 ? info.pictures - 4 * row : 0;
        const int expected = whole < 0 ? 0 : (whole > kFmapCellCount ? kFmapCellCount : whole);
        if (drawn != expected)
            __builtin_trap();
    }
    return 0;
}
