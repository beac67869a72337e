// Stand-ins for output and interchange until they are built.
#include "core/frame/pending_panel.h"
#include "core/shell/pending_command.h"
#include "output/output.h"

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(PrintWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(PrtPrevWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 146, 730, 502)

// ---- Text and images -----------------------------------------------------------------------
void ShowAsciiImportFreeDialog() {
    ShowCommandNotAvailable(0, "Import Text File");
}
void ShowAsciiImportDialog() {
    ShowCommandNotAvailable(0, "Import Text File with Template");
}
void ShowAsciiExportDialog() {
    ShowCommandNotAvailable(0, "Export As Text File");
}
void ShowImageSaveOptionDialog(int mode) {
    ShowCommandNotAvailable(0, mode ? "Copy to Clipboard" : "Export As Image File");
}
// Until text import and export land: they have no work files.
void SetTextToolFilePaths() {}

// ---- Printing ------------------------------------------------------------------------------
void SetPrintWndHover(HWND) {}
// The menu's and the toolbar's Print end here, after the print panel is shown.
void HandlePrintWndClick(HWND) {
    ShowCommandNotAvailable(0, "Print");
}
int PrintUnit = 0;
char PrinterDriverName[64] = {};
char PrinterDeviceName[64] = {};
char PrinterPortName[64] = {};
void ReadPrinterPageMetrics(HDC) {}
void RecomputePrintLayout() {}
void RefreshPrintWndEdits() {}
void DrawPrintUnitLabel(HWND) {}

// ---- What the toolbar and the task bar call ------------------------------------------------
void SelectPrintRangeButton(HWND) {}
void PreparePrintImage() {}
int PrintPreviewOption = 0;
int PrintPreviewHidden = 0;

// ---- HTML export and collecting resources --------------------------------------------------
void ExportHtmlPages(int, int, int, const char *, const char *, const char *, const char *) {
    ShowCommandNotAvailable(0, "Create HTML pages");
}
void CollectEditResources(const char *) {
    ShowCommandNotAvailable(0, "Collect Edit Resource Files");
}
