#include "standin/virtio/device.h"

#include "base/byte_reader.h"
#include "standin/pci/pci_io_client.h"

namespace standin::virtio {

// The 64-bit addresses are written in halves, low first.
struct Device::COMMON_CONFIG {
    uint32_t DeviceFeatureSelect;
    uint32_t DeviceFeatures;
    uint32_t DriverFeatureSelect;
    uint32_t DriverFeatures;
    uint16_t ConfigVector;
    uint16_t QueueCount;
    uint8_t Status;
    uint8_t ConfigGeneration;
    uint16_t QueueSelect;
    uint16_t QueueSize;
    uint16_t QueueVector;
    uint16_t QueueEnable;
    uint16_t QueueDoorbell;
    uint32_t QueueDescriptorArea[2];
    uint32_t QueueDriverArea[2];
    uint32_t QueueDeviceArea[2];
};

namespace {

constexpr uint16_t kVendor = 0x1AF4;
constexpr uint16_t kFirstModernId = 0x1040;
constexpr uint16_t kFirstTransitionalId = 0x1000;
constexpr uint16_t kSubsystemIdRegister = 0x2E; // holds the type of a transitional device

constexpr uint8_t kAcknowledged = 0x01;
constexpr uint8_t kDriverFound = 0x02;
constexpr uint8_t kDriverReady = 0x04;
constexpr uint8_t kFeaturesAgreed = 0x08;

constexpr uint64_t kVersion1 = uint64_t{1} << 32;
constexpr uint64_t kAccessPlatform = uint64_t{1} << 33;

struct CAPABILITY {
    static constexpr uint8_t kVendorSpecific = 0x09;
    enum KIND : uint8_t { Common = 1, Doorbells = 2, DeviceConfig = 4 };

