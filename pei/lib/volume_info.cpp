#include "pei/lib/volume_info.h"

#include "base/pool.h"
#include "pei/lib/services.h"

namespace {

// The second form of the PPI begins like the first, so one record serves both.
struct PUBLISHED_VOLUME {
    EFI_PEI_PPI_DESCRIPTOR Descriptor;
    EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI Ppi;
    EFI_GUID ParentFvName;
    EFI_GUID ParentFileName;
};

const EFI_GUID* KeepCopy(const EFI_GUID* name, EFI_GUID& copy)
{
    if (!name)
        return nullptr;
    copy = *name;
    return &copy;
}

EFI_STATUS PublishFvInfo(const EFI_GUID& ppiGuid, const VOLUME_ANNOUNCEMENT& announcement,
                         uint32_t authenticationStatus)
{
    PoolPtr<PUBLISHED_VOLUME> record = TRY(Allocated(PoolNew<PUBLISHED_VOLUME>()));
    PUBLISHED_VOLUME& published = *record.release();
    published.Descriptor = DescribePpi(ppiGuid, &published.Ppi);
    published.Ppi.Info = {
        .FvFormat = announcement.Format,
        .FvInfo = announcement.Volume.data(),
        .FvInfoSize = static_cast<uint32_t>(announcement.Volume.size()),
        .ParentFvName = KeepCopy(announcement.ParentFvName, published.ParentFvName),
        .ParentFileName = KeepCopy(announcement.ParentFileName, published.ParentFileName),
    };
    published.Ppi.AuthenticationStatus = authenticationStatus;
    return InvokeInstallPpi(published.Descriptor);
}

} // namespace

EFI_STATUS PublishFvInfoPpi(const VOLUME_ANNOUNCEMENT& announcement)
{
    return PublishFvInfo(gFirmwareVolumeInfoPpiGuid, announcement, 0);
}

EFI_STATUS PublishFvInfo2Ppi(const VOLUME_ANNOUNCEMENT& announcement, uint32_t authenticationStatus)
{
    return PublishFvInfo(gFirmwareVolumeInfo2PpiGuid, announcement, authenticationStatus);
}
