// Uses the transport protocols of the first adapter as the boot drivers do, and says what came of
// it. Over IPv4 it first gets a lease.
//
//     probe get|get6 URL              HEAD, then GET; prints the status, the size and the CRC
//     probe echo|echo6 HOST PORT MIB  sends that much to an echo server, and compares what returns
//     probe claim ADDRESS             sets a manual IPv6 address
#include "base/checksum.h"
#include "base/driver/image_entry.h"
#include "base/dxe/console.h"
#include "base/parse.h"
#include "network/netlib/address.h"
#include "network/netlib/completion.h"
#include "network/netlib/service_child.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/dns.h"
#include "uefi/protocol/http.h"
#include "uefi/protocol/ip6_config.h"
#include "uefi/protocol/shell_parameters.h"
#include "uefi/protocol/tcp.h"

namespace {

constexpr uint32_t kConnectMilliseconds = 20'000;

using Words = std::span<char16_t*>;

constinit EFI_HANDLE gAdapter = nullptr;
constinit EFI_DHCP4_MODE_DATA gLease = {};

template <typename PROTOCOL>
Result<ServiceChild<PROTOCOL>> Configured(const auto& config)
{
    ServiceChild<PROTOCOL> child = TRY(ServiceChild<PROTOCOL>::Temporary(gAdapter));
    TRY(child->Configure(child.Get(), &config));
    return child;
}

// Hands over a token, of which `completion` is a part, and waits for it.
template <typename PROTOCOL>
EFI_STATUS Perform(const ServiceChild<PROTOCOL>& child, auto member, auto& completion,
                   auto... arguments)
{
    Completion done;
    TRY(done.Create());
    completion.Event = done.Arm();
    TRY((child.Get()->*member)(child.Get(), arguments...));
    done.Await(child.Get());
    return completion.Status;
}

EFI_STATUS Lease()
{
    const auto dhcp = TRY(Configured<EFI_DHCP4_PROTOCOL>(EFI_DHCP4_CONFIG_DATA{}));
    TRY(dhcp->Start(dhcp.Get(), nullptr));
    return dhcp->GetModeData(dhcp.Get(), &gLease);
}

using Http = ServiceChild<EFI_HTTP_PROTOCOL>;

// Gives the Content-Length.
Result<size_t> Ask(const Http& http, EFI_HTTP_METHOD method, const char16_t* url)
{
    EFI_HTTP_REQUEST_DATA request = {method, url};
    EFI_HTTP_MESSAGE message = {{.Request = &request}};
    EFI_HTTP_TOKEN token = {.Message = &message};
    TRY(Perform(http, &EFI_HTTP_PROTOCOL::Request, token, &token));

    EFI_HTTP_RESPONSE_DATA response = {};
    message = {{.Response = &response}};
    const EFI_STATUS status = Perform(http, &EFI_HTTP_PROTOCOL::Response, token, &token);
    size_t length = 0;
    for (const auto& header :
         PoolArray<EFI_HTTP_HEADER>::Adopt(message.Headers, message.HeaderCount)) {
        if (NarrowCompareNoCase(header.FieldName, "Content-Length") == 0)
            length = NarrowDecimalValue64(header.FieldValue);
        PoolRelease(header.FieldName);
        PoolRelease(header.FieldValue);
    }
    if (status == EFI_HTTP_ERROR)
        ConsolePrint("status code %d\n", static_cast<uint32_t>(response.StatusCode));
    TRY(status);
    return length;
}

EFI_STATUS Get(bool isV6, const char16_t* url)
{
    EFI_HTTPv4_ACCESS_POINT point4 = {false, gLease.ClientAddress, gLease.SubnetMask};
    EFI_HTTPv6_ACCESS_POINT point6 = {};
    EFI_HTTP_CONFIG_DATA config = {HttpVersion11, kConnectMilliseconds, isV6, {&point4}};
    if (isV6)
        config.AccessPoint.IPv6Node = &point6;
    const Http http = TRY(Configured<EFI_HTTP_PROTOCOL>(config));

    const size_t size = TRY(Ask(http, HttpMethodHead, url));
    const auto body = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(size)));
    ConsolePrint("receiving\n");
    TRY(Ask(http, HttpMethodGet, url).Status());
    for (MutableBytes rest = body.Span(); !rest.empty();) {
        EFI_HTTP_MESSAGE message = {.BodyLength = rest.size(), .Body = rest.data()};
        EFI_HTTP_TOKEN token = {.Message = &message};
        TRY(Perform(http, &EFI_HTTP_PROTOCOL::Response, token, &token));
        rest = rest.subspan(message.BodyLength);
    }
    ConsolePrint("received %ld\n", size);
    ConsolePrint("CRC %08x\n", Crc32(body.Span()));
    return EFI_SUCCESS;
}

template <typename PROTOCOL, typename ADDRESS>
Result<ADDRESS> LookUp(const auto& config, const char16_t* name)
{
    const auto dns = TRY(Configured<PROTOCOL>(config));
    EFI_DNS_COMPLETION_TOKEN<ADDRESS> token = {};
    TRY(Perform(dns, &PROTOCOL::HostNameToIp, token, name, &token));
    const PoolPtr<DNS_HOST_TO_ADDR_DATA<ADDRESS>> answer(token.H2AData);
    return *PoolPtr<ADDRESS>(answer->IpList);
}

