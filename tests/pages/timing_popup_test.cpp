// The timing popup: button sequences on the record's bytes, typing with the typing timer,
// Enter, value drags and the up-down clamped to 0..9999, the Timer dialogs with OK and Cancel,
// Cancel restoring the record (or only the trigger's 12 bytes), Esc keeping the edits, the
// owners' ends and the document-defaults look.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "edit/edit.h"
#include "pages/effect_popups.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/clock_counter.h"
#include "playout/playout.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Opens the timing popup on a record owned by the test, drives it with simulated clicks,
// characters, drags and clock steps, and reads the record, the field and the popup's state
// afterwards. The popup edits the caller's memory directly, so a change can be seen in the record
// before Apply. Open must come first, because Click and DragField aim at the fixed screen position
// it uses. Dialog answers are queued before the click that opens the dialog. The fixture saves or
// resets globals the popup shares with its owners, such as ClockSettings, CurrentCharFormat and
// PageModified.
constexpr int kPopupX = 100;
constexpr int kPopupY = 100;

// Button places in the popup (ids 1..7), and the time field's.
struct Place {
    int x, y, w, h;
};
// Entry 0 is filler, so a button id indexes its own place directly. Entry 8 is the field, which
// has no id in the enum below.
constexpr Place kPlaces[9] = {{0, 0, 0, 0},       {20, 76, 120, 30},   {20, 115, 120, 30},
                              {20, 154, 120, 30}, {20, 20, 120, 30},   {149, 20, 120, 30},
                              {20, 212, 120, 30}, {149, 212, 120, 30}, {147, 79, 65, 24}};
// The order must match kPlaces, because Click uses the id as an index: kKeyIn is 2 and lands on
// {20, 115, 120, 30}.
enum { kTime = 1, kKeyIn, kClock, kDefault, kDefine, kApply, kCancel };

// A timing record with every byte set, so that a restore is seen in full.
EffectTimingRecord PatternRecord(int mode, int value) {
    // Byte i becomes i * 7 + 3 cut to 8 bits: 3, 10, 17 and so on, wrapping from 255 at byte 36 to
    // 6 at byte 37. Neighbouring bytes differ, so a shifted or partial restore shows. Mode and
    // value are written last or the pattern would cover them.
    EffectTimingRecord r;
    auto *bytes = reinterpret_cast<uint8_t *>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    r.mode = static_cast<int16_t>(mode);
    r.value = static_cast<int16_t>(value);
    return r;
}

