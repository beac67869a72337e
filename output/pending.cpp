// Stand-ins for output and interchange until they are built.
#include "core/frame/pending_panel.h"
#include "output/output.h"

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(PrintWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(PrtPrevWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 146, 730, 502)

// ---- Text and images -----------------------------------------------------------------------
void ShowAsciiImportFreeDialog() {}
void ShowAsciiImportDialog() {}
void ShowAsciiExportDialog() {}
void ShowImageSaveOptionDialog(int) {}

// ---- Printing ------------------------------------------------------------------------------
void SetPrintWndHover(HWND) {}
void HandlePrintWndClick(HWND) {}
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
void ExportHtmlPages(int, int, int, const char *, const char *, const char *, const char *) {}
void CollectEditResources(const char *) {}
