// The header of a PCI function's configuration space.
#pragma once

#include "uefi/types.h"

namespace standin::pci {

enum REGISTER : uint16_t {
    kVendorId = 0x00,
    kDeviceId = 0x02,
    kCommand = 0x04,
    kHeaderType = 0x0E,
    kFirstBar = 0x10,
    kCapabilities = 0x34,

    // Of a bridge.
    kBusNumbers = 0x18, // primary, secondary, subordinate
    kIoWindow = 0x1C,
    kMemoryWindow = 0x20,
    kPrefetchableWindow = 0x24,
    kPrefetchableBaseHigh = 0x28,
    kPrefetchableLimitHigh = 0x2C,
};

constexpr uint16_t kNoVendor = 0xFFFF;

constexpr uint16_t kDecodeIo = 0x1;
constexpr uint16_t kDecodeMemory = 0x2;
constexpr uint16_t kBusMaster = 0x4;

constexpr uint8_t kMultiFunction = 0x80;
constexpr uint8_t kBridgeHeader = 0x01;

constexpr size_t kDeviceBars = 6;
constexpr size_t kBridgeBars = 2;
constexpr uint32_t kBarIsIo = 0x1;
constexpr uint32_t kBarIs64Bit = 0x4;
constexpr uint32_t kBarIsPrefetchable = 0x8;
constexpr uint32_t kIoBarFlags = 0x3;
constexpr uint32_t kMemoryBarFlags = 0xF;

constexpr unsigned kBuses = 256;
constexpr unsigned kDevicesPerBus = 32;
constexpr unsigned kFunctionsPerDevice = 8;
constexpr uint32_t kConfigSize = 4096;
constexpr uint32_t kConventionalConfigSize = 256;

} // namespace standin::pci