class TimingPopup : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        InitPageRecord(&CurrentPage);
        savedClock = ClockSettings;
        savedFormat = CurrentCharFormat;
        savedPageNumber = CurrentPageNumber;
        // One past the last stored page, so the page being edited is a new one that the store
        // doesn't hold yet.
        CurrentPageNumber = GetPageCount() + 1;
        frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
        owner =
            CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 600, 729, 72, frame, 0, 0, nullptr);
        RegisterEdtmWnd(0);
        popup = CreateEdtmWnd(0, frame);
        ASSERT_NE(popup, HWND(0));
        EditingDocumentDefaults = 0;
        PageModified = 0;
        KeepTypedText = 0;
    }
    void TearDown() override {
        // Some tests return with the popup open on a local record that no longer exists by now, so
        // it is closed before its windows go.
        if (popup && TimingPopupIsOpen())
            HideTimingPopup(popup);
        DestroyWindow(frame);
        TestResetDialogHooks();
        ClockSettings = savedClock;
        CurrentCharFormat = savedFormat;
        CurrentPageNumber = savedPageNumber;
        PopupOwnerPanel = 0;
        EditingDocumentDefaults = 0;
        PageModified = 0;
        EscConsumed = 0;
        HeadlessTest::TearDown();
    }
    // The target must outlive the open popup, which keeps a pointer to it. The size matters as
    // much as the address: it tells a full timing record from a 12-byte trigger.
    void Open(void *target, size_t size, int kind = kTimingOwnerStrip) {
        OpenTimingPopup(target, size, owner, kind, kPopupX, kPopupY);
        UpdateWindow(popup);
        TestPumpUntilIdle();
    }
    void Click(int id) {
        const Place &p = kPlaces[id];
        // Aims at the middle of the button: for kKeyIn 100 + 20 + 60 = 180 across and 100 + 115 +
        // 15 = 230 down.
        TestClick(kPopupX + p.x + p.w / 2, kPopupY + p.y + p.h / 2);
        TestPumpUntilIdle();
    }
    static std::string Text(HWND w) {
        char text[64] = {};
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    std::string FieldText() { return Text(TimingPopupField()); }
    // Selects the field's text and types it as characters, then lets the typing timer fire.
    void Type(const char *text) {
        HWND f = TimingPopupField();
        SetFocus(f);
        SendMessageA(f, EM_SETSEL, 0, -1);
        for (const char *c = text; *c; ++c)
            SendMessageA(f, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        // Typed text reaches the record through the typing timer, so the clock has to move before
        // a test reads the value.
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    void Repaint() {
        InvalidateRect(popup, nullptr, TRUE);
        UpdateWindow(popup);
        TestPumpUntilIdle();
    }
    // A value drag in the field from field point (x, y) by (dx, dy).
    void DragField(int x, int y, int dx, int dy) {
        const Place &p = kPlaces[8];
        const int sx = kPopupX + p.x + x, sy = kPopupY + p.y + y;
        TestMouseDown(sx, sy);
        TestPumpUntilIdle();
        TestMouseMove(sx + dx, sy + dy);
        TestPumpUntilIdle();
        TestMouseUp(sx + dx, sy + dy);
        TestPumpUntilIdle();
    }
    void Spin(bool up) {
        RECT r;
        GetWindowRect(TimingPopupSpin(), &r);
        // The up half is hit 2 pixels below the top edge. The bottom of a window rectangle is
        // exclusive, so bottom - 3 is the third row from the end.
        TestClick((r.left + r.right) / 2, up ? r.top + 2 : r.bottom - 3);
        TestPumpUntilIdle();
    }
    HWND frame = 0, owner = 0, popup = 0;
    ClockSettingsRecord savedClock{};
    CharAttrRecord savedFormat{};
    int savedPageNumber = 1;
};

TEST_F(TimingPopup, ButtonSequencesSetTheRecordAndTheField) {
    struct Case {
        const char *name;
        int mode, value;
        std::vector<int> clicks;
        int endMode, endValue;
        const char *field;
        int modeButton, choice;
        bool fieldEnabled;
    } cases[] = {
        {"key keeps the time", 1, 25, {kKeyIn}, 2, 25, "KeyIn", kKeyIn, kDefine, false},
        {"time after key", 2, 25, {kTime}, 1, 0, "0", kTime, kDefine, true},
        {"default", 1, 25, {kDefault}, 0, 25, "Default", kDefault, kDefault, false},
        {"mode column is dead under default",
         0,
         25,
         {kTime, kKeyIn},
         0,
         25,
         "Default",
         kDefault,
         kDefault,
         false},
        {"default again does nothing", 0, 7, {kDefault}, 0, 7, "Default", kDefault, kDefault, false},
        {"define after default", 0, 25, {kDefine}, 1, 0, "0", kTime, kDefine, true},
        {"define while defined does nothing", 2, 9, {kDefine}, 2, 9, "KeyIn", kKeyIn, kDefine, false},
        {"default, define, key", 1, 40, {kDefault, kDefine, kKeyIn}, 2, 0, "KeyIn", kKeyIn, kDefine, false},
    };
    // KeyIn and Default leave the stored value alone, while Time and Define restart it at 0 when
    // they change the mode. The last row shows both: mode 1 with 40, Default gives 0 with 40,
    // Define gives 1 with 0, KeyIn gives 2 with 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EffectTimingRecord record = PatternRecord(c.mode, c.value);
        const EffectTimingRecord before = record;
        Open(&record, sizeof record);
        for (int id : c.clicks)
            Click(id);
        EXPECT_EQ(record.mode, c.endMode);
        EXPECT_EQ(record.value, c.endValue);
        // Nothing past the two words moves.
        EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t *>(&record) + 4,
                              reinterpret_cast<const uint8_t *>(&before) + 4, sizeof record - 4),
                  0);
        EXPECT_EQ(FieldText(), c.field);
        EXPECT_EQ(TimingPopupModeButton(), c.modeButton);
        EXPECT_EQ(TimingPopupChoice(), c.choice);
        EXPECT_EQ(bool(IsWindowEnabled(TimingPopupField())), c.fieldEnabled);
        EXPECT_EQ(bool(IsWindowEnabled(TimingPopupSpin())), c.fieldEnabled);
        Click(kApply);
        EXPECT_FALSE(IsWindowVisible(popup));
    }
}

