// Region arithmetic against a per-pixel reference.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/gdi/region_data.h"

namespace {

using plat::RegionData;

constexpr int kSide = 40;

// Pixels of a kSide x kSide grid at (-4, -4), one byte each.
using Grid = std::vector<uint8_t>;

Grid Rasterise(const RegionData &r) {
    Grid g(kSide * kSide, 0);
    for (const RECT &rc : r.rects)
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
                if (x >= -4 && x < kSide - 4 && y >= -4 && y < kSide - 4)
                    g[size_t((y + 4) * kSide + x + 4)] = 1;
    return g;
}

// Random rows of spans: a region of many bands, some repeated, some empty.
RegionData RandomRegion(std::mt19937 &rng) {
    std::uniform_int_distribution<int> top(-4, 10), rows(1, 24), spans(0, 3), step(1, 6);
    std::vector<std::vector<int>> rowSpans(size_t(rows(rng)));
    for (auto &row : rowSpans) {
        if (&row != &rowSpans.front() && rng() % 3 == 0) {
            row = (&row)[-1]; // same as the row above: a taller band
            continue;
        }
        int x = -4 + step(rng) - 1;
        for (int k = spans(rng); k > 0; k--) {
            int x0 = x, x1 = x0 + step(rng);
            row.push_back(x0);
            row.push_back(x1);
            x = x1 + step(rng);
        }
    }
    RegionData r;
    plat::RgnFromSpans(r, top(rng), rowSpans);
    return r;
}

// Bands sorted top to bottom, not overlapping; spans in a band sorted, apart and
// maximal; touching bands with equal spans merged.
bool IsCanonical(const RegionData &r) {
    size_t i = 0;
    int lastBottom = INT32_MIN;
    std::vector<std::pair<int, int>> prev;
    while (i < r.rects.size()) {
        const RECT &first = r.rects[i];
        if (first.top < lastBottom || first.bottom <= first.top)
            return false;
        std::vector<std::pair<int, int>> spans;
        for (; i < r.rects.size() && r.rects[i].top == first.top; i++) {
            const RECT &rc = r.rects[i];
            if (rc.bottom != first.bottom || rc.right <= rc.left ||
                (!spans.empty() && rc.left <= spans.back().second))
                return false;
            spans.push_back({int(rc.left), int(rc.right)});
        }
        if (first.top == lastBottom && spans == prev)
            return false;
        lastBottom = first.bottom;
        prev = spans;
    }
    return true;
}

struct ModeCase {
    const char *name;
    int mode;
    uint8_t (*pixel)(uint8_t a, uint8_t b);
};

// Listed by its name rather than as a byte dump.
void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << c.name;
}

class RegionCombine : public testing::TestWithParam<ModeCase> {};

TEST_P(RegionCombine, MatchesThePerPixelResultAndStaysCanonical) {
    const ModeCase &c = GetParam();
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE(round);
        RegionData a = RandomRegion(rng), b = RandomRegion(rng);
        Grid ga = Rasterise(a), gb = Rasterise(b);
        RegionData out;
        plat::RgnCombine(out, a, b, c.mode);
        Grid want(ga.size());
        for (size_t i = 0; i < ga.size(); i++)
            want[i] = c.pixel(ga[i], gb[i]);
        ASSERT_EQ(Rasterise(out), want);
        ASSERT_TRUE(IsCanonical(out));
        // Writing over an operand gives the same result.
        RegionData alias = a;
        plat::RgnCombine(alias, alias, b, c.mode);
        ASSERT_TRUE(plat::RgnEqual(alias, out));
        alias = b;
        plat::RgnCombine(alias, a, alias, c.mode);
        ASSERT_TRUE(plat::RgnEqual(alias, out));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RegionCombine,
    testing::Values(ModeCase{"And", RGN_AND, [](uint8_t a, uint8_t b) -> uint8_t { return a & b; }},
                    ModeCase{"Or", RGN_OR, [](uint8_t a, uint8_t b) -> uint8_t { return a | b; }},
                    ModeCase{"Xor", RGN_XOR, [](uint8_t a, uint8_t b) -> uint8_t { return a ^ b; }},
                    ModeCase{"Diff", RGN_DIFF, [](uint8_t a, uint8_t b) -> uint8_t { return a & !b; }}),
    [](const testing::TestParamInfo<ModeCase> &i) { return std::string(i.param.name); });

} // namespace
