// Packets: lists of views of memory that several of them may share, so that one can be cloned, cut
// or laid over another's buffers without copying. Nothing here locks, and only the routines that
// give a packet allocate; they give null without memory.
#pragma once

#include "base/list.h"
#include "base/reference.h"
#include "network/netlib/fragments.h"

// Tells the owner of borrowed memory that the last packet over it has gone.
struct PACKET_RELEASE_CALLBACK {
    void (*Function)(void* argument) = nullptr;
    void* Argument = nullptr;
};

// What keeps a packet's memory alive. A block of its own, if it has one, follows it.
struct PACKET_BLOCK_VECTOR {
    size_t RefCount;
    PACKET_RELEASE_CALLBACK OnRelease;
    Reference<PACKET_BLOCK_VECTOR> Parent; // of a slice with head room

    ~PACKET_BLOCK_VECTOR()
    {
        if (OnRelease.Function)
            OnRelease.Function(OnRelease.Argument);
    }
};

// The data is [Head, Tail), and may grow within [BlockHead, BlockTail).
struct PACKET_VIEW {
    uint8_t* BlockHead;
    uint8_t* Head;
    uint8_t* Tail;
    uint8_t* BlockTail;

    MutableBytes Data() const { return {Head, Tail}; }
};

using PACKET_FRAGMENT = EFI_FRAGMENT_DATA;

struct PACKET_BUFFER {
    size_t RefCount;
    LINK_NODE Link; // for one PACKET_QUEUE

    // These two belong to the protocol that holds the packet.
    void* NetworkHeader;
    alignas(uint64_t) uint8_t ProtocolData[64];

    Reference<PACKET_BLOCK_VECTOR> Vector;
    size_t TotalSize;
    std::span<PACKET_VIEW> Views; // they follow this record; some may be empty

    template <typename T>
    T& ProtocolDataAs()
    {
        static_assert(sizeof(T) <= sizeof(ProtocolData) && std::is_trivially_copyable_v<T>);
        return *reinterpret_cast<T*>(ProtocolData);
    }
};

using Packet = Reference<PACKET_BUFFER>;

// An empty packet with room for `length` bytes, and for `headSpace` more before them.
Packet PacketAlloc(size_t length, size_t headSpace = 0);

// Shares the data, and copies NetworkHeader and ProtocolData.
Packet PacketClone(const PACKET_BUFFER& packet);

// Copies the data into one block, and ProtocolData.
Packet PacketDuplicate(const PACKET_BUFFER& packet, size_t headSpace = 0);

// Shares a part of the data, and copies ProtocolData. Null for a part that is empty or lies
// outside. It has no room but its own `headSpace`, so it cannot grow over what others see.
Packet PacketSlice(const PACKET_BUFFER& packet, size_t offset, size_t length, size_t headSpace = 0);

struct PACKET_LAYOUT {
    size_t HeadSpace = 0;
    size_t HeadLength = 0; // this much of the data must be contiguous, and is copied if it is not
    PACKET_RELEASE_CALLBACK OnRelease; // not called when no packet could be made
};

// A packet over the caller's memory, which must last until the packet and all that share it go.
Packet PacketFromFragments(Fragments fragments, const PACKET_LAYOUT& layout = {});

// The contiguous bytes from `offset` on; empty at the end of the data.
MutableBytes PacketByteAt(const PACKET_BUFFER& packet, size_t offset);

// One row for each view that has data. Gives their number, or EFI_BUFFER_TOO_SMALL.
Result<size_t> PacketToFragments(const PACKET_BUFFER& packet, std::span<PACKET_FRAGMENT> table);

// Gives the number of bytes copied.
size_t PacketCopyOut(const PACKET_BUFFER& packet, size_t offset, MutableBytes destination);

enum class PACKET_END { Head, Tail };

// The new bytes, or null when there is not that much room.
uint8_t* PacketExtend(PACKET_BUFFER& packet, size_t length, PACKET_END end);

// Gives the number of bytes removed.
size_t PacketTrim(PACKET_BUFFER& packet, size_t length, PACKET_END end);

uint16_t PacketOnesComplementSum(const PACKET_BUFFER& packet);

// Holds a reference to each of its packets. The body of a range-for may remove the current one.
class PACKET_QUEUE : private List<&PACKET_BUFFER::Link> {
public:
    using List::begin, List::end, List::IsEmpty, List::Count, List::First, List::Last, List::Next,
        List::Prev;

    PACKET_QUEUE() = default;
    PACKET_QUEUE(PACKET_QUEUE&&) = default;
    ~PACKET_QUEUE() { Flush(); }

    // A null `place` stands for the end.
    void InsertBefore(PACKET_BUFFER* place, const Packet& packet);
    void Append(const Packet& packet) { InsertBefore(nullptr, packet); }

    static Packet Remove(PACKET_BUFFER& packet);
    Packet TakeFirst() { return IsEmpty() ? nullptr : Remove(*First()); }
    void Flush();

    // These two treat the packets' data as one run of bytes.
    size_t ByteCount() const;
    size_t CopyOut(size_t offset, MutableBytes destination) const;
};

// One packet over the data of all in the queue, which must last as for PacketFromFragments.
Packet PacketFromPacketList(const PACKET_QUEUE& packets, const PACKET_LAYOUT& layout = {});
