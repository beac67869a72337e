// The GIF settings panel ("GifAdjWnd"): the frame count of the picture being edited in the
// picture panel, and its loop count and frame delay, written into the picture panel's working
// parameters as they are edited. It opens in the slot of the picture adjustment panel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "media/media.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 189;
// Field indexes run through the whole panel: 0 is the loop count and 1 the frame delay in
// FieldValue, Fields, UpDowns and kFieldY alike, so these must keep the same order.
constexpr int kFieldCount = 2;
// Upper limit for both fields, used by the clamp in SetGifAdjValue and by the range of the up-down
// controls. It has to fit the int16_t that FieldValue refers to.
constexpr int kMaxValue = 1000;
constexpr int kLoopUpDownId = 200;
constexpr int kDelayUpDownId = 201;
constexpr UINT_PTR kTypingTimer = 100;
constexpr int kButtonCount = 2;

// Ids start at 1 because 0 means no button in the hit test, hover and pressed state; tables are
// therefore indexed with id - 1.
enum Button : int { kApply = 1, kCancel = 2 };

const ButtonEntry kButtons[kButtonCount] = {
    {0, 0, 18, 146, 120, 30, 0},
    {0, 0, 148, 146, 120, 30, 0},
};
const char *const kStems[kButtonCount] = {"COMMON\\APLY1", "COMMON\\CACL1"};
const int kFieldY[kFieldCount] = {61, 98};
// The values index kSuffix in DrawButton, so their order has to match that table.
enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

HWND Panel = 0;
HWND FrameCountField = 0;
HWND Fields[kFieldCount] = {};
HWND UpDowns[kFieldCount] = {};
// The edit class's own window procedure, to which GifAdjEditProc passes what it does not swallow.
// One pointer serves both fields because both are made from the same class.
WNDPROC EditProc = nullptr;

// Panel state.
int PressedButton = 0;
int ReleasedButton = 0;
int HoverButton = 0;
int LeftPressedButton = 0; // the pointer has left the pressed button
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};
int CurrentField = 0;
int FocusField = -1; // the field applied when the focus leaves it
int Dragging = 0;
POINT DragPoint = {0, 0};
// Set just before a typed value is applied and cleared by SetGifAdjValue, which then leaves the
// edit's text alone for that one call.
int Typing = 0;
int ScrollNotifications = 0;

// Gives a writable reference into the working parameters, so assigning to it changes the picture's
// settings at once. Any index other than 0 yields the frame delay, so the caller has to check the
// range first.
int16_t &FieldValue(int field) {
    return field == 0 ? ImgePanelWorkParams.loopCount : ImgePanelWorkParams.frameDelay;
}

void ShowNumber(HWND window, int value) {
    if (!window)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(window, text);
}

// The field's text as a number (up to 10 characters; text that is no number reads as 0).
int ReadField(int field) {
    char text[11] = {};
    if (field >= 0 && field < kFieldCount && Fields[field])
        GetWindowTextA(Fields[field], text, sizeof text);
    return std::atoi(text);
}

// An edit field shows the value, and its up-down control steps from it.
void ShowField(int field, int value) {
    ShowNumber(Fields[field], value);
    if (UpDowns[field])
        SendMessageA(UpDowns[field], UDM_SETPOS32, 0, LPARAM(value));
}

