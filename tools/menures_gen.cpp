// Draws every panel picture of SYS\MENURES from the table in tools/menures_table.h and
// writes them with the imaging layer's writers. The build runs it into the program folder:
//   menures_gen <program folder>/SYS/MENURES
// Buttons get three pictures: N plain, F brighter with a highlight ring, S pressed in.
// Labels and titles are pale captions on black (the label drawer reads blue as opacity);
// shade overlays are grey around 128.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "tools/menures_table.h"
#include "tools/pixel_font.h"

namespace {

// Channels are plain ints, so sums and differences can leave the byte range while a colour is
// worked out. Canvas::Set narrows them to bytes without clamping, so a colour must be back within
// 0 to 255 by then.
struct Rgb {
    int r, g, b;
};

// Takes 0xRRGGBB and ignores the bits above the low 24: 0x304050 gives 48, 64, 80.
Rgb FromHex(unsigned c) {
    return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
}
int Clamp(int v) {
    return std::clamp(v, 0, 255);
}
// Each channel is clamped on its own, so a strong shift can change the hue as well as the
// brightness: {250, 100, 0} shifted by 70 becomes {255, 170, 70}.
Rgb Shift(Rgb c, int d) {
    return {Clamp(c.r + d), Clamp(c.g + d), Clamp(c.b + d)};
}
// The blend is a at num 0 and exactly b at num equal to den. Integer division truncates, and den
// must not be zero, which is why the gradient loops pass at least 1. With num kept between 0 and
// den the result never leaves the range between the two colours.
Rgb Mix(Rgb a, Rgb b, int num, int den) {
    return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

// Pixels are stored top row first, three bytes each in red, green, blue order with no row padding.
// The buffer starts out black, and the caption pictures use that as their background.
struct Canvas {
    int w, h;
    std::vector<uint8_t> rgb;
    Canvas(int width, int height) : w(width), h(height), rgb(size_t(width) * height * 3, 0) {}
    void Set(int x, int y, Rgb c) {
        // Pixels outside the canvas are dropped here, so the drawing code may run over the edges:
        // long captions, shifted icons and big glyphs are simply cut off.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t *p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
    }
    // The right and bottom limits are exclusive, so a width is x1 - x0, and a reversed or empty
    // range paints nothing.
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                Set(x, y, c);
    }
    // A one-pixel ring inset by i: top/left in a, bottom/right in b.
    void Bevel(int i, Rgb a, Rgb b) {
        for (int x = i; x < w - i; x++) {
            Set(x, i, a);
            Set(x, h - 1 - i, b);
        }
        // The columns are drawn after the rows and so decide the mixed corners: the bottom left
        // one ends up in a, the top right one in b.
        for (int y = i; y < h - i; y++) {
            Set(i, y, a);
            Set(w - 1 - i, y, b);
        }
    }
};

void DrawText(Canvas &cv, int x, int y, const char *text, int scale, Rgb colour) {
    // The pen moves in the loop header, so a character without a glyph still takes up its space
    // when it is skipped.
    for (const char *p = text; *p; p++, x += kMenuResGlyphAdvance * scale) {
        const Glyph *g = FindGlyph(*p);
        if (!g)
            continue;
        for (int r = 0; r < kMenuResGlyphHeight; r++)
            for (int c = 0; c < kMenuResGlyphWidth; c++)
                if (g->rows[r] >> (4 - c) & 1)
                    cv.Fill(x + c * scale, y + r * scale, x + (c + 1) * scale, y + (r + 1) * scale, colour);
    }
}

// A caption centred in the canvas with a one-pixel shadow, at the given scale (0: the largest
// that fits); stacked letter by letter when it is too wide for the picture but fits its
// height.
void DrawCentredCaption(Canvas &cv, const char *text, Rgb colour, Rgb shadow, int dx, int dy, int scale = 0) {
    const int n = int(std::strlen(text));
    if (!n)
        return;
    // Double size is chosen only if it leaves ten pixels over in both width and height; otherwise
    // the caption is drawn at single size, even if that does not fit either.
    if (scale <= 0)
        scale = MenuResCaptionWidth(text, 2) <= cv.w - 10 && kMenuResGlyphHeight * 2 <= cv.h - 10 ? 2 : 1;
    const int tw = MenuResCaptionWidth(text, scale);
    // Stacking gives each letter nine rows and is always drawn at single size, whatever scale was
    // asked for. The last letter needs no two-row gap below it, hence the - 2: five letters in a
    // height of 60 need 45 of the 56 rows allowed, make a column 43 high and start at row 8. A
    // caption that fits neither way falls through to the single line and is cut at both ends.
    if (tw > cv.w - 4 && n * 9 <= cv.h - 4) {
        const int y0 = (cv.h - (n * 9 - 2)) / 2 + dy;
        const int x0 = (cv.w - kMenuResGlyphWidth) / 2 + dx;
        for (int i = 0; i < n; i++) {
            const char one[2] = {text[i], 0};
            DrawText(cv, x0 + 1, y0 + i * 9 + 1, one, 1, shadow);
            DrawText(cv, x0, y0 + i * 9, one, 1, colour);
        }
        return;
    }
    const int x = (cv.w - tw) / 2 + dx;
    const int y = (cv.h - kMenuResGlyphHeight * scale) / 2 + dy;
    // The shadow goes first so that the caption covers it where they overlap.
    DrawText(cv, x + 1, y + 1, text, scale, shadow);
    DrawText(cv, x, y, text, scale, colour);
}

// ---- Icons -----------------------------------------------------------------------------------
// A triangle pointing right (dir 1), left (-1) within the box (x, y, s, s).
void TriangleH(Canvas &cv, int x, int y, int s, int dir, Rgb c) {
    for (int i = 0; i < s; i++) {
        // The factor s cancels out, leaving half of the column's distance from the tip, rounded
        // down. For s = 10 and dir 1 the first column gets half = 5, which is 11 pixels tall, and
        // the last gets 0, a single pixel.
        const int half = (dir > 0 ? s - i : i + 1) * s / (2 * s);
        const int cx = x + i, cy = y + s / 2;
        for (int k = -half; k <= half; k++)
            cv.Set(cx, cy + k, c);
    }
}
// The same shape turned on its side: dir 1 has the widest row on top and points down, -1 points
// up.
void TriangleV(Canvas &cv, int x, int y, int s, int dir, Rgb c) {
    for (int i = 0; i < s; i++) {
        const int half = (dir > 0 ? s - i : i + 1) * s / (2 * s);
        const int cy = y + i, cx = x + s / 2;
        for (int k = -half; k <= half; k++)
            cv.Set(cx + k, cy, c);
    }
}

void DrawIcon(Canvas &cv, MenuResIcon icon, Rgb c, unsigned accent, int dx, int dy) {
    // The icon takes half of the shorter side, at least 6 pixels, rounded down to an even number
    // so that s / 2 is exact. A 30 by 22 button gives 11, then 10, with a bar thickness t of 2.
    const int s = std::max(6, std::min(cv.w, cv.h) / 2) & ~1;
    const int x = (cv.w - s) / 2 + dx, y = (cv.h - s) / 2 + dy;
    const int t = std::max(2, s / 5);
    switch (icon) {
    case MenuResIcon::Play:
        TriangleH(cv, x + t / 2, y, s, 1, c);
        break;
    case MenuResIcon::Stop:
        cv.Fill(x + 1, y + 1, x + s - 1, y + s - 1, c);
        break;
    case MenuResIcon::First:
        cv.Fill(x, y, x + t, y + s, c);
        // The bar, a one-pixel gap and the triangle add up to s: for s = 10 and t = 2 that is 2 +
        // 1 + 7. Last uses the same split in reverse.
        TriangleH(cv, x + t + 1, y, s - t - 1, -1, c);
        break;
    case MenuResIcon::Prev:
        TriangleH(cv, x, y, s, -1, c);
        break;
    case MenuResIcon::Next:
        TriangleH(cv, x, y, s, 1, c);
        break;
    case MenuResIcon::Last:
        TriangleH(cv, x, y, s - t - 1, 1, c);
        cv.Fill(x + s - t, y, x + s, y + s, c);
        break;
    case MenuResIcon::Plus:
        // s - t and s + t are both odd or both even, so the halves differ by exactly t and the two
        // arms are equally thick.
        cv.Fill(x, y + (s - t) / 2, x + s, y + (s + t) / 2, c);
        cv.Fill(x + (s - t) / 2, y, x + (s + t) / 2, y + s, c);
        break;
    case MenuResIcon::Minus:
        cv.Fill(x, y + (s - t) / 2, x + s, y + (s + t) / 2, c);
        break;
    case MenuResIcon::Up:
        TriangleV(cv, x, y, s, -1, c);
        break;
    case MenuResIcon::Down:
        TriangleV(cv, x, y, s, 1, c);
        break;
    case MenuResIcon::Pin: {
        // The head is a filled disc found by testing squared distances, and the needle carries on
        // from its lower edge to the bottom of the box.
        const int r = s / 3;
        for (int yy = -r; yy <= r; yy++)
            for (int xx = -r; xx <= r; xx++)
                if (xx * xx + yy * yy <= r * r)
                    cv.Set(x + s / 2 + xx, y + r + yy, c);
        cv.Fill(x + s / 2 - 1 + (t > 2), y + 2 * r, x + s / 2 + 1, y + s, c);
        break;
    }
    case MenuResIcon::Swatch:
        // The dark square is one pixel larger on each side, so it remains as a frame around the
        // accent colour. The ink colour c is not used here.
        cv.Fill(x - 1, y - 1, x + s + 1, y + s + 1, {20, 24, 32});
        cv.Fill(x, y, x + s, y + s, FromHex(accent));
        break;
    default: // none, or a pictogram (DrawPictogram)
        break;
    }
}

// ---- Pictograms ------------------------------------------------------------------------------
// The toolbar's pictures are drawn on a 24-unit grid from signed distances (negative inside),
// so every edge is smoothed the same way. Each part is a fill inside a one-pixel ink
// outline; thin details are ink strokes. One palette serves them all.
struct Pt {
    double x, y;
};

const Rgb kIconInk{28, 34, 56};
const Rgb kIconPaper{248, 249, 244};
const Rgb kIconShade{204, 212, 226};
const Rgb kIconMetal{178, 190, 208};
const Rgb kIconGold{244, 188, 64};
const Rgb kIconGoldDark{208, 146, 42};
const Rgb kIconBlue{72, 136, 224};
const Rgb kIconRed{226, 76, 64};

double Len(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Distance functions of the parts, in grid units.
double BoxDist(Pt p, double x0, double y0, double x1, double y1, double r) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    const double qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
    // Outside the box the first term holds the distance, inside it the second does. For a square
    // from 0 to 10 with r = 0, the point (13, 14) has q = (3, 4) and gives 5, while the centre has
    // q = (-5, -5) and gives -5.
    return Len(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}
double DiscDist(Pt p, double cx, double cy, double r) {
    return Len(p.x - cx, p.y - cy) - r;
}
double SegmentDist(Pt p, Pt a, Pt b, double width) {
    const double bx = b.x - a.x, by = b.y - a.y;
    // t is how far along the segment the nearest point lies. Clamping it to the ends gives the
    // stroke round caps. The two ends must differ, because the squared length is the divisor.
    const double t = std::clamp(((p.x - a.x) * bx + (p.y - a.y) * by) / (bx * bx + by * by), 0.0, 1.0);
    return Len(p.x - a.x - bx * t, p.y - a.y - by * t) - width / 2;
}
// Keeps the smallest squared distance to an edge and takes one root at the end. The list must not
// be empty, and neighbouring corners must differ, because each edge's squared length is a divisor.
// The corners may run in either direction.
double PolygonDist(Pt p, const std::vector<Pt> &v) {
    double d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    double sign = 1;
    // j trails one corner behind i and starts at the last one, so the closing edge is included.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const double wx = p.x - v[i].x, wy = p.y - v[i].y;
        const double t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        const double bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // The sign flips for each edge that a horizontal line from the point crosses on one side,
        // so an odd count means inside. One comparison includes equality and the other does not,
        // so a corner shared by two edges is not counted twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            sign = -sign;
    }
    return sign * std::sqrt(d);
}
// A band of the given width along a circle, from angle a0 to a1 (degrees, clockwise on the
// screen, 0 pointing right), with round ends.
double ArcDist(Pt p, double cx, double cy, double r, double width, double a0, double a1) {
    const double pi = 3.14159265358979323846;
    double a = std::atan2(p.y - cy, p.x - cx) * 180 / pi;
    // Lifts the angle to a0 or above, so a sweep may run past 360. For 180 to 405, a point at 30
    // degrees becomes 390 and lies on the band, while one at 90 becomes 450 and is measured to the
    // ends instead.
    while (a < a0)
        a += 360;
    if (a <= a1)
        return std::fabs(Len(p.x - cx, p.y - cy) - r) - width / 2;
    const double e0 = a0 * pi / 180, e1 = a1 * pi / 180;
    // Beyond the sweep the nearer end point counts, which is what makes the ends round.
    return std::min(Len(p.x - cx - r * std::cos(e0), p.y - cy - r * std::sin(e0)),
                    Len(p.x - cx - r * std::cos(e1), p.y - cy - r * std::sin(e1))) -
           width / 2;
}
// The head of an arrow along the circle at angle a (degrees), pointing the way the angle
// decreases (dir -1) or grows (dir 1).
std::vector<Pt> ArcArrowHead(double cx, double cy, double r, double a, int dir, double size) {
    const double pi = 3.14159265358979323846;
    const double e = a * pi / 180;
    const Pt end{cx + r * std::cos(e), cy + r * std::sin(e)};
    const Pt n{std::cos(e), std::sin(e)};
    const Pt t{-std::sin(e) * dir, std::cos(e) * dir};
    return {{end.x + t.x * size, end.y + t.y * size},
            {end.x + n.x * size * 0.95, end.y + n.y * size * 0.95},
            {end.x - n.x * size * 0.95, end.y - n.y * size * 0.95}};
}

// Paints parts of a pictogram on the 24-unit grid placed in the canvas.
struct IconPainter {
    Canvas &cv;
    double ox, oy, k; // the grid's origin in the canvas, pixels per unit
    bool mirror;      // drawn right to left

