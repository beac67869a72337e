// The video panel's values and actions: the three number fields with their bar, spins, drag
// and typing; the preview frame; the file choice; the preview clip; Apply and Cancel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/file_dialogs.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "media/video_wnd_internal.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/object_renderer.h"

namespace videownd {

namespace {

// Where the canvas lies in the main window, for the pointer a new video is placed with.
constexpr POINT kCanvasOrigin = {45, 157};

// Fields are numbered 0 for the poster time, 1 for the width and 2 for the height, as
// SetVideoWndValue takes them. The null test keeps a slot without a control from matching a null
// window; -1 means the window is none of the three.
int FieldIndex(HWND window) {
    for (int i = 0; i < 3; ++i)
        if (S.fields[i] && S.fields[i] == window)
            return i;
    return -1;
}

// Scroll messages carry a position as an unsigned 16-bit word, so a negative one arrives near
// 65536: 65532 gives -4, while 500 stays 500.
int Word16(int value) {
    return value > 30000 ? value - 65536 : value;
}

bool HasFile() {
    return VideoWndWorkRecord.data.video.path[0] != 0;
}

bool NoPlacementPending() {
    return !ShapePlacementMode && !ImagePlacementMode && !VideoPlacementMode;
}

// The object's area on the canvas is to be drawn again. Without a canvas there is nothing
// to draw on (a null window would stand for every window).
void Dirty(const ObjectRecord *object) {
    if (EditCanvasWindow)
        InvalidateObjectArea(EditCanvasWindow, object);
}

// The working record copied into the panel object, whose area is dirtied before and after.
void CopyWorkToPanelObject() {
    LockedBlock<ObjectRecord> object(PanelObject);
    if (!object)
        return;
    // The old area must be marked while the object still has its old place and size; after the
    // copy only the new area is known.
    Dirty(object.get());
    ReplaceObjectKeepLinks(object.get(), &VideoWndWorkRecord);
    // The working record holds no selection, so the copy drops the flag and it has to be set
    // again.
    object->flags = static_cast<uint16_t>(object->flags | ObjectSelected);
    Dirty(object.get());
}

// Apply and Cancel both call this before they copy records. The clip is closed only when a preview
// marker is set; the sounds are checked in either case.
void EndPreviewAndSounds() {
    if (VideoWndWorkRecord.data.video.previewMarker != 0) {
        VideoWndWorkRecord.data.video.previewMarker = 0;
        CloseVideoClip(&VideoWndWorkRecord);
        VideoWndSetPlayButton(0);
    }
    StopAnimSounds();
}

bool IsEditingKey(WPARAM key) {
    return key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE || key == VK_HOME || key == VK_END;
}

} // namespace

// At most 9 characters are read. An empty field, a missing control or a bad index gives 0, and
// text after the first number is ignored, so "12-3" reads as 12. The result is unchecked;
// SetVideoWndValue brings it into range.
int ReadField(int field) {
    char text[10] = {};
    if (field >= 0 && field < 3 && S.fields[field])
        GetWindowTextA(S.fields[field], text, sizeof text);
    return std::atoi(text);
}

void WriteField(int field, int value) {
    if (field < 0 || field >= 3 || !S.fields[field])
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(S.fields[field], text);
}

// The two button ids stand for the entry and exit effects' sounds. A button is reset only if its
// sound is playing, so an idle one isn't redrawn.
void StopAnimSounds() {
    for (int id : {kInSoundPlay, kOutSoundPlay}) {
        SoundRecord &sound =
            id == kInSoundPlay ? VideoWndWorkRecord.effects.in.sound : VideoWndWorkRecord.effects.out.sound;
        if (IsSoundPlaying(&sound)) {
            VideoWndResetPlayButton(id);
            StopSound(&sound);
        }
    }
}

// Draws background, then the fitted video, and last copies the working record into the panel
// object. That copy also runs without a panel window or a file, which is how a change of size
// reaches the canvas.
void DrawVideoWndPreview() {
    if (S.panel) {
        HDC dc = GetDC(S.panel);
        if (dc) {
            const ButtonEntry &frame = Row(kPreviewFrame);
            DrawPictureFile(dc, "IMGE\\BACK3.BMP", frame.x, frame.y, 0, 0);
            if (HasFile()) {
                // A view of the record: the renderer reads its poster and may make one.
                ObjectRecord view = VideoWndWorkRecord;
                // Fitting overwrites place and size, so it is done on the copy; the working record
                // must keep the values meant for the canvas.
                FitVideoIntoPreviewFrame(&view);
                view.flags = static_cast<uint16_t>(view.flags & ~ObjectSelected);
                RenderVideoObject(dc, 0, &view, view.x, view.y, view.width, view.height, 0);
                VideoBlock &made = view.data.video.block;
                VideoBlock &kept = VideoWndWorkRecord.data.video.block;
                // The view ends with this block, so a poster made for it would otherwise be lost
                // to the record. One the record already has is left alone.
                if (made.poster && !kept.poster) {
                    // A poster the renderer made for the view belongs to the record now.
                    kept.poster = made.poster;
                    kept.posterWidth = made.posterWidth;
                    kept.posterHeight = made.posterHeight;
                }
            }
            ReleaseDC(S.panel, dc);
        }
    }
    CopyWorkToPanelObject();
}

// While the guard is set, VideoWndApply returns at once. It outlasts this function, which starts a
// short timer on the panel, but a failed load clears it here. If the dialog is cancelled, the
// fields are still rewritten from the unchanged record.
void ChooseFile(HWND panel) {
    S.fileChoiceGuard = 1;
    if (ChooseVideoFile(panel) == 1) {
        if (!LoadVideoFile(panel)) {
            S.fileChoiceGuard = 0;
            return;
        }
        EffectDescriptor &in = VideoWndWorkRecord.effects.in;
        // Code 0 is an entry effect not yet set. Its sound is freed before the entry is reset,
        // while the entry still refers to it; a code already chosen is kept.
        if (in.code == 0) {
            FreeSound(&in.sound);
            InitEffectEntry(&in);
            in.code = -1; // shown at once
            VideoWndDrawAnimThumbs(panel);
            SyncAnimValueCells();
            RebuildTooltips();
            VideoWndDrawAnimValues(panel);
        }
    }
    // LoadVideoFile may have left the clip's own size in the record. Passing it through the setter
    // limits and rounds it and fills the field: a width of 1366 becomes 1024, and 330 becomes 328.
    SetVideoWndValue(1, VideoWndWorkRecord.width);
    SetVideoWndValue(2, VideoWndWorkRecord.height);
    if (panel)
        SetTimer(panel, kFileChoiceTimer, kFileChoiceGuardMs, nullptr);
    // The setter redraws only when a size changed, so a new file whose size already fits the rules
    // needs this call.
    DrawVideoWndPreview();
}

// The clip is opened and run with the record temporarily fitted to the preview frame. Place and
// size are saved first and put back afterwards, or the next copy to the panel object would move
// and shrink it on the canvas.
void StartPreview() {
    VideoObjectData &video = VideoWndWorkRecord.data.video;
    video.previewMarker = kPreviewMarker;
    video.previewButtonState = 0;
    const int16_t x = VideoWndWorkRecord.x, y = VideoWndWorkRecord.y;
    const int16_t w = VideoWndWorkRecord.width, h = VideoWndWorkRecord.height;
    FitVideoIntoPreviewFrame(&VideoWndWorkRecord);
    OpenVideoClip(S.panel, &VideoWndWorkRecord);
    RunVideoObject(&VideoWndWorkRecord);
    VideoWndWorkRecord.x = x;
    VideoWndWorkRecord.y = y;
    VideoWndWorkRecord.width = w;
    VideoWndWorkRecord.height = h;
    VideoWndSetPlayButton(1);
}

// Only the panel's own preview is ever opened with the panel as owner, so the notification
// is about the working record whatever it carries.
void OnClipNotify() {
    ObjectRecord &object = VideoWndWorkRecord;
    // Without an event interface there is no open clip to ask.
    if (!object.data.video.block.mediaEvent)
        return;
    long code = 0, param1 = 0, param2 = 0;
    // Takes events until none is left or playback has completed. The parameters of every event
    // taken are freed, on both paths.
    while (GetVideoClipEvent(&object, &code, &param1, &param2, 0)) {
        if (code != kVideoEventComplete) {
            FreeVideoClipEventParams(&object, code, param1, param2);
            continue;
        }
        VideoObjectData &video = object.data.video;
        if (video.previewMarker != 0) {
            if (video.previewMarker == kPreviewMarker)
                VideoWndSetPlayButton(static_cast<int>(video.previewButtonState));
            video.previewMarker = 0;
        }
        video.block.state = 3;
        // The parameters are freed through the clip's object, so this comes before the close. The
        // loop then ends, because the clip it reads from is closed.
        FreeVideoClipEventParams(&object, code, param1, param2);
        CloseVideoClip(&object);
        break;
    }
}

void PosterScroll(WORD code, int thumb) {
    // The bar's position is the starting point; without a bar the record's poster time serves.
    // ScrollBarRequest puts the new position into the same variable, which is then held to
    // 0..1000.
    int value =
        S.posterBar ? GetScrollPos(S.posterBar, SB_CTL) : VideoWndWorkRecord.data.video.block.posterTime;
    ScrollBarRequest(code, value, 100, Word16(thumb), &value);
    SetVideoWndValue(0, std::clamp(value, 0, 1000));
}

// An arrow click of a size spin steps by 4, as the sizes are kept in multiples of 4: the
// up-down is told so before it writes the field, and its position notice then takes the
// field's number.
int SpinDelta(HWND upDown, int delta) {
    // The null test comes first because a spin that wasn't created is stored as null and would
    // match. For a size spin, a step of 1 becomes 4 and -1 becomes -4.
    if (!upDown || (upDown != S.upDowns[0] && upDown != S.upDowns[1]))
        return delta;
    return delta * 4;
}

void SizeSpin(HWND upDown, WORD code, int position) {
    int field = 0;
    if (upDown && upDown == S.upDowns[0])
        field = 1;
    else if (upDown && upDown == S.upDowns[1])
        field = 2;
    else
        return;
    // Starts from the text in the field, not the record, so a number typed but not yet taken over
    // counts.
    int value = ReadField(field);
    switch (code) {
    case SB_LINEUP:
        value = std::max(4, value - 4);
        break;
    case SB_LINEDOWN:
        // No upper limit is needed here: from 1024 this gives 1028, which SetVideoWndValue brings
        // back to 1024.
        value += 4;
        break;
    case SB_THUMBPOSITION:
        // The up-down has already written the field by now, so the number read above is the new
        // value.
        break;
    case SB_THUMBTRACK:
        // A position of 65535 becomes -1 and then 4; 999 passes here and is rounded down to 996 by
        // the setter when the field is the width.
        value = std::clamp(Word16(position), 4, 999);
        break;
    default:
        return; // the end of a click changes nothing
    }
    SetVideoWndValue(field, value);
}

// Stands in front of the edit controls' own procedure, kept in S.editProc. A message that ends in
// break goes on to it at the bottom; one that returns 0 is withheld from the control.
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldIndex(window);
    if (field < 0 || !S.editProc)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
        S.dragField = field;
        S.dragLast = POINT{CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam))};
        S.editDrag = 1;
        break;
    case WM_MOUSEMOVE: {
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (NoPlacementPending() && HotObject)
            ClearHotObject();
        if (IsPendingModeActive() && CopyCursor)
            SetCursor(CopyCursor);
        // The mask demands the left button alone; with a second button held the value stays put.
        if (S.editDrag && (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON) {
            const POINT p = {CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam))};
            // Moving right or up raises the value, left or down lowers it, one per pixel since the
            // last point. From (10, 20) to (13, 15) adds 3 + 5, so a poster time of 100 becomes
            // 108.
            const int value = ReadField(S.dragField) + (p.x - S.dragLast.x) + (S.dragLast.y - p.y);
            S.dragLast = p;
            SetVideoWndValue(S.dragField, value);
        }
        break;
    }
    case WM_LBUTTONUP:
        EndPlacementModes();
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        ClearPendingModes();
        S.editDrag = 0;
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_SETFOCUS:
        S.currentField = field;
        break;
    case WM_KILLFOCUS:
        // Leaving a field takes over its number and rewrites the text, so an entry out of range is
        // corrected in view.
        SetVideoWndValue(S.currentField, ReadField(S.currentField));
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (IsHelpKeyPress(message, wParam)) {
            HandleBarKey(message, wParam, lParam, kHelpContext);
            return 0;
        }
        // The field's own editing keys would move or delete objects on the canvas.
        if (!((message == WM_KEYDOWN || message == WM_KEYUP) && IsEditingKey(wParam)))
            HandleBarKey(message, wParam, lParam, kHelpContext);
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // Tab runs 0, 1, 2 and back to 0, and selects the whole text there so that typing
            // replaces it.
            const int next = (field + 1) % 3;
            if (S.fields[next]) {
                SetFocus(S.fields[next]);
                SendMessageA(S.fields[next], EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            SetVideoWndValue(field, ReadField(field));
            return 0;
        }
        if (!((wParam >= '0' && wParam <= '9') || wParam == VK_BACK || wParam == '-'))
            return 0;
        // The control receives the character only after this, so the field can't be read yet. The
        // timer reads it shortly afterwards; a further key restarts the same timer, and quick
        // typing is taken over once.
        SetTimer(window, kFieldTypingTimer, kFieldTypingMs, nullptr);
        break;
    case WM_TIMER:
        if (wParam == kFieldTypingTimer) {
            // Window timers repeat until killed, and one reading per pause is enough.
            KillTimer(window, kFieldTypingTimer);
            // Tells the setter to leave the text alone. Typing the 3 of 320 sets the width to 4,
            // but the field must go on showing 3 for the next digits.
            S.valueTyped = 1;
            SetVideoWndValue(field, ReadField(field));
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(S.editProc, window, message, wParam, lParam);
}

} // namespace videownd