TEST_F(TimingPopup, TypingStoresClampedAndKeepsTheTypedText) {
    struct Case {
        const char *typed;
        const char *shown;
        int stored;
    } cases[] = {
        {"12", "12", 12},   {"12345", "12345", 9999}, {"-3", "3", 3},
        {"a1b2", "12", 12}, {"7\b", "", 0},           {"0", "0", 0},
    };
    // Three stages differ: what is typed, what the field accepts and what is stored. For 12345 the
    // field keeps all five digits while the record gets 9999. For -3 the minus is dropped. A
    // backspace after 7 empties the field, and an empty field stores 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EffectTimingRecord record = PatternRecord(1, 25);
        Open(&record, sizeof record);
        Type(c.typed);
        EXPECT_EQ(record.value, c.stored);
        EXPECT_EQ(FieldText(), c.shown);
        EXPECT_EQ(KeepTypedText, 0);
        // The next paint shows the stored number.
        Repaint();
        EXPECT_EQ(FieldText(), std::to_string(c.stored));
        Click(kApply);
    }
}

TEST_F(TimingPopup, EnterAppliesAtOnceAndShowsTheClampedNumber) {
    EffectTimingRecord record = PatternRecord(1, 25);
    Open(&record, sizeof record);
    HWND f = TimingPopupField();
    SetFocus(f);
    SendMessageA(f, EM_SETSEL, 0, -1);
    for (char c : std::string("12345"))
        SendMessageA(f, WM_CHAR, WPARAM(c), 1);
    // The clock has not moved since the digits, so the 9999 below comes from Enter and not from
    // the typing timer.
    SendMessageA(f, WM_CHAR, VK_RETURN, 1);
    EXPECT_EQ(record.value, 9999);
    EXPECT_EQ(FieldText(), "9999");
    // The typing timer still due leaves the value and the text alone.
    TestAdvanceClock(20);
    TestPumpUntilIdle();
    EXPECT_EQ(record.value, 9999);
    EXPECT_EQ(FieldText(), "9999");
}

TEST_F(TimingPopup, DragsAndTheUpDownStayInRange) {
    struct Case {
        int start;
        int x, dx, dy;
        int stored;
    } cases[] = {
        {100, 5, 10, 5, 105},   // right 10, down 5
        {100, 40, -10, -3, 93}, // left 10, up 3
        {9998, 5, 10, 0, 9999},
        {3, 40, -10, 0, 0},
    };
    // One pixel is one unit, and right and up add: 100 + 10 - 5 = 105 and 100 - 10 + 3 = 93. The
    // last two rows run past an end, 10008 to 9999 and -7 to 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        EffectTimingRecord record = PatternRecord(1, c.start);
        Open(&record, sizeof record);
        DragField(c.x, 8, c.dx, c.dy);
        EXPECT_EQ(record.value, c.stored);
        EXPECT_EQ(FieldText(), std::to_string(c.stored));
        Click(kApply);
    }
    // Each pair starts at a limit with the direction that pushes against it. Down from 0 stays 0
    // and then up gives 1; up from 9999 stays and then down gives 9998.
    const std::pair<int, bool> spins[] = {{0, false}, {9999, true}};
    for (const auto &[start, up] : spins) {
        EffectTimingRecord record = PatternRecord(1, start);
        Open(&record, sizeof record);
        Spin(up);
        EXPECT_EQ(record.value, start);
        Spin(!up);
        EXPECT_EQ(record.value, up ? start - 1 : start + 1);
        EXPECT_EQ(FieldText(), std::to_string(record.value));
        Click(kApply);
    }
}

