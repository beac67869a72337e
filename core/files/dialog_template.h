// The program's own dialog templates: drawn in its dialog face, with the item count taken
// from the item table, so a table and its count cannot part.
#pragma once

#include "platform/controls/control.h"
#include "platform/user/dialog.h"

// A single-line text field that scrolls past its width.
inline constexpr DWORD kDialogEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

template <int N>
constexpr DialogTemplateDef ProgramDialogTemplate(const char *name, DWORD style, short cx, short cy,
                                                  const char *caption, const DialogItemTemplate (&items)[N]) {
    return {name, style, 0, 0, 0, cx, cy, caption, "MS Sans Serif", 8, items, N};
}
