// Feeds a node a run of counted packets, with a tick behind each. Checksums are put right first.
#include <vector>

#include "standin/network/ip6/node.h"
#include "tests/support/fake_firmware.h"

using namespace standin::ip6;

constexpr size_t kMtu = 1500;

struct CHECKING_LINK final : Link {
    EFI_STATUS Send(const MAC&, Bytes packet) override
    {
        // A sent packet must fit the MTU and be just as long as its header says: with the 40-byte
        // IPv6 header, a PayloadLength of 64 means 104 bytes.
        if (packet.size() > kMtu ||
            packet.size() != sizeof(HEADER) + ReadAt<HEADER>(packet)->PayloadLength)
            __builtin_trap();
        return EFI_SUCCESS;
    }
    void Join(const MAC&) override {}
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FakeFirmware firmware;
    CHECKING_LINK link;
    Node node(link);
    node.Start({0x52, 0x54, 0, 0x12, 0x34, 0x56}, kMtu, 0);

    ByteReader reader({data, size});
    while (const std::optional<Bytes> record = reader.ReadCounted<uint8_t>()) {
        // A copy of the record's own size can be changed by SealIcmp, and has no following record
        // behind it for an overlong read to land in.
        std::vector<uint8_t> packet(record->begin(), record->end());
        // A message behind extension headers is not sealed and keeps the checksum it came with.
        if (const auto header = ReadAt<HEADER>(packet);
            header && header->NextHeader == kProtocolIcmpv6)
            SealIcmp(*header, MutableBytes(packet).subspan(sizeof(HEADER)));
        if (const std::optional<DATAGRAM> datagram = node.Receive(packet))
            InternetChecksum(datagram->Payload);
        node.Tick();
    }
    return 0;
}
