/*
 * Draws a linked chain of objects in stacking order and plays the out-effects that take objects
 * off the page. Walks start from a snapshot made by ReadChain: drawing goes through it backwards
 * so that the head ends on top, while out-effects go forwards so that the front object leaves
 * first. For a leaving object, RunObjectOutEffect rebuilds the page without it on the shared
 * composition surface, then brings that area to the target. PlayingFlag and OutEffectPreviewMode
 * decide which objects the rebuilt page still holds, so they must be set before an out-effect
 * runs.
 */
#include "render/chain_walkers.h"

#include <unordered_set>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/memory_dc.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"

// RunObjectOutEffect consults this only outside play; values other than 2 and 3 put nothing but
// the background on the composition surface.
int OutEffectPreviewMode = 0;

namespace {

// A chain longer than this is taken as damaged.
constexpr size_t kMaxChainLength = 100000;

// What a walker needs to know of one object, read once in chain order.
struct ChainEntry {
    HGLOBAL handle;
    uint16_t flags;
    // The ungrouped walkers keep an object only when this equals exactly 1.
    uint16_t groupMask;
    // An effect code of 0 means the object has no such effect; the filters below test nothing else
    // about the effects.
    int16_t inCode;
    int16_t outCode;
    bool reached; // up-to walkers: at or behind the stop object
    bool beneath; // recomposition walkers: behind the leaving object
};

// Head first. reached starts as given and turns on at stop; beneath turns on after leaving.
std::vector<ChainEntry> ReadChain(HGLOBAL head, HGLOBAL stop, int reached, HGLOBAL leaving) {
    // The entries are copies, so flags changed in an object while a walk is under way are not seen
    // by that walk. An object that cannot be locked ends the chain there, and the entries read so
    // far are still returned.
    std::vector<ChainEntry> chain;
    bool isReached = reached != 0, isBeneath = false;
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = head; h && chain.size() < kMaxChainLength;) {
        LockedBlock<ObjectRecord> obj(h);
        if (!obj || !seen.insert(h).second) // a damaged chain may loop
            break;
        // Tested before the entry is stored, so stop itself counts as reached. In a chain A, B, C
        // with stop B, the entries B and C are reached and A is not, unless the caller passed
        // reached as nonzero.
        if (h == stop)
            isReached = true;
        chain.push_back(ChainEntry{h, obj->flags, obj->groupMask, obj->effects.in.code, obj->effects.out.code,
                                   isReached, isBeneath});
        // Tested after the entry is stored, so the leaving object is not beneath itself: in A, B,
        // C with leaving B only C is.
        if (h == leaving)
            isBeneath = true;
        h = obj->next;
    }
    return chain;
}

// Static keeps objects whose in-effect code is 0, Effect keeps the others.
enum class EffectFilter { Static, Effect };
enum class GroupFilter { Any, Ungrouped };

// Shared body of the four up-to walkers. head says where the chain is read from; list is only
// checked for null and handed on to the renderer. A render break abandons the walk with the front
// objects still undrawn.
void WalkUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop, int include, int reached,
              EffectFilter which, GroupFilter groups, int effects) {
    if (!list)
        return;
    const std::vector<ChainEntry> chain = ReadChain(head, stop, reached, 0);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (PollRenderBreak())
            return;
        // Any include value other than 1 leaves stop out, though the objects behind it are still
        // drawn.
        if (!it->reached || (it->handle == stop && include != 1) || (it->flags & ObjectHidden))
            continue;
        if (which == EffectFilter::Static) {
            // This comes before the group test, so a grouped object with an in-effect raises the
            // flag even in an ungrouped walk. Hidden and unreached objects have been skipped by
            // now and do not raise it.
            if (it->inCode != 0) {
                PendingEffectFlag = 1; // the canvas plays these after the static ones
                continue;
            }
            if (groups == GroupFilter::Ungrouped && it->groupMask != 1)
                continue;
            RenderObjectIfVisible(dc, clip, list, it->handle, 0, 0);
        } else {
            if (it->inCode == 0 || (groups == GroupFilter::Ungrouped && it->groupMask != 1))
                continue;
            RenderObjectIfVisible(dc, clip, list, it->handle, effects, 0);
        }
    }
}

// The recomposition walkers differ only in which objects they keep.
void WalkExcept(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL leaving,
                bool (*keep)(const ChainEntry &)) {
    if (!list)
        return;
    // No stop object is needed here, so reached stays false in these entries and must not be used
    // by a keep function.
    const std::vector<ChainEntry> chain = ReadChain(head, 0, 0, leaving);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (PollRenderBreak())
            return;
        // The leaving object is dropped whatever keep would say about it.
        if (it->handle == leaving || (it->flags & ObjectHidden) || !keep(*it))
            continue;
        RenderObjectIfVisible(dc, clip, list, it->handle, 0, 0);
    }
}

