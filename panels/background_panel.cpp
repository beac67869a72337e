// The background panel ("BkgrWnd"): the right-hand panel of the Background task. It keeps a
// working copy of the current page's background picture fill and placement, shows a preview
// of it, and writes it into the page on Apply (one undo step) or removes it on Delete. The
// adjustment and trim panels edit the same working record.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/file_dialogs.h"
#include "core/files/image_file.h"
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
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/background_panel.h"
#include "panels/edit_fields.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/memory_dc.h"
#include "render/picture_renderer.h"
#include "render/surfaces.h"

// The working copy everything here edits. An empty path means that no picture is chosen.
// BkgrPanelLoadFromPage fills it from the current page, the fields and buttons change it, and the
// page sees a change when BkgrPanelWriteToPage copies it back. BkgrPanelUpdatePreview also
// corrects it on the way, for example by bringing the crop inside the picture.
ImageFillRecord BkgrPanelFill;
// Left, top, width and height in page units, in the same order as fields 0 to 3, so a field number
// is also an index here.
int32_t BkgrPanelPlacement[4];

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 649;
constexpr DWORD kHelpContext = 105;
constexpr int kButtonCount = 16;
// Ids 1 to 9 have hover looks, tooltips and a release action. The higher ids are rectangles for
// the edit fields, the scroll bar and the preview.
constexpr int kHoverLast = 9;
constexpr int kFirstSpinId = 100;
constexpr int kMaxWidth = 2048;
constexpr int kMaxHeight = 1536;
constexpr int kSpinLimit = 2000;
constexpr int kPreviewX = 47;
constexpr int kPreviewY = 31;
constexpr int kMaskX = 190;
constexpr int kMaskY = 72;
constexpr int kMaskWidth = 56;
constexpr int kMaskHeight = 42;
constexpr int kMessagePictureNotLoaded = 188;
constexpr int kMessageOpenPicture = 28;
constexpr const char *kPlaceholder = "IMGE\\BACK4.BMP";
constexpr const char *kNoFile = "File does not exist!";

// The values index the file name suffixes in DrawLook and are also handed to DrawMaskFrame as its
// kind, so their order matters in both places.
enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

// Indexed by id - 1. DrawLook adds the look's suffix: id 2 with focus gives "IMGE\\DELETEF.BMP".
const char *const kStems[7] = {"COMMON\\APLY1", "IMGE\\DELETE", "COMMON\\BACK1", "COMMON\\BACK2",
                               "COMMON\\BACK3", "IMGE\\INIT",   "IMGE\\ADJUST"};

struct Label {
    const char *name;
    int x, y;
};
constexpr Label kLabels[5] = {{"IMGE\\MASK.BMP", 192, 38},
                              {"IMGE\\TEXTWH.BMP", 24, 257},
                              {"IMGE\\BACK.BMP", 64, 489},
                              {"IMGE\\XY.BMP", 44, 200},
                              {"IMGE\\TRANS.BMP", 81, 345}};

// Null before creation and again after WM_DESTROY. The drawing helpers test it, so the working
// record can be changed while there is no panel.
HWND Panel = 0;
HWND Tooltip = 0;
HWND Fields[kBkgrFieldCount] = {};
HWND Spins[4] = {};
HWND Bar = 0;
// The edit control's own procedure, taken from the first field. The five fields share one window
// class, so one saved pointer serves them all.
WNDPROC EditProc = nullptr;

ButtonEntry Buttons[kButtonCount];
// Indexed by the id itself, from 1, while Buttons is indexed by id - 1.
int Enabled[kButtonCount + 2];

// Id of the size mode button shown as chosen, 0 until the first choice. It changes on release, not
// on press, so a press that is abandoned can be drawn back.
int Selected = 0;
int Pressed = 0;
int Released = 0;
int Hover = 0;
// Set while the pointer is outside the button being held down, so that TrackPress redraws once per
// crossing and not on each move.
int LeftPressed = 0;
// Request to the next BkgrPanelUpdatePreview: when it loads the picture, placement and crop start
// afresh from the picture's size. It is cleared by that call, whatever the outcome.
int NewPicture = 0;
// A one-time request like NewPicture, but wider: it also resets the adjustments, trim,
// transparency and mask, and it works on a picture that is already held.
int Initialise = 0;
int CurrentField = 0;
// The field that has the keyboard focus and still has to be applied when it loses it; -1 when
// there is none.
int FocusField = -1;
FieldDrag EditDrag = {-1, {0, 0}};
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};

// The picture held for the working path, and that path. Each preview draws from a reduced
// copy, so the held picture is never changed by the renderer.
ImageRecord Cached;
// Empty means that nothing is held. PictureWidth and PictureHeight rely on this and do not look
// into Cached then.
char CachedPath[sizeof(ImageFillRecord::path)] = "";
// The placeholder drawn once into a bitmap of its own. Plain handles: they must not outlive
// the layer in a destructor run at exit.
struct BackdropPicture {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    // The bitmap the DC was created with. It has to be selected back before ours can be deleted.
    HGDIOBJ old = 0;
};
BackdropPicture Backdrop;
// The path whose load failure was last reported: one box per failing picture.
char ReportedPath[sizeof(ImageFillRecord::path)] = "";

// References into the public array, not copies: what another panel writes to BkgrPanelPlacement is
// seen here at once, and the other way round.
int &X = BkgrPanelPlacement[0];
int &Y = BkgrPanelPlacement[1];
int &W = BkgrPanelPlacement[2];
int &H = BkgrPanelPlacement[3];

// Ids count from 1 and the table from 0. Row does the same conversion when reading.
void SetRow(int id, int x, int y, int w, int h) {
    Buttons[id - 1] = ButtonEntry{0, 0, x, y, w, h, 0};
}

// Rows 10 to 14 are the places of the five edit fields and row 15 that of the scroll bar.
// CreateControls reads them, so the layout has to be made before the controls.
void LayoutButtons() {
    SetRow(kBkgrApply, 18, 606, 120, 30);
    SetRow(kBkgrDelete, 148, 606, 120, 30);
    SetRow(kBkgrStretch, 53, 524, 35, 35);
    SetRow(kBkgrTile, 125, 524, 35, 35);
    SetRow(kBkgrPlace, 197, 524, 35, 35);
    SetRow(kBkgrInit, 180, 213, 85, 30);
    SetRow(kBkgrAdjust, 180, 271, 85, 30);
    SetRow(kBkgrFileName, 14, 133, 258, 26);
    SetRow(kBkgrMask, kMaskX, kMaskY, kMaskWidth, kMaskHeight);
    SetRow(10, 21, 217, 63, 22);
    SetRow(11, 88, 217, 63, 22);
    SetRow(12, 21, 277, 63, 22);
    SetRow(13, 88, 277, 63, 22);
    SetRow(14, 21, 371, 44, 24);
    SetRow(15, 76, 374, 182, 18);
    SetRow(kBkgrPreview, kPreviewX, kPreviewY, kBkgrPreviewWidth, kBkgrPreviewHeight);
    for (int i = 1; i <= kButtonCount; ++i)
        Enabled[i] = 1;
}

