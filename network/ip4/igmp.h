// The multicast groups that an adapter is in, and IGMP versions 1 and 2 (RFC 2236).
#pragma once

#include "base/array.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;

class GroupMemberships {
public:
    explicit GroupMemberships(IPV4_NIC_SERVICE& service) : service_(service) {}

    // Joins the group of all systems.
    EFI_STATUS IgmpStart();

    // Joins are counted: the adapter leaves a group with the last of those who joined it.
    EFI_STATUS IgmpJoin(uint32_t group);
    EFI_STATUS IgmpLeave(uint32_t group);

    bool Has(uint32_t group) const { return MembershipFind(group) != nullptr; }

    void IgmpInput(Bytes message);

    // Once a second.
    void IgmpTick();

private:
    struct MULTICAST_MEMBERSHIP {
        uint32_t Address;
        size_t RefCount;
        uint32_t ReportDelay; // seconds until a report is due; 0 when none is
        bool LastReporter;
        EFI_MAC_ADDRESS Mac;
    };

    MULTICAST_MEMBERSHIP* MembershipFind(uint32_t group) const;
    EFI_STATUS Add(MULTICAST_MEMBERSHIP membership);
    void OnQuery(uint32_t group, uint8_t maxResponseTime);
    EFI_STATUS IgmpSend(uint32_t destination, uint8_t type, uint32_t group);
    EFI_STATUS IgmpReport(uint32_t group);

    IPV4_NIC_SERVICE& service_;
    Array<MULTICAST_MEMBERSHIP> memberships_;
    uint32_t igmpV1QuerierTimer_ = 0; // seconds for which such a querier counts as present
};

} // namespace ip4
