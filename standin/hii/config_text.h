// Configuration strings: "NAME=value" pairs joined by '&', with numbers and bytes in hexadecimal.
#pragma once

#include "base/pool_string.h"

namespace standin::hii {

class ConfigReader {
public:
    explicit ConfigReader(WideView text) : rest_(text) {}

    // Takes the next pair if it has this name, and gives its value.
    std::optional<WideView> Take(WideView name);
    std::optional<size_t> TakeNumber(WideView name);

    // Takes "GUID=...&NAME=...&PATH=...".
    bool SkipHeader() { return Take(u"GUID") && Take(u"NAME") && Take(u"PATH"); }

    bool AtEnd() const { return rest_.empty(); }

    // From the '&' before the next pair, which is where a Progress pointer belongs.
    WideView Rest() const { return rest_; }

private:
    WideView rest_;
};

// A VALUE is one long number, so its last byte comes first.
void AppendValue(WideString& text, Bytes value);
bool IsValueOfWidth(WideView digits, size_t width);
void DecodeValue(WideView digits, MutableBytes value);

// Appends "OFFSET=...&WIDTH=...".
void AppendRange(WideString& text, size_t offset, size_t width);

// Copies every "OFFSET=...&WIDTH=...&VALUE=..." into the block, or else nothing, and gives the size
// of block that they need. The reader stops before an element that is malformed.
Result<size_t> ApplyElements(ConfigReader& reader, MutableBytes block);

} // namespace standin::hii
