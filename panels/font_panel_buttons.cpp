// The text panel's buttons: their table and looks (style variants, link, follow pick, sound,
// Apply/Cancel, font name, fill swatches, effect cells), hover and press tracking, and what a
// release does, including the openers of the colour, texture and character-map panels.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/document/record_ops.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "panels/color_panel.h"
#include "panels/effect_buttons.h"
#include "panels/font_panel.h"
#include "panels/texture_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/picture_renderer.h"
#include "render/region_fill.h"

namespace {

// Entries of stems past count are null. FontStyleStem clamps to count - 1, so a lookup stays
// within the filled ones.
struct StyleVariants {
    int count;
    const char *stems[8];
};
// Rows follow the style button ids, row id - 1, and a stem's place in its row is the 0-based value
// that FontPanelStyleValue gives. Reordering the stems would therefore change which picture a
// stored value shows.
const StyleVariants kStyles[6] = {
    {8,
     {"FONT\\FACE1", "FONT\\FACE2", "FONT\\FACE3", "FONT\\FACE4", "FONT\\FACE5", "FONT\\FACE6", "FONT\\FACE7",
      "FONT\\FACE8"}},
    {2, {"FONT\\EDGE1", "FONT\\EDGE2"}},
    {4, {"FONT\\SHAD1", "FONT\\SHAD2", "FONT\\SHAD3", "FONT\\SHAD4"}},
    {3, {"FONT\\BEVL1", "FONT\\BEVL2", "FONT\\BEVL3"}},
    {4, {"FONT\\NONE", "FONT\\LEFT", "FONT\\CNTR", "FONT\\RIGT"}},
    {2, {"FONT\\CTMODE", "FONT\\STMODE"}},
};

struct Rect {
    int x, y, w, h;
};
// Entry id - 1 belongs to the button with that id, so the order must match FontPanelButton. The
// add button (x 83 to 203) overlaps Apply (18 to 138) and Cancel (148 to 268) on the same row, so
// FontPanelDrawButtons draws either the one or the other two.
const Rect kRects[kFontButtonCount] = {
    {117, 175, 44, 34}, {117, 220, 44, 34}, {117, 265, 44, 34}, {161, 308, 44, 34}, {161, 351, 44, 34},
    {87, 395, 180, 30}, {87, 435, 44, 34},  {216, 435, 44, 34}, {180, 180, 90, 30}, {78, 560, 24, 24},
    {112, 560, 24, 24}, {219, 560, 24, 24}, {253, 560, 24, 24}, {18, 606, 120, 30}, {148, 606, 120, 30},
    {83, 606, 120, 30}, {18, 139, 250, 26}, {77, 178, 28, 28},  {77, 223, 28, 28},  {77, 268, 28, 28},
    {12, 534, 59, 45},  {152, 534, 59, 45}, {77, 531, 61, 26},  {217, 531, 61, 26}, {218, 28, 50, 22},
    {218, 60, 50, 22},  {218, 92, 50, 22},  {224, 227, 44, 22}, {174, 277, 44, 22}, {224, 277, 44, 22},
    {87, 314, 53, 22},  {87, 357, 53, 22},  {147, 440, 53, 22}, {21, 15, 119, 112},
};

// A state other than pressed or hover gets the normal picture.
const char *Suffix(int state) {
    return state == kFontPressed ? "S.BMP" : state == kFontHover ? "F.BMP" : "N.BMP";
}

// Ids start at 1 while the table starts at 0. Id 0, meaning no button, would index before the
// table, so callers check the range first.
const ButtonEntry &Row(int id) {
    return FontPanel.buttons[id - 1];
}

// The plain picture buttons 9..15 and the follow button.
const char *Stem(int id) {
    switch (id) {
    case kFontFollow:
        return "OBJLINK\\LINKOBJ";
    case kFontCharMap:
        return "FONT\\FMAP";
    case kFontInPlay:
    case kFontOutPlay:
        // stopLook is indexed by the id itself, unlike buttons, which is indexed by id - 1.
        return FontPanel.stopLook[id] ? "COMMON\\STOP" : "COMMON\\PLAY";
    case kFontInDelete:
    case kFontOutDelete:
        return "COMMON\\DELE";
    case kFontApply:
        return "COMMON\\APLY1";
    case kFontCancel:
        return "COMMON\\CACL1";
    default:
        return nullptr;
    }
}

// Builds the file name from stem and suffix: the character-map button in the hover look gives
// "FONT\FMAPF.BMP". An id without a stem draws nothing.
void DrawStem(HWND window, int id, int state) {
    const char *stem = Stem(id);
    if (!window || !stem)
        return;
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", stem, Suffix(state));
    DrawPanelButton(&Row(id), name, window);
}

void DrawLinkButton(HWND window, int state) {
    // The picture depends on the link's current up.uType as well as on the state. When there is
    // none for the pair, the button is left as it was on the window.
    if (const char *picture = LinkActionPicture(FontPanelLinkSet.up.uType, state))
        DrawPanelButton(&Row(kFontLink), picture, window);
}

// Relies on the three swatches and two thumbnails having consecutive ids, 18 to 22.
bool IsCell(int id) {
    return id >= kFontFaceSwatch && id <= kFontOutThumb;
}

void DrawCellFrame(HWND window, int id, int state) {
    const ButtonEntry &r = Row(id);
    // The pressed frame is drawn whatever the row's state is. The hover and normal frames are
    // drawn only while that state is 0, so a thumbnail marked by OpenGallery keeps its frame when
    // the pointer passes over it.
    if (state == kFontPressed)
        DrawSunkenFrame(window, r.x, r.y, r.width, r.height, 3);
    else if (r.state == 0)
        (state == kFontHover ? DrawHighlightFrame : DrawRaisedFrame)(window, r.x, r.y, r.width, r.height, 3);
}

// One button in a look; the follow button shows its S picture while follow pick is on.
void DrawLook(HWND window, int id, int state) {
    // Ids above 24 are the edit fields, the two statics and the sample, which have no looks to
    // draw.
    if (!window || id < 1 || id > kFontOutValue)
        return;
    if (id <= kFontApplyMode)
        FontPanelDrawStyleButton(window, id - 1, state);
    else if (id == kFontLink)
        DrawLinkButton(window, state);
    else if (id == kFontFollow)
        DrawStem(window, id, PanelFollowMode && state != kFontPressed ? kFontPressed : state);
    else if (id <= kFontCancel)
        DrawStem(window, id, state);
    else if (id == kFontAddText)
        FontPanelDrawAddButton(window, state);
    else if (id == kFontName || id == kFontInValue || id == kFontOutValue)
        FontPanelDrawTextButton(window, id - 1, state);
    else if (IsCell(id))
        DrawCellFrame(window, id, state);
}

// Returns a pointer into CurrentCharFormat, so writing through it changes the current format. Null
// tells callers that the id is not a swatch.
FillSlot *SwatchSlot(int id) {
    switch (id) {
    case kFontFaceSwatch:
        return &CurrentCharFormat.format.face;
    case kFontEdgeSwatch:
        return &CurrentCharFormat.format.edge;
    case kFontShadowSwatch:
        return &CurrentCharFormat.format.shadow;
    default:
        return nullptr;
    }
}

// Handed to ToggleEffectSound as its callback, to switch a play button between the Stop and Play
// looks.
void ShowSoundLook(int id, int stop) {
    if (stop)
        FontPanelSetStopButton(id);
    else
        FontPanelResetPlayButton(id);
}

void PlayOrStop(HWND window, int id) {
    SoundRecord &sound =
        id == kFontInPlay ? CurrentCharFormat.effects.in.sound : CurrentCharFormat.effects.out.sound;
    // The release came over the button, so it goes from pressed to hover before the sound is
    // toggled.
    DrawStem(window, id, kFontHover);
    ToggleEffectSound(&sound, FontPanel.stopLook[id], SoundNotifyFontPanel, id, ShowSoundLook);
}

void OpenGallery(HWND window, int id) {
    if (FshdWndExtended)
        ShrinkFshdWnd(PanelWindows[kPanelFshdWnd]);
    if (id == kFontInThumb)
        ShowInEffectGallery(window);
    else
        ShowOutEffectGallery(window);
    // A nonzero state stops DrawCellFrame from painting the normal or hover frame over this cell.
    FontPanel.buttons[id - 1].state = 1;
}

// A preset dropped from the colour or texture strip onto a swatch; true when such a drag was
// in progress (wherever it ended).
bool DropPreset(HWND window, int id) {
    // If both drags were pending, the colour one would win and the texture one would be ignored.
    const bool colour = PendingModes[kPendingColorPreset] != 0;
    const bool texture = !colour && PendingModes[kPendingTexturePreset] != 0;
    if (!colour && !texture)
        return false;
    FillSlot *slot = SwatchSlot(id);
    if (!slot)
        return true;
    // The preset is read into a copy, so a failed read leaves the slot as it was.
    FillSlot read = *slot;
    const int ok = colour ? ReadColorShader(CshdDraggedSlot, &read.fill.color)
                          : ReadTextureShader(TshdDraggedSlot, &read.fill.image);
    // Still true on failure: the release ended a drag and must not go on to act as a click.
    if (!ok)
        return true;
    // Kind 1 is a texture; the swatch drawing and the choice of panel in Release both test for it.
    read.fillKind = colour ? 0 : 1;
    *slot = read;
    FontPanelDrawSample();
    FontPanelDrawFillSwatch(window, id - 1);
    return true;
}

// Runs only when the button came up over the same button it went down on; FontPanelOnButtonUp
// checks that.
void Release(HWND window, int id) {
    switch (id) {
    case kFontFaceStyle:
    case kFontEdgeStyle:
    case kFontShadowStyle:
    case kFontBevelStyle:
    case kFontAlignment:
        OpenDropButtonList(window);
        break;
    case kFontApplyMode:
        OpenModeDropButtonList(window);
        break;
    case kFontLink:
        TextPanelLinkRecord = &FontPanelLinkSet;
        OpenLinkPanel(&FontPanelLinkSet, &CurrentCharFormat.effects);
        break;
    case kFontFollow:
        PanelFollowMode = PanelFollowMode ? 0 : 1;
        // Uses the mode just toggled: on shows the pressed picture, off shows hover because the
        // pointer is still there.
        DrawStem(window, id, PanelFollowMode ? kFontPressed : kFontHover);
        break;
    case kFontCharMap:
        DrawStem(window, id, kFontHover);
        FontPanelOpenCharMap();
        break;
    case kFontInPlay:
    case kFontOutPlay:
        PlayOrStop(window, id);
        break;
    case kFontInDelete:
    case kFontOutDelete:
        FontPanelClearEffectSound(window, id == kFontInDelete ? 1 : 0);
        // With hovered at 0, the next FontPanelSetHoverButton for this same button is not
        // dismissed as unchanged.
        FontPanel.hovered = 0;
        break;
    case kFontApply:
    case kFontCancel:
        if (id == kFontApply)
            FontPanelApply();
        else
            FontPanelCancel(window);
        // All the buttons are redrawn in their normal looks, so hovered is cleared below to agree
        // with what is on the window.
        FontPanelDrawButtons(window);
        FontPanel.hovered = 0;
        break;
    case kFontAddText:
        FontPanelDrawAddButton(window, kFontHover);
        ShowTextCaret();
        RefreshTextToggleButton();
        break;
    case kFontName:
        // Saved before the dialog runs, so that the font from before it is still at hand.
        FontDialogSavedFont = CurrentCharFormat.format.font;
        RunFontListDialog(window);
        break;
    case kFontFaceSwatch:
    case kFontEdgeSwatch:
    case kFontShadowSwatch: {
        FontPanel.fillCaller = 1;
        // Must be set before either opener is called, since both take the swatch id from
        // fillSelector.
        FontPanel.fillSelector = id;
        const FillSlot *slot = SwatchSlot(id);
        if (slot && slot->fillKind == 1)
            FontPanelOpenTexturePanel();
        else
            FontPanelOpenColorPanel();
        break;
    }
    case kFontInThumb:
    case kFontOutThumb:
        OpenGallery(window, id);
        break;
    case kFontInValue:
        OpenObjAnimPanel(1);
        break;
    case kFontOutValue:
        OpenObjAnimPanel(0);
        break;
    default:
        break;
    }
}

} // namespace

