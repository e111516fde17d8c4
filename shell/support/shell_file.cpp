#include "shell/support/shell_file.h"

#include "base/scope.h"
#include "shell/support/shell_library.h"

namespace shell {
namespace {

struct FILE_OPERATION_TABLE {
    decltype(&GetFileInfo) GetInfo;
    decltype(&SetFileInfo) SetInfo;
    decltype(&ReadFile) Read;
    decltype(&WriteFile) Write;
    decltype(&CloseFileHandle) Close;
    decltype(&DeleteFile) Delete;
    decltype(&GetFilePosition) GetPosition;
    decltype(&SetFilePosition) SetPosition;
    decltype(&FlushFile) Flush;
    decltype(&FileSizeByInfo) GetSize;
};

// The shell keeps records of the files it opened, so its own members come first.
FILE_OPERATION_TABLE FileOperations()
{
    if (const EFI_SHELL_PROTOCOL* s = gShellProtocol) {
        return {s->GetFileInfo, s->SetFileInfo, s->ReadFile,        s->WriteFile,
                s->CloseFile,   s->DeleteFile,  s->GetFilePosition, s->SetFilePosition,
                s->FlushFile,   s->GetFileSize};
    }
    return {GetFileInfo, SetFileInfo,     ReadFile,        WriteFile, CloseFileHandle,
            DeleteFile,  GetFilePosition, SetFilePosition, FlushFile, FileSizeByInfo};
}

Result<ShellFile> OpenByShell(const WideString& name, uint64_t openMode)
{
    SHELL_FILE_HANDLE file = nullptr;
    TRY(gShellProtocol->OpenFileByName(name.CStr(), &file, openMode));
    return ShellFile(file);
}

Result<ShellFile> CreateNewFile(const WideString& name, uint64_t openMode, uint64_t attributes)
{
    ShellFile file = TRY(OpenByShell(name, openMode));

    // A file that cannot be given its attributes was never made, as far as the caller knows.
    Deferred removeNewFile([&] { file.Delete(); });
    const PoolPtr<EFI_FILE_INFO> info = TRY(Require(LibGetFileInfo(file), EFI_DEVICE_ERROR));
    info->Attribute = attributes;
    TRY(LibSetFileInfo(file, *info));
    removeNewFile.Dismiss();
    return file;
}

} // namespace

ShellFile& ShellFile::operator=(ShellFile&& other)
{
    const ShellFile replaced(std::exchange(handle_, other.Release()));
    return *this;
}

EFI_STATUS ShellFile::Close()
{
    return handle_ ? LibCloseFile(handle_) : EFI_SUCCESS;
}

EFI_STATUS ShellFile::Delete()
{
    return LibDeleteFile(handle_);
}

Result<ShellFile> OpenFileByPathName(WideView name, uint64_t openMode, uint64_t attributes)
{
    TRY(Require(gShellProtocol != nullptr, EFI_UNSUPPORTED));
    const bool creating = (openMode & EFI_FILE_MODE_CREATE) != 0;
    if (creating && (attributes & EFI_FILE_DIRECTORY) != 0)
        return CreateDirectoryByName(name);

    const WideString terminated = TRY(Allocated(WideString(name)));
    Result<ShellFile> existing = OpenByShell(terminated, openMode & ~EFI_FILE_MODE_CREATE);
    if (creating && existing.Status() == EFI_NOT_FOUND)
        return CreateNewFile(terminated, openMode, attributes);
    return existing;
}

Result<ShellFile> CreateDirectoryByName(WideView name)
{
    TRY(Require(gShellProtocol != nullptr, EFI_UNSUPPORTED));
    const WideString terminated = TRY(Allocated(WideString(name)));
    SHELL_FILE_HANDLE directory = nullptr;
    TRY(gShellProtocol->CreateFile(terminated.CStr(), EFI_FILE_DIRECTORY, &directory));
    return ShellFile(directory);
}

PoolPtr<EFI_FILE_INFO> LibGetFileInfo(SHELL_FILE_HANDLE file)
{
    return PoolPtr<EFI_FILE_INFO>(FileOperations().GetInfo(file));
}

EFI_STATUS LibSetFileInfo(SHELL_FILE_HANDLE file, const EFI_FILE_INFO& info)
{
    return FileOperations().SetInfo(file, &info);
}

Result<Array<uint8_t>> FileInfoNamed(const EFI_FILE_INFO& info, WideView name)
{
    const WideString terminated(name);
    Array<uint8_t> record;
    TRY(Allocated(terminated && record.AppendAll(BytesAt(&info, EFI_FILE_INFO::kFixedSize)) &&
                  record.AppendAll(terminated.TerminatedBytes())));
    reinterpret_cast<EFI_FILE_INFO*>(record.Data())->Size = record.Size();
    return record;
}

EFI_STATUS LibSetFileInfo(SHELL_FILE_HANDLE file, const Array<uint8_t>& record)
{
    return LibSetFileInfo(file, *reinterpret_cast<const EFI_FILE_INFO*>(record.Data()));
}

Result<MutableBytes> LibReadFile(SHELL_FILE_HANDLE file, MutableBytes buffer)
{
    size_t size = buffer.size();
    TRY(FileOperations().Read(file, &size, buffer.data()));
    return buffer.first(std::min(size, buffer.size()));
}

EFI_STATUS LibWriteFile(SHELL_FILE_HANDLE file, Bytes data)
{
    size_t size = data.size();
    TRY(FileOperations().Write(file, &size, data.data()));
    return Require(size == data.size(), EFI_DEVICE_ERROR);
}

EFI_STATUS LibCloseFile(SHELL_FILE_HANDLE& file)
{
    return FileOperations().Close(std::exchange(file, nullptr));
}

EFI_STATUS LibDeleteFile(SHELL_FILE_HANDLE& file)
{
    return FileOperations().Delete(std::exchange(file, nullptr));
}

Result<uint64_t> LibGetFilePosition(SHELL_FILE_HANDLE file)
{
    uint64_t position = 0;
    TRY(FileOperations().GetPosition(file, &position));
    return position;
}

EFI_STATUS LibSetFilePosition(SHELL_FILE_HANDLE file, uint64_t position)
{
    return FileOperations().SetPosition(file, position);
}

EFI_STATUS LibFlushFile(SHELL_FILE_HANDLE file)
{
    return FileOperations().Flush(file);
}

Result<uint64_t> LibGetFileSize(SHELL_FILE_HANDLE file)
{
    uint64_t size = 0;
    TRY(FileOperations().GetSize(file, &size));
    return size;
}

Result<PoolArray<uint8_t>> ReadWholeFile(SHELL_FILE_HANDLE file)
{
    const uint64_t size = TRY(LibGetFileSize(file));
    auto contents = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(size)));
    for (MutableBytes rest = contents.Span(); !rest.empty();) {
        const MutableBytes read = TRY(LibReadFile(file, rest));
        TRY(Require(!read.empty(), EFI_END_OF_FILE));
        rest = rest.subspan(read.size());
    }
    return contents;
}

bool FileAtEnd(SHELL_FILE_HANDLE file)
{
    const Result<uint64_t> position = LibGetFilePosition(file);
    const PoolPtr<EFI_FILE_INFO> info = LibGetFileInfo(file);
    return position && info && *position == info->FileSize;
}

} // namespace shell
