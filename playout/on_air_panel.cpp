// The on-air panel ("OnAirWnd"): the source (the open document or a play list), the page
// range From..To on two scroll bars and two fields, the advance mode, the repeat (forever or a
// count, with a delay between passes), the dump that play would use, the play resolution, and
// the Prepare, On Air and Prepare-and-Play buttons.
#include "playout/on_air_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/files/file_commands.h"
#include "core/files/play_list_editor.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/settings/data_files.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/play_dump.h"
#include "playout/playout.h"
#include "playout/prepare.h"

// Turns mouse, key, scroll and spin input on a child window into a page range and play settings,
// and starts preparing or playing from them. A click goes through hit test, press, tracking and
// release before ClickItem acts on it. Numbers the user types, spins, scrolls or drags end in
// SetOnAirFieldValue, which limits, stores and shows them. The chosen button of a pair is held
// twice, in Selected and in its row's state, and both must change together. Handles are zero while
// no panel exists and the setters skip absent controls, so the range can be set at such times too.
// RegisterOnAirWnd has to run before CreateOnAirWnd.
int MultiFileMode = 0;

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 649;
constexpr int kItemCount = 18;
constexpr int kMouseItemCount = 11; // buttons and the dump field react to the mouse
// Ids 1 to 10 are drawn from bitmaps, so kStems has one entry for each; id 11, the dump field,
// takes the mouse too but is drawn as a caption.
constexpr int kDrawnButtonCount = 10;
constexpr DWORD kHelpContext = 110;
// Field i gets the control id 12 + i and its place from that row of Items, so this must stay equal
// to kFromField.
constexpr int kFirstFieldId = 12;
constexpr int kFirstSpinId = 202;
// One above kMaxRepeatCount, so a count the field accepts can't be mistaken for the forever mark.
constexpr int kRepeatForever = 1001;
constexpr int kMaxRepeatCount = 1000;
constexpr int kMaxRepeatDelay = 100;
constexpr int kAdjustLimit = 1000;

// The values are positions in Items counted from 1, and the order carries meaning: PairOf divides
// ids 1 to 6 into pairs, the mouse reacts to ids up to kDumpFile, and the fields and the two bars
// are created from consecutive rows. A new item in the middle needs Items, kStems and the
// constants above changed with it.
enum Item : int {
    kCurrent = 1,
    kMulti,
    kManual,
    kAuto,
    kForever,
    kCount,
    kPrepareAndPlay,
    kPrepare,
    kOnAir,
    kPlayResolution,
    kDumpFile,
    kFromField,
    kToField,
    kRepeatCountField,
    kRepeatDelayField,
    kAdjustField,
    kFromBar,
    kToBar,
};

// The first value of a row is its state, 1 for the chosen button of a pair. The rows that start
// with 1 match the initial values of Selected.
ButtonEntry Items[kItemCount] = {
    {1, 0, 18, 76, 120, 30, 0},  {0, 0, 146, 76, 120, 30, 0},  {0, 0, 97, 499, 80, 30, 0},
    {1, 0, 183, 499, 80, 30, 0}, {0, 0, 97, 392, 80, 30, 0},   {1, 0, 183, 392, 80, 30, 0},
    {0, 0, 18, 568, 250, 30, 0}, {0, 0, 18, 606, 120, 30, 0},  {0, 0, 148, 606, 120, 30, 0},
    {0, 0, 18, 280, 250, 30, 0}, {0, 0, 14, 122, 258, 26, 0},  {0, 0, 63, 185, 38, 24, 0},
    {0, 0, 63, 219, 38, 24, 0},  {0, 0, 96, 435, 54, 20, 0},   {0, 0, 210, 435, 54, 20, 0},
    {0, 0, 177, 335, 60, 20, 0}, {0, 0, 110, 190, 154, 18, 0}, {0, 0, 110, 223, 154, 18, 0},
};
const char *const kStems[kDrawnButtonCount] = {
    "ONAIR\\CURRENT", "ONAIR\\MULTI", "ONAIR\\MANUAL",  "ONAIR\\AUTO",  "ONAIR\\FOREVER",
    "ONAIR\\COUNT",   "ONAIR\\PNO",   "ONAIR\\PREPARE", "ONAIR\\ONAIR", "ONAIR\\SETSCR",
};
enum Look : int { kNormal = 0, kHover = 1, kPressed = 2 };

HWND Panel = 0;
HWND Tooltip = 0;
HWND Fields[kOnAirFieldCount] = {};
HWND Spins[3] = {}; // repeat count, repeat delay, adjust
HWND Bars[2] = {};  // From, To
WNDPROC EditProc = nullptr;

