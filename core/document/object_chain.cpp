// Object chains: objects linked through ObjectRecord::next, head first (the head is drawn last).
#include <unordered_map>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"

// Walks, counts, numbers, copies and frees chains of objects kept as global memory blocks. A walk
// locks one record at a time to read its next handle, and ends at 0 or at a block that will not
// lock. ChainHandles and ChainPositions turn a chain into a list and its reverse lookup, which the
// two reference conversions build on. A copied chain still names the source's objects in
// link.down.block, so RemapFollowedObjects has to run after DuplicateObjectChain, while the old
// chain still exists.
std::vector<HGLOBAL> ChainHandles(HGLOBAL head) {
    std::vector<HGLOBAL> out;
    for (HGLOBAL h = head; h;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        out.push_back(h);
        h = o->next;
    }
    return out;
}

// Rewrites the next handles to match the vector, so {A, B, C} becomes A, B, C, 0. The caller must
// keep the returned head, as the first object may have changed.
HGLOBAL LinkChainInOrder(const std::vector<HGLOBAL> &chain) {
    for (size_t i = 0; i < chain.size(); i++) {
        LockedBlock<ObjectRecord> o(chain[i]);
        if (o)
            o->next = i + 1 < chain.size() ? chain[i + 1] : 0;
    }
    return chain.empty() ? 0 : chain.front();
}

int CountObjectChain(HGLOBAL head) {
    int n = 0;
    for (HGLOBAL h = head; h; n++) {
        LockedBlock<ObjectRecord> o(h);
        // Leaving here skips the n++ of the loop header, so a block that cannot be read is not
        // counted.
        if (!o)
            break;
        h = o->next;
    }
    return n;
}

int GetChainNumberOfObject(HGLOBAL head, HGLOBAL object) {
    if (!object)
        return 0;
    int n = 1;
    for (HGLOBAL h = head; h; n++) {
        if (h == object)
            return n;
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        h = o->next;
    }
    return 0;
}

HGLOBAL GetObjectByChainNumber(HGLOBAL head, int n) {
    if (n < 1)
        return 0;
    HGLOBAL h = head;
    for (int i = 1; h && i < n; i++) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            return 0;
        h = o->next;
    }
    return h;
}

std::unordered_map<HGLOBAL, uint32_t> ChainPositions(const std::vector<HGLOBAL> &chain) {
    std::unordered_map<HGLOBAL, uint32_t> positions;
    positions.reserve(chain.size());
    // Going from the back lets a smaller position overwrite a larger one: {A, B, A} stores 3 for A
    // first and 1 last.
    for (size_t k = chain.size(); k-- > 0;)
        positions[chain[k]] = static_cast<uint32_t>(k + 1); // the first place wins
    return positions;
}

// Mode 1 turns handles into 1-based positions; other modes turn positions back into handles. A
// reference that has no match in this chain becomes 0.
void ConvertFollowedObjectRefs(HGLOBAL head, int mode) {
    std::vector<HGLOBAL> chain = ChainHandles(head);
    std::unordered_map<HGLOBAL, uint32_t> positions;
    if (mode == 1)
        positions = ChainPositions(chain);
    for (size_t i = 0; i < chain.size(); i++) {
        LockedBlock<ObjectRecord> o(chain[i]);
        uint32_t &followed = o->link.down.block;
        // 0 means nothing is followed. Skipping it also keeps followed - 1 below from wrapping
        // around.
        if (!followed)
            continue;
        if (mode == 1) {
            const auto at = positions.find(followed);
            followed = at != positions.end() ? at->second : 0;
        } else {
            // An object that follows itself is converted as well: left as a position, the next
            // save would find no such handle and write 0.
            followed = (followed <= chain.size()) ? chain[followed - 1] : 0;
        }
    }
}

int DuplicateObjectChain(HGLOBAL *target, const HGLOBAL *source) {
    if (!target)
        return 0;
    *target = 0;
    if (!source || !*source)
        return 0;
    HGLOBAL last = 0;
    for (HGLOBAL h = *source; h;) {
        HGLOBAL next = 0;
        {
            LockedBlock<ObjectRecord> o(h);
            if (!o)
                break;
            next = o->next;
        }
        HGLOBAL copy = DuplicateObjectRecord(h);
        if (!copy)
            return 0; // the chain copied so far stays, shorter
        {
            LockedBlock<ObjectRecord> c(copy);
            // The record copy brings the source's next along. Clearing it ends the new chain here
            // even if the next copy fails.
            c->next = 0;
        }
        if (last) {
            LockedBlock<ObjectRecord> prev(last);
            prev->next = copy;
        } else {
            *target = copy;
        }
        last = copy;
        h = next;
    }
    return 1;
}

void RemapFollowedObjects(HGLOBAL newChain, HGLOBAL oldChain) {
    std::vector<HGLOBAL> fresh = ChainHandles(newChain);
    const std::unordered_map<HGLOBAL, uint32_t> old = ChainPositions(ChainHandles(oldChain));
    for (HGLOBAL h : fresh) {
        LockedBlock<ObjectRecord> o(h);
        uint32_t &followed = o->link.down.block;
        if (followed <= kMaxChainPositionValue)
            continue; // a chain position, or none
        const auto at = old.find(followed);
        // In a chain of three, a reference to the old third object becomes the new third. If the
        // copy stopped after two, position 3 has no counterpart and the reference is dropped.
        followed = at != old.end() && at->second <= fresh.size() ? fresh[at->second - 1] : 0;
    }
}

void FreeObjectChain(HGLOBAL head) {
    for (HGLOBAL h = head; h;) {
        HGLOBAL next = 0;
        {
            LockedBlock<ObjectRecord> o(h);
            if (!o)
                break;
            next = o->next;
            FreeObjectRecordData(o.get());
        }
        GlobalFree(h);
        h = next;
    }
}
