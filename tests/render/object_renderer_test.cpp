// The drawing gate (hidden, group, navigator, clip, dirty and break rules), the dispatch by
// kind, the in-effect rule and the two ways a text line is walked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/files/image_file.h"
#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "effects/effects.h"
#include "media/media.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "playout/playout.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Drives the object renderer through recording hooks and compares the resulting text log, or reads
// pixels back from a 200x100 memory bitmap. Test objects carry a one-letter name, which the hooks
// write with the position and size they were given, so one string shows what was drawn, where and
// in which order. The log, the break answer, the hooks and the play and paint flags are global;
// SetUp clears the log and the answer, and TearDown removes the hooks and resets the flags. A test
// that calls the renderer more than once clears the log before each call it wants to judge alone.
std::string g_log;
int g_breakAnswer = 0;

void Log(const std::string &s) {
    g_log += s;
    g_log += ' ';
}

char NameOf(const ObjectRecord *object) {
    // MakeObject stores the letter in this reserved byte, so a hook that gets only the record can
    // still name it.
    return static_cast<char>(object->reserved8[0]);
}

void RecordKind(const char *kind, ObjectRecord *object, int x, int y, int w, int h, int effects) {
    // A shape A at 10,20 of 10x10 gives "shape:A@10,20,10x10", with an "e" added when effects are
    // allowed. Log appends a space, which is why the expected strings end in one.
    Log(std::string(kind) + NameOf(object) + "@" + std::to_string(x) + "," + std::to_string(y) + "," +
        std::to_string(w) + "x" + std::to_string(h) + (effects ? "e" : ""));
}
void RecordText(HDC, HGLOBAL, ObjectRecord *o, int x, int y, int w, int h, int e) {
    RecordKind("text:", o, x, y, w, h, e);
}
void RecordImage(HDC, HGLOBAL, ObjectRecord *o, int x, int y, int w, int h, int e) {
    RecordKind("image:", o, x, y, w, h, e);
}
void RecordVideo(HDC, HGLOBAL, ObjectRecord *o, int x, int y, int w, int h, int e) {
    RecordKind("video:", o, x, y, w, h, e);
}
void RecordShape(HDC, HGLOBAL, ObjectRecord *o, int x, int y, int w, int h, int e) {
    RecordKind("shape:", o, x, y, w, h, e);
}
// Logs the character but paints nothing; the test that reads glyph pixels installs PaintCellGreen
// instead.
int RecordGlyph(HDC, CharAttrRecord *c, int, int) {
    Log(std::string("g") + static_cast<char>(c->charCode));
    return 1;
}
// The effect's param word carries the name of what it shows.
int RecordShow(HDC, HDC, HBITMAP, EffectDescriptor *e, int x, int y, int w, int h, long bytes) {
    // The number after the slash is the byte size handed to the effect, so a 5x4 block at 4 bytes
    // per pixel ends in "/80".
    Log(std::string("show:") + static_cast<char>(e->param) + "@" + std::to_string(x) + "," +
        std::to_string(y) + "," + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(bytes));
    return 1;
}
// Paints the whole cell green, standing in for a glyph.
int PaintCellGreen(HDC dc, CharAttrRecord *c, int, int) {
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    // The cell is filled from 0,0, so green lands in the right place only if the renderer gives
    // each glyph a DC of its own origin and then moves the result.
    RECT cell{0, 0, c->cellWidth, c->cellHeight};
    FillRect(dc, &cell, green);
    DeleteObject(green);
    return 1;
}
// Writes to the log before it answers, so the expected strings fix when a poll happens as well as
// whether it does.
int AnswerBreak() {
    Log("poll");
    return g_breakAnswer;
}

class ObjectRendererTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        g_log.clear();
        g_breakAnswer = 0;
        // The dirty count and the composition DC belong to the whole engine; they are kept here
        // and put back in TearDown. A count of 0 keeps the dirty list from culling anything in
        // tests that do not set it.
        savedDirty_ = DirtyRects.count;
        savedComposition_ = CompositionSurface.dc;
        DirtyRects.count = 0;
        DirtyRects.fullRedraw = 0;
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(200, 100, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override {
        // The flags are reset for every test, whether or not it set them, because a failed ASSERT
        // could leave a test before its own clean-up.
        SetObjectRenderHooks(nullptr);
        PlayingFlag = 0;
        CanvasPaintingFlag = 0;
        InEffectsShownFlag = 0;
        GroupNavHighlightObject = 0;
        GroupNavHighlightMode = 0;
        GroupNavGroupCount = 0;
        DirtyRects.count = savedDirty_;
        CompositionSurface.dc = savedComposition_;
        for (HGLOBAL h : blocks_)
            GlobalFree(h);
        // A bitmap still selected into a DC cannot be deleted, so the old one is selected back
        // first and the DC goes last.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        HeadlessTest::TearDown();
    }
    // With recordKinds set, the dispatch ends in the recorders and nothing is painted. Without it
    // the four kind hooks stay null and the real renderers run, so only glyphs, effects and break
    // polls are logged.
    void InstallRecorders(bool recordKinds) {
        ObjectRenderHooks h{};
        if (recordKinds) {
            h.renderText = RecordText;
            h.renderImage = RecordImage;
            h.renderVideo = RecordVideo;
            h.renderShape = RecordShape;
        }
        h.drawCharGlyph = RecordGlyph;
        h.playShowEffect = RecordShow;
        h.pollUserBreak = AnswerBreak;
        SetObjectRenderHooks(&h);
    }
    // Returns a block that the fixture frees in TearDown. The group mask of 1 lets the object
    // through the group filter in editing, and the in-effect's param repeats the name so that
    // RecordShow can log it.
    HGLOBAL MakeObject(char name, int16_t kind, int x, int y, int w, int h) {
        HGLOBAL block = AllocRecordBlock<ObjectRecord>();
        blocks_.push_back(block);
        LockedBlock<ObjectRecord> o(block);
        o->reserved8[0] = static_cast<uint8_t>(name);
        o->kind = kind;
        o->groupMask = 1;
        o->x = static_cast<int16_t>(x);
        o->y = static_cast<int16_t>(y);
        o->width = static_cast<int16_t>(w);
        o->height = static_cast<int16_t>(h);
        o->effects.in.param = name;
        return block;
    }
    // Characters of text in reading order; each gets its own in-effect named by its code.
    HGLOBAL MakeChars(const char *text, int16_t firstShadowX) {
        // prev is the last block made, kept so that its next handle can be set once the following
        // block exists; an empty text returns 0.
        HGLOBAL first = 0, prev = 0;
        for (const char *p = text; *p; ++p) {
            HGLOBAL block = AllocRecordBlock<CharAttrRecord>();
            blocks_.push_back(block);
            {
                LockedBlock<CharAttrRecord> c(block);
                c->charCode = static_cast<uint16_t>(*p);
                c->cellMetrics[0] = -2; // negated A width: the cell starts 2 right of the pen
                c->cellMetrics[2] = 8;  // baseline 8 below the cell top
                // The pen moves by this width plus the 1 set below: 11 for a letter and 6 for a
                // space. From 100, "ab c" therefore puts its pens at 100, 111, 122 and 128.
                c->cellMetrics[4] = *p == ' ' ? 5 : 10;
                c->cellMetrics[5] = 1;
                c->cellWidth = 6;
                c->cellHeight = 10;
                c->effects.in.code = 7;
                c->effects.in.param = *p;
                // Only the first character carries the shadow offset. A negative value there makes
                // the per-character walk run from the last character to the first.
                if (p == text)
                    c->format.formatWords[3] = static_cast<uint16_t>(firstShadowX);
            }
            if (prev) {
                LockedBlock<CharAttrRecord> c(prev);
                c->next = block;
            } else {
                first = block;
            }
            prev = block;
        }
        return first;
    }
    // The block stays locked while f runs and is unlocked on return, so the reference must not be
    // kept beyond the call.
    template <class F> void Edit(HGLOBAL object, F f) {
        LockedBlock<ObjectRecord> o(object);
        f(*o);
    }

    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
    int32_t savedDirty_ = 0;
    HDC savedComposition_ = 0;
    std::vector<HGLOBAL> blocks_;
};

