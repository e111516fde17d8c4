#include "network/iscsi/form/attempt_page.h"

#include "network/iscsi/form/attempt_list.h"
#include "network/iscsi/form/fields.h"
#include "network/iscsi/form/keyword_table.h"
#include "network/netlib/address.h"

namespace iscsi {
namespace {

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
    ShowAttempt(attempt, page, [](const KEYWORD& row) { return row.Answer; });
}

EFI_STATUS TakeAnswer(EFI_QUESTION_ID question, ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft)
{
    for (const KEYWORD& row : gKeywords) {
        if (row.Question == question && row.Take)
            return row.Take(page, draft);
    }
    return EFI_SUCCESS;
}

EFI_STATUS NvDataToAttempt(const ANSWERS& page, ISCSI_ATTEMPT_RECORD& draft)
{
    for (const KEYWORD& row : gKeywords) {
        if (row.Save)
            row.Save(page, draft);
    }
    if (draft.IscsiMode != kDisabled)
        TRY(CheckEnabledAttempt(draft));
    TRY(Require(gGlobal.FindNicInfo(draft.NicIndex), EFI_NOT_FOUND));
    WarnOfSharedNic(draft, Msg::SameNic);
    return SaveAttempt(draft);
}

} // namespace iscsi
