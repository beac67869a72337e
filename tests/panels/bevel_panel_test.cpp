// The bevel panel: values clamped into the picture panel's working bevel from typing, spins,
// scroll bars and drags; the style buttons and their looks; Apply, Cancel and Esc with the
// snapshot, the pointer hold and the focus; and the pixels of a bevelled picture after each
// style, drawn by the picture renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "pages/timing_popup.h"
#include "panels/bevel_panel.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/picture_renderer.h"
#include "tests/platform/headless_fixture.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

// The screen position the panel takes when the main window stands at 0,0. Clicks and control
// positions are worked out from these two numbers, so they must change together with the panel's
// own place.
constexpr int kPanelX = 730, kPanelY = 271;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Keys that reached the canvas window, in order. It is global because a window procedure has no
// access to the test object, so a test has to clear it before use.
std::vector<UINT> CanvasKeys;
LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN)
        CanvasKeys.push_back(UINT(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

// The panel on a stand-in main window, with a stand-in picture panel that takes the focus.
class BevelPanelHost {
  public:
    // The main window comes first, because the picture panel and the bevel panel are created under
    // it. It is a borderless popup at 0,0, so positions inside it are also screen positions.
    void Start() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "BevelTestMain";
        // The result is not checked: Start runs for each test, and an earlier one may already have
        // registered the class.
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "BevelTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        picturePanel_ = CreateWindowExA(0, "BevelTestMain", "", WS_CHILD | WS_VISIBLE, 730, 73, 286, 200,
                                        main_, 0, 0, nullptr);
        // PanelWindows is shared by the whole program, so its two entries are kept here for Stop
        // to put back.
        savedPicturePanel_ = PanelWindows[kPanelImgeWnd];
        savedBevelPanel_ = PanelWindows[kPanelBevelWnd];
        PanelWindows[kPanelImgeWnd] = picturePanel_;
        // Zeroing before the defaults are set leaves nothing from an earlier test in the record,
        // even in members the initialiser might not write.
        std::memset(&ImgePanelWorkParams, 0, sizeof ImgePanelWorkParams);
        InitImageObjectParams(&ImgePanelWorkParams);
        KeepTypedText = 0;
        RegisterBevelWnd(0);
        panel_ = CreateBevelWnd(0, main_);
        PanelWindows[kPanelBevelWnd] = panel_;
    }
    // A test may end with the panel still open, so the pointer is freed first. Destroying the main
    // window takes the windows created under it along.
    void Stop() {
        ConfineCursorToWindow(0);
        PanelWindows[kPanelImgeWnd] = savedPicturePanel_;
        PanelWindows[kPanelBevelWnd] = savedBevelPanel_;
        DestroyWindow(main_);
    }
    // Opens the panel and handles the waiting messages, so that a test reads the fields, bars and
    // pointer hold in their settled state.
    void Open() {
        BevelPanelOpen();
        TestPumpUntilIdle();
    }
    // A click in the middle of a button, in screen coordinates.
    void Click(int id) {
        // Ids count from 1 and the table from 0, so id 3 is row 2. The point is based on the
        // panel's first place and would miss after the panel has been dragged.
        const ButtonEntry &b = BevelPanelButtons()[id - 1];
        TestClick(kPanelX + b.x + b.width / 2, kPanelY + b.y + b.height / 2);
        TestPumpUntilIdle();
    }
    HWND main_ = 0, picturePanel_ = 0, panel_ = 0, savedPicturePanel_ = 0, savedBevelPanel_ = 0;
};

