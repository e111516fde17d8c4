// smbiosview: shows the SMBIOS tables, the one with the 32-bit entry point first.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/smbios/structure.h"
#include "shell/support/hex_dump.h"
#include "shell/support/number_text.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-t", OptionKindValue}, {u"-h", OptionKindValue}, {u"-s"}, {u"-a"}};

constexpr uint8_t SMBIOS_ANY_TYPE = 0xFE;
constexpr uint16_t kNoHandle = 0xFFFF;
constexpr char kRule[] = "============================================================";
constexpr NarrowView kShortRule = {kRule, 57};

// After one -a it stays. It changes only the name of the level.
constinit bool gShowsAll = false;

struct TABLE {
    Bytes Structures;
    uint16_t Version;
    size_t Count;

    // Calls `visit(structure, index)` until it gives false.
    void Walk(auto visit) const
    {
        Bytes rest = Structures;
        for (size_t index = 0; index < Count; index++) {
            const std::optional<SMBIOS_STRUCTURE> structure = SMBIOS_STRUCTURE::At(rest, Version);
            if (!structure || !visit(*structure, index))
                return;
            rest = rest.subspan(structure->Whole.size());
        }
    }
};

template <size_t Size>
NarrowView AnchorOf(const char (&field)[Size])
{
    return ViewOf(field, Size);
}

Result<TABLE> StructuresOf(const SMBIOS_ENTRY_POINT& entry)
{
    if (AnchorOf(entry.Anchor) != "_SM_") {
        Print(Msg::SmbiosTableDamaged);
        return EFI_NOT_FOUND;
    }
    return TABLE{BytesAt(PointerTo(entry.TableAddress), entry.TableLength),
                 SmbiosVersion(entry.MajorVersion, entry.MinorVersion), entry.StructureCount};
}

// This entry point has no count: the table reaches to its end structure.
Result<TABLE> StructuresOf(const SMBIOS3_ENTRY_POINT& entry)
{
    if (AnchorOf(entry.Anchor) != "_SM3_") {
        Print(Msg::SmbiosTableDamaged);
        return EFI_NOT_FOUND;
    }
    TABLE table = {BytesAt(PointerTo(entry.TableAddress), entry.TableMaximumSize),
                   SmbiosVersion(entry.MajorVersion, entry.MinorVersion), SIZE_MAX};
    table.Walk([&](const SMBIOS_STRUCTURE& structure, size_t index) {
        if (structure.Header.Type == SMBIOS_TYPE_END_OF_TABLE)
            table.Count = index + 1;
        return true;
    });
    TRY(Require(table.Count != SIZE_MAX, EFI_NOT_FOUND));
    return table;
}

void DisplayEntryPointStart(Msg title, const auto& entry)
{
    Print(title);
    Print(Msg::SmbiosAnchorString, AnchorOf(entry.Anchor));
    Print(Msg::SmbiosEpsChecksum, entry.Checksum);
    Print(Msg::SmbiosEntryPointLen, entry.Length);
    Print(Msg::SmbiosVersion, entry.MajorVersion, entry.MinorVersion);
}

void DisplaySmbiosEntryPoint(const SMBIOS_ENTRY_POINT& entry)
{
    DisplayEntryPointStart(Msg::SmbiosEntryPointTitle, entry);
    Print(Msg::SmbiosNumberStructures, uint16_t{entry.StructureCount});
    Print(Msg::SmbiosMaxStructSize, uint16_t{entry.MaxStructureSize});
    Print(Msg::SmbiosTableAddress, PointerTo(entry.TableAddress));
    Print(Msg::SmbiosTableLength, uint16_t{entry.TableLength});
    Print(Msg::SmbiosEntryPointRevision, entry.Revision);
    Print(Msg::SmbiosBcdRevision, entry.BcdRevision);
    PrintData(Msg::SmbiosInterAnchor, AnchorOf(entry.IntermediateAnchor));
    Print(Msg::SmbiosInterChecksum, entry.IntermediateChecksum);
    Print(Msg::SmbiosFormattedArea);
    HexDumpToConsole(2, 0, entry.FormattedArea);
    Print(u"\n");
}

void DisplaySmbiosEntryPoint(const SMBIOS3_ENTRY_POINT& entry)
{
    DisplayEntryPointStart(Msg::SmbiosEntryPoint64Title, entry);
    Print(Msg::SmbiosDocRevision, entry.DocRevision);
    Print(Msg::SmbiosTableMaxSize, uint32_t{entry.TableMaximumSize});
    Print(Msg::SmbiosTableAddress, PointerTo(entry.TableAddress));
    Print(Msg::SmbiosEntryPointRevision, entry.Revision);
    Print(u"\n");
}

