// Whether two object records say the same thing. Deep copies hold their own handles (sound
// names, link blocks, characters, posters), so handles are compared by what they hold, and the
// run-time words (selection flags, chain link, a clip's state and interfaces) not at all.
#include <cstring>
#include <unordered_set>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "platform/kernel/memory.h"

namespace {

// Compares the text up to its zero or the end of the block, so two blocks of different size can
// still be equal. A missing handle differs from one that is present, even if that one holds empty
// text.
bool StringsEqual(HGLOBAL a, HGLOBAL b) {
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const size_t sa = GlobalSize(a), sb = GlobalSize(b);
    const auto *ta = static_cast<const char *>(GlobalLock(a));
    const auto *tb = static_cast<const char *>(GlobalLock(b));
    bool equal = false;
    if (ta && tb)
        equal = strnlen(ta, sa) == strnlen(tb, sb) && std::memcmp(ta, tb, strnlen(ta, sa)) == 0;
    if (ta)
        GlobalUnlock(a);
    if (tb)
        GlobalUnlock(b);
    return equal;
}

bool BlocksEqual(HGLOBAL a, HGLOBAL b) {
    if (a == b)
        return true;
    // The sizes must match before the memcmp below, which reads GlobalSize(a) bytes from both
    // blocks.
    if (!a || !b || GlobalSize(a) != GlobalSize(b))
        return false;
    const void *pa = GlobalLock(a);
    const void *pb = GlobalLock(b);
    const bool equal = pa && pb && std::memcmp(pa, pb, GlobalSize(a)) == 0;
    if (pa)
        GlobalUnlock(a);
    if (pb)
        GlobalUnlock(b);
    return equal;
}

// Compares the sound's name by its text; the caller's copies then lose the name handle and the
// run-time words so the rest compares bytewise.
bool TakeSoundNames(SoundRecord *a, SoundRecord *b) {
    const bool equal = StringsEqual(a->fileName, b->fileName);
    a->fileName = b->fileName = 0;
    // The reader and buffer words belong to a playing sound, so two equal sounds may differ in
    // them.
    a->reader = b->reader = a->buffer = b->buffer = 0;
    return equal;
}

bool TakeEffectSetNames(EffectSet *a, EffectSet *b) {
    bool equal = TakeSoundNames(&a->in.sound, &b->in.sound);
    // The call stands before && equal so that it runs after a mismatch too, and the handles are
    // stripped from both copies in any case.
    equal = TakeSoundNames(&a->active.sound, &b->active.sound) && equal;
    return TakeSoundNames(&a->out.sound, &b->out.sound) && equal;
}

bool LinkBlocksEqual(HGLOBAL a, HGLOBAL b) {
    if (a == b)
        return true;
    LockedBlock<LinkBlock> la(a), lb(b);
    if (!la || !lb)
        return false;
    // Works on stack copies, because TakeSoundNames clears the handles it has compared and the
    // real blocks must keep theirs.
    LinkBlock ca = *la, cb = *lb;
    const bool names = TakeSoundNames(&ca.sound, &cb.sound);
    return names && std::memcmp(&ca, &cb, sizeof ca) == 0;
}

bool TakeLinkNames(ObjectLinkRecord *a, ObjectLinkRecord *b) {
    bool equal = TakeSoundNames(&a->focus.sound, &b->focus.sound);
    equal = TakeSoundNames(&a->reserved.sound, &b->reserved.sound) && equal;
    equal = TakeSoundNames(&a->down.sound, &b->down.sound) && equal;
    equal = LinkBlocksEqual(a->focus.block, b->focus.block) && equal;
    equal = LinkBlocksEqual(a->reserved.block, b->reserved.block) && equal;
    equal = LinkBlocksEqual(a->up.hObj, b->up.hObj) && equal;
    // These handles were compared by content above. Left in place, two deep copies would differ in
    // the caller's memcmp just by having separate blocks.
    a->focus.block = b->focus.block = a->reserved.block = b->reserved.block = 0;
    a->up.hObj = b->up.hObj = 0;
    // The followed object (down.block) is a reference, compared as it stands.
    return equal;
}

bool CharChainsEqual(HGLOBAL a, HGLOBAL b) {
    std::unordered_set<HGLOBAL> seen;
    while (a || b) {
        // Reached when one chain is shorter, where the answer is false, or when a comes back to a
        // block already visited. The second case stops a looped chain from being walked for ever;
        // it counts as equal only if both sides stand on the same block.
        if (!a || !b || !seen.insert(a).second)
            return a == b;
        LockedBlock<CharAttrRecord> la(a), lb(b);
        if (!la || !lb)
            return false;
        CharAttrRecord ca = *la, cb = *lb;
        const bool names = TakeEffectSetNames(&ca.effects, &cb.effects);
        // The links are taken from the copies before they are cleared for the bytewise comparison.
        a = ca.next;
        b = cb.next;
        ca.next = cb.next = 0;
        ca.charFlags = cb.charFlags = 0;
        if (!names || std::memcmp(&ca, &cb, sizeof ca) != 0)
            return false;
    }
    return true;
}

bool PostersEqual(HGLOBAL a, HGLOBAL b) {
    if (a == b)
        return true;
    LockedBlock<ImageRecord> pa(a), pb(b);
    if (!pa || !pb)
        return false;
    const KitBitmap &ka = pa->bitmap, &kb = pb->bitmap;
    // Only the size, the depth and the pixels decide; other fields of the image records are not
    // looked at.
    return ka.width == kb.width && ka.height == kb.height && ka.bitsPerPixel == kb.bitsPerPixel &&
           BlocksEqual(ka.pixels, kb.pixels);
}

} // namespace

