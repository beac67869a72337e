// Drawing order of the chain walkers, which objects each walker keeps, the out-effect
// runners' order and stop rules, and the selected-object walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "playout/playout.h"
#include "render/chain_walkers.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Shared transcript of the recorder hooks below. Each entry ends in a space, so expected strings
// end in one too. Tests that call several walkers clear it between calls, because entries only
// accumulate.
std::string g_log;
// Arms a simulated user break. Once set, the first recorded draw latches g_breakNow, and the latch
// holds until the next SetUp, so later polls in the same test still answer 1.
int g_breakAfterDraw = 0;
int g_breakNow = 0;
// Holds the same DC as CompositionSurface.dc during a test, so that RecordObject can tell
// off-screen recomposition from drawing on the target.
HDC g_composition = 0;

// The name is the byte MakeChain stores in reserved8[0]. An object built in any other way would
// have to set it before it is drawn.
char NameOf(const ObjectRecord *object) {
    return static_cast<char>(object->reserved8[0]);
}

// Logs the object's name, "e" when effects are on, "s" when it is drawn selected and "*" when
// it is drawn into the composition surface.
void RecordObject(HDC dc, HGLOBAL, ObjectRecord *o, int, int, int, int, int effects) {
    // The suffixes are appended in a fixed order, e, s, *, so an expected entry has exactly one
    // spelling.
    g_log += NameOf(o);
    if (effects)
        g_log += 'e';
    if (o->flags & ObjectSelected)
        g_log += 's';
    if (dc == g_composition)
        g_log += '*';
    g_log += ' ';
    // Raising the flag after the entry is logged means the object being drawn still counts. Only a
    // later poll sees the break.
    if (g_breakAfterDraw)
        g_breakNow = 1;
}
// The effect's param word carries the name of what leaves.
int RecordHide(HDC, HDC, HBITMAP, EffectDescriptor *e, int x, int y, int w, int h, long) {
    // MakeChain copies the object's name into effects.out.param, and the text test gives each
    // character its own letter there, so the log tells a block leaving whole from single
    // characters. An example entry is "hide:A@10,10,10x10 ".
    g_log += "hide:" + std::string(1, static_cast<char>(e->param)) + "@" + std::to_string(x) + "," +
             std::to_string(y) + "," + std::to_string(w) + "x" + std::to_string(h) + " ";
    return 1;
}
int AnswerBreak() {
    return g_breakNow;
}

// One line of a test chain. The in and out values become the effect codes, with 0 standing for no
// effect, and group is stored as groupMask, so it is a bit mask and not an index.
struct ObjectSketch {
    char name;
    int16_t in;
    int16_t out;
    uint16_t group;
    uint16_t flags;
};

