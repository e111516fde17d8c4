// ping: sends ICMP echo requests, and times the replies.
#include "base/byte_reader.h"
#include "base/list.h"
#include "network/netlib/nic.h"
#include "network/netlib/service_child.h"
#include "shell/commands/diagnostic/network/commands.h"
#include "shell/commands/diagnostic/network/ip_versions.h"
#include "shell/commands/diagnostic/network/round_trip_clock.h"
#include "shell/support/number_text.h"

namespace shell::network1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-l", OptionKindValue},
    {u"-n", OptionKindValue},
    {u"-s", OptionKindValue},
    {u"-_s", OptionKindValue},
    {u"-_ip6"},
};

struct NUMBER_OPTION {
    const char16_t* Flag;
    uint32_t Least, Most, Usual;
};

constexpr NUMBER_OPTION kCount = {u"-n", 1, 10000, 10};
constexpr NUMBER_OPTION kSize = {u"-l", 16, 32768, 16};

constexpr uint64_t kReplyPatienceMs = 5000;

// Only we read the last two, so they are in the processor's byte order.
struct ECHO_HEADER {
    uint8_t Type;
    uint8_t Code;
    uint16_t Checksum;
    uint16_t Identifier;
    uint16_t SequenceNumber;
    uint32_t TimeStamp;
};
static_assert(sizeof(ECHO_HEADER) == 12);

template <typename IP>
struct PING_PLAN {
    uint32_t SendCount;
    uint32_t DataSize;
    const char16_t* SourceText;
    const char16_t* TargetText;
    typename IP::ADDRESS Source; // all zeros until one is chosen, unless it was given
    typename IP::ADDRESS Target;
};

struct PING_STATISTICS {
    uint32_t Finished() const { return Answered + Lost; }

    void CountReply(uint64_t milliseconds)
    {
        Answered++;
        RttSum += milliseconds;
        RttMin = std::min(RttMin, milliseconds);
        RttMax = std::max(RttMax, milliseconds);
    }

    // A time is known only to within a tick.
    void PrintSummary(uint32_t tick) const
    {
        Print(Msg::Summary, Sent, Answered, 100 - Answered * 100 / Sent, RttSum);
        if (Answered == 0)
            return;
        const uint64_t average = RttSum / Answered;
        Print(Msg::RoundTrips, RttMin, RttMin + tick, RttMax, RttMax + tick, average,
              average + tick);
    }

    uint32_t Sent = 0;
    uint32_t Answered = 0;
    uint32_t Lost = 0;
    uint64_t RttSum = 0;
    uint64_t RttMin = UINT64_MAX;
    uint64_t RttMax = 0;
};

// One run. Its timer and its replies work at TPL_CALLBACK, while the command only polls.
template <typename IP>
class PING_CONTEXT {
public:
    PING_CONTEXT(const PING_PLAN<IP>& plan, typename IP::PROTOCOL* ip) : plan_(plan), ip_(ip) {}

    // Cancel is refused once the instance has lost its address, so a reset takes back every token
    // before the tokens go.
    ~PING_CONTEXT()
    {
        const RaisedTpl raised(TPL_CALLBACK);
        sendTimer_.Close();
        ip_->Configure(ip_, nullptr);
        pending_.Clear();
        replyEvent_.Close();
        if (replyToken_.Packet.RxData)
            gBootServices->SignalEvent(replyToken_.Packet.RxData->RecycleSignal);
    }

    EFI_STATUS Start(const Call& call)
    {
        TRY(clock_.Start());
        const RaisedTpl raised(TPL_CALLBACK);
        replyEvent_ = TRY(Event::OnSignal(Calling<&PING_CONTEXT::OnReply>(TPL_CALLBACK, *this)));
        TRY(StartReceive());
        sendTimer_ = TRY(Event::Timer(Calling<&PING_CONTEXT::OnSendTimer>(TPL_CALLBACK, *this)));

        const EFI_STATUS status = SendRequest();
        if (status == EFI_NOT_FOUND)
            Print(Msg::NoSources, plan_.TargetText);
        else if (status == EFI_NO_MAPPING)
            Print(Msg::NoRoute, plan_.TargetText, plan_.SourceText ? plan_.SourceText : u"");
        else if (IsError(status) && status != EFI_NOT_READY)
            call.Report(Msg::NetworkFailed, status);
        else
            return sendTimer_.SignalEvery(kTimerSecond);
        return status;
    }

    void RunToTheEnd()
    {
        while (running_ && !BreakWasRequested())
            ip_->Poll(ip_);
        running_ = false;
        if (statistics_.Sent > 0)
            statistics_.PrintSummary(clock_.TickPeriodMs());
    }

private:
    // A request outlives its answer or its time-out for as long as the driver holds its token.
    // Only the token's event tells when that ends: the status is the driver's to write meanwhile.
    struct ECHO_REQUEST_ENTRY {
        LINK_NODE Link;
        ECHO_HEADER Header;
        bool Settled = false;     // answered or given up on
        bool TokenIsBack = false; // the driver has signalled the token's event
        PoolArray<uint8_t> Message;
        Event Sent;
        typename IP::TRANSMIT_DATA Data;
        typename IP::TOKEN Token;

