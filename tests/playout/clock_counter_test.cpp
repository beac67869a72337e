// The clock and counter on the driven clock and its local time: per kind, start, end and
// time of day, the characters drawn each second with their cells, the copies to the window and
// when the run ends; the keys, quit and other messages during a run; the strip's background
// put back; the time arithmetic; the two dialogs' rules, validation and kinds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "edit/edit.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/system.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/clock_counter.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

// ---- The strip log ---------------------------------------------------------------------------

std::string g_log;
// The second of the day last stamped into g_log. No real second is -1, so after a reset the first
// event gets a stamp even at midnight, where the value is 0.
int g_lastSecond = -1;
// Taken from the latest event so that the width can be checked after the runs: at 8 pixels a
// quarter cell and half a cell less 2 are both 2, and Position could not tell "+q" from "+h-2".
int g_cellWidth = 0;
// Called by LogStrip on a copy. As a plain function pointer it takes a lambda without captures, so
// a test that sets it keeps its data in statics.
void (*g_onCopy)() = nullptr;

std::string TimeText(const SYSTEMTIME &t) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    return text;
}

// A position within the strip in cells: "N", "N+q" (a quarter in), "N+h" (half), "N+h-2".
std::string Position(int x, int w) {
    char text[32];
    // The offsets are tried in turn and the first that divides evenly wins. In cells of 20 pixels,
    // x 45 leaves 40 once 5 is taken off and gives "2+q"; x 168 fails the first three tests,
    // leaves 160 once 8 is taken off and gives "8+h-2". A position on none of them is given in raw
    // pixels, so a misplaced character shows up in the comparison.
    if (x % w == 0)
        std::snprintf(text, sizeof text, "%d", x / w);
    else if ((x - w / 4) % w == 0)
        std::snprintf(text, sizeof text, "%d+q", (x - w / 4) / w);
    else if ((x - w / 2) % w == 0)
        std::snprintf(text, sizeof text, "%d+h", (x - w / 2) / w);
    else if ((x - (w / 2 - 2)) % w == 0)
        std::snprintf(text, sizeof text, "%d+h-2", (x - (w / 2 - 2)) / w);
    else
        std::snprintf(text, sizeof text, "x%d", x);
    return text;
}

// The hook on the strip. An event is either a character drawn or a range of cells copied, and it
// is appended in call order, so the expected strings pin the order of the drawing as well as the
// places.
void LogStrip(const ClockStripEvent &e) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int second = (now.wHour * 60 + now.wMinute) * 60 + now.wSecond;
    // Events of the same second share one stamp, and a second in which nothing is drawn leaves no
    // trace: an hours and minutes count can go from "12:00:01" straight to "12:00:03".
    if (second != g_lastSecond) {
        g_log += (g_log.empty() ? "" : " | ") + TimeText(now);
        g_lastSecond = second;
    }
    g_cellWidth = e.cellWidth;
    char text[32];
    if (e.copy)
        std::snprintf(text, sizeof text, " [%d+%d]", e.firstCell, e.cellCount);
    else
        std::snprintf(text, sizeof text, " %c@%s", e.code, Position(e.x, e.cellWidth).c_str());
    g_log += text;
    // Runs inside the hook, so a test can look at the window while the run is still going on.
    if (e.copy && g_onCopy)
        g_onCopy();
}

// ---- Messages seen by the test window --------------------------------------------------------

constexpr UINT kPing = WM_USER + 5;
int g_pings = 0;

