// The click-action panel ("LinkWnd"): the click action of one object with its target page or
// its program or sound block, the frame and sound the object gives while the pointer is over
// it and when it is clicked. The record is edited in place; a deep snapshot taken on opening
// puts it back on Cancel (the group action panel restores from the same snapshot). The
// frame-type list ("LinkDropBtnWnd") is a small popup registered while it is open.
#include "pages/link_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/file_dialogs.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"

// Runs one editing session on a link record. OpenLinkPanel stores the record, takes the snapshot
// and raises Open; until then Target returns null and the handlers that depend on it do nothing.
// Mouse messages are hit-tested against one button table, tracked as a press, and a completed
// press goes to Click, whose handlers write into the record and redraw what changed. Numbers from
// the field, spin control, scroll bar and field drag all meet in SetLinkPageNumber, which clamps
// and stores them. Apply and Cancel hide the panel first and call EndSession last, because that
// drops the record and frees the snapshot.
ObjectLinkRecord *LinkPanelRecord = nullptr;
// Holds its own copies of the sounds and blocks, so edits that free something in the live record
// leave these intact. ReleaseSnapshot frees them.
ObjectLinkRecord LinkPanelSnapshot{};

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 522;
constexpr int kPanelX = 730;
constexpr int kPanelY = 200;
constexpr int kGroupPanelY = 162;
// The group panel ends at 162 + 560 = 722, the same line as this panel's 200 + 522, so with equal
// left edge and width it covers this one.
constexpr int kGroupPanelHeight = 560;
constexpr int kClickable = kLinkClickSound; // ids 1..18 take clicks
constexpr int kSpinId = 100;
constexpr int kSpinMaximum = 9999;
constexpr int kStripCaptionLength = 28;
constexpr int kPathLineLength = 33;
constexpr int kCaptionSize = 256;
constexpr int kDropItemWidth = 80;
constexpr int kDropItemHeight = 30;
constexpr UINT_PTR kMinusTypingTimer = 100; // the field's typing timer, also for "-"
const char *const kDropClass = "LinkDropBtnWnd";
const char *const kNoProgramText = "External Program was not linked";

struct Place {
    int x, y, width, height;
};
// One row per id, in id order and in panel client pixels: row id - 1 belongs to id, so {18, 337,
// 250, 26} at index 16 is id 17. Reordering the id constants means reordering these rows too.
const Place kPlaces[kLinkButtonCount] = {
    {40, 47, 44, 34},    {94, 47, 44, 34},   {148, 47, 44, 34},  {202, 47, 44, 34},  {202, 85, 44, 34},
    {148, 85, 44, 34},   {94, 85, 44, 34},   {40, 85, 44, 34},   {82, 300, 80, 30},  {82, 386, 80, 30},
    {211, 306, 24, 24},  {211, 392, 24, 24}, {244, 306, 24, 24}, {244, 392, 24, 24}, {18, 472, 120, 30},
    {147, 472, 120, 30}, {18, 337, 250, 26}, {18, 423, 250, 26}, {54, 225, 60, 24},  {22, 260, 244, 18},
    {145, 163, 110, 83}, {18, 127, 250, 20},
};

// Picture stems of the action buttons (1..8), of Delete (13, 14), Apply and Cancel.
const char *const kActionStems[8] = {"OBJLINK\\NONE", "OBJLINK\\NEXT", "OBJLINK\\GOTO", "OBJLINK\\OBJPLAY",
                                     "OBJLINK\\END",  "OBJLINK\\EXEC", "OBJLINK\\GRP",  "OBJLINK\\SOUND"};
// Indexed by a part's dType, which is also the item number in the frame-type list.
const char *const kFrameStems[2] = {"OBJLINK\\FNONE", "OBJLINK\\NORMAL"};
const char *const kPlayStem = "COMMON\\PLAY";
const char *const kStopStem = "COMMON\\STOP";
const char *const kDeleteStem = "COMMON\\DELE";
const char *const kApplyStem = "COMMON\\APLY1";
const char *const kCancelStem = "COMMON\\CACL1";

// The values index both kSuffixes and the middle dimension of Pictures, so the three must keep the
// same order.
enum Look : int { kNormal = 0, kHover = 1, kPressed = 2 };
const char *const kSuffixes[3] = {"N.BMP", "F.BMP", "S.BMP"};

HINSTANCE Instance = 0;
HWND Panel = 0;
HWND Tooltip = 0;
HWND Field = 0;
HWND Spin = 0;
HWND Bar = 0;
HWND PathLine = 0;
HWND DropList = 0;
WNDPROC EditProc = nullptr;

// Zero-based, unlike the id-indexed arrays below. Row hides the shift, and helpers that take this
// table with an index are given id - 1.
ButtonEntry Buttons[kLinkButtonCount];
// Indexed by id (1..22); [0] unused.
int Clickable[kLinkButtonCount + 1];
// Marks the ids that should have a tooltip now. BuiltTips remembers the set the present tooltip
// window was built from, and RebuildTooltips compares the two.
int TipFlags[kLinkButtonCount + 1];
int BuiltTips[kLinkButtonCount + 1];
int TipsBuilt = 0;
// The N, F and S pictures of buttons 1..16 as they show now (Play switches to Stop and back).
char Pictures[kLinkApply + 2][3][32];

// Non-zero from OpenLinkPanel until EndSession. Target hands out the record only during that time.
int Open = 0;
EffectSet *Effects = nullptr;
// The id the mouse button went down on, 0 when there is none. It stays set while the pointer
// wanders off the button, so that a return can show the press again.
int Pressed = 0;
int Hovered = 0;
int Released = 0;
int LeftPressed = 0; // the pointer has left the pressed button
// It is 0 while the page field has the focus and -1 otherwise. Whoever applies the field because
// editing ends sets it to -1 first, so the later loss of focus does not apply the number a second
// time.
int FocusField = -1;
FieldDrag Drag = {-1, {0, 0}};
POINT DragAnchor = {0, 0};
POINT LastPoint = {-1, -1};
int SpinPairing = 0;
int Typed = 0; // the number comes from the field's typing timer: its text stays as typed

// The frame-type list: the part it edits, its pressed and hovered items.
LinkStatePart *DropPart = nullptr;
int DropPressed = -1;
int DropHover = -1;

// Expects an id from 1 to 22 and does not check it. Id 0, which means no button, must be sorted
// out by the caller.
const ButtonEntry &Row(int id) {
    return Buttons[id - 1];
}

ObjectLinkRecord *Target() {
    return Open ? LinkPanelRecord : nullptr;
}

int Action() {
    const ObjectLinkRecord *link = Target();
    return link ? int(link->up.uType) : int(LinkNone);
}

bool IsAction(int id) {
    return id >= kLinkNone && id <= kLinkSoundAction;
}

