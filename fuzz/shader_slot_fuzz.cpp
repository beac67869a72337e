// Preset library slots: the first byte picks the kind, the second how the files are damaged
// (bit 0 cuts the library after the slot, bit 1 spoils its header text, bit 2 cuts the sound
// file), the rest is slot 3's bytes followed by its sound slot. Whatever the bytes, a read
// either refuses (record untouched) or gives paths and sound names that end inside their
// fields, and the record it fills can be released.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "fuzz/fuzz_input.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"

namespace {

// Plants the input in one slot of a preset library, damages the files as asked and reads the slot
// back with the reader of its kind. The library files stay in one temporary folder for the whole
// process; a kind's library is built empty on first use and again after damage, while other runs
// only overwrite the slot. A refused read must leave the record byte for byte as it was. An
// accepted one has its strings and links checked before its data is released.
constexpr int kSlot = 3;

struct Folder {
    std::string path;
    // True while a kind's files still have their full length and header; clearing it makes the
    // next input of that kind rebuild them.
    bool whole[kShaderKindCount] = {};
    Folder() {
        const char *dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_shaderslot_XXXXXX";
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // buffer.
        if (!mkdtemp(path.data()))
            std::abort();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void Patch(const char *path, size_t offset, const uint8_t *bytes, size_t count) {
    // "r+b" keeps the rest of the file, where "wb" would empty it; the file must already exist.
    FILE *f = std::fopen(path, "r+b");
    if (!f)
        std::abort();
    std::fseek(f, long(offset), SEEK_SET);
    if (count && std::fwrite(bytes, 1, count, f) != count)
        std::abort();
    std::fclose(f);
}

bool EndsInside(const char *field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

// A zero handle means no sound. Otherwise the name's block must be 1 to 256 bytes long with a
// closing zero inside it.
void CheckSound(const SoundRecord &s) {
    if (!s.fileName)
        return;
    const size_t size = GlobalSize(s.fileName);
    const char *text = static_cast<const char *>(GlobalLock(s.fileName));
    if (!text || size == 0 || size > 256 || !EndsInside(text, size))
        __builtin_trap();
    GlobalUnlock(s.fileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    static Folder folder;
    if (size < 2)
        return 0;
    const ShaderKind kind = ShaderKind(data[0] % kShaderKindCount);
    const uint8_t damage = data[1];
    data += 2;
    size -= 2;
    const ShaderKindInfo &k = ShaderKindOf(kind);
    // The kind's current library is ours for this input only.
    struct CurrentPath {
        char *path;
        char saved[256];
        CurrentPath(char *current, const std::string &ours) : path(current) {
            std::memcpy(saved, path, sizeof saved);
            std::snprintf(path, 256, "%s", ours.c_str());
        }
        // Runs on every return, including the early one for a refused read, so the kind's path
        // never keeps pointing into this folder.
        ~CurrentPath() { std::memcpy(path, saved, sizeof saved); }
    } current(k.currentPath, folder.path + "/LIB." + k.extension);
    const char *library = k.currentPath;
    char sounds[256] = {};
    const bool hasSounds = ShaderSoundPath(kind, library, sounds);
    if (!folder.whole[kind]) {
        FILE *f = std::fopen(library, "wb");
        if (!f)
            std::abort();
        WriteEmptyShaderLibrary(kind, 0, f);
        std::fclose(f);
        folder.whole[kind] = true;
    }
    // Slots have a fixed size and follow the header, so slots 0, 1 and 2 are skipped.
    const size_t slotAt = ShaderHeaderBytes(kind) + size_t(kSlot) * k.slotBytes;
    std::vector<uint8_t> slot(k.slotBytes, 0), soundSlot(768, 0);
    // A short input leaves the remainder zero, and both slots are written in full each run, so no
    // bytes of an earlier input survive. With a 1000-byte slot, an input of 1100 bytes puts its
    // last 100 at the start of the sound slot.
    std::memcpy(slot.data(), data, std::min(size, slot.size()));
    if (size > slot.size())
        std::memcpy(soundSlot.data(), data + slot.size(), std::min(size - slot.size(), soundSlot.size()));
    Patch(library, slotAt, slot.data(), slot.size());
    // Sound slot 3 starts at 256 + 3 * 768 = 2560.
    if (hasSounds)
        Patch(sounds, 256 + size_t(kSlot) * 768, soundSlot.data(), soundSlot.size());
    if (damage & 1) {
        // An input shorter than the slot cuts the file inside it; a longer one keeps slot 3 whole
        // and loses only what follows.
        std::filesystem::resize_file(library, slotAt + std::min(size, slot.size()));
        folder.whole[kind] = false;
    }
    if (damage & 2) {
        const uint8_t spoiled[4] = {'X', 'X', 'X', 'X'};
        Patch(library, 0, spoiled, sizeof spoiled);
        folder.whole[kind] = false;
    }
    if ((damage & 4) && hasSounds) {
        // Leaves 100 of the sound slot's 768 bytes, ending the file at 2660.
        std::filesystem::resize_file(sounds, 256 + size_t(kSlot) * 768 + 100);
        folder.whole[kind] = false;
    }

    // The 0xA5 fill makes a stray write by a refused read show up. Kinds with data to free start
    // from zeros instead, since the fill would look like live handles.
    std::vector<uint8_t> record(k.recordBytes, 0xA5);
    if (k.frees != 0)
        std::memset(record.data(), 0, record.size()); // a record the read may release
    const std::vector<uint8_t> before = record;
    std::vector<uint32_t> thumb(size_t(k.thumbWidth) * k.thumbHeight);
    int16_t placement[4] = {};
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueMessageBoxAnswer(IDOK); // the background's placement is read again on its own
    int read = 0;
    switch (kind) {
    case kShaderClipArt:
        read = ReadClipArtShaderWithThumbnail(kSlot, reinterpret_cast<ObjectRecord *>(record.data()),
                                              thumb.data());
        break;
    case kShaderColor:
        read = ReadColorShaderWithThumbnail(kSlot, reinterpret_cast<ColorFillRecord *>(record.data()),
                                            thumb.data());
        break;
    case kShaderFont:
        read = ReadFontShaderWithThumbnail(kSlot, reinterpret_cast<CharAttrRecord *>(record.data()),
                                           thumb.data());
        break;
    case kShaderShape:
        read = ReadShapeShaderWithThumbnail(kSlot, reinterpret_cast<ObjectRecord *>(record.data()),
                                            thumb.data());
        break;
    case kShaderTexture:
        read = ReadTextureShaderWithThumbnail(kSlot, reinterpret_cast<ImageFillRecord *>(record.data()),
                                              thumb.data());
        break;
    case kShaderBackground:
        read = ReadBackgroundShaderWithThumbnail(kSlot, reinterpret_cast<ImageFillRecord *>(record.data()),
                                                 thumb.data(), placement);
        // Reading the placement alone must succeed or fail just as the full read of the same slot
        // did.
        if (read != ReadBackgroundShaderPlacement(kSlot, placement))
            __builtin_trap();
        break;
    default:
        read = ReadVideoShaderWithThumbnail(kSlot, reinterpret_cast<ObjectRecord *>(record.data()),
                                            thumb.data());
        break;
    }
    // Drops answers no box used, so they can't reach the next input.
    TestResetDialogHooks();
    if (!read) {
        if (record != before)
            __builtin_trap();
        return 0;
    }
    // A negative offset means the kind's record has no such field.
    if (k.rehomeOffset >= 0 &&
        !EndsInside(reinterpret_cast<const char *>(record.data() + k.rehomeOffset), 256))
        __builtin_trap();
    if (k.effectsOffset >= 0) {
        const auto *e = reinterpret_cast<const EffectSet *>(record.data() + k.effectsOffset);
        CheckSound(e->in.sound);
        CheckSound(e->active.sound);
        CheckSound(e->out.sound);
    }
    if (k.frees == 1) {
        const auto *o = reinterpret_cast<const ObjectRecord *>(record.data());
        // The slot's bytes can put anything in these links, so an accepted record must come back
        // with them cleared, tied to no other object. This is checked before the release, while
        // the record is still intact.
        if (o->next || o->firstChar || o->link.up.hObj || o->link.focus.block || o->link.reserved.block)
            __builtin_trap();
        FreeObjectRecordData(reinterpret_cast<ObjectRecord *>(record.data()));
    } else if (k.frees == 2) {
        FreeCharAttrSounds(reinterpret_cast<CharAttrRecord *>(record.data()));
    }
    return 0;
}
