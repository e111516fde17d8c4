#include "standin/virtio/queue.h"

#include "base/io.h"

namespace standin::virtio {
namespace {

constexpr uint16_t kHasNext = 0x1;
constexpr uint16_t kDeviceWrites = 0x2;
constexpr uint16_t kNoInterrupts = 0x1;
constexpr uint16_t kNoNotifications = 0x1;

} // namespace

EFI_STATUS Queue::Allocate(uint16_t index, uint16_t size, uint64_t doorbell)
{
    // Each ring ends in an event index, which is not used.
    const size_t availableOffset = size * sizeof(DESCRIPTOR);
    const size_t usedOffset =
        AlignUp(availableOffset + sizeof(*available_) + (size + 1) * sizeof(uint16_t),
                sizeof(USED_ELEMENT));
    const size_t end = usedOffset + sizeof(*used_) + (size + 1) * sizeof(USED_ELEMENT);
    memory_ = TRY(Allocated(Pages::Allocate(PagesFor(end))));
    requests_ = TRY(Allocated(PoolArray<REQUEST>::Allocate(size)));
    ClearBytes(memory_.Data(), end);

    const uint64_t base = AddressOf(memory_.Data());
    descriptors_ = PointerTo<DESCRIPTOR>(base);
    available_ = PointerTo<RING<uint16_t>>(base + availableOffset);
    used_ = PointerTo<RING<USED_ELEMENT>>(base + usedOffset);
    available_->Flags = kNoInterrupts;
    for (uint16_t i = 0; i < size; i++)
        descriptors_[i].Next = (i + 1) % size;
    doorbell_ = doorbell;
    index_ = index;
    size_ = room_ = size;
    return EFI_SUCCESS;
}

void Queue::AddBuffer(REQUEST& request, Bytes buffer, uint16_t flags)
{
    if (buffer.empty())
        return;
    DESCRIPTOR& descriptor = descriptors_[firstFree_];
    descriptor.Address = AddressOf(buffer.data());
    descriptor.Length = buffer.size();
    descriptor.Flags = flags | kHasNext;
    request.Last = std::exchange(firstFree_, descriptor.Next);
    request.Buffers++;
}

bool Queue::Add(std::span<const Bytes> toDevice, std::span<const MutableBytes> fromDevice,
                void* token)
{
    if (toDevice.size() + fromDevice.size() > room_)
        return false;
    const uint16_t head = firstFree_;
    REQUEST request = {.Token = token};
    for (const Bytes buffer : toDevice)
        AddBuffer(request, buffer, 0);
    for (const MutableBytes buffer : fromDevice)
        AddBuffer(request, buffer, kDeviceWrites);
    if (request.Buffers == 0)
        return false;
    descriptors_[request.Last].Flags &= ~kHasNext;
    requests_[head] = request;
    room_ -= request.Buffers;

    available_->Elements[nextAvailable_++ & (size_ - 1)] = head;
    __atomic_thread_fence(__ATOMIC_RELEASE);
    available_->Index = nextAvailable_;
    return true;
}

void Queue::Notify()
{
    if (std::exchange(notifiedUpTo_, nextAvailable_) == nextAvailable_)
        return;
    // The device must see the new index before we see that it wants no notification.
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    if (!(used_->Flags & kNoNotifications))
        MmioStore16(doorbell_, index_);
}

std::optional<Queue::COMPLETION> Queue::TakeCompletion()
{
    while (HasCompletion()) {
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        const volatile USED_ELEMENT& element = used_->Elements[nextUsed_++ & (size_ - 1)];
        const uint32_t head = element.Head;
        if (head >= size_ || requests_[head].Buffers == 0)
            continue;
        const REQUEST request = std::exchange(requests_[head], {});
        descriptors_[request.Last].Next = std::exchange(firstFree_, head);
        room_ += request.Buffers;
        return COMPLETION{request.Token, element.Written};
    }
    return std::nullopt;
}

} // namespace standin::virtio