// In editing, a hidden object or one with group mask 0 is skipped unless forced. In play both are
// drawn, and the hidden bit is cleared only when play and force come together; a forced draw in
// editing leaves it set.
TEST_F(ObjectRendererTest, HiddenAndGroupFiltersFollowPlayAndForce) {
    struct Case {
        uint16_t flags;
        uint16_t groupMask;
        int playing;
        int force;
        bool drawn;
        bool hiddenAfter;
    } cases[] = {
        {0, 1, 0, 0, true, false},
        {ObjectLocked, 1, 0, 0, true, false}, // locking is an editing matter only
        {ObjectHidden, 1, 0, 0, false, true},
        {ObjectHidden, 1, 0, 1, true, true},
        {ObjectHidden, 1, 1, 0, true, true},
        {ObjectHidden, 1, 1, 1, true, false}, // the play loop's turn has come
        {0, 0, 0, 0, false, false},
        {0, 0, 0, 1, true, false},
        {0, 0, 1, 0, true, false},
        {0, 0x400, 0, 0, true, false},
    };
    InstallRecorders(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " group " << c.groupMask << " play "
                                        << c.playing << " force " << c.force);
        HGLOBAL a = MakeObject('A', ObjectShapeA, 10, 10, 5, 5);
        Edit(a, [&](ObjectRecord &o) {
            o.flags = c.flags;
            o.groupMask = c.groupMask;
        });
        PlayingFlag = c.playing;
        g_log.clear();
        RenderObjectIfVisible(dc_, nullptr, a, a, 0, c.force);
        // Searched for rather than compared whole, because the cases in play also log a poll.
        EXPECT_EQ(g_log.find("shape:A") != std::string::npos, c.drawn) << g_log;
        LockedBlock<ObjectRecord> o(a);
        EXPECT_EQ((o->flags & ObjectHidden) != 0, c.hiddenAfter);
    }
}

// The edges are not treated alike. On the left and top the object must reach past the clip edge:
// its right column 19 fails against a clip left of 19 and passes against 18. On the right and
// bottom touching is enough: its left column 10 passes against a clip right of 10 and fails
// against 9.
TEST_F(ObjectRendererTest, ClipEdgesSkipObjectsTouchingOnlyTheOuterColumnOrRow) {
    // The object covers (10, 20) .. (19, 29) inclusive.
    struct Case {
        RECT clip;
        bool drawn;
    } cases[] = {
        {{19, 0, 100, 100}, false}, // right edge on the clip's left column
        {{18, 0, 100, 100}, true},  {{0, 0, 9, 100}, false},   {{0, 0, 10, 100}, true},
        {{0, 29, 100, 100}, false}, {{0, 28, 100, 100}, true}, {{0, 0, 100, 19}, false},
        {{0, 0, 100, 20}, true},
    };
    InstallRecorders(true);
    HGLOBAL a = MakeObject('A', ObjectShapeA, 10, 20, 10, 10);
    for (const Case &c : cases) {
        g_log.clear();
        RenderObjectIfVisible(dc_, &c.clip, a, a, 0, 0);
        EXPECT_EQ(!g_log.empty(), c.drawn)
            << c.clip.left << "," << c.clip.top << "," << c.clip.right << "," << c.clip.bottom;
    }
    g_log.clear();
    // A null clip switches the clip test off.
    RenderObjectIfVisible(dc_, nullptr, a, a, 0, 0);
    EXPECT_EQ(g_log, "shape:A@10,20,10x10 ");
}

