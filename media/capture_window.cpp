// The capture window: a frame of class "CapVideoClass" with the menu "CapVideoMenu" around
// the platform's capture child. While it shows, the main window is hidden; Done brings the
// main window back and hands a captured file to the video panel.
//
// The capture file always ends in AVI, since capture writes AVI data into it whatever name
// it was given, and an existing file is replaced only after the author agreed (or when this
// window wrote it itself).
#include "media/capture_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/file_dialogs.h"
#include "core/frame/panel_utils.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "media/media.h"
#include "platform/commdlg/commdlg.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

// A hidden or visible frame window hosts the system's video capture child and drives it with
// WM_CAP messages. ShowCaptureWindow creates the frame on first use; its WM_CREATE makes the
// child, lists the drivers and connects one. Menu commands then pass through CaptureWindowCommand
// to helpers that share the CaptureWindow state: handles, connected driver, last status and
// capabilities, and the one path that may be overwritten without asking. A successful capture or
// save sets captured, and HideCaptureWindow uses it to decide whether the video panel loads
// CaptureFileName. Done keeps the frame for reuse, whereas closing destroys it.
CaptureWindowState CaptureWindow;
// Holds at most 255 characters and the ending zero; the 256 in ChooseAviFile matches this size. It
// is empty until ProposeCaptureFile first fills it.
char CaptureFileName[256] = "";

namespace {

constexpr const char *kClassName = "CapVideoClass";
constexpr const char *kMenuName = "CapVideoMenu";
constexpr const char *kDefaultFileName = "Capture1.AVI";
constexpr int kDriverCount = 10;
constexpr int kSettingPopup = 1; // position of "&Setting" in the menu bar

// The texts of the window's string resources 1 and 2.
constexpr const char *kClassFailedText = "The capture window could not be prepared.";
constexpr const char *kWindowFailedText = "The capture window could not be opened.";
constexpr const char *kNameTooLongText =
    "The file name is too long. A capture file name may hold at most 255 characters.";

HMENU BuildCaptureMenu() {
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, IDM_CAP_SET_FILE, "Set Capture &File...");
    AppendMenuA(file, MF_STRING, IDM_CAP_SAVE_AS, "&Save Video As...");
    AppendMenuA(file, MF_STRING, IDM_CAP_DONE, "&Done");
    // CreateCaptureChild appends the driver items to the end of this popup.
    HMENU setting = CreatePopupMenu();
    AppendMenuA(setting, MF_STRING, IDM_CAP_PREVIEW, "&Preview");
    AppendMenuA(setting, MF_STRING, IDM_CAP_OVERLAY, "&Overlay");
    AppendMenuA(setting, MF_STRING, IDM_CAP_AUDIO_FORMAT, "&Audio Format...");
    AppendMenuA(setting, MF_STRING, IDM_CAP_VIDEO_FORMAT, "Video &Format...");
    AppendMenuA(setting, MF_STRING, IDM_CAP_VIDEO_SOURCE, "Video &Source...");
    AppendMenuA(setting, MF_STRING, IDM_CAP_VIDEO_DISPLAY, "Video &Display...");
    AppendMenuA(setting, MF_STRING, IDM_CAP_COMPRESSION, "&Compression...");
    HMENU capture = CreatePopupMenu();
    AppendMenuA(capture, MF_STRING, IDM_CAP_VIDEO, "Capture &Video");
    AppendMenuA(capture, MF_STRING, IDM_CAP_FRAME, "Capture &Frame");
    AppendMenuA(capture, MF_STRING, IDM_CAP_SETTINGS, "Capture &Settings...");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, static_cast<UINT_PTR>(file), "&File");
    // This popup must stay second in the bar, since CreateCaptureChild finds it by the position
    // kSettingPopup, counted from 0.
    AppendMenuA(bar, MF_POPUP, static_cast<UINT_PTR>(setting), "&Setting");
    AppendMenuA(bar, MF_POPUP, static_cast<UINT_PTR>(capture), "&Capture");
    AppendMenuA(bar, MF_STRING, IDM_CAP_DONE, "&Done");
    return bar;
}

// A message to the child; a missing child counts as failure.
LRESULT Cap(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    HWND child = CaptureWindow.child;
    // A handle whose window has been destroyed is treated like a missing child, so callers can
    // send without testing first.
    if (!child || !IsWindow(child))
        return 0;
    return SendMessageA(child, message, wParam, lParam);
}
LRESULT CapText(UINT message, const char *text) {
    return Cap(message, 0, reinterpret_cast<LPARAM>(text));
}

