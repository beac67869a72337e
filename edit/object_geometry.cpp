// Moving, resizing, aligning and ordering the objects of the current page, each command one
// undo group; the undo history replays through the same functions.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "edit/selection_chain.h"
#include "panels/panels.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/surfaces.h"

namespace {

// The lock is tested first, so a handle that gives no record counts as not selected. The lock ends
// on return, and callers lock the same handle again for their own work.
bool IsVisibleSelected(HGLOBAL h) {
    LockedBlock<ObjectRecord> o(h);
    return o && IsVisible(*o) && (o->flags & ObjectSelected);
}

// Handles are collected before anything is changed, so callers can lock, move or resize each
// object without disturbing the walk. The result keeps chain order, head first.
std::vector<HGLOBAL> VisibleSelected() {
    std::vector<HGLOBAL> out;
    for (HGLOBAL h : CurrentChainObjects())
        if (IsVisibleSelected(h))
            out.push_back(h);
    return out;
}

// These kinds keep their top left corner in x, y. Text and images are measured upwards from y
// instead: an image's y is its bottom row, and a text line's y lies descent above the bottom of
// its rectangle. Aligning and gathering therefore branch on this test for vertical positions.
bool IsBoxKind(int kind) {
    return kind == ObjectShapeA || kind == ObjectShapeB || kind == ObjectVideo;
}

void Dirty(const RECT &r) {
    AddDirtyRect(EditCanvasWindow, &r, 0);
}

void Repaint() {
    if (EditCanvasWindow)
        UpdateWindow(EditCanvasWindow);
}

// Keeps the low 16 bits as a signed value, so 40000 becomes -25536. Sums are formed in a wider
// type and narrowed here, on storing.
int16_t Word(long v) {
    return static_cast<int16_t>(v);
}

// Truncation toward zero of a scaled value, kept inside what a LONG holds (damaged records).
LONG Trunc(double v) {
    return static_cast<LONG>(std::clamp(v, -1e9, 1e9));
}

// The head must be taken from the new order, because a reordering may have put another object
// first. The vector has to hold the whole chain, not just the objects that moved.
void Relink(const std::vector<HGLOBAL> &chain) {
    CurrentPage.objectHead = LinkChainInOrder(chain);
}

// Index from the head, or -1 if the handle is not in the chain. Undo steps name objects by this
// index, so it has to be taken from the chain as it stands at that point of the command.
int PositionIn(const std::vector<HGLOBAL> &chain, HGLOBAL h) {
    auto it = std::find(chain.begin(), chain.end(), h);
    return it == chain.end() ? -1 : static_cast<int>(it - chain.begin());
}

// x, y and a text line's anchor by an offset (16-bit arithmetic).
void OffsetObject(ObjectRecord *o, int dx, int dy) {
    o->x = Word(o->x + dx);
    o->y = Word(o->y + dy);
    if (o->kind == ObjectText)
        o->anchorX = Word(o->anchorX + dx);
}

// One step of a group: k-th of n (b = k, d = n - 1 - k).
struct OrderStep {
    // undoA and redoA are chain positions, except under kind 15, where PackPositions puts two of
    // them in one value. Kind 11 moves the object at its position one level back, kind 12 one
    // level forward, so each is the other's undo.
    int undoKind, undoA, redoKind, redoA;
};

// The two counters run against each other: three steps get (0, 2), (1, 1), (2, 0), so either end
// of the group can be told from a single step. An empty list records nothing.
void RecordGroup(const std::vector<OrderStep> &steps) {
    const int n = static_cast<int>(steps.size());
    for (int k = 0; k < n; k++)
        RecordUndoStep(steps[k].undoKind, CurrentPageNumber, steps[k].undoA, k, steps[k].redoKind,
                       CurrentPageNumber, steps[k].redoA, n - 1 - k);
}

// Kind 15 keeps both positions in 16 bits each.
int PackPositions(int after, int before) {
    // The position after the move goes in the high half and the one before it in the low half:
    // after 5, before 2 gives 5 * 65536 + 2 = 327682. The mask keeps the low half from spilling
    // into the high one.
    return static_cast<int>((static_cast<uint32_t>(after) << 16) | (static_cast<uint32_t>(before) & 0xFFFF));
}

// The bounds are recomputed before they are marked dirty, and the snapshot is dropped before the
// window is updated, since UpdateWindow paints at once when an area is waiting.
void AfterReorder() {
    UpdateSelectionBounds();
    Dirty(SelectionRect);
    CanvasSnapshotValid = 0;
    Repaint();
}

// Inclusive edges mapped with integers so that the rectangle's own edges land exactly on the
// target's edges: left edges and the bottom are fixed points, the far edges are mapped as the
// edge one past them.
struct Mapping {
    long oldLeft, oldBottom, oldW, oldH, newLeft, newBottom, newW, newH;
    // Right(x) equals Left(x + 1) - 1, so objects that touch before scaling still touch after it.
    // With 0..9 mapped to 100..119, an object ending at 4 now ends at 109 and its neighbour
    // starting at 5 starts at 110.
    long Left(long x) const { return newLeft + (x - oldLeft) * newW / oldW; }
    long Right(long x) const { return newLeft + (x + 1 - oldLeft) * newW / oldW - 1; }
    long Bottom(long y) const { return newBottom + (y - oldBottom) * newH / oldH; }
    // The vertical twin of Right, measured up from the fixed bottom: with rows 0..9 mapped to
    // 10..29, Top(0) = 29 - 10 * 20 / 10 + 1 = 10. It equals Bottom(y - 1) + 1, so stacked objects
    // stay in contact too.
    long Top(long y) const { return newBottom - (oldBottom - y + 1) * newH / oldH + 1; }
};

// false for an empty or inverted rectangle, which has nothing to map from or to.
bool MakeMapping(const RECT &from, const RECT &to, Mapping *m) {
    // Both edges belong to the rectangle, so left equal to right is a width of 1 and is accepted.
    // The test below also keeps the divisors in Mapping at 1 or more.
    const long ow = long(from.right) - from.left + 1, oh = long(from.bottom) - from.top + 1;
    const long nw = long(to.right) - to.left + 1, nh = long(to.bottom) - to.top + 1;
    if (ow < 1 || oh < 1 || nw < 1 || nh < 1)
        return false;
    *m = Mapping{from.left, from.bottom, ow, oh, to.left, to.bottom, nw, nh};
    return true;
}

// Each object's rectangle is mapped from one band to the other and then applied by kind. The
// mapping is fixed before the loop, so later objects are scaled by the same ratio as the first.
// With record false the objects are resized without any undo step.
void MapSelection(const RECT &from, const RECT &to, bool record) {
    Mapping m;
    if (!MakeMapping(from, to, &m))
        return;
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    const std::vector<HGLOBAL> selected = VisibleSelected();
    const int n = static_cast<int>(selected.size());
    for (int k = 0; k < n; k++) {
        HGLOBAL h = selected[k];
        RECT r;
        {
            // This lock is confined to reading the rectangle, since SetObjectBoundsOfHandle locks
            // the same object itself.
            LockedBlock<ObjectRecord> o(h);
            GetObjectRect(o.get(), &r);
        }
        RECT target{static_cast<LONG>(m.Left(r.left)), static_cast<LONG>(m.Top(r.top)),
                    static_cast<LONG>(m.Right(r.right)), static_cast<LONG>(m.Bottom(r.bottom))};
        if (record) {
            // One step per object; the group's rectangles are the bands (replay scales the
            // group's union into them).
            const int p = PositionIn(chain, h);
            if (UndoRecord *step =
                    RecordUndoStep(9, CurrentPageNumber, p, k, 9, CurrentPageNumber, p, n - 1 - k)) {
                step->undo.target = from;
                step->redo.target = to;
            }
        }
        // target is a local copy for a reason: the call may overwrite it with the selection's new
        // bounds.
        SetObjectBoundsOfHandle(h, &target);
    }
    PageModified = 1;
    CanvasSnapshotValid = 0;
}

// Alignment: the reference is the leftmost (smallest left, first in chain order on ties) or
// the topmost.
enum class Edge { Tops, Middles, Bottoms, Lefts, Centres, Rights };

// Distance from the left edge of a text line's rectangle to its x, read from the first character.
// A line with no characters gives 0.
int FirstOverhang(const ObjectRecord &o) {
    LockedBlock<CharAttrRecord> c(o.firstChar);
    return c ? c->cellMetrics[0] : 0;
}

// Works in three passes: find the reference object, take one coordinate from it, then move every
// visible selected object to that coordinate, the reference included. Undo steps follow once all
// offsets are known.
void AlignSelected(Edge edge) {
    if (SelectionCount < 1)
        return;
    // A waiting arrow-key move has to enter the history before this command, or undo would run the
    // two in the wrong order.
    FlushPendingMoveUndo();
    DrawHotObjectFrame(1);
    Dirty(SelectionRect);
    const bool horizontal = edge == Edge::Lefts || edge == Edge::Centres || edge == Edge::Rights;
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    HGLOBAL reference = 0;
    RECT refRect{};
    for (HGLOBAL h : chain) {
        if (!IsVisibleSelected(h))
            continue;
        LockedBlock<ObjectRecord> o(h);
        RECT r;
        GetObjectRect(o.get(), &r);
        // The comparison is strict, so the first object in the chain wins a tie. Aligning along x
        // picks the topmost object and aligning along y the leftmost.
        const bool better = horizontal ? r.top < refRect.top : r.left < refRect.left;
        if (!reference || better) {
            reference = h;
            refRect = r;
        }
    }
    if (!reference)
        return;
    // What value holds depends on the edge: a y for tops, middles and bottoms, the stored x for
    // lefts, and an edge of the reference's rectangle for centres and rights.
    long value = 0;
    {
        LockedBlock<ObjectRecord> R(reference);
        const bool box = IsBoxKind(R->kind);
        switch (edge) {
        case Edge::Tops:
            value = box ? R->y : long(R->y) - R->height;
            break;
        case Edge::Middles:
            if (R->kind == ObjectText)
                value = R->y - (long(R->height) - R->descent) / 2;
            else
                value = box ? R->y + R->height / 2 : R->y - R->height / 2;
            break;
        case Edge::Bottoms:
            value = box ? long(R->y) + R->height : R->y;
            break;
        case Edge::Lefts:
            value = R->x;
            break;
        case Edge::Centres:
            value = refRect.left;
            break;
        case Edge::Rights:
            value = refRect.right;
            break;
        }
    }
    std::vector<HGLOBAL> moved;
    std::vector<POINT> offsets;
    for (HGLOBAL h : chain) {
        if (!IsVisibleSelected(h))
            continue;
        LockedBlock<ObjectRecord> o(h);
        RECT r;
        GetObjectRect(o.get(), &r);
        const bool box = IsBoxKind(o->kind), text = o->kind == ObjectText;
        long x = o->x, y = o->y;
        // Half the height of the object's own rectangle, which is added for kinds measured from
        // below and subtracted for kinds measured from above.
        const long t = (long(r.bottom) - r.top) / 2;
        switch (edge) {
        case Edge::Tops:
            y = box ? value : value + o->height;
            break;
        case Edge::Middles:
            // All kinds are centred on the same line, but each stores a different y: a box its
            // top, an image its bottom, and text a point descent above its bottom, hence the
            // subtraction.
            y = text ? value + t - o->descent : box ? value - t : value + t;
            break;
        case Edge::Bottoms:
            y = box ? value - o->height : value;
            break;
        case Edge::Lefts:
            x = value;
            break;
        case Edge::Centres: {
            const long w = long(refRect.right) - refRect.left;
            // Half the difference in width goes to each side. With the reference at 100..199 and
            // an object 40 wide, x = 100 + (99 - 39) / 2 = 130, which leaves 30 pixels on both
            // sides. Text adds its overhang because its x is not its left edge.
            x = value + (w + r.left - r.right) / 2 + (text ? FirstOverhang(*o) : 0);
            break;
        }
        case Edge::Rights:
            x = value - (long(r.right) - r.left);
            break;
        }
        // The difference is wrapped to 16 bits as well, so that adding it lands exactly on the
        // wanted value. From -20000 to 20000 it is -25536, and the 16-bit sum comes out at 20000
        // again.
        const int dx = static_cast<int16_t>(Word(x) - o->x), dy = static_cast<int16_t>(Word(y) - o->y);
        // Recorded as a move, so the anchor goes with x as Undo and Redo move it.
        OffsetObject(o.get(), dx, dy);
        moved.push_back(h);
        offsets.push_back(POINT{dx, dy});
    }
    const int n = static_cast<int>(moved.size());
    for (int k = 0; k < n; k++) {
        const int p = PositionIn(chain, moved[k]);
        // Objects already in place get a step with zero offsets, so k and n - 1 - k stay in
        // sequence over the whole selection. Undo holds the same offsets with the sign reversed.
        if (UndoRecord *step =
                RecordUndoStep(8, CurrentPageNumber, p, k, 8, CurrentPageNumber, p, n - 1 - k)) {
            step->undo.dx = -offsets[k].x;
            step->undo.dy = -offsets[k].y;
            step->redo.dx = offsets[k].x;
            step->redo.dy = offsets[k].y;
        }
    }
    PageModified = 1;
    CanvasSnapshotValid = 0;
    GetFlaggedObjectsBounds(ObjectSelected, &SelectionRect);
    Dirty(SelectionRect);
    Repaint();
}

// Away from zero to the next multiple of 4.
int VideoStep(int d) {
    // The remainder takes the sign of d in C++, so the two directions need their own term: 5 gives
    // 5 + 3 = 8 and -5 gives -5 - 3 = -8. Multiples of 4 and zero pass unchanged.
    const int rest = d % 4;
    return rest == 0 ? d : d + (d > 0 ? 4 - rest : -4 - rest);
}

// Towards zero to a multiple of 4.
long DownTo4(long v) {
    // 7 becomes 4 and -5 becomes -4, since the remainder has the sign of v.
    return v - v % 4;
}

// Tells whether another arrow key press may be added to the waiting move. The page and the number
// of objects must agree, and each visible selected object must be listed by its chain position. A
// changed selection or order fails here and NudgeSelection starts a new move.
bool PendingMoveFits() {
    if (!PendingMove.nodes || PendingMove.page != CurrentPageNumber || SelectionCount < 1 ||
        PendingMove.count != SelectionCount)
        return false;
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    for (size_t i = 0; i < chain.size(); i++) {
        if (!IsVisibleSelected(chain[i]))
            continue;
        bool listed = false;
        for (PendingMoveNode *n = PendingMove.nodes; n && !listed; n = n->next)
            listed = n->position == i;
        if (!listed)
            return false;
    }
    return true;
}

} // namespace

