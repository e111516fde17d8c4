// HII Database: the package lists of all drivers.
#pragma once

#include "uefi/hii_package.h"

inline constexpr EFI_GUID gHiiDatabaseProtocolGuid = "ef9fc172-a1b2-4693-b327-6d32fc416042"_guid;

// On an image handle: the package list in the image's resource section.
inline constexpr EFI_GUID gHiiPackageListProtocolGuid = "6a1ee763-d47a-43b4-aabe-ef1de2ab56fc"_guid;

struct EFI_HII_KEYBOARD_LAYOUT;

using EFI_HII_DATABASE_NOTIFY = EFI_STATUS (*)(uint8_t packageType, const EFI_GUID* packageGuid,
                                               const EFI_HII_PACKAGE_HEADER* package,
                                               EFI_HII_HANDLE handle, size_t notifyType);

struct EFI_HII_DATABASE_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gHiiDatabaseProtocolGuid;
    using SELF = EFI_HII_DATABASE_PROTOCOL;

    EFI_STATUS(*NewPackageList)
    (SELF* self, const EFI_HII_PACKAGE_LIST_HEADER* list, EFI_HANDLE driver,
     EFI_HII_HANDLE* handle);
    EFI_STATUS (*RemovePackageList)(SELF* self, EFI_HII_HANDLE handle);
    EFI_STATUS(*UpdatePackageList)
    (SELF* self, EFI_HII_HANDLE handle, const EFI_HII_PACKAGE_LIST_HEADER* list);
    EFI_STATUS(*ListPackageLists)
    (SELF* self, uint8_t packageType, const EFI_GUID* packageGuid, size_t* size,
     EFI_HII_HANDLE* handles);
    EFI_STATUS(*ExportPackageLists)
    (SELF* self, EFI_HII_HANDLE handle, size_t* size, EFI_HII_PACKAGE_LIST_HEADER* buffer);
    EFI_STATUS(*RegisterPackageNotify)
    (SELF* self, uint8_t packageType, const EFI_GUID* packageGuid, EFI_HII_DATABASE_NOTIFY notify,
     size_t notifyType, EFI_HANDLE* notifyHandle);
    EFI_STATUS (*UnregisterPackageNotify)(SELF* self, EFI_HANDLE notifyHandle);
    EFI_STATUS (*FindKeyboardLayouts)(SELF* self, uint16_t* size, EFI_GUID* layouts);
    EFI_STATUS(*GetKeyboardLayout)
    (SELF* self, const EFI_GUID* guid, uint16_t* size, EFI_HII_KEYBOARD_LAYOUT* layout);
    EFI_STATUS (*SetKeyboardLayout)(SELF* self, const EFI_GUID* guid);
    EFI_STATUS (*GetPackageListHandle)(SELF* self, EFI_HII_HANDLE handle, EFI_HANDLE* driver);
};
static_assert(sizeof(EFI_HII_DATABASE_PROTOCOL) == 88);
