#include "shell/support/file_handle.h"

#include "base/dxe/file.h"

namespace shell {
namespace {

constexpr size_t kLongestEntryName = 261;
constexpr size_t kDirectoryEntrySize =
    EFI_FILE_INFO::kFixedSize + kLongestEntryName * sizeof(char16_t);

// Deeper than any real volume: the ".." entries of a damaged one can form a ring.
constexpr size_t kMaxDirectoryDepth = 4096;

template <auto Member, typename... ARGUMENTS>
EFI_STATUS CallFile(SHELL_FILE_HANDLE handle, ARGUMENTS... arguments)
{
    EFI_FILE_PROTOCOL* file = ShellHandleAsFileProtocol(handle);
    return file ? (file->*Member)(file, arguments...) : EFI_INVALID_PARAMETER;
}

Result<PoolPtr<EFI_FILE_INFO>> InfoOf(SHELL_FILE_HANDLE file, EFI_STATUS otherwise)
{
    TRY(Require(file != nullptr, EFI_INVALID_PARAMETER));
    return Require(PoolPtr<EFI_FILE_INFO>(GetFileInfo(file)), otherwise);
}

// "\a\b\", whether b is a directory or not.
Result<WideString> PathFromRootTo(File walker)
{
    WideString path(u"\\");
    for (size_t depth = 0; depth < kMaxDirectoryDepth; depth++) {
        const PoolPtr<EFI_FILE_INFO> info = TRY(InfoOf(walker.Get(), EFI_OUT_OF_RESOURCES));
        if (info->FileName[0] == 0)
            return Allocated(std::move(path));
        Result<File> parent = walker.Open(u"..");
        if (parent.Status() == EFI_OUT_OF_RESOURCES)
            return EFI_OUT_OF_RESOURCES;
        if (!parent)
            return Allocated(std::move(path));
        path.Insert(0, +info->FileName).Insert(0, u"\\");
        walker = std::move(*parent);
    }
    return EFI_VOLUME_CORRUPTED;
}

} // namespace

EFI_FILE_INFO* GetFileInfo(SHELL_FILE_HANDLE file)
{
    auto info = FetchIntoPool([file](size_t* size, void* buffer) {
        return CallFile<&EFI_FILE_PROTOCOL::GetInfo>(file, &gFileInfoGuid, size, buffer);
    });
    if (!info || info->Size() < EFI_FILE_INFO::kFixedSize)
        return nullptr;
    return reinterpret_cast<EFI_FILE_INFO*>(info->Release());
}

EFI_STATUS SetFileInfo(SHELL_FILE_HANDLE file, const EFI_FILE_INFO* info)
{
    TRY(Require(info != nullptr, EFI_INVALID_PARAMETER));
    return CallFile<&EFI_FILE_PROTOCOL::SetInfo>(file, &gFileInfoGuid, info->Size, info);
}

EFI_STATUS ReadFile(SHELL_FILE_HANDLE file, size_t* size, void* buffer)
{
    return size ? CallFile<&EFI_FILE_PROTOCOL::Read>(file, size, buffer) : EFI_INVALID_PARAMETER;
}

EFI_STATUS WriteFile(SHELL_FILE_HANDLE file, size_t* size, const void* buffer)
{
    return size ? CallFile<&EFI_FILE_PROTOCOL::Write>(file, size, buffer) : EFI_INVALID_PARAMETER;
}

EFI_STATUS CloseFileHandle(SHELL_FILE_HANDLE file)
{
    return CallFile<&EFI_FILE_PROTOCOL::Close>(file);
}

EFI_STATUS DeleteFile(SHELL_FILE_HANDLE file)
{
    return CallFile<&EFI_FILE_PROTOCOL::Delete>(file);
}

EFI_STATUS GetFilePosition(SHELL_FILE_HANDLE file, uint64_t* position)
{
    return position ? CallFile<&EFI_FILE_PROTOCOL::GetPosition>(file, position)
                    : EFI_INVALID_PARAMETER;
}

EFI_STATUS SetFilePosition(SHELL_FILE_HANDLE file, uint64_t position)
{
    return CallFile<&EFI_FILE_PROTOCOL::SetPosition>(file, position);
}

EFI_STATUS FlushFile(SHELL_FILE_HANDLE file)
{
    return CallFile<&EFI_FILE_PROTOCOL::Flush>(file);
}

EFI_STATUS FileSizeByInfo(SHELL_FILE_HANDLE file, uint64_t* size)
{
    TRY(Require(size != nullptr, EFI_INVALID_PARAMETER));
    const PoolPtr<EFI_FILE_INFO> info = TRY(InfoOf(file, EFI_DEVICE_ERROR));
    *size = info->FileSize;
    return EFI_SUCCESS;
}

EFI_STATUS SetFileSizeByInfo(SHELL_FILE_HANDLE file, uint64_t size)
{
    const PoolPtr<EFI_FILE_INFO> info = TRY(InfoOf(file, EFI_DEVICE_ERROR));
    info->FileSize = size;
    return SetFileInfo(file, info.get());
}

EFI_STATUS IsDirectoryByInfo(SHELL_FILE_HANDLE file)
{
    const PoolPtr<EFI_FILE_INFO> info = TRY(InfoOf(file, EFI_INVALID_PARAMETER));
    return Require(IsDirectory(*info), EFI_NOT_FOUND);
}

Result<PoolPtr<EFI_FILE_INFO>> FirstDirectoryEntry(SHELL_FILE_HANDLE directory)
{
    TRY(IsDirectoryByInfo(directory));
    PoolPtr<EFI_FILE_INFO> entry(static_cast<EFI_FILE_INFO*>(PoolAllocZeroed(kDirectoryEntrySize)));
    TRY(Allocated(entry != nullptr));
    TRY(SetFilePosition(directory, 0));
    TRY(NextDirectoryEntry(directory, entry));
    return Require(std::move(entry), EFI_NOT_FOUND);
}

EFI_STATUS NextDirectoryEntry(SHELL_FILE_HANDLE directory, PoolPtr<EFI_FILE_INFO>& entry)
{
    TRY(Require(entry != nullptr, EFI_INVALID_PARAMETER));
    size_t size = kDirectoryEntrySize;
    TRY(ReadFile(directory, &size, entry.get()));
    if (size == 0)
        entry = nullptr;
    return EFI_SUCCESS;
}

Result<WideString> FileHandleFullPath(SHELL_FILE_HANDLE file)
{
    EFI_FILE_PROTOCOL* itself = nullptr;
    const EFI_STATUS status =
        CallFile<&EFI_FILE_PROTOCOL::Open>(file, &itself, u".", EFI_FILE_MODE_READ, uint64_t{0});
    if (status == EFI_NOT_FOUND)
        return Allocated(WideString(u"\\")); // a root has no "." entry
    TRY(status);

    WideString path = TRY(PathFromRootTo(File(itself)));
    if (path.Length() == 1)
        return path;
    const PoolPtr<EFI_FILE_INFO> info = TRY(InfoOf(file, EFI_OUT_OF_RESOURCES));
    if (!IsDirectory(*info))
        path.Truncate(path.Length() - 1);
    return path;
}

} // namespace shell
