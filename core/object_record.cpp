// Page objects: creation, deep copy, release and geometry.
#include <cstring>

#include "core/locked_block.h"
#include "core/page_store.h"
#include "core/record_hooks.h"
#include "core/record_ops.h"

namespace {

// Manages the life of page objects held in global memory blocks: a new record goes to the front of
// the current page's list, and copies get their own action block, characters and poster. Copying
// starts from a raw byte copy and then replaces the handles that must not be shared; releasing
// walks the same owned parts. Hooks supply text defaults, poster handling, text measuring and the
// panel's object, and most have a fallback when unset. The link's handle counts as owned only for
// the two link types tested here, so copy and release must use the same test.
bool OwnsActionBlock(const ObjectRecord *o) {
    return o->link.up.uType == LinkExternalProgram || o->link.up.uType == LinkSound;
}

HGLOBAL CopyPosterBlock(HGLOBAL poster) {
    if (auto dup = GetDocumentModelHooks().duplicatePoster)
        return dup(poster);
    // Without a hook the block is copied byte for byte. An empty or unlockable block, or a failed
    // allocation, gives 0, so the copy has no poster rather than a shared one.
    size_t bytes = GlobalSize(poster);
    const void *src = bytes ? GlobalLock(poster) : nullptr;
    if (!src)
        return 0;
    HGLOBAL copy = GlobalAlloc(GHND, bytes);
    void *dst = copy ? GlobalLock(copy) : nullptr;
    if (dst) {
        std::memcpy(dst, src, bytes);
        GlobalUnlock(copy);
    } else if (copy) {
        GlobalFree(copy);
        copy = 0;
    }
    GlobalUnlock(poster);
    return copy;
}

void FreePosterBlock(HGLOBAL poster) {
    if (!poster)
        return;
    // The hook frees what the poster's contents refer to, so it must run while the block still
    // exists and is locked.
    if (auto freePicture = GetDocumentModelHooks().freePosterPicture) {
        size_t bytes = GlobalSize(poster);
        void *p = bytes ? GlobalLock(poster) : nullptr;
        if (p) {
            freePicture(p, bytes);
            GlobalUnlock(poster);
        }
    }
    GlobalFree(poster);
}

} // namespace

HGLOBAL CreateObjectRecord(int16_t kind) {
    HGLOBAL h = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(h);
    if (!o) {
        GlobalFree(h);
        return 0;
    }
    o->flags = 0;
    o->groupMask = 1;
    o->drawMode = 0;
    o->kind = kind;
    o->width = o->height = o->descent = 0;
    o->firstChar = 0;
    InitEffectSetDefaults(&o->effects);
    InitObjectLinkRecord(&o->link);
    if (kind == ObjectText) {
        TextObjectDefaults d = {};
        if (auto fill = GetDocumentModelHooks().textObjectDefaults)
            fill(&d);
        o->x = d.x;
        o->y = d.y;
        o->drawMode = d.drawMode;
        o->alignment = d.alignment;
        // Unaligned text is anchored at its own x; with a nonzero alignment the anchor comes from
        // the defaults.
        o->anchorX = d.alignment ? d.anchorX : d.x;
        if (d.link)
            CopyLinkSet(&o->link, d.link);
    }
    // The record is linked in last, so a failed allocation leaves the page's list unchanged.
    o->next = CurrentPage.objectHead;
    CurrentPage.objectHead = h;
    return h;
}

// The copy is not put in any list, and its next still holds the source's value; the caller must
// set it before linking the copy in.
HGLOBAL DuplicateObjectRecord(HGLOBAL object) {
    LockedBlock<ObjectRecord> src(object);
    if (!src)
        return 0;
    HGLOBAL h = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> dst(h);
    if (!dst) {
        GlobalFree(h);
        return 0;
    }
    CopyObjectRecord(dst.get(), src.get());
    return h;
}

