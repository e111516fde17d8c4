// Makes a child with Block I/O and Disk Information of each disk on a SCSI channel.
#include "base/driver/controller_driver.h"
#include "standin/storage/drivers.h"
#include "standin/storage/scsi/disk.h"

namespace standin::storage {
namespace {

class ScsiChannel : public Controller {
public:
    using TAKEN = EFI_EXT_SCSI_PASS_THRU_PROTOCOL;
    static constexpr char16_t kDriverName[] = u"SCSI Disk Driver";

    static bool Supports(EFI_HANDLE controller, TAKEN&) { return DpOfHandle(controller); }

    // Without a disk it lets go, so that the next connect looks again.
    EFI_STATUS Start(TAKEN& channel)
    {
        SCSI_ADDRESS address = {};
        address.Target.fill(UINT8_MAX);
        uint8_t* target = address.Target.data();
        while (!IsError(channel.GetNextTargetLun(&channel, &target, &address.Lun)))
            TRY(AddIfDisk(channel, address));
        return Require(!disks_.IsEmpty(), EFI_NOT_FOUND);
    }

private:
    EFI_STATUS AddIfDisk(TAKEN& channel, const SCSI_ADDRESS& address)
    {
        PoolPtr<ScsiDisk> disk = TRY(Allocated(PoolNew<ScsiDisk>(channel, address)));
        if (IsError(disk->Probe()))
            return EFI_SUCCESS;
        EFI_DEVICE_PATH_PROTOCOL* built = nullptr;
        TRY(channel.BuildDevicePath(&channel, address.Target.data(), address.Lun, &built));
        const DpOwner node(built);
        TRY(AddChild(DpAppendNode(DpOfHandle(Handle()), node.get()), &disk->BlockIo,
                     &disk->DiskInfo));
        return Allocated(disks_.Append(std::move(disk)));
    }

    Array<PoolPtr<ScsiDisk>> disks_;
};

} // namespace

EFI_STATUS InstallScsiDiskDriver()
{
    return ControllerDriver<ScsiChannel>::Install();
}

} // namespace standin::storage
