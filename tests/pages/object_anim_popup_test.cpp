// The object animation popup: the owner's set by task, the layout by the entry's effect code,
// clamped step and delay values from typing, dragging and the up-downs, Cancel putting the
// whole set back (both entries with their triggers, a sound chosen meanwhile included) without
// leaking or freeing twice, Apply keeping the edits and marking the page only for a changed
// sound, the trigger through the timing popup; and the sound comparison Apply uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/object_anim_popup.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Expected screen place of the popup's top-left corner; the sound panel and the attribute popup
// are checked as offsets from it. The tall layout, 286 by 476, then ends at 1019,707 and still
// fits the 1024 by 768 host.
constexpr int kOpenX = 733;
constexpr int kOpenY = 231;
constexpr int kTask = 10; // the video panel hands over its working record's set

// Packs a client point the way mouse messages carry it, x in the low word and y in the high one.
// The step through uint16_t matters for negative places: a drag of -100 from 10 gives x = -90,
// which becomes 0xFFA6 and stays in its half instead of filling y with sign bits.
LPARAM Point(int x, int y) {
    return LPARAM(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}

// Copies the text out while the block is locked, so the returned string outlives the unlock. A
// record with no name handle, or a lock that fails, reads as an empty string.
std::string NameOf(const SoundRecord &sound) {
    if (!sound.fileName)
        return "";
    const char *text = static_cast<const char *>(GlobalLock(sound.fileName));
    std::string name = text ? text : "";
    GlobalUnlock(sound.fileName);
    return name;
}

// The set's bytes with the name handles left out (they are copies, never the same handles).
EffectSet WithoutNames(const EffectSet &set) {
    // memcpy carries padding bytes over too, which a plain assignment need not do; the results are
    // compared with memcmp. Until the next call the copy shares the set's name handles, so it must
    // never be freed as an owner of them.
    EffectSet copy;
    std::memcpy(&copy, &set, sizeof copy);
    ClearEffectSetSoundNames(&copy);
    return copy;
}

// Puts the popup and the timing popup on a host window, points the current task at the video
// working record and drives the popup with simulated clicks and messages. Tests read results
// straight from that record through `set`, because the popup edits its owner's set in place and
// not a private copy.
class ObjAnimPopup : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterEdtmWnd(0);
        timing = CreateEdtmWnd(0, host);
        RegisterObjAnimWnd(0);
        popup = CreateObjAnimWnd(0, host);
        ASSERT_NE(popup, HWND(0));
        // The panel table and the task number are shared by the whole program, so the old values
        // are kept here and put back in TearDown.
        savedPanel = PanelWindows[kPanelObjAnimWnd];
        PanelWindows[kPanelObjAnimWnd] = popup;
        savedTask = TaskNumber;
        TaskNumber = kTask;
        // The working record outlives each test. Its sound names are released before the memset,
        // since zeroing first would lose the handles and leak their blocks.
        FreeEffectSetSounds(&VideoWndWorkRecord.effects);
        std::memset(&VideoWndWorkRecord.effects, 0, sizeof VideoWndWorkRecord.effects);
        set = &VideoWndWorkRecord.effects;
        // The two entries differ in every value, so a mix-up between them shows. Code -3 gives the
        // object layout and code 5 the mask layout, which lets a test pick a layout just by the
        // entry it opens.
        set->in.code = -3;
        set->in.step = 8;
        set->in.delay = 12;
        set->out.code = 5;
        set->out.step = 16;
        set->out.delay = 40;
        PopupOwnerPanel = 0;
        PageModified = 0;
        KeepTypedText = 0;
    }
    void TearDown() override {
        // Closing comes before the sounds are freed: it writes the snapshot, with fresh copies of
        // its names, back into the set. Freed the other way round, the record would receive new
        // names after its cleanup.
        if (ObjAnimIsOpen())
            CloseObjAnimPanel();
        if (TimingPopupIsOpen())
            HideTimingPopup(timing);
        FreeEffectSetSounds(&VideoWndWorkRecord.effects);
        std::memset(&VideoWndWorkRecord.effects, 0, sizeof VideoWndWorkRecord.effects);
        // The snapshot keeps its own name copies after the popup has closed, so they are released
        // separately from the record's.
        FreeEffectSetSounds(&EditedEffectSetSnapshot);
        PanelWindows[kPanelObjAnimWnd] = savedPanel;
        TaskNumber = savedTask;
        PopupOwnerPanel = 0;
        PageModified = 0;
        EscConsumed = 0;
        DestroyWindow(host);
        HeadlessTest::TearDown();
    }
    // Opens the popup on the in entry for 1 and on the out entry for 0, then paints and drains the
    // queue so that later checks see a settled window. With a task that owns no set the popup
    // simply stays closed.
    void OpenOn(int in) {
        OpenObjAnimPanel(in);
        UpdateWindow(popup);
        TestPumpUntilIdle();
    }
    // Button rows are stored in the popup's own coordinates while TestClick takes screen points,
    // so callers add this corner.
    POINT Origin() const {
        RECT r{};
        GetWindowRect(popup, &r);
        return POINT{r.left, r.top};
    }
    void ClickButton(int id) {
        const ButtonEntry *row = ObjAnimButtonRow(id);
        const POINT o = Origin();
        TestClick(o.x + row->x + row->width / 2, o.y + row->y + row->height / 2);
        TestPumpUntilIdle();
    }
    // The zeroed buffer makes a window without text read as "". Texts longer than 31 characters
    // would be cut, which the short class titles and numbers here never reach.
    static std::string Text(HWND w) {
        char text[32] = {};
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    // Selecting everything first makes the first character replace the old number instead of
    // joining it. Advancing the clock lets the field's typing timer fire, and that is when the
    // number reaches the set; without it the stored value would still be the old one.
    void Type(int which, const char *text) {
        HWND f = ObjAnimField(which);
        SetFocus(f);
        SendMessageA(f, EM_SETSEL, 0, -1);
        for (const char *c = text; *c; ++c)
            SendMessageA(f, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    // Sends the mouse messages to the field itself, in its client coordinates, starting from
    // 10,10. Positive dx is to the right and negative dy is up, and both of these raise the value.
    void Drag(int which, int dx, int dy) {
        HWND f = ObjAnimField(which);
        SendMessageA(f, WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
        SendMessageA(f, WM_MOUSEMOVE, MK_LBUTTON, Point(10 + dx, 10 + dy));
        SendMessageA(f, WM_LBUTTONUP, 0, Point(10 + dx, 10 + dy));
        TestPumpUntilIdle();
    }
    // Clicks near the outer edge of an arrow, so the middle line between the two is never hit. The
    // rectangle's bottom is exclusive: bottom - 3 is the third row from the end.
    void Spin(int which, bool up) {
        RECT r{};
        GetWindowRect(ObjAnimSpin(which), &r);
        TestClick((r.left + r.right) / 2, up ? r.top + 2 : r.bottom - 3);
        TestPumpUntilIdle();
    }
    // A button of the timing popup (client place), which stands at 733,261 over this one.
    void ClickTiming(int x, int y) {
        RECT r{};
        GetWindowRect(timing, &r);
        TestClick(r.left + x, r.top + y);
        TestPumpUntilIdle();
    }
    // Picking the key-in kind writes into the trigger at once, before Apply; Apply just keeps it
    // and Cancel puts the old trigger back.
    void ClickTimingKeyIn() { ClickTiming(80, 130); }
    void ClickTimingApply() { ClickTiming(80, 227); }
    void ClickTimingCancel() { ClickTiming(209, 227); }

    HWND host = 0, popup = 0, timing = 0, savedPanel = 0;
    int savedTask = 0;
    // Points into VideoWndWorkRecord and owns nothing; the sounds behind it are freed through the
    // record.
    EffectSet *set = nullptr;
};

// In these cases the codes above zero give the mask layout, while zero and the negative ones give
// the object layout, whichever entry is opened. Each pass closes the popup again, so the next one
// also proves that a reopened popup takes over the new layout.
TEST_F(ObjAnimPopup, TheLayoutFollowsTheEntrysEffectCode) {
    struct Case {
        int in;
        int16_t code;
        bool mask;
    } cases[] = {{1, -3, false}, {1, 0, false}, {0, 1, true}, {0, 5, true}, {1, 20, true}, {0, -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "in " << c.in << " code " << c.code);
        (c.in ? set->in : set->out).code = c.code;
        // The code has to be in the set before this call, because opening is what picks the window
        // height, the button pair and the attribute popup.
        OpenOn(c.in);
        ASSERT_TRUE(ObjAnimIsOpen());
        // The entry is reported as 0 for in and 2 for out, not as the 1 or 0 that was passed to
        // open it.
        EXPECT_EQ(ObjAnimEditedEntry(), c.in ? 0 : 2);
        EXPECT_EQ(ObjAnimIsMask(), c.mask ? 1 : 0);
        RECT r{};
        GetWindowRect(popup, &r);
        EXPECT_EQ(r.left, kOpenX);
        EXPECT_EQ(r.top, kOpenY);
        EXPECT_EQ(r.right - r.left, 286);
        // The mask layout is 50 pixels shorter, 476 - 50 = 426, the same amount by which its
        // button pair moves up.
        EXPECT_EQ(r.bottom - r.top, c.mask ? 426 : 476);
        EXPECT_TRUE(IsWindowVisible(popup));
        EXPECT_EQ(ConfinedCursorWindow(), popup);

        // The attribute popup of the effect's kind, at 2,211 inside, editing the entry's words.
        HWND attr = ObjAnimAttrPopup();
        ASSERT_NE(attr, HWND(0));
        EXPECT_EQ(Text(attr), c.mask ? "AttrWnd" : "ObjAttrWnd");
        GetWindowRect(attr, &r);
        EXPECT_EQ(r.left, kOpenX + 2);
        EXPECT_EQ(r.top, kOpenY + 211);
        // The attribute popup must hold pointers into the owner's entry itself. The mask kind
        // starts at param and the object kind has its transparency in endValue, so the wrong kind
        // would write over words the effect doesn't use that way.
        EffectDescriptor *entry = c.in ? &set->in : &set->out;
        if (c.mask)
            EXPECT_EQ(static_cast<void *>(AttrPopupTargets.channel), static_cast<void *>(&entry->param));
        else
            EXPECT_EQ(static_cast<void *>(ObjAttrPopupTargets.endTransparency),
                      static_cast<void *>(&entry->endValue));

        // The sound panel at 2,120 on the entry's sound; the fields on its step and delay.
        HWND sound = ObjAnimSoundPanel();
        ASSERT_NE(sound, HWND(0));
        GetWindowRect(sound, &r);
        EXPECT_EQ(r.left, kOpenX + 2);
        EXPECT_EQ(r.top, kOpenY + 120);
        // The sound panel also edits in place: the pointer must be the entry's own record, not a
        // copy.
        EXPECT_EQ(EditedSoundRecord, &entry->sound);
        EXPECT_EQ(Text(ObjAnimField(0)), std::to_string(entry->step));
        EXPECT_EQ(Text(ObjAnimField(1)), std::to_string(entry->delay));

        // Only the shown pair is hit and has tooltips: 50 pixels higher for a mask effect.
        for (int id = 1; id <= 4; ++id) {
            // Ids 1 and 2 belong to the object layout, 3 and 4 to the mask layout. For id 2
            // without a mask both sides are false, so the button is shown; for id 2 with a mask
            // they differ and it is hidden.
            const bool shown = (id >= 3) == c.mask;
            EXPECT_EQ(ObjAnimButtonEnabled(id), shown ? 1 : 0) << id;
            EXPECT_EQ(ObjAnimTooltipFlag(id), shown ? 1 : 0) << id;
            const ButtonEntry *row = ObjAnimButtonRow(id);
            EXPECT_EQ(ObjAnimHitTest(row->x + 5, row->y + 5), shown ? id : 0) << id;
        }
        EXPECT_EQ(ObjAnimButtonRow(3)->y, ObjAnimButtonRow(1)->y - 50);
        EXPECT_EQ(ObjAnimTooltipFlag(5), 1);
        // Leaves through the Cancel button of the shown pair. The sound panel and the attribute
        // popup are made anew on each opening, so their old windows must be gone afterwards, not
        // merely hidden.
        ClickButton(c.mask ? 4 : 2);
        EXPECT_FALSE(ObjAnimIsOpen());
        EXPECT_FALSE(IsWindowVisible(popup));
        EXPECT_EQ(ObjAnimSoundPanel(), HWND(0));
        EXPECT_EQ(ObjAnimAttrPopup(), HWND(0));
        EXPECT_FALSE(IsWindow(attr));
        EXPECT_FALSE(IsWindow(sound));
        EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    }
}

// Tasks 7 and 8 use the first record of their panel's array. Tasks 1 and 9 own no set: the lookup
// gives null, and opening must then leave the popup closed and no set being edited.
TEST_F(ObjAnimPopup, TheOwnersSetComesFromTheCurrentTask) {
    struct Case {
        int task;
        EffectSet *expected;
    } cases[] = {
        {10, &VideoWndWorkRecord.effects},
        {6, &CurrentCharFormat.effects},
        {7, &ShapePanelRecords[0].effects},
        {8, &ImgePanelRecords[0].effects},
        {1, nullptr},
        {9, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.task);
        EXPECT_EQ(ObjAnimOwnerSet(c.task), c.expected);
        TaskNumber = c.task;
        OpenOn(1);
        EXPECT_EQ(ObjAnimIsOpen(), c.expected ? 1 : 0);
        EXPECT_EQ(EditedEffectSet, c.expected);
        if (c.expected) {
            EXPECT_EQ(EditedSoundRecord, &c.expected->in.sound);
            // The other owners' effect codes are not set up by this test, so the Cancel id is
            // chosen by the layout that really opened.
            ClickButton(ObjAnimIsMask() ? 4 : 2);
        }
        EXPECT_EQ(EditedEffectSet, nullptr);
    }
}

// Field 0 is the step, kept within 4 to 64, and field 1 the delay, kept within 0 to 999. Typing,
// direct calls, dragging and the up-downs must end at the same limits.
TEST_F(ObjAnimPopup, StepAndDelayAreClampedFromEveryInput) {
    OpenOn(1);
    struct Typed {
        int which;
        const char *text;
        int stored;
    } typed[] = {
        {0, "2", 4},      {0, "100", 64}, {0, "30", 30},   {0, "4", 4},     {0, "64", 64},
        {1, "1500", 999}, {1, "0", 0},    {1, "250", 250}, {1, "999", 999},
    };
    for (const Typed &t : typed) {
        SCOPED_TRACE(testing::Message() << t.which << " " << t.text);
        Type(t.which, t.text);
        EXPECT_EQ(t.which == 0 ? set->in.step : set->in.delay, t.stored);
        // The typed text stays while typing; leaving the field writes the stored number back.
        EXPECT_EQ(Text(ObjAnimField(t.which)), t.text);
        // Moving the focus to the popup makes the field lose it, which replaces the typed text
        // with the stored number: after "2" the set already holds 4, and now the field shows 4
        // too.
        SetFocus(popup);
        TestPumpUntilIdle();
        EXPECT_EQ(Text(ObjAnimField(t.which)), std::to_string(t.stored));
    }
    // Letters are swallowed; Enter applies.
    Type(0, "1x2");
    SendMessageA(ObjAnimField(0), WM_CHAR, VK_RETURN, 1);
    EXPECT_EQ(set->in.step, 12);
    EXPECT_EQ(Text(ObjAnimField(0)), "12");

    struct Direct {
        int which, value, stored;
    } direct[] = {{0, -5, 4}, {0, 65, 64}, {1, -1, 0}, {1, 1000, 999}, {1, 32767, 999}};
    for (const Direct &d : direct) {
        SCOPED_TRACE(testing::Message() << d.which << " " << d.value);
        // The return value is the clamped number, and the field's text is rewritten at the same
        // time, unlike while typing.
        EXPECT_EQ(SetObjAnimValue(d.which, d.value), d.stored);
        EXPECT_EQ(d.which == 0 ? set->in.step : set->in.delay, d.stored);
        EXPECT_EQ(Text(ObjAnimField(d.which)), std::to_string(d.stored));
    }

    // Dragging right and up raises the value, within the limits.
    SetObjAnimValue(0, 60);
    // The movement counts as dx minus dy, added to the value held at the press: 60 + 10 + 5 = 75,
    // cut to 64. Below, the delay goes from 10 to 10 + 3 + 2 = 15, and 15 - 20 = -5 stops at 0.
    Drag(0, 10, -5);
    EXPECT_EQ(set->in.step, 64);
    Drag(0, -100, 0);
    EXPECT_EQ(set->in.step, 4);
    SetObjAnimValue(1, 10);
    Drag(1, 3, -2);
    EXPECT_EQ(set->in.delay, 15);
    Drag(1, -20, 0);
    EXPECT_EQ(set->in.delay, 0);

    // The up-downs step by one and stop at the limits.
    SetObjAnimValue(0, 63);
    Spin(0, true);
    EXPECT_EQ(set->in.step, 64);
    Spin(0, true);
    EXPECT_EQ(set->in.step, 64);
    SetObjAnimValue(0, 5);
    Spin(0, false);
    // The first click brings 5 down to 4; this one meets the limit and must change nothing.
    Spin(0, false);
    EXPECT_EQ(set->in.step, 4);
    SetObjAnimValue(1, 998);
    Spin(1, true);
    Spin(1, true);
    EXPECT_EQ(set->in.delay, 999);
    EXPECT_EQ(Text(ObjAnimField(1)), "999");
}

// Tab arrives as a character message, and the field's own handling moves the focus. With two
// fields, the second one leads back to the first.
TEST_F(ObjAnimPopup, TabAlternatesBetweenTheFields) {
    OpenOn(0);
    SetFocus(ObjAnimField(0));
    SendMessageA(ObjAnimField(0), WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), ObjAnimField(1));
    SendMessageA(ObjAnimField(1), WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), ObjAnimField(0));
}

// Each way of leaving undoes the same set of edits: step, delay, attribute words, sound, trigger,
// and changes to the entry that was not opened. The snapshot covers the whole set, so restoring
// just the edited entry would fail here.
TEST_F(ObjAnimPopup, CancelRestoresBothEntriesWithTheirTriggers) {
    SetSoundSlotFileName(&set->in.sound, "C:\\SOUND\\IN.WAV");
    SetSoundSlotFileName(&set->out.sound, "C:\\SOUND\\OUT.WAV");
    set->in.trigger = EffectTrigger{1, 30, 0, 0};
    set->out.trigger = EffectTrigger{2, 0, 0, 0};
    set->out.param = 2;
    set->out.startValue = 7;
    // Taken once, before the first opening. Every pass compares with it, so a small loss in one
    // restore would also show in the passes after it.
    const EffectSet before = WithoutNames(*set);

    // Cancel of either pair, Esc on the popup, in a field, in the sound panel and in the
    // attribute popup, and the call itself.
    for (int way = 0; way < 6; ++way) {
        SCOPED_TRACE(way);
        // Even ways open the out entry, a mask effect by its code 5, and odd ways the in entry
        // with code -3. Ways 0 and 1 therefore press the Cancel buttons of both layouts, 4 and 2,
        // with the same line of code.
        const int in = way % 2;
        OpenOn(in);
        EffectDescriptor *entry = in ? &set->in : &set->out;
        EffectDescriptor *other = in ? &set->out : &set->in;
        // Counted with the popup already open, so the snapshot's name copies are included. They
        // stay after closing, which is why the count must come back to exactly this number.
        const size_t blocksOpen = PlatLiveMemoryBlocks();
        SetObjAnimValue(0, 33);
        SetObjAnimValue(1, 444);
        if (ObjAnimIsMask()) {
            *AttrPopupTargets.channel = 3;
            *AttrPopupTargets.softness = 77;
        } else {
            *ObjAttrPopupTargets.colorKey = 9;
            *ObjAttrPopupTargets.endTransparency = 200;
        }
        // What the sound dialog's OK writes into the edited record.
        SetSoundSlotFileName(EditedSoundRecord, "C:\\SOUND\\CHOSEN.WAV");
        EditedSoundRecord->volume = 50;
        // The trigger through the timing popup, applied there.
        ClickButton(5);
        ASSERT_TRUE(TimingPopupIsOpen());
        ClickTimingKeyIn();
        ClickTimingApply();
        // The trigger was confirmed in the timing popup, yet leaving this popup without Apply must
        // still undo it.
        EXPECT_EQ(entry->trigger.kind, 2);
        // The other entry changes with the set too.
        other->trigger.tenths = 99;
        other->step = 50;
        ASSERT_EQ(NameOf(entry->sound), "C:\\SOUND\\CHOSEN.WAV");

        switch (way) {
        case 0:
        case 1:
            ClickButton(ObjAnimIsMask() ? 4 : 2);
            break;
        case 2:
            SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 1);
            break;
        case 3:
            SendMessageA(ObjAnimSoundPanel(), WM_KEYDOWN, VK_ESCAPE, 1);
            break;
        case 4:
            SendMessageA(ObjAnimAttrPopup(), WM_KEYDOWN, VK_ESCAPE, 1);
            break;
        default:
            // Calling the close function directly counts as Cancel: it restores the set just as
            // the buttons and Esc do.
            CloseObjAnimPanel();
            break;
        }
        TestPumpUntilIdle();

        EXPECT_FALSE(ObjAnimIsOpen());
        const EffectSet now = WithoutNames(*set);
        EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
        EXPECT_EQ(NameOf(set->in.sound), "C:\\SOUND\\IN.WAV");
        EXPECT_EQ(NameOf(set->out.sound), "C:\\SOUND\\OUT.WAV");
        // The chosen name went with the edit; the set owns copies of the snapshot's names.
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocksOpen);
        // With a shared handle, freeing the set and later the snapshot would release the same
        // block twice.
        EXPECT_NE(set->in.sound.fileName, EditedEffectSetSnapshot.in.sound.fileName);
        EXPECT_EQ(EditedEffectSet, nullptr);
        // The edit pointers are cleared on closing, so nothing that still runs can write through
        // them into the restored set.
        EXPECT_EQ(EditedSoundRecord, nullptr);
        EXPECT_EQ(AttrPopupTargets.channel, nullptr);
        EXPECT_EQ(ObjAttrPopupTargets.colorKey, nullptr);
        if (way == 2) {
            EXPECT_EQ(EscConsumed, 1);
        }
        // Reset for every pass, so that a flag left by one way of closing can't stand in for
        // another.
        EscConsumed = 0;
    }
}

