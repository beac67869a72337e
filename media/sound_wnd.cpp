// The sound attachment panel ("SoundWnd"): a 282 x 90 child that the effect speed popup, the
// object animation popup and the background sound popup embed to show and edit one sound.
// It edits the record its owner names in EditedSoundRecord and keeps no copy of its own.
#include "media/sound_wnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/document/record_ops.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "media/sound_internal.h"
#include "pages/effect_popups.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

// Shows one sound record as a file field with play/stop and delete buttons, and turns mouse input
// into sound engine calls. Its state sits in file-level variables, so it serves one panel at a
// time. SoundWndProc sets that state up in WM_CREATE; Paint then rereads the record to decide
// whether the two icon buttons appear. A press and release on the same button leads through
// OnButtonUp to PlayOrStop, DeleteSound or ChooseFile. A null EditedSoundRecord counts as no
// sound, and outside callers switch the play/stop pictures through SoundWndResetPlayButton and
// SoundWndShowStopButton.
SoundRecord *EditedSoundRecord = nullptr;

namespace {

constexpr int kWidth = 282;
constexpr int kHeight = 90;
constexpr int kButtonCount = 3;
constexpr size_t kCaptionSize = 256;

// Ids start at 1 so that 0 can mean "no button" in Hover, Pressed and hit tests. Buttons and Looks
// are therefore indexed by id - 1, while Enabled is indexed by the id itself.
enum Button : int { kPlay = 1, kDelete = 2, kFile = 3 };
// The values index the three-picture arrays below, so their order must match the N, F, S order
// there.
enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

const char *const kPlayLooks[3] = {"COMMON\\PLAYN.BMP", "COMMON\\PLAYF.BMP", "COMMON\\PLAYS.BMP"};
const char *const kStopLooks[3] = {"COMMON\\STOPN.BMP", "COMMON\\STOPF.BMP", "COMMON\\STOPS.BMP"};
const char *const kDeleteLooks[3] = {"COMMON\\DELEN.BMP", "COMMON\\DELEF.BMP", "COMMON\\DELES.BMP"};

HWND Panel = 0;
HWND Tooltip = 0;
HINSTANCE Instance = 0;
POINT Place = {0, 0}; // the panel's place in its owner, so its texture continues the owner's
ButtonEntry Buttons[kButtonCount] = {};
const char *const *Looks[2] = {kPlayLooks, kDeleteLooks}; // buttons 1 and 2
int Enabled[kButtonCount + 1] = {};                       // indexed by button id
int Inactive = 0;                                         // the owner switched every button off
// Id of the button drawn with the focus look, or 0.
int Hover = 0;
// Id of the button the mouse went down on, or 0; while it is set, the panel holds the mouse
// capture.
int Pressed = 0;
int LeftPressed = 0; // the pointer has left the pressed button

const char *const kSoundNotSelected = "Sound is not selected.";
const char *const kLoadFailed = "load failed!";

// Tests the file name, not whether the sound data is loaded; PlayOrStop checks loaded for itself.
int HasFile() {
    return EditedSoundRecord && EditedSoundRecord->fileName ? 1 : 0;
}

// Each call places one button. Play spans x 214 to 238 and Delete 243 to 267, which leaves 5
// pixels between them. This must run before CreateTooltips, which takes its tool areas from these
// rows.
void LayOut() {
    LayoutButtonGrid(Buttons, 1, 1, 1, kPlay, 214, 58, 0, 0, 24, 24);
    LayoutButtonGrid(Buttons, 1, 1, 1, kDelete, 243, 58, 0, 0, 24, 24);
    LayoutButtonGrid(Buttons, 1, 1, 1, kFile, 16, 27, 0, 0, 250, 26);
}

// The panel texture over (x, y, width, height), tiled from the owner's origin.
void FillTexture(HDC dc, int x, int y, int width, int height) {
    if (!MenuBackgroundLightBitmap)
        return;
    HDC tileDc = CreateCompatibleDC(dc);
    if (!tileDc)
        return;
    HGDIOBJ old = SelectObject(tileDc, MenuBackgroundLightBitmap);
    TileBitmapOverRect(dc, tileDc, x, y, width, height, Place.x, Place.y);
    // The texture bitmap is shared, so it has to be selected out before the DC that holds it is
    // deleted.
    SelectObject(tileDc, old);
    DeleteDC(tileDc);
}

// Buttons 1 and 2: an enabled button shows its picture, a disabled one is not there at all.
void DrawIconButtonOnDc(HDC dc, int id, int look) {
    const ButtonEntry &row = Buttons[id - 1];
    if (Enabled[id])
        DrawButtonOnDc(&row, Looks[id - 1][look], dc);
    else
        FillTexture(dc, row.x, row.y, row.width, row.height);
}

// Fills caption with the text for the file field: the shortened path, or a fixed message when no
// file is attached or its name block cannot be locked. The result is terminated whenever size is
// above 0.
void FileCaption(char *caption, size_t size) {
    if (!caption || size == 0)
        return;
    caption[0] = 0;
    if (!HasFile()) {
        std::snprintf(caption, size, "%s", kSoundNotSelected);
        return;
    }
    const HGLOBAL handle = EditedSoundRecord->fileName;
    const char *name = static_cast<const char *>(GlobalLock(handle));
    if (!name) {
        // Repaints under the box must not stack more boxes.
        static int showing = 0;
        if (!showing) {
            showing = 1;
            ShowMessageEntry(EditCanvasWindow, 170, 171, MB_OK);
            showing = 0;
        }
        std::snprintf(caption, size, "%s", kLoadFailed);
        return;
    }
    // A name read from a file need not end inside its block.
    const size_t length = strnlen(name, std::min(GlobalSize(handle), size - 1));
    // At most size - 1 bytes are copied, so the terminator fits: with the 256-byte buffer of
    // DrawFileField, length is 255 at most.
    std::memcpy(caption, name, length);
    caption[length] = 0;
    GlobalUnlock(handle);
    ShortenPathForDisplay(caption, 28);
}

// The file field: a captioned button showing the attached path, shortened to 28 characters.
void DrawFileField(int state) {
    if (!Panel)
        return;
    char caption[kCaptionSize];
    FileCaption(caption, sizeof caption);
    DrawCaptionedButton(Panel, Buttons, kFile - 1, caption, state, 2);
}

int CaptionState(int look) {
    return look == kSelected ? kCaptionSelected : look == kFocus ? kCaptionFocus : kCaptionNormal;
}

// Repaints one button outside WM_PAINT. Ids out of range, including 0, are ignored, so callers may
// pass "no button". The file field branches off first because Looks has entries for buttons 1 and
// 2 only.
void DrawButton(int id, int look) {
    if (!Panel || id < kPlay || id > kFile)
        return;
    if (id == kFile) {
        DrawFileField(CaptionState(look));
        return;
    }
    HDC dc = GetDC(Panel);
    if (!dc)
        return;
    DrawIconButtonOnDc(dc, id, look);
    ReleaseDC(Panel, dc);
}

// The tooltip control lives as long as the panel; "closing" it takes its tools away (and the
// tip shown), so a repaint does not make and destroy a top-level window each time.
void CloseTooltips() {
    if (!Tooltip)
        return;
    SendMessageA(Tooltip, TTM_POP, 0, 0);
    // A tool is identified by its window and id together. Ids that were not added are simply not
    // found, so the loop need not look at Enabled.
    for (int id = kPlay; id <= kFile; ++id) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = Panel;
        ti.uId = UINT_PTR(id);
        SendMessageA(Tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// Rebuilds the tools from Enabled. The old ones go first, otherwise each repaint would add the
// same ids again; the control itself is made on the first call and then reused.
void CreateTooltips() {
    CloseTooltips();
    if (!Tooltip && Panel)
        Tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 20, 20, Panel, 0, Instance, nullptr);
    if (!Tooltip)
        return;
    for (int id = kPlay; id <= kFile; ++id)
        if (Enabled[id])
            AddBarTool(Tooltip, Panel, Buttons[id - 1], UINT(id), TooltipSlotText(kTooltipSound, id - 1));
}

// Leaves the file button's flag alone, since a file can be chosen whether or not one is attached.
void SetHasSoundFlags(int flag) {
    CloseTooltips();
    Enabled[kPlay] = Enabled[kDelete] = flag ? 1 : 0;
    CreateTooltips();
}

int HitButton(int x, int y) {
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kButtonCount);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    FillTexture(dc, 0, 0, kWidth, kHeight);
    DrawPanelBitmap(dc, "COMMON\\EFFT.BMP", 83, 0);
    // Rereading the record here picks up a change the owner made since the last paint. It must
    // come before the icons are drawn, because DrawIconButtonOnDc chooses between picture and
    // texture by these flags.
    SetHasSoundFlags(HasFile());
    DrawIconButtonOnDc(dc, kPlay, kNormal);
    DrawIconButtonOnDc(dc, kDelete, kNormal);
    EndPaint(window, &ps);
    // An owner that switched the panel off keeps it off through every repaint.
    if (Inactive)
        Enabled[kPlay] = Enabled[kDelete] = Enabled[kFile] = 0;
    // The field is drawn through the window handle, not through dc, so it waits until EndPaint and
    // lands on top of the fresh texture.
    DrawFileField(kCaptionNormal);
}

void EndHover() {
    // A button held down keeps its selected look; OnMouseMove and OnButtonUp look after it.
    if (Hover && Hover != Pressed)
        DrawButton(Hover, kNormal);
    Hover = 0;
}

void OnMouseMove(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    // Taking the focus on hover lets the panel receive Escape, and WM_KILLFOCUS then ends the
    // hover.
    if (GetFocus() != window && PanelMayTakeFocus(window))
        SetFocus(window);
    if (Tooltip)
        RelayToTooltip(window, message, keys, lParam, Tooltip);
    const int id = HitButton(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
    // During a drag only the pressed button changes its look, and LeftPressed limits that to one
    // redraw per crossing. Press Play and move off: id is 0, LeftPressed becomes 1 and the normal
    // look is drawn; further moves outside draw nothing; moving back gives id 1, clears the flag
    // and draws the selected look.
    if (keys & MK_LBUTTON) {
        // The mouse button went down somewhere other than on one of these buttons, so the drag is
        // ignored.
        if (!Pressed)
            return;
        if (id != Pressed && !LeftPressed) {
            LeftPressed = 1;
            DrawButton(Pressed, kNormal);
        } else if (id == Pressed && LeftPressed) {
            LeftPressed = 0;
            DrawButton(Pressed, kSelected);
        }
        return;
    }
    if (id == Hover)
        return;
    if (Hover)
        DrawButton(Hover, kNormal);
    if (id) {
        TakePanelHover(window);
        DrawButton(id, kFocus);
    } else {
        ReleasePanelHover(window);
    }
    Hover = id;
}

void OnButtonDown(HWND window, LPARAM lParam) {
    const int id = HitButton(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
    Pressed = id;
    LeftPressed = 0;
    if (!id)
        return;
    DrawButton(id, kSelected);
    // Capture keeps the moves and the release coming here when the pointer leaves the panel.
    SetCapture(window);
}

// The null test on the parent matters: without it, a missing parent would equal an empty
// PanelWindows entry.
int OwnerIsBsndWnd() {
    return Panel && GetParent(Panel) && GetParent(Panel) == PanelWindows[kPanelBsndWnd] ? 1 : 0;
}

void PlayOrStop() {
    SoundRecord *record = EditedSoundRecord;
    if (!record || !record->loaded)
        return;
    if (IsSoundPlaying(record)) {
        Looks[kPlay - 1] = kPlayLooks;
        StopSound(record);
        return;
    }
    // The Stop look must be set before playing starts; set afterwards, it would overwrite the
    // reset made by an end notification that had already arrived.
    SoundWndShowStopButton(kPlay);
    // Without a device the end notification arrives before this returns and gives Play back.
    PlaySoundOnce(record, SoundNotifySoundWnd, kPlay);
    ApplySoundBufferSettings(record, record->frequency, record->pan, record->volume);
}

// Playback stops first because a sound channel holds a pointer to its record. The record itself
// belongs to the owner, so it is emptied and reinitialized for reuse, not deleted.
void DeleteSound() {
    Hover = 0;
    StopAllSounds(1);
    if (SoundRecord *record = EditedSoundRecord) {
        FreeSound(record);
        InitSoundRecord(record);
    }
    SoundWndSetHasSound(0);
    // The icons were redrawn just above; the full repaint also brings the file field back to its
    // "not selected" text.
    InvalidateRect(Panel, nullptr, FALSE);
}

void ChooseFile() {
    const int background = OwnerIsBsndWnd();
    // The dialog then starts its fade-out at 10, and the popup shows its START button pressed.
    if (background)
        BackgroundSoundDialogFlag = 1;
    ChooseSoundFileForPanel();
    if (background) {
        BackgroundSoundDialogFlag = 0;
        // The parent is looked up again after the dialog; if the panel has gone meanwhile, Panel
        // is null and the redraw is skipped.
        if (HWND owner = GetParent(Panel))
            DrawBsndButtons(owner);
    }
}

void OnButtonUp(LPARAM lParam) {
    const int pressed = Pressed;
    // Cleared before the action runs, since an action can open a dialog whose message loop sends
    // this window further mouse and paint messages.
    Pressed = 0;
    LeftPressed = 0;
    if (!pressed)
        return;
    ReleaseCapture();
    const int id = HitButton(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
    // Releasing away from the pressed button cancels the action; another enabled button under the
    // pointer just gets the focus look.
    if (id != pressed) {
        if (id)
            DrawButton(id, kFocus);
        return;
    }
    switch (id) {
    case kPlay:
        DrawButton(kPlay, kFocus);
        PlayOrStop();
        break;
    case kDelete:
        // Unlike the other two cases, no focus look is drawn first, because the delete button
        // vanishes along with the sound.
        DeleteSound();
        break;
    case kFile:
        DrawButton(kFile, kFocus);
        ChooseFile();
        break;
    default:
        break;
    }
}

// Escape closes the popup around the panel, not the panel alone. An owner that matches neither of
// the first two windows is taken to be the effect speed popup.
void CloseOwner() {
    HWND owner = Panel ? GetParent(Panel) : 0;
    if (!owner)
        return;
    if (owner == PanelWindows[kPanelBsndWnd])
        BsndWndCancel();
    else if (owner == PanelWindows[kPanelObjAnimWnd])
        CloseObjAnimPanel();
    else
        CloseEffectSpeedPanel();
}

LRESULT CALLBACK SoundWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Set here because CreateWindowExA has not returned yet, and CreateTooltips below already
        // needs the handle.
        Panel = window;
        LayOut();
        Looks[0] = kPlayLooks;
        Looks[1] = kDeleteLooks;
        // Play and Delete start disabled; the first paint enables them if the record has a file.
        Enabled[kPlay] = Enabled[kDelete] = 0;
        Enabled[kFile] = 1;
        Inactive = 0;
        Hover = Pressed = LeftPressed = 0;
        CreateTooltips();
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids flicker: Paint covers the whole client
        // area with the texture.
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(window, message, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnButtonDown(window, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnButtonUp(lParam);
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
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            CloseOwner();
            return 0;
        }
        break;
    case WM_CLOSE:
        if (window == Panel)
            CloseSoundWnd();
        else
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (window == Panel) {
            // A child window cannot own a popup, so Windows makes the panel's top-level ancestor
            // the tooltip's owner. Without this call the tooltip would outlive the panel.
            if (Tooltip)
                DestroyWindow(Tooltip);
            Tooltip = 0;
            Panel = 0;
            Hover = Pressed = LeftPressed = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

HWND CreateSoundWnd(HWND owner, HINSTANCE instance, int x, int y) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = SoundWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "SoundWnd";
    RegisterClassA(&wc);
    // Instance and Place are stored before the window is created, because WM_CREATE runs inside
    // CreateWindowExA and uses Instance for the tooltip, and painting uses Place.
    Instance = instance;
    Place = POINT{x, y};
    HWND panel = CreateWindowExA(0, "SoundWnd", "SoundWnd", WS_CHILD | WS_CLIPSIBLINGS, x, y, kWidth, kHeight,
                                 owner, 0, instance, nullptr);
    if (!panel)
        return 0;
    SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(panel, SW_SHOW);
    return panel;
}

void CloseSoundWnd() {
    HWND panel = Panel;
    UnregisterClassA("SoundWnd", Instance);
    if (panel)
        DestroyWindow(panel);
}

// Changes the flags without redrawing. Inactive makes a switch-off survive repaints, which
// recompute Play and Delete from the record. Paint does not turn the file button back on, so a
// later call with a nonzero state is needed for that.
void SetSoundWndButtonStates(int state) {
    Inactive = state ? 0 : 1;
    for (int id = kPlay; id <= kFile; ++id)
        Enabled[id] = state ? 1 : 0;
}

void SoundWndSetHasSound(int flag) {
    // With no window there is nothing to draw or give tooltips to; creating the panel resets these
    // flags anyway.
    if (!Panel) {
        Enabled[kPlay] = Enabled[kDelete] = flag ? 1 : 0;
        return;
    }
    SetHasSoundFlags(flag);
    DrawButton(kPlay, kNormal);
    DrawButton(kDelete, kNormal);
}

// The picture set changes even when no panel is open, as DrawButton then does nothing. An id other
// than Play is just redrawn in its normal look.
void SoundWndResetPlayButton(int button) {
    if (button == kPlay)
        Looks[kPlay - 1] = kPlayLooks;
    DrawButton(button, kNormal);
}

void SoundWndShowStopButton(int button) {
    if (button == kPlay)
        Looks[kPlay - 1] = kStopLooks;
    DrawButton(button, kNormal);
}

void ChooseSoundFileForPanel() {
    StopAllSounds(1);
    OpenSoundFileDialog(Panel, Instance);
    DrawFileField(kCaptionNormal);
    // The record is read again whether a file was chosen or the dialog was cancelled, so field and
    // icons match what it now holds.
    SoundWndSetHasSound(HasFile());
}

// ---- Test hooks ----------------------------------------------------------------------------
HWND SoundWndWindow() {
    return Panel;
}

int SoundWndButtonEnabled(int id) {
    return id >= kPlay && id <= kFile ? Enabled[id] : 0;
}

int SoundWndShowsStop() {
    // Comparing addresses is enough, since the play entry of Looks is only ever pointed at one of
    // the two picture arrays.
    return Looks[kPlay - 1] == kStopLooks ? 1 : 0;
}

const ButtonEntry *SoundWndButtonRow(int id) {
    return id >= kPlay && id <= kFile ? &Buttons[id - 1] : nullptr;
}

void SoundWndFileCaption(char *caption, size_t size) {
    FileCaption(caption, size);
}

HWND SoundWndTooltip() {
    return Tooltip;
}
