// The input is frames, each behind a byte with its length, for an adapter with an IPv4 address.
#include "tests/support/network/fake_nic.h"
#include "uefi/protocol/ip4_config2.h"

// Builds the one adapter that serves all inputs. Each input queues its frames together, then moves
// the firmware's clock on until the driver has taken them. The frames sent in reply are dropped at
// the end, so they do not pile up across inputs.
static FakeNic* StartAdapter(Firmware& firmware)
{
    firmware.Load("Network");
    firmware.Load("Ip4Driver");
    auto* nic = new FakeNic(firmware);
    nic->Connect();
    auto* config = ProtocolOn<EFI_IP4_CONFIG2_PROTOCOL>(nic->Handle());
    const EFI_IP4_CONFIG2_MANUAL_ADDRESS address = {{10, 0, 0, 2}, {255, 0, 0, 0}};
    config->SetData(config, Ip4Config2DataTypeManualAddress, sizeof(address), &address);
    return nic;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Firmware* firmware = new Firmware;
    static FakeNic* nic = StartAdapter(*firmware);
    ByteReader reader({data, size});
    while (const auto frame = reader.ReadCounted<uint8_t>())
        nic->Incoming.emplace_back(frame->begin(), frame->end());
    // Frames leave the queue only as time advances, here by 10 ms a step; waiting for it to empty
    // keeps them out of the next input.
    while (!nic->Incoming.empty())
        firmware->Advance(10 * kTimerMillisecond);
    nic->Sent.clear();
    return 0;
}
