// Mouse editing on the canvas: the hit test, clicks, dragging the selection or one object,
// the rubber band and the marked area, Resize mode with its nine handles, the placements of
// new objects from the preset strips, clicks while typing and the right button.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/selection_chain.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/surfaces.h"

int CanvasClickedSelected = 0;
int SelectionDragActive = 0;
POINT SelectionDragOrigin = {0, 0};
int ObjectDragActive = 0;
HGLOBAL ObjectDragObject = 0;
RECT ObjectDragFrame = {0, 0, 0, 0};
POINT ObjectDragOrigin = {0, 0};
int RubberBandActive = 0;
POINT RubberBandAnchor = {0, 0};
RECT RubberBandRect = {0, 0, 0, 0};
int RubberBandDrawn = 0;
int MarkedAreaSet = 0;
RECT MarkedArea = {0, 0, 0, 0};
int DragModifiers = 0;
RECT ResizeBand = {0, 0, 0, 0};
RECT ResizeWorkBand = {0, 0, 0, 0};
int ResizeHandle = 0;
HGLOBAL ResizeSingleObject = 0;
float ResizeAspect = 1.0f;
int PendingClipArtDrop = 0;
int PendingClipArtSlot = -1;
int PendingVideoDrop = 0;
int PendingVideoSlot = -1;
int PendingShapeDrop = 0;
int PendingShapeSlot = -1;
int PageTemplateDrag = 0;
int PageTemplateDragSlot = -1;

namespace {

constexpr int kShift = 3, kCtrl = 4, kAlt = 8;

constexpr int kArrowShape = 32512;
constexpr int kMoveShape = 32646;
constexpr int kNoShape = 32648;

bool Contains(const RECT &r, long x, long y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

RECT RectOf(HGLOBAL h) {
    RECT r;
    GetObjectRectOfHandle(h, &r);
    return r;
}

int KindOf(HGLOBAL h) {
    return GetObjectKindOfHandle(h);
}

HWND Canvas() {
    return EditCanvasWindow;
}

void Dirty(HWND canvas, const RECT &r) {
    AddDirtyRect(canvas, &r, 0);
}

// A kept rubber band is taken off for the paint and put back after it, so that its mark
// stays true to the screen.
void Repaint(HWND canvas) {
    if (!canvas)
        return;
    if (!RubberBandDrawn) {
        UpdateWindow(canvas);
        return;
    }
    HideBandOnWindow(canvas, &RubberBandRect, 0, 0);
    UpdateWindow(canvas);
    ShowBandOnWindow(canvas, &RubberBandRect, 0, 0);
}

void SetSystemPointer(int shape) {
    SetCursor(LoadCursorA(0, MAKEINTRESOURCEA(shape)));
}

// The hit test's pointer, set only when its shape changes; a pointer set meanwhile by
// another step (the picking pointer) therefore stays while the shape stays.
void SetHitTestPointer(int shape) {
    if (CanvasCursorShape == shape)
        return;
    // While a panel waits for a drop on the page its copy pointer stays; the shape is set once
    // the wait is over and the shape changes again.
    if (IsPendingModeActive())
        return;
    SetSystemPointer(shape);
    CanvasCursorShape = shape;
}

long TowardZeroTo4(long v) {
    return v - v % 4;
}

RECT Normalised(long ax, long ay, long bx, long by) {
    return RECT{LONG(std::min(ax, bx)), LONG(std::min(ay, by)), LONG(std::max(ax, bx)),
                LONG(std::max(ay, by))};
}

void EraseHover(HWND canvas) {
    DrawHotObjectFrameOfWindow(canvas, 1);
}

void DrawHover(HWND canvas) {
    DrawHotObjectFrameOfWindow(canvas, 2);
}

void EndButton() {
    CanvasButtonDown = 0;
    CanvasClickedSelected = 0;
}

// Input stays blocked until the refocus timer runs, so that the release's own messages
// never start another action.
void BlockInputBriefly(HWND canvas) {
    CanvasInputHold = 1;
    if (canvas)
        SetTimer(canvas, kCanvasRefocusTimer, 1, nullptr);
}

void ShowSize(long width, long height) {
    PgifObjectSize = SIZE{LONG(width), LONG(height)};
    PgifDrawObjectSize();
}

// Object coordinates are 16-bit: a band edge never leaves that range.
LONG Coordinate(long v) {
    return static_cast<LONG>(std::clamp(v, -32768L, 32767L));
}

// Truncation toward zero of a band edge.
LONG EdgeOf(float v) {
    return Coordinate(static_cast<long>(std::clamp(static_cast<double>(v), -1e9, 1e9)));
}

// The part of an offset that keeps each object's x and y inside 16 bits, so that a move never
// wraps and its undo gives the place back.
void LimitOffset(const std::vector<HGLOBAL> &objects, long *dx, long *dy) {
    for (HGLOBAL h : objects) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            continue;
        *dx = Coordinate(o->x + *dx) - o->x;
        *dy = Coordinate(o->y + *dy) - o->y;
    }
}

std::vector<HGLOBAL> VisibleSelectedObjects() {
    std::vector<HGLOBAL> out;
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (o && IsVisible(*o) && (o->flags & ObjectSelected))
            out.push_back(h);
    }
    return out;
}

