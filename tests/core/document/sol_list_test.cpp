// The play-sequence list, its file form and the group lists of a played page.
#include <cstdio>
#include <iterator>

#include "tests/core/doc_test_util.h"

namespace {

// Builds file contents from 32-bit words, low byte first: the word 3 becomes 03 00 00 00.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; i++)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

// Runs the writer against a memory stream and returns what it wrote. The writer's return value
// goes out through result, so a test can check both.
std::vector<uint8_t> WriteToBytes(uint32_t count, HGLOBAL head, int *result) {
    char *data = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&data, &size);
    *result = WriteSolList(f, count, head);
    // The stream settles data and size when it is flushed or closed, so they may be read only
    // after this. The buffer then belongs to the caller, hence the free below.
    fclose(f);
    std::vector<uint8_t> out(data, data + size);
    free(data);
    return out;
}

std::vector<HGLOBAL> SolObjects(HGLOBAL head) {
    std::vector<HGLOBAL> out;
    for (HGLOBAL h = head; h;) {
        // The lock lasts for one turn of the loop, so next must be read before the node is
        // released at the closing brace.
        LockedBlock<SolListNode> n(h);
        out.push_back(n->object);
        h = n->next;
    }
    return out;
}

std::vector<uint32_t> SolNumbers(HGLOBAL head) {
    std::vector<uint32_t> out;
    for (HGLOBAL h = head; h;) {
        LockedBlock<SolListNode> n(h);
        out.push_back(n->number);
        h = n->next;
    }
    return out;
}

// The group comment above follows from the masks: 0x400 is bit 10, and of the two bits in C's mask
// 6 the lower one, bit 1, counts.
class SolListTest : public DocModelTest {
  protected:
    // A (head), B, C (tail); only B has an in-effect. Groups: A 1, B 10, C 1.
    void SetUp() override {
        DocModelTest::SetUp();
        a = NewObject(ObjectShapeA);
        b = NewObject(ObjectImage);
        c = NewObject(ObjectVideo);
        head = LinkChain({a, b, c});
        WithObject(b, [](ObjectRecord &o) {
            o.effects.in.code = -3;
            o.groupMask = 0x400;
        });
        WithObject(a, [](ObjectRecord &o) { o.groupMask = 2; });
        WithObject(c, [](ObjectRecord &o) { o.groupMask = 6; });
    }
    void TearDown() override {
        // The chain is freed from head, so a test that reorders it must store the new front there,
        // or the objects before the old front would be left behind.
        FreeObjectChain(head);
        DocModelTest::TearDown();
    }
    // The two passes over the chain put B, the object with an in-effect, ahead of A and C. The
    // numbering is a separate step that counts up from the chain's tail: C is 1, B is 2 and A is
    // 3. The caller frees the nodes.
    HGLOBAL WriterList() {
        SolListReset();
        SolListAddPageObjects(head, 1);
        SolListAddPageObjects(head, 4);
        // The numbering leaves its total here, 3 for this chain, so it has to start from 0.
        SolListState.running = 0;
        SolListNumberFromTail(head);
        return SolListState.head;
    }
    HGLOBAL a = 0, b = 0, c = 0, head = 0;
};

