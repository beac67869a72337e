// The current page's objects as the selection code walks them (edit/ only).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

// Handles of CurrentPage's chain from the head; a broken link or a loop ends the walk.
std::vector<HGLOBAL> CurrentChainObjects();
// No chain without a loop is longer: the memory handles have 18 index bits.
constexpr size_t kLongestChain = size_t(1) << 18;
