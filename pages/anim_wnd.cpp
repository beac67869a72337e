// The animation panel ("AnimWnd"): the buttons that move between the edit document and its
// animation document (Back, Disable, New, Open, Save), the animation file's name, the begin
// and end frames with their thumbnails, the speed, and the in-between controls (type,
// reverse, frame count, frame delay, Generate). Its values are AnimGenerate, which the
// in-between generator reads.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/pixel_helpers.h"

// CreateAnimWnd assigns the same six values again, so a panel that is made anew starts from this
// state and not from the last one used.
AnimGenerateControls AnimGenerate = {20, 0, 1, 0, 1, 1};

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 649;
// Equals the highest id in Item, because Items holds one row per id and HitTestEnabledButtons gets
// this number as the length.
constexpr int kItemCount = 21;
constexpr DWORD kHelpContext = 108;
constexpr int kFrameCountUpDownId = 203;
constexpr int kFrameDelayUpDownId = 204;
constexpr int kFieldCount = 5;
// Must stay equal to kBeginField: field index i is shown in the row of id 12 + i, so field 3
// (frame count) uses id 15.
constexpr int kFirstFieldId = 12;
// The thumbnail pictures are 98 x 74 pixels, the same size as the kBeginThumb and kEndThumb rows,
// so they are copied without scaling.
constexpr int kThumbWidth = 98;
constexpr int kThumbHeight = 74;

// Ids start at 1 so that 0 can mean "no item". The order matters: code tests ranges such as kBack
// to kGenerate, computes a type as id - kType1 + 1, and reaches fields and bars by adding an index
// to the first id. A new id in the middle would also shift Items, kStems and the tooltip slots.
enum Item : int {
    kBack = 1,
    kDisable,
    kNew,
    kOpen,
    kSave,
    kType1,
    kType2,
    kType3,
    kReverse,
    kGenerate,
    kFileName,
    kBeginField,
    kEndField,
    kSpeedField,
    kFrameCountField,
    kFrameDelayField,
    kBeginBar,
    kEndBar,
    kSpeedBar,
    kBeginThumb,
    kEndThumb,
};

// One row per Item id in enum order, giving x, y, width and height in panel coordinates. Painting,
// hit testing, tooltips and the creation of the child controls all take their places from here.
ButtonEntry Items[kItemCount] = {
    {0, 0, 10, 42, 266, 30, 0},   {0, 0, 10, 81, 266, 30, 0},  {0, 0, 10, 121, 76, 30, 0},
    {0, 0, 105, 121, 76, 30, 0},  {0, 0, 200, 121, 76, 30, 0}, {0, 0, 20, 474, 36, 30, 0},
    {0, 0, 62, 474, 36, 30, 0},   {0, 0, 104, 474, 36, 30, 0}, {0, 0, 148, 474, 120, 30, 0},
    {0, 0, 80, 603, 120, 30, 0},  {0, 0, 14, 165, 258, 26, 0}, {0, 0, 85, 218, 42, 24, 0},
    {0, 0, 221, 218, 42, 24, 0},  {0, 0, 72, 387, 42, 24, 0},  {0, 0, 60, 546, 63, 22, 0},
    {0, 0, 173, 546, 63, 22, 0},  {0, 0, 23, 341, 106, 18, 0}, {0, 0, 161, 341, 106, 18, 0},
    {0, 0, 120, 390, 148, 18, 0}, {0, 0, 27, 252, 98, 74, 0},  {0, 0, 163, 252, 98, 74, 0},
};
// Indexed by id - 1 for kBack to kGenerate only; a look's suffix completes the name.
const char *const kStems[10] = {"ANIMMN\\BACKTO",  "ANIMMN\\DISABLE", "ANIMMN\\NEW",   "ANIMMN\\OPEN",
                                "ANIMMN\\SAVE",    "ANIMMN\\TYPE1",   "ANIMMN\\TYPE2", "ANIMMN\\TYPE3",
                                "ANIMMN\\REVERSE", "ANIMMN\\GENERATE"};
// The values index kSuffix in DrawItemLook, so their order must match the suffixes there.
enum Look : int { kNormal = 0, kHover = 1, kPressed = 2 };

