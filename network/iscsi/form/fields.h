// An attempt's fields as texts, for its page and its keywords alike.
#pragma once

#include "network/iscsi/form/texts.h"
#include "network/iscsi/settings/conversions.h"

namespace iscsi {

// Both wait for a key.
void ShowMessage(WideView text);
EFI_STATUS Refuse(Msg message, EFI_STATUS status = EFI_INVALID_PARAMETER);

inline EFI_STATUS Demand(bool condition, Msg otherwise)
{
    return condition ? EFI_SUCCESS : Refuse(otherwise);
}

// Each refuses a bad text with its message, and then leaves the attempt alone.
EFI_STATUS SetLocalIp(ISCSI_ATTEMPT_RECORD& attempt, WideView text);
EFI_STATUS SetSubnetMask(ISCSI_ATTEMPT_RECORD& attempt, WideView text);
EFI_STATUS SetGateway(ISCSI_ATTEMPT_RECORD& attempt, WideView text);
EFI_STATUS SetTargetName(ISCSI_ATTEMPT_RECORD& attempt, WideView text);
EFI_STATUS SetBootLun(ISCSI_ATTEMPT_RECORD& attempt, WideView text, Msg complaint);

// Whatever is not a usable address is taken for a host name.
EFI_STATUS SetTargetAddress(ISCSI_ATTEMPT_RECORD& attempt, WideView text);

// Only the last three bytes can be changed.
EFI_STATUS IsidTextToBytes(ISCSI_ATTEMPT_RECORD& attempt, WideView text);
void IsidBytesToText(const ISID& isid, std::span<char16_t> text);

bool IpAddressUsable(const IP_ADDRESS& address, IP_MODE mode);

// Empty where there is none.
void TargetAddressToText(const ISCSI_ATTEMPT_RECORD& attempt, std::span<char16_t> text);

} // namespace iscsi
