// Edit and animation documents: the header, whole documents, pages, objects, characters and
// their strings, link blocks, thumbnails and video posters.
//
// Written records are copies of the live ones: the page store is never touched by a save.
// In the copy every handle that announces data is written as 1, every handle that announces
// nothing (run-time words, blocks that are not written) as 0, and the followed object as its
// chain position, so saving the same document twice gives the same bytes.
//
// A read record carries the writer's handle values. They are taken as markers and replaced
// at once (by a fresh handle or 0), before anything could release them.
#include "core/document/doc_file_format.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/doc_file.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/dialog_template.h"
#include "core/files/image_file.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/progress.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

// Turns live page, object and character records into file bytes and back. A document holds its
// header, the settings with their sound names, the play settings, a page count and then the pages.
// Records carry no tags, so a reader must consume exactly what the writer put out, guided by the
// markers in each record. Descriptor and stream functions share the Put and Get helpers through
// Sink and Source. The version globals choose the record layout, so the header has to be read
// before the rest.
DocFileHeader OpenDocumentHeader{};
int OpenDocumentFd = -1;
int DocumentVersionMajor = 0;
int DocumentVersionMinor = 0;
int DocumentOldLayout = 0;
int DocumentAnimationFile = 0;
int BulkTransferFlag = 0;
int PreparingPlayFiles = 0;
DocPlaySettings DocumentPlaySettings{};
int ExitAfterSave = 0;
int ContentLimitDialogShown = 0;
int PackageMode = 0;
PackageResourceHook RegisterPackageResource = nullptr;

// These byte ranges are copied whole between the file's header and the open document's. A change
// to the struct that moves them stops the build here instead of silently changing the file format.
static_assert(offsetof(DocFileHeader, password) == 52 && sizeof(DocFileHeader::password) == 8);
static_assert(offsetof(DocFileHeader, unused) == 60 && sizeof(DocFileHeader::unused) == 256);

namespace {

constexpr uint32_t kMarker = 1;
constexpr int kMaxCharChainWalk = kDocMaxCharsPerText;

// ---- Raw descriptor I/O ----------------------------------------------------------------------
bool WriteAll(int fd, const void *data, size_t bytes) {
    const auto *p = static_cast<const uint8_t *>(data);
    while (bytes > 0) {
        // The request is capped at 1 GiB because the result comes back as an int and must stay
        // positive. A short write just continues from where it ended, while a result of 0 or less
        // counts as failure, so the loop cannot spin.
        unsigned chunk = bytes > (1u << 30) ? (1u << 30) : static_cast<unsigned>(bytes);
        int written = _write(fd, p, chunk);
        if (written <= 0)
            return false;
        p += written;
        bytes -= static_cast<size_t>(written);
    }
    return true;
}

// The end of the file before the last byte is a failure and leaves the buffer partly filled, so
// the data may be used only after true. A request for 0 bytes succeeds without reading.
bool ReadAll(int fd, void *data, size_t bytes) {
    auto *p = static_cast<uint8_t *>(data);
    while (bytes > 0) {
        unsigned chunk = bytes > (1u << 30) ? (1u << 30) : static_cast<unsigned>(bytes);
        int got = _read(fd, p, chunk);
        if (got <= 0)
            return false;
        p += got;
        bytes -= static_cast<size_t>(got);
    }
    return true;
}

// Bytes left after the descriptor's position; LONG_MAX when it cannot seek.
long RemainingBytes(int fd) {
    long here = _lseek(fd, 0, SEEK_CUR);
    // LONG_MAX lets size checks pass for something that cannot seek, such as a pipe; a shortage
    // then shows up as a failed read.
    if (here < 0)
        return LONG_MAX;
    long end = _lseek(fd, 0, SEEK_END);
    // The position goes back to where it was, since the caller carries on reading from there.
    _lseek(fd, here, SEEK_SET);
    return end < here ? 0 : end - here;
}

bool StreamWriteAll(FILE *stream, const void *data, size_t bytes) {
    return bytes == 0 || std::fwrite(data, 1, bytes, stream) == bytes;
}
bool StreamReadAll(FILE *stream, void *data, size_t bytes) {
    return bytes == 0 || std::fread(data, 1, bytes, stream) == bytes;
}

// A byte sink that is either a descriptor or a stream, so both forms share one encoder.
struct Sink {
    int fd = -1;
    FILE *stream = nullptr;
    bool Put(const void *data, size_t bytes) const {
        // The stream wins when it is set and the descriptor is used otherwise, so the callers fill
        // in just one of the two.
        return stream ? StreamWriteAll(stream, data, bytes) : WriteAll(fd, data, bytes);
    }
};
struct Source {
    int fd = -1;
    FILE *stream = nullptr;
    bool Get(void *data, size_t bytes) const {
        return stream ? StreamReadAll(stream, data, bytes) : ReadAll(fd, data, bytes);
    }
    // Bytes left after the position; LONG_MAX when it cannot tell.
    long Remaining() const {
        if (!stream)
            return RemainingBytes(fd);
        const long here = std::ftell(stream);
        if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0)
            return LONG_MAX;
        const long end = std::ftell(stream);
        std::fseek(stream, here, SEEK_SET);
        return end < here ? 0 : end - here;
    }
};

// ---- Normalising written copies ----------------------------------------------------------------
uint32_t MarkerOf(uint32_t handle) {
    return handle ? kMarker : 0;
}

// Meant for the copy that is about to be written. On a live record it would overwrite the handles
// of the name, reader and buffer without releasing them.
void NormaliseSound(SoundRecord *sound) {
    sound->fileName = MarkerOf(sound->fileName);
    sound->reader = 0;
    sound->buffer = 0;
}

void NormaliseEffectSet(EffectSet *set) {
    NormaliseSound(&set->in.sound);
    NormaliseSound(&set->active.sound);
    NormaliseSound(&set->out.sound);
}

// A 1000-byte block that can be written.
bool BlockReadable(HGLOBAL block) {
    return block && GlobalSize(block) >= kDocLinkBlockBytes;
}

// For any other action type up.hObj is not treated as a block: it is written as 0, and a block
// that a file still announces there is dropped by ReadObjectChain.
bool OwnsActionBlock(const ObjectLinkRecord &link) {
    return link.up.uType == LinkExternalProgram || link.up.uType == LinkSound;
}

// WriteLinkRecordData repeats these tests when it decides which blocks to write, so the two must
// change together: a marker without its block, or a block without its marker, would put the reader
// out of step. down.block is left alone here because WriteObjectChain replaces it with a chain
// position.
void NormaliseLinkRecord(ObjectLinkRecord *link) {
    NormaliseSound(&link->focus.sound);
    NormaliseSound(&link->reserved.sound);
    NormaliseSound(&link->down.sound);
    link->focus.block = BlockReadable(link->focus.block) ? kMarker : 0;
    link->reserved.block = BlockReadable(link->reserved.block) ? kMarker : 0;
    link->up.hObj = (OwnsActionBlock(*link) && BlockReadable(link->up.hObj)) ? kMarker : 0;
}

// The poster's picture when it can be written as posterWidth x posterHeight pixels.
bool PosterWritable(const ObjectRecord &o) {
    const VideoBlock &v = o.data.video.block;
    if (!v.poster || v.posterWidth == 0 || v.posterHeight == 0 || GlobalSize(v.poster) < sizeof(ImageRecord))
        return false;
    LockedBlock<ImageRecord> picture(v.poster);
    if (!picture)
        return false;
    const KitBitmap &b = picture->bitmap;
    // Only what the readers take back: a side beyond their limit would make the file unreadable.
    if (v.posterWidth > kDocMaxPosterSide || v.posterHeight > kDocMaxPosterSide)
        return false;
    // Rows may be padded but not shorter than their pixels: 160 pixels at 24 bits need at least
    // 480 bytes. Together with the size check below this keeps PutPoster's row and pixel
    // arithmetic inside the block, as PutPoster does not check again.
    if (!b.pixels || (b.bitsPerPixel != 24 && b.bitsPerPixel != 32) || b.width != v.posterWidth ||
        b.height != v.posterHeight || b.bytesPerLine < b.width * (b.bitsPerPixel / 8))
        return false;
    return GlobalSize(b.pixels) >= size_t(b.bytesPerLine) * size_t(b.height);
}

