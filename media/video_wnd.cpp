// The video panel ("VideoWnd"): its window, buttons, looks, drawing and clicks. The values,
// the file, the preview, Apply and Cancel are in video_wnd_edit.cpp.
#include <cstdio>
#include <cstring>

#include "core/document/record_ops.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "media/video_wnd_internal.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

// Turns mouse and control messages of the video panel into changes of VideoWndWorkRecord, whose
// file, size, poster time, effects and link the panel shows. Ids count from 1 and find an entry's
// rectangle in Entries and its state in Enabled, while S keeps the window handles and the press
// and hover state. A press is remembered, and Click acts when the release lands on the same entry.
// Painting runs from PaintPanel to DrawVideoWnd, which sets the enabled entries from PanelObject
// before it draws the buttons.
ObjectRecord VideoWndWorkRecord;
ObjectRecord VideoWndSnapshotRecord;

namespace videownd {

// Reset when the window is created and again when it is destroyed. A null S.panel therefore means
// there is no panel, and the drawing functions test it first.
PanelState S;

// Rows stand in id order, the row of id n at index n - 1. Some helpers take a row and others this
// array with an index, hence the "id - 1" in their calls.
ButtonEntry Entries[kEntryCount] = {
    {0, 0, 18, 606, 120, 30, 0}, {0, 0, 148, 606, 120, 30, 0}, {0, 0, 83, 606, 120, 30, 0},
    {0, 0, 160, 92, 24, 24, 0},  {0, 0, 78, 560, 24, 24, 0},   {0, 0, 112, 560, 24, 24, 0},
    {0, 0, 219, 560, 24, 24, 0}, {0, 0, 253, 560, 24, 24, 0},  {0, 0, 87, 435, 44, 34, 0},
    {0, 0, 216, 435, 44, 34, 0}, {0, 0, 21, 370, 240, 30, 0},  {0, 0, 14, 125, 258, 26, 0},
    {0, 0, 12, 534, 59, 45, 0},  {0, 0, 152, 534, 59, 45, 0},  {0, 0, 77, 531, 61, 26, 0},
    {0, 0, 217, 531, 61, 26, 0}, {0, 0, 76, 312, 182, 18, 0},  {0, 0, 21, 308, 44, 24, 0},
    {0, 0, 21, 222, 63, 22, 0},  {0, 0, 88, 222, 63, 22, 0},   {0, 0, 147, 440, 53, 24, 0},
    {0, 0, 46, 14, 100, 100, 0},
};
// Indexed by the id itself, unlike Entries, so element 0 is not used by any entry.
int Enabled[kEntryCount + 2] = {};
int TooltipFlags[kEntryCount + 2] = {};

namespace {

// Indexed by the look value. A picture name is the stem plus a suffix, such as COMMON\PLAYN.BMP or
// COMMON\PLAYF.BMP.
const char *const kLookSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};

// The picture stem of a plain button, null for the entries drawn otherwise.
const char *Stem(int id) {
    switch (id) {
    case kApply:
        return "COMMON\\APLY1";
    case kCancel:
        return "COMMON\\CACL1";
    case kAdd:
        return "VIDEO\\ADDVIDEO";
    case kPreview:
    case kInSoundPlay:
    case kOutSoundPlay:
        // The play buttons share two stems, and stopLook decides which one the next drawing uses;
        // changing it alone does not repaint.
        return S.stopLook[id] ? "COMMON\\STOP" : "COMMON\\PLAY";
    case kInSoundDelete:
    case kOutSoundDelete:
        return "COMMON\\DELE";
    case kFollow:
        return "OBJLINK\\LINKOBJ";
    case kCapture:
        return "VIDEO\\CAPTURE";
    default:
        return nullptr;
    }
}

// The id must have a stem, since a null one would go straight into the format call; DrawLook
// checks this for its default case.
void DrawStemLook(int id, int look) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", Stem(id), kLookSuffix[look]);
    DrawPanelButton(&Row(id), name, S.panel);
}

// Add has no pressed picture of its own: a pressed look shows the hover one.
void DrawAddButton(int look) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", Stem(kAdd), look == kNormal ? "N.BMP" : "F.BMP");
    DrawPanelAddButton(S.panel, &Row(kAdd), name);
}

