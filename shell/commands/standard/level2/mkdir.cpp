// mkdir: makes directories, with the parents that they lack.
#include "shell/commands/standard/level2/paths.h"

namespace shell::level2 {
namespace {

EFI_STATUS MakeWithParents(WideView name)
{
    const WideString path = TRY(MakeFullPath(name));
    for (WideView rest = path; !rest.empty();) {
        TakeField(rest, kPathSeparator);
        const WideView prefix = path.View().substr(0, path.Length() - rest.size());
        if (!OpenFileByPathName(prefix))
            TRY(CreateDirectoryByName(prefix));
    }
    return EFI_SUCCESS;
}

EFI_STATUS Mkdir(const Call& call)
{
    EFI_STATUS result = EFI_SUCCESS;
    for (const char16_t* name : call.Operands()) {
        if (OpenFileByPathName(name)) {
            PrintData(Msg::DirectoryExists, name);
            result = EFI_INVALID_PARAMETER;
        } else if (IsError(MakeWithParents(name))) {
            PrintData(Msg::DirectoryNotMade, name);
            return EFI_ACCESS_DENIED;
        }
    }
    return result;
}

} // namespace

const COMMAND kMkdir = {
    .Name = u"mkdir",
    .Help = Msg::MkdirHelp,
    .FewestOperands = 1,
    .IgnoresHelpFlag = true,
    .Run = Mkdir,
};

} // namespace shell::level2
