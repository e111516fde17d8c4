// An owner of open files and directories.
#pragma once

#include "base/dxe/device_path.h"
#include "uefi/protocol/simple_file_system.h"

constexpr uint64_t kFileReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr uint64_t kFileCreate = kFileReadWrite | EFI_FILE_MODE_CREATE;

class File {
public:
    constexpr File() = default;
    explicit File(EFI_FILE_PROTOCOL* file) : file_(file) {}

    // The root directory of the file system on `device`.
    static Result<File> OpenVolume(EFI_HANDLE device);

    explicit operator bool() const { return file_ != nullptr; }
    EFI_FILE_PROTOCOL* Get() const { return file_.get(); }
    [[nodiscard]] EFI_FILE_PROTOCOL* Release() { return file_.release(); }

    Result<File> Open(const char16_t* name, uint64_t mode = EFI_FILE_MODE_READ,
                      uint64_t attributes = 0) const;

    // The number of bytes read, which is 0 at the end.
    Result<size_t> Read(MutableBytes buffer) const;

    // A short write is EFI_VOLUME_FULL.
    EFI_STATUS Write(Bytes data) const;

    EFI_STATUS SetPosition(uint64_t position) const { return file_->SetPosition(Get(), position); }
    EFI_STATUS Flush() const { return file_->Flush(Get()); }

    // EFI_FILE_INFO or EFI_FILE_SYSTEM_INFO.
    template <typename INFO = EFI_FILE_INFO>
    Result<PoolPtr<INFO>> Info() const
    {
        PoolArray<uint8_t> record = TRY(InfoBytes(INFO::kGuid));
        TRY(Require(record.Size() >= INFO::kFixedSize, EFI_DEVICE_ERROR));
        return PoolPtr<INFO>(reinterpret_cast<INFO*>(record.Release()));
    }

    Result<PoolArray<uint8_t>> InfoBytes(const EFI_GUID& type) const;

    // The next entry of a directory; null behind the last one.
    Result<PoolPtr<EFI_FILE_INFO>> ReadEntry() const;

    // Both leave the owner empty.
    EFI_STATUS Close();
    EFI_STATUS Delete();

private:
    struct CLOSER {
        void operator()(EFI_FILE_PROTOCOL* file) const { file->Close(file); }
    };

    std::unique_ptr<EFI_FILE_PROTOCOL, CLOSER> file_;
};

// Opens each file node of `path` in turn, on the file system that the path leads to. Any other
// node behind that, or a malformed one, gives EFI_INVALID_PARAMETER.
Result<File> OpenFileByDp(DpView path, uint64_t mode = EFI_FILE_MODE_READ, uint64_t attributes = 0);
