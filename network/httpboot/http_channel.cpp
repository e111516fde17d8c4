#include "network/httpboot/http_channel.h"

#include "base/build_setting.h"
#include "base/scope.h"

namespace httpboot {

constexpr uint32_t kHttpRequestTimeoutMs = BuildSetting("HttpRequestTimeoutMs", 5000U);
constexpr uint64_t kResponseTimeout = 5 * kTimerSecond;

HttpChannel::~HttpChannel()
{
    if (http_)
        http_->Configure(http_.Get(), nullptr);
}

EFI_STATUS HttpChannel::Open(EFI_HANDLE controller, EFI_HANDLE driver, const BOOT_INFO& info)
{
    http_ = TRY(ServiceChild<EFI_HTTP_PROTOCOL>::ForDriver(controller, driver));
    EFI_HTTPv4_ACCESS_POINT ip4 = {.LocalAddress = info.StationIp.v4,
                                   .LocalSubnet = info.SubnetMask};
    EFI_HTTPv6_ACCESS_POINT ip6 = {.LocalAddress = info.StationIp.v6};
    EFI_HTTP_CONFIG_DATA config = {HttpVersion11, kHttpRequestTimeoutMs, info.UsingIpv6, {&ip4}};
    if (info.UsingIpv6)
        config.AccessPoint.IPv6Node = &ip6;
    TRY(http_->Configure(http_.Get(), &config));
    timeout_ = TRY(Event::Timer());
    return completion_.Create();
}

EFI_STATUS HttpChannel::SendRequest(EFI_HTTP_METHOD method, const char16_t* url,
                                    const HeaderList& headers)
{
    EFI_HTTP_REQUEST_DATA request = {method, url};
    EFI_HTTP_MESSAGE message = {{&request}, headers.Span().size(), headers.Span().data()};
    TRY(callback_.Report(HttpBootHttpRequest, false, BytesOf(message)));

    // The protocol's own time-out bounds this wait.
    EFI_HTTP_TOKEN token = {completion_.Arm(), EFI_NOT_READY, &message};
    TRY(http_->Request(http_.Get(), &token));
    completion_.Await(http_.Get());
    return token.Status;
}

Result<RESPONSE_HEAD> HttpChannel::Receive(EFI_HTTP_MESSAGE& message)
{
    // The signal of the last wait may have come after its response.
    timeout_.IsSignalled();
    TRY(timeout_.SignalAfter(kResponseTimeout));
    const Deferred stopTimer([this] { timeout_.CancelTimer(); });

    EFI_HTTP_TOKEN token = {completion_.Arm(), EFI_NOT_READY, &message};
    TRY(http_->Response(http_.Get(), &token));
    const bool done = completion_.Await(http_.Get(), &timeout_);
    if (!done)
        http_->Cancel(http_.Get(), &token);
    HeaderList fields(message);
    TRY(Require(done, EFI_TIMEOUT));

    if (token.Status == EFI_SUCCESS || token.Status == EFI_HTTP_ERROR)
        TRY(callback_.Report(HttpBootHttpResponse, true, BytesOf(message)));
    return RESPONSE_HEAD{.Status = token.Status, .Fields = std::move(fields)};
}

Result<RESPONSE_HEAD> HttpChannel::ReceiveHead()
{
    EFI_HTTP_RESPONSE_DATA response = {};
    EFI_HTTP_MESSAGE message = {.Data = {.Response = &response}};
    RESPONSE_HEAD head = TRY(Receive(message));
    head.StatusCode = response.StatusCode;
    return head;
}

Result<Bytes> HttpChannel::ReceiveBody(MutableBytes room)
{
    // The callback is told of each piece, and counts in 32 bits.
    EFI_HTTP_MESSAGE message = {.BodyLength = std::min<size_t>(room.size(), UINT32_MAX),
                                .Body = room.data()};
    const RESPONSE_HEAD piece = TRY(Receive(message));
    TRY(piece.Status);
    return Bytes(room.first(message.BodyLength));
}

} // namespace httpboot
