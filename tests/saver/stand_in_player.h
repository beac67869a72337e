// The stand-in player: this test program linked into a folder as Quilsaver.EXE. Started,
// it appends one record to player-record.txt in its working folder: that folder, then its
// arguments, one a line, then an empty line.
#pragma once

#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

inline constexpr const char *kStandInRecord = "player-record.txt";

inline bool IsStandInPlayerName(const char *argv0) {
    const char *slash = std::strrchr(argv0, '/');
    return strcasecmp(slash ? slash + 1 : argv0, "Quilsaver.EXE") == 0;
}

inline int RunStandInPlayer(int argc, char **argv) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)))
        return 3;
    std::string text = std::string(cwd) + "\n";
    for (int i = 0; i < argc; i++)
        text += std::string(argv[i]) + "\n";
    text += "\n";
    // One write to an append-only file: the test reads whole records only.
    FILE *f = std::fopen(kStandInRecord, "ab");
    if (!f)
        return 4;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0 ? 0 : 5;
}

struct StandInRecord {
    std::string folder;
    std::vector<std::string> args;
};

inline std::vector<StandInRecord> ReadStandInRecords(const std::string &folder) {
    std::vector<StandInRecord> out;
    FILE *f = std::fopen((folder + "/" + kStandInRecord).c_str(), "rb");
    if (!f)
        return out;
    std::string data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        data.append(buf, n);
    std::fclose(f);
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find("\n\n", pos);
        if (end == std::string::npos)
            break; // a record still being written
        StandInRecord r;
        std::string block = data.substr(pos, end - pos);
        size_t p = 0;
        bool first = true;
        while (p <= block.size()) {
            size_t nl = block.find('\n', p);
            std::string line = block.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
            if (first)
                r.folder = line;
            else
                r.args.push_back(line);
            first = false;
            if (nl == std::string::npos)
                break;
            p = nl + 1;
        }
        out.push_back(r);
        pos = end + 2;
    }
    return out;
}

// Waits (real time: the player is another process) until the folder holds count
// records, at most timeoutMs.
inline std::vector<StandInRecord> WaitForStandInRecords(const std::string &folder, size_t count,
                                                        int timeoutMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<StandInRecord> r = ReadStandInRecords(folder);
        if (r.size() >= count || std::chrono::steady_clock::now() > end)
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Links this test program into folder as the player, under the name given.
inline bool InstallStandInPlayer(const std::string &folder, const char *name = "Quilsaver.EXE") {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return false;
    std::filesystem::create_symlink(self, std::filesystem::path(folder) / name, ec);
    return !ec;
}
