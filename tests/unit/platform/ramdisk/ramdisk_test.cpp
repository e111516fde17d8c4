/*
 * Runs the RAM disk driver in a simulated firmware and checks the disks it makes out of memory
 * ranges. Tests register and unregister ranges through the driver's protocol, reach a disk's block
 * I/O through the device path they get back, and read the ACPI tables to see which disks are
 * published. Failing allocations, disks held open and the unloading of the driver are covered too.
 */
#include <gtest/gtest.h>

#include "base/checksum.h"
#include "base/dxe/device_path.h"
#include "tests/support/firmware/firmware.h"
#include "uefi/nfit.h"
#include "uefi/protocol/acpi_table.h"
#include "uefi/protocol/block_io2.h"
#include "uefi/protocol/hii_config_access.h"
#include "uefi/protocol/ram_disk.h"

namespace {

class RamDisks : public testing::Test, public Firmware {
protected:
    RamDisks()
    {
        Load("Tables");
        Load("Storage");
        Driver = Load("RamDiskDriver");
        Protocol = LocateProtocolOrNull<EFI_RAM_DISK_PROTOCOL>();
    }

    // The protocol's status is left in Status, since the return value carries only the path, which
    // is null if the driver gave none.
    DpView Register(const void* memory, size_t size, DpView parent = nullptr)
    {
        EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
        Status = Protocol->Register(AddressOf(memory), size, &gVirtualDiskGuid, parent, &path);
        return path;
    }

    static EFI_HANDLE HandleOf(DpView path)
    {
        return LocateDevice(gBlockIoProtocolGuid, path).ValueOr(nullptr);
    }

    static std::vector<const ACPI_TABLE_HEADER*> Tables(uint32_t signature)
    {
        // The pointers lead into the installed tables, so they are fetched again after each change
        // instead of being kept.
        std::vector<const ACPI_TABLE_HEADER*> found;
        auto* directory = LocateProtocolOrNull<EFI_ACPI_SDT_PROTOCOL>();
        ACPI_TABLE_HEADER* table = nullptr;
        uint32_t version = 0;
        size_t key = 0;
        for (size_t i = 0; !IsError(directory->GetAcpiTable(i, &table, &version, &key)); i++) {
            if (table->Signature == signature)
                found.push_back(table);
        }
        return found;
    }

    // The first addresses of the ranges at the table's end, behind `skip` bytes of other
    // structures.
    static std::vector<const void*> Published(size_t skip = 0)
    {
        std::vector<const void*> bases;
        for (const ACPI_TABLE_HEADER* table : Tables(kNfitSignature)) {
            const Bytes bytes = BytesAt(table, table->Length);
            // The bytes of an ACPI table, checksum included, must add up to 0 modulo 256.
            EXPECT_EQ(SumBytes8(bytes), 0);
            for (size_t at = sizeof(NFIT_HEADER) + skip; at < bytes.size();
                 at += sizeof(NFIT_SPA_RANGE))
                bases.push_back(PointerTo(LoadUnaligned<NFIT_SPA_RANGE>(&bytes[at]).Base));
        }
        return bases;
    }

    // Only disks in reserved memory are published through ACPI; Memory, an ordinary array, serves
    // as the counterexample.
    static const void* Reserved() { return AllocateReservedPages(1); }

