// devices: lists the controllers that take part in the driver model.
#include "shell/commands/standard/driver1/commands.h"

namespace shell::driver1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-sfo"}, {u"-l", OptionKindValue}};

EFI_STATUS PrintDevice(const HandleDatabase& handles, EFI_HANDLE device, const char* language,
                       bool sfo)
{
    const HandleList parents = TRY(handles.ParentsOf(device));
    const HandleList drivers = TRY(handles.DriversOf(device));
    const HandleList children = TRY(handles.ChildHandlesOfController(device));
    if (parents.IsEmpty() && drivers.IsEmpty())
        return EFI_SUCCESS;
    const WideString name = DeviceNameOf(handles, device, language);
    if (!name)
        return EFI_SUCCESS;

    bool configurable = false;
    bool diagnosable = false;
    for (EFI_HANDLE driver : drivers) {
        configurable |= DriverIsConfigurable(driver);
        diagnosable |= handles.HasRole(driver, HANDLE_ROLE_DIAGNOSTICS);
    }
    const char16_t type = parents.IsEmpty() ? u'R' : children.IsEmpty() ? u'D' : u'B';
    Print(sfo ? Msg::DevicesSfo : Msg::DevicesRow, HandleToNumber(device), type,
          MarkOf(configurable, sfo), MarkOf(diagnosable, sfo), parents.Size(), drivers.Size(),
          children.Size(), name);
    return EFI_SUCCESS;
}

EFI_STATUS Devices(const Call& call)
{
    const NarrowString language = TRY(LanguageOption(call));
    const HandleDatabase handles = TRY(CaptureHandles(call));
    const bool sfo = call.FlagPresent(u"-sfo");
    call.Report(sfo ? Msg::SfoHeader : Msg::DevicesHeader);
    for (EFI_HANDLE device : handles.Handles())
        TRY(UnlessBroken(PrintDevice(handles, device, language.CStr(), sfo)));
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kDevices = {
    .Name = u"devices",
    .Help = Msg::DevicesHelp,
    .Options = kOptions,
    .MostOperands = 0,
    .Run = Devices,
};

} // namespace shell::driver1
