// Draws the system mask pictures SYS%05d.JPG, 0..98, from one table of shapes and writes
// them as grey JPEG pictures of 1024 x 768 with the imaging layer's writer. The build runs
// it into the program folder:
//   mask_gen <program folder>/SYS/GRAPHEFT
// A mask wipe shows bright mask pixels first and dark ones last, so every shape is a value
// field that is brightest where the new picture should appear first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr double kPi = 3.14159265358979323846;

enum class Shape {
    Wipe,         // a: direction in degrees (0 from the left edge rightward, 90 from the top down)
    Circle,       // a, b: centre in page fractions; c: 1 grows outward, -1 closes inward
    Diamond,      // c: 1 outward, -1 inward
    Box,          // a, b: centre; c: 1 outward, -1 inward
    Ellipse,      // a: horizontal stretch; c: 1 outward, -1 inward
    Blinds,       // a: bands; b: 0 rows, 1 columns, 2 diagonal; c: 1 forward, -1 backward
    Clock,        // a: start angle in degrees from 12 o'clock; c: 1 clockwise, -1 anticlockwise
    Rays,         // a: blades
    Spiral,       // a: turns; c: 1 clockwise, -1 anticlockwise
    Noise,        // a: cell size in pixels; b: seed; c: share of a left-to-right wipe (0..1)
    Blocks,       // a: block size in pixels; b: seed
    Checker,      // a: cells across
    Wave,         // a: waves along the front; b: 0 left to right, 1 top down; c: amplitude
    Cross,        // c: 1 outward, -1 inward
    Star,         // a: points
    Rings,        // a: rings
    Split,        // b: 0 horizontal doors, 1 vertical; c: 1 opening from the centre, -1 closing
    Zigzag,       // a: teeth; b: 0 left to right, 1 top down
    CellCircles,  // a: cells across
    CellDiamonds, // a: cells across
    Wiper,        // a: pivot 0 bottom centre, 1 top centre
    Staggered,    // a: bands; b: 0 rows, 1 columns
    Rain,         // a: column width in pixels; b: seed
};

struct MaskShape {
    Shape shape;
    double a, b, c;
};

