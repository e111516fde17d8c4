// What a device's driver needs of PCI I/O.
#pragma once

#include <bit>

#include "base/pool.h"
#include "standin/pci/registers.h"
#include "uefi/protocol/pci_io.h"

namespace standin::pci {

template <typename T>
Result<T> ReadRegisters(EFI_PCI_IO_PROTOCOL& pciIo, uint32_t offset)
{
    constexpr size_t kUnit = sizeof(T) % sizeof(uint32_t) == 0 ? sizeof(uint32_t) : 1;
    T value;
    TRY(pciIo.Pci.Read(&pciIo, EFI_IO_WIDTH(std::countr_zero(kUnit)), offset, sizeof(T) / kUnit,
                       &value));
    return value;
}

struct IDENTITY {
    uint16_t Vendor;
    uint16_t Device;

    bool operator==(const IDENTITY&) const = default;
};

inline IDENTITY IdentityOf(EFI_PCI_IO_PROTOCOL& pciIo)
{
    return ReadRegisters<IDENTITY>(pciIo, kVendorId).ValueOr({kNoVendor});
}

// Where a memory BAR lies. Memory is mapped one to one, so a driver can go there directly.
inline Result<MutableBytes> MemoryOfBar(EFI_PCI_IO_PROTOCOL& pciIo, uint8_t bar)
{
    void* resources = nullptr;
    TRY(pciIo.GetBarAttributes(&pciIo, bar, nullptr, &resources));
    const PoolPtr<EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR> range(
        static_cast<EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR*>(resources));
    TRY(Require(range->ResType == ACPI_ADDRESS_SPACE_TYPE_MEM, EFI_UNSUPPORTED));
    return MutableBytesAt(PointerTo(range->AddrRangeMin), range->AddrLen);
}

inline EFI_STATUS Enable(EFI_PCI_IO_PROTOCOL& pciIo, uint64_t attributes)
{
    return pciIo.Attributes(&pciIo, EfiPciIoAttributeOperationEnable, attributes, nullptr);
}

} // namespace standin::pci
