#include "base/dxe/compare.h"

#include "base/dxe/device_path.h"
#include "uefi/protocol/unicode_collation.h"

int64_t CompareWideNoCase(const char16_t* a, const char16_t* b)
{
    auto* collation = KeptProtocol<EFI_UNICODE_COLLATION_PROTOCOL>();
    return collation ? collation->StriColl(collation, a, b) : WideCompareUpper(a, b);
}

int64_t CompareDevicePathsByText(DpView a, DpView b)
{
    if (!a || !b)
        return a == b ? 0 : a ? 1 : -1;
    const WideString first = DpToText(a);
    const WideString second = DpToText(b);
    if (!first || !second)
        return first ? 1 : -1;
    return CompareWideNoCase(first.CStr(), second.CStr());
}
