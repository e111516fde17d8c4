// HTTP Boot Callback: watches an HTTP boot, may end it with an error, and supplies credentials.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gHttpBootCallbackProtocolGuid =
    "ba23b311-343d-11e6-9185-5820b1d65299"_guid;

enum EFI_HTTP_BOOT_CALLBACK_DATA_TYPE : uint32_t {
    HttpBootDhcp4,
    HttpBootDhcp6,
    HttpBootHttpRequest,  // an EFI_HTTP_MESSAGE
    HttpBootHttpResponse, // likewise
    HttpBootHttpEntityBody,
    HttpBootHttpAuthInfo, // a buffer to fill
};

struct EFI_HTTP_BOOT_CALLBACK_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gHttpBootCallbackProtocolGuid;

    EFI_STATUS(*Callback)
    (EFI_HTTP_BOOT_CALLBACK_PROTOCOL* self, EFI_HTTP_BOOT_CALLBACK_DATA_TYPE type, bool received,
     uint32_t length, void* data);
};