using namespace videownd;

// Scales by the tighter side, keeps the proportions and centres the other side. In a 200 by 150
// frame, a 640 by 360 clip has scale 3.2: the width is 200, the height 112, and it starts 19 below
// the frame's top before rounding.
void FitVideoIntoPreviewFrame(ObjectRecord *record) {
    if (!record)
        return;
    const ButtonEntry &frame = Row(kPreviewFrame);
    const double width = record->width, height = record->height;
    const double fw = frame.width, fh = frame.height;
    int x, y, w, h;
    if (height / fh < width / fw) {
        w = frame.width;
        const double scale = width / fw;
        h = scale > 0 ? static_cast<int>(height / scale) : 0;
        x = frame.x;
        y = frame.y + (frame.height - h) / 2;
    } else {
        h = frame.height;
        const double scale = height / fh;
        // A record of zero width and height comes to this branch with scale 0; the test avoids the
        // division and gives width 0.
        w = scale > 0 ? static_cast<int>(width / scale) : 0;
        x = frame.x + (frame.width - w) / 2;
        y = frame.y;
    }
    // Makes up for the cut-off fraction before rounding down to a multiple of 4: a height of 111
    // ends as 112, not 108.
    h += 1;
    record->x = static_cast<int16_t>(x - x % 4);
    record->y = static_cast<int16_t>(y - y % 4);
    record->width = static_cast<int16_t>(w - w % 4);
    record->height = static_cast<int16_t>(h - h % 4);
}