TEST_F(SolListTest, WrittenListHoldsInEffectObjectsFirstNumberedInDrawingOrder) {
    HGLOBAL list = WriterList();
    EXPECT_EQ(SolObjects(list), (std::vector<HGLOBAL>{b, a, c}));
    EXPECT_EQ(SolNumbers(list), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(SolListState.count, 3u);
    EXPECT_EQ(SolListState.running, 3u);
    int result = 0;
    std::vector<uint8_t> bytes = WriteToBytes(SolListState.running, list, &result);
    EXPECT_EQ(result, 1);
    // The first word is the number of entries. Each entry then has a word telling whether another
    // one follows, and its number: 1 2 for B, 1 3 for A, and 0 1 for C, the last.
    EXPECT_EQ(bytes, Bytes({3, 1, 2, 1, 3, 0, 1}));
    EXPECT_EQ(FindSolNodeByObject(c, list), FindSolNodeByNumber(1, list));
    EXPECT_EQ(FindSolNodeByObject(c, 0), 0u);
    // Numbers run from 1 to 3 here, so 4 is past the end and finds no object.
    EXPECT_EQ(SolObjectAt(4, list), 0u);
    // A count that does not match the list still gives a file whose count is its entries'.
    for (uint32_t wrong : {2u, 4u, 0xFFFFFFFFu}) {
        // Cleared so that the 1 checked below belongs to this call and not to the one before.
        result = 0;
        EXPECT_EQ(WriteToBytes(wrong, list, &result), Bytes({3, 1, 2, 1, 3, 0, 1})) << wrong;
        EXPECT_EQ(result, 1) << wrong;
    }
    FreeSolNodes(list);
}

TEST_F(SolListTest, ReadListGivesChainOrderResolvesFollowedObjectsAndFillsGroups) {
    int result = 0;
    HGLOBAL written = WriterList();
    std::vector<uint8_t> bytes = WriteToBytes(3, written, &result);
    FreeSolNodes(written);

    FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
    HGLOBAL list = ReadSolList(f);
    ASSERT_NE(list, 0u);
    // The reader must stop exactly at the end of its own bytes, since other data follows the list
    // in a stream.
    EXPECT_EQ(ftell(f), static_cast<long>(bytes.size()));
    fclose(f);
    // The object stream fills the handles in list order.
    const HGLOBAL inFileOrder[3] = {b, a, c};
    int i = 0;
    for (HGLOBAL h = list; h; i++) {
        LockedBlock<SolListNode> n(h);
        n->object = inFileOrder[i];
        h = n->next;
    }
    // Before resolving, the block field holds a list number. A's 2 turns into B's handle, while
    // C's 4 is past the three entries and turns into 0.
    WithObject(a, [](ObjectRecord &o) { o.link.down.block = 2; });
    WithObject(c, [](ObjectRecord &o) { o.link.down.block = 4; });

    // The copy runs from the highest number down, which gives back the chain order because
    // numbering began at the tail. It has nodes of its own, so both lists are freed.
    HGLOBAL ordered = SolListCopyByNumber(list);
    EXPECT_EQ(SolObjects(ordered), (std::vector<HGLOBAL>{a, b, c}));
    EXPECT_EQ(SolNumbers(ordered), (std::vector<uint32_t>{3, 2, 1}));
    SolListResolveLinks(ordered);
    WithObject(a, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, b); });
    WithObject(c, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, 0u) << "beyond the list"; });

    ClearGroupLists();
    BuildGroupListsFromSol(ordered);
    // Both lists go before the lookups, which shows that the group lists do not depend on their
    // nodes.
    FreeSolNodes(list);
    FreeSolNodes(ordered);
    // The first argument is a mask and the second a place counted from 1. Mask 2 is group 1, which
    // holds A and then C in chain order.
    EXPECT_EQ(GroupListObjectAt(2, 1), a);
    EXPECT_EQ(GroupListObjectAt(2, 2), c);
    EXPECT_EQ(GroupListObjectAt(2, 3), 0u);
    EXPECT_EQ(GroupListObjectAt(0x400, 1), b);
    EXPECT_EQ(GroupListObjectAt(8, 1), 0u) << "a group without members";
    EXPECT_EQ(GroupListObjectAt(1, 1), 0u) << "no group";
    EXPECT_EQ(GroupLists[1].count, 2u);
    FreeGroupLists();
    EXPECT_EQ(GroupListObjectAt(2, 1), 0u);
}

