// The common Open and Save dialogs and the folder browser.
//
// Both are our own dialogs, built from templates of the dialog manager and the standard
// controls, working on the layer's file functions: names are found without case and
// either separator may be typed. Paths given back are the native paths the layer uses
// (GetFullPathNameA: '/' separators, each part spelt as on disk).
#pragma once

#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/types.h"

// ---------------------------------------------------------------------------------
// Open and Save
//
// The dialog (template "CommonFileDialog", for the test hooks) has a folder line (stc4
// label, stc1 path, psh1 "Up"), the file list lst1 (sub-folders as "[name]" first, then
// the files the current filter matches, each sorted without case), the name edit edt1,
// the file-type combo cmb1 (filter descriptions) and Open/Save (IDOK) and Cancel.
// Typing a name and Enter chooses it; a folder name or path (either separator) changes
// the folder; a pattern with '*' or '?' filters the list; a double click on a folder
// enters it, on a file chooses it; Backspace in the list goes up; selecting a file copies
// its name into the edit.
//
// Rules on OK: OFN_PATHMUSTEXIST shows "<path>\nPath does not exist.\nPlease verify the
// correct path was given." for a missing folder and OFN_FILEMUSTEXIST "<name>\nFile not
// found.\nPlease verify the correct file name was given." for a missing file; Save with
// OFN_OVERWRITEPROMPT asks "<name> already exists.\nDo you want to replace it?" (No keeps
// the dialog). lpstrDefExt is appended to a name without extension on Save, and on Open
// when the name does not exist but the name with it does. Before accepting, lpstrFile
// holds the path and the hook gets CDN_FILEOK. On success the current directory becomes
// the chosen file's folder unless OFN_NOCHANGEDIR. An initial folder that does not exist
// falls back to the current directory.
//
// Hooks: with OFN_ENABLEHOOK (explorer style assumed) the hook procedure is the dialog
// procedure of a child dialog made from lpTemplateName (a registered WS_CHILD template,
// with OFN_ENABLETEMPLATE) or of an empty one; it sits under the standard controls, the
// main dialog growing by its height. The hook gets WM_INITDIALOG (lParam = the
// OPENFILENAMEA), then WM_NOTIFY with an OFNOTIFYA: CDN_INITDONE once after the layout,
// CDN_SELCHANGE for each change of the list selection, CDN_FOLDERCHANGE, CDN_TYPECHANGE,
// and CDN_FILEOK, which a result of non-zero in DWL_MSGRESULT (hook returning TRUE)
// refuses. The hook sends CDM_* messages to GetParent(hookDialog).

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // "desc\0pattern\0...\0\0"; a pattern may list several, "*.a;*.b"
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based; 0 counts as 1
    LPSTR lpstrFile;    // in: proposed name, folder or pattern; out: the chosen path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out: the name alone (may be null)
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // of the name in lpstrFile
    WORD nFileExtension; // of the extension (after the '.'); at the terminator when none
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAMEA *LPOPENFILENAMEA;
typedef OPENFILENAMEA OPENFILENAME;

enum : DWORD {
    OFN_READONLY = 0x00000001u,
    OFN_OVERWRITEPROMPT = 0x00000002u,
    OFN_HIDEREADONLY = 0x00000004u,
    OFN_NOCHANGEDIR = 0x00000008u,
    OFN_SHOWHELP = 0x00000010u,
    OFN_ENABLEHOOK = 0x00000020u,
    OFN_ENABLETEMPLATE = 0x00000040u,
    OFN_ENABLETEMPLATEHANDLE = 0x00000080u,
    OFN_NOVALIDATE = 0x00000100u,
    OFN_ALLOWMULTISELECT = 0x00000200u, // accepted; one file is chosen
    OFN_EXTENSIONDIFFERENT = 0x00000400u,
    OFN_PATHMUSTEXIST = 0x00000800u,
    OFN_FILEMUSTEXIST = 0x00001000u,
    OFN_CREATEPROMPT = 0x00002000u,
    OFN_SHAREAWARE = 0x00004000u,
    OFN_NOREADONLYRETURN = 0x00008000u,
    OFN_NOTESTFILECREATE = 0x00010000u,
    OFN_EXPLORER = 0x00080000u,
    OFN_NODEREFERENCELINKS = 0x00100000u,
    OFN_LONGNAMES = 0x00200000u,
};

// Errors of CommDlgExtendedError (0 after a cancel).
enum : DWORD {
    CDERR_STRUCTSIZE = 0x0001,
    CDERR_INITIALIZATION = 0x0002,
    CDERR_NOTEMPLATE = 0x0003,
    CDERR_FINDRESFAILURE = 0x0006,
    CDERR_NOHOOK = 0x000B,
    FNERR_SUBCLASSFAILURE = 0x3001,
    FNERR_INVALIDFILENAME = 0x3002,
    FNERR_BUFFERTOOSMALL = 0x3003, // the first two bytes of lpstrFile hold the size needed
};

