#include "shell/support/file_list.h"

#include "base/sort.h"
#include "shell/support/collation.h"
#include "shell/support/shell_library.h"
#include "shell/support/text_edit.h"

namespace shell {

void FreeFileInfoNode(EFI_SHELL_FILE_INFO* node)
{
    if (node->Handle)
        LibCloseFile(node->Handle);
    PoolRelease(node->Info);
    PoolRelease(node->FileName);
    PoolRelease(node->FullName);
    PoolRelease(node);
}

FileList& FileList::operator=(FileList&& other)
{
    const FileList replaced(std::exchange(head_, other.Release()));
    return *this;
}

LINK_NODE& FileList::Anchor() const
{
    static constinit LINK_NODE empty = {&empty, &empty};
    return head_ ? head_->Link : empty;
}

size_t FileList::Count() const
{
    size_t count = 0;
    for (Iterator file = begin(); file != end(); ++file)
        count++;
    return count;
}

EFI_STATUS FileList::MakeHead()
{
    if (!head_) {
        head_ = TRY(Allocated(PoolNew<EFI_SHELL_FILE_INFO>().release()));
        LinkInitAnchor(head_->Link);
    }
    return EFI_SUCCESS;
}

EFI_STATUS FileList::Append(FileInfoNode node)
{
    TRY(Allocated(node != nullptr));
    TRY(MakeHead());
    LinkInsertBack(head_->Link, node.release()->Link);
    return EFI_SUCCESS;
}

FileInfoNode FileList::Remove(EFI_SHELL_FILE_INFO& file)
{
    LinkUnlink(file.Link);
    return FileInfoNode(&file);
}

void FileList::Clear()
{
    for (EFI_SHELL_FILE_INFO& file : *this)
        Remove(file);
    if (head_)
        FreeFileInfoNode(Release());
}

EFI_STATUS OrderFileList(FileList& files, FILE_ORDER key, FileList* duplicates)
{
    struct PLACE {
        const char16_t* Name;
        int64_t Position;
        EFI_SHELL_FILE_INFO* File;
    };

    Array<PLACE> places;
    for (EFI_SHELL_FILE_INFO& file : files) {
        const char16_t* name = key == ByFileName ? file.FileName : file.FullName;
        TRY(Allocated(places.Append({name, std::ssize(places.Span()), &file})));
    }
    if (duplicates)
        TRY(duplicates->MakeHead());

    SortElements(places, [](const PLACE& a, const PLACE& b) {
        const int64_t order = CompareNames(a.Name, b.Name);
        return order != 0 ? order : a.Position - b.Position;
    });

    // Both lists have their heads by now, so appending cannot fail.
    const char16_t* previous = nullptr;
    for (const PLACE& place : places) {
        const bool separate = duplicates && previous && NamesEqual(previous, place.Name);
        (separate ? *duplicates : files).Append(FileList::Remove(*place.File));
        previous = place.Name;
    }
    return EFI_SUCCESS;
}

EFI_STATUS OpenMatchingFiles(WideView pattern, uint64_t openMode, FileList& files)
{
    TRY(Require(gShellProtocol != nullptr, EFI_UNSUPPORTED));
    const PoolPtr<char16_t> path(UnquotedCopy(pattern).Release());
    TRY(Allocated(path != nullptr));

    FileList found;
    TRY(found.MakeHead());
    TRY(gShellProtocol->OpenFileList(path.get(), openMode, found.HeadPointer()));
    TRY(Require(!found.IsEmpty(), EFI_NOT_FOUND));
    for (EFI_SHELL_FILE_INFO& file : found)
        TRY(files.Append(FileList::Remove(file)));
    return gShellProtocol->RemoveDupInFileList(files.HeadPointer());
}

Result<FileList> OpenMatchingFiles(WideView pattern, uint64_t openMode)
{
    FileList files;
    TRY(OpenMatchingFiles(pattern, openMode, files));
    return files;
}

EFI_STATUS AnyFileMatches(WideView pattern)
{
    return OpenMatchingFiles(pattern).Status();
}

bool IsDotEntry(const EFI_SHELL_FILE_INFO& file)
{
    const WideView name = ViewOf(file.FileName);
    return name == u"." || name == u"..";
}

} // namespace shell
