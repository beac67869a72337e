// The act effect routines: cycle rolls, bounces, double rolls, block rotations, circuits,
// strip flips and band shuffles, each driven by a description of the parts of the page it
// moves. Everything moves on the window itself through a few strip-sized memory pictures.
//
// A break (TransitionPoll) is looked at before every move. Once it is raised the routine
// stops waiting and puts the page back at once: rolls by the shorter way round in moves as
// large as their strips allow, swaps and block turns by the fewest remaining ones.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/shell/startup.h"
#include "effects/act_effects.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message.h"
#include "render/memory_dc.h"

namespace {

// Fixed waits added to the table's delay by some families.
constexpr int kRotationWait = 40000;
constexpr int kFlipWait = 10000;
constexpr int kRowShuffleWait = 50000;
constexpr int kColumnShuffleWait = 10000;
constexpr DWORD kBouncePauseMs = 100;

struct Geometry {
    int W, H, W2, H2, W3, H3;
};

Geometry PageSizes() {
    const int w = PageGeometry.width, h = PageGeometry.height;
    return {w, h, w / 2, h / 2, w / 3, h / 3};
}

RECT Box(int x, int y, int w, int h) {
    return RECT{x, y, x + w, y + h};
}

bool IsVertical(ActMotion m) {
    return m == ActMotion::Up || m == ActMotion::Down;
}

ActMotion Opposite(ActMotion m) {
    switch (m) {
    case ActMotion::Up:
        return ActMotion::Down;
    case ActMotion::Down:
        return ActMotion::Up;
    case ActMotion::Left:
        return ActMotion::Right;
    case ActMotion::Right:
        break;
    }
    return ActMotion::Left;
}

// A memory picture compatible with the window, released on every path.
class TempStrip : MemoryDc {
  public:
    TempStrip(HDC like, int w, int h) {
        if (w > 0 && h > 0)
            Attach(like, CreateCompatibleBitmap(like, w, h));
    }
    using MemoryDc::Ready;
    HDC Dc() const { return dc; }
};

// One routine run: the window, the step and delay of the entry copy and the break state.
struct ActRun {
    HDC dc;
    int step;
    int delay;
    bool broken = false;

    // Polls until the first break; afterwards the routine only puts the page back.
    bool Poll() {
        if (!broken && TransitionPoll())
            broken = true;
        return broken;
    }
    void Wait(int rounds) {
        if (!broken)
            TransitionDelay(rounds);
    }
};

// ---- Rolls -------------------------------------------------------------------------------------

struct RollPart {
    RECT rect;
    ActMotion motion;
    int speed = 1; // 2 for a band that moves twice the step
};

// The parts of a roll with one strip each, moved together in the parts' order.
class Roller {
  public:
    Roller(HDC dc, const std::vector<RollPart> &parts, int step) : dc_(dc), parts_(parts) {
        for (const RollPart &p : parts_) {
            const int w = p.rect.right - p.rect.left, h = p.rect.bottom - p.rect.top;
            const int extent = IsVertical(p.motion) ? h : w;
            const int room = std::min(extent, std::max(p.speed * step, kActFinishChunk));
            strips_.push_back(IsVertical(p.motion) ? std::make_unique<TempStrip>(dc, w, room)
                                                   : std::make_unique<TempStrip>(dc, room, h));
            if (w > 0 && h > 0) {
                ready_ = ready_ && strips_.back()->Ready();
                unit_ = std::min(unit_, std::max(1, room / p.speed));
            }
        }
    }
    bool Ready() const { return ready_; }
    // Every part by n (a fast part by 2n), backwards when back.
    void Move(int n, bool back) {
        for (size_t i = 0; i < parts_.size(); ++i) {
            const RollPart &p = parts_[i];
            RollRegion(dc_, strips_[i]->Dc(), &p.rect, p.speed * n, back ? Opposite(p.motion) : p.motion);
        }
    }
    // The same travel in moves as large as the strips hold, with no waits.
    void MoveAtOnce(int n, bool back) {
        while (n > 0) {
            const int part = std::min(n, unit_);
            Move(part, back);
            n -= part;
        }
    }

