#include "base/hii/strings.h"

#include "base/dxe/variable.h"
#include "base/language.h"

namespace {

template <typename CHAR, typename FETCH>
PoolString<CHAR> FetchText(FETCH fetch)
{
    if (!HiiString())
        return PoolString<CHAR>::Missing();
    auto text = FetchIntoPool<CHAR>(fetch);
    return PoolString<CHAR>::Adopt(text ? text->Release() : nullptr);
}

EFI_STATUS StoreInLanguage(STRING_REF& place, const char16_t* text, NarrowView languageName)
{
    EFI_HII_STRING_PROTOCOL* strings = TRY(Require(HiiString(), EFI_NOT_FOUND));
    const NarrowString language = TRY(Allocated(NarrowString(languageName)));
    if (place.Id == kNewString)
        return strings->NewString(strings, place.Handle, &place.Id, language.CStr(), nullptr, text,
                                  nullptr);
    return strings->SetString(strings, place.Handle, place.Id, language.CStr(), text, nullptr);
}

} // namespace

NarrowString ListPackageLanguages(EFI_HII_HANDLE handle)
{
    return FetchText<char>([handle](size_t* size, char* languages) {
        return HiiString()->GetLanguages(HiiString(), handle, languages, size);
    });
}

WideString FetchHiiString(STRING_REF text, NarrowView preferred)
{
    NarrowString language = ListPackageLanguages(text.Handle);
    // Most lists have one language, and then there is no need to read the variable.
    if (language.View().find(';') != NarrowView::npos)
        language = PickBestLanguage(language, LANGUAGE_CODES::Rfc4646,
                                    {preferred, PlatformLanguage(), language});
    return language ? FetchHiiStringInLanguage(text, language.CStr()) : WideString::Missing();
}

WideString FetchHiiStringInLanguage(STRING_REF text, const char* language)
{
    return FetchText<char16_t>([&](size_t* size, char16_t* buffer) {
        return HiiString()->GetString(HiiString(), language, text.Handle, text.Id, buffer, size,
                                      nullptr);
    });
}

NarrowString ListReadableLanguages(EFI_HII_HANDLE handle)
{
    const NarrowString all = ListPackageLanguages(handle);
    NarrowString readable = all ? NarrowString() : NarrowString::Missing();
    for (NarrowView rest = all.View(); !rest.empty();) {
        const NarrowView language = TakeField(rest, ';');
        if (!IsKeywordLanguage(language))
            readable.Append(readable.IsEmpty() ? "" : ";").Append(language);
    }
    return readable;
}

EFI_STRING_ID StoreHiiString(STRING_REF place, const char16_t* text, NarrowView languages)
{
    const NarrowString readable =
        languages.empty() ? ListReadableLanguages(place.Handle) : NarrowString();
    EFI_STRING_ID stored = 0;
    for (NarrowView rest = languages.empty() ? readable.View() : languages; !rest.empty();) {
        if (IsError(StoreInLanguage(place, text, TakeField(rest, ';'))))
            return 0;
        stored = place.Id;
    }
    return stored;
}
