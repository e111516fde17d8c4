#include "network/ip4/reassembly.h"

namespace ip4 {
namespace {

constexpr uint32_t kSetLifetimeSeconds = 120;
constexpr size_t kMaxSets = 64;
constexpr size_t kMaxHeldFragments = 1024;

bool IsSameDatagram(const HEADER_FIELDS& a, const HEADER_FIELDS& b)
{
    return a.Identification == b.Identification && a.Source == b.Source &&
           a.Destination == b.Destination && a.Protocol == b.Protocol;
}

bool IsAcceptable(const DATAGRAM& fragment)
{
    const uint16_t field = fragment.Header().FragmentField;
    const size_t length = fragment.Payload().size();
    if (field & kDontFragment)
        return false;
    return !(field & kMoreFragments) || (length > 0 && IsAligned(length, kFragmentUnit));
}

} // namespace

Result<DATAGRAM> Reassembly::FragmentCollect(const DATAGRAM& fragment)
{
    TRY(Require(IsAcceptable(fragment), EFI_INVALID_PARAMETER));
    FRAGMENT_SET* set = TRY(SetOf(fragment.Header()));
    const EFI_STATUS added = set->Add(fragment);
    if (set->TotalLength != 0 && set->CurrentLength >= set->TotalLength)
        return sets_.Remove(*set)->Join();
    MakeRoom();
    return IsError(added) ? added : EFI_NOT_READY;
}

Result<Reassembly::FRAGMENT_SET*> Reassembly::SetOf(const HEADER_FIELDS& header)
{
    const auto same = [&](const FRAGMENT_SET& set) { return IsSameDatagram(set.Key, header); };
    if (FRAGMENT_SET* set = sets_.Find(same))
        return set;
    PoolPtr<FRAGMENT_SET> set = TRY(Allocated(PoolNew<FRAGMENT_SET>()));
    set->Key = header;
    set->SecondsLeft = kSetLifetimeSeconds;
    return &sets_.InsertBack(std::move(set));
}

void Reassembly::MakeRoom()
{
    size_t held = 0;
    for (const FRAGMENT_SET& set : sets_)
        held += set.HeldFragments.Size();
    while (held > kMaxHeldFragments || sets_.Count() > kMaxSets)
        held -= sets_.Remove(*sets_.First())->HeldFragments.Size();
}

void Reassembly::Age()
{
    for (FRAGMENT_SET& set : sets_) {
        if (--set.SecondsLeft == 0)
            sets_.Remove(set);
    }
}

// The new fragment yields to those that it overlaps in part, and replaces those that it covers.
EFI_STATUS Reassembly::FRAGMENT_SET::Add(const DATAGRAM& fragment)
{
    const HEADER_FIELDS& header = fragment.Header();
    const size_t offset = header.FragmentOffset();
    size_t first = offset;
    size_t end = offset + fragment.Payload().size();

    size_t place = 0;
    while (place < HeldFragments.Size() && HeldFragments[place].FirstByte <= offset)
        place++;
    if (place > 0) {
        TRY(Require(HeldFragments[place - 1].EndByte() < end, EFI_ALREADY_STARTED));
        first = std::max(first, HeldFragments[place - 1].EndByte());
    }

    size_t next = place;
    size_t coveredLength = 0;
    while (next < HeldFragments.Size() && HeldFragments[next].EndByte() <= end)
        coveredLength += HeldFragments[next++].Data.Size();
    if (next < HeldFragments.Size()) {
        TRY(Require(HeldFragments[next].FirstByte > first, EFI_ALREADY_STARTED));
        end = std::min(end, HeldFragments[next].FirstByte);
    }

    if (first == 0)
        FirstHeader =
            TRY(DATAGRAM::Allocate(fragment.Whole.first(header.Length()), 0, fragment.Class));
    const Bytes kept = fragment.Payload().subspan(first - offset, end - first);
    auto data = TRY(Allocated(PoolArray<uint8_t>::CopyOf(kept)));
    TRY(Allocated(HeldFragments.Insert(next, {first, std::move(data)})));
    HeldFragments.Remove(place, next - place);

    CurrentLength = CurrentLength - coveredLength + kept.size();
    if (!(header.FragmentField & kMoreFragments) && TotalLength == 0)
        TotalLength = end;
    return EFI_SUCCESS;
}

Result<DATAGRAM> Reassembly::FRAGMENT_SET::Join() const
{
    // With nothing beyond the end, so many bytes can leave no hole.
    TRY(Require(HeldFragments.Back().EndByte() == TotalLength, EFI_INVALID_PARAMETER));

    HEADER_FIELDS fields = FirstHeader.Header();
    fields.FragmentField = 0;
    BuiltHeader header(fields, FirstHeader.Options(), TotalLength);
    DATAGRAM whole = TRY(DATAGRAM::Allocate(header.Span(), TotalLength, FirstHeader.Class));
    ByteWriter payload(whole.Payload());
    for (const FRAGMENT& fragment : HeldFragments)
        payload.Write(fragment.Data);
    return whole;
}

} // namespace ip4
