// The default page properties panel ("DeftWnd") in the right column: the open document's
// default in, act and out effects with their speeds, sounds and timings, and the default page
// template with its on/off switch. New default pages are built from these values. The panel
// edits DocumentSettings in place; Cancel puts back the effect set and the two template values
// as they were when the panel opened (timings edited through the timing popup stay edited).
#include "pages/default_page_panel.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"
#include "render/pixel_helpers.h"

// Runs the panel as one window procedure over twenty numbered buttons, whose numbers select the
// hit flag, tooltip, picture and layout row and, by arithmetic, the in, act or out entry. Mouse
// messages become a press and a release; a release over the pressed button runs its action, which
// writes straight to the document defaults and redraws the affected part. LastPressed outlives the
// click, so the popups and the gallery can tell which entry they were opened for.
// OpenDefaultPageProperties takes the snapshot first, and Apply or Cancel ends its life. State is
// file-wide, so there is one panel at a time.
int DeftPickingEffect = 0;

namespace {

constexpr int kPanelWidth = 286;
constexpr int kPanelHeight = 649;
constexpr int kApply = 1;
constexpr int kCancel = 2;
constexpr int kSwitch = 3;
// Also the end of the picture buttons: Pictures has kFirstCell rows, so a button number must be
// below 10 before it may index that table.
constexpr int kFirstCell = 10;
constexpr int kActCell = 11;
constexpr int kOutCell = 12;
constexpr int kFirstCaption = 13;
constexpr int kLastCaption = 18;
constexpr int kTemplateCell = 19;
constexpr int kNumberCell = 20;
constexpr DWORD kHelpContext = 1;
// The page-template library has 100 slots.
constexpr int kTemplateSlots = 100;

// The values double as column numbers in Pictures, so their order has to match the N, F and S
// order of the picture lists.
enum Look { kNormal, kHover, kPressed };

// Button b sits at index b - 1. The order is fixed by the number arithmetic below: 4 to 9 are Play
// and Delete in turn, 13 to 18 speed and timing in turn, each pair belonging to in, act and out
// from top to bottom.
const ButtonEntry kLayout[kDeftButtonCount] = {
    {0, 0, 18, 606, 120, 30, 0}, {0, 0, 148, 606, 120, 30, 0}, {0, 0, 43, 200, 200, 30, 0},
    {0, 0, 219, 292, 24, 24, 0}, {0, 0, 219, 323, 24, 24, 0},  {0, 0, 219, 401, 24, 24, 0},
    {0, 0, 219, 432, 24, 24, 0}, {0, 0, 219, 510, 24, 24, 0},  {0, 0, 219, 541, 24, 24, 0},
    {0, 0, 46, 296, 59, 45, 0},  {0, 0, 46, 405, 59, 45, 0},   {0, 0, 46, 514, 59, 45, 0},
    {0, 0, 138, 291, 71, 26, 0}, {0, 0, 138, 321, 71, 26, 0},  {0, 0, 138, 400, 71, 26, 0},
    {0, 0, 138, 430, 71, 26, 0}, {0, 0, 138, 509, 71, 26, 0},  {0, 0, 138, 539, 71, 26, 0},
    {0, 0, 91, 106, 98, 74, 0},  {0, 0, 168, 67, 60, 25, 0},
};

// The buttons with tooltips, in the order of their texts.
const int kTooltipButtons[] = {1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

const char *const kApplyPictures[3] = {"COMMON\\APLY1N.BMP", "COMMON\\APLY1F.BMP", "COMMON\\APLY1S.BMP"};
const char *const kCancelPictures[3] = {"COMMON\\CACL1N.BMP", "COMMON\\CACL1F.BMP", "COMMON\\CACL1S.BMP"};
const char *const kSwitchPictures[3] = {"DEFT\\INUSEN.BMP", "DEFT\\INUSEF.BMP", "DEFT\\INUSES.BMP"};
const char *const kPlayPictures[3] = {"COMMON\\PLAYN.BMP", "COMMON\\PLAYF.BMP", "COMMON\\PLAYS.BMP"};
const char *const kStopPictures[3] = {"COMMON\\STOPN.BMP", "COMMON\\STOPF.BMP", "COMMON\\STOPS.BMP"};
const char *const kDeletePictures[3] = {"COMMON\\DELEN.BMP", "COMMON\\DELEF.BMP", "COMMON\\DELES.BMP"};

// Working copy of kLayout, refilled by ResetPanelState; drawing and hit testing read this one.
ButtonEntry Buttons[kDeftButtonCount];
// Indexed by button number (1..20); [0] unused.
int HitFlags[kDeftButtonCount + 1];
int TooltipFlags[kDeftButtonCount + 1];
// The N, F and S pictures buttons 1..9 show now (Play buttons switch to Stop and back).
const char *Pictures[kFirstCell][3];

HWND Panel = 0;
HWND Tooltip = 0;
// Bit b is set when button b has a tool in the current tooltip window; RebuildTooltips compares
// against it to skip needless rebuilds.
unsigned ToolButtons = 0;
// The button held down now, 0 when none. It is cleared on release, before the button's action
// runs.
int Pressed = 0;
int Released = 0;
int Hovered = 0;
// 1 while the held button is drawn at rest because the pointer has left it, so TrackPress redraws
// only when the edge is crossed.
int PressedOutside = 0;
// The last button pressed, kept after the release. The speed popup, the timing restore and the
// gallery pick work out their target from it.
int LastPressed = 0;
POINT DragAnchor = {0, 0};
// 1 while the template cell shows the stamp picture, 0 when a page template was found; set each
// time the cell is drawn.
int TemplateStamp = 1;

// What Cancel puts back, held from the opening to Apply or Cancel.
int SnapshotHeld = 0;
EffectSet Snapshot{};
uint16_t SnapshotSwitch = 0;
uint16_t SnapshotNumber = 0;

// Button numbers start at 1 and rows at 0. There is no range check, so 0 must not be passed.
const ButtonEntry &Row(int button) {
    return Buttons[button - 1];
}

// A reference into the open document, not a copy: whatever is assigned through it, or through the
// two accessors below, changes the document at once, which is why Cancel needs a snapshot.
PageRecord &Defaults() {
    return DocumentSettings.defaultPage;
}
uint16_t &TemplateSwitch() {
    return Defaults().attr52;
}
uint16_t &TemplateNumber() {
    return Defaults().attr54;
}

// The sound and speed of entry 0 in, 1 act, 2 out of the default set.
SoundRecord &EntrySound(int entry) {
    // Any entry other than 0 or 1 yields the out effect, so callers must keep to 0 to 2.
    EffectSet &set = Defaults().effects;
    return entry == 0 ? set.in.sound : entry == 1 ? set.active.sound : set.out.sound;
}
int EntrySpeed(int entry) {
    const EffectSet &set = Defaults().effects;
    return entry == 0 ? set.in.speed : entry == 1 ? set.active.speed : set.out.speed;
}

// Play buttons are 4 + 2 * entry and Delete buttons 5 + 2 * entry, so 6 and 7 both serve the act
// entry.
bool IsPlay(int b) {
    return b == 4 || b == 6 || b == 8;
}
bool IsDelete(int b) {
    return b == 5 || b == 7 || b == 9;
}
bool IsEffectCell(int b) {
    return b >= kFirstCell && b <= kOutCell;
}
bool IsCaption(int b) {
    return b >= kFirstCaption && b <= kLastCaption;
}
// Even offsets from 13 are speeds (13, 15, 17) and odd ones timings (14, 16, 18).
bool IsSpeedCaption(int b) {
    return IsCaption(b) && (b - kFirstCaption) % 2 == 0;
}

std::string CatalogPath(const char *current, const char *fallback) {
    // A null or empty path means no catalogue has been chosen, and the fallback name in the system
    // folder is used.
    if (current && current[0])
        return current;
    return std::string(GetSysFolder()) + "\\" + fallback;
}

// n plus the catalogue's first word; n alone when the catalogue cannot be read. The sum wraps
// into the 16-bit code as the stored codes always have.
int AddCatalogBase(int n, const std::string &path) {
    uint32_t base = 0;
    if (!ReadFileFirstDword(&base, path.c_str()))
        return n;
    // The sum is made unsigned and cut to 16 bits before it is read as signed. With n = 5 and a
    // base of 32766 it is 32771, which comes back as -32765.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(n) + base));
}

// Copies the pointers, not the strings. PlayOrStop relies on this when it compares a stored
// pointer with kStopPictures to see which set is shown.
void SetPictures(int b, const char *const *pictures) {
    for (int i = 0; i < 3; ++i)
        Pictures[b][i] = pictures[i];
}

void DrawPicture(int b, int look) {
    // The range test comes before the table lookup, since Pictures has no rows for the cells and
    // captions.
    if (!Panel || b < 1 || b >= kFirstCell || !Pictures[b][look])
        return;
    DrawPanelButton(&Row(b), Pictures[b][look], Panel);
}

// The switch shows S while it is on, when at rest.
int RestLook(int b) {
    return b == kSwitch && TemplateSwitch() ? kPressed : kNormal;
}

void DrawCaption(int b, int state) {
    if (!Panel || !IsCaption(b))
        return;
    char text[64];
    DeftCaptionText(b, text, sizeof text);
    DrawCaptionedButton(Panel, Buttons, b - 1, text, state, 0);
}

void DrawCellFrame(int b, int look) {
    if (!Panel)
        return;
    const ButtonEntry &r = Row(b);
    if (look == kPressed)
        DrawSunkenFrame(Panel, r.x, r.y, r.width, r.height, 3);
    else if (look == kHover)
        DrawHighlightFrame(Panel, r.x, r.y, r.width, r.height, 3);
    else
        DrawRaisedFrame(Panel, r.x, r.y, r.width, r.height, 3);
}

// Single entry point for changing a button's look, whatever its kind. A hidden sound button is
// skipped through its hit flag, and the number cell (20) matches no branch, so hovering or
// pressing it draws nothing.
void DrawLook(int b, int look) {
    if (!Panel || b < 1 || b > kDeftButtonCount)
        return;
    if (b < kFirstCell) {
        if (HitFlags[b])
            DrawPicture(b, look == kNormal ? RestLook(b) : look);
    } else if (IsEffectCell(b) || b == kTemplateCell) {
        DrawCellFrame(b, look);
    } else if (IsCaption(b)) {
        DrawCaption(b, look == kPressed ? kCaptionSelected : look == kHover ? kCaptionFocus : kCaptionNormal);
    }
}

void RebuildTooltips() {
    if (!Panel)
        return;
    unsigned tools = 0;
    for (int b = 1; b <= kDeftButtonCount; ++b)
        if (TooltipFlags[b])
            tools |= 1u << b;
    // Nothing to do while the tooltip window exists and covers the same buttons. This keeps the
    // frequent calls from DrawSpeedCaption cheap.
    if (Tooltip && tools == ToolButtons)
        return;
    ToolButtons = tools;
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Panel);
    if (!Tooltip)
        return;
    int slot = 0;
    for (int b : kTooltipButtons) {
        if (TooltipFlags[b])
            AddBarTool(Tooltip, Panel, Row(b), UINT(b), TooltipSlotText(kTooltipDeft, slot));
        // Counts skipped buttons too: the slot is the position in kTooltipButtons, and the texts
        // would shift if it advanced only for added tools.
        ++slot;
    }
}

// A Play or Delete button shown (drawn, clickable) or hidden (erased, not clickable).
void ShowSoundButton(int b, int shown) {
    if (HitFlags[b] == shown)
        return;
    // The flag is set even without a window, so the next paint draws the right buttons.
    HitFlags[b] = shown;
    if (!Panel)
        return;
    if (shown)
        DrawPicture(b, kNormal);
    else
        EraseButtonToPanelTexture(Panel, Buttons, b - 1);
}

// The entry's Play and Delete pair follows whether it has a sound.
void UpdateSoundPair(int entry) {
    const int shown = EntrySound(entry).loaded ? 1 : 0;
    ShowSoundButton(4 + 2 * entry, shown);
    ShowSoundButton(5 + 2 * entry, shown);
}

// A speed caption brings its entry's sound pair up to date with it.
void DrawSpeedCaption(int b, int state) {
    DrawCaption(b, state);
    // Captions 13, 15 and 17 give entries 0, 1 and 2. For 15 the pair brought up to date is
    // buttons 6 and 7.
    UpdateSoundPair((b - kFirstCaption) / 2);
    RebuildTooltips();
}

void ResetPanelState() {
    for (int i = 0; i < kDeftButtonCount; ++i)
        Buttons[i] = kLayout[i];
    for (int b = 1; b <= kDeftButtonCount; ++b) {
        HitFlags[b] = 1;
        TooltipFlags[b] = 0;
    }
    for (int b : kTooltipButtons)
        TooltipFlags[b] = 1;
    SetPictures(kApply, kApplyPictures);
    SetPictures(kCancel, kCancelPictures);
    SetPictures(kSwitch, kSwitchPictures);
    for (int b = 4; b < kFirstCell; ++b)
        SetPictures(b, IsPlay(b) ? kPlayPictures : kDeletePictures);
    // Forgets the mouse state, and clearing ToolButtons along with it makes the next
    // RebuildTooltips see a changed set.
    Pressed = Released = Hovered = PressedOutside = LastPressed = 0;
    ToolButtons = 0;
}
// The flags and pictures hold from the start: an end notification may come before the window.
const bool PanelStateSet = (ResetPanelState(), true);

// The template's thumbnail when its page file is there; otherwise the template is dropped.
// 1 when pixels hold the thumbnail.
int ReadTemplateThumbnail(std::vector<uint32_t> *pixels) {
    const int number = TemplateNumber();
    if (number == 0)
        return 0;
    char path[kPathBufferSize] = "";
    pixels->assign(size_t{kPageShaderThumbWidth} * kPageShaderThumbHeight, 0);
    // Template numbers count from 1 and library slots from 0, so number 100 reads slot 99. A
    // larger number skips the read, leaves the path empty and is dropped below like a template
    // whose file is gone.
    if (number <= kTemplateSlots)
        ReadPageShaderSlot(number - 1, path, pixels->data());
    path[sizeof path - 1] = 0;
    if (path[0] && FileReadable(path))
        return 1;
    // This writes to the document while painting: the number and the switch are cleared together
    // so that the switch is not left on without a template.
    TemplateNumber() = 0;
    TemplateSwitch() = 0;
    return 0;
}

void DrawTemplateCell(HDC dc) {
    const ButtonEntry &cell = Row(kTemplateCell);
    std::vector<uint32_t> pixels;
    TemplateStamp = ReadTemplateThumbnail(&pixels) ? 0 : 1;
    if (TemplateStamp) {
        DrawButtonOnDc(&cell, "STAMPW.BMP", dc);
    } else if (HBITMAP bitmap =
                   CreateBitmapFromRGB32(pixels.data(), kPageShaderThumbWidth, kPageShaderThumbHeight)) {
        HDC memory = CreateCompatibleDC(dc);
        if (memory) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, cell.x, cell.y, cell.width, cell.height, memory, 0, 0, kPageShaderThumbWidth,
                       kPageShaderThumbHeight, SRCCOPY);
            // The bitmap has to be out of the memory DC before it can be deleted, so the old
            // object goes back first.
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        DeleteObject(bitmap);
    }
    DrawRaisedFrameOnDc(dc, cell.x, cell.y, cell.width, cell.height, 3);
}

