// Shape outlines: instances built and scaled from definitions, adjust handles moved and written
// back, shape-set slots read by shape index, operations refusing inputs that name nothing or
// would reach outside a record, and instances drawn through the composite-shape walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "presets/presets.h"
#include "render/composite_shapes.h"
#include "tests/panels/shape_fixture.h"
#include "tests/platform/headless_fixture.h"
#include "tests/render/dc_target.h"

namespace {

using shape_test::Part;
using shape_test::Sample;

// ---- Building and scaling ------------------------------------------------------------------
TEST(ShapeOutlines, BuildAtDefaultSizeHalvesAndCopiesTheCodes) {
    const ShapeDefinition d = Sample();
    ShapeInstance instance{};
    // Zero width and height select the definition's default size, 50 x 50 here. Against the 100 x
    // 100 design space that halves each coordinate: a part edge at 10 lands on 5 and one at 90 on
    // 45.
    BuildShapeInstanceA(&d, &instance, 0, 0);
    EXPECT_EQ(instance.ID, 7);
    EXPECT_EQ(std::memcmp(instance.opr, d.body.opr, sizeof instance.opr), 0);
    EXPECT_EQ(instance.parts[0].left, 5);
    EXPECT_EQ(instance.parts[0].bottom, 45);
    EXPECT_EQ(instance.parts[1].combine, 4);
    // The half is dropped rather than rounded up, so 16 and not 17 is expected.
    EXPECT_EQ(instance.tail.points[0].x, 16); // 33 x 50 / 100 = 16.5
    EXPECT_EQ(instance.tail.points[1].y, 33);
    EXPECT_EQ(instance.type9, 9);
    EXPECT_EQ(instance.pointCounts[0], 3);
}

TEST(ShapeOutlines, BuildAtASizeScalesAndKeepsTheInstancesCodes) {
    const ShapeDefinition d = Sample();
    const struct {
        int w, h;
        int left, top, x0, y1;
    } cases[] = {
        {200, 200, 20, 20, 66, 132},
        {50, 100, 5, 10, 16, 66},
        {100, 30, 10, 3, 33, 19},
    };
    // Each value is the design coordinate times the new size over 100, cut to a whole number, with
    // the width used for x and the height for y. At 100 x 30, point 2's y is 66 x 30 / 100 = 19.8
    // and comes out as 19, which tells cutting from rounding to nearest.
    for (const auto &c : cases) {
        ShapeInstance instance{};
        // These marks differ from the definition's ID 7 and first code 1, so they show whether an
        // explicit size copies either one. The second code stays 0 for the same reason, although
        // the definition holds 2 there.
        instance.ID = 42;
        instance.opr[0] = -1103;
        BuildShapeInstanceA(&d, &instance, c.w, c.h);
        EXPECT_EQ(instance.ID, 42) << c.w;
        EXPECT_EQ(instance.opr[0], -1103) << c.w;
        EXPECT_EQ(instance.opr[1], 0) << c.w;
        EXPECT_EQ(instance.parts[0].left, c.left) << c.w;
        EXPECT_EQ(instance.parts[0].top, c.top) << c.w;
        EXPECT_EQ(instance.tail.points[0].x, c.x0) << c.w;
        EXPECT_EQ(instance.tail.points[1].y, c.y1) << c.w;
    }
}

TEST(ShapeOutlines, ScaleCopiesAnInstanceToAnotherSize) {
    const ShapeDefinition d = Sample();
    ShapeInstance big{}, small{};
    // The build at the default size comes first because it is the one that brings over the ID and
    // the codes; the build at 100 x 100 then replaces the geometry. With the second alone, ID and
    // codes would be zero and the comparisons below would prove nothing.
    BuildShapeInstanceA(&d, &big, 0, 0);
    BuildShapeInstanceA(&d, &big, 100, 100);
    small.reserved0 = 99;
    ScaleShapeInstanceA(&big, 100, 100, &small, 50, 25);
    EXPECT_EQ(small.reserved0, 99);
    EXPECT_EQ(small.ID, big.ID);
    EXPECT_EQ(std::memcmp(small.opr, big.opr, sizeof small.opr), 0);
    EXPECT_EQ(small.parts[1].combine, 4);
    // From 100 x 100 to 50 x 25 the axes scale separately: 90 becomes 45 across, and 22.5, cut to
    // 22, down. Point 1's x (33 x 50 / 100) and point 2's y (66 x 25 / 100) are both 16.5 and
    // become 16.
    EXPECT_EQ(small.parts[0].right, 45);
    EXPECT_EQ(small.parts[0].bottom, 22);
    EXPECT_EQ(small.tail.points[0].x, 16);
    EXPECT_EQ(small.tail.points[1].y, 16);
    EXPECT_EQ(small.pointCounts[0], 3);

    ShapeInstance codes{};
    // The target is the first argument. Only the codes travel: the source's ID is 7, yet the
    // target's stays 0.
    CopyShapeOperandCodes(&codes, &big);
    EXPECT_EQ(std::memcmp(codes.opr, big.opr, sizeof codes.opr), 0);
    EXPECT_EQ(codes.ID, 0);
}

// Inputs that break the limits leave the target exactly as it was.
TEST(ShapeOutlines, BuildAndScaleRefuseSizesAndCountsThatDoNotFit) {
    // breakIt spoils one thing in a fresh sample. The size w x h serves twice: as the size to
    // build at, and then as the source size to scale from.
    struct Case {
        const char *name;
        void (*breakIt)(ShapeDefinition &);
        int w, h;
    };
    // A zero width falls back to defW, so that case needs defW zero as well to end up without a
    // usable size. The 29 points come from the sum of the counts, the sample's 3 plus 26.
    const Case cases[] = {
        {"negative width", [](ShapeDefinition &) {}, -5, 40},
        {"zero width, zero default", [](ShapeDefinition &d) { d.defW = 0; }, 0, 0},
        {"orgW 0", [](ShapeDefinition &d) { d.orgW = 0; }, 40, 40},
        {"orgH 0", [](ShapeDefinition &d) { d.orgH = 0; }, 40, 40},
        {"29 points", [](ShapeDefinition &d) { d.body.pointCounts[3] = 26; }, 40, 40},
        {"negative count", [](ShapeDefinition &d) { d.body.pointCounts[1] = -4; }, 40, 40},
    };
    for (const Case &c : cases) {
        ShapeDefinition d = Sample();
        c.breakIt(d);
        ShapeInstance instance;
        // Every byte gets a non-zero mark, so a stray write shows in the comparison even if it
        // only stores a zero.
        std::memset(&instance, 0x6B, sizeof instance);
        const ShapeInstance before = instance;
        BuildShapeInstanceA(&d, &instance, c.w, c.h);
        EXPECT_EQ(std::memcmp(&instance, &before, sizeof instance), 0) << c.name;
        ScaleShapeInstanceA(&d.body, c.w, c.h, &instance, 40, 40);
        // Scaling takes its source size from w and h and never sees orgW or orgH. With those two
        // broken, 40 x 40 is still a valid scale and the target may be written, so only the bad
        // sizes and bad counts are checked here.
        if (c.w <= 0 || d.body.pointCounts[1] < 0 || d.body.pointCounts[3] > 0) {
            EXPECT_EQ(std::memcmp(&instance, &before, sizeof instance), 0) << c.name;
        }
    }
    // Kind B holds 19 points: 20 would write into its first colour fill.
    ShapeDefinition d = Sample();
    d.body.pointCounts[0] = 20;
    // The whole object is marked and compared, not just the instance inside it, so a write running
    // past the instance into the fill behind it would be noticed too.
    ShapeObjectData data;
    std::memset(&data, 0x6B, sizeof data);
    const ShapeObjectData before = data;
    BuildShapeInstanceB(&d, &data.instance, 40, 40);
    ScaleShapeInstanceB(&d.body, 100, 100, &data.instance, 40, 40);
    EXPECT_EQ(std::memcmp(&data, &before, sizeof data), 0);
    // Null arguments only have to return without a crash; nothing is compared after these calls.
    BuildShapeInstanceA(nullptr, &data.instance, 0, 0);
    BuildShapeInstanceA(&d, nullptr, 0, 0);
    CopyShapeOperandCodes(nullptr, &data.instance);
}

// ---- Adjust handles ------------------------------------------------------------------------
TEST(ShapeOutlines, MovingAHandleMovesItsLinksByTheirFactors) {
    const ShapeDefinition d = Sample();
    ShapeInstance instance{};
    BuildShapeInstanceA(&d, &instance, 100, 100);
    instance.tail.points[0].x = 31; // whatever it holds, the handle sets it
    const int left = instance.parts[1].left, y = instance.tail.points[1].y, x = instance.tail.points[1].x;
    // The links move by the difference between the two values passed, 40 - 30 = 10, not by the
    // distance from the 31 the point holds, which would give 9. Part 2's left edge therefore goes
    // from 40 to 30 and point 2's y from 66 to 86.
    SetAdjustHandleValueA(&d, &instance, 0, 30, 40);
    EXPECT_EQ(instance.tail.points[0].x, 40);
    EXPECT_EQ(instance.parts[1].left, left - 10); // factor -1
    EXPECT_EQ(instance.tail.points[1].y, y + 20); // factor 2
    EXPECT_EQ(instance.tail.points[1].x, x);
    EXPECT_EQ(GetAdjustHandleValueA(&d, &instance, 0), 40);

    // Links with target 0 are empty: only the handle's own coordinate moves.
    ShapeDefinition lone = Sample();
    // The selector and the factor 5 are left filled in, so it is the zero target alone that makes
    // these links empty.
    for (ShapeAdjustLink &link : lone.handles[0].links)
        link = {0, -1, 5, 0};
    ShapeInstance before{};
    BuildShapeInstanceA(&lone, &before, 100, 100);
    ShapeInstance after = before;
    SetAdjustHandleValueA(&lone, &after, 0, 30, 40);
    // Putting the handle's own coordinate back leaves any other change as the only possible
    // difference, so one comparison covers the rest of the record.
    after.tail.points[0].x = before.tail.points[0].x;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
}

TEST(ShapeOutlines, HandleValuesReadTheSelectedCoordinate) {
    ShapeDefinition d = Sample();
    d.totAdjust = 4;
    // A negative index names a part and a positive one a point, both counted from 1. Here -2 with
    // selector -4 is part 2's bottom edge, 60 at height 100; the next handle is point 3's x, 10 in
    // the design and 20 at width 200.
    d.handles[1] = {-2, -4, 0, 100, {}};
    d.handles[2] = {3, 1, 0, 100, {}};
    d.handles[3] = {-1, 0, 0, 100, {}}; // selects nothing
    ShapeInstance instance{};
    BuildShapeInstanceA(&d, &instance, 200, 100);
    EXPECT_EQ(GetAdjustHandleValueA(&d, &instance, 0), 66);
    EXPECT_EQ(GetAdjustHandleValueA(&d, &instance, 1), 60);
    EXPECT_EQ(GetAdjustHandleValueA(&d, &instance, 2), 20);
    EXPECT_EQ(GetAdjustHandleValueA(&d, &instance, 3), 0);
    // Index 4 equals totAdjust and is the first one out of range. It reads as 0, as does a
    // negative index.
    EXPECT_EQ(GetAdjustHandleValueA(&d, &instance, 4), 0);
    EXPECT_EQ(GetAdjustHandleValueA(&d, &instance, -1), 0);
    d.totAdjust = 2;
    EXPECT_EQ(GetAdjustHandleValueA(&d, &instance, 2), 0); // not in use
    // A handle naming nothing moves nothing, whatever its links say.
    d.totAdjust = 4;
    // This link would be valid by itself, moving part 1's left edge by 50. It must stay still
    // because its handle selects no coordinate.
    d.handles[3].links[0] = {-1, -1, 1, 0};
    const ShapeInstance before = instance;
    SetAdjustHandleValueA(&d, &instance, 3, 0, 50);
    SetAdjustHandleValueA(&d, &instance, 9, 0, 50);
    EXPECT_EQ(std::memcmp(&instance, &before, sizeof instance), 0);
}

TEST(ShapeOutlines, RangeAtTheDesignSizeIsTheDefinitionsOwn) {
    ShapeDefinition d = Sample();
    d.totAdjust = 2;
    d.handles[1] = {-1, -2, 5, 45, {}};
    const struct {
        int w, h, handle;
        int minimum, maximum, value;
    } cases[] = {
        {100, 100, 0, 10, 90, 33},  // design size
        {200, 100, 0, 20, 180, 66}, // horizontal selector follows the width
        {200, 50, 1, 2, 22, 5},     // vertical selector the height
        {300, 300, 1, 15, 135, 30},
    };
    // Limits and value scale together along the handle's own axis. Handle 1 selects part 1's top
    // edge, so at 200 x 50 only the height counts: 5 becomes 2.5, cut to 2, 45 becomes 22 and the
    // edge at 10 becomes 5.
    for (const auto &c : cases) {
        int minimum = -1, maximum = -1, value = -1;
        GetAdjustHandleRangeA(c.w, c.h, &d, c.handle, &minimum, &maximum, &value);
        EXPECT_EQ(minimum, c.minimum) << c.w << "x" << c.h;
        EXPECT_EQ(maximum, c.maximum) << c.w << "x" << c.h;
        EXPECT_EQ(value, c.value) << c.w << "x" << c.h;
    }
    // Nothing selected, sizes that give no scale: the outputs are not written.
    d.handles[1].adjXY = 7;
    // In order: selector 7 names no coordinate, a zero width, a negative height, and index 2,
    // which equals totAdjust. The outputs start at -1 each, so a sum of -3 means they were left
    // alone.
    for (const auto &[w, h, handle] : {std::tuple{100, 100, 1}, {0, 100, 0}, {100, -3, 0}, {100, 100, 2}}) {
        int minimum = -1, maximum = -1, value = -1;
        GetAdjustHandleRangeB(w, h, &d, handle, &minimum, &maximum, &value);
        EXPECT_EQ(minimum + maximum + value, -3) << w << "x" << h << " " << handle;
    }
}

TEST(ShapeOutlines, ResizingKeepsAnAdjustedPointInPlace) {
    for (const auto &[from, to] : {std::pair{100, 200}, {100, 37}, {73, 300}}) {
        ShapeDefinition d = Sample();
        ShapeInstance instance{};
        BuildShapeInstanceA(&d, &instance, from, from);
        const int old = GetAdjustHandleValueA(&d, &instance, 0);
        // Starting at 100, the handle moves from 33 to 75, a step of 42, and its factor of 2
        // carries point 2's y from 66 to 150.
        const int moved = from * 3 / 4;
        SetAdjustHandleValueA(&d, &instance, 0, old, moved);
        const int linkedY = instance.tail.points[1].y;
        // The steps of a resize: back into the design space, codes kept, built at the new size.
        RecoverShapeDefinitionAdjustsA(&d, &instance, from, from);
        CopyShapeOperandCodes(&d.body, &instance);
        BuildShapeInstanceA(&d, &instance, to, to);
        const double scale = double(to) / from;
        // Each trip between the two spaces can lose a fraction. From 73 to 300, a point moved to
        // 54 is 73.97 in design units; cut to 73 it is rebuilt at 219, while exact scaling gives
        // 221.9. The tolerance of 1 + 300 / 73, about 5.1, leaves room for that.
        EXPECT_NEAR(instance.tail.points[0].x, moved * scale, 1.0 + scale) << from << " -> " << to;
        EXPECT_NEAR(instance.tail.points[1].y, linkedY * scale, 1.0 + scale) << from << " -> " << to;
    }
    // Sizes that give no scale change nothing.
    ShapeDefinition d = Sample();
    const ShapeDefinition before = d;
    ShapeInstance instance{};
    RecoverShapeDefinitionAdjustsA(&d, &instance, 0, 100);
    RecoverShapeDefinitionAdjustsB(&d, &instance, 100, -1);
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
}

TEST(ShapeOutlines, KindBHandlesNeverReachTheFirstColourFill) {
    ShapeDefinition d = Sample();
    // Handle and link both name point 19, the last one kind B has room for, which is points[18]
    // and sits just before the first fill.
    d.handles[0] = {19, 1, 0, 100, {{19, 2, 3, 0}}};
    d.body.pointCounts[0] = 19;
    ShapeObjectData data;
    std::memset(&data, 0x21, sizeof data);
    // The definition's own count of 19 is valid, so the refusal has to come from checking the
    // counts in the instance.
    data.instance.pointCounts[0] = 25; // damaged: more than kind B holds
    const ShapeObjectData before = data;
    SetAdjustHandleValueB(&d, &data.instance, 0, 0, 10);
    EXPECT_EQ(GetAdjustHandleValueB(&d, &data.instance, 0), 0);
    EXPECT_EQ(std::memcmp(&data, &before, sizeof data), 0);
    data.instance.pointCounts[0] = 19;
    // The other three counts still hold the 0x21 filling and count towards the total, so they must
    // be cleared before 19 points are accepted.
    data.instance.pointCounts[1] = data.instance.pointCounts[2] = data.instance.pointCounts[3] = 0;
    SetAdjustHandleValueB(&d, &data.instance, 0, 0, 10);
    EXPECT_EQ(data.instance.tail.kindB.points[18].x, 10);
    // The step is 10 and the link's factor 3, so y grows by 30 from whatever the filling left
    // there.
    EXPECT_EQ(data.instance.tail.kindB.points[18].y, 0x21212121 + 30);
    EXPECT_EQ(std::memcmp(&data.instance.tail.kindB.fill1, &before.instance.tail.kindB.fill1, 72), 0);
}

// ---- Shape-set slots -----------------------------------------------------------------------
constexpr size_t kThumbBytes = 56 * 56 * 4;

ColorFillRecord Fill(uint32_t colour, int16_t transparency = 0) {
    ColorFillRecord f{};
    f.stopCount = 1;
    f.stops[0] = ColorStop{0, transparency, colour};
    return f;
}

// One slot's bytes: type id, the definition of the kind, a thumbnail, the fills.
std::vector<uint8_t> Slot(uint32_t typeId, const ShapeDefinition &d, bool kindB) {
    // Slots of both kinds have the same length, zero-padded at the end, which lets a slot be found
    // by its number alone.
    std::vector<uint8_t> slot(kShapeSetSlotBytes, 0);
    std::memcpy(slot.data(), &typeId, 4);
    const size_t record = kindB ? kShapeDefinitionBytesB : kShapeDefinitionBytesA;
    std::memcpy(slot.data() + 4, &d, record);
    // The definition's length depends on the kind, so thumbnail and fills start at different
    // offsets in the two layouts. The 0xEE bytes would turn up as a wrong colour if a fill were
    // read from too early an offset.
    std::memset(slot.data() + 4 + record, 0xEE, kThumbBytes);
    const ColorFillRecord one = Fill(0x0000FF), two = Fill(0x00FF00);
    std::memcpy(slot.data() + 4 + record + kThumbBytes, &one, sizeof one);
    if (kindB)
        std::memcpy(slot.data() + 4 + record + kThumbBytes + 72, &two, sizeof two);
    return slot;
}

void WriteSet(const std::string &path, const std::vector<std::vector<uint8_t>> &slots, size_t cut = 0) {
    // Four bytes precede the slots, so slot n starts at 4 + n x kShapeSetSlotBytes. The cut is
    // taken off the end of the finished file.
    std::vector<uint8_t> bytes(4, 0);
    for (const auto &s : slots)
        bytes.insert(bytes.end(), s.begin(), s.end());
    if (cut)
        bytes.resize(bytes.size() - cut);
    FILE *f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT leaves only this helper; the calling test carries on without the set file.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class ShapeSetSlots : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        std::memset(ShapePanelRecords, 0, sizeof ShapePanelRecords);
        // Loading a slot overwrites this global path, so it is kept here and put back in TearDown.
        savedPath_ = ShapeSetPath;
        PanelObject = 0;
        PanelObjectPanel = 0;
        // Set 1: slots 0..4 missing, 5 kind A, 6 kind B, 7 a kind-A slot whose counts overrun.
        ShapeDefinition bad = Sample();
        bad.body.pointCounts[0] = 40;
        std::vector<std::vector<uint8_t>> slots(5, std::vector<uint8_t>(kShapeSetSlotBytes, 0));
        slots.push_back(Slot(3, Sample(), false));
        slots.push_back(Slot(10002, Sample(), true));
        slots.push_back(Slot(4, bad, false));
        WriteSet(folder_.Sys("SYSTEM1.SET"), slots);
    }
    void TearDown() override {
        std::snprintf(ShapeSetPath, sizeof ShapeSetPath, "%s", savedPath_.c_str());
        std::memset(ShapePanelRecords, 0, sizeof ShapePanelRecords);
        PanelObject = 0;
        PanelObjectPanel = 0;
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // As a member it is constructed before SetUp runs, so the folder is already current when the
    // set file is written, and it is removed only after TearDown.
    shape_test::TempProgramFolder folder_;
    std::string savedPath_;
};

TEST_F(ShapeSetSlots, IndexNamesTheSetAndTheSlot) {
    ShapeDefinition d{};
    // The hundreds give the set and the last two digits the slot: 105 is slot 5 of SYSTEM1.SET,
    // and 1234 further down is slot 34 of SYSTEM12.SET.
    ASSERT_EQ(LoadShapeSetSlotA(105, &d, 0), 1);
    const ShapeDefinition sample = Sample();
    EXPECT_EQ(std::memcmp(&d, &sample, sizeof d), 0);
    EXPECT_STREQ(ShapeSetPath, ".\\SYS\\SYSTEM1.SET");
    EXPECT_EQ(ShapePanelRecords[0].kind, 0); // no build flag: the panel is left alone
    ShapeDefinition b{};
    ASSERT_EQ(LoadShapeSetSlotB(106, &b, 0), 1);
    EXPECT_EQ(std::memcmp(&b, &sample, kShapeDefinitionBytesB), 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(ShapeSetSlots, WrongKindsShortFilesAndDamagedSlotsFailSilently) {
    ShapeDefinition d;
    std::memset(&d, 0x55, sizeof d);
    const ShapeDefinition before = d;
    EXPECT_EQ(LoadShapeSetSlotA(106, &d, 1), 0); // kind B slot
    EXPECT_EQ(LoadShapeSetSlotB(105, &d, 1), 0); // kind A slot
    EXPECT_EQ(LoadShapeSetSlotA(107, &d, 1), 0); // counts beyond the record
    EXPECT_EQ(LoadShapeSetSlotA(102, &d, 1), 0); // the missing-definition variant
    EXPECT_EQ(LoadShapeSetSlotA(108, &d, 1), 0); // beyond the file's end
    EXPECT_EQ(LoadShapeSetSlotA(199, &d, 1), 0);
    EXPECT_EQ(LoadShapeSetSlotA(-5, &d, 1), 0);
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
    EXPECT_EQ(ShapePanelRecords[0].kind, 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // A file cut inside slot 5's definition, and one cut inside its fills.
    std::vector<std::vector<uint8_t>> slots(5, std::vector<uint8_t>(kShapeSetSlotBytes, 0));
    slots.push_back(Slot(3, Sample(), false));
    // This cut keeps 400 bytes of slot 5: the 4-byte type id and the first 396 bytes of the
    // definition.
    WriteSet(folder_.Sys("SYSTEM2.SET"), slots, kShapeSetSlotBytes - 400);
    EXPECT_EQ(LoadShapeSetSlotA(205, &d, 0), 0);
    WriteSet(folder_.Sys("SYSTEM2.SET"), slots, 50);
    // With the build flag the fills are needed too, so the same file fails here and loads without
    // the flag. The comparison has to come before that successful load, which overwrites d.
    EXPECT_EQ(LoadShapeSetSlotA(205, &d, 1), 0);
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
    EXPECT_EQ(LoadShapeSetSlotA(205, &d, 0), 1); // the definition alone is whole
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(ShapeSetSlots, AMissingSetIsReportedWithItsPathWhenAShapeIsPicked) {
    ShapeDefinition d{};
    // Resizes and play preparation load without the build flag: no box for them.
    EXPECT_EQ(LoadShapeSetSlotA(1201, &d, 0), 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // The answer is queued before the load because the box opens inside that call.
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(LoadShapeSetSlotB(1234, &d, 1), 0);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    const MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.caption, MessageEntry(3));
    EXPECT_NE(box.text.find("SYSTEM12.SET"), std::string::npos);
    EXPECT_EQ(box.owner, EditCanvasWindow);
    EXPECT_STREQ(ShapeSetPath, ".\\SYS\\SYSTEM12.SET");
}

TEST_F(ShapeSetSlots, BuildFlagMakesTheSlotThePanelsShape) {
    ShapeDefinition d{};
    ASSERT_EQ(LoadShapeSetSlotA(105, &d, 1), 1);
    // A reference, so the checks below see what each later load writes into the same panel record.
    const ObjectRecord &work = ShapePanelRecords[0];
    EXPECT_EQ(work.kind, ObjectShapeA);
    EXPECT_EQ(work.width, 50);
    EXPECT_EQ(work.height, 50);
    EXPECT_EQ(work.data.shape.instance.ID, 7);
    EXPECT_EQ(work.data.shape.instance.parts[0].left, 5);
    // Kind A's single fill is stored in fill2. Kind B puts its first fill inside the instance and
    // its second one in fill2.
    EXPECT_EQ(work.data.shape.fill2.stops[0].color, 0x0000FFu);

    ShapeDefinition b{};
    ASSERT_EQ(LoadShapeSetSlotB(106, &b, 1), 1);
    EXPECT_EQ(work.kind, ObjectShapeB);
    EXPECT_EQ(work.data.shape.instance.tail.kindB.fill1.stops[0].color, 0x0000FFu);
    EXPECT_EQ(work.data.shape.fill2.stops[0].color, 0x00FF00u);

    // A shape object bound to the panel keeps its size: the definition takes it.
    ShapePanelRecords[0].width = 200;
    ShapePanelRecords[0].height = 100;
    const HWND savedPanel = PanelWindows[kPanelShapeWnd];
    PanelObject = HGLOBAL(1);
    PanelObjectPanel = PanelWindows[kPanelShapeWnd] = HWND(77);
    // The result is held back so that the window entry is restored before an ASSERT can leave the
    // test; TearDown clears PanelObject and PanelObjectPanel but not PanelWindows.
    const int loaded = LoadShapeSetSlotA(105, &d, 1);
    PanelWindows[kPanelShapeWnd] = savedPanel;
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(d.defW, 200);
    EXPECT_EQ(d.defH, 100);
    EXPECT_EQ(work.width, 200);
    EXPECT_EQ(work.data.shape.instance.parts[0].left, 20);
    EXPECT_EQ(work.data.shape.instance.parts[0].top, 10);
}

// ---- Drawing -------------------------------------------------------------------------------
constexpr int kSide = 40;

uint64_t Hash(const std::vector<uint8_t> &bytes) {
    // Each byte is mixed in by xor and then a multiplication that wraps at 64 bits, so the order
    // of the bytes matters. The golden values below depend on both constants.
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

class ShapeDrawing : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        savedDepth_ = DisplayDepth;
        savedState_ = RenderEngineState;
        RenderEngineState = 2;
        // The depth of 32 matches the targets created below, and White relies on the resulting 4
        // bytes per pixel.
        DisplayDepth = {32, 4};
    }
    void TearDown() override {
        DisplayDepth = savedDepth_;
        RenderEngineState = savedState_;
        HeadlessTest::TearDown();
    }
    // The definition built at kSide x kSide with these codes and drawn over white.
    uint64_t Draw(ShapeDefinition d, std::initializer_list<int> codes, bool kindB, int16_t transparency = 0) {
        // d is a copy, so callers can reuse their definition. Clearing the codes first removes the
        // sample's own, and the list passed in must fit in opr.
        std::memset(d.body.opr, 0, sizeof d.body.opr);
        int i = 0;
        for (int code : codes)
            d.body.opr[i++] = int16_t(code);
        ShapeObjectData data{};
        ColorFillRecord one = Fill(0x0000C8, transparency), two = Fill(0x009600, transparency);
        // Two stops of different colours make each fill a gradient, so that codes which use a fill
        // differently can give different pixels.
        one.stopCount = two.stopCount = 2;
        one.stops[1] = ColorStop{3600, transparency, 0x00C8C800};
        two.stops[1] = ColorStop{3600, transparency, 0x00000096};
        one.centerX = one.centerY = two.centerX = two.centerY = 50;
        if (kindB) {
            data.instance.tail.kindB.fill1 = one;
            data.fill2 = two;
            // Two builds are needed: the one at the default size copies the codes just set, and
            // the one at kSide keeps them and brings the geometry to the target's size.
            BuildShapeInstanceB(&d, &data.instance, 0, 0);
            BuildShapeInstanceB(&d, &data.instance, kSide, kSide);
        } else {
            data.fill2 = one;
            BuildShapeInstanceA(&d, &data.instance, 0, 0);
            BuildShapeInstanceA(&d, &data.instance, kSide, kSide);
        }
        DcTarget target(32, kSide, kSide, 0x00FFFFFF);
        if (kindB)
            DrawCompositeShapeTwoFill(target.dc(), kSide, kSide, &data);
        else
            DrawCompositeShape(target.dc(), kSide, kSide, &data);
        last_ = target.Snapshot();
        return Hash(last_);
    }
    // Whether a pixel of the last drawing is still white.
    bool White(int x, int y) const {
        // Rows follow each other without padding: pixel (20, 20) starts at byte (20 x 40 + 20) x 4
        // = 3280. Draw must have run first, since last_ is empty until then.
        const uint8_t *p = last_.data() + (size_t(y) * kSide + size_t(x)) * 4;
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    uint64_t Blank() {
        DcTarget target(32, kSide, kSide, 0x00FFFFFF);
        return Hash(target.Snapshot());
    }
    DisplayDepthWords savedDepth_{};
    int32_t savedState_ = 0;
    std::vector<uint8_t> last_;
};

TEST_F(ShapeDrawing, OperandCodeCases) {
    const ShapeDefinition d = Sample();
    // Each variant disables one operand: part 2 with combine 0 makes code 2 do nothing, while
    // another type9 or a totShape of 0 does the same to code 9.
    ShapeDefinition keep = d;
    keep.body.parts[1].combine = 0;
    ShapeDefinition off = d;
    off.body.type9 = 3;
    ShapeDefinition none = d;
    none.body.totShape = 0;

    const uint64_t leadingZero = Draw(d, {0, 1, -1000}, false);
    const uint64_t whole = Draw(d, {-1000, 1, -1000}, false);
    const uint64_t first = Draw(d, {1, -1000}, false);
    // White looks at the latest drawing only, so these checks must stay directly behind the Draw
    // they belong to.
    EXPECT_FALSE(White(20, 20));
    EXPECT_TRUE(White(2, 2)); // the part starts at 4
    const uint64_t minus = Draw(d, {1, 2, -1000}, false);
    // At side 40 part 1 spans 4 to 36 and part 2 spans 16 to 24, so (20, 20) lies in the hole and
    // (6, 6) in the ring left around it.
    EXPECT_TRUE(White(20, 20)); // the second part cut out
    EXPECT_FALSE(White(6, 6));
    const uint64_t ignored = Draw(keep, {1, 2, -1000}, false);
    const uint64_t skipped = Draw(off, {1, 9, -1000}, false);
    const uint64_t noPolygons = Draw(none, {1, 9, -1000}, false);
    const uint64_t opaque = Draw(d, {1, -1003}, false, 128);
    const uint64_t ownTransparency = Draw(d, {1, -1103}, false, 128);
    const uint64_t twoFills = Draw(d, {1, -1001, 9, -2002}, true);

    // What the cases mean, whatever the pixels are.
    EXPECT_EQ(leadingZero, Blank());
    EXPECT_NE(whole, first);
    EXPECT_NE(minus, first);
    EXPECT_EQ(ignored, first);
    EXPECT_EQ(skipped, first);
    EXPECT_EQ(noPolygons, first);
    EXPECT_NE(opaque, ownTransparency);
    // Under -1003 a transparency of 128 gives the same pixels as 0, so that code ignores the
    // fill's own transparency, while -1103 follows it.
    EXPECT_EQ(opaque, Draw(d, {1, -1003}, false, 0));
    EXPECT_NE(twoFills, Draw(d, {1, -1001, 9, -1001}, true)); // the polygon takes the second fill
    EXPECT_NE(twoFills, Draw(d, {1, -1002, 9, -2002}, true)); // the part takes kind 1

    // Golden pixels.
    EXPECT_EQ(whole, 0xBB762E50C0499F83ull);
    // These hashes cover every byte of the snapshot, so a change to the sample, the fill colours,
    // kSide or Hash alters them even when the drawing code is untouched.
    EXPECT_EQ(first, 0xD4F39B58394FF983ull);
    EXPECT_EQ(minus, 0xC6ED2C63152F5B83ull);
    EXPECT_EQ(opaque, 0x61DBBC45705EDA43ull);
    EXPECT_EQ(ownTransparency, 0x17BE45DCA2605173ull);
    EXPECT_EQ(twoFills, 0x5EA5470FE6524D4Bull);
}

} // namespace
