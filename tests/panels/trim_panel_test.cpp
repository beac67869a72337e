// The trim panel: the style codes, list choices and style clicks written into the target,
// Cancel and Esc back to the values held when a view opened, a code outside the style table,
// RGB and HSV, slider steps and typed values, the eyedropper, the three targets, the view sizes
// with the pointer confinement, and a panel aimed again while a view is open.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/shell/main_window.h"
#include "pages/timing_popup.h"
#include "panels/panels.h"
#include "panels/trim_panel.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Tests the trim panel mostly by clicking at fixed screen points, then reading the TrimPanel state
// and the record the panel is aimed at. The fixture puts three plain child windows into
// PanelWindows as the image, background and texture panels, and most tests aim at the texture
// record. Style and list choices reach the record at once, while a mixed colour waits for Apply,
// and a snapshot taken when a view opens serves Cancel and Esc. The pointer confinement, the mouse
// capture and the three records are global, so tests depend on SetUp and TearDown to reset them.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Where the panel must appear on the screen. The owner windows start at (730, 73) and end at y =
// 722, so the panel sits 6 to the right of their left edge, and an opened view of height 218 ends
// at 716, 6 above their bottom.
constexpr int kPanelX = 736;
constexpr int kPanelY = 498;

// The expected codes in style order, so style n is at index n - 1. The list is written out here,
// apart from the panel's own table, so that a change there shows up as a failure.
const uint32_t kCodes[kTrimStyleCount] = {0x00000000, 0x80000000, 0x80FFFFFF, 0x01FFFFFF, 0xFF000000,
                                          0x00FF0000, 0x0000FF00, 0x000000FF, 0xFFFFFFFF, 0x00FFFFFF};

// Screen points of the panel's buttons (the main window lies at the screen's origin).
POINT At(int x, int y, int width, int height) {
    // Turns a rectangle given in panel coordinates into the screen point at its centre; the mode
    // button gives 736 + 13 + 95 = 844 and 498 + 10 + 15 = 523.
    return POINT{kPanelX + x + width / 2, kPanelY + y + height / 2};
}
POINT ModeButton() {
    return At(13, 10, 191, 30);
}
POINT DetailButton() {
    return At(221, 13, 24, 24);
}
POINT StyleButton(int style) {
    // Two rows of five buttons, 45 apart. Style 7 has (7 - 1) % 5 = 1, so it starts at x = 33 + 45
    // = 78 in the second row, at y = 118.
    return At(33 + 45 * ((style - 1) % 5), style <= 5 ? 73 : 118, 35, 35);
}
POINT ApplyButton() {
    return At(28, 181, 100, 30);
}
POINT CancelButton() {
    return At(148, 181, 100, 30);
}
POINT EyedropperButton() {
    return At(173, 56, 40, 40);
}
POINT RgbButton() {
    return At(22, 100, 28, 70);
}
POINT HsvButton() {
    return At(228, 100, 28, 70);
}
POINT ListItem(int item) {
    // Items count from 1 and are rows of 30 below a list that starts 40 under the panel's top;
    // item 3 is clicked at y = 498 + 40 + 60 + 15 = 613.
    return POINT{kPanelX + 13 + 95, kPanelY + 40 + 30 * (item - 1) + 15};
}

void Click(POINT p) {
    TestClick(p.x, p.y);
}

// Reads what the field shows, which can differ from TrimPanel.values while a number is being
// typed.
std::string FieldText(int field) {
    char text[32] = {};
    GetWindowTextA(TrimField(field), text, sizeof text);
    return text;
}

std::vector<std::string> FieldTexts() {
    return {FieldText(0), FieldText(1), FieldText(2)};
}

