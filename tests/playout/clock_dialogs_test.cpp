// "CLOCKCOUNT" and "DELAYCOUNT": the boxes set from the kind, the box rules, the kind derived
// on OK, the validation of the times (message 78 / 77), Cancel leaving the settings alone, the
// current time refreshed, and the pointer's hold lifted and put back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/shell/message_table.h"
#include "platform/controls/control.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/clock_counter.h"
#include "tests/platform/headless_fixture.h"

namespace {

// The control ids of "CLOCKCOUNT". The delay dialog has ids of its own, written out where they are
// used.
enum : int {
    kUseClock = 4017,
    kUseCounter = 4018,
    kUpward = 4011,
    kDownward = 4012,
    kShow = 4024,
    kHide = 4025,
    kHour = 4013,
    kMin = 4014,
    kSec = 4015,
    kAmPm = 4016,
    kSeparator = 4021,
    kX = 4067,
    kY = 4068,
};
// Hour, minute and second field in this order, which Time and SetTime rely on; the ids themselves
// do not always ascend.
const int kStart[3] = {4019, 4020, 4039};
const int kEnd[3] = {4022, 4023, 4010};
const int kNow[3] = {4061, 4063, 4001};

// A box in the third, undetermined state would count as not checked.
bool On(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}
// Sent and not posted, so the dialog has dealt with the click when this returns and its boxes can
// be read at once.
void Click(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}
std::string Text(HWND dialog, int id) {
    char text[32] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
// Joins the fields as they stand, without padding: 9, 5 and 7 give "9:5:7".
std::string Time(HWND dialog, const int (&ids)[3]) {
    return Text(dialog, ids[0]) + ":" + Text(dialog, ids[1]) + ":" + Text(dialog, ids[2]);
}
void SetTime(HWND dialog, const int (&ids)[3], const char *h, const char *m, const char *s) {
    SetDlgItemTextA(dialog, ids[0], h);
    SetDlgItemTextA(dialog, ids[1], m);
    SetDlgItemTextA(dialog, ids[2], s);
}

// The boxes of a dialog as letters: upper case checked, lower case unchecked, '-' disabled.
std::string Boxes(HWND dialog, const std::vector<std::pair<int, char>> &boxes) {
    std::string out;
    for (const auto &[id, letter] : boxes) {
        // The letters have to be lower case, since the upper case is reckoned from them. A '-'
        // belongs to the letter before it: "Cnu-d-" is the clock checked, the counter not, and up
        // and down both unchecked and disabled.
        out += On(dialog, id) ? static_cast<char>(letter - 'a' + 'A') : letter;
        if (!Enabled(dialog, id))
            out += '-';
    }
    return out;
}
// Fixes the order of the letters in strings such as "Cnu-d-HMSa": clock, counter, up, down, hours,
// minutes, seconds, am/pm. The expected tables below depend on it.
std::string ClockBoxes(HWND dialog) {
    return Boxes(dialog, {{kUseClock, 'c'},
                          {kUseCounter, 'n'},
                          {kUpward, 'u'},
                          {kDownward, 'd'},
                          {kHour, 'h'},
                          {kMin, 'm'},
                          {kSec, 's'},
                          {kAmPm, 'a'}});
}

// Works the dialogs without a user: a function is queued, gets the dialog's window and operates
// its controls while the modal call is still running. What the dialog stored is then read from
// ClockSettings, a global that is set for a test and put back after it.
class ClockDialogsTest : public HeadlessTest {
  protected:
    TestOptions Options() override {
        TestOptions opt;
        // Noon sharp, so times reckoned from the current one are easy to read: 10 s on is 12:0:10.
        opt.localTimeStart = {2001, 1, 1, 1, 12, 0, 0, 0};
        return opt;
    }
    void SetUp() override {
        HeadlessTest::SetUp();
        // Drops answers an earlier test queued but did not use, which would otherwise go to this
        // test's dialogs.
        TestResetDialogHooks();
        saved_ = ClockSettings;
        // Made-up texts that differ, so a test can tell which entry became the box's text and
        // which its caption.
        for (int n : {77, 78})
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "entry %d", n);
        // A shown counter from 3 seconds down to 0. Its times are within the limits, so OK goes
        // through unless a test types others.
        ClockSettings = ClockSettingsRecord{TimerCountDownS, {0, 0, 3, 0}, {0, 0, 0, 0}, 1, ':', 100, 200};
    }
    void TearDown() override {
        for (int n : {77, 78})
            MessageTable[n][0] = 0;
        ClockSettings = saved_;
        HeadlessTest::TearDown();
    }
    // Runs "CLOCKCOUNT" with fill, ending it with result unless fill ended it.
    void RunClock(INT_PTR result, std::function<void(HWND)> fill) {
        // Has to be queued first, as the call below does not return until the dialog is closed.
        TestQueueDialogAnswer("CLOCKCOUNT", result, std::move(fill));
        // The result is 1 after OK and after Cancel alike, so it does not tell whether the
        // settings were taken.
        EXPECT_EQ(OpenClockCounterDialog(), 1);
    }
    void RunDelay(INT_PTR result, std::function<void(HWND)> fill) {
        TestQueueDialogAnswer("DELAYCOUNT", result, std::move(fill));
        EXPECT_EQ(OpenDelayCountDialog(), 1);
    }
    ClockSettingsRecord saved_{};
};

bool SameSettings(const ClockSettingsRecord &a, const ClockSettingsRecord &b) {
    // Goes field by field, because comparing the whole records as memory could take in padding
    // bytes. The times are compared over four bytes, which covers the one after the second as
    // well.
    return a.kind == b.kind && std::memcmp(&a.start, &b.start, 4) == 0 &&
           std::memcmp(&a.end, &b.end, 4) == 0 && a.show == b.show && a.separator == b.separator &&
           a.x == b.x && a.y == b.y;
}

} // namespace

