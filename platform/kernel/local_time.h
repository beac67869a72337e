// Where the time of day comes from. The test harness lets it follow the driven clock, so
// waits for a time of day run without waiting in real time.
#pragma once

#include "platform/types.h"

namespace plat {

// Fills *st with the local time; installed by the harness (nullptr: the real clock).
using LocalTimeSource = void (*)(SYSTEMTIME *st);
void SetLocalTimeSource(LocalTimeSource source);

} // namespace plat
