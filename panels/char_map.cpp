// The character map ("FmapWnd"): takes the text panel's place and shows the 224 single-byte
// characters 32..255 of the current face, four a row and ten rows at a time, from the glyph
// cache file. A click types the character into the text being edited; DONE or Esc goes back
// to the text panel. The two fields set the size and width the cache is drawn at.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/char_map.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"

// Runs the character map as one child window with two number fields, their spin controls, a scroll
// bar and a grid of cells drawn from the glyph cache file. FmapWndProc turns mouse input into item
// ids: a press stores Pressed, and the release acts if it falls on the same item. Field input from
// typing, spinning or dragging ends in FmapSetEditValue, which updates the size and width here but
// does not rebuild the cache. RebuildGlyphCache does that, on REMAKE or when FmapDrawGlyphs finds
// the file unusable. State is kept at file level, so one map exists at a time, and Panel must be
// set before FmapCreate.
int FmapGlyphSize = 40;
int FmapGlyphWidth = 20;

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 649;
constexpr DWORD kHelpContext = 101;
constexpr DWORD kFieldHelpContext = 1;
constexpr int kBarX = 250, kBarY = 86, kBarW = 18, kBarH = 553;
constexpr int kRowsShown = 10;

// Indexed by button id less one. A suffix picks the look: N.BMP normal, F.BMP under the pointer,
// S.BMP pressed.
const char *const kButtonStems[2] = {"COMMON\\DONE", "COMMON\\REMAKE"};

HWND Panel = 0;
HWND Fields[2] = {};
HWND Spins[2] = {};
HWND Bar = 0;
HWND Tooltip = 0;
// The edit control's own procedure, to which FmapEditSubclassProc passes what it does not handle.
// Both fields are of the same window class, so one pointer serves them.
WNDPROC EditProc = nullptr;

// The first two entries are the buttons. The entries from kFmapSizeField hold the rectangles of
// the two fields and are left out of hit testing, as the fields are windows of their own.
ButtonEntry Buttons[4];
ButtonEntry Cells[kFmapCellCount];
// The row of characters shown in the first line of cells; the character index of a cell is 4 *
// TopRow plus the cell's offset.
int TopRow = 0;
int Pressed = 0;
int Released = 0;
int Hover = 0;
int LeftPressed = 0; // the pointer left the pressed item: it was drawn normal
// The field whose number is still to be taken over when it loses the focus; -1 when there is none.
int FocusField = -1;
FieldDrag ValueDrag = {-1, {0, 0}};
POINT DragAnchor = {0, 0};

bool IsButton(int id) {
    return id == kFmapDone || id == kFmapRemake;
}
bool IsCell(int id) {
    return id >= kFmapFirstCell && id <= kFmapLastCell;
}

void DrawButtonLook(int id, const char *suffix) {
    if (!Panel || !IsButton(id))
        return;
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kButtonStems[id - 1], suffix);
    DrawPanelButton(&Buttons[id - 1], name, Panel);
}

void DrawNormal(int id) {
    if (IsButton(id)) {
        DrawButtonLook(id, "N.BMP");
    } else if (IsCell(id) && Panel) {
        const ButtonEntry &c = Cells[id - kFmapFirstCell];
        DrawRaisedFrame(Panel, c.x, c.y, c.width, c.height, 3);
    }
}

void DrawHover(int id) {
    if (IsButton(id)) {
        DrawButtonLook(id, "F.BMP");
    } else if (IsCell(id) && Panel) {
        const ButtonEntry &c = Cells[id - kFmapFirstCell];
        DrawHighlightFrame(Panel, c.x, c.y, c.width, c.height, 3);
    }
}

void FmapDrawPressedItem(int id) {
    if (IsButton(id)) {
        DrawButtonLook(id, "S.BMP");
    } else if (IsCell(id) && Panel) {
        const ButtonEntry &c = Cells[id - kFmapFirstCell];
        DrawSunkenFrame(Panel, c.x, c.y, c.width, c.height, 3);
    }
}

