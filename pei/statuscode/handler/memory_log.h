// A ring of the latest status codes, in a GUID HOB that the DXE phase can read.
#pragma once

#include "uefi/pi/pei_services.h"

namespace status_code {

inline constexpr EFI_GUID gStatusCodeLogGuid = "060cc026-4c0d-4dda-8f41-595fef00a502"_guid;

// MaxRecords records follow.
struct STATUS_CODE_LOG {
    uint16_t WrapCount;
    uint16_t RecordIndex; // the next to be written
    uint32_t MaxRecords;
};
static_assert(sizeof(STATUS_CODE_LOG) == 8);

struct STATUS_CODE_LOG_RECORD {
    uint32_t CodeType;
    uint32_t Value;
    uint32_t Instance;
};
static_assert(sizeof(STATUS_CODE_LOG_RECORD) == 12);

EFI_STATUS CreateStatusCodeLog(size_t recordAreaSize);

EFI_STATUS MemoryLogStatusCodeHandler(const EFI_PEI_SERVICES** services, uint32_t type,
                                      uint32_t value, uint32_t instance, const EFI_GUID* callerId,
                                      const EFI_STATUS_CODE_DATA* data);

} // namespace status_code
