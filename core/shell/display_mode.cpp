/*
 * Finds, sets and restores screen modes and keeps the depth words in step with the mode in use.
 * CheckStartDisplayMode comes first: it fills the start and edit records, and once it sets
 * DisplayModeChosen, SwitchDisplayMode works on the play record instead of the edit record.
 * Searches compare the platform's enumerated modes with the resolution table, and a width of 0
 * marks a record as empty.
 */
#include "core/shell/display_mode.h"

#include <cstring>

#include "core/shell/folders.h"
#include "platform/user/display.h"

DEVMODEA StartDisplayMode;
DEVMODEA EditDisplayMode;
DEVMODEA PlayDisplayMode;
DEVMODEA WidestDisplayMode;
int32_t DisplayModeChosen = 0;
DisplayDepthWords DisplayDepth = {32, 4};

// Each width occurs once, so a width alone is enough to find its height.
const int kDisplayResolutions[kDisplayResolutionCount][2] = {
    {640, 480}, {720, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1400, 1050}, {1600, 1200},
};

namespace {

// The platform's enumeration ends at the first index it does not know; the program
// never asks beyond 255.
constexpr DWORD kMaxModeIndex = 255;

// NT drivers list every refresh rate, so the program pins 60 Hz there; the other
// family reports 0 for the adapter's default.
DWORD WantedFrequency() {
    // IsWindowsNT gives 0 until DetectWindowsNT has run, so that call must come before the first
    // mode search.
    return IsWindowsNT() ? 60 : 0;
}

// Only the fields that a search asks for are compared; a DEVMODEA holds others that may differ
// between two records of one mode.
bool SameMode(const DEVMODEA &a, const DEVMODEA &b) {
    return a.dmPelsWidth == b.dmPelsWidth && a.dmPelsHeight == b.dmPelsHeight &&
           a.dmDisplayFrequency == b.dmDisplayFrequency && a.dmBitsPerPel == b.dmBitsPerPel;
}

// Any other depth leaves the words unchanged, so the pair stays 24 and 3 or 32 and 4.
void SetDepthWords(DWORD bits) {
    if (bits == 24) {
        DisplayDepth.bitsPerPixel = 24;
        DisplayDepth.bytesPerPixel = 3;
    } else if (bits == 32) {
        DisplayDepth.bitsPerPixel = 32;
        DisplayDepth.bytesPerPixel = 4;
    }
}

// The first offered mode of exactly this size, frequency and depth.
bool EnumerateMode(DWORD width, DWORD height, DWORD frequency, DWORD bits, DEVMODEA *out) {
    DEVMODEA mode;
    for (DWORD i = 0; i <= kMaxModeIndex; ++i) {
        // The record is cleared for each index so nothing is left from the previous mode, and
        // dmSize must be set before the call.
        memset(&mode, 0, sizeof mode);
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsA(nullptr, i, &mode))
            return false;
        if (mode.dmPelsWidth == width && mode.dmPelsHeight == height &&
            mode.dmDisplayFrequency == frequency && mode.dmBitsPerPel == bits) {
            *out = mode;
            return true;
        }
    }
    return false;
}

} // namespace

int DisplayHeightForWidth(int width) {
    for (const auto &r : kDisplayResolutions) {
        if (r[0] == width)
            return r[1];
    }
    return 0;
}

int CheckStartDisplayMode() {
    // Emptied first, so that an early return leaves no edit mode for ReturnToEditDisplayMode or
    // RestoreStartDisplayMode to act on.
    StartDisplayMode.dmPelsWidth = 0;
    EditDisplayMode.dmPelsWidth = 0;
    PlayDisplayMode.dmPelsWidth = 0;
    WidestDisplayMode.dmPelsWidth = 0;
    DEVMODEA current;
    memset(&current, 0, sizeof current);
    current.dmSize = sizeof current;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current))
        return 0;
    StartDisplayMode = current;

    int startWidth = static_cast<int>(StartDisplayMode.dmPelsWidth);
    int startBits = static_cast<int>(StartDisplayMode.dmBitsPerPel);
    if (startWidth < 640)
        return 0;
    // An 800 x 600 start at 16 bits looks for 1024 x 768; a 1280 x 1024 start at 16 bits keeps its
    // size and only gains depth.
    if (startWidth < 1024 || startBits < 24) {
        int width = startWidth < 1024 ? 1024 : startWidth;
        if (!FindDisplayMode(width, &EditDisplayMode, startBits))
            return 0;
        // DisplayModeChosen is still 0 here, so the switch takes the edit record just found and
        // sets it without a second search. Setting the flag earlier would make it use the empty
        // play record.
        if (SwitchDisplayMode(static_cast<int>(EditDisplayMode.dmPelsWidth)) != 2)
            return 0;
    } else {
        EditDisplayMode = StartDisplayMode;
        SetDepthWords(EditDisplayMode.dmBitsPerPel);
    }
    DisplayModeChosen = 1;
    return static_cast<int>(EditDisplayMode.dmPelsWidth);
}

