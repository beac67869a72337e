// The effect speed popup: Default and Define by the speed's sign, clamped speed and repeat
// values from typing, dragging and the bars, the tall form only for picture effects of the in
// and out entries, the repeat controls only for the act entry, Cancel putting the whole set
// back (a sound chosen meanwhile included) without leaking or freeing twice, Apply keeping the
// edits, nothing written after closing, the rows without an area never hit; and the sound
// comparison Apply uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "media/media.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "tests/platform/headless_fixture.h"

namespace {

// The two places share the left edge and differ only in height on the screen, so the top of the
// popup's window rectangle tells which place the opening call picked.
constexpr POINT kTallPlace = {200, 150};
constexpr POINT kShortPlace = {200, 300};

// Packs client coordinates as mouse messages carry them, x in the low word and y in the high word.
// The casts through uint16_t keep a negative x inside its own half: Drag(1, -500, 0) sends x =
// -490, whose sign bits would otherwise overwrite y.
LPARAM Point(int x, int y) {
    return LPARAM(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}

// The name lives in a global memory block, so it is copied into the string before the block is
// unlocked. A missing handle and a failed lock both give "", so a sound without a name and one
// with an empty name look the same here.
std::string NameOf(const SoundRecord &sound) {
    if (!sound.fileName)
        return "";
    const char *text = static_cast<const char *>(GlobalLock(sound.fileName));
    std::string name = text ? text : "";
    GlobalUnlock(sound.fileName);
    return name;
}

// Owns a real popup and a set of effects outside any page. OpenOn hands the popup the set's
// address, the helpers drive it with clicks and window messages, and the tests read the results
// straight from the set. The helpers pump messages before returning, so posted work is done when a
// test looks.
class EffectSpeedPopup : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A borderless window at 0,0 makes client coordinates of the host equal to screen
        // coordinates, which the strip test relies on when it computes the popup's place.
        host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterEspdWnd(0);
        popup = CreateEspdWnd(0, host);
        ASSERT_NE(popup, HWND(0));
        // The panel table is global, so the previous entry is kept and TearDown puts it back for
        // the tests that follow.
        savedPanel = PanelWindows[kPanelEspdWnd];
        PanelWindows[kPanelEspdWnd] = popup;
        // Zeroing leaves the sounds without name handles and the effect codes at 0, which gives
        // the short form. The speeds 3, 4 and 5 differ so that a write to the wrong entry shows.
        std::memset(&set, 0, sizeof set);
        set.in.speed = 3;
        set.active.speed = 4;
        set.active.repeat = 2;
        set.out.speed = 5;
        PgefSpeedPopupOpen = 0;
        EditingDocumentDefaults = 0;
        PopupOwnerPanel = 0;
        PageModified = 0;
        KeepTypedText = 0;
    }
    void TearDown() override {
        // Closing comes before the frees: an open popup still points into the set, and closing
        // puts the snapshot's contents back, which would refill a set already freed. The set and
        // the snapshot hold separate copies of the names, so both are freed.
        if (EspdIsOpen())
            CloseEffectSpeedPanel();
        FreeEffectSetSounds(&set);
        FreeEffectSetSounds(&EditedEffectSetSnapshot);
        PanelWindows[kPanelEspdWnd] = savedPanel;
        PgefSpeedPopupOpen = 0;
        PageModified = 0;
        DestroyWindow(host);
        HeadlessTest::TearDown();
    }
    // Opened as the strip opens it: the target is restored on Cancel.
    void OpenOn(int entry) {
        PgefSpeedPopupOpen = 1;
        OpenEffectSpeedPopup(&set, entry, kTallPlace, kShortPlace);
        TestPumpUntilIdle();
    }
    POINT Origin() const {
        RECT r{};
        GetWindowRect(popup, &r);
        return POINT{r.left, r.top};
    }
    // Aims at the middle of the button's row, moved from popup to screen coordinates. It does not
    // ask whether the button is enabled, so a test can also press where a hidden button would be.
    void ClickButton(int id) {
        const ButtonEntry *row = EspdButtonRow(id);
        const POINT o = Origin();
        TestClick(o.x + row->x + row->width / 2, o.y + row->y + row->height / 2);
        TestPumpUntilIdle();
    }
    static std::string Text(HWND w) {
        char text[32] = {};
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    // Sends the characters straight to the field, so they pass its own key filter. Advancing the
    // clock and pumping afterwards lets timers and posted messages run before the caller reads the
    // value.
    void Type(int which, const char *text) {
        HWND f = EspdField(which);
        SetFocus(f);
        // Selecting everything makes the first accepted character replace the old text; without it
        // "25" would be added to the digits already there.
        SendMessageA(f, EM_SETSEL, 0, -1);
        for (const char *c = text; *c; ++c)
            SendMessageA(f, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    // The press is at 10,10 in the field, so only the difference counts. The messages go to the
    // field directly, which lets the pointer end outside it: Drag(1, 30, -20) ends at 40,-10.
    void Drag(int which, int dx, int dy) {
        HWND f = EspdField(which);
        SendMessageA(f, WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
        SendMessageA(f, WM_MOUSEMOVE, MK_LBUTTON, Point(10 + dx, 10 + dy));
        SendMessageA(f, WM_LBUTTONUP, 0, Point(10 + dx, 10 + dy));
        TestPumpUntilIdle();
    }
    // Builds the message a scroll bar sends its parent: the code in the low word, the thumb
    // position in the high word, the bar in lParam. The bar itself is not touched, so a changed
    // position must come from the popup's handler.
    void Scroll(int which, WORD code, int thumb = 0) {
        SendMessageA(popup, WM_HSCROLL, WPARAM(code | (uint32_t(uint16_t(thumb)) << 16)),
                     LPARAM(EspdBar(which)));
        TestPumpUntilIdle();
    }
    HWND host = 0, popup = 0, savedPanel = 0;
    // The popup edits this in place while open; it must outlive the opening, which is why TearDown
    // closes first.
    EffectSet set{};
};

// A negative speed means Default and its size is still shown, with the field and bar disabled. The
// choice numbers are one below the button ids: button 5 is Default and gives choice 4, button 6 is
// Define and gives choice 5. The speed goes -7, 7, 7, -7.
TEST_F(EffectSpeedPopup, DefaultAndDefineFollowAndFlipTheSpeedsSign) {
    set.in.speed = -7;
    OpenOn(kEspdIn);
    ASSERT_TRUE(EspdIsOpen());
    EXPECT_EQ(EspdChoice(), 4);
    EXPECT_EQ(Text(EspdField(0)), "7");
    EXPECT_FALSE(IsWindowEnabled(EspdField(0)));
    EXPECT_FALSE(IsWindowEnabled(EspdBar(0)));
    EXPECT_EQ(GetScrollPos(EspdBar(0), SB_CTL), 7);

    ClickButton(6);
    EXPECT_EQ(set.in.speed, 7);
    EXPECT_EQ(EspdChoice(), 5);
    EXPECT_TRUE(IsWindowEnabled(EspdField(0)));
    EXPECT_TRUE(PageModified);

    // A press on the chosen one changes nothing.
    ClickButton(6);
    EXPECT_EQ(set.in.speed, 7);

    ClickButton(5);
    EXPECT_EQ(set.in.speed, -7);
    EXPECT_EQ(EspdChoice(), 4);
    EXPECT_FALSE(IsWindowEnabled(EspdField(0)));
}

// Zero has no sign to flip, so it counts as Default and Define has to supply a value, the lowest
// allowed speed of 1.
TEST_F(EffectSpeedPopup, DefineOnASpeedOfZeroGivesTheEntryASpeedOfItsOwn) {
    set.out.speed = 0;
    OpenOn(kEspdOut);
    EXPECT_EQ(EspdChoice(), 4);
    ClickButton(6);
    EXPECT_EQ(set.out.speed, 1);
}

// Speed is kept in 1 to 10 and repeat in 1 to 100. The steps build on each other: the typed part
// must end with speed 1 and repeat 100, where the scroll table begins.
TEST_F(EffectSpeedPopup, TypedDraggedAndScrolledValuesAreClamped) {
    OpenOn(kEspdAct);
    Type(0, "25");
    EXPECT_EQ(set.active.speed, 10);
    EXPECT_EQ(Text(EspdField(0)), "25"); // the typed text stays while typing
    // Enter ends the typing, and the field's text is then rewritten from the clamped value, 25
    // becoming 10.
    SendMessageA(EspdField(0), WM_CHAR, VK_RETURN, 1);
    EXPECT_EQ(Text(EspdField(0)), "10");
    Type(0, "0");
    EXPECT_EQ(set.active.speed, 1);

    // From a repeat of 2 this would go far below zero; it stops at 1, and unlike typing, a drag
    // updates the text at once.
    Drag(1, -500, 0);
    EXPECT_EQ(set.active.repeat, 1);
    EXPECT_EQ(Text(EspdField(1)), "1");
    // Moving up is a negative dy and counts as a rise: 1 + 30 + 20 = 51.
    Drag(1, 30, -20); // right and up both raise it
    EXPECT_EQ(set.active.repeat, 51);
    Type(1, "250");
    EXPECT_EQ(set.active.repeat, 100);

    // The rows run in order, each starting from the value the one before left. A page is 2 for
    // speed and 10 for repeat, a line is 1 for both. Speed goes 1, 3, 4, 9, then 9 + 2 = 11 is cut
    // to 10; repeat goes from 100 to 90, back to 100, and stays there.
    struct Case {
        int which;
        WORD code;
        int thumb;
        int expected;
    } cases[] = {
        {0, SB_LINELEFT, 0, 1},       {0, SB_PAGERIGHT, 0, 3},   {0, SB_LINERIGHT, 0, 4},
        {0, SB_THUMBPOSITION, 9, 9},  {0, SB_PAGERIGHT, 0, 10},  {1, SB_PAGELEFT, 0, 90},
        {1, SB_THUMBTRACK, 100, 100}, {1, SB_LINERIGHT, 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.which) + " code " + std::to_string(c.code));
        Scroll(c.which, c.code, c.thumb);
        // The stored value, the bar and the text are three separate copies of one number, so all
        // are checked after each step.
        EXPECT_EQ(c.which == 0 ? set.active.speed : set.active.repeat, c.expected);
        EXPECT_EQ(GetScrollPos(EspdBar(c.which), SB_CTL), c.expected);
        EXPECT_EQ(Text(EspdField(c.which)), std::to_string(c.expected));
    }
}

// With a null lParam the message names no bar. The first scroll makes the repeat bar the last one
// used, so the second raises repeat from 40 to 41 and leaves speed at 4.
TEST_F(EffectSpeedPopup, AScrollFromNeitherBarActsOnTheBarUsedLast) {
    OpenOn(kEspdAct);
    Scroll(1, SB_THUMBPOSITION, 40);
    SendMessageA(popup, WM_HSCROLL, WPARAM(SB_LINERIGHT), 0);
    TestPumpUntilIdle();
    EXPECT_EQ(set.active.repeat, 41);
    EXPECT_EQ(set.active.speed, 4);
}

TEST_F(EffectSpeedPopup, OnlyDigitsBackspaceAndMinusReachTheFieldsAndTabAlternates) {
    OpenOn(kEspdAct);
    Type(0, "a7!");
    EXPECT_EQ(Text(EspdField(0)), "7");
    EXPECT_EQ(set.active.speed, 7);
    SendMessageA(EspdField(0), WM_CHAR, VK_TAB, 1);
    TestPumpUntilIdle();
    EXPECT_EQ(GetFocus(), EspdField(1));
    SendMessageA(EspdField(1), WM_CHAR, VK_TAB, 1);
    TestPumpUntilIdle();
    EXPECT_EQ(GetFocus(), EspdField(0));
    // Apply closes the popup, so it can be opened again on another entry.
    EspdApply();
    // Without the act entry the repeat field is not shown: Tab stays.
    OpenOn(kEspdIn);
    SetFocus(EspdField(0));
    SendMessageA(EspdField(0), WM_CHAR, VK_TAB, 1);
    TestPumpUntilIdle();
    EXPECT_EQ(GetFocus(), EspdField(0));
}

// The value passed and returned is the size without a sign. 12 is clamped to 10 and returned as
// 10, while the set receives -10 because the entry was Default before the edit.
TEST_F(EffectSpeedPopup, SpeedEditsOfADefaultEntryKeepItDefault) {
    set.in.speed = -4;
    OpenOn(kEspdIn);
    EXPECT_EQ(SetEffectSpeedValue(0, 12), 10);
    EXPECT_EQ(set.in.speed, -10);
}

// The tall form needs both a code above zero and the in or out entry; act stays short even with
// code 7. Buttons 1 and 2 belong to the short form and 3 and 4 to the tall one, so exactly one
// pair is enabled.
TEST_F(EffectSpeedPopup, TallOnlyForPictureEffectsOfTheInAndOutEntries) {
    struct Case {
        int entry;
        int16_t code;
        bool tall;
    } cases[] = {
        {kEspdIn, 5, true},   {kEspdIn, 1, true},    {kEspdIn, 0, false},  {kEspdIn, -12, false},
        {kEspdOut, 40, true}, {kEspdOut, -1, false}, {kEspdAct, 7, false}, {kEspdAct, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.entry) + " code " + std::to_string(c.code));
        // All three entries get the same code, so the differing results can only come from the
        // entry that was opened.
        set.in.code = set.out.code = set.active.code = c.code;
        OpenOn(c.entry);
        EXPECT_EQ(EspdIsTall(), c.tall ? 1 : 0);
        RECT r{};
        GetWindowRect(popup, &r);
        EXPECT_EQ(r.bottom - r.top, c.tall ? 460 : 310);
        EXPECT_EQ(r.left, c.tall ? kTallPlace.x : kShortPlace.x);
        EXPECT_EQ(r.top, c.tall ? kTallPlace.y : kShortPlace.y);
        EXPECT_EQ(EspdButtonEnabled(1), c.tall ? 0 : 1);
        EXPECT_EQ(EspdButtonEnabled(2), c.tall ? 0 : 1);
        EXPECT_EQ(EspdButtonEnabled(3), c.tall ? 1 : 0);
        EXPECT_EQ(EspdButtonEnabled(4), c.tall ? 1 : 0);
        EXPECT_EQ(EspdTooltipFlag(1), c.tall ? 0 : 1);
        EXPECT_EQ(EspdTooltipFlag(3), c.tall ? 1 : 0);
        EXPECT_NE(EspdSoundPanel(), HWND(0));
        if (c.tall) {
            EXPECT_NE(EspdAttrPopup(), HWND(0));
            // The embedded attribute popup writes through these pointers directly into the opened
            // entry, so they must hold the addresses of that entry's own fields.
            EffectDescriptor &e = c.entry == kEspdIn ? set.in : set.out;
            EXPECT_EQ(AttrPopupTargets.channel, reinterpret_cast<uint16_t *>(&e.param));
            EXPECT_EQ(AttrPopupTargets.softness, reinterpret_cast<uint16_t *>(&e.startValue));
            EXPECT_EQ(AttrPopupTargets.direction, reinterpret_cast<uint16_t *>(&e.endValue));
        } else {
            EXPECT_EQ(EspdAttrPopup(), HWND(0));
        }
        // The Apply of the form shown closes it.
        ClickButton(c.tall ? 3 : 1);
        EXPECT_FALSE(EspdIsOpen());
        EXPECT_FALSE(IsWindowVisible(popup));
    }
}

TEST_F(EffectSpeedPopup, RepeatControlsOnlyForTheActEntry) {
    for (int entry : {kEspdIn, kEspdAct, kEspdOut}) {
        SCOPED_TRACE(entry);
        // The act pass leaves 33 behind, so the value is reset for the pass after it.
        set.active.repeat = 2;
        OpenOn(entry);
        // Forces a paint before visibility is read, so the checks hold for the popup as drawn.
        InvalidateRect(popup, nullptr, TRUE);
        UpdateWindow(popup);
        TestPumpUntilIdle();
        EXPECT_EQ(IsWindowVisible(EspdField(1)) != 0, entry == kEspdAct);
        EXPECT_EQ(IsWindowVisible(EspdBar(1)) != 0, entry == kEspdAct);
        EXPECT_TRUE(IsWindowVisible(EspdField(0)));
        // For the in and out entries the call must leave act's repeat alone, even though the set
        // holds one.
        SetEffectSpeedValue(1, 33);
        EXPECT_EQ(set.active.repeat, entry == kEspdAct ? 33 : 2);
        if (entry == kEspdAct) {
            EXPECT_EQ(Text(EspdField(1)), "33");
        }
        EspdApply();
    }
}

TEST_F(EffectSpeedPopup, CancelRestoresTheWholeSetWithASoundChosenMeanwhile) {
    SetSoundSlotFileName(&set.in.sound, "C:\\SOUND\\FIRST.WAV");
    SetSoundSlotFileName(&set.out.sound, "C:\\SOUND\\OUT.WAV");
    // A code above zero brings up the tall form, which has the attribute popup used by the last
    // way and makes button 4 the Cancel.
    set.in.code = 8;
    set.in.param = 2;
    // A bitwise copy that shares the name handles with the set. It serves for comparison only and
    // is never freed; its handles no longer count once the popup has replaced the names.
    EffectSet before;
    std::memcpy(&before, &set, sizeof before);

    // Cancel, Esc on the popup, the call itself, Esc in the embedded attribute popup.
    for (int way = 0; way < 4; ++way) {
        SCOPED_TRACE(way);
        OpenOn(kEspdIn);
        // Counted after opening, so the snapshot's own name copies are included. A chosen name
        // left behind on closing would raise the count above this.
        const size_t blocksOpen = PlatLiveMemoryBlocks();
        ASSERT_EQ(EditedSoundRecord, &set.in.sound);
        SetEffectSpeedValue(0, 9);
        // Turns the speed of 9 into -9, so the restore has to undo a change of sign as well as of
        // size.
        ClickButton(5);
        ASSERT_NE(AttrPopupTargets.channel, nullptr);
        *AttrPopupTargets.channel = 3;
        *AttrPopupTargets.softness = 77;
        // What the sound dialog's OK writes into the edited record.
        SetSoundSlotFileName(EditedSoundRecord, "C:\\SOUND\\CHOSEN.WAV");
        EditedSoundRecord->volume = 50;
        ASSERT_EQ(NameOf(set.in.sound), "C:\\SOUND\\CHOSEN.WAV");

        if (way == 0)
            ClickButton(4);
        else if (way == 1)
            SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        else if (way == 2)
            CloseEffectSpeedPanel();
        else if (HWND attr = EspdAttrPopup())
            SendMessageA(attr, WM_KEYDOWN, VK_ESCAPE, 1);
        else
            CloseEffectSpeedPanel();
        TestPumpUntilIdle();

        EXPECT_FALSE(EspdIsOpen());
        EXPECT_EQ(set.in.speed, 3);
        EXPECT_EQ(set.in.param, 2);
        EXPECT_EQ(set.in.startValue, 0);
        EXPECT_EQ(set.in.sound.volume, 0);
        EXPECT_EQ(NameOf(set.in.sound), "C:\\SOUND\\FIRST.WAV");
        EXPECT_EQ(NameOf(set.out.sound), "C:\\SOUND\\OUT.WAV");
        // The name handles are cleared in copies before comparing, because the restored names are
        // new blocks with other handles. Everything else in the set must match byte for byte.
        EffectSet now;
        std::memcpy(&now, &set, sizeof now);
        ClearEffectSetSoundNames(&now);
        EffectSet expected;
        std::memcpy(&expected, &before, sizeof expected);
        ClearEffectSetSoundNames(&expected);
        EXPECT_EQ(std::memcmp(&now, &expected, sizeof now), 0);
        // The chosen name went with the edit; the set owns copies of the snapshot's names.
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocksOpen);
        EXPECT_NE(set.in.sound.fileName, EditedEffectSetSnapshot.in.sound.fileName);
        EXPECT_EQ(EditedEffectSet, nullptr);
        EXPECT_EQ(AttrPopupTargets.channel, nullptr);
        EXPECT_EQ(EditedSoundRecord, nullptr);
        EXPECT_EQ(PgefSpeedPopupOpen, 0);
        if (way == 1) {
            EXPECT_EQ(EscConsumed, 1);
            EXPECT_EQ(BreakPending, 0);
        }
    }
}

TEST_F(EffectSpeedPopup, ApplyKeepsTheEditsAndMarksThePageForANewSound) {
    struct Case {
        bool newSound;
        bool modified;
    } cases[] = {{false, false}, {true, true}};
    // The commit finds no place to store this page: the mark stays as Apply left it.
    const int savedNumber = CurrentPageNumber;
    FreePageContents(&CurrentPage);
    InitPageRecord(&CurrentPage);
    CurrentPageNumber = 9999;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.newSound);
        OpenOn(kEspdAct);
        // Cleared after opening, so a mark seen later comes from the edits or from Apply.
        PageModified = 0;
        SetEffectSpeedValue(0, 6);
        SetEffectSpeedValue(1, 12);
        if (c.newSound)
            SetSoundSlotFileName(EditedSoundRecord, "C:\\SOUND\\ACT.WAV");
        EspdApply();
        EXPECT_EQ(PageModified != 0, c.modified);
        EXPECT_EQ(set.active.speed, 6);
        EXPECT_EQ(set.active.repeat, 12);
        EXPECT_EQ(NameOf(set.active.sound), c.newSound ? "C:\\SOUND\\ACT.WAV" : "");
        EXPECT_FALSE(EspdIsOpen());
        EXPECT_EQ(PgefSpeedPopupOpen, 0);
        EXPECT_EQ(EditingDocumentDefaults, 0);
    }
    FreePageContents(&CurrentPage);
    CurrentPageNumber = savedNumber;
}

