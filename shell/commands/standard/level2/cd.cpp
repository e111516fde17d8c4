// cd: shows or changes the current directory, within the current mapping.
#include "shell/commands/standard/level2/paths.h"
#include "shell/support/file_search.h"
#include "shell/support/text_edit.h"

namespace shell::level2 {
namespace {

EFI_STATUS ChangeTo(const Call& call, WideView current, WideView typed)
{
    const WideString name = TRY(Allocated(UnquotedCopy(typed)));
    const WideString mapping = TRY(Allocated(WideString(MappingOf(current))));
    const WideView named = MappingOf(name);
    // Each mapping keeps its own directory, and cd changes only the current one's. Naming
    // another is told, but a script that does so goes on.
    if (!named.empty() && WideCompareUpper(named, mapping) != 0) {
        call.Report(Msg::NoMapping);
        return EFI_SUCCESS;
    }

    const WideString path = TRY(MakeFullPath(name.View().substr(named.size())));
    if (NameIsDirectory(path) != EFI_SUCCESS)
        return call.Fail(EFI_NOT_FOUND, Msg::NotADirectory, path);
    if (IsError(gShellProtocol->SetCurDir(mapping.CStr(), path.CStr() + mapping.Length())))
        return call.Fail(EFI_NOT_FOUND, Msg::DirectoryNotFound, path);
    return EFI_SUCCESS;
}

// After an unknown flag it still shows the directory, so it parses for itself.
EFI_STATUS Cd(const Call& call)
{
    const char16_t* unknownFlag = nullptr;
    Result<ParsedArguments> parsed = ParseCommandArguments({}, {}, &unknownFlag);
    EFI_STATUS result = EFI_SUCCESS;
    if (!parsed)
        result = unknownFlag ? call.UnknownFlag(unknownFlag) : call.OutOfMemory();
    const ParsedArguments arguments = std::move(parsed).ValueOr({});
    if (arguments.FlagPresent(u"-?"))
        return EFI_SUCCESS;
    if (arguments.Operands().size() > 1)
        return call.TooManyArguments();

    const char16_t* current = TRY(RequireCurrentDirectory(call, EFI_NOT_FOUND));
    if (!arguments.Operands().empty())
        return ChangeTo(call, current, arguments.Operands().front());
    PrintData(Msg::CurrentDirectory, current);
    return result;
}

} // namespace

const COMMAND kCd = {
    .Name = u"cd",
    .Help = Msg::CdHelp,
    .ReadsOwnWords = true,
    .Run = Cd,
};

} // namespace shell::level2