// Copies the composition surface's area into the target, through the hide effect when there
// is one.
void RevealFromComposition(HDC dc, EffectDescriptor *out, int x, int y, int w, int h) {
    // The composition surface shares the target's coordinates, so the same x and y address both.
    HDC comp = CompositionSurface.dc;
    if (!comp || w <= 0 || h <= 0)
        return;
    if (out->code == 0) {
        BitBlt(dc, x, y, w, h, comp, x, y, SRCCOPY);
        return;
    }
    // The hide effect gets the new picture in a bitmap of its own with the area's corner at 0, 0,
    // while x and y still say where it lands in the target.
    MemoryDc work;
    work.Attach(dc, CreateCompatibleBitmap(dc, WorkingBitmapWidth(w), h));
    if (!work.Ready())
        return;
    BitBlt(work.dc, 0, 0, w, h, comp, x, y, SRCCOPY);
    GetObjectRenderHooks().playHideEffect(dc, work.dc, work.bitmap, out, x, y, w, h,
                                          WorkingBitmapBytes(w, h));
}

struct CharRevealContext {
    HDC dc;
};

// Places the character's cell from the pen position and the baseline: with penX 100 and
// cellMetrics[0] 3 the area starts at x 97. A character that cannot be locked is passed over.
int RevealOneChar(const TextLineStep &step, void *context) {
    auto *c = static_cast<CharRevealContext *>(context);
    LockedBlock<CharAttrRecord> ch(step.character);
    if (ch)
        RevealFromComposition(c->dc, &ch->effects.out, step.penX - ch->cellMetrics[0],
                              step.baseline - ch->cellMetrics[2], ch->cellWidth, ch->cellHeight);
    return 0;
}

enum class InFilter { Any, WithIn, WithoutIn };

// Shared body of the out-effect runners. The front object goes first, which the recomposition
// walkers rely on when they take objects in front of the leaving one as already gone.
void RunOutEffectsFiltered(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL start, HGLOBAL stop, int include,
                           InFilter filter) {
    if (!list)
        return;
    const std::vector<ChainEntry> chain = ReadChain(start, 0, 0, 0);
    for (const ChainEntry &e : chain) {
        // Checked before the hidden and effect tests, so the walk ends at stop even when stop
        // itself would have been skipped. With include nonzero, stop plays no part.
        if (e.handle == stop && include == 0)
            return;
        if (PollRenderBreak())
            return;
        if ((e.flags & ObjectHidden) || e.outCode == 0)
            continue;
        if ((filter == InFilter::WithIn && e.inCode == 0) || (filter == InFilter::WithoutIn && e.inCode != 0))
            continue;
        RunObjectOutEffect(dc, clip, list, e.handle);
    }
}

} // namespace

void RenderObjectChain(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, int effects) {
    if (!list)
        return;
    // The chain is read afresh on each call, so an object hidden just before the call is already
    // left out.
    const std::vector<ChainEntry> chain = ReadChain(head, 0, 0, 0);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (PollRenderBreak())
            return;
        if (!(it->flags & ObjectHidden))
            RenderObjectIfVisible(dc, clip, list, it->handle, effects, 0);
    }
}

void RenderStaticObjectsUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop, int include,
                             int reached) {
    WalkUpTo(dc, clip, list, head, stop, include, reached, EffectFilter::Static, GroupFilter::Any, 0);
}

void RenderEffectObjectsUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop, int include,
                             int reached, int effects) {
    WalkUpTo(dc, clip, list, head, stop, include, reached, EffectFilter::Effect, GroupFilter::Any, effects);
}

void RenderStaticUngroupedObjectsUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop,
                                      int include, int reached) {
    WalkUpTo(dc, clip, list, head, stop, include, reached, EffectFilter::Static, GroupFilter::Ungrouped, 0);
}

void RenderEffectUngroupedObjectsUpTo(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL stop,
                                      int include, int reached, int effects) {
    WalkUpTo(dc, clip, list, head, stop, include, reached, EffectFilter::Effect, GroupFilter::Ungrouped,
             effects);
}

// Used in the first preview pass, where objects without an in-effect have not begun to leave, so
// they stay whatever their out-effect.
void RenderStaticObjectsExcept(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL leaving) {
    WalkExcept(dc, clip, list, head, leaving, [](const ChainEntry &e) { return e.inCode == 0; });
}

// In the chain A, B, C, where A and C have both effects and B only an in-effect, A has gone by the
// time C leaves; so an object in front stays only if it has no out-effect.
void RenderEffectObjectsLeftAfter(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL leaving) {
    WalkExcept(dc, clip, list, head, leaving,
               [](const ChainEntry &e) { return e.inCode != 0 && (e.beneath || e.outCode == 0); });
}

// The same reasoning for the second preview pass, in which the static objects with an out-effect
// leave from the front.
void RenderStaticObjectsLeftAfter(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head, HGLOBAL leaving) {
    WalkExcept(dc, clip, list, head, leaving,
               [](const ChainEntry &e) { return e.inCode == 0 && (e.beneath || e.outCode == 0); });
}

// By the second preview pass the objects with both effects have left, so position in the chain no
// longer matters.
void RenderEffectObjectsWithoutOutEffect(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head,
                                         HGLOBAL leaving) {
    WalkExcept(dc, clip, list, head, leaving,
               [](const ChainEntry &e) { return e.inCode != 0 && e.outCode == 0; });
}

