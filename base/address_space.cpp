#include "base/address_space.h"

#include "base/machine.h"

namespace {

constexpr uint32_t kCpuidMoreFeatures = 7;
constexpr uint32_t kCpuidExtendedFeatures = 0x80000001;
constexpr uint32_t kCpuidAddressSizes = 0x80000008;
constexpr unsigned kPhysicalAddressBits = 8; // the low bits of its EAX
constexpr uint32_t kFeatureMemoryEncryption = 1 << 13;
constexpr uint32_t kFeature1GbPages = 1 << 26;

constexpr uint32_t kEncryptionActivateMsr = 0x982;
constexpr uint64_t kEncryptionEnabled = 1 << 1;
constexpr unsigned kKeyIdBitsShift = 32; // how many address bits name keys
constexpr unsigned kKeyIdBitsWidth = 4;

constexpr unsigned kDefaultAddressWidth = 36;

} // namespace

uint64_t PhysicalAddressSpaceSize()
{
    uint64_t width = kDefaultAddressWidth;
    if (ReadCpuid(kCpuidHighestExtendedLeaf).Eax >= kCpuidAddressSizes)
        width = BitField(ReadCpuid(kCpuidAddressSizes).Eax, 0, kPhysicalAddressBits);

    // Memory encryption takes its key numbers from the top address bits.
    if (ReadCpuid(kCpuidVendor).Eax >= kCpuidMoreFeatures &&
        (ReadCpuid(kCpuidMoreFeatures).Ecx & kFeatureMemoryEncryption) != 0) {
        const uint64_t activation = ReadMsr(kEncryptionActivateMsr);
        width -= (activation & kEncryptionEnabled) != 0
                     ? BitField(activation, kKeyIdBitsShift, kKeyIdBitsWidth)
                     : 0;
    }
    return ShiftLeft64(1, width);
}

bool CpuHas1GbPages()
{
    return ReadCpuid(kCpuidHighestExtendedLeaf).Eax >= kCpuidExtendedFeatures &&
           (ReadCpuid(kCpuidExtendedFeatures).Edx & kFeature1GbPages) != 0;
}