void DrawTemplateNumber(HDC dc) {
    const ButtonEntry &cell = Row(kNumberCell);
    DrawBitmapFileInRect(dc, cell.x, cell.y, cell.width, cell.height, "EFFT\\PGNOBK.BMP");
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(TemplateNumber()));
    // The number is drawn twice, first in black two pixels right and down as a shadow, then in
    // white on top; the order matters.
    DrawTextInRect(dc, cell.x + 2, cell.y + 2, cell.width, cell.height, text, RGB(0, 0, 0), RGB(0, 0, 0),
                   TRANSPARENT, 6);
    DrawTextInRect(dc, cell.x, cell.y, cell.width, cell.height, text, RGB(255, 255, 255), RGB(0, 0, 0),
                   TRANSPARENT, 6);
}

void SetHover(int b) {
    // Mouse moves arrive constantly, so an unchanged target must not cause a redraw.
    if (b == Hovered)
        return;
    if (Hovered)
        DrawLook(Hovered, kNormal);
    if (b)
        DrawLook(b, kHover);
    Hovered = b;
    if (b)
        TakePanelHover(Panel);
    else if (Panel)
        ReleasePanelHover(Panel);
}

// Lets the user slide off a held button to call the click off and back on to resume it. Only the
// look changes here; DeftReleaseButton decides whether the click counts.
void TrackPress(int hit) {
    if (!Pressed)
        return;
    if (hit != Pressed && !PressedOutside) {
        DrawLook(Pressed, kNormal);
        PressedOutside = 1;
    } else if (hit == Pressed && PressedOutside) {
        DrawLook(Pressed, kPressed);
        PressedOutside = 0;
    }
}

