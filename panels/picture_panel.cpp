// The picture panel ("ImgeWnd"): the right-hand panel of the Image task. It edits a working
// copy of one picture object. Bound to an object opened on the canvas, every change shows on
// the page at once and Apply keeps it (undo steps) or Cancel puts the object back; unbound,
// Apply adds the working copy as a new object that the author places with a click.
#include "panels/picture_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/document/locked_block.h"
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
#include "core/shell/pending_command.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/edit_fields.h"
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

namespace {

// The same size is given to CreateWindowExA and to the texture background in Paint, so the two
// must change together or part of the panel stays unpainted.
constexpr int kWidth = 286;
constexpr int kHeight = 649;
constexpr DWORD kHelpContext = 103;
// Button ids run from 1 to 26. Only ids up to kHoverLast (19) take a hover look and act on
// release; the rows after them place edit fields, the scroll bar, the action text and the preview,
// and are only tested on a press.
constexpr int kButtonCount = 26;
constexpr int kHoverLast = 19;
constexpr int kPreviewX = 48;
constexpr int kPreviewY = 14;
constexpr int kMessagePictureNotLoaded = 188;
constexpr int kMessageOpenPicture = 28;
constexpr const char *kPlaceholder = "IMGE\\BACK3.BMP";
constexpr const char *kNoFile = "File does not exist!";

// The values index the suffix table in DrawLook, so their order must stay in step with N, F, S.
enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

struct Label {
    const char *name;
    int x, y;
};
constexpr Label kLabels[6] = {{"COMMON\\LINK.BMP", 20, 386}, {"IMGE\\MASK.BMP", 185, 38},
                              {"IMGE\\TEXTWH.BMP", 24, 163}, {"IMGE\\TRANS.BMP", 81, 263},
                              {"IMGE\\BEVEL.BMP", 19, 336},  {"FONT\\ANIM.BMP", 4, 484}};

struct Row {
    int x, y, w, h;
};
// Row i belongs to id i + 1: id 23, the scroll bar, is row 22 at 76, 292. Rows 0 and 1 (Apply and
// Cancel) share the foot with row 12 (the add button), whose x range 83 to 203 overlaps both, so
// the two sets must not be enabled together.
constexpr Row kRows[kButtonCount] = {
    {18, 606, 120, 30}, {148, 606, 120, 30}, {176, 330, 85, 30}, {180, 182, 85, 30}, {78, 560, 24, 24},
    {112, 560, 24, 24}, {219, 560, 24, 24},  {253, 560, 24, 24}, {180, 224, 85, 30}, {21, 224, 130, 30},
    {216, 380, 44, 34}, {87, 380, 44, 34},   {83, 606, 120, 30}, {14, 125, 258, 26}, {182, 72, 56, 42},
    {12, 534, 59, 45},  {152, 534, 59, 45},  {77, 531, 61, 26},  {217, 531, 61, 26}, {87, 334, 63, 22},
    {21, 187, 63, 22},  {88, 187, 63, 22},   {76, 292, 182, 18}, {21, 288, 44, 24},  {147, 385, 53, 24},
    {48, 14, 100, 100}};
// Picture stems of the drawn buttons (ids 1..13); empty: drawn elsewhere.
const char *const kStems[14] = {"",
                                "COMMON\\APLY1",
                                "COMMON\\CACL1",
                                "IMGE\\SETT",
                                "IMGE\\INIT",
                                "COMMON\\PLAY",
                                "COMMON\\DELE",
                                "COMMON\\PLAY",
                                "COMMON\\DELE",
                                "IMGE\\ADJUST",
                                "IMGE\\SAME",
                                "OBJLINK\\LINKOBJ",
                                "OBJLINK\\NONE",
                                "IMGE\\ADIMG"};

HWND Panel = 0;
HWND Tooltip = 0;
HWND Bar = 0;
HWND ActionText = 0;
EditFieldSet Fields;
ButtonEntry Buttons[kButtonCount];
// Enabled is indexed by the id itself and entry 0 stays unused, while Buttons and Tips are indexed
// by id - 1. Mixing the two shifts a state onto the neighbouring button.
int Enabled[kButtonCount + 1];
int Tips[kButtonCount];

int Pressed = 0;
int Released = 0;
int Hover = 0;
// Set while the mouse button is held but the pointer has left the pressed button, so that
// OnMouseMove redraws only when the pointer crosses the edge.
int LeftPressed = 0;
// Set when a path is chosen and cleared by ImgePanelUpdatePreview once that picture is held. Until
// then a failing load may be reported, and the picture's size and crop have not been taken over.
int NewPicture = 0;
// A request, not the reset itself: ImgePanelUpdatePreview carries it out, because the whole crop
// needs the size of a loaded picture.
int ResetRequested = 0;
int SameAsSelected = 0;
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};
// The object whose data TakeBinding last copied into Work. It is put back to 0 whenever a binding
// ends, so that opening the same object again makes a new copy.
HGLOBAL LoadedObject = 0;
// Left, top, width and height inside the preview square, not left, top, right and bottom.
int PreviewRect[4] = {0, 0, 0, 0};

ImageRecord Cached;
// Cached counts as held only while this path is not empty. CachedWidth and CachedHeight return 0
// otherwise, which the callers read as no picture.
char CachedPath[sizeof(ImageFillRecord::path)] = "";
char ReportedPath[sizeof(ImageFillRecord::path)] = "";

// Work and Snapshot own their sounds and blocks and are released with FreeObjectRecordData. Base
// is a plain copy of Work that shares its pointers: it serves for comparing and must not be freed.
ObjectRecord &Work = ImgePanelRecords[0];
ObjectRecord &Snapshot = ImgePanelRecords[1];
ObjectRecord &Base = ImgePanelRecords[2];
// Edits to the picture go into Params, not into Work.data.image. Code that compares, copies or
// stores the whole record must first assign Params to Work.data.image, or it works with old
// values.
ImageObjectParams &Params = ImgePanelWorkParams;

LRESULT CALLBACK ImgeEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return EditFieldProc(&Fields, window, message, wParam, lParam);
}

bool Bound() {
    return PanelObject && PanelObjectPanel == Panel;
}

int CachedWidth() {
    return CachedPath[0] ? std::max(0, int(Cached.bitmap.width)) : 0;
}
int CachedHeight() {
    return CachedPath[0] ? std::max(0, int(Cached.bitmap.height)) : 0;
}

void ReleaseCached() {
    FreeImageRecord(&Cached);
    ResetImageRecord(&Cached);
    CachedPath[0] = 0;
    ImgePanelPictureWidth = ImgePanelPictureHeight = 0;
}

// The picture loader's message for a picture that could not be loaded, once per path.
void ReportLoadFailure(const char *path) {
    // Only the last reported path is remembered: failures of A, then B, then A again give three
    // messages, while A twice in a row gives one.
    if (std::strncmp(ReportedPath, path, sizeof ReportedPath) == 0)
        return;
    // Recorded before the message box opens. The box runs its own message loop, and a paint of the
    // panel in that time can come back here through ImgePanelUpdatePreview; it would open a second
    // box for the same path.
    std::snprintf(ReportedPath, sizeof ReportedPath, "%s", path);
    MessageBoxA(EditCanvasWindow, MessageEntry(kMessagePictureNotLoaded), path, MB_OK | MB_ICONEXCLAMATION);
}

