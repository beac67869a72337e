// The right-button edit popup ("RBEditWnd"): Copy, Cut, Paste and Delete for the page or
// preset slot a right click chose in the page strip, the page-template gallery or one of the
// seven preset galleries. Pages and page templates use their own clipboards; the popup keeps
// one clipboard per preset gallery, with a valid flag set by a successful Copy or Cut, so an
// empty slot never overwrites what was copied before.
//
// The popup holds the pointer inside itself while it is shown; whatever takes it off the
// screen (a choice, the right button, Esc, another window activated, a task switch, its
// destruction) frees the pointer.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

// Shows four buttons in a popup window and runs the chosen one on the place that RBEditTarget
// names, with GalleryContextSlot or ContextMenuPage giving the slot or page. The window procedure
// tracks the pressed, hovered and released button; a release over the button that was pressed
// hides the popup and calls RunRBEditCommand, which reads ReleasedId. Pages and templates go to
// their own command functions, and the galleries are reached through tables indexed by Gallery.
// Clip holds the gallery copies; its thumbnail buffers exist from WM_CREATE to WM_DESTROY, so
// gallery commands belong between those two messages.
int RBEditTarget = 0;

namespace {

constexpr int kPopupWidth = 100;
constexpr int kPopupHeight = 120;
constexpr int kPopupButtonCount = 4;
// Ids start at 1 so that 0 can mean no button. Row and stem lie at id - 1: kPaste, 3, uses
// PopupRows[2].
enum : int { kCopy = 1, kCut = 2, kPaste = 3, kDelete = 4 };

// Four rows of 100 by 30 at heights 0, 30, 60 and 90 fill the popup's 100 by 120 exactly.
ButtonEntry PopupRows[kPopupButtonCount] = {
    {0, 0, 0, 0, 100, 30, 0},
    {0, 0, 0, 30, 100, 30, 0},
    {0, 0, 0, 60, 100, 30, 0},
    {0, 0, 0, 90, 100, 30, 0},
};
// A look letter and .BMP complete the stem: N is drawn for a button at rest, F for a lit one and S
// for a pressed one.
const char *const kPopupStems[kPopupButtonCount] = {"RBED\\COPY", "RBED\\CUTO", "RBED\\PAST", "RBED\\DELE"};

HWND PopupWindow = 0;
int PressedId = 0;
// The input of RunRBEditCommand, set when the left button goes up.
int ReleasedId = 0;
int HoverId = 0;
int LeftPressed = 0; // the pointer has left the pressed button while it is held
int PointerHeld = 0; // the popup confines the pointer

// ---- Gallery clipboards --------------------------------------------------------------------
enum Gallery : int { kClipArt, kColor, kFont, kShape, kTexture, kBackground, kVideo, kGalleryCount };
// Counted in pixels; WM_CREATE allocates four bytes for each. The order must follow Gallery, as in
// the function tables below.
constexpr size_t kThumbPixels[kGalleryCount] = {
    size_t{kPresetThumbWidth} * kPresetThumbHeight, size_t{kSwatchThumbSide} * kSwatchThumbSide,
    size_t{kPresetThumbWidth} * kPresetThumbHeight, size_t{kPresetThumbWidth} * kPresetThumbHeight,
    size_t{kSwatchThumbSide} * kSwatchThumbSide,    size_t{kEffectThumbWidth} * kEffectThumbHeight,
    size_t{kPresetThumbWidth} * kPresetThumbHeight,
};

// One record per gallery, beside arrays indexed by Gallery. placement belongs to the background
// record and is copied and pasted with it.
struct GalleryClipboards {
    ObjectRecord clipArt;
    ColorFillRecord color;
    CharAttrRecord font;
    ObjectRecord shape;
    ImageFillRecord texture;
    ImageFillRecord background;
    int16_t placement[kBackgroundPlacementWords];
    ObjectRecord video;
    HGLOBAL thumbnail[kGalleryCount];
    int valid[kGalleryCount];
};
// Zeroed records count as empty in each Empty overload, so a paste before the first copy writes
// nothing.
GalleryClipboards Clip{};

// The thumbnail buffer of a gallery, locked for the length of one operation.
struct ThumbLock {
    explicit ThumbLock(Gallery g) : handle(Clip.thumbnail[g]) {
        // Without a buffer pixels stays null, and the destructor then has nothing to unlock.
        if (handle)
            pixels = static_cast<uint32_t *>(GlobalLock(handle));
    }
    ~ThumbLock() {
        if (pixels)
            GlobalUnlock(handle);
    }
    HGLOBAL handle;
    uint32_t *pixels = nullptr;
};

// The overloads test one field that a zeroed record leaves at 0, so a record that was just
// released reads as empty.
bool Empty(const ObjectRecord &r) {
    return r.width < 1;
}
bool Empty(const ColorFillRecord &r) {
    return r.stopCount < 1;
}
bool Empty(const CharAttrRecord &r) {
    return r.cellMetrics[4] < 1; // the advance width
}
bool Empty(const ImageFillRecord &r) {
    return r.path[0] == 0;
}

// Zeroing after the release drops the freed handles, so a second Release finds none of them.
void Release(ObjectRecord *r) {
    FreeObjectRecordData(r);
    std::memset(r, 0, sizeof *r);
}
void Release(CharAttrRecord *r) {
    FreeCharAttrSounds(r);
    std::memset(r, 0, sizeof *r);
}
// Overload resolution prefers the two functions above for object and character records. This
// template serves the colour and image fills, for which clearing the bytes is enough.
template <class Record> void Release(Record *r) {
    std::memset(r, 0, sizeof *r);
}

// Copy of a gallery slot: the slot is read to see whether it holds anything; an unreadable or
// empty slot leaves the clipboard as it was.
template <class Record>
int CopySlot(Gallery g, Record *clip, int slot, int (*read)(int, Record *),
             int (*readWithThumb)(int, Record *, uint32_t *)) {
    // The first read goes into a throwaway record, so the clipboard is not touched until the slot
    // is known to hold something.
    Record probe{};
    const int readOk = read(slot, &probe);
    const bool empty = !readOk || Empty(probe);
    // Released even after a failed read, which may have filled part of the record; the result
    // needed from it is already in empty.
    Release(&probe);
    if (empty)
        return 0;
    ThumbLock thumb(g);
    Release(clip);
    // If this second read fails, the clipboard ends up empty. A valid flag from an earlier copy
    // stays set, but PasteSlot's Empty test then makes the paste do nothing.
    if (!readWithThumb(slot, clip, thumb.pixels)) {
        Release(clip);
        return 0;
    }
    return 1;
}

template <class Record>
void PasteSlot(Gallery g, const Record *clip, int slot,
               void (*write)(int, const Record *, const uint32_t *)) {
    if (Empty(*clip))
        return;
    ThumbLock thumb(g);
    write(slot, clip, thumb.pixels);
}

// The table follows the order of Gallery, so g must be a real gallery and not kGalleryCount.
void ClearSlot(Gallery g, int slot) {
    static void (*const kClear[kGalleryCount])(int) = {
        ClearClipArtShader, ClearColorShader,      ClearFontShader, ClearShapeShader,
        ClearTextureShader, ClearBackgroundShader, ClearVideoShader};
    kClear[g](slot);
}

// ---- Drawing -------------------------------------------------------------------------------
void DrawPopupButton(int id, char look) {
    // Ids outside 1 to 4 are ignored, so a caller may pass the 0 that stands for no button.
    if (!PopupWindow || id < 1 || id > kPopupButtonCount)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "%s%c.BMP", kPopupStems[id - 1], look);
    DrawPanelButton(&PopupRows[id - 1], name, PopupWindow);
}

