// Preset libraries: seven kinds of fixed-size files of 500 slots (record, thumbnail and for some
// kinds a poster path or placement), with a sound companion for the kinds that carry effect
// sounds. Every operation opens and closes its files itself; the per-kind names are thin calls
// into the shared code below, driven by the kind table.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"
#include "presets/thumbnail_cells.h"
#include "presets/thumbnail_surface.h"
#include "presets/video_stamp_files.h"
#include "render/composite_shapes.h"

// Keeps galleries of reusable presets on disk and moves single presets between those files and the
// document's records. A public call names a kind and a slot; ReadSlot, WriteSlot or DrawPage then
// takes sizes and offsets from the kind table, checks the file and seeks straight to the slot. The
// current path arrays are the shared state, so changing one redirects later calls of that kind.
// DrawPage creates a library that cannot be opened, while reads and writes show a box and give up.
// Handles in stored records are stale, so a read clears them and rebuilds sound names and posters
// from stored text.
char ClipArtLibraryPath[256] = {};
char ColorLibraryPath[256] = {};
char FontLibraryPath[256] = {};
char ShapeLibraryPath[256] = {};
char TextureLibraryPath[256] = {};
char BackgroundLibraryPath[256] = {};
char VideoLibraryPath[256] = {};

namespace {

// Part of the file format: it sets the expected file length and is also stored in the header, so a
// different value makes existing libraries fail the check.
constexpr int kSlots = 500;
constexpr size_t kHeaderTextBytes = 256;
// Three names of 256 bytes each, in the order in, active, out.
constexpr size_t kSoundSlotBytes = 768;
constexpr size_t kSoundNameBytes = 256;
constexpr size_t kPosterPathBytes = 256;
constexpr size_t kPlacementBytes = 4 * sizeof(int32_t);
// Message numbers for the box captions. The read caption also serves when a library opened for
// rewriting fails its check; the rewrite caption is for a failed open.
constexpr int kCaptionRead = 3;
constexpr int kCaptionRewrite = 246;

// The table holds these functions rather than the folders themselves, so a read sees the folder
// set at that moment and not the one at start-up.
const char *ClipArtFolder() {
    return DocumentSettings.clipartFolder;
}
const char *TextureFolder() {
    return DocumentSettings.textureFolder;
}
const char *BackgroundFolder() {
    return DocumentSettings.backgroundFolder;
}
const char *VideoFolder() {
    return DocumentSettings.videoFolder;
}

// Four bytes a pixel: 59 x 56 gives 13216, 44 x 44 gives 7744 and 59 x 45 gives 10620.
constexpr size_t kLargeThumbBytes = size_t{59} * 56 * 4;
constexpr size_t kSwatchThumbBytes = size_t{44} * 44 * 4;
constexpr size_t kBackgroundThumbBytes = size_t{59} * 45 * 4;

// Indexed directly by ShaderKind, so the rows must stay in the order of the enum. Each slot size
// must equal the sum of its parts, or every later offset shifts: video is 1000 + 256 + 13216 =
// 14472, background 308 + 10620 + 16 = 10944.
const ShaderKindInfo kKinds[kShaderKindCount] = {
    {"Clip Art",
     1000,
     59,
     56,
     1000 + kLargeThumbBytes,
     "SHI",
     "SNI",
     true,
     "KELMORA.SHI",
     ClipArtLibraryPath,
     true,
     "KELMORA %s Clip Art Shader File",
     "KELMORA %s Clip Art Sound File",
     504,
     ClipArtFolder,
     1,
     12,
     true,
     false,
     false,
     "COLR\\BACK2.BMP"},
    {"Color",
     72,
     44,
     44,
     72 + kSwatchThumbBytes,
     "SHC",
     nullptr,
     true,
     "KELMORA.SHC",
     ColorLibraryPath,
     true,
     "KELMORA %s Color Shader File",
     nullptr,
     -1,
     nullptr,
     0,
     -1,
     false,
     false,
     false,
     "COLR\\BACK1.BMP"},
    {"Font",
     1260,
     59,
     56,
     1260 + kLargeThumbBytes,
     "SHF",
     "SNF",
     true,
     "KELMORA.SHF",
     FontLibraryPath,
     false,
     "KELMORA %s Font Shader File",
     "KELMORA %s Font Sound File",
     -1,
     nullptr,
     2,
     4,
     false,
     false,
     false,
     "COLR\\BACK2.BMP"},
    {"Shape",
     1000,
     59,
     56,
     1000 + kLargeThumbBytes,
     "SHS",
     "SNS",
     false,
     "KELMORA.SHS",
     ShapeLibraryPath,
     false,
     "KELMORA %s Shape Shader File",
     "KELMORA %s Shape Sound File",
     -1,
     nullptr,
     1,
     12,
     true,
     false,
     false,
     "COLR\\BACK2.BMP"},
    {"Texture",
     308,
     44,
     44,
     308 + kSwatchThumbBytes,
     "SHT",
     nullptr,
     true,
     "KELMORA.SHT",
     TextureLibraryPath,
     false,
     "KELMORA %s Texture Shader File",
     nullptr,
     52,
     TextureFolder,
     0,
     -1,
     false,
     false,
     false,
     "COLR\\BACK1.BMP"},
    {"Background",
     308,
     59,
     45,
     308 + kBackgroundThumbBytes + kPlacementBytes,
     "SHB",
     nullptr,
     true,
     "KELMORA.SHB",
     BackgroundLibraryPath,
     false,
     "KELMORA %s Background Shader File",
     nullptr,
     52,
     BackgroundFolder,
     0,
     -1,
     false,
     false,
     true,
     "COLR\\BACK3.BMP"},
    {"Video",
     1000,
     59,
     56,
     1000 + kPosterPathBytes + kLargeThumbBytes,
     "SHV",
     "SNV",
     true,
     "KELMORA.SHV",
     VideoLibraryPath,
     false,
     "KELMORA %s Video Shader File",
     "KELMORA %s Video Sound File",
     504,
     VideoFolder,
     1,
     12,
     true,
     true,
     false,
     "COLR\\BACK2.BMP"},
};

// Must agree with the thumbnail constants used in the slot sizes. It is also the number of bytes
// copied to or from a caller's pixel buffer, which has to be that large.
size_t ThumbBytes(const ShaderKindInfo &k) {
    return size_t(k.thumbWidth) * size_t(k.thumbHeight) * 4;
}

// With no current path set, the default name in the system folder is used for this call, and the
// current path itself stays empty.
std::string LibraryPathOf(ShaderKind kind) {
    const ShaderKindInfo &k = kKinds[kind];
    if (k.currentPath[0])
        return std::string(k.currentPath, strnlen(k.currentPath, 256));
    return std::string(GetSysFolder()) + "\\" + k.defaultName;
}

// The whole 256 bytes are written to files and compared, not just the text, so the part after the
// text has to be zero each time.
void HeaderText(const char *format, char (&text)[kHeaderTextBytes]) {
    std::memset(text, 0, sizeof text);
    std::snprintf(text, sizeof text, format, "Orvane Tavirex");
}

// Calls without a window of their own pass 0, and the box then belongs to the edit canvas.
void ShowPathBox(HWND owner, const std::string &path, int caption) {
    MessageBoxA(owner ? owner : EditCanvasWindow, PathForDisplay(path.c_str()).c_str(), MessageEntry(caption),
                MB_OK);
}

// Leaves the stream at its start, which the checks below rely on to read the header next. A
// failure gives -1, which never matches an expected length.
long FileLength(FILE *f) {
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long n = std::ftell(f);
    std::rewind(f);
    return n;
}

// The header text (and count) and the whole length: a foreign, damaged or cut file is refused.
bool LibraryStreamValid(ShaderKind kind, FILE *f) {
    const ShaderKindInfo &k = kKinds[kind];
    // For clip art this is 260 + 500 * 14216 = 7108260 bytes; one byte more or less is refused.
    // Passing this test means that every valid slot lies inside the file.
    if (FileLength(f) != static_cast<long>(ShaderFileBytes(kind)))
        return false;
    char expected[kHeaderTextBytes], read[kHeaderTextBytes];
    HeaderText(k.headerFormat, expected);
    if (std::fread(read, 1, sizeof read, f) != sizeof read || std::memcmp(read, expected, sizeof read) != 0)
        return false;
    if (k.countField) {
        uint8_t count[4];
        // The count is stored low byte first: F4 01 00 00 reads as 244 + 256 = 500. The top byte
        // is widened to unsigned before the shift so that it cannot run into a sign bit.
        if (std::fread(count, 1, 4, f) != 4 ||
            (count[0] | count[1] << 8 | count[2] << 16 | uint32_t(count[3]) << 24) != uint32_t(kSlots))
            return false;
    }
    return true;
}

// To be called only for a kind with a sound header text. The companion has no count field, so its
// length and text are the whole check.
bool SoundStreamValid(ShaderKind kind, FILE *f) {
    if (FileLength(f) != static_cast<long>(kShaderSoundFileBytes))
        return false;
    char expected[kHeaderTextBytes], read[kHeaderTextBytes];
    HeaderText(kKinds[kind].soundHeaderFormat, expected);
    return std::fread(read, 1, sizeof read, f) == sizeof read &&
           std::memcmp(read, expected, sizeof read) == 0;
}

// The offset is tested before the cast because long has 32 bits on Windows, and a larger value
// would turn into a wrong position.
bool SeekTo(FILE *f, size_t offset) {
    return offset <= size_t(LONG_MAX) && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

// Slot 3 of clip art starts at 260 + 3 * 14216 = 42908; the same slot of the shape library starts
// four bytes earlier, having no count. The slot must already be known to be valid.
size_t SlotOffset(ShaderKind kind, int slot) {
    return ShaderHeaderBytes(kind) + size_t(slot) * kKinds[kind].slotBytes;
}

// Slot 3 starts at 256 + 3 * 768 = 2560, the same for every kind with sounds.
size_t SoundSlotOffset(int slot) {
    return kHeaderTextBytes + size_t(slot) * kSoundSlotBytes;
}

// The library and its companion opened in one mode and checked; on failure the box that names
// the file has been shown and nothing stays open.
struct OpenLibrary {
    FILE *library = nullptr;
    FILE *sounds = nullptr;
    // Closes whatever is open on each way out of the callers. After a failed check the streams
    // stay set until this runs, so the object must not be copied, or both copies would close the
    // same streams.
    ~OpenLibrary() {
        if (sounds)
            std::fclose(sounds);
        if (library)
            std::fclose(library);
    }
    // For a kind with a sound extension the companion is required: if it cannot be opened, the
    // library is refused as well, so the two files are used together or not at all. Other kinds
    // leave the sound stream null.
    bool Open(ShaderKind kind, const char *mode, int openCaption, HWND owner) {
        const std::string path = LibraryPathOf(kind);
        library = FileOpen(path.c_str(), mode);
        if (!library) {
            ShowPathBox(owner, path, openCaption);
            return false;
        }
        char soundPath[256];
        const bool hasSounds = ShaderSoundPath(kind, path.c_str(), soundPath);
        if (kKinds[kind].soundExtension) {
            sounds = hasSounds ? FileOpen(soundPath, mode) : nullptr;
            if (!sounds) {
                std::fclose(library);
                library = nullptr;
                // When no companion path could be formed there is no sound file to name, so the
                // box names the library instead.
                ShowPathBox(owner, hasSounds ? soundPath : path, openCaption);
                return false;
            }
        }
        // Checked in the writing mode too, before a caller changes a byte, so a file of another
        // kind or length is not written into.
        if (!LibraryStreamValid(kind, library)) {
            ShowPathBox(owner, path, kCaptionRead);
            return false;
        }
        if (sounds && !SoundStreamValid(kind, sounds)) {
            ShowPathBox(owner, soundPath, kCaptionRead);
            return false;
        }
        return true;
    }
};

// The stored handles mean nothing once read back: none is ever followed.
void ZeroSound(SoundRecord *s) {
    // The loaded word is left alone on purpose: SoundNamesFromBytes needs it afterwards to know
    // which names to restore.
    s->fileName = 0;
    s->reader = 0;
    s->buffer = 0;
}

void ZeroEffectSetHandles(EffectSet *set) {
    ZeroSound(&set->in.sound);
    ZeroSound(&set->active.sound);
    ZeroSound(&set->out.sound);
}

// Overwrites handles without releasing them, which is right only for a record just copied from a
// file. A live record has to go through ReleaseRecord first.
void ZeroObjectHandles(ObjectRecord *o) {
    ZeroEffectSetHandles(&o->effects);
    ObjectLinkRecord &l = o->link;
    ZeroSound(&l.focus.sound);
    ZeroSound(&l.reserved.sound);
    ZeroSound(&l.down.sound);
    l.focus.block = l.reserved.block = l.down.block = l.up.hObj = 0;
    if (o->kind == ObjectVideo) {
        o->data.video.block.poster = 0;
        ClearVideoRunTime(&o->data.video.block);
    }
    // The links to characters and to the next object are cleared as well, so the record stands
    // alone.
    o->firstChar = 0;
    o->next = 0;
}

// A stored path field need not end inside its 256 bytes.
void TerminatePath(char *field) {
    field[255] = 0;
}

// A path that can be read is kept. Otherwise the bare file name is tried in the kind's folder:
// C:\Old\tree.bmp with the folder D:\Art becomes D:\Art\tree.bmp. If that cannot be read either,
// the path is emptied.
void Rehome(const ShaderKindInfo &k, uint8_t *record) {
    if (k.rehomeOffset < 0)
        return;
    // The field takes 256 bytes from here, so both offsets fit their records: 52 + 256 is exactly
    // the 308 of a texture or background, and 504 + 256 = 760 lies within 1000.
    char *path = reinterpret_cast<char *>(record + k.rehomeOffset);
    TerminatePath(path);
    if (!path[0] || FileReadable(path))
        return;
    char name[256] = {};
    GetFileNamePart(name, path, sizeof name);
    const char *folder = k.rehomeFolder ? k.rehomeFolder() : "";
    char moved[256] = {};
    if (name[0] && folder && folder[0]) {
        // snprintf returns the length it needed, so 256 or more means the path was cut. A cut path
        // is dropped, since it could name some other file.
        const int n = std::snprintf(moved, sizeof moved, "%s\\%s", folder, name);
        if (n < 0 || size_t(n) >= sizeof moved)
            moved[0] = 0;
    }
    if (moved[0] && FileReadable(moved))
        std::memcpy(path, moved, sizeof moved);
    else
        path[0] = 0;
}

// The three names of a sound slot into the effect set whose loaded words say which are set.
void SoundNamesFromBytes(const uint8_t *slot, EffectSet *effects) {
    // The order has to match SoundNamesToBytes, because a name's place in the slot is all that
    // ties it to its sound.
    SoundRecord *entries[3] = {&effects->in.sound, &effects->active.sound, &effects->out.sound};
    for (int i = 0; i < 3; i++) {
        SoundRecord *s = entries[i];
        // Cleared without being freed, so any handle the record owned must have been released
        // before this call.
        s->fileName = 0;
        if (!s->loaded)
            continue;
        char name[kSoundNameBytes];
        std::memcpy(name, slot + size_t(i) * kSoundNameBytes, sizeof name);
        // The stored bytes may fill the field without a terminator; at most 255 characters are
        // kept.
        name[sizeof name - 1] = 0;
        const size_t length = strnlen(name, sizeof name - 1);
        // The extra zeroed byte ends the string. The block is movable, so it is locked for the
        // copy, and the handle then belongs to the record. A loaded sound with an empty name still
        // gets a block, one byte long.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 1);
        if (char *text = h ? static_cast<char *>(GlobalLock(h)) : nullptr) {
            std::memcpy(text, name, length);
            GlobalUnlock(h);
            s->fileName = h;
        } else if (h) {
            // A block that cannot be locked is given back, and the sound keeps its loaded word
            // with no name.
            GlobalFree(h);
        }
    }
}

// The slot is cleared first, so a sound that is not loaded or has no name is stored as 256 zero
// bytes.
void SoundNamesToBytes(const EffectSet *effects, uint8_t *slot) {
    std::memset(slot, 0, kSoundSlotBytes);
    const SoundRecord *entries[3] = {&effects->in.sound, &effects->active.sound, &effects->out.sound};
    for (int i = 0; i < 3; i++) {
        if (!entries[i]->loaded || !entries[i]->fileName)
            continue;
        // CopyStringHandleOut takes the address of a handle, so it gets a local copy and the
        // caller's const record is not exposed to it.
        HGLOBAL h = entries[i]->fileName;
        char name[kStringFieldBytes] = {};
        CopyStringHandleOut(name, &h);
        // Longer names are cut to 255 characters to fit the stored field.
        name[kSoundNameBytes - 1] = 0;
        std::memcpy(slot + size_t(i) * kSoundNameBytes, name, kSoundNameBytes);
    }
}

// The record must be an initialised one: for objects and characters the handles it holds are acted
// on here, so raw memory must not be passed. Colors, textures and backgrounds have nothing to
// release.
void ReleaseRecord(const ShaderKindInfo &k, void *record) {
    if (k.frees == 1)
        FreeObjectRecordData(static_cast<ObjectRecord *>(record));
    else if (k.frees == 2)
        FreeCharAttrSounds(static_cast<CharAttrRecord *>(record));
}

// The thumbnail-sized blank picture read back as 0x00RRGGBB pixels (zeros when it cannot be
// drawn).
void MakeBlankThumbnail(const ShaderKindInfo &k, HWND window, uint32_t *out) {
    // The output buffer must hold width times height pixels. It is zeroed first, so every failure
    // below still leaves defined contents.
    const int w = k.thumbWidth, h = k.thumbHeight;
    std::fill(out, out + size_t(w) * size_t(h), 0u);
    const bool deep = DisplayDepth.bitsPerPixel == 32;
    // On the 24-bit path the bitmap's width goes through RoundUpToEven, while the read-back still
    // asks for rows of w pixels.
    const int bitmapWidth = deep ? w : RoundUpToEven(w);
    HDC windowDc = GetDC(window);
    HDC dc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateBitmap(bitmapWidth, h, 1, deep ? 32u : 24u, nullptr);
    if (dc && bitmap) {
        HGDIOBJ previous = SelectObject(dc, bitmap);
        const bool drawn = DrawPictureFile(dc, k.blankPicture, 0, 0, 0, 0) != 0;
        // The bitmap is taken out of the device context before its bits are read and before it is
        // deleted, since GDI does not allow a selected bitmap to be deleted. The drawing result is
        // kept so that this happens either way.
        SelectObject(dc, previous);
        if (drawn) {
            if (deep) {
                // For 59 x 56 that is 13216 bytes. GetBitmapBits returns how many it copied, and
                // any other number discards the partial picture.
                const LONG bytes = static_cast<LONG>(size_t(w) * size_t(h) * 4);
                if (GetBitmapBits(bitmap, bytes, out) == bytes) {
                    // Clears the top byte, whose content a 32-bit bitmap does not define, to give
                    // plain 0x00RRGGBB.
                    for (size_t i = 0; i < size_t(w) * size_t(h); i++)
                        out[i] &= 0x00FFFFFFu;
                } else {
                    std::fill(out, out + size_t(w) * size_t(h), 0u);
                }
            } else if (!BitmapTo32BitPixels(bitmap, w, h, out)) {
                std::fill(out, out + size_t(w) * size_t(h), 0u);
            }
        }
    }
    // Each handle is tested by itself, because any of the three may have failed while the others
    // succeeded.
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    if (windowDc)
        ReleaseDC(window, windowDc);
}

// Slots run from 0 to 499. This has to come before SlotOffset, where a negative number would
// become a huge unsigned offset.
bool ValidSlot(int slot) {
    return slot >= 0 && slot < kSlots;
}

// Reads one slot into the caller's record (and thumbnail and placement when asked). The slot is
// read whole into a scratch buffer first, so a refused or short file leaves the record as it was.
int ReadSlot(ShaderKind kind, int slot, void *record, uint32_t *thumbnail, int32_t *placement) {
    const ShaderKindInfo &k = kKinds[kind];
    if (!ValidSlot(slot) || !record)
        return 0;
    OpenLibrary files;
    if (!files.Open(kind, "rb", kCaptionRead, 0))
        return 0;
    std::vector<uint8_t> bytes(k.slotBytes);
    uint8_t sounds[kSoundSlotBytes] = {};
    if (!SeekTo(files.library, SlotOffset(kind, slot)) ||
        std::fread(bytes.data(), 1, bytes.size(), files.library) != bytes.size() ||
        (files.sounds && (!SeekTo(files.sounds, SoundSlotOffset(slot)) ||
                          std::fread(sounds, 1, sizeof sounds, files.sounds) != sizeof sounds))) {
        ShowPathBox(0, LibraryPathOf(kind), kCaptionRead);
        return 0;
    }
    // Released only once both files have been read in full, and before the copy, which would
    // otherwise overwrite the old handles and lose what they refer to.
    ReleaseRecord(k, record);
    std::memcpy(record, bytes.data(), k.recordBytes);
    bool hadPoster = false;
    if (k.frees == 1) {
        auto *o = static_cast<ObjectRecord *>(record);
        // The stored poster handle is useless as a handle, but a non-zero value says the object
        // had a poster when saved. It must be looked at before ZeroObjectHandles clears it.
        hadPoster = k.posterPath && o->data.video.block.poster != 0;
        ZeroObjectHandles(o);
        // Repeated here because ZeroObjectHandles clears the poster only when the record's own
        // kind is ObjectVideo.
        if (k.posterPath)
            o->data.video.block.poster = 0;
    } else if (k.frees == 2) {
        auto *c = static_cast<CharAttrRecord *>(record);
        ZeroEffectSetHandles(&c->effects);
        c->next = 0;
    }
    // Works on the caller's copy; the path stored in the library is not changed.
    Rehome(k, static_cast<uint8_t *>(record));
    // Has to follow the clearing of the handles above; the loaded words it goes by are those that
    // came from the file.
    if (k.effectsOffset >= 0)
        SoundNamesFromBytes(sounds,
                            reinterpret_cast<EffectSet *>(static_cast<uint8_t *>(record) + k.effectsOffset));
    // Walks the slot part by part. In a video slot the poster path is at 1000 and the thumbnail at
    // 1256; in a background slot the thumbnail is at 308 and the placement at 10928.
    size_t at = k.recordBytes;
    if (k.posterPath) {
        char poster[kPosterPathBytes];
        std::memcpy(poster, bytes.data() + at, sizeof poster);
        TerminatePath(poster);
        auto *o = static_cast<ObjectRecord *>(record);
        // A poster that cannot be loaded does not fail the read; the record is returned without
        // one.
        if (poster[0] && hadPoster && !LoadVideoPosterFrame(poster, o))
            o->data.video.block.poster = 0;
        at += kPosterPathBytes;
    }
    if (thumbnail)
        std::memcpy(thumbnail, bytes.data() + at, ThumbBytes(k));
    at += ThumbBytes(k);
    if (placement && k.placement)
        std::memcpy(placement, bytes.data() + at, kPlacementBytes);
    return 1;
}

// The video slot's poster: the old file named at the slot deleted, the object's poster saved
// under a fresh name; the field gets that name or stays empty.
void ReplacePoster(FILE *library, size_t pathOffset, const ObjectRecord *record, uint8_t *field) {
    char old[kPosterPathBytes] = {};
    // Must run before the slot is rewritten, because the old file's name exists only in the slot
    // still on disk.
    if (SeekTo(library, pathOffset) && std::fread(old, 1, sizeof old, library) == sizeof old) {
        TerminatePath(old);
        if (old[0])
            DeleteVideoStampFile(old);
    }
    std::memset(field, 0, kPosterPathBytes);
    // When a slot is cleared, or the object has no poster, the old file is gone and the field
    // stays zero.
    if (!record || !record->data.video.block.poster)
        return;
    char path[256] = {};
    MakeVideoStampPath(path);
    // The name is stored only after the picture was saved, so a failed save leaves an empty field
    // and not a path to nothing.
    if (path[0] && SaveVideoPosterFrame(path, const_cast<ObjectRecord *>(record)))
        std::memcpy(field, path, sizeof path);
}

// Writes one slot; a null record clears it (zero record, no sounds, blank thumbnail).
int WriteSlot(ShaderKind kind, HWND owner, int slot, const void *record, const uint32_t *thumbnail,
              const int32_t *placement) {
    const ShaderKindInfo &k = kKinds[kind];
    if (!ValidSlot(slot))
        return 0;
    // The mode r+b keeps the other 499 slots; wb would empty the file.
    OpenLibrary files;
    if (!files.Open(kind, "r+b", kCaptionRewrite, owner))
        return 0;
    // Starts as zeros, so parts not filled below, such as the placement of a cleared slot, are
    // stored as zeros.
    std::vector<uint8_t> bytes(k.slotBytes, 0);
    if (record) {
        // Handle values are copied along with the rest. A read discards them, but takes a non-zero
        // poster word as the sign that a poster belongs to the slot.
        std::memcpy(bytes.data(), record, k.recordBytes);
        if (k.groupWord) {
            const uint16_t one = 1;
            // Set in the copy, so the caller's record keeps its own group mask.
            std::memcpy(bytes.data() + offsetof(ObjectRecord, groupMask), &one, sizeof one);
        }
    }
    size_t at = k.recordBytes;
    if (k.posterPath) {
        // Gets the position of the path in the file as well as the field in the buffer. For slot 2
        // that is 260 + 2 * 14472 + 1000 = 30204.
        ReplacePoster(files.library, SlotOffset(kind, slot) + at, static_cast<const ObjectRecord *>(record),
                      bytes.data() + at);
        at += kPosterPathBytes;
    }
    // A record may come without a thumbnail too; it is then stored with the blank picture.
    if (thumbnail)
        std::memcpy(bytes.data() + at, thumbnail, ThumbBytes(k));
    else
        MakeBlankThumbnail(k, owner, reinterpret_cast<uint32_t *>(bytes.data() + at));
    at += ThumbBytes(k);
    if (k.placement && placement && record)
        std::memcpy(bytes.data() + at, placement, kPlacementBytes);
    // The seek is needed even for the first slot: the header check and the poster step moved the
    // position, and C requires a positioning call between reading and writing an update stream.
    bool ok = SeekTo(files.library, SlotOffset(kind, slot)) &&
              std::fwrite(bytes.data(), 1, bytes.size(), files.library) == bytes.size();
    if (files.sounds) {
        // Written for a cleared slot too, as zeros, so the names of the former preset do not stay
        // behind.
        uint8_t sounds[kSoundSlotBytes] = {};
        if (record && k.effectsOffset >= 0)
            SoundNamesToBytes(
                reinterpret_cast<const EffectSet *>(static_cast<const uint8_t *>(record) + k.effectsOffset),
                sounds);
        // The sound slot is left alone when the library slot could not be written.
        ok = ok && SeekTo(files.sounds, SoundSlotOffset(slot)) &&
             std::fwrite(sounds, 1, sizeof sounds, files.sounds) == sizeof sounds;
    }
    return ok ? 1 : 0;
}

// Clearing a video slot also deletes the poster file it names, through WriteSlot and
// ReplacePoster.
int ClearSlot(ShaderKind kind, int slot) {
    if (kind != kShaderColor && kind != kShaderTexture)
        return WriteSlot(kind, 0, slot, nullptr, nullptr, nullptr);
    // The pointer is set free for the clear and held again afterwards, so the gallery that
    // held it keeps it.
    HWND held = ConfinedCursorWindow();
    ConfineCursorToWindow(0);
    const int result = WriteSlot(kind, 0, slot, nullptr, nullptr, nullptr);
    // Nothing is confined again when no window held the pointer before.
    if (held)
        ConfineCursorToWindow(held);
    return result;
}

// A null placement gives four zeros.
void Placement32(const int16_t *in, int32_t *out) {
    for (int i = 0; i < 4; i++)
        out[i] = in ? in[i] : 0;
}

// Values outside 16 bits are held at the nearest limit: 40000 becomes 32767, where a plain cast
// would give -25536.
void Placement16(const int32_t *in, int16_t *out) {
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(in[i], INT16_MIN, INT16_MAX));
}

// The first cell belongs to slot first, and the array must have count entries. The library is
// opened directly and not through OpenLibrary, so a missing sound file does not stop the page and
// no box appears while drawing.
void DrawPage(ShaderKind kind, HWND window, int first, int count, ButtonEntry *cells) {
    const ShaderKindInfo &k = kKinds[kind];
    if (!cells || count <= 0)
        return;
    const std::string path = LibraryPathOf(kind);
    FILE *library = FileOpen(path.c_str(), "rb");
    if (!library) {
        if (FILE *created = FileOpen(path.c_str(), "wb")) {
            WriteEmptyShaderLibrary(kind, window, created);
            // Closed before it is opened again, so the buffered bytes are in the file when its
            // length is checked.
            std::fclose(created);
        }
        library = FileOpen(path.c_str(), "rb");
        if (!library)
            return;
    }
    // A file that is not a library of the kind shows nothing: its bytes are not thumbnails.
    const int begin = std::max(first, 0);
    // The sum is taken in 64 bits so that a large first plus count cannot overflow. With first 490
    // and count 20 the end is 500 and ten cells are drawn; with first -5 and count 20, slots 0 to
    // 14 are.
    const int end = static_cast<int>(std::min<int64_t>(int64_t(first) + count, kSlots));
    std::vector<uint8_t> bytes;
    if (begin < end && LibraryStreamValid(kind, library) && SeekTo(library, SlotOffset(kind, begin))) {
        bytes.resize(size_t(end - begin) * k.slotBytes);
        // A short read drops the whole page instead of drawing part of it.
        if (std::fread(bytes.data(), 1, bytes.size(), library) != bytes.size())
            bytes.clear();
    }
    std::fclose(library);
    if (bytes.empty())
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // One sequential read; the stored pixels go to the cells as they are.
    const size_t thumbAt = ShaderThumbnailOffset(kind);
    for (int slot = begin; slot < end; slot++) {
        const uint8_t *pixels = bytes.data() + size_t(slot - begin) * k.slotBytes + thumbAt;
        // Counted from first, not begin, so cells keep their places when first is negative: with
        // -5, slot 0 goes to cell 5.
        DrawThumbnailCell(dc, cells[slot - first], pixels, k.thumbWidth, k.thumbHeight);
    }
    ReleaseDC(window, dc);
}

// The table is const, but its path pointer leads to a writable array of 256 characters; snprintf
// cuts a longer path to fit. No file is created here.
void SetDefaultPath(ShaderKind kind) {
    const ShaderKindInfo &k = kKinds[kind];
    std::snprintf(k.currentPath, 256, "%s\\%s", GetSysFolder(), k.defaultName);
}

// The buffer belongs to the caller and must outlive the use of the returned pointer. The result is
// not null even for a null placement, which is thus stored as zeros.
int32_t *Placement32Or(const int16_t *placement, int32_t (&buffer)[4]) {
    Placement32(placement, buffer);
    return buffer;
}

} // namespace

