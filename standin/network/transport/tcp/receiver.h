// The incoming half of a connection: puts segments in order, and keeps what is not yet wanted.
#pragma once

#include "base/array.h"
#include "standin/network/transport/tcp/ring.h"

namespace standin::transport {

// Whoever a connection's data is for.
class Reader {
public:
    // Gives the number of bytes that it had a use for. The others are offered again later.
    virtual size_t Take(Bytes data) = 0;

protected:
    ~Reader() = default;
};

class Receiver {
public:
    static constexpr uint32_t kSize = 512 * kKiB;

    EFI_STATUS Allocate() { return ring_.Allocate(); }
    void Start(SEQUENCE first);

    SEQUENCE Next() const { return next_; }
    uint32_t Unread() const { return next_ - read_; }
    uint32_t Room() const { return kSize - Unread(); }

    // What has arrived behind a gap, the latest first.
    std::span<const RANGE> Islands() const { return islands_.Span(); }

    // Data that is in order goes straight to the reader, as far as it takes it.
    void Accept(SEQUENCE place, Bytes data, Reader& reader);

    // Offers what was kept.
    void Deliver(Reader& reader);

private:
    void AddIsland(RANGE range);
    void JoinIslands();

    Ring<kSize> ring_;
    SEQUENCE read_ = {};
    SEQUENCE next_ = {};
    Array<RANGE> islands_; // no two of them touch
};

} // namespace standin::transport