// Restores the old item before drawing the new one, so one item at most is highlighted. An id of 0
// means no item and gives the hover up; an unchanged id returns early, which avoids redrawing on
// every mouse move.
void FmapSetHoverItem(HWND window, int id) {
    if (id == Hover)
        return;
    if (Hover)
        DrawNormal(Hover);
    Hover = id;
    if (!id) {
        ReleasePanelHover(window);
        return;
    }
    TakePanelHover(window);
    DrawHover(id);
}

// With the button held, draws just when the pointer crosses the pressed item's edge. LeftPressed
// remembers which side it is on: leaving draws the item normal once, coming back draws it pressed
// once.
void FmapTrackPressedItem(int id) {
    if (!Pressed)
        return;
    if (id != Pressed && !LeftPressed) {
        DrawNormal(Pressed);
        LeftPressed = 1;
    } else if (id == Pressed && LeftPressed) {
        FmapDrawPressedItem(Pressed);
        LeftPressed = 0;
    }
}

// Tests buttons and cells in one call and gives a single id, which IsButton and IsCell then sort
// out.
int HitItem(int x, int y) {
    return HitTestTwoButtonTables(x, y, Buttons, 2, kFmapDone, Cells, kFmapCellCount, kFmapFirstCell);
}

void ShowNumber(HWND field, int value) {
    if (!field)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(field, text);
}

// The field's number; the first nine characters are read, nothing typed reads as 0.
int ReadField(int index) {
    // Nine digits and the terminator fit. The largest number that can be read, 999999999, stays
    // inside a 32-bit int, so atoi cannot overflow.
    char text[10] = {};
    if (index >= 0 && index < 2 && Fields[index])
        GetWindowTextA(Fields[index], text, sizeof text);
    return std::atoi(text);
}