const ButtonEntry &Row(int id) {
    return Buttons[id - 1];
}

// ---- Looks ---------------------------------------------------------------------------------
void DrawLook(int id, int look) {
    if (!Panel || id < 1 || id > 7)
        return;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&Row(id), name, Panel);
}

void DrawFileButton(int state) {
    if (!Panel)
        return;
    char caption[sizeof BkgrPanelFill.path];
    if (!BkgrPanelFill.path[0]) {
        std::snprintf(caption, sizeof caption, "%s", kNoFile);
    } else {
        // The length is bounded by the buffer, so a path without a terminator is still copied
        // within the caption, and the line after the copy ends it.
        const size_t n = strnlen(BkgrPanelFill.path, sizeof BkgrPanelFill.path - 1);
        std::memcpy(caption, BkgrPanelFill.path, n);
        caption[n] = 0;
        ShortenPathForDisplay(caption, 28);
    }
    DrawCaptionedButton(Panel, Buttons, kBkgrFileName - 1, caption, state, 2);
}

void DrawMaskFrame(int kind) {
    if (!Panel)
        return;
    if (kind == 1)
        DrawHighlightFrame(Panel, kMaskX, kMaskY, kMaskWidth, kMaskHeight, 3);
    else if (kind == 2)
        DrawSunkenFrame(Panel, kMaskX, kMaskY, kMaskWidth, kMaskHeight, 3);
    else
        DrawRaisedFrame(Panel, kMaskX, kMaskY, kMaskWidth, kMaskHeight, 3);
}

// The look of any hover or press target: N/F/S of ids 1..7, the file button's states, the
// thumbnail's frames.
void ShowLook(int id, int look) {
    if (id >= 1 && id <= 7) {
        // The chosen size mode keeps its selected look. Without this test, moving the pointer over
        // it and away would leave it drawn as not chosen.
        if (id != Selected)
            DrawLook(id, look);
    } else if (id == kBkgrFileName) {
        DrawFileButton(look == kSelected ? kCaptionSelected
                       : look == kFocus  ? kCaptionFocus
                                         : kCaptionNormal);
    } else if (id == kBkgrMask) {
        DrawMaskFrame(look);
    }
}

void ClearHover() {
    if (!Hover)
        return;
    ShowLook(Hover, kNormal);
    Hover = 0;
}

// Acts on changes only. The old button gets its normal look back before the new one is lit, so at
// most one button shows focus. The panel hover is taken when the pointer reaches a button and
// given up when it is over none.
void OnHover(HWND window, int id) {
    if (id == Hover)
        return;
    ClearHover();
    if (!id) {
        ReleasePanelHover(window);
        return;
    }
    TakePanelHover(window);
    ShowLook(id, kFocus);
    Hover = id;
}

// Needs the ids of stretch, tile and place to stay consecutive and in this order. ReleaseBackdrop
// subtracts the first from the id to get the stored placement 0, 1 or 2.
bool IsBackdrop(int id) {
    return id >= kBkgrStretch && id <= kBkgrPlace;
}

