#include "network/iscsi/session/task.h"

#include "base/byte_reader.h"
#include "base/scope.h"

namespace iscsi {
namespace {

// A target gets so many times the caller's time-out for each step.
constexpr uint64_t kTimeoutFactor = 4;

constexpr size_t kLongestAhs = 2 * sizeof(AHS_START) + sizeof(Be32) + UINT8_MAX;

void WriteAhs(ByteWriter& header, AHS_START::TYPE type, Bytes contents)
{
    header.Write(AHS_START{contents.size() + sizeof(AHS_START::Reserved), type}).Write(contents);
    while (PaddingFor(header.Offset()) != 0)
        header.Write(uint8_t{0});
}

// Corrects a length by what the target says was left over or missing.
EFI_STATUS ApplyResidual(uint32_t& length, uint32_t residual, bool overflow, bool underflow)
{
    TRY(Expect(!underflow || (!overflow && residual <= length)));
    if (underflow)
        length -= residual;
    if (overflow)
        length = SafeUint32Add(length, residual).ValueOr(UINT32_MAX);
    return overflow ? EFI_BAD_BUFFER_SIZE : EFI_SUCCESS;
}

class ISCSI_TCB {
public:
    ISCSI_TCB(ISCSI_SESSION& session, SCSI_REQUEST& request, const LUN& lun);

    EFI_STATUS SendCommand();
    EFI_STATUS AwaitStatus();

private:
    bool Reads() const { return request_.DataDirection != EFI_EXT_SCSI_DATA_DIRECTION_WRITE; }
    bool Writes() const { return request_.DataDirection != EFI_EXT_SCSI_DATA_DIRECTION_READ; }

    EFI_STATUS SendCommandPdu(Bytes immediateData, bool dataFollows);
    EFI_STATUS SendDataOutSequence(uint32_t transferTag, size_t offset, size_t length);
    EFI_STATUS RestartClock();
    EFI_STATUS NoteProgress(size_t bytes);
    EFI_STATUS ProcessPdu(const RECEIVED_PDU& pdu);
    EFI_STATUS ProcessDataIn(const TARGET_PDU& pdu);
    EFI_STATUS ProcessR2T(const TARGET_PDU& pdu);
    EFI_STATUS ProcessScsiResponse(const TARGET_PDU& pdu, Bytes data);
    EFI_STATUS ProcessNopIn(const TARGET_PDU& pdu);
    void CopySenseData(Bytes data);