// Gives -1 for a window that is neither field. The null check keeps a field that was not created
// from matching a null focus window.
int FieldOf(HWND window) {
    for (int i = 0; i < 2; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

void FmapShowEditValues() {
    ShowNumber(Fields[0], FmapGlyphSize);
    ShowNumber(Fields[1], FmapGlyphWidth);
}

// The cells from the top row; a cache file that is not this run's last build whole (cut short,
// damaged, replaced) is made again first.
void FmapDrawGlyphs(HWND window) {
    char path[MAX_PATH];
    if (!GlyphCachePath(path, sizeof path)) {
        DrawGlyphCells(window, "", 4 * TopRow, kFmapCellCount, Cells);
        return;
    }
    GlyphCacheInfo info{};
    // A recorded size of 0 means that no build is known for this run, and then a whole file of any
    // size is accepted. After a build at 40 by 20, a whole file made at 48 by 24 is rebuilt.
    const bool lastBuild = GlyphCacheLastBuild.size != 0;
    const bool whole = ReadGlyphCacheInfo(path, &info) == 1 && info.pictures == kGlyphCount;
    const bool current =
        whole &&
        (!lastBuild || (info.size == GlyphCacheLastBuild.size && info.width == GlyphCacheLastBuild.width));
    if (!current) {
        // The counter tells whether the rebuild really wrote the file. If it did not, or the
        // window is hidden, drawing goes on below.
        const int before = GlyphCacheRewrites;
        RebuildGlyphCache(FmapGlyphSize, FmapGlyphWidth);
        if (GlyphCacheRewrites != before && IsWindowVisible(window))
            return; // the rebuild drew the cells
    }
    DrawGlyphCells(window, path, 4 * TopRow, kFmapCellCount, Cells);
}

void FmapOnButtonUp() {
    // The state is copied and cleared before anything acts, because DONE moves the focus and so
    // sends this window further messages while it is still in this function.
    const int released = Released, pressed = Pressed;
    Pressed = 0;
    LeftPressed = 0;
    if (released != pressed) {
        if (pressed && !LeftPressed)
            DrawNormal(pressed);
        if (Hover && Hover != released)
            DrawNormal(Hover);
        // Releasing on another item than the one pressed triggers nothing; the item under the
        // pointer just takes the highlight.
        Hover = released;
        DrawHover(released);
        return;
    }
    if (released == kFmapDone) {
        DrawNormal(released);
        FmapReturnToFontPanel();
    } else if (released == kFmapRemake) {
        DrawNormal(released);
        RebuildGlyphCache(FmapGlyphSize, FmapGlyphWidth);
    } else if (IsCell(released)) {
        DrawHover(released);
        Hover = released;
        // With TopRow 3 and the sixth cell, offset 5, the index is 4 * 3 + 5 = 17, which is code
        // 49, the digit 1.
        FmapPickCharacter(4 * TopRow + (released - kFmapFirstCell));
    }
}

void FmapOnMouseMove(HWND window, WPARAM keys, int x, int y) {
    HWND focus = GetFocus();
    // The panel takes the focus as the pointer moves over it, but not from its own fields, so a
    // number being typed is not interrupted.
    if (FieldOf(focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    const int id = HitItem(x, y);
    // While the panel is being dragged, neither hover nor pressed looks are updated.
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (!(keys & MK_LBUTTON))
        FmapSetHoverItem(window, id);
    else
        FmapTrackPressedItem(id);
}

void FmapOnButtonDown(HWND window, int x, int y) {
    const int id = HitItem(x, y);
    Pressed = id;
    LeftPressed = 0;
    if (IsButton(id) || IsCell(id)) {
        FmapDrawPressedItem(id);
        // Capture brings the release to this window even when the pointer has left it. A press on
        // bare background starts moving the panel instead.
        SetCapture(window);
    } else {
        BeginPanelDrag(window, &DragAnchor, x, y);
    }
}

void FmapOnButtonRelease(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    EndPlacementModes();
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    if (GetCapture() == window)
        ReleaseCapture();
    // The release that ends a panel drag is not a click, so it stops here before any item is
    // looked up.
    if (EndPanelDrag()) {
        Pressed = 0;
        return;
    }
    const int id = HitItem(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
    Released = id;
    if (IsButton(id) || IsCell(id)) {
        FmapOnButtonUp();
    } else {
        // Released over no item: the pressed item goes back to normal here unless
        // FmapTrackPressedItem has already drawn it so.
        if (Pressed && !LeftPressed)
            DrawNormal(Pressed);
        Pressed = LeftPressed = 0;
    }
}

// Each click of an arrow brings a position and an end notification: the position acts.
void FmapOnSpin(HWND spin, UINT code) {
    if (code == SB_ENDSCROLL)
        return;
    // The up-down control has already written its new number into the field through
    // UDS_SETBUDDYINT, so the value is read back from there.
    for (int i = 0; i < 2; ++i)
        if (Spins[i] && Spins[i] == spin)
            FmapSetEditValue(i, ReadField(i));
}

// A typed number is taken over on Enter, on loss of focus or when the typing timer runs out. All
// of these go through FmapSetEditValue, which applies the limits.
LRESULT CALLBACK FmapEditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldOf(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        TrackFieldDrag(&ValueDrag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        // The drag yields a step, not a value: it is added to the number the field shows, and the
        // sum is brought into range by FmapSetEditValue.
        if (const int delta = TrackFieldDrag(&ValueDrag, field, message, wParam, lParam))
            FmapSetEditValue(field, ReadField(field) + delta);
        break;
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        EndPlacementModes();
        TrackFieldDrag(&ValueDrag, field, message, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // Tab goes to the other field, 0 to 1 and 1 to 0. The clamp keeps the index inside the
            // array even for a window that is not found as a field.
            HWND other = Fields[1 - std::clamp(field, 0, 1)];
            if (other) {
                SetFocus(other);
                SendMessageA(other, EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            FmapSetEditValue(field, ReadField(field));
            return 0;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // Tells FmapSetEditValue not to rewrite the text, as the user may still be typing when
            // the timer fires.
            KeepTypedText = 1;
            FmapSetEditValue(field, ReadField(field));
            return 0;
        }
        break;
    case WM_SETFOCUS:
        FocusField = field;
        break;
    case WM_KILLFOCUS:
        if (FocusField >= 0) {
            const int leaving = FocusField;
            // Cleared before the value is set, so one loss of focus takes the number over once.
            FocusField = -1;
            FmapSetEditValue(leaving, ReadField(leaving));
        }
        break;
    case WM_KEYDOWN:
        if (IsHelpKeyPress(message, wParam)) {
            ShowHelp(HH_HELP_CONTEXT, kFieldHelpContext);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            FmapReturnToFontPanel();
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

void FmapPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawRaisedFrameOnDc(dc, kBarX, kBarY, kBarW, kBarH, 3);
    DrawPanelBitmap(dc, "COMMON\\SIZE.BMP", 25, 25);
    DrawPanelBitmap(dc, "COMMON\\WIDTH.BMP", 86, 26);
    for (int id = kFmapDone; id <= kFmapRemake; ++id) {
        char name[64];
        std::snprintf(name, sizeof name, "%sN.BMP", kButtonStems[id - 1]);
        DrawButtonOnDc(&Buttons[id - 1], name, dc);
    }
    EndPaint(window, &ps);
    // The cells are drawn after EndPaint because this draws through the window rather than the
    // paint DC, and it may first rebuild the cache, which can draw the cells itself.
    FmapDrawGlyphs(window);
    FmapShowEditValues();
}

LRESULT CALLBACK FmapWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        FmapPaint(window);
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT lays the texture over the whole panel, so erasing first would just add flicker.
        return 1;
    case WM_MOUSEMOVE:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (!IsPendingModeActive())
            ClearHotObject();
        RelayToTooltip(window, message, wParam, lParam, Tooltip);
        FmapOnMouseMove(window, wParam, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        RelayToTooltip(window, message, wParam, lParam, Tooltip);
        FmapOnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        RelayToTooltip(window, message, wParam, lParam, Tooltip);
        FmapOnButtonRelease(window, message, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_VSCROLL:
        // The scroll bar and both spin controls send this message; lParam names the sender.
        if (Bar && HWND(lParam) == Bar)
            FmapScroll(window, LOWORD(wParam), CanvasPointWord(HIWORD(wParam)));
        else
            FmapOnSpin(HWND(lParam), LOWORD(wParam));
        return 0;
    // Losing the focus ends the hover as well, also when it goes to one of the panel's own fields.
    case kPanelHoverEnd:
    case WM_KILLFOCUS:
        FmapSetHoverItem(window, 0);
        EndTooltipHover(Tooltip);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            FmapReturnToFontPanel();
            return 0;
        }
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    case WM_CHAR:
        if (wParam == VK_ESCAPE)
            return 0; // Esc's character is not typed into the text
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    case WM_KEYUP:
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    case WM_DESTROY:
        // Guards the shared state: just the window held in Panel may reset it. The child windows
        // are destroyed by the system along with their parent, so their handles are simply
        // forgotten.
        if (window == Panel) {
            CloseTooltip(Tooltip);
            Tooltip = 0;
            Panel = Bar = 0;
            Fields[0] = Fields[1] = Spins[0] = Spins[1] = 0;
            // With no field marked, a field that loses the focus from here on takes no number
            // over.
            FocusField = -1;
            ValueDrag.field = -1;
            Pressed = Released = Hover = LeftPressed = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void FmapCreateScrollBar(HINSTANCE instance) {
    Bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_VERT, kBarX, kBarY, kBarW, kBarH,
                          Panel, 0, instance, nullptr);
    if (Bar) {
        // Positions are top rows, not characters. 224 characters in fours make 56 rows; with ten
        // shown, top row 46 brings the last one into view.
        SetScrollRange(Bar, SB_CTL, 0, kFmapLastTopRow, FALSE);
        SetScrollPos(Bar, SB_CTL, 0, FALSE);
    }
}

void FmapCreateTooltips() {
    Tooltip = CreateBarTooltip(Panel);
    if (Tooltip)
        for (int id = kFmapDone; id <= kFmapRemake; ++id)
            AddBarTool(Tooltip, Panel, Buttons[id - 1], UINT(id), TooltipSlotText(kTooltipFmap, id - 1));
}

void FmapCreate(HINSTANCE instance) {
    // The character map is made at start-up: the current shape set starts as SYSTEM0.SET.
    SetDefaultShapeSetPath();
    // The rectangles come first: the fields and tooltips created below take their positions from
    // this table.
    LayoutButtonGrid(Buttons, 2, 1, kFmapDone, kFmapDone, 170, 8, 0, 6, 100, 30);
    LayoutButtonGrid(Buttons, 2, 2, kFmapDone, kFmapSizeField, 15, 47, 10, 0, 60, 24);
    LayoutButtonGrid(Cells, kFmapCellCount, 4, kFmapFirstCell, kFmapFirstCell, 15, 85, 6, 6, kGlyphSide,
                     kGlyphSide);
    // The fields start where the glyph size and width do, so they show what is drawn.
    const int low[2] = {kGlyphSizeMin, kGlyphWidthMin}, high[2] = {kGlyphSizeMax, kGlyphWidthMax};
    FmapGlyphSize = 40;
    FmapGlyphWidth = 20;
    const int start[2] = {FmapGlyphSize, FmapGlyphWidth};
    for (int i = 0; i < 2; ++i) {
        const ButtonEntry &e = Buttons[kFmapSizeField + i - 1];
        Fields[i] =
            CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_RIGHT, e.x,
                            e.y, e.width, e.height, Panel, 0, instance, nullptr);
        if (!Fields[i])
            continue;
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FmapEditSubclassProc)));
        // Kept from the first field subclassed and not replaced later.
        if (!EditProc)
            EditProc = old;
        ShowNumber(Fields[i], start[i]);
        Spins[i] = CreateWindowExA(
            0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0,
            16, e.height, Panel, HMENU(INT_PTR(kFmapSizeSpinId + i)), instance, nullptr);
        if (!Spins[i])
            continue;
        // The order matters: with the buddy set first, the position is written into the field, and
        // with the range set before it, the start value is not held to the control's default range
        // of 0 to 100.
        SendMessageA(Spins[i], UDM_SETBUDDY, WPARAM(Fields[i]), 0);
        SendMessageA(Spins[i], UDM_SETRANGE32, WPARAM(low[i]), LPARAM(high[i]));
        SendMessageA(Spins[i], UDM_SETPOS32, 0, LPARAM(start[i]));
    }
    FmapCreateScrollBar(instance);
    FmapCreateTooltips();
    // A zero size makes FmapDrawGlyphs accept any whole cache file until a build has been
    // recorded.
    std::memset(&GlyphCacheLastBuild, 0, sizeof GlyphCacheLastBuild);
    TopRow = 0;
    Pressed = Released = Hover = LeftPressed = 0;
    FocusField = -1;
    ValueDrag.field = -1;
}

} // namespace

// ---- Values --------------------------------------------------------------------------------
// A new size rescales the width in proportion: rounded for an odd size, truncated for an even
// one, then kept in the width's range like a typed width.
void FmapSetEditValue(int index, int value) {
    if (index == 0) {
        const int size = std::clamp(value, kGlyphSizeMin, kGlyphSizeMax);
        // Keeps the division below from meeting zero: with no valid old size the width stays as it
        // is.
        const int old = FmapGlyphSize > 0 ? FmapGlyphSize : size;
        // Must be worked out before FmapGlyphSize is overwritten. Setting the same size again
        // gives back the same width, so taking a number over twice, by timer and then by loss of
        // focus, does no harm.
        const double scaled = double(size) * FmapGlyphWidth / old;
        const int width = size % 2 ? int(scaled + 0.5) : int(scaled);
        FmapGlyphWidth = std::clamp(width, kGlyphWidthMin, kGlyphWidthMax);
        ShowNumber(Fields[1], FmapGlyphWidth);
        FmapGlyphSize = size;
        value = size;
    } else if (index == 1) {
        value = std::clamp(value, kGlyphWidthMin, kGlyphWidthMax);
        FmapGlyphWidth = value;
    } else {
        return;
    }
    // The flag serves one call. The stored value is within limits even while the field still shows
    // the number as typed; the next call without the flag shows the stored one.
    if (KeepTypedText)
        KeepTypedText = 0; // the caret stays where the author types
    else
        ShowNumber(Fields[index], value);
}

void FmapScroll(HWND window, UINT code, int position) {
    int target = TopRow;
    if (!ScrollBarRequest(code, TopRow, kRowsShown, position, &target))
        return;
    target = std::clamp(target, 0, kFmapLastTopRow);
    // Set before the check for an unchanged row, so the bar shows the limited row even when
    // nothing has to be redrawn.
    if (Bar)
        SetScrollPos(Bar, SB_CTL, target, TRUE);
    if (target == TopRow)
        return;
    TopRow = target;
    if (window)
        FmapDrawGlyphs(window);
}

// Index 0 stands for code 32 and index 223 for code 255; others are refused, as is a pick while
// there is no canvas window.
void FmapPickCharacter(int k) {
    if (k < 0 || k >= kGlyphCount || !EditCanvasWindow)
        return;
    // SendMessageA returns after the canvas has handled the character, so the flag is up for
    // exactly this one message.
    WholeCharacterFlag = 1;
    SendMessageA(EditCanvasWindow, WM_CHAR, WPARAM(k + kGlyphFirstCode), 0);
    // Not taken when no text is being typed: it must not pair up a later key.
    WholeCharacterFlag = 0;
}

void FmapReturnToFontPanel() {
    HWND fontPanel = PanelWindows[kPanelFontWnd];
    HWND focus = GetFocus();
    // The focus moves just when it lies in the map or one of its fields. Leaving a field this way
    // also takes its typed number over through WM_KILLFOCUS.
    if (Panel && focus && (focus == Panel || IsChild(Panel, focus)) && fontPanel)
        SetFocus(fontPanel);
    ShowMainPanel(fontPanel);
}

void FmapRefreshGlyphCache() {
    // Uses the size and width last taken over, not text still being typed in a field.
    RebuildGlyphCache(FmapGlyphSize, FmapGlyphWidth);
}

// ---- What tests look at --------------------------------------------------------------------
HWND FmapWindow() {
    return Panel;
}
HWND FmapField(int index) {
    // An index outside 0 and 1 gives 0, the same answer as for a field that could not be created.
    return index >= 0 && index < 2 ? Fields[index] : 0;
}
HWND FmapSpin(int index) {
    return index >= 0 && index < 2 ? Spins[index] : 0;
}
HWND FmapScrollBar() {
    return Bar;
}
const ButtonEntry *FmapButtons() {
    return Buttons;
}
const ButtonEntry *FmapCells() {
    return Cells;
}
int FmapTopRow() {
    return TopRow;
}

// ---- Window class --------------------------------------------------------------------------
void RegisterFmapWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = FmapWndProc;
    wc.hInstance = instance;
    // This brush is not seen, because the window procedure answers WM_ERASEBKGND itself.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "FmapWnd";
    RegisterClassA(&wc);
}

HWND CreateFmapWnd(HINSTANCE instance, HWND mainWindow) {
    // The class must be registered first. The window is created without WS_VISIBLE, so it stays
    // hidden until it is shown. Messages sent during creation find Panel still 0, which the
    // drawing helpers check for.
    Panel = CreateWindowExA(0, "FmapWnd", "FmapWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    FmapCreate(instance);
    return Panel;
}
