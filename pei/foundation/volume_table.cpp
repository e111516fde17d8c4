// How volumes come to be known.
#include "pei/foundation/volume_table.h"

#include "pei/foundation/depex.h"
#include "pei/foundation/ffs_ppi.h"
#include "pei/foundation/foundation.h"
#include "pei/lib/services.h"

namespace pei {

// A volume that waits for a PPI to read its format. The PPI database points to it, so each has a
// pool block of its own.
struct PENDING_FV_RECORD {
    EFI_PEI_NOTIFY_DESCRIPTOR Notify;
    EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI Announcement;
    bool Taken;
};

EFI_STATUS VolumeTable::Start(const void* bootVolume)
{
    static constexpr EFI_PEI_NOTIFY_DESCRIPTOR kAnnouncementNotifies[] = {
        {EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK, &gFirmwareVolumeInfoPpiGuid, OnFvInfoInstalled},
        DescribeNotify(gFirmwareVolumeInfo2PpiGuid, OnFvInfoInstalled),
    };
    for (const EFI_PEI_PPI_DESCRIPTOR& descriptor : kFfsPpiDescriptors)
        TRY(InvokeInstallPpi(descriptor));

    const auto* header = static_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(bootVolume);
    PEI_FV_RECORD record = {
        .FvHeader = header,
        .FvPpi = LocatePpi<EFI_PEI_FIRMWARE_VOLUME_PPI>(EFI_GUID{header->FileSystemGuid}),
    };
    if (record.FvPpi)
        TRY(record.FvPpi->ProcessVolume(record.FvPpi, header, header->FvLength, &record.FvHandle));
    TRY(fvTable_.Append(record));
    return InvokeNotifyPpi(kAnnouncementNotifies[0]);
}

void VolumeTable::ReinstallVolumePpis() const
{
    for (const EFI_PEI_PPI_DESCRIPTOR& descriptor : kFfsPpiDescriptors) {
        const EFI_PEI_PPI_DESCRIPTOR* old = InvokeLocatePpi(*descriptor.Guid);
        if (!old)
            continue;
        InvokeReInstallPpi(*old, descriptor);
        for (PEI_FV_RECORD& record : fvTable_) {
            if (record.FvPpi == old->Ppi)
                record.FvPpi = static_cast<const EFI_PEI_FIRMWARE_VOLUME_PPI*>(descriptor.Ppi);
        }
    }
}

EFI_STATUS VolumeTable::OnFvInfoInstalled(const EFI_PEI_SERVICES** services,
                                          const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor, void* ppi)
{
    const bool hasStatus = *descriptor->Guid == gFirmwareVolumeInfo2PpiGuid;
    EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI announcement = {};
    MoveBytes(&announcement, ppi, hasStatus ? sizeof(announcement) : sizeof(announcement.Info));

    VolumeTable& volumes = FoundationOf(services).Volumes;
    const auto* reader = LocatePpi<EFI_PEI_FIRMWARE_VOLUME_PPI>(announcement.Info.FvFormat);
    return reader ? volumes.AddVolume(*reader, announcement, hasStatus)
                  : volumes.AddPendingFv(announcement);
}

EFI_STATUS VolumeTable::AddPendingFv(const EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI& announcement)
{
    PoolPtr<PENDING_FV_RECORD> pending = TRY(Allocated(PoolNew<PENDING_FV_RECORD>()));
    pending->Announcement = announcement;
    pending->Notify = DescribeNotify(pending->Announcement.Info.FvFormat, OnFvFormatPpiInstalled);
    TRY(pendingFvTable_.Append(pending.get()));
    return InvokeNotifyPpi(pending.release()->Notify);
}

EFI_STATUS VolumeTable::OnFvFormatPpiInstalled(const EFI_PEI_SERVICES** services,
                                               const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor,
                                               void* ppi)
{
    PENDING_FV_RECORD& pending = RecordOf<&PENDING_FV_RECORD::Notify>(descriptor);
    if (std::exchange(pending.Taken, true))
        return EFI_SUCCESS;
    const auto& reader = *static_cast<const EFI_PEI_FIRMWARE_VOLUME_PPI*>(ppi);
    return FoundationOf(services).Volumes.AddVolume(reader, pending.Announcement, false);
}

EFI_STATUS VolumeTable::AddVolume(const EFI_PEI_FIRMWARE_VOLUME_PPI& reader,
                                  const EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI& announcement,
                                  bool updateStatus)
{
    const EFI_PEI_FIRMWARE_VOLUME_INFO_PPI& info = announcement.Info;
    PEI_FV_RECORD record = {
        .FvHeader = static_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(info.FvInfo),
        .FvPpi = &reader,
        .AuthenticationStatus = announcement.AuthenticationStatus,
        .Depth = depth_,
    };
    TRY(reader.ProcessVolume(&reader, info.FvInfo, info.FvInfoSize, &record.FvHandle));
    if (PEI_FV_RECORD* known = FvRecordByHandle(record.FvHandle)) {
        if (updateStatus)
            known->AuthenticationStatus = record.AuthenticationStatus;
        return EFI_SUCCESS;
    }
    TRY(fvTable_.Append(record));

    constexpr EFI_FV_FILETYPE kType = EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
    for (auto file = record.NextFile(kType); file; file = record.NextFile(kType, file)) {
        if (DepexSatisfied(file))
            ProcessFvImageFile(record, file);
    }
    return EFI_SUCCESS;
}

PEI_FV_RECORD* VolumeTable::FvRecordContaining(const void* address) const
{
    PEI_FV_RECORD* innermost = nullptr;
    for (PEI_FV_RECORD& record : fvTable_) {
        const uint64_t offset = AddressOf(address) - AddressOf(record.FvHeader);
        if (offset != 0 && offset < record.Span().size() &&
            (!innermost || record.FvHeader > innermost->FvHeader))
            innermost = &record;
    }
    return innermost && innermost->FvPpi ? innermost : nullptr;
}

PEI_FV_RECORD* VolumeTable::FvRecordByHandle(EFI_PEI_FV_HANDLE volume) const
{
    for (PEI_FV_RECORD& record : fvTable_) {
        if (record.FvHandle == volume && record.FvPpi)
            return &record;
    }
    return nullptr;
}

void VolumeTable::Rebase(const AddressMap& moved)
{
    fvTable_.Rebase(moved);
    for (PEI_FV_RECORD& record : fvTable_) {
        moved.Rebase(record.FvHeader);
        moved.Rebase(record.FvPpi);
        moved.Rebase(record.FvHandle);
        record.Peims = {moved.Translate(record.Peims.data()), record.Peims.size()};
        for (const PEIM_RECORD& peim : record.Peims)
            moved.Rebase(peim.FileHandle);
    }
    pendingFvTable_.Rebase(moved);
    for (PENDING_FV_RECORD*& pending : pendingFvTable_) {
        moved.Rebase(pending);
        moved.Rebase(pending->Announcement.Info.FvInfo);
    }
}

} // namespace pei
