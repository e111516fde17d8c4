// The firmware volumes that the foundation knows, and the services that reach into them.
#pragma once

#include "pei/foundation/table.h"
#include "uefi/ppi/firmware_volume.h"

namespace pei {

enum class PEIM_STATE : uint8_t { NotDispatched, Dispatched, RegisteredForShadow, Shadowed };

struct PEIM_RECORD {
    EFI_PEI_FILE_HANDLE FileHandle;
    PEIM_STATE State;
};

struct PEI_FV_RECORD {
    const EFI_FIRMWARE_VOLUME_HEADER* FvHeader;
    const EFI_PEI_FIRMWARE_VOLUME_PPI* FvPpi; // null for a boot volume of an unknown format
    EFI_PEI_FV_HANDLE FvHandle;
    uint32_t AuthenticationStatus;
    uint8_t Depth; // how many volumes lie around it

    // The dispatcher's: the volume's PEIMs and volume images, in the order they are tried.
    bool Scanned;
    std::span<PEIM_RECORD> Peims;

    Bytes Span() const { return BytesAt(FvHeader, FvHeader->FvLength); }

    // Whether FvPpi has GetFileInfo2 and FindSectionByType2.
    bool KnowsAuthentication() const
    {
        return FvPpi->Signature == EFI_PEI_FIRMWARE_VOLUME_PPI_SIGNATURE &&
               FvPpi->Revision == EFI_PEI_FIRMWARE_VOLUME_PPI_REVISION;
    }

    // Null when there is no more.
    EFI_PEI_FILE_HANDLE NextFile(EFI_FV_FILETYPE type, EFI_PEI_FILE_HANDLE file = nullptr) const
    {
        return FvPpi && !IsError(FvPpi->FindFileByType(FvPpi, type, FvHandle, &file)) ? file
                                                                                      : nullptr;
    }
};

struct PENDING_FV_RECORD;

// Records stay in the order they came, and none is ever removed.
class VolumeTable {
public:
    // Installs the foundation's volume PPIs, records the boot volume and listens for more.
    EFI_STATUS Start(const void* bootVolume);

    // Replaces those PPIs by the running image's, which may be a new copy.
    void ReinstallVolumePpis() const;

    // Records the volumes in a firmware-volume-image file.
    EFI_STATUS ProcessFvImageFile(PEI_FV_RECORD parent, EFI_PEI_FILE_HANDLE file);

    size_t Count() const { return fvTable_.Count(); }
    PEI_FV_RECORD& operator[](size_t index) const { return fvTable_[index]; }
    PEI_FV_RECORD* begin() const { return fvTable_.begin(); }
    PEI_FV_RECORD* end() const { return fvTable_.end(); }

    // Null unless there is such a volume and a PPI to read it. The first gives the innermost.
    PEI_FV_RECORD* FvRecordContaining(const void* address) const;
    PEI_FV_RECORD* FvRecordByHandle(EFI_PEI_FV_HANDLE volume) const;

    void Rebase(const AddressMap& moved);

    EFI_STATUS FfsFindNextVolume(size_t instance, EFI_PEI_FV_HANDLE* volume) const;
    EFI_STATUS FfsFindNextFile(EFI_FV_FILETYPE type, EFI_PEI_FV_HANDLE volume,
                               EFI_PEI_FILE_HANDLE* file) const;
    EFI_STATUS FfsFindSectionData(EFI_SECTION_TYPE type, EFI_PEI_FILE_HANDLE file,
                                  const void** data) const;
    EFI_STATUS FindSectionData3(EFI_SECTION_TYPE type, size_t instance, EFI_PEI_FILE_HANDLE file,
                                const void** data, uint32_t* authenticationStatus) const;
    EFI_STATUS FfsFindFileByName(const EFI_GUID* name, EFI_PEI_FV_HANDLE volume,
                                 EFI_PEI_FILE_HANDLE* file) const;
    EFI_STATUS FfsGetFileInfo(EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO* info) const;
    EFI_STATUS FfsGetFileInfo2(EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO2* info) const;
    EFI_STATUS FfsGetVolumeInfo(EFI_PEI_FV_HANDLE volume, EFI_FV_INFO* info) const;

private:
    static EFI_STATUS OnFvInfoInstalled(const EFI_PEI_SERVICES** services,
                                        const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor, void* ppi);
    static EFI_STATUS OnFvFormatPpiInstalled(const EFI_PEI_SERVICES** services,
                                             const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor,
                                             void* ppi);
    EFI_STATUS AddPendingFv(const EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI& announcement);
    EFI_STATUS AddVolume(const EFI_PEI_FIRMWARE_VOLUME_PPI& reader,
                         const EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI& announcement, bool updateStatus);

    Table<PEI_FV_RECORD, 8> fvTable_;
    Table<PENDING_FV_RECORD*, 8> pendingFvTable_;
    uint8_t depth_ = 0; // of a volume that is announced now
};

} // namespace pei