int HitPopupButton(LPARAM lParam) {
    // The casts keep the sign: a low word of 0xFFFB is -5, left of the window, and not 65531.
    const int x = static_cast<int16_t>(LOWORD(lParam));
    const int y = static_cast<int16_t>(HIWORD(lParam));
    return HitTestButtons(PopupRows, x, y, kPopupButtonCount, 1);
}

void HoldPointer(HWND window) {
    ConfineCursorToWindow(window);
    PointerHeld = 1;
}

void FreePointer() {
    // Several paths may free the pointer in a row: hiding a shown window sends WM_SHOWWINDOW,
    // which frees it before HidePopup asks again. The second call returns here and does not lift a
    // confinement set elsewhere.
    if (!PointerHeld)
        return;
    PointerHeld = 0;
    ConfineCursorToWindow(0);
}

void HidePopup(HWND window) {
    ShowWindow(window, SW_HIDE);
    FreePointer();
}

// Puts the lit button back to rest. OnMouseMove calls this before lighting another, so two are not
// lit together.
void ClearHover() {
    if (HoverId)
        DrawPopupButton(HoverId, 'N');
    HoverId = 0;
}

void OnPaint(HWND window) {
    BringWindowToTop(window);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc)
        for (int id = 1; id <= kPopupButtonCount; id++)
            DrawButtonOnDc(&PopupRows[id - 1], (std::string(kPopupStems[id - 1]) + "N.BMP").c_str(), dc);
    // The buttons at rest go into the paint context; the lit one is drawn through the window,
    // after painting has ended.
    EndPaint(window, &ps);
    // The button next to the click point is lit; it is the hover button until the pointer
    // moves, so only one button is ever lit.
    HoverId = DropListOpenedUpward ? kDelete : kCopy;
    DrawPopupButton(HoverId, 'F');
    // The pointer is confined at painting time, when the popup is on the screen, and each repaint
    // renews it.
    HoldPointer(window);
}

