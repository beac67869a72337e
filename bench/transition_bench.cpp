// Page transitions at 1024 x 768 x 32 with their delays set to 0: every routine code
// (0..53, 102..193) played from the old page to the new one on a window, the drawing time
// divided by the steps the frame hook counted, against a memcpy of one 1024 x 768 x 4
// frame in the same iterations. The step size of each routine is the middle speed of the
// shipped data/SYS/STEPDLAY.TXT (8 when the file has no entry for the routine).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/same_run.h"
#include "core/shell/startup.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/platform.h"
#include "platform/testing/testing.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;
constexpr int kTableSpeed = 5;  // middle of 1..10
constexpr int kDefaultStep = 8; // routines the shipped table does not list
constexpr int kEntry = 1;       // the table index the benchmark plays through

// The shipped table sits next to this file's folder; __FILE__ is absolute in CMake builds.
std::string ShippedTablePath() {
    std::string here = __FILE__;
    const size_t cut = here.rfind("bench/");
    return (cut == std::string::npos ? std::string() : here.substr(0, cut)) + "data/SYS/STEPDLAY.TXT";
}

struct Stage {
    HWND window = 0;
    HDC windowDc = 0;
    HDC newDc = 0; // the new page
    HDC oldDc = 0; // the old page, put back before each play
    HGDIOBJ keptNew = 0, keptOld = 0;
    int steps[256] = {};
    bool ok = false;

    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestOptions opt;
        opt.mode = {kWidth, kHeight, 32};
        TestStartHeadless(opt);
        PageGeometry = {kWidth, kHeight, kWidth - 1, kHeight - 1, kWidth / 2, kHeight / 2};

        std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
        LoadStepDelayTableFile(ShippedTablePath().c_str());
        for (int &s : steps)
            s = kDefaultStep;
        // First listing of a routine wins; index 0 and the unused 99s are not routines.
        bool seen[256] = {};
        for (int i = 1; i < kStepDelayEntries; ++i) {
            const uint32_t code = StepDelayTable.code[i];
            if (code >= 256 || seen[code])
                continue;
            const int step = int(StepDelayTable.pairs[i][kTableSpeed - 1].step);
            if (step >= 1) {
                steps[code] = step;
                seen[code] = true;
            }
        }
        std::memset(&StepDelayTable, 0, sizeof StepDelayTable);

        window = OpenPlayWindow("TransitionBenchWindow", kWidth, kHeight);
        windowDc = GetDC(window);
        newDc = PagePictureDc(windowDc, kWidth, kHeight, 0x800000u, &keptNew);
        oldDc = PagePictureDc(windowDc, kWidth, kHeight, 0x400000u, &keptOld);
        SetTransitionFrameHook(&CountFrameDelays, nullptr);
        ok = window && windowDc;
    }
    // At exit, so leak checkers see the layer released.
    ~Stage() {
        SetTransitionFrameHook(nullptr, nullptr);
        for (auto [dc, kept] : {std::pair{newDc, keptNew}, std::pair{oldDc, keptOld}}) {
            DeleteObject(SelectObject(dc, kept));
            DeleteDC(dc);
        }
        ReleaseDC(window, windowDc);
        DestroyWindow(window);
        TestStop();
    }
};

// Started once for the run and kept: the layer serves every later benchmark too.
Stage &TheStage() {
    static Stage stage;
    return stage;
}

void BM_Transition(benchmark::State &state, int routine) {
    Stage &s = TheStage();
    if (!s.ok) {
        state.SkipWithError("no play window");
        return;
    }
    const int step = s.steps[routine];
    StepDelayTable.code[kEntry] = uint32_t(routine);
    for (int sp = 0; sp < kStepDelaySpeeds; ++sp)
        StepDelayTable.pairs[kEntry][sp] = {uint32_t(step), 0u};
    EffectDescriptor entry{};
    // A cut draws once without a delay: one step.
    RunStepsAgainstMemcpy(
        state, kFrameBytes, FramesCounted,
        [&] {
            BitBlt(s.windowDc, 0, 0, kWidth, kHeight, s.oldDc, 0, 0, SRCCOPY);
            entry = EffectDescriptor{};
            entry.code = -kEntry;
            entry.speed = 1;
            FramesCounted = 0;
        },
        [&] { PlayPageTransition(s.windowDc, s.newDc, &entry); });
    state.counters["step_size"] = step;
    std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
}

const char *FamilyOf(int r) {
    switch (r) {
    case 0:
    case 1:
    case 33:
    case 36:
        return "Cut";
    case 2:
    case 4:
    case 22:
    case 24:
        return "DiagonalBlocks";
    case 3:
    case 12:
    case 14:
    case 23:
        return "Strips";
    case 5:
    case 6:
    case 7:
    case 8:
    case 15:
    case 16:
    case 17:
    case 18:
    case 38:
        return "Rays";
    case 9:
    case 53:
        return "Doors";
    case 10:
    case 11:
    case 13:
    case 30:
        return "ColumnDissolve";
    case 19:
    case 28:
        return "QuarterDiagonals";
    case 20:
    case 21:
        return "RowDissolve";
    case 25:
    case 31:
        return "RandomBlocks";
    case 26:
    case 27:
        return "DiagonalWeave";
    case 29:
        return "Chevrons";
    case 32:
    case 39:
    case 40:
        return "SquareRings";
    case 34:
        return "ZigzagStripes";
    case 35:
    case 48:
    case 51:
        return "Blinds";
    case 37:
        return "Raster";
    case 41:
    case 44:
        return "CentreBox";
    case 42:
    case 43:
    case 45:
    case 46:
        return "CentreLines";
    case 47:
    case 50:
        return "Interlock";
    case 49:
    case 52:
        return "CheckerSweep";
    default:
        break;
    }
    if (r >= 102 && r <= 117)
        return "PushSqueeze";
    if (r >= 118 && r <= 133)
        return "SlideRebound";
    if (r == 134 || r == 136)
        return "SlideOut";
    if (r == 135 || r == 137)
        return "SlideIn";
    if (r >= 138 && r <= 141)
        return "SplitDoors";
    if (r >= 142 && r <= 143)
        return "Corners";
    if (r >= 144 && r <= 175)
        return "SplitBands";
    if (r >= 176 && r <= 184)
        return "ZoomIn";
    return "ZoomOut";
}

const bool Registered = [] {
    std::vector<int> codes;
    for (int r = 0; r <= 53; ++r)
        codes.push_back(r);
    for (int r = 102; r <= 193; ++r)
        codes.push_back(r);
    for (int r : codes) {
        const std::string name = std::string("BM_Transition/") + FamilyOf(r) + "/" + std::to_string(r);
        benchmark::RegisterBenchmark(name.c_str(), BM_Transition, r)->UseManualTime()->MinTime(0.2);
    }
    return true;
}();

} // namespace
