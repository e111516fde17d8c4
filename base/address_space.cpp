#include "base/address_space.h"

#include <algorithm>

#include "base/hob.h"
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

constexpr uint64_t kLeastMappedSpace = 4 * kGiB;
// An address must be canonical: no higher than the lower half of the virtual space that four
// levels of page tables give.
constexpr uint64_t kCanonicalLowerHalf = uint64_t{1} << 47;
// Without pages of 1 GiB, a page directory maps each GiB, and mapping a 46-bit space would take
// 256 MiB. So the map stops at 1 TiB then, beyond which QEMU's processors rarely reach.
constexpr uint64_t kMostSpaceInDirectories = 1024 * kGiB;

uint64_t SpaceInCpuHob()
{
    uint64_t space = 0;
    for (const EFI_HOB_CPU& cpu : HobsOf<EFI_HOB_CPU>())
        space = std::max(space, ShiftLeft64(1, cpu.SizeOfMemorySpace));
    return space;
}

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

// All that the processor addresses, so that a read beyond the RAM gives what the bus gives; without
// pages of 1 GiB perhaps less, but never less than the CPU HOB's width, within which the platform
// put the RAM and the PCI windows.
uint64_t ReachableAddressLimit()
{
    const uint64_t space =
        std::clamp(PhysicalAddressSpaceSize(), kLeastMappedSpace, kCanonicalLowerHalf);
    if (CpuHas1GbPages())
        return space;
    return std::min(space, std::max(SpaceInCpuHob(), kMostSpaceInDirectories));
}

bool CpuHas1GbPages()
{
    return ReadCpuid(kCpuidHighestExtendedLeaf).Eax >= kCpuidExtendedFeatures &&
           (ReadCpuid(kCpuidExtendedFeatures).Edx & kFeature1GbPages) != 0;
}
