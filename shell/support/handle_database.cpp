#include "shell/support/handle_database.h"

#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "base/dxe/variable.h"
#include "base/sort.h"
#include "uefi/protocol/component_name.h"
#include "uefi/protocol/driver_binding.h"
#include "uefi/protocol/driver_configuration.h"
#include "uefi/protocol/driver_diagnostics.h"
#include "uefi/protocol/loaded_image.h"
#include "uefi/protocol/shell.h"

namespace shell {
namespace {

struct PROTOCOL_ROLE {
    EFI_GUID Protocol;
    HANDLE_ROLE Role;
};

constexpr PROTOCOL_ROLE kProtocolRoles[] = {
    {gLoadedImageProtocolGuid, HANDLE_ROLE_IMAGE},
    {gDriverBindingProtocolGuid, HANDLE_ROLE_DRIVER_BINDING},
    {gDriverConfiguration2ProtocolGuid, HANDLE_ROLE_CONFIGURATION},
    {gDriverConfigurationProtocolGuid, HANDLE_ROLE_CONFIGURATION},
    {gDriverDiagnostics2ProtocolGuid, HANDLE_ROLE_DIAGNOSTICS},
    {gDriverDiagnosticsProtocolGuid, HANDLE_ROLE_DIAGNOSTICS},
    {gComponentName2ProtocolGuid, HANDLE_ROLE_COMPONENT_NAME},
    {gComponentNameProtocolGuid, HANDLE_ROLE_COMPONENT_NAME},
    {gDevicePathProtocolGuid, HANDLE_ROLE_DEVICE},
};

constexpr uint16_t kAllRoles = 0xFFE;
constexpr uint16_t kBusDriver = HANDLE_ROLE_DEVICE_DRIVER | HANDLE_ROLE_BUS_DRIVER;
constexpr uint16_t kParent = HANDLE_ROLE_DEVICE | HANDLE_ROLE_PARENT;
constexpr uint16_t kController = HANDLE_ROLE_DEVICE | HANDLE_ROLE_CONTROLLER;
constexpr uint16_t kChild = HANDLE_ROLE_DEVICE | HANDLE_ROLE_CHILD;
constexpr uint16_t kRelationRoles =
    kBusDriver | HANDLE_ROLE_PARENT | HANDLE_ROLE_CONTROLLER | HANDLE_ROLE_CHILD;

template <typename T>
EFI_STATUS AppendIfNew(Array<T>& list, T element)
{
    return Allocated(std::find(list.begin(), list.end(), element) != list.end() ||
                     list.Append(element));
}

// What a driver calls one of its controllers, or a child of that. Null when it has no name for it.
const char16_t* ControllerNameByDriver(EFI_HANDLE driver, EFI_HANDLE controller, EFI_HANDLE child,
                                       const char* language)
{
    auto* names = ProtocolOn<EFI_COMPONENT_NAME_PROTOCOL>(driver, gComponentName2ProtocolGuid);
    if (!names)
        names = ProtocolOn<EFI_COMPONENT_NAME_PROTOCOL>(driver, gComponentNameProtocolGuid);
    if (!names)
        return nullptr;

    const NarrowString chosen = ChooseDriverLanguage(names->SupportedLanguages, language);
    const char16_t* name = nullptr;
    return chosen && !IsError(
                         names->GetControllerName(names, controller, child, chosen.CStr(), &name))
               ? name
               : nullptr;
}

} // namespace

HandleList HandleArrayFor(const EFI_GUID* protocol)
{
    PoolArray<EFI_HANDLE> handles =
        (protocol ? LocateHandles(*protocol) : LocateAllHandles()).ValueOr({});
    const size_t count = handles.Size();
    return HandleList::Adopt(handles.Release(), count);
}

HandleList HandlesForAnyProtocol(std::initializer_list<const EFI_GUID*> protocols)
{
    HandleList handles;
    for (const EFI_GUID* protocol : protocols) {
        for (EFI_HANDLE handle : HandlesWith(*protocol)) {
            if (IsError(AppendIfNew(handles, handle)))
                return {};
        }
    }
    return handles;
}

Result<PoolArray<const EFI_GUID*>> ProtocolsOn(EFI_HANDLE handle)
{
    const EFI_GUID** protocols = nullptr;
    size_t count = 0;
    TRY(gBootServices->ProtocolsPerHandle(handle, &protocols, &count));
    return PoolArray<const EFI_GUID*>::Adopt(protocols, count);
}

Result<HandleDatabase> HandleDatabase::Capture()
{
    HandleDatabase database;
    database.handles_ = TRY(LocateAllHandles());
    const size_t count = database.handles_.Size();
    TRY(Allocated(database.nodes_.Resize(count) && database.byAddress_.Resize(count)));

    for (size_t position = 0; position < count; position++)
        database.byAddress_[position] = position;
    SortElements(database.byAddress_, [&](size_t a, size_t b) {
        return AddressOf(database.handles_[a]) < AddressOf(database.handles_[b]) ? -1 : 1;
    });

    for (size_t position = 0; position < count; position++)
        TRY(database.ReadHandle(position));
    return database;
}

EFI_STATUS HandleDatabase::ReadHandle(size_t position)
{
    // A handle or a protocol that went away meanwhile is no failure.
    const auto protocols = ProtocolsOn(handles_[position]);
    if (!protocols)
        return Allocated(protocols.Status() != EFI_OUT_OF_RESOURCES);

    for (const EFI_GUID* protocol : *protocols) {
        for (const PROTOCOL_ROLE& row : kProtocolRoles)
            nodes_[position].Roles |= row.Protocol == *protocol ? row.Role : 0;
        TRY(Allocated(ReadOpens(position, *protocol) != EFI_OUT_OF_RESOURCES));
    }
    return EFI_SUCCESS;
}

EFI_STATUS HandleDatabase::ReadOpens(size_t position, const EFI_GUID& protocol)
{
    const auto entries = TRY(OpenRecordsOf(handles_[position], protocol));
    for (const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& entry : entries) {
        const bool forChild = (entry.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) != 0;
        if (!forChild && (entry.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) == 0)
            continue;
        const OPEN open = {position, PositionOf(entry.AgentHandle),
                           forChild ? PositionOf(entry.ControllerHandle) : kNowhere, forChild};
        for (size_t party : {open.Controller, open.Agent, open.Child})
            TRY(Allocated(party == kNowhere || nodes_[party].Opens.Append(open)));
        if (open.Agent != kNowhere)
            TRY(AppendIfNew(nodes_[position].Agents, open.Agent));
    }
    return EFI_SUCCESS;
}

size_t HandleDatabase::PositionOf(EFI_HANDLE handle) const
{
    const size_t* found =
        std::partition_point(byAddress_.begin(), byAddress_.end(), [&](size_t position) {
            return AddressOf(handles_[position]) < AddressOf(handle);
        });
    return found != byAddress_.end() && handles_[*found] == handle ? *found : kNowhere;
}

bool HandleDatabase::HasRole(EFI_HANDLE handle, uint16_t roles) const
{
    const size_t position = PositionOf(handle);
    return position != kNowhere && (nodes_[position].Roles & roles) != 0;
}

// The roles towards the driver and the controller. A handle may come several times, or not at all.
Result<Array<HandleDatabase::ROLES_AT>> HandleDatabase::ClassifyHandles(EFI_HANDLE driver,
                                                                        EFI_HANDLE controller) const
{
    Array<ROLES_AT> found;
    bool fits = true;
    const auto give = [&](size_t position, uint16_t roles) {
        fits = fits && (position == kNowhere || found.Append({position, roles}));
    };

    const size_t agent = PositionOf(driver);
    const size_t subject = controller ? PositionOf(controller) : agent;
    if (subject == kNowhere)
        return found;
    for (const OPEN& open : nodes_[subject].Opens) {
        const bool byDriver = !driver || (agent != kNowhere && open.Agent == agent);
        if (controller ? open.Controller == subject : byDriver) {
            give(open.Controller, kController);
            if (open.ForChild || byDriver)
                give(open.Agent, open.ForChild ? kBusDriver : uint16_t{HANDLE_ROLE_DEVICE_DRIVER});
            if (byDriver)
                give(open.Child, kChild);
        } else if (controller && open.Child == subject) {
            give(open.Controller, kParent);
        }
    }
    TRY(Allocated(fits));
    return found;
}

Result<HandleList> HandleDatabase::SelectHandlesByRole(EFI_HANDLE driver, EFI_HANDLE controller,
                                                       uint16_t roles) const
{
    TRY(Require((roles & ~kAllRoles) == 0 && (driver || (roles & HANDLE_ROLE_CHILD) == 0),
                EFI_INVALID_PARAMETER));
    Array<ROLES_AT> found = TRY(ClassifyHandles(driver, controller));
    if ((roles & kRelationRoles) == 0) {
        for (size_t position = 0; position < handles_.Size(); position++)
            TRY(Allocated(found.Append({position, 0})));
    }
    SortElements(found, [](ROLES_AT a, ROLES_AT b) { return a.Position < b.Position ? -1 : 1; });

    HandleList selected;
    for (const ROLES_AT* next = found.begin(); next != found.end();) {
        const size_t position = next->Position;
        uint16_t held = nodes_[position].Roles;
        for (; next != found.end() && next->Position == position; next++)
            held |= next->Roles;
        if ((held & roles) == roles)
            TRY(Allocated(selected.Append(handles_[position])));
    }
    return selected;
}

// Asked of a bus once for each of its children, so it does not go through the bus's opens.
Result<HandleList> HandleDatabase::DriversOf(EFI_HANDLE controller) const
{
    HandleList drivers;
    const size_t position = PositionOf(controller);
    if (position == kNowhere)
        return drivers;
    for (size_t agent : nodes_[position].Agents) {
        if ((nodes_[agent].Roles & HANDLE_ROLE_DRIVER_BINDING) != 0)
            TRY(Allocated(drivers.Append(handles_[agent])));
    }
    SortElements(drivers, [&](EFI_HANDLE a, EFI_HANDLE b) {
        return PositionOf(a) < PositionOf(b) ? -1 : 1;
    });
    return drivers;
}

Result<HandleList> HandleDatabase::ParentsOf(EFI_HANDLE controller) const
{
    return SelectHandlesByRole(nullptr, controller, kParent);
}

Result<HandleList> HandleDatabase::ControllersOf(EFI_HANDLE driver) const
{
    return SelectHandlesByRole(driver, nullptr, kController);
}

Result<HandleList> HandleDatabase::ChildrenOf(EFI_HANDLE driver, EFI_HANDLE controller) const
{
    return SelectHandlesByRole(driver, controller, kChild);
}

Result<HandleList> HandleDatabase::ChildHandlesOfDriver(EFI_HANDLE driver) const
{
    HandleList all;
    const HandleList controllers = TRY(ControllersOf(driver));
    for (EFI_HANDLE controller : controllers) {
        const HandleList children = TRY(ChildrenOf(driver, controller));
        TRY(Allocated(all.AppendAll(children.Span())));
    }
    return all;
}

Result<HandleList> HandleDatabase::ChildHandlesOfController(EFI_HANDLE controller) const
{
    HandleList all;
    const HandleList drivers = TRY(DriversOf(controller));
    for (EFI_HANDLE driver : drivers) {
        HandleList children = TRY(ChildrenOf(driver, controller));
        children.RemoveIf([&](EFI_HANDLE child) {
            return std::find(all.begin(), all.end(), child) != all.end();
        });
        TRY(Allocated(all.AppendAll(children.Span())));
    }
    return all;
}

// Null when no driver has a name for the device.
Result<const char16_t*> HandleDatabase::ComponentNameOf(EFI_HANDLE device,
                                                        const char* language) const
{
    HandleList controllers = TRY(ParentsOf(device));
    TRY(Allocated(controllers.Insert(0, device)));
    for (EFI_HANDLE controller : controllers) {
        const HandleList drivers = TRY(DriversOf(controller));
        for (EFI_HANDLE driver : drivers) {
            EFI_HANDLE child = controller == device ? nullptr : device;
            if (const char16_t* name = ControllerNameByDriver(driver, controller, child, language))
                return name;
        }
    }
    return nullptr;
}

Result<WideString> HandleDatabase::DeviceName(EFI_HANDLE device, uint32_t flags,
                                              const char* language) const
{
    if ((flags & EFI_DEVICE_NAME_USE_COMPONENT_NAME) != 0) {
        const char16_t* name = TRY(ComponentNameOf(device, language));
        if (name)
            return Allocated(WideString(name));
    }
    const DpView path =
        (flags & EFI_DEVICE_NAME_USE_DEVICE_PATH) != 0 ? DpOfHandle(device) : nullptr;
    if (!path)
        return EFI_NOT_FOUND;
    return Allocated(DpToText(path, true, true));
}

NarrowString ChooseDriverLanguage(const char* supported, const char* language, LANGUAGE_CODES codes)
{
    const auto platform =
        ReadGlobalVariableAlloc(codes == LANGUAGE_CODES::Iso639 ? u"Lang" : u"PlatformLang")
            .ValueOr({});
    return PickBestLanguage(ViewOf(supported), codes,
                            {ViewOf(language), TextIn<char>(platform.Span()), ViewOf(supported)});
}

const char16_t* DriverNameOfHandle(EFI_HANDLE driver, const char* language)
{
    for (const EFI_GUID* version : {&gComponentName2ProtocolGuid, &gComponentNameProtocolGuid}) {
        auto* names = ProtocolOn<EFI_COMPONENT_NAME_PROTOCOL>(driver, *version);
        if (!names)
            continue;
        const NarrowString chosen = ChooseDriverLanguage(names->SupportedLanguages, language);
        if (!chosen)
            return nullptr;
        const char16_t* name = nullptr;
        if (!IsError(names->GetDriverName(names, chosen.CStr(), &name)))
            return name;
    }
    return nullptr;
}

} // namespace shell
