#include "bootmanager/devices/adapters.h"

#include "base/dxe/device_path.h"
#include "base/format.h"
#include "uefi/protocol/pci_io.h"

namespace device_manager {

static WideString MacAddressText(const MAC_ADDRESS_DEVICE_PATH& mac)
{
    WideString text(u"MAC");
    for (uint8_t byte : DpMacAddressBytes(mac))
        AppendFormat(text, ":%02x", byte);

    uint16_t vlanId = 0;
    for (DpView node : DpNodes(&mac.Header)) {
        if (const auto* vlan = DpNodeAs<VLAN_DEVICE_PATH>(node))
            vlanId = vlan->VlanId;
    }
    if (vlanId != 0)
        AppendFormat(text, "\\%04x", vlanId);
    return text;
}

static EFI_STATUS AddAdapterIn(DpView path, AdapterNames& names)
{
    const auto* mac = DpFindNode<MAC_ADDRESS_DEVICE_PATH>(path);
    if (!mac)
        return EFI_SUCCESS;
    WideString name = MacAddressText(*mac);
    return Allocated(name && names.Append(std::move(name)));
}

Result<AdapterNames> AdaptersOfPackageList(EFI_HII_HANDLE list)
{
    AdapterNames names;
    DpView path = DpOfHandle(DriverOfPackageList(list));
    TRY(AddAdapterIn(path, names));
    if (!path || !names.IsEmpty())
        return names;

    const Result<EFI_HANDLE> controller = LocateDevice(gDevicePathProtocolGuid, path);
    if (!controller || !DpIsEndOfPath(path))
        return names;
    for (const auto& user : OpenRecordsOf(*controller, gPciIoProtocolGuid).ValueOr({})) {
        if (user.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER)
            TRY(AddAdapterIn(DpOfHandle(user.ControllerHandle), names));
    }
    return names;
}

} // namespace device_manager