TEST_F(TimingPopup, TimerSetsTheClockDefaultsEvenWhenCancelled) {
    for (INT_PTR answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        EffectTimingRecord record = PatternRecord(1, 25);
        Open(&record, sizeof record);
        ClockSettingsRecord seen{};
        // The callback runs while the dialog is open, so it sees ClockSettings as Timer has loaded
        // them and can change them as the dialog would. It must be queued before the click.
        TestQueueDialogAnswer("CLOCKCOUNT", answer, [&](HWND) {
            seen = ClockSettings;
            if (answer == IDOK)
                ClockSettings.x = 321; // what the dialog's OK would store
        });
        Click(kClock);
        EXPECT_EQ(seen.kind, 951);
        EXPECT_EQ(seen.separator, ':');
        EXPECT_EQ(record.mode, 3);
        // In mode 3 the value word holds the separator's character code instead of a time: 58 is
        // ':'.
        EXPECT_EQ(record.value, 58);
        EXPECT_EQ(record.startTime[0], 0);
        EXPECT_EQ(record.startTime[1], 0);
        EXPECT_EQ(record.startTime[2], 3);
        EXPECT_EQ(record.endTime[0] | record.endTime[1] | record.endTime[2], 0);
        EXPECT_EQ(record.show, 1);
        EXPECT_EQ(record.kind, 951);
        // The record takes ClockSettings after the dialog whatever its answer, so the changed 321
        // appears after OK and the default 100 after Cancel.
        EXPECT_EQ(record.x, answer == IDOK ? 321 : 100);
        EXPECT_EQ(record.y, 200);
        // The display format is the current character format's.
        EXPECT_EQ(std::memcmp(&record.displayFormat, &CurrentCharFormat.format, sizeof(CharFormat)), 0);
        EXPECT_EQ(FieldText(), "Timer");
        EXPECT_FALSE(IsWindowEnabled(TimingPopupField()));
        EXPECT_TRUE(PageModified);
        // Applying from the strip leaves the separator where the number would go.
        Click(kApply);
        EXPECT_EQ(record.value, 58);
    }
}

// A record already in mode 3 supplies the dialog's settings itself, in place of the defaults of
// the test above. Its display format is lent to CurrentCharFormat while the dialog is open and
// read back from there afterwards.
TEST_F(TimingPopup, TimerOnATimerRecordExchangesItsDisplayFormat) {
    EffectTimingRecord record = PatternRecord(3, '.');
    const uint8_t start[4] = {1, 2, 3, 0};
    std::memcpy(record.startTime, start, 4);
    record.kind = 945;
    record.x = 5;
    record.y = 6;
    const EffectTimingRecord before = record;
    Open(&record, sizeof record);
    ClockSettingsRecord seen{};
    bool formatLoaded = false;
    TestQueueDialogAnswer("CLOCKCOUNT", IDOK, [&](HWND) {
        seen = ClockSettings;
        formatLoaded = std::memcmp(&CurrentCharFormat.format, &before.displayFormat, sizeof(CharFormat)) == 0;
        // A format saved meanwhile goes into the record.
        CurrentCharFormat.format.formatWords[0] = 0x1234;
    });
    Click(kClock);
    EXPECT_TRUE(formatLoaded);
    EXPECT_EQ(seen.kind, 945);
    EXPECT_EQ(seen.separator, '.');
    EXPECT_EQ(seen.start.hour, 1);
    EXPECT_EQ(seen.start.second, 3);
    EXPECT_EQ(seen.x, 5);
    EXPECT_EQ(record.displayFormat.formatWords[0], 0x1234);
    // Cancel puts every byte back, the display format with them.
    Click(kCancel);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

TEST_F(TimingPopup, CancelRestoresAllBytesAndEscKeepsTheEdits) {
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        EffectTimingRecord record = PatternRecord(1, 25);
        const EffectTimingRecord before = record;
        EditingDocumentDefaults = 1;
        Open(&record, sizeof record, kTimingOwnerDefaults);
        // Even a cancelled dialog hands back the format: the 77 written here ends up in the
        // record, which the Esc pass checks.
        TestQueueDialogAnswer("CLOCKCOUNT", IDCANCEL,
                              [](HWND) { CurrentCharFormat.format.formatWords[1] = 77; });
        // Timer sets mode 3 and kind 951, then KeyIn changes the mode to 2 and leaves the kind, so
        // Cancel has edits in several fields to undo.
        Click(kClock);
        Click(kKeyIn);
        EscConsumed = 0;
        // Raised by hand so that the Esc pass can show that the popup swallows the key: it clears
        // BreakPending and sets EscConsumed.
        BreakPending = 1;
        if (esc)
            SendMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        else
            Click(kCancel);
        TestPumpUntilIdle();
        EXPECT_FALSE(IsWindowVisible(popup));
        EXPECT_FALSE(TimingPopupIsOpen());
        EXPECT_EQ(EditingDocumentDefaults, 0);
        if (esc) {
            EXPECT_EQ(record.mode, 2);
            EXPECT_EQ(record.kind, 951);
            EXPECT_EQ(record.displayFormat.formatWords[1], 77);
            EXPECT_EQ(EscConsumed, 1);
            EXPECT_EQ(BreakPending, 0);
        } else {
            EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
        }
        // Closed, the popup writes nothing more through the target.
        const EffectTimingRecord after = record;
        // With no target left the function still clamps and returns the number, 12345 to 9999, but
        // must leave the old record alone.
        EXPECT_EQ(SetDefinedTime(70), 70);
        EXPECT_EQ(SetDefinedTime(12345), 9999);
        EXPECT_EQ(std::memcmp(&record, &after, sizeof record), 0);
    }
}

