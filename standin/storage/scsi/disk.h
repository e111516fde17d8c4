// A logical unit of a SCSI target that is a disk or a CD, as a block device.
#pragma once

#include <array>

#include "standin/storage/block_device.h"
#include "uefi/protocol/disk_info.h"
#include "uefi/protocol/ext_scsi_pass_thru.h"

namespace standin::storage {

struct SCSI_ADDRESS {
    std::array<uint8_t, TARGET_MAX_BYTES> Target;
    uint64_t Lun;
};

class ScsiDisk final : public BlockDevice {
public:
    ScsiDisk(EFI_EXT_SCSI_PASS_THRU_PROTOCOL& channel, const SCSI_ADDRESS& address);

    EFI_DISK_INFO_PROTOCOL DiskInfo;

    // Fills in Media. EFI_UNSUPPORTED for a unit of another kind.
    EFI_STATUS Probe();

private:
    EFI_STATUS Read(EFI_LBA lba, MutableBytes blocks) override;
    EFI_STATUS Write(EFI_LBA lba, Bytes blocks) override;
    EFI_STATUS Flush() override;

    EFI_STATUS Inquiry(void* data, uint32_t* size);
    EFI_STATUS ReadCapacity();
    bool IsWriteProtected();

    // Gives the number of bytes moved. What the unit says may pass is tried again.
    Result<size_t> Execute(Bytes command, MutableBytes in = {}, Bytes out = {});
    Result<size_t> ExecuteOnce(Bytes command, MutableBytes in, Bytes out);
    EFI_STATUS MoveBlocks(EFI_LBA lba, MutableBytes in, Bytes out);

    EFI_EXT_SCSI_PASS_THRU_PROTOCOL& channel_;
    SCSI_ADDRESS address_;
    // The standard inquiry data, as much of it as Disk Information hands out for SCSI.
    struct INQUIRY_DATA {
        static constexpr uint8_t kDisk = 0x00;
        static constexpr uint8_t kCd = 0x05;
        static constexpr uint8_t kRemovable = 0x80;

        uint8_t Type;
        uint8_t Flags;
        uint8_t Rest[94];
    };
    static_assert(sizeof(INQUIRY_DATA) == 96);

    alignas(uint64_t) INQUIRY_DATA inquiry_ = {};
    size_t inquirySize_ = 0;
};

} // namespace standin::storage
