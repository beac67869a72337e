// The text panel's sample redraw with the format applied to a 40-character line (every
// character takes the format and is measured again, then the sample character is drawn off
// screen and copied to the panel) as a share of a 60 Hz frame: the goal is under one half. In
// the same iterations a memcpy of the panel's 286 x 649 x 4 bytes is timed as the yardstick.
// Each iteration changes the size so that the line really takes the format.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/menu_pictures.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "panels/font_panel.h"
#include "platform/kernel/memory.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

namespace {

constexpr double kFrameNs = 1e9 / 60;

HGLOBAL NewLine() {
    HGLOBAL first = 0, previous = 0;
    for (int i = 0; i < 40; i++) {
        HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
        {
            LockedBlock<CharAttrRecord> c(h);
            CopyCharFormat(c.get(), &CurrentCharFormat);
            c->charCode = static_cast<uint16_t>('a' + i % 26);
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
    o->y = 40;
    o->firstChar = first;
    RecalcTextLineMetrics(o.get());
    return line;
}

void BM_FontPanelSampleRedraw(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    UseBenchMenuPictures("fontwnd", {{"FONT/BACK.BMP", 119, 112}});
    CharAttrRecord savedFormat;
    std::memcpy(&savedFormat, &CurrentCharFormat, sizeof savedFormat);
    const HWND savedCanvas = EditCanvasWindow;
    EditCanvasWindow = 0;
    InitCharAttrRecord(&CurrentCharFormat);
    InitCharFormatDefaults(&CurrentCharFormat.format);
    CurrentCharFormat.format.font.lfHeight = -24;
    CurrentCharFormat.format.font.lfWidth = 12;
    CurrentCharFormat.format.font.lfWeight = 400;
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
    InitPageRecord(&CurrentPage);
    PageSize = SIZE{1024, 768};
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
    RegisterFontWnd(0);
    HWND panel = CreateFontWnd(0, host);
    if (!panel) {
        state.SkipWithError("panel not created");
        return;
    }
    ShowWindow(panel, SW_SHOW);
    HGLOBAL line = NewLine();
    CurrentPage.objectHead = line;
    UpdateSelectionBounds();
    PanelObject = line;
    TextPanelDrawMode = CharApplyWholeLine;
    TextPanelLastApplyMode = CharApplyWholeLine;

    bool big = false;
    std::vector<uint8_t> a(size_t(286) * 649 * 4, 1), b(a.size(), 2);
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            big = !big;
            CurrentCharFormat.format.font.lfHeight = big ? -26 : -24;
            ResetDirtyRects();
        },
        [] { FontPanelDrawSample(); }, [&] { std::memcpy(b.data(), a.data(), a.size()); });
    {
        LockedBlock<ObjectRecord> o(line);
        LockedBlock<CharAttrRecord> c(o->firstChar);
        if (c->format.font.lfHeight != CurrentCharFormat.format.font.lfHeight)
            state.SkipWithError("the line did not take the format");
    }
    const double perRedraw = state.iterations() ? totals.opNs / double(state.iterations()) : 0;
    state.counters["frame_share"] = perRedraw / kFrameNs;
    state.counters["ratio_to_memcpy"] = totals.Ratio();

    PanelObject = 0;
    ResetDirtyRects();
    DestroyWindow(host);
    FreePageContents(&CurrentPage);
    std::memset(&CurrentPage, 0, sizeof CurrentPage);
    FreeCharAttrSounds(&CurrentCharFormat);
    std::memcpy(&CurrentCharFormat, &savedFormat, sizeof savedFormat);
    EditCanvasWindow = savedCanvas;
    TextPanelDrawMode = 0;
    TextPanelLastApplyMode = 0;
}
BENCHMARK(BM_FontPanelSampleRedraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
