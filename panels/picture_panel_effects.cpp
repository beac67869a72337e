// The picture panel's effect cells (thumbnails, value buttons, effect sounds), its click action
// and link-to-object buttons, the mask picture, and the bevel, adjustment and animation panels
// it opens. Everything reads or writes the panel's working record.
#include <cstdio>

#include "core/document/record_ops.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "panels/effect_buttons.h"
#include "panels/panels.h"
#include "panels/picture_panel.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "presets/presets.h"

int GraphicEffectPickerOwner = 0;

namespace {

// Indexed by in (1) or out (0).
int StopLook[2] = {0, 0};
// Indexed like StopLook and held as 0 or 1. The working record has no part in this flag, so it is
// kept here for ImgePanelSyncEffectButtons to apply again on each sync.
int ThumbsEnabled[2] = {1, 1};

// Element 0 of the shared records. It may still share sounds and link blocks with the bound
// object, so the paths below that clear a sound or hand out the link or effects for editing call
// ImgePanelOwnWorkingCopy first.
ObjectRecord &Work() {
    return ImgePanelRecords[0];
}

EffectDescriptor &Entry(int in) {
    return in ? Work().effects.in : Work().effects.out;
}

// The result doubles as the index into StopLook, so a caller must rule out -1 before using it. The
// delete buttons 6 and 8 also give -1, which is how the drawing loop tells them from the play
// buttons.
int PlayButtonSide(int id) {
    return id == kImgeInPlay ? 1 : id == kImgeOutPlay ? 0 : -1;
}

// Draws nothing for a disabled button, so a change of look can't bring back one that was painted
// over.
void DrawButtonPicture(int id, int look) {
    HWND panel = ImgePanelWindow();
    const ButtonEntry *row = ImgePanelButtonRow(id);
    const char *picture = ImgePanelButtonPicture(id, look);
    if (panel && row && picture && ImgePanelButtonEnabled(id))
        DrawPanelButton(row, picture, panel);
}

// Also handed to ToggleEffectSound as its callback. The flag is stored before drawing because
// ImgePanelButtonPicture reads StopLook to choose between Play and Stop, and it is stored even
// when there is no window to draw in.
void ShowSoundLook(int id, int stop) {
    const int side = PlayButtonSide(id);
    if (side < 0)
        return;
    StopLook[side] = stop;
    DrawButtonPicture(id, 0);
}

// Any id other than kImgeInValue reads the out entry, so callers pass only 18 or 19.
void DrawValueButton(HWND panel, int id, int state) {
    const ButtonEntry *row = ImgePanelButtonRow(id);
    if (!panel || !row)
        return;
    char text[16];
    FormatEffectValueCaption(Entry(id == kImgeInValue ? 1 : 0), text, sizeof text);
    DrawCaptionedButton(panel, row, 0, text, state, 1);
}

// The adjustment panel for a still picture, the GIF settings panel for an animated one; the
// picture fill is kept for either's Cancel.
void OpenAdjustOrAnimation() {
    ImgePanelFillSnapshot = ImgePanelWorkParams.fill;
    // A frame count of 0 or 1 counts as a still picture; 2 is the first that opens the GIF panel.
    if (ImgePanelWorkParams.frameCount < 2) {
        ImgAdjPanelOpen(1);
        return;
    }
    HWND gif = PanelWindows[kPanelGifAdjWnd];
    if (!gif)
        return;
    // The fields are refilled while the window is still to be shown, so it doesn't appear with the
    // values of an earlier picture.
    RefreshGifAdjFields();
    ShowWindow(gif, SW_SHOW);
    SetWindowPos(gif, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    InvalidateRect(gif, nullptr, FALSE);
    SetFocus(gif);
    ConfineCursorToWindow(gif);
}

void ToggleLinkToObject() {
    // The mode is a global rather than part of the working record, and it flips even when the
    // panel has no window; only the redraw depends on one.
    PanelFollowMode = PanelFollowMode ? 0 : 1;
    HWND panel = ImgePanelWindow();
    const ButtonEntry *row = ImgePanelButtonRow(kImgeLinkObject);
    if (panel && row)
        DrawPanelButton(row, PanelFollowMode ? "OBJLINK\\LINKOBJS.BMP" : "OBJLINK\\LINKOBJF.BMP", panel);
}

} // namespace

// ---- Looks ---------------------------------------------------------------------------------
const char *ImgePanelButtonPicture(int id, int look) {
    static const char *const kPlay[3] = {"COMMON\\PLAYN.BMP", "COMMON\\PLAYF.BMP", "COMMON\\PLAYS.BMP"};
    static const char *const kStop[3] = {"COMMON\\STOPN.BMP", "COMMON\\STOPF.BMP", "COMMON\\STOPS.BMP"};
    if (look < 0 || look > 2)
        look = 0;
    const int side = PlayButtonSide(id);
    if (side >= 0)
        return StopLook[side] ? kStop[look] : kPlay[look];
    // The look is added to 201, so normal asks for 201, focus for 202 and selected for 203.
    if (id == kImgeClickAction) {
        // A damaged action shows as none.
        const char *picture = LinkActionPicture(Work().link.up.uType, 201 + look);
        return picture ? picture : LinkActionPicture(LinkNone, 201 + look);
    }
    return nullptr;
}

int ImgePanelPlayShowsStop(int id) {
    const int side = PlayButtonSide(id);
    return side >= 0 ? StopLook[side] : 0;
}

void ImgePanelDrawSoundButtons(HWND imagePanel) {
    if (!imagePanel)
        return;
    // Relies on ids 5 to 8 being consecutive. Play ids take their picture from StopLook, while
    // delete ids have one fixed picture here.
    for (int id = kImgeInPlay; id <= kImgeOutDelete; ++id) {
        const ButtonEntry *row = ImgePanelButtonRow(id);
        if (!row)
            continue;
        if (!ImgePanelButtonEnabled(id)) {
            EraseButtonToPanelTexture(imagePanel, row, 0);
            continue;
        }
        const char *picture = PlayButtonSide(id) >= 0 ? ImgePanelButtonPicture(id, 0) : "COMMON\\DELEN.BMP";
        DrawPanelButton(row, picture, imagePanel);
    }
}

void ImgePanelDrawEffectThumbs(HWND imagePanel) {
    if (!imagePanel)
        return;
    // The last argument needs both the panel's own flag and ObjectEffectShownOnPage for that side;
    // either one being 0 turns it off.
    for (int in = 1; in >= 0; --in) {
        const ButtonEntry *row = ImgePanelButtonRow(in ? kImgeInThumb : kImgeOutThumb);
        if (row)
            DrawObjectEffectThumb(imagePanel, *row, in, Entry(in).code,
                                  ThumbsEnabled[in] && ObjectEffectShownOnPage(in));
    }
}

void ImgePanelDrawEffectValueButtons(HWND imagePanel) {
    DrawValueButton(imagePanel, kImgeInValue, kCaptionNormal);
    DrawValueButton(imagePanel, kImgeOutValue, kCaptionNormal);
}

void ImgePanelDrawValueButton(int id, int state) {
    if (id == kImgeInValue || id == kImgeOutValue)
        DrawValueButton(ImgePanelWindow(), id, state);
}

void ImgePanelDrawMaskThumb(HWND imagePanel) {
    const ButtonEntry *row = ImgePanelButtonRow(kImgeMask);
    if (!imagePanel || !row)
        return;
    const int mask = ImgePanelWorkParams.fill.maskPicture;
    // A mask of 0 means none is chosen, and the cell then shows entry 0 of the effect catalogue
    // instead.
    if (mask != 0) {
        DrawMaskEffectThumb(imagePanel, mask, row->x, row->y, row->width, row->height);
    } else {
        const std::string catalogue = ObjectEffectCatalogue(1);
        DrawCatalogEffectThumb(imagePanel, catalogue.c_str(), 0, row->x, row->y, row->width, row->height);
    }
    // Drawn last so that the thumbnail, which fills the same rectangle, doesn't cover the frame.
    DrawRaisedFrame(imagePanel, row->x, row->y, row->width, row->height, 3);
}

// ---- Enabled states ------------------------------------------------------------------------
void ImgePanelSyncEffectButtons() {
    const EffectSet &e = Work().effects;
    ImgePanelSetButtonEnabled(kImgeInValue, e.in.code != 0);
    ImgePanelSetButtonEnabled(kImgeOutValue, e.out.code != 0);
    for (int in = 1; in >= 0; --in) {
        const int loaded = Entry(in).sound.loaded != 0;
        const int play = in ? kImgeInPlay : kImgeOutPlay;
        ImgePanelSetButtonEnabled(play, loaded);
        // The delete id directly follows its play id: 5 and 6 for in, 7 and 8 for out. Renumbering
        // the enum would break this.
        ImgePanelSetButtonEnabled(play + 1, loaded);
        // Without a sound the Stop look is dropped, so the button starts with Play when a sound is
        // loaded later.
        if (!loaded)
            StopLook[in] = 0;
    }
    ImgePanelSetButtonEnabled(kImgeInThumb, ThumbsEnabled[1]);
    ImgePanelSetButtonEnabled(kImgeOutThumb, ThumbsEnabled[0]);
}

void SetImgeEffectThumbsEnabled(int in, int out) {
    ThumbsEnabled[1] = in ? 1 : 0;
    ThumbsEnabled[0] = out ? 1 : 0;
    ImgePanelSetButtonEnabled(kImgeInThumb, ThumbsEnabled[1]);
    ImgePanelSetButtonEnabled(kImgeOutThumb, ThumbsEnabled[0]);
    // ImgePanelSetButtonEnabled leaves the tooltips to its caller, so they are rebuilt once after
    // both changes.
    ImgePanelRebuildTooltips();
    ImgePanelDrawEffectThumbs(ImgePanelWindow());
}

// ---- Effect sounds -------------------------------------------------------------------------
void ImgePanelResetPlayButton(int button) {
    // Takes a button id, 5 or 7, not a side; other ids are ignored by ShowSoundLook.
    ShowSoundLook(button, 0);
}

void ImgePanelStopEffectSounds() {
    for (int in = 1; in >= 0; --in) {
        SoundRecord &sound = Entry(in).sound;
        // Either sign is enough: the button may still show Stop after its sound has ended, or a
        // sound may be playing while the button shows Play.
        if (StopLook[in] || IsSoundPlaying(&sound)) {
            ShowSoundLook(in ? kImgeInPlay : kImgeOutPlay, 0);
            StopSound(&sound);
        }
    }
}

void ImgePanelClearEffectSound(HWND imagePanel, int in) {
    // Must come before the clearing, which could otherwise reach a sound still shared with the
    // bound object.
    ImgePanelOwnWorkingCopy();
    ClearEffectSoundEntry(&Entry(in ? 1 : 0).sound);
    StopLook[in ? 1 : 0] = 0;
    // The enabled states are worked out from the cleared entry, and the drawing after it relies on
    // them to choose between painting a button and erasing it.
    ImgePanelSyncButtons();
    ImgePanelDrawSoundButtons(imagePanel);
    ImgePanelDrawEffectValueButtons(imagePanel);
}

void ImgePanelEraseSoundButtons(int in) {
    HWND panel = ImgePanelWindow();
    if (!panel)
        return;
    const int play = in ? kImgeInPlay : kImgeOutPlay;
    for (int id : {play, play + 1})
        if (const ButtonEntry *row = ImgePanelButtonRow(id))
            EraseButtonToPanelTexture(panel, row, 0);
    // What the popup left: the buttons come back when the entry still has a sound.
    ImgePanelSyncButtons();
    // Runs after the sync so that it tests the fresh state. The call redraws all four sound
    // buttons, not just this side's pair.
    if (ImgePanelButtonEnabled(play))
        ImgePanelDrawSoundButtons(panel);
}

EffectSet *ImgePanelAnimEffectSet() {
    // The caller gets a pointer straight into the working record, so the record is made the
    // panel's own before any edit goes through it.
    ImgePanelOwnWorkingCopy();
    return &Work().effects;
}

// ---- The mask picture ----------------------------------------------------------------------
void ShowGraphicEffectPicker() {
    ShrinkExtendedPanel();
    if (HWND strip = PanelWindows[kPanelImshWnd]) {
        ShowWindow(strip, SW_SHOW);
        SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ConfineCursorToWindow(strip);
    }
    // Fixed screen coordinates, applied even when the strip window doesn't exist.
    SetCursorPos(729, 72);
}

void ImgePanelSetMaskPicture(int picture) {
    // Stored first, since both the thumbnail and the preview are drawn from the working values.
    // Passing 0 removes the mask.
    ImgePanelWorkParams.fill.maskPicture = picture;
    HWND panel = ImgePanelWindow();
    ImgePanelDrawMaskThumb(panel);
    ImgePanelUpdatePreview(panel);
}

// ---- Buttons -------------------------------------------------------------------------------
bool ImgePanelEffectClick(int id) {
    HWND panel = ImgePanelWindow();
    switch (id) {
    case kImgeBevel:
        BevelPanelOpen();
        return true;
    case kImgeInPlay:
    case kImgeOutPlay: {
        const int in = id == kImgeInPlay ? 1 : 0;
        // The current look goes in with the button id, and ShowSoundLook lets the sound code
        // change the button without knowing StopLook.
        ToggleEffectSound(&Entry(in).sound, StopLook[in], SoundNotifyImagePanel, id, ShowSoundLook);
        return true;
    }
    case kImgeInDelete:
    case kImgeOutDelete:
        ImgePanelClearEffectSound(panel, id == kImgeInDelete ? 1 : 0);
        return true;
    case kImgeAdjust:
        OpenAdjustOrAnimation();
        return true;
    case kImgeLinkObject:
        ToggleLinkToObject();
        return true;
    case kImgeClickAction:
        // The link panel receives pointers into the working record, so ownership has to be settled
        // before they are taken.
        ImgePanelOwnWorkingCopy();
        OpenLinkPanel(&Work().link, &Work().effects);
        return true;
    case kImgeMask:
        // The mask-picture strip sets the picker's owner and shows it.
        OpenMaskPictureStrip(1);
        return true;
    case kImgeInThumb:
        ShowInEffectGallery(panel);
        return true;
    case kImgeOutThumb:
        ShowOutEffectGallery(panel);
        return true;
    case kImgeInValue:
    case kImgeOutValue:
        // Needed before the animation panel opens, as its edits go to the same effect set that
        // ImgePanelAnimEffectSet hands out.
        ImgePanelOwnWorkingCopy();
        OpenObjAnimPanel(id == kImgeInValue ? 1 : 0);
        return true;
    default:
        return false;
    }
}
