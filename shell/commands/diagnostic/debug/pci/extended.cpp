// The extended capabilities of PCI Express: each one's registers, then a dump of its bytes.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/pci/config_space.h"
#include "shell/support/hex_dump.h"

namespace shell::debug1 {
namespace {

// The header is one 32-bit value: 0x14820001 holds ID 0x0001, version 2 and next offset 0x148.
constexpr REGISTER_BITS kId = {0, 16};
constexpr REGISTER_BITS kVersion = {0, 4, 16};
// Counts from the start of configuration space, not from this capability, so it can be assigned to
// Offset as it is.
constexpr REGISTER_BITS kNext = {0, 12, 20};
// Reads of a function that does not respond give all ones, which would otherwise pass for an ID.
constexpr uint16_t kNoCapability = 0xFFFF;

// In the PCI Express capability.
constexpr REGISTER_BITS kMaximumLinkWidth = {0x0C, 6, 4};

using Values = std::initializer_list<REGISTER_BITS>;

// One capability seen in place. Offset is its position in Space, while the offsets passed to its
// methods count from the capability itself.
struct CAPABILITY {
    Bytes Space;
    size_t Offset;
    // Needed by DecodeSecondaryPcie, whose table length depends on a register in that other
    // capability.
    Bytes PcieCapability;

    uint64_t Read(REGISTER_BITS bits) const { return bits.In(TailOf(Space, Offset)); }

    // Prints `text` with these values as its arguments.
    void Show(Msg text, Values values) const { ShowAt(text, {}, 0, values); }

    // The same for each of `count` entries, with its number from 1 as the first argument.
    void ShowEach(Msg text, size_t count, size_t first, size_t stride, Values values) const
    {
        // `count` comes from the device, so entries that would start beyond Space are dropped. One
        // that starts inside but runs over the end is shown, with its missing bytes as 0.
        for (size_t index = 0; index < count && Offset + first + index * stride < Space.size();
             index++)
            ShowAt(text, index + 1, first + index * stride, values);
    }

    // Dumps a table of 16-bit entries that follows the registers, and gives the capability's size.
    size_t ShowTable(size_t entries) const
    {
        // The table begins after three 32-bit values. With 16 entries, 32 bytes are dumped and the
        // size is 0x0C + 32 = 0x2C.
        constexpr size_t kTableOffset = 0x0C;
        Dump(8, kTableOffset, entries * sizeof(uint16_t));
        return kTableOffset + entries * sizeof(uint16_t);
    }