// Sets up the trim panel with an owner window for each of its three targets. Existing PanelWindows
// entries are saved and put back, because that table is shared with other tests.
class TrimPanelTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "TrimTestMain";
        RegisterClassA(&wc);
        // The main window lies at the screen's origin, so its client coordinates are screen
        // coordinates too; the eyedropper tests paint on it and click at the same numbers.
        main_ =
            CreateWindowExA(0, "TrimTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        const int slots[3] = {kPanelImgeWnd, kPanelBkgrWnd, kPanelTxtureWnd};
        for (int i = 0; i < 3; ++i) {
            saved_[i] = PanelWindows[slots[i]];
            // Each owner gets the same place and size, so the panel is expected at one position
            // whichever target it is aimed at.
            owners_[i] = CreateWindowExA(0, "TrimTestMain", "", WS_CHILD | WS_VISIBLE, 730, 73, 286, 649,
                                         main_, 0, 0, nullptr);
            PanelWindows[slots[i]] = owners_[i];
        }
        savedTrim_ = PanelWindows[kPanelTrimWnd];
        // The three target records are globals; cleared, a write to the wrong one stands out.
        std::memset(&ImgePanelWorkParams, 0, sizeof ImgePanelWorkParams);
        std::memset(&BkgrPanelFill, 0, sizeof BkgrPanelFill);
        std::memset(&TxturePanelWorkFill, 0, sizeof TxturePanelWorkFill);
        KeepTypedText = 0;
        RegisterTrimWnd(0);
        panel_ = CreateTrimWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        PanelWindows[kPanelTrimWnd] = panel_;
        EXPECT_FALSE(IsWindowVisible(panel_)) << "created hidden";
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // A test may stop at a failed ASSERT with a view or the eyedropper still on, so
        // confinement and capture are released here whatever state the panel is in.
        ConfineCursorToWindow(0);
        ReleaseCapture();
        const int slots[3] = {kPanelImgeWnd, kPanelBkgrWnd, kPanelTxtureWnd};
        for (int i = 0; i < 3; ++i)
            PanelWindows[slots[i]] = saved_[i];
        PanelWindows[kPanelTrimWnd] = savedTrim_;
        // Without this the next test would begin with the panel still aimed at the last target.
        TrimTarget = 0;
        // The owner windows were created as children of main_ and go with it; this has to happen
        // before the base class ends the headless system.
        DestroyWindow(main_);
        HeadlessTest::TearDown();
    }
    // Aims the panel at the texture panel's record holding mode and code.
    void AimAtTexture(int16_t mode, uint32_t code) {
        // The record is filled as well as the panel, so that a later check can tell a value the
        // panel left alone from one it wrote.
        TxturePanelWorkFill.trimMode = mode;
        TxturePanelWorkFill.trimCode = code;
        AimTrimPanel(3, mode, code);
        TestPumpUntilIdle();
    }
    // Opens the list and picks an item by real clicks. A failed ASSERT returns from this helper
    // only, and the caller goes on to its own checks.
    void Choose(int item) {
        Click(ModeButton());
        ASSERT_NE(TrimListWindow(), HWND(0)) << "the list opens";
        Click(ListItem(item));
        EXPECT_EQ(TrimListWindow(), HWND(0)) << "the list closes";
    }
    static RECT WindowRect(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }
    static RECT Clip() {
        RECT r{};
        GetClipCursor(&r);
        return r;
    }
    // Looks at the texture record and not at the panel's copy, so it passes only if a write really
    // arrived or was really held back.
    static void ExpectTarget(int16_t mode, uint32_t code, const std::string &what) {
        EXPECT_EQ(TxturePanelWorkFill.trimMode, mode) << what;
        EXPECT_EQ(TxturePanelWorkFill.trimCode, code) << what;
    }
    HWND main_ = 0, panel_ = 0, savedTrim_ = 0;
    HWND owners_[3] = {};
    HWND saved_[3] = {};
};

TEST(TrimCodes, StylesAndCodesMapBothWaysAndUnknownCodesReadAsStyleOne) {
    for (int style = 1; style <= kTrimStyleCount; ++style) {
        EXPECT_EQ(TrimStyleCode(style), kCodes[style - 1]) << "style " << style;
        // Mapping the code back to the same number also shows that no two styles share a code,
        // since the reverse lookup could then give only one of them.
        EXPECT_EQ(TrimStyleOfCode(kCodes[style - 1]), style) << "style " << style;
    }
    for (uint32_t code : {0x12345678u, 0x00000001u, 0x7FFFFFFFu, 0x00FF00FFu})
        EXPECT_EQ(TrimStyleOfCode(code), 1) << std::hex << code;
    // Styles count from 1 to 10; the numbers just outside give code 0, which is also the code of
    // style 1.
    EXPECT_EQ(TrimStyleCode(0), 0u);
    EXPECT_EQ(TrimStyleCode(11), 0u);
}

TEST_F(TrimPanelTest, AimingShowsTheBarWithTheTargetsModeAndCode) {
    AimAtTexture(2, 0x00FF8000);
    EXPECT_TRUE(IsWindowVisible(panel_));
    EXPECT_EQ(TrimTarget, 3);
    EXPECT_EQ(TrimPanel.view, kTrimBarView);
    // The list item is the mode plus one, so mode 2 selects the third item.
    EXPECT_EQ(TrimPanel.listItem, kTrimItemColr);
    const RECT r = WindowRect(panel_);
    EXPECT_EQ(r.right - r.left, 276);
    EXPECT_EQ(r.bottom - r.top, 50);
    // The detail button shows the trim colour.
    EXPECT_EQ(TestScreenPixel(DetailButton().x, DetailButton().y), 0x00FF8000u);
}