// The action button of an action value (0..7).
int ActionButton(int action) {
    static const int kButtons[8] = {kLinkNone, kLinkNext, kLinkGoto,  kLinkPlayPage,
                                    kLinkEnd,  kLinkExec, kLinkGroup, kLinkSoundAction};
    // A value outside 0..7 gives 0, which is no button's id, so a damaged action leaves no button
    // looking chosen.
    return action >= 0 && action < 8 ? kButtons[action] : 0;
}

int ChosenButton() {
    return Target() ? ActionButton(Action()) : 0;
}

// State 0 is the pointer-over (focus) part, 1 the click (down) part.
LinkStatePart *PartOf(int state) {
    ObjectLinkRecord *link = Target();
    if (!link)
        return nullptr;
    return state == 0 ? &link->focus : &link->down;
}

int PlayButtonOf(int state) {
    return state == 0 ? kLinkFocusPlay : kLinkClickPlay;
}

int StateOfButton(int id) {
    switch (id) {
    case kLinkFocusFrame:
    case kLinkFocusPlay:
    case kLinkFocusDelete:
    case kLinkFocusSound:
        return 0;
    default:
        return 1;
    }
}

// Builds the three picture names of a button: the stem COMMON\PLAY becomes COMMON\PLAYN.BMP,
// COMMON\PLAYF.BMP and COMMON\PLAYS.BMP. A name is cut at 31 characters, so a new stem has to stay
// short enough for its five-character suffix. Nothing is drawn here.
void SetStem(int id, const char *stem) {
    for (int look = 0; look < 3; ++look)
        std::snprintf(Pictures[id][look], sizeof Pictures[id][look], "%s%s", stem, kSuffixes[look]);
}

// The frame-type buttons show their part's value.
void RefreshFramePictures() {
    for (int state = 0; state < 2; ++state) {
        const LinkStatePart *part = PartOf(state);
        // Relies on the two frame ids being neighbours, focus first. Without an open record, or
        // with a dType other than 1, the first picture is used.
        SetStem(kLinkFocusFrame + state, kFrameStems[part && part->dType == 1 ? 1 : 0]);
    }
}

void ResetPictures() {
    for (int i = 0; i < 8; ++i)
        SetStem(i + 1, kActionStems[i]);
    SetStem(kLinkFocusFrame, kFrameStems[0]);
    SetStem(kLinkClickFrame, kFrameStems[0]);
    SetStem(kLinkFocusPlay, kPlayStem);
    SetStem(kLinkClickPlay, kPlayStem);
    SetStem(kLinkFocusDelete, kDeleteStem);
    SetStem(kLinkClickDelete, kDeleteStem);
    SetStem(kLinkApply, kApplyStem);
    SetStem(kLinkCancel, kCancelStem);
}

// The picture name doubles as the record of whether the button offers Stop. Comparing only the
// stem's length leaves the look suffix out of it.
bool ShowsStop(int id) {
    return std::strncmp(Pictures[id][0], kStopStem, std::strlen(kStopStem)) == 0;
}

// A drawing context on the panel for the time of one drawing.
class PanelDc {
  public:
    // With no panel window the context is null, and the destructor then has nothing to release.
    // Code that draws has to test get() first.
    PanelDc() : dc_(Panel ? GetDC(Panel) : 0) {}
    ~PanelDc() {
        if (dc_)
            ReleaseDC(Panel, dc_);
    }
    // A copy would release the same context a second time.
    PanelDc(const PanelDc &) = delete;
    PanelDc &operator=(const PanelDc &) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// The panel's own background over a row: the class colour, then the texture when there is one.
void FillWithTexture(HDC dc, const ButtonEntry &row) {
    RECT area = {row.x, row.y, row.x + row.width, row.y + row.height};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    // Without a texture the plain gray fill above is the finished background.
    if (!MenuBackgroundLightBitmap)
        return;
    HDC tileDc = CreateCompatibleDC(dc);
    if (!tileDc)
        return;
    HGDIOBJ old = SelectObject(tileDc, MenuBackgroundLightBitmap);
    TileBitmapOverRect(dc, tileDc, row.x, row.y, row.width, row.height, 0, 0);
    // The texture bitmap is shared, so the context's former bitmap goes back in before the context
    // is deleted.
    SelectObject(tileDc, old);
    DeleteDC(tileDc);
}

// ---- Sound strips -------------------------------------------------------------------------
void SoundCaption(const LinkStatePart *part, char *text, size_t size) {
    if (!text || size == 0)
        return;
    text[0] = 0;
    if (!part || !part->sound.fileName) {
        std::snprintf(text, size, "%s", "Sound is not selected.");
        return;
    }
    const HGLOBAL handle = part->sound.fileName;
    const char *name = static_cast<const char *>(GlobalLock(handle));
    if (!name) {
        std::snprintf(text, size, "%s", "load failed!");
        return;
    }
    // A name read from a file need not end inside its block.
    const size_t length = strnlen(name, std::min(GlobalSize(handle), size - 1));
    std::memcpy(text, name, length);
    // The length was capped at size - 1, so this terminator always fits: a 300-character name in a
    // 256-byte buffer keeps its first 255 characters. Shortening for display comes afterwards,
    // because it works on a terminated string.
    text[length] = 0;
    GlobalUnlock(handle);
    ShortenPathForDisplay(text, kStripCaptionLength);
}

int CaptionState(int look) {
    return look == kPressed ? kCaptionSelected : look == kHover ? kCaptionFocus : kCaptionNormal;
}

void DrawStrip(int id, int look) {
    if (!Panel)
        return;
    char caption[kCaptionSize];
    SoundCaption(PartOf(StateOfButton(id)), caption, sizeof caption);
    DrawCaptionedButton(Panel, Buttons, id - 1, caption, CaptionState(look), 2);
}

// ---- Buttons ------------------------------------------------------------------------------
// The look a button rests in: the chosen action shows S.
int RestingLook(int id) {
    return id == ChosenButton() ? kPressed : kNormal;
}

void DrawPictureOnDc(HDC dc, int id, int look) {
    // Hidden Play and Delete buttons are skipped, so a repaint leaves the panel background in
    // their place. Ids above kLinkCancel have no entry in Pictures.
    if (dc && id >= 1 && id <= kLinkCancel && Clickable[id])
        DrawButtonOnDc(&Row(id), Pictures[id][look], dc);
}

// Draws a button at once, outside of painting. Id 0 and hidden buttons are ignored, which lets
// callers pass on a chosen or pressed id without testing it.
void DrawLook(int id, int look) {
    if (!Panel || id < 1 || id > kClickable || !Clickable[id])
        return;
    // The two sound strips carry a caption and have no row in Pictures, which ends at kLinkCancel;
    // indexing it with their ids would read past the array.
    if (id >= kLinkFocusSound) {
        DrawStrip(id, look);
        return;
    }
    DrawPanelButton(&Row(id), Pictures[id][look], Panel);
}

void DrawActionButtons() {
    for (int id = kLinkNone; id <= kLinkSoundAction; ++id)
        DrawLook(id, RestingLook(id));
}

void RebuildTooltips(bool force) {
    if (!Panel)
        return;
    // Paint calls this on each repaint. Without the comparison the tooltip window would be
    // destroyed and created again every time, even though the same buttons have tips.
    if (!force && TipsBuilt && std::equal(std::begin(TipFlags), std::end(TipFlags), std::begin(BuiltTips)))
        return;
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Panel);
    if (Tooltip)
        for (int id = 1; id <= kClickable; ++id)
            if (TipFlags[id])
                AddBarTool(Tooltip, Panel, Row(id), UINT(id), TooltipSlotText(kTooltipLink, id - 1));
    // The set is recorded even when no tooltip window could be created, so the next attempt comes
    // with a change of flags or a forced rebuild.
    std::copy(std::begin(TipFlags), std::end(TipFlags), std::begin(BuiltTips));
    TipsBuilt = 1;
}

