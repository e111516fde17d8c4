/*
 * Moves whole PDUs over a TCP socket and limits how long the waits may last. Create must come
 * first, since it makes the timer that Connect and LimitWaiting set. ReceivePdu reads header, data
 * and padding in turn, and heeds the timer only while LimitWaiting has a limit in force.
 */
#include "network/iscsi/session/connection.h"

#include "base/byte_reader.h"
#include "base/dxe/ip6_mode.h"
#include "network/netlib/address.h"

namespace iscsi {

ISCSI_CONNECTION::~ISCSI_CONNECTION()
{
    // Kinship is tied to the socket's handle, so it is closed while that handle still exists.
    Kinship.Close();
    socket_.Reset();
}

EFI_STATUS ISCSI_CONNECTION::Create(const NETWORK_STACK& stack, const TCP_SOCKET_CONFIG& config)
{
    remote_ = config.RemoteAddress;
    timer_ = TRY(Event::Timer());
    return socket_.Create(stack, config);
}

EFI_STATUS ISCSI_CONNECTION::Connect(uint64_t timeout)
{
    TRY(timer_.SignalAfter(timeout));
    return socket_.Connect(&timer_);
}

EFI_STATUS ISCSI_CONNECTION::LimitWaiting(uint64_t timeout)
{
    // The last limit may have run out with nobody looking.
    timer_.CancelTimer();
    // Asking also clears the signal, so that a stale one does not end the next wait at once.
    timer_.IsSignalled();
    limited_ = timeout != 0;
    return limited_ ? timer_.SignalAfter(timeout) : EFI_SUCCESS;
}

EFI_STATUS ISCSI_CONNECTION::SendPdu(Bytes header, Bytes data)
{
    static constexpr uint8_t kZeros[kPduWordSize] = {};
    return socket_.Transmit(header, data, {kZeros, PaddingFor(data.size())});
}

Result<RECEIVED_PDU> ISCSI_CONNECTION::ReceivePdu(MutableBytes dataIn)
{
    // The socket looks at the time only while it waits, which a talkative target never lets it.
    TRY(Require(!limited_ || !timer_.IsSignalled(), EFI_TIMEOUT));
    RECEIVED_PDU pdu = {};
    TRY(socket_.Receive(MutableBytesOf(pdu.Header), Deadline()));
    TRY(Expect(pdu.Header.Start.TotalAhsLength == 0));
    const size_t length = pdu.Header.Start.DataSegmentLength;
    if (length == 0)
        return pdu;

    MutableBytes place;
    if (pdu.Header.Opcode() == kDataIn) {
        // Slice fails when offset and length reach beyond `dataIn`, which makes it a protocol
        // error. With the default empty `dataIn`, a Data-In that carries data is refused.
        place = TRY(Expect(Slice(dataIn, pdu.Header.BufferOffset, length)));
    } else {
        TRY(Expect(length <= kOwnMaxRecvDataSegmentLength));
        pdu.Data = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(length)));
        place = pdu.Data.Span();
    }
    TRY(socket_.Receive(place, Deadline()));
    uint8_t padding[kPduWordSize];
    // The padding is read and dropped, or the next header would be read from the wrong place: 5
    // data bytes are followed by 3 more.
    TRY(socket_.Receive({padding, PaddingFor(length)}, Deadline()));
    return pdu;
}

EFI_STATUS ISCSI_CONNECTION::ReadBackIpv6Config(ISCSI_ATTEMPT_RECORD& attempt) const
{
    EFI_TCP6_PROTOCOL* tcp = socket_.Child().Tcp6.Get();
    Ip6ModeData mode;
    TRY(tcp->GetModeData(tcp, nullptr, nullptr, &mode, nullptr, nullptr));
    TRY(Require(mode.IsConfigured, EFI_ABORTED));

    attempt.LocalIp.v6 = mode.ConfigData.StationAddress;
    // Stays 0 if the station address is not among the listed ones.
    attempt.PrefixLength = 0;
    for (const EFI_IP6_ADDRESS_INFO& own : mode.Addresses()) {
        if (own.Address == attempt.LocalIp.v6)
            attempt.PrefixLength = own.PrefixLength;
    }

    uint8_t longest = 0;
    for (const EFI_IP6_ROUTE_TABLE& route : mode.Routes()) {
        if (route.PrefixLength > longest &&
            Ip6PrefixEqual(route.Destination, remote_.v6, route.PrefixLength)) {
            longest = route.PrefixLength;
            attempt.Gateway.v6 = route.Gateway;
        }
    }
    return EFI_SUCCESS;
}

} // namespace iscsi
