#include "network/iscsi/settings/nic_info.h"

#include "base/dxe/device_path.h"
#include "base/dxe/event.h"
#include "network/iscsi/settings/conversions.h"
#include "uefi/protocol/adapter_information.h"
#include "uefi/protocol/network_interface_identifier.h"
#include "uefi/protocol/pci_io.h"

namespace iscsi {
namespace {

constexpr uint64_t kMediaTimeout = 20 * kTimerSecond;

// An adapter that does not say counts as able.
bool NicSupportsIpv6(EFI_HANDLE controller)
{
    if (const auto* identifier = ProtocolOn<EFI_NETWORK_INTERFACE_IDENTIFIER_PROTOCOL>(controller))
        return identifier->Ipv6Supported;
    const auto support = ReadAt<EFI_ADAPTER_INFO_UNDI_IPV6_SUPPORT>(
        AdapterInformation(FindSnpHandle(controller), gAdapterInfoUndiIpv6SupportGuid).Span());
    return !support || support->Ipv6Support;
}

void GetPciLocation(EFI_HANDLE controller, ISCSI_NIC_INFO& nic)
{
    DpView path = DpOfHandle(controller);
    const Result<EFI_HANDLE> device = LocateDevice(EFI_PCI_IO_PROTOCOL::kGuid, path);
    auto* pci = device ? ProtocolOn<EFI_PCI_IO_PROTOCOL>(*device) : nullptr;
    size_t segment = 0;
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

PoolArray<uint8_t> AdapterInformation(EFI_HANDLE handle, const EFI_GUID& type)
{
    auto* adapter = ProtocolOn<EFI_ADAPTER_INFORMATION_PROTOCOL>(handle);
    EFI_GUID* listed = nullptr;
    size_t count = 0;
    if (!adapter || IsError(adapter->GetSupportedTypes(adapter, &listed, &count)))
        return {};
    const auto types = PoolArray<EFI_GUID>::Adopt(listed, count);

    void* block = nullptr;
    size_t size = 0;
    if (std::find(types.begin(), types.end(), type) == types.end() ||
        IsError(adapter->GetInformation(adapter, &type, &block, &size)))
        return {};
    return PoolArray<uint8_t>::Adopt(static_cast<uint8_t*>(block), size);
}

EFI_STATUS RequireMedia(EFI_HANDLE controller)
{
    const Result<MEDIA_STATE> state = DetectMediaStateTimed(controller, kMediaTimeout);
    return Require(state ? *state == MEDIA_STATE::Present : state.Status() != EFI_TIMEOUT,
                   EFI_NO_MEDIA);
}

} // namespace iscsi
