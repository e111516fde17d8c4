/*
 * Builds the iSCSI Boot Firmware Table, which tells the operating system about the sessions, and
 * installs it through the ACPI table protocol. Each publication removes the table installed before
 * and makes a new one, if there is a boot attempt to report. Other attempts are added one at a
 * time by building the whole table again in the same buffer and keeping those that fit. Adapter
 * records and the initiator name come from the global data, which must be filled beforehand.
 */
#include "network/iscsi/boot_table.h"

#include "base/checksum.h"
#include "base/dxe/protocol.h"
#include "base/scope.h"
#include "network/iscsi/settings/conversions.h"
#include "network/iscsi/settings/global_data.h"
#include "uefi/ibft.h"
#include "uefi/protocol/acpi_table.h"

namespace iscsi {
namespace {

using Attempts = std::span<const ISCSI_ATTEMPT_RECORD* const>;

// Also the length given in the header, however little of the table is filled.
constexpr size_t kTableSize = 2048;

// The key of the installed table, needed to remove it. It has no value while none is installed.
constinit std::optional<size_t> gTableKey;

template <typename STRUCTURE>
IBFT_STRUCTURE HeaderOf(IBFT_STRUCTURE::ID id, uint8_t index, uint8_t flags)
{
    // Index 0 belongs to the boot attempt, which FillTable puts first, and to the initiator.
    const uint8_t selected = index == 0 ? kIbftBootSelected : 0;
    return {.Id = id,
            .Length = sizeof(STRUCTURE),
            .Index = index,
            .Flags = static_cast<uint8_t>(flags | selected)};
}

EFI_IPv6_ADDRESS AddressFor(const ISCSI_ATTEMPT_RECORD& attempt, const IP_ADDRESS& address)
{
    const auto& [a, b, c, d] = address.v4.Addr;
    const EFI_IPv6_ADDRESS mapped = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, a, b, c, d}};
    return attempt.UsesIpv6() ? address.v6 : mapped;
}

// Structures grow from the start of the table, and strings down from its end.
class TableBuilder {
public:
    explicit TableBuilder(MutableBytes table) : table_(table), heap_(table.size())
    {
        // Clears what an earlier trial left in the buffer. Strings and unused pairs rely on these
        // zeroes.
        WipeBytes(table);
    }

    // False when the two have met.
    bool Build(const ACPI_TABLE_HEADER& root, Attempts attempts);

private:
    uint16_t Reserve(size_t size);
    uint16_t Place(const auto& structure);
    IBFT_STRING PlaceString(NarrowView text);
    uint16_t PlaceInitiator();
    uint16_t PlaceNic(const ISCSI_ATTEMPT_RECORD& attempt, uint8_t index);
    uint16_t PlaceTarget(const ISCSI_ATTEMPT_RECORD& attempt, uint8_t index);

    MutableBytes table_;
    // The free space lies between used_, the end of the structures, and heap_, the start of the
    // lowest string.
    size_t used_ = 0;
    size_t heap_;
};

// Does not test for room. Build finds out at the end whether structures have run into strings.
uint16_t TableBuilder::Reserve(size_t size)
{
    const size_t offset = AlignUp(used_, kIbftAlignment);
    used_ = offset + size;
    return offset;
}

uint16_t TableBuilder::Place(const auto& structure)
{
    const uint16_t offset = Reserve(sizeof(structure));
    WriteAt(table_, offset, structure);
    return offset;
}

IBFT_STRING TableBuilder::PlaceString(NarrowView text)
{
    // The extra byte stays zero and ends the string, but is not counted in its length. With heap_
    // at 2048, "abc" goes to 2044 and byte 2047 is the zero. The minimum stops heap_ at 0 instead
    // of letting it wrap, and Build then returns false.
    heap_ -= std::min(text.size() + 1, heap_);
    CopyBytes(table_.subspan(heap_), BytesOf(text));
    return {static_cast<uint16_t>(text.size()), static_cast<uint16_t>(heap_)};
}

uint16_t TableBuilder::PlaceInitiator()
{
    return Place(IBFT_INITIATOR{
        .Header = HeaderOf<IBFT_INITIATOR>(IBFT_STRUCTURE::Initiator, 0, kIbftValid),
        .Name = PlaceString(TextOf(gGlobal.InitiatorName)),
    });
}