// The object covers 10 to 19 both ways, so an entry at 15,15 touches it and one at 150,50 does
// not. With 1 or 1000 entries, a full redraw or play running, it is drawn although no entry
// touches it.
TEST_F(ObjectRendererTest, DirtyListCullsOnlyInEditingWithTwoToNineHundredNinetyNineEntries) {
    InstallRecorders(true);
    HGLOBAL a = MakeObject('A', ObjectShapeA, 10, 10, 10, 10);
    // This entry stays clear of the object in every case, so the second one alone decides.
    DirtyRects.rects[0] = RECT{100, 100, 110, 110};
    DirtyRects.rects[1] = RECT{150, 50, 160, 60};
    struct Case {
        int count;
        int fullRedraw;
        int playing;
        RECT second;
        bool drawn;
    } cases[] = {
        {2, 0, 0, {150, 50, 160, 60}, false}, {2, 0, 0, {15, 15, 16, 16}, true},
        {2, 1, 0, {150, 50, 160, 60}, true},  {2, 0, 1, {150, 50, 160, 60}, true},
        {1, 0, 0, {150, 50, 160, 60}, true},  {1000, 0, 0, {150, 50, 160, 60}, true},
    };
    for (const Case &c : cases) {
        DirtyRects.count = c.count;
        DirtyRects.fullRedraw = c.fullRedraw;
        DirtyRects.rects[1] = c.second;
        PlayingFlag = c.playing;
        g_log.clear();
        RenderObjectIfVisible(dc_, nullptr, a, a, 0, 0);
        EXPECT_EQ(g_log.find("shape:A") != std::string::npos, c.drawn) << c.count << " " << c.fullRedraw;
    }
}

TEST_F(ObjectRendererTest, BreaksArePolledInPlayOrWhileTheCanvasPaints) {
    InstallRecorders(true);
    HGLOBAL a = MakeObject('A', ObjectShapeA, 10, 10, 10, 10);
    // Every poll now asks for a stop. A log of just "poll " shows that the object was given up
    // before its renderer was called; with neither flag set there is no poll and the shape is
    // drawn.
    g_breakAnswer = 1;
    struct Case {
        int playing;
        int painting;
        const char *log;
    } cases[] = {
        {0, 0, "shape:A@10,10,10x10 "},
        {0, 1, "poll "},
        {1, 0, "poll "},
    };
    for (const Case &c : cases) {
        PlayingFlag = c.playing;
        CanvasPaintingFlag = c.painting;
        g_log.clear();
        RenderObjectIfVisible(dc_, nullptr, a, a, 0, 0);
        EXPECT_EQ(g_log, c.log);
    }
}

TEST_F(ObjectRendererTest, NavigatorHighlightIsLeftForTheCanvasToDrawForced) {
    InstallRecorders(true);
    HGLOBAL a = MakeObject('A', ObjectShapeA, 10, 10, 10, 10);
    GroupNavHighlightObject = a;
    for (int mode : {0, 1}) {
        for (int count : {0, 3}) {
            GroupNavHighlightMode = mode;
            GroupNavGroupCount = count;
            g_log.clear();
            RenderObjectIfVisible(dc_, nullptr, a, a, 0, 0);
            // Either value alone is enough to hold the object back: mode 0 with count 3 logs
            // nothing, and only 0 with 0 draws it as usual.
            EXPECT_EQ(g_log.empty(), mode != 0 || count != 0);
            g_log.clear();
            // Force gets past the highlight rule in all four combinations.
            RenderObjectIfVisible(dc_, nullptr, a, a, 0, 1);
            EXPECT_FALSE(g_log.empty());
        }
    }
}

