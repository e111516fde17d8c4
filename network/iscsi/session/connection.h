// A session's one connection: PDUs over a TCP socket.
#pragma once

#include "network/iscsi/session/pdu.h"
#include "network/iscsi/session/tcp_socket.h"

namespace iscsi {

struct RECEIVED_PDU {
    TARGET_PDU Header;
    PoolArray<uint8_t> Data; // empty for Data-In
};

class ISCSI_CONNECTION {
public:
    ~ISCSI_CONNECTION();

    EFI_STATUS Create(const NETWORK_STACK& stack, const TCP_SOCKET_CONFIG& config);
    EFI_STATUS Connect(uint64_t timeout);

    // Limits the waits that follow to so many timer units in all; 0 lifts the limit.
    EFI_STATUS LimitWaiting(uint64_t timeout);

    EFI_STATUS SendPdu(Bytes header, Bytes data);

    // The data of a Data-In goes straight to its place in `dataIn`.
    Result<RECEIVED_PDU> ReceivePdu(MutableBytes dataIn = {});

    // Notes the address, prefix and gateway that the IPv6 stack chose.
    EFI_STATUS ReadBackIpv6Config(ISCSI_ATTEMPT_RECORD& attempt) const;

    EFI_HANDLE TcpHandle() const { return socket_.Child().Handle(); }

    uint16_t Cid = 0;
    uint32_t ExpStatSN = 0;
    OpenRecord Kinship; // makes the pass-thru's handle a child of the socket's

private:
    const Event* Deadline() const { return limited_ ? &timer_ : nullptr; }

    TCP_SOCKET socket_;
    IP_ADDRESS remote_ = {};
    Event timer_;
    bool limited_ = false;
};

} // namespace iscsi
