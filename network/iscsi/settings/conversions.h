// The texts of names, addresses, LUNs and numbers, as the wire, the records and the form have them.
#pragma once

#include "base/format.h"
#include "network/iscsi/settings/attempt_record.h"

namespace iscsi {

constexpr size_t kLunTextSize = 21;

// Replaces the whole field, so that nothing of an old secret stays. The text is cut to fit.
void StoreText(std::span<char> field, AnyText text);
void StoreText(std::span<char16_t> field, AnyText text);

// Lowers the case, and gives EFI_PROTOCOL_ERROR for anything but an "iqn." name.
EFI_STATUS CheckIscsiName(std::span<char> name);

// The field changes only if the name passes.
EFI_STATUS StoreIscsiName(char (&field)[kIscsiNameSize], AnyText name);

// "52:54:00:12:34:56", and "\0064" behind it on VLAN 100.
void MacToText(Bytes mac, uint16_t vlanId, std::span<char> text);

// Up to four groups of hexadecimal digits, as in "4186-9".
void LunToText(const LUN& lun, std::span<char16_t> text);
Result<LUN> TextToLun(NarrowView text);

// With "0x" before it.
NarrowString BinToHexText(Bytes bytes);

// "0x" is optional. Gives the part of `buffer` that was filled.
Result<Bytes> HexTextToBin(NarrowView text, MutableBytes buffer);

// Decimal, or hexadecimal after "0x". A text without digits is 0, and an overflow all ones.
uint64_t TextToNumber(NarrowView text);

// Decimal digits only.
Result<uint16_t> TextToPort(NarrowView text);

// kAutoconfigure takes either version, and each of the two modes it settles on only its own.
Result<IP_ADDRESS> TextToIpByMode(NarrowView text, IP_MODE mode);

void IpToText(const EFI_IPv4_ADDRESS& address, std::span<char16_t> text);
void IpToText(const EFI_IPv6_ADDRESS& address, std::span<char16_t> text);

// 0 for a mask with a gap.
uint8_t MaskToPrefixLengthBe(EFI_IPv4_ADDRESS mask);

} // namespace iscsi
