// The root bridge and CPU I/O 2 refuse, before touching anything, what lies beyond their reach.
#include <gtest/gtest.h>

#include <vector>

#include "base/dxe/pcd.h"
#include "tests/support/firmware/firmware.h"
#include "uefi/protocol/cpu_io2.h"
#include "uefi/protocol/pci_root_bridge_io.h"

namespace {

// Reported as the highest extended CPUID leaf too, so a driver that checks for the leaf before
// using it finds it present.
constexpr uint32_t kAddressSizesLeaf = 0x80000008;
constexpr unsigned kAddressBits = 40;

// One row of a table: Count is in elements of Width, not bytes, and Status is expected of the read
// and the write alike.
struct TRANSFER {
    uint64_t Address;
    EFI_IO_WIDTH Width;
    size_t Count;
    EFI_STATUS Status;
};

// A machine with 40 address bits and the windows of a q35 with a 64-bit window, whose memory reads
// as 0 while the test is looking.
class PciSpaces : public testing::Test, public Firmware {
protected:
    void SetUp() override
    {
        constexpr std::pair<PCD_TOKEN, uint64_t> kWindows[] = {
            {kPcdPciIoBase, 0x6000},          {kPcdPciIoSize, 0xA000},
            {kPcdPciMmio32Base, 0xC0000000},  {kPcdPciMmio32Size, 0x3C000000},
            {kPcdPciMmio64Base, 0x800000000}, {kPcdPciMmio64Size, 0x800000000},
        };
        // The windows are set before the driver is loaded, so they are in place whenever it reads
        // them. They span ports 0x6000 to 0xFFFF, memory 0xC0000000 to 0xFBFFFFFF, and memory
        // 0x800000000 to 0xFFFFFFFFF.
        for (const auto& [token, value] : kWindows)
            ASSERT_EQ(LocatePcdTokenService()->Set64(token, value), EFI_SUCCESS);
        Load("Pci");
        bridge_ = LocateProtocolOrNull<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
        processor_ = LocateProtocolOrNull<EFI_CPU_IO2_PROTOCOL>();
        ASSERT_TRUE(bridge_ && processor_);
    }

    CPUID_RESULT Cpuid(uint32_t leaf, uint32_t) override
    {
        if (leaf == kCpuidHighestExtendedLeaf)
            return {.Eax = kAddressSizesLeaf};
        return {.Eax = leaf == kAddressSizesLeaf ? kAddressBits : 0};
    }

    uint64_t LoadMmio(uint64_t address, size_t size) override
    {
        // Outside Check the accesses go to the ordinary simulated machine, which loading the
        // drivers may need. While looking, nothing reaches it: the address is noted and the load
        // gives 0.
        if (!looking_)
            return Firmware::LoadMmio(address, size);
        touched_.push_back(address);
        return 0;
    }

    void StoreMmio(uint64_t address, size_t size, uint64_t value) override
    {
        if (!looking_)
            return Firmware::StoreMmio(address, size, value);
        touched_.push_back(address);
    }

