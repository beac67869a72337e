// TavirexS, the screen saver: it starts the player Quilsaver.EXE from the folder the
// profile names, and records its set-up in the profile. It draws and plays nothing itself.
//
// The screen-saver library (platform/scrnsave) calls the three functions it declares:
// ScreenSaverProc, ScreenSaverConfigureDialog and RegisterDialogClasses. The settings
// dialog template DLG_SCRNSAVECONFIGURE is registered when the saver's code is loaded.
#pragma once

#include "platform/scrnsave/scrnsave.h"
#include "platform/types.h"

inline constexpr const char *kSaverSection = "OrvaneTavirex";
inline constexpr const char *kSaverDirKey = "ScreenSaverDir";
inline constexpr const char *kSaverSetupKey = "SaverSetup";
inline constexpr const char *kSaverDefaultDir = "C:\\Tavirex";
inline constexpr const char *kSaverPlayerName = "Quilsaver.EXE";
// The player's path, terminating zero included.
constexpr int kSaverPathSize = 256;

// The settings dialog's picture.
constexpr int kSaverLogoId = 1000;

// Writes "<folder>\Quilsaver.EXE" into path. FALSE, with path left empty, when the folder
// is empty or the whole path and its zero do not fit kSaverPathSize characters.
BOOL BuildPlayerPath(const char *folder, char (&path)[kSaverPathSize]);