// Play and Delete of a state are there only while the state has a sound.
void ShowSoundButtons() {
    for (int state = 0; state < 2; ++state) {
        const LinkStatePart *part = PartOf(state);
        const int shown = part && part->sound.fileName ? 1 : 0;
        for (int id : {PlayButtonOf(state), kLinkFocusDelete + state}) {
            // One value drives hit testing, drawing and the tooltip, so a button that is not shown
            // cannot be clicked either.
            Clickable[id] = TipFlags[id] = shown;
            if (!Panel)
                continue;
            if (shown)
                DrawLook(id, kNormal);
            else
                EraseButtonToPanelTexture(Panel, Buttons, id - 1);
        }
    }
    // A hovered button that has just vanished is forgotten. If it came back under the pointer,
    // SetHover would otherwise take it for already highlighted and not draw it.
    if (Hovered >= kLinkFocusPlay && Hovered <= kLinkClickDelete && !Clickable[Hovered])
        Hovered = 0;
    RebuildTooltips(false);
}

// ---- Page number, stamp and path ----------------------------------------------------------
int PageCount() {
    // Never less than 1, because std::clamp in SetLinkPageNumber needs an upper bound that is not
    // below its lower bound of 1.
    return std::max(1, GetPageCount());
}

void DrawStampOnDc(HDC dc, int pageNumber) {
    const ButtonEntry &r = Row(kLinkStamp);
    PageRecord stored;
    std::memset(&stored, 0, sizeof stored);
    // The stored record as it lies in the store: its handles are not ours to free.
    const bool have = pageNumber >= 1 && pageNumber <= GetPageCount() &&
                      PageListGetPageRaw(&PageStore, &stored, pageNumber) && stored.thumbnail &&
                      GlobalSize(stored.thumbnail) >= kThumbnailBytes;
    // A block smaller than kThumbnailBytes was turned down above, since StretchDIBits would read
    // past its end. It is treated like a missing page or thumbnail, and the panel background is
    // drawn instead.
    const void *pixels = have ? GlobalLock(stored.thumbnail) : nullptr;
    if (!pixels) {
        FillWithTexture(dc, r);
        return;
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kThumbnailWidth;
    // A negative height tells GDI that the first row in memory is the top one; with a positive
    // height the stamp would appear upside down.
    bmi.bmiHeader.biHeight = -kThumbnailHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, r.x, r.y, r.width, r.height, 0, 0, kThumbnailWidth, kThumbnailHeight, pixels, &bmi,
                  DIB_RGB_COLORS, SRCCOPY);
    GlobalUnlock(stored.thumbnail);
}

void DrawBlankStampOnDc(HDC dc) {
    DrawButtonOnDc(&Row(kLinkStamp), "STAMPW.BMP", dc);
}

// The text and the spin position are set together, so the arrows step from the number that is
// shown.
void WriteFieldNumber(int value) {
    if (Field) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        SetWindowTextA(Field, text);
    }
    if (Spin)
        SendMessageA(Spin, UDM_SETPOS32, 0, LPARAM(value));
}

// Empty text or text without leading digits reads as 0, which SetLinkPageNumber then raises to 1.
int ReadField() {
    char text[16] = {};
    if (Field)
        GetWindowTextA(Field, text, sizeof text);
    return std::atoi(text);
}

void ApplyField() {
    SetLinkPageNumber(0, ReadField());
}

// A Next record holds a page too, but RefreshTargetOnDc works that one out, so the user gets no
// page controls for it.
bool HasPage(int action) {
    return action == LinkGotoPage || action == LinkPlayObject;
}

void EnablePageControls() {
    const BOOL on = HasPage(Action()) ? TRUE : FALSE;
    for (HWND w : {Field, Spin, Bar})
        if (w)
            EnableWindow(w, on);
}

void SetBarRange() {
    if (!Bar)
        return;
    // CreateControls makes the bar with the range 1..1. The real range is set on each opening, as
    // the number of pages may have changed since the last one.
    SetScrollRange(Bar, SB_CTL, 1, PageCount(), FALSE);
}

// The program's or sound's path, for the actions that own a block.
void ShowPathLine() {
    if (!PathLine)
        return;
    char text[kCaptionSize] = "";
    const ObjectLinkRecord *link = Target();
    const int action = Action();
    if (link && (action == LinkExternalProgram || action == LinkSound) && link->up.hObj) {
        LockedBlock<LinkBlock> block(link->up.hObj);
        if (block) {
            // The stored path need not be terminated within its field, so the length is bounded by
            // the field here and by the local buffer below.
            const size_t length = strnlen(block->path, sizeof block->path);
            std::memcpy(text, block->path, std::min(length, sizeof text - 1));
            text[std::min(length, sizeof text - 1)] = 0;
            ShortenPathForDisplay(text, kPathLineLength);
        }
    }
    SetWindowTextA(PathLine, text);
}

// Does more than draw: for the page actions it goes through SetLinkPageNumber, which writes the
// clamped page into the record. As Paint calls this, a repaint alone turns a target of 12 into 10
// in a ten-page document.
void RefreshTargetOnDc(HDC dc) {
    ObjectLinkRecord *link = Target();
    switch (Action()) {
    case LinkNextPage:
        // A Next record always holds the page after the one it was edited on.
        SetLinkPageNumber(0, CurrentPageNumber + 1);
        break;
    case LinkGotoPage:
    case LinkPlayObject:
        SetLinkPageNumber(0, link ? link->up.pageNum : 1);
        break;
    // The stamp is blanked but pageNum is left alone, so choosing None and then Goto brings the
    // earlier page back.
    default:
        if (dc)
            DrawBlankStampOnDc(dc);
        break;
    }
    ShowPathLine();
}

