// Any bytes as a URL, as the value of a header, and as a chunked body.
#include "network/httpboot/body_parser.h"
#include "network/httpboot/image_kind.h"
#include "tests/support/firmware/firmware.h"

// One input goes through three parsers whose results are dropped, so a run looks for crashes and
// hangs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace httpboot;
    static const Firmware firmware;
    if (const auto url = ScanUrl({reinterpret_cast<const char*>(data), size})) {
        (void)UrlHostIpv4(*url);
        (void)UrlHostIpv6(*url);
        (void)UrlPort(*url);
        (void)DetermineImageKind(*url, {});
    }

    // The copy adds the NUL that c_str() relies on; a zero byte inside the input ends the header's
    // value early.
    const std::string value(data, data + size);
    const EFI_HTTP_HEADER headers[] = {{"Content-Range", value.c_str()},
                                       {"Content-Length", value.c_str()}};
    (void)ContentRangeOfHeaders(headers);
    (void)BodyEntityLength(headers);

    // An all-zero piece makes the callback return EFI_ABORTED, so the parser also meets a consumer
    // that fails.
    BodyParser(true).FeedMessageBody(
        {data, size}, [](Bytes piece) { return Require(!IsAllZeroBytes(piece), EFI_ABORTED); });
    return 0;
}
