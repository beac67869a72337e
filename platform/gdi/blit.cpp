// Block transfers: BitBlt, StretchBlt, PatBlt and the pattern fills behind FillRect and
// InvertRect. Any raster operation, between any mix of 24- and 32-bit surfaces, limited
// to the source bounds and the destination's clip region.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_raster.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/row_copy.h"

namespace plat {


namespace {

// Bounding each value to 2^27 keeps the sum of a position and a size within 2^28, well inside an
// int.
constexpr int kMaxCoord = 1 << 27;

bool CoordOk(int64_t v) {
    return v >= -kMaxCoord && v <= kMaxCoord;
}

// Remainder that stays in 0..m-1 for negative v, where % would give a negative result: v = -3 with
// m = 8 gives 5. m must be positive.
int Mod(int64_t v, int m) {
    int r = int(v % m);
    return r < 0 ? r + m : r;
}


// The ternary operation is the third byte of a raster code: bit (P<<2 | S<<1 | D) of
// it is the result for those inputs.
int Rop3(DWORD rop) {
    // SRCCOPY, 0x00CC0020, yields 0xCC.
    return int((rop >> 16) & 0xFF);
}
// The source matters when flipping S, two places in the table, changes some result. 0xCC differs
// from itself shifted by 2 under the mask, while 0xF0 does not and so reads no source.
bool UsesSrc(int r) {
    return ((r >> 2) ^ r) & 0x33;
}
// The same test for the pattern, whose bit has weight 4: the low half of the table is compared
// with the high half.
bool UsesPat(int r) {
    return ((r >> 4) ^ r) & 0x0F;
}
// The same test for the destination, comparing neighbouring entries. 0x55 differs in each pair,
// 0xCC in none.
bool UsesDst(int r) {
    return ((r >> 1) ^ r) & 0x55;
}

// x and y are positions inside the 8 x 8 tile, 0 to 7. An unknown hatch value is drawn as the
// diagonal cross.
bool HatchBit(int hatch, int x, int y) {
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 7;
    case HS_VERTICAL:
        return x == 7;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 7 || y == 7;
    default:
        return x == y || x + y == 7; // HS_DIAGCROSS
    }
}

// Depth 0 stands for no source and yields 0 without reading p. The 32-bit case uses memcpy, so p
// need not be aligned.
template <int BPP> inline uint32_t LoadPx(const uint8_t *p) {
    if constexpr (BPP == 32) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else if constexpr (BPP == 24) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    } else {
        return 0;
    }
}
// For 24 bits the top byte of v is dropped, and exactly three bytes are written, so the next pixel
// is not disturbed.
template <int BPP> inline void StorePx(uint8_t *p, uint32_t v) {
    if constexpr (BPP == 32) {
        std::memcpy(p, &v, 4);
    } else {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
}

// The named raster operations, and every other code by its truth table. Codes that
// read neither source nor destination write the fourth byte of 32-bit pixels as 0.
struct OpSrcCopy {
    // F takes the raster code, pattern, source and destination in that order in each of these
    // structs. Unnamed parameters are inputs the operation ignores.
    static uint32_t F(int, uint32_t, uint32_t s, uint32_t) { return s; }
};
struct OpSrcPaint {
    static uint32_t F(int, uint32_t, uint32_t s, uint32_t d) { return s | d; }
};
struct OpSrcAnd {
    static uint32_t F(int, uint32_t, uint32_t s, uint32_t d) { return s & d; }
};
struct OpSrcInvert {
    static uint32_t F(int, uint32_t, uint32_t s, uint32_t d) { return s ^ d; }
};
struct OpSrcErase {
    static uint32_t F(int, uint32_t, uint32_t s, uint32_t d) { return s & ~d; }
};
struct OpNotSrcCopy {
    static uint32_t F(int, uint32_t, uint32_t s, uint32_t) { return ~s; }
};
struct OpNotSrcErase {
    static uint32_t F(int, uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }
};
struct OpMergeCopy {
    static uint32_t F(int, uint32_t p, uint32_t s, uint32_t) { return p & s; }
};
struct OpMergePaint {
    static uint32_t F(int, uint32_t, uint32_t s, uint32_t d) { return ~s | d; }
};
struct OpPatCopy {
    static uint32_t F(int, uint32_t p, uint32_t, uint32_t) { return p; }
};
struct OpPatPaint {
    static uint32_t F(int, uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }
};
struct OpPatInvert {
    static uint32_t F(int, uint32_t p, uint32_t, uint32_t d) { return p ^ d; }
};
struct OpDstInvert {
    static uint32_t F(int, uint32_t, uint32_t, uint32_t d) { return ~d; }
};
struct OpBlackness {
    static uint32_t F(int, uint32_t, uint32_t, uint32_t) { return 0; }
};
struct OpWhiteness {
    static uint32_t F(int, uint32_t, uint32_t, uint32_t) { return 0xFFFFFF; }
};
struct OpGeneric {
    static uint32_t F(int rop3, uint32_t p, uint32_t s, uint32_t d) {
        uint32_t r = 0;
        // Each set bit i adds the bit positions where P, S and D have exactly the values spelled
        // by i. Code 0x80 has just bit 7 set, giving p & s & d. All 32 bits of the pixel are
        // worked out at once.
        for (int i = 0; i < 8; i++)
            if ((rop3 >> i) & 1)
                r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        // Without this mask a code such as 0x0F, which inverts the pattern, would turn the
        // pattern's zero fourth byte into 0xFF.
        if (!UsesSrc(rop3) && !UsesDst(rop3))
            r &= 0xFFFFFF;
        return r;
    }
};

// One row: n destination pixels from n source pixels (sb bits each; 0 = no source) and
// a pattern row of pw pixels starting at index phase.
using RowFn = void (*)(int rop3, uint8_t *d, const uint8_t *s, const uint32_t *pat, int pw, int phase, int n);

// Depths and operation are template arguments, so the loop has no depth or opcode choice per
// pixel. With SB 0 the source is not read and s may be null; a null pat supplies 0.
template <int DB, int SB, class Op>
void RowT(int rop3, uint8_t *d, const uint8_t *s, const uint32_t *pat, int pw, int phase, int n) {
    constexpr int DBy = DB / 8, SBy = SB / 8;
    int pi = phase;
    for (int i = 0; i < n; i++) {
        uint32_t D = LoadPx<DB>(d + i * DBy);
        uint32_t S = SB ? LoadPx<SB>(s + i * SBy) : 0;
        uint32_t P = 0;
        if (pat) {
            P = pat[pi];
            // The wrap tests for equality, so phase must start within 0..pw-1. With pw 3 and phase
            // 2 the indices run 2, 0, 1, 2.
            if (++pi == pw)
                pi = 0;
        }
        StorePx<DB>(d + i * DBy, Op::F(rop3, P, S, D));
    }
}

// A db other than 32 is taken as 24, and an sb other than 32 or 24 selects the version without a
// source.
template <class Op> RowFn PickDepth(int db, int sb) {
    if (db == 32)
        return sb == 32 ? RowT<32, 32, Op> : sb == 24 ? RowT<32, 24, Op> : RowT<32, 0, Op>;
    return sb == 32 ? RowT<24, 32, Op> : sb == 24 ? RowT<24, 24, Op> : RowT<24, 0, Op>;
}

// The cases are shortcuts for common codes and must agree with their truth tables. 0x66 has bits
// 1, 2, 5 and 6 set, exactly the inputs where S and D differ, hence s ^ d.
RowFn PickRow(int rop3, int db, int sb) {
    switch (rop3) {
    case 0xCC:
        return PickDepth<OpSrcCopy>(db, sb);
    case 0xEE:
        return PickDepth<OpSrcPaint>(db, sb);
    case 0x88:
        return PickDepth<OpSrcAnd>(db, sb);
    case 0x66:
        return PickDepth<OpSrcInvert>(db, sb);
    case 0x44:
        return PickDepth<OpSrcErase>(db, sb);
    case 0x33:
        return PickDepth<OpNotSrcCopy>(db, sb);
    case 0x11:
        return PickDepth<OpNotSrcErase>(db, sb);
    case 0xC0:
        return PickDepth<OpMergeCopy>(db, sb);
    case 0xBB:
        return PickDepth<OpMergePaint>(db, sb);
    case 0xF0:
        return PickDepth<OpPatCopy>(db, sb);
    case 0xFB:
        return PickDepth<OpPatPaint>(db, sb);
    case 0x5A:
        return PickDepth<OpPatInvert>(db, sb);
    case 0x55:
        return PickDepth<OpDstInvert>(db, sb);
    case 0x00:
        return PickDepth<OpBlackness>(db, sb);
    case 0xFF:
        return PickDepth<OpWhiteness>(db, sb);
    default:
        return PickDepth<OpGeneric>(db, sb);
    }
}

// The brush as 32-bit pattern pixels, rows of pw, aligned to the brush origin.
struct Pattern {
    // While this is false, Row gives null and RowT feeds 0 as the pattern.
    bool use = false;
    std::vector<uint32_t> px;
    int pw = 1, ph = 1;
    int orgX = 0, orgY = 0; // surface coordinates

    // The tile repeats in both directions from the origin. With orgY 5 and ph 8, surface row 2
    // uses tile row 5.
    const uint32_t *Row(int y) const {
        return use ? px.data() + size_t(Mod(int64_t(y) - orgY, ph)) * pw : nullptr;
    }
    // The tile column under surface column x, already reduced to the range RowT requires.
    int Phase(int x) const { return use ? Mod(int64_t(x) - orgX, pw) : 0; }
};

// False when the operation needs a pattern and the brush has none (a null brush).
bool MakePattern(const DcTarget &t, const DCObj &d, const BrushObj *b, int rop3, Pattern &p) {
    // An operation that ignores the pattern succeeds here without looking at the brush, so a null
    // brush does not stop it.
    if (!UsesPat(rop3))
        return true;
    Surface s;
    std::vector<uint8_t> mask;
    // Asking for the blit form makes a hatch paint its background too, so the mask comes back
    // empty and is not needed.
    if (!b || !BrushPattern(*b, d, true, s, mask))
        return false;
    p.use = true;
    p.pw = s.w;
    p.ph = s.h;
    p.px.resize(size_t(s.w) * s.h);
    // Pixels are masked to 24 bits so that pattern fills write 0 in the fourth byte, as OpPatCopy
    // passes its input through.
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++)
            p.px[size_t(y) * s.w + x] = s.Get(x, y) & 0xFFFFFF;
    // The brush origin is in DC coordinates; adding the target's offset aligns the tile to the DC
    // rather than to the surface's corner.
    p.orgX = t.ox + d.brushOrg.x;
    p.orgY = t.oy + d.brushOrg.y;
    return true;
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
bool Overlaps(const RECT &a, const RECT &b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Copies a rectangle of a surface (inside it) into a new surface of the same depth.
void Snapshot(const Surface &src, const RECT &r, Surface &out) {
    // No clipping happens here, so r must lie inside src and not be empty.
    out.Init(r.right - r.left, r.bottom - r.top, src.bpp);
    int bytes = src.bpp / 8;
    for (int y = r.top; y < r.bottom; y++)
        std::memcpy(out.Row(y - r.top), src.Row(y) + size_t(r.left) * bytes, size_t(out.w) * bytes);
}

// 1:1 transfer into dst (surface coordinates). src may be null for pattern-only codes;
// (sx, sy) is the source pixel of dst's top-left corner.
bool Blit1to1(DcTarget &dt, const DCObj &d, const BrushObj *brush, RECT dr, const Surface *src, int sx,
              int sy, int rop3) {
    Surface &ds = *dt.surf;
    int shiftX = 0, shiftY = 0;
    // The shift turns a destination coordinate into its source coordinate. Trimming dr by it keeps
    // the reads inside the source: with sx = -4 and left = 10 the shift is -14, left becomes 14,
    // and that column reads source column 0.
    if (src) {
        shiftX = sx - dr.left;
        shiftY = sy - dr.top;
        dr.left = std::max<LONG>(dr.left, -shiftX);
        dr.top = std::max<LONG>(dr.top, -shiftY);
        dr.right = std::min<LONG>(dr.right, src->w - shiftX);
        dr.bottom = std::min<LONG>(dr.bottom, src->h - shiftY);
    }
    RegionData area = dt.clip;
    RgnIntersectRect(area, dr);
    // Having nothing visible to draw counts as success.
    if (area.Empty())
        return true;
    Pattern pat;
    // A missing or null brush draws nothing, and the call still succeeds.
    if (!MakePattern(dt, d, brush, rop3, pat))
        return true;
    RECT box = RgnBox(area);
    int db = ds.bpp / 8;
    Surface snap;
    if (src == &ds) {
        RECT sr{box.left + shiftX, box.top + shiftY, box.right + shiftX, box.bottom + shiftY};
        if (Overlaps(sr, box)) {
            // In-place moving is limited to one rectangle and a plain copy. With several
            // rectangles, writing one could destroy pixels that a later one still has to read.
            if (rop3 == 0xCC && area.rects.size() == 1) {
                // One rectangle: move rows in an order that reads each before it is
                // overwritten; memmove takes care of overlap within a row.
                size_t n = size_t(box.right - box.left) * db;
                // A negative shift means the source lies above. With shiftY -1, row 5 reads row 4,
                // so row 5 has to be written first; going downward would smear the top row over
                // the rest.
                if (shiftY < 0)
                    for (int y = box.bottom - 1; y >= box.top; y--)
                        std::memmove(ds.Row(y) + size_t(box.left) * db,
                                     ds.Row(y + shiftY) + size_t(box.left + shiftX) * db, n);
                else
                    for (int y = box.top; y < box.bottom; y++)
                        std::memmove(ds.Row(y) + size_t(box.left) * db,
                                     ds.Row(y + shiftY) + size_t(box.left + shiftX) * db, n);
                // This path returns early, so it has to report the drawn area itself.
                NoteTargetDrawn(dt, box);
                return true;
            }
            Snapshot(ds, sr, snap);
            src = &snap;
            // The copy starts at the box's corner, so the shifts are rebased to make box.left and
            // box.top read its column 0 and row 0.
            shiftX = -box.left;
            shiftY = -box.top;
        }
    }
    int sb = src ? src->bpp : 0;
    RowFn fn = PickRow(rop3, ds.bpp, UsesSrc(rop3) ? sb : 0);
    bool plainCopy = rop3 == 0xCC && src && sb == ds.bpp;
    // Clip rectangles are drawn independently. The pattern phase is taken from surface coordinates
    // for each one, so the tile joins up across their edges.
    for (const RECT &rc : area.rects) {
        int n = rc.right - rc.left;
        for (int y = rc.top; y < rc.bottom; y++) {
            uint8_t *dp = ds.Row(y) + size_t(rc.left) * db;
            const uint8_t *sp = src ? src->Row(y + shiftY) + size_t(rc.left + shiftX) * (sb / 8) : nullptr;
            if (plainCopy)
                CopyRow(dp, sp, size_t(n) * db);
            else
                fn(rop3, dp, sp, pat.Row(y), pat.pw, pat.Phase(rc.left), n);
        }
    }
    // The reported area is the bounding box, which can cover more than the rectangles drawn.
    NoteTargetDrawn(dt, box);
    return true;
}

// Source index of each destination index: the source pixel under the destination
// pixel's centre (nearest neighbour), mirrored when asked.
inline int SampleIndex(int64_t i, int64_t srcLen, int64_t dstLen, bool mirror) {
    // Doubling avoids fractions for the half-pixel centre. Stretching 2 to 4 gives 0, 0, 1, 1, or
    // 1, 1, 0, 0 mirrored; shrinking 4 to 2 picks 1 and 3. For i in 0..dstLen-1 the result stays
    // within the source length.
    int64_t k = ((2 * i + 1) * srcLen) / (2 * dstLen);
    return int(mirror ? srcLen - 1 - k : k);
}

// Stretching transfer: destination rectangle dr (surface coordinates, normalised) from
// the source rectangle at (sl, st) of sW x sH pixels.
bool StretchCore(DcTarget &dt, const DCObj &d, const BrushObj *brush, const RECT &dr, bool mirX, bool mirY,
                 const Surface *src, int sl, int st, int sW, int sH, int rop3) {
    Surface &ds = *dt.surf;
    RegionData area = dt.clip;
    RgnIntersectRect(area, dr);
    if (area.Empty())
        return true;
    Pattern pat;
    if (!MakePattern(dt, d, brush, rop3, pat))
        return true;
    RECT box = RgnBox(area);
    // Sizes come from the full rectangle, not the clipped box, so a partly hidden stretch samples
    // the same source pixels as a fully visible one.
    int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    // Reading and writing one surface: read from a copy of the source rectangle.
    Surface snap;
    // Just the part of the source rectangle inside the surface is copied, and that only if it
    // overlaps the drawn box.
    if (src == &ds) {
        RECT sr{std::max(sl, 0), std::max(st, 0), std::min(sl + sW, src->w), std::min(st + sH, src->h)};
        if (sr.left < sr.right && sr.top < sr.bottom && Overlaps(sr, box)) {
            Snapshot(ds, sr, snap);
            src = &snap;
            // Rebasing keeps out-of-range positions out of range: with sl = -3 the copy starts at
            // 0, sl stays -3, and the first columns still map to nothing.
            sl -= sr.left;
            st -= sr.top;
        }
    }
    // Source column of every destination column of the box; -1 outside the source.
    std::vector<int> xs(size_t(box.right - box.left));
    // The column map is worked out once and shared by all rows and clip rectangles.
    for (int x = box.left; x < box.right; x++) {
        int k = sl + SampleIndex(x - dr.left, sW, dw, mirX);
        xs[size_t(x - box.left)] = (k >= 0 && k < src->w) ? k : -1;
    }
    int sb = src->bpp / 8, db = ds.bpp / 8;
    bool identityX = !mirX && sW == dw;
    // The source depth is fixed at 32 because the general path below gathers sampled pixels into a
    // 32-bit buffer first.
    RowFn fn = PickRow(rop3, ds.bpp, 32);
    std::vector<uint32_t> buf;
    for (const RECT &rc : area.rects) {
        // Reset for each rectangle, since the row reuse below needs the previous row to have been
        // written over these same columns.
        int prevSy = -1, prevY = -1;
        // Columns of this rectangle with a source pixel (a contiguous range).
        int c0 = rc.left, c1 = rc.right;
        while (c0 < c1 && xs[size_t(c0 - box.left)] < 0)
            c0++;
        while (c1 > c0 && xs[size_t(c1 - 1 - box.left)] < 0)
            c1--;
        if (c0 >= c1)
            continue;
        int n = c1 - c0;
        const int *cx = &xs[size_t(c0 - box.left)];
        for (int y = rc.top; y < rc.bottom; y++) {
            int sy = st + SampleIndex(y - dr.top, sH, dh, mirY);
            // Destination rows with no source row behind them keep their old pixels.
            if (sy < 0 || sy >= src->h)
                continue;
            uint8_t *dp = ds.Row(y) + size_t(c0) * db;
            // Only a plain copy can reuse the row above. Other operations depend on the pattern or
            // on the old destination, which differ from row to row.
            if (rop3 == 0xCC && sy == prevSy && prevY == y - 1) {
                // Enlarging: the row is the same as the one above.
                std::memcpy(dp, ds.Row(prevY) + size_t(c0) * db, size_t(n) * db);
                prevY = y;
                continue;
            }
            const uint8_t *sr = src->Row(sy);
            // Without horizontal scaling or mirroring the mapped columns are consecutive, so the
            // first index is enough and the row is copied whole.
            if (rop3 == 0xCC && identityX && sb == db) {
                std::memcpy(dp, sr + size_t(cx[0]) * sb, size_t(n) * db);
            } else if (rop3 == 0xCC && db == 4) {
                if (sb == 4)
                    for (int i = 0; i < n; i++)
                        std::memcpy(dp + i * 4, sr + size_t(cx[i]) * 4, 4);
                else
                    for (int i = 0; i < n; i++)
                        StorePx<32>(dp + i * 4, LoadPx<24>(sr + size_t(cx[i]) * 3));
            } else if (rop3 == 0xCC) { // 24-bit destination
                if (sb == 3)
                    for (int i = 0; i < n; i++) {
                        const uint8_t *q = sr + size_t(cx[i]) * 3;
                        dp[i * 3] = q[0];
                        dp[i * 3 + 1] = q[1];
                        dp[i * 3 + 2] = q[2];
                    }
                else
                    for (int i = 0; i < n; i++)
                        StorePx<24>(dp + i * 3, LoadPx<32>(sr + size_t(cx[i]) * 4));
            } else {
                buf.resize(size_t(n));
                if (sb == 4)
                    for (int i = 0; i < n; i++)
                        buf[size_t(i)] = LoadPx<32>(sr + size_t(cx[i]) * 4);
                else
                    for (int i = 0; i < n; i++)
                        buf[size_t(i)] = LoadPx<24>(sr + size_t(cx[i]) * 3);
                // The phase starts at c0 rather than rc.left, because the leading columns without
                // a source were skipped.
                fn(rop3, dp, reinterpret_cast<const uint8_t *>(buf.data()), pat.Row(y), pat.pw, pat.Phase(c0),
                   n);
            }
            // Set after drawing, so skipped rows are not taken as a model for the next one.
            prevSy = sy;
            prevY = y;
        }
    }
    NoteTargetDrawn(dt, box);
    return true;
}

// x, y, w, h in the destination DC's coordinates; sx, sy, sw, sh in the source
// surface's. Negative sizes mirror when the signs differ.
bool TransferLocked(DcTarget &dt, const DCObj &d, int x, int y, int w, int h, const Surface *src, int sx,
                    int sy, int sw, int sh, DWORD rop) {
    int rop3 = Rop3(rop);
    // Checked before any sum is formed. This also rules out the smallest int, which std::abs below
    // could not represent.
    for (int64_t v : {x, y, w, h, sx, sy, sw, sh})
        if (!CoordOk(v))
            return false;
    if (w == 0 || h == 0)
        return true;
    const BrushObj *brush = Brushes().Get(d.brush);
    RECT dr{x + dt.ox, y + dt.oy, x + dt.ox + w, y + dt.oy + h};
    // A negative size extends left or up from the start point: x = 50 with w = -10 becomes the
    // span 40 to 50.
    if (w < 0)
        std::swap(dr.left, dr.right);
    if (h < 0)
        std::swap(dr.top, dr.bottom);
    // Source sizes are ignored when the operation reads no source; otherwise an empty source is a
    // failure, unlike an empty destination.
    if (!UsesSrc(rop3))
        return Blit1to1(dt, d, brush, dr, nullptr, 0, 0, rop3);
    if (!src || sw == 0 || sh == 0)
        return false;
    // Two negative sizes cancel out, so the image is mirrored only on an axis where the signs
    // differ.
    bool mirX = (w < 0) != (sw < 0), mirY = (h < 0) != (sh < 0);
    // The start moves to the low edge of the source: sx = 20 with sw = -8 gives sl = 12 and sW =
    // 8.
    int sl = sw < 0 ? sx + sw : sx, st = sh < 0 ? sy + sh : sy;
    int sW = std::abs(sw), sH = std::abs(sh);
    // Equal sizes without mirroring take the direct path, which needs no sampling and can move
    // pixels within one surface.
    if (!mirX && !mirY && sW == std::abs(w) && sH == std::abs(h))
        return Blit1to1(dt, d, brush, dr, src, sl, st, rop3);
    return StretchCore(dt, d, brush, dr, mirX, mirY, src, sl, st, sW, sH, rop3);
}

bool Transfer(HDC dst, int x, int y, int w, int h, HDC srcDc, int sx, int sy, int sw, int sh, DWORD rop) {
    // Held until the drawing is done, because dt and src refer to surfaces owned by shared
    // objects.
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dst);
    DcTarget dt;
    if (!d || !ResolveDcTarget(dst, dt))
        return false;
    const Surface *src = nullptr;
    // The source DC is resolved only if the code reads it, so PatBlt can pass 0. Its offsets turn
    // sx and sy into surface coordinates.
    if (UsesSrc(Rop3(rop))) {
        DcTarget st;
        if (!ResolveDcTarget(srcDc, st))
            return false;
        src = st.surf;
        sx += st.ox;
        sy += st.oy;
    }
    return TransferLocked(dt, *d, x, y, w, h, src, sx, sy, sw, sh, rop);
}

} // namespace

