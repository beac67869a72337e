// The page flow control panel ("PgctWnd"): four mode buttons (Skip, Repeat, Jump, Move), the
// repeat count, back-to page and next page fields with their up-downs, Apply and Cancel. It
// edits one page copy of the effect editor's table in place; Cancel and Esc copy back the
// whole record taken on opening. User-interface thread only.
#include "pages/flow_control_panel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

// Edits go straight into the page record: buttons change its mode through OnButtonUp, while
// typing, up-downs and dragging in a field meet in SetFlowValue, which clamps, stores and shows
// the number. Record() stands between the panel and the table and yields null once that table has
// been replaced. OpenPgctWnd takes the snapshot and sets Open; Apply and Cancel both leave through
// EndSession, and Cancel then writes the snapshot back. What follows a Repeat is not in the
// record's mode but in RepeatFollowUp, which all edited pages share.
int RepeatFollowUp = 0;

namespace {

constexpr int kWidth = 260;
constexpr int kHeight = 340;
constexpr int kFirstUpDownId = 100;
constexpr int kFirstFieldId = 90;
constexpr DWORD kHelpContext = 1;
constexpr int kMaxRepeatCount = 999;
constexpr int kMaxPageNumber = 9999;
constexpr UINT_PTR kTypingTimer = 100;

// Button ids start at 1, so id n uses row n - 1 here and in kPictures. The first four rows also
// follow the flow mode values: the code takes id - 1 as the mode, so reordering them would change
// what a button sets.
const ButtonEntry kRows[kPgctButtonCount] = {
    {0, 0, 22, 54, 44, 34, 0},  {0, 0, 22, 118, 44, 34, 0},  {0, 0, 22, 194, 44, 34, 0},
    {0, 0, 22, 242, 44, 34, 0}, {0, 0, 22, 294, 100, 30, 0}, {0, 0, 136, 294, 100, 30, 0},
};
// The second index is the look value passed to DrawLook, so the three columns must keep the order
// of the look constants.
const char *const kPictures[kPgctButtonCount][3] = {
    {"PGCT\\SKIPN.BMP", "PGCT\\SKIPF.BMP", "PGCT\\SKIPS.BMP"},
    {"PGCT\\REPEATN.BMP", "PGCT\\REPEATF.BMP", "PGCT\\REPEATS.BMP"},
    {"PGCT\\JUMPN.BMP", "PGCT\\JUMPF.BMP", "PGCT\\JUMPS.BMP"},
    {"PGCT\\MOVEN.BMP", "PGCT\\MOVEF.BMP", "PGCT\\MOVES.BMP"},
    {"COMMON\\APLY2N.BMP", "COMMON\\APLY2F.BMP", "COMMON\\APLY2S.BMP"},
    {"COMMON\\CACL2N.BMP", "COMMON\\CACL2F.BMP", "COMMON\\CACL2S.BMP"},
};

struct FieldPlace {
    int x, y;
};
// Index 0 is the repeat count, 1 the back-to page and 2 the next page. The repeat count lies to
// the right of the back-to page, so Tab, which follows the index, goes from right to left in that
// row.
constexpr FieldPlace kFieldPlaces[kPgctFieldCount] = {{168, 127}, {83, 127}, {83, 203}};
constexpr int kFieldWidth = 60;
constexpr int kFieldHeight = 22;
constexpr int kUpDownMaximum[kPgctFieldCount] = {kMaxRepeatCount, kMaxPageNumber, kMaxPageNumber};

HWND Panel = 0;
HWND Tooltip = 0;
HWND Fields[kPgctFieldCount] = {};
HWND UpDowns[kPgctFieldCount] = {};
// The edit controls' own window procedures, saved when FieldProc replaces them; FieldProc passes
// on to them what it does not handle itself.
WNDPROC EditProcs[kPgctFieldCount] = {};

int Open = 0;
// Points into the caller's storage and is not owned; edit through Record(), which checks that the
// table is still there.
PageRecord *Edited = nullptr;
PageRecord Snapshot{};
int EditedPageNumber = 0;
// The effect editor's table the record was taken from (null for a record outside it).
const PageRecord *OpenedTable = nullptr;
int OpenedTableCount = 0;

// Indexed by button id, so slot 0 stays unused.
int Looks[kPgctButtonCount + 1] = {};
int Pressed = 0;
int Released = 0;
int Hover = 0;
// 1 while a button is held but the pointer has left it, so the resting looks are on screen
// although Pressed is still set.
int PressLookOff = 0;
POINT DragAnchor = {0, 0};
int FocusField = -1;
FieldDrag Drag = {-1, {0, 0}};
// 0 when the next WM_VSCROLL is the first of a pair, 1 when it is the second. Opening and closing
// reset it, so half a pair cannot make the next session skip a click.
int UpDownPairing = 0;

// Sign-extends a 16-bit mouse coordinate. With the mouse captured the pointer can be left of or
// above the panel: 0xFFFF must read as -1, not 65535, or the hit test would see a far point on the
// other side.
int Word(unsigned value) {
    const int v = static_cast<int>(value & 0xFFFF);
    return v > 0x7FFF ? v - 0x10000 : v;
}

bool IsModeButton(int id) {
    return id >= kPgctSkip && id <= kPgctMove;
}

// The edited record while the table it came from still stands: nothing is read from or written
// into a table the editor has dropped or rebuilt since.
PageRecord *Record() {
    // A record outside the table has nothing to compare with and is used as it is. Otherwise both
    // the table's address and its page count must be those seen on opening; one added page is
    // enough to cut the panel off.
    if (!Edited || !OpenedTable)
        return Edited;
    return EffectModePages == OpenedTable && EffectModePageCount == OpenedTableCount ? Edited : nullptr;
}

int Mode() {
    const PageRecord *record = Record();
    return record ? static_cast<int>(record->flowMode) : -1;
}

void SetMode(int mode) {
    if (PageRecord *record = Record())
        record->flowMode = static_cast<uint16_t>(mode);
}

// Repeat's follow-up, Move until one was chosen.
int FollowUp() {
    // Anything other than Jump or Move, including the initial 0, is replaced by Move here, so
    // callers can use the result as a mode or, plus 1, as a button id.
    if (RepeatFollowUp != kFlowJump && RepeatFollowUp != kFlowMove)
        RepeatFollowUp = kFlowMove;
    return RepeatFollowUp;
}

// Drawn pressed at rest: the mode's button and, in Repeat, the follow-up's.
bool Chosen(int id) {
    const int mode = Mode();
    // The IsModeButton test keeps Apply and Cancel from being drawn pressed if the record holds a
    // mode of 4 or 5. It also rejects id 0, which would otherwise match the -1 that Mode() returns
    // without a record.
    if (id - 1 == mode && IsModeButton(id))
        return true;
    return mode == kFlowRepeat && id - 1 == FollowUp();
}

int FieldIndex(HWND window) {
    for (int i = 0; i < kPgctFieldCount; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

int ReadFieldNumber(int field) {
    char text[32] = {};
    if (!Fields[field])
        return 0;
    GetWindowTextA(Fields[field], text, sizeof text);
    const long value = std::strtol(text, nullptr, 10); // no number reads as 0 and is clamped
    return static_cast<int>(std::clamp<long>(value, -1000000L, 1000000L));
}

void WriteField(int field, int value) {
    if (!Fields[field])
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(Fields[field], text);
}

void RefreshFields() {
    const PageRecord *record = Record();
    if (!record)
        return;
    WriteField(0, record->flowRepeat);
    WriteField(1, record->flowJumpPage);
    WriteField(2, record->flowPageNumber);
}

// Stores what the field shows now. SetFlowValue normally writes the number back, so "abc" turns
// into 1 and "007" into 7.
void ApplyField(int field) {
    if (field >= 0 && field < kPgctFieldCount)
        SetFlowValue(field, ReadFieldNumber(field));
}

void DrawLook(int id, int look) {
    if (id < 1 || id > kPgctButtonCount)
        return;
    Looks[id] = look;
    if (Panel)
        DrawPanelButton(&kRows[id - 1], kPictures[id - 1][look], Panel);
}

void DrawModeButtons() {
    for (int id = 1; id <= kPgctButtonCount; ++id)
        DrawLook(id, Chosen(id) ? kPgctPressed : kPgctNormal);
}

// The press look: the choice the pressed mode button would replace goes normal.
void PressLook() {
    // In Repeat two buttons are down, so what is released depends on the button pressed: Jump or
    // Move replaces the follow-up, Skip replaces both, and Repeat itself releases neither. This is
    // drawing only; the record changes when the mouse button comes up.
    if (IsModeButton(Pressed) && Record()) {
        const int mode = Mode();
        if (mode != kFlowRepeat) {
            if (mode + 1 != Pressed)
                DrawLook(mode + 1, kPgctNormal);
        } else if (Pressed == kPgctJump || Pressed == kPgctMove) {
            if (FollowUp() + 1 != Pressed)
                DrawLook(FollowUp() + 1, kPgctNormal);
        } else if (Pressed == kPgctSkip) {
            DrawLook(kPgctRepeat, kPgctNormal);
            DrawLook(FollowUp() + 1, kPgctNormal);
        }
    }
    DrawLook(Pressed, kPgctPressed);
}

void TrackPress(int h) {
    if (!Pressed)
        return;
    // PressLookOff makes each crossing of the button's edge redraw once, not on every mouse move.
    if (h != Pressed && !PressLookOff) {
        DrawModeButtons();
        PressLookOff = 1;
    } else if (h == Pressed && PressLookOff) {
        PressLook();
        PressLookOff = 0;
    }
}

void ShowHover(HWND window, int h) {
    if (h == Hover)
        return;
    // A chosen button keeps its pressed look under the pointer, so neither entering nor leaving it
    // redraws it; Hover still records it.
    if (Hover && !Chosen(Hover))
        DrawLook(Hover, kPgctNormal);
    if (h) {
        TakePanelHover(window);
        if (!Chosen(h))
            DrawLook(h, kPgctHover);
    } else {
        ReleasePanelHover(window);
    }
    Hover = h;
}

// The next page after the edited one becomes the page that follows.
void FollowWithNextPage() {
    PageRecord *record = Record();
    if (!record)
        return;
    record->flowPageNumber = static_cast<uint16_t>(EditedPageNumber + 1);
    WriteField(2, record->flowPageNumber);
}

void ChooseRepeat() {
    const int mode = Mode();
    // Repeat acts as a switch. Pressed again, it leaves the follow-up as the plain mode: Repeat
    // followed by Jump becomes Jump, with the page numbers unchanged.
    if (mode == kFlowRepeat) {
        SetMode(FollowUp());
        return;
    }
    if (mode == kFlowJump || mode == kFlowMove) {
        // The mode being replaced lives on as the follow-up. From Jump the chosen next page is
        // kept; from Move on page 7 the next page is written as 8.
        RepeatFollowUp = mode;
        SetMode(kFlowRepeat);
        if (RepeatFollowUp == kFlowMove)
            FollowWithNextPage();
        else if (const PageRecord *record = Record())
            WriteField(2, record->flowPageNumber);
        return;
    }
    // From Skip: Move follows, so the next page must be the one after this page too.
    SetMode(kFlowRepeat);
    RepeatFollowUp = kFlowMove;
    FollowWithNextPage();
}

void EndSession() {
    // Cleared before the panel is hidden: hiding it can take the focus from a field, whose
    // WM_KILLFOCUS then calls SetFlowValue. With Open at 0 that call stores nothing in the record.
    Open = 0;
    if (Panel) {
        if (GetCapture() == Panel)
            ReleaseCapture();
        ShowWindow(Panel, SW_HIDE);
        if (PanelHoverWindow() == Panel)
            ReleasePanelHover(Panel);
    }
    ConfineCursorToWindow(0);
    Pressed = Released = Hover = PressLookOff = 0;
    Drag.field = -1;
    UpDownPairing = 0;
}

bool PanelHasFocus() {
    const HWND focus = GetFocus();
    return Panel && focus && (focus == Panel || IsChild(Panel, focus));
}

// Keys go to the effect editor once the panel is gone.
void FocusEffectEditor() {
    const HWND editor = PanelWindows[kPanelEfftWnd];
    if (editor && IsWindow(editor))
        SetFocus(editor);
}

void OnButtonUp() {
    // The press state is taken into locals and cleared first, so every way out, including closing
    // through Apply or Cancel, leaves no button held.
    const int pressed = Pressed;
    const int lookOff = PressLookOff;
    Pressed = 0;
    PressLookOff = 0;
    if (!pressed)
        return;
    // Released on another button or on none: nothing is chosen. The resting looks come back here
    // unless TrackPress has already drawn them, and a button now under the pointer lights up.
    if (Released != pressed) {
        if (!lookOff)
            DrawModeButtons();
        Hover = Released >= 1 && Released <= kPgctButtonCount ? Released : 0;
        if (Hover) {
            TakePanelHover(Panel);
            if (!Chosen(Hover))
                DrawLook(Hover, kPgctHover);
        }
        return;
    }
    if (pressed == kPgctApply) {
        ApplyFlowControl();
        return;
    }
    if (pressed == kPgctCancel) {
        CancelFlowControl();
        return;
    }
    const int c = pressed - 1;
    const int mode = Mode();
    // Pressing what is already chosen changes nothing and just restores the looks. In Repeat the
    // comparison is with the follow-up, so the Repeat button gets past this test and reaches
    // ChooseRepeat to be switched off.
    if (!Record() || (mode != kFlowRepeat && c == mode) || (mode == kFlowRepeat && c == FollowUp())) {
        DrawModeButtons();
        return;
    }
    switch (pressed) {
    case kPgctSkip:
        SetMode(kFlowSkip);
        break;
    case kPgctRepeat:
        ChooseRepeat();
        break;
    // In Repeat this changes what comes after the repeats and leaves the mode alone; outside it,
    // Jump becomes the mode. The next page number stays, and its field is enabled below.
    case kPgctJump:
        if (mode == kFlowRepeat)
            RepeatFollowUp = kFlowJump;
        else
            SetMode(kFlowJump);
        break;
    default:
        if (mode == kFlowRepeat)
            RepeatFollowUp = kFlowMove;
        else
            SetMode(kFlowMove);
        FollowWithNextPage();
        break;
    }
    EnableFlowFields();
    DrawModeButtons();
    // The pointer is still on the button: lit unless it is now chosen.
    if (!Chosen(pressed))
        DrawLook(pressed, kPgctHover);
    Hover = pressed;
    TakePanelHover(Panel);
}

void Paint(HWND window) {
    RefreshFields();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawPanelBitmap(dc, "PGCT\\FLOW.BMP", 38, 12);
    DrawPanelBitmap(dc, "PGCT\\SKIP.BMP", 83, 60);
    DrawPanelBitmap(dc, "PGCT\\COUNT.BMP", 175, 106);
    DrawPanelBitmap(dc, "PGCT\\PAGENO.BMP", 83, 106);
    DrawPanelBitmap(dc, "PGCT\\PAGENO.BMP", 83, 183);
    DrawPanelBitmap(dc, "PGCT\\MOVE.BMP", 83, 251);
    EndPaint(window, &ps);
    EnableFlowFields();
    // A repaint draws every button at rest; the next move over one lights it again.
    if (Hover && PanelHoverWindow() == window)
        ReleasePanelHover(window);
    Hover = 0;
    // Drawn after the background and the captions, which would otherwise paint over the buttons.
    DrawModeButtons();
    RefreshFields();
}

void NextField(int field) {
    // The search wraps and ends with the starting field itself. In Repeat followed by Move, field
    // 2 is disabled, so Tab from field 1 tries 2 and lands on 0. With all fields disabled the
    // focus stays where it is.
    for (int step = 1; step <= kPgctFieldCount; ++step) {
        const HWND next = Fields[(field + step) % kPgctFieldCount];
        if (next && IsWindowEnabled(next)) {
            SetFocus(next);
            SendMessageA(next, EM_SETSEL, 0, -1);
            return;
        }
    }
}

bool IsCaretKey(WPARAM key) {
    return key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END || key == VK_DELETE ||
           key == VK_BACK;
}

LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldIndex(window);
    const WNDPROC base = field >= 0 && EditProcs[field] ? EditProcs[field] : DefWindowProcA;
    switch (message) {
    case WM_SETFOCUS:
        FocusField = field;
        break;
    case WM_KILLFOCUS:
        if (FocusField == field) {
            // Cleared before the number is applied, so ApplyFlowControl no longer sees this field
            // as still being typed in.
            FocusField = -1;
            ApplyField(field);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (const int delta = TrackFieldDrag(&Drag, field, message, wParam, lParam))
            SetFlowValue(field, ReadFieldNumber(field) + delta);
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            NextField(field);
            return 0;
        }
        if (wParam == VK_RETURN) {
            ApplyField(field);
            return 0;
        }
        // The minus sign goes to the edit control here and starts the typing timer itself, instead
        // of passing through TypeFieldDigit.
        if (wParam == '-') {
            const LRESULT r = CallWindowProcA(base, window, message, wParam, lParam);
            SetTimer(window, kTypingTimer, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, base, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // Set right before applying, because SetFlowValue clears it again. The clamped value
            // is stored while the text stays as typed: "-5" stores 1 but remains visible until the
            // field is applied on Enter or on losing the focus.
            KeepTypedText = 1;
            ApplyField(field);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // The panel is modal in effect: Esc leaves it from a field too.
        if (wParam == VK_ESCAPE) {
            CancelFlowControl();
            return 0;
        }
        [[fallthrough]];
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // The caret keys, Delete and Backspace edit the number; F1 opens the help; the rest are the
        // canvas's.
        if ((message == WM_KEYDOWN || message == WM_KEYUP) && IsCaretKey(wParam))
            break;
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    default:
        break;
    }
    return CallWindowProcA(base, window, message, wParam, lParam);
}

LRESULT CALLBACK PgctWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Tooltip && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP))
        RelayToTooltip(window, message, wParam, lParam, Tooltip);
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_VSCROLL:
        // Each click of an up-down arrives twice: the first carries the new number, the second
        // ends the pair.
        if (UpDownPairing == 0) {
            UpDownPairing = 1;
            for (int i = 0; i < kPgctFieldCount; ++i)
                if (UpDowns[i] && HWND(lParam) == UpDowns[i])
                    SetFlowValue(i, ReadFieldNumber(i));
        } else {
            UpDownPairing = 0;
        }
        return 0;
    case WM_LBUTTONDOWN: {
        const int x = Word(LOWORD(lParam)), y = Word(HIWORD(lParam));
        Pressed = PgctHitTest(x, y);
        if (!Pressed) {
            BeginPanelDrag(window, &DragAnchor, x, y);
            return 0;
        }
        PressLookOff = 0;
        PressLook();
        // Capture brings the button-up here even when the pointer has left the panel; without it
        // Pressed could stay set.
        SetCapture(window);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const int x = Word(LOWORD(lParam)), y = Word(HIWORD(lParam));
        const HWND focus = GetFocus();
        // Moving over the panel takes the keys to it, but not from one of its own fields, or a
        // small mouse move would end the typing.
        if (focus != window && FieldIndex(focus) < 0 && PanelMayTakeFocus(window))
            SetFocus(window);
        if (DragPanel(window, &DragAnchor, x, y))
            return 0;
        const int h = PgctHitTest(x, y);
        if (Pressed && (wParam & MK_LBUTTON))
            TrackPress(h);
        else
            ShowHover(window, h);
        return 0;
    }
    case WM_LBUTTONUP:
        // A press beside the buttons drags the panel, so its release must end the drag and not
        // count as a click.
        if (EndPanelDrag())
            return 0;
        if (Pressed) {
            ReleaseCapture();
            Released = PgctHitTest(Word(LOWORD(lParam)), Word(HIWORD(lParam)));
            OnButtonUp();
        }
        return 0;
    case WM_KILLFOCUS:
        ShowHover(window, 0);
        break;
    case kPanelHoverEnd:
        ShowHover(window, 0);
        if (Tooltip)
            EndTooltipHover(Tooltip);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            CancelFlowControl();
            return 0;
        }
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    case WM_DESTROY:
        if (window == Panel) {
            // Closed with the program: the copy keeps its edits.
            if (Open)
                EndSession();
            Edited = nullptr;
            CloseTooltip(Tooltip);
            Panel = Tooltip = 0;
            for (int i = 0; i < kPgctFieldCount; ++i)
                Fields[i] = UpDowns[i] = 0;
            FocusField = -1;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- Values and fields -----------------------------------------------------------------------
int SetFlowValue(int field, int value) {
    if (field < 0 || field >= kPgctFieldCount)
        return value;
    // Page numbers end at the current page count, whatever the up-downs allow: with 12 pages, 40
    // becomes 12. The lower limit of 1 for an empty table keeps the clamp's bounds in order.
    const int last = field == 0 ? kMaxRepeatCount : std::max(1, EffectModePageCount);
    value = std::clamp(value, 1, last);
    // While the panel is closed, or its table is gone, the value is still clamped, shown and
    // returned, but not stored.
    PageRecord *record = Open ? Record() : nullptr;
    if (record) {
        const auto word = static_cast<uint16_t>(value);
        if (field == 0)
            record->flowRepeat = word;
        else if (field == 1)
            record->flowJumpPage = word;
        else
            record->flowPageNumber = word;
    }
    if (!KeepTypedText)
        WriteField(field, value);
    // The flag holds for one call; left set, it would stop later up-down clicks and drags from
    // updating the field.
    KeepTypedText = 0;
    return value;
}

void EnableFlowFields() {
    const int mode = Mode();
    const bool repeat = mode == kFlowRepeat;
    // The count and the back-to page belong to Repeat; the next page can be typed only where a
    // Jump happens, as Move sets it itself. Without a record the mode is -1 and all three are
    // disabled.
    const bool enabled[kPgctFieldCount] = {repeat, repeat,
                                           mode == kFlowJump || (repeat && FollowUp() == kFlowJump)};
    for (int i = 0; i < kPgctFieldCount; ++i) {
        if (Fields[i])
            EnableWindow(Fields[i], enabled[i]);
        if (UpDowns[i])
            EnableWindow(UpDowns[i], enabled[i]);
    }
}

// ---- Opening and closing ---------------------------------------------------------------------
void OpenPgctWnd(PageRecord *page, int pageNumber, int x, int y) {
    if (!Panel || !page)
        return;
    if (Open) {
        // A second opening: the record open so far keeps its edits.
        EndSession();
    }
    Edited = page;
    // The addresses are compared as integers, since ordering pointers that may not belong to the
    // same array has no reliable result in C++. The test covers the table from its first byte up
    // to, but not including, its end.
    const auto at = reinterpret_cast<uintptr_t>(page);
    const auto first = reinterpret_cast<uintptr_t>(EffectModePages);
    const bool inTable = EffectModePages && EffectModePageCount > 0 && at >= first &&
                         at < first + sizeof(PageRecord) * static_cast<size_t>(EffectModePageCount);
    OpenedTable = inTable ? EffectModePages : nullptr;
    OpenedTableCount = inTable ? EffectModePageCount : 0;
    // Taken before the fields are filled or anything can be edited, so Cancel returns exactly what
    // the opener passed in.
    std::memcpy(&Snapshot, page, sizeof(PageRecord));
    EditedPageNumber = pageNumber;
    Open = 1;
    Pressed = Released = Hover = PressLookOff = 0;
    Drag.field = -1;
    UpDownPairing = 0;
    SetWindowPos(Panel, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RefreshFields();
    EnableFlowFields();
    InvalidateRect(Panel, nullptr, TRUE);
    ShowWindow(Panel, SW_SHOW);
    ConfineCursorToWindow(Panel);
    SetFocus(Panel);
}

void ApplyFlowControl() {
    if (!Open)
        return;
    // A number still being typed counts, as it would on leaving its field.
    if (FocusField >= 0)
        ApplyField(FocusField);
    // Asked before EndSession, because hiding the panel can move the focus. The effect editor gets
    // the keys only if the panel or one of its fields had them.
    const bool hadKeys = PanelHasFocus();
    EndSession();
    if (hadKeys)
        FocusEffectEditor();
    Edited = nullptr;
    EfftRedrawFlowCells();
}

void CancelFlowControl() {
    if (!Open)
        return;
    // Checked before closing; if the table has been replaced meanwhile this is null and nothing is
    // copied back. Otherwise the whole record returns, including members this panel does not edit.
    PageRecord *const record = Record();
    EndSession();
    FocusEffectEditor();
    // Last, so that nothing the closing applied stays.
    if (record)
        std::memcpy(record, &Snapshot, sizeof(PageRecord));
    Edited = nullptr;
}

// ---- What tests see --------------------------------------------------------------------------
HWND PgctWindow() {
    return Panel;
}

HWND PgctTooltip() {
    return Tooltip;
}

HWND PgctField(int field) {
    return field >= 0 && field < kPgctFieldCount ? Fields[field] : 0;
}

HWND PgctUpDown(int field) {
    return field >= 0 && field < kPgctFieldCount ? UpDowns[field] : 0;
}

int PgctIsOpen() {
    return Open;
}

// The plain pointer, without the table check that Record() makes.
PageRecord *PgctEditedRecord() {
    return Edited;
}

int PgctButtonLook(int id) {
    return id >= 1 && id <= kPgctButtonCount ? Looks[id] : -1;
}

const ButtonEntry *PgctButtonRow(int id) {
    return id >= 1 && id <= kPgctButtonCount ? &kRows[id - 1] : nullptr;
}

int PgctHitTest(int x, int y) {
    return HitTestButtons(kRows, x, y, kPgctButtonCount, 1);
}

// ---- Window ----------------------------------------------------------------------------------
void RegisterPgctWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = PgctWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "PgctWnd";
    RegisterClassA(&wc);
}

HWND CreatePgctWnd(HINSTANCE instance, HWND mainWindow) {
    Open = 0;
    Edited = nullptr;
    Pressed = Released = Hover = PressLookOff = 0;
    for (int id = 1; id <= kPgctButtonCount; ++id)
        Looks[id] = kPgctNormal;
    // Created without WS_VISIBLE, so it stays hidden until OpenPgctWnd shows it. RegisterPgctWnd
    // must have run first, or the creation fails and 0 is returned.
    Panel = CreateWindowExA(0, "PgctWnd", "PgctWnd", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    for (int i = 0; i < kPgctFieldCount; ++i) {
        const FieldPlace &p = kFieldPlaces[i];
        Fields[i] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT, p.x,
                                    p.y, kFieldWidth, kFieldHeight, Panel, HMENU(INT_PTR(kFirstFieldId + i)),
                                    instance, nullptr);
        // Zero width: the up-down takes its own width at the field's right end.
        UpDowns[i] = CreateWindowExA(
            0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, p.x, p.y, 0,
            kFieldHeight, Panel, HMENU(INT_PTR(kFirstUpDownId + i)), instance, nullptr);
        if (UpDowns[i] && Fields[i]) {
            // Joining the two makes the up-down write its number into the field and send
            // WM_VSCROLL to the panel, whose handler reads the field's text, not the up-down's
            // position.
            SendMessageA(UpDowns[i], UDM_SETBUDDY, WPARAM(Fields[i]), 0);
            SendMessageA(UpDowns[i], UDM_SETRANGE32, 1, LPARAM(kUpDownMaximum[i]));
        }
        // Subclassed after creation, so the messages of the creation itself go to the edit control
        // directly.
        if (Fields[i])
            EditProcs[i] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
    }
    // No page is open yet, so this disables all fields and up-downs.
    EnableFlowFields();
    Tooltip = CreateBarTooltip(Panel);
    if (Tooltip)
        for (int id = 1; id <= kPgctButtonCount; ++id)
            AddBarTool(Tooltip, Panel, kRows[id - 1], UINT(id), TooltipSlotText(kTooltipPgct, id - 1));
    return Panel;
}