class ChainWalkersTest : public HeadlessTest {
  protected:
    // The walkers work on process-wide globals, so the dirty count and the composition DC are
    // saved first and then replaced. Starting with no dirty rectangles, no full redraw and no
    // pending effect keeps one test's leftovers from changing what the next one draws.
    void SetUp() override {
        HeadlessTest::SetUp();
        g_log.clear();
        g_breakAfterDraw = 0;
        g_breakNow = 0;
        savedDirty_ = DirtyRects.count;
        savedComposition_ = CompositionSurface.dc;
        DirtyRects.count = 0;
        DirtyRects.fullRedraw = 0;
        PendingEffectFlag = 0;
        dc_ = CreateCompatibleDC(0);
        // GDI gives a new memory DC a 1 x 1 monochrome bitmap, so a real surface is selected here.
        // The 200 x 100 size comfortably holds the objects, which sit at (10, 10), and the text
        // line near (50, 30).
        bitmap_ = CreateBitmap(200, 100, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        comp_ = CreateCompatibleDC(0);
        compBitmap_ = CreateBitmap(200, 100, 1, 32, nullptr);
        compOld_ = SelectObject(comp_, compBitmap_);
        CompositionSurface.dc = comp_;
        g_composition = comp_;
        // Value initialisation leaves every hook that is not assigned below null. The four render
        // hooks share one recorder, so the log does not depend on the object's kind.
        ObjectRenderHooks h{};
        h.renderText = RecordObject;
        h.renderImage = RecordObject;
        h.renderVideo = RecordObject;
        h.renderShape = RecordObject;
        h.playHideEffect = RecordHide;
        h.pollUserBreak = AnswerBreak;
        SetObjectRenderHooks(&h);
    }
    // The hooks go first, so nothing in the teardown can reach the recorders.
    // CompositionSurface.dc is put back before comp_ is deleted, so the global never names a
    // deleted DC.
    void TearDown() override {
        SetObjectRenderHooks(nullptr);
        PlayingFlag = 0;
        CanvasPaintingFlag = 0;
        PendingEffectFlag = 0;
        OutEffectPreviewMode = 0;
        DirtyRects.count = savedDirty_;
        CompositionSurface.dc = savedComposition_;
        g_composition = 0;
        // Freeing goes by this list and not along the next links, so a chain that a test has
        // closed into a ring is still freed exactly once per block. Tests that allocate further
        // records must add them here.
        for (HGLOBAL h : blocks_)
            GlobalFree(h);
        // The original bitmap is selected back before the deletion, because GDI does not delete a
        // bitmap that is still selected into a DC.
        SelectObject(comp_, compOld_);
        DeleteObject(compBitmap_);
        DeleteDC(comp_);
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        HeadlessTest::TearDown();
    }
    // A chain in head-first order; every object is a 10 x 10 shape at (10, 10).
    HGLOBAL MakeChain(std::initializer_list<ObjectSketch> sketches) {
        // The first sketch becomes the head, which is the topmost object, and each later one is
        // linked behind its predecessor. An empty list returns 0.
        HGLOBAL head = 0, prev = 0;
        for (const ObjectSketch &s : sketches) {
            HGLOBAL block = AllocRecordBlock<ObjectRecord>();
            blocks_.push_back(block);
            // Names must be unique within a test. A second object with the same letter would
            // replace the first in this table, and Obj would no longer find the first.
            byName_[static_cast<unsigned char>(s.name)] = block;
            {
                LockedBlock<ObjectRecord> o(block);
                o->reserved8[0] = static_cast<uint8_t>(s.name);
                o->kind = ObjectShapeA;
                o->groupMask = s.group;
                o->flags = s.flags;
                o->x = 10;
                o->y = 10;
                o->width = 10;
                o->height = 10;
                o->effects.in.code = s.in;
                o->effects.out.code = s.out;
                // Carries the name into the effect descriptor, which is all that RecordHide has to
                // identify the leaver by.
                o->effects.out.param = s.name;
            }
            if (prev) {
                // The link can be set only now, since the handle of the following block did not
                // exist when the previous record was filled.
                LockedBlock<ObjectRecord> o(prev);
                o->next = block;
            } else {
                head = block;
            }
            prev = block;
        }
        return head;
    }
    // Returns 0 for a name that was never created, because the table starts out zeroed. A mistyped
    // letter therefore acts as a null handle.
    HGLOBAL Obj(char name) { return byName_[static_cast<unsigned char>(name)]; }
    uint16_t FlagsOf(char name) {
        LockedBlock<ObjectRecord> o(Obj(name));
        return o->flags;
    }

    HDC dc_ = 0, comp_ = 0;
    HBITMAP bitmap_ = 0, compBitmap_ = 0;
    HGDIOBJ old_ = 0, compOld_ = 0;
    int32_t savedDirty_ = 0;
    HDC savedComposition_ = 0;
    std::vector<HGLOBAL> blocks_;
    HGLOBAL byName_[256] = {};
};

// Drawing starts at the tail, so the head lands on top. With effects set to 1 even A and C, which
// have no in-effect, are logged with "e", so the mark follows the argument and not the object. A
// null list draws nothing although a start object is given.
TEST_F(ChainWalkersTest, WholeChainIsDrawnTailFirstWithoutHiddenObjects) {
    HGLOBAL head =
        MakeChain({{'A', 0, 0, 1, 0}, {'B', 4, 0, 1, 0}, {'H', 0, 0, 1, ObjectHidden}, {'C', 0, 0, 1, 0}});
    RenderObjectChain(dc_, nullptr, head, head, 1);
    EXPECT_EQ(g_log, "Ce Be Ae ");
    g_log.clear();
    RenderObjectChain(dc_, nullptr, 0, head, 1);
    EXPECT_EQ(g_log, "");
}

// B points back to A, so the chain has no end. Both directions must stop after one round: drawing
// gives B then A, the out-effects give A then B.
TEST_F(ChainWalkersTest, LoopingChainIsWalkedOnce) {
    HGLOBAL head = MakeChain({{'A', 0, 5, 1, 0}, {'B', 0, 5, 1, 0}});
    {
        LockedBlock<ObjectRecord> b(Obj('B'));
        b->next = head;
    }
    RenderObjectChain(dc_, nullptr, head, head, 0);
    EXPECT_EQ(g_log, "B A ");
    g_log.clear();
    RunAllObjectOutEffects(dc_, nullptr, head, head);
    EXPECT_EQ(g_log, "hide:A@10,10,10x10 hide:B@10,10,10x10 ");
}

TEST_F(ChainWalkersTest, UpToWalkersKeepTheirObjectsBeneathTheStop) {
    // Head first: A static, B with an in-effect, C static in group 1, D with an in-effect in
    // group 2, E static but hidden.
    enum Walker { Static, Effect, StaticUngrouped, EffectUngrouped };
    // The stop counts as an object only with include set; those behind it in the chain, which lie
    // beneath it, are walked in any case. For stop B without include, the static walker passes E,
    // D and C, skips hidden E and effect object D, and draws only C.
    struct Case {
        Walker walker;
        char stop;
        int include;
        // A nonzero value treats the stop as already met at the head. Without it, a null stop is
        // never met and nothing is drawn.
        int reached;
        const char *log;
        // The static walkers raise the flag when they pass over an object with an in-effect, not
        // when they draw. Stop C without include draws nothing, yet D beneath it gives 1. Stop E
        // has no such object and gives 0.
        int pending;
    } cases[] = {
        {Static, 'A', 1, 0, "C A ", 1},
        {Static, 'B', 0, 0, "C ", 1},
        {Static, 'B', 1, 0, "C ", 1},
        {Static, 'C', 0, 0, "", 1},
        {Static, 'C', 1, 0, "C ", 1},
        {Static, 'E', 1, 0, "", 0},
        {Static, 'A', 0, 0, "C ", 1},
        {Static, 0, 0, 1, "C A ", 1}, // reached from the start: the whole chain
        {Static, 0, 0, 0, "", 0},
        {Effect, 'A', 1, 0, "De Be ", 0},
        {Effect, 'B', 0, 0, "De ", 0},
        {Effect, 'B', 1, 0, "De Be ", 0},
        {StaticUngrouped, 'A', 1, 0, "A ", 1},
        {EffectUngrouped, 'A', 1, 0, "Be ", 0},
        {EffectUngrouped, 'C', 1, 0, "", 0},
    };
    // The fourth column is the mask: 1 for A, B and E, 2 for C, 4 for D. The ungrouped walkers
    // keep only mask 1, which leaves A as the visible static object and B as the effect object.
    HGLOBAL head = MakeChain({{'A', 0, 0, 1, 0},
                              {'B', 6, 0, 1, 0},
                              {'C', 0, 0, 2, 0},
                              {'D', -2, 0, 4, 0},
                              {'E', 0, 0, 1, ObjectHidden}});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "walker " << c.walker << " stop " << (c.stop ? c.stop : '0')
                                        << " include " << c.include << " reached " << c.reached);
        g_log.clear();
        // The flag is raised by the static cases and not lowered by the effect ones, so a leftover
        // 1 would fail the cases that expect 0.
        PendingEffectFlag = 0;
        HGLOBAL stop = c.stop ? Obj(c.stop) : 0;
        switch (c.walker) {
        case Static:
            RenderStaticObjectsUpTo(dc_, nullptr, head, head, stop, c.include, c.reached);
            break;
        case Effect:
            RenderEffectObjectsUpTo(dc_, nullptr, head, head, stop, c.include, c.reached, 1);
            break;
        case StaticUngrouped:
            RenderStaticUngroupedObjectsUpTo(dc_, nullptr, head, head, stop, c.include, c.reached);
            break;
        case EffectUngrouped:
            RenderEffectUngroupedObjectsUpTo(dc_, nullptr, head, head, stop, c.include, c.reached, 1);
            break;
        }
        EXPECT_EQ(g_log, c.log);
        EXPECT_EQ(PendingEffectFlag, c.pending);
    }
}

