// The Shell protocol: a shell's files, mappings, variables and aliases, for the images it starts.
#pragma once

#include "uefi/link_node.h"
#include "uefi/protocol/device_path.h"
#include "uefi/protocol/simple_file_system.h"

inline constexpr EFI_GUID gShellProtocolGuid = "6302d008-7f9b-4f30-87ac-60c9fef5da4e"_guid;

using SHELL_FILE_HANDLE = void*;

// What a command returns: the number of an EFI_STATUS without its error bit.
enum SHELL_COMMAND_STATUS : uint32_t {
    SHELL_SUCCESS = 0,
    SHELL_LOAD_ERROR = 1,
    SHELL_INVALID_PARAMETER = 2,
    SHELL_UNSUPPORTED = 3,
    SHELL_BAD_BUFFER_SIZE = 4,
    SHELL_BUFFER_TOO_SMALL = 5,
    SHELL_NOT_READY = 6,
    SHELL_DEVICE_ERROR = 7,
    SHELL_WRITE_PROTECTED = 8,
    SHELL_OUT_OF_RESOURCES = 9,
    SHELL_VOLUME_CORRUPTED = 10,
    SHELL_VOLUME_FULL = 11,
    SHELL_NO_MEDIA = 12,
    SHELL_MEDIA_CHANGED = 13,
    SHELL_NOT_FOUND = 14,
    SHELL_ACCESS_DENIED = 15,
    SHELL_TIMEOUT = 18,
    SHELL_NOT_STARTED = 19,
    SHELL_ALREADY_STARTED = 20,
    SHELL_ABORTED_BY_USER = 21,
    SHELL_INCOMPATIBLE_VERSION = 25,
    SHELL_SECURITY_VIOLATION = 26,
    SHELL_NOT_EQUAL = 27,
};

constexpr uint32_t EFI_DEVICE_NAME_USE_COMPONENT_NAME = 0x1;
constexpr uint32_t EFI_DEVICE_NAME_USE_DEVICE_PATH = 0x2;

// One file of a list. The list's head is a whole node that serves only as the anchor.
struct EFI_SHELL_FILE_INFO {
    LINK_NODE Link;
    EFI_STATUS Status; // of opening the file
    const char16_t* FullName;
    const char16_t* FileName;
    SHELL_FILE_HANDLE Handle;
    EFI_FILE_INFO* Info;
};
static_assert(sizeof(EFI_SHELL_FILE_INFO) == 56);

struct EFI_SHELL_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gShellProtocolGuid;

    EFI_STATUS(*Execute)
    (const EFI_HANDLE* parentImage, const char16_t* commandLine, const char16_t* const* environment,
     EFI_STATUS* commandStatus);
    const char16_t* (*GetEnv)(const char16_t* name);
    EFI_STATUS (*SetEnv)(const char16_t* name, const char16_t* value, bool isVolatile);
    const char16_t* (*GetAlias)(const char16_t* alias, bool* isVolatile);
    EFI_STATUS(*SetAlias)
    (const char16_t* command, const char16_t* alias, bool replace, bool isVolatile);
    EFI_STATUS(*GetHelpText)
    (const char16_t* command, const char16_t* sections, char16_t** helpText);

    const EFI_DEVICE_PATH_PROTOCOL* (*GetDevicePathFromMap)(const char16_t* mapping);
    const char16_t* (*GetMapFromDevicePath)(const EFI_DEVICE_PATH_PROTOCOL** path);
    EFI_DEVICE_PATH_PROTOCOL* (*GetDevicePathFromFilePath)(const char16_t* path);
    char16_t* (*GetFilePathFromDevicePath)(const EFI_DEVICE_PATH_PROTOCOL* path);
    EFI_STATUS (*SetMap)(const EFI_DEVICE_PATH_PROTOCOL* path, const char16_t* mapping);
    const char16_t* (*GetCurDir)(const char16_t* mapping);
    EFI_STATUS (*SetCurDir)(const char16_t* mapping, const char16_t* directory);

    EFI_STATUS (*OpenFileList)(char16_t* path, uint64_t openMode, EFI_SHELL_FILE_INFO** list);
    EFI_STATUS (*FreeFileList)(EFI_SHELL_FILE_INFO** list);
    EFI_STATUS (*RemoveDupInFileList)(EFI_SHELL_FILE_INFO** list);

    bool (*BatchIsActive)();
    bool (*IsRootShell)();
    void (*EnablePageBreak)();
    void (*DisablePageBreak)();
    bool (*GetPageBreak)();
    EFI_STATUS(*GetDeviceName)
    (EFI_HANDLE device, uint32_t flags, const char* language, char16_t** name);

    EFI_FILE_INFO* (*GetFileInfo)(SHELL_FILE_HANDLE file);
    EFI_STATUS (*SetFileInfo)(SHELL_FILE_HANDLE file, const EFI_FILE_INFO* info);
    EFI_STATUS (*OpenFileByName)(const char16_t* name, SHELL_FILE_HANDLE* file, uint64_t openMode);
    EFI_STATUS (*CloseFile)(SHELL_FILE_HANDLE file);
    EFI_STATUS (*CreateFile)(const char16_t* name, uint64_t attributes, SHELL_FILE_HANDLE* file);
    EFI_STATUS (*ReadFile)(SHELL_FILE_HANDLE file, size_t* size, void* buffer);
    EFI_STATUS (*WriteFile)(SHELL_FILE_HANDLE file, size_t* size, const void* buffer);
    EFI_STATUS (*DeleteFile)(SHELL_FILE_HANDLE file);
    EFI_STATUS (*DeleteFileByName)(const char16_t* name);
    EFI_STATUS (*GetFilePosition)(SHELL_FILE_HANDLE file, uint64_t* position);
    EFI_STATUS (*SetFilePosition)(SHELL_FILE_HANDLE file, uint64_t position);
    EFI_STATUS (*FlushFile)(SHELL_FILE_HANDLE file);
    EFI_STATUS (*FindFiles)(const char16_t* pattern, EFI_SHELL_FILE_INFO** list);
    EFI_STATUS (*FindFilesInDir)(SHELL_FILE_HANDLE directory, EFI_SHELL_FILE_INFO** list);
    EFI_STATUS (*GetFileSize)(SHELL_FILE_HANDLE file, uint64_t* size);
    EFI_STATUS (*OpenRoot)(const EFI_DEVICE_PATH_PROTOCOL* path, SHELL_FILE_HANDLE* root);
    EFI_STATUS (*OpenRootByHandle)(EFI_HANDLE device, SHELL_FILE_HANDLE* root);

    EFI_EVENT ExecutionBreak;
    uint32_t MajorVersion;
    uint32_t MinorVersion;

    EFI_STATUS (*RegisterGuidName)(const EFI_GUID* guid, const char16_t* name);
    EFI_STATUS (*GetGuidName)(const EFI_GUID* guid, const char16_t** name);
    EFI_STATUS (*GetGuidFromName)(const char16_t* name, EFI_GUID* guid);
    const char16_t* (*GetEnvEx)(const char16_t* name, uint32_t* attributes);
};
static_assert(sizeof(EFI_SHELL_PROTOCOL) == 45 * 8);