int HitButton(int x, int y) {
    return HitTestEnabledButtons(Buttons, HitFlags, x, y, kDeftButtonCount);
}

// A picture strip opened for this panel, the pointer held in it at a screen point.
void OpenPictureStrip(PanelIndex index, int x, int y) {
    DeftPickingEffect = 1;
    HWND strip = PanelWindows[index];
    if (!strip)
        return;
    // The pointer is confined first and then placed at the given screen point; the strip is raised
    // without being moved or resized, and shown last.
    ConfineCursorToWindow(strip);
    SetCursorPos(x, y);
    SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BringWindowToTop(strip);
    ShowWindow(strip, SW_SHOW);
}

void PlayOrStop(int b) {
    // Buttons 4, 6 and 8 give entries 0, 1 and 2.
    SoundRecord *sound = &EntrySound((b - 4) / 2);
    if (!sound->loaded)
        return;
    // The engine starts a sound on its next tick: the Stop look counts as playing until then.
    if (Pictures[b][0] == kStopPictures[0] || IsSoundPlaying(sound)) {
        SetPictures(b, kPlayPictures);
        StopSound(sound);
    } else {
        // Stop shows before the start: a sound that cannot play ends at once and puts Play back.
        SetPictures(b, kStopPictures);
        PlaySoundOnce(sound, SoundNotifyDefaultPagePanel, b);
    }
    // Draws whichever set is in place by now, which is Play again if the end notification already
    // came during the start. The hover look fits because the pointer is still on the button.
    DrawPicture(b, kHover);
}

