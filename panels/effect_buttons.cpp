// The effect cells the object panels share.
#include "panels/effect_buttons.h"

#include <cstdio>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/frame/panel_frame.h"
#include "core/shell/folders.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "presets/presets.h"

// Draws the effect cells and drives their sound buttons. A thumbnail's code picks its source: a
// mask picture above 0, otherwise a picture from the catalogue chosen here. The sound functions
// report each change of a button's look through the caller's callback.
std::string ObjectEffectCatalogue(int in) {
    const char *path = in ? ObjectInCatalogPath : ObjectOutCatalogPath;
    if (path[0])
        return path;
    return std::string(GetSysFolder()) + (in ? "\\SYSTEM0.EFI" : "\\SYSTEM0.EFO");
}

// In animation mode a five-page document shows in-effects on page 1 and out-effects on page 5; a
// single page shows both.
int ObjectEffectShownOnPage(int in) {
    if (!AnimationMode)
        return 1;
    // An animation's frames take in-effects only on the first page and out-effects only on
    // the last.
    return in ? CurrentPageNumber == 1 : CurrentPageNumber == PageListCount(&PageStore);
}

void DrawObjectEffectThumb(HWND window, const ButtonEntry &cell, int in, int code, int shown) {
    if (!window)
        return;
    if (shown && code > 0) {
        DrawMaskEffectThumb(window, code, cell.x, cell.y, cell.width, cell.height);
    } else {
        const std::string catalogue = ObjectEffectCatalogue(in);
        DrawCatalogEffectThumb(window, catalogue.c_str(), shown ? code : 0, cell.x, cell.y, cell.width,
                               cell.height);
    }
    DrawRaisedFrame(window, cell.x, cell.y, cell.width, cell.height, 3);
}

void FormatEffectValueCaption(const EffectDescriptor &entry, char *text, size_t size) {
    // An entry with code 0 prints 0 even when a delay of 40 is still stored in it.
    if (text && size)
        std::snprintf(text, size, "%d", entry.code == 0 ? 0 : int(entry.delay));
}

int ToggleEffectSound(SoundRecord *sound, int showingStop, int notifyCode, int button,
                      EffectSoundLook showLook) {
    if (!sound)
        return 0;
    // The engine starts a sound on its next tick: the Stop look counts as playing until then.
    if (showingStop || IsSoundPlaying(sound)) {
        if (showLook)
            showLook(button, 0);
        StopSound(sound);
        return 0;
    }
    // A record that is not loaded leaves before the look changes, so the button does not show Stop
    // for a sound that was never started.
    if (!sound->loaded)
        return 0;
    if (showLook)
        showLook(button, 1);
    PlaySoundOnce(sound, notifyCode, button);
    return 1;
}

void ClearEffectSoundEntry(SoundRecord *sound) {
    // Playback is stopped before the record is freed, and this happens for a null sound too.
    StopAllSounds(1);
    if (!sound)
        return;
    FreeSound(sound);
    InitSoundRecord(sound);
}
