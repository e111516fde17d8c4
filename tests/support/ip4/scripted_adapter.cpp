/*
 * Plays the network below an IP4 driver with managed network, ARP and DHCP4 protocols that work on
 * memory alone. Sent frames are recorded, then completed at once or held. Injected datagrams wait
 * until Poll finds both a receive token and a free buffer. ARP answers at once, except for
 * addresses in Slow, whose requests wait for Resolve. Managed network tokens finish in Complete,
 * which signals them and dispatches deferred calls, so driver code can run again inside nearly any
 * member here.
 */
#include "tests/support/ip4/scripted_adapter.h"

#include "base/dxe/device_path.h"
#include "base/dxe/tpl.h"
#include "base/record.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/fragments.h"
#include "uefi/protocol/rng.h"

namespace {

using ADAPTER = ScriptedAdapter;

std::deque<std::pair<DEFERRED_PROCEDURE, void*>> gQueued;

// The queue's first member only stores a call, ignoring the priority asked for; the second runs
// them all at TPL_CALLBACK.
DEFERRED_CALL_PROTOCOL gCalls = {
    [](auto*, EFI_TPL, DEFERRED_PROCEDURE procedure, void* context) {
        gQueued.emplace_back(procedure, context);
        return EFI_SUCCESS;
    },
    [](auto*) {
        const RaisedTpl raised(TPL_CALLBACK);
        // Each call is copied and removed before it runs, because it may queue more or dispatch
        // again. Calls queued meanwhile are run by the same loop.
        while (!gQueued.empty()) {
            const auto [procedure, context] = gQueued.front();
            gQueued.pop_front();
            procedure(context);
        }
        return EFI_SUCCESS;
    },
};

// Fits a protocol member of any signature and ignores its arguments, so output parameters keep
// what they held.
template <typename... ARGUMENTS>
EFI_STATUS Succeed(ARGUMENTS...)
{
    return EFI_SUCCESS;
}

EFI_RNG_PROTOCOL gRng = {Unsupported, Succeed};

EFI_MAC_ADDRESS MacOf(uint32_t address)
{
    EFI_MAC_ADDRESS mac = {2};
    StoreUnaligned<Be32>(&mac.Addr[2], address);
    return mac;
}

uint32_t AddressIn(const EFI_MAC_ADDRESS& mac)
{
    return LoadUnaligned<Be32>(&mac.Addr[2]);
}

EFI_STATUS Complete(EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token, EFI_STATUS status)
{
    // The status is set before the signal because the callback may read it. The token is not
    // touched afterwards, since its owner may already have reused it. Callers must have their own
    // state in order first, as the driver may call back in from here.
    token->Status = status;
    gBootServices->SignalEvent(token->Event);
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

} // namespace

void InstallNetworkBasics()
{
    EFI_HANDLE handle = nullptr;
    InstallProtocols(handle, {&gCalls, &gRng});
}

// The binding is published by address and the GUID is kept by pointer, so this object must not
// move and the GUID must outlive it.
void ScriptedService::Install(EFI_HANDLE& adapter, const EFI_GUID& service, const EFI_GUID& guid,
                              void* shared)
{
    binding_ = {Forward<&ScriptedService::binding_, &ScriptedService::CreateChild>,
                Forward<&ScriptedService::binding_, &ScriptedService::DestroyChild>};
    guid_ = &guid;
    shared_ = shared;
    InstallProtocols(adapter, {{service, &binding_}});
}

EFI_STATUS ScriptedService::CreateChild(EFI_HANDLE* child)
{
    // A child is recorded only once its interface is installed, so a failure leaves Children
    // unchanged.
    TRY(InstallProtocols(*child, {{*guid_, shared_}}));
    Children.insert(*child);
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedService::DestroyChild(EFI_HANDLE child)
{
    // The erase is also the check: a child that is unknown or already destroyed gives
    // EFI_UNSUPPORTED.
    TRY(Require(Children.erase(child) > 0, EFI_UNSUPPORTED));
    return UninstallProtocols(child, {{*guid_, shared_}});
}

ScriptedAdapter::ScriptedAdapter(uint8_t lastByte, uint16_t vlan)
{
    mnp_ = {Forward<&ADAPTER::mnp_, &ADAPTER::GetModeData>,
            Forward<&ADAPTER::mnp_, &ADAPTER::Configure>,
            [](auto*, bool, const EFI_IP_ADDRESS* group, EFI_MAC_ADDRESS* mac) {
                *mac = MacOf(Ipv4Value(group->v4));
                return EFI_SUCCESS;
            },
            Forward<&ADAPTER::mnp_, &ADAPTER::ChangeGroups>,
            Forward<&ADAPTER::mnp_, &ADAPTER::Transmit>,
            Forward<&ADAPTER::mnp_, &ADAPTER::Receive>,
            Forward<&ADAPTER::mnp_, &ADAPTER::Cancel>,
            Forward<&ADAPTER::mnp_, &ADAPTER::Poll>};
    arp_ = {.Configure = Succeed,
            .Request = Forward<&ADAPTER::arp_, &ADAPTER::ArpRequest>,
            .Cancel = Forward<&ADAPTER::arp_, &ADAPTER::ArpCancel>};
    dhcp_ = {.GetModeData = Forward<&ADAPTER::dhcp_, &ADAPTER::DhcpMode>,
             .Configure = Forward<&ADAPTER::dhcp_, &ADAPTER::DhcpConfigure>,
             .Start = Forward<&ADAPTER::dhcp_, &ADAPTER::DhcpStart>,
             .Stop = Forward<&ADAPTER::dhcp_, &ADAPTER::DhcpStop>,
             .Parse = Forward<&ADAPTER::dhcp_, &ADAPTER::DhcpParse>};
    Mode = {.HwAddressSize = 6,
            .MaxPacketSize = 1500,
            .CurrentAddress = {0x52, 0x54, 0x00, 0x12, 0x34, lastByte},
            .BroadcastAddress = MacOf(kIpv4Broadcast),
            .MediaPresent = true};
    for (BUFFER& buffer : buffers_) {
        // The buffer points to this adapter and its event points to the buffer, so an adapter must
        // stay where it was built.
        buffer.Owner = this;
        buffer.Recycle = *Event::OnSignal(Calling<&BUFFER::OnRecycle>(TPL_NOTIFY, buffer));
        free_.push_back(&buffer);
    }

    const MAC_ADDRESS_DEVICE_PATH mac = {DpHeaderOf<MAC_ADDRESS_DEVICE_PATH>(),
                                         Mode.CurrentAddress};
    const VLAN_DEVICE_PATH tag = {DpHeaderOf<VLAN_DEVICE_PATH>(), vlan};
    // A vlan of 0 means untagged, and no VLAN node is passed then.
    path_ = DpAppendNode(DpAppendNode(nullptr, &mac.Header).get(), vlan ? &tag.Header : nullptr);
    InstallProtocols(Handle, {path_.get(), &snp_});
    Mnp.Install(Handle, gManagedNetworkServiceBindingGuid, gManagedNetworkProtocolGuid, &mnp_);
    Arp.Install(Handle, gArpServiceBindingGuid, gArpProtocolGuid, &arp_);
}

// Freeing the bytes lets the sanitizer see any later use of them.
void ScriptedAdapter::BUFFER::OnRecycle()
{
    // Calling clear() instead would keep the memory allocated.
    Data = Octets();
    // Nothing is delivered here: a datagram that lacked a buffer waits for the next Poll, Receive
    // or Inject.
    Owner->free_.push_back(this);
}

EFI_STATUS ScriptedAdapter::GetModeData(EFI_MANAGED_NETWORK_CONFIG_DATA*,
                                        EFI_SIMPLE_NETWORK_MODE* mode)
{
    if (mode)
        *mode = Mode;
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedAdapter::Configure(const EFI_MANAGED_NETWORK_CONFIG_DATA* config)
{
    Config = *config;
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedAdapter::ChangeGroups(bool join, const EFI_MAC_ADDRESS* mac)
{
    // Membership is not counted: a second join gives EFI_ALREADY_STARTED, and one leave is enough
    // to end it.
    if (join)
        return Require(Groups.insert(AddressIn(*mac)).second, EFI_ALREADY_STARTED);
    return Require(Groups.erase(AddressIn(*mac)) > 0, EFI_NOT_FOUND);
}

EFI_STATUS ScriptedAdapter::Transmit(TOKEN* token)
{
    const EFI_MANAGED_NETWORK_TRANSMIT_DATA& data = *token->Packet.TxData;
    FRAME frame = {AddressIn(*data.DestinationAddress)};
    for (const EFI_FRAGMENT_DATA& fragment : FragmentsOf(data))
        frame.Data.insert(frame.Data.end(), DataOf(fragment).begin(), DataOf(fragment).end());
    // The fragments must add up to DataLength and fit the packet size, 1500 unless the test
    // changes Mode.
    if (frame.Data.size() != data.DataLength || data.DataLength > Mode.MaxPacketSize)
        Fatal("a frame of the wrong size");
    // Recorded before completion, because the driver may send its next frame from within Complete
    // and Sent must keep the order.
    Sent.push_back(frame);
    if (!HoldSends)
        return Complete(token, EFI_SUCCESS);
    // Only Cancel takes a token out again; setting HoldSends back to false does not complete the
    // ones already held.
    held_.insert(token);
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedAdapter::Receive(TOKEN* token)
{
    // One receive may be pending at a time.
    TRY(Require(!receive_, EFI_ACCESS_DENIED));
    receive_ = token;
    return Poll();
}

EFI_STATUS ScriptedAdapter::Poll()
{
    // Without a token or a free buffer, datagrams stay queued in order.
    if (!receive_ || waiting_.empty() || free_.empty())
        return EFI_SUCCESS;
    BUFFER& buffer = *free_.back();
    free_.pop_back();
    buffer.Data = Octets(waiting_.front());
    waiting_.pop_front();
    buffer.RxData = {.RecycleEvent = buffer.Recycle.Get(),
                     .DataLength = static_cast<uint32_t>(buffer.Data.size()),
                     .PacketData = buffer.Data.data()};
    receive_->Packet.RxData = &buffer.RxData;
    // receive_ is emptied before the completion, so the driver can post its next receive from the
    // callback without EFI_ACCESS_DENIED. With two datagrams waiting, that nested Receive delivers
    // the second before this call returns.
    return Complete(std::exchange(receive_, nullptr), EFI_SUCCESS);
}

EFI_STATUS ScriptedAdapter::Cancel(TOKEN* token)
{
    if (receive_ && (!token || token == receive_))
        FailReceive(EFI_ABORTED);
    // A null token cancels all held sends. Each is taken out before it completes, and the set is
    // examined anew each time, since the callback may change it.
    while (token ? held_.contains(token) : !held_.empty())
        Complete(held_.extract(token ? token : *held_.begin()).value(), EFI_ABORTED);
    return EFI_SUCCESS;
}

void ScriptedAdapter::Inject(Octets datagram)
{
    waiting_.push_back(std::move(datagram));
    Poll();
}

void ScriptedAdapter::FailReceive(EFI_STATUS status)
{
    // A receive must be pending, as Complete writes to its token.
    Complete(std::exchange(receive_, nullptr), status);
}

EFI_STATUS ScriptedAdapter::ArpRequest(const void* address, EFI_EVENT event, void* mac)
{
    const uint32_t target = LoadUnaligned<Be32>(address);
    // A quick neighbour is answered in place, without signalling the event.
    if (!Slow.contains(target)) {
        StoreUnaligned<EFI_MAC_ADDRESS>(mac, MacOf(target));
        return EFI_SUCCESS;
    }
    // The event is the key, so a new request with the same event replaces the old one. The mac
    // buffer must stay valid until the request is resolved or cancelled. Without an event nothing
    // is remembered.
    if (event)
        resolutions_[event] = {target, mac};
    return EFI_NOT_READY;
}

EFI_STATUS ScriptedAdapter::ArpCancel(const void*, EFI_EVENT event)
{
    TRY(Require(resolutions_.erase(event) > 0, EFI_NOT_FOUND));

    // Left for the caller to dispatch, which is the harder case here.
    return gBootServices->SignalEvent(event);
}

void ScriptedAdapter::Resolve(uint32_t address, bool found)
{
    // The loop runs over a copy because ArpCancel erases from the map.
    for (const auto& [event, resolution] : std::map(resolutions_)) {
        if (resolution.Address != address)
            continue;
        // The address is written before the event is signalled. When nothing was found the buffer
        // is left alone, just as after a cancellation.
        if (found)
            StoreUnaligned<EFI_MAC_ADDRESS>(resolution.Mac, MacOf(address));
        ArpCancel(nullptr, event);
    }
    DispatchDeferredCalls();
}

void ScriptedAdapter::OfferDhcp()
{
    // Until this call the adapter has no DHCP service, so a test can bring it up late or not at
    // all.
    Dhcp.Install(Handle, gDhcp4ServiceBindingGuid, gDhcp4ProtocolGuid, &dhcp_);
}

void ScriptedAdapter::EndDhcp(uint32_t address)
{
    // The lease is stored first so that the callback sees it through DhcpMode. The event is
    // cleared before its signal, so the callback may start discovery again.
    lease_ = address;
    gBootServices->SignalEvent(std::exchange(dhcpDone_, nullptr));
}

EFI_STATUS ScriptedAdapter::DhcpMode(EFI_DHCP4_MODE_DATA* mode)
{
    *mode = {.State = lease_ ? Dhcp4Bound : Dhcp4Init,
             .ClientAddress = Ipv4Address(lease_),
             .RouterAddress = Ipv4Address((lease_ & PrefixMask(24)) + 1),
             .SubnetMask = Ipv4Address(PrefixMask(24))};
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedAdapter::DhcpConfigure(const EFI_DHCP4_CONFIG_DATA* config)
{
    if (config) {
        const EFI_DHCP4_PACKET_OPTION* option = config->OptionList[0];
        // Copies the first option whole, with its code and length bytes: a Length of 3 gives 5
        // bytes.
        DhcpRequestOption.assign(&option->OpCode, option->Data + option->Length);
    }
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedAdapter::DhcpStart(EFI_EVENT done)
{
    dhcpDone_ = done;
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedAdapter::DhcpStop()
{
    // The event is dropped without a signal, so a stopped discovery never reports an end.
    dhcpDone_ = nullptr;
    lease_ = 0;
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedAdapter::DhcpParse(const EFI_DHCP4_PACKET*, uint32_t* count,
                                      const EFI_DHCP4_PACKET_OPTION** options)
{
    // The count becomes 1 in either case, and its old value is tested. A caller that passes 0 gets
    // EFI_BUFFER_TOO_SMALL and the size to use, and its second call gets the option.
    TRY(Require(std::exchange(*count, 1) >= 1, EFI_BUFFER_TOO_SMALL));
    const EFI_IPv4_ADDRESS network = Ipv4Address(lease_);
    dnsOption_ = {6, 4, network.Addr[0], network.Addr[1], network.Addr[2], 53};
    options[0] = reinterpret_cast<const EFI_DHCP4_PACKET_OPTION*>(dnsOption_.data());
    return EFI_SUCCESS;
}
