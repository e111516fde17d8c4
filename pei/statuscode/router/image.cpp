// StatusCodeRouterPeim: takes over the reporting of status codes in the PEI phase.
#include "pei/lib/peim_entry.h"
#include "pei/statuscode/router/router.h"

constexpr EFI_PEI_RSC_HANDLER_PPI kHandlerPpi = {router::Register, router::Unregister};
constexpr EFI_PEI_PROGRESS_CODE_PPI kProgressCodePpi = {router::ReportStatusCode};
constexpr EFI_PEI_PPI_DESCRIPTOR kHandlerDescriptor = DescribePpi(kHandlerPpi);
constexpr EFI_PEI_PPI_DESCRIPTOR kProgressCodeDescriptor = DescribePpi(kProgressCodePpi);

EFI_STATUS PeimMain(EFI_PEI_FILE_HANDLE)
{
    TRY(Allocated(router::CreateHandlerTable()));
    TRY(InvokeInstallPpi(kHandlerDescriptor));

    // The foundation asks only the first reporter, so an earlier one is replaced.
    if (const EFI_PEI_PPI_DESCRIPTOR* earlier = InvokeLocatePpi(gProgressCodePpiGuid))
        return InvokeReInstallPpi(*earlier, kProgressCodeDescriptor);
    return InvokeInstallPpi(kProgressCodeDescriptor);
}
