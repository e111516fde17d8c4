// mv: renames on one volume; copies and deletes between two.
#include "shell/commands/standard/level2/delete_tree.h"
#include "shell/commands/standard/level2/file_copy.h"
#include "shell/support/file_search.h"

namespace shell::level2 {
namespace {

// Every other failure of a move ends the command as an invalid parameter.
constexpr EFI_STATUS kDistinctFailures[] = {EFI_OUT_OF_RESOURCES, EFI_DEVICE_ERROR,
                                            EFI_WRITE_PROTECTED, EFI_ACCESS_DENIED,
                                            EFI_SECURITY_VIOLATION};

struct MOVE {
    EFI_SHELL_FILE_INFO& Source;
    WideString NewName;
    PLACE From;
    PLACE To;
};

EFI_STATUS Refuse(Msg message, const MOVE& move)
{
    PrintData(message, move.Source.FullName);
    return EFI_INVALID_PARAMETER;
}

EFI_STATUS CheckMove(const MOVE& move, const DESTINATION& destination)
{
    const bool inUse = TRY(HoldsCurrentDirectory(move.From));
    if (inUse || move.From.IsRoot())
        return Refuse(Msg::MoveCurrentDirectory, move);
    if (move.Source.Status == EFI_WRITE_PROTECTED || destination.IsReadOnly ||
        (move.Source.Info->Attribute & EFI_FILE_READ_ONLY))
        return Refuse(Msg::MoveReadOnly, move);
    return move.From.Holds(move.To) ? Refuse(Msg::MoveIntoItself, move) : EFI_SUCCESS;
}

EFI_STATUS RenameWithinFileSystem(const MOVE& move)
{
    TRY(move.Source.Status);
    WideString name(move.NewName.View().substr(MappingOf(move.NewName).size()));
    if (name.View().ends_with(kPathSeparator))
        name.Append(move.Source.FileName);

    TRY(Allocated(bool(name)));
    const Array<uint8_t> renamed = TRY(FileInfoNamed(*move.Source.Info, name));

    if (move.To.Info)
        TRY(RemoveFileByName(move.NewName));
    return LibSetFileInfo(move.Source.Handle, renamed);
}

// The last made goes first, so that a folder is empty when its turn comes. What counts is whether
// the name is still there, for a deletion may fail after it took effect.
void TakeBack(const Call& call, const MADE& made)
{
    for (size_t index = made.Size(); index-- > 0;) {
        (void)RemoveFileByName(made[index]);
        if (NameIsTaken(made[index]) != EFI_NOT_FOUND)
            call.Report(Msg::LeftOnDestination, made[index]);
    }
}

EFI_STATUS MoveAcrossFileSystems(const Call& call, MOVE& move)
{
    if (move.NewName.View().ends_with(kPathSeparator) && !move.To.IsRoot())
        move.NewName.Truncate(move.NewName.Length() - 1);
    if (move.From.IsDirectory() && move.To.Info && !move.To.IsDirectory())
        TRY(RemoveFileByName(move.NewName));

    MADE made;
    COPY_MODE mode = {.Quiet = true, .Made = &made};
    const EFI_STATUS status = UnlessBroken(CopySingleFile(call, move.Source, move.NewName, mode));
    if (IsError(status)) {
        // What the copy made is not the source's copy: the source still is.
        TakeBack(call, made);
        return status;
    }
    return Require(!IsError(DeleteTree(move.Source, true, ON_BREAK::Finish)), EFI_ACCESS_DENIED);
}

EFI_STATUS CarryOut(const Call& call, MOVE& move)
{
    const bool renaming = move.From.Volume == move.To.Volume;
    const EFI_STATUS status =
        renaming ? RenameWithinFileSystem(move) : MoveAcrossFileSystems(call, move);
    if (!IsError(status)) {
        Print(Msg::Ok);
        return EFI_SUCCESS;
    }
    if (renaming)
        call.Report(Msg::Status, status);
    const bool distinct =
        std::count(std::begin(kDistinctFailures), std::end(kDistinctFailures), status) > 0;
    return distinct ? status : EFI_INVALID_PARAMETER;
}

EFI_STATUS MoveEntry(const Call& call, EFI_SHELL_FILE_INFO& source, const DESTINATION& destination,
                     PROMPT_ANSWER& remembered)
{
    WideString name = TRY(destination.NameFor(source));
    Result<PLACE> from = PlaceOf(source.FullName);
    Result<PLACE> to = PlaceOf(name);
    if (!from || !to)
        return call.Refuse(Msg::Status, from ? to.Status() : from.Status());
    if (name.View().ends_with(kPathSeparator) && to->Info && !to->IsDirectory())
        return call.Refuse(Msg::NotADirectory, name);
    MOVE move = {source, std::move(name), std::move(*from), std::move(*to)};
    TRY(CheckMove(move, destination));

    PrintData(Msg::Moving, source.FullName, move.NewName);
    const Result<bool> wanted = move.To.Info ? MayOverwrite(remembered) : true;
    return wanted && *wanted ? CarryOut(call, move) : wanted.Status();
}

EFI_STATUS MoveMatches(const Call& call, const char16_t* pattern, const DESTINATION& destination,
                       PROMPT_ANSWER& remembered)
{
    const Result<FileList> sources = OpenMatchingFiles(pattern, kFileReadWrite);
    if (!sources)
        return call.Fail(EFI_NOT_FOUND, Msg::FileNotFound, pattern);
    if (!destination.IsDirectory && (sources->Count() > 1 || SourcePatterns(call).size() > 1)) {
        return call.Refuse(destination.Exists ? Msg::DestinationIsFile : Msg::NotADirectory,
                           call.Operands().back());
    }

    EFI_STATUS result = EFI_SUCCESS;
    for (EFI_SHELL_FILE_INFO& source : *sources) {
        if (!IsDotEntry(source) && remembered != AnswerCancel && !CommandWasBroken())
            KeepFirstFailure(result, MoveEntry(call, source, destination, remembered));
    }
    return result;
}

EFI_STATUS Mv(const Call& call)
{
    const DESTINATION destination = TRY(ResolveDestination(call, Msg::NoCurrentDirectory));
    PROMPT_ANSWER remembered = AnswerNone;
    EFI_STATUS result = EFI_SUCCESS;
    for (const char16_t* pattern : SourcePatterns(call)) {
        KeepFirstFailure(result, MoveMatches(call, pattern, destination, remembered));
        if (remembered == AnswerCancel || CommandWasBroken())
            return EFI_ABORTED;
        if (!destination.IsDirectory)
            break;
    }
    return result;
}

} // namespace

const COMMAND kMv = {
    .Name = u"mv",
    .Help = Msg::MvHelp,
    .FewestOperands = 1,
    .IgnoresHelpFlag = true,
    .Run = Mv,
};

} // namespace shell::level2
