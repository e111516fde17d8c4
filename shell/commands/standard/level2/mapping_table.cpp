#include "shell/commands/standard/level2/mapping_table.h"

#include "shell/support/collation.h"
#include "shell/support/handle_numbers.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/simple_file_system.h"

namespace shell::level2 {
namespace {

constexpr char16_t kNameSeparator = u';';

// How consistent names begin, in the order in which one is preferred.
constexpr WideView kConsistentPrefixes[] = {u"HD", u"CD", u"FP", u"F"};

// All of them, separated; they last until the command line ends.
WideView NamesOf(EFI_HANDLE device)
{
    DpView path = DpOfHandle(device);
    return path ? ViewOf(gShellProtocol->GetMapFromDevicePath(&path)) : WideView();
}

// Empty when there is none.
WideView FindInNameList(WideView names, auto isWanted)
{
    while (!names.empty()) {
        if (const WideView name = TakeField(names, kNameSeparator); isWanted(name))
            return name;
    }
    return {};
}

WideView NameBeginningWith(WideView names, WideView prefix)
{
    return FindInNameList(names,
                          [prefix](WideView name) { return WideStartsWithUpper(name, prefix); });
}

WideView ConsistentNameIn(WideView names)
{
    for (const WideView prefix : kConsistentPrefixes) {
        if (const WideView name = NameBeginningWith(names, prefix); !name.empty())
            return name;
    }
    return {};
}

bool IsNormalName(WideView name)
{
    const WideView letters = name.substr(0, name.find_last_not_of(u"0123456789:") + 1);
    return letters == u"FS" || letters == u"BLK";
}

bool MappingMatchesFilter(EFI_HANDLE device, WideView names, const MAPPING_QUERY& query)
{
    if (!query.Type.empty() && !NameBeginningWith(names, query.Type).empty())
        return true;
    if (query.Name)
        return static_cast<bool>(MatchingNameOf(device, WithColon(query.Name).CStr()));
    return (query.Consistent && !ConsistentNameIn(names).empty()) ||
           (query.Normal && !FindInNameList(names, IsNormalName).empty());
}

WideView NameToShow(WideView names, const MAPPING_QUERY& query)
{
    const WideView first = TakeField(names, kNameSeparator);
    const WideView consistent = ConsistentNameIn(names);
    return query.Consistent && !query.Normal && !consistent.empty() ? consistent : first;
}

WideString NamesBesides(WideView names, WideView shown)
{
    WideString others;
    while (!names.empty()) {
        if (const WideView name = TakeField(names, kNameSeparator); name != shown)
            others.Append(kNameSeparator, others.IsEmpty() ? 0 : 1).Append(name);
    }
    return others;
}

Msg MediaTypeText(DpView path)
{
    for (DpView node : DpNodes(path)) {
        if (DpNodeIs<HARD_DRIVE_DEVICE_PATH>(node))
            return Msg::HardDisk;
        if (DpNodeIs<CDROM_DEVICE_PATH>(node))
            return Msg::CdRom;
        const auto* acpi = DpNodeAs<ACPI_HID_DEVICE_PATH>(node);
        if (acpi && acpi->HID == PnpId(kPnpFloppyDrive))
            return Msg::Floppy;
    }
    return Msg::UnknownMedia;
}

bool DeviceIsRemovable(DpView path)
{
    for (DpView node : DpNodes(path)) {
        if (node->Type == MESSAGING_DEVICE_PATH)
            return DpNodeIs<SCSI_DEVICE_PATH>(node) || DpNodeIs<USB_DEVICE_PATH>(node);
    }
    return false;
}

// False for a device that is not to be listed.
Result<bool> PrintMapping(const Call& call, const MAPPING_QUERY& query, EFI_HANDLE device)
{
    const WideView names = NamesOf(device);
    if (!MappingMatchesFilter(device, names, query))
        return false;
    const DpView path = DpOfHandle(device);
    const WideString shown = TRY(Allocated(WideString(NameToShow(names, query))));
    const WideString others = TRY(Allocated(NamesBesides(names, shown)));
    const WideString pathText = TRY(Allocated(DpToText(path, true)));

    if (call.FlagPresent(u"-sfo")) {
        PrintData(Msg::SfoMapping, shown, pathText, query.Consistent ? u"" : others.CStr());
        return true;
    }
    PrintData(Msg::MappingLine, shown, others, pathText);
    if (query.Verbose) {
        PrintData(Msg::MappingDetails, HandleToNumber(device), FetchHiiString(MediaTypeText(path)),
                  DeviceIsRemovable(path) ? u"Yes" : u"No",
                  ViewOf(CurrentDirectoryOf(shown.CStr())));
    }
    return true;
}

// The file systems, then the other block devices.
Result<Array<EFI_HANDLE>> MappableDevices()
{
    Array<EFI_HANDLE> devices;
    for (const EFI_GUID* protocol : {&gSimpleFileSystemProtocolGuid, &gBlockIoProtocolGuid}) {
        Result<PoolArray<EFI_HANDLE>> handles = LocateHandles(*protocol);
        TRY(Allocated(handles.Status() != EFI_OUT_OF_RESOURCES));
        for (EFI_HANDLE handle : std::move(handles).ValueOr({})) {
            if (std::find(devices.begin(), devices.end(), handle) == devices.end())
                TRY(Allocated(devices.Append(handle)));
        }
    }
    return devices;
}

void ReportOverHeader(const Call& call, const char16_t* name)
{
    const auto& cursor = *gSystemTable->ConOut->Mode;
    PrintAtPosition(cursor.CursorColumn, cursor.CursorRow - 1,
                    name ? Msg::MappingNotFound : Msg::NoMapping, call.Name(), name);
}

} // namespace

EFI_STATUS ListMappings(const Call& call, const MAPPING_QUERY& query, bool withHeader)
{
    if (withHeader)
        call.Report(call.FlagPresent(u"-sfo") ? Msg::SfoHeader : Msg::MappingTable);
    const Array<EFI_HANDLE> devices = TRY(MappableDevices());
    bool anyListed = false;
    for (EFI_HANDLE device : devices) {
        const bool listed = TRY(PrintMapping(call, query, device));
        anyListed |= listed;
    }
    if (!anyListed && withHeader)
        ReportOverHeader(call, query.Name);
    else if (!anyListed)
        call.Report(query.Name ? Msg::MappingNotFound : Msg::NoMapping, query.Name);
    return EFI_SUCCESS;
}

Result<WideString> MatchingNameOf(EFI_HANDLE device, const char16_t* pattern)
{
    for (WideView names = NamesOf(device); !names.empty();) {
        WideString name = TRY(Allocated(WideString(TakeField(names, kNameSeparator))));
        if (gCollation->MetaiMatch(gCollation, name.CStr(), pattern))
            return name;
    }
    return EFI_NOT_FOUND;
}

WideString WithColon(WideView name)
{
    return Concat(name, name.ends_with(u':') ? u"" : u":");
}

} // namespace shell::level2
