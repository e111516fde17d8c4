// Reads the input as a response's head, and as a URL, which must not add a line to a request.
#include "standin/network/transport/http/message.h"
#include "tests/support/fake_firmware.h"

using namespace standin::transport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FakeFirmware firmware;
    const NarrowView text(reinterpret_cast<const char*>(data), size);
    if (const Result<RESPONSE_HEAD> head = ParseResponseHead(text)) {
        head->StatusCode();
        head->KeepsConnection();
        head->BodyLength(HttpMethodGet);
    }
    if (const Result<URL> url = ParseUrl(text)) {
        const NarrowString request = *ComposeRequest(HttpMethodGet, *url, {});
        if (std::count(request.begin(), request.end(), '\n') != 3)
            __builtin_trap();
    }
    return 0;
}
