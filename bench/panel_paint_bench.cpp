// Repainting the whole main window with the panels of the start task shown (the command
// toolbar and the task bar with their button pictures read from their files at every draw,
// the page panel, the page attribute bar, the page effect strip and the page information
// bar), against a memcpy of the 1024 x 768 x 32 screen in the same iterations.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/same_run.h"
#include "core/frame/bars.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "tests/bmp_writer.h"

namespace {

// Builds a headless 1024 x 768 window once and times full synchronous repaints of it and its six
// panels. The setup writes a pattern picture for each name the panels ask for, points the menu
// folder at them, loads the background bitmaps, and only then creates the main window and the
// panels. The scene lives in a function static, so repeated calls of the benchmark repaint the
// same windows. The main window leaves its messages to DefWindowProcA, so its own share of a
// repaint is the black class brush.
LRESULT CALLBACK BenchMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

struct Scene {
    HWND main = 0;
    std::string folder;
};

Scene &SetUpScene() {
    static Scene scene = [] {
        Scene s;
        // SDL picks its drivers from these variables when it starts, so they are set before the
        // headless start; the final 1 overrides values already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestStartHeadless();
        char pattern[] = "/tmp/tavirex_panel_bench_XXXXXX";
        s.folder = mkdtemp(pattern) ? pattern : "/tmp";
        const std::string menures = s.folder + "/SYS/MENURES";
        std::filesystem::create_directories(menures + "/PROG");
        std::filesystem::create_directories(menures + "/TASK");
        std::filesystem::create_directories(menures + "/OBJTAB");
        int count = 0;
        const char *const *names = GetPanelFramePictureNames(&count);
        for (int i = 0; i < count; i++) {
            std::string name = names[i];
            // The names carry backslashes, which are ordinary characters in a POSIX file name;
            // turned into slashes, "A\B.BMP" becomes file B.BMP in folder A, and that folder is
            // made before the file is written.
            for (char &c : name)
                if (c == '\\')
                    c = '/';
            std::filesystem::create_directories(std::filesystem::path(menures + "/" + name).parent_path());
            WritePatternBmp(menures + "/" + name, name == "MenuBkgr.BMP" ? 64 : 32,
                            name == "MenuBkgr.BMP" ? 64 : 28, uint32_t(i));
        }
        SetMenuResourceFolder((s.folder + "\\SYS\\MENURES\\").c_str());
        MenuBackgroundBitmap = LoadMenuBackgroundBitmap(0, (menures + "/MenuBkgr.BMP").c_str());
        MenuBackgroundLightBitmap = MakeLightenedBitmapCopy(MenuBackgroundBitmap);

        WNDCLASSA wc{};
        wc.lpfnWndProc = BenchMainProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "PanelBenchMain";
        RegisterClassA(&wc);
        // A popup window has no caption or border, so the client area is the whole 1024 x 768, the
        // same area as the memcpy of 1024 * 768 * 4 = 3145728 bytes.
        s.main = CreateWindowExA(0, "PanelBenchMain", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                 0, nullptr);
        MainWindow = s.main;
        struct Panel {
            PanelIndex index;
            void (*reg)(HINSTANCE);
            HWND (*create)(HINSTANCE, HWND);
        };
        const Panel panels[] = {
            {kPanelProgWnd, RegisterProgWnd, CreateProgWnd},
            {kPanelTaskWnd, RegisterTaskWnd, CreateTaskWnd},
            {kPanelPgifWnd, RegisterPgifWnd, CreatePgifWnd},
            {kPanelPageAttrWnd, RegisterPageAttrWnd, CreatePageAttrWnd},
            {kPanelPgefWnd, RegisterPgefWnd, CreatePgefWnd},
            {kPanelPageWnd, RegisterPageWnd, CreatePageWnd},
        };
        // Each window class is registered before its panel is created, since creating a window of
        // an unknown class fails.
        for (const Panel &p : panels) {
            p.reg(0);
            PanelWindows[p.index] = p.create(0, s.main);
            ShowWindow(PanelWindows[p.index], SW_SHOW);
        }
        // Messages left over from creating and showing the windows are handled here, so that they
        // do not land in the first measured repaint.
        TestPumpUntilIdle();
        return s;
    }();
    return scene;
}

void BM_RepaintMainWindowWithStartPanels(benchmark::State &state) {
    Scene &scene = SetUpScene();
    RunAgainstMemcpy(state, size_t(1024) * 768 * 4, [&] {
        // RDW_UPDATENOW makes the painting happen before the call returns; without it only the
        // marking of the area would be timed. RDW_ALLCHILDREN takes the panels in as well.
        RedrawWindow(scene.main, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    });
}

BENCHMARK(BM_RepaintMainWindowWithStartPanels)->UseManualTime();

} // namespace
