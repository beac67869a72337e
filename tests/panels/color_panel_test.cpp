// The colour panel: the stop table and its write-out, kinds and the remembered gradient, RGB
// and HSV, the push to the text and shape callers with Cancel, typed values, records from
// files that are out of range, and the hue strip, colour field and marker outline pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/timing_popup.h"
#include "panels/color_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Exercises the colour panel as its callers do: a fill record is loaded, then buttons, drags,
// values or window messages change it, and the record pushed back to the caller is compared with
// the expected one. The panel, the text format and the shape records are globals shared by the
// tests, so the first fixture clears or restores what it touches around each test. The hue, field
// and outline functions are called directly, without a window. The last fixture starts the render
// engine at a given display depth and compares hashes of the drawn pixels.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// A position runs from 0 to 3600 along the gradient. The panel places it at marker x = 58 +
// position / 20, so 0 is x 58, 1800 is x 148 and 3600 is x 238.
struct Stop {
    int position;
    uint32_t color;
};

// Fields not set here stay zero, the centre and the transparencies among them. At most seven stops
// are copied, but stopCount takes the full size of the list, so a list must hold seven or fewer
// for the record to agree with itself.
ColorFillRecord MakeFill(int kind, std::vector<Stop> stops, int rotation = 0) {
    ColorFillRecord f{};
    f.kind = uint16_t(kind);
    f.rotation = int16_t(rotation);
    f.stopCount = int16_t(stops.size());
    for (size_t i = 0; i < stops.size() && i < 7; ++i) {
        f.stops[i].position = int16_t(stops[i].position);
        f.stops[i].color = stops[i].color;
    }
    return f;
}

// Record colours hold red in the low byte and blue in the high one, as a COLORREF does, so
// 0x0000FF is red. The colour field pixels tested further down use the opposite order.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000,
                   kCyan = 0xFFFF00;

class ColorPanelTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "ColrTestMain";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "ColrTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterColorWnd(0);
        panel_ = CreateColorWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        // The table entry is kept and put back in TearDown, because the table outlives this test's
        // window.
        savedPanel_ = PanelWindows[kPanelColorWnd];
        PanelWindows[kPanelColorWnd] = panel_;
        ShowWindow(panel_, SW_SHOW);
        KeepTypedText = 0;
        // With no object open, a push changes only the format or shape record, which is what most
        // checks read.
        PanelObject = 0;
        std::memset(&ShapePanelRecords[0], 0, sizeof ShapePanelRecords[0]);
        std::memset(&CurrentCharFormat.format.face, 0, sizeof CurrentCharFormat.format.face);
    }
    void TearDown() override {
        // ColorPanel is global, so a caller left set here would make the next test start with the
        // panel still open for it.
        ColorPanel.fontCaller = ColorPanel.shapeCaller = 0;
        PanelWindows[kPanelColorWnd] = savedPanel_;
        DestroyWindow(main_);
        HeadlessTest::TearDown();
    }
    // Opens the panel for the text panel's face on the fill.
    void OpenOn(const ColorFillRecord &fill) {
        std::memcpy(&CurrentCharFormat.format.face.fill.color, &fill, sizeof fill);
        // Kind 0 says the slot holds a colour and 1 says it holds a texture, so this has to agree
        // with the colour record just copied in.
        CurrentCharFormat.format.face.fillKind = 0;
        ColorPanelOpenForFont(18);
    }
    // Reads what the panel has pushed to the text caller, not the panel's own working copy in
    // ColorPanel.work, so a check on it covers the push as well.
    static ColorFillRecord Face() {
        ColorFillRecord f;
        std::memcpy(&f, &CurrentCharFormat.format.face.fill.color, sizeof f);
        return f;
    }
    static void ExpectStops(const ColorFillRecord &f, int kind, std::vector<Stop> stops,
                            const std::string &what) {
        EXPECT_EQ(f.kind, kind) << what;
        // A wrong count ends this helper before the loop can compare stops that were not written.
        // It leaves only the helper: the calling test goes on with its next step.
        ASSERT_EQ(f.stopCount, int(stops.size())) << what;
        for (size_t i = 0; i < stops.size(); ++i) {
            EXPECT_EQ(f.stops[i].position, stops[i].position) << what << " stop " << i;
            EXPECT_EQ(f.stops[i].color, stops[i].color) << what << " stop " << i;
        }
    }
    HWND main_ = 0, panel_ = 0, savedPanel_ = 0;
};

