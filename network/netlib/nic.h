// What a handle tells about the network adapter below it: its address, its VLAN and its link.
#pragma once

#include "base/pool_string.h"
#include "uefi/protocol/simple_network.h"

// The handle itself, or the nearest one along its device path, that has Simple Network; or null.
EFI_HANDLE FindSnpHandle(EFI_HANDLE handle);

// 0 without a VLAN.
uint16_t VlanIdOfHandle(EFI_HANDLE handle);

// Null when the controller has no such child.
EFI_HANDLE VlanChildHandle(EFI_HANDLE controller, uint16_t vlanId);

struct HARDWARE_ADDRESS {
    EFI_MAC_ADDRESS Address; // zero behind Size
    size_t Size;

    Bytes Span() const { return Bytes(Address.Addr).first(Size); }
    bool operator==(const HARDWARE_ADDRESS&) const = default;
};

Result<HARDWARE_ADDRESS> MacAddressOfHandle(EFI_HANDLE handle);

// "525400123456", and "525400123456\0064" on VLAN 100.
Result<WideString> MacTextOfHandle(EFI_HANDLE handle);

// A block of the Adapter Information protocol on `handle`; empty when it has none of that type.
PoolArray<uint8_t> AdapterInformation(EFI_HANDLE handle, const EFI_GUID& type);

// An adapter that does not say counts as able.
bool NicSupportsIpv6(EFI_HANDLE controller);

// Restarts an adapter that sees no link, to make it look again.
Result<bool> DetectMediaViaSnp(EFI_HANDLE handle);

enum class MEDIA_STATE { Present, Absent, StillDetecting };

// Waits while the adapter is still detecting, in steps of 0.1 s, and then gives EFI_TIMEOUT. A
// shorter `timeout` (in timer units) only asks.
Result<MEDIA_STATE> DetectMediaStateTimed(EFI_HANDLE handle, uint64_t timeout);
