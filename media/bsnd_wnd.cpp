// The background sound popup ("BsndWnd"): a page's background sound edited in place from the
// effect editor. Four buttons set the mode word (the record's first word), the embedded sound
// panel edits the file and its play options, and Cancel or Esc copy back the record taken at
// opening. User-interface thread only.
#include "media/bsnd_wnd.h"

#include <cstdio>

#include "core/document/record_ops.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

// Runs a popup that edits one page's background sound record directly, so each change is live at
// once. ShowBsndWnd finds the page from the clicked effect cell, keeps a copy of its record,
// embeds a sound panel and opens a session; EndSession closes it for both Apply and Cancel. Mouse
// messages become button ids in Pressed, Released and Hover, and BsndWndClick acts on them. The
// class must be registered and the window created first, because ShowBsndWnd does nothing while
// Popup is zero.
SoundRecord BsndSavedSound{};
// Set to 1 only while ChooseStart has its file dialog up. START then counts as the selected
// button, hovering is ignored, and the embedded panel's messages cause no redraw.
int BackgroundSoundDialogFlag = 0;

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 271;
constexpr int kCellDrop = 44; // the popup opens this far under the clicked cell

// Ids start at 1 so that 0 can mean no button. The tables below are indexed by id - 1, and the
// four mode buttons stand for mode id - 1, so their order here is tied to the stored mode word.
enum Button : int { kNone = 1, kStart, kPause, kContinue, kApply, kCancel };

const ButtonEntry kRows[kBsndButtonCount] = {
    {0, 0, 106, 60, 44, 34, 0}, {0, 0, 28, 60, 44, 34, 0},   {0, 0, 160, 60, 44, 34, 0},
    {0, 0, 214, 60, 44, 34, 0}, {0, 0, 18, 225, 120, 30, 0}, {0, 0, 147, 225, 120, 30, 0},
};
const char *const kStems[kBsndButtonCount] = {"BSND\\NONE",     "BSND\\START",   "BSND\\PAUSE",
                                              "BSND\\CONTINUE", "COMMON\\APLY1", "COMMON\\CACL1"};

HINSTANCE Instance = 0;
HWND Popup = 0;
HWND Tooltip = 0;
HWND SoundPanel = 0;
WNDPROC SoundPanelProc = nullptr;

// Indexed by the button id itself, hence the extra element; slot 0 stays unused.
int Enabled[kBsndButtonCount + 1] = {};
int Looks[kBsndButtonCount + 1] = {};
int Pressed = 0;
int Released = 0;
int Hover = 0;
// 1 while a press is held but the pointer has left the pressed button, so its press look is taken
// back.
int PressLookOff = 0;
POINT DragAnchor = {0, 0};

int Open = 0;
// Points into EffectModePages and is not owned here; null whenever no session is open.
SoundRecord *Edited = nullptr;
// The button drawn selected by the last full redraw; the sound panel may change the record
// behind the popup's back (its Delete clears the mode word too).
int ShownSelected = 0;

bool IsModeButton(int id) {
    return id >= kNone && id <= kContinue;
}

// The button of the current mode; 0 for a mode word of no button (a damaged page).
int ModeButton() {
    if (!Edited)
        return 0;
    // A stored 2 gives button 3, PAUSE; a stored 7 gives 0, which DrawLook ignores, so no button
    // appears selected.
    const int mode = Edited->loaded;
    return mode >= 0 && mode <= 3 ? mode + 1 : 0;
}

void SetMode(int mode) {
    if (Edited)
        Edited->loaded = static_cast<uint16_t>(mode);
}

// The button to show selected when nothing is pressed. During the file dialog this is START,
// although the mode word is not yet changed.
int RestingSelected() {
    return BackgroundSoundDialogFlag ? kStart : ModeButton();
}

// Joins the button's stem and the look's suffix in the caller's buffer: id 5 with look 0 gives
// COMMON\APLY1N.BMP. The look is an array index and must be 0 to 2; the id must already be valid.
const char *PictureName(int id, int look, char *name, size_t size) {
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    std::snprintf(name, size, "%s%s", kStems[id - 1], kSuffix[look]);
    return name;
}

// Ignores ids out of range, so callers may pass ModeButton() or Hover without testing for 0. The
// look is recorded even when there is no window to draw on.
void DrawLook(int id, int look) {
    if (id < 1 || id > kBsndButtonCount || !Enabled[id])
        return;
    Looks[id] = look;
    if (!Popup)
        return;
    char name[64];
    DrawPanelButton(&kRows[id - 1], PictureName(id, look, name, sizeof name), Popup);
}