// A new object of the preset's kind at the chain head holding the slot's record: the hot
// object of the placement that follows. 0 when the slot cannot be read or nothing is made.
HGLOBAL PlacePresetObject(int (*read)(int, ObjectRecord *), int slot, int kind) {
    if (slot < 0)
        return 0;
    ObjectRecord scratch{};
    if (!read(slot, &scratch))
        return 0;
    if (kind == 0)
        kind = scratch.kind;
    if (kind != ObjectImage && kind != ObjectVideo && kind != ObjectShapeA && kind != ObjectShapeB) {
        // A damaged shape slot naming no shape kind: nothing is placed.
        scratch.firstChar = 0;
        scratch.kind = ObjectShapeA;
        FreeObjectRecordData(&scratch);
        return 0;
    }
    HGLOBAL h = CreateObjectRecord(static_cast<int16_t>(kind));
    if (h) {
        LockedBlock<ObjectRecord> o(h);
        FreeObjectRecordData(o.get());
        CopyObjectKeepLinks(o.get(), &scratch);
        o->kind = static_cast<int16_t>(kind);
    }
    FreeObjectRecordData(&scratch);
    return h;
}

// Undo takes the object at the chain head out again (kind 4); redo puts a copy of it back at
// the head (kind 5).
void EndPlacement(int *mode) {
    *mode = 0;
    HWND canvas = Canvas();
    HGLOBAL head = CurrentPage.objectHead;
    if (head) {
        FlushPendingMoveUndo();
        HGLOBAL copy = DuplicateObjectRecord(head);
        UndoRecord *step = RecordUndoStep(4, CurrentPageNumber, 0, 0, 5, CurrentPageNumber, 0, 0);
        if (step)
            step->redo.heldHandle = copy;
        else if (copy)
            DeleteObjectRecord(&copy);
    }
    EraseHover(canvas);
    Dirty(canvas, HotRect);
    if (HotObject)
        Dirty(canvas, RectOf(HotObject));
    HotObject = 0;
    CanvasCursor = LoadCursorA(0, IDC_ARROW);
    SetCursor(CanvasCursor);
    CanvasSnapshotValid = 0;
    Repaint(canvas);
    PageModified = 1;
    EndButton();
}

// The placement's new object follows the pointer: centred on it, a picture by its bottom row.
void FollowPointer(HWND canvas, int x, int y, bool picture, bool video) {
    if (!HotObject)
        return;
    EraseHover(canvas);
    {
        LockedBlock<ObjectRecord> o(HotObject);
        if (!o)
            return;
        long nx = long(x) - o->width / 2;
        long ny = picture ? long(y) + o->height / 2 : long(y) - o->height / 2;
        if (video) {
            nx = TowardZeroTo4(nx);
            ny = TowardZeroTo4(ny);
        }
        o->x = static_cast<int16_t>(std::clamp(nx, -32768L, 32767L));
        o->y = static_cast<int16_t>(std::clamp(ny, -32768L, 32767L));
    }
    DrawHover(canvas);
}

// Resize mode's pointer over the band: the arrow of the handle's direction.
void SetResizePointer(int x, int y) {
    static const int kByHandle[10] = {kNoShape, 32642, 32645, 32643, 32644,
                                      kNoShape, 32644, 32643, 32645, 32642};
    SetSystemPointer(kByHandle[ResizeHandleAt(&ResizeBand, x, y)]);
}

