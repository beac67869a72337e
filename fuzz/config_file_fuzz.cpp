// The configuration file SYS\KELMORA.CFG as the start-up reader sees it.
#include <cstdint>
#include <cstring>

#include "core/settings/config.h"
#include "fuzz/fuzz_input.h"
#include "platform/kernel/memory.h"

// Parses one input into a cleared record, traps if a folder or the menu path has no terminator
// within its 256 bytes, then releases the sound names. Rejected input ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static ProgramConfigRecord config;
    // The record outlives each run, so without this a sound handle freed last time could be freed
    // again.
    std::memset(&config, 0, sizeof config);
    char menuPath[256];
    // A nonzero fill, so a path stored without its terminator is not hidden by zeros already
    // there.
    std::memset(menuPath, 0x5A, sizeof menuPath);
    int pathRead = 0;
    if (!ParseProgramConfigFile(data, size, &config, menuPath, &pathRead))
        return 0;
    // Whatever was taken must end inside its field.
    const DocSettingsRecord &d = config.document;
    for (const char *folder : {d.editFolder, d.backgroundFolder, d.clipartFolder, d.textureFolder,
                               d.soundFolder, d.videoFolder, d.effectsFolder})
        if (!std::memchr(folder, 0, 256))
            __builtin_trap();
    // Checked only when a path was read, since the untouched fill holds no zero and would trap.
    if (pathRead && !std::memchr(menuPath, 0, sizeof menuPath))
        __builtin_trap();
    EffectSet &set = config.document.defaultPage.effects;
    for (SoundRecord *sound : {&set.in.sound, &set.active.sound, &set.out.sound})
        if (sound->fileName)
            GlobalFree(sound->fileName);
    return 0;
}
