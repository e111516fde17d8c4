#include "standin/runtime/reset.h"

#include "base/io.h"
#include "base/machine.h"

namespace standin::runtime {
namespace {

constexpr uint8_t kHardReset = 0x06;
constexpr uint8_t kPowerCycle = 0x08;
constexpr uint16_t kSleepEnable = 1 << 13; // with sleep type 0, which QEMU takes for "off"

} // namespace

void ResetSystem(EFI_RESET_TYPE type, EFI_STATUS, size_t, const void*)
{
    if (type == EfiResetShutdown) {
        for (const uint16_t port : kPowerControlPorts)
            PortWrite16(port, kSleepEnable);
    } else {
        PortWrite8(kResetControlPort, type == EfiResetWarm ? kHardReset : kHardReset | kPowerCycle);
    }

    // QEMU acts a moment later.
    HaltForever();
}

} // namespace standin::runtime
