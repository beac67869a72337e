// Small services the panels share: object positions in the current page's chain, the first
// word of a file, shortened captions, the folder browser that creates the folder, the hue /
// saturation / value percent conversions, screen colours and deleting pages from the page
// strip's edit popup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// 1 when window is none of the n windows, else 0.
int IsWindowNotInList(HWND window, const HWND *windows, int n);

// 0-based position of the object in the current page's chain; only an object whose group
// mask shares a bit with the group view mask matches. The chain's length when nothing does.
int GetObjectChainPosition(HGLOBAL object);
// The same for the first selected object.
int GetFirstSelectedObjectPosition();

// 1 after reading the file's first four bytes into *value; 0 (value untouched) when the file
// cannot be opened or is shorter, after a message box showing the path.
int ReadFileFirstDword(uint32_t *value, const char *path);

// In place: a text longer than max (5..255) characters becomes its first three, "..", and
// its last max - 5 characters.
void ShortenPathForDisplay(char *text, int max);

// 1 when path names an existing folder.
int FolderExists(const char *path);
// The folder browser, starting in startFolder when given and existing: 1 when the chosen (or
// typed) folder exists afterwards, its path (256 characters) in path; 0 when cancelled or the
// folder cannot be made.
int BrowseForFolderAndCreate(HWND owner, char *path, const char *title, const char *startFolder = nullptr);
// The browser's callback (start folder data, status text, last selection, typed name).
int BrowseFolderCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data);

// Hue in degrees, saturation and value in percent, channels 0..255.
void HsvPercentToRgb(int hue, int saturation, int value, int *red, int *green, int *blue);
void RgbToHsvPercent(int red, int green, int blue, int *hue, int *saturation, int *value);

// The screen's colour at the window's client point (coordinates above 30000 are negative
// ones sent as unsigned words). 1.
int PickScreenColor(HWND window, int x, int y, int *red, int *green, int *blue);

// The page under the page strip's right click (set when its edit popup opens).
extern int ContextMenuPage;
// Delete of the edit popup opened on the page strip: the right-clicked page, or the strip's
// multi-selection, with undo steps.
void DeletePagesFromContextMenu();
