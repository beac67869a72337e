// The effect editor ("EfftWnd"): four columns over the page area, each showing one copy of the
// effect-mode page table (or the document defaults past the last page) with its number,
// thumbnail, flow control, background sound, in, act and out effects with their speeds,
// timings and sounds. Edits change only the copies; Apply writes them back, Cancel and Esc drop
// them (pages/effect_mode_pages.cpp).
#include "pages/effect_editor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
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
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/page_effects_strip.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

// Keeps a sliding view of four consecutive records of EffectModePages, starting at EfftFirstPage,
// and turns mouse input on numbered cells into edits of those records. A press is remembered and
// acted on when the button is released over the same cell; ColumnAction then either changes the
// copy at once or opens a strip or popup. Gallery picks arrive later through the EfftSet
// functions, which find their target by EfftClickedCell and the picking flags. Scrolling moves
// EfftFirstPage and redraws, so a cell id belongs to a place on screen and not to a page. LayOut
// must have filled the cell tables before any lookup.
int EfftFirstPage = 0;
// Id of the column cell whose action ran last. It stays set after the action because the gallery
// picks and the timing popup read it to find the record to change.
int EfftClickedCell = 0;
// Set while an in or out pick is awaited; EfftSetEffectFromGallery ignores picks while it is 0.
int EfftPickingEffect = 0;
int EfftPickingAct = 0;
// Id of the effect cell with an open pick, -1 when there is none.
int EfftEffectCellMark = -1;
// One-based number of the page in the column last acted on: EfftFirstPage 3 and column 2 give 6.
int EfftClickedPageNumber = 0;
int EfftToggle = 0;