// ---- Fields --------------------------------------------------------------------------------
int FieldOf(HWND window) {
    // The test for a null entry matters: GetFocus may return null, which would otherwise match a
    // field that was not created.
    for (int i = 0; i < kBkgrFieldCount; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

// Text that does not start with a number, an empty field and an unknown index all read as 0.
// Callers pass the result to BkgrPanelSetValue, which brings it into range.
int ReadField(int field) {
    char text[16] = {};
    if (field >= 0 && field < kBkgrFieldCount && Fields[field])
        GetWindowTextA(Fields[field], text, sizeof text);
    return std::atoi(text);
}

void WriteField(int field, int value) {
    if (field < 0 || field >= kBkgrFieldCount || !Fields[field])
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(Fields[field], text);
}

int Transparency() {
    return BkgrPanelFill.transparency;
}

void ShowValues() {
    // The order must match the field numbers used by BkgrPanelSetValue: X, Y, width, height,
    // transparency.
    const int values[kBkgrFieldCount] = {X, Y, W, H, Transparency()};
    for (int i = 0; i < kBkgrFieldCount; ++i)
        WriteField(i, values[i]);
    if (Bar)
        SetScrollPos(Bar, SB_CTL, Transparency(), TRUE);
}

// Stretch (0) uses none of the four placement numbers, tile (1) uses width and height, and place
// (2) uses all four. Transparency applies in each mode and is not touched here.
void EnableFields() {
    const int mode = BkgrPanelFill.placement;
    const int xy = mode == 2 ? 1 : 0;
    const int wh = mode == 1 || mode == 2 ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        const int on = i < 2 ? xy : wh;
        if (Fields[i])
            EnableWindow(Fields[i], on);
        if (Spins[i])
            EnableWindow(Spins[i], on);
    }
}

// A size mode outside the three is shown and kept as stretch.
int SizeMode() {
    const int mode = BkgrPanelFill.placement;
    return mode >= 0 && mode <= 2 ? mode : 0;
}

// ---- The held picture ----------------------------------------------------------------------
int PictureWidth() {
    return CachedPath[0] ? std::max(0, int(Cached.bitmap.width)) : 0;
}
int PictureHeight() {
    return CachedPath[0] ? std::max(0, int(Cached.bitmap.height)) : 0;
}

void ReleaseCached() {
    FreeImageRecord(&Cached);
    ResetImageRecord(&Cached);
    CachedPath[0] = 0;
}

// The edges are inclusive: a picture of 640 by 480 gets the crop 0, 0, 639, 479.
void WholeCrop(int width, int height) {
    BkgrPanelFill.cropLeft = 0;
    BkgrPanelFill.cropTop = 0;
    BkgrPanelFill.cropRight = width - 1;
    BkgrPanelFill.cropBottom = height - 1;
}

// A crop from a damaged record is brought inside the picture: at least one column and row.
void ClampCrop(int width, int height) {
    ImageFillRecord &f = BkgrPanelFill;
    // With fewer than two columns or rows the clamps below would get an upper bound under their
    // lower bound, which std::clamp does not allow.
    if (width < 2 || height < 2) {
        WholeCrop(std::max(width, 1), std::max(height, 1));
        return;
    }
    // Right and bottom go first because left and top are limited by them. In a picture 100 wide, a
    // crop from 150 to 300 becomes right 99, then left 98.
    f.cropRight = std::clamp(f.cropRight, 1, width - 1);
    f.cropBottom = std::clamp(f.cropBottom, 1, height - 1);
    f.cropLeft = std::clamp(f.cropLeft, 0, f.cropRight - 1);
    f.cropTop = std::clamp(f.cropTop, 0, f.cropBottom - 1);
}

// The picture loader's message for a picture that could not be loaded, once per path.
void ReportLoadFailure(const char *path) {
    if (std::strncmp(ReportedPath, path, sizeof ReportedPath) == 0)
        return;
    // The path is noted before the box opens. The box runs its own message loop, and a repaint of
    // the panel during it would try the same path again and open a second box.
    std::snprintf(ReportedPath, sizeof ReportedPath, "%s", path);
    MessageBoxA(EditCanvasWindow, MessageEntry(kMessagePictureNotLoaded), path, MB_OK | MB_ICONEXCLAMATION);
}

// Only the path itself is tried: no folder search.
bool LoadExactly(const char *path, ImageRecord *into) {
    // Returns true with a picture of at least 1 by 1 that the caller then owns. On failure the
    // record is freed and reset, so the caller has nothing to clean up.
    char buffer[kPathBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", path);
    ResetImageRecord(into);
    // The order of the tests counts: a file that cannot be read does not reach the loader, and the
    // size is looked at only after a successful load.
    if (!FileReadable(buffer) || !LoadImageFile(0, buffer, into, ImageLookupBackground) ||
        into->bitmap.width < 1 || into->bitmap.height < 1) {
        FreeImageRecord(into);
        ResetImageRecord(into);
        return false;
    }
    return true;
}

// Copes with a half-built backdrop, since EnsureBackdrop calls it when one of the two handles is
// missing. GDI does not delete a bitmap that is selected into a DC, so it is taken out first.
void FreeBackdropPicture() {
    if (Backdrop.dc && Backdrop.old)
        SelectObject(Backdrop.dc, Backdrop.old);
    if (Backdrop.dc)
        DeleteDC(Backdrop.dc);
    if (Backdrop.bitmap)
        DeleteObject(Backdrop.bitmap);
    Backdrop = BackdropPicture{};
}

// Builds the placeholder bitmap on the first call and reuses it until FreeBackdropPicture. False
// means that there is no backdrop to copy from.
bool EnsureBackdrop(HDC like) {
    if (Backdrop.dc)
        return true;
    Backdrop.dc = CreateCompatibleDC(like);
    // Made compatible with the given DC and not with the new memory DC, which starts with a
    // one-bit bitmap and would yield a monochrome one.
    Backdrop.bitmap = CreateCompatibleBitmap(like, kBkgrPreviewWidth, kBkgrPreviewHeight);
    if (!Backdrop.dc || !Backdrop.bitmap) {
        FreeBackdropPicture();
        return false;
    }
    Backdrop.old = SelectObject(Backdrop.dc, Backdrop.bitmap);
    // A new bitmap has undefined contents, so it is blackened in case the placeholder does not
    // cover all of it.
    PatBlt(Backdrop.dc, 0, 0, kBkgrPreviewWidth, kBkgrPreviewHeight, BLACKNESS);
    DrawPictureFile(Backdrop.dc, kPlaceholder, 0, 0, 0, 0);
    return true;
}

void DrawPlaceholder() {
    if (!Panel)
        return;
    HDC dc = GetDC(Panel);
    if (!dc)
        return;
    DrawPictureFile(dc, kPlaceholder, kPreviewX, kPreviewY, kBkgrPreviewWidth, kBkgrPreviewHeight);
    ReleaseDC(Panel, dc);
}

// ---- Buttons -------------------------------------------------------------------------------
void SelectBackdrop(int id) {
    if (Selected && Selected != id)
        Buttons[Selected - 1].state = 0;
    Buttons[id - 1].state = 1;
    const int previous = Selected;
    Selected = id;
    if (previous && previous != id)
        DrawLook(previous, kNormal);
    DrawLook(id, kSelected);
}

void ReleaseBackdrop(int id) {
    const int previous = Selected;
    SelectBackdrop(id);
    if (previous == id)
        return;
    // Stored before the size checks below, because BkgrPanelSetValue reads the mode from the
    // record to pick its lower limit.
    BkgrPanelFill.placement = int16_t(id - kBkgrStretch);
    EnableFields();
    if (id == kBkgrTile) {
        // Tiles are at least 10 units on each side. A width of 4 left over from another mode is
        // passed in as it is and comes out of BkgrPanelSetValue as 10.
        if (W < 10)
            BkgrPanelSetValue(2, W);
        if (H < 10)
            BkgrPanelSetValue(3, H);
    }
    ShowValues();
    BkgrPanelUpdatePreview(Panel);
}

// The page's background is copied into the undo step before BkgrPanelClearBackground empties it;
// in the other order the step would hold an empty background. When no step is returned, the
// deletion still goes ahead.
void DeleteBackground() {
    if (UndoEnabled) {
        if (UndoRecord *step = RecordUndoStep(24, CurrentPageNumber, 0, 0, 25, CurrentPageNumber, 0, 0))
            CopyPageBackground(&step->undo.heldPage, &CurrentPage);
    }
    BkgrPanelClearBackground(Panel);
}

// Carries out a button's action, for a mouse release as well as for BkgrPanelClick. The size
// modes, Init and the picture choice first change the working record.
void ReleaseButton(int id) {
    if (IsBackdrop(id)) {
        if (id != Selected)
            ReleaseBackdrop(id);
        return;
    }
    switch (id) {
    case kBkgrApply:
        DrawLook(id, kFocus);
        BkgrPanelApplyToPage();
        break;
    case kBkgrDelete:
        DrawLook(id, kFocus);
        DeleteBackground();
        break;
    case kBkgrInit:
        DrawLook(id, kFocus);
        // Set before the redraw, which passes it on to BkgrPanelUpdatePreview. Without a picture
        // BkgrPanelRedraw drops the request. The page keeps its old values until Apply.
        Initialise = 1;
        BkgrPanelRedraw(Panel);
        break;
    case kBkgrAdjust:
        DrawLook(id, kFocus);
        ImgAdjPanelOpen(2);
        break;
    case kBkgrFileName:
        // A chosen picture goes to the page at once, without a click on Apply. If it could not be
        // loaded, the preview has emptied the path and BkgrPanelApplyToPage does nothing.
        if (BkgrPanelChoosePicture(Panel))
            BkgrPanelApplyToPage();
        break;
    case kBkgrMask:
        OpenMaskPictureStrip(2);
        break;
    default:
        break;
    }
}

void DrawPress(int id) {
    if (id == kBkgrApply || id == kBkgrDelete || id == kBkgrInit || id == kBkgrAdjust) {
        DrawLook(id, kSelected);
    } else if (IsBackdrop(id)) {
        if (id == Selected)
            return;
        // The chosen mode is drawn as normal while another is held down, but Selected keeps its
        // value, so TrackPress can bring it back if the pointer leaves.
        if (Selected)
            DrawLook(Selected, kNormal);
        DrawLook(id, kSelected);
    } else if (id == kBkgrFileName || id == kBkgrMask) {
        ShowLook(id, kSelected);
    } else if (id == kBkgrPreview) {
        // Pressing the preview starts a pending mode instead of a button action. While it lasts,
        // OnMouseMove shows the move cursor, and the release ends it through ClearPendingModes.
        PendingModes[kPendingBkgrPick] = 1;
    }
}

// The pressed button follows the pointer leaving it and coming back.
void TrackPress(int id) {
    const int p = Pressed;
    // Nothing to follow when no button is held, when the id is one without looks, or when the held
    // button is the mode already chosen.
    if (!p || p > kHoverLast || p == Selected)
        return;
    if (id != p && !LeftPressed) {
        LeftPressed = 1;
        if (IsBackdrop(p)) {
            DrawLook(p, kNormal);
            if (Selected)
                DrawLook(Selected, kSelected);
        } else {
            ShowLook(p, kNormal);
        }
    } else if (id == p && LeftPressed) {
        LeftPressed = 0;
        // Coming back onto a held mode button: the mode still in force loses its selected look
        // again, so that only one of the three appears pressed.
        if (IsBackdrop(p) && Selected)
            DrawLook(Selected, kNormal);
        ShowLook(p, kSelected);
        if (IsBackdrop(p))
            DrawLook(p, kSelected);
    }
}

// Presses are tested against all 16 rows, hovers and releases against the first 9 only, so a press
// on the preview does not end in a button action.
int HitPress(int x, int y) {
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kButtonCount);
}
int HitHover(int x, int y) {
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kHoverLast);
}