void RefreshTarget() {
    PanelDc dc;
    RefreshTargetOnDc(dc.get());
}

// Call this once uType has its final value: all three steps read it, to enable the page controls,
// refresh the page or path, and mark the chosen button.
void ActionChanged() {
    EnablePageControls();
    RefreshTarget();
    DrawActionButtons();
}

// ---- Closing ------------------------------------------------------------------------------
void CloseDropList();

void ReleaseSnapshot() {
    FreeLinkRecordSounds(&LinkPanelSnapshot);
    FreeLinkTailBlock(&LinkPanelSnapshot.up);
    FreeLinkPartBlocks(&LinkPanelSnapshot);
    // The handles are freed first, as initialising the record earlier would lose them.
    InitObjectLinkRecord(&LinkPanelSnapshot);
}

void ResetPlayButtons() {
    SetStem(kLinkFocusPlay, kPlayStem);
    SetStem(kLinkClickPlay, kPlayStem);
}

// Only the picture names go back to Play here. A caller that wants the change on the screen has to
// redraw the buttons.
void StopStateSounds() {
    StopAllSounds(1);
    ResetPlayButtons();
}

// Hides the panel and frees the cursor; the session's pointers stay for the caller.
void HidePanel() {
    CloseDropList();
    if (Panel)
        ShowWindow(Panel, SW_HIDE);
    // This has to come after CloseDropList, which confines the cursor to the panel again while the
    // session is still open.
    ConfineCursorToWindow(0);
}

// Lets go of the record without freeing it, because it belongs to the opener, and frees the
// snapshot. Cancel therefore has to copy the snapshot back before this runs.
void EndSession() {
    Open = 0;
    // The shared pointer is cleared only when it points into the record being let go. A pointer to
    // any other sound belongs to someone else and stays.
    if (EditedSoundRecord && LinkPanelRecord &&
        (EditedSoundRecord == &LinkPanelRecord->focus.sound ||
         EditedSoundRecord == &LinkPanelRecord->down.sound))
        EditedSoundRecord = nullptr;
    LinkPanelRecord = nullptr;
    Effects = nullptr;
    ReleaseSnapshot();
    Pressed = Hovered = Released = LeftPressed = 0;
    FocusField = -1;
    Drag = {-1, {0, 0}};
    SpinPairing = Typed = 0;
    LastPoint = {-1, -1};
}

// ---- Dialogs ------------------------------------------------------------------------------
// Runs the sound dialog on a sound; non-zero when one was chosen.
int RunSoundDialog(SoundRecord *sound) {
    SoundRecord *saved = EditedSoundRecord;
    // The dialog takes no sound argument and works on this shared pointer, so it is redirected for
    // the length of the call and then put back.
    EditedSoundRecord = sound;
    const int chosen = OpenSoundFileDialog(Panel, Instance);
    EditedSoundRecord = saved;
    return chosen;
}

void ChooseProgram() {
    ObjectLinkRecord *link = Target();
    if (!link)
        return;
    const int16_t previous = link->up.uType;
    // Set before the dialog opens so that the button already shows as chosen. The previous type
    // returns below if no usable path comes back.
    link->up.uType = LinkExternalProgram;
    DrawActionButtons();
    ConfineCursorToWindow(0);
    char path[256] = "";
    char filter[] = "All Files(*.*)|*.*|";
    OpenFileDialog(Panel, path, nullptr, filter, kDocumentOpenFlags, 1);
    ConfineCursorToWindow(Panel);
    // The player starts the path as stored: one that does not fit the block's field is
    // refused, never cut to another file's name.
    const size_t length = strnlen(path, sizeof path);
    // The dialog handles messages while it is open, so the session may have ended meanwhile; link
    // is then left untouched. An empty path means that no file was chosen, and a path has to be
    // shorter than the field to leave room for its terminator.
    if (!Target() || !path[0] || length >= sizeof(LinkBlock::path)) {
        if (Target())
            link->up.uType = previous;
    } else if (!SetLinkProgramBlock(link, path)) {
        link->up.uType = previous;
    }
    // Needed after a refusal too, because the buttons were drawn with the program action chosen.
    ActionChanged();
}

void ChooseSoundAction() {
    ObjectLinkRecord *link = Target();
    if (!link)
        return;
    const int16_t previous = link->up.uType;
    link->up.uType = LinkSound;
    DrawActionButtons();
    StopStateSounds();
    ConfineCursorToWindow(0);
    // The dialog fills a local sound instead of the record, so cancelling it leaves the record's
    // present block as it was.
    SoundRecord chosen;
    InitSoundRecord(&chosen);
    const int picked = RunSoundDialog(&chosen);
    ConfineCursorToWindow(Panel);
    // The tests run from left to right: SetLinkSoundBlock is reached only when a sound was picked
    // and has a name. If any of them fails, the old action type returns, provided the session is
    // still open.
    if (Target() && (!picked || !chosen.fileName || !SetLinkSoundBlock(link, &chosen)))
        link->up.uType = previous;
    // The block holds its own copy of the sound.
    FreeSound(&chosen);
    ActionChanged();
}

void ChooseStateSound(int state) {
    LinkStatePart *part = PartOf(state);
    if (!part)
        return;
    // Playback stops before the dialog opens, since the dialog may replace the very sound record
    // the engine was given.
    StopStateSounds();
    ConfineCursorToWindow(0);
    // Here the dialog edits the record's own sound, so its result is not needed. ShowSoundButtons
    // reads the outcome from the file name afterwards.
    RunSoundDialog(&part->sound);
    ConfineCursorToWindow(Panel);
    ShowSoundButtons();
    DrawStrip(kLinkFocusSound + state, kNormal);
}

void OpenGroupPanel() {
    ObjectLinkRecord *link = Target();
    if (!link)
        return;
    link->up.uType = LinkGroup;
    ActionChanged();
    ConfineCursorToWindow(0);
    HWND group = PanelWindows[kPanelObjListWnd];
    if (!group)
        return;
    // The link panel is neither hidden nor ended here: its record and snapshot stay in place for
    // as long as the group panel lies over it.
    SetWindowPos(group, HWND_TOP, kPanelX, kGroupPanelY, kWidth, kGroupPanelHeight, 0);
    ShowWindow(group, SW_SHOW);
    BringWindowToTop(group);
    InvalidateRect(group, nullptr, TRUE);
    ConfineCursorToWindow(group);
}

void ChooseNext() {
    ObjectLinkRecord *link = Target();
    if (!link)
        return;
    // With page 5 of 5 open there is no page 6 to go to, so the action type stays as it was.
    if (GetPageCount() <= CurrentPageNumber) {
        ConfineCursorToWindow(0);
        MessageBoxA(Panel, "This is the last page.", "Next page does not exist!", MB_OK);
        ConfineCursorToWindow(Panel);
        // PressButton had drawn the chosen action in its plain look, so it needs its S picture
        // back after the refusal.
        DrawActionButtons();
        return;
    }
    link->up.uType = LinkNextPage;
    ActionChanged();
}

