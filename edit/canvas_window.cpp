// The edit canvas window "MainEdit": its creation and destruction, the clip notification and
// the first-level dispatch of its messages to the paint, mouse and key handlers.
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/gif_player.h"
#include "media/media.h"
#include "media/music.h"
#include "output/output.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/engine.h"

// While this is 0, DispatchPaint leaves every WM_PAINT to the default handling and arms no repeat
// for it.
int EditReady = 0;
int OpenRepaintArmed = 0;
POINT CanvasPointerPos = {0, 0};
int AxisLockRequested = 0;
int AxisLockHorizontal = 0;
int AxisLockVertical = 0;
// Indexed directly by group command number; element 0 is not used by the scan in
// DispatchCharacter.
int NumberKeyMode[13] = {};
int TextCaretState = 0;

namespace {

// The engine's start result, reported by timer 3031.
int g_engineStartCause = 0;

LPARAM DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

POINT DecodePoint(LPARAM lParam) {
    return POINT{CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam))};
}

// While an axis is locked the pointer is put back on the held line.
void ApplyAxisLock(POINT *p) {
    // CanvasPointerPos still holds the previous move here, and its locked coordinate never
    // changes, so it serves as the held line. Screen and canvas differ only by an offset, so the
    // same difference corrects both: with y held at 200, a move to 207 with the cursor at screen y
    // 507 puts the cursor at 500 and p->y at 200.
    if (AxisLockHorizontal && p->y != CanvasPointerPos.y) {
        POINT screen{};
        GetCursorPos(&screen);
        SetCursorPos(screen.x, screen.y - (p->y - CanvasPointerPos.y));
        p->y = CanvasPointerPos.y;
    }
    if (AxisLockVertical && p->x != CanvasPointerPos.x) {
        POINT screen{};
        GetCursorPos(&screen);
        SetCursorPos(screen.x - (p->x - CanvasPointerPos.x), screen.y);
        p->x = CanvasPointerPos.x;
    }
}

bool EffectEditorCovers() {
    // The first test matters when there is no cover and the panel does not exist yet: two null
    // handles would otherwise compare equal.
    return CanvasCoverWindow && CanvasCoverWindow == PanelWindows[kPanelEfftWnd];
}

LRESULT DispatchPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // DefWindowProc validates the update region, so a skipped paint is dropped rather than sent
    // again and again by Windows.
    if (PlayingFlag || !EditReady || EffectEditorCovers())
        return DefaultHandling(window, message, wParam, lParam);
    if (DocumentLoading) {
        // Repeated once the document is read; one timer serves every paint meanwhile.
        if (!OpenRepaintArmed) {
            OpenRepaintArmed = 1;
            SetTimer(window, kCanvasOpenRepaintTimer, 10, nullptr);
        }
        return DefaultHandling(window, message, wParam, lParam);
    }
    // The paint is new interruptible work: an earlier break no longer stands.
    BreakPending = 0;
    CanvasPaintBroken = 0;
    PaintEditCanvas(window);
    // Must follow the paint: CanvasPaintBroken was cleared just above, so a set flag now means
    // that this paint was broken off.
    ArmBrokenPaintRepeat(window);
    return DefaultHandling(window, message, wParam, lParam);
}

// The order of the tests decides who gets a character: the control panel while playing, then an
// armed group number key, then Ctrl commands, then typing at the caret. Only what none of them
// takes reaches the default handling.
LRESULT DispatchCharacter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (PlayingFlag) {
        if (PanelWindows[kPanelOAControlWnd])
            SendMessageA(PanelWindows[kPanelOAControlWnd], message, wParam, lParam);
        return DefaultHandling(window, message, wParam, lParam);
    }
    // Runs before the character is routed, so an open panel object is committed even if the
    // character turns out to have no use.
    if (PanelObject)
        CommitSelectedObject();
    const int character = static_cast<int>(wParam & 0xFF);
    for (int mode = 1; mode <= 12; mode++)
        if (NumberKeyMode[mode]) {
            // Disarmed before the command runs, so one Shift+Fn serves one character, whatever
            // that character is. If several modes are armed, the lowest number wins and the others
            // stay armed.
            NumberKeyMode[mode] = 0;
            ApplyGroupCommandKey(mode, character);
            return 0;
        }
    // With Ctrl held, WM_CHAR delivers control codes, 1 for Ctrl+A up to 26 for Ctrl+Z. The bit
    // test also accepts combinations such as Ctrl+Shift, word 7.
    if (CanvasModifierWord & 4) {
        HandleEditCtrlKey(character);
        return 0;
    }
    if (TextCaretState != 0) {
        HandleTypedChar(character);
        return 0;
    }
    return DefaultHandling(window, message, wParam, lParam);
}

