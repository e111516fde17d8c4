// A bus driver with a controller of its own and one child, and all that no module of ours offers:
// diagnostics, configuration and a dynamic shell command.
#include "base/driver/driver_model.h"
#include "base/driver/image_entry.h"
#include "base/dxe/console.h"
#include "base/dxe/device_path.h"
#include "uefi/protocol/driver_configuration.h"
#include "uefi/protocol/driver_diagnostics.h"
#include "uefi/protocol/shell_dynamic_command.h"

namespace {

using ACTION = EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED;

constexpr EFI_GUID gSampleBusGuid = "0b5a2e61-7c43-4d9f-a1e8-36f2c47d90b5"_guid;
constexpr EFI_GUID gSampleChildGuid = "0b5a2e62-7c43-4d9f-a1e8-36f2c47d90b5"_guid;

// Packed, so that the end node follows the vendor node without a gap. A device path is walked by
// adding the length of each node to its address.
struct [[gnu::packed]] BUS_PATH {
    HARDWARE_VENDOR_DEVICE_PATH Vendor = {DpHeaderOf<HARDWARE_VENDOR_DEVICE_PATH>(),
                                          gSampleBusGuid};
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
};

constexpr BUS_PATH kBusPath;
constexpr LANGUAGE_STRING_ENTRY kBusName[] = {{kEnglish, u"Sample bus"}};
constexpr LANGUAGE_STRING_ENTRY kChildName[] = {{kEnglish, u"Sample child"}};

// Both handles start as null, because installing protocols on a null handle makes a new one. Entry
// fills gBus and Start fills gChild.
constinit EFI_HANDLE gBus = nullptr;
constinit EFI_HANDLE gChild = nullptr;
// These hold what Start has opened until Stop closes it, the controller's own protocol and the
// child's link to it apart.
constinit OpenedProtocol<void> gBusOpen;
constinit OpenedProtocol<void> gChildOpen;
constinit bool gOptionsAreValid = false;

// Tries the same open by driver that Start makes and keeps nothing but its status, so a controller
// without the bus GUID, or one already taken, is refused.
EFI_STATUS Supported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
{
    return OpenedProtocol<void>::ByDriver(controller, gImageHandle, gSampleBusGuid).Status();
}

// Takes the controller first, then makes the child, and last opens the controller's device path on
// behalf of the child. That last open needs the handle that the install has just stored in gChild,
// and it is what tells the firmware that the child belongs to this controller.
EFI_STATUS Start(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
{
    gBusOpen = TRY(OpenedProtocol<void>::ByDriver(controller, gImageHandle, gSampleBusGuid));
    TRY(InstallProtocols(gChild, {{gSampleChildGuid, nullptr}}));
    gChildOpen = TRY(
        OpenedProtocol<void>::ByChild(controller, gImageHandle, gChild, gDevicePathProtocolGuid));
    return EFI_SUCCESS;
}

// The firmware stops a bus driver in two rounds: first with its children, then with a count of
// zero for the controller itself. The list of children is not looked at, since there is one at
// most.
EFI_STATUS Stop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE, size_t childCount, const EFI_HANDLE*)
{
    (childCount == 0 ? gBusOpen : gChildOpen).Close();
    // gChild is emptied as its handle is passed on, so that the next Start gets a new handle and
    // does not reuse a stale one.
    return childCount == 0
               ? EFI_SUCCESS
               : UninstallProtocols(std::exchange(gChild, nullptr), {{gSampleChildGuid, nullptr}});
}

// The names cover one controller, the handle made by Entry. With no child given the answer is the
// bus name, otherwise the child name.
Result<LanguageStrings> NameOfController(EFI_HANDLE controller, EFI_HANDLE child)
{
    TRY(Require(controller == gBus, EFI_UNSUPPORTED));
    return LanguageStrings(child ? kChildName : kBusName);
}

// Only the manufacturing test fails.
EFI_STATUS RunDiagnostics(EFI_DRIVER_DIAGNOSTICS_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE,
                          EFI_DRIVER_DIAGNOSTIC_TYPE type, const char*, EFI_GUID**, size_t* size,
                          char16_t** report)
{
    // The report is filled in before the type is judged, so the failing manufacturing test hands
    // one over too. Release leaves the buffer to the caller.
    TRY(Require(controller == gBus, EFI_UNSUPPORTED));
    *report = TRY(Allocated(WideString(u"Tested").Release()));
    *size = WideSize(*report);
    return Require(type != EfiDriverDiagnosticTypeManufacturing, EFI_DEVICE_ERROR);
}

// It cannot set all controllers at once, and wants a restart of the one it has set.
EFI_STATUS SetOptions(EFI_DRIVER_CONFIGURATION_PROTOCOL*, EFI_HANDLE controller, EFI_HANDLE,
                      const char*, ACTION* action)
{
    *action = EfiDriverConfigurationActionRestartController;
    // A request for all controllers comes with a null handle, which differs from gBus once Entry
    // has run, and so gets EFI_UNSUPPORTED.
    return Require(controller == gBus, EFI_UNSUPPORTED);
}

// Fails until ForceDefaults has succeeded once. SetOptions does not change the answer.
EFI_STATUS OptionsValid(EFI_DRIVER_CONFIGURATION_PROTOCOL*, EFI_HANDLE, EFI_HANDLE)
{
    return Require(gOptionsAreValid, EFI_DEVICE_ERROR);
}

EFI_STATUS ForceDefaults(EFI_DRIVER_CONFIGURATION_PROTOCOL*, EFI_HANDLE, EFI_HANDLE, uint32_t type,
                         ACTION* action)
{
    // Default type 0 is the one kind supported. Another type leaves both the flag and the action
    // as they were.
    TRY(Require(type == 0, EFI_UNSUPPORTED));
    gOptionsAreValid = true;
    *action = EfiDriverConfigurationActionNone;
    return EFI_SUCCESS;
}

SHELL_COMMAND_STATUS Greet(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL*, EFI_SYSTEM_TABLE*,
                           EFI_SHELL_PARAMETERS_PROTOCOL* parameters, EFI_SHELL_PROTOCOL*)
{
    // Argc counts the command's own name, so "greet Ann" has 2 and exactly one name is accepted.
    if (parameters->Argc != 2)
        return SHELL_INVALID_PARAMETER;
    ConsolePrint("Greetings, %s\n", parameters->Argv[1]);
    return SHELL_SUCCESS;
}

char16_t* GreetHelp(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL*, const char*)
{
    // The text is in the shell's manual page format, with a title line and then a section, and its
    // buffer passes to the caller.
    return WideString(u".TH greet 0 \"Greets someone.\"\r\n.SH NAME\r\nGreets someone.\r\n")
        .Release();
}

// The image and binding handles are left null here, as they are not known before the image is
// loaded.
constinit EFI_DRIVER_BINDING_PROTOCOL gBinding = {Supported, Start, Stop, 0x10};
constinit ComponentNames gNames(u"Sample driver with a name too long for the table",
                                NameOfController);
constexpr EFI_DRIVER_DIAGNOSTICS_PROTOCOL kDiagnostics = {RunDiagnostics, "en-US"};
constexpr EFI_DRIVER_CONFIGURATION_PROTOCOL kConfiguration = {SetOptions, OptionsValid,
                                                              ForceDefaults, "en-US"};
constexpr EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL kGreet = {u"greet", Greet, GreetHelp};

// Entry and Unload share these lists, because an uninstall must name the same GUID and interface
// pointer as the install. The bus GUID has no interface and merely marks the handle.
constexpr std::initializer_list<PROTOCOL_INTERFACE> kBusProtocols = {&kBusPath.Vendor.Header,
                                                                     {gSampleBusGuid, nullptr}};
// The first two GUIDs are written out, since these protocols share their structures with their
// older forms and the type alone would not tell which is meant.
constexpr std::initializer_list<PROTOCOL_INTERFACE> kDriverProtocols = {
    {gDriverDiagnostics2ProtocolGuid, &kDiagnostics},
    {gDriverConfiguration2ProtocolGuid, &kConfiguration},
    &kGreet,
};

// The bus handle comes first, so that gBus is set before a callback that compares a controller
// with it can run.
EFI_STATUS Entry()
{
    TRY(InstallProtocols(gBus, kBusProtocols));
    TRY(InstallProtocols(gImageHandle, kDriverProtocols));
    return InstallDriverBindingAndNames(gBinding, gImageHandle, gNames);
}

// Undoes Entry in reverse order. The first failure ends it, and what comes later stays installed.
EFI_STATUS Unload()
{
    TRY(UnloadAllDriverBindings());
    TRY(UninstallProtocols(gImageHandle, kDriverProtocols));
    return UninstallProtocols(gBus, kBusProtocols);
}

} // namespace

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Entry, .Unload = Unload};
