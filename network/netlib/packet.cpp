#include "network/netlib/packet.h"

#include "base/array.h"
#include "network/netlib/checksum.h"

namespace {

using Vector = Reference<PACKET_BLOCK_VECTOR>;

// A T with `extra` uncleared bytes behind it, in one allocation.
template <typename T>
Reference<T> NewWithTail(size_t extra)
{
    const std::optional<size_t> size = CheckedAdd(sizeof(T), extra);
    void* memory = size ? PoolAlloc(*size) : nullptr;
    return memory ? Reference<T>(*new (memory) T()) : nullptr;
}

// An empty packet with room for `maxViews` views.
Packet NewPacket(Vector vector, size_t maxViews)
{
    Packet packet = vector ? NewWithTail<PACKET_BUFFER>(maxViews * sizeof(PACKET_VIEW)) : nullptr;
    if (packet) {
        packet->Vector = std::move(vector);
        packet->Views = {reinterpret_cast<PACKET_VIEW*>(&*packet + 1), size_t{0}};
    }
    return packet;
}

void AddView(PACKET_BUFFER& packet, PACKET_VIEW view)
{
    packet.Views = {packet.Views.data(), packet.Views.size() + 1};
    packet.Views.back() = view;
    packet.TotalSize += view.Data().size();
}

void AddData(PACKET_BUFFER& packet, MutableBytes data)
{
    uint8_t* end = data.data() + data.size();
    if (!data.empty())
        AddView(packet, {data.data(), data.data(), end, end});
}

// An empty packet with a new vector, whose own block is the first view unless it has no size.
Packet NewWithOwnBlock(size_t headSpace, size_t length, size_t otherViews)
{
    const std::optional<size_t> size = CheckedAdd(headSpace, length);
    Packet packet =
        size ? NewPacket(NewWithTail<PACKET_BLOCK_VECTOR>(*size), otherViews + 1) : nullptr;
    if (packet && (*size > 0 || otherViews == 0)) {
        auto* block = reinterpret_cast<uint8_t*>(&*packet->Vector + 1);
        AddView(*packet, {block, block + headSpace, block + headSpace, block + *size});
    }
    return packet;
}

void CopyProtocolData(PACKET_BUFFER& to, const PACKET_BUFFER& from)
{
    MoveBytes(to.ProtocolData, from.ProtocolData, sizeof(to.ProtocolData));
}

// Calls `visit` with each contiguous piece of a range of the data, as far as there is data.
template <typename VISITOR>
void ForEachPiece(const PACKET_BUFFER& packet, size_t offset, size_t length, VISITOR visit)
{
    for (const PACKET_VIEW& view : packet.Views) {
        const size_t skipped = std::min(offset, view.Data().size());
        const size_t taken = std::min(length, view.Data().size() - skipped);
        offset -= skipped;
        length -= taken;
        if (taken > 0)
            visit(view.Data().subspan(skipped, taken));
    }
}

// The views as one sees them from an end of the packet.
struct FROM_END {
    PACKET_BUFFER& Of;
    bool AtHead;

    PACKET_VIEW& operator[](size_t index) const
    {
        return Of.Views[AtHead ? index : Of.Views.size() - 1 - index];
    }
    size_t RoomOf(const PACKET_VIEW& view) const
    {
        return AtHead ? view.Head - view.BlockHead : view.BlockTail - view.Tail;
    }
};

// The view with the outermost data, or the empty one beyond it when that is short of room.
PACKET_VIEW& ViewToExtend(const FROM_END& views, size_t length)
{
    if (views.Of.TotalSize == 0)
        return views.Of.Views.front();
    size_t index = 0;
    while (views[index].Data().empty())
        index++;
    return index > 0 && views.RoomOf(views[index]) < length ? views[index - 1] : views[index];
}

} // namespace

Packet PacketAlloc(size_t length, size_t headSpace)
{
    return NewWithOwnBlock(headSpace, length, 0);
}

Packet PacketClone(const PACKET_BUFFER& packet)
{
    Packet clone = NewPacket(packet.Vector, packet.Views.size());
    if (!clone)
        return nullptr;
    for (const PACKET_VIEW& view : packet.Views)
        AddView(*clone, view);
    clone->NetworkHeader = packet.NetworkHeader;
    CopyProtocolData(*clone, packet);
    return clone;
}

Packet PacketDuplicate(const PACKET_BUFFER& packet, size_t headSpace)
{
    Packet copy = PacketAlloc(packet.TotalSize, headSpace);
    if (copy) {
        PacketCopyOut(packet, 0,
                      {PacketExtend(*copy, packet.TotalSize, PACKET_END::Tail), packet.TotalSize});
        CopyProtocolData(*copy, packet);
    }
    return copy;
}

