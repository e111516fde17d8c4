/*
 * Stands in for the firmware's handle database and variable services, so that shell code can run
 * in an ordinary process. Handles live in one global map, which the boot service functions search
 * and the fixture's static methods fill. The constructor connects those functions and creates a
 * first handle with the protocols the shell relies on; the destructor shuts the shell's parts down
 * and empties the globals. Opens are recorded only through Open, never by the OpenProtocol
 * service.
 */
#include "tests/unit/shell/services/services.h"

#include <map>
#include <optional>
#include <vector>

#include "shell/core/command_registry.h"
#include "shell/core/environment.h"
#include "shell/support/protocol_names.h"
#include "standin/hii/protocols.h"
#include "standin/runtime/variable_store.h"
#include "standin/support/collation.h"
#include "standin/support/path_text.h"
#include "standin/support/path_utilities.h"

namespace {

struct HANDLE_RECORD {
    std::vector<PROTOCOL_INTERFACE> Protocols;
    std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> Opens;
};

// Ordered by handle value, which grows with each new handle, so every search returns handles in
// order of creation.
std::map<EFI_HANDLE, HANDLE_RECORD> gHandles;
std::optional<standin::runtime::VariableStore> gVariables;

// The copy comes from the pool and belongs to the caller, as with buffers from real boot services.
template <typename T>
EFI_STATUS HandOut(const std::vector<T>& elements, T** buffer, size_t* count)
{
    *buffer = PoolArray<T>::CopyOf(elements).Release();
    *count = elements.size();
    return EFI_SUCCESS;
}

EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface)
{
    // Must come first, because indexing the map with an unknown handle would add an empty record
    // for it.
    TRY(Require(gHandles.contains(handle), EFI_INVALID_PARAMETER));
    for (const PROTOCOL_INTERFACE& protocol : gHandles[handle].Protocols) {
        if (*protocol.Guid == *guid) {
            *interface = const_cast<void*>(protocol.Interface);
            return EFI_SUCCESS;
        }
    }
    return EFI_UNSUPPORTED;
}

// A null GUID selects every handle.
std::vector<EFI_HANDLE> Carrying(const EFI_GUID* guid)
{
    std::vector<EFI_HANDLE> found;
    for (void* interface = nullptr; const auto& [handle, record] : gHandles) {
        if (!guid || HandleProtocol(handle, guid, &interface) == EFI_SUCCESS)
            found.push_back(handle);
    }
    return found;
}

void OfferHandles(EFI_BOOT_SERVICES& services)
{
    services.HandleProtocol = HandleProtocol;
    // Agent, controller and attributes are ignored. Callers that only test for a protocol may pass
    // no place for the interface, hence the spare pointer.
    services.OpenProtocol = [](EFI_HANDLE handle, const EFI_GUID* guid, void** interface, auto...) {
        void* unwanted = nullptr;
        return HandleProtocol(handle, guid, interface ? interface : &unwanted);
    };
    services.CloseProtocol = [](auto...) { return EFI_NOT_FOUND; };
    services.LocateHandleBuffer = [](auto, const EFI_GUID* guid, void*, size_t* count,
                                     EFI_HANDLE** handles) {
        return Carrying(guid).empty() ? EFI_NOT_FOUND : HandOut(Carrying(guid), handles, count);
    };
    services.LocateProtocol = [](const EFI_GUID* guid, void*, void** interface) {
        return Carrying(guid).empty() ? EFI_NOT_FOUND
                                      : HandleProtocol(Carrying(guid)[0], guid, interface);
    };
    // Only a path equal as a whole matches; a handle whose path is merely a prefix does not, and
    // the caller's path is never advanced.
    services.LocateDevicePath = [](const EFI_GUID* guid, DpView* path, EFI_HANDLE* device) {
        for (EFI_HANDLE handle : Carrying(guid)) {
            *device = handle;
            if (DpEqual(ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(handle), *path))
                return EFI_SUCCESS;
        }
        return EFI_NOT_FOUND;
    };
    services.ProtocolsPerHandle = [](EFI_HANDLE handle, const EFI_GUID*** guids, size_t* count) {
        if (!gHandles.contains(handle))
            return EFI_INVALID_PARAMETER;
        std::vector<const EFI_GUID*> found;
        for (const PROTOCOL_INTERFACE& protocol : gHandles[handle].Protocols)
            found.push_back(protocol.Guid);
        return HandOut(found, guids, count);
    };
    services.OpenProtocolInformation = [](EFI_HANDLE handle, const EFI_GUID* guid, auto** entries,
                                          size_t* count) {
        // All opens are of the handle's first protocol.
        const HANDLE_RECORD& record = gHandles[handle];
        return HandOut(*guid == *record.Protocols[0].Guid ? record.Opens : decltype(record.Opens)(),
                       entries, count);
    };
}

} // namespace

ShellServicesTest::ShellServicesTest()
{
    using namespace standin;
    gVariables.emplace(nullptr);
    OfferHandles(firmware_.BootServices);
    EFI_RUNTIME_SERVICES& services = firmware_.RuntimeServices;
    services.GetVariable = [](auto... arguments) { return gVariables->Get(arguments...); };
    services.SetVariable = [](auto... arguments) { return gVariables->Set(arguments...); };
    services.GetNextVariableName = [](auto... arguments) {
        return gVariables->GetNextName(arguments...);
    };
    // As the first handle of each test, this one shifts the numbers of those a test creates
    // itself.
    NewHandle({&support::gPathUtilities, &support::gToText, &support::gCollation, &hii::gDatabase,
               &hii::gStringProtocol});
}

// What the shell's unload empties, and what the firmware would lose at a reset.
ShellServicesTest::~ShellServicesTest()
{
    // The shell's own state goes first, while the handles and variables it may refer to still
    // exist.
    shell::HandleParsingLibraryDestructor();
    shell::CommandLibraryDestructor();
    shell::ClearEnvironmentCache();
    gHandles.clear();
    gVariables.reset();
}

EFI_HANDLE ShellServicesTest::NewHandle(std::initializer_list<PROTOCOL_INTERFACE> protocols)
{
    // Never reset, not even between tests, so a removed handle's value does not return under a new
    // one. Counting starts at 1, which keeps handles from being null.
    static uint64_t last = 0;
    EFI_HANDLE handle = PointerTo(++last);
    gHandles[handle].Protocols = protocols;
    return handle;
}

void ShellServicesTest::AddProtocol(EFI_HANDLE handle, PROTOCOL_INTERFACE protocol)
{
    // Added at the end, so the protocol that carries the opens stays first.
    gHandles[handle].Protocols.push_back(protocol);
}

void ShellServicesTest::RemoveHandle(EFI_HANDLE handle)
{
    // Opens recorded on other handles keep naming this one, which lets a test show a driver that
    // has vanished.
    gHandles.erase(handle);
}

// Without a child, the driver manages the controller and the entry names the controller itself.
// With one, the entry is still stored on the controller but names the child: Open(bus, driver,
// child) makes child a child of bus.
void ShellServicesTest::Open(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child)
{
    const uint32_t kind =
        child ? EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER : EFI_OPEN_PROTOCOL_BY_DRIVER;
    gHandles[controller].Opens.push_back({driver, child ? child : controller, kind, 1});
}
