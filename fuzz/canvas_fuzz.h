// What the canvas entries share: the layer, the render engine, its page surfaces and a
// canvas window made once, and a document read from the input file into the page store.
#pragma once

#include <cstdlib>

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

inline LRESULT CALLBACK FuzzCanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintEditCanvas(window);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Show effects end as the block in place: their own timing is the effects entries' business.
inline int FuzzShowAtOnce(HDC dc, HDC sourceDc, HBITMAP, EffectDescriptor *, int x, int y, int w, int h,
                          long) {
    return BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY) ? 1 : 0;
}

inline void FuzzStartCanvasOnce() {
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
        hooks.playShowEffect = FuzzShowAtOnce;
        SetObjectRenderHooks(&hooks);
        WNDCLASSA wc{};
        wc.lpfnWndProc = FuzzCanvasProc;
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

// An empty document, then whatever the reader keeps of the bytes.
inline void FuzzReadCanvasDocument(const uint8_t *data, size_t size) {
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    ResetDocumentToOnePage();
    ContentLimitDialogShown = 1; // a modal box would wait for ever
    const char *path = FuzzInputFile(data, size);
    int fd = _open(path, O_RDONLY | O_BINARY);
    if (fd < 0)
        return;
    if (ReadDocumentHeader(fd))
        ReadDocumentFile(0, fd);
    _close(fd);
}

inline void FuzzFreeCanvasDocument() {
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
    DocumentOldLayout = 0;
}
