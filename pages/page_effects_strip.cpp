// The page effects strip ("PgefWnd") below the page: the current page's in, act and out effect
// as thumbnails, each entry's speed and timing as labels, its sound with Play and Delete, and a
// Preview of the effect on the canvas. The strip edits CurrentPage in place. It also holds the
// drawing of any effect set's three cells and the routing of the sound engine's end
// notifications to the panel that started the sound.
#include "pages/page_effects_strip.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/effect_popups.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"

// Turns mouse messages on a strip of eighteen buttons into edits of CurrentPage and draws the
// result. A press goes through PgefPressButton, which stores the button in Pressed; the release
// goes through PgefReleaseButton, which acts when both name the same button. Hit testing, drawing
// and tooltips share Buttons, HitFlags, TooltipFlags and Pictures, and PgefSetSlotEnabled keeps
// the two flag arrays in step. A played sound carries its button number, which comes back through
// DispatchSoundEndNotify to PgefResetPlayButton. The window class must be registered before the
// strip is created.
int PgefPressedId = 0;
int PgefPickingEffect = 0;
int PgefSpeedPopupOpen = 0;

namespace {

constexpr int kStripWidth = 729;
constexpr int kStripHeight = 72;
// Buttons 1 to 6 are Play and Delete in turn, 7 to 9 Preview, 10 to 12 the effect cells, and 13 to
// 18 speed and timing labels in turn. Range tests and index arithmetic throughout depend on this
// order.
constexpr int kFirstPreview = 7;
constexpr int kFirstCell = 10;
constexpr int kFirstLabel = 13;
constexpr DWORD kHelpTopic = 113;

// The values index the N, F and S pictures, so their order must match the picture arrays below.
enum Look { kNormal, kHover, kPressed };

// Row n - 1 belongs to button n. Within each group the rows run in, act, out, which lets an entry
// be worked out from a button number.
const ButtonEntry kLayout[kPgefButtonCount] = {
    {0, 0, 233, 9, 24, 24, 0},  {0, 0, 233, 40, 24, 24, 0}, {0, 0, 455, 9, 24, 24, 0},
    {0, 0, 455, 40, 24, 24, 0}, {0, 0, 676, 9, 24, 24, 0},  {0, 0, 676, 40, 24, 24, 0},
    {0, 0, 52, 34, 30, 30, 0},  {0, 0, 274, 34, 30, 30, 0}, {0, 0, 496, 34, 30, 30, 0},
    {0, 0, 90, 13, 59, 45, 0},  {0, 0, 312, 13, 59, 45, 0}, {0, 0, 534, 13, 59, 45, 0},
    {0, 0, 157, 8, 71, 26, 0},  {0, 0, 157, 38, 71, 26, 0}, {0, 0, 379, 8, 71, 26, 0},
    {0, 0, 379, 38, 71, 26, 0}, {0, 0, 601, 8, 71, 26, 0},  {0, 0, 601, 38, 71, 26, 0},
};

const char *const kPlayPictures[3] = {"COMMON\\PLAYN.BMP", "COMMON\\PLAYF.BMP", "COMMON\\PLAYS.BMP"};
const char *const kStopPictures[3] = {"COMMON\\STOPN.BMP", "COMMON\\STOPF.BMP", "COMMON\\STOPS.BMP"};
const char *const kDeletePictures[3] = {"COMMON\\DELEN.BMP", "COMMON\\DELEF.BMP", "COMMON\\DELES.BMP"};
const char *const kPreviewPictures[3] = {"PGEF\\PREVN.BMP", "PGEF\\PREVF.BMP", "PGEF\\PREVS.BMP"};

ButtonEntry Buttons[kPgefButtonCount];
// Indexed by button number (1..18); [0] unused.
int HitFlags[kPgefButtonCount + 1];
// PgefSetSlotEnabled writes this together with HitFlags, so a disabled button loses both its
// clicks and its tooltip.
int TooltipFlags[kPgefButtonCount + 1];
// The N, F and S pictures buttons 1..9 show now (Play buttons switch to Stop and back).
const char *Pictures[kFirstCell][3];

HWND Strip = 0;
HWND Tooltip = 0;
// Bit b is set when button b has a tool in the present tooltip window; RebuildTooltips compares
// against it.
unsigned ToolButtons = 0;
int Pressed = 0;
int Released = 0;
int Hovered = 0;
// Set while the left button is held but the pointer has left the pressed button. Pressed keeps its
// value meanwhile, so coming back restores the pressed look.
int PressedOutside = 0;
POINT DragAnchor = {0, 0};

// Takes a button number from 1 and does no range check, so callers must have one.
const ButtonEntry &Row(int button) {
    return Buttons[button - 1];
}

bool IsPlay(int b) {
    return b == 1 || b == 3 || b == 5;
}

EffectSet &DefaultEffects() {
    return DocumentSettings.defaultPage.effects;
}

// The entry's speed and its sound in a set (0 in, 1 act, 2 out).
int16_t EntrySpeed(const EffectSet &set, int entry) {
    return entry == 0 ? set.in.speed : entry == 1 ? set.active.speed : set.out.speed;
}
// Returns a reference into the set itself, which lets DeleteSound reset the record in place.
SoundRecord &EntrySoundOf(EffectSet &set, int entry) {
    return entry == 0 ? set.in.sound : entry == 1 ? set.active.sound : set.out.sound;
}

// A configured path wins; a null or empty one falls back to the named file in the system folder.
std::string CatalogPath(const char *current, const char *fallback) {
    if (current && current[0])
        return current;
    return std::string(GetSysFolder()) + "\\" + fallback;
}

void DrawPicture(int b, int look) {
    if (Strip && b >= 1 && b < kFirstCell && Pictures[b][look])
        DrawPanelButton(&Row(b), Pictures[b][look], Strip);
}

// The text is worked out again on each draw, so a change of look also shows the present speed or
// timing.
void DrawLabel(int b, int state) {
    if (!Strip || b < kFirstLabel || b > kPgefButtonCount)
        return;
    char text[64];
    PgefLabelText(b, text, sizeof text);
    DrawCaptionedButton(Strip, Buttons, b - 1, text, state, 1);
}

// Picture buttons are drawn only while enabled, because a disabled one has been erased to the
// panel texture. For the effect cells just the frame changes here; the thumbnail is drawn
// elsewhere.
void DrawLook(int b, int look) {
    if (!Strip || b < 1 || b > kPgefButtonCount)
        return;
    if (b < kFirstCell) {
        if (HitFlags[b])
            DrawPicture(b, look);
    } else if (b < kFirstLabel) {
        const ButtonEntry &r = Row(b);
        if (look == kPressed)
            DrawSunkenFrame(Strip, r.x, r.y, r.width, r.height, 3);
        else if (look == kHover)
            DrawHighlightFrame(Strip, r.x, r.y, r.width, r.height, 3);
        else
            DrawRaisedFrame(Strip, r.x, r.y, r.width, r.height, 3);
    } else {
        DrawLabel(b, look == kPressed ? kCaptionSelected : look == kHover ? kCaptionFocus : kCaptionNormal);
    }
}

// Collects the wanted tools as a bit mask and rebuilds the tooltip only when it differs. With
// buttons 7 to 18 enabled and 1 to 6 not, the mask is 0x7FF80.
void RebuildTooltips() {
    if (!Strip)
        return;
    unsigned tools = 0;
    for (int b = 1; b <= kPgefButtonCount; ++b)
        if (TooltipFlags[b])
            tools |= 1u << b;
    // PgefShowPageEffects changes nine flags one after another, and each change ends up here; this
    // test avoids a new tooltip window when nothing differs. A missing tooltip passes the test, so
    // a failed creation is tried again on the next call.
    if (Tooltip && tools == ToolButtons)
        return;
    ToolButtons = tools;
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Strip);
    if (!Tooltip)
        return;
    // The tool id is the button number, while the text slots count from 0.
    for (int b = 1; b <= kPgefButtonCount; ++b)
        if (TooltipFlags[b])
            AddBarTool(Tooltip, Strip, Row(b), UINT(b), TooltipSlotText(kTooltipPgef, b - 1));
}

