// PCI option ROMs: a chain of images, of which some hold UEFI drivers.
#pragma once

#include "uefi/types.h"

constexpr uint16_t PCI_EXPANSION_ROM_HEADER_SIGNATURE = 0xAA55;
constexpr uint32_t EFI_PCI_EXPANSION_ROM_HEADER_EFISIGNATURE = 0x0EF1;
constexpr uint16_t EFI_PCI_EXPANSION_ROM_HEADER_COMPRESSED = 1;
constexpr uint8_t PCI_CODE_TYPE_EFI_IMAGE = 3;

// The unit of an image's sizes.
constexpr size_t kOptionRomBlockSize = 512;

struct [[gnu::packed]] EFI_PCI_EXPANSION_ROM_HEADER {
    uint16_t Signature;
    uint16_t InitializationSize;
    uint32_t EfiSignature;
    uint16_t EfiSubsystem;
    uint16_t EfiMachineType;
    uint16_t CompressionType;
    uint8_t Reserved[8];
    uint16_t EfiImageHeaderOffset;
    uint16_t PcirOffset;
};
static_assert(sizeof(EFI_PCI_EXPANSION_ROM_HEADER) == 26);

struct PCI_DATA_STRUCTURE {
    static constexpr uint32_t kSignature = ::Signature("PCIR");
    static constexpr uint8_t kLastImage = 0x80; // in Indicator

    uint32_t Signature;
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t Reserved0;
    uint16_t Length;
    uint8_t Revision;
    uint8_t ClassCode[3];
    uint16_t ImageLength;
    uint16_t CodeRevision;
    uint8_t CodeType;
    uint8_t Indicator;
    uint16_t Reserved1;
};
static_assert(sizeof(PCI_DATA_STRUCTURE) == 24);
