// Copy, cut, paste and delete of the selected objects, the object clipboard, and the two chain
// operations the undo history replays for a removal and a re-insert.
#include <unordered_set>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/selection_chain.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

HGLOBAL ObjectClipboard = 0;

namespace {

// The handles of a list linked through the objects' next handles; a loop ends the walk.
std::vector<HGLOBAL> ListObjects(HGLOBAL head) {
    std::vector<HGLOBAL> out;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = head; h && seen.insert(h).second;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        out.push_back(h);
        h = o->next;
    }
    return out;
}

// A deep copy that belongs to no chain yet.
HGLOBAL LooseCopy(HGLOBAL object) {
    HGLOBAL copy = DuplicateObjectRecord(object);
    if (LockedBlock<ObjectRecord> c(copy); c)
        c->next = 0;
    return copy;
}

void PushOnList(HGLOBAL *head, HGLOBAL object) {
    if (LockedBlock<ObjectRecord> o(object); o) {
        o->next = *head;
        *head = object;
    }
}

void ReleaseObject(HGLOBAL object) {
    if (LockedBlock<ObjectRecord> o(object); o)
        FreeObjectRecordData(o.get());
    GlobalFree(object);
}

bool IsCharModeLine(const ObjectRecord &o) {
    return o.kind == ObjectText && !(o.drawMode & 1);
}

// A per-character line whose characters are all selected (or that has none) leaves the chain
// when its selected characters are deleted.
bool LineEmptiedByDeletion(const ObjectRecord &line) {
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = line.firstChar; h && seen.insert(h).second;) {
        LockedBlock<CharAttrRecord> c(h);
        if (!c)
            break;
        if (!(c->charFlags & ObjectSelected))
            return false;
        h = c->next;
    }
    return true;
}

// The group navigator forgets a deleted object it stands on and counts one member less.
void ForgetInNavigator(HGLOBAL object, uint16_t groupMask) {
    if (object == GroupNavHighlightObject)
        GroupNavHighlightObject = 0;
    if (groupMask == GroupNavGroupMask && GroupNavGroupCount != 0)
        GroupNavGroupCount--;
}

void MarkChanged() {
    PageModified = 1;
    CanvasSnapshotValid = 0;
}

} // namespace

// ---- The clipboard list ------------------------------------------------------------------------
HGLOBAL CopySelectedObjects(int moveSelection) {
    HGLOBAL list = 0;
    for (HGLOBAL h : CurrentChainObjects()) {
        {
            LockedBlock<ObjectRecord> o(h);
            if (!o || !IsVisible(*o) || !(o->flags & ObjectSelected))
                continue;
        }
        HGLOBAL copy = LooseCopy(h);
        if (!copy)
            continue;
        if (moveSelection) {
            if (LockedBlock<ObjectRecord> o(h); o)
                ClearObjectFlags(o.get(), ObjectSelected);
            if (LockedBlock<ObjectRecord> c(copy); c)
                SetObjectFlags(c.get(), ObjectSelected);
        }
        PushOnList(&list, copy);
    }
    if (!list && HotObject) {
        list = LooseCopy(HotObject);
        if (LockedBlock<ObjectRecord> c(list); c)
            SetObjectFlags(c.get(), ObjectSelected);
    }
    return list;
}

int PasteObjectList(HGLOBAL list, HDC, int dx, int dy, int redraw) {
    const std::vector<HGLOBAL> objects = ListObjects(list);
    const int n = static_cast<int>(objects.size());
    for (int k = 0; k < n; k++) {
        HGLOBAL copy = LooseCopy(objects[k]);
        if (!copy)
            continue;
        {
            LockedBlock<ObjectRecord> c(copy);
            c->x = static_cast<int16_t>(c->x + dx);
            c->y = static_cast<int16_t>(c->y + dy);
        }
        PushOnList(&CurrentPage.objectHead, copy);
        // Redo puts back the object as it was pasted, offset included.
        HGLOBAL held = LooseCopy(copy);
        if (UndoRecord *step = RecordUndoStep(4, CurrentPageNumber, k, k, 5, CurrentPageNumber, 0, n - 1 - k))
            step->redo.heldHandle = held;
        else if (held)
            ReleaseObject(held);
        if (redraw) {
            LockedBlock<ObjectRecord> c(copy);
            InvalidateObjectArea(EditCanvasWindow, c.get());
        }
        MarkChanged();
    }
    return 0;
}

