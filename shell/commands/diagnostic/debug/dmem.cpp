// dmem: dumps memory, and describes the system table and the tables it points to.
#include "base/address_space.h"
#include "base/byte_reader.h"
#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/support/hex_dump.h"
#include "uefi/acpi.h"
#include "uefi/configuration_tables.h"
#include "uefi/protocol/hii_database.h"
#include "uefi/protocol/pci_root_bridge_io.h"
#include "uefi/smbios.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-mmio"}, {u"-verbose"}};
constexpr size_t kDefaultSize = 0x200;

constexpr uint32_t kRtPropertiesVersion = 1;

// The bit of each service, in the order in which the text names them.
constexpr uint8_t kServiceBits[] = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

constexpr const char16_t* kInvalidAction = u"invalid action";
constexpr const char16_t* kActionNames[] = {
    u"AUTH_UNTESTED",      u"AUTH_SIG_FAILED", u"AUTH_SIG_PASSED",
    u"AUTH_SIG_NOT_FOUND", u"AUTH_SIG_FOUND",  u"POLICY_FAILED",
    kInvalidAction,        u"AUTHENTICATION",  u"INITIALIZED",
};

constexpr EFI_GUID kUefiProfile = "523c91af-a195-4382-818d-295fe4006465"_guid;
constexpr std::pair<EFI_GUID, const char16_t*> kProfileNames[] = {
    {kUefiProfile, u"EFI_CONFORMANCE_PROFILE_UEFI_SPEC_GUID"},
    {"cce33c35-74ac-4087-bce7-8b29b02eeb27"_guid, u"EBBR_2.1"},
    {"9073eed4-e50d-11ee-b8b0-8b68da62fc80"_guid, u"EBBR_2.2"},
};

// A line at a time, so that a huge dump can be broken off.
EFI_STATUS Dump(uint64_t shownAddress, uint64_t source, uint64_t size)
{
    constexpr uint64_t kLine = 16;
    for (uint64_t done = 0; done < size && !CommandWasBroken(); done += kLine) {
        HexDumpToConsole(2, shownAddress + done,
                         BytesAt(PointerTo(source + done), std::min(kLine, size - done)));
    }
    return UnlessBroken(EFI_SUCCESS);
}

EFI_STATUS DumpMmioRange(const Call& call, uint64_t address, size_t size)
{
    auto* bridge = LocateProtocolOrNull<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
    if (!bridge)
        return call.Fail(EFI_NOT_FOUND, Msg::NoRootBridge);
    const auto copy = TRY(Allocated(PoolArray<uint8_t>::Allocate(size)));
    if (IsError(bridge->Mem.Read(bridge, EfiIoWidthUint8, address, size, copy.Data())))
        return call.Fail(EFI_NOT_FOUND, Msg::AccessFailed);
    Print(Msg::MmioHeader, address, size);
    return Dump(address, AddressOf(copy.Data()), size);
}

// Of the last configuration table that has one of the GUIDs, or 0.
uint64_t TableAddress(const auto&... guids)
{
    uint64_t address = 0;
    for (const EFI_CONFIGURATION_TABLE& table :
         std::span(gSystemTable->ConfigurationTable, gSystemTable->NumberOfTableEntries)) {
        if (((table.VendorGuid == guids) || ...))
            address = AddressOf(table.VendorTable);
    }
    return address;
}

void ShowSystemTable()
{
    constexpr uint64_t kNotLookedFor = 0;
    const EFI_SYSTEM_TABLE& system = *gSystemTable;
    Print(Msg::SystemTable, AddressOf(&system), system.Hdr.HeaderSize, system.Hdr.Revision,
          AddressOf(system.ConIn), AddressOf(system.ConOut), AddressOf(system.StdErr),
          AddressOf(system.RuntimeServices), AddressOf(system.BootServices), kNotLookedFor,
          TableAddress(gAcpi10TableGuid), TableAddress(gAcpi20TableGuid),
          TableAddress(gMpsTableGuid), TableAddress(gSmbiosTableGuid, gSmbios3TableGuid),
          kNotLookedFor, TableAddress(gMemoryAttributesTableGuid),
          TableAddress(gRtPropertiesTableGuid), TableAddress(gSystemResourceTableGuid),
          TableAddress(gDebugImageInfoTableGuid), TableAddress(gImageExecutionTableGuid),
          TableAddress(gJsonConfigDataTableGuid), TableAddress(gJsonCapsuleDataTableGuid),
          TableAddress(gJsonCapsuleResultTableGuid), kNotLookedFor,
          TableAddress(gHiiDatabaseProtocolGuid), TableAddress(gConformanceProfilesTableGuid));
}

