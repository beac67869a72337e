// The shape definition text reader: one value per line with a comment after it, read as
// "discard the rest of the line, then scan a decimal integer". A text whose counts or
// handles would reach outside the record, or whose numbers do not fit their fields, is
// refused as a whole and leaves the definition as it was.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "panels/panels.h"
#include "panels/shape_limits.h"

namespace {

// No type id on line 2: no shape, rather than a kind-A shape by accident.
constexpr int kNoShapeTypeId = 20000;

class DefinitionText {
  public:
    explicit DefinitionText(FILE *stream) : stream_(stream) {}

    // The rest of the current line, at most 255 characters as a 256-byte line buffer holds.
    void SkipLine() {
        for (int i = 0; i < 255; ++i) {
            const int c = std::fgetc(stream_);
            if (c == EOF || c == '\n')
                return;
        }
    }

    // A decimal integer after white space (empty lines included); false when none starts
    // there. Long digit runs saturate instead of overflowing.
    bool Integer(int64_t *value) {
        int c;
        do
            c = std::fgetc(stream_);
        while (c != EOF && std::isspace(c));
        bool negative = false;
        if (c == '-' || c == '+') {
            negative = c == '-';
            c = std::fgetc(stream_);
        }
        if (c == EOF || !std::isdigit(c)) {
            if (c != EOF)
                std::ungetc(c, stream_);
            return false;
        }
        int64_t v = 0;
        for (; c != EOF && std::isdigit(c); c = std::fgetc(stream_))
            v = v > (int64_t(1) << 40) ? v : v * 10 + (c - '0');
        if (c != EOF)
            std::ungetc(c, stream_);
        *value = negative ? -v : v;
        return true;
    }

    // One value on a line of its own into a 16-bit field.
    void Line16(int16_t *field) { Values16(&field, 1); }
    // Several values separated by single commas: each read value is stored until one is
    // missing; the rest keep what they held.
    void Values16(int16_t *const *fields, int count) {
        SkipLine();
        for (int i = 0; i < count; ++i) {
            int64_t v;
            if ((i > 0 && !Comma()) || !Integer(&v))
                return;
            if (v < INT16_MIN || v > INT16_MAX)
                refused_ = true;
            else
                *fields[i] = int16_t(v);
        }
    }
    void Values32(int32_t *const *fields, int count) {
        SkipLine();
        for (int i = 0; i < count; ++i) {
            int64_t v;
            if ((i > 0 && !Comma()) || !Integer(&v))
                return;
            if (v < INT32_MIN || v > INT32_MAX)
                refused_ = true;
            else
                *fields[i] = int32_t(v);
        }
    }
    // The fill rule: 0 alternate (1), anything else winding (2).
    void FillMode(int16_t *field) {
        SkipLine();
        int64_t v;
        if (Integer(&v))
            *field = v == 0 ? 1 : 2;
    }

    bool refused() const { return refused_; }

  private:
    bool Comma() {
        const int c = std::fgetc(stream_);
        if (c == ',')
            return true;
        if (c != EOF)
            std::ungetc(c, stream_);
        return false;
    }

    FILE *stream_;
    bool refused_ = false;
};

void ReadHandle(DefinitionText &text, ShapeAdjustHandle &handle) {
    text.Line16(&handle.adjIdx);
    text.Line16(&handle.adjXY);
    text.Line16(&handle.adjMin);
    text.Line16(&handle.adjMax);
    for (ShapeAdjustLink &link : handle.links) {
        int16_t *const fields[] = {&link.target, &link.selector, &link.factor, &link.unused};
        text.Values16(fields, 4);
    }
}

void ReadPart(DefinitionText &text, ShapePart &part) {
    text.Line16(&part.type);
    text.Line16(&part.combine);
    text.Line16(&part.wRound);
    text.Line16(&part.hRound);
    int32_t *const rc[] = {&part.left, &part.top, &part.right, &part.bottom};
    text.Values32(rc, 4);
}

int ReadText(FILE *stream, ShapeDefinition *definition, bool kindB) {
    if (!stream || !definition)
        return 0;
    const size_t recordBytes = kindB ? kShapeDefinitionBytesB : kShapeDefinitionBytesA;
    ShapeDefinition d{};
    std::memcpy(&d, definition, recordBytes);
    DefinitionText text(stream);
    for (int16_t *field : {&d.orgW, &d.orgH, &d.defW, &d.defH, &d.totAdjust, &d.reserved})
        text.Line16(field);
    for (ShapeAdjustHandle &handle : d.handles)
        ReadHandle(text, handle);
    ShapeInstance &body = d.body;
    text.Line16(&body.ID);
    for (int16_t &code : body.opr)
        text.Line16(&code);
    for (ShapePart &part : body.parts)
        ReadPart(text, part);
    text.Line16(&body.type9);
    text.Line16(&body.combine9);
    text.Line16(&body.totShape);
    text.FillMode(&body.fillMode);
    int32_t *const counts[] = {&body.pointCounts[0], &body.pointCounts[1], &body.pointCounts[2],
                               &body.pointCounts[3]};
    text.Values32(counts, 4);
    // The counts decide how many point lines follow: they must fit the record first.
    const int points = shape_limits::PointTotal(body, shape_limits::Room(kindB));
    if (points < 0 || text.refused())
        return 0;
    for (int n = 0; n < points; ++n) {
        int32_t *const xy[] = {&body.tail.points[n].x, &body.tail.points[n].y};
        text.Values32(xy, 2);
    }
    if (text.refused() || !shape_limits::DefinitionFits(d, kindB))
        return 0;
    std::memcpy(definition, &d, recordBytes);

    // The shape-set builder draws the slot's thumbnail from the panel's working record.
    ObjectRecord &work = ShapePanelRecords[0];
    work.kind = kindB ? ObjectShapeB : ObjectShapeA;
    work.width = definition->defW;
    work.height = definition->defH;
    if (kindB)
        BuildShapeInstanceB(definition, &work.data.shape.instance, 0, 0);
    else
        BuildShapeInstanceA(definition, &work.data.shape.instance, 0, 0);
    return 1;
}

} // namespace

int ReadShapeDefinitionTypeId(FILE *stream) {
    if (!stream)
        return kNoShapeTypeId;
    DefinitionText text(stream);
    text.SkipLine();
    int64_t id;
    if (!text.Integer(&id))
        return kNoShapeTypeId;
    return int(id < INT_MIN ? INT_MIN : id > INT_MAX ? INT_MAX : id);
}

int ReadShapeDefinitionTextA(FILE *stream, ShapeDefinition *definition) {
    return ReadText(stream, definition, false);
}

int ReadShapeDefinitionTextB(FILE *stream, ShapeDefinition *definition) {
    return ReadText(stream, definition, true);
}
