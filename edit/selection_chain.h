// The current page's objects as the selection code walks them (edit/ only).
#pragma once

#include <vector>

#include "platform/types.h"

// Handles of CurrentPage's chain from the head; a broken link or a loop ends the walk.
std::vector<HGLOBAL> CurrentChainObjects();
