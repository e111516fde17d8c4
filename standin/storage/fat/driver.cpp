// Gives a disk or partition that holds a FAT volume the Simple File System protocol.
#include "base/driver/controller_driver.h"
#include "base/dxe/tpl.h"
#include "standin/storage/drivers.h"
#include "standin/storage/fat/file_handle.h"

namespace standin::storage {
namespace {

class FatController : public Controller {
public:
    using TAKEN = EFI_DISK_IO_PROTOCOL;
    static constexpr char16_t kDriverName[] = u"FAT Driver";

    static bool Supports(EFI_HANDLE controller, TAKEN&)
    {
        return HasProtocol(controller, gBlockIoProtocolGuid);
    }

    EFI_STATUS Start(TAKEN& diskIo)
    {
        volume_ = TRY(fat::Volume::Mount({*ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Handle()), diskIo}));
        SetName(u"FAT Volume");
        return Offer(&fileSystem_);
    }

    ~FatController()
    {
        const RaisedTpl tpl(TPL_CALLBACK);
        if (volume_)
            volume_->Unmount();
    }

private:
    EFI_STATUS OpenVolume(EFI_FILE_PROTOCOL** root)
    {
        TRY(Require(root != nullptr, EFI_INVALID_PARAMETER));
        *root = TRY(fat::FileHandle::OpenRoot(*volume_));
        return EFI_SUCCESS;
    }

    fat::VolumeRef volume_;
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL fileSystem_ = {
        .Revision = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION,
        .OpenVolume = Forward<&FatController::fileSystem_, &FatController::OpenVolume>,
    };
};

} // namespace

EFI_STATUS InstallFatDriver()
{
    return ControllerDriver<FatController>::Install();
}

} // namespace standin::storage
