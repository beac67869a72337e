/*
 * Keeps one settings object for the process and overwrites its defaults from environment
 * variables. Settings() builds the object on first use and LoadSettingsFromEnvironment() writes
 * into that same object, so a value set by hand before the load lasts only if its variable is
 * unset or, for the display modes, unusable. DriveRoot() works apart from it, reading the
 * environment at each call and storing nothing.
 */
#include "platform/settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

PlatSettings &Settings() {
    static PlatSettings s;
    return s;
}

namespace {

bool ParseMode(const char *text, DisplayModeSetting &m) {
    int w = 0, h = 0, b = 0;
    if (std::sscanf(text, "%dx%dx%d", &w, &h, &b) != 3)
        return false;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || (b != 16 && b != 24 && b != 32))
        return false;
    // Written only after the checks, so a refused text leaves the caller's mode as it was.
    m = DisplayModeSetting{w, h, b};
    return true;
}

} // namespace

void LoadSettingsFromEnvironment() {
    PlatSettings &s = Settings();
    if (const char *v = std::getenv("TAVIREX_DISPLAY_MODE"))
        ParseMode(v, s.startMode);
    if (const char *v = std::getenv("TAVIREX_DISPLAY_MODES")) {
        std::vector<DisplayModeSetting> modes;
        std::string all(v);
        size_t pos = 0;
        // A trailing comma gives one last empty item, which ParseMode refuses; "800x600x32,,bad"
        // yields one mode.
        while (pos <= all.size()) {
            size_t comma = all.find(',', pos);
            std::string item = all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            DisplayModeSetting m{};
            if (ParseMode(item.c_str(), m))
                modes.push_back(m);
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
        if (!modes.empty())
            s.modes = modes;
    }
    if (const char *v = std::getenv("TAVIREX_CODEPAGE"))
        s.codePage = std::atoi(v);
    if (const char *v = std::getenv("TAVIREX_PROGRAM_DIR"))
        s.programDir = v;
    if (const char *v = std::getenv("TAVIREX_PROFILE"))
        s.profilePath = v;
    if (const char *v = std::getenv("TAVIREX_EXIT_AFTER_MS"))
        s.exitAfterMs = std::atoi(v);
    if (const char *v = std::getenv("TAVIREX_PRESENT_MS"))
        s.presentIntervalMs = std::atoi(v);
    // Set but empty, or exactly "0", means off; other text, even "false", means on.
    if (const char *v = std::getenv("TAVIREX_HEADLESS"))
        s.headless = *v && std::strcmp(v, "0") != 0;
    if (const char *v = std::getenv("TAVIREX_RUNTIME_DIR"))
        s.runtimeDir = v;
    if (const char *v = std::getenv("TAVIREX_SOUNDFONT"))
        s.soundFont = v;
    if (const char *v = std::getenv("TAVIREX_SERIAL_DEVICE"))
        s.serialDevice = v;
    if (const char *v = std::getenv("TAVIREX_CAPTURE_TEST_SOURCE"))
        s.captureTestSource = *v && std::strcmp(v, "0") != 0;
}

std::string DriveRoot(char letter) {
    char name[] = "TAVIREX_DRIVE_X";
    // sizeof counts the terminating zero, so size 16 makes this index 14, the X: 'c' reads
    // TAVIREX_DRIVE_C.
    name[sizeof(name) - 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (const char *v = std::getenv(name))
        return v;
    return "/";
}

} // namespace plat
