#include "base/dxe/file_buffer.h"

#include "base/dxe/file.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/load_file.h"

namespace {

using Contents = Result<PoolArray<uint8_t>>;

Contents ReadFromVolume(DpView path)
{
    EFI_HANDLE handle = TRY(LocateDevice(gFirmwareVolume2ProtocolGuid, path));
    const EFI_GUID* name = TRY(Require(DpFvFileGuid(path), EFI_NOT_FOUND));
    auto* volume = ProtocolOn<EFI_FIRMWARE_VOLUME2_PROTOCOL>(handle);

    void* data = nullptr;
    size_t size = 0;
    uint32_t authentication = 0;
    if (IsError(volume->ReadSection(volume, name, EFI_SECTION_PE32, 0, &data, &size,
                                    &authentication))) {
        EFI_FV_FILETYPE type = {};
        EFI_FV_FILE_ATTRIBUTES attributes = {};
        TRY(volume->ReadFile(volume, name, &data, &size, &type, &attributes, &authentication));
    }
    return PoolArray<uint8_t>::Adopt(static_cast<uint8_t*>(data), size);
}

Contents ReadFromFileSystem(DpView path)
{
    const File file = TRY(OpenFileByDp(path));
    const PoolPtr<EFI_FILE_INFO> info = TRY(file.Info());
    TRY(Require(!(info->Attribute & EFI_FILE_DIRECTORY), EFI_NOT_FOUND));
    auto contents = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(info->FileSize)));
    const size_t size = TRY(file.Read(contents));
    TRY(Require(size == contents.Size(), EFI_END_OF_FILE));
    return contents;
}

Contents ReadFromLoader(const EFI_GUID& protocol, bool bootPolicy, DpView path)
{
    EFI_HANDLE handle = TRY(LocateDevice(protocol, path));
    auto* loader = ProtocolOn<EFI_LOAD_FILE_PROTOCOL>(handle, protocol);
    return FetchIntoPool([&](size_t* size, void* buffer) {
        return loader->LoadFile(loader, path, bootPolicy, size, buffer);
    });
}

} // namespace

Contents FileBufferFromDevicePath(bool bootPolicy, DpView path)
{
    Contents contents = ReadFromVolume(path);
    if (contents)
        return contents;

    // A file that is missing from a downloaded disk must not start the download again.
    if (DpView rest = path; LocateDevice(gSimpleFileSystemProtocolGuid, rest))
        return ReadFromFileSystem(path);

    if (!bootPolicy && (contents = ReadFromLoader(gLoadFile2ProtocolGuid, false, path)))
        return contents;
    return ReadFromLoader(gLoadFileProtocolGuid, bootPolicy, path);
}
