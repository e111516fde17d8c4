// reset: restarts the machine or turns it off.
#include "base/dxe/variable.h"
#include "base/image.h"
#include "shell/commands/standard/level2/commands.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-w", OptionKindValue}, {u"-s", OptionKindValue}, {u"-c", OptionKindValue}, {u"-fwui"}};

struct RESET_KIND {
    const char16_t* Flag;
    EFI_RESET_TYPE Type;
};

// The first is what happens without a flag.
constexpr RESET_KIND kKinds[] = {
    {u"-c", EfiResetCold}, {u"-w", EfiResetWarm}, {u"-s", EfiResetShutdown}};

EFI_STATUS AskForSetupScreens()
{
    constexpr char16_t kName[] = u"OsIndications";
    const uint64_t offered =
        TRY(ReadVariable<uint64_t>(u"OsIndicationsSupported", gGlobalVariableGuid));
    if (!(offered & EFI_OS_INDICATIONS_BOOT_TO_FW_UI))
        return EFI_SUCCESS;
    const uint64_t wanted = ReadVariable<uint64_t>(kName, gGlobalVariableGuid).ValueOr(0) |
                            EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
    return WriteVariable(kName, gGlobalVariableGuid, kNonVolatile, BytesOf(wanted));
}

EFI_STATUS Reset(const Call& call)
{
    const auto isChosen = [&](const RESET_KIND& kind) { return call.FlagPresent(kind.Flag); };
    if (std::count_if(std::begin(kKinds), std::end(kKinds), isChosen) > 1)
        return call.TooManyArguments();
    const RESET_KIND* chosen = std::find_if(std::begin(kKinds), std::end(kKinds), isChosen);
    const RESET_KIND& kind = chosen != std::end(kKinds) ? *chosen : kKinds[0];
    if (call.FlagPresent(u"-fwui") && IsError(AskForSetupScreens()))
        return EFI_UNSUPPORTED;

    const char16_t* reason = call.FlagValue(kind.Flag);
    const size_t size = reason ? WideSize(reason) : 0;
    if (kind.Type == EfiResetShutdown && IsDebugOnlyCodeOn())
        PrintData(u"Reset with %s (%d bytes)\n", ViewOf(reason), size);
    gRuntimeServices->ResetSystem(kind.Type, EFI_SUCCESS, size, reason);
    return EFI_DEVICE_ERROR;
}

} // namespace

const COMMAND kReset = {
    .Name = u"reset",
    .Help = Msg::ResetHelp,
    .Options = kOptions,
    .MostOperands = 0,
    .Run = Reset,
};

} // namespace shell::level2