HWND Panel = 0;
HWND Tooltip = 0;
HWND Fields[kFieldCount] = {};
HWND UpDowns[2] = {};
HWND Bars[3] = {};
// The edit control's own window procedure, taken from the first field that is subclassed and
// shared by all the fields. FieldProc ends in it.
WNDPROC EditProc = nullptr;
// 0 or 1. It decides whether the thumbnails can be hit and whether the fields, up-downs and bars
// are enabled.
int ControlsEnabled = 0;
// Mouse flags by id (index 0 unused): always for the buttons, the file field and the speed
// bar, never for the fields and frame bars, the thumbnails only with the frame controls.
int HitFlags[kItemCount + 2] = {};
// The item the mouse button went down on, 0 when none. It stays set while the mouse is captured,
// even when the pointer leaves the item.
int PressedItem = 0;
int ReleasedItem = 0;
int HoverItem = 0;
// Whether the pressed item is drawn as pressed at the moment, so that a drag redraws it only when
// the pointer crosses its edge.
int PressedLookOn = 0;
// The field that has the focus, -1 when none. WM_KILLFOCUS compares with it before taking over the
// text.
int FocusField = -1;
FieldDrag Drag = {-1, {0, 0}};
// 1 between the two WM_VSCROLL messages of one up-down click.
int UpDownPairing = 0;
// Set just before a value typed in a field is applied, and cleared by the SetAnimFieldValue call
// that uses it. It leaves the text alone while the author is typing: a frame count typed as "1" is
// stored as 3 but still reads "1" until Enter or the focus leaving.
int Typed = 0;

// The id must be from 1 to kItemCount; 0, the "no item" answer of HitItem, would index before the
// table.
const ButtonEntry &Row(int id) {
    return Items[id - 1];
}

int PageCount() {
    return GetPageCount();
}

// Only changes the text, not the stored value. Fields that do not exist, as before creation or
// after WM_DESTROY, are skipped.
void WriteField(int field, int value) {
    if (field < 0 || field >= kFieldCount || !Fields[field])
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(Fields[field], text);
}

// An empty or non-numeric text, or a missing field, gives 0, which SetAnimFieldValue then raises
// to the lowest value the field may have.
int ReadField(int field) {
    char text[32] = {};
    if (Fields[field])
        GetWindowTextA(Fields[field], text, sizeof text);
    return std::atoi(text);
}

