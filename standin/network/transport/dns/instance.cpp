#include "standin/network/transport/dns/instance.h"

#include "base/pool_string.h"
#include "network/netlib/deferred_call.h"
#include "standin/network/token.h"
#include "standin/network/transport/ip_version.h"

namespace standin::transport {
namespace {

Result<RESOLVER> ResolverOf(const ADAPTER& adapter, const EFI_DNS4_CONFIG_DATA& config)
{
    TRY(Require(!config.UseDefaultSetting, EFI_UNSUPPORTED));
    TRY(Require(config.DnsServerList || config.DnsServerListCount == 0, EFI_INVALID_PARAMETER));
    RESOLVER resolver = {
        RoutedStation(adapter, config.StationIp, config.SubnetMask, config.LocalPort)};
    TRY(resolver.AddServers(std::span(config.DnsServerList, config.DnsServerListCount)));
    return resolver;
}

Result<RESOLVER> ResolverOf(const ADAPTER&, const EFI_DNS6_CONFIG_DATA& config)
{
    TRY(Require(config.DnsServerList || config.DnsServerCount == 0, EFI_INVALID_PARAMETER));
    RESOLVER resolver = {{.Ip = config.StationIp, .Port = config.LocalPort}};
    TRY(resolver.AddServers(std::span(config.DnsServerList, config.DnsServerCount)));
    return resolver;
}

} // namespace

template <typename VERSION>
Dns<VERSION>::Dns(const ADAPTER& adapter)
    : Protocol{.GetModeData = Unsupported,
               .Configure = network::Serialized<&Dns::Protocol, &Dns::Configure>,
               .HostNameToIp = Forward<&Dns::Protocol, &Dns::HostNameToIp>,
               .IpToHostName = Unsupported,
               .GeneralLookUp = Unsupported,
               .UpdateDnsCache = Unsupported,
               .Poll = network::Serialized<&Dns::Protocol, &Dns::Poll>,
               .Cancel = Forward<&Dns::Protocol, &Dns::Cancel>},
      adapter_(adapter)
{}

template <typename VERSION>
EFI_STATUS Dns<VERSION>::Configure(const typename VERSION::CONFIG* config)
{
    if (!config) {
        resolver_.reset();
        return EFI_SUCCESS;
    }
    TRY(Require(!resolver_, EFI_ALREADY_STARTED));
    TRY(Require(config->Protocol == kProtocolUdp, EFI_UNSUPPORTED));
    resolver_ = TRY(ResolverOf(adapter_, *config));
    if (config->RetryCount != 0)
        resolver_->Rounds = std::max(config->RetryCount, config->RetryCount + 1);
    resolver_->Seconds = std::max(resolver_->Seconds, config->RetryInterval);
    return EFI_SUCCESS;
}

template <typename VERSION>
EFI_STATUS Dns<VERSION>::HostNameToIp(const char16_t* name, TOKEN* token)
{
    TRY(Require(name && token && token->Event, EFI_INVALID_PARAMETER));
    TRY(Require(resolver_.has_value(), EFI_NOT_STARTED));
    token->H2AData = nullptr;
    network::Complete(*token, LookUp(name, *token));
    return EFI_SUCCESS;
}

template <typename VERSION>
EFI_STATUS Dns<VERSION>::LookUp(WideView name, TOKEN& token)
{
    TRY(Require(std::all_of(name.begin(), name.end(), [](char16_t c) { return c <= '~'; }),
                EFI_INVALID_PARAMETER));
    const NarrowString narrow = TRY(Allocated(Narrow(name)));
    const RaisedTpl raised(TPL_CALLBACK);
    const Array<Address> found = TRY(resolver_->Resolve(adapter_, narrow, raised));

    auto data = TRY(Allocated(PoolNew<DNS_HOST_TO_ADDR_DATA<ADDRESS>>()));
    auto list = TRY(Allocated(PoolArray<ADDRESS>::Allocate(found.Size())));
    for (const Address& address : found)
        list[data->IpCount++] = address.As<ADDRESS>();
    data->IpList = list.Release();
    token.H2AData = data.release();
    return EFI_SUCCESS;
}

template <typename VERSION>
EFI_STATUS Dns<VERSION>::Poll()
{
    DispatchDeferredCalls();
    return Require(resolver_.has_value(), EFI_NOT_STARTED);
}

template <typename VERSION>
EFI_STATUS Dns<VERSION>::Cancel(TOKEN* token)
{
    TRY(Require(resolver_.has_value(), EFI_NOT_STARTED));
    return Require(!token, EFI_NOT_FOUND);
}

template class Dns<DNS4>;
template class Dns<DNS6>;

} // namespace standin::transport
