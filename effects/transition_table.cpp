// Page transition codes: code and speed resolved through the STEPDLAY table, and the
// dispatch to the drawing routines.
#include <cstdlib>
#include <cstring>

#include "core/shell/startup.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"
#include "playout/playout.h"
#include "render/delay.h"

// Turns a transition entry into a routine number, step and delay through the table, then runs the
// matching drawing routine; an entry that does not resolve plays as a plain copy of the page. The
// routines share one break flag, which is cleared when a transition starts and stays raised once a
// poll has seen a break.
const int16_t MaskSpeedTable[10] = {67, 66, 64, 62, 60, 56, 52, 50, 44, 36};

namespace {

// Steps beyond this overflow the fixed lists of the in-place routines (0..53); below 1
// every routine divides by zero or never advances.
constexpr int kMaxInPlaceStep = 200;

TransitionFrameHook FrameHook = nullptr;
void *FrameHookContext = nullptr;
int BreakRaised = 0;

// The gaps have to be refused here because the dispatch has no branch for them: 55 would pass its
// r <= 117 test and give a push/squeeze mode of (55 - 102) % 4 = -3.
bool RoutineDraws(int routine) {
    // 33 never drew anything and 54..101 select nothing; they all play as a cut.
    return (routine >= 0 && routine <= 53 && routine != 33) || (routine >= 102 && routine <= 193);
}

} // namespace

int EffectRandom() {
    return std::rand() & 0x7FFF;
}

void SetTransitionFrameHook(TransitionFrameHook hook, void *context) {
    FrameHook = hook;
    FrameHookContext = context;
}

void BeginTransitionFrames() {
    BreakRaised = 0;
}

int TransitionPoll() {
    int answer = FrameHook ? FrameHook(TransitionFrameEvent::Poll, FrameHookContext) : 0;
    // Asked even when the hook has already answered, so both sources are polled each time.
    if (PollUserBreak())
        answer = 1;
    if (answer)
        BreakRaised = 1;
    return BreakRaised;
}

void TransitionDelay(int delay) {
    if (FrameHook)
        FrameHook(TransitionFrameEvent::Delay, FrameHookContext);
    BusyDelay(delay);
}

// Rounds toward zero, so 199 by 100 gives 100 but -7 by 4 gives -4.
int RoundDownToMultiple(int x, int n) {
    if (n == 0)
        return x;
    return x - x % n;
}

// Returns 1 when the entry can be drawn, 0 when it should play as a cut. On 0, out may be partly
// filled.
int ResolvePageTransition(const EffectDescriptor *entry, ResolvedTransition *out) {
    std::memset(out, 0, sizeof *out);
    int index = -static_cast<int>(entry->code);
    // An index ending in 99 picks at random within its own hundred: 199 gives 100 + 1 + 0..97, so
    // 101..198 and never 199 again.
    if (index % 100 == 99)
        index = RoundDownToMultiple(index, 100) + 1 + EffectRandom() % 98;
    out->index = index;
    if (index < 0 || index >= kStepDelayEntries)
        return 0;
    out->routine = static_cast<int16_t>(StepDelayTable.code[index] & 0xFFFF);
    // The sign of the speed is ignored; speeds count from 1, the table's columns from 0.
    const int speed = std::abs(static_cast<int>(entry->speed));
    if (speed < 1 || speed > kStepDelaySpeeds)
        return 0;
    const StepDelayPair &pair = StepDelayTable.pairs[index][speed - 1];
    // The low 16 bits are read as signed, so 65535 becomes -1 and fails the step check below.
    out->step = static_cast<int16_t>(pair.step & 0xFFFF);
    out->delay = static_cast<int16_t>(pair.delay & 0xFFFF);
    if (!RoutineDraws(out->routine))
        return 0;
    // Routine 0 is a cut and ignores its pair.
    if (out->routine != 0 && out->step < 1)
        return 0;
    if (out->routine <= 53 && out->step > kMaxInPlaceStep)
        return 0;
    return 1;
}

void CutToNewPage(HDC destination, HDC source) {
    BitBlt(destination, 0, 0, PageGeometry.width, PageGeometry.height, source, 0, 0, SRCCOPY);
}

void PlayPageTransition(HDC destination, HDC source, EffectDescriptor *entry) {
    BeginTransitionFrames();
    ResolvedTransition resolved;
    if (!ResolvePageTransition(entry, &resolved)) {
        CutToNewPage(destination, source);
        return;
    }
    // The routines get a copy, so the caller's entry keeps its own code.
    EffectDescriptor copy = *entry;
    copy.code = resolved.routine;
    copy.step = resolved.step;
    copy.delay = resolved.delay;
    const int r = resolved.routine;
    if (r <= 53) {
        PlayInPlaceTransition(destination, source, &copy);
    } else if (r <= 117) {
        TransitionPushSqueeze(destination, source, &copy, (r - 102) % 4);
    } else if (r <= 133) {
        TransitionSlideRebound(destination, source, &copy, (r - 118) % 4);
    } else if (r == 134 || r == 136) {
        TransitionSlideOut(destination, source, &copy);
    } else if (r == 135 || r == 137) {
        TransitionSlideIn(destination, source, &copy);
    } else if (r <= 141) {
        TransitionSplitDoors(destination, source, &copy);
    } else if (r <= 143) {
        TransitionCorners(destination, source, &copy);
    } else if (r <= 175) {
        // For example, 157 gives 13 % 8 = 5: four bands, mode 1.
        const int within = (r - 144) % 8; // 0..3 two bands, 4..7 four bands
        TransitionSplitBands(destination, source, &copy, within < 4 ? 2 : 4, within % 4);
    } else if (r <= 184) {
        TransitionZoomIn(destination, source, &copy, r - 176);
    } else {
        TransitionZoomOut(destination, source, &copy, r - 185);
    }
}
