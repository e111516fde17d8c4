// The PEI services table, the descriptors of PPIs, and what SEC hands to the PEI foundation.
#pragma once

#include "uefi/pi/firmware_volume.h"
#include "uefi/pi/hob.h"
#include "uefi/pi/status_code.h"
#include "uefi/runtime_services.h"

struct EFI_PEI_SERVICES;
struct EFI_PEI_CPU_IO_PPI;
struct EFI_PEI_PCI_CFG2_PPI;

using EFI_PEI_FV_HANDLE = const void*;
using EFI_PEI_FILE_HANDLE = const void*;

constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_PPI = 0x10;
constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK = 0x20;
constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH = 0x40;
constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_NOTIFY_TYPES = 0x60;
constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST = 0x80000000;

// The foundation keeps pointers to descriptors, so they must outlive the call that passes them.
struct EFI_PEI_PPI_DESCRIPTOR {
    size_t Flags;
    const EFI_GUID* Guid;
    const void* Ppi;
};
static_assert(sizeof(EFI_PEI_PPI_DESCRIPTOR) == 24);

struct EFI_PEI_NOTIFY_DESCRIPTOR;
using EFI_PEIM_NOTIFY_ENTRY_POINT = EFI_STATUS (*)(const EFI_PEI_SERVICES** services,
                                                   const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor,
                                                   void* ppi);

struct EFI_PEI_NOTIFY_DESCRIPTOR {
    size_t Flags;
    const EFI_GUID* Guid;
    EFI_PEIM_NOTIFY_ENTRY_POINT Notify;
};

// SEC's list mixes the two kinds.
union EFI_PEI_DESCRIPTOR {
    EFI_PEI_PPI_DESCRIPTOR Ppi;
    EFI_PEI_NOTIFY_DESCRIPTOR Notify;
};

struct EFI_SEC_PEI_HAND_OFF {
    uint16_t DataSize;
    const void* BootFirmwareVolumeBase;
    size_t BootFirmwareVolumeSize;
    void* TemporaryRamBase;
    size_t TemporaryRamSize;
    void* PeiTemporaryRamBase;
    size_t PeiTemporaryRamSize;
    void* StackBase;
    size_t StackSize;
};
static_assert(sizeof(EFI_SEC_PEI_HAND_OFF) == 72);

using EFI_PEI_CORE_ENTRY_POINT = void (*)(const EFI_SEC_PEI_HAND_OFF* secCoreData,
                                          const EFI_PEI_DESCRIPTOR* ppiList);
using EFI_PEIM_ENTRY_POINT2 = EFI_STATUS (*)(EFI_PEI_FILE_HANDLE file,
                                             const EFI_PEI_SERVICES** services);

struct EFI_FV_FILE_INFO {
    EFI_GUID FileName;
    EFI_FV_FILETYPE FileType;
    EFI_FV_FILE_ATTRIBUTES FileAttributes;
    const void* Buffer;
    uint32_t BufferSize;
};
static_assert(sizeof(EFI_FV_FILE_INFO) == 40);

struct EFI_FV_FILE_INFO2 {
    EFI_GUID FileName;
    EFI_FV_FILETYPE FileType;
    EFI_FV_FILE_ATTRIBUTES FileAttributes;
    const void* Buffer;
    uint32_t BufferSize;
    uint32_t AuthenticationStatus;
};
static_assert(sizeof(EFI_FV_FILE_INFO2) == 40);

struct EFI_FV_INFO {
    uint32_t FvAttributes;
    EFI_GUID FvFormat;
    EFI_GUID FvName;
    const void* FvStart;
    uint64_t FvSize;
};
static_assert(sizeof(EFI_FV_INFO) == 56);

constexpr uint64_t PEI_SERVICES_SIGNATURE = Signature("PEI SERV");
constexpr uint32_t PEI_SERVICES_REVISION = 1 << 16 | 80;

struct EFI_PEI_SERVICES {
    using SELF = const EFI_PEI_SERVICES**;

    EFI_TABLE_HEADER Hdr;

    EFI_STATUS (*InstallPpi)(SELF self, const EFI_PEI_PPI_DESCRIPTOR* list);
    EFI_STATUS(*ReInstallPpi)
    (SELF self, const EFI_PEI_PPI_DESCRIPTOR* oldPpi, const EFI_PEI_PPI_DESCRIPTOR* newPpi);
    EFI_STATUS(*LocatePpi)
    (SELF self, const EFI_GUID* guid, size_t instance, const EFI_PEI_PPI_DESCRIPTOR** descriptor,
     void** ppi);
    EFI_STATUS (*NotifyPpi)(SELF self, const EFI_PEI_NOTIFY_DESCRIPTOR* list);

    EFI_STATUS (*GetBootMode)(SELF self, EFI_BOOT_MODE* bootMode);
    EFI_STATUS (*SetBootMode)(SELF self, EFI_BOOT_MODE bootMode);

    EFI_STATUS (*GetHobList)(SELF self, void** hobList);
    EFI_STATUS (*CreateHob)(SELF self, uint16_t type, uint16_t length, void** hob);

    EFI_STATUS (*FfsFindNextVolume)(SELF self, size_t instance, EFI_PEI_FV_HANDLE* volume);
    EFI_STATUS(*FfsFindNextFile)
    (SELF self, EFI_FV_FILETYPE type, EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE* file);
    EFI_STATUS(*FfsFindSectionData)
    (SELF self, EFI_SECTION_TYPE type, EFI_PEI_FILE_HANDLE file, const void** data);

    EFI_STATUS (*InstallPeiMemory)(SELF self, EFI_PHYSICAL_ADDRESS begin, uint64_t length);
    EFI_STATUS(*AllocatePages)
    (SELF self, EFI_MEMORY_TYPE type, size_t pages, EFI_PHYSICAL_ADDRESS* memory);
    EFI_STATUS (*AllocatePool)(SELF self, size_t size, void** buffer);
    void (*CopyMem)(void* destination, const void* source, size_t length);
    void (*SetMem)(void* buffer, size_t size, uint8_t value);

    EFI_STATUS(*ReportStatusCode)
    (SELF self, uint32_t type, uint32_t value, uint32_t instance, const EFI_GUID* callerId,
     const EFI_STATUS_CODE_DATA* data);
    EFI_STATUS (*ResetSystem)(SELF self);

    // A platform's PEIM may replace these two in the live table.
    const EFI_PEI_CPU_IO_PPI* CpuIo;
    const EFI_PEI_PCI_CFG2_PPI* PciCfg;

    EFI_STATUS(*FfsFindFileByName)
    (const EFI_GUID* name, EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE* file);
    EFI_STATUS (*FfsGetFileInfo)(EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO* info);
    EFI_STATUS (*FfsGetVolumeInfo)(EFI_PEI_FV_HANDLE volume, EFI_FV_INFO* info);
    EFI_STATUS (*RegisterForShadow)(EFI_PEI_FILE_HANDLE file);
    EFI_STATUS(*FindSectionData3)
    (SELF self, EFI_SECTION_TYPE type, size_t instance, EFI_PEI_FILE_HANDLE file, const void** data,
     uint32_t* authenticationStatus);
    EFI_STATUS (*FfsGetFileInfo2)(EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO2* info);
    void (*ResetSystem2)(EFI_RESET_TYPE type, EFI_STATUS status, size_t dataSize, const void* data);
    EFI_STATUS (*FreePages)(SELF self, EFI_PHYSICAL_ADDRESS memory, size_t pages);
};
static_assert(sizeof(EFI_PEI_SERVICES) == 248);
