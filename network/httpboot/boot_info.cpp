#include "network/httpboot/boot_info.h"

#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "network/netlib/address.h"

namespace httpboot {
namespace {

constexpr uint16_t kDefaultPort = 80;
constexpr uint8_t kIpv6PrefixLength = 64;

// A null path stays null, so that a chain needs one check.
template <typename NODE>
DpOwner WithNode(DpView path, NODE node, Bytes data = {})
{
    node.Header = DpHeaderOf<NODE>();
    const DpOwner tail = DpOfNode(BytesOf(node), data);
    return path && tail ? DpConcat(path, tail.get()) : nullptr;
}

DpOwner WithUri(const DpOwner& path, const NarrowString& uri)
{
    return WithNode(path.get(), URI_DEVICE_PATH{}, uri.IsEmpty() ? Bytes() : uri.TerminatedBytes());
}

DpOwner WithAddresses(DpView parent, const BOOT_INFO& info)
{
    const uint16_t given = UrlPort(info.BootFileUri.Parts).ValueOr(0);
    const uint16_t port = given != 0 ? given : kDefaultPort;
    if (info.UsingIpv6) {
        return WithNode(parent, IPv6_DEVICE_PATH{.LocalIpAddress = info.StationIp.v6,
                                                 .RemoteIpAddress = info.ServerIp,
                                                 .RemotePort = port,
                                                 .Protocol = kProtocolTcp,
                                                 .PrefixLength = kIpv6PrefixLength,
                                                 .GatewayIpAddress = info.GatewayIp.v6});
    }
    return WithNode(parent, IPv4_DEVICE_PATH{.LocalIpAddress = info.StationIp.v4,
                                             .RemotePort = port,
                                             .Protocol = kProtocolTcp,
                                             .GatewayIpAddress = info.GatewayIp.v4,
                                             .SubnetMask = info.SubnetMask});
}

} // namespace

NarrowView UriFromDevicePath(DpView path)
{
    const auto* node = DpFindNode<URI_DEVICE_PATH>(path);
    return node ? TextIn<char>(DpNodeData(*node)) : NarrowView();
}

DpOwner FreshChildPath(DpView parent, bool usingIpv6)
{
    return WithUri(usingIpv6 ? WithNode(parent, IPv6_DEVICE_PATH{.PrefixLength = kIpv6PrefixLength})
                             : WithNode(parent, IPv4_DEVICE_PATH{}),
                   {});
}

DpOwner LearnedChildPath(DpView parent, const BOOT_INFO& info)
{
    DpOwner path = WithAddresses(parent, info);
    if (!info.DnsServerIp.IsEmpty()) {
        path = WithNode(path.get(), DNS_DEVICE_PATH{.IsIPv6 = info.UsingIpv6},
                        BytesOf(info.DnsServerIp));
    }
    return WithUri(path, info.BootFileUri.Text);
}

DpOwner BootOptionPath(DpView parent, bool usingIpv6, const NarrowString& uri)
{
    return WithUri(usingIpv6 ? WithNode(parent, IPv6_DEVICE_PATH{})
                             : WithNode(parent, IPv4_DEVICE_PATH{}),
                   uri);
}

} // namespace httpboot