class BevelPanelTest : public HeadlessTest, public BevelPanelHost {
  protected:
    // A failed assertion here skips the test body, but TearDown still runs. Teardown goes in
    // reverse, so the windows are gone before the base fixture closes down.
    void SetUp() override {
        HeadlessTest::SetUp();
        Start();
        ASSERT_NE(panel_, HWND(0));
    }
    void TearDown() override {
        Stop();
        HeadlessTest::TearDown();
    }
    static std::string Text(int field) {
        char text[32] = {};
        GetWindowTextA(BevelPanelField(field), text, sizeof text);
        return text;
    }
    // Reads a value straight from the working record, past the panel, so a test can tell what is
    // stored from what is shown. The array is in field order: 0..2 transparency, 3..5 shade, 6..9
    // the four edges, 10..12 the inner colour. The number is not checked and must lie in 0..12.
    static int16_t Stored(int field) {
        const BevelRecord &b = ImgePanelWorkParams.bevel;
        const int16_t values[kBevelFieldCount] = {
            b.transparencyStart, b.transparencyEnd, b.innerTransparency, b.shadeStart, b.shadeEnd,
            b.innerShade,        b.leftShade,       b.topShade,          b.rightShade, b.bottomShade,
            b.innerRed,          b.innerGreen,      b.innerBlue};
        return values[field];
    }
    // Types into the field (its text selected first) and lets the typing timer run.
    static void Type(int field, const char *keys) {
        HWND edit = BevelPanelField(field);
        SetFocus(edit);
        // Selecting all the text makes the first key replace the old number instead of adding to
        // it.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        for (const char *k = keys; *k; ++k)
            SendMessageA(edit, WM_CHAR, WPARAM(BYTE(*k)), 1);
        // A typed number is stored when the typing timer fires, not on each key, so the clock is
        // moved on and the messages are then handled. No Enter is sent, so the field may go on
        // showing what was typed.
        TestAdvanceClock(15);
        TestPumpUntilIdle();
    }
    // Clicks the up (+1) or down (-1) half of spin control k (field 6 + k).
    static void Spin(int k, int dir) {
        RECT r;
        ASSERT_TRUE(GetWindowRect(BevelPanelSpin(k), &r));
        const int x = (r.left + r.right) / 2;
        // Aims a quarter of the height in from the top or bottom, well away from the line between
        // the halves. For a spin from 100 to 120, up clicks at 105 and down at 114.
        const int y = dir > 0 ? r.top + (r.bottom - r.top) / 4 : r.bottom - (r.bottom - r.top) / 4 - 1;
        TestClick(x, y);
        TestPumpUntilIdle();
    }
    static int BarPos(int bar) { return GetScrollPos(BevelPanelBar(bar), SB_CTL); }
};

// The working record already holds its defaults at this point, yet the fields show 0: the panel
// takes the values over only when it is opened.
TEST_F(BevelPanelTest, CreatedHiddenInItsPlaceShowingZeros) {
    EXPECT_FALSE(IsWindowVisible(panel_));
    RECT r;
    GetWindowRect(panel_, &r);
    EXPECT_EQ(r.left, kPanelX);
    EXPECT_EQ(r.top, kPanelY);
    EXPECT_EQ(r.right - r.left, 286);
    EXPECT_EQ(r.bottom - r.top, 450);
    for (int i = 0; i < kBevelFieldCount; ++i)
        EXPECT_EQ(Text(i), "0") << "field " << i;
    const BevelRecord zero{};
    EXPECT_EQ(std::memcmp(&BevelPanelSnapshot(), &zero, sizeof zero), 0);
    // Button ids start at 1, so 0 can stand for no selected style.
    EXPECT_EQ(BevelPanelCurrentStyle(), 0);
    for (int k = 0; k < kBevelSpinCount; ++k)
        EXPECT_EQ(GetDlgItem(panel_, kBevelSpinFirstId + k), BevelPanelSpin(k));
}

// Each control where its row of the table is: fields 0..5 (ids 9..14), the scroll bars (15..20)
// and fields 6..12 (21..27) with their spins on their right edge.
TEST_F(BevelPanelTest, ControlsStandOnTheirRows) {
    // Turns a control's screen rectangle into one relative to the panel, which is how the button
    // table gives its positions.
    auto place = [&](HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        return RECT{r.left - kPanelX, r.top - kPanelY, r.right - kPanelX, r.bottom - kPanelY};
    };
    const ButtonEntry *rows = BevelPanelButtons();
    for (int field = 0; field < kBevelFieldCount; ++field) {
        // The ids of the fields are in two runs with the scroll bars between them, and the table
        // counts from 0. Field 0 has id 9 and row 8; field 6 has id 21 and row 20.
        const ButtonEntry &row =
            rows[(field < 6 ? kBevelFirstFieldId + field : kBevelFirstSpinFieldId + field - 6) - 1];
        const RECT r = place(BevelPanelField(field));
        EXPECT_EQ(r.left, row.x) << "field " << field;
        EXPECT_EQ(r.top, row.y) << "field " << field;
        if (field >= kBevelFirstSpinField) {
            const RECT s = place(BevelPanelSpin(field - kBevelFirstSpinField));
            EXPECT_EQ(s.right, row.x + row.width) << "spin of field " << field;
            EXPECT_EQ(s.top, row.y) << "spin of field " << field;
        }
    }
    for (int bar = 0; bar < kBevelBarCount; ++bar) {
        const ButtonEntry &row = rows[kBevelFirstBarId + bar - 1];
        const RECT r = place(BevelPanelBar(bar));
        EXPECT_EQ(r.left, row.x) << "bar " << bar;
        EXPECT_EQ(r.top, row.y) << "bar " << bar;
        EXPECT_EQ(r.right - r.left, 128) << "bar " << bar;
    }
}

