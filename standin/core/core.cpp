#include "standin/core/core.h"

#include "base/checksum.h"
#include "base/dxe/protocol.h"
#include "base/record.h"
#include "standin/core/board.h"
#include "standin/core/events.h"
#include "standin/core/images.h"
#include "standin/core/memory_map.h"
#include "standin/core/pool.h"
#include "standin/core/protocols.h"
#include "standin/core/system.h"
#include "standin/core/volumes.h"
#include "uefi/protocol/bds_arch.h"

namespace standin::core {
namespace {

constinit EFI_BOOT_SERVICES gBootServiceTable = {
    .Hdr = {EFI_BOOT_SERVICES_SIGNATURE, EFI_2_70_SYSTEM_TABLE_REVISION, sizeof(EFI_BOOT_SERVICES)},
    .RaiseTPL = RaiseTpl,
    .RestoreTPL = RestoreTpl,
    .AllocatePages = AllocatePages,
    .FreePages = FreePages,
    .GetMemoryMap = GetMemoryMap,
    .AllocatePool = AllocatePool,
    .FreePool = FreePool,
    .CreateEvent = CreateEvent,
    .SetTimer = SetTimer,
    .WaitForEvent = WaitForEvent,
    .SignalEvent = SignalEvent,
    .CloseEvent = CloseEvent,
    .CheckEvent = CheckEvent,
    .InstallProtocolInterface = InstallProtocolInterface,
    .ReinstallProtocolInterface = ReinstallProtocolInterface,
    .UninstallProtocolInterface = UninstallProtocolInterface,
    .HandleProtocol = HandleProtocol,
    .RegisterProtocolNotify = RegisterProtocolNotify,
    .LocateHandle = LocateHandle,
    .LocateDevicePath = LocateDevicePath,
    .InstallConfigurationTable = InstallConfigurationTable,
    .LoadImage = LoadImage,
    .StartImage = StartImage,
    .Exit = Exit,
    .UnloadImage = UnloadImage,
    .ExitBootServices = ExitBootServices,
    .GetNextMonotonicCount = GetNextMonotonicCount,
    .Stall = Stall,
    .SetWatchdogTimer = SetWatchdogTimer,
    .ConnectController = ConnectController,
    .DisconnectController = DisconnectController,
    .OpenProtocol = OpenProtocol,
    .CloseProtocol = CloseProtocol,
    .OpenProtocolInformation = OpenProtocolInformation,
    .ProtocolsPerHandle = ProtocolsPerHandle,
    .LocateHandleBuffer = LocateHandleBuffer,
    .LocateProtocol = LocateProtocol,
    .InstallMultipleProtocolInterfaces = InstallMultipleProtocolInterfaces,
    .UninstallMultipleProtocolInterfaces = UninstallMultipleProtocolInterfaces,
    .CalculateCrc32 = CalculateCrc32,
    .CopyMem = [](void* to, const void* from, size_t length) { MoveBytes(to, from, length); },
    .SetMem = [](void* buffer, size_t length, uint8_t value) { FillBytes(buffer, length, value); },
    .CreateEventEx = CreateEventEx,
};

constinit EFI_DXE_SERVICES gDxeServiceTable = {
    .Hdr = {EFI_DXE_SERVICES_SIGNATURE, EFI_DXE_SERVICES_REVISION, sizeof(EFI_DXE_SERVICES)},
    .AddMemorySpace = AddMemorySpace,
    .AllocateMemorySpace = Unsupported,
    .FreeMemorySpace = Unsupported,
    .RemoveMemorySpace = Unsupported,
    .GetMemorySpaceDescriptor = Unsupported,
    .SetMemorySpaceAttributes = SetMemorySpaceAttributes,
    .GetMemorySpaceMap = Unsupported,
    .AddIoSpace = Unsupported,
    .AllocateIoSpace = Unsupported,
    .FreeIoSpace = Unsupported,
    .RemoveIoSpace = Unsupported,
    .GetIoSpaceDescriptor = Unsupported,
    .GetIoSpaceMap = Unsupported,
    .Dispatch = Dispatch,
    .Schedule = Unsupported,
    .Trust = Unsupported,
    .ProcessFirmwareVolume = Unsupported,
    .SetMemorySpaceCapabilities = Unsupported,
};

EFI_STATUS Build(EFI_HOB_GENERIC_HEADER* peiHobList)
{
    UpdateTableCrc(gBootServiceTable.Hdr);
    UpdateTableCrc(gDxeServiceTable.Hdr);
    gBootServices = &gBootServiceTable;
    EFI_HOB_GENERIC_HEADER* hobList = BuildMemoryMap(peiHobList);
    TRY(CreateSystemTable());
    TRY(AdoptCoreImage());
    board::Start();

    TRY(InstallConfigurationTable(&gHobListGuid, hobList));
    TRY(InstallConfigurationTable(&gDxeServicesTableGuid, &gDxeServiceTable));
    TRY(InstallConfigurationTable(&gMemoryTypeInformationGuid, PagesInUseByType()));
    TRY(InstallSystemProtocols());
    return PublishVolumes();
}

} // namespace

void Start(EFI_HOB_GENERIC_HEADER* hobList)
{
    if (IsError(Build(hobList)))
        Fatal("too little memory");
}

void EnterBootSelection()
{
    if (auto* selection = LocateProtocolOrNull<EFI_BDS_ARCH_PROTOCOL>())
        selection->Entry(selection);
    Fatal("no boot selection");
}

} // namespace standin::core
