// A program folder for the entries that work on preset libraries: a fresh temporary folder with
// a SYS folder in it, made the working directory and the program's folder, holding empty
// libraries of the kinds asked for and zero-filled effect catalogues.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/shell/folders.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"

inline std::string FuzzLibraryFile(const std::string &folder, ShaderKind kind) {
    return folder + "/SYS/" + ShaderKindOf(kind).defaultName;
}

// tag names the folder ("/tmp/tavirex_fuzz_<tag>_XXXXXX"); returns its path. Aborts when the
// folder cannot be made.
inline std::string MakeFuzzProgramFolder(const char *tag, std::initializer_list<ShaderKind> kinds) {
    const char *dir = std::getenv("TMPDIR");
    std::string folder = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_fuzz_" + tag + "_XXXXXX";
    if (!mkdtemp(folder.data()) || mkdir((folder + "/SYS").c_str(), 0700) != 0 || chdir(folder.c_str()) != 0)
        std::abort();
    ForgetProgramFoldersForTests();
    InitProgramFolders();
    for (ShaderKind kind : kinds) {
        ShaderKindOf(kind).currentPath[0] = 0;
        FILE *f = std::fopen(FuzzLibraryFile(folder, kind).c_str(), "wb");
        if (!f)
            std::abort();
        WriteEmptyShaderLibrary(kind, 0, f);
        std::fclose(f);
    }
    const std::vector<uint8_t> zeros(kEffectCatalogBytes, 0);
    for (const char *name : {"SYSTEM0.EFI", "SYSTEM0.EFO", "SYSTEM0.EFG", "SYSTEM0.EFP", "SYSTEM0.EFT"}) {
        FILE *f = std::fopen((folder + "/SYS/" + name).c_str(), "wb");
        if (!f)
            std::abort();
        std::fwrite(zeros.data(), 1, zeros.size(), f);
        std::fclose(f);
    }
    return folder;
}