void OnMouseMove(WPARAM keys, LPARAM lParam) {
    const int hit = HitPopupButton(lParam);
    if (keys == MK_LBUTTON) {
        // A drag that did not start on a button changes nothing.
        if (PressedId < 1)
            return;
        // LeftPressed makes each crossing of the button's edge draw once: N when the pointer
        // leaves, S when it comes back.
        if (hit != PressedId && !LeftPressed) {
            DrawPopupButton(PressedId, 'N');
            LeftPressed = 1;
        } else if (hit == PressedId && LeftPressed) {
            DrawPopupButton(PressedId, 'S');
            LeftPressed = 0;
        }
        return;
    }
    // Moves within one button, or outside all of them, need no redraw.
    if (hit == HoverId)
        return;
    ClearHover();
    if (hit) {
        HoverId = hit;
        DrawPopupButton(hit, 'F');
    }
}

void OnLeftUp(HWND window, LPARAM lParam) {
    ReleasedId = HitPopupButton(lParam);
    // The pressed id is kept locally and the shared one cleared first, so no press is pending
    // while a command runs.
    const int pressed = PressedId;
    PressedId = 0;
    if (ReleasedId == pressed && ReleasedId >= 1) {
        // The popup is hidden and the pointer freed before the command, so a command that opens a
        // window does not run with the pointer confined.
        HidePopup(window);
        DrawPopupButton(ReleasedId, 'F');
        HoverId = ReleasedId;
        RunRBEditCommand();
    } else if (ReleasedId >= 1) {
        // A release over a different button runs no command. The pressed button still shows S
        // unless a move has already drawn it at rest, which LeftPressed tells.
        if (pressed >= 1 && !LeftPressed)
            DrawPopupButton(pressed, 'N');
        ClearHover();
        HoverId = ReleasedId;
        DrawPopupButton(ReleasedId, 'F');
    }
    LeftPressed = 0;
}

