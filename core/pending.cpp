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

// ---- Package commands ------------------------------------------------------------------------
void CreateAutoRunPackageCommand() {}
void CreateScreenSaverPackageCommand() {}

// ---- Page clipboard commands ---------------------------------------------------------------
void CopyPagesCommand() {}
void CutPagesCommand() {}

