// Gives every block device Disk I/O.
#include "base/driver/controller_driver.h"
#include "standin/storage/disk_io.h"
#include "standin/storage/drivers.h"

namespace standin::storage {
namespace {

class DiskIoController : public Controller {
public:
    using TAKEN = EFI_BLOCK_IO_PROTOCOL;
    static constexpr char16_t kDriverName[] = u"Disk I/O Driver";

    EFI_STATUS Start(TAKEN& blockIo) { return Offer(&diskIo_.emplace(blockIo).Protocol); }

private:
    std::optional<DiskIo> diskIo_;
};

} // namespace

EFI_STATUS InstallDiskIoDriver()
{
    return ControllerDriver<DiskIoController>::Install(gImageHandle);
}

} // namespace standin::storage