// ---- Bounds by kind ----------------------------------------------------------------------------
void GetBoxObjectRect(const ObjectRecord *object, RECT *out) {
    *out = RECT{object->x, object->y, object->x + object->width - 1, object->y + object->height - 1};
}

void InvalidateBoxObject(HWND window, const ObjectRecord *object) {
    RECT r;
    GetBoxObjectRect(object, &r);
    AddDirtyRect(window, &r, 0);
}

// The bevel is scaled by new width over old width, so it must be done before the width is
// replaced: a bevel of 10 on an image going from 200 to 300 wide becomes 15. Note that y takes the
// bottom edge.
void SetImageBounds(ObjectRecord *image, const RECT *rect) {
    const long w = long(rect->right) - rect->left + 1;
    // A damaged record may hold width 0: its bevel is then left as it is.
    if (image->data.image.bevel.width != 0 && image->width > 0)
        image->data.image.bevel.width = Word(long(image->data.image.bevel.width) * w / image->width);
    image->x = Word(rect->left);
    image->y = Word(rect->bottom);
    image->width = Word(w);
    image->height = Word(long(rect->bottom) - rect->top + 1);
}

void SetVideoBounds(ObjectRecord *video, const RECT *rect) {
    // Position and size are both brought to multiples of 4, so the result can differ from the
    // rectangle asked for: left 103 and width 50 give 100 and 48. A width of 3 would drop to 0,
    // which the minimum below lifts to 4.
    long w = DownTo4(long(rect->right) - rect->left + 1), h = DownTo4(long(rect->bottom) - rect->top + 1);
    // A band under 4 pixels would leave a video that can no longer be seen or hit.
    w = std::max(w, 4L);
    h = std::max(h, 4L);
    video->x = Word(DownTo4(rect->left));
    video->y = Word(DownTo4(rect->top));
    video->width = Word(w);
    video->height = Word(h);
}