TEST_F(ColorPanelTest, CreationGivesOneWhiteOpaqueSolidStopInRgbMode) {
    EXPECT_EQ(ColorPanel.kind, 0);
    EXPECT_EQ(ColorPanel.mode, kColorModeRgb);
    EXPECT_EQ(ColorPanel.stopsInUse, 1);
    // x 58 is the left end of the bar, the marker place of position 0.
    EXPECT_EQ(ColorPanel.stops[0].x, 58);
    EXPECT_EQ(ColorPanel.work.stops[0].color, kWhite);
    EXPECT_EQ(ColorPanel.work.stops[0].transparency, 0);
    EXPECT_EQ(ColorPanel.values[4], 0);
    EXPECT_EQ(ColorPanel.values[5], 50);
}

// Each case starts from a loaded record, runs its steps and checks the record pushed to the
// caller.
struct StopCase {
    const char *name;
    ColorFillRecord start;
    // A plain function pointer, so the lambdas below cannot capture anything; they reach the panel
    // through its globals and free functions.
    void (*steps)();
    int kind;
    std::vector<Stop> expected;
    int selected; // -1: not checked
};

// Acts as a finished click on the button. The kind buttons are numbered one above the kind they
// set: 2 gives kind 1, 3 gives kind 2 and 5 gives kind 4.
void Press(int id) {
    ColorPanelReleaseButton(id);
}
// dx is in pixels, and one pixel is 20 position units. The new place is settled at the end of the
// drag, and a drag by 0 serves just to select the stop.
void Drag(int stop, int dx) {
    ColorPanelBeginStopDrag(stop);
    ColorPanelMoveStopDrag(dx);
    ColorPanelEndStopDrag();
}

TEST_F(ColorPanelTest, StopTable) {
    const ColorFillRecord three = MakeFill(1, {{0, kRed}, {1800, kGreen}, {3600, kBlue}});
    // Seven stops 600 apart fill the table from 0 to 3600, so one more has nowhere to go and the
    // record must come back unchanged.
    std::vector<Stop> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back({i * 600, uint32_t(i)});
    // The drag cases in marker pixels: position 2000 is x 158, and 500 more is held at 238, which
    // is 3600. Position 1800 is x 148, and 90 more lands on the blue stop at 238, so the drag is
    // undone. Position 1210 is 60.5 pixels along, cut to 60, and is written back as 60 * 20 =
    // 1200.
    const std::vector<StopCase> cases = {
        {"add on solid white",
         MakeFill(0, {{0, kWhite}}),
         [] { Press(kColorAddStop); },
         1,
         {{0, kWhite}, {3600, kBlack}},
         0},
        {"solid then linear brings the gradient back",
         three,
         [] {
             Press(kColorSolid);
             Press(2);
         },
         1,
         {{0, kRed}, {1800, kGreen}, {3600, kBlue}},
         0},
        {"after apply linear builds the inverse again",
         three,
         [] {
             // Closing with the solid colour applied drops the remembered gradient. The panel then
             // opens on plain red, and linear has to make its second stop from the inverse:
             // 0x0000FF gives 0xFFFF00, which is cyan.
             Press(kColorSolid);
             ColorPanelClose();
             ColorPanelOpenForFont(18);
             Press(2);
         },
         1,
         {{0, kRed}, {3600, kCyan}},
         -1},
        {"an eighth stop is refused", MakeFill(1, seven), [] { Press(kColorAddStop); }, 1, seven, 0},
        {"remove from two stops gives solid",
         MakeFill(1, {{0, kRed}, {3600, kBlue}}),
         [] { Press(kColorRemoveStop); },
         0,
         {{0, kRed}},
         0},
        {"remove the middle selects the nearer stop",
         MakeFill(1, {{0, kRed}, {1240, kGreen}, {3600, kBlue}}),
         [] {
             // Selects the green stop without moving it. It sits at x 120, 62 pixels from the left
             // stop and 118 from the right one, so after the removal the selection goes to stop 0.
             Drag(1, 0);
             Press(kColorRemoveStop);
         },
         1,
         {{0, kRed}, {3600, kBlue}},
         0},
        {"drag past the right end stays at 3600",
         MakeFill(1, {{1000, kRed}, {2000, kBlue}}),
         [] { Drag(1, 500); },
         1,
         {{1000, kRed}, {3600, kBlue}},
         1},
        {"drag below the left end stays at 0",
         MakeFill(1, {{1000, kRed}, {2000, kBlue}}),
         [] { Drag(0, -500); },
         1,
         {{0, kRed}, {2000, kBlue}},
         0},
        {"dropped on another stop goes back",
         three,
         [] { Drag(1, 90); },
         1,
         {{0, kRed}, {1800, kGreen}, {3600, kBlue}},
         1},
        {"position 1210 is written 1200",
         MakeFill(1, {{0, kRed}, {1210, kGreen}}),
         [] {},
         1,
         {{0, kRed}, {1200, kGreen}},
         0},
        {"a new stop on a taken place moves to a free one",
         MakeFill(1, {{0, kRed}, {1800, kGreen}}),
         [] { Press(kColorAddStop); },
         1,
         {{0, kRed}, {1800, kGreen}, {3600, kRed}},
         2},
    };
    for (const StopCase &c : cases) {
        OpenOn(c.start);
        c.steps();
        ExpectStops(Face(), c.kind, c.expected, c.name);
        if (c.selected >= 0) {
            EXPECT_EQ(ColorPanel.selected, c.selected) << c.name;
        }
        // Checks the marker places as well as the record: a used stop must stay within the bar, x
        // 58 to 238, whatever the steps did.
        for (const ColorStopEntry &s : ColorPanel.stops) {
            if (s.inUse) {
                EXPECT_GE(s.x, 58) << c.name;
                EXPECT_LE(s.x, 238) << c.name;
            }
        }
        // Ends the caller and drops the edits, so the next case opens the panel afresh instead of
        // inheriting this one's remembered gradient.
        ColorPanelRevert();
    }
}

