// The picture adjustment panel: crop and adjustment clamps against the owner's picture size,
// crop of a record without a picture, typed, spun and dragged values, Apply and Cancel on both
// owners, the cursor confinement that follows the panel when it is dragged, and the background
// panel itself as the owner.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "pages/timing_popup.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/engine.h"
#include "render/surfaces.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Opens the adjustment panel over plain windows registered as its owners, or over the real
// background panel, then changes values through ImgAdjSetValue, typing, spin clicks and drags.
// ImgAdjPanelOpen(1) works on ImgePanelWorkParams.fill and 2 on BkgrPanelFill, and edits go
// straight into that record, so the tests read it while the panel is open. The record and the
// owner windows must be in place before the opening, because Cancel restores the bytes as they
// were then. PanelWindows and the cursor confinement are shared, so the fixtures set them back.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// These numbers are used in three places that must agree: the panel's own field argument, the
// index in Stored and the spin control ids from 200 up.
enum Field { kLeft, kTop, kRight, kBottom, kBrightness, kContrast, kHue, kSaturation };

// Crop edges are inclusive pixel positions, so a whole 200 x 100 picture is 0, 0, 199, 99. A
// non-empty path is what lets the crop move at all; the test without a picture clears it.
ImageFillRecord PictureFill(int left, int top, int right, int bottom) {
    ImageFillRecord r{};
    std::strcpy(r.path, "PICTURE.BMP");
    r.cropLeft = left;
    r.cropTop = top;
    r.cropRight = right;
    r.cropBottom = bottom;
    return r;
}

int Stored(const ImageFillRecord &r, int field) {
    // Listed in the order of Field; kBrightness maps to the record's intensity.
    const int values[] = {r.cropLeft,  r.cropTop,  r.cropRight, r.cropBottom,
                          r.intensity, r.contrast, r.hue,       r.saturation};
    return values[field];
}

class AdjustPanelTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "AdjTestParent";
        RegisterClassA(&wc);
        parent_ =
            CreateWindowExA(0, "AdjTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        // Both owners share one place and differ by handle, which is how the tests tell where the
        // focus returns.
        owners_[0] = CreateWindowExA(0, "AdjTestParent", "", WS_CHILD | WS_VISIBLE, 730, 73, 286, 200,
                                     parent_, 0, 0, nullptr);
        owners_[1] = CreateWindowExA(0, "AdjTestParent", "", WS_CHILD | WS_VISIBLE, 730, 73, 286, 200,
                                     parent_, 0, 0, nullptr);
        saved_[0] = PanelWindows[kPanelImgeWnd];
        saved_[1] = PanelWindows[kPanelBkgrWnd];
        // The panel finds its owner through PanelWindows, so the plain windows go in before it is
        // opened and the old handles come back in TearDown.
        PanelWindows[kPanelImgeWnd] = owners_[0];
        PanelWindows[kPanelBkgrWnd] = owners_[1];
        std::memset(&ImgePanelWorkParams, 0, sizeof ImgePanelWorkParams);
        std::memset(&BkgrPanelFill, 0, sizeof BkgrPanelFill);
        // The size that limits the crop for the picture owner: right stops at 199 and bottom at
        // 99.
        ImgePanelPictureWidth = 200;
        ImgePanelPictureHeight = 100;
        KeepTypedText = 0;
        RegisterImgAdjWnd(0);
        panel_ = CreateImgAdjWnd(0, parent_);
        ASSERT_NE(panel_, 0u);
        EXPECT_FALSE(IsWindowVisible(panel_)) << "created hidden";
        TestPumpUntilIdle();
    }
    void TearDown() override {
        PanelDragEnabled = 0;
        // Lifted before the parent is destroyed, so the cursor is not left confined to a window
        // that is gone.
        ConfineCursorToWindow(0);
        PanelWindows[kPanelImgeWnd] = saved_[0];
        PanelWindows[kPanelBkgrWnd] = saved_[1];
        ImgePanelPictureWidth = ImgePanelPictureHeight = 0;
        DestroyWindow(parent_);
        HeadlessTest::TearDown();
    }
    // Opens the panel on the picture panel's fill.
    void OpenOnPicture(const ImageFillRecord &fill) {
        ImgePanelWorkParams.fill = fill;
        ImgAdjPanelOpen(1);
        TestPumpUntilIdle();
    }
    HWND Spin(int field) { return GetDlgItem(panel_, 200 + field); }
    // The up-down control knows its edit field as its buddy, so the edit is reached from the spin
    // id and needs no id of its own.
    HWND Edit(int field) { return HWND(SendMessageA(Spin(field), UDM_GETBUDDY, 0, 0)); }
    std::string Text(int field) {
        char text[32] = {};
        GetWindowTextA(Edit(field), text, sizeof text);
        return text;
    }
    void Type(int field, const char *keys) {
        HWND edit = Edit(field);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        for (const char *k = keys; *k; ++k)
            SendMessageA(edit, WM_CHAR, WPARAM(BYTE(*k)), 1);
        // Typed text is taken when the typing timer fires, so the clock has to move before the
        // record is read.
        TestAdvanceClock(15);
        TestPumpUntilIdle();
    }
    // Clicks the up (+1) or down (-1) half of the field's spin button.
    void SpinClick(int field, int dir) {
        RECT r;
        GetWindowRect(Spin(field), &r);
        const int x = (r.left + r.right) / 2;
        // A quarter of the height in from either end, with 1 taken off below because bottom is
        // exclusive. For a button from 0 to 20 that is y 5 for up and 14 for down.
        const int y = dir > 0 ? r.top + (r.bottom - r.top) / 4 : r.bottom - (r.bottom - r.top) / 4 - 1;
        TestClick(x, y);
        TestPumpUntilIdle();
    }
    void ClickButton(int x, int y) {
        RECT r;
        GetWindowRect(panel_, &r);
        TestClick(r.left + x, r.top + y);
        TestPumpUntilIdle();
    }
    // Lands at (78, 161) from the panel's corner, the point that the release test below presses as
    // well.
    void ClickApply() { ClickButton(18 + 60, 146 + 15); }
    void ClickCancel() { ClickButton(148 + 60, 146 + 15); }

    HWND parent_ = 0, panel_ = 0;
    HWND owners_[2] = {};
    HWND saved_[2] = {};
};

