// One step of a full-screen mask wipe and of a cross-fade at 1024 x 768 x 32, against a
// memcpy of one 1024 x 768 x 4 frame in the same iterations. Each iteration plays a whole
// effect with its waits at 0 from the old page to the new one; the counter
// "ratio_per_step" is the ratio of the effect's time to the copies' divided by the frames
// the frame hook counted. With pixman installed, also against the composite a user would
// reach for doing one step's work ("ratio_to_pixman_per_step"): OVER with an a8 mask for
// the wipe, OVER with a solid alpha for the cross-fade, checked first against a frame the
// effect drew.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/same_run.h"
#include "core/files/image_file.h"
#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "core/shell/startup.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "platform/platform.h"
#include "platform/testing/testing.h"

#if TAVIREX_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;

// A grey diagonal ramp as mask 50, in a program folder of its own.
bool WriteMask(const std::string &path) {
    KitBitmap b = NewBgrPicture(256, 192);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            std::memset(p + size_t(y) * b.bytesPerLine + x * 3, (x + y) * 255 / (b.width + b.height), 3);
    GlobalUnlock(b.pixels);
    const int rc = L_SaveBitmap(path.c_str(), &b, FILE_BMP, 24, 0);
    L_FreeBitmap(&b);
    return rc == KIT_SUCCESS;
}

struct MaskStage {
    HWND window = 0;
    HDC windowDc = 0;
    HDC oldDc = 0;
    HGDIOBJ keptOld = 0;
    std::vector<uint8_t> fresh;
    std::vector<uint32_t> oldBits;
    std::string folder;
    bool ok = false;

    MaskStage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestOptions opt;
        opt.mode = {kWidth, kHeight, 32};
        TestStartHeadless(opt);
        PageGeometry = {kWidth, kHeight, kWidth - 1, kHeight - 1, kWidth / 2, kHeight / 2};
        DisplayDepth = {32, 4};
        RenderEngineState = 2;
        std::string pattern = "/tmp/maskbench_XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        std::filesystem::create_directories(folder + "/SYS/GRAPHEFT");
        char here[4096];
        if (!getcwd(here, sizeof here) || !WriteMask(folder + "/SYS/GRAPHEFT/SYS00050.JPG") ||
            chdir(folder.c_str()) != 0)
            return;
        // The folders are taken from the current directory once; the others keep theirs.
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        if (chdir(here) != 0)
            return;

        window = OpenPlayWindow("MaskWipeBenchWindow", kWidth, kHeight);
        windowDc = GetDC(window);
        fresh.resize(kFrameBytes);
        oldBits.resize(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t n = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & 0xFFFFFF;
                std::memcpy(&fresh[(size_t(y) * kWidth + x) * 4], &n, 4);
                oldBits[size_t(y) * kWidth + x] = n ^ 0x5A5A5A;
            }
        oldDc = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDc, kWidth, kHeight);
        keptOld = SelectObject(oldDc, bitmap);
        SetBitmapBits(bitmap, static_cast<LONG>(kFrameBytes), oldBits.data());
        SetTransitionFrameHook(&CountFrameDelays, nullptr);
        ok = window && windowDc;
    }
    void ShowOld() { BitBlt(windowDc, 0, 0, kWidth, kHeight, oldDc, 0, 0, SRCCOPY); }
};

MaskStage &Stage() {
    static MaskStage stage;
    return stage;
}

void RunEffect(benchmark::State &state, int16_t code, int16_t step) {
    MaskStage &s = Stage();
    if (!s.ok) {
        state.SkipWithError("no stage");
        return;
    }
    std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
    EffectDescriptor e{};
    int frames = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            s.ShowOld();
            e = EffectDescriptor{};
            e.code = code;
            e.step = step;
            e.startValue = 20;
            FramesCounted = 0;
        },
        [&] { DoMaskEffectCore(s.windowDc, &e, s.fresh.data(), 0, 0, kWidth, kHeight); },
        [&] {
            std::memcpy(b.data(), a.data(), kFrameBytes);
            frames += FramesCounted + 1;
        });
    state.counters["frames_per_effect"] = state.iterations() ? double(frames) / state.iterations() : 0;
    state.counters["ratio_per_step"] =
        totals.yardstickNs > 0 && frames > 0 ? totals.Ratio() / (double(frames) / state.iterations()) : 0;
}

void BM_MaskWipeStep(benchmark::State &state) {
    RunEffect(state, 50, 36);
}
void BM_CrossFadeStep(benchmark::State &state) {
    RunEffect(state, 2, 36);
}
BENCHMARK(BM_MaskWipeStep)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_CrossFadeStep)->Unit(benchmark::kMillisecond)->Iterations(4);

#if TAVIREX_HAVE_PIXMAN
// The window's pixels as the effect left them at its captureAt-th wait.
struct FrameCapture {
    HDC windowDc = 0;
    int captureAt = 0, seen = 0;
    std::vector<uint32_t> bits;
};
int CaptureFrame(TransitionFrameEvent event, void *context) {
    auto *c = static_cast<FrameCapture *>(context);
    if (event != TransitionFrameEvent::Delay || c->seen++ != c->captureAt)
        return 0;
    HDC dc = CreateCompatibleDC(c->windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(c->windowDc, kWidth, kHeight);
    HGDIOBJ kept = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, kWidth, kHeight, c->windowDc, 0, 0, SRCCOPY);
    c->bits.resize(size_t(kWidth) * kHeight);
    GetBitmapBits(bitmap, static_cast<LONG>(kFrameBytes), c->bits.data());
    SelectObject(dc, kept);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}

