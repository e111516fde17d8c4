#include "shell/support/collation.h"

#include "base/dxe/compare.h"
#include "base/dxe/protocol.h"
#include "base/dxe/variable.h"
#include "base/language.h"

namespace shell {

constinit EFI_UNICODE_COLLATION_PROTOCOL* gCollation = nullptr;

EFI_STATUS ChooseUnicodeCollation()
{
    if (gCollation)
        return EFI_SUCCESS;

    const NarrowString language = PlatformLanguage();
    for (EFI_HANDLE handle : HandlesWith(gUnicodeCollation2ProtocolGuid)) {
        auto* collation = ProtocolOn<EFI_UNICODE_COLLATION_PROTOCOL>(handle);
        if (!collation)
            continue;
        if (PickBestLanguage(ViewOf(collation->SupportedLanguages), LANGUAGE_CODES::Rfc4646,
                             {language})) {
            gCollation = collation;
            break;
        }
        if (!gCollation)
            gCollation = collation;
    }
    return Require(gCollation != nullptr, EFI_UNSUPPORTED);
}

int64_t CompareNames(const char16_t* a, const char16_t* b)
{
    return gCollation ? gCollation->StriColl(gCollation, a, b) : CompareWideNoCase(a, b);
}

} // namespace shell
