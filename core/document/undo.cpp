// The undo history: records of two halves, their replay, groups replayed as one, the pending
// keyboard move and the object-panel snapshot list.
#include "core/document/undo.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/document/locked_block.h"
#include "core/shell/main_window.h"
#include "core/document/page_store.h"
#include "core/shell/progress.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/kernel/memory.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

HGLOBAL UndoHead = 0;
HGLOBAL UndoCurrent = 0;
int UndoGroupReplay = 0;
int UndoProgressIdle = 1;
PendingKeyboardMove PendingMove = {};
ObjectSnapshotNode *ObjectSnapshotList = nullptr;

namespace {

// The page template stores this as the background path of a page that had none.
constexpr const char kBlankBackground[] = "blankBackground";

// A held background was put on the page during the object step being replayed.
int g_heldBackgroundApplied = 0;

// Records are locked once when made and stay so: their blocks never move.
UndoRecord *Rec(HGLOBAL h) {
    if (!h || GlobalSize(h) < sizeof(UndoRecord))
        return nullptr;
    auto *p = static_cast<UndoRecord *>(GlobalLock(h));
    if (p)
        GlobalUnlock(h);
    return p;
}

// ---- What a half holds --------------------------------------------------------------------
void FreeHeldPageList(HGLOBAL block) {
    if (!block)
        return;
    {
        LockedBlock<PageList> list(block);
        if (list)
            PageListClear(list.get());
    }
    GlobalFree(block);
}

void FreeHalf(UndoAction *half) {
    if (half->heldHandle) {
        if (half->kind == 3)
            FreeHeldPageList(half->heldHandle);
        else
            DeleteObjectRecord(&half->heldHandle);
        half->heldHandle = 0;
    }
    FreePageContents(&half->heldPage);
}

void FreeRecord(HGLOBAL h) {
    if (UndoRecord *r = Rec(h)) {
        FreeHalf(&r->undo);
        FreeHalf(&r->redo);
    }
    GlobalFree(h);
}

// Frees every record from h on towards the tail.
void FreeRecordsFrom(HGLOBAL h) {
    while (h) {
        UndoRecord *r = Rec(h);
        HGLOBAL next = r ? r->next : 0;
        FreeRecord(h);
        h = next;
    }
}

void FreePendingMoveNodes() {
    while (PendingMove.nodes) {
        PendingMoveNode *n = PendingMove.nodes;
        PendingMove.nodes = n->next;
        delete n;
    }
    PendingMove.count = 0;
    PendingMove.startX = PendingMove.startY = 0;
    PendingMove.presentX = PendingMove.presentY = 0;
}

// ---- The current page's object chain --------------------------------------------------------
std::vector<HGLOBAL> Chain() {
    return ChainHandles(CurrentPage.objectHead);
}

void Relink(const std::vector<HGLOBAL> &chain) {
    CurrentPage.objectHead = LinkChainInOrder(chain);
}

// Sets and clears flag bits of the object at a position (and of the characters of a text line
// selected by character, whose frame is drawn around its selected characters); its handle, 0
// past the end.
HGLOBAL ChangeFlagsAt(uint32_t position, uint16_t set, uint16_t clear) {
    HGLOBAL h = CurrentPageObjectAt(static_cast<int>(position));
    LockedBlock<ObjectRecord> o(h);
    if (!o)
        return 0;
    ClearObjectFlags(o.get(), clear);
    SetObjectFlags(o.get(), set);
    return h;
}

HGLOBAL SelectAt(uint32_t position) {
    return ChangeFlagsAt(position, ObjectSelected, 0);
}

// Union of the selected objects' rectangles; their count.
int SelectedBounds(RECT *bounds) {
    int n = 0;
    *bounds = RECT{0, 0, 0, 0};
    for (HGLOBAL h : Chain()) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !(o->flags & ObjectSelected))
            continue;
        RECT r;
        GetObjectRect(o.get(), &r);
        if (n++ == 0) {
            *bounds = r;
        } else {
            bounds->left = r.left < bounds->left ? r.left : bounds->left;
            bounds->top = r.top < bounds->top ? r.top : bounds->top;
            bounds->right = r.right > bounds->right ? r.right : bounds->right;
            bounds->bottom = r.bottom > bounds->bottom ? r.bottom : bounds->bottom;
        }
    }
    return n;
}