// Step 2 of the right button: a panel switch or nothing when the panel has the hot object
// open. false when nothing more happens.
bool CommitPanelForHot() {
    if (!PanelObject)
        return true;
    if (PanelObject == HotObject)
        return false;
    if (HotObject)
        PanelObjectSwitching = 1;
    CommitSelectedObject();
    return true;
}

// Step 3 of the right button: the hot object selected (its kind's selection kept for the
// kinds given) and its panel opened.
void OpenPanelOfHot(HWND canvas, bool keepPictures) {
    EndTextEdit();
    EraseHover(canvas);
    if (SelectionCount) {
        Dirty(canvas, SelectionRect);
        const int kind = KindOf(HotObject);
        const bool keep = kind == ObjectText || (keepPictures && kind == ObjectImage);
        if (IsObjectSelected(HotObject) && keep) {
            KeepSelectionOfObjectKind(HotObject);
        } else {
            DeselectAllObjects();
            SelectObjectHandle(HotObject);
        }
    } else {
        SelectObjectHandle(HotObject);
    }
    Dirty(canvas, SelectionRect);
    CanvasSnapshotValid = 0;
    OpenObjectPropertyPanel(canvas);
}

// The click of a release that moved no object and drew no band.
void Click(HWND canvas, int x, int y) {
    const int modifiers = CanvasModifierWord;
    if (!TextTypingActive || (modifiers & kCtrl)) {
        if (!HotObject) {
            if (SelectionCount) {
                Dirty(canvas, SelectionRect);
                DeselectAllObjects();
                CanvasSnapshotValid = 0;
                Repaint(canvas);
            }
            return;
        }
        const RECT hot = RectOf(HotObject);
        if (CanvasClickedSelected && InSelectionGrip(&hot, CanvasPointerPos.x, CanvasPointerPos.y)) {
            EnterResizeMode();
            return;
        }
        EraseHover(canvas);
        if (!(modifiers & kCtrl)) {
            Dirty(canvas, SelectionRect);
            DeselectAllObjects();
        }
        if (CanvasClickedSelected)
            DeselectObjectHandle(HotObject);
        else
            SelectObjectHandle(HotObject);
        if (TextCaretState != 0)
            EndTextEdit();
        UpdateSelectionBounds();
        CanvasSnapshotValid = 0;
        Dirty(canvas, hot);
        return;
    }
    Dirty(canvas, SelectionRect);
    DeselectAllObjects();
    CanvasSnapshotValid = 0;
    if (modifiers & kShift) {
        StartTextLineAt(canvas, x, y);
    } else if (modifiers & kAlt) {
        StartTextLineAt(canvas, x, y);
        DocumentSettings.textStartX = static_cast<int16_t>(CaretX);
        DocumentSettings.textStartY = static_cast<int16_t>(CaretBaseline);
    } else if (HotObject && KindOf(HotObject) == ObjectText) {
        EraseHover(canvas);
        PlaceCaretInLine(canvas, HotObject, x);
        Repaint(canvas);
        return;
    } else {
        StartTextLineAt(canvas, x, y);
    }
    Repaint(canvas);
}

// The release of a selection drag: one undo group of moves, then the move.
void EndSelectionDrag(HWND canvas, int x, int y) {
    BlockInputBriefly(canvas);
    SelectionDragActive = 0;
    if (HDC dc = GetDC(canvas)) {
        HideMoveGhostFrames(dc, CanvasPointerPos.x - SelectionDragOrigin.x,
                            CanvasPointerPos.y - SelectionDragOrigin.y);
        ReleaseDC(canvas, dc);
    }
    long ldx = long(x) - SelectionDragOrigin.x, ldy = long(y) - SelectionDragOrigin.y;
    LimitOffset(VisibleSelectedObjects(), &ldx, &ldy);
    const int dx = static_cast<int>(ldx), dy = static_cast<int>(ldy);
    RecordSelectionMoveUndo(-dx, -dy, dx, dy);
    MoveSelectionBy(dx, dy);
    if (CanvasClipRegion)
        DirtyRects.fullRedraw = 1;
    ForgetHotObject();
    EndButton();
}

