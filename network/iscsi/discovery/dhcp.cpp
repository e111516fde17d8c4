#include "network/iscsi/discovery/dhcp.h"

#include "base/scope.h"
#include "network/iscsi/discovery/root_path.h"
#include "network/iscsi/settings/nic_info.h"
#include "network/netlib/dhcp_client.h"
#include "network/netlib/service_child.h"
#include "uefi/dhcp_options.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/dhcp6.h"
#include "uefi/protocol/ip4_config2.h"

namespace iscsi {
namespace {

constexpr EFI_DHCP6_RETRANSMISSION kRetransmission = {.Irt = 4, .Mrc = 1, .Mrt = 10, .Mrd = 30};

// The root path comes last, so that an attempt that knows its target can leave it out.
constexpr DHCP_OPTION<uint8_t, kDhcp4ParameterRequest, std::array<uint8_t, 4>> kParameterRequest = {
    .Value = {kDhcp4SubnetMask, kDhcp4Routers, kDhcp4NameServers, kDhcp4RootPath}};

constexpr DHCP_OPTION<Be16, kDhcp6OptionRequest, std::array<Be16, 3>> kOptionRequest = {
    .Value = {kDhcp6NameServers, kDhcp6BootFileUrl, kDhcp6BootFileParameters}};

uint16_t CodeOf(const EFI_DHCP4_PACKET_OPTION& option)
{
    return option.OpCode;
}

uint16_t CodeOf(const EFI_DHCP6_PACKET_OPTION& option)
{
    return ReverseBytes16(option.OpCode);
}

Bytes DataOf(const EFI_DHCP4_PACKET_OPTION& option)
{
    return {option.Data, option.Length};
}

Bytes DataOf(const EFI_DHCP6_PACKET_OPTION& option)
{
    return {option.Data, ReverseBytes16(option.OpLen)};
}

// The options of a packet, as its driver parses them.
template <typename OPTION>
struct OPTIONS {
    PoolArray<const OPTION*> List;

    static Result<OPTIONS> Parse(auto* dhcp, const auto* packet)
    {
        uint32_t count = 0;
        if (const EFI_STATUS status = dhcp->Parse(dhcp, packet, &count, nullptr);
            status != EFI_BUFFER_TOO_SMALL)
            TRY(status);
        auto list = TRY(Allocated(PoolArray<const OPTION*>::Allocate(count)));
        if (count > 0)
            TRY(dhcp->Parse(dhcp, packet, &count, list.Data()));
        list.Truncate(count);
        return OPTIONS{std::move(list)};
    }

