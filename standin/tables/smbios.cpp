#include "standin/tables/smbios.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/checksum.h"
#include "base/dxe/protocol.h"
#include "base/record.h"
#include "standin/tables/low_pages.h"
#include "uefi/protocol/smbios.h"

namespace standin::tables {
namespace {

constexpr uint64_t kCharacteristicsNotGiven = 0x08;
constexpr uint8_t kUefiAndVirtualMachine = 0x18;
constexpr uint8_t kNoController = 0xFF;

// QEMU numbers a type's structures from 256 times the type on, which leaves handle 0 to this one.
constexpr struct [[gnu::packed]] {
    SMBIOS_BIOS_INFORMATION Fixed = {
        .Header = {SMBIOS_TYPE_BIOS_INFORMATION, sizeof(SMBIOS_BIOS_INFORMATION), 0},
        .Vendor = 1,
        .Version = 2,
        .ReleaseDate = 3,
        .Characteristics = kCharacteristicsNotGiven,
        .CharacteristicsExtension = {0, kUefiAndVirtualMachine},
        .MajorRelease = 1,
        .ControllerMajorRelease = kNoController,
        .ControllerMinorRelease = kNoController,
    };
    char Vendor[7] = "Kestry";
    char Version[4] = "1.0";
    char ReleaseDate[11] = "12/26/2026";
    char End = 0;
} kFirmware;

constexpr size_t kEntryPointRoom = 32;

constinit Bytes gStructures;

// Takes the first structure off. Null at the end and where the table is damaged.
const SMBIOS_HEADER* TakeStructure(Bytes& table)
{
    constexpr uint8_t kEnd[] = {0, 0};
    const auto header = ReadAt<SMBIOS_HEADER>(table);
    if (!header || header->Length < sizeof(*header))
        return nullptr;
    const Bytes texts = TailOf(table, header->Length);
    const auto end = std::search(texts.begin(), texts.end(), std::begin(kEnd), std::end(kEnd));
    if (end == texts.end())
        return nullptr;
    return reinterpret_cast<const SMBIOS_HEADER*>(
        std::exchange(table, Bytes(end + sizeof(kEnd), texts.end())).data());
}

// Takes structures off up to and including the first that is wanted.
const SMBIOS_HEADER* TakeUntil(Bytes& table, auto isWanted)
{
    const SMBIOS_HEADER* header = TakeStructure(table);
    while (header && !isWanted(*header))
        header = TakeStructure(table);
    return header;
}

bool HasFirmwareStructure(Bytes table)
{
    return TakeUntil(
        table, [](const auto& header) { return header.Type == SMBIOS_TYPE_BIOS_INFORMATION; });
}

EFI_STATUS GetNext(EFI_SMBIOS_PROTOCOL*, uint16_t* handle, const uint8_t* type,
                   SMBIOS_HEADER** structure, EFI_HANDLE* producer)
{
    if (!handle || !structure)
        return EFI_INVALID_PARAMETER;

    Bytes rest = gStructures;
    if (*handle != SMBIOS_HANDLE_PI_RESERVED)
        TakeUntil(rest, [&](const auto& header) { return header.Handle == *handle; });
    const SMBIOS_HEADER* next =
        TakeUntil(rest, [&](const auto& header) { return !type || header.Type == *type; });

    *handle = next ? next->Handle : SMBIOS_HANDLE_PI_RESERVED;
    if (!next)
        return EFI_NOT_FOUND;
    *structure = const_cast<SMBIOS_HEADER*>(next);
    if (producer)
        *producer = nullptr;
    return EFI_SUCCESS;
}

constinit EFI_SMBIOS_PROTOCOL gProtocol = {
    .Add = Unsupported, .UpdateString = Unsupported, .Remove = Unsupported, .GetNext = GetNext};

void Describe(SMBIOS_ENTRY_POINT& entry, Bytes table)
{
    entry.TableAddress = AddressOf(table.data());
    entry.TableLength = table.size();
    entry.StructureCount = entry.MaxStructureSize = 0;
    for (size_t before = table.size(); TakeStructure(table); before = table.size()) {
        entry.StructureCount++;
        entry.MaxStructureSize = std::max<size_t>(entry.MaxStructureSize, before - table.size());
    }
    UpdateChecksum8(entry.IntermediateChecksum,
                    BytesOf(entry).subspan(offsetof(SMBIOS_ENTRY_POINT, IntermediateAnchor)));
}

void Describe(SMBIOS3_ENTRY_POINT& entry, Bytes table)
{
    entry.TableAddress = AddressOf(table.data());
    entry.TableMaximumSize = table.size();
}

template <typename ENTRY_POINT>
EFI_STATUS Publish(const EFI_GUID& guid, Bytes entryPoint, Bytes structures)
{
    static_assert(sizeof(ENTRY_POINT) <= kEntryPointRoom);
    const ENTRY_POINT given = TRY(Require(ReadAt<ENTRY_POINT>(entryPoint), EFI_LOAD_ERROR));
    const Bytes added = HasFirmwareStructure(structures) ? Bytes() : BytesOf(kFirmware);
    Pages memory = TRY(AllocateLowPages(EfiRuntimeServicesData,
                                        kEntryPointRoom + added.size() + structures.size()));
    gStructures =
        ByteWriter(memory.Span().subspan(kEntryPointRoom)).Write(added).Write(structures).Written();

    ENTRY_POINT& entry = *OverlayAt<ENTRY_POINT>(memory.Span()) = given;
    Describe(entry, gStructures);
    UpdateChecksum8(entry.Checksum, BytesOf(entry));
    TRY(gBootServices->InstallConfigurationTable(&guid, &entry));
    memory.Release();

    gProtocol.MajorVersion = entry.MajorVersion;
    gProtocol.MinorVersion = entry.MinorVersion;
    EFI_HANDLE handle = nullptr;
    return InstallProtocols(handle, {&gProtocol});
}

} // namespace

EFI_STATUS PublishSmbios(Bytes entryPoint, Bytes structures)
{
    if (TextIn<char>(entryPoint).starts_with("_SM3_"))
        return Publish<SMBIOS3_ENTRY_POINT>(gSmbios3TableGuid, entryPoint, structures);
    if (structures.size() + sizeof(kFirmware) > UINT16_MAX)
        return EFI_UNSUPPORTED;
    return Publish<SMBIOS_ENTRY_POINT>(gSmbiosTableGuid, entryPoint, structures);
}

} // namespace standin::tables
