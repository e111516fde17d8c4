// A blocking TCP client over either IP version. It waits by polling, so it works at TPL_CALLBACK.
#pragma once

#include "network/iscsi/settings/attempt_record.h"
#include "network/netlib/completion.h"
#include "network/netlib/service_child.h"
#include "uefi/protocol/tcp.h"

namespace iscsi {

// An IP version's binding on one adapter.
struct NETWORK_STACK {
    EFI_HANDLE Controller;
    EFI_HANDLE BindingHandle;
    bool Ipv6;

    const EFI_GUID& TcpGuid() const { return Ipv6 ? gTcp6ProtocolGuid : gTcp4ProtocolGuid; }
};

// A child of the stack's TCP service, open by driver.
class TcpChild {
public:
    EFI_STATUS Create(const NETWORK_STACK& stack);
    EFI_HANDLE Handle() const { return Tcp4 ? Tcp4.Handle() : Tcp6.Handle(); }
    void Destroy() { *this = {}; }

    // Calls `work` with the protocol, whichever it is.
    auto With(auto work) const { return Tcp4 ? work(Tcp4.Get()) : work(Tcp6.Get()); }

    ServiceChild<EFI_TCP4_PROTOCOL> Tcp4;
    ServiceChild<EFI_TCP6_PROTOCOL> Tcp6;
};

struct TCP_SOCKET_CONFIG {
    IP_ADDRESS RemoteAddress;
    uint16_t RemotePort;

    // Over IPv6 the stack chooses these.
    EFI_IPv4_ADDRESS LocalAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    EFI_IPv4_ADDRESS Gateway;
};

// It must stay where it was created. A wait that `timeout` ends gives EFI_TIMEOUT.
class TCP_SOCKET {
public:
    ~TCP_SOCKET();

    EFI_STATUS Create(const NETWORK_STACK& stack, const TCP_SOCKET_CONFIG& config);
    EFI_STATUS Connect(const Event* timeout);

    // One transmission, straight from the caller's memory. Only TCP's own retries limit it.
    EFI_STATUS Transmit(Bytes header, Bytes data, Bytes padding);

    // Fills all of `buffer`.
    EFI_STATUS Receive(MutableBytes buffer, const Event* timeout);

    // Aborts the connection.
    void Reset();

    const TcpChild& Child() const { return child_; }

private:
    EFI_STATUS Configure4(const TCP_SOCKET_CONFIG& config);
    EFI_STATUS Configure6(const TCP_SOCKET_CONFIG& config);
    EFI_STATUS Await(EFI_TCP_COMPLETION_TOKEN& token, const Event* timeout);
    void Unconfigure();

    Completion completion_;
    TcpChild child_;
};

} // namespace iscsi
