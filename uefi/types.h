// The data types and status codes that every UEFI and PI interface is declared with.
//
// The standards' UINTN is size_t here, BOOLEAN is bool and CHAR16 is char16_t. No declaration
// names a calling convention: the firmware target's own convention is the one UEFI prescribes.
#pragma once

#include <cstddef>
#include <cstdint>

using EFI_HANDLE = void*;
using EFI_EVENT = void*;
using EFI_TPL = size_t;
using EFI_LBA = uint64_t;
using EFI_PHYSICAL_ADDRESS = uint64_t;
using EFI_VIRTUAL_ADDRESS = uint64_t;

constexpr uint64_t kStatusErrorBit = uint64_t{1} << 63;

enum EFI_STATUS : uint64_t {
    EFI_SUCCESS = 0,

    EFI_WARN_UNKNOWN_GLYPH = 1,
    EFI_WARN_DELETE_FAILURE = 2,
    EFI_WARN_WRITE_FAILURE = 3,
    EFI_WARN_BUFFER_TOO_SMALL = 4,
    EFI_WARN_STALE_DATA = 5,
    EFI_WARN_FILE_SYSTEM = 6,
    EFI_WARN_RESET_REQUIRED = 7,

    EFI_LOAD_ERROR = kStatusErrorBit | 1,
    EFI_INVALID_PARAMETER = kStatusErrorBit | 2,
    EFI_UNSUPPORTED = kStatusErrorBit | 3,
    EFI_BAD_BUFFER_SIZE = kStatusErrorBit | 4,
    EFI_BUFFER_TOO_SMALL = kStatusErrorBit | 5,
    EFI_NOT_READY = kStatusErrorBit | 6,
    EFI_DEVICE_ERROR = kStatusErrorBit | 7,
    EFI_WRITE_PROTECTED = kStatusErrorBit | 8,
    EFI_OUT_OF_RESOURCES = kStatusErrorBit | 9,
    EFI_VOLUME_CORRUPTED = kStatusErrorBit | 10,
    EFI_VOLUME_FULL = kStatusErrorBit | 11,
    EFI_NO_MEDIA = kStatusErrorBit | 12,
    EFI_MEDIA_CHANGED = kStatusErrorBit | 13,
    EFI_NOT_FOUND = kStatusErrorBit | 14,
    EFI_ACCESS_DENIED = kStatusErrorBit | 15,
    EFI_NO_RESPONSE = kStatusErrorBit | 16,
    EFI_NO_MAPPING = kStatusErrorBit | 17,
    EFI_TIMEOUT = kStatusErrorBit | 18,
    EFI_NOT_STARTED = kStatusErrorBit | 19,
    EFI_ALREADY_STARTED = kStatusErrorBit | 20,
    EFI_ABORTED = kStatusErrorBit | 21,
    EFI_ICMP_ERROR = kStatusErrorBit | 22,
    EFI_TFTP_ERROR = kStatusErrorBit | 23,
    EFI_PROTOCOL_ERROR = kStatusErrorBit | 24,
    EFI_INCOMPATIBLE_VERSION = kStatusErrorBit | 25,
    EFI_SECURITY_VIOLATION = kStatusErrorBit | 26,
    EFI_CRC_ERROR = kStatusErrorBit | 27,
    EFI_END_OF_MEDIA = kStatusErrorBit | 28,
    EFI_END_OF_FILE = kStatusErrorBit | 31,
    EFI_INVALID_LANGUAGE = kStatusErrorBit | 32,
    EFI_COMPROMISED_DATA = kStatusErrorBit | 33,
    EFI_IP_ADDRESS_CONFLICT = kStatusErrorBit | 34,
    EFI_HTTP_ERROR = kStatusErrorBit | 35,

    EFI_NETWORK_UNREACHABLE = kStatusErrorBit | 100,
    EFI_HOST_UNREACHABLE = kStatusErrorBit | 101,
    EFI_PROTOCOL_UNREACHABLE = kStatusErrorBit | 102,
    EFI_PORT_UNREACHABLE = kStatusErrorBit | 103,
    EFI_CONNECTION_FIN = kStatusErrorBit | 104,
    EFI_CONNECTION_RESET = kStatusErrorBit | 105,
    EFI_CONNECTION_REFUSED = kStatusErrorBit | 106,

