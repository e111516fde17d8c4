#include "standin/network/ip6/interface.h"

#include "base/dxe/dhcp6_mode.h"
#include "base/scope.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/random.h"
#include "uefi/protocol/dhcp6.h"

namespace standin::ip6 {

constexpr uint32_t kTickMilliseconds = 1000 / kTicksPerSecond;

EFI_HANDLE Interface::Behind(EFI_HANDLE handle)
{
    EFI_HANDLE adapter = ControllerOfChild(handle, gManagedNetworkProtocolGuid);
    return adapter ? adapter : handle;
}

EFI_STATUS Interface::Start(TAKEN&)
{
    TRY(alarm_.Create<&Interface::Serve>(*this));
    TRY(sent_.Create());
    mnp_ = TRY(ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL>::ForDriver(Handle(), gImageHandle));
    TRY(Offer(&configuration_.Protocol));
    const EFI_STATUS status = instances_.Install(Handle(), *this);
    if (IsError(status))
        Controller::Withdraw();
    return status;
}

EFI_STATUS Interface::Withdraw()
{
    TRY(instances_.Withdraw());
    return Controller::Withdraw();
}

Interface::~Interface()
{
    const RaisedTpl raised(TPL_CALLBACK);
    if (std::exchange(isUp_, false)) {
        mnp_->Configure(Mnp(), nullptr);
        if (arrival_.Status == EFI_SUCCESS)
            gBootServices->SignalEvent(arrival_.Packet.RxData->RecycleEvent);
    }
}

EFI_STATUS Interface::BringUp()
{
    if (isUp_)
        return EFI_SUCCESS;
    const uint32_t fragmentId = TRY(RandomU32FromRng());
    const EFI_MANAGED_NETWORK_CONFIG_DATA config = {.ProtocolTypeFilter = kEtherTypeIpv6,
                                                    .EnableUnicastReceive = true,
                                                    .EnableMulticastReceive = true};
    TRY(mnp_->Configure(Mnp(), &config));
    Deferred undo([this] { mnp_->Configure(Mnp(), nullptr); });

    EFI_SIMPLE_NETWORK_MODE mode = {};
    TRY(mnp_->GetModeData(Mnp(), nullptr, &mode));
    TRY(Require(mode.HwAddressSize == sizeof(MAC), EFI_UNSUPPORTED));
    TRY(AwaitFrame());
    TRY(Host.Start(*ReadAt<MAC>(mode.CurrentAddress.Addr), mode.MaxPacketSize, fragmentId));
    undo.Dismiss();
    isUp_ = true;
    alarm_.Set(kTickMilliseconds);
    return EFI_SUCCESS;
}

EFI_STATUS Interface::Send(const MAC& destination, Bytes packet)
{
    EFI_MAC_ADDRESS mac = {};
    CopyBytes(mac.Addr, destination);
    const auto size = static_cast<uint32_t>(packet.size());
    EFI_MANAGED_NETWORK_TRANSMIT_DATA data = {
        .DestinationAddress = &mac,
        .ProtocolType = kEtherTypeIpv6,
        .DataLength = size,
        .FragmentCount = 1,
        .FragmentTable = {{size, const_cast<uint8_t*>(packet.data())}}};
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN token = {sent_.Arm(), EFI_NOT_READY, {.TxData = &data}};
    TRY(mnp_->Transmit(Mnp(), &token));
    sent_.Await(Mnp());
    return token.Status;
}

void Interface::Join(const MAC& group)
{
    EFI_MAC_ADDRESS mac = {};
    CopyBytes(mac.Addr, group);
    mnp_->Groups(Mnp(), true, &mac);
}

EFI_STATUS Interface::AwaitFrame()
{
    arrival_ = {alarm_.WakeEvent(), EFI_NOT_READY};
    const EFI_STATUS status = mnp_->Receive(Mnp(), &arrival_);
    if (IsError(status))
        arrival_.Status = status;
    return status;
}

void Interface::Poll()
{
    mnp_->Poll(Mnp());
    Serve();
}

void Interface::Serve()
{
    if (!isUp_)
        return;
    while (arrival_.Status != EFI_NOT_READY) {
        if (!IsError(arrival_.Status))
            Distribute(*arrival_.Packet.RxData);
        if (IsError(AwaitFrame()))
            break;
    }
    if (alarm_.HasRung()) {
        alarm_.Set(kTickMilliseconds);
        Host.Tick();
        configuration_.Tick();
    }
    DispatchDeferredCalls();
}

// The last instance that wants the datagram gets the frame itself, and any others a copy.
void Interface::Distribute(const EFI_MANAGED_NETWORK_RECEIVE_DATA& frame)
{
    const Bytes packet = BytesAt(frame.PacketData, frame.DataLength);
    const std::optional<DATAGRAM> datagram = Host.Receive(packet);
    Instance* last = nullptr;
    instances_.ForEach([&](Instance& instance) {
        if (!datagram || !instance.Wants(datagram->Header))
            return;
        if (Instance* earlier = std::exchange(last, &instance))
            earlier->Accept(*datagram, nullptr);
    });

    if (last && RangesOverlap(datagram->Payload, packet))
        return last->Accept(*datagram, frame.RecycleEvent);
    if (last)
        last->Accept(*datagram, nullptr);
    gBootServices->SignalEvent(frame.RecycleEvent);
}

bool Interface::HasWideAddress() const
{
    return Host.Addresses.SourceFor({}).has_value();
}

void Interface::AwaitAddress(const RaisedTpl& raised)
{
    const auto pollWhile = [&](auto isBusy) {
        for (; !HasWideAddress() && isBusy(); network::Yield(raised))
            Poll();
    };
    pollWhile([this] { return Host.Addresses.IsProbing(ORIGIN::Manual); });
    if (!Host.FormsAddresses || std::exchange(hasAwaitedAddress_, true))
        return;
    pollWhile([this] { return Host.IsSeekingRouters(); });
    if (!HasWideAddress() && Host.MayHaveDhcp())
        LeaseAddress();
}

void Interface::TryAgain()
{
    hasAwaitedAddress_ = false;
    if (isUp_)
        Host.SeekRouters();
}

EFI_STATUS Interface::LeaseAddress()
{
    static constexpr EFI_DHCP6_RETRANSMISSION kSchedule = {.Irt = 1, .Mrc = 2};
    const EFI_DHCP6_CONFIG_DATA config = {.IaDescriptor = {EFI_DHCP6_IA_TYPE_NA},
                                          .SolicitRetransmission = &kSchedule};
    const auto dhcp = TRY(ServiceChild<EFI_DHCP6_PROTOCOL>::Temporary(Handle()));
    TRY(dhcp->Configure(dhcp.Get(), &config));
    TRY(dhcp->Start(dhcp.Get()));

    Dhcp6ModeData mode;
    TRY(dhcp->GetModeData(dhcp.Get(), &mode, nullptr));
    const std::optional<EFI_IPv6_ADDRESS> leased = mode.Leased();
    TRY(Require(leased.has_value(), EFI_DEVICE_ERROR));
    return Host.Claim(*leased, kIpv6Bits, ORIGIN::Automatic);
}

Result<TABLES> Interface::ExportTables() const
{
    TABLES tables;
    for (const OWN_ADDRESS& address : Host.Addresses.Rows) {
        if (address.IsUsable())
            TRY(Allocated(tables.Addresses.Append({address.Ip, address.PrefixLength})));
    }
    for (const ROUTE& route : Host.Routes.Rows)
        TRY(Allocated(tables.Routes.Append({route.Gateway, route.Prefix, route.PrefixLength})));
    return tables;
}

} // namespace standin::ip6
