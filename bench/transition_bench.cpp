// Page transitions at 1024 x 768 x 32 with their delays set to 0: every routine code
// (0..53, 102..193) played from the old page to the new one on a window, the drawing time
// divided by the steps the frame hook counted, against a memcpy of one 1024 x 768 x 4
// frame in the same iterations. The step size of each routine is the middle speed of the
// shipped data/SYS/STEPDLAY.TXT (8 when the file has no entry for the routine).
// With pixman installed, the moving routines whose frames are two plain copies (pushes,
// rebounds and split bands that only shift, slides) also play against pixman drawing the
// same frames: two SRC composites of the same rectangles into a 1024 x 768 a8r8g8b8 image
// per step ("ratio_to_pixman_per_step", after checking pixman's frames equal ours).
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

#if TAVIREX_HAVE_PIXMAN
#include <pixman.h>
#endif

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

#if TAVIREX_HAVE_PIXMAN
// ---- pixman drawing the same frames ----------------------------------------------------------

// One part of a frame: a rectangle of the page copied from a rectangle of the same size
// of the new or the old page.
struct PeerBand {
    bool fromNew;
    int sx, sy, dx, dy, w, h;
};
using PeerFrame = std::vector<PeerBand>;

// A rectangle of the page divided across (columns) or down (rows).
struct Divided {
    int x0, y0, w, h;
    bool across;
    int Length() const { return across ? w : h; }
    void Band(PeerFrame *f, bool fromNew, int dstOffset, int srcOffset, int extent) const {
        if (extent <= 0)
            return;
        if (across)
            f->push_back({fromNew, x0 + srcOffset, y0, x0 + dstOffset, y0, extent, h});
        else
            f->push_back({fromNew, x0, y0 + srcOffset, x0, y0 + dstOffset, w, extent});
    }
    // A shifting frame divided at k: the leading picture's far edge before k, the trailing
    // picture's near edge after it.
    PeerFrame Shifted(int k, bool leadIsNew) const {
        PeerFrame f;
        Band(&f, leadIsNew, 0, Length() - k, k);
        Band(&f, !leadIsNew, k, 0, Length() - k);
        return f;
    }
};

// Forward engines move the divide away from 0 with the new picture leading; the others
// towards 0 with the old one leading. True when the last frame showed the new picture.
bool EngineFrames(const Divided &d, int step, bool forward, std::vector<PeerFrame> *frames) {
    const int length = d.Length();
    int k = forward ? step : length;
    for (; forward ? k <= length : k >= 0; k += forward ? step : -step)
        frames->push_back(d.Shifted(k, forward));
    return k - (forward ? step : -step) == (forward ? length : 0);
}

