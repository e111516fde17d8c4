// rm: deletes files and directories.
#include "shell/commands/standard/level2/delete_tree.h"
#include "shell/commands/standard/level2/paths.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-q"}};

EFI_STATUS CheckTarget(const EFI_SHELL_FILE_INFO& entry)
{
    if (IsError(entry.Status)) {
        Print(Msg::DeleteNotOpened, entry.Status);
        return EFI_ACCESS_DENIED;
    }
    if (!IsDirectory(*entry.Info))
        return EFI_SUCCESS;
    const PLACE place = TRY(PlaceOf(entry.FullName));
    const bool inUse = TRY(HoldsCurrentDirectory(place));
    if (!place.IsRoot() && !inUse)
        return EFI_SUCCESS;
    PrintData(Msg::InvalidTarget, entry.FullName);
    return EFI_INVALID_PARAMETER;
}

EFI_STATUS Rm(const Call& call)
{
    FileList targets;
    for (const char16_t* pattern : call.Operands()) {
        if (IsError(OpenMatchingFiles(pattern, kFileReadWrite, targets)))
            return call.Fail(EFI_NOT_FOUND, Msg::FileNotFound, pattern);
    }

    EFI_STATUS result = EFI_SUCCESS;
    for (EFI_SHELL_FILE_INFO& entry : targets) {
        if (IsDotEntry(entry) || CommandWasBroken())
            continue;
        const EFI_STATUS status = CheckTarget(entry);
        KeepFirstFailure(result, status);
        if (IsError(status))
            break;
        KeepFirstFailure(result, DeleteTree(entry, call.FlagPresent(u"-q"), ON_BREAK::Stop));
    }
    return UnlessBroken(result);
}

} // namespace

const COMMAND kRm = {
    .Name = u"rm",
    .Help = Msg::RmHelp,
    .Options = kOptions,
    .FewestOperands = 1,
    .IgnoresHelpFlag = true,
    .Run = Rm,
};

} // namespace shell::level2
