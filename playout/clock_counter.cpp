// The clock and counter wait: a nested loop on the user-interface thread that follows the
// local time second by second and draws the digits into a strip of cells. The strip's
// background is saved once, so every redraw puts its digits on what the window showed when
// the run began; only the cells that changed are copied to the window.
#include "playout/clock_counter.h"

#include <cstring>

#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/system.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/char_raster.h"
#include "render/memory_dc.h"

ClockSettingsRecord ClockSettings = {TimerCountDownS, {0, 0, 3, 0}, {0, 0, 0, 0}, 1, ':', 100, 200};
int ClockCounterFinished = 0;

namespace {

void (*StripHook)(const ClockStripEvent &) = nullptr;

constexpr int kStripCells = 12;
constexpr int kSecondsPerDay = 24 * 3600;

bool IsClockKind(int kind) {
    return kind >= TimerClockHms && kind <= TimerClockHmAmPm;
}
bool IsCounterKind(int kind) {
    return kind >= TimerCountUpHms && kind <= TimerCountDownS;
}
bool CountsUp(int kind) {
    return kind == TimerCountUpHms || kind == TimerCountUpHm || kind == TimerCountUpMs ||
           kind == TimerCountUpS;
}
bool HasAmPm(int kind) {
    return kind == TimerClockHmsAmPm || kind == TimerClockHmAmPm;
}

bool SameTime(const ClockTime &a, const ClockTime &b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

bool ValidTime(const ClockTime &t, int maxHour) {
    return t.hour <= maxHour && t.minute <= 59 && t.second <= 59;
}

int SecondOfDay(const ClockTime &t) {
    return (t.hour * 60 + t.minute) * 60 + t.second;
}

ClockTime LocalClockTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return ClockTime{static_cast<uint8_t>(now.wHour), static_cast<uint8_t>(now.wMinute),
                     static_cast<uint8_t>(now.wSecond), 0};
}

// Seconds from a forward to b on the 24-hour dial (0..86399).
int SecondsAhead(const ClockTime &a, const ClockTime &b) {
    return ((SecondOfDay(b) - SecondOfDay(a)) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
}

// How a queued message bears on the run.
enum class Taken { Nothing, Handled, EndKey, Quit };

// Takes what is queued: Esc and Enter key-downs end the run and are not passed on; other
// key and mouse input is dropped, since the page does not take input while the wait runs;
// everything else (paints, timers, the program's own messages, a close) is handled, and a
// quit is posted again for the loop that owns it.
Taken TakeQueuedMessages() {
    Taken result = Taken::Nothing;
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return Taken::Quit;
        }
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN))
            return Taken::EndKey;
        if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
            (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST))
            continue;
        DispatchMessageA(&msg);
        result = Taken::Handled;
    }
    return result;
}

// One run: the strip, its saved background and the parts last drawn.
class ClockRun {
  public:
    ClockRun(HWND window, const ClockSettingsRecord &settings) : window_(window), s_(settings) {}

    void Run() {
        const int kind = s_.kind;
        if (!IsClockKind(kind) && !IsCounterKind(kind))
            return;
        // Times no dialog gives (a damaged record) would never be met: nothing to wait for.
        const int startHours = IsClockKind(kind) ? 25 : 23, endHours = IsClockKind(kind) ? 24 : 23;
        if (!ValidTime(s_.start, startHours) || !ValidTime(s_.end, endHours))
            return;
        if (s_.show)
            OpenStrip();
        ShowCursor(FALSE);
        RunWait();
        CloseStrip();
        ShowCursor(TRUE);
    }

  private:
    void OpenStrip() {
        CharAttrRecord six;
        InitCharAttrRecord(&six);
        CopyCharFormat(&six, &CurrentCharFormat);
        six.charCode = '6';
        const bool measured = MeasureCharCell(0, &six) != 0;
        w_ = six.cellMetrics[0] + six.cellMetrics[1];
        h_ = six.cellMetrics[2] + six.cellMetrics[3];
        if (HasAmPm(s_.kind))
            h_ += six.cellMetrics[2] / 8 + 2;
        FreeCharAttrSounds(&six);
        if (!measured || w_ <= 0 || h_ <= 0 || !IsWindow(window_))
            return;
        HDC dc = GetDC(window_);
        if (!dc)
            return;
        saved_.Attach(dc, CreateCompatibleBitmap(dc, kStripCells * w_, h_));
        work_.Attach(dc, CreateCompatibleBitmap(dc, kStripCells * w_, h_));
        if (saved_.Ready() && work_.Ready()) {
            BitBlt(saved_.dc, 0, 0, kStripCells * w_, h_, dc, s_.x, s_.y - h_, SRCCOPY);
            BitBlt(work_.dc, 0, 0, kStripCells * w_, h_, saved_.dc, 0, 0, SRCCOPY);
            drawing_ = true;
        }
        ReleaseDC(window_, dc);
    }