// The call passes corners, the renderers get sizes: 3,4 to 10,8 becomes 10 - 3 + 1 = 8 wide and 8
// - 4 + 1 = 5 high. Kind 3002 goes the same way as the two shape kinds.
TEST_F(ObjectRendererTest, KindsGoToTheirRenderersWithInclusiveSize) {
    InstallRecorders(true);
    struct Case {
        int16_t kind;
        const char *log;
    } cases[] = {
        {ObjectText, "text:A@3,4,8x5e "},    {ObjectImage, "image:A@3,4,8x5e "},
        {ObjectVideo, "video:A@3,4,8x5e "},  {ObjectShapeA, "shape:A@3,4,8x5e "},
        {ObjectShapeB, "shape:A@3,4,8x5e "}, {3002, "shape:A@3,4,8x5e "},
    };
    for (const Case &c : cases) {
        // The record's own position and size are 0, so the logged numbers can only come from the
        // arguments.
        HGLOBAL a = MakeObject('A', c.kind, 0, 0, 0, 0);
        LockedBlock<ObjectRecord> o(a);
        g_log.clear();
        RenderObjectByKind(dc_, 0, o.get(), 3, 4, 10, 8, 1);
        EXPECT_EQ(g_log, c.log) << c.kind;
    }
}

// The effect needs permission from the caller and a code other than 0; a negative code counts too.
// The shown flag holds it back in editing but not in play, as the last case shows.
TEST_F(ObjectRendererTest, InEffectPlaysOnlyWhenAllowedAndNotYetShown) {
    InstallRecorders(false);
    HGLOBAL a = MakeObject('A', 3002, 10, 10, 5, 4);
    struct Case {
        int effects;
        int16_t code;
        int playing;
        int shown;
        bool played;
    } cases[] = {
        {1, 5, 0, 0, true},  {1, -3, 0, 0, true}, {0, 5, 0, 0, false},
        {1, 0, 0, 0, false}, {1, 5, 0, 1, false}, {1, 5, 1, 1, true},
    };
    for (const Case &c : cases) {
        Edit(a, [&](ObjectRecord &o) { o.effects.in.code = c.code; });
        PlayingFlag = c.playing;
        InEffectsShownFlag = c.shown;
        g_log.clear();
        RenderObjectIfVisible(dc_, nullptr, a, a, c.effects, 0);
        // 5 pixels wide: padded to 6 only on 24-bit displays; this one has 32 bits.
        const std::string expected =
            std::string(c.playing ? "poll " : "") + (c.played ? "show:A@10,10,5x4/80 " : "");
        EXPECT_EQ(g_log, expected) << c.effects << " " << c.code;
    }
}

TEST_F(ObjectRendererTest, ShapeWithoutEffectIsCopiedOverTheBackground) {
    InstallRecorders(false);
    // A known background makes a working bitmap that was not first filled from the screen visible
    // as a change of colour.
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    RECT all{0, 0, 200, 100};
    FillRect(dc_, &all, red);
    DeleteObject(red);
    HGLOBAL a = MakeObject('A', 3002, 10, 10, 5, 4);
    RenderObjectIfVisible(dc_, nullptr, a, a, 1, 0);
    // Kind 3002 paints nothing of its own, so the background under it stays.
    EXPECT_EQ(GetPixel(dc_, 12, 12), RGB(200, 0, 0));
    EXPECT_EQ(g_log, "");
}

// Each character is polled, drawn and shown before the next one is touched. A space is polled too
// but has no glyph or effect, which accounts for the two polls in a row. The baseline is at 50, so
// cells start at 50 - 8 = 42, and each holds 6 x 10 x 4 = 240 bytes.
TEST_F(ObjectRendererTest, PerCharacterLineDrawsEachCellWithItsOwnEffect) {
    InstallRecorders(false);
    struct Case {
        int16_t shadowX;
        const char *log;
    } cases[] = {
        // Pens 100, 111, (space) 122, 128; cells start 2 right of the pen and 8 above the baseline.
        {0, "poll ga show:a@102,42,6x10/240 poll gb show:b@113,42,6x10/240 poll poll gc "
            "show:c@130,42,6x10/240 "},
        {-1, "poll gc show:c@130,42,6x10/240 poll poll gb show:b@113,42,6x10/240 poll ga "
             "show:a@102,42,6x10/240 "},
    };
    CanvasPaintingFlag = 1; // so the polls show in the log
    for (const Case &c : cases) {
        HGLOBAL t = MakeObject('T', ObjectText, 100, 50, 40, 12);
        Edit(t, [&](ObjectRecord &o) { o.firstChar = MakeChars("ab c", c.shadowX); });
        LockedBlock<ObjectRecord> o(t);
        g_log.clear();
        RenderTextObject(dc_, 0, o.get(), 100, 40, 40, 12, 1);
        EXPECT_EQ(g_log, c.log) << c.shadowX;
    }
}