        void OnSent()
        {
            TokenIsBack = true;
            if (Settled)
                RequestList::Remove(*this);
        }
    };
    using RequestList = OwningList<&ECHO_REQUEST_ENTRY::Link>;

    Result<PoolPtr<ECHO_REQUEST_ENTRY>> BuildRequest() const
    {
        PoolPtr<ECHO_REQUEST_ENTRY> request = TRY(Allocated(PoolNew<ECHO_REQUEST_ENTRY>()));
        request->Message = TRY(Allocated(PoolArray<uint8_t>::Allocate(plan_.DataSize)));
        request->Sent =
            TRY(Event::OnSignal(Calling<&ECHO_REQUEST_ENTRY::OnSent>(TPL_CALLBACK, *request)));
        request->Header = {.Type = IP::kEchoRequest,
                           .SequenceNumber = static_cast<uint16_t>(statistics_.Sent + 1),
                           .TimeStamp = clock_.Ticks()};

        // What follows the header is zeros, which add nothing to the sum.
        request->Header.Checksum = IP::ChecksumOf(BytesOf(request->Header));
        WriteAt(request->Message.Span(), 0, request->Header);
        request->Data = IP::Datagram(plan_.Target, {plan_.DataSize, request->Message.Data()});
        request->Token = {request->Sent.Get(), EFI_NOT_READY, {.TxData = &request->Data}};
        return request;
    }

    EFI_STATUS SendRequest()
    {
        PoolPtr<ECHO_REQUEST_ENTRY> request = TRY(BuildRequest());
        TRY(ip_->Transmit(ip_, &request->Token));
        pending_.InsertBack(std::move(request));
        statistics_.Sent++;
        return EFI_SUCCESS;
    }

    // The driver may still hold the token. Cancel gives it back through its event, whose
    // notification runs once the priority drops; one that Cancel refuses comes back at the reset.
    void SettleRequest(ECHO_REQUEST_ENTRY& request)
    {
        request.Settled = true;
        if (request.TokenIsBack)
            pending_.Remove(request);
        else
            ip_->Cancel(ip_, &request.Token);
    }

    void OnSendTimer()
    {
        if (!running_)
            return;
        // A request that cannot be sent counts as lost, or ping would wait for ever.
        if (statistics_.Sent < plan_.SendCount && IsError(SendRequest())) {
            if (statistics_.Sent > 0)
                Print(Msg::RequestFailed, statistics_.Sent + 1);
            statistics_.Sent++;
            statistics_.Lost++;
        }
        for (ECHO_REQUEST_ENTRY& request : pending_) {
            if (!request.Settled &&
                clock_.MillisecondsSince(request.Header.TimeStamp) > kReplyPatienceMs) {
                Print(Msg::RequestTimedOut, request.Header.SequenceNumber);
                SettleRequest(request);
                statistics_.Lost++;
            }
        }
        running_ = statistics_.Finished() < plan_.SendCount;
    }

    EFI_STATUS StartReceive()
    {
        replyToken_ = {replyEvent_.Get(), EFI_NOT_READY};
        const EFI_STATUS status = ip_->Receive(ip_, &replyToken_);
        if (IsError(status))
            Print(Msg::ReceiveFailed, status);
        return status;
    }

    ECHO_REQUEST_ENTRY* MatchReply(const typename IP::RECEIVE_DATA& packet) const
    {
        const bool isFromTarget =
            IP::IsMulticast(plan_.Target) || packet.Header->SourceAddress == plan_.Target;
        if (!isFromTarget || !IP::IsIcmp(*packet.Header) || packet.DataLength != plan_.DataSize)
            return nullptr;
        const EFI_FRAGMENT_DATA& first = packet.FragmentTable[0];
        const auto reply = ReadAt<ECHO_HEADER>(BytesAt(first.FragmentBuffer, first.FragmentLength));
        if (!reply || reply->Type != IP::kEchoReply || reply->Code != 0)
            return nullptr;
        return pending_.Find([&reply](const ECHO_REQUEST_ENTRY& request) {
            return !request.Settled && request.Header.SequenceNumber == reply->SequenceNumber &&
                   request.Header.TimeStamp == reply->TimeStamp;
        });
    }

    void CountIfReply(const typename IP::RECEIVE_DATA& packet)
    {
        ECHO_REQUEST_ENTRY* request = MatchReply(packet);
        if (!request)
            return;
        const uint64_t time = clock_.MillisecondsSince(request->Header.TimeStamp);
        statistics_.CountReply(time);
        Print(Msg::Reply, packet.DataLength, plan_.TargetText, request->Header.SequenceNumber,
              IP::HopsLeft(*packet.Header), time, time + clock_.TickPeriodMs());
        SettleRequest(*request);
    }

