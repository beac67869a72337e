// One step of a full-screen mask wipe and of a cross-fade at 1024 x 768 x 32, against a
// memcpy of one 1024 x 768 x 4 frame in the same iterations. Each iteration plays a whole
// effect with its waits at 0 from the old page to the new one; the counter
// "ratio_per_step" is the ratio of the effect's time to the copies' divided by the frames
// the frame hook counted.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/same_run.h"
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

} // namespace