// The selected id of each exclusive pair: source, advance, repeat.
int Selected[3] = {kCurrent, kAuto, kCount};
// The pages that may be chosen run from RangeFirst to RangeFirst + RangeCount - 1; PlayRangeFrom
// and PlayRangeTo are the choice within them. A dump that starts at page 5 and has 3 pages gives 5
// to 7.
int RangeFirst = 1;
int RangeCount = 1;
// The last repeat count set, kept while FOREVER is chosen so that COUNT can bring it back.
int RememberedCount = 1;
int AdjustValue = 0;

int PressedItem = 0;
int HoverItem = 0;
int LeftPressed = 0; // the pointer has left the pressed button
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};
// The field that has the focus, or -1. It lets the loss of focus apply a field's text once.
int FocusField = -1;
FieldDrag Drag = {-1, {0, 0}};
// Flips with each spin message: 1 on the one that acts, 0 on the one that is skipped.
int SpinPairing = 0;
int Typed = 0; // the value comes from the field's typing timer: its text stays as typed

const ButtonEntry &Row(int id) {
    return Items[id - 1];
}

// The pair an id belongs to (0 source, 1 advance, 2 repeat); -1 for the others.
int PairOf(int id) {
    // Integer division makes the pairs: ids 1 and 2 give 0, 3 and 4 give 1, 5 and 6 give 2.
    return id >= kCurrent && id <= kCount ? (id - 1) / 2 : -1;
}

bool IsSelected(int id) {
    return id >= 1 && id <= kItemCount && Row(id).state == 1;
}

// Coordinates arrive as 16-bit words; above 30000 they stand for negative ones.
int Word(unsigned value) {
    // 65530 becomes -6. Such values do occur, because the capture taken on a press keeps mouse
    // messages coming when the pointer is left of or above the panel.
    const int v = static_cast<int>(value & 0xFFFF);
    return v > 30000 ? v - 65536 : v;
}

// Draws at once on the panel window and leaves the item's state alone, so a caller can show a
// button as pressed or released before anything is decided. Ids past kDumpFile draw nothing.
void DrawLook(int id, int look) {
    if (!Panel)
        return;
    if (id >= kCurrent && id <= kPlayResolution) {
        static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
        char name[64];
        // The name is the stem plus the suffix of the look: id 5 with kPressed gives
        // ONAIR\FOREVERS.BMP.
        std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
        DrawPanelButton(&Row(id), name, Panel);
    } else if (id == kDumpFile) {
        DrawOnAirDumpFileName(Panel, kDumpFile - 1,
                              look == kPressed ? kCaptionSelected
                              : look == kHover ? kCaptionFocus
                                               : kCaptionNormal);
    }
}

// The resting look: S when selected, else N.
void DrawRest(int id) {
    DrawLook(id, IsSelected(id) ? kPressed : kNormal);
}

// Moves the choice within a pair and keeps Selected and the row states in step. Ids outside the
// pairs are ignored.
void Select(int id) {
    const int pair = PairOf(id);
    if (pair < 0)
        return;
    const int old = Selected[pair];
    if (old != id) {
        Items[old - 1].state = 0;
        DrawLook(old, kNormal);
    }
    Selected[pair] = id;
    Items[id - 1].state = 1;
    // Drawn even when the choice hasn't changed, because PressItem may have shown the chosen
    // button as released while its partner was held down.
    DrawLook(id, kPressed);
}

// Shows a value without storing it. The repeat and adjust fields also move their spin, so that its
// next step starts from the number shown.
void WriteField(int field, int value) {
    if (field < 0 || field >= kOnAirFieldCount)
        return;
    if (Fields[field]) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        SetWindowTextA(Fields[field], text);
    }
    if (field >= kOnAirRepeatCount && Spins[field - kOnAirRepeatCount])
        SendMessageA(Spins[field - kOnAirRepeatCount], UDM_SETPOS32, 0, LPARAM(value));
}

int ReadField(int field) {
    char text[16] = {};
    if (field >= 0 && field < kOnAirFieldCount && Fields[field])
        GetWindowTextA(Fields[field], text, sizeof text);
    // An empty field reads as 0, as does text that doesn't begin with a number. SetOnAirFieldValue
    // then brings it into range: an empty From becomes the first page of the range, an empty
    // repeat count becomes 1.
    return std::atoi(text);
}

