// The boot services table: priority, memory, events, protocols and images.
#pragma once

#include "uefi/memory.h"
#include "uefi/protocol/device_path.h"

constexpr EFI_TPL TPL_APPLICATION = 4;
constexpr EFI_TPL TPL_CALLBACK = 8;
constexpr EFI_TPL TPL_NOTIFY = 16;
constexpr EFI_TPL TPL_HIGH_LEVEL = 31;

constexpr uint32_t EVT_TIMER = 0x80000000;
constexpr uint32_t EVT_RUNTIME = 0x40000000;
constexpr uint32_t EVT_NOTIFY_WAIT = 0x00000100;
constexpr uint32_t EVT_NOTIFY_SIGNAL = 0x00000200;
constexpr uint32_t EVT_SIGNAL_EXIT_BOOT_SERVICES = 0x00000201;
constexpr uint32_t EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE = 0x60000202;

inline constexpr EFI_GUID gExitBootServicesGroupGuid = "27abf055-b1b8-4c26-8048-748f37baa2df"_guid;
inline constexpr EFI_GUID gBeforeExitBootServicesGroupGuid =
    "8be0e274-3970-4b44-80c5-1ab9502f3bfc"_guid;
inline constexpr EFI_GUID gVirtualAddressChangeGroupGuid =
    "13fa7698-c831-49c7-87ea-8f43fcc25196"_guid;
inline constexpr EFI_GUID gMemoryMapChangeGroupGuid = "78bee926-692f-48fd-9edb-01422ef0d7ab"_guid;
inline constexpr EFI_GUID gReadyToBootGroupGuid = "7ce88fb3-4bd7-4679-87a8-a8d8dee50d2b"_guid;
inline constexpr EFI_GUID gAfterReadyToBootGroupGuid = "3a2a00ad-98b9-4cdf-a478-702777f1c10b"_guid;
inline constexpr EFI_GUID gLegacyBootGroupGuid = "2a571201-4966-47f6-8b86-f31e41f32f10"_guid;

using EFI_EVENT_NOTIFY = void (*)(EFI_EVENT event, void* context);

enum EFI_TIMER_DELAY : uint32_t { TimerCancel, TimerPeriodic, TimerRelative };
enum EFI_INTERFACE_TYPE : uint32_t { EFI_NATIVE_INTERFACE };
enum EFI_LOCATE_SEARCH_TYPE : uint32_t { AllHandles, ByRegisterNotify, ByProtocol };

constexpr uint32_t EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL = 0x01;
constexpr uint32_t EFI_OPEN_PROTOCOL_GET_PROTOCOL = 0x02;
constexpr uint32_t EFI_OPEN_PROTOCOL_TEST_PROTOCOL = 0x04;
constexpr uint32_t EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER = 0x08;
constexpr uint32_t EFI_OPEN_PROTOCOL_BY_DRIVER = 0x10;
constexpr uint32_t EFI_OPEN_PROTOCOL_EXCLUSIVE = 0x20;

struct EFI_OPEN_PROTOCOL_INFORMATION_ENTRY {
    EFI_HANDLE AgentHandle;
    EFI_HANDLE ControllerHandle;
    uint32_t Attributes;
    uint32_t OpenCount;
};
static_assert(sizeof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY) == 24);

constexpr uint64_t EFI_BOOT_SERVICES_SIGNATURE = Signature("BOOTSERV");

struct EFI_BOOT_SERVICES {
    EFI_TABLE_HEADER Hdr;

    EFI_TPL (*RaiseTPL)(EFI_TPL newTpl);
    void (*RestoreTPL)(EFI_TPL oldTpl);

    EFI_STATUS(*AllocatePages)
    (EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, size_t pages,
     EFI_PHYSICAL_ADDRESS* memory);
    EFI_STATUS (*FreePages)(EFI_PHYSICAL_ADDRESS memory, size_t pages);
    EFI_STATUS(*GetMemoryMap)
    (size_t* mapSize, EFI_MEMORY_DESCRIPTOR* map, size_t* mapKey, size_t* descriptorSize,
     uint32_t* descriptorVersion);
    EFI_STATUS (*AllocatePool)(EFI_MEMORY_TYPE poolType, size_t size, void** buffer);
    EFI_STATUS (*FreePool)(void* buffer);

    EFI_STATUS(*CreateEvent)
    (uint32_t type, EFI_TPL notifyTpl, EFI_EVENT_NOTIFY notify, void* context, EFI_EVENT* event);
    EFI_STATUS (*SetTimer)(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t triggerTime);
    EFI_STATUS (*WaitForEvent)(size_t count, const EFI_EVENT* events, size_t* index);
    EFI_STATUS (*SignalEvent)(EFI_EVENT event);
    EFI_STATUS (*CloseEvent)(EFI_EVENT event);
    EFI_STATUS (*CheckEvent)(EFI_EVENT event);