TEST_F(AdjustPanelTest, EveryFieldHasItsSpinButtonAndShowsTheOpenedRecord) {
    ImageFillRecord fill = PictureFill(3, 4, 150, 90);
    fill.intensity = -20;
    fill.contrast = 30;
    fill.hue = -360;
    fill.saturation = 1000;
    OpenOnPicture(fill);
    EXPECT_TRUE(IsWindowVisible(panel_));
    // The values differ between fields, so a swapped pair would show, and -360 and 1000 sit at the
    // ends of their ranges.
    const char *expected[] = {"3", "4", "150", "90", "-20", "30", "-360", "1000"};
    for (int field = 0; field < 8; ++field) {
        ASSERT_NE(Spin(field), 0u) << field;
        ASSERT_NE(Edit(field), 0u) << field;
        EXPECT_EQ(Text(field), expected[field]) << field;
    }
}

// Crop limits of a 200 x 100 picture: each case starts from its own crop.
TEST_F(AdjustPanelTest, CropValuesAreClampedToThePictureAndTheOppositeEdge) {
    const struct {
        const char *what;
        ImageFillRecord start;
        int field, value, stored;
    } cases[] = {
        {"right beyond the width", PictureFill(0, 0, 199, 99), kRight, 250, 199},
        {"right at the width", PictureFill(0, 0, 199, 99), kRight, 200, 199},
        {"left at right", PictureFill(0, 0, 199, 99), kLeft, 199, 198},
        {"right 0 is left + 1", PictureFill(0, 0, 199, 99), kRight, 0, 1},
        {"right at left", PictureFill(40, 0, 199, 99), kRight, 40, 41},
        {"left negative", PictureFill(10, 0, 199, 99), kLeft, -5, 0},
        {"top at bottom", PictureFill(0, 0, 199, 99), kTop, 150, 98},
        {"bottom beyond the height", PictureFill(0, 0, 199, 50), kBottom, 100, 99},
        {"bottom 0 is top + 1", PictureFill(0, 20, 199, 99), kBottom, 0, 21},
        {"inside", PictureFill(0, 0, 199, 99), kLeft, 60, 60},
        {"damaged right", PictureFill(0, 0, INT32_MIN, 99), kLeft, 5, 0},
        {"damaged left", PictureFill(INT32_MAX, 0, 199, 99), kRight, 5, INT32_MAX},
    };
    // Left is held to 0..right - 1 and right to left + 1..width - 1, with top and bottom alike.
    // When the limits cross, the lower one wins: a right of INT32_MIN leaves left at 0, and a left
    // of INT32_MAX gives right INT32_MAX, past the width, because left + 1 may not overflow.
    for (const auto &c : cases) {
        OpenOnPicture(c.start);
        // The returned value, the record and the shown text must agree at once, with no timer in
        // between.
        EXPECT_EQ(ImgAdjSetValue(c.field, c.value), c.stored) << c.what;
        EXPECT_EQ(Stored(ImgePanelWorkParams.fill, c.field), c.stored) << c.what;
        EXPECT_EQ(Text(c.field), std::to_string(c.stored)) << c.what;
    }
}

