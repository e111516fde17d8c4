// The HII database protocol.
#include "base/dxe/device_path.h"
#include "standin/hii/protocols.h"

namespace standin::hii {
namespace {

using DATABASE = EFI_HII_DATABASE_PROTOCOL;

constinit PackageLists gLists;
constinit uint64_t gLastHandle = 0;

Bytes BytesOfList(const EFI_HII_PACKAGE_LIST_HEADER* list)
{
    return BytesAt(list, list->PackageLength);
}

// One GUID may serve several drivers, such as the ports of a network driver.
EFI_STATUS NewPackageList(DATABASE*, const EFI_HII_PACKAGE_LIST_HEADER* encoded, EFI_HANDLE driver,
                          EFI_HII_HANDLE* handle)
{
    if (!encoded || !handle)
        return EFI_INVALID_PARAMETER;
    const EFI_GUID guid = encoded->PackageListGuid;
    if (gLists.Find(
            [&](const PACKAGE_LIST& list) { return list.Guid == guid && list.Driver == driver; }))
        return EFI_INVALID_PARAMETER;

    PoolPtr<PACKAGE_LIST> list = TRY(Allocated(PoolNew<PACKAGE_LIST>()));
    TRY(list->Update(BytesOfList(encoded)));
    const DpView path = driver ? DpOfHandle(driver) : nullptr;
    if (path && !list->HasPackage(EFI_HII_PACKAGE_DEVICE_PATH, nullptr))
        TRY(list->AddPackage(EFI_HII_PACKAGE_DEVICE_PATH, DpBytes(path)));

    list->Guid = guid;
    list->Driver = driver;
    list->Handle = *handle = PointerTo(++gLastHandle);
    gLists.InsertBack(std::move(list));
    return EFI_SUCCESS;
}

EFI_STATUS RemovePackageList(DATABASE*, EFI_HII_HANDLE handle)
{
    PACKAGE_LIST* list = TRY(Require(FindPackageList(handle), EFI_NOT_FOUND));
    PackageLists::Remove(*list);
    return EFI_SUCCESS;
}

EFI_STATUS UpdatePackageList(DATABASE*, EFI_HII_HANDLE handle,
                             const EFI_HII_PACKAGE_LIST_HEADER* encoded)
{
    if (!encoded)
        return EFI_INVALID_PARAMETER;
    PACKAGE_LIST* list = TRY(Require(FindPackageList(handle), EFI_NOT_FOUND));
    return list->Update(BytesOfList(encoded));
}

EFI_STATUS ListPackageLists(DATABASE*, uint8_t type, const EFI_GUID* guid, size_t* size,
                            EFI_HII_HANDLE* handles)
{
    if (!size || (type == EFI_HII_PACKAGE_TYPE_GUID) != (guid != nullptr))
        return EFI_INVALID_PARAMETER;
    Array<EFI_HII_HANDLE> found;
    for (const PACKAGE_LIST& list : gLists) {
        if (type == EFI_HII_PACKAGE_TYPE_ALL || list.HasPackage(type, guid))
            TRY(Allocated(found.Append(list.Handle)));
    }
    return found.IsEmpty() ? EFI_NOT_FOUND : DeliverBytes(BytesOf(found), handles, *size);
}

// Without a handle, all lists.
EFI_STATUS ExportPackageLists(DATABASE*, EFI_HII_HANDLE handle, size_t* size,
                              EFI_HII_PACKAGE_LIST_HEADER* buffer)
{
    if (!size || (*size > 0 && !buffer))
        return EFI_INVALID_PARAMETER;
    if (handle && !FindPackageList(handle))
        return EFI_NOT_FOUND;
    const MutableBytes room = MutableBytesAt(buffer, *size);
    *size = 0;
    for (const PACKAGE_LIST& list : gLists) {
        if (!handle || list.Handle == handle)
            *size += list.Export(TailOf(room, *size));
    }
    return Require(*size <= room.size(), EFI_BUFFER_TOO_SMALL);
}

EFI_STATUS GetPackageListHandle(DATABASE*, EFI_HII_HANDLE handle, EFI_HANDLE* driver)
{
    const PACKAGE_LIST* list = FindPackageList(handle);
    if (!list || !driver)
        return EFI_INVALID_PARAMETER;
    *driver = list->Driver;
    return EFI_SUCCESS;
}

} // namespace

const PackageLists& AllPackageLists()
{
    return gLists;
}

PACKAGE_LIST* FindPackageList(EFI_HII_HANDLE handle)
{
    return gLists.Find([handle](const PACKAGE_LIST& list) { return list.Handle == handle; });
}

constinit EFI_HII_DATABASE_PROTOCOL gDatabase = {
    .NewPackageList = NewPackageList,
    .RemovePackageList = RemovePackageList,
    .UpdatePackageList = UpdatePackageList,
    .ListPackageLists = ListPackageLists,
    .ExportPackageLists = ExportPackageLists,
    .RegisterPackageNotify = Unsupported,
    .UnregisterPackageNotify = Unsupported,
    .FindKeyboardLayouts = Unsupported,
    .GetKeyboardLayout = Unsupported,
    .SetKeyboardLayout = Unsupported,
    .GetPackageListHandle = GetPackageListHandle,
};

} // namespace standin::hii
