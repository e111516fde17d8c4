#include "base/hii/packages.h"

#include "base/dxe/device_path.h"

Result<PoolArray<uint8_t>> ExportPackageList(EFI_HII_HANDLE handle)
{
    EFI_HII_DATABASE_PROTOCOL* database = TRY(Require(HiiDatabase(), EFI_NOT_FOUND));
    TRY(Require(handle, EFI_INVALID_PARAMETER)); // which would stand for all lists
    return FetchIntoPool([&](size_t* size, uint8_t* buffer) {
        return database->ExportPackageLists(database, handle, size,
                                            reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(buffer));
    });
}

Result<EFI_GUID> GetPackageListGuid(EFI_HII_HANDLE handle)
{
    const PoolArray<uint8_t> list = TRY(ExportPackageList(handle));
    return Require(ReadAt<EFI_GUID>(list.Span()), EFI_DEVICE_ERROR);
}

PoolArray<EFI_HII_HANDLE> CollectHiiHandles(const EFI_GUID* listGuid)
{
    EFI_HII_DATABASE_PROTOCOL* database = HiiDatabase();
    if (!database)
        return {};
    auto listAll = [database](size_t* size, EFI_HII_HANDLE* buffer) {
        return database->ListPackageLists(database, EFI_HII_PACKAGE_TYPE_ALL, nullptr, size,
                                          buffer);
    };
    auto isOther = [listGuid](EFI_HII_HANDLE handle) {
        return listGuid && GetPackageListGuid(handle).ValueOr({}) != *listGuid;
    };
    PoolArray<EFI_HII_HANDLE> handles = FetchIntoPool<EFI_HII_HANDLE>(listAll).ValueOr({});
    handles.Truncate(std::remove_if(handles.begin(), handles.end(), isOther) - handles.begin());
    return handles;
}

Result<Array<uint8_t>> CollectFormSetOpcodes(EFI_HII_HANDLE handle)
{
    const PoolArray<uint8_t> list = TRY(ExportPackageList(handle));
    Array<uint8_t> opcodes;
    PackageReader packages(list.Span());
    while (const std::optional<HII_PACKAGE> package = packages.Next()) {
        IfrReader reader(package->Type == EFI_HII_PACKAGE_FORMS ? package->Body() : Bytes());
        if (const auto formSet = reader.Find(
                [](const IFR_OPCODE& opcode) { return opcode.Code == EFI_IFR_FORM_SET_OP; }))
            TRY(Allocated(opcodes.AppendAll(formSet->Encoded)));
    }
    if (opcodes.IsEmpty())
        return EFI_NOT_FOUND;
    return opcodes;
}

std::optional<EFI_IFR_FORM_SET> FormSetOfClass(const IFR_OPCODE& opcode, const EFI_GUID& classGuid)
{
    ByteReader reader(opcode.Body());
    const auto formSet = reader.Read<EFI_IFR_FORM_SET>();
    if (opcode.Code != EFI_IFR_FORM_SET_OP || !formSet)
        return std::nullopt;
    for (int left = reader.Read<uint8_t>().value_or(0) & EFI_IFR_FORM_SET_CLASS_COUNT; left > 0;
         left--) {
        if (reader.Read<EFI_GUID>() == classGuid)
            return formSet;
    }
    return std::nullopt;
}

EFI_HANDLE DriverOfPackageList(EFI_HII_HANDLE handle)
{
    EFI_HII_DATABASE_PROTOCOL* database = HiiDatabase();
    EFI_HANDLE driver = nullptr;
    return database && !IsError(database->GetPackageListHandle(database, handle, &driver))
               ? driver
               : nullptr;
}

WideString DriverPathTextOfPackageList(EFI_HII_HANDLE handle)
{
    const DpView path = DpOfHandle(DriverOfPackageList(handle));
    return path ? DpToText(path) : WideString::Missing();
}