TEST_F(TrimPanelTest, EveryStyleClickWritesItsCodeAtOnce) {
    // Starts without a trim and with a colour as code, so choosing Grad has to replace both the
    // mode and the code.
    AimAtTexture(0, 0x00ABCDEF);
    Choose(kTrimItemGrad);
    ExpectTarget(1, 0x00000000, "Grad writes the selected style, 1");
    ASSERT_EQ(TrimPanel.view, kTrimStyleView);
    // Style 6 comes first because style 1 has already been written by the choice of Grad; going
    // back to 1 afterwards then needs a write of its own.
    for (int style : {6, 1, 2, 3, 4, 5, 7, 8, 9, 10}) {
        Click(StyleButton(style));
        ExpectTarget(1, kCodes[style - 1], "style " + std::to_string(style));
        EXPECT_EQ(TrimPanel.style, style);
    }
    Click(ApplyButton());
    EXPECT_EQ(TrimPanel.view, kTrimBarView);
    EXPECT_EQ(TrimPanel.listItem, kTrimItemGrad);
    ExpectTarget(1, kCodes[9], "Apply keeps what was written");
}

// A starting mode and code, the list item chosen, and the mode, code and view expected afterwards.
// The name labels the failure messages.
struct ChoiceCase {
    const char *name;
    int16_t mode;
    uint32_t code;
    int item;
    int16_t expectedMode;
    uint32_t expectedCode;
    int view;
};

TEST_F(TrimPanelTest, ListChoicesWriteTheTarget) {
    const std::vector<ChoiceCase> cases = {
        {"Grad from none writes style 1", 0, 0x00123456, kTrimItemGrad, 1, 0x00000000, kTrimStyleView},
        {"None keeps the colour code", 2, 0x00123456, kTrimItemNone, 0, 0x00123456, kTrimBarView},
        {"None keeps a style code", 1, 0x00FF0000, kTrimItemNone, 0, 0x00FF0000, kTrimBarView},
        {"Colr before a pick writes black", 0, 0x00123456, kTrimItemColr, 2, 0x00000000, kTrimColorView},
        {"Colr from a style writes black", 1, 0x80FFFFFF, kTrimItemColr, 2, 0x00000000, kTrimColorView},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A view left open by the case before is closed first, and then the remembered swatch and
        // style are reset, since both would otherwise decide what the next choice writes.
        TrimCancel();
        TrimPanel.swatch = 0;
        TrimPanel.style = 1;
        AimAtTexture(c.mode, c.code);
        Choose(c.item);
        ExpectTarget(c.expectedMode, c.expectedCode, c.name);
        EXPECT_EQ(TrimPanel.view, c.view);
        // The snapshot must hold what the target had before the choice wrote to it, even for None,
        // which opens no view.
        EXPECT_EQ(TrimPanel.snapshotMode, c.mode);
        EXPECT_EQ(TrimPanel.snapshotCode, c.code);
    }
}

TEST_F(TrimPanelTest, ColrShowsTheColourViewWithThePickedSwatchOnceAColourWasApplied) {
    AimAtTexture(0, 0);
    Choose(kTrimItemColr);
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"0", "0", "0"}));
    TrimSetValue(0, 200);
    TrimSetValue(1, 100);
    TrimSetValue(2, 50);
    // The three values are packed as red, green and blue: 200, 100 and 50 are 0xC8, 0x64 and 0x32.
    EXPECT_EQ(TrimPanel.swatch, 0x00C86432u);
    // The mode is already 2 because choosing Colr wrote it with black; only the mixed colour is
    // still held back.
    ExpectTarget(2, 0, "the colour waits for Apply");
    Click(ApplyButton());
    ExpectTarget(2, 0x00C86432, "Apply writes the swatch");
    EXPECT_EQ(TrimPanel.view, kTrimBarView);
    EXPECT_EQ(TrimPanel.listItem, kTrimItemColr);
    // A later Colr takes the swatch the author left.
    Choose(kTrimItemNone);
    Choose(kTrimItemColr);
    // Apply leaves the swatch as it was, so choosing Colr again writes that colour at once and not
    // the black of a first choice.
    ExpectTarget(2, 0x00C86432, "Colr again");
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"200", "100", "50"}));
}