bool LoadExactly(const char *path, ImageRecord *into) {
    char buffer[kPathBufferSize];
    // The loader gets a local copy, so whatever it does to the buffer, the caller's path stays as
    // stored.
    std::snprintf(buffer, sizeof buffer, "%s", path);
    ResetImageRecord(into);
    // A stored path that moved is looked for in the picture folders by its name.
    if (!LoadImageFile(0, buffer, into, ImageLookupPicture) || into->bitmap.width < 1 ||
        into->bitmap.height < 1) {
        // On failure, a picture with no width or height included, the record is left empty and the
        // caller has nothing to free.
        FreeImageRecord(into);
        ResetImageRecord(into);
        return false;
    }
    return true;
}

// The working path held in the cache, loading it when needed; false when it does not load
// (reported once per path with report: a chosen picture, Apply).
bool HoldWorkingPicture(bool *fresh, bool report) {
    // The path may come from a stored record without a terminator, and the string calls below and
    // in the loader need one.
    Params.fill.path[sizeof Params.fill.path - 1] = 0;
    if (fresh)
        *fresh = false;
    if (!Params.fill.path[0])
        return false;
    if (CachedWidth() > 0 && std::strncmp(CachedPath, Params.fill.path, sizeof CachedPath) == 0)
        return true;
    // Loaded into a local record first, so that a failure leaves the cached picture as it was and
    // the preview can go on showing it.
    ImageRecord loaded;
    if (!LoadExactly(Params.fill.path, &loaded)) {
        if (report)
            ReportLoadFailure(Params.fill.path);
        return false;
    }
    ReleaseCached();
    // The plain assignment hands the pixels over to Cached, so loaded must not be freed
    // afterwards. The old picture has to be released before this line, or its pixels would be
    // lost.
    Cached = loaded;
    std::memcpy(CachedPath, Params.fill.path, sizeof CachedPath);
    ImgePanelPictureWidth = CachedWidth();
    ImgePanelPictureHeight = CachedHeight();
    // A successful load forgets the last report, so the same path is reported again if it fails
    // later.
    ReportedPath[0] = 0;
    if (fresh)
        *fresh = true;
    return true;
}

// The right and bottom edges are the last pixels inside the picture: 640 x 480 gives 0, 0, 639,
// 479.
void WholeCrop(int width, int height) {
    Params.fill.cropLeft = 0;
    Params.fill.cropTop = 0;
    Params.fill.cropRight = width - 1;
    Params.fill.cropBottom = height - 1;
}

// A crop from a damaged record is brought inside the picture.
void ClampCrop(int width, int height) {
    ImageFillRecord &f = Params.fill;
    // Below 2 pixels the ranges further down would have a lower bound above the upper one, which
    // std::clamp does not allow, so the whole picture is taken.
    if (width < 2 || height < 2) {
        WholeCrop(std::max(width, 1), std::max(height, 1));
        return;
    }
    // Right and bottom come first because left and top are limited by the corrected values. With a
    // width of 100, a crop from 150 to 200 becomes right 99, then left 98, which keeps at least
    // one step between the edges.
    f.cropRight = std::clamp(f.cropRight, 1, width - 1);
    f.cropBottom = std::clamp(f.cropBottom, 1, height - 1);
    f.cropLeft = std::clamp(f.cropLeft, 0, f.cropRight - 1);
    f.cropTop = std::clamp(f.cropTop, 0, f.cropBottom - 1);
}

// ---- Looks ---------------------------------------------------------------------------------
void DrawLook(int id, int look) {
    if (!Panel || id < 1 || id > 13 || !kStems[id][0])
        return;
    // A disabled button is not drawn.
    if (!Enabled[id])
        return;
    // These two buttons show a lasting state: while it is on they are drawn selected whatever look
    // was asked for, so hovering or releasing does not make them appear off.
    if ((id == kImgeSame && SameAsSelected) || (id == kImgeLinkObject && PanelFollowMode))
        look = kSelected;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    // ImgePanelButtonPicture may name another picture for the button. When it returns null the
    // name is stem plus suffix: id 4 with kFocus gives IMGE\INITF.BMP.
    if (const char *picture = ImgePanelButtonPicture(id, look))
        std::snprintf(name, sizeof name, "%s", picture);
    else
        std::snprintf(name, sizeof name, "%s%s", kStems[id], kSuffix[look]);
    if (id == kImgeAdd)
        DrawPanelAddButton(Panel, &Buttons[id - 1], name);
    else
        DrawPanelButton(&Buttons[id - 1], name, Panel);
}

void DrawFileButton(int state) {
    if (!Panel)
        return;
    char caption[sizeof Params.fill.path];
    if (!Params.fill.path[0]) {
        std::snprintf(caption, sizeof caption, "%s", kNoFile);
    } else {
        // The length is bounded by the field, so a path without a terminator is cut instead of
        // read past its end. The caption is a copy because ShortenPathForDisplay works on the
        // buffer it is given.
        const size_t n = strnlen(Params.fill.path, sizeof Params.fill.path - 1);
        std::memcpy(caption, Params.fill.path, n);
        caption[n] = 0;
        ShortenPathForDisplay(caption, 28);
    }
    DrawCaptionedButton(Panel, Buttons, kImgeFileName - 1, caption, state, 2);
}

// Sends an id to the routine that draws its kind of button. Ids 15 to 17 only change their frame,
// and for them the selected look is the same as the normal one. An id that matches no branch is
// ignored.
void ShowLook(int id, int look) {
    if (id >= 1 && id <= 13)
        DrawLook(id, look);
    else if (id == kImgeFileName)
        DrawFileButton(look == kSelected ? kCaptionSelected
                       : look == kFocus  ? kCaptionFocus
                                         : kCaptionNormal);
    else if (id == kImgeInValue || id == kImgeOutValue)
        ImgePanelDrawValueButton(id, look == kSelected ? kCaptionSelected
                                     : look == kFocus  ? kCaptionFocus
                                                       : kCaptionNormal);
    else if (id >= 15 && id <= 17 && Panel)
        DrawRaisedFrame(Panel, Buttons[id - 1].x, Buttons[id - 1].y, Buttons[id - 1].width,
                        Buttons[id - 1].height, look == kFocus ? 1 : 3);
}

void ClearHover() {
    if (!Hover)
        return;
    ShowLook(Hover, kNormal);
    Hover = 0;
}

// An id of 0 means that the pointer is over no button. The old button is put back to normal before
// the new one gets its focus look, so at most one button is shown as hovered.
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

void RebuildTooltips() {
    if (!Panel)
        return;
    // The whole tooltip window is made anew from Tips and Enabled, so this has to run after either
    // of them changes. The tool id equals the button id, i + 1.
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Panel);
    if (!Tooltip)
        return;
    for (int i = 0; i < kButtonCount; ++i)
        if (Tips[i] && Enabled[i + 1])
            AddBarTool(Tooltip, Panel, Buttons[i], UINT(i + 1), TooltipSlotText(kTooltipImge, i));
}

