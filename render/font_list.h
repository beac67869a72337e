// The installed TrueType faces the font panels offer, sorted by face name, and the default
// face used when a character's font cannot be made.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Movable block of FontListCount LOGFONTA records (0 before the first build).
extern HGLOBAL FontList;
extern int32_t FontListCount;
// The first "Arial" entry found; unchanged when there is none.
extern LOGFONTA DefaultFont;

// Builds the list anew and replaces the previous one; message boxes use window as owner.
void BuildFontList(HWND window);
void FreeFontList();

// Steps of the build, usable alone.
// Entries ordered by face name without regard to letter case; equal names keep their order.
void SortFontEntries(const LOGFONTA *entries, int count, LOGFONTA *sorted);
// While EngineCharRecord's face is not "Arial", takes the first "Arial" entry for it and
// for DefaultFont.
void AdoptDefaultFace(const LOGFONTA *entries, int count);