TEST_F(ColorPanelTest, LoadingPositionGivesMarkerX) {
    OpenOn(MakeFill(1, {{0, kRed}, {1210, kGreen}}));
    // 1210 / 20 is 60.5, cut to 60, and 58 + 60 = 118.
    EXPECT_EQ(ColorPanel.stops[1].x, 118);
}

TEST_F(ColorPanelTest, RebuildOrderAmongEqualPlaces) {
    OpenOn(MakeFill(1, {{0, kRed}, {1800, kGreen}}));
    // The selected stop wins among stops on the leftmost place; a place is written once.
    ColorPanel.stops[0] = {150, 1, 1, 1, 0, 1};
    // Stops 1 and 2 share x 58. Stop 2 is selected, so it is written first and stop 1 is dropped;
    // stop 0 at x 150 follows, which leaves two stops. The three channels of each stop are equal,
    // so stop 3,3,3 reads 0x030303 in either byte order.
    ColorPanel.stops[1] = {58, 2, 2, 2, 0, 1};
    ColorPanel.stops[2] = {58, 3, 3, 3, 0, 1};
    ColorPanel.stopsInUse = 3;
    ColorPanel.selected = 2;
    ColorPanelRebuildFill();
    EXPECT_EQ(ColorPanel.work.stops[0].color, 0x030303u);
    EXPECT_EQ(ColorPanel.work.stops[1].color, 0x010101u);
    EXPECT_EQ(ColorPanel.work.stopCount, 2) << "no stale stop is counted";
    // Among equal places right of the first, the highest index is written.
    ColorPanel.stops[0] = {58, 1, 1, 1, 0, 1};
    ColorPanel.stops[1] = {100, 2, 2, 2, 0, 1};
    ColorPanel.stops[2] = {100, 3, 3, 3, 0, 1};
    // Stop 0 is selected and alone on the leftmost place, so the selection does not decide between
    // the two stops at x 100. Stop 2 is written because its index is higher.
    ColorPanel.selected = 0;
    ColorPanelRebuildFill();
    EXPECT_EQ(ColorPanel.work.stops[1].color, 0x030303u);
}

TEST_F(ColorPanelTest, RgbAndHsv) {
    OpenOn(MakeFill(0, {{0, kRed}}));
    Press(kColorHsv);
    EXPECT_EQ(ColorPanel.mode, kColorModeHsv);
    EXPECT_EQ(ColorPanel.values[1], 0);
    EXPECT_EQ(ColorPanel.values[2], 100);
    EXPECT_EQ(ColorPanel.values[3], 100);
    EXPECT_EQ(Face().stops[0].color, kRed) << "the stop keeps its colour";
    const int colours[][3] = {{255, 0, 0},    {0, 255, 0},   {0, 0, 255},     {128, 128, 128},
                              {10, 200, 255}, {255, 255, 0}, {37, 99, 180},   {1, 2, 3},
                              {250, 128, 7},  {0, 0, 0},     {255, 255, 255}, {90, 10, 200}};
    for (const auto &c : colours) {
        // Slots 1 to 3 mean red, green and blue or hue, saturation and value depending on the
        // mode, so the mode must be RGB before the channels are set.
        Press(kColorRgb);
        ColorPanelSetValue(1, c[0]);
        ColorPanelSetValue(2, c[1]);
        ColorPanelSetValue(3, c[2]);
        // The trip through HSV loses a little, because saturation and value are whole percents.
        // 128 is 50.2 percent of 255, and as 50 percent it comes back near 127. The limit of 3
        // allows for that.
        Press(kColorHsv);
        Press(kColorRgb);
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(ColorPanel.values[1 + k] - c[k]), 3)
                << c[0] << "," << c[1] << "," << c[2] << " channel " << k << " (one percent is 2.55)";
    }
}

