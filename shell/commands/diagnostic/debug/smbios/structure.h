// One structure of an SMBIOS table, whose bytes may hold anything.
#pragma once

#include "base/byte_reader.h"
#include "uefi/smbios.h"

namespace shell::debug1 {

constexpr uint16_t SmbiosVersion(uint8_t major, uint8_t minor)
{
    return major << 8 | minor;
}

struct SMBIOS_STRUCTURE {
    SMBIOS_HEADER Header;
    Bytes Whole;      // with its strings
    uint16_t Version; // of its table

    // The one that `table` begins with, unless it is malformed or cut short.
    static std::optional<SMBIOS_STRUCTURE> At(Bytes table, uint16_t version);

    // What there is of this part of the formatted area.
    Bytes Part(size_t offset, size_t size = SIZE_MAX) const;
    bool Has(size_t offset, size_t size = 1) const
    {
        return FitsWithin(offset, size, Header.Length);
    }

    // These give 0 and null for a field that is not there.
    uint64_t Number(size_t offset, size_t size = 1) const;
    const char* TextAt(size_t offset) const { return GetSmbiosString(Number(offset)); }
    const char* GetSmbiosString(size_t number) const;
};

// Its type, length and handle, and then every field.
void DisplaySmbiosStructure(const SMBIOS_STRUCTURE& structure);

// The event log that a structure of type 15 describes, and the records of such a log.
void DisplayEventLog(const SMBIOS_STRUCTURE& structure);
void DisplaySelRecords(Bytes records);

} // namespace shell::debug1
