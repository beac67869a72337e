// The flag, record and chain operations on single objects of the current page that the
// selection, the mouse, the typing and the panels share, and the opening of an object's
// property panel.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/selection_chain.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

// Works on objects through their memory handles: an operation locks the handle for a scope, edits
// or measures the record, and lets the lock go before the block is freed. Objects form a singly
// linked chain that starts at CurrentPage.objectHead, so taking one out first needs a walk to its
// predecessor. Deleting characters relinks the line's own character chain and hands copies of the
// line to the undo step. Opening a property panel copies the hot object into the records of the
// panel for its kind, then sets PanelObject and shows that panel; the removal functions refuse the
// object PanelObject names.
int OpenObjectTask = 0;
// Receives the earlier OpenObjectTask just before opening a video overwrites that with 10.
int OpenObjectTaskBefore = 0;

// ---- Flag operations ---------------------------------------------------------------------------
int IsObjectSelected(HGLOBAL object) {
    return ObjectHasFlags(object, ObjectSelected);
}

// One shared bit is enough: flags 0x0002 tested with mask 0x0003 give 1. A handle that yields no
// record gives 0, the same answer as a cleared flag.
int ObjectHasFlags(HGLOBAL object, uint16_t mask) {
    LockedBlock<ObjectRecord> o(object);
    return o && (o->flags & mask) ? 1 : 0;
}

void SetObjectFlagsOfHandle(HGLOBAL object, uint16_t mask) {
    if (LockedBlock<ObjectRecord> o(object); o)
        SetObjectFlags(o.get(), mask);
    // Runs after the if statement has ended its lock, and also when the handle gave no record.
    UpdateSelectionBounds();
}

void ClearObjectFlagsOfHandle(HGLOBAL object, uint16_t mask) {
    if (LockedBlock<ObjectRecord> o(object); o)
        ClearObjectFlags(o.get(), mask);
    UpdateSelectionBounds();
}

void SelectObjectHandle(HGLOBAL object) {
    SetObjectFlagsOfHandle(object, ObjectSelected);
}

void DeselectObjectHandle(HGLOBAL object) {
    ClearObjectFlagsOfHandle(object, ObjectSelected);
}

namespace {

// A damaged chain that loops back is walked once.
template <class Change> void ChangeCharChainFlags(HGLOBAL first, Change change) {
    std::unordered_set<HGLOBAL> seen;
    // insert().second is false for a handle already visited, so a chain A, B, A changes A and B
    // once each and then ends.
    for (HGLOBAL h = first; h && seen.insert(h).second;) {
        LockedBlock<CharAttrRecord> c(h);
        if (!c)
            break;
        c->charFlags = change(c->charFlags);
        // The link is read while the record is still locked; the lock ends with this pass of the
        // loop.
        h = c->next;
    }
}

} // namespace

void SetCharChainFlags(HGLOBAL firstChar, uint16_t mask) {
    ChangeCharChainFlags(firstChar, [mask](uint16_t flags) { return static_cast<uint16_t>(flags | mask); });
}

void ClearCharChainFlags(HGLOBAL firstChar, uint16_t mask) {
    // ~mask is computed as an int, hence the cast back to 16 bits: flags 0x0013 with mask 0x0003
    // leave 0x0010.
    ChangeCharChainFlags(firstChar, [mask](uint16_t flags) { return static_cast<uint16_t>(flags & ~mask); });
}

// ---- Object records ----------------------------------------------------------------------------
void DeepCopyObjectRecord(ObjectRecord *target, const ObjectRecord *source) {
    // Nothing the target holds is released here first; a target that already owns data goes
    // through ReplaceObjectRecord.
    CopyObjectRecord(target, source);
}

void ReplaceObjectRecord(ObjectRecord *target, const ObjectRecord *source) {
    // Replacing a record with itself must stop here, because the release below would destroy the
    // data about to be copied.
    if (!target || !source || target == source)
        return;
    FreeObjectRecordData(target);
    CopyObjectRecord(target, source);
}