// The count shows whether a run hands posted messages on to their window. Everything else gets the
// default handling, which paints the background with the class brush.
LRESULT CALLBACK StripWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPing) {
        g_pings++;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The third value is the day of the week, and the date stays the same, so cases differ in the time
// of day alone. A start at 500 ms lies between two seconds, so what is drawn first belongs to the
// next one: 12:00:00.500 gives 12:00:01.
SYSTEMTIME At(int hour, int minute, int second, int ms) {
    return SYSTEMTIME{2001,
                      1,
                      1,
                      1,
                      static_cast<WORD>(hour),
                      static_cast<WORD>(minute),
                      static_cast<WORD>(second),
                      static_cast<WORD>(ms)};
}

// Gives the runs a window of one plain colour and a fixed character format, and sends the strip's
// events to g_log. CurrentCharFormat and ClockSettings are globals, so both are saved before a
// test and put back after it.
class ClockCounterTest : public EngineFolderTest {
  protected:
    ClockCounterTest() : EngineFolderTest("clock_counter") {}

    void SetUp() override {
        EngineFolderTest::SetUp();
        savedFormat_ = CurrentCharFormat;
        savedSettings_ = ClockSettings;
        InitCharAttrRecord(&CurrentCharFormat);
        InitCharFormatDefaults(&CurrentCharFormat.format);
        // A negative height asks for a character size and not a line height, and width 0 leaves
        // the width to the font's own proportions.
        CurrentCharFormat.format.font.lfHeight = -26;
        CurrentCharFormat.format.font.lfWidth = 0;
        CurrentCharFormat.format.font.lfWeight = 400;
        std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
        // White on the dark blue of the window's brush, so a drawn digit changes the pixels that
        // StripPixels compares.
        CurrentCharFormat.format.face.fill.color.stops[0].color = RGB(255, 255, 255);
        WNDCLASSA wc{};
        wc.lpfnWndProc = StripWindowProc;
        wc.hInstance = PlatInstance();
        brush_ = CreateSolidBrush(RGB(0, 0, 160));
        wc.hbrBackground = brush_;
        wc.lpszClassName = "ClockStripWindow";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "ClockStripWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
        ASSERT_NE(window_, 0u);
        // The window's first messages are handled before the log is cleared and the hook set, so
        // they do not get mixed up with a run.
        TestPumpUntilIdle();
        g_log.clear();
        g_lastSecond = -1;
        g_onCopy = nullptr;
        g_pings = 0;
        SetClockStripHookForTests(LogStrip);
    }
    void TearDown() override {
        SetClockStripHookForTests(nullptr);
        // ARunEndsWhenItsWindowIsGone destroys the window itself, so it may be gone already.
        if (IsWindow(window_))
            DestroyWindow(window_);
        UnregisterClassA("ClockStripWindow", PlatInstance());
        DeleteObject(brush_);
        // Has to come before the saved record is copied back; afterwards it would work on the
        // saved record's sounds, and those of the test's record would be lost.
        FreeCharAttrSounds(&CurrentCharFormat);
        CurrentCharFormat = savedFormat_;
        ClockSettings = savedSettings_;
        EngineFolderTest::TearDown();
    }

    void Settings(int kind, ClockTime start, ClockTime end, int show = 1) {
        ClockSettings.kind = static_cast<int16_t>(kind);
        ClockSettings.start = start;
        ClockSettings.end = end;
        ClockSettings.show = static_cast<int16_t>(show);
        ClockSettings.separator = ':';
        // StripPixels samples columns 40 to 278 and rows 40 to 98, an area that starts at this x
        // and ends just above this y, so the three places have to change together.
        ClockSettings.x = 40;
        ClockSettings.y = 100;
    }

    // Runs at the time of day given and returns the log with the time the run ended.
    std::string Run() {
        // Returns when the run is over, so the time read next is the time it ended. A run that
        // drew nothing gives just "end" and that time, without a separator.
        RunClockCounter(window_);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        return g_log + (g_log.empty() ? "" : " | ") + "end " + TimeText(now);
    }

  public:
    // The strip area as the window shows it.
    std::vector<COLORREF> StripPixels() {
        std::vector<COLORREF> pixels;
        HDC dc = GetDC(window_);
        for (int y = 40; y < 100; y += 2)
            for (int x = 40; x < 40 + 12 * 20; x += 2)
                pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(window_, dc);
        return pixels;
    }

  protected:
    HWND window_ = 0;
    HBRUSH brush_ = 0;
    CharAttrRecord savedFormat_{};
    ClockSettingsRecord savedSettings_{};
};

// expected holds stamps divided by " | ", with what was drawn in that second after them: "1@0 0@1
// [0+2]" is a 1 in cell 0, a 0 in cell 1, then two cells copied from cell 0 on.
struct RunCase {
    const char *name;
    int kind;
    ClockTime start, end;
    SYSTEMTIME local;
    const char *expected;
};

} // namespace

