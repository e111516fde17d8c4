// The SCSI disk against a unit that misbehaves in ways that a real target cannot be asked to.
#include <deque>

#include "standin/storage/scsi/disk.h"
#include "tests/unit/standin/storage/workshop.h"

namespace {

using PACKET = EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET;
using MISHAP = std::function<void(PACKET&)>;

// Makes a command fail with a check condition and sense data in the fixed format, whose third byte
// carries the key.
MISHAP Sense(uint8_t key)
{
    return [key](PACKET& packet) {
        packet.TargetStatus = EFI_EXT_SCSI_STATUS_TARGET_CHECK_CONDITION;
        CopyBytes(MutableBytesAt(packet.SenseData, packet.SenseDataLength), Data{0x70, 0, key});
    };
}

// 2^33 blocks of 512 bytes.
struct UNIT {
    // Fills in the normal answer first and then lets the next mishap, if one is queued, alter the
    // packet. The call itself returns success even then, so the disk has to look at the packet's
    // own fields.
    EFI_STATUS PassThru(const uint8_t*, uint64_t, PACKET* packet, EFI_EVENT)
    {
        const Bytes command = BytesAt(packet->Cdb, packet->CdbLength);
        const MutableBytes in = MutableBytesAt(packet->InDataBuffer, packet->InTransferLength);
        LastCommand.assign(command.begin(), command.end());
        // All ones say that the last block does not fit in 32 bits, so the disk must ask again
        // with the longer command below, which answers 0x1FFFFFFFF. The bytes 2, 0 give the block
        // size, 512.
        if (command[0] == 0x25)
            CopyBytes(in, Data{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 2, 0});
        if (command[0] == 0x9E)
            CopyBytes(in, Data{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 2, 0});
        if (!Mishaps.empty()) {
            Mishaps.front()(*packet);
            Mishaps.pop_front();
        }
        return EFI_SUCCESS;
    }

    EFI_EXT_SCSI_PASS_THRU_MODE Mode = {};
    EFI_EXT_SCSI_PASS_THRU_PROTOCOL Channel = {&Mode, Forward<&UNIT::Channel, &UNIT::PassThru>};
    std::deque<MISHAP> Mishaps;
    Data LastCommand;
};

TEST(ScsiDisk, RetriesAttentionAndReportsEveryOtherFailure)
{
    FakeFirmware firmware;
    // Waiting costs no time here, which keeps a long row of retries quick.
    firmware.BootServices.Stall = [](size_t) { return EFI_SUCCESS; };
    UNIT unit;
    standin::storage::ScsiDisk disk(unit.Channel, {});
    // The first command passes and the second meets a unit attention, which Probe has to get over.
    unit.Mishaps = {[](PACKET&) {}, Sense(6)};
    ASSERT_EQ(disk.Probe(), EFI_SUCCESS);
    EXPECT_EQ(disk.Media.LastBlock, (uint64_t{1} << 33) - 1);

    Data blocks(1024);
    const auto read = [&](EFI_LBA lba) {
        return disk.BlockIo.ReadBlocks(&disk.BlockIo, 0, lba, blocks.size(), blocks.data());
    };
    EXPECT_EQ(read(0x1234), EFI_SUCCESS);
    EXPECT_EQ(unit.LastCommand, (Data{0x28, 0, 0, 0, 0x12, 0x34, 0, 0, 2, 0}));
    // This address needs 33 bits, so the 10-byte command used above gives way to the 16-byte one
    // with eight address bytes. Both ask for 1024 / 512 = 2 blocks.
    EXPECT_EQ(read(0x100000005), EFI_SUCCESS);
    EXPECT_EQ(unit.LastCommand, (Data{0x88, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0}));

    // A medium error, attention that does not end, an adapter error, and 512 bytes moved where
    // 1024 were asked for. The second makes sure that retries are limited.
    const std::deque<MISHAP> failures[] = {
        {Sense(3)},
        std::deque(100, Sense(6)),
        {[](PACKET& packet) { packet.HostAdapterStatus = 1; }},
        {[](PACKET& packet) { packet.InTransferLength = 512; }},
    };
    for (const std::deque<MISHAP>& mishaps : failures) {
        unit.Mishaps = mishaps;
        EXPECT_EQ(read(0), EFI_DEVICE_ERROR);
    }
}

} // namespace
