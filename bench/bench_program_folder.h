// A program folder for a benchmark: a fresh temporary folder with a SYS folder in it, made the
// working directory and the program's folder for the object's lifetime; the previous working
// directory comes back and the folder is removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/shell/folders.h"

struct BenchProgramFolder {
    std::string folder;
    std::string here;
    bool ok = false;

    explicit BenchProgramFolder(const char *tag) {
        std::string pattern = std::string("/tmp/tavirex_") + tag + "_XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        std::filesystem::create_directories(folder + "/SYS");
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd) || chdir(folder.c_str()) != 0)
            return;
        here = cwd;
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        ok = true;
    }
    ~BenchProgramFolder() {
        if (!here.empty() && chdir(here.c_str()) != 0)
            std::perror("chdir");
        ForgetProgramFoldersForTests();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    BenchProgramFolder(const BenchProgramFolder &) = delete;
    BenchProgramFolder &operator=(const BenchProgramFolder &) = delete;
};