// Copies pointers, not strings. PlayOrStop relies on that when it compares a picture with
// kStopPictures[0] by address. Delete and Preview buttons get their pictures here too.
void SetPlayPictures(int b, const char *const *pictures) {
    for (int i = 0; i < 3; ++i)
        Pictures[b][i] = pictures[i];
}

// Runs once during static initialisation and again on WM_CREATE, so a newly created strip starts
// with Play pictures and no press or hover.
void ResetStripState() {
    for (int i = 0; i < kPgefButtonCount; ++i)
        Buttons[i] = kLayout[i];
    for (int b = 1; b <= kPgefButtonCount; ++b) {
        HitFlags[b] = 1;
        // The sound buttons get no tooltip until PgefSetSlotEnabled has found out whether there is
        // a sound.
        TooltipFlags[b] = b > 6 ? 1 : 0;
    }
    for (int b = 1; b <= 6; ++b)
        SetPlayPictures(b, IsPlay(b) ? kPlayPictures : kDeletePictures);
    for (int b = kFirstPreview; b < kFirstCell; ++b)
        SetPlayPictures(b, kPreviewPictures);
    Pressed = Released = Hovered = PressedOutside = 0;
    ToolButtons = 0;
}
// The flags and pictures hold from the start: an end notification may come before the window.
const bool StripStateSet = (ResetStripState(), true);

