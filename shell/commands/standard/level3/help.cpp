// help: lists the commands, or shows the help pages of some.
#include "base/sort.h"
#include "shell/commands/standard/level3/commands.h"
#include "shell/core/command_registry.h"
#include "shell/support/collation.h"

namespace shell::level3 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-usage"}, {u"-section", OptionKindRestOfLine}, {u"-verbose"}, {u"-v"}};

struct HELP_REQUEST {
    const char16_t* Topic;
    const char16_t* Sections; // null for all
    bool WithNameColumn = false;
};

constexpr HELP_REQUEST kListOfCommands = {u"*", u"NAME", true};

bool WantsEverything(const Call& call)
{
    return call.FlagPresent(u"-verbose") || call.FlagPresent(u"-v");
}

HELP_REQUEST RequestOf(const Call& call)
{
    const char16_t* topic = call.Operand(0)           ? call.Operand(0)
                            : call.FlagPresent(u"-?") ? call.Name()
                                                      : nullptr;
    if (!topic)
        return kListOfCommands;
    if (call.FlagPresent(u"-section"))
        return {topic, call.FlagValue(u"-section")};
    if (call.FlagPresent(u"-usage"))
        return {topic, u"NAME,SYNOPSIS"};
    return {topic, WantsEverything(call) ? nullptr : u"NAME,SYNOPSIS,OPTIONS,DESCRIPTION,EXAMPLES"};
}

Result<Array<const char16_t*>> SortedCommandNames()
{
    Array<const char16_t*> names;
    for (const COMMAND_REGISTRY_ENTRY& command : RegisteredCommandList())
        TRY(Allocated(names.Append(command.Name)));
    for (EFI_HANDLE handle : HandlesWith(gShellDynamicCommandProtocolGuid)) {
        const auto* command = ProtocolOn<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(handle);
        if (command && !ViewOf(command->CommandName).empty())
            TRY(Allocated(names.Append(command->CommandName)));
    }
    SortElements(names, CompareNames);
    return names;
}

bool Matches(const char16_t* name, const char16_t* pattern)
{
    return pattern && gCollation->MetaiMatch(gCollation, name, pattern);
}

bool ShowPage(const char16_t* name, const HELP_REQUEST& request)
{
    const EFI_STATUS status = PrintCommandHelp(name, request.Sections, request.WithNameColumn);
    if (IsError(status))
        Print(status == EFI_DEVICE_ERROR ? Msg::MalformedHelp : Msg::NoHelp, name);
    return !IsError(status);
}

EFI_STATUS ShowPages(const HELP_REQUEST& request)
{
    const Array<const char16_t*> names = TRY(SortedCommandNames());
    const char16_t* aliased = gShellProtocol->GetAlias(request.Topic, nullptr);
    bool found = false;
    for (const char16_t* name : names) {
        if ((Matches(name, request.Topic) || Matches(name, aliased)) && !CommandWasBroken())
            found |= ShowPage(name, request);
    }
    // What is no command may still have a page, in a file or inside an image.
    return Require(found || ShowPage(request.Topic, request), EFI_NOT_FOUND);
}

EFI_STATUS Help(const Call& call)
{
    if (call.FlagPresent(u"-usage") && call.FlagPresent(u"-section") && WantsEverything(call))
        return call.Refuse(Msg::ParametersConflict);
    TRY(call.ExpectOperands(0, 1));

    const HELP_REQUEST request = RequestOf(call);
    if (NamesEqual(request.Topic, u"special")) {
        Print(Msg::SpecialHeader);
        Print(Msg::SpecialCharacters);
        return EFI_SUCCESS;
    }
    const EFI_STATUS status = ShowPages(request);
    if (WideView(request.Topic) == kListOfCommands.Topic)
        Print(Msg::HelpUsage);
    return status;
}

} // namespace

const COMMAND kHelp = {
    .Name = u"help",
    .Help = Msg::HelpHelp,
    .Options = kOptions,
    .IgnoresHelpFlag = true,
    .Run = Help,
};

} // namespace shell::level3