// ---- Values --------------------------------------------------------------------------------
void ShowValues() {
    // The order is the field number used by SetImgePanelValue and by fieldIds in CreateControls:
    // bevel, width, height, transparency. All three places must agree.
    const int values[kImgeFieldCount] = {Params.bevel.width, Work.width, Work.height,
                                         Params.fill.transparency};
    for (int i = 0; i < kImgeFieldCount; ++i)
        WriteEditField(&Fields, i, values[i]);
    if (Bar)
        SetScrollPos(Bar, SB_CTL, Params.fill.transparency, TRUE);
}

// Turns a scroll code into a transparency value. A scroll bar control does not move its own thumb,
// so SetImgePanelValue sets the position as well. From 250 a page to the right gives 260, which is
// limited to 255.
void Scroll(UINT code, int thumb) {
    int position = Bar ? GetScrollPos(Bar, SB_CTL) : Params.fill.transparency;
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
        return;
    }
    SetImgePanelValue(3, std::clamp(position, 0, 255));
}

// The canvas fills the working record with a plain copy of the object that shares its effect
// sounds and link blocks (only the link sounds are its own): while it still does, the panel
// replaces it with a deep copy of its own.
bool SharesObjectData(const ObjectRecord &w, const ObjectRecord &o) {
    // Pointers and handles are compared, not the names or contents behind them. One difference is
    // enough to count as the panel's own copy; null on both sides counts as equal, so an object
    // without sounds or blocks reads as shared.
    return w.effects.in.sound.fileName == o.effects.in.sound.fileName &&
           w.effects.active.sound.fileName == o.effects.active.sound.fileName &&
           w.effects.out.sound.fileName == o.effects.out.sound.fileName && w.link.up.hObj == o.link.up.hObj &&
           w.link.focus.block == o.link.focus.block && w.link.reserved.block == o.link.reserved.block;
}

// The bound object's working copy taken over once per binding.
void TakeBinding(bool force) {
    if (!Bound()) {
        // Forgetting the handle here lets the same object be taken over again the next time it is
        // opened.
        LoadedObject = 0;
        return;
    }
    if (!force && LoadedObject == PanelObject)
        return;
    {
        LockedBlock<ObjectRecord> o(PanelObject);
        if (!o)
            return;
        if (!SharesObjectData(Work, *o))
            return; // already the panel's own copy of this binding
        // Only the link sounds belong to Work at this point. FreeObjectRecordData would also
        // release the effect sounds and link blocks that the object on the page still uses;
        // clearing the record simply drops those shared references.
        FreeLinkRecordSounds(&Work.link);
        std::memset(&Work, 0, sizeof Work);
        CopyObjectRecord(&Work, o.get());
        // The working copy is not part of the page's object chain, so it must not carry the
        // object's link to the next one.
        Work.next = 0;
    }
    LoadedObject = PanelObject;
    Params = Work.data.image;
    Params.fill.path[sizeof Params.fill.path - 1] = 0;
    // Marks the cache as empty without freeing it, which forces a load for the new object. The old
    // pixels are still in Cached and are freed by ReleaseCached when the next picture is taken in.
    CachedPath[0] = 0;
    // These requests were made for what the panel showed before; left set, they would change the
    // crop and settings of the object just opened.
    NewPicture = ResetRequested = 0;
    SameAsSelected = 0;
    SetImgePanelBoundState(1);
}

// ---- Copying into page objects ---------------------------------------------------------------
template <class T> bool Changed(const T &work, const T &base) {
    // The comparison is byte by byte, so a sound or block held through a pointer counts as changed
    // when the pointer differs, even if the contents are the same.
    return std::memcmp(&work, &base, sizeof(T)) != 0;
}
template <class T> void CopyIfChanged(T &target, const T &work, const T &base) {
    if (Changed(work, base))
        target = work;
}

// Only the fields that changed since the base go into the object: other selected pictures
// keep their own file, crop, trim and bevel.
void CopyChangedParams(ImageObjectParams &to, const ImageObjectParams &w, const ImageObjectParams &b) {
    CopyIfChanged(to.fill.placement, w.fill.placement, b.fill.placement);
    CopyIfChanged(to.fill.flags, w.fill.flags, b.fill.flags);
    CopyIfChanged(to.fill.trimMode, w.fill.trimMode, b.fill.trimMode);
    CopyIfChanged(to.fill.maskPicture, w.fill.maskPicture, b.fill.maskPicture);
    // The four edges travel together. If only the left edge moved to 150 and another selected
    // picture has its right edge at 99, copying the left alone would leave a crop that ends before
    // it begins.
    if (w.fill.cropLeft != b.fill.cropLeft || w.fill.cropTop != b.fill.cropTop ||
        w.fill.cropRight != b.fill.cropRight || w.fill.cropBottom != b.fill.cropBottom) {
        to.fill.cropLeft = w.fill.cropLeft;
        to.fill.cropTop = w.fill.cropTop;
        to.fill.cropRight = w.fill.cropRight;
        to.fill.cropBottom = w.fill.cropBottom;
    }
    CopyIfChanged(to.fill.trimCode, w.fill.trimCode, b.fill.trimCode);
    CopyIfChanged(to.fill.intensity, w.fill.intensity, b.fill.intensity);
    CopyIfChanged(to.fill.contrast, w.fill.contrast, b.fill.contrast);
    CopyIfChanged(to.fill.hue, w.fill.hue, b.fill.hue);
    CopyIfChanged(to.fill.saturation, w.fill.saturation, b.fill.saturation);
    CopyIfChanged(to.fill.transparency, w.fill.transparency, b.fill.transparency);
    // Compared as text and not as bytes, because what follows the terminator may be left over from
    // a longer earlier path.
    if (std::strncmp(w.fill.path, b.fill.path, sizeof w.fill.path) != 0)
        std::memcpy(to.fill.path, w.fill.path, sizeof to.fill.path);
    CopyIfChanged(to.bevel, w.bevel, b.bevel);
    CopyIfChanged(to.frameCount, w.frameCount, b.frameCount);
    CopyIfChanged(to.loopCount, w.loopCount, b.loopCount);
    CopyIfChanged(to.frameDelay, w.frameDelay, b.frameDelay);
}

void CopyEffect(EffectDescriptor &to, const EffectDescriptor &from) {
    // The target's own sound is set aside before the assignment and put back after it. Otherwise
    // its reference would be lost and both records would hold the same sound; ReplaceSoundSlot
    // then does the exchange from the target's own slot.
    SoundRecord sound = to.sound;
    to = from;
    to.sound = sound;
    ReplaceSoundSlot(&to.sound, &from.sound);
}

// The object's click action replaced by its own copy of the working one; a followed object
// stays a reference.
void ReplaceLink(ObjectRecord &o, const ObjectRecord &from) {
    // The old link is moved into an otherwise empty record, so that FreeObjectRecordData releases
    // the link's data and nothing else of the object, such as its effects.
    ObjectRecord old;
    std::memset(&old, 0, sizeof old);
    old.kind = o.kind;
    old.link = o.link;
    FreeObjectRecordData(&old);
    // The same device for copying: a record holding only kind and link makes CopyObjectRecord
    // produce a copy of the link alone, which the object then owns.
    ObjectRecord plain, copy;
    std::memset(&plain, 0, sizeof plain);
    std::memset(&copy, 0, sizeof copy);
    plain.kind = from.kind;
    plain.link = from.link;
    CopyObjectRecord(&copy, &plain);
    o.link = copy.link;
}