    void CloseStrip() {
        if (drawing_ && IsWindow(window_)) {
            HDC dc = GetDC(window_);
            BitBlt(dc, s_.x, s_.y - h_, 11 * w_, h_, saved_.dc, 0, 0, SRCCOPY);
            ReleaseDC(window_, dc);
        }
        drawing_ = false;
        saved_.Release();
        work_.Release();
    }

    // Handles what is queued; false when the run must end.
    bool KeepRunning() {
        const Taken taken = TakeQueuedMessages();
        if (taken == Taken::EndKey || taken == Taken::Quit || !IsWindow(window_))
            return false;
        // A paint of the window (or anything that drew on it) may have covered the strip.
        if (taken == Taken::Handled && shown_)
            CopyCells(0, StripCells());
        return true;
    }

    void RunWait() {
        const int kind = s_.kind;
        const bool clock = IsClockKind(kind);
        const ClockTime second{0, 0, 1, 0};
        if (clock)
            AddClockTime(&s_.end, &s_.end, &second);
        else if (CountsUp(kind))
            SubtractClockTime(&s_.start, &s_.start, &second);
        else
            AddClockTime(&s_.start, &s_.start, &second);

        // Start on a second's turn, so each drawn second lasts a whole second.
        const ClockTime first = LocalClockTime();
        while (LocalClockTime().second == first.second)
            Sleep(1);
        ClockTime current = first;

        const bool hasEnd = !(clock && s_.end.hour == 24);
        if (clock && hasEnd && s_.start.hour == 25)
            AddClockTime(&s_.end, &first, &s_.end);

        if (clock && s_.start.hour < 24) {
            switch (StartOfClock(hasEnd)) {
            case Start::Now:
                break;
            case Start::Over:
                return;
            case Start::Wait:
                for (;;) {
                    if (SameTime(LocalClockTime(), s_.start))
                        break;
                    if (!KeepRunning())
                        return;
                    Sleep(1);
                }
                break;
            }
        }

        last_ = ClockTime{24, 60, 60, 0};
        for (;;) {
            const ClockTime now = LocalClockTime();
            if (now.second != current.second) {
                const ClockTime before = current;
                current = now;
                if (clock) {
                    // The end is met when this reading reached or passed it.
                    if (hasEnd) {
                        const int toEnd = SecondsAhead(before, s_.end);
                        if (toEnd > 0 && toEnd <= SecondsAhead(before, current))
                            return;
                    }
                    if (drawing_ &&
                        (kind == TimerClockHms || kind == TimerClockHmsAmPm || now.minute != last_.minute))
                        DrawClock(current);
                } else {
                    if (SameTime(s_.start, s_.end))
                        return;
                    if (CountsUp(kind))
                        AddClockTime(&s_.start, &s_.start, &second);
                    else
                        SubtractClockTime(&s_.start, &s_.start, &second);
                    const bool minutesOnly = kind == TimerCountUpHm || kind == TimerCountDownHm;
                    if (drawing_ && (!minutesOnly || s_.start.minute != last_.minute))
                        DrawCounter(s_.start);
                }
            }
            if (!KeepRunning())
                return;
            Sleep(1);
        }
    }

    // A clock whose start time has already passed today starts at once while its end is still
    // ahead (or it has none); one whose whole span lies earlier today ends at once rather than
    // waiting for the next day.
    enum class Start { Now, Wait, Over };
    Start StartOfClock(bool hasEnd) const {
        const int n = SecondOfDay(LocalClockTime());
        const int s = SecondOfDay(s_.start);
        if (!hasEnd)
            return s <= n ? Start::Now : Start::Wait;
        const int e = SecondOfDay(s_.end);
        const bool within = s <= e ? (s <= n && n < e) : (n >= s || n < e);
        if (within)
            return Start::Now;
        if (s <= e && n >= e)
            return Start::Over;
        return Start::Wait;
    }

