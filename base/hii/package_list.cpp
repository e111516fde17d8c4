#include "base/hii/package_list.h"

#include "base/byte_reader.h"

EFI_HII_HANDLE RegisterHiiPackageList(const EFI_GUID& listGuid, EFI_HANDLE device,
                                      std::initializer_list<Bytes> packages)
{
    constexpr auto kEnd =
        EFI_HII_PACKAGE_HEADER::Make(EFI_HII_PACKAGE_END, sizeof(EFI_HII_PACKAGE_HEADER));
    size_t contents = 0;
    for (const Bytes package : packages)
        contents += package.size();
    EFI_HII_DATABASE_PROTOCOL* database = HiiDatabase();
    if (contents == 0 || !database)
        return nullptr;

    const auto list = PoolArray<uint8_t>::AllocateUncleared(sizeof(EFI_HII_PACKAGE_LIST_HEADER) +
                                                            contents + sizeof(kEnd));
    if (!list)
        return nullptr;
    ByteWriter writer(list.Span());
    writer.Write(EFI_HII_PACKAGE_LIST_HEADER{listGuid, static_cast<uint32_t>(list.Size())});
    for (const Bytes package : packages)
        writer.Write(package);
    writer.Write(kEnd);

    EFI_HII_HANDLE handle = nullptr;
    const EFI_STATUS status = database->NewPackageList(
        database, OverlayAt<EFI_HII_PACKAGE_LIST_HEADER>(list.Span()), device, &handle);
    return IsError(status) ? nullptr : handle;
}

EFI_STATUS UnregisterHiiPackageList(EFI_HII_HANDLE handle)
{
    EFI_HII_DATABASE_PROTOCOL* database = TRY(Require(HiiDatabase(), EFI_NOT_FOUND));
    return database->RemovePackageList(database, handle);
}
