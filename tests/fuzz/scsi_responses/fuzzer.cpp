// Plays a SCSI unit to the disk above it. The input is a run of answers, one for each command in
// turn: a status byte, then counted data for the initiator and counted sense data. The disk is
// probed, read, written and asked of itself; what it moves must stay within its buffers.
#include <vector>

#include "base/byte_reader.h"
#include "standin/storage/scsi/disk.h"
#include "tests/support/fake_firmware.h"

namespace {

using PACKET = EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET;

// The upper bits of the status byte say what else goes wrong with the transfer.
enum ANSWER_BITS : uint8_t {
    kTargetStatus = 0x3F,
    kHostAdapterFault = 0x40,
    kDeviceFault = 0x80,
};

struct UNIT {
    EFI_STATUS PassThru(const uint8_t*, uint64_t, PACKET* packet, EFI_EVENT)
    {
        const uint8_t bits = Answers.Read<uint8_t>().value_or(0);
        const Bytes data = Answers.ReadCounted<uint16_t>().value_or(Bytes());
        const Bytes sense = Answers.ReadCounted<uint8_t>().value_or(Bytes());

        const MutableBytes in = MutableBytesAt(packet->InDataBuffer, packet->InTransferLength);
        packet->InTransferLength = CopyBytes(in, data);
        packet->SenseDataLength =
            CopyBytes(MutableBytesAt(packet->SenseData, packet->SenseDataLength), sense);
        packet->TargetStatus = bits & kTargetStatus;
        packet->HostAdapterStatus = bits & kHostAdapterFault ? 1 : 0;
        return bits & kDeviceFault ? EFI_DEVICE_ERROR : EFI_SUCCESS;
    }

    EFI_EXT_SCSI_PASS_THRU_MODE Mode = {};
    EFI_EXT_SCSI_PASS_THRU_PROTOCOL Channel = {&Mode, Forward<&UNIT::Channel, &UNIT::PassThru>};
    ByteReader Answers{Bytes()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeFirmware firmware;
    firmware.BootServices.Stall = [](size_t) { return EFI_SUCCESS; };
    UNIT unit;
    unit.Answers = ByteReader({data, size});
    standin::storage::ScsiDisk disk(unit.Channel, {});
    if (IsError(disk.Probe()))
        return 0;

    uint8_t inquiry[96];
    uint32_t inquirySize = sizeof(inquiry);
    disk.DiskInfo.Inquiry(&disk.DiskInfo, inquiry, &inquirySize);
    if (inquirySize > sizeof(inquiry))
        __builtin_trap();

    EFI_BLOCK_IO_PROTOCOL& io = disk.BlockIo;
    std::vector<uint8_t> blocks(2 * io.Media->BlockSize);
    for (const EFI_LBA lba : {EFI_LBA{0}, io.Media->LastBlock}) {
        io.ReadBlocks(&io, io.Media->MediaId, lba, io.Media->BlockSize, blocks.data());
        io.WriteBlocks(&io, io.Media->MediaId, lba, io.Media->BlockSize, blocks.data());
    }
    io.ReadBlocks(&io, io.Media->MediaId, 0, blocks.size(), blocks.data());
    io.FlushBlocks(&io);
    return 0;
}
