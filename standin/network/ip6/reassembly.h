// Puts fragments together again.
#pragma once

#include "base/array.h"
#include "standin/network/ip6/wire.h"

namespace standin::ip6 {

class Reassembly {
public:
    // The whole payload, if this fragment completes it. It lasts until the next call.
    std::optional<Bytes> Add(const HEADER& header, const FRAGMENT_HEADER& fragment, Bytes data);
    void Tick();

private:
    struct PIECE {
        size_t Begin;
        size_t End;
    };

    struct SET {
        ADDRESS Source;
        ADDRESS Destination;
        uint32_t Id;
        uint32_t Age;
        size_t Received;
        std::optional<size_t> Length; // known once the last fragment is in
        Array<PIECE> Pieces;
        Array<uint8_t> Payload;

        bool Take(PIECE piece, bool isLast, Bytes data);
    };

    SET* SetFor(const HEADER& header, uint32_t id);

    Array<SET> sets_; // the oldest first
    Array<uint8_t> finished_;
};

} // namespace standin::ip6
