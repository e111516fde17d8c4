// The checksums of UEFI's tables and partitions, and of ACPI and SMBIOS.
#pragma once

#include "base/memory.h"

// The CRC of IEEE 802.3.
uint32_t Crc32(Bytes bytes);

uint8_t SumBytes8(Bytes bytes);

// Sets `checksum`, which is one of `bytes`, so that their sum is 0.
inline void UpdateChecksum8(uint8_t& checksum, Bytes bytes)
{
    checksum -= SumBytes8(bytes);
}

inline void UpdateTableCrc(EFI_TABLE_HEADER& header)
{
    header.CRC32 = 0;
    header.CRC32 = Crc32(BytesAt(&header, header.HeaderSize));
}