// The mask values the wipe reads: mask 50 stretched to the window, grey from its channels.
std::vector<uint8_t> StretchedMask(HDC like) {
    std::vector<uint8_t> out;
    ImageRecord picture;
    std::memset(&picture, 0, sizeof picture);
    if (!LoadEffectMaskPicture(50, &picture)) {
        FreeImageRecord(&picture);
        return out;
    }
    HDC dc = CreateCompatibleDC(like);
    HBITMAP bitmap = CreateCompatibleBitmap(like, kWidth, kHeight);
    HGDIOBJ kept = SelectObject(dc, bitmap);
    const RECT whole{0, 0, picture.bitmap.width, picture.bitmap.height}, into{0, 0, kWidth, kHeight};
    L_PaintDC(dc, &picture.bitmap, &whole, nullptr, &into, nullptr, SRCCOPY);
    std::vector<uint8_t> bits(kFrameBytes);
    GetBitmapBits(bitmap, static_cast<LONG>(kFrameBytes), bits.data());
    out.resize(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t *p = &bits[i * 4];
        out[i] = static_cast<uint8_t>(static_cast<int>(0.3 * p[2] + 0.59 * p[1] + 0.11 * p[0]));
    }
    SelectObject(dc, kept);
    DeleteObject(bitmap);
    DeleteDC(dc);
    FreeImageRecord(&picture);
    return out;
}

// Plays the effect once with the capture hook on; the frame drawn before wait captureAt.
std::vector<uint32_t> EffectFrame(MaskStage &s, int16_t code, int16_t step, int captureAt) {
    FrameCapture capture;
    capture.windowDc = s.windowDc;
    capture.captureAt = captureAt;
    SetTransitionFrameHook(&CaptureFrame, &capture);
    s.ShowOld();
    EffectDescriptor e{};
    e.code = code;
    e.step = step;
    e.startValue = 20;
    DoMaskEffectCore(s.windowDc, &e, s.fresh.data(), 0, 0, kWidth, kHeight);
    SetTransitionFrameHook(&CountFrameDelays, nullptr);
    return capture.bits;
}

// The colour channels of two frames agree within the two blends' rounding: pixman divides
// by 255 and rounds, ours shifts each term down by 8, so ours may lie up to 3 below.
bool WithinRounding(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    if (a.size() != b.size() || a.empty())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            if (d > 3 || d < -3)
                return false;
        }
    return true;
}

// Runs the effect against a pixman composite of fresh over the old page with `mask`, which
// must reproduce the frame the effect drew before its captureAt-th wait.
void AgainstPixman(benchmark::State &state, int16_t code, int16_t step, int captureAt, pixman_image_t *mask) {
    MaskStage &s = Stage();
    std::vector<uint32_t> fresh(size_t(kWidth) * kHeight), out(s.oldBits);
    std::memcpy(fresh.data(), s.fresh.data(), kFrameBytes);
    pixman_image_t *src =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, fresh.data(), kWidth * 4);
    pixman_image_t *dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, out.data(), kWidth * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    if (!WithinRounding(EffectFrame(s, code, step, captureAt), out)) {
        state.SkipWithError("pixman's frame differs from the effect's");
    } else {
        EffectDescriptor e{};
        int frames = 0;
        const SameRunTotals totals = RunAgainst(
            state,
            [&] {
                s.ShowOld();
                e = EffectDescriptor{};
                e.code = code;
                e.step = step;
                e.startValue = 20;
                FramesCounted = 0;
                std::memcpy(out.data(), s.oldBits.data(), kFrameBytes);
            },
            [&] { DoMaskEffectCore(s.windowDc, &e, s.fresh.data(), 0, 0, kWidth, kHeight); },
            [&] {
                pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
                frames += FramesCounted + 1;
            });
        const double perEffect = state.iterations() ? double(frames) / state.iterations() : 0;
        state.counters["frames_per_effect"] = perEffect;
        state.counters["ratio_to_pixman_per_step"] = perEffect > 0 ? totals.Ratio() / perEffect : 0;
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
}

void BM_MaskWipeStepAgainstPixman(benchmark::State &state) {
    MaskStage &s = Stage();
    if (!s.ok) {
        state.SkipWithError("no stage");
        return;
    }
    // Step 36 advances the threshold by 32 a frame; softness 20 steepens the ramp 13 times.
    // The frame before the fourth wait is the one drawn at threshold 96.
    const int t = 96, k = 13;
    const std::vector<uint8_t> values = StretchedMask(s.windowDc);
    if (values.empty()) {
        state.SkipWithError("no mask");
        return;
    }
    std::vector<uint8_t> alpha(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        alpha[i] = static_cast<uint8_t>(std::clamp((values[i] - 255 + 2 * t) * k, 0, 255));
    pixman_image_t *mask = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight,
                                                    reinterpret_cast<uint32_t *>(alpha.data()), kWidth);
    AgainstPixman(state, 50, 36, 3, mask);
    pixman_image_unref(mask);
}

void BM_CrossFadeStepAgainstPixman(benchmark::State &state) {
    if (!Stage().ok) {
        state.SkipWithError("no stage");
        return;
    }
    // The first frame of step 36 blends at level 31.
    const pixman_color_t level{0, 0, 0, uint16_t(31 * 257)};
    pixman_image_t *mask = pixman_image_create_solid_fill(&level);
    AgainstPixman(state, 2, 36, 0, mask);
    pixman_image_unref(mask);
}
BENCHMARK(BM_MaskWipeStepAgainstPixman)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_CrossFadeStepAgainstPixman)->Unit(benchmark::kMillisecond)->Iterations(8);
#endif

} // namespace
