// The selection of the current page: its bounds, band selection, the flag commands of the
// Edit and View menus, the chain queries and the Ctrl + arrow stepping.
#include <algorithm>
#include <unordered_set>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "edit/selection_chain.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

// Keeps track of which objects of the current page are selected, as a flag bit in each record,
// with SelectionCount and SelectionRect as the cached total and bounds. A walk takes its handles
// from CurrentChainObjects, locks one record at a time, filters it and changes its flags. The
// bounds are then either widened during the walk or measured again by UpdateSelectionBounds. The
// menu commands add the redrawing around such walks, and they mark the old SelectionRect dirty
// before a walk replaces it. An object counts as visible when its group mask shares a bit with
// GroupViewMask.
bool IsVisible(const ObjectRecord &o) {
    return (o.groupMask & GroupViewMask) != 0;
}

bool IsSelectable(const ObjectRecord &o) {
    return IsVisible(o) && !(o.flags & (ObjectHidden | ObjectLocked));
}

// Modes 0, 1, 2 and 4 have their own cases. Another value, 3 for instance, passes just the kinds
// that none of those cases names.
bool PassesTypeFilter(const ObjectRecord &o) {
    switch (SelectObjectTypeMode) {
    case 0:
        return true;
    case 1:
        return o.kind == ObjectText;
    case 2:
        return o.kind == ObjectShapeA || o.kind == ObjectShapeB;
    case 4:
        return o.kind == ObjectVideo;
    default:
        return o.kind != ObjectText && o.kind != ObjectShapeA && o.kind != ObjectShapeB &&
               o.kind != ObjectVideo;
    }
}

namespace {

constexpr uint16_t kSelected = ObjectSelected;


// A text line selected character by character (its whole-line mark clear).
bool InCharacterMode(const ObjectRecord &o) {
    return o.kind == ObjectText && !(o.drawMode & 1);
}

// There is no notion of an empty rectangle here: widening a zero one would pull the page origin
// into the result. Callers start from a real rectangle or from a reversed one.
void Widen(RECT *r, const RECT &add) {
    r->left = std::min(r->left, add.left);
    r->top = std::min(r->top, add.top);
    r->right = std::max(r->right, add.right);
    r->bottom = std::max(r->bottom, add.bottom);
}

// Touching edges count as inside, unlike in the band tests for characters, which are strict.
bool WhollyInside(const RECT &r, const RECT &band) {
    return band.left <= r.left && r.right <= band.right && band.top <= r.top && r.bottom <= band.bottom;
}

bool IsSelectableHandle(HGLOBAL h) {
    LockedBlock<ObjectRecord> o(h);
    return o && IsSelectable(*o);
}

void MarkStale() {
    CanvasSnapshotValid = 0;
}

void Dirty(const RECT &r) {
    AddDirtyRect(EditCanvasWindow, &r, 0);
}

void EraseHover() {
    DrawHotObjectFrame(1);
}

void Repaint() {
    if (EditCanvasWindow)
        UpdateWindow(EditCanvasWindow);
}

// Shared by band select and band add: marks the objects inside and widens the rectangle.
int MarkObjectsInBand(const RECT *band, bool onlyUnselected) {
    // The caller prepares SelectionRect, since it is only widened here. The result counts objects,
    // so a text line with five characters caught adds 1.
    int n = 0;
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !IsSelectable(*o) || !PassesTypeFilter(*o))
            continue;
        // Band add sums the result onto SelectionCount, so an object already selected must not be
        // counted a second time.
        if (onlyUnselected && (o->flags & kSelected))
            continue;
        RECT r;
        GetObjectRect(o.get(), &r);
        // A line in character mode need not lie wholly inside the band: one character caught is
        // enough. SelectCharsInBand sets the line's own flag then, and the rectangle still grows
        // by the whole line.
        if (InCharacterMode(*o)) {
            if (SelectCharsInBand(o.get(), band) < 1)
                continue;
        } else if (WhollyInside(r, *band)) {
            o->flags |= kSelected;
        } else {
            continue;
        }
        n++;
        Widen(&SelectionRect, r);
    }
    return n;
}

// The target of a step that must never land on a hidden or locked object: the first
// selectable object from the head, or 0.
HGLOBAL FirstSelectableObject() {
    for (HGLOBAL h : CurrentChainObjects())
        if (IsSelectableHandle(h))
            return h;
    return 0;
}

HGLOBAL LastSelectableObject() {
    HGLOBAL last = 0;
    for (HGLOBAL h : CurrentChainObjects())
        if (IsSelectableHandle(h))
            last = h;
    return last;
}

