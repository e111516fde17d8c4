#include "network/httpboot/dhcp_messages.h"

#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/dhcp6.h"

namespace httpboot {
namespace {

constexpr size_t kDhcp4OptionsOffset = sizeof(EFI_DHCP4_HEADER) + sizeof(EFI_DHCP4_PACKET::Magik);

// Which fields of the header hold further options.
constexpr uint8_t kFileOverloaded = 1;
constexpr uint8_t kServerNameOverloaded = 2;

constexpr size_t kIaNaOptionsOffset = 12;    // behind the id and two times
constexpr size_t kVendorClassTextOffset = 6; // behind the enterprise number and a length

} // namespace

std::optional<Bytes> FindDhcp4Option(Bytes options, uint8_t wanted)
{
    ByteReader reader(options);
    while (const auto code = reader.Read<uint8_t>()) {
        if (*code == kDhcp4Pad)
            continue;
        if (*code == kDhcp4End)
            break;
        const auto value = reader.ReadCounted<uint8_t>();
        if (!value || *code == wanted)
            return value;
    }
    return std::nullopt;
}

std::optional<Bytes> FindDhcp6Option(Bytes options, uint16_t wanted)
{
    ByteReader reader(options);
    while (const auto code = reader.Read<Be16>()) {
        const auto value = reader.ReadCounted<Be16>();
        if (!value || *code == wanted)
            return value;
    }
    return std::nullopt;
}

Result<OFFER> ClassifyDhcp4Offer(Bytes message)
{
    TRY(Require(message.size() >= kDhcp4OptionsOffset, EFI_DEVICE_ERROR));
    const EFI_DHCP4_HEADER& header = ElementsOf<EFI_DHCP4_HEADER>(message).front();
    const Bytes options = message.subspan(kDhcp4OptionsOffset);
    const Bytes overloadOption = FindDhcp4Option(options, kDhcp4Overload).value_or(Bytes());
    const uint8_t overload = overloadOption.size() == 1 ? overloadOption.front() : 0;

    const auto find = [&](uint8_t code, Bytes otherwise = {}) {
        std::optional<Bytes> value = FindDhcp4Option(options, code);
        if (!value && (overload & kFileOverloaded))
            value = FindDhcp4Option(BytesOf(header.BootFileName), code);
        if (!value && (overload & kServerNameOverloaded))
            value = FindDhcp4Option(BytesOf(header.ServerName), code);
        return value.value_or(otherwise);
    };
    const Bytes fileField = overload & kFileOverloaded ? Bytes() : BytesOf(header.BootFileName);
    return ClassifyOffer({.UsingIpv6 = false,
                          .IsProxy = header.YourAddr.Addr[0] == 0,
                          .VendorClass = TextIn<char>(find(kDhcp4VendorClass)),
                          .BootFile = TextIn<char>(find(kDhcp4BootFile, fileField)),
                          .NameServers = find(kDhcp4NameServers)});
}

Result<OFFER> ClassifyDhcp6Offer(Bytes message)
{
    const Bytes options = TailOf(message, sizeof(EFI_DHCP6_HEADER));
    const auto find = [options](uint16_t code) {
        return FindDhcp6Option(options, code).value_or(Bytes());
    };

    const Bytes association = find(kDhcp6IaNa);
    const auto status = FindDhcp6Option(TailOf(association, kIaNaOptionsOffset), kDhcp6StatusCode);
    const bool refused = status && ReadAt<uint16_t>(*status) != 0;
    return ClassifyOffer(
        {.UsingIpv6 = true,
         .IsProxy = association.size() < kIaNaOptionsOffset || refused,
         .VendorClass = TextIn<char>(TailOf(find(kDhcp6VendorClass), kVendorClassTextOffset)),
         .BootFile = TextIn<char>(find(kDhcp6BootFileUrl)),
         .NameServers = find(kDhcp6NameServers)});
}

void LimitDhcp4MessageSize(MutableBytes message)
{
    const auto size = FindDhcp4Option(TailOf(message, kDhcp4OptionsOffset), kDhcp4MaxMessageSize);
    if (size && size->size() == sizeof(Be16))
        WriteAt(message, size->data() - message.data(), Be16(kMaxDhcpMessage));
}

} // namespace httpboot