// A trigger is 12 bytes: the delay dialog, the Cancel and every owner touch nothing past them.
TEST_F(TimingPopup, TriggersKeepToTheirTwelveBytes) {
    // The guard bytes sit behind the trigger, where a write sized for a full timing record would
    // land.
    struct Guarded {
        EffectTrigger trigger;
        uint8_t guard[64];
    };
    for (int kind : {int(kTimingOwnerObjectAnimation), int(kTimingOwnerStrip)}) {
        SCOPED_TRACE(kind);
        Guarded g;
        std::memset(&g, 0xA5, sizeof g);
        g.trigger = EffectTrigger{1, 30, 0, 0};
        const Guarded before = g;
        // The strip appears here with 12 bytes and gets DELAYCOUNT, while with a full record it
        // gets CLOCKCOUNT. The size, not the owner kind, picks the dialog.
        Open(&g.trigger, sizeof g.trigger, kind);
        EXPECT_EQ(FieldText(), "30");
        ClockSettingsRecord seen{};
        TestQueueDialogAnswer("DELAYCOUNT", IDOK, [&](HWND) {
            seen = ClockSettings;
            ClockSettings.kind = 947;
        });
        Click(kClock);
        EXPECT_EQ(seen.kind, 945);
        EXPECT_EQ(seen.start.second, 3);
        EXPECT_EQ(g.trigger.kind, 3);
        // After the delay dialog tenths holds the kind chosen there, not a time, so it must be
        // read together with kind 3.
        EXPECT_EQ(g.trigger.tenths, 947);
        EXPECT_EQ(std::memcmp(g.guard, before.guard, sizeof g.guard), 0);
        Click(kCancel);
        EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
    }
}

