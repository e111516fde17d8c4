#include "pei/platform/chipset.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/io.h"
#include "pei/lib/hob_builder.h"
#include "pei/lib/local_apic.h"
#include "pei/lib/pci_config.h"

namespace platform {
namespace {

using namespace pei;

constexpr uint16_t kPcHostBridges[] = {0x1237, 0x1275, 0x7432};

constexpr uint16_t kCommandRegister = 0x04;
constexpr uint16_t kExpressWindowRegister = 0x60; // 64 bits
constexpr uint16_t kRootComplexRegister = 0xF0;
constexpr uint8_t kCommandIoSpace = 1;
constexpr uint32_t kWindowEnabled = 1;

constexpr uint16_t kSystemControlPort = 0x92;
constexpr uint8_t kFastA20 = 2;
constexpr uint8_t kIoSpaceWidth = 16;

constexpr uint64_t kQ35PciWindowBase = 0xC0000000;
constexpr uint64_t kPcLowestPciWindowBase = 0x80000000;
constexpr uint64_t kPciWindowEnd = 0xFC000000;
constexpr MEMORY_REGION kQ35IoWindow = {0x6000, 0xA000};
constexpr MEMORY_REGION kPcIoWindow = {0x2000, 0xE000};

constexpr MEMORY_REGION kExpressWindow = {0xB0000000, 256 * kMiB};
constexpr MEMORY_REGION kIoApic = {0xFEC00000, 4 * kKiB};
constexpr MEMORY_REGION kHpet = {0xFED00000, kKiB};
constexpr MEMORY_REGION kRootComplex = {0xFED1C000, 16 * kKiB};
constexpr MEMORY_REGION kLocalApic = {kDefaultApicBase, kMiB};

constexpr uint32_t kIoAttributes =
    EFI_RESOURCE_ATTRIBUTE_PRESENT | EFI_RESOURCE_ATTRIBUTE_INITIALIZED;
constexpr uint32_t kMmioAttributes =
    kIoAttributes | EFI_RESOURCE_ATTRIBUTE_TESTED | EFI_RESOURCE_ATTRIBUTE_UNCACHEABLE;

bool IsQ35(const PLATFORM_STATE& state)
{
    return state.HostBridgeId == kQ35HostBridge;
}

EFI_STATUS AddDeviceRangeHob(const MEMORY_REGION& region,
                             EFI_RESOURCE_TYPE type = EFI_RESOURCE_MEMORY_MAPPED_IO)
{
    const uint32_t attributes = type == EFI_RESOURCE_IO ? kIoAttributes : kMmioAttributes;
    return AddResourceDescriptorHob(type, attributes, region.Base, region.Size);
}

uint64_t PciWindowBase(const PLATFORM_STATE& state)
{
    if (IsQ35(state))
        return kQ35PciWindowBase;
    const uint64_t preset = state.Settings.Get64(kPcdPciMmio32Base);
    return std::max(preset != 0 ? preset : kPcLowestPciWindowBase, state.UncacheableBase);
}

EFI_STATUS PublishMemoryWindow(const PLATFORM_STATE& state)
{
    const uint64_t base = PciWindowBase(state);
    TRY(Require(base < kPciWindowEnd, EFI_INVALID_PARAMETER));
    TRY(AddDeviceRangeHob({base, kPciWindowEnd - base}));
    TRY(state.Settings.Set64(kPcdPciMmio32Base, base));
    return state.Settings.Set64(kPcdPciMmio32Size, kPciWindowEnd - base);
}

EFI_STATUS PublishIoWindow(const PLATFORM_STATE& state)
{
    const MEMORY_REGION window = IsQ35(state) ? kQ35IoWindow : kPcIoWindow;
    TRY(AddDeviceRangeHob(window, EFI_RESOURCE_IO));
    TRY(state.Settings.Set64(kPcdPciIoBase, window.Base));
    return state.Settings.Set64(kPcdPciIoSize, window.Size);
}

EFI_STATUS EnablePowerManagement(const PLATFORM_STATE& state, const POWER_MANAGEMENT& block)
{
    if (!block.IsEnabled()) {
        PciConfigAndOr32(block.Function + kPmBaseRegister, block.KeptBaseBits, block.IoBase);
        PciConfigOr8(block.Function + kCommandRegister, kCommandIoSpace);
        PciConfigOr8(block.Function + block.EnableRegister, block.EnableBit);
    }
    return state.Settings.Set16(kPcdAcpiPmBase, block.IoBase);
}

void EnableQ35Windows()
{
    PciConfigWrite32(kQ35LpcBridge + kRootComplexRegister, kRootComplex.Base | kWindowEnabled);

    // Disabled first, so that it never answers at half of an address.
    PciConfigWrite32(kHostBridge + kExpressWindowRegister, 0);
    PciConfigWrite32(kHostBridge + kExpressWindowRegister + sizeof(uint32_t), 0);
    PciConfigWrite32(kHostBridge + kExpressWindowRegister, kExpressWindow.Base | kWindowEnabled);
}

} // namespace

EFI_STATUS BuildPciWindowHobs(const PLATFORM_STATE& state)
{
    TRY(AddDeviceRangeHob(kLegacyHole));
    TRY(PublishMemoryWindow(state));
    TRY(AddDeviceRangeHob(kIoApic));
    TRY(AddDeviceRangeHob(kHpet));
    if (IsQ35(state)) {
        TRY(AddDeviceRangeHob(kRootComplex));
        TRY(AddDeviceRangeHob(kExpressWindow, EFI_RESOURCE_MEMORY_RESERVED));
        TRY(AddMemoryAllocationHob(kExpressWindow.Base, kExpressWindow.Size,
                                   EfiReservedMemoryType));
    }
    TRY(AddDeviceRangeHob(kLocalApic));
    return PublishIoWindow(state);
}

EFI_STATUS FinishChipsetSetup(const PLATFORM_STATE& state)
{
    PortWrite8(kSystemControlPort, PortRead8(kSystemControlPort) | kFastA20);
    TRY(AddCpuHob(state.PhysicalAddressWidth, kIoSpaceWidth));

    if (IsQ35(state)) {
        TRY(EnablePowerManagement(state, kQ35PowerManagement));
        EnableQ35Windows();
    } else if (std::count(std::begin(kPcHostBridges), std::end(kPcHostBridges),
                          state.HostBridgeId) > 0) {
        TRY(EnablePowerManagement(state, kPcPowerManagement));
    }
    return EFI_SUCCESS;
}

} // namespace platform