void OnCreate(HWND window) {
    // Read into a temporary header so that only the six play-window fields are taken over; the
    // other fields of PlayResolutionSettings keep their values.
    DocFileHeader playResolution{};
    ReadPlayResolutionInfo(&playResolution);
    PlayResolutionSettings.playScreenWidth = playResolution.playScreenWidth;
    PlayResolutionSettings.playWindowX = playResolution.playWindowX;
    PlayResolutionSettings.playWindowY = playResolution.playWindowY;
    PlayResolutionSettings.width = playResolution.width;
    PlayResolutionSettings.height = playResolution.height;
    PlayResolutionSettings.playBackgroundWindow = playResolution.playBackgroundWindow;
    // Kept in a file variable because the failure is reported later, when the timer handler asks
    // CanvasEngineStartCause for it.
    g_engineStartCause = StartRenderEngine();
    if (g_engineStartCause != 0) {
        // The main window finishes its creation first; the timer reports and closes.
        SetTimer(window, kCanvasEngineFailedTimer, 1000, nullptr);
        // WM_CREATE still answers 0 after this, so the window exists and can receive the timer.
        // The remaining set-up, including the invalidate timer, is skipped.
        return;
    }
    SetAlertSoundKind(0);
    SetTextToolFilePaths();
    SetTimer(window, kCanvasInvalidateTimer, 500, nullptr);
}

void OnDestroy(HWND window) {
    // Does no harm when the timer has already fired and killed itself or was never started;
    // KillTimer then merely fails.
    KillTimer(window, kCanvasInvalidateTimer);
    CloseSerialPortDrained();
    // The players draw into the canvas with the engine: they end before either goes.
    EndAnimatedGifPlayers();
    DropCanvasSnapshot();
    FreeRenderEngine();
}

} // namespace

// Turns an unsigned 16-bit word into a coordinate with the split at 30000 rather than 32767. For
// example 1920 stays 1920, while 65531 becomes -5.
int CanvasPointWord(unsigned word) {
    const int value = static_cast<int>(word & 0xFFFF);
    return value > 30000 ? value - 65536 : value;
}

// GetAsyncKeyState sets the top bit of its SHORT result while a key is down, hence the tests for a
// negative value. Shift contributes two bits, so Shift alone gives 3, Ctrl+Shift 7 and all three
// keys 15.
void ReadModifierKeys() {
    int word = 0;
    if (GetAsyncKeyState(VK_SHIFT) < 0)
        word |= 3;
    if (GetAsyncKeyState(VK_CONTROL) < 0)
        word |= 4;
    if (GetAsyncKeyState(VK_MENU) < 0)
        word |= 8;
    CanvasModifierWord = word;
}

// Only Page Up and Page Down are repeated; a paint broken by another key arms nothing here.
// Setting a timer that is already running restarts its 100 ms, so quick successive breaks lead to
// one repeat.
void ArmBrokenPaintRepeat(HWND canvas) {
    if (!CanvasPaintBroken)
        return;
    if (BreakKey == VK_PRIOR)
        SetTimer(canvas, kCanvasPageUpTimer, 100, nullptr);
    else if (BreakKey == VK_NEXT)
        SetTimer(canvas, kCanvasPageDownTimer, 100, nullptr);
}

int DrainVideoClipEvents(HGLOBAL handle) {
    // The handle arrives in a posted message and its object may have been freed since. GlobalSize
    // gives 0 for an invalid handle, so the size test rejects it before the record is read.
    if (!handle || GlobalSize(handle) < sizeof(ObjectRecord))
        return 0;
    auto *object = static_cast<ObjectRecord *>(GlobalLock(handle));
    if (!object)
        return 0;
    if (object->kind != ObjectVideo || !object->data.video.block.mediaEvent) {
        GlobalUnlock(handle);
        return 0;
    }
    long code = 0, param1 = 0, param2 = 0;
    // Ends when no event is left or at the completion event, whichever comes first. The parameters
    // of each event read are handed back on both paths.
    while (GetVideoClipEvent(object, &code, &param1, &param2, 0)) {
        if (code != kVideoEventComplete) {
            FreeVideoClipEventParams(object, code, param1, param2);
            continue;
        }
        VideoObjectData &video = object->data.video;
        if (video.previewMarker != 0) {
            if (video.previewMarker == 101)
                VideoWndSetPlayButton(static_cast<int>(video.previewButtonState));
            video.previewMarker = 0;
        }
        video.block.state = 3;
        // Handed back while the clip is still open; after CloseVideoClip the loop is left and no
        // further event is read from it.
        FreeVideoClipEventParams(object, code, param1, param2);
        CloseVideoClip(object);
        break;
    }
    GlobalUnlock(handle);
    return 1;
}