// The frames of routine with the given step, or none when its frames stretch or it is not
// one of the two-band movers.
std::vector<PeerFrame> PeerFrames(int routine, int step) {
    std::vector<PeerFrame> frames;
    const Divided across{0, 0, kWidth, kHeight, true}, down{0, 0, kWidth, kHeight, false};
    if (routine >= 102 && routine <= 117 && (routine - 102) % 4 == 0) {
        const int direction = (routine - 102) / 4;
        EngineFrames(direction < 2 ? across : down, step, direction == 0 || direction == 2, &frames);
    } else if (routine >= 118 && routine <= 133 && (routine - 118) % 4 == 0) {
        const int direction = (routine - 118) / 4;
        const Divided &d = direction < 2 ? across : down;
        const bool forward = direction == 0 || direction == 2;
        const int length = d.Length(), far = 4 * length / 5, near = length / 5;
        struct Run {
            int from, to, sign;
        };
        const Run forwardRuns[3] = {{step, far, 1}, {far, near, -1}, {near, length, 1}};
        const Run backwardRuns[3] = {{length, near, -1}, {near, far, 1}, {far, 0, -1}};
        for (const Run &run : forward ? forwardRuns : backwardRuns)
            for (int k = run.from; run.sign > 0 ? k <= run.to : k >= run.to; k += run.sign * step)
                frames.push_back(d.Shifted(k, forward));
    } else if (routine >= 134 && routine <= 137) {
        const Divided &d = routine <= 135 ? across : down;
        const bool slideIn = routine == 135 || routine == 137;
        const int length = d.Length();
        for (int k = slideIn ? length : step; slideIn ? k >= 0 : k <= length; k += slideIn ? -step : step) {
            PeerFrame f;
            d.Band(&f, !slideIn, 0, 0, k);
            d.Band(&f, slideIn, k, 0, length - k);
            frames.push_back(f);
        }
    } else if (routine >= 144 && routine <= 175 && (routine - 144) % 4 == 0) {
        const int family = (routine - 144) / 8, bands = (routine - 144) % 8 < 4 ? 2 : 4;
        const bool isAcross = family < 2, firstForward = family == 0 || family == 2;
        const int size = isAcross ? kHeight : kWidth;
        PeerFrame finish; // an engine that stopped short completes its band at the end
        for (int i = 0; i < bands; ++i) {
            const int from = i * size / bands, to = (i + 1) * size / bands;
            const Divided d = isAcross ? Divided{0, from, kWidth, to - from, true}
                                       : Divided{from, 0, to - from, kHeight, false};
            const size_t first = frames.size();
            const bool complete = EngineFrames(d, step, (i % 2 == 0) == firstForward, &frames);
            if (first < frames.size())
                frames[first].insert(frames[first].begin(), finish.begin(), finish.end());
            finish.clear();
            if (!complete)
                d.Band(&finish, true, 0, 0, d.Length());
        }
    }
    return frames;
}

struct PixmanPages {
    std::vector<uint32_t> newBits, oldBits, dstBits;
    pixman_image_t *newImage = nullptr, *oldImage = nullptr, *dst = nullptr;

    PixmanPages(std::vector<uint32_t> newPage, std::vector<uint32_t> oldPage)
        : newBits(std::move(newPage)), oldBits(std::move(oldPage)), dstBits(oldBits) {
        newImage = Image(&newBits);
        oldImage = Image(&oldBits);
        dst = Image(&dstBits);
    }
    ~PixmanPages() {
        for (pixman_image_t *i : {newImage, oldImage, dst})
            pixman_image_unref(i);
    }
    static pixman_image_t *Image(std::vector<uint32_t> *bits) {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, bits->data(), kWidth * 4);
    }
    void Draw(const PeerFrame &frame) {
        for (const PeerBand &b : frame)
            pixman_image_composite32(PIXMAN_OP_SRC, b.fromNew ? newImage : oldImage, nullptr, dst, b.sx, b.sy,
                                     0, 0, b.dx, b.dy, b.w, b.h);
    }
};

// The 1024 x 768 picture of a DC as 0xXXRRGGBB, row by row.
std::vector<uint32_t> ReadPixels(HDC like, HDC from) {
    HDC dc = CreateCompatibleDC(like);
    HBITMAP bitmap = CreateCompatibleBitmap(like, kWidth, kHeight);
    HGDIOBJ keep = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, kWidth, kHeight, from, 0, 0, SRCCOPY);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    const LONG got = GetBitmapBits(bitmap, LONG(kFrameBytes), pixels.data());
    SelectObject(dc, keep);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (got != LONG(kFrameBytes))
        pixels.clear();
    return pixels;
}

// The window at the wanted delay of a play, and how many delays the play had.
struct FrameGrab {
    HDC windowDc = 0;
    int want = 0, seen = 0;
    std::vector<uint32_t> pixels;
    static int Hook(TransitionFrameEvent event, void *context) {
        auto *g = static_cast<FrameGrab *>(context);
        if (event == TransitionFrameEvent::Delay && ++g->seen == g->want)
            g->pixels = ReadPixels(g->windowDc, g->windowDc);
        return 0;
    }
};

