// The headers of iSCSI's protocol data units (RFC 3720), and the arithmetic of their numbers.
#pragma once

#include "base/arithmetic.h"
#include "network/iscsi/settings/attempt_record.h"

namespace iscsi {

enum OPCODE : uint8_t {
    kScsiCommand = 0x01,
    kLoginRequest = 0x03,
    kDataOut = 0x05,
    kNopIn = 0x20,
    kScsiResponse = 0x21,
    kLoginResponse = 0x23,
    kDataIn = 0x25,
    kReadyToTransfer = 0x31,
    kFirstVendorOpcode = 0x3C,
    kLastVendorOpcode = 0x3E,
};
constexpr uint8_t kOpcodeMask = 0x3F;
constexpr uint8_t kImmediate = 0x40;
constexpr uint8_t kFinal = 0x80;
constexpr uint32_t kNoTag = UINT32_MAX;

constexpr size_t kPduHeaderSize = 48;
constexpr size_t kPduWordSize = 4;

// The longest data segment that we tell targets to send.
constexpr uint32_t kOwnMaxRecvDataSegmentLength = 64 * kKiB;

class Be24 {
public:
    Be24() = default;
    constexpr Be24(size_t value) : high_(value >> 16), low_(value) {}
    constexpr operator uint32_t() const { return high_ << 16 | low_; }

private:
    uint8_t high_;
    Be16 low_;
};

// How every header begins.
struct PDU_START {
    uint8_t Opcode;
    uint8_t Flags;
    uint8_t Response; // this and the next are reserved in most
    uint8_t Status;
    uint8_t TotalAhsLength; // in words
    Be24 DataSegmentLength;
};

// What every header of a target has behind its first 24 bytes.
struct TARGET_NUMBERS {
    Be32 StatSN;
    Be32 ExpCmdSN;
    Be32 MaxCmdSN;
};

enum LOGIN_STAGE : uint8_t { kSecurityStage = 0, kOperationalStage = 1, kFullFeaturePhase = 3 };

enum LOGIN_FLAGS : uint8_t {
    kTransit = 0x80,
    kContinue = 0x40,
    kCurrentStageMask = 0x0C,
    kNextStageMask = 0x03,
};
constexpr unsigned kCurrentStageShift = 2;

struct LOGIN_REQUEST {
    PDU_START Start;
    ISID Isid;
    Be16 Tsih;
    Be32 InitiatorTaskTag;
    Be16 Cid;
    Be16 Reserved1;
    Be32 CmdSN;
    Be32 ExpStatSN;
    uint8_t Reserved2[16];
};

struct LOGIN_RESPONSE {
    enum STATUS_CLASS : uint8_t { Success, Redirection };

    PDU_START Start;
    ISID Isid;
    Be16 Tsih;
    Be32 InitiatorTaskTag;
    Be32 Reserved1;
    TARGET_NUMBERS Numbers;
    STATUS_CLASS StatusClass;
    uint8_t StatusDetail;
    uint8_t Reserved2[10];
};

struct SCSI_COMMAND {
    enum FLAGS : uint8_t { Read = 0x40, Write = 0x20, SimpleTask = 0x01 };

    PDU_START Start;
    LUN Lun;
    Be32 InitiatorTaskTag;
    Be32 ExpectedLength;
    Be32 CmdSN;
    Be32 ExpStatSN;
    uint8_t Cdb[16];
};

// An additional header segment. Its length counts from Reserved on, without the padding.
struct AHS_START {
    enum TYPE : uint8_t { ExtendedCdb = 1, BidirectionalReadLength = 2 };

    Be16 Length;
    TYPE Type;
    uint8_t Reserved;
};

struct DATA_OUT {
    PDU_START Start;
    LUN Lun;
    Be32 InitiatorTaskTag;
    Be32 TargetTransferTag;
    Be32 Reserved1;
    Be32 ExpStatSN;
    Be32 Reserved2;
    Be32 DataSN;
    Be32 BufferOffset;
    Be32 Reserved3;
};

enum RESULT_FLAGS : uint8_t {
    kHasStatus = 0x01, // of Data-In
    kUnderflow = 0x02,
    kOverflow = 0x04,
    kReadUnderflow = 0x08, // these two of a bidirectional command's response
    kReadOverflow = 0x10,
};

// Data-In, R2T, SCSI Response and NOP-In, which differ only in their last words.
struct TARGET_PDU {
    PDU_START Start;
    LUN Lun;
    Be32 InitiatorTaskTag;
    Be32 TargetTransferTag;
    TARGET_NUMBERS Numbers;
    Be32 DataSN; // or R2TSN
    union {
        Be32 BufferOffset;
        Be32 ReadResidualCount;
    };
    union {
        Be32 ResidualCount;
        Be32 DesiredLength;
    };

    OPCODE Opcode() const { return static_cast<OPCODE>(Start.Opcode & kOpcodeMask); }
};

static_assert(sizeof(LOGIN_REQUEST) == kPduHeaderSize && sizeof(LOGIN_RESPONSE) == kPduHeaderSize);
static_assert(sizeof(SCSI_COMMAND) == kPduHeaderSize && sizeof(DATA_OUT) == kPduHeaderSize);
static_assert(sizeof(TARGET_PDU) == kPduHeaderSize);

constexpr size_t PaddingFor(size_t length)
{
    return AlignUp(length, kPduWordSize) - length;
}

// Sequence numbers wrap (RFC 1982).
constexpr bool IsNewer(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) > 0;
}

// Counts the number if it is the expected one. An older one, a duplicate, gives EFI_NOT_READY.
constexpr EFI_STATUS CheckStatSN(uint32_t& expected, uint32_t number)
{
    if (number != expected)
        return IsNewer(expected, number) ? EFI_NOT_READY : EFI_PROTOCOL_ERROR;
    expected++;
    return EFI_SUCCESS;
}

// For TRY: what a target must keep to.
template <typename T>
constexpr auto Expect(T condition)
{
    return Require(std::move(condition), EFI_PROTOCOL_ERROR);
}

} // namespace iscsi