TEST_F(ChainWalkersTest, RecompositionWalkersLeaveOutTheLeavingObject) {
    // Head first; L leaves. Above it: A (static, out), B (in, out), F (in, no out).
    // Beneath it: C (static, out), D (in, out), G (static, no out), X hidden.
    HGLOBAL head = MakeChain({{'A', 0, 3, 1, 0},
                              {'B', 2, 3, 1, 0},
                              {'F', 2, 0, 1, 0},
                              {'L', 0, 3, 1, 0},
                              {'C', 0, 3, 1, 0},
                              {'D', 2, 3, 1, 0},
                              {'G', 0, 0, 1, 0},
                              {'X', 0, 0, 1, ObjectHidden}});
    // Position matters for the "left after" walkers. Out-effects run from the head down, so an
    // object above L that has an out-effect is already gone: A and B drop out. Beneath L such
    // objects still stand, so C and D are kept. The last walker drops D as well, since it keeps no
    // object with an out-effect.
    struct Case {
        void (*walker)(HDC, const RECT *, HGLOBAL, HGLOBAL, HGLOBAL);
        const char *name;
        const char *log;
    } cases[] = {
        {RenderStaticObjectsExcept, "static except", "G C A "},
        {RenderEffectObjectsLeftAfter, "effect left after", "D F "},
        {RenderStaticObjectsLeftAfter, "static left after", "G C "},
        {RenderEffectObjectsWithoutOutEffect, "effect without out", "F "},
    };
    for (const Case &c : cases) {
        g_log.clear();
        c.walker(dc_, nullptr, head, head, Obj('L'));
        EXPECT_EQ(g_log, c.log) << c.name;
    }
}