// Preview of an in or out code: nothing to run for 0, nor for the default when the default is 0.
int PreviewableCode(int code, int defaultCode) {
    if (code == 0)
        return 0;
    // Both 1 and -1 mean the default, since PgefPickedEffectCode negates slot 1 for transitions.
    // So code -1 with a default of 0 gives 0, and with a default of 5 gives 1.
    if ((code == 1 || code == -1) && defaultCode == 0)
        return 0;
    return 1;
}

// Draws the old button normal before the new one highlighted. The early return means that moving
// within one button draws nothing.
void SetHover(int b) {
    if (b == Hovered)
        return;
    if (Hovered)
        DrawLook(Hovered, kNormal);
    if (b)
        DrawLook(b, kHover);
    Hovered = b;
    if (b)
        TakePanelHover(Strip);
    else if (Strip)
        ReleasePanelHover(Strip);
}

// Follows a held press. PressedOutside limits drawing to the moments the pointer crosses the
// button's edge, and other buttons do not react while one is held.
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

// The result is used as a button number, with 0 for no enabled button at that point.
int HitButton(int x, int y) {
    return HitTestEnabledButtons(Buttons, HitFlags, x, y, kPgefButtonCount);
}

void ShowPictureStrip(PanelIndex index) {
    HWND strip = PanelWindows[index];
    if (!strip)
        return;
    ShowWindow(strip, SW_SHOW);
    // Raises the strip in the window order without moving or resizing it; the zeros are ignored
    // because of the two flags.
    SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BringWindowToTop(strip);
    ConfineCursorToWindow(strip);
}

void PlayOrStop(int b) {
    // Buttons 1, 3 and 5 give entries 0, 1 and 2. For an entry with a negative speed this is the
    // document default's sound.
    SoundRecord *sound = PgefEntrySound((b - 1) / 2);
    if (!sound || !sound->loaded)
        return;
    // The engine starts a sound on its next tick: the Stop look counts as playing until then.
    if (Pictures[b][0] == kStopPictures[0] || IsSoundPlaying(sound)) {
        SetPlayPictures(b, kPlayPictures);
        StopSound(sound);
    } else {
        // Stop shows before the start: a sound that cannot play ends at once and puts Play back.
        SetPlayPictures(b, kStopPictures);
        // The button number travels with the sound as its parameter, so the end notification knows
        // which Play button to restore.
        PlaySoundOnce(sound, SoundNotifyPageEffect, b);
    }
    // Drawn after the start, so if the sound has already ended and Play was put back, the right
    // picture appears. The pointer is still on the button, hence the hover look.
    DrawPicture(b, kHover);
}

void DeleteSound(int b) {
    // Playback must stop before the record is freed, as the engine may still be using it.
    StopAllSounds(1);
    // Delete is disabled for entries that use the default, so the page's own record is the one to
    // reset.
    SoundRecord &sound = EntrySoundOf(CurrentPage.effects, (b - 1) / 2);
    FreeSound(&sound);
    InitSoundRecord(&sound);
    PageModified = 1;
    CommitEditedPage(CurrentPageNumber);
    // Redraws from the edited page, which also disables Play and Delete if the entry has no loaded
    // sound left.
    PgefShowPageEffects(Strip, &CurrentPage.effects);
}

void Preview(int b) {
    DrawPicture(b, kHover);
    // A second preview is not started while one is running; the click then just redraws the
    // button.
    if (PreviewEffectRunning)
        return;
    if (b == 7)
        PreviewPageInEffect(EditCanvasWindow);
    else if (b == 8)
        PreviewPageActEffect(EditCanvasWindow);
    else
        PreviewPageOutEffect(EditCanvasWindow);
}

