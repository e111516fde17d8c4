// HTTP: requests and responses over either IP version.
#pragma once

#include "uefi/protocol/service_binding.h"

inline constexpr EFI_GUID gHttpServiceBindingGuid = "bdc8e6af-d9bc-4379-a72a-e0c4e75dae1c"_guid;
inline constexpr EFI_GUID gHttpProtocolGuid = "7a59b29b-910b-4171-8242-a85a0df25b5b"_guid;

enum EFI_HTTP_VERSION : uint32_t { HttpVersion10, HttpVersion11 };

enum EFI_HTTP_METHOD : uint32_t {
    HttpMethodGet,
    HttpMethodPost,
    HttpMethodPatch,
    HttpMethodOptions,
    HttpMethodConnect,
    HttpMethodHead,
    HttpMethodPut,
    HttpMethodDelete,
    HttpMethodTrace,
};

// An enumeration, not the numbers on the wire.
enum EFI_HTTP_STATUS_CODE : uint32_t {
    HTTP_STATUS_UNSUPPORTED_STATUS,
    HTTP_STATUS_100_CONTINUE,
    HTTP_STATUS_101_SWITCHING_PROTOCOLS,
    HTTP_STATUS_200_OK,
    HTTP_STATUS_201_CREATED,
    HTTP_STATUS_202_ACCEPTED,
    HTTP_STATUS_203_NON_AUTHORITATIVE_INFORMATION,
    HTTP_STATUS_204_NO_CONTENT,
    HTTP_STATUS_205_RESET_CONTENT,
    HTTP_STATUS_206_PARTIAL_CONTENT,
    HTTP_STATUS_300_MULTIPLE_CHOICES,
    HTTP_STATUS_301_MOVED_PERMANENTLY,
    HTTP_STATUS_302_FOUND,
    HTTP_STATUS_303_SEE_OTHER,
    HTTP_STATUS_304_NOT_MODIFIED,
    HTTP_STATUS_305_USE_PROXY,
    HTTP_STATUS_307_TEMPORARY_REDIRECT,
    HTTP_STATUS_400_BAD_REQUEST,
    HTTP_STATUS_401_UNAUTHORIZED,
    HTTP_STATUS_402_PAYMENT_REQUIRED,
    HTTP_STATUS_403_FORBIDDEN,
    HTTP_STATUS_404_NOT_FOUND,
    HTTP_STATUS_405_METHOD_NOT_ALLOWED,
    HTTP_STATUS_406_NOT_ACCEPTABLE,
    HTTP_STATUS_407_PROXY_AUTHENTICATION_REQUIRED,
    HTTP_STATUS_408_REQUEST_TIME_OUT,
    HTTP_STATUS_409_CONFLICT,
    HTTP_STATUS_410_GONE,
    HTTP_STATUS_411_LENGTH_REQUIRED,
    HTTP_STATUS_412_PRECONDITION_FAILED,
    HTTP_STATUS_413_REQUEST_ENTITY_TOO_LARGE,
    HTTP_STATUS_414_REQUEST_URI_TOO_LARGE,
    HTTP_STATUS_415_UNSUPPORTED_MEDIA_TYPE,
    HTTP_STATUS_416_REQUESTED_RANGE_NOT_SATISFIED,
    HTTP_STATUS_417_EXPECTATION_FAILED,
    HTTP_STATUS_500_INTERNAL_SERVER_ERROR,
    HTTP_STATUS_501_NOT_IMPLEMENTED,
    HTTP_STATUS_502_BAD_GATEWAY,
    HTTP_STATUS_503_SERVICE_UNAVAILABLE,
    HTTP_STATUS_504_GATEWAY_TIME_OUT,
    HTTP_STATUS_505_HTTP_VERSION_NOT_SUPPORTED,
    HTTP_STATUS_308_PERMANENT_REDIRECT,
    HTTP_STATUS_429_TOO_MANY_REQUESTS,
};

struct EFI_HTTPv4_ACCESS_POINT {
    bool UseDefaultAddress;
    EFI_IPv4_ADDRESS LocalAddress;
    EFI_IPv4_ADDRESS LocalSubnet;
    uint16_t LocalPort;
};
static_assert(sizeof(EFI_HTTPv4_ACCESS_POINT) == 12);

struct EFI_HTTPv6_ACCESS_POINT {
    EFI_IPv6_ADDRESS LocalAddress;
    uint16_t LocalPort;
};
static_assert(sizeof(EFI_HTTPv6_ACCESS_POINT) == 18);

struct EFI_HTTP_CONFIG_DATA {
    EFI_HTTP_VERSION HttpVersion;
    uint32_t TimeOutMillisec;
    bool LocalAddressIsIPv6;
    union {
        EFI_HTTPv4_ACCESS_POINT* IPv4Node;
        EFI_HTTPv6_ACCESS_POINT* IPv6Node;
    } AccessPoint;
};

struct EFI_HTTP_REQUEST_DATA {
    EFI_HTTP_METHOD Method;
    const char16_t* Url;
};
static_assert(sizeof(EFI_HTTP_REQUEST_DATA) == 16);

struct EFI_HTTP_RESPONSE_DATA {
    EFI_HTTP_STATUS_CODE StatusCode;
};
static_assert(sizeof(EFI_HTTP_RESPONSE_DATA) == 4);

struct EFI_HTTP_HEADER {
    const char* FieldName;
    const char* FieldValue;
};
static_assert(sizeof(EFI_HTTP_HEADER) == 16);

// A response's headers, with each name and value, are pool memory for the caller to free.
struct EFI_HTTP_MESSAGE {
    union {
        EFI_HTTP_REQUEST_DATA* Request;
        EFI_HTTP_RESPONSE_DATA* Response;
    } Data;
    size_t HeaderCount;
    EFI_HTTP_HEADER* Headers;
    size_t BodyLength;
    void* Body;
};

struct EFI_HTTP_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS Status;
    EFI_HTTP_MESSAGE* Message;
};
static_assert(sizeof(EFI_HTTP_TOKEN) == 24);

struct EFI_HTTP_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gHttpProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gHttpServiceBindingGuid;
    using SELF = EFI_HTTP_PROTOCOL;

    EFI_STATUS (*GetModeData)(SELF* self, EFI_HTTP_CONFIG_DATA* config);
    EFI_STATUS (*Configure)(SELF* self, const EFI_HTTP_CONFIG_DATA* config);
    EFI_STATUS (*Request)(SELF* self, EFI_HTTP_TOKEN* token);
    EFI_STATUS (*Cancel)(SELF* self, EFI_HTTP_TOKEN* token);
    EFI_STATUS (*Response)(SELF* self, EFI_HTTP_TOKEN* token);
    EFI_STATUS (*Poll)(SELF* self);
};
static_assert(sizeof(EFI_HTTP_PROTOCOL) == 48);
