// Characters drawn by the engine (glyph read at 8 x 4 samples, coverage, edge, shadow and
// face composed and copied out) against the bare 1-bit glyph read of the same character at the
// same sampling size, both timed in the same iterations; and a 200-character text object
// composed onto a page through the object renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "render/char_raster.h"
#include "render/engine.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"

namespace {

using Clock = std::chrono::steady_clock;

// The layer and the engine, started once for the whole run.
bool EnsureEngine() {
    // The initialiser of a function-local static runs once, on the first call, and its result is
    // kept. A failed start is therefore remembered too: later calls return false without trying
    // again, and the benchmarks skip themselves.
    static bool ready = [] {
        // SDL reads these variables when its video and audio start, so they have to be in the
        // environment before TestStartHeadless runs. With them the run needs neither a display nor
        // a sound device.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestStartHeadless();
        DisplayDepth = {32, 4};
        return StartRenderEngine() == 0;
    }();
    return ready;
}

// Builds the record in layers: the record is initialised, then its format defaults, and the chosen
// fields are written last because either initialiser could overwrite them. Nothing is measured
// here, so a caller that needs cell metrics calls MeasureCharCell afterwards.
void MakeChar(CharAttrRecord *c, uint16_t code, int lfHeight) {
    InitCharAttrRecord(c);
    InitCharFormatDefaults(&c->format);
    c->format.font.lfHeight = lfHeight;
    // Zero lets the font mapper pick the width that belongs to the height.
    c->format.font.lfWidth = 0;
    c->format.font.lfWeight = 400;
    std::strcpy(c->format.font.lfFaceName, "Liberation Sans");
    c->format.formatWords[3] = 3; // shadow offsets
    c->format.formatWords[4] = 3;
    c->format.formatWords[5] = 2; // edge width
    c->format.face.fill.color.stops[0].color = RGB(255, 255, 255);
    c->format.edge.fill.color.stops[0].color = RGB(200, 0, 0);
    c->format.shadow.fill.color.stops[0].color = RGB(0, 0, 60);
    c->charCode = code;
}

// A memory DC with its own 32-bit bitmap selected, used as the drawing target. The bitmap gets no
// initial pixels, so its contents are undefined until something is drawn. The object that was
// selected before is kept for the destructor.
struct Page {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Page(int w, int h) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Page() {
        // GDI does not delete a bitmap while it is selected into a DC, so the old object goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// One character per iteration at the size in range(0) (lfHeight -size).
void BM_DrawCharGlyph(benchmark::State &state) {
    if (!EnsureEngine()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    CharAttrRecord c;
    MakeChar(&c, 'g', -size);
    Page page(400, 400);

    // The bare read: the same character from the same sampling font.
    LOGFONTA lf = c.format.font;
    // Half the size is taken as the nominal width and multiplied by 8 samples; the height is
    // multiplied by 4. For size 16 that gives width 64 and height -64, for size 64 it gives 256
    // and -256. The negative sign asks for character height rather than cell height.
    lf.lfWidth = size / 2 * 8;
    lf.lfHeight = -size * 4;
    HDC glyphDc = CreateCompatibleDC(0);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(glyphDc, font);
    // A FIXED lists its fraction before its whole part, so {0, 1} is 1.0 and the matrix leaves the
    // outline unscaled and unrotated.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    // Allocated before the loop, so that no allocation falls into the glyph time.
    std::vector<uint8_t> bits(kWorkBufferBytes);

    double drawNs = 0, glyphNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(DrawCharGlyph(page.dc, &c, 10, 10));
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        GLYPHMETRICS gm;
        // With no buffer the call returns the number of bytes needed; the second call fills the
        // buffer. Both count as the cost of the bare read.
        DWORD n = GetGlyphOutlineA(glyphDc, 'g', GGO_BITMAP, &gm, 0, nullptr, &identity);
        benchmark::DoNotOptimize(GetGlyphOutlineA(glyphDc, 'g', GGO_BITMAP, &gm, n, bits.data(), &identity));
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        const double d = std::chrono::duration<double, std::nano>(t1 - t0).count();
        drawNs += d;
        glyphNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        // Under UseManualTime this is the time the library reports, in seconds. It covers the
        // engine's draw alone; the glyph read enters only the ratio. A draw of 5000 ns is passed
        // on as 0.000005.
        state.SetIterationTime(d * 1e-9);
    }
    // The ratio is taken from the two sums, so a single noisy iteration weighs little. The test
    // avoids dividing by zero when nothing was timed.
    state.counters["ratio_to_glyph"] = glyphNs > 0 ? drawNs / glyphNs : 0;
    SelectObject(glyphDc, oldFont);
    DeleteObject(font);
    DeleteDC(glyphDc);
    FreeCharAttrSounds(&EngineCharRecord);
}
BENCHMARK(BM_DrawCharGlyph)->Arg(16)->Arg(32)->Arg(64)->UseManualTime();

// A 200-character line of 24-pixel characters drawn onto a 640 x 480 page, with the
// bare glyph reads of the same 200 characters as the baseline.
void BM_TextObject200(benchmark::State &state) {
    if (!EnsureEngine()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    // The text is 55 characters long and ends in a space, so its repeats stay separated. 200
    // characters are three full passes and 35 more; the last index, 199 % 55 = 34, is the space
    // after "the".
    const char *text = "The quick brown fox jumps over the lazy dog 0123456789 ";
    std::vector<HGLOBAL> blocks;
    HGLOBAL first = 0, prev = 0;
    int advance = 0;
    for (int i = 0; i < 200; ++i) {
        HGLOBAL block = AllocRecordBlock<CharAttrRecord>();
        blocks.push_back(block);
        {
            LockedBlock<CharAttrRecord> c(block);
            MakeChar(c.get(), static_cast<uint8_t>(text[i % std::strlen(text)]), -24);
            MeasureCharCell(0, c.get());
            // Both values are read before cellMetrics[0] is overwritten with the negated one. With
            // a = 2 and bc = 11, entry 0 becomes -2, entry 4 becomes 13, and the running advance
            // grows by 13.
            const int a = c->cellMetrics[0], bc = c->cellMetrics[1];
            c->cellMetrics[0] = static_cast<int16_t>(-a);
            c->cellMetrics[4] = static_cast<int16_t>(a + bc);
            advance += a + bc;
        }
        if (prev) {
            // A block's handle is known only once it is allocated, so the link is written into the
            // preceding record one step later. The first block has no predecessor and becomes the
            // head of the chain.
            LockedBlock<CharAttrRecord> p(prev);
            p->next = block;
        } else {
            first = block;
        }
        prev = block;
    }
    HGLOBAL object = AllocRecordBlock<ObjectRecord>();
    {
        LockedBlock<ObjectRecord> o(object);
        o->kind = ObjectText;
        o->groupMask = 1;
        o->x = 0;
        o->y = 40;
        o->width = 640;
        o->height = 30;
        o->firstChar = first;
    }
    benchmark::DoNotOptimize(advance);
    DirtyRects.count = 0;
    DirtyRects.fullRedraw = 1;
    Page page(640, 480);

    LOGFONTA lf{};
    // The same 4 x 8 scaling as in the single-character benchmark: 24 x 4 = 96 high and 12 x 8 =
    // 96 wide.
    lf.lfHeight = -24 * 4;
    lf.lfWidth = 12 * 8;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "Liberation Sans");
    HDC glyphDc = CreateCompatibleDC(0);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(glyphDc, font);
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    std::vector<uint8_t> bits(1 << 20);

    double drawNs = 0, glyphNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        RenderObjectIfVisible(page.dc, nullptr, 0, object, 0, 1);
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        for (int i = 0; i < 200; ++i) {
            GLYPHMETRICS gm;
            const UINT code = static_cast<uint8_t>(text[i % std::strlen(text)]);
            DWORD n = GetGlyphOutlineA(glyphDc, code, GGO_BITMAP, &gm, 0, nullptr, &identity);
            // GDI_ERROR is the largest DWORD, so a test for n > 0 alone would let it through. A
            // blank such as the space has no bitmap and costs the size query alone; the last test
            // keeps the read inside the buffer.
            if (n != GDI_ERROR && n > 0 && n <= bits.size())
                GetGlyphOutlineA(glyphDc, code, GGO_BITMAP, &gm, n, bits.data(), &identity);
        }
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        const double d = std::chrono::duration<double, std::nano>(t1 - t0).count();
        drawNs += d;
        glyphNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(d * 1e-9);
    }
    state.counters["ratio_to_glyph"] = glyphNs > 0 ? drawNs / glyphNs : 0;
    SelectObject(glyphDc, oldFont);
    DeleteObject(font);
    DeleteDC(glyphDc);
    // GlobalFree on the object releases just the object's own block, so the character blocks are
    // freed one by one from the list kept while building.
    for (HGLOBAL h : blocks)
        GlobalFree(h);
    GlobalFree(object);
    FreeCharAttrSounds(&EngineCharRecord);
}
BENCHMARK(BM_TextObject200)->UseManualTime();

} // namespace