TEST_F(TrimPanelTest, ARepaintKeepsUnappliedSliderEdits) {
    AimAtTexture(2, 0x00102030);
    Click(DetailButton());
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"16", "32", "48"})) << "loaded from the code";
    // Changes green to 99, which is 0x63, in the swatch only; the target still holds 0x00102030.
    TrimSetValue(1, 99);
    // Painting must draw from the edited values. If it loaded them from the code again, green
    // would jump back to 32.
    InvalidateRect(panel_, nullptr, TRUE);
    TestPumpUntilIdle();
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"16", "99", "48"}));
    EXPECT_EQ(TrimPanel.swatch, 0x00106330u);
    const POINT swatch = At(108, 59, 34, 34);
    EXPECT_EQ(TestScreenPixel(swatch.x, swatch.y), 0x00106330u);
    // The detail button keeps showing the colour in the target, so both can be compared on the
    // screen until Apply.
    EXPECT_EQ(TestScreenPixel(DetailButton().x, DetailButton().y), 0x00102030u) << "the applied colour";
}

// A starting mode and code, the way the style view is opened and the way it is left, so that list,
// button, Esc and Cancel are tried in different pairings.
struct CancelCase {
    const char *name;
    int16_t mode;
    uint32_t code;
    bool viaDetail; // opened with the detail button, else with Grad from the list
    bool escape;    // Esc, else the Cancel button
};

TEST_F(TrimPanelTest, CancelAfterStyleClicksRestoresWhatTheViewOpenedOn) {
    const std::vector<CancelCase> cases = {
        {"list, Cancel", 0, 0x00112233, false, false},
        {"list, Esc", 2, 0x00112233, false, true},
        {"detail button, Cancel", 1, 0xFF000000, true, false},
        {"detail button, Esc", 1, 0x0000FF00, true, true},
    };
    for (const CancelCase &c : cases) {
        SCOPED_TRACE(c.name);
        AimAtTexture(c.mode, c.code);
        if (c.viaDetail)
            Click(DetailButton());
        else
            Choose(kTrimItemGrad);
        ASSERT_EQ(TrimPanel.view, kTrimStyleView);
        Click(StyleButton(3));
        // Two styles are clicked so that going back to the state before the last click, style 3,
        // would be noticed; the restore has to reach the values from before the view opened.
        Click(StyleButton(7));
        ExpectTarget(1, kCodes[6], "style 7 written");
        if (c.escape)
            TestKey(VK_ESCAPE);
        else
            Click(CancelButton());
        EXPECT_EQ(TrimPanel.view, kTrimBarView);
        // In the list cases the mode was 0 or 2 before Grad made it 1, so the restore has to bring
        // back the mode as well as the code.
        ExpectTarget(c.mode, c.code, "restored");
        EXPECT_EQ(TrimPanel.listItem, c.mode + 1);
    }
}

TEST_F(TrimPanelTest, ACodeOutsideTheTableShowsStyleOneAndIsKeptUntilAStyleIsPicked) {
    // A code of no style, as a record might hold it. The panel has to show something for it
    // without changing it.
    constexpr uint32_t kOdd = 0x12345678;
    AimAtTexture(1, kOdd);
    EXPECT_EQ(TrimPanel.style, 1) << "shown as style 1";
    Click(DetailButton());
    ASSERT_EQ(TrimPanel.view, kTrimStyleView);
    // Style 1 is shown as selected, but its code is 0; writing the shown style on Apply would
    // destroy the odd code.
    Click(ApplyButton());
    ExpectTarget(1, kOdd, "Apply without a pick");
    Choose(kTrimItemGrad);
    // The mode was already 1, so choosing Grad again keeps the code; starting from another mode,
    // the same choice writes the selected style.
    ExpectTarget(1, kOdd, "Grad again without a pick");
    EXPECT_EQ(TrimPanel.code, kOdd);
    Click(StyleButton(4));
    ExpectTarget(1, kCodes[3], "the author picked style 4");
}

TEST_F(TrimPanelTest, DetailButtonDoesNothingWithoutATrim) {
    // The code is a valid style code, so it is the mode 0 alone that keeps the button from opening
    // a view.
    AimAtTexture(0, 0x00FF0000);
    Click(DetailButton());
    EXPECT_EQ(TrimPanel.view, kTrimBarView);
    EXPECT_EQ(TrimListWindow(), HWND(0));
    ExpectTarget(0, 0x00FF0000, "unchanged");
}

// The same colour twice: red, green and blue up to 255, then hue in degrees with saturation and
// value in percent.
struct SpaceCase {
    int rgb[3];
    int hsv[3];
};