// The picture follows the kind of link in the work record, and nothing is drawn when there is none
// for it. The argument is a caption state, not a look.
void DrawLinkButton(int state) {
    if (const char *picture = LinkActionPicture(VideoWndWorkRecord.link.up.uType, state))
        DrawPanelButton(&Row(kLink), picture, S.panel);
}

// Just the frame changes with the look; the picture inside comes from VideoWndDrawAnimThumbs.
void DrawThumbFrame(int id, int look) {
    const ButtonEntry &r = Row(id);
    if (look == kPressed)
        DrawSunkenFrame(S.panel, r.x, r.y, r.width, r.height, 3);
    else if (look == kHover)
        DrawHighlightFrame(S.panel, r.x, r.y, r.width, r.height, 3);
    else
        DrawRaisedFrame(S.panel, r.x, r.y, r.width, r.height, 3);
}

int CaptionState(int look) {
    return look == kPressed ? kCaptionSelected : look == kHover ? kCaptionFocus : kCaptionNormal;
}

void DrawDelayCell(int id, int look) {
    const EffectDescriptor &e =
        id == kInDelay ? VideoWndWorkRecord.effects.in : VideoWndWorkRecord.effects.out;
    char text[16];
    // At rest an effect with code 0 shows 0, whatever delay is still stored for it.
    std::snprintf(text, sizeof text, "%d", look == kNormal && e.code == 0 ? 0 : int(e.delay));
    DrawCaptionedButton(S.panel, Entries, id - 1, text, CaptionState(look), 1);
}

// Redraws only on a change: the old entry goes back to normal, then the new one lights up. An h of
// 0 means no entry and gives the hover up.
void Hover(int h) {
    if (h == S.hover)
        return;
    if (S.hover)
        DrawLook(S.hover, kNormal);
    // In follow mode the Follow button rests in its pressed picture, so it gets no hover look.
    if (h >= 1 && h <= kClickEntryCount && !(h == kFollow && PanelFollowMode))
        DrawLook(h, kHover);
    S.hover = h;
    if (h)
        TakePanelHover(S.panel);
    else
        ReleasePanelHover(S.panel);
}

// Limited to the first kClickEntryCount entries; the preview frame and the input controls come
// after them and are not buttons.
int HitClickEntry(int x, int y) {
    return HitTestEnabledButtons(Entries, Enabled, x, y, kClickEntryCount);
}

// While the button is held, the pressed entry springs back when the pointer leaves it and sinks
// again on return. pressedLookOff records which is shown, so it is redrawn just at the crossing.
void TrackPress(int h) {
    if (!S.pressed || S.pressed > kClickEntryCount)
        return;
    if (h != S.pressed && !S.pressedLookOff) {
        DrawLook(S.pressed, kNormal);
        S.pressedLookOff = 1;
    } else if (h == S.pressed && S.pressedLookOff) {
        DrawLook(S.pressed, kPressed);
        S.pressedLookOff = 0;
    }
}

void PlayOrStopAnimSound(int id) {
    SoundRecord &sound =
        id == kInSoundPlay ? VideoWndWorkRecord.effects.in.sound : VideoWndWorkRecord.effects.out.sound;
    DrawLook(id, kHover);
    if (IsSoundPlaying(&sound)) {
        VideoWndResetPlayButton(id);
        StopSound(&sound);
    } else {
        VideoWndSetStopButton(id);
        // The id goes along as the notify parameter, which tells the two sound buttons apart.
        PlaySoundOnce(&sound, SoundNotifyVideoPanel, id);
    }
}

