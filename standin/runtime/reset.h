// Resetting the machine and turning it off.
#pragma once

#include "pei/lib/power_management.h"
#include "uefi/runtime_services.h"

namespace standin::runtime {

constexpr uint16_t kResetControlPort = 0xCF9;

// Where the PEI phase puts the PM1 control register on q35 and on pc. Each is free on the other.
constexpr uint16_t kQ35PowerControlPort = pei::kQ35PowerManagement.IoBase + pei::kPm1ControlOffset;
constexpr uint16_t kPowerControlPorts[] = {kQ35PowerControlPort,
                                           pei::kPcPowerManagement.IoBase + pei::kPm1ControlOffset};

[[noreturn]] void ResetSystem(EFI_RESET_TYPE type, EFI_STATUS status, size_t dataSize,
                              const void* data);

} // namespace standin::runtime
