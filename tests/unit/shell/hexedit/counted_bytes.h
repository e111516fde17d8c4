// Images of counted bytes, and the one editor's image, for the tests of hexedit.
#pragma once

#include <vector>

#include "shell/commands/diagnostic/editors/hex/hex_editor.h"

namespace shell::debug1 {

// first, first + 1, ...
inline std::vector<uint8_t> Counting(size_t size, uint8_t first = 0)
{
    std::vector<uint8_t> bytes(size);
    for (size_t index = 0; index < size; index++)
        bytes[index] = static_cast<uint8_t>(first + index);
    return bytes;
}

inline HEX_BUFFER_IMAGE& Image()
{
    return gHexEditor.BufferImage;
}

inline std::vector<uint8_t> ImageBytes()
{
    const Bytes all = Image().Lines.All();
    return {all.begin(), all.end()};
}

} // namespace shell::debug1
