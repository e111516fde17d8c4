// The boot services of the protocol database and of the driver model.
#pragma once

#include "base/device_path.h"
#include "uefi/boot_services.h"

namespace standin::core {

// install.cpp
EFI_STATUS InstallProtocolInterface(EFI_HANDLE* handle, const EFI_GUID* guid,
                                    EFI_INTERFACE_TYPE type, void* pointer);
EFI_STATUS ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* guid, void* oldPointer,
                                      void* newPointer);
EFI_STATUS UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* guid, void* pointer);
EFI_STATUS InstallMultipleProtocolInterfaces(EFI_HANDLE* handle, ...);
EFI_STATUS UninstallMultipleProtocolInterfaces(EFI_HANDLE handle, ...);
EFI_STATUS RegisterProtocolNotify(const EFI_GUID* guid, EFI_EVENT event, void** registration);
void ForgetProtocolWatcher(EFI_EVENT event);

// open.cpp
EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** pointer);
EFI_STATUS OpenProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** pointer, EFI_HANDLE agent,
                        EFI_HANDLE controller, uint32_t attributes);
EFI_STATUS CloseProtocol(EFI_HANDLE handle, const EFI_GUID* guid, EFI_HANDLE agent,
                         EFI_HANDLE controller);
EFI_STATUS OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID* guid,
                                   EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** entries, size_t* count);

// Asks the drivers that have the interface open to stop; false when one of them still has it.
bool DisconnectDriversOf(EFI_HANDLE handle, const EFI_GUID& guid);

// locate.cpp
EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, void* key,
                        size_t* size, EFI_HANDLE* buffer);
EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE search, const EFI_GUID* guid, void* key,
                              size_t* count, EFI_HANDLE** handles);
EFI_STATUS LocateProtocol(const EFI_GUID* guid, void* registration, void** pointer);
EFI_STATUS LocateDevicePath(const EFI_GUID* guid, DpView* path, EFI_HANDLE* device);
EFI_STATUS ProtocolsPerHandle(EFI_HANDLE handle, const EFI_GUID*** guids, size_t* count);

// driver_model.cpp
EFI_STATUS ConnectController(EFI_HANDLE controller, const EFI_HANDLE* preferred,
                             DpView remainingPath, bool recursive);
EFI_STATUS DisconnectController(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child);

} // namespace standin::core
