// How handles relate: which drives which, and which is whose parent or child.
#pragma once

#include "base/language.h"
#include "base/result.h"

namespace shell {

using HandleList = Array<EFI_HANDLE>;

// The handles that carry the protocol, or all for null. Empty when there is none, or no memory.
HandleList HandleArrayFor(const EFI_GUID* protocol);

// Protocol by protocol, each handle once.
HandleList HandlesForAnyProtocol(std::initializer_list<const EFI_GUID*> protocols);

// Fails for a handle that is gone.
Result<PoolArray<const EFI_GUID*>> ProtocolsOn(EFI_HANDLE handle);

enum HANDLE_ROLE : uint16_t {
    // By the protocols that a handle carries, in either version.
    HANDLE_ROLE_IMAGE = 0x002,
    HANDLE_ROLE_DRIVER_BINDING = 0x004,
    HANDLE_ROLE_CONFIGURATION = 0x020,
    HANDLE_ROLE_DIAGNOSTICS = 0x040,
    HANDLE_ROLE_COMPONENT_NAME = 0x080,
    HANDLE_ROLE_DEVICE = 0x100, // also every parent, controller and child

    // Towards the driver and the controller in question.
    HANDLE_ROLE_DEVICE_DRIVER = 0x008,
    HANDLE_ROLE_BUS_DRIVER = 0x010,
    HANDLE_ROLE_PARENT = 0x200,
    HANDLE_ROLE_CONTROLLER = 0x400,
    HANDLE_ROLE_CHILD = 0x800,
};

// One look at the firmware's handles, their protocols and who has opened them. A question about a
// handle then costs only as much as that handle has relations. Lists are in the firmware's order.
class HandleDatabase {
public:
    static Result<HandleDatabase> Capture();

    std::span<const EFI_HANDLE> Handles() const { return handles_.Span(); }

    // Whether the handle's own protocols give it one of the roles.
    bool HasRole(EFI_HANDLE handle, uint16_t roles) const;

    // The handles that have all the roles; the list may be empty. Driver and controller may each be
    // null, but children are only known by their driver.
    Result<HandleList> SelectHandlesByRole(EFI_HANDLE driver, EFI_HANDLE controller,
                                           uint16_t roles) const;

    Result<HandleList> DriversOf(EFI_HANDLE controller) const;
    Result<HandleList> ParentsOf(EFI_HANDLE controller) const;
    Result<HandleList> ControllersOf(EFI_HANDLE driver) const;
    Result<HandleList> ChildrenOf(EFI_HANDLE driver, EFI_HANDLE controller) const;

    // Controller by controller, so a child of two controllers comes twice.
    Result<HandleList> ChildHandlesOfDriver(EFI_HANDLE driver) const;

    // Driver by driver, each child once.
    Result<HandleList> ChildHandlesOfController(EFI_HANDLE controller) const;

    // What its drivers call a device, else what its parents' drivers do, else its path as text, as
    // far as the EFI_DEVICE_NAME_USE flags allow. EFI_NOT_FOUND when none of those gives a name.
    Result<WideString> DeviceName(EFI_HANDLE device, uint32_t flags, const char* language) const;

private:
    static constexpr size_t kNowhere = SIZE_MAX;

    // An open by a driver, or for a child, in positions of `handles_`.
    struct OPEN {
        size_t Controller;
        size_t Agent;
        size_t Child;
        bool ForChild;
    };

    struct NODE {
        uint16_t Roles;
        Array<OPEN> Opens;    // all in which the handle has a part
        Array<size_t> Agents; // of the opens on the handle itself, each once
    };

    struct ROLES_AT {
        size_t Position;
        uint16_t Roles;
    };

    EFI_STATUS ReadHandle(size_t position);
    EFI_STATUS ReadOpens(size_t position, const EFI_GUID& protocol);
    Result<const char16_t*> ComponentNameOf(EFI_HANDLE device, const char* language) const;
    size_t PositionOf(EFI_HANDLE handle) const;
    Result<Array<ROLES_AT>> ClassifyHandles(EFI_HANDLE driver, EFI_HANDLE controller) const;

    PoolArray<EFI_HANDLE> handles_;
    Array<NODE> nodes_;
    Array<size_t> byAddress_;
};

// The best of a driver's languages for the one asked for (or null), else for the platform's, else
// its first. Missing when there is none.
NarrowString ChooseDriverLanguage(const char* supported, const char* language,
                                  LANGUAGE_CODES codes = LANGUAGE_CODES::Rfc4646);

// The text belongs to the driver. Null when it has no name.
const char16_t* DriverNameOfHandle(EFI_HANDLE driver, const char* language = nullptr);

} // namespace shell
