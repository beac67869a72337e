#include "core/shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/document/doc_file.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "core/shell/progress.h"
#include "core/document/record_ops.h"
#include "core/files/file_dialogs.h"
#include "core/shell/resource_bitmaps.h"
#include "core/shell/tasks.h"
#include "core/shell/window_classes.h"
#include "edit/edit.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/delay.h"
#include "render/engine.h"
#include "render/font_list.h"
#include "render/surfaces.h"

HINSTANCE ProgramInstance = 0;
SIZE MainWindowSize = {1024, 768};
SIZE SplashAreaSize = {1016, 722};
POINT MainWindowOrigin = {0, 0};
PageGeometryWords PageGeometry = {640, 480, 639, 479, 320, 240};
int ConfigurationFound = 0;
int SoundAvailable = 0;
CRITICAL_SECTION SoundChannelLock;
char AutoRunBaseFolder[256] = {};
char MenuBackgroundPath[256] = {};
int MainWindowPainted = 0;

namespace {

// The state one run of the entry starts from.
void ResetRunState() {
    FirstPaintPending = 1;
    MainWindowPainted = 0;
    ConfigurationFound = 0;
    SoundAvailable = 0;
    CloseWhenPlayEnds = 0;
    MainWindow = EditCanvasWindow = ToolbarWindow = 0;
    for (HWND &panel : PanelWindows)
        panel = 0;
    CurrentMainPanel = CurrentSecondBar = CurrentBottomStrip = 0;
    MainLeftButtonDown = 0;
    // The canvas takes input again only once the edit environment is set up.
    EditReady = 0;
    CanvasInputHold = 0;
    CanvasCoverWindow = 0;
    DocumentLoading = 0;
}

void SetPageGeometry(int width, int height) {
    PageSize = SIZE{width, height};
    PageGeometry = PageGeometryWords{width, height, width - 1, height - 1, width >> 1, height >> 1};
}

bool DefaultDocumentExists() {
    std::string path = std::string(GetDocumentEditFolder()) + "\\DEFAULT.EDT";
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

bool IsReleaseMessage(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_KEYUP ||
           message == WM_SYSKEYUP;
}

// What the splash wait held back.
struct SplashWait {
    std::vector<MSG> held; // posted messages, handed on after the wait in their order
    bool quit = false;
    WPARAM quitCode = 0;
};

// Waits until a mouse button, key or system key is released or the wait time is over.
// Input is dropped (the release that ends the wait too); paints and timers go on, so the
// screen stays alive; other posted messages and a quit are kept for afterwards.
SplashWait WaitForSplashRelease(HWND mainWindow) {
    SplashWait wait;
    SetFocus(mainWindow);
    SetCapture(mainWindow);
    DWORD start = GetTickCount();
    SetTimer(mainWindow, kSplashTimer, kSplashWaitMs, nullptr);
    MSG msg;
    for (;;) {
        BOOL got = GetMessageA(&msg, 0, 0, 0);
        if (got == 0) {
            wait.quit = true;
            wait.quitCode = msg.wParam;
            break;
        }
        if (got < 0)
            break;
        if (msg.message == WM_TIMER && msg.hwnd == mainWindow && msg.wParam == kSplashTimer)
            break;
        if (IsInputMessage(msg.message)) {
            if (IsReleaseMessage(msg.message))
                break;
        } else if (msg.message == WM_PAINT || msg.message == WM_TIMER) {
            DispatchMessageA(&msg);
        } else {
            wait.held.push_back(msg);
        }
        // A window that keeps repainting must not hold the splash forever.
        if (GetTickCount() - start >= kSplashWaitMs)
            break;
    }
    KillTimer(mainWindow, kSplashTimer);
    return wait;
}

// Without the table every message box would come up blank, questions included: say
// which file is missing in our own words, then go on as before.
void ReportMissingMessageTable() {
    const char *problem = MessageTableProblem();
    if (!*problem)
        return;
    std::string table = std::string(GetSysFolder()) + "\\SYSMSG.TXT";
    char full[1024];
    DWORD n = GetFullPathNameA(table.c_str(), sizeof full, full, nullptr);
    if (n > 0 && n < sizeof full)
        table = full;
    std::string text = "The message file " + table + " cannot be read (" + problem +
                       ").\nMessages and questions will show without text until it is restored from "
                       "the program's installation.";
    std::fprintf(stderr, "Tavirex: %s\n", text.c_str());
    MessageBoxA(0, text.c_str(), "Orvane Tavirex", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND soundWindow = GetForegroundWindow();
    DetectWindowsNT();
    // One instance per display: a second one says which copy runs and leaves without
    // touching the first.
    if (HWND running = FindWindowA("Tavirex", nullptr)) {
        SayAnotherCopyRuns(running);
        return 0;
    }

    ResetRunState();
    ProgramInstance = instance;
    InitializeCriticalSection(&SoundChannelLock);
    InitCommonControls();
    if (!soundWindow)
        soundWindow = GetDesktopWindow();

    InitProgramFolders();

    ClearConfigurationRecords();
    std::memset(MenuBackgroundPath, 0, sizeof MenuBackgroundPath);
    std::snprintf(AutoRunBaseFolder, sizeof AutoRunBaseFolder, "%s%s", GetProgramFolder(), "\\AutoRun");

    LoadMessageTable();
    ReportMissingMessageTable();

    SoundAvailable = ProbeSoundDevice(soundWindow) ? 1 : 0;

    if (!CheckStartDisplayMode()) {
        DeleteCriticalSection(&SoundChannelLock);
        ShowMessageEntry(0, 174, 175, MB_OK);
        return -1;
    }

    RECT screen;
    GetScreenRect(&screen);
    MainWindowOrigin = POINT{screen.left, screen.top};
    MainWindowSize = SIZE{1024, 768};
    SplashAreaSize = SIZE{1024 - 8, 768 - 46};
    SetPageGeometry(640, 480);

    ConfigurationFound = LoadProgramConfig();
    ResetDirtyRects();

    // The video name the file chooser, the capture window and the video panel share.
    std::snprintf(SharedVideoFileName, sizeof SharedVideoFileName, "%s\\%s", GetDocumentVideoFolder(),
                  "SAMPLE.AVI");
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    std::string menuResources = std::string(GetSysFolder()) + "\\MENURES\\";
    SetMenuResourceFolder(menuResources.c_str());
    RegisterProgramResources();
    RegisterWindowClasses(instance);

    HWND mainWindow = CreateMainWindow(instance);
    if (!mainWindow) {
        DeleteCriticalSection(&SoundChannelLock);
        RestoreStartDisplayMode();
        return 0;
    }

    if (InitDirectSound(mainWindow) < 0)
        SoundAvailable = 0;
    InitializeCom();
    LoadStepDelayTable();
    if (SoundAvailable)
        StartSoundWorker();
    InitEditEnvironment();

    // No accelerators and no idle work: the canvas and the panels decode every key.
    MSG msg{};
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }

    if (SoundAvailable) {
        StopSoundWorker();
        WaitSoundWorkerEnded();
    }
    DeleteCriticalSection(&SoundChannelLock);
    UninitializeCom();
    RestoreStartDisplayMode();
    return static_cast<int>(msg.wParam);
}

void ShowStartupSplash(HWND mainWindow, HDC dc, PAINTSTRUCT *ps) {
    RECT area{0, 0, SplashAreaSize.cx, SplashAreaSize.cy};
    FillRectSolidPattern(dc, &area, 0);
    BITMAP bm{};
    HBITMAP logo = LoadResourceBitmap("PROGLOGO");
    if (logo && !GetObjectA(logo, sizeof bm, &bm))
        bm = BITMAP{};
    int x = (SplashAreaSize.cx - bm.bmWidth) / 2;
    int y = (SplashAreaSize.cy - bm.bmHeight) / 2;
    if (logo) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, logo);
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(logo);
    }
    DataCreationNoticeX = x + 88;
    DataCreationNoticeBottom = y + bm.bmHeight + 112;

