#include "standin/network/ip6/reassembly.h"

namespace standin::ip6 {

constexpr size_t kMostSets = 8;
constexpr size_t kMostPieces = 128;
constexpr uint32_t kLifetime = 60 * kTicksPerSecond;

std::optional<Bytes> Reassembly::Add(const HEADER& header, const FRAGMENT_HEADER& fragment,
                                     Bytes data)
{
    const size_t begin = AlignDown<uint16_t>(fragment.OffsetAndMore, FRAGMENT_HEADER::kUnit);
    const bool isLast = !(fragment.OffsetAndMore & FRAGMENT_HEADER::kMore);
    if (data.empty() || !FitsWithin(begin, data.size(), UINT16_MAX))
        return std::nullopt;
    SET* set = SetFor(header, fragment.Id);
    if (!set)
        return std::nullopt;

    const bool isSound = set->Take({begin, begin + data.size()}, isLast, data);
    if (isSound && set->Received != set->Length)
        return std::nullopt;
    finished_ = std::move(set->Payload);
    sets_.Remove(set - sets_.begin());
    return isSound ? std::optional<Bytes>(finished_.Span()) : std::nullopt;
}

Reassembly::SET* Reassembly::SetFor(const HEADER& header, uint32_t id)
{
    for (SET& set : sets_) {
        if (set.Id == id && set.Source == header.Source && set.Destination == header.Destination)
            return &set;
    }
    if (sets_.Size() == kMostSets)
        sets_.Remove(0);
    return sets_.Append({header.Source, header.Destination, id}) ? &sets_.Back() : nullptr;
}

// An overlap spoils the whole datagram (RFC 5722), but a mere repeat does not.
bool Reassembly::SET::Take(PIECE piece, bool isLast, Bytes data)
{
    for (const PIECE& other : Pieces) {
        if (piece.Begin < other.End && other.Begin < piece.End)
            return piece.Begin == other.Begin && piece.End == other.End;
    }
    if (Pieces.Size() == kMostPieces || !Pieces.Append(piece) ||
        !Payload.Resize(std::max(Payload.Size(), piece.End)))
        return false;
    CopyBytes(Payload.Span().subspan(piece.Begin), data);
    Received += data.size();
    if (isLast && !Length)
        Length = piece.End;
    return !Length || Length == Payload.Size();
}

void Reassembly::Tick()
{
    sets_.RemoveIf([](SET& set) { return ++set.Age > kLifetime; });
}

} // namespace standin::ip6