// The check for a null handle keeps a null window, which GetFocus may return, from matching a
// field that was not created.
int FieldIndex(HWND window) {
    for (int i = 0; i < kFieldCount; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

// Setting a position from code sends no WM_HSCROLL, so SetAnimFieldValue can call this without
// being entered again through OnScroll.
void SetBar(int bar, int position) {
    if (Bars[bar])
        SetScrollPos(Bars[bar], SB_CTL, position, TRUE);
}

void SetBarRange(int bar, int low, int high) {
    if (Bars[bar])
        SetScrollRange(Bars[bar], SB_CTL, low, high, TRUE);
}

// The document stores the speed reversed: a stored 0 is speed 100 and a stored 99 is speed 1.
int SpeedValue() {
    return 100 - DocumentSettings.animationPanelValue;
}

// Marked items are the chosen type button and Reverse while it is on. They rest in the pressed
// look and get no hover look.
bool IsMarked(int id) {
    return (id >= kType1 && id <= kType3 && id - kType1 + 1 == AnimGenerate.type) ||
           (id == kReverse && AnimGenerate.reverse);
}

// Joins the stem and the look's suffix: kNew with kHover loads "ANIMMN\NEWF.BMP". Ids above
// kGenerate are refused because kStems has no entry for them.
void DrawItemLook(int id, int look) {
    if (!Panel || id < kBack || id > kGenerate)
        return;
    char name[64];
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&Row(id), name, Panel);
}

// The resting look: pressed when marked, else normal.
void DrawItemResting(int id) {
    DrawItemLook(id, IsMarked(id) ? kPressed : kNormal);
}

void DrawFileNameField(int state) {
    if (!Panel)
        return;
    // The shortening works on a copy, so AnimationFilePath keeps the full path that the file
    // commands need.
    char caption[256];
    std::snprintf(caption, sizeof caption, "%s", AnimationFilePath);
    ShortenPathForDisplay(caption, 28);
    DrawCaptionedButton(Panel, Items, kFileName - 1, caption, state, 1);
}

// The page a thumbnail shows: the frame at its bar's position in an animation, else the
// current page.
void DrawThumbOnDc(HDC dc, int id) {
    const ButtonEntry &row = Row(id);
    HGLOBAL thumbnail = 0;
    if (AnimationMode) {
        PageRecord page;
        const int n = id == kBeginThumb ? AnimGenerate.beginFrame : AnimGenerate.endFrame;
        // A frame number the store does not have leaves the handle at 0, and the grey box below is
        // drawn.
        if (PageListGetPageRaw(&PageStore, &page, n))
            thumbnail = page.thumbnail;
    } else {
        thumbnail = CurrentPage.thumbnail;
    }
    LockedBlock<uint32_t> pixels(thumbnail);
    // A page without a thumbnail, or with a block shorter than a whole picture, is shown as a grey
    // box; the size is tested before the pixels are used.
    if (!pixels || GlobalSize(thumbnail) < kThumbnailBytes) {
        RECT r = {row.x, row.y, row.x + kThumbWidth, row.y + kThumbHeight};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        return;
    }
    HBITMAP bitmap = CreateBitmapFromRGB32(pixels.get(), kThumbWidth, kThumbHeight);
    if (!bitmap)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, row.x, row.y, kThumbWidth, kThumbHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to be selected out again before it is deleted, since GDI does not delete a
    // bitmap that is still selected into a DC.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// For redraws outside WM_PAINT: it takes a DC of its own, while PaintPanel calls DrawThumbOnDc
// with the paint DC.
void DrawThumb(int id) {
    if (!Panel)
        return;
    if (HDC dc = GetDC(Panel)) {
        DrawThumbOnDc(dc, id);
        ReleaseDC(Panel, dc);
    }
}

// Draws just the border, so hover and press feedback does not read the page store or rebuild the
// picture.
void DrawThumbFrame(int id, int look) {
    if (!Panel)
        return;
    const ButtonEntry &row = Row(id);
    if (look == kPressed)
        DrawSunkenFrame(Panel, row.x, row.y, row.width, row.height, 1);
    else if (look == kHover)
        DrawHighlightFrame(Panel, row.x, row.y, row.width, row.height, 1);
    else
        DrawRaisedFrame(Panel, row.x, row.y, row.width, row.height, 1);
}

// Sends each kind of item to its own drawing. Fields and bars are child windows that draw
// themselves, so for their ids nothing happens.
void DrawLook(int id, int look) {
    if (id >= kBack && id <= kGenerate)
        DrawItemLook(id, look);
    else if (id == kFileName)
        DrawFileNameField(look == kPressed ? kCaptionSelected
                          : look == kHover ? kCaptionFocus
                                           : kCaptionNormal);
    else if (id == kBeginThumb || id == kEndThumb)
        DrawThumbFrame(id, look);
}

// Differs from DrawLook with kNormal in that a marked button goes back to pressed.
void DrawRest(int id) {
    if (id >= kBack && id <= kGenerate)
        DrawItemResting(id);
    else
        DrawLook(id, kNormal);
}

int HitItem(int x, int y) {
    return HitTestEnabledButtons(Items, HitFlags, x, y, kItemCount);
}

// Reads the text and sends it through SetAnimFieldValue, which limits it and writes the accepted
// number back. The -1 that FieldIndex gives for an unknown window is ignored.
void ApplyField(int field) {
    if (field >= 0 && field < kFieldCount)
        SetAnimFieldValue(field, ReadField(field));
}

// Selects the whole text so that the next digit typed replaces the old number.
void FocusFieldText(int field) {
    if (!Fields[field])
        return;
    SetFocus(Fields[field]);
    SendMessageA(Fields[field], EM_SETSEL, 0, -1);
}

// Replaces the window procedure of the number fields. A case that breaks passes the message on to
// the edit control; one that returns keeps it from the control.
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldIndex(window);
    switch (message) {
    case WM_SETFOCUS:
        FocusField = field;
        break;
    case WM_LBUTTONDOWN:
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        // Dragging adds the delta to the number now in the field; going through SetAnimFieldValue
        // keeps the result within the field's limits.
        if (const int delta = TrackFieldDrag(&Drag, field, message, wParam, lParam))
            SetAnimFieldValue(field, ReadField(field) + delta);
        break;
    case WM_LBUTTONUP:
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // Tab goes round the fields, from 4 back to 0. Moving the focus sends WM_KILLFOCUS to
            // the field being left, which applies its text.
            FocusFieldText((field + 1) % kFieldCount);
            return 0;
        }
        // Enter is not passed on, since a single-line edit control answers it with a beep.
        if (wParam == VK_RETURN) {
            ApplyField(field);
            return 0;
        }
        // The end frame waits for Enter or the focus leaving: typing "1" of "12" would
        // otherwise pull the begin frame down.
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, field != 1, &r))
            return r;
        return 0;
    case WM_TIMER:
        // The typing timer applies the number while the field still has the focus, so Typed is set
        // first to keep the text under the caret as it was typed.
        if (TakeFieldTypingTimer(window, wParam)) {
            Typed = 1;
            ApplyField(field);
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Editing keys stay with the field; F1 and the rest go to the help or the canvas.
        if (message == WM_KEYDOWN &&
            (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_DELETE || wParam == VK_HOME ||
             wParam == VK_END) &&
            !IsHelpKeyPress(message, wParam))
            break;
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    case WM_KILLFOCUS:
        // Windows sends WM_KILLFOCUS to the old field before WM_SETFOCUS to the new one, so
        // FocusField still names the field being left. The value is applied before it is cleared.
        if (FocusField == field) {
            ApplyField(field);
            FocusField = -1;
        }
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

// Bars 0, 1 and 2 stand for fields 0, 1 and 2. The requested position goes through
// SetAnimFieldValue, which limits it, moves the bar and updates the text, so the bar is not moved
// here.
void OnScroll(HWND bar, WORD code, int thumb) {
    int which = -1;
    for (int i = 0; i < 3; ++i)
        if (Bars[i] && Bars[i] == bar)
            which = i;
    if (which < 0)
        return;
    const int field = which == 2 ? 2 : which;
    // A page step is a tenth of the frames but at least one: 45 frames give 4, 7 frames give 1.
    // The speed bar always steps by 10.
    const int page = which == 2 ? 10 : std::max(1, PageCount() / 10);
    int value = 0;
    if (ScrollBarRequest(code, GetScrollPos(bar, SB_CTL), page, thumb, &value))
        SetAnimFieldValue(field, value);
}

// Draws from the stored state alone. The texture comes first because it covers the whole panel,
// and everything else is laid over it.
void PaintPanel(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawPanelBitmap(dc, "ANIMMN\\BEGIN.BMP", 22, 221);
    DrawPanelBitmap(dc, "ANIMMN\\END.BMP", 167, 221);
    DrawPanelBitmap(dc, "ANIMMN\\SPEED.BMP", 8, 390);
    // This is the caption above the in-between controls. The Generate button uses the same stem
    // with a look letter added.
    DrawPanelBitmap(dc, "ANIMMN\\GENERATE.BMP", 53, 437);
    DrawPanelBitmap(dc, "ANIMMN\\FRCOUNT.BMP", 43, 519);
    DrawPanelBitmap(dc, "ANIMMN\\FRDELAY.BMP", 155, 519);
    for (int id : {kBeginBar, kEndBar, kSpeedBar, kBeginThumb, kEndThumb}) {
        const ButtonEntry &row = Row(id);
        DrawRaisedFrameOnDc(dc, row.x, row.y, row.width, row.height, 1);
    }
    DrawThumbOnDc(dc, kBeginThumb);
    DrawThumbOnDc(dc, kEndThumb);
    for (int id = kBack; id <= kGenerate; ++id) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%s", kStems[id - 1],
                      id > kDisable && IsMarked(id) ? "S.BMP" : "N.BMP");
        DrawButtonOnDc(&Row(id), name, dc);
    }
    EndPaint(window, &ps);
    // These three draw through the window instead of the paint DC, so they come after the
    // background that would otherwise cover them.
    DrawFileNameField(kCaptionNormal);
    PgifRefreshPageNumber();
    DrawPanelTitleTab(window, "ANIMMN\\ANIMT.BMP");
}