    int StripCells() const {
        switch (s_.kind) {
        case TimerClockHms:
        case TimerClockHmAmPm:
        case TimerCountUpHms:
        case TimerCountDownHms:
            return 8;
        case TimerClockHmsAmPm:
            return 11;
        case TimerCountUpS:
        case TimerCountDownS:
            return 2;
        default:
            return 5;
        }
    }

    void Restore(int firstCell, int lastCell) {
        BitBlt(work_.dc, firstCell * w_, 0, (lastCell - firstCell + 1) * w_, h_, saved_.dc, firstCell * w_, 0,
               SRCCOPY);
    }

    void DrawAt(int code, int x) {
        // The current style draws below its y by the format's ascent: put the cell's top at the
        // strip's top.
        DrawCharWithCurrentStyle(work_.dc, static_cast<uint16_t>(code), x, -CurrentCharFormat.cellMetrics[2]);
        if (StripHook)
            StripHook(ClockStripEvent{0, code, x, 0, 0, w_});
    }

    void DrawTwoDigits(int value, int firstCell, bool skipLeadingZero) {
        if (!skipLeadingZero || value / 10 != 0)
            DrawAt('0' + value / 10 % 10, firstCell * w_);
        DrawAt('0' + value % 10, (firstCell + 1) * w_);
    }

    void DrawSeparator(int cell) {
        if (s_.separator)
            DrawAt(static_cast<unsigned char>(s_.separator), cell * w_ + w_ / 4);
    }

    void CopyCells(int firstCell, int count) {
        shown_ = true;
        HDC dc = GetDC(window_);
        if (dc) {
            BitBlt(dc, s_.x + firstCell * w_, s_.y - h_, count * w_, h_, work_.dc, firstCell * w_, 0,
                   SRCCOPY);
            ReleaseDC(window_, dc);
        }
        if (StripHook)
            StripHook(ClockStripEvent{1, 0, 0, firstCell, count, w_});
    }

    void DrawClock(const ClockTime &t) {
        const int kind = s_.kind;
        const bool seconds = kind == TimerClockHms || kind == TimerClockHmsAmPm;
        const bool ampm = HasAmPm(kind);
        const bool hourChanged = t.hour != last_.hour;
        const bool minuteChanged = t.minute != last_.minute;
        const bool secondChanged = seconds && t.second != last_.second;
        if (hourChanged) {
            Restore(0, 2);
            // On a 12-hour dial 0 is 12 am and 12 is 12 pm.
            DrawTwoDigits(ampm && t.hour % 12 == 0 ? 12 : ampm ? t.hour % 12 : t.hour, 0, true);
            DrawSeparator(2);
            if (ampm) {
                const int at = seconds ? 8 : 5;
                Restore(at, at + 2);
                DrawAt(t.hour < 12 ? 'a' : 'p', at * w_ + w_ / 2 - 2);
                DrawAt('m', (at + 1) * w_ + w_ / 2 - 2);
            }
        }
        if (minuteChanged) {
            Restore(3, seconds ? 5 : 4);
            DrawTwoDigits(t.minute, 3, false);
            if (seconds)
                DrawSeparator(5);
        }
        if (secondChanged) {
            Restore(6, 7);
            DrawTwoDigits(t.second, 6, false);
        }
        if (hourChanged)
            CopyCells(0, StripCells());
        else if (minuteChanged)
            CopyCells(3, seconds ? 5 : 2);
        else if (secondChanged)
            CopyCells(6, 2);
        last_ = t;
    }

