// Typing one character into a 200-character line on the canvas (insertion, metrics, the
// character's draw and the repaint of what follows it) against drawing that character alone,
// in the same iterations: at the end of the line (the goal is at most 1.5x) and in its middle
// (at most 3x). Each iteration takes the character typed before away again, untimed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"

namespace {

// Times typing one letter into a 200-character line against a bare draw of the same letter, and
// reports the quotient as a counter. TypeIntoLine points the engine's global state (page size,
// current page, canvas window, character format) at a private window, builds the line through the
// normal caret calls, then hands three lambdas to RunAgainst. The two registered benchmarks differ
// only in where the caret stands. The canvas window and character format are put back at the end,
// so setup and teardown steps have to stay in pairs.
void TypeIntoLine(benchmark::State &state, bool middle) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    PageSize = SIZE{1400, 480}; // wide enough for the whole line
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 1400, 480);
    InitPageRecord(&CurrentPage);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintingCanvasProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "TypingBench";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "TypingBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 1400, 480, 0, 0,
                                  PlatInstance(), nullptr);
    const HWND savedCanvas = EditCanvasWindow;
    EditCanvasWindow = canvas;
    CharAttrRecord savedFormat;
    // A plain byte copy can be restored later because the record is re-initialised below without
    // releasing the handles in it; they stay with the saved copy.
    std::memcpy(&savedFormat, &CurrentCharFormat, sizeof savedFormat);
    InitCharAttrRecord(&CurrentCharFormat);
    InitCharFormatDefaults(&CurrentCharFormat.format);
    CurrentCharFormat.format.font.lfHeight = -10;
    CurrentCharFormat.format.font.lfWeight = 400;
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
    TestPumpUntilIdle();
    InEffectsShownFlag = 1;

    StartTextLineAt(canvas, 4, 100);
    for (int i = 0; i < 200; i++)
        InsertCharAtCaret(canvas, 'a' + i % 26);
    if (middle) {
        HGLOBAL c = 0;
        {
            LockedBlock<ObjectRecord> o(TypedLine);
            c = o->firstChar;
        }
        // 99 steps from the first character reach the 100th, so 100 characters stand behind each
        // insertion.
        for (int i = 1; i < 100; i++) {
            LockedBlock<CharAttrRecord> r(c);
            c = r->next;
        }
        CharBeforeCaret = c;
        RecalcCaretX();
    }
    CanvasSnapshotValid = 0;
    InvalidateRect(canvas, nullptr, FALSE);
    // Paints the finished line before timing starts, so that the first measured repaint does not
    // include it.
    UpdateWindow(canvas);

    CharAttrRecord alone;
    std::memcpy(&alone, &CurrentCharFormat, sizeof alone);
    ClearEffectSetSoundNames(&alone.effects);
    alone.charCode = 'g';
    MeasureCharRecord(&alone);
    HDC dc = GetDC(canvas);
    bool typed = false;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // The first pass has nothing to take away. Later passes bring the line back to 200
            // characters and repaint here, or that repaint would still be pending when the timed
            // part begins.
            if (typed) {
                DeleteCharBeforeCaret(canvas);
                UpdateWindow(canvas);
            }
            typed = true;
        },
        [&] {
            InsertCharAtCaret(canvas, 'g');
            // UpdateWindow has the pending paint handled at once, which puts the repaint inside
            // the measured span.
            UpdateWindow(canvas);
        },
        [&] { RenderTextChar(dc, &alone, 300, 100, 0); });
    state.counters["ratio_to_char_draw"] = totals.Ratio();
    ReleaseDC(canvas, dc);

    EndTextEdit();
    ClearUndoHistory();
    EditCanvasWindow = savedCanvas;
    DestroyWindow(canvas);
    FreePageContents(&CurrentPage);
    InitPageRecord(&CurrentPage);
    // The working format's own sounds go first, because the saved bytes then overwrite their
    // handles.
    FreeCharAttrSounds(&CurrentCharFormat);
    std::memcpy(&CurrentCharFormat, &savedFormat, sizeof savedFormat);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
}

void BM_TypeCharAtLineEnd200(benchmark::State &state) {
    TypeIntoLine(state, false);
}
void BM_TypeCharInLineMiddle200(benchmark::State &state) {
    TypeIntoLine(state, true);
}

BENCHMARK(BM_TypeCharAtLineEnd200)->UseManualTime();
BENCHMARK(BM_TypeCharInLineMiddle200)->UseManualTime();

} // namespace
