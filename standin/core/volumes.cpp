#include "standin/core/volumes.h"

#include "base/checksum.h"
#include "base/dxe/protocol.h"
#include "base/firmware_volume.h"
#include "base/hob.h"
#include "base/list.h"
#include "standin/core/images.h"
#include "uefi/protocol/firmware_volume2.h"

namespace standin::core {
namespace {

struct [[gnu::packed]] VOLUME_PATH {
    MEMMAP_DEVICE_PATH Memory;
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
};

struct [[gnu::packed]] FILE_PATH {
    MEMMAP_DEVICE_PATH Memory;
    FV_FILE_DEVICE_PATH File;
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
};

// Into the caller's buffer or, if that is null, into a new one.
EFI_STATUS HandOver(Bytes data, void** buffer, size_t* size)
{
    const size_t room = std::exchange(*size, data.size());
    if (!*buffer) {
        *buffer = TRY(Allocated(PoolDup(data.size(), data.data())));
        return EFI_SUCCESS;
    }
    return CopyBytes(MutableBytesAt(*buffer, room), data) < data.size() ? EFI_WARN_BUFFER_TOO_SMALL
                                                                        : EFI_SUCCESS;
}

WideView NameOf(const FFS_FILE& file)
{
    return TextIn<char16_t>(FindFileSection(file, EFI_SECTION_USER_INTERFACE).value_or(Bytes()));
}

struct VOLUME {
    FirmwareVolume Contents;
    VOLUME_PATH Path;
    LINK_NODE Link = {};
    const void* LastDispatched = nullptr;

    EFI_FIRMWARE_VOLUME2_PROTOCOL Protocol = {
        .GetVolumeAttributes = Unsupported,
        .SetVolumeAttributes = Unsupported,
        .ReadFile = Forward<&VOLUME::Protocol, &VOLUME::ReadFile>,
        .ReadSection = Forward<&VOLUME::Protocol, &VOLUME::ReadSection>,
        .WriteFile = Unsupported,
        .GetNextFile = Unsupported,
        .GetInfo = Unsupported,
        .SetInfo = Unsupported,
    };

    EFI_STATUS ReadFile(const EFI_GUID* name, void** buffer, size_t* size, EFI_FV_FILETYPE* type,
                        EFI_FV_FILE_ATTRIBUTES* attributes, uint32_t* authentication) const
    {
        TRY(Require(name && size && type && attributes && authentication, EFI_INVALID_PARAMETER));
        const FFS_FILE file = TRY(Require(Contents.FindFile(*name), EFI_NOT_FOUND));
        *type = file.Type();
        *attributes = Contents.AttributesOf(file);
        *authentication = 0;
        if (buffer)
            return HandOver(file.Data, buffer, size);
        *size = file.Data.size();
        return EFI_SUCCESS;
    }

    EFI_STATUS ReadSection(const EFI_GUID* name, EFI_SECTION_TYPE type, size_t instance,
                           void** buffer, size_t* size, uint32_t* authentication) const
    {
        TRY(Require(name && buffer && size && authentication, EFI_INVALID_PARAMETER));
        const FFS_FILE file = TRY(Require(Contents.FindFile(*name), EFI_NOT_FOUND));
        const Bytes data = TRY(Require(FindFileSection(file, type, instance), EFI_NOT_FOUND));
        *authentication = 0;
        return HandOver(data, buffer, size);
    }

    Result<EFI_HANDLE> Load(const FFS_FILE& file) const
    {
        const Bytes image = TRY(Require(FindFileSection(file, EFI_SECTION_PE32), EFI_NOT_FOUND));
        const FILE_PATH path = {Path.Memory, {DpHeaderOf<FV_FILE_DEVICE_PATH>(), file.Name()}};
        return LoadImageFrom(image, &path.Memory.Header, gImageHandle);
    }
};

constinit OwningList<&VOLUME::Link> gVolumes;

} // namespace

EFI_STATUS PublishVolumes()
{
    for (const auto& hob : HobsOf<EFI_HOB_FIRMWARE_VOLUME>()) {
        const auto contents = FirmwareVolume::In(BytesAt(PointerTo(hob.BaseAddress), hob.Length));
        if (!contents)
            continue;
        const VOLUME_PATH path = {{DpHeaderOf<MEMMAP_DEVICE_PATH>(), EfiMemoryMappedIO,
                                   hob.BaseAddress, hob.BaseAddress + hob.Length - 1}};
        PoolPtr<VOLUME> volume = TRY(Allocated(PoolNew<VOLUME>(*contents, path)));
        // A volume that was announced twice is refused for its path.
        if (EFI_HANDLE handle = nullptr;
            !IsError(InstallProtocols(handle, {&volume->Path.Memory.Header, &volume->Protocol})))
            gVolumes.InsertBack(std::move(volume));
    }
    return EFI_SUCCESS;
}

EFI_STATUS DispatchDrivers(FunctionRef<bool(WideView name)> wanted)
{
    EFI_STATUS status = EFI_NOT_FOUND;
    for (VOLUME& volume : gVolumes) {
        while (const auto file =
                   volume.Contents.NextFileOfType(EFI_FV_FILETYPE_DRIVER, volume.LastDispatched)) {
            volume.LastDispatched = file->Header;
            if (!wanted(NameOf(*file)))
                continue;
            if (const Result<EFI_HANDLE> image = volume.Load(*file))
                StartImage(*image, nullptr, nullptr);
            status = EFI_SUCCESS;
        }
    }
    // Drivers have filled in the consoles.
    UpdateTableCrc(gSystemTable->Hdr);
    return status;
}

EFI_STATUS Dispatch()
{
    return DispatchDrivers([](WideView) { return true; });
}

Result<EFI_HANDLE> LoadFromVolume(WideView name)
{
    for (const VOLUME& volume : gVolumes) {
        for (auto file = volume.Contents.NextFile(); file;
             file = volume.Contents.NextFile(file->Header)) {
            if (NameOf(*file) == name)
                return volume.Load(*file);
        }
    }
    return EFI_NOT_FOUND;
}

} // namespace standin::core
