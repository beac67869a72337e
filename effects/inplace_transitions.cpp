// Page transitions that copy the new picture onto the window in place, piece by piece:
// strips, blocks, rays, rings, blinds and random dissolves. Every copy goes straight to
// the window, so each one shows at once; no work surface is used.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/shell/startup.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"

namespace {

// Steps above this would need more than 200 x 200 dissolve cells; such entries play as a cut.
constexpr int kMaxDissolveStep = 200;
// The row dissolve's grid is 64 blocks across; 48 rows cover a 4:3 page, taller pages get more.
constexpr int kRowDissolveColumns = 64;
constexpr int kRowDissolveRows = 48;
constexpr int kRowDissolveWaveRows = 16;

// The destination and source of the running transition, for the line tracer's callback.
HDC RayDestination = 0;
HDC RaySource = 0;

// Copies the rectangle from the new picture to the same place, clipped to the page.
void CopyInPlace(HDC dst, HDC src, int W, int H, int x, int y, int w, int h) {
    // The far edges are worked out before x and y are clamped, so a piece that starts off the page
    // is shortened, not shifted: x = -3 with w = 10 copies columns 0 to 6.
    int x1 = x + w, y1 = y + h;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    if (x1 > W)
        x1 = W;
    if (y1 > H)
        y1 = H;
    // A piece wholly outside the page copies nothing. The routines below count on this when they
    // run their loops past the edges.
    if (x1 > x && y1 > y)
        BitBlt(dst, x, y, x1 - x, y1 - y, src, x, y, SRCCOPY);
}

// One running transition: page size, step and delay.
struct InPlace {
    HDC dst;
    HDC src;
    int W, H, Xc, Yc;
    // S is read as a block size in pixels by most routines, but the dissolves read it as a number
    // of cells. It can be zero or negative for the codes IgnoresStep accepts.
    int S, D;

