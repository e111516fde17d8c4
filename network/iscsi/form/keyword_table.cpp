#include "network/iscsi/form/keyword_table.h"

#include "base/record.h"
#include "network/iscsi/form/attempt_list.h"
#include "network/iscsi/form/fields.h"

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

// Only a macro can take a member's offset from its name.
#define ARRAY(kind, member)                                                                        \
    {                                                                                              \
        KEYWORD_FIELD::kind, offsetof(ANSWERS, Keywords.member),                                   \
            sizeof(ATTEMPT_KEYWORDS::member[0])                                                    \
    }
#define TEXT(member)                                                                               \
    {                                                                                              \
        KEYWORD_FIELD::Text, offsetof(ANSWERS, Keywords.Texts[0].member),                          \
            sizeof(ISCSI_KEYWORD_BLOCK)                                                            \
    }

constexpr KEYWORD kKeywords[] = {
    {"iSCSIAttemptName", "ATTEMPTT_NAME", ARRAY(Text, AttemptName), 0, 12},
    {"iSCSIBootEnable", "MODE", ARRAY(Byte, IscsiMode), kDisabled, kEnabledForMpio, StoreMode},
    {"iSCSIIpAddressType", "IP_MODE", ARRAY(Byte, IpMode), kIp4, kAutoconfigure, StoreIpMode},
    {"iSCSIConnectRetry", "CONNECT_RETRY", ARRAY(Byte, ConnectRetryCount), 0, kMostConnectRetries,
     StoreByte<&ATTEMPT::ConnectRetryCount>, Msg::RetryCountLimits},
    {"iSCSIConnectTimeout", "CONNECT_TIMEOUT", ARRAY(Word, ConnectTimeout), kShortestConnectTimeout,
     kLongestConnectTimeout, StoreTimeout, Msg::TimeoutLimits},
    {"iSCSIInitiatorInfoViaDHCP", "INITIATOR_VIA_DHCP", ARRAY(Byte, InitiatorInfoFromDhcp), 0, 1,
     StoreByte<&ATTEMPT::InitiatorInfoFromDhcp>},
    {"iSCSITargetInfoViaDHCP",
     "TARGET_VIA_DHCP",
     ARRAY(Byte, TargetInfoFromDhcp),
     0,
     1,
     StoreByte<&ATTEMPT::TargetInfoFromDhcp>,
     {},
     &kInitiatorByDhcp},
    {"iSCSITargetTcpPort",
     "TARGET_TCP_PORT",
     ARRAY(Word, TargetPort),
     0,
     UINT16_MAX,
     StorePort,
     {},
     &kStaticTarget},
    {"iSCSIAuthenticationMethod", "AUTHENTICATION_METHOD", ARRAY(Byte, AuthenticationType),
     kAuthenticationNone, kAuthenticationChap, StoreByte<&ATTEMPT::AuthenticationType>},
    {"iSCSIChapType", "CHARTYPE", ARRAY(Byte, ChapType), kChapOneWay, kChapMutual, StoreChapType},
    {"iSCSIISID", "ISID", TEXT(Isid), 6, 13, StoreWith<IsidTextToBytes>, Msg::BadIsid, nullptr,
     Msg::IsidHelp},
    {"iSCSIInitiatorIpAddress", "INITIATOR_IP_ADDRESS", TEXT(LocalIp), 7, 16, StoreWith<SetLocalIp>,
     Msg::BadAddress, &kStaticIpv4},
    {"iSCSIInitiatorNetmask", "INITIATOR_NET_MASK", TEXT(SubnetMask), 7, 16,
     StoreWith<SetSubnetMask>, Msg::BadMask, &kStaticIpv4},
    {"iSCSIInitiatorGateway", "INITIATOR_GATE", TEXT(Gateway), 7, 16, StoreWith<SetGateway>,
     Msg::BadGateway, &kStaticIpv4},
    {"iSCSITargetName", "TARGET_NAME", TEXT(TargetName), 4, 223, StoreWith<SetTargetName>,
     Msg::BadName, &kStaticTarget},
    {"iSCSITargetIpAddress", "TARGET_IP_ADDRESS", TEXT(TargetIp), 2, 40,
     StoreWith<SetTargetAddress>, Msg::BadTargetIp, &kStaticTarget},
    {"iSCSILUN", "LUN", TEXT(BootLun), 1, 20, StoreLun, Msg::BadLunWithExamples, &kStaticTarget},
    {"iSCSIChapUsername", "CHAR_USER_NAME", TEXT(ChapName), 0, 126,
     StoreChapName<&ATTEMPT::ChapName, Msg::BadChapName>, Msg::BadChapName, &kChap},
    {"iSCSIChapSecret", "CHAR_SECRET", TEXT(ChapSecret), kShortestSecret, kLongestSecret,
     StoreSecret<&ATTEMPT::ChapSecret>, Msg::BadChapSecret, &kChap},
    {"iSCSIReverseChapUsername", "CHAR_REVERSE_USER_NAME", TEXT(ReverseChapName), 0, 126,
     StoreChapName<&ATTEMPT::ReverseChapName, Msg::BadReverseChapName>, Msg::BadReverseChapName,
     &kMutualChap},
    {"iSCSIReverseChapSecret", "CHAR_REVERSE_SECRET", TEXT(ReverseChapSecret), kShortestSecret,
     kLongestSecret, StoreSecret<&ATTEMPT::ReverseChapSecret>, Msg::BadReverseChapSecret,
     &kMutualChap},
};

} // namespace

constexpr std::span<const KEYWORD> gKeywords = kKeywords;

} // namespace iscsi