  private:
    HDC dc_;
    std::vector<RollPart> parts_;
    std::vector<std::unique_ptr<TempStrip>> strips_;
    bool ready_ = true;
    int unit_ = 1 << 30;
};

// The shared step loop over distance e: whole steps of s, each followed by the delay, then
// the remainder with no delay. With extraStep one more whole step is made (the whole-page
// bounce). Returns the distance travelled, short only when a break was raised.
int StepLoop(ActRun &run, Roller &roller, int e, bool back, bool extraStep = false) {
    const int s = run.step;
    const int last = e % s, whole = e - last;
    int i = 0;
    for (; extraStep ? i <= whole : i < whole; i += s) {
        if (run.Poll())
            return i;
        roller.Move(s, back);
        run.Wait(run.delay);
    }
    if (last > 0) {
        if (run.Poll())
            return i;
        roller.Move(last, back);
        i += last;
    }
    return i;
}

// Every part one full cycle (its extent is e, a fast part's 2e).
void CycleRoll(ActRun &run, const std::vector<RollPart> &parts, int e, bool back = false) {
    if (run.step <= 0 || e <= 0)
        return;
    Roller roller(run.dc, parts, run.step);
    if (!roller.Ready())
        return;
    const int travelled = StepLoop(run, roller, e, back);
    if (travelled < e) {
        const int rest = e - travelled;
        if (travelled <= rest)
            roller.MoveAtOnce(travelled, !back);
        else
            roller.MoveAtOnce(rest, back);
    }
}

// There over e (e + s with extraStep), a pause, and back.
void Bounce(ActRun &run, const std::vector<RollPart> &parts, int e, bool extraStep) {
    if (run.step <= 0 || e <= 0)
        return;
    Roller roller(run.dc, parts, run.step);
    if (!roller.Ready())
        return;
    const int there = StepLoop(run, roller, e, false, extraStep);
    if (run.broken) {
        roller.MoveAtOnce(there, true);
        return;
    }
    Sleep(kBouncePauseMs);
    const int back = StepLoop(run, roller, e, true, extraStep);
    if (run.broken)
        roller.MoveAtOnce(there - back, true);
}

void DoubleRoll(ActRun &run, const RollPart &part, int e) {
    CycleRoll(run, {part}, e);
    if (!run.broken)
        CycleRoll(run, {part}, e, true);
}

struct CircuitPhase {
    RollPart part;
    int e;
};

void Circuit(ActRun &run, const CircuitPhase (&phases)[4]) {
    for (const CircuitPhase &phase : phases) {
        if (run.broken)
            return;
        CycleRoll(run, {phase.part}, phase.e);
    }
}

// ---- Block rotations ---------------------------------------------------------------------------

// One turn step of the ring: the picture of ring[i] goes to ring[i + 1] (clockwise order
// given), or to ring[i - 1] when counter.
void TurnRing(HDC dc, HDC block, const std::vector<POINT> &ring, int bw, int bh, bool counter) {
    const size_t n = ring.size();
    if (!counter) {
        BitBlt(block, 0, 0, bw, bh, dc, ring[n - 1].x, ring[n - 1].y, SRCCOPY);
        for (size_t i = n - 1; i > 0; --i)
            BitBlt(dc, ring[i].x, ring[i].y, bw, bh, dc, ring[i - 1].x, ring[i - 1].y, SRCCOPY);
        BitBlt(dc, ring[0].x, ring[0].y, bw, bh, block, 0, 0, SRCCOPY);
    } else {
        BitBlt(block, 0, 0, bw, bh, dc, ring[0].x, ring[0].y, SRCCOPY);
        for (size_t i = 0; i + 1 < n; ++i)
            BitBlt(dc, ring[i].x, ring[i].y, bw, bh, dc, ring[i + 1].x, ring[i + 1].y, SRCCOPY);
        BitBlt(dc, ring[n - 1].x, ring[n - 1].y, bw, bh, block, 0, 0, SRCCOPY);
    }
}

void BlockRotation(ActRun &run, bool grid, bool counter) {
    const Geometry g = PageSizes();
    const int bw = grid ? g.W3 : g.W2, bh = grid ? g.H3 : g.H2;
    if (bw <= 0 || bh <= 0)
        return;
    std::vector<POINT> ring;
    if (grid)
        ring = {{0, 0},           {bw, 0},      {2 * bw, 0}, {2 * bw, bh},
                {2 * bw, 2 * bh}, {bw, 2 * bh}, {0, 2 * bh}, {0, bh}};
    else
        ring = {{0, 0}, {bw, 0}, {bw, bh}, {0, bh}};
    TempStrip block(run.dc, bw, bh);
    if (!block.Ready())
        return;
    const int steps = static_cast<int>(ring.size());
    for (int k = 0; k < steps; ++k) {
        if (run.Poll()) {
            const int rest = steps - k;
            const bool undo = k <= rest;
            for (int i = 0; i < (undo ? k : rest); ++i)
                TurnRing(run.dc, block.Dc(), ring, bw, bh, undo ? !counter : counter);
            return;
        }
        TurnRing(run.dc, block.Dc(), ring, bw, bh, counter);
        run.Wait(run.delay + kRotationWait);
    }
}

// ---- Strip flips -------------------------------------------------------------------------------

struct FlipPass {
    ActStripOrientation orientation;
    bool fromCentre;
    bool everyOther;
};

// Swaps strips of s rows (columns) with their mirror strips about the page's centre line;
// after a break the remaining swaps are made without waits, so every pair ends swapped as
// often as the passes say and the page is whole again.
void StripFlip(ActRun &run, const std::vector<FlipPass> &passes) {
    const int s = run.step;
    if (s <= 0)
        return;
    const Geometry g = PageSizes();
    TempStrip rows(run.dc, g.W, s), columns(run.dc, s, g.H);
    for (const FlipPass &pass : passes) {
        const TempStrip &strip = pass.orientation == ActStripOrientation::Rows ? rows : columns;
        if (!strip.Ready())
            return;
    }
    for (const FlipPass &pass : passes) {
        const bool byRows = pass.orientation == ActStripOrientation::Rows;
        const int full = byRows ? g.H : g.W, half = byRows ? g.H2 : g.W2;
        const int pairs = (half - half % s) / s;
        HDC strip = byRows ? rows.Dc() : columns.Dc();
        for (int v = 0; v < pairs; ++v) {
            if (pass.everyOther && v % 2 != 0)
                continue;
            const int k = pass.fromCentre ? pairs - 1 - v : v;
            run.Poll();
            SwapStrips(run.dc, strip, k * s, full - k * s - s, s, pass.orientation);
            run.Wait(run.delay + kFlipWait);
        }
    }
}

// ---- Band shuffles -----------------------------------------------------------------------------

struct ShuffleSpec {
    ActStripOrientation orientation;
    int band;
    bool mirrored; // both halves, the second as the mirror image of the first
};

// Forward passes carry the first band of the region to its far end, reverse ones the last
// band back to the start.
void BandShuffle(ActRun &run, const ShuffleSpec &spec, bool reverse) {
    const Geometry g = PageSizes();
    const bool byRows = spec.orientation == ActStripOrientation::Rows;
    const int full = byRows ? g.H : g.W;
    const int region = spec.mirrored ? (byRows ? g.H2 : g.W2) : full;
    const int b = spec.band;
    const int count = region / b;
    if (count <= 1)
        return;
    TempStrip strip = byRows ? TempStrip(run.dc, g.W, b) : TempStrip(run.dc, b, g.H);
    if (!strip.Ready())
        return;
    const int wait = run.delay + (byRows ? kRowShuffleWait : kColumnShuffleWait);
    // Swap j of a pass.
    auto swapStep = [&](int j, bool forward) {
        const int k = forward ? j : count - 2 - j;
        SwapStrips(run.dc, strip.Dc(), k * b, (k + 1) * b, b, spec.orientation);
        if (spec.mirrored)
            SwapStrips(run.dc, strip.Dc(), full - (k + 2) * b, full - (k + 1) * b, b, spec.orientation);
    };
    const bool forward = !reverse;
    for (int pass = 0; pass < count; ++pass) {
        for (int j = 0; j < count - 1; ++j) {
            if (run.Poll()) {
                // Finish this pass, then turn the bands the shorter way back to the start.
                for (; j < count - 1; ++j)
                    swapStep(j, forward);
                const int done = pass + 1, rest = count - done;
                const bool undo = done < rest;
                for (int p = 0; p < (undo ? done : rest); ++p)
                    for (int i = 0; i < count - 1; ++i)
                        swapStep(i, undo ? !forward : forward);
                return;
            }
            swapStep(j, forward);
            run.Wait(wait);
        }
    }
}

// ---- Dispatch ----------------------------------------------------------------------------------

void RunNumber(ActRun &run, int number);

void Sequence(ActRun &run, const int (&numbers)[4]) {
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && TransitionPoll())
            return;
        ActRun part{run.dc, run.step, run.delay};
        RunNumber(part, numbers[i]);
        if (part.broken)
            return;
    }
}