TEST_F(ClockDialogsTest, OpensWithTheBoxesOfTheKindAndTheSettings) {
    // 940 to 943 are clocks, with up and down disabled; 944 to 951 are counters, with am/pm
    // disabled, even ones upward and odd ones downward. Among the counters 946 and 947 lack
    // seconds, 948 and 949 lack hours, and 950 and 951 show seconds alone.
    const std::pair<int, const char *> cases[] = {
        {940, "Cnu-d-HMSa"}, {941, "Cnu-d-HMSA"}, {942, "Cnu-d-HMsa"}, {943, "Cnu-d-HMsA"},
        {944, "cNUdHMSa-"},  {945, "cNuDHMSa-"},  {946, "cNUdHMsa-"},  {947, "cNuDHMsa-"},
        {948, "cNUdhMSa-"},  {949, "cNuDhMSa-"},  {950, "cNUdhmSa-"},  {951, "cNuDhmSa-"},
    };
    for (const auto &[kind, expected] : cases) {
        ClockSettings.kind = static_cast<int16_t>(kind);
        std::string boxes;
        // Closed with Cancel, so looking at the boxes does not store a kind.
        RunClock(IDCANCEL, [&](HWND dialog) { boxes = ClockBoxes(dialog); });
        EXPECT_EQ(boxes, expected) << kind;
    }
    // A hidden clock: the hours box stays checked but is disabled with the other display options,
    // giving "O-". For the separator, a text field, the '-' alone matters. A negative x has to
    // come through with its sign.
    ClockSettings = ClockSettingsRecord{TimerClockHms, {9, 5, 7, 0}, {24, 0, 0, 0}, 0, '.', -20, 300};
    RunClock(IDCANCEL, [](HWND dialog) {
        EXPECT_EQ(Time(dialog, kStart), "9:5:7");
        EXPECT_EQ(Time(dialog, kEnd), "24:0:0");
        EXPECT_EQ(Text(dialog, kSeparator), ".");
        EXPECT_EQ(Text(dialog, kX), "-20");
        EXPECT_EQ(Text(dialog, kY), "300");
        EXPECT_EQ(Boxes(dialog, {{kShow, 's'}, {kHide, 'h'}, {kHour, 'o'}, {kAmPm, 'a'}, {kSeparator, 'x'}}),
                  "sHO-a-x-");
    });
}

