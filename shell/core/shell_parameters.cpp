#include "shell/core/shell_parameters.h"

#include "base/byte_reader.h"
#include "base/dxe/protocol.h"
#include "base/dxe/variable.h"
#include "shell/core/command_line.h"
#include "shell/core/environment.h"
#include "shell/core/global_record.h"
#include "shell/core/standard_files.h"
#include "uefi/protocol/loaded_image.h"

namespace shell {
namespace {

// Load options may be any bytes, so what cannot be split is left out.
Result<Array<WideString>> SplitOptions(Bytes options)
{
    WideString text;
    text.Append(u' ', options.size() / sizeof(char16_t));
    TRY(Allocated(static_cast<bool>(text)));
    CopyBytes(MutableBytesOf(text), options); // which need not be aligned

    Array<WideString> arguments;
    const EFI_STATUS status = SplitCommandLine(text.CStr(), QUOTES::Strip, arguments);
    if (status == EFI_OUT_OF_RESOURCES)
        return status;
    return arguments;
}

Result<Array<WideString>> ReadOwnArguments()
{
    const auto* image =
        TRY(Require(ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle), EFI_NOT_FOUND));
    if (image->LoadOptions && image->LoadOptionsSize > 0)
        return SplitOptions(BytesAt(image->LoadOptions, image->LoadOptionsSize));

    const auto stored = ReadVariableAlloc(u"ShellOpt", gShellVariableGuid);
    if (stored.Status() == EFI_NOT_FOUND)
        return Array<WideString>();
    TRY(stored.Status());
    return SplitOptions(stored->Span());
}

} // namespace

CommandArguments::~CommandArguments()
{
    record_.Argv = savedArgv_;
    record_.Argc = savedArgc_;
    for (const char16_t* argument : argv_)
        PoolRelease(argument);
}

EFI_STATUS CommandArguments::Set(std::span<WideString> arguments)
{
    TRY(Allocated(argv_.Resize(arguments.size())));
    for (size_t index = 0; index < arguments.size(); index++)
        argv_[index] = TRY(Allocated(arguments[index].Release()));
    record_.Argv = argv_.Data();
    record_.Argc = argv_.Size();
    return EFI_SUCCESS;
}

EFI_STATUS OwnShellParameters::Install()
{
    const Array<WideString> arguments = TRY(ReadOwnArguments());
    outer_ = ProtocolOn<EFI_SHELL_PARAMETERS_PROTOCOL>(gImageHandle);
    record_.StdIn = outer_ ? outer_->StdIn : &gShellStdInFile;
    record_.StdOut = outer_ ? outer_->StdOut : &gShellStdOutFile;
    record_.StdErr = outer_ ? outer_->StdErr : &gShellStdErrFile;
    TRY(arguments_.Set(arguments.Span()));

    if (outer_)
        TRY(gBootServices->ReinstallProtocolInterface(gImageHandle, &gShellParametersProtocolGuid,
                                                      outer_, &record_));
    else
        TRY(InstallProtocols(gImageHandle, {&record_}));
    gShell.ShellParameters = &record_;
    gShell.RootShell = !outer_;
    return EFI_SUCCESS;
}

OwnShellParameters::~OwnShellParameters()
{
    if (!std::exchange(gShell.ShellParameters, nullptr))
        return;
    if (outer_)
        gBootServices->ReinstallProtocolInterface(gImageHandle, &gShellParametersProtocolGuid,
                                                  &record_, outer_);
    else
        UninstallProtocols(gImageHandle, {&record_});
}

} // namespace shell
