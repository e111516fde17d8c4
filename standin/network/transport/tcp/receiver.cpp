#include "standin/network/transport/tcp/receiver.h"

namespace standin::transport {

constexpr size_t kMostIslands = 128;

void Receiver::Start(SEQUENCE first)
{
    read_ = next_ = first;
    islands_.Clear();
}

void Receiver::Accept(SEQUENCE place, Bytes data, Reader& reader)
{
    if (place < next_) {
        data = TailOf(data, next_ - place);
        place = next_;
    }
    if (data.empty() || place - next_ >= Room())
        return;
    data = data.first(std::min<size_t>(data.size(), Room() - (place - next_)));

    if (place != next_) {
        ring_.Store(place, data);
        AddIsland({place, place + data.size()});
        return;
    }

    const size_t taken = Unread() == 0 ? reader.Take(data) : 0;
    read_ += taken;
    if (taken < data.size())
        ring_.Store(place + taken, data.subspan(taken));
    next_ += data.size();
    if (!islands_.IsEmpty()) {
        JoinIslands();
        Deliver(reader);
    }
}

void Receiver::Deliver(Reader& reader)
{
    while (Unread() > 0) {
        const size_t taken = reader.Take(ring_.At(read_, Unread()).first);
        if (taken == 0)
            break;
        read_ += taken;
    }
}

// One that cannot be noted is never acknowledged, so it will be sent again.
void Receiver::AddIsland(RANGE range)
{
    islands_.RemoveIf([&range](const RANGE& island) {
        if (island.End < range.Begin || range.End < island.Begin)
            return false;
        range = {std::min(range.Begin, island.Begin), std::max(range.End, island.End)};
        return true;
    });
    if (islands_.Size() < kMostIslands)
        static_cast<void>(islands_.Insert(0, range));
}

void Receiver::JoinIslands()
{
    islands_.RemoveIf([this](const RANGE& island) {
        if (next_ < island.Begin)
            return false;
        next_ = std::max(next_, island.End);
        return true;
    });
}

} // namespace standin::transport
