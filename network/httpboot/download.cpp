#include "network/httpboot/download.h"

#include "base/build_setting.h"
#include "base/byte_reader.h"
#include "base/dxe/event.h"
#include "base/format.h"

namespace httpboot {
namespace {

constexpr unsigned kBootFileRetryCount = BuildSetting("BootFileRetryCount", 5U);
constexpr size_t kBootFileRetryIntervalSeconds = BuildSetting("BootFileRetryIntervalSeconds", 2U);

constexpr NarrowView kUserAgent = "VevuVeraVavu/1.0";
constexpr size_t kAuthDataSize = 255;

bool IsWorthRetrying(EFI_STATUS status)
{
    return status == EFI_TIMEOUT || status == EFI_DEVICE_ERROR;
}

bool IsStrongEntityTag(NarrowView validator)
{
    return validator.starts_with('"');
}

} // namespace

EFI_STATUS Download::DownloadWithRetries(MutableBytes buffer)
{
    TRY(Require(buffer.size() >= bootFileSize_, EFI_BUFFER_TOO_SMALL));
    if (cache_) {
        cache_->CopyTo(buffer);
        return EFI_SUCCESS;
    }

    for (unsigned attempt = 1;; attempt++) {
        const EFI_STATUS status =
            partialSize_ == 0 ? FetchBootFile(buffer) : FetchRest(buffer.first(bootFileSize_));
        if (!IsWorthRetrying(status) || attempt >= kBootFileRetryCount)
            return status;
        channel_.reset();
        TRY(OpenChannel());
        gBootServices->Stall(kBootFileRetryIntervalSeconds * kStallSecond);
    }
}

EFI_STATUS Download::OpenChannel()
{
    if (channel_)
        return EFI_SUCCESS;
    const EFI_STATUS status = channel_.emplace(callback_).Open(controller_, driver_, info_);
    if (IsError(status))
        channel_.reset();
    return status;
}

EFI_STATUS Download::LearnSize()
{
    if (bootFileSize_ != 0)
        return EFI_SUCCESS;
    EFI_STATUS status = AskSizeByHead();
    if (status == EFI_ACCESS_DENIED && authData_)
        status = AskSizeByHead();
    if (IsError(status))
        status = AskSizeByGet();
    return status;
}

EFI_STATUS Download::AskSizeByHead()
{
    const std::optional<uint64_t> length = TRY(Exchange(HttpMethodHead));
    TRY(Require(length.has_value(), EFI_NOT_READY));
    bootFileSize_ = *length;
    return EFI_SUCCESS;
}

EFI_STATUS Download::AskSizeByGet()
{
    const std::optional<uint64_t> length = TRY(Exchange(HttpMethodGet));
    if (length) {
        bootFileSize_ = *length;
        channel_.reset(); // with the body that nobody will read
        return OpenChannel();
    }
    DownloadCache cache;
    TRY(ReceiveUncounted([&cache](Bytes data) { return cache.Append(data); }));
    bootFileSize_ = cache.Size();
    cache_ = std::move(cache);
    return EFI_SUCCESS;
}

// The file may have changed since its size was asked, so this response decides.
EFI_STATUS Download::FetchBootFile(MutableBytes buffer)
{
    const std::optional<uint64_t> length = TRY(Exchange(HttpMethodGet));
    if (!length) {
        bootFileSize_ = TRY(ReceiveUncountedInto(buffer));
        return Require(bootFileSize_ <= buffer.size(), EFI_BUFFER_TOO_SMALL);
    }
    bootFileSize_ = *length;
    if (bootFileSize_ > buffer.size()) {
        channel_.reset();
        return EFI_BUFFER_TOO_SMALL;
    }
    return ReceiveCounted(buffer.first(bootFileSize_));
}

EFI_STATUS Download::FetchRest(MutableBytes file)
{
    const MutableBytes rest = file.subspan(partialSize_);
    const std::optional<uint64_t> length = TRY(Exchange(HttpMethodGet));
    if (length)
        return *length == rest.size() ? ReceiveCounted(file) : EFI_INVALID_PARAMETER;
    const size_t received = TRY(ReceiveUncountedInto(rest));
    partialSize_ = 0;
    return Require(received == rest.size(), EFI_INVALID_PARAMETER);
}

Result<std::optional<uint64_t>> Download::Exchange(EFI_HTTP_METHOD method)
{
    const WideString url = TRY(Allocated(Widen(info_.BootFileUri.Text)));
    const HeaderList request = TRY(RequestHeaders());
    TRY(channel_->SendRequest(method, url.CStr(), request));
    const RESPONSE_HEAD head = TRY(channel_->ReceiveHead());
    TRY(CheckStatus(head));

    const Headers headers = head.Fields.Span();
    kind_ = TRY(DetermineImageKind(info_.BootFileUri.Parts, headers));
    TRY(KeepValidator(headers));
    if (partialSize_ != 0) {
        const CONTENT_RANGE range = TRY(ContentRangeOfHeaders(headers));
        const CONTENT_RANGE asked = {partialSize_, bootFileSize_ - 1, bootFileSize_};
        TRY(Require(range == asked, EFI_INVALID_PARAMETER));
    }
    chunked_ = IsChunkedTransfer(headers);
    return BodyEntityLength(headers);
}

Result<HeaderList> Download::RequestHeaders() const
{
    const NarrowString host = TRY(UrlHostName(info_.BootFileUri.Parts));
    HeaderList headers;
    TRY(headers.Add("Host", host));
    TRY(headers.Add("Accept", "*/*"));
    TRY(headers.Add("User-Agent", kUserAgent));
    if (authData_) {
        TRY(Require(!otherAuthScheme_, EFI_UNSUPPORTED));
        TRY(headers.Add("Authorization", TextIn<char>(BytesOf(authData_)), "Basic "));
    }
    if (partialSize_ == 0)
        return headers;

    const NarrowString range =
        TRY(Allocated(Format<char>("bytes=%lu-%lu", partialSize_, bootFileSize_ - 1)));
    TRY(headers.Add("Range", range));
    if (!validator_.IsEmpty())
        TRY(headers.Add(IsStrongEntityTag(validator_) ? "If-Match" : "If-Unmodified-Since",
                        validator_));
    return headers;
}

EFI_STATUS Download::CheckStatus(const RESPONSE_HEAD& head)
{
    const auto wanted = partialSize_ != 0 ? HTTP_STATUS_206_PARTIAL_CONTENT : HTTP_STATUS_200_OK;
    if (!IsError(head.Status) && head.StatusCode == wanted)
        return EFI_SUCCESS;

    callback_.ShowStatusLine(head.StatusCode);
    if (head.StatusCode == HTTP_STATUS_401_UNAUTHORIZED ||
        head.StatusCode == HTTP_STATUS_407_PROXY_AUTHENTICATION_REQUIRED) {
        TRY(AnswerChallenge(head.Fields.Span()));
        return EFI_ACCESS_DENIED;
    }
    return IsError(head.Status) ? head.Status : EFI_UNSUPPORTED;
}

// Asks the callback for credentials, or drops those that the server has just refused.
EFI_STATUS Download::AnswerChallenge(Headers headers)
{
    if (authData_) {
        ForgetCredentials();
        return EFI_SUCCESS;
    }
    authData_ = TRY(Allocated(PoolArray<char>::Allocate(kAuthDataSize)));
    otherAuthScheme_ =
        !LookupHeader(headers, "WWW-Authenticate").value_or("Basic").starts_with("Basic");
    const EFI_STATUS status = callback_.Report(HttpBootHttpAuthInfo, true, BytesOf(authData_));
    if (IsError(status))
        ForgetCredentials();
    return status;
}

void Download::ForgetCredentials()
{
    WipeBytes(MutableBytesOf(authData_));
    authData_ = {};
}

// If-Match never matches a weak tag (RFC 9110, 13.1.1), so the date serves then.
EFI_STATUS Download::KeepValidator(Headers headers)
{
    std::optional<NarrowView> validator = LookupHeader(headers, "ETag");
    if (!validator || !IsStrongEntityTag(*validator))
        validator = LookupHeader(headers, "Last-Modified");
    if (validator)
        validator_ = TRY(Allocated(NarrowString(*validator)));
    return EFI_SUCCESS;
}

// Straight into place. A failure leaves partialSize_ where the next request is to go on.
EFI_STATUS Download::ReceiveCounted(MutableBytes file)
{
    while (partialSize_ < file.size()) {
        const Bytes piece = TRY(channel_->ReceiveBody(file.subspan(partialSize_)));
        TRY(callback_.Report(HttpBootHttpEntityBody, true, piece));
        partialSize_ += piece.size();
    }
    partialSize_ = 0;
    return EFI_SUCCESS;
}

// Gives the size of the whole body, of which the buffer takes what it can.
Result<size_t> Download::ReceiveUncountedInto(MutableBytes buffer)
{
    size_t size = 0;
    TRY(ReceiveUncounted([&](Bytes data) {
        CopyBytes(TailOf(buffer, size), data);
        size += data.size();
        return EFI_SUCCESS;
    }));
    return size;
}

EFI_STATUS Download::ReceiveUncounted(BodySink sink)
{
    const auto block = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(kBodyBlockSize)));
    const auto reportAndKeep = [&](Bytes data) {
        TRY(callback_.Report(HttpBootHttpEntityBody, true, data));
        return sink(data);
    };
    for (BodyParser parser(chunked_); !parser.IsBodyComplete();) {
        const Result<Bytes> piece = channel_->ReceiveBody(block.Span());
        if (!piece) {
            const bool ended = piece.Status() == EFI_CONNECTION_FIN && parser.EndsWithConnection();
            return ended ? EFI_SUCCESS : piece.Status();
        }
        TRY(parser.FeedMessageBody(*piece, reportAndKeep));
    }
    return EFI_SUCCESS;
}

} // namespace httpboot
