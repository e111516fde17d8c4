// What the attempts, the form and the boot table need to know of a network adapter.
#pragma once

#include "base/byte_reader.h"
#include "base/dxe/event.h"
#include "base/list.h"
#include "network/iscsi/settings/attempt_record.h"
#include "network/netlib/nic.h"

namespace iscsi {

// How long an adapter may still lack its IPv6 address, which it reports as EFI_NO_MAPPING.
constexpr uint64_t kWaitForIpv6Address = 10 * kTimerSecond;

struct ISCSI_NIC_INFO {
    LINK_NODE Link;
    HARDWARE_ADDRESS MacAddress;
    uint16_t VlanId;
    uint8_t NicIndex; // from 1
    size_t PciBus;
    size_t PciDevice;
    size_t PciFunction;
    bool Ipv6Available;
    char MacText[kMacTextSize];

    bool HasMacText(NarrowView text) const;
};

// All but the link and the index.
Result<ISCSI_NIC_INFO> DescribeNic(EFI_HANDLE controller);

// Waits for an adapter that is still looking for its link. One that cannot tell is trusted.
EFI_STATUS RequireMedia(EFI_HANDLE controller);

} // namespace iscsi