// A value stands for one second, and the run ends a second after the last: counting down from 3 at
// 12:00:00.500 draws 3 to 0 from 12:00:01 to 12:00:04 and ends at 12:00:05. Drawing starts at the
// first group that changes: 0:58 to 0:59 copies "[3+2]", while 0:59 to 1:00 copies the whole
// "[0+5]".
TEST_F(ClockCounterTest, DrawsEachSecondsCharactersInTheirCellsAndEndsOnTime) {
    // Hours past the dial in a clock's start have their own meaning: 24 starts at once, 25 starts
    // at once and takes the end as a duration, and 26 is refused. The end times tell two early
    // endings apart: a span already over ends at 12:00:01, after a wait for the next second, while
    // settings that cannot be met return at 12:00:00 without waiting.
    const RunCase cases[] = {
        {"DownSecondsCentredSingleDigits",
         TimerCountDownS,
         {0, 0, 3, 0},
         {0, 0, 0, 0},
         At(12, 0, 0, 500),
         "12:00:01 3@0+h [0+2] | 12:00:02 2@0+h [0+2] | 12:00:03 1@0+h [0+2] | 12:00:04 0@0+h [0+2] | end "
         "12:00:05"},
        {"UpSecondsToTwoDigits",
         TimerCountUpS,
         {0, 0, 9, 0},
         {0, 0, 11, 0},
         At(12, 0, 0, 500),
         "12:00:01 9@0+h [0+2] | 12:00:02 1@0 0@1 [0+2] | 12:00:03 1@0 1@1 [0+2] | end 12:00:04"},
        {"UpMinutesSecondsNoLeadingZero",
         TimerCountUpMs,
         {0, 0, 58, 0},
         {0, 1, 0, 0},
         At(12, 0, 0, 500),
         "12:00:01 0@1 :@2+q 5@3 8@4 [0+5] | 12:00:02 5@3 9@4 [3+2] | 12:00:03 1@1 :@2+q 0@3 0@4 [0+5] | end "
         "12:00:04"},
        {"DownHoursMinutesSeconds",
         TimerCountDownHms,
         {0, 1, 0, 0},
         {0, 0, 59, 0},
         At(12, 0, 0, 500),
         "12:00:01 0@1 :@2+q 0@3 1@4 :@5+q 0@6 0@7 [0+8] | 12:00:02 0@3 0@4 :@5+q 5@6 9@7 [3+5] | end "
         "12:00:03"},
        {"UpHoursMinutesDrawnOnMinuteChanges",
         TimerCountUpHm,
         {0, 0, 58, 0},
         {0, 1, 0, 0},
         At(12, 0, 0, 500),
         "12:00:01 0@1 :@2+q 0@3 0@4 [0+5] | 12:00:03 0@3 1@4 [3+2] | end 12:00:04"},
        {"ClockWithoutStartToItsEnd",
         TimerClockHms,
         {24, 0, 0, 0},
         {12, 0, 3, 0},
         At(12, 0, 0, 500),
         "12:00:01 1@0 2@1 :@2+q 0@3 0@4 :@5+q 0@6 1@7 [0+8] | 12:00:02 0@6 2@7 [6+2] | 12:00:03 0@6 3@7 "
         "[6+2] | end "
         "12:00:04"},
        {"AmPmAfterMidnightIsTwelveAm",
         TimerClockHmsAmPm,
         {25, 0, 0, 0},
         {0, 0, 1, 0},
         At(0, 15, 30, 500),
         "00:15:31 1@0 2@1 :@2+q a@8+h-2 m@9+h-2 1@3 5@4 :@5+q 3@6 1@7 [0+11] | end 00:15:32"},
        {"AmPmNoonIsTwelvePm",
         TimerClockHmsAmPm,
         {25, 0, 0, 0},
         {0, 0, 1, 0},
         At(11, 59, 59, 500),
         "12:00:00 1@0 2@1 :@2+q p@8+h-2 m@9+h-2 0@3 0@4 :@5+q 0@6 0@7 [0+11] | end 12:00:01"},
        {"AmPmAfternoonWithoutLeadingZero",
         TimerClockHmsAmPm,
         {25, 0, 0, 0},
         {0, 0, 1, 0},
         At(13, 4, 59, 500),
         "13:05:00 1@1 :@2+q p@8+h-2 m@9+h-2 0@3 5@4 :@5+q 0@6 0@7 [0+11] | end 13:05:01"},
        {"HoursMinutesClockOnMinuteChanges",
         TimerClockHm,
         {24, 0, 0, 0},
         {12, 1, 0, 0},
         At(12, 0, 58, 500),
         "12:00:59 1@0 2@1 :@2+q 0@3 0@4 [0+5] | 12:01:00 0@3 1@4 [3+2] | end 12:01:01"},
        {"HoursMinutesAmPmClock",
         TimerClockHmAmPm,
         {25, 0, 0, 0},
         {0, 0, 1, 0},
         At(9, 30, 0, 500),
         "09:30:01 9@1 :@2+q a@5+h-2 m@6+h-2 3@3 0@4 [0+8] | end 09:30:02"},
        {"ClockWaitsForItsStart",
         TimerClockHms,
         {12, 0, 3, 0},
         {12, 0, 4, 0},
         At(12, 0, 0, 500),
         "12:00:03 1@0 2@1 :@2+q 0@3 0@4 :@5+q 0@6 3@7 [0+8] | 12:00:04 0@6 4@7 [6+2] | end 12:00:05"},
        {"StartPassedWhileTheEndIsAheadRunsAtOnce",
         TimerClockHms,
         {11, 0, 0, 0},
         {12, 0, 2, 0},
         At(12, 0, 0, 500),
         "12:00:01 1@0 2@1 :@2+q 0@3 0@4 :@5+q 0@6 1@7 [0+8] | 12:00:02 0@6 2@7 [6+2] | end 12:00:03"},
        {"SpanOverEarlierTodayEndsAtOnce",
         TimerClockHms,
         {10, 0, 0, 0},
         {11, 0, 0, 0},
         At(12, 0, 0, 500),
         "end 12:00:01"},
        {"SpanOverMidnightRunsWithinIt",
         TimerClockHm,
         {23, 0, 0, 0},
         {0, 30, 0, 0},
         At(0, 29, 59, 500),
         "00:30:00 0@1 :@2+q 3@3 0@4 [0+5] | end 00:30:01"},
        {"UnknownKindEndsAtOnce", 0, {0, 0, 3, 0}, {0, 0, 0, 0}, At(12, 0, 0, 500), "end 12:00:00"},
        {"CounterEndThatCannotBeMetEndsAtOnce",
         TimerCountUpS,
         {0, 0, 3, 0},
         {0, 0, 75, 0},
         At(12, 0, 0, 500),
         "end 12:00:00"},
        {"ClockStartThatNeverComesEndsAtOnce",
         TimerClockHms,
         {26, 0, 0, 0},
         {12, 0, 5, 0},
         At(12, 0, 0, 500),
         "end 12:00:00"},
    };
    for (const RunCase &c : cases) {
        Settings(c.kind, c.start, c.end);
        // Set right before the run, as the driven clock has moved on during the case before.
        TestSetLocalTime(c.local);
        g_log.clear();
        // SetUp resets this once for the whole test. With the old value kept, a first event in
        // that same second would get no stamp.
        g_lastSecond = -1;
        EXPECT_EQ(Run(), c.expected) << c.name;
        EXPECT_EQ(ClockSettings.start.second, c.start.second) << c.name << ": the settings stay as loaded";
    }
    EXPECT_GT(g_cellWidth, 8);
}

