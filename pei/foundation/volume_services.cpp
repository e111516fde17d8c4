// The PEI services for volumes, files and sections: each asks the PPI of the volume concerned.
#include "pei/foundation/volume_table.h"

namespace pei {

EFI_STATUS VolumeTable::FfsFindNextVolume(size_t instance, EFI_PEI_FV_HANDLE* volume) const
{
    if (!volume)
        return EFI_INVALID_PARAMETER;
    *volume = instance < Count() ? fvTable_[instance].FvHandle : nullptr;
    return Require(instance < Count(), EFI_NOT_FOUND);
}

EFI_STATUS VolumeTable::FfsFindNextFile(EFI_FV_FILETYPE type, EFI_PEI_FV_HANDLE volume,
                                        EFI_PEI_FILE_HANDLE* file) const
{
    const PEI_FV_RECORD* record = TRY(Require(FvRecordByHandle(volume), EFI_NOT_FOUND));
    return record->FvPpi->FindFileByType(record->FvPpi, type, volume, file);
}

EFI_STATUS VolumeTable::FfsFindSectionData(EFI_SECTION_TYPE type, EFI_PEI_FILE_HANDLE file,
                                           const void** data) const
{
    const PEI_FV_RECORD* record = TRY(Require(FvRecordContaining(file), EFI_NOT_FOUND));
    return record->FvPpi->FindSectionByType(record->FvPpi, type, file, data);
}

EFI_STATUS VolumeTable::FindSectionData3(EFI_SECTION_TYPE type, size_t instance,
                                         EFI_PEI_FILE_HANDLE file, const void** data,
                                         uint32_t* authenticationStatus) const
{
    const PEI_FV_RECORD* record = TRY(Require(FvRecordContaining(file), EFI_NOT_FOUND));
    if (!record->KnowsAuthentication())
        return EFI_UNSUPPORTED;
    return record->FvPpi->FindSectionByType2(record->FvPpi, type, instance, file, data,
                                             authenticationStatus);
}

EFI_STATUS VolumeTable::FfsFindFileByName(const EFI_GUID* name, EFI_PEI_FV_HANDLE volume,
                                          EFI_PEI_FILE_HANDLE* file) const
{
    if (!name || !volume || !file)
        return EFI_INVALID_PARAMETER;
    const PEI_FV_RECORD* record = TRY(Require(FvRecordByHandle(volume), EFI_NOT_FOUND));
    return record->FvPpi->FindFileByName(record->FvPpi, name, &volume, file);
}

EFI_STATUS VolumeTable::FfsGetFileInfo(EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO* info) const
{
    const PEI_FV_RECORD* record = FvRecordContaining(file);
    if (!record || !info)
        return EFI_INVALID_PARAMETER;
    return record->FvPpi->GetFileInfo(record->FvPpi, file, info);
}

EFI_STATUS VolumeTable::FfsGetFileInfo2(EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO2* info) const
{
    const PEI_FV_RECORD* record = FvRecordContaining(file);
    if (!record || !info)
        return EFI_INVALID_PARAMETER;
    if (!record->KnowsAuthentication())
        return EFI_UNSUPPORTED;
    return record->FvPpi->GetFileInfo2(record->FvPpi, file, info);
}

EFI_STATUS VolumeTable::FfsGetVolumeInfo(EFI_PEI_FV_HANDLE volume, EFI_FV_INFO* info) const
{
    const PEI_FV_RECORD* record = FvRecordByHandle(volume);
    if (!record || !info)
        return EFI_INVALID_PARAMETER;
    return record->FvPpi->GetVolumeInfo(record->FvPpi, volume, info);
}

} // namespace pei
