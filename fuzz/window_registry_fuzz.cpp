// The window list another running copy leaves in the runtime folder, read when
// FindWindowA looks past this copy's own windows. The list is filed under the parent
// process, which stays alive for the whole run; "$PID" and "$START" in the input become
// its id and start time, so the seeds pass the liveness check and reach the window lines.
// A "scope " line names the display of the copy; this copy runs headless.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "platform/user/window.h"
#include "platform/user/window_registry.h"

namespace {

std::string folder;

void StartOnce() {
    static bool started = [] {
        const char *dir = std::getenv("TMPDIR");
        std::string d = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_runtime_XXXXXX";
        if (!mkdtemp(d.data()))
            std::abort();
        folder = d;
        TestOptions opt;
        opt.runtimeDir = folder;
        TestStartHeadless(opt);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return true;
    }();
    (void)started;
}

void ReplaceAll(std::string &text, const std::string &token, const std::string &with) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + with.size()))
        text.replace(at, token.size(), with);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StartOnce();
    const int live = static_cast<int>(getppid());
    const std::string pid = std::to_string(live);
    const std::string start = std::to_string(plat::ProcessStartStamp(live));
    std::string text(reinterpret_cast<const char *>(data), size);
    ReplaceAll(text, "$PID", pid);
    ReplaceAll(text, "$START", start);

    const std::string path = folder + "/" + pid + ".windows";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size())
        std::abort();
    std::fclose(f);

    FindWindowA(nullptr, nullptr);
    FindWindowA("Main", nullptr);
    FindWindowA(nullptr, "Orvane Tavirex");

    // A list of the live process in the form a copy writes it: every window line without
    // escapes is found by its class name and title as they stand, unless the list names
    // another display than this headless copy's (the last "scope " line counts).
    const std::string head = "TavirexWindows 1\n" + pid + " ";
    size_t pos = text.find('\n', head.size());
    bool sameScope = true;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        if (line.compare(0, 6, "scope ") == 0 && line.find('\t') == std::string::npos)
            sameScope = line == "scope headless";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    const bool wellFormed = text.compare(0, head.size(), head) == 0 && pos != std::string::npos &&
                            (text.compare(head.size(), pos - head.size(), start) == 0 ||
                             text.compare(head.size(), pos - head.size(), "0") == 0) &&
                            sameScope;
    for (int lines = 0; pos != std::string::npos && pos + 1 < text.size() && lines < 8; lines++) {
        size_t end = text.find('\n', pos + 1);
        const std::string line = text.substr(pos + 1, end == std::string::npos ? end : end - pos - 1);
        pos = end;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string cls = line.substr(0, tab), title = line.substr(tab + 1);
        const HWND h = FindWindowA(cls.c_str(), title.c_str());
        FindWindowA(cls.c_str(), nullptr);
        if (wellFormed && line.find('\\') == std::string::npos && !h)
            __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
