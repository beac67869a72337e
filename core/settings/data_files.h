// The default data files of the SYS folder with the fading notice drawn while they are
// written, and the playback base folder that play files and packages go to.
#pragma once

#include <cstddef>

#include "platform/types.h"

// ---- Default data files --------------------------------------------------------------------
// Creates the edit folder when missing, then each of the fourteen catalogues, shape set and
// libraries that cannot be opened, in a fixed order, drawing the notice before each one. A
// catalogue or library an earlier version left with an all-zero body (IsUnfilledDefaultDataFile)
// counts as missing.
void CreateMissingDataFiles(HWND mainWindow, HDC dc);
// The notice picture (SYS\MenuRes\CreatShd.JPG) at the notice position with its
// brightness scaled to percent (0..100); nothing when the picture cannot be loaded.
void DrawDataCreationNotice(HDC dc, int percent);
void ClearDataCreationNotice();
extern int DataCreationNoticeX;      // left edge of the notice picture
extern int DataCreationNoticeBottom; // its bottom edge
extern int DataCreationNoticeShown;  // 1 while the notice is on screen

// One entry of the creation order: the default file name in the SYS folder and the notice
// percent drawn before it is written.
struct DefaultDataFile {
    const char *name;
    int percent;
};
constexpr int kDefaultDataFileCount = 14;
extern const DefaultDataFile kDefaultDataFiles[kDefaultDataFileCount];
// The path the start-up check tries for entry i: the owning module's current path, else
// the default name in the SYS folder.
void DefaultDataFilePath(int index, char *path, size_t size);
// Test hook: told of each entry just before it is written.
using DataFileSpy = void (*)(int index, int percent);
void SetDataFileSpyForTests(DataFileSpy spy);

// ---- Playback base folder and packages -----------------------------------------------------
extern char PlaybackBaseFolder[256];
extern char PlaybackSysFolder[256];      // base + "\Sys"
extern char PlaybackResFilesFolder[256]; // base + "\ResFiles"
// (base + "\GraphEft" is PackageGraphEftFolder, core/document/doc_file.h.)
// The player's playback dump and index (the document's pair is PlayDumpPath/PlayIndexPath).
extern char PlayerDumpPath[256];
extern char PlayerIndexPath[256];
// Copies of the four play-file paths taken when a package is started.
extern char SavedPlayDumpPath[256];
extern char SavedPlayIndexPath[256];
extern char SavedPlayerDumpPath[256];
extern char SavedPlayerIndexPath[256];
// Package mode's first flag: the play-file names point into the playback base folder.
// (The second is PackageMode, core/document/doc_file_format.h.)
extern int PackagePathMode;
// The package being built: 1 auto-run, 2 screen saver (set by the menu commands).
enum : int { kPackageAutoRun = 1, kPackageScreenSaver = 2 };
extern int PackageKind;

// Base = folder, or the auto-run base folder for none (null or empty); the subfolder paths
// follow.
void SetPlaybackBaseFolder(const char *folder);
// Base = the auto-run base folder; both pairs of play-file paths = DEFAULT.DMP/.DMI in the
// playback base folder in package mode, else in the edit folder.
void ResetPlaybackPaths();
// Makes folder the package's base (creating Sys, GraphEft and ResFiles), turns package
// mode on, saves the play-file paths and points them into the package, then starts the
// preparation of the play files. 1.
int PreparePackage(const char *folder);
// Turns package mode off and puts the saved play-file paths back; nothing when no package
// saved them. (Playout's LeavePackageMode is this.)
void EndPackageMode();
