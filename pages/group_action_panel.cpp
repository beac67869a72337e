// The group action panel ("ObjListWnd") and its visibility list ("ObjListDropBtnWnd"). The
// panel keeps no record of its own: it edits LinkPanelRecord, the link panel's open record,
// and its Cancel puts the link panel's snapshot back over all of it.
#include "pages/group_action_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"

namespace {

// The panel's size serves both the window creation and the background painting, so the two agree.
constexpr int kWidth = 286;
constexpr int kHeight = 560;
constexpr int kListItemCount = 4;
constexpr int kListItemWidth = 120;
constexpr int kListItemHeight = 30;
// Child window ids: the fields take 20 upward and the spins 100 upward, each in field order.
constexpr int kFirstFieldId = 20;
constexpr int kFirstSpinId = 100;
// Fields 0 to 7 have a spin. The group number after them has none, so code that indexes Spins by
// field tests against this count first.
constexpr int kSpinCount = 8;
constexpr UINT_PTR kTypingTimer = 100; // the fields' typing timer, also for "-"
// The byte fields of the record hold no more than this.
constexpr int kByteMax = 255;
// The list's window class lives only as long as the list: OpenDropList registers it and
// CloseDropList unregisters it.
const char kListClass[] = "ObjListDropBtnWnd";

// Ids start at 1 so that 0 can mean no button; tables are indexed with id - 1. The first eight
// values are also what the record keeps in up.Dir, so changing their order would change the
// meaning of stored records.
enum Button : int {
    kFirst = 1,
    kPrev,
    kNext,
    kLast,
    kGoTo,
    kGroupAll,
    kPlayAll,
    kPlaySeq,
    kEdit,
    kRunTime,
    kVisibility,
    kApply,
    kCancel,
};

// Rows follow the Button ids: kGoTo is 5 and uses row 4, at 93, 189 and 50 by 34. Places are in
// panel coordinates.
const ButtonEntry kRows[kObjListButtonCount] = {
    {0, 0, 13, 189, 34, 34, 0},   {0, 0, 13, 229, 34, 34, 0},   {0, 0, 53, 229, 34, 34, 0},
    {0, 0, 53, 189, 34, 34, 0},   {0, 0, 93, 189, 50, 34, 0},   {0, 0, 153, 189, 120, 30, 0},
    {0, 0, 13, 315, 120, 30, 0},  {0, 0, 153, 315, 120, 30, 0}, {0, 0, 13, 73, 120, 30, 0},
    {0, 0, 153, 73, 120, 30, 0},  {0, 0, 153, 229, 120, 30, 0}, {0, 0, 13, 520, 120, 30, 0},
    {0, 0, 153, 520, 120, 30, 0},
};
// Button 11 takes the stem of the record's visibility.
const char *const kStems[kObjListButtonCount] = {
    "OBJLIST\\FIRST1",
    "OBJLIST\\PREV1",
    "OBJLIST\\NEXT1",
    "OBJLIST\\LAST1",
    "OBJLINK\\GOTO",
    "OBJLIST\\GRUPALL",
    "OBJLIST\\PLAYALL",
    "OBJLIST\\PLAYSEQ",
    "OBJLIST\\EDIT",
    "OBJLIST\\RUNTIME",
    nullptr,
    "COMMON\\APLY1",
    "COMMON\\CACL1",
};
// The order is that of the stored visib value, 0 to 3, and also that of the list's items from top
// to bottom.
const char *const kVisibilityStems[kListItemCount] = {"OBJLIST\\SHOW", "OBJLIST\\HIDE", "OBJLIST\\SHWHIDE",
                                                      "OBJLIST\\HIDESHW"};

// Place and spin range of one field, in panel coordinates. The ranges limit the spin arrows; typed
// and dragged numbers are limited by LimitObjListValue.
struct FieldPlace {
    int x, y, width, height;
    int spinLow, spinHigh, spinStart; // no spin when low > high
};
// The go-to, start and end spins stop where the record's byte does.
const FieldPlace kFields[kObjListFieldCount] = {
    {93, 229, 50, 24, 1, kByteMax, 1},  {223, 355, 50, 24, 1, 100, 1},
    {223, 390, 50, 24, -1000, 1000, 0}, {223, 415, 50, 24, -1000, 1000, 0},
    {223, 450, 50, 24, 1, kByteMax, 0}, {223, 475, 50, 24, 1, kByteMax, 1},
    {83, 355, 50, 24, 1, 100, 1},       {83, 390, 50, 24, 1, 100, 1},
    {95, 110, 38, 24, 1, 0, 0},
};

struct Label {
    const char *name;
    int x, y;
};
// Fixed captions painted straight onto the background. The REPEAT picture stands here twice, once
// for each of the two repeat counts.
const Label kLabels[] = {
    {"OBJLIST\\OBJLINK.BMP", 46, 3},    {"OBJLIST\\GRPTIT.BMP", 55, 37},
    {"OBJLIST\\OBJTIT.BMP", 55, 150},   {"OBJLIST\\GRPLYTIT.BMP", 55, 280},
    {"OBJLIST\\GRPMOVE.BMP", 138, 393}, {"OBJLIST\\Plyobj.BMP", 107, 458},
    {"OBJLIST\\REPEAT.BMP", 140, 355},  {"OBJLIST\\X.BMP", 204, 393},
    {"OBJLIST\\Y.BMP", 204, 420},       {"OBJLIST\\GRPSTART.BMP", 167, 450},
    {"OBJLIST\\END.BMP", 167, 475},     {"OBJLIST\\REPEAT.BMP", 10, 355},
    {"OBJLIST\\DISTANCE.BMP", 10, 390}, {"OBJLIST\\SELECTED.BMP", 13, 109},
};

// The values index the suffix tables: N for normal, F for hover and S for pressed or selected.
enum Look : int { kNormal = 0, kHover = 1, kPressed = 2 };

HINSTANCE Instance = 0;
HWND Panel = 0;
HWND Tooltip = 0;
HWND Fields[kObjListFieldCount] = {};
HWND Spins[kSpinCount] = {};
// The edit class's own procedure, taken from the first field that is subclassed. One pointer
// serves the whole row because the fields share that class.
WNDPROC EditProc = nullptr;

// Button ids, with 0 for none. Pressed is the button held down; LeftPressed is 1 while the pointer
// is off that button with the mouse still down.
int Pressed = 0;
int Hover = 0;
int LeftPressed = 0;
// The last handled pointer position. -1, -1 lies outside the panel, so the first move after a
// reset is handled.
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};
int CurrentField = 0;
// The field whose edit is still to be applied when it loses the focus, or -1. Setting it to -1
// beforehand makes the coming WM_KILLFOCUS store nothing.
int FocusField = -1;
// Flips between 0 and 1 as the spins' scroll messages arrive; see OnSpin. Showing the panel sets
// it back to 0, so a pair cut short does not shift the next one.
int SpinPairing = 0;
FieldDrag Drag = {-1, {0, 0}};

