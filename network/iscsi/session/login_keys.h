// The text of a login: pairs of "key=value", each ended by a NUL.
#pragma once

#include "base/format.h"

namespace iscsi {

// The value is text, or a number to be written in decimal. A failure makes `keys` missing.
template <typename T>
void AddLoginKey(NarrowString& keys, NarrowView key, const T& value)
{
    AppendFormat(keys, std::is_integral_v<T> ? "%a=%u" : "%a=%a", key, value).Append('\0');
}

// The pairs of a received text that were not yet dealt with. They point into that text.
class KeyValueList {
public:
    static Result<KeyValueList> Parse(Bytes text);

    // Removes the first pair of that key.
    std::optional<NarrowView> TakeKeyValue(NarrowView key);

    bool IsEmpty() const { return pairs_.IsEmpty(); }

private:
    struct PAIR {
        NarrowView Key;
        NarrowView Value;
    };

    Array<PAIR> pairs_;
};

} // namespace iscsi
