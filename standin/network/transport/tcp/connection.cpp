#include "standin/network/transport/tcp/connection.h"

namespace standin::transport {

constexpr uint8_t kWindowShift = 4;
static_assert(Receiver::kSize >> kWindowShift <= UINT16_MAX);

// Within one run of arrivals; its end is always acknowledged.
constexpr uint32_t kMostUnacknowledged = 64 * kKiB;

// There is no clock to measure round trips with. The time-out doubles whenever it runs out, and
// creeps back while it does not.
constexpr uint32_t kHandshakeTimeout = kSecond;
constexpr uint32_t kShortestTimeout = 250;
constexpr uint32_t kLongestTimeout = 30 * kSecond;
constexpr uint32_t kTimeoutDecayDivisor = 4;

// A lost last segment draws no duplicate acknowledgements, so it is sent once more well before the
// time-out (RFC 8985). Without round trips to go by, the probe waits what a peer on the same
// network takes to answer even when busy; one that comes too soon costs the peer a duplicate.
constexpr uint32_t kProbeTimeout = 20;

void Connection::Use(PoolPtr<Channel> channel)
{
    Abort();
    channel_ = std::move(channel);
    failure_ = EFI_NOT_STARTED;
    receiver_.Start({});
}

EFI_STATUS Connection::Connect(SEQUENCE initial, PATIENCE patience)
{
    TRY(receiver_.Allocate());
    TRY(sender_.Allocate());
    receiver_.Start({});
    initial_ = initial;
    patience_ = patience;
    const EFI_STATUS status = SendSyn();
    TRY(status == EFI_NOT_FOUND ? EFI_NETWORK_UNREACHABLE : status);

    state_ = TcpStateSynSent;
    timeout_ = std::min(kHandshakeTimeout, patience_.ConnectTime);
    AwaitHandshake();
    return EFI_SUCCESS;
}

EFI_STATUS Connection::ReadStatus() const
{
    if (HasUnread())
        return EFI_SUCCESS;
    if (state_ == TcpStateCloseWait)
        return EFI_CONNECTION_FIN;
    return state_ == TcpStateClosed ? failure_ : EFI_SUCCESS;
}

void Connection::Deliver()
{
    receiver_.Deliver(client_);
    const SEQUENCE worthTelling = windowEnd_ + LargestWindow() / 4;
    if (state_ == TcpStateEstablished && Expected() + Window() >= worthTelling)
        SendAcknowledgement();
}

void Connection::Flush()
{
    if (!IsOpen())
        return;
    while (const std::optional<RANGE> range = sender_.TakeSegment())
        SendData(*range);
    if (owesAcknowledgement_)
        SendAcknowledgement();
    // An alarm set for the acknowledgement keeps its time. One set to repeat ours gives way: the
    // data carries it.
    const bool isAwaiting = alarm_.Kind != ALARM_KIND::None && alarm_.Kind != ALARM_KIND::Repeat;
    if (!sender_.IsIdle() && !isAwaiting)
        AwaitAcknowledgement();
    if (std::exchange(hasReceived_, false) && sender_.IsIdle())
        AwaitMoreData();
}

void Connection::OnArrival(Bytes bytes)
{
    const std::optional<SEGMENT> segment = ParseSegment(bytes);
    if (!segment || state_ == TcpStateClosed)
        return;
    if (state_ == TcpStateSynSent)
        return AnswerHandshake(*segment);
    if (segment->Flags & kReset)
        return AnswerReset(*segment);

    // A repeated SYN, a keep-alive probe, or something stale: say where we stand.
    const bool isInWindow =
        segment->Sequence + segment->Data.size() - Expected() <= Window() + segment->Data.size();
    if ((segment->Flags & kSyn) || !isInWindow)
        return SendAcknowledgement();

    if (segment->Flags & kAck) {
        TakeAcknowledgement(*segment);
        TakeData(*segment);
    }
}

void Connection::AnswerHandshake(const SEGMENT& segment)
{
    if (!(segment.Flags & kAck))
        return;
    if (segment.Acknowledged != initial_ + 1) {
        // The peer remembers a connection of these ports from before a restart.
        if (!(segment.Flags & kReset))
            Send({.Sequence = segment.Acknowledged, .Flags = kReset});
    } else if (segment.Flags & kReset) {
        End(EFI_CONNECTION_REFUSED);
    } else if (segment.Flags & kSyn) {
        Establish(segment);
    }
}

void Connection::Establish(const SEGMENT& segment)
{
    peer_ = ParseSynOptions(segment.Options);
    const size_t fitting = channel_->Capacity() - sizeof(TCP_HEADER);
    sender_.Start(initial_ + 1, std::min<size_t>(peer_.SegmentSize, fitting), segment.Window);
    receiver_.Start(segment.Sequence + 1);
    state_ = TcpStateEstablished;
    timeout_ = kShortestTimeout;
    timeouts_ = 0;
    alarm_ = {};
    hasProbed_ = false;
    SendAcknowledgement();
}

// A reset that is only near the mark is challenged (RFC 5961); a real peer then hits it.
void Connection::AnswerReset(const SEGMENT& segment)
{
    if (segment.Sequence == Expected()) {
        state_ = TcpStateClosed;
        failure_ = EFI_CONNECTION_RESET;
    } else if (segment.Sequence - Expected() < Window()) {
        SendAcknowledgement();
    }
}

void Connection::TakeAcknowledgement(const SEGMENT& segment)
{
    if (sender_.OnAcknowledgement(segment, peer_.WindowShift.value_or(0))) {
        timeout_ = std::max(timeout_ - timeout_ / kTimeoutDecayDivisor, kShortestTimeout);
        timeouts_ = 0;
        alarm_ = {};
        hasProbed_ = false;
    } else if (sender_.IsPeerFull()) {
        timeouts_ = 0;
    }
}

void Connection::TakeData(const SEGMENT& segment)
{
    const bool isLast = segment.Flags & kFin;
    if (segment.Data.empty() && !isLast)
        return;
    owesAcknowledgement_ = true;
    hasReceived_ = true;
    if (state_ != TcpStateEstablished)
        return;

    const size_t islands = receiver_.Islands().size();
    const bool isNext = segment.Sequence == receiver_.Next();
    receiver_.Accept(segment.Sequence, segment.Data, client_);
    if (isLast && segment.Sequence + segment.Data.size() == receiver_.Next())
        state_ = TcpStateCloseWait;

    // The peer learns of a loss, and of its repair, from prompt acknowledgements (RFC 5681). One
    // that takes SACK learns as much from those where the islands change: a segment that only
    // lengthens one is acknowledged with the rest of its batch. With a few percent lost there is
    // nearly always a gap, and an acknowledgement for each segment would cost more than its data.
    const bool isRepair = isNext && islands > 0;
    const bool isPrompt = peer_.TakesSack ? isRepair || receiver_.Islands().size() != islands
                                          : !isNext || islands > 0;
    if (isPrompt || receiver_.Next() - acknowledged_ >= kMostUnacknowledged)
        SendAcknowledgement();
}

void Connection::OnAlarm()
{
    // An alarm that is no longer wanted is left to ring, which is cheaper than cancelling it.
    const TCP_ALARM alarm = std::exchange(alarm_, {});
    if (state_ == TcpStateClosed)
        return;

    switch (alarm.Kind) {
    case ALARM_KIND::None:
        return;
    case ALARM_KIND::Handshake:
        return RepeatHandshake(alarm.Wait);
    case ALARM_KIND::Retransmission:
        return Retransmit();
    case ALARM_KIND::TailProbe:
        return ProbeTail();
    case ALARM_KIND::Repeat:
        return SendAcknowledgement();
    }
}

void Connection::OnLull()
{
    client_.OnProgress();
    Flush();
}

// The time to connect is spent by the waits that went unanswered.
void Connection::RepeatHandshake(uint32_t waited)
{
    patience_.ConnectTime -= waited;
    if (patience_.ConnectTime == 0)
        return End(EFI_TIMEOUT);
    timeout_ = std::min({2 * timeout_, kLongestTimeout, patience_.ConnectTime});
    SendSyn();
    AwaitHandshake();
}

void Connection::ProbeTail()
{
    hasProbed_ = true;
    SendData(sender_.Tail());
    AwaitAcknowledgement();
}

// The next alarm is set once the lull has sent what is due again.
void Connection::Retransmit()
{
    if (++timeouts_ > patience_.Retransmissions)
        return End(EFI_TIMEOUT);
    timeout_ = std::min(2 * timeout_, kLongestTimeout);
    sender_.OnTimeout();
}

EFI_STATUS Connection::SendSyn()
{
    uint8_t options[kMostOptionBytes];
    const auto segmentSize = static_cast<uint16_t>(channel_->Capacity() - sizeof(TCP_HEADER));
    return Send({.Sequence = initial_,
                 .Flags = kSyn,
                 .Window = UINT16_MAX,
                 .Options = WriteSynOptions(options, segmentSize, kWindowShift)});
}

void Connection::SendData(RANGE range)
{
    const auto [first, second] = sender_.DataOf(range);
    SEGMENT segment = Acknowledging(range.Begin);
    segment.Flags |= sender_.EndsData(range) ? kPush : 0;
    segment.Data = first;
    Send(segment, second);
}

void Connection::SendAcknowledgement()
{
    uint8_t options[kMostOptionBytes];
    SEGMENT segment = Acknowledging(sender_.Highest());
    if (peer_.TakesSack)
        segment.Options = WriteSackOption(options, receiver_.Islands());
    Send(segment);
}

SEGMENT Connection::Acknowledging(SEQUENCE sequence)
{
    acknowledged_ = Expected();
    windowEnd_ = acknowledged_ + Window();
    owesAcknowledgement_ = false;
    const auto window = static_cast<uint16_t>(Window() >> (peer_.WindowShift ? kWindowShift : 0));
    return {.Sequence = sequence, .Acknowledged = acknowledged_, .Flags = kAck, .Window = window};
}

// A segment that cannot be sent is as good as lost on the way.
EFI_STATUS Connection::Send(const SEGMENT& segment, Bytes moreData)
{
    return channel_->Send({BytesOf(HeaderOf(segment)), segment.Options, segment.Data, moreData});
}

// The peer's FIN takes up a number.
SEQUENCE Connection::Expected() const
{
    return receiver_.Next() + (state_ == TcpStateCloseWait ? 1 : 0);
}

uint32_t Connection::Window() const
{
    return std::min(receiver_.Room(), LargestWindow());
}

uint32_t Connection::LargestWindow() const
{
    return peer_.WindowShift ? Receiver::kSize : UINT16_MAX;
}

// Replaces the alarm that was set, if any.
void Connection::SetAlarm(TCP_ALARM alarm)
{
    channel_->SetAlarm(alarm.Wait);
    alarm_ = alarm;
}

void Connection::AwaitHandshake()
{
    SetAlarm({.Kind = ALARM_KIND::Handshake, .Wait = timeout_});
}

// One probe for each tail, and none during a recovery from loss (RFC 8985).
void Connection::AwaitAcknowledgement()
{
    if (!hasProbed_ && !sender_.IsRecovering() && sender_.IsAtTail())
        SetAlarm({.Kind = ALARM_KIND::TailProbe, .Wait = std::min(kProbeTimeout, timeout_)});
    else
        SetAlarm({.Kind = ALARM_KIND::Retransmission, .Wait = timeout_});
}

// The peer may have sent all that its window allows, and lost the acknowledgement of the lot; then
// only its time-out would end the silence, and it takes no probe while it recovers from a loss.
// Saying it again after a pause, like a probe, costs a duplicate at most.
void Connection::AwaitMoreData()
{
    SetAlarm({.Kind = ALARM_KIND::Repeat, .Wait = kProbeTimeout});
}

void Connection::End(EFI_STATUS reason)
{
    if (state_ == TcpStateClosed)
        return;
    if (IsOpen()) {
        SEGMENT segment = Acknowledging(sender_.Highest());
        segment.Flags |= kReset;
        Send(segment);
    }
    state_ = TcpStateClosed;
    failure_ = reason;
}

} // namespace standin::transport