// Enters each colour as RGB, switches to HSV and back, and expects the first numbers again. Each
// round ends in RGB, which the next one needs because it types RGB values.
TEST_F(TrimPanelTest, RgbToHsvAndBack) {
    const std::vector<SpaceCase> cases = {
        {{255, 0, 0}, {0, 100, 100}},
        {{0, 0, 255}, {240, 100, 100}},
        {{128, 128, 128}, {0, 0, 50}},
    };
    AimAtTexture(2, 0);
    Click(DetailButton());
    ASSERT_EQ(TrimPanel.view, kTrimColorView);
    for (const SpaceCase &c : cases) {
        // Labels the case with the packed colour as a decimal number; the grey of 128 appears as
        // 8421504.
        SCOPED_TRACE(c.rgb[0] * 65536 + c.rgb[1] * 256 + c.rgb[2]);
        for (int i = 0; i < 3; ++i)
            TrimSetValue(i, c.rgb[i]);
        Click(HsvButton());
        EXPECT_EQ(TrimPanel.hsv, 1);
        // 128 of 255 is 50.2 percent and shows as 50. Going back, 50 percent of 255 is 127.5, and
        // the panel must still arrive at 128.
        EXPECT_EQ(FieldTexts(), (std::vector<std::string>{std::to_string(c.hsv[0]), std::to_string(c.hsv[1]),
                                                          std::to_string(c.hsv[2])}));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TrimPanel.values[i], c.hsv[i]);
        int low = 0, high = 0;
        GetScrollRange(TrimScrollBar(0), SB_CTL, &low, &high);
        // The bars change their range with the colour space: hue ends at 359, since 360 would be 0
        // again, saturation and value at 100, and the RGB channels at 255.
        EXPECT_EQ(high, 359);
        GetScrollRange(TrimScrollBar(2), SB_CTL, &low, &high);
        EXPECT_EQ(high, 100);
        Click(RgbButton());
        EXPECT_EQ(TrimPanel.hsv, 0);
        EXPECT_EQ(FieldTexts(), (std::vector<std::string>{std::to_string(c.rgb[0]), std::to_string(c.rgb[1]),
                                                          std::to_string(c.rgb[2])}));
        GetScrollRange(TrimScrollBar(0), SB_CTL, &low, &high);
        EXPECT_EQ(high, 255);
    }
}

// The colour space, the bar, the value it starts from, the scroll code sent and the value
// expected.
struct StepCase {
    const char *name;
    bool hsv;
    int bar;
    int start;
    int code;
    int expected;
};

TEST_F(TrimPanelTest, SliderStepsStopAtTheLimits) {
    // A page is 16 and a line is 1: hue 300 goes to 316, while 350 + 16 = 366 stops at 359.
    const std::vector<StepCase> cases = {
        {"hue page right", true, 0, 300, SB_PAGERIGHT, 316},
        {"hue page right stops at 359", true, 0, 350, SB_PAGERIGHT, 359},
        {"hue page right at 359", true, 0, 359, SB_PAGERIGHT, 359},
        {"saturation page right stops at 100", true, 1, 90, SB_PAGERIGHT, 100},
        {"value line right stops at 100", true, 2, 100, SB_LINERIGHT, 100},
        {"red page right stops at 255", false, 0, 250, SB_PAGERIGHT, 255},
        {"green page left stops at 0", false, 1, 5, SB_PAGELEFT, 0},
        {"blue line left", false, 2, 5, SB_LINELEFT, 4},
        {"blue line left at 0", false, 2, 0, SB_LINELEFT, 0},
        {"thumb", false, 0, 5, SB_THUMBTRACK, 77},
        {"end of scroll changes nothing", false, 0, 5, SB_ENDSCROLL, 5},
    };
    AimAtTexture(2, 0);
    Click(DetailButton());
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Switches only when needed. The switch converts the three values, but the start value is
        // set after it and replaces the converted one.
        if (c.hsv != (TrimPanel.hsv != 0))
            Click(c.hsv ? HsvButton() : RgbButton());
        TrimSetValue(c.bar, c.start);
        // The 77 is the thumb position, which only the thumb code uses; the other rows show that
        // it is otherwise ignored. The handle in the last argument tells the panel which bar
        // moved.
        SendMessageA(panel_, WM_HSCROLL, MAKEWPARAM(c.code, 77), LPARAM(TrimScrollBar(c.bar)));
        EXPECT_EQ(TrimPanel.values[c.bar], c.expected);
        EXPECT_EQ(FieldText(c.bar), std::to_string(c.expected));
        EXPECT_EQ(GetScrollPos(TrimScrollBar(c.bar), SB_CTL), c.expected);
        // The bar's channel becomes the current field with each scroll message, including the one
        // that changes no value.
        EXPECT_EQ(TrimPanel.currentField, c.bar);
    }
}

