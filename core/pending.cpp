// Stand-ins for the parts of the core that are not built yet. Each does the least that keeps
// the program starting, running its menu and closing. Each part that is built removes its
// section; the last one deletes this file.
#include <cstring>
#include <string>

#include "core/settings/config.h"
#include "core/document/doc_file.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "core/shell/main_window.h"
#include "core/document/page_store.h"
#include "core/frame/pending_panel.h"
#include "core/document/record_ops.h"
#include "core/shell/tasks.h"
#include "core/document/undo.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"

// ---- Package commands ------------------------------------------------------------------------
void CreateAutoRunPackageCommand() {}
void CreateScreenSaverPackageCommand() {}

// ---- Page clipboard commands ---------------------------------------------------------------
void CopyPagesCommand() {}
void CutPagesCommand() {}

