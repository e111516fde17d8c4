#include "network/ip4/config_form.h"

#include "base/dxe/console.h"
#include "network/ip4/address_text.h"
#include "network/ip4/service.h"

namespace ip4 {
namespace {

std::optional<uint32_t> AddressIn(WideView text)
{
    const std::optional<EFI_IPv4_ADDRESS> address = FormTextToIpv4(text);
    return address ? std::optional(Ipv4Value(*address)) : std::nullopt;
}

bool IsMask(std::optional<uint32_t> mask)
{
    return mask && MaskToPrefixLength(*mask) != kNotAMask;
}

bool IsHost(std::optional<uint32_t> address, uint32_t mask = 0)
{
    return address && Ipv4HostAddressValid(*address, mask);
}

// 0.0.0.0 stands for none.
bool IsGateway(std::optional<uint32_t> gateway, uint32_t mask = 0)
{
    return gateway == 0u || IsHost(gateway, mask);
}

bool AreServers(const Array<EFI_IPv4_ADDRESS>& servers)
{
    return !IsError(CheckDnsServers(BytesOf(servers)));
}

} // namespace

EFI_STATUS ConfigForm::FormPublish()
{
    TRY(kinship_.Publish(*this, service_.Controller, gThisImage.FileGuid,
                         gManagedNetworkServiceBindingGuid));
    return NameTheAdapter();
}

EFI_STATUS ConfigForm::NameTheAdapter()
{
    const WideString general = TRY(Allocated(FetchHiiString({HiiHandle(), Msg::FormSetHelp})));
    const WideString name = TRY(Allocated(Format(u"MAC:%s", service_.MacText)));
    const WideString help = TRY(Allocated(Format(u"%s (%s)", general, name)));
    return Allocated(StoreHiiString({HiiHandle(), Msg::FormSetHelp}, help.CStr()) != 0 &&
                     StoreHiiString({HiiHandle(), Msg::AdapterName}, name.CStr()) != 0);
}

EFI_STATUS ConfigForm::FormWithdraw()
{
    return kinship_.Withdraw(*this);
}

EFI_STATUS ConfigForm::Load(ANSWERS& answers)
{
    const IPV4_LINK& link = *service_.DefaultLink;
    const SETTINGS& settings = service_.Config2.Settings();
    answers.Enabled = link.AddressApplied;
    answers.UseDhcp = link.AddressApplied && settings.Policy == Ip4Config2PolicyDhcp;
    if (!answers.Enabled || answers.UseDhcp)
        return EFI_SUCCESS;

    const auto gateway = ReadAt<EFI_IPv4_ADDRESS>(settings.Gateway.Span());
    FormIpv4ToText(Ipv4Address(link.Address), answers.AddressText);
    FormIpv4ToText(Ipv4Address(link.SubnetMask), answers.MaskText);
    FormIpv4ToText(gateway.value_or(Ipv4Address(0)), answers.GatewayText);
    FormIpv4ListToText(AddressesIn(settings.DnsServer.Span()), answers.DnsText);
    return EFI_SUCCESS;
}

EFI_STATUS ConfigForm::Insist(bool valid, Msg complaint) const
{
    if (!valid)
        PopupAndWait(kPopupAttribute, {FetchHiiString({HiiHandle(), complaint})}).Status();
    return Require(valid, EFI_INVALID_PARAMETER);
}

EFI_STATUS ConfigForm::OnQuestion(const FORM_EVENT& event)
{
    TRY(Require(event.Action == EFI_BROWSER_ACTION_CHANGED, EFI_UNSUPPORTED));
    ANSWERS answers = {};
    TRY(Require(!IsError(FetchAnswers(answers)), EFI_NOT_FOUND));

    switch (event.Question) {
    case Question::Address:
        return Insist(IsHost(AddressIn(TextOf(answers.AddressText))), Msg::InvalidAddress);
    case Question::Mask:
        return Insist(IsMask(AddressIn(TextOf(answers.MaskText))), Msg::InvalidMask);
    case Question::Gateway:
        return Insist(IsGateway(AddressIn(TextOf(answers.GatewayText))), Msg::InvalidGateway);
    case Question::Dns: {
        const auto servers = FormTextToIpv4List(TextOf(answers.DnsText));
        return Insist(servers && AreServers(*servers), Msg::InvalidDns);
    }
    case Question::Save:
        TRY(FormToConfig(answers));
        event.Request = EFI_BROWSER_ACTION_REQUEST_EXIT;
        return EFI_SUCCESS;
    default:
        return EFI_SUCCESS;
    }
}

EFI_STATUS ConfigForm::FormToConfig(const ANSWERS& answers)
{
    if (answers.Enabled == 1 && answers.UseDhcp != 1)
        return ApplyStatic(answers);
    return service_.Config2.Set(Ip4Config2DataTypePolicy, BytesOf(Ip4Config2PolicyDhcp));
}

// Nothing changes until every answer has been checked.
EFI_STATUS ConfigForm::ApplyStatic(const ANSWERS& answers)
{
    const std::optional<uint32_t> mask = AddressIn(TextOf(answers.MaskText));
    const std::optional<uint32_t> address = AddressIn(TextOf(answers.AddressText));
    const std::optional<uint32_t> gateway = AddressIn(TextOf(answers.GatewayText));
    TRY(Insist(IsMask(mask), Msg::InvalidMask));
    TRY(Insist(address && StationAddressAcceptable(*address, *mask), Msg::InvalidAddress));
    TRY(Insist(IsGateway(gateway, *mask), Msg::InvalidGateway));

    // A list that cannot be read only earns a warning.
    const auto servers = FormTextToIpv4List(TextOf(answers.DnsText));
    TRY(Allocated(servers.Status() != EFI_OUT_OF_RESOURCES));
    const EFI_STATUS serversValid = Insist(servers && AreServers(*servers), Msg::InvalidDns);
    if (servers)
        TRY(serversValid);

    IPV4_CONFIG2_STATE& config = service_.Config2;
    const EFI_IP4_CONFIG2_MANUAL_ADDRESS manual = {Ipv4Address(*address), Ipv4Address(*mask)};
    const EFI_IPv4_ADDRESS router = Ipv4Address(*gateway);
    TRY(config.Set(Ip4Config2DataTypePolicy, BytesOf(Ip4Config2PolicyStatic)));
    TRY(config.Set(Ip4Config2DataTypeManualAddress, BytesOf(manual)));
    TRY(config.Set(Ip4Config2DataTypeGateway, *gateway != 0 ? BytesOf(router) : Bytes()));
    if (servers && !servers->IsEmpty())
        TRY(config.Set(Ip4Config2DataTypeDnsServer, BytesOf(*servers)));
    return EFI_SUCCESS;
}

} // namespace ip4