// ---- Window --------------------------------------------------------------------------------
void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    LastPoint = POINT{x, y};
    const int id = HitPress(x, y);
    Pressed = id;
    LeftPressed = 0;
    // A press beside the buttons starts dragging the panel itself.
    if (!id) {
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    DrawPress(id);
}

void OnMouseMove(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    if (!IsPendingModeActive())
        ClearHotObject();
    RelayToTooltip(window, message, keys, lParam, Tooltip);
    HWND focus = GetFocus();
    // The panel takes the focus from elsewhere but not from its own fields, so moving the mouse
    // does not interrupt typing.
    if (FieldOf(focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    // Windows also sends mouse moves when the pointer has not moved, for example after windows
    // change beneath it. Those stop here, after the tooltip has had them.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = HitHover(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (keys & MK_LBUTTON) {
        if (IsPendingModeActive())
            SetCursor(LoadCursorA(0, IDC_SIZEALL));
        else
            TrackPress(id);
    } else {
        OnHover(window, id);
    }
}

void OnButtonUp(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    // The release that ends a panel drag is not a click, so it triggers no button.
    if (!EndPanelDrag()) {
        const int id = HitHover(x, y);
        Released = id;
        const int pressed = Pressed;
        // Cleared before the action runs: a button may open a dialog, whose message loop can bring
        // further mouse messages to this window.
        Pressed = 0;
        if (pressed && id == pressed) {
            ReleaseButton(id);
        } else if (id) {
            // Released over a different button than the one pressed: no action, that button just
            // gets the hover look.
            ClearHover();
            ShowLook(id, kFocus);
            Hover = id;
        }
    }
    Pressed = 0;
    LeftPressed = 0;
    ClearPendingModes();
}

void ApplyField(int field) {
    if (field >= 0 && field < kBkgrFieldCount)
        BkgrPanelSetValue(field, ReadField(field));
}

// Turns a scroll code into a new transparency. Lines move by 1, pages by 10, and the result is
// held at the ends: a page right from 250 gives 260, then 255. Other codes apply the present value
// again.
void Scroll(UINT code, int thumb) {
    int position = Transparency();
    switch (code) {
    case SB_LINELEFT:
        position -= 1;
        break;
    case SB_LINERIGHT:
        position += 1;
        break;
    case SB_PAGELEFT:
        position -= 10;
        break;
    case SB_PAGERIGHT:
        position += 10;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = thumb;
        break;
    default:
        break;
    }
    BkgrPanelSetValue(4, std::clamp(position, 0, 255));
}

// A spin click: the number the spin wrote into its field is applied. The release of the
// click notifies again (end of scroll); that one only ends the pair.
void OnSpin(HWND from, UINT code) {
    if (code == SB_ENDSCROLL)
        return;
    for (int i = 0; i < 4; ++i)
        if (Spins[i] && Spins[i] == from) {
            CurrentField = i;
            BkgrPanelSetValue(i, ReadField(i));
            return;
        }
    CurrentField = 0;
}

LRESULT KeyToCanvasOrHelp(UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelKeyToCanvasOrHelp(message, wParam, lParam, kHelpContext);
}

// Replaces the window procedure of the five fields. A number typed or dragged here is applied by
// Enter, by the short timer after a keystroke, by the drag itself or by losing the focus, in each
// case through BkgrPanelSetValue. What is not handled goes on to EditProc.
LRESULT CALLBACK BkgrEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldOf(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        CurrentField = field;
        TrackFieldDrag(&EditDrag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        // The drag adds to the number now in the field, which BkgrPanelSetValue has already
        // limited and written back, so it does not run on past the end of the range.
        if (const int delta = TrackFieldDrag(&EditDrag, field, message, wParam, lParam))
            BkgrPanelSetValue(field, ReadField(field) + delta);
        break;
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        ClearPendingModes();
        TrackFieldDrag(&EditDrag, field, message, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        return 0;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // The next field that can take the focus (the size mode disables some).
            for (int step = 1; step < kBkgrFieldCount; ++step) {
                // Wraps round after the last field. In tile mode, Tab from transparency (4) passes
                // 0 and 1, which are disabled, and lands on width (2).
                const int next = (field + step) % kBkgrFieldCount;
                if (Fields[next] && IsWindowEnabled(Fields[next])) {
                    SetFocus(Fields[next]);
                    SendMessageA(Fields[next], EM_SETSEL, 0, -1);
                    break;
                }
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            ApplyField(field);
            return 0;
        }
        // The minus goes straight to the edit control, with a timer started to apply the field. A
        // lone minus reads as 0.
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
            // Tells BkgrPanelSetValue to leave the text alone. Typing 12 as a tile width first
            // applies "1", which is limited to 10; were 10 written back, the next key would not
            // give 12. The limited value is written when the focus leaves.
            KeepTypedText = 1;
            ApplyField(CurrentField >= 0 ? CurrentField : field);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        CurrentField = field;
        FocusField = field;
        break;
    case WM_KILLFOCUS:
        if (FocusField >= 0) {
            const int leaving = FocusField;
            // Cleared before the value is applied, so that a further loss of focus during that
            // call does not apply the field again.
            FocusField = -1;
            ApplyField(leaving);
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (IsHelpKeyPress(message, wParam)) {
            ShowHelp(HH_HELP_CONTEXT, kHelpContext);
            return 0;
        }
        // The key goes to the canvas as well, and then still reaches the edit control through the
        // call at the end.
        if (EditCanvasWindow)
            SendMessageA(EditCanvasWindow, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

// Can be called again at any time while the panel exists: the old tooltip window is closed and a
// new one gets the texts for ids 1 to 9. Text slots count from 0, ids from 1.
void RebuildTooltips() {
    if (!Panel)
        return;
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Panel);
    if (!Tooltip)
        return;
    for (int id = 1; id <= kHoverLast; ++id)
        AddBarTool(Tooltip, Panel, Row(id), UINT(id), TooltipSlotText(kTooltipBkgr, id - 1));
}

// Needs the rows from LayoutButtons. Each edit field is made before its spin, because the spin is
// attached to it as its buddy. A control that cannot be created is left null, which the other
// methods check for.
void CreateControls(HWND window, HINSTANCE instance) {
    for (int i = 0; i < kBkgrFieldCount; ++i) {
        const ButtonEntry &e = Row(10 + i);
        Fields[i] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "0", WS_CHILD | WS_VISIBLE | ES_RIGHT, e.x,
                                    e.y, e.width, e.height, window, 0, instance, nullptr);
        if (!Fields[i])
            continue;
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BkgrEditProc)));
        if (!EditProc)
            EditProc = old;
        // Only the four placement fields have spins; transparency has the scroll bar instead.
        if (i < 4) {
            Spins[i] = CreateWindowExA(0, UPDOWN_CLASSA, "",
                                       WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16,
                                       e.height, window, HMENU(INT_PTR(kFirstSpinId + i)), instance, nullptr);
            if (Spins[i]) {
                SendMessageA(Spins[i], UDM_SETBUDDY, WPARAM(Fields[i]), 0);
                // Wider than some fields allow, and deliberately signed for X and Y. The real
                // limits are set when OnSpin passes the number to BkgrPanelSetValue: a spin height
                // of 2000 becomes 1536.
                SendMessageA(Spins[i], UDM_SETRANGE32, WPARAM(-kSpinLimit), LPARAM(kSpinLimit));
                SendMessageA(Spins[i], UDM_SETPOS32, 0, 0);
            }
        }
    }
    const ButtonEntry &b = Row(15);
    Bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, b.x, b.y, b.width, b.height,
                          window, 0, instance, nullptr);
    if (Bar)
        SetScrollRange(Bar, SB_CTL, 0, 255, FALSE);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    ShowValues();
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    for (const Label &l : kLabels)
        DrawPanelBitmap(dc, l.name, l.x, l.y);
    EndPaint(window, &ps);
    // Comes last because the texture would cover the buttons, preview and frames. They are drawn
    // through the window and not through the paint DC, which is already closed here.
    BkgrPanelRedraw(window);
}

