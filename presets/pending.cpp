// Stand-ins for the preset libraries and galleries until they are built: their strips are
// registered and created in place and paint only their backgrounds.
#include "core/document/doc_file_format.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/files/whole_file.h"
#include "core/frame/pending_panel.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/pending_command.h"
#include "platform/kernel/file.h"
#include "presets/page_templates.h"
#include "presets/presets.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

TAVIREX_PENDING_PANEL(PgtpWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 73, 729, 72)
TAVIREX_PENDING_PANEL(EshdWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 650, 729, 72)

// ---- Enabling and shrinking the strips -----------------------------------------------------
// No strip is ever enlarged yet.
int EshdWndExtended = 0;
void ShrinkEshdWnd(HWND) {
    EshdWndExtended = 0;
}
int PgtpWndExtended = 0;
void ShrinkPgtpWnd(HWND) {
    PgtpWndExtended = 0;
}

// ---- Default libraries and catalogues ---------------------------------------------------------
char ShapeSetPath[256] = {};

// ---- Effect thumbnails and the galleries ---------------------------------------------------
// The graphic-effect strip is not built: it stays on picture effects and no page-type
// thumbnail is drawn.
int EshdWndPictureMode = 1;
// Nothing is dragged from the strips yet.
int EshdDraggedSlot = 0;
int PgtpDraggedSlot = 0;
void DrawPageTypeThumbnail(HWND, int, int, int, int, int) {}

// ---- What the right-button edit popup calls ------------------------------------------------
int GalleryContextSlot = -1;