// The release of an object drag; false when it moved the object by at most one pixel each
// way, which is a click.
bool EndObjectDrag(HWND canvas, int x, int y) {
    BlockInputBriefly(canvas);
    HideBandOnWindow(canvas, &ObjectDragFrame, CanvasPointerPos.x - ObjectDragOrigin.x,
                     CanvasPointerPos.y - ObjectDragOrigin.y);
    ObjectDragActive = 0;
    long dx = long(x) - ObjectDragOrigin.x, dy = long(y) - ObjectDragOrigin.y;
    HGLOBAL object = ObjectDragObject;
    ObjectDragObject = 0;
    LimitOffset({object}, &dx, &dy);
    if (KindOf(object) == ObjectVideo) {
        dx = TowardZeroTo4(dx);
        dy = TowardZeroTo4(dy);
    }
    if (std::labs(dx) <= 1 && std::labs(dy) <= 1)
        return false;
    if (object) {
        FlushPendingMoveUndo();
        const int position = GetObjectChainPosition(object);
        if (UndoRecord *step =
                RecordUndoStep(8, CurrentPageNumber, position, 0, 8, CurrentPageNumber, position, 0)) {
            step->undo.dx = static_cast<int32_t>(-dx);
            step->undo.dy = static_cast<int32_t>(-dy);
            step->redo.dx = static_cast<int32_t>(dx);
            step->redo.dy = static_cast<int32_t>(dy);
        }
        MoveObjectBy(object, static_cast<int>(dx), static_cast<int>(dy));
    }
    HotRect = ObjectDragFrame;
    if (CanvasClipRegion)
        DirtyRects.fullRedraw = 1;
    ForgetHotObject();
    EndButton();
    return true;
}

// The release of a rubber band; false when it was too thin to be a band, which is a click.
bool EndRubberBand(HWND canvas, int x, int y) {
    if (!(DragModifiers & kCtrl)) {
        HideBandOnWindow(canvas, &RubberBandRect, 0, 0);
        RubberBandDrawn = 0;
    }
    RubberBandActive = 0;
    if (std::labs(long(RubberBandAnchor.x) - x) <= 1 || std::labs(long(RubberBandAnchor.y) - y) <= 1)
        return false;
    RECT band = RubberBandRect;
    if (DragModifiers & kAlt) {
        Dirty(canvas, SelectionRect);
        DeselectObjectsInBand(&band);
    } else if (DragModifiers & kShift) {
        AddObjectsInBandToSelection(&band);
        Dirty(canvas, SelectionRect);
    } else {
        if (SelectionCount) {
            Dirty(canvas, SelectionRect);
            DeselectAllObjects();
        }
        if (DragModifiers & kCtrl) {
            // The band stays drawn as the marked area.
            MarkedArea = Normalised(band.left, band.top, band.right, band.bottom);
            MarkedAreaSet = 1;
            DragModifiers = 0;
            CanvasSnapshotValid = 0;
            Repaint(canvas);
            EndButton();
            return true;
        }
        SelectObjectsInBand(&band);
        Dirty(canvas, SelectionRect);
    }
    DragModifiers = 0;
    CanvasSnapshotValid = 0;
    Repaint(canvas);
    EndButton();
    return true;
}

// The release of a Resize-mode handle: the objects take the working band, with undo steps,
// and the mode goes on with the new band.
void EndHandleDrag(HWND canvas) {
    PageModified = 1;
    HideBandOnWindow(canvas, &ResizeWorkBand, 0, 0);
    const RECT oldBand = ResizeBand;
    if (ResizeSingleObject && SelectionCount == 1) {
        FlushPendingMoveUndo();
        const int position = GetObjectChainPosition(ResizeSingleObject);
        if (UndoRecord *step =
                RecordUndoStep(9, CurrentPageNumber, position, 0, 9, CurrentPageNumber, position, 0)) {
            step->undo.target = RectOf(ResizeSingleObject);
            step->redo.target = ResizeWorkBand;
        }
        SetObjectBoundsOfHandle(ResizeSingleObject, &ResizeWorkBand);
        SelectionRect = ResizeWorkBand;
    } else {
        ResizeSelection(&ResizeBand, &ResizeWorkBand);
        UpdateSelectionBounds();
        ResizeWorkBand = SelectionRect;
    }
    Dirty(canvas, oldBand);
    Dirty(canvas, ResizeWorkBand);
    ResizeBand = ResizeWorkBand;
    ResizeHandle = 0;
    CanvasSnapshotValid = 0;
    Repaint(canvas);
    ShowBandOnWindow(canvas, &ResizeBand, 0, 0);
    SetCursor(CrossCursor);
    EndButton();
}