void DisplaySmbiosStatistics(const TABLE& table)
{
    Print(u"%a\n", kRule);
    table.Walk([&](const SMBIOS_STRUCTURE& structure, size_t index) {
        Print(Msg::SmbiosListIndex, index + 1);
        Print(Msg::SmbiosListType, structure.Header.Type);
        Print(Msg::SmbiosListHandle, uint16_t{structure.Header.Handle});
        Print(Msg::SmbiosListOffset, structure.Whole.data() - table.Structures.data());
        Print(Msg::SmbiosListLength, structure.Whole.size());
        Print(u"\n");
        return !CommandWasBroken();
    });
}

void ViewSmbiosStructures(const TABLE& table, uint8_t type, std::optional<uint16_t> handle)
{
    Print(u"%a\n", kShortRule);
    Print(Msg::SmbiosQueryTitle);
    Print(type == SMBIOS_ANY_TYPE ? Msg::SmbiosQueryAnyType : Msg::SmbiosQueryType, type);
    Print(handle ? Msg::SmbiosQueryHandle : Msg::SmbiosQueryAnyHandle, handle.value_or(0));
    Print(Msg::SmbiosQueryLevel);
    Print(u"%a\n\n", gShowsAll ? "SHOW_ALL" : "SHOW_DETAIL");

    table.Walk([&](const SMBIOS_STRUCTURE& structure, size_t index) {
        const SMBIOS_HEADER header = structure.Header;
        if ((type != SMBIOS_ANY_TYPE && header.Type != type) ||
            (handle && (header.Handle != *handle || *handle == kNoHandle)))
            return true;
        Print(u"\n%a\n", kShortRule);
        Print(Msg::SmbiosStructureTitle, header.Type, uint16_t{header.Handle});
        Print(Msg::SmbiosStructureIndex, handle ? 0 : index, structure.Whole.size());
        Print(Msg::SmbiosStructureAddress, static_cast<const void*>(structure.Whole.data()));
        HexDumpToConsole(0, 0, structure.Whole);
        DisplaySmbiosStructure(structure);
        Print(u"\n");
        return !handle && !CommandWasBroken();
    });
    if (!CommandWasBroken())
        Print(u"\n%a\n", kShortRule);
}

EFI_STATUS Show(const Call& call, const auto& entry)
{
    const TABLE table = TRY(StructuresOf(entry));
    if (call.FlagPresent(u"-s")) {
        Print(u"\n%a\n", kRule);
        DisplaySmbiosEntryPoint(entry);
        DisplaySmbiosStatistics(table);
    } else {
        const char16_t* type = call.FlagValue(u"-t");
        const char16_t* handle = call.FlagValue(u"-h");
        DisplaySmbiosEntryPoint(entry);
        ViewSmbiosStructures(table, type ? NumberFromText(type) : SMBIOS_ANY_TYPE,
                             handle ? std::optional<uint16_t>(NumberFromText(handle))
                                    : std::nullopt);
    }
    return UnlessBroken(EFI_SUCCESS);
}

EFI_STATUS SmbiosView(const Call& call)
{
    size_t flags = 0;
    for (const OPTION_TABLE_ROW& option : kOptions) {
        if (option.Kind == OptionKindValue)
            TRY(call.CheckedFlagValue(option.Name));
        flags += call.FlagPresent(option.Name);
    }
    if (flags > 1)
        return call.TooManyArguments();

    const auto* entry32 =
        static_cast<SMBIOS_ENTRY_POINT*>(LookupSystemConfigTable(gSmbiosTableGuid));
    const auto* entry64 =
        static_cast<SMBIOS3_ENTRY_POINT*>(LookupSystemConfigTable(gSmbios3TableGuid));
    if (!entry32 && !entry64)
        return call.Fail(EFI_NOT_FOUND, Msg::SmbiosNoTable);
    gShowsAll = gShowsAll || call.FlagPresent(u"-a");
    if (entry32)
        TRY(Show(call, *entry32));
    return entry64 ? Show(call, *entry64) : EFI_SUCCESS;
}

} // namespace

const COMMAND kSmbiosView = {
    .Name = u"smbiosview",
    .Help = Msg::SmbiosViewHelp,
    .Options = kOptions,
    .MostOperands = 0,
    .Run = SmbiosView,
};

} // namespace shell::debug1
