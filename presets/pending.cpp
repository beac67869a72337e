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
#include "presets/presets.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

TAVIREX_PENDING_PANEL(CshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 146, 73, 583, 72)
TAVIREX_PENDING_PANEL(TshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 146, 73, 583, 72)
TAVIREX_PENDING_PANEL(PgtpWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 73, 729, 72)
TAVIREX_PENDING_PANEL(FshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(ClipWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(SshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(EshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(ImshWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(FontSubWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(OutAniWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(BshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(VshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)
TAVIREX_PENDING_PANEL(PgObjWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(ShapeTypeWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 739, 203, 268, 74)

// ---- Enabling and shrinking the strips -----------------------------------------------------
// No strip is ever enlarged yet.
void EnableCshdWnd(HWND, int) {}
void EnableTshdWnd(HWND, int) {}
int ClipWndExtended = 0;
void ShrinkClipWnd(HWND) {
    ClipWndExtended = 0;
}
int FshdWndExtended = 0;
void ShrinkFshdWnd(HWND) {
    FshdWndExtended = 0;
}
int CshdWndExtended = 0;
void ShrinkCshdWnd(HWND) {
    CshdWndExtended = 0;
}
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
int SshdWndExtended = 0;
void ShrinkSshdWnd(HWND) {
    SshdWndExtended = 0;
}
int TshdWndExtended = 0;
void ShrinkTshdWnd(HWND) {
    TshdWndExtended = 0;
}
int BshdWndExtended = 0;
void ShrinkBshdWnd(HWND) {
    BshdWndExtended = 0;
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
int VshdWndExtended = 0;
void ShrinkVshdWnd(HWND) {
    VshdWndExtended = 0;
}

// ---- Default libraries and catalogues: empty files in their formats ---------------------------
// Until the galleries are built the writers lay out every file as its readers expect, with
// zero records, black thumbnails and catalogue slots marked as not found.
char GraphicEffectCatalogPath[256] = {};
char ProgEffectCatalogPath[256] = {};
char ObjectInCatalogPath[256] = {};
char ObjectOutCatalogPath[256] = {};
char PageTypeCatalogPath[256] = {};
char ShapeSetPath[256] = {};
char ClipArtLibraryPath[256] = {};
char ColorLibraryPath[256] = {};
char FontLibraryPath[256] = {};
char ShapeLibraryPath[256] = {};
char TextureLibraryPath[256] = {};
char BackgroundLibraryPath[256] = {};
char PageTemplateLibraryPath[256] = {};
char VideoLibraryPath[256] = {};

namespace {

// The current path, else the default file of the SYS folder.
std::string LibraryFilePath(const char *current, const char *defaultName) {
    if (current && current[0])
        return current;
    return std::string(GetSysFolder()) + "\\" + defaultName;
}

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

void WriteEmptyCatalog(const std::string &path) {
    FILE *stream = FileOpen(path.c_str(), "wb");
    if (!stream)
        return;
    WriteU32(stream, 0);
    WriteZeros(stream, 100 * kEffectCatalogSlotBytes); // 100 slots: found flag 0 and the thumbnail
    std::fclose(stream);
}

struct EmptyLibraryKind {
    const char *headerFormat;
    const char *soundHeaderFormat; // null: no sound companion
    const char *soundExtension;
    char *currentPath;
    const char *defaultName;
    bool countField;
    size_t slotBytes;
};

void WriteEmptyLibrary(const EmptyLibraryKind &kind, FILE *stream) {
    if (!stream)
        return;
    FILE *sounds = nullptr;
    if (kind.soundHeaderFormat) {
        char soundPath[256] = {};
        std::snprintf(soundPath, sizeof soundPath, "%s",
                      LibraryFilePath(kind.currentPath, kind.defaultName).c_str());
        if (ReplaceFileExtension(soundPath, kind.soundExtension, sizeof soundPath))
            sounds = FileOpen(soundPath, "wb");
    }
    WriteHeaderText(stream, kind.headerFormat);
    if (sounds)
        WriteHeaderText(sounds, kind.soundHeaderFormat);
    if (kind.countField)
        WriteU32(stream, 500);
    WriteZeros(stream, 500 * kind.slotBytes);
    if (sounds) {
        WriteZeros(sounds, 500 * size_t{768});
        std::fclose(sounds);
    }
}

} // namespace

void BuildGraphicEffectCatalog(HWND) {
    WriteEmptyCatalog(LibraryFilePath(GraphicEffectCatalogPath, "SYSTEM0.EFG"));
}

void BuildProgEffectCatalog(HWND) {
    WriteEmptyCatalog(LibraryFilePath(ProgEffectCatalogPath, "SYSTEM0.EFP"));
}

void BuildEffectCatalogByKind(HWND, const char *path, int) {
    if (path && path[0])
        WriteEmptyCatalog(path);
}

void WriteEmptyClipArtShaderFile(HWND, FILE *stream) {
    WriteEmptyLibrary({"KELMORA %s Clip Art Shader File", "KELMORA %s Clip Art Sound File", "SNI",
                       ClipArtLibraryPath, "KELMORA.SHI", true, 14216},
                      stream);
}

void WriteEmptyColorShaderFile(HWND, FILE *stream) {
    WriteEmptyLibrary(
        {"KELMORA %s Color Shader File", nullptr, nullptr, ColorLibraryPath, "KELMORA.SHC", true, 7816},
        stream);
}

void WriteEmptyFontShaderFile(HWND, FILE *stream) {
    WriteEmptyLibrary({"KELMORA %s Font Shader File", "KELMORA %s Font Sound File", "SNF", FontLibraryPath,
                       "KELMORA.SHF", true, 14476},
                      stream);
}

void WriteEmptyShapeShaderFile(HWND, FILE *stream) {
    WriteEmptyLibrary({"KELMORA %s Shape Shader File", "KELMORA %s Shape Sound File", "SNS", ShapeLibraryPath,
                       "KELMORA.SHS", false, 14216},
                      stream);
}

void WriteEmptyTextureShaderFile(HWND, FILE *stream) {
    WriteEmptyLibrary(
        {"KELMORA %s Texture Shader File", nullptr, nullptr, TextureLibraryPath, "KELMORA.SHT", true, 8052},
        stream);
}

void WriteEmptyBackgroundShaderFile(HWND, FILE *stream) {
    WriteEmptyLibrary({"KELMORA %s Background Shader File", nullptr, nullptr, BackgroundLibraryPath,
                       "KELMORA.SHB", true, 10944},
                      stream);
}

void WriteEmptyPageShaderFile(HWND, FILE *stream) {
    if (!stream)
        return;
    WriteHeaderText(stream, "KELMORA %s Page Shader File");
    WriteU32(stream, 100);
    WriteZeros(stream, 100 * size_t{29264}); // 100 slots, empty path: free
}

void WriteEmptyVideoShaderFile(HWND, FILE *stream) {
    WriteEmptyLibrary({"KELMORA %s Video Shader File", "KELMORA %s Video Sound File", "SNV", VideoLibraryPath,
                       "KELMORA.SHV", true, 14472},
                      stream);
}

// ---- What the page commands call -----------------------------------------------------------
// No page-template library is read yet: every slot is free, so no template is applied.
void ReadPageShaderPath(int, char *path) {
    if (path)
        path[0] = 0;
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
// No template is dragged from the strip yet. The clip-art, shape and video slots are those of
// the stand-in libraries below.
void HandlePgObjWndClick(int) {}
void SetPgObjWndHover(int) {}

// ---- Effect thumbnails and the galleries ---------------------------------------------------
// No catalogue is read yet: every thumbnail is blank.
int ReadGraphicEffectThumbnail(int, uint32_t *pixels) {
    if (pixels)
        std::memset(pixels, 0, sizeof(uint32_t) * kEffectThumbWidth * kEffectThumbHeight);
    return 0;
}
int ReadEffectCatalogThumbnail(HWND, int, uint32_t *pixels, const char *) {
    return ReadGraphicEffectThumbnail(0, pixels);
}
// The graphic-effect strip is not built: it stays on picture effects and no page-type
// thumbnail is drawn.
int EshdWndPictureMode = 1;
// Nothing is dragged from the strips yet.
int EshdDraggedSlot = 0;
int PgtpDraggedSlot = 0;
int CshdDraggedSlot = 0;
int TshdDraggedSlot = 0;
void DrawPageTypeThumbnail(HWND, int, int, int, int, int) {}

// ---- What the right-button edit popup calls ------------------------------------------------
// No library file is read or written yet: the slots live in memory for this run, 500 to a
// gallery; a slot never written (or emptied) cannot be read. The page-template clipboard does nothing yet.
int GalleryContextSlot = -1;
namespace {
constexpr int kStandInSlots = 500;
template <class Record> struct StandInSlot {
    Record record{};
    std::vector<uint32_t> thumbnail;
    int16_t placement[kBackgroundPlacementWords] = {0, 0, 0, 0};
};
template <class Record> using StandInLibrary = std::map<int, StandInSlot<Record>>;
StandInLibrary<ObjectRecord> ClipArtSlots, ShapeSlots, VideoSlots;
StandInLibrary<ColorFillRecord> ColorSlots;
StandInLibrary<CharAttrRecord> FontSlots;
StandInLibrary<ImageFillRecord> TextureSlots, BackgroundSlots;

void CopyOut(ObjectRecord *target, const ObjectRecord *source) {
    CopyObjectRecord(target, source);
}
void CopyOut(CharAttrRecord *target, const CharAttrRecord *source) {
    *target = *source;
    CopyEffectSetSounds(&target->effects, &source->effects);
}
template <class Record> void CopyOut(Record *target, const Record *source) {
    *target = *source;
}
void Release(ObjectRecord *record) {
    FreeObjectRecordData(record);
}
void Release(CharAttrRecord *record) {
    FreeCharAttrSounds(record);
}
template <class Record> void Release(Record *) {}

template <class Record>
int ReadStandIn(StandInLibrary<Record> &library, int slot, Record *record, uint32_t *thumbnail, size_t pixels,
                int16_t *placement) {
    if (slot < 0 || slot >= kStandInSlots || !record)
        return 0;
    auto found = library.find(slot);
    if (found == library.end()) {
        // Without a library file only what this run wrote can be read.
        *record = Record{};
        if (thumbnail)
            std::memset(thumbnail, 0, pixels * sizeof(uint32_t));
        if (placement)
            std::memset(placement, 0, kBackgroundPlacementWords * sizeof(int16_t));
        return 0;
    }
    CopyOut(record, &found->second.record);
    if (thumbnail)
        std::memcpy(thumbnail, found->second.thumbnail.data(), pixels * sizeof(uint32_t));
    if (placement)
        std::memcpy(placement, found->second.placement, sizeof found->second.placement);
    return 1;
}
template <class Record> void ClearStandIn(StandInLibrary<Record> &library, int slot) {
    auto found = library.find(slot);
    if (found == library.end())
        return;
    Release(&found->second.record);
    library.erase(found);
}
template <class Record>
void WriteStandIn(StandInLibrary<Record> &library, int slot, const Record *record, const uint32_t *thumbnail,
                  size_t pixels, const int16_t *placement) {
    if (slot < 0 || slot >= kStandInSlots || !record)
        return;
    ClearStandIn(library, slot);
    StandInSlot<Record> &stored = library[slot];
    CopyOut(&stored.record, record);
    stored.thumbnail.assign(pixels, 0);
    if (thumbnail)
        std::memcpy(stored.thumbnail.data(), thumbnail, pixels * sizeof(uint32_t));
    if (placement)
        std::memcpy(stored.placement, placement, sizeof stored.placement);
}
constexpr size_t kLargeThumb = size_t{kPresetThumbWidth} * kPresetThumbHeight;
constexpr size_t kSwatchThumb = size_t{kSwatchThumbSide} * kSwatchThumbSide;
constexpr size_t kBackgroundThumb = size_t{kEffectThumbWidth} * kEffectThumbHeight;
} // namespace

int ReadClipArtShader(int slot, ObjectRecord *record) {
    return ReadStandIn(ClipArtSlots, slot, record, nullptr, 0, nullptr);
}
int ReadShapeShader(int slot, ObjectRecord *record) {
    return ReadStandIn(ShapeSlots, slot, record, nullptr, 0, nullptr);
}
int ReadVideoShader(int slot, ObjectRecord *record) {
    return ReadStandIn(VideoSlots, slot, record, nullptr, 0, nullptr);
}
int ReadColorShader(int slot, ColorFillRecord *record) {
    return ReadStandIn(ColorSlots, slot, record, nullptr, 0, nullptr);
}
int ReadFontShader(int slot, CharAttrRecord *record) {
    return ReadStandIn(FontSlots, slot, record, nullptr, 0, nullptr);
}
int ReadTextureShader(int slot, ImageFillRecord *record) {
    return ReadStandIn(TextureSlots, slot, record, nullptr, 0, nullptr);
}
int ReadBackgroundShader(int slot, ImageFillRecord *record) {
    return ReadStandIn(BackgroundSlots, slot, record, nullptr, 0, nullptr);
}
int ReadClipArtShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail) {
    return ReadStandIn(ClipArtSlots, slot, record, thumbnail, kLargeThumb, nullptr);
}
int ReadColorShaderWithThumbnail(int slot, ColorFillRecord *record, uint32_t *thumbnail) {
    return ReadStandIn(ColorSlots, slot, record, thumbnail, kSwatchThumb, nullptr);
}
int ReadFontShaderWithThumbnail(int slot, CharAttrRecord *record, uint32_t *thumbnail) {
    return ReadStandIn(FontSlots, slot, record, thumbnail, kLargeThumb, nullptr);
}
int ReadShapeShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail) {
    return ReadStandIn(ShapeSlots, slot, record, thumbnail, kLargeThumb, nullptr);
}
int ReadTextureShaderWithThumbnail(int slot, ImageFillRecord *record, uint32_t *thumbnail) {
    return ReadStandIn(TextureSlots, slot, record, thumbnail, kSwatchThumb, nullptr);
}
int ReadBackgroundShaderWithThumbnail(int slot, ImageFillRecord *record, uint32_t *thumbnail,
                                      int16_t placement[kBackgroundPlacementWords]) {
    return ReadStandIn(BackgroundSlots, slot, record, thumbnail, kBackgroundThumb, placement);
}
int ReadVideoShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail) {
    return ReadStandIn(VideoSlots, slot, record, thumbnail, kLargeThumb, nullptr);
}
void WriteClipArtShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail) {
    WriteStandIn(ClipArtSlots, slot, record, thumbnail, kLargeThumb, nullptr);
}
void WriteColorShader(int slot, const ColorFillRecord *record, const uint32_t *thumbnail) {
    WriteStandIn(ColorSlots, slot, record, thumbnail, kSwatchThumb, nullptr);
}
void WriteFontShader(int slot, const CharAttrRecord *record, const uint32_t *thumbnail) {
    WriteStandIn(FontSlots, slot, record, thumbnail, kLargeThumb, nullptr);
}
void WriteShapeShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail) {
    WriteStandIn(ShapeSlots, slot, record, thumbnail, kLargeThumb, nullptr);
}
void WriteTextureShader(int slot, const ImageFillRecord *record, const uint32_t *thumbnail) {
    WriteStandIn(TextureSlots, slot, record, thumbnail, kSwatchThumb, nullptr);
}
void WriteBackgroundShader(int slot, const ImageFillRecord *record, const uint32_t *thumbnail,
                           const int16_t placement[kBackgroundPlacementWords]) {
    WriteStandIn(BackgroundSlots, slot, record, thumbnail, kBackgroundThumb, placement);
}
void WriteVideoShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail) {
    WriteStandIn(VideoSlots, slot, record, thumbnail, kLargeThumb, nullptr);
}
void ClearClipArtShader(int slot) {
    ClearStandIn(ClipArtSlots, slot);
}
void ClearColorShader(int slot) {
    ClearStandIn(ColorSlots, slot);
}
void ClearFontShader(int slot) {
    ClearStandIn(FontSlots, slot);
}
void ClearShapeShader(int slot) {
    ClearStandIn(ShapeSlots, slot);
}
void ClearTextureShader(int slot) {
    ClearStandIn(TextureSlots, slot);
}
void ClearBackgroundShader(int slot) {
    ClearStandIn(BackgroundSlots, slot);
}
void ClearVideoShader(int slot) {
    ClearStandIn(VideoSlots, slot);
}
void CopyPageShaderToClipboard(int) {}
void DeletePageShader(int) {}
void PastePageShaderFromClipboard(int) {}
void DrawPgObjGallery(HWND, int) {}
