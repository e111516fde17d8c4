// ifconfig: lists, renews and sets the IPv4 configuration of the network interfaces.
#include "base/byte_reader.h"
#include "base/dxe/event.h"
#include "base/parse.h"
#include "network/netlib/address.h"
#include "network/netlib/completion.h"
#include "network/netlib/nic.h"
#include "shell/commands/diagnostic/network/commands.h"
#include "uefi/protocol/ip4_config2.h"

namespace shell::network1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-l", OptionKindValue},
    {u"-r", OptionKindValue},
    {u"-c", OptionKindValue},
    {u"-s", OptionKindRestOfLine},
};

constexpr uint64_t kAddressPatience = 5 * kTimerSecond;

struct IFCONFIG_INTERFACE {
    EFI_STATUS Set(EFI_IP4_CONFIG2_DATA_TYPE type, const auto& value) const
    {
        return WriteConfigItem(Config, type, BytesOf(value));
    }

    EFI_HANDLE Handle;
    EFI_IP4_CONFIG2_PROTOCOL* Config;
    PoolPtr<EFI_IP4_CONFIG2_INTERFACE_INFO> Info;
    EFI_IP4_CONFIG2_POLICY Policy;
    PoolArray<EFI_IPv4_ADDRESS> DnsServers;
};

using Interfaces = Array<IFCONFIG_INTERFACE>;

// For the messages that do not begin with the command's name.
EFI_STATUS Refuse(Msg message, const auto&... arguments)
{
    Print(message, arguments...);
    return EFI_INVALID_PARAMETER;
}

EFI_STATUS ReadPolicyAndServers(IFCONFIG_INTERFACE& interface)
{
    auto servers = ReadConfigItem<EFI_IPv4_ADDRESS>(interface.Config, Ip4Config2DataTypeDnsServer);
    if (servers.Status() != EFI_NOT_FOUND)
        interface.DnsServers = TRY(std::move(servers));
    return ReadConfigValue(interface.Config, Ip4Config2DataTypePolicy, interface.Policy);
}

Result<Interfaces> ReadInterfaces(std::optional<WideView> name)
{
    Interfaces interfaces;
    const PoolArray<EFI_HANDLE> handles = TRY(LocateHandles(gIp4Config2ProtocolGuid));
    for (EFI_HANDLE handle : handles) {
        IFCONFIG_INTERFACE interface = {handle};
        interface.Config =
            TRY(Require(ProtocolOn<EFI_IP4_CONFIG2_PROTOCOL>(handle), EFI_NOT_FOUND));
        interface.Info = TRY(ReadRecord<EFI_IP4_CONFIG2_INTERFACE_INFO>(
            interface.Config, Ip4Config2DataTypeInterfaceInfo));
        if (name && *name != TextIn<char16_t>(BytesOf(interface.Info->Name)))
            continue;
        TRY(ReadPolicyAndServers(interface));
        TRY(Allocated(interfaces.Append(std::move(interface))));
        if (name)
            break;
    }
    return interfaces;
}

// All of them, or the one of that name.
Result<Interfaces> CollectInterfaces(std::optional<WideView> name)
{
    Result<Interfaces> interfaces = ReadInterfaces(name);
    if (!interfaces)
        return EFI_NOT_FOUND;
    if (interfaces->IsEmpty())
        Print(Msg::InvalidName);
    return interfaces;
}

// Listing

void PrintAddress(Msg message, EFI_IPv4_ADDRESS address, const auto&... before)
{
    Print(message, before..., address.Addr[0], address.Addr[1], address.Addr[2], address.Addr[3]);
}

void PrintLabelled(Msg label, EFI_IPv4_ADDRESS address)
{
    Print(label);
    PrintAddress(Msg::Address, address);
}

void PrintMacAddress(const EFI_IP4_CONFIG2_INTERFACE_INFO& info)
{
    Print(Msg::MacLabel);
    for (size_t i = 0; i < std::min<size_t>(info.HwAddressSize, sizeof(info.HwAddress)); i++) {
        if (i > 0)
            Print(Msg::Colon);
        Print(Msg::MacByte, info.HwAddress.Addr[i]);
    }
    Print(Msg::NewLine);
}

const char16_t* MediaText(EFI_HANDLE handle)
{
    const Result<MEDIA_STATE> state = DetectMediaStateTimed(handle, 0);
    if (!state)
        return u"Media state unknown";
    return *state == MEDIA_STATE::Present ? u"Media present" : u"Media disconnected";
}

EFI_IPv4_ADDRESS DefaultGateway(std::span<const EFI_IP4_ROUTE_TABLE> routes)
{
    for (const EFI_IP4_ROUTE_TABLE& route : routes) {
        if (Ipv4Value(route.SubnetAddress) == 0 && Ipv4Value(route.SubnetMask) == 0)
            return route.GatewayAddress;
    }
    return {};
}