void ShowAnimationModeRefusal(HWND window) {
    MessageBoxA(window, "Please return to page edit mode to change page effects.",
                "Page effects can't be changed in animation mode.", MB_OK);
}

// While a shape, image or video waits to be placed, OnMouseMove leaves the hot object alone.
bool NoPlacementPending() {
    return !ShapePlacementMode && !ImagePlacementMode && !VideoPlacementMode;
}

void OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    if (NoPlacementPending() && HotObject)
        ClearHotObject();
    if (GetFocus() != window)
        SetFocus(window);
    if (Tooltip)
        RelayToTooltip(window, WM_MOUSEMOVE, wParam, lParam, Tooltip);
    const int x = CanvasPointWord(LOWORD(lParam));
    const int y = CanvasPointWord(HIWORD(lParam));
    // A panel drag takes the move for itself, so buttons neither track nor highlight while the
    // strip is being moved.
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    const int hit = HitButton(x, y);
    // Only the left button on its own counts as a press. With no button held the pointer
    // highlights; any other combination does neither.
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
    // A press beside the enabled buttons starts moving the strip instead, so Pressed is cleared to
    // keep the later release from acting.
    if (!hit) {
        Pressed = 0;
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    PgefPressButton(hit);
    // Capture brings the release here even when it happens outside the strip; without it Pressed
    // could stay set.
    SetCapture(window);
}

void OnButtonUp(HWND window, int x, int y) {
    EndPlacementModes();
    // Capture is released before the button acts, because the action may open a popup that needs
    // the mouse.
    if (GetCapture() == window)
        ReleaseCapture();
    // When EndPanelDrag reports a drag, the release belongs to it and must not reach a button.
    if (!EndPanelDrag())
        PgefReleaseButton(HitButton(x, y));
    ClearPendingModes();
}

void PaintStrip(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kStripWidth, kStripHeight);
    DrawPanelBitmap(dc, "PGEF\\Intt.BMP", 30, 11);
    DrawPanelBitmap(dc, "PGEF\\Actt.BMP", 271, 11);
    DrawPanelBitmap(dc, "PGEF\\Outt.BMP", 489, 11);
    EndPaint(window, &ps);
    // The frames come first and PgefShowPage then draws the thumbnails into the cells. These
    // helpers take the window, not the paint DC, so the paint is closed before them.
    for (int b = kFirstCell; b < kFirstLabel; ++b)
        DrawLook(b, kNormal);
    PgefShowPage(window, CurrentPageNumber);
    // PgefShowPage has just settled the flags, so disabled buttons stay blank here.
    for (int b = 1; b < kFirstCell; ++b)
        if (HitFlags[b])
            DrawPicture(b, kNormal);
    RebuildTooltips();
}

LRESULT CALLBACK PgefWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        Strip = window;
        ResetStripState();
        RebuildTooltips();
        return 0;
    case WM_DESTROY:
        // The shared handles are cleared only if they belong to the window being destroyed.
        if (window == Strip) {
            if (PanelHoverWindow() == window)
                ReleasePanelHover(window);
            CloseTooltip(Tooltip);
            Tooltip = 0;
            Strip = 0;
        }
        break;
    case WM_PAINT:
        PaintStrip(window);
        return 0;
    case WM_ERASEBKGND:
        // Tells Windows the background is done; PaintStrip covers it with the panel texture, which
        // avoids a flash.
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        // TRUE stops further cursor handling, so the arrow just set stays.
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return HandleBarKey(message, wParam, lParam, kHelpTopic);
    case WM_MOUSEMOVE:
        // A drag that began on the canvas goes on there, in its coordinates.
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (!AnimationMode)
            OnMouseMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (!AnimationMode)
            OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        // Moves and presses are ignored silently in animation mode; the message appears on the
        // release, once per click.
        if (AnimationMode) {
            ShowAnimationModeRefusal(window);
            return 0;
        }
        OnButtonUp(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_KILLFOCUS:
        SetHover(0);
        break;
    case kPanelHoverEnd:
        // Clears the highlight directly, since SetHover(0) would call ReleasePanelHover while the
        // hover is already ending.
        if (Hovered)
            DrawLook(Hovered, kNormal);
        Hovered = 0;
        EndTooltipHover(Tooltip);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Which panel each end notification code goes to.
struct SoundEndRoute {
    int code;
    // Called with the parameter that came with the notification; for this strip it is the Play
    // button's number.
    SoundEndTarget target;
};
const SoundEndRoute kSoundEndRoutes[] = {
    {SoundNotifyPageEffect, PgefResetPlayButton},       {SoundNotifySoundDialog, NotifySoundDialogPlayEnd},
    {SoundNotifyFontPanel, FontPanelResetPlayButton},   {SoundNotifyShapePanel, ShapePanelResetPlayButton},
    {SoundNotifyImagePanel, ImgePanelResetPlayButton},  {SoundNotifySoundWnd, SoundWndResetPlayButton},
    {SoundNotifyEffectPanel, EfftPanelSoundEnded},      {SoundNotifyVideoPanel, VideoWndResetPlayButton},
    {SoundNotifyDefaultPagePanel, DeftPanelSoundEnded}, {SoundNotifyLinkPanel, LinkPanelSoundEnded},
};

} // namespace