// The visibility list.
HWND List = 0;
// Item numbers from 0, with -1 for none, as 0 is a real item here.
int ListPressed = -1;
int ListHover = -1;

// May be null, so callers check it. It is read afresh on each call because the link panel owns the
// pointer.
ObjectLinkRecord *Record() {
    return LinkPanelRecord;
}

// True for cmd 1, a group picked in the editor; the run time button sets cmd to 2. In edit mode
// up.Total is the upper limit for the group positions.
bool EditMode(const ObjectLinkRecord *r) {
    return r && r->up.cmd == 1;
}

int CurrentStep() {
    const ObjectLinkRecord *r = Record();
    return r ? r->up.Dir : 0;
}

// One of the two mode buttons shows selected at any time: with no record, or with a cmd other than
// 1, it is run time.
int HighlightedMode() {
    return EditMode(Record()) ? kEdit : kRunTime;
}

// A stored value past the last item reads as 0, which keeps the index into kVisibilityStems in
// range; the record itself is left as it is.
int Visibility() {
    const ObjectLinkRecord *r = Record();
    return r && r->up.visib < kListItemCount ? r->up.visib : 0;
}

bool IsStep(int id) {
    return id >= kFirst && id <= kPlaySeq;
}

bool IsMode(int id) {
    return id == kEdit || id == kRunTime;
}

// Current buttons keep the pressed look at rest and get no hover look. A step and a mode can be
// current together, since they are two separate groups.
bool IsCurrent(int id) {
    return (IsStep(id) && id == CurrentStep()) || (IsMode(id) && id == HighlightedMode());
}

// A record read for painting gets a step the player knows: next, when it has none.
void SettleStep() {
    // This changes the record, not just the picture: a Dir of 0 or 9 becomes 3.
    if (ObjectLinkRecord *r = Record(); r && (r->up.Dir == 0 || r->up.Dir > kPlaySeq))
        r->up.Dir = kNext;
}

// Builds stem plus suffix: kGoTo with the hover look gives OBJLINK\GOTOF.BMP. The visibility
// button must take the first branch, as its entry in kStems is null. The id must be 1 to
// kObjListButtonCount; DrawLook checks that for its callers.
void PictureName(int id, int look, char *name, size_t size) {
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    const char *stem = id == kVisibility ? kVisibilityStems[Visibility()] : kStems[id - 1];
    std::snprintf(name, size, "%s%s", stem, kSuffix[look]);
}

void DrawLook(int id, int look) {
    // Ids out of range are ignored, so callers may pass 0 for no button, or an old step read from
    // the record, without testing it.
    if (!Panel || id < 1 || id > kObjListButtonCount)
        return;
    char name[64];
    PictureName(id, look, name, sizeof name);
    DrawPanelButton(&kRows[id - 1], name, Panel);
}

int RestLook(int id) {
    return IsCurrent(id) ? kPressed : kNormal;
}

void DrawAtRest(int id) {
    DrawLook(id, RestLook(id));
}

void RedrawButtons() {
    for (int id = 1; id <= kObjListButtonCount; ++id)
        DrawAtRest(id);
}