TEST_F(BevelPanelTest, NewPictureShowsItsDefaults) {
    Open();
    EXPECT_TRUE(IsWindowVisible(panel_));
    const BevelRecord &b = ImgePanelWorkParams.bevel;
    EXPECT_EQ(b.profile, 2);
    EXPECT_EQ(b.width, 0);
    // The profile counts from 0 and the style buttons start at id 3, so profile 2 belongs to
    // button 5.
    EXPECT_EQ(BevelPanelCurrentStyle(), kBevelFirstStyle + 2) << "BEVL3 selected";
    const char *const shown[kBevelFieldCount] = {"0",  "0",   "0",   "-100", "100", "0", "10",
                                                 "20", "-10", "-20", "0",    "0",   "0"};
    for (int i = 0; i < kBevelFieldCount; ++i)
        EXPECT_EQ(Text(i), shown[i]) << "field " << i;
    EXPECT_EQ(BarPos(3), -100);
    EXPECT_EQ(BarPos(4), 100);
    // Opening copies the working bevel into the snapshot, which is what Cancel and Esc later put
    // back.
    EXPECT_EQ(std::memcmp(&BevelPanelSnapshot(), &b, sizeof b), 0);
    RECT held, window;
    GetClipCursor(&held);
    GetWindowRect(panel_, &window);
    EXPECT_TRUE(EqualRect(&held, &window)) << "the pointer is held in the panel";
}

TEST_F(BevelPanelTest, ValuesAreClampedAndStored) {
    Open();
    struct Case {
        int field, value, stored;
    };
    // Fields 0..2 take 0..255 and the others -255..255. So -5 becomes 0 in field 0, while -1 stays
    // -1 in field 5.
    const Case cases[] = {{0, -5, 0},  {1, 300, 255}, {2, 128, 128},   {3, -300, -255}, {4, 999, 255},
                          {5, -1, -1}, {6, 256, 255}, {9, -256, -255}, {10, 17, 17},    {12, -40, -40}};
    for (const Case &c : cases) {
        // Sets a value other than the expected one first, so that the next call is a real change.
        // Without it, field 0 would already hold 0 when -5 is clamped to 0, and no refresh would
        // be counted.
        BevelPanelSetValue(c.field, c.stored == 1 ? 2 : 1);
        const int before = BevelPanelOwnerRefreshes();
        EXPECT_EQ(BevelPanelSetValue(c.field, c.value), c.stored) << "field " << c.field;
        EXPECT_EQ(Stored(c.field), c.stored) << "field " << c.field;
        EXPECT_EQ(Text(c.field), std::to_string(c.stored)) << "field " << c.field;
        // Only the first six fields have a scroll bar, and bar and field share the same number.
        if (c.field < kBevelBarCount) {
            EXPECT_EQ(BarPos(c.field), c.stored) << "bar " << c.field;
        }
        EXPECT_EQ(BevelPanelOwnerRefreshes(), before + 1) << "the picture panel shows the change";
        // The same value again changes nothing and asks for no redraw.
        BevelPanelSetValue(c.field, c.stored);
        EXPECT_EQ(BevelPanelOwnerRefreshes(), before + 1) << "field " << c.field;
    }
    // A field number outside 0..12 hands the value back.
    EXPECT_EQ(BevelPanelSetValue(13, 5), 5) << "no such field";
    EXPECT_EQ(BevelPanelSetValue(-1, 5), 5);
}

TEST_F(BevelPanelTest, TypedMinus300StoresMinus255AndKeepsTheTextUntilEnter) {
    Open();
    // Text and record may differ while the user types: the field still reads -300 when the record
    // and the bar already hold -255. Rewriting the text at that moment would disturb the typing.
    Type(3, "-300");
    EXPECT_EQ(Stored(3), -255);
    EXPECT_EQ(Text(3), "-300") << "the timer does not rewrite the field";
    EXPECT_EQ(KeepTypedText, 0) << "the kept text is used up";
    EXPECT_EQ(BarPos(3), -255);
    // Enter goes in as a character, and it makes the field show the stored, clamped number.
    SendMessageA(BevelPanelField(3), WM_CHAR, VK_RETURN, 1);
    EXPECT_EQ(Text(3), "-255");
    // Losing the focus shows the stored value too.
    Type(6, "-300");
    EXPECT_EQ(Stored(6), -255);
    EXPECT_EQ(Text(6), "-300");
    SetFocus(panel_);
    EXPECT_EQ(Text(6), "-255");
}

