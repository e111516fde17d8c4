#include "base/driver/component_name.h"

#include "base/record.h"

namespace {

const LANGUAGE_STRING_ENTRY* FindEntry(LanguageStrings table, NarrowView language)
{
    for (const LANGUAGE_STRING_ENTRY& entry : table) {
        for (NarrowView codes = entry.LanguageList; !codes.empty();) {
            if (const NarrowView code = TakeField(codes, ';');
                !code.empty() && language.starts_with(code))
                return &entry;
        }
    }
    return nullptr;
}

// An ISO 639-2 code need not be terminated.
NarrowView LanguageView(const char* language, LANGUAGE_CODES codes)
{
    return ViewOf(language, codes == LANGUAGE_CODES::Iso639 ? kIso639CodeLength : SIZE_MAX);
}

LANGUAGE_CODES CodesOf(const EFI_COMPONENT_NAME_PROTOCOL* self)
{
    return NarrowLength(self->SupportedLanguages) == kIso639CodeLength ? LANGUAGE_CODES::Iso639
                                                                       : LANGUAGE_CODES::Rfc4646;
}

EFI_STATUS Answer(const EFI_COMPONENT_NAME_PROTOCOL* self, LanguageStrings table,
                  const char* language, const char16_t** name)
{
    TRY(Require(name, EFI_INVALID_PARAMETER));
    *name = TRY(LookupLanguageString(language, self->SupportedLanguages, table, CodesOf(self)));
    return EFI_SUCCESS;
}

} // namespace

Result<const char16_t*> LookupLanguageString(const char* language, NarrowView supported,
                                             LanguageStrings table, LANGUAGE_CODES codes)
{
    TRY(Require(language, EFI_INVALID_PARAMETER));
    const NarrowView wanted = LanguageView(language, codes);
    TRY(Require(LanguageListContains(supported, wanted, codes), EFI_UNSUPPORTED));
    const LANGUAGE_STRING_ENTRY* entry = TRY(Require(FindEntry(table, wanted), EFI_UNSUPPORTED));
    return entry->Text;
}

EFI_STATUS LanguageStringTable::AddLanguageString(const char* language, NarrowView supported,
                                                  WideView text, LANGUAGE_CODES codes)
{
    TRY(Require(language && !text.empty(), EFI_INVALID_PARAMETER));
    const NarrowView added = LanguageView(language, codes);
    TRY(Require(LanguageListContains(supported, added, codes), EFI_UNSUPPORTED));
    TRY(Require(!FindEntry(Entries(), added), EFI_ALREADY_STARTED));

    STORAGE copies = {NarrowString(added), WideString(text)};
    TRY(Allocated(copies.Language && copies.Text && entries_.Reserve(entries_.Size() + 1)));
    TRY(Allocated(storage_.Append(std::move(copies))));
    return Allocated(
        entries_.Append({storage_.Back().Language.CStr(), storage_.Back().Text.CStr()}));
}

EFI_STATUS LanguageStringTable::SetEnglish(WideView text)
{
    LanguageStringTable table;
    TRY(table.AddLanguageString("eng", "eng", text, LANGUAGE_CODES::Iso639));
    TRY(table.AddLanguageString("en", "en", text, LANGUAGE_CODES::Rfc4646));
    *this = std::move(table);
    return EFI_SUCCESS;
}

const ComponentNames& ComponentNames::OwnerOf(const SELF* self)
{
    return CodesOf(self) == LANGUAGE_CODES::Iso639 ? RecordOf<&ComponentNames::first_>(self)
                                                   : RecordOf<&ComponentNames::second_>(self);
}

EFI_STATUS ComponentNames::GetDriverName(SELF* self, const char* language, const char16_t** name)
{
    return Answer(self, {&OwnerOf(self).driverName_, 1}, language, name);
}

EFI_STATUS ComponentNames::GetControllerName(SELF* self, EFI_HANDLE controller, EFI_HANDLE child,
                                             const char* language, const char16_t** name)
{
    const CONTROLLER_NAMER namer = TRY(Require(OwnerOf(self).namer_, EFI_UNSUPPORTED));
    const LanguageStrings table = TRY(namer(controller, child));
    return Answer(self, table, language, name);
}