// The stepping commands' common tail.
void StepSelectionTo(HGLOBAL target) {
    if (!target || !IsSelectableHandle(target))
        return;
    EraseHover();
    // DeselectAllObjects measures SelectionRect again, so the old area has to be marked dirty
    // before that call.
    Dirty(SelectionRect);
    DeselectAllObjects();
    SelectObjectHandle(target);
    Dirty(SelectionRect);
    MarkStale();
    Repaint();
}

} // namespace

std::vector<HGLOBAL> CurrentChainObjects() {
    std::vector<HGLOBAL> out;
    // A chain longer than the handle table can hold loops: only then is each handle checked
    // against the ones already seen, which costs an allocation per object.
    for (HGLOBAL h = CurrentPage.objectHead; h;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            return out;
        // Reaching this with another valid record in hand means 262144 handles are already listed,
        // so the chain must loop and the list is made again below.
        if (out.size() >= kLongestChain)
            break;
        out.push_back(h);
        h = o->next;
    }
    // A chain of exactly the longest length also takes the slow walk, which gives the same list.
    if (out.size() < kLongestChain)
        return out;
    out.clear();
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = CurrentPage.objectHead; h;) {
        LockedBlock<ObjectRecord> o(h);
        // The first handle met twice ends the list, so each object of a looping chain appears
        // once.
        if (!o || !seen.insert(h).second)
            break;
        out.push_back(h);
        h = o->next;
    }
    return out;
}

// ---- Flag operations ---------------------------------------------------------------------------
// The object's flags, and on a character-mode text line each character's.
void SetObjectFlags(ObjectRecord *object, uint16_t mask) {
    if (!object)
        return;
    object->flags = static_cast<uint16_t>(object->flags | mask);
    // In character mode the characters carry their own copy of the flags, and both levels have to
    // agree. In whole-line mode the object's flags alone count.
    if (InCharacterMode(*object))
        SetCharChainFlags(object->firstChar, mask);
}

void ClearObjectFlags(ObjectRecord *object, uint16_t mask) {
    if (!object)
        return;
    object->flags = static_cast<uint16_t>(object->flags & ~mask);
    if (InCharacterMode(*object))
        ClearCharChainFlags(object->firstChar, mask);
}

// ---- Bounds ------------------------------------------------------------------------------------
int GetFlaggedObjectsBounds(uint16_t bits, RECT *out) {
    // With no match the caller gets a zero rectangle and a count of 0. Several bits may be passed,
    // and an object with one of them is enough.
    RECT r{0, 0, 0, 0};
    int n = 0;
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !IsVisible(*o) || !(o->flags & bits))
            continue;
        RECT objectRect;
        GetObjectRect(o.get(), &objectRect);
        // The first match replaces the zero rectangle instead of widening it, or the bounds would
        // stretch to the page origin.
        if (n == 0)
            r = objectRect;
        else
            Widen(&r, objectRect);
        n++;
    }
    if (out)
        *out = r;
    return n;
}

// Anything that changes selection flags without keeping the count and rectangle itself has to end
// with this call.
int UpdateSelectionBounds() {
    SelectionCount = GetFlaggedObjectsBounds(kSelected, &SelectionRect);
    return SelectionCount;
}

int GetGroupMaskBounds(HGLOBAL chain, uint16_t mask, RECT *out) {
    // The reversed page rectangle lets the first Widen take over the object's edges. With no match
    // it is returned as it is, left edge at the page width and right edge at 0, so callers check
    // the count first.
    RECT r{PageSize.cx, PageSize.cy, 0, 0};
    int n = 0;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = chain; h && seen.insert(h).second;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        // The mask must be equal, not merely overlap as in IsVisible.
        if (o->groupMask == mask) {
            RECT objectRect;
            GetObjectRect(o.get(), &objectRect);
            Widen(&r, objectRect);
            n++;
        }
        h = o->next;
    }
    if (out)
        *out = r;
    return n;
}

// ---- Band selection ----------------------------------------------------------------------------
int SelectObjectsInBand(const RECT *band) {
    // Objects selected before and lying outside the band keep their flag but drop out of the count
    // and rectangle, so an earlier selection has to be cleared first.
    SelectionCount = 0;
    if (!band) {
        SelectionRect = RECT{0, 0, 0, 0};
        return 0;
    }
    // The reversed band is a neutral start for Widen. With band 10,10,100,80 it is 100,80,10,10,
    // and an object at 20,30,60,50 turns it into exactly 20,30,60,50.
    SelectionRect = RECT{band->right, band->bottom, band->left, band->top};
    const int n = MarkObjectsInBand(band, false);
    SelectionCount = n;
    if (n > 0)
        PageModified = 1;
    else
        SelectionRect = RECT{0, 0, 0, 0}; // never the reversed band: callers dirty it
    return n;
}

