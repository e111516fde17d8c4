#include "standin/network/transport/http/instance.h"

#include "base/parse.h"
#include "base/scope.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/random.h"
#include "standin/network/token.h"
#include "standin/network/transport/dns/resolver.h"
#include "standin/network/transport/ip_version.h"

namespace standin::transport {

constexpr size_t kLongestHead = 64 * kKiB;

// Callers retry after a device error, which is right for a reset but not for an orderly close
// that ends what was sent in full.
static EFI_STATUS Retriable(EFI_STATUS failure)
{
    return failure == EFI_CONNECTION_RESET ? EFI_DEVICE_ERROR : failure;
}

EFI_STATUS Http::Configure(const EFI_HTTP_CONFIG_DATA* config)
{
    if (!config) {
        Cancel(nullptr);
        connection_.Use(nullptr);
        station_.reset();
        phase_ = PHASE::Idle;
        return EFI_SUCCESS;
    }
    TRY(Require(config->AccessPoint.IPv4Node, EFI_INVALID_PARAMETER));
    TRY(Require(!station_, EFI_ALREADY_STARTED));
    TRY(Require(config->HttpVersion == HttpVersion11, EFI_UNSUPPORTED));

    if (config->LocalAddressIsIPv6) {
        const EFI_HTTPv6_ACCESS_POINT& point = *config->AccessPoint.IPv6Node;
        station_ = {.Ip = point.LocalAddress, .Port = point.LocalPort};
    } else {
        const EFI_HTTPv4_ACCESS_POINT& point = *config->AccessPoint.IPv4Node;
        TRY(Require(!point.UseDefaultAddress, EFI_UNSUPPORTED));
        station_ = RoutedStation(adapter_, point.LocalAddress, point.LocalSubnet, point.LocalPort);
    }
    patience_ = {};
    if (config->TimeOutMillisec != 0)
        patience_.ConnectTime = config->TimeOutMillisec;
    return EFI_SUCCESS;
}

EFI_STATUS Http::Request(EFI_HTTP_TOKEN* token)
{
    const RaisedTpl raised(TPL_CALLBACK);
    TRY(Require(token && token->Event && token->Message, EFI_INVALID_PARAMETER));
    const EFI_HTTP_MESSAGE& message = *token->Message;
    const EFI_HTTP_REQUEST_DATA* request = message.Data.Request;
    TRY(Require(request && request->Url && (message.Headers || message.HeaderCount == 0),
                EFI_INVALID_PARAMETER));
    TRY(Require((request->Method == HttpMethodGet || request->Method == HttpMethodHead) &&
                    message.BodyLength == 0,
                EFI_UNSUPPORTED));
    TRY(Require(station_.has_value(), EFI_NOT_STARTED));
    TRY(Require(!token_, EFI_ACCESS_DENIED));

    // Narrowing must not turn one character into another.
    const WideView wideUrl = request->Url;
    TRY(Require(std::all_of(wideUrl.begin(), wideUrl.end(), [](char16_t c) { return c <= '~'; }),
                EFI_INVALID_PARAMETER));
    const NarrowString urlText = TRY(Allocated(Narrow(wideUrl)));
    const URL url = TRY(ParseUrl(urlText));
    NarrowString text =
        TRY(ComposeRequest(request->Method, url, {message.Headers, message.HeaderCount}));
    const Deferred wipeCredentials([&text] { WipeBytes(MutableBytesOf(text)); });

    TRY(Send(url, text, raised));
    phase_ = PHASE::Head;
    method_ = request->Method;
    head_ = {};
    network::Complete(*token, EFI_SUCCESS);
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

EFI_STATUS Http::Send(const URL& url, NarrowView request, const RaisedTpl& raised)
{
    TRY(Require(request.size() <= kLongestHead, EFI_BAD_BUFFER_SIZE));
    if (!CanReuseConnection(url))
        TRY(Connect(url, raised));
    connection_.Queue(BytesOf(request));
    connection_.Flush();
    return EFI_SUCCESS;
}

bool Http::CanReuseConnection(const URL& url)
{
    if (phase_ != PHASE::Body || bodyLeft_ != 0U || !keepsConnection_ ||
        authority_ != url.Authority)
        return false;
    connection_.GetChannel()->Poll();
    return connection_.State() == TcpStateEstablished && !connection_.HasUnread();
}

EFI_STATUS Http::Connect(const URL& url, const RaisedTpl& raised)
{
    phase_ = PHASE::Idle;
    connection_.Use(nullptr);
    authority_ = TRY(Allocated(NarrowString(url.Authority)));
    const Address server = TRY(AddressOf(url.Host, raised));
    const uint32_t initial = TRY(RandomU32FromRng());

    PoolPtr<Channel> channel =
        TRY(OpenChannel(adapter_, {kProtocolTcp, *station_, {server, url.Port}}, connection_));
    connection_.Use(std::move(channel));
    TRY(connection_.Connect({initial}, patience_));
    connection_.GetChannel()->PollUntil(raised,
                                        [this] { return connection_.State() != TcpStateSynSent; });
    return Require(connection_.IsOpen(), Retriable(connection_.Failure()));
}

Result<Address> Http::AddressOf(NarrowView host, const RaisedTpl& raised) const
{
    RESOLVER resolver = {*station_};
    resolver.Station.Port = 0;
    if (station_->Ip.IsV6()) {
        if (const auto literal = NarrowStringToIpv6Strict(host))
            return Address(*literal);
        const auto servers = ConfiguredAddresses<IPV6>(adapter_, IPV6::kNameServers);
        TRY(resolver.AddServers<EFI_IPv6_ADDRESS>(servers.Span()));
    } else {
        if (const auto literal = NarrowStringToIpv4Strict(host))
            return Address(*literal);
        const auto servers = ConfiguredAddresses<IPV4>(adapter_, IPV4::kNameServers);
        TRY(resolver.AddServers<EFI_IPv4_ADDRESS>(servers.Span()));
    }
    const Array<Address> addresses = TRY(resolver.Resolve(adapter_, host, raised));
    return addresses[0];
}

EFI_STATUS Http::Cancel(EFI_HTTP_TOKEN* token)
{
    TRY(Require(station_.has_value(), EFI_NOT_STARTED));
    TRY(Require(!token || token == token_, EFI_NOT_FOUND));
    if (token_)
        Finish(EFI_ABORTED);
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

EFI_STATUS Http::Response(EFI_HTTP_TOKEN* token)
{
    TRY(Require(token && token->Event && token->Message, EFI_INVALID_PARAMETER));
    const EFI_HTTP_MESSAGE& message = *token->Message;
    TRY(Require(station_.has_value(), EFI_NOT_STARTED));
    TRY(Require(!token_ && phase_ == (message.Data.Response ? PHASE::Head : PHASE::Body),
                EFI_ACCESS_DENIED));
    TRY(Require(message.BodyLength > 0 ? message.Body != nullptr : phase_ == PHASE::Head,
                EFI_INVALID_PARAMETER));
    token_ = token;
    OnProgress();

    // Else the caller would poll once more, with no buffer for what that brings in.
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

EFI_STATUS Http::Poll()
{
    TRY(Require(station_.has_value(), EFI_NOT_STARTED));
    if (Channel* channel = connection_.GetChannel())
        channel->Poll();
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

size_t Http::Take(Bytes data)
{
    if (!token_)
        return 0;
    return phase_ == PHASE::Head ? TakeHead(data) : TakeBody(data);
}

size_t Http::TakeHead(Bytes data)
{
    size_t taken = 0;
    while (taken < data.size() && !EndsHead(head_) && head_.Length() < kLongestHead)
        head_.Append(static_cast<char>(data[taken++]));
    return taken;
}

size_t Http::TakeBody(Bytes data)
{
    const EFI_HTTP_MESSAGE& message = *token_->Message;
    const MutableBytes room = MutableBytesAt(message.Body, message.BodyLength).subspan(filled_);
    data = data.first(std::min<uint64_t>(data.size(), bodyLeft_.value_or(UINT64_MAX)));
    const size_t taken = CopyBytes(room, data);
    filled_ += taken;
    if (bodyLeft_)
        *bodyLeft_ -= taken;
    return taken;
}

// In the three routines below, EFI_NOT_READY leaves the token waiting.
void Http::OnProgress()
{
    if (!token_)
        return;
    const EFI_STATUS status = phase_ == PHASE::Head ? AdvanceHead() : AdvanceBody();
    if (status != EFI_NOT_READY)
        Finish(status);
}

EFI_STATUS Http::AdvanceHead()
{
    for (connection_.Deliver(); EndsHead(head_); connection_.Deliver()) {
        const NarrowString text = std::exchange(head_, {});
        phase_ = PHASE::Idle;
        const RESPONSE_HEAD head = TRY(ParseResponseHead(text));
        if (head.IsInterim()) {
            phase_ = PHASE::Head;
            continue;
        }
        TRY(head.ExportFields(*token_->Message));
        token_->Message->Data.Response->StatusCode = head.StatusCode();
        keepsConnection_ = head.KeepsConnection();
        bodyLeft_ = head.BodyLength(method_);
        phase_ = PHASE::Body;
        connection_.Deliver();
        return head.IsFailure() ? EFI_HTTP_ERROR : EFI_SUCCESS;
    }
    TRY(Allocated(static_cast<bool>(head_)));
    TRY(Require(head_.Length() < kLongestHead, EFI_PROTOCOL_ERROR));

    // A server may close a kept connection just as the next request leaves. That is worth a retry.
    const EFI_STATUS status = AwaitMore();
    return status == EFI_CONNECTION_FIN && head_.IsEmpty() ? EFI_DEVICE_ERROR : status;
}

EFI_STATUS Http::AdvanceBody()
{
    connection_.Deliver();
    if (filled_ > 0)
        return EFI_SUCCESS;
    if (bodyLeft_ == 0U)
        return EFI_END_OF_FILE;

    // A close before the end of a body of known length leaves it incomplete (RFC 9112, 8): the
    // transfer failed as it would have by a reset.
    const EFI_STATUS status = AwaitMore();
    return status == EFI_CONNECTION_FIN && bodyLeft_ ? EFI_DEVICE_ERROR : status;
}

EFI_STATUS Http::AwaitMore() const
{
    const EFI_STATUS status = connection_.ReadStatus();
    return IsError(status) ? Retriable(status) : EFI_NOT_READY;
}

void Http::Finish(EFI_STATUS status)
{
    token_->Message->BodyLength = std::exchange(filled_, 0);
    network::Complete(*std::exchange(token_, nullptr), status);
}

} // namespace standin::transport