// Produces one tile of the brush in pat. False means there is nothing to paint with. An empty mask
// means that the whole tile is opaque; otherwise it has one byte per pixel, in row order, nonzero
// where to paint.
bool BrushPattern(const BrushObj &b, const DCObj &d, bool forBlit, Surface &pat, std::vector<uint8_t> &mask) {
    mask.clear();
    switch (b.style) {
    case BS_SOLID:
        pat.Init(1, 1, 32);
        pat.Set(0, 0, ColorRefToPixel(b.color & 0xFFFFFF));
        return true;
    case BS_HATCHED: {
        pat.Init(8, 8, 32);
        uint32_t fg = ColorRefToPixel(b.color & 0xFFFFFF), bg = ColorRefToPixel(d.bkColor & 0xFFFFFF);
        // Shapes leave the hatch background alone on a transparent background; the
        // block transfers always paint it.
        bool transparent = !forBlit && d.bkMode == TRANSPARENT;
        if (transparent)
            mask.assign(64, 0);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                bool on = HatchBit(b.hatch, x, y);
                pat.Set(x, y, on ? fg : bg);
                if (transparent)
                    mask[size_t(y * 8 + x)] = on;
            }
        return true;
    }
    case BS_PATTERN:
        // A pattern brush's tile keeps its own size and depth, so callers must read the dimensions
        // from pat.
        if (b.pattern.Empty())
            return false;
        pat = b.pattern;
        return true;
    default:
        return false; // BS_NULL
    }
}