    // PI's own codes have bit 61 set as well.
    EFI_REQUEST_UNLOAD_IMAGE = kStatusErrorBit | uint64_t{1} << 61 | 1,
    EFI_NOT_AVAILABLE_YET = kStatusErrorBit | uint64_t{1} << 61 | 2,
};

// Warnings are not errors.
constexpr bool IsError(EFI_STATUS status)
{
    return (status & kStatusErrorBit) != 0;
}

struct EFI_GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    constexpr bool operator==(const EFI_GUID&) const = default;
};
static_assert(sizeof(EFI_GUID) == 16);

// Deliberately undefined: a malformed GUID literal calls it and so fails to compile.
void MalformedGuidLiteral();

// "8be4df61-93ca-11d2-aa0d-00e098032b8c"_guid
consteval EFI_GUID operator""_guid(const char* text, size_t length)
{
    if (length != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        MalformedGuidLiteral();
    auto take = [&text](int digits) {
        uint32_t value = 0;
        text += *text == '-' ? 1 : 0;
        for (; digits > 0; digits--, text++) {
            const char lower = static_cast<char>(*text | 0x20);
            if (*text >= '0' && *text <= '9')
                value = value * 16 + (*text - '0');
            else if (lower >= 'a' && lower <= 'f')
                value = value * 16 + (lower - 'a' + 10);
            else
                MalformedGuidLiteral();
        }
        return value;
    };
    EFI_GUID guid = {take(8), static_cast<uint16_t>(take(4)), static_cast<uint16_t>(take(4)), {}};
    for (uint8_t& byte : guid.Data4)
        byte = static_cast<uint8_t>(take(2));
    return guid;
}

// The number whose bytes in memory spell the text: Signature("PCIR"), Signature("IBI SYST").
template <size_t N>
    requires(N == 5 || N == 9)
consteval auto Signature(const char (&text)[N])
{
    uint64_t value = 0;
    for (size_t i = N - 1; i-- > 0;)
        value = value << 8 | static_cast<uint8_t>(text[i]);
    if constexpr (N == 5)
        return static_cast<uint32_t>(value);
    else
        return value;
}

struct EFI_TABLE_HEADER {
    uint64_t Signature;
    uint32_t Revision;
    uint32_t HeaderSize;
    uint32_t CRC32;
    uint32_t Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);

constexpr int16_t EFI_UNSPECIFIED_TIMEZONE = 0x07FF;
constexpr uint8_t EFI_TIME_ADJUST_DAYLIGHT = 0x01;
constexpr uint8_t EFI_TIME_IN_DAYLIGHT = 0x02;

struct EFI_TIME {
    uint16_t Year;
    uint8_t Month;
    uint8_t Day;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Second;
    uint8_t Pad1;
    uint32_t Nanosecond;
    int16_t TimeZone;
    uint8_t Daylight;
    uint8_t Pad2;
};
static_assert(sizeof(EFI_TIME) == 16);

// Addresses are in network byte order.
struct EFI_MAC_ADDRESS {
    uint8_t Addr[32];

    constexpr bool operator==(const EFI_MAC_ADDRESS&) const = default;
};

struct EFI_IPv4_ADDRESS {
    uint8_t Addr[4];

    constexpr bool operator==(const EFI_IPv4_ADDRESS&) const = default;
};

struct EFI_IPv6_ADDRESS {
    uint8_t Addr[16];

    constexpr bool operator==(const EFI_IPv6_ADDRESS&) const = default;
};

union EFI_IP_ADDRESS {
    uint32_t Addr[4];
    EFI_IPv4_ADDRESS v4;
    EFI_IPv6_ADDRESS v6;
};
static_assert(sizeof(EFI_IP_ADDRESS) == 16 && alignof(EFI_IP_ADDRESS) == 4);
