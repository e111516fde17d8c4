// Lists of files, and finding files by wildcard pattern.
#pragma once

#include "base/list.h"
#include "shell/support/shell_file.h"

namespace shell {

// Frees an unlinked node with its texts and information, and closes its file.
void FreeFileInfoNode(EFI_SHELL_FILE_INFO* node);

struct FILE_INFO_NODE_DELETER {
    void operator()(EFI_SHELL_FILE_INFO* node) const { FreeFileInfoNode(node); }
};

using FileInfoNode = std::unique_ptr<EFI_SHELL_FILE_INFO, FILE_INFO_NODE_DELETER>;

// Owns a list of the Shell protocol: `for (EFI_SHELL_FILE_INFO& file : files)`. The loop's body may
// remove the current file.
class FileList {
public:
    using Iterator = List<&EFI_SHELL_FILE_INFO::Link>::Iterator;

    constexpr FileList() = default;
    explicit FileList(EFI_SHELL_FILE_INFO* head) : head_(head) {}
    FileList(FileList&& other) : head_(other.Release()) {}
    FileList& operator=(FileList&& other);
    ~FileList() { Clear(); }

    Iterator begin() const { return Iterator(Anchor().Next); }
    Iterator end() const { return Iterator(&Anchor()); }
    bool IsEmpty() const { return LinkIsEmpty(Anchor()); }
    size_t Count() const;

    // The list must not be empty.
    EFI_SHELL_FILE_INFO& First() const { return *begin(); }

    // EFI_OUT_OF_RESOURCES for a null node, or when the list's head cannot be made.
    EFI_STATUS Append(FileInfoNode node);
    static FileInfoNode Remove(EFI_SHELL_FILE_INFO& file);
    void Clear();

    // For members of the Shell protocol that fill or change a list. An empty one may have no head.
    EFI_STATUS MakeHead();
    EFI_SHELL_FILE_INFO** HeadPointer() { return &head_; }
    [[nodiscard]] EFI_SHELL_FILE_INFO* Release() { return std::exchange(head_, nullptr); }

private:
    LINK_NODE& Anchor() const;

    EFI_SHELL_FILE_INFO* head_ = nullptr;
};

enum FILE_ORDER : uint8_t { ByFileName, ByFullName };

// Sorts without regard to case; equal names keep their order. With `duplicates`, all but the first
// of equal names move there. A failure leaves the list as it was.
EFI_STATUS OrderFileList(FileList& files, FILE_ORDER key, FileList* duplicates = nullptr);

// Opens what matches the pattern, without its quotes, ordered by full name. A file that did not
// open is listed all the same, with its Status. EFI_NOT_FOUND when nothing matches.
Result<FileList> OpenMatchingFiles(WideView pattern, uint64_t openMode = EFI_FILE_MODE_READ);

// The same into a list that grows, argument by argument, and names no file twice.
EFI_STATUS OpenMatchingFiles(WideView pattern, uint64_t openMode, FileList& files);

EFI_STATUS AnyFileMatches(WideView pattern);

// "." or "..".
bool IsDotEntry(const EFI_SHELL_FILE_INFO& file);

} // namespace shell