TEST_F(AdjustPanelTest, AdjustmentsAreClampedToTheirRanges) {
    const struct {
        int field, value, stored;
    } cases[] = {{kBrightness, 5000, 1000},
                 {kBrightness, -5000, -1000},
                 {kBrightness, 999, 999},
                 {kContrast, 1001, 1000},
                 {kContrast, -1000, -1000},
                 {kHue, -400, -360},
                 {kHue, 361, 360},
                 {kHue, 360, 360},
                 {kSaturation, -1001, -1000},
                 {kSaturation, 0, 0}};
    // One opening serves all rows, because these ranges are fixed and do not depend on the other
    // fields as the crop limits do.
    OpenOnPicture(PictureFill(0, 0, 199, 99));
    for (const auto &c : cases) {
        EXPECT_EQ(ImgAdjSetValue(c.field, c.value), c.stored) << c.field << " " << c.value;
        EXPECT_EQ(Stored(ImgePanelWorkParams.fill, c.field), c.stored) << c.field << " " << c.value;
        EXPECT_EQ(Text(c.field), std::to_string(c.stored));
    }
}

TEST_F(AdjustPanelTest, CropOfARecordWithoutPictureIsForcedToZero) {
    for (int target = 1; target <= 2; ++target) {
        ImageFillRecord fill = PictureFill(5, 6, 7, 8);
        // An empty path means no picture, and then setting a crop field gives 0 whatever was asked
        // and whatever was stored, here 5 to 8.
        fill.path[0] = 0;
        ImageFillRecord &record = target == 1 ? ImgePanelWorkParams.fill : BkgrPanelFill;
        record = fill;
        ImgAdjPanelOpen(target);
        for (int field = kLeft; field <= kBottom; ++field)
            for (int value : {50, -3, 199, 0}) {
                EXPECT_EQ(ImgAdjSetValue(field, value), 0) << target << " " << field << " " << value;
                EXPECT_EQ(Stored(record, field), 0);
            }
        // The adjustments need no picture.
        EXPECT_EQ(ImgAdjSetValue(kHue, 90), 90);
        EXPECT_EQ(record.hue, 90);
        ImgAdjCancel();
    }
}

TEST_F(AdjustPanelTest, TheBackgroundTargetWritesOnlyTheBackgroundRecord) {
    ImgePanelWorkParams.fill = PictureFill(0, 0, 199, 99);
    const ImageFillRecord pictureBefore = ImgePanelWorkParams.fill;
    BkgrPanelFill = ImageFillRecord{};
    ImgAdjPanelOpen(2);
    EXPECT_EQ(ImgAdjSetValue(kSaturation, -250), -250);
    EXPECT_EQ(BkgrPanelFill.saturation, -250);
    // Comparing all bytes catches a stray write to a field that the panel does not show.
    EXPECT_EQ(std::memcmp(&ImgePanelWorkParams.fill, &pictureBefore, sizeof pictureBefore), 0);
}

