// The records in which datagrams wait for an instance's user, and are then lent to that user.
#pragma once

#include "base/dxe/event.h"
#include "network/ip4/datagram.h"

namespace ip4 {

class Deliveries;

struct DELIVERY_RECORD {
    LINK_NODE Link;
    Deliveries* Owner;
    Event RecycleSignal;
    DATAGRAM Datagram;
    uint32_t SecondsLeft; // to wait for a receive token; 0 sets no limit
    EFI_IP4_RECEIVE_DATA RxData;

    // Runs at TPL_NOTIFY.
    void DeliveryRecycle();
};

using DeliveryList = OwningList<&DELIVERY_RECORD::Link>;

// Records and their events are reused, so steady traffic allocates nothing. What is handed out
// belongs to the service, and may be recycled after its instance has gone.
class Deliveries {
public:
    Result<PoolPtr<DELIVERY_RECORD>> DeliveryRecordCreate(DATAGRAM datagram);

    // For `raw`, the header is part of the data.
    EFI_IP4_RECEIVE_DATA* HandOut(PoolPtr<DELIVERY_RECORD> record, bool raw);

    // Takes back what its users never recycled.
    void Reclaim();

private:
    friend DELIVERY_RECORD;

    PoolPtr<DELIVERY_RECORD> TakeSpare();

    // Both are guarded by TPL_NOTIFY.
    DeliveryList handedOut_;
    DeliveryList spare_;
};

} // namespace ip4
