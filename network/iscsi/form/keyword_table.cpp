#include "network/iscsi/form/keyword_table.h"

#include "base/record.h"
#include "network/iscsi/form/attempt_list.h"
#include "network/iscsi/form/fields.h"
#include "network/iscsi/form/pages_form.h"

namespace iscsi {
namespace {

using ATTEMPT = ISCSI_ATTEMPT_RECORD;

constexpr PRECONDITION kStaticIpv4 = {
    [](const ATTEMPT& attempt) { return attempt.IpMode == kIp4 && !attempt.InitiatorInfoFromDhcp; },
    Msg::CheckInitiatorDhcp};
constexpr PRECONDITION kInitiatorByDhcp = {
    [](const ATTEMPT& attempt) { return attempt.IpMode <= kIp6 && attempt.InitiatorInfoFromDhcp; },
    Msg::CheckInitiatorDhcp};
constexpr PRECONDITION kStaticTarget = {
    [](const ATTEMPT& attempt) { return attempt.IpMode <= kIp6 && !attempt.TargetInfoFromDhcp; },
    Msg::CheckTargetDhcp};
constexpr PRECONDITION kChap = {[](const ATTEMPT& attempt) { return attempt.UsesChap(); },
                                Msg::CheckAuthentication};
constexpr PRECONDITION kMutualChap = {
    [](const ATTEMPT& attempt) { return attempt.UsesMutualChap(); }, Msg::CheckChapType};

template <auto Member>
EFI_STATUS StoreByte(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    attempt.*Member = static_cast<FieldType<Member>>(value.Number);
    return EFI_SUCCESS;
}

template <auto Setter>
EFI_STATUS StoreWith(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    return Setter(attempt, value.Text);
}

template <auto Member>
EFI_STATUS StoreSecret(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    StoreText(attempt.*Member, value.Text);
    return Demand(!attempt.SharesChapSecrets(), Msg::SameChapSecrets);
}

template <auto Member, Msg IfEmpty>
EFI_STATUS StoreChapName(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    StoreText(attempt.*Member, value.Text);
    return Demand(attempt.IscsiMode == kDisabled || !value.Text.empty(), IfEmpty);
}

EFI_STATUS StoreMode(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    attempt.IscsiMode = static_cast<ISCSI_MODE>(value.Number);
    WarnOfSharedNic(attempt, Msg::SameNicByKeyword);
    return EFI_SUCCESS;
}

EFI_STATUS StoreIpMode(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    attempt.IpMode = static_cast<IP_MODE>(value.Number);
    if (attempt.IpMode != kAutoconfigure)
        attempt.AutoConfigureMode = {};
    return EFI_SUCCESS;
}

EFI_STATUS StoreTimeout(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    attempt.ConnectTimeout = value.Number;
    return EFI_SUCCESS;
}

EFI_STATUS StorePort(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    attempt.TargetPort = value.Number != 0 ? value.Number : kWellKnownPort;
    return EFI_SUCCESS;
}

EFI_STATUS StoreChapType(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    return attempt.UsesChap() ? StoreByte<&ATTEMPT::ChapType>(attempt, value) : EFI_SUCCESS;
}

EFI_STATUS StoreLun(ATTEMPT& attempt, const KEYWORD_VALUE& value)
{
    return SetBootLun(attempt, value.Text, Msg::BadLunWithExamples);
}

template <auto Member>
uint16_t ShowNumber(const ATTEMPT& attempt)
{
    return attempt.*Member;
}

uint16_t ShowChapType(const ATTEMPT& attempt)
{
    return attempt.UsesMutualChap() ? kChapMutual : kChapOneWay;
}

template <auto Member>
void ShowText(const ATTEMPT& attempt, std::span<char16_t> text)
{
    StoreText(text, attempt.*Member);
}

// Only the names of CHAP mean anything without it.
template <auto Member>
void ShowChapName(const ATTEMPT& attempt, std::span<char16_t> text)
{
    StoreText(text, attempt.UsesChap() ? TextOf(attempt.*Member) : "");
}

void ShowNothing(const ATTEMPT&, std::span<char16_t> text)
{
    StoreText(text, "");
}

void ShowIpv4(const ATTEMPT& attempt, const EFI_IPv4_ADDRESS& address, std::span<char16_t> text)
{
    StoreText(text, "");
    if (attempt.IpMode == kIp4)
        IpToText(address, text);
}

void ShowIsid(const ATTEMPT& attempt, std::span<char16_t> text)
{
    IsidBytesToText(attempt.Isid, text);
}

void ShowLun(const ATTEMPT& attempt, std::span<char16_t> text)
{
    LunToText(attempt.BootLun, text);
}

// The addresses of one IP version mean nothing in the other.
EFI_STATUS TakeIpMode(ANSWERS& page, ATTEMPT& draft)
{
    const ISCSI_NIC_INFO* nic = TRY(Require(gGlobal.FindNicInfo(draft.NicIndex), EFI_NOT_FOUND));
    if (page.IpMode == kIp6 && !nic->Ipv6Available) {
        page.IpMode = kIp4;
        ShowMessage(FetchHiiString(Msg::NoIpv6));
    }
    draft.IpMode = page.IpMode;
    if (page.IpMode == kAutoconfigure)
        return EFI_SUCCESS;

    page.LocalIp[0] = page.SubnetMask[0] = page.Gateway[0] = page.TargetIp[0] = 0;
    draft.LocalIp = draft.Gateway = draft.TargetIp = {};
    draft.SubnetMask = {};
    draft.TargetIsUrl = false;
    draft.AutoConfigureMode = {};
    return EFI_SUCCESS;
}

template <auto Answer, auto Setter>
EFI_STATUS TakeWith(ANSWERS& page, ATTEMPT& draft)
{
    return Setter(draft, TextOf(page.*Answer));
}

template <auto Answer, auto Member>
EFI_STATUS TakeText(ANSWERS& page, ATTEMPT& draft)
{
    StoreText(draft.*Member, page.*Answer);
    return EFI_SUCCESS;
}

EFI_STATUS TakeLun(ANSWERS& page, ATTEMPT& draft)
{
    return SetBootLun(draft, TextOf(page.BootLun), Msg::BadLun);
}

// The page shows what was taken of it.
EFI_STATUS TakeIsid(ANSWERS& page, ATTEMPT& draft)
{
    TRY(IsidTextToBytes(draft, TextOf(page.Isid)));
    IsidBytesToText(draft.Isid, page.Isid);
    return EFI_SUCCESS;
}

// The target can come from DHCP only with the initiator's address.
EFI_STATUS TakeInitiatorDhcp(ANSWERS& page, ATTEMPT&)
{
    page.TargetInfoFromDhcp = page.TargetInfoFromDhcp && page.InitiatorInfoFromDhcp;
    return EFI_SUCCESS;
}

EFI_STATUS TakeAuthentication(ANSWERS& page, ATTEMPT&)
{
    page.ChapType = kChapOneWay;
    return EFI_SUCCESS;
}

template <auto Answer, auto Member>
void SaveNumber(const ANSWERS& page, ATTEMPT& draft)
{
    draft.*Member = page.*Answer;
}

// An autoconfigured attempt learns these from DHCP.
template <auto Answer, auto Member>
void SaveUnlessAutoconfigured(const ANSWERS& page, ATTEMPT& draft)
{
    if (page.IpMode != kAutoconfigure)
        draft.*Member = page.*Answer;
}

void SavePort(const ANSWERS& page, ATTEMPT& draft)
{
    if (page.IpMode != kAutoconfigure)
        draft.TargetPort = page.TargetPort != 0 ? page.TargetPort : kWellKnownPort;
}

void SaveChapType(const ANSWERS& page, ATTEMPT& draft)
{
    if (draft.UsesChap())
        draft.ChapType = page.ChapType;
}

// The page's field of a row is shown through the row's keyword field, so the two are alike in size.
template <size_t PageSize, size_t KeywordSize>
constexpr size_t FieldSize()
{
    static_assert(PageSize == KeywordSize, "a page field and its keyword field differ in size");
    return KeywordSize;
}

// Only a macro can take a member's offset from its name.
#define ARRAY(kind, member)                                                                        \
    {                                                                                              \
        KEYWORD_FIELD::kind, offsetof(ANSWERS, Keywords.member),                                   \
            sizeof(ATTEMPT_KEYWORDS::member[0]),                                                   \
            FieldSize<sizeof(ANSWERS::member), sizeof(ATTEMPT_KEYWORDS::member[0])>()              \
    }
#define TEXT(member)                                                                               \
    {                                                                                              \
        KEYWORD_FIELD::Text, offsetof(ANSWERS, Keywords.Texts[0].member),                          \
            sizeof(ISCSI_KEYWORD_BLOCK),                                                           \
            FieldSize<sizeof(ANSWERS::member), sizeof(ISCSI_KEYWORD_BLOCK::member)>()              \
    }
#define ANSWER(member) offsetof(ANSWERS, member)

constexpr KEYWORD kKeywords[] = {
    {.Name = "iSCSIAttemptName",
     .Prompt = "ATTEMPTT_NAME",
     .Field = ARRAY(Text, AttemptName),
     .Least = 0,
     .Most = 12,
     .Text = ShowText<&ATTEMPT::AttemptName>,
     .Question = Question::AttemptName,
     .Answer = ANSWER(AttemptName)},
    {.Name = "iSCSIBootEnable",
     .Prompt = "MODE",
     .Field = ARRAY(Byte, IscsiMode),
     .Least = kDisabled,
     .Most = kEnabledForMpio,
     .Store = StoreMode,
     .Number = ShowNumber<&ATTEMPT::IscsiMode>,
     .Question = Question::IscsiMode,
     .Answer = ANSWER(IscsiMode),
     .Save = SaveNumber<&ANSWERS::IscsiMode, &ATTEMPT::IscsiMode>},
    {.Name = "iSCSIIpAddressType",
     .Prompt = "IP_MODE",
     .Field = ARRAY(Byte, IpMode),
     .Least = kIp4,
     .Most = kAutoconfigure,
     .Store = StoreIpMode,
     .Number = ShowNumber<&ATTEMPT::IpMode>,
     .Question = Question::IpMode,
     .Answer = ANSWER(IpMode),
     .Take = TakeIpMode,
     .Save = SaveNumber<&ANSWERS::IpMode, &ATTEMPT::IpMode>},
    {.Name = "iSCSIConnectRetry",
     .Prompt = "CONNECT_RETRY",
     .Field = ARRAY(Byte, ConnectRetryCount),
     .Least = 0,
     .Most = kMostConnectRetries,
     .Store = StoreByte<&ATTEMPT::ConnectRetryCount>,
     .OutOfLimits = Msg::RetryCountLimits,
     .Number = ShowNumber<&ATTEMPT::ConnectRetryCount>,
     .Question = Question::RetryCount,
     .Answer = ANSWER(ConnectRetryCount),
     .Save = SaveNumber<&ANSWERS::ConnectRetryCount, &ATTEMPT::ConnectRetryCount>},
    {.Name = "iSCSIConnectTimeout",
     .Prompt = "CONNECT_TIMEOUT",
     .Field = ARRAY(Word, ConnectTimeout),
     .Least = kShortestConnectTimeout,
     .Most = kLongestConnectTimeout,
     .Store = StoreTimeout,
     .OutOfLimits = Msg::TimeoutLimits,
     .Number = ShowNumber<&ATTEMPT::ConnectTimeout>,
     .Question = Question::Timeout,
     .Answer = ANSWER(ConnectTimeout),
     .Save = SaveNumber<&ANSWERS::ConnectTimeout, &ATTEMPT::ConnectTimeout>},
    {.Name = "iSCSIInitiatorInfoViaDHCP",
     .Prompt = "INITIATOR_VIA_DHCP",
     .Field = ARRAY(Byte, InitiatorInfoFromDhcp),
     .Least = 0,
     .Most = 1,
     .Store = StoreByte<&ATTEMPT::InitiatorInfoFromDhcp>,
     .Number = ShowNumber<&ATTEMPT::InitiatorInfoFromDhcp>,
     .Question = Question::InitiatorDhcp,
     .Answer = ANSWER(InitiatorInfoFromDhcp),
     .Take = TakeInitiatorDhcp,
     .Save = SaveUnlessAutoconfigured<&ANSWERS::InitiatorInfoFromDhcp,
                                      &ATTEMPT::InitiatorInfoFromDhcp>},
    {.Name = "iSCSITargetInfoViaDHCP",
     .Prompt = "TARGET_VIA_DHCP",
     .Field = ARRAY(Byte, TargetInfoFromDhcp),
     .Least = 0,
     .Most = 1,
     .Store = StoreByte<&ATTEMPT::TargetInfoFromDhcp>,
     .Needs = &kInitiatorByDhcp,
     .Number = ShowNumber<&ATTEMPT::TargetInfoFromDhcp>,
     .Question = Question::TargetDhcp,
     .Answer = ANSWER(TargetInfoFromDhcp),
     .Save = SaveUnlessAutoconfigured<&ANSWERS::TargetInfoFromDhcp, &ATTEMPT::TargetInfoFromDhcp>},
    {.Name = "iSCSITargetTcpPort",
     .Prompt = "TARGET_TCP_PORT",
     .Field = ARRAY(Word, TargetPort),
     .Least = 0,
     .Most = UINT16_MAX,
     .Store = StorePort,
     .Needs = &kStaticTarget,
     .Number = ShowNumber<&ATTEMPT::TargetPort>,
     .Question = Question::TargetPort,
     .Answer = ANSWER(TargetPort),
     .Save = SavePort},
    {.Name = "iSCSIAuthenticationMethod",
     .Prompt = "AUTHENTICATION_METHOD",
     .Field = ARRAY(Byte, AuthenticationType),
     .Least = kAuthenticationNone,
     .Most = kAuthenticationChap,
     .Store = StoreByte<&ATTEMPT::AuthenticationType>,
     .Number = ShowNumber<&ATTEMPT::AuthenticationType>,
     .Question = Question::Authentication,
     .Answer = ANSWER(AuthenticationType),
     .Take = TakeAuthentication,
     .Save = SaveNumber<&ANSWERS::AuthenticationType, &ATTEMPT::AuthenticationType>},
    {.Name = "iSCSIChapType",
     .Prompt = "CHARTYPE",
     .Field = ARRAY(Byte, ChapType),
     .Least = kChapOneWay,
     .Most = kChapMutual,
     .Store = StoreChapType,
     .Number = ShowChapType,
     .Question = Question::ChapType,
     .Answer = ANSWER(ChapType),
     .Save = SaveChapType},
    {.Name = "iSCSIISID",
     .Prompt = "ISID",
     .Field = TEXT(Isid),
     .Least = 6,
     .Most = 13,
     .Store = StoreWith<IsidTextToBytes>,
     .OutOfLimits = Msg::BadIsid,
     .Help = Msg::IsidHelp,
     .Text = ShowIsid,
     .Question = Question::Isid,
     .Answer = ANSWER(Isid),
     .Take = TakeIsid},
    {.Name = "iSCSIInitiatorIpAddress",
     .Prompt = "INITIATOR_IP_ADDRESS",
     .Field = TEXT(LocalIp),
     .Least = 7,
     .Most = 16,
     .Store = StoreWith<SetLocalIp>,
     .OutOfLimits = Msg::BadAddress,
     .Needs = &kStaticIpv4,
     .Text = [](const ATTEMPT& attempt,
                std::span<char16_t> text) { ShowIpv4(attempt, attempt.LocalIp.v4, text); },
     .Question = Question::LocalIp,
     .Answer = ANSWER(LocalIp),
     .Take = TakeWith<&ANSWERS::LocalIp, SetLocalIp>},
    {.Name = "iSCSIInitiatorNetmask",
     .Prompt = "INITIATOR_NET_MASK",
     .Field = TEXT(SubnetMask),
     .Least = 7,
     .Most = 16,
     .Store = StoreWith<SetSubnetMask>,
     .OutOfLimits = Msg::BadMask,
     .Needs = &kStaticIpv4,
     .Text = [](const ATTEMPT& attempt,
                std::span<char16_t> text) { ShowIpv4(attempt, attempt.SubnetMask, text); },
     .Question = Question::SubnetMask,
     .Answer = ANSWER(SubnetMask),
     .Take = TakeWith<&ANSWERS::SubnetMask, SetSubnetMask>},
    {.Name = "iSCSIInitiatorGateway",
     .Prompt = "INITIATOR_GATE",
     .Field = TEXT(Gateway),
     .Least = 7,
     .Most = 16,
     .Store = StoreWith<SetGateway>,
     .OutOfLimits = Msg::BadGateway,
     .Needs = &kStaticIpv4,
     .Text = [](const ATTEMPT& attempt,
                std::span<char16_t> text) { ShowIpv4(attempt, attempt.Gateway.v4, text); },
     .Question = Question::Gateway,
     .Answer = ANSWER(Gateway),
     .Take = TakeWith<&ANSWERS::Gateway, SetGateway>},
    {.Name = "iSCSITargetName",
     .Prompt = "TARGET_NAME",
     .Field = TEXT(TargetName),
     .Least = 4,
     .Most = 223,
     .Store = StoreWith<SetTargetName>,
     .OutOfLimits = Msg::BadName,
     .Needs = &kStaticTarget,
     .Text = ShowText<&ATTEMPT::TargetName>,
     .Question = Question::TargetName,
     .Answer = ANSWER(TargetName),
     .Take = TakeWith<&ANSWERS::TargetName, SetTargetName>},
    {.Name = "iSCSITargetIpAddress",
     .Prompt = "TARGET_IP_ADDRESS",
     .Field = TEXT(TargetIp),
     .Least = 2,
     .Most = 40,
     .Store = StoreWith<SetTargetAddress>,
     .OutOfLimits = Msg::BadTargetIp,
     .Needs = &kStaticTarget,
     .Text = TargetAddressToText,
     .Question = Question::TargetIp,
     .Answer = ANSWER(TargetIp),
     .Take = TakeWith<&ANSWERS::TargetIp, SetTargetAddress>},
    {.Name = "iSCSILUN",
     .Prompt = "LUN",
     .Field = TEXT(BootLun),
     .Least = 1,
     .Most = 20,
     .Store = StoreLun,
     .OutOfLimits = Msg::BadLunWithExamples,
     .Needs = &kStaticTarget,
     .Text = ShowLun,
     .Question = Question::BootLun,
     .Answer = ANSWER(BootLun),
     .Take = TakeLun},
    {.Name = "iSCSIChapUsername",
     .Prompt = "CHAR_USER_NAME",
     .Field = TEXT(ChapName),
     .Least = 0,
     .Most = 126,
     .Store = StoreChapName<&ATTEMPT::ChapName, Msg::BadChapName>,
     .OutOfLimits = Msg::BadChapName,
     .Needs = &kChap,
     .Text = ShowChapName<&ATTEMPT::ChapName>,
     .Question = Question::ChapName,
     .Answer = ANSWER(ChapName),
     .Take = TakeText<&ANSWERS::ChapName, &ATTEMPT::ChapName>},
    {.Name = "iSCSIChapSecret",
     .Prompt = "CHAR_SECRET",
     .Field = TEXT(ChapSecret),
     .Least = kShortestSecret,
     .Most = kLongestSecret,
     .Store = StoreSecret<&ATTEMPT::ChapSecret>,
     .OutOfLimits = Msg::BadChapSecret,
     .Needs = &kChap,
     .Text = ShowNothing,
     .Question = Question::ChapSecret,
     .Answer = ANSWER(ChapSecret),
     .Take = TakeText<&ANSWERS::ChapSecret, &ATTEMPT::ChapSecret>},
    {.Name = "iSCSIReverseChapUsername",
     .Prompt = "CHAR_REVERSE_USER_NAME",
     .Field = TEXT(ReverseChapName),
     .Least = 0,
     .Most = 126,
     .Store = StoreChapName<&ATTEMPT::ReverseChapName, Msg::BadReverseChapName>,
     .OutOfLimits = Msg::BadReverseChapName,
     .Needs = &kMutualChap,
     .Text = ShowChapName<&ATTEMPT::ReverseChapName>,
     .Question = Question::ReverseChapName,
     .Answer = ANSWER(ReverseChapName),
     .Take = TakeText<&ANSWERS::ReverseChapName, &ATTEMPT::ReverseChapName>},
    {.Name = "iSCSIReverseChapSecret",
     .Prompt = "CHAR_REVERSE_SECRET",
     .Field = TEXT(ReverseChapSecret),
     .Least = kShortestSecret,
     .Most = kLongestSecret,
     .Store = StoreSecret<&ATTEMPT::ReverseChapSecret>,
     .OutOfLimits = Msg::BadReverseChapSecret,
     .Needs = &kMutualChap,
     .Text = ShowNothing,
     .Question = Question::ReverseChapSecret,
     .Answer = ANSWER(ReverseChapSecret),
     .Take = TakeText<&ANSWERS::ReverseChapSecret, &ATTEMPT::ReverseChapSecret>},
};

} // namespace

constexpr std::span<const KEYWORD> gKeywords = kKeywords;

void ShowField(const KEYWORD& row, const ATTEMPT& attempt, MutableBytes field)
{
    if (row.Field.Kind == KEYWORD_FIELD::Text) {
        // The field is one of the answers' arrays of char16_t.
        row.Text(attempt, {reinterpret_cast<char16_t*>(field.data()), field.size() / 2});
        return;
    }
    const uint16_t number = row.Number(attempt);
    CopyBytes(field, BytesOf(number).first(field.size()));
}

} // namespace iscsi