TEST_F(EffectSpeedPopup, NothingIsWrittenAfterClosing) {
    OpenOn(kEspdAct);
    SetFocus(EspdField(0));
    // Leaves text in the focused field that has not been stored. Losing the focus while hiding
    // could store the 9 after the restore, so the speed must still read 4.
    SetWindowTextA(EspdField(0), "9");
    CloseEffectSpeedPanel(); // the field loses the focus as the popup hides
    TestPumpUntilIdle();
    EXPECT_EQ(set.active.speed, 4);
    // After closing the call still returns the value but stores nothing, as no set is being
    // edited.
    EXPECT_EQ(SetEffectSpeedValue(0, 8), 8);
    EXPECT_EQ(SetEffectSpeedValue(1, 80), 80);
    EXPECT_EQ(set.active.speed, 4);
    EXPECT_EQ(set.active.repeat, 2);
    // A second close (Esc in an embedded popup) restores nothing.
    set.active.speed = 2;
    CloseEffectSpeedPanel();
    EXPECT_EQ(set.active.speed, 2);
}

TEST_F(EffectSpeedPopup, TheStripOpensItOnTheCurrentPagesEntryByItsLabel) {
    // The strip's speed labels are placed from the strip's window.
    HWND strip =
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 650, 729, 72, host, 0, 0, nullptr);
    const HWND savedStrip = PanelWindows[kPanelPgefWnd];
    PanelWindows[kPanelPgefWnd] = strip;
    // The contents are freed before the effects are zeroed, since zeroing first would lose handles
    // the page still owns.
    FreePageContents(&CurrentPage);
    std::memset(&CurrentPage.effects, 0, sizeof CurrentPage.effects);
    CurrentPage.effects.out.speed = -2;
    // These ids must not open the popup; 17 below opens it on the out entry.
    for (int id : {12, 14, 18}) {
        PgefPressedId = id;
        PgefOpenSpeedPopup();
        EXPECT_FALSE(EspdIsOpen()) << id;
    }
    PgefPressedId = 17;
    PgefOpenSpeedPopup();
    TestPumpUntilIdle();
    ASSERT_TRUE(EspdIsOpen());
    EXPECT_EQ(EspdEditedEntry(), kEspdOut);
    EXPECT_EQ(EditedEffectSet, &CurrentPage.effects);
    EXPECT_EQ(PgefSpeedPopupOpen, 1);
    RECT r{};
    GetWindowRect(popup, &r);
    // The place follows the strip's window: 650 in the expected top is where the strip was
    // created, giving 641 and 398.
    EXPECT_EQ(r.left, 601 + 40);
    EXPECT_EQ(r.top, 650 + 8 - 260);
    // The popup works on the page itself, not on a copy: Define turns -2 into 2 in the page at
    // once, and Cancel, button 2 in the short form, brings -2 back.
    ClickButton(6);
    EXPECT_EQ(CurrentPage.effects.out.speed, 2);
    ClickButton(2);
    EXPECT_EQ(CurrentPage.effects.out.speed, -2);
    FreePageContents(&CurrentPage);
    PanelWindows[kPanelPgefWnd] = savedStrip;
}

