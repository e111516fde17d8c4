#include "standin/tables/acpi.h"

#include "base/array.h"
#include "base/byte_reader.h"
#include "base/checksum.h"
#include "base/dxe/protocol.h"
#include "base/dxe/tpl.h"
#include "base/record.h"
#include "standin/tables/low_pages.h"
#include "uefi/protocol/acpi_table.h"

namespace standin::tables {
namespace {

constexpr size_t kMostTables = 256;
constexpr uint8_t kRootPointerRevision = 2;

template <typename ADDRESS>
struct [[gnu::packed]] ROOT_TABLE {
    ACPI_TABLE_HEADER Header;
    ADDRESS Entries[kMostTables];
};

// It never moves, so a pointer to it that somebody has kept stays good.
struct ROOTS {
    ACPI_ROOT_POINTER Pointer;
    ROOT_TABLE<uint32_t> Rsdt;
    ROOT_TABLE<uint64_t> Xsdt;
};

struct TABLE {
    ACPI_TABLE_HEADER* Header;
    size_t Key;
    Pages Memory; // empty for the machine's own
};

constinit ROOTS* gRoots = nullptr;
constinit Array<TABLE> gTables;
constinit size_t gLastKey = 0;

// Whose names the root tables bear: the FADT's, once there is one.
constinit ACPI_TABLE_HEADER gMaker = {.Revision = 1, .OemId = {'K', 'E', 'S', 'T', 'R', 'Y'}};

// These two are reached through the FADT and not through the root tables.
bool BelongsToFadt(uint32_t signature)
{
    return signature == kFacsSignature || signature == kDsdtSignature;
}

bool IsFixed(uint32_t signature)
{
    return BelongsToFadt(signature) || signature == kFadtSignature || signature == kRsdtSignature ||
           signature == kXsdtSignature;
}

void UpdateChecksum(ACPI_TABLE_HEADER& table)
{
    UpdateChecksum8(table.Checksum, BytesAt(&table, table.Length));
}

template <typename ADDRESS>
void Rebuild(ROOT_TABLE<ADDRESS>& root, uint32_t signature)
{
    size_t count = 0;
    for (const TABLE& table : gTables) {
        if (!BelongsToFadt(table.Header->Signature))
            root.Entries[count++] = AddressOf(table.Header);
    }
    root.Header = gMaker;
    root.Header.Signature = signature;
    root.Header.Length = sizeof(root.Header) + count * sizeof(ADDRESS);
    root.Header.Revision = 1;
    UpdateChecksum(root.Header);
}

void RebuildRoots()
{
    Rebuild(gRoots->Rsdt, kRsdtSignature);
    Rebuild(gRoots->Xsdt, kXsdtSignature);
}

void FillRootPointer(ACPI_ROOT_POINTER& pointer)
{
    pointer = {
        .Signature = kAcpiRootPointerSignature,
        .Revision = kRootPointerRevision,
        .RsdtAddress = static_cast<uint32_t>(AddressOf(&gRoots->Rsdt)),
        .Length = sizeof(pointer),
        .XsdtAddress = AddressOf(&gRoots->Xsdt),
    };
    CopyBytes(MutableBytesOf(pointer.OemId), BytesOf(gMaker.OemId));
    UpdateChecksum8(pointer.Checksum, BytesAt(&pointer, offsetof(ACPI_ROOT_POINTER, Length)));
    UpdateChecksum8(pointer.ExtendedChecksum, BytesOf(pointer));
}

EFI_STATUS Add(ACPI_TABLE_HEADER* header, Pages memory = {})
{
    return Allocated(gTables.Size() < kMostTables &&
                     gTables.Append({header, ++gLastKey, std::move(memory)}));
}

EFI_STATUS Adopt(uint64_t address)
{
    auto* header = PointerTo<ACPI_TABLE_HEADER>(address);
    if (!header)
        return EFI_SUCCESS;
    TRY(Add(header));
    if (header->Signature != kFadtSignature)
        return EFI_SUCCESS;

    gMaker = *header;
    const auto* links = PointerTo<ACPI_FADT_LINKS>(address);
    TRY(Adopt(links->Facs));
    return Adopt(links->Dsdt);
}

template <typename ADDRESS>
EFI_STATUS AdoptAll(uint64_t rootAddress)
{
    const auto* root = PointerTo<ACPI_TABLE_HEADER>(rootAddress);
    ByteReader entries(TailOf(BytesAt(root, root->Length), sizeof(*root)));
    while (const std::optional<ADDRESS> address = entries.Read<ADDRESS>())
        TRY(Adopt(*address));
    return EFI_SUCCESS;
}

EFI_STATUS InstallTable(EFI_ACPI_TABLE_PROTOCOL*, const void* table, size_t size, size_t* key)
{
    const auto header = table ? ReadAt<ACPI_TABLE_HEADER>(BytesAt(table, size)) : std::nullopt;
    if (!header || header->Length != size || !key)
        return EFI_INVALID_PARAMETER;
    if (IsFixed(header->Signature))
        return EFI_ACCESS_DENIED;

    Pages memory = TRY(AllocateLowPages(EfiACPIReclaimMemory, size));
    auto* copy = static_cast<ACPI_TABLE_HEADER*>(MoveBytes(memory.Data(), table, size));
    UpdateChecksum(*copy);

    const RaisedTpl tpl(TPL_NOTIFY);
    TRY(Add(copy, std::move(memory)));
    RebuildRoots();
    *key = gLastKey;
    return EFI_SUCCESS;
}

EFI_STATUS UninstallTable(EFI_ACPI_TABLE_PROTOCOL*, size_t key)
{
    const RaisedTpl tpl(TPL_NOTIFY);
    const TABLE* table = std::ranges::find(gTables, key, &TABLE::Key);
    if (table == gTables.end())
        return EFI_NOT_FOUND;
    if (IsFixed(table->Header->Signature))
        return EFI_ACCESS_DENIED;
    gTables.Remove(table - gTables.begin());
    RebuildRoots();
    return EFI_SUCCESS;
}

EFI_STATUS GetTable(size_t index, ACPI_TABLE_HEADER** table, uint32_t* version, size_t* key)
{
    if (!table || !version || !key)
        return EFI_INVALID_PARAMETER;
    if (index >= gTables.Size())
        return EFI_NOT_FOUND;
    *table = gTables[index].Header;
    *version = kAllAcpiTableVersions;
    *key = gTables[index].Key;
    return EFI_SUCCESS;
}

constexpr EFI_ACPI_TABLE_PROTOCOL kTableProtocol = {
    .InstallAcpiTable = InstallTable,
    .UninstallAcpiTable = UninstallTable,
};

constexpr EFI_ACPI_SDT_PROTOCOL kSdtProtocol = {
    .AcpiVersion = kAllAcpiTableVersions,
    .GetAcpiTable = GetTable,
    .RegisterNotify = Unsupported,
    .Open = Unsupported,
    .OpenSdt = Unsupported,
    .Close = Unsupported,
    .GetChild = Unsupported,
    .GetOption = Unsupported,
    .SetOption = Unsupported,
    .FindPath = Unsupported,
};

} // namespace

EFI_STATUS PublishAcpi(const ACPI_ROOT_POINTER* machine)
{
    if (machine && machine->Revision >= kRootPointerRevision)
        TRY(AdoptAll<uint64_t>(machine->XsdtAddress));
    else if (machine)
        TRY(AdoptAll<uint32_t>(machine->RsdtAddress));

    Pages memory = TRY(AllocateLowPages(EfiACPIReclaimMemory, sizeof(ROOTS)));
    gRoots = reinterpret_cast<ROOTS*>(memory.Data());
    FillRootPointer(gRoots->Pointer);
    RebuildRoots();
    TRY(gBootServices->InstallConfigurationTable(&gAcpi20TableGuid, &gRoots->Pointer));
    memory.Release();
    TRY(gBootServices->InstallConfigurationTable(&gAcpi10TableGuid, &gRoots->Pointer));

    EFI_HANDLE handle = nullptr;
    return InstallProtocols(handle, {&kTableProtocol, &kSdtProtocol});
}

} // namespace standin::tables