TEST_F(TrimPanelTest, TypedValuesAreClampedAndTheTextStaysUntilEnter) {
    AimAtTexture(2, 0);
    Click(DetailButton());
    HWND red = TrimField(0);
    SetFocus(red);
    // Selects the whole text, so the typed digits replace it instead of being added to it.
    SendMessageA(red, EM_SETSEL, 0, -1);
    TestTypeText("300");
    // A typed number is applied after a short pause; the clock is moved by hand, so the test does
    // not wait.
    TestAdvanceClock(20);
    // The clamped 255 is already in the values and the swatch while the field still shows 300;
    // Enter is what brings the text into line.
    EXPECT_EQ(TrimPanel.values[0], 255);
    EXPECT_EQ(FieldText(0), "300") << "the typed text stays while typing";
    EXPECT_EQ(TrimPanel.swatch, 0x00FF0000u);
    TestKey(VK_RETURN);
    EXPECT_EQ(FieldText(0), "255");
    // Letters are swallowed; Tab goes on to the next field, from the last back to the first.
    TestTypeText("x");
    EXPECT_EQ(FieldText(0), "255");
    TestKey(VK_TAB);
    EXPECT_EQ(GetFocus(), TrimField(1));
    // Focus is on the second field here, so two more Tabs pass the third and come back to the
    // first.
    TestKey(VK_TAB);
    TestKey(VK_TAB);
    EXPECT_EQ(GetFocus(), TrimField(0));
}

TEST_F(TrimPanelTest, ColourFieldsShowWithTheirViewDragAndTakeNoMinus) {
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(IsWindowVisible(TrimField(i))) << i;
    AimAtTexture(2, 0);
    Click(DetailButton());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsWindowVisible(TrimField(i))) << i;
    TrimSetValue(1, 100);
    HWND green = TrimField(1);
    SendMessageA(green, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // The press alone makes the field current, before any movement.
    EXPECT_EQ(TrimPanel.currentField, 1);
    SendMessageA(green, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 6));
    SendMessageA(green, WM_LBUTTONUP, 0, MAKELPARAM(20, 6));
    // A drag adds the way to the right and the way up: 10 + 4 turns 100 into 114.
    EXPECT_EQ(TrimPanel.values[1], 114);
    EXPECT_EQ(FieldText(1), "114");
    // The minus is not typed; it applies what the field holds.
    SetFocus(green);
    SendMessageA(green, EM_SETSEL, 0, -1);
    // The whole text is selected, so the 7 replaces the 114. The minus that follows must leave no
    // character behind, as these values are never negative.
    SendMessageA(green, WM_CHAR, '7', 0);
    SendMessageA(green, WM_CHAR, '-', 0);
    EXPECT_EQ(FieldText(1), "7");
    TestAdvanceClock(20);
    TestPumpUntilIdle();
    EXPECT_EQ(TrimPanel.values[1], 7);
    // A right click is swallowed; the number stays.
    SendMessageA(green, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(FieldText(1), "7");
}

TEST_F(TrimPanelTest, EyedropperPicksAScreenColourThenEscTurnsItOffAndASecondEscCancels) {
    // Something to pick: a coloured square on the main window.
    HDC dc = GetDC(main_);
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    const RECT square{100, 100, 140, 140};
    FillRect(dc, &square, brush);
    DeleteObject(brush);
    ReleaseDC(main_, dc);
    AimAtTexture(2, 0x00445566);
    Click(DetailButton());
    ASSERT_EQ(TrimPanel.view, kTrimColorView);
    const RECT panel = WindowRect(panel_);
    // The top 42 rows are left out of the pointer's area, so the bar's buttons cannot be reached
    // while a view is open.
    EXPECT_EQ(Clip().top, panel.top + 42) << "the detail view holds the pointer below the bar's buttons";
    EXPECT_EQ(Clip().bottom, panel.bottom);

    Click(EyedropperButton());
    ASSERT_EQ(TrimPanel.eyedropper, 1);
    // With the capture, the panel also gets clicks outside its own window, which picking a colour
    // from the screen needs.
    EXPECT_EQ(GetCapture(), panel_);
    // The expected colour is read from the screen before the click, so the test compares with what
    // is really shown there.
    const uint32_t seen = TestScreenPixel(120, 120);
    Click(POINT{120, 120});
    EXPECT_EQ(TrimPanel.eyedropper, 1) << "a pick leaves the eyedropper on";
    EXPECT_EQ(TrimPanel.swatch, seen);
    EXPECT_EQ(FieldTexts(),
              (std::vector<std::string>{std::to_string(seen >> 16 & 0xFF), std::to_string(seen >> 8 & 0xFF),
                                        std::to_string(seen & 0xFF)}));
    ExpectTarget(2, 0x00445566, "nothing written before Apply");

    // Esc undoes one layer at a time: the eyedropper with its capture first, and only with the
    // eyedropper off does it cancel the view.
    TestKey(VK_ESCAPE);
    EXPECT_EQ(TrimPanel.eyedropper, 0);
    EXPECT_EQ(TrimPanel.view, kTrimColorView) << "the first Esc only ends the eyedropper";
    EXPECT_NE(GetCapture(), panel_);
    // The pointer is held in the detail view's area again once the eyedropper is off.
    EXPECT_EQ(Clip().top, panel.top + 42);

    TestKey(VK_ESCAPE);
    EXPECT_EQ(TrimPanel.view, kTrimBarView);
    ExpectTarget(2, 0x00445566, "cancelled");
    EXPECT_EQ(TrimPanel.swatch, 0u) << "leaving by Cancel resets the swatch";
}

