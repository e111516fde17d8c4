// Service Binding, and what the network protocols built on it share.
#pragma once

#include "uefi/types.h"

// Each service installs it under a GUID of its own.
struct EFI_SERVICE_BINDING_PROTOCOL {
    EFI_STATUS (*CreateChild)(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE* child);
    EFI_STATUS (*DestroyChild)(EFI_SERVICE_BINDING_PROTOCOL* self, EFI_HANDLE child);
};

// A row of any protocol's fragment table. A record that ends in such a table is declared with one
// row, and is allocated larger to hold more.
struct EFI_FRAGMENT_DATA {
    uint32_t FragmentLength;
    void* FragmentBuffer;
};
static_assert(sizeof(EFI_FRAGMENT_DATA) == 16);
