// The texture panel ("TxtureWnd"): edits the picture fill of a text format's face, edge or
// shadow. Every change is written into the fill slot at once and shown on the selected text
// objects; Apply keeps it, Cancel and Esc put back what the slot held at opening, and the
// colour tab turns the slot back into a colour fill. The trim panel (target 3) edits the
// same working texture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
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
#include "panels/color_panel.h"
#include "panels/edit_fields.h"
#include "panels/panels.h"
#include "panels/texture_panel.h"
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

// Edits one working texture record and pushes its changes through a single function, which loads
// the named picture if needed, limits the crop, draws the preview and writes the record into a
// text format's fill slot. The slot is found from the colour panel's selector and is written only
// while its fontCaller flag is set; Apply and Revert clear that flag before they return to the
// caller's panel. The picture and its path are held between updates, so value changes need no file
// access. State and button layout must be set up before the window's controls are created, since
// they take their places from that table.
ImageFillRecord TxturePanelWorkFill;

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 649;
constexpr DWORD kHelpContext = 119;
constexpr int kButtonCount = 19;
// Ids 1 to 8 react to hovering, act on release and have tooltips. The higher ids are the fields,
// the scroll bar and the preview, and are tested for a press alone.
constexpr int kHoverLast = 8;
constexpr int kFirstSpinId = 100;
constexpr int kSpinCount = 8;
constexpr int kPreviewX = 32;
constexpr int kPreviewY = 44;
constexpr int kBox = kTxturePreviewSize;
constexpr int kMaskX = 180;
constexpr int kMaskY = 101;
constexpr int kMaskWidth = 56;
constexpr int kMaskHeight = 42;
constexpr int kMessagePictureNotLoaded = 188;
constexpr int kMessageOpenPicture = 28;
constexpr const char *kPlaceholder = "IMGE\\BACK3.BMP";
constexpr const char *kNoFile = "File does not exist!";

enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

// DrawLook completes a stem with N, F or S for the look: id 2 with focus becomes
// COMMON\BACK2F.BMP.
const char *const kStems[5] = {"COMMON\\BACK1", "COMMON\\BACK2", "COMMON\\BACK3", "COMMON\\APLY1",
                               "COMMON\\CACL1"};

struct Label {
    const char *name;
    int x, y;
};
constexpr Label kLabels[7] = {{"TXTR\\MASKT.BMP", 182, 68}, {"TXTR\\BRHU.BMP", 24, 204},
                              {"TXTR\\COSA.BMP", 162, 204}, {"TXTR\\LERI.BMP", 13, 357},
                              {"TXTR\\TOBO.BMP", 134, 357}, {"TXTR\\TYPE.BMP", 84, 495},
                              {"IMGE\\TRANS.BMP", 81, 280}};

HWND Panel = 0;
HWND Tooltip = 0;
EditFieldSet Fields;
HWND Bar = 0;

ButtonEntry Buttons[kButtonCount];
int Enabled[kButtonCount + 2];

int Selected = 1;
int Pressed = 0;
int Released = 0;
int Hover = 0;
int LeftPressed = 0;
int NewPicture = 0;
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};

// The slot's record at opening; its path becomes that of every picture the preview loads, so
// an empty path means no picture has been given yet.
ImageFillRecord Comparison;
// The picture held for CachedPath. Each preview draws from a reduced copy, so the held
// picture is never changed by the renderer.
ImageRecord Cached;
char CachedPath[sizeof(ImageFillRecord::path)] = "";

ImageFillRecord &Work() {
    return TxturePanelWorkFill;
}

// The table starts at 0 while ids start at 1, hence the shift here and in Row.
void SetRow(int id, int x, int y, int w, int h) {
    Buttons[id - 1] = ButtonEntry{0, 0, x, y, w, h, 0};
}

void LayoutButtons() {
    SetRow(1, 53, 524, 34, 34);
    SetRow(2, 124, 524, 34, 34);
    SetRow(3, 195, 524, 34, 34);
    SetRow(kTxtureApply, 18, 604, 120, 30);
    SetRow(kTxtureCancel, 148, 604, 120, 30);
    SetRow(kTxtureColorTab, 0, 0, 144, 38);
    SetRow(kTxtureMask, kMaskX, kMaskY, kMaskWidth, kMaskHeight);
    SetRow(kTxtureFileName, 15, 155, 256, 26);
    const int fieldX[2] = {64, 203};
    const int fieldY[4] = {202, 235, 353, 386};
    // The eight fields stand in two columns and four rows: i = 5 takes x from 5 % 2 = 1 and y from
    // 5 / 2 = 2, which is 203, 353.
    for (int i = 0; i < 8; ++i)
        SetRow(kTxtureFirstField + i, fieldX[i % 2], fieldY[i / 2], 60, 22);
    SetRow(17, 21, 307, 50, 22);
    SetRow(kTxtureScrollBar, 81, 309, 179, 18);
    SetRow(kTxturePreview, kPreviewX, kPreviewY, kBox, kBox);
    // Unlike the button table this one is indexed by id itself, so entry 0 stays unused.
    for (int i = 1; i <= kButtonCount; ++i)
        Enabled[i] = 1;
}

const ButtonEntry &Row(int id) {
    return Buttons[id - 1];
}

bool IsPlacement(int id) {
    return id >= kTxturePlaceFirst && id <= kTxturePlaceLast;
}