// Shows a number without touching the record. The spin is set as well, so that its next arrow step
// starts from this number.
void WriteField(int field, int value) {
    if (field < 0 || field >= kObjListFieldCount || !Fields[field])
        return;
    // The spin first: it writes its own number, held to its range, into the field.
    if (field < kSpinCount && Spins[field])
        SendMessageA(Spins[field], UDM_SETPOS32, 0, LPARAM(value));
    // The text is written again where the spin's differs from the wanted number. With an empty
    // group the go-to value is 0, but the spin stops at 1 and writes 1, so 0 is put in here. An
    // up-down also groups thousands by default, and ReadField would take "1,000" as 1. Equal text
    // is left alone, which keeps the caret in place when a repaint shows the values again.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    char shown[16] = {};
    GetWindowTextA(Fields[field], shown, sizeof shown);
    if (std::strcmp(text, shown) != 0)
        SetWindowTextA(Fields[field], text);
}

// Empty text, a lone "-" or a missing field gives 0; the caller brings that into range.
int ReadField(int field) {
    char text[16] = {};
    if (field >= 0 && field < kObjListFieldCount && Fields[field])
        GetWindowTextA(Fields[field], text, sizeof text);
    return std::atoi(text);
}

// Empty slots are skipped, so a null window, such as GetFocus may return, gives -1 and not the
// first field that failed to be created.
int FieldIndex(HWND window) {
    for (int i = 0; i < kObjListFieldCount; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

// The path from shown text to record: read, limit, store and show again. The last field, the group
// number, is for display and is left out.
void ApplyField(int field) {
    if (field >= 0 && field < kObjListFieldCount - 1)
        SetObjListValue(field, ReadField(field));
}

// Steps without numbers of their own (first, previous, next, last) enable nothing. The group
// number is not named in any case, so it stays disabled.
bool FieldEnabledForStep(int field, int step) {
    switch (step) {
    case kGoTo:
        return field == kObjListGoTo;
    case kPlaySeq:
        return field >= kObjListSeqRepeat && field <= kObjListEnd;
    case kPlayAll:
        return field == kObjListAllRepeat || field == kObjListDistance;
    default:
        return false;
    }
}

// Field and spin are switched together, since a spin left enabled could still change a disabled
// field. Must run after each change of up.Dir.
void EnableFields() {
    const int step = CurrentStep();
    for (int i = 0; i < kObjListFieldCount; ++i) {
        const BOOL on = FieldEnabledForStep(i, step) ? TRUE : FALSE;
        if (Fields[i])
            EnableWindow(Fields[i], on);
        if (i < kSpinCount && Spins[i])
            EnableWindow(Spins[i], on);
    }
}

// Tab's next field within the step: 7 between 6 and 7, 8 round 1..5, 5 stays.
int NextTabField(int field) {
    switch (CurrentStep()) {
    case kPlayAll:
        return field == kObjListAllRepeat ? kObjListDistance : kObjListAllRepeat;
    case kPlaySeq:
        return field >= kObjListSeqRepeat && field < kObjListEnd ? field + 1 : kObjListSeqRepeat;
    case kGoTo:
        return kObjListGoTo;
    default:
        return field;
    }
}

void CloseDropList();

// The old tooltip control is closed before a new one is made, so this can be called again on a
// live panel. Tool ids are the button ids, while the text slots count from 0.
void RebuildTooltips() {
    if (!Panel)
        return;
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Panel);
    if (Tooltip)
        for (int id = 1; id <= kObjListButtonCount; ++id)
            AddBarTool(Tooltip, Panel, kRows[id - 1], UINT(id), TooltipSlotText(kTooltipObjList, id - 1));
}

// What hiding the panel ends, by Apply or by Cancel.
void Hide() {
    // The list goes first: closing it confines the cursor to the still visible panel, and the
    // release further down then undoes that.
    if (List)
        CloseDropList();
    // The focused field's kill-focus has been sent or is not wanted: nothing more is applied.
    FocusField = -1;
    if (Panel)
        ShowWindow(Panel, SW_HIDE);
    ConfineCursorToWindow(0);
    Pressed = Hover = LeftPressed = 0;
    LastPoint = {-1, -1};
    Drag = {-1, {0, 0}};
}

// StoreGroupPlayValues reads the fields' text directly, so a number still being typed is kept
// without waiting for its field to lose the focus. It must run before the panel closes. The link
// panel is then repainted from the changed record.
void ApplyPanel() {
    StopAllSounds(1);
    StoreGroupPlayValues();
    Hide();
    if (HWND link = PanelWindows[kPanelLinkWnd])
        InvalidateRect(link, nullptr, FALSE);
}

// The focused field is made to finish its edit first, and the snapshot is copied back last. In the
// other order a late kill-focus could write the abandoned number into the restored record.
void CancelPanel() {
    if (FocusField >= 0 && Fields[FocusField])
        SendMessageA(Fields[FocusField], WM_KILLFOCUS, 0, 0);
    Hide();
    StopAllSounds(1);
    if (ObjectLinkRecord *r = Record())
        CopyLinkSet(r, &LinkPanelSnapshot);
    if (HWND link = PanelWindows[kPanelLinkWnd])
        InvalidateRect(link, nullptr, FALSE);
}

// Reached from the panel and from its fields, as the key goes to whichever has the focus. The
// visibility list handles Esc itself and closes just the list.
void OnEsc() {
    CancelPanel();
    EscConsumed = 1;
    BreakPending = 0;
}

// ---- The visibility list ---------------------------------------------------------------------
void DrawListItem(HDC dc, int item) {
    // The selected item keeps the pressed look even under the pointer, as the panel's current
    // buttons do.
    const int look = item == Visibility() ? kPressed : item == ListHover ? kHover : kNormal;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kVisibilityStems[item], kSuffix[look]);
    const ButtonEntry row = {0, 0, 0, item * kListItemHeight, kListItemWidth, kListItemHeight, 0};
    DrawButtonOnDc(&row, name, dc);
}

