// Play-sequence list and group lists. Nodes are 12-byte movable blocks linked by handle.
#include "core/document/sol_list.h"

#include <unordered_map>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"

// Builds, numbers, saves, reads back and frees lists whose nodes point at page objects by handle.
// SolListReset, SolListAddPageObjects and SolListNumberFromTail work in that order on the shared
// SolListState, while the other play-sequence functions take a head from the caller. A list read
// from a stream has numbers but no objects, so these must be filled in before SolListResolveLinks
// or BuildGroupListsFromSol can use it. Group lists are made of the same nodes, which lets
// SolObjectAt and FreeSolNodes serve both kinds.
SolList SolListState = {};
GroupList GroupLists[kGroupCount + 1] = {};

namespace {

using SolRef = LockedBlock<SolListNode>;
using ObjectRef = LockedBlock<ObjectRecord>;

HGLOBAL NewSolNode(HGLOBAL next, uint32_t number, HGLOBAL object) {
    HGLOBAL h = AllocRecordBlock<SolListNode>();
    SolRef node(h);
    if (!node) {
        GlobalFree(h);
        return 0;
    }
    node->next = next;
    node->number = number;
    node->object = object;
    return h;
}

// Takes a snapshot of the node handles, so callers can free or relock nodes without depending on
// next while they loop. It stops at the first node that cannot be locked, and the chain must end
// in 0.
std::vector<HGLOBAL> SolNodes(HGLOBAL head) {
    std::vector<HGLOBAL> out;
    for (HGLOBAL h = head; h;) {
        SolRef node(h);
        if (!node)
            break;
        out.push_back(h);
        h = node->next;
    }
    return out;
}

std::vector<HGLOBAL> ChainObjects(HGLOBAL head) {
    std::vector<HGLOBAL> out;
    for (HGLOBAL h = head; h;) {
        ObjectRef o(h);
        if (!o)
            break;
        out.push_back(h);
        h = o->next;
    }
    return out;
}

// Builds a list from (number, object) pairs in order; 0 (nothing left allocated) when memory
// is short.
HGLOBAL BuildSolList(const std::vector<std::pair<uint32_t, HGLOBAL>> &entries) {
    HGLOBAL head = 0;
    // Working from the last entry to the first means the rest of the list already exists when a
    // node needs its next handle.
    for (size_t i = entries.size(); i-- > 0;) {
        HGLOBAL node = NewSolNode(head, entries[i].first, entries[i].second);
        if (!node) {
            FreeSolNodes(head);
            return 0;
        }
        head = node;
    }
    return head;
}

// Stores the low byte first whatever the machine's byte order, so 0x0102 becomes 02 01 00 00.
// GetU32 is the exact inverse.
void PutU32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Puts the stream back where a refused read started; no list.
HGLOBAL RefuseRead(FILE *stream, long start) {
    // A short read leaves the end-of-file or error flag set, which would otherwise outlast the
    // refusal. A start below 0 means ftell failed, so there is no position to return to.
    clearerr(stream);
    if (start >= 0)
        fseek(stream, start, SEEK_SET);
    return 0;
}

} // namespace

// ---- Play-sequence list ----------------------------------------------------------------------

void SolListReset() {
    // Only forgets the list: its nodes stay allocated unless FreeSolNodes was given the head
    // beforehand. The running number starts afresh too.
    SolListState = SolList{};
}

// The new node carries number 0 until SolListNumberFromTail reaches it. Returns 0 and leaves the
// list unchanged when no node can be made.
int SolListPushFront(HGLOBAL object) {
    HGLOBAL node = NewSolNode(SolListState.head, 0, object);
    if (!node)
        return 0;
    SolListState.head = node;
    if (!SolListState.tail)
        SolListState.tail = node;
    SolListState.count++;
    return 1;
}

void SolListAddPageObjects(HGLOBAL chainHead, int mode) {
    std::vector<HGLOBAL> chain = ChainObjects(chainHead);
    // Pushing to the front reverses order, so the chain is walked backwards to cancel that out.
    // Objects from a later call land ahead of those from earlier calls.
    for (size_t i = chain.size(); i-- > 0;) {
        bool hasInEffect;
        {
            ObjectRef o(chain[i]);
            // An object that cannot be locked counts as having no in-effect.
            hasInEffect = o && o->effects.in.code != 0;
        }
        if (hasInEffect == (mode == 4))
            SolListPushFront(chain[i]);
    }
}