    uint8_t Id;
    uint8_t Next;
    uint8_t Length;
    KIND Kind;
    uint8_t Bar;
    uint8_t Padding[3];
    uint32_t Offset;
    uint32_t Size;
    uint32_t DoorbellStride; // for Doorbells only
};

constexpr size_t kMaxCapabilities = 48;

// Most requests take well under a millisecond, and reading a clock would hold the emulator up.
constexpr size_t kPollsBetweenPauses = 20'000;
constexpr size_t kPauseMicroseconds = 50;
constexpr size_t kPatienceMicroseconds = 60'000'000;
constexpr size_t kFinishingMicroseconds = 100'000;

template <typename DONE>
bool Await(DONE done, size_t patience)
{
    for (size_t waited = 0; waited < patience; waited += kPauseMicroseconds) {
        for (size_t poll = 0; poll < kPollsBetweenPauses; poll++) {
            if (done())
                return true;
        }
        gBootServices->Stall(kPauseMicroseconds);
    }
    return false;
}

bool AwaitCompletion(const Queue& queue)
{
    return Await([&queue] { return queue.HasCompletion(); }, kPatienceMicroseconds);
}

// Empty unless they are in memory.
MutableBytes RegistersOf(EFI_PCI_IO_PROTOCOL& pciIo, const CAPABILITY& capability)
{
    const MutableBytes bar = pci::MemoryOfBar(pciIo, capability.Bar).ValueOr({});
    return Slice(bar, capability.Offset, capability.Size).value_or(MutableBytes());
}

void SetAddress(volatile uint32_t (&halves)[2], uint64_t address)
{
    halves[0] = static_cast<uint32_t>(address);
    halves[1] = address >> 32;
}

} // namespace

bool IsDevice(EFI_PCI_IO_PROTOCOL& pciIo, DEVICE_TYPE type)
{
    const pci::IDENTITY identity = pci::IdentityOf(pciIo);
    if (identity.Vendor != kVendor || identity.Device < kFirstTransitionalId)
        return false;
    if (identity.Device >= kFirstModernId)
        return DEVICE_TYPE(identity.Device - kFirstModernId) == type;
    return pci::ReadRegisters<DEVICE_TYPE>(pciIo, kSubsystemIdRegister).ValueOr({}) == type;
}

EFI_STATUS Device::FindRegisters(EFI_PCI_IO_PROTOCOL& pciIo)
{
    MutableBytes common;
    uint8_t offset = TRY(pci::ReadRegisters<uint8_t>(pciIo, pci::kCapabilities));
    for (size_t i = 0; i < kMaxCapabilities && offset != 0; i++) {
        const auto capability =
            TRY(pci::ReadRegisters<CAPABILITY>(pciIo, AlignDown(offset, sizeof(uint32_t))));
        offset = capability.Next;
        if (capability.Id != CAPABILITY::kVendorSpecific)
            continue;
        if (capability.Kind == CAPABILITY::Common && common.empty()) {
            common = RegistersOf(pciIo, capability);
        } else if (capability.Kind == CAPABILITY::DeviceConfig && config_.empty()) {
            config_ = RegistersOf(pciIo, capability);
        } else if (capability.Kind == CAPABILITY::Doorbells && doorbells_.empty()) {
            doorbells_ = RegistersOf(pciIo, capability);
            doorbellStride_ = capability.DoorbellStride;
        }
    }
    TRY(Require(common.size() >= sizeof(COMMON_CONFIG) && !doorbells_.empty(), EFI_UNSUPPORTED));
    TRY(pci::Enable(pciIo, EFI_PCI_IO_ATTRIBUTE_MEMORY | EFI_PCI_IO_ATTRIBUTE_BUS_MASTER));
    common_ = OverlayAt<COMMON_CONFIG>(common);
    return EFI_SUCCESS;
}

void Device::AddStatus(uint8_t bits)
{
    common_->Status = common_->Status | bits;
}

EFI_STATUS Device::Negotiate(uint64_t wanted)
{
    wanted |= kVersion1 | kAccessPlatform;
    for (uint32_t half = 0; half < 2; half++) {
        common_->DeviceFeatureSelect = half;
        const uint32_t agreed = common_->DeviceFeatures & wanted >> 32 * half;
        common_->DriverFeatureSelect = half;
        common_->DriverFeatures = agreed;
        features_ |= uint64_t{agreed} << 32 * half;
    }
    AddStatus(kFeaturesAgreed);
    return Require(Has(kVersion1) && (common_->Status & kFeaturesAgreed), EFI_UNSUPPORTED);
}

EFI_STATUS Device::Open(EFI_PCI_IO_PROTOCOL& pciIo, uint64_t wanted)
{
    exitBootServices_ = TRY(
        Event::Create(EVT_SIGNAL_EXIT_BOOT_SERVICES, Calling<&Device::Reset>(TPL_CALLBACK, *this)));
    TRY(FindRegisters(pciIo));
    Reset();
    AddStatus(kAcknowledged | kDriverFound);
    return Negotiate(wanted);
}

Result<Queue*> Device::AddQueue(uint16_t maxSize)
{
    const uint16_t index = queues_.Size();
    common_->QueueSelect = index;
    const uint16_t size = std::bit_floor(std::min(maxSize, uint16_t{common_->QueueSize}));
    const uint64_t doorbell = uint64_t{common_->QueueDoorbell} * doorbellStride_;
    TRY(Require(size > 0 && FitsWithin(doorbell, sizeof(index), doorbells_.size()),
                EFI_UNSUPPORTED));

    PoolPtr<Queue> created = TRY(Allocated(PoolNew<Queue>()));
    Queue& queue = *created;
    TRY(queue.Allocate(index, size, AddressOf(doorbells_.data()) + doorbell));
    TRY(Allocated(queues_.Append(std::move(created))));
    common_->QueueSize = size;
    SetAddress(common_->QueueDescriptorArea, queue.DescriptorArea());
    SetAddress(common_->QueueDriverArea, queue.DriverArea());
    SetAddress(common_->QueueDeviceArea, queue.DeviceArea());
    common_->QueueEnable = 1;
    return &queue;
}

void Device::Start()
{
    AddStatus(kDriverReady);
    isRunning_ = true;
}

void Device::Reset()
{
    constexpr size_t kMaxPolls = 100'000;
    const bool wasRunning = std::exchange(isRunning_, false);
    if (!common_ || common_->Status == 0)
        return;
    // The emulator may take its time, but a device that has stopped must not hold up the reset.
    if (wasRunning && finishedBeforeReset_)
        (void)Await([this] { return finishedBeforeReset_->IsIdle(); }, kFinishingMicroseconds);
    common_->Status = 0;
    for (size_t poll = 0; poll < kMaxPolls && common_->Status != 0;)
        poll++;
}

Result<uint32_t> Device::Exchange(Queue& queue, std::span<const Bytes> toDevice,
                                  std::span<const MutableBytes> fromDevice)
{
    TRY(Require(isRunning_ && queue.Add(toDevice, fromDevice), EFI_DEVICE_ERROR));
    queue.Notify();
    const std::optional<Queue::COMPLETION> completion =
        AwaitCompletion(queue) ? queue.TakeCompletion() : std::nullopt;
    if (completion)
        return completion->Written;
    Reset();
    return EFI_DEVICE_ERROR;
}

} // namespace standin::virtio