namespace {

constexpr int kWidth = 730;
constexpr int kHeight = 502;
// Distance between the left edges of neighbouring columns; column 2's cell 9 starts at 2 * 178 +
// 16 = 372.
constexpr int kColumnStep = 178;
constexpr int kColumnCells = kEfftCellsPerColumn;
constexpr int kColumnIds = kEfftColumnCount * kColumnCells; // 92
// Cells 3 and 6 to 23 of a column have tooltips, 1 + 18 = 19. EfftTooltipSlot uses this to fold
// the four columns onto one set of texts.
constexpr int kTooltipsPerColumn = 19;

// The values also index the picture triples below, so their order must match the N, F, S order
// there.
enum Look { kNormal, kHover, kPressed };

// Cells of a column: x from the column's left edge, y, width, height.
struct CellPlace {
    int x, y, width, height;
};
// Local cell n is row n - 1. Cells 1 to 6 are number, thumbnail, flow mode, two number fields and
// sound mode; 7 and 8 play and delete the background sound; 9 to 11 are the in, act and out
// pictures; 12 to 17 alternate speed and timing; 18 to 23 alternate Play and Delete. The
// arithmetic on local numbers relies on this order.
const CellPlace kColumnLayout[kColumnCells] = {
    {17, 15, 60, 25},   {17, 48, 98, 74},   {130, 38, 44, 34},  {130, 75, 44, 22},  {130, 104, 44, 22},
    {14, 130, 44, 34},  {64, 130, 24, 24},  {95, 130, 24, 24},  {16, 207, 59, 45},  {16, 279, 59, 45},
    {16, 351, 59, 45},  {83, 202, 71, 26},  {83, 232, 71, 26},  {83, 273, 71, 26},  {83, 303, 71, 26},
    {83, 344, 71, 26},  {83, 374, 71, 26},  {157, 202, 24, 24}, {157, 236, 24, 24}, {157, 273, 24, 24},
    {157, 307, 24, 24}, {157, 344, 24, 24}, {157, 378, 24, 24},
};
// LayOut gives these places to ids 93 to 96 in turn, so the rows must follow the numbering of the
// scroll bar and button ids.
const CellPlace kLowerLayout[4] = {
    {16, 423, 688, 16}, {351, 459, 120, 30}, {501, 459, 120, 30}, {100, 459, 120, 30}};

const char *const kPlayPictures[3] = {"COMMON\\PLAYN.BMP", "COMMON\\PLAYF.BMP", "COMMON\\PLAYS.BMP"};
const char *const kStopPictures[3] = {"COMMON\\STOPN.BMP", "COMMON\\STOPF.BMP", "COMMON\\STOPS.BMP"};
const char *const kDeletePictures[3] = {"COMMON\\DELEN.BMP", "COMMON\\DELEF.BMP", "COMMON\\DELES.BMP"};
const char *const kApplyPictures[3] = {"COMMON\\APLY1N.BMP", "COMMON\\APLY1F.BMP", "COMMON\\APLY1S.BMP"};
const char *const kCancelPictures[3] = {"COMMON\\CACL1N.BMP", "COMMON\\CACL1F.BMP", "COMMON\\CACL1S.BMP"};
const char *const kTogglePictures[3] = {"COMMON\\000CHANGEN.BMP", "COMMON\\000CHANGEF.BMP",
                                        "COMMON\\000CHANGES.BMP"};
// The flow control panel's and the background sound popup's pictures of a mode (0..3).
const char *const kFlowPictures[4][3] = {
    {"PGCT\\SKIPN.BMP", "PGCT\\SKIPF.BMP", "PGCT\\SKIPS.BMP"},
    {"PGCT\\REPEATN.BMP", "PGCT\\REPEATF.BMP", "PGCT\\REPEATS.BMP"},
    {"PGCT\\JUMPN.BMP", "PGCT\\JUMPF.BMP", "PGCT\\JUMPS.BMP"},
    {"PGCT\\MOVEN.BMP", "PGCT\\MOVEF.BMP", "PGCT\\MOVES.BMP"},
};
// Indexed by backgroundSound.loaded, then by look; ModePicture checks the range first.
const char *const kSoundModePictures[4][3] = {
    {"BSND\\NONEN.BMP", "BSND\\NONEF.BMP", "BSND\\NONES.BMP"},
    {"BSND\\STARTN.BMP", "BSND\\STARTF.BMP", "BSND\\STARTS.BMP"},
    {"BSND\\PAUSEN.BMP", "BSND\\PAUSEF.BMP", "BSND\\PAUSES.BMP"},
    {"BSND\\CONTINUEN.BMP", "BSND\\CONTINUEF.BMP", "BSND\\CONTINUES.BMP"},
};
// Cells of a column with Play and Delete pictures, in EfftRecordEnabling's order.
const int kSoundCells[8] = {7, 8, 18, 19, 20, 21, 22, 23};

// Zero-based: cell id n is entry n - 1, unlike the flag arrays, which are indexed by the id
// itself. Helpers that take the table are therefore passed id - 1.
ButtonEntry Cells[kEfftCellCount];
// Indexed by id (1..96); [0] unused.
int HitFlags[kEfftCellCount + 1];
// Kept apart from HitFlags: a column past the last page has its cells marked as not shown, which
// removes their tooltips, while their hit flags may stay set.
int ShownFlags[kEfftCellCount + 1];
int TooltipFlags[kEfftCellCount + 1];
// The picture triple a cell uses now. For a Play cell it is also state: kStopPictures means its
// sound was started and has not been reported as ended.
const char *const *Pictures[kEfftCellCount + 1];
int StaticShown[kEfftColumnCount][2];
// The text each number field was last given, compared before setting a new one.
char StaticTexts[kEfftColumnCount][2][16];

HWND Editor = 0;
HWND ScrollBar = 0;
HWND Statics[kEfftColumnCount][2] = {};
HWND Tooltip = 0;
// The ids the present tooltip was built for, so that RebuildTooltips can tell whether anything
// changed.
std::array<char, kEfftCellCount + 1> ToolIds{};
// Cell that took the button press, 0 for none; it stays set while the pointer strays off the cell.
int Pressed = 0;
int Hovered = 0;
// 1 while the pointer is off the pressed cell, so the cell is redrawn only when its edge is
// crossed.
int PressedOutside = 0;
POINT LastMove = {-1, -1};
POINT DragAnchor = {0, 0};

// Valid for ids 1 to 92. Id 24 gives (24 - 1) / 23 = 1, the second column, and LocalOf turns it
// into cell 1.
int ColumnOf(int id) {
    return (id - 1) / kColumnCells;
}
int LocalOf(int id) {
    return (id - 1) % kColumnCells + 1;
}
// Inverse of ColumnOf and LocalOf: column 1, cell 9 is 23 + 9 = 32.
int IdOf(int column, int local) {
    return column * kColumnCells + local;
}
const ButtonEntry &Row(int id) {
    return Cells[id - 1];
}

// With 6 pages and EfftFirstPage 3, columns 0 to 2 show indexes 3 to 5, and column 3 would need
// index 6, so it has no page.
bool ColumnHasPage(int column) {
    const int index = EfftFirstPage + column;
    return EffectModePages && index >= 0 && index < EffectModePageCount;
}
// The record to edit, null past the last page. Editing code goes through this and stops on null,
// which keeps the document defaults from being changed by a column that merely displays them.
PageRecord *ColumnCopy(int column) {
    return ColumnHasPage(column) ? &EffectModePages[EfftFirstPage + column] : nullptr;
}
// The record to display; unlike ColumnCopy it falls back to the document defaults and so has a
// result for any column.
const PageRecord &ColumnRecordRef(int column) {
    const PageRecord *copy = ColumnCopy(column);
    return copy ? *copy : DocumentSettings.defaultPage;
}

// Entry 0 is in, 1 is act and any other value is out. A negative speed means that the entry
// follows the document defaults.
int16_t EntrySpeed(const EffectSet &set, int entry) {
    return entry == 0 ? set.in.speed : entry == 1 ? set.active.speed : set.out.speed;
}
// Returns a reference into the set, so freeing or playing the result acts on the record itself and
// not on a copy of it.
SoundRecord &EntrySound(EffectSet &set, int entry) {
    return entry == 0 ? set.in.sound : entry == 1 ? set.active.sound : set.out.sound;
}

bool IsSoundCell(int local) {
    return local == 7 || local == 8 || local >= 18;
}
// Checks the range first because the id can come from a sound notification instead of a hit test.
bool IsPlayCell(int id) {
    if (id < 1 || id > kColumnIds)
        return false;
    const int local = LocalOf(id);
    return local == 7 || local == 18 || local == 20 || local == 22;
}
// Below the columns the ids from Apply upwards are picture buttons; the scroll bar is left out
// because it is a control of its own.
bool IsImageCell(int id) {
    return id > kColumnIds ? id >= kEfftApplyId : IsSoundCell(LocalOf(id));
}

std::string CatalogPath(const char *current, const char *fallback) {
    if (current && current[0])
        return current;
    return std::string(GetSysFolder()) + "\\" + fallback;
}

// ---- Drawing ------------------------------------------------------------------------------------
// Pictures kept at the size they are drawn, each read once: a repaint shows some sixty of them,
// and reading the files again would cost more than all the rest of the paint. A picture that
// cannot be read is remembered as missing and leaves its rectangle as it was.
struct SizedPicture {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    // The bitmap the DC held at first. It has to be selected back before ours is deleted, since
    // GDI does not delete a bitmap that is still selected into a DC.
    HGDIOBJ previous = 0;
    bool found = false;
};
std::map<std::string, SizedPicture> PictureCache;
// The panel's texture, titles and scroll bar frame, drawn once.
SizedPicture Backdrop;

// Undoes MakeSizedPicture in reverse order and copes with one that got only part of the way. The
// reset at the end makes a second call do nothing.
void FreeSizedPicture(SizedPicture &p) {
    if (p.dc && p.previous)
        SelectObject(p.dc, p.previous);
    if (p.bitmap)
        DeleteObject(p.bitmap);
    if (p.dc)
        DeleteDC(p.dc);
    p = SizedPicture{};
}

// Runs when the window is destroyed; with the cache and backdrop empty, the first paint of a new
// window builds them again.
void FreePictureCache() {
    for (auto &entry : PictureCache)
        FreeSizedPicture(entry.second);
    PictureCache.clear();
    FreeSizedPicture(Backdrop);
}

bool MakeSizedPicture(SizedPicture &p, HDC target, int width, int height) {
    p.dc = CreateCompatibleDC(target);
    // Made compatible with the target and not with p.dc: a fresh memory DC holds a one-pixel
    // monochrome bitmap, and a bitmap modelled on it would lose its colours.
    p.bitmap = p.dc ? CreateCompatibleBitmap(target, width, height) : 0;
    if (!p.bitmap)
        return false;
    p.previous = SelectObject(p.dc, p.bitmap);
    return true;
}

void DrawSizedPicture(HDC target, int x, int y, int width, int height, const char *name) {
    if (!target || !name || width < 1 || height < 1)
        return;
    // The size is part of the key, as in "COMMON\PLAYN.BMP|24x24", because one file may be drawn
    // at several sizes and each needs its own scaled bitmap.
    const std::string key = std::string(name) + "|" + std::to_string(width) + "x" + std::to_string(height);
    auto it = PictureCache.find(key);
    if (it == PictureCache.end()) {
        SizedPicture p;
        if (MakeSizedPicture(p, target, width, height))
            p.found = DrawPictureFile(p.dc, name, 0, 0, width, height) != 0;
        // Stored even when loading failed; found then stays false, and later calls skip both the
        // file and the blit.
        it = PictureCache.emplace(key, p).first;
    }
    if (it->second.found)
        BitBlt(target, x, y, width, height, it->second.dc, 0, 0, SRCCOPY);
}

void DrawCellPicture(const ButtonEntry &r, const char *name) {
    HDC dc = Editor ? GetDC(Editor) : 0;
    if (!dc)
        return;
    DrawSizedPicture(dc, r.x, r.y, r.width, r.height, name);
    ReleaseDC(Editor, dc);
}

// Meant for cells 3 and 6 alone: 3 reads the flow mode, the other the background sound mode. Null
// for a mode outside 0 to 3, in which case DrawLook leaves the cell as it is.
const char *ModePicture(int id, int look) {
    const PageRecord &record = ColumnRecordRef(ColumnOf(id));
    const int mode = LocalOf(id) == 3 ? record.flowMode : record.backgroundSound.loaded;
    if (mode < 0 || mode > 3)
        return nullptr;
    return LocalOf(id) == 3 ? kFlowPictures[mode][look] : kSoundModePictures[mode][look];
}

void DrawLabel(int id, int state) {
    char text[64];
    EfftLabelText(id, text, sizeof text);
    DrawCaptionedButton(Editor, Cells, id - 1, text, state, 1);
}

// Draws one cell in the given look, straight to the window. Id 0, the scroll bar and a missing
// window are ignored, so callers can pass Hovered or Pressed without testing them.
void DrawLook(int id, int look) {
    if (!Editor || id < 1 || id > kEfftCellCount || id == kEfftScrollBarId)
        return;
    const ButtonEntry &r = Row(id);
    if (id == kEfftToggleId) {
        // Set, the toggle rests on its S picture and shows N while pressed.
        const int shown = EfftToggle ? (look == kPressed  ? kNormal
                                        : look == kNormal ? kPressed
                                                          : kHover)
                                     : look;
        DrawCellPicture(r, kTogglePictures[shown]);
        return;
    }
    if (IsImageCell(id)) {
        // A disabled Play or Delete cell has been erased to the panel texture; without the hit
        // flag test a later redraw would bring it back.
        if (HitFlags[id] && Pictures[id])
            DrawCellPicture(r, Pictures[id][look]);
        return;
    }
    switch (LocalOf(id)) {
    case 3:
    case 6:
        if (const char *picture = ModePicture(id, look))
            DrawCellPicture(r, picture);
        break;
    // The look of an effect cell is only its frame. The picture inside stays as DrawColumn or
    // RedrawEffectCell left it.
    case 9:
    case 10:
    case 11:
        if (look == kPressed)
            DrawSunkenFrame(Editor, r.x, r.y, r.width, r.height, 3);
        else if (look == kHover)
            DrawHighlightFrame(Editor, r.x, r.y, r.width, r.height, 3);
        else
            DrawRaisedFrame(Editor, r.x, r.y, r.width, r.height, 3);
        break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        DrawLabel(id, look == kPressed ? kCaptionSelected : look == kHover ? kCaptionFocus : kCaptionNormal);
        break;
    default:
        break;
    }
}

// Gives a tool to each cell that both has a tooltip and is shown now.
void RebuildTooltips() {
    if (!Editor)
        return;
    std::array<char, kEfftCellCount + 1> tools{};
    for (int id = 1; id <= kEfftCellCount; ++id)
        tools[size_t(id)] = TooltipFlags[id] && ShownFlags[id];
    // Scrolls and paints end up here; an unchanged set keeps the present tooltip instead of
    // closing and recreating it.
    if (Tooltip && tools == ToolIds)
        return;
    ToolIds = tools;
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Editor);
    if (!Tooltip)
        return;
    for (int id = 1; id <= kEfftCellCount; ++id)
        if (tools[size_t(id)])
            AddBarTool(Tooltip, Editor, Row(id), UINT(id),
                       TooltipSlotText(kTooltipEfft, EfftTooltipSlot(id)));
}

