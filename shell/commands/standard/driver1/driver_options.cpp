#include "shell/commands/standard/driver1/driver_options.h"

#include "shell/support/prompt.h"
#include "uefi/protocol/driver_configuration.h"

namespace shell::driver1 {
namespace {

using TASK = CONFIGURATION_TASK;
using ACTION = EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED;

// A CTRL-C in place of Enter calls the action off.
EFI_STATUS WaitForEnter(const char16_t* action)
{
    Print(Msg::PressEnter, action);
    return PromptForAnswer(PromptEnterToContinue).Status();
}

EFI_STATUS ShowActionRequired(ACTION action, const TARGET& target)
{
    const EFI_HANDLE sameDriver[] = {target.Driver, nullptr};
    switch (action) {
    case EfiDriverConfigurationActionNone:
        Print(Msg::ActionNone);
        break;
    case EfiDriverConfigurationActionStopController:
        Print(Msg::ActionStop);
        TRY(WaitForEnter(u"stop controller"));
        gBootServices->DisconnectController(target.Controller, target.Driver, target.Child);
        Print(Msg::ControllerState, u"stopped");
        break;
    case EfiDriverConfigurationActionRestartController:
        Print(Msg::ActionRestart, u"controller");
        TRY(WaitForEnter(u"restart controller"));
        gBootServices->DisconnectController(target.Controller, target.Driver, target.Child);
        gBootServices->ConnectController(target.Controller, sameDriver, nullptr, true);
        Print(Msg::ControllerState, u"restarted");
        break;
    case EfiDriverConfigurationActionRestartPlatform:
        Print(Msg::ActionRestart, u"platform");
        TRY(WaitForEnter(u"restart platform"));
        gRuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
        break;
    }
    return EFI_SUCCESS;
}

// Carries a request out on one driver's controllers and children.
class DriverOptions {
public:
    DriverOptions(const CONFIGURATION_REQUEST& request, EFI_HANDLE driver,
                  EFI_DRIVER_CONFIGURATION_PROTOCOL& protocol, const char* language)
        : request_(request), driver_(driver), protocol_(protocol), language_(language)
    {}

    EFI_STATUS Run(const HandleDatabase& handles)
    {
        const HandleList controllers = TRY(handles.ControllersOf(driver_));
        const TARGET& named = request_.Named;
        if (request_.Task == TASK::Set && !named.Controller)
            return SetForAll(controllers);

        for (EFI_HANDLE controller : controllers) {
            if (named.Controller && controller != named.Controller)
                continue;
            if (!named.Child)
                TRY(Visit({driver_, controller, nullptr}));
            const HandleList children = TRY(handles.ChildrenOf(driver_, controller));
            for (EFI_HANDLE child : children) {
                if (named.Child ? child == named.Child : request_.AllChildren)
                    TRY(Visit({driver_, controller, child}));
            }
        }
        return failed_ ? EFI_DEVICE_ERROR : EFI_SUCCESS;
    }

private:
    EFI_STATUS SetForAll(const HandleList& controllers)
    {
        ACTION action = EfiDriverConfigurationActionNone;
        if (!SetOptions({driver_}, action))
            return EFI_DEVICE_ERROR;
        for (EFI_HANDLE controller : controllers)
            TRY(ShowActionRequired(action, {driver_, controller}));
        if (controllers.IsEmpty())
            Print(u"\r\n");
        return EFI_SUCCESS;
    }

    // Fails only when the user calls it off.
    EFI_STATUS Visit(const TARGET& target)
    {
        PrintTarget(target);
        ACTION action = EfiDriverConfigurationActionNone;
        switch (request_.Task) {
        case TASK::List:
            Print(u"\r\n");
            break;
        case TASK::Validate:
            Report(protocol_.OptionsValid(&protocol_, target.Controller, target.Child),
                   Msg::OptionsValid, Msg::OptionsNotValid);
            break;
        case TASK::Set:
            return SetOptions(target, action) ? ShowActionRequired(action, target) : EFI_SUCCESS;
        case TASK::ForceDefaults:
            return ForceDefaults(target, action) ? ShowActionRequired(action, target) : EFI_SUCCESS;
        }
        return EFI_SUCCESS;
    }

