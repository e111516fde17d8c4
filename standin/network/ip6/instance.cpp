#include "standin/network/ip6/instance.h"

#include "network/netlib/deferred_call.h"
#include "network/netlib/fragments.h"
#include "standin/network/ip6/interface.h"
#include "standin/network/token.h"

namespace standin::ip6 {

using network::Complete;

constexpr size_t kMostWaiting = 256;
constexpr unsigned kTrafficClassShift = 20;

EFI_STATUS Instance::GetModeData(EFI_IP6_MODE_DATA* mode,
                                 EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
                                 EFI_SIMPLE_NETWORK_MODE* snpMode)
{
    if (mode) {
        TABLES tables = TRY(interface_.ExportTables());
        *mode = {.IsStarted = config_.has_value(),
                 .MaxPacketSize = static_cast<uint32_t>(interface_.Host.LargestPayload()),
                 .ConfigData = config_.value_or(EFI_IP6_CONFIG_DATA{}),
                 .IsConfigured = config_ && !tables.Addresses.IsEmpty(),
                 .AddressCount = static_cast<uint32_t>(tables.Addresses.Size()),
                 .AddressList = tables.Addresses.Release(),
                 .RouteCount = static_cast<uint32_t>(tables.Routes.Size()),
                 .RouteTable = tables.Routes.Release()};
    }
    if (mnpConfig || snpMode)
        interface_.Mnp()->GetModeData(interface_.Mnp(), mnpConfig, snpMode);
    return EFI_SUCCESS;
}

EFI_STATUS Instance::Configure(const EFI_IP6_CONFIG_DATA* config)
{
    const RaisedTpl raised(TPL_CALLBACK);
    if (!config) {
        Cancel(nullptr);
        config_.reset();
        waiting_.Clear();
        waitingCount_ = 0;
        return EFI_SUCCESS;
    }
    TRY(Require(!config->AcceptPromiscuous, EFI_UNSUPPORTED));
    TRY(interface_.BringUp());
    const ADDRESS station = TRY(StationFor(*config, raised));
    config_ = *config;
    config_->StationAddress = station;
    return EFI_SUCCESS;
}

// It stays unspecified for an instance that names no destination either.
Result<ADDRESS> Instance::StationFor(const EFI_IP6_CONFIG_DATA& config, const RaisedTpl& raised)
{
    const AddressTable& addresses = interface_.Host.Addresses;
    if (!Ipv6IsAllZero(config.StationAddress)) {
        const OWN_ADDRESS* own =
            TRY(Require(addresses.Find(config.StationAddress), EFI_INVALID_PARAMETER));
        TRY(Require(own->IsUsable(), EFI_NO_MAPPING));
    } else if (!Ipv6IsAllZero(config.DestinationAddress)) {
        if (!StaysOnLink(config.DestinationAddress))
            interface_.AwaitAddress(raised);
        return Require(addresses.SourceFor(config.DestinationAddress), EFI_NO_MAPPING);
    }
    return config.StationAddress;
}

Result<HEADER> Instance::HeaderFor(const EFI_IP6_TRANSMIT_DATA& data) const
{
    const EFI_IP6_OVERRIDE_DATA* other = data.OverrideData;
    HEADER header = {.VersionClassAndFlow = kVersion << kVersionShift | config_->TrafficClass
                                                                            << kTrafficClassShift,
                     .NextHeader = other ? other->Protocol : config_->DefaultProtocol,
                     .HopLimit = other ? other->HopLimit : config_->HopLimit,
                     .Source = config_->StationAddress,
                     .Destination = config_->DestinationAddress};
    if (Ipv6IsAllZero(header.Destination))
        header.Destination = data.DestinationAddress;
    TRY(Require(!Ipv6IsAllZero(header.Destination), EFI_INVALID_PARAMETER));

    const AddressTable& addresses = interface_.Host.Addresses;
    if (Ipv6IsAllZero(header.Source))
        header.Source = addresses.SourceFor(header.Destination).value_or(ADDRESS{});
    TRY(Require(addresses.Accepts(header.Source), EFI_NO_MAPPING));
    return header;
}

EFI_STATUS Instance::Transmit(TOKEN* token)
{
    TRY(Require(config_.has_value(), EFI_NOT_STARTED));
    TRY(Require(token && token->Event && token->Packet.TxData, EFI_INVALID_PARAMETER));
    const EFI_IP6_TRANSMIT_DATA& data = *token->Packet.TxData;
    TRY(Require(data.ExtHdrsLength == 0, EFI_UNSUPPORTED));
    const HEADER header = TRY(HeaderFor(data));

    Array<uint8_t> payload;
    for (const EFI_FRAGMENT_DATA& fragment : FragmentsOf(data))
        TRY(Allocated(payload.AppendAll(DataOf(fragment))));
    TRY(Require(!payload.IsEmpty() && payload.Size() == data.DataLength, EFI_INVALID_PARAMETER));
    if (header.NextHeader == kProtocolIcmpv6)
        SealIcmp(header, payload.Span());
    TRY(interface_.Host.Send(header, payload.Span()));
    Complete(*token, EFI_SUCCESS);
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

EFI_STATUS Instance::Receive(TOKEN* token)
{
    TRY(Require(config_.has_value(), EFI_NOT_STARTED));
    TRY(Require(token && token->Event, EFI_INVALID_PARAMETER));
    TRY(Require(!tokens_.Find(token), EFI_ACCESS_DENIED));
    TRY(tokens_.Append(token));
    Deliver();
    return EFI_SUCCESS;
}

EFI_STATUS Instance::Cancel(TOKEN* token)
{
    TRY(Require(config_.has_value(), EFI_NOT_STARTED));
    TRY(Require(!token || tokens_.Find(token), EFI_NOT_FOUND));
    for (auto& entry : tokens_) {
        if (!token || entry.Key == token) {
            entry.Key->Packet.RxData = nullptr;
            Complete(*tokens_.Remove(entry).first, EFI_ABORTED);
        }
    }
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

EFI_STATUS Instance::Poll()
{
    TRY(Require(config_.has_value(), EFI_NOT_STARTED));
    interface_.Poll();
    return EFI_SUCCESS;
}

bool Instance::Wants(const HEADER& header) const
{
    return config_ &&
           (config_->AcceptAnyProtocol || config_->DefaultProtocol == header.NextHeader) &&
           (config_->StationAddress == header.Destination ||
            Ipv6IsAllZero(config_->StationAddress));
}

void Instance::Accept(const DATAGRAM& datagram, EFI_EVENT recycle)
{
    PoolPtr<DELIVERY> delivery = waitingCount_ < kMostWaiting ? SpareDelivery() : nullptr;
    if (!delivery) {
        if (recycle)
            gBootServices->SignalEvent(recycle);
        return;
    }
    delivery->Copy.Clear();
    if (!recycle && !delivery->Copy.AppendAll(datagram.Payload))
        return;

    const auto size = static_cast<uint32_t>(datagram.Payload.size());
    const uint8_t* payload = recycle ? datagram.Payload.data() : delivery->Copy.Data();
    delivery->IsOut = true;
    delivery->RecycleFrame = recycle;
    delivery->Header = datagram.Header;
    delivery->Data = {.RecycleSignal = delivery->Returning.Get(),
                      .HeaderLength = sizeof(HEADER),
                      .Header = reinterpret_cast<EFI_IP6_HEADER*>(&delivery->Header),
                      .DataLength = size,
                      .FragmentCount = 1,
                      .FragmentTable = {{size, const_cast<uint8_t*>(payload)}}};
    waiting_.InsertBack(std::move(delivery));
    waitingCount_++;
    Deliver();
}

PoolPtr<Instance::DELIVERY> Instance::SpareDelivery()
{
    if (DELIVERY* spare = lent_.Find([](const DELIVERY& each) { return !each.IsOut; }))
        return lent_.Remove(*spare);
    PoolPtr<DELIVERY> fresh = PoolNew<DELIVERY>();
    if (fresh)
        fresh->Returning =
            Event::OnSignal(Calling<&DELIVERY::Return>(TPL_NOTIFY, *fresh)).ValueOr({});
    return fresh && fresh->Returning ? std::move(fresh) : nullptr;
}

void Instance::Deliver()
{
    while (!waiting_.IsEmpty() && !tokens_.IsEmpty()) {
        TOKEN& token = *tokens_.Remove(*tokens_.First()).first;
        token.Packet.RxData = &lent_.InsertBack(waiting_.Remove(*waiting_.First())).Data;
        waitingCount_--;
        Complete(token, EFI_SUCCESS);
    }
}

void Instance::DELIVERY::Return()
{
    if (RecycleFrame)
        gBootServices->SignalEvent(std::exchange(RecycleFrame, nullptr));
    IsOut = false;
}

} // namespace standin::ip6