void SetShapeBounds(ObjectRecord *shape, const RECT *rect) {
    // SetObjectBounds sends every kind it does not name here, so anything that is not one of the
    // two shape kinds is left untouched.
    if (shape->kind != ObjectShapeA && shape->kind != ObjectShapeB)
        return;
    const bool a = shape->kind == ObjectShapeA;
    ShapeInstance &instance = shape->data.shape.instance;
    ShapeDefinition definition{};
    const int loaded =
        a ? LoadShapeSetSlotA(instance.ID, &definition, 0) : LoadShapeSetSlotB(instance.ID, &definition, 0);
    if (loaded) {
        // The adjustments are recovered from the instance using the old width and height, so this
        // has to come before the new size is stored. The instance is then rebuilt from them at the
        // new size. If the definition does not load, only position and size change.
        if (a)
            RecoverShapeDefinitionAdjustsA(&definition, &instance, shape->width, shape->height);
        else
            RecoverShapeDefinitionAdjustsB(&definition, &instance, shape->width, shape->height);
        CopyShapeOperandCodes(&definition.body, &instance);
    }
    shape->x = Word(rect->left);
    shape->y = Word(rect->top);
    shape->width = Word(long(rect->right) - rect->left + 1);
    shape->height = Word(long(rect->bottom) - rect->top + 1);
    if (loaded) {
        if (a)
            BuildShapeInstanceA(&definition, &instance, shape->width, shape->height);
        else
            BuildShapeInstanceB(&definition, &instance, shape->width, shape->height);
    }
}

