#include "shell/support/shell_library.h"

#include "base/dxe/protocol.h"
#include "base/path.h"
#include "uefi/protocol/older_shell.h"

namespace shell {

constinit EFI_SHELL_PROTOCOL* gShellProtocol = nullptr;
constinit EFI_SHELL_PARAMETERS_PROTOCOL* gShellParameters = nullptr;

namespace {

constinit OLDER_SHELL_INTERFACE* gOlderInterface = nullptr;
constinit bool gBreakWasSeen = false;

template <typename PROTOCOL>
void OpenOnImage(PROTOCOL*& protocol, EFI_HANDLE image)
{
    void* interface = nullptr;
    if (!protocol &&
        !IsError(gBootServices->OpenProtocol(image, &PROTOCOL::kGuid, &interface, image, nullptr,
                                             EFI_OPEN_PROTOCOL_GET_PROTOCOL)))
        protocol = static_cast<PROTOCOL*>(interface);
}

// A protocol that was found on another handle does not close, and stays known.
template <typename PROTOCOL>
void CloseOnImage(PROTOCOL*& protocol, EFI_HANDLE image)
{
    if (protocol && !IsError(gBootServices->CloseProtocol(image, &PROTOCOL::kGuid, image, nullptr)))
        protocol = nullptr;
}

EFI_STATUS FindOlderShellEnvironment()
{
    for (EFI_HANDLE handle : HandlesWith(gOlderShellEnvironmentGuid)) {
        const auto* environment = ProtocolOn<OLDER_SHELL_ENVIRONMENT>(handle);
        if (environment && environment->VersionMark == gOlderShellVersion2Guid)
            return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

} // namespace

EFI_STATUS BindShellLibrary(EFI_HANDLE image)
{
    OpenOnImage(gShellProtocol, image);
    if (!gShellProtocol)
        gShellProtocol = LocateProtocolOrNull<EFI_SHELL_PROTOCOL>();
    OpenOnImage(gShellParameters, image);
    if (gShellProtocol)
        return EFI_SUCCESS;

    TRY(FindOlderShellEnvironment());
    OpenOnImage(gOlderInterface, image);
    return Require(gOlderInterface != nullptr, EFI_NOT_FOUND);
}

void ShellLibraryDestructor(EFI_HANDLE image)
{
    CloseOnImage(gOlderInterface, image);
    CloseOnImage(gShellProtocol, image);
    CloseOnImage(gShellParameters, image);
}

EFI_STATUS RebindShellLibrary()
{
    gBreakWasSeen = false;
    ShellLibraryDestructor(gImageHandle);
    return BindShellLibrary(gImageHandle);
}

std::span<const char16_t* const> CommandWords()
{
    if (gShellParameters)
        return {gShellParameters->Argv, gShellParameters->Argc};
    if (gOlderInterface)
        return {gOlderInterface->Argv, gOlderInterface->Argc};
    return {};
}

bool BreakWasRequested()
{
    if (!gShellProtocol || gBootServices->CheckEvent(gShellProtocol->ExecutionBreak) != EFI_SUCCESS)
        return false;
    gBreakWasSeen = true;
    return true;
}

bool CommandWasBroken()
{
    return gBreakWasSeen || BreakWasRequested();
}

const char16_t* ReadShellVariable(const char16_t* name)
{
    return gShellProtocol ? gShellProtocol->GetEnv(name) : nullptr;
}

const char16_t* CurrentDirectoryOf(const char16_t* mapping)
{
    return gShellProtocol ? gShellProtocol->GetCurDir(mapping) : nullptr;
}

EFI_STATUS WriteShellVariable(const char16_t* name, const char16_t* value, bool isVolatile)
{
    return gShellProtocol ? gShellProtocol->SetEnv(name, value, isVolatile) : EFI_UNSUPPORTED;
}

WideView MappingOf(WideView path)
{
    const size_t colon = path.find(u':');
    return colon == WideView::npos ? WideView() : path.substr(0, colon + 1);
}

WideString FullPathFromCurrentDir(WideView name)
{
    const WideString mapping(MappingOf(name));
    if (!mapping)
        return WideString::Missing();
    const WideView rest = name.substr(mapping.Length());
    const char16_t* directory = mapping.IsEmpty() ? ReadShellVariable(kCurrentDirectoryVariable)
                                                  : CurrentDirectoryOf(mapping.CStr());

    WideString path;
    if (!directory)
        path.Append(name);
    else if (rest.starts_with(u'\\') || rest.starts_with(u'/'))
        path = Concat(MappingOf(directory), rest);
    else
        path = Concat(directory, u"\\", rest);
    PathNormalize(path);
    return path;
}

void SetPageBreak(bool on)
{
    if (gShellProtocol)
        (on ? gShellProtocol->EnablePageBreak : gShellProtocol->DisablePageBreak)();
}

} // namespace shell