// Changes the hit and shown flags together so that an erased cell can be neither clicked nor given
// a tooltip. With draw false only the flags change, for callers about to repaint.
void SetCellEnabled(int id, int flag, bool draw) {
    HitFlags[id] = ShownFlags[id] = flag ? 1 : 0;
    if (!draw || !Editor)
        return;
    if (flag)
        DrawLook(id, kNormal);
    else
        EraseButtonToPanelTexture(Editor, Cells, id - 1);
}

// Play and Delete of every column by its record; drawn or erased unless a paint follows.
void RefreshEnabling(bool draw) {
    for (int c = 0; c < kEfftColumnCount; ++c) {
        int enabled[8];
        EfftRecordEnabling(&ColumnRecordRef(c), enabled);
        for (int k = 0; k < 8; ++k)
            SetCellEnabled(IdOf(c, kSoundCells[k]), enabled[k], draw);
    }
    // Done once after the loop, since the tooltip depends on the shown flags of all the columns.
    RebuildTooltips();
}

// Flow mode 1 shows both number fields, mode 2 only the second, and the other modes neither.
// EfftStaticShown answers by the same rule.
void RefreshStatics() {
    for (int c = 0; c < kEfftColumnCount; ++c) {
        const PageRecord &record = ColumnRecordRef(c);
        const int mode = record.flowMode;
        StaticShown[c][0] = mode == 1;
        StaticShown[c][1] = mode == 1 || mode == 2;
        for (int k = 0; k < 2; ++k) {
            if (!Statics[c][k])
                continue;
            if (StaticShown[c][k]) {
                char text[16];
                EfftStaticText(c, k, text, sizeof text);
                // Set only when it changed: each new text repaints the control.
                if (std::strcmp(text, StaticTexts[c][k]) != 0) {
                    SetWindowTextA(Statics[c][k], text);
                    std::snprintf(StaticTexts[c][k], sizeof StaticTexts[c][k], "%s", text);
                }
            }
            ShowWindow(Statics[c][k], StaticShown[c][k] ? SW_SHOW : SW_HIDE);
        }
    }
}

// The number counts on past the last page, so a column showing the document defaults is numbered
// as well.
void DrawPageNumber(HDC dc, int column) {
    const ButtonEntry &r = Row(IdOf(column, 1));
    DrawSizedPicture(dc, r.x, r.y, r.width, r.height, "EFFT\\PGNOBK.BMP");
    char number[16];
    const int length = std::snprintf(number, sizeof number, "%d", EfftFirstPage + column + 1);
    SIZE size{};
    GetTextExtentPoint32A(dc, number, length, &size);
    // Centres the text: in the 60 pixel wide cell, a number 16 pixels wide starts 22 pixels in.
    const int x = r.x + (r.width - size.cx) / 2;
    const int y = r.y + (r.height - size.cy) / 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // The black copy, two pixels down and right, is the shadow and has to be drawn before the
    // white one that covers it.
    TextOutA(dc, x + 2, y + 2, number, length);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    TextOutA(dc, x, y, number, length);
}

