// A session with a target: one connection, which is replaced by a new login when it breaks.
#pragma once

#include "network/iscsi/session/connection.h"
#include "network/iscsi/session/parameters.h"

namespace iscsi {

// Where a target listens.
struct PORTAL {
    IP_ADDRESS Address;
    uint16_t Port;
    char HostName[kHostNameSize]; // unless empty, it stands for the address
};

// What begins anew with every login.
struct SESSION_STATE : OPERATIONAL_PARAMETERS {
    uint16_t Tsih = 0;
    uint16_t TargetPortalGroupTag = 0;
    uint32_t InitiatorTaskTag = 1;
    uint32_t CmdSN = 1;
    uint32_t ExpCmdSN = 0;
    uint32_t MaxCmdSN = 0;

    void UpdateCmdSnWindow(const TARGET_NUMBERS& numbers);
};

class ISCSI_SESSION {
public:
    ISCSI_SESSION(const NETWORK_STACK& stack, const ISCSI_ATTEMPT_RECORD& attempt)
        : Attempt(attempt), stack_(stack)
    {}

    // Drops any connection and logs in, following one redirection. EFI_SECURITY_VIOLATION, before
    // any connection, for mutual CHAP with one secret for both ways.
    EFI_STATUS LogIn();

    // Resets the connection without a logout.
    void AbortSession() { Connection.reset(); }

    // Makes `handle` the child of this connection and of those to come; null ends that.
    EFI_STATUS SetChild(EFI_HANDLE handle);

    bool WasLoggedIn() const { return wasLoggedIn_; }

    // Its own copy: whatever the form does, a new login leads to the same disk. A login notes in it
    // the addresses that DNS and the IPv6 stack gave.
    AttemptCopy Attempt;

    SESSION_STATE State;
    PoolPtr<ISCSI_CONNECTION> Connection; // null unless logged in
    std::optional<PORTAL> Redirection;

private:
    EFI_STATUS SessionLogin();
    EFI_STATUS LocateTarget(TCP_SOCKET_CONFIG& config);
    EFI_STATUS ConnectionLogin(const TCP_SOCKET_CONFIG& config, uint16_t cid);

    NETWORK_STACK stack_;
    EFI_HANDLE child_ = nullptr;
    bool wasLoggedIn_ = false;
};

} // namespace iscsi
