// One 200 x 200 frame of an animated picture composed by the playback and drawn by its player
// (over the saved background, with the object's picture settings, into the window), against
// giflib decoding that frame plus a memcpy of its 32-bit pixels, in the same iterations.
// Goal: at most 3x.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/shell/display_mode.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "media/gif_player.h"
#include "media/media.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "tests/platform/imaging/gif_builder.h"

namespace {

// Times one animated picture frame, drawn by a player on its own thread, against giflib decoding
// the same kind of frame in memory plus a pixel copy. The two threads move in lockstep through
// three atomics: the hook counts a drawn frame and then holds the player, and the timed step
// grants one permit and waits for the count to move. The setup must therefore reset the atomics
// and install the hook before the player starts, and must raise the stop flag before stopping it.
constexpr int kSide = 200;

// Raised by the player's thread in CountFrames; the benchmark thread only waits for it to change.
std::atomic<int> g_drawn{0};
// Frames the player may still go on to draw. It starts at 0, so the player is held right after its
// first frame.
std::atomic<int> g_permits{0};
std::atomic<bool> g_stopping{false};

// The player waits after each frame until the benchmark lets the next one come, so nothing
// of it runs while the yardstick is timed.
void CountFrames(int event, HWND, const RECT *, int) {
    if (event != kGifPlayerDrew)
        return;
    // Counting comes before the wait: the benchmark grants its first permit only after seeing a
    // frame counted, so the reverse order would leave both threads waiting for each other.
    g_drawn++;
    while (!g_stopping.load()) {
        int permits = g_permits.load();
        // The exchange takes exactly one permit. If it fails, spuriously or because the count has
        // just changed, the loop reads the count again.
        if (permits > 0 && g_permits.compare_exchange_weak(permits, permits - 1))
            return;
        std::this_thread::yield();
    }
}

// Two full 200 x 200 frames of 256 colours in a busy pattern, so the codes are not trivial.
GifSpec TwoFrames(int frames) {
    GifSpec s;
    s.width = s.height = kSide;
    // The product puts i in all three bytes and the XOR clears the top one, so entry 0x80 becomes
    // 0x008080 and the 256 entries stay distinct.
    for (uint32_t i = 0; i < 256; i++)
        s.colours.push_back(i * 0x010101u ^ (i << 16));
    s.loop = 0;
    for (int f = 0; f < frames; f++) {
        GifFrameSpec frame;
        frame.width = frame.height = kSide;
        frame.indices.resize(size_t(kSide) * kSide);
        // The cast wraps the index into the palette: x = y = 199 in frame 0 gives 3980 / 3 = 1326,
        // stored as 46. The f * 50 term moves each index by 16 or 17, so the second frame differs
        // from the first at every pixel.
        for (int y = 0; y < kSide; y++)
            for (int x = 0; x < kSide; x++)
                frame.indices[size_t(y) * kSide + size_t(x)] = uint8_t((x * 7 + y * 13 + f * 50) / 3);
        s.frames.push_back(frame);
    }
    return s;
}

std::string WriteTemp(const std::vector<uint8_t> &bytes) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/gifbench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "";
    // A short write counts as failure too, and the caller gets an empty path.
    if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        close(fd);
        return "";
    }
    close(fd);
    return path;
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void BM_GifPlayerFrameVsGiflibDecode(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("no render engine");
        return;
    }
    const std::string animated = WriteTemp(BuildGif(TwoFrames(2)).bytes);
    // DGifSlurp decodes every image in its input, so the yardstick gets a file with a single
    // frame.
    const std::vector<uint8_t> single = BuildGif(TwoFrames(1)).bytes;
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GifBenchTarget";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, "GifBenchTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, 0, 0, 0, nullptr);
    HDC windowDc = GetDC(window);
    HDC background = CreateCompatibleDC(windowDc);
    HBITMAP backgroundBitmap = CreateCompatibleBitmap(windowDc, kSide, kSide);
    HGDIOBJ old = SelectObject(background, backgroundBitmap);

    ObjectRecord object{};
    object.kind = ObjectImage;
    object.x = 20;
    // 20 + 200 - 1 = 219, the last row of a 200-pixel square that starts at row 20, which still
    // fits the 240-pixel window.
    object.y = 20 + kSide - 1;
    object.width = object.height = kSide;
    object.effects.in.code = 1;
    std::snprintf(object.data.image.fill.path, sizeof object.data.image.fill.path, "%s", animated.c_str());
    object.data.image.fill.cropRight = object.data.image.fill.cropBottom = kSide;
    object.data.image.fill.trimMode = 2; // a colour key, as pictures usually have
    object.data.image.loopCount = 0;
    object.data.image.frameDelay = 0;
    ImageRecord picture{};
    L_LoadFile(animated.c_str(), &picture.bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr);

    // The library may call this function more than once, and an earlier run leaves g_stopping
    // true, which would let frames through without permits.
    g_drawn = 0;
    g_permits = 0;
    g_stopping = false;
    SetGifPlayerHook(CountFrames);
    ClearGifPlayerStopFlag();
    EditCanvasWindow = window;
    if (!StartAnimatedGifPlayer(window, background, &object, &picture)) {
        state.SkipWithError("no player");
    } else {
        std::vector<uint32_t> from(size_t(kSide) * kSide, 0x123456), to(from.size());
        // The first frame is drawn before timing starts.
        while (g_drawn.load() == 0)
            std::this_thread::yield();
        // The player is now held in the hook, so this count cannot move until a permit is given.
        int seen = g_drawn.load();
        const SameRunTotals totals = RunAgainst(
            state,
            [&] {
                // One iteration is one more frame.
                g_permits++;
                // With seen at 1, the permit lets the player leave the hook, draw and raise
                // g_drawn to 2; it is then held again, so exactly one frame falls in this step.
                while (g_drawn.load() == seen)
                    std::this_thread::yield();
                seen = g_drawn.load();
            },
            [&] {
                int error = 0;
                struct Source {
                    const std::vector<uint8_t> *bytes;
                    size_t at;
                } source{&single, 0};
                GifFileType *gif = DGifOpen(
                    &source,
                    [](GifFileType *g, GifByteType *out, int n) {
                        auto *s = static_cast<Source *>(g->UserData);
                        // The reader hands out at most what remains; giflib takes a count smaller
                        // than it asked for as a read error.
                        const size_t left = s->bytes->size() - s->at;
                        const size_t take = size_t(n) < left ? size_t(n) : left;
                        std::memcpy(out, s->bytes->data() + s->at, take);
                        s->at += take;
                        return int(take);
                    },
                    &error);
                if (gif) {
                    DGifSlurp(gif);
                    DGifCloseFile(gif, &error);
                }
                std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
                benchmark::DoNotOptimize(to.data());
            });
        state.counters["ratio_to_giflib_decode_and_memcpy"] = totals.Ratio();
        // The player is waiting in CountFrames without a permit, so it has to be let out before it
        // can act on the stop.
        g_stopping = true;
        StopAnimatedGifPlayers();
    }
    EndAnimatedGifPlayers();
    SetGifPlayerHook(nullptr);
    EditCanvasWindow = 0;
    L_FreeBitmap(&picture.bitmap);
    // A bitmap cannot be deleted properly while selected into a DC, so the old one goes back
    // first.
    SelectObject(background, old);
    DeleteObject(backgroundBitmap);
    DeleteDC(background);
    ReleaseDC(window, windowDc);
    DestroyWindow(window);
    unlink(animated.c_str());
}
BENCHMARK(BM_GifPlayerFrameVsGiflibDecode)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
