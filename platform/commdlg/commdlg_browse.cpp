// The folder browser (SHBrowseForFolderA) and its item id lists.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/kernel/file.h"
#include "platform/commdlg/commdlg_internal.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

// Our item id list: one folder path.
struct ItemIdList {
    // Checked by SHGetPathFromIDListA before it reads path, so a block made elsewhere is refused
    // when its first four bytes differ.
    uint32_t magic;
    // Start of a zero-terminated string that runs on past the struct; MakePidl allocates the room,
    // so an ItemIdList can't be copied by value.
    char path[1];
};

namespace plat {
namespace {

constexpr uint32_t kPidlMagic = 0x4C444950; // "PIDL"

// Builds an item list in one block that the caller must release. The size is the offset of path
// plus the text and its terminator: "/a" needs 4 + 2 + 1 = 7 bytes. Null when the allocation
// fails.
LPITEMIDLIST MakePidl(const std::string &path) {
    auto *p = static_cast<ItemIdList *>(CoTaskMemAlloc(offsetof(ItemIdList, path) + path.size() + 1));
    if (!p)
        return nullptr;
    p->magic = kPidlMagic;
    std::memcpy(p->path, path.c_str(), path.size() + 1);
    return p;
}

// State of one running dialog, reached by BrowseProc through DWLP_USER. selection is a full path,
// either folder itself or one of its sub-folders; chosen counts only once accepted is set.
struct BrowseDlg {
    BROWSEINFOA *bi = nullptr;
    HWND dlg = 0;
    std::string folder;
    std::vector<std::string> subdirs;
    std::string selection;
    std::string announced; // the selection the callback last heard of
    std::string chosen;
    bool accepted = false;
};

const DWORD kText = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
// The list box has no LBS_SORT, so row i stays subdirs[i]; ListSelection and SelectSubfolder index
// by that. LBS_NOTIFY is what makes it report clicks and double clicks.
const DialogItemTemplate kBrowseItems[] = {
    {WC_STATICA, "", kText, 0, 7, 7, 220, 20, kBrowseTitleId},
    {WC_STATICA, "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 7, 28, 220, 10, kBrowseStatusId},
    {WC_STATICA, "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_SUNKEN, 0, 7, 42, 180, 12,
     kBrowseFolderId},
    {WC_BUTTONA, "&Up", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 190, 41, 37, 14, kBrowseUpId},
    {WC_LISTBOXA, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
     7, 58, 220, 90, kBrowseListId},
    {WC_STATICA, "Fol&der:", WS_VISIBLE | SS_LEFT, 0, 7, 154, 30, 8, kBrowseEditId + 100},
    {WC_EDITA, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 40, 152, 187, 12, kBrowseEditId},
    {WC_BUTTONA, "&Make New Folder", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 172, 70, 14,
     kBrowseNewFolderId},
    {WC_BUTTONA, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 120, 172, 50, 14, IDOK},
    {WC_BUTTONA, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 177, 172, 50, 14, IDCANCEL},
};
// The size leaves a 7 unit margin: the widest controls end at 7 + 220 = 227 of 234, the bottom
// buttons at 172 + 14 = 186 of 193.
const DialogTemplateDef kBrowseTemplate = {"BrowseForFolderDialog",
                                           WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                           0,
                                           0,
                                           0,
                                           234,
                                           193,
                                           "Browse for Folder",
                                           nullptr,
                                           0,
                                           kBrowseItems,
                                           int(std::size(kBrowseItems))};

// Without a callback the result is 0, which OnOk under BIF_VALIDATE takes as "close the dialog".
int CallBack(BrowseDlg &s, UINT msg, LPARAM lp) {
    return s.bi->lpfn ? s.bi->lpfn(s.dlg, msg, lp, s.bi->lParam) : 0;
}

// Reports the selection only when it differs from the last one reported. After a click on "b" in
// "/a" has announced "/a/b", entering that folder under the same path makes no second call.
void Announce(BrowseDlg &s) {
    if (s.selection == s.announced)
        return;
    // Set before the call, because the callback may send BFFM_SETSELECTIONA and come back here
    // through Navigate; the nested call must compare with the path being reported now.
    s.announced = s.selection;
    LPITEMIDLIST p = MakePidl(s.selection);
    CallBack(s, BFFM_SELCHANGED, LPARAM(p));
    CoTaskMemFree(p);
}

// Reloads subdirs and the list box together so their indexes keep matching. The selection is left
// alone, so callers set it themselves.
void Refresh(BrowseDlg &s) {
    std::vector<std::string> files;
    CdlgListFolder(s.folder, s.subdirs, files);
    HWND list = GetDlgItem(s.dlg, kBrowseListId);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string &d : s.subdirs)
        SendMessageA(list, LB_ADDSTRING, 0, LPARAM(d.c_str()));
    SetDlgItemTextA(s.dlg, kBrowseFolderId, s.folder.c_str());
}

// Enters a folder, which also becomes the selection, so OK with nothing picked in the list returns
// the folder on display. Callers pass a path that is ready to show, as it is not checked here.
void Navigate(BrowseDlg &s, const std::string &path) {
    s.folder = path;
    s.selection = path;
    Refresh(s);
    SetDlgItemTextA(s.dlg, kBrowseEditId, "");
    Announce(s);
}

// Keeps the list row, the selection and the edit text in step. The edit gets the bare name, which
// OnOk joins to the folder again.
void SelectSubfolder(BrowseDlg &s, size_t i) {
    if (i >= s.subdirs.size())
        return;
    SendDlgItemMessageA(s.dlg, kBrowseListId, LB_SETCURSEL, i, 0);
    s.selection = CdlgJoin(s.folder, s.subdirs[i]);
    SetDlgItemTextA(s.dlg, kBrowseEditId, s.subdirs[i].c_str());
    Announce(s);
}

// Row of the selected sub-folder, or -1 when there is none; the upper bound protects the indexing
// of subdirs in the callers.
int ListSelection(BrowseDlg &s) {
    LRESULT i = SendDlgItemMessageA(s.dlg, kBrowseListId, LB_GETCURSEL, 0, 0);
    return (i >= 0 && size_t(i) < s.subdirs.size()) ? int(i) : -1;
}

void MakeNewFolder(BrowseDlg &s) {
    std::string name;
    // Tries "New Folder", then "New Folder (2)" up to "New Folder (999)". If all are taken, name
    // stays empty and the message below is shown.
    for (int n = 1; n < 1000; n++) {
        std::string candidate = n == 1 ? "New Folder" : "New Folder (" + std::to_string(n) + ")";
        if (!CdlgExists(CdlgJoin(s.folder, candidate))) {
            name = candidate;
            break;
        }
    }
    if (name.empty() || !CreateDirectoryA(CdlgJoin(s.folder, name).c_str(), nullptr)) {
        std::string msg = "Unable to create a new folder in\n" + s.folder;
        MessageBoxA(s.dlg, msg.c_str(), "Make New Folder", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Refresh(s);
    // The new folder's row depends on where the listing puts it, so it is looked up by name after
    // the refresh.
    for (size_t i = 0; i < s.subdirs.size(); i++)
        if (s.subdirs[i] == name)
            SelectSubfolder(s, i);
}

void OnOk(BrowseDlg &s) {
    std::string text = CdlgTrim(CdlgWindowText(GetDlgItem(s.dlg, kBrowseEditId)));
    // The edit is filled by SelectSubfolder even while hidden, so the flag is tested as well as
    // the text; without BIF_EDITBOX the selection alone decides.
    if (text.empty() || !(s.bi->ulFlags & BIF_EDITBOX)) {
        s.chosen = s.selection;
        s.accepted = true;
        EndDialog(s.dlg, IDOK);
        return;
    }
    // A typed name is taken relative to the folder on display: "b" in "/a" is looked up as "/a/b".
    std::string full = CdlgCanon(CdlgJoin(s.folder, text));
    if (CdlgIsDir(full)) {
        s.chosen = full;
        s.accepted = true;
        EndDialog(s.dlg, IDOK);
        return;
    }
    if (s.bi->ulFlags & BIF_VALIDATE) {
        // The callback decides: 0 closes the dialog without a folder, non-zero keeps it.
        if (CallBack(s, BFFM_VALIDATEFAILEDA, LPARAM(text.c_str())) == 0)
            EndDialog(s.dlg, IDCANCEL);
        return;
    }
    std::string msg = text + "\nThe folder does not exist.\nPlease enter the name of an existing folder.";
    MessageBoxA(s.dlg, msg.c_str(), "Browse for Folder", MB_OK | MB_ICONEXCLAMATION);
}

void InitBrowse(HWND dlg, BrowseDlg &s) {
    s.dlg = dlg;
    // Must come before the callback is first called: a BFFM_SETSELECTIONA sent from it arrives in
    // BrowseProc, which ignores messages while this pointer is null.
    SetWindowLongPtrA(dlg, DWLP_USER, LONG_PTR(&s));
    SetDlgItemTextA(dlg, kBrowseTitleId, s.bi->lpszTitle ? s.bi->lpszTitle : "");
    if (!(s.bi->ulFlags & BIF_STATUSTEXT))
        ShowWindow(GetDlgItem(dlg, kBrowseStatusId), SW_HIDE);
    if (!(s.bi->ulFlags & BIF_EDITBOX)) {
        ShowWindow(GetDlgItem(dlg, kBrowseEditId), SW_HIDE);
        ShowWindow(GetDlgItem(dlg, kBrowseEditId + 100), SW_HIDE);
    }
    s.folder = CdlgCanon(".");
    s.selection = s.folder;
    Refresh(s);
    CallBack(s, BFFM_INITIALIZED, 0);
    // Reports the starting folder. If the callback has already moved the dialog during
    // BFFM_INITIALIZED, Navigate has announced the new folder and this does nothing.
    Announce(s);
    DialogSetFocusTo(dlg, GetDlgItem(dlg, kBrowseListId));
}

INT_PTR CALLBACK BrowseProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto *s = reinterpret_cast<BrowseDlg *>(GetWindowLongPtrA(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        InitBrowse(dlg, *reinterpret_cast<BrowseDlg *>(lp));
        // FALSE keeps the dialog manager from moving the focus, which InitBrowse has put on the
        // list.
        return FALSE;
    }
    // Messages can arrive before WM_INITDIALOG has stored the state and after WM_NCDESTROY has
    // cleared it.
    if (!s)
        return FALSE;
    // A dialog procedure's return value only says whether the message was handled; the result the
    // sender of a BFFM message sees goes through DWLP_MSGRESULT.
    auto answer = [dlg](LRESULT v) {
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, v);
        return TRUE;
    };
    switch (msg) {
    case WM_COMMAND: {
        int id = LOWORD(wp);
        WORD code = HIWORD(wp);
        if (id == IDOK && code == BN_CLICKED) {
            OnOk(*s);
        } else if (id == IDCANCEL && code == BN_CLICKED) {
            EndDialog(dlg, IDCANCEL);
        } else if (id == kBrowseUpId && code == BN_CLICKED) {
            // The root has no parent, so "Up" does nothing there.
            if (s->folder != "/")
                Navigate(*s, CdlgParent(s->folder));
        } else if (id == kBrowseNewFolderId && code == BN_CLICKED) {
            MakeNewFolder(*s);
        } else if (id == kBrowseListId && code == LBN_SELCHANGE) {
            if (int i = ListSelection(*s); i >= 0)
                SelectSubfolder(*s, size_t(i));
        } else if (id == kBrowseListId && code == LBN_DBLCLK) {
            if (int i = ListSelection(*s); i >= 0)
                Navigate(*s, CdlgCanon(CdlgJoin(s->folder, s->subdirs[size_t(i)])));
        } else {
            return FALSE;
        }
        return TRUE;
    }
    case BFFM_SETSTATUSTEXTA:
        SetDlgItemTextA(dlg, kBrowseStatusId, reinterpret_cast<LPCSTR>(lp));
        return answer(TRUE);
    case BFFM_ENABLEOK:
        EnableWindow(GetDlgItem(dlg, IDOK), lp != 0);
        return answer(TRUE);
    case BFFM_SETSELECTIONA: {
        std::string path;
        if (wp) {
            if (lp)
                path = reinterpret_cast<LPCSTR>(lp);
        } else {
            char buf[MAX_PATH];
            if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lp), buf))
                path = buf;
        }
        std::string full = CdlgCanon(path);
        if (!CdlgIsDir(full))
            return answer(FALSE); // a missing folder leaves the selection where it is
        Navigate(*s, full);
        return answer(TRUE);
    }
    case WM_NCDESTROY:
        // The state is a local of SHBrowseForFolderA, so the window must not keep a pointer to it.
        SetWindowLongPtrA(dlg, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace
} // namespace plat

using namespace plat;

// Runs the dialog modally, so the state can live on the stack. pszDisplayName and iImage are
// written only on success; after a cancel, or with an invalid owner window, the caller's structure
// is left as it was.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA *bi) {
    if (!bi || (bi->hwndOwner && !IsWindow(bi->hwndOwner)))
        return nullptr;
    BrowseDlg s;
    s.bi = bi;
    INT_PTR r = DialogBoxIndirectParamA(0, &kBrowseTemplate, bi->hwndOwner, BrowseProc, LPARAM(&s));
    // IDOK alone is not enough: the callback has the dialog's handle and could end it itself,
    // whereas accepted is set only by OnOk together with chosen.
    if (r != IDOK || !s.accepted)
        return nullptr;
    if (bi->pszDisplayName) {
        std::string leaf = s.chosen == "/" ? "/" : CdlgLeaf(s.chosen);
        // Longer names are cut to MAX_PATH - 1 bytes, leaving room for the terminator.
        size_t n = std::min<size_t>(leaf.size(), MAX_PATH - 1);
        std::memcpy(bi->pszDisplayName, leaf.data(), n);
        bi->pszDisplayName[n] = 0;
    }
    bi->iImage = 0;
    return MakePidl(s.chosen);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path) {
    if (!path)
        return FALSE;
    // Cleared first, so each later failure leaves an empty string in the buffer.
    path[0] = 0;
    if (!pidl || pidl->magic != kPidlMagic)
        return FALSE;
    size_t n = std::strlen(pidl->path);
    // The terminator needs a byte too: a path of MAX_PATH - 1 characters just fits, one of
    // MAX_PATH is refused rather than cut.
    if (n >= MAX_PATH)
        return FALSE;
    std::memcpy(path, pidl->path, n + 1);
    return TRUE;
}

void ILFree(LPITEMIDLIST pidl) {
    CoTaskMemFree(pidl);
}

LPVOID CoTaskMemAlloc(size_t bytes) {
    // malloc(0) may return null, so at least one byte is requested and null always means failure.
    return std::malloc(bytes ? bytes : 1);
}

// Pairs with the malloc in CoTaskMemAlloc; null is allowed and does nothing.
void CoTaskMemFree(LPVOID p) {
    std::free(p);
}
