// Any bytes as a file for `type`, in each encoding. The text must be safe to show, with each line
// ended by CR LF, and must not depend on how the file was cut into chunks. The first byte gives the
// length of a chunk, in pairs of bytes.
#include "base/byte_reader.h"
#include "shell/commands/standard/level3/text_decoder.h"
#include "tests/support/fake_firmware.h"

using namespace shell::level3;

namespace {

WideString Decode(ENCODING encoding, Bytes file, size_t chunkSize)
{
    TextDecoder decoder(encoding);
    WideString text;
    do {
        const Bytes chunk = file.first(std::min(chunkSize, file.size()));
        text.Append(decoder.Decode(chunk));
        file = file.subspan(chunk.size());
    } while (!file.empty());
    return text;
}

void RequireShowable(WideView text)
{
    for (size_t i = 0; i < text.size(); i++) {
        const char16_t character = text[i];
        if (character < u' ' && character != u'\r' && character != u'\n')
            __builtin_trap();
        if (character == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    ByteReader input({data, size});
    const size_t chunkSize = 2 * (size_t{input.Read<uint8_t>().value_or(0)} + 1);
    const Bytes file = input.Rest();
    for (const ENCODING encoding : {ENCODING::Unknown, ENCODING::Ascii, ENCODING::Ucs2}) {
        const WideString whole = Decode(encoding, file, file.size() + 1);
        RequireShowable(whole);
        if (chunkSize >= sizeof(char16_t) && Decode(encoding, file, chunkSize) != WideView(whole))
            __builtin_trap();
    }
    return 0;
}
