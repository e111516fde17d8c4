#include "standin/network/link/lan.h"

#include "standin/network/link/port.h"

namespace standin::network {

EFI_STATUS Lan::InstallChild(EFI_HANDLE adapter)
{
    const VLAN_DEVICE_PATH node = {DpHeaderOf<VLAN_DEVICE_PATH>(), vlanId_};
    path_ = TRY(Allocated(DpAppendNode(DpOfHandle(adapter), &node.Header)));
    return child_.Install(adapter, gImageHandle, gSimpleNetworkProtocolGuid, {path_.get()});
}

EFI_STATUS Lan::Install(EFI_HANDLE adapter)
{
    if (vlanId_ != 0)
        TRY(InstallChild(adapter));
    EFI_HANDLE handle = child_ ? child_.Handle() : adapter;
    TRY(arp_.Install(handle, *this));
    return managed_.Install(handle, *this);
}

EFI_STATUS Lan::Withdraw()
{
    TRY(managed_.Withdraw());
    TRY(arp_.Withdraw());
    return child_ ? child_.Uninstall({path_.get()}) : EFI_SUCCESS;
}

EFI_STATUS Lan::Send(const ETHERNET_HEADER& header, std::span<const EFI_FRAGMENT_DATA> fragments,
                     size_t skip)
{
    return Wire.Send(header, Priority << kVlanPriorityShift | vlanId_, fragments, skip);
}

void Lan::Deliver(FramePtr frame)
{
    if (frame->Data.ProtocolType == kEtherTypeArp && !frame->Data.PromiscuousFlag)
        DeliverArp(frame->Payload());

    // Each user may write to what it gets, so all but the last get a copy.
    ManagedNetwork* last = nullptr;
    managed_.ForEach([&](ManagedNetwork& user) {
        if (!user.Wants(*frame))
            return;
        ManagedNetwork* earlier = std::exchange(last, &user);
        if (FramePtr copy = earlier ? TakeFrame() : nullptr) {
            const Bytes bytes = BytesAt(frame->Data.MediaHeader, frame->Data.PacketLength);
            copy->Describe({copy->Buffer, CopyBytes(copy->Buffer, bytes)}, Wire.Address());
            earlier->Accept(std::move(copy));
        }
    });
    if (last)
        last->Accept(std::move(frame));
}

void Lan::DeliverArp(Bytes payload)
{
    const std::optional<ARP_PACKET> packet = ReadAt<ARP_PACKET>(payload);
    if (!packet || !packet->IsSound())
        return;

    // Several users may share an address, but one answer is enough.
    Arp* addressee = nullptr;
    bool wasAwaited = false;
    arp_.ForEach([&](Arp& user) {
        wasAwaited |= user.Resolve(packet->SenderIp, packet->SenderMac);
        if (user.HasAddress(packet->TargetIp))
            addressee = &user;
    });
    if (addressee || wasAwaited || Neighbours.Find(packet->SenderIp, Wire.Now()))
        Neighbours.Learn(packet->SenderIp, packet->SenderMac, Wire.Now());
    if (addressee)
        addressee->Answer(*packet);
}

void Lan::Tick()
{
    arp_.ForEach([](Arp& user) { user.RepeatOverdue(); });
}

bool Lan::WantsBackgroundPolling()
{
    bool wanted = false;
    const auto ask = [&wanted](const auto& user) { wanted |= user.WantsBackgroundPolling(); };
    managed_.ForEach(ask);
    arp_.ForEach(ask);
    return wanted;
}

} // namespace standin::network