void Click(HWND panel) {
    const int id = S.pressed;
    // Cleared before the action, so the press is over on every path out of here.
    S.pressed = 0;
    if (!id)
        return;
    // Released on another entry: nothing is carried out, and the entry under the pointer, if there
    // is one, takes the hover look.
    if (S.released != id) {
        S.pressedLookOff = 0;
        if (S.released) {
            DrawLook(S.released, kHover);
            S.hover = S.released;
        }
        return;
    }
    S.pressedLookOff = 0;
    switch (id) {
    case kApply:
    case kCancel:
        if (id == kApply)
            VideoWndApply();
        else
            VideoWndCancel(panel);
        // Apply or Cancel may have brought Add back. Forgetting the hover keeps the next mouse
        // move from treating the old button as lit.
        if (Enabled[kAdd])
            DrawAddButton(kNormal);
        S.hover = 0;
        break;
    case kAdd:
        DrawAddButton(kHover);
        VideoWndApply();
        break;
    case kPreview:
        DrawLook(id, kHover);
        // A record without a width has nothing to preview; otherwise previewMarker tells whether
        // this click starts or stops it.
        if (VideoWndWorkRecord.width > 0) {
            if (VideoWndWorkRecord.data.video.previewMarker == 0)
                StartPreview();
            else
                StopVideoWndPreview();
        }
        break;
    case kInSoundPlay:
    case kOutSoundPlay:
        PlayOrStopAnimSound(id);
        break;
    case kInSoundDelete:
    case kOutSoundDelete:
        VideoWndClearAnimSound(panel, id == kInSoundDelete ? 1 : 0);
        // Clearing the sound removes the button under the pointer, so there is no hover look left
        // to take back.
        S.hover = 0;
        break;
    case kLink:
        OpenLinkPanel(&VideoWndWorkRecord.link, &VideoWndWorkRecord.effects);
        break;
    case kFollow:
        if (!PanelFollowMode) {
            // The button keeps its pressed look, which is now its normal one.
            PanelFollowMode = 1;
        } else {
            PanelFollowMode = 0;
            DrawLook(id, kHover);
        }
        break;
    case kCapture:
        DrawLook(id, kHover);
        StopPageMedia();
        // The capture window is offered the current file name; with no file chosen,
        // CaptureFileName keeps what it had.
        if (VideoWndWorkRecord.data.video.path[0])
            std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", VideoWndWorkRecord.data.video.path);
        ShowCaptureWindow();
        break;
    case kFileCell:
        DrawLook(id, kHover);
        ChooseFile(panel);
        break;
    case kInThumb:
        ShowInEffectGallery(panel);
        break;
    case kOutThumb:
        ShowOutEffectGallery(panel);
        break;
    case kInDelay:
        OpenObjAnimPanel(1);
        break;
    case kOutDelay:
        OpenObjAnimPanel(0);
        break;
    default:
        break;
    }
}

bool NoPlacementPending() {
    return !ShapePlacementMode && !ImagePlacementMode && !VideoPlacementMode;
}

void OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    if (NoPlacementPending() && HotObject)
        ClearHotObject();
    if (S.tooltip)
        RelayToTooltip(window, WM_MOUSEMOVE, wParam, lParam, S.tooltip);
    HWND focus = GetFocus();
    // The focus comes to the panel so that keys reach its window procedure, but a number field
    // being edited keeps it.
    if (focus != S.fields[0] && focus != S.fields[1] && focus != S.fields[2] && focus != window)
        SetFocus(window);
    const POINT p = {CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam))};
    // Windows also sends mouse moves when the pointer has not moved; those end here, before hit
    // testing and redrawing.
    if (p.x == S.lastMove.x && p.y == S.lastMove.y)
        return;
    S.lastMove = p;
    const int h = HitClickEntry(p.x, p.y);
    if (DragPanel(window, &S.panelAnchor, p.x, p.y))
        return;
    // The left button alone tracks a press and no button at all means hovering; other combinations
    // leave the looks as they are.
    if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON) {
        // While something picked is being carried, the copy cursor shows it and the buttons do not
        // react.
        if (IsPendingModeActive()) {
            if (CopyCursor)
                SetCursor(CopyCursor);
        } else {
            TrackPress(h);
        }
    } else if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        Hover(h);
    }
}

void OnButtonDown(HWND window, int x, int y) {
    // Tests all entries, unlike a release, because the preview frame can be pressed although it is
    // no button.
    S.pressed = HitTestEnabledButtons(Entries, Enabled, x, y, kEntryCount);
    // Cancelling Resize mode stops the page's media, the preview and the sounds among them:
    // a press on a play/stop button would stop what its release then starts again.
    const bool toggle = S.pressed == kPreview || S.pressed == kInSoundPlay || S.pressed == kOutSoundPlay;
    // A play/stop button skips the cancelling unless Resize mode is really on.
    if (!toggle || ResizeMode)
        CancelResizeMode();
    S.pressedLookOff = 0;
    // Pressing the preview of a chosen file arms a pick of the video; with no file the press does
    // nothing.
    if (S.pressed == kPreviewFrame && VideoWndWorkRecord.data.video.path[0]) {
        PendingModes[kPendingVideoPick] = 1;
    } else if (S.pressed == 0) {
        // A press beside all entries begins to move the panel itself.
        BeginPanelDrag(window, &S.panelAnchor, x, y);
    } else if (S.pressed <= kClickEntryCount) {
        DrawLook(S.pressed, kPressed);
        // With the capture, the release arrives here even when the pointer has left the panel.
        SetCapture(window);
    }
}