// ---- The kind table ------------------------------------------------------------------------
const ShaderKindInfo &ShaderKindOf(ShaderKind kind) {
    // A number outside the enum gets the clip art row, so the reference is valid for any value.
    return kKinds[kind >= 0 && kind < kShaderKindCount ? kind : kShaderClipArt];
}

size_t ShaderHeaderBytes(ShaderKind kind) {
    return kHeaderTextBytes + (ShaderKindOf(kind).countField ? 4 : 0);
}

size_t ShaderFileBytes(ShaderKind kind) {
    // A color library, for example, has 260 + 500 * 7816 = 3908260 bytes.
    return ShaderHeaderBytes(kind) + size_t(kSlots) * ShaderKindOf(kind).slotBytes;
}

size_t ShaderThumbnailOffset(ShaderKind kind) {
    const ShaderKindInfo &k = ShaderKindOf(kind);
    return k.recordBytes + (k.posterPath ? kPosterPathBytes : 0);
}

// Whenever out is given it ends up as a string: the full path on success, empty on failure. A
// library path of 256 characters or more is refused, not cut.
bool ShaderSoundPath(ShaderKind kind, const char *libraryPath, char *out) {
    const ShaderKindInfo &k = ShaderKindOf(kind);
    if (!out)
        return false;
    out[0] = 0;
    if (!k.soundExtension || !libraryPath)
        return false;
    const size_t length = strnlen(libraryPath, 256);
    if (length >= 256)
        return false;
    std::memcpy(out, libraryPath, length + 1);
    if (!ReplaceFileExtension(out, k.soundExtension, 256)) {
        out[0] = 0;
        return false;
    }
    return true;
}

