#include "saver/screen_saver.h"

#include <cstdio>
#include <cstring>

#include "core/files/dialog_template.h"
#include "platform/controls/control.h"
#include "platform/kernel/profile.h"
#include "platform/shell/shell.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

const DialogItemTemplate kSaverSettingsItems[] = {
    {"STATIC", "TAVIREXLOGO", SS_BITMAP, 0, 10, 7, 160, 49, kSaverLogoId},
    {"STATIC", "Orvane Tavirex Version 1.0", SS_CENTER, 0, 10, 62, 160, 10, -1},
    {"BUTTON", "OK(&O)", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 65, 78, 50, 14, IDOK},
};

// Declared before the registration below, so it is made first.
const DialogTemplateDef kSaverSettingsTemplate = ProgramDialogTemplate(
    MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE), DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION,
    180, 100, "Orvane Tavirex Screen Saver", kSaverSettingsItems);

// The template is part of the saver as a resource is part of its program: it is there
// before the library's entry looks for it.
[[maybe_unused]] const bool kSettingsTemplateRegistered = [] {
    RegisterDialogTemplate(&kSaverSettingsTemplate);
    return true;
}();

void RecordSetup() {
    WriteProfileStringA(kSaverSection, kSaverSetupKey, "Done");
}

// Starts the player from the profile's folder. Without a usable folder the saver says so
// and ends.
void StartPlayer(HWND window) {
    char folder[kSaverPathSize];
    GetProfileStringA(kSaverSection, kSaverDirKey, kSaverDefaultDir, folder, kSaverPathSize - 1);
    char path[kSaverPathSize];
    if (!BuildPlayerPath(folder, path)) {
        MessageBoxA(window, "Please make screen saver with Orvane Tavirex and run Quilsaver.EXE.",
                    "Quilsaver directory not assigned!", MB_OK);
        DestroyWindow(window);
        return;
    }
    // A player that cannot start leaves the saver blank; it ends on input as ever.
    ShellExecuteA(window, nullptr, path, nullptr, folder, SW_SHOWNORMAL);
}

} // namespace

BOOL BuildPlayerPath(const char *folder, char (&path)[kSaverPathSize]) {
    path[0] = 0;
    if (!folder || !folder[0])
        return FALSE;
    // Folder, backslash, name and zero must all fit: a longer folder is refused, never cut.
    size_t need = std::strlen(folder) + 1 + std::strlen(kSaverPlayerName) + 1;
    if (need > sizeof(path))
        return FALSE;
    std::snprintf(path, sizeof(path), "%s\\%s", folder, kSaverPlayerName);
    return TRUE;
}

LRESULT ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // A preview sits in the display settings: it must not start the whole player.
        if (!fChildPreview)
            StartPlayer(window);
        break;
    case WM_DESTROY:
        RecordSetup();
        break;
    default:
        break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}

INT_PTR ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    bool end =
        message == WM_INITDIALOG || message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDOK);
    if (end) {
        // There is nothing to set: opening the settings records the set-up and closes them.
        RecordSetup();
        EndDialog(dialog, 1);
    }
    return TRUE;
}

BOOL RegisterDialogClasses(HINSTANCE) {
    return TRUE;
}
