// The arguments in a device path node's text, and how each kind is written and read.
#pragma once

#include "base/pool_string.h"
#include "uefi/protocol/device_path.h"

namespace standin::support {

// A node that is being built. It starts out as its fixed part; some fields append to it.
using NodeBytes = Array<uint8_t>;

struct FIELD;

struct CODEC {
    // The node holds at least its form's fixed part.
    void (*Print)(WideString& text, Bytes node, const FIELD& field);
    bool (*Parse)(WideView text, NodeBytes& node, const FIELD& field);

    // The field comes last and takes all the remaining text, commas included.
    bool TakesTheRest = false;
};

struct NAMED_VALUE {
    uint16_t Value;
    WideView Name;
};

enum class SHOWN : uint8_t { Always, InFullForm, IfPresent };

struct FIELD {
    const CODEC* Codec = nullptr;
    uint8_t Offset = 0;
    uint8_t Size = 0;
    SHOWN Shown = SHOWN::Always;
    std::span<const NAMED_VALUE> Names = {}; // of numbers
    uint64_t Mask = UINT64_MAX;              // a number's bits, where fields share their bytes
    WideView Default = {};                   // what an argument that is left out stands for

    constexpr FIELD Named(std::span<const NAMED_VALUE> names, uint64_t mask = UINT64_MAX) const
    {
        return {Codec, Offset, Size, Shown, names, mask, Default};
    }
    constexpr FIELD Or(WideView text) const
    {
        return {Codec, Offset, Size, Shown, Names, Mask, text};
    }
    constexpr FIELD Only(SHOWN shown) const
    {
        return {Codec, Offset, Size, shown, Names, Mask, Default};
    }

    // The display form leaves it out.
    constexpr FIELD Detail() const { return Only(SHOWN::InFullForm); }
};

// Fields of a fixed size.
extern const CODEC kHex;
extern const CODEC kDecimal;
extern const CODEC kEisaId;
extern const CODEC kGuid;
extern const CODEC kBigEndianHex; // "0x0011AABB"
extern const CODEC kEui64;        // "00-11-...", last byte first
extern const CODEC kIpAddress;    // of the version that the size tells

// Fields that depend on another field of their node.
extern const CODEC kMacAddress;
extern const CODEC kPartitionSignature;

// Fields that run from their offset to the end of the node.
extern const CODEC kData;
extern const CODEC kUri;
extern const CODEC kTerminatedText;
extern const CODEC kSerialNumber;
extern const CODEC kDisplayAddresses;
extern const CODEC kDnsServers;

// One of the texts that end an extended ACPI node. The field's size says how many come before it.
extern const CODEC kAcpiText;

} // namespace standin::support