void SetEntryFor(int routine, int step) {
    StepDelayTable.code[kEntry] = uint32_t(routine);
    for (int sp = 0; sp < kStepDelaySpeeds; ++sp)
        StepDelayTable.pairs[kEntry][sp] = {uint32_t(step), 0u};
}

void PlayOnce(Stage &s) {
    BitBlt(s.windowDc, 0, 0, kWidth, kHeight, s.oldDc, 0, 0, SRCCOPY);
    EffectDescriptor entry{};
    entry.code = -kEntry;
    entry.speed = 1;
    PlayPageTransition(s.windowDc, s.newDc, &entry);
}

// pixman's frames against ours at the first, middle and last step (the colour bytes; the
// window's fourth byte is its own).
bool PeerMatches(Stage &s, PixmanPages &peer, const std::vector<PeerFrame> &frames) {
    const int n = int(frames.size());
    for (int want : {1, (n + 1) / 2, n}) {
        FrameGrab grab;
        grab.windowDc = s.windowDc;
        grab.want = want;
        SetTransitionFrameHook(&FrameGrab::Hook, &grab);
        PlayOnce(s);
        SetTransitionFrameHook(&CountFrameDelays, nullptr);
        if (grab.seen != n || grab.pixels.empty())
            return false;
        peer.dstBits = peer.oldBits;
        for (int f = 0; f < want; ++f)
            peer.Draw(frames[size_t(f)]);
        for (size_t i = 0; i < grab.pixels.size(); ++i)
            if (((grab.pixels[i] ^ peer.dstBits[i]) & 0xFFFFFF) != 0)
                return false;
    }
    return true;
}

void BM_TransitionAgainstPixman(benchmark::State &state, int routine) {
    Stage &s = TheStage();
    if (!s.ok) {
        state.SkipWithError("no play window");
        return;
    }
    const int step = s.steps[routine];
    const std::vector<PeerFrame> frames = PeerFrames(routine, step);
    PixmanPages peer(ReadPixels(s.windowDc, s.newDc), ReadPixels(s.windowDc, s.oldDc));
    SetEntryFor(routine, step);
    if (frames.empty() || peer.newBits.empty() || peer.oldBits.empty() || !PeerMatches(s, peer, frames)) {
        std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
        state.SkipWithError("pixman's frames differ from the routine's");
        return;
    }
    int64_t ourSteps = 0, peerSteps = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            BitBlt(s.windowDc, 0, 0, kWidth, kHeight, s.oldDc, 0, 0, SRCCOPY);
            FramesCounted = 0;
        },
        [&] {
            EffectDescriptor entry{};
            entry.code = -kEntry;
            entry.speed = 1;
            PlayPageTransition(s.windowDc, s.newDc, &entry);
        },
        [&] {
            for (const PeerFrame &f : frames)
                peer.Draw(f);
            ourSteps += FramesCounted;
            peerSteps += int64_t(frames.size());
        });
    const double ours = ourSteps > 0 ? totals.opNs / double(ourSteps) : 0;
    const double theirs = peerSteps > 0 ? totals.yardstickNs / double(peerSteps) : 0;
    state.counters["ms_per_step"] = ours * 1e-6;
    state.counters["pixman_ms_per_step"] = theirs * 1e-6;
    state.counters["ratio_to_pixman_per_step"] = theirs > 0 ? ours / theirs : 0;
    state.counters["step_size"] = step;
    std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
}
#endif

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
#if TAVIREX_HAVE_PIXMAN
    for (int r = 102; r <= 175; ++r)
        if (!PeerFrames(r, kDefaultStep).empty()) {
            const std::string name =
                std::string("BM_TransitionAgainstPixman/") + FamilyOf(r) + "/" + std::to_string(r);
            benchmark::RegisterBenchmark(name.c_str(), BM_TransitionAgainstPixman, r)
                ->UseManualTime()
                ->MinTime(0.2);
        }
#endif
    return true;
}();

} // namespace