void RemoveSound(int b) {
    // Playback has to stop before the record's sound is freed below.
    StopAllSounds(1);
    const int entry = (b - 5) / 2;
    SoundRecord &sound = EntrySound(entry);
    FreeSound(&sound);
    InitSoundRecord(&sound);
    SetPictures(b - 1, kPlayPictures);
    // Redrawing the speed caption rechecks the entry's loaded flag, and that is what hides the
    // pair. For Delete button 7 the entry is 1, the Play button 6 and the caption 15.
    DrawSpeedCaption(kFirstCaption + 2 * entry, kCaptionNormal);
}

void ToggleTemplateSwitch() {
    if (!TemplateSwitch()) {
        // Switched on before a template is known. If the panel is painted while the number is
        // still 0, PaintPanel turns it off again.
        TemplateSwitch() = 1;
        if (TemplateNumber() == 0)
            OpenDefaultTemplatePicker();
        else
            DrawPicture(kSwitch, kPressed);
    } else {
        TemplateSwitch() = 0;
        DrawPicture(kSwitch, kHover);
    }
}

void OpenTimingPopupFor(int b) {
    StopAllSounds(1);
    // The owner and the defaults mark are set before the popup opens, so they already hold when it
    // starts.
    PopupOwnerPanel = Panel;
    EditingDocumentDefaults = 1;
    POINT corner = {Row(b).x, Row(b).y};
    if (Panel)
        ClientToScreen(Panel, &corner);
    // Captions 14, 16 and 18 give timing records 0, 1 and 2. The popup receives the live record
    // and is placed 141 pixels left of and 212 above the caption's screen position.
    OpenTimingPopup(&Defaults().timing[(b - kFirstCaption - 1) / 2], kTimingRecordBytes, Panel,
                    kTimingOwnerDefaults, corner.x - 141, corner.y - 212);
}

