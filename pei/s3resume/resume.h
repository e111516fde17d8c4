// The way from a wake back into the operating system.
#pragma once

#include "pei/s3resume/saved_records.h"

namespace s3resume {

constexpr uint32_t kBootScriptError = 0x03031003;
constexpr uint32_t kNoWakingVector = 0x03031004;
constexpr uint32_t kResumeFailed = 0x03031005;     // as an error
constexpr uint32_t kBootScriptStarts = 0x03031005; // as progress
constexpr uint32_t kOperatingSystemWakes = 0x03031006;

inline constexpr EFI_GUID gBootScriptDonePpiGuid = "88c9d306-0900-4eb5-8260-3e2dbeda1f89"_guid;
inline constexpr EFI_GUID gEndOfS3ResumePpiGuid = "96f5296d-05f7-4f3c-8467-e456890e0cb5"_guid;

// Ends at the waking vector, or reports an error and halts.
[[noreturn]] void Resume(const SAVED_RECORD_TABLE& table);

} // namespace s3resume