TEST_F(AdjustPanelTest, MinusIsTypedOnlyIntoTheAdjustmentFields) {
    OpenOnPicture(PictureFill(0, 0, 199, 99));
    // The field drops the minus and keeps the digit, so -5 becomes 5 and is not clamped to 0.
    Type(kLeft, "-5");
    EXPECT_EQ(Text(kLeft), "5");
    EXPECT_EQ(ImgePanelWorkParams.fill.cropLeft, 5);
    Type(kBrightness, "-5");
    EXPECT_EQ(Text(kBrightness), "-5");
    EXPECT_EQ(ImgePanelWorkParams.fill.intensity, -5);
    Type(kContrast, "x1y");
    EXPECT_EQ(Text(kContrast), "1");
}

TEST_F(AdjustPanelTest, TypedTextStaysUntilEnterShowsTheClampedValue) {
    OpenOnPicture(PictureFill(0, 0, 199, 99));
    Type(kBrightness, "5000");
    EXPECT_EQ(ImgePanelWorkParams.fill.intensity, 1000);
    // The timer has stored the clamped 1000 but leaves the typed digits; Enter or loss of focus
    // rewrites them.
    EXPECT_EQ(Text(kBrightness), "5000");
    SendMessageA(Edit(kBrightness), WM_CHAR, VK_RETURN, 1);
    EXPECT_EQ(Text(kBrightness), "1000");
    // Leaving a field shows its stored value too.
    Type(kRight, "999");
    EXPECT_EQ(ImgePanelWorkParams.fill.cropRight, 199);
    EXPECT_EQ(Text(kRight), "999");
    SetFocus(panel_);
    EXPECT_EQ(Text(kRight), "199");
}

TEST_F(AdjustPanelTest, TabMovesToTheNextFieldAndWraps) {
    OpenOnPicture(PictureFill(0, 0, 199, 99));
    for (int field = 0; field < 8; ++field) {
        SetFocus(Edit(field));
        SendMessageA(Edit(field), WM_CHAR, VK_TAB, 1);
        EXPECT_EQ(GetFocus(), Edit((field + 1) % 8)) << field;
    }
}

TEST_F(AdjustPanelTest, OneSpinClickIsOneStepWithinTheLimits) {
    ImageFillRecord fill = PictureFill(0, 0, 198, 99);
    fill.hue = 359;
    OpenOnPicture(fill);
    const struct {
        int field, dir, clicks, end;
    } cases[] = {{kBrightness, +1, 1, 1}, {kBrightness, -1, 3, -2}, {kHue, +1, 3, 360}, {kRight, +1, 2, 199}};
    // The rows run on one opening and build on each other: brightness goes 0 to 1, then three
    // clicks down give -2. Hue 359 stops at 360 after the first of three clicks, and right 198
    // stops at 199.
    for (const auto &c : cases) {
        for (int i = 0; i < c.clicks; ++i)
            SpinClick(c.field, c.dir);
        EXPECT_EQ(Stored(ImgePanelWorkParams.fill, c.field), c.end) << c.field;
        EXPECT_EQ(Text(c.field), std::to_string(c.end)) << c.field;
    }
}

// A crop beyond the adjustment range of -1000..1000 is shown and spun as it is.
TEST_F(AdjustPanelTest, CropOfAWidePictureIsShownAndSpunAsItIs) {
    ImgePanelPictureWidth = 1500;
    ImgePanelPictureHeight = 1200;
    OpenOnPicture(PictureFill(1200, 0, 1499, 1199));
    EXPECT_EQ(Text(kLeft), "1200");
    EXPECT_EQ(Text(kRight), "1499");
    SpinClick(kRight, -1);
    EXPECT_EQ(ImgePanelWorkParams.fill.cropRight, 1498);
    // The first click returns to 1499 and the second has no room, since the last column is the
    // width less 1.
    SpinClick(kRight, +1);
    SpinClick(kRight, +1);
    EXPECT_EQ(ImgePanelWorkParams.fill.cropRight, 1499);
    EXPECT_EQ(Text(kRight), "1499");
    SpinClick(kLeft, +1);
    EXPECT_EQ(ImgePanelWorkParams.fill.cropLeft, 1201);
    // Leaving a field applies what it shows: nothing changes.
    SetFocus(Edit(kBottom));
    SetFocus(panel_);
    EXPECT_EQ(ImgePanelWorkParams.fill.cropBottom, 1199);
}

