#include "standin/hii/package_list.h"

namespace standin::hii {
namespace {

EFI_STATUS ReadPackages(Bytes encoded, PACKAGE_LIST& list)
{
    PackageReader reader(encoded);
    while (const auto package = reader.Next()) {
        if (package->Type == EFI_HII_PACKAGE_END)
            return EFI_SUCCESS;
        if (package->Type != EFI_HII_PACKAGE_STRINGS) {
            TRY(list.AddPackage(package->Type, package->Body()));
            continue;
        }
        StringPackage strings = TRY(StringPackage::Parse(package->Encoded));
        if (list.FindLanguage(strings.Language()))
            return EFI_INVALID_PARAMETER;
        TRY(Allocated(list.Strings.Append(std::move(strings))));
    }
    return EFI_INVALID_PARAMETER;
}

} // namespace

EFI_STATUS PACKAGE_LIST::Update(Bytes list)
{
    PACKAGE_LIST update = {};
    TRY(ReadPackages(list, update));
    TRY(Allocated(Others.Reserve(Others.Size() + update.Others.Size())));

    if (!update.Strings.IsEmpty())
        Strings = std::move(update.Strings);
    for (const STORED_PACKAGE& package : update.Others)
        Others.RemoveIf([&](const STORED_PACKAGE& old) { return old.Type == package.Type; });
    for (STORED_PACKAGE& package : update.Others)
        TRY(Allocated(Others.Append(std::move(package))));
    Revision++;
    return EFI_SUCCESS;
}

EFI_STATUS PACKAGE_LIST::AddPackage(uint8_t type, Bytes body)
{
    auto encoded = TRY(Allocated(
        PoolArray<uint8_t>::AllocateUncleared(sizeof(EFI_HII_PACKAGE_HEADER) + body.size())));
    ByteWriter(encoded.Span())
        .Write(EFI_HII_PACKAGE_HEADER::Make(type, encoded.Size()))
        .Write(body);
    return Allocated(Others.Append({type, std::move(encoded)}));
}

bool PACKAGE_LIST::HasPackage(uint8_t type, const EFI_GUID* guid) const
{
    if (type == EFI_HII_PACKAGE_STRINGS)
        return !Strings.IsEmpty();
    return std::any_of(Others.begin(), Others.end(), [&](const STORED_PACKAGE& package) {
        return package.Type == type &&
               (type != EFI_HII_PACKAGE_TYPE_GUID ||
                ReadAt<EFI_GUID>(package.Encoded.Span(), sizeof(EFI_HII_PACKAGE_HEADER)) == *guid);
    });
}

size_t PACKAGE_LIST::Export(MutableBytes buffer) const
{
    size_t size = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
    for (const STORED_PACKAGE& package : Others) {
        CopyBytes(TailOf(buffer, size), package.Encoded.Span());
        size += package.Encoded.Size();
    }
    for (const StringPackage& strings : Strings)
        size += strings.Export(TailOf(buffer, size));

    constexpr auto kEnd =
        EFI_HII_PACKAGE_HEADER::Make(EFI_HII_PACKAGE_END, sizeof(EFI_HII_PACKAGE_HEADER));
    WriteAt(buffer, size, kEnd);
    size += sizeof(kEnd);
    WriteAt(buffer, 0, EFI_HII_PACKAGE_LIST_HEADER{Guid, static_cast<uint32_t>(size)});
    return size;
}

NarrowString PACKAGE_LIST::Languages() const
{
    NarrowString all;
    for (const StringPackage& strings : Strings)
        all.Append(all.IsEmpty() ? "" : ";").Append(strings.Language());
    return all;
}

StringPackage* PACKAGE_LIST::FindLanguage(NarrowView language) const
{
    for (StringPackage& strings : Strings) {
        // Callers mostly pass the tag as the package spells it, which is cheaper to compare.
        if (strings.Language() == language ||
            NarrowCompareNoCase(strings.Language(), language) == 0)
            return &strings;
    }
    return nullptr;
}

Result<EFI_STRING_ID> PACKAGE_LIST::UnusedStringId() const
{
    size_t last = kLanguageNameId;
    for (const StringPackage& strings : Strings)
        last = std::max(last, strings.LastId());
    return Require(CheckedAdd<EFI_STRING_ID>(last, 1), EFI_OUT_OF_RESOURCES);
}

} // namespace standin::hii
