// Scanning pictures into files: the scan asks for a file name and a format, then every page
// the scanner delivers is saved under that name and handed to the picture panel.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/file_dialogs.h"
#include "core/files/image_file.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "media/media.h"
#include "panels/panels.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/file.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"

char ScanFileName[260] = "";
int32_t ScanRunning = 0;

namespace {

constexpr const char *kScanTitle = "Save scan image as";

// The file a page saved in the current format would replace, when it exists already.
bool ExistingSaveTarget(const char *name, std::string *target) {
    char path[kPathBufferSize];
    if (std::strlen(name) >= sizeof path)
        return false;
    std::memcpy(path, name, std::strlen(name) + 1);
    if (!ApplyImageFileFormatExtension(path) || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return false;
    *target = path;
    return true;
}

} // namespace

void ScanImagesToFiles(HWND window) {
    // The keyboard shortcut can arrive while the scanner's own dialogs run.
    if (ScanRunning)
        return;
    if (!ScanFileName[0]) {
        const int n =
            std::snprintf(ScanFileName, sizeof ScanFileName, "%s\\ScanImg", DocumentSettings.clipartFolder);
        if (n < 0 || size_t(n) >= kPathBufferSize)
            std::snprintf(ScanFileName, sizeof ScanFileName, "%s", "ScanImg");
    }
    for (;;) {
        char filter[] =
            "BMP File|*.BMP|JPG File|*.JPG|PCX File|*.PCX|TGA File|*.TGA|TIF File|*.TIF|HDC File|*.HDC|";
        ImageFileFormat =
            SaveFileDialog(window, ScanFileName, kScanTitle, filter, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, 0);
        if (!ScanFileName[0])
            return;
        // A file that was there before the scan is replaced only when the user says so; the
        // pages of this scan then replace each other.
        std::string existing;
        if (!ExistingSaveTarget(ScanFileName, &existing))
            break;
        const std::string question =
            PathForDisplay(existing.c_str()) + " already exists.\nDo you want to replace it?";
        if (MessageBoxA(window, question.c_str(), kScanTitle, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            break;
        std::snprintf(ScanFileName, sizeof ScanFileName, "%s", existing.c_str());
    }
    ScanRunning = 1;
    KitBitmap bitmap{};
    L_TwainAcquireExt(window, &bitmap, 3, SaveScannedPage, nullptr);
    L_FreeBitmap(&bitmap);
    ScanRunning = 0;
}

int SaveScannedPage(KitBitmap *bitmap, void *) {
    if (!ScanFileName[0])
        return 1;
    SaveBitmapImageFile(ScanFileName, bitmap);
    L_FreeBitmap(bitmap);
    ImgePanelUseScannedImage();
    return 1;
}