TEST_F(TrimPanelTest, EyedropperPicksInHsv) {
    AimAtTexture(2, 0);
    // The view opens in RGB, so the switch has to come before the pick to have the picked colour
    // shown as HSV.
    Click(DetailButton());
    Click(HsvButton());
    HDC dc = GetDC(main_);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    const RECT square{100, 100, 140, 140};
    FillRect(dc, &square, brush);
    DeleteObject(brush);
    ReleaseDC(main_, dc);
    Click(EyedropperButton());
    Click(POINT{120, 120});
    // Pure red is hue 0 with full saturation and value. The swatch stays packed RGB whatever the
    // fields show, and that is what Apply writes.
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"0", "100", "100"}));
    EXPECT_EQ(TrimPanel.swatch, 0x00FF0000u);
    // A second click on the button turns the eyedropper off, after which the click on Apply is an
    // ordinary one again.
    Click(EyedropperButton());
    EXPECT_EQ(TrimPanel.eyedropper, 0);
    Click(ApplyButton());
    ExpectTarget(2, 0x00FF0000, "applied");
}

TEST_F(TrimPanelTest, ViewsResizeThePanelAndHoldThePointer) {
    AimAtTexture(1, 0);
    Click(DetailButton());
    RECT r = WindowRect(panel_);
    // Only the height changes when a view opens; the top left corner stays where the bar had it.
    EXPECT_EQ(r.left, kPanelX);
    EXPECT_EQ(r.top, kPanelY);
    EXPECT_EQ(r.bottom - r.top, 218);
    // Opening the style view confines the pointer just as the colour view does, although it has no
    // fields.
    EXPECT_EQ(Clip().top, r.top + 42);
    EXPECT_FALSE(IsWindowVisible(TrimField(0))) << "the style view has no fields";
    Click(ApplyButton());
    r = WindowRect(panel_);
    EXPECT_EQ(r.bottom - r.top, 50);
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0)) << "the bar frees the pointer";
    Choose(kTrimItemColr);
    EXPECT_TRUE(IsWindowVisible(TrimField(0)));
    EXPECT_TRUE(IsWindowVisible(TrimScrollBar(2)));
    Click(CancelButton());
    // Cancel must hide the fields with their view, since they are windows of their own and would
    // otherwise stay over the bar.
    EXPECT_FALSE(IsWindowVisible(TrimField(0)));
}

TEST_F(TrimPanelTest, TheListHoldsThePointerAndClosesOnEscOrRightClick) {
    AimAtTexture(1, 0x00FF0000);
    // Runs twice, closing the list with Esc first and with a right click second; neither may count
    // as a choice.
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how ? "right click" : "Esc");
        Click(ModeButton());
        HWND list = TrimListWindow();
        ASSERT_NE(list, HWND(0));
        EXPECT_EQ(ConfinedCursorWindow(), list);
        const RECT r = WindowRect(list);
        EXPECT_EQ(r.left, kPanelX + 13);
        // The list starts where the mode button ends, 10 + 30 = 40 below the panel's top, and its
        // height is three rows of 30.
        EXPECT_EQ(r.top, kPanelY + 40);
        EXPECT_EQ(r.right - r.left, 191);
        EXPECT_EQ(r.bottom - r.top, 90);
        WNDCLASSA wc{};
        // Asks the system whether the list's window class exists; the same question after closing
        // must be answered with no.
        EXPECT_TRUE(GetClassInfoA(0, "TrimDropBtnWnd", &wc));
        if (how)
            TestClick(ListItem(2).x, ListItem(2).y, 1);
        else
            TestKey(VK_ESCAPE);
        EXPECT_EQ(TrimListWindow(), HWND(0));
        EXPECT_FALSE(GetClassInfoA(0, "TrimDropBtnWnd", &wc)) << "registered only while open";
        EXPECT_EQ(TrimPanel.view, kTrimBarView);
        EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
        ExpectTarget(1, 0x00FF0000, "nothing chosen");
    }
}