int CopyObjectRecord(ObjectRecord *target, const ObjectRecord *source) {
    if (!target || !source)
        return 0;
    if (target == source)
        return 1;
    // From here target holds the source's handles, and the steps below replace the owned ones.
    // Handles target had before are overwritten, not freed.
    std::memcpy(target, source, sizeof(*target));
    if (OwnsActionBlock(source) && source->link.up.hObj)
        target->link.up.hObj = DuplicateLinkBlock(source->link.up.hObj);
    if (source->kind == ObjectText)
        target->firstChar = DuplicateCharChain(source->firstChar);
    if (source->kind == ObjectVideo) {
        VideoBlock &v = target->data.video.block;
        if (source->data.video.block.poster)
            v.poster = CopyPosterBlock(source->data.video.block.poster);
        // A copy starts with no clip open: the player's state and interfaces are not shared.
        v.state = 0;
        v.ownerWindow = 0;
        v.spareInterface = v.graph = v.mediaControl = v.mediaEvent = v.mediaPosition = v.videoWindow = 0;
    }
    CopyEffectSetSounds(&target->effects, &source->effects);
    CopyLinkSetSounds(&target->link, &source->link);
    return 1;
}

void CopyObjectKeepLinks(ObjectRecord *target, const ObjectRecord *source) {
    if (!target || !source || target == source)
        return;
    HGLOBAL chars = target->firstChar;
    HGLOBAL next = target->next;
    // For a source that is not text, firstChar is now the source's own value and not a duplicate,
    // so the release below is limited to text.
    CopyObjectRecord(target, source);
    // The target keeps its own characters, so a chain copied for it would belong to nobody.
    if (source->kind == ObjectText && target->firstChar && target->firstChar != chars)
        FreeCharChain(target->firstChar);
    target->firstChar = chars;
    target->next = next;
}

// Frees what the record owns but not the record's block. Handles freed here are set to 0 so that a
// second call does not free them again.
int FreeObjectRecordData(ObjectRecord *object) {
    if (!object)
        return 0;
    if (OwnsActionBlock(object) && object->link.up.hObj) {
        FreeLinkBlock(object->link.up.hObj);
        object->link.up.hObj = 0;
    }
    if (object->kind == ObjectText) {
        FreeCharChain(object->firstChar);
        object->firstChar = 0;
    }
    if (object->kind == ObjectVideo && object->data.video.block.poster) {
        FreePosterBlock(object->data.video.block.poster);
        object->data.video.block.poster = 0;
    }
    FreeEffectSetSounds(&object->effects);
    FreeLinkRecordSounds(&object->link);
    return 1;
}

void DeleteObjectRecord(HGLOBAL *object) {
    if (!object || !*object)
        return;
    // The object the panel is using is kept, and the caller's handle stays nonzero to show it. The
    // page's list is not touched here, so unlinking is up to the caller.
    if (auto panel = GetDocumentModelHooks().panelObject) {
        if (panel() == *object)
            return;
    }
    {
        // The inner scope ends the lock before the block is freed.
        LockedBlock<ObjectRecord> o(*object);
        FreeObjectRecordData(o.get());
    }
    GlobalFree(*object);
    *object = 0;
}

void ClearObjectVideoState(VideoBlock *block) {
    if (!block)
        return;
    // Only the poster's size survives. The poster handle is cleared without being freed.
    uint16_t w = block->posterWidth, h = block->posterHeight;
    std::memset(block, 0, sizeof(*block));
    block->posterWidth = w;
    block->posterHeight = h;
}

void GetObjectRect(const ObjectRecord *object, RECT *out) {
    if (!out)
        return;
    *out = RECT{0, 0, 0, 0};
    if (!object)
        return;
    const LONG x = object->x, y = object->y, w = object->width, h = object->height;
    switch (object->kind) {
    // For text, y is the baseline. Without a measured result, x 10, y 100, width 80, height 20 and
    // descent 5 give 10, 80, 90, 105.
    case ObjectText:
        if (auto measure = GetDocumentModelHooks().measureTextLine) {
            if (measure(object, out))
                return;
        }
        *out = RECT{x, y - h, x + w, y + object->descent};
        return;
    // For images, y is the bottom row and the edges are inclusive: x 10, y 99, width 50 and height
    // 100 give 10, 0, 59, 99.
    case ObjectImage:
        *out = RECT{x, y - h + 1, x + w - 1, y};
        return;
    // Other kinds have y at the top, also with inclusive edges: x 10, y 20, width 50 and height 30
    // give 10, 20, 59, 49.
    default:
        *out = RECT{x, y, x + w - 1, y + h - 1};
        return;
    }
}