// Runs the command of an item that was pressed and released on the same spot. Where a hover look
// is drawn first, it replaces the pressed look before the command opens a dialog or starts longer
// work.
void ClickItem(HWND window, int id) {
    switch (id) {
    case kBack:
        AnimationBack();
        break;
    case kDisable:
        AnimationDisable();
        break;
    case kNew:
        DrawItemLook(id, kHover);
        AnimationFileNew(window);
        break;
    case kOpen:
    case kFileName:
        DrawLook(id, kHover);
        AnimationFileOpen(window);
        break;
    case kSave:
        DrawItemLook(id, kHover);
        // This button asks for a file name each time, because it calls AnimationFileSaveAs and not
        // AnimationFileSave.
        AnimationFileSaveAs(window);
        break;
    case kType1:
    case kType2:
    case kType3: {
        // The old button has to be worked out before the type changes. With type 1 chosen, a click
        // on kType3 (id 8) gives old = 6 and type = 8 - 6 + 1 = 3.
        const int old = kType1 + AnimGenerate.type - 1;
        AnimGenerate.type = id - kType1 + 1;
        DrawItemLook(old, kNormal);
        DrawItemLook(id, kPressed);
        break;
    }
    case kReverse:
        AnimGenerate.reverse = !AnimGenerate.reverse;
        DrawItemResting(id);
        break;
    case kGenerate:
        DrawItemLook(id, kHover);
        GenerateInbetweenFrames();
        break;
    case kBeginThumb:
    case kEndThumb:
        DrawThumbFrame(id, kHover);
        // In an animation the thumbnails are read from the page store, so the page being edited is
        // committed before they are drawn and before another frame is selected.
        CommitEditedPage(CurrentPageNumber);
        DrawThumb(kBeginThumb);
        DrawThumb(kEndThumb);
        SelectPageInStrip(id == kBeginThumb ? AnimGenerate.beginFrame : AnimGenerate.endFrame);
        break;
    default:
        break;
    }
    // The command may have changed AnimationFilePath, so the name is drawn again, provided the
    // panel still exists.
    if (Panel)
        DrawFileNameField(kCaptionNormal);
}

