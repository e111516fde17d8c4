#include "standin/network/link/port.h"

#include "network/netlib/deferred_call.h"

namespace standin::network {
namespace {

constexpr size_t kFramesPerPoll = 64;

// Repeats `attempt` for about a second, while it answers EFI_NOT_READY.
EFI_STATUS Persist(auto attempt)
{
    constexpr size_t kPauseMicroseconds = 20;
    constexpr size_t kMaxAttempts = 50'000;
    for (size_t i = 0; i < kMaxAttempts; i++) {
        if (const EFI_STATUS status = attempt(); status != EFI_NOT_READY)
            return status;
        gBootServices->Stall(kPauseMicroseconds);
    }
    return EFI_TIMEOUT;
}

// Gives the VLAN's id, which is 0 for a frame without a tag.
uint16_t RemoveTag(MutableBytes& frame)
{
    ETHERNET_HEADER header = *ReadAt<ETHERNET_HEADER>(frame);
    const std::optional<VLAN_TAG> tag = ReadAt<VLAN_TAG>(frame, sizeof(header));
    if (header.Type != kEtherTypeVlan || !tag)
        return 0;
    header.Type = tag->Type;
    frame = frame.subspan(sizeof(*tag));
    WriteAt(frame, 0, header);
    return tag->Control & kVlanIdMask;
}

} // namespace

Port::~Port()
{
    if (std::exchange(isUp_, false)) {
        snp_->Shutdown(snp_);
        snp_->Stop(snp_);
    }
}

EFI_STATUS Port::Attach(EFI_SIMPLE_NETWORK_PROTOCOL& snp)
{
    snp_ = &snp;
    return alarm_.Create<&Port::Wake>(*this);
}

EFI_STATUS Port::BringUp()
{
    if (isUp_)
        return EFI_SUCCESS;
    if (snp_->Mode->State == EfiSimpleNetworkStopped)
        TRY(snp_->Start(snp_));
    if (snp_->Mode->State == EfiSimpleNetworkStarted)
        TRY(snp_->Initialize(snp_, 0, 0));

    // Each user has filters of its own, so the adapter's would only do that work twice.
    const uint32_t everything =
        snp_->Mode->ReceiveFilterMask & ~EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST;
    TRY(snp_->ReceiveFilters(snp_, everything, 0, true, 0, nullptr));
    isUp_ = true;
    alarm_.Set(kTick / kTimerMillisecond);
    return EFI_SUCCESS;
}

const EFI_SIMPLE_NETWORK_MODE& Port::FreshMode()
{
    uint32_t interrupts = 0;
    snp_->GetStatus(snp_, &interrupts, nullptr);
    return *snp_->Mode;
}

EFI_STATUS Port::Send(ETHERNET_HEADER header, uint16_t tagControl,
                      std::span<const EFI_FRAGMENT_DATA> fragments, size_t skip)
{
    ByteWriter frame(outgoing_);
    if (tagControl != 0) {
        const VLAN_TAG tag = {tagControl, std::exchange(header.Type, kEtherTypeVlan)};
        frame.Write(header).Write(tag);
    } else {
        frame.Write(header);
    }
    for (const EFI_FRAGMENT_DATA& fragment : fragments) {
        const Bytes bytes = BytesAt(fragment.FragmentBuffer, fragment.FragmentLength);
        frame.Write(TailOf(bytes, std::exchange(skip, 0)));
    }
    return frame ? TransmitAndWait(frame.Written()) : EFI_INVALID_PARAMETER;
}

EFI_STATUS Port::TransmitAndWait(MutableBytes frame)
{
    TRY(Persist([this, frame] {
        return snp_->Transmit(snp_, 0, frame.size(), frame.data(), nullptr, nullptr, nullptr);
    }));
    return Persist([this, frame] {
        void* sent = nullptr;
        TRY(snp_->GetStatus(snp_, nullptr, &sent));
        return Require(sent == frame.data(), EFI_NOT_READY);
    });
}

Lan* Port::FindLan(uint16_t vlanId) const
{
    return Lans.Find([vlanId](const Lan& lan) { return lan.VlanId() == vlanId; });
}

EFI_STATUS Port::ReceiveFrame()
{
    FramePtr frame = TRY(Allocated(TakeFrame()));
    size_t size = sizeof(frame->Buffer);
    TRY(snp_->Receive(snp_, nullptr, &size, frame->Buffer, nullptr, nullptr, nullptr));
    if (size < sizeof(ETHERNET_HEADER))
        return EFI_SUCCESS;

    MutableBytes bytes = MutableBytes(frame->Buffer).first(size);
    if (Lan* lan = FindLan(RemoveTag(bytes))) {
        frame->Describe(bytes, Address());
        lan->Deliver(std::move(frame));
    }
    return EFI_SUCCESS;
}

void Port::KeepTime()
{
    if (!alarm_.HasRung())
        return;
    alarm_.Set(kTick / kTimerMillisecond);
    now_ += kTick;
    for (Lan& lan : Lans)
        lan.Tick();
}

EFI_STATUS Port::Poll()
{
    const EFI_STATUS first = ReceiveFrame();
    for (size_t count = 1; !IsError(first) && count < kFramesPerPoll; count++) {
        if (IsError(ReceiveFrame()))
            break;
    }
    KeepTime();
    DispatchDeferredCalls();
    return first;
}

void Port::Wake()
{
    if (!isUp_)
        return;
    if (Lans.Find([](Lan& lan) { return lan.WantsBackgroundPolling(); })) {
        Poll();
    } else {
        KeepTime();
        DispatchDeferredCalls();
    }
}

} // namespace standin::network
