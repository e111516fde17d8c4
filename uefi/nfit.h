// ACPI's NVDIMM Firmware Interface Table: a header, then structures that each give their length.
#pragma once

#include "uefi/acpi.h"

constexpr uint32_t kNfitSignature = Signature("NFIT");

struct [[gnu::packed]] NFIT_HEADER {
    ACPI_TABLE_HEADER Table;
    uint32_t Reserved;
};
static_assert(sizeof(NFIT_HEADER) == 40);

struct [[gnu::packed]] NFIT_STRUCTURE_HEADER {
    uint16_t Type;
    uint16_t Length;
};

// A System Physical Address range.
struct [[gnu::packed]] NFIT_SPA_RANGE {
    static constexpr uint16_t kType = 0;

    NFIT_STRUCTURE_HEADER Header;
    uint16_t Index;
    uint16_t Flags;
    uint32_t Reserved;
    uint32_t ProximityDomain;
    EFI_GUID TypeGuid;
    uint64_t Base;
    uint64_t Length;
    uint64_t MappingAttribute;
};
static_assert(sizeof(NFIT_SPA_RANGE) == 56);
