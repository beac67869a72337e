// The program closed while an animated picture plays on the canvas: the players end before
// the canvas and the render engine go, and no frame is drawn after.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "core/files/image_file.h"
#include "core/shell/main_window.h"
#include "media/gif_player.h"
#include "media/media.h"
#include "platform/gdi/gdi.h"
#include "render/engine.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/imaging/gif_builder.h"

namespace {

// Runs the whole program, starts an endlessly looping player on its canvas at 2500 and posts the
// close at 2700, once frames have been seen. The hook counts the drawn frames and, separately,
// those drawn while the render engine was not up; the test reads both counts after RunProgram has
// returned. The counters are atomic because the players report while the test thread reads.
std::atomic<int> g_drawn{0};
std::atomic<int> g_drawnWithoutEngine{0};

void CountFrames(int event, HWND, const RECT *, int) {
    if (event != kGifPlayerDrew)
        return;
    g_drawn++;
    if (RenderEngineState != 2)
        g_drawnWithoutEngine++;
}

class GifPlayerExitTest : public ProgramRunTest {
  protected:
    void TearDown() override {
        SetGifPlayerHook(nullptr);
        // The hook is taken out first, so a player still ending here no longer counts. The players
        // end before the base fixture takes the program down.
        EndAnimatedGifPlayers();
        ProgramRunTest::TearDown();
    }
};

TEST_F(GifPlayerExitTest, ClosingTheProgramEndsThePlayersFirst) {
    const std::string path = folder_ + "/RES/ANIM.GIF";
    const std::vector<uint8_t> bytes = BuildGif(ThreeFrameGif()).bytes;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    g_drawn = 0;
    g_drawnWithoutEngine = 0;
    SetGifPlayerHook(CountFrames);
    Start();
    int started = 0;
    int drawnBeforeClose = 0;
    At(2500, [&] {
        ObjectRecord object{};
        object.kind = ObjectImage;
        object.x = 40;
        object.y = 60;
        object.width = 24;
        object.height = 16;
        object.effects.in.code = 1;
        std::snprintf(object.data.image.fill.path, sizeof object.data.image.fill.path, "%s", path.c_str());
        object.data.image.fill.cropRight = 12;
        object.data.image.fill.cropBottom = 8;
        object.data.image.frameDelay = 0; // as fast as it can, endless passes
        ImageRecord picture{};
        ASSERT_EQ(L_LoadFile(path.c_str(), &picture.bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr),
                  KIT_SUCCESS);
        HDC canvasDc = GetDC(EditCanvasWindow);
        HDC background = CreateCompatibleDC(canvasDc);
        HBITMAP bitmap = CreateCompatibleBitmap(canvasDc, 24, 16);
        HGDIOBJ old = SelectObject(background, bitmap);
        // Cleared before the start so that an earlier stop does not reach this player.
        ClearGifPlayerStopFlag();
        started = StartAnimatedGifPlayer(EditCanvasWindow, background, &object, &picture);
        SelectObject(background, old);
        DeleteObject(bitmap);
        DeleteDC(background);
        ReleaseDC(EditCanvasWindow, canvasDc);
        L_FreeBitmap(&picture.bitmap);
    });
    At(2700, [&] {
        // Waits for three frames, but for at most 5000 sleeps of 1 ms, so a player that never
        // draws fails the check below instead of hanging the run.
        for (int i = 0; i < 5000 && g_drawn.load() < 3; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        drawnBeforeClose = g_drawn.load();
        PostClose();
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(started, 1);
    EXPECT_GT(drawnBeforeClose, 0) << "the picture played on the canvas";
    EXPECT_EQ(GifPlayerCount.load(), 0) << "no player outlives the canvas";
    // Holds only if every frame was drawn while RenderEngineState was still 2, those during the
    // close included.
    EXPECT_EQ(g_drawnWithoutEngine.load(), 0);
}

} // namespace
