// Finding the PCI functions, numbering the buses and giving every BAR an address.
#pragma once

#include <array>

#include "base/list.h"
#include "standin/pci/spaces.h"

namespace standin::pci {

// A bridge has one window of each kind, and so has the root.
enum WINDOW_KIND : uint8_t { kIo, kMemory32, kMemory64, kWindowKinds };

// A BAR or a window.
struct RESOURCE {
    WINDOW_KIND Kind;
    uint64_t Base; // 0 if there was no room
    uint64_t Size; // 0 if it is not used
    uint64_t Alignment;
    uint32_t BarFlags;
};

using Windows = std::array<RESOURCE, kWindowKinds>;

struct FUNCTION {
    LINK_NODE Link;
    LOCATION Location;
    const FUNCTION* Bridge; // that leads to it; null on the root bus
    bool IsBridge;
    std::array<RESOURCE, kDeviceBars> Bars;
    Windows BridgeWindows;
};

struct TOPOLOGY {
    Windows RootWindows;
    OwningList<&FUNCTION::Link> Functions; // a bridge comes before what lies behind it
    uint8_t LastBus;
};

// Fills in all but RootWindows. Bridges are left forwarding, and devices for their drivers to
// enable.
EFI_STATUS Enumerate(TOPOLOGY& topology);

} // namespace standin::pci
