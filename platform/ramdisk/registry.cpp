#include "platform/ramdisk/registry.h"

#include "base/dxe/device_path.h"
#include "platform/ramdisk/nfit.h"

namespace ramdisk {
namespace {

constinit OwningList<&RAM_DISK_RECORD::Link> gDisks;
constinit std::optional<Nfit> gNfit;

RAM_DISK_RECORD* DiskWithPath(DpView path)
{
    return gDisks.Find(
        [&](const RAM_DISK_RECORD& disk) { return DpEqual(disk.DevicePath.get(), path); });
}

// In the path's first instance.
Result<const RAM_DISK_DEVICE_PATH*> RamDiskNodeOf(DpView path)
{
    for (DpView node = path; !DpIsEndType(node); node = DpNextNode(node)) {
        TRY(Require(node->Length >= sizeof(*node), EFI_INVALID_PARAMETER));
        if (DpNodeIs<RAM_DISK_DEVICE_PATH>(node))
            return Require(DpNodeAs<RAM_DISK_DEVICE_PATH>(node), EFI_INVALID_PARAMETER);
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS Register(uint64_t base, uint64_t size, const EFI_GUID* type, DpView parent,
                    EFI_DEVICE_PATH_PROTOCOL** path)
{
    TRY(Require(path != nullptr, EFI_INVALID_PARAMETER));
    *path = nullptr;
    TRY(Require(type != nullptr, EFI_INVALID_PARAMETER));
    const RAM_DISK_RECORD* disk = TRY(RegisterDisk(base, size, *type, parent));
    *path = disk->DevicePath.get();
    return EFI_SUCCESS;
}

EFI_STATUS Unregister(DpView path)
{
    TRY(Require(path != nullptr, EFI_INVALID_PARAMETER));
    const RAM_DISK_DEVICE_PATH* node = TRY(RamDiskNodeOf(path));
    RAM_DISK_RECORD* disk = DiskWithPath(path);
    if (!disk) {
        disk = gDisks.Find([&](const RAM_DISK_RECORD& other) {
            return other.StartingAddress == node->StartingAddress &&
                   other.EndingAddress() == node->EndingAddress && other.TypeGuid == node->TypeGuid;
        });
    }
    return disk ? UnregisterDisk(*disk) : EFI_NOT_FOUND;
}

} // namespace

const EFI_RAM_DISK_PROTOCOL gRamDiskProtocol = {Register, Unregister};

const OwningList<&RAM_DISK_RECORD::Link>& RegisteredRamDisks()
{
    return gDisks;
}

Result<RAM_DISK_RECORD*> RegisterDisk(uint64_t base, uint64_t size, const EFI_GUID& type,
                                      DpView parent)
{
    TRY(Require(size > 0 && CheckedAdd(base, size - 1), EFI_INVALID_PARAMETER));
    PoolPtr<RAM_DISK_RECORD> record = TRY(Allocated(PoolNew<RAM_DISK_RECORD>(base, size, type)));
    const RAM_DISK_DEVICE_PATH node = record->Node();
    record->DevicePath = TRY(Allocated(DpAppendNode(parent, &node.Header)));
    TRY(Require(!DiskWithPath(record->DevicePath.get()), EFI_ALREADY_STARTED));
    TRY(record->InstallInterfaces());

    RAM_DISK_RECORD& disk = gDisks.InsertBack(std::move(record));
    gBootServices->ConnectController(disk.Handle, nullptr, nullptr, true);
    if (gNfit)
        gNfit->AddNfitRange(disk);
    return &disk;
}

EFI_STATUS UnregisterDisk(RAM_DISK_RECORD& disk)
{
    TRY(disk.UninstallInterfaces());
    if (disk.InNfit)
        gNfit->RemoveNfitRange(disk);
    gDisks.Remove(disk);
    return EFI_SUCCESS;
}

void PublishDisks()
{
    auto* tables = LocateProtocolOrNull<EFI_ACPI_TABLE_PROTOCOL>();
    auto* directory = LocateProtocolOrNull<EFI_ACPI_SDT_PROTOCOL>();
    if (!tables || !directory)
        return;
    gNfit.emplace(*tables, *directory);
    for (RAM_DISK_RECORD& disk : gDisks)
        gNfit->AddNfitRange(disk);
}

} // namespace ramdisk