// ---- Window ----------------------------------------------------------------------------------
void RegisterPgefWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = PgefWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "PgefWnd";
    RegisterClassA(&wc);
}

// Created without WS_VISIBLE, so the strip stays hidden until it is shown.
HWND CreatePgefWnd(HINSTANCE instance, HWND mainWindow) {
    return CreateWindowExA(0, "PgefWnd", "PgefWnd", WS_CHILD | WS_CLIPSIBLINGS, 0, 650, kStripWidth,
                           kStripHeight, mainWindow, 0, instance, nullptr);
}

// ---- Showing ---------------------------------------------------------------------------------
void PgefShowPageEffects(HWND strip, const EffectSet *set) {
    if (!strip || !set)
        return;
    // Labels, sound buttons and the act cell follow CurrentPage. The set passed in decides just
    // the in and out cells and their Preview buttons, so a caller showing another set still sees
    // the current page's values in the rest.
    for (int b = kFirstLabel; b <= kPgefButtonCount; ++b)
        DrawLabel(b, kCaptionNormal);
    for (int entry = 0; entry < 3; ++entry) {
        int play = 0, remove = 0;
        PgefEntrySoundButtons(entry, &play, &remove);
        // Entry 2, for example, gives Play button 5 and Delete button 6.
        PgefSetSlotEnabled(2 * entry + 1, play);
        PgefSetSlotEnabled(2 * entry + 2, remove);
    }
    DrawEffectCodeThumb(strip, set->in.code, &Row(10));
    DrawPageTypeThumbnail(strip, CurrentPage.effects.active.code, Row(11).x, Row(11).y, Row(11).width,
                          Row(11).height);
    DrawEffectCodeThumb(strip, set->out.code, &Row(12));
    const EffectSet &defaults = DefaultEffects();
    const int act = CurrentPage.effects.active.code;
    PgefSetSlotEnabled(7, PreviewableCode(set->in.code, defaults.in.code));
    // For act, 1 alone means the default; there is no negative form. Code 1 with a default of 0
    // disables Preview, while code 2 enables it whatever the default is.
    PgefSetSlotEnabled(8, !(act == 0 || (act == 1 && defaults.active.code == 0)));
    PgefSetSlotEnabled(9, PreviewableCode(set->out.code, defaults.out.code));
}

void PgefShowPage(HWND strip, int pageNumber) {
    // A page number outside the document, or a record that cannot be read, falls through to the
    // document defaults.
    if (pageNumber >= 1 && pageNumber <= GetPageCount()) {
        // The stored record as it lies in the store: its handles are not ours to free.
        static PageRecord stored;
        if (PageListGetPageRaw(&PageStore, &stored, pageNumber)) {
            PgefShowPageEffects(strip, &stored.effects);
            return;
        }
    }
    PgefShowPageEffects(strip, &DefaultEffects());
}

void PgefSetSlotEnabled(int button, int flag) {
    if (button < 1 || button > kPgefButtonCount)
        return;
    HitFlags[button] = TooltipFlags[button] = flag ? 1 : 0;
    // Cells and labels have no picture to erase, so for them just the flags change.
    if (Strip && button < kFirstCell) {
        if (flag)
            DrawPicture(button, kNormal);
        else
            EraseButtonToPanelTexture(Strip, Buttons, button - 1);
    }
    RebuildTooltips();
}