// A placement outside the three (a damaged record) is shown as the first.
int Placement() {
    const int p = Work().placement;
    return p >= 0 && p <= 2 ? p : 0;
}

// ---- Looks ---------------------------------------------------------------------------------
void DrawLook(int id, int look) {
    // Five stems exist, so other ids have no bitmap look of this sort and are ignored.
    if (!Panel || id < 1 || id > 5)
        return;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&Row(id), name, Panel);
}

void DrawTabStrip(int hover) {
    if (!Panel)
        return;
    HDC dc = GetDC(Panel);
    if (!dc)
        return;
    MemoryDc strip;
    strip.Make(dc, 280, 35);
    if (strip.Ready()) {
        // The strip starts from the pixels now on the panel, because the shade overlay is laid
        // over what is already there. Copying the finished strip back avoids showing the steps in
        // between.
        BitBlt(strip.dc, 0, 0, 280, 35, dc, 3, 3, SRCCOPY);
        DrawMenuResShadeOverlay(strip.dc, "COLR\\TABTXTR.BMP", 0, 0, 0, 0, 3, 3);
        DrawPanelBitmap(strip.dc, hover ? "COLR\\COLRFOCUS.BMP" : "COLR\\COLRSMALL.BMP", 30, 0);
        DrawPanelBitmap(strip.dc, "COLR\\TXTRBIG.BMP", 170, 0);
        BitBlt(dc, 3, 3, 280, 35, strip.dc, 0, 0, SRCCOPY);
    }
    ReleaseDC(Panel, dc);
}

void DrawFileButton(int state) {
    if (!Panel)
        return;
    char caption[sizeof Work().path];
    if (!Work().path[0]) {
        std::snprintf(caption, sizeof caption, "%s", kNoFile);
    } else {
        // The length is bounded in case the path in the record has no terminator. Shortening is
        // done on the copy, so the record keeps the full path.
        const size_t n = strnlen(Work().path, sizeof Work().path - 1);
        std::memcpy(caption, Work().path, n);
        caption[n] = 0;
        ShortenPathForDisplay(caption, 28);
    }
    DrawCaptionedButton(Panel, Buttons, kTxtureFileName - 1, caption, state, 2);
}

void DrawMaskFrame(int kind) {
    if (!Panel)
        return;
    if (kind == kFocus)
        DrawHighlightFrame(Panel, kMaskX, kMaskY, kMaskWidth, kMaskHeight, 3);
    else if (kind == kSelected)
        DrawSunkenFrame(Panel, kMaskX, kMaskY, kMaskWidth, kMaskHeight, 3);
    else
        DrawRaisedFrame(Panel, kMaskX, kMaskY, kMaskWidth, kMaskHeight, 3);
}

void ShowLook(int id, int look) {
    if (id >= 1 && id <= 5) {
        // The selected placement button keeps its selected look: hovering or leaving it draws
        // nothing.
        if (id != Selected)
            DrawLook(id, look);
    } else if (id == kTxtureColorTab) {
        DrawTabStrip(look == kFocus);
    } else if (id == kTxtureFileName) {
        DrawFileButton(look == kSelected ? kCaptionSelected
                       : look == kFocus  ? kCaptionFocus
                                         : kCaptionNormal);
    } else if (id == kTxtureMask) {
        DrawMaskFrame(look);
    }
}

void ClearHover() {
    if (!Hover)
        return;
    const int id = Hover;
    Hover = 0;
    ShowLook(id, kNormal);
}

void OnHover(HWND window, int id) {
    if (id == Hover)
        return;
    // The previous button is put back to normal before the new one gets its focus look, so two
    // buttons are not highlighted together.
    ClearHover();
    if (!id) {
        ReleasePanelHover(window);
        return;
    }
    TakePanelHover(window);
    ShowLook(id, kFocus);
    Hover = id;
}

// ---- Fields --------------------------------------------------------------------------------
int32_t *FieldValue(int field) {
    ImageFillRecord &f = Work();
    switch (field) {
    case 4:
        return &f.cropLeft;
    case 5:
        return &f.cropTop;
    case 6:
        return &f.cropRight;
    case 7:
        return &f.cropBottom;
    default:
        return nullptr;
    }
}

int16_t *ShortValue(int field) {
    ImageFillRecord &f = Work();
    switch (field) {
    case 0:
        return &f.intensity;
    case 1:
        return &f.contrast;
    case 2:
        return &f.hue;
    case 3:
        return &f.saturation;
    case 8:
        return &f.transparency;
    default:
        return nullptr;
    }
}

int ValueOf(int field) {
    if (int16_t *s = ShortValue(field))
        return *s;
    if (int32_t *v = FieldValue(field))
        return *v;
    return 0;
}

void ShowValues() {
    for (int i = 0; i < kTxtureFieldCount; ++i)
        WriteEditField(&Fields, i, ValueOf(i));
    // Limited for the bar alone; a record may hold a transparency outside 0 to 255 until the next
    // preview update corrects it.
    if (Bar)
        SetScrollPos(Bar, SB_CTL, std::clamp<int>(Work().transparency, 0, 255), TRUE);
}