TEST_F(AdjustPanelTest, DraggingInAFieldAddsRightAndUpMovement) {
    OpenOnPicture(PictureFill(0, 0, 199, 99));
    ImgAdjSetValue(kContrast, 100);
    HWND edit = Edit(kContrast);
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 10));
    // From (5, 10) to (15, 5) is 10 right and 5 up, so 100 becomes 115.
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 5));
    EXPECT_EQ(ImgePanelWorkParams.fill.contrast, 115);
    // The coordinates are 16-bit signed words, so 65531 reads as -5, outside the field. From 15 to
    // -5 is 20 back, giving 95.
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(65531, 5)); // 20 to the left
    EXPECT_EQ(ImgePanelWorkParams.fill.contrast, 95);
    SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(0, 5));
    // MK_LBUTTON is still passed here, so the drag must end with the button-up message and not by
    // that flag.
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 5));
    EXPECT_EQ(ImgePanelWorkParams.fill.contrast, 95) << "no drag after the release";
}

// Cancel (button or Esc, on the panel or in a field) puts back all 308 bytes of either owner.
TEST_F(AdjustPanelTest, CancelRestoresTheWholeRecordOfEitherOwner) {
    for (int target = 1; target <= 2; ++target)
        for (int how = 0; how < 3; ++how) {
            ImageFillRecord &record = target == 1 ? ImgePanelWorkParams.fill : BkgrPanelFill;
            record = PictureFill(10, 20, 150, 80);
            if (target == 2)
                record.path[0] = 0; // its crop is forced to 0 below: the restore shows
            record.trimCode = 0x123456;
            record.transparency = 77;
            // Taken just before the opening, which is the state Cancel must bring back, the fields
            // this panel has no control for included.
            const ImageFillRecord before = record;
            ImgAdjPanelOpen(target);
            TestPumpUntilIdle();
            EXPECT_EQ(ConfinedCursorWindow(), panel_);
            ImgAdjSetValue(kLeft, 30);
            ImgAdjSetValue(kBottom, 60);
            ImgAdjSetValue(kHue, -100);
            ImgAdjSetValue(kBrightness, 400);
            record.trimCode = 0; // an edit made meanwhile by another sub-panel
            // Guards the test itself: if no byte had changed, the comparison after Cancel would
            // prove nothing.
            ASSERT_NE(std::memcmp(&record, &before, sizeof before), 0);
            if (how == 0) {
                ClickCancel();
            } else if (how == 1) {
                SetFocus(panel_);
                SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
            } else {
                SetFocus(Edit(kHue));
                SendMessageA(Edit(kHue), WM_KEYDOWN, VK_ESCAPE, 0);
            }
            TestPumpUntilIdle();
            EXPECT_FALSE(IsWindowVisible(panel_)) << target << " " << how;
            // Closing hands the keyboard to the owner of the target, owners_[0] for 1 and
            // owners_[1] for 2.
            EXPECT_EQ(GetFocus(), owners_[target - 1]) << target << " " << how;
            EXPECT_EQ(std::memcmp(&record, &before, sizeof before), 0) << target << " " << how;
            EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
        }
}

TEST_F(AdjustPanelTest, ApplyKeepsTheValuesAndLeavesThePageToTheOwner) {
    CurrentPage.background = ImageFillRecord{};
    CurrentPage.background.hue = 10;
    const PageRecord pageBefore = CurrentPage;
    PageModified = 0;
    // The panel edits this copy of the page's background. Apply leaves hue 45 in the copy while
    // the page keeps 10 until the owner applies.
    BkgrPanelFill = CurrentPage.background;
    ImgAdjPanelOpen(2);
    TestPumpUntilIdle();
    ImgAdjSetValue(kHue, 45);
    ImgAdjSetValue(kContrast, -30);
    ClickApply();
    EXPECT_FALSE(IsWindowVisible(panel_));
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    EXPECT_EQ(BkgrPanelFill.hue, 45);
    EXPECT_EQ(BkgrPanelFill.contrast, -30);
    EXPECT_EQ(std::memcmp(&CurrentPage, &pageBefore, sizeof pageBefore), 0);
    EXPECT_EQ(PageModified, 0);
}