const char *FontStyleStem(int id, int value) {
    if (id < 1 || id > 6)
        return nullptr;
    const StyleVariants &s = kStyles[id - 1];
    // Out-of-range values take the nearest variant: for the edge style (id 2, two variants) a
    // value of 5 gives index 1, "FONT\EDGE2", and -1 gives "FONT\EDGE1".
    return s.stems[std::clamp(value, 0, s.count - 1)];
}

int FontStyleVariantCount(int id) {
    return id >= 1 && id <= 6 ? kStyles[id - 1].count : 0;
}

// Refills every row from kRects and zeroes the remaining fields, which also drops the mark
// OpenGallery leaves on a thumbnail.
void FontPanelLayoutButtons() {
    for (int i = 0; i < kFontButtonCount; ++i)
        FontPanel.buttons[i] = ButtonEntry{0, 0, kRects[i].x, kRects[i].y, kRects[i].w, kRects[i].h, 0};
}

// Takes a 0-based index, not an id. Index 1 with style value 1 in the pressed look loads
// "FONT\EDGE2S.BMP". The range check keeps the id within 1 to 6, so the stem cannot be null.
void FontPanelDrawStyleButton(HWND window, int index, int state) {
    if (!window || index < 0 || index > 5)
        return;
    const int id = index + 1;
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", FontStyleStem(id, FontPanelStyleValue(id)), Suffix(state));
    DrawPanelButton(&Row(id), name, window);
}