// Takes one object off the target. The exits for a break, a failed lock, the clip or the dirty
// area come before the hidden bit is set, so an object passed over there is not marked as having
// left.
void RunObjectOutEffect(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL object) {
    if (!list || PollRenderBreak())
        return;
    LockedBlock<ObjectRecord> obj(object);
    if (!obj)
        return;
    RECT r;
    GetObjectRect(obj.get(), &r);
    if (clip &&
        (r.left > clip->right || r.right <= clip->left || r.top > clip->bottom || r.bottom <= clip->top))
        return;
    if (!IsInDirtyArea(&r))
        return;
    // Text with the low drawMode bit clear leaves character by character, each with its own
    // out-effect; anything else goes as one rectangle under the object's effect.
    const bool byCharacter = obj->kind == ObjectText && !(obj->drawMode & 1);
    // In play the hidden bit marks objects that have left.
    if (PlayingFlag)
        obj->flags |= ObjectHidden;
    // The background goes down first because the walkers draw only objects. In play the hidden
    // bit, set just above, is what keeps this object and those that left earlier out of the chain
    // drawn next.
    HDC comp = CompositionSurface.dc;
    CopyBackgroundRect(comp, &r);
    if (PlayingFlag) {
        RenderObjectChain(comp, &r, list, list, 0);
    } else if (OutEffectPreviewMode == 3) {
        RenderStaticObjectsExcept(comp, &r, list, list, object);
        RenderEffectObjectsLeftAfter(comp, &r, list, list, object);
    } else if (OutEffectPreviewMode == 2) {
        RenderStaticObjectsLeftAfter(comp, &r, list, list, object);
        RenderEffectObjectsWithoutOutEffect(comp, &r, list, list, object);
    }
    if (byCharacter) {
        CharRevealContext c{dc};
        WalkTextLine(obj.get(), RevealOneChar, &c);
    } else {
        // The right and bottom edges count as part of the rectangle, hence the 1: from 10 to 19 is
        // 10 pixels wide.
        RevealFromComposition(dc, &obj->effects.out, r.left, r.top, r.right - r.left + 1,
                              r.bottom - r.top + 1);
    }
}

void RunOutEffectsUntil(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL start, HGLOBAL stop, int include) {
    RunOutEffectsFiltered(dc, clip, list, start, stop, include, InFilter::Any);
}

// A null stop never matches an object, so the walk runs to the end of the chain.
void RunAllObjectOutEffects(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head) {
    RunOutEffectsFiltered(dc, clip, list, head, 0, 1, InFilter::Any);
}

void RunInOutObjectsOutEffects(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head) {
    RunOutEffectsFiltered(dc, clip, list, head, 0, 1, InFilter::WithIn);
}

void RunOutOnlyObjectsOutEffects(HDC dc, const RECT *clip, HGLOBAL list, HGLOBAL head) {
    RunOutEffectsFiltered(dc, clip, list, head, 0, 1, InFilter::WithoutIn);
}

// Plays two passes whose order matters: objects with both effects leave first under mode 3, then
// those with only an out-effect under mode 2, whose recomposition takes the first group as gone.
void PlayPageObjectOutEffects(HWND window, PageRecord *page) {
    if (!page || !page->objectHead)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    if (HotObject) {
        DrawHotObjectFrameOnDc(dc, 1);
        HotObject = 0;
    }
    const HGLOBAL chain = page->objectHead;
    CanvasPaintingFlag = 1; // so that breaks are polled
    OutEffectPreviewMode = 3;
    RunInOutObjectsOutEffects(dc, nullptr, chain, chain);
    OutEffectPreviewMode = 2;
    RunOutOnlyObjectsOutEffects(dc, nullptr, chain, chain);
    // Set back so that later out-effects do not rebuild the page by the rules of a preview pass.
    OutEffectPreviewMode = 0;
    CanvasPaintingFlag = 0;
    ReleaseDC(window, dc);
}

// Draws without polling for breaks, so the output is not cut short by one.
void RenderSelectedObjects(HDC dc, HGLOBAL list, int withFrames) {
    const std::vector<ChainEntry> chain = ReadChain(list, 0, 0, 0);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!(it->flags & ObjectSelected) || (it->flags & ObjectHidden))
            continue;
        if (withFrames) {
            RenderObjectIfVisible(dc, nullptr, 0, it->handle, 0, 0);
            continue;
        }
        // Drawn without its selection frame, then selected again.
        {
            // The inner scope ends this lock before the object is drawn; the bit is cleared in the
            // object itself because the renderer is given only the handle.
            LockedBlock<ObjectRecord> obj(it->handle);
            if (!obj)
                continue;
            obj->flags &= static_cast<uint16_t>(~ObjectSelected);
        }
        RenderObjectIfVisible(dc, nullptr, 0, it->handle, 0, 0);
        LockedBlock<ObjectRecord> obj(it->handle);
        if (obj)
            obj->flags |= ObjectSelected;
    }
}
