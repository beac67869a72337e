// Draws the catalogue source pictures of SYS\OBJIN, OBJOUT, PROGEFT and PAGETYPE from the table
// in tools/catalog_table.h and writes them as small JPEG pictures with the imaging layer's
// writer. The build runs it into the program folder:
//   catalog_gen <program folder>/SYS
// The catalogues keep only a picture's blue channel (tinted), so everything that matters is
// drawn in blue levels: dark old page, light new page, white arrows and captions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "tools/catalog_table.h"
#include "tools/pixel_font.h"

namespace {

using catalog_table::Look;
using catalog_table::Picture;
namespace ct = catalog_table;

// Rows 24 to 147 hold the page, so 32 rows stay free under it for the caption; a change to kPageY
// or kPageH moves the caption too.
constexpr int kWidth = 236, kHeight = 180;
// The page inside the picture, and the object inside the page for the object effects.
constexpr int kPageX = 16, kPageY = 24, kPageW = 204, kPageH = 124;
constexpr double kPi = 3.14159265358979323846;
// Shows compares positions in 0..1 with this: a plain wipe to the right gives the new page 92 of
// the 204 columns.
constexpr double kShare = 0.45; // how far a transition has come in its picture

// Components are ints but Canvas::Set narrows each to a byte, so they have to stay within 0..255.
struct Rgb {
    int r, g, b;
};
constexpr Rgb kGround{12, 16, 40};
constexpr Rgb kOld{40, 48, 96};
constexpr Rgb kNew{150, 190, 230};
constexpr Rgb kNewEdge{90, 130, 180};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNumber{200, 200, 120};

// Pixels lie row by row from the top, three bytes each in red, green, blue order and with no
// padding between rows; SaveJpeg reads them by the same formula.
struct Canvas {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(kWidth) * kHeight * 3, 0);
    void Set(int x, int y, Rgb c) {
        // The only bounds check of the canvas. Fill, Line, Arrow and Text all end up here, so they
        // may be given coordinates past the edges and simply lose those pixels.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return;
        uint8_t *p = &rgb[(size_t(y) * kWidth + x) * 3];
        p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
    }
    // x1 and y1 are exclusive, so a width can be added straight to the start, and an empty or
    // reversed range draws nothing.
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                Set(x, y, c);
    }
    void Line(double x0, double y0, double x1, double y1, int thick, Rgb c) {
        // Counting along the longer axis moves less than a pixel per step, which leaves no gaps.
        // The + 1 also keeps steps above zero, so a line whose ends coincide doesn't divide by
        // zero.
        const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; i++) {
            const double t = double(i) / steps;
            const int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
            // A square brush round the point: thick 3 covers x - 1 to x + 1, thick 1 just x.
            Fill(x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, c);
        }
    }
    // An arrow from (x0, y0) to (x1, y1) with its head at the end.
    void Arrow(double x0, double y0, double x1, double y1, Rgb c = kWhite) {
        Line(x0, y0, x1, y1, 3, c);
        // The head is two 9 pixel strokes running back from the tip, 0.5 radians either side of
        // the shaft. For an arrow to the right they end about 8 pixels back and 4 above or below.
        const double a = std::atan2(y1 - y0, x1 - x0), head = 9;
        Line(x1, y1, x1 - head * std::cos(a - 0.5), y1 - head * std::sin(a - 0.5), 3, c);
        Line(x1, y1, x1 - head * std::cos(a + 0.5), y1 - head * std::sin(a + 0.5), 3, c);
    }
    void Text(int x, int y, const std::string &text, int scale, Rgb c) {
        // The advance of 6 * scale is five glyph columns and one blank. It sits in the loop header
        // so that a character without a glyph still takes its space; the width sums in DrawPicture
        // count on that.
        for (size_t i = 0; i < text.size(); i++, x += 6 * scale) {
            const Glyph *g = FindGlyph(text[i]);
            if (!g)
                continue;
            for (int r = 0; r < 7; r++)
                for (int k = 0; k < 5; k++)
                    if (g->rows[r] >> (4 - k) & 1)
                        Fill(x + k * scale, y + r * scale, x + (k + 1) * scale, y + (r + 1) * scale, c);
        }
    }
};