    void OnReply()
    {
        if (const auto* packet = std::exchange(replyToken_.Packet.RxData, nullptr)) {
            if (running_ && !IsError(replyToken_.Status))
                CountIfReply(*packet);
            gBootServices->SignalEvent(packet->RecycleSignal);
        }
        running_ = running_ && statistics_.Finished() < plan_.SendCount && !IsError(StartReceive());
    }

    const PING_PLAN<IP>& plan_;
    typename IP::PROTOCOL* ip_;
    volatile bool running_ = true;
    PING_STATISTICS statistics_;
    RoundTripClock clock_;
    Event sendTimer_;
    Event replyEvent_;
    typename IP::TOKEN replyToken_ = {};
    RequestList pending_; // and those settled whose tokens are not back yet
};

bool HasLink(EFI_HANDLE interface)
{
    return DetectMediaStateTimed(interface, 0).ValueOr(MEDIA_STATE::Absent) == MEDIA_STATE::Present;
}

// Also settles the source, where none was given.
template <typename IP>
Result<EFI_HANDLE> ChooseInterface(const Call& call, PING_PLAN<IP>& plan)
{
    using ADDRESS = typename IP::ADDRESS;
    const bool anySource = plan.Source == ADDRESS{};
    if (anySource && IP::IsLinkLocal(plan.Target)) {
        Print(Msg::NeedsSource);
        return EFI_INVALID_PARAMETER;
    }
    const auto suits = [&](const ADDRESS& own) {
        return anySource ? own != ADDRESS{} && !IP::IsLinkLocal(own) : own == plan.Source;
    };

    for (EFI_HANDLE interface : HandlesWith(IP::PROTOCOL::kServiceBindingGuid)) {
        auto* config = ProtocolOn<typename IP::CONFIG>(interface);
        if (!config || (anySource && !HasLink(interface)))
            continue;
        const auto info = ReadRecord<typename IP::INTERFACE_INFO>(config, IP::kInterfaceInfo);
        if (info.Status() == EFI_NOT_STARTED)
            continue;
        if (!info) {
            Print(Msg::GetDataFailed, info.Status());
            return info.Status();
        }
        if (const std::optional<ADDRESS> source = IP::FindAddress(**info, suits)) {
            plan.Source = *source;
            return interface;
        }
    }
    return call.Fail(EFI_NOT_FOUND, Msg::NoInterface);
}

template <typename IP>
EFI_STATUS PingRun(const Call& call, PING_PLAN<IP> plan)
{
    EFI_HANDLE interface = TRY(ChooseInterface(call, plan));
    const auto ip = TRY(ServiceChild<typename IP::PROTOCOL>::Temporary(interface));
    const auto config = IP::ConfigFor(plan.Source, plan.Target);
    if (const EFI_STATUS status = ip->Configure(ip.Get(), &config); IsError(status)) {
        Print(Msg::ConfigureFailed, status);
        return status;
    }

    Print(Msg::PingStart, plan.TargetText, plan.DataSize);
    PING_CONTEXT<IP> context(plan, ip.Get());
    TRY(context.Start(call));
    context.RunToTheEnd();
    return EFI_SUCCESS;
}

Result<uint32_t> ReadNumber(const Call& call, const NUMBER_OPTION& option)
{
    const char16_t* text = call.FlagValue(option.Flag);
    const uint64_t value = text ? NumberFromText(text) : option.Usual;
    if (value < option.Least || value > option.Most)
        return call.InvalidArgument(text);
    return static_cast<uint32_t>(value);
}

template <typename IP>
Result<typename IP::ADDRESS> ReadAddress(const Call& call, const char16_t* text)
{
    const auto address = IP::Parse(text);
    return address ? address : call.InvalidArgument(text);
}

template <typename IP>
EFI_STATUS PingOver(const Call& call)
{
    PING_PLAN<IP> plan = {};
    plan.SendCount = TRY(ReadNumber(call, kCount));
    plan.DataSize = TRY(ReadNumber(call, kSize));
    plan.SourceText = call.FlagValue(call.FlagValue(u"-s") ? u"-s" : u"-_s");
    if (plan.SourceText)
        plan.Source = TRY(ReadAddress<IP>(call, plan.SourceText));
    TRY(call.ExpectOperands(1, 1));
    plan.TargetText = call.Operand(0);
    plan.Target = TRY(ReadAddress<IP>(call, plan.TargetText));
    return IsError(PingRun(call, plan)) ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

EFI_STATUS Ping(const Call& call)
{
    return call.FlagPresent(u"-_ip6") ? PingOver<PING_IPV6>(call) : PingOver<PING_IPV4>(call);
}

} // namespace

const COMMAND kPing = {
    .Name = u"ping",
    .Help = Msg::PingHelp,
    .Options = kOptions,
    .Run = Ping,
};

} // namespace shell::network1