int FieldIndex(HWND window) {
    for (int i = 0; i < kOnAirFieldCount; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

void ApplyField(int field) {
    // The range test matters for -1, which FieldIndex gives for a window that is no longer listed,
    // for instance after the panel's WM_DESTROY has cleared the handles.
    if (field >= 0 && field < kOnAirFieldCount)
        SetOnAirFieldValue(field, ReadField(field));
}

void SetBar(int bar, int position) {
    if (Bars[bar])
        SetScrollPos(Bars[bar], SB_CTL, position, TRUE);
}

void SetBarsRange(int first, int last) {
    // A range of no pages would end before it starts (1 to 0), so the bar then gets the single
    // position 1.
    for (HWND bar : Bars)
        if (bar)
            SetScrollRange(bar, SB_CTL, first, std::max(first, last), TRUE);
}

void EnableRepeatCount(int enable) {
    if (Fields[kOnAirRepeatCount])
        EnableWindow(Fields[kOnAirRepeatCount], enable);
    if (Spins[0])
        EnableWindow(Spins[0], enable);
}

// From and To of the range and the document's play settings, in step.
void StoreRange() {
    DocumentPlaySettings.firstPage = static_cast<uint32_t>(PlayRangeFrom);
    DocumentPlaySettings.lastPage = static_cast<uint32_t>(PlayRangeTo);
}

// The range from first over count pages, From at its first page and To at its last.
void SetRange(int first, int count) {
    // The limits are set before From and To, and the bars get their new range before their
    // positions, since a scroll bar confines a position to the range it has at that moment.
    RangeFirst = first;
    RangeCount = count;
    const int last = first + count - 1;
    SetBarsRange(first, last);
    SetOnAirFromPage(first);
    SetOnAirToPage(last);
    StoreRange();
}

int DocumentPageCount() {
    return PageListCount(&PageStore);
}

void DeriveDocumentDumpName() {
    // A dump path that is already set, for instance one picked in the file dialog, is kept; a name
    // is derived from the document only when there is none.
    if (!PlayDumpPath[0])
        SetPlayDumpNamesFromDocument();
}

bool RangeIsPlayable() {
    // A source without pages sets From to 1 and To to 0, which fails here, so the play and prepare
    // buttons do nothing for it.
    return PlayRangeFrom > 0 && PlayRangeFrom <= PlayRangeTo;
}

int PrepareSource() {
    return MultiFileMode ? PreparePlayFilesFromList() : PreparePlayFiles();
}

void PlaySource() {
    if (MultiFileMode)
        PlayListEntryDump();
    else
        PlayDocumentDump();
}

void ChooseSourceDocument() {
    RangeFirst = 1;
    Select(kCurrent);
    // Set before the dump field is redrawn below, because the caption shows the document's or the
    // list's path according to this flag.
    MultiFileMode = 0;
    DeriveDocumentDumpName();
    SetOnAirPageRange(DocumentPageCount());
    DrawLook(kDumpFile, kNormal);
}

void ChooseSourceList() {
    RangeFirst = 1;
    // The pages are counted before anything changes: a list without a page must not become the
    // source.
    const int pages = CountMultiFilePages();
    if (pages >= 1) {
        Select(kMulti);
        MultiFileMode = 1;
        SetOnAirPageRange(pages);
        SetMultiPlayDumpNames();
    } else if (Selected[0] == kCurrent) {
        // The press has already drawn MULTI as pressed and CURRENT as released. Both are put back
        // here, and the range is set to the document's pages again.
        Items[kMulti - 1].state = 0;
        DrawLook(kMulti, kNormal);
        Select(kCurrent);
        DeriveDocumentDumpName();
        SetOnAirPageRange(DocumentPageCount());
    } else {
        DrawRest(kMulti);
    }
    DrawLook(kDumpFile, kNormal);
}

void ChooseDumpFile() {
    char path[256] = {};
    std::snprintf(path, sizeof path, "%s", MultiFileMode ? PlayListDumpPath : PlayDumpPath);
    if (!path[0]) {
        const char *folder = PackageMode ? PlaybackBaseFolder : GetDocumentEditFolder();
        // The limit of 243 leaves just enough room: 243 characters, 12 for the backslash and
        // DEFAULT.DMP, and the closing zero make 256, the size of path.
        std::snprintf(path, sizeof path, "%.243s\\DEFAULT.DMP", folder);
    }
    if (!OpenFileDialogTitled(Panel, path, "Dump File\0*.DMP\0\0", 76)) {
        DrawRest(Selected[0]);
        return;
    }
    MultiFileMode = 0;
    // The buttons tell the source play uses: a chosen dump is the document's.
    if (Selected[0] != kCurrent)
        Select(kCurrent);
    // The dump and its index share folder and base name and differ only in extension, so both
    // paths are made from the one choice, whatever extension was picked.
    ReplaceFileExtension(path, "DMP", sizeof path);
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s", path);
    ReplaceFileExtension(path, "DMI", sizeof path);
    std::snprintf(PlayIndexPath, sizeof PlayIndexPath, "%s", path);
    int count = 0, first = 0;
    // Without a readable index, or with a count or first page below 1, the range stays as it was,
    // although the two paths already name the chosen files.
    if (!ReadPlayIndexFile(PlayIndexPath, &count, &first) || count < 1 || first < 1)
        return;
    // The range comes from the index, not from the open document, so it may start at a page other
    // than 1.
    SetRange(first, count);
    DrawLook(kDumpFile, kNormal);
}

void SelectRepeatForever() {
    Select(kForever);
    EnableRepeatCount(0);
    // RememberedCount is left alone: with a count of 5, FOREVER stores 1001 here, and a later
    // choice of COUNT finds 5 again.
    DocumentPlaySettings.repeatCount = kRepeatForever;
}

void SelectRepeatCount() {
    Select(kCount);
    EnableRepeatCount(1);
    // Only the forever mark is replaced; a real count that is already stored stays untouched.
    if (DocumentPlaySettings.repeatCount == kRepeatForever)
        SetOnAirFieldValue(kOnAirRepeatCount, RememberedCount);
}

// Runs after a press and release on the same button. The plain buttons get the hover look before
// their work starts, as the pointer is still over them and a dialog or play may follow.
void ClickItem(int id) {
    switch (id) {
    case kCurrent:
        ChooseSourceDocument();
        break;
    case kMulti:
        ChooseSourceList();
        break;
    case kManual:
    case kAuto:
        Select(id);
        SetPlayAdvanceMenu(MainWindow, id == kManual ? 0 : 1);
        break;
    case kForever:
        SelectRepeatForever();
        break;
    case kCount:
        SelectRepeatCount();
        break;
    case kPrepareAndPlay:
        DrawLook(id, kHover);
        // The order counts, and each test stops the rest: the range must hold pages, preparing
        // must return 1, and only then is the range compared with the dump, so the comparison
        // follows the preparation.
        if (RangeIsPlayable() && PrepareSource() == 1 && CheckPlayRangeAgainstDump() == 0)
            PlaySource();
        break;
    case kPrepare:
        DrawLook(id, kHover);
        if (RangeIsPlayable())
            PrepareSource();
        break;
    case kOnAir:
        DrawLook(id, kHover);
        // Plays without preparing, so it depends on a dump from earlier; the comparison must
        // return 0 before play starts.
        if (RangeIsPlayable() && CheckPlayRangeAgainstDump() == 0)
            PlaySource();
        break;
    case kPlayResolution:
        DrawLook(id, kHover);
        OpenPlayResolutionDialog();
        break;
    case kDumpFile:
        DrawLook(id, kHover);
        ChooseDumpFile();
        break;
    default:
        break;
    }
}

// A press on a button: the selected button of a pair takes none.
void PressItem(int id) {
    PressedItem = 0;
    if (id < kCurrent || id > kMouseItemCount)
        return;
    const int pair = PairOf(id);
    if (pair >= 0 && Selected[pair] == id)
        return;
    PressedItem = id;
    LeftPressed = 0;
    // While a button of a pair is held, its chosen partner looks released. Only the looks change
    // here; Selected moves in ClickItem, so a release elsewhere can still undo the press.
    if (pair >= 0)
        DrawLook(Selected[pair], kNormal);
    DrawLook(id, kPressed);
}

// The pressed button's look as the pointer leaves it (on 0) or comes back (on 1).
void TrackPress(int on) {
    const int pair = PairOf(PressedItem);
    if (on) {
        if (pair >= 0)
            DrawLook(Selected[pair], kNormal);
        DrawLook(PressedItem, kPressed);
    } else {
        DrawLook(PressedItem, kNormal);
        if (pair >= 0)
            DrawLook(Selected[pair], kPressed);
    }
}

void ReleaseItem(int id) {
    const int pressed = PressedItem;
    // Cleared before ClickItem, so mouse handling that runs during a dialog or play finds no press
    // still pending.
    PressedItem = 0;
    if (!pressed)
        return;
    if (id != pressed) {
        // If no mouse move reported the pointer leaving, the looks of the press are still on
        // screen and must be undone here. Otherwise TrackPress has done so already.
        if (!LeftPressed)
            TrackPress(0);
        if (id >= kCurrent && id <= kMouseItemCount && !IsSelected(id))
            DrawLook(id, kHover);
        return;
    }
    ClickItem(id);
}

int HitItem(int x, int y) {
    return HitTestButtons(Items, x, y, kItemCount, 1);
}

void SetHover(HWND window, int id) {
    if (id == HoverItem)
        return;
    if (HoverItem && !IsSelected(HoverItem))
        DrawLook(HoverItem, kNormal);
    // Fields and bars can be recorded as the hovered item as well, but they end the panel's hover
    // and have no look of their own.
    if (id && id <= kMouseItemCount) {
        TakePanelHover(window);
        if (!IsSelected(id))
            DrawLook(id, kHover);
    } else {
        ReleasePanelHover(window);
    }
    HoverItem = id;
}

void EndHover() {
    // A button that is held down keeps its look, which belongs to TrackPress and ReleaseItem until
    // the press ends.
    if (HoverItem && HoverItem != PressedItem && !IsSelected(HoverItem))
        DrawLook(HoverItem, kNormal);
    HoverItem = 0;
}

void OnMouseMove(HWND window, WPARAM keys, int x, int y) {
    ClearHotObject();
    HWND focus = GetFocus();
    // The panel takes the focus as the pointer moves over it, but not from one of its own fields,
    // where that would end the typing and apply the text.
    if (FieldIndex(focus) < 0 && focus != window)
        SetFocus(window);
    // Windows can send a mouse move without any movement; such repeats change nothing here.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = HitItem(x, y);
    if ((keys & MK_LBUTTON) && !DragPanel(window, &DragAnchor, x, y)) {
        if (!PressedItem)
            return;
        const int on = id == PressedItem;
        // The two values are equal only when the pointer has crossed the button's edge. Inside, on
        // is 1 and LeftPressed 0; after leaving, on is 0 and LeftPressed still 0, so they match
        // and the look changes once.
        if (on == LeftPressed) {
            LeftPressed = !on;
            TrackPress(on);
        }
        return;
    }
    if (!(keys & MK_LBUTTON))
        SetHover(window, id);
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    const int id = HitItem(x, y);
    // Anything that isn't a button, including the area of the fields and bars where the panel
    // itself gets the click, starts a drag of the panel.
    if (id < kCurrent || id > kMouseItemCount) {
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    PressItem(id);
    // PressItem refuses the button already chosen in a pair, and then there is no release to wait
    // for. Otherwise the capture makes sure the release arrives even outside the panel.
    if (PressedItem)
        SetCapture(window);
}

void OnButtonUp(int x, int y) {
    if (PressedItem)
        ReleaseCapture();
    const int id = HitItem(x, y);
    // A release that ends a panel drag must not count as a click.
    if (EndPanelDrag())
        PressedItem = 0;
    else
        ReleaseItem(id);
    ClearPendingModes();
}

void OnScroll(HWND bar, WORD code, WORD thumb) {
    // The index serves as the field number too: 0 is From and 1 is To. The test for a null bar
    // keeps a message without a control from matching a handle that is still zero.
    const int index = bar && bar == Bars[0] ? 0 : bar && bar == Bars[1] ? 1 : -1;
    if (index < 0)
        return;
    // The step for a page scroll is a tenth of the document, but at least RangeFirst: with a range
    // from page 1, 50 pages give 5 and 8 pages give 1. RangeFirst is 1 or more, so the step is
    // never 0.
    const int page = std::max(DocumentPageCount() / 10, RangeFirst);
    int value = 0;
    if (ScrollBarRequest(code, GetScrollPos(bar, SB_CTL), page, Word(thumb), &value))
        SetOnAirFieldValue(index, value);
}

void OnSpin(HWND spin) {
    // Each click arrives twice: the first of the pair acts.
    SpinPairing ^= 1;
    if (!SpinPairing)
        return;
    for (int i = 0; i < 3; ++i)
        if (Spins[i] && Spins[i] == spin)
            ApplyField(kOnAirRepeatCount + i);
}

// The next field after field that can take the focus.
int NextField(int field) {
    // Goes round past the last field and skips disabled ones, such as the repeat count while
    // FOREVER is chosen. The last step comes back to the field itself, so the search ends even if
    // no other can take the focus.
    for (int step = 1; step <= kOnAirFieldCount; ++step) {
        const int next = (field + step) % kOnAirFieldCount;
        if (Fields[next] && IsWindowEnabled(Fields[next]))
            return next;
    }
    return field;
}

// Replaces the edit controls' own procedure. A break passes the message on to EditProc at the end;
// a return keeps it from the control.
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldIndex(window);
    switch (message) {
    case WM_SETFOCUS:
        FocusField = field;
        break;
    case WM_KILLFOCUS:
        if (FocusField == field) {
            // Cleared before the value is applied, so a second loss of focus doesn't apply it
            // again.
            FocusField = -1;
            ApplyField(field);
        }
        break;
    case WM_LBUTTONDOWN:
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        // While a number is being dragged the field keeps the mouse; only without a drag may the
        // canvas claim the message.
        if (Drag.field < 0 && ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        // The change is added to the number now in the field, and the limits are applied
        // afterwards: 12 and a change of 3 give 15, or the last page if that is lower.
        if (const int delta = TrackFieldDrag(&Drag, field, message, wParam, lParam))
            SetOnAirFieldValue(field, ReadField(field) + delta);
        break;
    case WM_LBUTTONUP:
        if (Drag.field < 0 && ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        ClearPendingModes();
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            const int next = NextField(field);
            if (Fields[next]) {
                // Moving the focus sends this field WM_KILLFOCUS, which applies what was typed.
                // The next field's text is then selected whole, so typing replaces it.
                SetFocus(Fields[next]);
                SendMessageA(Fields[next], EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            ApplyField(field);
            return 0;
        }
        if (wParam == '-') {
            const LRESULT r = CallWindowProcA(EditProc, window, message, wParam, lParam);
            SetTimer(window, 100, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // The flag must surround just this call: it keeps SetOnAirFieldValue from rewriting
            // the text under the caret. A number out of range is stored limited but stays as typed
            // until Enter or the loss of focus writes it back.
            Typed = 1;
            ApplyField(field);
            Typed = 0;
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // The caret keys and Delete edit the number; the rest are the canvas's (F1: help).
        if ((message == WM_KEYDOWN || message == WM_KEYUP) &&
            (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_DELETE || wParam == VK_HOME ||
             wParam == VK_END) &&
            !PlayingFlag)
            break;
        // Keys handed on here don't reach the edit control. During play that includes the caret
        // keys and Delete.
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

void PaintPanel(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawPanelBitmap(dc, "ONAIR\\FROMTO.BMP", 10, 191);
    DrawPanelBitmap(dc, "ONAIR\\MODE.BMP", 8, 500);
    DrawPanelBitmap(dc, "ONAIR\\REPEATCNT.BMP", 8, 392);
    DrawPanelBitmap(dc, "ONAIR\\REPEAT.BMP", 34, 438);
    DrawPanelBitmap(dc, "ONAIR\\DELAY.BMP", 160, 438);
    DrawPanelBitmap(dc, "ONAIR\\ADJUST.BMP", 52, 336);
    for (int id : {kFromBar, kToBar}) {
        const ButtonEntry &row = Row(id);
        DrawRaisedFrameOnDc(dc, row.x, row.y, row.width, row.height, 3);
    }
    EndPaint(window, &ps);
    // From here on the drawing goes to the window itself, not to the paint context, and has to
    // follow the background, which would otherwise cover it.
    DrawLook(kDumpFile, kNormal);
    DrawPanelTitleTab(window, "ONAIR\\PLAYT.BMP");
    SyncOnAirButtons(window);
}

LRESULT CALLBACK OnAirWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        PaintPanel(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnMouseMove(window, wParam, Word(LOWORD(lParam)), Word(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnButtonDown(window, Word(LOWORD(lParam)), Word(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnButtonUp(Word(LOWORD(lParam)), Word(HIWORD(lParam)));
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_KILLFOCUS:
        EndHover();
        break;
    case kPanelHoverEnd:
        EndHover();
        if (Tooltip)
            EndTooltipHover(Tooltip);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_HSCROLL:
        OnScroll(HWND(lParam), LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnSpin(HWND(lParam));
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleBarKey(message, wParam, lParam, kHelpContext);
    case WM_DESTROY:
        // The handles are cleared so that later calls skip the controls, and the mouse and focus
        // state so that a new panel starts without a press or drag. The range, the choices and
        // RememberedCount are not touched.
        if (window == Panel) {
            Panel = Tooltip = 0;
            for (HWND &f : Fields)
                f = 0;
            for (HWND &s : Spins)
                s = 0;
            Bars[0] = Bars[1] = 0;
            PressedItem = HoverItem = LeftPressed = 0;
            FocusField = -1;
            Drag = {-1, {0, 0}};
            SpinPairing = Typed = 0;
            LastPoint = {-1, -1};
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CreateControls(HINSTANCE instance) {
    for (int i = 0; i < kOnAirFieldCount; ++i) {
        const ButtonEntry &row = Row(kFirstFieldId + i);
        Fields[i] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "",
                                    WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_NUMBER, row.x, row.y, row.width,
                                    row.height, Panel, HMENU(INT_PTR(kFirstFieldId + i)), instance, nullptr);
        if (!Fields[i])
            continue;
        // The fields share one window class, so the procedure taken from the first serves them
        // all. It is stored right after the exchange because FieldProc passes messages on to it.
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        if (!EditProc)
            EditProc = old;
    }
    const int ranges[3][3] = {
        {1, kMaxRepeatCount, 1}, {0, kMaxRepeatDelay, 0}, {-kAdjustLimit, kAdjustLimit, 0}};
    for (int i = 0; i < 3; ++i) {
        Spins[i] = CreateWindowExA(0, UPDOWN_CLASSA, "",
                                   WS_CHILD | WS_VISIBLE | WS_BORDER | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0,
                                   16, 20, Panel, HMENU(INT_PTR(kFirstSpinId + i)), instance, nullptr);
        if (!Spins[i])
            continue;
        SendMessageA(Spins[i], UDM_SETBUDDY, WPARAM(Fields[kOnAirRepeatCount + i]), 0);
        // The range has to come before the first position: a spin confines its position to its
        // range, and its default range is narrower than these limits.
        SendMessageA(Spins[i], UDM_SETRANGE32, WPARAM(ranges[i][0]), LPARAM(ranges[i][1]));
        // Spin i belongs to field kOnAirRepeatCount + i, the same pairing that OnSpin and
        // WriteField use.
        WriteField(kOnAirRepeatCount + i, ranges[i][2]);
    }
    for (int i = 0; i < 2; ++i) {
        const ButtonEntry &row = Row(kFromBar + i);
        Bars[i] =
            CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, row.x, row.y, row.width,
                            row.height, Panel, HMENU(INT_PTR(kFromBar + i)), instance, nullptr);
    }
    if (Fields[kOnAirAdjust])
        EnableWindow(Fields[kOnAirAdjust], FALSE);
    if (Spins[2])
        EnableWindow(Spins[2], FALSE);
    // The controls show the range already held, which may have been set while no panel existed.
    SetBarsRange(RangeFirst, RangeFirst + RangeCount - 1);
    SetBar(0, PlayRangeFrom);
    SetBar(1, PlayRangeTo);
    WriteField(kOnAirFrom, PlayRangeFrom);
    WriteField(kOnAirTo, PlayRangeTo);
}

} // namespace

// ---- Values --------------------------------------------------------------------------------
int SetOnAirFieldValue(int field, int value) {
    // A count of 0 is treated as 1, so the last page is never below the first and std::clamp gets
    // valid limits.
    const int last = RangeFirst + std::max(RangeCount, 1) - 1;
    switch (field) {
    case kOnAirFrom:
        value = std::clamp(value, RangeFirst, last);
        PlayRangeFrom = value;
        SetBar(0, value);
        // From pushes To ahead of it: with 3 to 5 chosen, a From of 8 gives 8 to 8. SetOnAirToPage
        // is called directly, since the value is already within the limits and StoreRange below
        // saves both ends.
        if (value > PlayRangeTo)
            SetOnAirToPage(value);
        StoreRange();
        break;
    case kOnAirTo:
        value = std::clamp(value, RangeFirst, last);
        PlayRangeTo = value;
        SetBar(1, value);
        if (value < PlayRangeFrom)
            SetOnAirFromPage(value);
        StoreRange();
        break;
    case kOnAirRepeatCount:
        // A count above the limit means forever: 1001 or more chooses FOREVER, which stores its
        // own mark, and 1000 is kept as the number to remember.
        if (value > kMaxRepeatCount) {
            // As if FOREVER were pressed and released; a press on it while chosen does nothing.
            if (Selected[2] != kForever)
                SelectRepeatForever();
            value = kMaxRepeatCount;
        } else if (value < 1) {
            value = 1;
            DocumentPlaySettings.repeatCount = 1;
        } else {
            DocumentPlaySettings.repeatCount = static_cast<uint16_t>(value);
        }
        RememberedCount = value;
        break;
    case kOnAirRepeatDelay:
        value = std::clamp(value, 0, kMaxRepeatDelay);
        DocumentPlaySettings.repeatParam = static_cast<uint16_t>(value);
        break;
    case kOnAirAdjust:
        value = std::clamp(value, -kAdjustLimit, kAdjustLimit);
        AdjustValue = value;
        break;
    default:
        return value;
    }
    // The limited value replaces the text, so an entry out of range is corrected in view, except
    // while the user is still typing.
    if (!Typed)
        WriteField(field, value);
    return value;
}

// ---- What the rest of the program calls ----------------------------------------------------
void ResetOnAirOptions() {
    // The old choices are unmarked through Selected before it is overwritten; afterwards nothing
    // would tell which rows still hold a 1.
    for (int pair = 0; pair < 3; ++pair)
        Items[Selected[pair] - 1].state = 0;
    Selected[0] = kCurrent;
    Selected[1] = kAuto;
    Selected[2] = kCount;
    for (int id : {kCurrent, kAuto, kCount})
        Items[id - 1].state = 1;
    // COUNT is chosen again: its field takes typing again.
    EnableRepeatCount(1);
    // Written straight to the control, so only the panel's display and RememberedCount change; the
    // count in DocumentPlaySettings stays as it is.
    WriteField(kOnAirRepeatCount, 1);
    RememberedCount = 1;
    for (int id = kCurrent; id <= kCount; ++id)
        DrawRest(id);
}

// For a source whose pages count from 1, and chooses all of them. SetRange is the counterpart for
// a dump that starts at another page.
void SetOnAirPageRange(int pageCount) {
    RangeFirst = 1;
    RangeCount = pageCount;
    SetBarsRange(1, pageCount);
    SetOnAirFromPage(1);
    SetOnAirToPage(pageCount);
    StoreRange();
}

int GetOnAirFromPage() {
    return PlayRangeFrom;
}

int GetOnAirToPage() {
    return PlayRangeTo;
}

// Takes the page as given: it neither limits it, nor moves To, nor copies it to
// DocumentPlaySettings. Callers that change the range follow it with StoreRange.
void SetOnAirFromPage(int page) {
    PlayRangeFrom = page;
    SetBar(0, page);
    WriteField(kOnAirFrom, page);
}

void SetOnAirToPage(int page) {
    PlayRangeTo = page;
    SetBar(1, page);
    WriteField(kOnAirTo, page);
}

// Before play: the live control panel's page position spans the range, at its first page.
void SetOnAirPageScroll(int from, int to) {
    SetOAControlPageRange(from, to);
}

void SyncOnAirButtons(HWND panel) {
    const int advance = ManualAdvance == 1 ? kManual : kAuto;
    // Brings the pair in line with ManualAdvance, which can change without a click here. It comes
    // before the window test, so the choice is right even when nothing can be drawn.
    if (Selected[1] != advance) {
        Items[Selected[1] - 1].state = 0;
        Selected[1] = advance;
        Items[advance - 1].state = 1;
    }
    if (!panel || panel != Panel)
        return;
    for (int id = kCurrent; id <= kPlayResolution; ++id)
        DrawLook(id, IsSelected(id) ? kPressed : kNormal);
}

// Here entry counts from 0, one less than the item's id: the dump field, id 11, is entry 10.
void DrawOnAirDumpFileName(HWND panel, int entry, int state) {
    if (!panel || !IsWindow(panel) || entry < 0 || entry >= kItemCount)
        return;
    char caption[256];
    const char *name = MultiFileMode ? PlayListDumpPath : PlayDumpPath;
    std::snprintf(caption, sizeof caption, "%s", name[0] ? name : "File does not exist!");
    ShortenPathForDisplay(caption, 28);
    DrawCaptionedButton(panel, Items, entry, caption, state, 1);
}

int PrepareMultiFilePlay() {
    // As if MULTI were pressed and released; a press on it while chosen does nothing.
    PressItem(kMulti);
    ReleaseItem(kMulti);
    // If MULTI was chosen already, the press and release did nothing and the list is simply
    // prepared. If the list has no pages, MultiFileMode stays 0 and so does the result.
    return MultiFileMode ? PreparePlayFilesFromList() : 0;
}

void RegisterOnAirWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = OnAirWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "OnAirWnd";
    RegisterClassA(&wc);
}

HWND CreateOnAirWnd(HINSTANCE instance, HWND mainWindow) {
    // Created without WS_VISIBLE, so it stays hidden until something shows it.
    Panel = CreateWindowExA(0, "OnAirWnd", "OnAirWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    PressedItem = HoverItem = 0;
    RangeFirst = 1;
    CreateControls(instance);
    // Follows CreateControls, because it enables the repeat count and writes its first number into
    // the field.
    ResetOnAirOptions();
    Tooltip = CreateBarTooltip(Panel);
    // Tips cover ids 1 to 11, the items that react to the mouse; their texts are numbered from 0,
    // hence id - 1.
    for (int id = kCurrent; id <= kDumpFile; ++id)
        AddBarTool(Tooltip, Panel, Row(id), UINT(id), TooltipSlotText(kTooltipOnAir, id - 1));
    return Panel;
}

// ---- Test hooks ----------------------------------------------------------------------------
HWND OnAirWndWindow() {
    return Panel;
}

HWND OnAirWndField(int field) {
    return field >= 0 && field < kOnAirFieldCount ? Fields[field] : 0;
}

int OnAirButtonState(int id) {
    return id >= 1 && id <= kItemCount ? static_cast<int>(Row(id).state) : 0;
}

int OnAirRangeFirstPage() {
    return RangeFirst;
}

int OnAirRangePageCount() {
    return RangeCount;
}

int OnAirRememberedCount() {
    return RememberedCount;
}