// ---- The held picture ----------------------------------------------------------------------
int PictureWidth() {
    // A result of 0 doubles as the sign that no picture is held, which the preview and Apply rely
    // on.
    return CachedPath[0] ? std::max(0, int(Cached.bitmap.width)) : 0;
}
int PictureHeight() {
    return CachedPath[0] ? std::max(0, int(Cached.bitmap.height)) : 0;
}

void ReleaseCached() {
    FreeImageRecord(&Cached);
    ResetImageRecord(&Cached);
    // Cleared together with the picture; a path left behind would make the next update believe its
    // picture is still held.
    CachedPath[0] = 0;
}

// The right and bottom edges are the last column and row: a picture of 640 by 480 gets 0, 0, 639,
// 479.
void WholeCrop(int width, int height) {
    Work().cropLeft = 0;
    Work().cropTop = 0;
    Work().cropRight = width - 1;
    Work().cropBottom = height - 1;
}

// A crop from a damaged record is brought inside the picture: at least one column and row.
void ClampCrop(int width, int height) {
    ImageFillRecord &f = Work();
    // The limits below need at least two columns and rows, because std::clamp requires its lower
    // bound not to exceed the upper one. A smaller picture gets the whole crop instead.
    if (width < 2 || height < 2) {
        WholeCrop(std::max(width, 1), std::max(height, 1));
        return;
    }
    // Right and bottom are settled first, since left and top are limited by them. In a picture 100
    // wide, left 200 and right 500 become right 99 and then left 98.
    f.cropRight = std::clamp(f.cropRight, 1, width - 1);
    f.cropBottom = std::clamp(f.cropBottom, 1, height - 1);
    f.cropLeft = std::clamp(f.cropLeft, 0, f.cropRight - 1);
    f.cropTop = std::clamp(f.cropTop, 0, f.cropBottom - 1);
}

