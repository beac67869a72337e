#include "render/engine.h"

#include <cstdio>

#include "core/shell/display_mode.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "render/font_list.h"
#include "render/surfaces.h"

HDC EngineDC = 0;
uint8_t *VrnMemGlobal = nullptr;
uint8_t *VrnMemFont = nullptr;
uint8_t *VrnMemEdge = nullptr;
uint8_t *VrnMemResult = nullptr;
uint8_t *VrnMemTemp = nullptr;
uint8_t *VrnMemAnti = nullptr;
uint8_t *VrnMemAntiBevel = nullptr;
GlyphMatrix EngineGlyphMatrix{};
CharAttrRecord EngineCharRecord{};

namespace {

struct WorkBuffer {
    const char *name;
    int failureCode;
    uint8_t **pointer;
    HGLOBAL handle;
};

// Allocation order; the failure code tells the caller which one was missing.
WorkBuffer Buffers[] = {
    {"VrnMemGlobal", 10, &VrnMemGlobal, 0},
    {"VrnMemFont", 11, &VrnMemFont, 0},
    {"VrnMemEdge", 12, &VrnMemEdge, 0},
    {"VrnMemResult", 13, &VrnMemResult, 0},
    {"VrnMemTemp", 133, &VrnMemTemp, 0},
    {"VrnMemAnti", 14, &VrnMemAnti, 0},
    {"VrnMemAntiBevel", 142, &VrnMemAntiBevel, 0},
};
constexpr int kBufferCount = sizeof(Buffers) / sizeof(Buffers[0]);
// Release order of a running engine, as indices into Buffers.
constexpr int kReleaseOrder[kBufferCount] = {0, 5, 6, 1, 2, 3, 4};

size_t MemoryLimit = 0;

void ReleaseBuffer(WorkBuffer *b) {
    if (!b->handle)
        return;
    GlobalUnlock(b->handle);
    GlobalFree(b->handle);
    b->handle = 0;
    *b->pointer = nullptr;
}

// Truncation toward zero; values beyond the 16.16 range are held at its ends.
int32_t ToFixed(double x) {
    double v = x * 65536.0;
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return (int32_t)v;
}

void DeleteEngineDC() {
    if (EngineDC)
        DeleteDC(EngineDC);
    EngineDC = 0;
}

} // namespace

void SetRenderEngineMemoryLimit(size_t bytes) {
    MemoryLimit = bytes;
}

int RenderEngineBuffersHeld() {
    int n = 0;
    for (const WorkBuffer &b : Buffers)
        n += b.handle ? 1 : 0;
    return n;
}

int StartRenderEngine() {
    DeleteEngineDC();
    EngineDC = CreateCompatibleDC(CanvasBackSurface.dc);
    RenderEngineState = 1;
    DeleteErrorLog();
    GlobalCompact(16u * 1024u * 1024u);
    if (DisplayDepth.bitsPerPixel != 24 && DisplayDepth.bitsPerPixel != 32) {
        DeleteEngineDC();
        return 2;
    }
    size_t taken = 0;
    for (WorkBuffer &b : Buffers) {
        if (b.handle)
            continue; // still held from an earlier start that was never freed
        bool allowed = MemoryLimit == 0 || taken + kWorkBufferBytes <= MemoryLimit;
        b.handle = allowed ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kWorkBufferBytes) : 0;
        *b.pointer = b.handle ? (uint8_t *)GlobalLock(b.handle) : nullptr;
        if (!*b.pointer) {
            if (b.handle)
                GlobalFree(b.handle);
            b.handle = 0;
            char line[64];
            snprintf(line, sizeof(line), "%s was NULL.", b.name);
            AppendErrorLog(line);
            // A failed start never reaches FreeRenderEngine's release: let the others go now.
            for (WorkBuffer &held : Buffers)
                ReleaseBuffer(&held);
            DeleteEngineDC();
            return b.failureCode;
        }
        taken += kWorkBufferBytes;
    }
    SetGlyphMatrix(1.0, 0.0, 0.0, 1.0);
    RenderEngineState = 2;
    return 0;
}

void FreeRenderEngine() {
    // The font list is built at start-up before the engine starts: it goes even when the
    // engine never did.
    if (RenderEngineState < 2) {
        FreeFontList();
        return;
    }
    for (int i : kReleaseOrder)
        ReleaseBuffer(&Buffers[i]);
    FreeFontList();
    DeleteEngineDC();
    // The buffers are gone: gated drawing must not reach them.
    RenderEngineState = 0;
}

void SetGlyphMatrix(double m11, double m12, double m21, double m22) {
    EngineGlyphMatrix.m11 = m11;
    EngineGlyphMatrix.m12 = m12;
    EngineGlyphMatrix.m21 = m21;
    EngineGlyphMatrix.m22 = m22;
    EngineGlyphMatrix.fixed11 = ToFixed(m11);
    EngineGlyphMatrix.fixed12 = ToFixed(m12);
    EngineGlyphMatrix.fixed21 = ToFixed(m21);
    EngineGlyphMatrix.fixed22 = ToFixed(m22);
}
