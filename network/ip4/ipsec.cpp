#include "network/ip4/ipsec.h"

#include "base/dxe/tpl.h"
#include "network/ip4/service.h"
#include "uefi/protocol/ipsec2.h"

namespace ip4 {
namespace {

constinit EFI_IPSEC2_PROTOCOL* gIpsec = nullptr;
constinit Event gArrival;

void OnIpsecArrival()
{
    gIpsec = LocateProtocolOrNull<EFI_IPSEC2_PROTOCOL>();
    if (gIpsec)
        gArrival.Close();
}

// Also gives the service the packet size that goes with the answer.
bool IsActiveFor(IPV4_NIC_SERVICE& service)
{
    const bool active = gIpsec && !gIpsec->DisabledFlag;
    service.MaxPacketSize = service.SavedMaxPacketSize - (active ? kIpsecOverhead : 0);
    return active;
}

struct PROCESSED {
    Bytes Options;
    Fragments Payload;
    bool Replaced; // else Payload is the table that was given
    Loan Memory;
};

Result<PROCESSED> Process(const IPV4_NIC_SERVICE& service, HEADER_FIELDS& header, Bytes options,
                          std::span<EFI_FRAGMENT_DATA> payload, EFI_IPSEC_TRAFFIC_DIR direction)
{
    void* newOptions = options.empty() ? nullptr : const_cast<uint8_t*>(options.data());
    uint32_t optionsLength = options.size();
    EFI_FRAGMENT_DATA* table = payload.data();
    uint32_t count = payload.size();
    EFI_EVENT recycle = nullptr;
    TRY(gIpsec->ProcessExt(gIpsec, service.Controller, kIpVersion, &header, &header.Protocol,
                           &newOptions, &optionsLength, &table, &count, direction, &recycle));

    const bool replaced = table != payload.data() || count != payload.size();
    PROCESSED processed = {BytesAt(newOptions, optionsLength),
                           {table, count},
                           replaced,
                           Loan(replaced ? recycle : nullptr)};
    if (optionsLength > kMaxOptionsLength || SizeOf(processed.Payload) > kMaxDatagramLength)
        return EFI_BAD_BUFFER_SIZE;
    return processed;
}

} // namespace

EFI_STATUS WatchForIpsec()
{
    const RaisedTpl untilEventIsKept(TPL_CALLBACK);
    gArrival = TRY(Event::OnProtocol(gIpsec2ProtocolGuid, Calling<OnIpsecArrival>(TPL_CALLBACK)));
    return EFI_SUCCESS;
}

void StopWatchingForIpsec()
{
    gArrival.Close();
}

EFI_STATUS IpsecProcess(IPV4_NIC_SERVICE& service, OUTGOING_DATAGRAM& datagram)
{
    if (!IsActiveFor(service))
        return EFI_SUCCESS;
    auto table =
        TRY(Allocated(PoolArray<EFI_FRAGMENT_DATA>::Allocate(datagram.Payload.MostRows())));
    table.Truncate(datagram.Payload.Describe(table.Data()));
    PROCESSED processed =
        TRY(Process(service, datagram.Header, datagram.Options, table.Span(), EfiIPsecOutBound));

    datagram.Options = processed.Options;
    if (processed.Replaced)
        datagram.Payload = {processed.Payload, 0, SizeOf(processed.Payload)};
    datagram.Protected = std::move(processed.Memory);
    return EFI_SUCCESS;
}

Result<bool> IpsecProcess(IPV4_NIC_SERVICE& service, DATAGRAM& datagram)
{
    if (!IsActiveFor(service))
        return false;
    HEADER_FIELDS fields = datagram.Header();
    EFI_FRAGMENT_DATA table[] = {FragmentOver(datagram.Payload())};
    const PROCESSED processed =
        TRY(Process(service, fields, datagram.Options(), table, EfiIPsecInBound));

    const bool tunnelled = IsAllZeroBytes(BytesOf(fields));
    if (!tunnelled && !processed.Replaced &&
        BytesEqual(BytesOf(fields), BytesOf(datagram.Header())))
        return false;

    const size_t size = SizeOf(processed.Payload);
    BuiltHeader header = tunnelled ? BuiltHeader() : BuiltHeader(fields, processed.Options, size);
    DATAGRAM plain = TRY(DATAGRAM::Allocate(header.Span(), size, datagram.Class));
    ByteWriter payload(plain.Whole.last(size));
    for (const EFI_FRAGMENT_DATA& fragment : processed.Payload)
        payload.Write(DataOf(fragment));
    datagram = std::move(plain);
    return tunnelled;
}

} // namespace ip4