// Draws the page's stored pixels, or the blank stamp when the column has no page or its memory
// block is missing or too small.
void DrawThumbnail(HDC dc, int column) {
    const ButtonEntry &r = Row(IdOf(column, 2));
    HGLOBAL thumbnail = ColumnHasPage(column) ? EffectModeThumbnail(EfftFirstPage + column) : 0;
    const void *pixels =
        thumbnail && GlobalSize(thumbnail) >= kThumbnailBytes ? GlobalLock(thumbnail) : nullptr;
    if (pixels) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = kThumbnailWidth;
        // A negative height tells GDI that the first row in memory is the top one; a positive
        // height would draw the page upside down.
        bmi.bmiHeader.biHeight = -kThumbnailHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(dc, r.x, r.y, r.width, r.height, 0, 0, kThumbnailWidth, kThumbnailHeight, pixels, &bmi,
                      DIB_RGB_COLORS, SRCCOPY);
        GlobalUnlock(thumbnail);
    } else {
        DrawSizedPicture(dc, r.x, r.y, r.width, r.height, "STAMPW.BMP");
    }
    DrawRaisedFrameOnDc(dc, r.x, r.y, r.width, r.height, 3);
}

// Draws the parts that depend on the record and marks them shown only if the column has a page.
// Cells 7, 8 and 18 to 23 are not touched here: their flags belong to SetCellEnabled, and
// EfftDrawAllColumns draws them afterwards.
void DrawColumn(HDC dc, int column) {
    DrawPageNumber(dc, column);
    DrawThumbnail(dc, column);
    const int shown = ColumnHasPage(column) ? 1 : 0;
    for (int local = 1; local <= 6; ++local)
        ShownFlags[IdOf(column, local)] = shown;
    const PageRecord &record = ColumnRecordRef(column);
    const EffectSet &set = ColumnHasPage(column) ? record.effects : DocumentSettings.defaultPage.effects;
    // Takes positions in the cell table, hence the - 1 on each id.
    DrawEffectSetSlots(Editor, &set, Cells, IdOf(column, 9) - 1, IdOf(column, 10) - 1, IdOf(column, 11) - 1);
    for (int local = 9; local <= 17; ++local) {
        const int id = IdOf(column, local);
        ShownFlags[id] = shown;
        if (local <= 11)
            DrawLook(id, kNormal);
        else
            DrawLabel(id, kCaptionNormal);
    }
}

// Moves the cursor into the strip, 20 pixels below its top and at the x of the click, and then
// confines it there. The move comes first so that the pointer is already at the strip when the
// confinement starts.
void ShowPictureStrip(PanelIndex index, int clickX) {
    HWND strip = PanelWindows[index];
    if (!strip)
        return;
    RECT rect{};
    GetWindowRect(strip, &rect);
    SetCursorPos(clickX, rect.top + 20);
    ConfineCursorToWindow(strip);
}

void SetPlayPictures(int id, const char *const *pictures) {
    Pictures[id] = pictures;
}

// ---- Actions ------------------------------------------------------------------------------------
void FinishEffectMode() {
    EfftEffectCellMark = -1;
    EfftPickingEffect = EfftPickingAct = 0;
    CanvasInputHold = 1;
    ActivatePageTask(1);
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
}

// Sounds are started from records inside the page copies, so they are stopped before the copies
// are written back.
void ApplyEditor() {
    StopAllSounds(1);
    ApplyEffectModePages();
    FinishEffectMode();
}

// Hides the window first, then stops the sounds before the copies they were started from are
// dropped.
void CancelEditor() {
    if (Editor)
        ShowWindow(Editor, SW_HIDE);
    StopAllSounds(1);
    DiscardEffectModePages();
    FinishEffectMode();
}

// One button for start and stop. The picture triple is switched before DrawLook, which reads it,
// and the id goes to the engine with the sound so that its end can be matched to this cell.
void PlayBackgroundSound(int id, PageRecord &copy) {
    if (IsBackgroundSoundRunning()) {
        SetPlayPictures(id, kPlayPictures);
        StopBackgroundSound();
    } else {
        SetPlayPictures(id, kStopPictures);
        PlaySoundLoop(&copy.backgroundSound, SoundNotifyEffectPanel, id);
    }
    // Drawn as hovered because the release that led here happened over this cell.
    DrawLook(id, kHover);
}

// The id is the Delete cell's, so id - 1 is Play and id - 2 the sound mode cell, whose picture is
// redrawn because the record has been emptied.
void DeleteBackgroundSound(int id, PageRecord &copy) {
    Hovered = 0;
    // Stopped before the free, since the loop was started from this very record.
    StopBackgroundSound();
    FreeSound(&copy.backgroundSound);
    SetCellEnabled(id - 1, 0, true);
    SetCellEnabled(id, 0, true);
    DrawLook(id - 2, kNormal);
    RebuildTooltips();
}

// Cells 18, 20 and 22 give entries 0, 1 and 2. With a negative speed the entry follows the
// document defaults, so the default sound is played instead of the page's own.
void PlayEffectSound(int id, PageRecord &copy) {
    const int entry = (LocalOf(id) - 18) / 2;
    EffectSet &set =
        EntrySpeed(copy.effects, entry) < 0 ? DocumentSettings.defaultPage.effects : copy.effects;
    SoundRecord &sound = EntrySound(set, entry);
    if (!sound.loaded)
        return;
    // The engine starts a sound on its next tick: the Stop look counts as playing until then.
    if (Pictures[id] == kStopPictures || IsSoundPlaying(&sound)) {
        SetPlayPictures(id, kPlayPictures);
        StopSound(&sound);
    } else {
        SetPlayPictures(id, kStopPictures);
        PlaySoundOnce(&sound, SoundNotifyEffectPanel, id);
    }
    DrawLook(id, kHover);
}

// Cells 19, 21 and 23 give entries 0, 1 and 2. The sound is taken from the page's own effects
// without looking at the defaults, because EfftRecordEnabling turns Delete off whenever the speed
// is negative.
void DeleteEffectSound(int id, PageRecord &copy) {
    const int entry = (LocalOf(id) - 19) / 2;
    Hovered = 0;
    StopAllSounds(1);
    SoundRecord &sound = EntrySound(copy.effects, entry);
    FreeSound(&sound);
    InitSoundRecord(&sound);
    SetPlayPictures(id - 1, kPlayPictures);
    SetCellEnabled(id - 1, 0, true);
    SetCellEnabled(id, 0, true);
    // Redraws the speed caption of the same entry: entry 1 gives cell 12 + 2 = 14.
    DrawLabel(IdOf(ColumnOf(id), 12 + 2 * entry), kCaptionNormal);
    RebuildTooltips();
}

// Records which cell waits for a pick, brings the pointer to the strip and raises the caller's
// flag. The choice itself comes back through EfftSetEffectFromGallery or EfftSetActFromGallery.
void OpenPick(int id, PanelIndex strip, int *flag) {
    EfftEffectCellMark = id;
    POINT p{};
    GetCursorPos(&p);
    ShowPictureStrip(strip, p.x);
    *flag = 1;
}

