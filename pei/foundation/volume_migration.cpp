#include "pei/foundation/volume_migration.h"

#include "pei/foundation/image_loader.h"
#include "pei/foundation/status_codes.h"
#include "pei/lib/hob_builder.h"
#include "pei/lib/stop_boot.h"

namespace pei {
namespace {

bool IsInPermanentMemory(const Heap& memory, Bytes volume)
{
    return FitsWithin(AddressOf(volume.data()) - memory.MemoryBegin, volume.size(),
                      memory.MemoryLength);
}

// The volume's migration flags; nothing when it is to stay where it is.
std::optional<uint32_t> MigrationFlagsOf(const Heap& memory, Bytes volume)
{
    if (IsInPermanentMemory(memory, volume))
        return std::nullopt;
    ByteReader hob(GuidHobData(FindFirstGuidHob(gFvMigrationControlGuid)));
    const auto control = hob.Read<FV_MIGRATION_CONTROL>();
    if (!control || control->MigrateAll == 1)
        return FV_MIGRATION_CONTROL::kKeepRawCopy;

    for (uint32_t i = 0; i < control->EntryCount && !hob.AtEnd(); i++) {
        const auto entry = hob.Read<FV_MIGRATION_CONTROL::ENTRY>();
        if (entry && entry->FvBase == AddressOf(volume.data()))
            return entry->Flags;
    }
    return std::nullopt;
}

EFI_PHYSICAL_ADDRESS CopyVolume(Bytes volume)
{
    void* copy = AllocatePagesOfType(EfiBootServicesCode, PagesFor(volume.size()));
    if (!copy)
        StopBoot(kFoundationOutOfResources);
    return AddressOf(MoveBytes(copy, volume.data(), volume.size()));
}

void MigrateVolume(PEI_FOUNDATION_DATA& data, Bytes volume, uint32_t flags)
{
    const EFI_PHYSICAL_ADDRESS copy = CopyVolume(volume);
    const bool keepRawCopy = (flags & FV_MIGRATION_CONTROL::kKeepRawCopy) != 0;
    const MIGRATED_FV_RECORD record = {
        .SourceBase = static_cast<uint32_t>(AddressOf(volume.data())),
        .MigratedBase = static_cast<uint32_t>(copy),
        .Size = static_cast<uint32_t>(volume.size()),
        .RawCopyBase = static_cast<uint32_t>(keepRawCopy ? CopyVolume(volume) : 0),
    };
    if (!AddGuidHobWithData(gMigratedFvRecordGuid, BytesOf(record)))
        StopBoot(kFoundationOutOfResources);

    // The images are relocated before the pointers into them are followed; the other way round,
    // a descriptor's fields would move twice. One that cannot be relocated here still loads later.
    AddressMap moved;
    moved.Add(volume, copy);
    data.Volumes.Rebase(moved);
    for (size_t i = 0; i < data.Volumes.Count(); i++) {
        for (const PEIM_RECORD& peim : data.Volumes[i].Peims) {
            if (AddressOf(peim.FileHandle) - copy < volume.size())
                RelocateMovedImage(peim.FileHandle);
        }
    }
    data.Rebase(moved);
}

// What still points into the image that SEC entered goes to the running copy instead.
void RebaseFoundationPpiPointers(PEI_FOUNDATION_DATA& data, const void* shadow)
{
    const Result<PEI_SECTION> original =
        FindPeImageSection(FoundationVolume(data.Volumes).NextFile(EFI_FV_FILETYPE_PEI_CORE));
    if (!original || !shadow)
        return;
    AddressMap moved;
    moved.Add(original->Data, AddressOf(shadow));
    data.Rebase(moved);
}

} // namespace

const PEI_FV_RECORD& FoundationVolume(const VolumeTable& volumes)
{
    const auto* location = LocatePpi<EFI_PEI_CORE_FV_LOCATION_PPI>();
    const PEI_FV_RECORD* named =
        location ? volumes.FvRecordByHandle(location->PeiCoreFvLocation) : nullptr;
    return named ? *named : volumes[0];
}

void MigrateEarlyVolumes(PEI_FOUNDATION_DATA& data)
{
    for (size_t i = 0; i < data.Volumes.Count(); i++) {
        const PEI_FV_RECORD& volume = data.Volumes[i];
        const uint32_t flags = MigrationFlagsOf(data.Memory, volume.Span()).value_or(0);
        if ((flags & FV_MIGRATION_CONTROL::kMigrateEarly) != 0 &&
            &volume != &FoundationVolume(data.Volumes))
            MigrateVolume(data, volume.Span(), flags);
    }
}

void MigrateRemainingVolumes(PEI_FOUNDATION_DATA& data, const void* shadow)
{
    RebaseFoundationPpiPointers(data, shadow);
    for (size_t i = 0; i < data.Volumes.Count(); i++) {
        const Bytes volume = data.Volumes[i].Span();
        if (const std::optional<uint32_t> flags = MigrationFlagsOf(data.Memory, volume))
            MigrateVolume(data, volume, *flags);
    }
    static constexpr EFI_PEI_PPI_DESCRIPTOR kMarker = DescribePpi(gMemoryMigrationMarkerGuid);
    InvokeInstallPpi(kMarker);
}

} // namespace pei