// A text line has no size to set directly: its characters' fonts are scaled and the line is
// measured again. The final rectangle may therefore miss the requested one slightly, while the
// left and bottom edges are set from it.
void SetTextLineBounds(ObjectRecord *line, const RECT *rect) {
    RECT old;
    GetTextLineRect(line, &old);
    const double ow = double(old.right) - old.left + 1, oh = double(old.bottom) - old.top + 1;
    // An empty or inverted rectangle gives no scale.
    if (ow < 1 || oh < 1 || rect->right < rect->left || rect->bottom < rect->top)
        return;
    const double sx = (double(rect->right) - rect->left + 1) / ow;
    const double sy = (double(rect->bottom) - rect->top + 1) / oh;
    auto clampShadow = [](double v) {
        // The offsets are signed but kept in unsigned words, so they are read back through
        // int16_t. Scaling -50 by 3 gives -150, which is held at -127.
        return static_cast<uint16_t>(std::clamp(Trunc(v), LONG(-127), LONG(127)));
    };
    bool all = true;
    for (HGLOBAL h = line->firstChar; h;) {
        LockedBlock<CharAttrRecord> c(h);
        if (!c)
            break;
        // A full copy, because font, spacing and shadow are changed before it is known whether the
        // character can still be measured.
        const CharAttrRecord before = *c;
        c->format.font.lfWidth = Trunc(c->format.font.lfWidth * sx);
        c->format.font.lfHeight = Trunc(c->format.font.lfHeight * sy);
        c->cellMetrics[5] = Word(Trunc(c->cellMetrics[5] * sx + 0.5));
        c->format.formatWords[3] = clampShadow(static_cast<int16_t>(c->format.formatWords[3]) * sx);
        c->format.formatWords[4] = clampShadow(static_cast<int16_t>(c->format.formatWords[4]) * sy);
        // The scaled spacing is kept aside and put back, so it stands whatever measuring leaves in
        // that field.
        const int spacing = c->cellMetrics[5];
        const int measured = MeasureCharRecord(c.get());
        c->cellMetrics[5] = Word(spacing);
        // A font scaled to nothing: height 0 is never drawn, and a cell may not measure.
        if (!measured || c->format.font.lfHeight == 0 || c->cellMetrics[1] < 1 || c->cellWidth < 1 ||
            c->cellHeight < 1) {
            *c = before; // too small to draw: this and the following characters stay
            all = false;
            break;
        }
        h = c->next;
    }
    // Needed even when the loop stopped early, since the characters before the stop keep their new
    // size. It also has to come before descent is read below.
    RecalcTextLineMetrics(line);
    // The line is placed only when every character was scaled. Otherwise its size does not match
    // the rectangle, and it stays where it was.
    if (all) {
        line->x = Word(rect->left + FirstOverhang(*line));
        line->y = Word(rect->bottom - line->descent);
    }
}