TEST_F(EffectSpeedPopup, DocumentDefaultsHideDefaultAndDefine) {
    // Must be set before opening, and Apply clears it again.
    EditingDocumentDefaults = 1;
    OpenOn(kEspdIn);
    InvalidateRect(popup, nullptr, TRUE);
    UpdateWindow(popup);
    TestPumpUntilIdle();
    EXPECT_EQ(EspdButtonEnabled(5), 0);
    EXPECT_EQ(EspdButtonEnabled(6), 0);
    EXPECT_EQ(EspdTooltipFlag(5), 0);
    ClickButton(5); // not there: nothing changes
    EXPECT_EQ(set.in.speed, 3);
    EspdApply();
    EXPECT_EQ(EditingDocumentDefaults, 0);
}

// Hit testing returns a button id, or 0 for none. A row of no size could still match its own
// corner if the bounds were counted as inside, hence the check at 0,0.
TEST_F(EffectSpeedPopup, RowsWithoutAnAreaAreNeverHit) {
    OpenOn(kEspdIn);
    EXPECT_EQ(EspdHitTest(0, 0), 0);
    for (int id = 11; id <= kEspdRowCount; ++id) {
        const ButtonEntry *row = EspdButtonRow(id);
        EXPECT_EQ(row->width, 0);
        EXPECT_EQ(row->height, 0);
        EXPECT_EQ(EspdTooltipFlag(id), 0);
    }
    // Walks each point of a 286 by 310 area, the short form's height. ASSERT stops at the first
    // bad point instead of reporting up to 88,660 of them.
    for (int y = 0; y < 310; ++y)
        for (int x = 0; x < 286; ++x)
            ASSERT_LT(EspdHitTest(x, y), 11) << x << "," << y;
    // A press and release at the corner neither clicks anything nor closes the popup.
    TestClick(kShortPlace.x, kShortPlace.y);
    TestPumpUntilIdle();
    EXPECT_TRUE(EspdIsOpen());
    EXPECT_EQ(set.in.speed, 3);
    // Buttons that are not enabled are not hit either.
    EXPECT_EQ(EspdHitTest(30, 420), 0);
    EXPECT_EQ(EspdHitTest(30, 270), 1);
}

