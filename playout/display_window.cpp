// "DisplayWindow": the window a prepared document plays in. Its creation loads the first
// page; Enter, a click or the navigator start the page loop, which runs inside this
// procedure; its close undoes the play display and returns to the Play task.
#include "core/document/page_store.h"
#include "media/media.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/click_actions.h"
#include "playout/object_programs.h"
#include "playout/play_loop.h"
#include "render/chain_walkers.h"
#include "render/surfaces.h"

int PlayingFlag = 0;
HWND DisplayWindowHandle = 0;

namespace {

// Mouse coordinates are 16-bit words; above 30000 they are negative.
int MouseCoordinate(unsigned word) {
    const int v = static_cast<int>(word & 0xFFFF);
    return v > 30000 ? v - 65536 : v;
}

void OnKeyDown(HWND window, WPARAM key) {
    switch (key) {
    case VK_F9:
        NavigatorRequested = 1;
        RunNavigatorLoop();
        break;
    case VK_TAB:
        ToggleAdvanceMode();
        break;
    case VK_RETURN:
        if (PlayStarted)
            AdvanceKey = 13;
        else
            StartPlay(window);
        break;
    case VK_ESCAPE:
        PlayStopRequested = 1;
        if (!PlayStarted) {
            SendMessageA(window, WM_CLOSE, 0, 0);
            break;
        }
        AdvanceKey = 27;
        BreakKey = 27;
        BreakPending = 1;
        break;
    case VK_PRIOR:
        // At the range's first page there is nothing before it: the key must not advance.
        if (PlayStarted && RequestPreviousPage())
            AdvanceKey = 33;
        break;
    case VK_NEXT:
        if (PlayStarted) {
            RequestNextPage();
            AdvanceKey = 34;
        }
        break;
    default:
        break;
    }
}

// The page as it stands: background and shown objects, composed off screen over the
// invalid rectangle.
void PaintPlaying(HDC dc, const RECT &area) {
    HDC back = CanvasBackSurface.dc;
    if (!back || !BackgroundCacheSurface.dc) {
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    const int w = area.right - area.left, h = area.bottom - area.top;
    BitBlt(back, area.left, area.top, w, h, BackgroundCacheSurface.dc, area.left, area.top, SRCCOPY);
    if (ShownObjectList)
        RenderObjectChain(back, &area, ShownObjectList, ShownObjectList, 0);
    BitBlt(dc, area.left, area.top, w, h, back, area.left, area.top, SRCCOPY);
}

} // namespace

void TakePlayVideoEvents(HGLOBAL handle) {
    // The object may be gone (the page changed, play ended): a handle that no longer names a
    // video object's block is left alone.
    if (!handle || GlobalSize(handle) < sizeof(ObjectRecord))
        return;
    auto *object = static_cast<ObjectRecord *>(GlobalLock(handle));
    if (!object)
        return;
    if (object->kind == ObjectVideo && object->data.video.block.mediaEvent) {
        long code = 0, param1 = 0, param2 = 0;
        while (GetVideoClipEvent(object, &code, &param1, &param2, 0)) {
            FreeVideoClipEventParams(object, code, param1, param2);
            if (code == kVideoEventComplete) {
                // The clip stays open on its last picture until the page lets it go.
                object->data.video.block.state = 3;
                if (RunningVideoCount > 0)
                    RunningVideoCount--;
                break;
            }
        }
    }
    GlobalUnlock(handle);
}

LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OpenPlayPages(window);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(window, wParam);
        return 0;
    case WM_MOUSEMOVE:
        SetFocus(window);
        if (PlayStarted && ClickActionsArmed)
            TrackPlayMouse(window, MouseCoordinate(LOWORD(lParam)), MouseCoordinate(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        if (PlayStarted && ClickActionsArmed)
            PressPlayObject(window);
        return 0;
    case WM_LBUTTONUP:
        if (!PlayStarted) {
            StartPlay(window);
        } else if (!ClickActionsArmed) {
            if (AdvanceKey == 0)
                AdvanceKey = 13;
        } else {
            ReleasePlayObject(window, MouseCoordinate(LOWORD(lParam)), MouseCoordinate(HIWORD(lParam)));
        }
        return 0;
    case WM_RBUTTONDOWN:
        if (!PlayStarted) {
            NavigatorAtStart = 1;
            StartPlay(window);
        } else {
            NavigatorRequested = 1;
            RunNavigatorLoop();
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        if (PlayStarted)
            PaintPlaying(dc, ps.rcPaint);
        else
            FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_CLOSE:
        ClosePlayPages(window);
        return 0;
    case kVideoGraphNotifyMessage:
        TakePlayVideoEvents(static_cast<HGLOBAL>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam != kProgramWatchTimer)
            return DefWindowProcA(window, message, wParam, lParam);
        WatchObjectPrograms(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