// The kind is worked out from the boxes on OK, and a refused click leaves both as they were.
// Clearing the checked mode box gives the same kind as clicking the other one, but leaves the
// enabling of the old mode: "cNU-d-HMSa" against "cNUdHMSa-", both 944. The am/pm box can
// therefore still be enabled on a counter, and a click on it is refused all the same.
TEST_F(ClockDialogsTest, TheBoxRulesAndTheKindTheyGiveOnOk) {
    struct Case {
        const char *name;
        int kind;
        std::vector<int> clicks;
        const char *boxes; // after the clicks
        int expected;
    };
    // The order of the clicks counts. From 944, hours then minutes gives seconds alone, 950, while
    // minutes clicked with hours still checked is refused and the kind stays 944.
    const Case cases[] = {
        {"UseClockFromACounter", 951, {kUseClock}, "Cnu-d-HMSa", 940},
        {"AmPmOnAClock", 940, {kAmPm}, "Cnu-d-HMSA", 941},
        {"NoSecondsClock", 940, {kSec}, "Cnu-d-HMsa", 942},
        {"NoSecondsAmPmClock", 940, {kSec, kAmPm}, "Cnu-d-HMsA", 943},
        {"ClockBoxClearedGivesAnUpwardCounter", 940, {kUseClock}, "cNU-d-HMSa", 944},
        {"DownwardCounter", 944, {kDownward}, "cNuDHMSa-", 945},
        {"NoSecondsCounter", 944, {kSec}, "cNUdHMsa-", 946},
        {"NoSecondsDownward", 945, {kSec}, "cNuDHMsa-", 947},
        {"MinutesSecondsCounter", 944, {kHour}, "cNUdhMSa-", 948},
        {"SecondsCounter", 944, {kHour, kMin}, "cNUdhmSa-", 950},
        {"SecondsDownward", 945, {kHour, kMin}, "cNuDhmSa-", 951},
        {"MinutesRefusedWhileHoursShow", 944, {kMin}, "cNUdHMSa-", 944},
        {"SecondsRefusedWithoutHours", 948, {kSec}, "cNUdhMSa-", 948},
        {"HoursRefusedWithoutSeconds", 946, {kHour}, "cNUdHMsa-", 946},
        {"AmPmRefusedOnACounter", 940, {kUseClock, kAmPm}, "cNU-d-HMSa", 944},
        {"UseCounterFromAClock", 941, {kUseCounter}, "cNUdHMSa-", 944},
        {"UseCounterClearedGivesAClock", 944, {kUseCounter}, "CnudHMSa-", 940},
        {"UpwardClearedGivesDownward", 944, {kUpward}, "cNuDHMSa-", 945},
    };
    for (const Case &c : cases) {
        ClockSettings.kind = static_cast<int16_t>(c.kind);
        std::string boxes;
        RunClock(IDCANCEL, [&](HWND dialog) {
            for (int id : c.clicks)
                Click(dialog, id);
            // Read before OK, which closes the dialog. As that click ends it, the IDCANCEL passed
            // above does not come into play.
            boxes = ClockBoxes(dialog);
            Click(dialog, IDOK);
        });
        EXPECT_EQ(boxes, c.boxes) << c.name;
        EXPECT_EQ(ClockSettings.kind, c.expected) << c.name;
    }
}

