// Plain records that hold secrets.
#pragma once

#include "base/memory.h"

namespace iscsi {

// A T that is cleared when it goes.
template <typename T>
struct Wiped : T {
    Wiped() : T() {}
    Wiped(const T& value) : T(value) {}
    Wiped(const Wiped&) = default;
    Wiped& operator=(const Wiped&) = default;
    ~Wiped() { WipeBytes(MutableBytesOf(Plain())); }

    T& Plain() { return *this; }
};

} // namespace iscsi
