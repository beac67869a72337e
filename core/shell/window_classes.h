// The program's window classes and the entry points of the modules that own them.
//
// RegisterWindowClasses registers the main class "Tavirex", the canvas "MainEdit", the
// three play windows and the 51 panel classes, in that order. Each panel module registers
// its own class (Register<Class>) and creates its window at its fixed place when the
// main window is created (Create<Class>, returning the window).
#pragma once

#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "output/output.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/types.h"
#include "playout/playout.h"
#include "presets/presets.h"

// Registers every window class of the program. Results are not looked at: 1 always.
int RegisterWindowClasses(HINSTANCE instance);

// Menus and dialog templates the program's windows load by name.
void RegisterProgramResources();

// The 51 panel classes in the order they are registered.
constexpr int kPanelClassCount = 51;
extern const char *const kPanelRegistrationOrder[kPanelClassCount];