// A repeatable noise value in 0..1 for a cell: equal inputs give equal results, so the pictures
// don't change from run to run. The arithmetic is unsigned, so overflow wraps and negative inputs
// are fine.
double Hash(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Position along a direction, 0 where the motion starts and 1 where it ends.
double Along(int dir, double u, double v) {
    // With kLeft a point at u = 0.9 gives 0.1, since that motion starts at the right edge.
    // Directions without a case are measured like kRight.
    switch (dir) {
    case ct::kLeft:
        return 1 - u;
    case ct::kUp:
        return 1 - v;
    case ct::kDown:
        return v;
    default:
        return u;
    }
}

// 1 where the new page already shows, at (u, v) of the page (0..1 each).
bool Shows(const Picture &p, double u, double v) {
    // Offsets from the page centre, -0.5 to 0.5, with cy growing downwards.
    const double cx = u - 0.5, cy = v - 0.5;
    switch (p.look) {
    case Look::Cut:
        return true;
    case Look::Wipe:
        return Along(p.dir, u, v) < kShare;
    case Look::Diagonal: {
        // The sum is 1 at the middles of the left and right edges, 0.5 at the centre and 0 at the
        // middles of the top and bottom edges, so the new page comes in from the sides.
        if (p.dir == 4) // fronts closing on the middles of the top and bottom edges
            return std::fabs(cx) + (0.5 - std::fabs(cy)) > 1 - kShare;
        // dir picks the corner where the new page begins: 0 top left, 1 top right, 2 bottom right,
        // 3 bottom left. a and b are the distances from it, and their mean is 1 at the opposite
        // corner.
        const double a = p.dir == 0 || p.dir == 3 ? u : 1 - u, b = p.dir <= 1 ? v : 1 - v;
        return (a + b) / 2 < kShare;
    }
    case Look::Fan: {
        // The pivot is the middle of the bottom edge for kUp, otherwise the middle of the top
        // edge. ay is never negative, so the angle stays within half a turn and t within 0..1.
        const double ay = p.dir == ct::kUp ? 1 - v : v;
        double t = std::atan2(ay, cx) / kPi; // 0 right .. 1 left
        if (p.dir2 == ct::kCcw)
            t = 1 - t;
        return t < kShare;
    }
    case Look::Clock: {
        // Without a direction the page falls into thin wedges about 1/12 radian wide, each shown
        // or not by its hash. The 7 is just a fixed second input.
        if (p.dir == ct::kNone)
            return Hash(int(std::atan2(cy, cx) * 12), 7) < kShare;
        // Swapping the arguments and negating cy puts zero straight up and makes the angle grow
        // clockwise: right of the centre gives 0.25, left of it -0.25.
        double t = std::atan2(cx, -cy) / (2 * kPi); // clockwise from 12
        if (p.dir2 != ct::kUp)
            t += 0.5; // from 6 o'clock
        // Brings the angle back into 0..1 before it is compared or mirrored: the -0.25 left of the
        // centre becomes 0.75.
        t -= std::floor(t);
        if (p.dir == ct::kCcw)
            t = 1 - t;
        return t < kShare;
    }
    case Look::Dissolve: {
        // Truncating to a 16 by 10 grid gives all pixels of a block the same hash, so whole blocks
        // dissolve rather than single pixels.
        const int cu = int(u * 16), cv = int(v * 10);
        const double bias = p.dir == ct::kNone ? 0.5 : 1 - Along(p.dir, u, v);
        // 1 - bias is the position along the motion. At its start nearly every block shows, and
        // from 0.75 on none does, as 0.75 * 0.8 already makes 0.6. Without a direction the second
        // term is 0.4, which leaves blocks with a hash under a third.
        return Hash(cu, cv) * 0.6 + (1 - bias) * 0.8 < 0.6;
    }
    case Look::Blinds: {
        // Eight slats, side by side for kRight and stacked otherwise; the fraction of f is the
        // place within a slat.
        const double f = p.dir == ct::kRight ? u * 8 : v * 8;
        return f - std::floor(f) < kShare;
    }
    case Look::Checker: {
        const int cu = int(u * 8), cv = int(v * 6);
        // The first 30 percent along the motion is wholly new; past that only alternate squares of
        // the 8 by 6 board are.
        return (cu + cv) % 2 == 0 || Along(p.dir, u, v) < 0.3;
    }
    case Look::Rings: {
        // The page is cut into 4 by 3 tiles with a small box in each: r is 0 at the middle of a
        // tile and 1 on its rim.
        const double fu = u * 4 - std::floor(u * 4) - 0.5, fv = v * 3 - std::floor(v * 3) - 0.5;
        const double r = std::max(std::fabs(fu), std::fabs(fv)) * 2;
        return p.dir == ct::kOut ? r < kShare : r > 1 - kShare;
    }
    case Look::Box: {
        // dir2 == 1 gives a diamond, where r reaches 1 only in the corners and 0.5 at the middles
        // of the edges; otherwise r is 1 all along the edge and the shape is a rectangle.
        const double r =
            p.dir2 == 1 ? (std::fabs(cx) + std::fabs(cy)) : std::max(std::fabs(cx), std::fabs(cy)) * 2;
        return p.dir == ct::kOut ? r < kShare : r > 1 - kShare;
    }
    case Look::Split: {
        // Distance from the middle line, 0 there and 1 at the two edges: kOut opens from the
        // middle, other values close in from both edges.
        const double d = (p.dir2 == ct::kRight ? std::fabs(cx) : std::fabs(cy)) * 2;
        return p.dir == ct::kOut ? d < kShare : d > 1 - kShare;
    }
    case Look::Stripes: {
        // f counts stripes and its fraction is the place within one. The fabs terms swing between
        // 0 and 0.5 to make jagged edges: 8 teeth down the page for dir 2, 10 across for dir 3.
        // Other values give straight slanted stripes, leaning one way for 0 and the other way for
        // the rest.
        double f = 0;
        if (p.dir == 2)
            f = u * 3 + std::fabs(v * 8 - std::floor(v * 8) - 0.5);
        else if (p.dir == 3)
            f = v * 4 + std::fabs(u * 10 - std::floor(u * 10) - 0.5) * 0.8;
        else
            f = (p.dir == 0 ? u + v : 1 - u + v) * 4;
        return f - std::floor(f) < kShare;
    }
    case Look::Corners: {
        // 0 at the centre and 1 on the page edge: kIn gives the new page the outer frame, other
        // values the middle.
        const double d = std::max(std::fabs(cx), std::fabs(cy)) * 2;
        return p.dir == ct::kIn ? d > 1 - kShare : d < 1 - kShare;
    }
    case Look::Bands: {
        const bool across = p.dir2 == ct::kRight;
        const int band = int((across ? v : u) * 6);
        const double t = across ? u : v;
        // Odd bands fill from the low side and even ones from the far side, each over 0.45 / 1.5 =
        // 0.3 of its length, so neighbours interlock.
        return band % 2 ? t < kShare / 1.5 : t > 1 - kShare / 1.5;
    }
    default:
        // Zoom ends here too: the page is painted wholly old and DrawPageSnapshot lays the small
        // new page over it.
        return false;
    }
}

// The zoom's small page at anchor a (0 centre, then round the page from the top right).
void ZoomRect(int anchor, double scale, int *x, int *y, int *w, int *h) {
    // Shares of the free space left of and above the small page. Anchor 3 at scale 0.4 gives 81 by
    // 49 pixels at (139, 99), which touches the page's right and bottom edges. The anchor must not
    // be negative, as % 9 would then leave a negative index.
    static const double kAx[9] = {0.5, 1, 1, 1, 0.5, 0, 0, 0, 0.5};
    static const double kAy[9] = {0.5, 0, 0.5, 1, 1, 1, 0.5, 0, 0};
    *w = int(kPageW * scale), *h = int(kPageH * scale);
    *x = kPageX + int((kPageW - *w) * kAx[anchor % 9]);
    *y = kPageY + int((kPageH - *h) * kAy[anchor % 9]);
}

void DrawPageSnapshot(Canvas &cv, const Picture &p) {
    for (int y = 0; y < kPageH; y++)
        for (int x = 0; x < kPageW; x++) {
            // Sampling at pixel centres keeps u and v strictly between 0 and 1, so cell numbers
            // such as int(u * 8) never reach 8.
            const bool shown = Shows(p, (x + 0.5) / kPageW, (y + 0.5) / kPageH);
            cv.Set(kPageX + x, kPageY + y, shown ? kNew : kOld);
        }
    const double mx = kPageX + kPageW / 2.0, my = kPageY + kPageH / 2.0;
    if (p.look == Look::Zoom) {
        int x, y, w, h;
        ZoomRect(p.dir, 0.4, &x, &y, &w, &h);
        cv.Fill(x, y, x + w, y + h, kNew);
        int X, Y, W, H;
        ZoomRect(p.dir, 0.9, &X, &Y, &W, &H);
        const double sx = x + w / 2.0, sy = y + h / 2.0;
        const bool in = p.dir2 == ct::kIn;
        // Arrows along the corners of the growing (or shrinking) page.
        for (int k = 0; k < 4; k++) {
            const double ax = k % 2 ? x + w : x, ay = k / 2 ? y + h : y;
            const double bx = k % 2 ? X + W - 2 : X + 2, by = k / 2 ? Y + H - 2 : Y + 2;
            // Where both rectangles share the anchored corner the two points are about 3 pixels
            // apart, and an arrow head would be longer than its shaft.
            if (std::hypot(bx - ax, by - ay) < 12)
                continue;
            if (in)
                cv.Arrow(ax, ay, bx, by);
            else
                cv.Arrow(bx, by, ax, ay);
        }
        (void)sx, (void)sy;
        // Leaves before the switch on the direction, because p.dir holds an anchor number for a
        // zoom.
        return;
    }
    // Arrows of the front's motion where it has one.
    const int dir =
        p.look == Look::Wipe || p.look == Look::Dissolve || p.look == Look::Checker ? p.dir : ct::kNone;
    switch (dir) {
    case ct::kRight:
        cv.Arrow(mx - 50, my, mx + 50, my);
        break;
    case ct::kLeft:
        cv.Arrow(mx + 50, my, mx - 50, my);
        break;
    case ct::kDown:
        cv.Arrow(mx, my - 40, mx, my + 40);
        break;
    case ct::kUp:
        cv.Arrow(mx, my + 40, mx, my - 40);
        break;
    default:
        break;
    }
    // For kRight this arrow runs from 50 right of the middle back to the middle, 14 pixels below
    // the main one and half as long.
    if (p.look == Look::Wipe && p.dir2 == 3) // a rebound: back a little
        cv.Arrow(mx + (dir == ct::kRight  ? 50
                       : dir == ct::kLeft ? -50
                                          : 0),
                 my + 14 +
                     (dir == ct::kDown ? 40
                      : dir == ct::kUp ? -40
                                       : 0),
                 mx, my + 14);
}

// An object on the page, part shown as the effect has it half-way.
void DrawObjectSnapshot(Canvas &cv, const Picture &p, bool hide) {
    cv.Fill(kPageX, kPageY, kPageX + kPageW, kPageY + kPageH, kOld);
    // Centred on the page: 62 + 80 + 62 is its width and 32 + 60 + 32 its height. The offsets have
    // to follow if the page or object size changes.
    const int ox = kPageX + 62, oy = kPageY + 32, ow = 80, oh = 60;
    // The object's own place, outlined.
    for (int x = ox; x < ox + ow; x += 4) {
        // Every fourth pixel makes a dotted outline. It is drawn first, so the object covers it
        // where it already shows and the dots mark the rest.
        cv.Set(x, oy, kNewEdge), cv.Set(x, oy + oh - 1, kNewEdge);
    }
    for (int y = oy; y < oy + oh; y += 4) {
        cv.Set(ox, y, kNewEdge), cv.Set(ox + ow - 1, y, kNewEdge);
    }
    const double mx = ox + ow / 2.0, my = oy + oh / 2.0;
    if (p.look == Look::Wipe) {
        Picture inside = p;
        // u and v run over the object here, not the page, so Shows wipes the object within its own
        // outline.
        for (int y = 0; y < oh; y++)
            for (int x = 0; x < ow; x++)
                if (Shows(inside, (x + 0.5) / ow, (y + 0.5) / oh))
                    cv.Set(ox + x, oy + y, kNew);
    } else if (p.look == Look::Zoom) {
        // The object at 32 by 24 pixels, with arrows between its corners and those of the outline,
        // outwards for a show and inwards for a hide.
        cv.Fill(int(mx) - 16, int(my) - 12, int(mx) + 16, int(my) + 12, kNew);
        for (int k = 0; k < 4; k++) {
            const double ax = mx + (k % 2 ? 16 : -16), ay = my + (k / 2 ? 12 : -12);
            const double bx = k % 2 ? ox + ow - 2 : ox + 2, by = k / 2 ? oy + oh - 2 : oy + 2;
            if (hide)
                cv.Arrow(bx, by, ax, ay);
            else
                cv.Arrow(ax, ay, bx, by);
        }
        return;
    } else if (p.dir == ct::kNone) {
        // No motion to draw: a show has the whole object in place, a hide leaves the empty
        // outline.
        if (!hide)
            cv.Fill(ox, oy, ox + ow, oy + oh, kNew);
        return;
    } else {
        // Growing or moving: the object part-way, stretched from its page edge for the stage kinds.
        const bool stretched = p.dir2 >= 3;
        // The shape depends on dir2. For kRight the object's place is x 78 to 158; a plain move
        // draws it 40 pixels back at 38 to 118, 1 draws the half 78 to 118, and 3 or more
        // stretches it from the page edge, 16 to 158.
        int x0 = ox, y0 = oy, x1 = ox + ow, y1 = oy + oh;
        switch (p.dir) {
        case ct::kRight:
            x0 = stretched ? kPageX : ox - 40;
            x1 = p.dir2 == 1 ? ox + ow / 2 : (stretched ? ox + ow : ox + ow - 40);
            break;
        case ct::kLeft:
            x1 = stretched ? kPageX + kPageW : ox + ow + 40;
            x0 = p.dir2 == 1 ? ox + ow / 2 : (stretched ? ox : ox + 40);
            break;
        case ct::kDown:
            y0 = stretched ? kPageY : oy - 24;
            y1 = p.dir2 == 1 ? oy + oh / 2 : (stretched ? oy + oh : oy + oh - 24);
            break;
        case ct::kUp:
            y1 = stretched ? kPageY + kPageH : oy + oh + 24;
            y0 = p.dir2 == 1 ? oy + oh / 2 : (stretched ? oy : oy + 24);
            break;
        default:
            break;
        }
        // The switch above also set the trailing side 40 or 24 pixels back for this kind, so that
        // side has to be put back on the outline.
        if (p.dir2 == 1) { // edge grow: from the object's own edge
            if (p.dir == ct::kRight)
                x0 = ox;
            if (p.dir == ct::kLeft)
                x1 = ox + ow;
            if (p.dir == ct::kDown)
                y0 = oy;
            if (p.dir == ct::kUp)
                y1 = oy + oh;
        }
        // With the present offsets nothing passes the page edge (38 against 16 across, 32 against
        // 24 down); the clamp matters if they grow.
        x0 = std::max(x0, kPageX), y0 = std::max(y0, kPageY);
        x1 = std::min(x1, kPageX + kPageW), y1 = std::min(y1, kPageY + kPageH);
        cv.Fill(x0, y0, x1, y1, kNew);
        if (p.dir2 == 5) // unrolled: a rolled edge
            for (int k = 0; k < 3; k++)
                cv.Fill(p.dir == ct::kRight ? x1 - 6 + 2 * k : x0, p.dir == ct::kDown ? y1 - 6 + 2 * k : y0,
                        p.dir == ct::kRight ? x1 - 5 + 2 * k : x1, p.dir == ct::kDown ? y1 - 5 + 2 * k : y1,
                        kNewEdge);
    }
    // Only the arrow turns round for a hide; the part of the object drawn above is the same for
    // both.
    int dir = p.dir;
    if (hide) // a hide runs the other way
        dir = dir == ct::kRight  ? ct::kLeft
              : dir == ct::kLeft ? ct::kRight
              : dir == ct::kUp   ? ct::kDown
                                 : ct::kUp;
    switch (dir) {
    case ct::kRight:
        cv.Arrow(mx - 40, my, mx + 40, my);
        break;
    case ct::kLeft:
        cv.Arrow(mx + 40, my, mx - 40, my);
        break;
    case ct::kDown:
        cv.Arrow(mx, my - 30, mx, my + 30);
        break;
    case ct::kUp:
        cv.Arrow(mx, my + 30, mx, my - 30);
        break;
    default:
        break;
    }
}

// Arrow of dir through the rectangle (x, y, w, h) of the page.
void PartArrow(Canvas &cv, int dir, double x, double y, double w, double h, Rgb c = kOld) {
    // Reaches 35 percent of the part either side of its middle, so arrows in neighbouring parts
    // keep apart.
    const double mx = x + w / 2, my = y + h / 2, ax = w * 0.35, ay = h * 0.35;
    switch (dir) {
    case ct::kRight:
        cv.Arrow(mx - ax, my, mx + ax, my, c);
        break;
    case ct::kLeft:
        cv.Arrow(mx + ax, my, mx - ax, my, c);
        break;
    case ct::kDown:
        cv.Arrow(mx, my - ay, mx, my + ay, c);
        break;
    case ct::kUp:
        cv.Arrow(mx, my + ay, mx, my - ay, c);
        break;
    default:
        break;
    }
}

// A value that isn't one of the four directions comes back unchanged.
int Opposite(int dir) {
    switch (dir) {
    case ct::kRight:
        return ct::kLeft;
    case ct::kLeft:
        return ct::kRight;
    case ct::kUp:
        return ct::kDown;
    case ct::kDown:
        return ct::kUp;
    default:
        return dir;
    }
}

// The page (white, with a few blue shapes) and arrows for the motion of its parts.
void DrawActSnapshot(Canvas &cv, const Picture &p) {
    cv.Fill(kPageX, kPageY, kPageX + kPageW, kPageY + kPageH, kWhite);
    cv.Fill(kPageX + 14, kPageY + 12, kPageX + 70, kPageY + 50, kNew);
    cv.Fill(kPageX + 120, kPageY + 70, kPageX + 190, kPageY + 112, kOld);
    const bool vertical = p.dir == ct::kUp || p.dir == ct::kDown;
    const double X = kPageX, Y = kPageY, W = kPageW, H = kPageH;
    // Draws the parts - 1 cuts between equal parts, as upright lines when columns is true; one
    // part draws none.
    auto lines = [&](int parts, bool columns) {
        for (int k = 1; k < parts; k++) {
            if (columns)
                cv.Line(X + W * k / parts, Y, X + W * k / parts, Y + H - 1, 1, kOld);
            else
                cv.Line(X, Y + H * k / parts, X + W - 1, Y + H * k / parts, 1, kOld);
        }
    };
    switch (p.look) {
    case Look::Roll:
    case Look::Bounce: {
        // dir2 is a code here, not a direction: 1, 2 and 9 move everything the same way, negative
        // values move parts against each other.
        const int parts = p.dir2;
        if (parts == 1 || parts == 9) {
            PartArrow(cv, p.dir, X, Y, W, H);
        } else if (parts == 2) { // halves moving the same way, each within itself
            // The cut lies across the motion, so a sideways motion gets a left and a right half
            // and a vertical one an upper and a lower.
            lines(2, !vertical);
            for (int k = 0; k < 2; k++)
                vertical ? PartArrow(cv, p.dir, X, Y + H * k / 2, W, H / 2)
                         : PartArrow(cv, p.dir, X + W * k / 2, Y, W / 2, H);
        } else if (parts == -2 || parts == -20 || parts == -3 || parts == -30) {
            // Parts moving in alternate directions (-20: halves across the motion, -30 only the
            // outer thirds).
            const int n = parts == -2 || parts == -20 ? 2 : 3;
            // When across is set the parts lie side by side along the motion's path: -3 with
            // kRight gives three rows going right, left, right. For -2 the halves follow one
            // another instead, so their arrows meet or part.
            const bool across = parts == -20 || parts == -3 || parts == -30;
            const bool columns = vertical ? across : !across;
            lines(n, columns);
            for (int k = 0; k < n; k++) {
                if (parts == -30 && k == 1)
                    continue;
                const int d = k % 2 ? Opposite(p.dir) : p.dir;
                if (columns)
                    PartArrow(cv, d, X + W * k / n, Y, W / n, H);
                else
                    PartArrow(cv, d, X, Y + H * k / n, W, H / n);
            }
        } else if (parts == -4) {
            lines(2, true), lines(2, false);
            // Quarters count from the top left by rows, so 0 and 3 are one diagonal and 1 and 2,
            // which go the opposite way, the other.
            for (int k = 0; k < 4; k++)
                PartArrow(cv, (k == 0 || k == 3) ? p.dir : Opposite(p.dir), X + W * (k % 2) / 2,
                          Y + H * (k / 2) / 2, W / 2, H / 2);
        }
        if (p.look == Look::Bounce) // and back
            cv.Arrow(X + W - 16, Y + H - 10, X + W - 16 - (vertical ? 0 : 1), Y + H - 30, kNewEdge);
        if (parts == 9)
            cv.Text(int(X + 6), int(Y + H - 14), "1 2 3 4", 1, kOld);
        break;
    }
    case Look::Turn: {
        lines(p.dir2 == 4 ? 2 : 3, true), lines(p.dir2 == 4 ? 2 : 3, false);
        const double cx = X + W / 2, cy = Y + H / 2, r = 40;
        // y grows downwards, so a rising angle turns clockwise on the picture: from -2.4 (upper
        // left) over the top and right to 0.8 (lower right). The other direction takes the same
        // arc backwards.
        const double from = p.dir == ct::kCw ? -2.4 : 0.8, to = p.dir == ct::kCw ? 0.8 : -2.4;
        double px = cx + r * std::cos(from), py = cy + r * std::sin(from);
        for (int i = 1; i <= 24; i++) {
            const double a = from + (to - from) * i / 24;
            const double nx = cx + r * std::cos(a), ny = cy + r * std::sin(a);
            // Only the last of the 24 short pieces is an arrow, so its head follows the end of the
            // curve.
            if (i == 24)
                cv.Arrow(px, py, nx, ny, kOld);
            else
                cv.Line(px, py, nx, ny, 3, kOld);
            px = nx, py = ny;
        }
        break;
    }
    case Look::Circuit: {
        // Insets of a sixth or a quarter put the path through the middles of the outer cells of a
        // 3 by 3 or 2 by 2 grid.
        const double inset = p.dir2 == 3 ? W / 6 : W / 4, insetY = p.dir2 == 3 ? H / 6 : H / 4;
        const double l = X + inset, r = X + W - inset, t = Y + insetY, b = Y + H - insetY;
        if (p.dir == ct::kCw) {
            cv.Arrow(l, b, l, t, kOld), cv.Arrow(l, t, r, t, kOld), cv.Arrow(r, t, r, b, kOld),
                cv.Arrow(r, b, l, b, kOld);
        } else {
            cv.Arrow(l, t, l, b, kOld), cv.Arrow(l, b, r, b, kOld), cv.Arrow(r, b, r, t, kOld),
                cv.Arrow(r, t, l, t, kOld);
        }
        break;
    }
    case Look::Flip: {
        const bool columns = p.dir2 == ct::kRight;
        lines(8, columns);
        // Strips are taken in pairs: a and b are the middles of two neighbours, and the two arrows
        // between them show the pair changing places.
        for (int k = 0; k < 8; k += 2) {
            const double a = columns ? X + W * (k + 0.5) / 8 : Y + H * (k + 0.5) / 8;
            const double b = columns ? X + W * (k + 1.5) / 8 : Y + H * (k + 1.5) / 8;
            if (columns) {
                cv.Arrow(a, Y + H / 2 - 8, b, Y + H / 2 - 8, kOld);
                cv.Arrow(b, Y + H / 2 + 8, a, Y + H / 2 + 8, kOld);
            } else {
                cv.Arrow(X + W / 2 - 10, a, X + W / 2 - 10, b, kOld);
                cv.Arrow(X + W / 2 + 10, b, X + W / 2 + 10, a, kOld);
            }
        }
        break;
    }
    case Look::Shuffle: {
        const bool rows = vertical;
        lines(5, !rows);
        // Any dir2 but zero makes the halves move towards the middle, and p.dir then only decides
        // between rows and columns.
        if (p.dir2) { // mirrored halves
            if (rows) {
                PartArrow(cv, ct::kDown, X, Y, W, H / 2);
                PartArrow(cv, ct::kUp, X, Y + H / 2, W, H / 2);
            } else {
                PartArrow(cv, ct::kRight, X, Y, W / 2, H);
                PartArrow(cv, ct::kLeft, X + W / 2, Y, W / 2, H);
            }
        } else {
            PartArrow(cv, p.dir, X, Y, W, H);
        }
        break;
    }
    default:
        break;
    }
}

void DrawPicture(Canvas &cv, const Picture &p) {
    // Covers the whole canvas, so this has to come before any other drawing.
    cv.Fill(0, 0, kWidth, kHeight, kGround);
    char number[8];
    std::snprintf(number, sizeof number, "%d", p.number);
    if (p.look == Look::Plain) {
        // A numbered picture: the page, and the number large on it.
        cv.Fill(kPageX, kPageY, kPageX + kPageW, kPageY + kPageH, kOld);
        // Each character takes 6 * scale and the last one's gap is taken off, so that the ink is
        // centred: two digits at scale 6 are 66 wide and start at x 85.
        const int scale = 6, w = int(std::strlen(number)) * 6 * scale - scale;
        cv.Text((kWidth - w) / 2, kPageY + (kPageH - 7 * scale) / 2, number, scale, kNew);
        return;
    }
    // The folder decides which drawing is used and thereby how dir and dir2 are read; a folder
    // other than the three tested gets the page transition.
    const bool object = std::strcmp(p.folder, "OBJIN") == 0 || std::strcmp(p.folder, "OBJOUT") == 0;
    if (object)
        DrawObjectSnapshot(cv, p, std::strcmp(p.folder, "OBJOUT") == 0);
    else if (std::strcmp(p.folder, "PAGETYPE") == 0)
        DrawActSnapshot(cv, p);
    else
        DrawPageSnapshot(cv, p);
    cv.Text(4, 6, number, 2, kNumber);
    // Up to 19 characters fit at double size (19 * 12 - 2 = 226, the limit is 228). Longer
    // captions drop to single size, where more than 39 would run off both sides and be clipped.
    const int scale = int(p.caption.size()) * 12 - 2 <= kWidth - 8 ? 2 : 1;
    const int w = int(p.caption.size()) * 6 * scale - scale;
    cv.Text((kWidth - w) / 2, kPageY + kPageH + (kHeight - kPageY - kPageH - 7 * scale) / 2, p.caption, scale,
            kWhite);
}

bool SaveJpeg(const Canvas &cv, const std::string &path) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = kWidth;
    b.height = kHeight;
    b.bitsPerPixel = 24;
    // Rows are rounded up to a multiple of 4 bytes. 236 * 3 = 708 already is one, but the copy
    // below steps by bytesPerLine and so stays right for other widths.
    b.bytesPerLine = (kWidth * 3 + 3) & ~3;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * kHeight);
    // Movable memory has no address until it is locked; out is valid only up to the GlobalUnlock
    // below.
    auto *out = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            const uint8_t *s = &cv.rgb[(size_t(y) * kWidth + x) * 3];
            uint8_t *d = out + size_t(y) * b.bytesPerLine + size_t(x) * 3;
            // Swaps red and blue to match the KIT_ORDER_BGR set above; the two must change
            // together, as the catalogues read the blue channel.
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    GlobalUnlock(b.pixels);
    const int rc = L_SaveBitmap(path.c_str(), &b, FILE_JPEG, 24, 0);
    // Runs whether or not the save worked; rc is kept so that the result can still be returned
    // afterwards.
    L_FreeBitmap(&b);
    return rc == KIT_SUCCESS;
}

} // namespace

// Returns 2 for wrong arguments and 1 at the first folder or picture that fails, leaving the
// pictures written so far in place.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalog_gen <SYS folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    const std::vector<Picture> pictures = ct::Pictures();
    for (const Picture &p : pictures) {
        std::error_code ec;
        // The error_code form reports failure instead of throwing, and a folder that already
        // exists is no error, so repeating this for every picture is harmless.
        fs::create_directories(root / p.folder, ec);
        if (ec) {
            std::fprintf(stderr, "catalog_gen: cannot create %s\n", (root / p.folder).c_str());
            return 1;
        }
        Canvas cv;
        DrawPicture(cv, p);
        const fs::path file = root / p.folder / ct::FileName(p);
        if (!SaveJpeg(cv, file.string())) {
            std::fprintf(stderr, "catalog_gen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    std::printf("catalog_gen: %zu catalogue pictures\n", pictures.size());
    return 0;
}
