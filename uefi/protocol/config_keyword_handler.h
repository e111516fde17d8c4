// Configuration Keyword Handler: the answers to forms' questions by name, without a browser.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gConfigKeywordHandlerProtocolGuid =
    "0a8badd5-03b8-4d19-b128-7b8f0edaa596"_guid;

enum KEYWORD_HANDLER_ERROR : uint32_t {
    KEYWORD_HANDLER_NO_ERROR = 0x00,
    KEYWORD_HANDLER_NAMESPACE_ID_NOT_FOUND = 0x01,
    KEYWORD_HANDLER_MALFORMED_STRING = 0x02,
    KEYWORD_HANDLER_KEYWORD_NOT_FOUND = 0x04,
    KEYWORD_HANDLER_INCOMPATIBLE_VALUE_DETECTED = 0x08,
    KEYWORD_HANDLER_ACCESS_NOT_PERMITTED = 0x10,
    KEYWORD_HANDLER_UNDEFINED_PROCESSING_ERROR = 0x80000000,
};

struct EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gConfigKeywordHandlerProtocolGuid;
    using SELF = EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL;

    EFI_STATUS(*SetData)
    (SELF* self, const char16_t* keywords, const char16_t** progress, KEYWORD_HANDLER_ERROR* error);
    EFI_STATUS(*GetData)
    (SELF* self, const char16_t* nameSpace, const char16_t* keywords, const char16_t** progress,
     KEYWORD_HANDLER_ERROR* error, char16_t** results);
};
static_assert(sizeof(EFI_CONFIG_KEYWORD_HANDLER_PROTOCOL) == 16);
