// The texts of a package list: by name, by id and by language.
#pragma once

#include "base/hii/package_list.h"
#include "base/pool_string.h"

// What the build makes of a `.strings` file, beside the `Msg` names: `gStrings`.
struct STRING_TABLE {
    Bytes Packages; // one for each language

    // Where its texts are looked up by name. Whoever registers the packages sets it; a driver that
    // registers them once for each controller passes its handles instead.
    EFI_HII_HANDLE Handle = nullptr;
};

template <typename T>
concept StringName = requires(T name)
{
    {
        TableOf(name)
        } -> std::same_as<STRING_TABLE&>;
};

constexpr EFI_STRING_ID StringId(StringName auto name)
{
    return static_cast<EFI_STRING_ID>(name);
}

// A text of any package list: `Msg::Name`, `{handle, Msg::Name}` or `{handle, id}`.
struct STRING_REF {
    EFI_HII_HANDLE Handle;
    EFI_STRING_ID Id;

    STRING_REF(EFI_HII_HANDLE handle, EFI_STRING_ID id) : Handle(handle), Id(id) {}
    STRING_REF(EFI_HII_HANDLE handle, StringName auto name) : Handle(handle), Id(StringId(name)) {}
    STRING_REF(StringName auto name) : STRING_REF(TableOf(name).Handle, name) {}
};

// Such a language holds the keywords of questions, and nothing for a person to read.
constexpr bool IsKeywordLanguage(NarrowView language)
{
    return language.starts_with("x-UEFI");
}

// Separated by ';'. These four give a missing string after any failure.
NarrowString ListPackageLanguages(EFI_HII_HANDLE handle);

// The list's languages but those that hold keywords: the ones that StoreHiiString fills by default.
NarrowString ListReadableLanguages(EFI_HII_HANDLE handle);

// In the best language for `preferred`, then for "PlatformLang", else in the list's first one.
WideString FetchHiiString(STRING_REF text, NarrowView preferred = {});

// In exactly that language.
WideString FetchHiiStringInLanguage(STRING_REF text, const char* language);

constexpr EFI_STRING_ID kNewString = 0;

// Sets the text, or makes one for kNewString, in `languages` or else in all of the list's but those
// that hold keywords. Gives the id, or 0 after a failure.
EFI_STRING_ID StoreHiiString(STRING_REF place, const char16_t* text, NarrowView languages = {});