void SetObjectBounds(ObjectRecord *object, const RECT *rect) {
    switch (object->kind) {
    case ObjectText:
        SetTextLineBounds(object, rect);
        break;
    case ObjectImage:
        SetImageBounds(object, rect);
        break;
    case ObjectVideo:
        SetVideoBounds(object, rect);
        break;
    default:
        SetShapeBounds(object, rect);
        break;
    }
}

// The object is unlocked before the selection bounds are computed. With exactly one object
// selected, outside animation and playing, rect is overwritten with the bounds really reached,
// which rounding and font sizes can make different from those requested.
void SetObjectBoundsOfHandle(HGLOBAL object, RECT *rect) {
    {
        LockedBlock<ObjectRecord> o(object);
        if (!o)
            return;
        SetObjectBounds(o.get(), rect);
    }
    if (SelectionCount == 1 && !AnimationMode && !PlayingFlag) {
        UpdateSelectionBounds();
        *rect = SelectionRect;
    }
}

// ---- Moving ------------------------------------------------------------------------------------
void MoveSelectionBy(int dx, int dy) {
    if (!UpdateSelectionBounds())
        return;
    // The old place is marked before the move and the new one after it, so both get redrawn.
    Dirty(SelectionRect);
    for (HGLOBAL h : VisibleSelected()) {
        LockedBlock<ObjectRecord> o(h);
        OffsetObject(o.get(), dx, dy);
    }
    UpdateSelectionBounds();
    Dirty(SelectionRect);
    CanvasSnapshotValid = 0;
    PageModified = 1;
}