    // The driver has the screen to itself meanwhile.
    bool SetOptions(const TARGET& target, ACTION& action)
    {
        gSystemTable->ConOut->ClearScreen(gSystemTable->ConOut);
        const EFI_STATUS status =
            protocol_.SetOptions(&protocol_, target.Controller, target.Child, language_, &action);
        gSystemTable->ConOut->ClearScreen(gSystemTable->ConOut);
        PrintTarget(target);
        return Report(status, Msg::OptionsSet, Msg::OptionsNotSet);
    }

    bool ForceDefaults(const TARGET& target, ACTION& action)
    {
        const EFI_STATUS status = protocol_.ForceDefaults(
            &protocol_, target.Controller, target.Child, request_.DefaultType, &action);
        return Report(status, Msg::DefaultsForced, Msg::DefaultsNotForced);
    }

    bool Report(EFI_STATUS status, Msg success, Msg failure)
    {
        Print(IsError(status) ? failure : success, status);
        failed_ |= IsError(status);
        return !IsError(status);
    }

    void PrintTarget(const TARGET& target) const
    {
        const size_t driver = HandleToNumber(driver_);
        const size_t controller = HandleToNumber(target.Controller);
        if (target.Child)
            Print(Msg::ChildTarget, driver, controller, HandleToNumber(target.Child), language_);
        else if (target.Controller)
            Print(Msg::ControllerTarget, driver, controller, language_);
        else
            Print(Msg::DriverTarget, driver, language_);
    }

    const CONFIGURATION_REQUEST& request_;
    EFI_HANDLE driver_;
    EFI_DRIVER_CONFIGURATION_PROTOCOL& protocol_;
    const char* language_;
    bool failed_ = false;
};

EFI_STATUS ConfigureDriver(const Call& call, const CONFIGURATION_REQUEST& request,
                           EFI_HANDLE driver)
{
    const bool second = HasProtocol(driver, gDriverConfiguration2ProtocolGuid);
    const EFI_GUID& version =
        second ? gDriverConfiguration2ProtocolGuid : gDriverConfigurationProtocolGuid;
    auto* protocol = TRY(
        Require(ProtocolOn<EFI_DRIVER_CONFIGURATION_PROTOCOL>(driver, version), EFI_UNSUPPORTED));

    const NarrowView supported = ViewOf(protocol->SupportedLanguages);
    const NarrowString language =
        PickBestLanguage(supported, second ? LANGUAGE_CODES::Rfc4646 : LANGUAGE_CODES::Iso639,
                         {request.Language.IsEmpty() ? supported : request.Language.View()});
    if (!language)
        return call.Refuse(Msg::MissingValue, u"-l");

    // Anew for each driver: the one before may have restarted controllers.
    const HandleDatabase handles = TRY(CaptureHandles(call));
    return DriverOptions(request, driver, *protocol, language.CStr()).Run(handles);
}

} // namespace

EFI_STATUS ConfigureDrivers(const Call& call, const CONFIGURATION_REQUEST& request)
{
    if (request.Task == TASK::ForceDefaults)
        Print(Msg::ForceHeading, request.DefaultType);
    else if (request.Task != TASK::List)
        Print(request.Task == TASK::Validate ? Msg::ValidateHeading : Msg::SetHeading);

    const HandleList drivers =
        TRY(DriversToAsk(request.Named.Driver,
                         {&gDriverConfigurationProtocolGuid, &gDriverConfiguration2ProtocolGuid}));
    EFI_STATUS result = drivers.IsEmpty() ? EFI_NOT_FOUND : EFI_SUCCESS;
    for (EFI_HANDLE driver : drivers) {
        const EFI_STATUS status = ConfigureDriver(call, request, driver);
        TRY(UnlessBroken(EFI_SUCCESS));
        result = IsError(status) ? status : result;
    }
    return result;
}

} // namespace shell::driver1
