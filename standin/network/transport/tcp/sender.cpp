#include "standin/network/transport/tcp/sender.h"

namespace standin::transport {

constexpr uint32_t kInitialSegments = 10;
constexpr uint32_t kDuplicatesThatMeanLoss = 3;

void Sender::Start(SEQUENCE first, uint32_t segmentSize, uint32_t peerWindow)
{
    acknowledged_ = next_ = highest_ = end_ = first;
    recoverTo_.reset();
    timedOutTo_.reset();
    oldestIsDue_ = false;
    duplicates_ = 0;
    segmentSize_ = segmentSize;
    peerWindow_ = peerWindow;
    congestionWindow_ = kInitialSegments * segmentSize;
    slowStartLimit_ = kSize;
}

size_t Sender::Queue(Bytes data)
{
    data = data.first(std::min<size_t>(data.size(), kSize - (end_ - acknowledged_)));
    ring_.Store(end_, data);
    end_ += data.size();
    return data.size();
}

std::optional<RANGE> Sender::TakeSegment()
{
    const bool isForced = std::exchange(oldestIsDue_, false) && !IsIdle();
    const SEQUENCE begin = isForced ? acknowledged_ : next_;
    const uint32_t wanted = std::min(end_ - begin, segmentSize_);

    // Each duplicate tells of a segment that has left the network (RFC 3042).
    const uint32_t window = std::min(peerWindow_, congestionWindow_ + duplicates_ * segmentSize_);
    const uint32_t ahead = begin - acknowledged_;
    const uint32_t allowed = isForced ? std::max(window, 1U) : window - std::min(window, ahead);

    // A short segment waits while acknowledgements are to come that will make room for a full one.
    const uint32_t length = std::min(wanted, allowed);
    if (length == 0 || (length < wanted && ahead > 0))
        return std::nullopt;

    const RANGE range = {begin, begin + length};
    if (!IsPeerFull())
        next_ = std::max(next_, range.End);
    highest_ = std::max(highest_, range.End);
    return range;
}

RANGE Sender::Tail() const
{
    const uint32_t outstanding = highest_ - acknowledged_;
    return {acknowledged_ + (outstanding - std::min(outstanding, segmentSize_)), highest_};
}

bool Sender::OnAcknowledgement(const SEGMENT& segment, uint8_t windowShift)
{
    const uint32_t count = segment.Acknowledged - acknowledged_;
    if (count > highest_ - acknowledged_)
        return false;

    // A new window is no sign of loss, unless it comes with an option, which can only be a SACK.
    const uint32_t before = std::exchange(peerWindow_, uint32_t{segment.Window} << windowShift);
    const bool repeats =
        segment.Data.empty() && (peerWindow_ == before || !segment.Options.empty());
    if (count > 0)
        OnAdvance(count);
    else if (repeats && next_ != acknowledged_ && !IsPeerFull())
        OnDuplicate();
    return count > 0;
}

void Sender::OnDuplicate()
{
    duplicates_ = std::min(duplicates_ + 1, kSize / segmentSize_);
    if (duplicates_ == kDuplicatesThatMeanLoss && !recoverTo_) {
        NoteLoss();
        congestionWindow_ = slowStartLimit_;
        recoverTo_ = highest_;
    }
}

void Sender::OnAdvance(uint32_t count)
{
    acknowledged_ += count;
    next_ = std::max(next_, acknowledged_);
    if (timedOutTo_ && !(acknowledged_ < *timedOutTo_))
        timedOutTo_.reset();

    // An acknowledgement that stops short points at the next segment that was lost.
    oldestIsDue_ = recoverTo_ && acknowledged_ < *recoverTo_;
    if (oldestIsDue_) {
        duplicates_ -= std::min(duplicates_, count / segmentSize_);
        return;
    }

    duplicates_ = 0;
    recoverTo_.reset();
    const uint64_t growth = congestionWindow_ < slowStartLimit_
                                ? count
                                : uint64_t{count} * segmentSize_ / congestionWindow_;
    congestionWindow_ = std::min<uint64_t>(congestionWindow_ + growth, kSize);
}

void Sender::OnTimeout()
{
    // A probe of a shut window is no loss.
    if (!IsPeerFull()) {
        NoteLoss();
        congestionWindow_ = segmentSize_;
        timedOutTo_ = highest_;
    }
    next_ = acknowledged_;
    oldestIsDue_ = true;
    duplicates_ = 0;
    recoverTo_.reset();
}

void Sender::NoteLoss()
{
    slowStartLimit_ = std::max((highest_ - acknowledged_) / 2, 2 * segmentSize_);
    oldestIsDue_ = true;
}

} // namespace standin::transport
