// The common Open and Save dialogs, on the dialog manager, the standard controls and the
// layer's file functions. The folder browser is in commdlg_browse.cpp.
#include "platform/commdlg/commdlg.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/user/input.h"
#include "platform/commdlg/commdlg_internal.h"
#include "platform/user/dialog_internal.h"
#include "platform/kernel/path_map.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace plat {

// ---- path helpers (shared with the folder browser) -----------------------------------

std::string CdlgCanon(const std::string &path) {
    // An empty path stays empty instead of becoming the current directory, and empty is also the
    // answer on failure, so callers can hand the result straight to CdlgIsDir or CdlgExists, which
    // both reject it.
    if (path.empty())
        return std::string();
    std::vector<char> buf(MAX_PATH * 4);
    for (int attempt = 0; attempt < 4; attempt++) {
        // GetFullPathNameA returns the length without the terminator when the path fitted, and the
        // size it needs when it did not. So n below the buffer size means success; otherwise the
        // buffer grows and the call is repeated, four tries at most.
        DWORD n = GetFullPathNameA(path.c_str(), DWORD(buf.size()), buf.data(), nullptr);
        if (n == 0)
            return std::string();
        if (n < buf.size())
            return std::string(buf.data(), n);
        buf.resize(size_t(n) + 1);
    }
    return std::string();
}