bool CharReadable(HGLOBAL c) {
    return c && GlobalSize(c) >= sizeof(CharAttrRecord);
}

// ---- Sanitising read records -------------------------------------------------------------------
void ClearSoundRunTime(SoundRecord *sound) {
    sound->reader = 0;
    sound->buffer = 0;
}

void ClearEffectSetRunTime(EffectSet *set) {
    ClearSoundRunTime(&set->in.sound);
    ClearSoundRunTime(&set->active.sound);
    ClearSoundRunTime(&set->out.sound);
}

// A link block read from a file: its sound's name is never stored with it.
void SanitiseLinkBlock(LinkBlock *block) {
    block->sound.fileName = 0;
    ClearSoundRunTime(&block->sound);
}

// ---- Strings -------------------------------------------------------------------------------------
// Text of a string handle, at most 254 characters; an unreadable handle gives an empty text.
std::string HandleText(HGLOBAL handle) {
    std::string text;
    size_t size = handle ? GlobalSize(handle) : 0;
    const char *p = size ? static_cast<const char *>(GlobalLock(handle)) : nullptr;
    if (p) {
        // The search for the terminator is limited to the block's size, so a text without one ends
        // where its block ends.
        const void *end = std::memchr(p, 0, size);
        size_t length = end ? static_cast<size_t>(static_cast<const char *>(end) - p) : size;
        text.assign(p, length);
        GlobalUnlock(handle);
    }
    // The length byte in the file also counts the terminator, so 254 characters make 255, the
    // largest value it can hold.
    if (text.size() > 254)
        text.resize(254);
    return text;
}

bool PutString(const Sink &sink, const std::string &text) {
    uint8_t buffer[256];
    size_t n = text.size() + 1;
    // The count includes the closing zero: "abc" is written as 4, the three letters and 0, five
    // bytes in all. The text must not be longer than 254 characters, or neither the count nor the
    // buffer could take it; the callers cut it first.
    buffer[0] = static_cast<uint8_t>(n);
    std::memcpy(buffer + 1, text.data(), text.size());
    buffer[n] = 0;
    return sink.Put(buffer, n + 1);
}

int PutOptionalString(const Sink &sink, HGLOBAL handle, bool packaged) {
    // No byte is written for a missing string, because the 0 in the record has already told the
    // reader to expect none. A non-zero handle whose text cannot be read still produces an empty
    // string, which keeps the two in step.
    if (!handle)
        return 1;
    std::string text = HandleText(handle);
    if (packaged && PackageMode && RegisterPackageResource && !text.empty()) {
        char name[256] = {};
        // In package mode the hook may supply another name for the resource. A negative result
        // keeps the original path, and the last byte is forced to zero so that the name ends
        // inside the buffer whatever the hook put there.
        if (RegisterPackageResource(text.c_str(), name, sizeof name) >= 0) {
            name[sizeof name - 1] = 0;
            text = name;
            if (text.size() > 254)
                text.resize(254);
        }
    }
    return PutString(sink, text) ? 1 : 0;
}

// *handle is the marker; it becomes a new block or 0.
int GetOptionalString(const Source &source, HGLOBAL *handle) {
    if (!handle)
        return -1;
    // Nothing was announced, so nothing is read and the result is the same 1 as for a string that
    // was read. Failures give -1, and by then the marker has been replaced by 0, so it cannot be
    // mistaken for a handle.
    if (!*handle)
        return 1;
    *handle = 0;
    uint8_t n = 0;
    // The count includes the terminator, so even an empty string has 1 here; a 0 does not come
    // from the writer and is treated as damage.
    if (!source.Get(&n, 1) || n == 0)
        return -1;
    char text[256];
    if (!source.Get(text, n))
        return -1;
    // The file's last byte is not relied on to be zero. The index is valid because n is at least
    // 1, and at most 255 in a buffer of 256.
    text[n - 1] = 0;
    HGLOBAL block = GlobalAlloc(GHND, n);
    char *p = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block)
            GlobalFree(block);
        return -1;
    }
    std::memcpy(p, text, n);
    GlobalUnlock(block);
    *handle = block;
    return 1;
}

void FreeStringHandle(HGLOBAL *handle) {
    if (*handle)
        GlobalFree(*handle);
    *handle = 0;
}

// ---- Effect-set names -------------------------------------------------------------------------
int PutEffectSetNames(const Sink &sink, const EffectSet *set, bool packaged) {
    if (!set)
        return 0;
    return PutOptionalString(sink, set->in.sound.fileName, packaged) &&
                   PutOptionalString(sink, set->active.sound.fileName, packaged) &&
                   PutOptionalString(sink, set->out.sound.fileName, packaged)
               ? 1
               : 0;
}

// The set's name fields are markers. On failure every name of the set is 0 (those read are
// released).
int GetEffectSetNames(const Source &source, EffectSet *set) {
    if (!set)
        return -1;
    ClearEffectSetRunTime(set);
    HGLOBAL *names[3] = {&set->in.sound.fileName, &set->active.sound.fileName, &set->out.sound.fileName};
    for (int i = 0; i < 3; i++) {
        if (GetOptionalString(source, names[i]) < 0) {
            for (int k = 0; k < 3; k++) {
                // Names before the failed one are blocks allocated here and are freed. The failed
                // one and those behind it may still hold the writer's marker values, which must
                // not reach GlobalFree.
                if (k < i)
                    FreeStringHandle(names[k]);
                else
                    *names[k] = 0;
            }
            return -1;
        }
    }
    return 1;
}

void ZeroEffectSetNames(EffectSet *set) {
    set->in.sound.fileName = set->active.sound.fileName = set->out.sound.fileName = 0;
    ClearEffectSetRunTime(set);
}

// ---- Link records -------------------------------------------------------------------------------
bool PutLinkBlock(const Sink &sink, HGLOBAL block, bool zeroSoundName) {
    // Starting from a zeroed block means that an unreadable or too small handle still writes a
    // full-sized record, so the reader's position stays right.
    LinkBlock copy{};
    if (block && GlobalSize(block) >= sizeof(LinkBlock)) {
        LockedBlock<LinkBlock> b(block);
        if (b)
            copy = *b;
    }
    if (zeroSoundName)
        copy.sound.fileName = 0;
    // Its sound's run-time words mean nothing in a file.
    ClearSoundRunTime(&copy.sound);
    return sink.Put(&copy, sizeof copy);
}

// A new block with the next 1000 bytes; 0 when short or out of memory.
HGLOBAL GetLinkBlock(const Source &source) {
    LinkBlock bytes;
    if (!source.Get(&bytes, sizeof bytes))
        return 0;
    SanitiseLinkBlock(&bytes);
    HGLOBAL h = AllocRecordBlock<LinkBlock>();
    LockedBlock<LinkBlock> b(h);
    // Locking a failed allocation gives no pointer, so this one test covers both a missing block
    // and a failed lock; only an existing block is freed.
    if (!b) {
        if (h)
            GlobalFree(h);
        return 0;
    }
    *b = bytes;
    return h;
}

void ZeroObjectHandles(ObjectRecord *o);