void FontPanelDrawTextButton(HWND window, int index, int state) {
    if (!window)
        return;
    if (index == kFontName - 1) {
        char label[160] = {};
        LOGFONTA font = CurrentCharFormat.format.font;
        // Done on a copy, so the format is untouched. A face name that fills the whole array would
        // otherwise have no terminator.
        font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
        FormatFontLabel(label, &font);
        label[sizeof label - 1] = 0;
        DrawCaptionedButton(window, FontPanel.buttons, index, label[0] ? label : "File does not exist!",
                            state, 2);
    } else if (index == kFontInValue - 1 || index == kFontOutValue - 1) {
        const EffectDescriptor &e =
            index == kFontInValue - 1 ? CurrentCharFormat.effects.in : CurrentCharFormat.effects.out;
        char text[16];
        FormatEffectValueCaption(e, text, sizeof text);
        DrawCaptionedButton(window, FontPanel.buttons, index, text, state, 1);
    }
}

// Paints the normal looks, except that the follow button stays pressed while follow pick is on.
// Buttons that are not enabled are skipped or erased.
void FontPanelDrawButtons(HWND window) {
    if (!window)
        return;
    for (int id = kFontFaceStyle; id <= kFontApplyMode; ++id) {
        FontPanelDrawStyleButton(window, id - 1, kFontNormal);
        if (id == kFontAlignment)
            FontPanelUpdateAlignAnchor();
    }
    DrawLinkButton(window, kFontNormal);
    DrawStem(window, kFontFollow, PanelFollowMode ? kFontPressed : kFontNormal);
    if (FontPanel.enabled[kFontCharMap])
        DrawStem(window, kFontCharMap, kFontNormal);
    if (FontPanel.enabled[kFontAddText]) {
        FontPanelDrawAddButton(window, kFontNormal);
    } else {
        // The add button's strip is cleared before Apply and Cancel take its place.
        DrawPanelAddButton(window, &Row(kFontAddText), nullptr);
        for (int id : {kFontApply, kFontCancel})
            if (FontPanel.enabled[id])
                DrawStem(window, id, kFontNormal);
    }
    // A disabled play or delete button is erased rather than skipped, or its earlier picture would
    // stay on the panel.
    for (int id = kFontInPlay; id <= kFontOutDelete; ++id) {
        if (FontPanel.enabled[id])
            DrawStem(window, id, kFontNormal);
        else
            EraseButtonToMenuBackground(window, FontPanel.buttons, id - 1);
    }
}

