#include "network/iscsi/session/tcp_socket.h"

#include "network/iscsi/settings/nic_info.h"

namespace iscsi {
namespace {

constexpr uint8_t kTypeOfService = 8;
constexpr uint8_t kHopLimit = 255;

constexpr EFI_TCP_OPTION kOptions = {
    .ReceiveBufferSize = 2 * kMiB,
    .SendBufferSize = 2 * kMiB,
    .DataRetries = 6,
    .KeepAliveProbes = 4,
    .EnableWindowScaling = true,
};

// EFI_TCP_TRANSMIT_DATA with room for a header, its data and the padding.
struct GATHERED_DATA {
    bool Push = true;
    bool Urgent = false;
    uint32_t DataLength = 0;
    uint32_t FragmentCount = 0;
    EFI_FRAGMENT_DATA FragmentTable[3] = {};

    void Add(Bytes piece)
    {
        if (piece.empty())
            return;
        const auto length = static_cast<uint32_t>(piece.size());
        FragmentTable[FragmentCount++] = {length, const_cast<uint8_t*>(piece.data())};
        DataLength += length;
    }
};
static_assert(offsetof(GATHERED_DATA, FragmentTable) ==
              offsetof(EFI_TCP_TRANSMIT_DATA, FragmentTable));

} // namespace

EFI_STATUS TcpChild::Create(const NETWORK_STACK& stack)
{
    if (stack.Ipv6)
        Tcp6 = TRY(decltype(Tcp6)::ForDriver(stack.Controller, stack.BindingHandle));
    else
        Tcp4 = TRY(decltype(Tcp4)::ForDriver(stack.Controller, stack.BindingHandle));
    return EFI_SUCCESS;
}

TCP_SOCKET::~TCP_SOCKET()
{
    if (child_.Handle())
        Unconfigure();
}

void TCP_SOCKET::Unconfigure()
{
    child_.With([](auto* tcp) { return tcp->Configure(tcp, nullptr); });
}

EFI_STATUS TCP_SOCKET::Create(const NETWORK_STACK& stack, const TCP_SOCKET_CONFIG& config)
{
    TRY(completion_.Create());
    TRY(child_.Create(stack));
    return stack.Ipv6 ? Configure6(config) : Configure4(config);
}

EFI_STATUS TCP_SOCKET::Configure4(const TCP_SOCKET_CONFIG& config)
{
    EFI_TCP4_PROTOCOL* tcp = child_.Tcp4.Get();
    EFI_TCP_OPTION options = kOptions;
    const EFI_TCP4_CONFIG_DATA data = {.TypeOfService = kTypeOfService,
                                       .TimeToLive = kHopLimit,
                                       .AccessPoint = {.StationAddress = config.LocalAddress,
                                                       .SubnetMask = config.SubnetMask,
                                                       .RemoteAddress = config.RemoteAddress.v4,
                                                       .RemotePort = config.RemotePort,
                                                       .ActiveFlag = true},
                                       .ControlOption = &options};
    TRY(tcp->Configure(tcp, &data));

    const EFI_IPv4_ADDRESS any = {};
    return config.Gateway == any ? EFI_SUCCESS
                                 : tcp->Routes(tcp, false, &any, &any, &config.Gateway);
}

EFI_STATUS TCP_SOCKET::Configure6(const TCP_SOCKET_CONFIG& config)
{
    EFI_TCP6_PROTOCOL* tcp = child_.Tcp6.Get();
    EFI_TCP_OPTION options = kOptions;
    const EFI_TCP6_CONFIG_DATA data = {.HopLimit = kHopLimit,
                                       .AccessPoint = {.RemoteAddress = config.RemoteAddress.v6,
                                                       .RemotePort = config.RemotePort,
                                                       .ActiveFlag = true},
                                       .ControlOption = &options};
    EFI_STATUS status = tcp->Configure(tcp, &data);
    if (status != EFI_NO_MAPPING)
        return status;

    const Event timeout = TRY(Event::Timeout(kWaitForIpv6Address));
    while (IsError(status) && !timeout.IsSignalled()) {
        tcp->Poll(tcp);
        status = tcp->Configure(tcp, &data);
    }
    return status;
}

// Tokens live on their callers' stacks, so none may stay pending.
EFI_STATUS TCP_SOCKET::Await(EFI_TCP_COMPLETION_TOKEN& token, const Event* timeout)
{
    if (child_.With([&](auto* tcp) { return completion_.Await(tcp, timeout); }))
        return token.Status;
    if (IsError(child_.With([&token](auto* tcp) { return tcp->Cancel(tcp, &token); })))
        Unconfigure();
    return EFI_TIMEOUT;
}

EFI_STATUS TCP_SOCKET::Connect(const Event* timeout)
{
    EFI_TCP_COMPLETION_TOKEN token = {completion_.Arm()};
    TRY(child_.With([&token](auto* tcp) { return tcp->Connect(tcp, &token); }));
    return Await(token, timeout);
}

EFI_STATUS TCP_SOCKET::Transmit(Bytes header, Bytes data, Bytes padding)
{
    GATHERED_DATA gathered;
    for (const Bytes piece : {header, data, padding})
        gathered.Add(piece);
    EFI_TCP_IO_TOKEN token = {{completion_.Arm()},
                              {.TxData = reinterpret_cast<EFI_TCP_TRANSMIT_DATA*>(&gathered)}};
    TRY(child_.With([&token](auto* tcp) { return tcp->Transmit(tcp, &token); }));
    return Await(token.CompletionToken, nullptr);
}

EFI_STATUS TCP_SOCKET::Receive(MutableBytes buffer, const Event* timeout)
{
    while (!buffer.empty()) {
        const auto wanted = static_cast<uint32_t>(buffer.size());
        EFI_TCP_RECEIVE_DATA data = {
            .DataLength = wanted, .FragmentCount = 1, .FragmentTable = {{wanted, buffer.data()}}};
        EFI_TCP_IO_TOKEN token = {{completion_.Arm()}, {.RxData = &data}};
        TRY(child_.With([&token](auto* tcp) { return tcp->Receive(tcp, &token); }));
        TRY(Await(token.CompletionToken, timeout));
        buffer = buffer.subspan(data.FragmentTable[0].FragmentLength);
    }
    return EFI_SUCCESS;
}

void TCP_SOCKET::Reset()
{
    if (!child_.Handle())
        return;
    EFI_TCP_CLOSE_TOKEN token = {.CompletionToken = {completion_.Arm()}, .AbortOnClose = true};
    if (!IsError(child_.With([&token](auto* tcp) { return tcp->Close(tcp, &token); })))
        Await(token.CompletionToken, nullptr);
}

} // namespace iscsi