void ReplaceObjectKeepLinks(ObjectRecord *target, const ObjectRecord *source) {
    if (!target || !source || target == source)
        return;
    // The kept characters must outlive the release of the rest.
    const HGLOBAL chars = target->firstChar;
    // With firstChar at 0 the release finds no character chain. The saved handle is put back
    // before the copy, so CopyObjectKeepLinks works on a target that has its own characters again.
    target->firstChar = 0;
    FreeObjectRecordData(target);
    target->firstChar = chars;
    CopyObjectKeepLinks(target, source);
}

// Returns the handle of the new first object of the page, or 0 when the source cannot be read or
// no block can be had; the chain is unchanged in that case.
HGLOBAL CloneObjectAtHead(HGLOBAL object) {
    LockedBlock<ObjectRecord> src(object);
    if (!src)
        return 0;
    // The copy is made from a view without characters, so none are duplicated.
    ObjectRecord view = *src.get();
    // The view is a plain struct copy that shares the source's handles, so it must not be
    // released; clearing its firstChar leaves the source itself untouched.
    view.firstChar = 0;
    HGLOBAL h = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> dst(h);
    if (!dst) {
        if (h)
            GlobalFree(h);
        return 0;
    }
    CopyObjectRecord(dst.get(), &view);
    // A text line without characters has no extent, so the size copied from the source is dropped.
    if (dst->kind == ObjectText)
        dst->width = dst->height = dst->descent = 0;
    dst->firstChar = 0;
    // The clone takes over the old head as its next before it becomes the head: A, B turns into
    // clone, A, B.
    dst->next = CurrentPage.objectHead;
    CurrentPage.objectHead = h;
    return h;
}

// ---- Chain operations --------------------------------------------------------------------------
HGLOBAL FindPrevObject(HGLOBAL object) {
    if (!object)
        return 0;
    HGLOBAL previous = 0;
    for (HGLOBAL h : CurrentChainObjects()) {
        if (h == object)
            return previous;
        previous = h;
    }
    // The result 0 has several meanings: a null handle, the first object of the chain, or an
    // object that is not in it. In a chain A, B, C, asking for B gives A and asking for A gives 0.
    return 0;
}

namespace {

// Takes the object out of the chain; its own next link is left as it was.
void Unlink(HGLOBAL object, HGLOBAL next) {
    // The head has no predecessor to relink, so the page's own head handle is moved on instead.
    if (CurrentPage.objectHead == object) {
        CurrentPage.objectHead = next;
        return;
    }
    if (LockedBlock<ObjectRecord> p(FindPrevObject(object)); p)
        p->next = next;
}

// The lock ends on return, so a caller can read the link and then free the block without holding
// it locked.
HGLOBAL NextOf(HGLOBAL object) {
    LockedBlock<ObjectRecord> o(object);
    return o ? o->next : 0;
}

bool InChain(HGLOBAL object) {
    for (HGLOBAL h : CurrentChainObjects())
        if (h == object)
            return true;
    return false;
}

// Frees a character that has left its chain.
void FreeChar(HGLOBAL c) {
    if (LockedBlock<CharAttrRecord> r(c); r)
        FreeCharAttrSounds(r.get());
    // The lock of the if statement is gone by now. The block is freed even when it gave no record.
    GlobalFree(c);
}

} // namespace

// Does nothing for the object a panel is working on or for a handle that is not in the current
// chain.
void RemoveObjectFromChain(HGLOBAL object) {
    if (!object || object == PanelObject || !InChain(object))
        return;
    // The area is measured from the record, so this has to come before the object is deleted.
    InvalidateObjectHandle(EditCanvasWindow, object);
    // A freed object must not stay the one under the hover frame.
    if (object == HotObject)
        ClearHotObject();
    Unlink(object, NextOf(object));
    DeleteObjectRecord(&object);
}