// ---- The sound comparison --------------------------------------------------------------------
class SpeedPopupSoundsDiffer : public HeadlessTest {};

// Each case starts from two equal records and changes one thing in b or in the names. The order of
// the arguments matters: a name only in b counts as no difference, a name only in a as one. Names
// are compared with regard to case.
TEST_F(SpeedPopupSoundsDiffer, ComparesTheFieldsThenTheNames) {
    struct Case {
        const char *what;
        void (*change)(SoundRecord *b);
        const char *nameA;
        const char *nameB;
        int expected;
    } cases[] = {
        {"equal without names", [](SoundRecord *) {}, nullptr, nullptr, 0},
        {"first word", [](SoundRecord *b) { b->loaded = 1; }, nullptr, nullptr, 1},
        {"second word", [](SoundRecord *b) { b->spare = 3; }, nullptr, nullptr, 1},
        {"start delay", [](SoundRecord *b) { b->startDelay = -2; }, nullptr, nullptr, 1},
        {"repeat", [](SoundRecord *b) { b->repeat = 2; }, nullptr, nullptr, 1},
        {"pan", [](SoundRecord *b) { b->pan = 9; }, nullptr, nullptr, 1},
        {"volume", [](SoundRecord *b) { b->volume = 9; }, nullptr, nullptr, 1},
        {"duration", [](SoundRecord *b) { b->duration = 9; }, nullptr, nullptr, 1},
        {"frequency", [](SoundRecord *b) { b->frequency = 22050; }, nullptr, nullptr, 1},
        {"buffer size not compared", [](SoundRecord *b) { b->bufferBytes = 9; }, nullptr, nullptr, 0},
        {"length not compared", [](SoundRecord *b) { b->length = 9; }, nullptr, nullptr, 0},
        {"fades not compared", [](SoundRecord *b) { b->fadeIn = b->fadeOut = 4; }, nullptr, nullptr, 0},
        {"only b named", [](SoundRecord *) {}, nullptr, "B.WAV", 0},
        {"only a named", [](SoundRecord *) {}, "A.WAV", nullptr, 1},
        {"same names", [](SoundRecord *) {}, "A.WAV", "A.WAV", 0},
        {"names differ in case", [](SoundRecord *) {}, "A.WAV", "a.wav", 1},
        {"different names", [](SoundRecord *) {}, "A.WAV", "AB.WAV", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SoundRecord a{}, b{};
        // A null name skips the call, so the record keeps a null handle instead of getting an
        // empty name.
        if (c.nameA)
            SetSoundSlotFileName(&a, c.nameA);
        if (c.nameB)
            SetSoundSlotFileName(&b, c.nameB);
        // Names set the loaded word: compare only what the case changes.
        a.loaded = b.loaded = 0;
        // Runs after the loaded words are cleared, otherwise the first word case would lose the
        // very change it tests.
        c.change(&b);
        EXPECT_EQ(EffectSoundsDiffer(&a, &b), c.expected);
        FreeSound(&a);
        FreeSound(&b);
    }
}

} // namespace
