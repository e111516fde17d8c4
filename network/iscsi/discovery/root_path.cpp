#include "network/iscsi/discovery/root_path.h"

#include "network/iscsi/settings/conversions.h"

namespace iscsi {
namespace {

constexpr NarrowView kScheme = "iscsi:";
constexpr NarrowView kTcp = "6";
constexpr size_t kLongestHostName = 253;

EFI_STATUS SetServerAddress(NarrowView server, IP_MODE mode, ISCSI_ATTEMPT_RECORD& attempt)
{
    attempt.TargetIp = TRY(TextToIpByMode(server, mode));
    attempt.TargetIsUrl = false;
    StoreText(attempt.TargetUrl, "");
    return EFI_SUCCESS;
}

EFI_STATUS TakeServer(NarrowView& text, ISCSI_ATTEMPT_RECORD& attempt)
{
    if (attempt.UsesIpv6() && text.starts_with('[')) {
        const NarrowView address = TakeField(text, ']').substr(1);
        TRY(Require(TakeField(text, ':').empty(), EFI_INVALID_PARAMETER));
        return SetServerAddress(address, kIp6, attempt);
    }

    const NarrowView server = TakeField(text, ':');
    TRY(Require(!server.empty() && server.size() <= kLongestHostName, EFI_INVALID_PARAMETER));
    if (!attempt.UsesIpv6() && (CharIsDecimalDigit(server[0]) || server[0] == '['))
        return SetServerAddress(server, kIp4, attempt);
    attempt.TargetIsUrl = true;
    StoreText(attempt.TargetUrl, server);
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS ParseRootPath(NarrowView text, ISCSI_ATTEMPT_RECORD& attempt)
{
    TRY(Require(text.starts_with(kScheme) && text != kScheme, EFI_NOT_FOUND));
    text.remove_prefix(kScheme.size());
    AttemptCopy parsed = attempt;
    TRY(TakeServer(text, parsed));

    const NarrowView protocol = TakeField(text, ':');
    const NarrowView port = TakeField(text, ':');
    const NarrowView lun = TakeField(text, ':');
    TRY(Require((protocol.empty() || protocol == kTcp) && !text.empty(), EFI_INVALID_PARAMETER));
    parsed.TargetPort = TRY(port.empty() ? Result<uint16_t>(kWellKnownPort) : TextToPort(port));
    parsed.BootLun = TRY(TextToLun(lun));
    TRY(StoreIscsiName(parsed.TargetName, text));
    attempt = parsed;
    return EFI_SUCCESS;
}

} // namespace iscsi
