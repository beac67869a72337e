// What the canvas benchmarks share: the headless layer with the render engine started once
// (whichever benchmark runs first starts it for the others), and a selection of 50 shapes.
#pragma once

#include <cstdlib>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "edit/edit.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "render/engine.h"

inline bool EnsureHeadlessEngine() {
    static bool ready = [] {
        if (RenderEngineState != 2) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            TestStartHeadless();
            DisplayDepth = {32, 4};
            if (StartRenderEngine() != 0)
                return false;
        }
        CreateSolidPatternBrushes();
        return true;
    }();
    return ready;
}

// 50 selected shapes of assorted sizes spread over a 640 x 480 page, made the current page's
// chain; the handles tail first.
inline std::vector<HGLOBAL> SelectFiftyShapes() {
    std::vector<HGLOBAL> chain;
    HGLOBAL head = 0;
    for (int i = 0; i < 50; i++) {
        HGLOBAL h = AllocRecordBlock<ObjectRecord>();
        LockedBlock<ObjectRecord> o(h);
        o->kind = ObjectShapeA;
        o->groupMask = 1;
        o->flags = ObjectSelected;
        o->x = int16_t((i * 47) % 560);
        o->y = int16_t((i * 31) % 400 + 20);
        o->width = int16_t(20 + (i * 13) % 80);
        o->height = int16_t(15 + (i * 7) % 60);
        o->next = head;
        head = h;
        chain.push_back(h);
    }
    CurrentPage.objectHead = head;
    return chain;
}

// count shapes of assorted sizes spread over a 1024 x 768 play page, chained head first
// (the play benchmarks' loaded pages).
inline HGLOBAL MakePlayPageShapes(int count) {
    HGLOBAL head = 0;
    for (int i = 0; i < count; i++) {
        HGLOBAL h = AllocRecordBlock<ObjectRecord>();
        LockedBlock<ObjectRecord> o(h);
        o->kind = ObjectShapeA;
        o->groupMask = 1;
        o->x = int16_t((i * 97) % 900);
        o->y = int16_t((i * 61) % 640 + 20);
        o->width = int16_t(60 + (i * 13) % 120);
        o->height = int16_t(40 + (i * 7) % 90);
        o->next = head;
        head = h;
    }
    return head;
}

// A window procedure that paints the page as the edit canvas does.
inline LRESULT CALLBACK PaintingCanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintEditCanvas(window);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}
