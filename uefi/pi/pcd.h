// The platform configuration database: settings by token number, or by token space and number.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gPcdTokenProtocolGuid = "11b34006-d85b-4d0a-a290-d5a571310ef7"_guid;
inline constexpr EFI_GUID gPcdProtocolGuid = "13a3f0f6-264a-3ef0-f2e0-dec512342f34"_guid;
inline constexpr EFI_GUID gPcdTokenInfoProtocolGuid = "5be40f57-fa68-4610-bbbf-e9c5fcdad365"_guid;
inline constexpr EFI_GUID gGetPcdInfoProtocolGuid = "fd0f4478-0efd-461d-ba2d-e58c45fd5f5e"_guid;

// Runs before the value changes. `space` is null for a token that was set by its plain number.
using PCD_CALLBACK = void (*)(const EFI_GUID* space, size_t token, const void* data, size_t size);

struct PCD_TOKEN_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gPcdTokenProtocolGuid;

    void (*SetSku)(size_t skuId);

    uint8_t (*Get8)(size_t token);
    uint16_t (*Get16)(size_t token);
    uint32_t (*Get32)(size_t token);
    uint64_t (*Get64)(size_t token);
    void* (*GetPtr)(size_t token);
    bool (*GetBool)(size_t token);
    size_t (*GetSize)(size_t token);

    uint8_t (*Get8Ex)(const EFI_GUID* space, size_t token);
    uint16_t (*Get16Ex)(const EFI_GUID* space, size_t token);
    uint32_t (*Get32Ex)(const EFI_GUID* space, size_t token);
    uint64_t (*Get64Ex)(const EFI_GUID* space, size_t token);
    void* (*GetPtrEx)(const EFI_GUID* space, size_t token);
    bool (*GetBoolEx)(const EFI_GUID* space, size_t token);
    size_t (*GetSizeEx)(const EFI_GUID* space, size_t token);

    EFI_STATUS (*Set8)(size_t token, uint8_t value);
    EFI_STATUS (*Set16)(size_t token, uint16_t value);
    EFI_STATUS (*Set32)(size_t token, uint32_t value);
    EFI_STATUS (*Set64)(size_t token, uint64_t value);
    EFI_STATUS (*SetPtr)(size_t token, size_t* size, const void* buffer);
    EFI_STATUS (*SetBool)(size_t token, bool value);

    EFI_STATUS (*Set8Ex)(const EFI_GUID* space, size_t token, uint8_t value);
    EFI_STATUS (*Set16Ex)(const EFI_GUID* space, size_t token, uint16_t value);
    EFI_STATUS (*Set32Ex)(const EFI_GUID* space, size_t token, uint32_t value);
    EFI_STATUS (*Set64Ex)(const EFI_GUID* space, size_t token, uint64_t value);
    EFI_STATUS (*SetPtrEx)(const EFI_GUID* space, size_t token, size_t* size, const void* buffer);
    EFI_STATUS (*SetBoolEx)(const EFI_GUID* space, size_t token, bool value);

    EFI_STATUS (*CallbackOnSet)(const EFI_GUID* space, size_t token, PCD_CALLBACK callback);
    EFI_STATUS (*CancelCallback)(const EFI_GUID* space, size_t token, PCD_CALLBACK callback);
    EFI_STATUS (*GetNextToken)(const EFI_GUID* space, size_t* token);
    EFI_STATUS (*GetNextTokenSpace)(const EFI_GUID** space);
};
static_assert(sizeof(PCD_TOKEN_PROTOCOL) == 31 * 8);

// The PEI phase offers the same members.
inline constexpr EFI_GUID gPcdAccessPpiGuid = "06e81c58-4ad7-44bc-8390-f10265f72480"_guid;

struct PCD_ACCESS_PPI : PCD_TOKEN_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gPcdAccessPpiGuid;
};

struct EFI_PCD_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gPcdProtocolGuid;

    void (*SetSku)(size_t skuId);

    uint8_t (*Get8)(const EFI_GUID* space, size_t token);
    uint16_t (*Get16)(const EFI_GUID* space, size_t token);
    uint32_t (*Get32)(const EFI_GUID* space, size_t token);
    uint64_t (*Get64)(const EFI_GUID* space, size_t token);
    void* (*GetPtr)(const EFI_GUID* space, size_t token);
    bool (*GetBool)(const EFI_GUID* space, size_t token);
    size_t (*GetSize)(const EFI_GUID* space, size_t token);

    EFI_STATUS (*Set8)(const EFI_GUID* space, size_t token, uint8_t value);
    EFI_STATUS (*Set16)(const EFI_GUID* space, size_t token, uint16_t value);
    EFI_STATUS (*Set32)(const EFI_GUID* space, size_t token, uint32_t value);
    EFI_STATUS (*Set64)(const EFI_GUID* space, size_t token, uint64_t value);
    EFI_STATUS (*SetPtr)(const EFI_GUID* space, size_t token, size_t* size, const void* buffer);
    EFI_STATUS (*SetBool)(const EFI_GUID* space, size_t token, bool value);

    EFI_STATUS (*CallbackOnSet)(const EFI_GUID* space, size_t token, PCD_CALLBACK callback);
    EFI_STATUS (*CancelCallback)(const EFI_GUID* space, size_t token, PCD_CALLBACK callback);
    EFI_STATUS (*GetNextToken)(const EFI_GUID* space, size_t* token);
    EFI_STATUS (*GetNextTokenSpace)(const EFI_GUID** space);
};
static_assert(sizeof(EFI_PCD_PROTOCOL) == 18 * 8);

enum EFI_PCD_TYPE : uint32_t {
    EFI_PCD_TYPE_8,
    EFI_PCD_TYPE_16,
    EFI_PCD_TYPE_32,
    EFI_PCD_TYPE_64,
    EFI_PCD_TYPE_BOOL,
    EFI_PCD_TYPE_PTR,
};

struct EFI_PCD_INFO {
    EFI_PCD_TYPE PcdType;
    size_t PcdSize;
    char* PcdName; // pool memory for the caller to free, or null
};

struct PCD_TOKEN_INFO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gPcdTokenInfoProtocolGuid;

    EFI_STATUS (*GetInfo)(size_t token, EFI_PCD_INFO* info);
    EFI_STATUS (*GetInfoEx)(const EFI_GUID* space, size_t token, EFI_PCD_INFO* info);
    size_t (*GetSku)();
};

struct EFI_GET_PCD_INFO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gGetPcdInfoProtocolGuid;

    EFI_STATUS (*GetInfo)(const EFI_GUID* space, size_t token, EFI_PCD_INFO* info);
    size_t (*GetSku)();
};