LRESULT CALLBACK BkgrWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the background with its texture, so a separate erase would only add
        // flicker.
        return 1;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(window, message, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(window, message, wParam, lParam);
        return 0;
    case WM_HSCROLL:
        // The bar and the spins can both notify through this message, so the sender's handle
        // decides. Everything that is not the bar is tried as a spin.
        if (Bar && HWND(lParam) == Bar) {
            Scroll(LOWORD(wParam), CanvasPointWord(HIWORD(wParam)));
            return 0;
        }
        OnSpin(HWND(lParam), LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnSpin(HWND(lParam), LOWORD(wParam));
        return 0;
    case kPanelHoverEnd:
    case WM_KILLFOCUS:
        ClearHover();
        EndTooltipHover(Tooltip);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return KeyToCanvasOrHelp(message, wParam, lParam);
    case WM_DESTROY:
        // Runs while the child windows still exist. Their later messages still pass through
        // BkgrEditProc, which is why EditProc keeps its value while the handles are cleared.
        if (window == Panel) {
            CloseTooltip(Tooltip);
            Tooltip = 0;
            BkgrPanelReleasePictures();
            Panel = 0;
            Bar = 0;
            for (int i = 0; i < kBkgrFieldCount; ++i)
                Fields[i] = 0;
            for (HWND &s : Spins)
                s = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The in-effect catalogue: the strip's current one, else the program's own.
std::string InEffectCatalog() {
    if (ObjectInCatalogPath[0])
        return ObjectInCatalogPath;
    return std::string(GetSysFolder()) + "\\SYSTEM0.EFI";
}

// Returns the state to that of a panel not yet used. The working record and the held picture are
// not touched; CreateBkgrWnd clears those itself.
void InitState() {
    LayoutButtons();
    Selected = Pressed = Released = Hover = LeftPressed = 0;
    NewPicture = Initialise = 0;
    CurrentField = 0;
    FocusField = -1;
    EditDrag = FieldDrag{-1, {0, 0}};
    ReportedPath[0] = 0;
}

// The reduced picture of the crop at the drawn size, so that the renderer adjusts only the
// pixels the preview shows. Trim keyed on the picture's corner needs that corner: when the
// crop leaves it out, the whole picture is handed over instead.
void DrawHeldPicture(HDC dc) {
    const int width = PictureWidth(), height = PictureHeight();
    if (width < 1 || height < 1)
        return;
    // Page units per preview pixel. On a page four times as wide as the preview, sx is 4 and an X
    // of 100 lands on pixel 25. The lower limit of 1 keeps the divisions below valid for an empty
    // page size.
    const double sx = double(std::max<LONG>(PageSize.cx, 1)) / kBkgrPreviewWidth;
    const double sy = double(std::max<LONG>(PageSize.cy, 1)) / kBkgrPreviewHeight;
    const int x = int(X / sx), y = int(Y / sy), w = int(W / sx), h = int(H / sy);
    const int mode = SizeMode();
    const int outWidth = mode == 0 ? kBkgrPreviewWidth : w;
    const int outHeight = mode == 0 ? kBkgrPreviewHeight : h;
    // In tile and place mode a small size can shrink to nothing: a width of 3 at a scale of 4
    // gives 0, and then only the backdrop is seen.
    if (outWidth < 1 || outHeight < 1)
        return;
    // Right and bottom are inclusive: x 25 and width 50 give 25 to 74. Stretch and tile use the
    // whole preview.
    RECT target = mode == 2 ? RECT{x, y, x + outWidth - 1, y + outHeight - 1}
                            : RECT{0, 0, kBkgrPreviewWidth - 1, kBkgrPreviewHeight - 1};
    // A copy, because the placement and crop are altered for the renderer and the working record
    // must keep its own.
    ImageFillRecord fill = BkgrPanelFill;
    fill.placement = int16_t(mode);
    ImageRecord picture;
    ResetImageRecord(&picture);
    const bool keyedOnCorner = fill.trimMode == 1 && (fill.cropLeft != 0 || fill.cropTop != 0);
    if (keyedOnCorner) {
        if (L_CopyBitmap(&picture.bitmap, &Cached.bitmap) != KIT_SUCCESS) {
            FreeImageRecord(&picture);
            return;
        }
    } else {
        MemoryDc reduced;
        reduced.Make(dc, outWidth, outHeight);
        if (!reduced.Ready())
            return;
        const RECT source{fill.cropLeft, fill.cropTop, fill.cropRight, fill.cropBottom};
        const RECT whole{0, 0, outWidth, outHeight};
        L_PaintDC(reduced.dc, &Cached.bitmap, &source, nullptr, &whole, nullptr, SRCCOPY);
        // The bitmap is taken out of the DC before its pixels are read into the picture record.
        reduced.Deselect();
        if (L_ConvertFromDDB(reduced.dc, &picture.bitmap, reduced.bitmap, 0) != KIT_SUCCESS) {
            FreeImageRecord(&picture);
            return;
        }
        // The reduced picture is already the cropped part. With the original crop left in place it
        // would be cropped a second time.
        fill.cropLeft = fill.cropTop = 0;
        fill.cropRight = outWidth;
        fill.cropBottom = outHeight;
    }
    DrawImageObjectSized(dc, &target, &fill, nullptr, 0, &picture, 0, outWidth, outHeight);
    FreeImageRecord(&picture);
}

} // namespace

// ---- Loading and values --------------------------------------------------------------------
void BkgrPanelFollowPage() {
    BkgrPanelLoadFromPage();
    if (TrimTarget == 2)
        AimTrimPanel(2, BkgrPanelFill.trimMode, BkgrPanelFill.trimCode);
}

// Fills the working record but draws nothing; the caller has to repaint. The corrections stay in
// the working copy and do not alter the page.
void BkgrPanelLoadFromPage() {
    BkgrPanelFill = CurrentPage.background;
    BkgrPanelFill.path[sizeof BkgrPanelFill.path - 1] = 0;
    X = CurrentPage.backgroundX;
    Y = CurrentPage.backgroundY;
    W = CurrentPage.backgroundWidth;
    H = CurrentPage.backgroundHeight;
    // What a damaged document holds is shown inside the fields' ranges.
    W = std::clamp(W, 0, kMaxWidth);
    H = std::clamp(H, 0, kMaxHeight);
    // Width and height are limited first because they set the lower bounds here. With a page 800
    // wide and a width of 300, X may run from -300 to 799.
    X = std::clamp(X, -W, std::max(0, int(PageSize.cx) - 1));
    Y = std::clamp(Y, -H, std::max(0, int(PageSize.cy) - 1));
    BkgrPanelFill.transparency = int16_t(std::clamp<int>(BkgrPanelFill.transparency, 0, 255));
    if (BkgrPanelFill.placement < 0 || BkgrPanelFill.placement > 2)
        BkgrPanelFill.placement = 0;
}

// The one way in for a number from a field, spin, drag or scroll bar. It limits the value, stores
// it, updates the field and redraws the preview if the value changed. The limited value is
// returned; an unknown field number gives the value back unchanged.
int BkgrPanelSetValue(int field, int value) {
    const bool tile = SizeMode() == 1;
    int *target = nullptr;
    switch (field) {
    case 0:
        // The inner max keeps the upper bound from falling below the lower one when the page has
        // no size. On a page 800 wide with a width of 300, 900 becomes 799 and -500 becomes -300.
        value = std::clamp(value, -W, std::max(-W, int(PageSize.cx) - 1));
        target = &X;
        break;
    case 1:
        value = std::clamp(value, -H, std::max(-H, int(PageSize.cy) - 1));
        target = &Y;
        break;
    case 2:
        value = std::clamp(value, tile ? 10 : 1, kMaxWidth);
        target = &W;
        break;
    case 3:
        value = std::clamp(value, tile ? 10 : 1, kMaxHeight);
        target = &H;
        break;
    case 4:
        value = std::clamp(value, 0, 255);
        break;
    default:
        return value;
    }
    bool changed;
    if (target) {
        changed = *target != value;
        *target = value;
    } else {
        changed = BkgrPanelFill.transparency != value;
        BkgrPanelFill.transparency = int16_t(value);
        if (Bar)
            SetScrollPos(Bar, SB_CTL, value, TRUE);
    }
    if (KeepTypedText)
        KeepTypedText = 0; // the text stays as typed while the author types
    else
        WriteField(field, value);
    // Repeating the same number, as Enter followed by leaving the field does, costs no redraw.
    if (changed)
        BkgrPanelUpdatePreview(Panel);
    return value;
}

void BkgrPanelPictureSize(int *width, int *height) {
    if (width)
        *width = PictureWidth();
    if (height)
        *height = PictureHeight();
}

// ---- Preview -------------------------------------------------------------------------------
void BkgrPanelDrawPreview(HDC dc) {
    if (!dc)
        return;
    if (EnsureBackdrop(dc))
        BitBlt(dc, 0, 0, kBkgrPreviewWidth, kBkgrPreviewHeight, Backdrop.dc, 0, 0, SRCCOPY);
    DrawHeldPicture(dc);
}

// Brings the held picture, the record and the preview into step: load if the path changed, carry
// out a pending NewPicture or Initialise, correct the crop, then draw. The result is 1 on each
// path, also after a failed load. With a null window the record is still updated, but nothing
// reaches the panel.
int BkgrPanelUpdatePreview(HWND window) {
    ImageFillRecord &f = BkgrPanelFill;
    f.path[sizeof f.path - 1] = 0;
    if (!f.path[0]) {
        NewPicture = Initialise = 0;
        return 1;
    }
    // The file is read again only for another path or when nothing is held, so changing a number
    // redraws from memory.
    if (std::strncmp(f.path, CachedPath, sizeof CachedPath) != 0 || !PictureWidth()) {
        ImageRecord fresh;
        if (!LoadExactly(f.path, &fresh)) {
            ReportLoadFailure(f.path);
            // A path that fails is dropped from the working record, which then counts as having no
            // picture. The picture held before is not released.
            f.path[0] = 0;
            NewPicture = Initialise = 0;
            return 1;
        }
        ReleaseCached();
        // The new picture passes to Cached by plain assignment, so fresh must not be freed after
        // this.
        Cached = fresh;
        std::memcpy(CachedPath, f.path, sizeof CachedPath);
        ReportedPath[0] = 0;
        if (NewPicture) {
            // A newly chosen picture starts at the page corner in its own size, within the limits.
            // One of 4000 by 1200 is placed as 2048 by 1200, while its crop still spans all 4000
            // columns.
            X = Y = 0;
            W = std::min(PictureWidth(), kMaxWidth);
            H = std::min(PictureHeight(), kMaxHeight);
            WholeCrop(PictureWidth(), PictureHeight());
        }
    }
    const int width = PictureWidth(), height = PictureHeight();
    if (Initialise) {
        WholeCrop(width, height);
        f.trimCode = 0;
        f.trimMode = 0;
        f.intensity = f.contrast = f.hue = f.saturation = 0;
        f.flags = 0;
        f.transparency = 0;
        X = Y = 0;
        W = std::min(width, kMaxWidth);
        H = std::min(height, kMaxHeight);
        ShowValues();
        // The trim panel shows values of its own, so it has to be told that trim was reset.
        if (TrimTarget == 2)
            AimTrimPanel(2, f.trimMode, f.trimCode);
        f.maskPicture = 0;
    }
    NewPicture = Initialise = 0;
    // A zero right or bottom edge is taken as no crop set, as in a cleared record that has just
    // received a path. This comes before ClampCrop, which would turn the zero into 1 and show a
    // sliver.
    if (f.cropRight == 0 || f.cropBottom == 0)
        WholeCrop(width, height);
    ClampCrop(width, height);

    // Without a window this is the DC of the whole screen, used just as the pattern for the memory
    // DC.
    HDC screen = GetDC(window ? window : 0);
    if (!screen)
        return 1;
    // The preview is put together off screen and copied in one step, so the backdrop does not
    // flash before the picture.
    MemoryDc preview;
    preview.Make(screen, kBkgrPreviewWidth, kBkgrPreviewHeight);
    if (preview.Ready()) {
        BkgrPanelDrawPreview(preview.dc);
        if (window)
            BitBlt(screen, kPreviewX, kPreviewY, kBkgrPreviewWidth, kBkgrPreviewHeight, preview.dc, 0, 0,
                   SRCCOPY);
    }
    ReleaseDC(window ? window : 0, screen);
    return 1;
}

void BkgrPanelDrawMaskThumb(HWND window) {
    if (!window)
        return;
    if (BkgrPanelFill.maskPicture != 0)
        DrawMaskEffectThumb(window, BkgrPanelFill.maskPicture, kMaskX, kMaskY, kMaskWidth, kMaskHeight);
    else
        DrawCatalogEffectThumb(window, InEffectCatalog().c_str(), 0, kMaskX, kMaskY, kMaskWidth, kMaskHeight);
    // Drawn after the thumbnail, which fills the same rectangle.
    DrawRaisedFrame(window, kMaskX, kMaskY, kMaskWidth, kMaskHeight, 3);
}

// Brings all that the panel shows in line with the working record. It draws straight to the window
// and is used both after a paint and by the Init button.
void BkgrPanelRedraw(HWND window) {
    if (!window)
        return;
    DrawFileButton(kCaptionNormal);
    if (!BkgrPanelFill.path[0]) {
        NewPicture = Initialise = 0;
        DrawPlaceholder();
    } else {
        BkgrPanelUpdatePreview(window);
    }
    DrawRaisedFrame(window, Row(15).x, Row(15).y, Row(15).width, Row(15).height, 3);
    DrawRaisedFrame(window, kPreviewX, kPreviewY, kBkgrPreviewWidth, kBkgrPreviewHeight, 3);
    EnableFields();
    const int selected = SizeMode() + kBkgrStretch;
    // The selection follows the record here without going through ReleaseBackdrop, which would
    // treat it as a new choice and draw the preview once more.
    if (Selected && Selected != selected)
        Buttons[Selected - 1].state = 0;
    Selected = selected;
    Buttons[selected - 1].state = 1;
    for (int id = 1; id <= 7; ++id)
        DrawLook(id, id == Selected ? kSelected : kNormal);
    BkgrPanelDrawMaskThumb(window);
    // After the preview, because loading or initialising may have changed the numbers.
    ShowValues();
}

// ---- Page ----------------------------------------------------------------------------------
void BkgrPanelApplyToPage() {
    BkgrPanelFill.path[sizeof BkgrPanelFill.path - 1] = 0;
    if (!BkgrPanelFill.path[0])
        return;
    BkgrPanelWriteToPage();
}

void BkgrPanelWriteToPage() {
    ImageFillRecord &f = BkgrPanelFill;
    f.path[sizeof f.path - 1] = 0;
    PageRecord &page = CurrentPage;
    // With nothing changed there is no undo step and the page is not marked as modified, so a
    // second Apply in a row has no effect.
    if (ImageFillRecordsEqual(&f, &page.background) && page.backgroundX == X && page.backgroundY == Y &&
        page.backgroundWidth == W && page.backgroundHeight == H)
        return;
    // The state before the change, copied before the page is overwritten. It becomes the undo half
    // of the step, and the page as written becomes the redo half.
    PageRecord old{};
    CopyPageBackground(&old, &page);
    page.background = f;
    page.backgroundX = int16_t(X);
    page.backgroundY = int16_t(Y);
    page.backgroundWidth = int16_t(W);
    page.backgroundHeight = int16_t(H);
    if (UndoEnabled) {
        if (UndoRecord *step = RecordUndoStep(24, CurrentPageNumber, 0, 0, 24, CurrentPageNumber, 0, 0)) {
            CopyPageBackground(&step->undo.heldPage, &old);
            CopyPageBackground(&step->redo.heldPage, &page);
        }
    }
    // Rendered copies of the old background are given up before the canvas is asked to repaint;
    // otherwise it could draw from them.
    InvalidateBackgroundCache();
    CanvasSnapshotValid = 0;
    PageModified = 1;
    if (EditCanvasWindow)
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
}

// Empties both the working record and the page, without recording undo; DeleteBackground does that
// beforehand. A null window skips the drawing of the file button and placeholder.
void BkgrPanelClearBackground(HWND window) {
    std::memset(&BkgrPanelFill, 0, sizeof BkgrPanelFill);
    X = Y = W = H = 0;
    PageRecord &page = CurrentPage;
    page.backgroundX = page.backgroundY = page.backgroundWidth = page.backgroundHeight = 0;
    // A page without a background picture is not marked as modified and its canvas is not
    // repainted.
    if (page.background.path[0]) {
        page.background = BkgrPanelFill;
        InvalidateBackgroundCache();
        CanvasSnapshotValid = 0;
        PageModified = 1;
        if (EditCanvasWindow)
            InvalidateRect(EditCanvasWindow, nullptr, FALSE);
        ShowValues();
    }
    if (window) {
        DrawFileButton(kCaptionNormal);
        DrawPlaceholder();
    }
    // The emptied record is in stretch mode: its button is the selected one again, so that
    // the mode the panel showed can be chosen anew.
    if (Selected != kBkgrStretch) {
        SelectBackdrop(kBkgrStretch);
        EnableFields();
    }
}

// Returns 1 when a path was chosen, even if the picture then fails to load, and 0 when the dialog
// leaves the path empty. It changes the working record; writing to the page is up to the caller.
int BkgrPanelChoosePicture(HWND window) {
    char path[kPathBufferSize];
    const char *current = CurrentPage.background.path;
    // The dialog starts from the page's own picture, not from the one in the working record, or
    // else from the configured background folder.
    if (current[0])
        std::snprintf(path, sizeof path, "%.*s", int(sizeof CurrentPage.background.path - 1), current);
    else if (std::snprintf(path, sizeof path, "%s\\*.*", ProgramConfig.document.backgroundFolder) >=
             int(sizeof path))
        path[0] = 0; // a folder too long for the pattern: the dialog starts where it can
    ImageRecord chosen;
    ResetImageRecord(&chosen);
    OpenImageFileDialog(path, MessageEntry(kMessageOpenPicture), PictureOpenFilterList, kPictureOpenFlags,
                        &chosen);
    // The preview loads the picture itself, from exactly the chosen path.
    FreeImageRecord(&chosen);
    if (!path[0])
        return 0;
    std::snprintf(BkgrPanelFill.path, sizeof BkgrPanelFill.path, "%s", path);
    // Has to be set before the update, which uses it to size the placement to the picture and then
    // clears it.
    NewPicture = 1;
    DrawFileButton(kCaptionNormal);
    BkgrPanelUpdatePreview(window);
    // The update changes the placement without writing the fields, so they are refreshed here.
    ShowValues();
    return 1;
}

// ---- Task switching ------------------------------------------------------------------------
void ShowBackgroundTaskPanels() {
    ShrinkExtendedPanel();
    BkgrPanelLoadFromPage();
    ShowMainPanel(PanelWindows[kPanelBkgrWnd]);
    // Its paint shows what was just loaded.
    if (HWND panel = PanelWindows[kPanelBkgrWnd])
        InvalidateRect(panel, nullptr, FALSE);
    // After the load, so that the trim panel starts with this page's trim values and not those of
    // the page shown before.
    AimTrimPanel(2, BkgrPanelFill.trimMode, BkgrPanelFill.trimCode);
}

// The counterpart for the image task: it also puts the clip window into the bottom strip and aims
// the trim panel at the image panel's record.
void ShowImageTaskPanels() {
    ShrinkExtendedPanel();
    SwapStripWindow(&CurrentBottomStrip, PanelWindows[kPanelClipWnd]);
    ShowMainPanel(PanelWindows[kPanelImgeWnd]);
    AimTrimPanel(1, ImgePanelWorkParams.fill.trimMode, ImgePanelWorkParams.fill.trimCode);
}

// ---- Hooks ---------------------------------------------------------------------------------
HWND BkgrPanelWindow() {
    return Panel;
}
HWND BkgrPanelField(int field) {
    return field >= 0 && field < kBkgrFieldCount ? Fields[field] : 0;
}
HWND BkgrPanelSpin(int field) {
    return field >= 0 && field < 4 ? Spins[field] : 0;
}
HWND BkgrPanelScrollBar() {
    return Bar;
}
int BkgrPanelSelectedButton() {
    return Selected;
}
// Plays a press and release of a button without the mouse, through the same DrawPress and
// ReleaseButton. Ids above 9 have no release action; for the preview, the pending mode set by the
// press is ended again at once.
void BkgrPanelClick(int id) {
    if (id < 1 || id > kButtonCount)
        return;
    Pressed = id;
    DrawPress(id);
    Pressed = 0;
    if (id <= kHoverLast)
        ReleaseButton(id);
    ClearPendingModes();
}
const char *BkgrPanelCachedPath() {
    return CachedPath;
}
// The panel stays usable afterwards: the next preview finds no held path and loads the picture
// again, and the placeholder is rebuilt when needed.
void BkgrPanelReleasePictures() {
    ReleaseCached();
    FreeBackdropPicture();
}
void BkgrPanelForgetReportedFailure() {
    ReportedPath[0] = 0;
}

// ---- Window class --------------------------------------------------------------------------
void RegisterBkgrWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = BkgrWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "BkgrWnd";
    RegisterClassA(&wc);
}

// Creates the panel hidden; ShowMainPanel brings it up later. State and layout come first, then
// the window, then the controls and tooltips that need its handle. Returns null if the window
// cannot be created.
HWND CreateBkgrWnd(HINSTANCE instance, HWND mainWindow) {
    InitState();
    Panel = CreateWindowExA(0, "BkgrWnd", "BkgrWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    CreateControls(Panel, instance);
    RebuildTooltips();
    ReleaseCached();
    std::memset(&BkgrPanelFill, 0, sizeof BkgrPanelFill);
    X = Y = W = H = 0;
    // Stretch is chosen as by a click on its button.
    DrawPress(kBkgrStretch);
    // Selected is 0 at this point, so the release takes the full path: it stores placement 0 and
    // disables the four placement fields. The record has no path yet, so no picture is loaded.
    ReleaseButton(kBkgrStretch);
    CurrentPage.backgroundX = CurrentPage.backgroundY = 0;
    CurrentPage.backgroundWidth = CurrentPage.backgroundHeight = 0;
    return Panel;
}