// C is drawn first and raises the break, so B and A are never reached. The break is still latched
// for the second call, which therefore stops before its first hide.
TEST_F(ChainWalkersTest, BreakEndsTheWalkWhereItIs) {
    HGLOBAL head = MakeChain({{'A', 0, 5, 1, 0}, {'B', 0, 5, 1, 0}, {'C', 0, 5, 1, 0}});
    CanvasPaintingFlag = 1;
    g_breakAfterDraw = 1;
    RenderStaticObjectsUpTo(dc_, nullptr, head, head, head, 1, 0);
    EXPECT_EQ(g_log, "C ");
    g_log.clear();
    RunAllObjectOutEffects(dc_, nullptr, head, head);
    EXPECT_EQ(g_log, "");
}

TEST_F(ChainWalkersTest, OutEffectRunnersGoHeadFirstAndHonourTheStop) {
    // Head first: A (out), B (in and out), N (no out), H (out, hidden), C (out).
    HGLOBAL head = MakeChain({{'A', 0, 5, 1, 0},
                              {'B', 3, 5, 1, 0},
                              {'N', 0, 0, 1, 0},
                              {'H', 0, 5, 1, ObjectHidden},
                              {'C', 0, 5, 1, 0}});
    // Without include the run ends before the stop, even when the stop has no out-effect, as with
    // N. With include the stop does not end the run: from A with stop B, C leaves too. Runners 1
    // to 3 get the head and ignore the start and stop columns.
    struct Case {
        int runner; // 0 until, 1 all, 2 in-and-out, 3 out only
        char start;
        char stop;
        int include;
        const char *hides;
    } cases[] = {
        {0, 'A', 'B', 0, "A"}, {0, 'A', 'B', 1, "ABC"}, {0, 'B', 'C', 0, "B"}, {0, 'A', 'N', 0, "AB"},
        {1, 'A', 0, 0, "ABC"}, {2, 'A', 0, 0, "B"},     {3, 'A', 0, 0, "AC"},
    };
    for (const Case &c : cases) {
        g_log.clear();
        switch (c.runner) {
        case 0:
            RunOutEffectsUntil(dc_, nullptr, head, Obj(c.start), Obj(c.stop), c.include);
            break;
        case 1:
            RunAllObjectOutEffects(dc_, nullptr, head, head);
            break;
        case 2:
            RunInOutObjectsOutEffects(dc_, nullptr, head, head);
            break;
        case 3:
            RunOutOnlyObjectsOutEffects(dc_, nullptr, head, head);
            break;
        }
        // Every object has the same rectangle, so the expected log can be built from the letters
        // alone.
        std::string expected;
        for (const char *p = c.hides; *p; ++p)
            expected += std::string("hide:") + *p + "@10,10,10x10 ";
        EXPECT_EQ(g_log, expected) << c.runner << " " << c.start << " " << c.include;
    }
}

