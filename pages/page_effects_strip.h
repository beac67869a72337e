// What the page effects strip lets its tests and benchmark see: the flags and pictures of its
// buttons, the texts and enabling it works out from the current page, and the routing of the
// sound engine's end notifications.
#pragma once

#include <cstddef>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

constexpr int kPgefButtonCount = 18;

// The strip's window (0 before it is created).
HWND PgefWindow();
// Button n's (1..18) hit and tooltip flags; -1 out of range.
int PgefHitFlag(int button);
int PgefTooltipFlag(int button);
// The N picture button n (1..9) now shows; null out of range.
const char *PgefButtonPicture(int button);
// Row n (1..18) of the strip's table.
const ButtonEntry *PgefButtonRow(int button);
// The caption of label 13..18 from CurrentPage (speed or timing); empty out of range.
void PgefLabelText(int button, char *text, size_t size);
// Play and Delete of entry 0 (in), 1 (act) or 2 (out) are enabled by CurrentPage and the
// document defaults.
void PgefEntrySoundButtons(int entry, int *playEnabled, int *deleteEnabled);
// The effect code a picked slot stores: picture effects n + base, transitions -(n + base); n
// unchanged for slots 0, 1 and 99 of each hundred and when the catalogue cannot be read.
int16_t PgefPickedEffectCode(int pictureMode, int slot);
// The sound played by Play of entry 0..2: the entry's own, or the default's for a negative
// speed.
SoundRecord *PgefEntrySound(int entry);
// The strip's press and release of button n, as the mouse gives them.
void PgefPressButton(int button);
void PgefReleaseButton(int button);

// The panel an end notification code goes to; null for 0 and unknown codes.
using SoundEndTarget = void (*)(int parameter);
SoundEndTarget SoundEndTargetOf(int code);
// The strip's own answer to code 1: Play button n gets its Play pictures back and is drawn.
void PgefResetPlayButton(int button);