void AddObjectArea(HGLOBAL h) {
    LockedBlock<ObjectRecord> o(h);
    if (!o)
        return;
    RECT r;
    GetObjectRect(o.get(), &r);
    AddDirtyRect(EditCanvasWindow, &r, 0);
}

// ---- Begin and end of a replayed object step ------------------------------------------------
void GoToStepPage(int page) {
    if (page == CurrentPageNumber)
        return;
    CommitEditedPage(CurrentPageNumber);
    SelectPageInStrip(page);
}

void BeginObjectStep(const UndoAction *half) {
    if (!UndoGroupReplay) {
        GoToStepPage(static_cast<int>(half->page));
        g_heldBackgroundApplied = 0;
        RECT bounds;
        if (SelectedBounds(&bounds)) {
            AddDirtyRect(EditCanvasWindow, &bounds, 0);
            for (HGLOBAL h : Chain()) {
                LockedBlock<ObjectRecord> o(h);
                if (o)
                    ClearObjectFlags(o.get(), ObjectSelected);
            }
            DeselectAllObjects();
        }
        UpdateSelectionBounds();
    }
    if (half->stepsLeft >= 1)
        UndoGroupReplay = 1;
}

void EndObjectStep(const UndoAction *half, bool updateNow) {
    if (half->stepsLeft != 0)
        return;
    UndoGroupReplay = 0;
    RECT bounds;
    if (SelectedBounds(&bounds))
        AddDirtyRect(EditCanvasWindow, &bounds, 0);
    UpdateSelectionBounds();
    CanvasSnapshotValid = 0;
    PageModified = 1;
    if (updateNow && EditCanvasWindow)
        UpdateWindow(EditCanvasWindow);
}

// ---- Page background ---------------------------------------------------------------------------
void BackgroundChanged() {
    CanvasSnapshotValid = 0;
    PageModified = 1;
    InvalidateBackgroundCache();
    if (EditCanvasWindow)
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
}

void CopyHeldBackground(const PageRecord *held) {
    CurrentPage.backgroundX = held->backgroundX;
    CurrentPage.backgroundY = held->backgroundY;
    CurrentPage.backgroundWidth = held->backgroundWidth;
    CurrentPage.backgroundHeight = held->backgroundHeight;
    CurrentPage.background = held->background;
    BackgroundChanged();
}

void ClearPageBackground() {
    CurrentPage.backgroundX = CurrentPage.backgroundY = 0;
    CurrentPage.backgroundWidth = CurrentPage.backgroundHeight = 0;
    InitTextureFillRecord(&CurrentPage.background);
    CurrentPage.background.path[0] = 0;
    BackgroundChanged();
}

// A last page left with no background picture and no object leaves the page store, so that it
// is the document's empty tail page again.
void DropEmptiedLastPage() {
    if (CurrentPageNumber != GetPageCount() || CurrentPage.background.path[0] || CurrentPage.objectHead)
        return;
    PageListDelete(&PageStore, CurrentPageNumber);
}

// Kinds 4 and 5: the held background block is put on the page first.
void ApplyHeldBackground(const UndoAction *half, bool clearBlank) {
    if (!half->heldPage.background.path[0])
        return;
    if (clearBlank && std::strcmp(half->heldPage.background.path, kBlankBackground) == 0)
        ClearPageBackground();
    else
        CopyHeldBackground(&half->heldPage);
    g_heldBackgroundApplied = 1;
}

// ---- Object kinds ------------------------------------------------------------------------------
// Kind 4: at the group's last step every selected object leaves the chain (the canvas's
// UnlinkSelectedObjects, which keeps one object taken out alone for the record's other half).
void ReplayTakeOut(UndoRecord *record, UndoAction *half) {
    BeginObjectStep(half);
    ApplyHeldBackground(half, true);
    SelectAt(half->a);
    if (half->stepsLeft == 0) {
        UnlinkSelectedObjects(record);
        if (g_heldBackgroundApplied)
            DropEmptiedLastPage();
    }
    PageModified = 1;
    EndObjectStep(half, true);
}

