#include "shell/core/execute.h"

#include "base/byte_reader.h"
#include "base/dxe/device_path.h"
#include "base/dxe/variable.h"
#include "shell/core/command_line.h"
#include "shell/core/dispatch.h"
#include "shell/core/environment.h"
#include "shell/core/global_record.h"
#include "shell/core/messages.h"
#include "shell/core/protocol_paths.h"
#include "shell/core/shell_parameters.h"
#include "shell/support/print.h"
#include "uefi/protocol/loaded_image.h"

namespace shell {
namespace {

constexpr WideView kNestedShellPrefix = u"Zuvad.ova -exit ";

// The first is the image's full path, where it has one.
Result<Array<WideString>> ImageArguments(DpView location, WideView line)
{
    Array<WideString> words;
    TRY(SplitCommandLine(line, QUOTES::Strip, words));
    if (WideString path = WideString::Adopt(GetFilePathFromDevicePath(location))) {
        TRY(Allocated(words.Resize(std::max<size_t>(words.Size(), 1))));
        words[0] = std::move(path);
    }
    return words;
}

EFI_STATUS StartWithArguments(UnstartedImage image, std::span<WideString> words,
                              EFI_STATUS& exitStatus)
{
    EFI_SHELL_PARAMETERS_PROTOCOL parameters = *gShell.ShellParameters;
    CommandArguments arguments(parameters);
    TRY(arguments.Set(words));
    EFI_HANDLE handle = image.get();
    TRY(InstallProtocols(handle, {&parameters}));

    // The firmware unloads an application when it returns.
    exitStatus = gBootServices->StartImage(image.release(), nullptr, nullptr);
    UninstallProtocols(handle, {&parameters});
    return EFI_SUCCESS;
}

bool NestingIsOff()
{
    if (!gShell.Options.NoNest)
        return false;
    const auto value = ReadVariableAlloc(u"nonesting", gShellVariableGuid);
    if (!value) // lack of memory is no leave to start a second shell
        return value.Status() == EFI_OUT_OF_RESOURCES;
    return WideCompareUpper(TextIn<char16_t>(value->Span()), u"True") == 0;
}

EFI_STATUS RunCommandLineWithEnvironment(WideView line, const char16_t* const* environment,
                                         EFI_STATUS& commandStatus)
{
    TemporaryEnvironment variables;
    TRY(variables.Enter(environment));
    const COMMAND_OUTCOME outcome = RunCommandLine(line);
    commandStatus = outcome.CommandStatus;
    return outcome.Status;
}

EFI_STATUS RunInNestedShell(EFI_HANDLE parent, WideView line, const char16_t* const* environment,
                            EFI_STATUS& commandStatus)
{
    const DpOwner shell =
        TRY(Allocated(DpConcat(gShell.ImageDevicePath.get(), gShell.ImageFilePath.get())));
    const WideString shellLine = TRY(Allocated(Concat(kNestedShellPrefix, line)));
    return RunImageWithParameters(parent, shell.get(), shellLine, environment, commandStatus);
}

} // namespace

void IMAGE_UNLOADER::operator()(EFI_HANDLE image) const
{
    gBootServices->UnloadImage(image);
}

Result<UnstartedImage> LoadImageAt(EFI_HANDLE parent, DpView location)
{
    EFI_HANDLE handle = nullptr;
    const EFI_STATUS status =
        gBootServices->LoadImage(false, parent, location, nullptr, 0, &handle);
    UnstartedImage image(handle); // one that the security policy refuses is loaded all the same
    TRY(status);
    return image;
}

EFI_STATUS RunImageWithParameters(EFI_HANDLE parent, DpView location, WideView commandLine,
                                  const char16_t* const* environment, EFI_STATUS& exitStatus)
{
    WideString line = TRY(Allocated(Unescaped(commandLine, kCommentStart)));
    UnstartedImage image = TRY(LoadImageAt(parent, location));
    auto* loaded =
        TRY(Require(ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(image.get()), EFI_UNSUPPORTED));
    if (loaded->ImageCodeType != EfiLoaderCode) {
        Print(core::Msg::NotAnApplication);
        exitStatus = EFI_UNSUPPORTED;
        return EFI_SUCCESS;
    }
    loaded->LoadOptions = line.Data();
    loaded->LoadOptionsSize = line.TerminatedBytes().size();

    const Array<WideString> words = TRY(ImageArguments(location, line));
    TemporaryEnvironment variables;
    TRY(variables.Enter(environment));
    return StartWithArguments(std::move(image), words.Span(), exitStatus);
}

EFI_STATUS Execute(const EFI_HANDLE* parent, const char16_t* commandLine,
                   const char16_t* const* environment, EFI_STATUS* commandStatus)
{
    TRY(Require(commandLine != nullptr, EFI_INVALID_PARAMETER));
    EFI_STATUS unwanted = EFI_SUCCESS;
    EFI_STATUS& status = commandStatus ? *commandStatus : unwanted;
    if (NestingIsOff())
        return RunCommandLineWithEnvironment(commandLine, environment, status);
    TRY(Require(parent != nullptr, EFI_INVALID_PARAMETER));
    return RunInNestedShell(*parent, commandLine, environment, status);
}

} // namespace shell