TEST_F(AdjustPanelTest, ReleasingAwayFromThePressedButtonDoesNothing) {
    OpenOnPicture(PictureFill(0, 0, 199, 99));
    RECT r;
    GetWindowRect(panel_, &r);
    TestMouseDown(r.left + 78, r.top + 161);
    // Close to the point ClickCancel uses, yet the release doesn't cancel either: the press was on
    // Apply.
    TestMouseMove(r.left + 200, r.top + 161);
    TestMouseUp(r.left + 200, r.top + 161);
    TestPumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(panel_));
    EXPECT_EQ(ConfinedCursorWindow(), panel_);
}

TEST_F(AdjustPanelTest, OpeningConfinesTheCursorAndTheConfinementFollowsADrag) {
    OpenOnPicture(PictureFill(0, 0, 199, 99));
    RECT panel, clip;
    GetWindowRect(panel_, &panel);
    GetClipCursor(&clip);
    EXPECT_TRUE(EqualRect(&panel, &clip));
    // Dragging by the background works while this switch is on; TearDown turns it off.
    PanelDragEnabled = 1;
    const int x = panel.left + 280, y = panel.top + 10; // the background, no button
    TestMouseDown(x, y);
    TestMouseMove(x - 100, y + 40);
    TestMouseUp(x - 100, y + 40);
    TestPumpUntilIdle();
    RECT moved;
    GetWindowRect(panel_, &moved);
    // Checked with ASSERT before the clip rectangle, since a panel that had not moved would match
    // its old confinement anyway.
    ASSERT_EQ(moved.left, panel.left - 100);
    ASSERT_EQ(moved.top, panel.top + 40);
    GetClipCursor(&clip);
    EXPECT_TRUE(EqualRect(&moved, &clip));
    EXPECT_TRUE(IsWindowVisible(panel_));
}

} // namespace

namespace {

// The background panel itself owning the adjustment panel: its cached picture gives the crop
// limits and its own Apply takes the values to the page.
class AdjustBackgroundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array.
        char pattern[] = "/tmp/tavirex_adjust_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // This fixture derives straight from testing::Test, so it starts the headless platform
        // itself and TearDown has to stop it.
        TestStartHeadless(TestOptions());
        DisplayDepth = {32, 4};
        PageSize = SIZE{640, 480};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        // Clears pages and undo steps that earlier tests may have left, then makes a document of
        // one page.
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
        CurrentPageNumber = 1;
        ClearUndoHistory();
        KeepTypedText = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "AdjBkgrTestMain";
        RegisterClassA(&wc);
        main_ = CreateWindowExA(0, "AdjBkgrTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0,
                                nullptr);
        RegisterBkgrWnd(0);
        RegisterImgAdjWnd(0);
        background_ = CreateBkgrWnd(0, main_);
        adjust_ = CreateImgAdjWnd(0, main_);
        ASSERT_NE(background_, HWND(0));
        ASSERT_NE(adjust_, HWND(0));
        saved_ = PanelWindows[kPanelBkgrWnd];
        PanelWindows[kPanelBkgrWnd] = background_;
        ShowWindow(background_, SW_SHOW);
        TestPumpUntilIdle();
        // A 200 x 100 picture placed whole on the page, loaded into the background panel.
        const std::string path = folder_ + "/P200.BMP";
        WriteTestBmp(path, 200, 100, 0x3080C0);
        std::memset(&CurrentPage.background, 0, sizeof CurrentPage.background);
        std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "%s", path.c_str());
        CurrentPage.background.placement = 2;
        // The last column and row of the 200 x 100 picture, so the crop starts as the whole
        // picture.
        CurrentPage.background.cropRight = 199;
        CurrentPage.background.cropBottom = 99;
        CurrentPage.backgroundWidth = 200;
        CurrentPage.backgroundHeight = 100;
        // The page must be filled by now, because this copies its background into BkgrPanelFill,
        // the record that the adjustment panel edits.
        BkgrPanelLoadFromPage();
        BkgrPanelUpdatePreview(background_);
        PageModified = 0;
    }
    void TearDown() override {
        ConfineCursorToWindow(0);
        PanelWindows[kPanelBkgrWnd] = saved_;
        DestroyWindow(main_);
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        TestStop();
        std::filesystem::remove_all(folder_);
    }
    void Click(int x, int y) {
        RECT r;
        GetWindowRect(adjust_, &r);
        TestClick(r.left + x, r.top + y);
        TestPumpUntilIdle();
    }
    std::string folder_;
    HWND main_ = 0, background_ = 0, adjust_ = 0, saved_ = 0;
};