// Reads the three names and the blocks the link's markers announce. followed: also the third
// part's block (the stream form outside bulk transfers). On failure everything read for the
// link is released and all its handles but the followed object's position are 0.
int GetLinkRecordData(const Source &source, ObjectLinkRecord *link, bool followed) {
    if (!link)
        return -1;
    ClearSoundRunTime(&link->focus.sound);
    ClearSoundRunTime(&link->reserved.sound);
    ClearSoundRunTime(&link->down.sound);
    // The order of this table and the next is the order of the data in the file and has to match
    // the writers. A null slot stands for a part whose block does not follow; its field keeps the
    // value from the file.
    HGLOBAL *names[3] = {&link->focus.sound.fileName, &link->reserved.sound.fileName,
                         &link->down.sound.fileName};
    HGLOBAL *blocks[4] = {&link->focus.block, &link->reserved.block, followed ? &link->down.block : nullptr,
                          &link->up.hObj};
    bool failed = false;
    int namesRead = 0;
    for (; namesRead < 3; namesRead++) {
        if (GetOptionalString(source, names[namesRead]) < 0) {
            failed = true;
            break;
        }
    }
    int blocksRead = 0;
    if (!failed) {
        for (; blocksRead < 4; blocksRead++) {
            HGLOBAL *slot = blocks[blocksRead];
            if (!slot || !*slot)
                continue;
            *slot = GetLinkBlock(source);
            if (!*slot) {
                failed = true;
                break;
            }
            if (blocksRead == 2) {
                // The followed object's copy: none of the handles in it are ours.
                LockedBlock<ObjectRecord> o(*slot);
                if (o)
                    ZeroObjectHandles(o.get());
            }
        }
    }
    if (!failed)
        return 1;
    for (int k = 0; k < 3; k++) {
        if (k < namesRead)
            FreeStringHandle(names[k]);
        else
            *names[k] = 0;
    }
    for (int k = 0; k < 4; k++) {
        HGLOBAL *slot = blocks[k];
        if (!slot)
            continue;
        // Slots below blocksRead hold 0 or a block allocated here, so they can be freed. Later
        // slots may still hold markers and are only cleared, and the slot that failed was already
        // set to 0 by GetLinkBlock.
        if (k < blocksRead && *slot)
            GlobalFree(*slot);
        *slot = 0;
    }
    return -1;
}

// Every handle of an object record that no data follows becomes 0.
void ZeroObjectHandles(ObjectRecord *o) {
    // Fields are cleared and nothing is freed, because the values belong to the process that wrote
    // the file. The video part is touched only for video objects, as the kind decides how the
    // record's data is to be read.
    ZeroEffectSetNames(&o->effects);
    ObjectLinkRecord &l = o->link;
    l.focus.sound.fileName = l.reserved.sound.fileName = l.down.sound.fileName = 0;
    ClearSoundRunTime(&l.focus.sound);
    ClearSoundRunTime(&l.reserved.sound);
    ClearSoundRunTime(&l.down.sound);
    l.focus.block = l.reserved.block = l.down.block = l.up.hObj = 0;
    if (o->kind == ObjectVideo) {
        o->data.video.block.poster = 0;
        ClearVideoRunTime(&o->data.video.block);
    }
    o->firstChar = 0;
    o->next = 0;
}

// Releases what a read object owns: names, part and action blocks, characters, poster.
void ReleaseReadObject(HGLOBAL h) {
    {
        // The inner scope ends the lock before the block itself is freed.
        LockedBlock<ObjectRecord> o(h);
        if (o)
            FreeObjectRecordData(o.get());
    }
    GlobalFree(h);
}

// ---- Pages -----------------------------------------------------------------------------------------
} // namespace

// Forgets the window and the media interfaces without releasing them. It therefore fits copies for
// a file and records just read from one, not a video that still holds its graph.
void ClearVideoRunTime(VideoBlock *v) {
    v->state = 0;
    v->ownerWindow = 0;
    v->spareInterface = v->graph = v->mediaControl = v->mediaEvent = v->mediaPosition = v->videoWindow = 0;
}

// Moves the two markers out of the record and clears the fields, so that a later failure can pass
// the record to FreeObjectRecordData without a writer's value being taken for a handle. A marker
// counts only for the matching kind: firstChar in anything but a text gives 0, and no characters
// are then read for it.
void DetachReadObject(ObjectRecord *o, HGLOBAL *charMarker, HGLOBAL *posterMarker) {
    *charMarker = o->kind == ObjectText ? o->firstChar : 0;
    *posterMarker = o->kind == ObjectVideo ? o->data.video.block.poster : 0;
    o->next = 0;
    o->firstChar = 0;
    if (o->kind == ObjectVideo) {
        o->data.video.block.poster = 0;
        ClearVideoRunTime(&o->data.video.block);
    }
}

// The page record as written: +404 and the run-time words 0, handles as markers.
void PageBytesForFile(const PageRecord &page, PageRecord *out) {
    std::memcpy(out, &page, sizeof(PageRecord));
    out->backgroundSound.fileName = 0;
    ClearSoundRunTime(&out->backgroundSound);
    out->objectHead = MarkerOf(out->objectHead);
    out->animationPath = MarkerOf(out->animationPath);
    out->thumbnail = MarkerOf(out->thumbnail);
    NormaliseEffectSet(&out->effects);
}

namespace {

int PutPageRecord(const Sink &sink, const PageRecord *page) {
    if (!page)
        return 0;
    PageRecord bytes;
    PageBytesForFile(*page, &bytes);
    if (!sink.Put(&bytes, sizeof bytes))
        return 0;
    // The names come from the live page, since the copy holds markers where the handles were.
    // Replacement by package names is requested for streams and not for descriptors.
    return PutEffectSetNames(sink, &page->effects, sink.stream != nullptr);
}

// The record and its names; the object head, animation path and thumbnail fields keep the
// file's markers for the caller to replace.
int GetPageRecord(const Source &source, PageRecord *page) {
    if (!page)
        return 0;
    PageRecord bytes;
    if (!source.Get(&bytes, sizeof bytes))
        return 0;
    bytes.backgroundSound.fileName = 0;
    ClearSoundRunTime(&bytes.backgroundSound);
    if (GetEffectSetNames(source, &bytes.effects) < 0)
        return 0;
    // The caller's page is filled only once the record and its names have been read, so after a
    // failure it is unchanged and owns nothing new.
    std::memcpy(page, &bytes, sizeof bytes);
    return 1;
}

// ---- Play settings ---------------------------------------------------------------------------------
int GetDocPlaySettings(const Source &source, DocPlaySettings *settings, bool widen) {
    if (!settings)
        return 0;
    if (widen) {
        // The version 1.0 record has its own, smaller layout and must be read at that length, or
        // the page count behind it would be taken from the wrong place.
        uint8_t old[kDocPlaySettingsBytesV10];
        if (!source.Get(old, sizeof old))
            return 0;
        WidenOldPlaySettings(old, settings);
        return 1;
    }
    DocPlaySettings read;
    if (!source.Get(&read, sizeof read))
        return 0;
    *settings = read;
    return 1;
}

// ---- Posters -------------------------------------------------------------------------------------
bool PutPoster(const Sink &sink, const ObjectRecord &o) {
    const VideoBlock &v = o.data.video.block;
    LockedBlock<ImageRecord> picture(v.poster);
    if (!picture)
        return false;
    const KitBitmap &b = picture->bitmap;
    const int w = b.width, h = b.height, bytesPer = b.bitsPerPixel / 8;
    const auto *pixels = static_cast<const uint8_t *>(GlobalLock(b.pixels));
    if (!pixels)
        return false;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    bool ok = true;
    for (int y = 0; y < h && ok; y++) {
        // The file stores the top row first. For a bottom-up picture of 120 rows, output row 0
        // therefore comes from stored row 119.
        int sourceRow = b.viewPerspective == KIT_BOTTOM_LEFT ? h - 1 - y : y;
        const uint8_t *p = pixels + size_t(sourceRow) * size_t(b.bytesPerLine);
        for (int x = 0; x < w; x++, p += bytesPer) {
            // Each pixel becomes one 32-bit word with red in bits 16 to 23, whatever the source
            // order. The BGR bytes 0x10, 0x20, 0x30 give 0x302010, as do the RGB bytes 0x30, 0x20,
            // 0x10. The pointer advances by 3 or 4 bytes, so a fourth source byte is skipped and
            // the word's top byte is 0.
            uint32_t first = p[0], second = p[1], third = p[2];
            uint32_t r = b.colorOrder == KIT_ORDER_RGB ? first : third;
            uint32_t bl = b.colorOrder == KIT_ORDER_RGB ? third : first;
            row[size_t(x)] = (r << 16) | (second << 8) | bl;
        }
        ok = sink.Put(row.data(), row.size() * 4);
    }
    GlobalUnlock(b.pixels);
    return ok;
}

// A new poster block (an ImageRecord holding a 32-bit picture, top row first); 0 when the
// pixels are short or memory is.
HGLOBAL GetPoster(const Source &source, int w, int h) {
    if (w <= 0 || h <= 0 || w > kDocMaxPosterSide || h > kDocMaxPosterSide)
        return 0;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    // The dimensions come from the file, so the space they claim is compared with what is left
    // before memory is allocated: 160 x 120 needs 76,800 bytes. A source that cannot seek passes
    // this test and fails in the read if it is short.
    const long remaining = source.Remaining();
    if (remaining < 0 || static_cast<unsigned long>(remaining) < bytes)
        return 0;
    HGLOBAL pixels = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void *p = pixels ? GlobalLock(pixels) : nullptr;
    if (!p) {
        if (pixels)
            GlobalFree(pixels);
        return 0;
    }
    bool ok = source.Get(p, bytes);
    GlobalUnlock(pixels);
    HGLOBAL block = ok ? AllocRecordBlock<ImageRecord>() : 0;
    LockedBlock<ImageRecord> picture(block);
    if (!picture) {
        if (block)
            GlobalFree(block);
        // Until the image record holds the pixel handle nothing else owns it, so it has to be
        // freed separately here. The same path covers a short read, for which no image block was
        // allocated.
        GlobalFree(pixels);
        return 0;
    }
    std::memset(picture.get(), 0, sizeof(ImageRecord));
    picture->info.structSize = sizeof(KitFileInfo);
    picture->info.width = w;
    picture->info.height = h;
    picture->info.bitsPerPixel = 32;
    picture->info.frameCount = 1;
    KitBitmap &b = picture->bitmap;
    b.structSize = sizeof(KitBitmap);
    b.pixels = pixels;
    b.width = w;
    b.height = h;
    b.bitsPerPixel = 32;
    // The rows are unpadded, as PutPoster writes them; top-left view and BGR order below describe
    // that same layout.
    b.bytesPerLine = w * 4;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    return block;
}

// ---- Wait cursor ------------------------------------------------------------------------------------
struct WaitCursor {
    // Restores the cursor on whichever path leaves the scope. The two document readers close that
    // scope before they raise the content-limit dialog, so the wait cursor is gone by the time the
    // user has to choose.
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    ~WaitCursor() { SetCursor(previous); }
};

} // namespace