// The pending drops of the preset strips; true when one was pending (the move ends there).
bool TakePendingDrop() {
    struct Drop {
        int *pending, *slot;
        int (*read)(int, ObjectRecord *);
        int kind;
        int *mode;
    };
    const Drop drops[] = {
        {&PendingClipArtDrop, &PendingClipArtSlot, ReadClipArtShader, ObjectImage, &ImagePlacementMode},
        {&PendingVideoDrop, &PendingVideoSlot, ReadVideoShader, ObjectVideo, &VideoPlacementMode},
        {&PendingShapeDrop, &PendingShapeSlot, ReadShapeShader, 0, &ShapePlacementMode},
    };
    for (const Drop &d : drops) {
        if (!*d.pending)
            continue;
        *d.pending = 0;
        if (HGLOBAL h = PlacePresetObject(d.read, *d.slot, d.kind)) {
            HotObject = h;
            *d.mode = 1;
        }
        return true;
    }
    return false;
}

// A move with the button held: the selection drag, the object drag or the rubber band.
void DragMove(HWND canvas, int x, int y) {
    DragModifiers = CanvasModifierWord;
    if (CanvasClickedSelected && !DragModifiers) {
        HDC dc = GetDC(canvas);
        if (!SelectionDragActive) {
            SelectionDragActive = 1;
            EraseHover(canvas);
            SelectionDragOrigin = POINT{x, y};
            ShowMoveGhostFrames(dc, 0, 0);
        } else {
            HideMoveGhostFrames(dc, CanvasPointerPos.x - SelectionDragOrigin.x,
                                CanvasPointerPos.y - SelectionDragOrigin.y);
            ShowMoveGhostFrames(dc, x - SelectionDragOrigin.x, y - SelectionDragOrigin.y);
        }
        if (dc)
            ReleaseDC(canvas, dc);
        return;
    }
    if (ObjectDragActive) {
        HideBandOnWindow(canvas, &ObjectDragFrame, CanvasPointerPos.x - ObjectDragOrigin.x,
                         CanvasPointerPos.y - ObjectDragOrigin.y);
        ShowBandOnWindow(canvas, &ObjectDragFrame, x - ObjectDragOrigin.x, y - ObjectDragOrigin.y);
        return;
    }
    if (RubberBandActive) {
        HideBandOnWindow(canvas, &RubberBandRect, 0, 0);
        RubberBandRect = Normalised(RubberBandAnchor.x, RubberBandAnchor.y, x, y);
        ShowBandOnWindow(canvas, &RubberBandRect, 0, 0);
        RubberBandDrawn = 1;
        ShowSize(long(RubberBandRect.right) - RubberBandRect.left,
                 long(RubberBandRect.bottom) - RubberBandRect.top);
        return;
    }
    if (HotObject && !DragModifiers) {
        if (ShapePlacementMode || ImagePlacementMode || VideoPlacementMode)
            return;
        if (HotObject == TypedLine)
            EndTextEdit();
        EraseHover(canvas);
        HotRect = RectOf(HotObject);
        ObjectDragActive = 1;
        ObjectDragObject = HotObject;
        ObjectDragFrame = HotRect;
        ObjectDragOrigin = POINT{x, y};
        ShowBandOnWindow(canvas, &ObjectDragFrame, 0, 0);
        return;
    }
    EraseHover(canvas);
    if (RubberBandDrawn) {
        HideBandOnWindow(canvas, &RubberBandRect, 0, 0);
        RubberBandDrawn = 0;
    }
    RubberBandActive = 1;
    RubberBandAnchor = CanvasPointerPos;
    RubberBandRect = RECT{RubberBandAnchor.x, RubberBandAnchor.y, RubberBandAnchor.x, RubberBandAnchor.y};
    ShowBandOnWindow(canvas, &RubberBandRect, 0, 0);
    RubberBandDrawn = 1;
}

// The hover: the hot object and its frame follow the pointer; the bar shows its size.
void Hover(HWND canvas, int x, int y) {
    const SIZE before = PgifObjectSize;
    SIZE size = before;
    HGLOBAL h = FindObjectAtPoint(x, y);
    if (h) {
        if (h != HotObject) {
            EraseHover(canvas);
            HotObject = h;
            DrawHover(canvas);
            const RECT r = RectOf(h);
            size = SIZE{LONG(long(r.right) - r.left + 1), LONG(long(r.bottom) - r.top + 1)};
        }
    } else {
        EraseHover(canvas);
        HotObject = 0;
        size = SIZE{0, 0};
    }
    if (size.cx != before.cx || size.cy != before.cy)
        ShowSize(size.cx, size.cy);
}

} // namespace