TEST_F(ColorPanelTest, ValuesAreClampedAndTypingKeepsTheText) {
    OpenOn(MakeFill(1, {{0, kRed}, {3600, kBlue}}));
    HWND rotation = ColorPanelEdit(4);
    ASSERT_NE(rotation, HWND(0));
    SetWindowTextA(rotation, "400");
    // While this is set, a value is clamped in the record but the edit keeps what the user typed;
    // otherwise 400 would turn into 359 under the caret. It holds for one call: the next
    // ColorPanelSetValue writes 300 into the edit without the flag being cleared here.
    KeepTypedText = 1; // as the typing timer applies it
    ColorPanelSetValue(4, 400);
    EXPECT_EQ(Face().rotation, 359);
    char text[16] = {};
    GetWindowTextA(rotation, text, sizeof text);
    EXPECT_STREQ(text, "400");
    ColorPanelSetValue(4, 300);
    EXPECT_EQ(Face().rotation, 300);
    GetWindowTextA(rotation, text, sizeof text);
    EXPECT_STREQ(text, "300");
    ColorPanelSetValue(5, -500);
    EXPECT_EQ(ColorPanel.values[5], -100);
    // Slot 0 is the transparency of the selected stop, with 255 as its upper limit.
    ColorPanelSetValue(0, 999);
    EXPECT_EQ(Face().stops[0].transparency, 255);
}

TEST_F(ColorPanelTest, EscEndsTheEyedropperFirstThenCancels) {
    OpenOn(MakeFill(0, {{0, kRed}}));
    Press(kColorEyedropper);
    EXPECT_EQ(ColorPanel.eyedropper, 1);
    // Gives Cancel something to undo. Without the extra stop the last check would pass even if the
    // second Esc restored nothing.
    Press(kColorAddStop);
    SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(ColorPanel.eyedropper, 0);
    EXPECT_EQ(ColorPanel.fontCaller, 1) << "the first Esc only ends the eyedropper";
    SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(ColorPanel.fontCaller, 0);
    ExpectStops(Face(), 0, {{0, kRed}}, "Esc cancels");
}

TEST_F(ColorPanelTest, TypedDigitsApplyOnTheTimerAndLettersAreSwallowed) {
    OpenOn(MakeFill(1, {{0, kRed}, {3600, kBlue}}));
    HWND rotation = ColorPanelEdit(4);
    ASSERT_NE(rotation, HWND(0));
    // Empties the edit first, so that the text read back comes only from the characters sent.
    SetWindowTextA(rotation, "");
    for (char ch : std::string("3x00"))
        SendMessageA(rotation, WM_CHAR, WPARAM(ch), 0);
    char text[16] = {};
    GetWindowTextA(rotation, text, sizeof text);
    EXPECT_STREQ(text, "300");
    // The timer message is sent by hand, so the test does not wait. Before it the digits are only
    // text in the edit; the timer turns them into the rotation.
    SendMessageA(rotation, WM_TIMER, 100, 0);
    EXPECT_EQ(Face().rotation, 300);
    EXPECT_EQ(KeepTypedText, 0) << "the kept text is used up";
}

// The looks are 0 for normal, 1 for hover and 2 for pressed or selected. While the mouse button is
// down the press is provisional: leaving the button lights the current kind again, returning takes
// the light away from it, and the release on the button sets the new kind.
TEST_F(ColorPanelTest, PressingOffAndBackOnAKindButton) {
    OpenOn(MakeFill(0, {{0, kRed}}));
    auto at = [](int x, int y) { return LPARAM(MAKELONG(x, y)); };
    // The first point lies on button 5, the second on no button and the third on button 1, the
    // solid one.
    const LPARAM onFive = at(209, 208), off = at(150, 140), onSolid = at(33, 208);
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, onFive);
    EXPECT_EQ(ColorPanelButtonLook(5), 2);
    EXPECT_EQ(ColorPanelButtonLook(1), 0) << "the current kind goes back to N";
    SendMessageA(panel_, WM_MOUSEMOVE, MK_LBUTTON, off);
    EXPECT_EQ(ColorPanelButtonLook(5), 0);
    EXPECT_EQ(ColorPanelButtonLook(1), 2);
    SendMessageA(panel_, WM_MOUSEMOVE, MK_LBUTTON, onFive);
    EXPECT_EQ(ColorPanelButtonLook(5), 2);
    EXPECT_EQ(ColorPanelButtonLook(1), 0);
    SendMessageA(panel_, WM_LBUTTONUP, 0, onFive);
    EXPECT_EQ(ColorPanel.kind, 4);
    EXPECT_EQ(Face().kind, 4);
    // Hover lights a button that is not selected and puts it back when the pointer leaves.
    SendMessageA(panel_, WM_MOUSEMOVE, 0, onSolid);
    EXPECT_EQ(ColorPanelButtonLook(1), 1);
    SendMessageA(panel_, WM_MOUSEMOVE, 0, off);
    EXPECT_EQ(ColorPanelButtonLook(1), 0);
}

