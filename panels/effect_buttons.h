// The effect cells the object panels (text, picture, shape) share: the in- and out-effect
// thumbnails, the value captions and the effect-sound play buttons. User-interface thread only.
#pragma once

#include <cstddef>
#include <string>

#include "core/document/records.h"
#include "platform/types.h"

struct ButtonEntry;

// The catalogue an object's in- (in = 1) or out-effect (in = 0) thumbnail comes from: the
// current one, else the SYS folder's default.
std::string ObjectEffectCatalogue(int in);
// 1 when the current page shows an object's in- (out-) effect: always in an edit document; in
// an animation document the in-effect only on the first page and the out-effect only on the
// last.
int ObjectEffectShownOnPage(int in);
// One effect thumbnail in its cell with a raised frame: the none picture when not shown, the
// mask picture's thumbnail for a code of 1 or more, else picture -code of the catalogue.
void DrawObjectEffectThumb(HWND window, const ButtonEntry &cell, int in, int code, int shown);
// A value button's caption: the entry's delay, or 0 while it has no effect.
void FormatEffectValueCaption(const EffectDescriptor &entry, char *text, size_t size);
// A play button pressed: a sound playing (or shown as playing while the engine has not started
// it yet) is stopped and the button shows Play; otherwise the button shows Stop first and the
// sound is played once with the notify code and the button as parameter, so a sound that ends
// at once puts Play back through the notification. showLook(button, stop) draws the look.
// 1 when the sound was started.
using EffectSoundLook = void (*)(int button, int stop);
int ToggleEffectSound(SoundRecord *sound, int showingStop, int notifyCode, int button,
                      EffectSoundLook showLook);
// Every sound stopped and the entry's sound emptied.
void ClearEffectSoundEntry(SoundRecord *sound);