// ---- Geometry of the grip and the resize band ------------------------------------------------
int InSelectionGrip(const RECT *rect, int x, int y) {
    if (!rect)
        return 0;
    int gw = 0, gh = 0;
    SelectionGripSize(rect, &gw, &gh);
    return long(rect->right) - gw <= x && x <= rect->right && long(rect->bottom) - gh <= y &&
           y <= rect->bottom;
}

int ResizeHandleAt(const RECT *band, int x, int y) {
    if (!band)
        return 0;
    const int64_t L = band->left, T = band->top, R = band->right, B = band->bottom;
    const int64_t dx = x - L, dy = B - y;
    if (dx < -2 || dx > R - L + 2 || dy < -2 || dy > B - T + 2)
        return 0;
    const int column = (dx < 6 && dx < (R - L) / 2) ? 0 : dx < R - L - 5 ? 1 : 2;
    const int row = (dy < 6 && dy < (B - T) / 2) ? 2 : (B - T - 5 > dy) ? 1 : 0;
    return row * 3 + column + 1;
}

void DragResizeHandle(RECT *band, int handle, int x, int y, float aspect) {
    if (!band)
        return;
    const long L = band->left, T = band->top, R = band->right, B = band->bottom;
    x = Coordinate(x);
    y = Coordinate(y);
    switch (handle) {
    case 1:
        if (x < R && y < B) {
            band->left = x;
            band->top = EdgeOf(float(B) - float(R - long(x)) * aspect);
        }
        break;
    case 2:
        if (y < B)
            band->top = y;
        break;
    case 3:
        if (L < x && y < B) {
            band->right = x;
            band->top = EdgeOf(float(B) - float(long(x) - L) * aspect);
        }
        break;
    case 4:
        if (x < R)
            band->left = x;
        break;
    case 6:
        if (x > L)
            band->right = x;
        break;
    case 7:
        if (x < R && T < y) {
            band->left = x;
            band->bottom = EdgeOf(float(T) + float(R - long(x)) * aspect);
        }
        break;
    case 8:
        if (y > T)
            band->bottom = y;
        break;
    case 9:
        if (L < x && T < y) {
            band->right = x;
            band->bottom = EdgeOf(float(T) + float(long(x) - L) * aspect);
        }
        break;
    default:
        break;
    }
}

// ---- Hit test ----------------------------------------------------------------------------------
HGLOBAL FindObjectAtPoint(int x, int y) {
    HGLOBAL found = 0;
    RECT foundRect{0, 0, 0, 0};
    if (GroupNavHighlightObject) {
        LockedBlock<ObjectRecord> o(GroupNavHighlightObject);
        if (o) {
            GetObjectRect(o.get(), &foundRect);
            if (Contains(foundRect, x, y))
                found = GroupNavHighlightObject;
        }
    }
    if (!found) {
        // The objects with an in-effect are drawn over the others: they are hit first. One
        // walk from the head: the first of them hit is the answer, else the first other
        // object hit. A walk longer than any chain has met a loop and ends there.
        HGLOBAL firstStatic = 0;
        RECT staticRect{0, 0, 0, 0};
        size_t steps = 0;
        for (HGLOBAL h = CurrentPage.objectHead; h && !found && steps < kLongestChain; steps++) {
            LockedBlock<ObjectRecord> o(h);
            if (!o)
                break;
            const HGLOBAL next = o->next;
            if (IsVisible(*o) && !(o->flags & (ObjectHidden | ObjectLocked)) && PassesTypeFilter(*o)) {
                const bool inEffect = o->effects.in.code != 0;
                if (inEffect || !firstStatic) {
                    RECT r;
                    GetObjectRect(o.get(), &r);
                    if (Contains(r, x, y)) {
                        if (inEffect) {
                            found = h;
                            foundRect = r;
                        } else {
                            firstStatic = h;
                            staticRect = r;
                        }
                    }
                }
            }
            h = next;
        }
        if (!found && firstStatic) {
            found = firstStatic;
            foundRect = staticRect;
        }
    }
    int shape = kArrowShape;
    if (found && IsObjectSelected(found) && !ResizeMode && !PanelObject && InSelectionGrip(&foundRect, x, y))
        shape = kMoveShape;
    SetHitTestPointer(shape);
    return found;
}