// Moves nothing itself: it writes one step per visible selected object with the offsets given by
// the caller. The bounds update supplies n, which the countdown n - 1 - k depends on.
void RecordSelectionMoveUndo(int undoDx, int undoDy, int redoDx, int redoDy) {
    const int n = UpdateSelectionBounds();
    if (n < 1)
        return;
    FlushPendingMoveUndo();
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    int k = 0;
    for (size_t i = 0; i < chain.size(); i++) {
        if (!IsVisibleSelected(chain[i]))
            continue;
        const int p = static_cast<int>(i);
        if (UndoRecord *step =
                RecordUndoStep(8, CurrentPageNumber, p, k, 8, CurrentPageNumber, p, n - 1 - k)) {
            step->undo.dx = undoDx;
            step->undo.dy = undoDy;
            step->redo.dx = redoDx;
            step->redo.dy = redoDy;
        }
        // Advances even if no record was returned, so k goes on matching the number of objects
        // passed.
        k++;
    }
}

void ShiftObjectBy(HWND window, int dx, int dy, HGLOBAL object) {
    LockedBlock<ObjectRecord> o(object);
    if (!o)
        return;
    RECT r;
    GetObjectRect(o.get(), &r);
    AddDirtyRect(window, &r, 0);
    CanvasSnapshotValid = 0;
    if (o->kind == ObjectVideo) {
        // A video moves in steps of 4, rounded up, so an offset of 1 becomes 4. dx and dy are
        // changed in place so that the hover frame below follows the distance really used.
        dx = VideoStep(dx);
        dy = VideoStep(dy);
    }
    OffsetObject(o.get(), dx, dy);
    GetObjectRect(o.get(), &r);
    AddDirtyRect(window, &r, 0);
    // The hover frame stays on its object.
    if (object == HotObject)
        HotRect = RECT{HotRect.left + dx, HotRect.top + dy, HotRect.right + dx, HotRect.bottom + dy};
}

void FlushPendingMoveUndo() {
    FlushPendingKeyboardMove();
}

namespace {
// A handle that gives no record yields 0, 0 both before and after a shift, and so a distance of
// zero.
POINT PositionOf(HGLOBAL object) {
    LockedBlock<ObjectRecord> o(object);
    return o ? POINT{o->x, o->y} : POINT{0, 0};
}
} // namespace

// Shifts the selection at once but gathers the distances in PendingMove, so a run of key presses
// becomes one undo group when it is flushed. The first visible selected object also has its start
// and present position tracked.
void NudgeSelection(HWND window, int dx, int dy) {
    if (PendingMove.nodes && !PendingMoveFits())
        FlushPendingMoveUndo();
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    // True at the start of a run, and also after the flush above has emptied the list. Nodes are
    // added in chain order, one for each visible selected object.
    if (!PendingMove.nodes) {
        for (size_t i = 0; i < chain.size(); i++) {
            if (!IsVisibleSelected(chain[i]))
                continue;
            if (!PendingMove.nodes) {
                LockedBlock<ObjectRecord> o(chain[i]);
                PendingMove.object = chain[i];
                PendingMove.startX = PendingMove.presentX = o->x;
                PendingMove.startY = PendingMove.presentY = o->y;
                PendingMove.page = CurrentPageNumber;
            }
            AddPendingMoveNode(static_cast<uint32_t>(i));
        }
    }
    PendingMoveNode *node = PendingMove.nodes;
    for (size_t i = 0; i < chain.size(); i++) {
        HGLOBAL h = chain[i];
        if (!IsVisibleSelected(h))
            continue;
        const POINT before = PositionOf(h);
        ShiftObjectBy(window, dx, dy, h);
        // Chain and node list are walked side by side, and node only goes forward, so the list
        // must be in ascending position.
        while (node && node->position < i)
            node = node->next;
        if (node && node->position == i) {
            const POINT after = PositionOf(h);
            // The distance is measured rather than taken from dx, because a video may have gone
            // further: a nudge of 1 adds 4 here, and undo needs the 4.
            node->dx += after.x - before.x;
            node->dy += after.y - before.y;
        }
        if (h == PendingMove.object) {
            LockedBlock<ObjectRecord> o(h);
            PendingMove.presentX = o->x;
            PendingMove.presentY = o->y;
        }
    }
    PageModified = 1;
    CanvasSnapshotValid = 0;
}

// ---- Resizing ----------------------------------------------------------------------------------
void ResizeSelection(const RECT *oldRect, const RECT *newRect) {
    FlushPendingMoveUndo();
    MapSelection(*oldRect, *newRect, true);
}

// The same mapping as ResizeSelection but with no undo step and no flush of the waiting move.
void ScaleSelectedObjects(const RECT *from, const RECT *to) {
    MapSelection(*from, *to, false);
}