template <typename PROTOCOL>
EFI_STATUS Transfer(const ServiceChild<PROTOCOL>& tcp, MutableBytes out, MutableBytes in)
{
    const auto size = static_cast<uint32_t>(out.size());
    EFI_TCP_TRANSMIT_DATA sent = {true, false, size, 1, {{size, out.data()}}};
    EFI_TCP_IO_TOKEN token = {.Packet = {.TxData = &sent}};
    TRY(Perform(tcp, &PROTOCOL::Transmit, token.CompletionToken, &token));
    while (!in.empty()) {
        const auto left = static_cast<uint32_t>(in.size());
        EFI_TCP_RECEIVE_DATA received = {false, left, 1, {{left, in.data()}}};
        token.Packet.RxData = &received;
        TRY(Perform(tcp, &PROTOCOL::Receive, token.CompletionToken, &token));
        in = in.subspan(received.FragmentTable[0].FragmentLength);
    }
    return EFI_SUCCESS;
}

// A MiB is more than the connection buffers, so a token takes several rounds.
template <typename PROTOCOL>
EFI_STATUS Echo(const auto& config, uint64_t mebibytes)
{
    const auto tcp = TRY(Configured<PROTOCOL>(config));
    EFI_TCP_COMPLETION_TOKEN connected = {};
    TRY(Perform(tcp, &PROTOCOL::Connect, connected, &connected));

    auto out = TRY(Allocated(PoolArray<uint32_t>::Allocate(kMiB / sizeof(uint32_t))));
    auto in = TRY(Allocated(PoolArray<uint8_t>::Allocate(kMiB)));
    for (uint32_t counter = 0; mebibytes > 0; mebibytes--) {
        for (uint32_t& word : out)
            word = counter++;
        TRY(Transfer(tcp, MutableBytesOf(out), in.Span()));
        TRY(Require(BytesEqual(BytesOf(out), in.Span()), EFI_CRC_ERROR));
    }
    return EFI_SUCCESS;
}

EFI_STATUS Echo4(const char16_t* name, uint16_t port, uint64_t mebibytes)
{
    const EFI_DNS4_CONFIG_DATA dns = {.Protocol = kProtocolUdp,
                                      .StationIp = gLease.ClientAddress,
                                      .SubnetMask = gLease.SubnetMask};
    const auto server = TRY(LookUp<EFI_DNS4_PROTOCOL, EFI_IPv4_ADDRESS>(dns, name));
    const EFI_TCP4_CONFIG_DATA config = {
        0, UINT8_MAX, {false, gLease.ClientAddress, gLease.SubnetMask, 0, server, port, true}};
    return Echo<EFI_TCP4_PROTOCOL>(config, mebibytes);
}

EFI_STATUS Echo6(const char16_t* name, uint16_t port, uint64_t mebibytes)
{
    const EFI_DNS6_CONFIG_DATA dns = {.Protocol = kProtocolUdp};
    const auto server = TRY(LookUp<EFI_DNS6_PROTOCOL, EFI_IPv6_ADDRESS>(dns, name));
    const EFI_TCP6_CONFIG_DATA config = {0, UINT8_MAX, {{}, 0, server, port, true}};
    return Echo<EFI_TCP6_PROTOCOL>(config, mebibytes);
}

EFI_STATUS Claim(const char16_t* text)
{
    auto* config = TRY(Require(ProtocolOn<EFI_IP6_CONFIG_PROTOCOL>(gAdapter), EFI_UNSUPPORTED));
    const EFI_IP6_CONFIG_POLICY policy = Ip6ConfigPolicyManual;
    TRY(config->SetData(config, Ip6ConfigDataTypePolicy, sizeof(policy), &policy));

    EFI_IP6_CONFIG_MANUAL_ADDRESS manual = {};
    manual.Address = TRY(WideStringToIpv6Strict(text));
    size_t size = sizeof(manual);
    const Event tested = TRY(Event::Create(0));
    TRY(config->RegisterDataNotify(config, Ip6ConfigDataTypeManualAddress, tested.Get()));
    if (config->SetData(config, Ip6ConfigDataTypeManualAddress, size, &manual) == EFI_NOT_READY)
        static_cast<void>(WaitForAny({tested.Get()}));
    TRY(config->UnregisterDataNotify(config, Ip6ConfigDataTypeManualAddress, tested.Get()));
    return config->GetData(config, Ip6ConfigDataTypeManualAddress, &size, &manual);
}

EFI_STATUS Run(Words words)
{
    const PoolArray<EFI_HANDLE> adapters = TRY(LocateHandles(gHttpServiceBindingGuid));
    gAdapter = adapters[0];
    TRY(Require(words.size() >= 3, EFI_INVALID_PARAMETER));
    const WideView verb = words[1];
    if (verb == u"claim")
        return Claim(words[2]);

    const bool isV6 = verb.ends_with('6');
    if (!isV6)
        TRY(Lease());
    if (verb.starts_with(u"get"))
        return Get(isV6, words[2]);
    TRY(Require(words.size() == 5, EFI_INVALID_PARAMETER));
    return (isV6 ? Echo6 : Echo4)(words[2], WideDecimalToNative(words[3]).Value,
                                  WideDecimalToNative(words[4]).Value);
}

EFI_STATUS Main()
{
    const auto* shell =
        TRY(Require(ProtocolOn<EFI_SHELL_PARAMETERS_PROTOCOL>(gImageHandle), EFI_UNSUPPORTED));
    const EFI_STATUS status = Run({shell->Argv, shell->Argc});
    ConsolePrint("result %d\n", static_cast<uint32_t>(status));
    return EFI_SUCCESS;
}

} // namespace

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Main};