// The stream stays the caller's to close. The companion's path comes from the current path and not
// from the stream, so the current path must already name the new library; otherwise another
// library's sound file is emptied.
void WriteEmptyShaderLibrary(ShaderKind kind, HWND window, FILE *stream) {
    if (!stream || kind < 0 || kind >= kShaderKindCount)
        return;
    const ShaderKindInfo &k = kKinds[kind];
    FILE *sounds = nullptr;
    char soundPath[256];
    if (ShaderSoundPath(kind, LibraryPathOf(kind).c_str(), soundPath))
        sounds = FileOpen(soundPath, "wb");
    char text[kHeaderTextBytes];
    HeaderText(k.headerFormat, text);
    std::fwrite(text, 1, sizeof text, stream);
    if (sounds) {
        // The buffer can be used again because HeaderText clears it first, leaving nothing of the
        // library's text.
        HeaderText(k.soundHeaderFormat, text);
        std::fwrite(text, 1, sizeof text, sounds);
    }
    if (k.countField) {
        // 500 is 0x01F4, stored as F4 01 00 00, the order LibraryStreamValid reads.
        const uint8_t count[4] = {kSlots & 0xFF, kSlots >> 8, 0, 0};
        std::fwrite(count, 1, sizeof count, stream);
    }
    // One empty slot, blank thumbnail made once, written 500 times.
    std::vector<uint8_t> slot(k.slotBytes, 0);
    // The thumbnail offsets are 1000, 72, 1260, 308 and 1256, all multiples of four, so the pixels
    // are aligned for uint32_t.
    MakeBlankThumbnail(k, window, reinterpret_cast<uint32_t *>(slot.data() + ShaderThumbnailOffset(kind)));
    const std::vector<uint8_t> noSounds(kSoundSlotBytes, 0);
    for (int n = 0; n < kSlots; n++) {
        std::fwrite(slot.data(), 1, slot.size(), stream);
        if (sounds)
            std::fwrite(noSounds.data(), 1, noSounds.size(), sounds);
    }
    if (sounds)
        std::fclose(sounds);
}

