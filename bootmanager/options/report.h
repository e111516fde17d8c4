// The status codes of a boot.
#pragma once

#include "base/memory.h"

namespace boot {

constexpr uint32_t kProgressReadyToBoot = 0x03051001;
constexpr uint32_t kProgressLoadingImage = 0x03058000;
constexpr uint32_t kProgressStartingImage = 0x03058001;
constexpr uint32_t kErrorLoadFailed = 0x03051002;
constexpr uint32_t kErrorStartFailed = 0x03051003;
constexpr uint32_t kErrorVariableNotWritten = 0x03058002;

void ReportLoadFailure(uint32_t errorCode, EFI_STATUS status);

// Writes the variable, and reports a failure with all that was to be written.
EFI_STATUS SetVariableAndReport(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes,
                                Bytes data);

} // namespace boot