// Draw mode 1 draws the glyphs first and then plays one effect for the whole box, 40 x 12 x 4 =
// 1920 bytes. No poll is logged, since neither play nor canvas painting is on.
TEST_F(ObjectRendererTest, WholeLineIsComposedAndShownAsOneBlock) {
    InstallRecorders(false);
    HDC comp = CreateCompatibleDC(0);
    HBITMAP compBitmap = CreateBitmap(200, 100, 1, 32, nullptr);
    HGDIOBJ oldComp = SelectObject(comp, compBitmap);
    // The line is put together on this surface, so the test supplies one as large as the target.
    // It is deleted at the end of the test, and TearDown then puts the saved DC back.
    CompositionSurface.dc = comp;
    HGLOBAL t = MakeObject('T', ObjectText, 100, 50, 40, 12);
    Edit(t, [&](ObjectRecord &o) {
        o.drawMode = 1;
        // The characters keep their own code from MakeChars, so a show entry for "a" or "b" would
        // mean that the wrong effect was played.
        o.effects.in.code = 9;
        o.firstChar = MakeChars("ab", 0);
    });
    {
        LockedBlock<ObjectRecord> o(t);
        RenderTextObject(dc_, 0, o.get(), 100, 40, 40, 12, 1);
    }
    // The characters are drawn without their own effects; the line plays the object's.
    EXPECT_EQ(g_log, "ga gb show:T@100,40,40x12/1920 ");
    SelectObject(comp, oldComp);
    DeleteObject(compBitmap);
    DeleteDC(comp);
}

TEST_F(ObjectRendererTest, CharacterCellsLandAtPenMinusOffsetsWhenCopied) {
    // The effect hook is left null and effects are off in the call, so the cells take the plain
    // copy path to the target.
    ObjectRenderHooks h{};
    h.drawCharGlyph = PaintCellGreen;
    SetObjectRenderHooks(&h);
    HGLOBAL t = MakeObject('T', ObjectText, 100, 50, 40, 12);
    Edit(t, [&](ObjectRecord &o) { o.firstChar = MakeChars("a b", 0); });
    {
        LockedBlock<ObjectRecord> o(t);
        RenderTextObject(dc_, 0, o.get(), 100, 40, 40, 12, 0);
    }
    const COLORREF green = RGB(0, 160, 0);
    // "a": cell (102, 42) .. (107, 51); the space advances 6; "b" at pen 117: cell from 119.
    EXPECT_EQ(GetPixel(dc_, 102, 42), green);
    // The cell's last pixel: 102 + 6 - 1 = 107 across and 42 + 10 - 1 = 51 down. The three checks
    // after it lie one pixel outside on the left, the top and the right.
    EXPECT_EQ(GetPixel(dc_, 107, 51), green);
    EXPECT_NE(GetPixel(dc_, 101, 42), green);
    EXPECT_NE(GetPixel(dc_, 102, 41), green);
    EXPECT_NE(GetPixel(dc_, 108, 45), green);
    EXPECT_NE(GetPixel(dc_, 113, 45), green); // where the space would have been
    // The last column before "b". Its pen is 100 + 11 + 6 = 117, and the cell starts 2 further on.
    EXPECT_NE(GetPixel(dc_, 118, 45), green);
    EXPECT_EQ(GetPixel(dc_, 119, 45), green);
}

