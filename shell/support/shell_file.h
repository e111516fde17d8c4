// Files as commands use them: an owner, ways to open one, and the operations on any open handle.
#pragma once

#include "base/array.h"
#include "base/dxe/file.h"
#include "shell/support/file_handle.h"

namespace shell {

// What a text file in UCS-2 begins with.
constexpr char16_t kByteOrderMark = 0xFEFF;

// Owns an open file, and stands for its handle wherever one is wanted.
class ShellFile {
public:
    constexpr ShellFile() = default;
    explicit ShellFile(SHELL_FILE_HANDLE handle) : handle_(handle) {}
    ShellFile(ShellFile&& other) : handle_(other.Release()) {}
    ShellFile& operator=(ShellFile&& other);
    ~ShellFile() { Close(); }

    operator SHELL_FILE_HANDLE() const { return handle_; }
    [[nodiscard]] SHELL_FILE_HANDLE Release() { return std::exchange(handle_, nullptr); }

    // Either leaves the owner empty, whatever the result. Closing nothing succeeds.
    EFI_STATUS Close();
    EFI_STATUS Delete();

private:
    SHELL_FILE_HANDLE handle_ = nullptr;
};

// Creating makes only the last name of the path, as the File protocol does: a missing directory on
// the way is EFI_NOT_FOUND. Only a new file gets the attributes.
Result<ShellFile> OpenFileByPathName(WideView name, uint64_t openMode = EFI_FILE_MODE_READ,
                                     uint64_t attributes = 0);
Result<ShellFile> CreateDirectoryByName(WideView name);

// Null when the file has none, as a console or a pipe.
PoolPtr<EFI_FILE_INFO> LibGetFileInfo(SHELL_FILE_HANDLE file);
EFI_STATUS LibSetFileInfo(SHELL_FILE_HANDLE file, const EFI_FILE_INFO& info);

// A copy of `info` that carries `name`: set on the file, it renames it, or with a path moves it on
// its volume. The record is set as it stands.
Result<Array<uint8_t>> FileInfoNamed(const EFI_FILE_INFO& info, WideView name);
EFI_STATUS LibSetFileInfo(SHELL_FILE_HANDLE file, const Array<uint8_t>& record);

// Gives the part of the buffer that was filled, which is empty at the end of the file.
Result<MutableBytes> LibReadFile(SHELL_FILE_HANDLE file, MutableBytes buffer);
// A short write is EFI_DEVICE_ERROR.
EFI_STATUS LibWriteFile(SHELL_FILE_HANDLE file, Bytes data);

// For a handle that no ShellFile owns. Both clear it.
EFI_STATUS LibCloseFile(SHELL_FILE_HANDLE& file);
EFI_STATUS LibDeleteFile(SHELL_FILE_HANDLE& file);

Result<uint64_t> LibGetFilePosition(SHELL_FILE_HANDLE file);
EFI_STATUS LibSetFilePosition(SHELL_FILE_HANDLE file, uint64_t position);
EFI_STATUS LibFlushFile(SHELL_FILE_HANDLE file);
Result<uint64_t> LibGetFileSize(SHELL_FILE_HANDLE file);

// The whole of a file that was just opened. EFI_END_OF_FILE when it is shorter than it claims.
Result<PoolArray<uint8_t>> ReadWholeFile(SHELL_FILE_HANDLE file);

// False for a file without information.
bool FileAtEnd(SHELL_FILE_HANDLE file);

} // namespace shell