// The mark depends on the sound's name, volume and start delay as compared with the sound at
// opening. Names are compared by their exact text: the same path set again is no change, but a
// different letter case is one. A new step or fade is kept without marking the page.
TEST_F(ObjAnimPopup, ApplyMarksThePageOnlyWhenTheSoundChanged) {
    SetSoundSlotFileName(&set->in.sound, "C:\\SOUND\\IN.WAV");
    struct Case {
        const char *what;
        void (*change)(SoundRecord *edited);
        bool modified;
    } cases[] = {
        {"only the step", [](SoundRecord *) { SetObjAnimValue(0, 20); }, false},
        {"the same file again", [](SoundRecord *s) { SetSoundSlotFileName(s, "C:\\SOUND\\IN.WAV"); }, false},
        {"another file", [](SoundRecord *s) { SetSoundSlotFileName(s, "C:\\SOUND\\NEW.WAV"); }, true},
        {"the name's case", [](SoundRecord *s) { SetSoundSlotFileName(s, "C:\\SOUND\\in.wav"); }, true},
        {"the volume", [](SoundRecord *s) { s->volume = 70; }, true},
        {"the start delay", [](SoundRecord *s) { s->startDelay = 5; }, true},
        {"a fade only", [](SoundRecord *s) { s->fadeIn = 9; }, false},
        // The sound panel's Delete: the name goes and the loaded word with it.
        {"deleted",
         [](SoundRecord *s) {
             // The name is released while the record still holds its handle; initialising the
             // record comes after that.
             FreeSound(s);
             InitSoundRecord(s);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Apply keeps each case's edits in the set, so the next case has to start by putting back
        // the file and the numbers that earlier cases changed.
        SetSoundSlotFileName(&set->in.sound, "C:\\SOUND\\IN.WAV");
        set->in.sound.volume = set->in.sound.startDelay = set->in.sound.fadeIn = 0;
        OpenOn(1);
        // Cleared after opening, so the flag shows what the edit and Apply do and nothing from
        // before.
        PageModified = 0;
        c.change(EditedSoundRecord);
        // Taken after the edit and before the button, so a match afterwards means Apply itself
        // altered nothing in the set.
        const EffectSet edited = WithoutNames(*set);
        const std::string name = NameOf(set->in.sound);
        ClickButton(ObjAnimIsMask() ? 3 : 1);
        EXPECT_FALSE(ObjAnimIsOpen());
        EXPECT_EQ(PageModified != 0, c.modified);
        // The owner's set keeps every change.
        const EffectSet now = WithoutNames(*set);
        EXPECT_EQ(std::memcmp(&now, &edited, sizeof now), 0);
        EXPECT_EQ(NameOf(set->in.sound), name);
        EXPECT_EQ(EditedEffectSet, nullptr);
        EXPECT_EQ(EditedSoundRecord, nullptr);
    }
}

TEST_F(ObjAnimPopup, TheTriggerIsEditedThroughTheTimingPopup) {
    set->out.trigger = EffectTrigger{1, 30, 0, 0};
    OpenOn(0);
    char caption[32];
    ObjAnimTriggerCaption(caption, sizeof caption);
    // The caption prints the stored tenths as they are: 30 tenths read "30", not "3".
    EXPECT_STREQ(caption, "30");

    ClickButton(5);
    ASSERT_TRUE(TimingPopupIsOpen());
    EXPECT_EQ(PopupOwnerPanel, popup);
    EXPECT_EQ(TimingPopupOwner, int(kTimingOwnerObjectAnimation));
    EXPECT_EQ(TimingPopupTarget, static_cast<void *>(&set->out.trigger));
    EXPECT_EQ(TimingPopupTargetSize, sizeof(EffectTrigger));
    // The timing popup gets a pointer to the live trigger and a separate copy of it; the copy is
    // what its Cancel writes back.
    EXPECT_EQ(std::memcmp(TimingPopupSnapshot, &set->out.trigger, sizeof(EffectTrigger)), 0);
    RECT r{};
    GetWindowRect(timing, &r);
    EXPECT_EQ(r.left, 733);
    EXPECT_EQ(r.top, 261);
    EXPECT_EQ(r.bottom - r.top, 260);
    // The pointer is confined to the popup on top, and must return to the one below when that
    // closes.
    EXPECT_EQ(ConfinedCursorWindow(), timing);

    // Cancel there puts the trigger back; the pointer goes back to this popup.
    ClickTimingKeyIn();
    EXPECT_EQ(set->out.trigger.kind, 2);
    ClickTimingCancel();
    EXPECT_FALSE(TimingPopupIsOpen());
    EXPECT_EQ(set->out.trigger.kind, 1);
    EXPECT_EQ(set->out.trigger.tenths, 30);
    EXPECT_EQ(ConfinedCursorWindow(), popup);
    EXPECT_TRUE(ObjAnimIsOpen());

    // Apply there keeps it, and the button shows it.
    ClickButton(5);
    ClickTimingKeyIn();
    ClickTimingApply();
    EXPECT_EQ(set->out.trigger.kind, 2);
    ObjAnimTriggerCaption(caption, sizeof caption);
    EXPECT_STREQ(caption, "KeyIn");

    // The restore itself: the snapshot's 12 bytes and nothing around them.
    const EffectDescriptor out = set->out;
    // The last two words have a different value in each byte, so a restore that copied too few
    // bytes or in the wrong order would show.
    const EffectTrigger saved{1, 77, 0x01020304u, 0x05060708u};
    std::memcpy(TimingPopupSnapshot, &saved, sizeof saved);
    ObjAnimRestoreTrigger();
    EXPECT_EQ(std::memcmp(&set->out.trigger, &saved, sizeof saved), 0);
    // Compares the bytes from the start of the entry up to the trigger, to catch a restore that
    // begins too early. The check on the in entry's trigger guards the neighbour.
    EXPECT_EQ(std::memcmp(&set->out, &out, offsetof(EffectDescriptor, trigger)), 0);
    EXPECT_EQ(set->in.trigger.kind, 0);

    // Closing the popup closes the timing popup over it too.
    ClickButton(5);
    ASSERT_TRUE(TimingPopupIsOpen());
    // This brings back the set as it was when the object popup opened, so the trigger is 30 tenths
    // again and neither the key-in choice nor the 77 put in by hand survives.
    CloseObjAnimPanel();
    EXPECT_FALSE(TimingPopupIsOpen());
    EXPECT_EQ(set->out.trigger.kind, 1);
    EXPECT_EQ(set->out.trigger.tenths, 30);
}

// Once closed, the popup has no set to edit. Late focus messages and direct calls may still come
// in, and none of them may reach the record.
TEST_F(ObjAnimPopup, NothingIsWrittenAfterClosing) {
    OpenOn(1);
    SetFocus(ObjAnimField(0));
    // The text is placed without typing, so the set still holds 8. Losing the focus would normally
    // settle the field's number, and the check is that 40 doesn't arrive after the close.
    SetWindowTextA(ObjAnimField(0), "40");
    CloseObjAnimPanel(); // the field loses the focus as the popup hides
    TestPumpUntilIdle();
    EXPECT_EQ(set->in.step, 8);
    // The value is still clamped and returned, though there is no set to store it in.
    EXPECT_EQ(SetObjAnimValue(0, 30), 30);
    EXPECT_EQ(SetObjAnimValue(1, 300), 300);
    ObjAnimRestoreTrigger();
    OpenObjAnimTriggerPopup();
    EXPECT_FALSE(TimingPopupIsOpen());
    EXPECT_EQ(set->in.step, 8);
    EXPECT_EQ(set->in.delay, 12);
    // A second close (Esc in an embedded popup) restores nothing; Apply changes nothing.
    set->in.step = 20;
    CloseObjAnimPanel();
    ObjAnimApply();
    EXPECT_EQ(set->in.step, 20);
    EXPECT_EQ(PageModified, 0);
}

TEST_F(ObjAnimPopup, APressOutsideTheButtonsNeitherClicksNorCloses) {
    OpenOn(1);
    // Samples the tall layout every third pixel. A hit must be nothing, an enabled button or an id
    // above 5, so no point may lead to a button of the hidden pair.
    for (int y = 0; y < 476; y += 3)
        for (int x = 0; x < 286; x += 3) {
            const int id = ObjAnimHitTest(x, y);
            ASSERT_TRUE(id == 0 || ObjAnimButtonEnabled(id) || id > 5) << x << "," << y;
        }
    const POINT o = Origin();
    TestClick(o.x + 10, o.y + 300);
    TestPumpUntilIdle();
    EXPECT_TRUE(ObjAnimIsOpen());
    EXPECT_FALSE(TimingPopupIsOpen());
}

// ---- The sound comparison, as record pairs (edited, as opened) -------------------------------
class ObjAnimSoundsDiffer : public HeadlessTest {};

// The comparison is not symmetric: a name present just on the edited side counts as a difference,
// while one present just on the opened side, with equal loaded words, does not. Swapping the
// arguments would therefore change the result.
TEST_F(ObjAnimSoundsDiffer, PairsOfRecords) {
    struct Side {
        uint16_t loaded;
        const char *name;
        int16_t volume;
    };
    struct Case {
        const char *what;
        Side a, b;
        int expected;
    } cases[] = {
        {"both empty", {0, nullptr, 0}, {0, nullptr, 0}, 0},
        {"same file", {1, "A.WAV", 0}, {1, "A.WAV", 0}, 0},
        {"file chosen where none was", {1, "A.WAV", 0}, {0, nullptr, 0}, 1},
        {"file deleted", {0, nullptr, 0}, {1, "A.WAV", 0}, 1},
        {"another file", {1, "B.WAV", 0}, {1, "A.WAV", 0}, 1},
        {"volume", {1, "A.WAV", 40}, {1, "A.WAV", 0}, 1},
        // Equal words, a name only on the side as opened: not a difference. No path of the popup
        // leads there (a deleted sound clears its loaded word too).
        {"name only as opened", {1, nullptr, 0}, {1, "A.WAV", 0}, 0},
        {"name only as edited", {1, "A.WAV", 0}, {1, nullptr, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SoundRecord a{}, b{};
        if (c.a.name)
            SetSoundSlotFileName(&a, c.a.name);
        if (c.b.name)
            SetSoundSlotFileName(&b, c.b.name);
        // Written after the name is set, so the table's word is what gets compared, even in the
        // pairs where it disagrees with the name.
        a.loaded = c.a.loaded;
        b.loaded = c.b.loaded;
        a.volume = c.a.volume;
        b.volume = c.b.volume;
        EXPECT_EQ(EffectSoundsDiffer(&a, &b), c.expected);
        FreeSound(&a);
        FreeSound(&b);
    }
}

} // namespace
