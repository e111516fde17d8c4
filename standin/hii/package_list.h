// One driver's packages, as the database keeps them.
#pragma once

#include "base/hii/package_reader.h"
#include "base/list.h"
#include "standin/hii/string_package.h"

namespace standin::hii {

struct STORED_PACKAGE {
    uint8_t Type;
    PoolArray<uint8_t> Encoded;
};

struct PACKAGE_LIST {
    LINK_NODE Link;
    EFI_HII_HANDLE Handle;
    EFI_GUID Guid;
    EFI_HANDLE Driver;
    size_t Revision; // counts the updates, so that the browser knows when to read the forms again
    Array<StringPackage> Strings;
    Array<STORED_PACKAGE> Others;

    // Replaces the packages of every type that `list` has; all of them or, on failure, none.
    EFI_STATUS Update(Bytes list);

    EFI_STATUS AddPackage(uint8_t type, Bytes body);

    // `guid` counts only for packages of the GUID type.
    bool HasPackage(uint8_t type, const EFI_GUID* guid) const;

    // Gives the size of the list, and writes it if it fits.
    size_t Export(MutableBytes buffer) const;

    NarrowString Languages() const; // separated by ';'
    StringPackage* FindLanguage(NarrowView language) const;

    // An id above those of all languages.
    Result<EFI_STRING_ID> UnusedStringId() const;
};

} // namespace standin::hii