// The one way for typing, drag, spins and bar to change a value. It limits the value, stores it,
// updates the field, and redraws if a size changed; a new poster time alone redraws nothing. The
// stored value is returned, which may differ from the one passed.
int SetVideoWndValue(int field, int value) {
    int changed = 0;
    switch (field) {
    case 0:
        value = std::clamp(value, 0, 1000);
        if (value != VideoWndWorkRecord.data.video.block.posterTime) {
            VideoWndWorkRecord.data.video.block.posterTime = value;
            if (S.posterBar)
                SetScrollPos(S.posterBar, SB_CTL, value, TRUE);
        }
        break;
    case 1:
        value = std::clamp(value, 4, 1024);
        // Rounding follows the limits and can't break them, as both are multiples of 4: 333
        // becomes 332, and 4 stays 4.
        value -= value % 4;
        if (value != VideoWndWorkRecord.width) {
            VideoWndWorkRecord.width = static_cast<int16_t>(value);
            changed = 1;
        }
        break;
    case 2:
        value = std::clamp(value, 4, 768);
        value -= value % 4;
        if (value != VideoWndWorkRecord.height) {
            VideoWndWorkRecord.height = static_cast<int16_t>(value);
            changed = 1;
        }
        break;
    default:
        S.valueTyped = 0;
        return value;
    }
    // The mark holds for a single call, so the next change from any source writes the text again.
    if (S.valueTyped)
        S.valueTyped = 0; // the text stays as it was typed
    else
        WriteField(field, value);
    if (changed)
        DrawVideoWndPreview();
    return value;
}

