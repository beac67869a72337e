// Sound slots: one sound attachment with its own file-name string.
#include <cstring>

#include "core/document/record_ops.h"
#include "platform/kernel/memory.h"

void InitSoundRecord(SoundRecord *slot) {
    if (slot)
        std::memset(slot, 0, sizeof(*slot));
}

int CopySoundSlot(SoundRecord *target, const SoundRecord *source) {
    if (!target || !source)
        return 0;
    if (target == source) {
        // A slot copied onto itself must not end up sharing (or losing) its name.
        return source->fileName ? 1 : 0;
    }
    HGLOBAL name = source->fileName; // the source keeps its handle whatever happens
    std::memcpy(target, source, sizeof(*target));
    target->reader = 0;
    target->buffer = 0;
    target->fileName = 0;
    if (!name)
        return 0;
    return DuplicateStringHandle(&target->fileName, &name);
}

int ReplaceSoundSlot(SoundRecord *target, const SoundRecord *source) {
    if (!target || !source || target == source)
        return 0;
    FreeSound(target);
    return CopySoundSlot(target, source);
}

void SetSoundSlotFileName(SoundRecord *slot, const char *fileName) {
    if (!slot)
        return;
    FreeSound(slot);
    if (fileName && fileName[0]) {
        if (SetStringHandle(&slot->fileName, fileName))
            slot->loaded = 1;
    }
}
