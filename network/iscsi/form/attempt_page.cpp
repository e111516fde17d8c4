#include "network/iscsi/form/attempt_page.h"

#include "network/iscsi/form/attempt_list.h"
#include "network/iscsi/form/fields.h"
#include "network/iscsi/form/pages_form.h"
#include "network/netlib/address.h"

namespace iscsi {
namespace {

// The addresses of one IP version mean nothing in the other.
EFI_STATUS ChangeIpMode(ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft)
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

EFI_STATUS CheckGateway(const ISCSI_ATTEMPT_RECORD& attempt)
{
    const uint32_t gateway = Ipv4Value(attempt.Gateway.v4);
    const uint32_t mask = Ipv4Value(attempt.SubnetMask);
    if (gateway == 0)
        return EFI_SUCCESS;
    TRY(Demand(mask != 0, Msg::GatewayWithoutMask));
    return Demand(Ipv4SameNetwork(gateway, Ipv4Value(attempt.LocalIp.v4), mask),
                  Msg::GatewayOutsideSubnet);
}

EFI_STATUS CheckTarget(const ISCSI_ATTEMPT_RECORD& attempt)
{
    if (attempt.TargetIsUrl)
        TRY(Demand(attempt.TargetUrl[0] != 0, Msg::NoTargetUrl));
    else
        TRY(Demand(IpAddressUsable(attempt.TargetIp, attempt.IpMode), Msg::BadTargetIp));
    return Demand(attempt.TargetName[0] != 0, Msg::NoTargetName);
}

EFI_STATUS CheckEnabledAttempt(const ISCSI_ATTEMPT_RECORD& attempt)
{
    TRY(Demand(attempt.ConnectTimeout >= kShortestConnectTimeout, Msg::TimeoutTooShort));
    if (attempt.IpMode == kIp4 && !attempt.InitiatorInfoFromDhcp)
        TRY(CheckGateway(attempt));
    if (attempt.IpMode != kAutoconfigure && !attempt.TargetInfoFromDhcp)
        TRY(CheckTarget(attempt));
    if (attempt.UsesChap())
        TRY(Demand(attempt.ChapName[0] && attempt.ChapSecret[0], Msg::NoChapAccount));
    if (attempt.UsesMutualChap()) {
        TRY(Demand(attempt.ReverseChapName[0] && attempt.ReverseChapSecret[0],
                   Msg::NoReverseChapAccount));
        TRY(Demand(!attempt.SharesChapSecrets(), Msg::SameChapSecrets));
    }
    return EFI_SUCCESS;
}

} // namespace

void AttemptToNvData(const ISCSI_ATTEMPT_RECORD& attempt, ANSWERS& page)
{
    StoreText(page.AttemptName, attempt.AttemptName);
    page.IscsiMode = attempt.IscsiMode;
    page.IpMode = attempt.IpMode;
    page.ConnectRetryCount = attempt.ConnectRetryCount;
    page.ConnectTimeout = attempt.ConnectTimeout;
    page.InitiatorInfoFromDhcp = attempt.InitiatorInfoFromDhcp;
    page.TargetInfoFromDhcp = attempt.TargetInfoFromDhcp;
    page.TargetPort = attempt.TargetPort;
    page.AuthenticationType = attempt.AuthenticationType;
    page.ChapType = attempt.ChapType;
    AttemptToTexts(attempt, page);
}

EFI_STATUS TakeAnswer(EFI_QUESTION_ID question, ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft)
{
    switch (question) {
    case Question::IpMode:
        return ChangeIpMode(page, draft);
    case Question::LocalIp:
        return SetLocalIp(draft, TextOf(page.LocalIp));
    case Question::SubnetMask:
        return SetSubnetMask(draft, TextOf(page.SubnetMask));
    case Question::Gateway:
        return SetGateway(draft, TextOf(page.Gateway));
    case Question::TargetName:
        return SetTargetName(draft, TextOf(page.TargetName));
    case Question::TargetIp:
        return SetTargetAddress(draft, TextOf(page.TargetIp));
    case Question::BootLun:
        return SetBootLun(draft, TextOf(page.BootLun), Msg::BadLun);
    case Question::Isid:
        TRY(IsidTextToBytes(draft, TextOf(page.Isid)));
        IsidBytesToText(draft.Isid, page.Isid);
        break;
    case Question::InitiatorDhcp:
        page.TargetInfoFromDhcp = page.TargetInfoFromDhcp && page.InitiatorInfoFromDhcp;
        break;
    case Question::Authentication:
        page.ChapType = kChapOneWay;
        break;
    case Question::ChapName:
        StoreText(draft.ChapName, page.ChapName);
        break;
    case Question::ChapSecret:
        StoreText(draft.ChapSecret, page.ChapSecret);
        break;
    case Question::ReverseChapName:
        StoreText(draft.ReverseChapName, page.ReverseChapName);
        break;
    case Question::ReverseChapSecret:
        StoreText(draft.ReverseChapSecret, page.ReverseChapSecret);
        break;
    default:
        break;
    }
    return EFI_SUCCESS;
}

EFI_STATUS NvDataToAttempt(const ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft)
{
    draft.IscsiMode = page.IscsiMode;
    draft.IpMode = page.IpMode;
    draft.ConnectRetryCount = page.ConnectRetryCount;
    draft.ConnectTimeout = page.ConnectTimeout;
    if (page.IpMode != kAutoconfigure) {
        draft.InitiatorInfoFromDhcp = page.InitiatorInfoFromDhcp;
        draft.TargetInfoFromDhcp = page.TargetInfoFromDhcp;
        draft.TargetPort = page.TargetPort != 0 ? page.TargetPort : kWellKnownPort;
    }
    draft.AuthenticationType = page.AuthenticationType;
    if (draft.UsesChap())
        draft.ChapType = page.ChapType;

    if (draft.IscsiMode != kDisabled)
        TRY(CheckEnabledAttempt(draft));
    TRY(Require(gGlobal.FindNicInfo(draft.NicIndex), EFI_NOT_FOUND));
    WarnOfSharedNic(draft, Msg::SameNic);
    return SaveAttempt(draft);
}

} // namespace iscsi
