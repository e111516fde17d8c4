/*
 * Drives the login as a loop of one request and one response per round. AddKeys picks the text for
 * the current stage; ProcessLoginResponse checks the answer, gathers its text and, once that is
 * complete, has it handled by CHAP or the operational parameters. The stage moves only when a
 * response grants the transit that the last request asked for. A redirection ends the login early,
 * with the new portal left in the session.
 */
#include "network/iscsi/session/login.h"

#include "network/iscsi/session/chap.h"
#include "network/iscsi/settings/conversions.h"

namespace iscsi {
namespace {

// Far beyond what any target needs, but a silent or endless one must not hold up the boot.
constexpr uint64_t kResponseTimeout = 30 * kTimerSecond;
constexpr size_t kMostRounds = 64;
constexpr size_t kLongestResponse = 64 * kKiB;

// "host", "host:port" or "host:port,group", where the host is a name, an address or "[address]".
Result<PORTAL> ParseTargetAddress(NarrowView text, IP_MODE mode)
{
    const bool bracketed = text.starts_with('[');
    const size_t hostEnd =
        bracketed ? text.find(']') : std::min(text.find_first_of(":,"), text.size());
    // A missing ']' gives npos, which fails the upper bound. The lower bound makes sure that
    // host[0] exists below when there are no brackets.
    TRY(Expect(hostEnd > 0 && hostEnd < kHostNameSize));
    const NarrowView host = bracketed ? text.substr(1, hostEnd - 1) : text.substr(0, hostEnd);
    text.remove_prefix(bracketed ? hostEnd + 1 : hostEnd);

    PORTAL portal = {.Port = kWellKnownPort};
    if (!text.empty()) {
        TRY(Expect(text.starts_with(':')));
        // Of "[fe80::1]:3260,1" the text left here is ":3260,1"; the group is cut off and port
        // 3260 remains.
        portal.Port = TRY(TextToPort(TakeField(text, ',').substr(1)));
    }
    if (bracketed || CharIsDecimalDigit(host[0]))
        portal.Address = TRY(TextToIpByMode(host, mode));
    else
        StoreText(portal.HostName, host);
    return portal;
}

class Login {
public:
    Login(ISCSI_SESSION& session, ISCSI_CONNECTION& connection)
        : session_(session), state_(session.State), connection_(connection), chap_(session.Attempt)
    {}

    EFI_STATUS Run();

private:
    bool Authenticates() const
    {
        return session_.Attempt.AuthenticationType != kAuthenticationOmitted;
    }
    LOGIN_STAGE NextStage() const
    {
        return stage_ == kSecurityStage ? kOperationalStage : kFullFeaturePhase;
    }

    Result<bool> AddKeys(NarrowString& keys);
    EFI_STATUS SendLoginRequest();
    EFI_STATUS ProcessLoginResponse(const LOGIN_RESPONSE& response, Bytes text);
    EFI_STATUS ProcessRedirection(Bytes text);
    EFI_STATUS CheckHeader(const LOGIN_RESPONSE& response) const;
    EFI_STATUS TakeNumbers(const TARGET_NUMBERS& numbers);
    EFI_STATUS ProcessQueuedText();

