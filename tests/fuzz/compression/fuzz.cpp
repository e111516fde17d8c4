// Any bytes as a compressed stream, and as data that must survive being compressed.
#include <vector>

#include "shell/commands/diagnostic/debug/compressor.h"
#include "standin/support/decompress.h"
#include "tests/support/firmware/firmware.h"

static std::vector<uint8_t> Restore(Bytes stream, size_t room)
{
    auto& protocol = standin::support::gDecompress;
    std::vector<uint8_t> output(room);
    protocol.Decompress(&protocol, stream.data(), stream.size(), output.data(), room, nullptr, 0);
    return output;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Firmware firmware;
    const Bytes input(data, size);
    Restore(input, 64 * kKiB);

    // The run that measures and the run that writes must make the same stream.
    std::vector<uint8_t> stream(*shell::debug1::CompressUefiStream(input, {}));
    if (shell::debug1::CompressUefiStream(input, stream).ValueOr(0) != stream.size() ||
        !BytesEqual(Restore(stream, size), input))
        __builtin_trap();
    return 0;
}