// Carries out a completed click on a column cell. A column without a page gets no action, so the
// cases below can rely on copy.
void ColumnAction(int id) {
    const int column = ColumnOf(id);
    const int local = LocalOf(id);
    EfftClickedPageNumber = EfftFirstPage + column + 1;
    PageRecord *copy = ColumnCopy(column);
    if (!copy)
        return;
    // Must be set before the switch: EfftOpenTimingPopup takes no argument and reads the cell from
    // here.
    EfftClickedCell = id;
    switch (local) {
    case 3:
        EfftOpenFlowPanel(column);
        break;
    case 6:
        ShowBsndWnd();
        break;
    case 7:
        PlayBackgroundSound(id, *copy);
        break;
    case 8:
        DeleteBackgroundSound(id, *copy);
        break;
    case 9:
    case 11:
        // In and out share one strip and one flag; the clicked cell decides later which of the two
        // codes is stored.
        OpenPick(id, kPanelEshdWnd, &EfftPickingEffect);
        break;
    case 10:
        OpenPick(id, kPanelPgtpWnd, &EfftPickingAct);
        break;
    case 12:
    case 14:
    case 16:
        PopupOwnerPanel = Editor;
        EfftOpenSpeedPopup(id);
        break;
    case 13:
    case 15:
    case 17:
        PopupOwnerPanel = Editor;
        EfftOpenTimingPopup();
        break;
    case 18:
    case 20:
    case 22:
        PlayEffectSound(id, *copy);
        break;
    case 19:
    case 21:
    case 23:
        DeleteEffectSound(id, *copy);
        break;
    default:
        break;
    }
}

// The first four bytes of the page type catalogue, added to a pick's number to form the stored
// code: base 100 and number 5 give 105. An unreadable file gives 0, and the number is then stored
// unchanged.
uint32_t PageTypeBase() {
    uint32_t base = 0;
    const std::string path = CatalogPath(PageTypeCatalogPath, "SYSTEM0.EFT");
    return ReadFileFirstDword(&base, path.c_str()) ? base : 0;
}

// Shows the code just stored in the copy. The frame is drawn last because the picture fills the
// whole cell and would cover it.
void RedrawEffectCell(int id) {
    const PageRecord *copy = ColumnCopy(ColumnOf(id));
    if (!copy || !Editor)
        return;
    const ButtonEntry &r = Row(id);
    const int local = LocalOf(id);
    if (local == 10)
        DrawPageTypeThumbnail(Editor, copy->effects.active.code, r.x, r.y, r.width, r.height);
    else
        DrawEffectCodeThumb(Editor, local == 9 ? copy->effects.in.code : copy->effects.out.code, &r);
    DrawRaisedFrame(Editor, r.x, r.y, r.width, r.height, 3);
}

// A picture dragged out of a strip and let go over an effect cell of a page. true when taken.
bool TakeStripDrop(int hit) {
    // A drop outside the columns is refused; false lets OnButtonUp handle the release as an
    // ordinary click.
    if (hit < 1 || hit > kColumnIds)
        return false;
    PageRecord *copy = ColumnCopy(ColumnOf(hit));
    const int local = LocalOf(hit);
    if (!copy)
        return false;
    // The pending mode tells which strip the drag came from: effect pictures fit only the in and
    // out cells, page types only the act cell.
    if (PendingModes[kPendingEffectPreset] && (local == 9 || local == 11)) {
        const int16_t code = PgefPickedEffectCode(EshdWndPictureMode, EshdDraggedSlot);
        (local == 9 ? copy->effects.in.code : copy->effects.out.code) = code;
        RedrawEffectCell(hit);
        EfftPickingEffect = 0;
        EfftEffectCellMark = -1;
        return true;
    }
    if (PendingModes[kPendingPageTemplate] && local == 10) {
        copy->effects.active.code = static_cast<int16_t>(PgtpDraggedSlot + int(PageTypeBase()));
        RedrawEffectCell(hit);
        return true;
    }
    return false;
}

// ---- Mouse ----------------------------------------------------------------------------------------
int HitCell(int x, int y) {
    return HitTestEnabledButtons(Cells, HitFlags, x, y, kEfftCellCount);
}

// Restores the old cell before lighting the new one, then takes or gives up the panel hover to
// match. Returning early on the same id avoids a redraw for each mouse move inside a cell.
void SetHover(int id) {
    if (id == Hovered)
        return;
    if (Hovered)
        DrawLook(Hovered, kNormal);
    if (id)
        DrawLook(id, kHover);
    Hovered = id;
    if (id)
        TakePanelHover(Editor);
    else if (Editor)
        ReleasePanelHover(Editor);
}

// Lets the user back out of a click: off the cell it returns to its normal look, and coming back
// presses it again. Pressed itself is kept, so the release still knows where the press began.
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

void OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    // The signed cast matters while the mouse is captured: left of the window x is negative, and
    // 0xFFF6 must read as -10 and not 65526.
    const int x = static_cast<int16_t>(LOWORD(lParam));
    const int y = static_cast<int16_t>(HIWORD(lParam));
    // Windows can send a move message without any movement; such repeats are dropped before they
    // touch focus, drag or hover.
    if (x == LastMove.x && y == LastMove.y)
        return;
    LastMove = {x, y};
    // Keyboard focus is taken on movement so that Esc reaches this window.
    if (GetFocus() != window)
        SetFocus(window);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    const int hit = HitCell(x, y);
    // Only the left button held alone tracks a press, and only a free mouse changes the hover;
    // other button combinations leave the looks alone.
    if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON)
        TrackPress(hit);
    else if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
        SetHover(hit);
}

