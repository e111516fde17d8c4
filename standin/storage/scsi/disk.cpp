#include "standin/storage/scsi/disk.h"

#include "base/byte_reader.h"
#include "base/caller_buffer.h"
#include "base/dxe/event.h"

namespace standin::storage {
namespace {

enum OPCODE : uint8_t {
    kTestUnitReady = 0x00,
    kInquiry = 0x12,
    kModeSense6 = 0x1A,
    kReadCapacity10 = 0x25,
    kRead10 = 0x28,
    kWrite10 = 0x2A,
    kSynchronizeCache10 = 0x35,
    kRead16 = 0x88,
    kWrite16 = 0x8A,
    kServiceActionIn16 = 0x9E,
};

constexpr uint8_t kReadCapacity16Action = 0x10;
constexpr uint8_t kAllModePages = 0x3F;

struct COMMAND6 {
    OPCODE Opcode;
    uint8_t Flags;
    uint8_t Page;
    uint8_t SubPage;
    uint8_t Length;
    uint8_t Control;
};

struct COMMAND10 {
    OPCODE Opcode;
    uint8_t Flags;
    Be32 Lba;
    uint8_t Group;
    Be16 Length;
    uint8_t Control;
};
static_assert(sizeof(COMMAND10) == 10);

struct COMMAND16 {
    OPCODE Opcode;
    uint8_t Flags;
    Be64 Lba;
    Be32 Length;
    uint8_t Group;
    uint8_t Control;
};
static_assert(sizeof(COMMAND16) == 16);

struct CAPACITY10 {
    Be32 LastBlock; // all ones if it takes more bits
    Be32 BlockSize;
};

struct CAPACITY16 {
    Be64 LastBlock;
    Be32 BlockSize;
    uint8_t Rest[20];
};

struct MODE_HEADER {
    static constexpr uint8_t kWriteProtected = 0x80;

    uint8_t Length;
    uint8_t MediumType;
    uint8_t Flags;
    uint8_t DescriptorsLength;
};

struct SENSE_DATA {
    enum KEY : uint8_t {
        RecoveredError = 1,
        NotReady = 2,
        IllegalRequest = 5,
        UnitAttention = 6,
        DataProtect = 7,
        AbortedCommand = 11
    };
    static constexpr uint8_t kDescriptorFormat = 0x02;
    static constexpr uint8_t kKeyMask = 0x0F;

    uint8_t ResponseCode;
    uint8_t DescriptorKey;
    uint8_t FixedKey;
    uint8_t Rest[29];