void PrintRoutes(std::span<const EFI_IP4_ROUTE_TABLE> routes)
{
    PrintLabelled(Msg::GatewayLabel, DefaultGateway(routes));
    Print(Msg::Routes, routes.size());
    for (size_t i = 0; i < routes.size(); i++) {
        Print(Msg::Route, i);
        PrintAddress(Msg::RouteField, routes[i].SubnetAddress, u"Subnet ");
        PrintAddress(Msg::RouteField, routes[i].SubnetMask, u"Netmask");
        PrintAddress(Msg::RouteField, routes[i].GatewayAddress, u"Gateway");
    }
}

void ShowInterface(const IFCONFIG_INTERFACE& interface)
{
    const EFI_IP4_CONFIG2_INTERFACE_INFO& info = *interface.Info;
    Print(Msg::Rule);
    Print(Msg::Name, info.Name);
    Print(Msg::MediaState, MediaText(interface.Handle));
    Print(interface.Policy == Ip4Config2PolicyDhcp ? Msg::PolicyDhcp : Msg::PolicyStatic);
    PrintMacAddress(info);
    PrintLabelled(Msg::AddressLabel, info.StationAddress);
    PrintLabelled(Msg::MaskLabel, info.SubnetMask);
    PrintRoutes({info.RouteTable, info.RouteTableSize});
    Print(Msg::DnsLabel);
    for (const EFI_IPv4_ADDRESS server : interface.DnsServers) {
        PrintAddress(Msg::DnsAddress, server);
        Print(Msg::NewLine);
    }
}

EFI_STATUS ShowInterfaces(std::optional<WideView> name)
{
    const Interfaces interfaces = TRY(CollectInterfaces(name));
    for (const IFCONFIG_INTERFACE& interface : interfaces)
        ShowInterface(interface);
    if (!interfaces.IsEmpty())
        Print(Msg::Rule);
    return EFI_SUCCESS;
}

// Changing

EFI_STATUS SetOrComplain(const Call& call, const IFCONFIG_INTERFACE& interface,
                         EFI_IP4_CONFIG2_DATA_TYPE type, const auto& value)
{
    if (IsError(interface.Set(type, value)))
        return call.Fail(EFI_ACCESS_DENIED, Msg::AccessDenied);
    return EFI_SUCCESS;
}

EFI_STATUS RenewInterfaces(const Call& call, std::optional<WideView> name)
{
    const Interfaces interfaces = TRY(CollectInterfaces(name));
    for (const IFCONFIG_INTERFACE& interface : interfaces) {
        if (name)
            TRY(SetOrComplain(call, interface, Ip4Config2DataTypePolicy, Ip4Config2PolicyStatic));
        TRY(SetOrComplain(call, interface, Ip4Config2DataTypePolicy, Ip4Config2PolicyDhcp));
    }
    return Require(!interfaces.IsEmpty(), EFI_INVALID_PARAMETER);
}

// The words of "-s" that are still to be read.
using WordList = std::span<const WideView>;

Result<Array<WideView>> SplitWords(WideView text)
{
    Array<WideView> words;
    while (!text.empty())
        TRY(Allocated(words.Append(TakeField(text, u' '))));
    return words;
}

Result<EFI_IPv4_ADDRESS> TakeAddress(WordList& words)
{
    if (words.empty())
        return Refuse(Msg::LacksSetting);
    const WideView word = std::exchange(words, words.subspan(1)).front();
    const Result<EFI_IPv4_ADDRESS> address = WideStringToIpv4Strict(word);
    return address ? address : Refuse(Msg::InvalidAddress, word);
}

EFI_STATUS SetAddressAndWait(const IFCONFIG_INTERFACE& interface,
                             const EFI_IP4_CONFIG2_MANUAL_ADDRESS& address)
{
    constexpr EFI_IP4_CONFIG2_DATA_TYPE kType = Ip4Config2DataTypeManualAddress;
    EFI_IP4_CONFIG2_PROTOCOL* config = interface.Config;
    const Event timeout = TRY(Event::Timeout(kAddressPatience));
    Completion tookEffect;
    TRY(tookEffect.Create());
    EFI_EVENT event = tookEffect.Arm();
    TRY(config->RegisterDataNotify(config, kType, event));

    EFI_STATUS status = interface.Set(kType, address);
    while (status == EFI_NOT_READY && !timeout.IsSignalled()) {
        if (tookEffect.IsDone())
            status = EFI_SUCCESS;
    }
    config->UnregisterDataNotify(config, kType, event);
    return status;
}

EFI_STATUS SetStatic(const Call& call, const IFCONFIG_INTERFACE& interface, WordList& words)
{
    const WordList given = words;
    const EFI_IPv4_ADDRESS address = TRY(TakeAddress(words));
    const EFI_IPv4_ADDRESS mask = TRY(TakeAddress(words));
    const EFI_IPv4_ADDRESS gateway = TRY(TakeAddress(words));
    const bool hasSubnet = Ipv4Value(mask) != 0 && Ipv4Value(mask) != PrefixMask(kIpv4Bits);
    if (hasSubnet && !Ipv4HostAddressValid(Ipv4Value(gateway), Ipv4Value(mask)))
        return Refuse(Msg::InvalidGateway, given[2]);

    TRY(SetOrComplain(call, interface, Ip4Config2DataTypePolicy, Ip4Config2PolicyStatic));
    if (IsError(SetAddressAndWait(interface, {address, mask})) ||
        IsError(interface.Set(Ip4Config2DataTypeGateway, gateway))) {
        Print(Msg::AddressNotSet);
        return EFI_ACCESS_DENIED;
    }
    return EFI_SUCCESS;
}