void OnButtonDown(HWND window, int x, int y) {
    const int hit = HitCell(x, y);
    if (!hit) {
        Pressed = 0;
        // A press that hits no enabled cell takes hold of the panel itself and starts dragging it.
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    EfftPressCell(hit);
    // EfftPressCell may refuse the press. Capture is taken only when it was accepted, so that the
    // release arrives even outside the window.
    if (Pressed)
        SetCapture(window);
}

void OnButtonUp(HWND window, int x, int y) {
    if (GetCapture() == window)
        ReleaseCapture();
    // The end of a panel drag is not a click, so it must not reach the cells below.
    if (EndPanelDrag())
        return;
    const int hit = HitCell(x, y);
    // Tried before the normal release, which would see a cell that was never pressed and merely
    // hover it.
    if (TakeStripDrop(hit)) {
        Pressed = PressedOutside = 0;
        ClearPendingModes();
        return;
    }
    EfftReleaseCell(hit);
}

// Brings flags and number fields up to date, copies the prepared backdrop and then draws the cells
// over it. The flags are refreshed without drawing because the backdrop would cover the result.
void PaintEditor(HWND window) {
    RefreshEnabling(false);
    RefreshStatics();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!Backdrop.dc && MakeSizedPicture(Backdrop, dc, kWidth, kHeight)) {
        PaintPanelTextureBackground(window, Backdrop.dc, kWidth, kHeight);
        for (int c = 0; c < kEfftColumnCount; ++c) {
            const int x0 = kColumnStep * c;
            DrawPanelBitmap(Backdrop.dc, "EFFT\\INTT.BMP", x0 + 14, 179);
            DrawPanelBitmap(Backdrop.dc, "EFFT\\ACTT.BMP", x0 + 22, 255);
            DrawPanelBitmap(Backdrop.dc, "EFFT\\OUTT.BMP", x0 + 21, 326);
        }
        const ButtonEntry &bar = Row(kEfftScrollBarId);
        DrawRaisedFrameOnDc(Backdrop.dc, bar.x, bar.y, bar.width, bar.height, 1);
        Backdrop.found = true;
    }
    if (Backdrop.found)
        BitBlt(dc, 0, 0, kWidth, kHeight, Backdrop.dc, 0, 0, SRCCOPY);
    EndPaint(window, &ps);
    // Comes after EndPaint: it draws through window DCs of its own, which are not clipped to the
    // invalid region as the paint DC is.
    EfftDrawAllColumns();
}

// Fills the cell table and resets flags, pictures and press state. It uses no window, which lets
// it run at program start and again on WM_CREATE.
void LayOut() {
    for (int c = 0; c < kEfftColumnCount; ++c)
        for (int local = 1; local <= kColumnCells; ++local) {
            const CellPlace &p = kColumnLayout[local - 1];
            // Column 1, cell 9 has id 32, goes to index 31 and gets x = 178 + 16 = 194.
            Cells[IdOf(c, local) - 1] = ButtonEntry{0, 0, kColumnStep * c + p.x, p.y, p.width, p.height, 0};
        }
    for (int k = 0; k < 4; ++k) {
        const CellPlace &p = kLowerLayout[k];
        Cells[kColumnIds + k] = ButtonEntry{0, 0, p.x, p.y, p.width, p.height, 0};
    }
    int flagged = 0;
    for (int id = 1; id <= kEfftCellCount; ++id) {
        // Everything but the scroll bar starts enabled; RefreshEnabling later narrows the Play and
        // Delete cells by their records.
        HitFlags[id] = id != kEfftScrollBarId;
        // Column cells start as not shown until the first draw finds out whether their column has
        // a page.
        ShownFlags[id] = id > kColumnIds && id != kEfftScrollBarId;
        const int local = LocalOf(id);
        TooltipFlags[id] =
            id <= kColumnIds ? (local == 3 || local >= 6) : (id == kEfftApplyId || id == kEfftCancelId);
        flagged += TooltipFlags[id];
        Pictures[id] = nullptr;
        if (id <= kColumnIds && IsSoundCell(local))
            Pictures[id] =
                (local == 7 || local == 18 || local == 20 || local == 22) ? kPlayPictures : kDeletePictures;
    }
    Pictures[kEfftApplyId] = kApplyPictures;
    Pictures[kEfftCancelId] = kCancelPictures;
    Pictures[kEfftToggleId] = kTogglePictures;
    Pressed = Hovered = PressedOutside = 0;
    ToolIds = {};
    (void)flagged;
}
// The table and flags hold from the start: an end notification may come before the window.
const bool LaidOut = (LayOut(), true);

// Number fields are created without WS_VISIBLE over cells 4 and 5, and RefreshStatics shows them
// when the flow mode calls for it.
void CreateChildren(HWND window) {
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    const ButtonEntry &bar = Row(kEfftScrollBarId);
    ScrollBar =
        CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, bar.x, bar.y, bar.width,
                        bar.height, window, HMENU(INT_PTR(kEfftScrollBarId)), instance, nullptr);
    for (int c = 0; c < kEfftColumnCount; ++c)
        for (int k = 0; k < 2; ++k) {
            const ButtonEntry &r = Row(IdOf(c, 4 + k));
            Statics[c][k] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_STATICA, "0", WS_CHILD | SS_CENTER, r.x, r.y,
                                            r.width, r.height, window, 0, instance, nullptr);
            StaticShown[c][k] = 0;
            // Matches the "0" the control was created with, so the comparison in RefreshStatics is
            // right from the first call.
            std::snprintf(StaticTexts[c][k], sizeof StaticTexts[c][k], "0");
        }
}

LRESULT CALLBACK EfftWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Set before the children and the tooltip are made, because RebuildTooltips does nothing
        // while Editor is 0.
        Editor = window;
        LayOut();
        CreateChildren(window);
        RebuildTooltips();
        return 0;
    case WM_DESTROY:
        // Shared state is cleared only if it belongs to the window being destroyed. Setting the
        // handles to 0 makes later drawing calls return early.
        if (window == Editor) {
            if (PanelHoverWindow() == window)
                ReleasePanelHover(window);
            CloseTooltip(Tooltip);
            Tooltip = 0;
            Editor = ScrollBar = 0;
            std::memset(Statics, 0, sizeof Statics);
            FreePictureCache();
        }
        break;
    case WM_PAINT:
        PaintEditor(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since the paint covers the whole client area with the
        // backdrop; erasing first would only flicker.
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            CancelEditor();
            return 0;
        }
        break;
    case WM_HSCROLL:
        // The thumb position comes in the upper 16 bits of wParam and is meaningful only for the
        // thumb codes.
        EfftScroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
        return 0;
    case WM_MOUSEMOVE:
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnMouseMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnButtonDown(window, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnButtonUp(window, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_KILLFOCUS:
        SetHover(0);
        break;
    case kPanelHoverEnd:
        // Clears the hover directly instead of through SetHover(0), which would also call
        // ReleasePanelHover.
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

} // namespace

// ---- Window ----------------------------------------------------------------------------------------
void RegisterEfftWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = EfftWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "EfftWnd";
    RegisterClassA(&wc);
}

HWND CreateEfftWnd(HINSTANCE instance, HWND mainWindow) {
    // Created hidden, as WS_VISIBLE is absent. The size has to agree with the backdrop and the
    // cell layout.
    return CreateWindowExA(0, "EfftWnd", "EfftWnd", WS_CHILD | WS_CLIPSIBLINGS, 0, 146, kWidth, kHeight,
                           mainWindow, 0, instance, nullptr);
}

// Zero-based like Cells: cell id n is entry n - 1.
const ButtonEntry *EfftCellTable = Cells;

HWND EfftWindow() {
    return Editor;
}

// ---- Scrolling -------------------------------------------------------------------------------------
int EfftScrollMaximum() {
    const int count = EffectModePageCount;
    int maximum = std::max(count - 4, 0);
    // When the current page number is one past the last page there is one step more. With 10 pages
    // the maximum becomes 7, and the last column shows the document defaults.
    if (count != 0 && CurrentPageNumber == count + 1)
        maximum++;
    return maximum;
}