// ==== Header ==========================================================================================
int IsDocumentHeader(const DocFileHeader *header) {
    // Only the leading kDocProductCompareBytes are compared, so headers whose product text differs
    // behind them are accepted as well.
    return header && std::memcmp(header->product, kDocProductText, kDocProductCompareBytes) == 0 ? 1 : 0;
}

// Uses its own descriptor and a local header, so testing a file leaves the version globals and the
// open document's header alone.
int IsDocumentFile(const char *path) {
    if (!path)
        return 0;
    int fd = _open(path, O_RDONLY | O_BINARY);
    if (fd < 0)
        return 0;
    DocFileHeader header;
    bool ok = ReadAll(fd, &header, sizeof header);
    _close(fd);
    return ok && IsDocumentHeader(&header) ? 1 : 0;
}

int ReadDocumentHeader(int fd) {
    DocFileHeader header;
    if (!ReadAll(fd, &header, sizeof header) || !IsDocumentHeader(&header))
        return 0;
    // Flags, password and the unused bytes are kept for the next save of the edited document. In
    // animation mode or while play files are prepared they stay untouched, but the version globals
    // below are set in either case because the record readers depend on them.
    if (!AnimationMode && !PreparingPlayFiles) {
        OpenDocumentHeader.flags = header.flags;
        std::memcpy(OpenDocumentHeader.password, header.password, sizeof header.password);
        std::memcpy(OpenDocumentHeader.unused, header.unused, sizeof header.unused);
    }
    DocumentVersionMajor = header.versionMajor;
    DocumentVersionMinor = header.versionMinor;
    // Version 1.0 selects the old layout; 1.1, which BuildDocumentHeader writes, and 2.0 do not.
    DocumentOldLayout = header.versionMajor < 2 && header.versionMinor == 0;
    DocumentAnimationFile = (header.flags & kDocFlagAnimation) != 0;
    return 1;
}

void BuildDocumentHeader(DocFileHeader *header, uint32_t pageCount) {
    if (!header)
        return;
    // Cleared first so that bytes not set below are the same in each save.
    std::memset(header, 0, sizeof *header);
    std::memcpy(header->product, kDocProductText, sizeof header->product);
    header->versionMajor = 1;
    header->versionMinor = 1;
    header->pageCount = pageCount;
    header->colorDepth = 32;
    header->width = static_cast<uint16_t>(PageSize.cx);
    header->height = static_cast<uint16_t>(PageSize.cy);
    if (!AnimationMode) {
        // Of the opened header's flags only the password bit is carried over; its password and
        // unused bytes follow unchanged.
        header->flags = OpenDocumentHeader.flags & kDocFlagPassword;
        std::memcpy(header->password, OpenDocumentHeader.password, sizeof header->password);
        std::memcpy(header->unused, OpenDocumentHeader.unused, sizeof header->unused);
    }
}

// ==== Strings, names, link data ==========================================================================
int WriteOptionalString(HGLOBAL handle, int fd) {
    return PutOptionalString(Sink{fd, nullptr}, handle, false);
}
int ReadOptionalString(HGLOBAL *handle, int fd) {
    return GetOptionalString(Source{fd, nullptr}, handle);
}
int WriteEffectSetNames(const EffectSet *set, int fd) {
    return PutEffectSetNames(Sink{fd, nullptr}, set, false);
}
int ReadEffectSetNames(EffectSet *set, int fd) {
    return GetEffectSetNames(Source{fd, nullptr}, set);
}

int WriteLinkRecordData(const ObjectLinkRecord *link, int fd) {
    if (!link)
        return 0;
    Sink sink{fd, nullptr};
    if (!PutOptionalString(sink, link->focus.sound.fileName, false) ||
        !PutOptionalString(sink, link->reserved.sound.fileName, false) ||
        !PutOptionalString(sink, link->down.sound.fileName, false))
        return 0;
    // The same blocks the normalised record announces.
    if (BlockReadable(link->focus.block) && !PutLinkBlock(sink, link->focus.block, true))
        return 0;
    if (BlockReadable(link->reserved.block) && !PutLinkBlock(sink, link->reserved.block, true))
        return 0;
    if (OwnsActionBlock(*link) && BlockReadable(link->up.hObj) && !PutLinkBlock(sink, link->up.hObj, true))
        return 0;
    return 1;
}

int ReadLinkRecordData(ObjectLinkRecord *link, int fd) {
    return GetLinkRecordData(Source{fd, nullptr}, link, false);
}

// ==== Thumbnails, play settings, page records
// ===============================================================
namespace {

// The 98 x 74 block, zeros when the handle holds no thumbnail.
bool PutThumbnail(const Sink &sink, HGLOBAL handle) {
    if (handle && GlobalSize(handle) >= kThumbnailBytes) {
        if (const void *p = GlobalLock(handle)) {
            const bool ok = sink.Put(p, kThumbnailBytes);
            GlobalUnlock(handle);
            return ok;
        }
    }
    static const std::vector<uint8_t> zeros(kThumbnailBytes, 0);
    return sink.Put(zeros.data(), zeros.size());
}

} // namespace

int WriteThumbnail(HGLOBAL handle, int fd) {
    return PutThumbnail(Sink{fd, nullptr}, handle) ? 1 : 0;
}

// A page saved without a thumbnail still has its block of zeros in the file and gets a normal
// handle here. A result of 0 therefore means that the read or the allocation failed, and
// ReadPageFromFile gives up on the page.
HGLOBAL ReadThumbnail(int fd) {
    HGLOBAL h = GlobalAlloc(GHND, kThumbnailBytes);
    void *p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h)
            GlobalFree(h);
        return 0;
    }
    bool ok = ReadAll(fd, p, kThumbnailBytes);
    GlobalUnlock(h);
    if (!ok) {
        GlobalFree(h);
        return 0;
    }
    return h;
}