void OnButtonUp(HWND window, int x, int y) {
    EndPlacementModes();
    if (GetCapture() == window)
        ReleaseCapture();
    // A release that ends a panel drag is not a click.
    if (!EndPanelDrag()) {
        S.released = HitClickEntry(x, y);
        // A press on the preview frame or a control is dropped here, so Click returns at once.
        if (S.pressed > kClickEntryCount)
            S.pressed = 0;
        Click(window);
    }
    // Comes last, so a pick armed by the press ends with a release over the panel.
    ClearPendingModes();
}

void PaintPanel(HWND window) {
    ShowValues();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawPanelBitmap(dc, "IMGE\\TEXTWH.BMP", 24, 198);
    DrawPanelBitmap(dc, "VIDEO\\CAPTURE.BMP", 81, 283);
    DrawPanelBitmap(dc, "FONT\\ANIM.BMP", 4, 484);
    DrawPanelBitmap(dc, "COMMON\\LINK.BMP", 20, 442);
    EndPaint(window, &ps);
    // Called after EndPaint and without the paint dc: the entries are drawn through the window
    // handle, on top of the background.
    DrawVideoWnd(window);
}

// Overwrites the record without freeing anything, so it may be used only while the record owns no
// data, as at WM_CREATE.
void InitWorkRecord() {
    std::memset(&VideoWndWorkRecord, 0, sizeof VideoWndWorkRecord);
    ClearObjectVideoState(&VideoWndWorkRecord.data.video.block);
    VideoWndWorkRecord.kind = ObjectVideo;
    InitEffectSetDefaults(&VideoWndWorkRecord.effects);
    InitObjectLinkRecord(&VideoWndWorkRecord.link);
}

void CreateControls(HWND window) {
    HINSTANCE instance = ProgramInstance;
    const ButtonEntry &bar = Row(kPosterBar);
    S.posterBar =
        CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, bar.x, bar.y, bar.width,
                        bar.height, window, HMENU(INT_PTR(kPosterBar)), instance, nullptr);
    // The same 0 to 1000 range, in units of 10 ms, that the poster run accepts.
    if (S.posterBar)
        SetScrollRange(S.posterBar, SB_CTL, 0, 1000, FALSE);
    for (int i = 0; i < 3; ++i) {
        const ButtonEntry &r = Row(kPosterField + i);
        S.fields[i] =
            CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT, r.x, r.y,
                            r.width, r.height, window, HMENU(INT_PTR(kPosterField + i)), instance, nullptr);
        if (!S.fields[i])
            continue;
        // The three fields are of one window class and so share one original procedure; keeping
        // the first is enough for FieldProc.
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(S.fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        if (!S.editProc)
            S.editProc = old;
    }
    // Laid over the field's right end, which it narrows by its own width.
    constexpr int kUpDownWidth = 16;
    const int ids[2] = {kWidthUpDownId, kHeightUpDownId};
    for (int i = 0; i < 2; ++i) {
        // Only width and height have up-downs, so up-down i belongs to field i + 1; field 0, the
        // poster time, has the scroll bar.
        HWND buddy = S.fields[i + 1];
        const ButtonEntry &r = Row(kWidthField + i);
        S.upDowns[i] = CreateWindowExA(
            0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, r.x,
            r.y, kUpDownWidth, r.height, window, HMENU(INT_PTR(ids[i])), instance, nullptr);
        if (!S.upDowns[i])
            continue;
        // The buddy is set by hand, and UDS_SETBUDDYINT then lets the control write its position
        // into that field.
        SendMessageA(S.upDowns[i], UDM_SETBUDDY, WPARAM(buddy), 0);
        SendMessageA(S.upDowns[i], UDM_SETRANGE32, 1, 9999);
        SendMessageA(S.upDowns[i], UDM_SETPOS32, 0, 0);
    }
    const ButtonEntry &t = Row(kLinkText);
    S.linkText =
        CreateWindowExA(WS_EX_CLIENTEDGE, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_CENTER, t.x, t.y,
                        t.width, t.height, window, HMENU(INT_PTR(kLinkText)), instance, nullptr);
    for (int id = 1; id <= kEntryCount; ++id) {
        Enabled[id] = 1;
        // Tips are for the clickable entries; the input controls get none.
        TooltipFlags[id] = id <= kClickEntryCount ? 1 : 0;
    }
    S.pressed = S.released = S.hover = 0;
}

