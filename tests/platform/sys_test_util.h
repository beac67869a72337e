// Small helpers for the file, profile and system tests: a temporary folder per test,
// whole-file reads and writes, and a scoped environment variable.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace systest {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/tavirex_sysXXXXXX";
        char *p = mkdtemp(tmpl);
        path = p ? p : "";
    }
    ~TempDir() {
        if (!path.empty())
            nftw(
                path.c_str(),
                [](const char *f, const struct stat *, int, struct FTW *) {
                    chmod(f, 0700);
                    return remove(f);
                },
                16, FTW_DEPTH | FTW_PHYS);
    }
    std::string operator/(const std::string &rel) const { return path + "/" + rel; }
};

inline bool WriteRaw(const std::string &path, const std::string &data) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadRaw(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

inline bool IsDir(const std::string &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool Exists(const std::string &p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Sets (or unsets, value == nullptr) an environment variable for one scope.
struct ScopedEnv {
    std::string name, old;
    bool had;
    ScopedEnv(const char *n, const char *value) : name(n) {
        const char *o = std::getenv(n);
        had = o != nullptr;
        if (o)
            old = o;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~ScopedEnv() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

// Restores the current directory at the end of a scope.
struct ScopedCwd {
    std::string old;
    ScopedCwd() {
        char buf[4096];
        old = getcwd(buf, sizeof(buf)) ? buf : "/";
    }
    ~ScopedCwd() {
        if (chdir(old.c_str()) != 0) {
        }
    }
};

} // namespace systest
