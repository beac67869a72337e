// Shape definitions for the shape tests: a small definition with one handle, its text in the
// definition file format, and a temporary folder made current for the shape-set files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/document/records.h"
#include "core/shell/folders.h"

namespace shape_test {

inline ShapePart Part(int type, int combine, int left, int top, int right, int bottom) {
    ShapePart p{};
    p.type = int16_t(type);
    p.combine = int16_t(combine);
    p.left = left, p.top = top, p.right = right, p.bottom = bottom;
    return p;
}

// Design space 100 x 100, default 50 x 50: a rectangle minus a second one, a triangle, and one
// handle moving point 1's x with part 2's left edge mirrored (factor -1) and point 2's y at
// factor 2.
inline ShapeDefinition Sample() {
    ShapeDefinition d{};
    d.orgW = 100, d.orgH = 100, d.defW = 50, d.defH = 50, d.totAdjust = 1;
    ShapeAdjustHandle &h = d.handles[0];
    h.adjIdx = 1, h.adjXY = 1, h.adjMin = 10, h.adjMax = 90;
    h.links[0] = {-2, -1, -1, 0};
    h.links[1] = {2, 2, 2, 0};
    d.body.ID = 7;
    const int16_t codes[] = {1, 2, 9, -1000};
    std::memcpy(d.body.opr, codes, sizeof codes);
    d.body.parts[0] = Part(1, 2, 10, 10, 90, 90);
    d.body.parts[1] = Part(1, 4, 40, 40, 60, 60);
    d.body.type9 = 9, d.body.combine9 = 2, d.body.totShape = 1, d.body.fillMode = 1;
    d.body.pointCounts[0] = 3;
    d.body.tail.points[0] = {33, 10};
    d.body.tail.points[1] = {90, 66};
    d.body.tail.points[2] = {10, 90};
    return d;
}

// The definition as a text file's lines (fillMode written 0 for the alternate rule).
inline std::string Text(const ShapeDefinition &d, int typeId, int points) {
    std::string s = "Orvane Tavirex Shape Definition File V1.0\n";
    char line[128];
    auto add = [&](const char *format, auto... v) {
        std::snprintf(line, sizeof line, format, v...);
        s += line;
    };
    add("%d\t\t// Shape Type ID\n", typeId);
    for (int v : {d.orgW, d.orgH, d.defW, d.defH, d.totAdjust, d.reserved})
        add("%d\t// value\n", v);
    for (const ShapeAdjustHandle &h : d.handles) {
        for (int v : {h.adjIdx, h.adjXY, h.adjMin, h.adjMax})
            add("%d\t// adj\n", v);
        for (const ShapeAdjustLink &l : h.links)
            add("%d,%d,%d,%d\t// link\n", l.target, l.selector, l.factor, l.unused);
    }
    add("%d\t// ID\n", d.body.ID);
    for (int v : d.body.opr)
        add("%d\t// opr\n", v);
    for (const ShapePart &p : d.body.parts) {
        for (int v : {p.type, p.combine, p.wRound, p.hRound})
            add("%d\t// part\n", v);
        add("%d,%d,%d,%d\t// rc\n", p.left, p.top, p.right, p.bottom);
    }
    add("%d\t// type9\n%d\t// combine9\n%d\t// totShape\n", d.body.type9, d.body.combine9, d.body.totShape);
    add("%d\t// fillMode\n", d.body.fillMode == 1 ? 0 : 1);
    add("%d,%d,%d,%d\n", d.body.pointCounts[0], d.body.pointCounts[1], d.body.pointCounts[2],
        d.body.pointCounts[3]);
    // Points past the record's room (texts that break the limits) are written as n, n.
    for (int n = 0; n < points; ++n)
        add("%d,%d\n", n < kShapePointsA ? d.body.tail.points[n].x : n,
            n < kShapePointsA ? d.body.tail.points[n].y : n);
    return s;
}

// A stream holding the text, positioned at its start.
inline FILE *Stream(const std::string &text) {
    FILE *f = std::tmpfile();
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
    }
    return f;
}

// A temporary folder made current with an empty SYS folder in it; the SYS folder is then the
// relative default.
class TempProgramFolder {
  public:
    TempProgramFolder() {
        char pattern[] = "/tmp/tavirex_shape_XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder_ = pattern;
        if (!getcwd(old_, sizeof old_) || chdir(folder_.c_str()) != 0)
            std::abort();
        ForgetProgramFoldersForTests();
        (void)std::system(("mkdir -p " + folder_ + "/SYS").c_str());
    }
    ~TempProgramFolder() {
        if (chdir(old_) != 0)
            std::abort();
        (void)std::system(("rm -rf " + folder_).c_str());
    }
    std::string Sys(const char *name) const { return folder_ + "/SYS/" + name; }

  private:
    std::string folder_;
    char old_[4096] = {};
};

} // namespace shape_test
