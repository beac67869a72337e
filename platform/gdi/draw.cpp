// Pens, brushes, lines, shapes and pixels.
//
// Every figure is first turned into coverage: a region of the pixels the pen covers and
// one of the pixels the brush covers, disjoint, limited to the DC's clip box. Each pixel
// is then mixed once, so a figure drawn twice with R2_XORPEN or R2_NOT restores the
// picture exactly. Strokes of 1-pixel pens under a one-rectangle clip skip the regions:
// their runs are merged per row and painted straight onto the surface.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_raster.h"
#include "platform/gdi/gdi_state.h"

namespace plat {

namespace {

constexpr int kMaxCoord = 1 << 27;
constexpr int kMaxPenWidth = 1 << 12;

bool CoordOk(int64_t v) {
    return v >= -kMaxCoord && v <= kMaxCoord;
}
bool PointOk(int x, int y) {
    return CoordOk(x) && CoordOk(y);
}

int64_t FloorDiv(int64_t n, int64_t d) { // d > 0
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
int Mod(int64_t v, int m) {
    int r = int(v % m);
    return r < 0 ? r + m : r;
}

// The binary mixes of SetROP2. Mixes that ignore the destination write the fourth byte
// of 32-bit pixels as 0; the others keep the mix of it, so XOR and NOT pairs restore.
bool MixReadsDest(int rop2) {
    return rop2 != R2_BLACK && rop2 != R2_NOTCOPYPEN && rop2 != R2_COPYPEN && rop2 != R2_WHITE;
}

uint32_t Mix(int rop2, uint32_t p, uint32_t d) {
    switch (rop2) {
    case R2_BLACK:
        return 0;
    case R2_NOTMERGEPEN:
        return ~(p | d);
    case R2_MASKNOTPEN:
        return ~p & d;
    case R2_NOTCOPYPEN:
        return ~p & 0xFFFFFF;
    case R2_MASKPENNOT:
        return p & ~d;
    case R2_NOT:
        return ~d;
    case R2_XORPEN:
        return p ^ d;
    case R2_NOTMASKPEN:
        return ~(p & d);
    case R2_MASKPEN:
        return p & d;
    case R2_NOTXORPEN:
        return ~(p ^ d);
    case R2_NOP:
        return d;
    case R2_MERGENOTPEN:
        return ~p | d;
    case R2_MERGEPENNOT:
        return p | ~d;
    case R2_MERGEPEN:
        return p | d;
    case R2_WHITE:
        return 0xFFFFFF;
    default:
        return p; // R2_COPYPEN
    }
}

// One drawing call: the DC, where it draws, and its clip box in DC coordinates.
struct Ctx {
    HDC h = 0;
    DCObj *d = nullptr;
    DcTarget t;
    RECT clipDc{};
};

bool Begin(HDC dc, Ctx &c) {
    c.h = dc;
    c.d = DCs().Get(dc);
    if (!c.d || !ResolveDcTarget(dc, c.t))
        return false;
    c.clipDc = RgnBox(c.t.clip);
    c.clipDc.left -= c.t.ox;
    c.clipDc.right -= c.t.ox;
    c.clipDc.top -= c.t.oy;
    c.clipDc.bottom -= c.t.oy;
    return true;
}

// DC coordinates -> clipped surface coordinates.
void ToSurface(const Ctx &c, RegionData &r) {
    RgnOffset(r, c.t.ox, c.t.oy);
    RgnCombine(r, r, c.t.clip, RGN_AND);
}

template <int BPP> inline uint32_t LoadPx(const uint8_t *p) {
    if constexpr (BPP == 32) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
}
template <int BPP> inline void StorePx(uint8_t *p, uint32_t v) {
    if constexpr (BPP == 32) {
        std::memcpy(p, &v, 4);
    } else {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
}

// Mixes n pixels of one row, from p on, with a device pixel value.
template <int BPP> void PaintSpan(uint8_t *p, int n, int rop2, uint32_t px) {
    constexpr int B = BPP / 8;
    if (rop2 == R2_COPYPEN && BPP == 32) {
        for (int i = 0; i < n; i++)
            StorePx<BPP>(p + i * B, px);
    } else if (rop2 == R2_COPYPEN || !MixReadsDest(rop2)) {
        uint32_t v = Mix(rop2, px, 0);
        for (int i = 0; i < n; i++)
            StorePx<BPP>(p + i * B, v);
    } else {
        for (int i = 0; i < n; i++)
            StorePx<BPP>(p + i * B, Mix(rop2, px, LoadPx<BPP>(p + i * B)));
    }
}

template <int BPP> void PaintSolidRows(Surface &s, const RegionData &r, int rop2, uint32_t px) {
    for (const RECT &rc : r.rects)
        for (int y = rc.top; y < rc.bottom; y++)
            PaintSpan<BPP>(s.Row(y) + size_t(rc.left) * (BPP / 8), rc.right - rc.left, rop2, px);
}

// Paints a region (DC coordinates) with one device pixel value under a mix.
void PaintSolid(Ctx &c, RegionData rgn, uint32_t px, int rop2) {
    ToSurface(c, rgn);
    if (rgn.Empty() || rop2 == R2_NOP)
        return;
    if (c.t.surf->bpp == 32)
        PaintSolidRows<32>(*c.t.surf, rgn, rop2, px);
    else
        PaintSolidRows<24>(*c.t.surf, rgn, rop2, px);
    NoteTargetDrawn(c.t, RgnBox(rgn));
}

// Paints a region (DC coordinates) with a brush under the DC's mix (or the one given).
void PaintBrush(Ctx &c, RegionData rgn, const BrushObj *b, int rop2) {
    Surface pat;
    std::vector<uint8_t> mask;
    if (!b || !BrushPattern(*b, *c.d, false, pat, mask))
        return; // null brush
    if (pat.w == 1 && pat.h == 1 && mask.empty()) {
        PaintSolid(c, std::move(rgn), pat.Get(0, 0), rop2);
        return;
    }
    ToSurface(c, rgn);
    if (rgn.Empty() || rop2 == R2_NOP)
        return;
    Surface &s = *c.t.surf;
    int orgX = c.t.ox + c.d->brushOrg.x, orgY = c.t.oy + c.d->brushOrg.y;
    for (const RECT &rc : rgn.rects) {
        for (int y = rc.top; y < rc.bottom; y++) {
            int py = Mod(int64_t(y) - orgY, pat.h);
            int px = Mod(int64_t(rc.left) - orgX, pat.w);
            for (int x = rc.left; x < rc.right; x++) {
                if (mask.empty() || mask[size_t(py * pat.w + px)])
                    s.Set(x, y, Mix(rop2, pat.Get(px, py), s.Get(x, y)));
                if (++px == pat.w)
                    px = 0;
            }
        }
    }
    NoteTargetDrawn(c.t, RgnBox(rgn));
}

// ---------------------------------------------------------------------------------
// Pen coverage

struct Run {
    int y, x0, x1;
};

void RunsToRegion(std::vector<Run> &runs, RegionData &out) {
    RgnSetEmpty(out);
    if (runs.empty())
        return;
    std::sort(runs.begin(), runs.end(),
              [](const Run &a, const Run &b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    int top = runs.front().y, bottom = runs.back().y;
    SpanRows rows(size_t(bottom - top + 1));
    for (const Run &r : runs) {
        std::vector<int> &row = rows[size_t(r.y - top)];
        if (!row.empty() && r.x0 <= row.back())
            row.back() = std::max(row.back(), r.x1);
        else {
            row.push_back(r.x0);
            row.push_back(r.x1);
        }
    }
    RgnFromSpans(out, top, rows);
}

// Dash patterns of 1-pixel styled pens, in pixels: on, off, on, off ...
const std::vector<int> &DashPattern(UINT style) {
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    default:
        return dashDotDot;
    }
}

struct PenInfo {
    bool null = false;
    int width = 1;
    uint32_t px = 0;
    int cycle = 0;         // pixels in the dash cycle; 0 for a solid pen
    uint32_t dashBits = 0; // bit i set: pixel i of the cycle is a dash, clear: a gap
};

PenInfo PenOf(const DCObj &d) {
    PenInfo pi;
    PenObj *p = Pens().Get(d.pen);
    if (!p)
        return pi; // a pen deleted under the DC draws as the default black pen
    UINT style = p->style & 0xF;
    pi.null = style == PS_NULL;
    pi.width = std::clamp(p->width, 1, kMaxPenWidth);
    pi.px = ColorRefToPixel(p->color & 0xFFFFFF);
    // Styles apply to 1-pixel pens; wider ones draw solid.
    if (pi.width == 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) {
        const std::vector<int> &pat = DashPattern(style);
        for (size_t k = 0; k < pat.size(); k++)
            for (int i = 0; i < pat[k]; i++, pi.cycle++)
                if (k % 2 == 0)
                    pi.dashBits |= 1u << pi.cycle;
    }
    return pi;
}

// Run lists kept from stroke to stroke, so collecting a stroke's pixels does not allocate.
struct RunBuffers {
    std::vector<Run> on, off;
};
RunBuffers &SpareRuns() {
    thread_local RunBuffers b;
    return b;
}

// Pixels of the pen along lines; styled pens also collect the gaps.
struct LineCover {
    const PenInfo *pen;
    RECT box; // clip box in DC coordinates, widened by the pen
    std::vector<Run> on, off;
    int64_t phase = 0; // position in the dash cycle, carried from segment to segment

    LineCover(const Ctx &c, const PenInfo &p) : pen(&p), box(c.clipDc) {
        int m = p.width + 1;
        box.left = std::max<int64_t>(int64_t(box.left) - m, -kMaxCoord - 1);
        box.top = std::max<int64_t>(int64_t(box.top) - m, -kMaxCoord - 1);
        box.right = std::min<int64_t>(int64_t(box.right) + m, kMaxCoord + 1);
        box.bottom = std::min<int64_t>(int64_t(box.bottom) + m, kMaxCoord + 1);
        on.swap(SpareRuns().on);
        off.swap(SpareRuns().off);
        on.clear();
        off.clear();
    }
    ~LineCover() {
        SpareRuns().on.swap(on);
        SpareRuns().off.swap(off);
    }
    LineCover(const LineCover &) = delete;
    LineCover &operator=(const LineCover &) = delete;

    void AddPixel(std::vector<Run> &v, int x, int y) {
        if (!v.empty()) {
            Run &r = v.back();
            if (r.y == y && (x == r.x1 || x == r.x0 - 1)) {
                r.x0 = std::min(r.x0, x);
                r.x1 = std::max(r.x1, x + 1);
                return;
            }
        }
        v.push_back(Run{y, x, x + 1});
    }

    // The line from (x0,y0) to (x1,y1), end point excluded.
    void Add(int x0, int y0, int x1, int y1) {
        int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
        int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        int64_t n = std::max(adx, ady);
        if (n == 0)
            return;
        bool xMajor = adx >= ady;
        auto point = [&](int64_t i, int &x, int &y) {
            if (xMajor) {
                x = int(x0 + sx * i);
                y = int(y0 + sy * FloorDiv(2 * i * ady + adx, 2 * adx));
            } else {
                y = int(y0 + sy * i);
                x = int(x0 + sx * FloorDiv(2 * i * adx + ady, 2 * ady));
            }
        };
        // Only the steps whose major coordinate falls inside the box are visited.
        int64_t lo = 0, hi = n;
        int64_t m0 = xMajor ? x0 : y0, s = xMajor ? sx : sy;
        int64_t bl = xMajor ? box.left : box.top, bh = xMajor ? box.right : box.bottom;
        if (s > 0) {
            lo = std::max<int64_t>(lo, bl - m0);
            hi = std::min<int64_t>(hi, bh - m0);
        } else {
            lo = std::max<int64_t>(lo, m0 - bh + 1);
            hi = std::min<int64_t>(hi, m0 - bl + 1);
        }
        int w = pen->width;
        if (w == 1 && lo < hi) {
            // The same points as point(), stepped: the minor coordinate's quotient and
            // remainder advance by one addition a pixel instead of a division.
            int64_t amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
            int64_t den = 2 * amaj, num = 2 * lo * amin + amaj; // num >= 0
            int64_t q = num / den, rem = num % den;
            int64_t maj = m0 + s * lo, mn0 = xMajor ? y0 : x0;
            int smin = xMajor ? sy : sx;
            int cycle = pen->cycle;
            int k = cycle ? Mod(phase + lo, cycle) : 0;
            for (int64_t i = lo; i < hi; i++) {
                int mn = int(mn0 + smin * q);
                int x = xMajor ? int(maj) : mn, y = xMajor ? mn : int(maj);
                if (y >= box.top && y < box.bottom && x >= box.left && x < box.right) {
                    if (cycle == 0 || (pen->dashBits >> k) & 1)
                        AddPixel(on, x, y);
                    else
                        AddPixel(off, x, y);
                }
                maj += s;
                rem += 2 * amin;
                if (rem >= den) {
                    rem -= den;
                    q++;
                }
                if (cycle && ++k == cycle)
                    k = 0;
            }
        } else if (w > 1 && lo < hi) {
            // A square of w x w pixels at every point; on each row the squares of a
            // straight line join into one run.
            int half = w / 2;
            int fx, fy, lx, ly;
            point(lo, fx, fy);
            point(hi - 1, lx, ly);
            int top = std::min(fy, ly) - half;
            int rows = std::abs(ly - fy) + w;
            std::vector<std::pair<int, int>> ext(size_t(rows), {INT32_MAX, INT32_MIN});
            for (int64_t i = lo; i < hi; i++) {
                int x, y;
                point(i, x, y);
                for (int k = 0; k < w; k++) {
                    auto &e = ext[size_t(y - half + k - top)];
                    e.first = std::min(e.first, x - half);
                    e.second = std::max(e.second, x - half + w);
                }
            }
            for (int r = 0; r < rows; r++) {
                int y = top + r;
                if (ext[size_t(r)].first < ext[size_t(r)].second && y >= box.top && y < box.bottom)
                    on.push_back(Run{y, std::max(ext[size_t(r)].first, int(box.left)),
                                     std::min(ext[size_t(r)].second, int(box.right))});
            }
        }
        phase += n;
    }
};

// The pen's pixels and, for styled pens on an opaque background, the gaps.
void CoverRegions(LineCover &lc, RegionData &on, RegionData &gaps) {
    RunsToRegion(lc.on, on);
    RunsToRegion(lc.off, gaps);
    if (!gaps.Empty())
        RgnCombine(gaps, gaps, on, RGN_DIFF);
}

void PaintPenCover(Ctx &c, const PenInfo &pen, const RegionData &on, const RegionData &gaps) {
    PaintSolid(c, on, pen.px, c.d->rop2);
    if (!gaps.Empty() && c.d->bkMode == OPAQUE)
        PaintSolid(c, gaps, ColorRefToPixel(c.d->bkColor), c.d->rop2);
}

// Sorts runs by row and left edge and merges those that overlap or touch, so no pixel
// is in two runs. A stroke's runs span few rows for their number, so they are put in
// rows by counting and only each row's few runs are compared.
void MergeRuns(std::vector<Run> &runs, std::vector<Run> &out) {
    out.clear();
    if (runs.empty())
        return;
    auto byX = [](const Run &a, const Run &b) { return a.x0 < b.x0; };
    int top = runs[0].y, bottom = top;
    for (const Run &r : runs) {
        top = std::min(top, r.y);
        bottom = std::max(bottom, r.y);
    }
    const std::vector<Run> *sorted = &runs;
    size_t rows = size_t(int64_t(bottom) - top + 1);
    if (rows <= 4 * runs.size() + 64) {
        thread_local std::vector<size_t> ends;
        thread_local std::vector<Run> byRow;
        ends.assign(rows + 1, 0);
        for (const Run &r : runs)
            ends[size_t(r.y - top) + 1]++;
        for (size_t i = 1; i <= rows; i++)
            ends[i] += ends[i - 1];
        byRow.resize(runs.size());
        for (const Run &r : runs)
            byRow[ends[size_t(r.y - top)]++] = r; // leaves ends[i] at the end of row i
        size_t b = 0;
        for (size_t i = 0; i < rows; i++) {
            size_t e = ends[i];
            if (e - b > 1) {
                if (e - b <= 16) {
                    for (size_t k = b + 1; k < e; k++)
                        for (size_t m = k; m > b && byRow[m].x0 < byRow[m - 1].x0; m--)
                            std::swap(byRow[m], byRow[m - 1]);
                } else {
                    std::sort(byRow.begin() + ptrdiff_t(b), byRow.begin() + ptrdiff_t(e), byX);
                }
            }
            b = e;
        }
        sorted = &byRow;
    } else {
        std::sort(runs.begin(), runs.end(),
                  [](const Run &a, const Run &b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    }
    for (const Run &r : *sorted) {
        if (!out.empty() && out.back().y == r.y && r.x0 <= out.back().x1)
            out.back().x1 = std::max(out.back().x1, r.x1);
        else
            out.push_back(r);
    }
}

// a minus b, both merged; one sweep through both.
void SubtractRuns(const std::vector<Run> &a, const std::vector<Run> &b, std::vector<Run> &out) {
    out.clear();
    size_t j = 0;
    for (const Run &r : a) {
        while (j < b.size() && (b[j].y < r.y || (b[j].y == r.y && b[j].x1 <= r.x0)))
            j++;
        int x = r.x0;
        for (size_t k = j; x < r.x1 && k < b.size() && b[k].y == r.y && b[k].x0 < r.x1; k++) {
            if (b[k].x0 > x)
                out.push_back(Run{r.y, x, b[k].x0});
            x = std::max(x, b[k].x1);
        }
        if (x < r.x1)
            out.push_back(Run{r.y, x, r.x1});
    }
}

// Paints merged runs (DC coordinates) clipped to the target's clip, which is the one
// rectangle c.clipDc; as PaintSolid would paint their region.
template <int BPP>
void PaintRunRows(Ctx &c, const std::vector<Run> &runs, uint32_t px, int rop2, RECT &drawn) {
    Surface &s = *c.t.surf;
    const RECT &cl = c.clipDc;
    for (const Run &r : runs) {
        int x0 = std::max(r.x0, int(cl.left)), x1 = std::min(r.x1, int(cl.right));
        if (r.y < cl.top || r.y >= cl.bottom || x0 >= x1)
            continue;
        int sx = x0 + c.t.ox, sy = r.y + c.t.oy;
        if (x1 - x0 == 1 && rop2 == R2_XORPEN) {
            uint8_t *p = s.Row(sy) + size_t(sx) * (BPP / 8);
            StorePx<BPP>(p, LoadPx<BPP>(p) ^ px);
        } else {
            PaintSpan<BPP>(s.Row(sy) + size_t(sx) * (BPP / 8), x1 - x0, rop2, px);
        }
        drawn.left = std::min(drawn.left, LONG(sx));
        drawn.right = std::max(drawn.right, LONG(sx + x1 - x0));
        drawn.top = std::min(drawn.top, LONG(sy));
        drawn.bottom = std::max(drawn.bottom, LONG(sy + 1));
    }
}

void PaintRuns(Ctx &c, const std::vector<Run> &runs, uint32_t px, int rop2) {
    if (rop2 == R2_NOP)
        return;
    RECT drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    if (c.t.surf->bpp == 32)
        PaintRunRows<32>(c, runs, px, rop2, drawn);
    else
        PaintRunRows<24>(c, runs, px, rop2, drawn);
    if (drawn.left < drawn.right)
        NoteTargetDrawn(c.t, drawn);
}

// Paints what a line cover collected. 1-pixel pens under a one-rectangle clip are painted
// from the runs directly; the region path costs far more than the pixels for the XOR
// frames of the edit canvas.
void PaintPenCover(Ctx &c, const PenInfo &pen, LineCover &lc) {
    if (pen.width != 1 || c.t.clip.rects.size() != 1) {
        RegionData on, gaps;
        CoverRegions(lc, on, gaps);
        PaintPenCover(c, pen, on, gaps);
        return;
    }
    thread_local std::vector<Run> on, off, gaps;
    MergeRuns(lc.on, on);
    PaintRuns(c, on, pen.px, c.d->rop2);
    if (lc.off.empty() || c.d->bkMode != OPAQUE)
        return;
    MergeRuns(lc.off, off);
    SubtractRuns(off, on, gaps);
    PaintRuns(c, gaps, ColorRefToPixel(c.d->bkColor), c.d->rop2);
}

// A closed outline of four axis-aligned sides, each at least one pixel long: its sides
// (end points excluded) share no pixel, so a 1-pixel pen under a one-rectangle clip paints
// each pixel straight, with the dash phase the general path gives it, and needs neither the
// runs' sorting nor the gaps' subtraction (the edit canvas's XOR frames and outlines).
bool IsRectOutline(const POINT *pts, int count) {
    if (count != 5 || pts[4].x != pts[0].x || pts[4].y != pts[0].y)
        return false;
    const bool firstHorizontal = pts[0].y == pts[1].y;
    for (int i = 0; i < 4; i++) {
        const bool horizontal = (i % 2 == 0) == firstHorizontal;
        const POINT &a = pts[i], &b = pts[i + 1];
        if (horizontal ? (a.y != b.y || a.x == b.x) : (a.x != b.x || a.y == b.y))
            return false;
    }
    return true;
}

template <int BPP>
void PaintAxisSegmentsRows(Ctx &c, const PenInfo &pen, const POINT *pts, int segments, RECT &drawn) {
    Surface &s = *c.t.surf;
    const RECT &cl = c.clipDc;
    const int rop2 = c.d->rop2;
    const bool gaps = pen.cycle != 0 && c.d->bkMode == OPAQUE;
    const uint32_t bk = ColorRefToPixel(c.d->bkColor);
    int64_t phase = 0; // position along the outline, for the dash cycle
    for (int i = 0; i < segments; i++) {
        const POINT a = pts[i], b = pts[i + 1];
        const bool horizontal = a.y == b.y;
        const int s0 = horizontal ? a.x : a.y, s1 = horizontal ? b.x : b.y;
        const int step = s1 > s0 ? 1 : -1;
        const int64_t n = std::abs(int64_t(s1) - s0);
        // Only the steps that land inside the clip are visited.
        const int fixed = horizontal ? a.y : a.x;
        const int64_t fixedLo = horizontal ? cl.top : cl.left, fixedHi = horizontal ? cl.bottom : cl.right;
        const int64_t lo0 = horizontal ? cl.left : cl.top, hi0 = horizontal ? cl.right : cl.bottom;
        int64_t lo = 0, hi = n;
        if (step > 0) {
            lo = std::max<int64_t>(lo, lo0 - s0);
            hi = std::min<int64_t>(hi, hi0 - s0);
        } else {
            lo = std::max<int64_t>(lo, s0 - hi0 + 1);
            hi = std::min<int64_t>(hi, s0 - lo0 + 1);
        }
        if (fixed < fixedLo || fixed >= fixedHi)
            lo = hi;
        if (lo < hi) {
            const int first = int(s0 + step * lo), last = int(s0 + step * (hi - 1));
            const int sx0 = (horizontal ? first : fixed) + c.t.ox,
                      sy0 = (horizontal ? fixed : first) + c.t.oy;
            const int sx1 = (horizontal ? last : fixed) + c.t.ox, sy1 = (horizontal ? fixed : last) + c.t.oy;
            uint8_t *const base = s.Row(sy0) + size_t(sx0) * (BPP / 8);
            const ptrdiff_t delta = horizontal ? ptrdiff_t(step) * (BPP / 8) : ptrdiff_t(step) * s.stride;
            int k = pen.cycle ? Mod(phase + lo, pen.cycle) : 0;
            for (int64_t j = lo; j < hi; j++) {
                uint8_t *p = base + ptrdiff_t(j - lo) * delta;
                const bool dash = pen.cycle == 0 || ((pen.dashBits >> k) & 1);
                if (pen.cycle && ++k == pen.cycle)
                    k = 0;
                if (!dash && !gaps)
                    continue;
                const uint32_t px = dash ? pen.px : bk;
                if (rop2 == R2_XORPEN)
                    StorePx<BPP>(p, LoadPx<BPP>(p) ^ px);
                else
                    PaintSpan<BPP>(p, 1, rop2, px);
            }
            drawn.left = std::min({drawn.left, LONG(sx0), LONG(sx1)});
            drawn.right = std::max({drawn.right, LONG(sx0 + 1), LONG(sx1 + 1)});
            drawn.top = std::min({drawn.top, LONG(sy0), LONG(sy1)});
            drawn.bottom = std::max({drawn.bottom, LONG(sy0 + 1), LONG(sy1 + 1)});
        }
        phase += n;
    }
}

// Joined horizontal or vertical one-pixel segments pts[i] -> pts[i + 1], each without its
// last point, straight onto the surface: a rectangle's outline, or a single frame line.
void PaintAxisSegments(Ctx &c, const PenInfo &pen, const POINT *pts, int segments) {
    if (c.d->rop2 == R2_NOP)
        return;
    RECT drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    if (c.t.surf->bpp == 32)
        PaintAxisSegmentsRows<32>(c, pen, pts, segments, drawn);
    else
        PaintAxisSegmentsRows<24>(c, pen, pts, segments, drawn);
    if (drawn.left < drawn.right)
        NoteTargetDrawn(c.t, drawn);
}

bool DrawPolyline(HDC dc, const POINT *pts, int count, bool fromCurrent) {
    Ctx c;
    if (!Begin(dc, c))
        return false;
    for (int i = 0; i < count; i++)
        if (!PointOk(pts[i].x, pts[i].y))
            return false;
    PenInfo pen = PenOf(*c.d);
    POINT prev = fromCurrent ? c.d->cur : pts[0];
    if (!PointOk(prev.x, prev.y))
        return false;
    POINT outline[5];
    const bool fourSides = fromCurrent ? count == 4 : count == 5;
    if (fourSides) {
        outline[0] = prev;
        std::copy(pts + (fromCurrent ? 0 : 1), pts + count, outline + 1);
    }
    const bool simple = !pen.null && !c.t.clip.Empty() && pen.width == 1 && c.t.clip.rects.size() == 1;
    const bool oneAxisLine =
        fromCurrent && count == 1 && pen.cycle == 0 && (prev.x == pts[0].x || prev.y == pts[0].y);
    if (simple && fourSides && IsRectOutline(outline, 5)) {
        PaintAxisSegments(c, pen, outline, 4);
    } else if (simple && oneAxisLine) {
        const POINT line[2] = {prev, pts[0]};
        PaintAxisSegments(c, pen, line, 1);
    } else if (!pen.null && !c.t.clip.Empty()) {
        LineCover lc(c, pen);
        for (int i = fromCurrent ? 0 : 1; i < count; i++) {
            lc.Add(prev.x, prev.y, pts[i].x, pts[i].y);
            prev = pts[i];
        }
        PaintPenCover(c, pen, lc);
    }
    return true;
}

RECT NormalizedRect(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

bool RectOk(const RECT &r) {
    return PointOk(r.left, r.top) && PointOk(r.right, r.bottom);
}

RECT Inset(const RECT &r, int d) {
    return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d};
}

bool Empty(const RECT &r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Rows of a figure, limited to the clip box, as a region.
template <class RowsFn> void FigureRegion(const Ctx &c, const RECT &box, RowsFn rowsFn, RegionData &out) {
    RgnSetEmpty(out);
    int y0 = std::max(box.top, c.clipDc.top), y1 = std::min(box.bottom, c.clipDc.bottom);
    if (Empty(box) || y0 >= y1)
        return;
    SpanRows rows;
    rowsFn(y0, y1, rows);
    RgnFromSpans(out, y0, rows);
}

// Draws a closed figure whose outline is `outer` minus `inner` (pen) and whose inside
// is `inner` (brush).
void PaintFigure(Ctx &c, const PenInfo &pen, RegionData &outer, RegionData &inner) {
    const BrushObj *br = Brushes().Get(c.d->brush);
    PaintBrush(c, inner, br, c.d->rop2);
    if (!pen.null) {
        RgnCombine(outer, outer, inner, RGN_DIFF);
        PaintSolid(c, outer, pen.px, c.d->rop2);
    }
}

enum class Shape { Ellipse, RoundRect };

BOOL DrawRounded(HDC dc, int l, int t, int r, int b, Shape shape, int cw, int ch) {
    PlatLock lock(PlatMutex());
    Ctx c;
    if (!Begin(dc, c))
        return FALSE;
    RECT box = NormalizedRect(l, t, r, b);
    if (!RectOk(box))
        return FALSE;
    PenInfo pen = PenOf(*c.d);
    auto rowsOf = [&](const RECT &bx, int w, int h) {
        return [=](int y0, int y1, SpanRows &rows) {
            if (shape == Shape::Ellipse)
                EllipseRows(bx, y0, y1, rows);
            else
                RoundRectRows(bx, w, h, y0, y1, rows);
        };
    };
    RegionData outer, inner;
    if (pen.null) {
        // Without a pen the figure is one pixel smaller, as the outline would have been
        // on its right and bottom edges.
        RECT fill{box.left, box.top, box.right - 1, box.bottom - 1};
        FigureRegion(c, fill, rowsOf(fill, cw, ch), inner);
        PaintFigure(c, pen, outer, inner);
        return TRUE;
    }
    FigureRegion(c, box, rowsOf(box, cw, ch), outer);
    RECT in = Inset(box, pen.width);
    int icw = std::max(0, std::abs(cw) - 2 * pen.width), ich = std::max(0, std::abs(ch) - 2 * pen.width);
    FigureRegion(c, in, rowsOf(in, icw, ich), inner);
    RgnCombine(inner, inner, outer, RGN_AND);
    PaintFigure(c, pen, outer, inner);
    return TRUE;
}

BOOL DrawPolyPolygon(HDC dc, const POINT *pts, const INT *counts, int polys) {
    PlatLock lock(PlatMutex());
    Ctx c;
    if (!pts || !counts || polys <= 0 || !Begin(dc, c))
        return FALSE;
    int64_t total = 0;
    for (int k = 0; k < polys; k++) {
        if (counts[k] < 2)
            return FALSE;
        total += counts[k];
    }
    if (total > (1 << 24))
        return FALSE;
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int64_t i = 0; i < total; i++) {
        if (!PointOk(pts[i].x, pts[i].y))
            return FALSE;
        box.left = std::min(box.left, pts[i].x);
        box.top = std::min(box.top, pts[i].y);
        box.right = std::max(box.right, pts[i].x + 1);
        box.bottom = std::max(box.bottom, pts[i].y + 1);
    }
    PenInfo pen = PenOf(*c.d);
    RegionData fill;
    int mode = c.d->polyFillMode;
    FigureRegion(
        c, box, [&](int y0, int y1, SpanRows &rows) { PolygonRows(pts, counts, polys, mode, y0, y1, rows); },
        fill);
    RegionData on, gaps;
    if (!pen.null) {
        LineCover lc(c, pen);
        const POINT *p = pts;
        for (int k = 0; k < polys; k++) {
            for (int i = 0; i < counts[k]; i++) {
                const POINT &a = p[i], &b = p[(i + 1) % counts[k]];
                lc.Add(a.x, a.y, b.x, b.y);
            }
            p += counts[k];
        }
        CoverRegions(lc, on, gaps);
        RgnCombine(fill, fill, on, RGN_DIFF);
        if (c.d->bkMode == OPAQUE)
            RgnCombine(fill, fill, gaps, RGN_DIFF);
    }
    PaintBrush(c, fill, Brushes().Get(c.d->brush), c.d->rop2);
    if (!pen.null)
        PaintPenCover(c, pen, on, gaps);
    return TRUE;
}

} // namespace

bool FillRegionWithBrush(HDC dc, HBRUSH brush, const RegionData &rgnDc) {
    PlatLock lock(PlatMutex());
    Ctx c;
    BrushObj *b = Brushes().Get(brush);
    if (!b || !Begin(dc, c))
        return false;
    PaintBrush(c, rgnDc, b, c.d->rop2);
    return true;
}

} // namespace plat

using namespace plat;

// ---------------------------------------------------------------------------------
// Pens and brushes

HPEN CreatePen(int style, int width, COLORREF color) {
    UINT s = UINT(style) & 0xF;
    if (s > PS_INSIDEFRAME)
        return 0;
    auto *p = new PenObj;
    p->style = s;
    p->width = std::max(width, 0);
    p->color = color & 0xFFFFFF;
    return Pens().Add(p);
}

HPEN CreatePenIndirect(const LOGPEN *lp) {
    if (!lp)
        return 0;
    return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto *b = new BrushObj;
    b->style = BS_SOLID;
    b->color = color & 0xFFFFFF;
    return Brushes().Add(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return 0;
    auto *b = new BrushObj;
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return Brushes().Add(b);
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
    PlatLock lock(PlatMutex());
    BitmapObj *src = Bitmaps().Get(bmp);
    if (!src || src->surf.Empty())
        return 0;
    auto *b = new BrushObj;
    b->style = BS_PATTERN;
    // The brush keeps its own 32-bit copy: the bitmap may be deleted afterwards.
    if (!b->pattern.Init(src->surf.w, src->surf.h, 32)) {
        delete b;
        return 0;
    }
    for (int y = 0; y < src->surf.h; y++)
        for (int x = 0; x < src->surf.w; x++)
            b->pattern.Set(x, y, src->surf.Get(x, y) & 0xFFFFFF);
    return Brushes().Add(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH *lb) {
    if (!lb)
        return 0;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_NULL:
        return GetStockObject(NULL_BRUSH);
    case BS_PATTERN:
        return CreatePatternBrush(HBITMAP(lb->lbHatch));
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------
// Lines

BOOL LineTo(HDC dc, int x, int y) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return FALSE;
    POINT to{x, y};
    bool ok = DrawPolyline(dc, &to, 1, true);
    d->cur = to;
    return ok ? TRUE : FALSE;
}

BOOL Polyline(HDC dc, const POINT *pts, int count) {
    if (!pts || count < 2)
        return FALSE;
    PlatLock lock(PlatMutex());
    return DrawPolyline(dc, pts, count, false) ? TRUE : FALSE;
}

BOOL PolylineTo(HDC dc, const POINT *pts, DWORD count) {
    if (!pts || count == 0 || count > (1u << 24))
        return FALSE;
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return FALSE;
    bool ok = DrawPolyline(dc, pts, int(count), true);
    if (ok)
        d->cur = pts[count - 1];
    return ok ? TRUE : FALSE;
}

BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
    if (!proc)
        return FALSE;
    // The same points LineTo draws; no layer state is touched, so no lock is held
    // while the callback runs.
    int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t n = std::max(adx, ady);
    for (int64_t i = 0; i < n; i++) {
        if (adx >= ady)
            proc(int(x1 + sx * i), int(y1 + sy * FloorDiv(2 * i * ady + adx, 2 * adx)), data);
        else
            proc(int(x1 + sx * FloorDiv(2 * i * adx + ady, 2 * ady)), int(y1 + sy * i), data);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------
// Shapes

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    PlatLock lock(PlatMutex());
    Ctx c;
    if (!Begin(dc, c))
        return FALSE;
    RECT box = NormalizedRect(left, top, right, bottom);
    if (!RectOk(box))
        return FALSE;
    PenInfo pen = PenOf(*c.d);
    RegionData outer, inner;
    if (pen.null) {
        // Without a pen the figure is one pixel smaller (the outline's right and
        // bottom edges are not filled).
        RgnSetRect(inner, RECT{box.left, box.top, box.right - 1, box.bottom - 1});
        PaintFigure(c, pen, outer, inner);
        return TRUE;
    }
    if (pen.width == 1) {
        // 1-pixel outline as lines (painted as the pen's strokes are); a styled pen's dash
        // cycle runs clockwise from the top-left corner.
        RgnSetRect(inner, Inset(box, 1));
        PaintBrush(c, inner, Brushes().Get(c.d->brush), c.d->rop2);
        if (Empty(box))
            return TRUE;
        LineCover lc(c, pen);
        int r = box.right - 1, b = box.bottom - 1;
        lc.Add(box.left, box.top, r, box.top);
        lc.Add(r, box.top, r, b);
        lc.Add(r, b, box.left, b);
        lc.Add(box.left, b, box.left, box.top);
        if (r == box.left && b == box.top)
            lc.AddPixel(lc.on, r, b);
        PaintPenCover(c, pen, lc);
        return TRUE;
    }
    RgnSetRect(outer, box);
    RgnSetRect(inner, Inset(box, pen.width));
    PaintFigure(c, pen, outer, inner);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    return DrawRounded(dc, left, top, right, bottom, Shape::Ellipse, 0, 0);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    return DrawRounded(dc, left, top, right, bottom, Shape::RoundRect, width, height);
}

BOOL Polygon(HDC dc, const POINT *pts, int count) {
    return DrawPolyPolygon(dc, pts, &count, 1);
}

BOOL PolyPolygon(HDC dc, const POINT *pts, const INT *counts, int polys) {
    return DrawPolyPolygon(dc, pts, counts, polys);
}

int FillRect(HDC dc, const RECT *rc, HBRUSH brush) {
    if (!rc)
        return 0;
    PlatLock lock(PlatMutex());
    if (!Brushes().Get(brush))
        return 0;
    RegionData r;
    RgnSetRect(r, *rc);
    return PatRegion(dc, brush, r, PATCOPY) ? 1 : 0;
}

int FrameRect(HDC dc, const RECT *rc, HBRUSH brush) {
    if (!rc)
        return 0;
    PlatLock lock(PlatMutex());
    if (!Brushes().Get(brush))
        return 0;
    RegionData outer, inner;
    RgnSetRect(outer, *rc);
    RgnSetRect(inner, Inset(*rc, 1));
    RgnCombine(outer, outer, inner, RGN_DIFF);
    return PatRegion(dc, brush, outer, PATCOPY) ? 1 : 0;
}

BOOL InvertRect(HDC dc, const RECT *rc) {
    if (!rc)
        return FALSE;
    RegionData r;
    RgnSetRect(r, *rc);
    return PatRegion(dc, 0, r, DSTINVERT) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------
// Pixels

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    PlatLock lock(PlatMutex());
    DcTarget t;
    if (!PointOk(x, y) || !ResolveDcTarget(dc, t))
        return CLR_INVALID;
    int sx = x + t.ox, sy = y + t.oy;
    if (!t.surf->Contains(sx, sy) || !RgnContains(t.clip, sx, sy))
        return CLR_INVALID;
    color &= 0xFFFFFF;
    t.surf->Set(sx, sy, ColorRefToPixel(color));
    NoteTargetDrawn(t, RECT{sx, sy, sx + 1, sy + 1});
    return color;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) {
    return SetPixel(dc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    PlatLock lock(PlatMutex());
    DcTarget t;
    if (!PointOk(x, y) || !ResolveDcTarget(dc, t))
        return CLR_INVALID;
    int sx = x + t.ox, sy = y + t.oy;
    if (!t.surf->Contains(sx, sy) || !RgnContains(t.clip, sx, sy))
        return CLR_INVALID;
    return PixelToColorRef(t.surf->Get(sx, sy) & 0xFFFFFF);
}