int WriteDocPlaySettings(int fd, const DocPlaySettings *settings) {
    return settings && WriteAll(fd, settings, sizeof *settings) ? 1 : 0;
}
int ReadDocPlaySettings(int fd, DocPlaySettings *settings) {
    // The layout follows the most recently read header, so a caller that reads another file in
    // between has to restore DocumentOldLayout, as CheckDocumentFile does.
    return GetDocPlaySettings(Source{fd, nullptr}, settings, DocumentOldLayout != 0);
}

int WritePageRecord(int fd, PageRecord *page) {
    return PutPageRecord(Sink{fd, nullptr}, page);
}
int ReadPageRecord(int fd, PageRecord *page) {
    return GetPageRecord(Source{fd, nullptr}, page);
}

// ==== Version 1.0 widening
// ===================================================================================
void WidenOldObjectRecord(const uint8_t *old, ObjectRecord *out) {
    auto *o = reinterpret_cast<uint8_t *>(out);
    // Fields that the old layout lacks have to read as 0, so the record is cleared before the old
    // ranges are moved to their new offsets. Bytes 224 and 225 are such a gap: the first range
    // ends at 223 and the next one starts at 226. The last range runs to byte 912 of the old
    // record and byte 1000 of the new one.
    std::memset(o, 0, sizeof(ObjectRecord));
    std::memcpy(o + 0, old + 0, 224);
    std::memcpy(o + 226, old + 224, 2);
    std::memcpy(o + 232, old + 232, 44);
    std::memcpy(o + 354, old + 276, 2);
    std::memcpy(o + 360, old + 284, 44);
    std::memcpy(o + 416, old + 328, 2);
    std::memcpy(o + 418, old + 330, 2);
    std::memcpy(o + 424, old + 336, 4);
    std::memcpy(o + 428, old + 340, 4);
    std::memcpy(o + 432, old + 344, 4);
    std::memcpy(o + 436, old + 348, 564);
}

void WidenOldPlaySettings(const uint8_t *old, DocPlaySettings *settings) {
    auto *s = reinterpret_cast<uint8_t *>(settings);
    std::memcpy(s + 0, old + 0, 8);
    std::memcpy(s + 8, old + 8, 12);
    std::memcpy(s + 1048, old + 20, 12);
    std::memcpy(s + 2088, old + 32, 12);
    std::memcpy(s + 3128, old + 44, 28);
}

// ==== Characters
// ============================================================================================
int WriteCharChain(HGLOBAL first, int fd) {
    HGLOBAL h = CharReadable(first) ? first : 0;
    for (int count = 0; h; count++) {
        CharAttrRecord copy;
        {
            LockedBlock<CharAttrRecord> c(h);
            if (!c)
                return 0;
            copy = *c;
        }
        // The successor is settled once and used for both the marker and the next step. A chain
        // that reaches the length limit or an unreadable block is therefore written with a proper
        // end, and the reader does not wait for a character that was not written.
        HGLOBAL next = (count + 1 < kMaxCharChainWalk && CharReadable(copy.next)) ? copy.next : 0;
        CharAttrRecord bytes = copy;
        NormaliseEffectSet(&bytes.effects);
        bytes.next = next ? kMarker : 0;
        // The record goes out with markers, but the names are fetched through the other copy,
        // which still has the live handles.
        if (!WriteAll(fd, &bytes, sizeof bytes) || !WriteEffectSetNames(&copy.effects, fd))
            return 0;
        h = next;
    }
    return 1;
}

// Replaces the marker in *target with a new chain. A marker of 0 means no characters and succeeds
// without reading. On failure the characters read so far stay linked from *target, and the caller
// has to free them; ReadObjectChain does so.
int ReadCharChain(HGLOBAL *target, int fd) {
    if (!target)
        return -1;
    if (!*target)
        return 1;
    *target = 0;
    HGLOBAL last = 0;
    for (int count = 0;; count++) {
        // The writer stops at the same number, so a chain that still announces more is damaged.
        // The limit also ends a loop that a file could otherwise prolong to its end.
        if (count >= kDocMaxCharsPerText)
            return -1;
        CharAttrRecord bytes;
        if (!ReadAll(fd, &bytes, sizeof bytes))
            return -1;
        const bool more = bytes.next != 0;
        bytes.next = 0;
        if (ReadEffectSetNames(&bytes.effects, fd) < 0)
            return -1;
        HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
        {
            LockedBlock<CharAttrRecord> c(h);
            if (!c) {
                if (h)
                    GlobalFree(h);
                // The names have been read but no chain block owns them yet, so they are released
                // here from the local record.
                FreeEffectSetSounds(&bytes.effects);
                return -1;
            }
            *c = bytes;
        }
        if (last) {
            LockedBlock<CharAttrRecord> prev(last);
            prev->next = h;
        } else {
            *target = h;
        }
        last = h;
        if (!more)
            return 1;
    }
}

// ==== Object chains
// ===========================================================================================
int WriteObjectChain(HGLOBAL head, int fd) {
    std::vector<HGLOBAL> chain = ChainHandles(head);
    // Handles mean nothing in another run, so a followed object is written as its position in this
    // chain, and ConvertFollowedObjectRefs deals with the positions once the page's chain has been
    // read.
    const std::unordered_map<HGLOBAL, uint32_t> positions = ChainPositions(chain);
    // The tail first: the reader pushes each object at the head.
    for (size_t i = chain.size(); i-- > 0;) {
        ObjectRecord live;
        {
            LockedBlock<ObjectRecord> o(chain[i]);
            if (!o)
                return 0;
            live = *o;
        }
        ObjectRecord bytes = live;
        NormaliseEffectSet(&bytes.effects);
        NormaliseLinkRecord(&bytes.link);
        // A reference to an object that is not in this chain cannot be expressed as a position and
        // is written as 0.
        const auto followed = live.link.down.block ? positions.find(live.link.down.block) : positions.end();
        bytes.link.down.block = followed != positions.end() ? followed->second : 0;
        // The marker says whether another record follows in the file, not in the chain. Objects A,
        // B, C are written as C, B, A with markers 1, 1, 0, and pushing each at the head restores
        // A, B, C.
        bytes.next = i != 0 ? kMarker : 0;
        // Decided once, then used for the marker here and for the characters below, so the two
        // cannot disagree; the poster is handled in the same way.
        const bool text = live.kind == ObjectText && CharReadable(live.firstChar);
        bytes.firstChar = text ? kMarker : 0;
        bool poster = false;
        if (live.kind == ObjectVideo) {
            poster = PosterWritable(live);
            bytes.data.video.block.poster = poster ? kMarker : 0;
            ClearVideoRunTime(&bytes.data.video.block);
        }
        if (!WriteAll(fd, &bytes, sizeof bytes) || !WriteEffectSetNames(&live.effects, fd) ||
            !WriteLinkRecordData(&live.link, fd))
            return 0;
        if (text && !WriteCharChain(live.firstChar, fd))
            return 0;
        if (poster && !PutPoster(Sink{fd, nullptr}, live))
            return 0;
    }
    return 1;
}

