#include "standin/network/link/managed_network.h"

#include "network/netlib/deferred_call.h"
#include "network/netlib/fragments.h"
#include "standin/network/link/port.h"
#include "standin/network/token.h"

namespace standin::network {
namespace {

constexpr size_t kMaxWaitingFrames = 128;

void Lend(FramePtr frame, EFI_MANAGED_NETWORK_COMPLETION_TOKEN& token)
{
    token.Packet.RxData = &frame.release()->Data;
    Complete(token, EFI_SUCCESS);
}

bool FragmentsAddUp(const EFI_MANAGED_NETWORK_TRANSMIT_DATA& data)
{
    const uint64_t total = uint64_t{data.HeaderLength} + data.DataLength;
    return total > 0 && FragmentsDescribe(FragmentsOf(data), total);
}

} // namespace

EFI_STATUS ManagedNetwork::GetModeData(EFI_MANAGED_NETWORK_CONFIG_DATA* config,
                                       EFI_SIMPLE_NETWORK_MODE* mode)
{
    if (config)
        *config = config_.value_or(EFI_MANAGED_NETWORK_CONFIG_DATA{});
    if (mode)
        *mode = lan_.Wire.FreshMode();
    return RequireConfigured();
}

EFI_STATUS ManagedNetwork::Configure(const EFI_MANAGED_NETWORK_CONFIG_DATA* config)
{
    if (!config) {
        Reset();
        DispatchDeferredCalls();
        return EFI_SUCCESS;
    }
    TRY(Require(!config->EnableReceiveTimestamps, EFI_UNSUPPORTED));
    TRY(lan_.Wire.BringUp());
    while (config->FlushQueuesOnReset && TakeOldest()) {
    }
    config_ = *config;
    return EFI_SUCCESS;
}

void ManagedNetwork::Reset()
{
    config_.reset();
    groups_.Clear();
    while (TakeOldest()) {
    }
    AbortTokens(nullptr);
}

EFI_STATUS ManagedNetwork::McastIpToMac(bool ipv6, const EFI_IP_ADDRESS* ip, EFI_MAC_ADDRESS* mac)
{
    TRY(RequireConfigured());
    return MulticastIpToMac(ipv6, ip, mac);
}

EFI_STATUS ManagedNetwork::Groups(bool join, const EFI_MAC_ADDRESS* mac)
{
    TRY(RequireConfigured());
    if (!join && !mac) {
        groups_.Clear();
        return EFI_SUCCESS;
    }
    TRY(Require(mac && ETHERNET_ADDRESS::Of(*mac).IsGroup() && config_->EnableMulticastReceive,
                EFI_INVALID_PARAMETER));

    const ETHERNET_ADDRESS group = ETHERNET_ADDRESS::Of(*mac);
    const size_t index = std::find(groups_.begin(), groups_.end(), group) - groups_.begin();
    const bool isMember = index < groups_.Size();
    if (join)
        return isMember ? EFI_ALREADY_STARTED : Allocated(groups_.Append(group));
    TRY(Require(isMember, EFI_NOT_FOUND));
    groups_.Remove(index);
    return EFI_SUCCESS;
}

// Without a destination, the caller has put the header at the start of its first fragment.
Result<ETHERNET_HEADER>
ManagedNetwork::HeaderFor(const EFI_MANAGED_NETWORK_TRANSMIT_DATA& data) const
{
    if (!data.DestinationAddress) {
        const EFI_FRAGMENT_DATA& first = data.FragmentTable[0];
        TRY(Require(data.HeaderLength == sizeof(ETHERNET_HEADER), EFI_INVALID_PARAMETER));
        return Require(ReadAt<ETHERNET_HEADER>(BytesAt(first.FragmentBuffer, first.FragmentLength)),
                       EFI_INVALID_PARAMETER);
    }
    TRY(Require(data.HeaderLength == 0, EFI_INVALID_PARAMETER));
    const ETHERNET_ADDRESS source =
        data.SourceAddress ? ETHERNET_ADDRESS::Of(*data.SourceAddress) : lan_.Wire.Address();
    return ETHERNET_HEADER{ETHERNET_ADDRESS::Of(*data.DestinationAddress), source,
                           data.ProtocolType};
}

EFI_STATUS ManagedNetwork::Transmit(TOKEN* token)
{
    TRY(RequireConfigured());
    TRY(Require(token && token->Event && token->Packet.TxData, EFI_INVALID_PARAMETER));
    const EFI_MANAGED_NETWORK_TRANSMIT_DATA& data = *token->Packet.TxData;
    TRY(Require(data.DataLength <= kMtu && FragmentsAddUp(data), EFI_INVALID_PARAMETER));
    const ETHERNET_HEADER header = TRY(HeaderFor(data));

    Complete(*token, lan_.Send(header, FragmentsOf(data), data.HeaderLength));
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

bool ManagedNetwork::Wants(const FRAME& frame) const
{
    if (!config_)
        return false;
    if (config_->ProtocolTypeFilter != 0 && config_->ProtocolTypeFilter != frame.Data.ProtocolType)
        return false;
    if (config_->EnablePromiscuousReceive)
        return true;
    if (frame.Data.BroadcastFlag)
        return config_->EnableBroadcastReceive;
    if (frame.Data.MulticastFlag) {
        return config_->EnableMulticastReceive &&
               std::count(groups_.begin(), groups_.end(), frame.Header().Destination) > 0;
    }
    return config_->EnableUnicastReceive && !frame.Data.PromiscuousFlag;
}

void ManagedNetwork::Accept(FramePtr frame)
{
    if (auto* entry = tokens_.First()) {
        Lend(std::move(frame), *tokens_.Remove(*entry).first);
        return;
    }
    if (waitingCount_ == kMaxWaitingFrames)
        TakeOldest();
    waiting_.InsertBack(*frame.release());
    waitingCount_++;
}

FramePtr ManagedNetwork::TakeOldest()
{
    FRAME* frame = waiting_.First();
    if (frame) {
        waiting_.Remove(*frame);
        waitingCount_--;
    }
    return FramePtr(frame);
}

EFI_STATUS ManagedNetwork::Receive(TOKEN* token)
{
    TRY(RequireConfigured());
    TRY(Require(token && token->Event, EFI_INVALID_PARAMETER));
    TRY(Require(!tokens_.Find(token), EFI_ACCESS_DENIED));
    FramePtr frame = TakeOldest();
    if (!frame)
        return tokens_.Append(token);
    Lend(std::move(frame), *token);
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

// All of them for null. Says whether there was any.
bool ManagedNetwork::AbortTokens(const TOKEN* only)
{
    bool found = false;
    for (auto& entry : tokens_) {
        if (!only || entry.Key == only) {
            Complete(*tokens_.Remove(entry).first, EFI_ABORTED);
            found = true;
        }
    }
    return found;
}

EFI_STATUS ManagedNetwork::Cancel(TOKEN* token)
{
    TRY(RequireConfigured());
    const bool found = AbortTokens(token);
    DispatchDeferredCalls();
    return Require(found || !token, EFI_NOT_FOUND);
}

EFI_STATUS ManagedNetwork::Poll()
{
    TRY(RequireConfigured());
    return lan_.Wire.Poll();
}

} // namespace standin::network