int AddObjectsInBandToSelection(const RECT *band) {
    if (!band)
        return 0;
    // With a selection present SelectionRect already holds its bounds and is widened further. Only
    // an empty selection needs the reversed start.
    if (SelectionCount == 0)
        SelectionRect = RECT{band->right, band->bottom, band->left, band->top};
    const int n = MarkObjectsInBand(band, true);
    SelectionCount += n;
    if (n > 0)
        PageModified = 1;
    else if (SelectionCount == 0)
        SelectionRect = RECT{0, 0, 0, 0};
    return n;
}

int DeselectObjectsInBand(const RECT *band) {
    int n = 0;
    if (band) {
        for (HGLOBAL h : CurrentChainObjects()) {
            LockedBlock<ObjectRecord> o(h);
            if (!o || !IsSelectable(*o) || !(o->flags & kSelected))
                continue;
            if (InCharacterMode(*o)) {
                // A line counts once, however many of its characters leave the selection, and it
                // stays selected while others remain.
                n += DeselectCharsInBand(o.get(), band) > 0;
                continue;
            }
            RECT r;
            GetObjectRect(o.get(), &r);
            if (WhollyInside(r, *band)) {
                o->flags &= static_cast<uint16_t>(~kSelected);
                n++;
            }
        }
    }
    if (n > 0)
        PageModified = 1;
    // A rectangle can be widened step by step but not shrunk, so after a removal the bounds are
    // measured from scratch.
    UpdateSelectionBounds();
    return n;
}

// ---- Flag commands -----------------------------------------------------------------------------
void SelectAllSelectableObjects() {
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (o && IsSelectable(*o) && PassesTypeFilter(*o))
            SetObjectFlags(o.get(), kSelected);
    }
    PageModified = 1;
    UpdateSelectionBounds();
}

int DeselectAllObjects() {
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    // The handles are collected before the loop, and the visible objects lose the flag whether or
    // not they are hidden or locked.
    for (HGLOBAL h : chain) {
        LockedBlock<ObjectRecord> o(h);
        if (o && IsVisible(*o))
            ClearObjectFlags(o.get(), kSelected);
    }
    if (!chain.empty())
        PageModified = 1;
    return UpdateSelectionBounds();
}

int DeselectObjectsNotOfKinds(int kindA, int kindB) {
    int n = 0;
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        // Visibility is not asked here, so selected objects outside the current group view are
        // dropped as well.
        if (o && (o->flags & kSelected) && o->kind != kindA && o->kind != kindB) {
            ClearObjectFlags(o.get(), kSelected);
            n++;
        }
    }
    UpdateSelectionBounds();
    if (n > 0)
        PageModified = 1;
    return n;
}

int KeepSelectionOfObjectKind(HGLOBAL object) {
    LockedBlock<ObjectRecord> o(object);
    if (!o)
        return 0;
    const int kind = o->kind;
    return DeselectObjectsNotOfKinds(kind, 0);
}

void ToggleAllSelections() {
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !IsVisible(*o))
            continue;
        if (o->flags & kSelected)
            ClearObjectFlags(o.get(), kSelected);
        else
            SetObjectFlags(o.get(), kSelected);
    }
    PageModified = 1;
    UpdateSelectionBounds();
}

namespace {

// Hide and Lock: the selected objects leave the selection and take the flag.
void FlagSelectedObjects(uint16_t flag) {
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        // The selected flag goes as the new one comes, because IsSelectable refuses hidden and
        // locked objects and the selection should not hold them.
        if (o && IsVisible(*o) && (o->flags & kSelected)) {
            ClearObjectFlags(o.get(), kSelected);
            SetObjectFlags(o.get(), flag);
        }
    }
    UpdateSelectionBounds();
}

// Show and Unlock: n visible objects lose the flag, selected too when asked.
int UnflagAllObjects(uint16_t flag, int select) {
    // The result counts the visible objects walked, not those that had the flag. SelectionCount
    // and SelectionRect are left alone, so a caller that passes select has to update them.
    int n = 0;
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !IsVisible(*o))
            continue;
        ClearObjectFlags(o.get(), flag);
        if (select)
            SetObjectFlags(o.get(), kSelected);
        n++;
    }
    return n;
}

} // namespace

void HideSelectedObjects() {
    FlagSelectedObjects(ObjectHidden);
}