// Only the path itself is tried: no folder search.
bool LoadExactly(const char *path, ImageRecord *into) {
    char buffer[kPathBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", path);
    ResetImageRecord(into);
    // A picture without width or height counts as a failure too. The record is then released and
    // reset, so a false result leaves it empty for the caller.
    if (!FileReadable(buffer) || !LoadImageFile(0, buffer, into, ImageLookupBackground) ||
        into->bitmap.width < 1 || into->bitmap.height < 1) {
        FreeImageRecord(into);
        ResetImageRecord(into);
        return false;
    }
    return true;
}

void DrawPlaceholder() {
    if (!Panel)
        return;
    HDC dc = GetDC(Panel);
    if (!dc)
        return;
    DrawPictureFile(dc, kPlaceholder, kPreviewX, kPreviewY, kBox, kBox);
    ReleaseDC(Panel, dc);
}

// The natural size fitted into the box keeping its ratio, centred.
RECT FittedRect(int width, int height) {
    // The edges are inclusive, hence the -1 terms. In a box of side 100 a picture of 200 by 50
    // gets height 50 * 100 / 200 = 25 and top (100 - 25) / 2 = 37, so the result is 0, 37, 99, 61.
    // The product is formed in 64 bits so that large pictures do not overflow it, and max keeps a
    // very thin picture at least one pixel thick.
    if (width < 1 || height < 1)
        return RECT{0, 0, kBox - 1, kBox - 1};
    if (width <= height) {
        const int w = std::max(1, int(int64_t(width) * kBox / height));
        const int x = (kBox - w) / 2;
        return RECT{x, 0, x + w - 1, kBox - 1};
    }
    const int h = std::max(1, int(int64_t(height) * kBox / width));
    const int y = (kBox - h) / 2;
    return RECT{0, y, kBox - 1, y + h - 1};
}

// The held picture drawn by the renderer: the crop reduced to the drawn size first, so that
// the renderer adjusts only the pixels the preview shows. Trim keyed on the picture's corner
// needs that corner: when the crop leaves it out, the whole picture is handed over instead.
void DrawHeldPicture(HDC dc) {
    const int width = PictureWidth(), height = PictureHeight();
    if (width < 1 || height < 1)
        return;
    // The changes below are made to a copy, so the working record keeps its real crop and
    // placement.
    ImageFillRecord fill = Work();
    fill.flags = 0;
    const int mode = Placement();
    fill.placement = int16_t(mode);
    RECT target;
    int outWidth, outHeight;
    if (mode == 1) {
        // One tile at the crop's size, at most the box.
        fill.cropRight = std::min(fill.cropRight, fill.cropLeft + kBox);
        // At most one box of the picture is taken, counted from the crop's top left corner, since
        // more would not be visible in the preview.
        fill.cropBottom = std::min(fill.cropBottom, fill.cropTop + kBox);
        outWidth = std::max(1, fill.cropRight - fill.cropLeft);
        outHeight = std::max(1, fill.cropBottom - fill.cropTop);
        // The tiler's clip takes the right edge inclusive and the bottom exclusive.
        target = RECT{0, 0, kBox - 1, kBox};
    } else {
        target = FittedRect(width, height);
        // Placements 0 and 2 are both previewed as one picture fitted into the box; only placement
        // 1 is shown as a tile.
        fill.placement = 0;
        outWidth = target.right - target.left + 1;
        outHeight = target.bottom - target.top + 1;
    }
    ImageRecord picture;
    ResetImageRecord(&picture);
    const bool keyedOnCorner = fill.trimMode == 1 && (fill.cropLeft != 0 || fill.cropTop != 0);
    if (keyedOnCorner) {
        // The renderer gets a copy here, because the held picture has to stay as loaded for later
        // previews.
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
        // The bitmap is taken out of its device context before its bits are read, as GDI requires
        // for a bitmap being converted.
        reduced.Deselect();
        if (L_ConvertFromDDB(reduced.dc, &picture.bitmap, reduced.bitmap, 0) != KIT_SUCCESS) {
            FreeImageRecord(&picture);
            return;
        }
        // The crop has already been applied by the reduction, so it now spans the reduced picture.
        // Leaving the old edges would crop a second time.
        fill.cropLeft = fill.cropTop = 0;
        fill.cropRight = outWidth;
        fill.cropBottom = outHeight;
    }
    if (mode == 1)
        DrawImageObjectSized(dc, &target, &fill, nullptr, 0, &picture, 0, outWidth, outHeight);
    else
        DrawImageObject(dc, &target, &fill, nullptr, 0, &picture, 0);
    FreeImageRecord(&picture);
}

// The text format's fill named by the fill selector.
FillSlot *TargetSlot() {
    switch (ColorPanel.fillSelector) {
    case 18:
        return &CurrentCharFormat.format.face;
    case 19:
        return &CurrentCharFormat.format.edge;
    case 20:
        return &CurrentCharFormat.format.shadow;
    default:
        return nullptr;
    }
}

// The working texture into the slot being edited, and the page shows it.
void WriteSlot() {
    // Once Apply or Revert has cleared the flag, a repaint of the panel can still draw its preview
    // but no longer changes the text format.
    if (!ColorPanel.fontCaller)
        return;
    FillSlot *slot = TargetSlot();
    if (!slot)
        return;
    slot->fill.image = Work();
    if (PanelObject) {
        // With fewer than two selected objects the format goes to the bound object; otherwise it
        // goes to the whole selection.
        if (SelectionCount < 2)
            ApplyCharFormatToTextObject(PanelObject, true, true);
        else
            ApplyCharFormatToSelection(true);
    }
}

// The windows are looked up by handle and may not exist, so each is tested. The caller's panel is
// shown last, after the texture's own windows have been replaced by the colour one.
void ReturnToCaller() {
    if (HWND trim = PanelWindows[kPanelTrimWnd])
        ShowWindow(trim, SW_HIDE);
    if (HWND textures = PanelWindows[kPanelTshdWnd])
        ShowWindow(textures, SW_HIDE);
    if (HWND colours = PanelWindows[kPanelCshdWnd])
        ShowAndRaiseWindow(colours);
    if (ColorPanel.callerPanel)
        ShowMainPanel(ColorPanel.callerPanel);
}

// ---- Buttons -------------------------------------------------------------------------------
// The selected placement button is the working texture's placement.
void SyncPlacementButton() {
    // Sets states without drawing, so the caller has to draw the looks afterwards, as the redraw
    // does. Placement 2, for instance, marks the third button.
    const int selected = Placement() + kTxturePlaceFirst;
    for (int id = 1; id <= 3; ++id)
        Buttons[id - 1].state = id == selected ? 1 : 0;
    Selected = selected;
}

void SelectPlacement(int id) {
    const int previous = Selected;
    // The old button is released and drawn normal before the new one is marked, so one of the
    // three is selected at a time.
    if (previous >= 1 && previous <= 3 && previous != id) {
        Buttons[previous - 1].state = 0;
        Selected = id;
        DrawLook(previous, kNormal);
    }
    Selected = id;
    Buttons[id - 1].state = 1;
    DrawLook(id, kSelected);
}

void ReleaseButton(int id) {
    if (IsPlacement(id)) {
        // A click on the placement in force changes nothing and so does not redraw or write the
        // slot.
        if (id == Selected)
            return;
        SelectPlacement(id);
        Work().placement = int16_t(id - kTxturePlaceFirst);
        TxturePanelUpdatePreview(Panel);
        return;
    }
    switch (id) {
    case kTxtureApply:
        // The pointer is still over the button when it is released, so it gets the focus look and
        // not the normal one.
        DrawLook(id, kFocus);
        TxturePanelApply();
        break;
    case kTxtureCancel:
        DrawLook(id, kFocus);
        TxturePanelRevert();
        break;
    case kTxtureMask:
        OpenMaskPictureStrip(3);
        break;
    case kTxtureFileName:
        TxturePanelChoosePicture(Panel);
        break;
    default:
        break;
    }
}

void DrawPress(int id) {
    if (id == kTxtureApply || id == kTxtureCancel) {
        DrawLook(id, kSelected);
    } else if (IsPlacement(id)) {
        if (id == Selected)
            return;
        DrawLook(id, kSelected);
    } else if (id == kTxtureFileName || id == kTxtureMask) {
        ShowLook(id, kSelected);
    } else if (id == kTxturePreview) {
        // A press on the preview starts a pending texture pick, which lasts until the button is
        // released.
        PendingModes[kPendingTexturePick] = 1;
    }
}

// The pressed button follows the pointer leaving it and coming back.
void TrackPress(int id) {
    const int p = Pressed;
    // Left out are the ids without a hover look, the selected placement, which does not change its
    // look, and the colour tab, which acts on the press itself.
    if (!p || p > kHoverLast || p == Selected || p == kTxtureColorTab)
        return;
    // LeftPressed remembers on which side the pointer was, so the button is redrawn when the
    // pointer crosses its edge and not on every move.
    if (id != p && !LeftPressed) {
        LeftPressed = 1;
        ShowLook(p, kNormal);
    } else if (id == p && LeftPressed) {
        LeftPressed = 0;
        ShowLook(p, kSelected);
    }
}

int HitPress(int x, int y) {
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kButtonCount);
}
int HitHover(int x, int y) {
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kHoverLast);
}

