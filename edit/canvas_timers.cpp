// The canvas's one-shot timers: the steps that finish start-up and the deferred work that
// panels, galleries, dialogs and the canvas itself hand to it. Each handler kills its timer
// when it acts; 3026 and 3121 keep running while they wait for their condition.
#include "core/document/page_store.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "media/media.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

namespace {

// UpdateWindow sends WM_PAINT straight to the window procedure instead of queueing it, so the
// paint has run by the time this returns. Callers must therefore set the flags the paint reads
// beforehand.
void RepaintNow(HWND canvas) {
    InvalidateRect(canvas, nullptr, TRUE);
    UpdateWindow(canvas);
}

} // namespace

// SetTimer timers repeat until killed, so each one-shot case kills its own before working; a
// handler that pumps messages is then not entered a second time.
void RunCanvasTimer(HWND canvas, UINT_PTR id) {
    switch (id) {
    case kCanvasRefocusTimer:
        KillTimer(canvas, id);
        CanvasInputHold = 0;
        SetFocus(canvas);
        ReadModifierKeys();
        return;
    case kCanvasStartupTimer:
        // A zero result leaves the timer running, so the step is tried again at the next tick.
        if (RunStartupShowStep(canvas))
            KillTimer(canvas, id);
        return;
    case kCanvasRepaintTimer:
        KillTimer(canvas, id);
        CanvasPaintBroken = 0;
        CanvasSnapshotValid = 0;
        RepaintNow(canvas);
        EscConsumed = 0;
        // Armed only after the synchronous repaint, so the stop flag is cleared from a later timer
        // message.
        SetTimer(canvas, kCanvasPlayersResumeTimer, 10, nullptr);
        return;
    case kCanvasPlayersResumeTimer:
        KillTimer(canvas, id);
        ClearGifPlayerStopFlag();
        return;
    case kCanvasEngineFailedTimer:
        KillTimer(canvas, id);
        ReportRenderEngineFailure(canvas, CanvasEngineStartCause());
        return;
    case kCanvasClockTimer:
        KillTimer(canvas, id);
        ClockCounterFinished = 0;
        EndTextEdit();
        RunClockCounter(canvas);
        CanvasSnapshotValid = 0;
        RepaintNow(canvas);
        return;
    case kCanvasPageUpTimer:
        KillTimer(canvas, id);
        // Page 1 has nothing before it, so the repeat is dropped there. Otherwise the sent key
        // passes through the window procedure like a real press, and CanvasInputHold or a cover
        // window can still stop it.
        if (CurrentPageNumber > 1)
            SendMessageA(canvas, WM_KEYDOWN, VK_PRIOR, 1);
        return;
    case kCanvasPageDownTimer:
        KillTimer(canvas, id);
        SendMessageA(canvas, WM_KEYDOWN, VK_NEXT, 1);
        return;
    case kCanvasInvalidateTimer:
        KillTimer(canvas, id);
        InvalidateMainWindows();
        return;
    case kCanvasOpenRepaintTimer:
        if (DocumentLoading)
            return;
        KillTimer(canvas, id);
        // Cleared so that a paint arriving during a later load can arm the timer again.
        OpenRepaintArmed = 0;
        RepaintNow(canvas);
        return;
    case kCanvasOpenDefaultTimer:
        KillTimer(canvas, id);
        RunStartupOpenStep(canvas);
        return;
    default:
        KillTimer(canvas, id);
        return;
    }
}