    ISCSI_SESSION& session_;
    SESSION_STATE& state_;
    ISCSI_CONNECTION& connection_;
    ChapExchange chap_;
    LOGIN_STAGE stage_ = kSecurityStage;
    bool transitRequested_ = false;
    bool partialResponse_ = false;
    Array<uint8_t> queuedText_;
};

// True when the request is to ask for the next stage. An empty one fetches the rest of a response.
Result<bool> Login::AddKeys(NarrowString& keys)
{
    if (partialResponse_)
        return false;
    if (stage_ == kSecurityStage)
        return Authenticates() ? chap_.AddChapKeys(keys) : false;
    // Once the offer has been answered it is not repeated, and later requests of this stage only
    // ask for the transit.
    if (!state_.ParamNegotiated)
        state_.AddOperationalKeys(keys);
    return true;
}

EFI_STATUS Login::SendLoginRequest()
{
    NarrowString keys;
    transitRequested_ = TRY(AddKeys(keys));
    // Adding a key returns no error; a failure leaves `keys` missing, and this one check catches
    // it.
    TRY(Allocated(static_cast<bool>(keys)));

    // A request to leave the operational stage has 0x80 | 1 << 2 | 3 = 0x87.
    const uint8_t flags =
        (transitRequested_ ? kTransit : 0) | stage_ << kCurrentStageShift | NextStage();
    const LOGIN_REQUEST request = {
        .Start = {.Opcode = kImmediate | kLoginRequest,
                  .Flags = flags,
                  .DataSegmentLength = keys.Length()},
        .Isid = session_.Attempt.Isid,
        .Tsih = state_.Tsih,
        .InitiatorTaskTag = state_.InitiatorTaskTag,
        .Cid = connection_.Cid,
        .CmdSN = state_.CmdSN,
        .ExpStatSN = connection_.ExpStatSN,
    };
    return connection_.SendPdu(BytesOf(request), BytesOf(keys.View()));
}

EFI_STATUS Login::ProcessRedirection(Bytes text)
{
    TRY(Expect(!text.empty()));
    KeyValueList answers = TRY(KeyValueList::Parse(text));
    while (const std::optional<NarrowView> address = answers.TakeKeyValue("TargetAddress")) {
        // An address that does not parse is skipped, and the first that does is taken. Each pass
        // removes a pair, so the loop ends.
        if (auto portal = ParseTargetAddress(*address, session_.Attempt.UsesIpv6() ? kIp6 : kIp4)) {
            session_.Redirection = *portal;
            return EFI_MEDIA_CHANGED;
        }
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS Login::CheckHeader(const LOGIN_RESPONSE& response) const
{
    const uint8_t flags = response.Start.Flags;
    // A target may grant a transit only if it was asked for, only with its text complete, and only
    // to the stage that the request named.
    if (flags & kTransit)
        TRY(Expect(transitRequested_ && !(flags & kContinue) &&
                   (flags & kNextStageMask) == NextStage()));
    return Expect(response.StatusClass == LOGIN_RESPONSE::Success &&
                  (flags & kCurrentStageMask) >> kCurrentStageShift == stage_ &&
                  response.Isid == session_.Attempt.Isid &&
                  response.InitiatorTaskTag == state_.InitiatorTaskTag);
}

// The first response sets the numbers, and the others must follow them.
EFI_STATUS Login::TakeNumbers(const TARGET_NUMBERS& numbers)
{
    if (stage_ != kSecurityStage || chap_.HasBegun()) {
        TRY(CheckStatSN(connection_.ExpStatSN, numbers.StatSN));
        state_.UpdateCmdSnWindow(numbers);
        return EFI_SUCCESS;
    }
    // In a new session the target must expect our own CmdSN; a session that was logged in before
    // may find it at another number.
    TRY(Expect(session_.WasLoggedIn() || numbers.ExpCmdSN == state_.CmdSN));
    connection_.ExpStatSN = numbers.StatSN + 1;
    state_.ExpCmdSN = numbers.ExpCmdSN;
    state_.MaxCmdSN = numbers.MaxCmdSN;
    return EFI_SUCCESS;
}

EFI_STATUS Login::ProcessQueuedText()
{
    // The answers point into this text, so it must live until the method returns. The move also
    // has to empty the queue, or the next response would be added to this one.
    const Array<uint8_t> text = std::move(queuedText_);
    KeyValueList answers = TRY(KeyValueList::Parse(text.Span()));
    if (stage_ == kOperationalStage)
        return state_.ProcessOperationalResponse(answers);
    return Authenticates() ? chap_.ProcessChapResponse(answers) : EFI_SUCCESS;
}

EFI_STATUS Login::ProcessLoginResponse(const LOGIN_RESPONSE& response, Bytes text)
{
    // Comes before CheckHeader, which accepts no status class but success.
    if (response.StatusClass == LOGIN_RESPONSE::Redirection)
        return ProcessRedirection(text);
    TRY(CheckHeader(response));
    TRY(TakeNumbers(response.Numbers));

    // The limit is on the sum of the parts, so a target that keeps continuing its response can't
    // make the queue grow without end.
    TRY(Expect(queuedText_.Size() + text.size() <= kLongestResponse));
    TRY(Allocated(queuedText_.AppendAll(text)));
    partialResponse_ = response.Start.Flags & kContinue;
    if (partialResponse_)
        return EFI_SUCCESS;
    TRY(ProcessQueuedText());

    if (response.Start.Flags & kTransit)
        stage_ = NextStage();
    if (stage_ == kFullFeaturePhase) {
        state_.Tsih = response.Tsih;
        state_.TargetPortalGroupTag = chap_.TargetPortalGroupTag();
    }
    return EFI_SUCCESS;
}

EFI_STATUS Login::Run()
{
    for (size_t round = 0; round < kMostRounds && stage_ != kFullFeaturePhase; round++) {
        TRY(SendLoginRequest());
        // Set anew in each round, so the 30 seconds are for one response; kMostRounds is what
        // bounds the whole login.
        TRY(connection_.LimitWaiting(kResponseTimeout));
        const RECEIVED_PDU pdu = TRY(connection_.ReceivePdu());
        TRY(Expect(pdu.Header.Opcode() == kLoginResponse));
        // The text is a view of the PDU's data, which lasts only for this round, so the queue has
        // to copy it.
        TRY(ProcessLoginResponse(std::bit_cast<LOGIN_RESPONSE>(pdu.Header), pdu.Data.Span()));
    }
    TRY(Expect(stage_ == kFullFeaturePhase));
    // Without this, the last round's limit would go on to time out later receives.
    return connection_.LimitWaiting(0);
}

} // namespace

EFI_STATUS NegotiateLogin(ISCSI_SESSION& session, ISCSI_CONNECTION& connection)
{
    return Login(session, connection).Run();
}

} // namespace iscsi