// Looks only at the library itself. A file accepted here can still be refused by a read or write
// when its sound companion is missing or fails its own check.
int IsShaderLibraryFile(ShaderKind kind, const char *path) {
    if (!path || kind < 0 || kind >= kShaderKindCount)
        return 0;
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return 0;
    const bool valid = LibraryStreamValid(kind, f);
    std::fclose(f);
    return valid ? 1 : 0;
}

// ---- Default paths -------------------------------------------------------------------------
void SetDefaultClipArtShaderPath() {
    SetDefaultPath(kShaderClipArt);
}
void SetDefaultColorShaderPath() {
    SetDefaultPath(kShaderColor);
}
void SetDefaultFontShaderPath() {
    SetDefaultPath(kShaderFont);
}
void SetDefaultShapeShaderPath() {
    SetDefaultPath(kShaderShape);
}
void SetDefaultTextureShaderPath() {
    SetDefaultPath(kShaderTexture);
}
void SetDefaultBackgroundShaderPath() {
    SetDefaultPath(kShaderBackground);
}
void SetDefaultVideoShaderPath() {
    SetDefaultPath(kShaderVideo);
}

// ---- Empty libraries -----------------------------------------------------------------------
void WriteEmptyClipArtShaderFile(HWND window, FILE *stream) {
    WriteEmptyShaderLibrary(kShaderClipArt, window, stream);
}
void WriteEmptyColorShaderFile(HWND window, FILE *stream) {
    WriteEmptyShaderLibrary(kShaderColor, window, stream);
}
void WriteEmptyFontShaderFile(HWND window, FILE *stream) {
    WriteEmptyShaderLibrary(kShaderFont, window, stream);
}
void WriteEmptyShapeShaderFile(HWND window, FILE *stream) {
    WriteEmptyShaderLibrary(kShaderShape, window, stream);
}
void WriteEmptyTextureShaderFile(HWND window, FILE *stream) {
    WriteEmptyShaderLibrary(kShaderTexture, window, stream);
}
void WriteEmptyBackgroundShaderFile(HWND window, FILE *stream) {
    WriteEmptyShaderLibrary(kShaderBackground, window, stream);
}
void WriteEmptyVideoShaderFile(HWND window, FILE *stream) {
    WriteEmptyShaderLibrary(kShaderVideo, window, stream);
}