// Returns the first character left in the line, or 0 when the line was refused, could not be read,
// or lost its last character and was deleted with it.
HGLOBAL DeleteSelectedCharsOfLine(HGLOBAL line, int position, int a, int b) {
    if (!line || line == PanelObject)
        return 0;
    // Taken before anything changes, so undo can bring back the line as it stood. This function
    // owns the copy until an undo step takes it.
    HGLOBAL before = DuplicateObjectRecord(line);
    if (line == HotObject)
        ForgetHotObject();
    InvalidateObjectHandle(EditCanvasWindow, line);
    HGLOBAL first = 0;
    {
        LockedBlock<ObjectRecord> o(line);
        if (!o) {
            DeleteObjectRecord(&before);
            return 0;
        }
        std::vector<HGLOBAL> kept, removed;
        std::unordered_set<HGLOBAL> seen;
        // Handles are only sorted here and links are rewritten later, so the walk follows the
        // intact chain. With A, B, C, D and B and D selected, kept is A, C and removed is B, D;
        // then A points to C, C to 0, and B and D are freed.
        for (HGLOBAL h = o->firstChar; h && seen.insert(h).second;) {
            LockedBlock<CharAttrRecord> c(h);
            if (!c)
                break;
            ((c->charFlags & ObjectSelected) ? removed : kept).push_back(h);
            h = c->next;
        }
        for (size_t i = 0; i < kept.size(); i++) {
            LockedBlock<CharAttrRecord> c(kept[i]);
            c->next = i + 1 < kept.size() ? kept[i + 1] : 0;
        }
        // Freed after the relinking, when no kept character points to a removed one any more.
        for (HGLOBAL h : removed)
            FreeChar(h);
        first = kept.empty() ? 0 : kept.front();
        o->firstChar = first;
        // Metrics follow from the characters that remain; an emptied line is deleted below and
        // needs none.
        if (first)
            RecalcTextLineMetrics(o.get());
    }
    PageModified = 1;
    if (first) {
        if (UndoRecord *step =
                RecordUndoStep(10, CurrentPageNumber, position, a, 10, CurrentPageNumber, position, b)) {
            // The step now owns the copy. Zeroing before keeps the release at the end of the
            // function from freeing it.
            step->undo.heldHandle = before;
            before = 0;
            step->redo.heldHandle = DuplicateObjectRecord(line);
        }
    } else {
        // The lock on the line ended with the block above, so the emptied line can be unlinked and
        // freed.
        Unlink(line, NextOf(line));
        DeleteObjectRecord(&line);
        if (UndoRecord *step =
                RecordUndoStep(5, CurrentPageNumber, position, a, 4, CurrentPageNumber, position, b)) {
            // Just the undo side gets a copy, since no line is left for the redo side to hold.
            step->undo.heldHandle = before;
            before = 0;
        }
    }
    // If no step could be recorded, before still holds the copy and it is released here.
    DeleteObjectRecord(&before);
    return first;
}

void InvalidateObjectArea(HWND window, const ObjectRecord *object) {
    // Marked stale before the null check, so a call without a record still invalidates the
    // snapshot.
    CanvasSnapshotValid = 0;
    if (!object)
        return;
    // GetObjectRect gives each kind's own area: the text line's from its characters, a
    // picture's upwards from its bottom row, the box of shapes and videos. The text renderer
    // draws up to 3 pixels past a line's last advance (slanted and edged characters).
    RECT r;
    GetObjectRect(object, &r);
    if (object->kind == ObjectText)
        r.right += 3;
    AddDirtyRect(window, &r, 0);
}

void InvalidateObjectHandle(HWND window, HGLOBAL object) {
    LockedBlock<ObjectRecord> o(object);
    InvalidateObjectArea(window, o.get());
}