    CreateMissingDataFiles(mainWindow, dc);
    EndPaint(mainWindow, ps);

    InitCharFormatTemplate();
    InitCharAttrRecord(&CurrentCharFormat);
    CopyCharFormat(&CurrentCharFormat, &CharFormatTemplate);
    InitCharAttrRecord(&FontPanelFormatSnapshot);
    CopyCharFormat(&FontPanelFormatSnapshot, &CharFormatTemplate);
    BuildFontList(mainWindow);
    CalibrateDelayLoop();

    SplashWait wait = WaitForSplashRelease(mainWindow);
    ReleaseCapture();
    ClearDataCreationNotice();
    for (const MSG &held : wait.held)
        PostMessageA(held.hwnd, held.message, held.wParam, held.lParam);
    if (wait.quit)
        PostQuitMessage(static_cast<int>(wait.quitCode));
    PumpPendingMessages();

    // A close handed on above may have taken the window already.
    if (!IsWindow(mainWindow))
        return;
    // The splash stays on screen until the panels cover it.
    ValidateRect(mainWindow, nullptr);
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasStartupTimer, 10, nullptr);
}

int RunStartupShowStep(HWND canvas) {
    if (!MainWindowPainted)
        return 0;
    const PanelIndex bars[] = {kPanelProgWnd, kPanelTaskWnd, kPanelPgifWnd, kPanelLayerWnd};
    for (PanelIndex bar : bars)
        if (PanelWindows[bar])
            ShowWindow(PanelWindows[bar], SW_SHOW);
    CurrentMainPanel = CurrentSecondBar = CurrentBottomStrip = 0;
    if (DefaultDocumentExists())
        ActivatePageTask(1);
    else
        ActivateBackgroundTask();
    ShowWindow(canvas, SW_SHOW);
    // The splash ends here: whatever part of it the bars and panels leave uncovered goes
    // back to the main window's own background.
    if (MainWindow)
        InvalidateRect(MainWindow, nullptr, TRUE);
    SetTimer(canvas, kCanvasOpenDefaultTimer, 10, nullptr);
    return 1;
}

void RunStartupOpenStep(HWND canvas) {
    if (DefaultDocumentExists())
        OpenDocumentDialog(canvas, 0);
    if (!ConfigurationFound && ShowMessageEntry(canvas, 1, 0, MB_YESNO) == IDYES)
        OpenProgramConfigDialog(canvas);
}

void ReportRenderEngineFailure(HWND canvas, int cause) {
    if (cause == 2)
        ShowMessageEntry(canvas, 180, 181, MB_OK);
    else
        ShowMessageEntry(canvas, 86, 85, MB_OK | MB_ICONSTOP);
    if (MainWindow)
        SendMessageA(MainWindow, WM_CLOSE, 0, 0);
}
