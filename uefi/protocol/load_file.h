// Load File: a file from a device that has no file system. Load File 2 has the same member, and
// never serves a boot.
#pragma once

#include "uefi/protocol/device_path.h"

inline constexpr EFI_GUID gLoadFileProtocolGuid = "56ec3091-954c-11d2-8e3f-00a0c969723b"_guid;
inline constexpr EFI_GUID gLoadFile2ProtocolGuid = "4006c0c1-fcb3-403e-996d-4a6c8724e06d"_guid;

struct EFI_LOAD_FILE_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gLoadFileProtocolGuid;

    EFI_STATUS(*LoadFile)
    (EFI_LOAD_FILE_PROTOCOL* self, const EFI_DEVICE_PATH_PROTOCOL* path, bool bootPolicy,
     size_t* bufferSize, void* buffer);
};
