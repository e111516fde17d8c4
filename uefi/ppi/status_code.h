// The PPIs through which status codes are reported and listened to.
#pragma once

#include "uefi/pi/pei_services.h"

using EFI_PEI_RSC_HANDLER_CALLBACK = EFI_STATUS (*)(const EFI_PEI_SERVICES** services,
                                                    uint32_t type, uint32_t value,
                                                    uint32_t instance, const EFI_GUID* callerId,
                                                    const EFI_STATUS_CODE_DATA* data);

inline constexpr EFI_GUID gProgressCodePpiGuid = "229832d3-7a30-4b36-b827-f40cb7d45436"_guid;

struct EFI_PEI_PROGRESS_CODE_PPI {
    static constexpr const EFI_GUID& kGuid = gProgressCodePpiGuid;

    EFI_PEI_RSC_HANDLER_CALLBACK ReportStatusCode;
};

inline constexpr EFI_GUID gRscHandlerPpiGuid = "0065d394-9951-4144-82a3-0afc8579c251"_guid;

struct EFI_PEI_RSC_HANDLER_PPI {
    static constexpr const EFI_GUID& kGuid = gRscHandlerPpiGuid;

    EFI_STATUS (*Register)(EFI_PEI_RSC_HANDLER_CALLBACK callback);
    EFI_STATUS (*Unregister)(EFI_PEI_RSC_HANDLER_CALLBACK callback);
};