void ApplyPanel() {
    // The edits are already in the document, so applying only gives up the snapshot and its
    // sounds.
    FreeEffectSetSounds(&Snapshot);
    SnapshotHeld = 0;
    ActivatePageTask(1);
}

// A second Esc after the panel was left finds no snapshot and changes nothing.
void CancelPanel() {
    if (SnapshotHeld) {
        // The copy reads the snapshot, so it has to come before the snapshot's sounds are freed.
        CopyEffectSet(&Defaults().effects, &Snapshot);
        FreeEffectSetSounds(&Snapshot);
        TemplateSwitch() = SnapshotSwitch;
        TemplateNumber() = SnapshotNumber;
        SnapshotHeld = 0;
    }
    ActivatePageTask(1);
}

// A pick dragged from a strip and released over an effect cell: 1 when it was taken.
int TakePendingPick(int hit) {
    // In and out accept only a dragged effect preset, and act only a dragged page template. Any
    // other combination returns 0, and OnButtonUp then treats the release as an ordinary click.
    if ((hit == kFirstCell || hit == kOutCell) && PendingModes[kPendingEffectPreset]) {
        int16_t code = 0;
        if (!DeftEffectCodeForPick(EshdWndPictureMode, EshdDraggedSlot, &code))
            return 0;
        (hit == kFirstCell ? Defaults().effects.in : Defaults().effects.out).code = code;
    } else if (hit == kActCell && PendingModes[kPendingPageTemplate]) {
        Defaults().effects.active.code = DeftActCodeForPick(PgtpDraggedSlot);
    } else {
        return 0;
    }
    DeftRedrawEffectCells();
    return 1;
}

bool NoPlacementPending() {
    return !ShapePlacementMode && !ImagePlacementMode && !VideoPlacementMode;
}

void OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    // Taking the focus on a move lets Esc and the help key reach this window without a click;
    // losing it later clears the hover through WM_KILLFOCUS.
    if (GetFocus() != window)
        SetFocus(window);
    if (Tooltip)
        RelayToTooltip(window, WM_MOUSEMOVE, wParam, lParam, Tooltip);
    if (NoPlacementPending() && HotObject)
        ClearHotObject();
    const int x = CanvasPointWord(LOWORD(lParam));
    const int y = CanvasPointWord(HIWORD(lParam));
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    const int hit = HitButton(x, y);
    // Only the left button alone tracks a press, and only no button at all moves the hover; mixed
    // buttons change neither.
    if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON) {
        if (IsPendingModeActive()) {
            if (CopyCursor)
                SetCursor(CopyCursor);
        } else {
            TrackPress(hit);
        }
    } else if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        SetHover(hit);
    }
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    const int hit = HitButton(x, y);
    if (!hit) {
        // A press on bare panel moves the panel itself. Pressed is cleared so that TrackPress
        // finds nothing to redraw during the move.
        Pressed = 0;
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    DeftPressButton(hit);
    // With the capture held, the release arrives here even when the pointer has left the window,
    // so a press is not left hanging.
    SetCapture(window);
}

void OnButtonUp(HWND window, int x, int y) {
    if (GetCapture() == window)
        ReleaseCapture();
    // A release that ends a panel move is not a click. The pending modes are cleared below in
    // either case, so a dropped pick does not linger.
    if (!EndPanelDrag()) {
        const int hit = HitButton(x, y);
        if (TakePendingPick(hit)) {
            if (Pressed)
                DrawLook(Pressed, kNormal);
            Pressed = PressedOutside = 0;
            Released = hit;
        } else {
            DeftReleaseButton(hit);
        }
    }
    ClearPendingModes();
}

// Returns -1 for a key it leaves alone, which sends the message on to DefWindowProcA. During
// playout the keys belong to the control window, and are swallowed when there is none, so Esc
// cannot cancel the panel then.
LRESULT OnKey(UINT message, WPARAM wParam, LPARAM lParam) {
    if (PlayingFlag) {
        if (HWND control = PanelWindows[kPanelOAControlWnd])
            return SendMessageA(control, message, wParam, lParam);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        CancelPanel();
        return 0;
    }
    if (IsHelpKeyPress(message, wParam)) {
        ShowHelp(HH_HELP_CONTEXT, kHelpContext);
        return 0;
    }
    return -1;
}

void PaintPanel(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kPanelWidth, kPanelHeight);
    DrawPanelBitmap(dc, "DEFT\\TEMPNO.BMP", 21, 64);
    DrawPanelBitmap(dc, "DEFT\\INN.BMP", 105, 259);
    DrawPanelBitmap(dc, "DEFT\\ACT.BMP", 100, 368);
    DrawPanelBitmap(dc, "DEFT\\OUT.BMP", 99, 481);
    for (int b = kFirstCell; b <= kOutCell; ++b) {
        const ButtonEntry &r = Row(b);
        DrawRaisedFrameOnDc(dc, r.x, r.y, r.width, r.height, 3);
    }
    // The template is checked before the switch is drawn: a lost template turns it off.
    DrawTemplateCell(dc);
    if (TemplateSwitch() && TemplateNumber() == 0)
        TemplateSwitch() = 0;
    DrawTemplateNumber(dc);
    // What follows draws through the window handle instead of this DC, and must come after the
    // background or be covered by it.
    EndPaint(window, &ps);
    for (int b = kFirstCaption; b <= kLastCaption; ++b) {
        // The speed captions also refresh the hit flags of buttons 4 to 9, which the button loop
        // further down depends on.
        if (IsSpeedCaption(b))
            DrawSpeedCaption(b, kCaptionNormal);
        else
            DrawCaption(b, kCaptionNormal);
    }
    DeftRedrawEffectCells();
    for (int b = 1; b < kFirstCell; ++b)
        if (HitFlags[b])
            DrawPicture(b, RestLook(b));
    DrawPanelTitleTab(window, "DEFT\\DEFAULT.BMP");
    RebuildTooltips();
}

