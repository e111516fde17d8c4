// A virtio 1.0 device on PCI: Open it, add its queues, then Start it.
#pragma once

#include "base/array.h"
#include "base/driver/controller_driver.h"
#include "base/dxe/event.h"
#include "base/io.h"
#include "standin/virtio/queue.h"
#include "uefi/protocol/pci_io.h"

namespace standin::virtio {

enum class DEVICE_TYPE : uint16_t { Network = 1, Block = 2, Entropy = 4 };

bool IsDevice(EFI_PCI_IO_PROTOCOL& pciIo, DEVICE_TYPE type);

// What a driver of one type of device keeps for each, for ControllerDriver: it takes the device's
// PCI I/O.
template <DEVICE_TYPE kType>
class DeviceController : public Controller {
public:
    using TAKEN = EFI_PCI_IO_PROTOCOL;
    static bool Supports(EFI_HANDLE, TAKEN& pciIo) { return IsDevice(pciIo, kType); }
};

// It is reset when it is destroyed, and at ExitBootServices. Declare it after the buffers that its
// queues hold, so that it goes first.
class Device {
public:
    Device() = default;
    Device(const Device&) = delete;
    ~Device() { Reset(); }

    // Agrees on those of the device type's `wanted` features that it offers.
    EFI_STATUS Open(EFI_PCI_IO_PROTOCOL& pciIo, uint64_t wanted);
    bool Has(uint64_t feature) const { return features_ & feature; }

    // The next queue, of at most `maxSize` buffers, a power of two. It lives as long as the device.
    Result<Queue*> AddQueue(uint16_t maxSize);
    void Start();

    // The device lets go of all buffers, and completes nothing any more. It is given a while first
    // to finish the requests of a queue that must not be cut off, such as frames handed over.
    void Reset();
    void FinishBeforeReset(const Queue& queue) { finishedBeforeReset_ = &queue; }
    bool IsRunning() const { return isRunning_; }

    // A field of the device type's own configuration, of at most 32 bits; 0 if there is none.
    template <typename T>
    T Config(size_t offset) const
    {
        return FitsWithin(offset, sizeof(T), config_.size())
                   ? MmioLoadAs<T>(AddressOf(config_.data()) + offset)
                   : 0;
    }

    // Runs one request on an otherwise idle queue, and gives the number of bytes written. A device
    // that does not answer is reset.
    Result<uint32_t> Exchange(Queue& queue, std::span<const Bytes> toDevice,
                              std::span<const MutableBytes> fromDevice);

private:
    struct COMMON_CONFIG;

    EFI_STATUS FindRegisters(EFI_PCI_IO_PROTOCOL& pciIo);
    EFI_STATUS Negotiate(uint64_t wanted);
    void AddStatus(uint8_t bits);

    volatile COMMON_CONFIG* common_ = nullptr;
    MutableBytes config_;
    MutableBytes doorbells_;
    uint32_t doorbellStride_ = 0;
    uint64_t features_ = 0;
    bool isRunning_ = false;
    Array<PoolPtr<Queue>> queues_;
    const Queue* finishedBeforeReset_ = nullptr;
    Event exitBootServices_;
};

} // namespace standin::virtio
