// Starting and stopping drivers on controllers.
#include "base/dxe/protocol.h"
#include "standin/core/events.h"
#include "standin/core/handles.h"
#include "standin/core/protocols.h"
#include "uefi/protocol/driver_binding.h"

namespace standin::core {
namespace {

using Handles = Array<EFI_HANDLE>;

bool Contains(const Handles& handles, EFI_HANDLE handle)
{
    return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

bool IsLive(EFI_HANDLE handle)
{
    const Critical critical;
    return FindHandle(handle) != nullptr;
}

// The distinct handles in one field of the controller's open records, of one agent or of all.
Result<Handles> UsersOf(EFI_HANDLE controller, uint32_t attribute, EFI_HANDLE agent,
                        EFI_HANDLE EFI_OPEN_PROTOCOL_INFORMATION_ENTRY::*field)
{
    const Critical critical;
    Handles users;
    const HANDLE* handle = FindHandle(controller);
    if (!handle)
        return users;
    for (const INTERFACE& interface : handle->Interfaces) {
        for (const OPEN_RECORD& open : interface.Opens) {
            if (open.Has(attribute) && (!agent || open.Entry.AgentHandle == agent) &&
                !Contains(users, open.Entry.*field))
                TRY(Allocated(users.Append(open.Entry.*field)));
        }
    }
    return users;
}

Result<Handles> ChildrenOf(EFI_HANDLE controller, EFI_HANDLE driver)
{
    return UsersOf(controller, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER, driver,
                   &EFI_OPEN_PROTOCOL_INFORMATION_ENTRY::ControllerHandle);
}

Result<Handles> DriversOf(EFI_HANDLE controller, EFI_HANDLE driver)
{
    return UsersOf(controller, EFI_OPEN_PROTOCOL_BY_DRIVER, driver,
                   &EFI_OPEN_PROTOCOL_INFORMATION_ENTRY::AgentHandle);
}

// The preferred drivers rank by their place, above all versions.
uint64_t RankOf(const INTERFACE& interface, const EFI_HANDLE* preferred)
{
    const auto* binding = static_cast<EFI_DRIVER_BINDING_PROTOCOL*>(interface.Pointer);
    for (size_t place = 0; preferred && preferred[place]; place++) {
        if (preferred[place] == interface.Handle || preferred[place] == binding->ImageHandle)
            return UINT64_MAX - place;
    }
    return binding->Version;
}

struct CANDIDATE {
    EFI_HANDLE Driver;
    uint64_t Rank;
};

Result<Array<CANDIDATE>> RankDrivers(const EFI_HANDLE* preferred)
{
    const Critical critical;
    Array<CANDIDATE> ranked;
    const PROTOCOL* bindings = FindProtocol(gDriverBindingProtocolGuid);
    if (!bindings)
        return ranked;
    for (const INTERFACE& interface : bindings->Interfaces) {
        const CANDIDATE candidate = {interface.Handle, RankOf(interface, preferred)};
        const CANDIDATE* place =
            std::partition_point(ranked.begin(), ranked.end(), [&](const CANDIDATE& other) {
                return other.Rank >= candidate.Rank;
            });
        TRY(Allocated(ranked.Insert(place - ranked.begin(), candidate)));
    }
    return ranked;
}

// Each driver is started at most once. What it installs may let a better one start, so the search
// then begins again.
EFI_STATUS StartDrivers(EFI_HANDLE controller, const EFI_HANDLE* preferred, DpView remainingPath)
{
    Array<CANDIDATE> untried = TRY(RankDrivers(preferred));
    bool started = false;
    for (size_t index = 0; index < untried.Size();) {
        auto* binding = ProtocolOn<EFI_DRIVER_BINDING_PROTOCOL>(untried[index].Driver);
        if (!binding || IsError(binding->Supported(binding, controller, remainingPath))) {
            index++;
            continue;
        }
        started |= !IsError(binding->Start(binding, controller, remainingPath));
        untried.Remove(std::exchange(index, 0));
    }
    return Require(started || (remainingPath && DpIsEndOfPath(remainingPath)), EFI_NOT_FOUND);
}

// EFI_NOT_FOUND when the child is not this driver's.
EFI_STATUS StopDriver(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child)
{
    auto* binding =
        TRY(Require(ProtocolOn<EFI_DRIVER_BINDING_PROTOCOL>(driver), EFI_INVALID_PARAMETER));
    const Handles children = TRY(ChildrenOf(controller, driver));
    TRY(Require(!child || Contains(children, child), EFI_NOT_FOUND));

    const std::span<const EFI_HANDLE> leaving = child ? std::span(&child, 1) : children.Span();
    if (!leaving.empty() &&
        IsError(binding->Stop(binding, controller, leaving.size(), leaving.data())))
        return EFI_DEVICE_ERROR;
    if (leaving.size() < children.Size() || !IsLive(controller))
        return EFI_SUCCESS;
    return Require(!IsError(binding->Stop(binding, controller, 0, nullptr)), EFI_DEVICE_ERROR);
}

} // namespace

EFI_STATUS ConnectController(EFI_HANDLE controller, const EFI_HANDLE* preferred,
                             DpView remainingPath, bool recursive)
{
    TRY(Require(IsLive(controller), EFI_INVALID_PARAMETER));
    const EFI_STATUS status = StartDrivers(controller, preferred, remainingPath);
    if (recursive) {
        const Handles children = TRY(ChildrenOf(controller, nullptr));
        for (EFI_HANDLE child : children)
            ConnectController(child, nullptr, nullptr, true);
    }
    return status;
}

EFI_STATUS DisconnectController(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child)
{
    TRY(Require(IsLive(controller) && (!driver || IsLive(driver)) && (!child || IsLive(child)),
                EFI_INVALID_PARAMETER));
    const Handles drivers = TRY(DriversOf(controller, driver));
    EFI_STATUS result = drivers.IsEmpty() || !child ? EFI_SUCCESS : EFI_NOT_FOUND;
    for (EFI_HANDLE managing : drivers) {
        // Stopping one driver may have stopped those that built on it.
        const Handles still = TRY(DriversOf(controller, managing));
        const EFI_STATUS status =
            still.IsEmpty() ? EFI_NOT_FOUND : StopDriver(controller, managing, child);
        if (status != EFI_NOT_FOUND && result != EFI_DEVICE_ERROR)
            result = status;
    }
    return result;
}

} // namespace standin::core
