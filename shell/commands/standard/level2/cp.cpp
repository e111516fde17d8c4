// cp: copies files and directories.
#include "shell/commands/standard/level2/file_copy.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-r"}, {u"-q"}};

Result<FileList> OpenSources(const Call& call)
{
    FileList sources;
    for (const char16_t* pattern : SourcePatterns(call)) {
        TRY(Require(!CommandWasBroken(), EFI_ABORTED));
        if (IsError(OpenMatchingFiles(pattern, EFI_FILE_MODE_READ, sources)))
            return call.Fail(EFI_NOT_FOUND, Msg::FileNotFound, pattern);
    }
    return sources;
}

EFI_STATUS CheckSources(const Call& call, const FileList& sources, const DESTINATION& destination)
{
    const WideView shown = destination.Exists ? destination.Name.View() : call.Operands().back();
    if (destination.IsReadOnly)
        return call.Fail(EFI_ACCESS_DENIED, Msg::DestinationReadOnly);
    if (!destination.IsDirectory && sources.Count() > 1)
        return call.Refuse(Msg::NotADirectory, shown);
    for (const EFI_SHELL_FILE_INFO& source : sources) {
        if (IsDotEntry(source) || !IsDirectory(*source.Info))
            continue;
        if (!call.FlagPresent(u"-r"))
            return call.Refuse(Msg::CopyNeedsRecursion);
        if (!destination.IsDirectory)
            return call.Refuse(Msg::NotADirectory, shown);
    }
    return EFI_SUCCESS;
}

EFI_STATUS CheckPair(const Call& call, const EFI_SHELL_FILE_INFO& source, WideView name)
{
    const PLACE from = TRY(PlaceOf(source.FullName));
    const Result<PLACE> to = PlaceOf(name);
    if (!to || !to->HasParent || (name.ends_with(kPathSeparator) && !to->IsDirectory()))
        return call.Fail(EFI_DEVICE_ERROR, Msg::PathDoesNotExist, name);
    if (from.IsDirectory() && to->Holds(from))
        return call.Refuse(Msg::DestinationIsParent);
    return from.Holds(*to) ? call.Refuse(Msg::SameFile) : EFI_SUCCESS;
}

EFI_STATUS CopyFileList(const Call& call)
{
    if (!call.Operand(1))
        TRY(RequireCurrentDirectory(call, EFI_INVALID_PARAMETER));
    const FileList sources = TRY(OpenSources(call));
    const DESTINATION destination = TRY(ResolveDestination(call, Msg::DirectoryNotFound));
    TRY(CheckSources(call, sources, destination));

    COPY_MODE mode = {.Quiet = call.FlagPresent(u"-q") || gShellProtocol->BatchIsActive()};
    for (const EFI_SHELL_FILE_INFO& source : sources) {
        if (IsDotEntry(source))
            continue;
        const WideString name = TRY(destination.NameFor(source));
        TRY(CheckPair(call, source, name));
        TRY(CopySingleFile(call, source, name, mode));
    }
    Print(Msg::Ok);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kCp = {
    .Name = u"cp",
    .Help = Msg::CpHelp,
    .Options = kOptions,
    .FewestOperands = 1,
    .IgnoresHelpFlag = true,
    .Run = [](const Call& call) { return UnlessBroken(CopyFileList(call)); },
};

} // namespace shell::level2
