// What the default page properties panel ("DeftWnd") lets its tests see: its button table and
// flags, the captions it works out from the document defaults, the codes a pick stores, and
// its press and release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/frame/panel_frame.h"
#include "platform/types.h"

constexpr int kDeftButtonCount = 20;

// The panel's window (0 before it is created).
HWND DeftWindow();
// Button n's (1..20) hit and tooltip flags; -1 out of range.
int DeftHitFlag(int button);
int DeftTooltipFlag(int button);
// The N picture button n (1..9) shows at rest; null out of range.
const char *DeftButtonPicture(int button);
// Row n (1..20) of the panel's table.
const ButtonEntry *DeftButtonRow(int button);
// The caption of button 13..18 from the document defaults (speed or timing); empty otherwise.
void DeftCaptionText(int button, char *text, size_t size);
// The code an in or out pick of number n stores: picture effects n + base, transitions
// -(n + base); n unchanged when its last two digits are 00 or 99, or when the catalogue cannot
// be read. 0 for n = 1 (Default), which is refused; else 1 with *code set.
int DeftEffectCodeForPick(int pictureMode, int n, int16_t *code);
// The act code a pick of number n from the page-type strip stores: n + base.
int16_t DeftActCodeForPick(int n);
// The button last pressed (0 none).
int DeftPressedId();
// 1 while the template cell shows the empty page stamp.
int DeftTemplateShowsStamp();
// The panel's press and release of button n, as the mouse gives them.
void DeftPressButton(int button);
void DeftReleaseButton(int button);