// Bus, device and function, packed as a PCI requester ID.
uint16_t PciLocationOf(const ISCSI_NIC_INFO& info)
{
    // Bus 2, device 3, function 1 gives 0x200 | 0x18 | 1 = 0x219.
    constexpr unsigned kBusShift = 8;
    constexpr unsigned kDeviceShift = 3;
    return static_cast<uint16_t>(info.PciBus << kBusShift | info.PciDevice << kDeviceShift |
                                 info.PciFunction);
}

uint16_t TableBuilder::PlaceNic(const ISCSI_ATTEMPT_RECORD& attempt, uint8_t index)
{
    const ISCSI_NIC_INFO& info = *gGlobal.FindNicInfo(attempt.NicIndex);
    IBFT_NIC nic = {
        .Header = HeaderOf<IBFT_NIC>(IBFT_STRUCTURE::Nic, index, kIbftValid | kIbftGlobal),
        .Address = AddressFor(attempt, attempt.LocalIp),
        .PrefixLength =
            attempt.UsesIpv6() ? attempt.PrefixLength : MaskToPrefixLengthBe(attempt.SubnetMask),
        .Origin = attempt.InitiatorInfoFromDhcp ? IBFT_NIC::Dhcp : IBFT_NIC::Manual,
        .Gateway = AddressFor(attempt, attempt.Gateway),
        .PrimaryDns = AddressFor(attempt, attempt.PrimaryDns),
        .SecondaryDns = AddressFor(attempt, attempt.SecondaryDns),
        .DhcpServer = AddressFor(attempt, attempt.DhcpServer),
        .Vlan = info.VlanId,
        .PciLocation = PciLocationOf(info),
    };
    CopyBytes(nic.Mac, info.MacAddress.Span());
    return Place(nic);
}

// The format has the secrets in the clear: the operating system logs in with them.
uint16_t TableBuilder::PlaceTarget(const ISCSI_ATTEMPT_RECORD& attempt, uint8_t index)
{
    // NicIndex equals the target's own index because Build places the NIC and the target of an
    // attempt under the same number.
    IBFT_TARGET target = {
        .Header = HeaderOf<IBFT_TARGET>(IBFT_STRUCTURE::Target, index, kIbftValid),
        .Address = AddressFor(attempt, attempt.TargetIp),
        .Port = attempt.TargetPort,
        .Lun = std::bit_cast<uint64_t>(attempt.BootLun),
        .NicIndex = index,
        .Name = PlaceString(TextOf(attempt.TargetName)),
    };
    if (attempt.UsesChap()) {
        target.ChapType = IBFT_TARGET::OneWayChap;
        target.ChapName = PlaceString(TextOf(attempt.ChapName));
        target.ChapSecret = PlaceString(TextOf(attempt.ChapSecret));
    }
    // Comes second so that the mutual type replaces the one-way type set above.
    if (attempt.UsesMutualChap()) {
        target.ChapType = IBFT_TARGET::MutualChap;
        target.ReverseChapName = PlaceString(TextOf(attempt.ReverseChapName));
        target.ReverseChapSecret = PlaceString(TextOf(attempt.ReverseChapSecret));
    }
    return Place(target);
}

bool TableBuilder::Build(const ACPI_TABLE_HEADER& root, Attempts attempts)
{
    IBFT_HEADER header = {{.Signature = kIbftSignature,
                           .Length = kTableSize,
                           .Revision = kIbftRevision,
                           .OemTableId = root.OemTableId}};
    MoveBytes(header.Acpi.OemId, root.OemId, sizeof(root.OemId));
    Place(header);

    // With fewer attempts than kLeastPairs, the remaining pairs stay zero.
    const size_t pairs = std::max(attempts.size(), IBFT_CONTROL::kLeastPairs);
    const uint16_t length = sizeof(IBFT_CONTROL) + pairs * sizeof(IBFT_CONTROL::PAIR);
    // Space for the control structure is reserved before anything it points to, which puts it
    // right behind the header. It is then filled in step by step as the Place functions return
    // their offsets.
    ByteWriter control(table_.subspan(Reserve(length), length));
    control.Write(IBFT_CONTROL{.Header = {.Id = IBFT_STRUCTURE::Control, .Length = length},
                               .InitiatorOffset = PlaceInitiator()});
    for (size_t index = 0; index < attempts.size(); index++)
        control.Write(IBFT_CONTROL::PAIR{PlaceNic(*attempts[index], index),
                                         PlaceTarget(*attempts[index], index)});

    // Has to be last, since the sum covers the whole table, strings included.
    UpdateChecksum8(OverlayAt<ACPI_TABLE_HEADER>(table_)->Checksum, table_);
    // Equal values are fine: the structures then end just where the strings begin.
    return used_ <= heap_;
}

