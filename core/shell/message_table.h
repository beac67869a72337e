// The message table and the other fixed-line text tables, window centring and help.
//
// Almost every text the program shows lives in SYS\SYSMSG.TXT: line n of the file is
// entry n of the table, and a message box takes its text and its caption from two
// entries. The program carries no wording of its own; an entry that was not read is
// an empty text.
#pragma once

#include <cstddef>

#include "platform/types.h"

// A fixed-line text table is a block of slots of this size; a slot holds one line of
// at most 127 characters and its terminating zero.
constexpr int kTextLineSlotSize = 128;
constexpr int kMessageTableEntries = 252;

// Entry n starts at byte 128 x n. Zero-filled until LoadMessageTable runs.
extern char MessageTable[kMessageTableEntries][kTextLineSlotSize];

// Reads the file name in the SYS folder into k slots of 128 bytes at table, one line a
// slot (text mode: CR LF ends a line). A line longer than 127 characters goes on in
// the next slot, which then counts as a line of its own; a line of exactly 127 fits.
// Reading stops at the end of the file or at a line that starts with a zero byte.
// Slots after the last one filled keep what they held. 1 when all k slots were filled,
// else 0 (also when the file cannot be opened; the table is then untouched).
// (Packages carry SYSMSG.TXT to a player that may spill the line end of a 127-character
// line, so the shipped file keeps its lines to 126 characters.)
int LoadTextLineTable(const char *name, char *table, int k);
// The same on a file named by its full path.
int LoadTextLineTableFile(const char *path, char *table, int k);

// Empties the message table and loads SYSMSG.TXT into it. Start-up ignores the result.
int LoadMessageTable();
// Why the last LoadMessageTable found no table at all (the file cannot be opened, or it
// holds no text); "" when it found one.
const char *MessageTableProblem();

// The text of entry n; "" for a number outside the table.
const char *MessageEntry(int n);

// A message box with entry text as its text and entry caption as its caption; returns
// the box's answer (IDOK, IDYES ...).
int ShowMessageEntry(HWND owner, int text, int caption, UINT type);

// Entries used as formats. The entry's conversions must match, in order, a prefix of
// the values given (%d %i %u %x %X %o %c take an integer, %s a text; %% is a plain
// sign; flags, a width and a precision of at most three digits are allowed). An entry
// that asks for anything else is not used as a format: out gets the entry's text
// followed by the values. out is always terminated. Returns the length written.
int FormatMessageEntryInts(int entry, const int *values, int count, char *out, size_t outSize);
int FormatMessageEntryText(int entry, const char *text, char *out, size_t outSize);

// Moves the window so that it is centred over its parent (the owner of a popup),
// keeping its size, and repaints it. Integer division; a window bigger than its parent
// lands above and left of it.
void CenterWindowOnParent(HWND window);
// The same over any reference window.
void CenterWindowOverWindow(HWND reference, HWND window);

// Help commands the callers pass.
enum : UINT {
    HH_DISPLAY_TOPIC = 0x0000,
    HH_DISPLAY_INDEX = 0x0002,
    HH_DISPLAY_SEARCH = 0x0003,
    HH_HELP_CONTEXT = 0x000F,
};
// The question-and-answer help's index command (data 3).
enum : UINT { HELP_INDEX = 0x0003 };

// Help is a folder of HTML pages, SYS\HELP, opened in the desktop's viewer:
//   HELP%03d.HTM  the topic of a context number (1 the contents, 2 the shortcut keys,
//                 101..119 the panels)
//   INDEX.HTM     the index;  SEARCH.HTM  the search page
//   ASKBOOK.HTM   the question-and-answer help (data 3)
// Writes the native path of the page that the call (command, data) ends on. Returns its
// length, or 0 when out is too small.
int ResolveHelpPage(UINT command, DWORD data, char *out, size_t outSize);

// Opens the help page of (command, data) in the viewer. A viewer that is not installed
// or cannot be started, and a page that is missing or unreadable, are reported with the
// reason in a message box (and on stderr).
void ShowHelp(UINT command, DWORD data);

// The viewer program, looked up on PATH ("xdg-open" unless changed; tests change it).
void SetHelpViewer(const char *program);
// Starts program with path as its one argument, without a shell. Returns the process
// id, or -1 when it could not be started (the error number in *error when given).
// Viewers started earlier that have ended are collected on each call, and a timer
// collects them while any runs; a viewer that ended with a failure (xdg-open finding no
// browser, say) is reported with its reason and its own words in a message box and on
// stderr.
int StartHelpViewer(const char *program, const char *path, int *error = nullptr);
// Collects the viewers that have ended, reporting failures as above. Returns how many
// still run.
int CollectHelpViewers();
