#include "pei/foundation/services_table.h"

#include "base/status_code.h"
#include "pei/foundation/foundation.h"
#include "pei/foundation/status_codes.h"
#include "uefi/ppi/cpu_io.h"
#include "uefi/ppi/pci_cfg2.h"
#include "uefi/ppi/reset.h"
#include "uefi/ppi/status_code.h"

namespace pei {
namespace {

using DATA = PEI_FOUNDATION_DATA;

// A service that is a method of one part of the foundation's record.
template <auto Part, auto Method, typename... ARGUMENTS>
EFI_STATUS Serve(const EFI_PEI_SERVICES** services, ARGUMENTS... arguments)
{
    return (FoundationOf(services).*Part.*Method)(arguments...);
}

// The same, for a service that is not handed the services pointer.
template <auto Part, auto Method, typename... ARGUMENTS>
EFI_STATUS ServeFromSlot(ARGUMENTS... arguments)
{
    return Serve<Part, Method>(FetchPeiServices(), arguments...);
}

void CopyMem(void* destination, const void* source, size_t length)
{
    MoveBytes(destination, source, length);
}

void SetMem(void* buffer, size_t size, uint8_t value)
{
    FillBytes(buffer, size, value);
}

EFI_STATUS ReportStatusCode(const EFI_PEI_SERVICES** services, uint32_t type, uint32_t value,
                            uint32_t instance, const EFI_GUID* callerId,
                            const EFI_STATUS_CODE_DATA* data)
{
    const auto* router =
        TRY(Require(LocatePpi<EFI_PEI_PROGRESS_CODE_PPI>(), EFI_NOT_AVAILABLE_YET));
    return router->ReportStatusCode(services, type, value, instance, callerId, data);
}

void ResetSystem2(EFI_RESET_TYPE type, EFI_STATUS status, size_t dataSize, const void* data)
{
    if (const auto* reset = LocatePpi<EFI_PEI_RESET2_PPI>())
        reset->ResetSystem(type, status, dataSize, data);
    else
        ReportStatus(EFI_ERROR_CODE | EFI_ERROR_MINOR, kResetNotAvailable);
}

EFI_STATUS ResetSystem(const EFI_PEI_SERVICES** services)
{
    ResetSystem2(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    if (const auto* reset = LocatePpi<EFI_PEI_RESET_PPI>())
        return reset->ResetSystem(services);
    ReportStatus(EFI_ERROR_CODE | EFI_ERROR_MINOR, kResetNotAvailable);
    return EFI_NOT_AVAILABLE_YET;
}

// What stands in CpuIo and PciCfg until a platform fills them: it touches no hardware.
template <typename RESULT, typename... ARGUMENTS>
RESULT Absent(ARGUMENTS... /*arguments*/)
{
    if constexpr (std::is_same_v<RESULT, EFI_STATUS>)
        return EFI_NOT_AVAILABLE_YET;
    else
        return RESULT();
}

constexpr EFI_PEI_CPU_IO_PPI kDefaultCpuIo = {
    .Mem = {Absent, Absent},
    .Io = {Absent, Absent},
    .IoRead8 = Absent,
    .IoRead16 = Absent,
    .IoRead32 = Absent,
    .IoRead64 = Absent,
    .IoWrite8 = Absent,
    .IoWrite16 = Absent,
    .IoWrite32 = Absent,
    .IoWrite64 = Absent,
    .MemRead8 = Absent,
    .MemRead16 = Absent,
    .MemRead32 = Absent,
    .MemRead64 = Absent,
    .MemWrite8 = Absent,
    .MemWrite16 = Absent,
    .MemWrite32 = Absent,
    .MemWrite64 = Absent,
};

constexpr EFI_PEI_PCI_CFG2_PPI kDefaultPciCfg = {.Read = Absent, .Write = Absent, .Modify = Absent};

} // namespace

constexpr EFI_PEI_SERVICES kServicesTemplate = {
    .Hdr = {PEI_SERVICES_SIGNATURE, PEI_SERVICES_REVISION, sizeof(EFI_PEI_SERVICES)},
    .InstallPpi = Serve<&DATA::Ppis, &PpiDatabase::InstallPpi>,
    .ReInstallPpi = Serve<&DATA::Ppis, &PpiDatabase::ReInstallPpi>,
    .LocatePpi = Serve<&DATA::Ppis, &PpiDatabase::LocatePpi>,
    .NotifyPpi = Serve<&DATA::Ppis, &PpiDatabase::NotifyPpi>,
    .GetBootMode = Serve<&DATA::Memory, &Heap::GetBootMode>,
    .SetBootMode = Serve<&DATA::Memory, &Heap::SetBootMode>,
    .GetHobList = Serve<&DATA::Memory, &Heap::GetHobList>,
    .CreateHob = Serve<&DATA::Memory, &Heap::CreateHob>,
    .FfsFindNextVolume = Serve<&DATA::Volumes, &VolumeTable::FfsFindNextVolume>,
    .FfsFindNextFile = Serve<&DATA::Volumes, &VolumeTable::FfsFindNextFile>,
    .FfsFindSectionData = Serve<&DATA::Volumes, &VolumeTable::FfsFindSectionData>,
    .InstallPeiMemory = Serve<&DATA::Memory, &Heap::InstallPeiMemory>,
    .AllocatePages = Serve<&DATA::Memory, &Heap::AllocatePages>,
    .AllocatePool = Serve<&DATA::Memory, &Heap::AllocatePool>,
    .CopyMem = CopyMem,
    .SetMem = SetMem,
    .ReportStatusCode = ReportStatusCode,
    .ResetSystem = ResetSystem,
    .CpuIo = &kDefaultCpuIo,
    .PciCfg = &kDefaultPciCfg,
    .FfsFindFileByName = ServeFromSlot<&DATA::Volumes, &VolumeTable::FfsFindFileByName>,
    .FfsGetFileInfo = ServeFromSlot<&DATA::Volumes, &VolumeTable::FfsGetFileInfo>,
    .FfsGetVolumeInfo = ServeFromSlot<&DATA::Volumes, &VolumeTable::FfsGetVolumeInfo>,
    .RegisterForShadow = ServeFromSlot<&DATA::Peims, &Dispatcher::RegisterForShadow>,
    .FindSectionData3 = Serve<&DATA::Volumes, &VolumeTable::FindSectionData3>,
    .FfsGetFileInfo2 = ServeFromSlot<&DATA::Volumes, &VolumeTable::FfsGetFileInfo2>,
    .ResetSystem2 = ResetSystem2,
    .FreePages = Serve<&DATA::Memory, &Heap::FreePages>,
};

} // namespace pei
