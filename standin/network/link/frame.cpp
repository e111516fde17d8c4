#include "standin/network/link/frame.h"

#include "base/array.h"

namespace standin::network {
namespace {

constexpr size_t kMaxFrames = 1024;

constinit Array<PoolPtr<FRAME>> gFrames;
constinit size_t gLastTaken = 0;

// Frames come back in about the order in which they were taken, so the search is short.
FRAME* FindUnused()
{
    for (size_t i = 0; i < gFrames.Size(); i++) {
        if (++gLastTaken >= gFrames.Size())
            gLastTaken = 0;
        if (!gFrames[gLastTaken]->InUse)
            return gFrames[gLastTaken].get();
    }
    return nullptr;
}

Result<FRAME*> AddFrame()
{
    TRY(Allocated(gFrames.Size() < kMaxFrames));
    PoolPtr<FRAME> frame = TRY(Allocated(PoolNew<FRAME>()));
    frame->Recycled = TRY(Event::OnSignal(Calling<&FRAME::Recycle>(TPL_NOTIFY, *frame)));
    TRY(Allocated(gFrames.Append(std::move(frame))));
    return gFrames.Back().get();
}

} // namespace

void FRAME::Describe(MutableBytes frame, ETHERNET_ADDRESS station)
{
    auto& header = *OverlayAt<ETHERNET_HEADER>(frame);
    const MutableBytes payload = frame.subspan(sizeof(header));
    const bool isBroadcast = header.Destination == kBroadcast;
    Data = {
        .RecycleEvent = Recycled.Get(),
        .PacketLength = static_cast<uint32_t>(frame.size()),
        .HeaderLength = sizeof(header),
        .AddressLength = sizeof(station),
        .DataLength = static_cast<uint32_t>(payload.size()),
        .BroadcastFlag = isBroadcast,
        .MulticastFlag = header.Destination.IsGroup() && !isBroadcast,
        .PromiscuousFlag = !header.Destination.IsGroup() && header.Destination != station,
        .ProtocolType = header.Type,
        .DestinationAddress = &header.Destination,
        .SourceAddress = &header.Source,
        .MediaHeader = &header,
        .PacketData = payload.data(),
    };
}

FramePtr TakeFrame()
{
    FRAME* frame = FindUnused();
    if (!frame)
        frame = AddFrame().ValueOr(nullptr);
    if (frame)
        frame->InUse = true;
    return FramePtr(frame);
}

} // namespace standin::network