void FontPanelDrawFillSwatch(HWND window, int index) {
    const int id = index + 1;
    FillSlot *slot = SwatchSlot(id);
    if (!window || !slot)
        return;
    const ButtonEntry &r = Row(id);
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // On a 24-bit display the work bitmap is widened to an even width, for example 25 to 26. The
    // final BitBlt still copies only r.width columns.
    const int width = GetDeviceCaps(dc, BITSPIXEL) == 24 ? RoundUpToEven(r.width) : r.width;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, width, r.height) : HBITMAP(0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        DrawPictureFile(memory, "FONT\\BACKCOLOR.BMP", 0, 0, 0, 0);
        if (slot->fillKind == 1) {
            // The image call gets the last column and row, the colour fill below the ones just
            // past the end: for a 28 x 28 swatch that is 27 here and 28 there.
            const RECT inclusive{0, 0, width - 1, r.height - 1};
            DrawImageObject(memory, &inclusive, &slot->fill.image, nullptr, 0, nullptr, 0);
        } else {
            const RECT area{0, 0, width, r.height};
            ColorFillRecord fill = slot->fill.color;
            FillRegionLayer(memory, &area, &fill);
        }
        BitBlt(dc, r.x, r.y, r.width, r.height, memory, 0, 0, SRCCOPY);
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
    ReleaseDC(window, dc);
}

void FontPanelDrawFillSwatches(HWND window) {
    for (int index = kFontFaceSwatch - 1; index <= kFontShadowSwatch - 1; ++index)
        FontPanelDrawFillSwatch(window, index);
}

