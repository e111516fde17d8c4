// drivers: lists the drivers that follow the driver model.
#include "base/dxe/device_path.h"
#include "shell/commands/standard/driver1/commands.h"
#include "shell/support/image_names.h"
#include "uefi/protocol/driver_binding.h"

namespace shell::driver1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-sfo"}, {u"-l", OptionKindValue}};
constexpr size_t kNameColumnWidth = 35;

// By its mapping if it has one, else as a device path.
WideString DriverImageFilePath(EFI_HANDLE driver)
{
    const auto* image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(driver);
    const DpOwner path =
        image ? DpConcat(DpOfHandle(image->DeviceHandle), image->FilePath) : nullptr;
    if (!path)
        return {};
    WideString mapped = WideString::Adopt(gShellProtocol->GetFilePathFromDevicePath(path.get()));
    return mapped ? std::move(mapped) : DpToText(path.get(), true, true);
}

WideString CountOrDash(size_t count)
{
    return count == 0 ? WideString(u"-") : Format("%d", count);
}

EFI_STATUS PrintDriver(const HandleDatabase& handles, EFI_HANDLE driver, const char* language,
                       bool sfo)
{
    const HandleList devices = TRY(handles.ControllersOf(driver));
    const HandleList children = TRY(handles.ChildHandlesOfDriver(driver));
    const auto* binding = ProtocolOn<EFI_DRIVER_BINDING_PROTOCOL>(driver);

    const size_t number = HandleToNumber(driver);
    const uint32_t version = binding ? binding->Version : UINT32_MAX;
    const char16_t type = !children.IsEmpty() ? u'B' : !devices.IsEmpty() ? u'D' : u'?';
    const char16_t configurable = MarkOf(DriverIsConfigurable(driver), sfo);
    const char16_t diagnosable = MarkOf(handles.HasRole(driver, HANDLE_ROLE_DIAGNOSTICS), sfo);
    const WideView name = ViewOf(DriverNameOfHandle(driver, language));
    if (sfo) {
        Print(Msg::DriversSfo, number, version, type, configurable, diagnosable, devices.Size(),
              children.Size(), name, DriverImageFilePath(driver));
    } else {
        Print(Msg::DriversRow, number, version, type, configurable, diagnosable,
              CountOrDash(devices.Size()), CountOrDash(children.Size()),
              name.substr(0, kNameColumnWidth),
              ImageDisplayName(binding ? binding->ImageHandle : nullptr));
    }
    return EFI_SUCCESS;
}

EFI_STATUS Drivers(const Call& call)
{
    const NarrowString language = TRY(LanguageOption(call));
    const HandleDatabase handles = TRY(CaptureHandles(call));
    const bool sfo = call.FlagPresent(u"-sfo");
    call.Report(sfo ? Msg::SfoHeader : Msg::DriversHeader);
    for (EFI_HANDLE driver : HandleArrayFor(&gDriverBindingProtocolGuid))
        TRY(UnlessBroken(PrintDriver(handles, driver, language.CStr(), sfo)));
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kDrivers = {
    .Name = u"drivers",
    .Help = Msg::DriversHelp,
    .Options = kOptions,
    .MostOperands = 0,
    .Run = Drivers,
};

} // namespace shell::driver1
