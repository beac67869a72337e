// Region storage shared by regions (HRGN), clip regions and update regions.
//
// A region is a list of non-overlapping rectangles in y-x bands: sorted by top, then
// left; rectangles in one band share top and bottom; right/bottom are exclusive.
#pragma once

#include <vector>

#include "platform/types.h"

namespace plat {

struct RegionData {
    std::vector<RECT> rects;

    bool Empty() const { return rects.empty(); }
};

void RgnSetEmpty(RegionData &r);
void RgnSetRect(RegionData &r, const RECT &rc); // empty when rc is empty
// Combines a and b with RGN_AND/OR/XOR/DIFF/COPY into out (out may alias a or b).
void RgnCombine(RegionData &out, const RegionData &a, const RegionData &b, int mode);
void RgnOffset(RegionData &r, int dx, int dy);
RECT RgnBox(const RegionData &r); // all zero when empty
bool RgnContains(const RegionData &r, int x, int y);
bool RgnIntersectsRect(const RegionData &r, const RECT &rc);
void RgnIntersectRect(RegionData &r, const RECT &rc);
bool RgnEqual(const RegionData &a, const RegionData &b);
// Builds a region from horizontal spans: for each row y (top..top+rows-1) the list of
// [x0, x1) pairs, sorted and non-overlapping. Adjacent equal rows are merged into bands.
void RgnFromSpans(RegionData &r, int top, const std::vector<std::vector<int>> &rowSpans);
// SIMPLEREGION, COMPLEXREGION or NULLREGION
int RgnComplexity(const RegionData &r);

} // namespace plat