    EFI_STATUS(*InstallProtocolInterface)
    (EFI_HANDLE* handle, const EFI_GUID* protocol, EFI_INTERFACE_TYPE type, void* interface);
    EFI_STATUS(*ReinstallProtocolInterface)
    (EFI_HANDLE handle, const EFI_GUID* protocol, void* oldInterface, void* newInterface);
    EFI_STATUS(*UninstallProtocolInterface)
    (EFI_HANDLE handle, const EFI_GUID* protocol, void* interface);
    EFI_STATUS (*HandleProtocol)(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface);
    void* Reserved;
    EFI_STATUS(*RegisterProtocolNotify)
    (const EFI_GUID* protocol, EFI_EVENT event, void** registration);
    EFI_STATUS(*LocateHandle)
    (EFI_LOCATE_SEARCH_TYPE searchType, const EFI_GUID* protocol, void* searchKey,
     size_t* bufferSize, EFI_HANDLE* buffer);
    EFI_STATUS(*LocateDevicePath)
    (const EFI_GUID* protocol, const EFI_DEVICE_PATH_PROTOCOL** path, EFI_HANDLE* device);
    EFI_STATUS (*InstallConfigurationTable)(const EFI_GUID* guid, void* table);

    EFI_STATUS(*LoadImage)
    (bool bootPolicy, EFI_HANDLE parentImage, const EFI_DEVICE_PATH_PROTOCOL* path,
     const void* source, size_t sourceSize, EFI_HANDLE* image);
    EFI_STATUS (*StartImage)(EFI_HANDLE image, size_t* exitDataSize, char16_t** exitData);
    EFI_STATUS(*Exit)
    (EFI_HANDLE image, EFI_STATUS exitStatus, size_t exitDataSize, char16_t* exitData);
    EFI_STATUS (*UnloadImage)(EFI_HANDLE image);
    EFI_STATUS (*ExitBootServices)(EFI_HANDLE image, size_t mapKey);

    EFI_STATUS (*GetNextMonotonicCount)(uint64_t* count);
    EFI_STATUS (*Stall)(size_t microseconds);
    EFI_STATUS(*SetWatchdogTimer)
    (size_t seconds, uint64_t watchdogCode, size_t dataSize, const char16_t* watchdogData);

    EFI_STATUS(*ConnectController)
    (EFI_HANDLE controller, const EFI_HANDLE* driverImages,
     const EFI_DEVICE_PATH_PROTOCOL* remainingPath, bool recursive);
    EFI_STATUS(*DisconnectController)
    (EFI_HANDLE controller, EFI_HANDLE driverImage, EFI_HANDLE child);

    EFI_STATUS(*OpenProtocol)
    (EFI_HANDLE handle, const EFI_GUID* protocol, void** interface, EFI_HANDLE agent,
     EFI_HANDLE controller, uint32_t attributes);
    EFI_STATUS(*CloseProtocol)
    (EFI_HANDLE handle, const EFI_GUID* protocol, EFI_HANDLE agent, EFI_HANDLE controller);
    EFI_STATUS(*OpenProtocolInformation)
    (EFI_HANDLE handle, const EFI_GUID* protocol, EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries,
     size_t* count);

    EFI_STATUS (*ProtocolsPerHandle)(EFI_HANDLE handle, const EFI_GUID*** protocols, size_t* count);
    EFI_STATUS(*LocateHandleBuffer)
    (EFI_LOCATE_SEARCH_TYPE searchType, const EFI_GUID* protocol, void* searchKey, size_t* count,
     EFI_HANDLE** handles);
    EFI_STATUS (*LocateProtocol)(const EFI_GUID* protocol, void* registration, void** interface);
    EFI_STATUS (*InstallMultipleProtocolInterfaces)(EFI_HANDLE* handle, ...);
    EFI_STATUS (*UninstallMultipleProtocolInterfaces)(EFI_HANDLE handle, ...);

    EFI_STATUS (*CalculateCrc32)(const void* data, size_t size, uint32_t* crc32);
    void (*CopyMem)(void* destination, const void* source, size_t length);
    void (*SetMem)(void* buffer, size_t size, uint8_t value);
    EFI_STATUS(*CreateEventEx)
    (uint32_t type, EFI_TPL notifyTpl, EFI_EVENT_NOTIFY notify, void* context,
     const EFI_GUID* group, EFI_EVENT* event);
};
static_assert(sizeof(EFI_BOOT_SERVICES) == 376);
