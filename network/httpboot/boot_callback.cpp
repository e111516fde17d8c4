#include "network/httpboot/boot_callback.h"

#include "base/dxe/protocol.h"
#include "network/httpboot/body_parser.h"
#include "network/httpboot/console_lines.h"

namespace httpboot {
namespace {

constexpr struct {
    EFI_HTTP_STATUS_CODE Status;
    Msg Line;
} kStatusLines[] = {
    {HTTP_STATUS_300_MULTIPLE_CHOICES, Msg::Http300},
    {HTTP_STATUS_301_MOVED_PERMANENTLY, Msg::Http301},
    {HTTP_STATUS_302_FOUND, Msg::Http302},
    {HTTP_STATUS_303_SEE_OTHER, Msg::Http303},
    {HTTP_STATUS_304_NOT_MODIFIED, Msg::Http304},
    {HTTP_STATUS_305_USE_PROXY, Msg::Http305},
    {HTTP_STATUS_307_TEMPORARY_REDIRECT, Msg::Http307},
    {HTTP_STATUS_308_PERMANENT_REDIRECT, Msg::Http308},
    {HTTP_STATUS_400_BAD_REQUEST, Msg::Http400},
    {HTTP_STATUS_401_UNAUTHORIZED, Msg::Http401},
    {HTTP_STATUS_402_PAYMENT_REQUIRED, Msg::Http402},
    {HTTP_STATUS_403_FORBIDDEN, Msg::Http403},
    {HTTP_STATUS_404_NOT_FOUND, Msg::Http404},
    {HTTP_STATUS_405_METHOD_NOT_ALLOWED, Msg::Http405},
    {HTTP_STATUS_406_NOT_ACCEPTABLE, Msg::Http406},
    {HTTP_STATUS_407_PROXY_AUTHENTICATION_REQUIRED, Msg::Http407},
    {HTTP_STATUS_408_REQUEST_TIME_OUT, Msg::Http408},
    {HTTP_STATUS_409_CONFLICT, Msg::Http409},
    {HTTP_STATUS_410_GONE, Msg::Http410},
    {HTTP_STATUS_411_LENGTH_REQUIRED, Msg::Http411},
    {HTTP_STATUS_412_PRECONDITION_FAILED, Msg::Http412},
    {HTTP_STATUS_413_REQUEST_ENTITY_TOO_LARGE, Msg::Http413},
    {HTTP_STATUS_414_REQUEST_URI_TOO_LARGE, Msg::Http414},
    {HTTP_STATUS_415_UNSUPPORTED_MEDIA_TYPE, Msg::Http415},
    {HTTP_STATUS_416_REQUESTED_RANGE_NOT_SATISFIED, Msg::Http416},
    {HTTP_STATUS_417_EXPECTATION_FAILED, Msg::Http417},
    {HTTP_STATUS_500_INTERNAL_SERVER_ERROR, Msg::Http500},
    {HTTP_STATUS_501_NOT_IMPLEMENTED, Msg::Http501},
    {HTTP_STATUS_502_BAD_GATEWAY, Msg::Http502},
    {HTTP_STATUS_503_SERVICE_UNAVAILABLE, Msg::Http503},
    {HTTP_STATUS_504_GATEWAY_TIME_OUT, Msg::Http504},
    {HTTP_STATUS_505_HTTP_VERSION_NOT_SUPPORTED, Msg::Http505},
};

bool IsRedirectStatus(EFI_HTTP_STATUS_CODE status)
{
    return status == HTTP_STATUS_301_MOVED_PERMANENTLY || status == HTTP_STATUS_302_FOUND ||
           status == HTTP_STATUS_307_TEMPORARY_REDIRECT ||
           status == HTTP_STATUS_308_PERMANENT_REDIRECT;
}

} // namespace

EFI_STATUS BootCallback::Attach(EFI_HANDLE child)
{
    active_ = ProtocolOn<EFI_HTTP_BOOT_CALLBACK_PROTOCOL>(child);
    if (!active_) {
        TRY(InstallProtocols(child, {&default_}));
        active_ = &default_;
        FetchProgressTexts();
    }
    return EFI_SUCCESS;
}

void BootCallback::FetchProgressTexts()
{
    static constexpr struct {
        WideString PROGRESS_TEXTS::*Member;
        Msg Text;
    } kProgressTexts[] = {
        {&PROGRESS_TEXTS::DhcpPacket, Msg::DhcpPacket},
        {&PROGRESS_TEXTS::FileSize, Msg::FileSize},
        {&PROGRESS_TEXTS::ReceivedBytes, Msg::ReceivedBytes},
        {&PROGRESS_TEXTS::ReceivedPercent, Msg::ReceivedPercent},
    };
    if (std::exchange(progressFetched_, true))
        return;
    for (const auto& text : kProgressTexts)
        progress_.*text.Member = TextFor(controller_, text.Text);
}

void BootCallback::Detach(EFI_HANDLE child)
{
    if (std::exchange(active_, nullptr) == &default_)
        UninstallProtocols(child, {&default_});
}

EFI_STATUS BootCallback::DefaultBootProgressCallback(EFI_HTTP_BOOT_CALLBACK_DATA_TYPE type, bool,
                                                     uint32_t length, void* data)
{
    const auto* message = static_cast<const EFI_HTTP_MESSAGE*>(data);
    if (type == HttpBootDhcp4 || type == HttpBootDhcp6)
        ConsolePrint(progress_.DhcpPacket);
    else if (type == HttpBootHttpRequest && message)
        ShowRequest(*message);
    else if (type == HttpBootHttpResponse && message && message->Data.Response)
        ShowResponse(*message);
    else if (type == HttpBootHttpEntityBody && length > 0)
        ShowProgress(length);
    return EFI_SUCCESS;
}

// A resumed request goes on with the line of the progress.
void BootCallback::ShowRequest(const EFI_HTTP_MESSAGE& message)
{
    const EFI_HTTP_REQUEST_DATA* request = message.Data.Request;
    const bool resumed = LookupHeader({message.Headers, message.HeaderCount}, "Range").has_value();
    if (request && request->Method == HttpMethodGet && request->Url && !resumed) {
        Say(controller_, Msg::Requested, request->Url);
        progressLineOpen_ = false;
    }
}

void BootCallback::ShowResponse(const EFI_HTTP_MESSAGE& message)
{
    const Headers headers(message.Headers, message.HeaderCount);
    if (IsRedirectStatus(message.Data.Response->StatusCode)) {
        if (const std::optional<NarrowView> location = LookupHeader(headers, "Location")) {
            Say(controller_, Msg::Redirected, *location);
            progressLineOpen_ = false;
        }
    } else if (!LookupHeader(headers, "Content-Range")) {
        fileSize_ = BodyEntityLength(headers).ValueOr({}).value_or(0);
        receivedSize_ = lastPercentage_ = 0;
    }
}

void BootCallback::ShowProgress(uint32_t length)
{
    if (fileSize_ != 0 && receivedSize_ == 0)
        ConsolePrint(progress_.FileSize, fileSize_);
    receivedSize_ += length;
    if (fileSize_ == 0) {
        ConsolePrint(progress_.ReceivedBytes, receivedSize_);
        progressLineOpen_ = true;
        return;
    }
    const uint64_t percentage = receivedSize_ * 100 / fileSize_;
    if (std::exchange(lastPercentage_, percentage) != percentage) {
        ConsolePrint(progress_.ReceivedPercent, percentage);
        progressLineOpen_ = true;
    }
}

void BootCallback::EndProgressLine()
{
    if (std::exchange(progressLineOpen_, false))
        Say(controller_, Msg::LineBreak);
}

void BootCallback::ShowStatusLine(EFI_HTTP_STATUS_CODE status) const
{
    Say(controller_, Msg::LineBreak);
    for (const auto& entry : kStatusLines) {
        if (entry.Status == status)
            Say(controller_, entry.Line);
    }
}

} // namespace httpboot
