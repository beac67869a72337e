// The property panels' number fields.
#include "panels/edit_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "edit/edit.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {
// SetTimer with the same window and id restarts a running countdown, so quick minus keys end in
// one apply.
constexpr UINT_PTR kTypingTimer = 100;

// Converting a 64-bit sum straight to int could wrap; clamping first means 2147483647 + 5 stays
// 2147483647.
int Saturated(int64_t value) {
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

// The window is subclassed only after it exists, so its creation messages go to the stock edit
// procedure and proc sees later ones.
HWND CreateEditField(EditFieldSet *set, int i, HWND parent, HINSTANCE instance, int x, int y, int w, int h,
                     WNDPROC proc, int spinId, int lo, int hi) {
    if (!set || i < 0 || i >= kEditFieldMax)
        return 0;
    HWND field = CreateWindowExA(set->fieldExStyle, WC_EDITA, "0", WS_CHILD | ES_RIGHT | set->fieldStyle, x,
                                 y, w, h, parent, 0, instance, nullptr);
    set->fields[i] = field;
    // The count is the highest index used plus one, not the number of windows: creating only field
    // 3 makes it 4, with slots 0 to 2 null.
    if (i >= set->count)
        set->count = i + 1;
    if (!field)
        return 0;
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    if (!set->editProc)
        set->editProc = old;
    if (spinId > 0) {
        HWND spin = CreateWindowExA(0, UPDOWN_CLASSA, "",
                                    WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | set->spinStyle,
                                    0, 0, 16, h, parent, HMENU(INT_PTR(spinId)), instance, nullptr);
        set->spins[i] = spin;
        if (spin) {
            // The buddy comes first, since setting the position writes the number into it. The
            // range precedes the position, which is brought inside lo..hi: with 1..99 the field
            // starts at 1.
            SendMessageA(spin, UDM_SETBUDDY, WPARAM(field), 0);
            SendMessageA(spin, UDM_SETRANGE32, WPARAM(lo), LPARAM(hi));
            SendMessageA(spin, UDM_SETPOS32, 0, 0);
        }
    }
    return field;
}

int EditFieldIndex(const EditFieldSet *set, HWND window) {
    // A null window has to be refused here, because it would match the first empty slot.
    if (!set || !window)
        return -1;
    for (int i = 0; i < set->count; ++i)
        if (set->fields[i] == window)
            return i;
    return -1;
}

int ReadEditField(const EditFieldSet *set, int field) {
    // Zero-filled, so a bad index or an empty slot reads as 0. Parsing stops where the number
    // does: "12a" gives 12 and a lone "-" gives 0.
    char text[16] = {};
    if (set && field >= 0 && field < set->count && set->fields[field])
        GetWindowTextA(set->fields[field], text, sizeof text);
    // Typed digits beyond the int range read as its end, for the setter to clamp.
    return Saturated(std::strtoll(text, nullptr, 10));
}

void WriteEditField(const EditFieldSet *set, int field, int value) {
    if (!set || field < 0 || field >= set->count || !set->fields[field])
        return;
    // The longest int, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(set->fields[field], text);
}

void ApplyEditField(EditFieldSet *set, int field) {
    if (set && set->setValue && field >= 0 && field < set->count)
        set->setValue(field, ReadEditField(set, field));
}

bool HandleEditFieldSpin(EditFieldSet *set, HWND from, UINT code) {
    if (!set || !from)
        return false;
    for (int i = 0; i < set->count; ++i) {
        if (set->spins[i] != from)
            continue;
        // The spin has already written its number into the field; the second notification
        // of the click only closes the pair.
        if (code == SB_ENDSCROLL) {
            // Back at 0, the next click applies again. Until this code arrives, further
            // notifications only raise the counter, which all the set's spins share.
            set->spinPair = 0;
        } else if (set->spinPair++ == 0) {
            set->active = i;
            ApplyEditField(set, i);
        }
        return true;
    }
    return false;
}

// A case that breaks passes the message on to the control's own procedure; one that returns 0
// keeps it back. set must not be null, and field is -1 once the set has forgotten the window.
LRESULT EditFieldProc(EditFieldSet *set, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = EditFieldIndex(set, window);
    WNDPROC own = set->editProc ? set->editProc : DefWindowProcA;
    switch (message) {
    case WM_LBUTTONDOWN:
        set->active = field;
        TrackFieldDrag(&set->drag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        // Each move adds its delta to the number now in the field, so 100 with a delta of -3 sets
        // 97. The sum is made in 64 bits because the text may already stand at the int limit.
        if (const int delta = TrackFieldDrag(&set->drag, field, message, wParam, lParam);
            delta && set->setValue)
            set->setValue(field, Saturated(int64_t(ReadEditField(set, field)) + delta));
        break;
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        ClearPendingModes();
        TrackFieldDrag(&set->drag, field, message, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        if (set->rightClickEndsPlacement)
            EndPlacementModes();
        return 0;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            if (set->count > 0) {
                // The remainder wraps after the last field: with three fields, 2 leads to 0.
                const int next = (field + 1) % set->count;
                if (set->fields[next]) {
                    // SetFocus sends the old field its WM_KILLFOCUS before returning, so that text
                    // is applied before the next field's is selected.
                    SetFocus(set->fields[next]);
                    SendMessageA(set->fields[next], EM_SETSEL, 0, -1);
                }
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            ApplyEditField(set, set->active >= 0 ? set->active : field);
            return 0;
        }
        if (wParam == '-' && field >= set->firstSignedField) {
            set->active = field;
            // The control inserts the minus before the timer starts, so the delayed read sees it.
            const LRESULT r = CallWindowProcA(own, window, message, wParam, lParam);
            SetTimer(window, kTypingTimer, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, own, wParam, lParam, true, &r)) {
            set->active = field;
            return r;
        }
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // A lone "-" reads as 0 at this point; if the setter rewrote the field now, the minus
            // would vanish before its digits are typed.
            KeepTypedText = 1;
            ApplyEditField(set, field);
            KeepTypedText = 0; // a setter that did not store leaves no rewrite suppressed
            return 0;
        }
        break;
    case WM_SETFOCUS:
        set->active = field;
        set->focused = field;
        break;
    case WM_KILLFOCUS:
        if (set->focused >= 0) {
            const int leaving = set->focused;
            // Cleared before applying, so a setter that moves the focus again cannot apply this
            // field twice.
            set->focused = -1;
            ApplyEditField(set, leaving);
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (set->helpContext && IsHelpKeyPress(message, wParam)) {
            ShowHelp(HH_HELP_CONTEXT, set->helpContext);
            return 0;
        }
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE && set->escape) {
            set->escape();
            return 0;
        }
        if (set->keysToCanvas && EditCanvasWindow && (!set->forwardsKey || set->forwardsKey(message, wParam)))
            SendMessageA(EditCanvasWindow, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CallWindowProcA(own, window, message, wParam, lParam);
}

void ForgetEditFields(EditFieldSet *set) {
    if (!set)
        return;
    // Only the handles, focus and drag are reset; count, editProc and the callbacks stay as they
    // were. The windows themselves are not destroyed here.
    for (int i = 0; i < kEditFieldMax; ++i)
        set->fields[i] = set->spins[i] = 0;
    set->focused = -1;
    set->drag = FieldDrag{-1, {0, 0}};
}

LRESULT PanelKeyToCanvasOrHelp(UINT message, WPARAM wParam, LPARAM lParam, int helpContext) {
    if (IsHelpKeyPress(message, wParam)) {
        ShowHelp(HH_HELP_CONTEXT, helpContext);
        return 0;
    }
    if (EditCanvasWindow)
        SendMessageA(EditCanvasWindow, message, wParam, lParam);
    return 0;
}