// Pattern fill of a region (DC coordinates) with a raster code that reads no source.
// brush 0 means the DC's brush.
bool PatRegion(HDC dc, HBRUSH brush, const RegionData &rgnDc, DWORD rop) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    DcTarget dt;
    int rop3 = Rop3(rop);
    if (!d || UsesSrc(rop3) || !ResolveDcTarget(dc, dt))
        return false;
    const BrushObj *b = Brushes().Get(brush ? brush : d->brush);
    // A brush passed explicitly must exist, but a DC without a usable brush goes on with null and
    // is settled by MakePattern.
    if (brush && !b)
        return false;
    // The caller's region stays unchanged; a copy is moved to surface coordinates and narrows the
    // local clip, so Blit1to1 fills the region's shape.
    RegionData area = rgnDc;
    RgnOffset(area, dt.ox, dt.oy);
    RgnCombine(dt.clip, dt.clip, area, RGN_AND);
    if (dt.clip.Empty())
        return true;
    // The box encloses the whole clip, so intersecting with it later removes nothing.
    RECT box = RgnBox(dt.clip);
    return Blit1to1(dt, *d, b, box, nullptr, 0, 0, rop3);
}

bool StretchFromSurface(HDC dst, int x, int y, int w, int h, const Surface &src, int sx, int sy, int sw,
                        int sh, DWORD rop) {
    // For pixels that belong to no DC: sx and sy are already surface coordinates and get no
    // offset. The lock is taken here, so callers need not hold it.
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dst);
    DcTarget dt;
    if (!d || src.Empty() || !ResolveDcTarget(dst, dt))
        return false;
    return TransferLocked(dt, *d, x, y, w, h, &src, sx, sy, sw, sh, rop);
}

} // namespace plat

