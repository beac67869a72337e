// Shape definition texts as written: the head (design space, default size, handles) and the
// body (ID .. fillMode) of a definition or an instance, and the dump files built from them.
#include "panels/shape_definition_text.h"

#include <cstdio>

#include "platform/kernel/file.h"

namespace {

// Writes shape definitions and instances as text, one value or comma-separated group per line with
// a label behind it. A dump opens its file, then the header line, the type id, the head (for a
// definition only), the body, the point counts and the points follow in that order. The order is
// the contract: the text reader goes by line position and ignores the labels, so a line added,
// dropped or moved here shifts every value after it. The public writers do nothing on a null
// stream or record.
constexpr const char *kProductName = "Orvane Tavirex";

// The sum of the point counts, kept to what the record holds: a damaged record never makes
// the writer read past it.
int StoredPointCount(const ShapeInstance *body, int capacity) {
    // Counts of 10, -3, 12 and 9 add up to 31, since the negative one is left out; the result is
    // then 28 for kind A and 19 for kind B.
    long total = 0;
    for (int32_t count : body->pointCounts)
        if (count > 0)
            total += count;
    return total > capacity ? capacity : static_cast<int>(total);
}

void WriteTypeIdLine(FILE *stream, int typeId) {
    // Short ids take two tabs so that the comments line up.
    std::fprintf(stream,
                 typeId >= 0 && typeId < 10000 ? "%d\t\t// Shape Type ID\n" : "%d\t// Shape Type ID\n",
                 typeId);
}

void WritePoints(FILE *stream, const ShapeInstance *body, int capacity) {
    const int32_t *c = body->pointCounts;
    std::fprintf(stream, "%d,%d,%d,%d\n", c[0], c[1], c[2], c[3]);
    const int points = StoredPointCount(body, capacity);
    for (int n = 0; n < points; n++)
        std::fprintf(stream, "%d,%d\n", body->tail.points[n].x, body->tail.points[n].y);
}

int DumpDefinition(const char *name, const ShapeDefinition *definition, int typeId, int capacity) {
    // The null check comes before the open because mode "w" would empty a dump that already
    // exists.
    if (!definition)
        return 0;
    FILE *stream = FileOpen(name, "w");
    if (!stream)
        return 0;
    WriteShapeDefinitionFile(stream, definition, typeId, capacity);
    std::fclose(stream);
    return 1;
}

int DumpInstance(const char *name, const ShapeInstance *instance, int typeId, int capacity) {
    if (!instance)
        return 0;
    FILE *stream = FileOpen(name, "w");
    if (!stream)
        return 0;
    // An instance has no head, so the line after the type id is ID here, where a definition file
    // has orgW.
    std::fprintf(stream, "%s Shape File V1.0\n", kProductName);
    WriteTypeIdLine(stream, typeId);
    WriteShapeDefinitionBody(stream, instance);
    WritePoints(stream, instance, capacity);
    std::fclose(stream);
    return 1;
}

} // namespace

void WriteShapeDefinitionHead(FILE *stream, const ShapeDefinition *definition) {
    if (!stream || !definition)
        return;
    const ShapeDefinition &d = *definition;
    std::fprintf(stream,
                 "%d\t// orgW\n%d\t// orgH\n%d\t// defW\n%d\t// defH\n%d\t// totAdjust\n%d\t// reserved\n",
                 d.orgW, d.orgH, d.defW, d.defH, d.totAdjust, d.reserved);
    // All four handles are written whatever totAdjust says, because the reader expects a fixed
    // number of lines. Handle labels count from 0 but link labels from 1: a = 0 and k = 0 give
    // adjIdx0 and link1-1.
    for (int a = 0; a < 4; a++) {
        const ShapeAdjustHandle &h = d.handles[a];
        std::fprintf(stream, "%d\t// adjIdx%d\n%d\t// adjXY%d\n%d\t// adjMin%d\n%d\t// adjMax%d\n", h.adjIdx,
                     a, h.adjXY, a, h.adjMin, a, h.adjMax, a);
        for (int k = 0; k < 7; k++) {
            const ShapeAdjustLink &l = h.links[k];
            std::fprintf(stream, "%d,%d,%d,%d\t// link%d-%d\n", l.target, l.selector, l.factor, l.unused,
                         a + 1, k + 1);
        }
    }
}

void WriteShapeDefinitionBody(FILE *stream, const ShapeInstance *body) {
    if (!stream || !body)
        return;
    std::fprintf(stream, "%d\t// ID\n", body->ID);
    for (int k = 0; k < 12; k++)
        std::fprintf(stream, "%d\t// opr%d\n", body->opr[k], k + 1);
    // All eight parts are written whatever totShape says, again to keep the line positions fixed.
    for (int p = 0; p < 8; p++) {
        const ShapePart &part = body->parts[p];
        std::fprintf(stream, "%d\t// type%d\n%d\t// combine%d\n%d\t// wRound%d\n%d\t// hRound%d\n", part.type,
                     p + 1, part.combine, p + 1, part.wRound, p + 1, part.hRound, p + 1);
        std::fprintf(stream, "%d,%d,%d,%d\t// rc%d\n", part.left, part.top, part.right, part.bottom, p + 1);
    }
    // In the text 0 is the alternate rule and anything else the winding rule.
    std::fprintf(stream, "%d\t// type9\n%d\t// combine9\n%d\t// totShape\n%d\t// fillMode\n", body->type9,
                 body->combine9, body->totShape, body->fillMode == 1 ? 0 : 1);
}

void WriteShapeDefinitionFile(FILE *stream, const ShapeDefinition *definition, int typeId, int capacity) {
    if (!stream || !definition)
        return;
    std::fprintf(stream, "%s Shape Definition File V1.0\n", kProductName);
    WriteTypeIdLine(stream, typeId);
    WriteShapeDefinitionHead(stream, definition);
    WriteShapeDefinitionBody(stream, &definition->body);
    WritePoints(stream, &definition->body, capacity);
}

int DumpShapeDefinitionA(const ShapeDefinition *definition) {
    // The id is a constant, not the shape's own: 1 lies in the range below 10000 that LoadSlot
    // accepts for kind A.
    return DumpDefinition("SHAPE1AA.TXT", definition, 1, kShapePointsA);
}

int DumpShapeDefinitionB(const ShapeDefinition *definition) {
    // 10001 lies in the range 10000 .. 19999 that stands for kind B.
    return DumpDefinition("SHAPE1BB.TXT", definition, 10001, kShapePointsB);
}

int DumpShapeInstanceA(const ShapeInstance *instance) {
    return DumpInstance("SHAPE1A.TXT", instance, 1, kShapePointsA);
}

int DumpShapeInstanceB(const ShapeInstance *instance) {
    return DumpInstance("SHAPE1B.TXT", instance, 10001, kShapePointsB);
}
