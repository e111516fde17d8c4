#include "standin/console/uart.h"

#include "base/dxe/event.h"
#include "base/dxe/tpl.h"
#include "base/io.h"
#include "base/memory.h"
#include "base/record.h"
#include "base/serial.h"

namespace standin::console {
namespace {

constexpr uint8_t kNoPort = 0xFF;
constexpr uint8_t kEnableFifos = 0xC1; // with the highest trigger level: QEMU fills up to it
constexpr size_t kFifoSize = 16;

constexpr uint32_t kFewestDataBits = 5;
constexpr uint32_t kMostDataBits = 8;
constexpr uint8_t kLongStop = 0x04; // one and a half bits behind five data bits, else two
constexpr uint8_t kParityBits[] = {0, 0, 0x18, 0x08, 0x28, 0x38}; // by EFI_PARITY_TYPE

constexpr uint32_t kLongestTimeout = 100'000'000;
constexpr size_t kPollMicroseconds = 10;

constexpr SERIAL_IO_MODE kDefaults = {
    .ControlMask = EFI_SERIAL_INPUT_BUFFER_EMPTY | EFI_SERIAL_OUTPUT_BUFFER_EMPTY,
    .Timeout = kStallSecond,
    .BaudRate = kSerialBaudRate,
    .ReceiveFifoDepth = 1,
    .DataBits = kMostDataBits,
    .Parity = NoParity,
    .StopBits = OneStopBit,
};

constinit SERIAL_IO_MODE gMode = kDefaults;
constinit size_t gBurstSize = 1; // what an empty transmitter takes
constinit void (*gOnChange)() = nullptr;

uint8_t Get(UART_REGISTER index)
{
    return PortRead8(kSerialPortBase + index);
}

void Put(UART_REGISTER index, uint8_t value)
{
    PortWrite8(kSerialPortBase + index, value);
}

// A timer may interrupt an image that is setting the port up, when the divisor hides the data.
bool CanReceive()
{
    return (Get(kUartLineStatus) & kUartDataReady) != 0 &&
           (Get(kUartLineControl) & kUartDivisorLatch) == 0;
}

bool CanSend()
{
    return (Get(kUartLineStatus) & kUartTransmitterEmpty) != 0;
}

bool WaitUntil(bool (*isReady)())
{
    for (size_t waited = 0; !isReady(); waited += kPollMicroseconds) {
        if (waited >= gMode.Timeout)
            return false;
        gBootServices->Stall(kPollMicroseconds);
    }
    return true;
}

void Program()
{
    const uint16_t divisor = kUartClockRate / gMode.BaudRate;
    const uint8_t frame = (gMode.DataBits - kFewestDataBits) | kParityBits[gMode.Parity] |
                          (gMode.StopBits == OneStopBit ? 0 : kLongStop);

    const RaisedTpl tpl(TPL_NOTIFY);
    SerialPortProgram(divisor, frame);
}

bool IsPossible(const SERIAL_IO_MODE& mode)
{
    const EFI_STOP_BITS_TYPE longStop =
        mode.DataBits == kFewestDataBits ? OneFiveStopBits : TwoStopBits;
    return mode.BaudRate <= kUartClockRate && kUartClockRate / mode.BaudRate <= UINT16_MAX &&
           mode.ReceiveFifoDepth <= kFifoSize && mode.Timeout <= kLongestTimeout &&
           mode.Parity <= SpaceParity && mode.DataBits >= kFewestDataBits &&
           mode.DataBits <= kMostDataBits &&
           (mode.StopBits == OneStopBit || mode.StopBits == longStop);
}

template <typename T>
T Or(std::type_identity_t<T> value, T fallback)
{
    return value != 0 ? value : fallback;
}

EFI_STATUS SetAttributes(EFI_SERIAL_IO_PROTOCOL*, uint64_t baudRate, uint32_t receiveFifoDepth,
                         uint32_t timeout, EFI_PARITY_TYPE parity, uint8_t dataBits,
                         EFI_STOP_BITS_TYPE stopBits)
{
    const SERIAL_IO_MODE wanted = {
        .ControlMask = kDefaults.ControlMask,
        .Timeout = Or(timeout, kDefaults.Timeout),
        .BaudRate = Or(baudRate, kDefaults.BaudRate),
        .ReceiveFifoDepth = Or(receiveFifoDepth, kDefaults.ReceiveFifoDepth),
        .DataBits = Or(dataBits, kDefaults.DataBits),
        .Parity = Or(parity, kDefaults.Parity),
        .StopBits = Or(stopBits, kDefaults.StopBits),
    };
    if (!IsPossible(wanted))
        return EFI_INVALID_PARAMETER;
    gMode = wanted;
    Program();
    gOnChange();
    return EFI_SUCCESS;
}

EFI_STATUS Reset(EFI_SERIAL_IO_PROTOCOL*)
{
    Program();
    return EFI_SUCCESS;
}

EFI_STATUS GetControl(EFI_SERIAL_IO_PROTOCOL*, uint32_t* control)
{
    *control = (CanReceive() ? 0 : EFI_SERIAL_INPUT_BUFFER_EMPTY) |
               (CanSend() ? EFI_SERIAL_OUTPUT_BUFFER_EMPTY : 0);
    return EFI_SUCCESS;
}

EFI_STATUS Write(EFI_SERIAL_IO_PROTOCOL*, size_t* size, const void* buffer)
{
    const Bytes bytes = BytesAt(buffer, *size);
    for (*size = 0; *size < bytes.size(); ++*size) {
        if (*size % gBurstSize == 0 && !WaitUntil(CanSend))
            return EFI_TIMEOUT;
        Put(kUartData, bytes[*size]);
    }
    return EFI_SUCCESS;
}

EFI_STATUS Read(EFI_SERIAL_IO_PROTOCOL*, size_t* size, void* buffer)
{
    const MutableBytes bytes = MutableBytesAt(buffer, *size);
    for (*size = 0; *size < bytes.size(); ++*size) {
        if (!WaitUntil(CanReceive))
            return EFI_TIMEOUT;
        bytes[*size] = Get(kUartData);
    }
    return EFI_SUCCESS;
}

} // namespace

constinit EFI_SERIAL_IO_PROTOCOL gUart = {
    .Revision = EFI_SERIAL_IO_PROTOCOL_REVISION,
    .Reset = Reset,
    .SetAttributes = SetAttributes,
    .SetControl = Unsupported,
    .GetControl = GetControl,
    .Write = Write,
    .Read = Read,
    .Mode = &gMode,
};

EFI_STATUS StartUart(void (*onChange)())
{
    if (Get(kUartLineStatus) == kNoPort)
        return EFI_NOT_FOUND;
    gOnChange = onChange;

    // Turning the FIFOs on discards what has arrived, and a key typed early is worth more than
    // they.
    if (CanSend() && !CanReceive()) {
        Put(kUartFifoControl, kEnableFifos);
        gBurstSize = kFifoSize;
    }
    return EFI_SUCCESS;
}

} // namespace standin::console