TEST_F(BevelPanelTest, MinusOnlyOutsideTheTransparencyFieldsAndNoLetters) {
    Open();
    for (int field = 0; field < kBevelFieldCount; ++field) {
        BevelPanelSetValue(field, 0);
        Type(field, "-7x");
        // The x is refused everywhere, the minus only in fields 0..2, so the same keys give 7
        // there and -7 elsewhere. As the timer leaves the text alone, the text check shows that
        // the keys were refused on entry, not cleaned up later.
        const int expected = field <= 2 ? 7 : -7;
        EXPECT_EQ(Stored(field), expected) << "field " << field;
        EXPECT_EQ(Text(field), std::to_string(expected)) << "field " << field;
    }
}

TEST_F(BevelPanelTest, OneSpinClickIsOneStep) {
    Open();
    for (int k = 0; k < kBevelSpinCount; ++k) {
        const int field = kBevelFirstSpinField + k;
        // From 5, one click up gives 6 and two clicks down give 4. A click that counted twice, for
        // example by repeating, would miss these numbers.
        BevelPanelSetValue(field, 5);
        Spin(k, +1);
        EXPECT_EQ(Stored(field), 6) << "spin " << k;
        EXPECT_EQ(Text(field), "6");
        Spin(k, -1);
        Spin(k, -1);
        EXPECT_EQ(Stored(field), 4) << "spin " << k;
    }
    BevelPanelSetValue(6, 255);
    Spin(0, +1);
    EXPECT_EQ(Stored(6), 255) << "the spin stops at the top of the range";
}

TEST_F(BevelPanelTest, ScrollBarsStepAndClamp) {
    Open();
    struct Case {
        int bar, start;
        UINT code;
        int thumb, stored;
    };
    // A line step is 1 and a page step 10, so 15 goes to 5 and 250 stops at 255. Thumb positions
    // arrive as 16 bits and are read as signed: 65536 - 200 means -200, and 65536 - 9 means -9,
    // which bar 0 clamps to 0. The end-of-scroll code leaves the value alone.
    const Case cases[] = {
        {0, 10, SB_LINERIGHT, 0, 11},       {0, 0, SB_LINELEFT, 0, 0},
        {1, 250, SB_PAGERIGHT, 0, 255},     {2, 15, SB_PAGELEFT, 0, 5},
        {3, -250, SB_PAGELEFT, 0, -255},    {4, 0, SB_THUMBTRACK, 65536 - 200, -200},
        {5, 0, SB_THUMBPOSITION, 120, 120}, {0, 3, SB_THUMBPOSITION, 65536 - 9, 0},
        {5, 7, SB_ENDSCROLL, 0, 7},
    };
    for (const Case &c : cases) {
        BevelPanelSetValue(c.bar, c.start);
        // Scroll messages go to the parent window; the handle in the last argument tells it which
        // bar moved.
        SendMessageA(panel_, WM_HSCROLL, MAKEWPARAM(c.code, c.thumb), LPARAM(BevelPanelBar(c.bar)));
        EXPECT_EQ(Stored(c.bar), c.stored) << "bar " << c.bar << " code " << c.code;
        EXPECT_EQ(BarPos(c.bar), c.stored);
        EXPECT_EQ(Text(c.bar), std::to_string(c.stored));
    }
}

TEST_F(BevelPanelTest, DraggingInAFieldAddsRightAndUp) {
    Open();
    BevelPanelSetValue(7, 20);
    HWND edit = BevelPanelField(7);
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 10));
    // From 5,10 to 15,5 is 10 to the right and 5 up, so 20 becomes 35.
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 5));
    EXPECT_EQ(Stored(7), 35);
    // 65531 is -5 as a signed 16-bit coordinate, a point left of the field. Read as unsigned it
    // would be a huge step to the right. The value drops by 20, from 35 to 15.
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(65531, 5)); // 20 to the left
    EXPECT_EQ(Stored(7), 15);
    SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(65531, 5));
    // The button flag is still set in this move, so the drag has to end through the button-up
    // message and not through the flag.
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
    EXPECT_EQ(Stored(7), 15) << "the drag ended";
}