// ---- Pages of thumbnails -------------------------------------------------------------------
void DrawClipArtShaderPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(kShaderClipArt, window, first, count, cells);
}
void DrawColorShaderPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(kShaderColor, window, first, count, cells);
}
void DrawFontShaderPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(kShaderFont, window, first, count, cells);
}
void DrawShapeShaderPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(kShaderShape, window, first, count, cells);
}
void DrawTextureShaderPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(kShaderTexture, window, first, count, cells);
}
void DrawBackgroundShaderPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(kShaderBackground, window, first, count, cells);
}
void DrawVideoShaderPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(kShaderVideo, window, first, count, cells);
}

// ---- Reading slots -------------------------------------------------------------------------
int ReadClipArtShader(int slot, ObjectRecord *record) {
    return ReadSlot(kShaderClipArt, slot, record, nullptr, nullptr);
}
// The record travels on as an untyped pointer, so its type must have the size given in the table:
// 72 bytes here.
int ReadColorShader(int slot, ColorFillRecord *record) {
    return ReadSlot(kShaderColor, slot, record, nullptr, nullptr);
}
// Any sounds the caller's record holds are released on success, so pass an initialised record and
// keep no copies of its handles.
int ReadFontShader(int slot, CharAttrRecord *record) {
    return ReadSlot(kShaderFont, slot, record, nullptr, nullptr);
}
int ReadShapeShader(int slot, ObjectRecord *record) {
    return ReadSlot(kShaderShape, slot, record, nullptr, nullptr);
}
int ReadTextureShader(int slot, ImageFillRecord *record) {
    return ReadSlot(kShaderTexture, slot, record, nullptr, nullptr);
}
int ReadBackgroundShader(int slot, ImageFillRecord *record) {
    return ReadSlot(kShaderBackground, slot, record, nullptr, nullptr);
}
// The poster frame is loaded into the record as well, when the slot has one.
int ReadVideoShader(int slot, ObjectRecord *record) {
    return ReadSlot(kShaderVideo, slot, record, nullptr, nullptr);
}
// The buffer needs 59 * 56 = 3304 pixels.
int ReadClipArtShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail) {
    return ReadSlot(kShaderClipArt, slot, record, thumbnail, nullptr);
}
// The buffer needs 44 * 44 = 1936 pixels.
int ReadColorShaderWithThumbnail(int slot, ColorFillRecord *record, uint32_t *thumbnail) {
    return ReadSlot(kShaderColor, slot, record, thumbnail, nullptr);
}
int ReadFontShaderWithThumbnail(int slot, CharAttrRecord *record, uint32_t *thumbnail) {
    return ReadSlot(kShaderFont, slot, record, thumbnail, nullptr);
}
int ReadShapeShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail) {
    return ReadSlot(kShaderShape, slot, record, thumbnail, nullptr);
}
int ReadTextureShaderWithThumbnail(int slot, ImageFillRecord *record, uint32_t *thumbnail) {
    return ReadSlot(kShaderTexture, slot, record, thumbnail, nullptr);
}
int ReadBackgroundShaderWithThumbnail(int slot, ImageFillRecord *record, uint32_t *thumbnail,
                                      int16_t placement[kBackgroundPlacementWords]) {
    int32_t stored[4] = {};
    const int read = ReadSlot(kShaderBackground, slot, record, thumbnail, stored);
    // Converted only after a successful read, so a failure leaves the caller's placement as it
    // was.
    if (read && placement)
        Placement16(stored, placement);
    return read;
}
int ReadVideoShaderWithThumbnail(int slot, ObjectRecord *record, uint32_t *thumbnail) {
    return ReadSlot(kShaderVideo, slot, record, thumbnail, nullptr);
}