// Starts a press but runs nothing; the command waits for OnButtonUp.
void OnButtonDown(HWND window, int x, int y) {
    // Brings the panel in front of its sibling windows without moving or resizing it.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const int id = HitItem(x, y);
    if (!id)
        return;
    // Nothing happens on the selected type button.
    if (id >= kType1 && id <= kType3 && id - kType1 + 1 == AnimGenerate.type)
        return;
    PressedItem = id;
    PressedLookOn = 1;
    // The chosen type button is raised while another one is held, so that only one looks pressed.
    // OnButtonUp restores it when the button is released elsewhere.
    if (id >= kType1 && id <= kType3)
        DrawItemLook(kType1 + AnimGenerate.type - 1, kNormal);
    // Reverse shows the state the click would lead to: raised if it is on now, pressed if it is
    // off.
    if (id == kReverse)
        DrawItemLook(id, AnimGenerate.reverse ? kNormal : kPressed);
    else
        DrawLook(id, kPressed);
    // With the capture the button-up arrives even outside the panel; without it PressedItem could
    // stay set.
    SetCapture(window);
}

// While an item is held, moves only switch its pressed look on and off, and hovering is suspended.
// Otherwise the hover look follows the pointer.
void OnMouseMove(HWND window, WPARAM wParam, int x, int y) {
    const int id = HitItem(x, y);
    if (PressedItem && (wParam & MK_LBUTTON)) {
        const int on = id == PressedItem;
        if (on != PressedLookOn) {
            // Back on the item, Reverse again shows its coming state, as in OnButtonDown; off it,
            // the item shows its resting look.
            PressedLookOn = on;
            if (on)
                DrawLook(PressedItem, PressedItem == kReverse && AnimGenerate.reverse ? kNormal : kPressed);
            else
                DrawRest(PressedItem);
        }
        return;
    }
    if (id != HoverItem) {
        if (HoverItem && !IsMarked(HoverItem))
            DrawRest(HoverItem);
        // The pointer on a marked button changes no picture, since its pressed look shows the
        // choice. The panel hover is released only when no item is hit.
        if (id && !IsMarked(id)) {
            TakePanelHover(window);
            DrawLook(id, kHover);
        } else if (!id) {
            ReleasePanelHover(window);
        }
        HoverItem = id;
    }
    // Gives the panel the focus so that key presses reach HandleBarKey, but leaves it with a
    // number field that the author may be typing in.
    if (FieldIndex(GetFocus()) < 0 && GetFocus() != window)
        SetFocus(window);
}