void SolListNumberFromTail(HGLOBAL chainHead) {
    std::unordered_map<HGLOBAL, HGLOBAL> nodeOf; // object -> first node holding it
    for (HGLOBAL n : SolNodes(SolListState.head)) {
        SolRef node(n);
        // emplace keeps the existing entry, so when an object is listed twice only the node
        // nearest the head gets numbered.
        nodeOf.emplace(node->object, n);
    }
    std::vector<HGLOBAL> chain = ChainObjects(chainHead);
    for (size_t i = chain.size(); i-- > 0;) {
        // Counts every chain object, listed or not, so numbers can have gaps. With running at 0
        // and chain A, B, C, C gets 1, B 2 and A 3; a further call goes on from 4.
        SolListState.running++;
        auto it = nodeOf.find(chain[i]);
        if (it != nodeOf.end()) {
            SolRef node(it->second);
            node->number = SolListState.running;
        }
    }
}

HGLOBAL FindSolNodeByObject(HGLOBAL object, HGLOBAL head) {
    for (HGLOBAL h = head; h;) {
        SolRef node(h);
        if (!node)
            break;
        if (node->object == object)
            return h;
        h = node->next;
    }
    return 0;
}

// Returns the node, not its object. The match nearest the head wins, so asking for 0 finds the
// first node not yet numbered.
HGLOBAL FindSolNodeByNumber(uint32_t number, HGLOBAL head) {
    for (HGLOBAL h = head; h;) {
        SolRef node(h);
        if (!node)
            break;
        if (node->number == number)
            return h;
        h = node->next;
    }
    return 0;
}

// Positions count from 1 at the head. A result of 0 can mean a position past the end or a node
// whose object is 0.
HGLOBAL SolObjectAt(int position, HGLOBAL head) {
    if (position < 1)
        return 0;
    int p = 1;
    for (HGLOBAL h = head; h; p++) {
        SolRef node(h);
        if (!node)
            break;
        if (p == position)
            return node->object;
        h = node->next;
    }
    return 0;
}

int WriteSolList(FILE *stream, uint32_t count, HGLOBAL head) {
    std::vector<HGLOBAL> nodes = SolNodes(head);
    // The file's count is the number of entries that follow, so a count that disagrees with
    // the list cannot make a file the reader refuses.
    if (nodes.size() != count)
        count = static_cast<uint32_t>(nodes.size());
    std::vector<uint8_t> bytes(4 + 8 * static_cast<size_t>(count));
    PutU32(bytes.data(), count);
    for (size_t i = 0; i < nodes.size(); i++) {
        SolRef node(nodes[i]);
        // Only "is there a next entry" matters in the file; the handle itself means nothing.
        PutU32(&bytes[4 + 8 * i], i + 1 < nodes.size() ? 1u : 0u);
        PutU32(&bytes[4 + 8 * i + 4], node->number);
    }
    // A refused write shows in the stream's error flag.
    if (stream)
        fwrite(bytes.data(), 1, bytes.size(), stream);
    return 1;
}

HGLOBAL ReadSolList(FILE *stream) {
    if (!stream)
        return 0;
    const long start = ftell(stream);
    uint8_t countBytes[4];
    if (fread(countBytes, 1, 4, stream) != 4)
        return RefuseRead(stream, start);
    const uint32_t count = GetU32(countBytes);
    // Checked before the buffer is sized, so a damaged count cannot ask for more than 8 * 65535
    // bytes.
    if (count > kMaxSolEntries)
        return RefuseRead(stream, start);
    std::vector<uint8_t> entries(8 * static_cast<size_t>(count));
    if (!entries.empty() && fread(entries.data(), 1, entries.size(), stream) != entries.size())
        return RefuseRead(stream, start);
    std::vector<std::pair<uint32_t, HGLOBAL>> list;
    list.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        const bool last = i + 1 == count;
        const bool marked = GetU32(&entries[8 * i]) != 0;
        // Every entry but the last must have a nonzero marker. With count 3 the markers must be
        // nonzero, nonzero, 0.
        if (marked == last) // a list that ends early or runs on is damaged
            return RefuseRead(stream, start);
        list.emplace_back(GetU32(&entries[8 * i + 4]), 0);
    }
    HGLOBAL first = BuildSolList(list);
    // An empty list also yields 0 but is no failure: the stream then stays just past the count
    // instead of being put back.
    if (count && !first)
        return RefuseRead(stream, start);
    return first;
}

