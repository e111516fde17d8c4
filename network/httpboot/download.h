// The download of the boot file: asking for its size, fetching it, and resuming after a stall.
#pragma once

#include "network/httpboot/body_parser.h"
#include "network/httpboot/download_cache.h"
#include "network/httpboot/http_channel.h"
#include "network/httpboot/image_kind.h"

namespace httpboot {

class Download {
public:
    Download(EFI_HANDLE controller, EFI_HANDLE driver, const BOOT_INFO& info,
             const BootCallback& callback)
        : controller_(controller), driver_(driver), info_(info), callback_(callback)
    {}
    ~Download() { ForgetCredentials(); }

    // Each of the three says nothing of a failure: the attempt knows what it means.
    EFI_STATUS OpenChannel();
    // Asks the server, on the open channel, unless Size is known.
    EFI_STATUS LearnSize();
    // Once the size is known. Size and Kind hold after success, and after EFI_BUFFER_TOO_SMALL.
    EFI_STATUS DownloadWithRetries(MutableBytes buffer);

    uint64_t Size() const { return bootFileSize_; }
    IMAGE_KIND Kind() const { return kind_; }

private:
    EFI_STATUS AskSizeByHead();
    EFI_STATUS AskSizeByGet();
    EFI_STATUS FetchBootFile(MutableBytes buffer);
    EFI_STATUS FetchRest(MutableBytes file);

    // Sends a request and judges the head of its response. Gives the body's length, if it has one.
    Result<std::optional<uint64_t>> Exchange(EFI_HTTP_METHOD method);
    Result<HeaderList> RequestHeaders() const;
    EFI_STATUS CheckStatus(const RESPONSE_HEAD& head);
    EFI_STATUS AnswerChallenge(Headers headers);
    void ForgetCredentials();
    EFI_STATUS KeepValidator(Headers headers);

    EFI_STATUS ReceiveCounted(MutableBytes file);
    Result<size_t> ReceiveUncountedInto(MutableBytes buffer);
    EFI_STATUS ReceiveUncounted(BodySink sink);

    EFI_HANDLE controller_;
    EFI_HANDLE driver_;
    const BOOT_INFO& info_;
    const BootCallback& callback_;
    std::optional<HttpChannel> channel_;

    uint64_t bootFileSize_ = 0; // 0 when unknown
    uint64_t partialSize_ = 0;  // what an interrupted download has left in the buffer
    IMAGE_KIND kind_ = IMAGE_KIND::Unknown;
    bool chunked_ = false;   // of the last response
    NarrowString validator_; // an entity tag or a date
    std::optional<DownloadCache> cache_;

    PoolArray<char> authData_;
    bool otherAuthScheme_ = false; // the server asked for something else than Basic
};

} // namespace httpboot