void OnButtonUp(int x, int y) {
    if (!PressedItem)
        return;
    ReleaseCapture();
    // PressedItem is cleared before the command runs, because a command may show a dialog and let
    // further mouse messages reach the panel meanwhile.
    const int pressed = PressedItem;
    PressedItem = 0;
    const int id = HitItem(x, y);
    ReleasedItem = id;
    // Released somewhere else: no command runs, and the looks changed by OnButtonDown are put
    // back.
    if (id != pressed) {
        DrawRest(pressed);
        if (pressed >= kType1 && pressed <= kType3)
            DrawItemResting(kType1 + AnimGenerate.type - 1);
        if (id && !IsMarked(id))
            DrawLook(id, kHover);
        return;
    }
    ClickItem(Panel, id);
}

LRESULT CALLBACK AnimWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        // The canvas is offered the mouse message first; when it takes it, neither the tooltip nor
        // the panel sees it.
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
    }
    switch (message) {
    case WM_PAINT:
        PaintPanel(window);
        return 0;
    // Reports the background as erased: PaintPanel covers it with the texture, so filling it with
    // the class brush first would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        // The coordinates are read as signed because a captured mouse can be left of or above the
        // panel: a low word of 0xFFFB is -5, not 65531.
        OnMouseMove(window, wParam, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case kPanelHoverEnd:
        // The hover has ended without a further mouse move here, so the item is put back to its
        // resting look and HoverItem is cleared for the next entry.
        if (HoverItem && !IsMarked(HoverItem))
            DrawRest(HoverItem);
        HoverItem = 0;
        EndTooltipHover(Tooltip);
        return 0;
    case WM_HSCROLL:
        OnScroll(HWND(lParam), LOWORD(wParam), short(HIWORD(wParam)));
        return 0;
    case WM_VSCROLL:
        // Each up-down click arrives twice: the first carries the number, the second ends the pair.
        if (UpDownPairing == 0) {
            UpDownPairing = 1;
            // The up-down has the field as its buddy and keeps its number there, so the value is
            // read from the field. SetAnimFieldValue can still lower it, as near the page limit.
            if (HWND(lParam) == UpDowns[0])
                SetAnimFieldValue(3, ReadField(3));
            else if (HWND(lParam) == UpDowns[1])
                SetAnimFieldValue(4, ReadField(4));
        } else {
            UpDownPairing = 0;
        }
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    case WM_DESTROY:
        // The handles are cleared so that later calls from outside find no panel and do nothing.
        // EditProc is kept, since the fields are destroyed after their parent and still pass
        // messages through FieldProc.
        if (window == Panel) {
            Panel = Tooltip = 0;
            for (HWND &f : Fields)
                f = 0;
            UpDowns[0] = UpDowns[1] = 0;
            Bars[0] = Bars[1] = Bars[2] = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void SetHitFlags() {
    // The buttons and the file name can be hit with the frame controls off too, which is how an
    // ordinary page gets its animation.
    for (int id = 1; id <= kItemCount; ++id)
        HitFlags[id] = (id <= kFileName || id == kSpeedBar) ? 1 : 0;
    // Set after the loop, which gives both thumbnails 0.
    HitFlags[kBeginThumb] = HitFlags[kEndThumb] = ControlsEnabled;
}

} // namespace

// The one way by which typing, dragging, bars and up-downs change a value. Fields are 0 begin
// frame, 1 end frame, 2 speed, 3 frame count and 4 frame delay. It limits the value, stores it,
// moves the matching bar, keeps the begin frame before the end frame, updates the text and returns
// the accepted value.
int SetAnimFieldValue(int field, int value) {
    const int count = PageCount();
    switch (field) {
    case 0: {
        // The begin frame stops one short of the last page so that an end frame can follow it.
        value = std::clamp(value, 1, std::max(1, count - 1));
        AnimGenerate.beginFrame = value;
        SetBar(0, value);
        // The begin frame pushes the end frame along: with the range 3 to 5, setting begin to 7
        // makes it 7 to 8. Both thumbnails change then, otherwise only one.
        if (value >= AnimGenerate.endFrame) {
            AnimGenerate.endFrame = value + 1;
            SetBar(1, value + 1);
            WriteField(1, value + 1);
            DrawThumb(kBeginThumb);
            DrawThumb(kEndThumb);
        } else {
            DrawThumb(kBeginThumb);
        }
        break;
    }
    case 1: {
        // The end frame runs from 2 to the page count. With fewer than two pages the lower limit
        // drops to 1 as well, because std::clamp needs a low bound that is not above the high one.
        value = std::clamp(value, std::min(2, std::max(1, count)), std::max(1, count));
        AnimGenerate.endFrame = value;
        SetBar(1, value);
        // The reverse push: with the range 5 to 9, setting end to 3 makes it 2 to 3.
        if (value <= AnimGenerate.beginFrame) {
            AnimGenerate.beginFrame = value - 1;
            SetBar(0, value - 1);
            WriteField(0, value - 1);
            DrawThumb(kBeginThumb);
            DrawThumb(kEndThumb);
        } else {
            DrawThumb(kEndThumb);
        }
        break;
    }
    case 2:
        value = std::clamp(value, 1, 100);
        // Only a real change is stored and marks the document as modified, so leaving the field
        // untouched does not. Speed 70 is stored as 30.
        if (value != SpeedValue()) {
            DocumentSettings.animationPanelValue = static_cast<uint16_t>(100 - value);
            SetBar(2, value);
            WriteField(2, value);
            DocumentModified = 1;
        }
        break;
    case 3:
        // The count may not take the document past the page limit. With room for 10 more pages, 20
        // becomes 10 and 1 becomes 3. With room for two or fewer the count is simply what is left,
        // even though that is below the usual minimum of 3.
        if (count >= kAnimationPageLimit - 2)
            value = kAnimationPageLimit - count;
        else {
            if (value + count > kAnimationPageLimit)
                value = kAnimationPageLimit - count;
            if (value < 3)
                value = 3;
        }
        AnimGenerate.frameCount = value;
        break;
    case 4:
        value = std::clamp(value, 0, 1000);
        AnimGenerate.frameDelay = value;
        break;
    default:
        Typed = 0;
        return value;
    }
    // Writes the limited number back, unless it came from the typing timer. Typed is then cleared
    // so that it covers this one call only.
    if (!Typed)
        WriteField(field, value);
    Typed = 0;
    return value;
}

// Sets the limits of both frame bars from the page count, then the two frames. The limits come
// first, because a scroll bar does not take a position outside its range.
void SetAnimFrameRange(int beginFrame, int endFrame) {
    const int count = PageCount();
    // With fewer than two pages no begin frame can lie before an end frame, so both are set to 1
    // directly, past the pushing in SetAnimFieldValue.
    if (count < 2) {
        SetBarRange(0, 1, 1);
        SetBarRange(1, 1, 1);
        AnimGenerate.beginFrame = AnimGenerate.endFrame = 1;
        SetBar(0, 1);
        SetBar(1, 1);
        WriteField(0, 1);
        WriteField(1, 1);
        DrawThumb(kBeginThumb);
        DrawThumb(kEndThumb);
        return;
    }
    // With 8 pages the begin bar runs from 1 to 7 and the end bar from 2 to 8.
    SetBarRange(0, 1, count - 1);
    SetBarRange(1, 2, count);
    // The end frame is set last and so wins a conflict: asking for 3 and 3 in an 8-page animation
    // ends as 2 to 3.
    SetAnimFieldValue(0, beginFrame);
    SetAnimFieldValue(1, endFrame);
}

// Fits the stored range to the present number of pages, keeping as much of it as it can. A range
// of 4 to 9 becomes 4 to 6 when 6 pages are left.
void SyncAnimFrameRange() {
    const int count = PageCount();
    int begin = AnimGenerate.beginFrame;
    int end = std::min(AnimGenerate.endFrame, count);
    if (begin > count)
        begin = 1;
    // The range has collapsed and is opened again by one frame: backwards if the end is the last
    // page (6 and 6 of 6 become 5 to 6), otherwise forwards (5 and 5 of 8 become 5 to 6).
    if (begin >= end) {
        if (count < 2)
            end = 1;
        else if (end != count)
            end = begin + 1;
        else
            begin = end - 1;
    }
    SetAnimFrameRange(begin, end);
}

// Switches the number fields, up-downs, bars and thumbnails together. The thumbnails are drawn by
// the panel and are no windows, so they are switched through the hit flags.
void EnableAnimWndControls(int enable) {
    ControlsEnabled = enable ? 1 : 0;
    for (HWND f : Fields)
        if (f)
            EnableWindow(f, ControlsEnabled);
    for (HWND u : UpDowns)
        if (u)
            EnableWindow(u, ControlsEnabled);
    for (HWND b : Bars)
        if (b)
            EnableWindow(b, ControlsEnabled);
    SetHitFlags();
}

HWND AnimWndWindow() {
    return Panel;
}

// Gives 0 for an index outside the fields, and for a field that does not exist at the moment.
HWND AnimWndField(int field) {
    return field >= 0 && field < kFieldCount ? Fields[field] : 0;
}

// Draws at once what follows from the file name and the frames. The number fields and bars are not
// touched; SetAnimFieldValue and SetAnimFrameRange keep those up to date.
void RefreshAnimWnd() {
    if (!Panel)
        return;
    DrawFileNameField(kCaptionNormal);
    DrawThumb(kBeginThumb);
    DrawThumb(kEndThumb);
    PgifRefreshPageNumber();
}

// Has to run before CreateAnimWnd, which creates its window from this class name.
void RegisterAnimWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = AnimWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "AnimWnd";
    RegisterClassA(&wc);
}

// Builds the panel first, as the parent of everything else, then the fields, up-downs and bars. A
// control that cannot be created stays 0 and is passed over by the helpers; only a missing panel
// makes the function return 0.
HWND CreateAnimWnd(HINSTANCE instance, HWND mainWindow) {
    Panel = CreateWindowExA(0, "AnimWnd", "AnimWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    // In field order: begin, end, speed, frame count, frame delay. The numbers have to agree with
    // the bar positions and AnimGenerate set below.
    const int starts[kFieldCount] = {1, 1, 100, 20, 0};
    for (int i = 0; i < kFieldCount; ++i) {
        const ButtonEntry &row = Row(kFirstFieldId + i);
        Fields[i] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT, row.x,
                                    row.y, row.width, row.height, Panel, HMENU(INT_PTR(kFirstFieldId + i)),
                                    instance, nullptr);
        if (!Fields[i])
            continue;
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        // EditProc has to be set before WriteField, whose text message already goes through
        // FieldProc. Later fields have the same class procedure, so the first one serves for all.
        if (!EditProc)
            EditProc = old;
        WriteField(i, starts[i]);
    }
    const int upDownIds[2] = {kFrameCountUpDownId, kFrameDelayUpDownId};
    // The lower limits are those SetAnimFieldValue applies; it limits the frame count further by
    // the room left in the document.
    const int ranges[2][2] = {{3, 1000}, {0, 1000}};
    for (int i = 0; i < 2; ++i) {
        UpDowns[i] =
            CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0,
                            0, 16, 22, Panel, HMENU(INT_PTR(upDownIds[i])), instance, nullptr);
        if (!UpDowns[i])
            continue;
        // The buddy is set before the position so that the up-down can write its number into the
        // field. It also places the control at the field's right edge, whatever position it was
        // created with.
        SendMessageA(UpDowns[i], UDM_SETBUDDY, WPARAM(Fields[3 + i]), 0);
        SendMessageA(UpDowns[i], UDM_SETRANGE32, WPARAM(ranges[i][0]), LPARAM(ranges[i][1]));
        SendMessageA(UpDowns[i], UDM_SETPOS32, 0, LPARAM(starts[3 + i]));
    }
    for (int i = 0; i < 3; ++i) {
        const ButtonEntry &row = Row(kBeginBar + i);
        Bars[i] =
            CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, row.x, row.y, row.width,
                            row.height, Panel, HMENU(INT_PTR(kBeginBar + i)), instance, nullptr);
    }
    // The frame bars start with the single position 1; SetAnimFrameRange widens them once there
    // are at least two pages.
    SetBarRange(0, 1, 1);
    SetBarRange(1, 1, 1);
    SetBarRange(2, 1, 100);
    SetBar(0, 1);
    SetBar(1, 1);
    SetBar(2, 100);
    AnimGenerate = {20, 0, 1, 0, 1, 1};
    // The page's effects until an animation page is entered: the document defaults.
    InitEffectSetFromDocDefaults(&AnimWndKeptEffects);
    Tooltip = CreateBarTooltip(Panel);
    // Covers the buttons and the file name, ids 1 to 11; their texts sit in slots 0 to 10 of the
    // panel's tooltip group.
    for (int id = kBack; id <= kFileName; ++id)
        AddBarTool(Tooltip, Panel, Row(id), UINT(id), TooltipSlotText(kTooltipAnim, id - 1));
    // The frame controls wait until an animation is entered. This call also fills HitFlags for the
    // first time; without it every flag would be 0 and no button could be hit.
    EnableAnimWndControls(0);
    return Panel;
}
