// Output and interchange: what the rest of the program may call. Answered by
// output/pending.cpp until printing, export and import are built.
#pragma once

#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
void RegisterPrintWnd(HINSTANCE instance);
HWND CreatePrintWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPrtPrevWnd(HINSTANCE instance);
HWND CreatePrtPrevWnd(HINSTANCE instance, HWND mainWindow);

// ---- Text and images -----------------------------------------------------------------------
void ShowAsciiImportFreeDialog();
void ShowAsciiImportDialog();
void ShowAsciiExportDialog();
// Mode non-zero copies the picture to the clipboard instead of saving it.
void ShowImageSaveOptionDialog(int mode);
// The four work files of text import and export in the document's edit folder (the canvas,
// once at its creation).
void SetTextToolFilePaths();

// ---- Printing ------------------------------------------------------------------------------
// The print panel's hover, and the mouse-up handling of its pressed button.
void SetPrintWndHover(HWND printPanel);
void HandlePrintWndClick(HWND printPanel);
// The print unit: 0 millimetres, 1 0.01 inch; 0 at every start and never stored.
extern int PrintUnit;
// The print setup's printer, as CreateDCA takes it; an empty device: no printer chosen.
extern char PrinterDriverName[64];
extern char PrinterDeviceName[64];
extern char PrinterPortName[64];
// Paper size, printable area and margins of the printer.
void ReadPrinterPageMetrics(HDC printerDc);
// Fits the print image into the printable area again and refreshes the panel and preview.
void RecomputePrintLayout();
// The layout values into the print panel's edits, in the current unit.
void RefreshPrintWndEdits();
// The paper-size label for the current unit.
void DrawPrintUnitLabel(HWND printPanel);

// ---- What the toolbar and the task bar call ------------------------------------------------
// Makes the print panel's present print-range choice its pressed and hover button.
void SelectPrintRangeButton(HWND printPanel);
// Renders what is to be printed into the print image.
void PreparePrintImage();
// The print panel's preview option.
extern int PrintPreviewOption;
// Set when a task switch hid the showing print preview.
extern int PrintPreviewHidden;

// ---- HTML export and collecting resources --------------------------------------------------
// Writes the pages as HTML into folder: mode 0 all pages, 1 the current page, 2 from..to;
// baseName names the page files; options is two digits (text as pictures, navigation
// buttons) and position "LT", "RT", "LB" or "RB" places the buttons.
void ExportHtmlPages(int mode, int from, int to, const char *folder, const char *baseName, const char *options,
                     const char *position);
// Collects the open document and its resource files into folder.
void CollectEditResources(const char *folder);