// Notifications to the hook (WM_NOTIFY) and messages from it.
enum : UINT {
    CDN_FIRST = 0u - 601u,
    CDN_INITDONE = CDN_FIRST,
    CDN_SELCHANGE = CDN_FIRST - 1,
    CDN_FOLDERCHANGE = CDN_FIRST - 2,
    CDN_SHAREVIOLATION = CDN_FIRST - 3,
    CDN_HELP = CDN_FIRST - 4,
    CDN_FILEOK = CDN_FIRST - 5,
    CDN_TYPECHANGE = CDN_FIRST - 6,
};
enum : UINT {
    CDM_FIRST = WM_USER + 100,
    CDM_GETSPEC = CDM_FIRST,            // wParam size, lParam buffer: the name typed
    CDM_GETFILEPATH = CDM_FIRST + 1,    // the full path of the typed or selected name
    CDM_GETFOLDERPATH = CDM_FIRST + 2,  // the current folder
    CDM_SETCONTROLTEXT = CDM_FIRST + 4, // wParam id, lParam text
    CDM_HIDECONTROL = CDM_FIRST + 5,    // wParam id
    CDM_SETDEFEXT = CDM_FIRST + 6,      // lParam extension
};
// CDM_GET* return the size with the terminating zero (copying only when it fits), or -1.

struct OFNOTIFYA {
    NMHDR hdr;
    OPENFILENAMEA *lpOFN;
    LPSTR pszFile; // CDN_FILEOK: the path about to be returned
};

// Control ids of the Open/Save dialog (CDM_SETCONTROLTEXT, CDM_HIDECONTROL).
enum : int {
    psh1 = 0x0400, // "Up"
    stc1 = 0x0440, // the current folder
    stc2 = 0x0441, // "Files of type:"
    stc3 = 0x0442, // "File name:"
    stc4 = 0x0443, // "Look in:"
    lst1 = 0x0460, // files and folders
    cmb1 = 0x0470, // file types
    edt1 = 0x0480, // file name
};

BOOL GetOpenFileNameA(OPENFILENAMEA *ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA *ofn);
DWORD CommDlgExtendedError();
// Turns a writable "desc|pattern|desc|pattern|" list into the "\0"-separated form.
void FilterFromPipes(char *s);

#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA

// ---------------------------------------------------------------------------------
// Folder browser
//
// The dialog (template "BrowseForFolderDialog") shows the title, a status line
// (BIF_STATUSTEXT), the current folder with an "Up" button, its sub-folders (a double
// click enters one, a single click selects it), an edit box (BIF_EDITBOX) for a name or
// path, "Make New Folder" (creates "New Folder", "New Folder (2)" ... in the current
// folder and selects it), OK and Cancel. It starts in the current directory; the
// callback may move it with BFFM_SETSELECTIONA (a folder that does not exist is ignored).
// OK with a typed name that is not an existing folder calls the callback with
// BFFM_VALIDATEFAILEDA under BIF_VALIDATE (0 closes the dialog giving null, non-zero
// keeps it), and otherwise shows a message and stays.

struct ItemIdList; // the chosen folder: allocated with CoTaskMemAlloc
typedef ItemIdList *LPITEMIDLIST;
typedef const ItemIdList *LPCITEMIDLIST;

// uMsg BFFM_INITIALIZED (lParam 0), BFFM_SELCHANGED (lParam the selection's item list,
// valid during the call), BFFM_VALIDATEFAILEDA (lParam the typed text).
typedef int (*BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot; // null: the whole name space
    LPSTR pszDisplayName;   // out: the chosen folder's own name (MAX_PATH bytes)
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

enum : UINT {
    BIF_RETURNONLYFSDIRS = 0x0001,
    BIF_DONTGOBELOWDOMAIN = 0x0002,
    BIF_STATUSTEXT = 0x0004,
    BIF_RETURNFSANCESTORS = 0x0008,
    BIF_EDITBOX = 0x0010,
    BIF_VALIDATE = 0x0020,
    BIF_NEWDIALOGSTYLE = 0x0040,
};
enum : UINT {
    BFFM_INITIALIZED = 1,
    BFFM_SELCHANGED = 2,
    BFFM_VALIDATEFAILEDA = 3,
    BFFM_SETSTATUSTEXTA = WM_USER + 100, // lParam text
    BFFM_ENABLEOK = WM_USER + 101,       // lParam TRUE/FALSE
    BFFM_SETSELECTIONA = WM_USER + 102,  // wParam TRUE: lParam is a path; FALSE: an item list
};
// Control ids of the folder browser.
enum : int {
    kBrowseTitleId = 0x3740,
    kBrowseListId = 0x3741, // sub-folders of the current folder
    kBrowseStatusId = 0x3743,
    kBrowseFolderId = 0x3744, // the current folder's path
    kBrowseUpId = 0x3745,
    kBrowseEditId = 0x3746,
    kBrowseNewFolderId = 0x3747,
};

// The chosen folder, or null when cancelled. Free it with CoTaskMemFree or ILFree.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA *bi);
// Copies the path (at most MAX_PATH bytes). FALSE for a null or foreign item list.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path);
void ILFree(LPITEMIDLIST pidl);
LPVOID CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(LPVOID p);

#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA
#define BROWSEINFO BROWSEINFOA
