// drvcfg: configures drivers, through their own protocols or through their forms.
#include "shell/commands/standard/driver1/driver_options.h"
#include "shell/commands/standard/driver1/form_transfer.h"
#include "shell/support/number_text.h"
#include "shell/support/shell_file.h"
#include "uefi/protocol/hii_config_access.h"

namespace shell::driver1 {
namespace {

using TASK = CONFIGURATION_TASK;

// A line that fits the first table, with at most one handle, may be about a form driver.
constexpr OPTION_TABLE_ROW kFormOptions[] = {
    {u"-s"},
    {u"-l", OptionKindValue},
    {u"-f", OptionKindValue},
    {u"-o", OptionKindValue},
    {u"-i", OptionKindValue},
};
constexpr OPTION_TABLE_ROW kDriverOptions[] = {
    {u"-c"}, {u"-s"}, {u"-v"}, {u"-l", OptionKindValue}, {u"-f", OptionKindValue},
};

constexpr std::pair<const char16_t*, const char16_t*> kConflicts[] = {
    {u"-v", u"-f"}, {u"-v", u"-s"}, {u"-s", u"-f"}, {u"-i", u"-s"},
    {u"-i", u"-f"}, {u"-o", u"-s"}, {u"-o", u"-f"},
};

// Null without "-o" and "-i". With both, no name can pass.
Result<const char16_t*> FileOption(const Call& call)
{
    const bool exporting = call.FlagPresent(u"-o");
    const bool importing = call.FlagPresent(u"-i");
    if (!exporting && !importing)
        return nullptr;
    const char16_t* name =
        TRY(Require(call.FlagValue(exporting ? u"-o" : u"-i"), EFI_INVALID_PARAMETER));
    const bool exists = OpenFileByPathName(name).Status() == EFI_SUCCESS;
    if (exporting && exists)
        return call.Refuse(Msg::FileExists, name);
    if (importing && !exists)
        return call.Refuse(Msg::FileNotFound, name);
    return name;
}

Result<uint32_t> DefaultTypeOption(const Call& call)
{
    const char16_t* text = TRY(call.CheckedFlagValue(u"-f"));
    const Result<uint64_t> type = ConvertNumberText(text ? text : u"0");
    if (!type)
        return call.Refuse(Msg::BadValue, text, u"-f");
    return static_cast<uint32_t>(*type);
}

Result<TASK> TaskOption(const Call& call)
{
    for (const auto& [first, second] : kConflicts) {
        if (call.FlagPresent(first) && call.FlagPresent(second))
            return call.Refuse(Msg::FlagsConflict, first, second);
    }
    if (call.FlagPresent(u"-f"))
        return TASK::ForceDefaults;
    if (call.FlagPresent(u"-v"))
        return TASK::Validate;
    const bool unnamedChildren = call.FlagPresent(u"-c") && !call.Operand(2);
    return call.FlagPresent(u"-s") && !unnamedChildren ? TASK::Set : TASK::List;
}

EFI_STATUS NotConfigurable(EFI_HANDLE handle)
{
    Print(Msg::NotConfigurable, HandleToNumber(handle));
    return EFI_UNSUPPORTED;
}

EFI_STATUS ListConfigurable(const Call& call, const CONFIGURATION_REQUEST& request)
{
    const HandleList formDrivers = HandleArrayFor(&gHiiConfigAccessProtocolGuid);
    for (EFI_HANDLE handle : formDrivers)
        Print(Msg::FormDriver, HandleToNumber(handle));
    if (IsError(ConfigureDrivers(call, request)) && formDrivers.IsEmpty())
        Print(Msg::NothingConfigurable);
    return EFI_SUCCESS;
}

EFI_STATUS Configure(const Call& call, bool mayBeAboutForms)
{
    TRY(call.ExpectOperands(0, 3));
    CONFIGURATION_REQUEST request = {.AllChildren = call.FlagPresent(u"-c")};
    request.Language = TRY(LanguageOption(call));
    const char16_t* file = TRY(FileOption(call));
    request.DefaultType = TRY(DefaultTypeOption(call));
    request.Named = TRY(TargetOperands(call));
    request.Task = TRY(TaskOption(call));

    EFI_HANDLE driver = request.Named.Driver;
    if (mayBeAboutForms && request.Task == TASK::List &&
        (!driver || HasProtocol(driver, gHiiConfigAccessProtocolGuid))) {
        if (file)
            return (call.FlagPresent(u"-i") ? ImportConfigFromFile
                                            : ExportConfigToFile)(call, driver, file);
        if (!driver)
            return ListConfigurable(call, request);
        Print(Msg::FormDriver, HandleToNumber(driver));
        return EFI_SUCCESS;
    }

    const EFI_STATUS status = file ? EFI_UNSUPPORTED : ConfigureDrivers(call, request);
    return status == EFI_UNSUPPORTED ? NotConfigurable(driver) : status;
}

EFI_STATUS Drvcfg(const Call& bare)
{
    Result<ParsedArguments> arguments = ParseCommandArguments(kFormOptions);
    const bool mayBeAboutForms = arguments && arguments->Operands().size() <= 1;
    const char16_t* problem = nullptr;
    if (!mayBeAboutForms)
        arguments = ParseCommandArguments(kDriverOptions, {}, &problem);
    if (!arguments)
        return problem ? bare.UnknownFlag(problem) : bare.OutOfMemory();
    return Configure(Call(kSet, bare.Name(), std::move(*arguments)), mayBeAboutForms);
}

} // namespace

const COMMAND kDrvcfg = {
    .Name = u"drvcfg",
    .Help = Msg::DrvcfgHelp,
    .ReadsOwnWords = true,
    .Run = Drvcfg,
};

} // namespace shell::driver1