LRESULT CALLBACK VideoWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The reset has to precede CreateControls, which stores its handles in S. RebuildTooltips
        // in turn needs S.panel and the Enabled flags set there.
        S = PanelState{};
        S.panel = window;
        CreateControls(window);
        RebuildTooltips();
        InitWorkRecord();
        break;
    case WM_DESTROY:
        // The records are shared by the whole program, so only the window that is the current
        // panel may free them.
        if (window == S.panel) {
            // An open clip is closed while its handles are still in the record, before the data is
            // freed and zeroed.
            if (VideoWndWorkRecord.data.video.block.state)
                CloseVideoClip(&VideoWndWorkRecord);
            FreeObjectRecordData(&VideoWndWorkRecord);
            FreeObjectRecordData(&VideoWndSnapshotRecord);
            std::memset(&VideoWndWorkRecord, 0, sizeof VideoWndWorkRecord);
            std::memset(&VideoWndSnapshotRecord, 0, sizeof VideoWndSnapshotRecord);
            if (PanelHoverWindow() == window)
                ReleasePanelHover(window);
            S = PanelState{};
        }
        break;
    case WM_PAINT:
        PaintPanel(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since PaintPanel covers it anyway; erasing first would
        // flicker.
        return 1;
    case WM_KILLFOCUS:
        Hover(0);
        break;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        HandleBarKey(message, wParam, lParam, kHelpContext);
        break;
    case WM_MOUSEMOVE:
        // A drag that began on the canvas goes on there, in its coordinates.
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        OnMouseMove(window, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        break;
    case WM_LBUTTONUP:
        // The release belongs to a drag begun on the canvas: it is passed on there and must not
        // count as a click here.
        if (CanvasButtonDown) {
            EndPlacementModes();
            ForwardBarMouseToCanvas(window, message, wParam, lParam);
            return 0;
        }
        OnButtonUp(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        break;
    case kPanelHoverEnd:
        // The hover is being taken away from outside, so S.hover is cleared directly rather than
        // through Hover(0), which would release it once more.
        if (S.hover)
            DrawLook(S.hover, kNormal);
        S.hover = 0;
        EndTooltipHover(S.tooltip);
        return 0;
    case WM_HSCROLL:
        if (HWND(lParam) && HWND(lParam) == S.posterBar)
            PosterScroll(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_VSCROLL:
        SizeSpin(HWND(lParam), LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_NOTIFY: {
        auto *nm = reinterpret_cast<NMUPDOWN *>(lParam);
        // The step is changed in place, and the up-down then moves by the new iDelta. The code is
        // checked first because other notifications do not carry this structure.
        if (nm && nm->hdr.code == UDN_DELTAPOS)
            nm->iDelta = SpinDelta(nm->hdr.hwndFrom, nm->iDelta);
        break;
    }
    case WM_TIMER:
        if (wParam == kFileChoiceTimer) {
            // The timer is used once: its first tick stops it and lifts the guard.
            KillTimer(window, kFileChoiceTimer);
            S.fileChoiceGuard = 0;
        }
        break;
    case kVideoGraphNotifyMessage:
        OnClipNotify();
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// Does not check the id, which must lie between 1 and kEntryCount.
const ButtonEntry &Row(int id) {
    return Entries[id - 1];
}

// The gate for drawing by id: with no panel, an id out of range or a disabled entry nothing
// happens, so callers need not test first.
void DrawLook(int id, int look) {
    if (!S.panel || id < 1 || id > kEntryCount || !Enabled[id])
        return;
    switch (id) {
    case kAdd:
        DrawAddButton(look);
        break;
    case kLink:
        DrawLinkButton(CaptionState(look));
        break;
    case kFollow: {
        // In follow mode the looks swap: at rest the button appears pressed, and pressing it shows
        // the normal picture. Hover stays the same in both modes.
        int shown = look;
        if (look == kNormal)
            shown = PanelFollowMode ? kPressed : kNormal;
        else if (look == kPressed)
            shown = PanelFollowMode ? kNormal : kPressed;
        DrawStemLook(id, shown);
        break;
    }
    case kFileCell:
        DrawFileCell(CaptionState(look));
        break;
    case kInThumb:
    case kOutThumb:
        DrawThumbFrame(id, look);
        break;
    case kInDelay:
    case kOutDelay:
        DrawDelayCell(id, look);
        break;
    default:
        if (Stem(id))
            DrawStemLook(id, look);
        break;
    }
}

void DrawFileCell(int state) {
    if (!S.panel)
        return;
    char caption[256];
    std::snprintf(caption, sizeof caption, "%s",
                  VideoWndWorkRecord.data.video.path[0] ? VideoWndWorkRecord.data.video.path
                                                        : "File does not exist!");
    // Works on the local copy, so the record keeps its full path.
    ShortenPathForDisplay(caption, 28);
    DrawCaptionedButton(S.panel, Entries, kFileCell - 1, caption, state, 2);
}

void ShowValues() {
    // Field 1 is the width, field 2 the height and field 0 the poster time, which the scroll bar
    // repeats.
    WriteField(1, VideoWndWorkRecord.width);
    WriteField(2, VideoWndWorkRecord.height);
    WriteField(0, VideoWndWorkRecord.data.video.block.posterTime);
    if (S.posterBar)
        SetScrollPos(S.posterBar, SB_CTL, VideoWndWorkRecord.data.video.block.posterTime, TRUE);
    if (S.linkText) {
        char text[kLinkActionTextSize] = "";
        FormatLinkActionText(&VideoWndWorkRecord.link, text);
        SetWindowTextA(S.linkText, text);
    }
}

void DrawButtons() {
    if (!S.panel)
        return;
    if (!Enabled[kAdd]) {
        // Apply and Cancel leave a gap where the Add button stood.
        EraseButtonToMenuBackground(S.panel, Entries, kAdd - 1);
    }
    // Drawn after the erasing above, which therefore cannot wipe them. Whichever of these and Add
    // are disabled draw nothing.
    for (int id : {kApply, kCancel, kCapture})
        DrawLook(id, kNormal);
    DrawLook(kAdd, kNormal);
    for (int id : {kPreview, kInSoundPlay, kInSoundDelete, kOutSoundPlay, kOutSoundDelete}) {
        if (Enabled[id])
            DrawLook(id, kNormal);
        else
            EraseButtonToMenuBackground(S.panel, Entries, id - 1);
    }
    DrawLinkButton(kCaptionNormal);
    DrawLook(kFollow, kNormal);
}

// A delay has a meaning only with an effect, so its cell can be clicked when the effect code is
// not 0.
void SyncAnimValueCells() {
    Enabled[kInDelay] = VideoWndWorkRecord.effects.in.code != 0;
    Enabled[kOutDelay] = VideoWndWorkRecord.effects.out.code != 0;
}

// Play and Delete of a side appear together, and only while that side has a loaded sound.
void SyncSoundButtons() {
    Enabled[kInSoundPlay] = Enabled[kInSoundDelete] = VideoWndWorkRecord.effects.in.sound.loaded != 0;
    Enabled[kOutSoundPlay] = Enabled[kOutSoundDelete] = VideoWndWorkRecord.effects.out.sound.loaded != 0;
}

// Each shown entry's tip is its own slot of the section, so a hidden entry never shifts the
// texts of the ones after it.
void RebuildTooltips() {
    if (!S.panel)
        return;
    // One bit for each id with a tip showing, so ids have to stay below 32.
    unsigned tools = 0;
    for (int id = 1; id <= kEntryCount; ++id)
        if (TooltipFlags[id] && Enabled[id])
            tools |= 1u << id;
    // The control is made again only when the shown entries changed: closing a pop-up
    // repaints what it covered, and the panel's paint comes back here.
    if (S.tooltip && tools == S.toolEntries)
        return;
    // If creating the tooltip fails, S.tooltip stays null and the next call tries again in spite
    // of the stored set.
    S.toolEntries = tools;
    CloseTooltip(S.tooltip);
    S.tooltip = CreateBarTooltip(S.panel);
    if (!S.tooltip)
        return;
    for (int id = 1; id <= kEntryCount; ++id)
        if (TooltipFlags[id] && Enabled[id])
            AddBarTool(S.tooltip, S.panel, Row(id), UINT(id), TooltipSlotText(kTooltipVideo, id - 1));
}

// A nonzero edit shows Apply and Cancel, zero shows Add and Preview; the two sets are never
// enabled together. The tooltips are rebuilt last because they are chosen by the flags set here.
void SetButtonSet(int edit) {
    Enabled[kApply] = Enabled[kCancel] = edit ? 1 : 0;
    Enabled[kAdd] = Enabled[kPreview] = edit ? 0 : 1;
    SyncAnimValueCells();
    SyncSoundButtons();
    RebuildTooltips();
}

} // namespace videownd

using namespace videownd;

// Must run before CreateVideoWnd. The class has no cursor, so the window procedure sets the arrow
// itself.
void RegisterVideoWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = VideoWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "VideoWnd";
    RegisterClassA(&wc);
}

// Created without WS_VISIBLE, so the panel stays hidden until it is shown by a separate call.
HWND CreateVideoWnd(HINSTANCE instance, HWND mainWindow) {
    return CreateWindowExA(0, "VideoWnd", "VideoWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth, kHeight,
                           mainWindow, 0, instance, nullptr);
}

// Repaints the whole panel from the work record, whatever window is passed. The preview goes
// first, since its picture would otherwise cover the frame drawn around it.
void DrawVideoWnd(HWND) {
    if (!S.panel)
        return;
    if (!VideoWndWorkRecord.data.video.path[0])
        DrawPanelButton(&Row(kPreviewFrame), "IMGE\\BACK3.BMP", S.panel);
    else
        DrawVideoWndPreview();
    DrawFileCell(kCaptionNormal);
    for (int id : {kPreviewFrame, kInThumb, kOutThumb, kPosterBar}) {
        const ButtonEntry &r = Row(id);
        DrawRaisedFrame(S.panel, r.x, r.y, r.width, r.height, 3);
    }
    // Settles which entries exist before DrawButtons draws or erases them.
    VideoWndUpdateButtons();
    DrawButtons();
    VideoWndDrawAnimThumbs(S.panel);
    ShowValues();
    VideoWndDrawAnimValues(S.panel);
}

// With an object in PanelObject the panel edits it; with none it offers to add a new one.
void VideoWndUpdateButtons() {
    SetButtonSet(PanelObject ? 1 : 0);
}

// Draws the variant that Enabled calls for, Add or the Apply and Cancel pair. The state affects
// Add alone, and anything but the normal caption state lights it.
void VideoWndDrawBottomStrip(HWND, int state) {
    if (!S.panel)
        return;
    if (Enabled[kAdd]) {
        DrawLook(kAdd, state == kCaptionNormal ? kNormal : kHover);
    } else {
        EraseButtonToMenuBackground(S.panel, Entries, kAdd - 1);
        DrawLook(kApply, kNormal);
        DrawLook(kCancel, kNormal);
    }
}

// Zero for a side makes its thumbnail show catalogue picture 0. Nothing is redrawn here; the next
// VideoWndDrawAnimThumbs picks it up.
void VideoWndSetAnimSlotsAllowed(int first, int last) {
    S.inAllowed = first;
    S.outAllowed = last;
}

// 1 gives the Preview button the Stop picture and 0 the Play picture; other values are ignored.
void VideoWndSetPlayButton(int state) {
    if (state != 0 && state != 1)
        return;
    S.stopLook[kPreview] = state;
    DrawLook(kPreview, kNormal);
}

// Accepts the two sound buttons alone; the Preview button goes through VideoWndSetPlayButton.
void VideoWndResetPlayButton(int n) {
    if (n != kInSoundPlay && n != kOutSoundPlay)
        return;
    S.stopLook[n] = 0;
    DrawLook(n, kNormal);
}

void VideoWndSetStopButton(int n) {
    if (n != kInSoundPlay && n != kOutSoundPlay)
        return;
    S.stopLook[n] = 1;
    DrawLook(n, kNormal);
}

void VideoWndDrawAnimValues(HWND) {
    if (!S.panel)
        return;
    // Bypasses DrawLook, which would skip the disabled cells: a side without an effect still has
    // to show its 0.
    for (int id : {kInDelay, kOutDelay}) {
        const EffectDescriptor &e =
            id == kInDelay ? VideoWndWorkRecord.effects.in : VideoWndWorkRecord.effects.out;
        char text[16];
        std::snprintf(text, sizeof text, "%d", e.code == 0 ? 0 : int(e.delay));
        DrawCaptionedButton(S.panel, Entries, id - 1, text, kCaptionNormal, 1);
    }
}

void VideoWndDrawAnimThumbs(HWND) {
    if (!S.panel)
        return;
    struct Thumb {
        int id;
        int allowed;
        int code;
        const char *catalogue;
    };
    const Thumb thumbs[2] = {
        {kInThumb, S.inAllowed, VideoWndWorkRecord.effects.in.code, ObjectInCatalogPath},
        {kOutThumb, S.outAllowed, VideoWndWorkRecord.effects.out.code, ObjectOutCatalogPath},
    };
    for (const Thumb &t : thumbs) {
        const ButtonEntry &r = Row(t.id);
        // Three cases: a side not allowed shows picture 0, a positive code is drawn as a mask
        // effect, and zero or a negative code is looked up in the side's catalogue.
        if (!t.allowed)
            DrawCatalogEffectThumb(S.panel, t.catalogue, 0, r.x, r.y, r.width, r.height);
        else if (t.code > 0)
            DrawMaskEffectThumb(S.panel, t.code, r.x, r.y, r.width, r.height);
        else
            DrawCatalogEffectThumb(S.panel, t.catalogue, t.code, r.x, r.y, r.width, r.height);
        // The frame follows the picture, which fills the same rectangle and would cover it.
        DrawRaisedFrame(S.panel, r.x, r.y, r.width, r.height, 3);
    }
}

void VideoWndClearAnimSound(HWND, int in) {
    // The sound may be playing, so it is stopped before its record is freed.
    StopAllSounds(1);
    SoundRecord &sound = in ? VideoWndWorkRecord.effects.in.sound : VideoWndWorkRecord.effects.out.sound;
    FreeSound(&sound);
    // The fresh record counts as not loaded, so the update below disables both buttons and
    // DrawButtons erases them.
    InitSoundRecord(&sound);
    S.stopLook[in ? kInSoundPlay : kOutSoundPlay] = 0;
    VideoWndUpdateButtons();
    DrawButtons();
    VideoWndDrawAnimValues(S.panel);
}

void VideoWndRefreshSoundButtons(int in) {
    if (!S.panel)
        return;
    const int play = in ? kInSoundPlay : kOutSoundPlay;
    EraseButtonToMenuBackground(S.panel, Entries, play - 1);
    // Index play is the row of id play + 1: the Delete button must directly follow its Play button
    // in id order.
    EraseButtonToMenuBackground(S.panel, Entries, play);
    SyncSoundButtons();
    // Both areas were erased first because a disabled entry draws nothing; without a sound they
    // simply stay empty.
    DrawLook(play, kNormal);
    DrawLook(play + 1, kNormal);
}

HWND VideoWndWindow() {
    return S.panel;
}

HWND VideoWndField(int field) {
    return field >= 0 && field < 3 ? S.fields[field] : 0;
}

// Takes the same numbers as VideoWndField, 1 for width and 2 for height; field 0 has no up-down
// and gives 0.
HWND VideoWndUpDown(int field) {
    return field == 1 || field == 2 ? S.upDowns[field - 1] : 0;
}

HWND VideoWndPosterBar() {
    return S.posterBar;
}

int VideoWndEntryEnabled(int id) {
    return id >= 1 && id <= kEntryCount ? Enabled[id] : 0;
}

// Nonzero while the guard of a file choice is up, until the timer clears it.
int VideoWndFileChoicePending() {
    return S.fileChoiceGuard;
}