TEST_F(ColorPanelTest, CancelPutsTheTextureBack) {
    OpenOn(MakeFill(0, {{0, kRed}}));
    // The snapshots are what Cancel restores from. They are set by hand after opening, and a stop
    // count of 0 sends Cancel to the texture path instead of the colour record.
    ColorPanel.colorSnapshot.stopCount = 0; // the slot held a texture
    std::strcpy(ColorPanel.textureSnapshot.path, "TXTR\\WOOD.BMP");
    Press(kColorAddStop);
    ColorPanelRevert();
    EXPECT_EQ(CurrentCharFormat.format.face.fillKind, 1);
    EXPECT_STREQ(CurrentCharFormat.format.face.fill.image.path, "TXTR\\WOOD.BMP");
    EXPECT_EQ(ColorPanel.fontCaller, 0);
}

TEST_F(ColorPanelTest, CancelPutsTheColourBack) {
    const ColorFillRecord start = MakeFill(0, {{0, kRed}});
    OpenOn(start);
    Press(kColorAddStop);
    Press(kColorEllipse);
    ColorPanelRevert();
    ExpectStops(Face(), 0, {{0, kRed}}, "cancel");
    // The gradient made before Cancel must not linger, or a later switch from solid to linear
    // would bring back stops the user had given up.
    EXPECT_EQ(ColorPanel.remembered.stopCount, 0);
}