void EfftSetScrollRange() {
    if (ScrollBar)
        SetScrollRange(ScrollBar, SB_CTL, 0, EfftScrollMaximum(), TRUE);
}

// Works out the new first page without moving there. With 10 pages, a line right from 3 gives 4,
// while from 5 it gives the maximum, since 6 is not below 10 - 4. Page steps are 3, which keeps
// one column in view.
int EfftScrollTarget(UINT code, int thumb) {
    const int count = EffectModePageCount;
    const int first = EfftFirstPage;
    const int maximum = EfftScrollMaximum();
    switch (code) {
    case SB_LINELEFT:
        return std::max(first - 1, 0);
    case SB_LINERIGHT:
        return first + 1 < count - 4 ? first + 1 : maximum;
    case SB_PAGELEFT:
        return std::max(first - 3, 0);
    case SB_PAGERIGHT:
        return first + 3 < count - 4 ? first + 3 : maximum;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return thumb;
    default:
        return first;
    }
}

void EfftScroll(UINT code, int thumb) {
    // Sent when the user lets go of the bar; the position has already been handled by the codes
    // before it.
    if (code == SB_ENDSCROLL)
        return;
    EfftFirstPage = EfftScrollTarget(code, thumb);
    // Has to precede the drawing: it erases Play and Delete cells that the newly shown records do
    // not have, while EfftDrawAllColumns only draws enabled ones.
    RefreshEnabling(true);
    EfftDrawAllColumns();
}

// ---- Columns -----------------------------------------------------------------------------------------
void EfftDrawAllColumns() {
    EfftSetScrollRange();
    if (ScrollBar)
        SetScrollPos(ScrollBar, SB_CTL, EfftFirstPage, TRUE);
    if (!Editor)
        return;
    HDC dc = GetDC(Editor);
    for (int c = 0; c < kEfftColumnCount; ++c)
        DrawColumn(dc, c);
    ReleaseDC(Editor, dc);
    for (int id = 1; id <= kEfftCellCount; ++id) {
        const bool modeCell = id <= kColumnIds && (LocalOf(id) == 3 || LocalOf(id) == 6);
        // Draws what DrawColumn leaves out: the mode cells, Play and Delete, and the buttons below
        // the columns.
        if ((modeCell || IsImageCell(id)) && HitFlags[id])
            DrawLook(id, kNormal);
    }
    RefreshStatics();
    RebuildTooltips();
}

// Redraws after a change of flow mode; the number fields follow because the mode decides which of
// them are visible.
void EfftRedrawFlowCells() {
    for (int c = 0; c < kEfftColumnCount; ++c)
        DrawLook(IdOf(c, 3), kNormal);
    RefreshStatics();
}

// Null only for a column outside the view; a column past the last page returns the document
// defaults.
const PageRecord *EfftColumnRecord(int column) {
    if (column < 0 || column >= kEfftColumnCount)
        return nullptr;
    return &ColumnRecordRef(column);
}

// Fills Play and Delete pairs: background first, then in, act and out. An entry with its own speed
// enables both cells if its sound is loaded. With a negative speed, Play follows the default sound
// and Delete is off: in speed -1 with a default in sound gives enabled[2] = 1 and enabled[3] = 0.
void EfftRecordEnabling(const PageRecord *record, int enabled[8]) {
    if (!record || !enabled)
        return;
    // Play and Delete of the background sound are offered in the start mode only, not in the other
    // modes.
    const int background = record->backgroundSound.loaded == BackgroundSoundStart;
    enabled[0] = enabled[1] = background;
    EffectSet &defaults = DocumentSettings.defaultPage.effects;
    // The cast is needed only because EntrySound returns a writable reference; nothing is written
    // through it here.
    EffectSet &own = const_cast<EffectSet &>(record->effects);
    for (int entry = 0; entry < 3; ++entry) {
        if (EntrySpeed(own, entry) >= 0) {
            enabled[2 + 2 * entry] = enabled[3 + 2 * entry] = EntrySound(own, entry).loaded != 0;
        } else {
            enabled[2 + 2 * entry] = EntrySound(defaults, entry).loaded != 0;
            enabled[3 + 2 * entry] = 0;
        }
    }
}

// The text is made empty first, so a cell without a caption yields "" and not old contents.
void EfftLabelText(int id, char *text, size_t size) {
    if (!text || size == 0)
        return;
    text[0] = 0;
    if (id < 1 || id > kColumnIds)
        return;
    const int local = LocalOf(id);
    if (local < 12 || local > 17)
        return;
    const PageRecord &record = ColumnRecordRef(ColumnOf(id));
    // Speed and timing of one entry share a number: cells 14 and 15 both give 1, act. Even cells
    // are speeds, odd ones timings.
    const int entry = (local - 12) / 2;
    if (local % 2 == 0) {
        const int speed = EntrySpeed(record.effects, entry);
        if (speed >= 0)
            std::snprintf(text, size, "%d", speed);
        else
            std::snprintf(text, size, "Default");
    } else {
        FormatTimingMode(&record.timing[entry], text, size);
    }
}

int EfftStaticShown(int column, int which) {
    if (column < 0 || column >= kEfftColumnCount || which < 0 || which > 1)
        return 0;
    const int mode = ColumnRecordRef(column).flowMode;
    return which == 0 ? mode == 1 : (mode == 1 || mode == 2);
}

void EfftStaticText(int column, int which, char *text, size_t size) {
    if (!text || size == 0)
        return;
    text[0] = 0;
    if (column < 0 || column >= kEfftColumnCount || which < 0 || which > 1)
        return;
    const PageRecord &record = ColumnRecordRef(column);
    // The values are printed as signed 16-bit numbers, so 0xFFFF shows as -1.
    std::snprintf(text, size, "%d",
                  which == 0 ? int(int16_t(record.flowJumpPage)) : int(int16_t(record.flowPageNumber)));
}

// ---- Flags -------------------------------------------------------------------------------------------
int EfftHitFlag(int id) {
    return id >= 1 && id <= kEfftCellCount ? HitFlags[id] : -1;
}
int EfftShownFlag(int id) {
    return id >= 1 && id <= kEfftCellCount ? ShownFlags[id] : -1;
}
int EfftTooltipFlag(int id) {
    return id >= 1 && id <= kEfftCellCount ? TooltipFlags[id] : -1;
}