LRESULT CALLBACK RBEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        PopupWindow = window;
        for (int g = 0; g < kGalleryCount; g++) {
            // GHND gives a movable, zeroed block, which is why ThumbLock has to lock it for each
            // use.
            Clip.thumbnail[g] = GlobalAlloc(GHND, kThumbPixels[g] * sizeof(uint32_t));
            Clip.valid[g] = 0;
        }
        PressedId = ReleasedId = HoverId = LeftPressed = 0;
        break;
    case WM_DESTROY:
        // Confining the pointer is a setting of the whole screen and would outlast the window.
        FreePointer();
        // These four records may own data and need a real release; the rest are cleared by the
        // reset of Clip below.
        Release(&Clip.clipArt);
        Release(&Clip.shape);
        Release(&Clip.font);
        Release(&Clip.video);
        for (int g = 0; g < kGalleryCount; g++) {
            if (Clip.thumbnail[g])
                GlobalFree(Clip.thumbnail[g]);
            Clip.thumbnail[g] = 0;
        }
        Clip = GalleryClipboards{};
        if (window == PopupWindow)
            PopupWindow = 0;
        break;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_SHOWWINDOW:
        // wParam is 0 when the window is being hidden, which also covers a hide that did not go
        // through HidePopup.
        if (!wParam)
            FreePointer();
        break;
    case WM_ACTIVATE:
        // Another window (a box, another program) took the screen: the popup goes.
        if (LOWORD(wParam) == WA_INACTIVE && IsWindowVisible(window))
            HidePopup(window);
        break;
    case WM_ACTIVATEAPP:
    case WM_CANCELMODE:
        // WM_CANCELMODE closes the popup whatever wParam holds, WM_ACTIVATEAPP just when wParam is
        // 0, as this program loses activation.
        if ((message == WM_CANCELMODE || !wParam) && IsWindowVisible(window))
            HidePopup(window);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        CancelResizeMode();
        BringWindowToTop(window);
        PressedId = HitPopupButton(lParam);
        LeftPressed = 0;
        if (PressedId)
            DrawPopupButton(PressedId, 'S');
        break;
    case WM_LBUTTONUP:
        OnLeftUp(window, lParam);
        break;
    case WM_RBUTTONDOWN:
        HidePopup(window);
        break;
    case WM_KEYDOWN:
        // Esc takes the same way out as the right button. Other keys go on to the edit canvas, so
        // its shortcuts still reach it while the popup has the focus.
        if (wParam == VK_ESCAPE)
            SendMessageA(window, WM_RBUTTONDOWN, 0, 0);
        else if (EditCanvasWindow)
            SendMessageA(EditCanvasWindow, message, wParam, lParam);
        break;
    case WM_KILLFOCUS:
        ClearHover();
        break;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        // TRUE ends the processing of this message, so no other cursor replaces the arrow.
        return TRUE;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RunPageCommand(int id) {
    // Copying changes no page, so it is done without asking to leave the effect mode; the other
    // commands stop if that is declined.
    if (id == kCopy) {
        CopySelectedPagesToClipboard();
        return;
    }
    if (!ConfirmLeaveEffectMode())
        return;
    if (id == kCut) {
        // The delete takes the copied pages: the strip's selection, or the page clicked.
        CopySelectedPagesToClipboard();
        DeletePagesFromContextMenu();
    } else if (id == kPaste) {
        PastePages(ContextMenuPage);
    } else {
        DeletePagesFromContextMenu();
    }
}

void RunTemplateCommand(int id) {
    const int t = GalleryContextSlot;
    if (id == kCopy) {
        CopyPageShaderToClipboard(t);
        return;
    }
    if (id == kCut) {
        // A template the clipboard could not take stays where it is.
        if (CopyPageShaderToClipboard(t))
            DeletePageShader(t);
    } else if (id == kPaste) {
        PastePageShaderFromClipboard(t);
    } else {
        DeletePageShader(t);
    }
    // Copy has returned above; the gallery is redrawn after the other commands, also after a cut
    // the clipboard refused.
    DrawPgObjGallery(PanelWindows[kPanelPgObjWnd], 0);
}

} // namespace

// ---- The per-gallery copy and paste --------------------------------------------------------
int CopyClipArtSlot(int slot) {
    return CopySlot(kClipArt, &Clip.clipArt, slot, ReadClipArtShader, ReadClipArtShaderWithThumbnail);
}
int CopyColorSlot(int slot) {
    return CopySlot(kColor, &Clip.color, slot, ReadColorShader, ReadColorShaderWithThumbnail);
}
int CopyFontSlot(int slot) {
    return CopySlot(kFont, &Clip.font, slot, ReadFontShader, ReadFontShaderWithThumbnail);
}
int CopyShapeSlot(int slot) {
    return CopySlot(kShape, &Clip.shape, slot, ReadShapeShader, ReadShapeShaderWithThumbnail);
}
int CopyTextureSlot(int slot) {
    return CopySlot(kTexture, &Clip.texture, slot, ReadTextureShader, ReadTextureShaderWithThumbnail);
}
int CopyBackgroundSlot(int slot) {
    // CopySlot does not fit here because this thumbnail reader also fills the placement words.
    ImageFillRecord probe{};
    if (!ReadBackgroundShader(slot, &probe) || Empty(probe))
        return 0;
    ThumbLock thumb(kBackground);
    // The second read goes into locals, so if it fails the record and placement of the earlier
    // copy remain.
    ImageFillRecord record{};
    int16_t placement[kBackgroundPlacementWords] = {0, 0, 0, 0};
    if (!ReadBackgroundShaderWithThumbnail(slot, &record, thumb.pixels, placement))
        return 0;
    // Plain assignment is enough, since Release treats this record type as owning nothing.
    Clip.background = record;
    std::memcpy(Clip.placement, placement, sizeof placement);
    return 1;
}
int CopyVideoSlot(int slot) {
    return CopySlot(kVideo, &Clip.video, slot, ReadVideoShader, ReadVideoShaderWithThumbnail);
}
void PasteClipArtSlot(int slot) {
    PasteSlot(kClipArt, &Clip.clipArt, slot, WriteClipArtShader);
}
void PasteColorSlot(int slot) {
    PasteSlot(kColor, &Clip.color, slot, WriteColorShader);
}
void PasteFontSlot(int slot) {
    PasteSlot(kFont, &Clip.font, slot, WriteFontShader);
}
void PasteShapeSlot(int slot) {
    PasteSlot(kShape, &Clip.shape, slot, WriteShapeShader);
}
void PasteTextureSlot(int slot) {
    PasteSlot(kTexture, &Clip.texture, slot, WriteTextureShader);
}
void PasteBackgroundSlot(int slot) {
    if (Empty(Clip.background))
        return;
    ThumbLock thumb(kBackground);
    WriteBackgroundShader(slot, &Clip.background, thumb.pixels, Clip.placement);
}
void PasteVideoSlot(int slot) {
    PasteSlot(kVideo, &Clip.video, slot, WriteVideoShader);
}

