/*
 * Fills a Shell protocol table with functions that work on the map of the current FakeFiles
 * object, which they reach through gFiles. The constructor publishes the table and the destructor
 * withdraws it, so one such object is in use at a time. A handle is a heap OPENED that holds the
 * file's name and not a pointer into the map, so later calls look the name up again. Open makes
 * the handle; Close and Delete free it.
 */
#include "tests/unit/shell/editors/fake_files.h"

#include "base/pool.h"
#include "shell/support/shell_library.h"

namespace {

struct OPENED {
    std::u16string Name;
    size_t Position = 0;
    // Bytes given through this handle so far, which makes BytesBeforeShortRead a budget for the
    // whole handle and not for a single call.
    size_t Read = 0;
};

FakeFiles* gFiles;
EFI_SHELL_PROTOCOL gProtocol;

OPENED& Opened(SHELL_FILE_HANDLE file)
{
    return *static_cast<OPENED*>(file);
}

FakeFiles::FILE* FileOf(SHELL_FILE_HANDLE file)
{
    const auto found = gFiles->Files.find(Opened(file).Name);
    return found == gFiles->Files.end() ? nullptr : &found->second;
}

EFI_STATUS Open(const char16_t* name, SHELL_FILE_HANDLE* file, uint64_t mode)
{
    const std::u16string key(name);
    if (!gFiles->Files.contains(key)) {
        if (!(mode & EFI_FILE_MODE_CREATE))
            return gFiles->MissingNameStatus;
        gFiles->Files[key] = {};
    }
    // A file created just above has attribute 0 and passes. A read-only file can still be opened
    // for reading.
    if ((mode & EFI_FILE_MODE_WRITE) && (gFiles->Files[key].Attribute & EFI_FILE_READ_ONLY))
        return EFI_ACCESS_DENIED;
    *file = new OPENED{key};
    return EFI_SUCCESS;
}

EFI_FILE_INFO* Info(SHELL_FILE_HANDLE file)
{
    const FakeFiles::FILE* found = FileOf(file);
    const std::u16string& name = Opened(file).Name;
    // The extra character is the terminator, which the zeroed pool supplies because only the name
    // itself is copied.
    const size_t size = EFI_FILE_INFO::kFixedSize + (name.size() + 1) * sizeof(char16_t);
    auto* info = static_cast<EFI_FILE_INFO*>(PoolAllocZeroed(size));
    if (!info || !found)
        return info;
    *info = {.Size = size, .FileSize = found->Data.size(), .Attribute = found->Attribute};
    std::copy(name.begin(), name.end(), info->FileName);
    return info;
}

EFI_STATUS SetInfo(SHELL_FILE_HANDLE file, const EFI_FILE_INFO* info)
{
    FakeFiles::FILE* found = FileOf(file);
    if (!found)
        return EFI_DEVICE_ERROR;
    found->Attribute = info->Attribute;
    const std::u16string name(info->FileName);
    if (name.empty() || name == Opened(file).Name)
        return EFI_SUCCESS;
    if (gFiles->Files.contains(name))
        return EFI_ACCESS_DENIED;
    // Inserting into a std::map leaves pointers to its other entries valid, so found still holds
    // while its contents move.
    gFiles->Files[name] = std::move(*found);
    gFiles->Files.erase(Opened(file).Name);
    Opened(file).Name = name;
    return EFI_SUCCESS;
}

EFI_STATUS Read(SHELL_FILE_HANDLE file, size_t* size, void* buffer)
{
    const FakeFiles::FILE* found = FileOf(file);
    OPENED& opened = Opened(file);
    // The inner min keeps this unsigned subtraction from wrapping. With 8 bytes and a budget of 3,
    // the first read gives 3 and the next 0, both with EFI_SUCCESS.
    const size_t left = found->Data.size() - std::min(opened.Position, found->Data.size());
    *size = std::min({*size, left, gFiles->BytesBeforeShortRead - opened.Read});
    std::copy_n(found->Data.data() + opened.Position, *size, static_cast<char*>(buffer));
    opened.Position += *size;
    opened.Read += *size;
    return EFI_SUCCESS;
}

EFI_STATUS Write(SHELL_FILE_HANDLE file, size_t* size, const void* buffer)
{
    FakeFiles::FILE* found = FileOf(file);
    OPENED& opened = Opened(file);
    const size_t written = std::min(*size, gFiles->Room);
    gFiles->Room -= written;
    found->Data.resize(std::max(found->Data.size(), opened.Position + written));
    std::copy_n(static_cast<const char*>(buffer), written, found->Data.data() + opened.Position);
    opened.Position += written;
    // Compared before *size is overwritten. With Room at 4, a write of 11 bytes stores 4, leaves
    // Room at 0 and reports EFI_VOLUME_FULL.
    const bool full = written < *size;
    *size = written;
    return full ? EFI_VOLUME_FULL : EFI_SUCCESS;
}

EFI_STATUS Close(SHELL_FILE_HANDLE file)
{
    delete &Opened(file);
    return EFI_SUCCESS;
}

EFI_STATUS Delete(SHELL_FILE_HANDLE file)
{
    // The name lives in the handle, so the entry must go before Close frees it.
    gFiles->Files.erase(Opened(file).Name);
    return Close(file);
}

EFI_STATUS Size(SHELL_FILE_HANDLE file, uint64_t* size)
{
    *size = FileOf(file)->Data.size();
    return EFI_SUCCESS;
}

} // namespace

FakeFiles::FakeFiles()
{
    gFiles = this;
    gProtocol = {
        .GetFileInfo = Info,
        .SetFileInfo = SetInfo,
        .OpenFileByName = Open,
        .CloseFile = Close,
        .ReadFile = Read,
        .WriteFile = Write,
        .DeleteFile = Delete,
        .FlushFile = [](SHELL_FILE_HANDLE) { return EFI_SUCCESS; },
        .GetFileSize = Size,
    };
    shell::gShellProtocol = &gProtocol;
}

FakeFiles::~FakeFiles()
{
    shell::gShellProtocol = nullptr;
    gFiles = nullptr;
}
