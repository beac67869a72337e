// Packages: folders the outside player plays from without this program. While a package's
// play files are written, every file a page names is copied into the package (ResFiles, or
// GraphEft for effect pictures) and the records name the copies; random effects are fixed.
// At the end the run files of the package's kind and the SYS folder's data files are copied
// beside the play files.
//
// The preparation calls, in package mode: OpenPackageResourceIndex after opening the dump and
// index, PackagePageResources on each page copy before it is written (objects and characters
// are packaged by the dump writers), FinishPackage after closing the dump and index, and
// LeavePackageMode on every other way out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/document/records.h"

// ---- Resource index (DEFAULT.DRI, a working file) ------------------------------------------
constexpr size_t kResourceIndexLineBytes = 256;
struct ResourceIndexEntry {
    char name[256];  // where the file was found
    uint32_t offset; // 256 + the sizes of every earlier entry
    uint32_t size;
};
static_assert(sizeof(ResourceIndexEntry) == 264);

// The index's path: DEFAULT.DRI in the package's base folder (set when it is opened).
extern char PackageResourceIndexPath[256];
// Deletes any old index, opens a new one and writes its text line (the play-list line when
// multiFile). Installs RegisterPackageResourceFile as the dump writers' name hook. 1; 0 when
// it cannot be opened.
int OpenPackageResourceIndex(int multiFile);
// Closes and deletes the index (nothing when it is not open).
void ClosePackageResourceIndex();
// The number of the first entry whose name is path (ignoring case); -1 when there is none or
// no index is open.
int FindPackageResource(const char *path);
// The resource's number, copying it into ResFiles the first time; name gets the copy's path
// ("<ResFiles>\%08d.<ext>"). -1 when the file is found nowhere or cannot be read, name then
// holding path. This is core's RegisterPackageResource hook while a package is written.
int RegisterPackageResourceFile(const char *path, char *name, size_t size);
// Locates path (in the data folders when it is not where it says), appends its entry and
// copies it into ResFiles. Its number, or -1.
int AppendPackageResource(const char *path, char *name, size_t size);
// The effect picture of mask effect code (> 0), registered and copied into GraphEft once. Its
// number, or -1 when the picture is missing.
int RegisterEffectPicture(int code);
// Appends the picture's entry and copies it into GraphEft under its own name. Its number, or
// -1 when it cannot be read.
int AppendEffectPicture(const char *picturePath);

// ---- Records written into a package ---------------------------------------------------------
// A random mask effect (code % 100 == 99) becomes one of its 19 effects; built-in effects
// (code <= 0) and every code outside package mode are kept.
int16_t FixPackageEffectCode(int16_t code);
// In package mode: the page's background picture copied into ResFiles under its own name
// (another picture of that name already in the package gets "~2", "~3" ... before its
// extension) and named there, its in- and out-effects fixed with their pictures registered,
// its background sound named by its packaged name.
void PackagePageResources(PageRecord *page);
// The written bytes of an object: effects fixed (a per-character text's are its characters'),
// picture and video paths packaged, an image's mask picture registered.
void PackageObjectForFile(ObjectRecord *object);
// The written bytes of a character: effects fixed when they run per character, picture fills
// packaged with their mask pictures registered.
void PackageCharForFile(CharAttrRecord *character, int fixEffects);

// ---- Ending a package -------------------------------------------------------------------------
// Puts the saved play-file names back when a package saved them (core's EndPackageMode).
void LeavePackageMode();
// Closes and deletes the index, leaves package mode, copies the run files of PackageKind
// (auto-run: AutoRun.LST and AutoRun.INS renamed to AutoRun.INF; screen saver: ScrnSave.LST)
// and the system files. Whatever could not be found or copied during the package is listed in
// one message box (PackageProblems keeps the list until the next package).
void FinishPackage();
// Copies the files a run-file list names from listFolder into target. 1 after copying; 0 when
// the list cannot be read or is refused (too large, a name that is not a plain file name).
int CopyRunFiles(const char *listName, const char *listFolder, const char *target);
// STEPDLAY.TXT, SYSMSG.TXT and the System0..9.SET that exist, from the SYS folder into
// target's Sys folder. 1.
int CopyPackageSystemFiles(const char *target);

// What went wrong in the package being written, one line each (cleared by
// OpenPackageResourceIndex).
const std::vector<std::string> &PackageProblems();

// ---- Run-file lists ---------------------------------------------------------------------------
constexpr size_t kRunFileListMaxBytes = 64 * 1024;
constexpr size_t kRunFileNameMaxBytes = 255;
// Reads a run-file list: white-space separated tokens; one not starting with '>' names a file,
// ">END" ends the list, ">PERCENT" skips the token after it, any other '>' token is ignored
// (all without case). Names must be plain file names: no '\', '/' or ':', not "." and no "..",
// printable, at most kRunFileNameMaxBytes. 1 with the names in order; 0 with *problem saying
// why (too large, a refused name) and no names.
int ReadRunFileList(const char *text, size_t size, std::vector<std::string> *names, std::string *problem);
