// Regions (HRGN), region painting and DC clip regions. The arithmetic is RegionData's;
// curved and polygonal regions are built from per-row spans, the same spans the shape
// drawing uses, so a filled ellipse covers exactly its region.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_raster.h"
#include "platform/gdi/gdi_state.h"

namespace plat {


// GDI coordinates are 28-bit; larger ones are refused, which also keeps the span
// arithmetic inside 64 bits.
constexpr int kMaxCoord = 1 << 27;
// Regions are built row by row; taller ones are refused.
constexpr int kMaxRegionRows = 1 << 17;

namespace {

int64_t FloorDiv(int64_t n, int64_t d) { // d > 0
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t n, int64_t d) {
    return -FloorDiv(-n, d);
}

bool CoordOk(int64_t v) {
    return v >= -kMaxCoord && v <= kMaxCoord;
}
bool RectCoordsOk(const RECT &r) {
    return CoordOk(r.left) && CoordOk(r.top) && CoordOk(r.right) && CoordOk(r.bottom);
}

RECT Normalized(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Rectangles for region storage are kept within the coordinate range, so later offsets
// cannot overflow.
RECT ClampedRect(int l, int t, int r, int b) {
    auto c = [](int v) { return std::clamp(v, -kMaxCoord, kMaxCoord); };
    return Normalized(c(l), c(t), c(r), c(b));
}

// An offset is refused when it would move the region out of the coordinate range.
bool OffsetOk(const RegionData &r, int dx, int dy) {
    if (r.Empty())
        return CoordOk(dx) && CoordOk(dy);
    RECT b = RgnBox(r);
    return CoordOk(int64_t(b.left) + dx) && CoordOk(int64_t(b.right) + dx) && CoordOk(int64_t(b.top) + dy) &&
           CoordOk(int64_t(b.bottom) + dy);
}

// Pixel span [x0, x1) of an ellipse of size w x h at row `row` (0..h-1), relative to
// the ellipse's left edge: the pixels whose centres lie inside.
void EllipseRowSpan(int w, int h, int row, int &x0, int &x1) {
    // The middle row(s) reach the box's sides and every row has at least its middle
    // pixel(s), so the figure touches all four sides of its box even when it is flat
    // or thin.
    if (row == h / 2 || (h % 2 == 0 && row == h / 2 - 1)) {
        x0 = 0;
        x1 = w;
        return;
    }
    double a = w / 2.0, b = h / 2.0;
    double dy = (row + 0.5 - b) / b;
    double v = 1.0 - dy * dy;
    double hw = v > 0 ? a * std::sqrt(v) : 0;
    x0 = int(std::ceil(a - hw - 0.5));
    x1 = int(std::floor(a + hw - 0.5)) + 1;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w);
    if (x1 <= x0) {
        x0 = (w - 1) / 2;
        x1 = w / 2 + 1;
    }
}

void PushSpan(std::vector<int> &row, int x0, int x1) {
    if (x1 <= x0)
        return;
    if (!row.empty() && x0 <= row.back()) {
        row.back() = std::max(row.back(), x1);
        return;
    }
    row.push_back(x0);
    row.push_back(x1);
}

struct Edge {
    int64_t xa, ya, xb, yb; // ya < yb
    int dir;
};

} // namespace

// Rows y0..y1-1 of the ellipse inscribed in box (right/bottom exclusive).
void EllipseRows(const RECT &box, int y0, int y1, SpanRows &rows) {
    rows.assign(size_t(std::max(0, y1 - y0)), {});
    int w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return;
    for (int y = std::max(y0, int(box.top)); y < std::min(y1, int(box.bottom)); y++) {
        int x0, x1;
        EllipseRowSpan(w, h, y - box.top, x0, x1);
        PushSpan(rows[size_t(y - y0)], box.left + x0, box.left + x1);
    }
}

// Rows y0..y1-1 of a rectangle with corners rounded by a cw x ch ellipse.
void RoundRectRows(const RECT &box, int cw, int ch, int y0, int y1, SpanRows &rows) {
    rows.assign(size_t(std::max(0, y1 - y0)), {});
    int w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return;
    // In 64 bits: the magnitude of INT_MIN does not fit an int.
    cw = int(std::min<int64_t>(std::llabs(cw), w));
    ch = int(std::min<int64_t>(std::llabs(ch), h));
    for (int y = std::max(y0, int(box.top)); y < std::min(y1, int(box.bottom)); y++) {
        int fromTop = y - box.top, fromBottom = box.bottom - 1 - y;
        int er = -1;
        if (cw >= 2 && ch >= 2) {
            if (fromTop < ch / 2)
                er = fromTop;
            else if (fromBottom < ch / 2)
                er = ch - 1 - fromBottom;
        }
        if (er < 0) {
            PushSpan(rows[size_t(y - y0)], box.left, box.right);
            continue;
        }
        int ex0, ex1;
        EllipseRowSpan(cw, ch, er, ex0, ex1);
        PushSpan(rows[size_t(y - y0)], box.left + ex0, box.right - cw + ex1);
    }
}

// Rows y0..y1-1 of filled polygons, ALTERNATE or WINDING. False when a point is out of
// range.
bool PolygonRows(const POINT *pts, const INT *counts, int polys, int mode, int y0, int y1, SpanRows &rows) {
    rows.assign(size_t(std::max(0, y1 - y0)), {});
    std::vector<Edge> edges;
    const POINT *p = pts;
    for (int k = 0; k < polys; k++) {
        int n = counts[k];
        for (int i = 0; i < n; i++) {
            const POINT &a = p[i], &b = p[(i + 1) % n];
            if (!CoordOk(a.x) || !CoordOk(a.y))
                return false;
            if (a.y == b.y)
                continue;
            if (a.y < b.y)
                edges.push_back(Edge{a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back(Edge{b.x, b.y, a.x, a.y, -1});
        }
        p += n;
    }
    std::vector<std::pair<int64_t, int>> xs;
    for (int y = y0; y < y1; y++) {
        xs.clear();
        // Integer coordinates are pixel positions, as for lines: pixel (x, y) is in
        // when the point (x, y) is, counting left and top edges in, so a polygon's
        // outline and its fill meet without a gap.
        for (const Edge &e : edges) {
            if (y < e.ya || y >= e.yb)
                continue;
            int64_t num = (y - e.ya) * (e.xb - e.xa);
            int64_t den = e.yb - e.ya;
            xs.emplace_back(e.xa + CeilDiv(num, den), e.dir);
        }
        if (xs.empty())
            continue;
        std::sort(xs.begin(), xs.end());
        std::vector<int> &row = rows[size_t(y - y0)];
        if (mode == WINDING) {
            int wind = 0;
            int64_t start = 0;
            for (auto &c : xs) {
                int before = wind;
                wind += c.second;
                if (before == 0 && wind != 0)
                    start = c.first;
                else if (before != 0 && wind == 0)
                    PushSpan(row, int(start), int(c.first));
            }
        } else {
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                PushSpan(row, int(xs[i].first), int(xs[i + 1].first));
        }
    }
    return true;
}

} // namespace plat

using namespace plat;

// ---------------------------------------------------------------------------------
// Creating regions

static HRGN NewRegion(RegionData &&r) {
    auto *o = new RegionObj;
    o->rgn = std::move(r);
    return Regions().Add(o);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    RegionData r;
    RgnSetRect(r, ClampedRect(left, top, right, bottom));
    return NewRegion(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT *rc) {
    if (!rc)
        return 0;
    return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    RECT box = Normalized(left, top, right, bottom);
    if (!RectCoordsOk(box) || box.bottom - box.top > kMaxRegionRows)
        return 0;
    SpanRows rows;
    RoundRectRows(box, width, height, box.top, box.bottom, rows);
    RegionData r;
    RgnFromSpans(r, box.top, rows);
    return NewRegion(std::move(r));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    RECT box = Normalized(left, top, right, bottom);
    if (!RectCoordsOk(box) || box.bottom - box.top > kMaxRegionRows)
        return 0;
    SpanRows rows;
    EllipseRows(box, box.top, box.bottom, rows);
    RegionData r;
    RgnFromSpans(r, box.top, rows);
    return NewRegion(std::move(r));
}

HRGN CreateEllipticRgnIndirect(const RECT *rc) {
    if (!rc)
        return 0;
    return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreatePolyPolygonRgn(const POINT *pts, const INT *counts, int polys, int fillMode) {
    if (!pts || !counts || polys <= 0 || (fillMode != ALTERNATE && fillMode != WINDING))
        return 0;
    int64_t total = 0;
    for (int k = 0; k < polys; k++) {
        if (counts[k] < 2)
            return 0;
        total += counts[k];
    }
    if (total > (1 << 24))
        return 0;
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (int64_t i = 0; i < total; i++) {
        if (!CoordOk(pts[i].x) || !CoordOk(pts[i].y))
            return 0;
        top = std::min<int64_t>(top, pts[i].y);
        bottom = std::max<int64_t>(bottom, pts[i].y);
    }
    if (bottom - top > kMaxRegionRows)
        return 0;
    SpanRows rows;
    if (!PolygonRows(pts, counts, polys, fillMode, int(top), int(bottom), rows))
        return 0;
    RegionData r;
    RgnFromSpans(r, int(top), rows);
    return NewRegion(std::move(r));
}

HRGN CreatePolygonRgn(const POINT *pts, int count, int fillMode) {
    return CreatePolyPolygonRgn(pts, &count, 1, fillMode);
}

// ---------------------------------------------------------------------------------
// Region arithmetic and queries

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    PlatLock lock(PlatMutex());
    RegionObj *d = Regions().Get(dst), *ra = Regions().Get(a);
    if (!d || !ra || mode < RGN_AND || mode > RGN_COPY)
        return RGN_ERROR;
    if (mode == RGN_COPY) {
        RgnCombine(d->rgn, ra->rgn, ra->rgn, RGN_COPY);
        return RgnComplexity(d->rgn);
    }
    RegionObj *rb = Regions().Get(b);
    if (!rb)
        return RGN_ERROR;
    RgnCombine(d->rgn, ra->rgn, rb->rgn, mode);
    return RgnComplexity(d->rgn);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    PlatLock lock(PlatMutex());
    RegionObj *r = Regions().Get(rgn);
    if (!r)
        return FALSE;
    RgnSetRect(r->rgn, ClampedRect(left, top, right, bottom));
    return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    PlatLock lock(PlatMutex());
    RegionObj *r = Regions().Get(rgn);
    if (!r || !OffsetOk(r->rgn, dx, dy))
        return RGN_ERROR;
    RgnOffset(r->rgn, dx, dy);
    return RgnComplexity(r->rgn);
}

int GetRgnBox(HRGN rgn, RECT *box) {
    PlatLock lock(PlatMutex());
    RegionObj *r = Regions().Get(rgn);
    if (!r || !box)
        return RGN_ERROR;
    *box = RgnBox(r->rgn);
    return RgnComplexity(r->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    PlatLock lock(PlatMutex());
    RegionObj *r = Regions().Get(rgn);
    return r && RgnContains(r->rgn, x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT *rc) {
    PlatLock lock(PlatMutex());
    RegionObj *r = Regions().Get(rgn);
    if (!r || !rc)
        return FALSE;
    return RgnIntersectsRect(r->rgn, Normalized(rc->left, rc->top, rc->right, rc->bottom)) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    PlatLock lock(PlatMutex());
    RegionObj *ra = Regions().Get(a), *rb = Regions().Get(b);
    return ra && rb && RgnEqual(ra->rgn, rb->rgn) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------
// Painting regions

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
    PlatLock lock(PlatMutex());
    RegionObj *r = Regions().Get(rgn);
    if (!r || !Brushes().Get(brush))
        return FALSE;
    return FillRegionWithBrush(dc, brush, r->rgn) ? TRUE : FALSE;
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    RegionObj *r = Regions().Get(rgn);
    if (!d || !r)
        return FALSE;
    return FillRegionWithBrush(dc, d->brush, r->rgn) ? TRUE : FALSE;
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height) {
    PlatLock lock(PlatMutex());
    RegionObj *r = Regions().Get(rgn);
    if (!r || !Brushes().Get(brush) || !DCs().Get(dc))
        return FALSE;
    RegionData outer;
    RgnCombine(outer, r->rgn, RegionData{}, RGN_OR); // merges touching spans
    RECT box = RgnBox(outer);
    int w = std::clamp(width, 0, int(box.right - box.left));
    int h = std::clamp(height, 0, int(box.bottom - box.top));
    // The inside: pixels whose neighbours up to w across and h up and down are all in
    // the region. Spans in a band are maximal, so the horizontal part is a shrink.
    RegionData inner;
    for (const RECT &rc : outer.rects)
        if (rc.right - rc.left > 2 * w)
            inner.rects.push_back(RECT{rc.left + w, rc.top, rc.right - w, rc.bottom});
    RgnCombine(inner, inner, RegionData{}, RGN_OR);
    RegionData shifted;
    for (int k = 1; k <= h; k++) {
        shifted = outer;
        RgnOffset(shifted, 0, k);
        RgnCombine(inner, inner, shifted, RGN_AND);
        RgnOffset(shifted, 0, -2 * k);
        RgnCombine(inner, inner, shifted, RGN_AND);
    }
    RegionData frame;
    RgnCombine(frame, outer, inner, RGN_DIFF);
    return FillRegionWithBrush(dc, brush, frame) ? TRUE : FALSE;
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
    PlatLock lock(PlatMutex());
    RegionObj *r = Regions().Get(rgn);
    if (!r)
        return FALSE;
    return PatRegion(dc, 0, r->rgn, DSTINVERT) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------
// Clip regions (DC coordinates)

// Stands for "no clip" when a clip operation needs a region to start from; the DC's
// surface bounds cut it down when it is used.
static RegionData Everything() {
    RegionData r;
    constexpr int kHalf = kMaxCoord / 2; // leaves room for OffsetClipRgn
    RgnSetRect(r, RECT{-kHalf, -kHalf, kHalf, kHalf});
    return r;
}

// The complexity of what the DC may draw on now.
static int ClipResult(HDC dc, const DCObj &d) {
    DcTarget t;
    if (ResolveDcTarget(dc, t))
        return RgnComplexity(t.clip);
    return d.hasClip ? RgnComplexity(d.clip) : SIMPLEREGION;
}

int SelectClipRgn(HDC dc, HRGN rgn) {
    return ExtSelectClipRgn(dc, rgn, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || mode < RGN_AND || mode > RGN_COPY)
        return RGN_ERROR;
    RegionObj *r = Regions().Get(rgn);
    if (mode == RGN_COPY) {
        if (rgn == 0) {
            d->hasClip = false;
            RgnSetEmpty(d->clip);
            return ClipResult(dc, *d);
        }
        if (!r)
            return RGN_ERROR;
        d->clip = r->rgn;
        d->hasClip = true;
        return ClipResult(dc, *d);
    }
    if (!r)
        return RGN_ERROR;
    RegionData base = d->hasClip ? d->clip : Everything();
    RgnCombine(d->clip, base, r->rgn, mode);
    d->hasClip = true;
    return ClipResult(dc, *d);
}

int GetClipBox(HDC dc, RECT *rc) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || !rc)
        return RGN_ERROR;
    DcTarget t;
    if (ResolveDcTarget(dc, t)) {
        *rc = RgnBox(t.clip);
        if (!t.clip.Empty()) {
            rc->left -= t.ox;
            rc->right -= t.ox;
            rc->top -= t.oy;
            rc->bottom -= t.oy;
        }
        return RgnComplexity(t.clip);
    }
    *rc = d->hasClip ? RgnBox(d->clip) : RECT{0, 0, 0, 0};
    return d->hasClip ? RgnComplexity(d->clip) : NULLREGION;
}

int GetClipRgn(HDC dc, HRGN rgn) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    RegionObj *r = Regions().Get(rgn);
    if (!d || !r)
        return -1;
    if (!d->hasClip)
        return 0;
    r->rgn = d->clip;
    return 1;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return RGN_ERROR;
    RegionData rc;
    RgnSetRect(rc, ClampedRect(left, top, right, bottom));
    if (d->hasClip)
        RgnCombine(d->clip, d->clip, rc, RGN_AND);
    else
        d->clip = rc;
    d->hasClip = true;
    return ClipResult(dc, *d);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return RGN_ERROR;
    RegionData rc;
    RgnSetRect(rc, ClampedRect(left, top, right, bottom));
    RegionData base = d->hasClip ? d->clip : Everything();
    RgnCombine(d->clip, base, rc, RGN_DIFF);
    d->hasClip = true;
    return ClipResult(dc, *d);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d)
        return RGN_ERROR;
    if (d->hasClip) {
        if (!OffsetOk(d->clip, dx, dy))
            return RGN_ERROR;
        RgnOffset(d->clip, dx, dy);
    }
    return ClipResult(dc, *d);
}
