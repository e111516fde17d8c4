#include "shell/core/protocol_files.h"

#include "shell/core/global_record.h"
#include "shell/core/protocol_paths.h"
#include "shell/core/remembered_paths.h"
#include "shell/core/standard_files.h"
#include "shell/core/variable_file.h"
#include "shell/support/collation.h"

namespace shell {
namespace {

constexpr WideView kVariablePrefix = u">v";

// Notes the names of the file's volume, with which the full names of its entries will begin.
Result<ShellFile> Remembered(File file, EFI_HANDLE volume)
{
    const WideString names = TRY(Allocated(MappingNames(DpOfHandle(volume))));
    if (!names.IsEmpty())
        TRY(RememberHandlePath(file.Get(), names));
    return ShellFile(file.Release());
}

Result<ShellFile> OpenOnVolume(WideView name, uint64_t openMode, uint64_t attributes)
{
    const DpOwner location = TRY(LocationOfFile(name));
    DpView rest = location.get();
    EFI_HANDLE volume = TRY(LocateDevice(gSimpleFileSystemProtocolGuid, rest));
    File file = TRY(OpenFileByDp(location.get(), openMode, attributes));
    return Remembered(std::move(file), volume);
}

Result<ShellFile> OpenFileOrVariable(WideView name, uint64_t openMode, uint64_t attributes)
{
    if (!name.starts_with(kVariablePrefix))
        return OpenOnVolume(name, openMode, attributes);
    name.remove_prefix(kVariablePrefix.size());
    if ((openMode & EFI_FILE_MODE_WRITE) != 0)
        TRY(CheckVariableTakesOutput(name));
    return CreateVariableFile(name);
}

Result<ShellFile> OpenStream(SHELL_FILE_HANDLE stream, uint64_t openMode, uint64_t refusedMode)
{
    TRY(Require((openMode & refusedMode) == 0, EFI_INVALID_PARAMETER));
    return ShellFile(stream);
}

Result<ShellFile> OpenAnyName(const char16_t* name, uint64_t openMode)
{
    const WideView text = name;
    if (text == u">i")
        return OpenStream(gShell.ShellParameters->StdIn, openMode, EFI_FILE_MODE_WRITE);
    if (text == u">o")
        return OpenStream(&gShellStdOutFile, openMode, EFI_FILE_MODE_READ);
    if (text == u">e")
        return OpenStream(&gShellStdErrFile, openMode, EFI_FILE_MODE_READ);
    if (IsNulDeviceName(name))
        return ShellFile(&gNulFile);
    return OpenFileOrVariable(text, openMode, 0);
}

EFI_STATUS HandOut(Result<ShellFile> opened, SHELL_FILE_HANDLE& file)
{
    file = opened ? opened->Release() : nullptr;
    return opened.Status();
}

} // namespace

bool IsNulDeviceName(const char16_t* name)
{
    return NamesEqual(name, u"NUL") || NamesEqual(name, u"NULL");
}

EFI_STATUS OpenFileByName(const char16_t* name, SHELL_FILE_HANDLE* file, uint64_t openMode)
{
    TRY(Require(name && file, EFI_INVALID_PARAMETER));
    return HandOut(OpenAnyName(name, openMode), *file);
}

EFI_STATUS CreateFile(const char16_t* name, uint64_t attributes, SHELL_FILE_HANDLE* file)
{
    TRY(Require(name && file, EFI_INVALID_PARAMETER));
    return HandOut(OpenFileOrVariable(name, kFileCreate, attributes), *file);
}

EFI_STATUS OpenRoot(DpView path, SHELL_FILE_HANDLE* root)
{
    TRY(Require(root != nullptr, EFI_INVALID_PARAMETER));
    const Result<EFI_HANDLE> volume = LocateDevice(gSimpleFileSystemProtocolGuid, path);
    return volume ? OpenRootByHandle(*volume, root) : EFI_NOT_FOUND;
}

EFI_STATUS OpenRootByHandle(EFI_HANDLE device, SHELL_FILE_HANDLE* root)
{
    TRY(Require(root != nullptr, EFI_INVALID_PARAMETER));
    TRY(Require(HasProtocol(device, gSimpleFileSystemProtocolGuid) && DpOfHandle(device),
                EFI_NOT_FOUND));
    File directory = TRY(File::OpenVolume(device));
    return HandOut(Remembered(std::move(directory), device), *root);
}

EFI_STATUS CloseFile(SHELL_FILE_HANDLE file)
{
    if (file == gShell.ShellParameters->StdIn)
        return EFI_SUCCESS;
    ForgetHandlePath(file);
    return CloseFileHandle(file);
}

EFI_STATUS CloseAndDeleteFile(SHELL_FILE_HANDLE file)
{
    if (file == gShell.ShellParameters->StdIn)
        return EFI_WARN_DELETE_FAILURE;
    ForgetHandlePath(file);
    return DeleteFile(file);
}

EFI_STATUS DeleteFileByName(const char16_t* name)
{
    SHELL_FILE_HANDLE file = nullptr;
    TRY(CreateFile(name, 0, &file));
    return CloseAndDeleteFile(file);
}

} // namespace shell