// A change to the clock proposes a span from 10 to 20 s after the current time. A change to a
// counter or of its direction proposes 0 to 3 seconds upward or 3 to 0 downward. Clicking the
// checked mode box clears it, which counts as a change to the other mode.
TEST_F(ClockDialogsTest, TheClickedBoxesSetTheTimes) {
    struct Case {
        int kind;
        int click;
        const char *start, *end;
    };
    // The local time is 12:00:00 when each dialog opens.
    const Case cases[] = {
        {951, kUseClock, "12:0:10", "12:0:20"}, {940, kUseClock, "0:0:0", "0:0:3"},
        {940, kUseCounter, "0:0:0", "0:0:3"},   {944, kUseCounter, "12:0:10", "12:0:20"},
        {944, kDownward, "0:0:3", "0:0:0"},     {945, kUpward, "0:0:0", "0:0:3"},
    };
    for (const Case &c : cases) {
        // Set again for each case, as time passing in an earlier dialog would shift "12:0:10".
        TestSetLocalTime({2001, 1, 1, 1, 12, 0, 0, 0});
        ClockSettings.kind = static_cast<int16_t>(c.kind);
        RunClock(IDCANCEL, [&](HWND dialog) {
            Click(dialog, c.click);
            EXPECT_EQ(Time(dialog, kStart), c.start) << c.kind << " " << c.click;
            EXPECT_EQ(Time(dialog, kEnd), c.end) << c.kind << " " << c.click;
        });
    }
}