// Writes the working values into one object. Mode 0 copies everything, for a new object; other
// modes copy only what differs from Base. With two pictures 100 and 200 wide selected, a change of
// height alone leaves both widths as they are. The position is not touched in either case.
void ApplyToRecord(ObjectRecord &o, int mode) {
    Work.data.image = Params;
    if (mode == 0) {
        o.width = Work.width;
        o.height = Work.height;
        o.data.image = Params;
        CopyEffectSet(&o.effects, &Work.effects);
        ReplaceLink(o, Work);
        return;
    }
    if (Work.width != Base.width)
        o.width = Work.width;
    if (Work.height != Base.height)
        o.height = Work.height;
    CopyChangedParams(o.data.image, Params, Base.data.image);
    if (Changed(Work.effects.in, Base.effects.in))
        CopyEffect(o.effects.in, Work.effects.in);
    if (Changed(Work.effects.active, Base.effects.active)) {
        SoundRecord sound = o.effects.active.sound;
        o.effects.active = Work.effects.active;
        o.effects.active.sound = sound;
        ReplaceSoundSlot(&o.effects.active.sound, &Work.effects.active.sound);
    }
    if (Changed(Work.effects.out, Base.effects.out))
        CopyEffect(o.effects.out, Work.effects.out);
    if (Changed(Work.link, Base.link))
        ReplaceLink(o, Work);
}

void MarkPageChanged() {
    PageModified = 1;
    InvalidateBackgroundCache();
    CanvasSnapshotValid = 0;
}

// Makes the current working values the new starting point, so that the next comparison finds only
// later edits. Call it after the last object has been written, not between objects.
void UpdateBase() {
    Work.data.image = Params;
    Base = Work; // a plain copy: it owns nothing
}

// ---- Preview -------------------------------------------------------------------------------
void DrawPlaceholder() {
    if (!Panel)
        return;
    if (HDC dc = GetDC(Panel)) {
        DrawPictureFile(dc, kPlaceholder, kPreviewX, kPreviewY, kImgePreviewSize, kImgePreviewSize);
        ReleaseDC(Panel, dc);
    }
}

// The longer side fills the preview and the shorter one is scaled and centred. A 200 x 100 object
// takes the full width and half the height, with a quarter of the preview size left free above and
// below.
void FitPreview() {
    const int w = std::max<int>(Work.width, 1), h = std::max<int>(Work.height, 1);
    if (w <= h) {
        const int fw = w * kImgePreviewSize / h;
        PreviewRect[0] = (kImgePreviewSize - fw) / 2;
        PreviewRect[1] = 0;
        PreviewRect[2] = fw;
        PreviewRect[3] = kImgePreviewSize;
    } else {
        const int fh = h * kImgePreviewSize / w;
        PreviewRect[0] = 0;
        PreviewRect[1] = (kImgePreviewSize - fh) / 2;
        PreviewRect[2] = kImgePreviewSize;
        PreviewRect[3] = fh;
    }
}

// Whether the working record differs from the base in anything an application copies.
bool WorkDiffersFromBase() {
    // Edits sit in Params until this assignment; without it the comparison would miss changes to
    // crop, bevel and colours.
    Work.data.image = Params;
    return Work.width != Base.width || Work.height != Base.height ||
           Changed(Work.data.image, Base.data.image) || Changed(Work.effects, Base.effects) ||
           Changed(Work.link, Base.link);
}

// The changed parts go to the page at once; a redraw without a change leaves the page alone.
void LiveUpdate() {
    // Each paint of the panel passes through here. Without the comparison a mere repaint would
    // mark the page as modified and draw the canvas again.
    if (!Bound() || !WorkDiffersFromBase())
        return;
    HWND canvas = EditCanvasWindow;
    if (SelectionCount < 2) {
        // The object is invalidated before and after the change, because its size may differ: the
        // first call covers the area it leaves, the second the area it now takes.
        InvalidateObjectHandle(canvas, PanelObject);
        ApplyImagePanelToObject(PanelObject, 1, 1);
        InvalidateObjectHandle(canvas, PanelObject);
    } else {
        // A copy of the rectangle is kept because ApplyImagePanelToSelection updates the selection
        // bounds, and the old area has to be redrawn too.
        RECT before = SelectionRect;
        AddDirtyRect(canvas, &before, 0);
        ApplyImagePanelToSelection(1);
        AddDirtyRect(canvas, &SelectionRect, 0);
    }
}

} // namespace

// ---- Values --------------------------------------------------------------------------------
int SetImgePanelValue(int field, int value) {
    bool changed = false;
    switch (field) {
    case 0: {
        // The bevel may reach half of one side plus 1. The side is picked by the proportions of
        // the loaded picture, or of the object when none is held: with a wide picture on a 200 x
        // 80 object the limit is 80 / 2 + 1 = 41, so 60 becomes 41.
        const int pw = CachedWidth(), ph = CachedHeight();
        const bool wide = pw > 0 && ph > 0 ? pw > ph : Work.width > Work.height;
        const int limit = (wide ? Work.height : Work.width) / 2 + 1;
        value = std::clamp(value, 0, std::max(0, limit));
        changed = Params.bevel.width != value;
        Params.bevel.width = int16_t(value);
        break;
    }
    case 1:
        // The final range for the width, narrower than the limits passed to CreateEditField: 9999
        // ends as 2048 and 5 as 10.
        value = std::clamp(value, 10, 2048);
        changed = Work.width != value;
        Work.width = int16_t(value);
        break;
    case 2:
        value = std::clamp(value, 10, 1536);
        changed = Work.height != value;
        Work.height = int16_t(value);
        break;
    case 3:
        value = std::clamp(value, 0, 255);
        changed = Params.fill.transparency != value;
        Params.fill.transparency = int16_t(value);
        if (Bar)
            SetScrollPos(Bar, SB_CTL, value, TRUE);
        break;
    default:
        return value;
    }
    // KeepTypedText holds for one call: the field keeps the text the author is typing even though
    // the stored value may have been limited, and the flag is used up.
    if (KeepTypedText)
        KeepTypedText = 0;
    else
        WriteEditField(&Fields, field, value);
    if (changed)
        ImgePanelUpdatePreview(Panel);
    return value;
}

// Apply and Cancel are enabled together, the add button only when they are not, since they share
// the foot of the panel. The tooltips are rebuilt last because they are made from the states set
// before.
void SetImgePanelBoundState(int bound) {
    Enabled[kImgeApply] = Tips[kImgeApply - 1] = bound ? 1 : 0;
    Enabled[kImgeCancel] = Tips[kImgeCancel - 1] = bound ? 1 : 0;
    Enabled[kImgeAdd] = Tips[kImgeAdd - 1] = bound ? 0 : 1;
    ImgePanelSyncEffectButtons();
    RebuildTooltips();
}

void ImgePanelSyncButtons() {
    SetImgePanelBoundState(Bound() ? 1 : 0);
}