    void Copy(int x, int y, int w, int h) const { CopyInPlace(dst, src, W, H, x, y, w, h); }
    void Block(int x, int y) const { Copy(x, y, S, S); }
    void Column(int x) const { Copy(x, 0, 1, H); }
    void Row(int y) const { Copy(0, y, W, 1); }
    void Final() const { Copy(0, 0, W, H); }
    // Draws the one-pixel outline of a square of side 2k around the corner point (x, y), from x -
    // k to x + k - 1. Rings for k = 1 to S therefore fill a 2S square with no gap: k = 1 is the
    // inner 2 x 2.
    void Ring(int x, int y, int k) const {
        Copy(x - k, y - k, 2 * k, 1);
        Copy(x - k, y + k - 1, 2 * k, 1);
        Copy(x - k, y - k, 1, 2 * k);
        Copy(x + k - 1, y - k, 1, 2 * k);
    }
    void Delay() const { TransitionDelay(D); }
};

// ---- Strips ----

void Strips(const InPlace &t, int code) {
    const int S = t.S;
    switch (code) {
    case 3:
        // The first strip begins on the last row, so only one pixel row of it shows. With H = 10
        // and S = 4, y runs 9, 5, 1, -3 and the last strip is clipped to row 0, which completes
        // the page without a Final.
        for (int y = t.H - 1; y > -S && !TransitionPoll(); y -= S) {
            t.Copy(0, y, t.W, S);
            t.Delay();
        }
        return;
    case 12:
        for (int x = t.W - 1; x > -S && !TransitionPoll(); x -= S) {
            t.Copy(x, 0, S, t.H);
            t.Delay();
        }
        return;
    case 14:
        // The bound W + S gives one step beyond the page, which copies nothing but still costs its
        // delay: W = 10 and S = 4 give x = 0, 4, 8, 12.
        for (int x = 0; x < t.W + S && !TransitionPoll(); x += S) {
            t.Copy(x, 0, S, t.H);
            t.Delay();
        }
        return;
    default: // 23
        // A break returns from inside the loop, so the closing full copy is made only when the
        // strips have run to their end.
        for (int y = 0; y < t.H + S; y += S) {
            if (TransitionPoll())
                return;
            t.Copy(0, y, t.W, S);
            t.Delay();
        }
        t.Final();
    }
}

// ---- Diagonal blocks ----

void DiagonalBlocks(const InPlace &t, int code) {
    const int S = t.S, W = t.W, H = t.H;
    // Enough diagonals to reach the far corner: a 640 x 480 page at step 16 gives n = 71, so d
    // runs from 0 to 71.
    const int n = (W + H) / S + 1;
    const bool upward = code == 4 || code == 22;
    const bool descending = code == 2 || code == 22;
    // Codes 2 and 4 poll at every block position, even off the page; 22 and 24 poll once a
    // diagonal, so a break there waits for the diagonal to finish.
    const bool pollPerBlock = code == 2 || code == 4;
    for (int i = 0; i <= n; ++i) {
        const int d = descending ? n - i : i;
        if (!pollPerBlock && TransitionPoll())
            return;
        int x = d * S;
        // Each diagonal is walked one block left for each block up or down. Upward walks start at
        // the bottom edge; code 2 starts one block above the page and code 24 on its first row,
        // which shifts their diagonals against each other.
        int y = code == 24 ? 0 : (upward ? H - S : -S);
        while (upward ? y > -S : y < H + S) {
            if (pollPerBlock && TransitionPoll())
                return;
            // Positions left or right of the page are skipped, but the walk goes on, since a
            // diagonal that starts right of the page enters it further along.
            if (x >= 0 && x < W)
                t.Block(x, y);
            x -= S;
            y += upward ? -S : S;
        }
        t.Delay();
    }
    t.Final();
}

// ---- Rays of blocks ----

// A run of border points in block units: along x (y fixed) or along y (x fixed), from one
// end to the other in the direction given; empty when the ends are the wrong way round.
struct BorderRun {
    bool alongX;
    int fixed;
    int from, to, dir;
};

// Both ends are included, so the runs in RayBorder stop one point short of a corner that the next
// run starts with; otherwise that corner's ray would be drawn twice.
void AddRun(std::vector<POINT> &points, const BorderRun &run) {
    for (int v = run.from; run.dir > 0 ? v <= run.to : v >= run.to; v += run.dir)
        points.push_back(run.alongX ? POINT{v, run.fixed} : POINT{run.fixed, v});
}

// The border points of a ray routine in drawing order, and its anchor.
std::vector<POINT> RayBorder(int code, int cols, int rows, POINT *anchor) {
    const int c2 = cols / 2, r2 = rows / 2;
    std::vector<BorderRun> runs;
    switch (code) {
    case 5:
        *anchor = {c2, rows};
        // From the bottom right corner up, left along the top and down the left side. With cols =
        // 4 and rows = 3 the runs give 4 + 4 + 3 = 11 points. Code 6 sweeps the mirrored way.
        runs = {{false, cols, rows, 0, -1}, {true, 0, cols - 1, 0, -1}, {false, 0, 1, rows, 1}};
        break;
    case 6:
        *anchor = {c2, rows};
        runs = {{false, 0, rows, 1, -1}, {true, 0, 0, cols - 1, 1}, {false, cols, 0, rows, 1}};
        break;
    case 15:
        *anchor = {c2, 0};
        // The anchor is at the top here, so the sweep goes down the right side, left along the
        // bottom and up the left side; code 16 mirrors it.
        runs = {{false, cols, 0, rows - 1, 1}, {true, rows, cols, 1, -1}, {false, 0, rows, 0, -1}};
        break;
    case 16:
        *anchor = {c2, 0};
        runs = {{false, 0, 0, rows - 1, 1}, {true, rows, 0, cols - 1, 1}, {false, cols, rows, 0, -1}};
        break;
    case 7:
        *anchor = {c2, r2};
        // The centre routines make a full turn, so the side they start on is split in two at c2.
        // This one goes from the bottom middle to the right and round counterclockwise; 8 goes
        // clockwise from the same point.
        runs = {{true, rows, c2, cols - 1, 1},
                {false, cols, rows, 1, -1},
                {true, 0, cols, 1, -1},
                {false, 0, 0, rows - 1, 1},
                {true, rows, 0, c2 - 1, 1}};
        break;
    case 8:
        *anchor = {c2, r2};
        runs = {{true, rows, c2, 1, -1},
                {false, 0, rows, 1, -1},
                {true, 0, 0, cols - 1, 1},
                {false, cols, 0, rows - 1, 1},
                {true, rows, cols, c2 + 1, -1}};
        break;
    case 17:
        *anchor = {c2, r2};
        // From the top middle to the right and round clockwise; 18 goes the other way from the
        // same point.
        runs = {{true, 0, c2, cols - 1, 1},
                {false, cols, 0, rows - 1, 1},
                {true, rows, cols, 1, -1},
                {false, 0, rows, 1, -1},
                {true, 0, 0, c2 - 1, 1}};
        break;
    case 18:
        *anchor = {c2, r2};
        runs = {{true, 0, c2, 1, -1},
                {false, 0, 0, rows - 1, 1},
                {true, rows, 0, cols - 1, 1},
                {false, cols, rows, 1, -1},
                {true, 0, cols, c2 + 1, -1}};
        break;
    default: // 38: collected for a random order
        *anchor = {c2, r2};
        runs = {{true, 0, 0, cols - 1, 1},
                {false, cols, 0, rows - 1, 1},
                {true, rows, cols, 1, -1},
                {false, 0, rows, 1, -1}};
    }
    std::vector<POINT> points;
    // Sized from the page: a fixed list of 4096 would overflow on large pages at small steps.
    points.reserve(static_cast<size_t>(2) * (cols + rows) + 2);
    for (const BorderRun &run : runs)
        AddRun(points, run);
    return points;
}

// The line is traced in block units, not pixels. The callback gets the step through the LPARAM and
// multiplies it back in, so each point of the line becomes one S x S block.
void TraceRay(const InPlace &t, POINT from, POINT anchor) {
    LineDDA(from.x, from.y, anchor.x, anchor.y, DrawTransitionBlock, static_cast<LPARAM>(t.S));
}

// Keeps the tracer's destination and source for exactly the routine's run.
struct RayTarget {
    // The callback's LPARAM holds only the step, so the two contexts travel in file-level
    // variables. There is one pair, so one ray routine can run at a time; the destructor clears it
    // on a break as well.
    RayTarget(const InPlace &t) {
        RayDestination = t.dst;
        RaySource = t.src;
    }
    ~RayTarget() {
        RayDestination = 0;
        RaySource = 0;
    }
};

void Rays(const InPlace &t, int code) {
    // The division rounds down, and the border runs include index cols and rows, so a partial
    // block at the right or bottom is reached: W = 650 at step 16 gives cols = 40, whose block
    // starts at 640.
    const int cols = t.W / t.S, rows = t.H / t.S;
    POINT anchor{};
    std::vector<POINT> points = RayBorder(code, cols, rows, &anchor);
    RayTarget target(t);
    // LineDDA leaves out a line's end point, and every ray ends at the anchor, so the anchor's
    // block is copied by itself.
    t.Block(anchor.x * t.S, anchor.y * t.S);
    if (code == 38) {
        size_t count = points.size();
        while (count > 0) {
            if (TransitionPoll())
                return;
            const size_t i = static_cast<size_t>(EffectRandom()) % count;
            TraceRay(t, points[i], anchor);
            // The last waiting point fills the gap, so each border point is drawn once and the
            // list needs no shifting.
            points[i] = points[--count];
            t.Delay();
        }
    } else {
        for (const POINT &p : points) {
            if (TransitionPoll())
                return;
            TraceRay(t, p, anchor);
            t.Delay();
        }
    }
    t.Copy(t.W - 1, 0, 1, t.H);
}

// ---- Doors ----

void Doors(const InPlace &t, int code) {
    const bool rows = code == 53;
    // L is the page's length across the doors and M its middle; the same code then serves columns
    // (9) and rows (53).
    const int S = t.S, L = rows ? t.H : t.W, M = rows ? t.Yc : t.Xc;
    auto line = [&](int v) {
        if (rows)
            t.Row(v);
        else
            t.Column(v);
    };
    int c = S;
    for (; c < M - S; c += 2 * S) {
        for (int k = S; k >= 1; --k) {
            if (TransitionPoll())
                return;
            line(c - k);
            line(c + k - 1);
            line(L - c - k);
            line(L - c + k - 1);
            t.Delay();
        }
    }
    // The middle that is left starts where the last full band ended, at c - S. With M = 40 and S =
    // 8 the loop above stops at c = 40, so k runs from 8 and fills 32 to 47.
    for (int k = M - c + S; k >= 1; --k) {
        if (TransitionPoll())
            return;
        line(M - k);
        line(M + k - 1);
        t.Delay();
    }
    t.Final();
}

// ---- Random dissolves ----

// A list of numbers of which the first `unshown` are still to come; picks in random order.
struct ShuffleList {
    std::vector<int> entries;
    // Zero until Fill is called, so a column or row whose turn has not come serves nothing.
    size_t unshown = 0;