// Two draws in play differ only in whether effects are allowed. The first logs just its poll and
// leaves the running count alone; the second plays the effect on 8 x 6 x 4 = 192 bytes and raises
// the count by one.
TEST_F(ObjectRendererTest, VideoClipStartsOnlyWithItsInEffect) {
    InstallRecorders(false);
    HGLOBAL v = MakeObject('V', ObjectVideo, 10, 10, 8, 6);
    Edit(v, [&](ObjectRecord &o) { o.effects.in.code = 2; });
    // Compared against the value found at the start, as the counter is global; it is set back by
    // hand below.
    const int before = RunningVideoCount;
    PlayingFlag = 1;
    RenderObjectIfVisible(dc_, nullptr, v, v, 0, 0);
    EXPECT_EQ(RunningVideoCount, before);
    RenderObjectIfVisible(dc_, nullptr, v, v, 1, 0);
    EXPECT_EQ(RunningVideoCount, before + 1);
    EXPECT_EQ(g_log, "poll poll show:V@10,10,8x6/192 ");
    RunningVideoCount = before;
    // The first drawing made the object's poster, which goes with the object's data.
    Edit(v, [](ObjectRecord &o) { FreeObjectRecordData(&o); });
}

// Both ways of walking a line must cope with an empty character list. Even with an effect code set
// and effects allowed, the whole-line mode must not play an effect over an empty box.
TEST_F(ObjectRendererTest, TextLineWithoutCharactersDrawsNothing) {
    InstallRecorders(false);
    HGLOBAL t = MakeObject('T', ObjectText, 100, 50, 40, 12);
    for (uint16_t mode : {0, 1}) {
        Edit(t, [&](ObjectRecord &o) {
            o.drawMode = mode;
            o.effects.in.code = 9;
        });
        LockedBlock<ObjectRecord> o(t);
        RenderTextObject(dc_, 0, o.get(), 100, 40, 40, 12, 1);
    }
    EXPECT_EQ(g_log, "");
}

TEST_F(ObjectRendererTest, PictureThatCannotBeLoadedDrawsNothing) {
    InstallRecorders(false);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 180));
    RECT all{0, 0, 200, 100};
    FillRect(dc_, &all, blue);
    DeleteObject(blue);
    HGLOBAL a = MakeObject('P', ObjectImage, 10, 40, 20, 20);
    // The code is set and effects are allowed, so an empty log shows that the failed load also
    // stops the effect. The object gets no picture anywhere in this test.
    Edit(a, [&](ObjectRecord &o) { o.effects.in.code = 3; });
    RenderObjectIfVisible(dc_, nullptr, a, a, 1, 0);
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(GetPixel(dc_, 15, 30), RGB(0, 0, 180));
}

// Bitmap rows fill whole 16-bit words. At 3 bytes per pixel a row of 5 takes 15 bytes, so the
// width goes up to 6 and the size to 6 x 4 x 3 = 72. At 4 bytes any width fits, and 5 x 4 x 4 = 80
// needs no padding.
TEST_F(ObjectRendererTest, WorkingBitmapsArePaddedToEvenWidthOnlyOn24BitDisplays) {
    // The depth is global and both helpers read it at each call, so it is put back for the tests
    // that follow.
    const DisplayDepthWords saved = DisplayDepth;
    DisplayDepth = {24, 3};
    EXPECT_EQ(WorkingBitmapWidth(5), 6);
    EXPECT_EQ(WorkingBitmapBytes(5, 4), 6 * 4 * 3);
    DisplayDepth = {32, 4};
    EXPECT_EQ(WorkingBitmapWidth(5), 5);
    EXPECT_EQ(WorkingBitmapBytes(5, 4), 5 * 4 * 4);
    DisplayDepth = saved;
}

} // namespace