void CreateBsndTooltips() {
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Popup);
    if (!Tooltip)
        return;
    // The tool id is the button id, while the text slot counts from 0.
    for (int id = 1; id <= kBsndButtonCount; ++id)
        AddBarTool(Tooltip, Popup, kRows[id - 1], UINT(id), TooltipSlotText(kTooltipBsnd, id - 1));
}

// Enabled starts as all zeros, and both drawing paths skip disabled buttons, so nothing shows
// until WM_CREATE has run this.
void InitBsndWnd() {
    for (int id = 1; id <= kBsndButtonCount; ++id) {
        Enabled[id] = 1;
        Looks[id] = kBsndNormal;
    }
    Pressed = Released = Hover = PressLookOff = 0;
}

// The look of a press: a mode button takes the selection from the current mode's button.
void PressLook() {
    if (IsModeButton(Pressed))
        DrawLook(ModeButton(), kBsndNormal);
    // Drawn after the mode button is reset, so pressing the current mode's own button still leaves
    // it selected.
    DrawLook(Pressed, kBsndSelected);
}

// The look before the press: the current mode's button selected again.
void UnpressLook() {
    DrawLook(Pressed, kBsndNormal);
    if (IsModeButton(Pressed))
        DrawLook(ModeButton(), kBsndSelected);
}

void BsndWndPress() {
    PressLookOff = 0;
    PressLook();
}

void BsndWndTrackPress(int h) {
    // The current mode's button looks selected whether pressed or not, so leaving it changes
    // nothing.
    if (!Pressed || Pressed == ModeButton())
        return;
    // PressLookOff limits the redraw to the moves that cross the button's edge, not every move
    // during the press.
    if (h != Pressed && !PressLookOff) {
        UnpressLook();
        PressLookOff = 1;
    } else if (h == Pressed && PressLookOff) {
        PressLook();
        PressLookOff = 0;
    }
}

void BsndWndHover(HWND window, int h) {
    if (BackgroundSoundDialogFlag)
        return;
    if (h == Hover)
        return;
    // The current mode's button keeps its selected look: it is neither given the focus look nor
    // set back to normal when the pointer leaves.
    const int mode = ModeButton();
    if (Hover && Hover != mode)
        DrawLook(Hover, kBsndNormal);
    if (h) {
        TakePanelHover(window);
        if (h != mode)
            DrawLook(h, kBsndFocus);
    } else {
        ReleasePanelHover(window);
    }
    Hover = h;
}

// Everything a closing does once the record has its final contents.
void EndSession() {
    // Cleared first, because closing the sound panel below sends messages through
    // EmbeddedSoundPanelProc, which must no longer redraw the buttons, and because a nested Apply
    // or Cancel then returns at once.
    Open = 0;
    if (Popup)
        ShowWindow(Popup, SW_HIDE);
    ConfineCursorToWindow(0);
    // The panel may already be destroyed, so the handle is checked. SendMessageA waits for the
    // close to be handled, while Edited is still set.
    if (SoundPanel && IsWindow(SoundPanel))
        SendMessageA(SoundPanel, WM_CLOSE, 0, 0);
    SoundPanel = 0;
    // Cleared only if it still points at this session's record, so a record set by someone else is
    // left alone.
    if (EditedSoundRecord == Edited)
        EditedSoundRecord = nullptr;
    Edited = nullptr;
    // The saved copy is needed only while open: its name goes now, not at the next opening.
    FreeSound(&BsndSavedSound);
    InitSoundRecord(&BsndSavedSound);
    Pressed = Released = Hover = PressLookOff = 0;
}

// Nothing is copied, since the edits already stand in the page's record; it only stops the sound
// and ends the session.
void BsndWndApply() {
    if (!Open)
        return;
    StopSound(Edited);
    EndSession();
}

// NONE, PAUSE and CONTINUE act on a sound started by an earlier page: this page's file goes.
void ChooseModeWithoutFile(int id) {
    StopAllSounds(1);
    FreeSound(Edited);
    SoundWndSetHasSound(0);
    if (SoundPanel)
        InvalidateRect(SoundPanel, nullptr, TRUE);
    // Written last, so the mode word ends as the chosen one whatever the calls above did to the
    // record: PAUSE, id 3, stores 2.
    SetMode(id - 1);
}

void ChooseStart() {
    // Taken before the dialog, which may change the record. With no file afterwards a remembered 3
    // stays 3; with a file the mode becomes 1.
    const int remembered = Edited ? Edited->loaded : 0;
    BackgroundSoundDialogFlag = 1;
    ChooseSoundFileForPanel();
    BackgroundSoundDialogFlag = 0;
    // If the session ended while the dialog was up, Edited is null and there is no record left to
    // write to.
    if (!Open || !Edited)
        return;
    // A cancelled dialog leaves the mode (and its file) as they were.
    SetMode(Edited->fileName ? 1 : remembered);
}

