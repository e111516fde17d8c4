// Received frames, which are made once, with their recycle events, and then used again and again.
#pragma once

#include "base/dxe/event.h"
#include "base/list.h"
#include "standin/network/link/ethernet.h"
#include "uefi/protocol/managed_network.h"

namespace standin::network {

struct FRAME {
    // The one step of a frame's life that may happen at TPL_NOTIFY.
    void Recycle() { InUse = false; }

    // Makes Data describe `frame`, which lies in Buffer and has no tag.
    void Describe(MutableBytes frame, ETHERNET_ADDRESS station);

    const ETHERNET_HEADER& Header() const
    {
        return *static_cast<ETHERNET_HEADER*>(Data.MediaHeader);
    }
    Bytes Payload() const { return BytesAt(Data.PacketData, Data.DataLength); }

    LINK_NODE Link;
    volatile bool InUse;
    Event Recycled;
    EFI_MANAGED_NETWORK_RECEIVE_DATA Data;
    uint8_t Buffer[kLongestFrame];
};

struct FRAME_RECYCLER {
    void operator()(FRAME* frame) const { frame->Recycle(); }
};

// Release it to lend it to a caller, who signals its RecycleEvent.
using FramePtr = std::unique_ptr<FRAME, FRAME_RECYCLER>;

// At TPL_CALLBACK. Null when memory or the limit is reached. Frames belong to no adapter, so one
// that is lent stays valid whatever is disconnected.
FramePtr TakeFrame();

} // namespace standin::network
