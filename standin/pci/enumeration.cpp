#include "standin/pci/enumeration.h"

#include "base/array.h"

namespace standin::pci {
namespace {

constexpr uint64_t kWindowGranularity[kWindowKinds] = {4 * kKiB, kMiB, kMiB};

uint32_t ProbeRegister(const REGION& config, size_t bar)
{
    const size_t offset = kFirstBar + bar * sizeof(uint32_t);
    config.Store<uint32_t>(offset, UINT32_MAX);
    return config.Load<uint32_t>(offset);
}

bool Is64Bit(const RESOURCE& bar)
{
    return bar.Kind != kIo && (bar.BarFlags & kBarIs64Bit);
}

// After a reset nothing is decoded, so the BARs need not be restored until they get their
// addresses.
void ProbeBars(FUNCTION& function, bool hasWindow64)
{
    const REGION config = ConfigSpaceOf(function.Location);
    const size_t count = function.IsBridge ? kBridgeBars : kDeviceBars;
    for (size_t i = 0; i < count; i++) {
        RESOURCE& bar = function.Bars[i];
        uint64_t writable = ProbeRegister(config, i);
        bar.Kind = writable & kBarIsIo ? kIo : kMemory32;
        bar.BarFlags = writable & (bar.Kind == kIo ? kIoBarFlags : kMemoryBarFlags);
        if (Is64Bit(bar) && ++i < count)
            writable |= uint64_t{ProbeRegister(config, i)} << 32;
        if (Is64Bit(bar) && (bar.BarFlags & kBarIsPrefetchable) && hasWindow64)
            bar.Kind = kMemory64;
        writable -= bar.BarFlags;
        bar.Size = bar.Alignment = writable & -writable;
    }
}

void SetBusNumbers(const FUNCTION& bridge, uint8_t secondary, uint8_t subordinate)
{
    ConfigSpaceOf(bridge.Location)
        .Store<uint32_t>(kBusNumbers, bridge.Location.Bus | secondary << 8 | subordinate << 16);
}

// What the functions directly behind `bridge` need of one kind. With the most demanding alignment
// first they pack without gaps.
Result<Array<RESOURCE*>> NeedsBehind(const TOPOLOGY& topology, const FUNCTION* bridge,
                                     WINDOW_KIND kind)
{
    Array<RESOURCE*> needs;
    const auto add = [&](RESOURCE& resource) {
        if (resource.Size == 0 || resource.Kind != kind)
            return EFI_SUCCESS;
        RESOURCE** place = std::find_if(needs.begin(), needs.end(), [&](const RESOURCE* other) {
            return other->Alignment < resource.Alignment;
        });
        return Allocated(needs.Insert(place - needs.begin(), &resource));
    };
    for (FUNCTION& function : topology.Functions) {
        if (function.Bridge != bridge)
            continue;
        for (RESOURCE& bar : function.Bars)
            TRY(add(bar));
        TRY(add(function.BridgeWindows[kind]));
    }
    return needs;
}

EFI_STATUS SizeWindows(const TOPOLOGY& topology, FUNCTION& bridge)
{
    for (const WINDOW_KIND kind : {kIo, kMemory32, kMemory64}) {
        RESOURCE window = {.Kind = kind, .Alignment = kWindowGranularity[kind]};
        const Array<RESOURCE*> needs = TRY(NeedsBehind(topology, &bridge, kind));
        for (const RESOURCE* need : needs) {
            window.Size = AlignUp(window.Size, need->Alignment) + need->Size;
            window.Alignment = std::max(window.Alignment, need->Alignment);
        }
        window.Size = AlignUp(window.Size, kWindowGranularity[kind]);
        bridge.BridgeWindows[kind] = window;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ScanBus(TOPOLOGY& topology, const FUNCTION* bridge, uint8_t bus);

EFI_STATUS AddFunction(TOPOLOGY& topology, const FUNCTION* bridge, LOCATION location,
                       uint8_t headerType)
{
    PoolPtr<FUNCTION> created = TRY(Allocated(PoolNew<FUNCTION>()));
    FUNCTION& function = topology.Functions.InsertBack(std::move(created));
    function.Location = location;
    function.Bridge = bridge;
    function.IsBridge = (headerType & ~kMultiFunction) == kBridgeHeader;
    ProbeBars(function, topology.RootWindows[kMemory64].Size > 0);
    if (!function.IsBridge || topology.LastBus == kBuses - 1)
        return EFI_SUCCESS;

    const uint8_t secondary = ++topology.LastBus;
    SetBusNumbers(function, secondary, kBuses - 1);
    TRY(ScanBus(topology, &function, secondary));
    SetBusNumbers(function, secondary, topology.LastBus);
    return SizeWindows(topology, function);
}

EFI_STATUS ScanBus(TOPOLOGY& topology, const FUNCTION* bridge, uint8_t bus)
{
    for (uint8_t device = 0; device < kDevicesPerBus; device++) {
        uint8_t functions = 1;
        for (uint8_t function = 0; function < functions; function++) {
            const LOCATION location = {bus, device, function};
            const REGION config = ConfigSpaceOf(location);
            if (config.Load<uint16_t>(kVendorId) == kNoVendor)
                continue;
            const auto headerType = config.Load<uint8_t>(kHeaderType);
            if (headerType & kMultiFunction)
                functions = kFunctionsPerDevice;
            TRY(AddFunction(topology, bridge, location, headerType));
        }
    }
    return EFI_SUCCESS;
}

// What does not fit is passed over, so that the rest still works.
EFI_STATUS ShareOut(const TOPOLOGY& topology, const FUNCTION* bridge, const Windows& windows)
{
    for (const RESOURCE& window : windows) {
        if (window.Base == 0)
            continue;
        const Array<RESOURCE*> needs = TRY(NeedsBehind(topology, bridge, window.Kind));
        uint64_t next = window.Base;
        for (RESOURCE* need : needs) {
            const uint64_t base = AlignUp(next, need->Alignment);
            if (FitsWithin(base, need->Size, window.Base + window.Size)) {
                need->Base = base;
                next = base + need->Size;
            }
        }
    }
    return EFI_SUCCESS;
}

void ProgramBars(const FUNCTION& function)
{
    const REGION config = ConfigSpaceOf(function.Location);
    for (size_t i = 0; i < kDeviceBars; i++) {
        const RESOURCE& bar = function.Bars[i];
        const size_t offset = kFirstBar + i * sizeof(uint32_t);
        if (bar.Size == 0)
            continue;
        config.Store<uint32_t>(offset, bar.Base);
        if (Is64Bit(bar))
            config.Store<uint32_t>(offset + sizeof(uint32_t), bar.Base >> 32);
    }
}

struct BOUNDS {
    uint64_t First;
    uint64_t Last;

    // A window's register holds the upper halves of two addresses of `bits` bits.
    uint32_t Pack(unsigned bits) const
    {
        const unsigned half = bits / 2;
        return BitField(First, half, half) | (BitField(Last, half, half) & ~kMemoryBarFlags)
                                                 << half;
    }
};

// A window is closed by making it end before it begins.
BOUNDS BoundsOf(const RESOURCE& window)
{
    if (window.Base == 0)
        return {.First = kWindowGranularity[window.Kind], .Last = 0};
    return {.First = window.Base, .Last = window.Base + window.Size - 1};
}

void OpenWindows(const FUNCTION& bridge)
{
    const REGION config = ConfigSpaceOf(bridge.Location);
    const BOUNDS high = BoundsOf(bridge.BridgeWindows[kMemory64]);
    config.Store<uint16_t>(kIoWindow, BoundsOf(bridge.BridgeWindows[kIo]).Pack(16));
    config.Store<uint32_t>(kMemoryWindow, BoundsOf(bridge.BridgeWindows[kMemory32]).Pack(32));
    config.Store<uint32_t>(kPrefetchableWindow, high.Pack(32));
    if (high.Last > UINT32_MAX) {
        config.Store<uint32_t>(kPrefetchableBaseHigh, high.First >> 32);
        config.Store<uint32_t>(kPrefetchableLimitHigh, high.Last >> 32);
    }
    config.Store<uint16_t>(kCommand, kDecodeIo | kDecodeMemory | kBusMaster);
}

} // namespace

EFI_STATUS Enumerate(TOPOLOGY& topology)
{
    TRY(ScanBus(topology, nullptr, 0));
    TRY(ShareOut(topology, nullptr, topology.RootWindows));
    for (const FUNCTION& function : topology.Functions) {
        ProgramBars(function);
        if (function.IsBridge) {
            TRY(ShareOut(topology, &function, function.BridgeWindows));
            OpenWindows(function);
        }
    }
    return EFI_SUCCESS;
}

} // namespace standin::pci
