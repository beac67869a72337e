// Regions built from lists of points (shape outlines), then combined and queried.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    FuzzStartLayerOnce();
    // Byte 0: fill mode (any value), byte 1: number of polygons, then one signed count byte
    // per polygon, then the points as pairs of 32-bit coordinates.
    const int fillMode = int(int8_t(data[0]));
    const size_t polys = 1 + data[1] % 8;
    if (size < 2 + polys)
        return 0;
    std::vector<POINT> points((size - 2 - polys) / sizeof(POINT));
    if (!points.empty())
        std::memcpy(points.data(), data + 2 + polys, points.size() * sizeof(POINT));
    // The counts never claim more points than there are: the caller owns both arrays.
    std::vector<INT> counts(polys);
    size_t left = points.size();
    for (size_t k = 0; k < polys; k++) {
        int c = int(int8_t(data[2 + k]));
        if (c > 0 && size_t(c) > left)
            c = int(left);
        if (c > 0)
            left -= size_t(c);
        counts[k] = c;
    }

    HRGN one = points.empty() ? 0 : CreatePolygonRgn(points.data(), counts[0] > 0 ? counts[0] : 0, fillMode);
    HRGN many = points.empty() ? 0 : CreatePolyPolygonRgn(points.data(), counts.data(), int(polys), fillMode);
    for (HRGN r : {one, many}) {
        if (!r)
            continue;
        RECT box;
        GetRgnBox(r, &box);
        PtInRegion(r, box.left, box.top);
        PtInRegion(r, box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2);
        HRGN rect = CreateRectRgn(-50, -50, 700, 500);
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(out, r, rect, RGN_AND);
        CombineRgn(out, r, rect, RGN_XOR);
        DeleteObject(out);
        DeleteObject(rect);
        DeleteObject(r);
    }
    return 0;
}
