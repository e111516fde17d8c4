#include "shell/commands/standard/driver1/form_transfer.h"

#include "base/dxe/compare.h"
#include "base/hii/packages.h"
#include "shell/commands/standard/driver1/package_file.h"
#include "shell/support/shell_file.h"
#include "uefi/protocol/hii_config_access.h"

namespace shell::driver1 {
namespace {

EFI_STATUS RequireHiiDatabase(const Call& call)
{
    if (HiiDatabase())
        return EFI_SUCCESS;
    return call.Fail(EFI_NOT_FOUND, Msg::ProtocolNotFound, u"EfiHiiDatabaseProtocol",
                     gHiiDatabaseProtocolGuid);
}

Result<EFI_HII_HANDLE> FindHiiHandleForDevicePath(DpView wanted)
{
    const auto candidates =
        TRY(FetchIntoPool<EFI_HII_HANDLE>([](size_t* size, EFI_HII_HANDLE* handles) {
            return HiiDatabase()->ListPackageLists(HiiDatabase(), EFI_HII_PACKAGE_DEVICE_PATH,
                                                   nullptr, size, handles);
        }));
    for (EFI_HII_HANDLE candidate : candidates) {
        const PoolArray<uint8_t> list = TRY(ExportPackageList(candidate));
        for (DpView path : DevicePathsOfPackageList(list.Span()).ValueOr({})) {
            if (CompareDevicePathsByText(path, wanted) == 0)
                return candidate;
        }
    }
    return EFI_NOT_FOUND;
}

Result<EFI_HII_HANDLE> FindHiiHandleForController(const Call& call, EFI_HANDLE handle)
{
    const DpView path = DpOfHandle(handle);
    const Result<EFI_HII_HANDLE> found = path ? FindHiiHandleForDevicePath(path) : EFI_NOT_FOUND;
    if (!found)
        return call.Fail(EFI_DEVICE_ERROR, Msg::WrongKindOfHandle, HandleToNumber(handle),
                         u"Device");
    return found;
}

EFI_STATUS UpdatePackageList(const Call& call, EFI_HII_HANDLE handle, Bytes list)
{
    const auto* header = reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data());
    const EFI_STATUS status = HiiDatabase()->UpdatePackageList(HiiDatabase(), handle, header);
    if (IsError(status))
        return call.Fail(EFI_DEVICE_ERROR, Msg::FunctionFailed, u"HiiDatabase->UpdatePackageList",
                         status);
    return EFI_SUCCESS;
}

EFI_STATUS UpdateOwnerOfPath(const Call& call, DpView path, Bytes list)
{
    const Result<EFI_HII_HANDLE> owner = FindHiiHandleForDevicePath(path);
    if (owner) {
        TRY(UpdatePackageList(call, *owner, list));
        Print(Msg::UpdatedFromFile,
              HandleToNumber(LocateDevice(gHiiConfigAccessProtocolGuid, path).ValueOr(nullptr)));
        return EFI_SUCCESS;
    }
    const WideString text = DpToText(path, true, true);
    if (!text || owner.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    Print(Msg::PathSkipped, text);
    return EFI_SUCCESS;
}

EFI_STATUS UpdateByDevicePaths(const Call& call, std::span<const Bytes> lists)
{
    for (Bytes list : lists) {
        const Array<DpView> paths = TRY(DevicePathsOfPackageList(list));
        for (DpView path : paths)
            TRY(UpdateOwnerOfPath(call, path, list));
    }
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS ExportConfigToFile(const Call& call, EFI_HANDLE driver, const char16_t* fileName)
{
    TRY(RequireHiiDatabase(call));
    EFI_HII_HANDLE owner = TRY(FindHiiHandleForController(call, driver));
    const Result<PoolArray<uint8_t>> list = ExportPackageList(owner);
    if (!list)
        return call.Fail(list.Status() == EFI_OUT_OF_RESOURCES ? list.Status() : EFI_DEVICE_ERROR,
                         Msg::OutOfMemory);

    Result<ShellFile> file = OpenFileByPathName(fileName, kFileCreate);
    if (!file)
        return call.Fail(EFI_DEVICE_ERROR, Msg::CannotOpenFile, fileName);
    if (IsError(LibWriteFile(*file, list->Span())) || IsError(LibFlushFile(*file))) {
        file->Delete();
        return call.Fail(EFI_DEVICE_ERROR, Msg::WriteError, fileName);
    }
    Print(Msg::OperationComplete);
    return EFI_SUCCESS;
}

EFI_STATUS ImportConfigFromFile(const Call& call, EFI_HANDLE driver, const char16_t* fileName)
{
    const Result<ShellFile> file = OpenFileByPathName(fileName);
    if (!file)
        return call.Fail(EFI_DEVICE_ERROR, Msg::CannotOpenFile, fileName);
    TRY(RequireHiiDatabase(call));
    const Result<PoolArray<uint8_t>> contents = ReadWholeFile(*file);
    const Result<Array<Bytes>> lists =
        contents ? SplitPackageLists(contents->Span()) : contents.Status();
    if (lists.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!lists)
        return call.Fail(EFI_DEVICE_ERROR, Msg::ReadError, fileName);

    if (driver) {
        EFI_HII_HANDLE owner = TRY(FindHiiHandleForController(call, driver));
        TRY(UpdatePackageList(call, owner, (*lists)[0]));
    } else {
        TRY(UpdateByDevicePaths(call, lists->Span()));
    }
    Print(Msg::OperationComplete);
    return EFI_SUCCESS;
}

} // namespace shell::driver1
