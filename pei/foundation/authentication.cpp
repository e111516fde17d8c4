#include "pei/foundation/authentication.h"

#include "pei/foundation/foundation.h"

namespace pei {
namespace {

EFI_STATUS OnSecurity2Installed(const EFI_PEI_SERVICES** services,
                                const EFI_PEI_NOTIFY_DESCRIPTOR* /*descriptor*/, void* ppi)
{
    PEI_FOUNDATION_DATA& data = FoundationOf(services);
    if (!data.Security2Ppi)
        data.Security2Ppi = static_cast<const EFI_PEI_SECURITY2_PPI*>(ppi);
    return EFI_SUCCESS;
}

bool IsRefused(uint32_t authenticationStatus, EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE file)
{
    const EFI_PEI_SECURITY2_PPI* security = Foundation().Security2Ppi;
    if (!security) {
        constexpr uint32_t kUnproven = EFI_AUTH_STATUS_NOT_TESTED | EFI_AUTH_STATUS_TEST_FAILED;
        return (authenticationStatus & EFI_AUTH_STATUS_IMAGE_SIGNED) != 0 &&
               (authenticationStatus & kUnproven) != 0;
    }
    bool deferred = false;
    const EFI_STATUS status = security->AuthenticationState(
        FetchPeiServices(), security, authenticationStatus, volume, file, &deferred);
    return deferred || status == EFI_SECURITY_VIOLATION;
}

} // namespace

EFI_STATUS RegisterSecurity2Notify()
{
    static constexpr EFI_PEI_NOTIFY_DESCRIPTOR kNotify = DescribeNotify(
        gSecurity2PpiGuid, OnSecurity2Installed, EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH);
    return InvokeNotifyPpi(kNotify);
}

EFI_STATUS CheckPeimAuthentication(uint32_t authenticationStatus, EFI_PEI_FV_HANDLE volume,
                                   EFI_PEI_FILE_HANDLE file)
{
    return IsRefused(authenticationStatus, volume, file) ? EFI_SECURITY_VIOLATION : EFI_SUCCESS;
}

} // namespace pei