void DrawEffectCodeThumb(HWND window, int code, const ButtonEntry *cell) {
    if (!window || !cell)
        return;
    // The sign picks the source: negative codes are transitions from the program effect catalogue,
    // zero and above are mask effects.
    if (code < 0)
        DrawCatalogEffectThumb(window, CatalogPath(ProgEffectCatalogPath, "SYSTEM0.EFP").c_str(), code,
                               cell->x, cell->y, cell->width, cell->height);
    else
        DrawMaskEffectThumb(window, code, cell->x, cell->y, cell->width, cell->height);
}

// The indices are rows of the caller's own table counted from 0, not button numbers.
void DrawEffectSetSlots(HWND window, const EffectSet *set, const ButtonEntry *table, int inIndex,
                        int actIndex, int outIndex) {
    if (!window || !set || !table)
        return;
    DrawEffectCodeThumb(window, set->in.code, &table[inIndex]);
    const ButtonEntry &act = table[actIndex];
    DrawPageTypeThumbnail(window, set->active.code, act.x, act.y, act.width, act.height);
    DrawEffectCodeThumb(window, set->out.code, &table[outIndex]);
}

// ---- Picks -----------------------------------------------------------------------------------
int16_t PgefPickedEffectCode(int pictureMode, int slot) {
    // Each kind of effect has its own catalogue, and the first four bytes of that file are the
    // base added to the slot.
    const std::string path = pictureMode ? CatalogPath(GraphicEffectCatalogPath, "SYSTEM0.EFG")
                                         : CatalogPath(ProgEffectCatalogPath, "SYSTEM0.EFP");
    uint32_t base = 0;
    const int read = ReadFileFirstDword(&base, path.c_str());
    // Taken per hundred, so slots 101 and 199 count as 1 and 99. With a base of 1000, slot 205
    // becomes 1205 as a picture effect and -1205 as a transition, while slot 201 stays 201 or
    // -201.
    const int inHundred = slot % 100;
    // None, Default and Random keep their slot number in every hundred.
    const int number =
        (read && inHundred != 0 && inHundred != 1 && inHundred != 99) ? slot + int(base) : slot;
    // The sign is what DrawEffectCodeThumb later uses to tell the kinds apart. The result must fit
    // 16 bits.
    return static_cast<int16_t>(pictureMode ? number : -number);
}

void PgefSetEffectFromGallery(int slot) {
    // Picks are taken for the in and out cells alone. PgefPressedId still names the cell because
    // it outlives the release.
    if (PgefPressedId != 10 && PgefPressedId != 12)
        return;
    const int16_t code = PgefPickedEffectCode(EshdWndPictureMode, slot);
    if (PgefPressedId == 10) {
        CurrentPage.effects.in.code = code;
    } else {
        CurrentPage.effects.out.code = code;
        PgefSetSlotEnabled(9, PreviewableCode(code, DefaultEffects().out.code));
    }
    PageModified = 1;
    CommitEditedPage(CurrentPageNumber);
}

// ---- Buttons ---------------------------------------------------------------------------------
void PgefPressButton(int button) {
    if (button < 1 || button > kPgefButtonCount)
        return;
    // Pressed lasts until the release. PgefPressedId below is kept after it, and pressing buttons
    // 1 to 9 leaves it unchanged.
    Pressed = button;
    // The popups and the picture strips read which cell or label was pressed.
    if (button >= kFirstCell)
        PgefPressedId = button;
    PressedOutside = 0;
    DrawLook(button, kPressed);
}

// Acts only if the button was both pressed and released. Otherwise the pressed one goes back to
// normal, the one under the pointer is highlighted, and nothing is edited.
void PgefReleaseButton(int button) {
    Released = button;
    // The press is cleared before the action, so messages handled while a popup is open find no
    // button held.
    const int pressed = Pressed;
    Pressed = 0;
    PressedOutside = 0;
    if (button != pressed || button == 0) {
        if (pressed && pressed != button)
            DrawLook(pressed, kNormal);
        if (button)
            DrawLook(button, kHover);
        Hovered = button;
        return;
    }
    if (IsPlay(button)) {
        PlayOrStop(button);
    } else if (button <= 6) {
        DeleteSound(button);
    } else if (button < kFirstCell) {
        Preview(button);
    } else if (button < kFirstLabel) {
        PgefPickingEffect = 1;
        PageModified = 1;
        // The act cell has its own picture strip; in and out share the other, and PgefPressedId
        // tells them apart.
        ShowPictureStrip(button == 11 ? kPanelPgtpWnd : kPanelEshdWnd);
    } else if ((button - kFirstLabel) % 2 == 0) {
        // Even offsets from 13 are speeds (13, 15, 17) and odd ones timings (14, 16, 18). Sounds
        // stop before either popup opens.
        StopAllSounds(1);
        PgefSpeedPopupOpen = 1;
        PageModified = 1;
        PgefOpenSpeedPopup();
    } else {
        StopAllSounds(1);
        PopupOwnerPanel = Strip;
        PageModified = 1;
        PgefOpenTimingPopup();
    }
}

