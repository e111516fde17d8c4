// The texts of a package list in one language, found by id in constant time.
#pragma once

#include "base/hii/strings.h"

namespace standin::hii {

// The text that names the language.
constexpr EFI_STRING_ID kLanguageNameId = 1;

class StringPackage {
public:
    static Result<StringPackage> Parse(Bytes package);
    static Result<StringPackage> Create(NarrowView language);

    NarrowView Language() const { return language_; }
    size_t LastId() const { return texts_.Size(); }

    // A NUL follows the view, which lasts until the text is set or the package replaced.
    std::optional<WideView> Find(size_t id) const;

    EFI_STATUS Set(EFI_STRING_ID id, WideView text);

    // Wipes and empties a text that was set. This cannot fail.
    void Blank(EFI_STRING_ID id);

    // Gives the size of the package, and writes it if it fits.
    size_t Export(MutableBytes buffer) const;

private:
    // Most texts never change, and stay where the package has them.
    struct TEXT {
        WideView View; // without data where the id is unused
        PoolPtr<char16_t> Replacement;
    };

    EFI_STATUS IndexBlocks();

    NarrowString language_;
    PoolArray<uint8_t> blocks_;
    Array<TEXT> texts_; // from id 1
};

} // namespace standin::hii