// PlayingFlag is set because in play a leaver is marked hidden. The flags checked at the end thus
// show that no object was treated as having left, which an empty log alone would not prove.
TEST_F(ChainWalkersTest, OutEffectRunnersDrawNothingForANullList) {
    HGLOBAL head = MakeChain({{'A', 0, 5, 1, 0}, {'B', 3, 5, 1, 0}, {'C', 0, 5, 1, 0}});
    PlayingFlag = 1;
    RunOutEffectsUntil(dc_, nullptr, 0, head, 0, 1);
    RunAllObjectOutEffects(dc_, nullptr, 0, head);
    RunInOutObjectsOutEffects(dc_, nullptr, 0, head);
    RunOutOnlyObjectsOutEffects(dc_, nullptr, 0, head);
    RunObjectOutEffect(dc_, nullptr, 0, head);
    EXPECT_EQ(g_log, "");
    for (char name : {'A', 'B', 'C'})
        EXPECT_FALSE(FlagsOf(name) & ObjectHidden) << name;
}

// The rest of the page, C then A, is first drawn into the composition surface, and only then does
// the hide effect run. C has an in-effect but is logged without "e", so recomposition shows it in
// its final state. The hidden flag keeps B out of later walks.
TEST_F(ChainWalkersTest, LeavingInPlayHidesTheObjectAndRecomposesTheRest) {
    HGLOBAL head = MakeChain({{'A', 0, 0, 1, 0}, {'B', 0, 5, 1, 0}, {'C', 4, 0, 1, 0}});
    PlayingFlag = 1;
    RunObjectOutEffect(dc_, nullptr, head, Obj('B'));
    EXPECT_EQ(g_log, "C* A* hide:B@10,10,10x10 ");
    EXPECT_TRUE(FlagsOf('B') & ObjectHidden);
}

TEST_F(ChainWalkersTest, PreviewModesChooseHowThePageIsRecomposed) {
    // Head first: A (in, out), L (static, out) leaves, C (in, no out), D (static, out).
    HGLOBAL head = MakeChain({{'A', 2, 3, 1, 0}, {'L', 0, 3, 1, 0}, {'C', 2, 0, 1, 0}, {'D', 0, 3, 1, 0}});
    struct Case {
        int mode;
        const char *log;
    } cases[] = {
        {3, "D* C* hide:L@10,10,10x10 "},
        {2, "D* C* hide:L@10,10,10x10 "},
        {0, "hide:L@10,10,10x10 "},
    };
    for (const Case &c : cases) {
        // Mode 0 runs the effect without recomposing. Modes 2 and 3 rebuild the page first and
        // agree here: D lies beneath L and stays, while A lies above it with an in- and an
        // out-effect and is left out.
        OutEffectPreviewMode = c.mode;
        g_log.clear();
        RunObjectOutEffect(dc_, nullptr, head, Obj('L'));
        EXPECT_EQ(g_log, c.log) << c.mode;
        EXPECT_FALSE(FlagsOf('L') & ObjectHidden); // only play marks leavers
    }
    // Mode 3 keeps effect objects above the leaver only when they have no out-effect.
    OutEffectPreviewMode = 3;
    g_log.clear();
    // L is static and stays although it lies above D and has an out-effect of its own; A, with
    // both effects, is dropped. This matches the page preview, where out-only objects leave in a
    // later pass.
    RunObjectOutEffect(dc_, nullptr, head, Obj('D'));
    EXPECT_EQ(g_log, "L* C* hide:D@10,10,10x10 ");
}

// The object covers columns 10 to 19. A clip starting at 19 shares one column with it and runs no
// effect, while one starting at 18 shares two and does.
TEST_F(ChainWalkersTest, OutEffectSkipsObjectsOutsideTheClip) {
    HGLOBAL head = MakeChain({{'A', 0, 5, 1, 0}});
    RECT clip{19, 0, 100, 100}; // touches only the object's right column
    RunObjectOutEffect(dc_, &clip, head, head);
    EXPECT_EQ(g_log, "");
    RECT inside{18, 0, 100, 100};
    RunObjectOutEffect(dc_, &inside, head, head);
    EXPECT_EQ(g_log, "hide:A@10,10,10x10 ");
}