void FontPanelSetHoverButton(HWND window, int id) {
    // Ids above 24 are ignored altogether, so passing one leaves the previous button hovered. Only
    // 0 clears the hover.
    if (id == FontPanel.hovered || id > kFontOutValue)
        return;
    const int old = FontPanel.hovered;
    // The old button is restored first. For the follow button DrawLook turns normal into pressed
    // while follow pick is on.
    if (old)
        DrawLook(window, old, kFontNormal);
    FontPanel.hovered = id;
    if (!id) {
        ReleasePanelHover(window);
        return;
    }
    TakePanelHover(window);
    // While follow pick is on the button already shows its pressed picture, so hovering does not
    // repaint it.
    if (!(id == kFontFollow && PanelFollowMode))
        DrawLook(window, id, kFontHover);
}

void FontPanelDrawPressedButton(HWND window) {
    const int id = FontPanel.pressed;
    if (id < 1 || id > kFontOutValue)
        return;
    if (id == kFontFollow) {
        // The look is reversed while the mode is on: the button already shows the pressed picture,
        // so pressing it shows the normal one, which is where the release will take it.
        DrawStem(window, id, PanelFollowMode ? kFontNormal : kFontPressed);
        return;
    }
    // Set at the press, before it is known whether the button will be released over the same
    // swatch.
    if (id >= kFontFaceSwatch && id <= kFontShadowSwatch)
        PendingModes[kPendingFontStylePick] = 1;
    if (IsCell(id)) {
        const ButtonEntry &r = Row(id);
        DrawSunkenFrame(window, r.x, r.y, r.width, r.height, 3);
        return;
    }
    DrawLook(window, id, kFontPressed);
}

// Repaints only when the pointer crosses the pressed button's edge. leftPressed remembers which
// side it was on, so further moves on the same side draw nothing.
void FontPanelTrackPressedButton(HWND window, int hit) {
    const int id = FontPanel.pressed;
    if (id < 1 || id > kFontOutValue)
        return;
    if (hit != id && !FontPanel.leftPressed) {
        FontPanel.leftPressed = 1;
        DrawLook(window, id, kFontNormal);
    } else if (hit == id && FontPanel.leftPressed) {
        FontPanel.leftPressed = 0;
        FontPanelDrawPressedButton(window);
    }
}

void FontPanelOnButtonUp(HWND window) {
    const int id = FontPanel.released;
    // Asked first, because a drag that ends on a button must not also trigger that button.
    if (!DropPreset(window, id)) {
        if (id && id == FontPanel.pressed) {
            Release(window, id);
        } else if (id >= 1 && id <= kFontOutValue) {
            // Released over a different button than the one pressed: nothing is triggered, but the
            // button under the pointer gets its hover look. Clearing hovered first forces the
            // repaint even if that id was already recorded.
            FontPanel.hovered = 0;
            FontPanelSetHoverButton(window, id);
        }
    }
    // Reset on every path, so the next press starts with the pointer counted as inside.
    FontPanel.leftPressed = 0;
}

// Depends on fillSelector, which Release sets just before calling.
void FontPanelOpenColorPanel() {
    ColorPanelOpenForFont(FontPanel.fillSelector);
}

void FontPanelOpenTexturePanel() {
    // A selector that is not one of the three swatches opens nothing and leaves the colour
    // snapshot alone.
    FillSlot *slot = SwatchSlot(FontPanel.fillSelector);
    if (!slot)
        return;
    // A colour snapshot without stops tells the colour panel the slot held a texture.
    std::memset(&ColorPanel.colorSnapshot, 0, sizeof ColorPanel.colorSnapshot);
    ColorPanel.colorSnapshot.stopCount = 0;
    if (!TshdWndExtended)
        ShrinkExtendedPanel();
    TxturePanelOpenOnSlot(FontPanel.fillSelector, &slot->fill.image);
    ShowMainPanel(PanelWindows[kPanelTxtureWnd]);
    // The trim panel is aimed at this image's mode and code before it is raised, so it does not
    // come up with earlier settings.
    AimTrimPanel(3, slot->fill.image.trimMode, slot->fill.image.trimCode);
    if (HWND trim = PanelWindows[kPanelTrimWnd])
        ShowAndRaiseWindow(trim);
    if (HWND strip = PanelWindows[kPanelTshdWnd])
        ShowAndRaiseWindow(strip);
}

void FontPanelOpenCharMap() {
    // The glyph cache is refreshed before the map is shown.
    FmapRefreshGlyphCache();
    if (HWND trim = PanelWindows[kPanelTrimWnd])
        ShowWindow(trim, SW_HIDE);
    ShowMainPanel(PanelWindows[kPanelFmapWnd]);
}