// Mask number n is entry n.
constexpr MaskShape kMaskShapes[] = {
    {Shape::Wipe, 0, 0, 0},        {Shape::Wipe, 180, 0, 0},       {Shape::Circle, 0.5, 0.5, 1},
    {Shape::Wipe, 90, 0, 0},       {Shape::Wipe, 270, 0, 0},       {Shape::Wipe, 45, 0, 0},
    {Shape::Wipe, 135, 0, 0},      {Shape::Wipe, 225, 0, 0},       {Shape::Wipe, 315, 0, 0},
    {Shape::Circle, 0.5, 0.5, -1}, {Shape::Diamond, 0, 0, 1},      {Shape::Diamond, 0, 0, -1},
    {Shape::Box, 0.5, 0.5, 1},     {Shape::Box, 0.5, 0.5, -1},     {Shape::Blinds, 8, 0, 1},
    {Shape::Blinds, 8, 1, 1},      {Shape::Clock, 0, 0, 1},        {Shape::Spiral, 2, 0, 1},
    {Shape::Noise, 48, 1, 0},      {Shape::Circle, 0, 0, 1},       {Shape::Circle, 1, 0, 1},
    {Shape::Circle, 0, 1, 1},      {Shape::Circle, 1, 1, 1},       {Shape::Circle, 0.5, 0, 1},
    {Shape::Circle, 0.5, 1, 1},    {Shape::Circle, 0, 0.5, 1},     {Shape::Circle, 1, 0.5, 1},
    {Shape::Ellipse, 2, 0, 1},     {Shape::Ellipse, 0.5, 0, 1},    {Shape::Blinds, 4, 0, 1},
    {Shape::Blinds, 6, 0, 1},      {Shape::Blinds, 12, 0, 1},      {Shape::Blinds, 16, 0, 1},
    {Shape::Blinds, 4, 1, 1},      {Shape::Blinds, 6, 1, 1},       {Shape::Blinds, 12, 1, 1},
    {Shape::Blinds, 16, 1, 1},     {Shape::Blinds, 8, 0, -1},      {Shape::Blinds, 8, 1, -1},
    {Shape::Clock, 90, 0, 1},      {Shape::Clock, 180, 0, 1},      {Shape::Clock, 270, 0, 1},
    {Shape::Clock, 0, 0, -1},      {Shape::Clock, 90, 0, -1},      {Shape::Clock, 180, 0, -1},
    {Shape::Clock, 270, 0, -1},    {Shape::Rays, 2, 0, 0},         {Shape::Rays, 3, 0, 0},
    {Shape::Rays, 4, 0, 0},        {Shape::Rays, 6, 0, 0},         {Shape::Rays, 8, 0, 0},
    {Shape::Spiral, 1, 0, 1},      {Shape::Spiral, 3, 0, 1},       {Shape::Spiral, 1, 0, -1},
    {Shape::Spiral, 2, 0, -1},     {Shape::Spiral, 3, 0, -1},      {Shape::Noise, 16, 2, 0},
    {Shape::Noise, 96, 3, 0},      {Shape::Noise, 192, 4, 0},      {Shape::Noise, 64, 5, 0.6},
    {Shape::Noise, 4, 6, 0},       {Shape::Blocks, 16, 7, 0},      {Shape::Blocks, 32, 8, 0},
    {Shape::Blocks, 64, 9, 0},     {Shape::Checker, 4, 0, 0},      {Shape::Checker, 8, 0, 0},
    {Shape::Checker, 16, 0, 0},    {Shape::Wave, 3, 0, 0.08},      {Shape::Wave, 8, 0, 0.04},
    {Shape::Wave, 3, 1, 0.08},     {Shape::Wave, 8, 1, 0.04},      {Shape::Cross, 0, 0, 1},
    {Shape::Cross, 0, 0, -1},      {Shape::Star, 4, 0, 0},         {Shape::Star, 5, 0, 0},
    {Shape::Rings, 4, 0, 0},       {Shape::Rings, 8, 0, 0},        {Shape::Blinds, 8, 2, 1},
    {Shape::Blinds, 16, 2, 1},     {Shape::Box, 0, 0, 1},          {Shape::Box, 1, 0, 1},
    {Shape::Box, 0, 1, 1},         {Shape::Box, 1, 1, 1},          {Shape::Split, 0, 0, 1},
    {Shape::Split, 0, 1, 1},       {Shape::Split, 0, 0, -1},       {Shape::Split, 0, 1, -1},
    {Shape::Zigzag, 6, 0, 0},      {Shape::Zigzag, 6, 1, 0},       {Shape::CellCircles, 4, 0, 0},
    {Shape::CellCircles, 8, 0, 0}, {Shape::CellDiamonds, 6, 0, 0}, {Shape::CellDiamonds, 12, 0, 0},
    {Shape::Wiper, 0, 0, 0},       {Shape::Wiper, 1, 0, 0},        {Shape::Staggered, 8, 0, 0},
    {Shape::Staggered, 8, 1, 0},   {Shape::Rain, 16, 10, 0},       {Shape::Noise, 24, 11, 0.3},
};
constexpr int kMaskCount = sizeof kMaskShapes / sizeof kMaskShapes[0];
static_assert(kMaskCount == 99, "one shape for every mask 0..98");

double Frac(double v) {
    return v - std::floor(v);
}

// A repeatable hash of a cell to 0..1.
double Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

