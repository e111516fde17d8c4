#include "base/dxe/file.h"

#include "base/byte_reader.h"

Result<File> File::OpenVolume(EFI_HANDLE device)
{
    auto* volume =
        TRY(Require(ProtocolOn<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(device), EFI_UNSUPPORTED));
    EFI_FILE_PROTOCOL* root = nullptr;
    TRY(volume->OpenVolume(volume, &root));
    return File(root);
}

Result<File> File::Open(const char16_t* name, uint64_t mode, uint64_t attributes) const
{
    EFI_FILE_PROTOCOL* opened = nullptr;
    TRY(file_->Open(Get(), &opened, name, mode, attributes));
    return File(opened);
}

Result<size_t> File::Read(MutableBytes buffer) const
{
    size_t size = buffer.size();
    TRY(file_->Read(Get(), &size, buffer.data()));
    return size;
}

EFI_STATUS File::Write(Bytes data) const
{
    size_t size = data.size();
    TRY(file_->Write(Get(), &size, data.data()));
    return Require(size == data.size(), EFI_VOLUME_FULL);
}

Result<PoolArray<uint8_t>> File::InfoBytes(const EFI_GUID& type) const
{
    return FetchIntoPool(
        [&](size_t* size, void* data) { return file_->GetInfo(Get(), &type, size, data); });
}

Result<PoolPtr<EFI_FILE_INFO>> File::ReadEntry() const
{
    PoolArray<uint8_t> entry = TRY(
        FetchIntoPool([&](size_t* size, void* data) { return file_->Read(Get(), size, data); }));
    if (entry.IsEmpty())
        return nullptr;
    TRY(Require(entry.Size() >= EFI_FILE_INFO::kFixedSize, EFI_DEVICE_ERROR));
    return PoolPtr<EFI_FILE_INFO>(reinterpret_cast<EFI_FILE_INFO*>(entry.Release()));
}

EFI_STATUS File::Close()
{
    EFI_FILE_PROTOCOL* file = Release();
    return file->Close(file);
}

EFI_STATUS File::Delete()
{
    EFI_FILE_PROTOCOL* file = Release();
    return file->Delete(file);
}

Result<File> OpenFileByDp(DpView path, uint64_t mode, uint64_t attributes)
{
    TRY(Require(DpIsValid(path), EFI_INVALID_PARAMETER));
    EFI_HANDLE device = TRY(LocateDevice(gSimpleFileSystemProtocolGuid, path));
    File file = TRY(File::OpenVolume(device));
    for (DpView node : DpNodes(path)) {
        const auto* element =
            TRY(Require(DpNodeAs<FILE_PATH_DEVICE_PATH>(node), EFI_INVALID_PARAMETER));
        // A copy, because the node may lie at an odd address.
        const WideString name = TRY(Allocated(WideString(TextIn<char16_t>(DpNodeData(*element)))));
        file = TRY(file.Open(name.CStr(), mode, attributes));
    }
    return file;
}