// Counts the cells with tooltips before this one and folds the count by column. Cell 3 gives 0,
// and id 26, the same cell one column on, has 19 before it and gives 0 again.
int EfftTooltipSlot(int id) {
    if (id < 1 || id > kEfftCellCount || !TooltipFlags[id])
        return -1;
    // Apply and Cancel are answered before the count, which would fold them back onto a column's
    // texts: 76 flagged cells come before them, and 76 % 19 is 0.
    if (id == kEfftApplyId)
        return 19;
    if (id == kEfftCancelId)
        return 20;
    int before = 0;
    for (int k = 1; k < id; ++k)
        before += TooltipFlags[k];
    return before % kTooltipsPerColumn;
}

// For a Play cell this follows its state: the Stop picture is returned while its sound counts as
// playing.
const char *EfftCellPicture(int id) {
    return id >= 1 && id <= kEfftCellCount && IsImageCell(id) && Pictures[id] ? Pictures[id][0] : nullptr;
}

const ButtonEntry *EfftCellRow(int id) {
    return id >= 1 && id <= kEfftCellCount ? &Cells[id - 1] : nullptr;
}

// ---- Press and release -------------------------------------------------------------------------------
void EfftPressCell(int id) {
    if (id < 1 || id > kEfftCellCount || !HitFlags[id])
        return;
    // Cells of a column past the last page may still be hit; refusing the press here keeps the
    // document defaults out of reach and the mouse uncaptured.
    if (id <= kColumnIds && !ColumnHasPage(ColumnOf(id))) {
        Pressed = 0;
        return;
    }
    Pressed = id;
    PressedOutside = 0;
    DrawLook(id, kPressed);
}

// A click counts only if press and release fall on the same cell. Otherwise the pressed cell goes
// back to normal and the one under the pointer is shown as hovered.
void EfftReleaseCell(int id) {
    const int pressed = Pressed;
    // Cleared before the action runs, so the press is over even if the action opens a popup or
    // closes the editor.
    Pressed = 0;
    PressedOutside = 0;
    if (id != pressed || id == 0) {
        if (pressed && pressed != id)
            DrawLook(pressed, kNormal);
        if (id)
            DrawLook(id, kHover);
        Hovered = id;
        return;
    }
    // A new click abandons a pick still being awaited. This has to come before ColumnAction, which
    // may raise one of the flags again.
    EfftPickingEffect = EfftPickingAct = 0;
    if (id <= kColumnIds) {
        ColumnAction(id);
    } else if (id == kEfftApplyId) {
        ApplyEditor();
    } else if (id == kEfftCancelId) {
        CancelEditor();
    } else if (id == kEfftToggleId) {
        EfftToggle = !EfftToggle;
        DrawLook(id, kNormal);
    }
}

// ---- Picks and popups ---------------------------------------------------------------------------------
void EfftSetEffectFromGallery(HWND, int number) {
    // The strip may report a pick that this editor did not ask for; without the flag it would
    // overwrite the cell clicked last.
    if (!EfftPickingEffect)
        return;
    const int id = EfftClickedCell;
    if (id < 1 || id > kColumnIds)
        return;
    PageRecord *copy = ColumnCopy(ColumnOf(id));
    const int local = LocalOf(id);
    if (!copy || (local != 9 && local != 11))
        return;
    const int16_t code = PgefPickedEffectCode(EshdWndPictureMode, number);
    (local == 9 ? copy->effects.in.code : copy->effects.out.code) = code;
    RedrawEffectCell(id);
    EfftEffectCellMark = -1;
    EfftPickingEffect = 0;
}

// Counterpart for the act cell. The number from the strip is turned into a stored code by adding
// the catalogue base, just as for a dropped picture.
void EfftSetActFromGallery(int number) {
    if (!EfftPickingAct)
        return;
    const int id = EfftClickedCell;
    if (id < 1 || id > kColumnIds || LocalOf(id) != 10)
        return;
    PageRecord *copy = ColumnCopy(ColumnOf(id));
    if (!copy)
        return;
    copy->effects.active.code = static_cast<int16_t>(number + int(PageTypeBase()));
    RedrawEffectCell(id);
    EfftEffectCellMark = -1;
    EfftPickingAct = 0;
}

// Hands the popup a pointer to the page copy's own timing. Cells 13, 15 and 17 give entries 0, 1
// and 2.
void EfftOpenTimingPopup() {
    const int id = EfftClickedCell;
    if (id < 1 || id > kColumnIds)
        return;
    const int local = LocalOf(id);
    PageRecord *copy = ColumnCopy(ColumnOf(id));
    if (!copy || (local != 13 && local != 15 && local != 17))
        return;
    const ButtonEntry &r = Row(id);
    OpenTimingPopup(&copy->timing[(local - 13) / 2], kTimingRecordBytes, Editor, kTimingOwnerEffectEditor,
                    r.x + 80, r.y + 25);
}

// Puts back the timing held in the popup's snapshot. The owner test is needed because the popup's
// state is shared, and the target could belong to another panel; the size test limits the copy to
// one timing record.
void EfftRestoreTiming() {
    if (TimingPopupOwner == kTimingOwnerEffectEditor && TimingPopupTarget &&
        TimingPopupTargetSize <= kTimingRecordBytes)
        std::memcpy(TimingPopupTarget, TimingPopupSnapshot, TimingPopupTargetSize);
}

// Takes the cell as an argument, unlike the timing popup, and passes the whole effect set with the
// entry to edit.
void EfftOpenSpeedPopup(int cell) {
    if (cell < 1 || cell > kColumnIds)
        return;
    const int local = LocalOf(cell);
    PageRecord *copy = ColumnCopy(ColumnOf(cell));
    if (!copy || (local != 12 && local != 14 && local != 16))
        return;
    const ButtonEntry &r = Row(cell);
    const int entry = local == 12 ? kEspdIn : local == 14 ? kEspdAct : kEspdOut;
    OpenEffectSpeedPopup(&copy->effects, entry, POINT{r.x + 45, r.y - 30}, POINT{r.x + 45, r.y});
}

void EfftOpenFlowPanel(int column) {
    PageRecord *copy = ColumnCopy(column);
    if (!copy)
        return;
    const ButtonEntry &r = Row(IdOf(column, 3));
    // The panel is a child of the main window: the cell's place in the editor is moved there.
    POINT p{r.x, r.y - 15};
    if (Editor)
        MapWindowPoints(Editor, GetParent(Editor), &p, 1);
    OpenPgctWnd(copy, EfftFirstPage + column + 1, p.x, p.y);
}

// ---- Sounds and the toggle ------------------------------------------------------------------------------
void EfftPanelSoundEnded(int button) {
    if (!IsPlayCell(button))
        return;
    SetPlayPictures(button, kPlayPictures);
    if (HitFlags[button])
        DrawLook(button, kNormal);
}

void ResetEffectEditorToggle() {
    EfftToggle = 0;
    // The state is cleared in any case, but drawing waits for a visible window; a hidden one draws
    // the button from EfftToggle when it is next painted.
    if (Editor && IsWindowVisible(Editor))
        DrawLook(kEfftToggleId, kNormal);
}
