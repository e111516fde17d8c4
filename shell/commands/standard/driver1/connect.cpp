// connect, disconnect and reconnect: bind drivers to controllers, and unbind them.
#include "shell/commands/standard/driver1/commands.h"
#include "shell/commands/standard/driver1/consoles.h"
#include "uefi/protocol/driver_binding.h"

namespace shell::driver1 {
namespace {

constexpr OPTION_TABLE_ROW kConnectOptions[] = {{u"-c"}, {u"-r"}};
constexpr OPTION_TABLE_ROW kDisconnectOptions[] = {{u"-r"}, {u"-nc"}};
constexpr OPTION_TABLE_ROW kReconnectOptions[] = {{u"-r"}};

bool IsDriver(EFI_HANDLE handle)
{
    return handle && HasProtocol(handle, gDriverBindingProtocolGuid);
}

// Without a controller, every device. True when any was connected.
Result<bool> ConnectControllers(EFI_HANDLE controller, EFI_HANDLE driver, bool recursive)
{
    const EFI_HANDLE preferred[] = {driver, nullptr};
    const HandleList controllers =
        TRY(controller ? ListOfOne(controller) : HandleArrayFor(&gDevicePathProtocolGuid));
    bool connected = false;
    for (EFI_HANDLE handle : controllers) {
        const EFI_STATUS status = gBootServices->ConnectController(
            handle, driver ? preferred : nullptr, nullptr, recursive);
        if (!IsError(status) || (controller && driver))
            Print(Msg::HandleResult, u"Connect", HandleToNumber(handle), status);
        connected |= !IsError(status);
    }
    return connected;
}

EFI_STATUS Connect(const Call& call)
{
    const bool recursive = call.FlagPresent(u"-r");
    if (call.FlagPresent(u"-c"))
        return recursive || call.Operand(0) ? call.TooManyArguments() : ConnectAllConsoles();
    if (recursive && call.Operand(1))
        return call.TooManyArguments();

    EFI_HANDLE controller = TRY(HandleOperand(call, 0));
    EFI_HANDLE driver = TRY(HandleOperand(call, 1));
    if (driver && !IsDriver(driver))
        return call.Refuse(Msg::HandleNotFound, call.Operand(1));
    if (!driver && IsDriver(controller))
        std::swap(controller, driver);

    const bool connected = ConnectControllers(controller, driver, recursive).ValueOr(false);
    if (!connected)
        Print(Msg::NothingConnected);
    return Require(connected, EFI_DEVICE_ERROR);
}

EFI_STATUS DisconnectAllControllers(const Call& call)
{
    TRY(call.ExpectOperands(0, 0));
    for (EFI_HANDLE handle : HandleArrayFor(nullptr))
        gBootServices->DisconnectController(handle, nullptr, nullptr);
    if (!call.FlagPresent(u"-nc"))
        ConnectAllConsoles();
    return EFI_SUCCESS;
}

EFI_STATUS Disconnect(const Call& call)
{
    if (call.FlagPresent(u"-r"))
        return DisconnectAllControllers(call);
    if (call.FlagPresent(u"-nc"))
        return call.TooFewArguments();
    TRY(call.ExpectOperands(1, 3));

    EFI_HANDLE controller = TRY(HandleOperand(call, 0));
    EFI_HANDLE driver = TRY(HandleOperand(call, 1));
    EFI_HANDLE child = TRY(HandleOperand(call, 2));
    if (driver && !IsDriver(driver))
        return call.Refuse(Msg::WrongKindOfHandle, HandleToNumber(driver), u"driver handle");

    // Afterwards the child has no number any more.
    const size_t numbers[] = {HandleToNumber(controller), HandleToNumber(driver),
                              HandleToNumber(child)};
    const EFI_STATUS status = gBootServices->DisconnectController(controller, driver, child);
    Print(Msg::ThreeHandleResult, u"Disconnect", numbers[0], numbers[1], numbers[2], status);
    return CommandStatusOf(status);
}

// Runs another command on the same words, under its own name but without its limit on operands.
EFI_STATUS RunOnSameWords(const COMMAND& command)
{
    ParsedArguments arguments = TRY(ParseCommandArguments(command.Options));
    return command.Run(Call(kSet, command.Name, std::move(arguments)));
}

EFI_STATUS Reconnect(const Call& call)
{
    TRY(RunOnSameWords(kDisconnect));
    if (call.FlagPresent(u"-r"))
        ConnectAllConsoles();
    return RunOnSameWords(kConnect);
}

} // namespace

const COMMAND kConnect = {
    .Name = u"connect",
    .Help = Msg::ConnectHelp,
    .Options = kConnectOptions,
    .MostOperands = 2,
    .Run = Connect,
};

const COMMAND kDisconnect = {
    .Name = u"disconnect",
    .Help = Msg::DisconnectHelp,
    .Options = kDisconnectOptions,
    .Run = Disconnect,
};

const COMMAND kReconnect = {
    .Name = u"reconnect",
    .Help = Msg::ReconnectHelp,
    .Options = kReconnectOptions,
    .Run = Reconnect,
};

} // namespace shell::driver1