TEST_F(ClockDialogsTest, ShowAndHideEnableTheDisplayOptions) {
    RunClock(IDCANCEL, [](HWND dialog) {
        // The settings hold a counter of seconds alone, so hours are unchecked, "o-", and seconds
        // checked, "E-". Hiding disables the boxes without clearing them, and Show brings them
        // back as they were.
        Click(dialog, kHide);
        EXPECT_EQ(Boxes(dialog, {{kShow, 's'}, {kHide, 'h'}, {kHour, 'o'}, {kSec, 'e'}, {kSeparator, 'x'}}),
                  "sHo-E-x-");
        Click(dialog, kShow);
        EXPECT_EQ(Boxes(dialog, {{kShow, 's'}, {kHide, 'h'}, {kHour, 'o'}, {kSec, 'e'}, {kSeparator, 'x'}}),
                  "ShoEx");
        // A click on the checked Show box clears it and so selects Hide, which OK then stores as
        // 0.
        Click(dialog, kShow);
        EXPECT_EQ(Boxes(dialog, {{kShow, 's'}, {kHide, 'h'}}), "sH");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(ClockSettings.show, 0);
}

// A start hour may go up to 25 and an end hour up to 24, since 24 and 25 have special meanings in
// a run; minutes and seconds stop at 59. 261 is there because it becomes 5 when cut to a byte, so
// the check has to see the full number.
TEST_F(ClockDialogsTest, TimesOutOfRangeAreRefusedWithMessage78AndTheDialogStays) {
    struct Case {
        const char *name;
        const char *start[3];
        const char *end[3];
        bool valid;
    };
    const Case cases[] = {
        {"StartHour26", {"26", "0", "0"}, {"0", "0", "0"}, false},
        {"EndHour25", {"0", "0", "0"}, {"25", "0", "0"}, false},
        {"StartMinute60", {"0", "60", "0"}, {"0", "0", "0"}, false},
        {"EndSecond60", {"0", "0", "0"}, {"0", "0", "60"}, false},
        {"NotANumber", {"x", "0", "0"}, {"0", "0", "0"}, false},
        {"WrapsPast255", {"261", "0", "0"}, {"0", "0", "0"}, false},
        {"LimitsHold", {"25", "59", "59"}, {"24", "59", "59"}, true},
    };
    for (const Case &c : cases) {
        // Resets the count of message boxes, which is checked per case, and drops the answer that
        // a valid case leaves unused.
        TestResetDialogHooks();
        TestQueueMessageBoxAnswer(IDOK);
        const ClockSettingsRecord before = ClockSettings;
        bool stayed = false;
        RunClock(IDCANCEL, [&](HWND dialog) {
            SetTime(dialog, kStart, c.start[0], c.start[1], c.start[2]);
            SetTime(dialog, kEnd, c.end[0], c.end[1], c.end[2]);
            SetDlgItemTextA(dialog, kX, "-20");
            // The separator is one character, so of "/x" just the '/' is kept.
            SetDlgItemTextA(dialog, kSeparator, "/x");
            Click(dialog, IDOK);
            // The fields can be read back after OK only while the dialog is still open, so a match
            // shows that it was not closed. The IDCANCEL given to RunClock then ends it.
            stayed = !c.valid &&
                     Time(dialog, kStart) == std::string(c.start[0]) + ":" + c.start[1] + ":" + c.start[2];
        });
        if (c.valid) {
            EXPECT_EQ(TestMessageBoxCount(), 0) << c.name;
            EXPECT_EQ(ClockSettings.start.hour, 25) << c.name;
            EXPECT_EQ(ClockSettings.end.second, 59) << c.name;
            EXPECT_EQ(ClockSettings.x, -20) << c.name;
            EXPECT_EQ(ClockSettings.separator, '/') << c.name;
        } else {
            EXPECT_EQ(TestMessageBoxCount(), 1) << c.name;
            EXPECT_EQ(TestLastMessageBox().text, "entry 78") << c.name;
            EXPECT_EQ(TestLastMessageBox().caption, "entry 77") << c.name;
            EXPECT_TRUE(stayed) << c.name << ": the dialog stays open with the values as typed";
            // Nothing is stored on a refusal, not even the x and the separator, which were fine by
            // themselves.
            EXPECT_TRUE(SameSettings(ClockSettings, before)) << c.name;
        }
    }
}

TEST_F(ClockDialogsTest, CancelOrClosingLeavesTheSettingsAsTheyWere) {
    const ClockSettingsRecord before = ClockSettings;
    // The result 0 is a mere filler here, as the function closes the dialog itself, first by the
    // Cancel button and then by WM_CLOSE.
    RunClock(0, [](HWND dialog) {
        Click(dialog, kUseClock);
        Click(dialog, kHide);
        Click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(SameSettings(ClockSettings, before));
    RunClock(0, [](HWND dialog) {
        Click(dialog, kUseClock);
        SendMessageA(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(SameSettings(ClockSettings, before));
    RunDelay(0, [](HWND dialog) {
        Click(dialog, 4057);
        Click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(SameSettings(ClockSettings, before));
}

TEST_F(ClockDialogsTest, TheCurrentTimeIsShownAndKeptUpToDate) {
    // Chosen to cross a second and then midnight: 150 ms later it is 23:59:59.050, and another
    // 1000 ms make it 0:00:00.050.
    TestSetLocalTime({2001, 1, 1, 1, 23, 59, 58, 900});
    RunClock(IDCANCEL, [](HWND dialog) {
        EXPECT_EQ(Time(dialog, kNow), "23:59:58");
        Sleep(150);
        // Sleep lets time pass but handles no messages, so the fields are read after the dialog
        // has had its turn.
        TestPumpDialogsUntilIdle();
        EXPECT_EQ(Time(dialog, kNow), "23:59:59");
        Sleep(1000);
        TestPumpDialogsUntilIdle();
        EXPECT_EQ(Time(dialog, kNow), "0:0:0");
    });
}

TEST_F(ClockDialogsTest, ThePointerIsHeldInTheDialogAndItsFormerHoldComesBack) {
    const RECT held{100, 100, 300, 200};
    ClipCursor(&held);
    RECT during{}, dialogRect{};
    RunClock(IDCANCEL, [&](HWND dialog) {
        // Both rectangles are taken while the dialog is open; afterwards its window is gone and
        // the former hold is back.
        GetClipCursor(&during);
        GetWindowRect(dialog, &dialogRect);
    });
    EXPECT_EQ(during.left, dialogRect.left);
    EXPECT_EQ(during.top, dialogRect.top);
    EXPECT_EQ(during.right, dialogRect.right);
    EXPECT_EQ(during.bottom, dialogRect.bottom);
    // Centred on the screen.
    EXPECT_NEAR((dialogRect.left + dialogRect.right) / 2, 512, 1);
    // 512 and 384 are the middle of a 1024 by 768 screen. The tolerance of 1 allows for an odd
    // width or height, where the halves are rounded.
    EXPECT_NEAR((dialogRect.top + dialogRect.bottom) / 2, 384, 1);
    RECT after{};
    GetClipCursor(&after);
    EXPECT_EQ(after.left, 100);
    EXPECT_EQ(after.top, 100);
    EXPECT_EQ(after.right, 300);
    EXPECT_EQ(after.bottom, 200);
    // Lifts the test's own hold, which would otherwise stay in force for later tests.
    ClipCursor(nullptr);
}

// The delay dialog knows three of the kinds: 940, 944 and 945. With another, such as 951 or 942,
// it opens with no box checked, and a click on a mode box then gives one of the three.
TEST_F(ClockDialogsTest, TheDelayDialogSetsItsBoxesAndItsKindOnly) {
    const std::pair<int, const char *> opened[] = {
        {940, "Cnu-d-"}, {944, "cNUd"}, {945, "cNuD"}, {951, "cnud"}, {942, "cnud"}};
    for (const auto &[kind, expected] : opened) {
        ClockSettings.kind = static_cast<int16_t>(kind);
        std::string boxes;
        RunDelay(IDCANCEL, [&](HWND dialog) {
            boxes = Boxes(dialog, {{4057, 'c'}, {4058, 'n'}, {4051, 'u'}, {4052, 'd'}});
        });
        EXPECT_EQ(boxes, expected) << kind;
    }
    struct Case {
        int kind;
        int click;
        int expected;
    };
    const Case cases[] = {
        {951, 4057, 940}, {940, 4057, 944}, {944, 4052, 945}, {945, 4051, 944}, {940, 4058, 944}};
    for (const Case &c : cases) {
        // Written afresh for each case, since OK in the case before has changed the kind and the
        // times. Show, separator and x get values that can be recognised afterwards, as this
        // dialog has to leave them alone.
        ClockSettings =
            ClockSettingsRecord{static_cast<int16_t>(c.kind), {0, 0, 3, 0}, {0, 0, 0, 0}, 1, ':', 7, 8};
        RunDelay(IDCANCEL, [&](HWND dialog) {
            Click(dialog, c.click);
            // The ids are the hour, minute and second fields of the start; the next call fills
            // those of the end.
            SetTime(dialog, {4059, 4060, 4049}, "1", "2", "3");
            SetTime(dialog, {4062, 4064, 4050}, "4", "5", "6");
            Click(dialog, IDOK);
        });
        EXPECT_EQ(ClockSettings.kind, c.expected) << c.kind << " " << c.click;
        EXPECT_EQ(ClockSettings.start.second, 3);
        EXPECT_EQ(ClockSettings.end.hour, 4);
        EXPECT_EQ(ClockSettings.show, 1);
        EXPECT_EQ(ClockSettings.separator, ':');
        EXPECT_EQ(ClockSettings.x, 7);
    }
    // Queued before the dialog runs, because the box opens within the click on OK. The start hour
    // 26 is refused here with the same message as in the other dialog.
    TestQueueMessageBoxAnswer(IDOK);
    RunDelay(IDCANCEL, [](HWND dialog) {
        SetTime(dialog, {4059, 4060, 4049}, "26", "0", "0");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(TestLastMessageBox().text, "entry 78");
}
