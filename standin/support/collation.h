// The Unicode Collation 2 protocol for English. It knows the case of the letters of Latin-1.
#pragma once

#include "uefi/protocol/unicode_collation.h"

namespace standin::support {

extern EFI_UNICODE_COLLATION_PROTOCOL gCollation;

// Latin-1's capitals and small letters, which the firmware's collation and FAT's long names fold
// alike.
constexpr bool Latin1IsCapital(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= u'À' && c <= u'Þ' && c != u'×');
}

constexpr char16_t Latin1ToUpper(char16_t c)
{
    constexpr char16_t kCaseDistance = 'a' - 'A';
    return Latin1IsCapital(c - kCaseDistance) ? c - kCaseDistance : c;
}

constexpr char16_t Latin1ToLower(char16_t c)
{
    constexpr char16_t kCaseDistance = 'a' - 'A';
    return Latin1IsCapital(c) ? c + kCaseDistance : c;
}

} // namespace standin::support
