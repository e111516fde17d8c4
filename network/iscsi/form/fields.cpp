#include "network/iscsi/form/fields.h"

#include "base/dxe/console.h"
#include "base/parse.h"
#include "network/netlib/address.h"

namespace iscsi {
namespace {

// Before the mask is known, any address will do.
bool FitsMask(EFI_IPv4_ADDRESS address, const ISCSI_ATTEMPT_RECORD& attempt)
{
    const uint32_t mask = Ipv4Value(attempt.SubnetMask);
    return mask == 0 || Ipv4HostAddressValid(Ipv4Value(address), mask);
}

} // namespace

void ShowMessage(WideView text)
{
    (void)PopupAndWait(kPopupAttribute, {text});
}

EFI_STATUS Refuse(Msg message, EFI_STATUS status)
{
    ShowMessage(FetchHiiString(message));
    return status;
}

EFI_STATUS SetLocalIp(ISCSI_ATTEMPT_RECORD& attempt, WideView text)
{
    const Result<EFI_IPv4_ADDRESS> address = WideStringToIpv4Strict(text);
    TRY(Demand(address && FitsMask(*address, attempt), Msg::BadAddress));
    attempt.LocalIp.v4 = *address;
    return EFI_SUCCESS;
}

EFI_STATUS SetSubnetMask(ISCSI_ATTEMPT_RECORD& attempt, WideView text)
{
    const Result<EFI_IPv4_ADDRESS> mask = WideStringToIpv4Strict(text);
    TRY(Demand(mask && MaskToPrefixLength(Ipv4Value(*mask)) != kNotAMask, Msg::BadMask));
    attempt.SubnetMask = *mask;
    return EFI_SUCCESS;
}

EFI_STATUS SetGateway(ISCSI_ATTEMPT_RECORD& attempt, WideView text)
{
    const Result<EFI_IPv4_ADDRESS> gateway = WideStringToIpv4Strict(text);
    TRY(Demand(gateway && (Ipv4Value(*gateway) == 0 || FitsMask(*gateway, attempt)),
               Msg::BadGateway));
    attempt.Gateway.v4 = *gateway;
    return EFI_SUCCESS;
}

EFI_STATUS SetTargetName(ISCSI_ATTEMPT_RECORD& attempt, WideView text)
{
    return Demand(!IsError(StoreIscsiName(attempt.TargetName, text)), Msg::BadName);
}

EFI_STATUS SetBootLun(ISCSI_ATTEMPT_RECORD& attempt, WideView text, Msg complaint)
{
    const NarrowString narrow = TRY(Allocated(Narrow(text)));
    const Result<LUN> lun = TextToLun(narrow);
    TRY(Demand(static_cast<bool>(lun), complaint));
    attempt.BootLun = *lun;
    return EFI_SUCCESS;
}

bool IpAddressUsable(const IP_ADDRESS& address, IP_MODE mode)
{
    const uint32_t ipv4 = Ipv4Value(address.v4);
    return mode == kIp6 ? Ipv6UnicastValid(address.v6)
                        : ipv4 != 0 && ipv4 != kIpv4Broadcast && !Ipv4IsMulticast(ipv4);
}

EFI_STATUS SetTargetAddress(ISCSI_ATTEMPT_RECORD& attempt, WideView text)
{
    TRY(Demand(text.size() < kHostNameSize, Msg::BadTargetIp));
    StoreText(attempt.TargetUrl, text);
    const Result<IP_ADDRESS> address = TextToIpByMode(TextOf(attempt.TargetUrl), attempt.IpMode);
    attempt.TargetIsUrl = !address || !IpAddressUsable(*address, attempt.IpMode);
    attempt.TargetIp = attempt.TargetIsUrl ? IP_ADDRESS() : *address;
    if (!attempt.TargetIsUrl)
        StoreText(attempt.TargetUrl, "");
    return EFI_SUCCESS;
}

void TargetAddressToText(const ISCSI_ATTEMPT_RECORD& attempt, std::span<char16_t> text)
{
    StoreText(text, attempt.TargetIsUrl ? TextOf(attempt.TargetUrl) : "");
    if (attempt.TargetIsUrl || attempt.TargetIp.v6.Addr[0] == 0)
        return;
    if (attempt.IpMode == kIp4)
        IpToText(attempt.TargetIp.v4, text);
    else if (attempt.IpMode == kIp6)
        IpToText(attempt.TargetIp.v6, text);
}

EFI_STATUS IsidTextToBytes(ISCSI_ATTEMPT_RECORD& attempt, WideView text)
{
    constexpr size_t kOwnBytes = 3;
    TRY(Demand(text.size() == 2 * kOwnBytes || text.size() == 2 * sizeof(ISID), Msg::BadIsid));
    const EFI_STATUS status = WideHexToByteArray(text.substr(text.size() - 2 * kOwnBytes),
                                                 std::span(attempt.Isid).last(kOwnBytes));
    return Demand(!IsError(status), Msg::BadIsid);
}

void IsidBytesToText(const ISID& isid, std::span<char16_t> text)
{
    for (const uint8_t byte : isid)
        text = text.subspan(WideFormat(text, "%02x", byte));
}

} // namespace iscsi
