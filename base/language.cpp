#include "base/language.h"

namespace {

// "en-US" becomes "en", and that becomes empty.
NarrowView Broaden(NarrowView language, LANGUAGE_CODES codes)
{
    const size_t dash = language.rfind('-');
    return codes == LANGUAGE_CODES::Iso639 || dash == NarrowView::npos ? NarrowView()
                                                                       : language.substr(0, dash);
}

} // namespace

NarrowView TakeLanguage(NarrowView& list, LANGUAGE_CODES codes)
{
    if (codes == LANGUAGE_CODES::Rfc4646)
        return TakeField(list, ';');
    const NarrowView language = list.substr(0, kIso639CodeLength);
    list.remove_prefix(language.size());
    return language;
}

bool LanguageListContains(NarrowView list, NarrowView language, LANGUAGE_CODES codes)
{
    if (codes == LANGUAGE_CODES::Iso639)
        language = TakeLanguage(language, codes);
    while (!list.empty() && !language.empty()) {
        if (TakeLanguage(list, codes) == language)
            return true;
    }
    return false;
}

NarrowString PickBestLanguage(NarrowView supported, LANGUAGE_CODES codes,
                              std::initializer_list<NarrowView> candidates)
{
    for (NarrowView candidate : candidates) {
        for (NarrowView key = TakeLanguage(candidate, codes); !key.empty();
             key = Broaden(key, codes)) {
            for (NarrowView rest = supported; !rest.empty();) {
                if (const NarrowView language = TakeLanguage(rest, codes);
                    language.starts_with(key))
                    return NarrowString(language);
            }
        }
    }
    return NarrowString::Missing();
}