// ---- Preview -------------------------------------------------------------------------------
int ImgePanelDrawPreview(HDC dc) {
    // A result of 0 tells the caller that nothing usable was drawn, and ImgePanelUpdatePreview
    // then leaves the panel's pixels alone.
    if (!dc || CachedWidth() < 1)
        return 0;
    PatBlt(dc, 0, 0, kImgePreviewSize, kImgePreviewSize, BLACKNESS);
    DrawPictureFile(dc, kPlaceholder, 0, 0, 0, 0);
    FitPreview();
    const int w = std::max<int>(Work.width, 1), h = std::max<int>(Work.height, 1);
    const double s = w <= h ? double(kImgePreviewSize) / h : double(kImgePreviewSize) / w;
    // The bevel is scaled on a copy, so the stored width does not shrink with each drawing. In a
    // preview a quarter of the object's size, a bevel of 20 is drawn as 5.
    BevelRecord bevel = Params.bevel;
    bevel.width = int16_t(int(bevel.width * s));
    // The crop is corrected in Params itself, and before fill is copied, so the drawing starts
    // from edges that lie inside the picture.
    ClampCrop(CachedWidth(), CachedHeight());
    ImageFillRecord fill = Params.fill;
    fill.placement = 0;
    // FitPreview can give a side of 0 for a very thin object; the reduced bitmap needs at least
    // one pixel each way.
    const int outWidth = std::max(PreviewRect[2], 1), outHeight = std::max(PreviewRect[3], 1);
    ImageRecord picture;
    ResetImageRecord(&picture);
    // The renderer works on a copy reduced to the drawn size, so it adjusts only the pixels the
    // preview shows. Trim keyed on the picture's corner needs that corner: when the crop leaves
    // it out, the whole picture is handed over instead.
    const bool keyedOnCorner = fill.trimMode == 1 && (fill.cropLeft != 0 || fill.cropTop != 0);
    if (keyedOnCorner) {
        if (L_CopyBitmap(&picture.bitmap, &Cached.bitmap) != KIT_SUCCESS) {
            FreeImageRecord(&picture);
            return 0;
        }
    } else {
        MemoryDc reduced;
        reduced.Make(dc, outWidth, outHeight);
        if (!reduced.Ready())
            return 0;
        const RECT source{fill.cropLeft, fill.cropTop, fill.cropRight, fill.cropBottom};
        const RECT whole{0, 0, outWidth, outHeight};
        L_PaintDC(reduced.dc, &Cached.bitmap, &source, nullptr, &whole, nullptr, SRCCOPY);
        // GDI wants a bitmap to be out of its device context while its bits are read, so it is
        // deselected before the conversion.
        reduced.Deselect();
        if (L_ConvertFromDDB(reduced.dc, &picture.bitmap, reduced.bitmap, 0) != KIT_SUCCESS) {
            FreeImageRecord(&picture);
            return 0;
        }
        // The reduction has already cut the crop out, so the copy starts at 0, 0. Keeping the old
        // left and top would cut the picture a second time.
        fill.cropLeft = fill.cropTop = 0;
        fill.cropRight = outWidth;
        fill.cropBottom = outHeight;
    }
    const RECT target{PreviewRect[0], PreviewRect[1], PreviewRect[0] + PreviewRect[2] - 1,
                      PreviewRect[1] + PreviewRect[3] - 1};
    const int drawn = DrawImageObject(dc, &target, &fill, &bevel, 0, &picture, 0);
    FreeImageRecord(&picture);
    return drawn;
}

// The common route of edits to the page and the preview: hold the picture, take over a new one,
// carry out a pending reset, correct the crop, update the bound object, then draw. The picture
// comes first because crop and reset need its size. The result is 1 on every path, so it says
// nothing about success.
int ImgePanelUpdatePreview(HWND window) {
    Params.fill.path[sizeof Params.fill.path - 1] = 0;
    if (!Params.fill.path[0])
        return 1;
    bool fresh = false;
    if (!HoldWorkingPicture(&fresh, NewPicture != 0))
        return 1; // the preview keeps what it showed; the new-picture flag stays
    const int pw = CachedWidth(), ph = CachedHeight();
    if (NewPicture && fresh) {
        if (const int frames = ImageRecordFrameCount(&Cached); frames > 1) {
            Params.frameCount = int16_t(std::min(frames, 32767));
            Params.loopCount = 0;
            Params.frameDelay = 0;
            // An entry effect with a non-zero code was set already and is kept.
            if (Work.effects.in.code == 0) {
                InitEffectEntry(&Work.effects.in);
                Work.effects.in.code = -1;
            }
        }
        // A picture not yet on the page takes its own size, so 800 x 600 pixels gives an 800 x 600
        // object. A bound object keeps the size it has on the page.
        if (!Bound()) {
            Work.width = int16_t(std::min(pw, 32767));
            Work.height = int16_t(std::min(ph, 32767));
        }
        // The old crop was measured on the previous picture and means nothing on this one.
        WholeCrop(pw, ph);
        NewPicture = 0;
        ShowValues();
    } else if (NewPicture) {
        // The chosen file was already held, so its crop, size and frame settings stay as edited.
        NewPicture = 0;
    }
    // When the picture does not load, the function has returned before this point and the request
    // stays set for a later call. The reset leaves size, effects and link as they are.
    if (ResetRequested) {
        WholeCrop(pw, ph);
        Params.fill.trimCode = 0;
        Params.fill.trimMode = 0;
        Params.fill.flags = 0;
        Params.fill.intensity = Params.fill.contrast = Params.fill.hue = Params.fill.saturation = 0;
        Params.fill.transparency = 0;
        InitBevelRecord(&Params.bevel);
        ShowValues();
        Params.fill.maskPicture = 0;
        ResetRequested = 0;
        AimTrimPanel(1, Params.fill.trimMode, Params.fill.trimCode);
    }
    ClampCrop(pw, ph);
    LiveUpdate();
    // Without a window the screen's device context serves only as a model for the memory bitmap;
    // the copy to the panel is skipped, but the bound object has been updated by then.
    HDC screen = GetDC(window ? window : 0);
    if (!screen)
        return 1;
    MemoryDc preview;
    preview.Make(screen, kImgePreviewSize, kImgePreviewSize);
    if (preview.Ready() && ImgePanelDrawPreview(preview.dc) && window)
        BitBlt(screen, kPreviewX, kPreviewY, kImgePreviewSize, kImgePreviewSize, preview.dc, 0, 0, SRCCOPY);
    ReleaseDC(window ? window : 0, screen);
    return 1;
}

void ImgePanelRedraw(HWND window) {
    if (!window)
        return;
    if (!Params.fill.path[0])
        DrawPlaceholder();
    else
        ImgePanelUpdatePreview(window);
    DrawFileButton(kCaptionNormal);
    DrawRaisedFrame(window, kPreviewX, kPreviewY, kImgePreviewSize, kImgePreviewSize, 3);
    // The animation popup and the galleries may have changed the effects or their sounds.
    ImgePanelSyncEffectButtons();
    RebuildTooltips();
    // The ids from kImgeInPlay to kImgeOutDelete are left out because ImgePanelDrawSoundButtons
    // draws them.
    for (int id = 1; id <= 13; ++id)
        if (id < kImgeInPlay || id > kImgeOutDelete)
            DrawLook(id, kNormal);
    ImgePanelDrawSoundButtons(window);
    ImgePanelDrawMaskThumb(window);
    ImgePanelDrawEffectThumbs(window);
    ImgePanelDrawEffectValueButtons(window);
    if (ActionText) {
        char text[kLinkActionTextSize] = "";
        FormatLinkActionText(&Work.link, text);
        SetWindowTextA(ActionText, text);
    }
    ShowValues();
}