// The XSDT or else the RSDT, whose OEM ids our table shares. Null without either.
const ACPI_TABLE_HEADER* RootTable()
{
    const void* found = LookupSystemConfigTable(gAcpi20TableGuid);
    const auto* root = static_cast<const ACPI_ROOT_POINTER*>(
        found ? found : LookupSystemConfigTable(gAcpi10TableGuid));
    if (!root)
        return nullptr;
    // The XSDT address exists only from revision 2 of the root pointer on, so the revision is
    // tested before the field is read.
    const bool hasXsdt = root->Revision > 1 && root->XsdtAddress != 0;
    return PointerTo<ACPI_TABLE_HEADER>(hasXsdt ? root->XsdtAddress : root->RsdtAddress);
}

bool IsReported(const ISCSI_ATTEMPT_RECORD& attempt)
{
    return attempt.InBootTable && attempt.IscsiMode == gGlobal.ActiveMode() &&
           attempt.AuthenticationType != kAuthenticationOmitted;
}

// The boot attempt comes first and always fits. Any other is left out if it does not.
void FillTable(MutableBytes table, const ACPI_TABLE_HEADER& root, const ISCSI_ATTEMPT_RECORD& boot)
{
    // The boot attempt and the listed ones together must not exceed kMaxAttempts.
    const ISCSI_ATTEMPT_RECORD* chosen[kMaxAttempts] = {&boot};
    size_t count = 1;
    for (const ISCSI_ATTEMPT_RECORD& attempt : gGlobal.AttemptList) {
        if (&attempt == &boot || !IsReported(attempt))
            continue;
        chosen[count] = &attempt;
        // The candidate sits in the next slot but is counted only if the table holds it; otherwise
        // the next candidate overwrites it. If the second fits and the third does not, the fourth
        // is tried as third.
        count += TableBuilder(table).Build(root, {chosen, count + 1}) ? 1 : 0;
    }
    // Built once more, because the last trial may have failed and left a spoiled table in the
    // buffer.
    TableBuilder(table).Build(root, {chosen, count});
}

} // namespace

EFI_STATUS PublishBootFirmwareTable(const ISCSI_ATTEMPT_RECORD* boot)
{
    auto* acpi = TRY(Require(LocateProtocolOrNull<EFI_ACPI_TABLE_PROTOCOL>(), EFI_NOT_FOUND));
    const ACPI_TABLE_HEADER* root = TRY(Require(RootTable(), EFI_NOT_FOUND));
    const ACPI_TABLE_HEADER ids = *root; // removing a table may move the root
    // If the removal fails, the key is kept, so a later call can try again.
    if (gTableKey)
        TRY(acpi->UninstallAcpiTable(acpi, *gTableKey));
    gTableKey.reset();
    // The old table is already gone here, so a null or unreported attempt leaves the system
    // without one.
    if (!boot || !IsReported(*boot))
        return EFI_SUCCESS;

    const auto table = TRY(Allocated(PoolArray<uint8_t>::Allocate(kTableSize)));
    // Runs on every way out from here on. The protocol makes its own copy of the table, so this
    // buffer with its CHAP secrets can be cleared after a successful install too.
    const Deferred wipeSecrets([&table] { WipeBytes(table.Span()); });
    FillTable(table.Span(), ids, *boot);
    size_t key = 0;
    TRY(acpi->InstallAcpiTable(acpi, table.Data(), table.Size(), &key));
    gTableKey = key;
    return EFI_SUCCESS;
}

} // namespace iscsi
