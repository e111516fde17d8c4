// Installing and removing interfaces, and telling those who wait for them.
#include <cstdarg>

#include "base/dxe/protocol.h"
#include "standin/core/events.h"
#include "standin/core/handles.h"
#include "standin/core/protocols.h"

namespace standin::core {
namespace {

constexpr uint32_t kHoldingAttributes = EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER |
                                        EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_EXCLUSIVE;

constinit uint64_t gInstallations = 0;

void Announce(INTERFACE& interface)
{
    interface.Serial = ++gInstallations;
    interface.Protocol->Interfaces.InsertBack(interface);
    for (const REGISTRATION& watcher : interface.Protocol->Watchers)
        SignalEvent(watcher.Event);
}

Result<INTERFACE*> FindExactly(EFI_HANDLE handle, const EFI_GUID* guid, const void* pointer)
{
    INTERFACE* interface = TRY(FindInterface(handle, guid, EFI_NOT_FOUND));
    return Require(interface->Pointer == pointer ? interface : nullptr, EFI_NOT_FOUND);
}

// Frees the interface of all its users, or leaves them running as they were.
EFI_STATUS Vacate(EFI_HANDLE handle, const EFI_GUID* guid, const void* pointer)
{
    {
        const Critical critical;
        TRY(FindExactly(handle, guid, pointer));
    }
    if (DisconnectDriversOf(handle, *guid)) {
        const Critical critical;
        INTERFACE* interface = TRY(FindExactly(handle, guid, pointer));
        if (!interface->Opens.Find(
                [](const OPEN_RECORD& open) { return open.Has(kHoldingAttributes); })) {
            interface->Opens.Clear();
            return EFI_SUCCESS;
        }
    }
    ConnectController(handle, nullptr, nullptr, true);
    return EFI_ACCESS_DENIED;
}

bool IsPathTaken(DpView path)
{
    EFI_HANDLE device = nullptr;
    return path && !IsError(LocateDevicePath(&gDevicePathProtocolGuid, &path, &device)) &&
           DpIsEndOfPath(path);
}

// The pairs of a variadic call.
class InterfaceList {
public:
    EFI_STATUS Read(va_list arguments)
    {
        while (const auto* guid = va_arg(arguments, const EFI_GUID*)) {
            TRY(Allocated(count_ < std::size(pairs_)));
            pairs_[count_++] = {guid, va_arg(arguments, void*)};
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS Install(EFI_HANDLE& handle) const
    {
        // Nobody hears of one interface before all are there.
        const Critical critical;
        const EFI_HANDLE original = handle;
        for (size_t done = 0; done < count_; done++) {
            const auto [guid, pointer] = pairs_[done];
            const bool taken =
                *guid == gDevicePathProtocolGuid && IsPathTaken(static_cast<DpView>(pointer));
            const EFI_STATUS status =
                taken ? EFI_ALREADY_STARTED
                      : InstallProtocolInterface(&handle, guid, EFI_NATIVE_INTERFACE, pointer);
            if (!IsError(status))
                continue;
            while (done-- > 0)
                UninstallProtocolInterface(handle, pairs_[done].first, pairs_[done].second);
            handle = original;
            return status;
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS Uninstall(EFI_HANDLE handle) const
    {
        for (size_t done = 0; done < count_; done++) {
            if (!IsError(
                    UninstallProtocolInterface(handle, pairs_[done].first, pairs_[done].second)))
                continue;
            for (const auto& [guid, pointer] : std::span(pairs_, done))
                InstallProtocolInterface(&handle, guid, EFI_NATIVE_INTERFACE, pointer);
            return EFI_INVALID_PARAMETER;
        }
        return EFI_SUCCESS;
    }

private:
    std::pair<const EFI_GUID*, void*> pairs_[16];
    size_t count_ = 0;
};

} // namespace

EFI_STATUS InstallProtocolInterface(EFI_HANDLE* handle, const EFI_GUID* guid,
                                    EFI_INTERFACE_TYPE type, void* pointer)
{
    TRY(Require(handle && guid && type == EFI_NATIVE_INTERFACE, EFI_INVALID_PARAMETER));
    const Critical critical;
    TRY(Require(!*handle || FindInterface(*handle, guid, EFI_NOT_FOUND).Status() == EFI_NOT_FOUND,
                EFI_INVALID_PARAMETER));

    PoolPtr<INTERFACE> interface = TRY(Allocated(PoolNew<INTERFACE>()));
    interface->Protocol = TRY(Allocated(FindOrAddProtocol(*guid)));
    HANDLE* record = TRY(Allocated(*handle ? FindHandle(*handle) : NewHandle()));
    interface->Handle = *handle = record->Value;
    interface->Pointer = pointer;
    Announce(record->Interfaces.InsertFront(std::move(interface)));
    return EFI_SUCCESS;
}

EFI_STATUS ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* guid, void* oldPointer,
                                      void* newPointer)
{
    TRY(Vacate(handle, guid, oldPointer));
    {
        const Critical critical;
        INTERFACE* interface = TRY(FindExactly(handle, guid, oldPointer));
        interface->Pointer = newPointer;
        interface->Protocol->Interfaces.Remove(*interface);
        Announce(*interface);
    }
    ConnectController(handle, nullptr, nullptr, true);
    return EFI_SUCCESS;
}

EFI_STATUS UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* guid, void* pointer)
{
    TRY(Vacate(handle, guid, pointer));
    const Critical critical;
    INTERFACE* interface = TRY(FindExactly(handle, guid, pointer));
    HANDLE& record = *FindHandle(handle);
    interface->Protocol->Interfaces.Remove(*interface);
    record.Interfaces.Remove(*interface);
    if (record.Interfaces.IsEmpty())
        DeleteHandle(record);
    return EFI_SUCCESS;
}

EFI_STATUS InstallMultipleProtocolInterfaces(EFI_HANDLE* handle, ...)
{
    TRY(Require(handle, EFI_INVALID_PARAMETER));
    InterfaceList list;
    va_list arguments;
    va_start(arguments, handle);
    const EFI_STATUS status = list.Read(arguments);
    va_end(arguments);
    return IsError(status) ? status : list.Install(*handle);
}

EFI_STATUS UninstallMultipleProtocolInterfaces(EFI_HANDLE handle, ...)
{
    InterfaceList list;
    va_list arguments;
    va_start(arguments, handle);
    const EFI_STATUS status = list.Read(arguments);
    va_end(arguments);
    return IsError(status) ? status : list.Uninstall(handle);
}

EFI_STATUS RegisterProtocolNotify(const EFI_GUID* guid, EFI_EVENT event, void** registration)
{
    const Critical critical;
    TRY(Require(guid && registration && MarkAsProtocolWatcher(event), EFI_INVALID_PARAMETER));
    PROTOCOL* protocol = TRY(Allocated(FindOrAddProtocol(*guid)));
    PoolPtr<REGISTRATION> watcher = TRY(Allocated(PoolNew<REGISTRATION>(LINK_NODE(), event)));
    *registration = &protocol->Watchers.InsertBack(std::move(watcher));
    return EFI_SUCCESS;
}

void ForgetProtocolWatcher(EFI_EVENT event)
{
    for (PROTOCOL& protocol : gProtocols) {
        for (REGISTRATION& watcher : protocol.Watchers) {
            if (watcher.Event == event)
                protocol.Watchers.Remove(watcher);
        }
    }
}

} // namespace standin::core
