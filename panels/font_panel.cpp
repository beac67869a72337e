// The text panel ("FontWnd"): edits the current character format (font, size, width,
// spacing, styles, fills, effects, click action, alignment and apply mode) and applies it live
// to the text objects being edited; Apply records the undo steps, Cancel puts back what was
// there when the object was opened. Buttons are in font_panel_buttons.cpp, the drop lists and
// effect buttons in font_drop_list.cpp.
#include "panels/font_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/bars.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/char_raster.h"

// ---- The panel's own state, shared with the text objects' code ----------------------------
CharAttrRecord FontPanelFormatSnapshot;
// Only bit 0 is read as the apply mode shown on the panel's button.
uint16_t TextPanelDrawMode = 0;
// Values 1 to 3 tie the anchor to one of the page's three align lines; with 0 the anchor is the
// object's own x, or 0 when no object is loaded.
int16_t TextPanelAlignment = 0;
int16_t TextPanelAnchorX = 0;
const ObjectLinkRecord *TextPanelLinkRecord = nullptr;
ObjectLinkRecord FontPanelLinkSet;
FontPanelState FontPanel;

namespace {

// Place and size of the sample picture in panel client coordinates; RenderFontSample draws into a
// bitmap of this size and copies it here.
constexpr int kSampleX = 21;
constexpr int kSampleY = 15;
constexpr int kSampleWidth = 119;
constexpr int kSampleHeight = 112;
constexpr UINT_PTR kTypingTimer = 100;
constexpr int kUpDownFirstId = 100;

// The low and high go to the up-down control and start is its first position. The order of the
// table is the field index used by FontPanelValue and FontPanelSetEditValue.
struct EditRange {
    int low, high, start;
};
// The up-downs' own ranges; the setter clamps further.
constexpr EditRange kUpDownRanges[kFontEditCount] = {{0, 740, 60}, {1, 486, 30}, {-999, 999, 0}, {0, 7, 0},
                                                     {-50, 50, 0}, {-50, 50, 0}, {0, 15, 0}};

// The edit class's own procedure, taken from the first field created. The fields share one class,
// so one pointer serves them all.
WNDPROC EditProc = nullptr;
POINT DragAnchor = {0, 0};
// The last pointer position handled. Windows can send WM_MOUSEMOVE without any movement, and
// OnMouseMove drops those repeats by comparing with this.
POINT LastPoint = {-1, -1};
FieldDrag EditDrag = {-1, {0, 0}};

// Hands out the live format itself, so writing through the reference changes what the next sample
// draw applies to the edited objects.
CharFormat &Format() {
    return CurrentCharFormat.format;
}

void ShowNumber(HWND window, int value) {
    if (!window)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(window, text);
}

// Sets the up-down's position along with the text, so that the next arrow click steps from the
// value shown and not from an older one.
void ShowField(int index, int value) {
    ShowNumber(FontPanel.edits[index], value);
    if (FontPanel.upDowns[index])
        SendMessageA(FontPanel.upDowns[index], UDM_SETPOS32, 0, LPARAM(value));
}

// The field's first nine characters as a decimal number (text that is no number reads 0).
int ReadField(int index) {
    char text[10] = {};
    // An index of -1, as EditOf gives for a window that is not a field, leaves the text empty and
    // reads as 0.
    if (index >= 0 && index < kFontEditCount && FontPanel.edits[index])
        GetWindowTextA(FontPanel.edits[index], text, sizeof text);
    return std::atoi(text);
}

int EditOf(HWND window) {
    for (int i = 0; i < kFontEditCount; ++i)
        if (window && FontPanel.edits[i] == window)
            return i;
    return -1;
}

// The spacing pulled up to -width when a negative spacing is wider than the width.
bool PullSpacingToWidth() {
    const int width = Format().font.lfWidth;
    int16_t &spacing = CurrentCharFormat.cellMetrics[5];
    if (spacing < 0 && -spacing > width) {
        spacing = static_cast<int16_t>(-width);
        ShowField(2, spacing);
        return true;
    }
    return false;
}

// Sets the font size and scales the width with it, so that the letters keep their proportions.
// From size 60 and width 30, size 50 gives width 25, and size 45 gives 22.5, rounded to 23. A
// typed odd size leaves the width alone apart from the clamp. Returns the size in use, and sets
// changed only when the height really changed.
int SetSize(int value, bool typed, bool *changed) {
    LOGFONTA &font = Format().font;
    const int oldHeight = font.lfHeight;
    // A typed odd size below 10 is the first digit of a larger one: wait for more digits.
    if (typed && value % 2 != 0 && value < 10)
        return -oldHeight;
    const int size = std::clamp(value, 2, 740);
    // LOGFONT takes a negative height as the character height without internal leading, so the
    // panel's positive size is stored negated.
    const int newHeight = -size;
    if (newHeight == oldHeight)
        return size;
    const bool odd = size % 2 != 0;
    int width = font.lfWidth;
    // The test on the old height also keeps the division below from dividing by zero.
    if (oldHeight != 0 && !(typed && odd)) {
        const double scaled = double(newHeight) * double(width) / double(oldHeight);
        width = static_cast<int>(odd ? scaled + 0.5 : scaled);
    }
    // At least 1, because GDI reads a width of 0 as a request to choose one itself.
    width = std::clamp(width, 1, 486);
    font.lfWidth = width;
    PullSpacingToWidth();
    // The caller refreshes only the field being set, so the width, which changed as a side effect,
    // is shown here.
    ShowField(1, width);
    font.lfHeight = newHeight;
    *changed = true;
    return size;
}

// The format words are unsigned but hold signed values: -5 is stored as 65531 and reads back as -5
// through int16_t. Returns true only when the stored value changed, which decides whether the
// sample is redrawn.
bool StoreWord(uint16_t &word, int value) {
    if (static_cast<int16_t>(word) == value)
        return false;
    word = static_cast<uint16_t>(static_cast<int16_t>(value));
    return true;
}

// Acts on the sound record inside the current format, so it has to run before that format is
// replaced. Any id other than kFontInPlay means the out effect.
void StopEffectSound(int id) {
    SoundRecord &sound =
        id == kFontInPlay ? CurrentCharFormat.effects.in.sound : CurrentCharFormat.effects.out.sound;
    if (IsSoundPlaying(&sound)) {
        FontPanelResetPlayButton(id);
        StopSound(&sound);
    }
}

bool ObjectLoaded() {
    return FontPanelObjectLoaded() != 0;
}

// The format onto the object the panel follows, or onto every selected text object.
void ApplyToEditedObjects(bool invalidate) {
    if (!ObjectLoaded())
        return;
    // The invalidate argument reaches only the single object; the selection call has no such
    // choice.
    if (SelectionCount < 2)
        ApplyCharFormatToTextObject(PanelObject, invalidate, true);
    else
        ApplyCharFormatToSelection(true);
}

// Each object saved when the selection began gets its characters and line back byte for
// byte, so formats that differed from character to character survive a Cancel. A line whose
// characters were added or removed meanwhile keeps the snapshot format applied.
void RestoreSavedCharacters() {
    for (ObjectSnapshotNode *node = ObjectSnapshotList; node; node = node->next) {
        // The snapshot remembers its object by position on the page, so an entry with no object at
        // that position now is skipped, as is one where either side is not a text object.
        HGLOBAL target = CurrentPageObjectAt(static_cast<int>(node->position));
        if (!target)
            continue;
        LockedBlock<ObjectRecord> o(target), saved(node->copy);
        if (!o || !saved || o->kind != ObjectText || saved->kind != ObjectText)
            continue;
        std::vector<HGLOBAL> now, before;
        std::unordered_set<HGLOBAL> seen;
        // Handles are gathered first and each block is locked only while its next link is read.
        // The set stops the walk on a chain that loops back on itself, and the count caps it at
        // 100000.
        for (HGLOBAL h = o->firstChar; h && seen.insert(h).second && now.size() < 100000;) {
            LockedBlock<CharAttrRecord> c(h);
            if (!c)
                break;
            now.push_back(h);
            h = c->next;
        }
        seen.clear();
        for (HGLOBAL h = saved->firstChar; h && seen.insert(h).second && before.size() < 100000;) {
            LockedBlock<CharAttrRecord> c(h);
            if (!c)
                break;
            before.push_back(h);
            h = c->next;
        }
        if (now.size() != before.size())
            continue;
        for (size_t i = 0; i < now.size(); ++i) {
            LockedBlock<CharAttrRecord> c(now[i]), s(before[i]);
            if (!c || !s)
                continue;
            // The copy overwrites the whole record, including the link, which in the snapshot
            // leads into the snapshot's own chain. The live link is put back so that the object's
            // chain stays its own.
            const HGLOBAL next = c->next;
            CopyCharRecord(c.get(), s.get());
            c->next = next;
        }
        // The characters alone do not fix the line: effects, alignment, anchor, position and
        // measured size were also changed by the live apply.
        CopyEffectSet(&o->effects, &saved->effects);
        o->drawMode = saved->drawMode;
        o->alignment = saved->alignment;
        o->anchorX = saved->anchorX;
        o->x = saved->x;
        o->y = saved->y;
        o->width = saved->width;
        o->height = saved->height;
        o->descent = saved->descent;
        // Done last, so that the area is worked out from the restored position and size.
        if (EditCanvasWindow)
            InvalidateObjectArea(EditCanvasWindow, o.get());
    }
}

void DrawSampleFrame(HWND window) {
    const ButtonEntry &r = FontPanel.buttons[kFontSample - 1];
    DrawRaisedFrame(window, r.x, r.y, r.width, r.height, 3);
}

// ---- Edit fields ---------------------------------------------------------------------------
void ApplyTyped(int index) {
    KeepTypedText = 1;
    FontPanelSetEditValue(index, ReadField(index));
}

// Serves the edit fields in place of the edit class's procedure, which gets whatever is not
// handled here. Values reach FontPanelSetEditValue in two ways: typed digits through a timer with
// the text kept, and Enter, focus loss or a mouse drag at once with the text rewritten to the
// clamped value.
LRESULT CALLBACK FontEditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int edit = EditOf(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        FontPanel.currentEdit = edit;
        TrackFieldDrag(&EditDrag, edit, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (!IsPendingModeActive())
            ClearHotObject();
        else
            SetCursor(LoadCursorA(0, IDC_SIZEALL));
        // A drag in the field changes its number: the delta is added to what the field shows now,
        // and the setter clamps the sum.
        if (const int delta = TrackFieldDrag(&EditDrag, edit, message, wParam, lParam))
            FontPanelSetEditValue(edit, ReadField(edit) + delta);
        break;
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        EndPlacementModes();
        ClearPendingModes();
        TrackFieldDrag(&EditDrag, edit, message, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_SETFOCUS:
        FontPanel.focusEdit = edit;
        FontPanel.currentEdit = edit;
        break;
    case WM_KILLFOCUS:
        if (FontPanel.focusEdit >= 0) {
            const int leaving = FontPanel.focusEdit;
            // Cleared before the commit, so that a further focus change during it does not commit
            // the same field again. This commit is not a typed one, so a size of 7 that was held
            // back while typing is now taken as 7.
            FontPanel.focusEdit = -1;
            FontPanelSetEditValue(leaving, ReadField(leaving));
        }
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // After the last field the remainder brings the focus back to the first.
            const int next = (edit + 1) % kFontEditCount;
            if (FontPanel.edits[next]) {
                FontPanel.currentEdit = next;
                SetFocus(FontPanel.edits[next]);
                SendMessageA(FontPanel.edits[next], EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            FontPanelSetEditValue(edit, ReadField(edit));
            // Not passed on, as a single-line edit control answers Enter with a beep.
            return 0;
        }
        // The edit control inserts the sign first and the value is read shortly after. A lone "-"
        // reads as 0, and as the typed text is kept, the digits can still follow it.
        if (wParam == '-') {
            const LRESULT r = CallWindowProcA(EditProc, window, message, wParam, lParam);
            SetTimer(window, kTypingTimer, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        // A character that is neither handled above nor taken by TypeFieldDigit is swallowed, so
        // letters do not get into the field.
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            FontPanel.currentEdit = edit;
            ApplyTyped(edit);
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Editing keys stay in the field; F1 opens help and the rest goes to the canvas.
        if (IsHelpKeyPress(message, wParam)) {
            ShowHelp(HH_HELP_CONTEXT, kFontHelpContext);
            return 0;
        }
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_HOME || wParam == VK_END ||
            wParam == VK_DELETE || wParam == VK_BACK || wParam == VK_TAB || wParam == VK_RETURN ||
            (wParam >= '0' && wParam <= '9') || wParam == VK_OEM_MINUS || wParam == VK_SUBTRACT ||
            (wParam >= VK_NUMPAD0 && wParam <= VK_NUMPAD0 + 9))
            break;
        // Keys outside the list above never reach the edit control, on key down or key up.
        return HandleBarKey(message, wParam, lParam, kFontHelpContext);
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

void OnUpDownScroll(HWND upDown) {
    // Each click sends two notifications: the first of each pair acts.
    const int first = FontPanel.scrollToggle % 2 == 0;
    FontPanel.scrollToggle++;
    if (!first)
        return;
    for (int i = 0; i < kFontEditCount; ++i)
        if (upDown && FontPanel.upDowns[i] == upDown) {
            FontPanel.currentEdit = i;
            // The up-down has already written its new position into the field, so reading the text
            // gives the stepped value. Setting it clamps that value and corrects the text and the
            // position where the control's range is wider.
            FontPanelSetEditValue(i, ReadField(i));
            return;
        }
}

// Places the controls by the rectangles in FontPanel.buttons, so FontPanelLayoutButtons must have
// run before.
void CreateControls(HWND window, HINSTANCE instance) {
    const ButtonEntry &anchor = FontPanel.buttons[kFontAnchorText - 1];
    FontPanel.anchorText =
        CreateWindowExA(WS_EX_CLIENTEDGE, WC_STATICA, "0", WS_CHILD | WS_VISIBLE | SS_CENTER, anchor.x,
                        anchor.y, anchor.width, anchor.height, window, 0, instance, nullptr);
    const ButtonEntry &link = FontPanel.buttons[kFontLinkText - 1];
    FontPanel.linkText =
        CreateWindowExA(WS_EX_CLIENTEDGE, WC_STATICA, "0", WS_CHILD | WS_VISIBLE | SS_CENTER, link.x, link.y,
                        link.width, link.height, window, 0, instance, nullptr);
    for (int i = 0; i < kFontEditCount; ++i) {
        const ButtonEntry &e = FontPanel.buttons[kFontFirstEdit + i - 1];
        HWND field = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT, e.x,
                                     e.y, e.width, e.height, window, 0, instance, nullptr);
        FontPanel.edits[i] = field;
        // A field that could not be created stays null in the table, and the functions that read
        // or show fields skip null entries.
        if (!field)
            continue;
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FontEditSubclassProc)));
        // Set before the up-down below writes its position into the field, since those messages
        // already pass through FontEditSubclassProc.
        if (!EditProc)
            EditProc = old;
        HWND upDown = CreateWindowExA(
            0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 0,
            16, e.height, window, HMENU(INT_PTR(kUpDownFirstId + i)), instance, nullptr);
        FontPanel.upDowns[i] = upDown;
        if (!upDown)
            continue;
        // The buddy comes first, because setting the position writes the number into it. The
        // ranges stay below 1000, so the control adds no thousands separator, at which ReadField
        // would stop.
        SendMessageA(upDown, UDM_SETBUDDY, WPARAM(field), 0);
        SendMessageA(upDown, UDM_SETRANGE32, WPARAM(kUpDownRanges[i].low), LPARAM(kUpDownRanges[i].high));
        SendMessageA(upDown, UDM_SETPOS32, 0, LPARAM(kUpDownRanges[i].start));
    }
}

// ---- Mouse on the panel --------------------------------------------------------------------
int HitPanel(int x, int y) {
    return HitTestEnabledButtons(FontPanel.buttons, FontPanel.enabled, x, y, kFontButtonCount);
}

// Steps from the most general use of a move to the most specific: canvas, tooltip, focus, panel
// drag, then hover or pressed look. A step that uses up the move returns, so later ones do not
// react to it as well.
void OnMouseMove(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    if (!IsPendingModeActive())
        ClearHotObject();
    RelayToTooltip(window, message, keys, lParam, FontPanel.tooltip);
    HWND focus = GetFocus();
    // The panel takes the focus under the pointer, but not from one of its own fields, which would
    // end the user's typing.
    if (EditOf(focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int hit = HitPanel(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    // Hover looks change only with the left button up; with it held, the pressed button is tracked
    // instead.
    if (!(keys & MK_LBUTTON)) {
        FontPanelSetHoverButton(window, hit);
        return;
    }
    if (IsPendingModeActive())
        SetCursor(LoadCursorA(0, IDC_SIZEALL));
    else
        FontPanelTrackPressedButton(window, hit);
}

// Only presses the button; the action follows in OnButtonUp. A press on the background, or on an
// id above kFontOutValue, starts moving the panel instead.
void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    const int hit = HitPanel(x, y);
    FontPanel.pressed = hit;
    FontPanel.leftPressed = 0;
    if (hit == kFontSample)
        PendingModes[kPendingFontPick] = 1;
    if (hit < 1 || hit > kFontOutValue)
        BeginPanelDrag(window, &DragAnchor, x, y);
    else
        FontPanelDrawPressedButton(window);
}

// When the button went down for a panel drag, its release ends the drag and is not treated as a
// click.
void OnButtonUp(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    EndPlacementModes();
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    if (!EndPanelDrag()) {
        FontPanel.released = HitPanel(x, y);
        FontPanelOnButtonUp(window);
    }
    // Cleared only after the click is handled, because opening a drop list reads FontPanel.pressed
    // to learn which button it belongs to.
    FontPanel.pressed = 0;
    ClearPendingModes();
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kFontPanelWidth, kFontPanelHeight);
    DrawPanelBitmap(dc, "FONT\\SAMPLE.BMP", 150, 30);
    DrawPanelBitmap(dc, "FONT\\FACE.BMP", 16, 183);
    DrawPanelBitmap(dc, "FONT\\EWIDTH.BMP", 175, 231);
    DrawPanelBitmap(dc, "FONT\\XY.BMP", 190, 262);
    DrawPanelBitmap(dc, "FONT\\BEVEL.BMP", 13, 325);
    DrawPanelBitmap(dc, "COMMON\\LINK.BMP", 11, 442);
    DrawPanelBitmap(dc, "FONT\\ANIM.BMP", 4, 484);
    // The backdrop is finished before the contents go on top. The sample is drawn through its own
    // DC from GetDC, not through this one, which is clipped to the update region.
    EndPaint(window, &ps);
    FontPanelRedraw(window);
}

// The panel's window procedure. Mouse and key messages go to the handlers above, and messages that
// break out of the switch also get the default handling.
LRESULT CALLBACK FontWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(window, message, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(window, message, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case kPanelHoverEnd:
        // Hover id 0 means no button, so whichever button had the hover look loses it.
        FontPanelSetHoverButton(window, 0);
        EndTooltipHover(FontPanel.tooltip);
        return 0;
    case WM_KILLFOCUS:
        FontPanelSetHoverButton(window, 0);
        break;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleBarKey(message, wParam, lParam, kFontHelpContext);
    case WM_VSCROLL:
        OnUpDownScroll(HWND(lParam));
        return 0;
    case WM_DESTROY:
        // Only the window recorded as the panel clears the shared state; the fields' handles go
        // too, so that later calls to show values find null and do nothing.
        if (window == FontPanel.window) {
            CloseTooltip(FontPanel.tooltip);
            FontPanel.tooltip = 0;
            FontPanel.window = FontPanel.anchorText = FontPanel.linkText = 0;
            for (int i = 0; i < kFontEditCount; ++i)
                FontPanel.edits[i] = FontPanel.upDowns[i] = 0;
            // Child windows are destroyed after this message. With no field marked as focused, one
            // that loses the focus then commits nothing.
            FontPanel.focusEdit = -1;
            // The Cancel copy of the link set is the panel's own.
            ObjectLinkRecord empty{};
            InitObjectLinkRecord(&empty);
            CopyLinkSet(&FontPanel.linkSnapshot, &empty);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Button ids start at 1, so 0 stands for none.
void ResetButtonIds() {
    FontPanel.pressed = FontPanel.released = FontPanel.hovered = FontPanel.leftPressed = 0;
}

} // namespace

// Gives 1 only when the panel follows an object that can be locked and is a text object; for any
// other object the panel behaves as if nothing were loaded.
int FontPanelObjectLoaded() {
    if (!PanelObject)
        return 0;
    LockedBlock<ObjectRecord> o(PanelObject);
    return o && o->kind == ObjectText ? 1 : 0;
}

// ---- Values --------------------------------------------------------------------------------
int FontPanelValue(int index) {
    const CharFormat &f = Format();
    switch (index) {
    case 0:
        // The font height is stored negative, so -60 shows as 60.
        return -f.font.lfHeight;
    case 1:
        return f.font.lfWidth;
    case 2:
        return CurrentCharFormat.cellMetrics[5];
    case 3:
        return static_cast<int16_t>(f.formatWords[5]);
    case 4:
        return static_cast<int16_t>(f.formatWords[3]);
    case 5:
        return static_cast<int16_t>(f.formatWords[4]);
    case 6:
        return static_cast<int16_t>(f.formatWords[7]);
    default:
        return 0;
    }
}

// Clamps a field's value, stores it in the current format and returns the value used. A real
// change redraws the sample, which also applies the format to the edited objects, so setting an
// equal value costs no apply. An unknown index is handed back untouched.
int FontPanelSetEditValue(int index, int value) {
    if (index < 0 || index >= kFontEditCount)
        return value;
    const bool typed = KeepTypedText != 0;
    bool changed = false;
    CharFormat &f = Format();
    int used = value;
    switch (index) {
    case 0:
        used = SetSize(value, typed, &changed);
        break;
    case 1:
        used = std::clamp(value, 1, 486);
        if (f.font.lfWidth != used) {
            f.font.lfWidth = used;
            // A narrower width can leave the negative spacing too wide, so it is pulled in at
            // once.
            PullSpacingToWidth();
            changed = true;
        }
        break;
    case 2: {
        // The lower limit moves with the width: at width 30, -45 becomes -30, while 150 becomes
        // 100.
        used = value > 100 ? 100 : std::max(value, -f.font.lfWidth);
        int16_t &spacing = CurrentCharFormat.cellMetrics[5];
        if (spacing != used) {
            spacing = static_cast<int16_t>(used);
            changed = true;
        }
        break;
    }
    case 3:
        used = std::clamp(value, 0, 7);
        changed = StoreWord(f.formatWords[5], used);
        break;
    case 4:
        used = std::clamp(value, -50, 50);
        changed = StoreWord(f.formatWords[3], used);
        break;
    case 5:
        used = std::clamp(value, -50, 50);
        changed = StoreWord(f.formatWords[4], used);
        break;
    // The index was checked on entry, so this is the last field.
    default:
        used = std::clamp(value, 0, 15);
        changed = StoreWord(f.formatWords[7], used);
        break;
    }
    if (typed)
        KeepTypedText = 0; // the typed text stays until the field is next refreshed
    else
        ShowField(index, used);
    if (changed)
        FontPanelDrawSample();
    return used;
}

HWND FontPanelEdit(int index) {
    return index >= 0 && index < kFontEditCount ? FontPanel.edits[index] : 0;
}

HWND FontPanelWindow() {
    return FontPanel.window;
}

int FontPanelStyleValue(int id) {
    const CharFormat &f = Format();
    switch (id) {
    case kFontFaceStyle:
        return static_cast<int16_t>(f.formatWords[8]);
    case kFontEdgeStyle:
        return static_cast<int16_t>(f.formatWords[9]);
    case kFontShadowStyle:
        return static_cast<int16_t>(f.formatWords[10]);
    case kFontBevelStyle:
        return static_cast<int16_t>(f.formatWords[6]);
    case kFontAlignment:
        return TextPanelAlignment;
    case kFontApplyMode:
        return TextPanelDrawMode & 1;
    default:
        return 0;
    }
}

// Stores a picked variant, limited to those the button has: with four variants a value of 9
// becomes 3. Ids without variants are ignored. Nothing is drawn or applied here; the drop list
// calls FontPanelDrawSample afterwards for that.
void FontPanelSetStyleValue(int id, int value) {
    const int count = FontStyleVariantCount(id);
    if (count < 1)
        return;
    value = std::clamp(value, 0, count - 1);
    CharFormat &f = Format();
    switch (id) {
    case kFontFaceStyle:
        f.formatWords[8] = uint16_t(value);
        break;
    case kFontEdgeStyle:
        f.formatWords[9] = uint16_t(value);
        break;
    case kFontShadowStyle:
        f.formatWords[10] = uint16_t(value);
        break;
    case kFontBevelStyle:
        f.formatWords[6] = uint16_t(value);
        break;
    case kFontAlignment:
        TextPanelAlignment = int16_t(value);
        break;
    // Reached by an id that has variants and is none of the above, so it is taken as the apply
    // mode.
    default:
        TextPanelDrawMode = uint16_t(value);
        break;
    }
}

// Writes the stored values back into the fields, which also replaces typed text that had been left
// standing outside its range.
void FontPanelShowFieldValues() {
    for (int i = 0; i < kFontEditCount; ++i)
        ShowField(i, FontPanelValue(i));
    ShowNumber(FontPanel.anchorText, TextPanelAnchorX);
    if (FontPanel.linkText) {
        char text[kLinkActionTextSize] = "0";
        FormatLinkActionText(&FontPanelLinkSet, text);
        SetWindowTextA(FontPanel.linkText, text);
    }
}

// The loader has just put an object's format, alignment, anchor and link set into the panel:
// what Cancel goes back to besides the format.
void FontPanelShowValues(HWND) {
    FontPanel.alignmentSnapshot = TextPanelAlignment;
    FontPanel.anchorSnapshot = TextPanelAnchorX;
    CopyLinkSet(&FontPanel.linkSnapshot, &FontPanelLinkSet);
    FontPanelShowFieldValues();
}

// ---- Sample --------------------------------------------------------------------------------
uint16_t FontSampleCharacter(const char *faceName) {
    for (size_t i = 0; faceName && i < 32 && faceName[i]; ++i)
        if (IsLeadByte(static_cast<uint8_t>(faceName[i])))
            return 0xC7D1;
    return 'F';
}

// Derives the anchor from the alignment. With an object loaded the anchor moves only when the
// panel's alignment differs from the one stored in the object, so an anchor that came with the
// object is kept. It therefore has to run before the format is applied to that object.
void FontPanelUpdateAlignAnchor() {
    const int16_t before = TextPanelAnchorX;
    // Called only for alignments 1 to 3, so the last branch stands for 3.
    auto guide = [](int alignment) -> int16_t {
        return alignment == 1   ? CurrentPage.alignLine1
               : alignment == 2 ? CurrentPage.alignLine2
                                : CurrentPage.alignLine3;
    };
    if (ObjectLoaded()) {
        LockedBlock<ObjectRecord> o(PanelObject);
        if (o && o->alignment != TextPanelAlignment)
            TextPanelAnchorX = TextPanelAlignment >= 1 && TextPanelAlignment <= 3
                                   ? guide(TextPanelAlignment)
                                   : static_cast<int16_t>(o->x);
    } else {
        TextPanelAnchorX = TextPanelAlignment >= 1 && TextPanelAlignment <= 3 ? guide(TextPanelAlignment) : 0;
    }
    if (TextPanelAnchorX != before)
        ShowNumber(FontPanel.anchorText, TextPanelAnchorX);
}

// Brings the anchor up to date, applies the current format to the edited objects and then draws
// the sample. It is this call that makes edits show live, so a plain repaint of the panel applies
// the format as well. With a null dc only the drawing is left out.
void RenderFontSample(HDC dc, int x, int y) {
    FontPanelUpdateAlignAnchor();
    ApplyToEditedObjects(true);
    if (!dc)
        return;
    HDC memory = CreateCompatibleDC(dc);
    // Made to match the window's DC, because a new memory DC holds a one-pixel monochrome bitmap
    // and would give a monochrome copy.
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, kSampleWidth, kSampleHeight) : HBITMAP(0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        DrawPictureFile(memory, "FONT\\BACK.BMP", 0, 0, 0, 0);
        // A plain copy: its sound names are the format's and are never released through it.
        CharAttrRecord sample;
        std::memcpy(&sample, &CurrentCharFormat, sizeof sample);
        sample.charCode = FontSampleCharacter(sample.format.font.lfFaceName);
        // When the character cannot be measured, the sample shows the background alone.
        if (MeasureCharCell(0, &sample))
            DrawCharPreview(memory, &sample, kSampleWidth, kSampleHeight);
        BitBlt(dc, x, y, kSampleWidth, kSampleHeight, memory, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
}

void FontPanelDrawSample() {
    HWND window = FontPanel.window;
    HDC dc = window ? GetDC(window) : HDC(0);
    // Called even without a window, because the apply to the edited objects must still happen.
    RenderFontSample(dc, kSampleX, kSampleY);
    if (dc)
        ReleaseDC(window, dc);
}

// ---- Buttons and tooltips ------------------------------------------------------------------
void FontPanelCreateTooltips(HWND window) {
    if (!window)
        return;
    // The old tooltip window goes first, so the function can be called again whenever the set of
    // tips changes.
    CloseTooltip(FontPanel.tooltip);
    FontPanel.tooltip = CreateBarTooltip(window);
    if (!FontPanel.tooltip)
        return;
    for (int id = 1; id <= kFontButtonCount; ++id)
        if (FontPanel.tipFlags[id])
            AddBarTool(FontPanel.tooltip, window, FontPanel.buttons[id - 1], UINT(id),
                       TooltipSlotText(kTooltipFont, id - 1));
}

// Switches the foot of the panel between Apply and Cancel while editing and the add button
// otherwise, and sets the effect buttons from the current effects. It only changes flags and
// rebuilds the tooltips; the buttons must be redrawn by the caller.
void FontPanelSetApplyButtons(int editing) {
    CloseTooltip(FontPanel.tooltip);
    // If the panel has no window, the rebuild at the end returns early and leaves this at 0, so no
    // closed handle stays behind.
    FontPanel.tooltip = 0;
    // Both flags change together, so a disabled button shows no tip either.
    auto set = [](int id, int on) { FontPanel.enabled[id] = FontPanel.tipFlags[id] = on ? 1 : 0; };
    set(kFontApply, editing);
    set(kFontCancel, editing);
    set(kFontAddText, !editing);
    // An effect code of 0 means there is no effect and so no value to choose; play and delete need
    // a loaded sound.
    const EffectSet &e = CurrentCharFormat.effects;
    set(kFontInValue, e.in.code != 0);
    set(kFontOutValue, e.out.code != 0);
    set(kFontInPlay, e.in.sound.loaded);
    set(kFontInDelete, e.in.sound.loaded);
    set(kFontOutPlay, e.out.sound.loaded);
    set(kFontOutDelete, e.out.sound.loaded);
    FontPanelCreateTooltips(FontPanel.window);
}

void FontPanelSyncButtons() {
    FontPanelSetApplyButtons(ObjectLoaded() ? 1 : 0);
}

// Draws the panel's contents over the backdrop. The flags are synced before the buttons are drawn,
// since the sync decides which of them are enabled. The sample comes first and applies the format
// to a loaded object.
void FontPanelRedraw(HWND window) {
    if (!window)
        return;
    FontPanelDrawSample();
    DrawSampleFrame(window);
    for (int id = kFontFaceSwatch; id <= kFontShadowSwatch; ++id) {
        const ButtonEntry &r = FontPanel.buttons[id - 1];
        DrawRaisedFrame(window, r.x, r.y, r.width, r.height, 3);
    }
    FontPanelDrawFillSwatches(window);
    FontPanelDrawEffectThumbs(window);
    FontPanelSyncButtons();
    FontPanelDrawButtons(window);
    FontPanelShowFieldValues();
    FontPanelDrawTextButton(window, kFontName - 1, kFontNormal);
    FontPanelDrawEffectValueButtons(window);
}

void DrawFontWnd(HWND fontPanel) {
    FontPanelRedraw(fontPanel);
}

// ---- Apply, Cancel, page flags -------------------------------------------------------------
void FontPanelApply() {
    StopEffectSound(kFontInPlay);
    StopEffectSound(kFontOutPlay);
    if (ObjectLoaded()) {
        HGLOBAL object = PanelObject;
        if (SelectionCount < 2)
            ApplyCharFormatToTextObject(object, false, true);
        else
            ApplyCharFormatToSelection(true);
        RecordPanelApplyUndoSteps(object);
        EndObjectSelection();
    }
    // With 0 the Apply and Cancel buttons are disabled and the add button is enabled again.
    FontPanelSetApplyButtons(0);
}

// Puts back the format, alignment, anchor and link set kept when the object was loaded, and passes
// them to the objects. Sounds are stopped first, while the current format still holds the records
// being played.
void FontPanelCancel(HWND fontPanel) {
    StopEffectSound(kFontInPlay);
    StopEffectSound(kFontOutPlay);
    CopyCharFormat(&CurrentCharFormat, &FontPanelFormatSnapshot);
    TextPanelAlignment = FontPanel.alignmentSnapshot;
    TextPanelAnchorX = FontPanel.anchorSnapshot;
    // The apply mode has no snapshot of its own and goes back to the last one applied.
    TextPanelDrawMode = TextPanelLastApplyMode;
    CopyLinkSet(&FontPanelLinkSet, &FontPanel.linkSnapshot);
    TextPanelLinkRecord = &FontPanelLinkSet;
    if (ObjectLoaded()) {
        // First the one snapshot format goes onto the objects, then the saved characters are
        // copied over it. In the other order the single format would flatten the restored
        // differences.
        ApplyToEditedObjects(true);
        RestoreSavedCharacters();
        // Ended before the redraw below, because drawing the sample with an object still loaded
        // would apply the panel's one format over the restored characters.
        EndObjectSelection();
    }
    FontPanelRedraw(fontPanel ? fontPanel : FontPanel.window);
}

// Stores the two flags only; nothing is redrawn here.
void FontPanelSetPageFlags(int first, int last) {
    FontPanel.inAllowed = first;
    FontPanel.outAllowed = last;
}

// Points into the live current format, so changes made through it are seen by the next draw or
// apply.
EffectSet *FontPanelAnimEffectSet() {
    return &CurrentCharFormat.effects;
}

// ---- Window class --------------------------------------------------------------------------
void RegisterFontWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = FontWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "FontWnd";
    RegisterClassA(&wc);
}

// Creates the panel and sets its state to defaults. The window is made without WS_VISIBLE, so it
// stays hidden until it is shown from elsewhere. Returns 0 when the window could not be created.
HWND CreateFontWnd(HINSTANCE instance, HWND mainWindow) {
    ResetButtonIds();
    // For fields -1 means none, because 0 is the index of the first field.
    FontPanel.focusEdit = FontPanel.currentEdit = -1;
    FontPanel.scrollToggle = 0;
    FontPanel.fillCaller = 0;
    FontPanel.fillSelector = kFontFaceSwatch;
    FontPanel.inAllowed = FontPanel.outAllowed = 1;
    std::memset(FontPanel.stopLook, 0, sizeof FontPanel.stopLook);
    // Fills in the rectangles that CreateControls and the tooltips below are placed by.
    FontPanelLayoutButtons();
    HWND window = CreateWindowExA(0, "FontWnd", "FontWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73,
                                  kFontPanelWidth, kFontPanelHeight, mainWindow, 0, instance, nullptr);
    FontPanel.window = window;
    if (!window)
        return 0;
    CreateControls(window, instance);
    // The old sounds are released before the defaults overwrite the records that refer to them.
    FreeEffectSetSounds(&CurrentCharFormat.effects);
    InitEffectSetDefaults(&CurrentCharFormat.effects);
    for (int id = 1; id <= kFontButtonCount; ++id) {
        FontPanel.enabled[id] = 1;
        // Ids above kFontOutValue start without a tip; FontPanelSetApplyButtons can turn some on
        // or off later.
        FontPanel.tipFlags[id] = id <= kFontOutValue ? 1 : 0;
    }
    FontPanelCreateTooltips(window);
    TextPanelAlignment = 0;
    TextPanelAnchorX = 0;
    FontPanel.alignmentSnapshot = FontPanel.anchorSnapshot = 0;
    ObjectLinkRecord empty{};
    // An initialised empty record is copied into both link sets, so that a Cancel before any
    // object was loaded has a valid set to go back to.
    InitObjectLinkRecord(&empty);
    CopyLinkSet(&FontPanelLinkSet, &empty);
    CopyLinkSet(&FontPanel.linkSnapshot, &empty);
    // The fields show the format the program started with (the configuration's size and width).
    FontPanelShowFieldValues();
    return window;
}
