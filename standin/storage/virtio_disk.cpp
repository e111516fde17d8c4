// Gives a virtio block device Block I/O.
#include "base/driver/controller_driver.h"
#include "standin/storage/block_device.h"
#include "standin/storage/drivers.h"
#include "standin/virtio/device.h"

namespace standin::storage {
namespace {

constexpr uint64_t kFeatureReadOnly = 1 << 5;
constexpr uint64_t kFeatureBlockSize = 1 << 6;
constexpr uint64_t kFeatureFlush = 1 << 9;

constexpr size_t kCapacityLowField = 0;
constexpr size_t kCapacityHighField = 4;
constexpr size_t kBlockSizeField = 20;

// The unit of the capacity and of requests, whatever the block size.
constexpr uint32_t kSectorSize = 512;
constexpr uint16_t kQueueSize = 4;

struct REQUEST_HEADER {
    enum TYPE : uint32_t { Read = 0, Write = 1, Flush = 4 };

    TYPE Type;
    uint32_t Reserved;
    uint64_t Sector;
};

constexpr uint8_t kRequestSucceeded = 0;

class VirtioDisk final : public virtio::DeviceController<virtio::DEVICE_TYPE::Block>, BlockDevice {
public:
    static constexpr char16_t kDriverName[] = u"Virtio Disk Driver";

    EFI_STATUS Start(TAKEN& pciIo)
    {
        TRY(device_.Open(pciIo, kFeatureReadOnly | kFeatureBlockSize | kFeatureFlush));
        TRY(DescribeMedia());
        queue_ = TRY(device_.AddQueue(kQueueSize));
        device_.Start();
        SetName(u"Virtio Disk");
        return Offer(&BlockIo);
    }

private:
    EFI_STATUS DescribeMedia()
    {
        Media.BlockSize = device_.Has(kFeatureBlockSize) ? device_.Config<uint32_t>(kBlockSizeField)
                                                         : kSectorSize;
        TRY(Require(std::has_single_bit(Media.BlockSize) && Media.BlockSize >= kSectorSize,
                    EFI_UNSUPPORTED));
        const uint64_t sectors = uint64_t{device_.Config<uint32_t>(kCapacityHighField)} << 32 |
                                 device_.Config<uint32_t>(kCapacityLowField);
        const uint64_t blocks = sectors / (Media.BlockSize / kSectorSize);
        Media.LastBlock = blocks - 1;
        Media.ReadOnly = device_.Has(kFeatureReadOnly);
        Media.WriteCaching = device_.Has(kFeatureFlush);
        return Require(blocks > 0, EFI_NO_MEDIA);
    }

    EFI_STATUS Request(REQUEST_HEADER::TYPE type, EFI_LBA lba, Bytes out, MutableBytes in)
    {
        const REQUEST_HEADER header = {.Type = type,
                                       .Sector = lba * (Media.BlockSize / kSectorSize)};
        uint8_t status = UINT8_MAX;
        const Bytes toDevice[] = {BytesOf(header), out};
        const MutableBytes fromDevice[] = {in, MutableBytesOf(status)};
        TRY(device_.Exchange(*queue_, toDevice, fromDevice));
        return Require(status == kRequestSucceeded, EFI_DEVICE_ERROR);
    }

    EFI_STATUS Read(EFI_LBA lba, MutableBytes blocks) override
    {
        return Request(REQUEST_HEADER::Read, lba, {}, blocks);
    }
    EFI_STATUS Write(EFI_LBA lba, Bytes blocks) override
    {
        return Request(REQUEST_HEADER::Write, lba, blocks, {});
    }
    EFI_STATUS Flush() override { return Request(REQUEST_HEADER::Flush, 0, {}, {}); }

    virtio::Device device_;
    virtio::Queue* queue_ = nullptr;
};

} // namespace

EFI_STATUS InstallVirtioDiskDriver()
{
    return ControllerDriver<VirtioDisk>::Install();
}

} // namespace standin::storage
