// The Driver1 commands, which show and work the driver model, and what they share.
#pragma once

#include "shell/commands/frame/command_sets.h"
#include "shell/commands/standard/driver1/messages.h"
#include "shell/support/handle_database.h"
#include "shell/support/handle_numbers.h"

namespace shell::driver1 {

extern const COMMAND kConnect, kDevices, kDevtree, kDh, kDisconnect, kDrivers, kDrvcfg, kDrvdiag,
    kOpeninfo, kReconnect, kUnload;

// Null when there is no such operand; one that names no handle is refused.
Result<EFI_HANDLE> HandleOperand(const Call& call, size_t index);

// The value of "-l". Empty without the flag.
Result<NarrowString> LanguageOption(const Call& call);

// The driver, controller and child that a command is about. Null stands for any, or for none.
struct TARGET {
    EFI_HANDLE Driver;
    EFI_HANDLE Controller;
    EFI_HANDLE Child;
};

// From the first three operands, in that order.
Result<TARGET> TargetOperands(const Call& call);

Result<HandleList> ListOfOne(EFI_HANDLE handle);

// The driver that was named, else all that have one of the protocols.
Result<HandleList> DriversToAsk(EFI_HANDLE named, std::initializer_list<const EFI_GUID*> protocols);

// Complains when there is no memory for it.
Result<HandleDatabase> CaptureHandles(const Call& call);

// Its component name, else its device path. Missing when it has neither.
WideString DeviceNameOf(const HandleDatabase& handles, EFI_HANDLE device, const char* language);

// The tables mark only the first version of the protocol.
bool DriverIsConfigurable(EFI_HANDLE driver);

// How a table, or a standard-format record, shows that something is offered.
char16_t MarkOf(bool offered, bool sfo);

// What a command makes of a service's failure: any but two kinds becomes EFI_NOT_FOUND.
EFI_STATUS CommandStatusOf(EFI_STATUS status);

} // namespace shell::driver1