// Fetches just the 16 placement bytes, without touching a record. No box is shown when the seek or
// read fails, unlike in ReadSlot.
int ReadBackgroundShaderPlacement(int slot, int16_t placement[kBackgroundPlacementWords]) {
    if (!ValidSlot(slot) || !placement)
        return 0;
    OpenLibrary files;
    if (!files.Open(kShaderBackground, "rb", kCaptionRead, 0))
        return 0;
    int32_t stored[4];
    const ShaderKindInfo &k = kKinds[kShaderBackground];
    // For slot 1 this is 260 + 10944 + 308 + 10620 = 22132.
    if (!SeekTo(files.library, SlotOffset(kShaderBackground, slot) + k.recordBytes + ThumbBytes(k)) ||
        std::fread(stored, 1, sizeof stored, files.library) != sizeof stored)
        return 0;
    Placement16(stored, placement);
    return 1;
}

// ---- Writing and clearing slots ------------------------------------------------------------
void WriteClipArtShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail) {
    // WriteSlot takes a null record as an order to clear the slot. This test, repeated in each
    // writer below, keeps a missing record from erasing a preset.
    if (record)
        WriteSlot(kShaderClipArt, 0, slot, record, thumbnail, nullptr);
}
void WriteColorShader(int slot, const ColorFillRecord *record, const uint32_t *thumbnail) {
    if (record)
        WriteSlot(kShaderColor, 0, slot, record, thumbnail, nullptr);
}
void WriteFontShader(int slot, const CharAttrRecord *record, const uint32_t *thumbnail) {
    if (record)
        WriteSlot(kShaderFont, 0, slot, record, thumbnail, nullptr);
}
void WriteShapeShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail) {
    if (record)
        WriteSlot(kShaderShape, 0, slot, record, thumbnail, nullptr);
}
void WriteTextureShader(int slot, const ImageFillRecord *record, const uint32_t *thumbnail) {
    if (record)
        WriteSlot(kShaderTexture, 0, slot, record, thumbnail, nullptr);
}
void WriteBackgroundShader(int slot, const ImageFillRecord *record, const uint32_t *thumbnail,
                           const int16_t placement[kBackgroundPlacementWords]) {
    int32_t stored[4];
    if (record)
        WriteSlot(kShaderBackground, 0, slot, record, thumbnail, Placement32Or(placement, stored));
}
void WriteVideoShader(int slot, const ObjectRecord *record, const uint32_t *thumbnail) {
    if (record)
        WriteSlot(kShaderVideo, 0, slot, record, thumbnail, nullptr);
}

