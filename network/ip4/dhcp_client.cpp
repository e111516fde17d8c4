
#include "network/ip4/dhcp_client.h"
#include "network/ip4/service.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/dhcp_client.h"
#include "uefi/dhcp_options.h"

namespace ip4 {
namespace {

constexpr uint8_t kParameterRequest[] = {kDhcp4ParameterRequest, 3, kDhcp4SubnetMask, kDhcp4Routers,
                                         kDhcp4NameServers};

std::optional<EFI_DHCP4_MODE_DATA> LeaseOf(EFI_DHCP4_PROTOCOL* dhcp)
{
    EFI_DHCP4_MODE_DATA mode = {};
    if (IsError(dhcp->GetModeData(dhcp, &mode)) || mode.State != Dhcp4Bound)
        return std::nullopt;
    return mode;
}

} // namespace

EFI_STATUS DhcpClient::Config2StartDhcp()
{
    if (service_.State != ServiceState::Unstarted || dhcp_)
        return EFI_SUCCESS;
    auto child = ServiceChild<EFI_DHCP4_PROTOCOL>::ForDriver(service_.Controller, gImageHandle);
    if (child.Status() == EFI_UNSUPPORTED)
        return WatchForDriver();
    dhcp_ = TRY(std::move(child));
    watchEvent_.Close();

    // Another user of DHCP may hold a lease already.
    if (LeaseOf(dhcp_.Get())) {
        DhcpDone();
        return EFI_SUCCESS;
    }
    const EFI_STATUS status = BeginExchange();
    if (IsError(status))
        Config2DhcpStop();
    return status;
}

EFI_STATUS DhcpClient::WatchForDriver()
{
    if (!watchEvent_) {
        watchEvent_ = TRY(Event::OnProtocol(
            gDhcp4ServiceBindingGuid, Calling<&DhcpClient::Config2StartDhcp>(TPL_CALLBACK, *this)));
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS DhcpClient::BeginExchange()
{
    const auto* request = reinterpret_cast<const EFI_DHCP4_PACKET_OPTION*>(kParameterRequest);
    const EFI_DHCP4_CONFIG_DATA config = {.OptionCount = 1, .OptionList = &request};
    TRY(dhcp_->Configure(dhcp_.Get(), &config));
    doneEvent_ = TRY(Event::OnSignal(Calling<&DhcpClient::DhcpDone>(TPL_CALLBACK, *this)));
    TRY(dhcp_->Start(dhcp_.Get(), doneEvent_.Get()));
    service_.State = ServiceState::Started;
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

void DhcpClient::DhcpDone()
{
    const std::optional<EFI_DHCP4_MODE_DATA> lease = LeaseOf(dhcp_.Get());
    if (lease && !IsError(LeaseApply(*lease))) {
        LearnDnsServers(lease->ReplyPacket);
        succeeded_ = true;
    }
    Config2DhcpStop();
    DispatchDeferredCalls();
}

EFI_STATUS DhcpClient::LeaseApply(const EFI_DHCP4_MODE_DATA& lease)
{
    const uint32_t address = Ipv4Value(lease.ClientAddress);
    const uint32_t mask = Ipv4Value(lease.SubnetMask);
    TRY(Require(StationAddressAcceptable(address, mask), EFI_INVALID_PARAMETER));
    TRY(service_.DefaultAddressApply(address, mask));

    // The router is only a route, not the Gateway item. An unchanged lease has it already.
    const uint32_t router = Ipv4Value(lease.RouterAddress);
    if (router == 0)
        return EFI_SUCCESS;
    const EFI_STATUS status = service_.ServiceRouteTable.RouteAdd(DefaultRouteVia(router));
    return status == EFI_ACCESS_DENIED ? EFI_SUCCESS : status;
}

EFI_STATUS DhcpClient::LearnDnsServers(const EFI_DHCP4_PACKET* reply)
{
    uint32_t count = 0;
    const EFI_STATUS status = dhcp_->Parse(dhcp_.Get(), reply, &count, nullptr);
    TRY(Require(status == EFI_BUFFER_TOO_SMALL, EFI_NOT_FOUND));
    auto options = TRY(Allocated(PoolArray<const EFI_DHCP4_PACKET_OPTION*>::Allocate(count)));
    TRY(dhcp_->Parse(dhcp_.Get(), reply, &count, options.Data()));
    options.Truncate(count);

    for (const EFI_DHCP4_PACKET_OPTION* option : options) {
        if (option->OpCode == kDhcp4NameServers && option->Length > 0)
            return service_.Config2.DnsStore(BytesAt(option->Data, option->Length));
    }
    return EFI_NOT_FOUND;
}

void DhcpClient::Config2DhcpStop()
{
    if (dhcp_)
        StopDhcpExchange(dhcp_.Get());
    dhcp_.Destroy();
    doneEvent_.Close();
}

void DhcpClient::Shutdown()
{
    Config2DhcpStop();
    watchEvent_.Close();
    succeeded_ = false;
}

} // namespace ip4