// Kind 5: a copy of the held object goes back into the chain (InsertObjectCopyAt).
void ReplayInsertCopy(UndoAction *half) {
    BeginObjectStep(half);
    ApplyHeldBackground(half, false);
    InsertObjectCopyAt(half, 0, 0, 0, 1);
    if (half->stepsLeft == 0 && g_heldBackgroundApplied)
        DropEmptiedLastPage();
    PageModified = 1;
    EndObjectStep(half, true);
}

void ReplayMove(UndoAction *half) {
    BeginObjectStep(half);
    HGLOBAL h = SelectAt(half->a);
    AddObjectArea(h);
    {
        LockedBlock<ObjectRecord> o(h);
        if (o) {
            const auto dx = static_cast<int16_t>(half->dx), dy = static_cast<int16_t>(half->dy);
            o->x = static_cast<int16_t>(o->x + dx);
            o->y = static_cast<int16_t>(o->y + dy);
            if (o->kind == ObjectText)
                o->anchorX = static_cast<int16_t>(o->anchorX + dx);
        }
    }
    EndObjectStep(half, false);
}

void ReplayReplace(UndoAction *half) {
    BeginObjectStep(half);
    AddObjectArea(half->heldHandle);
    std::vector<HGLOBAL> chain = Chain();
    HGLOBAL copy = half->a < chain.size() ? DuplicateObjectRecord(half->heldHandle) : 0;
    if (copy) {
        {
            LockedBlock<ObjectRecord> o(copy);
            SetObjectFlags(o.get(), ObjectSelected);
        }
        HGLOBAL old = chain[half->a];
        // The replaced object's own area too: a panel's Apply may have made it larger.
        AddObjectArea(old);
        chain[half->a] = copy;
        Relink(chain);
        DeleteObjectRecord(&old);
    }
    AddObjectArea(half->heldHandle);
    EndObjectStep(half, true);
}

// Kind 15: the object at its present position goes back to its former one, selected.
void MoveBack(uint32_t packed) {
    const size_t present = packed >> 16, former = packed & 0xFFFF;
    std::vector<HGLOBAL> chain = Chain();
    if (present >= chain.size())
        return;
    HGLOBAL h = chain[present];
    chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(present));
    const size_t at = former < chain.size() ? former : chain.size();
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(at), h);
    Relink(chain);
    LockedBlock<ObjectRecord> o(h);
    if (o)
        SetObjectFlags(o.get(), ObjectSelected);
}