// Returns the objects read before any failure, so a head that is not 0 does not mean success.
// *complete becomes 1 only when a record that announces no successor has been taken in; the caller
// must check it and owns the returned chain in both cases.
HGLOBAL ReadObjectChain(int fd, int *complete) {
    if (complete)
        *complete = 0;
    HGLOBAL head = 0;
    const size_t recordBytes = DocumentOldLayout ? kDocObjectBytesV10 : kDocObjectBytes;
    for (int count = 0; count < kDocMaxObjectsPerPage; count++) {
        ObjectRecord o;
        if (DocumentOldLayout) {
            uint8_t old[kDocObjectBytesV10];
            if (!ReadAll(fd, old, recordBytes))
                return head;
            WidenOldObjectRecord(old, &o);
        } else if (!ReadAll(fd, &o, sizeof o)) {
            return head;
        }
        const bool more = o.next != 0;
        HGLOBAL charMarker = 0, posterMarker = 0;
        // Done before the first read that can fail, because the clean-up paths below would
        // otherwise find the writer's values in the handle fields.
        DetachReadObject(&o, &charMarker, &posterMarker);
        if (ReadEffectSetNames(&o.effects, fd) < 0) {
            return head;
        }
        if (ReadLinkRecordData(&o.link, fd) < 0) {
            // A failed link read has already released its own names and blocks, so just the effect
            // set's names are left to free.
            FreeEffectSetSounds(&o.effects);
            return head;
        }
        // Only program and sound actions own a block; any other is dropped.
        if (o.link.up.hObj && !OwnsActionBlock(o.link)) {
            FreeLinkBlock(o.link.up.hObj);
            o.link.up.hObj = 0;
        }
        HGLOBAL h = AllocRecordBlock<ObjectRecord>();
        {
            LockedBlock<ObjectRecord> block(h);
            if (!block) {
                if (h)
                    GlobalFree(h);
                FreeObjectRecordData(&o);
                return head;
            }
            *block = o;
        }
        bool ok = true;
        switch (o.kind) {
        case ObjectText:
            if (charMarker) {
                LockedBlock<ObjectRecord> block(h);
                // ReadCharChain works on a local variable, and the object receives the chain only
                // when it is whole. ReleaseReadObject then finds firstChar at 0 after a failure,
                // and the partial chain is freed just once.
                HGLOBAL chars = charMarker;
                ok = ReadCharChain(&chars, fd) > 0;
                // A short text releases the characters read before the short one.
                if (!ok)
                    FreeCharChain(chars);
                else
                    block->firstChar = chars;
            }
            break;
        case ObjectImage:
        case ObjectShapeA:
        case ObjectShapeB:
            break;
        case ObjectVideo:
            if (posterMarker) {
                LockedBlock<ObjectRecord> block(h);
                HGLOBAL poster = GetPoster(Source{fd, nullptr}, block->data.video.block.posterWidth,
                                           block->data.video.block.posterHeight);
                ok = poster != 0;
                block->data.video.block.poster = poster;
            }
            break;
        default:
            // What follows an unknown kind has no known length, so the next record could not be
            // found.
            ok = false; // an unknown kind ends the chain
            break;
        }
        if (!ok) {
            // The object has not been linked yet, so releasing it leaves the chain built so far
            // intact.
            ReleaseReadObject(h);
            return head;
        }
        {
            LockedBlock<ObjectRecord> block(h);
            block->next = head;
        }
        head = h;
        if (!more) {
            if (complete)
                *complete = 1;
            return head;
        }
    }
    return head;
}

// ==== Page blocks
// ================================================================================================
int WritePageToFile(const PageRecord &page, int fd) {
    // A shallow copy is enough to change the markers: it shares the live page's handles, and
    // nothing in this function frees them.
    PageRecord p = page;
    // Animation pages keep no path in files; the thumbnail always follows, so its handle says
    // nothing.
    if (AnimationMode)
        p.animationPath = 0;
    p.thumbnail = 0;
    if (!WritePageRecord(fd, &p))
        return 0;
    if (!WriteThumbnail(page.thumbnail, fd))
        return 0;
    // The test looks at the changed copy and not at the page, so in animation mode the path is
    // neither announced in the record nor written.
    if (p.animationPath && !WriteOptionalString(p.animationPath, fd))
        return 0;
    if (p.objectHead && !WriteObjectChain(p.objectHead, fd))
        return 0;
    return 1;
}

int ReadPageFromFile(PageRecord *target, int fd) {
    if (!target)
        return -1;
    PageRecord page;
    if (!ReadPageRecord(fd, &page)) {
        return -1;
    }
    // The fields are cleared before anything further can fail, since FreePageContents would take a
    // marker for a live handle.
    HGLOBAL pathMarker = page.animationPath;
    HGLOBAL chainMarker = page.objectHead;
    page.animationPath = 0;
    page.objectHead = 0;
    page.thumbnail = ReadThumbnail(fd);
    bool ok = page.thumbnail != 0;
    if (ok && pathMarker) {
        HGLOBAL path = pathMarker;
        ok = ReadOptionalString(&path, fd) > 0;
        page.animationPath = path;
    }
    if (ok && chainMarker) {
        int complete = 0;
        page.objectHead = ReadObjectChain(fd, &complete);
        // A chain cut short leaves the file out of step: the page is not taken.
        ok = complete != 0;
        if (ok)
            ConvertFollowedObjectRefs(page.objectHead, 0);
    }
    if (!ok) {
        FreePageContents(&page);
        // A failure after the record was read still overwrites the target, with the page as
        // FreePageContents left it. If the record itself could not be read, the target is
        // untouched.
        std::memcpy(target, &page, sizeof page);
        return -1;
    }
    std::memcpy(target, &page, sizeof page);
    PageModified = 1;
    return 1;
}

// ==== Whole documents
// ==============================================================================================
int WriteDocumentFile(int fd) {
    WaitCursor wait;
    // The save commands store the working page before they count pages; one still marked
    // modified is stored here. The stored pages themselves are only read.
    CommitEditedPage(CurrentPageNumber);
    const int n = GetPageCount();
    // The count can leave out a fresh blank last page, so the current page may lie one behind it;
    // the saved number is held within the pages that are written.
    if (CurrentPageNumber > n)
        DocumentSettings.currentPage = static_cast<uint16_t>(n);

    DocFileHeader header;
    BuildDocumentHeader(&header, static_cast<uint32_t>(n));
    bool ok = WriteAll(fd, &header, sizeof header);

    if (ok) {
        // Handles are turned into markers in a copy, while the names are written from
        // DocumentSettings itself, whose handles are still live.
        DocSettingsRecord settings = DocumentSettings;
        PageRecord &d = settings.defaultPage;
        // Only the default effect set's names follow the settings.
        d.objectHead = d.animationPath = d.thumbnail = 0;
        d.backgroundSound.fileName = 0;
        ClearSoundRunTime(&d.backgroundSound);
        NormaliseEffectSet(&d.effects);
        uint32_t count = static_cast<uint32_t>(n);
        ok = WriteAll(fd, &settings, sizeof settings) &&
             WriteEffectSetNames(&DocumentSettings.defaultPage.effects, fd) &&
             WriteDocPlaySettings(fd, &DocumentPlaySettings) && WriteAll(fd, &count, sizeof count);
    }

    const bool progress = n >= 100;
    if (ok && progress)
        ShowPageProgressBar(MainWindow, 1, n, -1, -1);
    // While this is set, the stream functions for link records leave out the followed object's
    // block. The loop ends through ok instead of returning, so the flag is reset and the progress
    // bar closed after a failure too.
    BulkTransferFlag = 1;
    for (int i = 1; ok && i <= n; i++) {
        if (progress)
            UpdatePageProgressBar(i);
        PageRecord page;
        ok = PageListGetPageRaw(&PageStore, &page, i) && WritePageToFile(page, fd);
    }
    BulkTransferFlag = 0;
    if (progress)
        ClosePageProgressBar();
    if (!ok)
        return 0;
    // The modified marks are cleared only after the last page has been written; a failed save
    // leaves them as they were.
    DocumentModified = 0;
    PageModified = 0;
    if (EditCanvasWindow)
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
    return 1;
}

