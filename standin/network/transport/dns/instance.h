// The DNS protocols, for host names. A look-up is over, and its token signalled, when it returns.
#pragma once

#include "standin/network/service.h"
#include "standin/network/transport/dns/resolver.h"
#include "uefi/protocol/dns.h"

namespace standin::transport {

struct DNS4 {
    using PROTOCOL = EFI_DNS4_PROTOCOL;
    using CONFIG = EFI_DNS4_CONFIG_DATA;
    using ADDRESS = EFI_IPv4_ADDRESS;
};

struct DNS6 {
    using PROTOCOL = EFI_DNS6_PROTOCOL;
    using CONFIG = EFI_DNS6_CONFIG_DATA;
    using ADDRESS = EFI_IPv6_ADDRESS;
};

template <typename VERSION>
class Dns {
public:
    explicit Dns(const ADAPTER& adapter);

    typename VERSION::PROTOCOL Protocol;

private:
    using ADDRESS = typename VERSION::ADDRESS;
    using TOKEN = EFI_DNS_COMPLETION_TOKEN<ADDRESS>;

    EFI_STATUS Configure(const typename VERSION::CONFIG* config);
    EFI_STATUS HostNameToIp(const char16_t* name, TOKEN* token);
    EFI_STATUS LookUp(WideView name, TOKEN& token);
    EFI_STATUS Poll();
    EFI_STATUS Cancel(TOKEN* token);

    const ADAPTER& adapter_;
    std::optional<RESOLVER> resolver_;
};

} // namespace standin::transport