    std::optional<Bytes> Find(uint16_t code) const
    {
        for (const OPTION* option : List) {
            if (CodeOf(*option) == code)
                return DataOf(*option);
        }
        return std::nullopt;
    }
};

// False unless the option is a list of addresses.
bool StoreNameServers(Bytes option, size_t addressSize, ISCSI_ATTEMPT_RECORD& attempt)
{
    if (option.empty() || option.size() % addressSize != 0)
        return false;
    CopyBytes(MutableBytesOf(attempt.PrimaryDns), option.first(addressSize));
    CopyBytes(MutableBytesOf(attempt.SecondaryDns).first(addressSize), TailOf(option, addressSize));
    return true;
}

// EFI_NOT_READY asks for another offer.
EFI_STATUS Dhcp4OfferCallback(EFI_DHCP4_PROTOCOL* dhcp, void* attempt, EFI_DHCP4_STATE,
                              EFI_DHCP4_EVENT event, EFI_DHCP4_PACKET* offer, EFI_DHCP4_PACKET**)
{
    if (event != Dhcp4RcvdOffer && event != Dhcp4SelectOffer)
        return EFI_SUCCESS;
    const auto options = OPTIONS<EFI_DHCP4_PACKET_OPTION>::Parse(dhcp, offer).ValueOr({});
    const Bytes path = TRY(Require(options.Find(kDhcp4RootPath), EFI_NOT_READY));
    return ParseRootPath(TextIn<char>(path), *static_cast<ISCSI_ATTEMPT_RECORD*>(attempt));
}

EFI_STATUS ReadDhcp4Results(EFI_DHCP4_PROTOCOL* dhcp, ISCSI_ATTEMPT_RECORD& attempt)
{
    EFI_DHCP4_MODE_DATA mode = {};
    TRY(dhcp->GetModeData(dhcp, &mode));
    TRY(Require(mode.State == Dhcp4Bound, EFI_NO_MAPPING));
    attempt.LocalIp.v4 = mode.ClientAddress;
    attempt.SubnetMask = mode.SubnetMask;
    attempt.Gateway.v4 = mode.RouterAddress;

    const auto options = OPTIONS<EFI_DHCP4_PACKET_OPTION>::Parse(dhcp, mode.ReplyPacket);
    TRY(Require(static_cast<bool>(options), EFI_DEVICE_ERROR));
    if (const std::optional<Bytes> servers = options->Find(kDhcp4NameServers))
        TRY(Require(StoreNameServers(*servers, sizeof(EFI_IPv4_ADDRESS), attempt),
                    EFI_INVALID_PARAMETER));
    if (const std::optional<Bytes> server = options->Find(kDhcp4ServerId)) {
        TRY(Require(server->size() == sizeof(EFI_IPv4_ADDRESS), EFI_INVALID_PARAMETER));
        CopyBytes(MutableBytesOf(attempt.DhcpServer), *server);
    }
    return EFI_SUCCESS;
}

EFI_STATUS RunDhcp4ForAttempt(EFI_HANDLE controller, ISCSI_ATTEMPT_RECORD& attempt)
{
    if (auto* config = ProtocolOn<EFI_IP4_CONFIG2_PROTOCOL>(controller))
        TRY(ForceStaticIp4Policy(config));
    const auto dhcp = TRY(ServiceChild<EFI_DHCP4_PROTOCOL>::Temporary(controller));

    const bool wantsTarget = attempt.TargetInfoFromDhcp;
    auto request = kParameterRequest;
    if (!wantsTarget)
        request.Length -= sizeof(request.Value[0]);
    const auto options = OptionList<EFI_DHCP4_PACKET_OPTION>(request);
    const EFI_DHCP4_CONFIG_DATA config = {
        .Dhcp4Callback = wantsTarget ? Dhcp4OfferCallback : nullptr,
        .CallbackContext = &attempt,
        .OptionCount = options.size(),
        .OptionList = options.data(),
    };
    TRY(dhcp->Configure(dhcp.Get(), &config));
    const Deferred stop([&dhcp] { StopDhcpExchange(dhcp.Get()); });
    TRY(dhcp->Start(dhcp.Get(), nullptr));
    return ReadDhcp4Results(dhcp.Get(), attempt);
}

EFI_STATUS ReadDhcp6Reply(const OPTIONS<EFI_DHCP6_PACKET_OPTION>& options,
                          ISCSI_ATTEMPT_RECORD& attempt)
{
    if (const std::optional<Bytes> servers = options.Find(kDhcp6NameServers))
        TRY(Require(StoreNameServers(*servers, sizeof(EFI_IPv6_ADDRESS), attempt),
                    EFI_UNSUPPORTED));
    if (const std::optional<Bytes> parameters = options.Find(kDhcp6BootFileParameters)) {
        const std::optional<Bytes> server = ByteReader(*parameters).ReadCounted<Be16>();
        TRY(Require(server && server->size() == sizeof(EFI_IPv6_ADDRESS), EFI_UNSUPPORTED));
        CopyBytes(MutableBytesOf(attempt.DhcpServer), *server);
    }
    const Bytes url = TRY(Require(options.Find(kDhcp6BootFileUrl), EFI_UNSUPPORTED));
    return ParseRootPath(TextIn<char>(url), attempt);
}

// What a driver makes of a callback's error is its own choice, so the verdict is kept here.
struct DHCP6_QUERY {
    ISCSI_ATTEMPT_RECORD& Attempt;
    EFI_STATUS Verdict = EFI_NO_RESPONSE;
};

EFI_STATUS Dhcp6ReplyCallback(EFI_DHCP6_PROTOCOL* dhcp, void* context, EFI_DHCP6_PACKET* reply)
{
    auto& query = *static_cast<DHCP6_QUERY*>(context);
    const auto options = OPTIONS<EFI_DHCP6_PACKET_OPTION>::Parse(dhcp, reply);
    query.Verdict = options ? ReadDhcp6Reply(*options, query.Attempt) : EFI_NOT_READY;
    return query.Verdict;
}

EFI_STATUS RunDhcp6ForAttempt(EFI_HANDLE controller, ISCSI_ATTEMPT_RECORD& attempt)
{
    if (!attempt.TargetInfoFromDhcp)
        return EFI_SUCCESS;
    const auto dhcp = TRY(ServiceChild<EFI_DHCP6_PROTOCOL>::Temporary(controller));

    const auto request = OptionList<EFI_DHCP6_PACKET_OPTION>(kOptionRequest);
    DHCP6_QUERY query = {attempt};
    const auto ask = [&] {
        return dhcp->InfoRequest(dhcp.Get(), true, request[0], 0, nullptr, &kRetransmission,
                                 nullptr, Dhcp6ReplyCallback, &query);
    };
    EFI_STATUS status = ask();
    if (status == EFI_NO_MAPPING) {
        TRY(Pause(kWaitForIpv6Address));
        status = ask();
    }
    return IsError(status) ? status : query.Verdict;
}

} // namespace

EFI_STATUS RunDhcpForAttempt(EFI_HANDLE controller, ISCSI_ATTEMPT_RECORD& attempt)
{
    return attempt.UsesIpv6() ? RunDhcp6ForAttempt(controller, attempt)
                              : RunDhcp4ForAttempt(controller, attempt);
}

} // namespace iscsi
