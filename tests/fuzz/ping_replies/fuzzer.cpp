// Plays the host that the shell's ping asks, over the IPv4 driver. The input is a run of counted
// datagrams, which arrive as soon as the first request has gone. Their checksums are put right,
// and an ICMP message whose identifier is 0 gets the request's sequence number and time stamp, as
// a host's echo would.
#include <memory>

#include "base/byte_reader.h"
#include "network/netlib/checksum.h"
#include "tests/support/firmware/shell_session.h"
#include "tests/support/ip4/scripted_adapter.h"
#include "uefi/protocol/ip4_config2.h"

namespace {

constexpr size_t kIpHeaderChecksum = 10;
constexpr size_t kIcmpChecksum = 2;
constexpr size_t kEchoIdentifier = 4;
constexpr size_t kEchoHeaderSize = 12;

void Seal(Octets& datagram, size_t offset)
{
    StoreUnaligned<uint16_t>(&datagram[offset], 0);
    StoreUnaligned<uint16_t>(&datagram[offset], InternetChecksum(datagram));
}

// The header's checksum, then that of an ICMP message, which may echo `request`.
Octets Arrival(Bytes record, Bytes request)
{
    Octets datagram(record.begin(), record.end());
    const size_t headerSize = datagram.empty() ? 0 : (datagram[0] & 0x0F) * 4;
    if (headerSize < 20 || headerSize > datagram.size())
        return datagram;
    Octets header(datagram.begin(), datagram.begin() + headerSize);
    Seal(header, kIpHeaderChecksum);
    std::copy(header.begin(), header.end(), datagram.begin());
    Octets message(datagram.begin() + headerSize, datagram.end());
    if (datagram[9] != kProtocolIcmp || message.size() < kEchoHeaderSize)
        return datagram;
    if (LoadUnaligned<uint16_t>(&message[kEchoIdentifier]) == 0 &&
        request.size() >= kEchoHeaderSize)
        std::copy(request.begin() + kEchoIdentifier, request.begin() + kEchoHeaderSize,
                  message.begin() + kEchoIdentifier);
    Seal(message, kIcmpChecksum);
    std::copy(message.begin(), message.end(), datagram.begin() + headerSize);
    return datagram;
}

struct MACHINE : Firmware {
    MACHINE()
    {
        InstallNetworkBasics();
        Load("Ip4Driver");
        gBootServices->ConnectController(Nic.Handle, nullptr, nullptr, false);
        auto* config = ProtocolOn<EFI_IP4_CONFIG2_PROTOCOL>(Nic.Handle);
        const EFI_IP4_CONFIG2_MANUAL_ADDRESS address = {{192, 168, 77, 2}, {255, 255, 255, 0}};
        config->SetData(config, Ip4Config2DataTypeManualAddress, sizeof(address), &address);
        Watch = *Event::Timer(Calling<&MACHINE::WatchFirstSend>(TPL_CALLBACK, *this));
        Watch.SignalEvery(kTimerMillisecond);
        Shell = std::make_unique<ShellSession>(*this);
    }

    void WatchFirstSend()
    {
        if (Nic.Sent.empty() || Replies.AtEnd())
            return;
        const Octets& sent = Nic.Sent.front().Data;
        const Bytes request = Bytes(sent).subspan(std::min<size_t>(20, sent.size()));
        while (const std::optional<Bytes> record = Replies.ReadCounted<uint16_t>())
            Nic.Inject(Arrival(*record, request));
        Replies = ByteReader(Bytes());
    }

    ScriptedAdapter Nic;
    Event Watch;
    ByteReader Replies{Bytes()};
    std::unique_ptr<ShellSession> Shell;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MACHINE& machine = *new MACHINE;
    machine.Nic.Sent.clear();
    machine.Replies = ByteReader({data, size});
    machine.Shell->Run(u"ping -n 1 -s 192.168.77.2 192.168.77.1");
    machine.Console();
    return 0;
}
