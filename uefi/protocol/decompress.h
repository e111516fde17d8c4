// Decompress: restores a stream of the UEFI compression algorithm.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDecompressProtocolGuid = "d8117cfe-94a6-11d4-9a3a-0090273fc14d"_guid;

struct EFI_DECOMPRESS_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDecompressProtocolGuid;
    using SELF = EFI_DECOMPRESS_PROTOCOL;
    using GET_INFO = EFI_STATUS (*)(SELF* self, const void* source, uint32_t sourceSize,
                                    uint32_t* destinationSize, uint32_t* scratchSize);
    using DECOMPRESS = EFI_STATUS (*)(SELF* self, const void* source, uint32_t sourceSize,
                                      void* destination, uint32_t destinationSize, void* scratch,
                                      uint32_t scratchSize);

    GET_INFO GetInfo;
    DECOMPRESS Decompress;
};
