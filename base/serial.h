// The first serial port, a 16550.
#pragma once

#include "base/text.h"

constexpr uint16_t kSerialPortBase = 0x3F8;
constexpr uint64_t kSerialBaudRate = 115200;

enum UART_REGISTER : uint16_t {
    kUartData = 0,
    kUartDivisorLow = 0, // while the divisor latch is open
    kUartInterruptEnable = 1,
    kUartDivisorHigh = 1, // likewise
    kUartFifoControl = 2,
    kUartLineControl = 3,
    kUartModemControl = 4,
    kUartLineStatus = 5,
    kUartModemStatus = 6,
};

constexpr uint64_t kUartClockRate = 115200; // the baud rate at divisor 1
constexpr uint8_t kUartDivisorLatch = 0x80;
constexpr uint8_t kUartDataReady = 0x01;
constexpr uint8_t kUartTransmitterEmpty = 0x20;

// Programs the speed and the frame, and touches nothing else. Every image does so at its entry.
void SerialPortSetup();

// Sets the divisor of kUartClockRate and the frame: the bits of the line control register.
void SerialPortProgram(uint16_t divisor, uint8_t lineControl);

// Waits for the transmitter before each character.
void SerialPortWrite(NarrowView text);