// Paints are served before the hold and cover tests, so the canvas can still redraw while a dialog
// holds its input. Every other message goes to the default handling during a hold or under a
// cover.
LRESULT DispatchCanvasInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT)
        return DispatchPaint(window, message, wParam, lParam);
    if (CanvasInputHold || CanvasCoverWindow)
        return DefaultHandling(window, message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONDOWN: {
        StopPageMedia();
        ReadModifierKeys();
        const POINT p = DecodePoint(lParam);
        OnCanvasButtonDown(window, p.x, p.y);
        return 0;
    }
    case WM_LBUTTONUP: {
        ReadModifierKeys();
        const POINT p = DecodePoint(lParam);
        MainLeftButtonDown = 0;
        OnCanvasButtonUp(window, p.x, p.y);
        return 0;
    }
    case WM_RBUTTONDOWN:
        // Resize mode ends before the handler runs, so the right button acts on the canvas in its
        // normal mode; the key-down cases do the same.
        CancelResizeMode();
        ReadModifierKeys();
        OnCanvasRightButton(window);
        return 0;
    case WM_MOUSEMOVE: {
        POINT p = DecodePoint(lParam);
        ApplyAxisLock(&p);
        if (!MainLeftButtonDown) {
            PgifCursorPos = p;
            PgifDrawCursorPos();
        }
        // Moving over the canvas is enough to bring the keyboard to it, without a click.
        if (GetFocus() != window)
            SetFocus(window);
        // A strip's drop is a drag onto the canvas: once the button is up it is over.
        if (!(wParam & MK_LBUTTON))
            PendingClipArtDrop = PendingVideoDrop = PendingShapeDrop = 0;
        OnCanvasMouseMove(window, p.x, p.y);
        // Stored after the handler, so OnCanvasMouseMove can still compare the new point with the
        // previous one. The stored point already has the axis lock applied.
        CanvasPointerPos = p;
        MainLeftButtonDown = 0;
        return 0;
    }
    case WM_KEYDOWN:
        CancelResizeMode();
        if (PlayingFlag) {
            if (PanelWindows[kPanelOAControlWnd])
                SendMessageA(PanelWindows[kPanelOAControlWnd], message, wParam, lParam);
            return 0;
        }
        ReadModifierKeys();
        OnCanvasKeyDown(window, static_cast<int>(wParam));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnCanvasKeyUp(static_cast<int>(wParam));
        return 0;
    case WM_CHAR:
        return DispatchCharacter(window, message, wParam, lParam);
    case WM_SYSKEYDOWN:
        CancelResizeMode();
        ReadModifierKeys();
        HandleEditAltKey(static_cast<int>(wParam));
        return 0;
    // Swallowed because DefWindowProc would look for a menu mnemonic and beep when it finds none;
    // the Alt key was already handled at WM_SYSKEYDOWN.
    case WM_SYSCHAR:
        return 0;
    default:
        return DefaultHandling(window, message, wParam, lParam);
    }
}

// Creation, destruction and closing are answered here and never meet the input hold. Timers and
// clip notifications do their work first and then continue through DispatchCanvasInput, which
// passes them to the default handling.
LRESULT CALLBACK EditCanvasWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_TIMER:
        RunCanvasTimer(window, wParam);
        break;
    case kVideoGraphNotifyMessage:
        DrainVideoClipEvents(static_cast<HGLOBAL>(lParam));
        break;
    default:
        break;
    }
    return DispatchCanvasInput(window, message, wParam, lParam);
}

// Also 0 before the canvas is created, so the value means something only once WM_CREATE has been
// handled.
int CanvasEngineStartCause() {
    return g_engineStartCause;
}