    EFI_HANDLE Driver;
    EFI_RAM_DISK_PROTOCOL* Protocol;
    EFI_STATUS Status = EFI_SUCCESS;
    uint8_t Memory[4096] = {};
};

using Bases = std::vector<const void*>;
constexpr uint32_t kSsdt = Signature("SSDT");

TEST_F(RamDisks, BlocksDivideTheSizeAndTransfersStayInside)
{
    // The block size is the largest power of two up to 512 that divides the size: 1000 is 125
    // blocks of 8, so the last block is 124, and 1001 is odd, which leaves blocks of 1.
    for (const auto& [size, blockSize] : {std::pair(4096u, 512u), {1000u, 8u}, {1001u, 1u}}) {
        EFI_HANDLE disk = HandleOf(Register(Memory, size));
        auto* io = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(disk);
        const EFI_LBA last = io->Media->LastBlock;
        EXPECT_EQ(io->Media->BlockSize, blockSize);
        EXPECT_EQ(last, size / blockSize - 1);

        // The fill is cut to a byte, so 512 + 7 becomes 7. It is never 0 here, so the disk's last
        // byte shows that the write reached it.
        std::vector<uint8_t> data(2 * blockSize, blockSize + 7);
        EXPECT_EQ(io->WriteBlocks(io, 0, last, blockSize, data.data()), EFI_SUCCESS);
        EXPECT_EQ(Memory[size - 1], data[0]);
        EXPECT_EQ(io->ReadBlocks(io, 0, last, data.size(), data.data()), EFI_INVALID_PARAMETER);
        // The length is the largest multiple of the block size. With blocks of 512, adding the
        // offset 1024 wraps round to 512, so a check of the sum alone would find the end inside
        // the disk.
        EXPECT_EQ(io->ReadBlocks(io, 0, 2, SIZE_MAX & -size_t{blockSize}, data.data()),
                  EFI_INVALID_PARAMETER);
        EXPECT_EQ(io->ReadBlocks(io, 0, 0, 0, nullptr), EFI_INVALID_PARAMETER);
        // The buffer is null here as well, so this result also shows that the media ID is checked
        // before the buffer.
        EXPECT_EQ(io->ReadBlocks(io, 1, 0, 0, nullptr), EFI_MEDIA_CHANGED);

        auto* io2 = ProtocolOn<EFI_BLOCK_IO2_PROTOCOL>(disk);
        const Event done = *Event::Create(0);
        EFI_BLOCK_IO2_TOKEN token = {done.Get(), EFI_NOT_READY};
        EXPECT_EQ(io2->ReadBlocksEx(io2, 0, last + 1, &token, blockSize, data.data()),
                  EFI_INVALID_PARAMETER);
        // A request refused at once reports through its return value alone; the event is signalled
        // only for one that was accepted.
        EXPECT_FALSE(done.IsSignalled());
        EXPECT_EQ(io2->ReadBlocksEx(io2, 0, last, &token, blockSize, data.data()), EFI_SUCCESS);
        EXPECT_TRUE(done.IsSignalled() && token.TransactionStatus == EFI_SUCCESS);
    }
}

TEST_F(RamDisks, OneRangeUnderTwoParentsIsTwoDisks)
{
    const DpOwner parents[] = {TextToDp(u"PciRoot(0x1)"), TextToDp(u"PciRoot(0x2)")};
    DpView first = Register(Memory, sizeof(Memory), parents[0].get());
    // Cloned because the path is still used after its disk has been unregistered. The parent is
    // part of the path, which is why the same range can be registered twice.
    const DpOwner second = DpClone(Register(Memory, sizeof(Memory), parents[1].get()));
    EXPECT_EQ(Register(Memory, sizeof(Memory), parents[1].get()), nullptr);
    EXPECT_EQ(Status, EFI_ALREADY_STARTED);

    EXPECT_EQ(Protocol->Unregister(second.get()), EFI_SUCCESS);
    EXPECT_TRUE(HandleOf(first) && !HandleOf(second.get()));

    // No path is equal any more, so the range decides.
    EXPECT_EQ(Protocol->Unregister(second.get()), EFI_SUCCESS);
    EXPECT_EQ(Protocol->Unregister(second.get()), EFI_NOT_FOUND);
}

TEST_F(RamDisks, BadArgumentsAreRefused)
{
    // An empty range, then one that passes the end of the address space: 2^64 - 0x1000 plus 0x1001
    // wraps to 1.
    for (const auto& [base, size] : {std::pair<uint64_t, size_t>(0x1000, 0), {-0x1000, 0x1001}}) {
        EXPECT_EQ(Register(PointerTo(base), size), nullptr);
        EXPECT_EQ(Status, EFI_INVALID_PARAMETER);
    }
    // A node of length 0 would keep a path walk in place for ever. The other is a RAM disk node of
    // 4 bytes, just the header without the range it should describe.
    const EFI_DEVICE_PATH_PROTOCOL stuck[] = {{1, 1, 0}, kEndOfPath};
    const EFI_DEVICE_PATH_PROTOCOL cutShort[] = {{4, 9, 4}, kEndOfPath};
    EXPECT_EQ(Protocol->Unregister(stuck), EFI_INVALID_PARAMETER);
    EXPECT_EQ(Protocol->Unregister(cutShort), EFI_INVALID_PARAMETER);
    // This path is well formed but has no RAM disk node, hence the different error.
    EXPECT_EQ(Protocol->Unregister(&kEndOfPath), EFI_UNSUPPORTED);
}

TEST_F(RamDisks, AcpiListsTheReservedOnesFromReadyToBootOn)
{
    const void *early = Reserved(), *late = Reserved();
    DpView first = Register(early, EFI_PAGE_SIZE);
    Register(Memory, sizeof(Memory));
    EXPECT_EQ(Published(), Bases{});
    // Nothing is published before this event. It publishes the disks that exist by then, and a
    // later registration updates the table at once.
    SignalReadyToBootGroups();
    DpView second = Register(late, EFI_PAGE_SIZE);
    EXPECT_EQ(Published(), (Bases{early, late}));
    EXPECT_EQ(Tables(kSsdt).size(), 1);

    Protocol->Unregister(first);
    EXPECT_EQ(Published(), Bases{late});
    Protocol->Unregister(second);
    // Both tables go with the last reserved disk, although the disk in Memory is still registered.
    EXPECT_TRUE(Tables(kNfitSignature).empty() && Tables(kSsdt).empty());
}

TEST_F(RamDisks, AnotherDriversStructuresSurviveEveryFailure)
{
    // Packed, so that the parts add up to the stated length: a 40-byte header, a 4-byte structure
    // header and 52 bytes make 96.
    const struct [[gnu::packed]] {
        NFIT_HEADER Header = {{.Signature = kNfitSignature, .Length = 96}};
        NFIT_STRUCTURE_HEADER Foreign = {4, 56};
        uint8_t Rest[52] = {};
    } foreign;
    auto* tables = LocateProtocolOrNull<EFI_ACPI_TABLE_PROTOCOL>();
    size_t key = 0;
    ASSERT_EQ(tables->InstallAcpiTable(tables, &foreign, sizeof(foreign), &key), EFI_SUCCESS);
    SignalReadyToBootGroups();

    Sweep(AllocationFault, [&] {
        // Under the sweep the page allocation can fail too, and then Memory is registered instead.
        if (DpView disk = Register(Reserved() ?: Memory, EFI_PAGE_SIZE))
            Protocol->Unregister(disk);
        ASSERT_EQ(Tables(kNfitSignature).size(), 1);
        // The first 40 bytes are left out because the header's length and checksum may change as
        // ranges come and go.
        EXPECT_TRUE(BytesEqual(BytesAt(Tables(kNfitSignature)[0], 96).subspan(40),
                               BytesOf(foreign).subspan(40)));
    });
}

TEST_F(RamDisks, ADiskInUseStaysAndUnloadingLeavesNothing)
{
    const void* memory = Reserved();
    DpView disk = Register(memory, EFI_PAGE_SIZE);
    SignalReadyToBootGroups();
    {
        // The exclusive open keeps the block I/O protocol from being removed, so unregistering and
        // unloading both fail and the disk stays published. The inner scope closes it again,
        // without which the unload below would fail too.
        const auto held = OpenedProtocol<EFI_BLOCK_IO2_PROTOCOL>::Open(
            HandleOf(disk), gImageHandle, nullptr, EFI_OPEN_PROTOCOL_EXCLUSIVE);
        EXPECT_EQ(IsError(Protocol->Unregister(disk)), true);
        EXPECT_EQ(IsError(gBootServices->UnloadImage(Driver)), true);
        EXPECT_EQ(Published(), Bases{memory});
    }
    // Counted beforehand because other drivers may have such handles as well; only the drop of 2
    // is this driver's.
    const size_t forms = HandlesWith(EFI_HII_CONFIG_ACCESS_PROTOCOL::kGuid).Size();
    EXPECT_EQ(gBootServices->UnloadImage(Driver), EFI_SUCCESS);
    EXPECT_EQ(HandlesWith(EFI_HII_CONFIG_ACCESS_PROTOCOL::kGuid).Size(), forms - 2);
    EXPECT_EQ(Published(), Bases{});
    EXPECT_TRUE(HandlesWith(gBlockIoProtocolGuid).IsEmpty());
}

} // namespace
