#include "standin/core/system.h"

#include "base/checksum.h"
#include "base/dxe/event.h"
#include "base/dxe/protocol.h"
#include "base/format.h"
#include "base/io.h"
#include "base/list.h"
#include "standin/core/board.h"
#include "standin/core/events.h"
#include "standin/core/memory_map.h"
#include "uefi/pi/status_code.h"

namespace standin::core {

constinit EFI_RUNTIME_ARCH_PROTOCOL* gRuntimeArch = nullptr;

namespace {

constexpr char16_t kVendor[] = u"Kestry";
constexpr uint32_t kFirmwareRevision = 0x00010000;
constexpr size_t kMaxConfigurationTables = 64;

// Above whatever may hang, a notification included.
constexpr EFI_TPL kWatchdogTpl = TPL_HIGH_LEVEL - 1;

// QEMU's `-device isa-debugcon,iobase=0x402`, which reads as a fixed value.
constexpr uint16_t kDebugConsolePort = 0x402;
constexpr uint8_t kDebugConsolePresent = 0xE9;

struct RUNTIME_TABLES {
    EFI_SYSTEM_TABLE System;
    EFI_RUNTIME_SERVICES Services;
    EFI_RUNTIME_ARCH_PROTOCOL Arch;
    EFI_CONFIGURATION_TABLE Configuration[kMaxConfigurationTables];
    char16_t Vendor[std::size(kVendor)];
};

constexpr EFI_RUNTIME_SERVICES kNoRuntimeServices = {
    .Hdr = {EFI_RUNTIME_SERVICES_SIGNATURE, EFI_2_70_SYSTEM_TABLE_REVISION,
            sizeof(EFI_RUNTIME_SERVICES)},
    .GetTime = Unsupported,
    .SetTime = Unsupported,
    .GetWakeupTime = Unsupported,
    .SetWakeupTime = Unsupported,
    .SetVirtualAddressMap = Unsupported,
    .ConvertPointer = Unsupported,
    .GetVariable = Unsupported,
    .GetNextVariableName = Unsupported,
    .SetVariable = Unsupported,
    .GetNextHighMonotonicCount = Unsupported,
    .ResetSystem = [](auto...) { Fatal("no way to reset"); },
    .UpdateCapsule = Unsupported,
    .QueryCapsuleCapabilities = Unsupported,
    .QueryVariableInfo = Unsupported,
};

constinit Event gWatchdog;
constinit uint64_t gMonotonicCount = 0;
constinit bool gExitAnnounced = false;

EFI_STATUS LogStatusCode(uint32_t type, uint32_t value, uint32_t instance, const EFI_GUID*,
                         const EFI_STATUS_CODE_DATA*)
{
    if (PortRead8(kDebugConsolePort) != kDebugConsolePresent)
        return EFI_SUCCESS;
    char line[48];
    for (const char character :
         NarrowView(line, NarrowFormat(line, "C%08x:V%08x I%x\n", type, value, instance)))
        PortWrite8(kDebugConsolePort, character);
    return EFI_SUCCESS;
}

constexpr EFI_STATUS_CODE_PROTOCOL kStatusCodes = {LogStatusCode};

void OnWatchdog()
{
    gRuntimeServices->ResetSystem(EfiResetCold, EFI_TIMEOUT, 0, nullptr);
}

} // namespace

EFI_STATUS CreateSystemTable()
{
    RUNTIME_TABLES* tables = TRY(Allocated(NewForRuntime<RUNTIME_TABLES>().release()));
    MoveBytes(tables->Vendor, kVendor, sizeof(kVendor));
    tables->Services = kNoRuntimeServices;
    tables->System = {
        .Hdr = {EFI_SYSTEM_TABLE_SIGNATURE, EFI_2_70_SYSTEM_TABLE_REVISION,
                sizeof(EFI_SYSTEM_TABLE)},
        .FirmwareVendor = tables->Vendor,
        .FirmwareRevision = kFirmwareRevision,
        .RuntimeServices = &tables->Services,
        .BootServices = gBootServices,
        .ConfigurationTable = tables->Configuration,
    };
    gRuntimeArch = &tables->Arch;
    LinkInitAnchor(gRuntimeArch->ImageHead);
    LinkInitAnchor(gRuntimeArch->EventHead);
    BootTablesLibStartup(nullptr, &tables->System);
    return EFI_SUCCESS;
}

EFI_STATUS InstallSystemProtocols()
{
    EFI_HANDLE handle = nullptr;
    return InstallProtocols(handle, {gRuntimeArch, &kStatusCodes});
}

EFI_STATUS InstallConfigurationTable(const EFI_GUID* guid, void* table)
{
    TRY(Require(guid, EFI_INVALID_PARAMETER));
    const Critical critical;
    size_t& count = gSystemTable->NumberOfTableEntries;
    EFI_CONFIGURATION_TABLE* end = gSystemTable->ConfigurationTable + count;
    EFI_CONFIGURATION_TABLE* entry =
        std::find_if(gSystemTable->ConfigurationTable, end,
                     [guid](auto& other) { return other.VendorGuid == *guid; });
    if (table) {
        TRY(Allocated(entry != end || count < kMaxConfigurationTables));
        *entry = {*guid, table};
        count += entry == end ? 1 : 0;
    } else {
        TRY(Require(entry != end, EFI_NOT_FOUND));
        std::copy(entry + 1, end, entry);
        count--;
    }
    UpdateTableCrc(gSystemTable->Hdr);
    SignalGroup(*guid);
    return EFI_SUCCESS;
}

EFI_STATUS ExitBootServices(EFI_HANDLE, size_t mapKey)
{
    if (!std::exchange(gExitAnnounced, true))
        SignalGroup(gBeforeExitBootServicesGroupGuid);
    {
        const Critical critical;
        TRY(Require(mapKey == MemoryMapKey(), EFI_INVALID_PARAMETER));
        StopTimers();
        SignalGroup(gExitBootServicesGroupGuid);
    }
    board::Stop();

    EFI_SYSTEM_TABLE& table = *gSystemTable;
    table.ConsoleInHandle = table.ConsoleOutHandle = table.StandardErrorHandle = nullptr;
    table.ConIn = nullptr;
    table.ConOut = table.StdErr = nullptr;
    table.BootServices = nullptr;
    UpdateTableCrc(table.Hdr);
    gRuntimeArch->AtRuntime = true;
    return EFI_SUCCESS;
}

EFI_STATUS GetNextMonotonicCount(uint64_t* count)
{
    TRY(Require(count, EFI_INVALID_PARAMETER));
    // The high half costs a write to flash, so it is fetched only when someone counts.
    if (static_cast<uint32_t>(gMonotonicCount) == 0) {
        uint32_t high = 0;
        TRY(Require(!IsError(gRuntimeServices->GetNextHighMonotonicCount(&high)),
                    EFI_DEVICE_ERROR));
        gMonotonicCount = uint64_t{high} << 32;
    }
    const Critical critical;
    *count = gMonotonicCount++;
    return EFI_SUCCESS;
}

EFI_STATUS SetWatchdogTimer(size_t seconds, uint64_t, size_t, const char16_t*)
{
    if (!gWatchdog)
        gWatchdog = TRY(Event::Timer(Calling<OnWatchdog>(kWatchdogTpl)));
    return seconds == 0
               ? gWatchdog.CancelTimer()
               : gWatchdog.SignalAfter(CheckedMultiply(seconds, kTimerSecond).value_or(UINT64_MAX));
}

EFI_STATUS CalculateCrc32(const void* data, size_t size, uint32_t* crc)
{
    TRY(Require(data && size > 0 && crc, EFI_INVALID_PARAMETER));
    *crc = Crc32(BytesAt(data, size));
    return EFI_SUCCESS;
}

} // namespace standin::core
