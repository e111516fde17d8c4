// The records that a FAT volume stores.
#pragma once

#include <array>

#include "uefi/protocol/simple_file_system.h"

namespace standin::storage::fat {

using Cluster = uint32_t;
constexpr Cluster kNoCluster = 0;
constexpr Cluster kFirstCluster = 2;

// Eight characters and three, both padded with spaces; or a label of eleven.
using ShortName = std::array<uint8_t, 11>;
constexpr size_t kStemLength = 8;

struct [[gnu::packed]] BOOT_SECTOR {
    uint8_t Jump[3];
    char OemName[8];
    uint16_t SectorSize;
    uint8_t SectorsPerCluster;
    uint16_t ReservedSectors;
    uint8_t TableCount;
    uint16_t RootEntries;
    uint16_t TotalSectors16;
    uint8_t Media;
    uint16_t TableSectors16; // 0 marks FAT32
    uint16_t SectorsPerTrack;
    uint16_t Heads;
    uint32_t HiddenSectors;
    uint32_t TotalSectors32;

    // FAT32 only.
    uint32_t TableSectors32;
    uint16_t Flags;
    uint16_t Version;
    Cluster RootCluster;
    uint16_t InfoSector;
    uint16_t BackupBootSector;
    uint8_t Reserved[12];
};
static_assert(sizeof(BOOT_SECTOR) == 64);

constexpr uint16_t kActiveTableMask = 0x0F;
constexpr uint16_t kTablesNotMirrored = 0x80;

// Follows the fields of BOOT_SECTOR that the volume's type has.
struct [[gnu::packed]] VOLUME_IDENTITY {
    static constexpr uint8_t kSignature = 0x29;

    uint8_t Drive;
    uint8_t Reserved;
    uint8_t Signature;
    uint32_t SerialNumber;
    ShortName Label;
};
static_assert(sizeof(VOLUME_IDENTITY) == 18);

struct INFO_SECTOR {
    static constexpr uint32_t kLeadSignature = ::Signature("RRaA");
    static constexpr uint32_t kSignature = ::Signature("rrAa");

    uint32_t LeadSignature;
    uint8_t Reserved[480];
    uint32_t Signature;
    uint32_t FreeClusters;
    Cluster NextFree;
    uint8_t Trailer[16];
};
static_assert(sizeof(INFO_SECTOR) == 512);

// The other attributes have the values of EFI_FILE_READ_ONLY and its kin.
constexpr uint8_t kLabelAttribute = 0x08;
constexpr uint8_t kLongNameAttributes = 0x0F;
constexpr uint8_t kAttributeMask = 0x3F;

// First bytes of a slot that are not the start of a name.
constexpr uint8_t kEndMark = 0x00;
constexpr uint8_t kDeletedMark = 0xE5;
constexpr uint8_t kEscapedDeletedMark = 0x05;

constexpr uint8_t kLowerCaseStem = 0x08;
constexpr uint8_t kLowerCaseExtension = 0x10;

// One slot of a directory. A file has one of these, after the LONG_NAME_SLOTs that it needs.
struct ENTRY {
    ShortName Name;
    uint8_t Attributes;
    uint8_t CaseFlags;
    uint8_t CreateHundredths;
    uint16_t CreateTime;
    uint16_t CreateDate;
    uint16_t AccessDate;
    uint16_t ClusterHigh;
    uint16_t WriteTime;
    uint16_t WriteDate;
    uint16_t ClusterLow;
    uint32_t Size;

    bool IsFree() const { return Name[0] == kEndMark || Name[0] == kDeletedMark; }
    bool IsLongName() const
    {
        return !IsFree() && (Attributes & kAttributeMask) == kLongNameAttributes;
    }
    bool IsLabel() const { return !IsFree() && !IsLongName() && (Attributes & kLabelAttribute); }
    bool IsFileOrDirectory() const { return !IsFree() && !(Attributes & kLabelAttribute); }
    bool IsDirectory() const { return Attributes & EFI_FILE_DIRECTORY; }
    bool IsDot() const { return Name[0] == '.'; }

    void SetCluster(Cluster cluster)
    {
        ClusterHigh = cluster >> 16;
        ClusterLow = static_cast<uint16_t>(cluster);
    }
};
static_assert(sizeof(ENTRY) == 32);

// Thirteen characters of a long name. The slots are stored last first.
struct [[gnu::packed]] LONG_NAME_SLOT {
    static constexpr size_t kCharacters = 13;
    static constexpr uint8_t kLast = 0x40;

    uint8_t Ordinal; // from 1, with kLast
    uint8_t Front[10];
    uint8_t Attributes;
    uint8_t Type;
    uint8_t Checksum; // of the short name
    uint8_t Middle[12];
    uint16_t ClusterLow;
    uint8_t Back[4];
};
static_assert(sizeof(LONG_NAME_SLOT) == sizeof(ENTRY));

constexpr size_t kMaxNameLength = 255;
constexpr size_t kMaxLongNameSlots = 20;
constexpr size_t kMaxDirectorySlots = 65536;
constexpr uint64_t kMaxFileSize = UINT32_MAX;

} // namespace standin::storage::fat