TEST_F(ColorPanelTest, ShapeCodesOfAOneColourShape) {
    int16_t *codes = ShapePanelRecords[0].data.shape.instance.opr;
    // The codes sit among other numbers. A code of the first colour is -(1000 + kind), so
    // circular, kind 2, turns the -1001 entries into -1002. The differing -1003, the -2001 of the
    // other colour, and the plain 7 and zeros must stay as they are.
    const int16_t start[12] = {-1001, 7, -1001, -2001, 0, -1001, -1003, 0, 0, 0, 0, 0};
    std::memcpy(codes, start, sizeof start);
    ShapePanelRecords[0].data.shape.fill2 = MakeFill(1, {{0, kRed}, {3600, kBlue}});
    // With 1 as the second argument the panel edits fill2; the two-colour test passes 2 and gets
    // fill1 of kindB.
    ColorPanelOpenForShape(11, 1);
    Press(3); // Circular
    const int16_t expected[12] = {-1002, 7, -1002, -2001, 0, -1002, -1003, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(codes[i], expected[i]) << i;
    EXPECT_EQ(ShapePanelRecords[0].data.shape.fill2.kind, 2);
    // Solid writes the remembered gradient's stop count (0 when none).
    Press(kColorSolid);
    EXPECT_EQ(ShapePanelRecords[0].data.shape.fill2.stopCount, 2);
    // Cancel puts the codes and the record back.
    ColorPanelRevert();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(codes[i], start[i]) << i;
    EXPECT_EQ(ShapePanelRecords[0].data.shape.fill2.kind, 1);
    EXPECT_EQ(ColorPanel.shapeCaller, 0);
}

TEST_F(ColorPanelTest, ShapeCodesOfATwoColourShape) {
    int16_t *codes = ShapePanelRecords[0].data.shape.instance.opr;
    // Codes in the 1000s belong to colour 0 and those in the 2000s to colour 1. Setting colour 1
    // to kind 4 changes -2001 to -2004 but leaves -2003, which differs from that colour's first
    // code.
    const int16_t start[12] = {-1001, -2001, -1001, -2003, 5, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(codes, start, sizeof start);
    ShapeSetGradientCodesOfColor(0, 3);
    const int16_t set0[12] = {-1003, -2001, -1003, -2003, 5, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(codes[i], set0[i]) << i;
    ShapeSetGradientCodesOfColor(1, 4);
    const int16_t set1[12] = {-1003, -2004, -1003, -2003, 5, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(codes[i], set1[i]) << i;
    // The colour panel on the first colour of a two-colour shape.
    ShapePanelRecords[0].data.shape.instance.tail.kindB.fill1 = MakeFill(0, {{0, kGreen}});
    ColorPanelOpenForShape(11, 2);
    Press(5);
    EXPECT_EQ(codes[0], -1004);
    EXPECT_EQ(codes[1], -2004) << "the second colour's codes are left alone";
    EXPECT_EQ(ShapePanelRecords[0].data.shape.instance.tail.kindB.fill1.kind, 4);
    ColorPanelClose();
}

// Loading must bring each field into range by itself, since a record read from a file can hold any
// 16-bit number. The rows cover counts that are zero, negative or beyond the seven slots, an
// unknown kind, and positions, rotations and centres outside both ends.
TEST_F(ColorPanelTest, RecordsOutOfRangeStayInside) {
    struct Bad {
        int kind, count, position, rotation, centre;
    };
    const Bad bad[] = {{1, 0, 100, 0, 0},      {1, -4, 100, 0, 0},        {1, 99, 100, -700, 0},
                       {1, 7, -5000, 5000, 0}, {2, 8, 32000, 0, 100000},  {9, 3, 100, 0, 0},
                       {0, -32768, 0, 0, 0},   {2, 32767, -1, 0, -100000}};
    for (const Bad &b : bad) {
        ColorFillRecord f{};
        f.kind = uint16_t(b.kind);
        f.stopCount = int16_t(b.count);
        f.rotation = int16_t(b.rotation);
        f.centerX = f.centerY = b.centre;
        // Every slot gets the bad position and transparency, not just those within the count, so a
        // loader that takes more stops than the count says still meets bad data.
        for (ColorStop &s : f.stops) {
            s.position = int16_t(b.position);
            s.transparency = -7;
        }
        ColorPanelLoadFill(&f);
        EXPECT_GE(ColorPanel.stopsInUse, 1);
        EXPECT_LE(ColorPanel.stopsInUse, 7);
        EXPECT_LE(ColorPanel.work.kind, 5);
        EXPECT_GE(ColorPanel.work.stopCount, 1);
        EXPECT_LE(ColorPanel.work.stopCount, 7);
        EXPECT_GE(ColorPanel.work.rotation, 0);
        EXPECT_LE(ColorPanel.work.rotation, 359);
        EXPECT_GE(ColorPanel.work.centerX, -100);
        EXPECT_LE(ColorPanel.work.centerX, 200);
        for (int i = 0; i < ColorPanel.work.stopCount; ++i) {
            EXPECT_GE(ColorPanel.work.stops[i].position, 0);
            EXPECT_LE(ColorPanel.work.stops[i].position, 3600);
            EXPECT_GE(ColorPanel.work.stops[i].transparency, 0);
        }
    }
}

TEST_F(ColorPanelTest, RepaintLeavesThePageUnmodified) {
    // A text object open in the panels: every push applies the format to it.
    HGLOBAL object = AllocRecordBlock<ObjectRecord>();
    ASSERT_NE(object, HGLOBAL(0));
    {
        // The inner braces end the lock before the panel is given the block.
        LockedBlock<ObjectRecord> o(object);
        o->kind = ObjectText;
    }
    OpenOn(MakeFill(0, {{0, kRed}}));
    // Set after opening, so the pushes made while opening do not reach the object. The flags are
    // cleared after that, which leaves the paint as the only thing that could set them.
    PanelObject = object;
    PageModified = DocumentModified = 0;
    InvalidateRect(panel_, nullptr, TRUE);
    // Makes the paint happen now instead of at some later message, so the flag is checked after
    // it.
    UpdateWindow(panel_);
    EXPECT_EQ(PageModified, 0) << "a paint alone";
    EXPECT_EQ(Face().stops[0].color, kRed);
    // Takes the red channel from 255 to 0. The edit really changes the record, which shows the
    // check above is not passing merely because the object is out of reach.
    ColorPanelSetValue(1, 0);
    EXPECT_EQ(PageModified, 1) << "an edit does";
    // The global must let go of the object before its memory is freed, as TearDown still runs
    // afterwards.
    PanelObject = 0;
    GlobalFree(object);
}

// ---- Pixels --------------------------------------------------------------------------------
TEST(ColorPanelPixels, HueRows) {
    struct Row {
        int y, r, g, b;
    };
    // The strip has 126 rows, 42 to 167, in six runs of 21. Each run includes both its end
    // colours, so a pure colour appears twice where runs meet: 62 ends the first run on yellow and
    // 63 starts the next on it.
    const Row rows[] = {{42, 255, 0, 0}, {62, 255, 255, 0}, {63, 255, 255, 0}, {83, 0, 255, 0},
                        {84, 0, 255, 0}, {126, 0, 0, 255},  {167, 255, 0, 0}};
    for (const Row &row : rows) {
        int r = -1, g = -1, b = -1;
        ColorHueOfRow(row.y, &r, &g, &b);
        EXPECT_EQ(r, row.r) << row.y;
        EXPECT_EQ(g, row.g) << row.y;
        EXPECT_EQ(b, row.b) << row.y;
    }
    int r = 1, g = 2, b = 3;
    // Row 168 is just below the strip. The starting values 1, 2 and 3 add up to 6, which shows
    // that nothing was written.
    ColorHueOfRow(168, &r, &g, &b);
    EXPECT_EQ(r + g + b, 6) << "another row leaves the colour alone";
    EXPECT_EQ(ColorHueRowForPress(42), 42);
    // A press outside the strip falls back to its top row instead of the nearest one.
    EXPECT_EQ(ColorHueRowForPress(168), 42);
    EXPECT_EQ(ColorHueRowForPress(100), 100);
}

TEST(ColorPanelPixels, ColourField) {
    std::vector<uint32_t> field(128 * 128);
    ColorFieldPixels(255, 0, 0, field.data());
    // Pixels are stored row by row with red in the high byte. The top row goes from white to the
    // pure hue, and brightness falls to black at the bottom row.
    EXPECT_EQ(field[0], 0xFFFFFFu);
    EXPECT_EQ(field[127], 0xFF0000u);
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ(field[127 * 128 + c], 0u) << c;
    for (int r = 0; r < 128; ++r)
        EXPECT_EQ(field[r * 128] & 0xFF, field[r * 128] >> 16) << "the left column is grey";
    // Row 50 of the strip: (255, 102, 0).
    int r = 0, g = 0, b = 0;
    ColorHueOfRow(50, &r, &g, &b);
    // Row 50 is 8 of the 20 steps from red to yellow: 8 * 255 / 20 = 102.
    ASSERT_EQ(g, 102);
    ColorFieldPixels(r, g, b, field.data());
    EXPECT_EQ(field[127], 0xFF6600u);
    // At row 64, column 64 the left edge is 255 - 128 = 127, which is also the red. Green goes
    // from 127 towards 51: 127 - 64 * 76 / 127 = 89. Blue goes towards 0: 127 - 64 = 63. Together
    // that is 0x7F593F.
    EXPECT_EQ(field[64 * 128 + 64], 0x7F593Fu);
}

TEST(ColorPanelPixels, ColourFieldFollowsTheFormulaForEveryHueRow) {
    std::vector<uint32_t> field(128 * 128);
    for (int y = kColorHueTop; y <= kColorHueBottom; ++y) {
        int hue[3] = {0, 0, 0};
        ColorHueOfRow(y, &hue[0], &hue[1], &hue[2]);
        ColorFieldPixels(hue[0], hue[1], hue[2], field.data());
        for (int r = 0; r < 128; ++r) {
            // v is the grey at the left edge of the row and m below is the hue's channel at the
            // right edge; the pixel lies between them by column. The integer divisions cut at each
            // step, so regrouping the terms would shift some pixels by one.
            const int v = 255 - r * 255 / 127;
            for (int c = 0; c < 128; ++c) {
                uint32_t expected = 0;
                for (int k = 0; k < 3; ++k) {
                    const int m = hue[k] - r * hue[k] / 127;
                    // For a channel of 255, m equals v and the slope is zero, so the shortcut
                    // gives the same number as the full formula.
                    const int channel = hue[k] == 255 ? v : v - c * (v - m) / 127;
                    expected = expected << 8 | uint32_t(channel & 0xFF);
                }
                // Stops at the first wrong pixel; otherwise one wrong hue could report up to 16384
                // failures.
                ASSERT_EQ(field[r * 128 + c], expected) << "row " << y << " pixel " << r << "," << c;
            }
        }
    }
}

TEST(ColorPanelPixels, MarkerOutlineIsTheInverse) {
    // Each channel is 255 minus the marker's own: 245, 55 and 0, packed with red in the low byte.
    EXPECT_EQ(ColorMarkerOutline(10, 200, 255), uint32_t(245 | 55 << 8 | 0 << 16));
}

TEST_F(ColorPanelTest, PanelShowsTheStripFieldAndOutline) {
    OpenOn(MakeFill(1, {{0, 0xFFC80A}, {3600, kBlack}})); // (10, 200, 255) at 0
    ColorPanel.hueRow = 42;
    ColorPanelRedraw(panel_);
    HDC dc = GetDC(panel_);
    // GetPixel returns red in the low byte, so yellow reads 0x00FFFF here but would be 0xFFFF00 in
    // the field array. The field has its corner at (143, 42), so x 270 is its last column and y
    // 169 its last row, which is black.
    EXPECT_EQ(GetPixel(dc, 113, 62), COLORREF(0x00FFFF));
    EXPECT_EQ(GetPixel(dc, 132, 83), COLORREF(0x00FF00));
    EXPECT_EQ(GetPixel(dc, 143, 42), COLORREF(0xFFFFFF));
    EXPECT_EQ(GetPixel(dc, 270, 42), COLORREF(0x0000FF));
    EXPECT_EQ(GetPixel(dc, 200, 169), COLORREF(0));
    // The selected stop is (10, 200, 255), so its outline is (245, 55, 0), which reads 0x0037F5.
    EXPECT_EQ(GetPixel(dc, 58, 259), COLORREF(0x0037F5)) << "the selected marker's outline tip";
    EXPECT_EQ(GetPixel(dc, 58, 268), COLORREF(0xFFC80A)) << "the marker itself";
    ReleaseDC(panel_, dc);
    // The markers stand at x 58 and 238 for positions 0 and 3600; x 150 has no marker and gives
    // -1.
    EXPECT_EQ(ColorMarkerHit(58, 270), 0);
    EXPECT_EQ(ColorMarkerHit(238, 270), 1);
    EXPECT_EQ(ColorMarkerHit(150, 270), -1);
}

} // namespace

namespace {

// The fill swatch and the gradient bar drawn by the render engine at a display depth, as
// hashes of their pixels.
class ColorPanelFillPixels : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        TestOptions options;
        options.mode = {1024, 768, GetParam()};
        TestStartHeadless(options);
        savedDepth_ = DisplayDepth;
        // Bits per pixel, then bytes per pixel: 32 and 4, or 24 and 3. It is set before the
        // brushes and the engine are created, so they start at the depth under test.
        DisplayDepth = {GetParam(), GetParam() / 8};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "ColrFillTestMain";
        RegisterClassA(&wc);
        main_ = CreateWindowExA(0, "ColrFillTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0,
                                nullptr);
        RegisterColorWnd(0);
        panel_ = CreateColorWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        ShowWindow(panel_, SW_SHOW);
    }
    void TearDown() override {
        // The window goes first, while the engine it draws with is still there; the depth is put
        // back once the engine and the brushes are gone.
        DestroyWindow(main_);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        DisplayDepth = savedDepth_;
        TestStop();
    }
    uint64_t Hash(int x, int y, int w, int h) {
        HDC dc = GetDC(panel_);
        uint64_t hash = 1469598103934665603ull;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                // Each pixel is mixed in before the multiply, so the hash depends on the order of
                // pixels as well as their colours. The start value, the row order and the mask are
                // all part of the golden numbers below, and changing one means recording them
                // again.
                hash ^= GetPixel(dc, i, j) & 0xFFFFFF;
                hash *= 1099511628211ull;
            }
        ReleaseDC(panel_, dc);
        return hash;
    }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(panel_);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(panel_, dc);
        return c & 0xFFFFFF;
    }
    HWND main_ = 0, panel_ = 0;
    DisplayDepthWords savedDepth_{};
};

