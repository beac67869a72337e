// The in-effect strip driven by a byte-coded message sequence against fixture catalogues: every
// three bytes are one message (code, x, y). After each message the row and the items stay inside
// the current view's tables, the extended flag follows the view, and the pointer is held exactly
// in the strip's rectangle or not at all; once the strip is hidden (a pick, Esc, the right
// button, a close) it holds the pointer no longer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_strip_input.h"
#include "pages/pages.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/effect_strip.h"
#include "presets/presets.h"

namespace {

HWND Owner = 0;

void WriteCatalog(const std::string &path, uint32_t base) {
    std::vector<uint8_t> bytes(kEffectCatalogBytes, 0);
    std::memcpy(bytes.data(), &base, 4);
    for (int slot = 0; slot < 100; ++slot)
        bytes[4 + size_t(slot) * kEffectCatalogSlotBytes] = 1;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
}

// A program folder with the three catalogues; the strip and its owner panel in a host window
// over a canvas. Once per process.
void SetUpOnce() {
    static bool done = [] {
        FuzzStartLayerOnce();
        const char *dir = std::getenv("TMPDIR");
        std::string folder = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_fuzz_effect_strip_XXXXXX";
        if (!mkdtemp(folder.data()) || mkdir((folder + "/SYS").c_str(), 0700) != 0 ||
            chdir(folder.c_str()) != 0)
            std::abort();
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        WriteCatalog(folder + "/SYS/SYSTEM0.EFI", 0);
        WriteCatalog(folder + "/SYS/SYSTEM0.EFO", 0);
        WriteCatalog(folder + "/SYS/SYSTEM0.EFG", 0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "EffectStripFuzzHost";
        RegisterClassA(&wc);
        HWND host = CreateWindowExA(0, "EffectStripFuzzHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0,
                                    0, PlatInstance(), nullptr);
        EditCanvasWindow = CreateWindowExA(0, "EffectStripFuzzHost", "", WS_CHILD | WS_VISIBLE, 0, 157, 640,
                                           480, host, 0, PlatInstance(), nullptr);
        Owner = CreateWindowExA(0, "EffectStripFuzzHost", "", WS_CHILD | WS_VISIBLE, 730, 73, 286, 600, host,
                                0, PlatInstance(), nullptr);
        PanelWindows[kPanelFontWnd] = Owner;
        RegisterFontSubWnd(PlatInstance());
        PanelWindows[kPanelFontSubWnd] = CreateFontSubWnd(PlatInstance(), host);
        if (!PanelWindows[kPanelFontSubWnd])
            std::abort();
        // Handed back before the layer's tables go away, so leak checks stay quiet.
        static HWND Host = host;
        std::atexit([] {
            ConfineCursorToWindow(0);
            FreeSound(&CurrentCharFormat.effects.in.sound);
            PanelWindows[kPanelFontSubWnd] = PanelWindows[kPanelFontWnd] = 0;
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
    const PresetStripState &s = FontSubStrip.strip;
    Check(FontSubWndExtended == s.extended);
    Check(s.scrollRow >= 0 &&
          s.scrollRow <= (s.extended ? kEffectStripLastExtendedRow : kEffectStripLastRow));
    Check(s.pressedId >= 0 && s.pressedId <= 10 + (s.extended ? 40 : 10));
    Check(s.hoverId >= 0 && s.hoverId <= 10 + (s.extended ? 40 : 10));
    Check(s.extendedEnabled[4] == FontSubStrip.graphicKind);
    if (!IsWindowVisible(s.window)) {
        Check(ConfinedCursorWindow() != s.window);
        return;
    }
    if (ConfinedCursorWindow() == s.window) {
        RECT held{}, box{};
        GetClipCursor(&held);
        GetWindowRect(s.window, &box);
        Check(held.left == box.left && held.top == box.top && held.right == box.right &&
              held.bottom == box.bottom);
    }
}

void Run(uint8_t code, uint8_t x, uint8_t y) {
    PresetStripState &s = FontSubStrip.strip;
    HWND w = s.window;
    // Whatever a click may open (the load dialog, the rebuild's question) is answered at once.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    TestQueueMessageBoxAnswer(IDCANCEL);
    if (FuzzStripMouse(s, code % 12, x, y))
        return;
    switch (code % 12) {
    case 6:
        SendMessageA(w, x & 1 ? WM_KEYDOWN : WM_CHAR, y & 1 ? WPARAM(VK_ESCAPE) : WPARAM('A' + y % 26), 0);
        break;
    case 7:
        ShrinkExtendedPanel();
        break;
    case 8:
        SendMessageA(w, WM_KILLFOCUS, 0, 0);
        break;
    case 9:
        // The text panel's in-effect button opens the strip again.
        if (!IsWindowVisible(w))
            ShowInEffectGallery(Owner);
        break;
    case 10:
        CanvasButtonDown = x & 1;
        break;
    default:
        if (x & 1)
            ToggleFontSubCatalog();
        else
            ShowWindow(w, SW_HIDE);
        break;
    }
    TestPumpUntilIdle(2000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 3 * 64)
        return 0;
    SetUpOnce();
    TestResetDialogHooks();
    ShowInEffectGallery(Owner);
    TestPumpUntilIdle(2000);
    CheckInvariants();
    for (size_t i = 0; i + 3 <= size; i += 3) {
        Run(data[i], data[i + 1], data[i + 2]);
        CheckInvariants();
    }
    // Esc closes the strip and lets go of the pointer, whatever happened before.
    if (IsWindowVisible(FontSubStrip.strip.window)) {
        SendMessageA(FontSubStrip.strip.window, WM_KEYDOWN, VK_ESCAPE, 0);
        Check(!IsWindowVisible(FontSubStrip.strip.window));
    }
    Check(ConfinedCursorWindow() == 0);
    ShrinkExtendedPanel();
    CheckInvariants();
    CanvasButtonDown = 0;
    CanvasInputHold = 0;
    ClearPendingModes();
    TestResetDialogHooks();
    return 0;
}