using namespace plat;

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    // Giving the source the destination's size means that signs and lengths match, so a BitBlt
    // does not reach StretchCore.
    return Transfer(dst, x, y, w, h, src, sx, sy, w, h, rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    return Transfer(dst, x, y, w, h, src, sx, sy, sw, sh, rop) ? TRUE : FALSE;
}

// Gives proc direct access to a rectangle's pixels, all or nothing: if any part is clipped away
// the call fails and proc is not run.
BOOL AccessDcPixels(HDC dc, const RECT *rect, BOOL shown, DcPixelsProc proc, void *context) {
    PlatLock lock(PlatMutex());
    DcTarget dt;
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top || !ResolveDcTarget(dc, dt))
        return FALSE;
    for (int64_t v : {rect->left, rect->top, rect->right, rect->bottom})
        if (!CoordOk(v))
            return FALSE;
    const RECT area{rect->left + dt.ox, rect->top + dt.oy, rect->right + dt.ox, rect->bottom + dt.oy};
    RegionData kept = dt.clip, whole;
    RgnIntersectRect(kept, area);
    RgnSetRect(whole, area);
    // The clipped area equals the full rectangle exactly when no pixel of it is hidden.
    if (!RgnEqual(kept, whole))
        return FALSE;
    // proc runs with PlatMutex held and gets the address of the rectangle's top-left pixel plus
    // the stride to step between rows. A null proc is allowed, which leaves a test of visibility.
    if (proc) {
        Surface &s = *dt.surf;
        const int bytesPerPixel = s.bpp == 32 ? 4 : 3;
        proc(s.Row(area.top) + static_cast<size_t>(area.left) * bytesPerPixel, s.stride, s.bpp, context);
    }
    // With shown false the pixels are not reported as drawn, which suits a proc that just reads.
    if (shown)
        NoteTargetDrawn(dt, area);
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
    // Refusing source codes here means the 0 passed as source DC is not looked up.
    if (UsesSrc(Rop3(rop)))
        return FALSE;
    return Transfer(dc, x, y, w, h, 0, 0, 0, w, h, rop) ? TRUE : FALSE;
}