// ---- Opening an object's property panel --------------------------------------------------------
namespace {

// The panels' pre-edit list: a copy and the chain position of every visible selected object.
void TakePreEditList() {
    FreeObjectSnapshotList();
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    // The position counts all objects of the chain, listed or not: with the second and fourth of
    // four selected, the positions stored are 1 and 3.
    for (size_t i = 0; i < chain.size(); i++) {
        bool listed = false;
        {
            LockedBlock<ObjectRecord> o(chain[i]);
            listed = o && IsVisible(*o) && (o->flags & ObjectSelected);
        }
        if (listed)
            AddObjectSnapshot(chain[i], static_cast<uint32_t>(i));
    }
}

void MarkFollowedObject(HWND canvas, HGLOBAL hot) {
    HGLOBAL followed = 0;
    // The followed handle is copied out, so the hot object is unlocked again before the followed
    // one is locked.
    if (LockedBlock<ObjectRecord> o(hot); o)
        followed = o->link.down.block;
    LockedBlock<ObjectRecord> f(followed);
    if (!f)
        return;
    f->flags = static_cast<uint16_t>(f->flags | ObjectFollowed);
    RECT r;
    GetObjectRect(f.get(), &r);
    AddDirtyRect(canvas, &r, 0);
    CanvasSnapshotValid = 0;
    // UpdateWindow has a pending paint done at once instead of waiting for the message loop,
    // before the panel is loaded.
    if (canvas)
        UpdateWindow(canvas);
}

HWND Panel(PanelIndex index) {
    return PanelWindows[index];
}

// The shown character: the first selected one of a per-character line (the last when none
// is selected), the first of a whole-line line.
HGLOBAL ShownCharacter(const ObjectRecord &line) {
    HGLOBAL last = 0;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = line.firstChar; h && seen.insert(h).second;) {
        LockedBlock<CharAttrRecord> c(h);
        if (!c)
            break;
        // Bit 0 of drawMode marks a whole-line line, whose first character passes at once. For A,
        // B, C with B selected, the bit set gives A and the bit clear gives B; with none selected
        // and the bit clear the loop ends and C is returned.
        if ((line.drawMode & 1) || (c->charFlags & ObjectSelected))
            return h;
        last = h;
        h = c->next;
    }
    return last;
}

void LoadTextPanel(const ObjectRecord &line) {
    // The format in use is saved before it is overwritten. The template then supplies the values
    // that stay if the line has no character to show.
    std::memcpy(&FontPanelPrecedingFormat, &CurrentCharFormat, sizeof FontPanelPrecedingFormat);
    CopyCharFormat(&CurrentCharFormat, &CharFormatTemplate);
    TextPanelAlignment = line.alignment;
    TextPanelAnchorX = line.anchorX;
    TextPanelDrawMode = static_cast<uint16_t>(line.drawMode & 1);
    CopyLinkSet(&FontPanelLinkSet, &line.link);
    // Points at the panel's own copy, not at the link set inside the line.
    TextPanelLinkRecord = &FontPanelLinkSet;
    if (LockedBlock<CharAttrRecord> c(ShownCharacter(line)); c) {
        CopyCharFormat(&CurrentCharFormat, c.get());
        CopyCharFormat(&FontPanelFormatSnapshot, c.get());
    }
}

void LoadShapePanel(const ObjectRecord &shape) {
    // The panel's records own their sounds and link blocks: what they held is released.
    for (ObjectRecord &r : ShapePanelRecords) {
        FreeObjectRecordData(&r);
        std::memset(&r, 0, sizeof r);
        CopyObjectRecord(&r, &shape);
        // The panel records stand outside the page chain, so they carry no neighbour or character
        // handles.
        r.next = 0;
        r.firstChar = 0;
    }
    const bool a = shape.kind == ObjectShapeA;
    ShapePanelForm = a ? 0 : 1;
    const int id = shape.data.shape.instance.ID;
    if (a)
        LoadShapeSetSlotA(id, &ShapePanelDefinition, 0);
    else
        LoadShapeSetSlotB(id, &ShapePanelDefinition, 0);
}

void LoadImagePanel(const ObjectRecord &image) {
    // The first record owns only its link sounds; the second owns everything; the third
    // owns nothing.
    FreeLinkRecordSounds(&ImgePanelRecords[0].link);
    // The assignment shares the image's handles, and the link sounds are then copied for this
    // record. The old sounds had to be freed first, because the assignment overwrites their
    // handles.
    ImgePanelRecords[0] = image;
    CopyLinkSetSounds(&ImgePanelRecords[0].link, &image.link);
    ReplaceObjectKeepLinks(&ImgePanelRecords[1], &image);
    ImgePanelRecords[2] = image;
}