    void DrawCounter(const ClockTime &value) {
        const int kind = s_.kind;
        const bool changed[3] = {value.hour != last_.hour, value.minute != last_.minute,
                                 value.second != last_.second};
        switch (kind) {
        case TimerCountUpHms:
        case TimerCountDownHms:
        case TimerCountUpHm:
        case TimerCountDownHm: {
            const bool seconds = kind == TimerCountUpHms || kind == TimerCountDownHms;
            if (changed[0]) {
                Restore(0, 2);
                DrawTwoDigits(value.hour, 0, true);
                DrawSeparator(2);
            }
            if (changed[1]) {
                Restore(3, seconds ? 5 : 4);
                DrawTwoDigits(value.minute, 3, false);
                if (seconds)
                    DrawSeparator(5);
            }
            if (seconds && changed[2]) {
                Restore(6, 7);
                DrawTwoDigits(value.second, 6, false);
            }
            if (changed[0])
                CopyCells(0, StripCells());
            else if (changed[1])
                CopyCells(3, seconds ? 5 : 2);
            else if (seconds && changed[2])
                CopyCells(6, 2);
            break;
        }
        case TimerCountUpMs:
        case TimerCountDownMs:
            if (changed[1]) {
                Restore(0, 2);
                DrawTwoDigits(value.minute, 0, true);
                DrawSeparator(2);
            }
            if (changed[2]) {
                Restore(3, 4);
                DrawTwoDigits(value.second, 3, false);
            }
            if (changed[1])
                CopyCells(0, 5);
            else if (changed[2])
                CopyCells(3, 2);
            break;
        default: // seconds alone: one digit centred in the two cells, or two digits
            if (changed[2]) {
                Restore(0, 1);
                if (value.second < 10)
                    DrawAt('0' + value.second, w_ / 2);
                else
                    DrawTwoDigits(value.second, 0, false);
            }
            CopyCells(0, 2);
            break;
        }
        last_ = value;
    }

    HWND window_;
    ClockSettingsRecord s_;
    int w_ = 0, h_ = 0;
    MemoryDc saved_, work_;
    bool drawing_ = false;
    bool shown_ = false; // something of the strip is on the window
    ClockTime last_{24, 60, 60, 0};
};

} // namespace

void AddClockTime(ClockTime *result, const ClockTime *a, const ClockTime *b) {
    int second = a->second + b->second, carry = 0;
    if (second >= 60) {
        second -= 60;
        carry = 1;
    }
    int minute = a->minute + b->minute + carry;
    carry = 0;
    if (minute >= 60) {
        minute -= 60;
        carry = 1;
    }
    int hour = a->hour + b->hour + carry;
    if (hour > 23)
        hour -= 24;
    const uint8_t spare = a->spare;
    *result = ClockTime{static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                        static_cast<uint8_t>(second), spare};
}

void SubtractClockTime(ClockTime *result, const ClockTime *a, const ClockTime *b) {
    int second = a->second - b->second, borrow = 0;
    if (second < 0) {
        second += 60;
        borrow = 1;
    }
    int minute = a->minute - b->minute - borrow;
    borrow = 0;
    if (minute < 0) {
        minute += 60;
        borrow = 1;
    }
    int hour = a->hour - b->hour - borrow;
    if (hour < 0)
        hour += 24;
    const uint8_t spare = a->spare;
    *result = ClockTime{static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                        static_cast<uint8_t>(second), spare};
}

void RunClockCounter(HWND window) {
    ClockCounterFinished = 0;
    // The run works on its own copy: the settings stay as loaded for the next run.
    ClockRun run(window, ClockSettings);
    run.Run();
    ClockCounterFinished = 1;
}

void LoadClockSettingsFromTiming(const EffectTimingRecord *timing) {
    if (!timing)
        return;
    std::memcpy(&ClockSettings.start, timing->startTime, 4);
    std::memcpy(&ClockSettings.end, timing->endTime, 4);
    ClockSettings.show = static_cast<int16_t>(timing->show);
    ClockSettings.kind = static_cast<int16_t>(timing->kind);
    ClockSettings.separator = static_cast<char>(timing->value);
    ClockSettings.x = timing->x;
    ClockSettings.y = timing->y;
    CurrentCharFormat.format = timing->displayFormat;
}

void LoadClockSettingsFromTrigger(const EffectTrigger *trigger) {
    if (!trigger)
        return;
    std::memcpy(&ClockSettings.start, &trigger->startTime, 4);
    std::memcpy(&ClockSettings.end, &trigger->endTime, 4);
    ClockSettings.kind = trigger->tenths;
    ClockSettings.show = 0;
}

void SetClockStripHookForTests(void (*hook)(const ClockStripEvent &event)) {
    StripHook = hook;
}
