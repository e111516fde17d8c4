#include "shell/core/shell_main.h"

#include "base/scope.h"
#include "shell/core/aliases.h"
#include "shell/core/buffer_free_list.h"
#include "shell/core/builtin_aliases.h"
#include "shell/core/command_registry.h"
#include "shell/core/console_logger.h"
#include "shell/core/control_keys.h"
#include "shell/core/dispatch.h"
#include "shell/core/environment.h"
#include "shell/core/file_console.h"
#include "shell/core/global_record.h"
#include "shell/core/mappings.h"
#include "shell/core/messages.h"
#include "shell/core/protocol_paths.h"
#include "shell/core/script_stack.h"
#include "shell/core/shell_parameters.h"
#include "shell/core/shell_protocol.h"
#include "shell/core/standard_files.h"
#include "shell/core/startup_script.h"
#include "shell/core/versions.h"
#include "shell/support/collation.h"
#include "shell/support/print.h"
#include "shell/support/shell_file.h"
#include "shell/support/shell_library.h"
#include "uefi/protocol/loaded_image.h"

namespace shell {
namespace {

using core::Msg;

constexpr EFI_GUID gShellHiiGuid = "7c04a583-9e3e-4f1c-ad65-e05268d0b4d1"_guid;
constexpr size_t kLogScreenCount = 3;
void NoteImageLocation()
{
    if (const auto* image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle)) {
        gShell.ImageDevicePath = DpClone(DpOfHandle(image->DeviceHandle));
        gShell.ImageFilePath = DpClone(image->FilePath);
    }
}

void PrintBanner()
{
    const UEFI_VERSION uefi = RunningUefiVersion();
    PrintAtPosition(0, gSystemTable->ConOut->Mode->CursorRow, Msg::ShellVersion,
                    kShellSupportLevelName, kShellMajorVersion, kShellMinorVersion);
    Print(Msg::FirmwareFamily, kFirmwareFamily);
    Print(Msg::FirmwareVersion, uefi.Major, uefi.Minor, gSystemTable->FirmwareVendor,
          gSystemTable->FirmwareRevision);
}

void InstallBuiltInAliases()
{
    for (const BUILTIN_ALIAS_ENTRY& entry : BuiltInAliasList())
        WriteAliasVariable(entry.Command, entry.Alias, true);
}

EFI_STATUS StoreFormatted(const char16_t* name, AnyText format, const auto&... arguments)
{
    const WideString value = TRY(Allocated(Format(format, arguments...)));
    return StoreShellVariable(name, value, true);
}

EFI_STATUS StoreReadOnlyVariables()
{
    const UEFI_VERSION uefi = RunningUefiVersion();
    StoreShellVariable(u"profiles", RegisteredProfiles(), true);
    StoreFormatted(u"uefishellsupport", "%d", kShellSupportLevel);
    StoreFormatted(u"uefishellversion", "%d.%d", kShellMajorVersion, kShellMinorVersion);
    return StoreFormatted(u"uefiversion", "%d.%d", uefi.Major, uefi.Minor);
}

EFI_STATUS PrepareEnvironment()
{
    const SHELL_STARTUP_OPTIONS& options = gShell.Options;
    BuildInitialMappings();
    gNoNestingIsReadOnly = !options.NoNest;
    StoreShellVariable(u"nonesting", options.NoNest ? u"True" : u"False", true);
    NoteImageLocation();

    if (!options.NoVersion)
        PrintBanner();
    if (!options.NoMap)
        RunCommandLine(u"map");
    InstallBuiltInAliases();
    return StoreReadOnlyVariables();
}

// A shell that was started with its input redirected has nothing more to wait for at its end.
EFI_STATUS RunReadLoop()
{
    EFI_STATUS status = EFI_SUCCESS;
    while (!ExitWasRequested() && !FileAtEnd(gShell.ShellParameters->StdIn)) {
        gShell.PageBreak = kPageBreakDefault;
        gShell.Logger->StartCommand();
        status = ReadAndRunOneLine();
    }
    return status;
}

EFI_STATUS RunSession()
{
    const SHELL_STARTUP_OPTIONS& options = gShell.Options;
    ControlKeys controlKeys;
    FileTextInput noKeys;
    if (!options.NoInterrupt)
        TRY(controlKeys.RegisterBreakKeys());
    TRY(options.NoConsoleIn ? noKeys.Install(&gNulFile) : controlKeys.RegisterPauseKeys());

    TRY(RunStartupFileOrScript());
    return options.Exit || options.NoConsoleIn ? EFI_SUCCESS : RunReadLoop();
}

void ForgetState()
{
    FreeAllLentBuffers();
    ClearEnvironmentCache();
    gShell = {};
}

EFI_STATUS StartAndRun()
{
    const Deferred forgetState(ForgetState);
    ConsoleLogger logger;
    TRY(logger.Install(kLogScreenCount));
    gShell.Logger = &logger;
    gSystemTable->ConOut->EnableCursor(gSystemTable->ConOut, true);

    const RegisteredPackageList messages(
        RegisterHiiPackageList(gShellHiiGuid, gImageHandle, {core::gStrings.Packages}));
    core::gStrings.Handle = TRY(Require(messages.get(), EFI_NOT_STARTED));

    OwnShellParameters parameters;
    TRY(parameters.Install());
    InstalledShellProtocol protocol;
    TRY(protocol.Install());
    TRY(RebindShellLibrary());
    TRY(ChooseUnicodeCollation());
    LoadEnvironmentCache();
    const Deferred forgetDirectory([] {
        if (gShell.RootShell)
            StoreShellVariable(kCurrentDirectoryVariable, {}, true);
    });

    gShell.Options =
        TRY(ParseStartupOptions({gShell.ShellParameters->Argv, gShell.ShellParameters->Argc}));
    TRY(PrepareEnvironment());
    return RunSession();
}

} // namespace

EFI_STATUS ShellMain()
{
    TRY(gSystemTable->ConOut->ClearScreen(gSystemTable->ConOut));
    gBootServices->SetWatchdogTimer(0, 0, 0, nullptr);
    const EFI_STATUS status = StartAndRun();
    return ExitWasRequested() ? static_cast<EFI_STATUS>(RequestedExitCode()) : status;
}

} // namespace shell