EFI_STATUS ShowRtPropertiesTable(const uint8_t* table)
{
    const uint32_t served = LoadUnaligned<EFI_RT_PROPERTIES_TABLE>(table).RuntimeServicesSupported;
    return std::apply(
        [&](auto... bit) {
            return Print(Msg::RtProperties, kRtPropertiesVersion, BitField(served, bit, 1)...);
        },
        std::to_array(kServiceBits));
}

EFI_STATUS ShowImageExecutionTable(const uint8_t* table)
{
    TRY(Print(Msg::ImageExecutionHeader));
    const uint8_t* entry = table + sizeof(uint64_t);
    for (auto left = LoadUnaligned<uint64_t>(table); left > 0 && !CommandWasBroken(); left--) {
        const auto info = LoadUnaligned<EFI_IMAGE_EXECUTION_INFO>(entry);
        const auto path =
            ByteReader(TailOf(BytesAt(entry, info.InfoSize), sizeof(info))).ReadText<char16_t>();
        if (!path)
            break;
        TRY(PrintData(Msg::ImageExecutionRow, path->substr(path->rfind(u'\\') + 1),
                      info.Action < std::size(kActionNames) ? kActionNames[info.Action]
                                                            : kInvalidAction));
        entry += info.InfoSize;
    }
    return EFI_SUCCESS;
}

const char16_t* ProfileName(const EFI_GUID& profile)
{
    for (const auto& [guid, name] : kProfileNames) {
        if (guid == profile)
            return name;
    }
    return u"Unknown_Profile";
}

// Firmware without the table conforms to UEFI as a whole.
EFI_STATUS ShowConformanceProfiles(const uint8_t* table)
{
    TRY(Print(Msg::ConformanceHeader));
    if (!table)
        return Print(Msg::ConformanceRow, u"EFI_CONFORMANCE_PROFILES_UEFI_SPEC_GUID", kUefiProfile);
    const auto header = LoadUnaligned<EFI_CONFORMANCE_PROFILES_TABLE>(table);
    for (size_t i = 0; i < header.NumberOfProfiles; i++) {
        const auto profile = LoadUnaligned<EFI_GUID>(table + sizeof(header) + i * sizeof(EFI_GUID));
        TRY(Print(Msg::ConformanceRow, ProfileName(profile), profile));
    }
    return EFI_SUCCESS;
}

struct TABLE_DECODER {
    const EFI_GUID& Guid;
    const char16_t* Name;
    EFI_STATUS (*Show)(const uint8_t* table);
    bool ShowsAbsence = false;
};

constexpr TABLE_DECODER kDecoders[] = {
    {gRtPropertiesTableGuid, u"RtPropertiesTable", ShowRtPropertiesTable},
    {gImageExecutionTableGuid, u"ImageExecutionTable", ShowImageExecutionTable},
    {gConformanceProfilesTableGuid, u"ComformanceProfilesTable", ShowConformanceProfiles, true},
};

EFI_STATUS DecodeTables()
{
    for (const TABLE_DECODER& decoder : kDecoders) {
        const auto* table = static_cast<const uint8_t*>(LookupSystemConfigTable(decoder.Guid));
        if (!table && !decoder.ShowsAbsence) {
            Print(Msg::TableNotFound, decoder.Name);
        } else if (IsError(decoder.Show(table))) {
            Print(Msg::TableUnreadable, decoder.Name);
            return EFI_ABORTED;
        }
    }
    return UnlessBroken(EFI_SUCCESS);
}

EFI_STATUS Dmem(const Call& call)
{
    const Result<uint64_t> address = HexOperand(call, 0, AddressOf(gSystemTable));
    const uint64_t size =
        TRY(HexOperand(call, 1, call.Operand(0) ? kDefaultSize : sizeof(EFI_SYSTEM_TABLE)));
    TRY(address);
    if (!IsReachableRange(*address, size)) {
        const char16_t* sizeText = call.Operand(1);
        return call.InvalidArgument(sizeText && IsReachableRange(*address, 1) ? sizeText
                                                                              : call.Operand(0));
    }
    if (call.FlagPresent(u"-mmio"))
        return DumpMmioRange(call, *address, size);

    Print(Msg::MemoryHeader, *address, size);
    TRY(Dump(*address, *address, size));
    if (*address == AddressOf(gSystemTable))
        ShowSystemTable();
    return call.FlagPresent(u"-verbose") ? DecodeTables() : EFI_SUCCESS;
}

} // namespace

const COMMAND kDmem = {
    .Name = u"dmem",
    .Help = Msg::DmemHelp,
    .Options = kOptions,
    .MostOperands = 2,
    .Run = Dmem,
};

} // namespace shell::debug1
