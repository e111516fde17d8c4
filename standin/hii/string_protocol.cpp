// The HII string protocol. Texts have no fonts here.
#include "standin/hii/protocols.h"

namespace standin::hii {
namespace {

using STRINGS = EFI_HII_STRING_PROTOCOL;

bool IsInSomeLanguage(const PACKAGE_LIST& list, EFI_STRING_ID id)
{
    return std::any_of(list.Strings.begin(), list.Strings.end(),
                       [id](const StringPackage& strings) { return strings.Find(id).has_value(); });
}

Result<StringPackage*> AddLanguage(PACKAGE_LIST& list, NarrowView language, WideView name)
{
    StringPackage strings = TRY(StringPackage::Create(language));
    TRY(strings.Set(kLanguageNameId, name));
    TRY(Allocated(list.Strings.Append(std::move(strings))));
    return &list.Strings.Back();
}

EFI_STATUS NewString(STRINGS*, EFI_HII_HANDLE handle, EFI_STRING_ID* id, const char* language,
                     const char16_t* languageName, const char16_t* text, const EFI_FONT_INFO* font)
{
    if (!id || !language || !text || font)
        return EFI_INVALID_PARAMETER;
    PACKAGE_LIST* list = TRY(Require(FindPackageList(handle), EFI_NOT_FOUND));
    const EFI_STRING_ID unused = TRY(list->UnusedStringId());
    StringPackage* strings = list->FindLanguage(language);
    if (!strings)
        strings = TRY(AddLanguage(*list, language, ViewOf(languageName)));
    TRY(strings->Set(unused, text));
    *id = unused;
    return EFI_SUCCESS;
}

EFI_STATUS GetString(STRINGS*, const char* language, EFI_HII_HANDLE handle, EFI_STRING_ID id,
                     char16_t* text, size_t* size, EFI_FONT_INFO** font)
{
    if (!language || !size || id == 0)
        return EFI_INVALID_PARAMETER;
    const PACKAGE_LIST* list = TRY(Require(FindPackageList(handle), EFI_NOT_FOUND));
    const StringPackage* strings = list->FindLanguage(language);
    const std::optional<WideView> found = strings ? strings->Find(id) : std::nullopt;
    if (!found)
        return IsInSomeLanguage(*list, id) ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
    if (font)
        *font = nullptr;
    return DeliverBytes(BytesAt(found->data(), (found->size() + 1) * sizeof(char16_t)), text,
                        *size);
}

EFI_STATUS SetString(STRINGS*, EFI_HII_HANDLE handle, EFI_STRING_ID id, const char* language,
                     const char16_t* text, const EFI_FONT_INFO* font)
{
    if (!language || !text || id == 0 || font)
        return EFI_INVALID_PARAMETER;
    const PACKAGE_LIST* list = TRY(Require(FindPackageList(handle), EFI_NOT_FOUND));
    StringPackage* strings = list->FindLanguage(language);
    if (!strings || !IsInSomeLanguage(*list, id))
        return EFI_NOT_FOUND;
    return strings->Set(id, text);
}

EFI_STATUS GetLanguages(STRINGS*, EFI_HII_HANDLE handle, char* languages, size_t* size)
{
    if (!size)
        return EFI_INVALID_PARAMETER;
    const PACKAGE_LIST* list = TRY(Require(FindPackageList(handle), EFI_NOT_FOUND));
    TRY(Require(!list->Strings.IsEmpty(), EFI_NOT_FOUND));
    const NarrowString all = TRY(Allocated(list->Languages()));
    return DeliverBytes(all.TerminatedBytes(), languages, *size);
}

} // namespace

constinit EFI_HII_STRING_PROTOCOL gStringProtocol = {
    .NewString = NewString,
    .GetString = GetString,
    .SetString = SetString,
    .GetLanguages = GetLanguages,
    .GetSecondaryLanguages = Unsupported,
};

} // namespace standin::hii