void DrawImgeWnd(HWND imagePanel) {
    // The canvas may just have filled Work with a shared copy, so the panel takes its own before
    // anything is drawn or edited.
    TakeBinding(false);
    ImgePanelRedraw(imagePanel);
}

void TrimPanelLoadParams(const ImageObjectParams *params) {
    // The forced call looks at the object again even if its handle is the one already loaded.
    // Parameters passed in are accepted only when no object is bound; a bound panel keeps those of
    // its working copy.
    TakeBinding(true);
    if (params && !Bound())
        Params = *params;
    AimTrimPanel(1, Params.fill.trimMode, Params.fill.trimCode);
    if (Panel && IsWindowVisible(Panel))
        ImgePanelRedraw(Panel);
}

// ---- Copying into page objects ---------------------------------------------------------------
void ApplyImagePanelToObject(HGLOBAL object, int mode, int updateBase) {
    {
        LockedBlock<ObjectRecord> o(object);
        if (!o)
            return;
        ApplyToRecord(*o, mode);
    }
    MarkPageChanged();
    // With updateBase at 0 the differences stay in place and can be written to further objects.
    if (updateBase)
        UpdateBase();
}

void ApplyImagePanelToSelection(int mode) {
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        // The selected pictures that belong to the group view in use are changed; the lock may
        // fail, so the pointer is tested before the record is read.
        LockedBlock<ObjectRecord> o(h);
        if (!o || o->kind != ObjectImage || !(o->flags & ObjectSelected) || !(o->groupMask & GroupViewMask))
            continue;
        ApplyToRecord(*o, mode);
    }
    MarkPageChanged();
    UpdateSelectionBounds();
    // Done once, after the loop: after the first object it would make Work and Base equal, and the
    // remaining pictures would get no changes.
    UpdateBase();
}

// ---- Choosing ------------------------------------------------------------------------------
int ImgePanelChoosePicture(HWND window) {
    char path[kPathBufferSize];
    // The dialog starts from the current file, or else from the clipart folder. A folder path that
    // does not fit the buffer is dropped rather than passed on cut short.
    if (Params.fill.path[0])
        std::snprintf(path, sizeof path, "%.*s", int(sizeof Params.fill.path - 1), Params.fill.path);
    else if (std::snprintf(path, sizeof path, "%s\\*.*", ProgramConfig.document.clipartFolder) >=
             int(sizeof path))
        path[0] = 0;
    ImageRecord chosen;
    ResetImageRecord(&chosen);
    OpenImageFileDialog(path, MessageEntry(kMessageOpenPicture), PictureOpenFilterList, kPictureOpenFlags,
                        &chosen);
    // Only the path is kept from the dialog. The picture is loaded again through the cache, which
    // takes over its size and crop in one place.
    FreeImageRecord(&chosen);
    if (!path[0])
        return 0;
    std::snprintf(Params.fill.path, sizeof Params.fill.path, "%s", path);
    // Must be set before ImgePanelUpdatePreview, which otherwise would keep the old picture's crop
    // and stay silent about a failing load.
    NewPicture = 1;
    DrawFileButton(kCaptionNormal);
    ImgePanelUpdatePreview(window);
    return 1;
}

void ImgePanelUseScannedImage() {
    const size_t n = strnlen(ScanFileName, sizeof Params.fill.path - 1);
    std::memcpy(Params.fill.path, ScanFileName, n);
    Params.fill.path[n] = 0;
    NewPicture = 1;
    DrawFileButton(kCaptionNormal);
    ImgePanelUpdatePreview(Panel);
    if (!Panel)
        ReleaseCached(); // no panel to show it: the picture is not held
}

// ---- Apply and Cancel ----------------------------------------------------------------------
namespace {

void AddNewObject() {
    // With the same-as-selected state on and one object selected, the new object takes that
    // object's place and size, and no click is needed. The old object is only deselected, not
    // removed.
    const bool same = SameAsSelected && SelectionCount == 1;
    HGLOBAL selected = same ? FindFirstSelectedObject() : HGLOBAL(0);
    int16_t place[4] = {0, 0, 0, 0};
    if (same) {
        LockedBlock<ObjectRecord> s(selected);
        if (!s)
            return;
        // The selected object already shows this file, so there is nothing to add.
        if (std::strncmp(s->data.image.fill.path, Params.fill.path, sizeof Params.fill.path) == 0)
            return;
        place[0] = s->x;
        place[1] = s->y;
        place[2] = s->width;
        place[3] = s->height;
    }
    HGLOBAL object = CreateObjectRecord(ObjectImage);
    if (!object)
        return;
    ApplyImagePanelToObject(object, 0, 1);
    if (same) {
        {
            // Written after ApplyImagePanelToObject, because mode 0 has just put the working width
            // and height into the object.
            LockedBlock<ObjectRecord> o(object);
            if (o) {
                o->x = place[0];
                o->y = place[1];
                o->width = place[2];
                o->height = place[3];
            }
        }
        DeselectObjectHandle(selected);
        SelectObjectHandle(object);
        HotObject = object;
        // The placement mode is set only to be ended by EndImagePlacement on the next line, since
        // the position is already known.
        ImagePlacementMode = 1;
        EndImagePlacement();
        InvalidateObjectHandle(EditCanvasWindow, object);
        return;
    }
    HotObject = object;
    ImagePlacementMode = 1;
    // The pointer is moved to the middle of the canvas, where the author goes on to place the
    // object. SetCursorPos expects screen coordinates, hence the conversion.
    if (HWND canvas = EditCanvasWindow) {
        RECT r{};
        GetClientRect(canvas, &r);
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(canvas, &centre);
        SetCursorPos(centre.x, centre.y);
    }
}

} // namespace

void ImgePanelApply() {
    ImgePanelStopEffectSounds();
    Params.fill.path[sizeof Params.fill.path - 1] = 0;
    // While an added picture still waits for its click, another Apply is ignored.
    if (ImagePlacementMode || !Params.fill.path[0])
        return;
    if (!Bound()) {
        // A picture that does not load is never added.
        if (!HoldWorkingPicture(nullptr, true))
            return;
        AddNewObject();
        SetImgePanelBoundState(0);
        return;
    }
    // A newly chosen picture that does not load is not written into the objects.
    if (std::strncmp(Params.fill.path, Snapshot.data.image.fill.path, sizeof Params.fill.path) != 0 &&
        !HoldWorkingPicture(nullptr, true))
        return;
    HGLOBAL object = PanelObject;
    if (SelectionCount < 2)
        ApplyImagePanelToObject(object, 1, 1);
    else
        ApplyImagePanelToSelection(1);
    // The undo steps are recorded while the object is still bound, before EndObjectSelection
    // closes the selection.
    RecordPanelApplyUndoSteps(object);
    EndObjectSelection();
    LoadedObject = 0;
    SetImgePanelBoundState(0);
}