// Takes -1 without harm, so the mouse code can pass the old and the new item unchecked when the
// pointer enters or leaves the items.
void RedrawListItem(int item) {
    if (!List || item < 0 || item >= kListItemCount)
        return;
    HDC dc = GetDC(List);
    DrawListItem(dc, item);
    ReleaseDC(List, dc);
}

// Bounds are checked before dividing, because -5 / 30 is 0 and would name the first item. Inside,
// y 65 gives item 2.
int ListItemAt(int x, int y) {
    if (x < 0 || x >= kListItemWidth || y < 0 || y >= kListItemCount * kListItemHeight)
        return -1;
    return y / kListItemHeight;
}

LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        for (int i = 0; i < kListItemCount; ++i)
            DrawListItem(dc, i);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // The four items cover the whole client area, so erasing first would just flicker.
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_MOUSEMOVE: {
        const int item = ListItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        if (item != ListHover) {
            const int old = ListHover;
            ListHover = item;
            RedrawListItem(old);
            RedrawListItem(item);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        ListPressed = ListItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP: {
        const int item = ListItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        const int pressed = ListPressed;
        ListPressed = -1;
        // A choice needs press and release on the same item. The test for a negative item is
        // needed too: with both outside, -1 would equal -1.
        if (item < 0 || item != pressed)
            return 0;
        if (ObjectLinkRecord *r = Record())
            r->up.visib = static_cast<uint8_t>(item);
        CloseDropList();
        return 0;
    }
    case WM_RBUTTONDOWN:
        CloseDropList();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            CloseDropList();
            EscConsumed = 1;
            return 0;
        }
        break;
    case WM_DESTROY:
        // Covers a list destroyed other than by CloseDropList, for example along with its owner.
        // CloseDropList clears List beforehand, so this does not match then.
        if (window == List)
            List = 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Does nothing while a list is open. Each successful open must be matched by one CloseDropList,
// which undoes the class registration and the cursor confinement.
void OpenDropList() {
    if (!Panel || List)
        return;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = ListProc;
    wc.hInstance = Instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kListClass;
    RegisterClassA(&wc);
    const ButtonEntry &button = kRows[kVisibility - 1];
    // The list opens right under the button: 229 + 30 gives y 259 in the panel. A popup is placed
    // in screen coordinates, hence the conversion.
    POINT at = {button.x, button.y + kListItemHeight};
    ClientToScreen(Panel, &at);
    ListPressed = ListHover = -1;
    List = CreateWindowExA(0, kListClass, "", WS_POPUP, at.x, at.y, kListItemWidth,
                           kListItemCount * kListItemHeight, Panel, 0, Instance, nullptr);
    if (!List) {
        // No window means no later CloseDropList, so the class is given back here.
        UnregisterClassA(kListClass, Instance);
        return;
    }
    ShowWindow(List, SW_SHOW);
    // The list needs the focus to receive Esc. Taking it from a field also makes that field apply
    // its number.
    SetFocus(List);
    ConfineCursorToWindow(List);
}

void CloseDropList() {
    // List is cleared before anything else, so the WM_DESTROY sent by DestroyWindow finds nothing
    // left to clear.
    HWND list = List;
    List = 0;
    ListPressed = ListHover = -1;
    ConfineCursorToWindow(0);
    if (Panel && IsWindowVisible(Panel)) {
        // If the panel stays open the cursor goes back to being confined to it, and the button
        // shows the value just chosen.
        ConfineCursorToWindow(Panel);
        DrawAtRest(kVisibility);
    }
    if (list)
        DestroyWindow(list);
    // Must follow DestroyWindow: a class cannot be unregistered while a window of it exists.
    UnregisterClassA(kListClass, Instance);
}

// ---- Buttons ---------------------------------------------------------------------------------
void Click(int id) {
    ObjectLinkRecord *r = Record();
    if (IsStep(id)) {
        if (!r)
            return;
        const int total = r->up.Total;
        // First and last show the position they stand for in the go-to field, which is disabled
        // for them. Apply does not store that number: StoreGroupPlayValues leaves DirVal at 0 for
        // these steps.
        if (id == kFirst)
            WriteField(kObjListGoTo, 1);
        else if (id == kLast)
            WriteField(kObjListGoTo, total);
        else if (id == kPlaySeq && total >= 1)
            WriteField(kObjListEnd, total);
        // The new step is stored before drawing, since DrawAtRest asks the record which button is
        // current. Drawn earlier, the old button would still come out as selected.
        const int old = r->up.Dir;
        r->up.Dir = static_cast<uint8_t>(id);
        r->up.pageNum = 0;
        EnableFields();
        if (old != id)
            DrawAtRest(old);
        DrawAtRest(id);
        return;
    }
    switch (id) {
    case kEdit:
        // The mode has not changed yet: the record switches to edit mode when SetLinkTargetGroup
        // gets the picked group. Until then the buttons go back to the mode in force.
        RedrawButtons();
        OpenGroupPickerForPanel(Panel);
        return;
    case kRunTime:
        if (r) {
            // With run time there is no fixed group, so the mask and the count are cleared and the
            // end position goes back to 1. LimitObjListValue then no longer holds positions to the
            // count.
            r->up.cmd = 2;
            r->up.grp = 0;
            r->up.Total = 0;
            r->down.grpEnd = 1;
        }
        RedrawButtons();
        ObjListShowValues();
        return;
    case kVisibility:
        DrawAtRest(kVisibility);
        OpenDropList();
        return;
    case kApply:
        ApplyPanel();
        return;
    case kCancel:
        CancelPanel();
        return;
    default:
        return;
    }
}

// The button of the same kind that shows selected while another of its kind is pressed.
int CurrentOfKind(int id) {
    if (IsStep(id))
        return CurrentStep();
    if (IsMode(id))
        return HighlightedMode();
    return 0;
}

// Shows the choice as if already made: the current button of the same kind goes to normal while
// this one is down. Nothing is stored until release, and TrackPress can undo the look.
void PressButton(int id) {
    Pressed = id;
    LeftPressed = 0;
    const int current = CurrentOfKind(id);
    if (current && current != id)
        DrawLook(current, kNormal);
    DrawLook(id, kPressed);
}

// The pressed button's look as the pointer comes back to it (on 1) or leaves it (on 0).
void TrackPress(int on) {
    const int current = CurrentOfKind(Pressed);
    if (on) {
        if (current && current != Pressed)
            DrawLook(current, kNormal);
        DrawLook(Pressed, kPressed);
    } else {
        DrawAtRest(Pressed);
        if (current && current != Pressed)
            DrawAtRest(current);
    }
}

void ReleaseButton(int id) {
    const int pressed = Pressed;
    Pressed = 0;
    if (!pressed)
        return;
    if (id != pressed) {
        // Released elsewhere, so the press is dropped. If no move had reported leaving the button,
        // its look and the current one's are both restored here; otherwise TrackPress has already
        // done that.
        if (!LeftPressed)
            TrackPress(0);
        else if (const int current = CurrentOfKind(pressed))
            DrawAtRest(current);
        // Moves with the mouse down do not set the hover, so the button now under the pointer gets
        // its hover look here.
        if (id >= 1 && id <= kObjListButtonCount && !IsCurrent(id)) {
            DrawLook(id, kHover);
            Hover = id;
        }
        return;
    }
    Hover = 0;
    Click(id);
}

// Id 0 means the pointer is over no button. The old button is drawn at rest before the new one
// lights up, and a current button keeps its selected look.
void SetHover(HWND window, int id) {
    if (id == Hover)
        return;
    if (Hover)
        DrawAtRest(Hover);
    if (id) {
        TakePanelHover(window);
        if (!IsCurrent(id))
            DrawLook(id, kHover);
    } else {
        ReleasePanelHover(window);
    }
    Hover = id;
}

void EndHover() {
    // A button held down is left to TrackPress; drawing it at rest here would lose its pressed
    // look.
    if (Hover && Hover != Pressed)
        DrawAtRest(Hover);
    Hover = 0;
}

void OnMouseMove(HWND window, WPARAM keys, int x, int y) {
    HWND focus = GetFocus();
    // The panel takes the focus so that Esc reaches it, but not from one of its own fields, where
    // a number may be half typed, nor while the list is open.
    if (FieldIndex(focus) < 0 && focus != window && !List && PanelMayTakeFocus(window))
        SetFocus(window);
    // Windows also sends mouse moves when the pointer has not moved; those are dropped here.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = ObjListHitTest(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (keys & MK_LBUTTON) {
        if (!Pressed)
            return;
        const int on = id == Pressed;
        // Acts just on crossing the button's edge. While on it LeftPressed is 0 and on is 1, so
        // nothing happens; the first move off makes both 0, sets LeftPressed to 1 and redraws.
        if (on == LeftPressed) {
            LeftPressed = !on;
            TrackPress(on);
        }
        return;
    }
    SetHover(window, id);
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    const int id = ObjListHitTest(x, y);
    // A press beside the buttons drags the panel and leaves Pressed at 0. A press on one captures
    // the mouse, so the release arrives even outside the panel.
    if (!id) {
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    PressButton(id);
    SetCapture(window);
}

void OnButtonUp(int x, int y) {
    if (Pressed)
        ReleaseCapture();
    // The end of a drag must not count as a click on the button that happens to lie under the
    // pointer.
    if (EndPanelDrag()) {
        Pressed = 0;
        return;
    }
    ReleaseButton(ObjListHitTest(x, y));
}

void OnSpin(HWND spin) {
    // Each step arrives twice: the first of the pair acts, on the number the buddy now shows.
    SpinPairing ^= 1;
    if (!SpinPairing)
        return;
    for (int i = 0; i < kSpinCount; ++i)
        if (Spins[i] && Spins[i] == spin)
            ApplyField(i);
}

// Replaces the edit procedure of each field. Messages that break out of the switch still reach the
// edit control; those that return are kept from it.
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldIndex(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        CurrentField = field;
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (const int delta = TrackFieldDrag(&Drag, field, message, wParam, lParam))
            SetObjListValue(field, ReadField(field) + delta);
        break;
    case WM_LBUTTONUP:
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        EndPlacementModes();
        ClearPendingModes();
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // Swallowed, so the edit control's own context menu does not open.
        return 0;
    case WM_SETFOCUS:
        CurrentField = field;
        FocusField = field;
        break;
    case WM_KILLFOCUS:
        // FocusField is cleared before applying, so the message CancelPanel sends and the real one
        // that follows apply the number once. The test for 0 or more matters after the panel has
        // cleared its handles, when field and FocusField are both -1.
        if (FocusField >= 0 && FocusField == field) {
            FocusField = -1;
            ApplyField(field);
        }
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            const int next = NextTabField(field);
            // Only an enabled field can take the focus. Its number is selected whole, so typing
            // replaces it. The tab character itself is not passed on.
            if (next >= 0 && Fields[next] && IsWindowEnabled(Fields[next])) {
                SetFocus(Fields[next]);
                SendMessageA(Fields[next], EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            ApplyField(field);
            return 0;
        }
        // The minus sign goes to the edit control as it is, and a short timer then applies the
        // field as for typed digits.
        if (wParam == '-') {
            const LRESULT r = CallWindowProcA(EditProc, window, message, wParam, lParam);
            SetTimer(window, kTypingTimer, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // The typed text must survive: "-" alone reads as 0, and showing that would wipe the
            // sign before the digits follow. SetObjListValue clears the flag when it uses it; it
            // is cleared again here because ApplyField does nothing for the group number field.
            KeepTypedText = 1;
            ApplyField(field);
            KeepTypedText = 0;
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            // Must return before the cases below, or the key would also be sent to the canvas
            // after the panel has closed.
            OnEsc();
            return 0;
        }
        [[fallthrough]];
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // The caret keys and Delete edit the number only; the other keys also reach the canvas.
        if ((message == WM_KEYDOWN || message == WM_KEYUP) &&
            (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_DELETE || wParam == VK_HOME ||
             wParam == VK_END || wParam == VK_BACK || wParam == VK_TAB))
            break;
        if (EditCanvasWindow && !PlayingFlag)
            SendMessageA(EditCanvasWindow, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

void Paint(HWND window) {
    // Before drawing, so that the step buttons show the settled step as selected.
    SettleStep();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    for (const Label &l : kLabels)
        DrawPanelBitmap(dc, l.name, l.x, l.y);
    for (int id = 1; id <= kObjListButtonCount; ++id) {
        char name[64];
        PictureName(id, id == Hover && !IsCurrent(id) ? kHover : RestLook(id), name, sizeof name);
        DrawButtonOnDc(&kRows[id - 1], name, dc);
    }
    EndPaint(window, &ps);
    // The record may have changed since the last paint, so fields and enabled states are brought
    // into line with it. WriteField leaves equal text alone, so repeated paints do not disturb the
    // fields.
    ObjListShowValues();
    EnableFields();
}

LRESULT CALLBACK ObjListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static const PanelPointerHandlers kPointer{OnMouseMove, OnButtonDown, OnButtonUp, EndHover};
    LRESULT routed = 0;
    // Pointer messages go to the four handlers first; the switch sees what the router did not
    // take.
    if (RoutePanelPointer(window, message, wParam, lParam, Tooltip, kPointer, &routed))
        return routed;
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    // Paint draws a background over the whole panel, so erasing is left out to avoid flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_VSCROLL:
        // lParam holds the handle of the up-down that moved, by which OnSpin finds the field.
        OnSpin(HWND(lParam));
        return 0;
    case WM_SHOWWINDOW:
        // Nonzero wParam means the panel is being shown: leftovers of the last use are dropped
        // before the first pointer message.
        if (wParam) {
            Pressed = Hover = LeftPressed = 0;
            LastPoint = {-1, -1};
            SpinPairing = 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            OnEsc();
            return 0;
        }
        break;
    case WM_DESTROY:
        // The handles are cleared because the child windows die with the panel, and the functions
        // here take a zero handle as a control that does not exist. The list is closed while Panel
        // is still set.
        if (window == Panel) {
            if (List)
                CloseDropList();
            CloseTooltip(Tooltip);
            Panel = Tooltip = 0;
            for (HWND &f : Fields)
                f = 0;
            for (HWND &s : Spins)
                s = 0;
            Pressed = Hover = LeftPressed = 0;
            FocusField = -1;
            LastPoint = {-1, -1};
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Panel must already be set, as it is the parent of the controls. A control that could not be
// created leaves a zero slot, and the rest are still made.
void CreateControls() {
    for (int i = 0; i < kObjListFieldCount; ++i) {
        const FieldPlace &p = kFields[i];
        Fields[i] =
            CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT, p.x, p.y,
                            p.width, p.height, Panel, HMENU(INT_PTR(kFirstFieldId + i)), Instance, nullptr);
        if (!Fields[i])
            continue;
        // The handle is in Fields before the procedure is replaced, so FieldProc can find its
        // index from its first message on.
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        if (!EditProc)
            EditProc = old;
    }
    for (int i = 0; i < kSpinCount; ++i) {
        const FieldPlace &p = kFields[i];
        // Size and position hardly matter here: on getting its buddy the up-down moves to the
        // field's right edge. The edits must therefore exist first.
        Spins[i] =
            CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0,
                            0, 16, p.height, Panel, HMENU(INT_PTR(kFirstSpinId + i)), Instance, nullptr);
        if (!Spins[i])
            continue;
        SendMessageA(Spins[i], UDM_SETBUDDY, WPARAM(Fields[i]), 0);
        // The range comes before the start value, since a new up-down has its own default range
        // and would hold the number to that.
        SendMessageA(Spins[i], UDM_SETRANGE32, WPARAM(p.spinLow), LPARAM(p.spinHigh));
        WriteField(i, p.spinStart);
    }
    if (Fields[kObjListGroupNumber]) {
        WriteField(kObjListGroupNumber, 0);
        EnableWindow(Fields[kObjListGroupNumber], FALSE);
    }
}

// Turns a group mask into the number shown: 0x0014 gives 2, its lowest set bit. An empty mask
// gives 0, the same as bit 0.
int LowestBitNumber(uint16_t mask) {
    for (int bit = 0; bit < 16; ++bit)
        if (mask & (1u << bit))
            return bit;
    return 0;
}

} // namespace

// ---- Values ----------------------------------------------------------------------------------
int LimitObjListValue(int field, int value) {
    const ObjectLinkRecord *r = Record();
    const bool edit = EditMode(r);
    const int total = r ? r->up.Total : 0;
    switch (field) {
    case kObjListGoTo:
    case kObjListStart:
    case kObjListEnd:
        // An empty group in edit mode leaves nothing to reach: raised to 1, then held to 0.
        // A damaged negative count must not wrap round in the byte.
        value = std::max(value, 1);
        if (edit)
            value = std::min(value, total);
        return std::clamp(value, 0, kByteMax);
    case kObjListSeqRepeat:
    case kObjListAllRepeat:
    case kObjListDistance:
        return std::clamp(value, 1, 100);
    case kObjListMoveX:
    case kObjListMoveY:
        return std::clamp(value, -1000, 1000);
    default:
        return value;
    }
}

// The common way in for typing, spins and dragging. It returns the number after limiting, so the
// caller can see what was kept. With no record the field is still updated.
int SetObjListValue(int field, int value) {
    if (field < 0 || field >= kObjListGroupNumber)
        return value;
    value = LimitObjListValue(field, value);
    if (ObjectLinkRecord *r = Record()) {
        // Used just for the fields limited to 0..255. The moves can be negative and go in as whole
        // numbers.
        const auto byte = static_cast<uint8_t>(value);
        switch (field) {
        // One byte serves the go-to position and both repeat counts; up.Dir tells which of them it
        // is. Changing step therefore carries the old number over until a field is applied or the
        // panel stores its values.
        case kObjListGoTo:
        case kObjListSeqRepeat:
        case kObjListAllRepeat:
            r->up.DirVal = byte;
            break;
        case kObjListMoveX:
            r->down.moveX = value;
            break;
        case kObjListMoveY:
            r->down.moveY = value;
            break;
        case kObjListStart:
            r->down.grpStart = byte;
            break;
        case kObjListEnd:
            r->down.grpEnd = byte;
            break;
        case kObjListDistance:
            r->down.grpHop = byte;
            break;
        default:
            break;
        }
    }
    // The flag covers a single call: it is cleared here, so the next change from a spin or a drag
    // shows its number again.
    if (KeepTypedText)
        KeepTypedText = 0;
    else
        WriteField(field, value);
    return value;
}

// Leaves in the record just the numbers of the chosen step. The rest get neutral values, so
// numbers typed for a step that was then given up are not kept.
void StoreGroupPlayValues() {
    ObjectLinkRecord *r = Record();
    if (!r)
        return;
    r->up.DirVal = 0;
    r->down.moveX = 0;
    r->down.moveY = 0;
    r->down.grpStart = 1;
    r->down.grpEnd = 1;
    r->down.grpHop = 1;
    r->down.spare = 0;
    // Reads and limits without writing to the field. It depends on cmd and Total, which the resets
    // above leave alone. In edit mode with 5 objects, a go-to field showing 7 stores 5.
    auto read = [](int field) { return LimitObjListValue(field, ReadField(field)); };
    switch (r->up.Dir) {
    case kGoTo:
        r->up.DirVal = static_cast<uint8_t>(read(kObjListGoTo));
        break;
    case kPlaySeq:
        r->up.DirVal = static_cast<uint8_t>(read(kObjListSeqRepeat));
        r->down.moveX = read(kObjListMoveX);
        r->down.moveY = read(kObjListMoveY);
        r->down.grpStart = static_cast<uint8_t>(read(kObjListStart));
        r->down.grpEnd = static_cast<uint8_t>(read(kObjListEnd));
        break;
    case kPlayAll:
        r->up.DirVal = static_cast<uint8_t>(read(kObjListAllRepeat));
        r->down.grpHop = static_cast<uint8_t>(read(kObjListDistance));
        break;
    default:
        break;
    }
}

// The way from record to fields. It writes the group number and the chosen step's fields; the
// others keep their old text, which does no harm as StoreGroupPlayValues does not read them.
void ObjListShowValues() {
    const ObjectLinkRecord *r = Record();
    if (!r)
        return;
    WriteField(kObjListGroupNumber, LowestBitNumber(static_cast<uint16_t>(r->up.grp)));
    switch (r->up.Dir) {
    case kFirst:
        WriteField(kObjListGoTo, 1);
        break;
    case kLast:
        WriteField(kObjListGoTo, r->up.Total);
        break;
    case kGoTo:
        WriteField(kObjListGoTo, r->up.DirVal);
        break;
    case kPlayAll:
        WriteField(kObjListAllRepeat, r->up.DirVal);
        WriteField(kObjListDistance, r->down.grpHop);
        break;
    case kPlaySeq:
        WriteField(kObjListSeqRepeat, r->up.DirVal);
        // Takes the low 16 bits as signed, so 65526 shows as -10.
        WriteField(kObjListMoveX, static_cast<int16_t>(r->down.moveX));
        WriteField(kObjListMoveY, static_cast<int16_t>(r->down.moveY));
        WriteField(kObjListStart, r->down.grpStart);
        WriteField(kObjListEnd, r->down.grpEnd);
        break;
    default:
        break;
    }
}

// The group picker's answer when this panel asked for a group.
void SetLinkTargetGroup(uint16_t mask) {
    ObjectLinkRecord *r = Record();
    if (!r)
        return;
    r->up.cmd = 1;
    // The mask is kept in a signed word. ObjListShowValues casts it back to unsigned, so a mask
    // with bit 15 set still gives 15 when no lower bit is set.
    r->up.grp = static_cast<int16_t>(mask);
    r->up.Total = CountObjectsInGroupMask(mask);
    // An empty group has no last object to play to, so the end goes back to 1. A group with
    // objects keeps the stored end, which is limited to the count when it is next applied.
    if (r->up.Total < 1)
        r->down.grpEnd = 1;
    RedrawButtons();
    ObjListShowValues();
}

// ---- Window ----------------------------------------------------------------------------------
void RegisterObjListWnd(HINSTANCE instance) {
    Instance = instance;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = ObjListWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "ObjListWnd";
    RegisterClassA(&wc);
}

HWND CreateObjListWnd(HINSTANCE instance, HWND mainWindow) {
    Instance = instance;
    // Created without WS_VISIBLE, so the panel stays hidden until it is opened.
    Panel = CreateWindowExA(0, "ObjListWnd", "ObjListWnd", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    Pressed = Hover = LeftPressed = 0;
    FocusField = -1;
    SpinPairing = 0;
    // Both steps use the global Panel, so they come after it has been set and checked.
    CreateControls();
    RebuildTooltips();
    return Panel;
}

// ---- What tests see --------------------------------------------------------------------------
HWND ObjListWindow() {
    return Panel;
}

HWND ObjListFieldWindow(int field) {
    return field >= 0 && field < kObjListFieldCount ? Fields[field] : 0;
}

HWND ObjListSpin(int field) {
    return field >= 0 && field < kSpinCount ? Spins[field] : 0;
}

HWND ObjListDropList() {
    return List;
}

const ButtonEntry *ObjListButtonRow(int id) {
    return id >= 1 && id <= kObjListButtonCount ? &kRows[id - 1] : nullptr;
}

// Gives the button's id, or 0 when the point is on none; the press code takes 0 as the start of a
// drag.
int ObjListHitTest(int x, int y) {
    return HitTestButtons(kRows, x, y, kObjListButtonCount, 1);
}

int ObjListFocusedField() {
    return FocusField;
}

// Lists 14 captions, three looks for each of 12 buttons and three for each of the 4 visibility
// values: 62 names, with the repeated caption in twice.
std::vector<std::string> ObjListPictureNames() {
    std::vector<std::string> names;
    for (const Label &l : kLabels)
        names.emplace_back(l.name);
    for (int id = 1; id <= kObjListButtonCount; ++id)
        for (int look = kNormal; look <= kPressed; ++look) {
            // This button's picture depends on the open record, so its names are added below for
            // each possible value instead.
            if (id == kVisibility)
                continue;
            char name[64];
            PictureName(id, look, name, sizeof name);
            names.emplace_back(name);
        }
    for (const char *stem : kVisibilityStems)
        for (const char *suffix : {"N.BMP", "F.BMP", "S.BMP"})
            names.push_back(std::string(stem) + suffix);
    return names;
}