void ReplayObjectKind(UndoRecord *record, UndoAction *half) {
    switch (half->kind) {
    case 4:
        ReplayTakeOut(record, half);
        return;
    case 5:
        ReplayInsertCopy(half);
        return;
    case 8:
        ReplayMove(half);
        return;
    case 10:
        ReplayReplace(half);
        return;
    default:
        break;
    }
    BeginObjectStep(half);
    const bool last = half->stepsLeft == 0;
    switch (half->kind) {
    case 9: // the group's union into the step's rectangle, as the resize did
        SelectAt(half->a);
        if (last) {
            RECT from;
            GetFlaggedObjectsBounds(ObjectSelected, &from);
            ScaleSelectedObjects(&from, &half->target);
        }
        break;
    case 11: // one level back / forward
    case 12:
    case 13: // to the back / front
    case 14:
        SelectAt(half->a);
        if (!last)
            break;
        if (half->kind == 11)
            MoveSelectedObjectsBackward(0);
        else if (half->kind == 12)
            MoveSelectedObjectsForward(0);
        else if (half->kind == 13)
            SendSelectedObjectsToBack(0);
        else
            BringSelectedObjectsToFront(EditCanvasWindow, 0);
        break;
    case 15:
        MoveBack(half->a);
        break;
    case 16:
        SelectAt(half->a);
        break;
    case 17:
        ChangeFlagsAt(half->a, 0, ObjectSelected);
        break;
    case 18:
        ChangeFlagsAt(half->a, ObjectSelected, ObjectHidden);
        break;
    case 19:
        ChangeFlagsAt(half->a, ObjectSelected | ObjectHidden, 0);
        break;
    case 20:
        ChangeFlagsAt(half->a, ObjectLocked, ObjectSelected);
        break;
    case 21:
        ChangeFlagsAt(half->a, ObjectSelected, ObjectLocked);
        break;
    case 22:
    case 23: {
        LockedBlock<ObjectRecord> o(CurrentPageObjectAt(static_cast<int>(half->a)));
        if (o && half->kind == 22) {
            // The whole flag word comes back (the followed mark 0x200 among them); a text line
            // selected by character gets its characters selected with it, as SelectAt does.
            o->groupMask = static_cast<uint16_t>(half->packedGroupState >> 16);
            o->flags = static_cast<uint16_t>(half->packedGroupState & 0xFFFF);
            if (o->flags & ObjectSelected)
                SetObjectFlags(o.get(), ObjectSelected);
        } else if (o) {
            o->groupMask = 1;
            o->flags = static_cast<uint16_t>(o->flags & ObjectSelected);
        }
        break;
    }
    case 24:
        CopyHeldBackground(&half->heldPage);
        DropEmptiedLastPage();
        break;
    case 25:
        ClearPageBackground();
        DropEmptiedLastPage();
        break;
    default:
        break;
    }
    // The background panel shows what the page now holds, so that its Apply does not bring
    // back what was undone.
    if ((half->kind == 24 || half->kind == 25) && CurrentMainPanel &&
        CurrentMainPanel == PanelWindows[kPanelBkgrWnd]) {
        BkgrPanelFollowPage();
        InvalidateRect(CurrentMainPanel, nullptr, FALSE);
    }
    EndObjectStep(half, true);
}

// ---- Page kinds --------------------------------------------------------------------------------
void LoadCurrent(int page) {
    CurrentPageNumber = page;
    PageListGetPage(&PageStore, &CurrentPage, page);
}

// The page kinds' progress bar: shown by the first step of a group, closed by its last.
void StartPageProgress(int total) {
    if (!UndoProgressIdle)
        return;
    ShowPageProgressBar(EditCanvasWindow, 1, total, -1, -1);
    UndoProgressIdle = 0;
}

void EndPageProgress() {
    ClosePageProgressBar();
    UndoProgressIdle = 1;
}

void ReplayDeletePages(const UndoAction *half) {
    CommitEditedPage(CurrentPageNumber);
    const int page = static_cast<int>(half->page);
    const int count = static_cast<int>(half->a) - page + 1;
    const int total = count + half->stepsLeft;
    StartPageProgress(total);
    for (int i = 0; i < count; i++) {
        PageListDelete(&PageStore, page);
        UpdatePageProgressBar(half->stepsLeft ? total - half->stepsLeft : i + 1);
    }
    if (half->stepsLeft == 0)
        EndPageProgress();
    ClearStripCtrlHeld();
    if (half->stepsLeft) {
        LoadCurrent(page);
    } else {
        const int show = page > 1 ? page - 1 : page;
        LoadCurrent(show);
        SelectPageInStrip(show);
    }
}

void ReplayInsertPages(const UndoAction *half) {
    CommitEditedPage(CurrentPageNumber);
    const int page = static_cast<int>(half->page);
    if (half->heldHandle) {
        LockedBlock<PageList> held(half->heldHandle);
        if (held) {
            const uint32_t n = held->count;
            for (uint32_t i = 1; i <= n; i++) {
                PageRecord raw;
                if (PageListGetPageRaw(held.get(), &raw, static_cast<int>(i)))
                    PageListInsertBefore(&PageStore, &raw, page + static_cast<int>(i) - 1);
            }
        }
        LoadCurrent(page);
        SelectPageInStrip(page);
        return;
    }
    const int total = half->stepsLeft + 1;
    StartPageProgress(total);
    PageListInsertBefore(&PageStore, &half->heldPage, page);
    UpdatePageProgressBar(total - half->stepsLeft);
    if (half->stepsLeft == 0) {
        EndPageProgress();
        PageModified = 1;
        CanvasSnapshotValid = 0;
        LoadCurrent(page);
        SelectPageInStrip(page);
    }
}

