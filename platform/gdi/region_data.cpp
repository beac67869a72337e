// Band-sweep region arithmetic.
#include <algorithm>
#include <climits>

#include "platform/gdi/region_data.h"

namespace plat {
namespace {

// Walks the bands of a region from top to bottom. Each band is visited once, so a
// combine costs the rectangles of its operands, not bands times rectangles.
struct BandWalk {
    // Borrowed, not copied: the operand's vector must stay unchanged while the walk runs, which is
    // why RgnCombine builds its answer in a separate vector.
    const std::vector<RECT> &rects;
    size_t at = 0;       // first rectangle of the current band
    size_t end = 0;      // one past its last
    std::vector<int> iv; // its [x0, x1) pairs, flattened

    explicit BandWalk(const std::vector<RECT> &r) : rects(r) { Load(); }
    bool Done() const { return at >= rects.size(); }
    int Top() const { return rects[at].top; }
    int Bottom() const { return rects[at].bottom; }
    // Equal top and bottom mark the rectangles of one band. Past the last band the loop does not
    // run, so iv is empty and end equals at.
    void Load() {
        iv.clear();
        end = at;
        while (end < rects.size() && rects[end].top == rects[at].top &&
               rects[end].bottom == rects[at].bottom) {
            iv.push_back(rects[end].left);
            iv.push_back(rects[end].right);
            end++;
        }
    }
    // Moves past the bands that end at or above y.
    void SkipTo(int y) {
        while (!Done() && Bottom() <= y) {
            at = end;
            Load();
        }
    }
};

// The cursor only moves forward, so calls sharing one cursor must pass ascending x. With iv
// {0,10,20,30}, x = 10 steps past the first pair, because right edges are exclusive, and is found
// outside.
bool InsideSet(const std::vector<int> &iv, size_t &cursor, int x) {
    while (cursor < iv.size() && iv[cursor + 1] <= x)
        cursor += 2;
    return cursor < iv.size() && iv[cursor] <= x;
}

// No operand changes between two neighbouring edges, so testing the left edge decides the whole
// piece. For {0,10} and {5,15} the edges are 0, 5, 10, 15: RGN_XOR gives {0,5,10,15}, RGN_OR gives
// {0,15}.
void CombineIntervals(const std::vector<int> &a, const std::vector<int> &b, int mode, std::vector<int> &out,
                      std::vector<int> &scratch) {
    out.clear();
    // Each list is sorted already: a merge keeps this linear.
    std::vector<int> &xs = scratch;
    xs.resize(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), xs.begin());
    // An edge present in both lists would otherwise form a zero-width piece.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    size_t ca = 0, cb = 0;
    for (size_t i = 0; i + 1 < xs.size(); i++) {
        int x = xs[i];
        bool ia = InsideSet(a, ca, x), ib = InsideSet(b, cb, x);
        bool in;
        switch (mode) {
        case RGN_AND: in = ia && ib; break;
        case RGN_OR: in = ia || ib; break;
        case RGN_XOR: in = ia != ib; break;
        default: in = ia && !ib; break; // RGN_DIFF
        }
        if (!in)
            continue;
        // Pieces that touch are joined, so an area has one interval list and AppendBand can
        // compare bands pair by pair.
        if (!out.empty() && out.back() == x)
            out.back() = xs[i + 1];
        else {
            out.push_back(x);
            out.push_back(xs[i + 1]);
        }
    }
}

// Appends one band, merging it into the previous band when that one touches it and
// has the same intervals.
void AppendBand(std::vector<RECT> &rects, size_t &lastBandStart, int y0, int y1, const std::vector<int> &iv) {
    // An empty band leaves a gap in y; the next band then fails the bottom == y0 test and is not
    // merged across it.
    if (iv.empty())
        return;
    size_t n = iv.size() / 2;
    // The first test also guards back() against an empty list.
    if (lastBandStart < rects.size() && rects.back().bottom == y0 && rects.size() - lastBandStart == n) {
        bool same = true;
        for (size_t i = 0; i < n && same; i++)
            same = rects[lastBandStart + i].left == iv[2 * i] && rects[lastBandStart + i].right == iv[2 * i + 1];
        if (same) {
            for (size_t i = lastBandStart; i < rects.size(); i++)
                rects[i].bottom = y1;
            return;
        }
    }
    lastBandStart = rects.size();
    for (size_t i = 0; i < n; i++)
        rects.push_back(RECT{iv[2 * i], y0, iv[2 * i + 1], y1});
}

} // namespace

void RgnSetEmpty(RegionData &r) { r.rects.clear(); }

