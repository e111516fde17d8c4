#include "standin/network/transport/dhcp/message.h"

#include "network/netlib/address.h"

namespace standin::transport {
namespace {

constexpr uint8_t kOverloadsFile = 1;
constexpr uint8_t kOverloadsServerName = 2;

struct [[gnu::packed]] DHCP6_ADDRESS {
    EFI_IPv6_ADDRESS Address;
    Be32 PreferredLifetime;
    Be32 ValidLifetime;
};

bool ForEachDhcp4Option(Bytes field, OptionVisitor visit)
{
    ByteReader reader(field);
    while (!reader.AtEnd()) {
        const uint8_t* start = reader.Rest().data();
        const uint8_t code = *reader.Read<uint8_t>();
        if (code == kDhcp4Pad)
            continue;
        if (code == kDhcp4End)
            break;
        const std::optional<Bytes> value = reader.ReadCounted<uint8_t>();
        if (!value)
            return false;
        visit({code, *value, start});
    }
    return true;
}

bool ReportsFailure(const auto& holder)
{
    return ReadAt<Be16>(OptionIn(holder, kDhcp6StatusCode)).value_or(0) != 0;
}

} // namespace

bool ForEachOption(const EFI_DHCP4_PACKET& packet, OptionVisitor visit)
{
    ByteReader reader(MessageOf(packet));
    uint8_t overload = 0;
    const auto noteOverload = [&](const OPTION& option) {
        if (option.Code == kDhcp4Overload)
            overload = ReadAt<uint8_t>(option.Value).value_or(0);
        visit(option);
    };
    const EFI_DHCP4_HEADER& header = packet.Header;
    return reader.Skip(sizeof(header) + sizeof(packet.Magik)) &&
           ForEachDhcp4Option(reader.Rest(), noteOverload) &&
           (!(overload & kOverloadsFile) ||
            ForEachDhcp4Option(BytesOf(header.BootFileName), visit)) &&
           (!(overload & kOverloadsServerName) ||
            ForEachDhcp4Option(BytesOf(header.ServerName), visit));
}

bool ForEachOption(const EFI_DHCP6_PACKET& packet, OptionVisitor visit)
{
    ByteReader reader(MessageOf(packet));
    return reader.Skip(sizeof(packet.Header)) && ForEachOption(reader.Rest(), visit);
}

bool ForEachOption(Bytes options, OptionVisitor visit)
{
    ByteReader reader(options);
    while (!reader.AtEnd()) {
        const uint8_t* start = reader.Rest().data();
        const std::optional<Be16> code = reader.Read<Be16>();
        const std::optional<Bytes> value = reader.ReadCounted<Be16>();
        if (!code || !value)
            return false;
        visit({*code, *value, start});
    }
    return true;
}

std::optional<EFI_DHCP6_IA_ADDRESS> GrantedAddress(const EFI_DHCP6_PACKET& packet)
{
    const Bytes options = TailOf(OptionIn(packet, kDhcp6IaNa), sizeof(DHCP6_ASSOCIATION));
    const auto granted = ReadAt<DHCP6_ADDRESS>(OptionIn(options, kDhcp6IaAddress));
    if (!granted || granted->ValidLifetime == 0 || !Ipv6UnicastValid(granted->Address) ||
        ReportsFailure(packet) || ReportsFailure(options))
        return std::nullopt;
    return EFI_DHCP6_IA_ADDRESS{granted->Address, granted->PreferredLifetime,
                                granted->ValidLifetime};
}

} // namespace standin::transport