// Returns -1 for a window that is neither edit. The null test keeps a null handle, such as
// GetFocus with no focus window, from matching a field that was not created.
int FieldOf(HWND window) {
    for (int i = 0; i < kFieldCount; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

// Points arrive as 16-bit words; above 30000 they stand for negative ones.
int PointWord(unsigned word) {
    const int value = static_cast<int>(word & 0xFFFF);
    // For example 65530 becomes -6, a point 6 pixels left of or above the client area, which
    // occurs while the mouse is captured.
    return value > 30000 ? value - 65536 : value;
}

// The bitmap name is the stem plus the look's suffix: Apply with kFocus gives
// "COMMON\\APLY1F.BMP".
void DrawButton(int id, int look) {
    if (!Panel || id < kApply || id > kCancel)
        return;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&kButtons[id - 1], name, Panel);
}

int HitButton(int x, int y) {
    return HitTestButtons(kButtons, x, y, kButtonCount, 1);
}

void ApplyAndHide() {
    ConfineCursorToWindow(0);
    ShowWindow(Panel, SW_HIDE);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // Each repaint reloads the numbers from the working parameters, so the panel catches up with
    // changes made elsewhere, and text left over from typing is replaced by the stored value.
    RefreshGifAdjFields();
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawPanelBitmap(dc, "IMGE\\FRAME.BMP", 11, 23);
    DrawPanelBitmap(dc, "IMGE\\LOOP.BMP", 162, 61);
    for (int id = kApply; id <= kCancel; ++id) {
        char name[64];
        std::snprintf(name, sizeof name, "%sN.BMP", kStems[id - 1]);
        DrawButtonOnDc(&kButtons[id - 1], name, dc);
    }
    EndPaint(window, &ps);
}

void OnMouseMove(HWND window, WPARAM keys, int x, int y) {
    HWND focus = GetFocus();
    // Focus is taken unless an edit or the panel already has it, so that Escape reaches one of the
    // two procedures while an edit in progress is not interrupted.
    if (FieldOf(focus) < 0 && focus != window)
        SetFocus(window);
    // Windows can send WM_MOUSEMOVE without any movement; repeats of the same point are dropped
    // before any drawing.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    const int id = HitButton(x, y);
    LastPoint = POINT{x, y};
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (!(keys & MK_LBUTTON)) {
        // Drawing happens only when the button under the pointer changes: the old one goes back to
        // normal, then the new one is lit.
        if (id != HoverButton) {
            if (HoverButton)
                DrawButton(HoverButton, kNormal);
            if (id) {
                TakePanelHover(window);
                DrawButton(id, kFocus);
            } else {
                ReleasePanelHover(window);
            }
            HoverButton = id;
        }
        return;
    }
    if (!PressedButton)
        return;
    // With the mouse button held, only crossing the pressed button's edge redraws it: normal on
    // leaving, selected on returning. LeftPressedButton remembers which side the pointer is on.
    if (id != PressedButton && !LeftPressedButton) {
        LeftPressedButton = 1;
        DrawButton(PressedButton, kNormal);
    } else if (id == PressedButton && LeftPressedButton) {
        LeftPressedButton = 0;
        DrawButton(PressedButton, kSelected);
    }
}

void OnButtonDown(HWND window, int x, int y) {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const int id = HitButton(x, y);
    if (!id) {
        // A press on the bare panel starts moving it; OnMouseMove continues the move and
        // OnButtonUp ends it.
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    PressedButton = id;
    LeftPressedButton = 0;
    DrawButton(id, kSelected);
    // Capture makes the release arrive here even when the pointer is outside the panel, so
    // PressedButton gets cleared.
    SetCapture(window);
}

// A button acts only if the release falls on the one that was pressed. Releasing over the other
// button just lights it, and releasing elsewhere does nothing more.
void OnButtonUp(int x, int y) {
    if (EndPanelDrag())
        return;
    if (!PressedButton)
        return;
    ReleaseCapture();
    const int pressed = PressedButton;
    PressedButton = 0;
    const int id = HitButton(x, y);
    ReleasedButton = id;
    if (id != pressed) {
        if (id)
            DrawButton(id, kFocus);
        return;
    }
    DrawButton(id, kNormal);
    // With the hover forgotten, the next move over a button counts as a fresh entry and draws its
    // focus look again.
    HoverButton = 0;
    if (id == kApply)
        ApplyAndHide(); // the values stay where they were written
    else
        CancelGifAdjWnd();
}

void OnUpDownScroll(HWND upDown) {
    // Each click sends a position and an end notification: the first of each pair acts.
    const int first = ScrollNotifications % 2 == 0;
    ScrollNotifications++;
    if (!first)
        return;
    for (int i = 0; i < kFieldCount; ++i)
        if (UpDowns[i] && UpDowns[i] == upDown)
            SetGifAdjValue(i, ReadField(i));
}

// Subclass procedure of both edits. Dragging, typing, Enter and loss of focus all end in
// SetGifAdjValue, which clamps and stores the number. Cases that break go on to the edit's own
// procedure; those that return 0 are swallowed.
LRESULT CALLBACK GifAdjEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldOf(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        CurrentField = field;
        DragPoint = POINT{PointWord(LOWORD(lParam)), PointWord(HIWORD(lParam))};
        Dragging = 1;
        break;
    case WM_MOUSEMOVE:
        if (Dragging && (wParam & MK_LBUTTON)) {
            const POINT p{PointWord(LOWORD(lParam)), PointWord(HIWORD(lParam))};
            // Moving right or up raises the value, one per pixel. With 20 in the field, a move
            // from (10, 10) to (13, 8) gives 20 + 3 + 2 = 25. DragPoint then moves along, so each
            // message adds only its own step to the number already shown.
            const int value = ReadField(CurrentField) + (p.x - DragPoint.x) + (DragPoint.y - p.y);
            DragPoint = p;
            SetGifAdjValue(CurrentField, value);
        }
        break;
    case WM_LBUTTONUP:
        Dragging = 0;
        break;
    case WM_RBUTTONDOWN:
        return 0; // no context menu
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // Tab alternates between the fields: 0 to 1, then (1 + 1) % 2 = 0. SetFocus sends
            // WM_KILLFOCUS to the field being left, which applies its text before the next one is
            // selected.
            const int next = (field + 1) % kFieldCount;
            CurrentField = next;
            SetFocus(Fields[next]);
            SendMessageA(Fields[next], EM_SETSEL, 0, -1);
            return 0;
        }
        if (wParam == VK_RETURN) {
            SetGifAdjValue(CurrentField, ReadField(CurrentField));
            return 0;
        }
        if ((wParam >= '0' && wParam <= '9') || wParam == VK_BACK) {
            // The edit handles the key first so that its text already includes the change. Each
            // further key restarts the same 10 ms timer, so keys in quick succession are applied
            // together.
            const LRESULT r = CallWindowProcA(EditProc, window, message, wParam, lParam);
            SetTimer(window, kTypingTimer, 10, nullptr);
            return r;
        }
        // Other characters never reach the edit, including the minus sign and the control
        // characters of Ctrl+C and Ctrl+V.
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            CancelGifAdjWnd();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kTypingTimer) {
            // Windows timers repeat, so this one is stopped at its first tick.
            KillTimer(window, kTypingTimer);
            // Keeps the text and caret undisturbed while typing: 2500 is stored as 1000 but stays
            // on screen until the field is left or refreshed.
            Typing = 1;
            SetGifAdjValue(field, ReadField(field));
            return 0;
        }
        break;
    case WM_SETFOCUS:
        CurrentField = field;
        FocusField = field;
        break;
    case WM_KILLFOCUS:
        if (FocusField >= 0) {
            // FocusField is cleared before the value is applied, so one loss of focus applies the
            // field once. CurrentField would not do here, since Tab has already moved it to the
            // next field.
            const int leaving = FocusField;
            FocusField = -1;
            SetGifAdjValue(leaving, ReadField(leaving));
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

LRESULT CALLBACK GifAdjWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole panel with its texture, so erasing first would only add flicker.
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(window, wParam, PointWord(LOWORD(lParam)), PointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, PointWord(LOWORD(lParam)), PointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(PointWord(LOWORD(lParam)), PointWord(HIWORD(lParam)));
        return 0;
    case kPanelHoverEnd:
        // A button being held down keeps its look; OnMouseMove and OnButtonUp redraw that one.
        if (HoverButton && HoverButton != PressedButton)
            DrawButton(HoverButton, kNormal);
        HoverButton = 0;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            CancelGifAdjWnd();
            return 0;
        }
        break;
    case WM_VSCROLL:
        OnUpDownScroll(HWND(lParam));
        return 0;
    case WM_DESTROY:
        if (window == Panel) {
            // The parent receives WM_DESTROY before its children, so the edits still get messages
            // after this. FieldOf then returns -1 for them, and EditProc has to stay set because
            // those messages are still passed to it.
            Panel = FrameCountField = 0;
            for (int i = 0; i < kFieldCount; ++i)
                Fields[i] = UpDowns[i] = 0;
            PressedButton = HoverButton = 0;
            FocusField = -1;
            Dragging = Typing = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// The common path for every edit of the two values: clamps to 0..kMaxValue, stores in the working
// parameters and returns the clamped value. 1200 is stored and returned as 1000, -5 as 0. An
// unknown field stores nothing and returns the value unchanged.
int SetGifAdjValue(int field, int value) {
    if (field < 0 || field >= kFieldCount)
        return value;
    value = std::clamp(value, 0, kMaxValue);
    if (FieldValue(field) != value)
        FieldValue(field) = static_cast<int16_t>(value);
    if (Typing)
        Typing = 0; // the author's text stays until the field is next refreshed
    else
        ShowField(field, value);
    return value;
}

// Copies from the working parameters to the controls only, without clamping. Controls that do not
// exist are skipped, so it can run before the panel is created.
void RefreshGifAdjFields() {
    ShowNumber(FrameCountField, ImgePanelWorkParams.frameCount);
    ShowField(0, ImgePanelWorkParams.loopCount);
    ShowField(1, ImgePanelWorkParams.frameDelay);
}

void CancelGifAdjWnd() {
    ConfineCursorToWindow(0);
    if (Panel)
        ShowWindow(Panel, SW_HIDE);
    if (HWND picturePanel = PanelWindows[kPanelImgeWnd])
        SetFocus(picturePanel);
    // Only the picture-fill part was kept: the loop count and frame delay edits stay.
    ImgePanelWorkParams.fill = ImgePanelFillSnapshot;
}

// Index 2 is the read-only frame count, which is not part of Fields; an unknown index gives 0.
HWND GifAdjWndField(int field) {
    if (field == 2)
        return FrameCountField;
    return field >= 0 && field < kFieldCount ? Fields[field] : 0;
}

// Has to run before CreateGifAdjWnd, which finds the window class by this name.
void RegisterGifAdjWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = GifAdjWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "GifAdjWnd";
    RegisterClassA(&wc);
}

// Creates the panel hidden, as WS_VISIBLE is absent. Only failure of the panel itself returns 0; a
// missing edit or up-down leaves a null handle, which the other functions test for.
HWND CreateGifAdjWnd(HINSTANCE instance, HWND mainWindow) {
    Panel = CreateWindowExA(0, "GifAdjWnd", "GifAdjWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 320, kWidth,
                            kHeight, mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    FrameCountField = CreateWindowExA(WS_EX_CLIENTEDGE, WC_STATICA, "0", WS_CHILD | WS_VISIBLE | SS_CENTER,
                                      94, 24, 63, 22, Panel, 0, instance, nullptr);
    const int upDownIds[kFieldCount] = {kLoopUpDownId, kDelayUpDownId};
    for (int i = 0; i < kFieldCount; ++i) {
        Fields[i] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "0", WS_CHILD | WS_VISIBLE | ES_RIGHT, 94,
                                    kFieldY[i], 63, 22, Panel, 0, instance, nullptr);
        if (!Fields[i])
            continue;
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GifAdjEditProc)));
        if (!EditProc)
            EditProc = old;
        UpDowns[i] = CreateWindowExA(0, UPDOWN_CLASSA, "",
                                     WS_CHILD | WS_VISIBLE | WS_BORDER | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0,
                                     0, 16, 22, Panel, HMENU(INT_PTR(upDownIds[i])), instance, nullptr);
        if (!UpDowns[i])
            continue;
        // The buddy comes first so that the later position is written into this edit. Attaching
        // also places the control at the edit's right border, which is why it is created at 0, 0.
        // The range precedes the position because positions are held to it.
        SendMessageA(UpDowns[i], UDM_SETBUDDY, WPARAM(Fields[i]), 0);
        SendMessageA(UpDowns[i], UDM_SETRANGE32, 0, LPARAM(kMaxValue));
        SendMessageA(UpDowns[i], UDM_SETPOS32, 0, 0);
    }
    return Panel;
}