TEST_F(ClockCounterTest, ADurationClockShowsItsSecondsAndAHiddenRunDrawsNothing) {
    Settings(TimerClockHms, {25, 0, 0, 0}, {0, 0, 10, 0});
    TestSetLocalTime(At(8, 0, 0, 200));
    const std::string shown = Run();
    int seconds = 0;
    // The first stamp has no separator before it and the "end" stamp has one, so separators and
    // seconds shown are equal in number: ten seconds give nine between them and one before "end".
    for (size_t at = shown.find(" | "); at != std::string::npos; at = shown.find(" | ", at + 1))
        seconds++;
    EXPECT_EQ(seconds, 10) << shown;
    EXPECT_NE(shown.find("end 08:00:11"), std::string::npos) << shown;

    // A hidden count takes as long as a shown one: 3 to 0 fills 08:00:01 to 08:00:04, and the run
    // ends at 08:00:05.
    Settings(TimerCountDownS, {0, 0, 3, 0}, {0, 0, 0, 0}, 0);
    TestSetLocalTime(At(8, 0, 0, 200));
    g_log.clear();
    EXPECT_EQ(Run(), "end 08:00:05");
}

TEST_F(ClockCounterTest, DigitsStandOnTheSavedBackgroundWhichComesBackAtTheEnd) {
    // Statics, as the copy callback cannot capture. They are assigned below and not initialised
    // here, so a repeated test in the same process starts afresh.
    static ClockCounterTest *self;
    static std::vector<COLORREF> background;
    static int copiesShowingDigits;
    self = this;
    background = StripPixels();
    copiesShowingDigits = 0;
    // Compares the window during the copy with the background taken before the run, so a copy that
    // merely restored the background would not count. The call goes through a pointer to the base
    // class, which is why StripPixels is public: a derived test may not reach a protected member
    // that way.
    g_onCopy = [] { copiesShowingDigits += self->StripPixels() != background ? 1 : 0; };
    Settings(TimerCountDownHms, {0, 0, 2, 0}, {0, 0, 0, 0});
    TestSetLocalTime(At(12, 0, 0, 500));
    RunClockCounter(window_);
    g_onCopy = nullptr;
    EXPECT_EQ(copiesShowingDigits, 3) << "2, 1 and 0 are on the window as they are copied";
    EXPECT_EQ(StripPixels(), background) << "the strip's background is put back";
}