void RgnSetRect(RegionData &r, const RECT &rc) {
    r.rects.clear();
    if (rc.right > rc.left && rc.bottom > rc.top)
        r.rects.push_back(rc);
}

// The result is swapped in at the end, so the operands stay intact during the sweep even when out
// is one of them.
void RgnCombine(RegionData &out, const RegionData &a, const RegionData &b, int mode) {
    if (mode == RGN_COPY) {
        if (&out != &a)
            out.rects = a.rects;
        return;
    }
    // Sweep down through every band edge of either operand; between two edges each
    // operand has one set of intervals (possibly none).
    BandWalk wa(a.rects), wb(b.rects);
    std::vector<RECT> result;
    size_t lastBand = 0;
    const std::vector<int> none;
    std::vector<int> iv, scratch;
    int y = INT_MIN;
    for (;;) {
        wa.SkipTo(y);
        wb.SkipTo(y);
        if (wa.Done() && wb.Done())
            break;
        // SkipTo has left each walker on a band ending below y, so a top at or above y means the
        // band covers y.
        bool inA = !wa.Done() && wa.Top() <= y, inB = !wb.Done() && wb.Top() <= y;
        // In a gap, jump to the nearer top. At least one walker is not done here, so a real band
        // supplies it.
        if (!inA && !inB) {
            y = std::min(wa.Done() ? INT_MAX : wa.Top(), wb.Done() ? INT_MAX : wb.Top());
            continue;
        }
        // The slice ends at the nearest edge below y: the bottom of a covering band or the top of
        // a coming one. Bands 0..10 and 5..15 give slices 0..5, 5..10 and 10..15.
        int next = INT_MAX;
        if (!wa.Done())
            next = std::min(next, inA ? wa.Bottom() : wa.Top());
        if (!wb.Done())
            next = std::min(next, inB ? wb.Bottom() : wb.Top());
        CombineIntervals(inA ? wa.iv : none, inB ? wb.iv : none, mode, iv, scratch);
        AppendBand(result, lastBand, y, next, iv);
        y = next;
    }
    out.rects.swap(result);
}

void RgnOffset(RegionData &r, int dx, int dy) {
    for (RECT &rc : r.rects) {
        rc.left += dx;
        rc.right += dx;
        rc.top += dy;
        rc.bottom += dy;
    }
}

// The top needs no scan: the list is sorted by top, so the first rectangle already has the
// smallest.
RECT RgnBox(const RegionData &r) {
    if (r.rects.empty())
        return RECT{0, 0, 0, 0};
    RECT b = r.rects.front();
    for (const RECT &rc : r.rects) {
        b.left = std::min(b.left, rc.left);
        b.right = std::max(b.right, rc.right);
        b.bottom = std::max(b.bottom, rc.bottom);
    }
    return b;
}

bool RgnContains(const RegionData &r, int x, int y) {
    for (const RECT &rc : r.rects) {
        // Later rectangles start at this top or lower, so none can hold y.
        if (rc.top > y)
            return false;
        if (y < rc.bottom && x >= rc.left && x < rc.right)
            return true;
    }
    return false;
}

bool RgnIntersectsRect(const RegionData &r, const RECT &q) {
    for (const RECT &rc : r.rects)
        if (rc.left < q.right && q.left < rc.right && rc.top < q.bottom && q.top < rc.bottom)
            return true;
    return false;
}

// An empty rc makes b empty, and the intersection then empties r.
void RgnIntersectRect(RegionData &r, const RECT &rc) {
    RegionData b;
    RgnSetRect(b, rc);
    RgnCombine(r, r, b, RGN_AND);
}

// Compares lists, not areas: it relies on both regions being in the merged form RgnCombine builds.
bool RgnEqual(const RegionData &a, const RegionData &b) {
    if (a.rects.size() != b.rects.size())
        return false;
    for (size_t i = 0; i < a.rects.size(); i++) {
        const RECT &p = a.rects[i], &q = b.rects[i];
        if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom)
            return false;
    }
    return true;
}

// Each row enters as a band one pixel high. With top 10 and rows {0,4}, {0,4}, {}, {0,4} the
// result is two rectangles, y 10..12 and y 13..14.
void RgnFromSpans(RegionData &r, int top, const std::vector<std::vector<int>> &rowSpans) {
    std::vector<RECT> result;
    size_t lastBand = 0;
    for (size_t i = 0; i < rowSpans.size(); i++)
        AppendBand(result, lastBand, top + int(i), top + int(i) + 1, rowSpans[i]);
    r.rects.swap(result);
}

int RgnComplexity(const RegionData &r) {
    if (r.rects.empty())
        return NULLREGION;
    return r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace plat