// Returns 0 when the records match and 1 when they differ or one cannot be read. Each Take or
// Equal helper settles what lies behind the handles, the handles are then cleared in the stack
// copies, and the closing memcmp decides on the rest.
int ObjectRecordsDiffer(HGLOBAL a, HGLOBAL b) {
    if (a == b)
        return 0;
    LockedBlock<ObjectRecord> la(a), lb(b);
    if (!la || !lb)
        return 1;
    ObjectRecord ca = *la, cb = *lb;
    bool equal = TakeEffectSetNames(&ca.effects, &cb.effects);
    equal = TakeLinkNames(&ca.link, &cb.link) && equal;
    equal = CharChainsEqual(ca.firstChar, cb.firstChar) && equal;
    ca.firstChar = cb.firstChar = ca.next = cb.next = 0;
    ca.flags = cb.flags = 0;
    // If only one object is a video, the kind field already makes the memcmp fail, so the clip
    // data needs no treatment.
    if (ca.kind == ObjectVideo && cb.kind == ObjectVideo) {
        VideoObjectData &va = ca.data.video, &vb = cb.data.video;
        equal = PostersEqual(va.block.poster, vb.block.poster) && equal;
        // The poster's time and size are part of what the object says, so they are carried across
        // the memset that wipes the clip's run-time state.
        const int32_t timeA = va.block.posterTime, timeB = vb.block.posterTime;
        const uint16_t wa = va.block.posterWidth, ha = va.block.posterHeight;
        const uint16_t wb = vb.block.posterWidth, hb = vb.block.posterHeight;
        std::memset(&va.block, 0, sizeof va.block);
        std::memset(&vb.block, 0, sizeof vb.block);
        va.block.posterTime = timeA;
        vb.block.posterTime = timeB;
        va.block.posterWidth = wa;
        va.block.posterHeight = ha;
        vb.block.posterWidth = wb;
        vb.block.posterHeight = hb;
        va.previewMarker = vb.previewMarker = va.previewButtonState = vb.previewButtonState = 0;
    }
    return equal && std::memcmp(&ca, &cb, sizeof ca) == 0 ? 0 : 1;
}