// The caller's byte count is not trusted to place the slot: the kind's own size does.
void WriteClipArtShaderSized(HWND window, int slot, const ObjectRecord *record, const uint32_t *thumbnail,
                             size_t) {
    if (record)
        WriteSlot(kShaderClipArt, window, slot, record, thumbnail, nullptr);
}
// The window owns the error boxes and supplies the device context for a blank thumbnail. The
// writers without a window pass 0, for which GetDC gives the whole screen.
void WriteFontShaderSized(HWND window, int slot, const CharAttrRecord *record, const uint32_t *thumbnail,
                          size_t) {
    if (record)
        WriteSlot(kShaderFont, window, slot, record, thumbnail, nullptr);
}
void WriteShapeShaderSized(HWND window, int slot, const ObjectRecord *record, const uint32_t *thumbnail,
                           size_t) {
    if (record)
        WriteSlot(kShaderShape, window, slot, record, thumbnail, nullptr);
}
void WriteTextureShaderSized(HWND window, int slot, const ImageFillRecord *record, const uint32_t *thumbnail,
                             size_t) {
    if (record)
        WriteSlot(kShaderTexture, window, slot, record, thumbnail, nullptr);
}
void WriteBackgroundShaderSized(HWND window, int slot, const ImageFillRecord *record,
                                const uint32_t *thumbnail, size_t,
                                const int16_t placement[kBackgroundPlacementWords]) {
    // Lives until WriteSlot returns, which is as long as the converted placement is needed.
    int32_t stored[4];
    if (record)
        WriteSlot(kShaderBackground, window, slot, record, thumbnail, Placement32Or(placement, stored));
}
void WriteVideoShaderSized(HWND window, int slot, const ObjectRecord *record, const uint32_t *thumbnail,
                           size_t) {
    if (record)
        WriteSlot(kShaderVideo, window, slot, record, thumbnail, nullptr);
}