void FreeObjectListData(HGLOBAL *list) {
    if (!list)
        return;
    for (HGLOBAL h : ListObjects(*list))
        ReleaseObject(h);
    *list = 0;
}

HGLOBAL CopyPageObjectsSelected(const PageRecord *page) {
    HGLOBAL list = 0;
    if (!page)
        return 0;
    for (HGLOBAL h : ListObjects(page->objectHead)) {
        HGLOBAL copy = LooseCopy(h);
        if (!copy)
            continue;
        if (LockedBlock<ObjectRecord> c(copy); c)
            SetObjectFlags(c.get(), ObjectSelected);
        PushOnList(&list, copy);
    }
    return list;
}

// ---- Deletion ----------------------------------------------------------------------------------
void RecordSelectedObjectsDeletion() {
    FlushPendingMoveUndo();
}

int DeleteSelectedObjects(HWND window) {
    // The caret comes back where it was when the line being typed is among the deleted.
    const HGLOBAL typed = TypedLine;
    if (TextCaretState != 0) {
        EndTextEdit();
        RefreshTextToggleButton();
    }
    FlushPendingMoveUndo();
    AddDirtyRect(window, &SelectionRect, 0);

    // What goes: whole objects and the per-character lines left without characters, one
    // group of steps (positions before the command). The lines that keep characters record
    // their own group afterwards, at their positions once the others are gone: one group
    // must keep one kind for Undo and Redo to replay it whole.
    struct Doomed {
        HGLOBAL object;
        int position;
        bool charLine;
    };
    struct Trimmed {
        HGLOBAL line;
        int position; // after the removals
    };
    std::vector<Doomed> doomed;
    std::vector<Trimmed> trimmed;
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    for (size_t p = 0; p < chain.size(); p++) {
        LockedBlock<ObjectRecord> o(chain[p]);
        // The object open in a property panel stays; a step for it would duplicate it on Undo.
        if (!o || chain[p] == PanelObject || !IsVisible(*o) || !(o->flags & ObjectSelected))
            continue;
        const bool charLine = IsCharModeLine(*o);
        if (charLine && !LineEmptiedByDeletion(*o))
            trimmed.push_back({chain[p], static_cast<int>(p - doomed.size())});
        else
            doomed.push_back({chain[p], static_cast<int>(p), charLine});
    }

    const int n = static_cast<int>(doomed.size());
    for (int k = 0; k < n; k++) {
        const Doomed &d = doomed[k];
        uint16_t groupMask = 0;
        if (LockedBlock<ObjectRecord> o(d.object); o)
            groupMask = o->groupMask;
        ForgetInNavigator(d.object, groupMask);
        if (d.charLine) {
            DeleteSelectedCharsOfLine(d.object, d.position, k, n - 1 - k);
        } else {
            HGLOBAL copy = LooseCopy(d.object);
            if (UndoRecord *step = RecordUndoStep(5, CurrentPageNumber, d.position, k, 4, CurrentPageNumber,
                                                  d.position, n - 1 - k))
                step->undo.heldHandle = copy;
            else if (copy)
                ReleaseObject(copy);
            ForgetHotObject();
            RemoveObjectFromChain(d.object);
        }
        if (d.object == typed) {
            // Typing ended above; the caret is shown again at its place for a new line.
            EndTextEdit();
            ShowTextCaret();
            RefreshTextToggleButton();
        }
        MarkChanged();
    }

    const int m = static_cast<int>(trimmed.size());
    for (int j = 0; j < m; j++) {
        DeleteSelectedCharsOfLine(trimmed[j].line, trimmed[j].position, j, m - 1 - j);
        MarkChanged();
    }
    return UpdateSelectionBounds();
}