void LockSelectedObjects() {
    FlagSelectedObjects(ObjectLocked);
}

int ShowAllObjects(int select) {
    return UnflagAllObjects(ObjectHidden, select);
}

int UnlockAllObjects(int select) {
    return UnflagAllObjects(ObjectLocked, select);
}

void ForgetHotObject() {
    DrawHotObjectFrame(1);
    ClearHotObject();
}

// ---- Chain queries -----------------------------------------------------------------------------
HGLOBAL FindFirstSelectedObject() {
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        if (o && IsVisible(*o) && (o->flags & kSelected))
            return h;
    }
    return 0;
}

// Past the last selectable object the step wraps to the first selectable one, never to a
// hidden or locked head.
HGLOBAL FindNextSelectableObject(HGLOBAL h) {
    if (!h)
        return FirstSelectableObject();
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    auto at = std::find(chain.begin(), chain.end(), h);
    // A handle that is no longer in the chain falls through to the first selectable object. If h
    // is the only selectable one, the wrap returns h itself.
    if (at != chain.end())
        for (++at; at != chain.end(); ++at)
            if (IsSelectableHandle(*at))
                return *at;
    return FirstSelectableObject();
}

HGLOBAL FindPrevSelectableObject(HGLOBAL h) {
    if (!h)
        return FirstSelectableObject();
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    HGLOBAL found = 0;
    // Only the head wraps round to the last selectable object. From a later object with nothing
    // selectable before it, found stays 0 and no step is made.
    if (!chain.empty() && chain.front() == h) {
        found = LastSelectableObject();
    } else {
        for (HGLOBAL c : chain) {
            if (c == h)
                break;
            if (IsSelectableHandle(c))
                found = c;
        }
    }
    // A head that is also the last selectable object would step onto itself; 0 tells the caller to
    // leave the selection as it is.
    return found == h ? 0 : found;
}

HGLOBAL FindLastObject() {
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    return chain.empty() ? 0 : chain.back();
}

// ---- Menu commands -----------------------------------------------------------------------------
void SelectAllCommand() {
    EraseHover();
    SelectAllSelectableObjects();
    MarkStale();
    // The rectangle is marked after the selection here, since SelectAllSelectableObjects has just
    // measured the area that needs drawing.
    Dirty(SelectionRect);
    Repaint();
}

void DeselectAllCommand() {
    EraseHover();
    // Marked before the flags go: afterwards SelectionRect no longer covers the objects that lose
    // their marks.
    Dirty(SelectionRect);
    DeselectAllObjects();
    MarkStale();
    Repaint();
}

void ToggleSelectionCommand() {
    // Both areas need drawing, that of the objects leaving the selection and, after the toggle,
    // that of the ones entering it.
    Dirty(SelectionRect);
    ToggleAllSelections();
    Dirty(SelectionRect);
    MarkStale();
    Repaint();
}

void HideObjectsCommand() {
    EraseHover();
    Dirty(SelectionRect);
    HideSelectedObjects();
    MarkStale();
    Repaint();
}

void ShowAllObjectsCommand() {
    EraseHover();
    RECT hidden;
    // The hidden objects are found by their flag, so their area has to be measured before
    // ShowAllObjects clears it.
    GetFlaggedObjectsBounds(ObjectHidden, &hidden);
    Dirty(hidden);
    ShowAllObjects(0);
    MarkStale();
    Repaint();
}

void LockObjectsCommand() {
    EraseHover();
    Dirty(SelectionRect);
    LockSelectedObjects();
    MarkStale();
    Repaint();
}

void UnlockAllObjectsCommand() {
    UnlockAllObjects(0);
}

// ---- Selection stepping ------------------------------------------------------------------------
void SelectNextObjectCommand() {
    const HGLOBAL first = FindFirstSelectedObject();
    // No step past the tail. On an empty page both sides are 0, which ends the command as well.
    if (first == FindLastObject())
        return;
    StepSelectionTo(FindNextSelectableObject(first));
}

void SelectPreviousObjectCommand() {
    const HGLOBAL first = FindFirstSelectedObject();
    // The wrap in FindPrevSelectableObject is not reached from here, because a selected head stops
    // the command.
    if (first == CurrentPage.objectHead)
        return;
    StepSelectionTo(FindPrevSelectableObject(first));
}

// The head and the tail are the targets; when hidden or locked, the nearest selectable
// object from that end stands in for them.
void SelectFrontObjectCommand() {
    StepSelectionTo(FirstSelectableObject());
}

void SelectBackObjectCommand() {
    StepSelectionTo(LastSelectableObject());
}
