#include "shell/core/protocol_file_lists.h"

#include "base/path.h"
#include "shell/core/buffer_free_list.h"
#include "shell/core/protocol_files.h"
#include "shell/core/protocol_paths.h"
#include "shell/core/remembered_paths.h"
#include "shell/support/collation.h"
#include "shell/support/file_list.h"
#include "shell/support/shell_library.h"

namespace shell {
namespace {

constexpr WideView kWildcards = u"*?[";

// Null without memory.
FileInfoNode NewFileInfoNode(WideView basePath, WideView name, const EFI_FILE_INFO& info)
{
    FileInfoNode node(PoolNew<EFI_SHELL_FILE_INFO>().release());
    if (!node)
        return nullptr;
    WideString fullName = Concat(basePath, name);
    PathNormalize(fullName);
    node->FullName = fullName.Release();
    node->FileName = WideString(name).Release();
    node->Info = static_cast<EFI_FILE_INFO*>(PoolDup(info.Size, &info));
    return node->FullName && node->FileName && node->Info ? std::move(node) : nullptr;
}

// "FS0:\a\". A handle that the shell did not open has no mapping in front.
Result<WideString> BasePathOf(SHELL_FILE_HANDLE directory)
{
    const WideString path = TRY(FileHandleFullPath(directory));
    WideView names = ViewOf(PathOfRememberedHandle(directory));
    return Allocated(Concat(TakeField(names, u';'), path));
}

template <typename FILTER>
Result<FileList> ListDirectory(SHELL_FILE_HANDLE directory, WideView basePath, FILTER isWanted)
{
    FileList files;
    Result<PoolPtr<EFI_FILE_INFO>> first = FirstDirectoryEntry(directory);
    if (first.Status() == EFI_NOT_FOUND)
        return files;
    for (PoolPtr<EFI_FILE_INFO> entry = TRY(std::move(first)); entry;) {
        if (isWanted(entry->FileName))
            TRY(files.Append(NewFileInfoNode(basePath, entry->FileName, *entry)));
        TRY(NextDirectoryEntry(directory, entry));
    }
    return files;
}

Result<File> OpenEntry(SHELL_FILE_HANDLE directory, const char16_t* name)
{
    EFI_FILE_PROTOCOL* parent = ShellHandleAsFileProtocol(directory);
    EFI_FILE_PROTOCOL* entry = nullptr;
    TRY(parent->Open(parent, &entry, name, EFI_FILE_MODE_READ, 0));
    return File(entry);
}

// The entries that one element of a pattern stands for. A plain name spares reading them all.
Result<FileList> MatchElement(SHELL_FILE_HANDLE directory, WideView basePath,
                              const WideString& element, bool isLiteral)
{
    if (!isLiteral && element.View().find_first_of(kWildcards) != WideView::npos) {
        return ListDirectory(directory, basePath, [&](const char16_t* name) {
            return gCollation->MetaiMatch(gCollation, name, element.CStr());
        });
    }
    const auto isNamed = [&](const char16_t* name) { return NamesEqual(name, element.CStr()); };
    const Result<File> entry = OpenEntry(directory, element.CStr());
    const PoolPtr<EFI_FILE_INFO> info = entry ? entry->Info().ValueOr(nullptr) : nullptr;
    if (!info || !(isLiteral || isNamed(info->FileName)))
        return ListDirectory(directory, basePath, isNamed);
    FileList files;
    TRY(files.Append(NewFileInfoNode(basePath, info->FileName, *info)));
    return files;
}

// `pattern` and `currentPath` are what is left of each below the directory.
EFI_STATUS MatchPatternInDirectory(SHELL_FILE_HANDLE directory, WideView basePath, WideView pattern,
                                   WideView currentPath, FileList& found)
{
    const bool isLast = pattern.find(kPathSeparator) == WideView::npos;
    const WideString element = TRY(Allocated(WideString(TakeField(pattern, kPathSeparator))));
    const bool isLiteral = WideCompareUpper(TakeField(currentPath, kPathSeparator), element) == 0;
    const FileList matches = TRY(MatchElement(directory, basePath, element, isLiteral));

    for (EFI_SHELL_FILE_INFO& match : matches) {
        if (!isLast && IsDotEntry(match))
            continue;
        if (pattern.empty()) {
            TRY(found.Append(FileList::Remove(match)));
        } else if (IsDirectory(*match.Info)) {
            const File inner = TRY(OpenEntry(directory, match.FileName));
            const WideString innerPath = TRY(Allocated(Concat(match.FullName, kPathSeparator)));
            TRY(MatchPatternInDirectory(inner.Get(), innerPath, pattern,
                                        isLiteral ? currentPath : WideView(), found));
        }
    }
    return EFI_SUCCESS;
}

WideView BelowRoot(WideView path)
{
    path.remove_prefix(MappingOf(path).size());
    return path.substr(path.starts_with(kPathSeparator) ? 1 : 0);
}

Result<FileList> FindMatches(WideView text)
{
    WideString pattern = TRY(Allocated(WideString(text)));
    PathNormalize(pattern);
    const WideView mapping = MappingOf(pattern);
    TRY(Require(!mapping.empty(), EFI_INVALID_PARAMETER));
    const Result<DpOwner> location = LocationOfFile(mapping);
    if (!location)
        return location.Status() == EFI_NOT_FOUND ? EFI_INVALID_PARAMETER : location.Status();
    SHELL_FILE_HANDLE handle = nullptr;
    TRY(OpenRoot(location->get(), &handle));
    const ShellFile root(handle);

    FileList found;
    if (BelowRoot(pattern).empty()) {
        const PoolPtr<EFI_FILE_INFO> info = TRY(Require(LibGetFileInfo(root), EFI_DEVICE_ERROR));
        TRY(found.Append(NewFileInfoNode(mapping, u"\\", *info)));
        return found;
    }

    const BufferFreeScope lentTexts;
    const WideView current = ViewOf(GetCurDir(nullptr));
    const bool onCurrentVolume = WideCompareUpper(MappingOf(current), mapping) == 0;
    const WideString basePath = TRY(BasePathOf(root));
    TRY(MatchPatternInDirectory(root, basePath, BelowRoot(pattern),
                                onCurrentVolume ? BelowRoot(current) : WideView(), found));
    TRY(Require(!found.IsEmpty(), EFI_NOT_FOUND));
    return found;
}

// Treats a caller's list as a FileList for a while.
EFI_STATUS WithList(EFI_SHELL_FILE_INFO*& head, auto change)
{
    FileList files(head);
    const EFI_STATUS status = change(files);
    head = files.Release();
    return status;
}

EFI_STATUS MoveAll(const FileList& from, EFI_SHELL_FILE_INFO*& head)
{
    return WithList(head, [&](FileList& files) {
        for (EFI_SHELL_FILE_INFO& file : from)
            TRY(files.Append(FileList::Remove(file)));
        return EFI_SUCCESS;
    });
}

} // namespace

EFI_STATUS FindFiles(const char16_t* pattern, EFI_SHELL_FILE_INFO** list)
{
    TRY(Require(pattern && list, EFI_INVALID_PARAMETER));
    const FileList found = TRY(FindMatches(pattern));
    return MoveAll(found, *list);
}

EFI_STATUS OpenFileList(char16_t* path, uint64_t openMode, EFI_SHELL_FILE_INFO** list)
{
    TRY(Require(path && list && *list, EFI_INVALID_PARAMETER));
    const WideString pattern = TRY(PathWithMapping(path));
    const FileList found = TRY(FindMatches(pattern));
    for (EFI_SHELL_FILE_INFO& file : found)
        file.Status = OpenFileByName(file.FullName, &file.Handle, openMode);
    return MoveAll(found, *list);
}

EFI_STATUS FindFilesInDir(SHELL_FILE_HANDLE directory, EFI_SHELL_FILE_INFO** list)
{
    TRY(Require(list != nullptr, EFI_INVALID_PARAMETER));
    *list = nullptr;
    const WideString basePath = TRY(BasePathOf(directory));
    FileList files = TRY(ListDirectory(directory, basePath, [](const char16_t*) { return true; }));
    TRY(Require(!files.IsEmpty(), EFI_NOT_FOUND));
    *list = files.Release();
    return EFI_SUCCESS;
}

EFI_STATUS RemoveDupInFileList(EFI_SHELL_FILE_INFO** list)
{
    TRY(Require(list && *list, EFI_INVALID_PARAMETER));
    FileList duplicates;
    return WithList(*list,
                    [&](FileList& files) { return OrderFileList(files, ByFullName, &duplicates); });
}

EFI_STATUS FreeFileList(EFI_SHELL_FILE_INFO** list)
{
    TRY(Require(list != nullptr, EFI_INVALID_PARAMETER));
    const FileList freed(std::exchange(*list, nullptr));
    return EFI_SUCCESS;
}

} // namespace shell