void PlayOrStop(int id) {
    LinkStatePart *part = PartOf(id - kLinkFocusPlay);
    if (!part || !part->sound.fileName)
        return;
    // The engine starts a sound on its next tick: the Stop look counts as playing until then.
    if (ShowsStop(id) || IsSoundPlaying(&part->sound)) {
        SetStem(id, kPlayStem);
        StopSound(&part->sound);
    } else {
        // Stop shows before the start: a sound that cannot play ends at once and puts Play back.
        SetStem(id, kStopStem);
        // The id travels with the request so that the notification at the end can tell
        // LinkPanelSoundEnded which button to turn back to Play.
        PlaySoundOnce(&part->sound, SoundNotifyLinkPanel, id);
    }
    // The click has just ended on this button, so the pointer is still over it.
    DrawLook(id, kHover);
}

// Delete releases the name at once: the snapshot holds its own copy, so Cancel neither
// finds it missing nor frees it twice.
void DeleteStateSound(int state) {
    LinkStatePart *part = PartOf(state);
    if (!part)
        return;
    StopStateSounds();
    FreeSound(&part->sound);
    InitSoundRecord(&part->sound);
    DrawStrip(kLinkFocusSound + state, kNormal);
    ShowSoundButtons();
    DrawActionButtons();
}

// ---- Frame-type list ----------------------------------------------------------------------
ButtonEntry DropItem(int item) {
    // The items are stacked without a gap: item 0 starts at y 0 and item 1 at y 30, which fills
    // the 80 by 60 popup.
    return ButtonEntry{0, 0, 0, item * kDropItemHeight, kDropItemWidth, kDropItemHeight, 0};
}

int DropItemAt(int x, int y) {
    for (int item = 0; item < 2; ++item) {
        const ButtonEntry row = DropItem(item);
        if (PointInButtonRect(x, y, &row))
            return item;
    }
    return -1;
}

int DropLookOf(int item) {
    // The pressed item and the stored one share the S picture, so pressing item 0 while item 1 is
    // stored shows both as selected until the button goes up.
    if (item == DropPressed || (DropPart && DropPart->dType == item))
        return kPressed;
    return item == DropHover ? kHover : kNormal;
}

void DrawDropItem(HDC dc, int item) {
    const ButtonEntry row = DropItem(item);
    char name[32];
    std::snprintf(name, sizeof name, "%s%s", kFrameStems[item], kSuffixes[DropLookOf(item)]);
    DrawButtonOnDc(&row, name, dc);
}

void RedrawDropItem(int item) {
    // A negative item stands for none, so the mouse handlers can pass the old and new hover items
    // without testing them.
    if (!DropList || item < 0)
        return;
    if (HDC dc = GetDC(DropList)) {
        DrawDropItem(dc, item);
        ReleaseDC(DropList, dc);
    }
}

