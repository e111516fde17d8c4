#include "pei/foundation/ffs_ppi.h"

#include "base/firmware_volume.h"
#include "pei/foundation/foundation.h"

namespace pei {
namespace {

using SELF = EFI_PEI_FIRMWARE_VOLUME_PPI::SELF;

struct FV_PPI_RECORD {
    Signed<Signature("PFWV")> Signature;
    bool IsFfs3;
    EFI_PEI_FIRMWARE_VOLUME_PPI Ppi;
};

bool ReadsFfs3(SELF self)
{
    return RecordOf<&FV_PPI_RECORD::Ppi>(self).IsFfs3;
}

struct OPEN_FILE : FFS_FILE {
    FirmwareVolume Volume;
    uint32_t AuthenticationStatus;
};

std::optional<OPEN_FILE> OpenFile(SELF self, EFI_PEI_FILE_HANDLE handle)
{
    const PEI_FV_RECORD* record = Foundation().Volumes.FvRecordContaining(handle);
    if (!record)
        return std::nullopt;
    const FirmwareVolume volume = FirmwareVolume::At(record->FvHeader);
    const std::optional<FFS_FILE> file = volume.FileAt(handle);
    if (!file || (file->IsLarge() && !ReadsFfs3(self)))
        return std::nullopt;
    return OPEN_FILE{*file, volume, record->AuthenticationStatus};
}

bool Matches(const FFS_FILE& file, EFI_FV_FILETYPE type)
{
    if (type != kPeimDispatchFileType)
        return file.Matches(type);
    return file.Type() == EFI_FV_FILETYPE_PEIM ||
           file.Type() == EFI_FV_FILETYPE_COMBINED_PEIM_DRIVER ||
           file.Type() == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
}

EFI_STATUS Deliver(const std::optional<FFS_FILE>& found, EFI_PEI_FILE_HANDLE& file)
{
    file = found ? found->Header : nullptr;
    return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS ProcessVolume(SELF /*self*/, const void* buffer, size_t /*size*/,
                         EFI_PEI_FV_HANDLE* volume)
{
    if (!buffer)
        return EFI_VOLUME_CORRUPTED;
    *volume = buffer;
    return EFI_SUCCESS;
}

EFI_STATUS FindFileByType(SELF /*self*/, EFI_FV_FILETYPE type, EFI_PEI_FV_HANDLE handle,
                          EFI_PEI_FILE_HANDLE* file)
{
    if (!handle || !file)
        return EFI_INVALID_PARAMETER;
    const FirmwareVolume volume = FirmwareVolume::At(handle);
    std::optional<FFS_FILE> found = volume.NextFile(*file);
    while (found && !Matches(*found, type))
        found = volume.NextFile(found->Header);
    return Deliver(found, *file);
}

EFI_STATUS FindFileByName(SELF self, const EFI_GUID* name, EFI_PEI_FV_HANDLE* volume,
                          EFI_PEI_FILE_HANDLE* file)
{
    if (!name || !volume || !file)
        return EFI_INVALID_PARAMETER;
    if (*volume)
        return Deliver(FirmwareVolume::At(*volume).FindFile(*name), *file);

    for (const PEI_FV_RECORD& record : Foundation().Volumes) {
        EFI_PEI_FV_HANDLE candidate = record.FvHandle;
        if (candidate && !IsError(FindFileByName(self, name, &candidate, file))) {
            *volume = candidate;
            return EFI_SUCCESS;
        }
    }
    return EFI_NOT_FOUND;
}

template <typename INFO>
EFI_STATUS GetFileInfo(SELF self, EFI_PEI_FILE_HANDLE handle, INFO* info)
{
    const std::optional<OPEN_FILE> file = OpenFile(self, handle);
    if (!file || !info)
        return EFI_INVALID_PARAMETER;
    *info = {
        .FileName = file->Name(),
        .FileType = file->Type(),
        .FileAttributes = file->Volume.AttributesOf(*file),
        .Buffer = file->Data.data(),
        .BufferSize = static_cast<uint32_t>(file->Data.size()),
    };
    if constexpr (std::is_same_v<INFO, EFI_FV_FILE_INFO2>)
        info->AuthenticationStatus = file->AuthenticationStatus;
    return EFI_SUCCESS;
}

EFI_STATUS GetVolumeInfo(SELF /*self*/, EFI_PEI_FV_HANDLE handle, EFI_FV_INFO* info)
{
    const FirmwareVolume volume = FirmwareVolume::At(handle);
    if (!handle || !info || volume.Header().Signature != EFI_FVH_SIGNATURE)
        return EFI_INVALID_PARAMETER;
    *info = {
        .FvAttributes = volume.Header().Attributes,
        .FvFormat = volume.Header().FileSystemGuid,
        .FvName = volume.Name(),
        .FvStart = handle,
        .FvSize = volume.Span().size(),
    };
    return EFI_SUCCESS;
}

EFI_STATUS FindSectionByType2(SELF self, EFI_SECTION_TYPE type, size_t instance,
                              EFI_PEI_FILE_HANDLE handle, const void** data,
                              uint32_t* authenticationStatus)
{
    const std::optional<OPEN_FILE> file = OpenFile(self, handle);
    if (!file || !data)
        return EFI_NOT_FOUND;
    SectionSearch search(Foundation().SectionCache, type, instance, ReadsFfs3(self));
    const std::optional<PEI_SECTION> section = search.ProcessSection(file->Data);
    *data = section ? section->Data.data() : nullptr;
    if (!section)
        return EFI_NOT_FOUND;
    if (authenticationStatus)
        *authenticationStatus = file->AuthenticationStatus | section->AuthenticationStatus;
    return EFI_SUCCESS;
}

EFI_STATUS FindSectionByType(SELF self, EFI_SECTION_TYPE type, EFI_PEI_FILE_HANDLE file,
                             const void** data)
{
    return FindSectionByType2(self, type, 0, file, data, nullptr);
}

constexpr EFI_PEI_FIRMWARE_VOLUME_PPI kFfsPpi = {
    .ProcessVolume = ProcessVolume,
    .FindFileByType = FindFileByType,
    .FindFileByName = FindFileByName,
    .GetFileInfo = GetFileInfo,
    .GetVolumeInfo = GetVolumeInfo,
    .FindSectionByType = FindSectionByType,
    .GetFileInfo2 = GetFileInfo,
    .FindSectionByType2 = FindSectionByType2,
    .Signature = EFI_PEI_FIRMWARE_VOLUME_PPI_SIGNATURE,
    .Revision = EFI_PEI_FIRMWARE_VOLUME_PPI_REVISION,
};

constexpr FV_PPI_RECORD kFfs2 = {.IsFfs3 = false, .Ppi = kFfsPpi};
constexpr FV_PPI_RECORD kFfs3 = {.IsFfs3 = true, .Ppi = kFfsPpi};

} // namespace

constexpr EFI_PEI_PPI_DESCRIPTOR kFfsPpiDescriptors[] = {
    DescribePpi(gFirmwareFileSystem2Guid, &kFfs2.Ppi),
    DescribePpi(gFirmwareFileSystem3Guid, &kFfs3.Ppi),
};

} // namespace pei
