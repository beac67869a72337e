// The capture driver's own dialogs: a list to choose one entry from (picture formats,
// inputs, encoders).
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::capture {

enum class CaptureListDialog { Format, Source, Compression };

// Template names of the three dialogs (tests answer them by name).
const char *CaptureListDialogName(CaptureListDialog which);

// Shows the dialog over owner with items, current selected (-1: none). The index chosen on
// OK (or a double click); -1 on Cancel, with no items or when the dialog cannot be made.
int ChooseFromList(HWND owner, CaptureListDialog which, const std::vector<std::string> &items, int current);

} // namespace plat::capture
