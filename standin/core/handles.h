// The records of the protocol database. Whoever touches them holds a Critical.
#pragma once

#include "base/array.h"
#include "base/list.h"
#include "uefi/boot_services.h"

namespace standin::core {

struct OPEN_RECORD {
    LINK_NODE Link;
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY Entry;

    bool Has(uint32_t attributes) const { return (Entry.Attributes & attributes) != 0; }
};

struct PROTOCOL;

struct INTERFACE {
    LINK_NODE InHandle;
    LINK_NODE InProtocol;
    EFI_HANDLE Handle;
    PROTOCOL* Protocol;
    void* Pointer;
    uint64_t Serial; // of its installation, or its last reinstallation
    OwningList<&OPEN_RECORD::Link> Opens;
};

struct REGISTRATION {
    LINK_NODE Link;
    EFI_EVENT Event;
    uint64_t LastSerialGiven;
};

// A GUID that has been seen. It stays for good.
struct PROTOCOL {
    LINK_NODE Link;
    EFI_GUID Guid;
    List<&INTERFACE::InProtocol> Interfaces; // the oldest first
    OwningList<&REGISTRATION::Link> Watchers;
};

struct HANDLE {
    LINK_NODE Link;
    EFI_HANDLE Value;
    OwningList<&INTERFACE::InHandle> Interfaces;
};

extern OwningList<&HANDLE::Link> gHandles; // the oldest first
extern OwningList<&PROTOCOL::Link> gProtocols;

// A handle is a number that is never given out again, so a dead one is recognised as such.
HANDLE* FindHandle(EFI_HANDLE handle);
HANDLE* NewHandle();
void DeleteHandle(HANDLE& handle);

PROTOCOL* FindProtocol(const EFI_GUID& guid);
PROTOCOL* FindOrAddProtocol(const EFI_GUID& guid);

// EFI_INVALID_PARAMETER for a dead handle or no GUID, and `ifAbsent` when the handle lacks it.
Result<INTERFACE*> FindInterface(EFI_HANDLE handle, const EFI_GUID* guid, EFI_STATUS ifAbsent);

// Forgets every use that names the handle, as agent or as controller.
void ForgetOpensBy(EFI_HANDLE handle);

} // namespace standin::core