void LoadVideoPanel(const ObjectRecord &video) {
    ReplaceObjectRecord(&VideoWndWorkRecord, &video);
    // The work record drops the selected flag, while the snapshot below keeps the flags as the
    // object has them.
    VideoWndWorkRecord.flags = static_cast<uint16_t>(VideoWndWorkRecord.flags & ~ObjectSelected);
    ReplaceObjectRecord(&VideoWndSnapshotRecord, &video);
}

// The panel shown: redrawn when it already is the right-hand panel, else its task activated.
void ShowPanel(HWND panel, void (*redraw)(HWND), void (*activate)()) {
    if (panel && CurrentMainPanel == panel)
        redraw(panel);
    else
        activate();
}

void DrawBottomButtons(HWND panel) {
    constexpr int kNormal = 201;
    // A panel that was not created is also 0 in the table, so without this test a null panel could
    // match the first comparison.
    if (!panel)
        return;
    if (panel == Panel(kPanelFontWnd))
        FontPanelDrawAddButton(panel, kNormal);
    else if (panel == Panel(kPanelShapeWnd))
        ShapePanelDrawAddButton(panel, kNormal);
    else if (panel == Panel(kPanelImgeWnd))
        ImgePanelDrawAddButton(panel, kNormal);
    else if (panel == Panel(kPanelVideoWnd))
        VideoWndDrawBottomStrip(panel, kNormal);
}

} // namespace

void OpenObjectPropertyPanel(HWND canvas) {
    StopAllSounds(1);
    CommitEditedPage(CurrentPageNumber);
    TakePreEditList();
    HGLOBAL hot = HotObject;
    int kind = 0;
    {
        // Just the kind leaves this lock; MarkFollowedObject locks the same handle itself and may
        // repaint the canvas.
        LockedBlock<ObjectRecord> o(hot);
        if (!o)
            return;
        kind = o->kind;
    }
    MarkFollowedObject(canvas, hot);
    {
        LockedBlock<ObjectRecord> o(hot);
        if (!o)
            return;
        switch (kind) {
        case ObjectVideo:
            LoadVideoPanel(*o);
            break;
        case ObjectShapeA:
        case ObjectShapeB:
            LoadShapePanel(*o);
            break;
        case ObjectText:
            LoadTextPanel(*o);
            break;
        default:
            LoadImagePanel(*o);
            break;
        }
    }
    // Set before the panel is shown, so redraw and activation run with the new object in place.
    PanelObject = hot;
    switch (kind) {
    case ObjectVideo:
        PanelObjectPanel = Panel(kPanelVideoWnd);
        OpenObjectTaskBefore = OpenObjectTask;
        OpenObjectTask = 10;
        ShowPanel(PanelObjectPanel, DrawVideoWnd, ActivateVideoTask);
        VideoWndUpdateButtons();
        break;
    case ObjectShapeA:
    case ObjectShapeB:
        PanelObjectPanel = Panel(kPanelShapeWnd);
        ShowPanel(PanelObjectPanel, DrawShapeWnd, ActivateShapeTask);
        ShapePanelShowValues(PanelObjectPanel);
        break;
    case ObjectText:
        PanelObjectPanel = Panel(kPanelFontWnd);
        ShowPanel(PanelObjectPanel, DrawFontWnd, ActivateTextTask);
        FontPanelShowValues(PanelObjectPanel);
        break;
    default:
        PanelObjectPanel = Panel(kPanelImgeWnd);
        ShowPanel(PanelObjectPanel, DrawImgeWnd, ActivateImageTask);
        TrimPanelLoadParams(&ImgePanelRecords[0].data.image);
        break;
    }
    // A set PanelObjectSwitching skips the bottom buttons for one opening; it is cleared right
    // after.
    if (!PanelObjectSwitching)
        DrawBottomButtons(PanelObjectPanel);
    PanelObjectSwitching = 0;
}