    SESSION_STATE& session_;
    ISCSI_CONNECTION& connection_;
    SCSI_REQUEST& request_;
    const LUN lun_;
    const MutableBytes in_;
    const Bytes out_;
    const uint32_t tag_;
    uint32_t expDataSN_ = 0; // counts Data-In and R2T together
    uint64_t bytesMoved_ = 0;
    bool statusReceived_ = false;
};

ISCSI_TCB::ISCSI_TCB(ISCSI_SESSION& session, SCSI_REQUEST& request, const LUN& lun)
    : session_(session.State),
      connection_(*session.Connection),
      request_(request),
      lun_(lun),
      in_(MutableBytesAt(request.InDataBuffer, Reads() ? request.InTransferLength : 0)),
      out_(BytesAt(request.OutDataBuffer, Writes() ? request.OutTransferLength : 0)),
      tag_(session_.InitiatorTaskTag++)
{}

EFI_STATUS ISCSI_TCB::SendCommandPdu(Bytes immediateData, bool dataFollows)
{
    const uint8_t flags = (dataFollows ? 0 : kFinal) | (Reads() ? SCSI_COMMAND::Read : 0) |
                          (Writes() ? SCSI_COMMAND::Write : 0) | SCSI_COMMAND::SimpleTask;
    SCSI_COMMAND command = {
        .Start = {.Opcode = kScsiCommand,
                  .Flags = flags,
                  .DataSegmentLength = immediateData.size()},
        .Lun = lun_,
        .InitiatorTaskTag = tag_,
        .ExpectedLength = Writes() ? out_.size() : in_.size(),
        .CmdSN = session_.CmdSN++,
        .ExpStatSN = connection_.ExpStatSN,
    };
    const Bytes cdb = BytesAt(request_.Cdb, request_.CdbLength);
    const Bytes restOfCdb = cdb.subspan(CopyBytes(command.Cdb, cdb));

    uint8_t buffer[kPduHeaderSize + kLongestAhs];
    ByteWriter header(buffer);
    header.Write(command);
    if (Reads() && Writes())
        WriteAhs(header, AHS_START::BidirectionalReadLength, BytesOf(Be32(in_.size())));
    if (!restOfCdb.empty())
        WriteAhs(header, AHS_START::ExtendedCdb, restOfCdb);
    OverlayAt<PDU_START>(buffer)->TotalAhsLength =
        (header.Offset() - kPduHeaderSize) / kPduWordSize;
    return connection_.SendPdu(header.Written(), immediateData);
}

EFI_STATUS ISCSI_TCB::SendDataOutSequence(uint32_t transferTag, size_t offset, size_t length)
{
    for (uint32_t number = 0; length > 0; number++) {
        const size_t size = std::min<size_t>(length, session_.TargetMaxRecvDataSegmentLength);
        const DATA_OUT header = {
            .Start = {.Opcode = kDataOut,
                      .Flags = size == length ? kFinal : uint8_t{0},
                      .DataSegmentLength = size},
            .Lun = transferTag == kNoTag ? LUN{} : lun_,
            .InitiatorTaskTag = tag_,
            .TargetTransferTag = transferTag,
            .ExpStatSN = connection_.ExpStatSN,
            .DataSN = number,
            .BufferOffset = offset,
        };
        TRY(connection_.SendPdu(BytesOf(header), out_.subspan(offset, size)));
        offset += size;
        length -= size;
    }
    return EFI_SUCCESS;
}

// The first burst is all that goes unasked: in the command itself, and in PDUs behind it.
EFI_STATUS ISCSI_TCB::SendCommand()
{
    const size_t burst = std::min<size_t>(out_.size(), session_.FirstBurstLength);
    const size_t immediate = session_.ImmediateData
                                 ? std::min<size_t>(burst, session_.TargetMaxRecvDataSegmentLength)
                                 : 0;
    const size_t unsolicited = session_.InitialR2T ? 0 : burst - immediate;
    TRY(SendCommandPdu(out_.first(immediate), unsolicited > 0));
    return SendDataOutSequence(kNoTag, immediate, unsolicited);
}

EFI_STATUS ISCSI_TCB::RestartClock()
{
    return connection_.LimitWaiting(
        CheckedMultiply(request_.Timeout, kTimeoutFactor).value_or(UINT64_MAX));
}

// Only data buys a target more time: with pings or repeats it could hold us for ever.
EFI_STATUS ISCSI_TCB::NoteProgress(size_t bytes)
{
    bytesMoved_ += bytes;
    return bytes > 0 && bytesMoved_ <= in_.size() + out_.size() ? RestartClock() : EFI_SUCCESS;
}

EFI_STATUS ISCSI_TCB::ProcessDataIn(const TARGET_PDU& pdu)
{
    TRY(CheckStatSN(expDataSN_, pdu.DataSN));
    TRY(Expect(pdu.InitiatorTaskTag == tag_));
    session_.UpdateCmdSnWindow(pdu.Numbers);
    const uint8_t flags = pdu.Start.Flags;
    if (!(flags & kHasStatus))
        return NoteProgress(pdu.Start.DataSegmentLength);

    TRY(Expect((flags & kFinal) != 0));
    TRY(CheckStatSN(connection_.ExpStatSN, pdu.Numbers.StatSN));
    statusReceived_ = true;
    request_.HostAdapterStatus = EFI_EXT_SCSI_STATUS_HOST_ADAPTER_OK;
    request_.TargetStatus = pdu.Start.Status;
    request_.SenseDataLength = 0;
    return ApplyResidual(request_.InTransferLength, pdu.ResidualCount, flags & kOverflow,
                         flags & kUnderflow);
}

EFI_STATUS ISCSI_TCB::ProcessR2T(const TARGET_PDU& pdu)
{
    TRY(Expect(pdu.InitiatorTaskTag == tag_ && pdu.Numbers.StatSN == connection_.ExpStatSN));
    TRY(CheckStatSN(expDataSN_, pdu.DataSN));
    const uint32_t length = pdu.DesiredLength;
    TRY(Expect(length > 0 && length <= session_.MaxBurstLength &&
               FitsWithin(pdu.BufferOffset, length, out_.size())));
    TRY(SendDataOutSequence(pdu.TargetTransferTag, pdu.BufferOffset, length));
    return NoteProgress(length);
}

// The sense data has its length before it, which may promise more than came.
void ISCSI_TCB::CopySenseData(Bytes data)
{
    ByteReader reader(data);
    const size_t promised = reader.Read<Be16>().value_or(0);
    const MutableBytes room =
        MutableBytesAt(request_.SenseData, request_.SenseData ? request_.SenseDataLength : 0);
    request_.SenseDataLength =
        CopyBytes(room, reader.Rest().first(std::min(promised, reader.Remaining())));
}

EFI_STATUS ISCSI_TCB::ProcessScsiResponse(const TARGET_PDU& pdu, Bytes data)
{
    TRY(Expect(pdu.InitiatorTaskTag == tag_));
    TRY(CheckStatSN(connection_.ExpStatSN, pdu.Numbers.StatSN));
    session_.UpdateCmdSnWindow(pdu.Numbers);
    statusReceived_ = true;
    request_.HostAdapterStatus = pdu.Start.Response;
    if (pdu.Start.Response != 0)
        return EFI_SUCCESS;

    request_.TargetStatus = pdu.Start.Status;
    CopySenseData(data);
    const uint8_t flags = pdu.Start.Flags;
    const EFI_STATUS read = ApplyResidual(request_.InTransferLength, pdu.ReadResidualCount,
                                          flags & kReadOverflow, flags & kReadUnderflow);
    const EFI_STATUS main =
        ApplyResidual(Writes() ? request_.OutTransferLength : request_.InTransferLength,
                      pdu.ResidualCount, flags & kOverflow, flags & kUnderflow);
    return read == EFI_PROTOCOL_ERROR || !IsError(main) ? read : main;
}

// A ping gets no reply.
EFI_STATUS ISCSI_TCB::ProcessNopIn(const TARGET_PDU& pdu)
{
    if (pdu.InitiatorTaskTag == kNoTag)
        TRY(Expect(pdu.Numbers.StatSN == connection_.ExpStatSN));
    else
        TRY(CheckStatSN(connection_.ExpStatSN, pdu.Numbers.StatSN));
    session_.UpdateCmdSnWindow(pdu.Numbers);
    return EFI_SUCCESS;
}

EFI_STATUS ISCSI_TCB::ProcessPdu(const RECEIVED_PDU& pdu)
{
    switch (const OPCODE opcode = pdu.Header.Opcode()) {
    case kDataIn:
        return ProcessDataIn(pdu.Header);
    case kReadyToTransfer:
        return ProcessR2T(pdu.Header);
    case kScsiResponse:
        return ProcessScsiResponse(pdu.Header, pdu.Data.Span());
    case kNopIn:
        return ProcessNopIn(pdu.Header);
    default:
        return Expect(opcode >= kFirstVendorOpcode && opcode <= kLastVendorOpcode);
    }
}

EFI_STATUS ISCSI_TCB::AwaitStatus()
{
    TRY(RestartClock());
    const Deferred stopClock([this] { connection_.LimitWaiting(0); });
    while (!statusReceived_) {
        const RECEIVED_PDU pdu = TRY(connection_.ReceivePdu(in_));
        TRY(ProcessPdu(pdu));
    }
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS ExecuteScsiCommand(ISCSI_SESSION& session, SCSI_REQUEST& request, const LUN& lun)
{
    TRY(Require(session.Connection != nullptr, EFI_DEVICE_ERROR));
    TRY(Require(!IsNewer(session.State.CmdSN, session.State.MaxCmdSN), EFI_NOT_READY));
    ISCSI_TCB task(session, request, lun);
    TRY(task.SendCommand());
    return task.AwaitStatus();
}

} // namespace iscsi