// ---- Window --------------------------------------------------------------------------------
void RegisterRBEditWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = RBEditWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "RBEditWnd";
    RegisterClassA(&wc);
}

HWND CreateRBEditWnd(HINSTANCE instance, HWND mainWindow) {
    // Without WS_VISIBLE the popup is created hidden. WM_CREATE runs inside this call, so the
    // thumbnail buffers have been requested by the time it returns.
    return CreateWindowExA(0, "RBEditWnd", "RBEditWnd", WS_POPUP, 0, 0, kPopupWidth, kPopupHeight, mainWindow,
                           0, instance, nullptr);
}

PanelButtonTableInfo RBEditWndButtonTableInfo() {
    return {"RBEditWnd", kPopupWidth, kPopupHeight, PopupRows, kPopupButtonCount, 1, kPopupStems};
}

void RunRBEditCommand() {
    const int id = ReleasedId;
    // ReleasedId is 0 when the last release hit no button, and then nothing runs.
    if (id < kCopy || id > kDelete)
        return;
    const int target = RBEditTarget;
    if (target == kRBEditPages) {
        RunPageCommand(id);
        return;
    }
    if (target == kRBEditPageTemplates) {
        RunTemplateCommand(id);
        return;
    }
    if (target < kRBEditClipArt || target > kRBEditVideos)
        return;
    static int (*const kCopySlot[kGalleryCount])(int) = {CopyClipArtSlot, CopyColorSlot,   CopyFontSlot,
                                                         CopyShapeSlot,   CopyTextureSlot, CopyBackgroundSlot,
                                                         CopyVideoSlot};
    static void (*const kPasteSlot[kGalleryCount])(int) = {
        PasteClipArtSlot, PasteColorSlot,      PasteFontSlot, PasteShapeSlot,
        PasteTextureSlot, PasteBackgroundSlot, PasteVideoSlot};
    // The gallery targets must be consecutive and in the order of Gallery: kRBEditClipArt gives 0
    // and a target three higher gives 3, kShape.
    const Gallery g = static_cast<Gallery>(target - kRBEditClipArt);
    const int slot = GalleryContextSlot;
    switch (id) {
    case kCopy:
        if (kCopySlot[g](slot))
            Clip.valid[g] = 1;
        break;
    case kCut:
        // The slot is cleared only after its content reached the clipboard; an empty or unreadable
        // slot is left alone.
        if (kCopySlot[g](slot)) {
            Clip.valid[g] = 1;
            ClearSlot(g, slot);
        }
        break;
    case kPaste:
        // An unset flag means no copy or cut of this gallery has succeeded since the window was
        // created.
        if (Clip.valid[g])
            kPasteSlot[g](slot);
        break;
    // The range check above leaves kDelete as the one id that gets here.
    default:
        ClearSlot(g, slot);
        break;
    }
    // The strip shows what the command left in its slot.
    if (id != kCopy)
        RefreshPresetStripCells(target);
}
