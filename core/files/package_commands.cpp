// File > Create Auto Run... and Create Screen Saver...: the package's folder is chosen in the
// folder browser, which starts in the AutoRun folder, and the package is built there. The kind
// decides the run files copied at the end (auto-run: AutoRun.LST and AutoRun.INF; screen
// saver: ScrnSave.LST).
#include "core/document/doc_file.h"
#include "core/frame/panel_utils.h"
#include "core/settings/data_files.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "platform/kernel/file.h"

namespace {

// Message entry "Choose a Folder".
constexpr int kChooseFolderTitle = 235;

void CreatePackage(int kind) {
    // The browser only starts in a folder that exists.
    if (AutoRunBaseFolder[0])
        CreateDirectoryA(AutoRunBaseFolder, nullptr);
    char folder[256] = {};
    if (!BrowseForFolderAndCreate(MainWindow, folder, MessageEntry(kChooseFolderTitle), AutoRunBaseFolder))
        return;
    PackageKind = kind;
    PreparePackage(folder);
}

} // namespace

void CreateAutoRunPackageCommand() {
    CreatePackage(kPackageAutoRun);
}

void CreateScreenSaverPackageCommand() {
    CreatePackage(kPackageScreenSaver);
}
