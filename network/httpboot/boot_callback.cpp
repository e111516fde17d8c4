#include "network/httpboot/boot_callback.h"

#include "base/dxe/console.h"
#include "base/dxe/protocol.h"
#include "network/httpboot/body_parser.h"

namespace httpboot {
namespace {

constexpr struct {
    EFI_HTTP_STATUS_CODE Status;
    const char* Line;
} kStatusLines[] = {
    {HTTP_STATUS_300_MULTIPLE_CHOICES, "Redirection: 300 Multiple Choices"},
    {HTTP_STATUS_301_MOVED_PERMANENTLY, "Redirection: 301 Moved Permanently"},
    {HTTP_STATUS_302_FOUND, "Redirection: 302 Found"},
    {HTTP_STATUS_303_SEE_OTHER, "Redirection: 303 See Other"},
    {HTTP_STATUS_304_NOT_MODIFIED, "Redirection: 304 Not Modified"},
    {HTTP_STATUS_305_USE_PROXY, "Redirection: 305 Use Proxy"},
    {HTTP_STATUS_307_TEMPORARY_REDIRECT, "Redirection: 307 Temporary Redirect"},
    {HTTP_STATUS_308_PERMANENT_REDIRECT, "Redirection: 308 Permanent Redirect"},
    {HTTP_STATUS_400_BAD_REQUEST, "Client Error: 400 Bad Request"},
    {HTTP_STATUS_401_UNAUTHORIZED, "Client Error: 401 Unauthorized"},
    {HTTP_STATUS_402_PAYMENT_REQUIRED, "Client Error: 402 Payment Required"},
    {HTTP_STATUS_403_FORBIDDEN, "Client Error: 403 Forbidden"},
    {HTTP_STATUS_404_NOT_FOUND, "Client Error: 404 Not Found"},
    {HTTP_STATUS_405_METHOD_NOT_ALLOWED, "Client Error: 405 Method Not Allowed"},
    {HTTP_STATUS_406_NOT_ACCEPTABLE, "Client Error: 406 Not Acceptable"},
    {HTTP_STATUS_407_PROXY_AUTHENTICATION_REQUIRED,
     "Client Error: 407 Proxy Authentication Required"},
    {HTTP_STATUS_408_REQUEST_TIME_OUT, "Client Error: 408 Request Timeout"},
    {HTTP_STATUS_409_CONFLICT, "Client Error: 409 Conflict"},
    {HTTP_STATUS_410_GONE, "Client Error: 410 Gone"},
    {HTTP_STATUS_411_LENGTH_REQUIRED, "Client Error: 411 Length Required"},
    {HTTP_STATUS_412_PRECONDITION_FAILED, "Client Error: 412 Precondition Failed"},
    {HTTP_STATUS_413_REQUEST_ENTITY_TOO_LARGE, "Client Error: 413 Request Entity Too Large"},
    {HTTP_STATUS_414_REQUEST_URI_TOO_LARGE, "Client Error: 414 Request URI Too Long"},
    {HTTP_STATUS_415_UNSUPPORTED_MEDIA_TYPE, "Client Error: 415 Unsupported Media Type"},
    {HTTP_STATUS_416_REQUESTED_RANGE_NOT_SATISFIED,
     "Client Error: 416 Requested Range Not Satisfiable"},
    {HTTP_STATUS_417_EXPECTATION_FAILED, "Client Error: 417 Expectation Failed"},
    {HTTP_STATUS_500_INTERNAL_SERVER_ERROR, "Server Error: 500 Internal Server Error"},
    {HTTP_STATUS_501_NOT_IMPLEMENTED, "Server Error: 501 Not Implemented"},
    {HTTP_STATUS_502_BAD_GATEWAY, "Server Error: 502 Bad Gateway"},
    {HTTP_STATUS_503_SERVICE_UNAVAILABLE, "Server Error: 503 Service Unavailable"},
    {HTTP_STATUS_504_GATEWAY_TIME_OUT, "Server Error: 504 Gateway Timeout"},
    {HTTP_STATUS_505_HTTP_VERSION_NOT_SUPPORTED, "Server Error: 505 HTTP Version Not Supported"},
};

bool IsRedirectStatus(EFI_HTTP_STATUS_CODE status)
{
    return status == HTTP_STATUS_301_MOVED_PERMANENTLY || status == HTTP_STATUS_302_FOUND ||
           status == HTTP_STATUS_307_TEMPORARY_REDIRECT ||
           status == HTTP_STATUS_308_PERMANENT_REDIRECT;
}

void ShowRequest(const EFI_HTTP_MESSAGE& message)
{
    const EFI_HTTP_REQUEST_DATA* request = message.Data.Request;
    const bool resumed = LookupHeader({message.Headers, message.HeaderCount}, "Range").has_value();
    if (request && request->Method == HttpMethodGet && request->Url && !resumed)
        ConsolePrint("\n  URI: %s\n", request->Url);
}

} // namespace

EFI_STATUS BootCallback::Attach(EFI_HANDLE child)
{
    active_ = ProtocolOn<EFI_HTTP_BOOT_CALLBACK_PROTOCOL>(child);
    if (!active_) {
        TRY(InstallProtocols(child, {&default_}));
        active_ = &default_;
    }
    return EFI_SUCCESS;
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
        ConsolePrint(".");
    else if (type == HttpBootHttpRequest && message)
        ShowRequest(*message);
    else if (type == HttpBootHttpResponse && message && message->Data.Response)
        ShowResponse(*message);
    else if (type == HttpBootHttpEntityBody && length > 0)
        ShowProgress(length);
    return EFI_SUCCESS;
}

void BootCallback::ShowResponse(const EFI_HTTP_MESSAGE& message)
{
    const Headers headers(message.Headers, message.HeaderCount);
    if (IsRedirectStatus(message.Data.Response->StatusCode)) {
        if (const std::optional<NarrowView> location = LookupHeader(headers, "Location"))
            ConsolePrint("\n  HTTP ERROR: Resource Redirected.\n  New Location: %a\n", *location);
    } else if (!LookupHeader(headers, "Content-Range")) {
        fileSize_ = BodyEntityLength(headers).ValueOr({}).value_or(0);
        receivedSize_ = lastPercentage_ = 0;
    }
}

void BootCallback::ShowProgress(uint32_t length)
{
    if (fileSize_ != 0 && receivedSize_ == 0)
        ConsolePrint("  File Size: %lu Bytes\n", fileSize_);
    receivedSize_ += length;
    if (fileSize_ == 0) {
        ConsolePrint("\r  Downloading...%lu Bytes", receivedSize_);
        return;
    }
    const uint64_t percentage = receivedSize_ * 100 / fileSize_;
    if (std::exchange(lastPercentage_, percentage) != percentage)
        ConsolePrint("\r  Downloading...%d%%", percentage);
}

void PrintHttpStatusLine(EFI_HTTP_STATUS_CODE status)
{
    ConsolePrint("\n");
    for (const auto& entry : kStatusLines) {
        if (entry.Status == status)
            ConsolePrint("\n  %a", entry.Line);
    }
}

} // namespace httpboot
