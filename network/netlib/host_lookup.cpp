#include "network/netlib/host_lookup.h"

#include "base/scope.h"
#include "network/netlib/completion.h"
#include "network/netlib/service_child.h"

namespace {

template <typename DNS, typename ADDRESS>
Result<ADDRESS> LookUp(EFI_HANDLE controller, const auto& config, const char16_t* name)
{
    const auto dns = TRY(ServiceChild<DNS>::Temporary(controller));
    TRY(dns->Configure(dns.Get(), &config));
    const Deferred reset([&dns] { dns->Configure(dns.Get(), nullptr); });

    Completion answered;
    TRY(answered.Create());
    EFI_DNS_COMPLETION_TOKEN<ADDRESS> token = {.Event = answered.Arm(), .Status = EFI_NOT_READY};
    TRY(dns->HostNameToIp(dns.Get(), name, &token));
    answered.Await(dns.Get());

    const PoolPtr<DNS_HOST_TO_ADDR_DATA<ADDRESS>> answer(token.H2AData);
    const PoolPtr<ADDRESS> first(answer ? answer->IpList : nullptr);
    TRY(token.Status);
    TRY(Require(first && answer->IpCount > 0, EFI_DEVICE_ERROR));
    return *first;
}

} // namespace

Result<EFI_IPv4_ADDRESS> LookUpHost(EFI_HANDLE controller, const EFI_DNS4_CONFIG_DATA& config,
                                    const char16_t* name)
{
    return LookUp<EFI_DNS4_PROTOCOL, EFI_IPv4_ADDRESS>(controller, config, name);
}

Result<EFI_IPv6_ADDRESS> LookUpHost(EFI_HANDLE controller, const EFI_DNS6_CONFIG_DATA& config,
                                    const char16_t* name)
{
    return LookUp<EFI_DNS6_PROTOCOL, EFI_IPv6_ADDRESS>(controller, config, name);
}
