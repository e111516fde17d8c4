// Any bytes as a DHCP offer of either version, and as an SMBIOS table.
#include "network/httpboot/dhcp_messages.h"
#include "tests/support/firmware/firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace httpboot;
    static const Firmware firmware;
    (void)ClassifyDhcp4Offer({data, size});
    (void)ClassifyDhcp6Offer({data, size});
    SystemUuidIn({data, size});

    std::vector<uint8_t> message(data, data + size);
    LimitDhcp4MessageSize(message);
    return 0;
}
