// Display modes: the table the display offers and the current mode.
#include "platform/user/display.h"

#include <cstring>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/user/window_state.h"
#include "platform/settings.h"

using namespace plat;

namespace {

// Keeps the mode of the virtual screen, answers queries about it and switches it on request. One
// shared state, guarded by PlatMutex, holds the start and current modes, the full-screen flag and
// an optional log. Queries read through to the settings until the first change copies the start
// mode. A change is checked against the mode table, stored and logged under the lock, and the
// screen is resized only after the lock is released.
constexpr DWORD kFrequency = 60; // we report the NT family, whose modes carry 60 Hz

struct Mode {
    int width;
    int height;
    int bpp;
};

// Until the first change the display follows the start mode in Settings(), so settings
// loaded after an early query still count; the first change freezes the start mode.
struct DisplayState {
    bool frozen = false;
    // Both modes mean something only while frozen is set; StartMode and CurrentMode ignore them
    // before that.
    Mode start{};
    Mode current{};
    bool fullScreen = false;
    bool logging = false;
    std::vector<DisplayLogEntry> log;
};

DisplayState &State() {
    static DisplayState s;
    return s;
}

Mode SettingsStartMode() {
    const DisplayModeSetting &m = Settings().startMode;
    return Mode{m.width, m.height, m.bpp};
}

// Under PlatMutex.
Mode StartMode() {
    return State().frozen ? State().start : SettingsStartMode();
}
Mode CurrentMode() {
    return State().frozen ? State().current : SettingsStartMode();
}

std::vector<Mode> ModeTable() {
    std::vector<Mode> t;
    // A list in the settings replaces the built-in one entirely. The order fixes the enumeration
    // index: in the built-in table index 4 is 800x600 at 24 bits and index 5 the same size at 32.
    if (!Settings().modes.empty()) {
        for (auto &m : Settings().modes)
            t.push_back(Mode{m.width, m.height, m.bpp});
        return t;
    }
    static const int sizes[][2] = {{640, 480},  {720, 480},   {800, 600},   {1024, 768},
                                   {1152, 864}, {1280, 1024}, {1400, 1050}, {1600, 1200}};
    for (auto &s : sizes) {
        t.push_back(Mode{s[0], s[1], 24});
        t.push_back(Mode{s[0], s[1], 32});
    }
    return t;
}

void FillDevMode(DEVMODEA *dm, const Mode &m) {
    // Clears the whole structure, including any dmSize the caller set, so the caller must provide
    // a full DEVMODEA.
    std::memset(dm, 0, sizeof(*dm));
    dm->dmSize = sizeof(DEVMODEA);
    dm->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    dm->dmBitsPerPel = static_cast<DWORD>(m.bpp);
    dm->dmPelsWidth = static_cast<DWORD>(m.width);
    dm->dmPelsHeight = static_cast<DWORD>(m.height);
    dm->dmDisplayFrequency = kFrequency;
    dm->dmDisplayFlags = 0;
}

} // namespace

int plat::DisplayBpp() {
    PlatLock lock(PlatMutex());
    return CurrentMode().bpp;
}

int DisplayCurrentWidth() {
    PlatLock lock(PlatMutex());
    return CurrentMode().width;
}

int DisplayCurrentHeight() {
    PlatLock lock(PlatMutex());
    return CurrentMode().height;
}

void DisplayResetForTests() {
    Mode start;
    {
        PlatLock lock(PlatMutex());
        // Clearing the flag is enough to drop the stored modes. The log and its recording switch
        // are left as they are.
        State().frozen = false;
        State().fullScreen = false;
        start = SettingsStartMode();
    }
    ScreenSetSize(start.width, start.height);
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD index, DEVMODEA *mode) {
    if (!mode)
        return FALSE;
    PlatLock lock(PlatMutex());
    // Tested before the table lookup, where these special values would count as past the end.
    if (index == ENUM_CURRENT_SETTINGS || index == ENUM_REGISTRY_SETTINGS) {
        FillDevMode(mode, CurrentMode());
        return TRUE;
    }
    std::vector<Mode> table = ModeTable();
    if (index >= table.size())
        return FALSE;
    FillDevMode(mode, table[index]);
    return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags) {
    Mode target;
    {
        PlatLock lock(PlatMutex());
        if (!mode) {
            // The start mode skips the table check, since it need not be an offered mode.
            target = StartMode();
        } else {
            // Fields not named keep their current values: asking only for 24 bits while at
            // 1024x768x32 gives 1024x768x24.
            target = CurrentMode();
            DWORD f = mode->dmFields;
            if (f & DM_PELSWIDTH)
                target.width = static_cast<int>(mode->dmPelsWidth);
            if (f & DM_PELSHEIGHT)
                target.height = static_cast<int>(mode->dmPelsHeight);
            if (f & DM_BITSPERPEL)
                target.bpp = static_cast<int>(mode->dmBitsPerPel);
            if ((f & DM_DISPLAYFREQUENCY) && mode->dmDisplayFrequency != kFrequency &&
                mode->dmDisplayFrequency > 1)
                return DISP_CHANGE_BADMODE;
            bool offered = false;
            for (auto &m : ModeTable())
                offered =
                    offered || (m.width == target.width && m.height == target.height && m.bpp == target.bpp);
            if (!offered)
                return DISP_CHANGE_BADMODE;
        }
        // Comes after the checks but before the freeze, so a test reports a bad mode yet leaves no
        // trace.
        if (flags & CDS_TEST)
            return DISP_CHANGE_SUCCESSFUL;
        // Must be read before s.current is overwritten, or the comparison below would find no
        // difference.
        Mode old = CurrentMode();
        DisplayState &s = State();
        if (!s.frozen) {
            s.start = SettingsStartMode();
            s.frozen = true;
        }
        s.current = target;
        if (s.logging)
            s.log.push_back(DisplayLogEntry{false, target.width, target.height, target.bpp, s.fullScreen});
        // Setting the mode already in use is logged and freezes the start mode, but does not
        // resize the screen.
        if (old.width == target.width && old.height == target.height && old.bpp == target.bpp)
            return DISP_CHANGE_SUCCESSFUL;
    }
    // The compose module may notify windows; never call it with the layer's lock held.
    ScreenSetSize(target.width, target.height);
    return DISP_CHANGE_SUCCESSFUL;
}

void DisplaySetFullScreen(BOOL on) {
    PlatLock lock(PlatMutex());
    DisplayState &s = State();
    if (s.fullScreen == (on != FALSE))
        return;
    s.fullScreen = on != FALSE;
    if (s.logging) {
        const Mode m = CurrentMode();
        s.log.push_back(DisplayLogEntry{true, m.width, m.height, m.bpp, s.fullScreen});
    }
}

BOOL DisplayFullScreen() {
    PlatLock lock(PlatMutex());
    return State().fullScreen ? TRUE : FALSE;
}

void DisplayRecordLog(bool on) {
    PlatLock lock(PlatMutex());
    // Switching recording off clears the log too, so take the entries first.
    State().logging = on;
    State().log.clear();
}

std::vector<DisplayLogEntry> DisplayTakeLog() {
    PlatLock lock(PlatMutex());
    std::vector<DisplayLogEntry> out;
    // The swap empties the log while recording goes on.
    out.swap(State().log);
    return out;
}
