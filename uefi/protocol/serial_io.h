// Serial I/O: a byte stream with line settings, and the vendor nodes of the terminals on it.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gSerialIoProtocolGuid = "bb25cf6f-f1d4-11d2-9a0c-0090273fc1fd"_guid;

inline constexpr EFI_GUID gPcAnsiGuid = "e0c14753-f9be-11d2-9a0c-0090273fc14d"_guid;
inline constexpr EFI_GUID gVt100Guid = "dfa66065-b419-11d3-9a2d-0090273fc14d"_guid;
inline constexpr EFI_GUID gVt100PlusGuid = "7baec70b-57e0-4c76-8e87-2f9e28088343"_guid;
inline constexpr EFI_GUID gVtUtf8Guid = "ad15a0d6-8bec-4acf-a073-d01de77e2d88"_guid;
inline constexpr EFI_GUID gUartFlowControlGuid = "37499a9d-542f-4c89-a026-35da142094e4"_guid;

constexpr uint32_t EFI_SERIAL_IO_PROTOCOL_REVISION = 0x10000;

enum EFI_PARITY_TYPE : uint32_t {
    DefaultParity,
    NoParity,
    EvenParity,
    OddParity,
    MarkParity,
    SpaceParity,
};
enum EFI_STOP_BITS_TYPE : uint32_t { DefaultStopBits, OneStopBit, OneFiveStopBits, TwoStopBits };

struct SERIAL_IO_MODE {
    uint32_t ControlMask;
    uint32_t Timeout; // microseconds for each character
    uint64_t BaudRate;
    uint32_t ReceiveFifoDepth;
    uint32_t DataBits;
    EFI_PARITY_TYPE Parity;
    EFI_STOP_BITS_TYPE StopBits;
};
static_assert(sizeof(SERIAL_IO_MODE) == 32);

constexpr uint32_t EFI_SERIAL_INPUT_BUFFER_EMPTY = 0x100;
constexpr uint32_t EFI_SERIAL_OUTPUT_BUFFER_EMPTY = 0x200;

struct EFI_SERIAL_IO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gSerialIoProtocolGuid;
    using SELF = EFI_SERIAL_IO_PROTOCOL;

    uint32_t Revision;
    EFI_STATUS (*Reset)(SELF* self);
    EFI_STATUS(*SetAttributes)
    (SELF* self, uint64_t baudRate, uint32_t receiveFifoDepth, uint32_t timeout,
     EFI_PARITY_TYPE parity, uint8_t dataBits, EFI_STOP_BITS_TYPE stopBits);
    EFI_STATUS (*SetControl)(SELF* self, uint32_t control);
    EFI_STATUS (*GetControl)(SELF* self, uint32_t* control);
    EFI_STATUS (*Write)(SELF* self, size_t* size, const void* buffer);
    EFI_STATUS (*Read)(SELF* self, size_t* size, void* buffer);
    SERIAL_IO_MODE* Mode;
};
static_assert(sizeof(EFI_SERIAL_IO_PROTOCOL) == 64);