    template <typename Dist> void Cover(Dist dist, double growPx, Rgb c) {
        for (int y = 0; y < cv.h; y++)
            for (int x = 0; x < cv.w; x++) {
                // Samples at the pixel's centre, converted to grid units.
                Pt p{(x + 0.5 - ox) / k, (y + 0.5 - oy) / k};
                // Mirroring turns the sampled point and not the shape, so a part is described once
                // and works both ways.
                if (mirror)
                    p.x = 24 - p.x;
                // Coverage runs from 1 half a pixel inside the edge to 0 half a pixel outside.
                // growPx is in canvas pixels, so outlines keep their thickness at any scale. At k
                // = 2, a point 0.5 units outside is one pixel away; growing by 1.4 gives it a
                // coverage of 0.9.
                const double a = std::clamp(0.5 - (dist(p) * k - growPx), 0.0, 1.0);
                if (a <= 0)
                    continue;
                // Blends with what is already there, so later parts lie on top. It writes past
                // Canvas::Set, which is fine because the loops stay within the canvas.
                uint8_t *q = &cv.rgb[(size_t(y) * cv.w + x) * 3];
                q[0] = uint8_t(std::lround(q[0] + (c.r - q[0]) * a));
                q[1] = uint8_t(std::lround(q[1] + (c.g - q[1]) * a));
                q[2] = uint8_t(std::lround(q[2] + (c.b - q[2]) * a));
            }
    }
    // A filled part inside its ink outline, a little over one pixel wide.
    template <typename Dist> void Part(Dist dist, Rgb fill) {
        // The grown ink shape has to come first; the fill then covers its middle and leaves only
        // the rim showing.
        Cover(dist, 1.4, kIconInk);
        Cover(dist, 0.0, fill);
    }
    // An ink stroke (a detail inside a part).
    void Stroke(Pt a, Pt b, double width = 1.2) {
        Cover([&](Pt p) { return SegmentDist(p, a, b, width); }, 0.0, kIconInk);
    }
    void Box(double x0, double y0, double x1, double y1, double r, Rgb fill) {
        Part([&](Pt p) { return BoxDist(p, x0, y0, x1, y1, r); }, fill);
    }
    void Poly(const std::vector<Pt> &v, Rgb fill) {
        Part([&](Pt p) { return PolygonDist(p, v); }, fill);
    }
};

// A sheet with its top right corner folded down.
void DrawSheet(IconPainter &ip, double x0, double y0, double x1, double y1, Rgb fill, bool lines) {
    // The fold takes 36% of the sheet's width in both directions, so it is always cut at 45
    // degrees.
    const double f = (x1 - x0) * 0.36;
    ip.Poly({{x0, y0}, {x1 - f, y0}, {x1, y0 + f}, {x1, y1}, {x0, y1}}, fill);
    ip.Poly({{x1 - f, y0}, {x1 - f, y0 + f}, {x1, y0 + f}}, kIconShade);
    // The lines start three units below the fold and stop two units short of the bottom edge. The
    // front page of CopyPages gets two, at about 14.8 and 17.8.
    if (lines)
        for (double y = y0 + f + 3; y < y1 - 2; y += 3)
            ip.Stroke({x0 + 2.5, y}, {x1 - 2.5, y});
}

// A curved arrow over the top of its circle, turning back to the left (undo; redo mirrors it).
void DrawTurnArrow(IconPainter &ip) {
    const double cx = 13, cy = 14, r = 7, w = 3.2;
    const std::vector<Pt> head = ArcArrowHead(cx, cy, r, 180, -1, 4.6);
    // Taking the smaller distance joins band and head into one shape, so a single outline runs
    // around both with no ink line where they meet. The Delete cross and the Redraw arrow are
    // joined the same way.
    auto dist = [&](Pt p) { return std::min(ArcDist(p, cx, cy, r, w, 180, 405), PolygonDist(p, head)); };
    ip.Part(dist, kIconGold);
}

void DrawPictogram(Canvas &cv, MenuResIcon icon, int dx, int dy) {
    // Leaves four pixels free on each side but never goes below 12, even if that is larger than
    // the canvas; Cover visits only canvas pixels, so the excess is lost. A 32 by 32 button gives
    // size 24, k = 1 and an origin of 4, 4.
    const double size = std::max(12, std::min(cv.w, cv.h) - 8);
    IconPainter ip{cv, (cv.w - size) / 2 + dx, (cv.h - size) / 2 + dy, size / 24, icon == MenuResIcon::Redo};
    switch (icon) {
    case MenuResIcon::NewPage:
        DrawSheet(ip, 5, 1.5, 19, 22.5, kIconPaper, false);
        // A spark in the corner: something new.
        ip.Poly({{6.5, 9}, {8, 12.5}, {11.5, 14}, {8, 15.5}, {6.5, 19}, {5, 15.5}, {1.5, 14}, {5, 12.5}},
                kIconGold);
        break;
    case MenuResIcon::OpenFolder:
        ip.Poly({{1.5, 4}, {8.5, 4}, {10.5, 6.5}, {19.5, 6.5}, {19.5, 20.5}, {1.5, 20.5}}, kIconGoldDark);
        // The order gives the depth: the back of the folder, the paper in it, then the front flap
        // hiding the paper's lower part.
        ip.Box(4.5, 8.5, 17.5, 14, 0, kIconPaper);
        ip.Poly({{5, 11}, {23, 11}, {19.5, 20.5}, {1.5, 20.5}}, kIconGold);
        break;
    case MenuResIcon::SaveDisk:
        ip.Poly({{2.5, 2.5}, {18.5, 2.5}, {21.5, 5.5}, {21.5, 21.5}, {2.5, 21.5}}, kIconBlue);
        ip.Box(6.5, 2.5, 16.5, 9, 0, kIconMetal);
        ip.Box(12.5, 3.8, 14.8, 7.7, 0, kIconInk);
        ip.Box(5.5, 12.5, 18.5, 21.5, 1, kIconPaper);
        ip.Stroke({8, 15.5}, {16, 15.5});
        ip.Stroke({8, 18.5}, {16, 18.5});
        break;
    case MenuResIcon::Printer:
        ip.Box(6.5, 1.5, 17.5, 9, 0, kIconPaper);
        ip.Box(1.5, 8, 22.5, 17.5, 2, kIconMetal);
        ip.Part([](Pt p) { return DiscDist(p, 18.8, 11, 1.2); }, kIconGold);
        ip.Box(5.5, 13.5, 18.5, 22.5, 0, kIconPaper);
        ip.Stroke({8, 17}, {16, 17});
        ip.Stroke({8, 19.8}, {16, 19.8});
        break;
    case MenuResIcon::Camera:
        // The hump is drawn before the body, which then covers its lower edge.
        ip.Box(7.5, 3.5, 14.5, 8, 1, kIconMetal);
        ip.Box(1.5, 6.5, 22.5, 20.5, 2.5, kIconMetal);
        ip.Part([](Pt p) { return DiscDist(p, 12, 13.5, 5.2); }, kIconShade);
        ip.Part([](Pt p) { return DiscDist(p, 12, 13.5, 3.2); }, kIconBlue);
        // The glint uses Cover directly because a Part would put an ink outline around it.
        ip.Cover([](Pt p) { return DiscDist(p, 10.8, 12.3, 0.9); }, 0.0, kIconPaper);
        ip.Box(17.5, 8.5, 20.5, 10.5, 0.5, kIconGold);
        break;
    case MenuResIcon::Scissors: {
        // Blades crossing at the pivot, the ring handles below.
        ip.Part([](Pt p) { return SegmentDist(p, {8.5, 16}, {16.5, 1.5}, 2.6); }, kIconPaper);
        ip.Part([](Pt p) { return SegmentDist(p, {15.5, 16}, {7.5, 1.5}, 2.6); }, kIconPaper);
        auto ring = [](double cx) {
            // The absolute value turns the disc into a ring 2.2 units thick around radius 2.9. cx
            // is captured by value because the inner function is used after the outer one has
            // returned.
            return [cx](Pt p) { return std::fabs(DiscDist(p, cx, 18.5, 2.9)) - 1.1; };
        };
        ip.Part(ring(6.5), kIconRed);
        ip.Part(ring(17.5), kIconRed);
        ip.Cover([](Pt p) { return DiscDist(p, 12, 10.6, 1.0); }, 0.0, kIconInk);
        break;
    }
    case MenuResIcon::CopyPages:
        DrawSheet(ip, 2.5, 1.5, 14.5, 16.5, kIconShade, false);
        DrawSheet(ip, 9.5, 7.5, 21.5, 22.5, kIconPaper, true);
        break;
    case MenuResIcon::Clipboard:
        ip.Box(3.5, 3.5, 20.5, 22.5, 1.5, kIconGoldDark);
        ip.Box(6.5, 7.5, 17.5, 20.5, 0, kIconPaper);
        ip.Stroke({9, 11.5}, {15, 11.5});
        ip.Stroke({9, 14.5}, {15, 14.5});
        ip.Stroke({9, 17.5}, {13, 17.5});
        // The clip comes last so that it lies over the top edge of the board.
        ip.Box(8, 1.5, 16, 6, 1.2, kIconMetal);
        break;
    case MenuResIcon::Delete:
        ip.Part(
            [](Pt p) {
                return std::min(SegmentDist(p, {5, 5}, {19, 19}, 4.2), SegmentDist(p, {19, 5}, {5, 19}, 4.2));
            },
            kIconRed);
        break;
    case MenuResIcon::Undo:
    case MenuResIcon::Redo:
        DrawTurnArrow(ip);
        break;
    case MenuResIcon::TextT:
        ip.Poly({{3.5, 2.5},
                 {20.5, 2.5},
                 {20.5, 8.5},
                 {18.5, 8.5},
                 {17, 6.5},
                 {14, 6.5},
                 {14, 18.5},
                 {16.5, 19},
                 {16.5, 21.5},
                 {7.5, 21.5},
                 {7.5, 19},
                 {10, 18.5},
                 {10, 6.5},
                 {7, 6.5},
                 {5.5, 8.5},
                 {3.5, 8.5}},
                kIconPaper);
        break;
    case MenuResIcon::Redraw: {
        // Round the circle clockwise, the head where it began.
        const double cx = 12, cy = 12.5, r = 7.5, w = 3.2;
        const std::vector<Pt> head = ArcArrowHead(cx, cy, r, 300, 1, 4.6);
        // The band leaves a gap of 70 degrees between 300 and 370, and the head at 300 points
        // clockwise into it.
        ip.Part([&](Pt p) { return std::min(ArcDist(p, cx, cy, r, w, 10, 300), PolygonDist(p, head)); },
                kIconGold);
        break;
    }
    default:
        break;
    }
}

// Relies on the order of the enum: NewPage and whatever follows it count as pictograms. An icon
// added there needs a case in DrawPictogram, or its button stays bare; one added before NewPage
// belongs in DrawIcon.
bool IsPictogram(MenuResIcon icon) {
    return icon == MenuResIcon::Delete || icon >= MenuResIcon::NewPage;
}

// ---- Looks -----------------------------------------------------------------------------------
const Rgb kWhite{255, 255, 255};
const Rgb kInk{16, 20, 40};
const Rgb kOuter{24, 30, 40};
const Rgb kHighlight{0, 255, 247};

void DrawButton(Canvas &cv, const MenuResEntry &e, char variant) {
    // For a swatch the entry's colour is what the icon shows, so the button itself takes the
    // common face colour.
    const Rgb base = FromHex(e.icon == MenuResIcon::Swatch ? menures::kFace : e.colour);
    Rgb top = Shift(base, 36), bottom = Shift(base, -18);
    if (variant == 'F') {
        top = Shift(base, 70);
        bottom = Shift(base, 16);
    } else if (variant == 'S') {
        // Pressed, the gradient turns over: the top is now darker than the bottom, which together
        // with the swapped bevel makes the button look sunken.
        top = Shift(base, -40);
        bottom = Shift(base, -12);
    }
    for (int y = 0; y < cv.h; y++)
        cv.Fill(0, y, cv.w, y + 1, Mix(top, bottom, y, std::max(1, cv.h - 1)));
    cv.Bevel(0, kOuter, kOuter);
    if (variant == 'S') {
        cv.Bevel(1, Shift(base, -60), Shift(base, 40));
    } else {
        cv.Bevel(1, Shift(base, 100), Shift(base, -50));
        if (variant == 'F' && cv.w > 6 && cv.h > 6)
            cv.Bevel(2, kHighlight, kHighlight);
    }
    // The pressed picture moves its contents one pixel right and down, in step with the sunken
    // edge.
    const int d = variant == 'S' ? 1 : 0;
    const Rgb ink = variant == 'S' ? Rgb{255, 236, 150} : kWhite;
    // Pictograms must be sorted out first, since DrawIcon draws nothing for them. They bring their
    // own palette, so the ink colour reaches only icons and captions.
    if (IsPictogram(e.icon))
        DrawPictogram(cv, e.icon, d, d);
    else if (e.icon != MenuResIcon::None)
        DrawIcon(cv, e.icon, ink, e.colour, d, d);
    else
        DrawCentredCaption(cv, MenuResCaption(e), ink, kInk, d, d, MenuResButtonCaptionScale(e));
}

void DrawCaptionPicture(Canvas &cv, const MenuResEntry &e) {
    const int scale = MenuResCaptionScale(e);
    // Nothing is filled beforehand, so everything around the letters stays at the canvas's initial
    // black.
    DrawText(cv, 3, 3, MenuResCaption(e), scale, FromHex(e.colour));
}

// Grey around 128: a raised plate with a soft bevel, rounded at the top corners.
void DrawShade(Canvas &cv) {
    cv.Fill(0, 0, cv.w, cv.h, {128, 128, 128});
    cv.Fill(2, 2, cv.w - 2, cv.h - 2, {140, 140, 140});
    cv.Bevel(0, {200, 200, 200}, {56, 56, 56});
    cv.Bevel(1, {172, 172, 172}, {88, 88, 88});
    // The two top corners are put back to neutral grey after the bevels, which would otherwise
    // paint over them.
    cv.Set(0, 0, {128, 128, 128});
    cv.Set(cv.w - 1, 0, {128, 128, 128});
}

void DrawBackdrop(Canvas &cv, const MenuResEntry &e) {
    const Rgb base = FromHex(e.colour);
    for (int y = 0; y < cv.h; y++)
        cv.Fill(0, y, cv.w, y + 1, Mix(Shift(base, 18), Shift(base, -14), y, std::max(1, cv.h - 1)));
    // Dark at the top left and light at the bottom right, so the plate looks recessed. DrawPicture
    // and DrawStamp build on this ground.
    cv.Bevel(0, Shift(base, -30), Shift(base, 40));
}

void DrawChecker(Canvas &cv) {
    // About eight cells along the shorter side, each at least four pixels: 64 by 48 gives cells of
    // 6.
    const int cell = std::max(4, std::min(cv.w, cv.h) / 8);
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++)
            cv.Set(x, y, (x / cell + y / cell) % 2 ? Rgb{204, 208, 214} : Rgb{240, 242, 246});
}

