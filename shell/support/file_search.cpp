#include "shell/support/file_search.h"

#include "shell/support/shell_file.h"
#include "shell/support/shell_library.h"

namespace shell {
namespace {

bool IsMappingRoot(WideView name)
{
    const WideString mapping(MappingOf(name));
    const WideView rest = name.substr(mapping.Length());
    return gShellProtocol && !mapping.IsEmpty() && (rest.empty() || rest == u"\\") &&
           gShellProtocol->GetDevicePathFromMap(mapping.CStr());
}

// The text itself when it names a file, else a missing one.
WideString IfFile(WideString path)
{
    return path && NameIsFile(path) == EFI_SUCCESS ? std::move(path) : WideString::Missing();
}

} // namespace

EFI_STATUS NameIsFile(WideView name)
{
    const ShellFile file = TRY(OpenFileByPathName(name));
    return Require(IsDirectoryByInfo(file) != EFI_SUCCESS, EFI_NOT_FOUND);
}

EFI_STATUS NameIsDirectory(WideView name)
{
    const Result<ShellFile> file = OpenFileByPathName(name);
    if (!file)
        return Require(IsMappingRoot(name), file.Status());
    return Require(IsDirectoryByInfo(*file) == EFI_SUCCESS, EFI_NOT_FOUND);
}

EFI_STATUS NameIsFileOnPath(WideView name)
{
    return Require(SearchFileAlongPath(name), EFI_NOT_FOUND).Status();
}

WideString SearchFileAlongPath(WideView name)
{
    if (WideString found = IfFile(WideString(name)))
        return found;
    if (const char16_t* directory = ReadShellVariable(kCurrentDirectoryVariable)) {
        if (WideString found = IfFile(Concat(directory, u"\\", name)))
            return found;
    }

    if (name.starts_with(u'\\'))
        name.remove_prefix(1);
    for (WideView path = ViewOf(ReadShellVariable(u"path")); !path.empty();) {
        const WideView directory = TakeField(path, u';');
        if (WideString found =
                IfFile(Concat(directory, directory.ends_with(u'\\') ? u"" : u"\\", name)))
            return found;
    }
    return WideString::Missing();
}

WideString SearchFileWithExtensions(WideView name, WideView extensions)
{
    WideString found = SearchFileAlongPath(name);
    while (!found && !extensions.empty()) {
        if (const WideString extended = Concat(name, TakeField(extensions, u';')))
            found = SearchFileAlongPath(extended);
    }
    return found;
}

EFI_STATUS NameIsTaken(WideView name)
{
    return OpenFileByPathName(name, EFI_FILE_MODE_READ).Status();
}

WideView LastElementOf(WideView name)
{
    const size_t separator = name.find_last_of(u"\\:");
    return separator == WideView::npos ? name : name.substr(separator + 1);
}

EFI_STATUS RemoveFileByName(WideView name)
{
    ShellFile file = TRY(OpenFileByPathName(name, kFileReadWrite));
    const EFI_STATUS status = file.Delete();
    return status == EFI_WARN_DELETE_FAILURE ? EFI_ACCESS_DENIED : status;
}

} // namespace shell