TEST_F(SolListTest, ListReadBackWritesTheSameBytes) {
    int result = 0;
    HGLOBAL written = WriterList();
    std::vector<uint8_t> first = WriteToBytes(3, written, &result);
    FreeSolNodes(written);
    FILE *f = fmemopen(first.data(), first.size(), "rb");
    HGLOBAL list = ReadSolList(f);
    ASSERT_NE(list, 0u);
    fclose(f);
    // The nodes were given no objects here, so the output rests on their order and numbers.
    std::vector<uint8_t> second = WriteToBytes(3, list, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(second, first);
    FreeSolNodes(list);

    std::vector<uint8_t> empty = Bytes({0});
    f = fmemopen(empty.data(), empty.size(), "rb");
    EXPECT_EQ(ReadSolList(f), 0u);
    // An empty list and a refused one both return 0. The file position tells them apart: past the
    // count word here, back at the start after a refusal.
    EXPECT_EQ(ftell(f), 4) << "an empty list is read, not refused";
    fclose(f);
}

TEST_F(SolListTest, DamagedListsAreRefusedWithNothingChanged) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortCount = {3, 0, 0};
    const Case cases[] = {
        {"no count", {}},
        {"short count", shortCount},
        {"entries cut off", Bytes({3, 1, 2, 1, 3})},
        {"one byte missing",
         [] {
             // A valid two-entry list, cut by one byte inside its last number.
             auto v = Bytes({2, 1, 7, 0, 8});
             v.pop_back();
             return v;
         }()},
        {"last entry runs on", Bytes({2, 1, 7, 1, 8})},
        {"list ends early", Bytes({3, 1, 7, 0, 8, 0, 9})},
        {"count beyond any page", Bytes({kMaxSolEntries + 1})},
        {"huge count", Bytes({0xFFFFFFFFu, 1, 1})},
    };
    for (const auto &c : cases) {
        // Four bytes of something else first, so the position to come back to is not 0.
        std::vector<uint8_t> data = {0xEE, 0xEE, 0xEE, 0xEE};
        data.insert(data.end(), c.bytes.begin(), c.bytes.end());
        FILE *f = fmemopen(data.data(), data.size(), "rb");
        ASSERT_NE(f, nullptr);
        fseek(f, 4, SEEK_SET);
        // Nodes allocated before the damage is found have to be freed again, which the unchanged
        // block count proves.
        size_t blocks = PlatLiveMemoryBlocks();
        EXPECT_EQ(ReadSolList(f), 0u) << c.what;
        EXPECT_EQ(ftell(f), 4) << c.what;
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocks) << c.what;
        fclose(f);
    }
}

// The lowest set bit names the group if it is one of bits 1 to 10. Bit 0 means no group whatever
// else is set, so 3 gives 0. Mask 0x600 has bits 9 and 10 and gives 9, and 0x0C00 gives 10
// although bit 11 is set too.
TEST_F(SolListTest, GroupNumbersOfMasks) {
    const struct {
        uint16_t mask;
        int group;
    } cases[] = {{0, 0},     {1, 0},     {2, 1},     {4, 2},      {0x400, 10}, {6, 1},      {3, 0},
                 {0x7FF, 0}, {0x600, 9}, {0x800, 0}, {0x8000, 0}, {0xF800, 0}, {0x0C00, 10}};
    for (const auto &c : cases)
        EXPECT_EQ(GroupNumberOfMask(c.mask), c.group) << c.mask;
    // Every mask names one of the group lists or none, so callers may index them directly.
    for (uint32_t mask = 0; mask <= 0xFFFF; mask++) {
        const int g = GroupNumberOfMask(static_cast<uint16_t>(mask));
        // ASSERT stops at the first bad mask instead of reporting up to 65536 failures.
        ASSERT_GE(g, 0) << mask;
        ASSERT_LT(g, static_cast<int>(std::size(GroupLists))) << mask;
    }
    // Masks beyond group 10 name no list.
    ClearGroupLists();
    AddToGroupList(0x800, a);
    AddToGroupList(0x8000, a);
    for (const GroupList &g : GroupLists)
        EXPECT_EQ(g.count, 0u);
    EXPECT_EQ(GroupListObjectAt(0x800, 1), 0u);
}

// The function returns the new head, which the caller must keep. The other objects stay in their
// relative order: moving B in A B C gives B A C.
TEST_F(SolListTest, MovingAnObjectToTheChainHead) {
    // This object is left out of the chain, so asking to move it changes nothing. TearDown does
    // not reach it either, hence the separate delete at the end.
    HGLOBAL d = NewObject(ObjectImage);
    head = MoveObjectToChainHead(head, b);
    EXPECT_EQ(ChainOf(head), (std::vector<HGLOBAL>{b, a, c}));
    head = MoveObjectToChainHead(head, c);
    EXPECT_EQ(ChainOf(head), (std::vector<HGLOBAL>{c, b, a}));
    EXPECT_EQ(MoveObjectToChainHead(head, c), c);
    EXPECT_EQ(MoveObjectToChainHead(head, d), c);
    EXPECT_EQ(MoveObjectToChainHead(head, 0), c);
    EXPECT_EQ(ChainOf(head), (std::vector<HGLOBAL>{c, b, a}));
    DeleteObjectRecord(&d);
}

} // namespace
