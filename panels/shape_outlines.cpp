// Shape outlines: instances built from definitions at a size, rescaled, moved by adjust
// handles and written back into their definitions; definitions read from shape-set slots.
// Every operation checks counts, sizes and selectors first, so no input reaches outside a
// record: kind B's instance ends after 19 points, where its first colour fill starts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "panels/shape_limits.h"
#include "platform/kernel/file.h"
#include "platform/user/msgbox.h"
#include "presets/presets.h"

namespace shape_limits {

// Turns shape definitions, laid out in an orgW x orgH design space, into instances at a wanted
// size, and carries adjust handle changes between the two. The unnamed-namespace helpers do the
// work for both kinds; the public A and B functions only add the kind flag. PointTotal and
// Coordinate are the gate: the total they work with limits the point loops and the index lookups.
// LoadSlot checks a stored definition with DefinitionFits before building it into
// ShapePanelRecords[0]. SetValue moves a handle in an instance, and Recover brings such changes
// back into the definition.
int PointTotal(const ShapeInstance &body, int room) {
    int64_t total = 0;
    for (int32_t count : body.pointCounts) {
        if (count < 0)
            return -1;
        total += count;
    }
    return total > room ? -1 : int(total);
}

const int32_t *Coordinate(const ShapeInstance &body, int index, int selector, int points) {
    // Part indexes are negative and count from -1: index -3 with selector -3 is parts[2].right.
    if (index < 0 && index >= -8) {
        const ShapePart &part = body.parts[-index - 1];
        switch (selector) {
        case -1:
            return &part.left;
        case -2:
            return &part.top;
        case -3:
            return &part.right;
        case -4:
            return &part.bottom;
        default:
            return nullptr;
        }
    }
    // Point indexes count from 1: index 5 with selector 2 is points[4].y. A total of -1 from
    // PointTotal fails this test for every index, so callers may pass it on unchecked; part
    // indexes still resolve then.
    if (index > 0 && index <= points && points <= kShapePointsA) {
        const ShapePoint &point = body.tail.points[index - 1];
        if (selector == 1)
            return &point.x;
        if (selector == 2)
            return &point.y;
    }
    return nullptr;
}

int32_t *Coordinate(ShapeInstance &body, int index, int selector, int points) {
    // Casting const away is sound here because the caller's body was not const to begin with.
    return const_cast<int32_t *>(
        Coordinate(static_cast<const ShapeInstance &>(body), index, selector, points));
}

int32_t Scale32(double value, double factor) {
    // Truncation goes toward zero on both sides: 3.5 becomes 3 and -3.5 becomes -3.
    const double scaled = std::trunc(value * factor);
    // Only NaN differs from itself; it has to go before the clamp, which cannot bring it into
    // range.
    if (!(scaled == scaled))
        return 0;
    // The clamp must come before the cast, since converting a double outside the integer's range
    // is undefined.
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

int16_t Scale16(double value, double factor) {
    const double scaled = std::trunc(value * factor);
    if (!(scaled == scaled))
        return 0;
    return int16_t(std::clamp(scaled, double(INT16_MIN), double(INT16_MAX)));
}

bool DefinitionFits(const ShapeDefinition &d, bool kindB) {
    if (d.orgW <= 0 || d.orgH <= 0 || d.defW <= 0 || d.defH <= 0)
        return false;
    // totAdjust is bounded before the loop below uses it to index the four handles.
    if (d.totAdjust < 0 || d.totAdjust > 4 || d.body.totShape < 0 || d.body.totShape > 4)
        return false;
    const int points = PointTotal(d.body, Room(kindB));
    if (points < 0)
        return false;
    // Handles past totAdjust are not looked at, so leftover values in them do not refuse a
    // definition.
    for (int a = 0; a < d.totAdjust; ++a) {
        const ShapeAdjustHandle &handle = d.handles[a];
        if (!Coordinate(d.body, handle.adjIdx, handle.adjXY, points))
            return false;
        // Target 0 marks an empty link, as neither parts nor points have an index 0.
        for (const ShapeAdjustLink &link : handle.links)
            if (link.target != 0 && !Coordinate(d.body, link.target, link.selector, points))
                return false;
    }
    return true;
}

} // namespace shape_limits

using namespace shape_limits;

namespace {

// A definition's sizes usable as divisors and the factors for a target of w x h (0 x 0 or
// either 0: the default size). false when no positive size results.
bool Factors(const ShapeDefinition &d, int w, int h, double *fx, double *fy) {
    // One zero is enough to drop both requested sizes: 200 x 0 gives defW x defH, not 200 x defH.
    if (w == 0 || h == 0) {
        w = d.defW;
        h = d.defH;
    }
    if (w <= 0 || h <= 0 || d.orgW == 0 || d.orgH == 0)
        return false;
    *fx = double(w) / d.orgW;
    *fy = double(h) / d.orgH;
    return true;
}

// Copies all eight parts, used or not, with x values and wRound following the width and y values
// and hRound the height. Each field depends only on its own counterpart, so from and to may be the
// same record.
void ScaleParts(const ShapeInstance &from, ShapeInstance &to, double fx, double fy) {
    for (int p = 0; p < 8; ++p) {
        const ShapePart &s = from.parts[p];
        ShapePart &t = to.parts[p];
        t.type = s.type;
        t.combine = s.combine;
        t.wRound = Scale16(s.wRound, fx);
        t.hRound = Scale16(s.hRound, fy);
        t.left = Scale32(s.left, fx);
        t.top = Scale32(s.top, fy);
        t.right = Scale32(s.right, fx);
        t.bottom = Scale32(s.bottom, fy);
    }
    to.type9 = from.type9;
    to.combine9 = from.combine9;
    to.totShape = from.totShape;
    to.fillMode = from.fillMode;
}

// The polygon points, after the counts were copied; the caller checked their total.
void ScalePoints(const ShapeInstance &from, ShapeInstance &to, int points, double fx, double fy) {
    // Only the first points entries are written after this. In kind B the memory behind point 19
    // belongs to the first colour fill, so the total must have been checked against the kind's
    // room.
    std::memmove(to.pointCounts, from.pointCounts, sizeof to.pointCounts);
    for (int n = 0; n < points; ++n) {
        to.tail.points[n].x = Scale32(from.tail.points[n].x, fx);
        to.tail.points[n].y = Scale32(from.tail.points[n].y, fy);
    }
}

// Scales a definition into an instance; a bad point total or size leaves the instance untouched.
// With orgW 800 and w 200 the factor is 0.25, so a left edge of 250 becomes 62.
void Build(const ShapeDefinition *d, ShapeInstance *instance, int w, int h, bool kindB) {
    if (!d || !instance)
        return;
    double fx, fy;
    const int points = PointTotal(d->body, Room(kindB));
    if (points < 0 || !Factors(*d, w, h, &fx, &fy))
        return;
    // ID and the operand codes are copied only for a default-size build. A build at an explicit
    // size keeps those the instance already has, so a fresh instance needs either a 0 x 0 build or
    // its codes set separately.
    if (w == 0 || h == 0) {
        instance->ID = d->body.ID;
        std::memmove(instance->opr, d->body.opr, sizeof instance->opr);
    }
    ScaleParts(d->body, *instance, fx, fy);
    ScalePoints(d->body, *instance, points, fx, fy);
}

// Rescales an instance without its definition. Zero sizes are refused here and do not mean the
// default size as in Build. The source coordinates are already truncated, so a round trip can lose
// a little: 250 scaled by 0.25 is 62, and scaled back by 4 it is 248.
void ScaleInstance(const ShapeInstance *source, int sw, int sh, ShapeInstance *target, int tw, int th,
                   bool kindB) {
    if (!source || !target || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    const int points = PointTotal(*source, Room(kindB));
    if (points < 0)
        return;
    const double fx = double(tw) / sw, fy = double(th) / sh;
    target->ID = source->ID;
    std::memmove(target->opr, source->opr, sizeof target->opr);
    ScaleParts(*source, *target, fx, fy);
    ScalePoints(*source, *target, points, fx, fy);
}

// The handle in use with that index, nullptr for any other.
const ShapeAdjustHandle *HandleInUse(const ShapeDefinition *d, int handle) {
    // Both totAdjust and the handle number are checked, so callers can index with the result
    // without having run DefinitionFits.
    if (!d || d->totAdjust < 0 || d->totAdjust > 4 || handle < 0 || handle >= d->totAdjust)
        return nullptr;
    return &d->handles[handle];
}

// Gives a handle's limits and its value at size w x h, all taken from the definition and not from
// an instance. Null outputs are skipped, and on failure none of the outputs is written, so callers
// should set them beforehand.
void Range(int w, int h, const ShapeDefinition *d, int handle, int *minimum, int *maximum, int *value,
           bool kindB) {
    const ShapeAdjustHandle *a = HandleInUse(d, handle);
    if (!a || w <= 0 || h <= 0 || d->orgW == 0 || d->orgH == 0)
        return;
    const int points = PointTotal(d->body, Room(kindB));
    const int32_t *own = Coordinate(d->body, a->adjIdx, a->adjXY, points);
    if (!own)
        return;
    // The handle moves along one axis, which its selector picks. For a top edge with orgH 400 and
    // h 100 the factor is 0.25, so limits of 40 and 200 become 10 and 50.
    const double factor = Horizontal(a->adjXY) ? double(w) / d->orgW : double(h) / d->orgH;
    if (minimum)
        *minimum = Scale32(a->adjMin, factor);
    if (maximum)
        *maximum = Scale32(a->adjMax, factor);
    if (value)
        *value = Scale32(*own, factor);
}

// Reads the handle's coordinate as it stands in the instance, without scaling. A result of 0 can
// be a real coordinate or mean that the handle does not resolve.
int Value(const ShapeDefinition *d, const ShapeInstance *instance, int handle, bool kindB) {
    const ShapeAdjustHandle *a = HandleInUse(d, handle);
    if (!a || !instance)
        return 0;
    const int32_t *own = Coordinate(*instance, a->adjIdx, a->adjXY, PointTotal(*instance, Room(kindB)));
    return own ? *own : 0;
}

// The sum is formed in 64 bits and then clamped, so a far move stops at the int32 limits instead
// of wrapping.
int32_t Moved(int32_t coordinate, int64_t delta) {
    return int32_t(std::clamp<int64_t>(int64_t(coordinate) + delta, INT32_MIN, INT32_MAX));
}

// Sets the handle's own coordinate to newValue and shifts its linked coordinates by the difference
// times their factor. Going from 10 to 25 moves a linked 60 to 45 with factor -1 and to 90 with
// factor 2. oldValue must therefore be the value the linked coordinates currently match. newValue
// is not held to the handle's limits here.
void SetValue(const ShapeDefinition *d, ShapeInstance *instance, int handle, int oldValue, int newValue,
              bool kindB) {
    const ShapeAdjustHandle *a = HandleInUse(d, handle);
    if (!a || !instance)
        return;
    const int points = PointTotal(*instance, Room(kindB));
    int32_t *own = Coordinate(*instance, a->adjIdx, a->adjXY, points);
    if (!own)
        return;
    *own = newValue;
    // Widened before subtracting, because the difference of two ints can overflow an int.
    const int64_t moved = int64_t(newValue) - oldValue;
    for (const ShapeAdjustLink &link : a->links) {
        if (link.target == 0)
            continue;
        if (int32_t *target = Coordinate(*instance, link.target, link.selector, points))
            *target = Moved(*target, moved * link.factor);
    }
}

// The reverse of Build, limited to the coordinates that handles in use and their links name;
// sizes, limits and other coordinates stay as they are. With orgW 800 and w 200 an instance value
// of 62 goes back as 248. w and h must be the size the instance has now.
void Recover(ShapeDefinition *d, const ShapeInstance *instance, int w, int h, bool kindB) {
    if (!d || !instance || w <= 0 || h <= 0 || d->orgW == 0 || d->orgH == 0 || d->totAdjust < 0 ||
        d->totAdjust > 4)
        return;
    const int room = Room(kindB);
    const int fromPoints = PointTotal(*instance, room), toPoints = PointTotal(d->body, room);
    const double fx = double(d->orgW) / w, fy = double(d->orgH) / h;
    // Both sides are looked up with their own point totals, and a coordinate missing on either
    // side is skipped.
    auto copy = [&](int index, int selector) {
        const int32_t *from = Coordinate(*instance, index, selector, fromPoints);
        int32_t *to = Coordinate(d->body, index, selector, toPoints);
        if (from && to)
            *to = Scale32(*from, Horizontal(selector) ? fx : fy);
    };
    for (int i = 0; i < d->totAdjust; ++i) {
        const ShapeAdjustHandle &a = d->handles[i];
        copy(a.adjIdx, a.adjXY);
        for (const ShapeAdjustLink &link : a.links)
            if (link.target != 0)
                copy(link.target, link.selector);
    }
}

bool ShapePanelBound() {
    // The null tests keep an absent panel from matching an empty window entry.
    return PanelObject && PanelObjectPanel && PanelObjectPanel == PanelWindows[kPanelShapeWnd];
}

// Slot layout: u32 type id, the definition, the 56 x 56 thumbnail, the colour fills.
constexpr long kSetHeaderBytes = 4;
// 56 x 56 pixels of four bytes each, 12544 bytes.
constexpr size_t kThumbnailBytes = 56 * 56 * 4;

// Loads one definition from a shape set. With flags 0 only the definition is filled in; otherwise
// the shape is also built, with its fills, into ShapePanelRecords[0]. Returns 1 on success and 0
// when the slot cannot be opened, read or accepted, in which case neither the definition nor the
// working record changes.
int LoadSlot(int shapeIndex, ShapeDefinition *definition, int flags, bool kindB) {
    if (shapeIndex < 0 || !definition)
        return 0;
    // Each set file holds 100 slots: index 257 is slot 57 of SYSTEM2.SET. ShapeSetPath is shared
    // and keeps this path after the call.
    std::snprintf(ShapeSetPath, sizeof ShapeSetPath, "%s\\SYSTEM%d.SET", GetSysFolder(), shapeIndex / 100);
    const bool build = flags != 0;
    FILE *stream = FileOpen(ShapeSetPath, "rb");
    if (!stream) {
        // Said when a shape is picked. Resizes and play preparation load the slot of every
        // shape they touch: a box each would block them, and the shape keeps its outline.
        if (build)
            MessageBoxA(EditCanvasWindow, PathForDisplay(ShapeSetPath).c_str(), MessageEntry(3), MB_OK);
        return 0;
    }
    const size_t recordBytes = kindB ? kShapeDefinitionBytesB : kShapeDefinitionBytesA;
    const size_t fillBytes = kindB ? 2 * sizeof(ColorFillRecord) : sizeof(ColorFillRecord);
    // Everything the call uses is read before anything is written: a short slot changes nothing.
    uint8_t slot[4 + kShapeDefinitionBytesA + kThumbnailBytes + 2 * sizeof(ColorFillRecord)];
    // Without a build the thumbnail and fills are not requested, so a slot ending right after its
    // definition still loads.
    const size_t wanted = 4 + recordBytes + (build ? kThumbnailBytes + fillBytes : 0);
    const long at = kSetHeaderBytes + long(shapeIndex % 100) * long(kShapeSetSlotBytes);
    const bool read = std::fseek(stream, at, SEEK_SET) == 0 && std::fread(slot, 1, 4, stream) == 4;
    uint32_t typeId = 0;
    if (read)
        std::memcpy(&typeId, slot, 4);
    // The id must agree with the kind before the rest is read, because recordBytes and the offsets
    // behind it depend on the kind.
    const bool kindFits = kindB ? typeId >= 10000 && typeId < 20000 : typeId < 10000;
    const bool complete = read && kindFits && std::fread(slot + 4, 1, wanted - 4, stream) == wanted - 4;
    std::fclose(stream);
    if (!complete)
        return 0;
    // The check runs on a local copy, so a refused definition never reaches the caller's record.
    ShapeDefinition loaded{};
    std::memcpy(&loaded, slot + 4, recordBytes);
    if (!DefinitionFits(loaded, kindB))
        return 0;
    std::memcpy(definition, &loaded, recordBytes);
    if (!build)
        return 1;
    ObjectRecord &work = ShapePanelRecords[0];
    work.kind = kindB ? ObjectShapeB : ObjectShapeA;
    // These sizes are settled before Build, which is called with 0 x 0 and so takes defW and defH.
    // That call form also brings over ID and the operand codes.
    if (ShapePanelBound() && work.width > 0 && work.height > 0) {
        // The bound object keeps its size.
        definition->defW = work.width;
        definition->defH = work.height;
    } else {
        work.width = definition->defW;
        work.height = definition->defH;
    }
    Build(definition, &work.data.shape.instance, 0, 0, kindB);
    // The thumbnail is read only to reach the fills behind it.
    const uint8_t *fills = slot + 4 + recordBytes + kThumbnailBytes;
    // Kind B stores two fills: the first goes into the instance's tail, the second into fill2.
    // Kind A has a single one, which goes straight into fill2.
    if (kindB)
        std::memcpy(&work.data.shape.instance.tail.kindB.fill1, fills, sizeof(ColorFillRecord));
    std::memcpy(&work.data.shape.fill2, fills + (kindB ? sizeof(ColorFillRecord) : 0),
                sizeof(ColorFillRecord));
    return 1;
}

} // namespace

// Passing 0 for w or h builds at the default size and also copies ID and the operand codes.
void BuildShapeInstanceA(const ShapeDefinition *definition, ShapeInstance *instance, int w, int h) {
    Build(definition, instance, w, h, false);
}
void BuildShapeInstanceB(const ShapeDefinition *definition, ShapeInstance *instance, int w, int h) {
    Build(definition, instance, w, h, true);
}

// Source and target may be the same instance, as each value is computed from its own old value.
void ScaleShapeInstanceA(const ShapeInstance *source, int sourceW, int sourceH, ShapeInstance *target,
                         int targetW, int targetH) {
    ScaleInstance(source, sourceW, sourceH, target, targetW, targetH, false);
}
void ScaleShapeInstanceB(const ShapeInstance *source, int sourceW, int sourceH, ShapeInstance *target,
                         int targetW, int targetH) {
    ScaleInstance(source, sourceW, sourceH, target, targetW, targetH, true);
}

// Carries over the codes alone, which a build at an explicit size leaves as they were.
void CopyShapeOperandCodes(ShapeInstance *target, const ShapeInstance *source) {
    if (target && source)
        std::memmove(target->opr, source->opr, sizeof target->opr);
}

void GetAdjustHandleRangeA(int w, int h, const ShapeDefinition *definition, int handle, int *minimum,
                           int *maximum, int *value) {
    Range(w, h, definition, handle, minimum, maximum, value, false);
}
void GetAdjustHandleRangeB(int w, int h, const ShapeDefinition *definition, int handle, int *minimum,
                           int *maximum, int *value) {
    Range(w, h, definition, handle, minimum, maximum, value, true);
}

// The definition only tells which coordinate the handle names; the value comes from the instance.
int GetAdjustHandleValueA(const ShapeDefinition *definition, const ShapeInstance *instance, int handle) {
    return Value(definition, instance, handle, false);
}
int GetAdjustHandleValueB(const ShapeDefinition *definition, const ShapeInstance *instance, int handle) {
    return Value(definition, instance, handle, true);
}

void SetAdjustHandleValueA(const ShapeDefinition *definition, ShapeInstance *instance, int handle,
                           int oldValue, int newValue) {
    SetValue(definition, instance, handle, oldValue, newValue, false);
}
void SetAdjustHandleValueB(const ShapeDefinition *definition, ShapeInstance *instance, int handle,
                           int oldValue, int newValue) {
    SetValue(definition, instance, handle, oldValue, newValue, true);
}

// Call this with the instance's present size after moving handles; a later build from the
// definition then shows the moved handles, apart from truncation.
void RecoverShapeDefinitionAdjustsA(ShapeDefinition *definition, const ShapeInstance *instance, int w,
                                    int h) {
    Recover(definition, instance, w, h, false);
}
void RecoverShapeDefinitionAdjustsB(ShapeDefinition *definition, const ShapeInstance *instance, int w,
                                    int h) {
    Recover(definition, instance, w, h, true);
}

// An id of 10000 or more in the slot makes this return 0, as does one outside 10000 .. 19999 for
// the kind B loader.
int LoadShapeSetSlotA(int shapeIndex, ShapeDefinition *definition, int flags) {
    return LoadSlot(shapeIndex, definition, flags, false);
}
int LoadShapeSetSlotB(int shapeIndex, ShapeDefinition *definition, int flags) {
    return LoadSlot(shapeIndex, definition, flags, true);
}