// ---- The undo replay's chain operations --------------------------------------------------------
int UnlinkSelectedObjects(UndoRecord *record) {
    UpdateSelectionBounds();
    AddDirtyRect(EditCanvasWindow, &SelectionRect, 0);
    // The replay clears every selection before it marks its objects, so every selected object
    // is one of them, whatever the view filter shows.
    std::vector<HGLOBAL> kept, taken;
    for (HGLOBAL h : CurrentChainObjects()) {
        LockedBlock<ObjectRecord> o(h);
        (o && (o->flags & ObjectSelected) ? taken : kept).push_back(h);
    }
    if (taken.empty())
        return UpdateSelectionBounds();
    // An open panel lets go of its object first: it could be neither released nor kept.
    for (HGLOBAL h : taken)
        if (h == PanelObject)
            EndObjectSelection();
    for (HGLOBAL h : taken) {
        if (h == HotObject)
            ForgetHotObject();
        if (h == TypedLine) {
            EndTextEdit();
            ShowTextCaret();
        }
        if (h == GroupNavHighlightObject)
            GroupNavHighlightObject = 0;
        InvalidateObjectHandle(EditCanvasWindow, h);
    }
    CurrentPage.objectHead = LinkChainInOrder(kept);

    // One object taken out is what the re-insert half of the same record puts back. Of a
    // group each record keeps its own copy: one object for all would come back in every place.
    UndoAction *keeper = nullptr;
    if (record && taken.size() == 1)
        keeper = record->undo.kind == 5 ? &record->undo : record->redo.kind == 5 ? &record->redo : nullptr;
    if (keeper) {
        if (LockedBlock<ObjectRecord> o(taken[0]); o)
            o->next = 0;
        if (keeper->heldHandle)
            ReleaseObject(keeper->heldHandle);
        keeper->heldHandle = taken[0];
    } else {
        for (HGLOBAL h : taken)
            ReleaseObject(h);
    }
    MarkChanged();
    return UpdateSelectionBounds();
}

HGLOBAL UnlinkObjectFromList(HGLOBAL head, HGLOBAL object) {
    if (!head || !object)
        return head;
    HGLOBAL previous = 0;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = head; h && seen.insert(h).second;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        if (h == object) {
            const HGLOBAL next = o->next;
            if (!previous)
                return next;
            if (LockedBlock<ObjectRecord> p(previous); p)
                p->next = next;
            return head;
        }
        previous = h;
        h = o->next;
    }
    return head;
}

int InsertObjectCopyAt(const UndoAction *half, HDC, int dx, int dy, int redraw) {
    if (!half)
        return 0;
    HGLOBAL copy = LooseCopy(half->heldHandle);
    if (!copy)
        return 0;
    {
        LockedBlock<ObjectRecord> c(copy);
        c->x = static_cast<int16_t>(c->x + dx);
        c->y = static_cast<int16_t>(c->y + dy);
        // Replayed objects show selected, as every replay leaves its objects.
        SetObjectFlags(c.get(), ObjectSelected);
    }
    // The objects of the same group taken out before this one are still missing when a
    // group's undo half runs from its last step to its first: a less the group index is the
    // place now.
    const std::vector<HGLOBAL> chain = CurrentChainObjects();
    const long a = static_cast<long>(half->a);
    long at = a == 0 ? 0 : a - half->stepsLeft;
    if (at < 0 || at > static_cast<long>(chain.size()))
        at = static_cast<long>(chain.size());
    LockedBlock<ObjectRecord> previous(at == 0 ? 0 : chain[static_cast<size_t>(at - 1)]);
    if (previous) {
        LockedBlock<ObjectRecord> c(copy);
        c->next = previous->next;
        previous->next = copy;
    } else {
        PushOnList(&CurrentPage.objectHead, copy);
    }
    if (redraw) {
        LockedBlock<ObjectRecord> c(copy);
        InvalidateObjectArea(EditCanvasWindow, c.get());
    }
    MarkChanged();
    return 0;
}

// ---- The pasted page ---------------------------------------------------------------------------
void FocusFirstPageObject(const PageRecord *page) {
    if (page && page->objectHead) {
        HotObject = page->objectHead;
        HotFrameDrawn = 0;
        if (EditCanvasWindow)
            UpdateWindow(EditCanvasWindow);
        return;
    }
    ShowMessageEntry(EditCanvasWindow, 88, 87, MB_OK);
}
