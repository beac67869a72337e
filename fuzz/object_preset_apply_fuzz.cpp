// Applying a clip-art, shape or video preset from a damaged library: the first byte picks the
// kind (bits 0-1), whether a panel object gives its place (bit 2), whether the colour panel is
// the right-hand panel (bit 3) and which shape swatch was released last (bit 4: 11, else 12);
// bit 5 names an existing file at +504 so that the apply goes past its empty-cell test. The
// rest is slot 0's record bytes. Whatever they hold, the working objects that take the preset
// over stay standalone (no chain handles) and everything the read loaded can be released.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "fuzz/fuzz_input.h"
#include "media/media.h"
#include "panels/panels.h"
#include "panels/shape_panel.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"

namespace {

struct Folder {
    std::string path;
    Folder() {
        const char *dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_objapply_XXXXXX";
        if (!mkdtemp(path.data()))
            std::abort();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void Standalone(const ObjectRecord &o) {
    if (o.next || o.firstChar || o.link.up.hObj || o.link.focus.block || o.link.reserved.block)
        __builtin_trap();
}

void Release(ObjectRecord *o) {
    FreeObjectRecordData(o);
    std::memset(o, 0, sizeof *o);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    static Folder folder;
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    const ShaderKind kinds[3] = {kShaderClipArt, kShaderShape, kShaderVideo};
    const ShaderKind kind = kinds[(choice & 3) % 3];
    const ShaderKindInfo &k = ShaderKindOf(kind);
    char saved[256];
    std::memcpy(saved, k.currentPath, sizeof saved);
    const std::string library = folder.path + "/LIB." + k.extension;
    std::snprintf(k.currentPath, 256, "%s", library.c_str());
    {
        FILE *f = std::fopen(library.c_str(), "wb");
        if (!f)
            std::abort();
        WriteEmptyShaderLibrary(kind, 0, f);
        std::fclose(f);
    }
    ObjectRecord record{};
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    if (choice & 32)
        std::snprintf(record.data.image.fill.path, sizeof record.data.image.fill.path, "%s", library.c_str());
    {
        FILE *f = std::fopen(library.c_str(), "r+b");
        if (!f)
            std::abort();
        std::fseek(f, long(ShaderHeaderBytes(kind)), SEEK_SET);
        std::fwrite(&record, 1, sizeof record, f);
        std::fclose(f);
    }

    ObjectRecord panelObject{};
    panelObject.kind = ObjectShapeA;
    panelObject.x = 10;
    panelObject.y = 20;
    panelObject.width = 30;
    panelObject.height = 40;
    HGLOBAL handle = 0;
    if (choice & 4) {
        handle = AllocRecordBlock<ObjectRecord>();
        LockedBlock<ObjectRecord> o(handle);
        if (o)
            *o.get() = panelObject;
    }
    const HGLOBAL savedPanelObject = PanelObject;
    const HWND savedMain = CurrentMainPanel;
    const int savedReleased = ShapePanel.released;
    PanelObject = handle;
    CurrentMainPanel = (choice & 8) ? PanelWindows[kPanelColorWnd] : HWND(0);
    ShapePanel.released = (choice & 16) ? kShapeSwatch1 : kShapeSwatch2;

    TestQueueMessageBoxAnswer(IDOK);
    if (kind == kShaderClipArt) {
        ApplyClipArtShader(0);
        Standalone(ImgePanelRecords[0]);
        Release(&ImgePanelRecords[0]);
    } else if (kind == kShaderShape) {
        ApplyShapeShader(0);
        Standalone(ShapePanelRecords[0]);
    } else {
        ApplyVideoShader(0);
        Standalone(VideoWndWorkRecord);
        Release(&VideoWndWorkRecord);
    }
    TestResetDialogHooks();

    PanelObject = savedPanelObject;
    CurrentMainPanel = savedMain;
    ShapePanel.released = savedReleased;
    if (handle)
        GlobalFree(handle);
    std::memcpy(k.currentPath, saved, sizeof saved);
    return 0;
}