LRESULT CALLBACK DropProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        ConfineCursorToWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        for (int item = 0; item < 2; ++item)
            DrawDropItem(dc, item);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_MOUSEMOVE: {
        const int item = DropItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        if (item != DropHover) {
            const int old = DropHover;
            DropHover = item;
            RedrawDropItem(old);
            RedrawDropItem(item);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        DropPressed = DropItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        RedrawDropItem(DropPressed);
        return 0;
    case WM_LBUTTONUP: {
        const int item = DropItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        const int pressed = DropPressed;
        DropPressed = -1;
        // The choice counts only when the mouse button goes up on the item it went down on.
        // Otherwise the list stays open and the pressed item loses its pressed look.
        if (item >= 0 && item == pressed) {
            // Written before CloseDropList, which clears DropPart and then picks the frame picture
            // from the stored value.
            if (DropPart)
                DropPart->dType = static_cast<int16_t>(item);
            CloseDropList();
        } else {
            RedrawDropItem(pressed);
        }
        return 0;
    }
    case WM_RBUTTONDOWN:
        CloseDropList();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            CloseDropList();
            return 0;
        }
        break;
    case WM_DESTROY:
        // CloseDropList has already cleared DropList when it destroys the window. This covers a
        // list that is destroyed in another way, such as along with its owner.
        if (window == DropList)
            DropList = 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void OpenDropList(int id) {
    // The window class, DropPart and the hover state are shared, so there can be only one list at
    // a time.
    CloseDropList();
    LinkStatePart *part = PartOf(StateOfButton(id));
    if (!part || !Panel)
        return;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DropProc;
    wc.hInstance = Instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kDropClass;
    RegisterClassA(&wc);
    DropPart = part;
    DropPressed = DropHover = -1;
    // Places the list directly below the button: one at (82, 300) gets its list at (82, 330) in
    // panel coordinates. A popup is positioned in screen coordinates, hence the conversion that
    // follows.
    POINT corner = {Row(id).x, Row(id).y + kDropItemHeight};
    ClientToScreen(Panel, &corner);
    ConfineCursorToWindow(0);
    DropList = CreateWindowExA(0, kDropClass, kDropClass, WS_POPUP, corner.x, corner.y, kDropItemWidth,
                               2 * kDropItemHeight, Panel, 0, Instance, nullptr);
    // Undoes the registration, the part and the cursor release, so a failed opening leaves the
    // panel usable and the next attempt starts afresh.
    if (!DropList) {
        UnregisterClassA(kDropClass, Instance);
        DropPart = nullptr;
        ConfineCursorToWindow(Panel);
        return;
    }
    ShowWindow(DropList, SW_SHOW);
    SetFocus(DropList);
    ConfineCursorToWindow(DropList);
}

void CloseDropList() {
    if (!DropList)
        return;
    HWND list = DropList;
    // Cleared before DestroyWindow, because destroying sends messages at once. A nested call to
    // this function then returns at its first test instead of destroying the window twice.
    DropList = 0;
    DropPart = nullptr;
    DropPressed = DropHover = -1;
    ConfineCursorToWindow(0);
    if (Open && Panel)
        ConfineCursorToWindow(Panel);
    DestroyWindow(list);
    // Windows unregisters a class only when no window of it is left, so this follows the
    // destruction. OpenDropList registers it again each time.
    UnregisterClassA(kDropClass, Instance);
    if (Panel) {
        // Picks up the value chosen in the list before the two frame buttons are repainted.
        RefreshFramePictures();
        for (int id : {kLinkFocusFrame, kLinkClickFrame}) {
            const ButtonEntry &r = Row(id);
            RECT area = {r.x, r.y, r.x + r.width + 1, r.y + r.height + 1};
            InvalidateRect(Panel, &area, FALSE);
        }
        SetFocus(Panel);
    }
}

// ---- Clicks -------------------------------------------------------------------------------
void Click(int id) {
    ObjectLinkRecord *link = Target();
    if (!link)
        return;
    switch (id) {
    case kLinkNone:
    case kLinkPlayPage:
    case kLinkEnd:
        link->up.uType = id == kLinkNone ? LinkNone : id == kLinkPlayPage ? LinkPlayObject : LinkExit;
        ActionChanged();
        break;
    case kLinkNext:
        ChooseNext();
        break;
    case kLinkGoto:
        link->up.uType = LinkGotoPage;
        ActionChanged();
        break;
    case kLinkExec:
        ChooseProgram();
        break;
    case kLinkGroup:
        OpenGroupPanel();
        break;
    case kLinkSoundAction:
        ChooseSoundAction();
        break;
    case kLinkFocusFrame:
    case kLinkClickFrame:
        DrawLook(id, kNormal);
        OpenDropList(id);
        break;
    case kLinkFocusPlay:
    case kLinkClickPlay:
        PlayOrStop(id);
        break;
    case kLinkFocusDelete:
    case kLinkClickDelete:
        DeleteStateSound(id - kLinkFocusDelete);
        break;
    case kLinkApply:
        // Apply and Cancel both end the session, so nothing after these calls may use link.
        LinkPanelApply();
        break;
    case kLinkCancel:
        LinkPanelCancel();
        break;
    case kLinkFocusSound:
    case kLinkClickSound:
        DrawStrip(id, kNormal);
        ChooseStateSound(id - kLinkFocusSound);
        break;
    default:
        break;
    }
}

void PressButton(int id) {
    Pressed = id;
    LeftPressed = 0;
    const int chosen = ChosenButton();
    // Only one action should look selected. While another action button is held down, the chosen
    // one drops to its plain look, and TrackPress restores it if the pointer leaves.
    if (IsAction(id) && chosen && chosen != id)
        DrawLook(chosen, kNormal);
    DrawLook(id, kPressed);
}

// The pressed button's look as the pointer leaves it (on 0) or comes back (on 1).
void TrackPress(int on) {
    const int chosen = ChosenButton();
    if (on) {
        if (IsAction(Pressed) && chosen && chosen != Pressed)
            DrawLook(chosen, kNormal);
        DrawLook(Pressed, kPressed);
    } else {
        // An action button left while pressed returns to S if it is the chosen one and to N
        // otherwise.
        DrawLook(Pressed, RestingLook(Pressed));
        if (IsAction(Pressed) && chosen && chosen != Pressed)
            DrawLook(chosen, kPressed);
    }
}

void ReleaseButton(int id) {
    const int pressed = Pressed;
    Pressed = 0;
    Released = id;
    if (!pressed)
        return;
    // Letting go over a different button, or over none, cancels the click.
    if (id != pressed) {
        // No mouse move had reported the pointer leaving, so the pressed look is taken back here.
        if (!LeftPressed)
            TrackPress(0);
        if (id && id != ChosenButton())
            DrawLook(id, kHover);
        Hovered = id;
        return;
    }
    // Forgetting the hover lets the next mouse move highlight the button again. The resting look
    // is drawn before Click, since Click may hide the panel or open a dialog.
    Hovered = 0;
    DrawLook(id, RestingLook(id));
    Click(id);
}

void SetHover(HWND window, int id) {
    if (id == Hovered)
        return;
    if (Hovered)
        DrawLook(Hovered, RestingLook(Hovered));
    if (id) {
        TakePanelHover(window);
        // The chosen action keeps its S picture under the pointer; a highlight would hide which
        // action is set.
        if (id != ChosenButton())
            DrawLook(id, kHover);
    } else {
        ReleasePanelHover(window);
    }
    Hovered = id;
}

void EndHover() {
    // A button still held down keeps its look, which TrackPress and ReleaseButton look after.
    if (Hovered && Hovered != Pressed)
        DrawLook(Hovered, RestingLook(Hovered));
    Hovered = 0;
}

void OnMouseMove(HWND window, WPARAM keys, int x, int y) {
    // The frame-type list holds the keyboard (for Esc) and the pointer while it is open.
    if (DropList)
        return;
    HWND focus = GetFocus();
    // The panel takes the focus so that Esc reaches it, but not from its own page field, where a
    // number may be half typed.
    if (focus != Field && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    // Windows can send a mouse move although the pointer has not moved; such a repeat is dropped.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = LinkPanelHitTest(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (keys & MK_LBUTTON) {
        if (!Pressed)
            return;
        const int on = id == Pressed;
        // While nothing changes, LeftPressed is the opposite of on. Equal values mean that the
        // pointer has just crossed the button's edge: 0 and 0 on leaving, 1 and 1 on coming back.
        // The button is thus redrawn once per crossing and not on every move.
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
    const int id = LinkPanelHitTest(x, y);
    // A press beside the buttons starts moving the panel instead.
    if (!id) {
        Pressed = 0;
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    PressButton(id);
    // With the mouse captured, the release arrives even outside the panel, so Pressed cannot stay
    // set.
    SetCapture(window);
}

void OnButtonUp(HWND window, int x, int y) {
    EndPlacementModes();
    // The capture goes before ReleaseButton runs, since the click may open a dialog that needs the
    // mouse.
    if (GetCapture() == window)
        ReleaseCapture();
    // The end of a panel move is not a click, even if a button lies under the pointer.
    if (EndPanelDrag()) {
        Pressed = 0;
        return;
    }
    ReleaseButton(LinkPanelHitTest(x, y));
}

void OnScroll(WORD code, WORD thumb) {
    if (!Bar)
        return;
    const int count = PageCount();
    int value = 0;
    // A page step is a tenth of the document: 4 pages out of 45. Below 10 pages the division gives
    // 0, which is raised to 1 so that the bar still moves.
    if (ScrollBarRequest(code, GetScrollPos(Bar, SB_CTL), std::max(1, count / 10), CanvasPointWord(thumb),
                         &value))
        SetLinkPageNumber(0, value);
}

void OnSpin(HWND spin) {
    if (!Spin || spin != Spin)
        return;
    // Each step arrives twice: the first of the pair acts.
    SpinPairing ^= 1;
    // UDS_SETBUDDYINT makes the spin control write its new number into the field, so it is read
    // from there.
    if (SpinPairing)
        ApplyField();
}

void OnEsc() {
    LinkPanelCancel();
    EscConsumed = 1;
    BreakPending = 0;
}

LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        TrackFieldDrag(&Drag, 0, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        // The drag yields a change, not a page, so it is added to the number in the field; the sum
        // is clamped like any other input.
        if (const int delta = TrackFieldDrag(&Drag, 0, message, wParam, lParam))
            SetLinkPageNumber(0, ReadField() + delta);
        break;
    case WM_LBUTTONUP:
        TrackFieldDrag(&Drag, 0, message, wParam, lParam);
        EndPlacementModes();
        ClearPendingModes();
        break;
    // Swallowed so that the edit control does not bring up its own context menu.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 0;
    case WM_SETFOCUS:
        FocusField = 0;
        break;
    case WM_KILLFOCUS:
        // Cancel also sends this message by hand, and Apply clears FocusField beforehand, so the
        // test keeps one edit from being applied twice.
        if (FocusField >= 0) {
            FocusField = -1;
            ApplyField();
        }
        break;
    case WM_CHAR:
        // Tab selects the whole number for overtyping and is not passed on as a character.
        if (wParam == VK_TAB) {
            SendMessageA(window, EM_SETSEL, 0, -1);
            return 0;
        }
        if (wParam == VK_RETURN) {
            ApplyField();
            return 0;
        }
        if (wParam == '-') {
            const LRESULT r = CallWindowProcA(EditProc, window, message, wParam, lParam);
            // The edit control has handled the character by now; the timer then applies the
            // field's contents shortly afterwards, as it does for digits.
            SetTimer(window, kMinusTypingTimer, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // Keeps SetLinkPageNumber from rewriting the text under the caret. In a ten-page
            // document, typing 12 stores 10 but leaves 12 in the field; Enter or the loss of focus
            // then applies it again and writes 10.
            Typed = 1;
            ApplyField();
            Typed = 0;
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            OnEsc();
            return 0;
        }
        [[fallthrough]];
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Keys go to the canvas as well as to the field, so the canvas still sees them while the
        // field has the focus. Esc has already returned above, and nothing is passed on during
        // playback.
        if (EditCanvasWindow && !PlayingFlag)
            SendMessageA(EditCanvasWindow, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

void Paint(HWND window) {
    RefreshFramePictures();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawPanelBitmap(dc, "OBJLINK\\OBJLINK.BMP", 84, 14);
    DrawPanelBitmap(dc, "OBJLINK\\FOCUS.BMP", 15, 307);
    DrawPanelBitmap(dc, "OBJLINK\\CLICK.BMP", 19, 391);
    DrawPanelBitmap(dc, "PGCT\\PAGENO.BMP", 51, 205);
    for (int id : {kLinkPageBar, kLinkStamp}) {
        const ButtonEntry &r = Row(id);
        DrawRaisedFrameOnDc(dc, r.x, r.y, r.width, r.height, 3);
    }
    if (Field && GetFocus() != Field) {
        const ObjectLinkRecord *link = Target();
        // A record whose page is still 0 shows 1, the lowest page the panel accepts.
        const int page = link && link->up.pageNum ? link->up.pageNum : 1;
        char text[16];
        std::snprintf(text, sizeof text, "%d", page);
        SetWindowTextA(Field, text);
    }
    RefreshTargetOnDc(dc);
    for (int id = kLinkNone; id <= kLinkCancel; ++id)
        DrawPictureOnDc(dc, id, id == Hovered && id != ChosenButton() ? kHover : RestingLook(id));
    EndPaint(window, &ps);
    // The strips are drawn through the window and not through the paint context, so they wait
    // until painting has ended.
    for (int id : {kLinkFocusSound, kLinkClickSound})
        DrawStrip(id, id == Hovered ? kHover : kNormal);
    RebuildTooltips(false);
}

void CreateControls(HWND window) {
    const ButtonEntry &field = Row(kLinkPageField);
    Field = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "1", WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_NUMBER,
                            field.x, field.y, field.width, field.height, window,
                            HMENU(INT_PTR(kLinkPageField)), Instance, nullptr);
    if (Field) {
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        // Kept from the first creation on. FieldProc needs it for each message it does not consume
        // itself.
        if (!EditProc)
            EditProc = old;
        Spin = CreateWindowExA(0, UPDOWN_CLASSA, "",
                               WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0,
                               16, field.height, window, HMENU(INT_PTR(kSpinId)), Instance, nullptr);
        if (Spin) {
            // Linking the two also places the spin control: UDS_ALIGNRIGHT sets it against the
            // field's right edge, so the position given at creation does not matter.
            SendMessageA(Spin, UDM_SETBUDDY, WPARAM(Field), 0);
            // The upper limit is fixed and may exceed the document, since SetLinkPageNumber cuts
            // the number to the page count.
            SendMessageA(Spin, UDM_SETRANGE32, 1, kSpinMaximum);
            SendMessageA(Spin, UDM_SETPOS32, 0, 1);
        }
    }
    const ButtonEntry &path = Row(kLinkPathLine);
    PathLine =
        CreateWindowExA(WS_EX_CLIENTEDGE, WC_STATICA, kNoProgramText, WS_CHILD | WS_VISIBLE, path.x, path.y,
                        path.width, path.height, window, HMENU(INT_PTR(kLinkPathLine)), Instance, nullptr);
    const ButtonEntry &bar = Row(kLinkPageBar);
    Bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, bar.x, bar.y, bar.width,
                          bar.height, window, HMENU(INT_PTR(kLinkPageBar)), Instance, nullptr);
    if (Bar) {
        SetScrollRange(Bar, SB_CTL, 1, 1, FALSE);
        SetScrollPos(Bar, SB_CTL, 1, FALSE);
    }
    EnablePageControls();
}

void LayOut() {
    // The places form no regular grid, so each button is laid out as a grid of one, starting at
    // its own id.
    for (int id = 1; id <= kLinkButtonCount; ++id) {
        const Place &p = kPlaces[id - 1];
        LayoutButtonGrid(Buttons, 1, 1, 1, id, p.x, p.y, 0, 0, p.width, p.height);
    }
    for (int id = 1; id <= kLinkButtonCount; ++id)
        Clickable[id] = TipFlags[id] = id <= kClickable ? 1 : 0;
    // Play and Delete wait for a sound.
    for (int id = kLinkFocusPlay; id <= kLinkClickDelete; ++id)
        Clickable[id] = TipFlags[id] = 0;
    ResetPictures();
}

// The table holds from the start: an end notification may come before the window.
const bool TableLaidOut = (LayOut(), true);

LRESULT CALLBACK LinkWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Set here because RebuildTooltips needs the handle before CreateWindowExA has returned
        // it.
        Panel = window;
        LayOut();
        CreateControls(window);
        TipsBuilt = 0;
        RebuildTooltips(true);
        InitObjectLinkRecord(&LinkPanelSnapshot);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    // Paint covers the whole panel with its own background, so erasing first would only add
    // flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_MOUSEMOVE:
        // The tooltip window does not see the panel's mouse messages by itself, so moves are
        // passed on to it.
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnMouseMove(window, wParam, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_HSCROLL:
        if (HWND(lParam) == Bar)
            OnScroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnSpin(HWND(lParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            OnEsc();
            return 0;
        }
        break;
    case WM_KILLFOCUS:
        EndHover();
        break;
    case kPanelHoverEnd:
        EndHover();
        if (Tooltip)
            EndTooltipHover(Tooltip);
        return 0;
    case WM_DESTROY:
        if (window == Panel) {
            // The list and the session are closed while Panel and the controls are still set; the
            // handles are cleared after that.
            CloseDropList();
            if (Open)
                EndSession();
            if (PanelHoverWindow() == window)
                ReleasePanelHover(window);
            CloseTooltip(Tooltip);
            Panel = Tooltip = Field = Spin = Bar = PathLine = 0;
            TipsBuilt = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- Window --------------------------------------------------------------------------------
void RegisterLinkWnd(HINSTANCE instance) {
    Instance = instance;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = LinkWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "LinkWnd";
    RegisterClassA(&wc);
}

HWND CreateLinkWnd(HINSTANCE instance, HWND mainWindow) {
    Instance = instance;
    // Created without WS_VISIBLE and at 0, 0. OpenLinkPanel gives it its place and shows it.
    return CreateWindowExA(0, "LinkWnd", "LinkWnd", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kWidth, kHeight,
                           mainWindow, 0, instance, nullptr);
}

// ---- Opening and closing -------------------------------------------------------------------
int OpenLinkPanel(ObjectLinkRecord *link, EffectSet *effects) {
    if (!link || !Panel)
        return 0;
    if (!PanelObject)
        CommitEditedPage(CurrentPageNumber);
    if (Open && LinkPanelRecord != link) {
        // A second opener takes over; the first record keeps its edits.
        HidePanel();
        EndSession();
    }
    LinkPanelRecord = link;
    Effects = effects;
    // Copied before Open is set, so no handler can have changed the record through this session
    // yet. This is the state Cancel returns to.
    CopyLinkSet(&LinkPanelSnapshot, link);
    Open = 1;
    Pressed = Hovered = Released = LeftPressed = 0;
    LastPoint = {-1, -1};
    ResetPlayButtons();
    RefreshFramePictures();
    SetWindowPos(Panel, HWND_TOP, kPanelX, kPanelY, kWidth, kHeight, 0);
    SetBarRange();
    ShowSoundButtons();
    EnablePageControls();
    // Writes to the controls only: a record with page 0 shows 1 here without being changed.
    WriteFieldNumber(link->up.pageNum > 0 ? link->up.pageNum : 1);
    ShowWindow(Panel, SW_SHOW);
    BringWindowToTop(Panel);
    InvalidateRect(Panel, nullptr, TRUE);
    ConfineCursorToWindow(Panel);
    return 1;
}

void LinkPanelApply() {
    // Takes over a number still being typed. Clearing FocusField first keeps the focus loss on
    // hiding from applying it again.
    if (FocusField >= 0) {
        FocusField = -1;
        ApplyField();
    }
    StopStateSounds();
    ObjectLinkRecord *link = Target();
    // With the action None the effects are left alone. The old entry's sound is freed before the
    // entry is initialised, which would otherwise lose it.
    if (link && link->up.uType != LinkNone && Effects && Effects->in.code == 0) {
        // The page arms click actions only for objects that have an in-effect.
        FreeSound(&Effects->in.sound);
        InitEffectEntry(&Effects->in);
        Effects->in.code = -1;
    }
    HidePanel();
    // The edits already lie in the record, so nothing is copied; only the snapshot is given up.
    EndSession();
}

void LinkPanelCancel() {
    HidePanel();
    // Ends the field's editing if hiding the panel has not done so. A number this applies to the
    // record is overwritten by the snapshot copied back below.
    if (FocusField >= 0 && Field)
        SendMessageA(Field, WM_KILLFOCUS, 0, 0);
    StopStateSounds();
    if (ObjectLinkRecord *link = Target())
        CopyLinkSet(link, &LinkPanelSnapshot);
    EndSession();
}

int SetLinkPageNumber(int, int value) {
    // In a ten-page document 0 becomes 1 and 25 becomes 10. The caller gets the clamped value
    // back.
    value = std::clamp(value, 1, PageCount());
    // Without an open session there is no record to write to, but the controls and the stamp still
    // follow the value.
    if (ObjectLinkRecord *link = Target())
        link->up.pageNum = value;
    if (!Typed) {
        WriteFieldNumber(value);
        if (Bar) {
            SetScrollPos(Bar, SB_CTL, value, TRUE);
            const int action = Action();
            // These actions have no page for the user to pick, so the bar is disabled again after
            // its position was set.
            if (action == LinkNone || action == LinkNextPage || action == LinkExit ||
                action == LinkExternalProgram)
                EnableWindow(Bar, FALSE);
        }
    }
    if (Panel) {
        PanelDc dc;
        if (dc.get())
            DrawStampOnDc(dc.get(), value);
    }
    return value;
}

void LinkPanelSoundEnded(int button) {
    if (button != kLinkFocusPlay && button != kLinkClickPlay)
        return;
    SetStem(button, kPlayStem);
    // The name goes back to Play even while the button is hidden, so it is right when the button
    // appears again. Drawing waits for that.
    if (Clickable[button])
        DrawLook(button, button == Hovered ? kHover : kNormal);
}

// ---- What tests and the benchmark see ------------------------------------------------------
HWND LinkPanelWindow() {
    return Panel;
}

HWND LinkPanelField() {
    return Field;
}

HWND LinkPanelSpin() {
    return Spin;
}

HWND LinkPanelBar() {
    return Bar;
}

HWND LinkPanelPathLine() {
    return PathLine;
}

HWND LinkDropListWindow() {
    return DropList;
}

int LinkPanelIsOpen() {
    return Open;
}

const ButtonEntry *LinkPanelButtonRow(int id) {
    return id >= 1 && id <= kLinkButtonCount ? &Buttons[id - 1] : nullptr;
}

int LinkPanelButtonClickable(int id) {
    return id >= 1 && id <= kLinkButtonCount ? Clickable[id] : 0;
}

int LinkPanelTooltipFlag(int id) {
    return id >= 1 && id <= kLinkButtonCount ? TipFlags[id] : 0;
}

const char *LinkPanelButtonPicture(int id) {
    // Returns the N picture's name, which is enough to tell Play from Stop. Ids above Cancel have
    // no picture names and give null.
    return id >= 1 && id <= kLinkCancel ? Pictures[id][0] : nullptr;
}

int LinkPanelHitTest(int x, int y) {
    // The result is used as an id, with 0 for a miss. Buttons is zero-based while Clickable is
    // indexed by id, and buttons whose flag is 0 are passed over.
    return HitTestEnabledButtons(Buttons, Clickable, x, y, kClickable);
}

void LinkPanelSoundCaption(int state, char *text, size_t size) {
    // Without an open record the part is null, and the text reads "Sound is not selected."
    SoundCaption(PartOf(state), text, size);
}
