#include "shell/commands/standard/level3/matching_files.h"

namespace shell::level3 {

EFI_STATUS ForEachMatchingFile(const Call& call, uint64_t openMode, Msg noMatch, FILE_ACTION act)
{
    TRY(call.ExpectOperands(1, kAnyNumber));
    EFI_STATUS result = EFI_SUCCESS;
    for (const char16_t* pattern : call.Operands()) {
        const Result<FileList> files = OpenMatchingFiles(pattern, openMode);
        if (!files)
            return UnlessBroken(call.Fail(EFI_NOT_FOUND, noMatch, pattern));
        if (IsError(result))
            continue;
        if (files->IsEmpty())
            call.Report(Msg::FileNotFound, pattern);

        for (const EFI_SHELL_FILE_INFO& file : *files) {
            if (CommandWasBroken())
                return EFI_ABORTED;
            const EFI_STATUS status =
                IsError(file.Status) ? call.Fail(EFI_NOT_FOUND, Msg::CannotOpenFile, file.FileName)
                                     : act(call, file);
            result = IsError(status) ? status : result;
        }
    }
    return UnlessBroken(result);
}

} // namespace shell::level3
