// A SYS folder with effect catalogues for the effect strips' tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/shell/folders.h"
#include "presets/presets.h"
#include "tests/presets/shader_library_fixture.h"

class EffectCatalogFolderTest : public ShaderLibraryFolderTest {
  protected:
    // A catalogue of the right length: the base, then 100 slots with flag 1 and a thumbnail.
    void WriteCatalog(const char *name, uint32_t base) {
        std::vector<uint8_t> bytes(kEffectCatalogBytes, 0);
        std::memcpy(bytes.data(), &base, 4);
        for (int slot = 0; slot < 100; ++slot) {
            uint8_t *at = bytes.data() + 4 + size_t(slot) * kEffectCatalogSlotBytes;
            at[0] = 1;
            for (size_t i = 4; i < kEffectCatalogSlotBytes; i += 4)
                at[i] = uint8_t(slot * 2);
        }
        WriteAll(Sys(name), bytes);
    }
    // The program's own name of a file of the SYS folder.
    static std::string SysPath(const char *name) { return std::string(GetSysFolder()) + "\\" + name; }
};
