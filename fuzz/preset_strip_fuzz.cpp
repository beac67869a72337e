// The preset strips driven by a byte-coded message sequence against fixture libraries: the
// first byte picks the strip, then every three bytes are one message (code, x, y) on that strip
// or on the canvas state it reads. After each message at most one strip is extended, a clip
// region exists exactly while one is, and the rows and items stay inside their tables; a final
// release leaves no pending mode behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_strip_input.h"
#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"

namespace {

struct Strip {
    PresetStripState *state;
    PanelIndex index;
    void (*reg)(HINSTANCE);
    HWND (*create)(HINSTANCE, HWND);
};
Strip Strips[] = {{&ClipStrip, kPanelClipWnd, RegisterClipWnd, CreateClipWnd},
                  {&BshdStrip, kPanelBshdWnd, RegisterBshdWnd, CreateBshdWnd},
                  {&SshdStrip, kPanelSshdWnd, RegisterSshdWnd, CreateSshdWnd},
                  {&TshdStrip, kPanelTshdWnd, RegisterTshdWnd, CreateTshdWnd},
                  {&VshdStrip, kPanelVshdWnd, RegisterVshdWnd, CreateVshdWnd}};
constexpr int kStripCount = 5;

// A program folder with the five libraries, a few full slots in each; the strips created in a
// host window over a canvas. Once per process.
void SetUpOnce() {
    static bool done = [] {
        FuzzStartLayerOnce();
        const char *dir = std::getenv("TMPDIR");
        std::string folder = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_fuzz_strip_XXXXXX";
        if (!mkdtemp(folder.data()) || mkdir((folder + "/SYS").c_str(), 0700) != 0 ||
            chdir(folder.c_str()) != 0)
            std::abort();
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        for (int k = 0; k < kShaderKindCount; ++k) {
            const ShaderKindInfo &info = ShaderKindOf(ShaderKind(k));
            info.currentPath[0] = 0;
            FILE *f = std::fopen((folder + "/SYS/" + info.defaultName).c_str(), "wb");
            if (!f)
                std::abort();
            WriteEmptyShaderLibrary(ShaderKind(k), 0, f);
            std::fclose(f);
        }
        if (FILE *picture = std::fopen((folder + "/PIC.BMP").c_str(), "wb")) {
            std::fputs("BM", picture);
            std::fclose(picture);
        }
        std::vector<uint32_t> thumb(size_t{kPresetThumbWidth} * kPresetThumbHeight, 0x3366CC);
        for (int slot : {0, 1, 12, 255, 499}) {
            ObjectRecord object{};
            object.kind = 2000;
            object.width = 30;
            object.height = 20;
            WriteClipArtShader(slot, &object, thumb.data());
            object.kind = 3000;
            WriteShapeShader(slot, &object, thumb.data());
            object.kind = 5000;
            WriteVideoShader(slot, &object, thumb.data());
            // A fill is full when its picture can be read.
            ImageFillRecord fill{};
            std::snprintf(fill.path, sizeof fill.path, "%s\\PIC.BMP", GetProgramFolder());
            const int16_t placement[kBackgroundPlacementWords] = {1, 2, 3, 4};
            WriteTextureShader(slot, &fill, thumb.data());
            WriteBackgroundShader(slot, &fill, thumb.data(), placement);
        }
        ImageFillRecord probe{};
        if (!ReadTextureShader(12, &probe) || !probe.path[0])
            std::abort();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "StripFuzzHost";
        RegisterClassA(&wc);
        HWND host = CreateWindowExA(0, "StripFuzzHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                    PlatInstance(), nullptr);
        EditCanvasWindow = CreateWindowExA(0, "StripFuzzHost", "", WS_CHILD | WS_VISIBLE, 0, 157, 640, 480,
                                           host, 0, PlatInstance(), nullptr);
        for (Strip &s : Strips) {
            s.reg(PlatInstance());
            PanelWindows[s.index] = s.create(PlatInstance(), host);
            if (!PanelWindows[s.index])
                std::abort();
        }
        // Handed back before the layer's tables go away, so leak checks stay quiet.
        static HWND Host = host;
        std::atexit([] {
            for (Strip &s : Strips)
                PanelWindows[s.index] = 0;
            DestroyWindow(Host);
            EditCanvasWindow = 0;
        });
        return true;
    }();
    (void)done;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckInvariants() {
    int extended = 0;
    for (const Strip &s : Strips) {
        const PresetStripState &st = *s.state;
        extended += st.extended;
        Check(*st.member->extendedFlag == st.extended);
        Check(st.scrollRow >= 0 && st.scrollRow <= (st.extended ? kStripLastExtendedRow : kStripRowCount));
        Check(st.pressedId >= 0 && st.pressedId < st.member->firstCellId + kStripExtendedCells);
        Check(st.hoverId >= 0 && st.hoverId < st.member->firstCellId + kStripExtendedCells);
        Check(st.sourceSlot >= -1 && st.sourceSlot < kStripSlots);
    }
    Check(extended <= 1);
    Check((extended == 1) == (CanvasClipRegion != 0));
}

void Run(Strip &strip, uint8_t code, uint8_t x, uint8_t y) {
    PresetStripState &s = *strip.state;
    HWND w = s.window;
    // Whatever a click may open (a library dialog, a box) is answered at once.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    TestQueueMessageBoxAnswer(IDCANCEL);
    if (FuzzStripMouse(s, code % 14, x, y))
        return;
    switch (code % 14) {
    case 6:
        SendMessageA(w, WM_KEYDOWN, x & 1 ? WPARAM(VK_ESCAPE) : WPARAM('A'), 0);
        break;
    case 7:
        CanvasButtonDown = x & 1;
        break;
    case 8:
        ObjectDragActive = x & 1;
        break;
    case 9:
        PendingModes[1 + x % kPendingModeCount] = y & 1;
        break;
    case 10:
        ShrinkExtendedPanel();
        break;
    case 11:
        SendMessageA(w, WM_KILLFOCUS, 0, 0);
        break;
    case 12:
        SendMessageA(w, kPanelHoverEnd, 0, 0);
        break;
    default:
        (x & 1 ? ShrinkPresetStrip : ExtendPresetStrip)(s);
        break;
    }
    TestPumpUntilIdle(2000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 1 + 3 * 64)
        return 0;
    SetUpOnce();
    TestResetDialogHooks();
    Strip *strip = &Strips[data[0] % kStripCount];
    ShowWindow(strip->state->window, SW_SHOW);
    for (size_t i = 1; i + 3 <= size; i += 3) {
        // A code with its top bit moves to another strip first.
        if (data[i] & 0x80) {
            ShowWindow(strip->state->window, SW_HIDE);
            strip = &Strips[data[i + 1] % kStripCount];
            ShowWindow(strip->state->window, SW_SHOW);
        }
        Run(*strip, data[i] & 0x7F, data[i + 1], data[i + 2]);
        CheckInvariants();
    }
    // A release on the strip ends every pick and pending mode.
    CanvasButtonDown = 0;
    SendMessageA(strip->state->window, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    Check(IsPendingModeActive() == 0);
    ShrinkExtendedPanel();
    CheckInvariants();
    ShowWindow(strip->state->window, SW_HIDE);
    ObjectDragActive = 0;
    ObjectDragObject = 0;
    CanvasInputHold = 0;
    TestResetDialogHooks();
    return 0;
}
