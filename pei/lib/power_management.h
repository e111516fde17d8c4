// Which of the two chipsets this is, and where it keeps its power-management registers.
#pragma once

#include "pei/lib/pci_config.h"

namespace pei {

constexpr uint64_t kHostBridge = PciAddress(0, 0, 0);
constexpr uint64_t kQ35LpcBridge = PciAddress(0, 31, 0);
constexpr uint16_t kQ35HostBridge = 0x29C0;

constexpr uint16_t kDeviceIdRegister = 0x02;
constexpr uint16_t kPmBaseRegister = 0x40;

inline uint16_t ReadHostBridgeId()
{
    return PciConfigRead16(kHostBridge + kDeviceIdRegister);
}

struct POWER_MANAGEMENT {
    uint64_t Function;
    uint16_t IoBase;
    uint32_t KeptBaseBits;
    uint16_t EnableRegister;
    uint8_t EnableBit;

    bool IsEnabled() const { return (PciConfigRead8(Function + EnableRegister) & EnableBit) != 0; }
};

// The ACPI PM1 control register in the block at IoBase, where a sleep type and its enable bit
// turn the machine off.
constexpr uint16_t kPm1ControlOffset = 4;

// The ACPI timer in the block at IoBase: 24 bits that count at a fixed rate.
constexpr uint16_t kPmTimerOffset = 8;
constexpr uint32_t kPmTimerMask = 0xFFFFFF;
constexpr uint64_t kPmTimerHertz = 3'579'545;

constexpr POWER_MANAGEMENT kQ35PowerManagement = {kQ35LpcBridge, 0x600, 0xFFFF007F, 0x44, 0x80};
constexpr POWER_MANAGEMENT kPcPowerManagement = {PciAddress(0, 1, 3), 0xB000, 0xFFFF003F, 0x80,
                                                 0x01};

} // namespace pei
