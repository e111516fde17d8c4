// The PPIs without an interface, whose installation says how far the PEI phase has come.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gMasterBootModePpiGuid = "7408d748-fc8c-4ee6-9288-c4bec092a410"_guid;
inline constexpr EFI_GUID gPermanentMemoryInstalledPpiGuid =
    "f894643d-c449-42d1-8ea8-85bdd8c65bde"_guid;
inline constexpr EFI_GUID gEndOfPeiPhasePpiGuid = "605ea650-c65c-42e1-ba80-91a52ab618c6"_guid;
