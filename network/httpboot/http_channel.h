// One child of the HTTP service, used synchronously. The callback sees each request and response.
#pragma once

#include "network/httpboot/boot_callback.h"
#include "network/httpboot/boot_info.h"
#include "network/netlib/completion.h"
#include "network/netlib/service_child.h"

namespace httpboot {

struct RESPONSE_HEAD {
    EFI_STATUS Status; // of the exchange: EFI_HTTP_ERROR comes with a code and headers
    EFI_HTTP_STATUS_CODE StatusCode;
    HeaderList Fields;
};

class HttpChannel {
public:
    explicit HttpChannel(const BootCallback& callback) : callback_(callback) {}
    ~HttpChannel();

    // Once, from the station address in `info`.
    EFI_STATUS Open(EFI_HANDLE controller, EFI_HANDLE driver, const BOOT_INFO& info);

    EFI_STATUS SendRequest(EFI_HTTP_METHOD method, const char16_t* url, const HeaderList& headers);

    // These give EFI_TIMEOUT after five seconds of silence, and leave nothing pending.
    Result<RESPONSE_HEAD> ReceiveHead();
    Result<Bytes> ReceiveBody(MutableBytes room);

private:
    Result<RESPONSE_HEAD> Receive(EFI_HTTP_MESSAGE& message);

    const BootCallback& callback_;
    Completion completion_;
    Event timeout_;
    ServiceChild<EFI_HTTP_PROTOCOL> http_;
};

} // namespace httpboot
