// Random Number Generator.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gRngProtocolGuid = "3152bca5-eade-433d-862e-c01cdc291f44"_guid;
inline constexpr EFI_GUID gRngAlgorithmCtr256Guid = "44f0de6e-4d8c-4045-a8c7-4dd168856b9e"_guid;
inline constexpr EFI_GUID gRngAlgorithmHmac256Guid = "c5149b43-ae85-4f53-9982-b94335d3a9e7"_guid;
inline constexpr EFI_GUID gRngAlgorithmHash256Guid = "a7af67cb-603b-4d42-ba21-70bfb6293f96"_guid;
inline constexpr EFI_GUID gRngAlgorithmArmRndrGuid = "43d2fde3-9d4e-4d79-0296-a89bca780841"_guid;
inline constexpr EFI_GUID gRngAlgorithmRawGuid = "e43176d7-b6e8-4827-b784-7ffdc4b68561"_guid;

struct EFI_RNG_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gRngProtocolGuid;
    using SELF = EFI_RNG_PROTOCOL;

    EFI_STATUS (*GetInfo)(SELF* self, size_t* size, EFI_GUID* algorithms);
    EFI_STATUS (*GetRNG)(SELF* self, const EFI_GUID* algorithm, size_t size, uint8_t* value);
};
static_assert(sizeof(EFI_RNG_PROTOCOL) == 16);