    void Dump(size_t indent, size_t start, size_t size) const
    {
        // Sizes come from the device and may run past the end, so the dump is cut to what is left:
        // at 0xFF0, a size of 0x48 shows 16 bytes.
        const Bytes rest = TailOf(Space, Offset + start);
        HexDumpToConsole(indent, Offset + start, rest.first(std::min(size, rest.size())));
    }

private:
    void ShowAt(Msg text, std::optional<size_t> number, size_t start, Values values) const
    {
        Array<FORMAT_ARGUMENT> arguments;
        // Once an Append fails, `whole` stays false and nothing is printed, since the text would
        // refer to arguments that are not there.
        bool whole = !number || arguments.Append(FORMAT_ARGUMENT(*number));
        for (const REGISTER_BITS& bits : values)
            whole =
                whole && arguments.Append(FORMAT_ARGUMENT(bits.In(TailOf(Space, Offset + start))));
        if (whole)
            PrintWithColourEscapes({}, text, arguments.Span());
    }
};

// Each decoder gives the number of bytes to dump.

size_t DecodeAer(const CAPABILITY& it)
{
    it.Show(Msg::PcieAer, {{0x04, 32},
                           {0x08, 32},
                           {0x0C, 32},
                           {0x10, 32},
                           {0x14, 32},
                           {0x18, 32},
                           {0x1C, 32},
                           {0x20, 32},
                           {0x24, 32},
                           {0x28, 32},
                           {0x2C, 32},
                           {0x30, 32},
                           {0x34, 16},
                           {0x36, 16},
                           {0x38, 32},
                           {0x3C, 32},
                           {0x40, 32},
                           {0x44, 32}});
    return 0x48;
}

size_t DecodeVirtualChannel(const CAPABILITY& it)
{
    constexpr REGISTER_BITS kCount = {0x04, 3};
    constexpr size_t kEntrySize = 12;
    it.Show(Msg::PcieVirtualChannel,
            {kCount, {0x04, 29, 3}, {0x08, 24}, {0x0B, 8}, {0x0C, 16}, {0x0E, 16}});
    it.ShowEach(Msg::PcieVirtualChannelItem, it.Read(kCount), 0x10, kEntrySize,
                {{0, 24}, {3, 8}, {4, 32}, {0x0A, 16}});
    return 0x1C + kEntrySize * it.Read(kCount);
}

size_t DecodeSerialNumber(const CAPABILITY& it)
{
    it.Show(Msg::PcieSerialNumber, {{0x04, 64}});
    return 0x0C;
}

size_t DecodePowerBudgeting(const CAPABILITY& it)
{
    it.Show(Msg::PciePowerBudgeting, {{0x04, 8}, {0x08, 32}, {0x0C, 8}});
    return 0x10;
}

size_t DecodeLinkDeclaration(const CAPABILITY& it)
{
    const size_t entries = it.Read({0x04, 8, 8});
    it.Show(Msg::PcieLinkDeclaration, {{0x04, 32}});
    it.ShowEach(Msg::PcieLinkEntry, entries, 0x0C, 4, {{0, 32}});
    return 0x0C + 4 * entries;
}

size_t DecodeRcInternalLinkControl(const CAPABILITY& it)
{
    it.Show(Msg::PcieInternalLink, {{0x04, 32}, {0x08, 16}, {0x0A, 16}});
    return 0x0C;
}

size_t DecodeEventCollectorAssociation(const CAPABILITY& it)
{
    it.Show(Msg::PcieEventCollector, {{0x04, 32}});
    return 0x08;
}

size_t DecodeRcrb(const CAPABILITY& it)
{
    it.Show(Msg::PcieRcrb, {{0x04, 16}, {0x06, 16}, {0x08, 32}, {0x0C, 32}});
    return 0x14;
}

size_t DecodeVendorSpecific(const CAPABILITY& it)
{
    // The length sits in the top 12 bits of the register: 0x01810001 gives 0x18, or 24 bytes
    // counted from the capability's start. It may be as high as 4095, and Dump limits it.
    constexpr REGISTER_BITS kLength = {0x04, 12, 20};
    it.Show(Msg::PcieVendorSpecific, {{0x04, 32}});
    return it.Read(kLength);
}

size_t DecodeAcs(const CAPABILITY& it)
{
    constexpr REGISTER_BITS kHasEgressControl = {0x04, 1, 5};
    // With the bit clear, the count of 0 makes ShowEach print nothing and the size is 0x08. With
    // it set, 32 bytes follow and the size is 0x28.
    const size_t egressBytes = it.Read(kHasEgressControl) ? 32 : 0;
    it.Show(Msg::PcieAcs, {{0x04, 16}, {0x06, 16}});
    it.ShowEach(Msg::PcieEgressByte, egressBytes, 0x08, 1, {{0, 8}});
    return 0x08 + egressBytes;
}

size_t DecodeAri(const CAPABILITY& it)
{
    it.Show(Msg::PcieAri, {{0x04, 16}, {0x06, 16}});
    return 0x08;
}

size_t DecodeMulticast(const CAPABILITY& it)
{
    it.Show(Msg::PcieMulticast,
            {{0x04, 16}, {0x06, 16}, {0x08, 64}, {0x10, 64}, {0x18, 64}, {0x20, 64}, {0x28, 64}});
    return 0x30;
}

size_t DecodeResizableBar(const CAPABILITY& it)
{
    // The count is kept in the control register of the first entry: 0x40 there means 2 entries, at
    // 0x04 and 0x0C.
    const size_t bars = it.Read({0x08, 3, 5});
    it.ShowEach(Msg::PcieResizableBar, bars, 0x04, 8, {{0, 32}, {4, 32}});
    return 8 * bars;
}

size_t DecodeDpa(const CAPABILITY& it)
{
    const size_t lastSubstate = it.Read({0x04, 4});
    it.Show(Msg::PcieDpa, {{0x04, 32}, {0x08, 32}, {0x0C, 16}, {0x0E, 16}});
    // The register holds the highest substate number, counted from 0, so 3 means four one-byte
    // allocations, at 0x10 to 0x13.
    it.ShowEach(Msg::PcieDpaAllocation, lastSubstate + 1, 0x10, 1, {{0, 8}});
    return 0x10 + lastSubstate;
}

size_t DecodeTph(const CAPABILITY& it)
{
    it.Show(Msg::PcieTph, {{0x04, 32}, {0x08, 32}});
    return it.ShowTable(it.Read({0x06, 11}));
}

size_t DecodeLtr(const CAPABILITY& it)
{
    it.Show(Msg::PcieLtr, {{0x04, 16}, {0x06, 16}});
    return 0x08;
}

size_t DecodeSecondaryPcie(const CAPABILITY& it)
{
    it.Show(Msg::PcieSecondary, {{0x04, 32}, {0x08, 32}});
    // The table has one 16-bit entry for each lane of the maximum link width, which this
    // capability does not hold itself. An x8 link gives 16 bytes. If the PCI Express capability is
    // empty, the width reads as 0 and so does the table's length.
    return it.ShowTable(kMaximumLinkWidth.In(it.PcieCapability));
}

// The first row with a matching ID wins. IDs 0x02 and 0x08 share a decoder because both have the
// virtual channel layout.
constexpr struct {
    uint16_t Id;
    size_t (*Decode)(const CAPABILITY& it);
} kDecoders[] = {
    {0x01, DecodeAer},
    {0x02, DecodeVirtualChannel},
    {0x03, DecodeSerialNumber},
    {0x04, DecodePowerBudgeting},
    {0x05, DecodeLinkDeclaration},
    {0x06, DecodeRcInternalLinkControl},
    {0x07, DecodeEventCollectorAssociation},
    {0x08, DecodeVirtualChannel},
    {0x0A, DecodeRcrb},
    {0x0B, DecodeVendorSpecific},
    {0x0D, DecodeAcs},
    {0x0E, DecodeAri},
    {0x12, DecodeMulticast},
    {0x15, DecodeResizableBar},
    {0x16, DecodeDpa},
    {0x17, DecodeTph},
    {0x18, DecodeLtr},
    {0x19, DecodeSecondaryPcie},
};

void DecodeExtendedCapability(const CAPABILITY& capability)
{
    const uint16_t id = capability.Read(kId);
    for (const auto& decoder : kDecoders) {
        // The decoder runs while the arguments are evaluated, so its registers are printed before
        // the dump of the whole capability.
        if (decoder.Id == id)
            return capability.Dump(4, 0, decoder.Decode(capability));
    }
    // Without a decoder the size is not known, so only the ID is shown and nothing is dumped.
    Print(Msg::PciUnknownExtended, id);
}

} // namespace

// Follows the linked list from 0x100, the fixed place of the first extended capability, and
// decodes those that match `wantedId`. The list ends at an invalid offset, an empty header or a
// break by the user.
void ExplainExtendedCapabilities(Bytes space, Bytes pcieCapability, uint16_t wantedId)
{
    // One flag for each 32-bit position, 1024 in all. Without them, a list that points back to
    // itself would never end.
    std::array<bool, kPcieSpaceSize / sizeof(uint32_t)> visited = {};
    for (CAPABILITY it = {space, kPciSpaceSize, pcieCapability}; !CommandWasBroken();
         it.Offset = it.Read(kNext)) {
        // The order matters. A next offset of 0, the normal end, fails the first test; an
        // unaligned one must be refused before it shares a flag with its neighbour; only then is
        // the position marked. The 12-bit offset keeps the index at 1023 or less.
        if (it.Offset < kPciSpaceSize || !IsAligned(it.Offset, sizeof(uint32_t)) ||
            std::exchange(visited[it.Offset / sizeof(uint32_t)], true))
            return;
        const uint16_t id = it.Read(kId);
        if (id == 0 || id == kNoCapability || it.Read(kVersion) == 0)
            return;
        // The walk goes on after a match, because an ID may occur more than once, as
        // vendor-specific ones often do.
        if (wantedId == kAllCapabilities || wantedId == id)
            DecodeExtendedCapability(it);
    }
}

} // namespace shell::debug1