// ---- The four handlers -------------------------------------------------------------------------
void OnCanvasButtonDown(HWND canvas, int x, int y) {
    if (PanelObject && PanelFollowMode) {
        AssignFollowedObject(canvas);
        return;
    }
    if (PanelObject) {
        EraseHover(canvas);
        CommitSelectedObject();
    }
    // A template drag from the page-template panel ends with the release of its own press; one
    // released over another window is over before this press, so this release applies nothing.
    PageTemplateDrag = 0;
    CanvasButtonDown = 1;
    if (!PanelObject && HotObject && IsObjectSelected(HotObject))
        CanvasClickedSelected = 1;
    if (RubberBandDrawn) {
        HideBandOnWindow(canvas, &RubberBandRect, 0, 0);
        RubberBandDrawn = 0;
    }
    if (ResizeMode && !ResizeHandle) {
        const int handle = ResizeHandleAt(&ResizeBand, x, y);
        if (handle == 0 || handle == 5) {
            CancelResizeMode();
            return;
        }
        const long w = std::max(long(ResizeBand.right) - ResizeBand.left + 1, 1L);
        const long h = std::max(long(ResizeBand.bottom) - ResizeBand.top + 1, 1L);
        ResizeAspect = float(h) / float(w);
        ResizeWorkBand = ResizeBand;
        ResizeHandle = handle;
    }
}

void OnCanvasMouseMove(HWND canvas, int x, int y) {
    if (AxisLockRequested && !AxisLockHorizontal && !AxisLockVertical) {
        const long dx = std::labs(long(x) - CanvasPointerPos.x), dy = std::labs(long(y) - CanvasPointerPos.y);
        if (dx >= dy && dx >= 4)
            AxisLockHorizontal = 1;
        else if (dy >= dx && dy >= 4)
            AxisLockVertical = 1;
    }
    if (TakePendingDrop())
        return;
    if (IsPendingModeActive())
        SetCursor(CopyCursor);
    if (ResizeMode) {
        if (ResizeHandle) {
            HideBandOnWindow(canvas, &ResizeWorkBand, 0, 0);
            DragResizeHandle(&ResizeWorkBand, ResizeHandle, x, y, ResizeAspect);
            ShowBandOnWindow(canvas, &ResizeWorkBand, 0, 0);
            ShowSize(long(ResizeWorkBand.right) - ResizeWorkBand.left,
                     long(ResizeWorkBand.bottom) - ResizeWorkBand.top);
        } else {
            SetResizePointer(x, y);
        }
        return;
    }
    if (CanvasButtonDown) {
        DragMove(canvas, x, y);
        if (SelectionDragActive)
            return;
    }
    if (ImagePlacementMode)
        FollowPointer(canvas, x, y, true, false);
    else if (ShapePlacementMode)
        FollowPointer(canvas, x, y, false, false);
    else if (VideoPlacementMode)
        FollowPointer(canvas, x, y, false, true);
    else if (!CanvasButtonDown)
        Hover(canvas, x, y);
}

void OnCanvasButtonUp(HWND canvas, int x, int y) {
    if (PanelObject && PanelFollowMode)
        return;
    MarkedAreaSet = 0;
    if (PageTemplateDrag) {
        PageTemplateDrag = 0;
        SetSystemPointer(kArrowShape);
        HandlePgObjWndClick(PageTemplateDragSlot);
        SetPgObjWndHover(-1);
        EndButton();
        return;
    }
    ClearPendingModes();
    if (ImagePlacementMode) {
        EndImagePlacement();
        return;
    }
    if (ShapePlacementMode) {
        EndShapePlacement();
        return;
    }
    if (VideoPlacementMode) {
        EndVideoPlacement();
        return;
    }
    if (SelectionDragActive) {
        EndSelectionDrag(canvas, x, y);
        return;
    }
    if (ObjectDragActive) {
        if (EndObjectDrag(canvas, x, y))
            return;
    } else if (RubberBandActive) {
        if (EndRubberBand(canvas, x, y))
            return;
    } else if (ResizeMode && ResizeHandle) {
        EndHandleDrag(canvas);
        return;
    }
    Click(canvas, x, y);
    EndButton();
}

void OnCanvasRightButton(HWND canvas) {
    AxisLockHorizontal = AxisLockVertical = 0;
    EndPlacementModes();
    if (!CommitPanelForHot())
        return;
    if (HotObject) {
        OpenPanelOfHot(canvas, false);
        RefreshTextToggleButton();
    } else {
        ToggleTextMode();
    }
}

