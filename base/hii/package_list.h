// Adding an image's packages to the HII database.
#pragma once

#include "base/hii/protocols.h"

// Joins the packages into one list. Null when they are empty, without memory, or when the database
// is absent or refuses. `device` may be null.
EFI_HII_HANDLE RegisterHiiPackageList(const EFI_GUID& listGuid, EFI_HANDLE device,
                                      std::initializer_list<Bytes> packages);

EFI_STATUS UnregisterHiiPackageList(EFI_HII_HANDLE handle);

struct PACKAGE_LIST_REMOVER {
    void operator()(EFI_HII_HANDLE handle) const { UnregisterHiiPackageList(handle); }
};

// Keeps a package list in the database for as long as it lives.
using RegisteredPackageList = std::unique_ptr<void, PACKAGE_LIST_REMOVER>;