    KEY Key() const
    {
        return KEY((ResponseCode & kDescriptorFormat ? DescriptorKey : FixedKey) & kKeyMask);
    }
};

constexpr uint64_t kCommandTimeout = 30 * kTimerSecond;
constexpr unsigned kAttempts = 8;
constexpr size_t kRetryPauseMicroseconds = 20'000;
constexpr uint32_t kMaxBlockSize = 64 * kKiB;

// Targets limit a command's length, and seldom to less than this.
constexpr size_t kMaxCommandBytes = kMiB;

// EFI_NOT_READY stands for whatever is worth another try.
EFI_STATUS Judge(const EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& packet, const SENSE_DATA& sense)
{
    TRY(Require(packet.HostAdapterStatus == EFI_EXT_SCSI_STATUS_HOST_ADAPTER_OK, EFI_DEVICE_ERROR));
    switch (packet.TargetStatus) {
    case EFI_EXT_SCSI_STATUS_TARGET_GOOD:
        return EFI_SUCCESS;
    case EFI_EXT_SCSI_STATUS_TARGET_BUSY:
    case EFI_EXT_SCSI_STATUS_TARGET_TASK_SET_FULL:
        return EFI_NOT_READY;
    case EFI_EXT_SCSI_STATUS_TARGET_CHECK_CONDITION:
        break;
    default:
        return EFI_DEVICE_ERROR;
    }

    switch (sense.Key()) {
    case SENSE_DATA::RecoveredError:
        return EFI_SUCCESS;
    case SENSE_DATA::NotReady:
    case SENSE_DATA::UnitAttention:
    case SENSE_DATA::AbortedCommand:
        return EFI_NOT_READY;
    case SENSE_DATA::IllegalRequest:
        return EFI_UNSUPPORTED;
    case SENSE_DATA::DataProtect:
        return EFI_WRITE_PROTECTED;
    default:
        return EFI_DEVICE_ERROR;
    }
}

} // namespace

Result<size_t> ScsiDisk::ExecuteOnce(Bytes command, MutableBytes in, Bytes out)
{
    alignas(uint64_t) SENSE_DATA sense = {};
    EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET packet = {
        .Timeout = kCommandTimeout,
        .InDataBuffer = in.data(),
        .OutDataBuffer = out.data(),
        .SenseData = &sense,
        .Cdb = command.data(),
        .InTransferLength = static_cast<uint32_t>(in.size()),
        .OutTransferLength = static_cast<uint32_t>(out.size()),
        .CdbLength = static_cast<uint8_t>(command.size()),
        .DataDirection =
            out.empty() ? EFI_EXT_SCSI_DATA_DIRECTION_READ : EFI_EXT_SCSI_DATA_DIRECTION_WRITE,
        .SenseDataLength = sizeof(sense),
    };
    const EFI_STATUS status =
        channel_.PassThru(&channel_, address_.Target.data(), address_.Lun, &packet, nullptr);

    // A channel may report the unit's complaint as an error of its own.
    if (IsError(status) && packet.TargetStatus == EFI_EXT_SCSI_STATUS_TARGET_GOOD)
        return status == EFI_NOT_READY ? status : EFI_DEVICE_ERROR;
    TRY(Judge(packet, sense));
    TRY(Require(!IsError(status), EFI_DEVICE_ERROR));
    return out.empty() ? packet.InTransferLength : packet.OutTransferLength;
}

// A new session begins with a unit attention or two, so the first tries do not wait.
Result<size_t> ScsiDisk::Execute(Bytes command, MutableBytes in, Bytes out)
{
    for (unsigned attempt = 0; attempt < kAttempts; attempt++) {
        if (attempt > 1)
            gBootServices->Stall(attempt * kRetryPauseMicroseconds);
        const Result<size_t> moved = ExecuteOnce(command, in, out);
        if (moved.Status() != EFI_NOT_READY)
            return moved;
    }
    return EFI_DEVICE_ERROR;
}

EFI_STATUS ScsiDisk::ReadCapacity()
{
    alignas(uint64_t) CAPACITY10 small = {};
    TRY(Execute(BytesOf(COMMAND10{kReadCapacity10}), MutableBytesOf(small)));
    Media.LastBlock = small.LastBlock;
    Media.BlockSize = small.BlockSize;
    if (small.LastBlock == UINT32_MAX) {
        alignas(uint64_t) CAPACITY16 large = {};
        const COMMAND16 command = {
            .Opcode = kServiceActionIn16, .Flags = kReadCapacity16Action, .Length = sizeof(large)};
        TRY(Execute(BytesOf(command), MutableBytesOf(large)));
        Media.LastBlock = large.LastBlock;
        Media.BlockSize = large.BlockSize;
    }
    return Require(Media.BlockSize > 0 && Media.BlockSize <= kMaxBlockSize &&
                       Media.LastBlock < UINT64_MAX / Media.BlockSize,
                   EFI_DEVICE_ERROR);
}

bool ScsiDisk::IsWriteProtected()
{
    alignas(uint64_t) MODE_HEADER header = {};
    const COMMAND6 command = {
        .Opcode = kModeSense6, .Page = kAllModePages, .Length = sizeof(header)};
    return Execute(BytesOf(command), MutableBytesOf(header)) &&
           (header.Flags & MODE_HEADER::kWriteProtected);
}

ScsiDisk::ScsiDisk(EFI_EXT_SCSI_PASS_THRU_PROTOCOL& channel, const SCSI_ADDRESS& address)
    : channel_(channel), address_(address)
{
    // What a SCSI unit says of itself is its inquiry data; the other kinds of answer are ATA's.
    DiskInfo = {
        .Interface = gDiskInfoScsiGuid,
        .Inquiry = Forward<&ScsiDisk::DiskInfo, &ScsiDisk::Inquiry>,
        .Identify = [](EFI_DISK_INFO_PROTOCOL*, void*, uint32_t*) { return EFI_NOT_FOUND; },
        .SenseData = [](EFI_DISK_INFO_PROTOCOL*, void*, uint32_t*,
                        uint8_t*) { return EFI_NOT_FOUND; },
        .WhichIde = Unsupported,
    };
}

EFI_STATUS ScsiDisk::Inquiry(void* data, uint32_t* size)
{
    TRY(Require(size != nullptr, EFI_INVALID_PARAMETER));
    size_t room = *size;
    const EFI_STATUS status = DeliverBytes(BytesOf(inquiry_).first(inquirySize_), data, room);
    *size = static_cast<uint32_t>(room);
    return status;
}

EFI_STATUS ScsiDisk::Probe()
{
    inquirySize_ = TRY(Execute(BytesOf(COMMAND6{.Opcode = kInquiry, .Length = sizeof(inquiry_)}),
                               MutableBytesOf(inquiry_)));
    const bool isCd = inquiry_.Type == INQUIRY_DATA::kCd;
    const bool typed = inquirySize_ >= offsetof(INQUIRY_DATA, Rest);
    TRY(Require(typed && (isCd || inquiry_.Type == INQUIRY_DATA::kDisk), EFI_UNSUPPORTED));
    TRY(Execute(BytesOf(COMMAND6{kTestUnitReady})));
    TRY(ReadCapacity());
    Media.RemovableMedia = inquiry_.Flags & INQUIRY_DATA::kRemovable;
    Media.ReadOnly = isCd || IsWriteProtected();
    Media.WriteCaching = !Media.ReadOnly;
    Media.IoAlign = channel_.Mode->IoAlign;
    return EFI_SUCCESS;
}

// One of `in` and `out` is empty.
EFI_STATUS ScsiDisk::MoveBlocks(EFI_LBA lba, MutableBytes in, Bytes out)
{
    const bool isWrite = in.empty();
    const size_t mostBlocks = std::min<size_t>(kMaxCommandBytes / Media.BlockSize, UINT16_MAX);
    while (!in.empty() || !out.empty()) {
        const uint16_t blocks = std::min((in.size() + out.size()) / Media.BlockSize, mostBlocks);
        const size_t size = size_t{blocks} * Media.BlockSize;
        const COMMAND10 near = {.Opcode = isWrite ? kWrite10 : kRead10,
                                .Lba = static_cast<uint32_t>(lba),
                                .Length = blocks};
        const COMMAND16 far = {
            .Opcode = isWrite ? kWrite16 : kRead16, .Lba = lba, .Length = blocks};
        const Bytes command = lba + blocks <= UINT32_MAX ? BytesOf(near) : BytesOf(far);
        const Result<size_t> moved =
            isWrite ? Execute(command, {}, out.first(size)) : Execute(command, in.first(size));
        TRY(Require(moved && *moved == size, moved.Status() == EFI_WRITE_PROTECTED
                                                 ? EFI_WRITE_PROTECTED
                                                 : EFI_DEVICE_ERROR));
        in = TailOf(in, size);
        out = TailOf(out, size);
        lba += blocks;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ScsiDisk::Read(EFI_LBA lba, MutableBytes blocks)
{
    return MoveBlocks(lba, blocks, {});
}

EFI_STATUS ScsiDisk::Write(EFI_LBA lba, Bytes blocks)
{
    return MoveBlocks(lba, {}, blocks);
}

// A unit without a cache need not know the command.
EFI_STATUS ScsiDisk::Flush()
{
    const EFI_STATUS status = Execute(BytesOf(COMMAND10{kSynchronizeCache10})).Status();
    return status == EFI_UNSUPPORTED ? EFI_SUCCESS : status;
}

} // namespace standin::storage
