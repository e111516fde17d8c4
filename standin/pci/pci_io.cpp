#include "standin/pci/pci_io.h"

#include "base/byte_reader.h"
#include "standin/pci/root_bridge.h"

namespace standin::pci {
namespace {

// The three attributes are the low bits of the command register, moved up.
constexpr unsigned kCommandShift = 8;
constexpr uint16_t kCommandBits = kDecodeIo | kDecodeMemory | kBusMaster;
static_assert(kCommandBits << kCommandShift ==
              (EFI_PCI_IO_ATTRIBUTE_IO | EFI_PCI_IO_ATTRIBUTE_MEMORY |
               EFI_PCI_IO_ATTRIBUTE_BUS_MASTER));

} // namespace

template <auto Transfer, typename BUFFER>
EFI_STATUS PciIo::AccessConfig(EFI_PCI_IO_PROTOCOL* self, EFI_IO_WIDTH width, uint32_t offset,
                               size_t count, BUFFER* buffer)
{
    return (RecordOf<&PciIo::Protocol>(self).config_.*Transfer)(width, offset, count, buffer);
}

template <const REGION& Whole, auto Transfer, typename BUFFER>
EFI_STATUS PciIo::AccessBar(EFI_PCI_IO_PROTOCOL* self, EFI_IO_WIDTH width, uint8_t bar,
                            uint64_t offset, size_t count, BUFFER* buffer)
{
    REGION region = Whole;
    if (bar != EFI_PCI_IO_PASS_THROUGH_BAR) {
        const RESOURCE* resource = TRY(RecordOf<&PciIo::Protocol>(self).PlacedBar(bar));
        TRY(Require((resource->Kind == kIo) == (&Whole == &gAllPorts), EFI_UNSUPPORTED));
        region = {Whole.Space, resource->Base, resource->Size};
    }
    return (region.*Transfer)(width, offset, count, buffer);
}

PciIo::PciIo(const FUNCTION& function)
    : function_(function), config_(ConfigSpaceOf(function.Location))
{
    Protocol = {
        .PollMem = Unsupported,
        .PollIo = Unsupported,
        .Mem = {AccessBar<gAllMemory, &REGION::Read>, AccessBar<gAllMemory, &REGION::Write>},
        .Io = {AccessBar<gAllPorts, &REGION::Read>, AccessBar<gAllPorts, &REGION::Write>},
        .Pci = {AccessConfig<&REGION::Read>, AccessConfig<&REGION::Write>},
        .CopyMem = Unsupported,
        .Map = Unsupported,
        .Unmap = Unsupported,
        .AllocateBuffer = Unsupported,
        .FreeBuffer = Unsupported,
        .Flush = Unsupported,
        .GetLocation = Forward<&PciIo::Protocol, &PciIo::GetLocation>,
        .Attributes = Forward<&PciIo::Protocol, &PciIo::Attributes>,
        .GetBarAttributes = Forward<&PciIo::Protocol, &PciIo::GetBarAttributes>,
        .SetBarAttributes = Unsupported,
    };
}

Result<const RESOURCE*> PciIo::PlacedBar(uint8_t index) const
{
    TRY(Require(index < kDeviceBars && function_.Bars[index].Base != 0, EFI_UNSUPPORTED));
    return &function_.Bars[index];
}

EFI_STATUS PciIo::GetLocation(size_t* segment, size_t* bus, size_t* device, size_t* function) const
{
    TRY(Require(segment && bus && device && function, EFI_INVALID_PARAMETER));
    *segment = 0;
    *bus = function_.Location.Bus;
    *device = function_.Location.Device;
    *function = function_.Location.Function;
    return EFI_SUCCESS;
}

// A BAR without an address would answer at address 0.
uint64_t PciIo::SupportedAttributes() const
{
    uint64_t attributes = kCommandBits << kCommandShift;
    for (const RESOURCE& bar : function_.Bars) {
        if (bar.Size > 0 && bar.Base == 0)
            attributes &=
                ~(bar.Kind == kIo ? EFI_PCI_IO_ATTRIBUTE_IO : EFI_PCI_IO_ATTRIBUTE_MEMORY);
    }
    return attributes;
}

EFI_STATUS PciIo::Attributes(EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION operation, uint64_t attributes,
                             uint64_t* result) const
{
    TRY(Require(operation < EfiPciIoAttributeOperationMaximum, EFI_INVALID_PARAMETER));
    const auto before = config_.Load<uint16_t>(kCommand);
    if (operation == EfiPciIoAttributeOperationGet ||
        operation == EfiPciIoAttributeOperationSupported) {
        TRY(Require(result != nullptr, EFI_INVALID_PARAMETER));
        *result = operation == EfiPciIoAttributeOperationGet
                      ? (before & kCommandBits) << kCommandShift
                      : SupportedAttributes();
        return EFI_SUCCESS;
    }

    TRY(Require((attributes & ~SupportedAttributes()) == 0, EFI_UNSUPPORTED));
    const uint16_t bits = attributes >> kCommandShift;
    const uint16_t kept =
        operation == EfiPciIoAttributeOperationSet ? before & ~kCommandBits : before;
    const uint16_t after =
        operation == EfiPciIoAttributeOperationDisable ? kept & ~bits : kept | bits;
    if (after != before)
        config_.Store<uint16_t>(kCommand, after);
    return EFI_SUCCESS;
}

EFI_STATUS PciIo::GetBarAttributes(uint8_t bar, uint64_t* supports, void** resources) const
{
    TRY(Require(supports || resources, EFI_INVALID_PARAMETER));
    const RESOURCE* resource = TRY(PlacedBar(bar));
    if (supports)
        *supports = 0;
    if (resources) {
        auto list = TRY(Allocated(PoolArray<uint8_t>::Allocate(
            sizeof(EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR) + sizeof(kEndOfResources))));
        ByteWriter(list.Span()).Write(Describe(*resource)).Write(kEndOfResources);
        *resources = list.Release();
    }
    return EFI_SUCCESS;
}

} // namespace standin::pci