bool ReadStatus() {
    if (Cap(WM_CAP_GET_STATUS, sizeof(CAPSTATUS), reinterpret_cast<LPARAM>(&CaptureWindow.status)))
        return true;
    // A failed read clears the old status: preview and overlay then count as off, and the zero
    // image size makes SizeChildToImage do nothing.
    std::memset(&CaptureWindow.status, 0, sizeof CaptureWindow.status);
    return false;
}

void SizeChildToImage() {
    HWND child = CaptureWindow.child;
    // A zero width or height means no known image, and the child keeps its size. Only the size
    // changes here; CentreCaptureChild sets the position.
    if (child && CaptureWindow.status.uiImageWidth && CaptureWindow.status.uiImageHeight)
        SetWindowPos(child, 0, 0, 0, static_cast<int>(CaptureWindow.status.uiImageWidth),
                     static_cast<int>(CaptureWindow.status.uiImageHeight), SWP_NOMOVE | SWP_NOZORDER);
}

void CheckDriverItem(int driver, bool on) {
    // Driver -1 means none connected and has no menu item, so SwitchDriver can pass its previous
    // driver unchecked.
    if (driver >= 0 && CaptureWindow.frame)
        CheckMenuItem(GetMenu(CaptureWindow.frame), static_cast<UINT>(IDM_CAP_DRIVER0 + driver),
                      MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void Warn(HWND owner, const char *text) {
    MessageBoxA(owner, text, CaptureBoxCaption(), MB_OK | MB_ICONEXCLAMATION);
}

// The video folder, a backslash and Capture1.AVI (the name alone when that does not fit).
void SetDefaultCaptureFile() {
    const int n = std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s\\%s", GetDocumentVideoFolder(),
                                kDefaultFileName);
    // snprintf returns the length it wanted to write. From 256 on the path was cut, and a
    // shortened path would name another file, so the bare name replaces it.
    if (n < 0 || static_cast<size_t>(n) >= sizeof CaptureFileName)
        std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", kDefaultFileName);
}

// The capture file keeps its name with the extension AVI, or becomes the default.
void ProposeCaptureFile() {
    // An empty name, or one that has no room for the new extension, falls back to the default.
    if (!CaptureFileName[0] || !ReplaceFileExtension(CaptureFileName, "AVI", sizeof CaptureFileName))
        SetDefaultCaptureFile();
}

bool SamePath(const char *a, const char *b) {
    char fa[MAX_PATH + 1] = "", fb[MAX_PATH + 1] = "";
    // An empty name matches nothing, so an empty replaceable gives no permission.
    if (!a[0] || !b[0])
        return false;
    // Both names are made absolute first, so a relative name equals its full path. The comparison
    // is exact, letter case included; if either name cannot be resolved the texts are compared as
    // given.
    if (!GetFullPathNameA(a, sizeof fa, fa, nullptr) || !GetFullPathNameA(b, sizeof fb, fb, nullptr))
        return std::strcmp(a, b) == 0;
    return std::strcmp(fa, fb) == 0;
}

bool FileExists(const char *path) {
    const DWORD a = GetFileAttributesA(path);
    // A folder with this name does not count as an existing file, so no replace question is asked
    // for it.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Asks before an existing file is replaced; true when it may be written.
bool MayReplace(HWND owner, const char *path) {
    // No question is asked for a new file or for the path in replaceable, which was agreed to
    // earlier or written by this window. Repeated captures into one file therefore ask at most the
    // first time.
    if (!FileExists(path) || SamePath(path, CaptureWindow.replaceable))
        return true;
    if (MessageBoxA(owner, MessageEntry(24), PathForDisplay(path).c_str(), MB_YESNO | MB_ICONEXCLAMATION) !=
        IDYES)
        return false;
    // One path is remembered at a time; agreeing to a second file withdraws the permission for the
    // first.
    std::snprintf(CaptureWindow.replaceable, sizeof CaptureWindow.replaceable, "%s", path);
    return true;
}

// Runs the Open (save false) or Save dialog on a proposed AVI name. True with the chosen
// name, its extension made AVI, in out (256 bytes); a name that does not fit is refused with
// a box.
bool ChooseAviFile(HWND frame, bool save, int titleEntry, char *out) {
    // The buffer is wider than the 256 allowed, so that a somewhat long choice comes back whole
    // and can be refused with our own text.
    char path[1024] = "";
    std::snprintf(path, sizeof path, "%s", CaptureFileName);
    // The filter is a list of zero-separated pairs closed by an empty string; the literal's own
    // ending zero supplies that second zero.
    char filter[] = "Microsoft AVI\0*.AVI\0";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrInitialDir = GetDocumentVideoFolder();
    ofn.lpstrTitle = MessageEntry(titleEntry);
    // OFN_FILEMUSTEXIST is absent, so the Open dialog also accepts the name of a new capture file.
    // There is no overwrite prompt either, because MayReplace asks that question.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK;
    if (!save)
        ofn.Flags |= OFN_NOREADONLYRETURN;
    ofn.lpfnHook = FileDialogCentringHook;
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!chosen) {
        // Cancel and failure both return FALSE. Cancel stays silent; a name too long even for the
        // large buffer gets the box.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            Warn(frame, kNameTooLongText);
        return false;
    }
    // 255 characters pass and 256 do not. The extension is tested as well, since changing it can
    // lengthen the name, as a.x becomes a.AVI.
    if (std::strlen(path) >= 256 || !ReplaceFileExtension(path, "AVI", 256)) {
        Warn(frame, kNameTooLongText);
        return false;
    }
    // out is written only on success; callers pass it uninitialised and must not read it after
    // false.
    std::memcpy(out, path, std::strlen(path) + 1);
    return true;
}

void SetCaptureFile(HWND frame) {
    ProposeCaptureFile();
    char chosen[256];
    // MayReplace runs only after a successful choice. CaptureFileName changes after both agree, so
    // a cancelled dialog keeps the current file.
    if (!ChooseAviFile(frame, false, 214, chosen) || !MayReplace(frame, chosen))
        return;
    std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", chosen);
    CapText(WM_CAP_FILE_SET_CAPTURE_FILE, CaptureFileName);
}

void SaveVideoAs(HWND frame) {
    char chosen[256];
    if (!ChooseAviFile(frame, true, 215, chosen))
        return;
    if (SamePath(chosen, CaptureFileName)) {
        // Already there: copying a file onto itself would only spoil it.
        CaptureWindow.captured = 1;
        return;
    }
    if (!MayReplace(frame, chosen))
        return;
    if (!CapText(WM_CAP_FILE_SAVEAS, chosen))
        return; // the driver's error callback has said why
    // The saved copy becomes the capture file, so HideCaptureWindow will load it, and replacing it
    // later needs no new question.
    std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", chosen);
    std::snprintf(CaptureWindow.replaceable, sizeof CaptureWindow.replaceable, "%s", chosen);
    CaptureWindow.captured = 1;
}

// The document's video folder need not exist yet when a capture is first written into it:
// the folder holding the capture file is made when it is missing.
void MakeCaptureFolder() {
    char folder[256];
    std::snprintf(folder, sizeof folder, "%s", CaptureFileName);
    char *cut = std::strrchr(folder, '\\');
    // The folder ends at the last separator of either kind: C:\a/b.AVI gives C:\a. A bare file
    // name, or one directly under a leading separator, needs no folder.
    if (char *slash = std::strrchr(folder, '/'); slash && (!cut || slash > cut))
        cut = slash;
    if (!cut || cut == folder)
        return;
    *cut = 0;
    // CreateDirectoryA makes one level only, so the parent must already exist. Failure is not
    // reported here.
    if (!FolderExists(folder))
        CreateDirectoryA(folder, nullptr);
}

void AllocateCaptureFile(HWND frame) {
    RegisterCaptureDialogs();
    // Only 1 means that fileSize was stored by the dialog; Cancel and a dialog that failed to
    // start both leave here.
    if (DialogBoxParamA(ProgramInstance, MAKEINTRESOURCEA(2600), frame, FileSizeDialogProc, 0) != 1)
        return;
    // The dialog never accepts more than Allocate's 32 bits can carry.
    const DWORD bytes =
        static_cast<DWORD>(std::min<long>(CaptureWindow.fileSize, kLargestAllocateMegabytes)) * 1048576u;
    // The folder must exist before the child is asked to create the file in it.
    MakeCaptureFolder();
    if (!Cap(WM_CAP_FILE_ALLOCATE, 0, static_cast<LPARAM>(bytes))) {
        ShowMessageEntry(0, 206, 118, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The file now on disk was made by this window, so the next capture may overwrite it without
    // asking.
    std::snprintf(CaptureWindow.replaceable, sizeof CaptureWindow.replaceable, "%s", CaptureFileName);
}

// Capture Video or Capture Frame into the capture file, once the author agreed to replace
// a file that is already there.
void CaptureInto(HWND frame, UINT message) {
    if (!CaptureWindow.child)
        return;
    if (!MayReplace(frame, CaptureFileName))
        return;
    MakeCaptureFolder();
    // The NOSTOP grab does not alter preview or overlay itself. Switching both off first keeps
    // later live pictures from covering the grabbed frame.
    if (message == WM_CAP_GRAB_FRAME_NOSTOP) {
        Cap(WM_CAP_SET_PREVIEW, FALSE);
        Cap(WM_CAP_SET_OVERLAY, FALSE);
    }
    // A failed attempt also clears the mark of an earlier success, and then HideCaptureWindow
    // loads nothing.
    CaptureWindow.captured = Cap(message) ? 1 : 0;
    if (CaptureWindow.captured)
        std::snprintf(CaptureWindow.replaceable, sizeof CaptureWindow.replaceable, "%s", CaptureFileName);
}

void EditCaptureSettings(HWND frame) {
    // Fetching the setup first makes the dialog show what the child currently uses and preserves
    // the fields that it does not edit.
    if (!Cap(WM_CAP_GET_SEQUENCE_SETUP, sizeof(CAPTUREPARMS), reinterpret_cast<LPARAM>(&CaptureWindow.parms)))
        return;
    // The dialog greys the audio box according to status.fAudioHardware, so the status has to be
    // fresh before it opens.
    ReadStatus();
    RegisterCaptureDialogs();
    if (DialogBoxParamA(ProgramInstance, MAKEINTRESOURCEA(2400), frame, CaptureSettingsDialogProc, 0) == 1)
        Cap(WM_CAP_SET_SEQUENCE_SETUP, sizeof(CAPTUREPARMS), reinterpret_cast<LPARAM>(&CaptureWindow.parms));
}

void EditAudioFormat(HWND frame) {
    // Asked without a buffer, the child returns the size of its format. Zero, as from a missing
    // child, or more than 65535 ends the edit.
    const LRESULT size = Cap(WM_CAP_GET_AUDIOFORMAT, 0, 0);
    if (size <= 0 || size > 0xFFFF)
        return;
    // The dialog writes a whole WAVEFORMATEX, so the block is never smaller than one.
    const size_t blockSize = std::max<size_t>(static_cast<size_t>(size), sizeof(WAVEFORMATEX));
    // A plain PCM format may be 16 bytes where WAVEFORMATEX has 18. The block then takes 18, and
    // zero filling leaves cbSize at 0 instead of random bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
    if (!block)
        return;
    if (auto *format = static_cast<WAVEFORMATEX *>(GlobalLock(block))) {
        if (Cap(WM_CAP_GET_AUDIOFORMAT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(format))) {
            RegisterCaptureDialogs();
            // The dialog edits the locked block in place, so it must stay locked until the new
            // format has been sent back. Cancel sends nothing.
            if (DialogBoxParamA(ProgramInstance, MAKEINTRESOURCEA(2500), frame, AudioFormatDialogProc,
                                reinterpret_cast<LPARAM>(format)) == 1)
                Cap(WM_CAP_SET_AUDIOFORMAT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(format));
        }
        GlobalUnlock(block);
    }
    // Reached whether or not the lock or the dialog succeeded, so the block is released once on
    // every path after its allocation.
    GlobalFree(block);
}

// Returns 0 while a driver remains connected, even if it is the previous one after a failed
// switch, and -1 when none is left. Choosing the current driver does nothing.
int SwitchDriver(HWND frame, int driver) {
    if (driver == CaptureWindow.driver)
        return 0;
    const int previous = CaptureWindow.driver;
    Cap(WM_CAP_SET_PREVIEW, FALSE);
    Cap(WM_CAP_SET_OVERLAY, FALSE);
    CheckDriverItem(previous, false);
    // Only a successful connection moves the check mark and CaptureWindow.driver.
    // RefreshCaptureDriver may resize the child to the new image, hence the centring after it.
    if (Cap(WM_CAP_DRIVER_CONNECT, static_cast<WPARAM>(driver))) {
        CaptureWindow.driver = driver;
        CheckDriverItem(driver, true);
        RefreshCaptureDriver(frame, CaptureWindow.child, driver);
        CentreCaptureChild(frame, CaptureWindow.child);
        // The child is given the capture file name again so that it keeps agreeing with
        // CaptureFileName after the switch.
        CapText(WM_CAP_FILE_SET_CAPTURE_FILE, CaptureFileName);
        return 0;
    }
    // The requested driver failed, so the old one is connected again. CaptureWindow.driver was
    // never changed, and RefreshCaptureDriver restores the check mark removed above.
    if (previous >= 0 && Cap(WM_CAP_DRIVER_CONNECT, static_cast<WPARAM>(previous))) {
        RefreshCaptureDriver(frame, CaptureWindow.child, previous);
        CentreCaptureChild(frame, CaptureWindow.child);
        return 0;
    }
    // Whatever the child still holds is let go: the menu shows no driver now.
    Cap(WM_CAP_DRIVER_DISCONNECT);
    CaptureWindow.driver = -1;
    ShowMessageEntry(frame, 207, 118, MB_OK | MB_ICONHAND);
    return -1;
}

// Creation: the child, the callbacks, one menu item per installed driver, the first of them
// connected. False when the child cannot be made.
bool CreateCaptureChild(HWND frame) {
    // This runs inside CreateWindowExA, before CreateCaptureWindow receives the handle. Storing
    // the frame now lets CheckDriverItem and the callbacks work during creation.
    CaptureWindow.frame = frame;
    CaptureWindow.driver = -1;
    CaptureWindow.child =
        capCreateCaptureWindowA("Capture Window", WS_CHILD | WS_VISIBLE, 0, 0, 160, 120, frame, 0);
    if (!CaptureWindow.child)
        return false;
    // The callbacks are set before the first connection, so that its errors already reach the
    // user.
    Cap(WM_CAP_SET_CALLBACK_ERROR, 0, reinterpret_cast<LPARAM>(&CaptureErrorCallback));
    Cap(WM_CAP_SET_CALLBACK_STATUS, 0, reinterpret_cast<LPARAM>(&CaptureStatusCallback));
    HMENU setting = GetSubMenu(GetMenu(frame), kSettingPopup);
    int first = -1;
    for (int i = 0; i < kDriverCount; ++i) {
        char name[80] = "", version[100] = "";
        // An index without a driver is skipped, not taken as the end, so drivers after a gap are
        // still listed.
        if (!capGetDriverDescriptionA(static_cast<UINT>(i), name, sizeof name, version, sizeof version))
            continue;
        name[sizeof name - 1] = 0;
        char item[100];
        // The index doubles as the item's shortcut key. With ten drivers it stays one digit, and
        // 79 characters of name fit easily into 100.
        std::snprintf(item, sizeof item, "&%d %s", i, name);
        AppendMenuA(setting, MF_STRING, static_cast<UINT_PTR>(IDM_CAP_DRIVER0 + i), item);
        if (first < 0)
            first = i;
    }
    if (first >= 0 && Cap(WM_CAP_DRIVER_CONNECT, static_cast<WPARAM>(first))) {
        CaptureWindow.driver = first;
        CheckDriverItem(first, true);
    }
    DrawMenuBar(frame);
    CentreCaptureChild(frame, CaptureWindow.child);
    if (CaptureWindow.driver >= 0)
        RefreshCaptureDriver(frame, CaptureWindow.child, CaptureWindow.driver);
    // A machine with no driver, or whose first one refuses to connect, still gets a window; driver
    // then stays -1.
    return true;
}

void UnregisterCaptureWindowClass() {
    if (CaptureWindow.registered) {
        UnregisterClassA(kClassName, CaptureWindow.registered);
        // Clearing the mark makes the next CreateCaptureWindow register the class again.
        CaptureWindow.registered = 0;
    }
}

// Close request: the callbacks go, both windows go, the main window comes back and
// nothing is handed over.
void CloseCaptureWindow(HWND frame) {
    // The callbacks are removed while the child still exists, so that tearing it down cannot call
    // back with messages or title changes.
    Cap(WM_CAP_SET_CALLBACK_ERROR, 0, 0);
    Cap(WM_CAP_SET_CALLBACK_STATUS, 0, 0);
    if (CaptureWindow.child)
        DestroyWindow(CaptureWindow.child);
    CaptureWindow.child = 0;
    // This sends WM_DESTROY to CaptureWindowProc before returning, which resets the shared handles
    // and unregisters the class.
    DestroyWindow(frame);
    CaptureWindow.frame = 0;
    CaptureWindow.driver = -1;
    if (MainWindow)
        ShowWindow(MainWindow, SW_SHOW);
}

} // namespace

const char *CaptureBoxCaption() {
    return MessageEntry(118);
}

// Returns 0 on success, 1 when the class cannot be registered and 2 when the window cannot be
// made. The frame starts out invisible; ShowCaptureWindow shows it.
int CreateCaptureWindow(HINSTANCE instance, HWND mainWindow) {
    // The class refers to the menu by name, so the builder has to be known before the window is
    // created.
    RegisterMenuResource(kMenuName, BuildCaptureMenu);
    if (!CaptureWindow.registered) {
        WNDCLASSA wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = CaptureWindowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszMenuName = kMenuName;
        wc.lpszClassName = kClassName;
        if (!RegisterClassA(&wc)) {
            Warn(0, kClassFailedText);
            return 1;
        }
        // registered is both the instance for UnregisterClassA and the sign that the class exists.
        // A zero instance is stored as 1 so that it still counts as registered.
        CaptureWindow.registered = instance ? instance : static_cast<HINSTANCE>(1);
    }
    ProposeCaptureFile();
    RECT main{0, 0, 1024, 768};
    if (mainWindow)
        GetWindowRect(mainWindow, &main);
    HWND frame = CreateWindowExA(
        0, kClassName, "Capture Video", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0,
        main.right - main.left, main.bottom - main.top, mainWindow, 0, instance, nullptr);
    // A child that could not be created also ends here, because WM_CREATE then answers -1 and
    // CreateWindowExA returns 0.
    if (!frame) {
        CaptureWindow.frame = 0;
        CaptureWindow.child = 0;
        UnregisterCaptureWindowClass();
        Warn(mainWindow, kWindowFailedText);
        return 2;
    }
    CaptureWindow.frame = frame;
    return 0;
}

int ShowCaptureWindow() {
    // A frame hidden by Done is reused with its child and driver as they were; one that was closed
    // is built anew.
    if (!CaptureWindow.frame) {
        if (const int r = CreateCaptureWindow(ProgramInstance, MainWindow))
            return r;
    }
    // Forgets the result of an earlier visit, so Done without a new capture does not load the old
    // file again.
    CaptureWindow.captured = 0;
    ProposeCaptureFile();
    if (MainWindow)
        ShowWindow(MainWindow, SW_HIDE);
    ShowWindow(CaptureWindow.frame, SW_SHOW);
    CapText(WM_CAP_FILE_SET_CAPTURE_FILE, CaptureFileName);
    return 0;
}

void HideCaptureWindow() {
    if (CaptureWindow.frame)
        ShowWindow(CaptureWindow.frame, SW_HIDE);
    if (MainWindow)
        ShowWindow(MainWindow, SW_SHOW);
    // The file name is copied before LoadVideoFile is called. captured itself stays set until the
    // next ShowCaptureWindow.
    if (CaptureWindow.captured) {
        std::snprintf(SharedVideoFileName, sizeof SharedVideoFileName, "%s", CaptureFileName);
        LoadVideoFile(VideoWndWindow());
    }
    // The focus comes last, so that it ends on the main window whatever loading the video did.
    if (MainWindow)
        SetFocus(MainWindow);
}

LRESULT CaptureWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return CreateCaptureChild(frame) ? 0 : -1;
    case WM_MOVE:
    case WM_SIZE:
        if (CaptureWindow.child)
            CentreCaptureChild(frame, CaptureWindow.child);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the BeginPaint and EndPaint pair validates the region; without it
        // Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(frame, &ps);
        SetBkMode(dc, TRANSPARENT);
        EndPaint(frame, &ps);
        return 0;
    }
    case WM_INITMENU:
        // The child can change preview and overlay on its own, so the marks are taken from a fresh
        // status each time the menu opens.
        ReadStatus();
        CheckMenuItem(GetMenu(frame), IDM_CAP_PREVIEW,
                      MF_BYCOMMAND | (CaptureWindow.status.fLiveWindow ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(GetMenu(frame), IDM_CAP_OVERLAY,
                      MF_BYCOMMAND | (CaptureWindow.status.fOverlayWindow ? MF_CHECKED : MF_UNCHECKED));
        return 0;
    // Palette messages go to top-level windows, so they are passed on to the child, which shows
    // the picture.
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        if (CaptureWindow.child)
            PostMessageA(CaptureWindow.child, message, wParam, lParam);
        return 0;
    case WM_COMMAND:
        CaptureWindowCommand(frame, LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        CloseCaptureWindow(frame);
        return 0;
    case WM_DESTROY:
        // The shared state is reset only when it still refers to this frame, so destroying another
        // frame would not wipe it.
        if (CaptureWindow.frame == frame) {
            CaptureWindow.frame = 0;
            CaptureWindow.child = 0;
            CaptureWindow.driver = -1;
        }
        UnregisterCaptureWindowClass();
        return 0;
    }
    return DefWindowProcA(frame, message, wParam, lParam);
}

int CaptureWindowCommand(HWND frame, int id) {
    switch (id) {
    case IDM_CAP_SET_FILE:
        SetCaptureFile(frame);
        return 0;
    case IDM_CAP_SAVE_AS:
        SaveVideoAs(frame);
        return 0;
    case IDM_CAP_ALLOCATE:
        AllocateCaptureFile(frame);
        return 0;
    case IDM_CAP_DONE:
        HideCaptureWindow();
        return 0;
    case IDM_CAP_VIDEO:
        CaptureInto(frame, WM_CAP_SEQUENCE);
        return 0;
    case IDM_CAP_FRAME:
        CaptureInto(frame, WM_CAP_GRAB_FRAME_NOSTOP);
        return 0;
    case IDM_CAP_SETTINGS:
        EditCaptureSettings(frame);
        return 0;
    case IDM_CAP_PREVIEW:
        // The new state is the opposite of what the child reports now; when the status cannot be
        // read nothing is switched.
        if (ReadStatus())
            Cap(WM_CAP_SET_PREVIEW, CaptureWindow.status.fLiveWindow ? FALSE : TRUE);
        return 0;
    case IDM_CAP_OVERLAY:
        if (ReadStatus())
            Cap(WM_CAP_SET_OVERLAY, CaptureWindow.status.fOverlayWindow ? FALSE : TRUE);
        return 0;
    case IDM_CAP_AUDIO_FORMAT:
        EditAudioFormat(frame);
        return 0;
    case IDM_CAP_VIDEO_FORMAT:
        // caps holds what RefreshCaptureDriver last read. The dialog may change the image size, so
        // the status is read again before the child is resized and centred.
        if (CaptureWindow.caps.fHasDlgVideoFormat && Cap(WM_CAP_DLG_VIDEOFORMAT)) {
            ReadStatus();
            SizeChildToImage();
            CentreCaptureChild(frame, CaptureWindow.child);
        }
        return 0;
    case IDM_CAP_VIDEO_SOURCE:
        if (CaptureWindow.caps.fHasDlgVideoSource)
            Cap(WM_CAP_DLG_VIDEOSOURCE);
        return 0;
    case IDM_CAP_VIDEO_DISPLAY:
        if (CaptureWindow.caps.fHasDlgVideoDisplay)
            Cap(WM_CAP_DLG_VIDEODISPLAY);
        return 0;
    case IDM_CAP_COMPRESSION:
        Cap(WM_CAP_DLG_VIDEOCOMPRESSION);
        return 0;
    }
    // Ids from IDM_CAP_DRIVER0 up to 9 above it pick a driver; CreateCaptureChild gave the items
    // these ids.
    if (id >= IDM_CAP_DRIVER0 && id < IDM_CAP_DRIVER0 + kDriverCount)
        return SwitchDriver(frame, id - IDM_CAP_DRIVER0);
    char text[160];
    // An id that belongs to no command is reported by its distance from the first driver item,
    // which can be negative.
    const int driver = id - IDM_CAP_DRIVER0;
    FormatMessageEntryInts(208, &driver, 1, text, sizeof text);
    MessageBoxA(frame, text, MessageEntry(209), MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

LRESULT CaptureErrorCallback(HWND child, int id, const char *text) {
    if (!CaptureWindow.frame)
        return 0;
    // The child sends id 0 to clear the previous error when a new operation begins, so no box is
    // shown for it.
    if (id == 0)
        return 1;
    char caption[32];
    std::snprintf(caption, sizeof caption, "Error# %d", id);
    MessageBoxA(child, text ? text : "", caption, MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

LRESULT CaptureStatusCallback(HWND, int id, const char *text) {
    if (!CaptureWindow.frame)
        return 0;
    if (id) {
        char title[300];
        // A long status text is cut to the 300 bytes of title, and a null text becomes an empty
        // one.
        std::snprintf(title, sizeof title, "Status# %d: %s", id, text ? text : "");
        SetWindowTextA(CaptureWindow.frame, title);
    } else {
        SetWindowTextA(CaptureWindow.frame, kClassName);
    }
    return 1;
}

void CentreCaptureChild(HWND frame, HWND child) {
    RECT client{}, box{};
    if (!frame || !child || !GetClientRect(frame, &client) || !GetWindowRect(child, &box))
        return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    // A client area of 800 by 600 and a child of 320 by 240 give 240 and 180. A child larger than
    // the frame would give negative numbers; 0 keeps its top left corner visible.
    const int x = std::max(0, (client.right - client.left - w) / 2);
    const int y = std::max(0, (client.bottom - client.top - h) / 2);
    MoveWindow(child, x, y, w, h, TRUE);
}

// Brings menu, child size and preview in line with a driver that has just been connected. The
// child argument is not used, since Cap takes the child from CaptureWindow.
void RefreshCaptureDriver(HWND frame, HWND, int driver) {
    // When the capabilities cannot be read they count as absent, which greys the four items below
    // instead of keeping the last driver's answers.
    if (!Cap(WM_CAP_DRIVER_GET_CAPS, sizeof(CAPDRIVERCAPS), reinterpret_cast<LPARAM>(&CaptureWindow.caps)))
        std::memset(&CaptureWindow.caps, 0, sizeof CaptureWindow.caps);
    const CAPDRIVERCAPS &caps = CaptureWindow.caps;
    HMENU menu = GetMenu(frame);
    const auto enable = [menu](int item, BOOL on) {
        EnableMenuItem(menu, static_cast<UINT>(item), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    enable(IDM_CAP_OVERLAY, caps.fHasOverlay);
    enable(IDM_CAP_VIDEO_FORMAT, caps.fHasDlgVideoFormat);
    enable(IDM_CAP_VIDEO_SOURCE, caps.fHasDlgVideoSource);
    enable(IDM_CAP_VIDEO_DISPLAY, caps.fHasDlgVideoDisplay);
    DrawMenuBar(frame);
    // SizeChildToImage works from the status, so it must be read first.
    ReadStatus();
    SizeChildToImage();
    // The rate is in milliseconds per frame: 66 gives about 15 pictures a second.
    Cap(WM_CAP_SET_PREVIEWRATE, 66);
    Cap(WM_CAP_SET_PREVIEW, TRUE);
    CaptureWindow.driver = driver;
    CheckDriverItem(driver, true);
}

// Returns whole kilobytes, or -1 after telling the user that the space is unknown; OpenFileSize
// tests for the negative value.
int64_t GetFreeDiskKilobytes(const char *path) {
    char full[MAX_PATH + 1] = "";
    DWORD sectors = 0, bytes = 0, clusters = 0;
    bool known = false;
    if (path && path[0] && GetFullPathNameA(path, sizeof full, full, nullptr)) {
        // The nearest folder that exists decides the file system.
        std::string folder = full;
        while (!known) {
            const size_t cut = folder.find_last_of("\\/");
            if (cut == std::string::npos)
                break;
            // Each round drops the last part: C:\proj\video\Capture1.AVI is tried as
            // C:\proj\video, then C:\proj. A separator at position 0 is kept as the root, and the
            // loop ends there because cutting again would find the same place forever.
            folder.resize(cut == 0 ? 1 : cut);
            known = GetDiskFreeSpaceA(folder.c_str(), &sectors, &bytes, &clusters, nullptr) != FALSE;
            if (cut == 0)
                break;
        }
    }
    if (!known) {
        ShowMessageEntry(CaptureWindow.frame, 210, 118, MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    // Widening the first factor makes the whole product 64 bit. With 8 sectors of 512 bytes and
    // 2000000 free clusters it is 8192000000, too large for 32 bits, and the result is 8000000
    // kilobytes.
    const uint64_t total = static_cast<uint64_t>(sectors) * bytes * clusters;
    return static_cast<int64_t>((total + 512) / 1024);
}

int CountMciDevices(int) {
    return 0;
}
