// Opening interfaces, and the record of who has.
#include "standin/core/events.h"
#include "standin/core/handles.h"
#include "standin/core/protocols.h"

namespace standin::core {
namespace {

constexpr uint32_t kByDriver = EFI_OPEN_PROTOCOL_BY_DRIVER;
constexpr uint32_t kExclusive = EFI_OPEN_PROTOCOL_EXCLUSIVE;

using USE = EFI_OPEN_PROTOCOL_INFORMATION_ENTRY;

bool IsWellFormed(EFI_HANDLE handle, const USE& use)
{
    switch (use.Attributes) {
    case EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL:
    case EFI_OPEN_PROTOCOL_GET_PROTOCOL:
    case EFI_OPEN_PROTOCOL_TEST_PROTOCOL:
        return true;
    case EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER:
        return FindHandle(use.AgentHandle) && FindHandle(use.ControllerHandle) &&
               use.ControllerHandle != handle;
    case kByDriver:
    case kByDriver | kExclusive:
        return FindHandle(use.AgentHandle) && FindHandle(use.ControllerHandle);
    case kExclusive:
        return FindHandle(use.AgentHandle) != nullptr;
    default:
        return false;
    }
}

OPEN_RECORD* FindOpen(const INTERFACE& interface, uint32_t attributes)
{
    return interface.Opens.Find(
        [attributes](const OPEN_RECORD& open) { return open.Has(attributes); });
}

// EFI_NOT_READY when an exclusive use must first have a driver stopped.
EFI_STATUS TryOpen(EFI_HANDLE handle, const EFI_GUID* guid, void** pointer, const USE& use)
{
    const Critical critical;
    INTERFACE* interface = TRY(FindInterface(handle, guid, EFI_UNSUPPORTED));
    TRY(Require(IsWellFormed(handle, use), EFI_INVALID_PARAMETER));
    if (use.Attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL)
        return EFI_SUCCESS;

    OPEN_RECORD* same = interface->Opens.Find([&use](const OPEN_RECORD& open) {
        return open.Entry.AgentHandle == use.AgentHandle &&
               open.Entry.ControllerHandle == use.ControllerHandle &&
               open.Entry.Attributes == use.Attributes;
    });
    if (same && same->Has(kByDriver)) {
        *pointer = interface->Pointer;
        return EFI_ALREADY_STARTED;
    }
    if (use.Attributes & (kByDriver | kExclusive)) {
        TRY(Require(!FindOpen(*interface, kExclusive), EFI_ACCESS_DENIED));
        TRY(Require(!FindOpen(*interface, kByDriver),
                    use.Attributes & kExclusive ? EFI_NOT_READY : EFI_ACCESS_DENIED));
    }

    if (same) {
        same->Entry.OpenCount++;
    } else if (FindHandle(use.AgentHandle)) {
        PoolPtr<OPEN_RECORD> open = TRY(Allocated(PoolNew<OPEN_RECORD>(LINK_NODE(), use)));
        interface->Opens.InsertBack(std::move(open));
    }
    *pointer = interface->Pointer;
    return EFI_SUCCESS;
}

EFI_HANDLE DriverOf(EFI_HANDLE handle, const EFI_GUID& guid)
{
    const Critical critical;
    const Result<INTERFACE*> interface = FindInterface(handle, &guid, EFI_NOT_FOUND);
    const OPEN_RECORD* open = interface ? FindOpen(**interface, kByDriver) : nullptr;
    return open ? open->Entry.AgentHandle : nullptr;
}

} // namespace

bool DisconnectDriversOf(EFI_HANDLE handle, const EFI_GUID& guid)
{
    if (EFI_HANDLE driver = DriverOf(handle, guid))
        DisconnectController(handle, driver, nullptr);
    return !DriverOf(handle, guid);
}

EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** pointer)
{
    TRY(Require(pointer, EFI_INVALID_PARAMETER));
    const Critical critical;
    const Result<INTERFACE*> interface = FindInterface(handle, guid, EFI_UNSUPPORTED);
    *pointer = interface ? (*interface)->Pointer : nullptr;
    return interface.Status();
}

EFI_STATUS OpenProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** pointer, EFI_HANDLE agent,
                        EFI_HANDLE controller, uint32_t attributes)
{
    TRY(Require(pointer || attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL, EFI_INVALID_PARAMETER));
    const USE use = {agent, controller, attributes, 1};
    EFI_STATUS status = TryOpen(handle, guid, pointer, use);
    if (status == EFI_NOT_READY && DisconnectDriversOf(handle, *guid))
        status = TryOpen(handle, guid, pointer, use);
    if (status == EFI_UNSUPPORTED && attributes != EFI_OPEN_PROTOCOL_TEST_PROTOCOL)
        *pointer = nullptr;
    return status == EFI_NOT_READY ? EFI_ACCESS_DENIED : status;
}

EFI_STATUS CloseProtocol(EFI_HANDLE handle, const EFI_GUID* guid, EFI_HANDLE agent,
                         EFI_HANDLE controller)
{
    const Critical critical;
    INTERFACE* interface = TRY(FindInterface(handle, guid, EFI_NOT_FOUND));
    TRY(Require(FindHandle(agent) && (!controller || FindHandle(controller)),
                EFI_INVALID_PARAMETER));
    EFI_STATUS status = EFI_NOT_FOUND;
    for (OPEN_RECORD& open : interface->Opens) {
        if (open.Entry.AgentHandle == agent && open.Entry.ControllerHandle == controller) {
            interface->Opens.Remove(open);
            status = EFI_SUCCESS;
        }
    }
    return status;
}

EFI_STATUS OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID* guid, USE** entries,
                                   size_t* count)
{
    TRY(Require(entries && count, EFI_INVALID_PARAMETER));
    const Critical critical;
    const INTERFACE* interface =
        TRY(Require(FindInterface(handle, guid, EFI_NOT_FOUND).ValueOr(nullptr), EFI_NOT_FOUND));
    Array<USE> uses;
    TRY(Allocated(uses.Reserve(1)));
    for (const OPEN_RECORD& open : interface->Opens)
        TRY(Allocated(uses.Append(open.Entry)));
    *count = uses.Size();
    *entries = uses.Release();
    return EFI_SUCCESS;
}

} // namespace standin::core
