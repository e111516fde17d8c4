// The outgoing half of a connection: what may be sent, and what must be sent again. Congestion is
// handled by RFC 5681, recovery by RFC 6582, and the loss of the last segment by the probe of
// RFC 8985.
#pragma once

#include "standin/network/transport/tcp/ring.h"

namespace standin::transport {

class Sender {
public:
    static constexpr uint32_t kSize = 256 * kKiB;

    EFI_STATUS Allocate() { return ring_.Allocate(); }
    void Start(SEQUENCE first, uint32_t segmentSize, uint32_t peerWindow);

    // Behind all that was ever sent.
    SEQUENCE Highest() const { return highest_; }
    bool IsIdle() const { return acknowledged_ == end_; }

    // Nothing is queued that was not sent, and the peer has room: the next acknowledgement ends it.
    bool IsAtTail() const { return next_ == end_ && !IsIdle() && !IsPeerFull(); }
    bool IsPeerFull() const { return peerWindow_ == 0; }

    // From a loss until all that was sent when it was noticed is acknowledged.
    bool IsRecovering() const { return recoverTo_ || timedOutTo_; }

    // Gives the number of bytes that it had room for.
    size_t Queue(Bytes data);

    // The next segment, which then counts as sent.
    std::optional<RANGE> TakeSegment();
    auto DataOf(RANGE range) const { return ring_.At(range.Begin, range.End - range.Begin); }
    bool EndsData(RANGE range) const { return range.End == end_; }

    // The last segment's worth of what was sent and is not yet acknowledged.
    RANGE Tail() const;

    // True when new data was acknowledged.
    bool OnAcknowledgement(const SEGMENT& segment, uint8_t windowShift);

    // Starts again from the oldest byte, even if the peer's window is shut: that probes it.
    void OnTimeout();

private:
    void OnDuplicate();
    void OnAdvance(uint32_t count);
    void NoteLoss();

    Ring<kSize> ring_;
    SEQUENCE acknowledged_ = {};
    SEQUENCE next_ = {};
    SEQUENCE highest_ = {};
    SEQUENCE end_ = {};
    std::optional<SEQUENCE> recoverTo_;
    std::optional<SEQUENCE> timedOutTo_;
    bool oldestIsDue_ = false;
    uint32_t duplicates_ = 0;
    uint32_t segmentSize_ = 0;
    uint32_t peerWindow_ = 0;
    uint32_t congestionWindow_ = 0;
    uint32_t slowStartLimit_ = 0;
};

} // namespace standin::transport
