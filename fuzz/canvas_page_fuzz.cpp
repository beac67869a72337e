// Documents on the canvas: whatever the reader keeps of the bytes is entered page by page,
// painted (first paint with its in-effects, then from the snapshot), selected whole and by
// bands, painted again with its frames, drawn off screen and made into its thumbnail.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "fuzz/fuzz_input.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"

namespace {

LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintEditCanvas(window);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Show effects end as the block in place: their own timing is the effects entries' business.
int ShowAtOnce(HDC dc, HDC sourceDc, HBITMAP, EffectDescriptor *, int x, int y, int w, int h, long) {
    return BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY) ? 1 : 0;
}

// The layer, the render engine, its page surfaces and a canvas window, made once.
void StartCanvasOnce() {
    static bool started = [] {
        FuzzStartLayerOnce();
        PageSize = SIZE{640, 480};
        CreateSolidPatternBrushes();
        if (StartRenderEngine() != 0)
            __builtin_trap();
        HDC screen = GetDC(0);
        CreateOffscreenDCs(screen, PageSize.cx, PageSize.cy);
        ReleaseDC(0, screen);
        ObjectRenderHooks hooks{};
        hooks.playShowEffect = ShowAtOnce;
        SetObjectRenderHooks(&hooks);
        WNDCLASSA wc{};
        wc.lpfnWndProc = CanvasProc;
        wc.lpszClassName = "CanvasFuzz";
        RegisterClassA(&wc);
        EditCanvasWindow =
            CreateWindowExA(0, "CanvasFuzz", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, 0);
        // Handed back before the layer's tables go away, so leak checks stay quiet.
        std::atexit([] {
            DestroyWindow(EditCanvasWindow);
            EditCanvasWindow = 0;
            SetObjectRenderHooks(nullptr);
            FreeOffscreenDCs();
            FreeCharAttrSounds(&EngineCharRecord);
            FreeRenderEngine();
            DeleteSolidPatternBrushes();
        });
        return true;
    }();
    (void)started;
}

void Clear() {
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    ResetDocumentToOnePage();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartCanvasOnce();
    ContentLimitDialogShown = 1; // a modal box would wait for ever
    const char *path = FuzzInputFile(data, size);

    Clear();
    int fd = _open(path, O_RDONLY | O_BINARY);
    if (fd < 0)
        return 0;
    if (ReadDocumentHeader(fd))
        ReadDocumentFile(0, fd);
    _close(fd);

    // A band from the input's last eight bytes, as signed 16-bit corners.
    RECT tailBand{0, 0, 0, 0};
    if (size >= 8) {
        const uint8_t *t = data + size - 8;
        LONG v[4];
        for (int i = 0; i < 4; i++)
            v[i] = static_cast<int16_t>(t[2 * i] | t[2 * i + 1] << 8);
        tailBand = RECT{v[0], v[1], v[2], v[3]};
    }
    const int pages = static_cast<int>(PageStore.count);
    for (int n = 1; n <= pages && n <= 64; n++) {
        CurrentPageNumber = n;
        EnterCurrentPage(0); // paints: the page's first paint
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
        UpdateWindow(EditCanvasWindow); // from the snapshot
        RedrawCanvas();                 // composed anew
        // Selections repaint with their frames.
        SelectAllSelectableObjects();
        RedrawCanvas();
        for (const RECT &band : {RECT{0, 0, 639, 479}, RECT{600, 400, -20, -30}, tailBand}) {
            SelectObjectsInBand(&band);
            AddObjectsInBandToSelection(&band);
            DeselectObjectsInBand(&band);
        }
        RedrawCanvas();
        int w = 0, h = 0;
        HBITMAP previous = 0;
        if (HDC dc = RenderPageToMemoryDC(0, &w, &h, &previous, &CurrentPage)) {
            DeleteObject(SelectObject(dc, previous));
            DeleteDC(dc);
        }
        MakeCurrentPageThumbnail();
    }

    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
    DocumentOldLayout = 0;
    return 0;
}