TEST_F(BevelPanelTest, TabGoesRoundTheThirteenFields) {
    Open();
    for (int field = 0; field < kBevelFieldCount; ++field) {
        SetFocus(BevelPanelField(field));
        SendMessageA(BevelPanelField(field), WM_CHAR, VK_TAB, 1);
        // The remainder closes the ring: from field 12, 13 % 13 leads back to field 0.
        EXPECT_EQ(GetFocus(), BevelPanelField((field + 1) % kBevelFieldCount)) << "from field " << field;
    }
}

TEST_F(BevelPanelTest, StyleButtonsStoreTheStyle) {
    Open();
    // Style 2 is selected on opening, but the loop has chosen 0 and 1 before it gets there, so the
    // first click of each round is a real change and must cost exactly one refresh.
    for (int style = 0; style < 6; ++style) {
        const int id = kBevelFirstStyle + style;
        const int before = BevelPanelOwnerRefreshes();
        Click(id);
        EXPECT_EQ(ImgePanelWorkParams.bevel.profile, style);
        EXPECT_EQ(BevelPanelCurrentStyle(), id);
        EXPECT_EQ(BevelPanelButtons()[id - 1].state, 1u);
        EXPECT_EQ(BevelPanelButtonLook(id), 2) << "the selected style shows S";
        const int after = BevelPanelOwnerRefreshes();
        EXPECT_EQ(after, before + 1) << "style " << style;
        Click(id);
        EXPECT_EQ(BevelPanelOwnerRefreshes(), after) << "the current style does nothing";
    }
    // The loop stops short of the last style, because that one was clicked last and is still
    // selected.
    for (int id = kBevelFirstStyle; id < kBevelLastStyle; ++id)
        EXPECT_EQ(BevelPanelButtons()[id - 1].state, 0u) << "one style at a time";
}

TEST_F(BevelPanelTest, PressingOffAndBackOnAStyleButton) {
    Open();
    const ButtonEntry &four = BevelPanelButtons()[kBevelFirstStyle + 3 - 1];
    // The second point lies on the panel but on none of the style buttons.
    const LPARAM on = MAKELPARAM(four.x + 5, four.y + 5), off = MAKELPARAM(5, 250);
    const int current = kBevelFirstStyle + 2;
    // While the button is held, the selected look moves to the pressed button and the current one
    // loses it; sliding off gives it back, and sliding on again repeats the change. The record
    // changes only on a release over the button, so a release elsewhere leaves profile 2.
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, on);
    EXPECT_EQ(BevelPanelButtonLook(kBevelFirstStyle + 3), 2);
    EXPECT_EQ(BevelPanelButtonLook(current), 0);
    SendMessageA(panel_, WM_MOUSEMOVE, MK_LBUTTON, off);
    EXPECT_EQ(BevelPanelButtonLook(kBevelFirstStyle + 3), 0);
    EXPECT_EQ(BevelPanelButtonLook(current), 2);
    SendMessageA(panel_, WM_MOUSEMOVE, MK_LBUTTON, on);
    EXPECT_EQ(BevelPanelButtonLook(kBevelFirstStyle + 3), 2);
    EXPECT_EQ(BevelPanelButtonLook(current), 0);
    SendMessageA(panel_, WM_MOUSEMOVE, MK_LBUTTON, off);
    SendMessageA(panel_, WM_LBUTTONUP, 0, off);
    EXPECT_EQ(ImgePanelWorkParams.bevel.profile, 2) << "released elsewhere: nothing chosen";
    EXPECT_EQ(BevelPanelCurrentStyle(), current);
    // Hover: F on a plain button, the selected one keeps S.
    SendMessageA(panel_, WM_MOUSEMOVE, 0, on);
    EXPECT_EQ(BevelPanelButtonLook(kBevelFirstStyle + 3), 1);
    const ButtonEntry &three = BevelPanelButtons()[current - 1];
    SendMessageA(panel_, WM_MOUSEMOVE, 0, MAKELPARAM(three.x + 5, three.y + 5));
    EXPECT_EQ(BevelPanelButtonLook(kBevelFirstStyle + 3), 0);
    EXPECT_EQ(BevelPanelButtonLook(current), 2);
}

TEST_F(BevelPanelTest, StyleFromADamagedDocumentIsKeptUntilOneIsPicked) {
    // Profiles run from 0 to 5, so 9 matches no button.
    ImgePanelWorkParams.bevel.profile = 9;
    Open();
    EXPECT_EQ(BevelPanelCurrentStyle(), 0);
    for (int id = kBevelFirstStyle; id <= kBevelLastStyle; ++id)
        EXPECT_EQ(BevelPanelButtons()[id - 1].state, 0u);
    // Forces another paint, because painting reads the record and must not replace a value it
    // cannot show. Otherwise merely opening the panel would alter the document.
    InvalidateRect(panel_, nullptr, TRUE);
    TestPumpUntilIdle();
    EXPECT_EQ(ImgePanelWorkParams.bevel.profile, 9);
    Click(kBevelFirstStyle + 1);
    EXPECT_EQ(ImgePanelWorkParams.bevel.profile, 1);
}

