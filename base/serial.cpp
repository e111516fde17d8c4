#include "base/serial.h"

#include "base/io.h"

namespace {

constexpr uint8_t kDataBits = 8;
constexpr uint8_t kStopBitField = 1;
constexpr uint8_t kParityField = 0;
constexpr uint8_t kBreakField = 0;
constexpr uint8_t kLineControl =
    (kDataBits - 5) | kStopBitField << 2 | kParityField << 3 | kBreakField << 6;

constexpr uint16_t kDivisor = kUartClockRate / kSerialBaudRate;

} // namespace

void SerialPortSetup()
{
    SerialPortProgram(kDivisor, kLineControl);
}

void SerialPortProgram(uint16_t divisor, uint8_t lineControl)
{
    PortWrite8(kSerialPortBase + kUartLineControl, lineControl | kUartDivisorLatch);
    PortWrite8(kSerialPortBase + kUartDivisorHigh, divisor >> 8);
    PortWrite8(kSerialPortBase + kUartDivisorLow, divisor & UINT8_MAX);
    PortWrite8(kSerialPortBase + kUartLineControl, lineControl);
}

void SerialPortWrite(NarrowView text)
{
    for (const char character : text) {
        while (!(PortRead8(kSerialPortBase + kUartLineStatus) & kUartTransmitterEmpty)) {
        }
        PortWrite8(kSerialPortBase + kUartData, character);
    }
}