int FindDisplayMode(int width, DEVMODEA *mode, int preferredBits) {
    if (!mode)
        return 0;
    // A width missing from the table, such as 1920, fails here before any mode is enumerated.
    int height = DisplayHeightForWidth(width);
    if (height == 0) {
        mode->dmPelsWidth = 0;
        return 0;
    }
    DWORD frequency = WantedFrequency();
    // Only a preference of 32 puts 32 first; a preference of 16 gives the order 24, 32.
    const DWORD order[2] = {preferredBits == 32 ? 32u : 24u, preferredBits == 32 ? 24u : 32u};
    for (DWORD bits : order) {
        DEVMODEA found;
        if (!EnumerateMode(static_cast<DWORD>(width), static_cast<DWORD>(height), frequency, bits, &found))
            continue;
        *mode = found;
        if (WidestDisplayMode.dmPelsWidth < found.dmPelsWidth)
            WidestDisplayMode = found;
        return 1;
    }
    mode->dmPelsWidth = 0;
    return 0;
}

int ApplyDisplayMode(DEVMODEA *mode) {
    if (!mode)
        return 0;
    // CDS_TEST asks whether the mode would be accepted without changing the screen.
    if (ChangeDisplaySettingsA(mode, CDS_TEST) != DISP_CHANGE_SUCCESSFUL)
        return 0;
    // For this run only: nothing goes to the registry.
    return ChangeDisplaySettingsA(mode, 0) == DISP_CHANGE_SUCCESSFUL ? 1 : 0;
}

int SwitchDisplayMode(int width) {
    if (width < 640)
        return 0;
    DEVMODEA copy = DisplayModeChosen ? PlayDisplayMode : EditDisplayMode;
    // When the play and edit records name the same mode, the screen is in it whichever was set
    // last, so nothing needs doing.
    if (static_cast<int>(copy.dmPelsWidth) == width && DisplayModeChosen &&
        SameMode(PlayDisplayMode, EditDisplayMode))
        return 1;
    // With 800 as the last play width, a request for 1024 searches anew, trying the edit mode's
    // depth first; another request for 800 reuses the record.
    if (copy.dmPelsWidth == 0 || static_cast<int>(copy.dmPelsWidth) != width) {
        if (!FindDisplayMode(width, &copy, static_cast<int>(EditDisplayMode.dmBitsPerPel)))
            return 0;
        if (DisplayModeChosen)
            PlayDisplayMode = copy;
        else
            EditDisplayMode = copy;
    }
    if (!ApplyDisplayMode(&copy))
        return 0;
    SetDepthWords(copy.dmBitsPerPel);
    if (WidestDisplayMode.dmPelsWidth < copy.dmPelsWidth)
        WidestDisplayMode = copy;
    return 2;
}

int ReturnToEditDisplayMode() {
    if (EditDisplayMode.dmPelsWidth == 0)
        return 0;
    if (SameMode(PlayDisplayMode, EditDisplayMode))
        return 1;
    // The play record is kept, so a later switch to the same width needs no search.
    if (!ApplyDisplayMode(&EditDisplayMode))
        return 0;
    SetDepthWords(EditDisplayMode.dmBitsPerPel);
    return 2;
}

int FindWidestDisplayMode() {
    DWORD frequency = WantedFrequency();
    // Runs from the table's end, so the first hit is the widest. It calls EnumerateMode directly
    // and so leaves WidestDisplayMode untouched.
    for (int i = kDisplayResolutionCount - 1; i >= 0; --i) {
        DEVMODEA found;
        if (EnumerateMode(static_cast<DWORD>(kDisplayResolutions[i][0]),
                          static_cast<DWORD>(kDisplayResolutions[i][1]), frequency,
                          StartDisplayMode.dmBitsPerPel, &found))
            return kDisplayResolutions[i][0];
    }
    return 0;
}

int GetWidestDisplayModeWidth() {
    // A start mode taken over unchanged as the edit mode is not entered in this record, so the
    // result can be 0 until a search or a switch has succeeded.
    if (WidestDisplayMode.dmBitsPerPel >= 24 && WidestDisplayMode.dmPelsWidth >= 640)
        return static_cast<int>(WidestDisplayMode.dmPelsWidth);
    return 0;
}

void RestoreStartDisplayMode() {
    // No start mode read, or no edit mode chosen: nothing was switched.
    if (StartDisplayMode.dmPelsWidth == 0 || EditDisplayMode.dmPelsWidth == 0 ||
        SameMode(StartDisplayMode, EditDisplayMode))
        return;
    // A start mode outside the offered list (a 16-bit one) cannot be asked for by its
    // record; the platform's own default mode is the one the display started in.
    if (ChangeDisplaySettingsA(&StartDisplayMode, 0) != DISP_CHANGE_SUCCESSFUL)
        ChangeDisplaySettingsA(nullptr, 0);
}