Packet PacketSlice(const PACKET_BUFFER& packet, size_t offset, size_t length, size_t headSpace)
{
    if (length == 0 || !FitsWithin(offset, length, packet.TotalSize))
        return nullptr;
    const size_t views = packet.Views.size();
    Packet slice =
        headSpace > 0 ? NewWithOwnBlock(headSpace, 0, views) : NewPacket(packet.Vector, views);
    if (!slice)
        return nullptr;
    if (headSpace > 0)
        slice->Vector->Parent = packet.Vector;
    ForEachPiece(packet, offset, length, [&](MutableBytes piece) { AddData(*slice, piece); });
    CopyProtocolData(*slice, packet);
    return slice;
}

Packet PacketFromFragments(Fragments fragments, const PACKET_LAYOUT& layout)
{
    const bool scattered = fragments.size() > 1 && fragments[0].FragmentLength < layout.HeadLength;
    size_t toGather = scattered ? layout.HeadLength : 0;
    Packet packet = NewWithOwnBlock(layout.HeadSpace, toGather, fragments.size());
    if (!packet)
        return nullptr;

    for (const PACKET_FRAGMENT& fragment : fragments) {
        const MutableBytes data = DataOf(fragment);
        const size_t gathered = std::min(toGather, data.size());
        if (gathered > 0)
            MoveBytes(PacketExtend(*packet, gathered, PACKET_END::Tail), data.data(), gathered);
        toGather -= gathered;
        AddData(*packet, data.subspan(gathered));
    }
    packet->Vector->OnRelease = layout.OnRelease;
    return packet;
}

Packet PacketFromPacketList(const PACKET_QUEUE& packets, const PACKET_LAYOUT& layout)
{
    Array<PACKET_FRAGMENT> fragments;
    for (const PACKET_BUFFER& packet : packets) {
        for (const PACKET_VIEW& view : packet.Views) {
            if (!view.Data().empty() && !fragments.Append(FragmentOver(view.Data())))
                return nullptr;
        }
    }
    return PacketFromFragments(fragments, layout);
}

MutableBytes PacketByteAt(const PACKET_BUFFER& packet, size_t offset)
{
    for (const PACKET_VIEW& view : packet.Views) {
        if (offset < view.Data().size())
            return view.Data().subspan(offset);
        offset -= view.Data().size();
    }
    return {};
}

Result<size_t> PacketToFragments(const PACKET_BUFFER& packet, std::span<PACKET_FRAGMENT> table)
{
    size_t count = 0;
    for (const PACKET_VIEW& view : packet.Views) {
        if (view.Data().empty())
            continue;
        TRY(Require(count < table.size(), EFI_BUFFER_TOO_SMALL));
        table[count++] = FragmentOver(view.Data());
    }
    return count;
}

size_t PacketCopyOut(const PACKET_BUFFER& packet, size_t offset, MutableBytes destination)
{
    size_t copied = 0;
    ForEachPiece(packet, offset, destination.size(),
                 [&](Bytes piece) { copied += CopyBytes(destination.subspan(copied), piece); });
    return copied;
}

uint8_t* PacketExtend(PACKET_BUFFER& packet, size_t length, PACKET_END end)
{
    if (packet.Views.empty())
        return nullptr;
    const FROM_END views = {packet, end == PACKET_END::Head};
    PACKET_VIEW& view = ViewToExtend(views, length);
    if (views.RoomOf(view) < length)
        return nullptr;
    packet.TotalSize += length;
    return views.AtHead ? view.Head -= length : std::exchange(view.Tail, view.Tail + length);
}

size_t PacketTrim(PACKET_BUFFER& packet, size_t length, PACKET_END end)
{
    length = std::min(length, packet.TotalSize);
    packet.TotalSize -= length;
    const FROM_END views = {packet, end == PACKET_END::Head};
    for (size_t index = 0, left = length; left > 0; index++) {
        PACKET_VIEW& view = views[index];
        const size_t cut = std::min(left, view.Data().size());
        if (views.AtHead)
            view.Head += cut;
        else
            view.Tail -= cut;
        left -= cut;
    }
    return length;
}

uint16_t PacketOnesComplementSum(const PACKET_BUFFER& packet)
{
    Checksum checksum;
    for (const PACKET_VIEW& view : packet.Views)
        checksum.Add(view.Data());
    return checksum.Sum();
}

void PACKET_QUEUE::InsertBefore(PACKET_BUFFER* place, const Packet& packet)
{
    packet->RefCount++;
    List::InsertBefore(place, *packet);
}

Packet PACKET_QUEUE::Remove(PACKET_BUFFER& packet)
{
    List::Remove(packet);
    Packet taken(packet);
    packet.RefCount--;
    return taken;
}

void PACKET_QUEUE::Flush()
{
    while (TakeFirst()) {
    }
}

size_t PACKET_QUEUE::ByteCount() const
{
    size_t count = 0;
    for (const PACKET_BUFFER& packet : *this)
        count += packet.TotalSize;
    return count;
}

size_t PACKET_QUEUE::CopyOut(size_t offset, MutableBytes destination) const
{
    size_t copied = 0;
    for (const PACKET_BUFFER& packet : *this) {
        copied += PacketCopyOut(packet, offset, destination.subspan(copied));
        offset -= std::min(offset, packet.TotalSize);
    }
    return copied;
}