// ---- Aligning ----------------------------------------------------------------------------------
void AlignSelectedTops() {
    AlignSelected(Edge::Tops);
}
void AlignSelectedMiddles() {
    AlignSelected(Edge::Middles);
}
void AlignSelectedBottoms() {
    AlignSelected(Edge::Bottoms);
}
void AlignSelectedLefts() {
    AlignSelected(Edge::Lefts);
}
void AlignSelectedCentres() {
    AlignSelected(Edge::Centres);
}
void AlignSelectedRights() {
    AlignSelected(Edge::Rights);
}

// ---- Ordering ----------------------------------------------------------------------------------
int MoveObjectBackward(HGLOBAL object) {
    std::vector<HGLOBAL> chain = CurrentChainObjects();
    const int p = object ? PositionIn(chain, object) : -1;
    if (p < 0 || p + 1 >= static_cast<int>(chain.size()))
        return 0;
    std::swap(chain[p], chain[p + 1]);
    Relink(chain);
    return 1;
}

int MoveObjectForward(HGLOBAL object) {
    std::vector<HGLOBAL> chain = CurrentChainObjects();
    const int p = object ? PositionIn(chain, object) : -1;
    if (p < 1)
        return 0;
    std::swap(chain[p], chain[p - 1]);
    Relink(chain);
    return 1;
}

// From the backmost selected object to the frontmost, each one level back.
void MoveSelectedObjectsBackward(int record) {
    std::vector<OrderStep> steps;
    UpdateSelectionBounds();
    // Each selected object once, backmost first, in the order the command found them: an
    // object that just moved back is not found again before the ones in front of it.
    std::vector<HGLOBAL> selected;
    for (HGLOBAL h : CurrentChainObjects())
        if (IsVisibleSelected(h))
            selected.push_back(h);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        // Looked up afresh because earlier moves shift positions. In A, B, C with A and B
        // selected, B goes from 1 to 2, then A from 0 to 1, giving C, A, B with their order kept.
        const int p = PositionIn(CurrentChainObjects(), *it);
        if (p >= 0 && MoveObjectBackward(*it)) {
            DrawHotObjectFrame(1);
            steps.push_back(OrderStep{12, p + 1, 11, p});
        }
    }
    if (record)
        RecordGroup(steps);
}

// From the head; the walk goes on from the moved object's former successor.
void MoveSelectedObjectsForward(int record) {
    std::vector<OrderStep> steps;
    const std::vector<HGLOBAL> start = CurrentChainObjects();
    int p = 0;
    for (HGLOBAL h : start) {
        if (IsVisibleSelected(h)) {
            DrawHotObjectFrame(1);
            // p stays right without a new lookup: the swap touches only p and p - 1, and the walk
            // has passed both. In X, A, B with A and B selected, the moves 1 to 0 and 2 to 1 give
            // A, B, X.
            if (MoveObjectForward(h))
                steps.push_back(OrderStep{11, p - 1, 12, p});
        }
        p++;
    }
    if (record)
        RecordGroup(steps);
}

namespace {

// One object out of its place in the chain and in again at `at` (0 the head, the last index
// the tail). The step: kind 15 carries it back from `at` to the place it left; the redo kind
// finds it at redoPosition, where the command found it.
OrderStep MoveWithinChain(std::vector<HGLOBAL> &chain, HGLOBAL h, int at, int redoKind, int redoPosition) {
    // Taken from the working chain, which already shows earlier moves of the same command, whereas
    // redoPosition is the index the caller supplies.
    const int former = PositionIn(chain, h);
    chain.erase(chain.begin() + former);
    chain.insert(chain.begin() + at, h);
    return OrderStep{15, PackPositions(at, former), redoKind, redoPosition};
}

} // namespace

// Acts on the given object whether or not it is selected, and always records a group of one step.
// An object already at the tail leaves page and history unchanged.
void SendObjectToBack(HWND window, HGLOBAL object) {
    std::vector<HGLOBAL> chain = CurrentChainObjects();
    const int p = object ? PositionIn(chain, object) : -1;
    const int tail = static_cast<int>(chain.size()) - 1;
    if (p < 0 || p == tail)
        return;
    const OrderStep step = MoveWithinChain(chain, object, tail, 13, p);
    Relink(chain);
    RecordGroup({step});
    PageModified = 1;
    InvalidateObjectHandle(window, object);
}

void BringObjectToFront(HWND window, HGLOBAL object) {
    std::vector<HGLOBAL> chain = CurrentChainObjects();
    const int p = object ? PositionIn(chain, object) : -1;
    if (p <= 0)
        return;
    const OrderStep step = MoveWithinChain(chain, object, 0, 14, p);
    Relink(chain);
    RecordGroup({step});
    PageModified = 1;
    InvalidateObjectHandle(window, object);
    if (window)
        UpdateWindow(window); // drawn at once, on top
}