// The menu background tile: a quiet blue-grey weave; every term repeats within the tile, so
// the tiles join without a seam.
void DrawTexture(Canvas &cv) {
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            // The grain is computed from the coordinates instead of a random generator, so each
            // run yields the same tile. The unsigned products are meant to wrap around.
            uint32_t hsh = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            hsh = (hsh ^ (hsh >> 13)) * 1274126177u;
            // Spreads the top byte over -4 to 4; 200 leaves a remainder of 2 and gives -2.
            int v = int(hsh >> 24) % 9 - 4;
            // Darkens two sets of diagonals, one every 16 pixels each way. They carry on across
            // the tile's edges only while its width and height are multiples of 16.
            if ((x + y) % 16 == 0 || (x - y + 64) % 16 == 0)
                v -= 6;
            cv.Set(x, y, Shift({66, 76, 96}, v));
        }
}

void DrawPicture(Canvas &cv, const MenuResEntry &e) {
    DrawBackdrop(cv, e);
    // A raised ring just inside the backdrop's recessed one, which together look like a frame.
    cv.Bevel(1, Shift(FromHex(e.colour), 70), Shift(FromHex(e.colour), -40));
    DrawCentredCaption(cv, MenuResCaption(e), kWhite, kInk, 0, 0);
}

// Bars that frame the canvas: opaque for either drawer (blue at least 212), lit on the side
// that faces the page.
void DrawEditBar(Canvas &cv, const MenuResEntry &e) {
    // The longer side tells the direction of the bar, and the gradient runs across its thickness.
    const bool horizontal = cv.w > cv.h;
    const int n = horizontal ? cv.h : cv.w;
    for (int i = 0; i < n; i++) {
        // Blue rises from 214 to 244 and never dips below its start. Other colours chosen here
        // must keep blue high enough for the bar to stay opaque.
        const Rgb c = Mix(Rgb{44, 70, 214}, Rgb{96, 136, 244}, i, std::max(1, n - 1));
        if (horizontal)
            cv.Fill(0, i, cv.w, i + 1, c);
        else
            cv.Fill(i, 0, i + 1, cv.h, c);
    }
    const Rgb edge{170, 200, 255};
    // The side is read from the eighth character of the stem, so renaming these entries moves the
    // lit edge. Anything other than L, R or T is treated as a bottom bar.
    const char side = e.stem[7]; // L, R, T or B
    if (side == 'L')
        cv.Fill(cv.w - 1, 0, cv.w, cv.h, edge);
    else if (side == 'R')
        cv.Fill(0, 0, 1, cv.h, edge);
    else if (side == 'T')
        cv.Fill(0, cv.h - 1, cv.w, cv.h, edge);
    else
        cv.Fill(0, 0, cv.w, 1, edge);
}

