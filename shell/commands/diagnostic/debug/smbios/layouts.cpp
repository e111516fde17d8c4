// The fields of each type of SMBIOS structure.
#include <algorithm>
#include <utility>

#include "shell/commands/diagnostic/debug/smbios/code_tables.h"
#include "shell/commands/diagnostic/debug/smbios/field.h"
#include "shell/support/hex_dump.h"

namespace shell::debug1 {
namespace {

using namespace field;
using STRUCTURE = SMBIOS_STRUCTURE;

// Calls `show(number, offset)` for those of `count` entries that are whole, numbered from 1.
void ForEachEntry(const STRUCTURE& it, size_t first, size_t size, size_t count, auto show)
{
    // The test comes before each call, so a count that promises more entries than the structure
    // holds cannot lead past its end; the walk stops at the first entry that does not fit. Callers
    // without a count pass SIZE_MAX and depend on this test alone, so their `size` must not be 0.
    // With `first` 0x05, `size` 3 and a structure of 0x0C bytes, the entries at 0x05 and 0x08 are
    // shown, and the one at 0x0B is not.
    for (size_t index = 0; index < count && it.Has(first + index * size, size); index++)
        show(index + 1, first + index * size);
}

// For lists whose entries all have the same rows. The offsets in `fields` count from the start of
// an entry, not of the structure, because each entry's own offset is handed to DisplayFields as
// the base. In the peer groups, which start at 0x13 and take 5 bytes each, the row at 2 reads 0x1A
// for the second group.
void ShowEntries(const STRUCTURE& it, size_t countOffset, size_t first, size_t size, Msg title,
                 Fields fields)
{
    ForEachEntry(it, first, size, it.Number(countOffset), [&](size_t number, size_t offset) {
        Print(title, number);
        DisplayFields(it, fields, offset);
    });
}

// The byte holds the number of 64 KiB units less one, so 0x0F gives 16 * 64 = 1024.
void RomSize(const STRUCTURE& it)
{
    constexpr uint8_t kSeeExtendedSize = 0xFF;
    constexpr size_t kUnitKiB = 64;
    const size_t size = it.Number(0x09);
    // From version 3.1 on, 0xFF says that the size is in the extended field, and nothing is
    // printed here; the row for 0x18 shows that field. Before 3.1 the same 0xFF is a plain size,
    // 256 * 64 = 16384, so the version has to be part of the test.
    if (size != kSeeExtendedSize || it.Version < SmbiosVersion(3, 1))
        Print(Msg::SmbiosBiosRomSize, (size + 1) * kUnitKiB);
}

void BiosCharacteristicsExt2(const STRUCTURE& it)
{
    // How many of the low bits have a meaning in the structure's version. Version 2.3 gives 2,
    // version 2.6 gives 3, and 2.7 or later gives 7.
    const uint8_t defined = it.Version < SmbiosVersion(2, 4)   ? 2
                            : it.Version < SmbiosVersion(2, 7) ? 3
                                                               : 7;
    Print(Msg::SmbiosBiosCharacteristicsExtensionByte2);
    // The last bit is one less than the count: for version 2.6 bits 0 to 2 are tested. Higher bits
    // are left out even when set, as their messages would claim a meaning that the version does
    // not give them.
    PrintFlags(it.Number(0x13), 0, defined - 1, Msg::SmbiosBiosBootSpecification);
    // The count is also the number of the first bit without a meaning, which is why it can go into
    // this message unchanged. The line is printed whether or not such bits are set.
    Print(Msg::SmbiosExtension2ReservedBits, defined);
}

// Both the number of records and the size of one come from the structure, so nothing after them
// has a fixed offset. That is why this is a function and not a set of rows in the table.
void ContainedElements(const STRUCTURE& it)
{
    constexpr size_t kFirst = 0x15;
    const size_t count = it.Number(0x13);
    const size_t size = it.Number(0x14);
    ForEachEntry(it, kFirst, size, count, [&](size_t number, size_t offset) {
        Print(Msg::SmbiosContainedElement, number);
        // The records are not decoded; their bytes are shown in the order in which they are
        // stored.
        for (const uint8_t byte : it.Part(offset, size))
            Print(u"%02X ", byte);
        Print(u"\n");
    });
    // The SKU number comes right after the records. Two records of 3 bytes put it at 0x15 + 6 =
    // 0x1B, and no records put it at 0x15. The declared count is used and not the number of
    // records shown, because the declared count fixes the place.
    DisplayFields(it, {Since(2, 7), Text(0, "SKUNumber")}, kFirst + count * size);
}

void ProcessorId(const STRUCTURE& it)
{
    // kQword is both the length named in the message and the size of the part that is dumped, so
    // change the two together. The id is shown as raw bytes and not as one number.
    Print(Msg::SmbiosProcessorId, kQword);
    HexDumpToConsole(0, 0, it.Part(0x08, kQword));
}

// The byte at 0x08 is a power of two in megabytes, the slot count is read from further on at 0x0E,
// and their product is the most that the controller can take. An exponent of 5 with 4 slots gives
// 32 for a module and 128 in all. From exponent 31 on ModuleMegabytes returns 0, and then both
// figures are 0.
void MaximumModuleSize(const STRUCTURE& it)
{
    const uint32_t size = ModuleMegabytes(it.Number(0x08));
    const size_t slots = it.Number(0x0E);
    Print(Msg::SmbiosLargestModule);
    Print(Msg::SmbiosMegabytes, size);
    Print(Msg::SmbiosControllerMaximum);
    Print(Msg::SmbiosMemoryProduct, size, slots, size * slots);
}

// The handles are words packed from 0x0F on. The count at 0x0E has its own row in the table as
// well, so it is printed there first and here again with its own message.
void ControlledHandles(const STRUCTURE& it)
{
    constexpr size_t kFirst = 0x0F;
    const size_t count = it.Number(0x0E);
    Print(Msg::SmbiosControlledHandleCount, count);
    // With no handles the title is left out, but the byte after the list is still shown.
    if (count > 0)
        Print(Msg::SmbiosControlledHandlesTitle);
    ForEachEntry(it, kFirst, kWord, count, [&](size_t number, size_t offset) {
        Print(Msg::SmbiosControlledHandle, number, it.Number(offset, kWord));
    });
    // The error correction byte follows the last handle, so its offset moves with the count: four
    // handles put it at 0x0F + 8 = 0x17, none at 0x0F. It is read through the same table as the
    // byte at 0x05.
    DisplayFields(it, {Coded(0, kByte, kMemoryErrorCorrectCapability)}, kFirst + count * kWord);
}

// Prints a heading of its own ahead of the one that the table prints. The external connector uses
// the same table directly, with its heading given in its row.
void InternalConnector(uint64_t type)
{
    Print(Msg::SmbiosInternal);
    kConnectorType.Display(type);
}

// The slot types whose id is the slot's number in the PCI interrupt routing table: PCI with its
// 66 MHz, PCI-X and AGP forms, the U.2 and Mini forms of PCI Express, and PCI Express.
constexpr std::pair<uint8_t, uint8_t> kRoutedSlotTypes[] = {
    {0x06, 0x06}, {0x0E, 0x13}, {0x1F, 0x25}, {0xA5, 0xC6}};

// What the word at 0x09 means depends on the slot type at 0x05: a slot number for two of the
// types, an adapter for PCMCIA, an entry in the PCI routing table for the types listed above, and
// undefined for the rest. That is why the whole structure is needed and not only the value.
void SlotId(const STRUCTURE& it)
{
    // Eisa follows MicroChannel and so is 5; 6 is skipped here because it belongs to the PCI
    // ranges.
    enum : uint8_t { MicroChannel = 4, Eisa, Pcmcia = 7 };
    constexpr size_t kLastSlotNumber = 15;
    const size_t type = it.Number(0x05);
    const size_t id = it.Number(0x09, kWord);
    // Both ends of a range belong to it, so a single type is written with the same number twice,
    // as 0x06 is. No range takes in 7, so the order in which PCMCIA and PCI are tested further
    // down does not matter.
    const bool isPci = std::ranges::any_of(kRoutedSlotTypes, [&](const auto& range) {
        return range.first <= type && type <= range.second;
    });
    Print(Msg::SmbiosSlotId);
    if (type == MicroChannel || type == Eisa) {
        Print(type == Eisa ? Msg::SmbiosEisaSlot : Msg::SmbiosMicroChannelSlot);
        // Only 1 to 15 count as slot numbers. An EISA slot with id 16 gets the out-of-range
        // message, which is still given the id, so the stored value is not lost.
        Print(id >= 1 && id <= kLastSlotNumber ? Msg::SmbiosSlotNumber
                                               : Msg::SmbiosSlotNumberOutOfRange,
              id);
    } else {
        Print(type == Pcmcia ? Msg::SmbiosPcCardAdapter
              : isPci        ? Msg::SmbiosPciRoutingSlot
                             : Msg::SmbiosUndefinedSlotId,
              id);
    }
}

// The groups take 5 bytes each: a word for the segment group, then one byte each for bus, device
// and function, and width. ShowEntries reads their count from 0x12.
void PeerGroups(const STRUCTURE& it)
{
    constexpr size_t kFirst = 0x13;
    constexpr size_t kSize = 5;
    ShowEntries(it, 0x12, kFirst, kSize, Msg::SmbiosPeerGroup,
                {Message(0, kWord, Msg::SmbiosPeerSegmentGroup),
                 Message(2, kByte, Msg::SmbiosPeerBus),
                 Message(3, kByte, Msg::SmbiosPeerDeviceFunction),
                 Message(4, kByte, Msg::SmbiosPeerDataBusWidth)});
    // These fields stand behind the groups, so their offsets count from the end of the last one.
    // With two groups the base is 0x13 + 10 = 0x1D, which puts the pitch at 0x1F and the height at
    // 0x21; with none the base is 0x13. A fixed offset in the table would be right for one count
    // only.
    DisplayFields(it,
                  {Since(3, 4), Coded(0, kByte, kSlotInformation),
                   Coded(1, kByte, kSlotPhysicalWidth), Message(2, kWord, Msg::SmbiosSlotPitch),
                   Since(3, 5), Coded(4, kByte, kSlotHeight)},
                  kFirst + it.Number(0x12) * kSize);
}

// This structure has no count: pairs of a state byte and a string number fill it from 0x04 to its
// end. SIZE_MAX therefore leaves it to the length check in ForEachEntry to stop, and a structure
// of 8 bytes shows two devices.
void OnboardDevices(const STRUCTURE& it)
{
    ForEachEntry(it, 0x04, 2, SIZE_MAX, [&](size_t, size_t offset) {
        // The same function decodes the state byte of the extended onboard device structure, so a
        // change to its output shows in both types.
        DisplayDeviceState(it.Number(offset));
        Print(Msg::SmbiosOnboardDescription);
        PrintData(u"%a\n", it.TextAt(offset + 1));
    });
}

// Serves both the OEM strings and the configuration options, which share one form: a count at 0x04
// and the strings themselves. The strings are numbered from 1, and the loop's own number is the
// string number, so no numbers are read from the structure. A count of 0 prints nothing.
void AllStrings(const STRUCTURE& it)
{
    for (size_t number = 1; number <= it.Number(0x04); number++)
        PrintData(u"%a\n", it.GetSmbiosString(number));
}

// Items of 3 bytes, a type and then the handle as a word, run from 0x05 to the end of the
// structure. There is no count to read, so the length alone limits the walk: 0x0B bytes hold two
// items, at 0x05 and 0x08.
void GroupItems(const STRUCTURE& it)
{
    ForEachEntry(it, 0x05, 3, SIZE_MAX, [&](size_t number, size_t offset) {
        Print(Msg::SmbiosItemType, number, it.Number(offset));
        // The handle starts one byte into the item, right behind the type. Both lines get the same
        // number, which ties them together in the output.
        Print(Msg::SmbiosItemHandle, number, it.Number(offset + 1, kWord));
    });
}

// Each descriptor is two bytes, the type of event and the format of its data, starting at 0x17.
// The second one is read from 0x19 and 0x1A.
void EventTypesAndLog(const STRUCTURE& it)
{
    ShowEntries(it, 0x15, 0x17, 2, Msg::SmbiosEventLogDescriptor,
                {Coded(0, kByte, kEventLogType), Coded(1, kByte, kEventLogDataFormat)});
    // The log itself comes once, after all the descriptors, and is left out when the structure
    // declares none.
    if (it.Number(0x15) > 0)
        DisplayEventLog(it);
}

// Shared by the voltage, temperature and current probes, which have these seven fields at the same
// places. The offsets count from the start of the structure, as no base is passed. A change here
// shows in all three types; what differs between them, the status and location at 0x05, stays in
// their own rows.
void ProbeValues(const STRUCTURE& it)
{
    DisplayFields(it, {Hex(0x06, kWord, "MaximumValue"), Hex(0x08, kWord, "MinimumValue"),
                       Hex(0x0A, kWord, "Resolution"), Hex(0x0C, kWord, "Tolerance"),
                       Hex(0x0E, kWord, "Accuracy"), Hex(0x10, kDword, "OEMDefined"),
                       Hex(0x14, kWord, "NominalValue")});
}

// Each device takes 3 bytes, a load and then a handle as a word, so the second device has its load
// at 0x0A and its handle at 0x0B. The count is the byte just before the list, at 0x06.
void ChannelDevices(const STRUCTURE& it)
{
    ShowEntries(it, 0x06, 0x07, 3, Msg::SmbiosChannelDevice,
                {Message(0, kByte, Msg::SmbiosChannelDeviceLoad),
                 Message(1, kWord, Msg::SmbiosChannelDeviceHandle)});
}

void IpmiStorage(uint64_t address)
{
    // 0xFF is the mark for no storage device. Each other value, 0 included, is shown as an
    // address.
    if (address == UINT8_MAX)
        Print(Msg::SmbiosNoIpmiStorage);
    else
        Print(Msg::SmbiosNvStorage, address);
}

// Needs the whole structure, because the interface type at 0x04 decides how the eight bytes at
// 0x08 are read.
void IpmiBaseAddress(const STRUCTURE& it)
{
    constexpr uint8_t kSmbusInterface = 4;
    const uint64_t address = it.Number(0x08, kQword);
    if (it.Number(0x04) == kSmbusInterface)
        Print(Msg::SmbiosSmbusBaseAddress, address >> 1);
    else
        Print(Msg::SmbiosBaseAddress, address);
}

// Each entry starts with its own length, so the entries differ in size and ForEachEntry, which
// steps by a fixed one, cannot walk them. The first five bytes have fixed fields and the rest is
// the value. An entry of 7 bytes at 0x05 has a value of 2 bytes at 0x0A, and the next entry starts
// at 0x0C.
void AdditionalEntries(const STRUCTURE& it)
{
    constexpr size_t kFixedSize = 5;
    size_t offset = 0x05;
    for (size_t left = it.Number(0x04); left > 0; left--) {
        const size_t size = it.Number(offset);
        // A length below 5 would make the subtraction for the value wrap round to a huge size, so
        // it has to be refused before use. An entry that does not fit in the structure is refused
        // as well. Either case ends the whole walk and not just this entry, because the length is
        // the only way to find the next one.
        if (size < kFixedSize || !it.Has(offset, size))
            return;
        DisplayFields(it,
                      {Message(0, kByte, Msg::SmbiosAdditionalEntryLength),
                       Message(1, kWord, Msg::SmbiosReferencedHandle),
                       Message(3, kByte, Msg::SmbiosReferencedOffset), Text(4, "String")},
                      offset);
        // An entry of exactly 5 bytes passes the test and has an empty value.
        DumpField("Value", it.Part(offset + kFixedSize, size - kFixedSize));
        // The step is the length that the entry gives for itself, so it must come after the check
        // above.
        offset += size;
    }
}

// The length at 0x05 belongs to the data that starts right behind it at 0x06, and does not count
// itself. The bytes are dumped as they are, whatever the interface type at 0x04 says.
void InterfaceData(const STRUCTURE& it)
{
    DumpField("InterfaceTypeSpecificData", it.Part(0x06, it.Number(0x05)));
}

// Used for keys whose gaps are to be shown as reserved, where CODE_TABLE::Display would report an
// undefined value. An empty result from LookupKeyText is what marks a gap.
void PrintNameOrReserved(Msg format, KeyTexts names, uint64_t key)
{
    const NarrowView name = LookupKeyText(names, key);
    // The widened text is a temporary that lives until the end of this statement, and View() only
    // refers to it. Keep both inside the call; a view stored in a variable first would outlive its
    // text.
    Print(format, Widen(name.empty() ? "Reserved" : name).View());
}

// 0, 1 and 2 have names of their own, and 0x80 to 0xFF share one. The values between, such as 5,
// find no row and read as reserved.
void FirmwareVersionFormat(uint64_t format)
{
    PrintNameOrReserved(Msg::SmbiosFirmwareVersionFormat,
                        {{0, "Free-form string|MAJOR.MINOR|32-bit hexadecimal string"},
                         {0x80, "BIOS Vendor/OEM-specific", 0xFF}},
                        format);
}

// Like the version format, but with two names before the gap, so that here 2 is already reserved.
void FirmwareIdFormat(uint64_t format)
{
    PrintNameOrReserved(
        Msg::SmbiosFirmwareIdFormat,
        {{0, "Free-form string|RFC4122 UUID string"}, {0x80, "BIOS Vendor/OEM-specific", 0xFF}},
        format);
}

// The id is a word, and the two upper ranges meet without a gap: 0xBFFF still belongs to the
// vendor and 0xC000 is the first for the OEM. Id 0 and the ids from 2 to 0x7FFF read as reserved.
void StringPropertyId(uint64_t id)
{
    PrintNameOrReserved(Msg::SmbiosStringPropertyId,
                        {{1, "UEFI device path"},
                         {0x8000, "BIOS vendor defined", 0xBFFF},
                         {0xC000, "OEM defined", 0xFFFF}},
                        id);
}

void FirmwareImageSize(uint64_t size)
{
    // All 64 bits set means that the size is not known, so the value must not be printed as a
    // number. A size of 0 is printed like any other.
    if (size == UINT64_MAX)
        Print(Msg::SmbiosImageSizeUnknown);
    else
        Print(Msg::SmbiosImageSize, size);
}

// The count at 0x17 has its own row in the table and is printed there; this shows only the words
// from 0x18 on. The numbers of the entries are not used. With a count of 0 nothing is printed, not
// even the title, as that is inside the loop.
void AssociatedHandles(const STRUCTURE& it)
{
    ForEachEntry(it, 0x18, kWord, it.Number(0x17), [&](size_t, size_t offset) {
        Print(Msg::SmbiosAssociatedHandle);
        Print(u"    0x%04X \n", it.Number(offset, kWord));
    });
}

// Ties a structure type to the rows that show it.
struct LAYOUT {
    uint8_t Type;
    // Rows are listed in the order of the output, which need not be that of the offsets: the event
    // log shows 0x10 before 0x0B. An offset may also come twice, once as a plain number and once
    // decoded, like 0x05 of the enclosure. A Coded row names a table or a function that takes the
    // value alone; a Special row names a function that takes the whole structure, for fields whose
    // meaning or place depends on others.
    Fields Rows;
};

// clang-format off
constexpr LAYOUT kLayouts[] = {
    {0, { // BIOS Information
        TextOrNull(0x04, "Vendor"),
        TextOrNull(0x05, "BIOS Version"),
        Hex(0x06, kWord, "BIOS Starting Address Segment"),
        TextOrNull(0x08, "BIOS Release Date"),
        Special(0x09, kByte, RomSize),
        Coded(0x0A, kQword, DisplayBiosCharacteristics),
        Coded(0x12, kByte, DisplayBiosCharacteristicsExt1),
        Special(0x13, kByte, BiosCharacteristicsExt2),
        Since(2, 4),
        Decimal(0x14, kByte, "System BIOS Major Release"),
        Decimal(0x15, kByte, "System BIOS Minor Release"),
        Decimal(0x16, kByte, "Embedded Controller Firmware Major Release"),
        Decimal(0x17, kByte, "Embedded Controller Firmware Minor Release"),
        Since(3, 1),
        Coded(0x18, kWord, DisplayExtendedRomSize),
    }},
    {1, { // System Information
        Text(0x04, "Manufacturer"),
        Text(0x05, "ProductName"),
        Text(0x06, "Version"),
        Text(0x07, "SerialNumber"),
        Dump(0x08, 16, "Uuid"),
        Coded(0x18, kByte, kWakeupType),
        Since(2, 4),
        Text(0x19, "SKUNumber"),
        Text(0x1A, "Family"),
    }},
    {2, { // Base Board Information
        Text(0x04, "Manufacturer"),
        Text(0x05, "ProductName"),
        Text(0x06, "Version"),
        Text(0x07, "SerialNumber"),
        Text(0x08, "AssetTag"),
        Coded(0x09, kByte, kBaseBoardFeatureFlags),
        Text(0x0A, "LocationInChassis"),
        Hex(0x0B, kWord, "ChassisHandle"),
        Coded(0x0D, kByte, kBaseBoardType),
    }},
    {3, { // System Enclosure
        Text(0x04, "Manufacturer"),
        Decimal(0x05, kByte, "Type"),
        Coded(0x05, kByte, DisplayChassisType),
        Text(0x06, "Version"),
        Text(0x07, "SerialNumber"),
        Text(0x08, "AssetTag"),
        Coded(0x09, kByte, kChassisState, Msg::SmbiosBootupState),
        Coded(0x0A, kByte, kChassisState, Msg::SmbiosPowerSupplyState),
        Coded(0x0B, kByte, kChassisState, Msg::SmbiosThermalState),
        Coded(0x0C, kByte, kChassisSecurityStatus, Msg::SmbiosSecurityStatus),
        Since(2, 3),
        Dump(0x0D, 4, "OemDefined"),
        Decimal(0x11, kByte, "Height"),
        Decimal(0x12, kByte, "NumberofPowerCords"),
        Decimal(0x13, kByte, "ContainedElementCount"),
        Decimal(0x14, kByte, "ContainedElementRecordLength"),
        Special(0x15, kByte, ContainedElements),
    }},
    {4, { // Processor Information
        TextOrNull(0x04, "Socket Designation"),
        Coded(0x05, kByte, kProcessorType),
        Coded(0x06, kByte, DisplayProcessorFamily, Msg::SmbiosProcessorFamily),
        TextOrNull(0x07, "Processor Manufacturer"),
        Special(0x08, kQword, ProcessorId),
        TextOrNull(0x10, "Processor Version"),
        Coded(0x11, kByte, DisplayProcessorVoltage),
        Decimal(0x12, kWord, "External Clock"),
        Decimal(0x14, kWord, "Max Speed"),
        Decimal(0x16, kWord, "Current Speed"),
        Coded(0x18, kByte, DisplayProcessorStatus),
        Coded(0x19, kByte, kProcessorUpgrade),
        Hex(0x1A, kWord, "L1 Cache Handle"),
        Hex(0x1C, kWord, "L2 Cache Handle"),
        Hex(0x1E, kWord, "L3 Cache Handle"),
        Since(2, 3),
        TextOrNull(0x20, "Serial Number"),
        TextOrNull(0x21, "Asset Tag"),
        TextOrNull(0x22, "Part Number"),
        Since(2, 5),
        Decimal(0x23, kByte, "Core Count"),
        Decimal(0x24, kByte, "Core Enabled"),
        Decimal(0x25, kByte, "Thread Count"),
        Coded(0x26, kWord, kProcessorCharacteristics),
        Since(2, 6),
        Coded(0x28, kWord, DisplayProcessorFamily, Msg::SmbiosProcessorFamily2),
        Since(3, 0),
        Decimal(0x2A, kWord, "Core Count 2"),
        Decimal(0x2C, kWord, "Core Enabled 2"),
        Decimal(0x2E, kWord, "Thread Count 2"),
        Since(3, 6),
        Decimal(0x30, kWord, "Thread Enabled"),
        Since(3, 8),
        TextOrNull(0x32, "Socket Type"),
    }},
    {5, { // Memory Controller Information
        Coded(0x04, kByte, kMemoryErrorDetectMethod),
        Coded(0x05, kByte, kMemoryErrorCorrectCapability),
        Coded(0x06, kByte, kMemoryInterleave, Msg::SmbiosInterleaveSupported),
        Coded(0x07, kByte, kMemoryInterleave, Msg::SmbiosInterleaveCurrent),
        Special(0x08, kByte, MaximumModuleSize),
        Coded(0x09, kWord, kMemorySpeeds),
        Coded(0x0B, kWord, kMemoryModuleTypes),
        Coded(0x0D, kByte, kModuleVoltages),
        Decimal(0x0E, kByte, "AssociatedMemorySlotNum"),
        Special(0x0E, kByte, ControlledHandles),
    }},
    {6, { // Memory Module Information
        Text(0x04, "SocketDesignation"),
        Coded(0x05, kByte, DisplayBankConnections),
        Decimal(0x06, kByte, "CurrentSpeed"),
        Coded(0x07, kWord, kMemoryModuleTypes),
        Coded(0x09, kByte, DisplayModuleSize, Msg::SmbiosModuleInstalledSize),
        Coded(0x0A, kByte, DisplayModuleSize, Msg::SmbiosEnabledPrefix),
        Coded(0x0B, kByte, kModuleErrorStatus),
    }},
    {7, { // Cache Information
        Text(0x04, "SocketDesignation"),
        Coded(0x05, kWord, DisplayCacheConfiguration),
        Hex(0x07, kWord, "MaximumCacheSize"),
        Hex(0x09, kWord, "InstalledSize"),
        Hex(0x0B, kWord, "SupportedSRAMType"),
        Hex(0x0D, kWord, "CurrentSRAMType"),
        Coded(0x0D, kWord, kCacheSramType),
        Hex(0x0F, kByte, "CacheSpeed"),
        Coded(0x10, kByte, kCacheErrorCorrection),
        Coded(0x11, kByte, kCacheSystemType),
        Coded(0x12, kByte, kCacheAssociativity),
        Since(3, 1),
        Hex(0x13, kDword, "MaximumCacheSize2"),
        Hex(0x17, kDword, "InstalledSize2"),
    }},
    {8, { // Port Connector Information
        Text(0x04, "InternalReferenceDesignator"),
        Coded(0x05, kByte, InternalConnector),
        Text(0x06, "ExternalReferenceDesignator"),
        Coded(0x07, kByte, kConnectorType, Msg::SmbiosExternalConnector),
        Coded(0x08, kByte, kPortType),
    }},
    {9, { // System Slots
        Text(0x04, "SlotDesignation"),
        Coded(0x05, kByte, kSlotType),
        Coded(0x06, kByte, kSlotDataBusWidth),
        Coded(0x07, kByte, kSlotUsage),
        Coded(0x08, kByte, kSlotLength),
        Special(0x09, kWord, SlotId),
        Coded(0x0B, kByte, kSlotCharacteristics1),
        Coded(0x0C, kByte, kSlotCharacteristics2),
        Since(2, 6),
        Hex(0x0D, kWord, "SegmentGroupNum"),
        Hex(0x0F, kByte, "BusNum"),
        Hex(0x10, kByte, "DevFuncNum"),
        Since(3, 2),
        Decimal(0x11, kByte, "DataBusWidth"),
        Decimal(0x12, kByte, "PeerGroupingCount"),
        Special(0x12, kByte, PeerGroups),
    }},
    {10, { // On Board Devices Information
        Special(0x04, kByte, OnboardDevices),
    }},
    {11, { // OEM Strings
        Decimal(0x04, kByte, "StringCount"),
        Special(0x04, kByte, AllStrings),
    }},
    {12, { // System Configuration Options
        Decimal(0x04, kByte, "StringCount"),
        Special(0x04, kByte, AllStrings),
    }},
    {13, { // BIOS Language Information
        Decimal(0x04, kByte, "InstallableLanguages"),
        Decimal(0x05, kByte, "Flags"),
        Dump(0x06, 15, "Reserved"),
        Text(0x15, "CurrentLanguages"),
    }},
    {14, { // Group Associations
        Text(0x04, "GroupName"),
        Special(0x05, kByte, GroupItems),
    }},
    {15, { // System Event Log
        Hex(0x04, kWord, "LogAreaLength"),
        Hex(0x06, kWord, "LogHeaderStartOffset"),
        Hex(0x08, kWord, "LogDataStartOffset"),
        Coded(0x0A, kByte, DisplaySelAccessMethod),
        Hex(0x10, kDword, "AccessMethodAddress"),
        Coded(0x0B, kByte, DisplaySelLogStatus),
        Hex(0x0C, kDword, "LogChangeToken"),
        Coded(0x14, kByte, DisplaySelHeaderFormat),
        Hex(0x15, kByte, "NumberOfSupportedLogTypeDescriptors"),
        Hex(0x16, kByte, "LengthOfLogTypeDescriptor"),
        Special(0x16, kByte, EventTypesAndLog),
    }},
    {16, { // Physical Memory Array
        Coded(0x04, kByte, kMemoryArrayLocation),
        Coded(0x05, kByte, kMemoryArrayUse),
        Coded(0x06, kByte, kMemoryArrayErrorCorrection),
        Hex(0x07, kDword, "MaximumCapacity"),
        Hex(0x0B, kWord, "MemoryErrorInformationHandle"),
        Hex(0x0D, kWord, "NumberOfMemoryDevices"),
        Since(2, 7),
        Hex(0x0F, kQword, "ExtendedMaximumCapacity"),
    }},
    {17, { // Memory Device
        Hex(0x04, kWord, "Physical Memory Array Handle"),
        Hex(0x06, kWord, "Memory Error Information Handle"),
        Hex(0x08, kWord, "Total Width"),
        Hex(0x0A, kWord, "Data Width"),
        Decimal(0x0C, kWord, "Size"),
        Coded(0x0E, kByte, kMemoryFormFactor),
        Hex(0x0F, kByte, "Device Set"),
        TextOrNull(0x10, "Device Locator"),
        TextOrNull(0x11, "Bank Locator"),
        Coded(0x12, kByte, kMemoryDeviceType),
        Coded(0x13, kWord, kMemoryTypeDetail),
        Hex(0x15, kWord, "Speed"),
        Text(0x17, "Manufacturer"),
        TextOrNull(0x18, "Serial Number"),
        TextOrNull(0x19, "Asset Tag"),
        TextOrNull(0x1A, "Part Number"),
        Since(2, 6),
        Hex(0x1B, kByte, "Attributes"),
        Since(2, 7),
        Decimal(0x1C, kDword, "Extended Size"),
        Hex(0x20, kWord, "Configured Memory Speed"),
        Since(2, 8),
        Decimal(0x22, kWord, "Minimum voltage"),
        Decimal(0x24, kWord, "Maximum voltage"),
        Decimal(0x26, kWord, "Configured voltage"),
        Since(3, 2),
        Coded(0x28, kByte, kMemoryTechnology),
        Coded(0x29, kWord, kMemoryOperatingMode),
        TextOrNull(0x2B, "Firmware Version"),
        Hex(0x2C, kWord, "Module Manufacturer ID"),
        Hex(0x2E, kWord, "Module Product ID"),
        Hex(0x30, kWord, "Memory Subsystem Controller Manufacturer ID"),
        Hex(0x32, kWord, "Memory Subsystem Controller Product ID"),
        Hex(0x34, kQword, "Non-volatile Size"),
        Hex(0x3C, kQword, "Volatile Size"),
        Hex(0x44, kQword, "Cache Size"),
        Hex(0x4C, kQword, "Logical Size"),
        Since(3, 3),
        Hex(0x54, kDword, "Extended Speed"),
        Hex(0x58, kDword, "Extended Configured Memory Speed"),
        Since(3, 7),
        Hex(0x5C, kWord, "PMIC0 Manufacturer ID"),
        Hex(0x5E, kWord, "PMIC0 Revision Number"),
        Hex(0x60, kWord, "RCD Manufacturer ID"),
        Hex(0x62, kWord, "RCD Revision Number"),
    }},
    {18, { // 32-bit Memory Error Information
        Coded(0x04, kByte, kMemoryErrorType),
        Coded(0x05, kByte, kMemoryErrorGranularity),
        Coded(0x06, kByte, kMemoryErrorOperation),
        Hex(0x07, kDword, "VendorSyndrome"),
        Hex(0x0B, kDword, "MemoryArrayErrorAddress"),
        Hex(0x0F, kDword, "DeviceErrorAddress"),
        Hex(0x13, kDword, "ErrorResolution"),
    }},
    {19, { // Memory Array Mapped Address
        Hex(0x04, kDword, "StartingAddress"),
        Hex(0x08, kDword, "EndingAddress"),
        Hex(0x0C, kWord, "MemoryArrayHandle"),
        Hex(0x0E, kByte, "PartitionWidth"),
        Since(2, 7),
        Hex(0x0F, kQword, "ExtendedStartingAddress"),
        Hex(0x17, kQword, "ExtendedEndingAddress"),
    }},
    {20, { // Memory Device Mapped Address
        Hex(0x04, kDword, "StartingAddress"),
        Hex(0x08, kDword, "EndingAddress"),
        Hex(0x0C, kWord, "MemoryDeviceHandle"),
        Hex(0x0E, kWord, "MemoryArrayMappedAddressHandle"),
        Hex(0x10, kByte, "PartitionRowPosition"),
        Hex(0x11, kByte, "InterleavePosition"),
        Hex(0x12, kByte, "InterleavedDataDepth"),
        Since(2, 7),
        Hex(0x13, kQword, "ExtendedStartingAddress"),
        Hex(0x1B, kQword, "ExtendedEndingAddress"),
    }},
    {21, { // Built-in Pointing Device
        Coded(0x04, kByte, kPointingDeviceType),
        Coded(0x05, kByte, kPointingDeviceInterface),
        Decimal(0x06, kByte, "NumberOfButtons"),
    }},
    {22, { // Portable Battery
        Text(0x04, "Location"),
        Text(0x05, "Manufacturer"),
        Text(0x06, "ManufactureDate"),
        Text(0x07, "SerialNumber"),
        Text(0x08, "DeviceName"),
        Coded(0x09, kByte, kBatteryChemistry),
        Hex(0x0A, kWord, "DeviceCapacity"),
        Hex(0x0C, kWord, "DesignVoltage"),
        Text(0x0E, "SBDSVersionNumber"),
        Hex(0x0F, kByte, "MaximumErrorInBatteryData"),
        Hex(0x10, kWord, "SBDSSerialNumber"),
        Coded(0x12, kWord, DisplaySbdsManufactureDate),
        Text(0x14, "SBDSDeviceChemistry"),
        Hex(0x15, kByte, "DesignCapacityMultiplier"),
        Hex(0x16, kDword, "OEMSpecific"),
    }},
    {23, { // System Reset
        Coded(0x04, kByte, DisplayResetCapabilities),
        Hex(0x05, kWord, "ResetCount"),
        Hex(0x07, kWord, "ResetLimit"),
        Hex(0x09, kWord, "TimerInterval"),
        Hex(0x0B, kWord, "Timeout"),
    }},
    {24, { // Hardware Security
        Coded(0x04, kByte, DisplayHardwareSecurity),
    }},
    {25, { // System Power Controls
        Hex(0x04, kByte, "NextScheduledPowerOnMonth"),
        Hex(0x05, kByte, "NextScheduledPowerOnDayOfMonth"),
        Hex(0x06, kByte, "NextScheduledPowerOnHour"),
        Hex(0x07, kByte, "NextScheduledPowerOnMinute"),
        Hex(0x08, kByte, "NextScheduledPowerOnSecond"),
    }},
    {26, { // Voltage Probe
        Text(0x04, "Description"),
        Coded(0x05, kByte, kVoltageProbeStatus),
        Coded(0x05, kByte, kVoltageProbeLocation),
        Special(0x06, kByte, ProbeValues),
    }},
    {27, { // Cooling Device
        Hex(0x04, kWord, "TemperatureProbeHandle"),
        Coded(0x06, kByte, kCoolingDeviceStatus),
        Coded(0x06, kByte, kCoolingDeviceType),
        Hex(0x07, kByte, "CoolingUnitGroup"),
        Hex(0x08, kDword, "OEMDefined"),
        Hex(0x0C, kWord, "NominalSpeed"),
        Since(2, 7),
        Text(0x0E, "Description"),
    }},
    {28, { // Temperature Probe
        Text(0x04, "Description"),
        Coded(0x05, kByte, kTemperatureProbeStatus),
        Coded(0x05, kByte, kVoltageProbeLocation),
        Special(0x06, kByte, ProbeValues),
    }},
    {29, { // Electrical Current Probe
        Text(0x04, "Description"),
        Coded(0x05, kByte, kCurrentProbeStatus),
        Coded(0x05, kByte, kCurrentProbeLocation),
        Special(0x06, kByte, ProbeValues),
    }},
    {30, { // Out-of-Band Remote Access
        Text(0x04, "ManufacturerName"),
        Coded(0x05, kByte, DisplayRemoteAccessConnections),
    }},
    {31, { // Boot Integrity Services (BIS) Entry Point
        Message(0, 0, Msg::SmbiosBisEntryPoint),
    }},
    {32, { // System Boot Information
        Dump(0x04, 6, "Reserved"),
        Coded(0x0A, kByte, DisplayBootStatus),
    }},
    {33, { // 64-bit Memory Error Information
        Coded(0x04, kByte, kMemoryErrorType),
        Coded(0x05, kByte, kMemoryErrorGranularity),
        Coded(0x06, kByte, kMemoryErrorOperation),
        Hex(0x07, kDword, "VendorSyndrome"),
        Hex(0x0B, kQword, "MemoryArrayErrorAddress"),
        Hex(0x13, kQword, "DeviceErrorAddress"),
        Hex(0x1B, kDword, "ErrorResolution"),
    }},
    {34, { // Management Device
        Text(0x04, "Description"),
        Coded(0x05, kByte, kManagementDeviceType),
        Hex(0x06, kDword, "Address"),
        Coded(0x0A, kByte, kManagementDeviceAddressType),
    }},
    {35, { // Management Device Component
        Text(0x04, "Description"),
        Hex(0x05, kWord, "ManagementDeviceHandle"),
        Hex(0x07, kWord, "ComponentHandle"),
        Hex(0x09, kWord, "ThresholdHandle"),
    }},
    {36, { // Management Device Threshold Data
        Hex(0x04, kWord, "LowerThresholdNonCritical"),
        Hex(0x06, kWord, "UpperThresholdNonCritical"),
        Hex(0x08, kWord, "LowerThresholdCritical"),
        Hex(0x0A, kWord, "UpperThresholdCritical"),
        Hex(0x0C, kWord, "LowerThresholdNonRecoverable"),
        Hex(0x0E, kWord, "UpperThresholdNonRecoverable"),
    }},
    {37, { // Memory Channel
        Coded(0x04, kByte, kMemoryChannelType),
        Hex(0x05, kByte, "MaximumChannelLoad"),
        Hex(0x06, kByte, "MemoryDeviceCount"),
        Special(0x07, kByte, ChannelDevices),
    }},
    {38, { // IPMI Device Information
        Coded(0x04, kByte, kIpmiInterfaceType),
        Coded(0x05, kByte, DisplayIpmiRevision),
        Hex(0x06, kByte, "I2CSlaveAddress"),
        Coded(0x07, kByte, IpmiStorage),
        Special(0x08, kQword, IpmiBaseAddress),
    }},
    {39, { // System Power Supply
        Hex(0x04, kByte, "PowerUnitGroup"),
        Text(0x05, "Location"),
        Text(0x06, "DeviceName"),
        Text(0x07, "Manufacturer"),
        Text(0x08, "SerialNumber"),
        Text(0x09, "AssetTagNumber"),
        Text(0x0A, "ModelPartNumber"),
        Text(0x0B, "RevisionLevel"),
        Hex(0x0C, kWord, "MaxPowerCapacity"),
        Coded(0x0E, kWord, DisplayPowerSupplyCharacteristics),
        Hex(0x10, kWord, "InputVoltageProbeHandle"),
        Hex(0x12, kWord, "CoolingDeviceHandle"),
        Hex(0x14, kWord, "InputCurrentProbeHandle"),
    }},
    {40, { // Additional Information
        Hex(0x04, kByte, "NumberOfAdditionalInformationEntries"),
        Special(0x05, kByte, AdditionalEntries),
    }},
    {41, { // Onboard Devices Extended Information
        TextOrNull(0x04, "Reference Designation"),
        Coded(0x05, kByte, DisplayDeviceState),
        Hex(0x06, kByte, "Device Type Instance"),
        Hex(0x07, kWord, "Segment Group Number"),
        Hex(0x09, kByte, "Bus Number"),
        Hex(0x0A, kByte, "Device/Function Number"),
    }},
    {42, { // Management Controller Host Interface
        Coded(0x04, kByte, kHostInterfaceType),
        Since(3, 2),
        Hex(0x05, kByte, "InterfaceTypeSpecificDataLength"),
        Special(0x05, kByte, InterfaceData),
    }},
    {43, { // TPM Device
        Dump(0x04, 4, "VendorID"),
        Hex(0x08, kByte, "MajorSpecVersion"),
        Hex(0x09, kByte, "MinorSpecVersion"),
        Hex(0x0A, kDword, "FirmwareVersion1"),
        Hex(0x0E, kDword, "FirmwareVersion2"),
        Text(0x12, "Description"),
        Coded(0x13, kQword, DisplayTpmCharacteristics),
        Hex(0x1B, kDword, "OemDefined"),
    }},
    {44, { // Processor Additional Information
        Coded(0x07, kByte, kProcessorArchitecture),
    }},
    {45, { // Firmware Inventory Information
        Text(0x04, "FirmwareComponentName"),
        Text(0x05, "FirmwareVersion"),
        Coded(0x06, kByte, FirmwareVersionFormat),
        Text(0x07, "FirmwareId"),
        Coded(0x08, kByte, FirmwareIdFormat),
        Text(0x09, "ReleaseDate"),
        Text(0x0A, "Manufacturer"),
        Text(0x0B, "LowestSupportedVersion"),
        Coded(0x0C, kQword, FirmwareImageSize),
        Coded(0x14, kWord, kFirmwareCharacteristics),
        Coded(0x16, kByte, kFirmwareState),
        Hex(0x17, kByte, "AssociatedComponentCount"),
        Special(0x18, kWord, AssociatedHandles),
    }},
    {46, { // String Property
        Coded(0x04, kWord, StringPropertyId),
        Text(0x06, "StringPropertyValue"),
        Hex(0x07, kWord, "ParentHandle"),
    }},
    {126, { // Inactive
        Message(0, 0, Msg::SmbiosInactiveStructure),
    }},
    {127, { // End-of-Table
        Message(0, 0, Msg::SmbiosEndOfTable),
    }},
};
// clang-format on

} // namespace

// Prints the type, length and handle for each structure, then the rows of its type. To support
// another type, add an entry to kLayouts; nothing here has to change. The type's name comes from a
// separate table, kStructureType, and so does not depend on that entry.
void DisplaySmbiosStructure(const SMBIOS_STRUCTURE& structure)
{
    kStructureType.Display(structure.Header.Type);
    Print(Msg::SmbiosLength, structure.Header.Length);
    // The braces make a plain 16-bit copy, so that Print gets a value and not the member itself.
    Print(Msg::SmbiosHandle, uint16_t{structure.Header.Handle});
    // The types are searched for and not used as an index, because they have a gap: 46 is followed
    // by 126.
    for (const LAYOUT& layout : kLayouts) {
        // The return ends the function with the first match, so a second entry for the same type
        // would have no effect.
        if (layout.Type == structure.Header.Type)
            return DisplayFields(structure, layout.Rows);
    }
    // Reached only when no entry matches, such as for type 200. The three lines above have been
    // printed by then, so the structure can still be told from the others by its handle.
    Print(Msg::SmbiosStructureTypeUndefined);
}

} // namespace shell::debug1