// Takes the path from SharedVideoFileName. A missing file gives 0 before anything in the working
// record is touched; otherwise the old video's data is released and size and poster are read anew.
int LoadVideoFile(HWND) {
    if (GetFileAttributesA(SharedVideoFileName) == INVALID_FILE_ATTRIBUTES)
        return 0;
    ObjectRecord &work = VideoWndWorkRecord;
    if (work.data.video.path[0])
        FreeObjectRecordData(&work);
    work.groupMask = 1;
    std::snprintf(work.data.video.path, sizeof work.data.video.path, "%s", SharedVideoFileName);
    // Saved because GetVideoNativeSize works on the record itself, and a panel object has to get
    // its own place and size back below.
    const int16_t x = work.x, y = work.y, w = work.width, h = work.height;
    GetVideoNativeSize(&work);
    work.data.video.block.posterTime = S.posterBar ? GetScrollPos(S.posterBar, SB_CTL) : 0;
    // The canvas is used only for a clip that is more than 8 smaller than the page both ways. On
    // an 800 by 600 page, 640 by 480 uses the canvas, while 792 by 400 already uses the main
    // window.
    if (work.width < PageSize.cx - 8 && work.height < PageSize.cy - 8)
        CaptureVideoPoster(EditCanvasWindow, &work);
    else
        CaptureVideoPoster(MainWindow, &work);
    if (PanelObject) {
        // The object keeps its size; the poster was grabbed at the clip's own.
        work.x = x;
        work.y = y;
        work.width = w;
        work.height = h;
    }
    DrawFileCell(kCaptionNormal);
    return 1;
}

