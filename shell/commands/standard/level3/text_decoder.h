// How `type` turns a file's bytes into text that is safe to show on the console.
#pragma once

#include "base/pool_string.h"
#include "base/text.h"

namespace shell::level3 {

enum class ENCODING { Unknown, Ascii, Ucs2 };

// Takes a file chunk by chunk. An unknown encoding is UCS-2 if the file starts with a byte order
// mark, else ASCII.
class TextDecoder {
public:
    explicit TextDecoder(ENCODING encoding) : encoding_(encoding) {}

    WideString Decode(Bytes chunk);

private:
    void Show(WideString& text, char16_t character);

    ENCODING encoding_;
    bool atStart_ = true;
    bool afterReturn_ = false;
};

} // namespace shell::level3
