// The names of a driver and of its controllers, by language.
#pragma once

#include "base/language.h"
#include "base/result.h"
#include "uefi/protocol/component_name.h"

struct LANGUAGE_STRING_ENTRY {
    const char* LanguageList; // codes separated by ';'
    const char16_t* Text;
};

using LanguageStrings = std::span<const LANGUAGE_STRING_ENTRY>;

// English, as both versions of the protocol write it.
inline constexpr char kEnglish[] = "eng;en";

// The text of the first entry with a code that `language` begins with. EFI_UNSUPPORTED when there
// is none, or when `supported` does not list the language.
Result<const char16_t*> LookupLanguageString(const char* language, NarrowView supported,
                                             LanguageStrings table, LANGUAGE_CODES codes);

// A name that is made at run time. It owns copies of its texts.
class LanguageStringTable {
public:
    // EFI_ALREADY_STARTED when the table answers that language already.
    EFI_STATUS AddLanguageString(const char* language, NarrowView supported, WideView text,
                                 LANGUAGE_CODES codes);

    // Replaces the contents with one English name. Unchanged after a failure.
    EFI_STATUS SetEnglish(WideView text);

    LanguageStrings Entries() const { return entries_.Span(); }

private:
    struct STORAGE {
        NarrowString Language;
        WideString Text;
    };

    Array<LANGUAGE_STRING_ENTRY> entries_;
    Array<STORAGE> storage_;
};

// Both versions of the Component Name protocol for one driver:
//
//     constinit ComponentNames gNames(u"IP4 Network Service Driver", NameOfController);
class ComponentNames {
public:
    // `child` is null when the controller itself is meant.
    using CONTROLLER_NAMER = Result<LanguageStrings> (*)(EFI_HANDLE controller, EFI_HANDLE child);

    constexpr explicit ComponentNames(const char16_t* driverName, CONTROLLER_NAMER namer = nullptr)
        : driverName_{kEnglish, driverName}, namer_(namer)
    {}

    const EFI_COMPONENT_NAME_PROTOCOL* First() const { return &first_; }
    const EFI_COMPONENT_NAME2_PROTOCOL* Second() const { return &second_; }

private:
    using SELF = EFI_COMPONENT_NAME_PROTOCOL;

    static const ComponentNames& OwnerOf(const SELF* self);
    static EFI_STATUS GetDriverName(SELF* self, const char* language, const char16_t** name);
    static EFI_STATUS GetControllerName(SELF* self, EFI_HANDLE controller, EFI_HANDLE child,
                                        const char* language, const char16_t** name);

    SELF first_ = {GetDriverName, GetControllerName, "eng"};
    SELF second_ = {GetDriverName, GetControllerName, "en"};
    LANGUAGE_STRING_ENTRY driverName_;
    CONTROLLER_NAMER namer_;
};
