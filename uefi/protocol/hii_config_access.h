// HII Configuration Access: how the form browser reaches the driver behind a form set.
#pragma once

#include "uefi/ifr.h"

inline constexpr EFI_GUID gHiiConfigAccessProtocolGuid =
    "330d4706-f2a0-4e4f-a369-b66fa8d54385"_guid;

enum EFI_BROWSER_ACTION : size_t {
    EFI_BROWSER_ACTION_CHANGING,
    EFI_BROWSER_ACTION_CHANGED,
    EFI_BROWSER_ACTION_RETRIEVE,
    EFI_BROWSER_ACTION_FORM_OPEN,
    EFI_BROWSER_ACTION_FORM_CLOSE,
};

enum EFI_BROWSER_ACTION_REQUEST : size_t {
    EFI_BROWSER_ACTION_REQUEST_NONE,
    EFI_BROWSER_ACTION_REQUEST_RESET,
    EFI_BROWSER_ACTION_REQUEST_SUBMIT,
    EFI_BROWSER_ACTION_REQUEST_EXIT,
    EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT,
    EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT,
    EFI_BROWSER_ACTION_REQUEST_FORM_APPLY,
    EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD,
};

struct EFI_HII_CONFIG_ACCESS_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gHiiConfigAccessProtocolGuid;
    using SELF = EFI_HII_CONFIG_ACCESS_PROTOCOL;

    EFI_STATUS(*ExtractConfig)
    (SELF* self, const char16_t* request, const char16_t** progress, char16_t** results);
    EFI_STATUS (*RouteConfig)(SELF* self, const char16_t* configuration, const char16_t** progress);
    EFI_STATUS(*Callback)
    (SELF* self, EFI_BROWSER_ACTION action, EFI_QUESTION_ID question, EFI_IFR_TYPE type,
     EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request);
};
static_assert(sizeof(EFI_HII_CONFIG_ACCESS_PROTOCOL) == 24);
