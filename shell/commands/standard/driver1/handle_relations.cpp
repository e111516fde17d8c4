#include "shell/commands/standard/driver1/handle_relations.h"

#include "base/dxe/device_path.h"
#include "shell/commands/standard/driver1/commands.h"
#include "shell/support/image_names.h"
#include "uefi/protocol/driver_binding.h"

namespace shell::driver1 {
namespace {

constexpr const char16_t* kNone = u"<None>";
constexpr const char16_t* kUnknown = u"<Unknown>";

const char16_t* OrUnknown(const WideString& name)
{
    return name ? name.CStr() : kUnknown;
}

class RelationsDisplay {
public:
    RelationsDisplay(const HandleDatabase& handles, EFI_HANDLE handle, const char* language)
        : handles_(handles), handle_(handle), language_(language)
    {}

    EFI_STATUS ShowAsController() const
    {
        const HandleList drivers = TRY(handles_.DriversOf(handle_));
        const HandleList parents = TRY(handles_.ParentsOf(handle_));
        const HandleList children = TRY(handles_.ChildHandlesOfController(handle_));
        if (drivers.IsEmpty() && parents.IsEmpty())
            return EFI_SUCCESS;

        const DpView path = DpOfHandle(handle_);
        const char16_t* type = parents.IsEmpty()    ? u"ROOT"
                               : children.IsEmpty() ? u"DEVICE"
                                                    : u"BUS";
        Print(Msg::ControllerName, OrUnknown(DeviceNameOf(handles_, handle_, language_)));
        Print(Msg::ControllerDetails, path ? DpToText(path, true).CStr() : kNone, type,
              YesOrNo(HANDLE_ROLE_CONFIGURATION), YesOrNo(HANDLE_ROLE_DIAGNOSTICS));

        Print(Msg::ManagedBy, drivers.IsEmpty() ? kNone : u"");
        for (EFI_HANDLE driver : drivers) {
            const char16_t* name = DriverNameOfHandle(driver, language_);
            Print(Msg::ManagingDriver, HandleToNumber(driver),
                  name ? name : OrUnknown(ImageFilePathText(driver)));
        }
        Print(Msg::Parents, parents.IsEmpty() ? kNone : u"");
        ListDevices(Msg::Parent, parents.Span());
        Print(Msg::Children, children.IsEmpty() ? kNone : u"");
        ListDevices(Msg::Child, children.Span());
        return EFI_SUCCESS;
    }

    EFI_STATUS ShowAsDriver() const
    {
        const auto* binding = ProtocolOn<EFI_DRIVER_BINDING_PROTOCOL>(handle_);
        if (!binding)
            return EFI_SUCCESS;
        const HandleList controllers = TRY(handles_.ControllersOf(handle_));
        const HandleList allChildren = TRY(handles_.ChildHandlesOfDriver(handle_));

        const char16_t* name = DriverNameOfHandle(handle_, language_);
        const char16_t* type = !allChildren.IsEmpty()   ? u"Bus"
                               : !controllers.IsEmpty() ? u"Device"
                                                        : kUnknown;
        Print(Msg::DriverName, HandleToNumber(handle_), name ? name : kUnknown);
        Print(Msg::DriverImage, OrUnknown(ImageFilePathText(handle_)));
        Print(Msg::DriverDetails, binding->Version, type, YesOrNo(HANDLE_ROLE_CONFIGURATION),
              YesOrNo(HANDLE_ROLE_DIAGNOSTICS));

        Print(Msg::Managing, controllers.IsEmpty() ? u"None" : u"");
        for (EFI_HANDLE controller : controllers) {
            ListDevices(Msg::ManagedController, {&controller, 1});
            const HandleList children = TRY(handles_.ChildrenOf(handle_, controller));
            ListDevices(Msg::ChildOfDriver, children.Span());
        }
        return EFI_SUCCESS;
    }

private:
    const char16_t* YesOrNo(HANDLE_ROLE role) const
    {
        return handles_.HasRole(handle_, role) ? u"YES" : u"NO";
    }

    void ListDevices(Msg line, std::span<const EFI_HANDLE> devices) const
    {
        for (EFI_HANDLE device : devices)
            Print(line, HandleToNumber(device),
                  OrUnknown(DeviceNameOf(handles_, device, language_)));
    }

    const HandleDatabase& handles_;
    EFI_HANDLE handle_;
    const char* language_;
};

} // namespace

EFI_STATUS DisplayDriverModelHandle(const HandleDatabase& handles, EFI_HANDLE handle,
                                    const char* language)
{
    const RelationsDisplay display(handles, handle, language);
    TRY(display.ShowAsController());
    return display.ShowAsDriver();
}

} // namespace shell::driver1
