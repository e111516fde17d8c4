#include "shell/core/help_lookup.h"

#include "base/scope.h"
#include "shell/core/command_registry.h"
#include "shell/core/execute.h"
#include "shell/core/global_record.h"
#include "shell/core/man_page.h"
#include "shell/core/protocol_paths.h"
#include "shell/support/file_search.h"
#include "shell/support/line_reader.h"

namespace shell {
namespace {

constexpr WideView kManExtension = u".man";
constexpr WideView kImageExtension = u".efi";
constexpr EFI_STRING_ID kLastStringId = 0xFFFE;

// Of the handle under which an image's strings are registered while they are searched.
constexpr struct {
    HARDWARE_VENDOR_DEVICE_PATH Vendor = {DpHeaderOf<HARDWARE_VENDOR_DEVICE_PATH>(),
                                          "f62ccd0c-2449-453c-8acb-8cc57cf02a97"_guid};
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
} kLookupPath;

struct HELP_REQUEST {
    WideView Command;
    std::optional<WideView> Sections;

    Result<WideString> CutFrom(WideView page) const
    {
        return ExtractManSections(page, Command, Sections);
    }
};

Result<ShellFile> OpenManFile(const WideString& name)
{
    if (const WideString path = SearchFileAlongPath(name))
        return OpenFileByPathName(path);
    const DpOwner fileNode = TRY(Allocated(DpForFileName(nullptr, name.CStr())));
    const DpOwner location = TRY(Allocated(DpConcat(gShell.ImageDevicePath.get(), fileNode.get())));
    File file = TRY(OpenFileByDp(location.get()));
    return ShellFile(file.Release());
}

Result<WideString> HelpFromManFile(const HELP_REQUEST& request, WideView stem)
{
    const WideString name = TRY(Allocated(Concat(stem, kManExtension)));
    const ShellFile file = TRY(OpenManFile(name));
    LineReader reader(file);
    WideString page;
    Result<WideString> line = reader.ReadLine();
    for (; line; line = reader.ReadLine())
        page.Append(*line).Append(u'\n');
    if (line.Status() != EFI_END_OF_FILE)
        return line.Status();
    TRY(Allocated(static_cast<bool>(page)));
    return request.CutFrom(page);
}

Result<WideString> HelpFromPackageList(const HELP_REQUEST& request,
                                       const EFI_HII_PACKAGE_LIST_HEADER& list)
{
    EFI_HANDLE owner = nullptr;
    TRY(InstallProtocols(owner, {&kLookupPath.Vendor.Header}));
    const Deferred uninstall([owner] { UninstallProtocols(owner, {&kLookupPath.Vendor.Header}); });
    EFI_HII_HANDLE handle = nullptr;
    TRY(HiiDatabase()->NewPackageList(HiiDatabase(), &list, owner, &handle));
    const RegisteredPackageList strings(handle);

    for (EFI_STRING_ID id = 1; id <= kLastStringId; id++) {
        const WideString page = TRY(Require(FetchHiiString({handle, id}), EFI_NOT_FOUND));
        if (Result<WideString> help = request.CutFrom(page); help.Status() != EFI_NOT_FOUND)
            return help;
    }
    return EFI_NOT_FOUND;
}

Result<WideString> HelpFromImage(const HELP_REQUEST& request, WideView stem)
{
    const WideString name = TRY(Allocated(Concat(stem, kImageExtension)));
    const WideString path = TRY(Require(SearchFileAlongPath(name), EFI_NOT_FOUND));
    const DpOwner location = TRY(LocationOfFile(path));
    const UnstartedImage image = TRY(LoadImageAt(gImageHandle, location.get()));
    const auto* list = TRY(
        Require(ProtocolOn<EFI_HII_PACKAGE_LIST_HEADER>(image.get(), gHiiPackageListProtocolGuid),
                EFI_UNSUPPORTED));
    return HelpFromPackageList(request, *list);
}

Result<WideString> HelpTextLookup(const WideString& command, std::optional<WideView> sections)
{
    const HELP_REQUEST request = {command, sections};
    if (const WideString page = CommandHelpText(command.CStr()))
        return request.CutFrom(page);

    WideView stem = command;
    if (stem.ends_with(kManExtension))
        stem.remove_suffix(kManExtension.size());
    if (Result<WideString> help = HelpFromManFile(request, stem))
        return help;
    return HelpFromImage(request, stem);
}

} // namespace

EFI_STATUS GetHelpText(const char16_t* command, const char16_t* sections, char16_t** helpText)
{
    TRY(Require(command && helpText, EFI_INVALID_PARAMETER));
    *helpText = nullptr;
    WideString name = TRY(Allocated(WideString(command)));
    if (HasExtension(name, kImageExtension) && !IsRegisteredCommandName(command))
        name.Truncate(name.Length() - kImageExtension.size());

    WideString text =
        TRY(HelpTextLookup(name, sections ? std::optional<WideView>(sections) : std::nullopt));
    *helpText = TRY(Allocated(text.Release()));
    return EFI_SUCCESS;
}

} // namespace shell
