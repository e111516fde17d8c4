#include "standin/network/transport/http/message.h"

#include "base/parse.h"

namespace standin::transport {
namespace {

constexpr uint16_t kDefaultPort = 80;
constexpr uint16_t kFirstFinalStatus = 200;
constexpr uint16_t kNoContent = 204;
constexpr uint16_t kFirstFailure = 300;
constexpr uint16_t kNotModified = 304;

// Runs of numbers that the enumeration has in the same order.
constexpr struct {
    uint16_t First;
    uint16_t Last;
    EFI_HTTP_STATUS_CODE Code;
} kStatusRuns[] = {
    {200, 206, HTTP_STATUS_200_OK},
    {300, 305, HTTP_STATUS_300_MULTIPLE_CHOICES},
    {307, 307, HTTP_STATUS_307_TEMPORARY_REDIRECT},
    {308, 308, HTTP_STATUS_308_PERMANENT_REDIRECT},
    {400, 417, HTTP_STATUS_400_BAD_REQUEST},
    {429, 429, HTTP_STATUS_429_TOO_MANY_REQUESTS},
    {500, 505, HTTP_STATUS_500_INTERNAL_SERVER_ERROR},
};

bool IsSame(NarrowView a, NarrowView b)
{
    return NarrowCompareNoCase(a, b) == 0;
}

bool IsVisible(NarrowView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c <= '~'; });
}

bool IsOneLine(NarrowView text)
{
    return text.find_first_of(NarrowView("\r\n\0", 3)) == NarrowView::npos;
}

NarrowView Trimmed(NarrowView text)
{
    constexpr NarrowView kBlanks = " \t\r";
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

std::optional<NarrowView> ValueOf(const RESPONSE_HEAD& head, NarrowView name)
{
    for (const auto& field : head.Fields) {
        if (IsSame(field.Name, name))
            return field.Value;
    }
    return std::nullopt;
}

} // namespace

Result<URL> ParseUrl(NarrowView text)
{
    TRY(Require(IsVisible(text), EFI_INVALID_PARAMETER));
    text = TakeField(text, '#');
    const NarrowView scheme = TakeField(text, ':');
    TRY(Require(text.starts_with("//"), EFI_INVALID_PARAMETER));
    TRY(Require(IsSame(scheme, "http"), EFI_UNSUPPORTED));
    text.remove_prefix(2);

    URL url = {.Authority = text.substr(0, text.find_first_of("/?")), .Port = kDefaultPort};
    url.Target = text.substr(url.Authority.size());
    url.Authority.remove_prefix(url.Authority.rfind('@') + 1);

    NarrowView rest = url.Authority;
    if (rest.starts_with('[')) {
        TRY(Require(rest.find(']') != NarrowView::npos, EFI_INVALID_PARAMETER));
        url.Host = TakeField(rest, ']').substr(1);
        TRY(Require(TakeField(rest, ':').empty(), EFI_INVALID_PARAMETER));
    } else {
        url.Host = TakeField(rest, ':');
    }
    const uint64_t port = rest.empty() ? kDefaultPort : NarrowWholeDecimal(rest).value_or(0);
    TRY(Require(!url.Host.empty() && port != 0 && port <= UINT16_MAX, EFI_INVALID_PARAMETER));
    url.Port = port;
    return url;
}

Result<NarrowString> ComposeRequest(EFI_HTTP_METHOD method, const URL& url,
                                    std::span<const EFI_HTTP_HEADER> headers)
{
    NarrowString text(method == HttpMethodHead ? "HEAD " : "GET ");
    text.Append(url.Target.starts_with('/') ? "" : "/").Append(url.Target).Append(" HTTP/1.1\r\n");

    bool namesHost = false;
    for (const EFI_HTTP_HEADER& header : headers) {
        const NarrowView name = ViewOf(header.FieldName);
        const NarrowView value = ViewOf(header.FieldValue);
        TRY(Require(!name.empty() && IsVisible(name) && IsOneLine(value), EFI_INVALID_PARAMETER));
        text.Append(name).Append(": ").Append(value).Append("\r\n");
        namesHost |= IsSame(name, "Host");
    }
    if (!namesHost)
        text.Append("Host: ").Append(url.Authority).Append("\r\n");
    return Allocated(std::move(text.Append("\r\n")));
}

bool EndsHead(NarrowView text)
{
    return text.ends_with("\n\r\n") || text.ends_with("\n\n");
}

Result<RESPONSE_HEAD> ParseResponseHead(NarrowView text)
{
    NarrowView statusLine = Trimmed(TakeField(text, '\n'));
    const NarrowView version = TakeField(statusLine, ' ');
    const NarrowView digits = TakeField(statusLine, ' ');
    const std::optional<uint64_t> status = NarrowWholeDecimal(digits);
    TRY(Require(version.starts_with("HTTP/1.") && digits.size() == 3 && status,
                EFI_PROTOCOL_ERROR));

    RESPONSE_HEAD head = {static_cast<uint16_t>(*status), version != "HTTP/1.0"};
    while (!Trimmed(text).empty()) {
        NarrowView line = TakeField(text, '\n');
        if (Trimmed(line).empty())
            break;
        TRY(Require(line.find(':') != NarrowView::npos, EFI_PROTOCOL_ERROR));
        const NarrowView name = TakeField(line, ':');
        const NarrowView value = Trimmed(line);
        TRY(Require(!name.empty() && IsVisible(name) && IsOneLine(value), EFI_PROTOCOL_ERROR));
        TRY(Allocated(head.Fields.Append({name, value})));
    }
    return head;
}

bool RESPONSE_HEAD::IsInterim() const
{
    return Status < kFirstFinalStatus;
}

bool RESPONSE_HEAD::IsFailure() const
{
    return Status >= kFirstFailure;
}

EFI_HTTP_STATUS_CODE RESPONSE_HEAD::StatusCode() const
{
    for (const auto& run : kStatusRuns) {
        if (Status >= run.First && Status <= run.Last)
            return static_cast<EFI_HTTP_STATUS_CODE>(run.Code + Status - run.First);
    }
    return HTTP_STATUS_UNSUPPORTED_STATUS;
}

bool RESPONSE_HEAD::KeepsConnection() const
{
    return IsHttp11 && IsSame(ValueOf(*this, "Connection").value_or("keep-alive"), "keep-alive");
}

std::optional<uint64_t> RESPONSE_HEAD::BodyLength(EFI_HTTP_METHOD method) const
{
    if (method == HttpMethodHead || Status == kNoContent || Status == kNotModified)
        return 0;
    if (ValueOf(*this, "Transfer-Encoding"))
        return std::nullopt;
    return NarrowWholeDecimal(ValueOf(*this, "Content-Length").value_or(""));
}

EFI_STATUS RESPONSE_HEAD::ExportFields(EFI_HTTP_MESSAGE& message) const
{
    Array<PoolPtr<char>> texts;
    for (const FIELD& field : Fields) {
        for (const NarrowView text : {field.Name, field.Value}) {
            PoolPtr<char> copy(NarrowString(text).Release());
            TRY(Allocated(copy && texts.Append(std::move(copy))));
        }
    }
    Array<EFI_HTTP_HEADER> headers;
    TRY(Allocated(headers.Resize(Fields.Size())));
    PoolPtr<char>* next = texts.begin();
    for (EFI_HTTP_HEADER& header : headers)
        header = {next++->release(), next++->release()};
    message.HeaderCount = headers.Size();
    message.Headers = headers.Release();
    return EFI_SUCCESS;
}

} // namespace standin::transport