// Makes new nodes in descending number order and leaves the source list alone. Numbers outside 1
// to the list's length are dropped: 2, 3, 1 gives 3, 2, 1, while 5, 1, 1 gives a single node
// numbered 1. Returns 0 for an empty result or when memory is short.
HGLOBAL SolListCopyByNumber(HGLOBAL head) {
    std::vector<HGLOBAL> nodes = SolNodes(head);
    const uint32_t n = static_cast<uint32_t>(nodes.size());
    std::vector<HGLOBAL> objectOf(n + 1, 0);
    std::vector<bool> present(n + 1, false);
    for (HGLOBAL h : nodes) {
        SolRef node(h);
        if (node->number >= 1 && node->number <= n && !present[node->number]) {
            present[node->number] = true; // the first node with a number counts
            objectOf[node->number] = node->object;
        }
    }
    std::vector<std::pair<uint32_t, HGLOBAL>> copy;
    for (uint32_t k = n; k >= 1; k--) {
        if (present[k])
            copy.emplace_back(k, objectOf[k]);
    }
    return BuildSolList(copy);
}

// Turns each object's link from a 1-based list position into the handle of the object there. In a
// list of three, 2 becomes the second node's object and 4 becomes 0. Run it once per list, because
// afterwards the field holds a handle that a second pass would take for a position.
void SolListResolveLinks(HGLOBAL head) {
    std::vector<HGLOBAL> objects;
    for (HGLOBAL h : SolNodes(head)) {
        SolRef node(h);
        objects.push_back(node->object);
    }
    for (HGLOBAL object : objects) {
        ObjectRef o(object);
        if (!o)
            continue;
        uint32_t &followed = o->link.down.block;
        if (followed)
            followed = followed <= objects.size() ? objects[followed - 1] : 0;
    }
}

void FreeSolNodes(HGLOBAL head) {
    // The handles are collected before the first release, since each next lies inside a block
    // about to go. The objects are not freed.
    for (HGLOBAL h : SolNodes(head))
        GlobalFree(h);
}

// ---- Group lists -----------------------------------------------------------------------------

void ClearGroupLists() {
    // Drops the lists without releasing their nodes; FreeGroupLists is the one that releases them.
    for (GroupList &g : GroupLists)
        g = GroupList{};
}

void FreeGroupLists() {
    for (int g = 1; g <= kGroupCount; g++) {
        FreeSolNodes(GroupLists[g].head);
        // Forgotten as well, so no walk can follow a released node.
        GroupLists[g] = GroupList{};
    }
}

int GroupNumberOfMask(uint16_t groupMask) {
    // Masks that pass have a bit set somewhere from 1 to 15, which guarantees that the loop below
    // ends. For example, 0x000C gives 2, and 0x0800 stops at 11 and gives 0.
    if (groupMask < 2 || (groupMask & 1))
        return 0;
    int n = 0;
    while (!(groupMask & (1u << n)))
        n++;
    // Bits above the last group name no group, so every caller may index its eleven entries.
    return n <= kGroupCount ? n : 0;
}

// Appends at the tail, so a group keeps the order of the calls. An object whose mask has several
// bits joins only the group of the lowest one.
void AddToGroupList(uint16_t groupMask, HGLOBAL object) {
    const int g = GroupNumberOfMask(groupMask);
    if (g == 0)
        return;
    HGLOBAL node = NewSolNode(0, 0, object);
    if (!node)
        return;
    GroupList &list = GroupLists[g];
    if (list.tail) {
        SolRef tail(list.tail);
        if (tail)
            tail->next = node;
    } else {
        list.head = node;
    }
    list.tail = node;
    list.count++;
}

// Adds to whatever the group lists already hold, so they must be emptied first or objects appear
// twice.
void BuildGroupListsFromSol(HGLOBAL head) {
    for (HGLOBAL h : SolNodes(head)) {
        HGLOBAL object;
        {
            SolRef node(h);
            object = node->object;
        }
        uint16_t mask;
        {
            ObjectRef o(object);
            if (!o)
                continue;
            mask = o->groupMask;
        }
        AddToGroupList(mask, object);
    }
}

HGLOBAL GroupListObjectAt(uint16_t groupMask, int n) {
    const int g = GroupNumberOfMask(groupMask);
    if (g == 0)
        return 0;
    return SolObjectAt(n, GroupLists[g].head);
}

// ---- Chains ----------------------------------------------------------------------------------

HGLOBAL MoveObjectToChainHead(HGLOBAL head, HGLOBAL object) {
    if (!object || object == head)
        return head;
    for (HGLOBAL prev = head; prev;) {
        HGLOBAL next;
        {
            ObjectRef p(prev);
            if (!p)
                return head;
            next = p->next;
            if (next == object) {
                HGLOBAL after;
                {
                    ObjectRef o(object);
                    if (!o)
                        return head;
                    // The object's old successor has to be read before next is overwritten, or the
                    // rest of the chain would be lost. Nothing is changed until both blocks are
                    // locked.
                    after = o->next;
                    o->next = head;
                }
                p->next = after;
                return object;
            }
        }
        prev = next;
    }
    return head;
}