void DrawStamp(Canvas &cv, const MenuResEntry &e) {
    DrawBackdrop(cv, e);
    const Rgb line = Shift(FromHex(e.colour), 60);
    // Dashes of two pixels with gaps of two, set six pixels in from the edges.
    for (int x = 6; x < cv.w - 6; x += 4) {
        cv.Fill(x, 6, x + 2, 7, line);
        cv.Fill(x, cv.h - 7, x + 2, cv.h - 6, line);
    }
    for (int y = 6; y < cv.h - 6; y += 4) {
        cv.Fill(6, y, 7, y + 2, line);
        cv.Fill(cv.w - 7, y, cv.w - 6, y + 2, line);
    }
    DrawCentredCaption(cv, MenuResCaption(e), Shift(FromHex(e.colour), 120), kInk, 0, 0);
}

// The size comes from the table entry, and the look picks the routine. Only buttons use variant. A
// new look needs a case here, or its picture comes out black.
Canvas Draw(const MenuResEntry &e, char variant) {
    int w = 0, h = 0;
    MenuResPictureSize(e, &w, &h);
    Canvas cv(w, h);
    switch (e.look) {
    case MenuResLook::Button:
        DrawButton(cv, e, variant);
        break;
    case MenuResLook::Label:
    case MenuResLook::Title:
        DrawCaptionPicture(cv, e);
        break;
    case MenuResLook::TabShade:
    case MenuResLook::PlateShade:
        DrawShade(cv);
        break;
    case MenuResLook::Backdrop:
        DrawBackdrop(cv, e);
        break;
    case MenuResLook::Checker:
        DrawChecker(cv);
        break;
    case MenuResLook::Texture:
        DrawTexture(cv);
        break;
    case MenuResLook::Picture:
        DrawPicture(cv, e);
        break;
    case MenuResLook::EditBar:
        DrawEditBar(cv, e);
        break;
    case MenuResLook::Stamp:
        DrawStamp(cv, e);
        break;
    }
    return cv;
}