// Every word of the record, the width and the two spare words included, differs from the
// defaults; the edits touch what the panel can reach.
BevelRecord Distinct() {
    BevelRecord b{};
    int16_t *w = reinterpret_cast<int16_t *>(&b);
    // Treats the record as twenty 16-bit words with the values 3, 10, 17 and so on up to 136. All
    // lie within both field ranges, so clamping cannot alter them. A new member in the record
    // needs this count changed.
    for (int i = 0; i < 20; ++i)
        w[i] = int16_t(3 + 7 * i);
    // Set afterwards, because the pattern could give a number that is no style.
    b.profile = 4;
    return b;
}

// Needs the open panel, since it clicks a button. The fields get 200, 199, 198 and then -103 down
// to -112, none of which the starting record holds, and style 0 replaces 4. The last three words
// are written directly, to show that the snapshot covers more than the fields.
void EditEverything(BevelPanelHost &host) {
    for (int field = 0; field < kBevelFieldCount; ++field)
        BevelPanelSetValue(field, field <= 2 ? 200 - field : -(100 + field));
    host.Click(kBevelFirstStyle);
    ImgePanelWorkParams.bevel.width = 77; // the picture panel's own field
    ImgePanelWorkParams.bevel.reserved24 = 1;
    ImgePanelWorkParams.bevel.reserved32 = 2;
}

TEST_F(BevelPanelTest, CancelPutsAllTwentyWordsBackAndShowsThemOnThePicture) {
    const BevelRecord start = Distinct();
    ImgePanelWorkParams.bevel = start;
    Open();
    EditEverything(*this);
    ASSERT_NE(std::memcmp(&ImgePanelWorkParams.bevel, &start, sizeof start), 0);
    // Counted after the edits, so that the rise below can only come from Cancel.
    const int before = BevelPanelOwnerRefreshes();
    Click(kBevelCancel);
    EXPECT_EQ(std::memcmp(&ImgePanelWorkParams.bevel, &start, sizeof start), 0);
    EXPECT_GT(BevelPanelOwnerRefreshes(), before) << "the restored bevel reaches the picture";
    EXPECT_FALSE(IsWindowVisible(panel_));
    EXPECT_EQ(GetFocus(), picturePanel_);
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    RECT held;
    GetClipCursor(&held);
    // With no hold, the clip rectangle is the whole screen, 1024 wide here.
    EXPECT_EQ(held.right - held.left, 1024) << "the pointer is free";
}

TEST_F(BevelPanelTest, EscFromThePanelOrAFieldCancels) {
    // The second round opens the same panel again, so it also shows that a fresh snapshot is taken
    // at each opening.
    for (int fromField = 0; fromField < 2; ++fromField) {
        const BevelRecord start = Distinct();
        ImgePanelWorkParams.bevel = start;
        Open();
        EditEverything(*this);
        // Leaves an edited field with the focus. A field that loses the focus applies its number,
        // so Esc must still end with the snapshot in the record, whatever the closing does to the
        // field.
        Type(4, "12");
        HWND target = fromField ? BevelPanelField(4) : panel_;
        SetFocus(target);
        SendMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(std::memcmp(&ImgePanelWorkParams.bevel, &start, sizeof start), 0)
            << "from field " << fromField;
        EXPECT_FALSE(IsWindowVisible(panel_));
    }
}