void ClearClipArtShader(int slot) {
    ClearSlot(kShaderClipArt, slot);
}
void ClearColorShader(int slot) {
    ClearSlot(kShaderColor, slot);
}
void ClearFontShader(int slot) {
    ClearSlot(kShaderFont, slot);
}
void ClearShapeShader(int slot) {
    ClearSlot(kShaderShape, slot);
}
void ClearTextureShader(int slot) {
    ClearSlot(kShaderTexture, slot);
}
void ClearBackgroundShader(int slot) {
    ClearSlot(kShaderBackground, slot);
}
void ClearVideoShader(int slot) {
    ClearSlot(kShaderVideo, slot);
}

// ---- Sound names ---------------------------------------------------------------------------
void ReadShaderSoundNames(FILE *sounds, EffectSet *effects) {
    // Reads at the stream's present position, so the caller has to place it at the right slot or
    // go through the slots in order.
    if (!effects)
        return;
    uint8_t slot[kSoundSlotBytes] = {};
    if (sounds) {
        const size_t got = std::fread(slot, 1, sizeof slot, sounds);
        // What a short read did not fill is zeroed: after 300 bytes the first name is whole, the
        // second has up to 44 characters and the third is empty.
        std::memset(slot + got, 0, sizeof slot - got);
    }
    // Also runs with a null stream: each loaded sound then gets an empty name.
    SoundNamesFromBytes(slot, effects);
}

void WriteShaderSoundNames(FILE *sounds, const EffectSet *effects) {
    if (!sounds)
        return;
    uint8_t slot[kSoundSlotBytes] = {};
    if (effects)
        SoundNamesToBytes(effects, slot);
    // All 768 bytes are written even without an effect set, so the slots that follow stay at their
    // proper offsets.
    std::fwrite(slot, 1, sizeof slot, sounds);
}

// ---- Shape previews ------------------------------------------------------------------------
void DrawShapeObjectPreview(HDC dc, int w, int h, const ObjectRecord *shape) {
    if (!dc || !shape || w <= 0 || h <= 0)
        return;
    // The two shape kinds are the ones drawn; the flag tells DrawShapeScaled which of them it has.
    const bool kindB = shape->kind == ObjectShapeB;
    if (!kindB && shape->kind != ObjectShapeA)
        return;
    const int W = shape->width, H = shape->height;
    if (W <= 0 || H <= 0)
        return;
    const double sh = double(H) / h, sw = double(W) / w;
    // The larger ratio is used for both directions, so the shape fits the box and keeps its
    // proportions. A 200 x 100 shape in a 50 x 50 box has ratios 4 and 2, and is drawn 50 x 25.
    const double s = sh >= sw ? sh : sw;
    const int dw = static_cast<int>(W / s), dh = static_cast<int>(H / s);
    // A very thin shape can shrink to nothing: 1000 x 10 in a 50 x 50 box gives a height of 0, and
    // nothing is drawn.
    if (dw <= 0 || dh <= 0)
        return;
    // Centres the result; in the 50 x 25 case x is 0 and y is 12, the half pixel being dropped.
    const int x = (w - dw) / 2, y = (h - dh) / 2;
    DrawShapeScaled(dc, *shape, kindB, x, y, dw, dh);
}