void ImgePanelCancel(HWND imagePanel) {
    ImgePanelStopEffectSounds();
    // Work is released and then copied anew from Snapshot, so the two share no data and each can
    // be freed by itself later.
    FreeObjectRecordData(&Work);
    std::memset(&Work, 0, sizeof Work);
    CopyObjectRecord(&Work, &Snapshot);
    // The chain and character links belong to the object on the page; the working copy must not
    // hold them.
    Work.next = 0;
    Work.firstChar = 0;
    Params = Work.data.image;
    if (Bound()) {
        HGLOBAL object = PanelObject;
        InvalidateObjectHandle(EditCanvasWindow, object);
        {
            LockedBlock<ObjectRecord> o(object);
            if (o)
                ReplaceObjectKeepLinks(o.get(), &Work);
        }
        InvalidateObjectHandle(EditCanvasWindow, object);
        // Work now holds the original values and Base the last edited ones, so their differences
        // are the edited fields. With the width changed from 100 to 150, Base has 150 and Work
        // 100, and 100 is written to the selected pictures.
        if (SelectionCount >= 2)
            ApplyImagePanelToSelection(1);
        MarkPageChanged();
        EndObjectSelection();
    }
    LoadedObject = 0;
    SetImgePanelBoundState(0);
    ImgePanelRedraw(imagePanel ? imagePanel : Panel);
    if (HWND trim = PanelWindows[kPanelTrimWnd])
        InvalidateRect(trim, nullptr, FALSE);
}

void ImgePanelDrawAddButton(HWND imagePanel, int state) {
    if (!imagePanel)
        return;
    // The canvas redraws the foot after it opened an object in the panel: a bound panel
    // shows Apply and Cancel there, not the add button.
    SetImgePanelBoundState(Bound() ? 1 : 0);
    if (!Enabled[kImgeAdd]) {
        // The add button's area overlaps Apply and Cancel, so it is handled first and the other
        // two are drawn over it.
        DrawPanelAddButton(imagePanel, &Buttons[kImgeAdd - 1], nullptr);
        DrawLook(kImgeApply, kNormal);
        DrawLook(kImgeCancel, kNormal);
        return;
    }
    // 203 is passed by DrawPress for a held button and 202 by ReleaseButton for the focus look;
    // other values give the normal picture.
    const char *suffix = state == 203 ? "S.BMP" : state == 202 ? "F.BMP" : "N.BMP";
    char name[32];
    std::snprintf(name, sizeof name, "IMGE\\ADIMG%s", suffix);
    DrawPanelAddButton(imagePanel, &Buttons[kImgeAdd - 1], name);
}