void BringSelectedObjectsToFront(HWND, int record) {
    std::vector<OrderStep> steps;
    const std::vector<HGLOBAL> before = CurrentChainObjects();
    std::vector<HGLOBAL> chain = before;
    int k = 0;
    for (size_t p = 0; p < before.size(); p++) {
        HGLOBAL h = before[p];
        if (!IsVisibleSelected(h) || chain.front() == h)
            continue;
        DrawHotObjectFrame(1);
        // Inserting at k keeps the moved objects in their own order. In A, B, C, D with B and D
        // selected, B goes to 0 and D to 1, giving B, D, A, C.
        steps.push_back(MoveWithinChain(chain, h, k, 14, static_cast<int>(p)));
        k++;
    }
    // The moves so far were made in the vector only; the records are linked once, in the final
    // order.
    Relink(chain);
    if (record)
        RecordGroup(steps);
    AfterReorder();
}

void SendSelectedObjectsToBack(int record) {
    std::vector<OrderStep> steps;
    const std::vector<HGLOBAL> before = CurrentChainObjects();
    std::vector<HGLOBAL> chain = before;
    // Walking the order before the command visits each object once, as a walk of the live
    // chain does until it comes to the first object it moved.
    int k = 0;
    for (size_t p = 0; p < before.size(); p++) {
        HGLOBAL h = before[p];
        if (!IsVisibleSelected(h) || chain.back() == h)
            continue;
        // Each object goes behind the one moved before it, so their order is kept: A, B, C, D with
        // A and C selected becomes B, D, A, C. The tail index is the same each time, as the chain
        // never changes length.
        const int tail = static_cast<int>(chain.size()) - 1;
        steps.push_back(MoveWithinChain(chain, h, tail, 13, static_cast<int>(p)));
        k++;
    }
    Relink(chain);
    if (record)
        RecordGroup(steps);
    AfterReorder();
}

namespace {

// What every ordering command does first: nothing without a selection; else the pending
// arrow-key move is recorded and the page marked changed.
bool StartOrderingCommand() {
    if (SelectionCount <= 0)
        return false;
    FlushPendingMoveUndo();
    PageModified = 1;
    return true;
}

} // namespace

void MoveSelectionBackwardCommand() {
    if (!StartOrderingCommand())
        return;
    MoveSelectedObjectsBackward(1);
    AfterReorder();
}

void MoveSelectionForwardCommand() {
    if (!StartOrderingCommand())
        return;
    MoveSelectedObjectsForward(1);
    AfterReorder();
}

// One selected object or several: the same walk, so replay and command agree.
void BringSelectionToFrontCommand() {
    if (!StartOrderingCommand())
        return;
    DrawHotObjectFrame(1);
    // The area is marked with the bounds from before the command, and AfterReorder marks it again
    // with the new ones.
    Dirty(SelectionRect);
    BringSelectedObjectsToFront(EditCanvasWindow);
}

void SendSelectionToBackCommand() {
    if (!StartOrderingCommand())
        return;
    DrawHotObjectFrame(1);
    Dirty(SelectionRect);
    SendSelectedObjectsToBack();
}

// ---- Gathering ---------------------------------------------------------------------------------
int GatherObjectsIntoArea(const RECT *given) {
    // Without a given area the page itself is used, starting at 0, 0.
    const RECT area = given ? *given : RECT{0, 0, PageSize.cx, PageSize.cy};
    int count = 0;
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            continue;
        RECT r;
        GetObjectRect(o.get(), &r);
        const bool box = IsBoxKind(o->kind);
        bool moved = false;
        // Only an object wholly outside is moved; one that overlaps the area even by a pixel
        // stays. The two axes are tested separately, so an object off a corner is brought in along
        // both but counted once.
        if (r.right < area.left) {
            o->x = Word(area.left);
            moved = true;
        } else if (r.left > area.right) {
            // Puts the last column on the area's right edge: with right at 799 and a width of 100,
            // x is 700 and the object covers 700..799.
            o->x = Word(long(area.right) - o->width + 1);
            moved = true;
        }
        if (r.bottom < area.top) {
            // A box takes the area's top as its y. The others are measured from below, so a height
            // of 40 at top 0 gives y = 39.
            o->y = Word(box ? area.top : long(area.top) + o->height - 1);
            moved = true;
        } else if (r.top > area.bottom) {
            o->y = Word(box ? long(area.bottom) - o->height : area.bottom);
            moved = true;
        }
        if (moved) {
            count++;
            PageModified = 1;
        }
    }
    if (count) {
        UpdateSelectionBounds();
        RedrawCanvas();
    }
    return count;
}
