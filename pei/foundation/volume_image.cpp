// Volumes that lie in files of other volumes.
#include "base/firmware_volume.h"
#include "base/scope.h"
#include "pei/foundation/authentication.h"
#include "pei/foundation/foundation.h"
#include "pei/lib/hob_builder.h"
#include "pei/lib/pages.h"
#include "pei/lib/volume_info.h"

namespace pei {
namespace {

// Each level of nesting is a level of recursion, on a small stack.
constexpr uint8_t kMaxVolumeDepth = 8;

bool WasProcessed(const EFI_GUID& fileName)
{
    for (const EFI_HOB_FIRMWARE_VOLUME2& hob : HobsOf<EFI_HOB_FIRMWARE_VOLUME2>()) {
        if (hob.FileName == fileName)
            return true;
    }
    return false;
}

Result<PEI_SECTION> FindVolumeSection(const PEI_FV_RECORD& parent, EFI_PEI_FILE_HANDLE file,
                                      size_t instance)
{
    constexpr EFI_SECTION_TYPE kType = EFI_SECTION_FIRMWARE_VOLUME_IMAGE;
    if (parent.KnowsAuthentication())
        return InvokeFindSectionData3(kType, instance, file);
    if (instance != 0)
        return EFI_NOT_FOUND;
    const Bytes data = TRY(InvokeFindSectionData(kType, file));
    return PEI_SECTION{.Data = data};
}

// The volume itself when it lies as its header demands, or else a copy that does.
Result<FirmwareVolume> AlignVolume(const FirmwareVolume& volume)
{
    const Bytes whole = volume.Span();
    if (IsAligned(AddressOf(whole.data()), volume.Alignment()))
        return volume;

    void* pages = TRY(Allocated(AlignedPagesAlloc(PagesFor(whole.size()), volume.Alignment())));
    const MutableBytes copy = MutableBytesAt(pages, whole.size());
    const size_t used = CopyBytes(copy, whole.first(volume.UsedSize().value_or(whole.size())));
    FillBytes(copy.data() + used, copy.size() - used, volume.EraseByte());
    return FirmwareVolume::At(pages);
}

EFI_STATUS PublishInnerVolume(const PEI_FV_RECORD& parent, EFI_PEI_FILE_HANDLE file,
                              const EFI_GUID& fileName, size_t instance)
{
    const PEI_SECTION section = TRY(FindVolumeSection(parent, file, instance));
    const uint32_t authentication = section.AuthenticationStatus;
    TRY(CheckPeimAuthentication(authentication, parent.FvHandle, file));
    const FirmwareVolume packed =
        TRY(Require(FirmwareVolume::In(section.Data), EFI_VOLUME_CORRUPTED));
    const FirmwareVolume volume = TRY(AlignVolume(packed));

    EFI_FV_INFO parentInfo = {};
    parent.FvPpi->GetVolumeInfo(parent.FvPpi, parent.FvHandle, &parentInfo);
    const VOLUME_ANNOUNCEMENT announcement = {
        .Volume = volume.Span(),
        .Format = volume.Header().FileSystemGuid,
        .ParentFvName = &parentInfo.FvName,
        .ParentFileName = &fileName,
    };
    TRY(PublishFvInfo2Ppi(announcement, authentication));
    TRY(PublishFvInfoPpi(announcement));

    const EFI_PHYSICAL_ADDRESS base = AddressOf(announcement.Volume.data());
    const uint64_t length = announcement.Volume.size();
    TRY(AddFvHob(base, length));
    TRY(AddFv2Hob(base, length, parentInfo.FvName, fileName));
    return AddFv3Hob(base, length, authentication, true, parentInfo.FvName, fileName);
}

} // namespace

EFI_STATUS VolumeTable::ProcessFvImageFile(PEI_FV_RECORD parent, EFI_PEI_FILE_HANDLE file)
{
    const EFI_FV_FILE_INFO info = TRY(InvokeGetFileInfo(file));
    if (WasProcessed(info.FileName))
        return EFI_SUCCESS;
    if (parent.Depth == kMaxVolumeDepth)
        return EFI_VOLUME_CORRUPTED;

    const ScopedValue inside(depth_, parent.Depth + 1);
    for (size_t instance = 0;; instance++) {
        const EFI_STATUS status = PublishInnerVolume(parent, file, info.FileName, instance);
        if (IsError(status))
            return instance == 0 ? status : EFI_SUCCESS;
    }
}

} // namespace pei