    void Fill(int count) {
        entries.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            entries[static_cast<size_t>(i)] = i;
        unshown = entries.size();
    }
    int Take() {
        // Needs unshown above zero, as it is the divisor; the serve functions test it before each
        // call.
        const size_t i = static_cast<size_t>(EffectRandom()) % unshown;
        const int value = entries[i];
        entries[i] = entries[--unshown];
        return value;
    }
};

// The page is treated as S x S square blocks, and a window of h columns moves across it. Each
// column is filled when it enters the window and gets up to n random blocks per wave, so it is
// finished by the time it leaves.
void ColumnDissolve(const InPlace &t, int code) {
    const int S = t.S, W = t.W;
    const int b = (W + S - 1) / S;
    const int h = code == 10 || code == 11 ? S / 2 + 1 : W / (2 * S) + 1;
    // Rounding up past S / h makes h * n at least S. With S = 20, code 10 has h = 11 and n = 2: 22
    // turns for the 20 blocks of a column.
    const int n = S / h + 1;
    std::vector<ShuffleList> columns(static_cast<size_t>(S));
    // Up to n blocks of column c; false on a break.
    auto serve = [&](int c) {
        // The window hangs over both ends of the grid, and as b is rounded up the last columns can
        // lie off the page: W = 100 and S = 30 give b = 4, so columns 25 to 29 are skipped without
        // a delay.
        if (c < 0 || c >= S || c * b >= W)
            return true;
        ShuffleList &list = columns[static_cast<size_t>(c)];
        for (int i = 0; i < n && list.unshown > 0; ++i) {
            if (TransitionPoll())
                return false;
            const int row = list.Take();
            t.Copy(c * b, row * b, b, b);
            t.Delay();
        }
        return true;
    };
    if (code == 10 || code == 13) {
        for (int wave = 0; wave <= S + h - 1; ++wave) {
            if (wave < S)
                columns[static_cast<size_t>(wave)].Fill(S);
            for (int c = wave; c >= wave - h + 1; --c)
                if (!serve(c))
                    return;
        }
    } else {
        // The window moves from right to left, and its leftmost column is the new one. Stopping at
        // wave 1 gives column 0 its full h turns.
        for (int wave = S + h - 1; wave >= 1; --wave) {
            if (wave - h >= 0)
                columns[static_cast<size_t>(wave - h)].Fill(S);
            for (int c = wave - h; c <= wave - 1; ++c)
                if (!serve(c))
                    return;
        }
    }
    t.Final();
}

// The same moving window as ColumnDissolve, turned to rows: code 20 goes down the page, 21 up.
// Blocks are a 64th of the width, rounded up, whatever the step.
void RowDissolve(const InPlace &t, int code) {
    const int b = (t.W + kRowDissolveColumns - 1) / kRowDissolveColumns;
    // Enough rows for the page: 48 hold a 4:3 page, taller ones need more.
    int rowCount = (t.H + b - 1) / b;
    if (rowCount < kRowDissolveRows)
        rowCount = kRowDissolveRows;
    const int lastWave = rowCount + kRowDissolveWaveRows - 1;
    std::vector<ShuffleList> rows(static_cast<size_t>(rowCount));
    auto serve = [&](int j) {
        if (j < 0 || j >= rowCount || j * b >= t.H)
            return true;
        ShuffleList &list = rows[static_cast<size_t>(j)];
        // Four blocks in each of the 16 waves a row spends in the window make 64, the whole row.
        // These two numbers and the column count must change together.
        for (int i = 0; i < 4 && list.unshown > 0; ++i) {
            if (TransitionPoll())
                return false;
            const int column = list.Take();
            t.Copy(column * b, j * b, b, b);
            t.Delay();
        }
        return true;
    };
    if (code == 20) {
        for (int wave = 0; wave <= lastWave; ++wave) {
            if (wave < rowCount)
                rows[static_cast<size_t>(wave)].Fill(kRowDissolveColumns);
            for (int j = wave; j >= wave - kRowDissolveWaveRows + 1; --j)
                if (!serve(j))
                    return;
        }
    } else {
        for (int wave = lastWave; wave >= 1; --wave) {
            // The window is fresh to wave - 1. lastWave is chosen so that the first fresh row is
            // rowCount - 1, the bottom one.
            const int fresh = wave - kRowDissolveWaveRows;
            if (fresh >= 0 && fresh < rowCount)
                rows[static_cast<size_t>(fresh)].Fill(kRowDissolveColumns);
            for (int j = fresh; j <= wave - 1; ++j)
                if (!serve(j))
                    return;
        }
    }
    t.Final();
}

void RandomBlocks(const InPlace &t) {
    const int S = t.S;
    // A cell is one pixel wider than W / S, so S + 1 of them always span the width: W = 640 and S
    // = 20 give 21 cells of 33 pixels. Cells off the page still take a turn and a delay; page
    // below the grid comes with Final.
    const int c = t.W / S + 1;
    std::vector<std::pair<int, int>> cells;
    cells.reserve(static_cast<size_t>(S + 1) * (S + 1));
    for (int row = 0; row <= S; ++row)
        for (int column = 0; column <= S; ++column)
            cells.emplace_back(column, row);
    size_t count = cells.size();
    while (count > 0) {
        if (TransitionPoll())
            return;
        const size_t i = static_cast<size_t>(EffectRandom()) % count;
        t.Copy(cells[i].first * c, cells[i].second * c, c, c);
        // Must follow the copy, as it overwrites the cell just drawn.
        cells[i] = cells[--count];
        t.Delay();
    }
    t.Final();
}

// ---- Diagonal fronts ----

void QuarterDiagonals(const InPlace &t, int code) {
    const int S = t.S, Xc = t.Xc, Yc = t.Yc, H = t.H;
    const int last = (Xc + Yc) / S - 1;
    for (int i = 0; i <= last; ++i) {
        // Only one quarter is walked. For code 28, d is the distance from the centre in blocks,
        // sideways plus upward, so a diamond grows outward. Code 19 runs d backwards from the
        // middles of the left and right sides towards the middles of the top and bottom.
        const int d = code == 19 ? last - i : i;
        int x = d * S;
        int y = code == 19 ? 0 : Yc - S;
        while (code == 19 ? y < Yc : y > -S) {
            if (TransitionPoll())
                return;
            if (x >= 0 && x < Xc) {
                // One position gives four blocks, mirrored about the centre: with Xc = 320 and S =
                // 10, x = 0 gives the blocks at 320 and 310.
                t.Block(Xc + x, y);
                t.Block(Xc - S - x, y);
                t.Block(Xc + x, H - S - y);
                t.Block(Xc - S - x, H - S - y);
            }
            x -= S;
            y += code == 19 ? S : -S;
        }
        t.Delay();
    }
    t.Final();
}

void DiagonalWeave(const InPlace &t, int code) {
    const int S = t.S;
    // Multiples of S beyond the page edge, so the mirrored blocks at W2 - x fall on the same
    // columns as those at x: W = 645 and S = 10 give 660.
    const int W2 = t.W + 2 * S - t.W % S, H2 = t.H + 2 * S - t.H % S;
    const int n = (t.W + t.H) / S + 5;
    const bool wide = S >= 10;
    // The condition reads as (code == 26 || wide) ? d <= n : d < n, so only code 27 at steps below
    // 10 stops short of n. Every second diagonal is walked, each with its mirror image from the
    // opposite corner.
    for (int d = 0; code == 26 || wide ? d <= n : d < n; d += 2) {
        int x = d * S;
        // Steps under 10 start half a block off the page edge instead of a whole one, which moves
        // their rows by S / 2.
        int y = code == 26 ? (wide ? -S : (-S) / 2) : (wide ? H2 + S : H2 + S / 2);
        while (code == 26 ? y < H2 + S : y > -S) {
            if (TransitionPoll())
                return;
            if (x >= 0 && x <= W2) {
                t.Block(x, y);
                t.Block(W2 - x, H2 - y);
            }
            t.Delay();
            x -= S;
            y += code == 26 ? S : -S;
        }
    }
    t.Final();
}

void Chevrons(const InPlace &t) {
    const int S = t.S;
    // The lines lean left by as much as they rise, so those that reach the top right must start up
    // to half a page height beyond the right edge.
    const int L = t.W + t.H / 2;
    const int g = L >> 3;
    if (g >= 1) { // a page under 8 pixels across would never step to the next chevron
        // Each pass moves all chevrons right by one step until the gap g between them is filled. A
        // 640 x 480 page has L = 880 and g = 110, so at step 10 that takes 11 passes.
        for (int k = 0; k < g; k += S) {
            for (int x0 = 0; x0 < L; x0 += g) {
                int x = x0 + k;
                for (int y = t.Yc - S; y > -S; y -= S, x -= S) {
                    if (TransitionPoll())
                        return;
                    if (x >= 0 && x < t.W) {
                        t.Copy(x, y - 1, S, S + 1);
                        t.Copy(x, t.H - S - y, S, S + 1);
                    }
                }
            }
            t.Delay();
        }
    }
    t.Final();
}

void ZigzagStripes(const InPlace &t) {
    const int S = t.S, W = t.W, H = t.H, Yc = t.Yc;
    const int q = H >> 2;
    const int L = W + q;
    // S serves twice here, as the number of stripes across L and as the width of each slice: 640 x
    // 480 at step 10 gives L = 760 and stripes 76 apart.
    const int m = L / S;
    if (m >= 1) { // a step wider than the bands would never step to the next stripe
        for (int k = 0; k < m + S; k += S) {
            for (int b = 0; b < L + m; b += m) {
                // x1 moves right from the stripe's left edge while x2 moves left from its right
                // edge: for b = 0 and m = 76 they are 0 and 66, then 10 and 56.
                int x1 = b + k, x2 = b + m - k - S;
                for (int y = q - S; y > -S; y -= S, x1 -= S, x2 -= S) {
                    if (TransitionPoll())
                        return;
                    if (x1 >= -S && x1 < W + S) {
                        // The first and third quarters of the height use x1 and the other two use
                        // x2 with y mirrored, so the slant turns at each quarter. The extra height
                        // makes neighbouring slices overlap.
                        t.Copy(x1, y - 1, S, S + 2);
                        t.Copy(x1, Yc + y, S, S + 2);
                    }
                    if (x2 >= -S && x2 < W + S) {
                        t.Copy(x2, Yc - S - y, S, S + 2);
                        t.Copy(x2, H - S - y, S, S + 2);
                    }
                }
            }
            t.Delay();
        }
    }
    t.Final();
}

// ---- Rings, blinds, lines ----

void SquareRings(const InPlace &t, int code) {
    const int S = t.S;
    for (int i = 1; i <= S; ++i) {
        // Code 32 opens each square from its centre; 39 and 40 close it from the edge inward.
        const int k = code == 32 ? i : S + 1 - i;
        // Centres are 2S apart, and the bound lets one lie beyond the edge when its square still
        // reaches the page: W = 100 and S = 16 give 16, 48, 80 and 112, the last covering from
        // column 96.
        for (int cx = S; cx < t.W + S; cx += 2 * S) {
            for (int cy = S; cy < t.H + S; cy += 2 * S) {
                if (TransitionPoll())
                    return;
                t.Ring(cx, cy, k);
            }
            t.Delay();
        }
    }
    t.Final();
}

void Blinds(const InPlace &t, int code) {
    const int S = t.S, W = t.W, H = t.H;
    if (code == 35) {
        // At step 1 p is 0, so the loop on k does not run and x += p is never reached with a zero
        // stride; the page comes with Final.
        const int p = S >> 1;
        for (int k = 0; k < p; ++k) {
            int band = 0;
            for (int y = 0; y < H + S; y += S, ++band) {
                for (int x = band % 2 ? -S : 0; x < W; x += p) {
                    if (TransitionPoll())
                        return;
                    if (x + k >= 0 && x + k < W)
                        t.Copy(x + k, y, 1, S);
                }
            }
            t.Delay();
        }
    } else {
        for (int k = 0; k < S; ++k) {
            // Each pass adds one line to every band of S lines. Lines past the edge are clipped
            // away but still take a poll and a delay.
            for (int v = 0; v < (code == 48 ? H : W) + S; v += S) {
                if (TransitionPoll())
                    return;
                if (code == 48)
                    t.Row(v + k);
                else
                    t.Column(v + k);
                t.Delay();
            }
        }
    }
    t.Final();
}

void Raster(const InPlace &t) {
    int band = 0;
    for (int y = 0; y < t.H + t.S; y += t.S, ++band) {
        for (int i = 0; i < t.W; ++i) {
            if (TransitionPoll())
                return;
            // Odd bands run from right to left, so the drawing point moves on from the side where
            // the last band ended.
            t.Copy(band % 2 ? t.W - 1 - i : i, y, 1, t.S);
            t.Delay();
        }
    }
    t.Final();
}

void CentreBox(const InPlace &t, int code) {
    for (int i = 1; i <= t.Xc; ++i) {
        const int k = code == 41 ? i : t.Xc + 1 - i;
        if (TransitionPoll())
            return;
        // Once k passes Yc the square's top and bottom are off the page, so just its two sides are
        // left, drawn as full columns. On a page taller than wide, the part above and below the
        // square comes with Final.
        if (k <= t.Yc) {
            t.Ring(t.Xc, t.Yc, k);
        } else {
            t.Column(t.Xc - k);
            t.Column(t.Xc + k - 1);
        }
        t.Delay();
    }
    t.Final();
}

void CentreLines(const InPlace &t, int code) {
    const bool columns = code == 42 || code == 45;
    const int count = columns ? t.Xc : t.Yc;
    for (int i = 0; i < count; ++i) {
        if (TransitionPoll())
            return;
        switch (code) {
        case 42: // i counts the columns from the centre outward
            t.Column(t.Xc - 1 - i);
            // The exact mirror of the left column, W - 1 - (Xc - 1 - i); a middle column that
            // neither side reaches comes with Final.
            t.Column(t.W - t.Xc + i);
            break;
        case 43:
            t.Row(t.Yc - 1 - i);
            t.Row(t.Yc + i);
            break;
        case 45:
            t.Column(i);
            t.Column(t.W - 1 - i);
            break;
        default: // 46
            t.Row(i);
            t.Row(t.H - 1 - i);
        }
        t.Delay();
    }
    t.Final();
}

void Interlock(const InPlace &t, int code) {
    if (code == 47) {
        const int S = t.S, half = S / 2;
        // A multiple of S beyond the page, so the strips from below fill the lower half of the
        // bands whose upper half comes from above. At H = 480 and S = 16, H2 is 512 and y = 32
        // gives rows 472 to 479. An odd step leaves one row per band to Final.
        const int H2 = t.H + 2 * S - t.H % S;
        for (int y = 0; y < H2; y += S) {
            if (TransitionPoll())
                return;
            t.Copy(0, y, t.W, half);
            t.Copy(0, H2 - y - half, t.W, half);
            t.Delay();
        }
    } else {
        for (int x = 0; x < t.W + 4; x += 4) {
            if (TransitionPoll())
                return;
            t.Column(x);
            t.Column(x + 1);
            // On a width divisible by 4 these pairs fall exactly between those from the left; on
            // other widths some overlap, and Final brings the columns left out.
            t.Column(t.W - 2 - x);
            t.Column(t.W - 1 - x);
            t.Delay();
        }
    }
    t.Final();
}

void CheckerSweep(const InPlace &t, int code) {
    const int S = t.S, W = t.W, H = t.H;
    if (code == 49) {
        for (int x = 0; x < W - 1 + S; x += S) {
            // Every second band runs from the left, and the bands between them, at y + S, from the
            // right.
            for (int y = 0; y < H + 2 * S; y += 2 * S) {
                if (TransitionPoll())
                    return;
                t.Block(x, y);
                t.Block(W - S - x, y + S);
                t.Delay();
            }
        }
    } else {
        for (int y = 0; y < H + S; y += S) {
            for (int x = 0; x < W + S; x += 2 * S) {
                if (TransitionPoll())
                    return;
                t.Block(x, y);
                t.Block(x + S, H - S - y);
                // Clipped to the last pixel column, which is copied again for each x.
                t.Block(W - 1, y);
                t.Delay();
            }
        }
    }
    t.Final();
}

// The routines that read no step.
bool IgnoresStep(int code) {
    // These codes reach their routine even with a step of zero or less, so a routine listed here
    // must not divide by S or use it as a loop stride.
    return code == 0 || code == 1 || code == 36 || code == 33 || code == 20 || code == 21 || code == 50 ||
           (code >= 41 && code <= 46);
}

bool UsesDissolveList(int code) {
    return code == 10 || code == 11 || code == 13 || code == 30 || code == 25 || code == 31;
}

} // namespace

