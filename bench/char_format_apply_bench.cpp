// The text panel's format applied to a selection of 20 lines of 40 characters (every character
// copied and measured again, each line's metrics recomputed) as a share of a 60 Hz frame: the
// goal is under one half. Each iteration changes the size so that every character really
// takes the format.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "bench/engine_fixture.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "platform/kernel/memory.h"
#include "render/surfaces.h"

namespace {

// About 16.67 ms.
constexpr double kFrameMs = 1000.0 / 60.0;

// Builds one selected text object with 40 measured characters and returns its handle. The
// characters take their format from CurrentCharFormat, which must be set up before the call. The
// link to the next object is left to the caller.
HGLOBAL NewLine(int y) {
    HGLOBAL first = 0, previous = 0;
    for (int i = 0; i < 40; i++) {
        HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
        {
            LockedBlock<CharAttrRecord> c(h);
            CopyCharFormat(c.get(), &CurrentCharFormat);
            // The code is set after the format copy and before the measuring, which depends on
            // both. The letters run from a to z and then from a to n, since 39 % 26 = 13.
            c->charCode = static_cast<uint16_t>('a' + i % 26);
            c->charFlags = 1;
            MeasureCharRecord(c.get());
        }
        if (previous) {
            LockedBlock<CharAttrRecord> q(previous);
            q->next = h;
        } else {
            first = h;
        }
        previous = h;
    }
    HGLOBAL line = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(line);
    o->kind = ObjectText;
    o->groupMask = 1;
    o->flags = ObjectSelected;
    o->x = 10;
    o->y = static_cast<int16_t>(y);
    o->firstChar = first;
    // Comes after firstChar is set, because the line's metrics are worked out from its characters.
    RecalcTextLineMetrics(o.get());
    return line;
}

void BM_ApplyCharFormatToSelection(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    CharAttrRecord savedFormat;
    // The bytes are moved aside as they are, without duplicating anything the record refers to.
    // The setup below then initialises the global afresh instead of freeing it, so what the saved
    // bytes refer to is still there when they are copied back.
    std::memcpy(&savedFormat, &CurrentCharFormat, sizeof savedFormat);
    const HWND savedCanvas = EditCanvasWindow;
    EditCanvasWindow = 0;
    InitCharAttrRecord(&CurrentCharFormat);
    InitCharFormatDefaults(&CurrentCharFormat.format);
    CurrentCharFormat.format.font.lfHeight = -16;
    CurrentCharFormat.format.font.lfWidth = 0;
    CurrentCharFormat.format.font.lfWeight = 400;
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
    InitPageRecord(&CurrentPage);
    PageSize = SIZE{1024, 768};
    HGLOBAL previous = 0;
    // Lines are put in front of the chain, so they are made from the bottom up: y = 600 first, y =
    // 30 last. The head of the finished page is thus the topmost line.
    for (int i = 19; i >= 0; i--) {
        HGLOBAL line = NewLine(30 + i * 30);
        LockedBlock<ObjectRecord> o(line);
        o->next = previous;
        previous = line;
    }
    CurrentPage.objectHead = previous;
    TextPanelDrawMode = CharApplyPerCharacter;
    TextPanelLastApplyMode = CharApplyPerCharacter;

    double totalMs = 0;
    int changed = 0;
    bool big = false;
    for (auto _ : state) {
        // The setup left the height at -16, so the first iteration goes to -18 and already changes
        // something; after that the two sizes alternate.
        big = !big;
        CurrentCharFormat.format.font.lfHeight = big ? -18 : -16;
        // Done before the clock starts, so that rectangles left by one iteration neither pile up
        // nor count in the next.
        ResetDirtyRects();
        const auto t0 = std::chrono::steady_clock::now();
        changed = ApplyCharFormatToSelection(true);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    // This is the count from the last iteration; the page holds 20 lines, all selected.
    if (changed != 20)
        state.SkipWithError("not every line took the format");
    const double meanMs = state.iterations() ? totalMs / double(state.iterations()) : 0;
    state.counters["ms"] = meanMs;
    state.counters["share_of_60hz_frame"] = meanMs / kFrameMs;

    ResetDirtyRects();
    // The contents are freed while the page still holds their handles; clearing the record first
    // would lose them. In the same way the benchmark's format releases its sounds before the saved
    // bytes replace it.
    FreePageContents(&CurrentPage);
    std::memset(&CurrentPage, 0, sizeof CurrentPage);
    FreeCharAttrSounds(&CurrentCharFormat);
    std::memcpy(&CurrentCharFormat, &savedFormat, sizeof savedFormat);
    EditCanvasWindow = savedCanvas;
    TextPanelDrawMode = 0;
    TextPanelLastApplyMode = 0;
}

BENCHMARK(BM_ApplyCharFormatToSelection)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
