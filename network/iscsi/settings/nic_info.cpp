/*
 * Collects what identifies a network adapter from its handle, and decides whether its link can be
 * used. DescribeNic fails without a MAC address, but a PCI location that cannot be found does not
 * stop it.
 */
#include "network/iscsi/settings/nic_info.h"

#include "base/dxe/device_path.h"
#include "base/dxe/event.h"
#include "network/iscsi/settings/conversions.h"
#include "uefi/protocol/pci_io.h"

namespace iscsi {
namespace {

constexpr uint64_t kMediaTimeout = 20 * kTimerSecond;

void GetPciLocation(EFI_HANDLE controller, ISCSI_NIC_INFO& nic)
{
    DpView path = DpOfHandle(controller);
    const Result<EFI_HANDLE> device = LocateDevice(EFI_PCI_IO_PROTOCOL::kGuid, path);
    auto* pci = device ? ProtocolOn<EFI_PCI_IO_PROTOCOL>(*device) : nullptr;
    size_t segment = 0;
    // Without PCI the location stays at the zeros from DescribeNic. The segment is not kept;
    // GetLocation just needs a place to put it.
    if (pci)
        pci->GetLocation(pci, &segment, &nic.PciBus, &nic.PciDevice, &nic.PciFunction);
}

} // namespace

bool ISCSI_NIC_INFO::HasMacText(NarrowView text) const
{
    return NarrowCompareNoCase(TextOf(MacText), text) == 0;
}

Result<ISCSI_NIC_INFO> DescribeNic(EFI_HANDLE controller)
{
    const HARDWARE_ADDRESS address = TRY(MacAddressOfHandle(controller));
    ISCSI_NIC_INFO nic = {.MacAddress = address,
                          .VlanId = VlanIdOfHandle(controller),
                          .Ipv6Available = NicSupportsIpv6(controller)};
    GetPciLocation(controller, nic);
    MacToText(address.Span(), nic.VlanId, nic.MacText);
    return nic;
}

EFI_STATUS RequireMedia(EFI_HANDLE controller)
{
    const Result<MEDIA_STATE> state = DetectMediaStateTimed(controller, kMediaTimeout);
    // A timeout counts as no media, but any other failure to detect the state passes.
    return Require(state ? *state == MEDIA_STATE::Present : state.Status() != EFI_TIMEOUT,
                   EFI_NO_MEDIA);
}

} // namespace iscsi
