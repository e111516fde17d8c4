// The HTTP protocol, for GET and HEAD, one exchange at a time. A request is on its way, and its
// token signalled, when the call returns. A body in chunks is handed over still framed.
#pragma once

#include "standin/network/service.h"
#include "standin/network/transport/http/message.h"
#include "standin/network/transport/tcp/connection.h"

namespace standin::transport {

class Http final : private Connection::Client {
public:
    explicit Http(const ADAPTER& adapter) : adapter_(adapter) {}
    ~Http() { Cancel(nullptr); }

    EFI_HTTP_PROTOCOL Protocol = {
        .GetModeData = Unsupported,
        .Configure = network::Serialized<&Http::Protocol, &Http::Configure>,
        .Request = Forward<&Http::Protocol, &Http::Request>,
        .Cancel = network::Serialized<&Http::Protocol, &Http::Cancel>,
        .Response = network::Serialized<&Http::Protocol, &Http::Response>,
        .Poll = network::Serialized<&Http::Protocol, &Http::Poll>,
    };

private:
    enum class PHASE { Idle, Head, Body };

    EFI_STATUS Configure(const EFI_HTTP_CONFIG_DATA* config);
    EFI_STATUS Request(EFI_HTTP_TOKEN* token);
    EFI_STATUS Cancel(EFI_HTTP_TOKEN* token);
    EFI_STATUS Response(EFI_HTTP_TOKEN* token);
    EFI_STATUS Poll();

    EFI_STATUS Send(const URL& url, NarrowView request, const RaisedTpl& raised);
    bool CanReuseConnection(const URL& url);
    EFI_STATUS Connect(const URL& url, const RaisedTpl& raised);
    Result<Address> AddressOf(NarrowView host, const RaisedTpl& raised) const;

    size_t Take(Bytes data) override;
    size_t TakeHead(Bytes data);
    size_t TakeBody(Bytes data);
    void OnProgress() override;
    EFI_STATUS AdvanceHead();
    EFI_STATUS AdvanceBody();
    EFI_STATUS AwaitMore() const;
    void Finish(EFI_STATUS status);

    const ADAPTER& adapter_;
    std::optional<STATION> station_;
    Connection::PATIENCE patience_;
    Connection connection_{*this};
    NarrowString authority_; // that the connection leads to

    PHASE phase_ = PHASE::Idle;
    EFI_HTTP_METHOD method_ = HttpMethodGet;
    NarrowString head_;
    bool keepsConnection_ = false;
    std::optional<uint64_t> bodyLeft_;

    // The response token that waits, and the bytes of the body that it has so far.
    EFI_HTTP_TOKEN* token_ = nullptr;
    size_t filled_ = 0;
};

} // namespace standin::transport