TEST_F(ClockCounterTest, EscOrEnterEndsTheRunAndIsTakenOtherMessagesAreHandledAQuitIsKept) {
    // For WM_QUIT the key field carries the exit code. An empty expected leaves the exact log
    // unchecked, and the end time alone is looked for.
    struct KeyCase {
        const char *name;
        int kind;
        ClockTime start, end;
        UINT message;
        WPARAM key;
        const char *expected;
    };
    const KeyCase cases[] = {
        {"EscWhileWaitingForTheStart",
         TimerClockHms,
         {13, 0, 0, 0},
         {13, 0, 5, 0},
         WM_KEYDOWN,
         VK_ESCAPE,
         "end 12:00:02"},
        {"EnterEndsAClockWithoutEnd", TimerClockHms, {24, 0, 0, 0}, {24, 0, 0, 0}, WM_KEYDOWN, VK_RETURN, ""},
        {"QuitEndsItAndIsPostedAgain", TimerCountDownS, {0, 0, 30, 0}, {0, 0, 0, 0}, WM_QUIT, 3, ""},
    };
    for (const KeyCase &c : cases) {
        Settings(c.kind, c.start, c.end);
        TestSetLocalTime(At(12, 0, 0, 500));
        g_log.clear();
        g_lastSecond = -1;
        static UINT message;
        static WPARAM key;
        static HWND target;
        message = c.message;
        key = c.key;
        target = window_;
        // Posted 1.5 s in, with a ping before it that must be handled, not dropped.
        SetTimer(0, 0, 1500, [](HWND, UINT, UINT_PTR id, DWORD) {
            // Without this the timer would fire again every 1.5 s and post into later cases. It
            // belongs to no window, so its procedure runs when the run dispatches messages, at
            // 12:00:02.000, and the run has to end within that second.
            KillTimer(0, id);
            PostMessageA(target, kPing, 0, 0);
            // A quit is delivered once the posted messages have been taken, so the ping still
            // comes first.
            if (message == WM_QUIT)
                PostQuitMessage(static_cast<int>(key));
            else
                PostMessageA(target, message, key, 0);
        });
        g_pings = 0;
        const std::string log = Run();
        EXPECT_EQ(g_pings, 1) << c.name;
        if (c.expected[0]) {
            EXPECT_EQ(log, c.expected) << c.name;
        }
        EXPECT_NE(log.find("end 12:00:02"), std::string::npos) << c.name << ": " << log;
        MSG msg;
        if (c.message == WM_QUIT) {
            // Taking the quit out shows that it was put back with its exit code, and keeps it from
            // ending the message loops of later tests.
            ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) << c.name;
            EXPECT_EQ(msg.message, UINT(WM_QUIT));
            EXPECT_EQ(msg.wParam, 3u);
        } else {
            EXPECT_FALSE(PeekMessageA(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
                << c.name << ": the key is taken";
        }
    }
}

TEST_F(ClockCounterTest, ARunEndsWhenItsWindowIsGone) {
    Settings(TimerCountDownS, {0, 0, 30, 0}, {0, 0, 0, 0});
    TestSetLocalTime(At(12, 0, 0, 500));
    static HWND target;
    target = window_;
    // Fires at 12:00:02.000. The draw due in that second still appears in the log, so it holds 30
    // and 29, and the run stops there instead of counting on to 0.
    SetTimer(0, 0, 1500, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(0, id);
        DestroyWindow(target);
    });
    EXPECT_EQ(Run(), "12:00:01 3@0 0@1 [0+2] | 12:00:02 2@0 9@1 [0+2] | end 12:00:02");
}

