// The stored form of a settings database. Offsets count from the start of the database, except
// those that are said to lie in the string table.
#pragma once

#include "uefi/types.h"

namespace pcd {

inline constexpr EFI_GUID gDxeDatabaseGuid = "3c7d193c-682c-4c14-a68f-552dea4f437e"_guid;

// The first HOB of this name holds the PEI database; a second one its section, with the deltas.
inline constexpr EFI_GUID gPeiDatabaseHobGuid = "ea296d92-0b69-423c-8c28-33b4e0a91268"_guid;

struct [[gnu::packed]] PCD_DATABASE_HEADER {
    EFI_GUID Signature;
    uint32_t Version;
    uint32_t Length;
    uint64_t SystemSkuId;
    uint32_t Reserved;
    uint32_t UninitDataSize; // zero bytes that follow in memory
    uint32_t LocalTokenTableOffset;
    uint32_t ExMapTableOffset;
    uint32_t GuidTableOffset;
    uint32_t StringTableOffset;
    uint32_t SizeTableOffset;
    uint32_t SkuIdTableOffset; // a 64-bit count, then the ids
    uint32_t NameTableOffset;  // 0 for a database without names
    uint16_t LocalTokenCount;
    uint16_t ExTokenCount; // the last of the local tokens
    uint16_t GuidTableCount;
};
static_assert(sizeof(PCD_DATABASE_HEADER) == 74);

// What lies at a token's offset.
enum class STORAGE_KIND : uint8_t {
    Data = 0x0,
    String = 0x1,        // the value's offset in the string table
    Vpd = 0x4,           // its offset in the vital product data
    Hii = 0x8,           // a PCD_VARIABLE_RECORD
    HiiWithString = 0x9, // one whose default is stored like a String
};

struct [[gnu::packed]] PCD_TOKEN_WORD {
    static constexpr unsigned kKindShift = 28;
    static constexpr uint32_t kKindBits = 0xD; // the bit between them belongs to the offset
    static constexpr unsigned kDatumSizeShift = 24;
    static constexpr uint32_t kDatumSizeBits = 0xF;
    static constexpr uint32_t kBooleanFlag = 1U << 20;
    static constexpr uint32_t kOffsetBits = 0x20EFFFFF;

    uint32_t Bits;

    STORAGE_KIND Kind() const { return static_cast<STORAGE_KIND>(Bits >> kKindShift & kKindBits); }
    size_t DatumSize() const { return Bits >> kDatumSizeShift & kDatumSizeBits; }
    bool IsPointer() const { return DatumSize() == 0; }
    bool IsBoolean() const { return (Bits & kBooleanFlag) != 0; }
    uint32_t Offset() const { return Bits & kOffsetBits; }
};

struct [[gnu::packed]] PCD_EX_MAP_ENTRY {
    uint32_t ExTokenNumber;
    uint16_t LocalTokenNumber; // counted across both databases
    uint16_t GuidIndex;
};
static_assert(sizeof(PCD_EX_MAP_ENTRY) == 8);

// One for each pointer token, in token order.
struct [[gnu::packed]] PCD_SIZE_ENTRY {
    uint16_t MaxSize;
    uint16_t CurrentSize;
};

// ASCII names in the string table.
struct [[gnu::packed]] PCD_NAME_ENTRY {
    uint32_t TokenSpaceNameOffset;
    uint32_t PcdNameOffset;
};

constexpr uint8_t kVariableReadOnly = 0x01;

struct [[gnu::packed]] PCD_VARIABLE_RECORD {
    uint32_t NameOffset; // in the string table
    uint32_t DefaultOffset;
    uint16_t GuidIndex;
    uint16_t ValueOffset; // within the variable
    uint32_t Attributes;  // 0 keeps the variable's own
    uint8_t Property;
};
static_assert(sizeof(PCD_VARIABLE_RECORD) == 17);

constexpr size_t kDeltaRecordAlignment = 8;

// These follow the database in its section. PCD_SKU_DELTAs fill the rest of Length.
struct [[gnu::packed]] PCD_SKU_DELTA_RECORD {
    uint64_t SkuId;
    uint64_t SecondId; // a record counts only when this is 0
    uint32_t Length;
};
static_assert(sizeof(PCD_SKU_DELTA_RECORD) == 20);

// The offset in the low bits, the value above them.
struct [[gnu::packed]] PCD_SKU_DELTA {
    static constexpr unsigned kOffsetWidth = 24;

    uint32_t Bits;

    uint32_t Offset() const { return Bits & ((1U << kOffsetWidth) - 1); }
    uint8_t Value() const { return Bits >> kOffsetWidth; }
};

} // namespace pcd