constexpr ActMotion U = ActMotion::Up, D = ActMotion::Down, L = ActMotion::Left, R = ActMotion::Right;

// The cycle roll of an even number 2..68 (with its odd partner through flip): the parts and E.
bool CycleRollParts(int even, const Geometry &g, std::vector<RollPart> &parts, int &e) {
    const RECT page = Box(0, 0, g.W, g.H);
    const RECT topHalf = Box(0, 0, g.W, g.H2), bottomHalf = Box(0, g.H2, g.W, g.H2);
    const RECT leftHalf = Box(0, 0, g.W2, g.H), rightHalf = Box(g.W2, 0, g.W2, g.H);
    auto column = [&](int i) { return Box(i * g.W3, 0, g.W3, g.H); };
    auto row = [&](int i) { return Box(0, i * g.H3, g.W, g.H3); };
    auto quarter = [&](int cx, int cy) { return Box(cx * g.W2, cy * g.H2, g.W2, g.H2); };
    auto tall = [&](int cx, int cy) { return Box(cx * g.W3, cy * g.H2, g.W3, g.H2); }; // W3 x H2
    auto wide = [&](int cx, int cy) { return Box(cx * g.W2, cy * g.H3, g.W2, g.H3); }; // W2 x H3
    // The fast middle bands span the two halves, so twice E brings them round exactly.
    const RollPart fastColumn{Box(g.W3, 0, g.W3, 2 * g.H2), U, 2};
    const RollPart fastRow{Box(0, g.H3, 2 * g.W2, g.H3), L, 2};
    switch (even) {
    case 2:
        parts = {{page, U}};
        e = g.H;
        return true;
    case 4:
        parts = {{page, L}};
        e = g.W;
        return true;
    case 6:
        parts = {{topHalf, U}, {bottomHalf, U}};
        e = g.H2;
        return true;
    case 8:
        parts = {{leftHalf, L}, {rightHalf, L}};
        e = g.W2;
        return true;
    case 14:
        parts = {{topHalf, U}, {bottomHalf, D}};
        e = g.H2;
        return true;
    case 16:
        parts = {{leftHalf, R}, {rightHalf, L}};
        e = g.W2;
        return true;
    case 18:
        parts = {{leftHalf, U}, {rightHalf, D}};
        e = g.H;
        return true;
    case 20:
        parts = {{topHalf, L}, {bottomHalf, R}};
        e = g.W;
        return true;
    case 22:
        parts = {{column(0), U}, {column(1), D}, {column(2), U}};
        e = g.H;
        return true;
    case 24:
        parts = {{row(0), L}, {row(1), R}, {row(2), L}};
        e = g.W;
        return true;
    case 38:
        parts = {{quarter(0, 0), U}, {quarter(0, 1), D}, {quarter(1, 0), D}, {quarter(1, 1), U}};
        e = g.H2;
        return true;
    case 40:
        parts = {{quarter(0, 0), R}, {quarter(1, 0), L}, {quarter(0, 1), L}, {quarter(1, 1), R}};
        e = g.W2;
        return true;
    case 42:
        parts = {{tall(0, 0), U}, {tall(0, 1), D}, {tall(1, 0), D},
                 {tall(1, 1), U}, {tall(2, 0), U}, {tall(2, 1), D}};
        e = g.H2;
        return true;
    case 44:
        parts = {{wide(0, 0), R}, {wide(1, 0), L}, {wide(0, 1), L},
                 {wide(1, 1), R}, {wide(0, 2), R}, {wide(1, 2), L}};
        e = g.W2;
        return true;
    case 50:
        parts = {{tall(0, 0), U}, {tall(0, 1), D}, fastColumn, {tall(2, 0), U}, {tall(2, 1), D}};
        e = g.H2;
        return true;
    case 52:
        parts = {{tall(0, 0), D}, {tall(0, 1), U}, fastColumn, {tall(2, 0), D}, {tall(2, 1), U}};
        e = g.H2;
        return true;
    case 54:
        parts = {{wide(0, 0), R}, {wide(1, 0), L}, fastRow, {wide(0, 2), R}, {wide(1, 2), L}};
        e = g.W2;
        return true;
    case 56:
        parts = {{wide(0, 0), L}, {wide(1, 0), R}, fastRow, {wide(0, 2), L}, {wide(1, 2), R}};
        e = g.W2;
        return true;
    case 58:
        parts = {{tall(0, 0), U}, {tall(0, 1), D}, {tall(2, 0), U}, {tall(2, 1), D}};
        e = g.H2;
        return true;
    case 60:
        parts = {{wide(0, 0), R}, {wide(1, 0), L}, {wide(0, 2), R}, {wide(1, 2), L}};
        e = g.W2;
        return true;
    case 66:
        parts = {{column(0), U}, {column(2), D}};
        e = g.H;
        return true;
    case 68:
        parts = {{row(0), L}, {row(2), R}};
        e = g.W;
        return true;
    default:
        return false;
    }
}

