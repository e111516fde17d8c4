// Passes each status code on to the handlers that other PEIMs register.
#pragma once

#include "pei/lib/rsc_handler_table.h"

namespace router {

// Null when the HOB list has no room.
RSC_HANDLER_TABLE* CreateHandlerTable();

EFI_STATUS Register(EFI_PEI_RSC_HANDLER_CALLBACK callback);
EFI_STATUS Unregister(EFI_PEI_RSC_HANDLER_CALLBACK callback);

// Succeeds whatever the handlers answer, and when there are none.
EFI_STATUS ReportStatusCode(const EFI_PEI_SERVICES** services, uint32_t type, uint32_t value,
                            uint32_t instance, const EFI_GUID* callerId,
                            const EFI_STATUS_CODE_DATA* data);

} // namespace router
