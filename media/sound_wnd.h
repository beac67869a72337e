// What tests see of the sound attachment panel ("SoundWnd"); the rest of the program calls it
// through media/media.h.
#pragma once

#include <cstddef>

#include "core/frame/panel_frame.h"
#include "platform/types.h"

HWND SoundWndWindow();
// Whether button id (1 Play/Stop, 2 Delete, 3 the file field) reacts to the mouse.
int SoundWndButtonEnabled(int id);
// 1 while the Play button carries the Stop pictures.
int SoundWndShowsStop();
const ButtonEntry *SoundWndButtonRow(int id);
// The text the file field shows for EditedSoundRecord.
void SoundWndFileCaption(char *caption, size_t size);
HWND SoundWndTooltip();
