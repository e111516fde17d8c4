#include "shell/commands/standard/driver1/package_file.h"

#include "base/hii/package_reader.h"

namespace shell::driver1 {

Result<Array<DpView>> DevicePathsOfPackageList(Bytes list)
{
    Array<DpView> paths;
    PackageReader reader(list);
    while (const std::optional<HII_PACKAGE> package = reader.Next()) {
        if (package->Type == EFI_HII_PACKAGE_END && reader.AtEnd())
            return paths;
        if (package->Type == EFI_HII_PACKAGE_END)
            break;
        if (package->Type == EFI_HII_PACKAGE_DEVICE_PATH) {
            const DpView path = TRY(Require(DpFromBytes(package->Body()), EFI_VOLUME_CORRUPTED));
            TRY(Allocated(paths.Append(path)));
        }
    }
    return EFI_VOLUME_CORRUPTED;
}

Result<Array<Bytes>> SplitPackageLists(Bytes file)
{
    Array<Bytes> lists;
    ByteReader reader(file);
    do {
        const auto header =
            TRY(Require(reader.Peek<EFI_HII_PACKAGE_LIST_HEADER>(), EFI_VOLUME_CORRUPTED));
        const Bytes list =
            TRY(Require(reader.ReadBytes(header.PackageLength), EFI_VOLUME_CORRUPTED));
        TRY(DevicePathsOfPackageList(list).Status());
        TRY(Allocated(lists.Append(list)));
    } while (!reader.AtEnd());
    return lists;
}

} // namespace shell::driver1
