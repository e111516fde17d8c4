// Any frames at Ip4Driver, which has a raw user and an ordinary one. Each has a length before it.
#include "base/byte_reader.h"
#include "tests/support/firmware/firmware.h"
#include "tests/support/ip4/ip4_user.h"

namespace {

struct MACHINE : Firmware {
    MACHINE()
    {
        InstallNetworkBasics();
        Driver = Load("Ip4Driver");
    }

    ScriptedAdapter Nic;
    EFI_HANDLE Driver;
};

// Both users are locals, so they are gone before the caller disconnects the driver.
void Receive(ScriptedAdapter& nic, ByteReader frames)
{
    EFI_IP4_CONFIG_DATA config = {.DefaultProtocol = kProtocolUdp,
                                  .AcceptIcmpErrors = true,
                                  .AcceptBroadcast = true,
                                  .StationAddress = {192, 168, 77, 2},
                                  .SubnetMask = {255, 255, 255, 0}};
    Ip4User ordinary(nic.Handle, config);
    // The raw user keeps the ordinary one's address and differs from it in these two flags.
    config.RawData = config.AcceptAnyProtocol = true;
    Ip4User raw(nic.Handle, config);
    if (IsError(ordinary.Configured) || IsError(raw.Configured))
        Fatal("no users");
    ordinary.Group(true, Ipv4Value({239, 1, 1, 1}));
    ordinary.Send(Ipv4Value({192, 168, 77, 1}));

    // The length is one byte, so a frame has at most 255 bytes, and an empty one is injected too.
    while (const std::optional<Bytes> frame = frames.ReadCounted<uint8_t>()) {
        nic.Inject({frame->begin(), frame->end()});
        ordinary.Drain();
        raw.Drain();
        // This comes after both drains, because a packet that a user has not yet taken may still
        // hold its buffer.
        if (nic.BuffersOut() > 0)
            Fatal("a receive buffer is still held");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The machine is made once and kept for all inputs; connecting and disconnecting around
    // Receive is what separates one input from the next.
    static MACHINE& machine = *new MACHINE;
    ScriptedAdapter& nic = machine.Nic;
    gBootServices->ConnectController(nic.Handle, nullptr, nullptr, false);
    Receive(nic, ByteReader({data, size}));
    gBootServices->DisconnectController(*nic.Mnp.Children.begin(), machine.Driver, nullptr);
    nic.Sent.clear();
    return 0;
}
