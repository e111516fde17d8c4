// The status code router's handlers, kept in GUID HOBs so that they move with the HOB list.
#pragma once

#include "uefi/ppi/status_code.h"

inline constexpr EFI_GUID gRscHandlerTableGuid = "e701458c-4900-4ca5-b772-3d37949f7927"_guid;

struct RSC_HANDLER_TABLE {
    static constexpr size_t kCapacity = 64;

    uint64_t Count; // slots ever used; a null handler marks a freed one
    EFI_PEI_RSC_HANDLER_CALLBACK Handler[kCapacity];
};
static_assert(sizeof(RSC_HANDLER_TABLE) == 520);
