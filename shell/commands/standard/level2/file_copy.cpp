#include "shell/commands/standard/level2/file_copy.h"

#include "shell/support/file_replace.h"
#include "shell/support/file_search.h"

namespace shell::level2 {
namespace {

constexpr size_t kFileBufferSize = 4096;

// A volume that does not tell its free space gets the benefit of the doubt. True when the copy
// fits beside the file that it replaces.
Result<bool> CheckRoom(const Call& call, const PLACE& target, uint64_t needed)
{
    const Result<File> root = File::OpenVolume(target.Volume);
    if (!root && root.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!root)
        return true;
    const auto volume = root->Info<EFI_FILE_SYSTEM_INFO>();
    if (volume.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!volume)
        return true;
    const uint64_t replaced = target.Info ? target.Info->PhysicalSize : 0;
    if ((*volume)->FreeSpace + replaced < needed)
        return call.Fail(EFI_VOLUME_FULL, Msg::VolumeFull);
    return (*volume)->FreeSpace >= needed;
}

Result<ShellFile> CreateAfresh(WideView name, const PLACE& target)
{
    if (target.Info)
        TRY(RemoveFileByName(name));
    return OpenFileByPathName(name, kFileCreate);
}

EFI_STATUS CopyBlocks(SHELL_FILE_HANDLE from, SHELL_FILE_HANDLE to, MutableBytes buffer,
                      bool& inReading)
{
    for (;;) {
        inReading = true;
        const MutableBytes block = TRY(LibReadFile(from, buffer));
        inReading = false;
        // Closing would flush as well, but has no way to fail.
        TRY(block.empty() ? LibFlushFile(to) : LibWriteFile(to, block));
        if (block.empty())
            return EFI_SUCCESS;
    }
}

// Only a name where nothing stood: what was there before is not the copy's to take away.
EFI_STATUS Record(const Call& call, MADE* made, WideView name, const PLACE& target)
{
    if (!made || target.Info)
        return EFI_SUCCESS;
    WideString copy(name);
    return copy && made->Append(std::move(copy)) ? EFI_SUCCESS : call.OutOfMemory();
}

EFI_STATUS NotCreated(const Call& call, EFI_STATUS status, WideView destination)
{
    return status == EFI_OUT_OF_RESOURCES
               ? call.OutOfMemory()
               : call.Fail(EFI_ACCESS_DENIED, Msg::FileNotCreated, destination);
}

// The copy takes the old file's place only once it is whole, so a failure leaves the old one as
// it was. Only when the volume has no room for both does the old file go first.
EFI_STATUS CopyContents(const Call& call, const EFI_SHELL_FILE_INFO& source, WideView destination,
                        const PLACE& target, MADE* made)
{
    const Result<ShellFile> from = OpenFileByPathName(source.FullName);
    if (!from)
        return call.Fail(EFI_ACCESS_DENIED, Msg::SourceNotOpened, source.FullName);
    const bool besideTheOld = TRY(CheckRoom(call, target, source.Info->FileSize));
    const auto buffer = PoolArray<uint8_t>::AllocateUncleared(kFileBufferSize);
    if (!buffer)
        return call.OutOfMemory();
    TRY(Record(call, made, destination, target));

    bool inReading = false;
    const auto copy = [&](SHELL_FILE_HANDLE to) {
        return CopyBlocks(*from, to, buffer.Span(), inReading);
    };
    EFI_STATUS status = EFI_SUCCESS;
    if (besideTheOld) {
        const REPLACE_RESULT replaced = ReplaceFileSafely(destination, copy);
        if (IsError(replaced.Status) && replaced.Step != REPLACE_STEP::WriteSpare)
            return NotCreated(call, replaced.Status, destination);
        status = replaced.Status;
    } else {
        Result<ShellFile> to = CreateAfresh(destination, target);
        if (!to)
            return NotCreated(call, to.Status(), destination);
        status = copy(*to);
    }
    if (!IsError(status))
        return EFI_SUCCESS;
    return inReading ? call.Fail(status, Msg::ReadError, source.FullName)
                     : call.Fail(status, Msg::WriteError, destination);
}

// An "All" that is answered in here holds only in here, so the mode is a copy.
EFI_STATUS CopyDirectory(const Call& call, const EFI_SHELL_FILE_INFO& source, WideView destination,
                         const PLACE& target, COPY_MODE mode)
{
    if (!target.IsDirectory()) {
        TRY(Record(call, mode.Made, destination, target));
        if (target.Info || !CreateDirectoryByName(destination))
            return call.Fail(EFI_ACCESS_DENIED, Msg::DirectoryNotCreated, destination);
    }
    Result<FileList> entries = EntriesOf(source.FullName);
    if (!entries)
        return call.Fail(entries.Status(), Msg::ReadError, source.FullName);
    TRY(OrderFileList(*entries, ByFileName));

    for (const EFI_SHELL_FILE_INFO& entry : *entries) {
        if (IsDotEntry(entry))
            continue;
        const WideString name = TRY(JoinPathAndName(destination, entry.FileName));
        TRY(CopySingleFile(call, entry, name, mode));
    }
    return EFI_SUCCESS;
}

} // namespace

Result<WideString> DESTINATION::NameFor(const EFI_SHELL_FILE_INFO& source) const
{
    return IsDirectory ? JoinPathAndName(Name, source.FileName) : Allocated(Name.Clone());
}

Result<DESTINATION> ResolveDestination(const Call& call, Msg noCurrentDirectory)
{
    const char16_t* typed = call.Operand(1) ? call.Operands().back() : u".";
    const Result<FileList> matches = OpenMatchingFiles(typed);
    if (matches.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!matches) {
        Result<WideString> name = MakeFullPath(typed);
        if (name.Status() == EFI_NOT_FOUND)
            return call.Refuse(noCurrentDirectory, typed);
        TRY(name.Status());
        return DESTINATION{std::move(*name)};
    }
    if (matches->Count() > 1)
        return call.Refuse(Msg::AmbiguousDestination, typed);

    const EFI_SHELL_FILE_INFO& match = matches->First();
    WideString name = TRY(Allocated(WideString(match.FullName)));
    return DESTINATION{.Name = std::move(name),
                       .Exists = true,
                       .IsDirectory = IsDirectory(*match.Info),
                       .IsReadOnly = (match.Info->Attribute & EFI_FILE_READ_ONLY) != 0};
}

Words SourcePatterns(const Call& call)
{
    return call.Operands().first(std::max<size_t>(call.Operands().size() - 1, 1));
}

Result<bool> MayOverwrite(PROMPT_ANSWER& remembered)
{
    PROMPT_ANSWER answer = remembered;
    if (answer == AnswerNone)
        answer = PromptForAnswerById(PromptYesNoAllCancel, Msg::Overwrite).ValueOr(AnswerCancel);
    if (answer == AnswerAll || answer == AnswerCancel)
        remembered = answer;
    TRY(Require(answer != AnswerCancel, EFI_ABORTED));
    return answer != AnswerNo;
}

EFI_STATUS CopySingleFile(const Call& call, const EFI_SHELL_FILE_INFO& source,
                          const WideString& destination, COPY_MODE& mode)
{
    TRY(Require(!CommandWasBroken(), EFI_ABORTED));
    const Result<PLACE> target = PlaceOf(destination);
    if (!target)
        return call.Fail(target.Status(), Msg::FileError, destination, target.Status());
    if (!mode.Quiet) {
        PrintData(Msg::Copying, source.FullName, destination);
        const Result<bool> wanted = target->Info ? MayOverwrite(mode.Remembered) : true;
        if (!wanted || !*wanted)
            return wanted.Status();
    }
    return IsDirectory(*source.Info) ? CopyDirectory(call, source, destination, *target, mode)
                                     : CopyContents(call, source, destination, *target, mode.Made);
}

} // namespace shell::level2
