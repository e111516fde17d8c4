// Explanations of a PCI function's configuration space, whose bytes may hold anything.
#pragma once

#include "base/byte_reader.h"

namespace shell::debug1 {

constexpr size_t kPciHeaderSize = 0x40;
constexpr size_t kPciSpaceSize = 0x100;
constexpr size_t kPcieSpaceSize = 0x1000;
constexpr uint8_t kPcieCapabilityId = 0x10;
constexpr uint16_t kAllCapabilities = 0xFFFF;

struct PCI_COMMON_HEADER {
    static constexpr uint8_t kMultiFunction = 0x80;

    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t Command;
    uint16_t Status;
    uint8_t RevisionId;
    uint8_t ProgrammingInterface;
    uint8_t Subclass;
    uint8_t BaseClass;
    uint8_t CacheLineSize;
    uint8_t LatencyTimer;
    uint8_t HeaderType;
    uint8_t Bist;

    uint8_t Layout() const { return HeaderType & ~kMultiFunction; }
};
static_assert(sizeof(PCI_COMMON_HEADER) == 16);

// Some bits of a register.
struct REGISTER_BITS {
    uint16_t Offset;
    uint8_t Width; // 1 to 64 - Shift
    uint8_t Shift = 0;

    // What lies beyond `registers` reads as 0.
    uint64_t In(Bytes registers) const
    {
        uint64_t value = 0;
        const Bytes rest = TailOf(registers, Offset);
        CopyBytes(MutableBytesOf(value), rest.first(std::min(rest.size(), sizeof(value))));
        return BitField(value, Shift, Width);
    }
};

// Its offset, or 0.
size_t FindPciCapability(Bytes space, uint8_t id);

void PrintClassNames(const PCI_COMMON_HEADER& header, bool withProgrammingInterface);
void ExplainPciHeader(const PCI_COMMON_HEADER& header);

// `capability` reaches to the end of the first 256 bytes. `space` is all 4096.
void ExplainPcieCapability(Bytes capability);
void ExplainExtendedCapabilities(Bytes space, Bytes pcieCapability, uint16_t wantedId);

} // namespace shell::debug1
