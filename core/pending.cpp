// Stand-ins for the parts of the core that are not built yet. Each does the least that keeps
// the program starting, running its menu and closing. Each part that is built removes its
// section; the last one deletes this file.
#include <cstring>
#include <string>

#include "core/config.h"
#include "core/doc_file.h"
#include "core/draw_utils.h"
#include "core/folders.h"
#include "core/image_file.h"
#include "core/main_window.h"
#include "core/page_store.h"
#include "core/pending_panel.h"
#include "core/record_ops.h"
#include "core/tasks.h"
#include "core/undo.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"

// ---- Tooltips, default data files ---------------------------------------------------------
int DataCreationNoticeX = 0;
int DataCreationNoticeBottom = 0;

void CreateMissingDataFiles(HWND, HDC) {}
void ClearDataCreationNotice() {}

// ---- Packages, HTML export and collect dialogs --------------------------------------------
void CreateAutoRunPackageCommand() {}
char PackageGraphEftFolder[256] = {};
void CreateScreenSaverPackageCommand() {}
void ShowHtmlExportDialog() {}
void ShowCollectResourcesDialog() {}

// ---- Page clipboard commands ---------------------------------------------------------------
void CopyPagesCommand() {}
void CutPagesCommand() {}

// ---- Undo history: nothing is recorded ------------------------------------------------------
UndoRecord *RecordUndoStep(int, int, int, int, int, int, int, int) {
    return nullptr;
}
void UndoStep() {}
void RedoStep() {}
void UndoAllSteps() {}
void RedoAllSteps() {}
void FreeObjectSnapshotList() {}
void ClearUndoHistory() {}

