// Any bytes from a terminal. Whatever came before, an Enter must get through.
#include "standin/console/key_decoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    standin::console::KeyDecoder decoder;
    for (const uint8_t byte : std::span(data, size))
        decoder.Feed(byte);
    const auto keys = decoder.Feed('\r');
    if (keys.empty() || keys.back().Key.UnicodeChar != '\r')
        abort();
    return 0;
}