// ---- Modes -------------------------------------------------------------------------------------
void EnterResizeMode() {
    if (SelectionCount < 1)
        return;
    HWND canvas = Canvas();
    if (TextCaretState != 0)
        EndTextEdit();
    ForgetHotObject();
    // The one band figure of the canvas is the resize band from now on.
    if (RubberBandDrawn) {
        HideBandOnWindow(canvas, &RubberBandRect, 0, 0);
        RubberBandDrawn = 0;
    }
    ResizeSingleObject = SelectionCount == 1 ? FindFirstSelectedObject() : 0;
    ResizeHandle = 0;
    ResizeMode = 1;
    ResizeBand = SelectionRect;
    CanvasSnapshotValid = 0;
    Dirty(canvas, ResizeBand);
    Repaint(canvas);
    ShowBandOnWindow(canvas, &ResizeBand, 0, 0);
    SetCursor(CrossCursor);
}

void CancelResizeMode() {
    StopPageMedia();
    if (ResizeMode) {
        HWND canvas = Canvas();
        CanvasButtonDown = 0;
        if (ResizeSingleObject)
            DeselectObjectHandle(ResizeSingleObject);
        else
            DeselectAllObjects();
        // A handle being dragged shows the working band, not the band.
        HideBandOnWindow(canvas, ResizeHandle ? &ResizeWorkBand : &ResizeBand, 0, 0);
        SetCursor(CanvasCursor);
        CanvasSnapshotValid = 0;
        Dirty(canvas, ResizeBand);
        if (ResizeHandle)
            Dirty(canvas, ResizeWorkBand);
    }
    ResizeMode = 0;
    ResizeHandle = 0;
    ResizeSingleObject = 0;
}

void EndShapePlacement() {
    EndPlacement(&ShapePlacementMode);
}

void EndImagePlacement() {
    EndPlacement(&ImagePlacementMode);
}

void EndVideoPlacement() {
    EndPlacement(&VideoPlacementMode);
}

void EndPlacementModes() {
    if (ShapePlacementMode)
        EndShapePlacement();
    if (ImagePlacementMode)
        EndImagePlacement();
    if (VideoPlacementMode)
        EndVideoPlacement();
}

void ResetCanvasModes() {
    SelectionDragActive = 0;
    ObjectDragActive = 0;
    ObjectDragObject = 0;
    CancelResizeMode();
    CanvasButtonDown = 0;
    CanvasClickedSelected = 0;
    ImagePlacementMode = 0;
    VideoPlacementMode = 0;
    RubberBandDrawn = 0;
    PendingShapeDrop = 0;
    PageTemplateDrag = 0;
    PanelObject = 0;
    MarkedAreaSet = 0;
    DragModifiers = 0;
    RubberBandActive = 0;
    // Entering the page repaints all of it: no figure is on the screen any more.
    BandShown = 0;
    GhostFramesShown = 0;
}

// ---- Panels and typing -------------------------------------------------------------------------
void OpenPanelOfFirstSelected() {
    HotObject = FindFirstSelectedObject();
    if (!CommitPanelForHot() || !HotObject)
        return;
    OpenPanelOfHot(Canvas(), true);
}

void StartTextLineAt(HWND canvas, int x, int y) {
    if (TypedLine)
        RealignTextLine(canvas, TypedLine);
    EndTextEdit();
    CaretX = x;
    CaretBaseline = y;
    CaretHeight = -1;
    ShowTextCaret();
}

void MoveObjectBy(HGLOBAL object, int dx, int dy) {
    HWND canvas = Canvas();
    Dirty(canvas, ObjectDragFrame);
    {
        LockedBlock<ObjectRecord> o(object);
        if (o && IsVisible(*o)) {
            o->x = static_cast<int16_t>(o->x + dx);
            o->y = static_cast<int16_t>(o->y + dy);
            // Only a text line's anchor is moved, as the move's undo replays it.
            if (o->kind == ObjectText)
                o->anchorX = static_cast<int16_t>(o->anchorX + dx);
        }
    }
    ObjectDragFrame.left += dx;
    ObjectDragFrame.right += dx;
    ObjectDragFrame.top += dy;
    ObjectDragFrame.bottom += dy;
    Dirty(canvas, ObjectDragFrame);
    CanvasSnapshotValid = 0;
    PageModified = 1;
}