bool Save(const Canvas &cv, const std::string &path, bool jpeg) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = cv.w;
    b.height = cv.h;
    b.bitsPerPixel = 24;
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in 16.
    // The zeroed allocation keeps the padding bytes the same from run to run.
    b.bytesPerLine = (cv.w * 3 + 3) & ~3;
    // Row 0 is the top one, as in Canvas, so the rows are copied without flipping.
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * cv.h);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            const uint8_t *s = &cv.rgb[(size_t(y) * cv.w + x) * 3];
            uint8_t *d = p + size_t(y) * b.bytesPerLine + x * 3;
            // The canvas holds red first, the bitmap blue first, so the outer two bytes change
            // places.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    GlobalUnlock(b.pixels);
    const int rc = L_SaveBitmap(path.c_str(), &b, jpeg ? FILE_JPEG : FILE_BMP, 24, jpeg ? 10 : 0);
    // Runs before the result is looked at, so the bitmap is released after a failed write too.
    L_FreeBitmap(&b);
    return rc == KIT_SUCCESS;
}

} // namespace

// Returns 2 for wrong usage, 1 at the first folder or file that fails, and 0 when the whole table
// is written. Pictures written before a failure stay on disk.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: menures_gen <MENURES folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    int written = 0;
    for (const MenuResEntry &e : kMenuResTable) {
        // An entry with an empty folder name goes straight into the root.
        const fs::path folder = *e.folder ? root / e.folder : root;
        std::error_code ec;
        // A folder that already exists is not an error, so entries may share one and the tool can
        // be run again over its own output. With ec passed in, a failure is reported below instead
        // of thrown.
        fs::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "menures_gen: cannot create %s\n", folder.c_str());
            return 1;
        }
        // The comparison ignores case, and any other extension is written as BMP.
        const bool jpeg = strcasecmp(e.extension, ".JPG") == 0;
        const bool button = e.look == MenuResLook::Button;
        // For buttons each letter is both the look to draw and the suffix of the file name: a stem
        // ABC with .BMP gives ABCN.BMP, ABCF.BMP and ABCS.BMP. The dash only makes the loop run
        // once for the other looks and never gets into a name.
        for (char variant : std::string(button ? "NFS" : "-")) {
            const std::string file =
                std::string(e.stem) + (button ? std::string(1, variant) : "") + e.extension;
            if (!Save(Draw(e, variant), (folder / file).string(), jpeg)) {
                std::fprintf(stderr, "menures_gen: cannot write %s\n", (folder / file).c_str());
                return 1;
            }
            written++;
        }
    }
    std::printf("menures_gen: %d pictures in %s\n", written, root.c_str());
    return 0;
}
