// What the driver keeps for each adapter and IP version that it is started on.
#pragma once

#include "base/list.h"
#include "network/iscsi/pass_thru.h"

namespace iscsi {

// Installed on an adapter, such a GUID says that the driver is started there.
inline constexpr EFI_GUID gIscsiIp4CallerIdGuid = "fa3cde4c-87c2-427d-aede-7dd096c88c58"_guid;
inline constexpr EFI_GUID gIscsiIp6CallerIdGuid = "28be27e5-66cc-4a31-a315-db14c3744d85"_guid;

inline const EFI_GUID& CallerIdOf(const NETWORK_STACK& stack)
{
    return stack.Ipv6 ? gIscsiIp6CallerIdGuid : gIscsiIp4CallerIdGuid;
}

class ISCSI_DRIVER_DATA {
public:
    explicit ISCSI_DRIVER_DATA(const NETWORK_STACK& stack) : Stack(stack) {}

    // Registers the adapter and marks it as started. The record then lives until Destroy.
    static Result<ISCSI_DRIVER_DATA*> CreateDriverData(const NETWORK_STACK& stack);

    // Forgets the adapter's attempts too. While the disk is in use everything stays.
    EFI_STATUS DestroyDriverData();

    // Makes a child of the session; a failure ends the session.
    EFI_STATUS Publish(PoolPtr<ISCSI_SESSION> session);

    // The child stays, but no longer holds on to the TCP children.
    void ReleaseChild();

    // Whether the attempt is the one whose session was published here.
    bool Serves(const ISCSI_ATTEMPT_RECORD& attempt) const;

    EFI_HANDLE ManagedHandle() const { return tcpChild_.Handle(); }

    LINK_NODE Link = {};
    const NETWORK_STACK Stack;
    uint8_t NicIndex = 0;
    PoolPtr<ScsiChannel> Channel; // null while no attempt has logged in

private:
    EFI_STATUS ClaimChild();
    void ForgetAttempts() const;
    void ExitBootServicesNotify();

    // It is never configured. Stopping the adapter reaches the driver through it.
    TcpChild tcpChild_;
    OpenRecord kinship_;
    Event exitBootServices_;
};

extern OwningList<&ISCSI_DRIVER_DATA::Link> gStarted;

// Of the attempts that serve a disk, the first in the user's order. Null when none does.
const ISCSI_ATTEMPT_RECORD* BootAttempt();

} // namespace iscsi
