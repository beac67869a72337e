// Settings of the layer. Each field starts from an environment variable (named beside
// it) or a default; tests change them before PlatInit.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct DisplayModeSetting {
    int width;
    int height;
    int bpp; // 16, 24 or 32 (16 is listed so start-up can refuse it; it cannot be drawn)
};

struct PlatSettings {
    // TAVIREX_DISPLAY_MODE, "WxHxB": the mode the virtual screen starts in (1024x768x32).
    DisplayModeSetting startMode{1024, 768, 32};
    // TAVIREX_DISPLAY_MODES, "WxHxB,WxHxB,...": the modes the display offers. Empty:
    // the standard table at 24 and 32 bits.
    std::vector<DisplayModeSetting> modes;
    // TAVIREX_CODEPAGE: 949, 932, 936, 950 or 1252; 0 follows the locale.
    int codePage = 0;
    // TAVIREX_PROGRAM_DIR: the program folder; empty: the executable's folder.
    std::string programDir;
    // TAVIREX_PROFILE: the INI file of profile strings; empty: win.ini in the user's
    // configuration folder ($XDG_CONFIG_HOME or ~/.config)/OrvaneTavirex.
    std::string profilePath;
    // TAVIREX_DRIVE_C (and _D ...): the folder a drive letter stands for; default "/".
    // TAVIREX_EXIT_AFTER_MS: test hook; the entry's main window is closed after so many
    // milliseconds of the layer's clock, its quit question answered Yes (0: never).
    int exitAfterMs = 0;
    // TAVIREX_PRESENT_MS: minimum milliseconds between two presentations (default 15).
    int presentIntervalMs = 15;
    // TAVIREX_HEADLESS=1: run without a display (tests, CI). Otherwise a start without a
    // display is refused.
    bool headless = false;
    // TAVIREX_RUNTIME_DIR: the folder where running copies list their top-level windows;
    // empty: $XDG_RUNTIME_DIR/OrvaneTavirex, else /tmp/OrvaneTavirex-<uid>.
    std::string runtimeDir;
    // TAVIREX_SERIAL_DEVICE: the device the serial port opens, whatever its I/O address;
    // empty: the address picks /dev/ttyS0..3.
    std::string serialDevice;
    // TAVIREX_CAPTURE_TEST_SOURCE=1: video capture lists a moving test pattern as a driver
    // after the Video4Linux2 devices (there is no camera on test machines).
    bool captureTestSource = false;
    // TAVIREX_SOUNDFONT: the General MIDI SoundFont that plays MIDI music; default
    // /usr/share/sounds/sf2/TimGM6mb.sf2 (Debian's timgm6mb-soundfont).
    std::string soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
};

PlatSettings &Settings();
// Reads the environment into Settings() (PlatInit calls it once).
void LoadSettingsFromEnvironment();
// The folder a drive letter maps to ("/" unless TAVIREX_DRIVE_<letter> is set).
std::string DriveRoot(char letter);

} // namespace plat
