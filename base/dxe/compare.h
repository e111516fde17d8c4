// Three-way comparisons by the firmware's collation, for SortElements and BALANCED_TREE.
#pragma once

#include "base/device_path.h"

// Without a collation protocol, 'a' to 'z' count as their capitals.
int64_t CompareWideNoCase(const char16_t* a, const char16_t* b);

// By the paths' full texts. A null path comes first, then one that has no text.
int64_t CompareDevicePathsByText(DpView a, DpView b);
