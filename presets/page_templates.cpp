// The page-template library: its slots, its page files, the templates stored in them and the
// whole-library commands.
#include "presets/page_templates.h"

#include "presets/presets.h"

char PageTemplateLibraryPath[256] = {};
HWND PgObjWindow = 0;
int PgObjBackgroundToggle = 0;
int PgObjPickingMode = 0;
