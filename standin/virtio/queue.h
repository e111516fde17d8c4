// A split virtqueue, polled. Its user keeps it from being entered twice.
#pragma once

#include "base/pool.h"

namespace standin::virtio {

// The device reaches the buffers themselves, which must stay until their request has completed.
class Queue {
public:
    struct COMPLETION {
        void* Token;
        uint32_t Written; // bytes, by the device
    };

    // For the transport. `size` is a power of two.
    EFI_STATUS Allocate(uint16_t index, uint16_t size, uint64_t doorbell);
    uint64_t DescriptorArea() const { return AddressOf(descriptors_); }
    uint64_t DriverArea() const { return AddressOf(available_); }
    uint64_t DeviceArea() const { return AddressOf(used_); }

    // In buffers, of which a request has one or more.
    uint16_t Size() const { return size_; }
    uint16_t Room() const { return room_; }

    // Offers one request, or gives false if there is no room. Empty buffers are left out.
    [[nodiscard]] bool Add(std::span<const Bytes> toDevice,
                           std::span<const MutableBytes> fromDevice, void* token = nullptr);

    // Tells the device of what was added since the last call. That is slow, so add all there is
    // first.
    void Notify();

    bool HasCompletion() const { return used_->Index != nextUsed_; }
    // Whether every request offered has come back, taken or not.
    bool IsIdle() const { return used_->Index == nextAvailable_; }
    std::optional<COMPLETION> TakeCompletion();

private:
    struct DESCRIPTOR {
        uint64_t Address;
        uint32_t Length;
        uint16_t Flags;
        uint16_t Next;
    };

    struct USED_ELEMENT {
        uint32_t Head;
        uint32_t Written;
    };

    template <typename ELEMENT>
    struct RING {
        uint16_t Flags;
        uint16_t Index; // counts on beyond the size
        ELEMENT Elements[];
    };

    // Kept under its first descriptor.
    struct REQUEST {
        void* Token;
        uint16_t Last;
        uint16_t Buffers; // 0 unless it is with the device
    };

    void AddBuffer(REQUEST& request, Bytes buffer, uint16_t flags);

    Pages memory_;
    DESCRIPTOR* descriptors_ = nullptr;
    volatile RING<uint16_t>* available_ = nullptr;
    const volatile RING<USED_ELEMENT>* used_ = nullptr;
    PoolArray<REQUEST> requests_;
    uint64_t doorbell_ = 0;
    uint16_t index_ = 0;
    uint16_t size_ = 0;
    uint16_t room_ = 0;
    uint16_t firstFree_ = 0; // the free descriptors are linked by Next
    uint16_t nextAvailable_ = 0;
    uint16_t notifiedUpTo_ = 0;
    uint16_t nextUsed_ = 0;
};

} // namespace standin::virtio
