// The program's file choices: the picture Open dialog with its preview, the Open and Save
// dialogs centred on the screen, and the video-file chooser. All run modally, one at a time,
// on one shared parameter block.
#pragma once

#include <cstdint>

#include "core/files/image_file.h"
#include "platform/commdlg/commdlg.h"
#include "platform/types.h"

// Option flags the callers pass (the platform's values).
enum : uint32_t {
    kPictureOpenFlags = 0x1800,  // file and path must exist
    kDocumentOpenFlags = 0x1804, // and no read-only box
    kSaveDialogFlags = 0x804,    // path must exist, no read-only box
    kSoundOpenFlags = 0x1004,    // file must exist, no read-only box
};

// The one parameter block of the program's file dialogs, filled anew by each call.
extern OPENFILENAMEA FileDialogBlock;
// Set by the file-open command just before it calls OpenFileDialog; every OpenFileDialog
// clears it. While set, a chosen edit document joins the recent files.
extern int RecentFilesRequest;
// The video file last chosen (256 bytes), shared with the video panel.
extern char SharedVideoFileName[256];

// path (256 bytes, in/out) holds a full path or a folder and a pattern ("...\*.*"); on
// return the chosen path, or "" when cancelled. filter is "desc|pattern|..." in a writable
// buffer (its '|' become zeros) or already zero-separated and ended by an empty entry.
//
// The picture Open dialog of the imaging kit, previewing pictures; on a choice record holds
// the chosen picture (empty for one the kit cannot read). Starts in the path's folder, or the
// document's clip-art folder when that is missing. Returns the chosen filter index, or
// PictureOpenFilterIndex as it was when cancelled.
int OpenImageFileDialog(char *path, const char *title, char *filter, uint32_t flags, ImageRecord *record);
// The Open dialog with the centring hook. Returns the chosen filter index, or
// PictureOpenFilterIndex as it was when cancelled. refocus non-zero: the canvas takes the
// focus back after a choice too (it always does after a cancel).
int OpenFileDialog(HWND owner, char *path, const char *title, char *filter, uint32_t flags, int refocus);
// The Save dialog likewise, proposing the first filter. Returns the chosen filter index, or
// ImageFileFormat as it was when cancelled.
int SaveFileDialog(HWND owner, char *path, const char *title, char *filter, uint32_t flags, int refocus);
// Hook of the Open and Save dialogs: centres the dialog on the screen once it is laid out.
UINT_PTR FileDialogCentringHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when a video file (AVI, MOV, MPEG, MPG or QT) was chosen into SharedVideoFileName;
// 0 when cancelled or another kind of file was chosen (the name is then emptied).
int ChooseVideoFile(HWND owner);

// 1 when the file is a document of this system and its extension is extension (without
// regard to case), else 0.
int IsDocumentFileWithExtension(const char *path, const char *extension);
