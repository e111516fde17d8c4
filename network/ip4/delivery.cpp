#include "network/ip4/delivery.h"

#include "base/dxe/tpl.h"

namespace ip4 {

void DELIVERY_RECORD::DeliveryRecycle()
{
    Datagram = {};
    Owner->spare_.InsertFront(DeliveryList::Remove(*this));
}

PoolPtr<DELIVERY_RECORD> Deliveries::TakeSpare()
{
    const RaisedTpl handOutLock(TPL_NOTIFY);
    return spare_.IsEmpty() ? nullptr : spare_.Remove(*spare_.First());
}

Result<PoolPtr<DELIVERY_RECORD>> Deliveries::DeliveryRecordCreate(DATAGRAM datagram)
{
    PoolPtr<DELIVERY_RECORD> record = TakeSpare();
    if (!record) {
        record = TRY(Allocated(PoolNew<DELIVERY_RECORD>()));
        record->Owner = this;
        record->RecycleSignal =
            TRY(Event::OnSignal(Calling<&DELIVERY_RECORD::DeliveryRecycle>(TPL_NOTIFY, *record)));
    }
    record->Datagram = std::move(datagram);
    return record;
}

EFI_IP4_RECEIVE_DATA* Deliveries::HandOut(PoolPtr<DELIVERY_RECORD> record, bool raw)
{
    const DATAGRAM& datagram = record->Datagram;
    const MutableBytes data = raw ? datagram.Whole : datagram.Payload();
    const MutableBytes options = raw ? MutableBytes() : datagram.Options();
    record->RxData = {
        .RecycleSignal = record->RecycleSignal.Get(),
        .HeaderLength = static_cast<uint32_t>(datagram.Whole.size() - data.size()),
        .Header = raw ? nullptr : OverlayAt<EFI_IP4_HEADER>(datagram.Whole),
        .OptionsLength = static_cast<uint32_t>(options.size()),
        .Options = options.empty() ? nullptr : options.data(),
        .DataLength = static_cast<uint32_t>(data.size()),
        .FragmentCount = data.empty() ? 0u : 1u,
        .FragmentTable = {FragmentOver(data)},
    };

    const RaisedTpl handOutLock(TPL_NOTIFY);
    return &handedOut_.InsertFront(std::move(record)).RxData;
}

void Deliveries::Reclaim()
{
    const RaisedTpl handOutLock(TPL_NOTIFY);
    handedOut_.Clear();
}

} // namespace ip4
