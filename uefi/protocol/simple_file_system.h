// Simple File System and the File protocol, with the information records of a file and a volume.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gSimpleFileSystemProtocolGuid =
    "964e5b22-6459-11d2-8e39-00a0c969723b"_guid;
inline constexpr EFI_GUID gFileInfoGuid = "09576e92-6d3f-11d2-8e39-00a0c969723b"_guid;
inline constexpr EFI_GUID gFileSystemInfoGuid = "09576e93-6d3f-11d2-8e39-00a0c969723b"_guid;
inline constexpr EFI_GUID gFileSystemVolumeLabelGuid = "db47d7d3-fe81-11d3-9a35-0090273fc14d"_guid;

constexpr uint64_t EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION = 0x00010000;
constexpr uint64_t EFI_FILE_PROTOCOL_REVISION = 0x00010000;

constexpr uint64_t EFI_FILE_MODE_READ = 0x1;
constexpr uint64_t EFI_FILE_MODE_WRITE = 0x2;
constexpr uint64_t EFI_FILE_MODE_CREATE = uint64_t{1} << 63;

constexpr uint64_t EFI_FILE_READ_ONLY = 0x01;
constexpr uint64_t EFI_FILE_HIDDEN = 0x02;
constexpr uint64_t EFI_FILE_SYSTEM = 0x04;
constexpr uint64_t EFI_FILE_RESERVED = 0x08;
constexpr uint64_t EFI_FILE_DIRECTORY = 0x10;
constexpr uint64_t EFI_FILE_ARCHIVE = 0x20;
constexpr uint64_t EFI_FILE_VALID_ATTR = 0x37;

// As a position, it stands for the end of the file.
constexpr uint64_t EFI_FILE_END_POSITION = UINT64_MAX;

struct EFI_FILE_INFO {
    static constexpr const EFI_GUID& kGuid = gFileInfoGuid;
    static constexpr size_t kFixedSize = 80;

    uint64_t Size; // of this record with its name
    uint64_t FileSize;
    uint64_t PhysicalSize;
    EFI_TIME CreateTime;
    EFI_TIME LastAccessTime;
    EFI_TIME ModificationTime;
    uint64_t Attribute;
    char16_t FileName[];
};
static_assert(offsetof(EFI_FILE_INFO, FileName) == EFI_FILE_INFO::kFixedSize);

struct EFI_FILE_SYSTEM_INFO {
    static constexpr const EFI_GUID& kGuid = gFileSystemInfoGuid;
    static constexpr size_t kFixedSize = 36;

    uint64_t Size; // of this record with its label
    bool ReadOnly;
    uint64_t VolumeSize;
    uint64_t FreeSpace;
    uint32_t BlockSize;
    char16_t VolumeLabel[];
};
static_assert(offsetof(EFI_FILE_SYSTEM_INFO, VolumeLabel) == EFI_FILE_SYSTEM_INFO::kFixedSize);

// Revision 1, without the asynchronous members.
struct EFI_FILE_PROTOCOL {
    using SELF = EFI_FILE_PROTOCOL;

    uint64_t Revision;
    EFI_STATUS(*Open)
    (SELF* self, SELF** file, const char16_t* name, uint64_t mode, uint64_t attributes);
    EFI_STATUS (*Close)(SELF* self);
    EFI_STATUS (*Delete)(SELF* self);
    EFI_STATUS (*Read)(SELF* self, size_t* size, void* buffer);
    EFI_STATUS (*Write)(SELF* self, size_t* size, const void* buffer);
    EFI_STATUS (*GetPosition)(SELF* self, uint64_t* position);
    EFI_STATUS (*SetPosition)(SELF* self, uint64_t position);
    EFI_STATUS (*GetInfo)(SELF* self, const EFI_GUID* type, size_t* size, void* buffer);
    EFI_STATUS (*SetInfo)(SELF* self, const EFI_GUID* type, size_t size, const void* buffer);
    EFI_STATUS (*Flush)(SELF* self);
};
static_assert(sizeof(EFI_FILE_PROTOCOL) == 88);

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gSimpleFileSystemProtocolGuid;

    uint64_t Revision;
    EFI_STATUS (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root);
};