LRESULT CALLBACK DeftWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        Panel = window;
        ResetPanelState();
        // OpenDefaultPageProperties takes its snapshot even when there is no window yet, so
        // creating the window must not wipe one that is held.
        if (!SnapshotHeld)
            Snapshot = EffectSet{};
        RebuildTooltips();
        return 0;
    case WM_DESTROY:
        // Shared state is cleared only for the current panel, so the end of an older window leaves
        // a newer one's handles alone.
        if (window == Panel) {
            if (PanelHoverWindow() == window)
                ReleasePanelHover(window);
            CloseTooltip(Tooltip);
            Tooltip = 0;
            Panel = 0;
        }
        break;
    case WM_PAINT:
        PaintPanel(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since PaintPanel covers it with the texture; erasing
        // first would flicker.
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        if (LRESULT result = OnKey(message, wParam, lParam); result != -1)
            return result;
        break;
    case WM_MOUSEMOVE:
        // A drag that began on the canvas goes on there, in its coordinates.
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        OnMouseMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        OnButtonUp(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_KILLFOCUS:
        SetHover(0);
        break;
    case kPanelHoverEnd:
        if (Hovered)
            DrawLook(Hovered, kNormal);
        // The hover has already ended when this message comes, so the look is reset here directly
        // and not through SetHover, which would release it again.
        Hovered = 0;
        EndTooltipHover(Tooltip);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- Window ----------------------------------------------------------------------------------
void RegisterDeftWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DeftWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "DeftWnd";
    RegisterClassA(&wc);
}

// Created without WS_VISIBLE, so the panel stays hidden until OpenDefaultPageProperties shows it.
HWND CreateDeftWnd(HINSTANCE instance, HWND mainWindow) {
    return CreateWindowExA(0, "DeftWnd", "DeftWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kPanelWidth,
                           kPanelHeight, mainWindow, 0, instance, nullptr);
}

// ---- Opening ---------------------------------------------------------------------------------
void OpenDefaultPageProperties() {
    // The snapshot must be taken before the user can change anything, and it is taken even without
    // a window.
    CopyEffectSet(&Snapshot, &Defaults().effects);
    SnapshotHeld = 1;
    SnapshotSwitch = TemplateSwitch();
    SnapshotNumber = TemplateNumber();
    // A sound left running by an earlier opening no longer shows Stop.
    for (int b = 4; b < kFirstCell; b += 2)
        if (!IsSoundPlaying(&EntrySound((b - 4) / 2)))
            SetPictures(b, kPlayPictures);
    // The document's sounds may have changed since the panel was last shown, so the hit flags are
    // matched to them before painting.
    for (int entry = 0; entry < 3; ++entry)
        UpdateSoundPair(entry);
    Pressed = PressedOutside = 0;
    if (!Panel)
        return;
    InvalidateRect(Panel, nullptr, FALSE);
    ShowMainPanel(Panel);
}

// ---- Picks -----------------------------------------------------------------------------------
int DeftEffectCodeForPick(int pictureMode, int n, int16_t *code) {
    // Number 1 is refused, and the code is left untouched.
    if (n == 1)
        return 0;
    int number = n;
    const int lastDigits = n % 100;
    // None and Random keep their number in every hundred.
    if (lastDigits != 0 && lastDigits != 99 && lastDigits != -99)
        number = AddCatalogBase(n, pictureMode ? CatalogPath(GraphicEffectCatalogPath, "SYSTEM0.EFG")
                                               : CatalogPath(ProgEffectCatalogPath, "SYSTEM0.EFP"));
    if (code)
        *code = static_cast<int16_t>(pictureMode ? number : -number);
    return 1;
}

int16_t DeftActCodeForPick(int n) {
    return static_cast<int16_t>(AddCatalogBase(n, CatalogPath(PageTypeCatalogPath, "SYSTEM0.EFT")));
}

// The pick goes to the cell pressed last. If that was neither in nor out, nothing changes.
void DeftSetEffectFromGallery(int n) {
    if (LastPressed != kFirstCell && LastPressed != kOutCell)
        return;
    int16_t code = 0;
    if (!DeftEffectCodeForPick(EshdWndPictureMode, n, &code))
        return;
    (LastPressed == kFirstCell ? Defaults().effects.in : Defaults().effects.out).code = code;
    DeftRedrawEffectCells();
}

void DeftRedrawEffectCells() {
    // The drawing call takes zero-based rows, hence 9, 10 and 11 for buttons 10, 11 and 12.
    if (Panel)
        DrawEffectSetSlots(Panel, &Defaults().effects, Buttons, kFirstCell - 1, kActCell - 1, kOutCell - 1);
}

// ---- The popups ------------------------------------------------------------------------------
void DeftOpenSpeedPopup() {
    if (!IsSpeedCaption(LastPressed))
        return;
    POINT label = {Row(LastPressed).x, Row(LastPressed).y};
    if (Panel)
        ClientToScreen(Panel, &label);
    // Passes two screen positions, both 138 pixels left of the caption: one at a fixed height of
    // 180 and one 190 above the caption.
    OpenEffectSpeedPopup(&Defaults().effects, (LastPressed - kFirstCaption) / 2, POINT{label.x - 138, 180},
                         POINT{label.x - 138, label.y - 190});
}

void DeftRestoreTiming() {
    // Only a timing caption pressed last names a record to restore; 16, for example, gives record
    // 1. After any other button the call does nothing.
    if (!IsCaption(LastPressed) || IsSpeedCaption(LastPressed))
        return;
    std::memcpy(&Defaults().timing[(LastPressed - kFirstCaption - 1) / 2], TimingPopupSnapshot,
                kTimingRecordBytes);
}

// ---- Buttons ---------------------------------------------------------------------------------
void DeftPressButton(int button) {
    if (button < 1 || button > kDeftButtonCount)
        return;
    Pressed = LastPressed = button;
    PressedOutside = 0;
    DrawLook(button, kPressed);
}

void DeftReleaseButton(int button) {
    Released = button;
    // Kept locally because Pressed is cleared before the action, which may open other windows or
    // leave the panel while no press should be pending.
    const int pressed = Pressed;
    Pressed = 0;
    PressedOutside = 0;
    // Released elsewhere, or over no button: the pressed button goes back to rest and no action
    // runs.
    if (button != pressed || button == 0) {
        if (pressed && pressed != button)
            DrawLook(pressed, kNormal);
        if (button)
            DrawLook(button, kHover);
        Hovered = button;
        return;
    }
    // The look is settled before the action, since Apply and Cancel leave the panel. The switch
    // and the Play buttons are left out because their actions draw the look that fits their new
    // state.
    if (button == kApply || button == kCancel || IsDelete(button))
        DrawLook(button, kHover);
    else if (IsEffectCell(button) || button == kTemplateCell || IsCaption(button))
        DrawLook(button, kNormal);
    if (button == kApply) {
        ApplyPanel();
    } else if (button == kCancel) {
        CancelPanel();
    } else if (button == kSwitch) {
        ToggleTemplateSwitch();
    } else if (IsPlay(button)) {
        // The flag is tested again because a button number can be passed in directly, without the
        // hit test that passes over hidden buttons.
        if (HitFlags[button])
            PlayOrStop(button);
    } else if (IsDelete(button)) {
        if (HitFlags[button])
            RemoveSound(button);
    } else if (button == kFirstCell || button == kOutCell) {
        OpenPictureStrip(kPanelEshdWnd, 733, 692);
    } else if (button == kActCell) {
        OpenPictureStrip(kPanelPgtpWnd, 733, 187);
    } else if (IsSpeedCaption(button)) {
        StopAllSounds(1);
        EditingDocumentDefaults = 1;
        PopupOwnerPanel = Panel;
        DeftOpenSpeedPopup();
    } else if (IsCaption(button)) {
        OpenTimingPopupFor(button);
    } else if (button == kTemplateCell) {
        OpenDefaultTemplatePicker();
    }
}

void DeftPanelSoundEnded(int button) {
    if (!IsPlay(button))
        return;
    // The picture set is put back even when the button is hidden or there is no window, so Play
    // shows when the button next appears. The flag test keeps a hidden button from being drawn.
    SetPictures(button, kPlayPictures);
    if (HitFlags[button])
        DrawPicture(button, kNormal);
}

// ---- Labels ----------------------------------------------------------------------------------
void DeftCaptionText(int button, char *text, size_t size) {
    if (!text || size == 0)
        return;
    // Buttons that are not captions leave an empty string rather than old buffer contents.
    text[0] = 0;
    if (!IsCaption(button))
        return;
    // Integer division gives both captions of a pair the same entry: 15 and 16 yield 2 / 2 and 3 /
    // 2, both 1.
    const int entry = (button - kFirstCaption) / 2;
    if (IsSpeedCaption(button))
        std::snprintf(text, size, "%d", EntrySpeed(entry));
    else
        FormatTimingMode(&Defaults().timing[entry], text, size);
}

// ---- What tests see --------------------------------------------------------------------------
HWND DeftWindow() {
    return Panel;
}

int DeftHitFlag(int button) {
    // -1 marks a number outside 1 to 20, distinct from the 0 of a hidden button.
    return button >= 1 && button <= kDeftButtonCount ? HitFlags[button] : -1;
}

int DeftTooltipFlag(int button) {
    return button >= 1 && button <= kDeftButtonCount ? TooltipFlags[button] : -1;
}

const char *DeftButtonPicture(int button) {
    // The N picture is enough to tell Play from Stop. Cells and captions have no pictures and give
    // null.
    return button >= 1 && button < kFirstCell ? Pictures[button][0] : nullptr;
}

const ButtonEntry *DeftButtonRow(int button) {
    // Points into the constant layout, not the working copy, so it stays the same whatever the
    // panel does.
    return button >= 1 && button <= kDeftButtonCount ? &kLayout[button - 1] : nullptr;
}

int DeftPressedId() {
    return LastPressed;
}

int DeftTemplateShowsStamp() {
    return TemplateStamp;
}
