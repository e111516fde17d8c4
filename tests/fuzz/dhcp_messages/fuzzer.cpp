// Reads the input as a DHCP message of either version. Every option must lie within the message.
#include "standin/network/transport/dhcp/message.h"
#include "tests/support/fake_firmware.h"

using namespace standin::transport;

static void CheckOptions(const auto& packet)
{
    const Bytes message = MessageOf(packet);
    ForEachOption(packet, [message](const OPTION& option) {
        if (!FitsWithin(option.Value.data() - message.data(), option.Value.size(), message.size()))
            __builtin_trap();
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FakeFirmware firmware;
    if (const auto packet = PacketOf<EFI_DHCP4_PACKET>({data, size}))
        CheckOptions(*packet);
    if (const auto packet = PacketOf<EFI_DHCP6_PACKET>({data, size})) {
        CheckOptions(*packet);
        GrantedAddress(*packet);
    }
    return 0;
}
