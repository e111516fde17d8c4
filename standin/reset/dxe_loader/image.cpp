// DxeLoader ends the PEI phase: it starts the DXE core or, on a wake, the resume.
#include "base/image.h"
#include "base/status_code.h"
#include "pei/lib/peim_entry.h"
#include "standin/reset/dxe_loader/environment.h"
#include "uefi/ppi/dxe_ipl.h"
#include "uefi/ppi/load_file.h"
#include "uefi/ppi/milestones.h"
#include "uefi/ppi/s3_resume2.h"

namespace standin::dxe_loader {
namespace {

constexpr uint32_t kHandOffToNextPhase = 0x03021001;

constexpr auto kEndOfPei = DescribePpi(gEndOfPeiPhasePpiGuid);

Result<EFI_PEI_FILE_HANDLE> FindDxeCore()
{
    for (size_t instance = 0;; instance++) {
        const EFI_PEI_FV_HANDLE volume = TRY(InvokeFindNextVolume(instance));
        if (auto file = InvokeFindNextFile(EFI_FV_FILETYPE_DXE_CORE, volume))
            return file;
    }
}

// Gives the entry point.
Result<uint64_t> LoadDxeCore()
{
    const EFI_PEI_FILE_HANDLE file = TRY(FindDxeCore());
    const auto* loader = TRY(Require(LocatePpi<EFI_PEI_LOAD_FILE_PPI>(), EFI_NOT_FOUND));
    uint64_t base = 0;
    uint64_t size = 0;
    uint64_t entryPoint = 0;
    uint32_t authentication = 0;
    TRY(loader->LoadFile(loader, file, &base, &size, &entryPoint, &authentication));
    return entryPoint;
}

[[noreturn]] void Resume()
{
    if (auto* resume = LocatePpi<EFI_PEI_S3_RESUME2_PPI>())
        resume->S3RestoreConfig2(resume);
    Fatal("cannot resume");
}

EFI_STATUS Entry(const EFI_DXE_IPL_PPI*, const EFI_PEI_SERVICES**, void* hobList)
{
    if (InvokeGetBootMode() == BOOT_ON_S3_RESUME)
        Resume();

    const Result<uint64_t> entryPoint = LoadDxeCore();
    if (!entryPoint)
        Fatal("cannot load the DXE core");
    const Result<DXE_ENVIRONMENT> environment = BuildEnvironment();
    if (!environment || IsError(InvokeInstallPpi(kEndOfPei)))
        Fatal("too little memory for the DXE phase");

    ReportStatus(EFI_PROGRESS_CODE, kHandOffToNextPhase);
    EnterDxeCore(*environment, *entryPoint, hobList);
}

constexpr EFI_DXE_IPL_PPI kDxeIpl = {Entry};
constexpr auto kDxeIplDescriptor = DescribePpi(kDxeIpl);

} // namespace
} // namespace standin::dxe_loader

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE)
{
    return InvokeInstallPpi(standin::dxe_loader::kDxeIplDescriptor);
}
