#include "standin/hii/translator.h"

#include "base/dxe/variable.h"
#include "base/language.h"
#include "standin/hii/protocols.h"

namespace standin::hii {

Translator::Translator(const PACKAGE_LIST& list)
    : list_(list),
      preferred_(list.FindLanguage(
          PickBestLanguage(list.Languages(), LANGUAGE_CODES::Rfc4646, {PlatformLanguage()})))
{}

WideView Translator::operator()(EFI_STRING_ID id) const
{
    std::optional<WideView> text = preferred_ ? preferred_->Find(id) : std::nullopt;
    if (!text && !list_.Strings.IsEmpty())
        text = list_.Strings[0].Find(id);
    return text.value_or(u"");
}

WideView OwnText(Msg name)
{
    const PACKAGE_LIST* own = FindPackageList(gStrings.Handle);
    return own ? Translator(*own)(StringId(name)) : u"";
}

} // namespace standin::hii