void StopVideoWndPreview() {
    VideoObjectData &video = VideoWndWorkRecord.data.video;
    // Returns early when no preview is marked and the clip's state is 0, so repeated calls don't
    // touch the button.
    if (video.previewMarker == 0 && video.block.state == 0)
        return;
    video.previewMarker = 0;
    CloseVideoClip(&VideoWndWorkRecord);
    VideoWndSetPlayButton(static_cast<int>(video.previewButtonState));
}

// With a panel object, its contents are replaced and an undo step is recorded. Without one, a new
// video object is created and hangs on the pointer until it is placed. Nothing happens during a
// file choice, while a video still awaits placement, or without a file.
void VideoWndApply() {
    if (S.fileChoiceGuard)
        return;
    EndPreviewAndSounds();
    if (VideoPlacementMode)
        return;
    if (!VideoWndWorkRecord.data.video.path[0])
        return;
    // From now on Cancel goes back to this applied state.
    ReplaceObjectKeepLinks(&VideoWndSnapshotRecord, &VideoWndWorkRecord);
    if (PanelObject) {
        {
            LockedBlock<ObjectRecord> object(PanelObject);
            if (object) {
                // The object keeps its followed object and its own flags: the working record
                // holds no selection, and the step below names the first selected object.
                const HGLOBAL followed = object->link.down.block;
                const uint16_t flags = object->flags;
                ReplaceObjectKeepLinks(object.get(), &VideoWndWorkRecord);
                object->link.down.block = followed;
                object->flags = flags;
            }
        }
        if (EditCanvasWindow)
            InvalidateObjectHandle(EditCanvasWindow, PanelObject);
        // Applying without a change adds no undo step. The step owns two separate duplicates: the
        // object as it was for undo, and as it is now for redo.
        if (ObjectSnapshotList && ObjectRecordsDiffer(PanelObject, ObjectSnapshotList->copy)) {
            const int p = GetFirstSelectedObjectPosition();
            if (UndoRecord *step = RecordUndoStep(10, CurrentPageNumber, p, 0, 10, CurrentPageNumber, p, 0)) {
                step->undo.heldHandle = DuplicateObjectRecord(ObjectSnapshotList->copy);
                step->redo.heldHandle = DuplicateObjectRecord(PanelObject);
            }
        }
    } else if (HGLOBAL created = CreateObjectRecord(ObjectVideo)) {
        {
            LockedBlock<ObjectRecord> object(created);
            if (object)
                ReplaceObjectKeepLinks(object.get(), &VideoWndWorkRecord);
        }
        HotObject = created;
        VideoPlacementMode = 1;
        // The pointer is put at the page's centre. Without a canvas to convert from, the fixed
        // origin is added: on an 800 by 600 page, (400, 300) becomes (445, 457).
        POINT p = {PageSize.cx / 2, PageSize.cy / 2};
        if (EditCanvasWindow)
            ClientToScreen(EditCanvasWindow, &p);
        else
            p = POINT{kCanvasOrigin.x + p.x, kCanvasOrigin.y + p.y};
        SetCursorPos(p.x, p.y);
    }
    DocumentModified = 1;
    if (PanelObject)
        EndObjectSelection();
    SetButtonSet(0);
    if (S.panel) {
        if (Enabled[kPreview])
            DrawLook(kPreview, kNormal);
        else
            EraseButtonToMenuBackground(S.panel, Entries, kPreview - 1);
    }
}

// Size changes are copied into the panel object as they are made, so restoring the working record
// isn't enough: the restored record is written to the object too, with its area marked before and
// after.
void VideoWndCancel(HWND panel) {
    EndPreviewAndSounds();
    // Before any object was opened or applied there is no snapshot to go back to.
    if (VideoWndSnapshotRecord.kind == ObjectVideo)
        ReplaceObjectKeepLinks(&VideoWndWorkRecord, &VideoWndSnapshotRecord);
    if (PanelObject) {
        {
            LockedBlock<ObjectRecord> object(PanelObject);
            if (object) {
                Dirty(object.get());
                ReplaceObjectKeepLinks(object.get(), &VideoWndWorkRecord);
                Dirty(object.get());
            }
        }
        EndObjectSelection();
    }
    SetButtonSet(0);
    DrawVideoWnd(panel);
}