TEST_F(BevelPanelTest, ApplyKeepsTheEditsAndALaterEscChangesNothing) {
    Open();
    Type(5, "-42");
    SetFocus(BevelPanelField(8));
    // Puts the text in without keys or timer, so 33 is only in the field. It reaches the record
    // when the field loses the focus on closing.
    SetWindowTextA(BevelPanelField(8), "33"); // typed, not yet applied
    Click(kBevelApply);
    EXPECT_FALSE(IsWindowVisible(panel_));
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    EXPECT_EQ(Stored(5), -42);
    EXPECT_EQ(Stored(8), 33) << "the field left on closing applies its number";
    const BevelRecord kept = ImgePanelWorkParams.bevel;
    EXPECT_NE(GetFocus(), panel_) << "the hidden panel does not keep the keyboard";
    for (int i = 0; i < kBevelFieldCount; ++i)
        EXPECT_NE(GetFocus(), BevelPanelField(i));
    // Sent straight to the hidden windows. The snapshot still differs from the edits, so an Esc
    // handled here as a Cancel would undo what was applied.
    SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageA(BevelPanelField(5), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(std::memcmp(&ImgePanelWorkParams.bevel, &kept, sizeof kept), 0);
}

TEST_F(BevelPanelTest, PaintShowsThePicturePanelsBevel) {
    Open();
    // Writes past the panel, as the picture panel might. The next paint has to bring the text, the
    // bar and the selected style into line with the record.
    ImgePanelWorkParams.bevel.topShade = 66;
    ImgePanelWorkParams.bevel.transparencyEnd = 44;
    ImgePanelWorkParams.bevel.profile = 5;
    InvalidateRect(panel_, nullptr, TRUE);
    TestPumpUntilIdle();
    EXPECT_EQ(Text(7), "66");
    EXPECT_EQ(Text(1), "44");
    EXPECT_EQ(BarPos(1), 44);
    EXPECT_EQ(BevelPanelCurrentStyle(), kBevelLastStyle);
}

TEST_F(BevelPanelTest, KeysReachTheCanvasButNotThoseThatEditTheNumber) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CanvasProc;
    wc.lpszClassName = "BevelTestCanvas";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "BevelTestCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, main_, 0,
                                  0, nullptr);
    const HWND savedCanvas = EditCanvasWindow;
    // The panel passes keys on to this window. The old handle is put back as soon as the keys are
    // sent, so that no later test meets the test canvas.
    EditCanvasWindow = canvas;
    CanvasKeys.clear();
    Open();
    HWND edit = BevelPanelField(3);
    for (UINT key : {UINT('A'), UINT(VK_DELETE), UINT(VK_LEFT), UINT(VK_F5), UINT(VK_BACK), UINT(VK_UP)})
        SendMessageA(edit, WM_KEYDOWN, key, 0);
    EditCanvasWindow = savedCanvas;
    // Delete, Backspace and the arrows stay with the field, since they edit or move within the
    // number; the letter and F5 go on to the canvas in the order pressed.
    EXPECT_EQ(CanvasKeys, (std::vector<UINT>{UINT('A'), UINT(VK_F5)}));
}

TEST_F(BevelPanelTest, TheHoldFollowsAPanelDrag) {
    const int savedDrag = PanelDragEnabled;
    PanelDragEnabled = 1;
    Open();
    // Grips the panel at a point clear of its buttons and pulls it 20 left and 10 up. The hold is
    // a fixed screen rectangle, so it must be set anew after the move, or the pointer would be
    // confined to the old place.
    TestMouseMove(kPanelX + 5, kPanelY + 250);
    TestMouseDown(kPanelX + 5, kPanelY + 250);
    TestMouseMove(kPanelX - 15, kPanelY + 240);
    TestMouseUp(kPanelX - 15, kPanelY + 240);
    TestPumpUntilIdle();
    PanelDragEnabled = savedDrag;
    RECT window, held;
    GetWindowRect(panel_, &window);
    GetClipCursor(&held);
    EXPECT_LT(window.left, kPanelX) << "the panel moved";
    EXPECT_TRUE(EqualRect(&window, &held)) << "the pointer is held where the panel is now";
}

TEST_F(BevelPanelTest, TipTextsFollowTheButtonIds) {
    LoadTooltipTextsFrom(0, (std::string(TAVIREX_FIXTURES) + "/../../data/SYS/TOOLTIP.TXT").c_str());
    const char *const expected[8] = {" Apply",        " Cancel",       " Bevel type 1", " Bevel type 2",
                                     " Bevel type 3", " Bevel type 4", " Bevel type 5", " Bevel type 6"};
    // Tip slots count from 0 and ids from 1, so Apply with id 1 uses slot 0.
    for (int id = kBevelApply; id <= kBevelLastStyle; ++id)
        EXPECT_STREQ(TooltipSlotText(kTooltipBevel, id - 1), expected[id - 1]) << "id " << id;
    // The texts are shared by the program, so they are dropped before the next test.
    ClearTooltipTexts();
}

// ---- Pixels --------------------------------------------------------------------------------
class BevelPanelPixelsTest : public EngineFolderTest, public BevelPanelHost {
  protected:
    // The pixel test needs the engine folder fixture instead of the plain headless one, which is
    // why the panel's set-up lives in a host class of its own that both fixtures share.
    BevelPanelPixelsTest() : EngineFolderTest("bevelpanel") {}
    void SetUp() override {
        EngineFolderTest::SetUp();
        Start();
        ASSERT_NE(panel_, HWND(0));
    }
    void TearDown() override {
        Stop();
        EngineFolderTest::TearDown();
    }
};

