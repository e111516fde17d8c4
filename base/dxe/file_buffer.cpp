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

Contents ReadFromFileSystem(DpView path, uint64_t& wanted)
{
    const File file = TRY(OpenFileByDp(path));
    const PoolPtr<EFI_FILE_INFO> info = TRY(file.Info());
    TRY(Require(!(info->Attribute & EFI_FILE_DIRECTORY), EFI_NOT_FOUND));
    wanted = info->FileSize;
    auto contents = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(info->FileSize)));
    const size_t size = TRY(file.Read(contents));
    TRY(Require(size == contents.Size(), EFI_END_OF_FILE));
    return contents;
}

Contents ReadFromLoader(const EFI_GUID& protocol, bool bootPolicy, DpView path, uint64_t& wanted)
{
    EFI_HANDLE handle = TRY(LocateDevice(protocol, path));
    auto* loader = ProtocolOn<EFI_LOAD_FILE_PROTOCOL>(handle, protocol);
    return FetchIntoPool([&](size_t* size, void* buffer) {
        const EFI_STATUS status = loader->LoadFile(loader, path, bootPolicy, size, buffer);
        wanted = *size;
        return status;
    });
}

// Leaves the size of a file that it found in `wanted`.
Contents ReadFromAnySource(bool bootPolicy, DpView path, uint64_t& wanted)
{
    Contents contents = ReadFromVolume(path);
    if (contents)
        return contents;

    // A file that is missing from a downloaded disk must not start the download again.
    if (DpView rest = path; LocateDevice(gSimpleFileSystemProtocolGuid, rest))
        return ReadFromFileSystem(path, wanted);

    if (!bootPolicy && (contents = ReadFromLoader(gLoadFile2ProtocolGuid, false, path, wanted)))
        return contents;
    return ReadFromLoader(gLoadFileProtocolGuid, bootPolicy, path, wanted);
}

} // namespace

Contents FileBufferFromDevicePath(bool bootPolicy, DpView path, uint64_t* wanted)
{
    uint64_t size = 0;
    Contents contents = ReadFromAnySource(bootPolicy, path, size);
    if (wanted && contents.Status() == EFI_OUT_OF_RESOURCES)
        *wanted = size;
    return contents;
}
