// The status codes that the foundation reports.
#pragma once

#include "uefi/types.h"

namespace pei {

// Progress.
constexpr uint32_t kFoundationStarted = 0x03020000;
constexpr uint32_t kPeimStarting = 0x03020002;
constexpr uint32_t kPeimFinished = 0x03020003;

// Errors.
constexpr uint32_t kFoundationOutOfResources = 0x03020005;
constexpr uint32_t kDelayedDispatchAborted = 0x03020006;
constexpr uint32_t kResetNotAvailable = 0x03021000;
constexpr uint32_t kDxeIplNotFound = 0x03021001;
constexpr uint32_t kMemoryNotInstalled = 0x03021002;

} // namespace pei
