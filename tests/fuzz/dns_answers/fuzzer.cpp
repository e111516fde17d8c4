// Reads the input as the answer to a query for either kind of address, and as a name to ask for.
#include "standin/network/transport/dns/message.h"
#include "tests/support/fake_firmware.h"

using namespace standin::transport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FakeFirmware firmware;
    for (const RECORD_TYPE type : {RECORD_TYPE::Ipv4, RECORD_TYPE::Ipv6}) {
        static_cast<void>(ComposeQuery(1, TextIn<char>({data, size}), type));
        const Array<uint8_t> query = *ComposeQuery(1, "a.test", type);
        for (const Address& address : ReadAnswer(query.Span(), {data, size}).ValueOr({})) {
            if (address.IsV6() != (type == RECORD_TYPE::Ipv6))
                __builtin_trap();
        }
    }
    return 0;
}