void BsndWndClick() {
    const int pressed = Pressed;
    Pressed = 0;
    if (!pressed)
        return;
    // A click counts only if the mouse button goes up over the button it went down on: down on 2
    // and up on 4 runs no action.
    if (Released != pressed) {
        if (!PressLookOff && pressed != ModeButton())
            UnpressLook();
        PressLookOff = 0;
        if (Released >= 1 && Released <= kBsndButtonCount && Released != ModeButton())
            DrawLook(Released, kBsndFocus);
        return;
    }
    PressLookOff = 0;
    // The redraw at the end removes any focus look, so the hover is forgotten too; the next move
    // over the same button then counts as a new hover.
    Hover = 0;
    switch (pressed) {
    case kNone:
    case kPause:
    case kContinue:
        if (Open)
            ChooseModeWithoutFile(pressed);
        break;
    case kStart:
        if (Open)
            ChooseStart();
        break;
    case kApply:
        BsndWndApply();
        // The session is over and the popup hidden, so the redraw below is skipped.
        return;
    case kCancel:
        BsndWndCancel();
        return;
    default:
        return;
    }
    if (Popup)
        DrawBsndButtons(Popup);
}

void OnMouseMove(HWND window, WPARAM keys, int x, int y) {
    // Key messages go to the window with the focus, so Esc reaches this popup only once it has it.
    if (GetFocus() != window && PanelMayTakeFocus(window))
        SetFocus(window);
    const int h = BsndHitTest(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    // Only the left button held alone tracks a press; left and right together take the hover path.
    if ((keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON)
        BsndWndTrackPress(h);
    else
        BsndWndHover(window, h);
}

void OnButtonDown(HWND window, int x, int y) {
    Pressed = BsndHitTest(x, y);
    // A press outside every enabled button starts dragging the popup instead.
    if (!Pressed) {
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    BsndWndPress();
    // With the capture, moves and the release still arrive here when the pointer is outside the
    // popup.
    SetCapture(window);
}

void OnButtonUp(int x, int y) {
    // A release that ends a drag is not a click.
    if (EndPanelDrag())
        return;
    // Has to come before BsndWndClick, which clears Pressed and may open a dialog or hide the
    // popup.
    if (Pressed)
        ReleaseCapture();
    Released = BsndHitTest(x, y);
    BsndWndClick();
}

void BsndWndPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawPanelBitmap(dc, "BSND\\BKGSND.BMP", 57, 26);
    // A repaint shows resting looks only; hover and press looks are not restored from Looks.
    const int selected = RestingSelected();
    for (int id = 1; id <= kBsndButtonCount; ++id) {
        if (!Enabled[id])
            continue;
        const int look = id == selected ? kBsndSelected : kBsndNormal;
        // Stored here because this path draws on the paint DC and bypasses DrawLook, yet
        // BsndButtonLook must report what is shown.
        Looks[id] = look;
        char name[64];
        DrawButtonOnDc(&kRows[id - 1], PictureName(id, look, name, sizeof name), dc);
    }
    ShownSelected = selected;
    EndPaint(window, &ps);
}

LRESULT CALLBACK BsndWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Set here, before CreateWindowExA returns, because the tooltips made just below need the
        // handle.
        Popup = window;
        InitBsndWnd();
        CreateBsndTooltips();
        InitSoundRecord(&BsndSavedSound);
        break;
    case WM_DESTROY:
        if (window == Popup) {
            // Destroying the popup during a session keeps the edits, as Apply does.
            if (Open)
                BsndWndApply();
            CloseTooltip(Tooltip);
            Popup = Tooltip = 0;
        }
        break;
    case WM_PAINT:
        BsndWndPaint(window);
        return 0;
    case WM_KILLFOCUS:
        BsndWndHover(window, 0);
        break;
    case kPanelHoverEnd:
        BsndWndHover(window, 0);
        if (Tooltip)
            EndTooltipHover(Tooltip);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        // TRUE ends the cursor handling, so the default procedure does not choose another cursor.
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            BsndWndCancel();
        break;
    case WM_MOUSEMOVE:
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnMouseMove(window, wParam, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        break;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        break;
    case WM_LBUTTONUP:
        OnButtonUp(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        break;
    case WM_RBUTTONDOWN:
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The sound panel may change the record itself (Delete clears it, mode word included, and a
// file chosen through its field sets it): the mode buttons follow what the record now says.
LRESULT CALLBACK EmbeddedSoundPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC base = SoundPanelProc ? SoundPanelProc : DefWindowProcA;
    // The panel handles the message first, so the comparison below sees any change it made to the
    // record.
    const LRESULT result = CallWindowProcA(base, window, message, wParam, lParam);
    if (Open && Popup && window == SoundPanel && !BackgroundSoundDialogFlag &&
        RestingSelected() != ShownSelected)
        DrawBsndButtons(Popup);
    return result;
}

} // namespace

// ---- Opening and closing -------------------------------------------------------------------
void ShowBsndWnd() {
    if (!Popup || !EffectModePages || !EfftCellTable)
        return;
    const int cell = EfftClickedCell - 1;
    if (cell < 0 || cell >= kEfftCellsPerColumn * kEfftColumnCount)
        return;
    // Cells are numbered down the columns and each column is one page: the first
    // kEfftCellsPerColumn cells give EfftFirstPage, the next cell the page after it.
    const int page = EfftFirstPage + cell / kEfftCellsPerColumn;
    if (page < 0 || page >= EffectModePageCount)
        return;
    if (Open) {
        // A second opening: the record open so far keeps its edits.
        StopSound(Edited);
        // Must run before Edited moves to the new page, since it closes the old panel and clears
        // the old record's pointers.
        EndSession();
    }
    Edited = &EffectModePages[page].backgroundSound;
    FreeSound(&BsndSavedSound);
    // Taken before the panel exists, so the copy holds the record as it was before any edit of
    // this session.
    CopySoundSlot(&BsndSavedSound, Edited);
    EditedSoundRecord = Edited;
    Open = 1;
    Pressed = Released = Hover = PressLookOff = 0;
    const ButtonEntry &at = EfftCellTable[cell];
    // The cell's corner plus the drop places the popup: a cell at y 100 puts it at y 144.
    SetWindowPos(Popup, HWND_TOP, at.x, at.y + kCellDrop, kWidth, kHeight, SWP_NOACTIVATE);
    InvalidateRect(Popup, nullptr, TRUE);
    SoundPanel = CreateSoundWnd(Popup, Instance, 2, 120);
    if (SoundPanel) {
        const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(SoundPanel, GWLP_WNDPROC));
        // Saving our own procedure as the base would make EmbeddedSoundPanelProc call itself
        // without end, so an already hooked panel is left as it is.
        if (current != EmbeddedSoundPanelProc) {
            SoundPanelProc = current;
            SetWindowLongPtrA(SoundPanel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EmbeddedSoundPanelProc));
        }
    }
    SetWindowPos(Popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(Popup, SW_SHOW);
    ConfineCursorToWindow(Popup);
}

void BsndWndCancel() {
    if (!Open)
        return;
    StopSound(Edited);
    // The copy goes back before EndSession, which frees it and clears Edited. The sound is stopped
    // first, while the record still describes what was playing.
    ReplaceSoundSlot(Edited, &BsndSavedSound);
    EndSession();
}

void DrawBsndButtons(HWND popup) {
    if (!popup || popup != Popup)
        return;
    const int selected = RestingSelected();
    for (int id = 1; id <= kBsndButtonCount; ++id)
        DrawLook(id, id == selected ? kBsndSelected : kBsndNormal);
    // Remembering this stops EmbeddedSoundPanelProc from redrawing again until the selection
    // really changes.
    ShownSelected = selected;
}

// ---- Window --------------------------------------------------------------------------------
void RegisterBsndWnd(HINSTANCE instance) {
    Instance = instance;
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = BsndWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "BsndWnd";
    RegisterClassA(&wc);
}

HWND CreateBsndWnd(HINSTANCE instance, HWND mainWindow) {
    Instance = instance;
    Open = 0;
    Edited = nullptr;
    // Created without WS_VISIBLE, so it stays hidden until ShowBsndWnd places and shows it;
    // WM_CREATE stores the handle in Popup.
    return CreateWindowExA(0, "BsndWnd", "BsndWnd", WS_POPUP | WS_CLIPSIBLINGS, 0, 0, kWidth, kHeight,
                           mainWindow, 0, instance, nullptr);
}

// ---- What tests see ------------------------------------------------------------------------
HWND BsndWndWindow() {
    return Popup;
}

HWND BsndWndTooltip() {
    return Tooltip;
}

HWND BsndWndSoundPanel() {
    return SoundPanel;
}

int BsndWndIsOpen() {
    return Open;
}

SoundRecord *BsndWndRecord() {
    return Edited;
}

int BsndButtonLook(int id) {
    // The range check keeps the unused slot 0 from being reported; -1 means no such button.
    return id >= 1 && id <= kBsndButtonCount ? Looks[id] : -1;
}

// The mouse handlers take the result as a button id, with 0 for no button.
int BsndHitTest(int x, int y) {
    return HitTestEnabledButtons(kRows, Enabled, x, y, kBsndButtonCount);
}

const ButtonEntry *BsndButtonRow(int id) {
    return id >= 1 && id <= kBsndButtonCount ? &kRows[id - 1] : nullptr;
}