EFI_STATUS SetDhcp(const Call& call, const IFCONFIG_INTERFACE& interface, WordList&)
{
    return SetOrComplain(call, interface, Ip4Config2DataTypePolicy, Ip4Config2PolicyDhcp);
}

EFI_STATUS SetDns(const Call& call, const IFCONFIG_INTERFACE& interface, WordList& words)
{
    Array<EFI_IPv4_ADDRESS> servers;
    if (!servers.Resize(words.size()))
        return call.OutOfMemory();
    for (EFI_IPv4_ADDRESS& server : servers)
        server = TRY(TakeAddress(words));
    return SetOrComplain(call, interface, Ip4Config2DataTypeDnsServer, servers);
}

// A word may be given once, and only one of a group.
struct IFCONFIG_WORD {
    WideView Word;
    uint8_t UsedBit;
    uint8_t GroupBit;
    EFI_STATUS (*Apply)(const Call& call, const IFCONFIG_INTERFACE& interface, WordList& words);
};

constexpr IFCONFIG_WORD kIfconfigWords[] = {
    {u"static", 0x1, 0x1, SetStatic},
    {u"dhcp", 0x2, 0x1, SetDhcp},
    {u"dns", 0x8, 0x4, SetDns},
};

class WordChecker {
public:
    // Null, after a message, for a word that is to be skipped.
    const IFCONFIG_WORD* CheckWord(WideView word)
    {
        const auto* row = std::find_if(std::begin(kIfconfigWords), std::end(kIfconfigWords),
                                       [word](const auto& known) { return known.Word == word; });
        if (row == std::end(kIfconfigWords)) {
            Print(Msg::UnknownWord, word);
            return nullptr;
        }
        if (groups_ & row->GroupBit) {
            Print(used_ & row->UsedBit ? Msg::DuplicateWord : Msg::ConflictingWord, word);
            return nullptr;
        }
        used_ |= row->UsedBit;
        groups_ |= row->GroupBit;
        return row;
    }

private:
    uint8_t used_ = 0;
    uint8_t groups_ = 0;
};

EFI_STATUS ApplyWords(const Call& call, const IFCONFIG_INTERFACE& interface, WordList words)
{
    constexpr WideView kPermanent = u"PERMANENT";
    WordChecker checker;
    while (!words.empty()) {
        const WideView word = std::exchange(words, words.subspan(1)).front();
        if (WideCompareUpper(word, kPermanent) == 0) {
            Print(Msg::UnsupportedOption, kPermanent);
            break;
        }
        if (const IFCONFIG_WORD* row = checker.CheckWord(word))
            TRY(row->Apply(call, interface, words));
    }
    return EFI_SUCCESS;
}

EFI_STATUS SetInterface(const Call& call, std::optional<WideView> line)
{
    if (!line)
        return Refuse(Msg::LacksName);
    const Result<Array<WideView>> words = SplitWords(*line);
    if (!words)
        return call.OutOfMemory();
    if (words->Size() < 2)
        return Refuse(Msg::LacksSetting);

    const Interfaces interfaces = TRY(CollectInterfaces((*words)[0]));
    TRY(Require(!interfaces.IsEmpty(), EFI_INVALID_PARAMETER));
    return ApplyWords(call, interfaces[0], words->Span().subspan(1));
}

std::optional<WideView> ValueOf(const Call& call, const char16_t* flag)
{
    const char16_t* value = call.FlagValue(flag);
    return value ? std::optional<WideView>(value) : std::nullopt;
}

EFI_STATUS Ifconfig(const Call& call)
{
    if (call.FlagPresent(u"-c"))
        return Refuse(Msg::UnsupportedOption, u"-c");
    const bool lists = call.FlagPresent(u"-l");
    const bool renews = call.FlagPresent(u"-r");
    const bool sets = call.FlagPresent(u"-s");
    if (lists + renews + sets > 1)
        return call.Refuse(Msg::ParametersConflict);

    if (lists)
        return ShowInterfaces(ValueOf(call, u"-l"));
    if (renews)
        return RenewInterfaces(call, ValueOf(call, u"-r"));
    return sets ? SetInterface(call, ValueOf(call, u"-s")) : Refuse(Msg::LacksFlag);
}

} // namespace

const COMMAND kIfconfig = {
    .Name = u"ifconfig",
    .Help = Msg::IfconfigHelp,
    .Options = kOptions,
    .Run = Ifconfig,
};

} // namespace shell::network1