void ReplayHalf(UndoRecord *record, UndoAction *half) {
    const int page = static_cast<int>(half->page);
    switch (half->kind) {
    case 1:
        if (page != CurrentPageNumber)
            SelectPageInStrip(page);
        return;
    case 2:
        ReplayDeletePages(half);
        return;
    case 3:
        ReplayInsertPages(half);
        return;
    case 6:
        CommitEditedPage(CurrentPageNumber);
        InsertBlankPage(&PageStore, page - 1);
        LoadCurrent(page > 1 ? page - 1 : 1);
        SelectPageInStrip(page);
        return;
    case 7:
        CommitEditedPage(CurrentPageNumber);
        LoadCurrent(page);
        PageListInsertAfter(&PageStore, &CurrentPage, page);
        LoadCurrent(page + 1);
        SelectPageInStrip(page + 1);
        return;
    default:
        if (half->kind >= 4 && half->kind <= 25)
            ReplayObjectKind(record, half);
        return;
    }
}

} // namespace

UndoRecord *UndoRecordOf(HGLOBAL record) {
    return Rec(record);
}

HGLOBAL CurrentPageObjectAt(int position) {
    if (position < 0)
        return 0;
    return GetObjectByChainNumber(CurrentPage.objectHead, position + 1);
}

PageList *HoldPageList(UndoAction *half) {
    if (!half)
        return nullptr;
    HGLOBAL block = AllocRecordBlock<PageList>();
    if (!block)
        return nullptr;
    auto *list = static_cast<PageList *>(GlobalLock(block));
    PageListInit(list);
    half->heldHandle = block;
    return list;
}

// ---- Pending keyboard move -------------------------------------------------------------------
int AddPendingMoveNode(uint32_t position) {
    auto *node = new (std::nothrow) PendingMoveNode{position, nullptr, 0, 0};
    if (!node)
        return 0;
    PendingMoveNode **at = &PendingMove.nodes;
    while (*at)
        at = &(*at)->next;
    *at = node;
    PendingMove.count++;
    return 1;
}

void FlushPendingKeyboardMove() {
    if (!PendingMove.nodes || PendingMove.flushing)
        return;
    PendingMove.flushing = 1;
    const int n = PendingMove.count;
    int i = 0;
    for (PendingMoveNode *node = PendingMove.nodes; node; node = node->next, i++) {
        const int pos = static_cast<int>(node->position);
        const int dx = node->dx, dy = node->dy;
        UndoRecord *r = RecordUndoStep(8, PendingMove.page, pos, i, 8, PendingMove.page, pos, n - 1 - i);
        if (!r)
            continue;
        r->undo.dx = -dx;
        r->undo.dy = -dy;
        r->redo.dx = dx;
        r->redo.dy = dy;
    }
    FreePendingMoveNodes();
    PendingMove.flushing = 0;
}

// ---- Object-panel snapshot list --------------------------------------------------------------
int AddObjectSnapshot(HGLOBAL object, uint32_t position) {
    HGLOBAL copy = DuplicateObjectRecord(object);
    if (!copy)
        return 0;
    auto *node = new (std::nothrow) ObjectSnapshotNode{copy, position, nullptr};
    if (!node) {
        DeleteObjectRecord(&copy);
        return 0;
    }
    ObjectSnapshotNode **at = &ObjectSnapshotList;
    while (*at)
        at = &(*at)->next;
    *at = node;
    return 1;
}

void FreeObjectSnapshotList() {
    while (ObjectSnapshotList) {
        ObjectSnapshotNode *node = ObjectSnapshotList;
        ObjectSnapshotList = node->next;
        DeleteObjectRecord(&node->copy);
        delete node;
    }
}

// ---- Recording and replay ----------------------------------------------------------------------
// The history normally begins with a page marker, and Undo at the head replays only that. When
// the first step is a real edit, undoing it leaves no current record ("before the head"), so a
// second Undo cannot replay it again and Redo starts from the head.
namespace {
bool BeforeHead() {
    return UndoHead && !UndoCurrent;
}
} // namespace

