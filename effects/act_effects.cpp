// Active page effects: the timing table, the entry resolution, the repeat loop and the two
// primitives that move the page on the window itself.
#include "effects/act_effects.h"

#include <cstdlib>

#include "core/shell/startup.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"

namespace {

// Turns an effect descriptor's code and speed into a step and a delay, then runs the chosen
// routine as often as the descriptor asks, polling before each run. The pairs come from a table
// with a row for each effect number and a column for each speed, filled by rule at compile time.
// RollRegion and SwapStrips move page pixels in place, parking the part about to be overwritten in
// a strip DC.
constexpr ActStepDelayPair TablePair(int number, int column) {
    // Comes before the number rules, so speed 0 gives step 10 without delay for all effects, 101
    // included.
    if (column == 0)
        return {10, 0};
    const int c = column;
    // The delay falls evenly from 1000 in column 1 to 200 in column 9.
    if ((number >= 2 && number <= 9) || (number >= 14 && number <= 77))
        return {c, 1000 - 100 * (c - 1)};
    if ((number >= 10 && number <= 13) || (number >= 86 && number <= 93)) {
        // Indexed by c - 1, so it serves columns 1 to 9; a further column would stop the
        // compile-time build.
        constexpr int slow[9] = {10000, 8000, 6000, 4000, 2000, 1000, 700, 500, 300};
        return {c, slow[c - 1]};
    }
    if ((number >= 78 && number <= 85) || (number >= 94 && number <= 97))
        return {c, 500 - 50 * (c - 1)};
    if (number == 98 || number == 99)
        return {c, 0};
    // Column 1 steps by 10 here, while columns 2 to 9 step by their own number.
    if (number == 100)
        return {c == 1 ? 10 : c, 0};
    return {0, 0}; // 101
}

// The struct is needed because a function cannot return a bare array.
struct ActTable {
    ActStepDelayPair rows[kActEffectCount][kActSpeedColumns];
};

constexpr ActTable BuildTable() {
    ActTable t{};
    for (int r = 0; r < kActEffectCount; ++r)
        for (int c = 0; c < kActSpeedColumns; ++c)
            t.rows[r][c] = TablePair(r + kActEffectFirst, c);
    return t;
}

constexpr ActTable kTable = BuildTable();

int16_t Low16(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu));
}

} // namespace

// The rules give all 1000 values; the table is built from them once, at compile time.
const ActStepDelayPair (&ActStepDelayTable)[kActEffectCount][kActSpeedColumns] = kTable.rows;

// Leaves the entry untouched and overwrites just code, step and delay in the copy. A code outside
// the table gets a zero step and delay.
int ResolveActEntry(const ActEffectDescriptor *entry, ActEffectDescriptor *copy) {
    *copy = *entry;
    int code = entry->code;
    // A code ending in 99 asks for a random effect of its hundred. The offset added is at most 1 +
    // 97, so the pick cannot end in 99 again.
    if (code % 100 == 99)
        code = RoundDownToMultiple(code, 100) + 1 + EffectRandom() % 98;
    // The sign is dropped, so -3 plays as 3.
    int speed = std::abs(static_cast<int>(entry->speed));
    if (speed > kActSpeedColumns)
        speed = kActSpeedColumns; // speeds above 10 play as 10
    ActStepDelayPair pair{0, 0};
    // The top speed has no column of its own, as they end one below it, and takes the same pair as
    // column 0.
    if (code >= kActEffectFirst && code < kActEffectFirst + kActEffectCount)
        pair = speed == kActSpeedColumns ? ActStepDelayPair{10, 0}
                                         : ActStepDelayTable[code - kActEffectFirst][speed];
    copy->code = static_cast<int16_t>(code);
    copy->step = Low16(pair.step);
    copy->delay = Low16(pair.delay);
    return code;
}

void RunPageActEffect(HDC dc, const ActEffectDescriptor *entry) {
    BeginTransitionFrames();
    ActEffectDescriptor copy;
    // Resolved once before the loop, so a random pick stays the same for all repeats.
    const int number = ResolveActEntry(entry, &copy);
    for (int run = 0; run < entry->repeat; ++run) {
        // Each run ends with the page as it began, so a break between runs leaves it whole.
        if (TransitionPoll())
            break;
        if (number >= kActEffectFirst && number < kActEffectFirst + kActEffectCount)
            RunActRoutine(dc, &copy, number);
    }
}

// Rotates the rectangle's pixels by n, those pushed out at one edge coming back at the other. The
// strip must have room for n rows or columns, up to one less than the extent.
void RollRegion(HDC dc, HDC strip, const RECT *rect, int n, ActMotion motion) {
    const int x = rect->left, y = rect->top;
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (w <= 0 || h <= 0)
        return;
    const bool vertical = motion == ActMotion::Up || motion == ActMotion::Down;
    const int extent = vertical ? h : w;
    // The remainder keeps the sign of n, hence the correction: with an extent of 100, 250 becomes
    // 50 and -30 becomes 70, which is 30 the other way.
    n %= extent;
    if (n < 0)
        n += extent;
    if (n == 0)
        return;
    const int rest = extent - n;
    switch (motion) {
    case ActMotion::Up:
        // With h = 100 and n = 30, rows 0 to 29 are saved, rows 30 to 99 move to 0 to 69, and the
        // saved rows land at 70. Saving must come first, as the move overwrites them.
        BitBlt(strip, 0, 0, w, n, dc, x, y, SRCCOPY);
        BitBlt(dc, x, y, w, rest, dc, x, y + n, SRCCOPY);
        BitBlt(dc, x, y + rest, w, n, strip, 0, 0, SRCCOPY);
        break;
    case ActMotion::Down:
        BitBlt(strip, 0, 0, w, n, dc, x, y + rest, SRCCOPY);
        BitBlt(dc, x, y + n, w, rest, dc, x, y, SRCCOPY);
        BitBlt(dc, x, y, w, n, strip, 0, 0, SRCCOPY);
        break;
    case ActMotion::Left:
        BitBlt(strip, 0, 0, n, h, dc, x, y, SRCCOPY);
        BitBlt(dc, x, y, rest, h, dc, x + n, y, SRCCOPY);
        BitBlt(dc, x + rest, y, n, h, strip, 0, 0, SRCCOPY);
        break;
    case ActMotion::Right:
        BitBlt(strip, 0, 0, n, h, dc, x + rest, y, SRCCOPY);
        BitBlt(dc, x + n, y, rest, h, dc, x, y, SRCCOPY);
        BitBlt(dc, x, y, n, h, strip, 0, 0, SRCCOPY);
        break;
    }
}

void SwapStrips(HDC dc, HDC strip, int a, int b, int n, ActStripOrientation orientation) {
    // Overlapping strips are left alone, since the second copy would spoil the first: with n = 20,
    // starts 0 and 20 swap but 0 and 19 do not.
    if (n <= 0 || a == b || std::abs(a - b) < n)
        return;
    const int w = PageGeometry.width, h = PageGeometry.height;
    if (orientation == ActStripOrientation::Rows) {
        BitBlt(strip, 0, 0, w, n, dc, 0, a, SRCCOPY);
        BitBlt(dc, 0, a, w, n, dc, 0, b, SRCCOPY);
        BitBlt(dc, 0, b, w, n, strip, 0, 0, SRCCOPY);
    } else {
        BitBlt(strip, 0, 0, n, h, dc, a, 0, SRCCOPY);
        BitBlt(dc, a, 0, n, h, dc, b, 0, SRCCOPY);
        BitBlt(dc, b, 0, n, h, strip, 0, 0, SRCCOPY);
    }
}
