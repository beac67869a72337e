// The render engine's start and stop: its device context, the seven work buffers shared by
// every character drawn, and the glyph transformation matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/shell/error_log.h" // RenderEngineState
#include "core/document/records.h"
#include "platform/types.h"

// Each work buffer holds 8 MB and stays locked while the engine runs.
constexpr size_t kWorkBufferBytes = 8u * 1024u * 1024u;

extern HDC EngineDC;
extern uint8_t *VrnMemGlobal;    // 1-bit glyph bitmap read from the font
extern uint8_t *VrnMemFont;      // per-pixel coverage; later the smoothed dilation
extern uint8_t *VrnMemEdge;      // outline coverage
extern uint8_t *VrnMemResult;    // the character cell being composed
extern uint8_t *VrnMemTemp;      // scratch for mirroring and extruded or blurred shadows
extern uint8_t *VrnMemAnti;      // smoothed coverage
extern uint8_t *VrnMemAntiBevel; // bevel shading values

// The glyph matrix as doubles and as 16.16 fixed point (truncated x * 65536).
struct GlyphMatrix {
    double m11, m12, m21, m22;
    int32_t fixed11, fixed12, fixed21, fixed22;
};
extern GlyphMatrix EngineGlyphMatrix;

// The character record the engine draws from; the font list gives it its default face.
extern CharAttrRecord EngineCharRecord;

// 0 on success; 2 for a screen depth other than 24 or 32 bits; else the code of the first
// work buffer that could not be had (10, 11, 12, 13, 133, 14, 142).
int StartRenderEngine();
void FreeRenderEngine();
void SetGlyphMatrix(double m11, double m12, double m21, double m22);

// Test hook: the start may take at most this many bytes of work buffers (0: no limit).
void SetRenderEngineMemoryLimit(size_t bytes);
// Work buffers currently held by the engine.
int RenderEngineBuffersHeld();
