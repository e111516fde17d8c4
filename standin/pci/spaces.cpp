#include "standin/pci/spaces.h"

#include "base/arithmetic.h"
#include "base/dxe/tpl.h"
#include "base/io.h"
#include "base/memory.h"

namespace standin::pci {
namespace {

constexpr uint16_t kConfigAddressPort = 0xCF8;
constexpr uint16_t kConfigDataPort = 0xCFC;
constexpr uint32_t kConfigEnable = 0x80000000;

constexpr uint16_t kQ35HostBridge = 0x29C0;
constexpr uint16_t kQ35ConfigBaseRegister = 0x60;
constexpr uint32_t kQ35ConfigMapped = 0x1;

constinit uint64_t gMappedConfigBase = 0;

// Configuration addresses are offsets in the mapped form, with kConfigSize bytes for each function.
uint16_t SelectByPort(uint64_t address)
{
    const uint32_t offset = address % kConfigSize;
    PortWrite32(kConfigAddressPort, kConfigEnable |
                                        address / kConfigSize * kConventionalConfigSize |
                                        AlignDown(offset, sizeof(uint32_t)));
    return kConfigDataPort + offset % sizeof(uint32_t);
}

uint64_t ReadConfig(uint64_t address, size_t size)
{
    if (gMappedConfigBase)
        return MmioLoad(gMappedConfigBase + address, size);
    if (address % kConfigSize >= kConventionalConfigSize)
        return UINT64_MAX;
    const RaisedTpl tpl(TPL_HIGH_LEVEL);
    return PortRead(SelectByPort(address), size);
}

void WriteConfig(uint64_t address, size_t size, uint64_t value)
{
    if (gMappedConfigBase) {
        MmioStore(gMappedConfigBase + address, size, value);
    } else if (address % kConfigSize < kConventionalConfigSize) {
        const RaisedTpl tpl(TPL_HIGH_LEVEL);
        PortWrite(SelectByPort(address), size, value);
    }
}

constexpr SPACE kMemorySpace = {MmioLoad, MmioStore, sizeof(uint64_t)};
constexpr SPACE kPortSpace = {PortRead, PortWrite, sizeof(uint32_t)};
constexpr SPACE kConfigSpace = {ReadConfig, WriteConfig, sizeof(uint32_t)};

size_t ElementSize(EFI_IO_WIDTH width)
{
    return size_t{1} << width % EfiIoWidthFifoUint8;
}

bool IsFifo(EFI_IO_WIDTH width)
{
    return width >= EfiIoWidthFifoUint8 && width < EfiIoWidthFillUint8;
}

// Calls `access(address, size, offset in the buffer)` for each access of a transfer. An element
// that is too wide for the space takes several.
template <typename ACCESS>
EFI_STATUS Transfer(const REGION& region, EFI_IO_WIDTH width, uint64_t offset, size_t count,
                    ACCESS access)
{
    TRY(Require(width < EfiIoWidthMaximum, EFI_INVALID_PARAMETER));
    const size_t size = ElementSize(width);
    const bool isFill = width >= EfiIoWidthFillUint8;
    const bool isFifo = IsFifo(width);
    TRY(Require(region.Holds(width, offset, count) && IsAligned(offset, size), EFI_UNSUPPORTED));

    const size_t step = std::min(size, region.Space->WidestAccess);
    for (size_t i = 0; i < count; i++) {
        for (size_t part = 0; part < size; part += step)
            access(region.Base + offset + (isFifo ? 0 : i * size) + part, step,
                   (isFill ? 0 : i * size) + part);
    }
    return EFI_SUCCESS;
}

} // namespace

constexpr REGION gAllMemory = {&kMemorySpace, 0, UINT64_MAX};
constexpr REGION gAllPorts = {&kPortSpace, 0, 64 * kKiB};

bool REGION::Holds(EFI_IO_WIDTH width, uint64_t offset, size_t count) const
{
    if (width >= EfiIoWidthMaximum)
        return false;
    const std::optional<uint64_t> extent =
        CheckedMultiply(IsFifo(width) ? 1 : count, ElementSize(width));
    return extent && FitsWithin(offset, *extent, Size);
}

EFI_STATUS REGION::Read(EFI_IO_WIDTH width, uint64_t offset, size_t count, void* buffer) const
{
    TRY(Require(buffer != nullptr, EFI_INVALID_PARAMETER));
    return Transfer(*this, width, offset, count, [&](uint64_t address, size_t size, size_t place) {
        const uint64_t value = Space->Read(address, size);
        MoveBytes(static_cast<uint8_t*>(buffer) + place, &value, size);
    });
}

EFI_STATUS REGION::Write(EFI_IO_WIDTH width, uint64_t offset, size_t count,
                         const void* buffer) const
{
    TRY(Require(buffer != nullptr, EFI_INVALID_PARAMETER));
    return Transfer(*this, width, offset, count, [&](uint64_t address, size_t size, size_t place) {
        uint64_t value = 0;
        MoveBytes(&value, static_cast<const uint8_t*>(buffer) + place, size);
        Space->Write(address, size, value);
    });
}

REGION ConfigSpaceOf(LOCATION location)
{
    const uint64_t index =
        (location.Bus * kDevicesPerBus + location.Device) * kFunctionsPerDevice + location.Function;
    return {&kConfigSpace, index * kConfigSize, kConfigSize};
}

bool DetectMappedConfigSpace()
{
    const REGION hostBridge = ConfigSpaceOf({});
    if (hostBridge.Load<uint16_t>(kDeviceId) != kQ35HostBridge)
        return false;
    const auto base = hostBridge.Load<uint32_t>(kQ35ConfigBaseRegister);
    if (base & kQ35ConfigMapped)
        gMappedConfigBase = AlignDown(base, kBuses * kMiB);
    return gMappedConfigBase != 0;
}

} // namespace standin::pci