    // Each transfer either succeeds or touches nothing.
    template <typename SELF>
    void Check(SELF* self, const EFI_IO_ACCESS<SELF>& access, std::span<const TRANSFER> transfers)
    {
        for (const TRANSFER& transfer : transfers) {
            constexpr size_t kMostBytes = 1 << 20; // a refused transfer may ask for more
            // Eight bytes is the widest element, so an accepted transfer has room: the largest,
            // 0x20000 elements, meets the cap of 131072 exactly. Capping Count before the
            // multiplication also keeps SIZE_MAX / 4 from overflowing here.
            std::vector<uint8_t> buffer(std::min(transfer.Count, kMostBytes / 8) * 8);
            touched_.clear();
            looking_ = true;
            const EFI_STATUS read =
                access.Read(self, transfer.Width, transfer.Address, transfer.Count, buffer.data());
            const EFI_STATUS write =
                access.Write(self, transfer.Width, transfer.Address, transfer.Count, buffer.data());
            // Switched off before the expectations, so that touched_ holds just the accesses of
            // this read and write.
            looking_ = false;
            EXPECT_EQ(read, transfer.Status) << std::hex << transfer.Address;
            EXPECT_EQ(write, transfer.Status) << std::hex << transfer.Address;
            if (IsError(transfer.Status))
                EXPECT_TRUE(touched_.empty()) << std::hex << transfer.Address;
        }
    }

    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge_ = nullptr;
    EFI_CPU_IO2_PROTOCOL* processor_ = nullptr;
    bool looking_ = false;
    std::vector<uint64_t> touched_;
};

TEST_F(PciSpaces, TheRootBridgeForwardsOnlyWhatLiesBehindIt)
{
    // Ends are exclusive: 0xFFFFFFF0 + 4 * 4 is exactly 4 GiB and passes, a fifth element does
    // not. A FIFO width stays at one address, so 1000 elements at 0xFFFFFFFC still span 4 bytes. A
    // fill width does advance: 0xFFFFF8000 + 0x1000 * 8 reaches 0x1000000000, the end of the
    // 64-bit window. SIZE_MAX / 4 elements of 8 bytes wrap to -8, which would put the end below
    // the start, so the check must not trust a wrapped product.
    constexpr TRANSFER kMemory[] = {
        {0xA0000, EfiIoWidthUint8, 0x20000, EFI_SUCCESS},
        {0xBFFFF, EfiIoWidthUint8, 2, EFI_INVALID_PARAMETER},
        {0x4000000, EfiIoWidthUint32, 1, EFI_INVALID_PARAMETER},
        {0xC0000000, EfiIoWidthUint64, 1, EFI_SUCCESS},
        {0xFFFFFFF0, EfiIoWidthUint32, 4, EFI_SUCCESS},
        {0xFFFFFFF0, EfiIoWidthUint32, 5, EFI_INVALID_PARAMETER},
        {0xFFFFFFFC, EfiIoWidthFifoUint32, 1000, EFI_SUCCESS},
        {0xFFFFF8000, EfiIoWidthFillUint64, 0x1000, EFI_SUCCESS},
        {0xFFFFF8000, EfiIoWidthFillUint64, 0x1001, EFI_INVALID_PARAMETER},
        {0xFFFFFFFF8, EfiIoWidthUint64, 1, EFI_SUCCESS},
        {0x1000000000, EfiIoWidthUint8, 1, EFI_INVALID_PARAMETER},
        {0x800000000, EfiIoWidthUint64, SIZE_MAX / 4, EFI_INVALID_PARAMETER},
        {0xC0000000, EfiIoWidthMaximum, 1, EFI_INVALID_PARAMETER},
        {0x800000000000, EfiIoWidthUint8, 1, EFI_INVALID_PARAMETER},
        {UINT64_MAX, EfiIoWidthUint8, 2, EFI_INVALID_PARAMETER},
    };
    Check(bridge_, bridge_->Mem, kMemory);

    // Port 0x80 passes although it lies below the window. The upper bound is 0x10000: four bytes
    // at 0xFFFC end on it, four at 0xFFFE end at 0x10002.
    constexpr TRANSFER kPorts[] = {
        {0x80, EfiIoWidthUint8, 1, EFI_SUCCESS},
        {0xFFFC, EfiIoWidthUint32, 1, EFI_SUCCESS},
        {0xFFFE, EfiIoWidthUint32, 1, EFI_INVALID_PARAMETER},
        {0x10000, EfiIoWidthUint8, 1, EFI_INVALID_PARAMETER},
    };
    Check(bridge_, bridge_->Io, kPorts);

    // The bus has nothing on it, so bus 0 is the last.
    constexpr TRANSFER kConfig[] = {
        {EfiPciAddress(0, 0, 0, 0), EfiIoWidthUint32, 64, EFI_SUCCESS},
        {EfiPciAddress(0, 0, 0, 0xFFC), EfiIoWidthUint32, 1, EFI_SUCCESS},
        {EfiPciAddress(0, 0, 0, 0xFFC), EfiIoWidthUint32, 2, EFI_INVALID_PARAMETER},
        {EfiPciAddress(0, 0, 0, 0x1000), EfiIoWidthUint8, 1, EFI_INVALID_PARAMETER},
        {EfiPciAddress(0, 32, 0, 0), EfiIoWidthUint8, 1, EFI_INVALID_PARAMETER},
        {EfiPciAddress(1, 0, 0, 0), EfiIoWidthUint8, 1, EFI_INVALID_PARAMETER},
    };
    // A function has 0x1000 bytes of configuration space, so 0xFFC has room for one 32-bit element
    // and not for two. Devices run from 0 to 31, which rules out 32.
    Check(bridge_, bridge_->Pci, kConfig);
}

TEST_F(PciSpaces, TheProcessorReachesAsFarAsItsAddressBits)
{
    // 0x10000000000, the first address past 40 bits. The 64-bit operand matters, as shifting an
    // int by 40 is undefined.
    constexpr uint64_t kEnd = uint64_t{1} << kAddressBits;
    // No windows apply here: 0x4000000, which the bridge refuses, is accepted. Four bytes at
    // UINT64_MAX - 3 end at exactly 2^64, which wraps to 0 and must not pass for a small end.
    constexpr TRANSFER kMemory[] = {
        {0x4000000, EfiIoWidthUint64, 4, EFI_SUCCESS},
        {kEnd - 8, EfiIoWidthUint64, 1, EFI_SUCCESS},
        {kEnd - 8, EfiIoWidthUint64, 2, EFI_UNSUPPORTED},
        {kEnd, EfiIoWidthUint8, 1, EFI_UNSUPPORTED},
        {0x800000000000, EfiIoWidthUint8, 1, EFI_UNSUPPORTED},
        {UINT64_MAX - 3, EfiIoWidthUint32, 1, EFI_UNSUPPORTED},
        {0, EfiIoWidthUint64, SIZE_MAX / 4, EFI_UNSUPPORTED},
    };
    Check(processor_, processor_->Mem, kMemory);
}

} // namespace
