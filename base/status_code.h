// Reporting progress and errors as status codes, in either phase.
#pragma once

#include "base/pool.h"
#include "uefi/pi/status_code.h"

// Bits 0 to 2 turn on progress, error and debug codes.
constexpr uint8_t kStatusCodeProperty = 0x07;

// Whether codes of this type's class are reported.
constexpr bool StatusCodesOn(uint32_t type)
{
    const uint32_t codeClass = type & EFI_STATUS_CODE_TYPE_MASK;
    return codeClass >= EFI_PROGRESS_CODE && codeClass <= EFI_DEBUG_CODE &&
           (kStatusCodeProperty >> (codeClass - EFI_PROGRESS_CODE) & 1);
}

struct STATUS_CODE_DETAILS {
    uint32_t Instance = 0;
    const EFI_GUID* CallerId = nullptr; // this image, unless given
    const EFI_GUID* DataType = nullptr; // gStatusCodeSpecificDataGuid, unless given
    Bytes Data;
};

// A class that is turned off gives EFI_UNSUPPORTED.
EFI_STATUS ReportStatus(uint32_t type, uint32_t value);
EFI_STATUS ReportStatusWithData(uint32_t type, uint32_t value, const STATUS_CODE_DETAILS& details);

// The phase supplies these two at link time. The second gives room for a record too large for the
// stack, which the PEI phase always refuses with EFI_OUT_OF_RESOURCES.
EFI_STATUS DispatchStatusCode(uint32_t type, uint32_t value, uint32_t instance,
                              const EFI_GUID* callerId, const EFI_STATUS_CODE_DATA* data);
Result<PoolArray<uint8_t>> AllocateStatusCodeRecord(size_t size);
