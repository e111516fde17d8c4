// The File protocol: a handle on a file or directory of a FAT volume.
#pragma once

#include "standin/storage/fat/volume.h"

namespace standin::storage::fat {

// Close and Delete leave the volume consistent on the device; Flush also empties the device's
// cache.
class FileHandle {
public:
    static Result<EFI_FILE_PROTOCOL*> OpenRoot(Volume& volume);

    explicit FileHandle(Volume& volume);

    EFI_STATUS Open(EFI_FILE_PROTOCOL** file, const char16_t* path, uint64_t mode,
                    uint64_t attributes);
    EFI_STATUS Close();
    EFI_STATUS Delete();
    EFI_STATUS Read(size_t* size, void* buffer);
    EFI_STATUS Write(size_t* size, const void* buffer);
    EFI_STATUS GetPosition(uint64_t* position) const;
    EFI_STATUS SetPosition(uint64_t position);
    EFI_STATUS GetInfo(const EFI_GUID* type, size_t* size, void* buffer);
    EFI_STATUS SetInfo(const EFI_GUID* type, size_t size, const void* buffer);
    EFI_STATUS Flush();

    Signed<::Signature("fatf")> Signature;
    EFI_FILE_PROTOCOL Protocol;

private:
    // Runs a method with the volume to itself, unless the volume or the file is gone.
    template <auto Method, typename... ARGUMENTS>
    static EFI_STATUS Guarded(EFI_FILE_PROTOCOL* self, ARGUMENTS... arguments);

    EFI_STATUS CheckAlive() const;
    EFI_STATUS CheckWritable() const;
    Result<NodeRef> OpenNode(WideView path, uint64_t mode, uint64_t attributes);
    EFI_STATUS ReadEntry(size_t& size, void* buffer);
    EFI_STATUS SetFileInfo(Bytes record);
    EFI_STATUS Rename(WideView path);

    VolumeRef volume_;
    NodeRef node_;
    uint64_t position_ = 0; // in a directory, a slot
    bool isWritable_ = false;
};

} // namespace standin::storage::fat
