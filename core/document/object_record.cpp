// Page objects: creation, deep copy, release and geometry.
#include <cstring>

#include "core/files/image_file.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "media/media.h"
#include "panels/panels.h"

namespace {

// Only for these two types is link.up.hObj a block that belongs to the object. CopyObjectRecord
// and FreeObjectRecordData both ask here, so that what is duplicated is also what gets freed.
bool OwnsActionBlock(const ObjectRecord *o) {
    return o->link.up.uType == LinkExternalProgram || o->link.up.uType == LinkSound;
}

void FreePosterBlock(HGLOBAL poster) {
    if (!poster)
        return;
    // The block is an ImageRecord whose picture is released first.
    if (GlobalSize(poster) >= sizeof(ImageRecord)) {
        // A block smaller than an ImageRecord skips this step and is freed as plain memory.
        if (auto *picture = static_cast<ImageRecord *>(GlobalLock(poster))) {
            FreeImageRecord(picture);
            GlobalUnlock(poster);
        }
    }
    GlobalFree(poster);
}

} // namespace

// Makes an object with default effects and links and puts it at the head of the current page's
// chain. On failure it returns 0 and leaves the page unchanged.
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
        o->x = static_cast<int16_t>(CanvasPlacementPoint.x);
        o->y = static_cast<int16_t>(CanvasPlacementPoint.y);
        o->drawMode = TextPanelDrawMode;
        o->alignment = TextPanelAlignment;
        // With alignment 0 the anchor is the text's own x; other alignments take the anchor set in
        // the panel.
        o->anchorX = TextPanelAlignment ? TextPanelAnchorX : o->x;
        if (TextPanelLinkRecord)
            CopyLinkSet(&o->link, TextPanelLinkRecord);
    }
    // Linked in last, once the record is filled, so the page does not hold a half-made object.
    o->next = CurrentPage.objectHead;
    CurrentPage.objectHead = h;
    return h;
}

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
    // The copy also carries the source's next handle, so the caller has to relink it, as
    // DuplicateObjectChain does.
    CopyObjectRecord(dst.get(), src.get());
    return h;
}

int CopyObjectRecord(ObjectRecord *target, const ObjectRecord *source) {
    if (!target || !source)
        return 0;
    if (target == source)
        return 1;
    // The byte copy makes both records share their handles; the steps below replace the owned ones
    // with duplicates. Handles the target held before are overwritten and not released here.
    std::memcpy(target, source, sizeof(*target));
    if (OwnsActionBlock(source) && source->link.up.hObj)
        target->link.up.hObj = DuplicateLinkBlock(source->link.up.hObj);
    DuplicateLinkPartBlocks(&target->link, &source->link);
    if (source->kind == ObjectText)
        target->firstChar = DuplicateCharChain(source->firstChar);
    if (source->kind == ObjectVideo) {
        VideoBlock &v = target->data.video.block;
        if (source->data.video.block.poster)
            v.poster = CopyVideoPoster(source->data.video.block.poster);
        // A copy starts with no clip open: the player's state and interfaces are not shared.
        v.state = 0;
        v.ownerWindow = 0;
        v.spareInterface = v.graph = v.mediaControl = v.mediaEvent = v.mediaPosition = v.videoWindow = 0;
    }
    CopyEffectSetSounds(&target->effects, &source->effects);
    CopyLinkSetSounds(&target->link, &source->link);
    return 1;
}

// Gives the target the source's look and data while it keeps its own characters and its place in
// the chain.
void CopyObjectKeepLinks(ObjectRecord *target, const ObjectRecord *source) {
    if (!target || !source || target == source)
        return;
    HGLOBAL chars = target->firstChar;
    HGLOBAL next = target->next;
    CopyObjectRecord(target, source);
    // The target keeps its own characters, so a chain copied for it would belong to nobody.
    if (source->kind == ObjectText && target->firstChar && target->firstChar != chars)
        FreeCharChain(target->firstChar);
    // For a source that is not text, firstChar was only a copied handle, so it is replaced here
    // without being freed.
    target->firstChar = chars;
    target->next = next;
}

// Releases what the record owns but not the record's own block, which the caller frees afterwards.
// Handles cleared here keep a second call from freeing them again.
int FreeObjectRecordData(ObjectRecord *object) {
    if (!object)
        return 0;
    if (OwnsActionBlock(object) && object->link.up.hObj) {
        FreeLinkBlock(object->link.up.hObj);
        object->link.up.hObj = 0;
    }
    FreeLinkPartBlocks(&object->link);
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
    // An object held by the panel is left alone and *object stays non-zero, which tells the caller
    // that nothing was deleted. The object is not unlinked from a chain here either.
    if (PanelObject == *object)
        return;
    {
        LockedBlock<ObjectRecord> o(*object);
        FreeObjectRecordData(o.get());
    }
    GlobalFree(*object);
    *object = 0;
}

void ClearObjectVideoState(VideoBlock *block) {
    if (!block)
        return;
    // The poster's size is kept across the wipe. The poster handle is zeroed without being freed,
    // so its owner must have dealt with it first.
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
    // Right and bottom are inclusive, hence the - 1. An image is placed by its bottom edge: y =
    // 100 and h = 20 give rows 81 to 100, while the default case gives 100 to 119.
    const LONG x = object->x, y = object->y, w = object->width, h = object->height;
    switch (object->kind) {
    case ObjectText:
        GetTextLineRect(object, out);
        return;
    case ObjectImage:
        *out = RECT{x, y - h + 1, x + w - 1, y};
        return;
    default:
        *out = RECT{x, y, x + w - 1, y + h - 1};
        return;
    }
}
