// Choosing the picture every panel, strip and bar is painted on.
#include <cstdio>
#include <cstring>

#include "core/files/file_dialogs.h"
#include "core/files/image_file.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

constexpr int kMessageOpenPicture = 28;
constexpr int kMessagePictureNotLoaded = 188;

void ReportNotLoaded(HWND owner, const char *path) {
    MessageBoxA(owner ? owner : MainWindow, MessageEntry(kMessagePictureNotLoaded), path,
                MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

int ChooseMenuBackgroundImage(HWND owner) {
    char path[kPathBufferSize];
    if (MenuBackgroundPath[0])
        std::snprintf(path, sizeof path, "%.*s", int(sizeof MenuBackgroundPath - 1), MenuBackgroundPath);
    else if (std::snprintf(path, sizeof path, "%s\\MENUBKGR\\*.*", DocumentSettings.textureFolder) >=
             int(sizeof path))
        path[0] = 0; // a folder too long for the pattern: the dialog starts where it can
    // The dialog's preview gets a holder of its own; the background is loaded below.
    ImageRecord holder;
    ResetImageRecord(&holder);
    OpenImageFileDialog(path, MessageEntry(kMessageOpenPicture), PictureOpenFilterList, kPictureOpenFlags,
                        &holder);
    FreeImageRecord(&holder);
    if (!path[0])
        return 0;

    // The current background stays until the new one is loaded and lightened, so a picture
    // that cannot be read leaves every panel painting as before.
    HBITMAP background = std::strlen(path) < sizeof MenuBackgroundPath
                             ? LoadMenuBackgroundBitmap(MainWindow, path)
                             : HBITMAP(0);
    HBITMAP light = background ? MakeLightenedBitmapCopy(background) : HBITMAP(0);
    if (!light) {
        if (background)
            DeleteObject(background);
        ReportNotLoaded(owner, path);
        return 0;
    }
    std::memset(MenuBackgroundPath, 0, sizeof MenuBackgroundPath);
    std::memcpy(MenuBackgroundPath, path, std::strlen(path));
    if (MenuBackgroundLightBitmap)
        DeleteObject(MenuBackgroundLightBitmap);
    if (MenuBackgroundBitmap)
        DeleteObject(MenuBackgroundBitmap);
    MenuBackgroundBitmap = background;
    MenuBackgroundLightBitmap = light;
    if (MainWindow)
        RedrawWindow(MainWindow, nullptr, 0, RDW_INVALIDATE | RDW_ALLCHILDREN);
    return 1;
}
