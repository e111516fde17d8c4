#include "shell/commands/standard/driver1/commands.h"

#include "uefi/protocol/driver_configuration.h"

namespace shell::driver1 {

Result<EFI_HANDLE> HandleOperand(const Call& call, size_t index)
{
    const char16_t* number = call.Operand(index);
    EFI_HANDLE handle = number ? TextToHandle(number) : nullptr;
    if (number && !handle)
        return call.Refuse(Msg::HandleNotFound, number);
    return handle;
}

Result<NarrowString> LanguageOption(const Call& call)
{
    const char16_t* value = TRY(call.CheckedFlagValue(u"-l"));
    NarrowString language = Narrow(ViewOf(value));
    if (!language)
        return call.OutOfMemory();
    return language;
}

Result<TARGET> TargetOperands(const Call& call)
{
    TARGET target = {};
    target.Driver = TRY(HandleOperand(call, 0));
    target.Controller = TRY(HandleOperand(call, 1));
    target.Child = TRY(HandleOperand(call, 2));
    return target;
}

Result<HandleList> DriversToAsk(EFI_HANDLE named, std::initializer_list<const EFI_GUID*> protocols)
{
    return named ? ListOfOne(named) : HandlesForAnyProtocol(protocols);
}

Result<HandleList> ListOfOne(EFI_HANDLE handle)
{
    HandleList list;
    TRY(Allocated(list.Append(handle)));
    return list;
}

Result<HandleDatabase> CaptureHandles(const Call& call)
{
    Result<HandleDatabase> handles = HandleDatabase::Capture();
    if (!handles)
        return call.OutOfMemory();
    return handles;
}

WideString DeviceNameOf(const HandleDatabase& handles, EFI_HANDLE device, const char* language)
{
    constexpr uint32_t kAnyName =
        EFI_DEVICE_NAME_USE_COMPONENT_NAME | EFI_DEVICE_NAME_USE_DEVICE_PATH;
    return handles.DeviceName(device, kAnyName, language).ValueOr(WideString::Missing());
}

bool DriverIsConfigurable(EFI_HANDLE driver)
{
    return HasProtocol(driver, gDriverConfigurationProtocolGuid);
}

char16_t MarkOf(bool offered, bool sfo)
{
    if (sfo)
        return offered ? u'Y' : u'N';
    return offered ? u'X' : u'-';
}

EFI_STATUS CommandStatusOf(EFI_STATUS status)
{
    const bool passedOn =
        !IsError(status) || status == EFI_SECURITY_VIOLATION || status == EFI_INVALID_PARAMETER;
    return passedOn ? status : EFI_NOT_FOUND;
}

} // namespace shell::driver1