// The coordinates are blocks, not pixels. Outside the life of a RayTarget both contexts are null
// and nothing is drawn.
void DrawTransitionBlock(int x, int y, LPARAM step) {
    const int s = static_cast<int>(step);
    if (RayDestination && RaySource)
        CopyInPlace(RayDestination, RaySource, PageGeometry.width, PageGeometry.height, x * s, y * s, s, s);
}

void PlayInPlaceTransition(HDC destination, HDC source, EffectDescriptor *entry) {
    const int code = entry->code;
    // The values are matched to InPlace by position, so a change in the order of its fields must
    // be made here too.
    const InPlace t{destination,
                    source,
                    PageGeometry.width,
                    PageGeometry.height,
                    PageGeometry.halfWidth,
                    PageGeometry.halfHeight,
                    entry->step,
                    entry->delay};
    // With S at least 1 the loops advance and the divisions by S hold. The upper limit is for the
    // dissolves, whose lists grow with the square of S.
    const bool stepUnusable =
        !IgnoresStep(code) && (t.S < 1 || (UsesDissolveList(code) && t.S > kMaxDissolveStep));
    // Unknown codes, 33 (which drew nothing) and steps a routine cannot use play as a cut.
    if (code < 0 || code > 53 || stepUnusable || t.W < 1 || t.H < 1) {
        CutToNewPage(destination, source);
        return;
    }
    switch (code) {
    case 2:
    case 4:
    case 22:
    case 24:
        return DiagonalBlocks(t, code);
    case 3:
    case 12:
    case 14:
    case 23:
        return Strips(t, code);
    case 5:
    case 6:
    case 7:
    case 8:
    case 15:
    case 16:
    case 17:
    case 18:
    case 38:
        return Rays(t, code);
    case 9:
    case 53:
        return Doors(t, code);
    case 10:
    case 11:
    case 13:
    case 30:
        return ColumnDissolve(t, code);
    case 19:
    case 28:
        return QuarterDiagonals(t, code);
    case 20:
    case 21:
        return RowDissolve(t, code);
    case 25:
    case 31:
        return RandomBlocks(t);
    case 26:
    case 27:
        return DiagonalWeave(t, code);
    case 29:
        return Chevrons(t);
    case 32:
    case 39:
    case 40:
        return SquareRings(t, code);
    case 34:
        return ZigzagStripes(t);
    case 35:
    case 48:
    case 51:
        return Blinds(t, code);
    case 37:
        return Raster(t);
    case 41:
    case 44:
        return CentreBox(t, code);
    case 42:
    case 43:
    case 45:
    case 46:
        return CentreLines(t, code);
    case 47:
    case 50:
        return Interlock(t, code);
    case 49:
    case 52:
        return CheckerSweep(t, code);
    default: // 0, 1, 36 and 33
        CutToNewPage(destination, source);
    }
}