// The bounces 26..36 (even numbers): the parts and the half extent they travel.
bool BounceParts(int even, const Geometry &g, std::vector<RollPart> &parts, int &e) {
    const RECT page = Box(0, 0, g.W, g.H);
    auto column = [&](int i) { return Box(i * g.W3, 0, g.W3, g.H); };
    auto row = [&](int i) { return Box(0, i * g.H3, g.W, g.H3); };
    switch (even) {
    case 26:
        parts = {{page, U}};
        e = g.H2;
        return true;
    case 28:
        parts = {{page, L}};
        e = g.W2;
        return true;
    case 30:
        parts = {{Box(0, 0, g.W2, g.H), U}, {Box(g.W2, 0, g.W2, g.H), D}};
        e = g.H2;
        return true;
    case 32:
        parts = {{Box(0, 0, g.W, g.H2), L}, {Box(0, g.H2, g.W, g.H2), R}};
        e = g.W2;
        return true;
    case 34:
        parts = {{column(0), U}, {column(1), D}, {column(2), U}};
        e = g.H2;
        return true;
    case 36:
        parts = {{row(0), L}, {row(1), R}, {row(2), L}};
        e = g.W2;
        return true;
    default:
        return false;
    }
}

void RunNumber(ActRun &run, int number) {
    const Geometry g = PageSizes();
    const bool second = number % 2 != 0; // direction 2
    const int even = number - (second ? 1 : 0);
    std::vector<RollPart> parts;
    int e = 0;
    if (CycleRollParts(even, g, parts, e)) {
        for (RollPart &p : parts)
            // The three-band rolls with a fast band turn only that band the other way.
            if (second && (even < 50 || even > 56 || p.speed == 2))
                p.motion = Opposite(p.motion);
        CycleRoll(run, parts, e);
        return;
    }
    if (BounceParts(even, g, parts, e)) {
        for (RollPart &p : parts)
            if (second)
                p.motion = Opposite(p.motion);
        Bounce(run, parts, e, even == 26);
        return;
    }
    const RECT page = Box(0, 0, g.W, g.H);
    const RECT left3 = Box(0, 0, g.W3, g.H), right3 = Box(2 * g.W3, 0, g.W3, g.H);
    const RECT top3 = Box(0, 0, g.W, g.H3), bottom3 = Box(0, 2 * g.H3, g.W, g.H3);
    const RECT leftHalf = Box(0, 0, g.W2, g.H), rightHalf = Box(g.W2, 0, g.W2, g.H);
    const RECT topHalf = Box(0, 0, g.W, g.H2), bottomHalf = Box(0, g.H2, g.W, g.H2);
    constexpr ActStripOrientation Rows = ActStripOrientation::Rows, Cols = ActStripOrientation::Columns;
    switch (number) {
    case 10:
    case 11:
        BlockRotation(run, false, second);
        return;
    case 12:
    case 13:
        BlockRotation(run, true, second);
        return;
    case 46:
        DoubleRoll(run, {page, U}, g.H);
        return;
    case 47:
        DoubleRoll(run, {page, D}, g.H);
        return;
    case 48:
        DoubleRoll(run, {page, L}, g.W);
        return;
    case 49:
        DoubleRoll(run, {page, R}, g.W);
        return;
    case 62:
        Sequence(run, {18, 21, 18, 21});
        return;
    case 63:
        Sequence(run, {19, 20, 19, 20});
        return;
    case 64:
        Sequence(run, {18, 21, 20, 19});
        return;
    case 65:
        Sequence(run, {19, 20, 21, 18});
        return;
    case 74:
        Sequence(run, {66, 69, 66, 69});
        return;
    case 75:
        Sequence(run, {67, 68, 67, 68});
        return;
    case 76:
        Sequence(run, {66, 69, 68, 67});
        return;
    case 77:
        Sequence(run, {67, 68, 69, 66});
        return;
    case 70:
        Circuit(run, {{{left3, U}, g.H}, {{top3, R}, g.W}, {{right3, D}, g.H}, {{bottom3, L}, g.W}});
        return;
    case 71:
        Circuit(run, {{{left3, D}, g.H}, {{bottom3, R}, g.W}, {{right3, U}, g.H}, {{top3, L}, g.W}});
        return;
    case 72:
        Circuit(run,
                {{{leftHalf, U}, g.H}, {{topHalf, R}, g.W}, {{rightHalf, D}, g.H}, {{bottomHalf, L}, g.W}});
        return;
    case 73:
        Circuit(run,
                {{{leftHalf, D}, g.H}, {{bottomHalf, R}, g.W}, {{rightHalf, U}, g.H}, {{topHalf, L}, g.W}});
        return;
    case 78:
        StripFlip(run, {{Rows, false, false}, {Rows, false, false}});
        return;
    case 79:
        StripFlip(run, {{Rows, true, false}, {Rows, true, false}});
        return;
    case 80:
        StripFlip(run, {{Rows, false, false}, {Rows, true, false}});
        return;
    case 81:
        StripFlip(run, {{Rows, true, false}, {Rows, false, false}});
        return;
    case 82:
        StripFlip(run, {{Cols, false, false}, {Cols, false, false}});
        return;
    case 83:
        StripFlip(run, {{Cols, true, false}, {Cols, true, false}});
        return;
    case 84:
        StripFlip(run, {{Cols, false, false}, {Cols, true, false}});
        return;
    case 85:
        StripFlip(run, {{Cols, true, false}, {Cols, false, false}});
        return;
    case 86:
    case 87:
        BandShuffle(run, {Rows, 81, false}, second);
        return;
    case 88:
    case 89:
        BandShuffle(run, {Cols, 45, false}, second);
        return;
    case 90:
    case 91:
        BandShuffle(run, {Rows, 80, true}, second);
        return;
    case 92:
    case 93:
        BandShuffle(run, {Cols, 40, true}, second);
        return;
    case 94:
        StripFlip(run, {{Rows, false, true}, {Rows, false, true}});
        return;
    case 95:
        StripFlip(run, {{Rows, true, true}, {Rows, true, true}});
        return;
    case 96:
        StripFlip(run, {{Cols, false, true}, {Cols, false, true}});
        return;
    case 97:
        StripFlip(run, {{Cols, true, true}, {Cols, true, true}});
        return;
    case 98:
        StripFlip(run, {{Rows, false, true}, {Cols, false, true}, {Rows, false, true}, {Cols, false, true}});
        return;
    case 99:
        StripFlip(run, {{Cols, false, true}, {Rows, false, true}, {Cols, false, true}, {Rows, false, true}});
        return;
    case 100:
        StripFlip(run, {{Rows, false, true}, {Cols, false, true}, {Cols, false, true}, {Rows, false, true}});
        return;
    case 101:
        StripFlip(run, {{Cols, false, true}, {Rows, false, true}, {Rows, false, true}, {Cols, false, true}});
        return;
    default:
        return;
    }
}

} // namespace

void RunActRoutine(HDC dc, ActEffectDescriptor *copy, int number) {
    ActRun run{dc, copy->step, copy->delay};
    RunNumber(run, number);
}