uint32_t PicturePixel(int x, int y) {
    // Each channel depends on the position, so a shifted or mirrored picture changes the hash. At
    // 10,4 the pixel is 0x140C0E. Within 120 x 80 the highest values are 238 and 237, so no
    // channel spills into the next.
    return uint32_t((x * 2) << 16 | (y * 3) << 8 | ((x ^ y) & 0xFF));
}

// FNV-1a over the 0xRRGGBB pixels of a w x h area, row by row.
uint64_t HashPixels(HDC dc, int w, int h) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // A COLORREF has red in its lowest byte, so each pixel is hashed as red, green, blue.
            // Another order would give other hashes for the same picture.
            for (int shift = 0; shift < 24; shift += 8) {
                hash ^= (c >> shift) & 0xFF;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

TEST_F(BevelPanelPixelsTest, EachStyleGivesItsOwnBevel) {
    constexpr int kW = 120, kH = 80;
    std::vector<uint32_t> bits(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            bits[size_t(y) * kW + x] = PicturePixel(x, y);
    HDC sourceDc = CreateCompatibleDC(0);
    HBITMAP sourceBitmap = CreateBitmap(kW, kH, 1, 32, bits.data());
    HGDIOBJ oldSource = SelectObject(sourceDc, sourceBitmap);
    ImageRecord picture{};
    ResetImageRecord(&picture);
    RECT whole{0, 0, kW, kH};
    // Copies the pixels into the picture record, which is released by FreeImageRecord at the end.
    ASSERT_EQ(L_ScreenCaptureBitmap(sourceDc, &picture.bitmap, &whole), KIT_SUCCESS);

    ImageObjectParams &params = ImgePanelWorkParams;
    // The crop takes in the whole picture. The bevel width has no field on this panel and starts
    // at 0, so it is set directly.
    params.fill.cropRight = kW;
    params.fill.cropBottom = kH;
    params.bevel.width = 14;
    Open();
    BevelPanelSetValue(0, 30);   // band transparency from 30 ...
    BevelPanelSetValue(1, 160);  // ... to 160
    BevelPanelSetValue(2, 20);   // inside
    BevelPanelSetValue(5, 15);   // inner brightness
    BevelPanelSetValue(11, -25); // inner green

    // One expected hash for each style, in profile order. They hold only for this picture, ground
    // and these settings; a change to any of them, or to the renderer's output, needs new values,
    // and a failure prints the hash it got.
    const uint64_t golden[6] = {0xec8c5978f5f7a900ull, 0xafe0c956b2a7ec6aull, 0x8cc6dbc80eebe873ull,
                                0x5742b367181133fcull, 0xed1f7ffa995f3f31ull, 0xa456b24b0cfb29b3ull};
    std::vector<uint64_t> seen;
    for (int style = 0; style < 6; ++style) {
        Click(kBevelFirstStyle + style);
        ASSERT_EQ(params.bevel.profile, style);
        HDC dc = CreateCompatibleDC(0);
        // Each style is drawn on a fresh ground of one colour. The band is partly transparent, so
        // pixels left from the previous style would show through and change the hash.
        std::vector<uint32_t> ground(size_t(kW) * kH, 0x00305070u);
        HBITMAP target = CreateBitmap(kW, kH, 1, 32, ground.data());
        HGDIOBJ old = SelectObject(dc, target);
        const RECT r{0, 0, kW - 1, kH - 1};
        // Draws from the same record the panel has just written, so the hash covers the way from
        // the click to the pixels.
        ASSERT_EQ(DrawImageObject(dc, &r, &params.fill, &params.bevel, 0, &picture, 0), 1);
        const uint64_t hash = HashPixels(dc, kW, kH);
        // The old bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a device context.
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        EXPECT_EQ(hash, golden[style]) << "style " << style << " 0x" << std::hex << hash;
        // Compares with each earlier style, so two styles that draw alike fail even if their
        // expected hashes were changed to match.
        for (uint64_t other : seen)
            EXPECT_NE(hash, other) << "style " << style;
        seen.push_back(hash);
    }
    FreeImageRecord(&picture);
    SelectObject(sourceDc, oldSource);
    DeleteObject(sourceBitmap);
    DeleteDC(sourceDc);
}

} // namespace
