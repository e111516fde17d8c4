// Putting fragmented datagrams together again.
#pragma once

#include "base/array.h"
#include "network/ip4/datagram.h"

namespace ip4 {

// Fragments are copied, so that none keeps a receive buffer from the adapter. When too many are
// held, the datagram that has waited longest is given up.
class Reassembly {
public:
    // The whole datagram if this fragment completes it; else EFI_NOT_READY or another error.
    Result<DATAGRAM> FragmentCollect(const DATAGRAM& fragment);

    // Once a second.
    void Age();

    void Clear() { sets_.Clear(); }

private:
    struct FRAGMENT {
        size_t FirstByte;
        PoolArray<uint8_t> Data;

        size_t EndByte() const { return FirstByte + Data.Size(); }
    };

    struct FRAGMENT_SET {
        LINK_NODE Link;
        HEADER_FIELDS Key; // of whichever fragment came first
        uint32_t SecondsLeft;
        size_t TotalLength;            // 0 until the last fragment is seen
        size_t CurrentLength;          // of all that are held
        Array<FRAGMENT> HeldFragments; // in order, and without overlaps
        DATAGRAM FirstHeader;

        EFI_STATUS Add(const DATAGRAM& fragment);
        Result<DATAGRAM> Join() const;
    };

    Result<FRAGMENT_SET*> SetOf(const HEADER_FIELDS& header);
    void MakeRoom();

    OwningList<&FRAGMENT_SET::Link> sets_; // the oldest first
};

} // namespace ip4
