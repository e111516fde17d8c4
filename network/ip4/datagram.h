// Datagrams on their way in and on their way out.
#pragma once

#include "base/dxe/tables.h"
#include "base/list.h"
#include "base/pool.h"
#include "network/ip4/header.h"
#include "network/netlib/fragments.h"
#include "uefi/protocol/ip4.h"

namespace ip4 {

struct RECYCLER {
    void operator()(EFI_EVENT event) const { gBootServices->SignalEvent(event); }
};

// Gives borrowed memory back, by signalling its lender's event.
using Loan = std::unique_ptr<void, RECYCLER>;

// What an address is to this host.
enum class DeliveryClass : uint8_t {
    NotForHost,
    Promiscuous,
    LocalHost,
    Multicast,
    LimitedBroadcast,
    SubnetBroadcast,
};

constexpr bool IsBroadcast(DeliveryClass addressClass)
{
    return addressClass > DeliveryClass::Multicast;
}

// A received datagram in one piece, and whatever keeps its memory. Most stay in the frame that
// they came in until their user recycles them.
struct DATAGRAM {
    MutableBytes Whole;
    Loan Frame;
    PoolArray<uint8_t> Storage;
    DeliveryClass Class = DeliveryClass::NotForHost;
    EFI_STATUS DeliveryStatus = EFI_SUCCESS;

    // In memory of its own: a copy of `header`, and room for the payload.
    static Result<DATAGRAM> Allocate(Bytes header, size_t payloadLength, DeliveryClass addressClass)
    {
        auto storage =
            TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(header.size() + payloadLength)));
        CopyBytes(storage.Span(), header);
        return DATAGRAM{storage.Span(), nullptr, std::move(storage), addressClass};
    }

    Result<DATAGRAM> Duplicate() const
    {
        DATAGRAM copy = TRY(Allocate(Whole, 0, Class));
        copy.DeliveryStatus = DeliveryStatus;
        return copy;
    }

    // These three hold once the header has been checked.
    HEADER_FIELDS& Header() const { return *OverlayAt<HEADER_FIELDS>(Whole); }
    MutableBytes Options() const
    {
        return Whole.first(Header().Length()).subspan(sizeof(HEADER_FIELDS));
    }
    MutableBytes Payload() const { return Whole.subspan(Header().Length()); }
};

// A range of the bytes that a fragment table describes.
struct SCATTERED_BYTES {
    Fragments Table;
    size_t Offset;
    size_t Size;

    SCATTERED_BYTES Part(size_t offset, size_t size) const
    {
        return {Table, Offset + offset, size};
    }

    size_t MostRows() const { return std::min(Table.size(), Size); }

    // Describes just this range in `rows`, which has room for MostRows, and gives their number.
    size_t Describe(EFI_FRAGMENT_DATA* rows) const
    {
        size_t count = 0;
        size_t skip = Offset;
        size_t left = Size;
        for (const EFI_FRAGMENT_DATA& fragment : Table) {
            const MutableBytes rest = TailOf(DataOf(fragment), skip);
            const size_t taken = std::min(left, rest.size());
            if (taken > 0)
                rows[count++] = FragmentOver(rest.first(taken));
            skip -= fragment.FragmentLength - rest.size();
            left -= taken;
        }
        return count;
    }
};

struct IPV4_CHILD_INSTANCE;

struct OUTGOING_DATAGRAM {
    HEADER_FIELDS Header;
    Bytes Options;
    SCATTERED_BYTES Payload;
    uint32_t Gateway = 0; // 0 leaves it to the routes

    // Both null for the driver's own messages, which have Storage instead.
    IPV4_CHILD_INSTANCE* Instance = nullptr;
    EFI_IP4_COMPLETION_TOKEN* Token = nullptr;

    PoolArray<uint8_t> Storage;
    Loan Protected; // the payload that IPsec made of it
};

} // namespace ip4
