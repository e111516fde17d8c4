#include "tests/unit/network/httpboot/scripted_services.h"

#include "base/device_path.h"

namespace httpboot {
namespace {

using SELF = ScriptedServices;

constexpr size_t kLargestPiece = 300;
constexpr size_t kUsualHeaders = 3;

constexpr struct [[gnu::packed]] {
    MAC_ADDRESS_DEVICE_PATH Mac = {DpHeaderOf<MAC_ADDRESS_DEVICE_PATH>()};
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
} kPath;

template <typename... ARGUMENTS>
EFI_STATUS Succeed(ARGUMENTS...)
{
    return EFI_SUCCESS;
}

} // namespace

ScriptedServices::ScriptedServices()
{
    mode_ = {.HwAddressSize = 6, .CurrentAddress = {{0x52, 0x54, 0, 0x12, 0x34, 0x56}}};
    snp_.Mode = &mode_;
    dhcpService_ = {Forward<&SELF::dhcpService_, &SELF::CreateChild<&SELF::dhcp_>>,
                    Forward<&SELF::dhcpService_, &SELF::DestroyChild<&SELF::dhcp_>>};
    httpService_ = {Forward<&SELF::httpService_, &SELF::CreateChild<&SELF::http_>>,
                    Forward<&SELF::httpService_, &SELF::DestroyChild<&SELF::http_>>};
    config_ = {.SetData = Succeed, .GetData = Succeed};
    dhcp_ = {.GetModeData = Succeed,
             .Configure = Forward<&SELF::dhcp_, &SELF::ConfigureDhcp>,
             .Start = Forward<&SELF::dhcp_, &SELF::StartDhcp>,
             .Stop = Succeed};
    http_ = {.Configure = Succeed,
             .Request = Forward<&SELF::http_, &SELF::Request>,
             .Cancel = Succeed,
             .Response = Forward<&SELF::http_, &SELF::Response>,
             .Poll = [](EFI_HTTP_PROTOCOL*) { return gBootServices->Stall(100'000); }};
    InstallProtocols(Adapter, {&kPath.Mac.Header,
                               &snp_,
                               &config_,
                               {gDhcp4ServiceBindingGuid, &dhcpService_},
                               {gHttpServiceBindingGuid, &httpService_}});
}

template <auto Protocol>
EFI_STATUS ScriptedServices::CreateChild(EFI_HANDLE* child)
{
    TRY(InstallProtocols(*child, {&(this->*Protocol)}));
    Children++;
    return EFI_SUCCESS;
}

template <auto Protocol>
EFI_STATUS ScriptedServices::DestroyChild(EFI_HANDLE child)
{
    TRY(UninstallProtocols(child, {&(this->*Protocol)}));
    Children--;
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedServices::ConfigureDhcp(const EFI_DHCP4_CONFIG_DATA* config)
{
    dhcpConfig_ = config ? *config : EFI_DHCP4_CONFIG_DATA();
    return EFI_SUCCESS;
}

EFI_STATUS ScriptedServices::StartDhcp(EFI_EVENT)
{
    constexpr size_t kPrefix = offsetof(EFI_DHCP4_PACKET, Header);
    std::string bytes = std::string(kPrefix, 0) + Offer4(HttpOptions4(OfferedUri));
    auto* packet = reinterpret_cast<EFI_DHCP4_PACKET*>(bytes.data());
    packet->Length = bytes.size() - kPrefix;

    EFI_DHCP4_PACKET* selected = nullptr;
    const auto tell = [&](EFI_DHCP4_EVENT event, EFI_DHCP4_PACKET* subject) {
        return dhcpConfig_.Dhcp4Callback(&dhcp_, dhcpConfig_.CallbackContext, Dhcp4Selecting, event,
                                         subject, &selected);
    };
    tell(Dhcp4RcvdOffer, packet);
    return tell(Dhcp4SelectOffer, nullptr);
}

EFI_STATUS ScriptedServices::Request(EFI_HTTP_TOKEN* token)
{
    const EFI_HTTP_MESSAGE& message = *token->Message;
    Requests.emplace_back(message.Data.Request->Method == HttpMethodHead ? "HEAD" : "GET");
    for (const auto& [name, value] :
         std::span(message.Headers, message.HeaderCount).subspan(kUsualHeaders))
        Requests.back() += std::string(" ") + name + ": " + value;

    TRY(Require(!Replies.empty(), EFI_CONNECTION_REFUSED));
    reply_ = Replies.front();
    Replies.pop_front();
    token->Status = EFI_SUCCESS;
    return gBootServices->SignalEvent(token->Event);
}

EFI_STATUS ScriptedServices::GiveHead(EFI_HTTP_MESSAGE& message)
{
    message.Data.Response->StatusCode = reply_.Code;
    auto headers = TRY(Allocated(PoolArray<EFI_HTTP_HEADER>::Allocate(reply_.Headers.size())));
    message.Headers = headers.Release();
    for (const auto& [name, value] : reply_.Headers) {
        EFI_HTTP_HEADER& header = message.Headers[message.HeaderCount++];
        header = {NarrowString(name).Release(), NarrowString(value).Release()};
        TRY(Allocated(header.FieldName && header.FieldValue));
    }
    return reply_.Code >= HTTP_STATUS_300_MULTIPLE_CHOICES ? EFI_HTTP_ERROR : EFI_SUCCESS;
}

EFI_STATUS ScriptedServices::Response(EFI_HTTP_TOKEN* token)
{
    EFI_HTTP_MESSAGE& message = *token->Message;
    if (message.Data.Response) {
        token->Status = GiveHead(message);
    } else if (!reply_.Body.empty()) {
        message.BodyLength = reply_.Body.copy(static_cast<char*>(message.Body),
                                              std::min(message.BodyLength, kLargestPiece));
        reply_.Body.erase(0, message.BodyLength);
        token->Status = EFI_SUCCESS;
    } else if (reply_.Afterwards == EFI_TIMEOUT) {
        return EFI_SUCCESS;
    } else {
        token->Status = reply_.Afterwards;
    }
    return gBootServices->SignalEvent(token->Event);
}

} // namespace httpboot