void PgefResetPlayButton(int button) {
    if (!IsPlay(button))
        return;
    // The pictures change even without a window or with the button disabled, so a later paint
    // shows Play and not a leftover Stop.
    SetPlayPictures(button, kPlayPictures);
    if (HitFlags[button])
        DrawPicture(button, kNormal);
}

// ---- Labels and enabling ---------------------------------------------------------------------
void PgefLabelText(int button, char *text, size_t size) {
    if (!text || size == 0)
        return;
    text[0] = 0;
    if (button < kFirstLabel || button > kPgefButtonCount)
        return;
    // Button 16, for example, has offset 3: entry 1 (act), and the odd offset selects its timing.
    const int entry = (button - kFirstLabel) / 2;
    if ((button - kFirstLabel) % 2 == 0) {
        const int speed = EntrySpeed(CurrentPage.effects, entry);
        // A negative speed marks an entry that follows the document default, so no number is
        // shown.
        if (speed >= 0)
            std::snprintf(text, size, "%d", speed);
        else
            std::snprintf(text, size, "Default");
    } else {
        FormatTimingMode(&CurrentPage.timing[entry], text, size);
    }
}

void PgefEntrySoundButtons(int entry, int *playEnabled, int *deleteEnabled) {
    if (entry < 0 || entry > 2)
        return;
    int play = 0, remove = 0;
    // An entry with its own speed uses its own sound for both buttons. One that follows the
    // default can play the default's sound but not delete it, as it does not belong to the page.
    if (EntrySpeed(CurrentPage.effects, entry) >= 0) {
        play = remove = EntrySoundOf(CurrentPage.effects, entry).loaded != 0;
    } else {
        play = EntrySoundOf(DefaultEffects(), entry).loaded != 0;
    }
    // Either pointer may be null. An entry out of range returns earlier and leaves both values
    // untouched.
    if (playEnabled)
        *playEnabled = play;
    if (deleteEnabled)
        *deleteEnabled = remove;
}

SoundRecord *PgefEntrySound(int entry) {
    if (entry < 0 || entry > 2)
        return nullptr;
    // This must use the same negative speed test as PgefEntrySoundButtons, or Play would be
    // enabled for one sound and play another. The pointer leads into the live record, so the
    // caller must not free it.
    EffectSet &set = EntrySpeed(CurrentPage.effects, entry) < 0 ? DefaultEffects() : CurrentPage.effects;
    return &EntrySoundOf(set, entry);
}

// ---- What tests and the benchmark see ---------------------------------------------------------
HWND PgefWindow() {
    return Strip;
}

int PgefHitFlag(int button) {
    return button >= 1 && button <= kPgefButtonCount ? HitFlags[button] : -1;
}

int PgefTooltipFlag(int button) {
    return button >= 1 && button <= kPgefButtonCount ? TooltipFlags[button] : -1;
}

const char *PgefButtonPicture(int button) {
    return button >= 1 && button < kFirstCell ? Pictures[button][0] : nullptr;
}

// Reads the fixed layout, not the working copy in Buttons.
const ButtonEntry *PgefButtonRow(int button) {
    return button >= 1 && button <= kPgefButtonCount ? &kLayout[button - 1] : nullptr;
}

// ---- Sound end notifications -----------------------------------------------------------------
SoundEndTarget SoundEndTargetOf(int code) {
    for (const SoundEndRoute &route : kSoundEndRoutes)
        if (route.code == code)
            return route.target;
    return nullptr;
}

// Codes without a route are dropped without any effect.
void DispatchSoundEndNotify(int code, int parameter) {
    if (SoundEndTarget target = SoundEndTargetOf(code))
        target(parameter);
}