UndoRecord *RecordUndoStep(int undoKind, int undoPage, int undoA, int undoStepsLeft, int redoKind,
                           int redoPage, int redoA, int redoStepsLeft) {
    // Recording after an Undo drops the undone steps.
    if (BeforeHead()) {
        FreeRecordsFrom(UndoHead);
        UndoHead = 0;
    } else if (UndoHead) {
        if (UndoRecord *current = Rec(UndoCurrent); current && current->next) {
            FreeRecordsFrom(current->next);
            current->next = 0;
        }
    }
    FlushPendingKeyboardMove();

    HGLOBAL h = GlobalAlloc(GHND, sizeof(UndoRecord));
    UndoRecord *r = Rec(h);
    if (!r) {
        if (h)
            GlobalFree(h);
        return nullptr;
    }
    HGLOBAL tail = UndoHead;
    while (UndoRecord *t = Rec(tail)) {
        if (!t->next)
            break;
        tail = t->next;
    }
    if (UndoRecord *t = Rec(tail)) {
        t->next = h;
        r->previous = tail;
    } else {
        UndoHead = h;
    }
    UndoCurrent = h;
    r->undo.kind = static_cast<uint32_t>(undoKind);
    r->undo.page = static_cast<uint32_t>(undoPage);
    r->undo.a = static_cast<uint32_t>(undoA);
    r->undo.stepsLeft = undoStepsLeft;
    r->redo.kind = static_cast<uint32_t>(redoKind);
    r->redo.page = static_cast<uint32_t>(redoPage);
    r->redo.a = static_cast<uint32_t>(redoA);
    r->redo.stepsLeft = redoStepsLeft;
    return r;
}

void UndoStep() {
    UndoRecord *current = Rec(UndoCurrent);
    if (!UndoHead || !current)
        return;
    if (current->undo.stepsLeft < 1 || !current->previous) {
        ReplayHalf(current, &current->undo);
    } else {
        const uint32_t kind = current->undo.kind;
        while (current->undo.stepsLeft >= 0 && current->undo.kind == kind) {
            ReplayHalf(current, &current->undo);
            // A group that begins the history ends at the head.
            if (current->undo.stepsLeft == 0 || !current->previous)
                break;
            UndoCurrent = current->previous;
            current = Rec(UndoCurrent);
        }
    }
    if (current->previous)
        UndoCurrent = current->previous;
    else if (current->undo.kind != 1)
        UndoCurrent = 0;
}

void RedoStep() {
    HGLOBAL nextHandle = BeforeHead() ? UndoHead : 0;
    if (!nextHandle) {
        UndoRecord *current = Rec(UndoCurrent);
        if (!UndoHead || !current || !current->next)
            return;
        nextHandle = current->next;
    }
    UndoCurrent = nextHandle;
    UndoRecord *current = Rec(UndoCurrent);
    if (current->redo.stepsLeft < 1) {
        ReplayHalf(current, &current->redo);
        return;
    }
    const uint32_t kind = current->redo.kind;
    for (;;) {
        ReplayHalf(current, &current->redo);
        if (current->redo.stepsLeft == 0)
            break;
        UndoRecord *next = Rec(current->next);
        if (!next || next->redo.stepsLeft < 0 || next->redo.kind != kind)
            break;
        UndoCurrent = current->next;
        current = next;
    }
}

void UndoAllSteps() {
    for (UndoRecord *r = Rec(UndoCurrent); r && (r->previous || r->undo.kind != 1); r = Rec(UndoCurrent))
        UndoStep();
}

void RedoAllSteps() {
    while (UndoHead) {
        UndoRecord *r = Rec(UndoCurrent);
        if (r ? !r->next : !BeforeHead())
            break;
        RedoStep();
    }
}

void ClearUndoHistory() {
    FreeRecordsFrom(UndoHead);
    UndoHead = UndoCurrent = 0;
    UndoGroupReplay = 0;
    FreePendingMoveNodes();
    PendingMove = PendingKeyboardMove{};
}