TEST_F(TrimPanelTest, EachTargetGetsTheWrites) {
    ImageFillRecord *records[3] = {&ImgePanelWorkParams.fill, &BkgrPanelFill, &TxturePanelWorkFill};
    for (int target = 1; target <= 3; ++target) {
        SCOPED_TRACE(target);
        // All three records are cleared in each round, so a write left by the target before cannot
        // be taken for one of this round.
        for (ImageFillRecord *r : records)
            std::memset(r, 0, sizeof *r);
        AimTrimPanel(target, 0, 0x00ABCDEF);
        TestPumpUntilIdle();
        Choose(kTrimItemGrad);
        // Style 8 has a code other than 0, so the chosen target differs from the cleared records
        // in both mode and code.
        Click(StyleButton(8));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(records[i]->trimMode, i + 1 == target ? 1 : 0) << "record " << i + 1;
            EXPECT_EQ(records[i]->trimCode, i + 1 == target ? kCodes[7] : 0u) << "record " << i + 1;
        }
        // Ends the view before the panel is aimed at the next record.
        Click(ApplyButton());
    }
}

TEST_F(TrimPanelTest, LoadingFromARecordAimsAtTheRecordsOwner) {
    ImageFillRecord *records[3] = {&ImgePanelWorkParams.fill, &BkgrPanelFill, &TxturePanelWorkFill};
    for (int target = 1; target <= 3; ++target) {
        SCOPED_TRACE(target);
        ImageFillRecord *r = records[target - 1];
        // The background gets a plain colour and the other two a style, so each round also changes
        // what the panel has to load.
        r->trimMode = int16_t(target == 2 ? 2 : 1);
        r->trimCode = target == 2 ? 0x00123456u : kCodes[target];
        // Only the record's address is passed; which target it belongs to has to follow from that
        // address.
        LoadTrimWndFromImageParams(r);
        TestPumpUntilIdle();
        EXPECT_EQ(TrimTarget, target);
        EXPECT_EQ(TrimPanel.mode, r->trimMode);
        EXPECT_EQ(TrimPanel.code, r->trimCode);
        EXPECT_TRUE(IsWindowVisible(panel_));
    }
    // A record of no panel of its own leaves the target; null changes nothing.
    ImageFillRecord other{};
    other.trimMode = 1;
    other.trimCode = kCodes[9];
    LoadTrimWndFromImageParams(&other);
    // The mode and code of the foreign record are loaded, but later writes still go to the
    // texture, the last target set.
    EXPECT_EQ(TrimTarget, 3);
    EXPECT_EQ(TrimPanel.code, kCodes[9]);
    LoadTrimWndFromImageParams(nullptr);
    EXPECT_EQ(TrimPanel.code, kCodes[9]);
}

// Aims the panel at the background while a style view is still open on the texture. The snapshot
// belongs to the old target and must be dropped, not written to either record.
TEST_F(TrimPanelTest, AimingAgainWithAViewOpenLeavesTheOldSnapshotBehind) {
    AimAtTexture(0, 0);
    Choose(kTrimItemGrad);
    Click(StyleButton(5));
    ExpectTarget(1, kCodes[4], "style 5 on the texture");
    BkgrPanelFill.trimMode = 2;
    BkgrPanelFill.trimCode = 0x00010203;
    // The second target already holds this mode and code, so any write from the old view would
    // change them visibly.
    AimTrimPanel(2, 2, 0x00010203);
    TestPumpUntilIdle();
    EXPECT_EQ(TrimPanel.view, kTrimBarView);
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    // With no view open Esc has nothing to restore; a snapshot still in force would put the
    // texture's mode 0 into the background here.
    TestKey(VK_ESCAPE);
    EXPECT_EQ(BkgrPanelFill.trimMode, 2);
    EXPECT_EQ(BkgrPanelFill.trimCode, 0x00010203u) << "the texture's snapshot never reaches the background";
    ExpectTarget(1, kCodes[4], "the texture keeps its style");
}

TEST_F(TrimPanelTest, HidingThePanelEndsAnOpenViewAndFreesThePointer) {
    AimAtTexture(2, 0);
    Click(DetailButton());
    Click(EyedropperButton());
    ASSERT_EQ(GetCapture(), panel_);
    // Hides the panel without Apply or Cancel, in the state that holds most: an open view, the
    // eyedropper and the mouse capture. Left in place, the capture would keep sending clicks to an
    // invisible window.
    ShowWindow(panel_, SW_HIDE);
    TestPumpUntilIdle();
    EXPECT_NE(GetCapture(), panel_);
    EXPECT_EQ(TrimPanel.eyedropper, 0);
    EXPECT_EQ(TrimPanel.view, kTrimBarView);
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    const RECT r = WindowRect(panel_);
    // The window is back at the bar's height, so the next time it is shown it does not start with
    // the size of the old view.
    EXPECT_EQ(r.bottom - r.top, 50);
}

} // namespace
