// Region arithmetic on a tall polygon region (every row its own band, two spans a row)
// against a memcpy of the operands' rectangles, in the same run. The ratio stays the
// same from 16 K to 128 K rows when a combine is linear in its rectangles.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/same_run.h"
#include "platform/gdi/gdi.h"

namespace {

// Two zigzags side by side: a straight left edge and a right edge moving one pixel a
// row, so no two neighbouring rows are alike.
HRGN TallZigzagRegion(int rows) {
    std::vector<POINT> pts;
    std::vector<INT> counts;
    for (int k = 0; k < 2; k++) {
        size_t start = pts.size();
        int x0 = k * 100;
        pts.push_back(POINT{x0, 0});
        for (int y = 0; y <= rows; y += 32)
            pts.push_back(POINT{x0 + ((y / 32) % 2 ? 48 : 16), y});
        pts.push_back(POINT{x0, rows});
        counts.push_back(INT(pts.size() - start));
    }
    return CreatePolyPolygonRgn(pts.data(), counts.data(), 2, ALTERNATE);
}

// About the bytes of a region's rectangles: two a row.
size_t RectBytes(int rows) {
    return size_t(rows) * 2 * sizeof(RECT);
}

void BM_CombineTallPolygonRegions(benchmark::State &state) {
    int rows = int(state.range(0));
    HRGN a = TallZigzagRegion(rows), b = CreateRectRgn(0, 0, 0, 0), out = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(b, a, 0, RGN_COPY);
    OffsetRgn(b, 7, 3);
    RunAgainstMemcpy(state, 2 * RectBytes(rows), [&] { CombineRgn(out, a, b, RGN_XOR); });
    for (HRGN h : {a, b, out})
        DeleteObject(h);
}

// Each drawing call intersects the DC's clip with the target: a small fill through a
// tall clip region costs what that combine costs.
void BM_FillThroughTallClip(benchmark::State &state) {
    int rows = int(state.range(0));
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bmp = CreateBitmap(256, 1024, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    HRGN clip = TallZigzagRegion(rows);
    SelectClipRgn(dc, clip);
    HBRUSH brush = CreateSolidBrush(RGB(200, 40, 10));
    RECT rc{0, 0, 64, 64};
    RunAgainstMemcpy(state, RectBytes(rows), [&] { FillRect(dc, &rc, brush); });
    SelectObject(dc, old);
    DeleteDC(dc);
    for (HGDIOBJ h : {HGDIOBJ(bmp), HGDIOBJ(clip), HGDIOBJ(brush)})
        DeleteObject(h);
}

BENCHMARK(BM_CombineTallPolygonRegions)
    ->Arg(16384)
    ->Arg(131072)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillThroughTallClip)->Arg(16384)->Arg(131072)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
