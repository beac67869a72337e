// Stand-ins for the parts of the core that are not built yet. Each does the least that keeps
// the program starting, running its menu and closing; a command a user reaches says in a box
// that it is not available yet. Each part that is built removes its section; the last one
// deletes this file.
#include <cstring>
#include <string>

#include "core/document/doc_file.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/image_file.h"
#include "core/frame/pending_panel.h"
#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/pending_command.h"
#include "core/shell/tasks.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"

// ---- Package commands ------------------------------------------------------------------------
void CreateAutoRunPackageCommand() {
    ShowCommandNotAvailable(0, "Create Auto Run");
}
void CreateScreenSaverPackageCommand() {
    ShowCommandNotAvailable(0, "Create Screen Saver");
}
