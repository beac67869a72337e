// The current page's objects as the selection code walks them (edit/ only).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

struct ObjectRecord;

// In view: the group mask meets GroupViewMask. Selectable: in view, neither hidden nor
// locked. The object-type filter of selection and hit testing (SelectObjectTypeMode).
bool IsVisible(const ObjectRecord &o);
bool IsSelectable(const ObjectRecord &o);
bool PassesTypeFilter(const ObjectRecord &o);

// Handles of CurrentPage's chain from the head; a broken link or a loop ends the walk.
std::vector<HGLOBAL> CurrentChainObjects();
// No chain without a loop is longer: the memory handles have 18 index bits.
constexpr size_t kLongestChain = size_t(1) << 18;