TEST_F(AdjustBackgroundTest, CropLimitsComeFromTheBackgroundPictureAndApplyLeavesThePageToTheOwner) {
    int width = 0, height = 0;
    BkgrPanelPictureSize(&width, &height);
    ASSERT_EQ(width, 200);
    ASSERT_EQ(height, 100);
    const ImageFillRecord pageBefore = CurrentPage.background;
    ImgAdjPanelOpen(2);
    TestPumpUntilIdle();
    // In order, each from what the previous one left.
    const struct {
        int field, value, stored;
    } steps[] = {{kRight, 250, 199}, {kLeft, 199, 198},  {kRight, 0, 199},         {kTop, 99, 98},
                 {kBottom, 0, 99},   {kHue, -400, -360}, {kBrightness, 5000, 1000}};
    // The order matters: left goes to 198 because right is 199, and then right 0 becomes 198 + 1 =
    // 199, where the table of separate cases gave 1. Top 98 likewise holds bottom at 99.
    for (const auto &s : steps) {
        EXPECT_EQ(ImgAdjSetValue(s.field, s.value), s.stored) << s.field << " " << s.value;
        EXPECT_EQ(Stored(BkgrPanelFill, s.field), s.stored) << s.field << " " << s.value;
    }
    Click(18 + 60, 146 + 15); // Apply
    EXPECT_FALSE(IsWindowVisible(adjust_));
    EXPECT_EQ(std::memcmp(&CurrentPage.background, &pageBefore, sizeof pageBefore), 0);
    EXPECT_EQ(PageModified, 0);
    // The second of two steps: the adjustment panel's Apply ended at BkgrPanelFill, and this takes
    // the values on to the page.
    BkgrPanelApplyToPage();
    EXPECT_EQ(CurrentPage.background.cropLeft, 198);
    EXPECT_EQ(CurrentPage.background.cropTop, 98);
    EXPECT_EQ(CurrentPage.background.hue, -360);
    EXPECT_EQ(CurrentPage.background.intensity, 1000);
}

TEST_F(AdjustBackgroundTest, CancelPutsBackTheBackgroundRecord) {
    const ImageFillRecord before = BkgrPanelFill;
    ImgAdjPanelOpen(2);
    TestPumpUntilIdle();
    ImgAdjSetValue(kLeft, 50);
    ImgAdjSetValue(kBottom, 60);
    ImgAdjSetValue(kSaturation, -700);
    ASSERT_NE(std::memcmp(&BkgrPanelFill, &before, sizeof before), 0);
    Click(148 + 60, 146 + 15); // Cancel
    EXPECT_FALSE(IsWindowVisible(adjust_));
    EXPECT_EQ(GetFocus(), background_);
    EXPECT_EQ(std::memcmp(&BkgrPanelFill, &before, sizeof before), 0);
}

// A window procedure is a plain function that captures nothing, so it counts into a global, which
// the test zeroes before it sends keys.
int AdjCanvasKeys = 0;
LRESULT CALLBACK AdjKeyCountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)
        ++AdjCanvasKeys;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(AdjustPanelTest, KeysInAFieldStayInThePanel) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = AdjKeyCountingProc;
    wc.lpszClassName = "AdjKeyCanvas";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "AdjKeyCanvas", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    const HWND savedCanvas = EditCanvasWindow;
    // A key passed on to the edit canvas would arrive at this window and be counted.
    EditCanvasWindow = canvas;
    AdjCanvasKeys = 0;
    OpenOnPicture(PictureFill(10, 10, 150, 80));
    const UINT messages[] = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
    // Four messages with three keys make 12 sends, F1 and the arrow among them, and none may reach
    // the canvas.
    for (UINT m : messages)
        for (WPARAM key : {WPARAM(VK_LEFT), WPARAM(VK_F1), WPARAM('A')})
            SendMessageA(Edit(kContrast), m, key, 0);
    EXPECT_EQ(AdjCanvasKeys, 0);
    EXPECT_TRUE(IsWindowVisible(panel_));
    // Put back before the window is destroyed, so the global does not name a dead window.
    EditCanvasWindow = savedCanvas;
    DestroyWindow(canvas);
}

} // namespace
