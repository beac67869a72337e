// The text panel's drop lists: item counts and sizes, a release on another item keeping the
// list open, Esc and the right button closing it with the pointer freed, and a pick setting
// the value and reaching the text object; the effect-value captions and the sound buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "panels/font_panel.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/panels/font_panel_fixture.h"

namespace {

// Drives the panel's drop lists with the messages a real pointer would send. OpenList clicks a
// panel button and returns the list window, then PressItem and ReleaseItem act on rows of it; they
// are separate because a pick needs the press and the release on the same row.
class FontDropListTest : public FontPanelTest {
  protected:
    HWND OpenList(int id) {
        Click(id);
        return FontDropListWindow();
    }
    // The points are in the list's client coordinates and are good only while a list is open. Row
    // 2 of a 44 x 34 list gives x = 22 and y = 68 + 17 = 85.
    static POINT ItemCentre(int item) {
        int count = 0;
        const ButtonEntry *items = FontDropListItems(&count);
        return POINT{items[item].x + items[item].width / 2, items[item].y + items[item].height / 2};
    }
    static void PressItem(HWND list, int item) {
        const POINT p = ItemCentre(item);
        SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    static void ReleaseItem(HWND list, int item) {
        const POINT p = ItemCentre(item);
        // The button is reported as held during this move, as in a drag, so the list sees the
        // pointer reach the row before the button comes up.
        SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
};

TEST_F(FontDropListTest, ItemCountsAndSizes) {
    struct Case {
        int id, count, width, height;
    };
    // Each row gives the button, the number of items and the size of one item. Only the apply-mode
    // list has wide items, 180 x 30.
    const Case cases[] = {{kFontFaceStyle, 8, 44, 34},   {kFontEdgeStyle, 2, 44, 34},
                          {kFontShadowStyle, 4, 44, 34}, {kFontBevelStyle, 3, 44, 34},
                          {kFontAlignment, 4, 44, 34},   {kFontApplyMode, 2, 180, 30}};
    for (const Case &c : cases) {
        HWND list = OpenList(c.id);
        ASSERT_NE(list, HWND(0)) << c.id;
        EXPECT_EQ(ConfinedCursorWindow(), list) << c.id << ": the pointer is held in the list";
        int count = 0;
        const ButtonEntry *items = FontDropListItems(&count);
        ASSERT_EQ(count, c.count) << c.id;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(items[i].x, 0) << c.id;
            EXPECT_EQ(items[i].y, i * c.height) << c.id;
            EXPECT_EQ(items[i].width, c.width) << c.id;
            EXPECT_EQ(items[i].height, c.height) << c.id;
        }
        RECT r{};
        GetWindowRect(list, &r);
        EXPECT_EQ(r.right - r.left, c.width) << c.id;
        // The window is exactly as large as its items, with no frame around them: 8 face styles of
        // 34 make 272.
        EXPECT_EQ(r.bottom - r.top, c.count * c.height) << c.id;
        // Under the button: its x and its y plus one item.
        POINT corner{FontPanel.buttons[c.id - 1].x, FontPanel.buttons[c.id - 1].y + c.height};
        // The buttons array is indexed by id less one, and its positions belong to the panel's
        // client area, so they must become screen coordinates before they can be compared with
        // GetWindowRect.
        ClientToScreen(panel_, &corner);
        EXPECT_EQ(r.left, corner.x) << c.id;
        EXPECT_EQ(r.top, corner.y) << c.id;
        // Each list has to be gone before the loop opens the next one.
        SendMessageA(list, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(FontDropListWindow(), HWND(0)) << c.id << ": Esc closes";
        EXPECT_EQ(ConfinedCursorWindow(), HWND(0)) << c.id << ": the pointer is free";
    }
}

TEST_F(FontDropListTest, RightButtonClosesWithoutAPick) {
    HWND list = OpenList(kFontShadowStyle);
    ASSERT_NE(list, HWND(0));
    // Leaves item 2 pressed, so the right button has a pick under way to throw away; the value
    // must still be 0 afterwards.
    PressItem(list, 2);
    SendMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    EXPECT_EQ(FontDropListWindow(), HWND(0));
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    EXPECT_EQ(FontPanelStyleValue(kFontShadowStyle), 0);
}

TEST_F(FontDropListTest, ReleaseOnAnotherItemKeepsTheListOpen) {
    HWND list = OpenList(kFontFaceStyle);
    ASSERT_NE(list, HWND(0));
    PressItem(list, 3);
    // The press was on 3 and the release is on 5, so neither is taken and the same window stays
    // open for another try.
    ReleaseItem(list, 5);
    EXPECT_EQ(FontDropListWindow(), list);
    EXPECT_EQ(FontPanelStyleValue(kFontFaceStyle), 0) << "nothing picked";
    // Pressing the current value and releasing on it closes without a change.
    PressItem(list, 0);
    ReleaseItem(list, 0);
    EXPECT_EQ(FontDropListWindow(), HWND(0));
    EXPECT_EQ(FontPanelStyleValue(kFontFaceStyle), 0);
}

TEST_F(FontDropListTest, PickSetsTheValueAndAppliesIt) {
    std::vector<HGLOBAL> lines = OpenOnLines(1);
    // Whole-line mode lets the check below read the first character alone, without marking any
    // characters first.
    TextPanelDrawMode = CharApplyWholeLine;
    struct Case {
        int id, item;
    };
    for (const Case &c : {Case{kFontFaceStyle, 6}, Case{kFontEdgeStyle, 1}, Case{kFontShadowStyle, 3},
                          Case{kFontBevelStyle, 2}}) {
        HWND list = OpenList(c.id);
        ASSERT_NE(list, HWND(0));
        PressItem(list, c.item);
        ReleaseItem(list, c.item);
        EXPECT_EQ(FontDropListWindow(), HWND(0)) << c.id;
        EXPECT_EQ(FontPanelStyleValue(c.id), c.item) << c.id;
    }
    // The records are locked only after the last pick, so no lock is held while the panel changes
    // them.
    LockedBlock<ObjectRecord> o(lines[0]);
    LockedBlock<CharAttrRecord> ch(o->firstChar);
    // The words are two bytes each, so index 8 at +304 puts index 0 at +288, and index 6 falls at
    // +300.
    EXPECT_EQ(ch->format.formatWords[8], 6) << "face style at +304";
    EXPECT_EQ(ch->format.formatWords[9], 1) << "edge style at +306";
    EXPECT_EQ(ch->format.formatWords[10], 3) << "shadow style at +308";
    EXPECT_EQ(ch->format.formatWords[6], 2) << "bevel style at +300";
}

TEST_F(FontDropListTest, AlignmentAndApplyModeLists) {
    HWND list = OpenList(kFontAlignment);
    ASSERT_NE(list, HWND(0));
    PressItem(list, 3);
    ReleaseItem(list, 3);
    EXPECT_EQ(TextPanelAlignment, 3);
    list = OpenList(kFontApplyMode);
    ASSERT_NE(list, HWND(0));
    PressItem(list, 1);
    ReleaseItem(list, 1);
    EXPECT_EQ(TextPanelDrawMode, 1);
    // The alignment is a global that outlives this test, so it goes back to 0 for the next one.
    TextPanelAlignment = 0;
}

TEST_F(FontDropListTest, ClearEffectSoundEmptiesOnlyItsEntry) {
    CurrentCharFormat.effects.in.sound.loaded = 1;
    CurrentCharFormat.effects.in.sound.volume = 5;
    CurrentCharFormat.effects.out.sound.loaded = 1;
    // The 1 stands for the entrance effect. Its entry must be emptied, volume included, and its
    // play button disabled, while the exit sound stays loaded and playable.
    FontPanelClearEffectSound(panel_, 1);
    EXPECT_EQ(CurrentCharFormat.effects.in.sound.loaded, 0);
    EXPECT_EQ(CurrentCharFormat.effects.in.sound.volume, 0);
    EXPECT_EQ(CurrentCharFormat.effects.out.sound.loaded, 1);
    EXPECT_EQ(FontPanel.enabled[kFontInPlay], 0);
    EXPECT_EQ(FontPanel.enabled[kFontOutPlay], 1);
    // The flag was set by hand with no sound behind it, so it is cleared before the fixture cleans
    // up.
    CurrentCharFormat.effects.out.sound.loaded = 0;
}

TEST_F(FontDropListTest, StopAndPlayLooks) {
    FontPanelSetStopButton(kFontInPlay);
    // Unlike the buttons array, stopLook is indexed by the id itself, as enabled is.
    EXPECT_EQ(FontPanel.stopLook[kFontInPlay], 1);
    FontPanelResetPlayButton(kFontInPlay);
    EXPECT_EQ(FontPanel.stopLook[kFontInPlay], 0);
    FontPanelResetPlayButton(kFontApply); // not a sound button: nothing
    EXPECT_EQ(FontPanel.stopLook[kFontApply], 0);
}

} // namespace
