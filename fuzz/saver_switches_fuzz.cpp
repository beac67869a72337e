// The screen saver's outside input: its command line (the switches) and the profile's
// folder value it builds the player's path from.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/scrnsave/scrnsave.h"
#include "saver/screen_saver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text = FuzzInputText(data, size);

    ScreenSaverSwitches s = ParseScreenSaverSwitches(text.c_str());
    if (s.mode == ScreenSaverMode::Run && s.window != 0)
        __builtin_trap(); // a run takes no window
    if (s.window != 0 && std::strpbrk(text.c_str(), "0123456789") == nullptr)
        __builtin_trap(); // a window id out of no digits

    char path[kSaverPathSize];
    std::memset(path, 0x7F, sizeof(path));
    size_t length = std::strlen(text.c_str());
    if (BuildPlayerPath(text.c_str(), path)) {
        std::string expected = std::string(text.c_str()) + "\\Quilsaver.EXE";
        if (length == 0 || expected.size() + 1 > sizeof(path) || expected != path)
            __builtin_trap(); // a path that does not fit, or not the folder's
    } else if (path[0] != 0 || (length > 0 && length + 15 <= sizeof(path))) {
        __builtin_trap(); // a fitting folder refused, or a refused one left half-built
    }
    return 0;
}