namespace {

// The settings record of a file, read and checked; the effect set's names read as well.
bool ReadFileSettings(int fd, DocSettingsRecord *settings) {
    if (!ReadAll(fd, settings, sizeof *settings))
        return false;
    PageRecord &d = settings->defaultPage;
    // None of these is followed by data in the settings, so values that a file may hold there are
    // discarded.
    d.objectHead = d.animationPath = d.thumbnail = 0;
    d.backgroundSound.fileName = 0;
    ClearSoundRunTime(&d.backgroundSound);
    return ReadEffectSetNames(&d.effects, fd) > 0;
}

// The page count of a file. Pages are read one at a time, so a count the file cannot hold
// only ends the reading at its end; a count beyond any document is damage.
bool ReadPageCount(int fd, uint32_t *n) {
    return ReadAll(fd, n, sizeof *n) && *n <= kDocMaxPages;
}

// Puts a page read from a file over page i of the store, which is a blank page made for it.
bool StoreReadPage(PageRecord *page, int i) {
    // Takes over the page's contents: when the blank cannot be fetched they are freed here, so the
    // caller does not free them after a failure.
    PageRecord blank;
    if (!PageListGetPageRaw(&PageStore, &blank, i)) {
        FreePageContents(page);
        return false;
    }
    // The blank's default sound names and thumbnail are its own: release them before the
    // read page takes the node.
    FreePageContents(&blank);
    FreeSound(&blank.backgroundSound);
    return PageListPutPageRaw(&PageStore, page, i) != 0;
}

void FinishRead(HWND) {
    if (EditCanvasWindow)
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
}

} // namespace

// Reads on from just behind the header, so ReadDocumentHeader must have run on this descriptor,
// and the store must already have a blank page 1 to fill. Returns 1 when everything was read.
// After a failure the pages stored so far remain, a valid current page is still chosen, and the
// content-limit dialog is raised.
int ReadDocumentFile(HWND owner, int fd) {
    bool ok;
    uint32_t n = 0;
    {
        WaitCursor wait;
        DocSettingsRecord file;
        ok = ReadFileSettings(fd, &file);
        if (ok) {
            // Only the current page, two attributes and the effect set are taken from the file's
            // settings; the other fields keep their present values.
            DocumentSettings.currentPage = file.currentPage;
            DocumentSettings.defaultPage.attr52 = file.defaultPage.attr52;
            DocumentSettings.defaultPage.attr54 = file.defaultPage.attr54;
            // The old names are released before the assignment below overwrites their handles.
            FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
            // The names just read pass to the document's set.
            DocumentSettings.defaultPage.effects = file.defaultPage.effects;
        }
        static const int16_t kDefaultTenths[3] = {20, 0, 20};
        for (int k = 0; k < 3; k++) {
            EffectTimingRecord &t = DocumentSettings.defaultPage.timing[k];
            // Timings still in default mode are made explicit with the values 20, 0 and 20; a
            // timing in any other mode keeps its value.
            if (t.mode == TimingDefault) {
                t.mode = TimingDefine;
                t.value = kDefaultTenths[k];
            }
        }
        ok = ok && ReadDocPlaySettings(fd, &DocumentPlaySettings) && ReadPageCount(fd, &n);

        const bool progress = ok && n >= 100;
        if (progress)
            ShowPageProgressBar(MainWindow, 1, static_cast<int>(n), -1, -1);
        BulkTransferFlag = 1;
        for (uint32_t i = 1; ok && i <= n; i++) {
            if (progress)
                UpdatePageProgressBar(static_cast<int>(i));
            PageRecord page;
            // Each page fills the blank at its own number, and a new blank is added behind it
            // while more are to come. For three pages that is fill 1, insert, fill 2, insert, fill
            // 3, so no spare blank is left over.
            ok = ReadPageFromFile(&page, fd) > 0 && StoreReadPage(&page, static_cast<int>(i));
            if (ok && i < n)
                ok = InsertBlankPage(&PageStore, static_cast<int>(i)) != 0;
        }
        BulkTransferFlag = 0;
        if (progress)
            ClosePageProgressBar();
        // The count leaves out a fresh blank last page, so a document that ends in blank pages
        // gets one more behind them: it shows as many pages as were saved.
        if (ok && n > 0 && GetPageCount() < static_cast<int>(n))
            InsertBlankPage(&PageStore, static_cast<int>(n));

        const int count = GetPageCount();
        int current = DocumentSettings.currentPage;
        // The upper bound comes first, so that a count of 0 still ends at page 1.
        if (current > count)
            current = count;
        if (current < 1)
            current = 1;
        CurrentPageNumber = current;
        PageListGetPage(&PageStore, &CurrentPage, CurrentPageNumber);
        UpdateSelectionBounds();
    }
    if (!ok)
        HandlePageReadOverflow();
    FinishRead(owner);
    return ok ? 1 : 0;
}

// A trial run through the same readers: each page is read and freed again, and the page store is
// left alone. A pageLimit of 0 means no limit beyond the one in ReadPageCount. The version globals
// are borrowed for the run and put back on the common way out, which failures after the opening
// also take.
int CheckDocumentFile(const char *path, uint32_t pageLimit) {
    if (!path || !path[0])
        return 0;
    const int fd = _open(path, O_RDONLY | O_BINARY);
    if (fd < 0)
        return 0;
    // The header's version words steer the record readers; the open document keeps its own.
    const int major = DocumentVersionMajor, minor = DocumentVersionMinor;
    const int oldLayout = DocumentOldLayout, animationFile = DocumentAnimationFile;
    DocFileHeader header;
    bool ok = ReadAll(fd, &header, sizeof header) && IsDocumentHeader(&header);
    if (ok) {
        DocumentVersionMajor = header.versionMajor;
        DocumentVersionMinor = header.versionMinor;
        DocumentOldLayout = header.versionMajor < 2 && header.versionMinor == 0;
        DocumentAnimationFile = (header.flags & kDocFlagAnimation) != 0;
    }
    if (ok) {
        DocSettingsRecord file;
        ok = ReadAll(fd, &file, sizeof file);
        if (ok) {
            PageRecord &d = file.defaultPage;
            d.objectHead = d.animationPath = d.thumbnail = 0;
            d.backgroundSound.fileName = 0;
            ClearSoundRunTime(&d.backgroundSound);
            ok = ReadEffectSetNames(&d.effects, fd) > 0;
            FreeEffectSetSounds(&d.effects);
        }
    }
    DocPlaySettings play;
    uint32_t n = 0;
    ok = ok && ReadDocPlaySettings(fd, &play) && ReadPageCount(fd, &n) && (pageLimit == 0 || n <= pageLimit);
    for (uint32_t i = 1; ok && i <= n; i++) {
        PageRecord page;
        ok = ReadPageFromFile(&page, fd) > 0;
        if (ok) {
            FreePageContents(&page);
            // The background sound is freed in a step of its own next to FreePageContents, as
            // StoreReadPage does for its blank page.
            FreeSound(&page.backgroundSound);
        }
    }
    _close(fd);
    DocumentVersionMajor = major;
    DocumentVersionMinor = minor;
    DocumentOldLayout = oldLayout;
    DocumentAnimationFile = animationFile;
    return ok ? 1 : 0;
}

// Puts the file's pages in front of the current page and moves the current number along. With page
// 3 current and two pages in the file, they become pages 3 and 4, and the number ends at 5, the
// page that was 3 before. Like ReadDocumentFile it starts just behind the header. Pages inserted
// before a failure stay in the document.
int InsertDocumentPages(HWND owner, int fd) {
    bool ok;
    uint32_t n = 0;
    {
        WaitCursor wait;
        DocSettingsRecord file;
        // The file's play settings have to be read to get past them, but they go into a local copy
        // so that the open document keeps its own. The default effect names are read and freed for
        // the same reason.
        DocPlaySettings play = DocumentPlaySettings;
        ok = ReadFileSettings(fd, &file);
        if (ok)
            FreeEffectSetSounds(&file.defaultPage.effects);
        ok = ok && ReadDocPlaySettings(fd, &play) && ReadPageCount(fd, &n);
        // Tested before the first insertion, so a refusal leaves the document unchanged. The sum
        // is made in a wider type so that a large count cannot overflow it.
        if (ok && AnimationMode && GetPageCount() + static_cast<long long>(n) > kAnimationPageLimit) {
            ShowPageLimitWarning();
            return 0;
        }
        const bool progress = ok && n >= 100;
        if (progress)
            ShowPageProgressBar(MainWindow, 1, static_cast<int>(n), -1, -1);
        BulkTransferFlag = 1;
        for (uint32_t i = 1; ok && i <= n; i++) {
            if (progress)
                UpdatePageProgressBar(static_cast<int>(i));
            PageRecord page;
            // StoreReadPage owns the page once it is called; until then a failed insertion has to
            // free it here.
            ok = ReadPageFromFile(&page, fd) > 0;
            if (!ok)
                break;
            // The blank page is made only for a page that was read, so a failure leaves none.
            if (!InsertBlankPage(&PageStore, CurrentPageNumber - 1)) {
                FreePageContents(&page);
                ok = false;
                break;
            }
            ok = StoreReadPage(&page, CurrentPageNumber);
            if (ok)
                CurrentPageNumber++;
        }
        BulkTransferFlag = 0;
        if (progress)
            ClosePageProgressBar();
    }
    if (!ok)
        HandlePageReadOverflow();
    FinishRead(owner);
    return ok ? 1 : 0;
}

