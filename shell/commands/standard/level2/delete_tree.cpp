#include "shell/commands/standard/level2/delete_tree.h"

#include "shell/commands/standard/level2/paths.h"
#include "shell/support/prompt.h"

namespace shell::level2 {
namespace {

EFI_STATUS DeleteEntries(const char16_t* directory, bool quiet, ON_BREAK onBreak)
{
    const Result<FileList> entries = EntriesOf(directory);
    if (!entries) {
        Print(Msg::DeleteFailed, entries.Status());
        return EFI_DEVICE_ERROR;
    }
    for (EFI_SHELL_FILE_INFO& entry : *entries) {
        if (IsDotEntry(entry))
            FileList::Remove(entry);
    }
    if (!quiet && !entries->IsEmpty()) {
        PrintData(Msg::RemoveSubtree, directory);
        TRY(Require(PromptForAnswer(PromptYesNo).ValueOr(AnswerNo) == AnswerYes, EFI_ABORTED));
    }
    for (EFI_SHELL_FILE_INFO& entry : *entries) {
        TRY(Require(onBreak == ON_BREAK::Finish || !CommandWasBroken(), EFI_ABORTED));
        entry.Status =
            gShellProtocol->OpenFileByName(entry.FullName, &entry.Handle, kFileReadWrite);
        TRY(DeleteTree(entry, quiet, onBreak));
    }
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS DeleteTree(EFI_SHELL_FILE_INFO& entry, bool quiet, ON_BREAK onBreak)
{
    if (entry.Info->Attribute & EFI_FILE_READ_ONLY) {
        PrintData(Msg::IsReadOnly, kRm.Name, entry.FullName);
        return EFI_ACCESS_DENIED;
    }
    if (IsError(entry.Status)) {
        Print(Msg::DeleteNotOpened, entry.Status);
        return entry.Status;
    }
    if (IsDirectory(*entry.Info))
        TRY(DeleteEntries(entry.FullName, quiet, onBreak));

    if (!quiet)
        PrintData(Msg::Deleting, entry.FullName);
    // A file that stays is only a warning to the file system.
    if (const EFI_STATUS status = LibDeleteFile(entry.Handle); status != EFI_SUCCESS) {
        Print(Msg::DeleteFailed, status);
        return EFI_ACCESS_DENIED;
    }
    if (!quiet)
        Print(Msg::Deleted);
    return EFI_SUCCESS;
}

} // namespace shell::level2
