// Object link records (click actions) and the 1000-byte blocks of the program and sound actions.
#include <cstdio>
#include <cstring>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"

namespace {

void InitStatePart(LinkStatePart *part) {
    part->dType = 0;
    part->dDraw = 1;
    InitSoundRecord(&part->sound);
}

} // namespace

void InitObjectLinkRecord(ObjectLinkRecord *link) {
    if (!link)
        return;
    std::memset(link, 0, sizeof(*link));
    InitStatePart(&link->focus);
    InitStatePart(&link->reserved);
    InitStatePart(&link->down);
    link->down.grpStart = 0;
    link->down.grpEnd = 0;
    link->down.grpHop = 1;
    link->down.moveX = 0;
    link->down.moveY = 0;
    link->up.uType = LinkNone;
    link->up.grp = 0;
    link->up.cmd = 2;
    link->up.visib = 0;
    link->up.Dir = 3;
    link->up.DirVal = 1;
}

// A block holds a copy of the chosen sound with its own name; the copy gets its own name too.
// Only that slot is followed: the rest of the block is plain bytes.
HGLOBAL DuplicateLinkBlock(HGLOBAL block) {
    LockedBlock<LinkBlock> src(block);
    if (!src)
        return 0;
    HGLOBAL copy = AllocRecordBlock<LinkBlock>();
    LockedBlock<LinkBlock> dst(copy);
    if (!dst) {
        GlobalFree(copy);
        return 0;
    }
    std::memcpy(dst.get(), src.get(), sizeof(LinkBlock));
    dst->sound.fileName = 0;
    CopySoundSlot(&dst->sound, &src->sound);
    return copy;
}

void FreeLinkBlock(HGLOBAL block) {
    if (!block)
        return;
    {
        LockedBlock<LinkBlock> b(block);
        if (b)
            FreeSound(&b->sound);
    }
    GlobalFree(block);
}

void CopyLinkSet(ObjectLinkRecord *target, const ObjectLinkRecord *source) {
    if (!target || !source || target == source)
        return;
    FreeLinkRecordSounds(target);
    FreeLinkTailBlock(&target->up);
    FreeLinkPartBlocks(target);
    std::memcpy(target, source, sizeof(*target));
    target->up.hObj = source->up.hObj ? DuplicateLinkBlock(source->up.hObj) : 0;
    DuplicateLinkPartBlocks(target, source);
    CopyLinkSetSounds(target, source);
}

void CopyLinkSetSounds(ObjectLinkRecord *target, const ObjectLinkRecord *source) {
    if (!target || !source || target == source)
        return;
    CopySoundSlot(&target->focus.sound, &source->focus.sound);
    CopySoundSlot(&target->reserved.sound, &source->reserved.sound);
    CopySoundSlot(&target->down.sound, &source->down.sound);
}

void FreeLinkRecordSounds(ObjectLinkRecord *link) {
    if (!link)
        return;
    FreeSound(&link->focus.sound);
    FreeSound(&link->reserved.sound);
    FreeSound(&link->down.sound);
}

void FreeLinkTailBlock(LinkUpPart *tail) {
    if (!tail)
        return;
    FreeLinkBlock(tail->hObj);
    tail->hObj = 0;
}

void DuplicateLinkPartBlocks(ObjectLinkRecord *target, const ObjectLinkRecord *source) {
    if (!target || !source || target == source)
        return;
    target->focus.block = source->focus.block ? DuplicateLinkBlock(source->focus.block) : 0;
    target->reserved.block = source->reserved.block ? DuplicateLinkBlock(source->reserved.block) : 0;
}

void FreeLinkPartBlocks(ObjectLinkRecord *link) {
    if (!link)
        return;
    FreeLinkBlock(link->focus.block);
    FreeLinkBlock(link->reserved.block);
    link->focus.block = 0;
    link->reserved.block = 0;
}

namespace {

void CopyPath(char (&field)[256], const char *path) {
    std::snprintf(field, sizeof field, "%s", path ? path : "");
}

// The new block takes the old one's place only once it is filled, so a path or sound that
// lies in the old block is read before that block is released.
int TakeActionBlock(ObjectLinkRecord *link, HGLOBAL block) {
    FreeLinkTailBlock(&link->up);
    link->up.hObj = block;
    return block ? 1 : 0;
}

} // namespace

namespace {

// A new action block of `kind`, filled by fill(block), given to the link's action tail; with
// no memory the link owns no block and 0 is returned.
template <class Fill> int GiveActionBlock(ObjectLinkRecord *link, uint16_t kind, Fill fill) {
    HGLOBAL h = AllocRecordBlock<LinkBlock>();
    {
        LockedBlock<LinkBlock> b(h);
        if (!b) {
            if (h)
                GlobalFree(h);
            return TakeActionBlock(link, 0);
        }
        b->kind = kind;
        fill(*b);
    }
    return TakeActionBlock(link, h);
}

} // namespace

int SetLinkProgramBlock(ObjectLinkRecord *link, const char *path) {
    // A path the block's field cannot hold whole is refused: cut, it would name another file.
    if (!link || (path && std::strlen(path) >= sizeof(LinkBlock::path)))
        return 0;
    return GiveActionBlock(link, LinkBlockProgram, [path](LinkBlock &b) { CopyPath(b.path, path); });
}

int SetLinkSoundBlock(ObjectLinkRecord *link, const SoundRecord *sound) {
    if (!link)
        return 0;
    return GiveActionBlock(link, LinkBlockSound, [sound](LinkBlock &b) {
        if (!sound)
            return;
        CopySoundSlot(&b.sound, sound);
        char name[kStringFieldBytes] = {};
        HGLOBAL text = b.sound.fileName;
        if (CopyStringHandleOut(name, &text))
            CopyPath(b.path, name);
    });
}
