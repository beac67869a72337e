// The dialogs "Convert to HTML" (#38) and "Collect Edit Resource Files" (#46): they collect
// the parameters of the two output commands and run them after OK.
#pragma once

#include "platform/types.h"

enum : int {
    IDC_HTML_ALL_PAGES = 3024,
    IDC_HTML_CURRENT_PAGE = 3030,
    IDC_HTML_PAGE_RANGE = 3031,
    IDC_HTML_FROM = 3034,
    IDC_HTML_TO = 3037,
    IDC_HTML_FILE_NAME = 3041,
    IDC_HTML_SELECT = 3042,
    IDC_HTML_FOLDER = 3043,
    IDC_HTML_TEXT_TO_IMAGE = 3045,
    IDC_HTML_CREATE_BUTTON = 3046,
    IDC_HTML_TOP_LEFT = 3051,
    IDC_HTML_TOP_RIGHT = 3052,
    IDC_HTML_BOTTOM_LEFT = 3053,
    IDC_HTML_BOTTOM_RIGHT = 3054,
    IDC_COLLECT_SELECT = 4117,
    IDC_COLLECT_FOLDER = 4118,
};

// 1 when text has fewer than 6 characters, all digits (empty included); 0 for another
// character; 6 or more characters: a message box, then 0.
int IsPageNumberText(const char *text);

// The values the HTML dialog hands to the export after OK.
struct HtmlExportChoice {
    int mode = 0; // 0 all pages, 1 the current page, 2 from..to
    int from = 0;
    int to = 0;
    char folder[256] = {};
    char baseName[256] = {};
    char options[3] = {};  // text to pictures, navigation buttons: '1' or '0'
    char position[3] = {}; // "LT", "RT", "LB" or "RB"
};
extern HtmlExportChoice HtmlExportSettings;
// The collect dialog's destination folder after OK.
extern char CollectDestinationFolder[256];

void RegisterExportDialogs();
INT_PTR HtmlExportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CollectResourcesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