// ---- Window --------------------------------------------------------------------------------
void OnButtonDown(HWND window, int x, int y) {
    EndPlacementModes();
    LastPoint = POINT{x, y};
    const int id = HitPress(x, y);
    Pressed = id;
    LeftPressed = 0;
    if (!id) {
        // A press outside the buttons moves the panel as a whole, from the point where it was
        // grabbed.
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    if (id == kTxtureColorTab) {
        // The tab switches panels on the press, so the press is forgotten at once and the
        // following release cannot act on it.
        Pressed = 0;
        SwitchTextureToColorPanel();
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
    // Moving the pointer over the panel gives it the focus, except when one of its own fields has
    // it, so typing is not interrupted.
    if (EditFieldIndex(&Fields, focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    // Windows may send a move message although the pointer stands still; such a message ends here.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = HitHover(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (keys & MK_LBUTTON) {
        // With the button down a pending drag just changes the cursor; without one, the pressed
        // button follows the pointer. Hover looks are for moves with the button up.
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
    if (!EndPanelDrag()) {
        // Tested against ids 1 to 8, so a release over the preview or the scroll bar gives 0 and
        // triggers no action.
        const int id = HitHover(x, y);
        Released = id;
        const int pressed = Pressed;
        // Cleared before the action runs, because that may open a file dialog or a message box
        // whose message loop lets further mouse messages reach this panel.
        Pressed = 0;
        if (pressed && id == pressed) {
            // The action needs press and release on the same button. A release on another button
            // just gives that one the hover look.
            ReleaseButton(id);
        } else if (id) {
            ClearHover();
            ShowLook(id, kFocus);
            Hover = id;
        }
    }
    Pressed = 0;
    LeftPressed = 0;
    ClearPendingModes();
}

void Scroll(UINT code, int thumb) {
    // Steps start from the record's value and not from the bar. A page step right from 250 gives
    // 260, which the clamp below turns into 255; codes without a case leave the value as it is.
    int position = Work().transparency;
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
    SetTxturePanelValue(8, std::clamp(position, 0, 255));
}

// Keys stay in the panel: only the help key does something.
LRESULT OnlyHelpKey(UINT message, WPARAM wParam) {
    // Esc is handled here as well and reverts the texture. The result 0 is returned for the other
    // keys too, so they do not reach the default window procedure.
    if (IsHelpKeyPress(message, wParam))
        ShowHelp(HH_HELP_CONTEXT, kHelpContext);
    else if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
        TxturePanelRevert();
    return 0;
}

// A window procedure has no parameter for the panel's data, so this one passes the field set on to
// the shared code.
LRESULT CALLBACK TxtureEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return EditFieldProc(&Fields, window, message, wParam, lParam);
}

void RebuildTooltips() {
    if (!Panel)
        return;
    // The old tooltip is closed before a new one is made, so calling this again does not leave two
    // behind.
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Panel);
    if (!Tooltip)
        return;
    for (int id = 1; id <= kHoverLast; ++id)
        AddBarTool(Tooltip, Panel, Row(id), UINT(id), TooltipSlotText(kTooltipTxture, id - 1));
}

void CreateControls(HWND window, HINSTANCE instance) {
    for (int i = 0; i < kTxtureFieldCount; ++i) {
        // Fields 0 to 3 may be negative and are given a lower limit of -1000, the rest 0. These
        // limits are wider than some values permit; the setter applies the real ones, such as 360
        // for field 2.
        const ButtonEntry &e = Row(kTxtureFirstField + i);
        // Transparency has the scroll bar instead of spin buttons.
        CreateEditField(&Fields, i, window, instance, e.x, e.y, e.width, e.height, TxtureEditProc,
                        i < kSpinCount ? kFirstSpinId + i : 0, i < 4 ? -1000 : 0, 1000);
    }
    const ButtonEntry &b = Row(kTxtureScrollBar);
    Bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, b.x, b.y, b.width, b.height,
                          window, 0, instance, nullptr);
    if (Bar)
        SetScrollRange(Bar, SB_CTL, 0, 255, FALSE);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    for (const Label &l : kLabels)
        DrawPanelBitmap(dc, l.name, l.x, l.y);
    EndPaint(window, &ps);
    // The controls are drawn after EndPaint through their own device contexts, which are not
    // limited to the damaged area, so a partial repaint still shows them complete.
    TxturePanelRedraw(window);
}

// Thumb positions above 30000 are negative ones.
int ThumbPosition(WPARAM wParam) {
    const int thumb = HIWORD(wParam);
    // The high word arrives without a sign: 65535 stands for -1, while 255 stays 255.
    return thumb > 30000 ? thumb - 65536 : thumb;
}

LRESULT CALLBACK TxtureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    // The paint handler covers the background itself, so erasing is reported as done to avoid a
    // flash of the class brush.
    case WM_ERASEBKGND:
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
        // The transparency bar and the spin buttons send the same message; the handle in lParam
        // tells them apart.
        if (Bar && HWND(lParam) == Bar) {
            Scroll(LOWORD(wParam), ThumbPosition(wParam));
            return 0;
        }
        HandleEditFieldSpin(&Fields, HWND(lParam), LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        HandleEditFieldSpin(&Fields, HWND(lParam), LOWORD(wParam));
        return 0;
    case kPanelHoverEnd:
    case WM_KILLFOCUS:
        ClearHover();
        EndTooltipHover(Tooltip);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        // TRUE ends the cursor handling here, so the arrow just set is not replaced by a default
        // one.
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return OnlyHelpKey(message, wParam);
    case WM_DESTROY:
        // The state is shared by the whole module, so it is cleared only when the window going
        // away is the current panel.
        if (window == Panel) {
            CloseTooltip(Tooltip);
            Tooltip = 0;
            TxturePanelReleasePictures();
            Panel = 0;
            Bar = 0;
            ForgetEditFields(&Fields);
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
    // Used as long as no catalogue path has been set, so the mask thumbnail has a source from the
    // start.
    return std::string(GetSysFolder()) + "\\SYSTEM0.EFI";
}

void InitState() {
    LayoutButtons();
    Selected = 1;
    Buttons[0].state = 1;
    Pressed = Released = Hover = LeftPressed = 0;
    NewPicture = 0;
    Fields = EditFieldSet{};
    Fields.setValue = SetTxturePanelValue;
    Fields.helpContext = kHelpContext;
    Fields.keysToCanvas = false; // only the help key and Esc do something here
    Fields.escape = TxturePanelRevert;
    InitTextureFillRecord(&TxturePanelWorkFill);
    // An empty path here means no picture has been given, and the setter holds the crop values at
    // 0 until one has.
    std::memset(&Comparison, 0, sizeof Comparison);
    // Also clears the held path, so a panel created again does not draw from the picture of an
    // earlier one.
    ReleaseCached();
}

} // namespace

// ---- Values --------------------------------------------------------------------------------
int SetTxturePanelValue(int field, int value) {
    ImageFillRecord &f = Work();
    const bool given = Comparison.path[0] != 0;
    switch (field) {
    case 0:
    case 1:
    case 3:
        value = std::clamp(value, -1000, 1000);
        break;
    case 2:
        value = std::clamp(value, -360, 360);
        break;
    case 4:
        // A crop edge stays at least one column or row away from the opposite edge. With right at
        // 100, left is limited to 0 to 99; the inner max keeps the bounds in order when right is
        // 0.
        value = given ? std::clamp(value, 0, std::max(0, f.cropRight - 1)) : 0;
        break;
    case 5:
        value = given ? std::clamp(value, 0, std::max(0, f.cropBottom - 1)) : 0;
        break;
    case 6:
        // For a picture 200 wide with left at 50, a right edge of 300 is limited to 51 to 199 and
        // becomes 199. The max keeps the upper bound from falling below the lower one.
        value = given ? std::clamp(value, f.cropLeft + 1, std::max(f.cropLeft + 1, PictureWidth() - 1)) : 0;
        break;
    case 7:
        value = given ? std::clamp(value, f.cropTop + 1, std::max(f.cropTop + 1, PictureHeight() - 1)) : 0;
        break;
    case 8:
        value = std::clamp(value, 0, 255);
        if (Bar)
            SetScrollPos(Bar, SB_CTL, value, TRUE);
        break;
    default:
        return value;
    }
    bool changed = false;
    if (int16_t *s = ShortValue(field)) {
        // Compared before the value is stored, so setting the same value again neither redraws the
        // preview nor writes the slot.
        changed = *s != value;
        *s = int16_t(value);
    } else if (int32_t *v = FieldValue(field)) {
        changed = *v != value;
        *v = value;
    }
    if (KeepTypedText)
        KeepTypedText = 0; // the text stays as typed while the author types
    else
        WriteEditField(&Fields, field, value);
    if (changed)
        TxturePanelUpdatePreview(Panel);
    return value;
}

// ---- Preview -------------------------------------------------------------------------------
void TxturePanelDrawPreview(HDC dc) {
    if (!dc)
        return;
    // Black and the placeholder go in first, so the parts of the box a fitted picture leaves free
    // do not show leftovers of an earlier one.
    PatBlt(dc, 0, 0, kBox, kBox, BLACKNESS);
    DrawPictureFile(dc, kPlaceholder, 0, 0, 0, 0);
    DrawHeldPicture(dc);
}

int TxturePanelUpdatePreview(HWND window) {
    ImageFillRecord &f = Work();
    // Records from documents may lack the terminator, and the string functions below depend on it.
    f.path[sizeof f.path - 1] = 0;
    // Without a path the function stops before the slot is written, so an empty texture does not
    // replace what the slot holds.
    if (!f.path[0])
        return 1;
    // The file is read again when the path differs or no picture is held. Value changes on the
    // same picture reuse the one in memory.
    if (std::strncmp(f.path, CachedPath, sizeof CachedPath) != 0 || !PictureWidth()) {
        ImageRecord fresh;
        if (!LoadExactly(f.path, &fresh)) {
            char caption[sizeof f.path];
            std::memcpy(caption, f.path, sizeof caption);
            // Clearing the path stops the message from coming back: the next repaint finds no path
            // and shows the placeholder. The path was saved first because it serves as the box's
            // caption.
            f.path[0] = 0;
            NewPicture = 0;
            MessageBoxA(EditCanvasWindow, MessageEntry(kMessagePictureNotLoaded), caption, MB_OK);
            if (window) {
                DrawFileButton(kCaptionNormal);
                DrawPlaceholder();
            }
            return 1;
        }
        ReleaseCached();
        // The held record takes over the loaded bitmap, so the local one must not be released. The
        // previous picture was released just before, since its handle is overwritten here.
        Cached = fresh;
        std::memcpy(CachedPath, f.path, sizeof CachedPath);
        std::memcpy(Comparison.path, f.path, sizeof Comparison.path);
        // Only a picture just chosen gets the full crop; one that came with a slot keeps the crop
        // stored in its record.
        if (NewPicture) {
            WholeCrop(PictureWidth(), PictureHeight());
            ShowValues();
        }
    }
    NewPicture = 0;
    // What a document or a preset holds is brought inside the picture.
    ClampCrop(PictureWidth(), PictureHeight());
    if (f.placement < 0 || f.placement > 2)
        f.placement = 0;
    f.transparency = int16_t(std::clamp<int>(f.transparency, 0, 255));

    // Without a window the screen's device context is used, so the preview is still rendered off
    // screen but not copied anywhere.
    HDC screen = GetDC(window ? window : 0);
    if (screen) {
        MemoryDc preview;
        preview.Make(screen, kBox, kBox);
        if (preview.Ready()) {
            TxturePanelDrawPreview(preview.dc);
            if (window)
                BitBlt(screen, kPreviewX, kPreviewY, kBox, kBox, preview.dc, 0, 0, SRCCOPY);
        }
        ReleaseDC(window ? window : 0, screen);
    }
    // Comes last, so the slot gets the record with its crop, placement and transparency already
    // inside their limits.
    WriteSlot();
    return 1;
}

void TxturePanelDrawMaskThumb(HWND window) {
    if (!window)
        return;
    // With no mask picture set, the thumbnail shows entry 0 of the current effect catalogue.
    if (Work().maskPicture != 0)
        DrawMaskEffectThumb(window, Work().maskPicture, kMaskX, kMaskY, kMaskWidth, kMaskHeight);
    else
        DrawCatalogEffectThumb(window, InEffectCatalog().c_str(), 0, kMaskX, kMaskY, kMaskWidth, kMaskHeight);
    DrawRaisedFrame(window, kMaskX, kMaskY, kMaskWidth, kMaskHeight, 3);
}

void TxturePanelRedraw(HWND window) {
    if (!window)
        return;
    DrawFileButton(kCaptionNormal);
    TxturePanelDrawMaskThumb(window);
    DrawRaisedFrame(window, kPreviewX, kPreviewY, kBox, kBox, 3);
    const ButtonEntry &bar = Row(kTxtureScrollBar);
    DrawRaisedFrame(window, bar.x, bar.y, bar.width, bar.height, 3);
    ShowValues();
    // Must precede the loop below, which chooses the looks by the selected button.
    SyncPlacementButton();
    for (int id = 1; id <= 5; ++id)
        DrawLook(id, id == Selected ? kSelected : kNormal);
    DrawTabStrip(Hover == kTxtureColorTab);
    // With no path there is nothing to load, so the placeholder is drawn and the update with its
    // write to the slot is skipped.
    if (!Work().path[0]) {
        DrawPlaceholder();
        return;
    }
    // A repaint writes what the slot holds already: it does not make the page modified.
    const int pageModified = PageModified, documentModified = DocumentModified;
    TxturePanelUpdatePreview(window);
    PageModified = pageModified;
    DocumentModified = documentModified;
}

int TxturePanelChoosePicture(HWND window) {
    char path[kPathBufferSize];
    const char *current = Work().path;
    // The dialog starts at the current picture; without one it starts in the texture folder with
    // the pattern *.*.
    if (current[0])
        std::snprintf(path, sizeof path, "%.*s", int(sizeof Work().path - 1), current);
    else if (std::snprintf(path, sizeof path, "%s\\*.*", ProgramConfig.document.textureFolder) >=
             int(sizeof path))
        path[0] = 0; // a folder too long for the pattern: the dialog starts where it can
    ImageRecord chosen;
    ResetImageRecord(&chosen);
    OpenImageFileDialog(path, MessageEntry(kMessageOpenPicture), PictureOpenFilterList, kPictureOpenFlags,
                        &chosen);
    // The preview loads the picture itself, from exactly the chosen path.
    FreeImageRecord(&chosen);
    // A star still in the buffer is the start pattern, not a file, so nothing was chosen and the
    // working texture stays as it is.
    if (!path[0] || std::strchr(path, '*'))
        return 0;
    std::snprintf(Work().path, sizeof Work().path, "%s", path);
    // Asks the update to set the full crop once the new picture is loaded. If the path is the one
    // already held, nothing is loaded and the present crop stays.
    NewPicture = 1;
    DrawFileButton(kCaptionNormal);
    TxturePanelUpdatePreview(window);
    return 1;
}

// ---- Apply, revert and the colour tab ------------------------------------------------------
void TxturePanelApply() {
    ShrinkExtendedPanel();
    // Only a texture whose picture is held is kept.
    if (!Work().path[0] || !PictureWidth() || std::strncmp(Work().path, CachedPath, sizeof CachedPath) != 0) {
        // A path alone is not enough: without a picture, or with one held for another path, the
        // slot goes back to its content at opening.
        TxturePanelRevert();
        return;
    }
    // The slot keeps what the preview wrote; later previews no longer reach it.
    if (ColorPanel.fontCaller) {
        // The preview has already written the image, so marking the slot as a texture fill is what
        // remains. Clearing the flag then closes the slot to further writes.
        if (FillSlot *slot = TargetSlot())
            slot->fillKind = 1;
        ColorPanel.fontCaller = 0;
    }
    ReturnToCaller();
}

void TxturePanelRevert() {
    ShrinkExtendedPanel();
    ColorPanelState &p = ColorPanel;
    if (p.fontCaller) {
        // Cleared before anything is restored, so no preview update can write the abandoned
        // texture over the restored fill.
        p.fontCaller = 0;
        if (FillSlot *slot = TargetSlot()) {
            // A colour snapshot without stops means the slot held a texture at opening, so the
            // saved texture is put back. Otherwise the slot returns to a colour fill, which the
            // colour panel also loads again.
            if (p.colorSnapshot.stopCount < 1) {
                slot->fillKind = 1;
                slot->fill.image = p.textureSnapshot;
                ReleaseCached();
            } else {
                slot->fillKind = 0;
                std::memcpy(&slot->fill.color, &p.colorSnapshot, sizeof(ColorFillRecord));
                ColorPanelLoadFill(&slot->fill.color);
            }
        }
        FontPanelDrawSample();
    }
    ReturnToCaller();
}

void SwitchTextureToColorPanel() {
    // The slot is touched only while the edit is open. The flag stays set, unlike in Apply and
    // Revert, so the edit goes on in the colour panel.
    if (FillSlot *slot = ColorPanel.fontCaller ? TargetSlot() : nullptr) {
        slot->fillKind = 0;
        // The colour being edited goes back into the slot the texture wrote over.
        std::memcpy(&slot->fill.color, &ColorPanel.work, sizeof(ColorFillRecord));
    }
    if (HWND textures = PanelWindows[kPanelTshdWnd])
        ShowWindow(textures, SW_HIDE);
    if (HWND trim = PanelWindows[kPanelTrimWnd])
        ShowWindow(trim, SW_HIDE);
    if (HWND colours = PanelWindows[kPanelCshdWnd])
        ShowAndRaiseWindow(colours);
    ShowMainPanel(PanelWindows[kPanelColorWnd]);
}

void TxturePanelOpenOnSlot(int selector, const ImageFillRecord *fill) {
    if (!fill)
        return;
    ColorPanelState &p = ColorPanel;
    p.fontCaller = 1;
    p.shapeCaller = 0;
    p.fillSelector = selector;
    // Kept apart from the working copy so that Revert can still restore it after the slot has been
    // overwritten by previews.
    p.textureSnapshot = *fill;
    p.callerPanel = PanelWindows[kPanelFontWnd];
    TxturePanelWorkFill = *fill;
    TxturePanelWorkFill.path[sizeof TxturePanelWorkFill.path - 1] = 0;
    // Done after the terminator is set. A path in this copy counts as a given picture, so crop
    // values are accepted from the start.
    Comparison = TxturePanelWorkFill;
    SyncPlacementButton();
    // Opening does not load the picture itself: the repaint asked for here leads to the redraw,
    // which runs the preview update.
    if (Panel)
        InvalidateRect(Panel, nullptr, FALSE);
}

// ---- Hooks ---------------------------------------------------------------------------------
HWND TxturePanelWindow() {
    return Panel;
}
HWND TxturePanelField(int field) {
    return field >= 0 && field < kTxtureFieldCount ? Fields.fields[field] : 0;
}
HWND TxturePanelScrollBar() {
    return Bar;
}
int TxturePanelSelectedButton() {
    return Selected;
}
void TxturePanelClick(int id) {
    if (id < 1 || id > kButtonCount)
        return;
    if (id == kTxtureColorTab) {
        SwitchTextureToColorPanel();
        return;
    }
    // Follows a real click: the press look, then the action with Pressed already cleared. Ids
    // above 8 get the press part alone, as a release over them does nothing.
    Pressed = id;
    DrawPress(id);
    Pressed = 0;
    if (id <= kHoverLast)
        ReleaseButton(id);
    ClearPendingModes();
}
const char *TxturePanelCachedPath() {
    return CachedPath;
}
void TxturePanelReleasePictures() {
    ReleaseCached();
}

// ---- Window class --------------------------------------------------------------------------
void RegisterTxtureWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = TxtureWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "TxtureWnd";
    RegisterClassA(&wc);
}

HWND CreateTxtureWnd(HINSTANCE instance, HWND mainWindow) {
    // Comes before the window, because the controls and tooltips take their rectangles from the
    // button table and the edit fields need their setter. It also empties the working texture and
    // the held picture.
    InitState();
    // Created without the visible style, so the panel stays hidden until it is shown explicitly.
    Panel = CreateWindowExA(0, "TxtureWnd", "TxtureWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    CreateControls(Panel, instance);
    RebuildTooltips();
    return Panel;
}