// Seconds and minutes carry and hours wrap at 24: 12:59:50 plus 20 s makes 70 s, so 10 and a
// carry, then 60 minutes, so 0 and a carry, and 13:00:10. Taking 0:05:07 from 10:05:03 borrows
// twice: 3 - 7 gives 56, 5 - 5 - 1 gives 59, and the hour drops to 9.
TEST(ClockTimeArithmetic, AddsAndSubtractsOnTheTwentyFourHourDial) {
    struct Case {
        bool add;
        ClockTime a, b, expected;
    };
    const Case cases[] = {
        {true, {10, 5, 3, 0}, {0, 0, 10, 0}, {10, 5, 13, 0}},
        {true, {23, 59, 59, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}},
        {true, {12, 59, 50, 0}, {0, 0, 20, 0}, {13, 0, 10, 0}},
        {true, {23, 30, 0, 0}, {1, 0, 0, 0}, {0, 30, 0, 0}},
        {true, {12, 0, 0, 0}, {0, 0, 10, 0}, {12, 0, 10, 0}},
        {false, {0, 0, 3, 0}, {0, 0, 7, 0}, {23, 59, 56, 0}},
        {false, {10, 5, 3, 0}, {0, 5, 7, 0}, {9, 59, 56, 0}},
        {false, {0, 0, 0, 0}, {0, 0, 1, 0}, {23, 59, 59, 0}},
        {false, {12, 30, 0, 0}, {12, 30, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        ClockTime result{};
        if (c.add)
            AddClockTime(&result, &c.a, &c.b);
        else
            SubtractClockTime(&result, &c.a, &c.b);
        EXPECT_EQ(result.hour, c.expected.hour);
        EXPECT_EQ(result.minute, c.expected.minute);
        EXPECT_EQ(result.second, c.expected.second);
        // The result may be one of the operands.
        ClockTime inPlace = c.a;
        // Writing a result field before the operands are fully read would spoil these calls.
        if (c.add)
            AddClockTime(&inPlace, &inPlace, &c.b);
        else
            SubtractClockTime(&inPlace, &inPlace, &c.b);
        EXPECT_EQ(inPlace.hour * 3600 + inPlace.minute * 60 + inPlace.second,
                  c.expected.hour * 3600 + c.expected.minute * 60 + c.expected.second);
    }
}

TEST_F(ClockCounterTest, ThePlayWaitsRunTheClockOfTheirRecordOrTrigger) {
    // The canvas window and the play state are globals, put back at the end. The checks in between
    // are EXPECTs, which do not leave the function early and skip that.
    const HWND canvas = EditCanvasWindow;
    const int playActive = PlayActive;
    EditCanvasWindow = window_;
    PlayActive = 0;
    EffectTimingRecord timing{};
    timing.mode = TimingTimer;
    // With this mode value gives the separator, hence ".@2+q" in the log.
    timing.value = '.';
    // Hour, minute, second and a fourth byte left at 0. One minute down to 59 seconds makes two
    // values, so the wait ends at 12:00:03.
    const uint8_t start[4] = {0, 1, 0, 0}, end[4] = {0, 0, 59, 0};
    std::memcpy(timing.startTime, start, 4);
    std::memcpy(timing.endTime, end, 4);
    timing.show = 1;
    timing.kind = TimerCountDownMs;
    timing.x = 40;
    timing.y = 100;
    timing.displayFormat = CurrentCharFormat.format;
    TestSetLocalTime(At(12, 0, 0, 500));
    WaitPageTiming(&timing);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(g_log, "12:00:01 1@1 .@2+q 0@3 0@4 [0+5] | 12:00:02 0@1 .@2+q 5@3 9@4 [0+5]");
    EXPECT_EQ(TimeText(now), "12:00:03");

    // A trigger's clock runs hidden, with the kind the delay dialog stored.
    EffectTrigger trigger{3, TimerCountUpHms, 0, 0};
    const uint8_t three[4] = {0, 0, 3, 0};
    std::memcpy(&trigger.endTime, three, 4);
    g_log.clear();
    TestSetLocalTime(At(12, 0, 0, 500));
    WaitEffectTrigger(&trigger);
    GetLocalTime(&now);
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(TimeText(now), "12:00:05");
    EditCanvasWindow = canvas;
    PlayActive = playActive;
}
