// The background and texture strips' operations on a damaged or foreign library slot. The
// input's first four bytes choose the kind (background or texture) and the right-hand panel,
// the task, the modifier keys and whether the slot names a picture; the rest are the record's
// bytes before its path and, for a background, the four placement values as the file holds
// them. The path is one known picture or none, so that no input makes the loaders read an
// arbitrary file. The slot is applied (to the page, the texture panel or the text format),
// copied, and the record read back is stored again with a fresh thumbnail.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_program_folder.h"
#include "pages/pages.h"
#include "panels/font_panel.h"
#include "panels/panels.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"
#include "render/engine.h"
#include "tests/bmp_writer.h"

namespace {

constexpr int kSlot = 7;
constexpr size_t kHeadBytes = offsetof(ImageFillRecord, path);
constexpr size_t kPlacementBytes = 16;
std::string Folder;
std::string PicturePath;

// A program folder with empty background and texture libraries, one picture, a one-page
// document, the render engine and the panels an apply reaches. The text panels are made only
// when no other entry of the process made them. Once per process.
void SetUpOnce() {
    static bool done = [] {
        FuzzStartLayerOnce();
        Folder = MakeFuzzProgramFolder("fill", {kShaderBackground, kShaderTexture});
        PicturePath = Folder + "/PICTURE.BMP";
        if (!WritePatternBmp(PicturePath, 24, 16, 5))
            std::abort();
        SetDefaultBackgroundShaderPath();
        SetDefaultTextureShaderPath();
        if (StartRenderEngine() != 0)
            std::abort();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
        CurrentPageNumber = 1;
        std::atexit([] {
            ClearUndoHistory();
            FreePageContents(&CurrentPage);
            PageListClear(&PageStore);
        });
        if (!PanelWindows[kPanelFontWnd]) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = PlatInstance();
            wc.lpszClassName = "FillFuzzHost";
            RegisterClassA(&wc);
            HWND host = CreateWindowExA(0, "FillFuzzHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                        PlatInstance(), nullptr);
            RegisterFontWnd(PlatInstance());
            RegisterColorWnd(PlatInstance());
            RegisterTxtureWnd(PlatInstance());
            PanelWindows[kPanelFontWnd] = CreateFontWnd(PlatInstance(), host);
            PanelWindows[kPanelColorWnd] = CreateColorWnd(PlatInstance(), host);
            PanelWindows[kPanelTxtureWnd] = CreateTxtureWnd(PlatInstance(), host);
            PanelWindows[kPanelFmapWnd] = CreateWindowExA(0, "FillFuzzHost", "", WS_CHILD, 730, 73, 286, 649,
                                                          host, 0, PlatInstance(), nullptr);
            static HWND Host = host;
            std::atexit([] {
                for (int index : {kPanelFontWnd, kPanelColorWnd, kPanelTxtureWnd, kPanelFmapWnd})
                    PanelWindows[index] = 0;
                CurrentMainPanel = 0;
                DestroyWindow(Host);
                FreeCharAttrSounds(&CurrentCharFormat);
                FreeCharAttrSounds(&EngineCharRecord);
                FreeRenderEngine();
                RenderEngineState = 0;
            });
        }
        return true;
    }();
    (void)done;
}

// The slot's bytes as the file holds them.
void PatchSlot(ShaderKind kind, int slot, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(FuzzLibraryFile(Folder, kind).c_str(), "r+b");
    if (!f)
        std::abort();
    const size_t at = ShaderHeaderBytes(kind) + size_t(slot) * ShaderKindOf(kind).slotBytes;
    std::fseek(f, long(at), SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

const int kPanels[] = {-1, kPanelFontWnd, kPanelFmapWnd, kPanelColorWnd, kPanelTxtureWnd};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 4 || size > 4 + kHeadBytes + kPlacementBytes)
        return 0;
    SetUpOnce();
    TestResetDialogHooks();
    TestQueueMessageBoxAnswer(IDOK);
    const bool texture = data[0] & 1;
    const int panel = kPanels[(data[0] >> 1) % 5];
    CurrentMainPanel = panel < 0 ? HWND(0) : PanelWindows[panel];
    TaskNumber = 6 + data[1] % 5;
    CanvasModifierWord = (data[2] & 1 ? 3 : 0) | (data[2] & 2 ? 4 : 0) | (data[2] & 4 ? 8 : 0);
    FreeCharAttrSounds(&CurrentCharFormat);
    InitCharAttrRecord(&CurrentCharFormat);
    InitCharFormatDefaults(&CurrentCharFormat.format);
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
    PageSize = SIZE{640, 480};
    UndoEnabled = 1;

    ImageFillRecord record{};
    const size_t rest = size - 4;
    std::memcpy(&record, data + 4, std::min(rest, kHeadBytes));
    if (data[3] & 1)
        std::snprintf(record.path, sizeof record.path, "%s", PicturePath.c_str());
    const ShaderKind kind = texture ? kShaderTexture : kShaderBackground;
    std::vector<uint8_t> slot(ShaderKindOf(kind).slotBytes, 0);
    std::memcpy(slot.data(), &record, sizeof record);
    if (!texture && rest > kHeadBytes)
        std::memcpy(slot.data() + sizeof record + size_t{59} * 45 * 4, data + 4 + kHeadBytes,
                    rest - kHeadBytes);
    PatchSlot(kind, kSlot, slot);

    if (texture) {
        ApplyTextureShader(kSlot);
        TshdStrip.sourceSlot = kSlot;
        CopyTextureShaderSlot(kSlot + 1);
        ImageFillRecord read{};
        if (ReadTextureShader(kSlot, &read))
            StoreTextureAsShader(0, kSlot + 2, &read);
        TshdStrip.sourceSlot = -1;
    } else {
        ApplyBackgroundShader(kSlot);
        BshdStrip.sourceSlot = kSlot;
        CopyBackgroundShaderSlot(kSlot + 1);
        BshdStrip.sourceSlot = -1;
        // The panel now holds the preset: stored again from there.
        StoreBackgroundPanelAsShader(0, kSlot + 2);
        if (CurrentPage.background.path[sizeof CurrentPage.background.path - 1] != 0)
            std::abort();
    }
    ClearUndoHistory();
    ClearPendingModes();
    CurrentMainPanel = 0;
    CanvasModifierWord = 0;
    TestResetDialogHooks();
    return 0;
}
