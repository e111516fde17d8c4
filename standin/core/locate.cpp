// Finding handles and interfaces.
#include "base/caller_buffer.h"
#include "base/dxe/device_path.h"
#include "standin/core/events.h"
#include "standin/core/handles.h"
#include "standin/core/protocols.h"

namespace standin::core {
namespace {

// A new registration also gives the interfaces that were there before it.
struct ARRIVAL {
    REGISTRATION* Watcher = nullptr;
    const INTERFACE* Interface = nullptr;

    void MarkAsGiven() const
    {
        if (Interface)
            Watcher->LastSerialGiven = Interface->Serial;
    }
};

ARRIVAL NextArrival(const void* key)
{
    for (const PROTOCOL& protocol : gProtocols) {
        if (REGISTRATION* watcher =
                protocol.Watchers.Find([key](const REGISTRATION& other) { return &other == key; }))
            return {watcher, protocol.Interfaces.Find([watcher](const INTERFACE& interface) {
                        return interface.Serial > watcher->LastSerialGiven;
                    })};
    }
    return {};
}

// Fills as much of `room` as it can, and gives the number of handles that there are.
size_t Collect(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, const void* key,
               std::span<EFI_HANDLE> room)
{
    size_t count = 0;
    const auto add = [&](EFI_HANDLE handle) {
        if (count++ < room.size())
            room[count - 1] = handle;
    };

    if (search == AllHandles) {
        for (const HANDLE& handle : gHandles)
            add(handle.Value);
    } else if (search == ByRegisterNotify) {
        const ARRIVAL arrival = NextArrival(key);
        if (arrival.Interface)
            add(arrival.Interface->Handle);
        if (!room.empty())
            arrival.MarkAsGiven();
    } else if (const PROTOCOL* protocol = FindProtocol(*guid)) {
        for (const INTERFACE& interface : protocol->Interfaces)
            add(interface.Handle);
    }
    return count;
}

bool IsSearch(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, const void* key)
{
    return search == AllHandles || (search == ByProtocol && guid) ||
           (search == ByRegisterNotify && key);
}

// The nodes of the first instance.
Bytes FirstInstance(DpView path)
{
    DpView end = path;
    while (!DpIsEndType(end) && end->Length >= sizeof(*end))
        end = DpNextNode(end);
    return DpBytesBefore(path, end);
}

} // namespace

EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, void* key,
                        size_t* size, EFI_HANDLE* buffer)
{
    TRY(Require(IsSearch(search, guid, key) && size && (buffer || *size == 0),
                EFI_INVALID_PARAMETER));
    const Critical critical;
    const size_t needed =
        Collect(search, guid, key, {buffer, *size / sizeof(EFI_HANDLE)}) * sizeof(EFI_HANDLE);
    TRY(Require(needed > 0, EFI_NOT_FOUND));
    return RequireRoom(*size, needed);
}

EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, void* key,
                              size_t* count, EFI_HANDLE** handles)
{
    TRY(Require(IsSearch(search, guid, key) && count && handles, EFI_INVALID_PARAMETER));
    *count = 0;
    *handles = nullptr;
    const Critical critical;
    const size_t found = Collect(search, guid, key, {});
    TRY(Require(found > 0, EFI_NOT_FOUND));
    auto buffer = TRY(Allocated(PoolArray<EFI_HANDLE>::AllocateUncleared(found)));
    *count = Collect(search, guid, key, buffer);
    *handles = buffer.Release();
    return EFI_SUCCESS;
}

EFI_STATUS LocateProtocol(const EFI_GUID* guid, void* registration, void** pointer)
{
    TRY(Require(guid && pointer, EFI_INVALID_PARAMETER));
    const Critical critical;
    const INTERFACE* interface = nullptr;
    if (registration) {
        const ARRIVAL arrival = NextArrival(registration);
        arrival.MarkAsGiven();
        interface = arrival.Interface;
    } else if (const PROTOCOL* protocol = FindProtocol(*guid)) {
        interface = protocol->Interfaces.First();
    }
    *pointer = interface ? interface->Pointer : nullptr;
    return Require(interface != nullptr, EFI_NOT_FOUND);
}

EFI_STATUS LocateDevicePath(const EFI_GUID* guid, DpView* path, EFI_HANDLE* device)
{
    TRY(Require(guid && path && *path, EFI_INVALID_PARAMETER));
    const Bytes wanted = FirstInstance(*path);
    const Critical critical;
    const PROTOCOL* protocol = TRY(Require(FindProtocol(*guid), EFI_NOT_FOUND));

    EFI_HANDLE best = nullptr;
    size_t matched = 0;
    for (const INTERFACE& interface : protocol->Interfaces) {
        const DpView own = DpOfHandle(interface.Handle);
        const Bytes nodes = own ? FirstInstance(own) : Bytes();
        if (own && (!best || nodes.size() > matched) && nodes.size() <= wanted.size() &&
            BytesEqual(nodes, wanted.first(nodes.size()))) {
            best = interface.Handle;
            matched = nodes.size();
        }
    }
    TRY(Require(best, EFI_NOT_FOUND));
    TRY(Require(device, EFI_INVALID_PARAMETER));
    *device = best;
    *path = reinterpret_cast<DpView>(wanted.data() + matched);
    return EFI_SUCCESS;
}

EFI_STATUS ProtocolsPerHandle(EFI_HANDLE handle, const EFI_GUID*** guids, size_t* count)
{
    const Critical critical;
    const HANDLE* record = FindHandle(handle);
    TRY(Require(record && guids && count, EFI_INVALID_PARAMETER));
    Array<const EFI_GUID*> found;
    for (const INTERFACE& interface : record->Interfaces)
        TRY(Allocated(found.Append(&interface.Protocol->Guid)));
    *count = found.Size();
    *guids = found.Release();
    return EFI_SUCCESS;
}

} // namespace standin::core
