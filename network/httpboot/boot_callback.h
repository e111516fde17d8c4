// The callback that watches a load: the platform's, or our own, which prints the progress.
#pragma once

#include "base/pool_string.h"
#include "base/record.h"
#include "network/httpboot/headers.h"
#include "uefi/protocol/http_boot_callback.h"

namespace httpboot {

class BootCallback {
public:
    // Its lines tell of a boot from that adapter.
    explicit BootCallback(EFI_HANDLE controller) : controller_(controller) {}

    // Takes the callback on the load-file child, or installs the default one there until Detach.
    EFI_STATUS Attach(EFI_HANDLE child);
    void Detach(EFI_HANDLE child);

    // An error means that the step must end. Nobody is told between loads.
    EFI_STATUS Report(EFI_HTTP_BOOT_CALLBACK_DATA_TYPE type, bool received, Bytes data) const
    {
        if (!active_)
            return EFI_SUCCESS;
        return active_->Callback(active_, type, received, data.size(),
                                 const_cast<uint8_t*>(data.data()));
    }

    // A line break, and a line for a status of 300 and above. Whichever callback is active.
    void ShowStatusLine(EFI_HTTP_STATUS_CODE status) const;

    // Ends the progress line that the default callback has left open, if it has: what the caller
    // of LoadFile prints next does not start a line of its own.
    void EndProgressLine();

private:
    EFI_STATUS DefaultBootProgressCallback(EFI_HTTP_BOOT_CALLBACK_DATA_TYPE type, bool received,
                                           uint32_t length, void* data);
    void ShowRequest(const EFI_HTTP_MESSAGE& message);
    void ShowResponse(const EFI_HTTP_MESSAGE& message);
    void ShowProgress(uint32_t length);

    // The default callback prints a line for each packet of DHCP and each chunk of the body, so
    // it looks their formats up once, when it is first installed. Empty where a text is missing.
    struct PROGRESS_TEXTS {
        WideString DhcpPacket;
        WideString FileSize;
        WideString ReceivedBytes;
        WideString ReceivedPercent;
    };
    void FetchProgressTexts();

    EFI_HTTP_BOOT_CALLBACK_PROTOCOL default_ = {
        Forward<&BootCallback::default_, &BootCallback::DefaultBootProgressCallback>};
    EFI_HANDLE controller_;
    EFI_HTTP_BOOT_CALLBACK_PROTOCOL* active_ = nullptr;
    uint64_t fileSize_ = 0; // 0 when unknown
    uint64_t receivedSize_ = 0;
    uint64_t lastPercentage_ = 0;
    bool progressLineOpen_ = false; // the last line printed is a progress line without its end
    PROGRESS_TEXTS progress_;
    bool progressFetched_ = false;
};

} // namespace httpboot
