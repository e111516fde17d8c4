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
    PortWrite8(kSerialPortBase + kUartLineControl, kLineControl | kUartDivisorLatch);
    PortWrite8(kSerialPortBase + kUartDivisorHigh, kDivisor >> 8);
    PortWrite8(kSerialPortBase + kUartDivisorLow, kDivisor & 0xFF);
    PortWrite8(kSerialPortBase + kUartLineControl, kLineControl);
}

void SerialPortWrite(NarrowView text)
{
    for (const char character : text) {
        while (!(PortRead8(kSerialPortBase + kUartLineStatus) & kUartTransmitterEmpty)) {
        }
        PortWrite8(kSerialPortBase + kUartData, character);
    }
}