bool CdlgIsDir(const std::string &path) {
    if (path.empty())
        return false;
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CdlgExists(const std::string &path) {
    return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An absolute name replaces the folder: a leading slash of either kind, or a drive letter and
// colon. Otherwise exactly one '/' is put between: "/docs" and "a.txt" give "/docs/a.txt", and "/"
// and "a.txt" give "/a.txt".
std::string CdlgJoin(const std::string &folder, const std::string &name) {
    if (name.empty())
        return folder;
    bool absolute = name[0] == '/' || name[0] == '\\' ||
                    (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
    if (absolute)
        return name;
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Splits at '/' only, so it expects a path already through CdlgCanon. "/docs/a.txt" gives "/docs";
// "/docs", "/" and a name without a slash give "/", which is where GoUp stops.
std::string CdlgParent(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string CdlgLeaf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CdlgTrim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Both lists are cleared first, so a folder that cannot be read leaves them empty. Names that
// begin with a dot are dropped along with hidden ones, which also removes the "." and ".."
// entries.
void CdlgListFolder(const std::string &folder, std::vector<std::string> &dirs,
                    std::vector<std::string> &files) {
    dirs.clear();
    files.clear();
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(CdlgJoin(folder, "*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string n = fd.cFileName;
        if (n.empty() || n[0] == '.' || (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
            continue;
        ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? dirs : files).push_back(n);
    } while (FindNextFileA(f, &fd));
    FindClose(f);
    // Names that differ only in case compare equal without regard to case; the exact comparison
    // then decides, so their order is the same at each listing.
    auto order = [](const std::string &a, const std::string &b) {
        int c = CompareNoCase(a, b);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(dirs.begin(), dirs.end(), order);
    std::sort(files.begin(), files.end(), order);
}

std::string CdlgWindowText(HWND h) {
    int n = GetWindowTextLengthA(h);
    if (n <= 0)
        return std::string();
    std::vector<char> buf(size_t(n) + 1);
    GetWindowTextA(h, buf.data(), n + 1);
    return std::string(buf.data());
}

namespace {

constexpr UINT kGoUpMsg = WM_APP + 0x3A1; // from the list's Backspace

// Kept per thread and cleared at the start of each RunFileDialog. A cancelled dialog leaves it 0,
// which is how a caller tells cancelling from failure when both return FALSE.
thread_local DWORD t_error = 0;

// One row of the type combo. Filters built by ParseFilters have at least one pattern, because
// SplitPatterns falls back to "*.*".
struct Filter {
    std::string desc;
    std::vector<std::string> patterns;
};

// State of one running dialog. It lives on the stack of RunFileDialog while the modal loop runs;
// the dialog's DWLP_USER and the HookDialogs map only point to it, so neither may be used after
// that call returns.
struct FileDlg {
    OPENFILENAMEA *ofn = nullptr;
    bool save = false;
    std::string title;
    std::string folder;
    std::vector<Filter> filters;
    int filterIndex = 0;
    std::vector<std::string> patterns; // in use: the filter's or a typed pattern
    struct Entry {
        std::string name;
        bool dir;
    };
    // Row i of the list box is entries[i]. This holds because the list has no sort style and
    // Refresh fills both in the same order; SelectedEntry and GoUp depend on it.
    std::vector<Entry> entries;
    // Stored without its leading dot; OnOk adds the dot when it appends the extension.
    std::string defExt;
    std::string initialName;
    std::string result;
    // Owns the text that pszFile points to during CDN_FILEOK.
    std::string notifyFile;
    bool accepted = false;
    const DialogTemplateDef *childTemplate = nullptr;
    HWND dlg = 0;
    HWND hook = 0;
};

// Hook dialogs, by window (their DWL_USER belongs to the hook).
std::map<HWND, FileDlg *> &HookDialogs() {
    // An entry is added when the hook's child gets WM_INITDIALOG and removed at its WM_NCDESTROY,
    // both in HookThunk.
    static std::map<HWND, FileDlg *> m;
    return m;
}

// The list box's own window procedure, to which ListSubclass passes what it does not handle.
// InitFileDialog sets it before installing the subclass.
WNDPROC g_listProc = nullptr;

const DWORD kLabel = WS_VISIBLE | SS_LEFT;
// Positions are in dialog units. The order is also the tab order, and a label's mnemonic moves to
// the next control that can take the focus, so each label must stay ahead of its control.
// InitFileDialog changes the IDOK caption to "&Save" for saving.
const DialogItemTemplate kFileItems[] = {
    {WC_STATICA, "Look &in:", kLabel, 0, 7, 9, 40, 8, stc4},
    {WC_STATICA, "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_SUNKEN, 0, 50, 7, 180, 12, stc1},
    {WC_BUTTONA, "&Up", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 236, 6, 37, 14, psh1},
    {WC_LISTBOXA, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
     7, 26, 266, 88, lst1},
    {WC_STATICA, "File &name:", kLabel, 0, 7, 122, 56, 8, stc3},
    {WC_EDITA, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 66, 120, 150, 12, edt1},
    {WC_STATICA, "Files of &type:", kLabel, 0, 7, 140, 56, 8, stc2},
    {WC_COMBOBOXA, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 66, 138, 150, 80, cmb1},
    {WC_BUTTONA, "&Open", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 223, 119, 50, 14, IDOK},
    {WC_BUTTONA, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 223, 137, 50, 14, IDCANCEL},
};
const DialogTemplateDef kFileTemplate = {"CommonFileDialog",
                                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                                         0,
                                         0,
                                         0,
                                         280,
                                         158,
                                         "Open",
                                         nullptr,
                                         0,
                                         kFileItems,
                                         int(std::size(kFileItems))};
// Used when the caller wants a hook but gives no template: the hook still needs a child window to
// receive messages, and one of zero size adds no height.
const DialogTemplateDef kEmptyHookTemplate = {
    nullptr, DWORD(WS_CHILD) | DS_CONTROL, 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0};

bool HasWildcard(const std::string &s) {
    return s.find_first_of("*?") != std::string::npos;
}

// "*.txt; *.doc" gives "*.txt" and "*.doc". Blank pieces are skipped, and if nothing remains the
// result is "*.*", so callers can count on a non-empty list. The last piece ends at the string's
// size, which moves i past it and stops the loop.
std::vector<std::string> SplitPatterns(const std::string &s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find(';', i);
        if (j == std::string::npos)
            j = s.size();
        std::string p = CdlgTrim(s.substr(i, j - i));
        if (!p.empty())
            out.push_back(p);
        i = j + 1;
    }
    if (out.empty())
        out.push_back("*.*");
    return out;
}

// "Text\0*.txt\0All\0*.*\0\0" gives two filters. The guard stops after 256 pairs if no end is
// found.
void ParseFilters(const char *f, std::vector<Filter> &out) {
    out.clear();
    // Pairs of zero-terminated strings; an empty description ends the list.
    for (int guard = 0; f && *f && guard < 256; guard++) {
        Filter flt;
        flt.desc = f;
        f += std::strlen(f) + 1;
        flt.patterns = SplitPatterns(f);
        out.push_back(flt);
        // An empty pattern string after a description is taken as the end of the list. The filter
        // is kept with "*.*", and stepping further would read beyond the block.
        if (!*f)
            break;
        f += std::strlen(f) + 1;
    }
    // A null or empty list still yields one filter, so index 0 is valid for RunFileDialog.
    if (out.empty())
        out.push_back(Filter{"", {"*.*"}});
}

bool Matches(const std::vector<std::string> &patterns, const std::string &name) {
    for (const std::string &p : patterns)
        if (WildcardMatch(p.c_str(), name.c_str()))
            return true;
    return false;
}

// Returns the size needed with the terminator, whether or not it copied, so a caller can ask first
// with no buffer. A buffer that is too small is left untouched: "abc" with size 3 copies nothing
// and returns 4.
LRESULT CopyOut(const std::string &s, WPARAM size, LPARAM buf) {
    size_t need = s.size() + 1;
    if (buf && size >= need)
        std::memcpy(reinterpret_cast<char *>(buf), s.c_str(), need);
    return LRESULT(need);
}

// Sends WM_NOTIFY to the hook's child and returns its answer. Without a living hook it returns 0,
// which OnOk reads as consent, so callers need no check. The structure is on the stack and lasts
// only for the call.
LRESULT Notify(FileDlg &s, UINT code, const char *file = nullptr) {
    if (!s.hook || !IsWindow(s.hook))
        return 0;
    OFNOTIFYA n{};
    n.hdr.hwndFrom = s.dlg;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = s.ofn;
    n.pszFile = const_cast<char *>(file);
    return SendMessageA(s.hook, WM_NOTIFY, 0, LPARAM(&n));
}

// Folders are listed whatever the pattern is, so the user can still move about; only files are
// filtered. The brackets are for display, while entries keep the plain name used to build paths.
void Refresh(FileDlg &s) {
    std::vector<std::string> dirs, files;
    CdlgListFolder(s.folder, dirs, files);
    s.entries.clear();
    for (const std::string &d : dirs)
        s.entries.push_back({d, true});
    for (const std::string &f : files)
        if (Matches(s.patterns, f))
            s.entries.push_back({f, false});
    HWND list = GetDlgItem(s.dlg, lst1);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const auto &e : s.entries) {
        std::string shown = e.dir ? "[" + e.name + "]" : e.name;
        SendMessageA(list, LB_ADDSTRING, 0, LPARAM(shown.c_str()));
    }
    SetDlgItemTextA(s.dlg, stc1, s.folder.c_str());
}

// The path must already be canonical. The list is filled before the hook is told, so a hook that
// asks for CDM_GETFOLDERPATH or looks at the list sees the new folder.
void ChangeFolder(FileDlg &s, const std::string &path) {
    s.folder = path;
    Refresh(s);
    Notify(s, CDN_FOLDERCHANGE);
}

// The path the typed or selected name stands for.
std::string CurrentPath(FileDlg &s) {
    // Gives the folder itself when nothing is typed. The default extension is not added here; that
    // happens in OnOk.
    std::string text = CdlgTrim(CdlgWindowText(GetDlgItem(s.dlg, edt1)));
    if (text.empty())
        return s.folder;
    return CdlgCanon(CdlgJoin(s.folder, text));
}

// Gives -1 when nothing is selected or the row has no entry, so a result of 0 or more can index
// entries directly.
int SelectedEntry(FileDlg &s) {
    LRESULT i = SendDlgItemMessageA(s.dlg, lst1, LB_GETCURSEL, 0, 0);
    return (i >= 0 && size_t(i) < s.entries.size()) ? int(i) : -1;
}

void Complain(FileDlg &s, const std::string &text, UINT flags) {
    MessageBoxA(s.dlg, text.c_str(), s.title.c_str(), flags);
}

// Writes the path into the caller's block; false when lpstrFile is too small.
bool WriteResult(FileDlg &s, const std::string &path) {
    OPENFILENAMEA *o = s.ofn;
    size_t need = path.size() + 1;
    if (need > o->nMaxFile) {
        // A buffer that is too small receives the size needed in its first two bytes, capped at
        // 65535, in place of a path. The test makes sure those two bytes exist.
        if (o->nMaxFile >= 2) {
            WORD w = WORD(std::min<size_t>(need, 0xFFFF));
            std::memcpy(o->lpstrFile, &w, 2);
        }
        return false;
    }
    std::memcpy(o->lpstrFile, path.c_str(), need);
    size_t slash = path.find_last_of('/');
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    o->nFileOffset = WORD(nameAt);
    // For "/docs/a.txt" the name starts at 6 and the extension at 8. A dot that belongs to a
    // folder, as in "/docs.d/readme", does not count; the offset then points at the terminator.
    o->nFileExtension = WORD(dot == std::string::npos || dot < nameAt ? path.size() : dot + 1);
    if (o->lpstrFileTitle && o->nMaxFileTitle > 0) {
        std::string leaf = path.substr(nameAt);
        // The title is cut to fit, with one byte kept for the terminator, and a cut title is no
        // failure.
        size_t n = std::min<size_t>(leaf.size(), o->nMaxFileTitle - 1);
        std::memcpy(o->lpstrFileTitle, leaf.data(), n);
        o->lpstrFileTitle[n] = 0;
    }
    // The caller's index counts from 1, filterIndex from 0.
    if (o->lpstrFilter)
        o->nFilterIndex = DWORD(s.filterIndex + 1);
    return true;
}

// OK, Enter or a double click on a file: choose, change folder or filter, or complain.
void OnOk(FileDlg &s) {
    HWND list = GetDlgItem(s.dlg, lst1);
    int sel = SelectedEntry(s);
    // Enter on a folder in the list opens it even if the edit box still holds a name from an
    // earlier selection.
    if (GetFocus() == list && sel >= 0 && s.entries[size_t(sel)].dir) {
        ChangeFolder(s, CdlgCanon(CdlgJoin(s.folder, s.entries[size_t(sel)].name)));
        return;
    }
    std::string text = CdlgTrim(CdlgWindowText(GetDlgItem(s.dlg, edt1)));
    // With nothing typed, the selected file stands in. With no selection, or a folder selected
    // while the focus is elsewhere, OK does nothing.
    if (text.empty()) {
        if (sel < 0 || s.entries[size_t(sel)].dir)
            return;
        text = s.entries[size_t(sel)].name;
    }
    if (HasWildcard(text)) {
        // "folder\*.txt": go there and filter by the pattern.
        size_t sep = text.find_last_of("\\/");
        if (sep != std::string::npos) {
            // The separator is kept in the folder part, so "\*.txt" goes to the root; without it
            // the part would be empty and mean the current folder.
            std::string dir = CdlgCanon(CdlgJoin(s.folder, text.substr(0, sep + 1)));
            if (!CdlgIsDir(dir)) {
                Complain(s, text + "\nPath does not exist.\nPlease verify the correct path was given.",
                         MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            s.folder = dir;
        }
        // The typed pattern stays in use across folder changes until another is typed or a type is
        // picked in the combo, whose selection is not touched here.
        s.patterns = SplitPatterns(sep == std::string::npos ? text : text.substr(sep + 1));
        Refresh(s);
        Notify(s, CDN_FOLDERCHANGE);
        return;
    }
    std::string full = CdlgCanon(CdlgJoin(s.folder, text));
    if (CdlgIsDir(full)) {
        ChangeFolder(s, full);
        // Otherwise the next OK would resolve the same text again, now against the new folder.
        SetDlgItemTextA(s.dlg, edt1, "");
        return;
    }
    bool folderExists = CdlgIsDir(CdlgParent(full));
    if (!folderExists && (s.ofn->Flags & OFN_PATHMUSTEXIST)) {
        Complain(s, text + "\nPath does not exist.\nPlease verify the correct path was given.",
                 MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bool exists = CdlgExists(full);
    std::string leaf = CdlgLeaf(full);
    // Only a name without a dot gets the default extension. With "txt", saving "notes" always
    // becomes "notes.txt"; opening takes "notes.txt" only if "notes" is missing and "notes.txt"
    // exists. This comes before the checks below so that they judge the final name.
    if (!s.defExt.empty() && leaf.find('.') == std::string::npos) {
        std::string withExt = full + "." + s.defExt;
        if (s.save) {
            full = CdlgCanon(withExt);
            exists = CdlgExists(full);
        } else if (!exists && CdlgExists(withExt)) {
            full = CdlgCanon(withExt);
            exists = true;
        }
    }
    if (!s.save && !exists && (s.ofn->Flags & OFN_FILEMUSTEXIST)) {
        Complain(s, text + "\nFile not found.\nPlease verify the correct file name was given.",
                 MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The existence test was repeated after the extension was added, so the question concerns the
    // file that would really be replaced.
    if (s.save && exists && (s.ofn->Flags & OFN_OVERWRITEPROMPT)) {
        std::string q = CdlgLeaf(full) + " already exists.\nDo you want to replace it?";
        if (MessageBoxA(s.dlg, q.c_str(), s.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
    }
    if (s.hook) {
        // The hook reads the block, so the path is in it before CDN_FILEOK.
        WriteResult(s, full);
        s.notifyFile = full;
        // A nonzero answer from the hook refuses the file and leaves the dialog open.
        if (Notify(s, CDN_FILEOK, s.notifyFile.c_str()))
            return;
    }
    // RunFileDialog reads these after the dialog closes. A dialog that ends any other way leaves
    // accepted false and counts as cancelled.
    s.result = full;
    s.accepted = true;
    EndDialog(s.dlg, IDOK);
}

void OnSelChange(FileDlg &s) {
    int sel = SelectedEntry(s);
    // Selecting a folder leaves the typed name alone; the hook is told in both cases.
    if (sel >= 0 && !s.entries[size_t(sel)].dir)
        SetDlgItemTextA(s.dlg, edt1, s.entries[size_t(sel)].name.c_str());
    Notify(s, CDN_SELCHANGE);
}

void OnDoubleClick(FileDlg &s) {
    int sel = SelectedEntry(s);
    if (sel < 0)
        return;
    const auto &e = s.entries[size_t(sel)];
    if (e.dir) {
        // The new path is a complete string before ChangeFolder clears entries, after which e no
        // longer refers to anything; hence the immediate return.
        ChangeFolder(s, CdlgCanon(CdlgJoin(s.folder, e.name)));
        return;
    }
    // OnOk takes its name from the edit box, so the clicked name must be there first.
    SetDlgItemTextA(s.dlg, edt1, e.name.c_str());
    OnOk(s);
}

void GoUp(FileDlg &s) {
    if (s.folder == "/")
        return;
    // Taken before the folder changes, so that the folder just left can be found and selected in
    // its parent's list. Repeated Backspace thus keeps the user's place.
    std::string from = CdlgLeaf(s.folder);
    ChangeFolder(s, CdlgParent(s.folder));
    for (size_t i = 0; i < s.entries.size(); i++)
        if (s.entries[i].dir && s.entries[i].name == from)
            SendDlgItemMessageA(s.dlg, lst1, LB_SETCURSEL, i, 0);
}

LRESULT CALLBACK ListSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The key is used up here and turned into a private message, because the list knows only its
    // parent window and not the dialog's state.
    if (msg == WM_KEYDOWN && wp == VK_BACK) {
        SendMessageA(GetParent(h), kGoUpMsg, 0, 0);
        return 0;
    }
    return CallWindowProcA(g_listProc, h, msg, wp, lp);
}

// Stands between the child dialog and the caller's hook. Messages that arrive before WM_INITDIALOG
// find no map entry and do not reach the hook.
INT_PTR CALLBACK HookThunk(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    FileDlg *s = nullptr;
    if (msg == WM_INITDIALOG) {
        s = reinterpret_cast<FileDlg *>(lp);
        HookDialogs()[h] = s;
        // Set before the hook runs, so notifications caused by its own initialisation can already
        // reach it. The hook receives the OPENFILENAMEA as its parameter, not the FileDlg.
        s->hook = h;
        return INT_PTR(s->ofn->lpfnHook(h, msg, wp, LPARAM(s->ofn)));
    }
    auto it = HookDialogs().find(h);
    if (it == HookDialogs().end())
        return FALSE;
    s = it->second;
    INT_PTR r = INT_PTR(s->ofn->lpfnHook(h, msg, wp, lp));
    // The hook sees this last message before its entry goes. Clearing hook makes later Notify
    // calls do nothing.
    if (msg == WM_NCDESTROY) {
        HookDialogs().erase(h);
        if (s->hook == h)
            s->hook = 0;
    }
    return r;
}

// The hook's child dialog goes under the standard controls; the dialog grows by its height.
void MakeHookChild(FileDlg &s) {
    const OPENFILENAMEA *o = s.ofn;
    const DialogTemplateDef *t = s.childTemplate ? s.childTemplate : &kEmptyHookTemplate;
    HWND child = CreateDialogIndirectParamA(o->hInstance, t, s.dlg, HookThunk, LPARAM(&s));
    // If the child cannot be created the dialog goes on without a hook, as Notify then returns 0.
    if (!child)
        return;
    RECT cr, wr, chr;
    GetClientRect(s.dlg, &cr);
    GetWindowRect(s.dlg, &wr);
    GetWindowRect(child, &chr);
    int cw = chr.right - chr.left, ch = chr.bottom - chr.top;
    int width = std::max<int>(cr.right, cw);
    MoveWindow(child, 0, cr.bottom, width, ch, FALSE);
    ShowWindow(child, SW_SHOWNA);
    // Window size less client size is the frame, which is added to the new client size. With a
    // client area of 420 x 257, a window of 426 x 283 and a child of 500 x 60, the result is 506 x
    // 343.
    int w = width + (wr.right - wr.left) - cr.right;
    int h = cr.bottom + ch + (wr.bottom - wr.top) - cr.bottom;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    RECT area{0, 0, sw, sh};
    HWND owner = GetParent(s.dlg);
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &area);
    // Centres the grown dialog over its visible owner, else on the screen, and keeps it on the
    // screen. The outer max wins when the dialog is larger than the screen, so its top left corner
    // and caption stay in view.
    int x = std::max(0, std::min<int>((area.left + area.right - w) / 2, sw - w));
    int y = std::max(0, std::min<int>((area.top + area.bottom - h) / 2, sh - h));
    MoveWindow(s.dlg, x, y, w, h, FALSE);
}

void InitFileDialog(HWND dlg, FileDlg &s) {
    // The handle and the DWLP_USER pointer come first: the helpers below find controls through
    // s.dlg, and FileDialogProc ignores messages while the pointer is null.
    s.dlg = dlg;
    SetWindowLongPtrA(dlg, DWLP_USER, LONG_PTR(&s));
    SetWindowTextA(dlg, s.title.c_str());
    SetDlgItemTextA(dlg, IDOK, s.save ? "&Save" : "&Open");
    HWND combo = GetDlgItem(dlg, cmb1);
    for (const Filter &f : s.filters)
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(f.desc.c_str()));
    SendMessageA(combo, CB_SETCURSEL, WPARAM(s.filterIndex), 0);
    if (HWND list = GetDlgItem(dlg, lst1)) {
        WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(list, GWLP_WNDPROC));
        // Storing ListSubclass as its own predecessor would make it call itself without end.
        if (old != ListSubclass) {
            g_listProc = old;
            SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListSubclass));
        }
    }
    Refresh(s);
    SetDlgItemTextA(dlg, edt1, s.initialName.c_str());
    // The child is made after the list and name are filled, so the hook's initialisation finds
    // them ready. The focus is set after that, and CDN_INITDONE comes last, when the dialog has
    // its final size.
    if (s.ofn->Flags & OFN_ENABLEHOOK)
        MakeHookChild(s);
    HWND edit = GetDlgItem(dlg, edt1);
    DialogSetFocusTo(dlg, edit);
    Notify(s, CDN_INITDONE);
}

INT_PTR CALLBACK FileDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto *s = reinterpret_cast<FileDlg *>(GetWindowLongPtrA(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        InitFileDialog(dlg, *reinterpret_cast<FileDlg *>(lp));
        // FALSE tells the dialog manager that the focus has already been placed, here on the name
        // box.
        return FALSE;
    }
    if (!s)
        return FALSE;
    // A dialog procedure's return value only says that the message was handled; what the sender
    // gets back must be stored in DWLP_MSGRESULT.
    auto answer = [dlg](LRESULT v) {
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, v);
        return TRUE;
    };
    switch (msg) {
    case WM_COMMAND: {
        int id = LOWORD(wp);
        WORD code = HIWORD(wp);
        if (id == IDOK && code == BN_CLICKED)
            OnOk(*s);
        else if (id == IDCANCEL && code == BN_CLICKED)
            EndDialog(dlg, IDCANCEL);
        else if (id == psh1 && code == BN_CLICKED)
            GoUp(*s);
        else if (id == lst1 && code == LBN_SELCHANGE)
            OnSelChange(*s);
        else if (id == lst1 && code == LBN_DBLCLK)
            OnDoubleClick(*s);
        else if (id == cmb1 && code == CBN_SELCHANGE) {
            LRESULT i = SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0);
            if (i >= 0 && size_t(i) < s->filters.size()) {
                s->filterIndex = int(i);
                // Picking a type also replaces a pattern typed by the user.
                s->patterns = s->filters[size_t(i)].patterns;
                Refresh(*s);
                Notify(*s, CDN_TYPECHANGE);
            }
        } else
            return FALSE;
        return TRUE;
    }
    case kGoUpMsg:
        GoUp(*s);
        return TRUE;
    // The three queries differ in what they return: the trimmed text as typed, the full path it
    // stands for, and the current folder. In each, wp is the buffer size and lp the buffer.
    case CDM_GETSPEC:
        return answer(CopyOut(CdlgTrim(CdlgWindowText(GetDlgItem(dlg, edt1))), wp, lp));
    case CDM_GETFILEPATH:
        return answer(CopyOut(CurrentPath(*s), wp, lp));
    case CDM_GETFOLDERPATH:
        return answer(CopyOut(s->folder, wp, lp));
    case CDM_SETCONTROLTEXT:
        SetDlgItemTextA(dlg, int(wp), reinterpret_cast<LPCSTR>(lp));
        return answer(0);
    case CDM_HIDECONTROL:
        if (HWND c = GetDlgItem(dlg, int(wp)))
            ShowWindow(c, SW_HIDE);
        return answer(0);
    case CDM_SETDEFEXT: {
        const char *e = reinterpret_cast<LPCSTR>(lp);
        // Accepts "txt" and ".txt" alike; null turns the default extension off. It takes effect at
        // the next OnOk.
        s->defExt = e ? (*e == '.' ? e + 1 : e) : "";
        return answer(0);
    }
    case WM_NCDESTROY:
        // The state belongs to RunFileDialog, so the window drops its pointer; a later message
        // then stops at the null test above.
        SetWindowLongPtrA(dlg, DWLP_USER, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL RunFileDialog(OPENFILENAMEA *o, bool save) {
    t_error = 0;
    if (!o) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (o->lStructSize < sizeof(OPENFILENAMEA)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // lpstrFile is needed even with no name to propose, since it also receives the result.
    if (!o->lpstrFile || o->nMaxFile == 0 || (o->hwndOwner && !IsWindow(o->hwndOwner))) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    FileDlg s;
    s.ofn = o;
    s.save = save;
    if (o->Flags & OFN_ENABLEHOOK) {
        if (!o->lpfnHook) {
            t_error = CDERR_NOHOOK;
            return FALSE;
        }
        if (o->Flags & OFN_ENABLETEMPLATE) {
            s.childTemplate = FindDialogTemplate(o->lpTemplateName);
            if (!s.childTemplate) {
                t_error = CDERR_FINDRESFAILURE;
                return FALSE;
            }
        }
    }
    s.title = o->lpstrTitle && *o->lpstrTitle ? o->lpstrTitle : (save ? "Save As" : "Open");
    ParseFilters(o->lpstrFilter, s.filters);
    // The caller counts from 1, and 0 selects the first filter. An index past the end takes the
    // last: with three filters, 9 becomes 8 and then 2.
    s.filterIndex =
        std::clamp<int>(o->nFilterIndex ? int(o->nFilterIndex) - 1 : 0, 0, int(s.filters.size()) - 1);
    s.patterns = s.filters[size_t(s.filterIndex)].patterns;
    if (o->lpstrDefExt)
        s.defExt = o->lpstrDefExt[0] == '.' ? o->lpstrDefExt + 1 : o->lpstrDefExt;

    // The proposed name may carry a folder ("C:\docs\a.edt", "\docs\*.*").
    std::string in(o->lpstrFile, strnlen(o->lpstrFile, o->nMaxFile));
    std::string name = in;
    size_t sep = in.find_last_of("\\/");
    // An existing folder as the proposed name opens that folder with an empty name box.
    if (!in.empty() && CdlgIsDir(CdlgCanon(in)) && !HasWildcard(in)) {
        s.folder = CdlgCanon(in);
        name.clear();
    } else if (sep != std::string::npos) {
        // A separator at position 0 is itself the root and must be kept. "\docs\*.*" gives the
        // folder "\docs" and the name "*.*". If the folder does not exist it is dropped and the
        // choices below apply, but the name is still used.
        std::string dir = CdlgCanon(sep == 0 ? in.substr(0, 1) : in.substr(0, sep));
        if (CdlgIsDir(dir))
            s.folder = dir;
        name = in.substr(sep + 1);
    }
    // A folder in the proposed name wins over lpstrInitialDir, and the current directory is the
    // last resort.
    if (s.folder.empty() && o->lpstrInitialDir && *o->lpstrInitialDir) {
        std::string dir = CdlgCanon(o->lpstrInitialDir);
        if (CdlgIsDir(dir))
            s.folder = dir;
    }
    if (s.folder.empty())
        s.folder = CdlgCanon(".");
    // A proposed pattern overrides the selected filter for the first listing and also appears in
    // the name box.
    if (HasWildcard(name))
        s.patterns = SplitPatterns(name);
    s.initialName = name;

    INT_PTR r =
        DialogBoxIndirectParamA(o->hInstance, &kFileTemplate, o->hwndOwner, FileDialogProc, LPARAM(&s));
    // -1 means the dialog could not be run, as opposed to being cancelled.
    if (r == -1) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (!s.accepted)
        return FALSE;
    // Writes the accepted path after the dialog has closed. A short buffer turns the choice into a
    // failure here, before the current directory is touched.
    if (!WriteResult(s, s.result)) {
        t_error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    if (!(o->Flags & OFN_NOCHANGEDIR))
        SetCurrentDirectoryA(CdlgParent(s.result).c_str());
    return TRUE;
}

} // namespace
} // namespace plat

using namespace plat;

BOOL GetOpenFileNameA(OPENFILENAMEA *ofn) {
    return RunFileDialog(ofn, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA *ofn) {
    return RunFileDialog(ofn, true);
}

DWORD CommDlgExtendedError() {
    // Concerns the last Open or Save call on this thread; 0 after success or cancelling.
    return t_error;
}

void FilterFromPipes(char *s) {
    if (!s)
        return;
    // Works in place, so the string must be writable. "Text|*.txt|" becomes "Text\0*.txt\0", and
    // the string's own terminator then serves as the empty string that ends the list for
    // ParseFilters. The loop steps past each zero it writes, so it runs on to the original end.
    for (; *s; s++)
        if (*s == '|')
            *s = 0;
}