TEST_P(ColorPanelFillPixels, SwatchAndBar) {
    // Seven stops 600 apart put a new colour every 30 pixels of the bar, and the off-centre point
    // makes a swapped or ignored centre show up in the swatch.
    ColorFillRecord fill = MakeFill(2, {{0, kRed},
                                        {600, kGreen},
                                        {1200, kBlue},
                                        {1800, kWhite},
                                        {2400, kBlack},
                                        {3000, kCyan},
                                        {3600, 0x808080}});
    fill.centerX = 30;
    fill.centerY = 70;
    ColorPanelLoadFill(&fill);
    ColorPanelRedraw(panel_);
    // The bar runs from the first stop's colour to the last one's.
    EXPECT_EQ(Pixel(58, 250), COLORREF(kRed));
    // The bar covers x 58 to 237, while the last stop is at 238. Pixel 237 is thus 29/30 of the
    // way from cyan, red 0, to grey, red 128, which is about 124 and within the limit of 8.
    const COLORREF right = Pixel(237, 250);
    EXPECT_NEAR(int(right & 0xFF), 0x80, 8) << "the last pixel is within a step of the last stop";
    // Golden hashes: the same at both depths.
    const uint64_t bar = Hash(58, 246, 180, 12);
    const uint64_t swatch = Hash(15, 42, 80, 80);
    EXPECT_EQ(bar, 0x9d5052303231d703ull);
    EXPECT_EQ(swatch, 0xbd6ff5001c7fb8b9ull);
    // Same stops drawn again give the same pixels.
    ColorPanelRedraw(panel_);
    EXPECT_EQ(Hash(58, 246, 180, 12), bar);
    EXPECT_EQ(Hash(15, 42, 80, 80), swatch);
}

// Both depths share one pair of golden hashes, so a depth added here must keep 8 bits per channel
// to match them.
INSTANTIATE_TEST_SUITE_P(Depths, ColorPanelFillPixels, ::testing::Values(32, 24));

} // namespace