TEST_F(ChainWalkersTest, TextLeavesAsOneBlockOrCharacterByCharacter) {
    HGLOBAL head = MakeChain({{'T', 0, 5, 1, 0}});
    // Two characters "a" and "b": pens 50 and 61, cells 2 right of the pen and 8 above the
    // baseline 30; "a" has an out-effect, "b" has none and is copied at once.
    HGLOBAL chars[2];
    for (int i = 0; i < 2; ++i) {
        chars[i] = AllocRecordBlock<CharAttrRecord>();
        blocks_.push_back(chars[i]);
        LockedBlock<CharAttrRecord> c(chars[i]);
        c->charCode = static_cast<uint16_t>('a' + i);
        // The cell starts at pen minus this value, 50 + 2 = 52, and its top is baseline minus
        // cellMetrics[2], 30 - 8 = 22. The next pen is 50 + 10 + 1 = 61, from entries 4 and 5.
        c->cellMetrics[0] = -2;
        c->cellMetrics[2] = 8;
        c->cellMetrics[4] = 10;
        c->cellMetrics[5] = 1;
        c->cellWidth = 6;
        c->cellHeight = 10;
        c->effects.out.code = i == 0 ? 4 : 0;
        c->effects.out.param = 'a' + i;
    }
    {
        LockedBlock<CharAttrRecord> c(chars[0]);
        c->next = chars[1];
    }
    {
        LockedBlock<ObjectRecord> o(head);
        // For text, x is the first pen position and y the baseline, so the 10 x 10 box from
        // MakeChain has to be replaced as a whole.
        o->kind = ObjectText;
        o->x = 50;
        o->y = 30;
        o->width = 30;
        o->height = 12;
        o->descent = 3;
        o->firstChar = chars[0];
    }
    RunObjectOutEffect(dc_, nullptr, head, head);
    EXPECT_EQ(g_log, "hide:a@52,22,6x10 ");
    {
        LockedBlock<ObjectRecord> o(head);
        // With drawMode 1 the object's own out-effect, named T, applies to the line as a whole,
        // and the characters' effects are not run.
        o->drawMode = 1;
    }
    g_log.clear();
    // Left is 50 + 2 = 52 and right 50 + 30 - 8 = 72; top is 30 - 12 = 18 and bottom 30 + 3 = 33.
    // Both ends count, which gives 72 - 52 + 1 = 21 by 33 - 18 + 1 = 16.
    RunObjectOutEffect(dc_, nullptr, head, head);
    // The line's rectangle: from the first pen less its overhang (-2) to x + width plus the last
    // cell's reach past its advance (0 + 2 - 10), baseline - ascent .. baseline + descent.
    EXPECT_EQ(g_log, "hide:T@52,18,21x16 ");
}

TEST_F(ChainWalkersTest, PagePreviewRunsInAndOutObjectsFirstThenOutOnlyOnes) {
    HGLOBAL head = MakeChain({{'A', 0, 5, 1, 0}, {'B', 3, 5, 1, 0}, {'C', 0, 5, 1, 0}, {'D', 2, 5, 1, 0}});
    PageRecord page{};
    page.objectHead = head;
    // Set to a real object so that the check after the call proves the preview clears it.
    HotObject = Obj('C');
    PlayPageObjectOutEffects(0, &page);
    EXPECT_EQ(HotObject, 0u);
    // B and D (in- and out-effect) leave first, each over the page recomposed without it, then
    // A and C (out-effect only).
    EXPECT_EQ(g_log, "C* A* D* hide:B@10,10,10x10 C* A* hide:D@10,10,10x10 "
                     "C* hide:A@10,10,10x10 hide:C@10,10,10x10 ");
    // The preview changes both globals' meaning for other drawing code, so it must leave them at 0
    // when it returns.
    EXPECT_EQ(OutEffectPreviewMode, 0);
    EXPECT_EQ(CanvasPaintingFlag, 0);
    page.objectHead = 0;
    g_log.clear();
    PlayPageObjectOutEffects(0, &page);
    EXPECT_EQ(g_log, "");
}

TEST_F(ChainWalkersTest, SelectedObjectsAreDrawnTailFirstWithOrWithoutFrames) {
    HGLOBAL head = MakeChain({{'A', 0, 0, 1, ObjectSelected},
                              {'B', 0, 0, 1, 0},
                              {'H', 0, 0, 1, ObjectSelected | ObjectHidden},
                              {'C', 7, 0, 1, ObjectSelected}});
    // Without frames no "s" is logged although A and C are selected, so the flag is off while they
    // are drawn. The two checks below make sure it is set again afterwards, or previewing would
    // lose the user's selection.
    RenderSelectedObjects(dc_, head, 0);
    EXPECT_EQ(g_log, "C A ");
    EXPECT_TRUE(FlagsOf('A') & ObjectSelected);
    EXPECT_TRUE(FlagsOf('C') & ObjectSelected);
    g_log.clear();
    RenderSelectedObjects(dc_, head, 1);
    EXPECT_EQ(g_log, "Cs As ");
}

} // namespace
