// Stand-ins for the preset libraries and galleries until they are built: their strips are
// registered and created in place and paint only their backgrounds.
#include "core/document/doc_file_format.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/files/whole_file.h"
#include "core/frame/pending_panel.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/pending_command.h"
#include "platform/kernel/file.h"
#include "presets/page_templates.h"
#include "presets/presets.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

TAVIREX_PENDING_PANEL(PgtpWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 73, 729, 72)
TAVIREX_PENDING_PANEL(EshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(ImshWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(FontSubWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(OutAniWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(PgObjWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(ShapeTypeWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 739, 203, 268, 74)

// ---- Enabling and shrinking the strips -----------------------------------------------------
// No strip is ever enlarged yet.
int ImshWndExtended = 0;
void ShrinkImshWnd(HWND) {
    ImshWndExtended = 0;
}
// The mask-picture strip is not built: choosing a mask says so.
void OpenMaskPictureStrip(int) {
    ShowCommandNotAvailable(0, "Mask Picture");
}
int EshdWndExtended = 0;
void ShrinkEshdWnd(HWND) {
    EshdWndExtended = 0;
}
int OutAniWndExtended = 0;
void ShrinkOutAniWnd(HWND) {
    OutAniWndExtended = 0;
}
int FontSubWndExtended = 0;
void ShrinkFontSubWnd(HWND) {
    FontSubWndExtended = 0;
}
int PgtpWndExtended = 0;
void ShrinkPgtpWnd(HWND) {
    PgtpWndExtended = 0;
}

// ---- Object and fill presets: store, copy and apply ------------------------------------------
// Not built yet: an apply changes nothing and a store or copy stores nothing.
void StoreObjectAsClipArtShader(HWND, int) {}
void StoreImagePanelAsClipArtShader(HWND, int) {}
void CopyClipArtShaderSlot(int) {}
void ApplyClipArtShader(int) {}
void StoreShapeAsShader(HWND, int, int) {}
void CopyShapeShaderSlot(int) {}
void ApplyShapeShader(int) {}
void StoreVideoObjectAsShader(HWND, int) {}
void StoreVideoPanelAsShader(int) {}
void CopyVideoShaderSlot(int) {}
void ApplyVideoShader(int) {}
void StoreBackgroundPanelAsShader(HWND, int) {}
void CopyBackgroundShaderSlot(int) {}
void ApplyBackgroundShader(int) {}
void StoreTextureAsShader(HWND, int, const ImageFillRecord *) {}
void CopyTextureShaderSlot(int) {}
void ApplyTextureShader(int) {}

// ---- Default libraries and catalogues: empty files in their formats ---------------------------
// Until the galleries are built the writers lay out every file as its readers expect, with
// zero records, black thumbnails and catalogue slots marked as not found.
char ShapeSetPath[256] = {};

namespace {

// The empty files are tens of megabytes of zeros: skip over them and write only the last
// byte, so the file system keeps a hole instead of every zero being written.
void WriteZeros(FILE *stream, size_t count) {
    if (count == 0)
        return;
    if (count <= LONG_MAX && std::fseek(stream, static_cast<long>(count - 1), SEEK_CUR) == 0) {
        std::fputc(0, stream);
        return;
    }
    static const uint8_t zeros[4096] = {};
    while (count > 0) {
        const size_t n = count < sizeof zeros ? count : sizeof zeros;
        if (std::fwrite(zeros, 1, n, stream) != n)
            return;
        count -= n;
    }
}

void WriteU32(FILE *stream, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    std::fwrite(bytes, 1, 4, stream);
}

void WriteHeaderText(FILE *stream, const char *format) {
    char text[256] = {};
    std::snprintf(text, sizeof text, format, "Orvane Tavirex");
    std::fwrite(text, 1, sizeof text, stream);
}

} // namespace

void WriteEmptyPageShaderFile(HWND, FILE *stream) {
    if (!stream)
        return;
    WriteHeaderText(stream, "KELMORA %s Page Shader File");
    WriteU32(stream, 100);
    WriteZeros(stream, 100 * size_t{29264}); // 100 slots, empty path: free
}

// ---- The page-template library and its panel --------------------------------------------------
// No template is read or stored yet: every slot is free and every command does nothing.
void SetDefaultPageShaderPath() {}
int WritePageShaderSlot(int, const char *, const uint32_t *) {
    return 0;
}
int IsPageShaderSlotUsed(int) {
    return 0;
}
int ReadPageShaderGallery(HWND, int, int count, uint32_t *thumbnails) {
    if (thumbnails && count > 0)
        std::memset(thumbnails, 0, size_t(count) * kPageShaderThumbBytes);
    return 1;
}
int MakeBlankPageShaderThumbnail(uint32_t *thumbnail) {
    std::memset(thumbnail, 0, kPageShaderThumbBytes);
    return 1;
}
int MakePageShaderFileName(char *path) {
    path[0] = 0;
    return 0;
}
int IsPageShaderPageFile(const char *) {
    return 0;
}
int ReadPageShaderPage(const char *, PageRecord *) {
    return 0;
}
int StoreSelectionAsPageShader(HWND, int) {
    return 0;
}
int CopyPageShaderToSlot(HWND, int, int) {
    return 0;
}
int NewPageShaderLibrary(HWND) {
    return 0;
}
int OpenPageShaderLibrary(HWND) {
    return 0;
}
int SavePageShaderLibraryAs(HWND) {
    return 0;
}
int ClearPageShaderLibrary(HWND) {
    return 0;
}
void DeletePageShaderPageFiles() {}
void CopyPageShaderPageFiles(const char *) {}
void EnablePgObjWnd(int) {}

// ---- What the page commands call -----------------------------------------------------------
// No page-template library is read yet: every slot is free, so no template is applied.
int ReadPageShaderPath(int, char *path) {
    if (path)
        path[0] = 0;
    return 1;
}
void ApplyPageShader(int, int) {}

// ---- What the default page properties panel calls ------------------------------------------
// No page-template library is read yet: every slot is free. The picker is not built.
int ReadPageShaderSlot(int, char *path, uint32_t *thumbnail) {
    if (path)
        path[0] = 0;
    if (thumbnail)
        std::memset(thumbnail, 0, sizeof(uint32_t) * kPageShaderThumbWidth * kPageShaderThumbHeight);
    return 0;
}
int OpenDefaultTemplatePicker() {
    ShowCommandNotAvailable(0, "Page Templates");
    return 0;
}

// ---- What the canvas calls -----------------------------------------------------------------
// No template is dragged from the strip yet.
void HandlePgObjWndClick(int) {}
void SetPgObjWndHover(int) {}

// ---- Effect thumbnails and the galleries ---------------------------------------------------
// The graphic-effect strip is not built: it stays on picture effects and no page-type
// thumbnail is drawn.
int EshdWndPictureMode = 1;
// Nothing is dragged from the strips yet.
int EshdDraggedSlot = 0;
int PgtpDraggedSlot = 0;
void DrawPageTypeThumbnail(HWND, int, int, int, int, int) {}

// ---- What the right-button edit popup calls ------------------------------------------------
// The page-template clipboard does nothing yet.
int GalleryContextSlot = -1;
int CopyPageShaderToClipboard(int) {
    return 0;
}
int DeletePageShader(int) {
    return 1;
}
int PastePageShaderFromClipboard(int) {
    return 0;
}
void DrawPgObjGallery(HWND, HDC) {}