TEST_F(TimingPopup, TheOwnerDecidesWhatApplyDoes) {
    struct Case {
        int kind;
        bool commits;
    } cases[] = {
        {kTimingOwnerStrip, true},
        {kTimingOwnerEffectEditor, false},
        {kTimingOwnerDefaults, false},
        {kTimingOwnerObjectAnimation, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EffectTimingRecord record = PatternRecord(1, 25);
        PageModified = 0;
        Open(&record, sizeof record, c.kind);
        EXPECT_EQ(PopupOwnerPanel, owner);
        Type("40");
        // Cleared again after typing, so the flag read below is the work of Apply alone.
        PageModified = 0;
        Click(kApply);
        EXPECT_EQ(record.value, 40);
        // The strip's page is marked and committed (a fresh page past the last stays marked).
        EXPECT_EQ(bool(PageModified), c.commits);
        EXPECT_FALSE(IsWindowVisible(popup));
        // Cancel puts the record back for every owner and commits nothing.
        const EffectTimingRecord before = record;
        Open(&record, sizeof record, c.kind);
        Click(kKeyIn);
        Type("");
        PageModified = 0;
        Click(kCancel);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
        EXPECT_FALSE(PageModified);
    }
}

// A press that ends away from its button does nothing, and neither does a finish by a panel
// that is not the popup's owner.
TEST_F(TimingPopup, OnlyAReleaseOnThePressedButtonActs) {
    EffectTimingRecord record = PatternRecord(1, 25);
    Open(&record, sizeof record);
    const Place &key = kPlaces[kKeyIn], &apply = kPlaces[kApply];
    TestMouseDown(kPopupX + key.x + 10, kPopupY + key.y + 10);
    TestPumpUntilIdle();
    TestMouseMove(kPopupX + apply.x + 10, kPopupY + apply.y + 10);
    TestPumpUntilIdle();
    TestMouseUp(kPopupX + apply.x + 10, kPopupY + apply.y + 10);
    TestPumpUntilIdle();
    EXPECT_EQ(record.mode, 1);
    EXPECT_EQ(TimingPopupModeButton(), kTime);
    EXPECT_TRUE(IsWindowVisible(popup));
    Click(kKeyIn);
    // The frame is the owner's parent, not the owner. The later Cancel still restoring mode 1
    // shows that this call did not close the edit.
    FinishTimingEdit(frame, 999, 0);
    EXPECT_EQ(record.mode, 2);
    Click(kCancel);
    EXPECT_EQ(record.mode, 1);
}

TEST_F(TimingPopup, DocumentDefaultsHideDefaultAndDefineUntilTheNextOpening) {
    EffectTimingRecord record = PatternRecord(1, 25);
    // Set ahead of Open, as the popup's look depends on it. Apply clears it, and the second
    // opening then brings both buttons back.
    EditingDocumentDefaults = 1;
    Open(&record, sizeof record, kTimingOwnerDefaults);
    EXPECT_FALSE(TimingPopupButtonEnabled(kDefault));
    EXPECT_FALSE(TimingPopupButtonEnabled(kDefine));
    Click(kDefault);
    EXPECT_EQ(record.mode, 1);
    Click(kApply);
    EXPECT_EQ(EditingDocumentDefaults, 0);
    Open(&record, sizeof record, kTimingOwnerStrip);
    EXPECT_TRUE(TimingPopupButtonEnabled(kDefault));
    EXPECT_TRUE(TimingPopupButtonEnabled(kDefine));
    Click(kDefault);
    EXPECT_EQ(record.mode, 0);
    EXPECT_FALSE(TimingPopupButtonEnabled(kTime));
}

TEST_F(TimingPopup, TheStripOpensItOnThePressedLabelsRecord) {
    const int saved = PgefPressedId;
    const struct {
        int id;
        int phase;
        int labelX;
    } cases[] = {{14, 0, 157}, {16, 1, 379}, {18, 2, 601}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        CurrentPage.timing[c.phase].mode = 2;
        PgefPressedId = c.id;
        PopupOwnerPanel = owner;
        // The call takes no arguments: the pressed id and the owner panel reach it through
        // globals. Ids 14, 16 and 18 map to phases 0, 1 and 2.
        PgefOpenTimingPopup();
        TestPumpUntilIdle();
        EXPECT_EQ(TimingPopupTarget, &CurrentPage.timing[c.phase]);
        EXPECT_EQ(TimingPopupTargetSize, sizeof(EffectTimingRecord));
        RECT r;
        GetWindowRect(popup, &r);
        // The owner starts at screen x 0, so the left edges are 197, 419 and 641. The top is 408
        // for all three.
        EXPECT_EQ(r.left, c.labelX + 40);
        EXPECT_EQ(r.top, 600 + 38 - 230);
        EXPECT_EQ(FieldText(), "KeyIn");
        HideTimingPopup(popup);
    }
    // Any other pressed id opens nothing.
    PgefPressedId = 15;
    PgefOpenTimingPopup();
    EXPECT_FALSE(TimingPopupIsOpen());
    PgefPressedId = saved;
}

} // namespace

namespace {

// The pointer over the popup takes the keyboard (so Esc reaches it), but not from the field.
TEST_F(TimingPopup, MovingOverThePopupTakesTheKeyboardButNotFromTheField) {
    EffectTimingRecord record = PatternRecord(1, 25);
    Open(&record, sizeof record);
    const Place &apply = kPlaces[kApply];
    SetFocus(frame);
    TestMouseMove(kPopupX + apply.x + 5, kPopupY + apply.y + 5);
    TestPumpUntilIdle();
    EXPECT_EQ(GetFocus(), popup);
    SetFocus(TimingPopupField());
    TestMouseMove(kPopupX + apply.x + 9, kPopupY + apply.y + 9);
    TestPumpUntilIdle();
    EXPECT_EQ(GetFocus(), TimingPopupField());
    SetFocus(popup);
    TestKey(VK_ESCAPE);
    TestPumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_EQ(record.mode, 1);
}

} // namespace
// While a modal dialog (the clock dialog of Timer) has disabled the popup's owner, moving the
// pointer over the popup must not take the keyboard: that would raise the popup over the dialog.
TEST_F(TimingPopup, ADisabledOwnerKeepsThePopupFromTakingTheKeyboard) {
    EffectTimingRecord record = PatternRecord(1, 25);
    Open(&record, sizeof record);
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        EnableWindow(frame, enabled ? TRUE : FALSE);
        // Without a focused window at the start of each pass, focus on the popup must come from
        // the moves below. The pass with the frame enabled shows that the same moves do take it.
        SetFocus(0);
        TestMouseMove(kPopupX + 5, kPopupY + 5);
        TestMouseMove(kPopupX + 7, kPopupY + 6);
        TestPumpUntilIdle();
        EXPECT_EQ(GetFocus() == popup, enabled);
    }
}