// Value noise over cells of the given size, smoothly interpolated.
double ValueNoise(double x, double y, double cell, int seed) {
    const double gx = x / cell, gy = y / cell;
    const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
    const double fx = Smooth(gx - ix), fy = Smooth(gy - iy);
    const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// The angle of (dx, dy) clockwise from 12 o'clock, 0..1 of a turn.
double Turn(double dx, double dy) {
    return Frac(std::atan2(dx, -dy) / (2 * kPi));
}

// Spreads values over the whole grey range.
double Normalise(double v, double lo, double hi) {
    return hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 0.0;
}

// The value 0..1 of mask shape s at pixel (x, y): 1 appears first.
double ShapeValue(const MaskShape &s, int x, int y) {
    const double u = (x + 0.5) / kWidth, v = (y + 0.5) / kHeight;
    // Centred coordinates with square pixels, y down, the half height being 1.
    const double px = (x + 0.5 - kWidth / 2.0) / (kHeight / 2.0),
                 py = (y + 0.5 - kHeight / 2.0) / (kHeight / 2.0);
    const double aspect = double(kWidth) / kHeight;
    switch (s.shape) {
    case Shape::Wipe: {
        const double r = s.a * kPi / 180, cx = std::cos(r), cy = std::sin(r);
        const double d = (u - 0.5) * cx * aspect + (v - 0.5) * cy;
        const double m = 0.5 * (std::fabs(cx) * aspect + std::fabs(cy));
        return 1 - Normalise(d, -m, m);
    }
    case Shape::Circle: {
        const double dx = (u - s.a) * aspect, dy = v - s.b;
        const double far = std::hypot(std::max(s.a, 1 - s.a) * aspect, std::max(s.b, 1 - s.b));
        const double r = std::hypot(dx, dy) / far;
        return s.c > 0 ? 1 - r : r;
    }
    case Shape::Diamond: {
        const double r = (std::fabs(px) / aspect + std::fabs(py)) / 2;
        return s.c > 0 ? 1 - r : r;
    }
    case Shape::Box: {
        const double dx = std::fabs(u - s.a) / std::max(s.a, 1 - s.a),
                     dy = std::fabs(v - s.b) / std::max(s.b, 1 - s.b);
        const double r = std::max(dx, dy);
        return s.c > 0 ? 1 - r : r;
    }
    case Shape::Ellipse: {
        const double r = std::hypot(px / (aspect * std::sqrt(s.a)), py * std::sqrt(s.a)) /
                         std::hypot(1 / std::sqrt(s.a), std::sqrt(s.a));
        return std::clamp(s.c > 0 ? 1 - r : r, 0.0, 1.0);
    }
    case Shape::Blinds: {
        const double t = s.b == 0 ? v : s.b == 1 ? u : (u * aspect + v) / (aspect + 1);
        const double f = Frac(t * s.a);
        return s.c > 0 ? 1 - f : f;
    }
    case Shape::Clock: {
        const double t = Frac(Turn(px, py) - s.a / 360);
        return s.c > 0 ? 1 - t : t;
    }
    case Shape::Rays:
        return 1 - Frac(Turn(px, py) * s.a);
    case Shape::Spiral: {
        double t = Turn(px, py);
        if (s.c < 0)
            t = Frac(-t);
        const double r = std::hypot(px / aspect, py) / std::hypot(1.0, 1.0);
        // Twisted blades sweeping round, the centre slightly ahead of the rim.
        return 0.85 * (1 - Frac(t + s.a * r)) + 0.15 * (1 - r);
    }
    case Shape::Noise: {
        const double n = 0.5 * ValueNoise(x, y, s.a, int(s.b)) +
                         0.3 * ValueNoise(x, y, s.a / 2, int(s.b) + 100) +
                         0.2 * ValueNoise(x, y, s.a / 4 + 1, int(s.b) + 200);
        return std::clamp((1 - s.c) * Normalise(n, 0.2, 0.8) + s.c * (1 - u), 0.0, 1.0);
    }
    case Shape::Blocks:
        return Hash(x / int(s.a), y / int(s.a), int(s.b));
    case Shape::Checker: {
        const double cell = double(kWidth) / s.a;
        const int cx = int(x / cell), cy = int(y / cell);
        const double lx = Frac(x / cell) - 0.5, ly = Frac(y / cell) - 0.5;
        const double inside = 1 - std::max(std::fabs(lx), std::fabs(ly)) * 2;
        return ((cx + cy) % 2 ? 0.0 : 0.5) + 0.5 * inside;
    }
    case Shape::Wave: {
        const double along = s.b == 0 ? v : u, across = s.b == 0 ? u : v;
        const double front = across + s.c * std::sin(along * s.a * 2 * kPi);
        return 1 - Normalise(front, -s.c, 1 + s.c);
    }
    case Shape::Cross: {
        const double r = std::min(std::fabs(px) / aspect, std::fabs(py));
        return s.c > 0 ? 1 - r : r;
    }
    case Shape::Star: {
        const double angle = std::atan2(py, px);
        const double r =
            std::hypot(px / aspect, py) * (1 + 0.35 * std::cos(s.a * angle)) / (1.35 * std::sqrt(2.0));
        return std::clamp(1 - r, 0.0, 1.0);
    }
    case Shape::Rings: {
        const double r = std::hypot(px / aspect, py) / std::sqrt(2.0);
        return 0.25 * (1 - r) + 0.75 * (1 - Frac(r * s.a));
    }
    case Shape::Split: {
        const double r = s.b == 0 ? std::fabs(u - 0.5) * 2 : std::fabs(v - 0.5) * 2;
        return s.c > 0 ? 1 - r : r;
    }
    case Shape::Zigzag: {
        const double along = s.b == 0 ? v : u, across = s.b == 0 ? u : v;
        const double tooth = std::fabs(Frac(along * s.a) - 0.5) * 0.2;
        return 1 - Normalise(across + tooth, 0, 1.1);
    }
    case Shape::CellCircles: {
        const double cell = double(kWidth) / s.a;
        const double lx = Frac(x / cell) - 0.5, ly = Frac(y / cell) - 0.5;
        return std::clamp(1 - std::hypot(lx, ly) * std::sqrt(2.0), 0.0, 1.0);
    }
    case Shape::CellDiamonds: {
        const double cell = double(kWidth) / s.a;
        const double lx = Frac(x / cell) - 0.5, ly = Frac(y / cell) - 0.5;
        return 1 - (std::fabs(lx) + std::fabs(ly));
    }
    case Shape::Wiper: {
        const double dy = s.a == 0 ? 1 - v : v;
        const double angle = std::atan2(dy, (u - 0.5) * aspect); // 0 right .. pi left
        return s.a == 0 ? angle / kPi : 1 - angle / kPi;
    }
    case Shape::Staggered: {
        const double along = s.b == 0 ? v : u, across = s.b == 0 ? u : v;
        const int band = int(along * s.a);
        const double t = band % 2 ? 1 - across : across;
        return 1 - t;
    }
    case Shape::Rain: {
        const int column = x / int(s.a);
        const double start = Hash(column, 0, int(s.b)) * 0.5;
        return 1 - Normalise(v * 0.5 + start, 0, 1);
    }
    }
    return 0;
}

bool SaveGrey(const std::vector<uint8_t> &grey, const std::string &path) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = kWidth;
    b.height = kHeight;
    b.bitsPerPixel = 24;
    b.bytesPerLine = kWidth * 3;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * kHeight);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (size_t i = 0; i < grey.size(); ++i)
        p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = grey[i];
    GlobalUnlock(b.pixels);
    const int rc = L_SaveBitmap(path.c_str(), &b, FILE_JPEG, 8, 0);
    L_FreeBitmap(&b);
    return rc == KIT_SUCCESS;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mask_gen <GRAPHEFT folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        std::fprintf(stderr, "mask_gen: cannot create %s\n", root.c_str());
        return 1;
    }
    std::vector<uint8_t> grey(size_t(kWidth) * kHeight);
    std::vector<double> values(grey.size());
    for (int n = 0; n < kMaskCount; ++n) {
        double lo = 1, hi = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double value = std::clamp(ShapeValue(kMaskShapes[n], x, y), 0.0, 1.0);
                values[size_t(y) * kWidth + x] = value;
                lo = std::min(lo, value);
                hi = std::max(hi, value);
            }
        // Every mask spans the whole grey range, so it plays over the whole wipe.
        for (size_t i = 0; i < values.size(); ++i)
            grey[i] = static_cast<uint8_t>(std::lround(Normalise(values[i], lo, hi) * 255));
        char name[32];
        std::snprintf(name, sizeof name, "SYS%05d.JPG", n);
        if (!SaveGrey(grey, (root / name).string())) {
            std::fprintf(stderr, "mask_gen: cannot write %s\n", (root / name).c_str());
            return 1;
        }
    }
    std::printf("mask_gen: %d mask pictures\n", kMaskCount);
    return 0;
}