// ==== The content-limit dialog
// ======================================================================================
namespace {

const DialogItemTemplate kGlobalExitItems[] = {
    {"STATIC",
     "Please click \"Save and Exit\" to save this file now, \nthen restart the program \nand create a new "
     "file to continue editing.",
     SS_LEFT, 0, 12, 10, 216, 34, -1},
    {"BUTTON", "Save and Exit", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 40, 52, 64, 14, kGlobalExitSaveId},
    {"BUTTON", "Cancel and Exit", WS_TABSTOP | BS_PUSHBUTTON, 0, 136, 52, 64, 14, kGlobalExitCancelId},
};

const DialogTemplateDef kGlobalExitTemplate =
    ProgramDialogTemplate("DLG_GLOBAL_EXIT", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION, 240, 76,
                          "WARNING!  FILE CONTENT LIMIT EXCEEDED!", kGlobalExitItems);

} // namespace

INT_PTR GlobalExitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kGlobalExitSaveId || LOWORD(wParam) == kGlobalExitCancelId) {
            // The button's id becomes the result of DialogBoxParamA, from which
            // HandlePageReadOverflow chooses between saving and closing.
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // There is no way past this box but its two buttons.
        return TRUE;
    }
    return FALSE;
}

void HandlePageReadOverflow() {
    // The flag is set below and not reset here, so while it stays set further failed reads return
    // without another dialog.
    if (ContentLimitDialogShown)
        return;
    ContentLimitDialogShown = 1;
    RegisterDialogTemplate(&kGlobalExitTemplate);
    HCURSOR previous = GetCursor();
    INT_PTR choice = DialogBoxParamA(ProgramInstance, "DLG_GLOBAL_EXIT", MainWindow, GlobalExitDialogProc, 0);
    if (choice == kGlobalExitSaveId) {
        // Tells the Save As command that the program is to end after the save. If the flag is
        // still set when the command returns, no exit was started there, and it is cleared before
        // the window is asked to close.
        ExitAfterSave = 1;
        FileSaveAsCommand();
        // Save As closes the program itself once it has written; cancelled, it is closed here.
        if (ExitAfterSave) {
            ExitAfterSave = 0;
            if (MainWindow)
                PostMessageA(MainWindow, WM_CLOSE, 0, 0);
        }
    } else if (choice == kGlobalExitCancelId) {
        // Posted and not sent, so the command that led here can return before the main window
        // handles the close.
        if (MainWindow)
            PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    }
    if (EditCanvasWindow)
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
    SetCursor(previous);
}

void CloseOpenDocumentFile() {
    if (OpenDocumentFd >= 0)
        _close(OpenDocumentFd);
    // With -1 stored, a second call closes nothing; otherwise it could close a descriptor that has
    // since been given to another file.
    OpenDocumentFd = -1;
}

// ==== Record streams
// ===============================================================================================
int WriteStringHandleToStream(HGLOBAL handle, FILE *stream) {
    if (!stream)
        return 0;
    // Streams ask for package names, so in package mode the registered resource name may be
    // written in place of the path; WriteOptionalString keeps the original.
    return PutOptionalString(Sink{-1, stream}, handle, true);
}

int ReadOptionalStringStream(HGLOBAL *handle, FILE *stream) {
    if (!stream) {
        // Without a stream the marker cannot be exchanged for a string, so it is cleared and the
        // caller is not left with a value that looks like a handle.
        if (handle)
            *handle = 0;
        return -1;
    }
    return GetOptionalString(Source{-1, stream}, handle);
}

int WriteEffectSetNamesStream(const EffectSet *set, FILE *stream) {
    return stream ? PutEffectSetNames(Sink{-1, stream}, set, true) : 0;
}

int ReadEffectSetNamesStream(EffectSet *set, FILE *stream) {
    if (!stream) {
        if (set)
            ZeroEffectSetNames(set);
        return -1;
    }
    return GetEffectSetNames(Source{-1, stream}, set);
}

int WriteLinkRecordStream(ObjectLinkRecord *link, FILE *stream) {
    if (!link || !stream)
        return 0;
    Sink sink{-1, stream};
    if (!PutOptionalString(sink, link->focus.sound.fileName, true) ||
        !PutOptionalString(sink, link->reserved.sound.fileName, true) ||
        !PutOptionalString(sink, link->down.sound.fileName, true))
        return 0;
    // Every non-zero handle is followed by its block (zeros when it cannot be read), so the
    // stream stays in step with the record the caller wrote.
    if (link->focus.block && !PutLinkBlock(sink, link->focus.block, false))
        return 0;
    if (link->reserved.block && !PutLinkBlock(sink, link->reserved.block, false))
        return 0;
    // The followed object's block is written only outside bulk transfers, and ReadLinkRecordStream
    // makes the same choice. BulkTransferFlag must therefore have the same value for writing and
    // reading, or the two sides are one block apart.
    if (!BulkTransferFlag && link->down.block && !PutLinkBlock(sink, link->down.block, false))
        return 0;
    // For a sound action the name handle inside the block is cleared before writing. Other actions
    // keep theirs in the bytes, and SanitiseLinkBlock discards it on reading.
    if (link->up.hObj && !PutLinkBlock(sink, link->up.hObj, link->up.uType == LinkSound))
        return 0;
    return 1;
}

int ReadLinkRecordStream(ObjectLinkRecord *link, FILE *stream) {
    if (!link || !stream)
        return -1;
    return GetLinkRecordData(Source{-1, stream}, link, !BulkTransferFlag);
}

int WritePageRecordStream(FILE *stream, PageRecord *page) {
    return stream ? PutPageRecord(Sink{-1, stream}, page) : 0;
}

int ReadPageRecordStream(FILE *stream, PageRecord *page) {
    return stream ? GetPageRecord(Source{-1, stream}, page) : 0;
}

int WriteDocPlaySettingsStream(FILE *stream, const DocPlaySettings *settings) {
    return stream && settings && StreamWriteAll(stream, settings, sizeof *settings) ? 1 : 0;
}

int ReadDocPlaySettingsStream(FILE *stream, DocPlaySettings *settings) {
    if (!stream)
        return 0;
    // While playing, the settings are read at full size even if the last header named the old
    // layout.
    return GetDocPlaySettings(Source{-1, stream}, settings, DocumentOldLayout && !PlayingFlag);
}

int WriteThumbnailStream(HGLOBAL handle, FILE *stream) {
    return stream && PutThumbnail(Sink{-1, stream}, handle) ? 1 : 0;
}

// Gives a caller that writes the object record itself the same test that WritePosterStream
// applies, so its marker can agree with whether pixels follow.
int PosterWritableForFile(const ObjectRecord *object) {
    return object && object->kind == ObjectVideo && PosterWritable(*object) ? 1 : 0;
}

int WritePosterStream(FILE *stream, const ObjectRecord *object) {
    if (!stream || !PosterWritableForFile(object))
        return 0;
    return PutPoster(Sink{-1, stream}, *object) ? 1 : 0;
}

HGLOBAL ReadPosterStream(FILE *stream, int width, int height) {
    // The stream holds no dimensions for the picture; they have to come from the object's record,
    // which must be read first.
    return stream ? GetPoster(Source{-1, stream}, width, height) : 0;
}
