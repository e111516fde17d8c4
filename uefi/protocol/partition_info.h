// Partition Information: the table entry that a partition was made from.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gPartitionInfoProtocolGuid = "8cf2f62c-bc9b-4821-808d-ec9ec421a1a0"_guid;
inline constexpr EFI_GUID gSystemPartitionTypeGuid = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b"_guid;

constexpr uint32_t EFI_PARTITION_INFO_PROTOCOL_REVISION = 0x0001000;

constexpr uint32_t PARTITION_TYPE_OTHER = 0;
constexpr uint32_t PARTITION_TYPE_MBR = 1;
constexpr uint32_t PARTITION_TYPE_GPT = 2;

struct [[gnu::packed]] MBR_PARTITION_RECORD {
    uint8_t BootIndicator;
    uint8_t StartHead;
    uint8_t StartSector;
    uint8_t StartTrack;
    uint8_t OSIndicator;
    uint8_t EndHead;
    uint8_t EndSector;
    uint8_t EndTrack;
    uint32_t StartingLBA;
    uint32_t SizeInLBA;
};
static_assert(sizeof(MBR_PARTITION_RECORD) == 16);

struct EFI_PARTITION_ENTRY {
    EFI_GUID PartitionTypeGUID;
    EFI_GUID UniquePartitionGUID;
    EFI_LBA StartingLBA;
    EFI_LBA EndingLBA;
    uint64_t Attributes;
    char16_t PartitionName[36];
};
static_assert(sizeof(EFI_PARTITION_ENTRY) == 128);

struct EFI_PARTITION_INFO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gPartitionInfoProtocolGuid;

    uint32_t Revision;
    uint32_t Type;
    uint8_t System; // 1 for an EFI system partition
    uint8_t Reserved[7];
    union {
        MBR_PARTITION_RECORD Mbr;
        EFI_PARTITION_ENTRY Gpt;
    } Info;
};
static_assert(sizeof(EFI_PARTITION_INFO_PROTOCOL) == 144);
