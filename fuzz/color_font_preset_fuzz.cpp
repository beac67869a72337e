// The colour and text-style strips' operations on a damaged or foreign library slot: the input's
// first four bytes choose the kind (colour or text style), the right-column panel, the task, the
// modifier keys and the selected fill button; the rest are the slot's record bytes as the file
// holds them. The slot is applied, rendered as a thumbnail, copied and stored again; the
// current format keeps its face name inside its field.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "fuzz/fuzz_program_folder.h"
#include "panels/color_panel.h"
#include "panels/font_panel.h"
#include "panels/panels.h"
#include "panels/shape_panel.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/color_strip.h"
#include "presets/font_strip.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"
#include "render/engine.h"

namespace {

constexpr int kSlot = 7;
std::string Folder;

// A program folder with empty colour and font libraries and effect catalogues, the render
// engine, and the panels the apply reaches created hidden. Once per process.
void SetUpOnce() {
    static bool done = [] {
        FuzzStartLayerOnce();
        Folder = MakeFuzzProgramFolder("colour", {kShaderColor, kShaderFont});
        SetDefaultColorShaderPath();
        SetDefaultFontShaderPath();
        if (StartRenderEngine() != 0)
            std::abort();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "ColourFuzzHost";
        RegisterClassA(&wc);
        HWND host = CreateWindowExA(0, "ColourFuzzHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                    PlatInstance(), nullptr);
        RegisterFontWnd(PlatInstance());
        RegisterColorWnd(PlatInstance());
        RegisterTxtureWnd(PlatInstance());
        RegisterShapeWnd(PlatInstance());
        PanelWindows[kPanelFontWnd] = CreateFontWnd(PlatInstance(), host);
        PanelWindows[kPanelColorWnd] = CreateColorWnd(PlatInstance(), host);
        PanelWindows[kPanelTxtureWnd] = CreateTxtureWnd(PlatInstance(), host);
        PanelWindows[kPanelShapeWnd] = CreateShapeWnd(PlatInstance(), host);
        PanelWindows[kPanelFmapWnd] = CreateWindowExA(0, "ColourFuzzHost", "", WS_CHILD, 730, 73, 286, 649,
                                                      host, 0, PlatInstance(), nullptr);
        static HWND Host = host;
        std::atexit([] {
            for (int index : {kPanelFontWnd, kPanelColorWnd, kPanelTxtureWnd, kPanelShapeWnd, kPanelFmapWnd})
                PanelWindows[index] = 0;
            CurrentMainPanel = 0;
            DestroyWindow(Host);
            FreeCharAttrSounds(&CurrentCharFormat);
            FreeCharAttrSounds(&EngineCharRecord);
            FreeRenderEngine();
            RenderEngineState = 0;
        });
        return true;
    }();
    (void)done;
}

// The record bytes put into the slot as the file holds it.
void PatchSlot(ShaderKind kind, int slot, const uint8_t *bytes, size_t count) {
    FILE *f = std::fopen(FuzzLibraryFile(Folder, kind).c_str(), "r+b");
    if (!f)
        std::abort();
    const size_t at = ShaderHeaderBytes(kind) + size_t(slot) * ShaderKindOf(kind).slotBytes;
    std::fseek(f, long(at), SEEK_SET);
    std::fwrite(bytes, 1, count, f);
    std::fclose(f);
}

const int kPanels[] = {-1, kPanelFontWnd, kPanelFmapWnd, kPanelColorWnd, kPanelTxtureWnd, kPanelShapeWnd};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4 || size > 4 + sizeof(CharAttrRecord))
        return 0;
    SetUpOnce();
    TestResetDialogHooks();
    TestQueueMessageBoxAnswer(IDOK);
    const bool font = data[0] & 1;
    const int panel = kPanels[(data[0] >> 1) % 6];
    CurrentMainPanel = panel < 0 ? HWND(0) : PanelWindows[panel];
    TaskNumber = 6 + data[1] % 5;
    CanvasModifierWord = (data[2] & 1 ? 3 : 0) | (data[2] & 2 ? 4 : 0) | (data[2] & 4 ? 8 : 0);
    FontPanel.fillSelector = kFontFaceSwatch + data[3] % 3;
    ShapeWork().kind = int16_t(data[3] & 8 ? ObjectShapeB : ObjectShapeA);
    FreeCharAttrSounds(&CurrentCharFormat);
    InitCharAttrRecord(&CurrentCharFormat);
    InitCharFormatDefaults(&CurrentCharFormat.format);
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");

    const ShaderKind kind = font ? kShaderFont : kShaderColor;
    const size_t recordBytes = ShaderKindOf(kind).recordBytes;
    std::vector<uint8_t> record(recordBytes, 0);
    std::memcpy(record.data(), data + 4, std::min(size - 4, recordBytes));
    PatchSlot(kind, kSlot, record.data(), record.size());

    if (font) {
        ApplyFontPreset(kSlot);
        CharAttrRecord read{};
        if (ReadFontShader(kSlot, &read)) {
            std::vector<uint32_t> pixels(kFontThumbPixels);
            RenderFontThumbnail(&read, pixels.data());
        }
        FreeCharAttrSounds(&read);
        FontStripDrop(0, kSlot + 1, 1, kSlot);
        PendingModes[kPendingFontPick] = 1;
        FontStripDrop(0, kSlot + 2, 0, -1);
    } else {
        ApplyColorPreset(kSlot);
        ColorFillRecord read{};
        if (ReadColorShader(kSlot, &read)) {
            std::vector<uint32_t> pixels(kColorThumbPixels);
            RenderColorThumbnail(&read, pixels.data());
        }
        PendingModes[kPendingColorPreset] = 1;
        ColorStripDrop(0, kSlot + 1, kSlot);
        PendingModes[kPendingColorPick] = 1;
        ColorStripDrop(0, kSlot + 2, -1);
    }
    if (strnlen(CurrentCharFormat.format.font.lfFaceName, sizeof CurrentCharFormat.format.font.lfFaceName) >=
        sizeof CurrentCharFormat.format.font.lfFaceName)
        std::abort();
    ClearPendingModes();
    CurrentMainPanel = 0;
    CanvasModifierWord = 0;
    TestResetDialogHooks();
    return 0;
}
