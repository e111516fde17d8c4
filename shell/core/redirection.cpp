#include "shell/core/redirection.h"

#include "shell/core/converting_file.h"
#include "shell/core/environment.h"
#include "shell/core/global_record.h"
#include "shell/core/messages.h"
#include "shell/core/pipeline.h"
#include "shell/core/protocol_files.h"
#include "shell/core/variable_file.h"
#include "shell/core/watched_file.h"
#include "shell/support/collation.h"
#include "shell/support/print.h"

namespace shell {
namespace {

bool IsSameName(WideView a, WideView b)
{
    return !a.empty() && !b.empty() && NamesEqual(WideString(a).CStr(), WideString(b).CStr());
}

bool ShareTarget(const STREAM_TARGET& a, const STREAM_TARGET& b)
{
    return IsSameName(a.File, b.File) || IsSameName(a.Variable, b.Variable);
}

bool FileHasUnicodeMark(SHELL_FILE_HANDLE file)
{
    char16_t first = 0;
    return LibReadFile(file, MutableBytesOf(first)) && first == kByteOrderMark;
}

// Output must neither replace a directory nor mix two encodings in one file.
EFI_STATUS CheckOutputTarget(const STREAM_TARGET& target)
{
    if (!target.Variable.empty())
        return CheckVariableTakesOutput(target.Variable);
    if (target.File.empty())
        return EFI_SUCCESS;
    const Result<ShellFile> existing = OpenFileByPathName(target.File);
    const PoolPtr<EFI_FILE_INFO> info = existing ? LibGetFileInfo(*existing) : nullptr;
    if (!info)
        return EFI_SUCCESS;
    const bool mixes =
        target.Append && info->FileSize > 0 && FileHasUnicodeMark(*existing) == target.Ascii;
    return Require(!IsDirectory(*info) && !mixes, EFI_INVALID_PARAMETER);
}

EFI_STATUS CheckRequest(const REDIRECTION_REQUEST& request, const PIPE_STATE& pipe)
{
    const auto& [command, input, output, error] = request;
    const bool clashes = ShareTarget(input, output) || ShareTarget(input, error) ||
                         ShareTarget(output, error) || (pipe.PipeInput && input.IsRedirected()) ||
                         (pipe.PipeOutput && output.IsRedirected());

    // Console drivers would take the redirected consoles for devices.
    const bool connects = command.find(u"connect -r") != WideView::npos &&
                          (output.IsRedirected() || error.IsRedirected());

    TRY(Require(!clashes && !connects, EFI_INVALID_PARAMETER));
    TRY(CheckOutputTarget(output));
    return CheckOutputTarget(error);
}

Result<ShellFile> OpenOutputVariable(const STREAM_TARGET& target)
{
    if (!target.Append) {
        ShellFile old = TRY(CreateVariableFile(target.Variable));
        TRY(old.Delete());
    }
    return CreateVariableFile(target.Variable);
}

Result<ShellFile> OpenOutputFile(const STREAM_TARGET& target)
{
    const WideString name = TRY(Allocated(WideString(target.File)));
    if (IsNulDeviceName(name.CStr()))
        return OpenFileByPathName(name);

    // Where this fails, the directory is missing or the next step fails too.
    if (!target.Append)
        DeleteFileByName(name.CStr());
    ShellFile file = TRY(OpenFileByPathName(name, kFileCreate));
    const uint64_t size = TRY(LibGetFileSize(file));
    TRY(Require(target.Append || size == 0, EFI_ACCESS_DENIED));
    TRY(LibSetFilePosition(file, size));
    if (target.Ascii)
        return CreateConvertingFile(std::move(file));
    if (size == 0)
        TRY(LibWriteFile(file, BytesOf(kByteOrderMark)));
    return file;
}

// These two give no file for a stream that is left alone. Commands take no notice of a write that
// fails, so output notes its failures for the shell to tell.
Result<ShellFile> OpenOutput(const STREAM_TARGET& target, WideString& name, EFI_STATUS& failure)
{
    if (!target.IsRedirected())
        return ShellFile();
    const bool toFile = !target.File.empty();
    name = TRY(Allocated(WideString(toFile ? target.File : target.Variable)));
    ShellFile file = TRY(toFile ? OpenOutputFile(target) : OpenOutputVariable(target));
    return CreateWatchedFile(std::move(file), failure);
}

Result<ShellFile> OpenInput(const STREAM_TARGET& target)
{
    if (!target.IsRedirected())
        return ShellFile();
    if (target.File.empty()) {
        ShellFile variable = TRY(CreateVariableFile(target.Variable));
        const bool holdsData = LibReadFile(variable, {}).Status() == EFI_BUFFER_TOO_SMALL;
        TRY(Require(holdsData, EFI_INVALID_PARAMETER));
        return variable;
    }
    ShellFile file = TRY(OpenFileByPathName(target.File));
    if (target.Ascii)
        return CreateConvertingFile(std::move(file));
    return file;
}

} // namespace

Redirection::Redirection() : saved_(*gShell.ShellParameters)
{
    targets_.emplace();
}

Redirection::~Redirection()
{
    PutBackStreams();
}

void Redirection::PutBackStreams() const
{
    gShell.ShellParameters->StdIn = saved_.StdIn;
    gShell.ShellParameters->StdOut = saved_.StdOut;
    gShell.ShellParameters->StdErr = saved_.StdErr;
}

// Closing writes too, so the targets are closed before the failures are counted.
EFI_STATUS Redirection::Finish()
{
    PutBackStreams();
    targets_.reset();
    EFI_STATUS first = EFI_SUCCESS;
    for (const WATCH* watch : {&output_, &error_}) {
        if (!IsError(watch->Failure))
            continue;
        Print(core::Msg::OutputLost, watch->Name, watch->Failure);
        if (!IsError(first))
            first = watch->Failure;
    }
    return first;
}

Result<WideView> Redirection::SetUp(WideView line)
{
    const Result<REDIRECTION_REQUEST> request = ParseRedirection(line);
    const EFI_STATUS status = request ? Apply(*request) : request.Status();
    if (!IsError(status))
        return request->Command;
    Print(request.Status() == EFI_NOT_FOUND ? core::Msg::RedundantRedirection
                                            : core::Msg::CannotRedirect);
    return status;
}

// The streams change last, so that the message about a failure does not vanish into a target.
EFI_STATUS Redirection::Apply(const REDIRECTION_REQUEST& request)
{
    const PIPE_STATE pipe = gShell.InnermostPipe ? *gShell.InnermostPipe : PIPE_STATE{};
    TRY(CheckRequest(request, pipe));
    TRY(OpenTargets(request));

    const auto lead = [](SHELL_FILE_HANDLE& stream, SHELL_FILE_HANDLE target,
                         SHELL_FILE_HANDLE piped) {
        if (target || piped)
            stream = target ? target : piped;
    };
    lead(gShell.ShellParameters->StdIn, targets_->Input, pipe.PipeInput);
    lead(gShell.ShellParameters->StdOut, targets_->Output, pipe.PipeOutput);
    lead(gShell.ShellParameters->StdErr, targets_->Error, nullptr);
    return EFI_SUCCESS;
}

// The input comes first: when it is missing, no output file has been emptied yet.
EFI_STATUS Redirection::OpenTargets(const REDIRECTION_REQUEST& request)
{
    TARGETS& targets = *targets_;
    targets.Input = TRY(OpenInput(request.Input));
    targets.Error = TRY(OpenOutput(request.Error, error_.Name, error_.Failure));
    targets.Output = TRY(OpenOutput(request.Output, output_.Name, output_.Failure));
    if (targets.Input)
        TRY(targets.ConsoleIn.Install(targets.Input));
    if (targets.Error)
        TRY(targets.ConsoleError.Install(kStandardError, targets.Error));
    if (targets.Output)
        TRY(targets.ConsoleOut.Install(kConsoleOut, targets.Output));
    return EFI_SUCCESS;
}

} // namespace shell