// ---- Buttons and window --------------------------------------------------------------------
namespace {

// Switching on needs an unbound panel and one selected picture, whose data replaces the working
// copy. Switching off only clears the flag: the values taken over stay in the panel.
void ToggleSame() {
    if (SameAsSelected) {
        SameAsSelected = 0;
    } else if (!Bound() && SelectionCount == 1) {
        HGLOBAL first = FindFirstSelectedObject();
        LockedBlock<ObjectRecord> o(first);
        if (!o || o->kind != ObjectImage)
            return;
        FreeObjectRecordData(&Work);
        std::memset(&Work, 0, sizeof Work);
        CopyObjectRecord(&Work, o.get());
        Work.next = 0;
        Params = Work.data.image;
        Params.fill.path[sizeof Params.fill.path - 1] = 0;
        Base = Work;
        SameAsSelected = 1;
    } else {
        return;
    }
    ImgePanelRedraw(Panel);
}

void ReleaseButton(int id) {
    switch (id) {
    case kImgeApply:
        // Drawn before the action: applying or cancelling disables this button, and DrawLook skips
        // disabled ones. For kImgeSame the order is reversed, as its look depends on the state
        // that ToggleSame sets.
        DrawLook(id, kFocus);
        ImgePanelApply();
        break;
    case kImgeCancel:
        DrawLook(id, kFocus);
        ImgePanelCancel(Panel);
        break;
    case kImgeAdd:
        ImgePanelDrawAddButton(Panel, 202);
        ImgePanelApply();
        break;
    case kImgeReset:
        DrawLook(id, kFocus);
        ResetRequested = 1;
        ImgePanelRedraw(Panel);
        break;
    case kImgeFileName:
        ImgePanelChoosePicture(Panel);
        break;
    case kImgeBevel:
    case kImgeAdjust:
        DrawLook(id, kFocus);
        ImgePanelEffectClick(id);
        break;
    case kImgeSame:
        ToggleSame();
        DrawLook(id, kFocus);
        break;
    default:
        ImgePanelEffectClick(id);
        break;
    }
}

void DrawPress(int id) {
    // Ids above 19 have no pressed look. A press on the preview starts the picking mode instead,
    // and only when a picture path is set.
    if (id == kImgeAdd)
        ImgePanelDrawAddButton(Panel, 203);
    else if (id >= 1 && id <= 19)
        ShowLook(id, kSelected);
    else if (id == kImgePreview && Params.fill.path[0])
        PendingModes[kPendingImagePick] = 1;
}

int HitPress(int x, int y) {
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kButtonCount);
}
int HitHover(int x, int y) {
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kHoverLast);
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    LastPoint = POINT{x, y};
    const int id = HitPress(x, y);
    Pressed = id;
    LeftPressed = 0;
    if (!id) {
        // A press on no enabled button starts dragging the panel itself.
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
    // The panel takes the focus on a move so that keys reach it, but not while one of its own edit
    // fields has it, which would interrupt typing.
    if (EditFieldIndex(&Fields, focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    // Windows can send a mouse move although the pointer has not moved; such a message must not
    // change any look.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = HitHover(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (keys & MK_LBUTTON) {
        if (IsPendingModeActive()) {
            SetCursor(LoadCursorA(0, IDC_SIZEALL));
        } else if (Pressed && Pressed <= kHoverLast) {
            // A held button is shown raised while the pointer is away from it and pressed again on
            // return. LeftPressed makes sure that each crossing is drawn once.
            if (id != Pressed && !LeftPressed) {
                LeftPressed = 1;
                ShowLook(Pressed, kNormal);
            } else if (id == Pressed && LeftPressed) {
                LeftPressed = 0;
                ShowLook(Pressed, kSelected);
            }
        }
    } else {
        OnHover(window, id);
    }
}

void OnButtonUp(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    EndPlacementModes();
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    if (!EndPanelDrag()) {
        const int id = HitHover(x, y);
        Released = id;
        const int pressed = Pressed;
        // Cleared before the action, which may open a dialog with its own message loop: mouse
        // moves arriving then must not find a button still held.
        Pressed = 0;
        // The action runs only when press and release hit the same button. A release on another
        // one just gives that button the hover look.
        if (pressed && id == pressed) {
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

LRESULT KeyToCanvasOrHelp(UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelKeyToCanvasOrHelp(message, wParam, lParam, kHelpContext);
}

void Paint(HWND window) {
    TakeBinding(false);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    ShowValues();
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    for (const Label &l : kLabels)
        DrawPanelBitmap(dc, l.name, l.x, l.y);
    // The buttons and the preview are drawn over the background after the paint has ended, through
    // device contexts of their own, so they are not limited to the area being repainted.
    EndPaint(window, &ps);
    ImgePanelRedraw(window);
}

LRESULT CALLBACK ImgeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        // While an object is open in another panel this one draws nothing. DefWindowProcA then
        // handles the message and marks the area as valid, so the paint request does not keep
        // coming back.
        if (!PanelObject || PanelObjectPanel == window) {
            Paint(window);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // Erasing is reported as done because Paint covers the whole panel with its texture;
        // erasing first would flicker.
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
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_HSCROLL:
        // The transparency bar and the spin controls can both send this message; the window handle
        // in lParam tells them apart.
        if (Bar && HWND(lParam) == Bar) {
            Scroll(LOWORD(wParam), CanvasPointWord(HIWORD(wParam)));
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
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return KeyToCanvasOrHelp(message, wParam, lParam);
    case WM_DESTROY:
        if (window == Panel) {
            CloseTooltip(Tooltip);
            Tooltip = 0;
            ReleaseCached();
            FreeObjectRecordData(&Work);
            FreeObjectRecordData(&Snapshot);
            // Zeroed after freeing, because CreateImgeWnd frees both records again and must find
            // nothing left in them.
            std::memset(&Work, 0, sizeof Work);
            std::memset(&Snapshot, 0, sizeof Snapshot);
            Panel = 0;
            Bar = 0;
            ActionText = 0;
            ForgetEditFields(&Fields);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CreateControls(HWND window, HINSTANCE instance) {
    Fields = EditFieldSet{};
    Fields.setValue = SetImgePanelValue;
    Fields.helpContext = kHelpContext;
    // Ids of the rows on which the fields sit. Row 23 is missing because it holds the scroll bar,
    // which goes with the fourth field; that field therefore gets zeros for its control id and
    // limits.
    const int fieldIds[kImgeFieldCount] = {20, 21, 22, 24};
    const int limits[3][2] = {{0, 1000}, {1, 9999}, {1, 9999}};
    for (int i = 0; i < kImgeFieldCount; ++i) {
        const ButtonEntry &e = Buttons[fieldIds[i] - 1];
        CreateEditField(&Fields, i, window, instance, e.x, e.y, e.width, e.height, ImgeEditProc,
                        i < 3 ? 100 + i : 0, i < 3 ? limits[i][0] : 0, i < 3 ? limits[i][1] : 0);
    }
    const ButtonEntry &b = Buttons[22];
    Bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, b.x, b.y, b.width, b.height,
                          window, 0, instance, nullptr);
    if (Bar)
        SetScrollRange(Bar, SB_CTL, 0, 255, FALSE);
    const ButtonEntry &t = Buttons[24];
    ActionText = CreateWindowExA(WS_EX_CLIENTEDGE, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_CENTER, t.x,
                                 t.y, t.width, t.height, window, 0, instance, nullptr);
}

} // namespace

// ---- Hooks ---------------------------------------------------------------------------------
HWND ImgePanelWindow() {
    return Panel;
}
HWND ImgePanelField(int field) {
    return field >= 0 && field < kImgeFieldCount ? Fields.fields[field] : 0;
}
HWND ImgePanelSpin(int field) {
    return field >= 0 && field < kImgeFieldCount ? Fields.spins[field] : 0;
}
HWND ImgePanelScrollBar() {
    return Bar;
}
HWND ImgePanelActionTextWindow() {
    return ActionText;
}
int ImgePanelButtonEnabled(int id) {
    return id >= 1 && id <= kButtonCount ? Enabled[id] : 0;
}
// Plays a press and a release without the mouse. Ids above kHoverLast get only the press, and any
// picking mode that it started is cleared before returning.
void ImgePanelClick(int id) {
    if (id < 1 || id > kButtonCount || !Enabled[id])
        return;
    Pressed = id;
    DrawPress(id);
    Pressed = 0;
    if (id <= kHoverLast)
        ReleaseButton(id);
    ClearPendingModes();
}
int ImgePanelWidth() {
    return Work.width;
}
int ImgePanelHeight() {
    return Work.height;
}
void ImgePanelPreviewRect(int out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = PreviewRect[i];
}
int ImgePanelSameAsSelected() {
    return SameAsSelected;
}
const ButtonEntry *ImgePanelButtonRow(int id) {
    return id >= 1 && id <= kButtonCount ? &Buttons[id - 1] : nullptr;
}
void ImgePanelSetButtonEnabled(int id, int enabled) {
    // The tooltips are not rebuilt here, so a caller that changes states has to call
    // ImgePanelRebuildTooltips afterwards.
    if (id >= 1 && id <= kButtonCount)
        Enabled[id] = Tips[id - 1] = enabled ? 1 : 0;
}
void ImgePanelRebuildTooltips() {
    RebuildTooltips();
}
void ImgePanelOwnWorkingCopy() {
    TakeBinding(false);
}
void ImgePanelReleasePictures() {
    ReleaseCached();
    // Forgetting the last report lets a picture that is still missing be reported again.
    ReportedPath[0] = 0;
}

// ---- Window class --------------------------------------------------------------------------
void RegisterImgeWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = ImgeWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "ImgeWnd";
    RegisterClassA(&wc);
}

HWND CreateImgeWnd(HINSTANCE instance, HWND mainWindow) {
    // Data left from an earlier panel is released first. At the first call the records are zeroed
    // globals, so there is nothing to release. Base is only cleared, since its pointers belong to
    // Work.
    FreeObjectRecordData(&Work);
    FreeObjectRecordData(&Snapshot);
    std::memset(&Work, 0, sizeof Work);
    std::memset(&Snapshot, 0, sizeof Snapshot);
    std::memset(&Base, 0, sizeof Base);
    for (int i = 0; i < kButtonCount; ++i) {
        Buttons[i] = ButtonEntry{0, 0, kRows[i].x, kRows[i].y, kRows[i].w, kRows[i].h, 0};
        Enabled[i + 1] = 1;
        // Tips go to ids 1 to 19, the same ones that react to hovering.
        Tips[i] = i <= 18 ? 1 : 0;
    }
    Pressed = Released = Hover = LeftPressed = 0;
    NewPicture = ResetRequested = SameAsSelected = 0;
    LoadedObject = 0;
    // Created without WS_VISIBLE, so the panel stays hidden until it is shown from elsewhere.
    Panel = CreateWindowExA(0, "ImgeWnd", "ImgeWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    // Needs the Buttons rows filled in above, since the controls take their places from them.
    CreateControls(Panel, instance);
    InitEffectSetDefaults(&Work.effects);
    InitObjectLinkRecord(&Work.link);
    Work.kind = ObjectImage;
    // The smallest size that SetImgePanelValue accepts; the first picture chosen while unbound
    // replaces it.
    Work.width = Work.height = 10;
    ReleaseCached();
    ReportedPath[0] = 0;
    InitImageObjectParams(&Params);
    // Params goes into Work and Work into Base, so that the panel starts with no differences to
    // apply.
    Work.data.image = Params;
    Base = Work;
    ImgePanelResetPlayButton(kImgeInPlay);
    ImgePanelResetPlayButton(kImgeOutPlay);
    SetImgeEffectThumbsEnabled(1, 1);
    SetImgePanelBoundState(0);
    return Panel;
}
